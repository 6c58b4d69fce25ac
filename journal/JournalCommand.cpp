/*
 * Handles the "--journal" command line: it picks a filter, reads the journal in its default folder
 * and writes the listing to standard output.
 */
#include "journal/JournalCommand.h"

#include "journal/Journal.h"
#include "journal/JournalListing.h"

#include <QTextStream>

#include <cstdio>
#include <cstring>

std::optional<int> runJournalCommand(int argc, char *argv[])
{
    // nullopt lets the caller go on starting the terminal.
    if (argc < 2 || std::strcmp(argv[1], "--journal") != 0)
        return std::nullopt;
    JournalListing::TFilter filter = JournalListing::TFilter::All;
    if (argc == 3 && std::strcmp(argv[2], "offen") == 0)
        filter = JournalListing::TFilter::OpenOrRefused;
    else if (argc != 2) {
        std::fputs("Aufruf: zmk4 --journal [offen]\n", stderr);
        return 2;
    }
    const TJournal journal(TJournal::defaultFolder());
    QTextStream out(stdout);
    out << "Journal " << journal.folder() << "\n\n";
    JournalListing::write(out, journal.read(), filter);
    return 0;
}
