#include "labelededit.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

TLabeledEdit::TLabeledEdit(QWidget* parent) : TEdit(parent) {
    m_label = new QLabel(parent);
    m_label->setTextFormat(Qt::PlainText);
    m_label->installEventFilter(this);
    connect(this, &QObject::objectNameChanged, this, &TLabeledEdit::nameLabel);
    placeLabel();
}

TLabeledEdit::~TLabeledEdit() {
    delete m_label;
}

QString TLabeledEdit::EditLabelCaption() const {
    return m_label ? m_label->text() : QString();
}

void TLabeledEdit::setEditLabelCaption(const QString& caption) {
    if (!m_label)
        return;
    m_label->setText(caption);
    m_label->adjustSize();
    placeLabel();
}

void TLabeledEdit::nameLabel() {
    if (m_label)
        m_label->setObjectName(objectName() + QStringLiteral("_EditLabel"));
}

void TLabeledEdit::placeLabel() {
    if (!m_label)
        return;
    m_label->move(x(), y() - m_label->height() - EditLabelSpacing);
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
    TEdit::moveEvent(event);
    placeLabel();
}

bool TLabeledEdit::event(QEvent* event) {
    const bool result = TEdit::event(event);
    if (!m_label)
        return result;
    switch (event->type()) {
    case QEvent::ParentChange:
        m_label->setParent(parentWidget());
        m_label->setVisible(isVisibleTo(parentWidget()));
        placeLabel();
        break;
    case QEvent::Show:
        placeLabel();
        break;
    case QEvent::ShowToParent:
        placeLabel();
        if (m_label->parentWidget()) // never a window of its own
            m_label->show();
        break;
    case QEvent::HideToParent:
        m_label->hide();
        break;
    case QEvent::EnabledChange:
        m_label->setEnabled(isEnabled());
        break;
    case QEvent::Resize:
        placeLabel();
        break;
    default:
        break;
    }
    return result;
}

bool TLabeledEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_label && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit editLabelDoubleClicked();
        return true;
    }
    if (watched == m_label) {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_label->adjustSize();
        else if (event->type() == QEvent::Resize)
            placeLabel();
    }
    return TEdit::eventFilter(watched, event);
}
