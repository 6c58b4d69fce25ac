#pragma once

#include "dialogs/FSearch.h"

// The offer search: open orders, narrowed by order number, returning the offer number.
class TFrmSearchOffert : public TFrmSearch
{
    Q_OBJECT

public:
    explicit TFrmSearchOffert(TDbConnection &connection, QWidget *parent = nullptr);
};
