#pragma once

#include "common/DateTime.h"
#include "data/DbQuery.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

class QObject;
class TDbConnection;

// The suite's settings kept in the database, in the shape of an INI file: values are texts
// addressed by section and name. Type 1 is the general settings (INIFILE), type 2 the list
// settings (LISTENINI). Section and value names go to the database in upper case.
class TDBIniFile
{
public:
    TDBIniFile(TDbConnection &connection, int IniFileTyp);
    virtual ~TDBIniFile();

    QString ReadString(const QString &Section, const QString &Name, const QString &Default);
    int ReadInteger(const QString &Section, const QString &Name, int Default);
    double ReadFloat(const QString &Section, const QString &Name, double Default);
    bool ReadBool(const QString &Section, const QString &Name, bool Default);
    TDateTime ReadDate(const QString &Section, const QString &Name, TDateTime Default);
    // A named boolean control: its objectName() is the value name, its "checked" property the value.
    void ReadCBX(const QString &Section, QObject *aCBX, bool Default);

    void WriteString(const QString &Section, const QString &Name, const QString &NewValue);
    void WriteInteger(const QString &Section, const QString &Name, int NewValue);
    void WriteFloat(const QString &Section, const QString &Name, double NewValue);
    void WriteBool(const QString &Section, const QString &Name, bool NewValue);
    void WriteDate(const QString &Section, const QString &Name, TDateTime NewValue);
    void WriteCBX(const QString &Section, QObject *aCBX);

    void FetchWholeSection(const QString &Section);
    void EraseSection(const QString &Section);

private:
    // The stored value, from the section held or read alone; none when it does not exist.
    std::optional<TDbField> ReadEntry(const QString &Section, const QString &Name);
    void ForgetSection();
    void Write(const QString &Section, const QString &Name, const QString &Value);

    TDbConnection &FConnection;
    int FIniTyp;
    std::unique_ptr<TDbQuery> qryReadINI;
    std::unique_ptr<TDbQuery> qryReadSection;
    std::unique_ptr<TDbQuery> qryWriteINI;
    // The section held in memory, as it was requested; empty when none is held.
    QString FetchedSection;
    // The held section's rows (upper-case name, value), fetched at once so that no select
    // stays open while the section is held.
    QList<std::pair<QString, QVariant>> FSectionRows;
};
