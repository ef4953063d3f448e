#pragma once

#include "platform/db/MemTable.h"
#include "platform/report/BandedReport.h"
#include "time/AcctContext.h"

#include <QDate>
#include <QObject>

// The printed client and employee recaps: one line per client or employee
// with the hours and billed amounts of Today, Month and Period, and the
// report totals in the summary. Made per preview; it goes when the preview
// closes.
class TRecapRptForm : public QObject
{
    Q_OBJECT
public:
    TBandedReport qrpt;
    QString CoNameLabel;
    QString FromThruDateLabel;
    QString AmountLbl = QStringLiteral("Amount");
    QString CurrencyLbl = QStringLiteral("** Denotes Local Currency");
    bool CurrencyLblVisible = false;

    void PreviewReport(QDate fromDate, QDate thruDate);

protected:
    TRecapRptForm(const AcctContext &context, const QString &coName, const QString &title,
                  const QString &nameField, const QString &nameHeading);

    // Fills the recap (without its total row) and the totals, calling
    // `breathe` every few hundred rows read.
    virtual void Build(QDate fromDate, QDate thruDate, db::MemTable &recap, db::MemTable &total,
                       const std::function<void()> &breathe) = 0;

private:
    void layout();

    Record m_totals;
    QString m_title;
    QString m_nameField;
    QString m_nameHeading;
};
