#pragma once

#include <QDialog>

class QPushButton;

// "Multi-Currency": what switching to several currencies means.
class TViewCurrencyMessageForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;

    explicit TViewCurrencyMessageForm(QWidget *parent = nullptr);
    QPushButton *CloseBtn;
};
