#include "app/InputEdit.h"

#include <QKeyEvent>

TInputEdit::TInputEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent) {}

void TInputEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool plainTyping = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                             && !typed.isEmpty() && typed.at(0).isPrint();
    if (!plainTyping) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed == u",") {
        backspace();
    } else if (text().size() - selectedText().size() + typed.size() <= kMaxTyped) {
        insert(typed.toUpper());
    }
    event->accept();
}
