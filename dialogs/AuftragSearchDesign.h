#pragma once

#include "dialogs/FSearch.h"

#include <QStringList>

// The order search and the offer search show the same list of AUFTRAG on the same form; they
// differ in caption, fixed condition, the key they return and where they start.
TSearchDialogDesign auftragSearchDesign();
QStringList auftragSearchSql();
