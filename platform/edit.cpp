#include "edit.h"

#include <QFocusEvent>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>
#include <limits>

// Every change of the text passes here before the field takes it: what the
// user brings in keeps its first line only, and every letter takes the
// field's case, typed, pasted and written alike. The line edit takes the
// text the validator hands back.
class TEdit::Validator : public QValidator {
public:
    explicit Validator(TEdit* edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString& input, int& pos) const override {
        if (m_edit->m_userInput > 0)
            KeepFirstLineOfInput(m_edit->m_shownText, input, pos);
        input = ApplyCharCase(input, m_edit->m_charCase);
        return Acceptable;
    }

private:
    TEdit* m_edit;
};

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new Validator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_shownText = text;
        // Written by code: the start of the text shows, not its end.
        if (m_userInput == 0)
            setCursorPosition(0);
    });
}

// What the user does to the text (typing, pasting, undoing, dropping, the
// field's menu) passes through these; a change outside them was written by
// code.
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

// The field's menu runs to its end here, so that what its entries do
// (paste, undo, delete) is the user's doing.
void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    const QPointer<TEdit> self(this);
    ++m_userInput;
    menu->exec(event->globalPos());
    if (!self)
        return; // gone, and its menu with it
    --m_userInput;
    delete menu;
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

void TEdit::KeepFirstLineOfInput(const QString& before, QString& text, int& cursor) {
    // The text put in ends at the cursor; the field's own text follows it.
    // It starts at the latest where the new text parts from the old one, so
    // a line break before that point is the field's own.
    const qsizetype end = std::clamp<qsizetype>(cursor, 0, text.size());
    const qsizetype common = std::min(before.size(), end);
    qsizetype start = 0;
    while (start < common && before[start] == text[start])
        ++start;
    for (qsizetype i = start; i < end; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            text.remove(i, end - i);
            cursor = int(i);
            return;
        }
    }
}
