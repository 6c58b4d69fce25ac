#pragma once

#include "journal/Journal.h"

#include <QTextStream>

// The office's listing of a journal: one block per entry with every answer of the dialogue and
// each of its results, so that a day can be mended from it.
namespace JournalListing {

enum class TFilter {
    All,
    OpenOrRefused, // entries without a result, with an unknown one, or refused
};

void write(QTextStream &out, const TJournal::TContents &contents, TFilter filter);

} // namespace JournalListing
