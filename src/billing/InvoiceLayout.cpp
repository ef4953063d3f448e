#include "billing/InvoiceLayout.h"

#include "app/CompanyFiles.h"
#include "app/KVAcctDM.h"
#include "app/PhraseTemplates.h"
#include "billing/Letterhead.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"
#include "platform/db/Database.h"
#include "platform/print/PrintFonts.h"
#include "platform/report/WordWrap.h"
#include "print/PrintHelper.h"

#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>

namespace {

struct LabelDefault
{
    int id;
    const char *text;
};

// The labels an invoice prints, with the texts used where the company has none.
const LabelDefault kLabels[] = {
    {1, "INVOICE"},   {2, "Invoice No.:"}, {3, "Invoice Date:"}, {4, "Page:"},      {5, "Phone:"},
    {6, "To:"},       {7, "Project:"},     {9, "Date"},          {10, "Description"}, {11, "Hours"},
    {12, "Rate"},     {13, "Amount"},      {14, "HOURS:"},       {15, "EXPENSES:"},   {16, "PURCHASES:"},
    {17, "COMMENTS:"}, {18, "Sub Total:"}, {19, "Tax:"},         {20, "Total Due"},
    {21, "** denotes a Taxable Item"},
};

// Labels whose printed English text is not the English text of the label
// set: a set still holding that English text prints the invoice's own, so
// an English invoice reads as it always has; any other text (another
// language, or the person's own) prints as the set holds it.
constexpr int kOwnEnglishLabels[] = {6, 18, 19, 21};
// The mark of the taxed lines, in front of the taxable item's label.
const QString kTaxMark = QStringLiteral("**");

QString englishTextOfSet(int labelId)
{
    for (const TInvoiceLabelDef &d : invoiceLabelDefs())
        if (d.LabelId == labelId)
            return d.LabelDescr;
    return QString();
}

// The hidden description box: 305 pixels wide, Arial 9 pt, less its borders.
constexpr double kDescrBoxWidthPx = 301;

const QString kBodyFont = QStringLiteral("Lucida Console");
constexpr int kBodySize = 12;
constexpr double kTotalsTop = 9.0;
// The sheet's printed edges (left and right) and the foot of the body.
constexpr double kLeftEdge = 0.15;
constexpr double kRightEdge = 8.35;
constexpr double kBodyBottom = 10.5;

// Lines of a block longer than a page that must fit where it starts.
constexpr int kLongBlockStart = 5;

} // namespace

TInvoiceLayout::TInvoiceLayout(TKVAcctDM &kvacct) : m_kv(kvacct), m_dm(std::make_unique<TInvRptDM>(kvacct))
{
    prn.SetReportFormDefaults(poPortrait, false);
    m_fontName = kvacct.InvoiceFontName.trimmed().isEmpty() ? QStringLiteral("Arial") : kvacct.InvoiceFontName;
}

TInvoiceLayout::~TInvoiceLayout()
{
    if (prn.Active())
        prn.CancelReport();
}

QString TInvoiceLayout::InvoiceLabelText(int labelId, const QString &defaultText) const
{
    const TLanguageRow *row = m_kv.LanguageMem.find(labelId);
    if (!row)
        return defaultText;
    if (std::find(std::begin(kOwnEnglishLabels), std::end(kOwnEnglishLabels), labelId) == std::end(kOwnEnglishLabels))
        return row->Caption;
    if (row->Caption == englishTextOfSet(labelId))
        return defaultText;
    if (labelId == 21 && !row->Caption.trimmed().isEmpty())
        return kTaxMark + QLatin1Char(' ') + row->Caption;
    return row->Caption;
}

QList<int> TInvoiceLayout::PrintedLabelIds()
{
    QList<int> ids;
    for (const LabelDefault &l : kLabels)
        ids << l.id;
    return ids;
}

QStringList TInvoiceLayout::WrapDescription(const QString &text)
{
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(TPrintObject::ScreenDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(int(TPrintObject::ScreenDpi / 0.0254 + 0.5));
        return i;
    }();
    const QFontMetricsF fm(MakePrintFont(QStringLiteral("Arial"), 9, {}), &device);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return WrapText(plain, kDescrBoxWidthPx, [&fm](const QString &s) { return fm.horizontalAdvance(s); });
}

void TInvoiceLayout::lookUpLabels()
{
    m_labels.clear();
    for (const LabelDefault &l : kLabels)
        m_labels.insert(l.id, InvoiceLabelText(l.id, QString::fromLatin1(l.text)));
}

