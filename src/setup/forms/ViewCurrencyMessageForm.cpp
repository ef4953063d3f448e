/*
 * Shows a fixed message about using multiple currencies as one label per line, with a Close button
 * that accepts the dialog.
 */
#include "setup/forms/ViewCurrencyMessageForm.h"

#include "setup/forms/SetupFormKit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TViewCurrencyMessageForm::TViewCurrencyMessageForm(QWidget *parent) : QDialog(parent)
{
    setupforms::dressDialog(this, QStringLiteral("ViewCurrencyMessageForm"), QStringLiteral("Multi-Currency"),
                            HelpContext);
    auto *layout = new QVBoxLayout(this);
    // Each string becomes one label, so these entries set the line breaks rather than word wrap.
    const QStringList lines = {
        QStringLiteral("Korvel Project Billing has the ability to Invoice Clients in Multiple"),
        QStringLiteral("Currencies."),
        QStringLiteral("If you wish to use multiple currencies, please \"check\" the Multi-Currency"),
        QStringLiteral("Check box when setting up or editting your Company."),
        QStringLiteral("A NOTE OF Warning: Once you switch to multiple currencies and record"),
        QStringLiteral("entries in more than one currency, you will not be able to switch back"),
        QStringLiteral("to Single Currency."),
    };
    // Labels are named Label1 onward by their position in the list.
    for (int i = 0; i < lines.size(); ++i) {
        auto *line = new QLabel(lines.at(i), this);
        line->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        layout->addWidget(line);
    }
    CloseBtn = setupforms::button(this, QStringLiteral("CloseBtn"), QStringLiteral("&Close"));
    // Close is the default button, so Enter dismisses the message.
    CloseBtn->setDefault(true);
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);
    // The dialog takes the size its lines need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}
