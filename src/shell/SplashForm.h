#pragma once

#include <QWidget>

// The picture shown while the program starts.
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);
};
