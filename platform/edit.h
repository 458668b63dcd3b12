// A one-line edit field: a line edit with a letter-case setting and no
// length limit. A text written by code shows from its start, as a text
// typed by the user shows around the cursor.
//
// The field holds one line: a text that the user brings in (pasted by any
// means, dropped) keeps only what stands before its first line break, CR or
// LF; the rest of it is dropped. What code writes into the field is kept as
// it is written.
//
// The field keeps its selection when the focus leaves it, so that a button
// or a menu can still act on the selected text; while the field has no
// focus, its selection shows in the inactive highlight. The keyboard's focus
// (Tab, Shift+Tab, a shortcut) selects the whole text, and a click places the
// cursor.
#pragma once

#include <QLineEdit>

class TEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TEditCharCase CharCase READ CharCase WRITE setCharCase)
public:
    // What becomes of each letter typed, pasted or written into the field.
    enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
    Q_ENUM(TEditCharCase)

    explicit TEdit(QWidget* parent = nullptr);

    TEditCharCase CharCase() const { return m_charCase; }
    void setCharCase(TEditCharCase charCase);

    // Each UTF-16 unit mapped on its own, so the text keeps its length:
    // accents stay (é becomes É), ß stays ß.
    static QString ApplyCharCase(const QString& text, TEditCharCase charCase);

    // The user's change of the field's text from `before` to `text`, with
    // the cursor at `cursor` just after the text put in, reduced to what
    // the field keeps: the text put in only up to its first line break.
    // Line breaks of `before` (written by code) stay. The cursor follows.
    static void KeepFirstLineOfInput(const QString& before, QString& text, int& cursor);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void initStyleOption(QStyleOptionFrame* option) const override;

private:
    class Validator;
    bool showsKeptSelection() const { return !hasFocus() && hasSelectedText(); }

    TEditCharCase m_charCase = ecNormal;
    int m_userInput = 0; // inside a user's action on the text
    QString m_shownText; // the text as of the last change
};
