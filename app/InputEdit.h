#pragma once

#include <QLineEdit>

// The terminal's input field: typed letters become capitals, at most twelve characters can be
// typed (a scanned code is twelve), characters the database cannot store are refused, and the
// comma of the numeric keypad deletes the character before the cursor. Pasted or dropped text
// obeys the same rules. Text that the program sets is taken whole.
class TInputEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxTyped = 12;

    explicit TInputEdit(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Brings an edit by the user (paste, drop, typing) under the typing rules.
    void keepTypingRules(const QString &edited);

    // The text before the user's edit; text set by the program counts as it stands.
    QString m_before;
};
