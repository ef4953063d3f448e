#pragma once

#include "platform/ui/DataBinding.h"

#include <QAbstractTableModel>

namespace db {
class MemTable;
}

// The phone list in memory as an editable grid of one column, "Phone",
// with an empty row after the last where a new number is typed.
class PhonesMemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PhonesMemModel(db::MemTable &phones, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows the list again after it changed behind the grid.
    void reload();

private:
    db::MemTable &m_phones;
};

// The data source `PhonesDS`: the phone list for a bound grid.
class PhonesSource : public ui::DataSource
{
    Q_OBJECT
public:
    explicit PhonesSource(db::MemTable &phones, QObject *parent = nullptr);

    QVariant value(const QString &field) const override;
    void setValue(const QString &, const QVariant &) override {}
    QAbstractItemModel *model() const override { return m_model; }
    PhonesMemModel *phonesModel() const { return m_model; }

private:
    PhonesMemModel *m_model;
};
