#pragma once

#include "journal/JournalRecord.h"

class TDM;

// Where the employee's rows stand against a journaled entry: whether it is booked already, may
// be booked now, or meets a state it cannot be booked on. Every booking moves the employee's
// activity start from a known value to a known one; "not at work" recurs (a clock-in, the day
// ended, another clock-in), so a clock-in is known by its arrival row and a report that ends the
// day by its departure row.
enum class TEntryState {
    Booked,    // the entry's booking is in the database
    Due,       // the employee is as the entry found him: it may be booked
    NotAtWork, // the entry expects him at work and the server has him not at work
    MovedOn,   // any other state: recorded elsewhere meanwhile
    Gone,      // no longer an employee
    Pending,   // a transaction on the employee's row is still open: look again later
};

namespace EntryState {

// Reads in a read-write transaction of its own, which waits for a write still pending on the
// employee's row (up to the lock timeout) rather than reading the row as before it. Throws the
// database's error when the server cannot be asked.
TEntryState of(TDM &dm, const TJournalEntry &entry);

} // namespace EntryState
