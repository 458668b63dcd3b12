/*
 * Builds a row of QLabel panels in a horizontal layout, the first ones at fixed widths and the
 * last one stretched, with a QSizeGrip placed by hand over the bottom right corner. SetPanels
 * rebuilds every label from the widths and bevels and then raises the grip above them again;
 * resizeEvent keeps the grip in the corner. The indexed accessors go through Panel, which raises
 * EListError for an index out of range.
 */
#include "statusbar.h"

#include "sysutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSizeGrip>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 2, 0, 0);
    m_layout->setSpacing(2);
    m_grip = new QSizeGrip(this);
    SetPanels({50, 50, 200, 50}, {pbLowered, pbRaised, pbLowered, pbRaised});
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        for (int i = 0; i < m_panels.size(); ++i)
            m_panels[i]->setObjectName(QStringLiteral("%1_Panel%2").arg(name).arg(i));
    });
}

void TStatusBar::SetPanels(const QList<int>& widths, const QList<TStatusPanelBevel>& bevels) {
    qDeleteAll(m_panels);
    m_panels.clear();
    m_widths = widths;
    m_bevels = bevels;
    // Missing bevels default to lowered and extra ones are dropped, so m_bevels has one entry per
    // width.
    m_bevels.resize(widths.size(), pbLowered);
    for (int i = 0; i < widths.size(); ++i) {
        auto* panel = new QLabel(this);
        // Example: in a bar named Bar the third panel is named Bar_Panel2.
        panel->setObjectName(QStringLiteral("%1_Panel%2").arg(objectName()).arg(i));
        panel->setTextFormat(Qt::PlainText);
        panel->setIndent(2);
        panel->setFrameShape(m_bevels[i] == pbNone ? QFrame::NoFrame : QFrame::Panel);
        panel->setFrameShadow(m_bevels[i] == pbRaised ? QFrame::Raised : QFrame::Sunken);
        const bool last = i == widths.size() - 1;
        if (!last)
            panel->setFixedWidth(widths[i]);
        // The last panel's Ignored width lets it take all remaining space without its text
        // widening the bar.
        panel->setSizePolicy(last ? QSizePolicy::Ignored : QSizePolicy::Fixed,
                             QSizePolicy::Preferred);
        m_layout->addWidget(panel, last ? 1 : 0);
        m_panels.append(panel);
    }
    setSizeGrip(m_sizeGripWanted);
    placeGrip();
}

void TStatusBar::placeGrip() {
    // The grip sits in the bottom right corner, over the end of the last panel.
    const QSize size = m_grip->sizeHint();
    m_grip->setGeometry(width() - size.width(), height() - size.height(), size.width(),
                        size.height());
    // Panels created later stack above the grip, so it is raised each time to stay on top.
    m_grip->raise();
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeGrip();
}

QLabel* TStatusBar::Panel(int index) const {
    if (index < 0 || index >= m_panels.size())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
    return m_panels[index];
}

QString TStatusBar::PanelText(int index) const {
    return Panel(index)->text();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    Panel(index)->setText(text);
}

TStatusBar::TStatusPanelBevel TStatusBar::PanelBevel(int index) const {
    Panel(index);
    return m_bevels[index];
}

int TStatusBar::PanelWidth(int index) const {
    Panel(index);
    return m_widths[index];
}

void TStatusBar::setSizeGrip(bool on) {
    m_sizeGripWanted = on;
    m_grip->setVisible(on);
}

QSize TStatusBar::sizeHint() const {
    return {300, 19};
}
