// The main window as the employee sees it: clock and date, the banner with the question, the
// input field with OK, the answer buttons, the keypad and the summary group. Geometry is
// absolute at the design size; a wider window stretches or moves the controls anchored to its
// right edge.

#include "app/MainWindow.h"

#include "app/InputEdit.h"
#include "app/PaintBox.h"
#include "dialogue/Session.h"
#include "dialogs/fDanke.h"
#include "dialogs/fNachricht.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

const QSize kDesignSize(852, 622);
constexpr int kDefaultFontPx = 11;

// The controls are sized for a face as wide as Arial. Liberation Sans has its widths to the
// pixel (the package depends on it); the system's default face, DejaVu Sans on Debian, is a
// tenth wider and would cut captions and the panel's figures.
QFont uiFont(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QRect &geometry, const QString &caption, int px)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setFont(uiFont(px));
    return b;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QRect &geometry, int px)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    l->setFont(uiFont(px));
    return l;
}

// A raised panel with its text in the middle: the clock and the date.
QLabel *makePanel(QWidget *parent, const char *name, const QRect &geometry, int px)
{
    QLabel *p = makeLabel(parent, name, geometry, px);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAlignment(Qt::AlignCenter);
    return p;
}

} // namespace

TfrmMain::TfrmMain(const QStringList &arguments, const TMainWindowServices &services, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setWindowTitle(QStringLiteral("ZMK4"));
    setFont(uiFont(kDefaultFontPx));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    resize(kDesignSize);
    m_designSize = kDesignSize;

    // The session begins the connect, which goes on while the controls are built.
    m_session = std::make_unique<TSession>(arguments, m_services.iniFolder, m_services.powerOff,
                                           static_cast<ISessionView &>(*this), static_cast<IDialogueView &>(*this));
    CreateControls();
    DrawMessageBackground();
    for (QPushButton *b : {btKeybB, btKeybM, btKeybT, btKeybH})
        b->setVisible(m_session->options().Trevalmund);
    if (m_services.nachricht)
        ListenToNachricht();
}

void TfrmMain::ListenToNachricht()
{
    connect(m_services.nachricht, &TfrmNachricht::acknowledged, this, [this] {
        activateWindow();
        edInput->setFocus();
    });
}

TfrmMain::~TfrmMain()
{
    // The session releases the data module and with it the dialogs this window made for it.
    m_session.reset();
}

void TfrmMain::RequestClose()
{
    m_session->RequestClose();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    edInput->clear();
    setMinimumSize(size());
    // The window is drawn before the start-up connects, so that its clock goes while the
    // server is waited for.
    QMetaObject::invokeMethod(this, &TfrmMain::StartSession, Qt::QueuedConnection);
}

void TfrmMain::StartSession()
{
    if (!m_session->Start()) {
        close();
        return;
    }
    // A usage message shown by the start-up had the focus; the first scan goes to the input field.
    activateWindow();
    edInput->setFocus();
}

QPushButton *TfrmMain::MakeAnswer(const char *name, int x, int y, const QString &caption)
{
    QPushButton *b = makeButton(this, name, {x, y, 225, 49}, caption, 19);
    connect(b, &QPushButton::clicked, this, [this, b] { btJAClick(b); });
    return b;
}

QPushButton *TfrmMain::MakeKey(QWidget *parent, const char *name, int x, int y, const QString &caption)
{
    QPushButton *b = makeButton(parent, name, {x, y, 57, 57}, caption, 32);
    connect(b, &QPushButton::clicked, this, [this, b] { m_session->RunGuarded([this, b] { btKeyb1Click(b); }); });
    return b;
}

void TfrmMain::CreateBanner()
{
    pbMessage = new TPaintBox([this](QPainter &painter) { pbMessagePaint(painter); }, this);
    pbMessage->setObjectName(QStringLiteral("pbMessage"));
    pbMessage->setGeometry(8, 48, 836, 81);

    // The whole room between the date and the time panels: the countdown warnings are longer
    // than the designed width in the wider faces of other systems.
    lbAchtung = makeLabel(this, "lbAchtung", {192, 8, 465, 30}, 21);
    SetTextColor(lbAchtung, QColor(255, 0, 0));
    lbAchtung->hide();

    // The terminal working without the server: below the answers, where it is read at every
    // input and covers none of them.
    lbBanner = makeLabel(this, "lbBanner", {345, 572, 500, 40}, 19);
    lbBanner->setAlignment(Qt::AlignCenter);
    lbBanner->setAutoFillBackground(true);
    QPalette bannerPalette = lbBanner->palette();
    bannerPalette.setColor(QPalette::Window, QColor(255, 140, 0));
    bannerPalette.setColor(QPalette::WindowText, Qt::black);
    lbBanner->setPalette(bannerPalette);
    lbBanner->hide();

    lbMessage = makeLabel(this, "lbMessage", {11, 72, 833, 57}, 29);
    lbMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Transparent: the yellow of its colour is never painted, the gradient shows through.
    QPalette messagePalette = lbMessage->palette();
    messagePalette.setColor(QPalette::Window, Qt::yellow);
    lbMessage->setPalette(messagePalette);
}

