/*
 * Keeps a QLabel as a sibling of the edit field, created in the field's parent, and mirrors the
 * field's position, parent, visibility and enabled state onto it from event() and moveEvent().
 * placeLabel is the one place the position is computed, called after every change that can move
 * the field or resize the label. An event filter on the label resizes it on font or style changes
 * and turns a left double click into editLabelDoubleClicked. The field deletes the label in its
 * destructor.
 */
#include "labelededit.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

TLabeledEdit::TLabeledEdit(QWidget* parent) : TEdit(parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->installEventFilter(this);
    m_label = label;
    // The label's object name follows the field's: a field named Name gives Name_EditLabel.
    connect(this, &QObject::objectNameChanged, this, &TLabeledEdit::nameLabel);
    placeLabel();
}

TLabeledEdit::~TLabeledEdit() {
    if (QLabel* label = EditLabel()) {
        label->removeEventFilter(this);
        delete label;
    }
}

QString TLabeledEdit::EditLabelCaption() const {
    const QLabel* label = EditLabel();
    return label ? label->text() : QString();
}

void TLabeledEdit::setEditLabelCaption(const QString& caption) {
    QLabel* label = EditLabel();
    if (!label)
        return;
    label->setText(caption);
    // adjustSize fits the label to its new text first, since its height decides where it stands.
    label->adjustSize();
    placeLabel();
}

void TLabeledEdit::nameLabel() {
    if (QLabel* label = EditLabel())
        label->setObjectName(objectName() + QStringLiteral("_EditLabel"));
}

void TLabeledEdit::placeLabel() {
    QLabel* label = EditLabel();
    if (!label)
        return;
    // Example: a field at (10, 40) with a 16-pixel-high label puts the label at (10, 40 - 16 - 3)
    // = (10, 21).
    label->move(x(), y() - label->height() - EditLabelSpacing);
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
    TEdit::moveEvent(event);
    placeLabel();
}

bool TLabeledEdit::event(QEvent* event) {
    const bool result = TEdit::event(event);
    QLabel* label = EditLabel();
    if (!label)
        return result;
    switch (event->type()) {
    case QEvent::ParentChange:
        label->setParent(parentWidget());
        // setParent leaves the label hidden, so its visibility is set again from the field's.
        label->setVisible(isVisibleTo(parentWidget()));
        placeLabel();
        break;
    case QEvent::Show:
        placeLabel();
        break;
    case QEvent::ShowToParent:
        placeLabel();
        if (label->parentWidget()) // never a window of its own
            label->show();
        break;
    case QEvent::HideToParent:
        label->hide();
        break;
    case QEvent::EnabledChange:
        label->setEnabled(isEnabled());
        break;
    case QEvent::Resize:
        placeLabel();
        break;
    default:
        break;
    }
    return result;
}

// Only the label is watched. Its last events come while it is being
// destroyed, when it is a QWidget or a bare QObject and no longer a QLabel:
// the object is compared as a plain object, and taken as the label only
// while it still is one.
bool TLabeledEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_label)
        return TEdit::eventFilter(watched, event);
    QLabel* label = EditLabel();
    if (!label)
        return TEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit editLabelDoubleClicked();
            return true;
        }
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
        label->adjustSize();
        break;
    case QEvent::Resize:
        placeLabel();
        break;
    default:
        break;
    }
    return TEdit::eventFilter(watched, event);
}
