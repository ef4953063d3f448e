#pragma once

#include "platform/ui/DataBinding.h"

class TTimeDM;

// What the time-log screens' controls show and edit: the time log being
// entered (TimeLogSource) and the data module's edit buffer of hours text,
// start/stop pairs and timer picks (TimeDtlSource). Typed text is turned
// into the field's value here, through the program's one way of reading
// numbers; text the field cannot take, or a value whose amounts cannot be
// held, is refused by an error that the bound control reports (the data
// module is left as it was). Every store may cascade through the data
// module's rules, so every bound control is refreshed after it.
class TimeLogSource : public ui::DataSource
{
    Q_OBJECT
public:
    explicit TimeLogSource(TTimeDM &dm, QObject *parent = nullptr) : ui::DataSource(parent), m_dm(dm) {}

    QVariant value(const QString &field) const override;
    QString displayText(const QString &field) const override;
    void setValue(const QString &field, const QVariant &value) override;
    // After the data module changed values behind the controls' back.
    void refresh() { emit changed(QString()); }

private:
    TTimeDM &m_dm;
};

class TimeDtlSource : public ui::DataSource
{
    Q_OBJECT
public:
    explicit TimeDtlSource(TTimeDM &dm, QObject *parent = nullptr) : ui::DataSource(parent), m_dm(dm) {}

    QVariant value(const QString &field) const override;
    QString displayText(const QString &field) const override;
    void setValue(const QString &field, const QVariant &value) override;
    void refresh() { emit changed(QString()); }

private:
    TTimeDM &m_dm;
};

