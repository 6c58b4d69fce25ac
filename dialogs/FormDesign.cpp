#include "dialogs/FormDesign.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace FormDesign {

QFont font(const QString &family, int pixelHeight, bool bold)
{
    // The designed faces are Windows faces. Where one is missing, Liberation Sans (metric
    // compatible with Arial) keeps the designed widths; the generic fallback is wider and
    // would clip fixed-size captions.
    QFont f;
    f.setFamilies({family, QStringLiteral("Liberation Sans")});
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    return f;
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void showError(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), text);
}

} // namespace FormDesign
