#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <utility>

// A print to a printer is painted into a file of its own and handed to the
// print system as one job only when every page is painted: a print
// cancelled before that leaves nothing at the printer.

// The job's options as the print system takes them, name and value, in the
// order they are given ("copies" "2", "sides" "two-sided-long-edge", ...).
using TPrintJobOptions = QList<std::pair<QByteArray, QByteArray>>;

// Hands the PDF `file` to the print queue `printer` as one job named
// `title`. True when the print system took it; otherwise, where `refusal`
// is given, the print system's own words, for the debug log and never for
// the person. The program's sends it to CUPS; tests install their own to
// record the job instead.
using TPrintJobHandOver = std::function<bool(const QString &file, const QString &printer, const QString &title,
                                             const TPrintJobOptions &options, QString *refusal)>;
// Installs a hand-over (an empty one puts CUPS back) and returns the one it
// replaces.
TPrintJobHandOver SetPrintJobHandOver(TPrintJobHandOver handOver);
bool HandOverPrintJob(const QString &file, const QString &printer, const QString &title,
                      const TPrintJobOptions &options, QString *refusal = nullptr);

// The program's hand-over: cupsPrintFile, the options passed as they are.
bool SendPrintJobToCups(const QString &file, const QString &printer, const QString &title,
                        const TPrintJobOptions &options, QString *refusal);

// The file a print job is painted into: in a folder of its own under the
// temporary folder that its owner alone may enter, readable by its owner
// alone, and removed with its folder when this goes, whatever happened
// (printed, cancelled, refused).
class TSpoolFile
{
public:
    TSpoolFile();
    // False when the file cannot be made (no temporary folder, disk full).
    bool isOpen() const { return m_file.isOpen(); }
    QIODevice *device() { return &m_file; }
    QString fileName() const { return m_file.fileName(); }
    // Writes out what is buffered and closes the file: false when not all
    // of it could be written.
    bool finish();

private:
    QTemporaryDir m_folder;
    QFile m_file;
};
