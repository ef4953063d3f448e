/*
 * Counts the page stores alive in a process-wide atomic, so a check can see that a finished report
 * freed its pages. Pages are appended in order, commands go to the last page, and m_added only
 * ever grows.
 */
#include "platform/print/PrintCommands.h"

#include <atomic>

namespace {
std::atomic<int> g_alive{0};
} // namespace

TMWPages::TMWPages()
{
    ++g_alive;
}

TMWPages::~TMWPages()
{
    --g_alive;
}

int TMWPages::Alive()
{
    return g_alive;
}

void TMWPages::AddPage()
{
    m_pages.push_back(std::make_unique<TMWPageList>());
    ++m_added;
}

void TMWPages::AddCommand(std::unique_ptr<TMWPrintCommand> command)
{
    if (!m_pages.empty())
        m_pages.back()->Add(std::move(command));
}

const TMWPageList *TMWPages::GetPage(int pageNo) const
{
    if (pageNo < 1 || pageNo > int(m_pages.size()))
        return nullptr;
    return m_pages[size_t(pageNo - 1)].get();
}
