/*
 * Shows a Getting Started page: a fixed list of setup steps as links, a hint panel beside it and a
 * Don't Show Again box. Hovering over or focusing a link shows its hint and makes it the current
 * topic; the hint panel's More Information link opens that topic's help page, and clicking a step
 * opens its screen through the menu form. For the form's life it raises the data module's
 * GettingStarted flag and replaces the global hint pause; the destructor puts both back.
 */
#include "shell/GettingStartedForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Hints.h"
#include "shell/MenuForm.h"
#include "platform/ui/LinkHeader.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Each entry gives the anchor, the link text, the topic, the help context (0 where a step has no
// help page) and the hint as rich text with <BR> breaks. The table is built on the first call and
// returned by reference, so pointers from find() stay valid for the program's life. Its order is
// the order on the page, and the first entry's hint is the one shown when the form opens. No two
// entries share a topic.
const QVector<TGettingStartedForm::Link> &TGettingStartedForm::links()
{
    static const QVector<Link> table{
        {"coinfo", "Edit your Company Information", 1, 22000,
         "Use \"Edit your Company Information\" to setup some of the following:<BR><BR>- Your company's name, "
         "address, phone numbers<BR>- EMail information<BR>- Invoice Comments<BR>- Currency Information<BR>- Tax "
         "Information"},
        {"currency", "Setup Currency", 3, 34510,
         "Use \"Setup Currency\" to setup currency information.  If you selected \"Multi-Currencies\" in your "
         "Company setup, then you will be able to enter the various currencies you plan on using, along with the "
         "exchange rates and how you want the currency information to be shown on your invoices.<BR><BR>If you are "
         "only using a single currency, you will be able to describe how you want the currency described on invoices "
         "(for example: \"USD\" / \"U.S. Dollars\")."},
        {"track", "Set Start/Stop Time Tracking", 4, 0,
         "Use \"Set Start/Stop Time Tracking\" if you wish to track Start and Stop Time when you record you Time Logs."},
        {"invlogo", "Setup Invoice Logo", 8, 34540,
         "If you have a Logo you wish to use on invoices, then select \"Setup Invoice Logo\" to locate the Logo and "
         "have it inserted on your invoices."},
        {"invterms", "Invoice Terms", 5, 34550,
         "Use \"Invoice Terms\" to setup 2 Lines of Invoice Terms:<BR><BR>For example:<BR><BR>- Line 1: \"ALL "
         "Invoices are due upon Receipt\".<BR>- Line 2: \"Thank you for your business\".<BR><BR>Please note, you can "
         "override these Terms for each Client.<BR>This is, done in \"Setup Clients\"."},
        {"invlang", "Customize Invoice Phrases", 6, 34530,
         "Use \"Customize Invoice Phrases\" to do the following:<BR><BR>1) Change the phrases on the Invoice (for "
         "example, change \"Project\" to be \"Job\"), and<BR><BR>2) Change to another language other the English.  "
         "There are templates for German, French, Spanish, Portuguese and Italian.  You can select one of the "
         "templates and then change to phrases for you own needs."},
        {"invfont", "Set Invoice Font", 7, 0,
         "Use \"Invoice Font\" to select the Font you wish to have print on your Invoices.<BR>"},
        {"clttypes", "Setup Client Types", 9, 33000,
         "Use \"Setup Client Types\" if you want to classify your Clients.  There are reports available which will "
         "show your Sales/Billings based on Client Types."},
        {"taskcodes", "Setup Task Codes", 10, 33500,
         "Use \"Setup Task Codes\" to define the various tasks you perform when recording your Time.  For example, if "
         "you are a Programmer, you could set tasks like \"Programming\", \"Systems Design\", \"Forms Design\", "
         "\"Client Support\", etc."},
        {"expcodes", "Setup Expenses Codes", 11, 34000,
         "Use \"Setup Expenses Codes\" to define expenses you want to record in the system and will to re-bill to your "
         "clients."},
        {"bank", "Setup Bank Accounts", 13, 34500,
         "The system has the ability to maintain a list of Payments and Deposits you receive from your clients. Use "
         "\"Setup Bank Account\" to setup these Bank Accounts.  Also, you can have more than one Bank Account setup "
         "in the system."},
        {"emp", "Setup Employees", 14, 32500,
         "Use \"Setup Employees\" to setup those Employee and Contactors who will be recording Time and Expenses in "
         "the system."},
        {"vendors", "Setup Vendors", 15, 32560,
         "Use \"Setup Vendors\" if you plan on making purchases on behalf of your Clients and need to track these "
         "purchases by Vendor."},
        {"clients", "Setup Clients", 16, 31000,
         "Use \"Setup Clients\" to enter your clients.  Among the items you will enter are:<BR><BR>- Client Name, "
         "Address and Phone number(s)<BR>- The client's Email address<BR>- The client's Billing Rate and how to round "
         "time<BR>- Whether Projects are mandatory<BR>- Comments about the client"},
        {"jobs", "Setup Projects", 17, 31500,
         "Use \"Setup Projects\" to enter project information for each of your client's projects.  Among the items "
         "you will enter are:<BR><BR>- Project Name.  This is what will appear on the client invoices<BR>- Billing "
         "Rate.  You can override the client's default billing rate<BR>- Invoice comments.  You can have special "
         "comments appear on the invoices for a  particular invoice"},
        {"contacts", "Setup Contacts (optional)", 18, 32000,
         "If you wish to maintain a list of contacts, use \"Setup Contacts\".  This is an optional step, as Contacts "
         "are not used to bill your clients."},
        {"timelogs", "Enter Time Logs", 19, 40500,
         "Once you have setup your Company information, your Employees, your Clients, etc., you can now start entering "
         "time.  Use \"Enter Time Logs\" to record the time."},
        {"empexps", "Record Employee Expenses", 20, 41000,
         "If you need to record expenses incurred on behalf of your clients, use \"Record Employee Expenses\" to do "
         "so."},
        {"venexps", "Record Vendor Purchases", 21, 41060,
         "If you make purchases on behalf of your clients and want to track these purchases by Vendors, use \"Record "
         "Vendors Purchases\"."},
        {"invoices", "Invoice Clients", 22, 41500,
         "Once you have enter Time and recorded expneses, you can now Invoice your clients.  Use \"Invoice Clients\" "
         "to do this."},
        {"cltpymts", "Enter Client Payments", 24, 42100,
         "Select \"Enter Client Payments\" to view and record payments from your Clients.  These payments are for "
         "Invoices you have sent to the client and for any deposit your client may have paid you against any future "
         "Billings."},
    };
    return table;
}

