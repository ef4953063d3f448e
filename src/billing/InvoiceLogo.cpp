/*
 * Loads the company logo from the data folder and draws it at the page's top left, sized by its
 * own pixels or fitted to the box, then shrunk into the room left beside the heading and above the
 * client block. Load must run before Draw.
 */
#include "billing/InvoiceLogo.h"

#include "platform/print/PrintObject.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

void TInvoiceLogo::Load(const QString &dataFolder, bool fitToBox)
{
    // Cleared first, so a missing or unreadable file leaves no earlier logo behind.
    m_picture = QImage();
    m_fit = fitToBox;
    if (dataFolder.isEmpty())
        return;
    const QString path = QDir(dataFolder).filePath(QStringLiteral("InvLogo.bmp"));
    if (QFileInfo(path).isFile())
        m_picture.load(path);
}

QSizeF TInvoiceLogo::PrintedSize(QSize pixels, bool fitToBox, QSizeF room)
{
    if (pixels.isEmpty() || room.width() <= 0 || room.height() <= 0)
        return QSizeF();
    const double dpi = TPrintObject::ScreenDpi;
    QSizeF size(pixels.width() / dpi, pixels.height() / dpi);
    if (fitToBox) {
        const double box = BoxPixels / dpi;
        // The smaller ratio keeps the shape: 250 x 100 pixels scales by 0.5, to 125 x 50.
        size *= std::min(box / size.width(), box / size.height());
    }
    // One factor, the larger overflow, shrinks both sides so neither passes the room.
    const double over = std::max(size.width() / room.width(), size.height() / room.height());
    if (over > 1)
        size /= over;
    return size;
}

void TInvoiceLogo::Draw(TPrintObject &prn, int column, double headingLeft, double bottom) const
{
    if (m_picture.isNull())
        return;
    const double middle = (prn.GetColumnLeft(column) + prn.GetColumnRight(column)) / 2;
    // Whichever lies further left, the heading or the column's middle, bounds the logo.
    const double right = std::min(headingLeft, middle) - Gap;
    const QSizeF size = PrintedSize(m_picture.size(), m_fit, QSizeF(right - Left, bottom - Gap - Top));
    if (!size.isEmpty())
        prn.DrawGraphic(m_picture, Left, Top, size.width(), size.height());
}
