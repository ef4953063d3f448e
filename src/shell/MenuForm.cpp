/*
 * Main window of the program: it builds the menu bar, toolbar, outlook bar and a white client
 * panel in which views dock, then turns every command into a call to OpenScreen. OpenScreen
 * creates screens by class name through ScreenRegistry and opens them docked, as modal dialogs, as
 * windows of their own or as print previews. The toolbar and outlook bar find their menu actions
 * by the exact menu caption, '&' included, so buildMenus must run before them and captions must
 * match. The first show queues FormActivate, which applies the saved placement and settings, then
 * checks the company, the data version and the login, and ends with the Getting Started page or
 * the home view. closeEvent saves the placement that PlaceAsSaved reads at the next start.
 */
#include "shell/MenuForm.h"

#include "app/CompanyDM.h"
#include "app/ConvertDM.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "shell/GettingStartedForm.h"
#include "app/forms/MoveCompany.h"
#include "shell/OutlookBar.h"
#include "app/forms/MainWindowLink.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Errors.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Hints.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowOpening.h"
#include "shell/GettingStartedForm.h"
#include "shell/OutlookBar.h"
#include "shell/ToolbarImages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The first TMenuForm constructed; instance() returns it, and the destructor clears it only when
// that same window goes.
TMenuForm *g_menuForm = nullptr;

// Removes every '&' mnemonic marker, so "E&xit" becomes "Exit"; used for object names, titles and
// messages.
QString plainCaption(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// The client area: a white page with the banner, under the docked views.
// The docked views are a stack: the one shown last is the only one visible,
// fills the panel and covers the banner with its own background; the ones
// beneath are hidden (so they neither show through nor take the focus by
// Tab) and still count as open. When the top view closes or hides, the one
// shown before it comes back. A view shown gives up the Alt+letters of the
// window's menus, so that Alt+F opens File whichever view is docked.
class ParentPanelWidget : public QWidget
{
public:
    using QWidget::QWidget;
    // The views' destroyed signals and HideToParent events would otherwise reach forget and
    // showTop while this class's members are already gone, because QWidget's destructor deletes
    // the children only after this body.
    ~ParentPanelWidget() override
    {
        // The views are deleted with the panel's QWidget part, after this.
        for (const QPointer<QWidget> &w : std::as_const(m_stack))
            if (w) {
                w->removeEventFilter(this);
                disconnect(w, nullptr, this, nullptr);
            }
    }

    // Does not put the view on the stack: that happens when its ShowToParent arrives, so the
    // filter must be installed before the caller shows the view. The background fill is what hides
    // the banner behind it. The lambda keeps the raw pointer only to compare it after destruction.
    void dock(QWidget *form)
    {
        form->setAutoFillBackground(true);
        form->installEventFilter(this);
        connect(form, &QObject::destroyed, this, [this, form] { forget(form); });
        form->setGeometry(rect());
    }

protected:
    // Docked views are not in the banner's layout, so each live one is resized here by hand to
    // fill the whole panel.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (const QPointer<QWidget> &w : std::as_const(m_stack))
            if (w)
                w->setGeometry(rect());
    }

    // Only explicit show and hide of a view are handled, never the minimising or restoring of the
    // main window. A hide of a view that was not marked covered (closed, or hidden on its own)
    // brings back the one beneath. Events are always passed on; nothing is filtered out.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = qobject_cast<QWidget *>(watched);
        if (form && !m_arranging) {
            // A view's own show or hide, also while the main window is not
            // on the screen; not the window's being minimised or restored.
            if (event->type() == QEvent::ShowToParent)
                bringToTop(form);
            else if (event->type() == QEvent::HideToParent && !ui::isCovered(form))
                showTop();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Example: stack [A, B] with B showing; C is shown, so the stack becomes [A, B, C], B is
    // marked covered and hidden, and A, hidden already, stays as it is. removeAll first keeps each
    // view on the stack once.
    void bringToTop(QWidget *form)
    {
        m_stack.removeAll(form);
        m_stack.append(form);
        ui::setCovered(form, false);
        // While the others are hidden, their HideToParent events must not reach showTop, which
        // would show one of them again.
        m_arranging = true;
        for (const QPointer<QWidget> &w : std::as_const(m_stack)) {
            if (w && w != form && !w->isHidden()) {
                ui::setCovered(w, true);
                w->hide();
            }
        }
        m_arranging = false;
        form->raise();
        // From here on, the Alt+letters go to the main window's menus rather than to this view's
        // own labels.
        ui::yieldMnemonics(form);
    }

    // After the top view went away: the latest covered view that is still
    // open comes back, unless a view is showing already.
    void showTop()
    {
        // Walks the stack in order, so the last covered view found is the one covered most
        // recently. Any view still showing means nothing needs to come back.
        QWidget *top = nullptr;
        for (const QPointer<QWidget> &w : std::as_const(m_stack)) {
            if (!w)
                continue;
            if (!w->isHidden())
                return;
            // A hidden view that is not covered was closed or hidden on purpose and stays hidden.
            if (ui::isCovered(w))
                top = w;
        }
        if (!top)
            return;
        ui::setCovered(top, false);
        // show sends ShowToParent, so bringToTop rearranges the stack and gives up the mnemonics
        // again.
        top->show(); // bringToTop runs from its show
        // Focus goes back to the control that last had it inside the view, else to the view
        // itself.
        if (QWidget *last = top->focusWidget())
            last->setFocus();
        else
            top->setFocus();
    }

    void forget(QObject *form)
    {
        // Drops the destroyed view together with any entry whose QPointer has already gone null,
        // then reveals the view beneath, if it is not showing yet.
        m_stack.removeIf([form](const QPointer<QWidget> &w) { return !w || w == form; });
        showTop();
    }

    // Views in the order they were last shown; the last entry is the top. QPointer entries read
    // null once their view is deleted.
    QList<QPointer<QWidget>> m_stack;
    // Set only during bringToTop's own hides.
    bool m_arranging = false;
};

// focusGrid() is a sentinel: the first QAbstractItemView found under the form gets the focus. Any
// other non-empty value is taken as an object name. When the name is empty or not found, the form
// itself is focused.
void focusControl(QWidget *form, const QString &focus)
{
    QWidget *target = nullptr;
    if (focus == TMenuForm::focusGrid())
        target = form->findChild<QAbstractItemView *>();
    else if (!focus.isEmpty())
        target = form->findChild<QWidget *>(focus);
    (target ? target : form)->setFocus();
}

// A saved placement comes back on one screen, whole: the screen that shows
// most of the window's top edge (where it is taken hold of). A window larger
// than the room there is fitted to it and one lying partly outside it is
// moved in, so that its title bar, menus and toolbar are on screen. A
// placement whose top edge no screen shows (saved with a screen no longer
// attached, or never saved whole) keeps its size, no larger than the primary
// screen, and is centred on it. `frame` is the window's outer rectangle.
QRect onAScreen(const QRect &frame)
{
    // The grip is the top 30 pixels of the frame. A screen counts only if it shows at least 100 by
    // 10 pixels of it, and the widest such view wins. Example: a frame at x 1800, 800 wide, across
    // screens 0–1919 and 1920–3839 shows 120 pixels on the first and 680 on the second, so the
    // second screen is chosen.
    const QRect grip(frame.left(), frame.top(), frame.width(), 30);
    QScreen *shown = nullptr;
    int shownWidth = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry() & grip;
        if (seen.width() >= 100 && seen.height() >= 10 && seen.width() > shownWidth) {
            shown = screen;
            shownWidth = seen.width();
        }
    }
    if (shown) {
        const QRect room = shown->availableGeometry();
        // The size is capped at the room first, so the qBound ranges below are never inverted.
        QRect g(frame.topLeft(), frame.size().boundedTo(room.size()));
        // QRect::right() is inclusive, hence the +1. Example: room 0–1919 and width 800 allow a
        // left edge from 0 to 1120, so a left edge of 1500 becomes 1120.
        g.moveLeft(qBound(room.left(), g.left(), room.right() + 1 - g.width()));
        g.moveTop(qBound(room.top(), g.top(), room.bottom() + 1 - g.height()));
        return g;
    }
    // With no screen at all, the frame comes back unchanged.
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return frame;
    const QRect room = primary->availableGeometry();
    // The size is capped at the primary screen's room and centred on it; the saved position is
    // dropped.
    QRect g(QPoint(), frame.size().boundedTo(room.size()));
    g.moveCenter(room.center());
    return g;
}

