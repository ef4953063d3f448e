#include "print/ExportDM.h"

#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/SaveFile.h"
#include "platform/db/RecordTableModel.h"
#include "platform/print/PrintSink.h"
#include "print/GridExport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

// A figure whose text shows it rounded (hours kept with more decimals than
// shown) is written as it is stored: ten decimals at most, two at least.
void takeStoredNumber(const QVariant &stored, TExportDM::NumericCell *cell)
{
    if (!stored.isValid())
        return;
    const double value = stored.toDouble();
    QString plain = QString::number(value, 'f', 10);
    while (plain.endsWith(QLatin1Char('0')) && plain.indexOf(QLatin1Char('.')) < plain.size() - 3)
        plain.chop(1);
    plain.replace(QLatin1Char('.'), RegionalSettings::current().decimalSeparator);
    cell->value = value;
    cell->plain = plain;
}

} // namespace

void TExportDM::AddNumericColumn(int col)
{
    if (m_numeric.size() < MaxNumericColumns)
        m_numeric.append(col);
}

void TExportDM::AddAmountColumn(int col, const QString &currencyTemplate, CurrencyNaming naming)
{
    if (m_numeric.size() >= MaxNumericColumns)
        return;
    m_numeric.append(col);
    m_amountColumns.insert(col, AmountColumn{CurrencyTemplate(currencyTemplate), naming});
}

void TExportDM::SetRowCurrencies(std::function<QString(int row)> currencyTemplateOfRow)
{
    m_rowCurrency = std::move(currencyTemplateOfRow);
}

const CurrencyTemplate &TExportDM::templateOf(const QString &currencyTemplate) const
{
    auto known = m_rowTemplates.find(currencyTemplate);
    if (known == m_rowTemplates.end())
        known = m_rowTemplates.insert(currencyTemplate, CurrencyTemplate(currencyTemplate));
    return *known;
}

bool TExportDM::ReadNumericCell(int col, const QString &text, NumericCell *cell, int row) const
{
    if (!m_numeric.contains(col))
        return false;
    const RegionalSettings &rs = RegionalSettings::current();
    const auto amountColumn = m_amountColumns.constFind(col);
    NumericCell read;
    if (amountColumn == m_amountColumns.cend()) {
        if (!ConvertNumericCell(text, &read.value))
            return false;
        // Digits, the sign and the decimal separator: no grouping.
        for (QChar ch : text.trimmed())
            if (QString(ch) != rs.groupSeparator)
                read.plain += ch;
        *cell = read;
        return true;
    }
    const bool byRow = m_rowCurrency && row >= 0;
    const CurrencyTemplate &currency = byRow ? templateOf(m_rowCurrency(row)) : amountColumn->currency;
    // Amounts by row name their currency in a column of their own.
    if (!byRow && amountColumn->naming == CurrencyNaming::Always)
        read.currency = currency.currency();
    if (!text.trimmed().isEmpty()) {
        Money amount;
        bool inTemplate = false;
        if (!currency.read(text, &amount, &inTemplate))
            return false;
        // The amount as the currency shows it, never a double's tail
        // (8529.200000000001).
        amount = amount.rounded(rs.currencyDecimals);
        read.value = amount.toDouble();
        read.plain = amount.toPlainText(rs.currencyDecimals);
        read.plain.replace(QLatin1Char('.'), rs.decimalSeparator);
        if (!byRow && inTemplate)
            read.currency = currency.currency();
    }
    *cell = read;
    return true;
}

QVector<int> TExportDM::FileColumns(const QVector<int> &gridColumns) const
{
    QVector<int> columns = gridColumns;
    if (!m_rowCurrency)
        return columns;
    for (qsizetype k = columns.size() - 1; k >= 0; --k)
        if (m_amountColumns.contains(columns[k])) {
            columns.insert(k + 1, CurrencyColumn);
            break;
        }
    return columns;
}

QVector<TExportDM::FileCell> TExportDM::FileRow(const QAbstractItemModel &model, int row,
                                                const QVector<int> &fileColumns) const
{
    QVector<FileCell> cells(fileColumns.size());
    bool amounts = false;
    qsizetype currencyAt = -1;
    for (qsizetype k = 0; k < fileColumns.size(); ++k) {
        const int c = fileColumns[k];
        if (c == CurrencyColumn) {
            currencyAt = k;
            continue;
        }
        FileCell &cell = cells[k];
        cell.text = GridCellText(model, row, c);
        cell.number = ReadNumericCell(c, cell.text, &cell.numeric, row);
        if (cell.number && !m_amountColumns.contains(c) && !cell.text.trimmed().isEmpty())
            takeStoredNumber(model.data(model.index(row, c), db::RecordTableModel::NumberRole), &cell.numeric);
        amounts = amounts || (cell.number && m_amountColumns.contains(c) && !cell.text.trimmed().isEmpty());
    }
    // Only a row that holds an amount is in a currency.
    if (currencyAt >= 0 && amounts)
        cells[currencyAt].text = templateOf(m_rowCurrency(row)).currency();
    return cells;
}

