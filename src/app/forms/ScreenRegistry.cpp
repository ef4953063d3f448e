/*
 * Keeps one process-wide table from class name to factory: add replaces any factory already under
 * that name, create gives nullptr for a name without one, and ScopedScreen swaps in a factory for
 * its own lifetime.
 */
#include "app/forms/ScreenRegistry.h"

ScreenRegistry &ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(const QString &className, Factory factory)
{
    m_factories.insert(className, std::move(factory));
}

void ScreenRegistry::remove(const QString &className)
{
    m_factories.remove(className);
}

QStringList ScreenRegistry::classNames() const
{
    QStringList names = m_factories.keys();
    names.sort();
    return names;
}

QObject *ScreenRegistry::create(const QString &className) const
{
    const Factory f = m_factories.value(className);
    return f ? f() : nullptr;
}

// The earlier factory is read before add overwrites it; an empty one means the name had none, and
// the destructor then removes the name rather than leaving the temporary factory behind.
ScopedScreen::ScopedScreen(const QString &className, ScreenRegistry::Factory factory)
    : m_className(className), m_saved(ScreenRegistry::instance().factory(className))
{
    ScreenRegistry::instance().add(className, std::move(factory));
}

ScopedScreen::~ScopedScreen()
{
    if (m_saved)
        ScreenRegistry::instance().add(m_className, m_saved);
    else
        ScreenRegistry::instance().remove(m_className);
}
