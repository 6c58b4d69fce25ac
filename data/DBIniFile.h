#pragma once

#include "common/DateTime.h"
#include "data/DbQuery.h"

#include <QString>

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
};
