#pragma once

#include <QHash>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <QVariant>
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
    // `unprintable`: the printer's margins it cannot print on, in points.
    explicit TQueuePrinter(const QString &queue, const QMarginsF &unprintable = {});
    ~TQueuePrinter() override;

    // The job options as Qt's print dialog leaves them (name, value, ...).
    void setCupsOptions(const QStringList &options);
    QStringList cupsOptions() const;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
};
