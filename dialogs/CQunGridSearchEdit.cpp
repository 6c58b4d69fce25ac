#include "dialogs/CQunGridSearchEdit.h"

#include "common/Latin1Text.h"
#include "dialogs/SearchGrid.h"
#include "dialogs/SearchList.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace {
const QString Searchable = QStringLiteral("_SEARCHABLE");

// Characters the database cannot store are refused; the text is otherwise taken as typed.
class TStorableValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        const QString kept = Latin1Text::storableOnly(input);
        pos = static_cast<int>(std::clamp<qsizetype>(pos - (input.size() - kept.size()), 0, kept.size()));
        input = kept;
        return Acceptable;
    }
};

// A value of an order's customer or delivery address: the customer's own column, or the
// contact person's when the order names one through its _AID reference.
QString addressValue(const QString &kdColumn, const QString &kaColumn, const QString &kdRef, const QString &aidRef)
{
    return QStringLiteral("IIF(AUFTRAG.%1 is NULL,(Select %2 from KUNDEN WHERE KDNUMM=AUFTRAG.%3),"
                          "(Select %4 from KDANSPRECH WHERE KAID=AUFTRAG.%1))")
        .arg(aidRef, kdColumn, kdRef, kaColumn);
}

// The pattern that finds the text anywhere in a value: "%" and "_" typed are plain characters.
QString containing(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// The condition of one searched column, compared with the parameter ALLCOLUMNS.
// The names ending in _SEARCHABLE stand for values of an order's customer or delivery address.
QString columnCondition(const QString &fieldName)
{
    // The engine would give the parameter the column's length, and a pattern longer than a
    // short column would be refused rather than not found.
    const QString like = QStringLiteral(" LIKE CAST(:ALLCOLUMNS AS VARCHAR(8000)) ESCAPE '\\'");
    const QString customer = QStringLiteral("AKDNUMM");
    const QString customerContact = QStringLiteral("AKDNUMM_AID");
    const QString delivery = QStringLiteral("ALIANSCHRI");
    const QString deliveryContact = QStringLiteral("ALIANSCHRI_AID");
    const QString ort = QStringLiteral("KDORT");
    const QString plz = QStringLiteral("KDPLZ");
    const QString kaOrt = QStringLiteral("KAORT");
    const QString kaPlz = QStringLiteral("KAPLZ");
    if (fieldName == u"KDNAME_SEARCHABLE")
        return QStringLiteral("(Select UPPER(KDNAME1) from KUNDEN WHERE KDNUMM=AUFTRAG.AKDNUMM)") + like;
    if (fieldName == u"KDORT_SEARCHABLE")
        return addressValue(ort, kaOrt, customer, customerContact) + like;
    if (fieldName == u"KDPLZ_SEARCHABLE")
        return addressValue(plz, kaPlz, customer, customerContact) + like;
    if (fieldName == u"LIAN_ORT_SEARCHABLE")
        return addressValue(ort, kaOrt, delivery, deliveryContact) + like;
    if (fieldName == u"LIAN_PLZ_SEARCHABLE")
        return addressValue(plz, kaPlz, delivery, deliveryContact) + like;
    if (fieldName == u"MLBESTNR_SEARCHABLE")
        return QStringLiteral("UPPER(MLBESTNR)") + like;
    return QStringLiteral("UPPER(") + fieldName + u')' + like;
}
} // namespace

QString TQunGridSearchEdit::defaultHint()
{
    return QStringLiteral("Suche in allen Feldern des Grids. Filter mit Eingabetaste bestätigen.");
}

TQunGridSearchEdit::TQunGridSearchEdit(QWidget *parent) : QLineEdit(parent)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, searchColor());
    setPalette(p);
    setToolTip(defaultHint());
    setValidator(new TStorableValidator(this));
}

void TQunGridSearchEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter filters here and does not reach a dialog's default button.
        emit OnSetFilter();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TQunGridSearchEdit::AppendFilterSQL(TSearchFilter &Filter) const
{
    if (text().isEmpty() || !FGrid || !FGrid->list())
        return;
    TSearchList &list = *FGrid->list();
    QStringList conditions;
    for (const TSearchColumn &column : list.columns()) {
        if (list.isTextField(column.fieldName) || column.fieldName.contains(Searchable))
            conditions << columnCondition(column.fieldName);
    }
    // Without a searched column there is nothing to search; "()" would only be refused.
    if (conditions.isEmpty())
        return;
    Filter.add(u'(' + conditions.join(QStringLiteral(" OR ")) + u')');
    Filter.values.insert(QStringLiteral("ALLCOLUMNS"), containing(Latin1Text::upper(text())));
}