// Only the pointer to the menu form is kept and it may be null; the data module is held by
// reference and must outlive the form, whose destructor writes to it.
TGettingStartedForm::TGettingStartedForm(TMenuForm *menu, TKVAcctDM &kvacct, QWidget *parent)
    : QWidget(parent), m_menu(menu), m_kvacct(kvacct)
{
    setObjectName(QStringLiteral("GettingStartedForm"));
    setWindowTitle(QStringLiteral("Getting Started"));
    ui::setHelpContext(this, HelpContext);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));

    HeaderLabel = new QLabel(QStringLiteral("Getting Started"), this);
    HeaderLabel->setObjectName(QStringLiteral("HeaderLabel"));
    // The header's font and colour are set here in code rather than through a style shared with
    // other screens.
    QFont header(QStringLiteral("Arial"), 14);
    header.setBold(true);
    HeaderLabel->setFont(header);
    HeaderLabel->setStyleSheet(QStringLiteral("color: #0000FF"));
    // The Close link's only anchor is "close", and the connection below treats any activation as
    // close, so its href is never read.
    CloseLink = new ui::LinkLabel(QStringLiteral("<a href=\"close\">Close</a>"), this);
    CloseLink->setObjectName(QStringLiteral("CloseLink"));
    auto *banner = new QLabel(
        QStringLiteral("Below is the suggested order of getting started.  Just click the item you want to work with."),
        this);
    banner->setObjectName(QStringLiteral("BannerLabel"));
    banner->setWordWrap(true);

    // Each step becomes one paragraph whose href is the entry's anchor; LinkHover and LinkClick
    // get that anchor back and look it up with find().
    QString list;
    for (const Link &l : links())
        list += QStringLiteral("<p style=\"margin: 3px 0\"><a href=\"%1\">%2</a></p>")
                    .arg(QLatin1String(l.anchor), QLatin1String(l.text));
    LinksPanel = new ui::LinkLabel(list, this);
    LinksPanel->setObjectName(QStringLiteral("LinksPanel"));
    LinksPanel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HintPanel = new ui::LinkLabel(this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setWordWrap(true);
    HintPanel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The hint panel keeps a minimum width so that long hints wrap there rather than squeeze it;
    // both panels share the middle row equally by their stretch of 1.
    HintPanel->setMinimumWidth(280);
    DontShowCheckbox = new QCheckBox(QStringLiteral("Don't Show Again"), this);
    DontShowCheckbox->setObjectName(QStringLiteral("DontShowCheckbox"));

    auto *top = new QHBoxLayout;
    top->addWidget(HeaderLabel);
    top->addStretch();
    top->addWidget(CloseLink);
    auto *middle = new QHBoxLayout;
    middle->addWidget(LinksPanel, 1);
    middle->addWidget(HintPanel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(banner);
    layout->addLayout(middle, 1);
    layout->addWidget(DontShowCheckbox);

    // Hover and keyboard focus both end in LinkHover, which ignores any anchor find() does not
    // know.
    connect(LinksPanel, &QLabel::linkHovered, this, &TGettingStartedForm::LinkHover);
    // The keyboard on a link shows its hint as the mouse on it does.
    connect(LinksPanel, &ui::LinkLabel::linkFocused, this, &TGettingStartedForm::LinkHover);
    connect(LinksPanel, &QLabel::linkActivated, this, &TGettingStartedForm::LinkClick);
    // The hint panel's only link is "more", so the lambda drops the anchor and always opens the
    // current topic's help.
    connect(HintPanel, &QLabel::linkActivated, this, [this] { MoreInformationClick(); });
    // Closing does not restore the flag or the hint pause; only the destructor does.
    connect(CloseLink, &QLabel::linkActivated, this, &QWidget::close);
    // toggled fires only on a change, so GettingStartedText is written only when the box is
    // actually clicked; left alone, the stored setting stays as it was.
    connect(DontShowCheckbox, &QCheckBox::toggled, this, &TGettingStartedForm::DontShowCheckboxClick);

    // Topic 1 is the first entry's topic, matching the hint shown below, so More Information works
    // before any link is hovered.
    m_topic = 1;
    // The pause in force is saved before it is replaced, and the destructor sets it back.
    m_savedHintPause = ui::hintPause();
    ui::setHintPause(100);
    // Raised for as long as the form exists; the destructor lowers it again.
    m_kvacct.GettingStarted = true;
    showHint(links().first());
}

TGettingStartedForm::~TGettingStartedForm()
{
    m_kvacct.GettingStarted = false;
    ui::setHintPause(m_savedHintPause);
}

// Each time the form is shown, focus starts on the checkbox rather than on the links.
void TGettingStartedForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    DontShowCheckbox->setFocus();
}

