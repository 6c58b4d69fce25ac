#pragma once

#include "dialogs/KeySearch.h"
#include "dialogs/SearchDesign.h"
#include "dialogs/SearchFilter.h"

#include <QDialog>
#include <QString>

class QPushButton;
class TDbConnection;
class TQunGridSearchEdit;
class TQunSearchEdit;
class TSearchGrid;
class TSearchList;

// A modal search dialog: a read-only grid of candidates from the database with a key search
// and an all-columns search above it, as its design lays them out. Created once and reused;
// the list is open only while GetKey runs.
class TFrmSearch : public QDialog, public IKeySearch
{
    Q_OBJECT

public:
    TFrmSearch(TDbConnection &connection, TSearchKind kind, QWidget *parent = nullptr);
    ~TFrmSearch() override;

    bool GetKey(QString &key) override;

    TQunSearchEdit *seKurzzeichen = nullptr;
    TQunGridSearchEdit *gsSearch = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btAbbrechen = nullptr;
    TSearchGrid *Grid() const { return m_grid; }
    TSearchList &DataSet() const { return *m_list; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ResetSearchFields(const QString &key);
    void ShowReadError(const QString &text);
    TSearchFilter ComposeFilter() const;
    void ApplyFilter();
    void FormShow();

    TDbConnection &m_connection;
    const TSearchDialogDesign &m_design;
    TSearchList *m_list = nullptr;
    TSearchGrid *m_grid = nullptr;
};

// The searches by the names the suite gives them.
class TFrmSearchTat : public TFrmSearch
{
public:
    explicit TFrmSearchTat(TDbConnection &connection, QWidget *parent = nullptr)
        : TFrmSearch(connection, TSearchKind::Tat, parent) {}
};

class TFrmSearchAuftrag : public TFrmSearch
{
public:
    explicit TFrmSearchAuftrag(TDbConnection &connection, QWidget *parent = nullptr)
        : TFrmSearch(connection, TSearchKind::Auftrag, parent) {}
};

class TFrmSearchOffert : public TFrmSearch
{
public:
    explicit TFrmSearchOffert(TDbConnection &connection, QWidget *parent = nullptr)
        : TFrmSearch(connection, TSearchKind::Offert, parent) {}
};

class TFrmSearchKunde : public TFrmSearch
{
public:
    explicit TFrmSearchKunde(TDbConnection &connection, QWidget *parent = nullptr)
        : TFrmSearch(connection, TSearchKind::Kunde, parent) {}
};

class TFrmSearchLieferant : public TFrmSearch
{
public:
    explicit TFrmSearchLieferant(TDbConnection &connection, QWidget *parent = nullptr)
        : TFrmSearch(connection, TSearchKind::Lieferant, parent) {}
};

class TFrmSearchMitarbeiter : public TFrmSearch
{
public:
    explicit TFrmSearchMitarbeiter(TDbConnection &connection, QWidget *parent = nullptr)
        : TFrmSearch(connection, TSearchKind::Mitarbeiter, parent) {}
};
