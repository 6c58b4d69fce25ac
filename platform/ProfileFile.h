#pragma once

#include <QList>
#include <QString>

#include <utility>

// A profile (INI) file read by the rules of the Windows profile functions: section and key
// names match without regard to case, the first of several equal sections or keys counts,
// blanks around names and values and one pair of enclosing quotes are dropped, and a value is
// cut to 2047 characters. A key present with an empty value is empty, not the default.
// Backslashes and commas are ordinary characters (folder names such as D:\Daten\ stay whole).
// The file is read once, in the constructor; a missing or unreadable file has no sections, and
// the log says so.
class TProfileFile
{
public:
    explicit TProfileFile(const QString &fileName);

    QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
    bool HasSection(const QString &Section) const;

private:
    struct TSection
    {
        QString name;
        QList<std::pair<QString, QString>> keys;
    };
    QList<TSection> FSections;
};
