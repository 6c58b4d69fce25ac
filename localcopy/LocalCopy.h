#pragma once

#include "common/DateTime.h"

#include <QString>

#include <optional>

class TDbConnection;

// The terminal's local copy of what the dialogue, the data module, the panel and the searches
// read, for working on while the server cannot be reached: an embedded Firebird database file
// of the terminal's own, so that the same statements run on it through the same data layer.
// It is made whole in a file beside the one in place and only then put in its place, so that a
// refresh cut off at any point leaves the former copy as it was. Nothing is ever written to the
// server's database.
class TLocalCopy
{
public:
    // folder: where the copies live; source: the connection they copy (see sourceOf).
    TLocalCopy(QString folder, QString source);

    // $XDG_DATA_HOME/zmk4/copy: the terminal account's data folder, readable by it alone.
    static QString defaultFolder();
    // Names the server connection by server, port and database, so that a copy of another
    // connection is never taken for this one's.
    static QString sourceOf(const TDbConnection &server);

    QString path() const;
    // When the copy in place was made (by Clock::Now() then); nothing when there is none, it
    // cannot be read or it is of another source.
    std::optional<TDateTime> madeAt() const;
    // Makes the copy anew from the open server connection. Each call to the server is bounded by
    // the connection's answer timeout, or by the caller's step where there is one: a copy of a big
    // database takes more calls than one step's bound allows, so none is opened here.
    // Throws EZmkError (or the data layer's EDbError) with the cause; the copy in place is
    // untouched then.
    void refresh(TDbConnection &server);
    // Points a connection at the copy on the embedded engine.
    void configure(TDbConnection &connection) const;

private:
    QString newPath() const;
    void prepareFolder() const;
    void build(TDbConnection &server) const;

    QString m_folder;
    QString m_source;
};
