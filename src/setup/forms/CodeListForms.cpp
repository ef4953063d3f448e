#include "setup/forms/CodeListForms.h"

#include "app/forms/Guarded.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/TextCellDelegate.h"
#include "setup/forms/EditorUtils.h"
#include "setup/forms/TableEditSource.h"
#include "platform/ui/LinkHeader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

QString anchorLink(const QString &anchor, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(anchor, text);
}

// Alignment and in-place editors by column kind (DataGridGetAlignment); a
// text cell's editor stops at its column's width.
class CodeCellDelegate : public ui::TextCellDelegate
{
public:
    CodeCellDelegate(QVector<TCodeListForm::CellKind> kinds, QObject *parent)
        : ui::TextCellDelegate(parent), m_kinds(std::move(kinds))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = ui::TextCellDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w); e && kind(index.column()) == TCodeListForm::CellKind::Flag) {
            connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
                const int pos = e->cursorPosition();
                e->setText(text.toUpper());
                e->setCursorPosition(pos);
            });
        }
        return w;
    }

    // Keys of a cell being typed that give a header link: Insert, which
    // types nothing, gives "new"; Delete gives "delete" where it has
    // nothing to delete (no selection, the cursor at the end), and deletes
    // characters as in any field otherwise.
    void setLinkKeys(QHash<int, QString> keys, std::function<void(const QString &)> give)
    {
        m_linkKeys = std::move(keys);
        m_give = std::move(give);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Return keeps what was typed and goes on to the next cell, on
            // from a row's last cell into the next row, as a sheet is typed
            // (Tab leaves the grid, as from any field).
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (auto *editor = qobject_cast<QWidget *>(watched)) {
                    emit commitData(editor);
                    emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                    return true;
                }
            }
        }
        if (event->type() == QEvent::KeyPress && m_give) {
            auto *k = static_cast<QKeyEvent *>(event);
            const auto anchor = m_linkKeys.constFind(k->key());
            if (anchor != m_linkKeys.cend() && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                auto *e = qobject_cast<QLineEdit *>(watched);
                const bool deletes = k->key() == Qt::Key_Delete && e
                                     && (e->hasSelectedText() || e->cursorPosition() < e->text().size());
                if (!deletes) {
                    m_give(*anchor);
                    return true;
                }
            }
        }
        return ui::TextCellDelegate::eventFilter(watched, event);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        switch (kind(index.column())) {
        case TCodeListForm::CellKind::Rate: option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter; break;
        case TCodeListForm::CellKind::Flag: option->displayAlignment = Qt::AlignCenter; break;
        default: option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter; break;
        }
    }

private:
    TCodeListForm::CellKind kind(int col) const
    {
        return col >= 1 && col <= m_kinds.size() ? m_kinds.at(col - 1) : TCodeListForm::CellKind::Text;
    }
    QVector<TCodeListForm::CellKind> m_kinds;
    QHash<int, QString> m_linkKeys;
    std::function<void(const QString &)> m_give;
};

// A flag cell takes Y, Yes, N and No in any case (its editor shows what is
// typed in capitals); empty when the text is none of them.
std::optional<bool> flagOfText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("Y") || t == QLatin1String("YES"))
        return true;
    if (t == QLatin1String("N") || t == QLatin1String("NO"))
        return false;
    return std::nullopt;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// A task's rate shows the decimals it is used with, as every rate does.
const QString rateLoaded = RateMask();
const QString rateTyped = RateMask();

const QString invalidRateText = QStringLiteral("Invalid Rate entered.  Please try again.");

// The words that refuse what a rate cell holds, empty for a rate or no
// text; `rate` gets the rate (0 for none).
QString rateRefusal(const QString &text, double *rate)
{
    *rate = 0;
    if (text.trimmed().isEmpty())
        return QString();
    if (!ParseRegionalNumber(text, rate))
        return invalidRateText;
    if (!WithinLargestAmount(*rate))
        return MoneyRangeError().message();
    return QString();
}

} // namespace