// The frame around a top-level window's client area, as far as it is known:
// none before a window manager has framed the window.
QMargins frameMargins(const QWidget *window)
{
    // Before the window has been framed, frameGeometry equals geometry, so all four margins are
    // zero.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

// Only the first main window registers the link callbacks that other code uses to dock a screen
// and to start or stop the timer. The callbacks use Timer, which is created further down, so none
// of them may run before this constructor has finished.
TMenuForm::TMenuForm(TKVAcctDM &kvacct, TDebugDM *debug, QWidget *parent)
    : QMainWindow(parent), m_kvacct(kvacct), m_debug(debug)
{
    if (!g_menuForm) {
        g_menuForm = this;
        mainwindow::setLink({
            [this](const QString &className, const QString &caption, const QString &focus) {
                // alwaysNew is true: a screen opened through the link is always a new one, never
                // an open view of the same class.
                OpenScreen(className, OpenWay::Docked, caption, focus, true);
            },
            [this] { Timer->start(); },
            [this] {
                Timer->stop();
                // Stopping also resets the icon and hides "Timer Running", since the stopped timer
                // will not tick again.
                ShowTimerIdle();
            },
        });
    }
    setObjectName(QStringLiteral("MenuForm"));
    setWindowTitle(QStringLiteral("Korvel Project Billing(tm)  "));
    ui::setHelpContext(this, HelpContext);
    setPalette(QPalette(Qt::white));
    // Default placement: 800×600, centred on the primary screen. PlaceAsSaved replaces it when a
    // placement was saved.
    resize(800, 600);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Placed before the first show, so that the window manager puts the frame at the saved corner.
    PlaceAsSaved();

    // Each tick runs TimerTimer, which blinks the timer button while any timer is running.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(750);
    connect(Timer, &QTimer::timeout, this, &TMenuForm::TimerTimer);

    // Order matters: the panel creates OutlookBar, the toolbar looks up menu actions that
    // buildMenus created, and buildOutlookBar fills the OutlookBar made here.
    buildParentPanel();
    buildMenus();
    buildToolBar();
    buildOutlookBar();

    // FormCreate
    BaseCaption = windowTitle();
    FirstActivation = true;
    Closing = false;
    // Hints hide again after 5000 ms.
    ui::setHintHidePause(5000);
    // Hints start on for every tool button; FormActivate applies the saved choice later, but only
    // when a placement was saved.
    setToolbarHints(true);

    // Shift+F11 works while the window has the focus, whatever is focused in it.
    auto *languageTemplates = new QAction(this);
    languageTemplates->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F11));
    languageTemplates->setShortcutContext(Qt::WindowShortcut);
    connect(languageTemplates, &QAction::triggered, this, [this] { FormKeyDown(Qt::Key_F11, Qt::ShiftModifier); });
    addAction(languageTemplates);
}

// Only the window that registered the link clears it, with an empty link.
TMenuForm::~TMenuForm()
{
    if (g_menuForm == this) {
        g_menuForm = nullptr;
        mainwindow::setLink({});
    }
}

TMenuForm *TMenuForm::instance()
{
    return g_menuForm;
}

// ---------------------------------------------------------------------------
// Building

void TMenuForm::buildParentPanel()
{
    // A row: the outlook bar on the left at its own width, and the panel taking all the remaining
    // room (stretch 1).
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    OutlookBar = new TOutlookBar(central);
    row->addWidget(OutlookBar);

    ParentPanel = new ParentPanelWidget(central);
    ParentPanel->setObjectName(QStringLiteral("ParentPanel"));
    ParentPanel->setAutoFillBackground(true);
    ParentPanel->setPalette(QPalette(Qt::white));
    row->addWidget(ParentPanel, 1);

    // The banner lives in the panel's own layout, underneath any docked view that covers it.
    auto *picture = new QLabel(ParentPanel);
    picture->setObjectName(QStringLiteral("BannerImage"));
    picture->setPixmap(QPixmap(QStringLiteral(":/images/about.jpg")));
    auto *title = new QLabel(QStringLiteral("Korvel Project Billing"), ParentPanel);
    title->setObjectName(QStringLiteral("BannerTitle"));
    QFont titleFont(QStringLiteral("Arial"), 24);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #0000FF"));
    title->setAlignment(Qt::AlignCenter);
    // Shows the program's version, not the version of the data.
    auto *version = new QLabel(QStringLiteral("Version (%1)").arg(m_kvacct.ProductVersion), ParentPanel);
    version->setObjectName(QStringLiteral("BannerVersion"));
    version->setFont(QFont(QStringLiteral("Arial")));
    version->setStyleSheet(QStringLiteral("color: #0000FF"));
    version->setAlignment(Qt::AlignCenter);

    // Picture at the top left; the stretches of 1 and 2 put the title and version one third of the
    // way down the free space.
    auto *banner = new QVBoxLayout(ParentPanel);
    banner->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignTop);
    banner->addStretch(1);
    banner->addWidget(title);
    banner->addWidget(version);
    banner->addStretch(2);

    setCentralWidget(central);
}

// The single builder of menu commands. The object name drops '&' and spaces: "Setup a &NEW
// Company" becomes "SetupaNEWCompanyMenuItem". Help is set only for positive ids. The handler runs
// inside runGuarded, so a std::exception becomes a message. Actions flagged hiddenAtStart are
// hidden in FormActivate.
QAction *TMenuForm::command(QMenu *menu, const QString &caption, int help, std::function<void()> run,
                            bool hiddenAtStart, const QKeySequence &shortcut)
{
    auto *a = menu->addAction(caption);
    a->setObjectName(plainCaption(caption).remove(QLatin1Char(' ')) + QStringLiteral("MenuItem"));
    if (help > 0)
        ui::setHelpContext(a, help);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // With no handler the item is listed but does nothing when triggered.
    if (run)
        connect(a, &QAction::triggered, this, [this, run] { runGuarded(run); });
    if (hiddenAtStart)
        m_hiddenAtStart << a;
    // Keyed by the raw caption, '&' included. A second command with the same caption would replace
    // the first one here, while m_menuOrder would keep both.
    m_menuCommands.insert(caption, a);
    m_menuOrder << a;
    return a;
}

// A listed command that does nothing; most of them are hidden at start.
QAction *TMenuForm::noCommand(QMenu *menu, const QString &caption, int help, bool hiddenAtStart)
{
    return command(menu, caption, help, {}, hiddenAtStart);
}

// The lambda copies the strings, so they outlive the builder. OpenScreen brings an open view of
// the class forward instead of opening a second one, unless it is told otherwise.
QAction *TMenuForm::docked(QMenu *menu, const QString &caption, int help, const QString &className,
                           const QString &focus)
{
    return command(menu, caption, help,
                   [this, caption, className, focus] { OpenScreen(className, OpenWay::Docked, caption, focus); });
}

// single selects ModalSingle, which first brings an already open instance of the class forward;
// plain Modal always runs a new dialog.
QAction *TMenuForm::modal(QMenu *menu, const QString &caption, int help, const QString &className, bool single)
{
    return command(menu, caption, help, [this, caption, className, single] {
        OpenScreen(className, single ? OpenWay::ModalSingle : OpenWay::Modal, caption);
    });
}

// A window of its own, deleted when it is closed.
QAction *TMenuForm::window(QMenu *menu, const QString &caption, int help, const QString &className)
{
    return command(menu, caption, help,
                   [this, caption, className] { OpenScreen(className, OpenWay::Window, caption); });
}

// For report screens: OpenScreen calls their Preview method.
QAction *TMenuForm::preview(QMenu *menu, const QString &caption, int help, const QString &className)
{
    return command(menu, caption, help,
                   [this, caption, className] { OpenScreen(className, OpenWay::Preview, caption); });
}

