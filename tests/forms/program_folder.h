// What the main window's tests stand on: a program folder of their own, boxes
// answered without a person, addresses caught before any browser.
#pragma once

#include "dialogs.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QStringList>
#include <deque>

class QWidget;
#include <functional>

// A temporary folder that the program runs from: the program folder, the
// settings file beside the program and the screen's work area all point into
// it while the object lives.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // The folder, without a trailing "/".
    QString Path() const { return m_dir.path(); }
    // The program's path (never created) and its settings file.
    QString ExePath() const { return Path() + QStringLiteral("/cisbrowser"); }
    QString IniPath() const { return Path() + QStringLiteral("/cisbrowser.INI"); }
    // Writes `bytes` into the file `name` of the folder; returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const;
    // The settings file's bytes, empty when it does not exist.
    QByteArray IniBytes() const;

private:
    QTemporaryDir m_dir;
};

// Answers every box in place of a person, in order, and keeps what each box
// would have shown. With no answer queued, a box gets its default button;
// an answer of mrNone stands for Esc or the box's close button.
class DialogRecorder {
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    QList<TDialogRequest> boxes;
    std::deque<TModalResult> answers;
    // Runs as each box would show, before it is answered (to look at the
    // window or the cursor while the box is up).
    std::function<void(const TDialogRequest&)> onBox;

private:
    TDialogHook m_previous;
};

// Catches every http and https address handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    QList<QUrl> urls;
    // The addresses as the browser would get them (fully encoded).
    QStringList Addresses() const;

public slots:
    void open(const QUrl& url);
};

// Drags local files onto `window` and drops them over `over`, as the
// desktop's drag does (enter, move, drop, through the window's handle), then
// lets the window handle the drop. Returns whether the window took the drop.
bool DropFiles(QWidget* window, QWidget* over, const QStringList& paths);
