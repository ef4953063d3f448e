#include "platform/report/WordWrap.h"

namespace {
// Splits a word wider than the line into pieces that fit (at least one
// character each).
QStringList breakWord(const QString &word, double width, const std::function<double(const QString &)> &measure)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : word) {
        if (!piece.isEmpty() && measure(piece + c) > width) {
            pieces << piece;
            piece.clear();
        }
        piece += c;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}
} // namespace

QStringList WrapText(const QString &text, double width, const std::function<double(const QString &)> &measure)
{
    QStringList lines;
    // Line breaks of every kind become one, split on without a regular
    // expression: its compiled matcher reads past the end of the text, which
    // buries real faults under false reports in memory checkers.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines << QString();
            continue;
        }
        QString line;
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (measure(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line.clear();
            if (measure(word) <= width) {
                line = word;
            } else {
                QStringList pieces = breakWord(word, width, measure);
                line = pieces.takeLast();
                lines << pieces;
            }
        }
        lines << line;
    }
    // Line breaks at the end of a memo make no empty lines.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
