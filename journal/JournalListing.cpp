/*
 * Writes a journal's contents as a text listing. The damaged records come first, then one block
 * per entry with its fields and every result that names it, and last a count. Results are matched
 * to entries by sequence number before any entry is written, so a result later in the journal
 * still stands under its entry.
 */
#include "journal/JournalListing.h"

#include <QHash>

namespace {

QString when(TDateTime moment)
{
    return DateTime::toQDateTime(moment).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString kindText(TJournalKind kind)
{
    switch (kind) {
    case TJournalKind::Report:
        return QStringLiteral("Meldung");
    case TJournalKind::ReportArbEnde:
        return QStringLiteral("Meldung mit Arbeitsende");
    case TJournalKind::ClockIn:
        return QStringLiteral("Kommen");
    case TJournalKind::ClockInByHand:
        return QStringLiteral("Kommen mit Zeit von Hand");
    case TJournalKind::ClearWorkingDay:
        return QStringLiteral("Nicht abgemeldeten Arbeitstag gelöscht");
    case TJournalKind::ClearNote:
        return QStringLiteral("Notiz gelöscht");
    }
    // A kind outside the cases gives an empty text.
    return {};
}

QString resultText(const TJournalResult &result)
{
    QString text;
    switch (result.outcome) {
    case TJournalOutcome::Booked:
        text = QStringLiteral("gebucht");
        break;
    case TJournalOutcome::Refused:
        text = QStringLiteral("abgelehnt");
        break;
    case TJournalOutcome::Unknown:
        text = QStringLiteral("ungewiss");
        break;
    }
    text += QStringLiteral(" (") + when(result.written) + QLatin1Char(')');
    if (!result.reason.isEmpty())
        text += QStringLiteral(": ") + QString(result.reason).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text;
}

// The employee's starts as the terminal read them; -1 is none.
QString startText(TDateTime start)
{
    // Compared exactly with -1, the value meaning no start.
    return start == -1.0 ? QStringLiteral("keiner") : when(start);
}

QString orderText(const TAuftrag &a)
{
    // An empty order number means only the offer is known; otherwise both are shown, as "Auftrag A
    // (Angebot O)".
    if (a.ANumm.isEmpty())
        return QStringLiteral("Angebot ") + a.OfNumm;
    return QStringLiteral("Auftrag ") + a.ANumm + QStringLiteral(" (Angebot ") + a.OfNumm + QLatin1Char(')');
}

void line(QTextStream &out, const QString &label, const QString &value)
{
    // A value that continues the one above stands under it.
    const QString caption = label.isEmpty() ? QString() : label + QLatin1Char(':');
    // The label with its colon is padded to 17 characters so the values line up; an empty label
    // leaves the column blank.
    out << "  " << caption.leftJustified(17) << ' ' << value << '\n';
}

void writeEntry(QTextStream &out, const TJournalEntry &e, const QList<TJournalResult> &results)
{
    const bool isReport = e.kind == TJournalKind::Report || e.kind == TJournalKind::ReportArbEnde;
    const bool isClockIn = e.kind == TJournalKind::ClockIn || e.kind == TJournalKind::ClockInByHand;
    out << "Eintrag " << e.seq << ": " << kindText(e.kind) << '\n';
    line(out, QStringLiteral("Personalnummer"), e.fields.mit);
    line(out, QStringLiteral("Terminal"), e.terminal);
    line(out, QStringLiteral("Gescannt"), when(e.scanned));
    // Only reports and clock-ins carry ScanZeit: it is labelled Ende for a report and Beginn for a
    // clock-in.
    if (isReport || isClockIn)
        line(out, isReport ? QStringLiteral("Ende") : QStringLiteral("Beginn"),
             when(e.fields.ScanZeit) + (e.byHand ? QStringLiteral(" (von Hand)") : QString()));
    if (isReport) {
        line(out, QStringLiteral("Tätigkeit"), e.fields.tat);
        if (e.fields.auf.isEmpty())
            line(out, QStringLiteral("Aufträge"), QStringLiteral("keine"));
        // Orders are numbered from 1, and only the first line carries the label, so three orders
        // show "Aufträge" once.
        for (qsizetype i = 0; i < e.fields.auf.size(); ++i)
            line(out, i == 0 ? QStringLiteral("Aufträge") : QString(),
                 QString::number(i + 1) + QStringLiteral(". ") + orderText(e.fields.auf.at(i)));
        // -1 means no pause was entered; any other value is minutes.
        line(out, QStringLiteral("Pause"), e.fields.PausenDauer == -1 ? QStringLiteral("nicht eingegeben")
                                                                      : QString::number(e.fields.PausenDauer) + QStringLiteral(" min"));
        line(out, QStringLiteral("Ohne Pause"), e.keinePause ? QStringLiteral("ja") : QStringLiteral("nein"));
        line(out, QStringLiteral("Bemerkung"), e.fields.ZeiterfaMemo.isEmpty() ? QStringLiteral("keine") : e.fields.ZeiterfaMemo);
        line(out, QStringLiteral("Nachtschicht"), e.fields.nacht ? QStringLiteral("ja") : QStringLiteral("nein"));
    }
    line(out, QStringLiteral("Tätigkeit seit"), startText(e.fields.MiTatStart));
    line(out, QStringLiteral("Arbeit seit"), startText(e.MiArbStart));
    // An entry with no result is marked open; with several, each one is listed in journal order.
    if (results.isEmpty())
        line(out, QStringLiteral("Ergebnis"), QStringLiteral("keines (offen)"));
    for (const TJournalResult &result : results)
        line(out, QStringLiteral("Ergebnis"), resultText(result));
    out << '\n';
}

bool isOpenOrRefused(const QList<TJournalResult> &results)
{
    // Only the last result counts. Unknown then Booked counts as booked and is hidden by the
    // filter. Booked then Refused is shown.
    return results.isEmpty() || results.last().outcome != TJournalOutcome::Booked;
}

} // namespace

namespace JournalListing {

void write(QTextStream &out, const TJournal::TContents &contents, TFilter filter)
{
    // Each result is gathered under the sequence number of the entry it names, in journal order.
    QHash<qint64, QList<TJournalResult>> results;
    for (const TJournalRecord &record : contents.records)
        if (const auto *result = std::get_if<TJournalResult>(&record))
            results[result->entry] << *result;

    for (const QString &damage : contents.damaged)
        out << "Beschädigt: " << damage << '\n';
    // The blank line follows the damage only when there is any.
    if (!contents.damaged.isEmpty())
        out << '\n';

    int shown = 0;
    for (const TJournalRecord &record : contents.records) {
        const auto *entry = std::get_if<TJournalEntry>(&record);
        // Results are not blocks of their own; they appear under their entries.
        if (!entry)
            continue;
        // value gives an empty list for an entry without any result.
        const QList<TJournalResult> of = results.value(entry->seq);
        if (filter == TFilter::OpenOrRefused && !isOpenOrRefused(of))
            continue;
        writeEntry(out, *entry, of);
        ++shown;
    }
    // Counts only the entries written after the filter, with the singular for one: "1 Eintrag", "3
    // Einträge offen oder abgelehnt".
    out << shown << (shown == 1 ? " Eintrag" : " Einträge")
        << (filter == TFilter::OpenOrRefused ? " offen oder abgelehnt" : "") << '\n';
}

} // namespace JournalListing
