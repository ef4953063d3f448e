#pragma once

#include "platform/ui/DataBinding.h"

#include <functional>

// A data source over fields kept by a data module: controls read and store
// through the module's own accessors, so its change rules run.
class TFieldSource : public ui::DataSource
{
    Q_OBJECT
public:
    using Getter = std::function<QVariant(const QString &)>;
    using Setter = std::function<void(const QString &, const QVariant &)>;

    TFieldSource(Getter get, Setter set, QObject *parent = nullptr)
        : ui::DataSource(parent), m_get(std::move(get)), m_set(std::move(set))
    {
    }

    QVariant value(const QString &field) const override { return m_get(field); }
    QString displayText(const QString &field) const override
    {
        return display ? display(field) : ui::DataSource::displayText(field);
    }
    // How edits show a field, when not as its stored value.
    std::function<QString(const QString &)> display;
    void setValue(const QString &field, const QVariant &value) override
    {
        m_set(field, value);
        emit changed(field);
    }
    // After the module changed fields by itself (a rule, a new record).
    void reload() { emit changed(QString()); }

private:
    Getter m_get;
    Setter m_set;
};
