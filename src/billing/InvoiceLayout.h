#pragma once

#include "billing/InvRptDM.h"
#include "billing/InvoiceLogo.h"
#include "platform/core/Money.h"
#include "platform/print/PrintObject.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

class TKVAcctDM;
class TPrintHelper;

// What every printed invoice shares: the page, the fonts, the logo, the
// company's label texts, the page top (company, client and title blocks,
// column headings), the detail line, section headings and subtotals, the
// comments and the totals. Each layout walks the invoice's lines its own
// way and calls these blocks. Drawn on the print engine; EndReport hands the
// pages to the installed print sink (the preview in the program).
class TInvoiceLayout
{
public:
    // Shows "Invoice %d was not found." and the like; text, title.
    using MessageFn = std::function<void(const QString &, const QString &)>;

    explicit TInvoiceLayout(TKVAcctDM &kvacct);
    virtual ~TInvoiceLayout();
    TInvoiceLayout(const TInvoiceLayout &) = delete;
    TInvoiceLayout &operator=(const TInvoiceLayout &) = delete;

    // How the layout reports an invoice it cannot find. Without one the
    // text is raised as an AppError.
    MessageFn showError;

    TPrintObject prn;
    TInvRptDM &dm() { return *m_dm; }

    // The company's text for an invoice label, else the built-in one. A
    // label the company left empty prints empty.
    QString InvoiceLabelText(int labelId, const QString &defaultText) const;
    // The labels (by LabelId) an invoice prints.
    static QList<int> PrintedLabelIds();
    // The lines the hidden description box breaks a text into.
    static QStringList WrapDescription(const QString &text);

    // Draws invoice invId and shows it; false (after the message) when the
    // invoice is missing or has nothing to print.
    bool PrintInvoice(int invId, int invNo, int typeInvoice);

protected:
    // Column 1 and 2 hold the date and the description in the standard
    // grid; the layouts by task swap them.
    virtual bool descriptionFirst() const { return false; }
    virtual bool projectAtPageTop(int typeInvoice) const { return typeInvoice == 3 || typeInvoice == 4; }
    // Walks the loaded lines (the page set-up is done).
    virtual void printBody() = 0;

    int descrColumn() const { return descriptionFirst() ? 1 : 2; }
    int dateColumn() const { return descriptionFirst() ? 2 : 1; }

    void PrintPageTop();
    void PrintSectionHeading(int section);
    // One item: date, description lines, hours and rate unless 0 (or always),
    // amount, tax mark; the description must already be wrapped.
    void PrintDetailLine(const QDate &date, double hours, double rate, Money amount, Money tax,
                         bool alwaysHoursAndRate = false);
    void PrintProjectLine();
    void PrintSectionSubtotal(const QString &rightText = {});
    // A rule over the amount column, then `rightText` (wrapped to the
    // subtotal's column) and the amount.
    void PrintSubtotal(const QString &rightText, Money amount);
    void PrintCommentsBlock();
    void PrintTotalsBlock();
    // Wraps the text into the description box; the number of lines.
    int SetDescription(const QString &text);
    // The page top when no page has begun or fewer than `lines` lines of the
    // current font are left. A block longer than a whole page cannot be kept
    // together: it starts where it is while a few of its lines fit there.
    void EnsureRoom(int lines);
    // The page top when `lines` more lines of the current font would run
    // past the foot of the body.
    void KeepOnPage(double lines);
    // The description lines from `first` on, one a line in `column`; a line
    // that does not fit goes on a new page, after its page top.
    void PrintDescrLines(int column, int first);

    // The row's project becomes the one named; the comments row names none
    // of its own, so the pages it fills go on naming the invoice's project.
    void keepProjectName(const db::Row &row);

    void invoiceFont(int size, TFontStyles style);
    // The height of a line of the invoice font at that size.
    double lineHeight(int size, TFontStyles style);
    // A text from the left of `column` to the right edge of the sheet, on
    // as many lines as it takes in the current font; the current line is the
    // one after them.
    QStringList linesToRightEdge(int column, const QString &text) const;
    void writeToRightEdge(int column, const QString &text);
    static QString dateText(const QDate &date);
    static QString amountText(Money amount);
    // A line's hours or units, with the decimals at which they times its
    // rate are its amount.
    static QString hoursText(double hours, double rate, Money amount);
    static QString rateText(double value);

    TKVAcctDM &m_kv;
    std::unique_ptr<TInvRptDM> m_dm;
    std::unique_ptr<TPrintHelper> m_helper;
    QString m_fontName;
    QHash<int, QString> m_labels;
    TInvoiceLogo m_logo;
    QString m_cltName;
    QStringList m_cltAddr;
    QString m_currencyDescr;
    QString m_currencySymbol;

    int m_invNo = 0;
    int m_typeInvoice = 0;
    int m_pageNo = 0;
    bool m_firstPage = true;
    double m_bodyTop = 0; // where the body begins under the page top
    int m_section = -1;
    QString m_projectName;
    Money m_sectionAmount;
    QStringList m_descr;

private:
    void lookUpLabels();
    void findClient();
    void loadLogo();
    void findCurrency();
    void setUpPage();
};
