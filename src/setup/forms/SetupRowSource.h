#pragma once

#include "platform/ui/DataBinding.h"

class SetupTable;

// Lets bound controls show and edit the row a reference table holds in edit
// or insert: texts as the field's format shows them, typed numbers read in
// the regional separators, and nothing marked changed by a value that did
// not change.
class SetupRowSource : public ui::DataSource
{
    Q_OBJECT
public:
    explicit SetupRowSource(SetupTable &table, QObject *parent = nullptr);

    QVariant value(const QString &field) const override;
    void setValue(const QString &field, const QVariant &value) override;
    QString displayText(const QString &field) const override;
    int textWidth(const QString &field) const override;

    // Takes what the user typed into the bound line edits of `form` that
    // were not handed over yet (an edit still holding the focus).
    void takeTypedText(QWidget *form);

private:
    SetupTable &m_table;
};