TCodeListForm::TCodeListForm(const SetupContext &context, Layout layout, QWidget *parent)
    : QDialog(parent), m_setup(std::make_unique<TSetupDM>(context)), m_layout(std::move(layout))
{
    setObjectName(m_layout.objectName);
    setWindowTitle(m_layout.caption);
    setProperty("helpContext", m_layout.helpContext);
    resize(640, 420);

    QStringList links;
    for (const auto &[anchor, text] : std::as_const(m_layout.links))
        links << anchorLink(anchor, text);
    AdvPanel1 = new ui::LinkLabel(links.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")), this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    HTMLabel1 = new ui::LinkLabel(anchorLink(QStringLiteral("close"), QStringLiteral("Close")), this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));

    const int cols = int(m_layout.columns.size());
    DataGrid = new QTableWidget(InitialRows, cols + 2, this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    QStringList headings{QString()};
    QVector<CellKind> kinds;
    for (const Column &c : std::as_const(m_layout.columns)) {
        headings << c.heading;
        kinds << c.kind;
    }
    headings << QStringLiteral("ID");
    DataGrid->setHorizontalHeaderLabels(headings);
    DataGrid->verticalHeader()->hide();
    auto *cells = new CodeCellDelegate(kinds, DataGrid);
    // What is typed into a cell is what the save stores: no longer than
    // the column it goes to.
    for (int i = 0; i < cols; ++i)
        if (m_layout.columns.at(i).kind == CellKind::Text)
            cells->setTextWidth(i + 1, table().textWidth(m_layout.columns.at(i).field));
    DataGrid->setItemDelegate(cells);
    // Insert and Delete give the sheet's "new" and "delete" links, where it
    // has them, from the grid and from the cell being typed.
    QHash<int, QString> linkKeys;
    for (const auto &link : std::as_const(m_layout.links)) {
        if (link.first == QLatin1String("new"))
            linkKeys.insert(Qt::Key_Insert, link.first);
        else if (link.first == QLatin1String("delete"))
            linkKeys.insert(Qt::Key_Delete, link.first);
    }
    ui::keysGiveLinks(DataGrid, AdvPanel1, linkKeys);
    cells->setLinkKeys(linkKeys, [this](const QString &anchor) { emit AdvPanel1->linkActivated(anchor); });
    DataGrid->setColumnWidth(0, 18);
    for (int i = 0; i < cols; ++i)
        DataGrid->setColumnWidth(i + 1, m_layout.columns.at(i).width);
    DataGrid->setColumnWidth(idColumn(), 56);
    DataGrid->setColumnHidden(idColumn(), true);
    DataGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FitColumnHeadings(DataGrid->horizontalHeader());
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell opens its editor on becoming current and on the first key
    // typed; never after a delay, which would drop the keys typed meanwhile
    // (a click on the current cell and typing at once).
    DataGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                              | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setupforms::fixedFirstColumn(DataGrid);
    // Headings wrap: the header is as tall as the tallest one needs.
    const QFontMetrics heading(DataGrid->horizontalHeader()->font());
    int tallest = heading.height();
    for (int i = 1; i <= cols; ++i)
        tallest = std::max(tallest, heading.boundingRect(QRect(0, 0, DataGrid->columnWidth(i) - 8, 1000),
                                                         Qt::TextWordWrap, headings.at(i))
                                        .height());
    DataGrid->horizontalHeader()->setFixedHeight(tallest + 8);

    auto *header = new QHBoxLayout;
    header->addWidget(AdvPanel1, 1);
    header->addWidget(HTMLabel1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(header);
    main->addWidget(DataGrid, 1);

    connect(AdvPanel1, &QLabel::linkActivated, this,
            [this](const QString &anchor) { guarded([this, anchor] { AdvPanel1AnchorClick(anchor); })(); });
    connect(HTMLabel1, &QLabel::linkActivated, this, guarded([this] { HTMLabel1AnchorClick(); }));
    connect(DataGrid, &QTableWidget::cellChanged, this, &TCodeListForm::DataGridCellsChanged);
    connect(DataGrid, &QTableWidget::currentCellChanged, this, [this](int, int, int prevRow, int prevCol) {
        if (m_loading || m_reverting || prevRow < 0 || prevCol < 0)
            return;
        if (!DataGridCellChanging(prevRow, prevCol)) {
            m_reverting = true;
            DataGrid->setCurrentCell(prevRow, prevCol);
            m_reverting = false;
        }
    });

    // Tab out of the sheet leaves its cell as choosing another cell does:
    // what the cell holds is checked, and one that may not be left takes
    // the keys back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (!old || !now || m_loading || m_reverting || m_closing || now->window() != this)
            return;
        const auto inGrid = [this](QWidget *w) { return w == DataGrid || DataGrid->isAncestorOf(w); };
        if (!inGrid(old) || inGrid(now))
            return;
        if (!DataGridCellChanging(DataGrid->currentRow(), DataGrid->currentColumn())) {
            DataGrid->setFocus();
            DataGrid->edit(DataGrid->currentIndex());
        }
    });

    LoadGrid();
}

TCodeListForm::~TCodeListForm()
{
    SetupTable &t = table();
    if (t.isEditing())
        t.Cancel();
}

SetupTable &TCodeListForm::table() const
{
    return *m_setup->Table(m_layout.table);
}

int TCodeListForm::idColumn() const
{
    return int(m_layout.columns.size()) + 1;
}

QString TCodeListForm::cellText(int row, int col) const
{
    const QTableWidgetItem *item = DataGrid->item(row, col);
    return item ? item->text() : QString();
}

void TCodeListForm::setCellText(int row, int col, const QString &text)
{
    if (QTableWidgetItem *item = DataGrid->item(row, col))
        item->setText(text);
    else if (!text.isEmpty())
        DataGrid->setItem(row, col, new QTableWidgetItem(text));
}

void TCodeListForm::DataGridCellsChanged(int row, int col)
{
    if (m_loading)
        return;
    m_changed = true;
    // Flags are kept in capitals, whatever was typed.
    if (col >= 1 && col <= m_layout.columns.size() && m_layout.columns.at(col - 1).kind == CellKind::Flag) {
        const QString text = cellText(row, col);
        if (text != text.toUpper())
            setCellText(row, col, text.toUpper());
    }
}

bool TCodeListForm::DataGridCellChanging(int row, int col)
{
    if (row < 0 || col < 1 || col > m_layout.columns.size())
        return true;
    const QString text = cellText(row, col);
    switch (m_layout.columns.at(col - 1).kind) {
    case CellKind::Rate: {
        if (text.trimmed().isEmpty())
            return true;
        double rate = 0;
        const QString refusal = rateRefusal(text, &rate);
        if (refusal == invalidRateText) {
            ui::Messages::show(refusal, QString(), ui::MsgIcon::None, QMessageBox::Ok);
            return false;
        }
        if (!refusal.isEmpty()) {
            ui::Messages::showUnhandled(MoneyRangeError());
            return false;
        }
        const bool wasChanged = m_changed;
        setCellText(row, col, FormatRealMask(rate, rateTyped));
        m_changed = wasChanged || text != cellText(row, col);
        return true;
    }
    case CellKind::Flag: {
        if (text.trimmed().isEmpty())
            return true;
        if (const std::optional<bool> flag = flagOfText(text)) {
            const bool wasChanged = m_changed;
            setCellText(row, col, flagText(*flag));
            m_changed = wasChanged || text != cellText(row, col);
            return true;
        }
        ui::Messages::show(QStringLiteral("Please enter \"Y\" for Yes, or \"N\" for No."), QString(),
                           ui::MsgIcon::None, QMessageBox::Ok);
        return false;
    }
    default:
        return true;
    }
}

void TCodeListForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("new"))
        NewRow();
    else if (anchor == QLatin1String("delete"))
        DeleteCurrentRow();
    else if (anchor == QLatin1String("save"))
        SaveGrid();
    else if (anchor == QLatin1String("print"))
        PrintList();
    else if (anchor == QLatin1String("help")) {
        DataGrid->setFocus();
        SendKey(vk::F1);
    }
}