void TfrmMain::CreateInputAndAnswers()
{
    btArbBegEingabe = MakeAnswer("btArbBegEingabe", 345, 457, QStringLiteral("Arbeits&beg.eingabe"));
    btArbeitsende = MakeAnswer("btArbeitsende", 345, 456, QStringLiteral("&Arbeitsende"));
    pnlUhrzeit = makePanel(this, "pnlUhrzeit", {662, 2, 185, 41}, 27);
    pnlDatum = makePanel(this, "pnlDatum", {2, 2, 185, 41}, 27);

    edInput = new TInputEdit(QStringLiteral("EDINPUT"), this);
    edInput->setObjectName(QStringLiteral("edInput"));
    edInput->setGeometry(354, 135, 217, 45);
    edInput->setFont(uiFont(27));
    connect(edInput, &QLineEdit::textEdited, this, [this](const QString &text) { m_session->InputEdited(text); });

    btOK = makeButton(this, "btOK", {378, 181, 151, 49}, QStringLiteral("OK"), 27);
    connect(btOK, &QPushButton::clicked, this, [this] { m_session->RunGuarded([this] { btOKClick(); }); });
    btJA = makeButton(this, "btJA", {345, 401, 113, 49}, QStringLiteral("&Ja"), 19);
    connect(btJA, &QPushButton::clicked, this, [this] { btJAClick(btJA); });
    btNEIN = makeButton(this, "btNEIN", {465, 400, 105, 49}, QStringLiteral("&Nein"), 19);
    connect(btNEIN, &QPushButton::clicked, this, [this] { btJAClick(btNEIN); });
    btWeitAuf = MakeAnswer("btWeitAuf", 345, 512, QStringLiteral("&Weiterer Auftrag"));
    btEnde = MakeAnswer("btEnde", 592, 456, QStringLiteral("&Programmende"));
    btStorno = MakeAnswer("btStorno", 592, 456, QStringLiteral("&Storno"));
    btText = MakeAnswer("btText", 345, 344, QStringLiteral("&Texteingabe"));
    btSearch = MakeAnswer("btSearch", 345, 288, QStringLiteral("A&uftragssuche"));
    btKeinePause = MakeAnswer("btKeinePause", 346, 567, QStringLiteral("Pause &durchgearbeitet"));
    btKeinePauseArbEnd = MakeAnswer("btKeinePauseArbEnd", 592, 568, QStringLiteral("P. du&rchgearb. Arb-ende"));

    btKeybB = MakeKey(this, "btKeybB", 787, 143, QStringLiteral("B"));
    btKeybM = MakeKey(this, "btKeybM", 787, 206, QStringLiteral("M"));
    btKeybT = MakeKey(this, "btKeybT", 787, 271, QStringLiteral("T"));
    btKeybH = MakeKey(this, "btKeybH", 787, 334, QStringLiteral("H"));
}

void TfrmMain::CreateKeypad()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(577, 135, 207, 266);
    btKeyb7 = MakeKey(GroupBox1, "btKeyb7", 11, 8, QStringLiteral("7"));
    btKeyb8 = MakeKey(GroupBox1, "btKeyb8", 75, 8, QStringLiteral("8"));
    btKeyb9 = MakeKey(GroupBox1, "btKeyb9", 139, 8, QStringLiteral("9"));
    btKeyb6 = MakeKey(GroupBox1, "btKeyb6", 139, 72, QStringLiteral("6"));
    btKeyb5 = MakeKey(GroupBox1, "btKeyb5", 75, 72, QStringLiteral("5"));
    btKeyb4 = MakeKey(GroupBox1, "btKeyb4", 11, 72, QStringLiteral("4"));
    btKeyb1 = MakeKey(GroupBox1, "btKeyb1", 11, 136, QStringLiteral("1"));
    btKeyb2 = MakeKey(GroupBox1, "btKeyb2", 75, 136, QStringLiteral("2"));
    btKeyb3 = MakeKey(GroupBox1, "btKeyb3", 139, 136, QStringLiteral("3"));
    btEntf = makeButton(GroupBox1, "btEntf", {123, 200, 73, 57}, QStringLiteral("Entf"), 32);
    connect(btEntf, &QPushButton::clicked, this, [this] { m_session->RunGuarded([this] { btEntfClick(); }); });
    btKeyb0 = MakeKey(GroupBox1, "btKeyb0", 11, 200, QStringLiteral("0"));
}

