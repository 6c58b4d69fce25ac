#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// The message window: an error or note for the employee, on top of the terminal, without
// blocking it. It stays until acknowledged by OK, its close box, or the next input of the main
// window (which calls Acknowledge when IsShown).
class TfrmNachricht : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNachricht(QWidget *parent = nullptr);

    // Replaces the whole message and shows the window (or keeps it shown); returns at once.
    void SetNachricht(const QString &text);
    bool IsShown() const { return isVisible(); }
    // Closes the window, as OK does.
    void Acknowledge();

    QPlainTextEdit *meNachricht = nullptr;
    QPushButton *btOK = nullptr;

signals:
    // The window was closed, by whatever way; the main window takes the focus back.
    void acknowledged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btOKClick();
};
