#pragma once

#include <QString>

// One input of the terminal, split into its value and its type suffix. Inputs arrive typed,
// from the keypad, from a bar-code scanner or as the fixed code of an answer button:
//  - 12 characters: a value code, the value padded with blanks and a two-character suffix
//    ("-M" personnel number, "-T" activity, "-A" order, "-O" offer);
//  - 11 characters ending in "S": a command code such as "JA........S", kept whole;
//  - 11 other characters: a short value code with a one-character suffix ("+" for numbers);
//  - anything else: typed input, the value as it stands, without suffix.
// The four operator keys of a numeric keypad stand for the commands Ja, Nein, Arbeitsende and
// Weiterer Auftrag.
class TInputCode
{
public:
    static TInputCode parse(const QString &input);

    // The suffix that the question of a dialogue state expects of a value code; empty where
    // any suffix passes.
    static QString expectedSuffix(int state);

    const QString &value() const { return m_value; }
    const QString &suffix() const { return m_suffix; }

    // A code whose suffix marks another kind of value than the state asks for is not meant
    // for this question. Typed input and command codes pass in every state.
    bool fitsState(int state) const;

private:
    QString m_value;
    QString m_suffix;
};

// The command codes of the answer buttons, of the keypad's operator keys and of command labels.
namespace Cmd {
inline constexpr char16_t Ja[] = u"JA........S";
inline constexpr char16_t Nein[] = u"NEIN......S";
inline constexpr char16_t TatEnde[] = u"TATENDE...S";
inline constexpr char16_t WeitAuft[] = u"WEIT.AUFT.S";
inline constexpr char16_t Exit[] = u"EXIT......S";
inline constexpr char16_t Storno[] = u"STORNO....S";
inline constexpr char16_t Text[] = u"TEXT......S";
inline constexpr char16_t Suche[] = u"SUCHE.....S";
inline constexpr char16_t KeinePause[] = u"KEINEPAUS.S";
inline constexpr char16_t KeinePauseArbEnde[] = u"KPAUARBEN.S";
inline constexpr char16_t ArbBegEingabe[] = u"ARBBEGEIN.S";
inline constexpr char16_t TatEndEingabe[] = u"TATENDEIN.S";
inline constexpr char16_t PauseEingabe[] = u"PAUSEEING.S";
inline constexpr char16_t PcAbschalten[] = u"PCABSCHAL.S";
// The office's label: the journal's open and refused entries of this terminal.
inline constexpr char16_t Journal[] = u"JOURNAL...S";
} // namespace Cmd
