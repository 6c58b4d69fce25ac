#include "app/PaintBox.h"

#include <QPainter>

TPaintBox::TPaintBox(PaintHandler onPaint, QWidget *parent) : QWidget(parent), m_onPaint(std::move(onPaint))
{
    // The owner covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_onPaint(painter);
}
