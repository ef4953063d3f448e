/*
 * Builds the vendor editor's grid of bound controls and starts it on a new or existing vendor
 * through the shared people editor. The constructor lays out one label-and-control row per field,
 * each bound to a column of the editor's VendorsTbl. The currency choice is added only when
 * withCurrency is set. NewVendor and EditVendor hand over to runNew and runEdit, which put the row
 * into edit, bind the tagged controls and call rowLoaded before the dialog runs modally.
 */
#include "setup/forms/EditVendorsForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/WindowOpening.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/HelpWindow.h"
#include "setup/SetupDM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Passed to PeopleEditForm as the table selector: it picks VendorsTbl out of the editor's own data
// module once that module exists.
SetupTable *vendors(TSetupDM &dm)
{
    return &dm.VendorsTbl;
}

} // namespace

TEditVendorsForm::TEditVendorsForm(TKVAcctDM &kvacct, bool withCurrency, QWidget *parent)
    : PeopleEditForm(kvacct, vendors, parent)
{
    setObjectName(withCurrency ? QStringLiteral("EditVendorsWithCurrencyForm") : QStringLiteral("EditVendorsForm"));
    setWindowTitle(QStringLiteral("Vendor"));
    ui::setHelpContext(this, HelpContext);

    auto *grid = new QGridLayout(this);
    int row = 0;
    // Puts w in column 1 of the current grid row and moves on to the next row; an empty text
    // leaves column 0 blank, so continuation lines sit under the first line's label.
    auto line = [&](const QString &text, QWidget *w) {
        if (!text.isEmpty()) {
            auto *l = new QLabel(text, this);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(l, row, 0);
        }
        grid->addWidget(w, row++, 1);
        return w;
    };

    ActiveCheckBox = new QCheckBox(QStringLiteral("Active"), this);
    ActiveCheckBox->setObjectName(QStringLiteral("ActiveCheckBox"));
    // Tag 1 puts the box among the controls that bind() attaches to the row source.
    ui::setTag(ActiveCheckBox, 1);
    ui::setDataField(ActiveCheckBox, QStringLiteral("Active"));
    line(QString(), ActiveCheckBox);
    VenNameEdit = fieldEdit(QStringLiteral("VenName"));
    line(QStringLiteral("Name:"), VenNameEdit);
    // Five address lines, Addr1 to Addr5, labelled only on the first.
    for (int i = 1; i <= 5; ++i)
        line(i == 1 ? QStringLiteral("Address:") : QString(), fieldEdit(QStringLiteral("Addr%1").arg(i)));
    line(QStringLiteral("Phone(s):"), fieldEdit(QStringLiteral("PhoneNo")));
    line(QString(), fieldEdit(QStringLiteral("PhoneNo2")));
    line(QString(), fieldEdit(QStringLiteral("PhoneNo3")));
    FaxEdit = fieldEdit(QStringLiteral("BeeperNo"));
    FaxEdit->setObjectName(QStringLiteral("FaxEdit"));
    line(QStringLiteral("FAX:"), FaxEdit);
    line(QStringLiteral("Cell:"), fieldEdit(QStringLiteral("CellNo")));
    line(QStringLiteral("EMail Address:"), fieldEdit(QStringLiteral("EMailAddr")));
    CommentsMemo = memo(QStringLiteral("Comments"), QStringLiteral("CommentsMemo"));
    line(QStringLiteral("Comments:"), CommentsMemo);
    if (withCurrency) {
        CurrencyComboBox = currencyChoice(QStringLiteral("DefaultCurrencyId"));
        line(QStringLiteral("Currency:"), CurrencyComboBox);
    }
    // The buttons take the row after the last field and span both columns.
    addButtons(grid, row, 2);
    // The dialog takes its layout's size and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

int TEditVendorsForm::NewVendor()
{
    // The defaults go into the appended buffer before binding, so the controls open showing them;
    // DefaultCurrencyId is set even when no currency choice is shown.
    return runNew([this](db::EditBuffer &row) {
        row.setValue(QStringLiteral("Active"), true);
        row.setValue(QStringLiteral("DefaultCurrencyId"), kvacct().BaseCurrencyId);
    });
}

void TEditVendorsForm::rowLoaded()
{
    ui::focusForTyping(VenNameEdit);
}

int TEditVendorsForm::EditVendor(qint64 id, const QString &name)
{
    // A vendor that is gone is reported and Rejected comes back without the dialog being shown.
    return runEdit(id, name);
}
