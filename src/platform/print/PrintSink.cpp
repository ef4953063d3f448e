/*
 * Holds one process-wide print sink and one message handler. The sink's layout hooks do nothing by
 * default, and LayoutProgress never cancels. Messages go to the warning log when no handler is
 * set.
 */
#include "platform/print/PrintSink.h"

#include <QtGlobal>

namespace {
TPrintSink *g_sink = nullptr;

TPrintMessageHandler &handler()
{
    static TPrintMessageHandler h;
    return h;
}
} // namespace

void TPrintSink::LayoutStarted(TPrintObject &) {}

bool TPrintSink::LayoutProgress(TPrintObject &, int)
{
    return true;
}

void TPrintSink::LayoutEnded(TPrintObject &) {}

TPrintSink *PrintSink()
{
    return g_sink;
}

TPrintSink *SetPrintSink(TPrintSink *sink)
{
    TPrintSink *old = g_sink;
    g_sink = sink;
    return old;
}

TPrintMessageHandler SetPrintMessageHandler(TPrintMessageHandler h)
{
    // The old handler is moved out first and handed back, so a caller can restore it later.
    TPrintMessageHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void ShowPrintMessage(const QString &text)
{
    if (handler())
        handler()(text);
    else
        qWarning("%s", qPrintable(text));
}
