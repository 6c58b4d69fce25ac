#pragma once

#include "dialogs/KeySearch.h"
#include "dialogs/SearchFilter.h"

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

class QPushButton;
class TDbConnection;
class TQunGridSearchEdit;
class TQunSearchEdit;
class TSearchGrid;
class TSearchList;

// How one search dialog looks and which rule its GetKey follows.
struct TSearchDialogDesign
{
    enum class Start { FirstRow, ExactKey, NearestKey };

    QString caption;
    QSize clientSize;
    QString gridName;
    QRect keySearch;
    QRect allColumnsSearch;
    QRect grid;
    QRect ok;
    QRect cancel;
    // Tab order: grid, key search, all-columns search; otherwise grid, all-columns, key search.
    bool keySearchTabsFirst = false;
    bool fixedColumnWidths = false;

    // Shown whatever the user types.
    QString fixedCondition;
    // The field whose value is returned.
    QString keyField;
    Start start = Start::FirstRow;
    // GetKey is true only when a row was selected at OK, not for OK on an empty list.
    bool resultNeedsRow = false;
};

// A modal search dialog: a read-only grid of candidates from the database with a key search
// and an all-columns search above it. Created once and reused; the list is open only while
// GetKey runs.
class TFrmSearch : public QDialog, public IKeySearch
{
    Q_OBJECT

public:
    ~TFrmSearch() override;

    bool GetKey(QString &key) override;

    TQunSearchEdit *seKurzzeichen = nullptr;
    TQunGridSearchEdit *gsSearch = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btAbbrechen = nullptr;
    TSearchGrid *Grid() const { return m_grid; }
    TSearchList &DataSet() const { return *m_list; }

protected:
    TFrmSearch(TDbConnection &connection, const TSearchDialogDesign &design, QWidget *parent);

    // Prepares the search fields for a call; by default both start empty.
    virtual void ResetSearchFields(const QString &key);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowReadError(const QString &text);
    TSearchFilter ComposeFilter() const;
    void ApplyFilter();
    void FormShow();

    TDbConnection &m_connection;
    TSearchDialogDesign m_design;
    TSearchList *m_list = nullptr;
    TSearchGrid *m_grid = nullptr;
};