void TInvoiceLayout::findClient()
{
    m_cltName.clear();
    m_cltAddr.clear();
    const std::optional<Record> client = m_dm->database().queryOne(
        QStringLiteral("SELECT CltName, Addr1, Addr2, Addr3, Addr4, Addr5 FROM Clients WHERE ID = ?"),
        {m_dm->InvoicesQry->id(QStringLiteral("CltId"))});
    if (!client)
        return;
    m_cltName = client->text(QStringLiteral("CltName"));
    for (int i = 1; i <= 5; ++i)
        m_cltAddr << client->text(QStringLiteral("Addr%1").arg(i));
}

void TInvoiceLayout::loadLogo()
{
    // A logo that will not load leaves the invoice without one, silently.
    m_logo.Load(companyfiles::filesFolder(m_kv), m_kv.LogoShrink);
}

void TInvoiceLayout::findCurrency()
{
    m_currencyDescr.clear();
    m_currencySymbol.clear();
    const TCurrencyRow *row = nullptr;
    if (m_kv.MultiCurrencyFlag)
        row = m_kv.CurrencyMem.find(m_dm->InvoicesQry->id(QStringLiteral("CurrencyId")));
    else if (!m_kv.CurrencyMem.isEmpty())
        row = &m_kv.CurrencyMem.rows().first();
    // An invoice in a currency that is no longer in the table names none.
    if (row) {
        m_currencyDescr = row->InvDescr;
        m_currencySymbol = row->Symbol;
    }
}

void TInvoiceLayout::setUpPage()
{
    m_helper = std::make_unique<TPrintHelper>(&prn);
    m_helper->PrintDateTime = false;
    m_helper->SetMargins(0.25, kBodyBottom, kLeftEdge, kRightEdge);
    m_helper->SetDetailArea(0.25, kBodyBottom);
    m_helper->SetBodyFont(kBodyFont, kBodySize, {});
    m_helper->SetColumnGap(1);
    m_helper->SetPageHeadings(QString(), m_fontName, 10, {}, QString(), m_fontName, 10, {});
    // The title is printed in the letterhead rather than as a page heading;
    // with the number, each invoice's PDF has a name of its own.
    prn.Title = (m_labels.value(1).trimmed() + QLatin1Char(' ') + QString::number(m_invNo)).trimmed();

    TPrintHelper &h = *m_helper;
    const bool taskGrid = descriptionFirst();
    const int firstWidth = taskGrid ? 30 : 8;
    const int secondWidth = taskGrid ? 8 : 30;
    h.SetColumn(1, 3, firstWidth, 0);
    h.AddColumn(2, secondWidth, 0);
    h.AddColumn(3, 8, 2);
    h.AddColumn(4, 8, 2);
    h.AddColumn(5, 11, 2);
    h.AddColumn(6, 3, 0);
    h.SetColumn(7, 0, 2, 0);
    h.SetColumn(22, 0, 80, 1);
    h.SetColumn(25, 2, 4, 0);
    h.AddColumn(26, 50, 0);
    h.SetColumn(36, 53, 20, 0);
    h.SetColumn(41, 3, firstWidth, 1);
    h.AddColumn(42, secondWidth, 1);
    h.AddColumn(43, 8, 1);
    h.AddColumn(44, 8, 1);
    h.AddColumn(45, 11, 1);
    if (taskGrid)
        h.SetColumn(46, 3, 30, 2);
}

bool TInvoiceLayout::PrintInvoice(int invId, int invNo, int typeInvoice)
{
    m_invNo = invNo;
    m_typeInvoice = typeInvoice;
    m_pageNo = 0;
    m_firstPage = true;
    m_section = -1;
    m_projectName.clear();
    m_sectionAmount = Money();
    m_descr.clear();

    lookUpLabels();
    m_dm->LoadInvoice(invId);
    if (m_dm->InvDtlMem.isEmpty()) {
        const QString text = QStringLiteral("Invoice %1 was not found.").arg(invNo);
        if (!showError)
            throw AppError(text);
        showError(text, QStringLiteral("Error"));
        return false;
    }
    findClient();
    loadLogo();
    findCurrency();
    setUpPage();

    printBody();
    PrintCommentsBlock();
    PrintTotalsBlock();

    prn.EndReport();
    m_helper.reset();
    return true;
}

// ---- blocks -------------------------------------------------------------------

void TInvoiceLayout::keepProjectName(const db::Row &row)
{
    if (row.id(QStringLiteral("TypeDetail")) != TInvRptDM::Comments)
        m_projectName = row.text(QStringLiteral("JobName"));
}

void TInvoiceLayout::invoiceFont(int size, TFontStyles style)
{
    prn.SetFont(m_fontName, size, style);
}

