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

    QLabel* EditLabel() const { return m_label; }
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

    QPointer<QLabel> m_label;
};
