#pragma once

#include "setup/forms/EditClientsForm.h"

// The client editor of a multi-currency company: the client's default
// currency on "Billing", the phone list edited directly in a data grid
// (whose edits Cancel drops without asking), and the tabs in their own order.
class TEditClientsWithCurrencyForm : public TEditClientsForm
{
    Q_OBJECT
public:
    explicit TEditClientsWithCurrencyForm(const SetupScreenContext &context, QWidget *parent = nullptr)
        : TEditClientsForm(context, true, parent)
    {
        setObjectName(QStringLiteral("EditClientsWithCurrencyForm"));
    }
};
