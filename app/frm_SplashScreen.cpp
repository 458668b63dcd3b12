#include "frm_SplashScreen.h"

#include "forms.h"
#include "resources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

TSplashScreen* SplashScreen = nullptr;

TSplashScreen::TSplashScreen(QWidget* parent) : QWidget(parent) {
    InitFormResources();
    setupUi(this);
    FinishWindowDefinition(this);
    // No frame and no title bar.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    adjustSize();
    // The definition asks for the window to show itself, centred, as soon as
    // it exists.
    CenterOnPrimaryScreen(this);
    show();
}

void TSplashScreen::PaintNow() {
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    repaint();
}
