#pragma once

#include <QDialog>

class QPlainTextEdit;
class TDebugDM;

// "Log" and "Table Structures": read-only views of the debug log and of the
// table check. Both free themselves when closed.
class TViewLogForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22050;
    explicit TViewLogForm(TDebugDM &debug, QWidget *parent = nullptr);

protected:
    TViewLogForm(const QString &caption, int helpContext, bool emailButton, QWidget *parent);
    QPlainTextEdit *m_memo = nullptr;
};

class TViewTableStructuresForm : public TViewLogForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22060;
    explicit TViewTableStructuresForm(TDebugDM &debug, QWidget *parent = nullptr);
};
