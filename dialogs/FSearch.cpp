#include "dialogs/FSearch.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "dialogs/CQunGridSearchEdit.h"
#include "dialogs/CQunSearchEdit.h"
#include "dialogs/FormDesign.h"
#include "dialogs/SearchGrid.h"
#include "dialogs/SearchList.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>

namespace {
QPushButton *makeButton(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFrmSearch::TFrmSearch(TDbConnection &connection, TSearchKind kind, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_connection(connection), m_design(searchDesign(kind))
{
    const TSearchDialogDesign &design = m_design;
    setWindowTitle(design.caption);
    setFixedSize(design.clientSize);
    setFont(FormDesign::font(QStringLiteral("Segoe UI"), 16));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);

    m_list = new TSearchList(connection, this);

    seKurzzeichen = new TQunSearchEdit(this);
    seKurzzeichen->setObjectName(QStringLiteral("seKurzzeichen"));
    seKurzzeichen->setGeometry(design.keySearch);
    seKurzzeichen->SetDataSet(m_list);

    m_grid = new TSearchGrid(this);
    m_grid->setObjectName(design.gridName);
    m_grid->setGeometry(design.grid);
    m_grid->setList(m_list);
    m_grid->setFixedColumnWidths(design.fixedColumnWidths);

    gsSearch = new TQunGridSearchEdit(this);
    gsSearch->setObjectName(QStringLiteral("gsSearch"));
    gsSearch->setGeometry(design.allColumnsSearch);
    gsSearch->SetSuchGrid(m_grid);
    gsSearch->setToolTip(QStringLiteral("Suche in allen Feldern des Grids. Filter mit Eingabeaufforderung bestätigen."));

    btOk = makeButton(QStringLiteral("&Ok"), design.ok, this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btAbbrechen = makeButton(QStringLiteral("&Abbrechen"), design.cancel, this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));

    if (design.keySearchTabsFirst) {
        setTabOrder(m_grid, seKurzzeichen);
        setTabOrder(seKurzzeichen, gsSearch);
    } else {
        setTabOrder(m_grid, gsSearch);
        setTabOrder(gsSearch, seKurzzeichen);
    }

    connect(seKurzzeichen, &TQunSearchEdit::OnSetFilter, this, &TFrmSearch::ApplyFilter);
    connect(gsSearch, &TQunGridSearchEdit::OnSetFilter, this, &TFrmSearch::ApplyFilter);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QAbstractItemView::doubleClicked, btOk, &QPushButton::click);
    connect(m_list, &TSearchList::readFailed, this, &TFrmSearch::ShowReadError);
    seKurzzeichen->installEventFilter(this);

    // Each table is listed in the order of its key.
    if (design.sql.isEmpty())
        m_list->setTable(design.table, design.orderFields, design.orderFields);
    else
        m_list->setSql(design.sql, design.searchField);
    m_list->setColumns(design.columns);
}

bool TFrmSearch::eventFilter(QObject *watched, QEvent *event)
{
    // The keys that move in the list move in it also while the key search has the focus.
    if (watched == seKurzzeichen && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(m_grid, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSearch::ShowReadError(const QString &text)
{
    // Without its connection the search cannot go on: it closes, and the dialogue tells the
    // employee in the message window, as for any reading step. A program that ends opens no box.
    if (!m_connection.isConnected() || m_connection.isStopped()) {
        reject();
        return;
    }
    FormDesign::showError(this, text);
}

TFrmSearch::~TFrmSearch() = default;

TSearchFilter TFrmSearch::ComposeFilter() const
{
    TSearchFilter filter{m_design.fixedCondition, {}};
    seKurzzeichen->AppendFilterSQL(filter);
    gsSearch->AppendFilterSQL(filter);
    return filter;
}

void TFrmSearch::ApplyFilter()
{
    // Called from the event loop: a refused filter is shown and the list stays as it was.
    try {
        m_list->setFilter(ComposeFilter());
    } catch (const EZmkError &e) {
        ShowReadError(e.message());
    }
}

void TFrmSearch::ResetSearchFields(const QString &key)
{
    gsSearch->clear();
    if (!m_design.keySearchFromKey)
        seKurzzeichen->clear();
    else if (!key.isEmpty())
        seKurzzeichen->SetTextWithOutTimer(key.left(1));
}

void TFrmSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmSearch::FormShow()
{
    gsSearch->clear();
    seKurzzeichen->selectAll();
    seKurzzeichen->setFocus();
}

bool TFrmSearch::GetKey(QString &key)
{
    m_connection.requireConnected();
    ResetSearchFields(key);
    m_list->setFilter(ComposeFilter());
    // Closed however GetKey ends, so that no statement stays open between calls.
    const auto closer = qScopeGuard([this] { m_list->close(); });
    m_list->open();
    if (!key.isEmpty() && m_design.start != TSearchDialogDesign::Start::FirstRow) {
        const int row = m_list->findInOrder(key, m_design.start == TSearchDialogDesign::Start::ExactKey);
        if (row >= 0)
            m_grid->selectListRow(row);
    }
    FormDesign::centreOnScreen(this);
    const bool confirmed = exec() == QDialog::Accepted;
    // The row confirmed is that of the key search as typed, also when OK or Enter came before
    // the filter's pause, as a scanner's Enter follows its characters at once.
    if (confirmed)
        seKurzzeichen->FilterIfPendingKeyPress();
    const int row = m_grid->currentRow();
    key = confirmed && row >= 0 ? m_list->value(row, m_design.keyField) : QString();
    return confirmed && (row >= 0 || !m_design.resultNeedsRow);
}
