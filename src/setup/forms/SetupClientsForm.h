#pragma once

#include "setup/forms/SetupListView.h"
#include "setup/forms/SetupScreenContext.h"

#include <memory>

class QCheckBox;
class TSetupDM;

// "Clients": the client list, active clients only until the box is
// unchecked. New and changed clients go through the client editor of the
// company's currency mode; the list reads its rows again afterwards.
class TSetupClientsForm : public SetupListView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 31000;

    explicit TSetupClientsForm(const SetupScreenContext &context, QWidget *parent = nullptr);
    ~TSetupClientsForm() override;

    QCheckBox *ActiveCheckBox;

    void ActiveCheckBoxClick();
    void NewClient();
    void EditCurrentClient();
    void DeleteCurrentClient();
    // Reads the clients again and returns to the client `id`.
    void ReopenClients(qint64 id = 0);

protected:
    void anchorClick(const QString &anchor) override;
    void editCurrent() override { EditCurrentClient(); }
    void refresh() override { ReopenClients(currentRecord().integer(QStringLiteral("ID"))); }

private:
    SetupScreenContext m_context;
    std::unique_ptr<TSetupDM> m_setup;
};
