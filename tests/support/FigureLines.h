#pragma once

#include <QVector>

// Lines of hours at a rate, with the amount they bill and the hours as a
// line shows them beside that rate and amount. Four decimals of hours do
// not always multiply out (a minute at 95.00 bills 1.58, where 0.0167 x
// 95.00 = 1.59); here they must, at rates where they happen to and where
// they do not, and on lines worth a half cent.
struct FigureLine
{
    double hours;
    double rate;
    const char *amount; // as printed
    const char *shown;  // the hours as printed beside it
};

inline const QVector<FigureLine> &FigureLines()
{
    static const QVector<FigureLine> lines{
        {1.0 / 60, 95, "1.58", "0.01667"},       {1.0 / 60, 90, "1.50", "0.0167"},
        {1.0 / 60, 97, "1.62", "0.0167"},        {1.0 / 60, 450, "7.50", "0.01667"},
        {8 + 1.0 / 6, 90, "735.00", "8.1667"},   {8 + 1.0 / 6, 450, "3,675.00", "8.16667"},
        {13.0 / 12, 40, "43.33", "1.0833"},      {1.234, 90, "111.06", "1.234"},
        // Worth a half cent at rates ending in .50, billed away from zero:
        // no rounded hours give the amount, the six-decimal value beyond
        // them does; the same times at whole rates beside them.
        {13.0 / 12, 127.5, "138.13", "1.083334"}, {13.0 / 12, 127, "137.58", "1.0833"},
        {11.0 / 60, 97.5, "17.88", "0.183334"},   {173.0 / 60, 142.5, "410.88", "2.883334"},
        {173.0 / 60, 142, "409.43", "2.8833"},
    };
    return lines;
}
