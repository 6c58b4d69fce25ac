// Start-up and end of the main window: options from the command line, the one connection
// round at the first show (configuration, path table, settings, clock, panel, first question),
// and the clean-up at destruction. Also the display of errors that no handler caught.

#include "app/MainWindow.h"

#include "app/CommandLine.h"
#include "app/InputEdit.h"
#include "common/Log.h"
#include "common/ProgramEnd.h"
#include "common/ZmkError.h"
#include "data/DBIniFile.h"
#include "data/DM.h"
#include "data/DbErrors.h"
#include "data/DbReadPause.h"
#include "data/LocalIni.h"
#include "dialogs/FSearchAuftrag.h"
#include "dialogs/FSearchKunde.h"
#include "dialogs/FSearchLieferant.h"
#include "dialogs/FSearchMitarbeiter.h"
#include "dialogs/FSearchOffert.h"
#include "dialogs/FSearchTat.h"
#include "dialogs/fMemo.h"
#include "dialogs/fNachricht.h"
#include "platform/Version.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <optional>

void TfrmMain::FormCreate(const QStringList &arguments)
{
    DrawMessageBackground();
    VersionStr = programVersion();

    if (!parseCommandLine(arguments, *this))
        ShowMessageBox(TMessageIcon::None, usageMessage());

    for (QPushButton *b : {btKeybB, btKeybM, btKeybT, btKeybH})
        b->setVisible(Trevalmund);

    m_localIni = std::make_unique<TLocalIni>(m_services.iniFolder);

    if (m_services.nachricht)
        connect(m_services.nachricht, &TfrmNachricht::acknowledged, this, [this] {
            activateWindow();
            edInput->setFocus();
        });
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Start-up is no handling of an input: a shutdown time already passed acts at once.
    try {
        FormShow();
    } catch (const EZmkError &e) {
        ShowUnhandledError(e.message());
    } catch (const std::exception &e) {
        ShowUnhandledError(QString::fromUtf8(e.what()));
    }
}

void TfrmMain::FormShow()
{
    try {
        m_localIni->ReadConnectionInfo(-1);
    } catch (const EZmkError &e) {
        FailStartup(e.message());
        return;
    }
    DM = new TDM(this);
    connect(DM, &TDM::connectedChanged, cbxConnect, &QCheckBox::setChecked);
    CreateConnectionDialogs();
    setWindowTitle(QStringLiteral("ZMK4  ") + m_localIni->Firmenname + QStringLiteral("  ") + VersionStr);
    m_localIni->SetConnectionProps(DM->IBCConnection);

    std::optional<QString> failure;
    try {
        DM->IBCConnection.open();
        m_localIni->ReadPfade(DM->IBCConnection);
    } catch (const EDbConnectFailed &e) {
        failure = e.detail();
    } catch (const EZmkError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        FailStartup(QStringLiteral("Kann keine Serververbindung herstellen. (") + m_localIni->DataBase
                    + QStringLiteral(")\r") + *failure);
        return;
    }
    m_localIni.reset();

    {
        TDBIniFile ini(DM->IBCConnection, 1);
        rundEndeAb = ini.ReadInteger(QStringLiteral("DEF_LOHN"), QStringLiteral("BDETOLENDE"), 0);
    }

    Timer1Timer();
    // A shutdown or close time already passed has ended the terminal's work.
    if (!DM)
        return;

    RefreshInfoPanel();
    edInput->clear();
    setMinimumSize(size());
    ResetDialogue();
    DM->IBCConnection.close();
}

void TfrmMain::FailStartup(const QString &text)
{
    ProgramEnd::note(TEndCause::StartupFailed, text);
    ShowMessageBox(TMessageIcon::Critical, text);
    // Closing from inside the show would confuse the toolkit; the loop closes it next.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::FormDestroy()
{
    Timer1->stop();
    auf.clear();
    ReleaseDataModule();
    bmMessage = QImage();
}

void TfrmMain::CreateConnectionDialogs()
{
    TDbConnection &connection = DM->IBCConnection;
    const auto own = [this](auto *dialog) {
        m_connectionDialogs.emplace_back(dialog);
        return dialog;
    };
    if (!m_services.searchTat)
        m_services.searchTat = own(new TFrmSearchTat(connection));
    if (!m_services.searchAuftrag)
        m_services.searchAuftrag = own(new TFrmSearchAuftrag(connection));
    if (!m_services.searchOffert)
        m_services.searchOffert = own(new TFrmSearchOffert(connection));
    if (!m_services.memo) {
        auto *kunde = own(new TFrmSearchKunde(connection));
        auto *lieferant = own(new TFrmSearchLieferant(connection));
        auto *mitarbeiter = own(new TFrmSearchMitarbeiter(connection));
        auto *offert = own(new TFrmSearchOffert(connection));
        m_services.memo = own(new TFrmMemo(*kunde, *lieferant, *mitarbeiter, *offert));
    }
}

void TfrmMain::ReleaseDataModule()
{
    if (!DM)
        return;
    // The dialogs made for the connection go before it; none of them is open now.
    for (const auto &dialog : m_connectionDialogs) {
        QWidget *w = dialog.get();
        if (w == m_services.searchTat)
            m_services.searchTat = nullptr;
        if (w == m_services.searchAuftrag)
            m_services.searchAuftrag = nullptr;
        if (w == m_services.searchOffert)
            m_services.searchOffert = nullptr;
        if (w == m_services.memo)
            m_services.memo = nullptr;
    }
    // The free-text dialog refers to its searches: it goes first.
    while (!m_connectionDialogs.empty())
        m_connectionDialogs.pop_back();
    DM->CloseAllTables();
    // Disconnect while the check box still listens, so that it shows the connection gone.
    DM->IBCConnection.close();
    delete DM;
    DM = nullptr;
}

void TfrmMain::ShowUnhandledError(const QString &text)
{
    zmkLogShownError(mit, text);
    ShowMessageBox(TMessageIcon::Critical, text);
}

void TfrmMain::ShowMessageBox(TMessageIcon icon, const QString &text)
{
    std::optional<TDbReadPause> pause;
    if (DM)
        pause.emplace(DM->IBCConnection);
    if (m_services.messageBox) {
        m_services.messageBox(icon, text);
        return;
    }
    QMessageBox box(icon == TMessageIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

void TfrmMain::RunGuarded(const std::function<void()> &handler)
{
    const int depth = m_handlingDepth;
    std::optional<QString> error;
    BeginHandling();
    try {
        handler();
    } catch (const EZmkError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // A handling left by an error may not have ended its own inner handlings.
    m_handlingDepth = depth + 1;
    EndHandling();
    if (error)
        ShowUnhandledError(*error);
}
