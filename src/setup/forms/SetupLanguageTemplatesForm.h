#pragma once

#include <QDialog>
#include <memory>

class TKVAcctDM;
class TSetupDM;
class QComboBox;
class QPushButton;
class QTableWidget;

// "Language Template Setup": the texts of one language's phrase template,
// edited in a grid and written back to the installation's templates.
class TSetupLanguageTemplatesForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34530;

    explicit TSetupLanguageTemplatesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSetupLanguageTemplatesForm() override;

    QComboBox *LanguageCombo;
    QTableWidget *TemplateGrid;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    // Picking a language fills the grid with its template.
    void LanguageComboChange(int index);
    // Entering the language list offers to save the language shown.
    void LanguageComboEnter();
    void OkBtnClick();
    void CancelBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void fillGrid();
    void saveGrid();

    std::unique_ptr<TSetupDM> m_setup;
};