void TCodeListForm::showRow(int row, const Record &rec)
{
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        const Column &c = m_layout.columns.at(i);
        QString text;
        switch (c.kind) {
        case CellKind::Rate: text = FormatRealMask(rec.real(c.field), rateLoaded); break;
        case CellKind::Flag: text = flagText(rec.flag(c.field)); break;
        default: text = rec.text(c.field); break;
        }
        setCellText(row, i + 1, text);
    }
    const qint64 id = rec.integer(QStringLiteral("ID"));
    setCellText(row, idColumn(), QString::number(id));
    m_loaded.insert(id, rec);
}

void TCodeListForm::LoadGrid()
{
    m_loading = true;
    const int cols = DataGrid->columnCount();
    for (int r = 0; r < DataGrid->rowCount(); ++r)
        for (int c = 1; c < cols; ++c)
            if (QTableWidgetItem *item = DataGrid->item(r, c))
                item->setText(QString());
    m_loaded.clear();
    const RecordSet rows = table().rows();
    if (rows.size() > DataGrid->rowCount())
        DataGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        showRow(r, rows.at(r));
    if (DataGrid->rowCount() > 0)
        DataGrid->setCurrentCell(0, 1);
    m_changed = false;
    m_loading = false;
}

bool TCodeListForm::rowIsEmpty(int row) const
{
    if (!m_layout.emptyWhenAllBlank)
        return cellText(row, m_layout.descrColumn).trimmed().isEmpty();
    for (int i = 0; i < m_layout.columns.size(); ++i)
        if (!cellText(row, i + 1).trimmed().isEmpty())
            return false;
    return true;
}