// A linear, case-sensitive match against the table's anchors; an unknown anchor gives nullptr.
const TGettingStartedForm::Link *TGettingStartedForm::find(const QString &anchor) const
{
    for (const Link &l : links())
        if (anchor == QLatin1String(l.anchor))
            return &l;
    return nullptr;
}

// The hint goes in as rich text, so its <BR> tags break lines; the More Information link always
// sits above it.
void TGettingStartedForm::showHint(const Link &link)
{
    HintPanel->setText(QStringLiteral("<a href=\"more\">More Information</a><br><br>"
                                      "<span style=\"color: #0000FF; font-size: 10pt; font-weight: bold\">%1</span>")
                           .arg(QLatin1String(link.hint)));
}

// An unknown anchor leaves both the topic and the shown hint as they were.
void TGettingStartedForm::LinkHover(const QString &anchor)
{
    if (const Link *l = find(anchor)) {
        m_topic = l->topic;
        showHint(*l);
    }
}

// Opens help only for an entry with a help context above 0: topic 4 ("track") has 0, so nothing
// opens, while topic 15 ("vendors") opens 32560.
void TGettingStartedForm::MoreInformationClick()
{
    for (const Link &l : links())
        if (l.topic == m_topic && l.help > 0)
            ui::showHelp(l.help);
}

// Checked stores "No", unchecked stores "Yes".
void TGettingStartedForm::DontShowCheckboxClick(bool checked)
{
    m_kvacct.GettingStartedText = checked ? QStringLiteral("No") : QStringLiteral("Yes");
}

// Does nothing when there is no menu form.
void TGettingStartedForm::openModal(const QString &className, const QString &caption)
{
    if (m_menu)
        m_menu->OpenScreen(className, TMenuForm::OpenWay::Modal, caption);
}

