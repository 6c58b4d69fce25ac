/*
 * Converts journal records, an entry or a result, to one line of compact JSON and back. Two name
 * tables map the kind and outcome enums to the words stored in the file, and nameOf and valueOf
 * walk them in either direction, so a word not in a table reads back as no value and the whole
 * record is dropped. Moments are written as ISO text with milliseconds and parsed in the same
 * format, and -1 stands for no moment as JSON null. fromJson checks the document, a positive seq
 * and the satz tag, then hands the object to readEntry or readResult.
 */
#include "journal/JournalRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace {

// Holds all six kinds of TJournalKind, one word each; the words are matched exactly on reading, so
// renaming one makes lines already written unreadable.
const std::array<std::pair<TJournalKind, QLatin1StringView>, 6> kKinds{{
    {TJournalKind::Report, QLatin1StringView("meldung")},
    {TJournalKind::ReportArbEnde, QLatin1StringView("arbeitsende")},
    {TJournalKind::ClockIn, QLatin1StringView("kommen")},
    {TJournalKind::ClockInByHand, QLatin1StringView("kommenVonHand")},
    {TJournalKind::ClearWorkingDay, QLatin1StringView("nichtAbgemeldetGeloescht")},
    {TJournalKind::ClearNote, QLatin1StringView("notizGeloescht")},
}};

// The three outcomes with their stored words, matched exactly by valueOf when a result is read
// back.
const std::array<std::pair<TJournalOutcome, QLatin1StringView>, 3> kOutcomes{{
    {TJournalOutcome::Booked, QLatin1StringView("gebucht")},
    {TJournalOutcome::Refused, QLatin1StringView("abgelehnt")},
    {TJournalOutcome::Unknown, QLatin1StringView("ungewiss")},
}};

// A linear search is enough for a handful of pairs; a value not in the table gives an empty
// string.
template <typename T, std::size_t N>
QString nameOf(const std::array<std::pair<T, QLatin1StringView>, N> &names, T value)
{
    for (const auto &[v, name] : names)
        if (v == value)
            return name;
    return {};
}

// Exact, case-sensitive match of the stored word; nothing when no pair has it, which the readers
// treat as a broken record.
template <typename T, std::size_t N>
std::optional<T> valueOf(const std::array<std::pair<T, QLatin1StringView>, N> &names, const QString &name)
{
    for (const auto &[v, n] : names)
        if (n == name)
            return v;
    return std::nullopt;
}

// Local time with milliseconds, the clock's resolution: readable, and exact for the activity
// start that tells whether an entry was booked.
QJsonValue moment(TDateTime value)
{
    return DateTime::toQDateTime(value).toString(Qt::ISODateWithMs);
}

// A moment that may be none (-1), as the employee's starts are.
QJsonValue optionalMoment(TDateTime value)
{
    return value == -1.0 ? QJsonValue() : moment(value);
}

// A missing key gives an empty string here, which is no valid date, so a missing moment fails like
// a malformed one.
std::optional<TDateTime> readMoment(const QJsonValue &value)
{
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return DateTime::fromQDateTime(parsed);
}

std::optional<TDateTime> readOptionalMoment(const QJsonValue &value)
{
    // Only JSON null means none and reads back as -1, matching optionalMoment; a missing key is
    // undefined rather than null, so it goes to readMoment and fails.
    return value.isNull() ? std::optional<TDateTime>(-1.0) : readMoment(value);
}

QJsonObject entryJson(const TJournalEntry &e)
{
    // The orders keep their list order, each with its offer number beside it.
    QJsonArray orders;
    for (const TAuftrag &a : e.fields.auf)
        orders.append(QJsonObject{{QStringLiteral("auftrag"), a.ANumm}, {QStringLiteral("angebot"), a.OfNumm}});
    // The satz tag tells fromJson which reader to use; a break of -1 (none entered) is written as
    // null so that readEntry can turn it back into -1.
    return QJsonObject{
        {QStringLiteral("seq"), e.seq},
        {QStringLiteral("satz"), QStringLiteral("eintrag")},
        {QStringLiteral("terminal"), e.terminal},
        {QStringLiteral("geschrieben"), moment(e.written)},
        {QStringLiteral("art"), nameOf(kKinds, e.kind)},
        {QStringLiteral("mit"), e.fields.mit},
        {QStringLiteral("gescannt"), moment(e.scanned)},
        {QStringLiteral("zeit"), moment(e.fields.ScanZeit)},
        {QStringLiteral("vonHand"), e.byHand},
        {QStringLiteral("tat"), e.fields.tat},
        {QStringLiteral("auftraege"), orders},
        {QStringLiteral("pause"), e.fields.PausenDauer == -1 ? QJsonValue() : QJsonValue(e.fields.PausenDauer)},
        {QStringLiteral("keinePause"), e.keinePause},
        {QStringLiteral("memo"), e.fields.ZeiterfaMemo},
        {QStringLiteral("nacht"), e.fields.nacht},
        {QStringLiteral("tatStart"), optionalMoment(e.fields.MiTatStart)},
        {QStringLiteral("arbStart"), optionalMoment(e.MiArbStart)},
    };
}

