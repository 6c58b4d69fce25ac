#pragma once

#include "dialogs/FSearch.h"

// The activity search: activities that are their own booking activity.
class TFrmSearchTat : public TFrmSearch
{
    Q_OBJECT

public:
    explicit TFrmSearchTat(TDbConnection &connection, QWidget *parent = nullptr);
};