// Like openModal, a no-op without a menu form; the focus name tells the docked screen where to
// start.
void TGettingStartedForm::openDocked(const QString &className, const QString &caption, const QString &focus)
{
    if (m_menu)
        m_menu->OpenScreen(className, TMenuForm::OpenWay::Docked, caption, focus, true);
}

// Makes the clicked step the current topic, then chooses its screen by anchor; an anchor find()
// does not know is ignored, and one that passes find() but matches no branch opens nothing.
void TGettingStartedForm::LinkClick(const QString &anchor)
{
    const Link *l = find(anchor);
    if (!l)
        return;
    m_topic = l->topic;
    const QString a = anchor;
    const QString caption = QLatin1String(l->text);
    // As the company's flag stands now: another program may have changed it.
    if (!m_menu)
        m_kvacct.RefreshSettingsIfChanged();
    // With a menu form the currency mode comes from it; without one, the data module's settings
    // are refreshed first and its flag is read.
    const bool multi = m_menu ? m_menu->MultiCurrency() : m_kvacct.MultiCurrencyFlag;
    // The people and client list screens open focused on the menu form's grid name, time logs and
    // invoicing on FromDateEdit, and the two expense screens with no focus name.
    const QString grid = TMenuForm::focusGrid();
    // Company information goes straight to the menu form's Edit Company handler rather than
    // through OpenScreen. Currency and bank accounts pick their screen by the currency mode, and
    // client payments open as a window, the one step opened that way.
    if (a == QLatin1String("coinfo")) {
        if (m_menu)
            m_menu->EditCompanyMenuItemClick();
    }
    else if (a == QLatin1String("currency"))
        openModal(multi ? QStringLiteral("TSetupCurrenciesForm") : QStringLiteral("TSetupCurrencyForm"), caption);
    else if (a == QLatin1String("track"))
        openModal(QStringLiteral("TSetStartStopTimeTrackingForm"), caption);
    else if (a == QLatin1String("invlogo"))
        openModal(QStringLiteral("TSetInvoiceLogoForm"), caption);
    else if (a == QLatin1String("invterms"))
        openModal(QStringLiteral("TSetupInvoiceTermsForm"), caption);
    else if (a == QLatin1String("invlang"))
        openModal(QStringLiteral("TSelectInvoiceLanguageForm"), caption);
    else if (a == QLatin1String("invfont"))
        openModal(QStringLiteral("TSetInvoiceFontForm"), caption);
    else if (a == QLatin1String("clttypes"))
        openModal(QStringLiteral("TSetupCltTypesForm"), caption);
    else if (a == QLatin1String("taskcodes"))
        openModal(QStringLiteral("TSetupTaskCodesForm"), caption);
    else if (a == QLatin1String("expcodes"))
        openModal(QStringLiteral("TSetupExpenseCodesForm"), caption);
    else if (a == QLatin1String("bank"))
        openModal(multi ? QStringLiteral("TSetupBankAcctsWithCurrencyForm") : QStringLiteral("TSetupBankAcctsForm"),
                  caption);
    else if (a == QLatin1String("emp"))
        openDocked(QStringLiteral("TSetupEmployeesForm"), caption, grid);
    else if (a == QLatin1String("vendors"))
        openDocked(QStringLiteral("TSetupVendorsForm"), caption, grid);
    else if (a == QLatin1String("clients"))
        openDocked(QStringLiteral("TSetupClientsForm"), caption, grid);
    else if (a == QLatin1String("jobs"))
        openDocked(QStringLiteral("TSetupJobsForm"), caption, grid);
    else if (a == QLatin1String("contacts"))
        openDocked(QStringLiteral("TSetupContactsForm"), caption, grid);
    else if (a == QLatin1String("timelogs"))
        openDocked(QStringLiteral("TEnterTimeLogsWithCurrencyForm"), caption, QStringLiteral("FromDateEdit"));
    else if (a == QLatin1String("empexps"))
        openDocked(QStringLiteral("TEnterExpensesForm"), caption, QString());
    else if (a == QLatin1String("venexps"))
        openDocked(QStringLiteral("TEnterVendorExpensesForm"), caption, QString());
    else if (a == QLatin1String("invoices"))
        openDocked(QStringLiteral("TInvoiceClientsForm"), caption, QStringLiteral("FromDateEdit"));
    else if (a == QLatin1String("cltpymts") && m_menu)
        m_menu->OpenScreen(QStringLiteral("TViewClientPaymentsForm"), TMenuForm::OpenWay::Window, caption);
}
