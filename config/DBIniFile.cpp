/*
 * Reads and writes settings held in the database as texts by section and name, in one of two store
 * tables chosen at construction. Every typed read goes through ReadEntry, which answers from the
 * rows held in memory when the held section is asked for, and otherwise drops them and runs a
 * single-row select. Writes and EraseSection go straight to the database, and numbers and dates
 * become text in the workstation's locale.
 */
#include "config/DBIniFile.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"

#include <QLocale>
#include <QObject>
#include <QRegularExpression>

namespace {

// The three statements of one store type; each is empty when the type is unknown.
struct TStatements
{
    QString readIni;
    QString readSection;
    QString writeIni;
};

TStatements statementsOf(int iniTyp)
{
    switch (iniTyp) {
    case 1:
        // Type 1 only updates, so writing a name the table lacks changes no row; type 2 updates or
        // inserts.
        return {QStringLiteral("Select WERT from inifile where SECTION=:SECTION and NAME=:NAME"),
                QStringLiteral("Select NAME,WERT from inifile where SECTION=:SECTION order by NAME"),
                QStringLiteral("Update inifile SET WERT=:WERT where SECTION=:SECTION and NAME=:NAME")};
    case 2:
        // IDENT is renamed NAME so that both types share the section query's column order: name
        // first, value second.
        return {QStringLiteral("Select WERT from listenini where SECTION=:SECTION and IDENT=:NAME"),
                QStringLiteral("Select IDENT as NAME,WERT from listenini where SECTION=:SECTION order by NAME"),
                QStringLiteral("Update or Insert into listenini(SECTION,IDENT,WERT) Values(:SECTION,:NAME,:WERT)")};
    default:
        // An unknown store type has no statements; every access fails in the data layer.
        return {};
    }
}

// An empty statement gives a query with no SQL text, as for an unknown store type.
std::unique_ptr<TDbQuery> makeQuery(TDbConnection &connection, const QString &sql)
{
    auto query = std::make_unique<TDbQuery>(connection, sql.isEmpty() ? QStringList() : QStringList{sql});
    query->setEmptyTextAsNull(true);
    return query;
}

// The workstation's formats. QLocale() is the system locale unless a test pins another one.
QLocale workstationLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The locale's short date with a four-digit year: a two-digit year would come back in the
// wrong century, and the suite's other programs write four digits.
QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // For example dd.MM.yy becomes dd.MM.yyyy; a format that already has yyyy stays as it is.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// Time formats for reading, without the time zone that Qt's long format carries.
QStringList timeFormats(const QLocale &locale)
{
    QStringList formats;
    for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        QString format = locale.timeFormat(type);
        // Drops a trailing run of t with the white space around it: HH:mm:ss t becomes HH:mm:ss.
        format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
        if (!formats.contains(format))
            formats << format;
    }
    return formats;
}

TDateTime textToDateTime(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    const QString dateFormat = shortDateFormat(locale);
    const QDate date = locale.toDate(trimmed, dateFormat);
    if (date.isValid())
        return DateTime::fromQDate(date);
    for (const QString &timeFormat : timeFormats(locale)) {
        const QDateTime moment = locale.toDateTime(trimmed, dateFormat + u' ' + timeFormat);
        if (moment.isValid())
            return DateTime::fromQDateTime(moment);
    }
    throw EZmkError(QStringLiteral("'%1' ist kein gültiges Datum.").arg(text));
}

} // namespace

TDBIniFile::TDBIniFile(TDbConnection &connection, int IniFileTyp)
    : FConnection(connection), FIniTyp(IniFileTyp)
{
    const TStatements sql = statementsOf(IniFileTyp);
    qryReadINI = makeQuery(connection, sql.readIni);
    qryReadSection = makeQuery(connection, sql.readSection);
    qryWriteINI = makeQuery(connection, sql.writeIni);
}

TDBIniFile::~TDBIniFile() = default;

void TDBIniFile::ForgetSection()
{
    FetchedSection.clear();
    FSectionRows.clear();
    qryReadSection->close();
}

std::optional<TDbField> TDBIniFile::ReadEntry(const QString &Section, const QString &Name)
{
    if (Section.isEmpty())
        throw EZmkError(QString());
    // Write stores names upper case, so the lookup uses the upper-case name both in the held rows
    // and in the select.
    const QString wanted = Name.toUpper();
    // The held section matches only as requested, case and all: ABC after a fetch of Abc drops the
    // held rows and reads the single row from the database.
    if (Section == FetchedSection) {
        for (const auto &[rowName, value] : FSectionRows) {
            if (rowName == wanted)
                return TDbField(value);
        }
        return std::nullopt;
    }
    // Any other section drops the held one, so holding lasts until a different section is read.
    if (!FetchedSection.isEmpty())
        ForgetSection();
    qryReadINI->setParam(QStringLiteral("SECTION"), Section.toUpper());
    qryReadINI->setParam(QStringLiteral("NAME"), wanted);
    qryReadINI->open();
    std::optional<TDbField> field;
    // No row means the name does not exist; a row with a null value still gives a field.
    if (!qryReadINI->eof())
        field = qryReadINI->field(0);
    qryReadINI->close();
    return field;
}

