#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Shows how a currency's amount template reads on a positive and a negative
// amount, as typed and before it is saved.
class TTestCurrencySymbolForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 42500;

    explicit TTestCurrencySymbolForm(const QString &currencyTemplate, QWidget *parent = nullptr);

    QLabel *PositiveLbl;
    QLabel *NegativeLbl;
    QPushButton *CloseBtn;
};
