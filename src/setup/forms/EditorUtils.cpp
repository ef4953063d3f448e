/*
 * Helpers shared by the setup editors: stamping comments, wording a failed delete, Cancel's
 * tab-stop rule, Enter as Tab, making bound controls, and a locked first column for table widgets.
 * Every bound control gets tag 1 and a data field, so a later bind-by-tag call attaches them all
 * to one row source. fixedFirstColumn uses fixFirstColumnCells both for the rows present now and
 * for each batch of rows inserted later.
 */
#include "setup/forms/EditorUtils.h"

#include "platform/core/Errors.h"
#include "platform/ui/SendKeys.h"

#include "platform/ui/DataBinding.h"
#include "platform/ui/MemoEdit.h"
#include "setup/JobNotes.h"
#include "setup/SetupTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace setupforms {

QString withDateTimeStamp(const QString &comments, const QDateTime &now)
{
    // The stamping itself is done by AddNotesStamp, with CR-LF as the line break.
    return AddNotesStamp(comments, now, QStringLiteral("\r\n"));
}

QString deleteFailureText(const QString &screenText, const std::exception &e)
{
    // Only a KorvelError has a message to add. Any other exception, and the three kinds caused by
    // another user, give the screen text alone. For example, a refused write turns "Could not
    // delete Phone." into that text, a blank line, then error->message().
    const auto *error = dynamic_cast<const KorvelError *>(&e);
    if (!error || dynamic_cast<const OtherUserError *>(&e) || dynamic_cast<const LockError *>(&e)
        || dynamic_cast<const ChangedByOtherError *>(&e))
        return screenText;
    return screenText + QStringLiteral("\r\n\r\n") + error->message();
}

namespace {

class OkFocusWatch : public QObject
{
public:
    // Parented to the OK button, so the filter is destroyed along with it.
    OkFocusWatch(QPushButton *ok, QPushButton *cancel) : QObject(ok), m_cancel(cancel) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Cancel is a tab stop exactly while OK holds the focus; returning false lets OK handle
        // its focus events as usual.
        if (event->type() == QEvent::FocusIn)
            m_cancel->setFocusPolicy(Qt::StrongFocus);
        else if (event->type() == QEvent::FocusOut)
            m_cancel->setFocusPolicy(Qt::ClickFocus);
        return false;
    }

private:
    QPushButton *m_cancel;
};

} // namespace

void cancelTabStopWhileOkFocused(QPushButton *ok, QPushButton *cancel)
{
    // Set first so that Cancel is no tab stop until OK next gains the focus.
    cancel->setFocusPolicy(Qt::ClickFocus);
    ok->installEventFilter(new OkFocusWatch(ok, cancel));
}

bool enterAsTab(bool preference, QKeyEvent *event)
{
    // Return and keypad Enter both count. Any other key, or the preference off, gives false so the
    // caller handles the key itself.
    if (!preference || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    SendTabKey();
    return true;
}

QLineEdit *boundEdit(QWidget *parent, const SetupTable &table, const QString &field)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(field + QStringLiteral("Edit"));
    ui::setTag(edit, 1);
    ui::setDataField(edit, field);
    const FieldInfo *info = table.field(field);
    // A field the table marks secret shows masked characters; a field the table does not know gets
    // a plain edit.
    if (info && info->secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QCheckBox *boundCheck(QWidget *parent, const QString &caption, const QString &field, const QString &name)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    ui::setTag(box, 1);
    ui::setDataField(box, field);
    return box;
}

QPlainTextEdit *boundMemo(QWidget *parent, const QString &field, const QString &name)
{
    auto *memo = new ui::MemoEdit(parent);
    memo->setObjectName(name);
    ui::setTag(memo, 1);
    ui::setDataField(memo, field);
    return memo;
}

QComboBox *lookupCombo(QWidget *parent, const QString &field, const QString &name, const RecordSet &rows,
                       const QString &textField)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    // Each item shows the row's textField and carries its ID as a qlonglong, which is what the
    // binding stores.
    for (const Record &r : rows)
        combo->addItem(r.text(textField), QVariant(qlonglong(r.integer(QStringLiteral("ID")))));
    // Nothing is selected until the binding sets the value, so an empty field shows blank rather
    // than the first row.
    combo->setCurrentIndex(-1);
    ui::setTag(combo, 1);
    ui::setDataField(combo, field);
    return combo;
}

void fixFirstColumnCells(QTableWidget *sheet, int first, int last)
{
    // Filling the margin is no edit of the sheet.
    const QSignalBlocker quiet(sheet);
    for (int r = first; r <= last; ++r) {
        auto *cell = new QTableWidgetItem;
        // No flags: the margin cell cannot be selected, edited or given the focus.
        cell->setFlags(Qt::NoItemFlags);
        sheet->setItem(r, 0, cell);
    }
}

void fixedFirstColumn(QTableWidget *sheet)
{
    // With no rows this runs from 0 to -1 and adds nothing.
    fixFirstColumnCells(sheet, 0, sheet->rowCount() - 1);
    // The sheet is the connection's context, so the connection ends when the sheet is destroyed.
    QObject::connect(sheet->model(), &QAbstractItemModel::rowsInserted, sheet,
                     [sheet](const QModelIndex &, int first, int last) { fixFirstColumnCells(sheet, first, last); });
}

} // namespace setupforms