QString TInvoiceLayout::dateText(const QDate &date)
{
    return dateentry::toText(date, QStringLiteral("dd-MMM-yyyy"));
}

QString TInvoiceLayout::amountText(Money amount)
{
    return FormatMoneyMask(amount, QStringLiteral("###,##0.00"));
}

QString TInvoiceLayout::rateText(double value)
{
    // The rate the amount was worked out from, as every rate is shown.
    return FormatRate(value);
}

QString TInvoiceLayout::hoursText(double hours, double rate, Money amount)
{
    return FormatHoursAt(hours, rate, amount);
}

int TInvoiceLayout::SetDescription(const QString &text)
{
    // The box breaks the lines. In the grid by task the date stands right
    // after the description, so where a line of the box is too wide for the
    // column (wide letters, a word longer than the column) the text is
    // broken at the column instead: once, not at the box and then again at
    // the column, which left a stub of a few letters after each line.
    m_descr = WrapDescription(text);
    if (!descriptionFirst())
        return int(m_descr.size());
    prn.SaveCurrentFont();
    invoiceFont(9, {});
    for (const QString &line : std::as_const(m_descr))
        if (m_helper->FitToColumn(descrColumn(), line).size() > 1) {
            m_descr = m_helper->FitToColumn(descrColumn(), text);
            break;
        }
    prn.RestoreCurrentFont();
    return int(m_descr.size());
}

void TInvoiceLayout::EnsureRoom(int lines)
{
    if (m_firstPage) {
        PrintPageTop();
        return;
    }
    if (!m_helper->NeedNewPage(lines))
        return;
    const double lineHeight = prn.GetLineHeight();
    const bool longerThanAPage = lineHeight > 0 && lines > (prn.DetailBottom() - m_bodyTop) / lineHeight;
    if (longerThanAPage && !m_helper->NeedNewPage(kLongBlockStart))
        return;
    PrintPageTop();
}

void TInvoiceLayout::KeepOnPage(double lines)
{
    if (m_firstPage || prn.GetYPosition() + lines * prn.GetLineHeight() > prn.DetailBottom() + 1e-9)
        PrintPageTop();
}

void TInvoiceLayout::PrintDescrLines(int column, int first)
{
    for (int i = first; i < m_descr.size(); ++i) {
        KeepOnPage(1);
        m_helper->WriteColumn(column, m_descr.at(i));
        prn.NextLine();
    }
}

QStringList TInvoiceLayout::linesToRightEdge(int column, const QString &text) const
{
    // A left-aligned cell starts 0.02 in inside its column.
    return m_helper->WrapToWidth(text, kRightEdge - prn.GetColumnLeft(column) - 0.02);
}

void TInvoiceLayout::writeToRightEdge(int column, const QString &text)
{
    for (const QString &line : linesToRightEdge(column, text)) {
        m_helper->WriteColumn(column, line);
        prn.NextLine();
    }
}

