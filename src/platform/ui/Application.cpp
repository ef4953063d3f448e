#include "platform/ui/Application.h"

#include "platform/ui/Messages.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ui {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
#ifdef __GLIBC__
    // Each window's pixel buffers are a few megabytes. With this much room
    // kept free at the top of the heap, the next window's buffers reuse
    // pages already mapped instead of fresh ones that fault in page by page,
    // which cost an empty view several times its drawing.
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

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
