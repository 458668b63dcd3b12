// The status lamp: a small disc, lit in one colour and unlit in another.
#pragma once

#include <QColor>
#include <QWidget>

class TJvLED : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Status READ Status WRITE setStatus)
    Q_PROPERTY(QColor ColorOn READ ColorOn WRITE setColorOn)
    Q_PROPERTY(QColor ColorOff READ ColorOff WRITE setColorOff)
public:
    // The lamp's size: its picture is a 17 x 17 disc.
    static constexpr int LampSize = 17;

    explicit TJvLED(QWidget* parent = nullptr);

    // Lit (true) or unlit; lit at start. Writing it repaints the lamp at once.
    bool Status() const { return m_status; }
    void setStatus(bool status);

    QColor ColorOn() const { return m_colorOn; }
    void setColorOn(const QColor& color);
    QColor ColorOff() const { return m_colorOff; }
    void setColorOff(const QColor& color);
    // The colour the lamp shows now.
    QColor CurrentColor() const { return m_status ? m_colorOn : m_colorOff; }

    QSize sizeHint() const override { return {LampSize, LampSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void repaintNow();

    bool m_status = true;
    QColor m_colorOn = QColor(0, 255, 0);  // lime
    QColor m_colorOff = QColor(255, 0, 0); // red
};
