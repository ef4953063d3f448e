/*
 * Keeps a single Link in a function-local static. setLink replaces it whole, and each forwarder
 * calls its function only when that function is set, so unset ones do nothing.
 */
#include "app/forms/MainWindowLink.h"

namespace mainwindow {
namespace {

Link &current()
{
    static Link link;
    return link;
}

} // namespace

void setLink(Link link)
{
    current() = std::move(link);
}

void openDockedAnew(const QString &className, const QString &caption, const QString &focus)
{
    if (current().openDockedAnew)
        current().openDockedAnew(className, caption, focus);
}

void timerStarted()
{
    if (current().timerStarted)
        current().timerStarted();
}

void timersClosed()
{
    if (current().timersClosed)
        current().timersClosed();
}

} // namespace mainwindow
