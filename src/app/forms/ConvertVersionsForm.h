#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class TKVAcctDM;

// "Version Update": backs up the company once, brings its tables to this
// program's shape and stamps the version.
class TConvertVersionsForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool Updated MEMBER Updated)
public:
    static constexpr int HelpContext = 10000;

    explicit TConvertVersionsForm(TKVAcctDM &kv, QWidget *parent = nullptr);

    bool Updated = false;
    void OkBtnClick();

private:
    TKVAcctDM &m_kv;
    QCheckBox *m_backup;
    bool m_backedUp = false;
    QString m_refusal; // why this company cannot be updated, or empty
};
