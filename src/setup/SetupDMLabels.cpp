#include "setup/SetupDM.h"

#include "app/CreateDM.h"
#include "app/PhraseTemplates.h"
#include "app/schema/CatalogSchema.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/RecordLock.h"

namespace {

const int nonHourlyLabelId = 23;

// The row's values for `fields`, texts cut to their widths in `table`.
template <class Row>
QVariantList fittedValues(const db::TableDef &table, const Row &row, const QStringList &fields)
{
    Record r;
    for (const QString &f : fields)
        r.setValue(f, row.value(f));
    db::fitToWidths(table, &r);
    QVariantList out;
    for (int i = 0; i < r.count(); ++i)
        out << r.value(i);
    return out;
}

// Only the fields `into` has, so that a table with more columns than the
// working copy still loads.
template <class Row>
Record conformed(const db::MemTable &into, const Row &from)
{
    Record r = into.newRecord();
    for (const QString &f : into.fields()) {
        if (from.contains(f))
            r.setValue(f, from.value(f));
    }
    return r;
}

[[noreturn]] void changedByOther()
{
    throw ChangedByOtherError(ChangedByOtherError::Kind::Changed,
                              QStringLiteral("The record was changed by another user."));
}

const QString kLanguageId = QStringLiteral("LanguageId");
const QString kLanguage = QStringLiteral("Language");
const QString kLabelId = QStringLiteral("LabelId");
const QString kLabel = QStringLiteral("Label");
const QString kLabelDescr = QStringLiteral("LabelDescr");
const QString kCaption = QStringLiteral("Caption");

} // namespace

void TSetupDM::LoadLanguageTemplate(int languageId)
{
    db::Database &cat = catalog();
    // The shipped templates go in only where there is nothing to lose: no
    // table at all, or one without a single row. A table that exists but
    // cannot be read is an error for the user, never a reason to replace it.
    const bool missing = !cat.tableExists(QStringLiteral("LanTempl"));
    if (missing || cat.scalar(QStringLiteral("SELECT COUNT(*) FROM LanTempl")).toLongLong() == 0) {
        if (m_context.installLanguageTemplate)
            m_context.installLanguageTemplate();
    }

    const RecordSet rows = cat.query(QStringLiteral("SELECT * FROM LanTempl WHERE LanguageId = ? ORDER BY LabelId"),
                                     {languageId});
    LanTemplateMem.clear();
    m_templateRead.clear();
    for (const Record &stored : rows) {
        m_templateRead.insert(stored.integer(QStringLiteral("ID")), stored);
        Record row = conformed(LanTemplateMem, stored);
        const QString name = languageName(row.id(kLanguageId));
        if (!name.isEmpty())
            row.setValue(kLanguage, name);
        // The labels always carry their own names and English texts,
        // whatever the template holds; the caption is the template's.
        for (const TInvoiceLabelDef &fixed : invoiceLabelDefs()) {
            if (fixed.LabelId == row.id(kLabelId)) {
                row.setValue(kLabel, fixed.Label);
                row.setValue(kLabelDescr, fixed.LabelDescr);
            }
        }
        LanTemplateMem.append(row);
    }
}

void TSetupDM::SaveLanguageTemplate()
{
    db::Database &cat = catalog();
    db::RecordLock lock = db::RecordLock::table(cat, QStringLiteral("LanTempl"));
    db::Transaction tx(cat);
    for (const db::Row &row : LanTemplateMem) {
        const qint64 id = row.integer(QStringLiteral("ID"));
        const std::optional<Record> stored =
            cat.queryOne(QStringLiteral("SELECT * FROM LanTempl WHERE ID = ?"), {id});
        // A row that is gone stays gone; nothing is added to a template.
        if (!stored)
            continue;
        if (!m_templateRead.contains(id) || !(m_templateRead.value(id) == *stored))
            changedByOther();
        cat.exec(QStringLiteral("UPDATE LanTempl SET Language = ?, Label = ?, LabelDescr = ?, Caption = ? WHERE ID = ?"),
                 fittedValues(lanTemplTable(), row, {kLanguage, kLabel, kLabelDescr, kCaption}) << id);
    }
    tx.commit();
    // What is stored now is what the next save compares with.
    for (auto it = m_templateRead.begin(); it != m_templateRead.end(); ++it) {
        if (std::optional<Record> now = cat.queryOne(QStringLiteral("SELECT * FROM LanTempl WHERE ID = ?"), {it.key()}))
            it.value() = *now;
    }
}

void TSetupDM::rememberLabelRows(const RecordSet &rows)
{
    m_labelsRead.clear();
    for (const Record &stored : rows) {
        const qint64 labelId = stored.integer(kLabelId);
        // Writes go to the first row of a label, as a search by LabelId finds it.
        const auto it = m_labelsRead.constFind(labelId);
        if (it == m_labelsRead.constEnd() || stored.integer(QStringLiteral("ID")) < it->integer(QStringLiteral("ID")))
            m_labelsRead.insert(labelId, stored);
    }
}

