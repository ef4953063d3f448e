#include "platform/print/PrintJob.h"

#include <QDir>
#include <QLoggingCategory>

#include <cups/cups.h>
#include <vector>

Q_LOGGING_CATEGORY(lcPrintJob, "korvel.print")

namespace {
TPrintJobHandOver &handOver()
{
    static TPrintJobHandOver h = SendPrintJobToCups;
    return h;
}
} // namespace

TPrintJobHandOver SetPrintJobHandOver(TPrintJobHandOver h)
{
    TPrintJobHandOver old = std::move(handOver());
    handOver() = h ? std::move(h) : TPrintJobHandOver(SendPrintJobToCups);
    return old;
}

bool HandOverPrintJob(const QString &file, const QString &printer, const QString &title,
                      const TPrintJobOptions &options, QString *refusal)
{
    return handOver()(file, printer, title, options, refusal);
}

bool SendPrintJobToCups(const QString &file, const QString &printer, const QString &title,
                        const TPrintJobOptions &options, QString *refusal)
{
    // libcups takes the options as they are and never writes to them.
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (const auto &[name, value] : options)
        cupsOptions.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    const int job = cupsPrintFile(printer.toUtf8().constData(), QFile::encodeName(file).constData(),
                                  title.toUtf8().constData(), int(cupsOptions.size()),
                                  cupsOptions.empty() ? nullptr : cupsOptions.data());
    if (job > 0)
        return true;
    const QString words = QString::fromUtf8(cupsLastErrorString());
    qCWarning(lcPrintJob).noquote() << QStringLiteral("The print job for %1 was refused: %2").arg(printer, words);
    if (refusal)
        *refusal = words;
    return false;
}

TSpoolFile::TSpoolFile() : m_folder(QDir(QDir::tempPath()).filePath(QStringLiteral("korvel-print-XXXXXX")))
{
    // QTemporaryDir makes its folder for its owner alone (0700).
    if (!m_folder.isValid())
        return;
    m_file.setFileName(m_folder.filePath(QStringLiteral("report.pdf")));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        m_file.setFileName(QString());
}

bool TSpoolFile::finish()
{
    if (!m_file.isOpen())
        return false;
    // The PDF engine does not look at what its writes return: a write that
    // failed on the way is kept as the file's error, which a close that
    // succeeds would clear.
    const bool written = m_file.error() == QFileDevice::NoError && m_file.flush();
    m_file.close();
    return written && m_file.error() == QFileDevice::NoError;
}
