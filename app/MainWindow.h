#pragma once

#include "dialogue/DialogueView.h"
#include "dialogue/SessionView.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QColor;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class IPowerOff;
class TInputEdit;
class TPaintBox;
class TSession;
class TfrmNachricht;
class TFrmDanke;
class TFrmMemo;
class TFrmSearchTat;
class TFrmSearchAuftrag;
class TFrmSearchOffert;

// The windows and services the main window works with. They live for the whole run and are
// handed in, so that tests can give the window their own.
struct TMainWindowServices
{
    IPowerOff *powerOff = nullptr;
    TfrmNachricht *nachricht = nullptr;
    TFrmDanke *danke = nullptr;
    TFrmMemo *memo = nullptr;
    TFrmSearchTat *searchTat = nullptr;
    TFrmSearchAuftrag *searchAuftrag = nullptr;
    TFrmSearchOffert *searchOffert = nullptr;
    // Folder of "firmen.ini"; empty means the program's own folder.
    QString iniFolder;
    // Shows a message box and returns when it is confirmed; empty means a real QMessageBox.
    // Tests record the text instead, so that nothing waits for a click.
    std::function<void(TMessageIcon icon, const QString &text)> messageBox;
};

// The terminal's main window: clock, banner with the current question, input field, answer
// buttons, keypad and the information panel. It lays out and paints its controls, turns keys
// and buttons into inputs for the session and shows what the dialogue and the session tell it.
class TfrmMain : public QWidget, public IDialogueView, public ISessionView
{
    Q_OBJECT

public:
    // arguments: the command-line parameters without the program name.
    TfrmMain(const QStringList &arguments, const TMainWindowServices &services, QWidget *parent = nullptr);
    ~TfrmMain() override;

    TSession &session() { return *m_session; }
    // The banner's gradient as drawn for the current width.
    const QImage &MessageBackground() const { return bmMessage; }
    // Ends the program the way the close time does: at once, or when the handling of an input
    // that is in progress ends.
    void RequestClose();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The start-up of the session, once the window is on the screen.
    void StartSession();
    // The message and thank-you windows (MainWindowView.cpp).
    TfrmNachricht &Nachricht();
    TFrmDanke &Danke();
    // The input field takes the focus back when a message is acknowledged.
    void ListenToNachricht();
    // A dialog that reads on the connection, made on first use; none without a connection.
    template <class TDialog> TDialog *ConnectionDialog(TDialog *&dialog);
    template <class TDialog> TDialog *OwnDialog(TDialog *dialog);
    // layout (MainWindowLayout.cpp)
    void CreateControls();
    // The banner: the gradient, the question on it and the countdown warning above it.
    void CreateBanner();
    // Clock and date, the input field with OK, the answer buttons and the letter keys.
    void CreateInputAndAnswers();
    void CreateKeypad();
    // The group "Eingaben" with the panel's lines.
    void CreatePanelGroup();
    void SetTabOrder();
    // The controls that follow the window's right edge.
    void AnchorControls();
    // An answer button of the right columns, and a key of the keypads.
    QPushButton *MakeAnswer(const char *name, int x, int y, const QString &caption);
    QPushButton *MakeKey(QWidget *parent, const char *name, int x, int y, const QString &caption);
    void ApplyAnchors();
    void DrawMessageBackground();
    static void SetTextColor(QWidget *control, const QColor &color);
    void pbMessagePaint(QPainter &painter);

    // keys and buttons to inputs (MainWindowInput.cpp)
    void ProcessInput(const QString &input);
    void btOKClick();
    void btJAClick(QObject *Sender);
    void btKeyb1Click(QObject *Sender);
    void btEntfClick();

    // the dialogue's view (MainWindowView.cpp)
    void ShowQuestion(const TQuestionDisplay &question) override;
    void ShowPanel(const TPanelDisplay &panel) override;
    void SetInput(const QString &text) override;
    void ShowMessage(const QString &text) override;
    bool AcknowledgeMessage() override;
    void ShowMessageBox(TMessageIcon icon, const QString &text) override;
    void ShowThankYou() override;
    std::optional<QString> SearchActivity() override;
    std::optional<QString> SearchOrder() override;
    std::optional<QString> SearchOffer() override;
    void EditText(QString &text) override;
    void StartIdleTimer() override;
    void StopIdleTimer() override;

