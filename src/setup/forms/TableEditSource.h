#pragma once

#include "platform/ui/DataBinding.h"

class SetupTable;

// Lets bound controls show and edit the row a reference table holds in edit
// or insert: values shown through the field's display format, typed text
// read back by the field's type (numbers and amounts in the regional
// separators, dates as shown or in the short date format). Every field the
// table's rules change in turn, calculated ones included, is announced.
class TableEditSource : public ui::DataSource
{
    Q_OBJECT
public:
    TableEditSource(SetupTable &table, QObject *parent = nullptr);

    QVariant value(const QString &field) const override;
    void setValue(const QString &field, const QVariant &value) override;
    QString displayText(const QString &field) const override;
    int textWidth(const QString &field) const override;
    // After the table was put into edit or insert: every control reads anew.
    void reload() { emit changed(QString()); }

    // Typed text as the stored value of a field; an invalid QVariant when the
    // text cannot be read as the field's type (empty text is NULL).
    QVariant fromText(const QString &field, const QString &text) const;

private:
    SetupTable &m_table;
};

// A number typed with the regional separators, read as every number field
// reads one (platform/core/NumberText.h); false when it is none.
bool ParseRegionalNumber(const QString &text, double *value);
