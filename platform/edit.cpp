#include "edit.h"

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
