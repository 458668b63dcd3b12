// The status bar: a row of text panels with set widths and bevels, the last
// one reaching the right end, and a size grip in the bottom right corner.
#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSizeGrip;

class TStatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool SizeGrip READ SizeGrip WRITE setSizeGrip)
public:
    enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

    // Four panels: 50 lowered, 50 raised, 200 lowered, then one raised that
    // takes the rest of the bar.
    explicit TStatusBar(QWidget* parent = nullptr);

    int PanelCount() const { return int(m_panels.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    // The panel's label; for a test or a style, not for the handlers.
    QLabel* Panel(int index) const;
    TStatusPanelBevel PanelBevel(int index) const;
    // The width given to a panel; the last panel's is not used.
    int PanelWidth(int index) const;
    // Replaces the panels: one per width and bevel.
    void SetPanels(const QList<int>& widths, const QList<TStatusPanelBevel>& bevels);

    bool SizeGrip() const { return m_sizeGripWanted; }
    void setSizeGrip(bool on);
    QSizeGrip* Grip() const { return m_grip; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeGrip();

    QHBoxLayout* m_layout;
    QList<QLabel*> m_panels;
    QList<int> m_widths;
    QList<TStatusPanelBevel> m_bevels;
    QSizeGrip* m_grip;
    bool m_sizeGripWanted = true;
};
