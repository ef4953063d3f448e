#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

class TDebugDM;
class TKVAcctDM;

// The screens the program makes without the screen registry: the dialogs
// and windows its screens open themselves, by class name. With the
// registry's screens they are every screen a person can reach.
namespace programscreens {

using Factory = std::function<QObject *()>;

QMap<QString, Factory> opened(TKVAcctDM &kv, TDebugDM *debug);

} // namespace programscreens
