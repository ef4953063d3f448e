#pragma once

#include "app/ParamsDM.h"
#include "billing/ArContext.h"

#include <QDate>
#include <QDialog>

class QComboBox;
namespace ui {
class DateEdit;
}
class QGridLayout;
class QPushButton;
class QToolButton;
namespace ui { class RecordSource; }

// What the receivables print dialogs share: their own parameter row bound by
// tag 1, date edits with a "..." button ("+" and "-" step a day), a client
// list of every client by name, and the two buttons. They open as windows of
// their own and go when closed.
class TPrintArDialog : public QDialog
{
    Q_OBJECT
public:
    TParamsDM ParamsDM;
    ui::RecordSource *ParamsDS;
    QPushButton *ViewBtn;
    QPushButton *CloseBtn;

    QDate dateParam(const QString &field) const;
    // The chosen client, 0 for all.
    int clientParam() const;
    void setParam(const QString &field, const QVariant &value);

protected:
    TPrintArDialog(const ArContext &context, const QString &caption, int helpContext,
                   const QString &viewCaption = QStringLiteral("&View"));

    ui::DateEdit *addDate(const QString &label, const QString &editName, const QString &btnName, const QString &field);
    // `clearable`: the Delete key empties the choice (all clients).
    QComboBox *addClients(bool clearable);
    // Binds the controls made so far to the parameter row.
    void bindControls();
    virtual void ViewBtnClick() = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;

    ArContext m_ctx;

private:
    void pickDate(ui::DateEdit *edit);

    QGridLayout *m_grid;
    QComboBox *m_clients = nullptr;
    bool m_clearable = false;
    int m_row = 0;
};
