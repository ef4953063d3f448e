#include "print/GridExport.h"

#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/TextWidth.h"
#include "platform/db/RecordTableModel.h"
#include "platform/print/PrintSink.h"
#include "print/ExportDM.h"

#include <QAbstractItemModel>
#include <QTextDocumentFragment>

#include <algorithm>

TGridExportSource TGridExportSource::allColumns(const QAbstractItemModel *model)
{
    TGridExportSource s;
    s.model = model;
    for (int c = 0; c < model->columnCount(); ++c)
        s.columns.append(c);
    return s;
}

QString StripHtml(const QString &html)
{
    QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

namespace {
QString plainOf(const QVariant &display, const QVariant &isHtml)
{
    const QString text = display.toString();
    if (isHtml.isValid() ? isHtml.toBool() : Qt::mightBeRichText(text))
        return StripHtml(text);
    return text;
}

Qt::Alignment horizontal(const QVariant &v)
{
    if (!v.isValid())
        return Qt::AlignLeft;
    return Qt::Alignment(v.toInt()) & Qt::AlignHorizontal_Mask;
}

// A tab in a cell becomes the blanks to its next stop (every eight places
// from the start of the cell), and any other control character a blank: a
// viewer would draw them at widths of its own, and the columns after them
// would no longer line up.
QString blanksForControls(const QString &line)
{
    if (std::none_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return line;
    QString out;
    int width = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\t')) {
            const int blanks = 8 - width % 8;
            out += QString(blanks, QLatin1Char(' '));
            width += blanks;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += QLatin1Char(' ');
            ++width;
        } else {
            out += c;
            width += korvel::displayWidth(QString(c));
        }
    }
    return out;
}

QStringList linesOf(const QString &text)
{
    QString t = text;
    // A carriage return alone ends a line as well.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = blanksForControls(line);
    return lines;
}

// Padded to `width` display columns, so that the next column starts at the
// same place whatever script or emoji came before it.
QString aligned(const QString &text, int width, Qt::Alignment a)
{
    const int pad = qMax(0, width - korvel::displayWidth(text));
    if (a & Qt::AlignRight)
        return QString(pad, QLatin1Char(' ')) + text;
    if (a & Qt::AlignHCenter)
        return QString(pad / 2, QLatin1Char(' ')) + text + QString(pad - pad / 2, QLatin1Char(' '));
    return text + QString(pad, QLatin1Char(' '));
}
} // namespace

namespace {
// A NUL in a stored text (pasted in, or written by another program) ends a
// workbook's cell and is no character of a text file: every format drops
// it, as paper does, and keeps what follows.
QString withoutNul(QString text)
{
    return text.remove(QChar(0));
}
} // namespace

QString GridHeadingText(const QAbstractItemModel &model, int column)
{
    return withoutNul(plainOf(model.headerData(column, Qt::Horizontal, Qt::DisplayRole), QVariant()));
}

QString GridCellText(const QAbstractItemModel &model, int row, int column)
{
    const QModelIndex i = model.index(row, column);
    const QVariant plain = model.data(i, db::RecordTableModel::PlainTextRole);
    if (plain.isValid())
        return withoutNul(plain.toString());
    return withoutNul(plainOf(model.data(i, Qt::DisplayRole), model.data(i, db::RecordTableModel::HtmlRole)));
}

QString CsvField(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {
// Only a sign, digits and the separators: a spreadsheet reads it as a
// number, never as a formula.
bool plainNumber(const QString &text)
{
    const RegionalSettings &rs = RegionalSettings::current();
    qsizetype i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(',') && QString(c) != rs.groupSeparator
                 && QString(c) != rs.decimalSeparator)
            return false;
    }
    return digit;
}
} // namespace

QString CsvSafeText(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    // A tab or a carriage return first is how a formula is slipped past a
    // check for the other four.
    const bool formulaLike = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
                             || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
    if (!formulaLike || plainNumber(text))
        return text;
    return QLatin1Char('\'') + text;
}

namespace {
// Where a writer puts its text: gathered into one text, or written to a
// file as it comes, in pieces of about a megabyte.
class TextOut
{
public:
    explicit TextOut(QString *whole) : m_whole(whole) {}
    explicit TextOut(korvel::WholeFileWriter *file) : m_file(file) {}
    ~TextOut() = default;

