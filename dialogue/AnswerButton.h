#pragma once

#include <QFlags>
#include <QString>

// The answer buttons a question can offer. Each gives the dialogue the command code that a
// label or the keypad could give as well.
enum class TAnswerButton {
    Ja = 0x0001,
    Nein = 0x0002,
    Arbeitsende = 0x0004,
    WeitAuf = 0x0008,
    Ende = 0x0010,
    Storno = 0x0020,
    Text = 0x0040,
    Search = 0x0080,
    KeinePause = 0x0100,
    KeinePauseArbEnd = 0x0200,
    ArbBegEingabe = 0x0400,
    TatEndEingabe = 0x0800,
    PauseEing = 0x1000,
};
Q_DECLARE_FLAGS(TAnswerButtons, TAnswerButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnswerButtons)

// The command code the button gives.
QString answerCode(TAnswerButton button);