    // the session's view (MainWindowView.cpp)
    void SetCaption(const QString &text) override;
    void ShowClock(TDateTime moment) override;
    void ShowCountdown(const QString &text) override;
    void ShowBanner(const QString &text) override;
    void ShowConnected(bool connected) override;
    void CreateConnectionDialogs(TDbConnection &connection) override;
    void ReleaseConnectionDialogs() override;
    bool IsShown() const override;
    void StopClock() override;
    void SendBackModalDialog() override;
    void CloseProgram() override;
    void CloseProgramSoon() override;

    // --- controls -------------------------------------------------------------------------
    TPaintBox *pbMessage = nullptr;
    QLabel *lbAchtung = nullptr;
    QLabel *lbBanner = nullptr;
    QLabel *lbMessage = nullptr;
    QPushButton *btArbBegEingabe = nullptr;
    QPushButton *btArbeitsende = nullptr;
    QLabel *pnlUhrzeit = nullptr;
    QLabel *pnlDatum = nullptr;
    TInputEdit *edInput = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btJA = nullptr;
    QPushButton *btNEIN = nullptr;
    QPushButton *btWeitAuf = nullptr;
    QPushButton *btEnde = nullptr;
    QPushButton *btStorno = nullptr;
    QPushButton *btText = nullptr;
    QPushButton *btSearch = nullptr;
    QPushButton *btKeinePause = nullptr;
    QPushButton *btKeinePauseArbEnd = nullptr;
    QPushButton *btKeybB = nullptr;
    QPushButton *btKeybM = nullptr;
    QPushButton *btKeybT = nullptr;
    QPushButton *btKeybH = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QPushButton *btKeyb7 = nullptr;
    QPushButton *btKeyb8 = nullptr;
    QPushButton *btKeyb9 = nullptr;
    QPushButton *btKeyb6 = nullptr;
    QPushButton *btKeyb5 = nullptr;
    QPushButton *btKeyb4 = nullptr;
    QPushButton *btKeyb1 = nullptr;
    QPushButton *btKeyb2 = nullptr;
    QPushButton *btKeyb3 = nullptr;
    QPushButton *btEntf = nullptr;
    QPushButton *btKeyb0 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *lbMitarbeiter = nullptr;
    QLabel *lbZeitintervall = nullptr;
    QLabel *lbTat = nullptr;
    QLabel *lbANumm = nullptr;
    QLabel *lbAKunde = nullptr;
    QLabel *lbGegenSt = nullptr;
    QLabel *lbFertigBis = nullptr;
    QLabel *lbAuftragRest = nullptr;
    QLabel *lbTatRest = nullptr;
    QLabel *lbWeitAuf1 = nullptr;
    QLabel *lbWeitAuf2 = nullptr;
    QLabel *lbWeitAuf3 = nullptr;
    QLabel *lbSummen = nullptr;
    QLabel *lbOfNumm = nullptr;
    QLabel *lbUrlAnspr = nullptr;
    QPushButton *btPauseEing = nullptr;
    QPushButton *btTatEndEingabe = nullptr;
    QCheckBox *cbxConnect = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *tmClosing = nullptr;
    QTimer *tmInaktiv = nullptr;
    QImage bmMessage;

    // The answer buttons and what each of them answers.
    QList<std::pair<QPushButton *, TAnswerButton>> m_answerButtons;

    // A control that follows the window's right edge: stretched or moved by the widening.
    struct TAnchoredControl
    {
        QWidget *control = nullptr;
        QRect design;
        bool stretch = false;
    };
    QList<TAnchoredControl> m_anchored;

    // The search and free-text dialogs work on the data module's connection: unless they were
    // handed in, they are made on first use and released before it.
    std::vector<std::unique_ptr<QWidget>> m_connectionDialogs;
    TDbConnection *m_dialogConnection = nullptr;
    // The message and thank-you windows, made on first use unless they were handed in.
    std::unique_ptr<TfrmNachricht> m_ownNachricht;
    std::unique_ptr<TFrmDanke> m_ownDanke;

    TMainWindowServices m_services;
    std::unique_ptr<TSession> m_session;
    QSize m_designSize;
    bool m_shownOnce = false;
};
