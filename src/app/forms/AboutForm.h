#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the program's name, its own version and its picture.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    // `productVersion` is the program's version, never a company's.
    explicit TAboutForm(const QString &productVersion, QWidget *parent = nullptr);

    QLabel *TitleLabel;
    QLabel *VersionLabel;
    QLabel *ProgramIcon;
    QPushButton *OkBtn;
};
