#pragma once

#include <QPointer>
#include <QtGlobal>
#include <functional>

class QObject;
class TKVAcctDM;

// Where a copy of the company's settings came from (the start-up data
// module), so that the copy can follow a change: a data module asks
// changed() at the start of an entry or a posting and takes the settings
// anew when it says so. A copy made by hand (a test's) has no source and
// never changes.
class SettingsSource
{
public:
    SettingsSource() = default;
    // Brings the module's settings up to date first, so that a copy made
    // now is current.
    explicit SettingsSource(TKVAcctDM &acct);

    // True once for each change of the settings since this source was made
    // or last said so, another program's change included (asked of the
    // module, TKVAcctDM::RefreshSettingsIfChanged). acct() then holds them.
    bool changed();
    TKVAcctDM *acct() const;
    // Runs `follow` on each change of the company's currencies the module
    // tells of (TKVAcctDM::CurrenciesChanged) while `receiver` lives: an
    // open window takes them at once. Nothing for a copy without a source.
    void whenCurrenciesChange(QObject *receiver, const std::function<void()> &follow) const;

private:
    QPointer<QObject> m_acct;
    quint64 m_seen = 0;
};