    TextOut &operator<<(const QString &text)
    {
        if (m_whole) {
            *m_whole += text;
            return *this;
        }
        m_pending += text;
        if (m_pending.size() >= (1 << 19))
            flush();
        return *this;
    }
    TextOut &operator<<(QChar c) { return *this << QString(c); }
    TextOut &operator<<(QLatin1StringView text) { return *this << QString(text); }
    void flush()
    {
        if (m_file && !m_pending.isEmpty())
            m_file->write(m_pending.toUtf8());
        m_pending.clear();
    }

private:
    QString *m_whole = nullptr;
    korvel::WholeFileWriter *m_file = nullptr;
    QString m_pending;
};

// Tells the progress of the rows written, and stops the writing when told.
class Steps
{
public:
    Steps(const GridExportProgress &progress, qint64 total) : m_progress(progress), m_total(total) {}
    void at(qint64 done) const
    {
        if (m_progress && !m_progress(done, m_total))
            throw TReportCancelled();
    }

private:
    const GridExportProgress &m_progress;
    qint64 m_total;
};

void writeCsv(const TGridExportSource &source, QChar separator, const TExportDM *numbers, TextOut &out,
              const GridExportProgress &progress)
{
    const QAbstractItemModel &m = *source.model;
    // Numbers are written plain (no grouping, no currency template), so a
    // spreadsheet reads them as numbers; the currency goes into the heading
    // or a column of its own.
    const TExportDM plainText;
    const TExportDM &reader = numbers ? *numbers : plainText;
    const QVector<int> columns = reader.FileColumns(source.columns);
    const int rowCount = m.rowCount();
    const Steps steps(progress, rowCount);
    steps.at(0);
    QStringList headings;
    for (const QString &heading : reader.FileHeadings(m, columns, progress))
        headings << CsvField(CsvSafeText(heading), separator);
    out << headings.join(separator) << QLatin1String("\r\n");
    QStringList fields;
    for (int r = 0; r < rowCount; ++r) {
        steps.at(r);
        const QVector<TExportDM::FileCell> cells = reader.FileRow(m, r, columns);
        fields.clear();
        for (int k = 0; k < columns.size(); ++k) {
            const TExportDM::FileCell &cell = cells[k];
            // A blank cell stays blank rather than the workbook's 0.
            if (cell.number && !cell.text.trimmed().isEmpty())
                fields << CsvField(cell.numeric.plain, separator);
            else
                fields << CsvField(CsvSafeText(cell.text), separator);
        }
        out << fields.join(separator) << QLatin1String("\r\n");
    }
    steps.at(rowCount);
}

// Read twice, a row at a time: once for the columns' widths, once to write
// them. Row 0 holds the headings.
void writeText(const TGridExportSource &source, TextOut &out, const GridExportProgress &progress)
{
    const QAbstractItemModel &m = *source.model;
    const int cols = source.columns.size();
    const int rowCount = m.rowCount();
    const Steps steps(progress, 2 * qint64(rowCount));
    QVector<QStringList> cells(cols);
    QVector<Qt::Alignment> aligns(cols);
    const auto readRow = [&](int r) {
        for (int k = 0; k < cols; ++k) {
            const int c = source.columns[k];
            if (r == 0) {
                cells[k] = linesOf(GridHeadingText(m, c));
                aligns[k] = horizontal(m.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole));
            } else {
                cells[k] = linesOf(GridCellText(m, r - 1, c));
                aligns[k] = horizontal(m.data(m.index(r - 1, c), Qt::TextAlignmentRole));
            }
        }
    };
    QVector<int> widths(cols, 0);
    for (int r = 0; r <= rowCount; ++r) {
        steps.at(r);
        readRow(r);
        for (int k = 0; k < cols; ++k)
            for (const QString &line : cells[k])
                widths[k] = qMax(widths[k], korvel::displayWidth(line));
    }
    QString lines;
    for (int r = 0; r <= rowCount; ++r) {
        steps.at(qint64(rowCount) + r);
        readRow(r);
        int height = 1;
        for (const QStringList &cell : cells)
            height = qMax(height, int(cell.size()));
        lines.clear();
        for (int line = 0; line < height; ++line) {
            for (int k = 0; k < cols; ++k) {
                const QStringList &cell = cells[k];
                // The extra blank follows the column, so that a right-aligned
                // column never runs into the next one.
                lines += aligned(line < cell.size() ? cell[line] : QString(), widths[k], aligns[k]);
                lines += QLatin1Char(' ');
            }
            lines += QLatin1Char('\n');
        }
        out << lines;
    }
    steps.at(2 * qint64(rowCount));
}
} // namespace

QString GridCsv(const TGridExportSource &source, QChar separator, const TExportDM *numbers)
{
    QString text;
    TextOut out(&text);
    writeCsv(source, separator, numbers, out, {});
    return text;
}

QString GridText(const TGridExportSource &source)
{
    QString text;
    TextOut out(&text);
    writeText(source, out, {});
    return text;
}

void WriteGridCsv(const TGridExportSource &source, const QString &fileName, const TExportDM *numbers,
                  const GridExportProgress &progress)
{
    korvel::WholeFileWriter file(fileName);
    // The byte order mark lets Excel read the file as UTF-8.
    file.write(QByteArray("\xEF\xBB\xBF"));
    TextOut out(&file);
    writeCsv(source, QLatin1Char(','), numbers, out, progress);
    out.flush();
    file.commit();
}

void WriteGridText(const TGridExportSource &source, const QString &fileName, const GridExportProgress &progress)
{
    korvel::WholeFileWriter file(fileName);
    TextOut out(&file);
    writeText(source, out, progress);
    out.flush();
    file.commit();
}
