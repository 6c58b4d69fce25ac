/*
 * Declares the supplier search, a TFrmSearch set up on LIEFERAN.
 */
#pragma once

#include "dialogs/FSearch.h"

// The supplier search.
class TFrmSearchLieferant : public TFrmSearch
{
    Q_OBJECT

public:
    explicit TFrmSearchLieferant(TDbConnection &connection, QWidget *parent = nullptr);
};
