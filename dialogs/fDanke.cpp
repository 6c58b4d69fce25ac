#include "dialogs/fDanke.h"

#include "dialogs/FormDesign.h"
#include "platform/KioskSession.h"

#include <QLabel>

namespace {
QLabel *makeLabel(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(FormDesign::font(QStringLiteral("Arial"), 43, true));
    // The label takes the width of its text around the designed centre, so that a font a
    // pixel wider than the designed one does not cut the last letter.
    label->adjustSize();
    label->setGeometry(geometry.center().x() - label->width() / 2, geometry.y(), label->width(), geometry.height());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label->setPalette(p);
    label->setAutoFillBackground(false);
    return label;
}
} // namespace

TFrmDanke::TFrmDanke(QWidget *parent)
    : QDialog(parent, inKioskSession() ? Qt::Dialog | Qt::FramelessWindowHint
                                       : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                             | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Mitteilung"));
    setFixedSize(512, 145);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(p);

    Label1 = makeLabel(QStringLiteral("Eingabe komplett"), QRect(77, 16, 357, 51), this);
    Label2 = makeLabel(QStringLiteral("DANKE !"), QRect(166, 80, 179, 51), this);

    tmClose.setInterval(CloseAfterMs);
    tmClose.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the window shows its full time.
    tmClose.setTimerType(Qt::PreciseTimer);
    connect(&tmClose, &QTimer::timeout, this, &TFrmDanke::tmCloseTimer);
}

void TFrmDanke::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmDanke::FormShow()
{
    FormDesign::centreOnScreen(this);
    // Every showing gets the full time.
    tmClose.stop();
    tmClose.start();
}

void TFrmDanke::tmCloseTimer()
{
    close();
}
