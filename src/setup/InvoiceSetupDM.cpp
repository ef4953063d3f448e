/*
 * Keeps the company's invoice settings: the `Defaults` row, read and written through DefaultsTbl,
 * and the logo bitmap in the company's files folder. Each save method first puts a row into edit
 * through EditDefaults, sets values in the edit buffer and posts. Only after Post returns does it
 * copy the values into the TKVAcctDM given at construction, so a failed post leaves that module as
 * it was. The logo methods work on the single path that LogoFileName builds. The destructor
 * cancels any edit still open.
 */
#include "setup/InvoiceSetupDM.h"

#include "app/CompanyDM.h"
#include "app/CompanyFiles.h"
#include "app/KVAcctDM.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>

namespace {

// The fields DefaultsTbl is built with. Only their names are set here, so type, width and display
// settings start at FieldInfo's defaults.
FieldList defaultsFields()
{
    FieldList out;
    for (const char *name : {"ID", "InvoiceType", "InvoiceTermsPhrase1", "InvoiceTermsPhrase2", "TrackStartStopTimes",
                             "ShowStartStopTimesOnInvoice", "InvoiceFontName"}) {
        FieldInfo f;
        f.name = QString::fromLatin1(name);
        out << f;
    }
    return out;
}

} // namespace

TInvoiceSetupDM::TInvoiceSetupDM(TKVAcctDM &kvacct)
    : DefaultsTbl(kvacct.KVAcctDatabase, QStringLiteral("DefaultsTbl"),
                  companySchema().require(QStringLiteral("Defaults")), defaultsFields(), QString())
    , m_kv(kvacct)
{
}

TInvoiceSetupDM::~TInvoiceSetupDM()
{
    // Discards an edit that was begun and never posted, so its buffered changes are not written
    // when the module goes away.
    if (DefaultsTbl.isEditing())
        DefaultsTbl.Cancel();
}

void TInvoiceSetupDM::EditDefaults()
{
    const RecordSet rows = DefaultsTbl.rows();
    // A company with no `Defaults` row gets one appended; otherwise the first row is edited, found
    // by its ID.
    if (rows.isEmpty())
        DefaultsTbl.Append();
    else
        DefaultsTbl.Edit(rows.first().integer(QStringLiteral("ID")));
    // Marks the freshly opened buffer as unmodified, so only values set after this call count as
    // changes.
    DefaultsTbl.buffer().setModified(false);
}

void TInvoiceSetupDM::SaveInvoiceFont(const QString &fontName)
{
    EditDefaults();
    if (!fontName.isEmpty())
        DefaultsTbl.buffer().setValue(QStringLiteral("InvoiceFontName"), fontName);
    // Read back from the buffer before Post, so it holds exactly what is being posted: the new
    // name, or the stored one when `fontName` was empty.
    const QString stored = DefaultsTbl.buffer().value(QStringLiteral("InvoiceFontName")).toString();
    DefaultsTbl.Post();
    // Only what reached the table is what invoices should print with.
    const int width = DefaultsTbl.field(QStringLiteral("InvoiceFontName"))->width;
    // Cut to the column width, as the table keeps it. With a width of 10, "Times New Roman"
    // becomes "Times New ". A width of 0 keeps the whole name.
    m_kv.InvoiceFontName = width > 0 ? stored.left(width) : stored;
    // A name that is empty or only blanks falls back to "Arial".
    if (m_kv.InvoiceFontName.trimmed().isEmpty())
        m_kv.InvoiceFontName = QStringLiteral("Arial");
}

QPair<bool, bool> TInvoiceSetupDM::StartStopTimes()
{
    const RecordSet rows = DefaultsTbl.rows();
    if (rows.isEmpty())
        return {false, false};
    // Only the first row is read, matching EditDefaults, which also edits the first row.
    return {rows.first().flag(QStringLiteral("TrackStartStopTimes")),
            rows.first().flag(QStringLiteral("ShowStartStopTimesOnInvoice"))};
}