void TfrmMain::CreatePanelGroup()
{
    GroupBox2 = new QGroupBox(QStringLiteral("Eingaben"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 135, 331, 481);
    GroupBox2->setFont(uiFont(21));
    // Each line at its designed place and width, in the designed creation order.
    struct TLineDesign
    {
        QLabel *TfrmMain::*label;
        const char *name;
        QRect geometry;
    };
    const TLineDesign lines[] = {
        {&TfrmMain::lbMitarbeiter, "lbMitarbeiter", {8, 35, 119, 30}},
        {&TfrmMain::lbZeitintervall, "lbZeitintervall", {8, 64, 125, 30}},
        {&TfrmMain::lbTat, "lbTat", {8, 151, 44, 30}},
        {&TfrmMain::lbANumm, "lbANumm", {8, 209, 95, 30}},
        {&TfrmMain::lbAKunde, "lbAKunde", {8, 238, 90, 30}},
        {&TfrmMain::lbGegenSt, "lbGegenSt", {8, 268, 94, 30}},
        {&TfrmMain::lbFertigBis, "lbFertigBis", {8, 297, 95, 30}},
        {&TfrmMain::lbAuftragRest, "lbAuftragRest", {8, 326, 126, 30}},
        {&TfrmMain::lbTatRest, "lbTatRest", {8, 355, 83, 30}},
        {&TfrmMain::lbWeitAuf1, "lbWeitAuf1", {8, 384, 103, 30}},
        {&TfrmMain::lbWeitAuf2, "lbWeitAuf2", {8, 413, 103, 30}},
        {&TfrmMain::lbWeitAuf3, "lbWeitAuf3", {8, 442, 103, 30}},
        {&TfrmMain::lbSummen, "lbSummen", {8, 93, 99, 30}},
        {&TfrmMain::lbOfNumm, "lbOfNumm", {8, 180, 104, 30}},
        {&TfrmMain::lbUrlAnspr, "lbUrlAnspr", {8, 122, 97, 30}},
    };
    for (const TLineDesign &line : lines)
        this->*line.label = makeLabel(GroupBox2, line.name, line.geometry, 21);
}

void TfrmMain::CreateControls()
{
    // Creation order is stacking order: the labels lie on the banner, the check box on top, the
    // buttons of the right column over the keypad's lower edge.
    CreateBanner();
    CreateInputAndAnswers();
    CreateKeypad();
    CreatePanelGroup();
    btPauseEing = MakeAnswer("btPauseEing", 592, 512, QStringLiteral("&Pause eingeben"));
    btTatEndEingabe = MakeAnswer("btTatEndEingabe", 592, 400, QString::fromUtf8("nachträgliche Eingabe"));

    m_answerButtons = {
        {btJA, TAnswerButton::Ja},
        {btNEIN, TAnswerButton::Nein},
        {btArbeitsende, TAnswerButton::Arbeitsende},
        {btWeitAuf, TAnswerButton::WeitAuf},
        {btEnde, TAnswerButton::Ende},
        {btStorno, TAnswerButton::Storno},
        {btText, TAnswerButton::Text},
        {btSearch, TAnswerButton::Search},
        {btKeinePause, TAnswerButton::KeinePause},
        {btKeinePauseArbEnd, TAnswerButton::KeinePauseArbEnd},
        {btArbBegEingabe, TAnswerButton::ArbBegEingabe},
        {btTatEndEingabe, TAnswerButton::TatEndEingabe},
        {btPauseEing, TAnswerButton::PauseEing},
    };

    cbxConnect = new QCheckBox(this);
    cbxConnect->setObjectName(QStringLiteral("cbxConnect"));
    cbxConnect->setGeometry(816, 48, 26, 17);
    cbxConnect->setEnabled(false);
    cbxConnect->setFocusPolicy(Qt::NoFocus);
    cbxConnect->setLayoutDirection(Qt::RightToLeft);

    // The clock runs from creation; 999 ms so that no second is ever skipped on the display.
    Timer1 = new QTimer(this);
    Timer1->setInterval(999);
    connect(Timer1, &QTimer::timeout, this, [this] { m_session->Tick(); });
    Timer1->start();
    tmClosing = new QTimer(this);
    tmClosing->setInterval(1000);
    connect(tmClosing, &QTimer::timeout, this, [this] {
        m_session->RunGuarded([this] {
            tmClosing->stop();
            close();
        });
    });
    tmInaktiv = new QTimer(this);
    tmInaktiv->setInterval(60000);
    connect(tmInaktiv, &QTimer::timeout, this, [this] { m_session->RunGuarded([this] { m_session->IdleTimeout(); }); });

    Timer1->setObjectName(QStringLiteral("Timer1"));
    tmClosing->setObjectName(QStringLiteral("tmClosing"));
    tmInaktiv->setObjectName(QStringLiteral("tmInaktiv"));

    SetTabOrder();
    AnchorControls();
}

void TfrmMain::SetTabOrder()
{
    // Tab order as designed; the panels and the disabled check box take no focus.
    pnlUhrzeit->setFocusPolicy(Qt::NoFocus);
    pnlDatum->setFocusPolicy(Qt::NoFocus);
    const QWidget *const chain[] = {
        edInput, btOK, btJA, btNEIN, btArbeitsende, btWeitAuf, btStorno, btEnde, btText, btSearch,
        btKeinePause, btKeinePauseArbEnd, btKeybB, btKeybM, btKeybT, btKeybH,
        btKeyb7, btKeyb8, btKeyb9, btKeyb6, btKeyb5, btKeyb4, btKeyb1, btKeyb2, btKeyb3, btEntf, btKeyb0,
        btArbBegEingabe, btPauseEing, btTatEndEingabe,
    };
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(const_cast<QWidget *>(chain[i - 1]), const_cast<QWidget *>(chain[i]));
}

void TfrmMain::AnchorControls()
{
    for (QWidget *w : {static_cast<QWidget *>(pbMessage), static_cast<QWidget *>(lbAchtung),
                       static_cast<QWidget *>(lbBanner), static_cast<QWidget *>(lbMessage),
                       static_cast<QWidget *>(edInput)})
        m_anchored.append({w, w->geometry(), true});
    for (QWidget *w : {static_cast<QWidget *>(pnlUhrzeit), static_cast<QWidget *>(btKeybB),
                       static_cast<QWidget *>(btKeybM), static_cast<QWidget *>(btKeybT),
                       static_cast<QWidget *>(btKeybH), static_cast<QWidget *>(GroupBox1),
                       static_cast<QWidget *>(cbxConnect)})
        m_anchored.append({w, w->geometry(), false});
}

void TfrmMain::SetTextColor(QWidget *control, const QColor &color)
{
    QPalette pal = control->palette();
    pal.setColor(QPalette::WindowText, color);
    control->setPalette(pal);
}

void TfrmMain::ApplyAnchors()
{
    // Only the width is anchored: nothing follows the bottom edge.
    const int dx = width() - m_designSize.width();
    for (const TAnchoredControl &a : std::as_const(m_anchored)) {
        QRect r = a.design;
        if (a.stretch)
            r.setWidth(r.width() + dx);
        else
            r.translate(dx, 0);
        a.control->setGeometry(r);
    }
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ApplyAnchors();
    DrawMessageBackground();
}

void TfrmMain::DrawMessageBackground()
{
    const int w = pbMessage->width();
    const int h = pbMessage->height();
    if (bmMessage.size() != QSize(w, h))
        bmMessage = QImage(w, h, QImage::Format_RGB32);
    if (w <= 0 || h <= 0)
        return;

    // A vertical two-colour gradient in 16-bit channels: the button face at the top edge,
    // pure yellow at the bottom edge.
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    const int top[3] = {face.red() * 256, face.green() * 256, face.blue() * 256};
    const int bottom[3] = {0xFF00, 0xFF00, 0};
    for (int y = 0; y < h; ++y) {
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = (top[k] + (bottom[k] - top[k]) * y / h) >> 8;
        const QRgb rgb = qRgb(c[0], c[1], c[2]);
        auto *line = reinterpret_cast<QRgb *>(bmMessage.scanLine(y));
        std::fill(line, line + w, rgb);
    }
    pbMessage->update();
}

void TfrmMain::pbMessagePaint(QPainter &painter)
{
    painter.drawImage(0, 0, bmMessage);
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused button takes Enter itself, as a click; everywhere else Enter means OK.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        (focused ? focused : btOK)->click();
        return;
    }
    case Qt::Key_Escape:
        if (btArbBegEingabe->isVisible())
            btArbBegEingabe->click();
        else if (btTatEndEingabe->isVisible())
            btTatEndEingabe->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
