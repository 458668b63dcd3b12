// The main window.
#pragma once

#include <QMainWindow>

class TForm_CIS : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm_CIS(QWidget* parent = nullptr);
};
