// A labelled edit field: the field with its caption label standing above it.
//
// The label is a sibling of the field, in the same parent, kept
// EditLabelSpacing pixels above the field's top and aligned with its left
// edge; it follows the field's moves, parent, visibility and enabled state.
#pragma once

#include "edit.h"

#include <QLabel>
#include <QPointer>

class TLabeledEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(QString EditLabelCaption READ EditLabelCaption WRITE setEditLabelCaption)
public:
    // The distance between the label's bottom and the field's top.
    static constexpr int EditLabelSpacing = 3;

    explicit TLabeledEdit(QWidget* parent = nullptr);
    ~TLabeledEdit() override;

    // The label; null once it is gone, and while it is being destroyed.
    QLabel* EditLabel() const { return qobject_cast<QLabel*>(m_label.data()); }
    QString EditLabelCaption() const;
    void setEditLabelCaption(const QString& caption);

signals:
    // A double click on the label (not on the field).
    void editLabelDoubleClicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void placeLabel();
    void nameLabel();

    // Held as a plain object: a label being destroyed still gets events
    // (see eventFilter) and must never be taken for a QLabel then.
    QPointer<QObject> m_label;
};
