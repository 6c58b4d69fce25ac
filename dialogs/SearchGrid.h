#pragma once

#include <QTableView>

class TSearchList;

// The read-only grid of a search dialog: one line per row of its list, the whole line selected,
// the selection visible also without focus. Tab leaves the grid; Enter is left to the dialog,
// whose default button takes it. A new list content selects its first row. Rows the list has
// not read yet come in as the grid scrolls to them, at the bottom and at the top; Ctrl+Home and
// Ctrl+End go to the first and the last row of the whole list.
class TSearchGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TSearchGrid(QWidget *parent = nullptr);

    void setList(TSearchList *list);
    TSearchList *list() const { return m_list; }

    // Columns keep their designed widths; the user can't change them.
    void setFixedColumnWidths(bool fixed);

    // The selected row, -1 when there is none.
    int currentRow() const;
    void selectListRow(int row);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void fetchBeforeAtTop();
    void applyColumnWidths();
    void selectFirstRow();

    TSearchList *m_list = nullptr;
    bool m_fixedColumnWidths = false;
};
