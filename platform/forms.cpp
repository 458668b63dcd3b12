#include "forms.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void CenterOnPrimaryScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = window->frameGeometry().size();
    int left = area.left() + (area.width() - frame.width()) / 2;
    int top = area.top() + (area.height() - frame.height()) / 2;
    const QRect desktop = screen->virtualGeometry();
    left = std::max(left, desktop.left());
    top = std::max(top, desktop.top());
    window->move(left, top);
}

void FinishWindowDefinition(QWidget* window) {
    if (!window)
        return;
    const QFont defined = window->font();
    window->setFont(QFont());
    window->setFont(defined);
    for (QWidget* control : window->findChildren<QWidget*>())
        control->setAttribute(Qt::WA_LayoutUsesWidgetRect);
}
