#include "edit.h"

#include <QFocusEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <limits>

namespace {
// Rewrites every change of the text into the field's letter case. The line
// edit takes the text the validator hands back, typed and pasted alike.
class TCharCaseValidator : public QValidator {
public:
    TCharCaseValidator(TEdit::TEditCharCase charCase, QObject* parent)
        : QValidator(parent), m_charCase(charCase) {}
    State validate(QString& input, int&) const override {
        input = TEdit::ApplyCharCase(input, m_charCase);
        return Acceptable;
    }

private:
    TEdit::TEditCharCase m_charCase;
};
} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    // Written by code: the start of the text shows, not its end.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_userInput == 0)
            setCursorPosition(0);
    });
}

// What the user does to the text (typing, pasting, undoing, dropping)
// passes through these; a change outside them was written by code.
void TEdit::keyPressEvent(QKeyEvent* event) {
    ++m_userInput;
    QLineEdit::keyPressEvent(event);
    --m_userInput;
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
    ++m_userInput;
    QLineEdit::inputMethodEvent(event);
    --m_userInput;
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    ++m_userInput;
    QLineEdit::mouseReleaseEvent(event);
    --m_userInput;
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    ++m_userInput;
    QLineEdit::contextMenuEvent(event);
    --m_userInput;
}

void TEdit::dropEvent(QDropEvent* event) {
    ++m_userInput;
    QLineEdit::dropEvent(event);
    --m_userInput;
}

// Focus from the keyboard selects the whole text, even where the field kept
// a part of it selected (the line edit would keep that part).
void TEdit::focusInEvent(QFocusEvent* event) {
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        if (inputMask().isEmpty())
            selectAll();
        break;
    default:
        break;
    }
    QLineEdit::focusInEvent(event);
}

// The line edit drops its selection when the focus goes to another control
// of the window, and keeps it when the window itself is deactivated. In Qt
// 6.4 the focus reason decides nothing else there but whether
// editingFinished is held back for a popup of the field's own: for any
// other reason the cursor stops blinking, editingFinished comes after an
// edit and the completer lets go of the field all the same. So the field
// loses the focus as in a deactivated window; a popup's reason is passed on
// as it is.
void TEdit::focusOutEvent(QFocusEvent* event) {
    if (event->reason() == Qt::ActiveWindowFocusReason ||
        event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    QFocusEvent keeping(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    keeping.setAccepted(event->isAccepted());
    QLineEdit::focusOutEvent(&keeping);
    event->setAccepted(keeping.isAccepted());
}

// A selection kept without the focus shows in the inactive highlight, in an
// active window as in an inactive one: the field is drawn as a field of an
// inactive window. The line edit takes the selection's colours from the
// widget's palette, in the group of the window's state, or from the style
// sheet, by the state of the field's style option. For this painting alone,
// the palette's active group takes the inactive group's highlight; it is put
// back untouched afterwards (no palette change is sent).
void TEdit::paintEvent(QPaintEvent* event) {
    if (!showsKeptSelection()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPalette& current = const_cast<QPalette&>(palette());
    const QPalette kept = current;
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        current.setBrush(QPalette::Active, role, kept.brush(QPalette::Inactive, role));
    QLineEdit::paintEvent(event);
    current = kept;
}

void TEdit::initStyleOption(QStyleOptionFrame* option) const {
    QLineEdit::initStyleOption(option);
    if (showsKeptSelection()) {
        option->state &= ~QStyle::State_Active;
        option->palette.setCurrentColorGroup(QPalette::Inactive);
    }
}

void TEdit::setCharCase(TEditCharCase charCase) {
    if (charCase == m_charCase)
        return;
    m_charCase = charCase;
    const QValidator* old = validator();
    setValidator(charCase == ecNormal ? nullptr : new TCharCaseValidator(charCase, this));
    delete old;
    if (charCase != ecNormal)
        setText(ApplyCharCase(text(), charCase));
}

QString TEdit::ApplyCharCase(const QString& text, TEditCharCase charCase) {
    if (charCase == ecNormal)
        return text;
    QString result = text;
    for (QChar& c : result)
        c = charCase == ecUpperCase ? c.toUpper() : c.toLower();
    return result;
}
