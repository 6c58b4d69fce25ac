/*
 * Splits a scanned or typed input into a value and a suffix that names the question the code was
 * printed for, turns the short keys + - / * into their commands, and checks the suffix against the
 * question being asked. parse keeps the suffix, and fitsState later compares it.
 */
#include "dialogue/InputCode.h"

#include "dialogue/Question.h"

namespace {

// Scanners and keyboards may pad a code with blanks, tabs or other control characters.
QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character up to the blank, control characters included, is dropped from both ends; an
    // all-blank text becomes empty.
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString alias(const QString &value)
{
    if (value == u"+")
        return QString::fromUtf16(Cmd::Ja);
    if (value == u"-")
        return QString::fromUtf16(Cmd::Nein);
    if (value == u"/")
        return QString::fromUtf16(Cmd::TatEnde);
    if (value == u"*")
        return QString::fromUtf16(Cmd::WeitAuft);
    return value;
}

} // namespace

TInputCode TInputCode::parse(const QString &input)
{
    TInputCode code;
    // Twelve characters are a ten-character value and a two-character suffix: "1234      -M" gives
    // the value 1234 and the suffix -M.
    if (input.size() == 12) {
        code.m_value = trimControls(input.left(10));
        code.m_suffix = input.mid(10, 2);
    } else if (input.size() == 11 && input.at(10) == u'S') {
        code.m_value = input;
        code.m_suffix = QStringLiteral("S");
    } else if (input.size() == 11) {
        code.m_value = trimControls(input.left(10));
        code.m_suffix = input.mid(10, 1);
    } else {
        code.m_value = input;
    }
    // The alias applies after the split, so a padded "+" with a suffix still becomes Ja.
    code.m_value = alias(code.m_value);
    return code;
}

QString TInputCode::expectedSuffix(int state)
{
    switch (state) {
    case quPersonalnummer:
        return QStringLiteral("-M");
    case quTaetigkeit:
        return QStringLiteral("-T");
    case quAuftrag:
    case quWeitererAuftrag:
        return QStringLiteral("-A");
    case quOffert:
    case quWeiteresOffert:
        return QStringLiteral("-O");
    case quAuftragEndeStunden:
    case quAuftragEndeMinuten:
    case quArbBegStunden:
    case quArbBegMinuten:
    case quTatEndeStunden:
    case quTatEndeMinuten:
        return QStringLiteral("+");
    default:
        return QString();
    }
}

bool TInputCode::fitsState(int state) const
{
    // A code with no suffix or with S fits every question. Any other suffix fits a question that
    // expects none, or one that expects the same suffix.
    if (m_suffix.isEmpty() || m_suffix == u"S")
        return true;
    const QString expected = expectedSuffix(state);
    return expected.isEmpty() || m_suffix == expected;
}
