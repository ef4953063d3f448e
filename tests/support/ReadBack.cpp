#include "ReadBack.h"

#include <QDebug>
#include <QJsonDocument>
#include <QProcess>

namespace readback {
namespace {
// The interpreter itself, so that another Python first on PATH does not
// hide the Debian module.
QJsonArray readBackWithPython(const char *script, const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning().noquote() << "python3 failed:" << p.readAllStandardError();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}
} // namespace

QJsonArray csvRows(const QString &path)
{
    return readBackWithPython("import csv, json, sys\n"
                              "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                              "    print(json.dumps(list(csv.reader(f))))\n",
                              path);
}

QJsonArray workbookRows(const QString &path)
{
    return readBackWithPython("import json, sys, openpyxl\n"
                              "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                              "print(json.dumps([[[c.data_type, c.value] for c in row] for row in ws.iter_rows()]))\n",
                              path);
}

} // namespace readback