void TMenuForm::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // The sentinel that makes focusControl focus a view's grid.
    const QString grid = focusGrid();

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    command(file, QStringLiteral("&Getting Started"), 0, [this] { GettingStartedMenuItemClick(); });
    file->addSeparator();
    command(file, QStringLiteral("&Select a Company"), 21000, [this] { SelectCompanyMenuItemClick(); });
    command(file, QStringLiteral("Setup a &NEW Company"), 21500, [this] { SetupNewCompanyMenuItemClick(); });
    command(file, QStringLiteral("&Edit Current Company Info."), 22000, [this] { EditCompanyMenuItemClick(); });
    command(file, QStringLiteral("Delete Company"), 22010, [this] { DeleteCompanyMenuItemClick(); });
    // Only where the settings name a server: a local company copied there.
    if (m_kvacct.UsesServer())
        command(file, QStringLiteral("&Move a Company to the Server..."), 22015,
                [this] { MoveCompanyToServerMenuItemClick(); });
    file->addSeparator();
    modal(file, QStringLiteral("&Preferences"), 22020, QStringLiteral("TSetPreferencesForm"));
    command(file, QStringLiteral("Employee &Login"), 22030, [this] { EmployeeLoginMenuItemClick(); });
    // Hidden at start, but kept so that LoggingMenuItemClick can change its text.
    m_loggingItem = command(file, QStringLiteral("Turn Logging On"), 22040, [this] { LoggingMenuItemClick(); }, true);
    // Appending here has the same effect as the hiddenAtStart flag, which modal() does not take.
    m_hiddenAtStart << modal(file, QStringLiteral("View Log"), 22050, QStringLiteral("TViewLogForm"));
    m_hiddenAtStart << modal(file, QStringLiteral("View Table Information"), 22060,
                             QStringLiteral("TViewTableStructuresForm"));
    file->addSeparator();
    command(file, QStringLiteral("&Rebuild Tables"), 22500, [this] { RebuildTablesMenuItemClick(); });
    command(file, QStringLiteral("&Backup Data"), 22510, [this] { BackupDataMenuItemClick(); }, true);
    noCommand(file, QStringLiteral("Restore Data"), 0, true);
    file->addSeparator();
    command(file, QStringLiteral("E&xit"), 0, [this] { close(); });

    QMenu *setup = bar->addMenu(QStringLiteral("Set&up"));
    // The menu offers the currency screen that fits the flag as it is now.
    connect(setup, &QMenu::aboutToShow, this, [this] { MultiCurrency(); });
    docked(setup, QStringLiteral("&Clients"), 31000, QStringLiteral("TSetupClientsForm"), grid);
    docked(setup, QStringLiteral("&Projects"), 31500, QStringLiteral("TSetupJobsForm"), grid);
    docked(setup, QStringLiteral("&Employees"), 32500, QStringLiteral("TSetupEmployeesForm"), grid);
    docked(setup, QStringLiteral("&Vendors"), 32560, QStringLiteral("TSetupVendorsForm"), grid);
    docked(setup, QStringLiteral("Co&ntacts"), 32000, QStringLiteral("TSetupContactsForm"), grid);
    setup->addSeparator();
    modal(setup, QStringLiteral("Client &Types"), 33000, QStringLiteral("TSetupCltTypesForm"), true);
    modal(setup, QStringLiteral("Task Codes"), 33500, QStringLiteral("TSetupTaskCodesForm"), true);
    modal(setup, QStringLiteral("Expense Codes"), 34000, QStringLiteral("TSetupExpenseCodesForm"), true);
    noCommand(setup, QStringLiteral("Employee Deductions"), 34250, true);
    // The class is chosen when the command runs, not when the menu is built, so a change in the
    // currency setting is followed.
    command(setup, QStringLiteral("&Bank Accounts"), 34500, [this] {
        OpenScreen(MultiCurrency() ? QStringLiteral("TSetupBankAcctsWithCurrencyForm")
                                              : QStringLiteral("TSetupBankAcctsForm"),
                   OpenWay::ModalSingle, QStringLiteral("Bank Accounts"));
    });
    // These two share help id 34510; ShowCurrencyMenuItems keeps exactly one of them visible.
    m_currencyInfoItem = modal(setup, QStringLiteral("Currenc&y Information"), 34510,
                               QStringLiteral("TSetupCurrencyForm"), true);
    m_exchangeRatesItem = modal(setup, QStringLiteral("Currency/E&xchange Rates"), 34510,
                                QStringLiteral("TSetupCurrenciesForm"), true);
    m_hiddenAtStart << modal(setup, QStringLiteral("E&Mail"), 34520, QStringLiteral("TEditSMTPForm"));
    modal(setup, QStringLiteral("Track Start/Stop Times"), 0, QStringLiteral("TSetStartStopTimeTrackingForm"));
    QMenu *invoiceSetup = setup->addMenu(QStringLiteral("Invoice Setup"));
    // Submenu actions are not made by command(), so they are named here instead.
    invoiceSetup->menuAction()->setObjectName(QStringLiteral("InvoiceSetupMenuItem"));
    modal(invoiceSetup, QStringLiteral("Invoice Logo"), 0, QStringLiteral("TSetInvoiceLogoForm"));
    modal(invoiceSetup, QStringLiteral("Invoice Terms"), 0, QStringLiteral("TSetupInvoiceTermsForm"));
    modal(invoiceSetup, QStringLiteral("Invoice Font"), 0, QStringLiteral("TSetInvoiceFontForm"));
    modal(invoiceSetup, QStringLiteral("Customize Invoice Phrases"), 34530, QStringLiteral("TSelectInvoiceLanguageForm"));
    noCommand(invoiceSetup, QStringLiteral("Customize Invoice Format"), 0, true);
    m_hiddenAtStart << modal(invoiceSetup, QStringLiteral("Type of Invoice to Print"), 0,
                             QStringLiteral("TSelectInvoiceFormatForm"));
    m_hiddenAtStart << modal(invoiceSetup, QStringLiteral("Invoice Types"), 0, QStringLiteral("TSetupInvTypesForm"));
    m_languageTemplatesItem = modal(invoiceSetup, QStringLiteral("Language Templates"), 34530,
                                    QStringLiteral("TSetupLanguageTemplatesForm"));
    m_hiddenAtStart << m_languageTemplatesItem;

    QMenu *activities = bar->addMenu(QStringLiteral("&Activities"));
    // Ctrl+T opens the time tracker with the focus on the employee box.
    command(activities, QStringLiteral("&Track Time"), 40000,
            [this] { OpenScreen(QStringLiteral("TNewTimeTrackerForm"), OpenWay::Docked, QStringLiteral("Track Time"),
                                QStringLiteral("EmpIdCombo")); },
            false, QKeySequence(Qt::CTRL | Qt::Key_T));
    command(activities, QStringLiteral("&Enter Time Logs"), 40500, [this] { EnterTimeLogsMenuItemClick(); });
    command(activities, QStringLiteral("Enter a New Time Log"), 0, [this] { NewTimeLogMenuItemClick(); }, false,
            QKeySequence(Qt::CTRL | Qt::Key_L));
    noCommand(activities, QStringLiteral("Enter &Weekly Time Logs"), 0, true);
    activities->addSeparator();
    docked(activities, QStringLiteral("Enter Employee E&xpenses"), 41000, QStringLiteral("TEnterExpensesForm"), grid);
    docked(activities, QStringLiteral("Enter &Vendor Purchases"), 41060, QStringLiteral("TEnterVendorExpensesForm"));
    activities->addSeparator();
    // Some docked views name the control that gets the focus, here the From date.
    docked(activities, QStringLiteral("&Invoice Clients"), 41500, QStringLiteral("TInvoiceClientsForm"),
           QStringLiteral("FromDateEdit"));
    window(activities, QStringLiteral("Enter Client Payments"), 42100, QStringLiteral("TViewClientPaymentsForm"));
    noCommand(activities, QStringLiteral("Work with Check Book"), 0, true);
    noCommand(activities, QStringLiteral("Work with Payroll Register"), 0, true);
    activities->addSeparator();
    modal(activities, QStringLiteral("Set Last Invoice Number"), 42500, QStringLiteral("TEditInvoiceNumberForm"), true);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    command(view, QStringLiteral("Client Home View"), 49000, [this] { ClientHomeViewMenuItemClick(); });
    docked(view, QStringLiteral("&Client Time"), 51000, QStringLiteral("TViewClientRecapForm"),
           QStringLiteral("FromDateEdit"));
    docked(view, QStringLiteral("Unbilled Recap"), 49500, QStringLiteral("TInvoiceWorksheetForm"),
           QStringLiteral("CutoffDateEdit"));
    QMenu *billings = view->addMenu(QStringLiteral("Billings"));
    billings->menuAction()->setObjectName(QStringLiteral("BillingsMenuItem"));
    window(billings, QStringLiteral("By &Client"), 51010, QStringLiteral("TViewClientBillingsForm"));
    window(billings, QStringLiteral("By C&lient / Task"), 51010, QStringLiteral("TViewClientTaskCodeBillingsForm"));
    window(billings, QStringLiteral("By Client T&ype"), 51010, QStringLiteral("TViewClientTypeBillingsForm"));
    window(billings, QStringLiteral("By Client Ty&pe / Client"), 51010,
           QStringLiteral("TViewClientTypeClientBillingsForm"));
    noCommand(billings, QStringLiteral("By Client Type / Tas&k"), 51010, true);
    window(billings, QStringLiteral("By &Employee"), 51010, QStringLiteral("TViewEmployeeBillingsForm"));
    window(billings, QStringLiteral("By E&mployee / Client"), 51010, QStringLiteral("TViewEmployeeClientBillingsForm"));
    window(billings, QStringLiteral("By Em&ployee / Task"), 51010, QStringLiteral("TViewEmployeeTaskCodeBillingsForm"));
    window(billings, QStringLiteral("By &Task"), 51010, QStringLiteral("TViewTaskCodeBillingsForm"));
    docked(view, QStringLiteral("&A/R"), 52000, QStringLiteral("TViewArSummaryAgingForm"),
           QStringLiteral("AgingDateEdit"));
    docked(view, QStringLiteral("&Employee Time"), 50000, QStringLiteral("TNewViewEmployeeRecapForm"),
           QStringLiteral("FromDateEdit"));
    noCommand(view, QStringLiteral("Unpaid Recap"), 0, true);
    view->addSeparator();
    // Checkable; FormActivate and ShowOutlookBar keep the check in step with the bar.
    m_outlookBarItem = command(view, QStringLiteral("&Outlook Bar"), 52020, [this] { OutlookBarMenuItemClick(); });
    m_outlookBarItem->setCheckable(true);
    m_outlookBarItem->setChecked(true);
    modal(view, QStringLiteral("Select Home View"), 0, QStringLiteral("TSelectHomeViewForm"));

    QMenu *print = bar->addMenu(QStringLiteral("&Print"));
    QMenu *clients = print->addMenu(QStringLiteral("Clients"));
    clients->menuAction()->setObjectName(QStringLiteral("PrintClientsMenuItem"));
    // Same choice at run time as Bank Accounts.
    command(clients, QStringLiteral("Billing List"), 60000, [this] {
        OpenScreen(MultiCurrency() ? QStringLiteral("TClientsBillingWithCurrencyRptForm")
                                              : QStringLiteral("TClientsBillingRptForm"),
                   OpenWay::Preview, QStringLiteral("Billing List"));
    });
    preview(clients, QStringLiteral("Phone List"), 60010, QStringLiteral("TClientsRptForm"));
    QMenu *projects = print->addMenu(QStringLiteral("Projects"));
    projects->menuAction()->setObjectName(QStringLiteral("PrintProjectsMenuItem"));
    modal(projects, QStringLiteral("Projects List"), 60020, QStringLiteral("TPrintJobsListForm"));
    modal(projects, QStringLiteral("Budget vs Actual"), 60030, QStringLiteral("TPrintJobsBudgetVsActualForm"));
    preview(print, QStringLiteral("Contacts Phone List"), 60040, QStringLiteral("TContactsRptForm"));
    preview(print, QStringLiteral("Employees Phone List"), 60050, QStringLiteral("TEmployeesRptForm"));
    noCommand(print, QStringLiteral("Vendors Phone List"), 60060, false);
    print->addSeparator();
    noCommand(print, QStringLiteral("&Time Logs"), 61000, true);
    noCommand(print, QStringLiteral("E&xpenses"), 61050, true);
    modal(print, QStringLiteral("Write Up / Write Down Report"), 61090, QStringLiteral("TPrintClientWriteUpDownReportForm"));
    noCommand(print, QStringLiteral("Sales Reports"), 62000, true);
    noCommand(print, QStringLiteral("Sales Journal"), 62030, true);
    noCommand(print, QStringLiteral("Cash Receipts Journal"), 62040, true);
    print->addSeparator();
    window(print, QStringLiteral("Print Statements"), 0, QStringLiteral("TPrintArStatementsForm"));
    command(print, QStringLiteral("A/R Summary Aging"), 62050, [this] {
        // ShowFor is called by name. OpenScreen returns null when the screen is not available, and
        // then nothing is called. If the form has no ShowFor matching these argument types,
        // invokeMethod does nothing.
        if (QObject *w = OpenScreen(QStringLiteral("TPrintArSummaryAgingForm"), OpenWay::Window,
                                    QStringLiteral("A/R Summary Aging")))
            QMetaObject::invokeMethod(w, "ShowFor", Q_ARG(QDate, QDate::currentDate()));
    }, true);
    command(print, QStringLiteral("A/R Detail Aging"), 62060, [this] {
        if (QObject *w = OpenScreen(QStringLiteral("TPrintArDetailAgingForm"), OpenWay::Window,
                                    QStringLiteral("A/R Detail Aging")))
            QMetaObject::invokeMethod(w, "ShowFor", Q_ARG(int, 0), Q_ARG(QDate, QDate::currentDate()));
    }, true);
    command(print, QStringLiteral("A/R Activity"), 62070, [this] {
        // The A/R Activity period runs from the first day of the current month to today, for
        // example from the 1st to the 17th when run on the 17th.
        const QDate today = QDate::currentDate();
        if (QObject *w = OpenScreen(QStringLiteral("TPrintArActyForm"), OpenWay::Window, QStringLiteral("A/R Activity")))
            QMetaObject::invokeMethod(w, "ShowFor", Q_ARG(int, 0), Q_ARG(QDate, QDate(today.year(), today.month(), 1)),
                                      Q_ARG(QDate, today));
    }, true);
    noCommand(print, QStringLiteral("Check Register"), 62080, true);
    print->addSeparator();
    command(print, QStringLiteral("Test Invoice"), 0, [this] {
        // Created directly, without OpenScreen, because only its PrintTestInvoice method is
        // wanted.
        QObject *form = ScreenRegistry::instance().create(QStringLiteral("TTestXPosForm"));
        if (!form)
            return NotAvailable(QStringLiteral("Test Invoice"));
        // Parenting to the main window gives an unowned form an owner, which deletes it with the
        // window.
        if (!form->parent())
            form->setParent(this);
        QMetaObject::invokeMethod(form, "PrintTestInvoice");
    });

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    command(help, QStringLiteral("&Contents"), 190000, [] { ui::showHelp(190000); });
    m_hintsItem = command(help, QStringLiteral("Hints On"), 0, [this] { HintsMenuItemClick(); });
    noCommand(help, QStringLiteral("How do I?"), 0, true);
    help->addSeparator();
    command(help, QStringLiteral("&About"), 190010, [this] { AboutMenuItemClick(); });
}

