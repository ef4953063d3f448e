#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

class TPrintObject;

// The company's logo as invoices and statements print it, at the top left
// of every page beside the centred company heading: the picture
// "InvLogo.bmp" of the data folder.
//
// With "Shrink / Stretch to Fit" on, the logo is fitted into the 125 x 125
// pixel box the logo dialog advises, larger or smaller, its shape kept;
// with it off it prints at its own size. Either way it never reaches into
// the company heading beside it nor the client block under it: a logo too
// large for that room is shrunk to fit, its shape kept.
class TInvoiceLogo
{
public:
    // The box, in pixels of the 96-dpi layout.
    static constexpr int BoxPixels = 125;
    // Where the logo starts, and the room it keeps from the text around it
    // (inches).
    static constexpr double Left = 0.25;
    static constexpr double Top = 0.25;
    static constexpr double Gap = 0.1;

    // Reads the logo; none when the file is missing or cannot be read (the
    // page then prints without one).
    void Load(const QString &dataFolder, bool fitToBox);
    bool IsNull() const { return m_picture.isNull(); }
    const QImage &Picture() const { return m_picture; }

    // The size (inches) a picture of `pixels` prints at, within `room`.
    static QSizeF PrintedSize(QSize pixels, bool fitToBox, QSizeF room);

    // Draws the logo left of `headingLeft` (never past the middle of the
    // heading's `column`) and above `bottom`.
    void Draw(TPrintObject &prn, int column, double headingLeft, double bottom) const;

private:
    QImage m_picture;
    bool m_fit = false;
};
