#pragma once

#include "platform/print/CaptureSink.h"

#include <QStringList>

// What a printed page must never show, read from its page dump: anything
// drawn outside the printable area (the margins the report set on its
// first page), two texts on one line closer than a blank of their font
// (over each other or touching), and a rule drawn through a text's letters.
// One line per fault, naming the page and what was drawn; empty when the
// report is sound.
QStringList PrintedPageFaults(const TCaptureSink::Report &report);

// A printed line of an item: its hours (or units), and the next two figures
// to their right on the same line, its rate and its amount.
struct PrintedLine
{
    int page = 0;
    QString quantity, rate, amount;
};
// The lines whose hours or units print as one of `quantities`, page after
// page, in the order they are drawn; a quantity printed twice gives two. A
// total of hours, with its amount and no rate beside it, is no such line.
QVector<PrintedLine> PrintedFigureLines(const TCaptureSink::Report &report, const QStringList &quantities);
// Whether the line's quantity times its rate, rounded to the cent (halves
// away from zero), is its amount, all read as printed; `why` says otherwise.
bool MultipliesOut(const PrintedLine &line, QString *why);
// PrintedFigureLines as "quantity x rate = amount", sorted; each line that
// does not multiply out adds its fault to `faults`.
QStringList CheckedFigureLines(const TCaptureSink::Report &report, const QStringList &quantities,
                               QStringList *faults);

// The texts of `region`'s first page, each where the same text printed under
// English month names stands on `english`'s first page with "Dec" and "Nov"
// read as `dec` and `nov`: a date printed elsewhere, or still in English,
// is a fault. `dates` counts the dates compared.
QStringList DatesInRegionFaults(const TCaptureSink::Report &english, const TCaptureSink::Report &region,
                                const QString &dec, const QString &nov, int *dates);
