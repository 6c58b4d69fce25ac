#pragma once

#include <QWidget>

#include <functional>

class QPainter;

// A plain drawing surface: every paint is handed to its owner's paint routine.
class TPaintBox : public QWidget
{
    Q_OBJECT

public:
    using PaintHandler = std::function<void(QPainter &)>;

    TPaintBox(PaintHandler onPaint, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaintHandler m_onPaint;
};
