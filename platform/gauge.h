// The progress gauge: a horizontal bar filled from the left, with the whole
// percentage done and "%" written across it.
#pragma once

#include <QColor>
#include <QWidget>

class TGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Progress READ Progress WRITE setProgress)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
public:
    explicit TGauge(QWidget* parent = nullptr);

    int MinValue() const { return m_min; }
    void setMinValue(int value);
    int MaxValue() const { return m_max; }
    void setMaxValue(int value);
    // The position, kept within MinValue..MaxValue.
    int Progress() const { return m_progress; }
    void setProgress(int value);

    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);

    // The whole part of (Progress - MinValue) * 100 / (MaxValue - MinValue);
    // 0 when the bounds are equal.
    int PercentDone() const;
    static int PercentDone(int minValue, int maxValue, int progress);

    QSize sizeHint() const override { return {100, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets the range and position; repaints at once when the percentage
    // shown changes, so that the bar moves while the caller keeps running.
    void setValues(int minValue, int maxValue, int progress);

    int m_min = 0;
    int m_max = 100;
    int m_progress = 0;
    QColor m_foreColor = Qt::blue;
    QColor m_backColor = Qt::white;
};
