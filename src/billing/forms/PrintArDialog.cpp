/*
 * Holds the base that every receivables print dialog builds on. The constructor opens the client
 * table, makes a parameter row wrapped in a RecordSource, and lays out an empty grid above the two
 * buttons. Subclasses call addDate and addClients to fill grid rows one after another and then
 * bindControls. The base connects the main button so that it refreshes the billing settings before
 * the subclass's ViewBtnClick runs. Values go in through setParam and come out through dateParam
 * and clientParam, always by way of the same RecordSource. A key filter steps dates by a day and,
 * for a clearable client list, lets Delete empty the choice.
 */
#include "billing/forms/PrintArDialog.h"

#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/SendKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TPrintArDialog::TPrintArDialog(const ArContext &context, const QString &caption, int helpContext,
                               const QString &viewCaption)
    : ParamsDM(*context.companyDb, context.billing.dateMask), m_ctx(context)
{
    // The dialog is deleted once it closes, so a caller must not keep its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    ui::setHelpContext(this, helpContext);
    // Every control and accessor reads and writes through this source over ParamsMem.
    ParamsDS = new ui::RecordSource(ParamsDM.ParamsMem, this);
    // Has to run before addClients, which fills its list from ClientsTbl.
    ParamsDM.OpenClients();
    auto *layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    layout->addLayout(m_grid);
    auto *buttons = new QHBoxLayout;
    ViewBtn = new QPushButton(viewCaption, this);
    ViewBtn->setDefault(true);
    // The name follows the caption: "&View" gives ViewBtn and any other caption gives PrintBtn.
    ViewBtn->setObjectName(viewCaption == QLatin1String("&View") ? QStringLiteral("ViewBtn")
                                                                  : QStringLiteral("PrintBtn"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addStretch();
    buttons->addWidget(ViewBtn);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    connect(ViewBtn, &QPushButton::clicked, this, [this] {
        // A dialog left open over a change of the currencies prints the
        // report for the settings now in force (the member with currency
        // while multi-currency is on).
        m_ctx.billing.followSettings();
        ViewBtnClick();
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
}

// Each call takes the next grid row. Tag 1 and the data field let bindControls attach the edit to
// the field, and the event filter gives it day stepping.
ui::DateEdit *TPrintArDialog::addDate(const QString &label, const QString &editName, const QString &btnName,
                                   const QString &field)
{
    auto *edit = new ui::DateEdit(this);
    edit->setObjectName(editName);
    edit->setEditMask(ParamsDM.editMask(field));
    ui::setTag(edit, 1);
    ui::setDataField(edit, field);
    edit->installEventFilter(this);
    auto *btn = new QToolButton(this);
    btn->setObjectName(btnName);
    ui::makeDateButton(btn);
    // The lambda captures this row's edit, so each "..." button fills only its own date.
    connect(btn, &QToolButton::clicked, this, [this, edit] { pickDate(edit); });
    auto *l = new QLabel(label, this);
    l->setBuddy(edit);
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(edit, m_row, 1);
    m_grid->addWidget(btn, m_row, 2);
    ++m_row;
    return edit;
}

// Each item carries the client id as its data. The combo pointer and the clearable flag are
// overwritten on every call, so the Delete handling follows the last combo made.
QComboBox *TPrintArDialog::addClients(bool clearable)
{
    m_clients = new QComboBox(this);
    m_clients->setObjectName(QStringLiteral("CltIDCombo"));
    for (const Record &r : ParamsDM.ClientsTbl)
        m_clients->addItem(r.text(QStringLiteral("CltName")), r.id(QStringLiteral("ID")));
    // No client is chosen at first.
    m_clients->setCurrentIndex(-1);
    ui::setTag(m_clients, 1);
    ui::setDataField(m_clients, QStringLiteral("CltId"));
    m_clearable = clearable;
    m_clients->installEventFilter(this);
    auto *l = new QLabel(QStringLiteral("Client:"), this);
    l->setBuddy(m_clients);
    m_grid->addWidget(l, m_row, 0);
    m_grid->addWidget(m_clients, m_row, 1, 1, 2);
    ++m_row;
    return m_clients;
}

void TPrintArDialog::bindControls()
{
    // Binds by tag 1, the tag that addDate and addClients set.
    SetDataSourceByTag(this, ParamsDS, 1);
}

QDate TPrintArDialog::dateParam(const QString &field) const
{
    return ParamsDS->record().date(field);
}

int TPrintArDialog::clientParam() const
{
    return ParamsDS->record().id(QStringLiteral("CltId"));
}

void TPrintArDialog::setParam(const QString &field, const QVariant &value)
{
    ParamsDS->setValue(field, value);
}

void TPrintArDialog::pickDate(ui::DateEdit *edit)
{
    // If the picker is cancelled the date stays as it was, but focus and selection still return to
    // the edit.
    if (const std::optional<QDate> d = ui::selectADate(this))
        edit->setDate(*d);
    edit->setFocus();
    edit->selectAll();
}

bool TPrintArDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (auto *edit = qobject_cast<ui::DateEdit *>(watched)) {
            // stepOf gives a nonzero day count for a step key, for example 1 for "+", and 0
            // otherwise, and 0 lets the key through.
            if (const int days = edit->stepOf(k)) {
                edit->setDate(edit->date().addDays(days));
                // Shift+End is sent only while the edit has focus.
                if (edit->hasFocus())
                    SendShiftEndKeys();
                // Returning true swallows the step key so the edit does not also type it.
                return true;
            }
        } else if (watched == m_clients && m_clearable && k->key() == Qt::Key_Delete) {
            m_clients->setCurrentIndex(-1);
            setParam(QStringLiteral("CltId"), QVariant());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
