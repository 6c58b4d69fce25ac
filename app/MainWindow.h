#pragma once

#include "app/CommandLine.h"
#include "booking/Recording.h"
#include "common/Auftrag.h"
#include "common/DateTime.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class IPowerOff;
class TDM;
class TLocalIni;
class TInputEdit;
class TPaintBox;
struct TRecordingFields;
class TfrmNachricht;
class TFrmDanke;
class TFrmMemo;
class TFrmSearchTat;
class TFrmSearchAuftrag;
class TFrmSearchOffert;

enum class TMessageIcon { None, Critical };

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
// buttons, keypad and the information panel. Its behaviour is split over one source file per
// concern: layout, start-up, clock and timers, input, dialogue, manual entry, prompts,
// recording and the information panel.
class TfrmMain : public QWidget, public TCommandLineOptions
{
    Q_OBJECT

public:
    // arguments: the command-line parameters without the program name.
    TfrmMain(const QStringList &arguments, const TMainWindowServices &services, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // --- controls -------------------------------------------------------------------------
    TPaintBox *pbMessage = nullptr;
    QLabel *lbAchtung = nullptr;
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

    // --- options and start-up state -------------------------------------------------------
    // The options of the command line are the window's own fields (TCommandLineOptions).
    QString VersionStr;
    int rundEndeAb = 0;
    // Owned; released by the power-off, the close decision or the window's destruction.
    TDM *DM = nullptr;
    QImage bmMessage;

    // --- dialogue state -------------------------------------------------------------------
    // The questions of the dialogue, numbered as the prompts; qu holds the current one.
    enum Question : int {
        quPersonalnummer = 1,
        quArbeitsbeginn = 2,
        quTaetigkeit = 3,
        quAuftrag = 4,
        quAuftragEndeStunden = 5,
        quAuftragEndeMinuten = 6,
        quAbschluss = 7,
        quWeitererAuftrag = 8,
        quSicherWeiterarbeiten = 9,
        quArbBegStunden = 10,
        quArbBegMinuten = 11,
        quPausenMinuten = 12,
        quTatEndeStunden = 13,
        quTatEndeMinuten = 14,
        quOffert = 15,
        quWeiteresOffert = 16,
    };
    int qu = quPersonalnummer;
    QString mit;
    QString tat;
    TDateTime ScanZeit = 0;
    TDateTime MiTatStart = -1.0;
    bool TABDEZeit = false;
    bool nacht = false;
    bool NichtAbgemeldet = false;
    QList<TAuftrag> auf;
    int PausenDauer = -1;
    QString ZeiterfaMemo;
    bool BestWei_SaveKP = false;
    TDateTime mantim = 0;
    int manstd = 0;
    int manmin = 0;
    int ArbBegStd = 0;
    int ArbBegMin = 0;
    int TatEndStd = 0;
    int TatEndMin = 0;

    // --- information panel's break cache --------------------------------------------------
    QString LastPC_Mit;
    TDateTime LastPC_Scanzeit = 0;
    double LastPC_Pause = 0;
    // The vacation entitlement of the employee being served, read once per dialogue: the
    // database reckons it from the employee's whole year.
    QString LastUrl_Mit;
    double LastUrl = 0;

    // --- entries from the event loop ------------------------------------------------------
    void FormShow();
    void btOKClick();
    void btJAClick(QObject *Sender);
    void btKeyb1Click(QObject *Sender);
    void btEntfClick();
    void Timer1Timer();
    void tmClosingTimer();
    void tmInaktivTimer();

    // Ends the program the way the close time does: at once, or when the handling of an input
    // that is in progress ends.
    void RequestClose();

    // The one entry of all input: typed text, keypad, answer buttons and scanned codes.
    void ProcessInput(const QString &input);
    void RefreshInfoPanel();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // layout (MainWindowLayout.cpp)
    void CreateControls();
    void ApplyAnchors();
    void DrawMessageBackground();
    void pbMessagePaint(QPainter &painter);

    // start-up and end (Startup.cpp)
    void FormCreate(const QStringList &arguments);
    void FormDestroy();
    void ReleaseDataModule();
    // Shows why the terminal cannot start and ends the program with a failure status.
    void FailStartup(const QString &text);

    // clock and timers (ClockTick.cpp)
    void PowerOffComputer();

    // information panel (InfoPanel.cpp)
    void UpdateBreakCache();
    void UpdateVacationCache();

    // prompts (Prompts.cpp)
    void SetQuestion(int n);
    void ResetDialogue();

    // dialogue (Dialogue.cpp, ManualEntry.cpp): the handlers of the states; HandleState
    // returns false when the input was dropped without any effect.
    bool HandleState(const QString &value);
    // Whatever way question 1 ends without an employee, the tables are closed again and the
    // idle timer runs, so that an unattended terminal drops its connection.
    void HandlePersonnelNumber(const QString &value);
    void IdentifyEmployee(const QString &value);
    void EndWithoutEmployee();
    void HandleWorkStart(const QString &value);
    void HandleActivity(const QString &value);
    void HandleOrder(const QString &value);
    void HandleFurtherOrder(const QString &value);
    // Looks the value up as an order (states 4 and 8) or an offer (15 and 16); false after the
    // message when there is none.
    bool FindOrderOrOffer(const QString &value);
    void HandleCompletion(const QString &value);
    void HandleSureToWorkOn(const QString &value);
    bool HandleManualEntry(const QString &value);
    void SearchKeyIntoInput();
    // The kind of the activity chosen in state 3: the current row of the activity table.
    QString ActivityType() const;
    void AddCurrentOrder();
    void ShowMessage(const QString &text);

    // recording (Recording.cpp): the booking operations with the dialogue's fields
    TRecorder::TReportResult Report(bool ArbEnde, bool bKeinePause);
    double GetShiftEnd();
    bool ClockIn(bool manual, TDateTime time);
    bool ClearEmployeeStart();
    void ClearEmployeeMessage();
    // Runs one recording operation on a copy of the dialogue's fields, with this window's
    // message and thank-you windows.
    void Record(const std::function<void(TRecorder &recorder, TRecordingFields &fields)> &operation);

    // The handling of one input, click or tick. A clock decision that releases the data module
    // (power-off, close time) taken inside it, e.g. in a modal dialog's loop, waits for its end.
    void BeginHandling();
    void EndHandling();
    // Shows an error that no handler caught with its own text; the dialogue keeps its state.
    void ShowUnhandledError(const QString &text);

    // Runs one entry from the event loop (click, key, timer) as a handling; an error it raises
    // is shown with its own text and the dialogue keeps its state.
    void RunGuarded(const std::function<void()> &handler);
    void ShowMessageBox(TMessageIcon icon, const QString &text);
    // The clock's decisions; each waits while an input is being handled.
    void CarryOutPowerOff();
    void CarryOutClose();

    // A control that follows the window's right edge: stretched or moved by the widening.
    struct TAnchoredControl
    {
        QWidget *control = nullptr;
        QRect design;
        bool stretch = false;
    };
    QList<TAnchoredControl> m_anchored;

    enum class TPendingEnd { None, PowerOff, Close };
    TPendingEnd m_pendingEnd = TPendingEnd::None;

    // The search and free-text dialogs work on the data module's connection: unless they were
    // handed in, they are created with the data module and released before it.
    void CreateConnectionDialogs();
    std::vector<std::unique_ptr<QWidget>> m_connectionDialogs;

    // The first character of an input while the idle timer has closed the connection starts
    // connecting, so that the attach runs while the rest of the scan arrives. A failure waits
    // for the input's end and is answered there as a failed connect.
    void ConnectAhead();
    std::exception_ptr m_connectAheadError;
    // The employee's row was read by this input and not written since: the panel shows it as read.
    bool m_employeeRowCurrent = false;

    TMainWindowServices m_services;
    int m_handlingDepth = 0;
    std::unique_ptr<TLocalIni> m_localIni;
    QSize m_designSize;
    bool m_shownOnce = false;
};
