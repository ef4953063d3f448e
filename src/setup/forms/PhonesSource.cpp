/*
 * Shows the in-memory phone list in a grid. PhonesMemModel reads and writes the db::MemTable rows
 * directly and adds one blank row at the end; a number typed there becomes a new list row with key
 * 0. PhonesSource wraps the model for binding and has no field values of its own, so its value and
 * setValue do nothing. When the list changes elsewhere, reload makes the views read it again.
 */
#include "setup/forms/PhonesSource.h"

#include "platform/db/MemTable.h"
#include "platform/ui/TextCellDelegate.h"
#include "setup/SetupDM.h"

namespace {
const QString phoneNo = QStringLiteral("PhoneNo");

// How long a number the phone list keeps.
int phoneWidth()
{
    const FieldList fields = TSetupDM::PhonesMemFields();
    const FieldInfo *phone = findField(fields, phoneNo);
    // Returns 0 when the phone list has no PhoneNo field.
    return phone ? phone->width : 0;
}
} // namespace

PhonesMemModel::PhonesMemModel(db::MemTable &phones, QObject *parent) : QAbstractTableModel(parent), m_phones(phones)
{
}

int PhonesMemModel::rowCount(const QModelIndex &parent) const
{
    // One more row than there are phones: with 2 phones, rows 0 and 1 show them and row 2 is
    // blank.
    return parent.isValid() ? 0 : m_phones.count() + 1;
}

int PhonesMemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant PhonesMemModel::data(const QModelIndex &index, int role) const
{
    // Every valid cell reports the stored width, the blank row included, so the text delegate can
    // limit typing in any row.
    if (index.isValid() && role == ui::TextWidthRole)
        return phoneWidth();
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.row() >= m_phones.count())
        return QString();
    return m_phones.at(index.row()).text(phoneNo);
}

bool PhonesMemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString typed = value.toString();
    if (index.row() < m_phones.count()) {
        // An existing number is replaced even by an empty text, and the row stays in the list.
        m_phones.setValue(index.row(), phoneNo, typed);
        emit dataChanged(index, index);
        return true;
    }
    // Typing into the empty last row adds a number.
    if (typed.isEmpty())
        return false;
    Record phone = m_phones.newRecord();
    phone.setValue(QStringLiteral("ID"), 0);
    phone.setValue(phoneNo, typed);
    // With 2 phones, the blank row 2 becomes the third phone and a new blank row appears at 3,
    // which is count + 1 taken before the append.
    beginInsertRows(QModelIndex(), m_phones.count() + 1, m_phones.count() + 1);
    m_phones.append(phone);
    endInsertRows();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags PhonesMemModel::flags(const QModelIndex &index) const
{
    // Every cell is editable, the blank row included, since that row is where a new number is
    // typed.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant PhonesMemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return QStringLiteral("Phone");
    // The rows' margin marks nothing but the rows: no numbers.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PhonesMemModel::reload()
{
    // A reset with nothing between its two calls makes attached views read the row count and every
    // row again.
    beginResetModel();
    endResetModel();
}

PhonesSource::PhonesSource(db::MemTable &phones, QObject *parent)
    : ui::DataSource(parent), m_model(new PhonesMemModel(phones, this))
{
}

QVariant PhonesSource::value(const QString &) const
{
    return {};
}
