#pragma once

#include "billing/ArContext.h"
#include "billing/InvoiceLogo.h"
#include "platform/core/Money.h"

#include <QDate>
#include <QImage>
#include <QString>

class TArRptDM;
class TPrintHelper;
class TPrintObject;
namespace db { class Row; }

// Statements of account drawn on the print engine: for every client with
// open items (or one client), a page top with the logo, the company and the
// client's address, one line per open item aged against the aging date,
// the client's balance and an aging recap at the foot of the page. Every
// client starts on a new page; the page counter runs through the run.
class TArStatements
{
public:
    explicit TArStatements(const ArContext &context);

    // The printed font of every text and the body font given to the column
    // layer.
    QString FontName = QStringLiteral("Arial");
    QString BodyFontName = QStringLiteral("Arial");
    int BodyFontSize = 10;

    // Records the statements on `prn` and ends the report there (the
    // preview opens when prn.Preview is on).
    void PrintStatements(TPrintObject &prn, QDate agingDate, int cltId);

private:
    void readCaptions();
    void pageTop();
    void itemLine(const db::Row &item);
    void closeClient();

    const ArContext &m_ctx;
    TArRptDM *m_dm = nullptr;
    TPrintObject *m_prn = nullptr;
    TPrintHelper *m_ph = nullptr;
    TInvoiceLogo m_logo;
    QDate m_agingDate;
    QString m_captions[16];
    int m_cltId = -1;
    QString m_cltName;
    int m_pageCounter = 0;
    bool m_firstPage = true;
    bool m_newClient = false;
    Money m_sums[4];
};
