#pragma once

#include "dialogs/FSearch.h"

// The customer search. Called with a key, it narrows the list to the key's first character
// and selects the nearest customer; called without one, it keeps the key search of the last call.
class TFrmSearchKunde : public TFrmSearch
{
    Q_OBJECT

public:
    explicit TFrmSearchKunde(TDbConnection &connection, QWidget *parent = nullptr);

protected:
    void ResetSearchFields(const QString &KdNumm) override;
};
