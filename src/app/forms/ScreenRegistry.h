#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// How the main window, the Getting Started page and the views make the
// screens of the program: by class name, through a factory each screen
// registers once (see registerProgramScreens). A command whose screen is not
// registered tells the user it is not available yet.
//
// What the openers rely on, besides the class name:
// - a docked or windowed screen is a QWidget, a modal one a QDialog;
// - a dialog's Boolean result is a Qt property of its own name, read after
//   it closed: `Updated` (version update), `Completed` (first-run wizard);
// - calls the main window makes on a new screen are Q_INVOKABLE methods:
//   `NewTimeLogForEmployee(int empId, QDate date)` (time-log dialog),
//   `ShowFor(...)` (A/R print dialogs), `PrintTestInvoice()` (test invoice),
//   `Preview()` (list reports).
class ScreenRegistry
{
public:
    using Factory = std::function<QObject *()>;

    static ScreenRegistry &instance();

    void add(const QString &className, Factory factory);
    // A screen built with no arguments, under its own class name.
    template<class T>
    void add()
    {
        add(QString::fromLatin1(T::staticMetaObject.className()), [] { return new T; });
    }
    void remove(const QString &className);
    bool has(const QString &className) const { return m_factories.contains(className); }
    // Every registered class name, sorted.
    QStringList classNames() const;
    Factory factory(const QString &className) const { return m_factories.value(className); }
    // A new instance, or none when the class is not registered.
    QObject *create(const QString &className) const;

private:
    QHash<QString, Factory> m_factories;
};

// The one list of the program's screens, kept by the shell above every
// subsystem; the program calls it once at start.
void registerProgramScreens();

// Puts a factory in place for the life of the object and restores what was
// there before (for tests that stand in for screens not built yet).
class ScopedScreen
{
public:
    ScopedScreen(const QString &className, ScreenRegistry::Factory factory);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen &) = delete;
    ScopedScreen &operator=(const ScopedScreen &) = delete;

private:
    QString m_className;
    ScreenRegistry::Factory m_saved;
};
