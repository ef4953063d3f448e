#pragma once

#include <QVector>

// Lines of hours at a rate, with the amount they bill and the hours as a
// line shows them beside that rate and amount. Four decimals of hours do
// not always multiply out (a minute at 95.00 bills 1.58, where 0.0167 x
// 95.00 = 1.59); here they must, at rates where they happen to and where
// they do not.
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
    };
    return lines;
}
