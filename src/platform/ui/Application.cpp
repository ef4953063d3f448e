#include "platform/ui/Application.h"

#include "platform/ui/Messages.h"

namespace ui {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Messages::showUnhandled(e);
    }
    return false;
}

} // namespace ui
