#pragma once

// How the terminal bridges a server that cannot be reached, from the connection's section of
// firmen.ini. The journal of every booking is written whatever these say; they decide whether
// the dialogue goes on while the server is away.
struct TOfflineSettings
{
    // OfflineJournal: on, a server that cannot be reached turns the terminal to its local copy
    // and its journal; off, every input is refused then, as without a journal.
    bool journal = true;
    // OfflineKopieMinuten: the local copy is made anew at the idle disconnect when it is older.
    int copyRefreshMinutes = 15;
    // OfflineKopieTage: a copy older than this does not start the terminal offline (a long weekend).
    int copyMaxAgeDays = 4;
    // OfflineWarteStunden: a report of an employee whom the server does not know at work waits this
    // long for another terminal's clock-in before it counts as refused.
    int waitBoundHours = 2;
};
