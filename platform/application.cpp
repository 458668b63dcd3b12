#include "application.h"

#include "dialogs.h"
#include "sysutils.h"

#include <QFileInfo>
#include <QSessionManager>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#include <memory>
#endif

namespace {
bool& terminated() {
    static bool flag = false;
    return flag;
}
bool& sessionEnding() {
    static bool flag = false;
    return flag;
}

QString className(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return QString::fromLatin1(own->ClassName());
    const char* raw = typeid(error).name();
#if defined(__GNUG__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        return QString::fromLatin1(demangled.get());
#endif
    return QString::fromLatin1(raw);
}
} // namespace

QString ErrorMessage(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->Message();
    return QString::fromUtf8(error.what());
}

bool RunShowingErrors(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& error) {
        ShowErrorBox(ErrorMessage(error));
    }
    return false;
}

void ApplicationTerminate() {
    terminated() = true;
    QCoreApplication::exit(0);
}

bool ApplicationTerminated() {
    return terminated();
}

void ResetApplicationTerminated() {
    terminated() = false;
    sessionEnding() = false;
}

bool TSessionEndGuard::SessionEnding() {
    return sessionEnding();
}

bool TSessionEndGuard::eventFilter(QObject* watched, QEvent* event) {
    // The desktop's end request reaches the application as a Quit event,
    // which would otherwise close every window, running its close handler.
    if (watched == qApp && event->type() == QEvent::Quit) {
        sessionEnding() = true;
        ApplicationTerminate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The main window's close ends the program itself (or does not, when
    // its close handler fails); the last window going is no reason.
    setQuitOnLastWindowClosed(false);
    installEventFilter(new TSessionEndGuard(this));
#ifndef QT_NO_SESSIONMANAGER
    // Nothing to save for the session: the settings are written only when
    // the user closes the main window.
    connect(this, &QGuiApplication::commitDataRequest, this,
            [](QSessionManager&) { sessionEnding() = true; });
#endif
}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject* receiver, QEvent* event) {
    return RunShowingErrors([&] { return QApplication::notify(receiver, event); });
}

int TApplication::Run() {
    if (ApplicationTerminated())
        return 0;
    return exec();
}

QString FatalErrorText(const std::exception& error) {
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QStringLiteral("Exception %1 dans le module %2.\n%3")
        .arg(className(error), module, ErrorBoxText(ErrorMessage(error)));
}

void ShowFatalError(const std::exception& error) {
    TDialogRequest request;
    request.type = TMsgDlgType::mtError;
    request.caption = QStringLiteral("Erreur d'application");
    request.text = FatalErrorText(error);
    request.buttons = {{QStringLiteral("OK"), mrOk}};
    request.escapeResult = mrOk;
    ShowDialog(request);
}
