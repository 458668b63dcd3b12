/*
 * Draws a framed horizontal bar whose filled part and centred "N%" text follow the whole
 * percentage of Progress between MinValue and MaxValue. Every value setter goes through setValues,
 * which keeps MinValue at most MaxValue and Progress between them. It repaints only when the
 * percentage shown changes; the colour setters just schedule a paint.
 */
#include "gauge.h"

#include <QPainter>
#include <algorithm>

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

int TGauge::PercentDone(int minValue, int maxValue, int progress) {
    if (maxValue <= minValue)
        return 0;
    // Computed in 64 bits, so that a wide range such as INT_MIN..INT_MAX cannot overflow; for
    // example, the range 0..200 at 50 gives 50 * 100 / 200 = 25.
    const qint64 done = qint64(progress) - minValue;
    return int(done * 100 / (qint64(maxValue) - minValue));
}

int TGauge::PercentDone() const {
    return PercentDone(m_min, m_max, m_progress);
}

void TGauge::setMinValue(int value) {
    setValues(value, std::max(value, m_max), m_progress);
}

void TGauge::setMaxValue(int value) {
    setValues(std::min(value, m_min), value, m_progress);
}

void TGauge::setProgress(int value) {
    setValues(m_min, m_max, value);
}

void TGauge::setValues(int minValue, int maxValue, int progress) {
    // Taken with the old values, so that moving 0..200 from 50 to 51 (still 25%) paints nothing.
    const int before = PercentDone();
    m_min = minValue;
    m_max = maxValue;
    m_progress = std::clamp(progress, m_min, m_max);
    if (PercentDone() != before && isVisible())
        repaint();
}

void TGauge::setForeColor(const QColor& color) {
    m_foreColor = color;
    update();
}

void TGauge::setBackColor(const QColor& color) {
    m_backColor = color;
    update();
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect();
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    const int percent = PercentDone();
    // Truncated like the percentage: a widget 102 pixels wide has an inner width of 100, where 37%
    // fills 37 pixels.
    const int filled = inner.width() * percent / 100;
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    const QRect rest(inner.left() + filled, inner.top(), inner.width() - filled, inner.height());

    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.fillRect(rest, m_backColor);
    p.fillRect(bar, m_foreColor);

    // The text reads in the bar's colour over the empty part and in the
    // background's colour over the bar.
    const QString text = QString::number(percent) + QLatin1Char('%');
    p.setFont(font());
    p.setClipRect(rest);
    p.setPen(m_foreColor);
    p.drawText(inner, Qt::AlignCenter, text);
    p.setClipRect(bar);
    p.setPen(m_backColor);
    p.drawText(inner, Qt::AlignCenter, text);
}
