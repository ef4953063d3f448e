/*
 * Shows the start-up picture in a frameless splash window centred on the primary screen, and on
 * request lays a plain-text waiting line over its bottom 40 pixels. showWaiting finds that line by
 * object name and creates it only on the first call, so later calls just change its text.
 */
#include "shell/SplashForm.h"

#include "platform/ui/FormUtils.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TSplashForm::TSplashForm(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    ui::markNotAForm(this);
    // The picture label is given the whole client rect, so the fixed size is also the picture's
    // shown size.
    setFixedSize(450, 251);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/images/splash.jpg")));
    picture->setGeometry(rect());
    // Subtracting the widget's own centre from the screen's centre gives the top-left at which
    // both centres meet; without a primary screen the window stays where Qt places it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashForm::showWaiting(const QString &text)
{
    auto *label = findChild<QLabel *>(QStringLiteral("WaitingLabel"));
    if (!label) {
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("WaitingLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 220); color: black; padding: 3px"));
        label->setGeometry(0, height() - 40, width(), 40);
    }
    label->setText(text);
    label->show();
    // repaint paints at once instead of scheduling a paint as update does, so the text shows even
    // while start-up keeps the event loop busy.
    repaint();
}
