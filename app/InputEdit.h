#pragma once

#include <QLineEdit>

// The terminal's input field: typed letters become capitals, at most twelve characters can be
// typed (a scanned code is twelve), and the comma of the numeric keypad deletes the character
// before the cursor. Text that the program sets is taken whole.
class TInputEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxTyped = 12;

    explicit TInputEdit(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
