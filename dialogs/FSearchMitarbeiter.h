#pragma once

#include "dialogs/FSearch.h"

// The employee search, over all employees (also those who have left).
class TFrmSearchMitarbeiter : public TFrmSearch
{
    Q_OBJECT

public:
    explicit TFrmSearchMitarbeiter(TDbConnection &connection, QWidget *parent = nullptr);
};
