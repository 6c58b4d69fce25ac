#pragma once

#include <QColor>
#include "dialogs/SearchFilter.h"

#include <QLineEdit>
#include <QTimer>

class TSearchList;

// The key search: a prefix search on the list's key or sort field, in capitals. It asks its
// host to filter (OnSetFilter) 300 ms after the last change of its text, so that the list is
// read once per pause in typing, and at once on Enter unless a dialog's default button takes
// Enter. Its background turns light red while the last filter left the list without rows.
class TQunSearchEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int ChangeDelayMs = 300;
    static QColor searchColor() { return QColor(102, 255, 255); }
    static QColor noRowsColor() { return QColor(255, 204, 204); }

    explicit TQunSearchEdit(QWidget *parent = nullptr);

    TSearchList *DataSet() const { return FDataset; }
    void SetDataSet(TSearchList *dataSet) { FDataset = dataSet; }

    // Adds this field's prefix condition, with the text as the parameter KEYSEARCH; nothing
    // while the text or the search field is empty.
    void AppendFilterSQL(TSearchFilter &Filter) const;
    // Shows a text without a delayed filter; the next AppendFilterSQL uses it.
    void SetTextWithOutTimer(const QString &NewText);
    // Applies a filter that the timer has not applied yet.
    void FilterIfPendingKeyPress();
    // Forgets the search field, so that the next change of text determines it again.
    void InvalidateField();

    const QString &searchField() const { return FFieldname; }

signals:
    void OnSetFilter();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Change();
    void DetermineSearchField();
    void ChangeTimerTick();
    void setBackground(const QColor &colour);
    bool defaultButtonTakesEnter() const;

    QTimer FChangeTimer;
    TSearchList *FDataset = nullptr;
    QString FFieldname;
    int FFieldSize = -1;
};
