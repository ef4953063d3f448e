/*
 * Builds a fixed-size About dialog with a bold centered title, a row holding the picture beside
 * the version text, and a centered default OK button that accepts the dialog. Because the dialog
 * is freed when it closes, a caller must not use its pointer after it has closed.
 */
#include "app/forms/AboutForm.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAboutForm::TAboutForm(const QString &productVersion, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Korvel Project Billing"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose);

    TitleLabel = new QLabel(QStringLiteral("Korvel Project Billing"), this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont(QStringLiteral("Tahoma"), 18);
    titleFont.setBold(true);
    TitleLabel->setFont(titleFont);
    TitleLabel->setAlignment(Qt::AlignCenter);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/images/about.jpg")));

    // The version is placed as given, so an empty productVersion shows "Version ()".
    VersionLabel = new QLabel(QStringLiteral("Version (%1)").arg(productVersion), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *middle = new QHBoxLayout;
    middle->addWidget(ProgramIcon);
    middle->addSpacing(16);
    // The stretch factor of 1 gives the version label all the width the picture and spacing leave
    // over.
    middle->addWidget(VersionLabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleLabel);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    // The size is fixed at the layout's preferred size but never narrower than 360 pixels; the
    // height comes from the content alone.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}
