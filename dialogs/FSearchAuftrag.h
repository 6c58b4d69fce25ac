#pragma once

#include "dialogs/FSearch.h"

// The order search: open orders that have an order number.
class TFrmSearchAuftrag : public TFrmSearch
{
    Q_OBJECT

public:
    explicit TFrmSearchAuftrag(TDbConnection &connection, QWidget *parent = nullptr);
};
