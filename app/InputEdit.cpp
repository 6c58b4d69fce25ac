/*
 * Typed keys are filtered one by one in keyPressEvent, while other user edits such as paste or
 * drop are corrected afterwards in keepTypingRules. That method compares the edited text with
 * m_before, which every textChanged keeps up to date.
 */
#include "app/InputEdit.h"

#include "common/Latin1Text.h"

#include <QKeyEvent>

TInputEdit::TInputEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent), m_before(text)
{
    connect(this, &QLineEdit::textEdited, this, &TInputEdit::keepTypingRules);
    connect(this, &QLineEdit::textChanged, this, [this] { m_before = this->text(); });
}

void TInputEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Keys with Ctrl, Alt or Meta, and keys that give no printable text such as arrows, go to
    // QLineEdit unchanged.
    const bool plainTyping = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                             && !typed.isEmpty() && typed.at(0).isPrint();
    if (!plainTyping) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed == u",") {
        backspace();
    } else if (Latin1Text::isStorable(typed)
               && text().size() - selectedText().size() + typed.size() <= kMaxTyped) {
        insert(Latin1Text::upper(typed));
    }
    event->accept();
}

void TInputEdit::keepTypingRules(const QString &edited)
{
    // The edit replaced the part between what it kept at the front and at the end; only that
    // part is new and comes under the rules, the rest was accepted before.
    const QString &before = m_before;
    qsizetype front = 0;
    while (front < before.size() && front < edited.size() && before.at(front) == edited.at(front))
        ++front;
    qsizetype back = 0;
    // Bounded by size minus front so the two scans never overlap: "AB12" edited to "ABX12" gives
    // front 2, back 2, new part "X".
    while (back < before.size() - front && back < edited.size() - front
           && before.at(before.size() - 1 - back) == edited.at(edited.size() - 1 - back))
        ++back;
    const QString kept = before.left(front) + before.right(back);
    QString inserted;
    for (const QChar c : edited.mid(front, edited.size() - front - back)) {
        if (c.isPrint() && Latin1Text::isStorable(c))
            inserted += c;
    }
    // The new part is cut to the room left beside the kept text; max keeps that room from going
    // below zero.
    inserted = Latin1Text::upper(inserted).left(std::max<qsizetype>(0, kMaxTyped - kept.size()));
    const QString allowed = before.left(front) + inserted + before.right(back);
    if (allowed == edited)
        return;
    setText(allowed);
    setCursorPosition(static_cast<int>(front + inserted.size()));
}
