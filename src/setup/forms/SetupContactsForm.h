#pragma once

#include "setup/forms/SetupListView.h"
#include "setup/forms/SetupScreenContext.h"

#include <memory>

// "Contacts": every contact with the name of its client (empty for a
// contact without one), in contact and client name order.
class TSetupContactsForm : public SetupListView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 32000;

    explicit TSetupContactsForm(const SetupScreenContext &context, QWidget *parent = nullptr);
    ~TSetupContactsForm() override;

    void NewContact();
    void EditCurrentContact();
    // Deletes the contact with its phones; a failure is reported here. The
    // list is read again whatever the answer.
    void DeleteCurrentContact();
    void ReopenContacts(qint64 id = 0);

protected:
    void anchorClick(const QString &anchor) override;
    void editCurrent() override { EditCurrentContact(); }
    void refresh() override { ReopenContacts(currentRecord().integer(QStringLiteral("ID"))); }

private:
    SetupScreenContext m_context;
    std::unique_ptr<TSetupDM> m_setup;
};