void TCodeListForm::NewRow()
{
    int row = 0;
    while (row < DataGrid->rowCount() && !(rowIsEmpty(row) && cellText(row, idColumn()).trimmed().isEmpty()))
        ++row;
    if (row == DataGrid->rowCount())
        DataGrid->setRowCount(row + 1);
    // Typing goes on in the new row's editor, which the cell opens on
    // becoming current. Focusing the grid closes an editor that was open;
    // when the new row's cell is current already (a delete moved the rows
    // below up under the current cell) it becomes current afresh, so that
    // its editor opens all the same. That cell names the row: nothing to
    // check on leaving it.
    DataGrid->setFocus();
    if (DataGrid->currentRow() == row && DataGrid->currentColumn() == 1) {
        const bool reverting = std::exchange(m_reverting, true);
        DataGrid->setCurrentIndex(QModelIndex());
        m_reverting = reverting;
    }
    DataGrid->setCurrentCell(row, 1);
}

void TCodeListForm::DeleteCurrentRow()
{
    const int row = DataGrid->currentRow();
    if (row < 0 || cellText(row, m_layout.descrColumn).trimmed().isEmpty())
        return;
    const QString name = cellText(row, m_layout.descrColumn);
    bool ok = false;
    qint64 id = cellText(row, idColumn()).trimmed().toLongLong(&ok);
    if (!ok)
        id = -1;
    if (!ui::Messages::confirm(QStringLiteral("Delete \"") + name + QStringLiteral("\"?")))
        return;
    if (id > 0)
        m_layout.deleteRow(*m_setup, id, name);
    // Only this row leaves the sheet; what is typed on the others stays
    // there unsaved, and so does the mark that something was typed.
    m_loading = true;
    // The cell being edited is closed before its row goes: an editor taken
    // away with its row would leave the grid editing nothing, and the keys
    // typed after "New" would go nowhere.
    DataGrid->setCurrentIndex(QModelIndex());
    DataGrid->removeRow(row);
    if (DataGrid->rowCount() < InitialRows)
        DataGrid->insertRow(DataGrid->rowCount());
    DataGrid->setCurrentCell(std::min(row, DataGrid->rowCount() - 1), 1);
    m_loading = false;
}

