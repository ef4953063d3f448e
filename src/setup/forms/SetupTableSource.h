#pragma once

#include "platform/ui/DataBinding.h"

class SetupTable;
class QWidget;

// Lets bound controls show and edit the row a reference table holds in
// edit or insert. Numbers show through their field's pattern and are read
// back from typed text (blank is empty); a secret field is handed to its
// control as it is, for a password-mode edit to mask.
class SetupTableSource : public ui::DataSource
{
    Q_OBJECT
public:
    explicit SetupTableSource(SetupTable &table, QObject *parent = nullptr);

    QVariant value(const QString &field) const override;
    void setValue(const QString &field, const QVariant &value) override;
    QString displayText(const QString &field) const override;
    int textWidth(const QString &field) const override;

    // Takes the text of every bound line edit in `container` that differs
    // from what the row shows: a typed value counts even when the edit has
    // not lost the focus yet.
    void takeTypedText(QWidget *container);
    // Shows the whole row again in every bound control.
    void refreshAll() { emit changed(QString()); }

private:
    SetupTable &m_table;
};
