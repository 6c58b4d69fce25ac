#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

// The thank-you window: confirms a completed entry and closes itself after one and a half
// seconds. Callers show it with exec() and go on when it has closed. In the kiosk session it has
// no title bar and no close box.
class TFrmDanke : public QDialog
{
    Q_OBJECT

public:
    static constexpr int CloseAfterMs = 1500;

    explicit TFrmDanke(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QTimer tmClose;

protected:
    void showEvent(QShowEvent *event) override;
    // Tests only, so that they need not wait the full time; the program keeps the default.
    void setCloseIntervalForTest(int ms) { tmClose.setInterval(ms); }

private:
    void FormShow();
    void tmCloseTimer();
};
