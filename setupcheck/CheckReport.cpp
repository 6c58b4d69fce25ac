/*
 * Collects check results as lines in the order they are added. From them it derives each printed
 * line, a German summary and the process exit status. The four adders differ only in the verdict
 * they record; ok and notChecked leave the remedy empty.
 */
#include "setupcheck/CheckReport.h"

namespace {

QString label(TVerdict verdict)
{
    switch (verdict) {
    case TVerdict::Ok:
        return QStringLiteral("OK");
    case TVerdict::Warning:
        return QStringLiteral("WARNUNG");
    case TVerdict::Failed:
        return QStringLiteral("FEHLER");
    case TVerdict::NotChecked:
        return QStringLiteral("UNGEPRÜFT");
    }
    return QString();
}

} // namespace

QString TCheckLine::text() const
{
    // Padding the label to ten characters lines up the subjects, e.g. "OK" followed by eight
    // spaces.
    QString line = label(verdict).leftJustified(10) + subject + QStringLiteral(": ") + finding;
    if (!remedy.isEmpty())
        line += QStringLiteral(" Abhilfe: ") + remedy;
    return line;
}

void TCheckReport::ok(const QString &subject, const QString &finding)
{
    m_lines.append({TVerdict::Ok, subject, finding, QString()});
}

void TCheckReport::warning(const QString &subject, const QString &finding, const QString &remedy)
{
    m_lines.append({TVerdict::Warning, subject, finding, remedy});
}

void TCheckReport::failed(const QString &subject, const QString &finding, const QString &remedy)
{
    m_lines.append({TVerdict::Failed, subject, finding, remedy});
}

void TCheckReport::notChecked(const QString &subject, const QString &reason)
{
    m_lines.append({TVerdict::NotChecked, subject, reason, QString()});
}

const TCheckLine *TCheckReport::line(const QString &subject) const
{
    for (const TCheckLine &l : m_lines) {
        if (l.subject == subject)
            return &l;
    }
    return nullptr;
}

int TCheckReport::count(TVerdict verdict) const
{
    int n = 0;
    for (const TCheckLine &l : m_lines)
        n += l.verdict == verdict ? 1 : 0;
    return n;
}

QString TCheckReport::summary() const
{
    const int failures = count(TVerdict::Failed);
    const int warnings = count(TVerdict::Warning);
    const int unchecked = count(TVerdict::NotChecked);
    // Ok lines are never counted, so a report with no lines at all also reads as all in order.
    if (failures + warnings + unchecked == 0)
        return QStringLiteral("Ergebnis: alles in Ordnung");
    QStringList parts;
    if (failures > 0)
        parts << QStringLiteral("%1 Fehler").arg(failures);
    if (warnings > 0)
        parts << (warnings == 1 ? QStringLiteral("1 Warnung") : QStringLiteral("%1 Warnungen").arg(warnings));
    if (unchecked > 0)
        parts << QStringLiteral("%1 ungeprüft").arg(unchecked);
    return QStringLiteral("Ergebnis: ") + parts.join(QStringLiteral(", "));
}

int TCheckReport::exitStatus() const
{
    // Unchecked lines weigh like failures, so a run that could not check everything never exits 0;
    // e.g. 1 warning and 1 unchecked line gives kFailed.
    if (count(TVerdict::Failed) + count(TVerdict::NotChecked) > 0)
        return kFailed;
    return count(TVerdict::Warning) > 0 ? kWarnings : kAllHeld;
}
