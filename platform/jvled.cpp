/*
 * Draws a fixed-size round lamp in ColorOn or ColorOff according to Status. A setter repaints only
 * when its change alters the shown colour and the lamp is visible; a hidden lamp takes the colour
 * at its next paint.
 */
#include "jvled.h"

#include <QPainter>
#include <QRadialGradient>

TJvLED::TJvLED(QWidget* parent) : QWidget(parent) {
    setFixedSize(LampSize, LampSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TJvLED::setStatus(bool status) {
    if (status == m_status)
        return;
    m_status = status;
    repaintNow();
}

void TJvLED::setColorOn(const QColor& color) {
    m_colorOn = color;
    if (m_status)
        repaintNow();
}

void TJvLED::setColorOff(const QColor& color) {
    m_colorOff = color;
    if (!m_status)
        repaintNow();
}

// repaint() paints at once, not on a later event loop turn as update() would.
void TJvLED::repaintNow() {
    if (isVisible())
        repaint();
}

void TJvLED::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = CurrentColor();
    // One pixel in on every side keeps the rim pen inside the widget: a 15 x 15 disc in the 17 x
    // 17 lamp.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);

    // A lit lamp glows from its upper left; the rim is a darker shade.
    QRadialGradient glow(disc.center() - QPointF(2.5, 2.5), disc.width() * 0.75);
    glow.setColorAt(0.0, base.lighter(170));
    glow.setColorAt(0.45, base);
    glow.setColorAt(1.0, base.darker(160));
    p.setPen(QPen(base.darker(220), 1.0));
    p.setBrush(glow);
    p.drawEllipse(disc);

    // A small highlight, as on a glass bulb.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QRectF(disc.left() + 3.5, disc.top() + 2.5, 5, 3.5));
}
