#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

namespace db { class FolderDatabase; }
namespace ui { class RecordSource; }
class TParamsDM;
namespace ui {
class DateEdit;
}
class QPushButton;

// "Date of Void": asks the date at which an invoice is voided. It opens on
// VoidDate (today unless the caller set another before showing it); after OK
// VoidDate holds the date chosen, after Cancel it is left as it was.
class TSelectVoidDateForm : public QDialog
{
    Q_OBJECT
public:
    TSelectVoidDateForm(db::FolderDatabase &companyDb, bool dateMask, QWidget *parent = nullptr);
    ~TSelectVoidDateForm() override;

    QDate VoidDate;

    ui::DateEdit *VoidDateEdit;
    QPushButton *CutoffDateBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void OkBtnClick();
    void CutoffDateBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TParamsDM> m_params;
    ui::RecordSource *m_source = nullptr;
};
