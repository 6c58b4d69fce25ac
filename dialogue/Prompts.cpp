// The questions of the dialogue and the answer buttons that fit each of them.

#include "dialogue/Dialogue.h"

#include "dialogue/ActivityKind.h"
#include "booking/DM.h"

#include <algorithm>

namespace {

// Each question's prompt sits at its number minus one, so the order must follow TQuestion exactly:
// quPersonalnummer (1) reads index 0 and quWeiteresOffert (16) reads index 15. A new question
// needs its prompt at the matching place.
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

// A linear search through the listed states; an empty list gives false.
bool oneOf(int n, std::initializer_list<int> states)
{
    return std::find(states.begin(), states.end(), n) != states.end();
}

} // namespace

void TDialogue::SetQuestion(int n)
{
    // The question is stored before the display is built, so the input that answers it is read
    // against this question.
    m_state.qu = n;
    TQuestionDisplay display;
    display.question = n;
    // n must lie between 1 and 16, since it indexes the prompts directly.
    display.prompt = QString::fromUtf8(kPrompts[n - 1]);

    // The activity type chooses the caption for further work and whether the button for a further
    // order shows.
    const QString art = ActivityType();
    const bool onOrderOrOffer = ActivityKind::onOrders(art) || ActivityKind::onOffers(art);

    const auto show = [&display](TAnswerButton button, bool shown) { display.buttons.setFlag(button, shown); };
    show(TAnswerButton::Ende, n == quPersonalnummer);
    show(TAnswerButton::Ja, oneOf(n, {quArbeitsbeginn, quAbschluss, quSicherWeiterarbeiten}));
    show(TAnswerButton::Nein, oneOf(n, {quArbeitsbeginn, quSicherWeiterarbeiten}));
    show(TAnswerButton::ArbBegEingabe, n == quArbeitsbeginn && m_options.AB_eingabe);
    show(TAnswerButton::TatEndEingabe, n == quTaetigkeit && m_options.TE_eingabe);
    show(TAnswerButton::Search, oneOf(n, {quTaetigkeit, quAuftrag, quWeitererAuftrag, quOffert, quWeiteresOffert}));
    // Cancel shows on questions 3 to 8 and 10 to 14: for example on the completion (7) and the
    // break minutes (12), but not on 9, 15 or 16.
    show(TAnswerButton::Storno, (n >= quTaetigkeit && n <= quWeitererAuftrag) || (n >= quArbBegStunden && n <= quTatEndeMinuten));
    show(TAnswerButton::Arbeitsende, n == quAbschluss);
    show(TAnswerButton::Text, n == quAbschluss);
    // A PausenDauer of -1 means no break was given. ResetDialogue sets this value.
    show(TAnswerButton::WeitAuf, n == quAbschluss && m_state.PausenDauer == -1 && onOrderOrOffer);
    show(TAnswerButton::KeinePause, n == quAbschluss && m_options.PauseDurcharbeiten);
    show(TAnswerButton::KeinePauseArbEnd, n == quAbschluss && m_options.PauseDurcharbeiten);
    // The break entry is offered only while at most one order is listed in auf.
    show(TAnswerButton::PauseEing, n == quAbschluss && m_options.pau_eingabe && m_state.auf.size() <= 1);

    display.furtherCaption = ActivityKind::onOffers(art) ? QStringLiteral("&Weiteres Offert") : QStringLiteral("&Weiterer Auftrag");
    // Only the searchable questions set a search caption; the others leave it as the display built
    // it.
    if (n == quTaetigkeit)
        display.searchCaption = QString::fromUtf8("T&ätigkeitssuche");
    else if (n == quAuftrag || n == quWeitererAuftrag)
        display.searchCaption = QStringLiteral("A&uftragssuche");
    else if (n == quOffert || n == quWeiteresOffert)
        display.searchCaption = QStringLiteral("O&ffertsuche");
    m_view.ShowQuestion(display);
}

void TDialogue::ResetDialogue()
{
    // Without a data module there are no tables to close, and the rest of the reset still runs.
    if (DM)
        DM->CloseAllTables();
    m_state.mit.clear();
    // The next dialogue reads the vacation entitlement afresh, even for the same employee.
    m_figures.ForgetVacation();
    m_state.tat.clear();
    m_state.ZeiterfaMemo.clear();
    // This marks that no break was given, which the further-order button on the completion needs.
    m_state.PausenDauer = -1;
    m_state.auf.clear();
    RefreshInfoPanel();
    // The panel is refreshed from the cleared fields before question 1 is shown and the idle timer
    // starts.
    SetQuestion(quPersonalnummer);
    m_view.StartIdleTimer();
}
