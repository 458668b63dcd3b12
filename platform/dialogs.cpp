#include "dialogs.h"

#include "activation.h"
#include "forms.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>

namespace {
TDialogHook& dialogHook() {
    static TDialogHook hook;
    return hook;
}

QPointer<QWidget>& mainForm() {
    static QPointer<QWidget> form;
    return form;
}

// A message box that belongs to a window of the program: the window system
// keeps it above that window and gives the keyboard back to it when the box
// closes. It is placed as a box of no window, centred on the screen: Qt
// would centre a box over its owner, whether that is its parent widget or
// its transient parent when it is placed, so the owner becomes the
// transient parent only once the box has its place, before it is mapped.
//
// The box is centred as the main window is, whole frame in the middle of
// the primary screen (see TFirstPlacement): once QMessageBox has given it
// its final size, and again as the window system tells its frame. Qt's own
// placement of a dialog takes a frame it guesses when none is known yet (a
// box shown before its frame exists would stand tens of pixels too high).
//
// A box that the person answers gives the keyboard back to its owner, as a
// box of the window system's own does. Most window managers do that by
// themselves when an owned window goes; others give the keyboard back to
// whichever program had it before the box came (icewm: after a drop, the
// file manager the file came from), and the person's next keys would go
// there. The owner is therefore made active through the window manager, as
// the answer to the person's key or click in the box. And a busy window
// manager may take a moment to do either: the box hands the keyboard to its
// owner itself as it goes, so that the keys typed meanwhile reach the owner.
class TOwnedMessageBox : public QMessageBox {
public:
    explicit TOwnedMessageBox(QWidget* owner) : m_owner(owner) {}

    // Gives the keyboard back to the owner when the person answered the box
    // while it had the keyboard.
    void ReturnKeyboardToOwner() const {
        if (m_answeredActive)
            ActivateForUser(m_owner);
    }

    void setVisible(bool visible) override {
        // Every answer hides the box, which then is no longer active.
        if (!visible && isVisible()) {
            m_answeredActive = isActiveWindow();
            if (m_answeredActive)
                HandKeyboardTo(m_owner);
        }
        QMessageBox::setVisible(visible);
    }

protected:
    void showEvent(QShowEvent* event) override {
        // QMessageBox gives the box its final size here, then QDialog places
        // it.
        QMessageBox::showEvent(event);
        if (!event->spontaneous())
            m_placement.Begin(this);
        if (m_owner && m_owner->windowHandle() && windowHandle())
            windowHandle()->setTransientParent(m_owner->windowHandle());
    }

    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        m_placement.WindowEvent(this, event);
        return handled;
    }

private:
    QPointer<QWidget> m_owner;
    bool m_answeredActive = false;
    TFirstPlacement m_placement;
};
} // namespace

TDialogHook SetDialogHook(TDialogHook hook) {
    TDialogHook old = std::move(dialogHook());
    dialogHook() = std::move(hook);
    return old;
}

void SetApplicationMainForm(QWidget* form) {
    mainForm() = form;
    WatchUserInput();
}

QWidget* ApplicationMainForm() {
    return mainForm();
}

QWidget* DialogOwner() {
    // A minimised window would take the box out of sight with it.
    const auto canOwn = [](QWidget* window) {
        return window && window->isVisible() && !window->isMinimized() &&
               window->windowType() != Qt::SplashScreen;
    };
    if (QWidget* active = QApplication::activeWindow(); canOwn(active))
        return active;
    if (QWidget* main = ApplicationMainForm(); canOwn(main))
        return main;
    return nullptr;
}

TModalResult ShowDialog(const TDialogRequest& asked) {
    TDialogRequest request = asked;
    request.owner = DialogOwner();
    if (dialogHook())
        return dialogHook()(request);

    TOwnedMessageBox box(request.owner);
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    box.setTextFormat(Qt::PlainText);
    switch (request.type) {
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgDlgType::mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    QList<QPushButton*> buttons;
    for (const TDialogButton& b : request.buttons)
        buttons.append(box.addButton(b.caption, QMessageBox::ActionRole));
    if (request.defaultIndex >= 0 && request.defaultIndex < buttons.size())
        box.setDefaultButton(buttons[request.defaultIndex]);
    for (int i = 0; i < buttons.size(); ++i) {
        if (request.buttons[i].result == request.escapeResult) {
            box.setEscapeButton(buttons[i]);
            break;
        }
    }
    WatchUserInput();
    box.exec();
    box.ReturnKeyboardToOwner();
    const int index = buttons.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    return index >= 0 ? request.buttons[index].result : request.escapeResult;
}

QString ApplicationTitleFor(const QString& exePath, bool windowsRules) {
    qsizetype cut = exePath.lastIndexOf(QLatin1Char('/'));
    if (windowsRules)
        cut = std::max(cut, exePath.lastIndexOf(QLatin1Char('\\')));
    QString name = exePath.mid(cut + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ApplicationTitle() {
#ifdef Q_OS_WIN
    const bool windowsRules = true;
#else
    const bool windowsRules = false;
#endif
    return ApplicationTitleFor(QCoreApplication::applicationFilePath(), windowsRules);
}

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(const QString& message) {
    TDialogRequest request;
    request.type = TMsgDlgType::mtError;
    request.caption = ApplicationTitle();
    request.text = ErrorBoxText(message);
    request.buttons = {{QStringLiteral("OK"), mrOk}};
    request.escapeResult = mrOk;
    ShowDialog(request);
}
