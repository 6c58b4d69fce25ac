// The questions of the dialogue and the answer buttons that fit each of them.

#include "app/MainWindow.h"

#include "data/DM.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// SetQuestion expects question numbers 1 to 16, as kPrompts[n - 1] holds the prompt of question n.
const char *const kPrompts[] = {
    "Bitte geben Sie Ihre Personalnummer ein!",
    "Ist jetzt Ihr Arbeitsbeginn ?",
    "Welche Tätigkeit haben Sie bis jetzt verrichtet ?",
    "Für welchen Auftrag haben Sie gearbeitet ?",
    "Bis wann haben Sie am Auftrag gearbeitet ? (Stunden)",
    "Bis wann haben Sie am Auftrag gearbeitet ? (Minuten)",
    "Eingabe abschließen",
    "Für welchen weiteren Auftrag haben Sie gearbeitet ?",
    "Sind Sie sicher, dass sie noch weiterarbeiten ?",
    "Wann war ihr Arbeitsbeginn ? (Stunden)",
    "Wann war ihr Arbeitsbeginn ? (Minuten)",
    "Wieviele Minuten haben Sie Pause gemacht ?",
    "Wann war ihr Tätigkeitsende ? (Stunden)",
    "Wann war ihr Tätigkeitsende ? (Minuten)",
    "Für welches Offert haben Sie gearbeitet ?",
    "Für welches weiteres Offert haben Sie gearbeitet ?",
};

// True when n equals any of the listed states; an empty list gives false.
bool oneOf(int n, std::initializer_list<int> states)
{
    return std::find(states.begin(), states.end(), n) != states.end();
}

} // namespace

// Records n as the current question, shows its prompt and leaves visible only the buttons that
// question offers. The further-order caption follows the activity type, and the search caption
// follows the kind of key asked for.
void TfrmMain::SetQuestion(int n)
{
    qu = n;
    lbMessage->setText(QString::fromUtf8(kPrompts[n - 1]));

    const QString art = ActivityType();
    const bool onOrderOrOffer = art == u"P" || art == u"R" || art == u"O";

    btEnde->setVisible(n == quPersonalnummer);
    btJA->setVisible(oneOf(n, {quArbeitsbeginn, quAbschluss, quSicherWeiterarbeiten}));
    btNEIN->setVisible(oneOf(n, {quArbeitsbeginn, quSicherWeiterarbeiten}));
    btArbBegEingabe->setVisible(n == quArbeitsbeginn && AB_eingabe);
    btTatEndEingabe->setVisible(n == quTaetigkeit && TE_eingabe);
    btSearch->setVisible(oneOf(n, {quTaetigkeit, quAuftrag, quWeitererAuftrag, quOffert, quWeiteresOffert}));
    // These ranges rely on the question constants being numbered in the order compared. Cancel
    // shows from the activity question through the further-order question, and for each start and
    // end time question.
    btStorno->setVisible((n >= quTaetigkeit && n <= quWeitererAuftrag) || (n >= quArbBegStunden && n <= quTatEndeMinuten));
    btArbeitsende->setVisible(n == quAbschluss);
    btText->setVisible(n == quAbschluss);
    // Another order or offer is offered only while no break length is entered (-1, as
    // ResetDialogue sets it) and the activity type is P, R or O.
    btWeitAuf->setVisible(n == quAbschluss && PausenDauer == -1 && onOrderOrOffer);
    btKeinePause->setVisible(n == quAbschluss && PauseDurcharbeiten);
    btKeinePauseArbEnd->setVisible(n == quAbschluss && PauseDurcharbeiten);
    // Break entry needs at most one entry in auf.
    btPauseEing->setVisible(n == quAbschluss && pau_eingabe && auf.size() <= 1);

    btWeitAuf->setText(art == u"O" ? QStringLiteral("&Weiteres Offert") : QStringLiteral("&Weiterer Auftrag"));
    // Other questions keep the last search caption, but the button is hidden for them.
    if (n == quTaetigkeit)
        btSearch->setText(QString::fromUtf8("T&ätigkeitssuche"));
    else if (n == quAuftrag || n == quWeitererAuftrag)
        btSearch->setText(QStringLiteral("A&uftragssuche"));
    else if (n == quOffert || n == quWeiteresOffert)
        btSearch->setText(QStringLiteral("O&ffertsuche"));
}

// Closes the tables if the data module exists, clears employee, activity, memo and order fields,
// and starts again at the personnel-number question.
void TfrmMain::ResetDialogue()
{
    if (DM)
        DM->CloseAllTables();
    mit.clear();
    // The next dialogue reads the vacation entitlement afresh, even for the same employee.
    LastUrl_Mit.clear();
    tat.clear();
    ZeiterfaMemo.clear();
    PausenDauer = -1;
    auf.clear();
    RefreshInfoPanel();
    SetQuestion(quPersonalnummer);
    // Starting a running timer would restart its minute; it must run on instead.
    if (!tmInaktiv->isActive())
        tmInaktiv->start();
}
