// Times the grid export to .xlsx on a grid of many rows beside bare
// libxlsxwriter writing the same cells (the same texts and numbers, made
// beforehand), each into its own file, and prints both and their ratio.
// The goal is 1.5 x the bare writer.
//
//   bench_export [--rows 100000] [--runs 3]

#include "BenchStats.h"
#include "platform/core/Formats.h"
#include "platform/db/RecordTableModel.h"
#include "print/ExportDM.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

namespace {

const int kColumns = 8;

// A time-log listing as a grid shows it: date, initials, client, project,
// description, hours, amount (in a currency template with its code against
// the number), invoice number; the last three are numbers.
db::MemTable makeRows(int rows)
{
    QStringList fields;
    for (int c = 0; c < kColumns; ++c)
        fields << QStringLiteral("C%1").arg(c);
    db::MemTable t(fields);
    const QDate start(2025, 1, 1);
    for (int r = 0; r < rows; ++r) {
        Record rec = t.newRecord();
        rec.setValue(0, start.addDays(r % 365).toString(QStringLiteral("dd-MMM-yyyy")));
        rec.setValue(1, QStringLiteral("E%1").arg(r % 50));
        rec.setValue(2, QStringLiteral("Client number %1").arg(r % 500));
        rec.setValue(3, QStringLiteral("Project %1").arg(r % 1500));
        rec.setValue(4, QStringLiteral("Work on item %1 of the plan, with a meeting").arg(r));
        rec.setValue(5, QString::number(0.25 * (1 + r % 32), 'f', 2));
        rec.setValue(6, FormatAmount(QStringLiteral("CHF"), Money::fromRaw(125000 * (1 + r % 700))));
        rec.setValue(7, QString::number(5000 + r / 20));
        t.append(rec);
    }
    return t;
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Times the .xlsx grid export beside bare libxlsxwriter."));
    p.addHelpOption();
    p.addOption({"rows", "Rows of the grid.", "n", "100000"});
    p.addOption({"runs", "Timed runs of each (the median is shown).", "n", "3"});
    p.process(app);
    const int rows = p.value("rows").toInt();
    const int runs = std::max(1, p.value("runs").toInt());

    QTemporaryDir dir;
    db::RecordTableModel model;
    QVector<db::GridColumn> columns;
    const char *titles[kColumns] = {"Date", "Emp.", "Client", "Project", "Description", "Hours", "Amount", "Inv. No."};
    for (int c = 0; c < kColumns; ++c)
        columns << db::GridColumn(QStringLiteral("C%1").arg(c), QString::fromLatin1(titles[c]));
    model.setColumns(columns);
    model.setTable(makeRows(rows));
    TExportDM exporter;
    exporter.AddNumericColumn(5);
    exporter.AddAmountColumn(6, QStringLiteral("CHF"));
    exporter.AddNumericColumn(7);

    // The bare writer's cells, made before it is timed: UTF-8 texts and the
    // numbers the export would write.
    QVector<QByteArray> texts;
    QVector<double> numbers;
    QVector<bool> isNumber;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const QString text = model.data(model.index(r, c), db::RecordTableModel::PlainTextRole).toString();
            TExportDM::NumericCell cell;
            const bool number = exporter.ReadNumericCell(c, text, &cell);
            isNumber << number;
            if (number)
                numbers << cell.value;
            else
                texts << text.toUtf8();
        }

    const double program = median(runs, [&] {
        QElapsedTimer t;
        t.start();
        exporter.ExportGridToExcel(dir.filePath(QStringLiteral("program.xlsx")), TGridExportSource::allColumns(&model));
        return ms(t);
    });
    const double bare = median(runs, [&] {
        QElapsedTimer t;
        t.start();
        const QByteArray path = dir.filePath(QStringLiteral("bare.xlsx")).toUtf8();
        // Row by row to its file, as the program writes a workbook: no grid
        // of any length is held in memory whole.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(ws, 0, c, titles[c], nullptr);
        int ti = 0, ni = 0, cell = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kColumns; ++c, ++cell)
                if (isNumber[cell])
                    worksheet_write_number(ws, r + 1, c, numbers[ni++], nullptr);
                else if (const QByteArray &t = texts[ti++]; !t.isEmpty())
                    worksheet_write_string(ws, r + 1, c, t.constData(), nullptr);
        workbook_close(wb);
        return ms(t);
    });
    std::printf("| what | rows | program ms | bare libxlsxwriter ms | ratio |\n|---|---:|---:|---:|---:|\n");
    std::printf("| grid to .xlsx | %d | %.0f | %.0f | %.2f |\n", rows, program, bare, program / bare);
    return 0;
}
