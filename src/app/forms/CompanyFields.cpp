/*
 * CompanyFields adds the catalog-row controls to a caller's form layout and keeps each line edit
 * in a map keyed by field name, so that load, values, modified and saveOrRefuse can all walk the
 * same set. TaxRate is the only edit handled as a number: it is shown through taxRateText and read
 * back with NumberFromText. The data path and the comments memo are held outside the map and
 * treated separately. load keeps a copy of the row, so modified compares the current text with
 * what was loaded rather than relying on Qt's modified flags.
 */
#include "app/forms/CompanyFields.h"

#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "app/forms/ScreenRegistry.h"
#include "app/schema/CatalogSchema.h"
#include "platform/core/NumberMask.h"
#include "platform/core/NumberText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/LinkHeader.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// The rate as every rate field shows it, read back by the same grammar the
// field is typed in.
QString taxRateText(double rate)
{
    // load and modified both use this, so an untouched rate field compares equal to its loaded
    // value.
    return FormatRate(rate);
}

// What is typed stops at the width of its column in the company list, so
// that the name on every heading and title bar is the name as typed; 0 for
// a field without one.
int columnWidth(const QString &field)
{
    const db::ColumnDef *c = companyCatalogTable().column(field);
    // Only Char columns with a positive width impose a limit; an unknown field, any other type or
    // a zero width gives 0.
    return c && c->type == db::ColType::Char && c->width > 0 ? c->width : 0;
}

void fitToColumn(QLineEdit *edit, const QString &field)
{
    // With a width of 0 the edit keeps its default maximum length.
    if (const int width = columnWidth(field))
        edit->setMaxLength(width);
}
} // namespace

CompanyFields::CompanyFields(QWidget *owner, QFormLayout *form, Kind kind)
{
    auto edit = [&](const char *field, const char *label) {
        auto *e = new QLineEdit(owner);
        e->setObjectName(QString::fromLatin1(field) + QStringLiteral("Edit"));
        fitToColumn(e, QString::fromLatin1(field));
        // QMap iterates in key order, so load, values and modified visit the fields
        // alphabetically, not in on-screen order.
        m_edits.insert(QString::fromLatin1(field), e);
        // A null label gives an unlabelled row, used for the address lines after the first.
        form->addRow(label ? QString::fromLatin1(label) : QString(), e);
        return e;
    };
    edit("CoName", "Company Name:");
    edit("Addr1", "Address:");
    for (const char *f : {"Addr2", "Addr3", "Addr4", "Addr5"})
        edit(f, nullptr);
    edit("PhoneNo", "Phone No.:");
    edit("CellNo", "Cell No.:");
    // Only one of FaxNo and BeeperNo exists in the map, so load and values handle just the field
    // this kind shows.
    if (kind == Kind::New)
        edit("FaxNo", "FAX No.:");
    else
        edit("BeeperNo", "Beeper No.:");
    edit("EMailAddr", "EMail:");
    edit("WebAddr", "Web URL:");
    m_comments = new ui::MemoEdit(owner);
    m_comments->setObjectName(QStringLiteral("InvCommentsMemo"));
    form->addRow(QStringLiteral("Invoice Comments:"), m_comments);
    edit("TaxRate", "Tax Rate:");
    edit("TaxDescr", "Tax Description:");

    m_dataPath = new QLineEdit(owner);
    m_dataPath->setObjectName(QStringLiteral("DataFolderNameEdit"));
    // The data path is not in m_edits; load, values, modified and saveOrRefuse each handle it by
    // name.
    fitToColumn(m_dataPath, QStringLiteral("DataFolderName"));
    m_browse = new QPushButton(QStringLiteral("..."), owner);
    m_browse->setObjectName(QStringLiteral("BrowseBtn"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_dataPath);
    pathRow->addWidget(m_browse);
    form->addRow(QStringLiteral("Data Path:"), pathRow);

    m_multiCurrency = new QCheckBox(QStringLiteral("Multiple Currencies"), owner);
    m_multiCurrency->setObjectName(QStringLiteral("MultiCurrencyCheckBox"));
    auto *info = new ui::LinkLabel(QStringLiteral("<a href=\"#\">Information on Currency</a>"), owner);
    info->setObjectName(QStringLiteral("CurrencyInfoLabel"));
    QObject::connect(info, &QLabel::linkActivated, owner, [] {
        const QString name = QStringLiteral("TViewCurrencyMessageForm");
        // A dialog that frees itself on close is gone after its run.
        QPointer<QObject> screen = ScreenRegistry::instance().create(name);
        if (auto *dialog = qobject_cast<QDialog *>(screen)) {
            ui::setFormClassName(dialog, name);
            ui::execModal(dialog);
        }
        delete screen.data();
    });
    auto *currencyRow = new QHBoxLayout;
    currencyRow->addWidget(m_multiCurrency);
    currencyRow->addWidget(info);
    currencyRow->addStretch();
    form->addRow(QString(), currencyRow);
}

void CompanyFields::keepDataOnServer()
{
    // Only the browse button goes; the path stays editable.
    m_browse->hide();
}

void CompanyFields::load(const Record &row)
{
    // Kept so modified() can compare against it later.
    m_loaded = row;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it) {
        if (it.key() == QLatin1String("TaxRate"))
            it.value()->setText(taxRateText(row.real(it.key())));
        else
            ui::showStoredText(it.value(), row.text(it.key()), columnWidth(it.key()));
    }
    m_comments->setPlainText(row.text(QStringLiteral("InvComments")));
    ui::showStoredText(m_dataPath, row.text(QStringLiteral("DataFolderName")),
                       columnWidth(QStringLiteral("DataFolderName")));
    // Clearing the flags means loading does not count as an edit for anything that checks
    // isModified, such as the data path's editingFinished handler.
    for (QLineEdit *e : m_edits)
        e->setModified(false);
    m_dataPath->setModified(false);
    m_comments->document()->setModified(false);
}