QString TDBIniFile::ReadString(const QString &Section, const QString &Name, const QString &Default)
{
    const std::optional<TDbField> field = ReadEntry(Section, Name);
    return field ? field->asString() : Default;
}

int TDBIniFile::ReadInteger(const QString &Section, const QString &Name, int Default)
{
    const std::optional<TDbField> field = ReadEntry(Section, Name);
    // A null gives the default, but an empty text does not: it fails the conversion and throws.
    if (!field || field->isNull())
        return Default;
    const QString text = field->asString();
    bool ok = false;
    // Base 10 after trimming: " 42 " gives 42, while 4.2 or 0x10 throws.
    const int result = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EZmkError(QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(text));
    return result;
}

double TDBIniFile::ReadFloat(const QString &Section, const QString &Name, double Default)
{
    const std::optional<TDbField> field = ReadEntry(Section, Name);
    if (!field || field->isNull() || field->asString().isEmpty())
        return Default;
    const QString text = field->asString();
    bool ok = false;
    const double result = workstationLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw EZmkError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert.").arg(text));
    return result;
}

bool TDBIniFile::ReadBool(const QString &Section, const QString &Name, bool Default)
{
    const std::optional<TDbField> field = ReadEntry(Section, Name);
    if (!field)
        return Default;
    // Only the exact text 1 is true; 0, true, 01 and a null are all false.
    return !field->isNull() && field->asString() == QLatin1String("1");
}

TDateTime TDBIniFile::ReadDate(const QString &Section, const QString &Name, TDateTime Default)
{
    const std::optional<TDbField> field = ReadEntry(Section, Name);
    if (!field)
        return Default;
    // A null is the empty text here, and the empty text is no date.
    return textToDateTime(field->asString(), workstationLocale());
}

void TDBIniFile::ReadCBX(const QString &Section, QObject *aCBX, bool Default)
{
    aCBX->setProperty("checked", ReadBool(Section, aCBX->objectName(), Default));
}

void TDBIniFile::Write(const QString &Section, const QString &Name, const QString &Value)
{
    // Section and name are upper-cased here too, so reads in any case find what is written.
    qryWriteINI->setParam(QStringLiteral("SECTION"), Section.toUpper());
    qryWriteINI->setParam(QStringLiteral("NAME"), Name.toUpper());
    qryWriteINI->setParam(QStringLiteral("WERT"), Value);
    // The held section is not refreshed: a read from it keeps the value fetched before this write.
    qryWriteINI->execute();
    qryWriteINI->close();
}

void TDBIniFile::WriteString(const QString &Section, const QString &Name, const QString &NewValue)
{
    Write(Section, Name, NewValue);
}

void TDBIniFile::WriteInteger(const QString &Section, const QString &Name, int NewValue)
{
    Write(Section, Name, QString::number(NewValue));
}

void TDBIniFile::WriteFloat(const QString &Section, const QString &Name, double NewValue)
{
    // Fifteen significant digits with the locale's decimal sign, so 0.1 is written as 0.1 or 0,1
    // and not with its binary tail.
    Write(Section, Name, workstationLocale().toString(NewValue, 'g', 15));
}

void TDBIniFile::WriteBool(const QString &Section, const QString &Name, bool NewValue)
{
    Write(Section, Name, NewValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TDBIniFile::WriteDate(const QString &Section, const QString &Name, TDateTime NewValue)
{
    const QLocale locale = workstationLocale();
    // Only the date part is written, in the four-digit short format; the time of day is dropped.
    Write(Section, Name, locale.toString(DateTime::toQDate(NewValue), shortDateFormat(locale)));
}

void TDBIniFile::WriteCBX(const QString &Section, QObject *aCBX)
{
    WriteBool(Section, aCBX->objectName(), aCBX->property("checked").toBool());
}

void TDBIniFile::FetchWholeSection(const QString &Section)
{
    // A repeat for the held section keeps the rows without a new select.
    if (Section == FetchedSection)
        return;
    // Forgotten first, so that a failed fetch leaves no stale section behind.
    ForgetSection();
    qryReadSection->setParam(QStringLiteral("SECTION"), Section.toUpper());
    qryReadSection->open();
    QList<std::pair<QString, QVariant>> rows;
    // All rows are read before the select is closed.
    for (; !qryReadSection->eof(); qryReadSection->next())
        rows.append({qryReadSection->field(0).asString(), qryReadSection->field(1).value()});
    qryReadSection->close();
    // The section is marked held only after the rows are complete, so an exception in the loop
    // leaves nothing held.
    FSectionRows = std::move(rows);
    FetchedSection = Section;
}

void TDBIniFile::EraseSection(const QString &Section)
{
    // Only the list store can drop a whole section; the general store throws.
    if (FIniTyp != 2)
        throw EZmkError(QStringLiteral("EraseSection ist nur bei listen.ini erlaubt!"));
    TDbQuery sqlErase(FConnection, {QStringLiteral("Delete from listenini where SECTION=:SECTION")});
    sqlErase.setEmptyTextAsNull(true);
    sqlErase.setParam(QStringLiteral("SECTION"), Section.toUpper());
    sqlErase.execute();
}