// The button's click triggers the menu action, so both paths run the same handler, with its guard
// and help. The object name drops spaces and '/': "View Client A/R" becomes "ViewClientARBtn". A
// null menuItem gives a button that triggers nothing.
QAction *TMenuForm::toolbarButton(const QString &hint, int image, QAction *menuItem)
{
    auto *a = ToolBar1->addAction(toolbarimages::image(image), hint);
    a->setToolTip(hint);
    a->setObjectName(QString(hint).remove(QLatin1Char(' ')).remove(QLatin1Char('/')) + QStringLiteral("Btn"));
    if (menuItem)
        connect(a, &QAction::triggered, menuItem, &QAction::trigger);
    // Keyed by hint for toolButton(); m_toolOrder keeps the order for setToolbarHints.
    m_toolButtons.insert(hint, a);
    m_toolOrder << a;
    return a;
}

void TMenuForm::buildToolBar()
{
    using namespace toolbarimages;
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(22, 22));
    // Returns null for a caption that no menu command has, which leaves the button unconnected.
    auto menu = [this](const char *caption) { return menuCommand(QLatin1String(caption)); };

    toolbarButton(QStringLiteral("Setup Clients"), Clients, menu("&Clients"));
    toolbarButton(QStringLiteral("Setup Projects"), Projects, menu("&Projects"));
    toolbarButton(QStringLiteral("Setup Employees"), Employees, menu("&Employees"));
    toolbarButton(QStringLiteral("Setup Vendors"), Vendors, menu("&Vendors"));
    toolbarButton(QStringLiteral("Setup Contacts"), Contacts, menu("Co&ntacts"));
    ToolBar1->addSeparator();
    // The icon that TimerTimer swaps while a timer runs.
    TimerButton = toolbarButton(QStringLiteral("Run Timer"), toolbarimages::Timer, menu("&Track Time"));
    TimerImage = toolbarimages::Timer;
    toolbarButton(QStringLiteral("View Time Logs"), TimeLogs, menu("&Enter Time Logs"));
    m_hiddenAtStart << toolbarButton(QStringLiteral("Enter Weekly Time Logs"), WeeklyLogs, menu("Enter &Weekly Time Logs"));
    toolbarButton(QStringLiteral("View Employee Expenses"), EmployeeExpenses, menu("Enter Employee E&xpenses"));
    toolbarButton(QStringLiteral("View Vendor Expenses"), VendorExpenses, menu("Enter &Vendor Purchases"));
    toolbarButton(QStringLiteral("View Invoices"), Invoices, menu("&Invoice Clients"));
    toolbarButton(QStringLiteral("View Check Book"), CheckBook, menu("Enter Client Payments"));
    // No menu action behind it, and hidden at start.
    m_hiddenAtStart << toolbarButton(QStringLiteral("View Payroll Register"), Payroll, nullptr);
    ToolBar1->addSeparator();
    toolbarButton(QStringLiteral("Client Home View"), ClientHome, menu("Client Home View"));
    toolbarButton(QStringLiteral("View Unbilled Recap"), UnbilledRecap, menu("Unbilled Recap"));
    toolbarButton(QStringLiteral("View Employee Time"), EmployeeTime, menu("&Employee Time"));
    toolbarButton(QStringLiteral("View Client Time"), ClientTime, menu("&Client Time"));
    toolbarButton(QStringLiteral("View Client A/R"), ClientAr, menu("&A/R"));
    ToolBar1->addSeparator();
    toolbarButton(QStringLiteral("Help Contents"), HelpContents, menu("&Contents"));
    toolbarButton(QStringLiteral("Exit"), Exit, menu("E&xit"));

    // The expanding spacer pushes the timer notice to the right end of the toolbar.
    auto *spacer = new QWidget(ToolBar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(spacer);
    TimerPanel = new QLabel(QStringLiteral("Timer Running"), ToolBar1);
    TimerPanel->setObjectName(QStringLiteral("TimerPanel"));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    TimerPanel->setFont(f);
    TimerPanel->setStyleSheet(QStringLiteral("color: red; padding: 0 8px"));
    // A widget on a toolbar is shown and hidden through its action, not through the widget, so the
    // action is kept.
    m_timerPanelAction = ToolBar1->addWidget(TimerPanel);
    m_timerPanelAction->setVisible(false);
}

