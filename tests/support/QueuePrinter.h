#pragma once

#include <QHash>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <QVariant>
#include <QTemporaryDir>
#include <QRectF>
#include <QSizeF>
#include <QList>
#include <memory>

// A printer set to a print queue, as Qt's CUPS engine describes one, on a
// machine without CUPS: its queue name, its paper with the margins it
// cannot print on, copies, collation, sides and the job options a print
// dialog leaves in the engine. Nothing can be painted on it directly (a
// painter on it fails to begin): a print to a printer paints a file of
// its own and hands that over.
class TQueuePrinter : public QPrinter
{
public:
    // `unprintable`: the printer's margins it cannot print on, in points;
    // `defaultPaper`: the queue's own paper, which the printer starts on.
    explicit TQueuePrinter(const QString &queue, const QMarginsF &unprintable = {},
                           const QPageSize &defaultPaper = QPageSize(QPageSize::Letter));
    ~TQueuePrinter() override;

    // What Qt's print dialog leaves on a queue's printer when it closes:
    // the queue's default paper, whatever the printer was set to before.
    void takeQueueDefaults();

    // The job options as Qt's print dialog leaves them (name, value, ...).
    void setCupsOptions(const QStringList &options);
    QStringList cupsOptions() const;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
    QPageSize m_defaultPaper;
};

// A print queue of an office, set up for the reports' printer while this
// lives, printed to through the program's whole path (the preview's Print,
// the print dialog, the job's file, the hand-over to the print system):
// `defaultPaper` is the paper its printer starts on and the one the print
// dialog leaves, as Qt's does, `papers` the papers it takes (empty: not
// known). The dialog prints every page. Each job handed over is kept: its
// options and a copy of its file (KORVEL_PRINTOUT_PDFS=<folder> keeps one
// there as well, named after the test, to look at).
class TestPrintQueue
{
public:
    explicit TestPrintQueue(const QPageSize &defaultPaper, const QList<QPageSize> &papers = {},
                            const QMarginsF &unprintable = {}, const QString &queue = QStringLiteral("Bureau A4"));
    ~TestPrintQueue();
    TestPrintQueue(const TestPrintQueue &) = delete;
    TestPrintQueue &operator=(const TestPrintQueue &) = delete;

    struct Job
    {
        QString printer, title;
        QList<std::pair<QByteArray, QByteArray>> options;
        QString file; // a copy of the job's file, kept while the queue lives
        QByteArray option(const QByteArray &name) const;
    };
    QList<Job> jobs;
    int dialogs = 0;
    QString queue;
    QMarginsF unprintable; // points

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
    QTemporaryDir m_kept;
};

// A PDF as pdftotext -bbox reads it: each page's size, and each word with
// its box, in points from the page's top left corner.
struct PdfWord
{
    int page = 0;
    QString text;
    QRectF box;
};
struct PdfPages
{
    QList<QSizeF> sizes;
    QList<PdfWord> words;
    bool read = false; // poppler-utils read it
};
PdfPages ReadPdfWords(const QString &pdf);
// Each word that lies outside `area` (points, as on every page): one line
// per word, naming its page, text and box.
QStringList WordsOutside(const PdfPages &pdf, const QRectF &area);

// What keeps a printed PDF (a job's file, or a print to a file) from being
// whole, one line per fault: a page count other than the report's, a page
// of another size than `paper` (points), a word outside the printable part
// of the paper (inside the `unprintable` margins, points), or a word of the
// report's page (its page dump's texts, `pageTexts`, one list per page)
// not printed on that page, as a word cut at the paper's edge is not.
QStringList JobFaults(const QString &pdf, const QSizeF &paper, const QMarginsF &unprintable,
                      const QList<QStringList> &pageTexts);
