#include "print/ExportDM.h"

#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <xlsxwriter.h>

void TExportDM::AddNumericColumn(int col)
{
    if (m_numeric.size() < MaxNumericColumns)
        m_numeric.append(col);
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

void TExportDM::ExportGridToExcel(const QString &fileName, const TGridExportSource &grid) const
{
    const QAbstractItemModel &m = *grid.model;
    // The workbook is built under a unique name beside the target and then
    // put in its place, so a failed export never leaves half a file behind.
    const QFileInfo target(fileName);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
    if (!temp.open())
        fail(fileName, temp.errorString());
    temp.close();
    const QByteArray tempPath = QFile::encodeName(temp.fileName());

    lxw_workbook *wb = workbook_new(tempPath.constData());
    if (!wb)
        fail(fileName, QStringLiteral("the workbook could not be created"));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    auto put = [&](int row, int col, const QString &text) {
        if (!text.isEmpty())
            check(worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr), fileName);
    };
    try {
        for (int k = 0; k < grid.columns.size(); ++k) {
            if (k < grid.columnWidths.size() && grid.columnWidths[k] > 0)
                // Excel's width unit is a character of seven pixels.
                worksheet_set_column(ws, k, k, grid.columnWidths[k] / 7.0, nullptr);
            put(0, k, GridHeadingText(m, grid.columns[k]));
        }
        for (int r = 0; r < m.rowCount(); ++r) {
            for (int k = 0; k < grid.columns.size(); ++k) {
                const int c = grid.columns[k];
                const QString text = GridCellText(m, r, c);
                double v = 0;
                if (m_numeric.contains(c) && ConvertNumericCell(text, &v))
                    check(worksheet_write_number(ws, r + 1, k, v, nullptr), fileName);
                else
                    put(r + 1, k, text);
            }
        }
    } catch (...) {
        workbook_close(wb);
        throw;
    }
    check(workbook_close(wb), fileName);

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(tempPath.constData()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).constData()), ec);
    if (ec)
        fail(fileName, QString::fromLocal8Bit(ec.message()));
}