void TMenuForm::buildOutlookBar()
{
    using namespace toolbarimages;
    const QString view = QStringLiteral("View"), setup = QStringLiteral("Setup"), acts = QStringLiteral("Activities");
    // The panels are added before their items, and items are addressed by panel title and item
    // text.
    for (const QString &p : {view, setup, acts})
        OutlookBar->addPanel(p);
    OutlookBar->addItem(view, QStringLiteral("Home"), image(ClientHome));
    OutlookBar->addItem(view, QStringLiteral("Unbilled Recap"), image(UnbilledRecap));
    OutlookBar->addItem(view, QStringLiteral("Employee Time"), image(EmployeeTime));
    OutlookBar->addItem(view, QStringLiteral("Client Time"), image(ClientTime));
    OutlookBar->addItem(view, QStringLiteral("Client A/R"), image(ClientAr));
    OutlookBar->addItem(setup, QStringLiteral("Clients"), image(Clients));
    OutlookBar->addItem(setup, QStringLiteral("Projects"), image(Projects));
    OutlookBar->addItem(setup, QStringLiteral("Employees"), image(Employees));
    OutlookBar->addItem(setup, QStringLiteral("Vendors"), image(Vendors));
    OutlookBar->addItem(setup, QStringLiteral("Contacts"), image(Contacts));
    OutlookBar->addItem(acts, QStringLiteral("Timer"), image(toolbarimages::Timer));
    OutlookBar->addItem(acts, QStringLiteral("Time Logs"), image(TimeLogs));
    OutlookBar->addItem(acts, QStringLiteral("Weekly Logs"), image(WeeklyLogs));
    OutlookBar->addItem(acts, QStringLiteral("Employee Expenses"), image(EmployeeExpenses));
    OutlookBar->addItem(acts, QStringLiteral("Vendor Expenses"), image(VendorExpenses));
    OutlookBar->addItem(acts, QStringLiteral("Invoices"), image(Invoices));
    OutlookBar->addItem(acts, QStringLiteral("Check Book"), image(CheckBook));
    // Hidden at once, not through m_hiddenAtStart.
    OutlookBar->addItem(acts, QStringLiteral("Payroll"), image(Payroll))->setVisible(false);
    // The Activities panel is the one open at start.
    OutlookBar->openPanel(acts);
    // Clicks are guarded like menu commands and go through OutlookBarItemClick, which maps each
    // panel and item to a menu caption.
    connect(OutlookBar, &TOutlookBar::itemClick, this,
            [this](const QString &panel, const QString &item) { runGuarded([this, panel, item] { OutlookBarItemClick(panel, item); }); });
}

QAction *TMenuForm::menuCommand(const QString &caption) const
{
    // Returns null for an unknown caption; the caption must carry its '&' exactly as it was given
    // to command().
    return m_menuCommands.value(caption);
}

QList<QAction *> TMenuForm::menuCommands() const
{
    // Every command action in creation order, including hidden ones and those without a handler.
    return m_menuOrder;
}

QAction *TMenuForm::toolButton(const QString &hint) const
{
    // Returns null for an unknown hint; "View/Enter Client Payments" exists only after
    // hideUnofferedCommands.
    return m_toolButtons.value(hint);
}

QList<QAction *> TMenuForm::toolButtons() const
{
    return m_toolOrder;
}

// ---------------------------------------------------------------------------
// Opening screens

void TMenuForm::NotAvailable(const QString &caption)
{
    // The caption is shown without its mnemonic markers.
    ui::Messages::info(QStringLiteral("\"%1\" is not available yet.").arg(plainCaption(caption)),
                       QStringLiteral("Not Available"));
}

// Parenting with Qt::Widget turns a screen made as a window into a child of the panel. Closing it
// deletes it, whose destroyed signal lets the panel forget it. dock must come before show so that
// the filter sees the ShowToParent that puts the view on top of the stack.
void TMenuForm::DockForm(QWidget *form, const QString &focus)
{
    form->setParent(ParentPanel, Qt::Widget);
    form->setAttribute(Qt::WA_DeleteOnClose);
    ui::markDocked(form);
    static_cast<ParentPanelWidget *>(ParentPanel)->dock(form);
    form->show();
    form->raise();
    focusControl(form, focus);
}

QObject *TMenuForm::OpenScreen(const QString &className, OpenWay way, const QString &caption, const QString &focus,
                               bool alwaysNew)
{
    // Only Docked and ModalSingle look for an open instance, and alwaysNew skips the search. A
    // found docked view gets the requested focus; a found modal single gets none and is only
    // brought forward.
    if (way == OpenWay::Docked || way == OpenWay::ModalSingle) {
        if (QWidget *open = alwaysNew ? nullptr : FindFormByClassName(className)) {
            open->show();
            open->raise();
            open->activateWindow();
            focusControl(open, way == OpenWay::Docked ? focus : QString());
            return open;
        }
    }
    // Modal screens run to the end inside RunDialog, and the result is null even when the dialog
    // ran.
    if (way == OpenWay::Modal || way == OpenWay::ModalSingle) {
        RunDialog(className, caption);
        return nullptr;
    }

    // A class that the registry cannot make is reported as not available, under the command's
    // caption.
    QObject *screen = ScreenRegistry::instance().create(className);
    if (!screen) {
        NotAvailable(caption);
        return nullptr;
    }
    // A preview may be any QObject; it gets the main window as parent if it has none, and its
    // Preview method does the rest.
    if (way == OpenWay::Preview) {
        if (!screen->parent())
            screen->setParent(this);
        QMetaObject::invokeMethod(screen, "Preview");
        return screen;
    }
    // Docked views and windows must be widgets; anything else is deleted and reported as not
    // available.
    auto *w = qobject_cast<QWidget *>(screen);
    if (!w) {
        delete screen;
        NotAvailable(caption);
        return nullptr;
    }
    // Tags the widget with the class name it was opened under, which the later lookups by class
    // name compare with.
    ui::setFormClassName(w, className);
    // A view is named by its own title where a person is told of it (as a
    // window still open), else by the command that opened it.
    if (w->windowTitle().isEmpty())
        w->setWindowTitle(plainCaption(caption));
    if (way == OpenWay::Docked) {
        DockForm(w, focus);
    } else {
        // A window of its own is deleted when it is closed.
        w->setAttribute(Qt::WA_DeleteOnClose);
        ui::showWindow(w);
    }
    return w;
}

// Returns true whenever a dialog of the class was created and run, accepted or rejected. Callers
// that need the outcome read it in afterClose, which runs only while the dialog still exists.
// guard covers a dialog that deletes itself during exec; deleting a null guard does nothing.
bool TMenuForm::RunDialog(const QString &className, const QString &caption,
                          const std::function<void(QWidget *)> &afterClose)
{
    QObject *screen = ScreenRegistry::instance().create(className);
    auto *dialog = qobject_cast<QDialog *>(screen);
    if (!dialog) {
        // screen may be null here or a non-dialog object; deleting either is allowed.
        delete screen;
        NotAvailable(caption);
        return false;
    }
    ui::setFormClassName(dialog, className);
    QPointer<QDialog> guard(dialog);
    ui::execModal(dialog);
    if (guard && afterClose)
        afterClose(guard);
    delete guard.data();
    return true;
}

// Only std::exception is caught and shown; any other exception passes on to the caller.
void TMenuForm::runGuarded(const std::function<void()> &run)
{
    try {
        run();
    } catch (const std::exception &e) {
        ui::Messages::showUnhandled(e);
    }
}

