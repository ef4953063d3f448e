#include "shell/SplashForm.h"

#include "platform/ui/FormUtils.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TSplashForm::TSplashForm(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    ui::markNotAForm(this);
    setFixedSize(450, 251);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/images/splash.jpg")));
    picture->setGeometry(rect());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