QJsonObject resultJson(const TJournalResult &r)
{
    // The reason is added only when it has text, so a booked result carries no grund key and reads
    // back with an empty reason.
    QJsonObject o{
        {QStringLiteral("seq"), r.seq},
        {QStringLiteral("satz"), QStringLiteral("ergebnis")},
        {QStringLiteral("eintrag"), r.entry},
        {QStringLiteral("geschrieben"), moment(r.written)},
        {QStringLiteral("ergebnis"), nameOf(kOutcomes, r.outcome)},
    };
    if (!r.reason.isEmpty())
        o.insert(QStringLiteral("grund"), r.reason);
    return o;
}

// Starts from a default entry, so absent text and flag fields read back empty or false; only the
// kind and the five moments can make the record fail.
std::optional<TJournalRecord> readEntry(const QJsonObject &o)
{
    TJournalEntry e;
    e.seq = o.value(QStringLiteral("seq")).toInteger();
    e.terminal = o.value(QStringLiteral("terminal")).toString();
    const std::optional<TJournalKind> kind = valueOf(kKinds, o.value(QStringLiteral("art")).toString());
    const std::optional<TDateTime> written = readMoment(o.value(QStringLiteral("geschrieben")));
    const std::optional<TDateTime> scanned = readMoment(o.value(QStringLiteral("gescannt")));
    const std::optional<TDateTime> zeit = readMoment(o.value(QStringLiteral("zeit")));
    const std::optional<TDateTime> tatStart = readOptionalMoment(o.value(QStringLiteral("tatStart")));
    const std::optional<TDateTime> arbStart = readOptionalMoment(o.value(QStringLiteral("arbStart")));
    // An unknown kind, or any moment that is missing or unparsable, rejects the whole record.
    if (!kind || !written || !scanned || !zeit || !tatStart || !arbStart)
        return std::nullopt;
    e.kind = *kind;
    e.written = *written;
    e.scanned = *scanned;
    e.fields.ScanZeit = *zeit;
    e.fields.MiTatStart = *tatStart;
    e.MiArbStart = *arbStart;
    e.fields.mit = o.value(QStringLiteral("mit")).toString();
    e.byHand = o.value(QStringLiteral("vonHand")).toBool();
    e.fields.tat = o.value(QStringLiteral("tat")).toString();
    // A missing or non-array value gives an empty array, so the entry has no orders.
    for (const QJsonValue &order : o.value(QStringLiteral("auftraege")).toArray()) {
        TAuftrag a;
        a.ANumm = order.toObject().value(QStringLiteral("auftrag")).toString();
        a.OfNumm = order.toObject().value(QStringLiteral("angebot")).toString();
        e.fields.auf.append(a);
    }
    // Null or missing reads back as -1, the none of the write side: {"pause": null} gives -1,
    // {"pause": 30} gives 30.
    e.fields.PausenDauer = o.value(QStringLiteral("pause")).toInt(-1);
    e.keinePause = o.value(QStringLiteral("keinePause")).toBool();
    e.fields.ZeiterfaMemo = o.value(QStringLiteral("memo")).toString();
    e.fields.nacht = o.value(QStringLiteral("nacht")).toBool();
    return e;
}

// Only the written moment and the outcome word decide whether a result is accepted; the reason is
// optional.
std::optional<TJournalRecord> readResult(const QJsonObject &o)
{
    TJournalResult r;
    r.seq = o.value(QStringLiteral("seq")).toInteger();
    r.entry = o.value(QStringLiteral("eintrag")).toInteger();
    const std::optional<TDateTime> written = readMoment(o.value(QStringLiteral("geschrieben")));
    const std::optional<TJournalOutcome> outcome = valueOf(kOutcomes, o.value(QStringLiteral("ergebnis")).toString());
    if (!written || !outcome)
        return std::nullopt;
    r.written = *written;
    r.outcome = *outcome;
    r.reason = o.value(QStringLiteral("grund")).toString();
    return r;
}

} // namespace

namespace JournalRecord {

qint64 seq(const TJournalRecord &record)
{
    // Both alternatives have a seq field, so one generic lambda serves either.
    return std::visit([](const auto &r) { return r.seq; }, record);
}

void setSeq(TJournalRecord &record, qint64 seq)
{
    std::visit([seq](auto &r) { r.seq = seq; }, record);
}

QByteArray toJson(const TJournalRecord &record)
{
    // The variant has only these two alternatives, so anything that is not an entry is a result.
    const QJsonObject o = std::holds_alternative<TJournalEntry>(record) ? entryJson(std::get<TJournalEntry>(record))
                                                                         : resultJson(std::get<TJournalResult>(record));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<TJournalRecord> fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Text that is not JSON, or JSON whose top level is not an object, such as an array, is no
    // record.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // toInteger gives 0 for a missing or non-integer seq, so those are refused together with zero
    // and negative values.
    if (o.value(QStringLiteral("seq")).toInteger() <= 0)
        return std::nullopt;
    // The satz tag tells an entry from a result; any other tag, or none, is refused.
    const QString satz = o.value(QStringLiteral("satz")).toString();
    if (satz == QLatin1StringView("eintrag"))
        return readEntry(o);
    if (satz == QLatin1StringView("ergebnis"))
        return readResult(o);
    return std::nullopt;
}

} // namespace JournalRecord