QString TExportDM::FileHeading(const QAbstractItemModel &model, int fileColumn, const QStringList &currencies)
{
    if (fileColumn == CurrencyColumn)
        return CurrencyHeading();
    return NumericHeading(GridHeadingText(model, fileColumn), currencies);
}

QStringList TExportDM::FileHeadings(const QAbstractItemModel &model, const QVector<int> &fileColumns,
                                    const GridExportProgress &progress) const
{
    QStringList headings;
    const int rows = model.rowCount();
    for (const int c : fileColumns) {
        // Only an amount column read by its own template names a currency
        // (ReadNumericCell), and only that template's: the heading names it
        // once one cell does.
        const auto amountColumn = m_amountColumns.constFind(c);
        QString currency;
        if (c != CurrencyColumn && !m_rowCurrency && amountColumn != m_amountColumns.cend()
            && !amountColumn->currency.currency().isEmpty())
            for (int r = 0; r < rows && currency.isEmpty(); ++r) {
                if (progress && r % 256 == 255 && !progress(0, rows))
                    throw TReportCancelled();
                NumericCell cell;
                if (ReadNumericCell(c, GridCellText(model, r, c), &cell, r))
                    currency = cell.currency;
            }
        headings << FileHeading(model, c, {currency});
    }
    return headings;
}

bool TExportDM::ConvertNumericCell(const QString &text, double *value)
{
    const RegionalSettings &rs = RegionalSettings::current();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *value = 0;
        return true;
    }
    // A separator is matched one character at a time, so only a separator
    // of one character can match.
    const bool hasGroup = rs.groupSeparator.size() == 1, hasDecimal = rs.decimalSeparator.size() == 1;
    const QChar group = hasGroup ? rs.groupSeparator.at(0) : QChar();
    const QChar decimal = hasDecimal ? rs.decimalSeparator.at(0) : QChar();
    QString plain;
    plain.reserve(trimmed.size());
    for (QChar ch : trimmed) {
        if (hasGroup && ch == group)
            continue;
        if (hasDecimal && ch == decimal)
            plain += QLatin1Char('.');
        else if (ch.isDigit() || ch == QLatin1Char('-'))
            plain += ch;
        else
            return false;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(plain, &ok);
    if (ok)
        *value = v;
    return ok;
}

QString TExportDM::NumericHeading(const QString &heading, const QStringList &currencies)
{
    QStringList kinds = currencies;
    kinds.removeAll(QString());
    kinds.removeDuplicates();
    if (kinds.size() != 1)
        return heading;
    return heading + QStringLiteral(" (") + kinds.first() + QLatin1Char(')');
}

namespace {
[[noreturn]] void fail(const QString &fileName, const QString &reason)
{
    throw AppError(korvel::fileWriteFailure(fileName, 0, reason));
}

// The library's own words for a file that cannot be written ("Zip generic
// error ZIP_ERRNO") say nothing to a person: the system's error number,
// taken at once, says what happened; when the library lost it, a disk with
// no room left is the likely cause.
void check(lxw_error e, const QString &fileName)
{
    if (e == LXW_NO_ERROR)
        return;
    const int error = errno;
    switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        // Only the numbers a failed write gives: an older one left behind
        // by some lookup would name a wrong cause.
        if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO || error == EACCES || error == EPERM
            || error == EROFS)
            throw AppError(korvel::fileWriteFailure(fileName, error));
        if (const QStorageInfo disk(QFileInfo(fileName).absolutePath()); disk.isValid() && disk.bytesAvailable() == 0)
            throw AppError(korvel::fileWriteFailure(fileName, ENOSPC));
        break;
    default: break;
    }
    fail(fileName, QString::fromUtf8(lxw_strerror(e)));
}
} // namespace

QString TExportDM::CutCellsWarning(int cutCells)
{
    const QString cells = cutCells == 1 ? QStringLiteral("One cell") : QStringLiteral("%1 cells").arg(cutCells);
    return QStringLiteral("%1 held more than %2 characters, the most an Excel cell can hold, and %3 cut to that "
                          "length.\r\nEverything else was exported in full.")
        .arg(cells, QLocale(QLocale::English, QLocale::UnitedStates).toString(MaxCellLength), cutCells == 1 ? QStringLiteral("was")
                                                                         : QStringLiteral("were"));
}

