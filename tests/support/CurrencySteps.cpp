/*
 * Drives the currency, company and client screens as a user would. Each step installs a
 * ui::ScopedModalRunner whose callback fills in and confirms the dialog the form opens, rejecting
 * any other dialog. It then calls the form method that opens the dialog, and reports success from
 * the dialog's result or from the database.
 */
#include "CurrencySteps.h"

#include "Clicks.h"
#include "ExpectedDialog.h"
#include "RegionTyping.h"
#include "app/KVAcctDM.h"
#include "app/forms/EditCompanyForm.h"
#include "platform/db/Database.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditClientsWithCurrencyForm.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/SetupScreenContext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace currencysteps {

bool switchMultiCurrency(TKVAcctDM &kv)
{
    const bool before = kv.MultiCurrencyFlag;
    TEditCompanyForm company(kv, 2);
    company.show();
    if (!QTest::qWaitForWindowExposed(&company) || !clicks::clickChild(&company, "MultiCurrencyCheckBox")
        || !clicks::clickChild(&company, "OkBtn"))
        return false;
    // Success needs the dialog accepted and the flag flipped, so an OK that left the setting
    // unchanged counts as a failure.
    return company.result() == QDialog::Accepted && kv.MultiCurrencyFlag != before;
}

int addCurrency(TKVAcctDM &kv, const QString &descr, const QString &symbol, const QString &rate)
{
    {
        // The runner sits in an inner block, so it lives only while NewCurrency runs and is gone
        // before the database lookup.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *form = expectedDialog<TEditCurrencyForm>(d);
            if (!form)
                return int(QDialog::Rejected);
            clicks::typeInto(form->DescrEdit, descr);
            clicks::typeInto(form->SymbolEdit, symbol);
            // The rate is turned into the region's digits before typing; for example, "0.7843" is
            // typed with the region's decimal sign.
            clicks::typeInto(form->ExchangeRateEdit, regional(rate));
            clicks::click(form->OkBtn);
            return d->result();
        });
        TEditCurrencyForm currency(kv);
        if (!currency.NewCurrency())
            return 0;
    }
    // The new ID is looked up by description, and the result is 0 when no row has that
    // description.
    const auto row = kv.KVAcctDatabase.db().queryOne(QStringLiteral("SELECT ID FROM Currency WHERE Descr = ?"), {descr});
    return row ? row->id(QStringLiteral("ID")) : 0;
}

bool editCurrency(TKVAcctDM &kv, int id, const std::function<void(TEditCurrencyForm &)> &change)
{
    // The current description is read first because EditCurrency takes it along with the id.
    const QString descr =
        kv.KVAcctDatabase.db().scalar(QStringLiteral("SELECT Descr FROM Currency WHERE ID = ?"), {id}).toString();
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *form = expectedDialog<TEditCurrencyForm>(d);
        if (!form)
            return int(QDialog::Rejected);
        change(*form);
        clicks::click(form->OkBtn);
        return d->result();
    });
    TEditCurrencyForm editor(kv);
    return editor.EditCurrency(id, descr);
}

bool changeRate(TKVAcctDM &kv, int id, const QString &rate)
{
    return editCurrency(kv, id, [&](TEditCurrencyForm &form) { clicks::typeInto(form.ExchangeRateEdit, regional(rate)); });
}

bool giveClientCurrency(TKVAcctDM &kv, int cltId, const QString &cltName, const QString &currencyDescr)
{
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *editor = expectedDialog<TEditClientsForm>(d);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show();
        auto *combo = editor->findChild<QComboBox *>("CurrencyCombo");
        // The combo may sit on a page that is not shown. The dialog is rejected when the combo is
        // missing, its page cannot be shown, or the currency is not in its list.
        if (!combo || !clicks::showPageOf(combo) || !clicks::chooseItem(combo, currencyDescr))
            return int(QDialog::Rejected);
        clicks::click(editor->OkBtn);
        return editor->result();
    });
    TEditClientsWithCurrencyForm editor(SetupScreenContext::from(kv));
    return editor.EditClient(cltId, cltName) == QDialog::Accepted;
}

} // namespace currencysteps