Record CompanyFields::values(Record row) const
{
    // Starting from the given row lets fields this class does not show keep their values.
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it) {
        if (it.key() == QLatin1String("TaxRate")) {
            double rate = 0;
            // An empty rate is 0; a typed one keeps the decimals a rate
            // shows, which are the ones time logs and expenses take.
            NumberFromText(it.value()->text(), RateDecimals, &rate);
            row.setValue(it.key(), rate);
        } else {
            row.setValue(it.key(), it.value()->text());
        }
    }
    row.setValue(QStringLiteral("InvComments"), m_comments->toPlainText());
    // Only the data path is trimmed; the other texts are stored exactly as typed.
    row.setValue(QStringLiteral("DataFolderName"), m_dataPath->text().trimmed());
    return row;
}

bool CompanyFields::numbersValid() const
{
    QLineEdit *rate = m_edits.value(QStringLiteral("TaxRate"));
    // A rate field that is missing or blank is valid and is read later as 0.
    if (!rate || rate->text().trimmed().isEmpty())
        return true;
    try {
        // Used only as a check: the parsed value is discarded, and a text that is not a number
        // throws.
        TypedNumber(rate->text());
    } catch (const std::exception &e) {
        ui::refuseEntry(rate, e);
        return false;
    }
    return true;
}

bool CompanyFields::modified() const
{
    // Compared with what was loaded: a field typed back to its old value is
    // no change.
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it) {
        // The loaded rate goes through the same formatting that load applied, so an unchanged
        // field matches.
        const QString was = it.key() == QLatin1String("TaxRate") ? taxRateText(m_loaded.real(it.key()))
                                                                 : m_loaded.text(it.key());
        if (it.value()->text() != was)
            return true;
    }
    // The data path is compared untrimmed, so added spaces count as a change even though values()
    // trims them.
    return m_dataPath->text() != m_loaded.text(QStringLiteral("DataFolderName"))
           || m_comments->toPlainText() != m_loaded.text(QStringLiteral("InvComments"));
}

bool CompanyFields::saveOrRefuse(const std::function<void()> &save) const
{
    try {
        save();
    } catch (const EntryRefusedError &refusal) {
        QWidget *control = m_edits.value(refusal.field());
        // The data path is not in m_edits, so a refusal of DataFolderName is matched by hand.
        if (!control && refusal.field() == QLatin1String("DataFolderName"))
            control = m_dataPath;
        if (!control)
            throw;
        ui::refuseEntry(control, refusal.message());
        return false;
    }
    return true;
}

QString CompanyFields::name() const
{
    // The CoName edit is always created by the constructor, so this lookup finds it.
    return m_edits.value(QStringLiteral("CoName"))->text().trimmed();
}
