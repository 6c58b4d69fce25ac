#pragma once

#include <QColor>
#include "dialogs/SearchFilter.h"

#include <QLineEdit>

class TSearchGrid;

// The all-columns search: a substring search over every text column of a grid. It asks its
// host to filter (OnSetFilter) only on Enter, which it keeps for itself; typing alone never
// filters.
class TQunGridSearchEdit : public QLineEdit
{
    Q_OBJECT

public:
    static QColor searchColor() { return QColor(32, 224, 144); }
    static QString defaultHint();

    explicit TQunGridSearchEdit(QWidget *parent = nullptr);

    TSearchGrid *SuchGrid() const { return FGrid; }
    void SetSuchGrid(TSearchGrid *Value) { FGrid = Value; }

    // Adds "(" one condition per searched column joined by OR ")", with the text as the
    // parameter ALLCOLUMNS; nothing while the text is empty or no column is searched.
    void AppendFilterSQL(TSearchFilter &Filter) const;

signals:
    void OnSetFilter();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TSearchGrid *FGrid = nullptr;
};