// Returns true, after telling the person, when any form besides the main window is open; the
// caller then gives up its command. The count includes the main window itself, so fewer than two
// means nothing else is open.
bool TMenuForm::refuseWhileOthersOpen(const QString &text, const QString &title)
{
    const QList<QWidget *> forms = ui::openForms();
    if (forms.size() < 2)
        return false;
    // What is to be closed is named, and a window of its own that went
    // behind this one comes to the front, so that it can be found.
    QStringList docked, names;
    QList<QWidget *> windows;
    for (QWidget *form : forms) {
        if (form == this)
            continue;
        // As the person sees it: a docked view by its heading.
        const QString caption = plainCaption(ui::shownName(form)).trimmed();
        // A form with no title is named by its class name.
        const QString name = caption.isEmpty() ? ui::formClassName(form) : caption;
        if (form->isWindow()) {
            names << name;
            windows << form;
        } else {
            docked << name;
        }
    }
    // Docked views come first in the order given, then the windows sorted by name. Example: docked
    // "Clients", windows "Zeta" and "Alpha" give "Still open: Clients, Alpha, Zeta.".
    names.sort();
    ui::Messages::show(text + QStringLiteral("\n\nStill open: ") + (docked + names).join(QStringLiteral(", "))
                           + QLatin1Char('.'),
                       title, ui::MsgIcon::Warning, QMessageBox::Ok);
    // Windows are restored from minimised and raised after the message, so the person can find and
    // close them.
    for (QWidget *window : std::as_const(windows)) {
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Life cycle

void TMenuForm::showEvent(QShowEvent *event)
{
    // m_activationQueued keeps a second show before the queued call runs from queuing FormActivate
    // twice.
    QMainWindow::showEvent(event);
    // The start-up dialogs run once the window is on screen and the pending
    // paint messages were handled (not on the window's activation, which a
    // window manager may withhold).
    if (FirstActivation && !m_activationQueued) {
        m_activationQueued = true;
        QTimer::singleShot(0, this, [this] { runGuarded([this] { FormActivate(); }); });
    }
}

// Positions are recorded only in the normal state, so a minimised or maximised window never
// overwrites the frame that FormClose needs.
void TMenuForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // Kept for FormClose, which saves the outer corner of a minimised or maximised window from its
    // normal geometry and this frame.
    m_normalFrame = frameMargins(this);
    // Once framed, a window placed as saved whose frame reaches past the
    // screen's edge (the frame's size was not known when it was placed) is
    // fitted again, frame and all.
    if (!m_framedFitted && !m_normalFrame.isNull()) {
        m_framedFitted = true;
        const QRect frame = frameGeometry();
        const QRect fitted = onAScreen(frame);
        if (fitted != frame) {
            // onAScreen measures the outer frame, while resize takes the client size, so the
            // margins are taken off.
            resize(fitted.size().shrunkBy(m_normalFrame));
            move(fitted.topLeft());
        }
    }
}

// Applies the saved settings before the first show. The help window's placement is set only when
// both its width and height are positive.
void TMenuForm::PlaceAsSaved()
{
    // The help opens as the person left it, whenever it is first asked for.
    if (const THelpWindowSettings &h = m_kvacct.HelpWindowSettings; h.Width > 0 && h.Height > 0)
        ui::HelpWindow::setOwnPlacement(QRect(h.Left, h.Top, h.Width, h.Height));
    const TMainFormSettings &m = m_kvacct.MainFormSettings;
    // A Top below -999 means no placement was saved, and the centred default stays.
    if (m.Top < -999)
        return;
    // Lets moveEvent fit the window once more after the frame becomes known.
    m_framedFitted = false;
    // The saved Top and Left place the outer frame, its title bar with
    // them; the saved size is the client area's. Placed before the window
    // is first shown, the window manager puts the frame there itself: the
    // frame's size is not known until it has framed the window, and a
    // client area placed at the saved corner would leave the title bar
    // above the screen.
    const QMargins frame = frameMargins(this);
    // A non-positive saved width or height keeps the current size of that side, 800×600 by
    // default.
    QSize client = size();
    if (m.Height > 0)
        client.setHeight(m.Height);
    if (m.Width > 0)
        client.setWidth(m.Width);
    // Before framing the margins are usually zero, so the outer rectangle is just the client
    // rectangle at the saved corner. Example: Left 100, Top 50, 1000×700 on a 1920×1040 room fits
    // already and stays unchanged.
    const QRect outer = onAScreen(QRect(QPoint(m.Left, m.Top), client.grownBy(frame)));
    resize(outer.size().shrunkBy(frame));
    move(outer.topLeft());
}

void TMenuForm::FormActivate()
{
    // Cleared below before any dialog runs, so any later call returns here at once.
    if (!FirstActivation)
        return;

    // 1. Placement, with the hints and the outlook bar saved beside it.
    const TMainFormSettings &m = m_kvacct.MainFormSettings;
    // The window state, hints and outlook bar are applied only when a placement was saved;
    // otherwise the constructor's defaults stay (hints on, bar shown). WindowState 1 minimises, 2
    // maximises, anything else leaves the window normal.
    if (m.Top >= -999) {
        if (m.WindowState == 1)
            setWindowState(windowState() | Qt::WindowMinimized);
        else if (m.WindowState == 2)
            setWindowState(windowState() | Qt::WindowMaximized);
        setToolbarHints(m_kvacct.Hints);
        m_hintsItem->setText(m_kvacct.Hints ? QStringLiteral("Turn Hints Off") : QStringLiteral("Turn Hints On"));
        OutlookBar->setVisible(m_kvacct.OutlookBar);
        m_outlookBarItem->setChecked(m_kvacct.OutlookBar);
    }

    // 2. What this program does not offer.
    hideUnofferedCommands();

    // 3, 4.
    FirstActivation = false;
    // May run the welcome dialog or create the sample company, and may decide to end the program.
    ShowCompanyCaption();
    if (Closing)
        return;
    // Lets a close requested by the dialogs above be handled before anything else opens.
    QCoreApplication::processEvents();
    if (Closing)
        return;
    // With no company open, no version check, login or home view follows.
    if (!m_kvacct.CompanyIsOpen())
        return;

    // 5. Version check.
    if (m_kvacct.ProductVersion != m_kvacct.DataVersion) {
        // Program 1.x with minor 6 or later on 1.6 data with a stored version: only the version is
        // stamped, and no update runs. Example: program 1.7 on data 1.6 is stamped silently, while
        // on data 1.5 the update dialog runs.
        const bool stampSilently = m_kvacct.ProductMajor == 1 && m_kvacct.ProductMinor >= 6
                                   && m_kvacct.DataMajor == 1 && m_kvacct.DataMinor == 6
                                   && !m_kvacct.DataVersion.isEmpty();
        // A refused or cancelled update has already closed the program, so nothing is stamped.
        if (!stampSilently && !RunVersionUpdate())
            return;
        m_kvacct.StoreProgramVersion();
    }

    // 6. Login.
    if (m_kvacct.DefaultEmpId)
        EmployeeLoginMenuItemClick();

    // 7.
    if (Closing)
        return;

    // 8.
    ShowCurrencyMenuItems();

    // 9, 10.
    if (m_kvacct.GettingStarted) {
        // The Getting Started page takes the home view's place; while it is wanted, no home view
        // opens at start.
        auto *page = new TGettingStartedForm(this, m_kvacct);
        page->hide();
        DockForm(page);
        return;
    }
    OpenHomeView();
}

void TMenuForm::hideUnofferedCommands()
{
    // Covers everything collected by command(), the appended modal items and the appended tool
    // buttons.
    for (QAction *a : std::as_const(m_hiddenAtStart))
        a->setVisible(false);
    // The Check Book button stays under its old hint and gains a second one; both hints find the
    // same action, and m_toolOrder is unchanged.
    if (QAction *checkBook = toolButton(QStringLiteral("View Check Book"))) {
        checkBook->setToolTip(QStringLiteral("View/Enter Client Payments"));
        m_toolButtons.insert(QStringLiteral("View/Enter Client Payments"), checkBook);
    }
    // Renaming the item to "Client Payments" matches the "Activities|Client Payments" key in
    // OutlookBarItemClick.
    if (QToolButton *item = OutlookBar->item(QStringLiteral("Activities"), QStringLiteral("Check Book")))
        item->setText(QStringLiteral("Client Payments"));
    if (QToolButton *item = OutlookBar->item(QStringLiteral("Activities"), QStringLiteral("Weekly Logs")))
        item->setVisible(false);
}

void TMenuForm::ShowCompanyCaption()
{
    // On a first run the welcome dialog runs when the registry has it; without it the sample
    // company is created. Either way the program closes when no company is open afterwards.
    // Closing is set before close() so that closeEvent asks nothing.
    if (m_kvacct.NeedsFirstRun()) {
        if (ScreenRegistry::instance().has(QStringLiteral("TFirstTimeNoFolderForm"))) {
            bool completed = false;
            RunDialog(QStringLiteral("TFirstTimeNoFolderForm"), QStringLiteral("Welcome"),
                      [&](QWidget *w) { completed = w->property("Completed").toBool(); });
            if (!completed) {
                Closing = true;
                close();
                return;
            }
        } else {
            // Until the welcome wizard is part of the program, a first start
            // works on the sample company.
            ui::BusyCursor busy;
            CreateFirstCompany(m_kvacct, true);
            // The normal cursor comes back before the message box is shown.
            busy.restore();
            ui::Messages::info(QString::fromLatin1(sampleDataAddedMessage()), QStringLiteral("Sample Data"));
        }
        if (!m_kvacct.CompanyIsOpen()) {
            Closing = true;
            close();
            return;
        }
        // The first-run title names the company after the base caption, without parentheses.
        setWindowTitle(BaseCaption + QLatin1Char(' ') + m_kvacct.CoName.trimmed());
        return;
    }
    // A company whose data could not be opened is not named: nothing of it
    // is open to work on.
    if (m_kvacct.CoName.trimmed().isEmpty() || !m_kvacct.CompanyIsOpen())
        setWindowTitle(BaseCaption);
    else
        ShowLoginCaption();
}

// The title in its one form, whichever command sets it: the program, the
// company in parentheses and the employee logged in to that company (Edit
// Company and About keep the name the login gave).
void TMenuForm::ShowLoginCaption()
{
    // Built as BaseCaption + " (<company>)", and + " / (<employee>)" as well when someone is
    // logged in. The employee is shown only if the login was made in the company that is open now,
    // so after a company change the old name is dropped.
    QString caption = BaseCaption + QStringLiteral(" (") + m_kvacct.CoName.trimmed() + QLatin1Char(')');
    const QString employee = m_kvacct.CurrentEmpName.trimmed();
    if (!employee.isEmpty() && LoginCompany == m_kvacct.CurrentCompany)
        caption += QStringLiteral(" / (") + employee + QLatin1Char(')');
    setWindowTitle(caption);
}

void TMenuForm::ShowCurrencyMenuItems()
{
    // Exactly one of the two currency items is visible: exchange rates with several currencies,
    // currency information with one.
    m_exchangeRatesItem->setVisible(m_kvacct.MultiCurrencyFlag);
    m_currencyInfoItem->setVisible(!m_kvacct.MultiCurrencyFlag);
}

// Reads the settings again if they changed, re-syncs the currency items, and returns the current
// flag; the menus use it to pick a screen class.
bool TMenuForm::MultiCurrency()
{
    // Cheap when nothing changed: on a file nothing is read at all.
    m_kvacct.RefreshSettingsIfChanged();
    ShowCurrencyMenuItems();
    return m_kvacct.MultiCurrencyFlag;
}

bool TMenuForm::RunVersionUpdate()
{
    // Data this program cannot update (a newer program wrote it) is refused
    // before anything is offered: no update, no backup, the program ends.
    const QString refusal = TConvertDM::RefusalFor(m_kvacct.DataVersion);
    // A non-empty refusal means the data cannot be updated; the program closes without any dialog.
    if (!refusal.isEmpty()) {
        ui::Messages::show(refusal, QStringLiteral("Version Update"), ui::MsgIcon::Error, QMessageBox::Ok);
        Closing = true;
        close();
        return false;
    }
    bool updated = false;
    // Updated stays false when the dialog is cancelled or when it is not available at all, and in
    // both cases the program closes.
    RunDialog(QStringLiteral("TConvertVersionsForm"), QStringLiteral("Version Update"),
              [&](QWidget *w) { updated = w->property("Updated").toBool(); });
    if (!updated) {
        Closing = true;
        close();
    }
    return updated;
}

bool TMenuForm::VersionCheckAfterSelect()
{
    // True, with nothing run, when no company is open or the versions already match.
    if (m_kvacct.CompanyIsOpen() && m_kvacct.ProductVersion != m_kvacct.DataVersion)
        return RunVersionUpdate();
    return true;
}

void TMenuForm::OpenHomeView()
{
    // Each caption must match one given to command() in buildMenus, '&' included, since the found
    // action is triggered without a check. 1 and any code not listed open Enter Time Logs; 3 opens
    // nothing.
    switch (m_kvacct.DefaultView) {
    case 2: menuCommand(QStringLiteral("&Invoice Clients"))->trigger(); break;
    case 3: break; // the check book is not part of this program
    case 4: menuCommand(QStringLiteral("Client Home View"))->trigger(); break;
    case 5: menuCommand(QStringLiteral("&Client Time"))->trigger(); break;
    case 6: menuCommand(QStringLiteral("&A/R"))->trigger(); break;
    case 7: menuCommand(QStringLiteral("&Employee Time"))->trigger(); break;
    case 8: menuCommand(QStringLiteral("&Projects"))->trigger(); break;
    default: menuCommand(QStringLiteral("&Enter Time Logs"))->trigger(); break;
    }
}

void TMenuForm::TimerTimer()
{
    // Swaps the two pictures on each 750 ms tick, so one full blink takes 1.5 s; the notice stays
    // shown.
    if (m_kvacct.TimerRunning > 0) {
        TimerImage = TimerImage == toolbarimages::Timer ? toolbarimages::TimerBlink : toolbarimages::Timer;
        TimerButton->setIcon(toolbarimages::image(TimerImage));
        ShowTimerPanel(true);
    } else {
        // Once no timer is running, the normal picture comes back and the notice is hidden.
        ShowTimerIdle();
    }
}

void TMenuForm::ShowTimerIdle()
{
    // The blink may have stopped on its red picture.
    TimerImage = toolbarimages::Timer;
    TimerButton->setIcon(toolbarimages::image(TimerImage));
    ShowTimerPanel(false);
}

bool TMenuForm::TimerPanelShown() const
{
    // Read from the action, which is what shows and hides the notice.
    return m_timerPanelAction->isVisible();
}

void TMenuForm::ShowTimerPanel(bool show)
{
    m_timerPanelAction->setVisible(show);
}

void TMenuForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Shift alone with F11: modifiers must be exactly Shift, so Ctrl+Shift+F11 does nothing.
    // Each press runs a new modal dialog.
    if (key == Qt::Key_F11 && modifiers == Qt::ShiftModifier)
        runGuarded([this] { OpenScreen(QStringLiteral("TSetupLanguageTemplatesForm"), OpenWay::Modal,
                                       QStringLiteral("Language Templates")); });
}

