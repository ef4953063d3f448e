#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TDebugDM;
class TKVAcctDM;
class TMenuForm;
class TestEnv;

// The program started on its sample company as main starts it, in a
// program folder of its own: resources and screens registered, the start-up
// and debug modules, nothing docked, no login; with `mainWindow` also the
// main window after its first activation (not shown).
struct SampleProgram
{
    explicit SampleProgram(bool mainWindow);
    ~SampleProgram();
    // The run ended as the program ends it (the main window closed, its
    // settings written) and the next one started in the same program
    // folder, as the first was.
    void startAgain();
    SampleProgram(const SampleProgram &) = delete;
    SampleProgram &operator=(const SampleProgram &) = delete;

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TKVAcctDM> kv;
    std::unique_ptr<TDebugDM> debug;
    std::unique_ptr<TMenuForm> menu;

private:
    void start(bool mainWindow);
};

// The screens the program makes without the screen registry: the dialogs
// and windows its screens open themselves, by class name. With the
// registry's screens they are every screen a person can reach.
namespace programscreens {

using Factory = std::function<QObject *()>;

QMap<QString, Factory> opened(TKVAcctDM &kv, TDebugDM *debug);

} // namespace programscreens
