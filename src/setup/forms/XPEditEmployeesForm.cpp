/*
 * Builds the employee editor on PeopleEditForm: edits bound by field name to the employee table's
 * row, an Active box, an unbound rounding list and, in the currency twin, a currency list.
 * PeopleEditForm runs the dialog; rowLoaded moves the stored rounding code into the list and
 * beforePost writes the list's position back, so code and list meet only at those two points.
 */
#include "setup/forms/XPEditEmployeesForm.h"

#include "app/KVAcctDM.h"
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

// Gives PeopleEditForm the employee table of the setup data module it passes in.
SetupTable *employees(TSetupDM &dm)
{
    return &dm.EmployeeTbl;
}

} // namespace

// Positions are the stored codes: "Round to next 1/4 Hour" is position 4, so it is saved as code
// 4; reordering or inserting entries changes what saved codes mean.
QStringList TXPEditEmployeesForm::RoundingChoices()
{
    return {QStringLiteral("No Rounding"),
            QStringLiteral("Round to next Minute"),
            QStringLiteral("Round to next 5 Minutes"),
            QStringLiteral("Round to next 10 Minutes"),
            QStringLiteral("Round to next 1/4 Hour"),
            QStringLiteral("Round to next 1/2 Hour"),
            QStringLiteral("Round to next Hour"),
            QStringLiteral("Round to next 2 Hours"),
            QStringLiteral("Round to next 4 Hours"),
            QStringLiteral("Round to next 8 Hours")};
}

TXPEditEmployeesForm::TXPEditEmployeesForm(TKVAcctDM &kvacct, bool withCurrency, QWidget *parent)
    : PeopleEditForm(kvacct, employees, parent)
{
    setObjectName(withCurrency ? QStringLiteral("XPEditEmployeesWithCurrencyForm")
                               : QStringLiteral("XPEditEmployeesForm"));
    setWindowTitle(QStringLiteral("Employee"));
    ui::setHelpContext(this, HelpContext);

    auto *grid = new QGridLayout(this);
    int row = 0;
    // Places a right-aligned label in column 0 of row r without moving to the next row.
    auto label = [&](const QString &text, int r) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, r, 0);
    };
    // Puts the widget across columns 1 and 2 of the current row, with a label only when text is
    // given, then moves on to the next row.
    auto line = [&](const QString &text, QWidget *w) {
        if (!text.isEmpty())
            label(text, row);
        grid->addWidget(w, row++, 1, 1, 2);
        return w;
    };

    // Initials and the Active box share the first row; the row only advances after the box takes
    // column 2.
    label(QStringLiteral("Initials:"), row);
    InitialsEdit = fieldEdit(QStringLiteral("Initials"));
    grid->addWidget(InitialsEdit, row, 1);
    ActiveCheckBox = new QCheckBox(QStringLiteral("Active"), this);
    ActiveCheckBox->setObjectName(QStringLiteral("ActiveCheckBox"));
    ui::setTag(ActiveCheckBox, 1);
    ui::setDataField(ActiveCheckBox, QStringLiteral("Active"));
    grid->addWidget(ActiveCheckBox, row++, 2);
    EmpNameEdit = fieldEdit(QStringLiteral("EmpName"));
    line(QStringLiteral("Name:"), EmpNameEdit);
    // Addr1 to Addr5 each get their own row, with only the first one labelled.
    for (int i = 1; i <= 5; ++i)
        line(i == 1 ? QStringLiteral("Address:") : QString(), fieldEdit(QStringLiteral("Addr%1").arg(i)));
    const QString phones = withCurrency ? QStringLiteral("Phone(s):") : QStringLiteral("Phone No.:");
    line(phones, fieldEdit(QStringLiteral("PhoneNo")));
    line(QString(), fieldEdit(QStringLiteral("PhoneNo2")));
    line(QString(), fieldEdit(QStringLiteral("PhoneNo3")));
    line(QStringLiteral("Cell No.:"), fieldEdit(QStringLiteral("CellNo")));
    line(QStringLiteral("Beeper No.:"), fieldEdit(QStringLiteral("BeeperNo")));
    line(QStringLiteral("EMail:"), fieldEdit(QStringLiteral("EMailAddr")));
    HourlyRateEdit = fieldEdit(QStringLiteral("HourlyRate"));
    HourlyRateEdit->setAlignment(Qt::AlignRight);
    line(QStringLiteral("Rate:"), HourlyRateEdit);
    // Not bound: the code is the entry's position, stored by OK.
    RoundingComboBox = new QComboBox(this);
    RoundingComboBox->setObjectName(QStringLiteral("RoundingComboBox"));
    RoundingComboBox->addItems(RoundingChoices());
    RoundingComboBox->setCurrentIndex(0);
    line(QStringLiteral("Round To:"), RoundingComboBox);
    // The single-currency form leaves CurrencyComboBox null, so code reaching it must check which
    // form it has.
    if (withCurrency) {
        CurrencyComboBox = currencyChoice(QStringLiteral("DefaultCurrencyId"));
        line(QStringLiteral("Currency:"), CurrencyComboBox);
    }
    CommentsMemo = memo(QStringLiteral("Comments"), QStringLiteral("CommentsMemo"));
    line(QStringLiteral("Comments:"), CommentsMemo);
    addButtons(grid, row, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Tab goes from the initials to the name, as a person fills them in;
    // the Active box, which a blank typed on the way would toggle, comes
    // after the fields.
    QWidget::setTabOrder(CommentsMemo, ActiveCheckBox);
}

// The new row starts active in the base currency; the currency is written even in the
// single-currency form, where no control shows it.
int TXPEditEmployeesForm::NewEmployee()
{
    return runNew([this](db::EditBuffer &row) {
        row.setValue(QStringLiteral("Active"), true);
        row.setValue(QStringLiteral("DefaultCurrencyId"), kvacct().BaseCurrencyId);
    });
}

int TXPEditEmployeesForm::EditEmployee(qint64 id, const QString &name)
{
    return runEdit(id, name);
}

void TXPEditEmployeesForm::rowLoaded()
{
    // A code outside the list's range, such as 12 or -1, selects No Rounding.
    const int code = int(table().buffer().integer(QStringLiteral("RoundingFlag")));
    RoundingComboBox->setCurrentIndex(code >= 0 && code < RoundingComboBox->count() ? code : 0);
}

void TXPEditEmployeesForm::beforePost()
{
    // Runs before the row is posted, so the saved RoundingFlag is the list's position at the
    // moment OK is pressed.
    table().buffer().setValue(QStringLiteral("RoundingFlag"), RoundingComboBox->currentIndex());
}