void TInvoiceSetupDM::SaveStartStopTimes(bool track, bool showOnInvoice)
{
    EditDefaults();
    DefaultsTbl.buffer().setValue(QStringLiteral("TrackStartStopTimes"), track);
    DefaultsTbl.buffer().setValue(QStringLiteral("ShowStartStopTimesOnInvoice"), showOnInvoice);
    // Posted before the copy into m_kv. If Post throws, the start-up module keeps its old flags.
    DefaultsTbl.Post();
    m_kv.TrackStartStopTimes = track;
    m_kv.ShowStartStopTimesOnInvoice = showOnInvoice;
}

void TInvoiceSetupDM::PostInvoiceType(int invoiceType)
{
    // An edit already in progress is kept, so values other screens set in the buffer are posted
    // together with the type.
    if (!DefaultsTbl.isEditing())
        EditDefaults();
    DefaultsTbl.buffer().setValue(QStringLiteral("InvoiceType"), invoiceType);
    DefaultsTbl.Post();
    m_kv.InvoiceType = invoiceType;
}

QString TInvoiceSetupDM::LogoFileName() const
{
    return QDir(companyfiles::filesFolder(m_kv)).filePath(TCompanyDM::logoFileName());
}

bool TInvoiceSetupDM::LogoExists() const
{
    // With no data folder the file system is not consulted, and the result is false.
    return !m_kv.DataFolderName.isEmpty() && QFile::exists(LogoFileName());
}

QImage TInvoiceSetupDM::LoadLogo() const
{
    if (!LogoExists())
        return QImage();
    // Read explicitly as BMP. An unreadable file gives a null QImage.
    return QImage(LogoFileName(), "BMP");
}

void TInvoiceSetupDM::SaveLogo(const QImage &picture) const
{
    if (m_kv.DataFolderName.isEmpty())
        throw AppError(QStringLiteral("The logo cannot be saved: no company is open."));
    if (picture.isNull())
        throw AppError(QStringLiteral("The logo cannot be saved: there is no picture to save."));
    // A server company's files are kept on this computer, in a folder made
    // when first needed.
    QDir().mkpath(companyfiles::filesFolder(m_kv));
    // A Windows bitmap without alpha, as the layouts and other programs expect.
    QByteArray bytes;
    // The bitmap is built in memory first, so nothing is written unless the encoding succeeds.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    // Converting to RGB888 drops any alpha channel before the picture is encoded.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB888)))
        throw AppError(QStringLiteral("The logo cannot be saved: the picture could not be made into a bitmap (%1).")
                           .arg(writer.errorString()));
    korvel::saveWholeFile(LogoFileName(), bytes);
}

bool TInvoiceSetupDM::RemoveLogo() const
{
    // True when there was no logo to remove, or when the file was removed.
    return !LogoExists() || QFile::remove(LogoFileName());
}

void TInvoiceSetupDM::SetLogoShrink(bool on)
{
    m_kv.LogoShrink = on;
    // The text form from KVAcctSettings::yesNo is kept next to the flag, so the two always change
    // together.
    m_kv.LogoShrinkText = KVAcctSettings::yesNo(on);
}

QSize TInvoiceSetupDM::FitLogoBox(QSize box, QSize picture)
{
    // Held as qint64 so that a box side times a picture side cannot overflow int. For a 200x100
    // box and a 50x100 picture the width becomes 200*50/100 = 100, giving 100x100. For a 300x150
    // picture the height becomes 100*150/300 = 50, giving 200x50. A square picture leaves the box
    // unchanged.
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    // An empty picture, or one with a negative size, leaves the box as given.
    if (w <= 0 || h <= 0)
        return box;
    if (w < h)
        box.setWidth(int(box.width() * w / h));
    else if (h < w)
        box.setHeight(int(box.height() * h / w));
    return box;
}
