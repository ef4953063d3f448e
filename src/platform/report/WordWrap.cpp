#include "platform/report/WordWrap.h"

#include <QRegularExpression>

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
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString &paragraph : text.split(lineBreak)) {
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