void TInvoiceLayout::PrintPageTop()
{
    ++m_pageNo;
    if (!m_firstPage)
        prn.NewPage();
    m_firstPage = false;

    prn.SetYPosition(0.5);
    prn.SaveCurrentFont();

    TLetterhead head(prn, *m_helper);

    // Company block, and the logo beside it.
    const double clientTop = 1.9;
    invoiceFont(14, fsBold);
    double headingLeft = head.Centred(22, m_kv.CoName.toUpper());
    prn.NextLine();
    prn.NextHalfLine();
    invoiceFont(12, fsBold);
    for (const QString &addr : {m_kv.Addr1, m_kv.Addr2, m_kv.Addr3, m_kv.Addr4, m_kv.Addr5}) {
        const QString line = addr.toUpper() + QLatin1Char(' ');
        headingLeft = std::min(headingLeft, head.Centred(22, line));
        prn.NextLine();
    }
    m_logo.Draw(prn, 22, headingLeft, clientTop);

    // Client block.
    prn.SetYPosition(clientTop);
    invoiceFont(10, fsBold);
    const QString to = m_labels.value(6);
    head.AtLeft(25, to);
    // Another language's label may be wider than its column: the client's
    // block then starts a blank after it.
    const double labelEnd = prn.GetColumnLeft(25) + 0.02 + prn.GetTextWidth(to + QLatin1Char(' '));
    if (!to.trimmed().isEmpty() && labelEnd > prn.GetColumnLeft(26))
        prn.SetColumn(26, labelEnd, prn.GetColumnRight(26) - labelEnd);
    head.AtLeft(26, m_cltName);
    prn.NextLine();
    for (const QString &addr : m_cltAddr) {
        if (addr.trimmed().isEmpty())
            continue;
        head.AtLeft(26, addr);
        prn.NextLine();
    }
    prn.NextLine();
    prn.NextLine();
    const double clientEnd = prn.GetYPosition();

    // Title block, against the right edge and clear of the other two.
    prn.SetYPosition(0.5);
    head.FitTitle(kRightEdge, m_labels.value(1), m_fontName, fsBold, {18, 16, 14, 12});
    head.AtRight(kRightEdge, m_labels.value(1));
    prn.NextLine();
    invoiceFont(10, fsBold);
    prn.NextLine();
    const auto titleLine = [&](const QString &text) {
        head.AtRight(kRightEdge, text);
        prn.NextLine();
        prn.NextHalfLine();
    };
    const Record &inv = *m_dm->InvoicesQry;
    titleLine(m_labels.value(2) + QLatin1Char(' ') + QString::number(inv.integer(QStringLiteral("InvNo"))));
    titleLine(m_labels.value(3) + QLatin1Char(' ') + dateText(inv.date(QStringLiteral("InvDate"))));
    titleLine(m_labels.value(4) + QLatin1Char(' ') + QString::number(m_pageNo));
    if (!m_kv.PhoneNo.trimmed().isEmpty())
        titleLine(m_labels.value(5) + QLatin1Char(' ') + m_kv.PhoneNo);
    invoiceFont(12, fsBold);
    prn.NextLine();
    prn.NextLine();
    head.AtRight(kRightEdge, m_currencyDescr);
    prn.NextLine();
    const double titleEnd = prn.GetYPosition();

    prn.SetYPosition(std::max(clientEnd, titleEnd));
    if (projectAtPageTop(m_typeInvoice) && !m_projectName.isEmpty()) {
        prn.SaveCurrentFont();
        invoiceFont(10, fsBold);
        writeToRightEdge(26, m_labels.value(7) + QLatin1Char(' ') + m_projectName);
        prn.NextLine();
        prn.RestoreCurrentFont();
    }

    // Column headings.
    invoiceFont(9, fsBold);
    const bool taskGrid = descriptionFirst();
    m_helper->WriteColumn(41, m_labels.value(taskGrid ? 10 : 9));
    m_helper->WriteColumn(42, m_labels.value(taskGrid ? 9 : 10));
    m_helper->WriteColumn(43, m_labels.value(11));
    m_helper->WriteColumn(44, m_labels.value(12));
    m_helper->WriteColumn(45, m_labels.value(13));
    prn.NextLine();
    m_helper->LineUnderEachColumn(41, 45, 5);
    prn.NextHalfLine();
    m_bodyTop = prn.GetYPosition();

    prn.RestoreCurrentFont();
}

void TInvoiceLayout::PrintSectionHeading(int section)
{
    if (section < TInvRptDM::Hours || section > TInvRptDM::Purchases)
        return;
    EnsureRoom(10);
    prn.SaveCurrentFont();
    invoiceFont(9, fsBold);
    m_helper->WriteColumn(1, m_labels.value(13 + section));
    prn.NextLine();
    prn.NextHalfLine();
    prn.RestoreCurrentFont();
}

void TInvoiceLayout::PrintDetailLine(const QDate &date, double hours, double rate, Money amount, Money tax,
                                     bool alwaysHoursAndRate)
{
    prn.SaveCurrentFont();
    invoiceFont(9, {});
    m_helper->WriteColumn(dateColumn(), dateText(date));
    if (!m_descr.isEmpty())
        m_helper->WriteColumn(descrColumn(), m_descr.first());
    if (alwaysHoursAndRate || hours != 0)
        m_helper->WriteFigure(3, hoursText(hours, rate, amount));
    if (alwaysHoursAndRate || rate != 0)
        m_helper->WriteFigure(4, rateText(rate));
    m_helper->WriteFigure(5, amountText(amount));
    if (!tax.isZero())
        m_helper->WriteColumn(6, kTaxMark);
    prn.NextLine();
    PrintDescrLines(descrColumn(), 1);
    prn.NextHalfLine();
    prn.RestoreCurrentFont();
}

void TInvoiceLayout::PrintProjectLine()
{
    if (m_projectName.isEmpty())
        return;
    prn.SaveCurrentFont();
    invoiceFont(9, fsBold);
    const QString text = m_labels.value(7) + QLatin1Char(' ') + m_projectName;
    KeepOnPage(linesToRightEdge(2, text).size());
    writeToRightEdge(2, text);
    prn.RestoreCurrentFont();
}

