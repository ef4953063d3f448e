#include "ReadBack.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QProcess>

namespace readback {
namespace {
// One Python for the whole test program, asked file after file: its start
// with openpyxl loaded takes most of a second, many times a file's reading.
// A line in (["csv" or "workbook", path]), a line out (the rows, or null
// with the reason on its standard error). It ends with its input: when the
// program closes it, or dies.
const char *const ReaderScript = "import csv, json, sys\n"
                                 "def rows(kind, path):\n"
                                 "    if kind == 'csv':\n"
                                 "        with open(path, newline='', encoding='utf-8-sig') as f:\n"
                                 "            return list(csv.reader(f))\n"
                                 "    import openpyxl\n"
                                 "    ws = openpyxl.load_workbook(path).active\n"
                                 "    return [[[c.data_type, c.value] for c in row] for row in ws.iter_rows()]\n"
                                 "for line in sys.stdin:\n"
                                 "    kind, path = json.loads(line)\n"
                                 "    try:\n"
                                 "        out = json.dumps(rows(kind, path))\n"
                                 "    except Exception as e:\n"
                                 "        print(repr(e), file=sys.stderr, flush=True)\n"
                                 "        out = 'null'\n"
                                 "    print(out, flush=True)\n";

QProcess *g_reader = nullptr;

void endReader()
{
    if (!g_reader)
        return;
    g_reader->closeWriteChannel();
    if (!g_reader->waitForFinished(5000))
        g_reader->kill();
    g_reader->waitForFinished(1000);
    delete g_reader;
    g_reader = nullptr;
}

// The interpreter itself, so that another Python first on PATH does not
// hide the Debian module.
QJsonArray readBackWithPython(const char *kind, const QString &path)
{
    if (!g_reader) {
        g_reader = new QProcess;
        g_reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        g_reader->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(ReaderScript)});
        if (!g_reader->waitForStarted(30000)) {
            qWarning().noquote() << "python3 did not start:" << g_reader->errorString();
            delete g_reader;
            g_reader = nullptr;
            return {};
        }
        qAddPostRoutine(endReader);
    }
    const QJsonArray ask{QString::fromLatin1(kind), path};
    g_reader->write(QJsonDocument(ask).toJson(QJsonDocument::Compact) + '\n');
    while (!g_reader->canReadLine()) {
        if (g_reader->state() != QProcess::Running || !g_reader->waitForReadyRead(60000)) {
            qWarning().noquote() << "python3 gave no answer for" << path;
            endReader();
            return {};
        }
    }
    return QJsonDocument::fromJson(g_reader->readLine()).array();
}
} // namespace

QJsonArray csvRows(const QString &path)
{
    return readBackWithPython("csv", path);
}

QJsonArray workbookRows(const QString &path)
{
    return readBackWithPython("workbook", path);
}

} // namespace readback
