/*
 * Shows the company's invoice logo in a 125-pixel preview box, lets the user load another picture,
 * toggle stretching or remove the logo, and stores the previewed picture on OK. m_picture holds
 * what OK will save. It starts as the sample picture and is replaced by the stored logo when that
 * can be read, and by each picture loaded through Locate. The stretch checkbox changes the preview
 * and is passed to TInvoiceSetupDM at once, while SaveLogo runs only on OK.
 */
#include "setup/forms/SetInvoiceLogoForm.h"

#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/InvoiceSetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

TSetInvoiceLogoForm::TSetInvoiceLogoForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), m_setup(std::make_unique<TInvoiceSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("SetInvoiceLogoForm"), QStringLiteral("Invoice Logo"), HelpContext);
    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    // The final size is set by showPicture; this only holds the box until then.
    LogoImage->setFixedSize(BoxSize, BoxSize);
    LogoImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LocateBtn = setupforms::button(this, QStringLiteral("LocateBtn"), QStringLiteral("Locate"));
    RemoveBtn = setupforms::button(this, QStringLiteral("RemoveBtn"), QStringLiteral("Remove"));
    StretchCheckBox = new QCheckBox(QStringLiteral("Shrink / Stretch to Fit"), this);
    StretchCheckBox->setObjectName(QStringLiteral("StretchCheckBox"));
    OkBtn = setupforms::button(this, QStringLiteral("OkBtn"), QStringLiteral("&OK"));
    OkBtn->setDefault(true);
    CancelBtn = setupforms::button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));
    auto *help = new QLabel(QStringLiteral("Locate the Logo you wish to print on your Invoices.  The largest Logo "
                                           "for Invoices is 125 x 125 pixels."),
                            this);
    help->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    auto *box = new QWidget(this);
    // Two pixels larger than the logo, which sits one pixel in from its edges.
    box->setFixedSize(BoxSize + 2, BoxSize + 2);
    LogoImage->setParent(box);
    LogoImage->move(1, 1);
    // The preview spans the rows of Locate, Remove and the checkbox.
    grid->addWidget(box, 0, 0, 3, 1);
    grid->addWidget(LocateBtn, 0, 1);
    grid->addWidget(RemoveBtn, 1, 1);
    grid->addWidget(StretchCheckBox, 2, 1);
    grid->addWidget(help, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // The dialog takes its layout's size and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The sample comes first, so an absent or unreadable logo leaves the sample as what OK saves.
    m_picture = samplePicture();
    const QImage stored = m_setup->LoadLogo();
    if (!stored.isNull()) {
        // The stored shrink setting is applied only with a readable logo; otherwise the box stays
        // unchecked and the preview unscaled.
        StretchCheckBox->setChecked(kvacct.LogoShrink);
        LogoImage->setScaledContents(kvacct.LogoShrink);
        m_picture = stored;
    } else if (m_setup->LogoExists()) {
        // OK would put the sample in its place: say so before.
        ui::Messages::error(QStringLiteral("The logo %1 could not be read.")
                                .arg(QDir::toNativeSeparators(m_setup->LogoFileName())));
    }
    showPicture(m_picture);

    connect(LocateBtn, &QPushButton::clicked, this, &TSetInvoiceLogoForm::LocateBtnClick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TSetInvoiceLogoForm::RemoveBtnClick);
    connect(StretchCheckBox, &QCheckBox::clicked, this, &TSetInvoiceLogoForm::StretchCheckBoxClick);
    connect(OkBtn, &QPushButton::clicked, this, &TSetInvoiceLogoForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TSetInvoiceLogoForm::~TSetInvoiceLogoForm() = default;

QImage TSetInvoiceLogoForm::samplePicture()
{
    QImage sample(100, 100, QImage::Format_RGB888);
    sample.fill(Qt::white);
    QPainter p(&sample);
    p.setPen(QPen(Qt::darkBlue, 2));
    // A 2-pixel pen centred on this 97 x 97 rectangle keeps the frame within the 100 x 100 image.
    p.drawRect(1, 1, 97, 97);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(18);
    p.setFont(font);
    p.drawText(sample.rect(), Qt::AlignCenter, QStringLiteral("SAMPLE"));
    return sample;
}

void TSetInvoiceLogoForm::showPicture(const QImage &picture)
{
    // Each picture is fitted to the full box, so that one picture's shape
    // does not squeeze the next.
    LogoImage->setFixedSize(TInvoiceSetupDM::FitLogoBox(QSize(BoxSize, BoxSize), picture.size()));
    LogoImage->setPixmap(QPixmap::fromImage(picture));
}

bool TSetInvoiceLogoForm::LoadPicture(const QString &fileName)
{
    // A missing or unreadable file gives a null image, and then both the preview and m_picture
    // stay as they were.
    const QImage picture(fileName);
    if (picture.isNull())
        return false;
    m_picture = picture;
    showPicture(m_picture);
    return true;
}

void TSetInvoiceLogoForm::LocateBtnClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    // Uses Qt's own file dialog rather than the platform's; only an existing file can be chosen.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    // Any of these is stored as the bitmap the invoices print.
    dialog.setNameFilters({QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg)"), QStringLiteral("Bitmap files (*.bmp)"),
                           QStringLiteral("PNG pictures (*.png)"), QStringLiteral("JPEG pictures (*.jpg *.jpeg)")});
    // Cancel or an empty selection returns without change; only the first selected file is used.
    if (ui::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    if (!LoadPicture(file))
        ui::Messages::error(
            QStringLiteral("The picture %1 could not be loaded.").arg(QDir::toNativeSeparators(file)));
}

void TSetInvoiceLogoForm::StretchCheckBoxClick(bool on)
{
    // Scaled contents stretch the picture to the label's size. The setting goes to m_setup at
    // once, before and regardless of OK.
    LogoImage->setScaledContents(on);
    m_setup->SetLogoShrink(on);
}

void TSetInvoiceLogoForm::OkBtnClick()
{
    // A logo that cannot be written leaves the old one in place.
    try {
        // Saves m_picture, which may still be the sample picture; returning on AppError skips
        // accept().
        m_setup->SaveLogo(m_picture);
    } catch (const AppError &e) {
        ui::Messages::error(e.message());
        return;
    }
    accept();
}

void TSetInvoiceLogoForm::RemoveBtnClick()
{
    // No is the default answer.
    if (!ui::Messages::confirm(QStringLiteral("Remove Logo?"), QMessageBox::No))
        return;
    if (!m_setup->RemoveLogo()) {
        ui::Messages::error(QStringLiteral("The logo %1 could not be removed.")
                                .arg(QDir::toNativeSeparators(m_setup->LogoFileName())));
        return;
    }
    // After a removal the dialog closes as rejected, so OK cannot then save the preview in the
    // removed logo's place.
    reject();
}
