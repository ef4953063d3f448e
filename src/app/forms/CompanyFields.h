#pragma once

#include "platform/db/Record.h"

#include <QMap>
#include <QString>
#include <functional>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The catalog-row controls the new and edit dialogs share; each control is
// named after its field ("CoNameEdit"). The fax number shows in the new
// dialog, the beeper number in the edit dialog.
class CompanyFields
{
public:
    enum class Kind { New, Edit };
    CompanyFields(QWidget *owner, QFormLayout *form, Kind kind);

    void load(const Record &row);
    // The row as edited, with the fields the dialog shows.
    Record values(Record row) const;
    // False, with the entry refused where it was typed, when a number field
    // holds text that is no number; a command checks this before values().
    bool numbersValid() const;
    bool modified() const;
    // Runs a command's save; a refusal of one of the fields shown here
    // (EntryRefusedError: a name left blank, a text too long) is said, the
    // focus goes to that field with what was typed kept, and the result is
    // false. Other errors go on to the caller.
    bool saveOrRefuse(const std::function<void()> &save) const;

    // For a company kept on a server: its data path names its place there,
    // and no folder of this computer is offered for it.
    void keepDataOnServer();

    QLineEdit *dataPath() const { return m_dataPath; }
    QPushButton *browse() const { return m_browse; }
    QCheckBox *multiCurrency() const { return m_multiCurrency; }
    QString name() const;

private:
    QMap<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_comments = nullptr;
    QLineEdit *m_dataPath = nullptr;
    QPushButton *m_browse = nullptr;
    QCheckBox *m_multiCurrency = nullptr;
    Record m_loaded;
};
