// The splash window: the logo over "Chargement de la base de données ...",
// borderless and centred, on the screen while the program starts.
#pragma once

#include "ui_frm_SplashScreen.h"

#include <QWidget>

class TSplashScreen : public QWidget, public Ui::SplashScreen {
    Q_OBJECT
public:
    // Built from its definition and shown, centred on the primary screen,
    // as its construction ends.
    explicit TSplashScreen(QWidget* parent = nullptr);

    // Paints the window at once, without the event loop: waits until the
    // window system shows the window (handling no input meanwhile), then
    // paints it.
    void PaintNow();
};

// The splash window, from its creation to its release at start-up.
extern TSplashScreen* SplashScreen;
