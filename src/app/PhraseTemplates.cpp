/*
 * Provides the fixed invoice labels, the seven language names and the shipped phrase template read
 * from a JSON resource. shippedLanguageTemplate crosses every language object in the resource with
 * invoiceLabelDefs(), so the label list decides which captions each language must have. An
 * unopenable resource, a missing or non-string caption, or a row total other than seven times the
 * label count all end in the same AppError message.
 */
#include "app/PhraseTemplates.h"

#include "platform/core/Errors.h"
#include "platform/core/Resources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QVector<TInvoiceLabelDef> &invoiceLabelDefs()
{
    // Built once on first call and shared by reference; the gap at 22 means a label id is not its
    // index in this vector.
    static const QVector<TInvoiceLabelDef> labels = {
        {1, "InvoiceLbl", "INVOICE"},
        {2, "InvoiceNoLbl", "Invoice No.:"},
        {3, "InvoiceDateLbl", "Invoice Date:"},
        {4, "PageNoLbl", "Page:"},
        {5, "PhoneNoLbl", "Phone:"},
        {6, "ClientLbl", "Client:"},
        {7, "ProjectLbl", "Project:"},
        {8, "CustomerPoNoLbl", "Customer P/O No.:"},
        {9, "DateLbl", "Date"},
        {10, "DescriptionLbl", "Description"},
        {11, "HoursLbl", "Hours"},
        {12, "RateLbl", "Rate"},
        {13, "AmountLbl", "Amount"},
        {14, "Hours2Lbl", "HOURS:"},
        {15, "ExpensesLbl", "EXPENSES:"},
        {16, "PurchasesLbl", "PURCHASES:"},
        {17, "CommentsLbl", "COMMENTS:"},
        {18, "SubTotalLbl", "SUB TOTAL:"},
        {19, "TaxLbl", "TAX:"},
        {20, "TotalDueLbl", "Total Due:"},
        {21, "TaxableItemLbl", "Taxable Item"},
        {23, "NonHourlyLbl", "Non Hourly Item"},
    };
    return labels;
}

QString languageName(int languageId)
{
    static const char *const names[] = {"English", "French", "German", "Dutch", "Italian", "Portuguese", "Spanish"};
    // Id 1 maps to names[0]; 0, negatives and anything above 7 give an empty string.
    return languageId >= 1 && languageId <= 7 ? QString::fromLatin1(names[languageId - 1]) : QString();
}

RecordSet shippedLanguageTemplate()
{
    // Registers the core resources so the ":/phrases" path can be opened.
    korvel::initCoreResources();
    const QString unreadable = QStringLiteral("The phrase template of the program could not be read.");
    QFile f(QStringLiteral(":/phrases/LanTempl.json"));
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(unreadable);
    // Malformed JSON or a missing "languages" key yields an empty array, so no rows are built and
    // the count check below throws.
    const QJsonArray languages = QJsonDocument::fromJson(f.readAll()).object().value("languages").toArray();
    RecordSet rows;
    for (const QJsonValue &lang : languages) {
        const QJsonObject o = lang.toObject();
        // Captions by label number: every label an invoice can print.
        const QJsonObject captions = o.value("captions").toObject();
        for (const TInvoiceLabelDef &def : invoiceLabelDefs()) {
            const QJsonValue caption = captions.value(QString::number(def.LabelId));
            if (!caption.isString())
                throw AppError(unreadable);
            Record r;
            // languageId and language are copied without checks; a missing key gives 0 or an empty
            // string.
            r.setValue("LanguageId", o.value("languageId").toInt());
            r.setValue("Language", o.value("language").toString());
            r.setValue("LabelId", def.LabelId);
            r.setValue("Label", def.Label);
            r.setValue("LabelDescr", def.LabelDescr);
            r.setValue("Caption", caption.toString());
            r.setValue("MaxWidth", 0);
            rows.append(r);
        }
    }
    // With 22 labels the template needs exactly 154 rows, so a file with more or fewer than seven
    // complete languages is rejected even when each language is complete.
    if (rows.size() != 7 * invoiceLabelDefs().size())
        throw AppError(unreadable);
    return rows;
}
