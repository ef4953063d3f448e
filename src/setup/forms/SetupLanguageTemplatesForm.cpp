/*
 * Runs a dialog that edits one language's invoice captions. Choosing a language loads that
 * template into the setup data module's LanTemplateMem and copies it into a three-column grid.
 * Only the caption column is editable, and typing there is limited to the stored width. OK writes
 * the captions back through saveGrid. Cancel, Escape and closing the window all ask before
 * throwing changes away. Each time the language list gains focus, the user is offered a save of
 * the language currently shown.
 */
#include "setup/forms/SetupLanguageTemplatesForm.h"

#include "platform/ui/Messages.h"
#include "platform/ui/TextCellDelegate.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The zero-based column holding "Caption" is the only editable one and the only one saveGrid reads
// back.
const int captionColumn = 2;
// This caps typed captions at 32 characters through the cell delegate.
const int captionWidth = 32;
} // namespace

TSetupLanguageTemplatesForm::TSetupLanguageTemplatesForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), m_setup(std::make_unique<TSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("SetupLanguageTemplatesForm"),
                            QStringLiteral("Language Template Setup"), HelpContext);
    LanguageCombo = new QComboBox(this);
    LanguageCombo->setObjectName(QStringLiteral("LanguageCombo"));
    LanguageCombo->addItems({QStringLiteral("English"), QStringLiteral("French"), QStringLiteral("German"),
                             QStringLiteral("Dutch"), QStringLiteral("Italian"), QStringLiteral("Portuguese"),
                             QStringLiteral("Spanish")});
    // No language is selected at first, and this happens before the signal is connected, so
    // nothing loads until the user picks one.
    LanguageCombo->setCurrentIndex(-1);
    // The filter catches focus-in on the combo so LanguageComboEnter can offer a save.
    LanguageCombo->installEventFilter(this);
    TemplateGrid = new QTableWidget(0, 3, this);
    TemplateGrid->setObjectName(QStringLiteral("TemplateGrid"));
    TemplateGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Invoice Label"), QStringLiteral("English Description"), QStringLiteral("Local Description")});
    TemplateGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    TemplateGrid->verticalHeader()->hide();
    TemplateGrid->setColumnWidth(0, 140);
    TemplateGrid->setColumnWidth(1, 180);
    TemplateGrid->setColumnWidth(2, 220);
    // A caption is typed no longer than it is stored.
    auto *cells = new ui::TextCellDelegate(TemplateGrid);
    cells->setTextWidth(captionColumn, captionWidth);
    TemplateGrid->setItemDelegate(cells);
    OkBtn = setupforms::button(this, QStringLiteral("OkBtn"), QStringLiteral("&OK"));
    CancelBtn = setupforms::button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Language:"), LanguageCombo);
    layout->addLayout(top);
    layout->addWidget(TemplateGrid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    resize(600, 520);

    connect(LanguageCombo, &QComboBox::currentIndexChanged, this, &TSetupLanguageTemplatesForm::LanguageComboChange);
    connect(OkBtn, &QPushButton::clicked, this, &TSetupLanguageTemplatesForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSetupLanguageTemplatesForm::CancelBtnClick);
}

TSetupLanguageTemplatesForm::~TSetupLanguageTemplatesForm() = default;

void TSetupLanguageTemplatesForm::fillGrid()
{
    const db::MemTable &rows = m_setup->LanTemplateMem;
    // The grid is resized to the template's row count, which clears rows left over from the
    // language shown before.
    TemplateGrid->setRowCount(rows.count());
    for (int i = 0; i < rows.count(); ++i) {
        const db::Row r = rows.at(i);
        int column = 0;
        for (const char *field : {"Label", "LabelDescr", "Caption"}) {
            auto *item = new QTableWidgetItem(r.text(QString::fromLatin1(field)));
            // Label and LabelDescr are made read-only, so only the caption can be changed.
            if (column != captionColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            TemplateGrid->setItem(i, column++, item);
        }
    }
}

void TSetupLanguageTemplatesForm::saveGrid()
{
    db::MemTable &rows = m_setup->LanTemplateMem;
    // Both counts bound the loop, so a grid and a template of different lengths never index past
    // either one.
    for (int i = 0; i < rows.count() && i < TemplateGrid->rowCount(); ++i) {
        if (QTableWidgetItem *item = TemplateGrid->item(i, captionColumn))
            rows.setValue(i, QStringLiteral("Caption"), item->text());
    }
    // All captions are copied back first and then the whole template is saved in one call.
    m_setup->SaveLanguageTemplate();
}

void TSetupLanguageTemplatesForm::LanguageComboChange(int index)
{
    if (index < 0)
        return;
    // Languages are numbered from 1 in list order. For example, French at index 1 loads template
    // 2.
    m_setup->LoadLanguageTemplate(index + 1);
    fillGrid();
}

void TSetupLanguageTemplatesForm::LanguageComboEnter()
{
    if (LanguageCombo->currentIndex() < 0)
        return;
    // The question defaults to Yes, and this runs only when a language is already shown.
    if (ui::Messages::confirm(QStringLiteral("Do you wish to save current information?"), QMessageBox::Yes))
        saveGrid();
}

bool TSetupLanguageTemplatesForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LanguageCombo && event->type() == QEvent::FocusIn)
        LanguageComboEnter();
    // The event is not consumed, so the combo still receives its focus.
    return QDialog::eventFilter(watched, event);
}

void TSetupLanguageTemplatesForm::OkBtnClick()
{
    saveGrid();
    accept();
}

void TSetupLanguageTemplatesForm::CancelBtnClick()
{
    // The question defaults to No, so pressing Enter keeps the dialog open.
    if (!ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    // This calls the base reject directly, because the override below would otherwise ask the
    // question again.
    QDialog::reject();
}

void TSetupLanguageTemplatesForm::reject()
{
    // Escape and the window's close button come here, so they are confirmed just like Cancel.
    CancelBtnClick();
}
