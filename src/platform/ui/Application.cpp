#include "platform/ui/Application.h"

#include "platform/print/PrintSink.h"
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
    // A view's rows are held by column, each column a vector that doubles
    // as rows come in: a year of time logs is some forty vectors of up to a
    // megabyte or two. Left to itself the heap maps each such block afresh
    // and unmaps it when it is outgrown, so every load faults its columns
    // in page by page (a third or more of the time of loading a year).
    // Blocks up to 32 MB come from the heap instead and go back to it, and
    // up to 64 MB left free at its top stays mapped for the next load.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Messages::showUnhandled(e);
    } catch (const TReportCancelled &) {
        // A report the person cancelled while it was laid out: nothing to
        // say, its pages are gone.
    }
    return false;
}

} // namespace ui
