#include "dialogs/CQunSearchEdit.h"

#include "common/Latin1Text.h"
#include "common/ZmkError.h"
#include "dialogs/FormDesign.h"
#include "dialogs/SearchList.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

namespace {
// Letters typed appear as capitals, as the database's UPPER makes them (ß stays ß); characters
// the database cannot store are refused.
class TUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        const qsizetype dropped = input.size() - Latin1Text::storableOnly(input).size();
        input = Latin1Text::upper(Latin1Text::storableOnly(input));
        pos = static_cast<int>(std::clamp<qsizetype>(pos - dropped, 0, input.size()));
        return Acceptable;
    }
};

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
} // namespace

TQunSearchEdit::TQunSearchEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new TUpperCaseValidator(this));
    setBackground(searchColor());
    FChangeTimer.setInterval(ChangeDelayMs);
    FChangeTimer.setSingleShot(true);
    connect(&FChangeTimer, &QTimer::timeout, this, &TQunSearchEdit::ChangeTimerTick);
    connect(this, &QLineEdit::textChanged, this, &TQunSearchEdit::Change);
}

void TQunSearchEdit::setBackground(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

void TQunSearchEdit::DetermineSearchField()
{
    if (!FFieldname.isEmpty() || !FDataset)
        return;
    QString name;
    if (FDataset->isTable())
        name = FDataset->orderFields();
    if (name.isEmpty() && !FDataset->isTable())
        name = FDataset->orderField();
    if (name.isEmpty())
        name = FDataset->keyFields();
    if (name.isEmpty())
        throw EZmkError(QStringLiteral("Konnte Suchfeld nicht finden"));
    const int size = FDataset->fieldSize(name);
    FFieldname = name;
    FFieldSize = size;
    setMaxLength(FFieldSize);
}

void TQunSearchEdit::Change()
{
    try {
        DetermineSearchField();
    } catch (const EZmkError &e) {
        // The text stays as typed and no filter runs.
        FormDesign::showError(this, e.message());
        return;
    }
    FChangeTimer.start();
}

void TQunSearchEdit::ChangeTimerTick()
{
    FChangeTimer.stop();
    emit OnSetFilter();
    if (FDataset)
        setBackground(FDataset->isEmpty() ? noRowsColor() : searchColor());
}

bool TQunSearchEdit::defaultButtonTakesEnter() const
{
    const auto *dialog = qobject_cast<const QDialog *>(window());
    if (!dialog)
        return false;
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    return std::any_of(buttons.cbegin(), buttons.cend(), [](const QPushButton *b) { return b->isDefault(); });
}

void TQunSearchEdit::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event) && !defaultButtonTakesEnter())
        emit OnSetFilter();
    QLineEdit::keyPressEvent(event);
}

void TQunSearchEdit::AppendFilterSQL(TSearchFilter &Filter) const
{
    if (text().isEmpty() || FFieldname.isEmpty())
        return;
    // A test on each row, not a condition an index could take: the rows come along the index of
    // the list's order, which the engine, where index statistics are missing, would otherwise
    // trade for gathering every match of another index first.
    Filter.add(QStringLiteral("%1 || '' STARTING WITH :KEYSEARCH").arg(FFieldname));
    Filter.values.insert(QStringLiteral("KEYSEARCH"), text());
}

void TQunSearchEdit::SetTextWithOutTimer(const QString &NewText)
{
    setText(Latin1Text::upper(NewText));
    FChangeTimer.stop();
}

void TQunSearchEdit::FilterIfPendingKeyPress()
{
    if (!FChangeTimer.isActive())
        return;
    FChangeTimer.stop();
    emit OnSetFilter();
}

void TQunSearchEdit::InvalidateField()
{
    FFieldname.clear();
    FFieldSize = -1;
}
