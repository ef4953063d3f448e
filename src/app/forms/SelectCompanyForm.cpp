/*
 * Shows the catalog's companies as a one-column grid and lets a subclass act on the chosen row.
 * The shared dialog reads the company list once in its constructor, first asking for the server
 * password when a server is used and the company database is not open. A double-click, Return or
 * Enter in the grid and the OK button all go to the subclass's OkBtnClick. Select opens the chosen
 * company, delete confirms and removes it through a temporary company module; both close the
 * dialog afterwards.
 */
#include "app/forms/SelectCompanyForm.h"

#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/Guarded.h"
#include "app/forms/ServerLogin.h"
#include "platform/db/ServerWait.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CompanyListDialog::CompanyListDialog(TKVAcctDM &kv, const QString &caption, int helpContext, QWidget *parent)
    : QDialog(parent), m_kv(kv)
{
    setWindowTitle(caption);
    ui::setHelpContext(this, helpContext);
    setModal(true);

    // A password prompt dismissed at start left the list unread: the list
    // asked for again asks for the password again.
    {
        // The wait object spans both the password prompt and the read of the company list, and
        // ends with this block before the grid is built.
        const db::OneLoginWait oneLoginWait;
        if (kv.UsesServer() && !kv.CompanyDatabase.isOpen())
            askServerPassword(kv.Server, TKVAcctDM::ServerCatalogSchema());
        m_companies = kv.Companies();
    }
    m_grid = new QTableWidget(int(m_companies.size()), 1, this);
    m_grid->setObjectName(QStringLiteral("CompanyGrid"));
    auto *header = new QTableWidgetItem(QStringLiteral("Company"));
    header->setTextAlignment(Qt::AlignCenter);
    m_grid->setHorizontalHeaderItem(0, header);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < m_companies.size(); ++i) {
        auto *item = new QTableWidgetItem(m_companies[i].text(QStringLiteral("CoName")));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->setItem(i, 0, item);
    }
    // The first row starts selected so that OK without a click acts on a company; with an empty
    // list nothing is selected and selected() gives nullptr.
    if (!m_companies.isEmpty())
        m_grid->selectRow(0);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, guarded([this] { OkBtnClick(); }));

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    ok->setObjectName(QStringLiteral("OkBtn"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
}

void CompanyListDialog::selectCompany(int id)
{
    // Every row with that ID is selected in turn, so under single selection the last match stays;
    // an unknown ID leaves the selection as it was.
    for (int i = 0; i < m_companies.size(); ++i)
        if (m_companies[i].integer(QStringLiteral("ID")) == id)
            m_grid->selectRow(i);
}

const Record *CompanyListDialog::selected() const
{
    // currentRow gives -1 when there is no current row, which the range check turns into nullptr.
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_companies.size() ? &m_companies[row] : nullptr;
}

bool CompanyListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { OkBtnClick(); })();
            // Returning true keeps the key from reaching the grid, so one press runs OK once.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TSelectCompanyForm::TSelectCompanyForm(TKVAcctDM &kv, QWidget *parent)
    : CompanyListDialog(kv, QStringLiteral("Select Company"), HelpContext, parent)
{
    setObjectName(QStringLiteral("SelectCompanyForm"));
}

void TSelectCompanyForm::OkBtnClick()
{
    const Record *row = selected();
    if (!row) {
        // With nothing selected the dialog closes as rejected, so the caller opens no company.
        done(QDialog::Rejected);
        return;
    }
    m_kv.OpenCompany(int(row->integer(QStringLiteral("ID"))));
    done(QDialog::Accepted);
}

TDeleteCompanyForm::TDeleteCompanyForm(TKVAcctDM &kv, QWidget *parent)
    : CompanyListDialog(kv, QStringLiteral("Select Company to Delete"), HelpContext, parent)
{
    setObjectName(QStringLiteral("DeleteCompanyForm"));
}

void TDeleteCompanyForm::OkBtnClick()
{
    if (const Record *row = selected()) {
        const QString name = row->text(QStringLiteral("CoName"));
        if (ui::Messages::confirm(QStringLiteral("Delete ") + name + QStringLiteral("?")))
            TCompanyDM(m_kv).DeleteCompany(int(row->integer(QStringLiteral("ID"))), name);
    }
    // The dialog closes as accepted whether the deletion was confirmed, declined, or had no row to
    // act on.
    done(QDialog::Accepted);
}
