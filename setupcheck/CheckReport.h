#pragma once

#include <QList>
#include <QString>

enum class TVerdict { Ok, Warning, Failed, NotChecked };

// One line of the set-up check: what was checked, what was found and, where it did not hold,
// what to do.
struct TCheckLine
{
    TVerdict verdict;
    QString subject;
    QString finding;
    QString remedy;

    // "FEHLER       Verbindung: Der Server antwortet nicht ... Abhilfe: ..."
    QString text() const;
};

// The lines of one run of the check, in the order they were checked.
class TCheckReport
{
public:
    // Exit statuses: all held; something failed or could not be checked; warnings only.
    static constexpr int kAllHeld = 0;
    static constexpr int kFailed = 1;
    static constexpr int kWarnings = 2;

    void ok(const QString &subject, const QString &finding);
    void warning(const QString &subject, const QString &finding, const QString &remedy);
    void failed(const QString &subject, const QString &finding, const QString &remedy);
    void notChecked(const QString &subject, const QString &reason);

    const QList<TCheckLine> &lines() const { return m_lines; }
    // The first line of this subject, or null.
    const TCheckLine *line(const QString &subject) const;
    // "Ergebnis: 2 Fehler, 1 Warnung" or "Ergebnis: alles in Ordnung".
    QString summary() const;
    int exitStatus() const;

private:
    int count(TVerdict verdict) const;

    QList<TCheckLine> m_lines;
};
