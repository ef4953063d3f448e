#include "print/ExportDM.h"

#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

void TExportDM::AddNumericColumn(int col)
{
    if (m_numeric.size() < MaxNumericColumns)
        m_numeric.append(col);
}

void TExportDM::AddAmountColumn(int col, const QString &currencyTemplate)
{
    if (m_numeric.size() >= MaxNumericColumns)
        return;
    m_numeric.append(col);
    m_amountColumns.insert(col, CurrencyTemplate(currencyTemplate));
}

bool TExportDM::ReadNumericCell(int col, const QString &text, NumericCell *cell) const
{
    if (!m_numeric.contains(col))
        return false;
    const auto amountColumn = m_amountColumns.constFind(col);
    if (amountColumn == m_amountColumns.cend()) {
        NumericCell read;
        if (!NumericCellValue(text, &read.value, &read.plain, &read.currency))
            return false;
        *cell = read;
        return true;
    }
    NumericCell read;
    if (!text.trimmed().isEmpty()) {
        Money amount;
        bool inTemplate = false;
        if (!amountColumn->read(text, &amount, &inTemplate))
            return false;
        // The amount as the currency shows it, never a double's tail
        // (8529.200000000001).
        const RegionalSettings &rs = RegionalSettings::current();
        amount = amount.rounded(rs.currencyDecimals);
        read.value = amount.toDouble();
        read.plain = amount.toPlainText(rs.currencyDecimals);
        read.plain.replace(QLatin1Char('.'), rs.decimalSeparator);
        if (inTemplate)
            read.currency = amountColumn->currency();
    }
    *cell = read;
    return true;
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

namespace {
// What may stand around a number in a cell: a currency sign, or words apart
// from the number by a blank; never a digit, a bracket or a sign.
bool isDecoration(QStringView part, bool beforeNumber)
{
    if (part.isEmpty())
        return true;
    bool currency = false;
    for (QChar c : part) {
        if (c.isDigit() || QStringView(u"()+-=@%#").contains(c))
            return false;
        currency = currency || c.category() == QChar::Symbol_Currency;
    }
    const QChar touching = beforeNumber ? part.back() : part.front();
    return currency || touching.isSpace();
}
} // namespace

bool TExportDM::NumericCellValue(const QString &text, double *value, QString *plain, QString *decoration)
{
    if (decoration)
        decoration->clear();
    QString number = text.trimmed();
    QString sign;
    // "-$12.00": the sign before the currency.
    if (number.startsWith(QLatin1Char('-')) && number.size() > 1 && !number.at(1).isDigit()) {
        sign = QStringLiteral("-");
        number = number.mid(1);
    }
    qsizetype first = 0;
    while (first < number.size() && !number.at(first).isDigit()
           && !(number.at(first) == QLatin1Char('-') && first + 1 < number.size() && number.at(first + 1).isDigit()))
        ++first;
    qsizetype last = number.size() - 1;
    while (last >= first && !number.at(last).isDigit())
        --last;
    QString core = number;
    QString aside;
    if (last >= first && first < number.size()) {
        const QStringView before = QStringView(number).left(first), after = QStringView(number).mid(last + 1);
        if (!isDecoration(before, true) || !isDecoration(after, false) || (!sign.isEmpty() && before.isEmpty()))
            return false;
        core = number.mid(first, last - first + 1);
        aside = (before.toString() + after.toString()).trimmed();
    } else if (!sign.isEmpty()) {
        return false;
    }
    double v = 0;
    if (!ConvertNumericCell(sign + core, &v))
        return false;
    *value = v;
    if (decoration)
        *decoration = aside;
    if (plain) {
        // Digits, the sign and the decimal separator: no grouping.
        const RegionalSettings &rs = RegionalSettings::current();
        QString out;
        for (QChar ch : sign + core)
            if (ch.isDigit() || ch == QLatin1Char('-') || QString(ch) == rs.decimalSeparator)
                out += ch;
        *plain = out;
    }
    return true;
}

QString TExportDM::NumericHeading(const QString &heading, const QStringList &decorations)
{
    QStringList kinds = decorations;
    kinds.removeAll(QString());
    kinds.removeDuplicates();
    if (kinds.size() != 1)
        return heading;
    return heading + QStringLiteral(" (") + kinds.first() + QLatin1Char(')');
}

namespace {
[[noreturn]] void fail(const QString &fileName, const QString &reason)
{
    throw AppError(QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(fileName), reason));
}

void check(lxw_error e, const QString &fileName)
{
    if (e != LXW_NO_ERROR)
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
                m_error = QString::fromLocal8Bit(strerror(errno));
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

int TExportDM::ExportGridToExcel(const QString &fileName, const TGridExportSource &grid) const
{
    const QAbstractItemModel &m = *grid.model;
    // Built beside the target and then put in its place, so a failed export
    // never leaves half a file behind.
    const QFileInfo target(fileName);
    SiblingFile temp(target);
    if (temp.path().isEmpty())
        fail(fileName, temp.error().isEmpty() ? QStringLiteral("no temporary file could be made") : temp.error());
    const QByteArray &tempPath = temp.path();

    lxw_workbook *wb = workbook_new(tempPath.constData());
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
        // shows them in; the currency goes into the heading.
        QVector<QStringList> decorations(grid.columns.size());
        for (int r = 0; r < m.rowCount(); ++r) {
            for (int k = 0; k < grid.columns.size(); ++k) {
                const int c = grid.columns[k];
                const QString text = GridCellText(m, r, c);
                NumericCell number;
                if (ReadNumericCell(c, text, &number)) {
                    check(worksheet_write_number(ws, r + 1, k, number.value, nullptr), fileName);
                    if (!decorations[k].contains(number.currency))
                        decorations[k] << number.currency;
                } else {
                    put(r + 1, k, text);
                }
            }
        }
        for (int k = 0; k < grid.columns.size(); ++k) {
            if (k < grid.columnWidths.size() && grid.columnWidths[k] > 0)
                // Excel's width unit is a character of seven pixels.
                worksheet_set_column(ws, k, k, grid.columnWidths[k] / 7.0, nullptr);
            put(0, k, NumericHeading(GridHeadingText(m, grid.columns[k]), decorations[k]));
        }
    } catch (...) {
        workbook_close(wb);
        throw;
    }
    check(workbook_close(wb), fileName);

    // Replacing a file keeps its permissions, as the other export formats do.
    const QByteArray finalPath = QFile::encodeName(target.absoluteFilePath());
    struct stat existing;
    if (::stat(finalPath.constData(), &existing) == 0)
        ::chmod(tempPath.constData(), existing.st_mode & 07777);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(tempPath.constData()), std::filesystem::path(finalPath.constData()), ec);
    if (ec)
        fail(fileName, QString::fromLocal8Bit(ec.message()));
    temp.placed();
    return cutCells;
}
