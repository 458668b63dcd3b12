#include "application.h"

#include "dialogs.h"
#include "sysutils.h"

#include <QAction>
#include <QFileInfo>
#include <QMetaMethod>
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

// Stands between a signal and one handler of the handler's object (its
// parent), running the handler under RunShowingErrors.
class THandlerGuard : public QObject {
    Q_OBJECT
public:
    THandlerGuard(QObject* receiver, const QMetaMethod& handler)
        : QObject(receiver), m_handler(handler) {}

public slots:
    void run() {
        QObject* receiver = parent();
        // A signal that comes while the object is being destroyed finds no
        // handler any more.
        if (!receiver || !m_handler.enclosingMetaObject()->cast(receiver))
            return;
        RunShowingErrors([&] {
            m_handler.invoke(receiver, Qt::DirectConnection);
            return true;
        });
    }

private:
    QMetaMethod m_handler;
};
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

int GuardHandlerConnections(QObject* sender, QObject* receiver, const char* handler) {
    const QMetaObject* receiverMeta = receiver->metaObject();
    const int handlerIndex = receiverMeta->indexOfSlot(
        QMetaObject::normalizedSignature(QByteArray(handler) + "()").constData());
    if (handlerIndex < 0)
        return 0;
    const QMetaMethod handlerMethod = receiverMeta->method(handlerIndex);
    const QMetaObject* senderMeta = sender->metaObject();
    int guarded = 0;
    for (int i = 0; i < senderMeta->methodCount(); ++i) {
        const QMetaMethod signal = senderMeta->method(i);
        if (signal.methodType() != QMetaMethod::Signal)
            continue;
        // The signal's connection to the handler goes through a guard
        // instead.
        if (QObject::disconnect(sender, signal, receiver, handlerMethod)) {
            auto* guard = new THandlerGuard(receiver, handlerMethod);
            const QMetaMethod run =
                guard->metaObject()->method(guard->metaObject()->indexOfSlot("run()"));
            QObject::connect(sender, signal, guard, run, Qt::DirectConnection);
            ++guarded;
        }
    }
    return guarded;
}

bool ExecuteAction(QAction* action) {
    if (!action->isEnabled())
        return false;
    // The signal itself is delivered by Qt's core library, which lets an
    // error through cleanly.
    emit action->triggered(false);
    return true;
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

#include "application.moc"