void TInvoiceLayout::PrintSectionSubtotal(const QString &rightText)
{
    if (m_section < TInvRptDM::Hours || m_section > TInvRptDM::Purchases) {
        m_sectionAmount = Money();
        return;
    }
    PrintSubtotal(rightText, m_sectionAmount);
    m_sectionAmount = Money();
}

void TInvoiceLayout::PrintSubtotal(const QString &rightText, Money amount)
{
    prn.SaveCurrentFont();
    invoiceFont(9, {});
    // A long label takes more lines inside its column; the amount stands on
    // the last.
    const QStringList label = rightText.isEmpty() ? QStringList{QString()} : m_helper->FitToColumn(46, rightText);
    KeepOnPage(0.5 + double(label.size()));
    m_helper->LineAcrossColumns(5, 5, 2);
    prn.NextHalfLine();
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (i > 0)
            prn.NextLine();
        if (!label.at(i).isEmpty())
            m_helper->WriteColumn(46, label.at(i));
    }
    m_helper->WriteFigure(5, amountText(amount));
    prn.NextLine();
    prn.NextLine();
    prn.RestoreCurrentFont();
}

void TInvoiceLayout::PrintCommentsBlock()
{
    const QString comments = m_dm->InvoicesQry->text(QStringLiteral("InvCmts"));
    if (comments.trimmed().isEmpty())
        return;
    // An invoice of comments alone: its page top comes first, so the heading
    // is not drawn above the company block.
    if (m_firstPage)
        PrintPageTop();
    prn.SaveCurrentFont();
    invoiceFont(9, fsBold);
    KeepOnPage(1.5);
    m_helper->WriteColumn(1, m_labels.value(17));
    prn.NextLine();
    prn.NextHalfLine();
    const int n = SetDescription(comments);
    EnsureRoom(n + 4);
    invoiceFont(9, {});
    PrintDescrLines(descrColumn(), 0);
    prn.NextLine();
    prn.RestoreCurrentFont();
}

double TInvoiceLayout::lineHeight(int size, TFontStyles style)
{
    prn.SaveCurrentFont();
    invoiceFont(size, style);
    const double height = prn.GetLineHeight();
    prn.RestoreCurrentFont();
    return height;
}

void TInvoiceLayout::PrintTotalsBlock()
{
    const Record &inv = *m_dm->InvoicesQry;
    const Money invAmt = inv.money(QStringLiteral("InvAmt"));
    const Money taxAmt = inv.money(QStringLiteral("TaxAmt"));

    // The block stands at its usual place, or higher when its lines (more
    // with tax) would run past the foot of the body there.
    const double height = (taxAmt.isZero() ? 3.5 : 7.5) * lineHeight(9, fsBold) + 2 * lineHeight(12, fsBold)
                          + 2 * lineHeight(8, fsBold);
    const double top = std::min(kTotalsTop, prn.DetailBottom() - height);
    if (m_firstPage || prn.GetYPosition() >= top)
        PrintPageTop();
    prn.SetYPosition(top);

    prn.SaveCurrentFont();
    invoiceFont(9, fsBold);
    prn.NextLine();
    m_helper->LineAcrossColumns(1, 6, 5);
    prn.NextHalfLine();
    if (!taxAmt.isZero()) {
        m_helper->WriteLabelAndFigure(36, m_labels.value(18), 5, amountText(invAmt));
        prn.NextLine();
        prn.NextLine();
        m_helper->WriteLabelAndFigure(36, m_labels.value(19), 5, amountText(taxAmt));
        prn.NextLine();
        prn.NextLine();
    }
    m_helper->WriteLabelAndFigure(36, m_labels.value(20), 5, amountText(invAmt + taxAmt));
    if (m_kv.MultiCurrencyFlag)
        m_helper->WriteColumn(6, m_currencySymbol);
    prn.NextLine();
    if (!taxAmt.isZero())
        m_helper->WriteColumn(1, m_labels.value(21));
    prn.NextLine();
    invoiceFont(12, fsBold);
    // Under the total; a long description ends at the right edge instead.
    const QString currency = QStringLiteral("         ") + m_currencyDescr;
    prn.WriteLine(currency, std::min(prn.GetColumnLeft(36) + 0.02, kRightEdge - prn.GetTextWidth(currency)), -2);
    prn.NextLine();
    prn.NextLine();
    invoiceFont(8, fsBold);
    m_helper->WriteColumn(22, inv.text(QStringLiteral("InvoiceTermsPhrase1")));
    prn.NextLine();
    m_helper->WriteColumn(22, inv.text(QStringLiteral("InvoiceTermsPhrase2")));
    prn.NextLine();
    prn.RestoreCurrentFont();
}
