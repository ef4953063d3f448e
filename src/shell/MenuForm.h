#pragma once

#include <QHash>
#include <QMainWindow>
#include <QMargins>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class TDebugDM;
class TKVAcctDM;
class TOutlookBar;

// The main window: the switchboard from which every screen opens. Its
// menus, toolbar, outlook bar, the Getting Started page and the home view
// all lead to the same commands; a command docks a working view in
// ParentPanel, runs a dialog, or opens a window of its own.
class TMenuForm : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 1100;

    TMenuForm(TKVAcctDM &kvacct, TDebugDM *debug = nullptr, QWidget *parent = nullptr);
    ~TMenuForm() override;
    // The main window of the run, or none.
    static TMenuForm *instance();

    // ---- components -----------------------------------------------------
    QToolBar *ToolBar1;
    QLabel *TimerPanel;
    TOutlookBar *OutlookBar;
    QWidget *ParentPanel;
    QTimer *Timer;
    QAction *TimerButton; // the toolbar's Run Timer button, which blinks
    int TimerImage;       // the picture it shows now (21 or 25)

    QString BaseCaption;
    bool FirstActivation = true;
    bool Closing = false;
    // The company the employee logged in to: the caption names the
    // employee while that company is open.
    int LoginCompany = -1;

    // A menu command by its designed caption (with its "&"), or none.
    QAction *menuCommand(const QString &caption) const;
    QList<QAction *> menuCommands() const;
    // The toolbar button with this hint, or none.
    QAction *toolButton(const QString &hint) const;
    QList<QAction *> toolButtons() const;

    // ---- opening screens ------------------------------------------------------
    enum class OpenWay {
        Docked,      // in ParentPanel; an open one is brought to the front
        Modal,       // a dialog, freed after it closes
        ModalSingle, // a dialog; an open one is brought to the front instead
        Window,      // a window of its own, a new one each time
        Preview      // a report form whose preview starts
    };
    // Focus names beyond a control's own name: the screen's grid, or its
    // first combo box.
    static QString focusGrid() { return QStringLiteral("<grid>"); }
    // Opens the screen of `className` as `way`; `caption` names it in the
    // "not available yet" message. `alwaysNew` makes a docked screen anew
    // even when one is open. Returns the screen (none for dialogs, which
    // are gone when this returns, and for screens not built yet).
    QObject *OpenScreen(const QString &className, OpenWay way, const QString &caption,
                        const QString &focus = QString(), bool alwaysNew = false);
    // Runs a modal dialog of the registry; the closed dialog is handed to
    // `afterClose` (to read its results) before it is freed. False when the
    // dialog is not available.
    bool RunDialog(const QString &className, const QString &caption,
                   const std::function<void(QWidget *)> &afterClose = {});
    // Places a screen in ParentPanel, filling it, and focuses `focus`.
    void DockForm(QWidget *form, const QString &focus = QString());
    // Tells the user the screen is not part of the program yet.
    static void NotAvailable(const QString &caption);

    // ---- life cycle -----------------------------------------------------------
    // The saved placement (outer frame's top left, client area's size),
    // brought onto a screen; applied as the window is made, before it is
    // first shown.
    void PlaceAsSaved();
    void FormActivate();
    void ShowCompanyCaption();
    // Shows the currency items that fit the open company's multi-currency flag.
    void ShowCurrencyMenuItems();
    // The open company's multi-currency flag as it stands now, for choosing
    // between a screen and its currency variant: another program may have
    // ticked or cleared it since this one read it. The currency items are
    // shown to match.
    bool MultiCurrency();
    void ShowLoginCaption();
    void TimerTimer();
    // The "Timer Running" label at the right of the toolbar.
    void ShowTimerPanel(bool show);
    // No timer runs: the button's normal picture, no "Timer Running".
    void ShowTimerIdle();
    bool TimerPanelShown() const;
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool FormCloseQuery();
    void FormClose();
    void OpenHomeView();

    // ---- commands with more than an opening -------------------------------------
    void GettingStartedMenuItemClick();
    void SelectCompanyMenuItemClick();
    void SetupNewCompanyMenuItemClick();
    void EditCompanyMenuItemClick();
    void DeleteCompanyMenuItemClick();
    void EmployeeLoginMenuItemClick();
    void LoggingMenuItemClick();
    void RebuildTablesMenuItemClick();
    void BackupDataMenuItemClick();
    void MoveCompanyToServerMenuItemClick();
    void EnterTimeLogsMenuItemClick();
    void NewTimeLogMenuItemClick();
    void ClientHomeViewMenuItemClick();
    void OutlookBarMenuItemClick();
    // Shows or hides the outlook bar with its View menu item checked to match.
    void ShowOutlookBar(bool show);
    void HintsMenuItemClick();
    void AboutMenuItemClick();
    void OutlookBarItemClick(const QString &panel, const QString &item);

    // Whether toolbar hints show now.
    bool toolbarHints() const { return m_toolbarHints; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Command;
    void buildMenus();
    void buildToolBar();
    void buildOutlookBar();
    void buildParentPanel();
    QAction *command(QMenu *menu, const QString &caption, int help, std::function<void()> run,
                     bool hiddenAtStart = false, const QKeySequence &shortcut = QKeySequence());
    QAction *noCommand(QMenu *menu, const QString &caption, int help, bool hiddenAtStart);
    QAction *docked(QMenu *menu, const QString &caption, int help, const QString &className,
                    const QString &focus = QString());
    QAction *modal(QMenu *menu, const QString &caption, int help, const QString &className, bool single = false);
    QAction *window(QMenu *menu, const QString &caption, int help, const QString &className);
    QAction *preview(QMenu *menu, const QString &caption, int help, const QString &className);
    QAction *toolbarButton(const QString &hint, int image, QAction *menuItem);
    // Refused while any screen besides this window is open.
    bool refuseWhileOthersOpen(const QString &text, const QString &title);
    // Runs the version update when the versions differ; false when the
    // program ends because it was not completed.
    bool RunVersionUpdate();
    bool VersionCheckAfterSelect();
    void runGuarded(const std::function<void()> &run);
    void setToolbarHints(bool on);
    void hideUnofferedCommands();

    TKVAcctDM &m_kvacct;
    TDebugDM *m_debug;
    QHash<QString, QAction *> m_menuCommands;
    QList<QAction *> m_menuOrder;
    QList<QAction *> m_hiddenAtStart;
    QHash<QString, QAction *> m_toolButtons;
    QList<QAction *> m_toolOrder;
    QAction *m_timerPanelAction = nullptr;
    QAction *m_hintsItem = nullptr;
    QAction *m_outlookBarItem = nullptr;
    QAction *m_loggingItem = nullptr;
    QAction *m_currencyInfoItem = nullptr;
    QAction *m_exchangeRatesItem = nullptr;
    QAction *m_languageTemplatesItem = nullptr;
    bool m_toolbarHints = true;
    bool m_activationQueued = false;
    // The frame around the window while it is neither maximized nor
    // minimized: its placement is stored by that frame whatever its state.
    QMargins m_normalFrame;
    bool m_framedFitted = true;
};
