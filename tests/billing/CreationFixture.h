#pragma once

#include "InvoiceFixture.h"
#include "billing/InvoiceScreenContext.h"
#include "billing/forms/InvoicePreviewForm.h"

#include "Clicks.h"

#include <QTableView>

// The invoice screens on the sample company.
struct CreationFixture : InvoiceFixture
{
    InvoiceScreenContext context(const QString &companyComments = QStringLiteral("Company thanks"))
    {
        InvoiceScreenContext c;
        c.company = &company.companyDatabase();
        c.billing = BillingContext::fromCompany(db());
        c.companyInvComments = companyComments;
        return c;
    }

    // Each row of a preview as "kind|description|amount|tax".
    static QStringList rows(const TInvoicePreviewForm &form)
    {
        QStringList out;
        for (int r = 0; r < form.rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(form.rowKind(r))
                       .arg(form.cellText(r, 2), form.cellText(r, 6), form.cellText(r, 7));
        return out;
    }

    static int rowOf(const TInvoicePreviewForm &form, int kind, int nth = 0)
    {
        for (int r = 0; r < form.rowCount(); ++r)
            if (form.rowKind(r) == kind && nth-- == 0)
                return r;
        return -1;
    }

    // Ticks or unticks a box with a click on its cell (the screen must be shown).
    static bool click(const TInvoicePreviewForm &form, int row, int col)
    {
        return clicks::clickCell(form.DataGrid, row, col);
    }

    std::optional<Record> invoice(int invNo)
    {
        return db().queryOne(QStringLiteral("SELECT * FROM Invoices WHERE InvNo = ?"), {invNo});
    }
};