Record TCodeListForm::rowValues(int row) const
{
    Record values;
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        const Column &c = m_layout.columns.at(i);
        const QString text = cellText(row, i + 1).trimmed();
        switch (c.kind) {
        case CellKind::Rate: {
            // Refused rates never get here: the save stops on them first.
            double rate = 0;
            values.setValue(c.field, rateRefusal(text, &rate).isEmpty() ? rate : 0.0);
            break;
        }
        case CellKind::Flag: values.setValue(c.field, flagOfText(text).value_or(false)); break;
        default: values.setValue(c.field, text); break;
        }
    }
    return values;
}

bool TCodeListForm::rowChangedSinceLoading(int row, qint64 id) const
{
    const auto loaded = m_loaded.constFind(id);
    if (loaded == m_loaded.constEnd())
        return true;
    const Record values = rowValues(row);
    for (int i = 0; i < values.count(); ++i) {
        const Column &c = m_layout.columns.at(i);
        const bool same = c.kind == CellKind::Rate   ? values.real(c.field) == loaded->real(c.field)
                          : c.kind == CellKind::Flag ? values.flag(c.field) == loaded->flag(c.field)
                                                     : values.text(c.field) == loaded->text(c.field);
        if (!same)
            return true;
    }
    return false;
}

void TCodeListForm::storeRow(int row)
{
    db::EditBuffer &b = table().buffer();
    const Record values = rowValues(row);
    for (int i = 0; i < values.count(); ++i)
        b.setValue(values.fieldName(i), values.value(i));
}

void TCodeListForm::refuseRates()
{
    for (int r = 0; r < DataGrid->rowCount(); ++r) {
        if (rowIsEmpty(r))
            continue;
        for (int i = 0; i < m_layout.columns.size(); ++i) {
            if (m_layout.columns.at(i).kind != CellKind::Rate)
                continue;
            double rate = 0;
            const QString refusal = rateRefusal(cellText(r, i + 1), &rate);
            if (refusal.isEmpty())
                continue;
            // Shown where it was typed, as typed; nothing is written.
            const bool reverting = std::exchange(m_reverting, true);
            DataGrid->setCurrentCell(r, i + 1);
            m_reverting = reverting;
            if (refusal == invalidRateText)
                throw AppError(refusal);
            throw MoneyRangeError();
        }
    }
}

