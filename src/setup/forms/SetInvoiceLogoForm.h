#pragma once

#include <QDialog>
#include <QImage>
#include <memory>

class TKVAcctDM;
class TInvoiceSetupDM;
class QCheckBox;
class QLabel;
class QPushButton;

// "Invoice Logo": the picture invoices and statements print, kept as
// "InvLogo.bmp" in the company's data folder whatever picture it came from.
// Without one the dialog offers its own sample picture, which OK then
// stores. A picture that cannot be read, written or removed is reported and
// the dialog stays open.
class TSetInvoiceLogoForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34540;
    static constexpr int BoxSize = 125;

    explicit TSetInvoiceLogoForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSetInvoiceLogoForm() override;

    QLabel *LogoImage;
    QPushButton *LocateBtn;
    QPushButton *RemoveBtn;
    QCheckBox *StretchCheckBox;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void LocateBtnClick();
    // Puts a picture file into the preview; false (preview unchanged) when
    // it cannot be read.
    bool LoadPicture(const QString &fileName);
    void StretchCheckBoxClick(bool on);
    void OkBtnClick();
    void RemoveBtnClick();

    const QImage &picture() const { return m_picture; }
    // 100 x 100 pixels, 24 bits, marked SAMPLE.
    static QImage samplePicture();

private:
    void showPicture(const QImage &picture);

    std::unique_ptr<TInvoiceSetupDM> m_setup;
    QImage m_picture;
};
