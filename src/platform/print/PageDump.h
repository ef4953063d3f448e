#pragma once

#include "platform/print/PrintTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TMWPageList;
class TMWPages;

// One thing drawn on a page, in inches from the sheet's corner.
struct TDrawnItem
{
    enum Kind { Text, Line, Graphic };
    Kind kind = Text;
    double x = 0, y = 0;   // text: top-left of its cell; line: start; graphic: top-left
    double x2 = 0, y2 = 0; // line: end; text: right end (x + width); graphic: bottom-right
    QString text;
    QString family;        // the family drawn with
    double size = 0;       // points
    TFontStyles style;
    int lineWidth = 0;     // as recorded: pixels of the 96-dpi layout
    double blank = 0;      // text: the width of a blank in its font
    double baseline = 0;   // text: where its letters stand
    double capTop = 0;     // text: the top of its capitals and figures
    bool opaque = false;   // text: drawn on a painted ground, hiding what lies beneath

    double right() const { return x2; }
    QString toString() const;
};

// Recorded commands as text, one a line: command, position, font, text.
QStringList DumpPage(const TMWPageList &page);
QString DumpPages(const TMWPages &pages);
QStringList DumpDrawn(const QVector<TDrawnItem> &items);
// The texts drawn, in drawing order.
QStringList DrawnTexts(const QVector<TDrawnItem> &items);
