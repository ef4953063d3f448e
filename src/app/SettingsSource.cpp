/*
 * Remembers the settings generation last seen on the data module, so changed() reports each new
 * generation once; a destroyed module reads as no change.
 */
#include "app/SettingsSource.h"

#include "app/KVAcctDM.h"

SettingsSource::SettingsSource(TKVAcctDM &acct) : m_acct(&acct)
{
    acct.RefreshSettingsIfChanged();
    m_seen = acct.SettingsGeneration();
}

TKVAcctDM *SettingsSource::acct() const
{
    // QPointer turns null once the module is destroyed, so every caller checks the result.
    return static_cast<TKVAcctDM *>(m_acct.data());
}

bool SettingsSource::changed()
{
    TKVAcctDM *source = acct();
    if (!source)
        return false;
    source->RefreshSettingsIfChanged();
    if (source->SettingsGeneration() == m_seen)
        return false;
    m_seen = source->SettingsGeneration();
    return true;
}

void SettingsSource::whenCurrenciesChange(QObject *receiver, const std::function<void()> &follow) const
{
    TKVAcctDM *source = acct();
    if (!source)
        return;
    // The lambda holds the raw module pointer, while the connection lives as long as both ends do.
    QObject::connect(source, &TKVAcctDM::CurrenciesChanged, receiver, [source, follow] {
        // Said after a company was closed: nothing of it is read any more.
        if (source->CompanyIsOpen())
            follow();
    });
}
