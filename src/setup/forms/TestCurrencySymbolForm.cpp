/*
 * Shows a fixed sample amount and its negation, each formatted by the given currency template, so
 * the template can be checked before it is saved; Close accepts the dialog.
 */
#include "setup/forms/TestCurrencySymbolForm.h"

#include "platform/core/Formats.h"
#include "setup/forms/SetupFormKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TTestCurrencySymbolForm::TTestCurrencySymbolForm(const QString &currencyTemplate, QWidget *parent) : QDialog(parent)
{
    setupforms::dressDialog(this, QStringLiteral("TestCurrencySymbolForm"), QStringLiteral("Test Currency Symbol"),
                            HelpContext);
    // The negative label uses the same raw value negated, so the two lines differ only in sign.
    const Money amount = Money::fromRaw(1234567800);
    PositiveLbl = new QLabel(FormatAmount(currencyTemplate, amount), this);
    PositiveLbl->setObjectName(QStringLiteral("PositiveLbl"));
    NegativeLbl = new QLabel(FormatAmount(currencyTemplate, Money::fromRaw(-amount.raw())), this);
    NegativeLbl->setObjectName(QStringLiteral("NegativeLbl"));
    // The template is the user's text: shown as typed, never as markup.
    for (QLabel *l : {PositiveLbl, NegativeLbl})
        l->setTextFormat(Qt::PlainText);
    // Close is the default button, so Enter closes the dialog.
    CloseBtn = setupforms::button(this, QStringLiteral("CloseBtn"), QStringLiteral("&Close"));
    CloseBtn->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Postive:"), this), 0, 0);
    grid->addWidget(PositiveLbl, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Negative:"), this), 1, 0);
    grid->addWidget(NegativeLbl, 1, 1);
    grid->addWidget(CloseBtn, 2, 1, Qt::AlignRight);
    // SetFixedSize keeps the dialog at the size its labels need, however long the formatted
    // template comes out.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}