void TCodeListForm::SaveGrid()
{
    // A rate a cell refuses is never stored, though the cell was not left.
    refuseRates();
    SetupTable &t = table();
    int staleRow = -1;
    qint64 staleId = 0;
    bool staleGone = false; // deleted by another user, not changed
    {
        // The whole sheet or nothing: a row that fails leaves the table as
        // it was and the sheet as typed, new rows still without their keys,
        // so that saving again stores every row once.
        db::Transaction tx(t.database());
        for (int r = 0; r < DataGrid->rowCount() && staleRow < 0; ++r) {
            bool ok = false;
            qint64 id = cellText(r, idColumn()).trimmed().toLongLong(&ok);
            if (!ok)
                id = -1;
            if (rowIsEmpty(r))
                continue;
            // A row no one typed into here is not written: what another
            // user saved in it since stays.
            if (id > 0 && !rowChangedSinceLoading(r, id))
                continue;
            try {
                if (id > 0) {
                    if (!t.EditAsLoaded(id, m_loaded.value(id))) {
                        staleRow = r;
                        staleId = id;
                        staleGone = true;
                        continue;
                    }
                } else {
                    t.Append();
                }
                storeRow(r);
                t.Post();
            } catch (const ChangedByOtherError &e) {
                t.Cancel();
                if (e.kind() != ChangedByOtherError::Kind::Changed || id <= 0)
                    throw;
                staleRow = r;
                staleId = id;
            } catch (...) {
                t.Cancel();
                throw;
            }
        }
        if (staleRow < 0)
            tx.commit();
    }
    if (staleRow >= 0) {
        // Nothing was saved. The row shows what the other user stored, the
        // rest of the sheet what was typed, so that saving again keeps both.
        const QString name = m_loaded.value(staleId).text(m_layout.columns.at(m_layout.descrColumn - 1).field);
        if (staleGone) {
            // The row leaves the sheet as it left the table; the other rows
            // keep what was typed on them.
            const bool wasLoading = std::exchange(m_loading, true);
            DataGrid->setCurrentIndex(QModelIndex());
            DataGrid->removeRow(staleRow);
            if (DataGrid->rowCount() < InitialRows)
                DataGrid->insertRow(DataGrid->rowCount());
            m_loading = wasLoading;
            m_loaded.remove(staleId);
            throw StaleRowsError(
                QStringLiteral("%1 %2 was deleted by another user since this list was loaded, so nothing was saved.\r\n"
                               "The list no longer shows %2; what you typed in the other rows is kept.\r\n"
                               "Add %2 again if it is still needed, then Save.")
                    .arg(m_layout.rowNoun, name));
        }
        if (const std::optional<Record> now = t.row(staleId)) {
            const bool wasLoading = std::exchange(m_loading, true);
            showRow(staleRow, *now);
            m_loading = wasLoading;
        }
        throw StaleRowsError(
            QStringLiteral("%1 %2 was changed by another user since this list was loaded, so nothing was saved.\r\n"
                           "The list now shows %2 as it is stored; what you typed in the other rows is kept.\r\n"
                           "Make your change to %2 again if it is still needed, then Save.")
                .arg(m_layout.rowNoun, name));
    }
    m_changed = false;
    LoadGrid();
}

void TCodeListForm::PrintList()
{
    const ui::Button answer = ui::Messages::askYesNoCancel(QStringLiteral("Save Information?"));
    if (answer == QMessageBox::Cancel)
        return;
    if (answer == QMessageBox::Yes)
        SaveGrid();
    QObject *report = ScreenRegistry::instance().create(m_layout.report);
    if (!report) {
        ui::Messages::show(QStringLiteral("\"Print\" is not available yet."), QStringLiteral("Not Available"),
                           ui::MsgIcon::Information, QMessageBox::Ok);
        return;
    }
    if (!report->parent())
        report->setParent(this);
    QMetaObject::invokeMethod(report, "Preview");
}

void TCodeListForm::HTMLabel1AnchorClick()
{
    if (m_changed) {
        const ui::Button answer = ui::Messages::askYesNoCancel(QStringLiteral("Save Information?"));
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes)
            SaveGrid();
    }
    m_closing = true;
    QDialog::reject();
}

void TCodeListForm::reject()
{
    // Esc and the close box ask as the Close link does.
    if (m_closing)
        QDialog::reject();
    else
        HTMLabel1AnchorClick();
}

// ---------------------------------------------------------------------------

namespace {

using Links = QVector<QPair<QString, QString>>;

Links links(std::initializer_list<std::pair<const char *, const char *>> list)
{
    Links out;
    for (const auto &[a, t] : list)
        out.append({QString::fromLatin1(a), QString::fromLatin1(t)});
    return out;
}

} // namespace