bool TMenuForm::FormCloseQuery()
{
    // Only a running timer asks; a false answer keeps the window open.
    if (m_kvacct.TimerRunning > 0)
        return ui::Messages::confirm(QStringLiteral("You have Timers running, close anyway?"));
    return true;
}

void TMenuForm::FormClose()
{
    // These list views are closed first, each through its own close.
    for (const char *name : {"TSetupClientsForm", "TSetupJobsForm", "TSetupContactsForm", "TSetupEmployeesForm"})
        if (QWidget *list = FindFormByClassName(QLatin1String(name)))
            list->close();

    // Top and Left are the outer frame's, Height and Width the client
    // area's: what PlaceAsSaved gives back at the next start.
    TMainFormSettings &m = m_kvacct.MainFormSettings;
    const Qt::WindowStates state = windowState();
    // 1 for minimised, 2 for maximised, 0 otherwise, full screen included; FormActivate reads the
    // same codes.
    m.WindowState = state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0;
    const bool normal = !(state & (Qt::WindowMinimized | Qt::WindowMaximized));
    // Minimised or maximised, the normal geometry and the frame last recorded by moveEvent stand
    // in for the live values.
    const QRect client = normal ? geometry() : normalGeometry();
    const QMargins frame = normal ? frameMargins(this) : m_normalFrame;
    // Example: client area at (108, 81), 1000×700, with a frame of 8 left and 31 top, saves Left
    // 100, Top 50, Width 1000, Height 700.
    m.Top = client.top() - frame.top();
    m.Left = client.left() - frame.left();
    m.Height = client.height();
    m.Width = client.width();
    // The help placement is saved only when the help window has a valid one.
    if (const QRect help = ui::HelpWindow::ownPlacement(); help.isValid())
        m_kvacct.HelpWindowSettings = {help.top(), help.left(), help.height(), help.width()};
}

