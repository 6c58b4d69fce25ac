#pragma once

#include <QFont>
#include <QString>

class QWidget;

// What the windows of this folder share: designed fonts, centring, the error display.
namespace FormDesign {

// A font of the given family and character height in pixels; a family the system lacks
// falls back to what it has.
QFont font(const QString &family, int pixelHeight, bool bold = false);

// Moves the window so that its client area is centred on its screen.
void centreOnScreen(QWidget *window);

// Shows an error's own text in a critical message box over the given window.
void showError(QWidget *parent, const QString &text);

} // namespace FormDesign
