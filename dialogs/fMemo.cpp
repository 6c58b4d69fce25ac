/*
 * Builds the remark dialog and moves its text in and out. GetMemo loads the remark with CR LF
 * turned into LF and runs the dialog modally. After OK it writes the text back with CR LF. While
 * the dialog runs, each change to the document passes through RefuseUnstorable, which replaces
 * added text that is not storable. Each of the four lookup buttons calls AddReference with its own
 * search and a two-letter kind. The searches are held by reference from the constructor on.
 */
#include "dialogs/fMemo.h"

#include "common/Latin1Text.h"
#include "common/ZmkError.h"
#include "dialogs/FormDesign.h"
#include "dialogs/KeySearch.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
QPushButton *makeButton(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    // Enter belongs to the text field: it starts a new line.
    button->setAutoDefault(false);
    return button;
}
} // namespace

TFrmMemo::TFrmMemo(IKeySearch &kunde, IKeySearch &lieferant, IKeySearch &mitarbeiter, IKeySearch &offert,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_kunde(kunde), m_lieferant(lieferant), m_mitarbeiter(mitarbeiter), m_offert(offert)
{
    setWindowTitle(QStringLiteral("Memofeldeingabe"));
    setFixedSize(683, 385);
    setFont(FormDesign::font(QStringLiteral("Segoe UI"), 19));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(1, 1, 681, 329);
    Memo1->setTabChangesFocus(true);
    // contentsChange reports position, removed and added. Only added counts, because a removal
    // cannot bring in a character.
    connect(Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { RefuseUnstorable(position, added); });

    btKunde = makeButton(QStringLiteral("Kunde"), QRect(8, 344, 94, 33), this);
    btLief = makeButton(QStringLiteral("Lieferant"), QRect(108, 344, 109, 33), this);
    btMit = makeButton(QStringLiteral("Mitarbeiter"), QRect(223, 344, 109, 33), this);
    btOffert = makeButton(QStringLiteral("Offert"), QRect(338, 344, 109, 33), this);
    Button1 = makeButton(QStringLiteral("&OK"), QRect(573, 344, 81, 33), this);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(btKunde, &QPushButton::clicked, this, &TFrmMemo::btKundeClick);
    connect(btLief, &QPushButton::clicked, this, &TFrmMemo::btLiefClick);
    connect(btMit, &QPushButton::clicked, this, &TFrmMemo::btMitClick);
    connect(btOffert, &QPushButton::clicked, this, &TFrmMemo::btOffertClick);
}

void TFrmMemo::GetMemo(QString &Memo)
{
    QString text = Memo;
    // The editor separates lines by LF. Converting first keeps the conversion back on OK from
    // putting a second CR in front of a stored one.
    Memo1->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    FormDesign::centreOnScreen(this);
    // Any result other than Accepted, such as the close box, leaves Memo untouched.
    if (exec() != QDialog::Accepted)
        return;
    const QString edited = Memo1->toPlainText();
    // Example: "  \n " trims to empty and gives an empty Memo, while "a\nb" gives "a\r\nb".
    Memo = edited.trimmed().isEmpty() ? QString() : QString(edited).replace(u'\n', QStringLiteral("\r\n"));
}

// The remark is stored in ISO8859_1: a character outside it, typed or pasted, would make the
// whole booking fail, so it never enters the text.
void TFrmMemo::RefuseUnstorable(int position, int added)
{
    // characterCount includes the document's closing paragraph separator, hence the -1. For "ab"
    // the count is 3, so end is at most 2 and the selection never reaches past the text.
    const int end = std::min(position + added, Memo1->document()->characterCount() - 1);
    // A pure deletion has added 0, so there is nothing to check.
    if (end <= position)
        return;
    QTextCursor cursor(Memo1->document());
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // selectedText() marks line breaks with U+2029.
    const QString addedText = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    if (Latin1Text::isStorable(addedText))
        return;
    // insertText replaces the selection. This edit fires contentsChange again and passes through
    // this method once more.
    cursor.insertText(Latin1Text::storableOnly(addedText));
}

void TFrmMemo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus goes to the text, so typing starts there without a click.
    Memo1->setFocus();
}

void TFrmMemo::keyPressEvent(QKeyEvent *event)
{
    // There is no cancel button: Esc must not throw away what was typed.
    if (event->key() == Qt::Key_Escape) {
        // The key is accepted and not passed on, so QDialog does not reject the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmMemo::AddReference(IKeySearch &search, const QString &kind)
{
    QString key;
    try {
        // When GetKey gives false, no line is added.
        if (!search.GetKey(key))
            return;
    } catch (const EZmkError &e) {
        // A click comes from the event loop: show the search's error, keep the text.
        FormDesign::showError(this, e.message());
        return;
    }
    // The reference goes below everything, wherever the cursor is; an empty last line takes it.
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    // Example: "abc" becomes "abc" and a new line "KD__K1024__"; text already ending in an empty
    // line takes the reference on that line.
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    // This insertion also passes through RefuseUnstorable.
    cursor.insertText(kind + QStringLiteral("__") + key + QStringLiteral("__"));
}

// Each handler pairs its search with its code: KD, LI, MI or OF.
void TFrmMemo::btKundeClick()
{
    AddReference(m_kunde, QStringLiteral("KD"));
}

void TFrmMemo::btLiefClick()
{
    AddReference(m_lieferant, QStringLiteral("LI"));
}

void TFrmMemo::btMitClick()
{
    AddReference(m_mitarbeiter, QStringLiteral("MI"));
}

void TFrmMemo::btOffertClick()
{
    AddReference(m_offert, QStringLiteral("OF"));
}
