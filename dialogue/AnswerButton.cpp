/*
 * Maps each answer button to the command code that the dialogue compares its input with. A click
 * is then handled like the same code read from a label or the keypad.
 */
#include "dialogue/AnswerButton.h"

#include "dialogue/InputCode.h"

QString answerCode(TAnswerButton button)
{
    // The switch covers every enumerator. Only a value outside the enum, such as a combined flag
    // cast to TAnswerButton, reaches the empty code at the end.
    switch (button) {
    case TAnswerButton::Ja:
        return QString::fromUtf16(Cmd::Ja);
    case TAnswerButton::Nein:
        return QString::fromUtf16(Cmd::Nein);
    case TAnswerButton::Arbeitsende:
        return QString::fromUtf16(Cmd::TatEnde);
    case TAnswerButton::WeitAuf:
        return QString::fromUtf16(Cmd::WeitAuft);
    case TAnswerButton::Ende:
        return QString::fromUtf16(Cmd::Exit);
    case TAnswerButton::Storno:
        return QString::fromUtf16(Cmd::Storno);
    case TAnswerButton::Text:
        return QString::fromUtf16(Cmd::Text);
    case TAnswerButton::Search:
        return QString::fromUtf16(Cmd::Suche);
    case TAnswerButton::KeinePause:
        return QString::fromUtf16(Cmd::KeinePause);
    case TAnswerButton::KeinePauseArbEnd:
        return QString::fromUtf16(Cmd::KeinePauseArbEnde);
    case TAnswerButton::ArbBegEingabe:
        return QString::fromUtf16(Cmd::ArbBegEingabe);
    case TAnswerButton::TatEndEingabe:
        return QString::fromUtf16(Cmd::TatEndEingabe);
    case TAnswerButton::PauseEing:
        return QString::fromUtf16(Cmd::PauseEingabe);
    }
    return QString();
}