namespace {
// The workbook is built under a unique name beside its target, created as
// any new file is (0666 less the umask, not the owner-only mode of a
// temporary file), and removed again unless it was put in place.
class SiblingFile
{
public:
    explicit SiblingFile(const QFileInfo &target)
    {
        for (int attempt = 0; attempt < 100 && m_path.isEmpty(); ++attempt) {
            const QByteArray path = QFile::encodeName(
                target.absolutePath() + QStringLiteral("/.export-%1.xlsx").arg(QUuid::createUuid().toString(QUuid::Id128)));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_path = path;
            } else if (errno != EEXIST) {
                m_error = korvel::fileWriteCause(errno);
                return;
            }
        }
    }
    ~SiblingFile()
    {
        if (!m_path.isEmpty() && !m_placed)
            ::unlink(m_path.constData());
    }
    const QByteArray &path() const { return m_path; }
    const QString &error() const { return m_error; }
    void placed() { m_placed = true; }

private:
    QByteArray m_path;
    QString m_error;
    bool m_placed = false;
};

// A cell's text as a workbook takes it: cut to the limit, never inside a
// surrogate pair.
QString fitCell(const QString &text, bool *cut)
{
    *cut = text.size() > TExportDM::MaxCellLength;
    if (!*cut)
        return text;
    qsizetype length = TExportDM::MaxCellLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}
} // namespace

int TExportDM::ExportGridToExcel(const QString &fileName, const TGridExportSource &grid,
                                 const GridExportProgress &progress) const
{
    const QAbstractItemModel &m = *grid.model;
    // Built beside the target and then put in its place, so a failed export
    // never leaves half a file behind.
    const QFileInfo target(fileName);
    SiblingFile temp(target);
    if (temp.path().isEmpty())
        fail(fileName, temp.error().isEmpty() ? QStringLiteral("no temporary file could be made") : temp.error());
    const QByteArray &tempPath = temp.path();

    // The library's working files go beside the workbook too: one disk to
    // have room, the one the user chose. Each row goes there once it is
    // made, rather than every cell staying in memory until the end: the
    // rows are written in order, the headings first.
    QByteArray folder = QFile::encodeName(target.absolutePath());
    lxw_workbook_options options{};
    options.tmpdir = folder.data();
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(tempPath.constData(), &options);
    if (!wb)
        fail(fileName, QStringLiteral("the workbook could not be created"));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    int cutCells = 0;
    auto put = [&](int row, int col, const QString &text) {
        if (text.isEmpty())
            return;
        bool cut = false;
        const QString fitted = fitCell(text, &cut);
        cutCells += cut ? 1 : 0;
        check(worksheet_write_string(ws, row, col, fitted.toUtf8().constData(), nullptr), fileName);
    };
    try {
        // Numbers go in as numbers, whatever currency template the grid
        // shows them in; the currency goes into the heading or a column of
        // its own.
        const QVector<int> columns = FileColumns(grid.columns);
        const int rows = m.rowCount();
        // Closing the workbook zips it whole, a quarter of the work.
        const auto step = [&](qint64 done) {
            if (progress && !progress(done, rows + rows / 3))
                throw TReportCancelled();
        };
        step(0);
        int gridColumn = 0; // the view's widths go with its own columns
        for (int k = 0; k < columns.size(); ++k) {
            if (columns[k] != CurrencyColumn) {
                const int width = grid.columnWidths.value(gridColumn++);
                if (width > 0)
                    // Excel's width unit is a character of seven pixels.
                    worksheet_set_column(ws, k, k, width / 7.0, nullptr);
            }
        }
        const QStringList headings = FileHeadings(m, columns, progress);
        for (int k = 0; k < columns.size(); ++k)
            put(0, k, headings[k]);
        for (int r = 0; r < rows; ++r) {
            step(r);
            const QVector<FileCell> cells = FileRow(m, r, columns);
            for (int k = 0; k < columns.size(); ++k) {
                const FileCell &cell = cells[k];
                if (cell.number)
                    check(worksheet_write_number(ws, r + 1, k, cell.numeric.value, nullptr), fileName);
                else
                    put(r + 1, k, cell.text);
            }
        }
        step(rows);
    } catch (...) {
        workbook_close(wb);
        throw;
    }
    // The zipping takes seconds for a long grid: on a thread of its own,
    // while this one goes on telling the progress (the windows paint). A
    // Cancel meanwhile lets it end and puts nothing in place.
    bool cancelled = false;
    int closeError = 0;
    auto closing = std::async(std::launch::async, [wb, &closeError] {
        const lxw_error e = workbook_close(wb);
        closeError = errno;
        return e;
    });
    const qint64 rows = m.rowCount();
    while (closing.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        if (progress && !cancelled && !progress(rows, rows + rows / 3))
            cancelled = true;
    const lxw_error closed = closing.get();
    errno = closeError;
    check(closed, fileName);
    if (cancelled)
        throw TReportCancelled();

    // Replacing a file keeps its permissions, as the other export formats do.
    const QByteArray finalPath = QFile::encodeName(target.absoluteFilePath());
    struct stat existing;
    if (::stat(finalPath.constData(), &existing) == 0)
        ::chmod(tempPath.constData(), existing.st_mode & 07777);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(tempPath.constData()), std::filesystem::path(finalPath.constData()), ec);
    if (ec)
        throw AppError(korvel::fileWriteFailure(fileName, ec.value()));
    temp.placed();
    return cutCells;
}
