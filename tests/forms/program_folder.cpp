/*
 * Sets up what the main window's tests run against. ProgramFolder points the program path into a
 * temporary folder and fixes the work area for as long as it lives. DialogRecorder installs a
 * dialog hook that records each box and answers it from a queue. UrlCatcher registers itself as
 * the desktop's handler for http and https, so addresses are stored instead of opened. DropFiles
 * turns paths into file URLs and hands them to DragAndDrop. Each constructor changes process-wide
 * state that its destructor clears or gives back, so two live objects of the same kind would
 * overwrite each other's setting.
 */
#include "program_folder.h"

#include "drag_and_drop.h"
#include "kv32_ini.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMimeData>
#include <QWidget>
#include <QWindow>
#include <QFile>
#include <QSize>
#include <gtest/gtest.h>

ProgramFolder::ProgramFolder() {
    SetAppPathForTesting(ExePath());
    SetWorkAreaForTesting(QSize(1920, 1040));
}

ProgramFolder::~ProgramFolder() {
    SetAppPathForTesting(QString());
    SetWorkAreaForTesting(QSize());
}

QString ProgramFolder::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = Path() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return path;
}

QByteArray ProgramFolder::IniBytes() const {
    QFile file(IniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

DialogRecorder::DialogRecorder() {
    m_previous = SetDialogHook([this](const TDialogRequest& request) {
        boxes.append(request);
        if (onBox)
            onBox(request);
        if (!answers.empty()) {
            const TModalResult answer = answers.front();
            answers.pop_front();
            // A queued mrNone becomes the box's escape result, so a test can queue Esc among real
            // button answers.
            return answer == mrNone ? request.escapeResult : answer;
        }
        // Once the queue is empty, the default button answers only when its index is in range. An
        // index of -1, for example, falls through to the escape result.
        if (request.defaultIndex >= 0 && request.defaultIndex < request.buttons.size())
            return request.buttons[request.defaultIndex].result;
        return request.escapeResult;
    });
}

DialogRecorder::~DialogRecorder() {
    // Puts back the hook that was installed before this recorder's constructor ran.
    SetDialogHook(std::move(m_previous));
}

UrlCatcher::UrlCatcher() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

UrlCatcher::~UrlCatcher() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

QStringList UrlCatcher::Addresses() const {
    QStringList list;
    for (const QUrl& url : urls)
        list << QString::fromLatin1(url.toEncoded());
    return list;
}

void UrlCatcher::open(const QUrl& url) {
    urls.append(url);
}

bool DropFiles(QWidget* window, QWidget* over, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // The drop lands at the point 20, 20 inside `over`, mapped into the window. processEvents then
    // runs whatever the drop posted before the result is returned.
    const bool dropped = DragAndDrop(window, over->mapTo(window, QPoint(20, 20)), &data);
    QCoreApplication::processEvents();
    return dropped;
}
