#pragma once

#include "platform/ui/LinkHeader.h"

#include <QVector>
#include <QWidget>

class QCheckBox;
class QLabel;
class TKVAcctDM;
class TMenuForm;

// The Getting Started page, docked in the main window: the setup and work
// screens in the order a new installation needs them, each explained in the
// hint panel and opened with one click.
class TGettingStartedForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 10000;

    struct Link
    {
        const char *anchor;
        const char *text;
        int topic;
        int help; // of "More Information"; 0 for none
        const char *hint;
    };
    static const QVector<Link> &links();

    // `menu` opens what the links name; a page made without a main window
    // (none exists) shows its links and opens nothing.
    TGettingStartedForm(TMenuForm *menu, TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TGettingStartedForm() override;

    QLabel *HeaderLabel;
    QLabel *CloseLink;
    ui::LinkLabel *LinksPanel;
    QLabel *HintPanel;
    QCheckBox *DontShowCheckbox;

    int topic() const { return m_topic; }
    // Resting the mouse on a link.
    void LinkHover(const QString &anchor);
    // Clicking a link.
    void LinkClick(const QString &anchor);
    void MoreInformationClick();
    void DontShowCheckboxClick(bool checked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showHint(const Link &link);
    const Link *find(const QString &anchor) const;
    void openModal(const QString &className, const QString &caption);
    void openDocked(const QString &className, const QString &caption, const QString &focus);

    TMenuForm *m_menu;
    TKVAcctDM &m_kvacct;
    int m_topic = 1;
    int m_savedHintPause = 0;
};