void TMenuForm::closeEvent(QCloseEvent *event)
{
    // With Closing set, the program has already decided to end, so the running-timer question is
    // skipped.
    if (!Closing && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    Timer->stop();
    event->accept();
    // The program ends with its main window, whatever else is still open
    // (the help, a window of its own): the settings are written then.
    QCoreApplication::quit();
}

// ---------------------------------------------------------------------------
// Commands

void TMenuForm::GettingStartedMenuItemClick()
{
    // An open page is brought forward and focused instead of a second one being made.
    if (QWidget *open = FindFormByClassName(QStringLiteral("TGettingStartedForm"))) {
        open->show();
        open->raise();
        open->setFocus();
        return;
    }
    DockForm(new TGettingStartedForm(this, m_kvacct));
}

void TMenuForm::SelectCompanyMenuItemClick()
{
    // Company changes are refused while any other form is open.
    if (refuseWhileOthersOpen(QStringLiteral("Please close any other window you have open before Selecting a company."),
                              QStringLiteral("Select Company")))
        return;
    // Returns when the selection dialog is not available. The caption changes only on acceptance,
    // read while the dialog still exists.
    if (!RunDialog(QStringLiteral("TSelectCompanyForm"), QStringLiteral("Select a Company"), [this](QWidget *w) {
            if (static_cast<QDialog *>(w)->result() == QDialog::Accepted)
                ShowCompanyCaption();
        }))
        return;
    // Also after a cancelled selection: the open company may have changed
    // underneath (deleted, or another chosen before an error).
    if (!VersionCheckAfterSelect())
        return;
    // The currency items follow the company now open, and the default employee is asked to log in
    // again.
    ShowCurrencyMenuItems();
    if (m_kvacct.DefaultEmpId)
        EmployeeLoginMenuItemClick();
}

void TMenuForm::SetupNewCompanyMenuItemClick()
{
    if (refuseWhileOthersOpen(QStringLiteral("Please close any other window you have open before Setting up a company."),
                              QStringLiteral("New Company")))
        return;
    // Runs whenever the dialog ran, whether accepted or cancelled.
    if (RunDialog(QStringLiteral("TSetupCompanyForm"), QStringLiteral("Setup a NEW Company"))) {
        ShowCompanyCaption();
        ShowCurrencyMenuItems();
    }
}

void TMenuForm::EditCompanyMenuItemClick()
{
    // Editing is allowed with other forms open; only an unavailable dialog stops the rest.
    if (!RunDialog(QStringLiteral("TEditCompanyForm"), QStringLiteral("Edit Current Company Info.")))
        return;
    ShowCompanyCaption();
    // A Data Path onto another company file opens that file: of an older
    // version, it is updated as a company selected from the list is.
    if (!VersionCheckAfterSelect())
        return;
    ShowCurrencyMenuItems();
}

void TMenuForm::DeleteCompanyMenuItemClick()
{
    if (refuseWhileOthersOpen(
            QStringLiteral("Please close any other window you have open before Selecting a company to DELETE."),
            QStringLiteral("Delete Company")))
        return;
    // Nothing follows when the delete dialog is not available.
    if (!RunDialog(QStringLiteral("TDeleteCompanyForm"), QStringLiteral("Delete Company")))
        return;
    // A selection is always offered after a delete, and its outcome does not stop the checks
    // below.
    RunDialog(QStringLiteral("TSelectCompanyForm"), QStringLiteral("Select a Company"), [this](QWidget *w) {
        if (static_cast<QDialog *>(w)->result() == QDialog::Accepted)
            ShowCompanyCaption();
    });
    if (!VersionCheckAfterSelect())
        return;
    // The open company may be another one now: its currency items too.
    ShowCurrencyMenuItems();
    if (m_kvacct.DefaultEmpId)
        EmployeeLoginMenuItemClick();
}

void TMenuForm::EmployeeLoginMenuItemClick()
{
    // RunDialog is true even for a cancelled login, so LoginCompany is then set to the current
    // company all the same.
    if (RunDialog(QStringLiteral("TEmployeeLoginForm"), QStringLiteral("Employee Login"))) {
        LoginCompany = m_kvacct.CurrentCompany;
        ShowLoginCaption();
    }
}

void TMenuForm::LoggingMenuItemClick()
{
    // Flips the logging flag in the settings and names the opposite action on the item.
    m_kvacct.LoggingOn = !m_kvacct.LoggingOn;
    m_loggingItem->setText(m_kvacct.LoggingOn ? QStringLiteral("Turn Logging Off") : QStringLiteral("Turn Logging On"));
}

void TMenuForm::RebuildTablesMenuItemClick()
{
    if (refuseWhileOthersOpen(QStringLiteral("Please close any other window you have open before Rebuild Tables."),
                              QStringLiteral("Rebuild Tables")))
        return;
    OpenScreen(QStringLiteral("TRepairTablesForm"), OpenWay::Modal, QStringLiteral("Rebuild Tables"));
}

void TMenuForm::MoveCompanyToServerMenuItemClick()
{
    const QString title = QStringLiteral("Move a Company to the Server");
    if (refuseWhileOthersOpen(QStringLiteral("Please close any other window you have open before moving a company."),
                              title))
        return;
    // Only local companies not yet on the server are offered; with none, the person is told and
    // nothing else runs.
    const RecordSet local = TCompanyDM(m_kvacct).MovableCompanies();
    if (local.isEmpty()) {
        ui::Messages::info(QStringLiteral("There is no company in %1 that is not on the server already.")
                               .arg(QDir::toNativeSeparators(m_kvacct.CompanyFolderName)),
                           title);
        return;
    }
    QStringList names;
    for (const Record &r : local)
        names << movecompany::choiceText(r);
    QInputDialog ask(this);
    ask.setWindowTitle(title);
    ui::setHelpContext(&ask, 22015);
    // A non-editable list of the offered companies, under help id 22015.
    ask.setLabelText(QStringLiteral("Company to copy to the %1:").arg(m_kvacct.Server.displayName()));
    ask.setComboBoxItems(names);
    ask.setComboBoxEditable(false);
    if (ui::execModal(&ask) != QDialog::Accepted)
        return;
    // The chosen text is matched back to its position in the list of records.
    const qsizetype chosen = names.indexOf(ask.textValue());
    if (chosen < 0)
        return;
    movecompany::moveWithProgress(m_kvacct, local.at(chosen), this, title);
    // The open company may have changed with the move, so the title and the currency items are
    // refreshed.
    ShowCompanyCaption();
    ShowCurrencyMenuItems();
}

void TMenuForm::BackupDataMenuItemClick()
{
    if (refuseWhileOthersOpen(QStringLiteral("Please close any other window you have open before Backup Data."),
                              QStringLiteral("Backup Data")))
        return;
    OpenScreen(QStringLiteral("TBackupTablesForm"), OpenWay::Modal, QStringLiteral("Backup Data"));
}

void TMenuForm::EnterTimeLogsMenuItemClick()
{
    // A narrow window with the outlook bar showing gets the 800-pixel form. Example: at the
    // default width of 800 with the bar shown, the narrow form opens; with the bar hidden, the
    // other one opens.
    const bool narrow = !OutlookBar->isHidden() && width() <= 800;
    OpenScreen(narrow ? QStringLiteral("TEnterTimeLogs800Form") : QStringLiteral("TEnterTimeLogsWithCurrencyForm"),
               OpenWay::Docked, QStringLiteral("Enter Time Logs"), focusGrid());
}

void TMenuForm::NewTimeLogMenuItemClick()
{
    // Made and used at once, never shown through OpenScreen.
    QObject *screen = ScreenRegistry::instance().create(QStringLiteral("TEditBillingTimeForm"));
    if (!screen)
        return NotAvailable(QStringLiteral("Enter a New Time Log"));
    QPointer<QObject> guard(screen);
    // A same-thread call that runs to its end before the delete below; guard covers a form that
    // deletes itself meanwhile.
    QMetaObject::invokeMethod(screen, "NewTimeLogForEmployee", Q_ARG(int, m_kvacct.CurrentEmpId),
                              Q_ARG(QDate, QDate::currentDate()));
    delete guard.data();
}

void TMenuForm::ClientHomeViewMenuItemClick()
{
    // The class fits the current currency setting. If only a view of the other class is open, that
    // one is brought forward instead of opening a second.
    const bool multi = MultiCurrency();
    QString className = multi ? QStringLiteral("TClientHomeViewWithCurrencyForm") : QStringLiteral("TClientHomeViewForm");
    // One opened before the company's currencies changed has followed them:
    // that one comes to the front rather than a second beside it.
    const QString other = multi ? QStringLiteral("TClientHomeViewForm") : QStringLiteral("TClientHomeViewWithCurrencyForm");
    if (!FindFormByClassName(className) && FindFormByClassName(other))
        className = other;
    OpenScreen(className, OpenWay::Docked, QStringLiteral("Client Home View"), QStringLiteral("FromDateEdit"));
}

void TMenuForm::ShowOutlookBar(bool show)
{
    // The bar and the menu check change together.
    OutlookBar->setVisible(show);
    m_outlookBarItem->setChecked(show);
}

void TMenuForm::OutlookBarMenuItemClick()
{
    // Flips the bar's visibility and stores it both as a flag and as text in the settings.
    const bool show = OutlookBar->isHidden();
    ShowOutlookBar(show);
    m_kvacct.OutlookBar = show;
    m_kvacct.OutlookBarText = KVAcctSettings::yesNo(show);
}

void TMenuForm::setToolbarHints(bool on)
{
    // Applies to every tool button in m_toolOrder; before buildToolBar that list is empty.
    m_toolbarHints = on;
    for (QAction *a : std::as_const(m_toolOrder))
        if (QWidget *button = ToolBar1->widgetForAction(a))
            ui::setShowsHints(button, on);
}

void TMenuForm::HintsMenuItemClick()
{
    // Flips the flag, stores it as text too, applies it to the tool buttons and names the opposite
    // action on the item.
    m_kvacct.Hints = !m_kvacct.Hints;
    m_kvacct.HintsText = KVAcctSettings::yesNo(m_kvacct.Hints);
    setToolbarHints(m_kvacct.Hints);
    m_hintsItem->setText(m_kvacct.Hints ? QStringLiteral("Turn Hints Off") : QStringLiteral("Turn Hints On"));
}

void TMenuForm::AboutMenuItemClick()
{
    // The title is rebuilt after About closes.
    OpenScreen(QStringLiteral("TAboutForm"), OpenWay::Modal, QStringLiteral("About"));
    ShowCompanyCaption();
}

void TMenuForm::OutlookBarItemClick(const QString &panel, const QString &item)
{
    // Keys are "panel|item" and values are menu captions with their '&'. An unknown key gives an
    // empty caption, which finds no action, so nothing happens. Weekly Logs and Payroll lead to
    // listed commands that have no handler.
    static const QHash<QString, QString> commands{
        {QStringLiteral("View|Home"), QStringLiteral("Client Home View")},
        {QStringLiteral("View|Unbilled Recap"), QStringLiteral("Unbilled Recap")},
        {QStringLiteral("View|Employee Time"), QStringLiteral("&Employee Time")},
        {QStringLiteral("View|Client Time"), QStringLiteral("&Client Time")},
        {QStringLiteral("View|Client A/R"), QStringLiteral("&A/R")},
        {QStringLiteral("Setup|Clients"), QStringLiteral("&Clients")},
        {QStringLiteral("Setup|Projects"), QStringLiteral("&Projects")},
        {QStringLiteral("Setup|Employees"), QStringLiteral("&Employees")},
        {QStringLiteral("Setup|Vendors"), QStringLiteral("&Vendors")},
        {QStringLiteral("Setup|Contacts"), QStringLiteral("Co&ntacts")},
        {QStringLiteral("Activities|Timer"), QStringLiteral("&Track Time")},
        {QStringLiteral("Activities|Time Logs"), QStringLiteral("&Enter Time Logs")},
        {QStringLiteral("Activities|Weekly Logs"), QStringLiteral("Enter &Weekly Time Logs")},
        {QStringLiteral("Activities|Employee Expenses"), QStringLiteral("Enter Employee E&xpenses")},
        {QStringLiteral("Activities|Vendor Expenses"), QStringLiteral("Enter &Vendor Purchases")},
        {QStringLiteral("Activities|Invoices"), QStringLiteral("&Invoice Clients")},
        {QStringLiteral("Activities|Client Payments"), QStringLiteral("Enter Client Payments")},
        {QStringLiteral("Activities|Payroll"), QStringLiteral("Work with Payroll Register")},
    };
    if (QAction *a = menuCommand(commands.value(panel + QLatin1Char('|') + item)))
        a->trigger();
}
