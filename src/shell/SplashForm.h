#pragma once

#include <QWidget>

// The picture shown while the program starts.
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);
    // A line along the picture's foot saying what the start waits for (a
    // server that may be slow to answer), painted at once.
    void showWaiting(const QString &text);
};
