#pragma once

#include "setup/SetupTable.h"

#include <QImage>
#include <QSize>

class TKVAcctDM;

// The company's invoice settings: the one `Defaults` row (font, terms,
// format, start/stop times) and the logo file in the data folder. What is
// saved is copied into the start-up module at once, so screens opened
// afterwards see it.
class TInvoiceSetupDM
{
public:
    explicit TInvoiceSetupDM(TKVAcctDM &kvacct);
    ~TInvoiceSetupDM();

    SetupTable DefaultsTbl;

    // Puts the first `Defaults` row into edit; a company without one gets a
    // new row to insert instead, so that what is saved is never lost.
    void EditDefaults();

    // Stores the font name (an empty name leaves the stored one) and copies
    // it into the start-up module.
    void SaveInvoiceFont(const QString &fontName);
    // The two start/stop flags of the first row (both off without a row).
    QPair<bool, bool> StartStopTimes();
    void SaveStartStopTimes(bool track, bool showOnInvoice);
    // Posts the row being edited with this format and copies it.
    void PostInvoiceType(int invoiceType);

    // "InvLogo.bmp" in the company's data folder.
    QString LogoFileName() const;
    bool LogoExists() const;
    // The stored logo; a null image when there is none or it cannot be read.
    QImage LoadLogo() const;
    // Replaces the logo file in one step. AppError naming the file and why
    // when it cannot be written; the old logo then stays.
    void SaveLogo(const QImage &picture) const;
    bool RemoveLogo() const;
    // The stretch flag and its settings text, for this run and the next.
    void SetLogoShrink(bool on);

    // The preview box for a picture: the longer side keeps the box's
    // length, the shorter one shrinks in proportion (whole pixels, cut).
    static QSize FitLogoBox(QSize box, QSize picture);

private:
    TKVAcctDM &m_kv;
};