TSetupTaskCodesForm::TSetupTaskCodesForm(const SetupContext &context, QWidget *parent)
    : TCodeListForm(context,
                    {QStringLiteral("SetupTaskCodesForm"), QStringLiteral("Task Codes"), 33500,
                     QStringLiteral("TaskCodesTbl"),
                     {{QStringLiteral("Description"), QStringLiteral("Descr"), 270},
                      {QStringLiteral("Rate"), QStringLiteral("Rate"), 87, CellKind::Rate},
                      {QStringLiteral("Non Hourly?"), QStringLiteral("NonHourly"), 75, CellKind::Flag},
                      {QStringLiteral("Flat Rate?"), QStringLiteral("FlatRate"), 40, CellKind::Flag},
                      {QStringLiteral("Use as Default Description?"), QStringLiteral("UseAsDefaultDescr"), 87,
                       CellKind::Flag}},
                     links({{"new", "New Task"}, {"delete", "Delete Task"}, {"save", "Save"}, {"print", "Print"},
                            {"help", "Help"}}),
                     QStringLiteral("TTaskCodesRptForm"), 1, false,
                     [](TSetupDM &dm, qint64 id, const QString &name) { dm.DeleteTaskCode(id, name); },
                     QStringLiteral("Task code")},
                    parent)
{
}

TSetupExpenseCodesForm::TSetupExpenseCodesForm(const SetupContext &context, QWidget *parent)
    : TCodeListForm(context,
                    {QStringLiteral("SetupExpenseCodesForm"), QStringLiteral("Expense Codes"), 34000,
                     QStringLiteral("ExpCodesTbl"),
                     {{QStringLiteral("Description"), QStringLiteral("Descr"), 270}},
                     links({{"new", "New Expense"}, {"delete", "Delete Expense"}, {"save", "Save"},
                            {"print", "Print"}, {"help", "Help"}}),
                     QStringLiteral("TExpenseCodesRptForm"), 1, false,
                     [](TSetupDM &dm, qint64 id, const QString &name) { dm.DeleteExpenseCode(id, name); },
                     QStringLiteral("Expense code")},
                    parent)
{
}

TSetupCltTypesForm::TSetupCltTypesForm(const SetupContext &context, QWidget *parent)
    : TCodeListForm(context,
                    {QStringLiteral("SetupCltTypesForm"), QStringLiteral("Client Types"), 33000,
                     QStringLiteral("CltTypesTbl"),
                     {{QStringLiteral("Description"), QStringLiteral("Descr"), 270}},
                     links({{"new", "New Type"}, {"delete", "Delete Type"}, {"save", "Save"}, {"print", "Print"},
                            {"help", "Help"}}),
                     QStringLiteral("TCltTypesRptForm"), 1, false,
                     [](TSetupDM &dm, qint64 id, const QString &name) { dm.DeleteClientType(id, name); },
                     QStringLiteral("Client type")},
                    parent)
{
}

TSetupBankAcctsForm::TSetupBankAcctsForm(const SetupContext &context, QWidget *parent)
    : TCodeListForm(context,
                    {QStringLiteral("SetupBankAcctsForm"), QStringLiteral("Bank/Checking Accounts"), 34500,
                     QStringLiteral("BankAcctTbl"),
                     {{QStringLiteral("Account Name"), QStringLiteral("AcctName"), 270}},
                     links({{"delete", "Delete Account"}, {"save", "Save"}, {"print", "Print"}, {"help", "Help"}}),
                     QStringLiteral("TBankAcctsRptForm"), 1, false,
                     [](TSetupDM &dm, qint64 id, const QString &name) { dm.DeleteBankAccount(id, name); },
                     QStringLiteral("Bank account")},
                    parent)
{
}

TSetupInvTypesForm::TSetupInvTypesForm(const SetupContext &context, QWidget *parent)
    : TCodeListForm(context,
                    {QStringLiteral("SetupInvTypesForm"), QStringLiteral("Invoice Types"), 33000,
                     QStringLiteral("InvTypesTbl"),
                     {{QStringLiteral("Invoice Code"), QStringLiteral("InvoiceType"), 79},
                      {QStringLiteral("Invoice Description"), QStringLiteral("InvoiceDescr"), 281}},
                     links({{"delete", "Delete Invoice Type"}, {"save", "Save"}, {"help", "Help"}}), QString(), 2,
                     true, [](TSetupDM &dm, qint64 id, const QString &name) { dm.DeleteInvoiceType(id, name); },
                     QStringLiteral("Invoice type")},
                    parent)
{
}