void TSetupDM::LoadInvoiceLabels(int languageId)
{
    db::Database &d = company();
    LanguageMem.clear();
    m_labelsRead.clear();
    bool fromTemplate = false;
    // Only a company without the table gets a new one; an existing table is
    // never dropped, whatever goes wrong reading it.
    if (!d.tableExists(QStringLiteral("Language"))) {
        TCreateDM(*m_context.company).CreateLanguageTable();
        fromTemplate = true;
    } else {
        const RecordSet rows = d.query(QStringLiteral("SELECT * FROM Language  ORDER BY LabelId"));
        rememberLabelRows(rows);
        if (rows.isEmpty())
            fromTemplate = true;
        for (const Record &stored : rows)
            LanguageMem.append(conformed(LanguageMem, stored));
    }
    if (fromTemplate) {
        LoadLanguageTemplate(languageId);
        CopyTemplateToInvoiceLabels();
    }

    addNonHourlyLabel();
    rememberLabelsShown();
}

void TSetupDM::rememberLabelsShown()
{
    m_labelsShown.clear();
    for (const db::Row &row : LanguageMem)
        m_labelsShown.append(row.toRecord());
}

bool TSetupDM::InvoiceLabelsChanged() const
{
    if (LanguageMem.count() != m_labelsShown.size())
        return true;
    for (int i = 0; i < m_labelsShown.size(); ++i) {
        const db::Row now = LanguageMem.at(i);
        const Record &was = m_labelsShown.at(i);
        for (const QString &f : {kLanguageId, kLabelId, kCaption})
            if (!Record::sameValue(now.value(f), was.value(f)))
                return true;
    }
    return false;
}

void TSetupDM::addNonHourlyLabel()
{
    // An empty set stays empty, so that the screens can tell that no label
    // set could be loaded.
    if (LanguageMem.isEmpty() || LanguageMem.locate({kLabelId}, {nonHourlyLabelId}) >= 0)
        return;
    // Sets and templates stored by earlier releases lack the label; it comes
    // in the set's own language, as the shipped template has it.
    const db::Row first = LanguageMem.at(0);
    QString text = QStringLiteral("Non Hourly Item");
    try {
        for (const Record &shipped : shippedLanguageTemplate()) {
            if (shipped.id(kLanguageId) == first.id(kLanguageId) && shipped.id(kLabelId) == nonHourlyLabelId)
                text = shipped.text(kCaption);
        }
    } catch (const AppError &) {
        // The English text, then.
    }
    Record row = LanguageMem.newRecord();
    row.setValue(kLanguageId, first.value(kLanguageId));
    row.setValue(kLanguage, first.value(kLanguage));
    row.setValue(kLabelId, nonHourlyLabelId);
    row.setValue(kLabel, QStringLiteral("NonHourlyLbl"));
    row.setValue(kLabelDescr, QStringLiteral("Non Hourly Item"));
    row.setValue(kCaption, text);
    LanguageMem.append(row);
}

void TSetupDM::CopyTemplateToInvoiceLabels()
{
    LanguageMem.clear();
    for (const db::Row &row : LanTemplateMem)
        LanguageMem.append(conformed(LanguageMem, row));
    // A new language never loses a label an invoice prints.
    addNonHourlyLabel();
}

void TSetupDM::SaveInvoiceLabels()
{
    const db::TableDef &language = companySchema().require(QStringLiteral("Language"));
    db::Database &d = company();
    {
        db::RecordLock lock = db::RecordLock::table(d, QStringLiteral("Language"));
        db::Transaction tx(d);
        for (const db::Row &row : LanguageMem) {
            const qint64 labelId = row.integer(kLabelId);
            const std::optional<Record> stored = d.queryOne(
                QStringLiteral("SELECT * FROM Language WHERE LabelId = ? ORDER BY ID LIMIT 1"), {labelId});
            if (stored) {
                // Someone else's change since we read the set is not ours to overwrite.
                if (!m_labelsRead.contains(labelId) || !(m_labelsRead.value(labelId) == *stored))
                    changedByOther();
                // The stored Label and LabelDescr stay as they are.
                d.exec(QStringLiteral("UPDATE Language SET LanguageId = ?, Language = ?, Caption = ? WHERE ID = ?"),
                       fittedValues(language, row, {kLanguageId, kLanguage, kCaption}) << stored->value("ID"));
            } else {
                Record added;
                for (const QString &f : {kLanguageId, kLanguage, kLabelId, kLabel, kLabelDescr, kCaption})
                    added.setValue(f, row.value(f));
                db::fitToWidths(language, &added);
                d.insert(language.name, added);
            }
        }
        tx.commit();
    }
    rememberLabelRows(d.query(QStringLiteral("SELECT * FROM Language  ORDER BY LabelId")));
    rememberLabelsShown();
    if (m_context.loadLanguageMem)
        m_context.loadLanguageMem();
}
