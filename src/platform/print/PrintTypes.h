#pragma once

#include <QFlags>
#include <QString>

// Page shape of a report: also decides the fixed right edge of right-aligned
// text (8.0 in portrait, 10.5 in landscape).
enum TPrinterOrientation { poPortrait, poLandscape };

// Zoom item the preview window starts at.
enum Percentages { P2_Sixty, P3_Seventy, P4_Eighty, P5_Ninety, P6_Full, P7_110 };

enum PaperSizes { Letter, Legal };

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// Which window shows a finished report: the engine's own page preview, or
// the preview of the banded (report-designer style) reports.
enum class TPreviewStyle { Engine, Designer };

// A font as reports name it ("Arial", "Lucida Console"); the family really
// used on a device comes from MapFontFamily.
struct TPrintFont
{
    QString name;
    int size = 10;
    TFontStyles style;

    bool operator==(const TPrintFont &o) const = default;
};

// Arial, bold, as report headings print.
inline TPrintFont ArialBold(int size)
{
    return TPrintFont{QStringLiteral("Arial"), size, fsBold};
}

// Letters for a style in dumps and tests: "B", "BI", "" ...
QString FontStyleLetters(TFontStyles style);
