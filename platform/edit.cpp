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
