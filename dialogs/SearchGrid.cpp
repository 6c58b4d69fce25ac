#include "dialogs/SearchGrid.h"

#include "dialogs/SearchList.h"

#include <QHeaderView>
#include <QScrollBar>

TSearchGrid::TSearchGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    // Queued: the rows go in front once the scrolling that reached the top is done.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TSearchGrid::fetchBeforeAtTop,
            Qt::QueuedConnection);
}

void TSearchGrid::setList(TSearchList *list)
{
    m_list = list;
    setModel(list);
    // A reset of the list (new filter, open, close) would otherwise lose the widths.
    connect(list, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        selectFirstRow();
    });
    applyColumnWidths();
}

void TSearchGrid::fetchBeforeAtTop()
{
    if (!m_list || !m_list->canFetchBefore() || verticalScrollBar()->value() > verticalScrollBar()->minimum())
        return;
    // The row at the top stays where it is; the new rows lie above it.
    const QPersistentModelIndex top = indexAt(QPoint(0, 0));
    if (m_list->fetchBefore() > 0 && top.isValid()) {
        // The scroll range must know the new rows before the view can keep its place.
        updateGeometries();
        scrollTo(top, QAbstractItemView::PositionAtTop);
    }
}

QModelIndex TSearchGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (m_list && modifiers.testFlag(Qt::ControlModifier)) {
        if (cursorAction == MoveHome) {
            while (m_list->canFetchBefore())
                m_list->fetchBefore();
        } else if (cursorAction == MoveEnd) {
            while (m_list->canFetchMore())
                m_list->fetchMore();
        }
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TSearchGrid::setFixedColumnWidths(bool fixed)
{
    m_fixedColumnWidths = fixed;
    applyColumnWidths();
}

void TSearchGrid::applyColumnWidths()
{
    if (!m_list)
        return;
    horizontalHeader()->setSectionResizeMode(m_fixedColumnWidths ? QHeaderView::Fixed : QHeaderView::Interactive);
    for (int i = 0; i < m_list->columns().size(); ++i)
        setColumnWidth(i, m_list->columns().at(i).width);
}

void TSearchGrid::selectFirstRow()
{
    selectListRow(m_list->rowCount() > 0 ? 0 : -1);
}

int TSearchGrid::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TSearchGrid::selectListRow(int row)
{
    if (row < 0 || !m_list || row >= m_list->rowCount()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(m_list->index(row, 0));
    scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}
