#include "Clicks.h"
#include "ProgramScreens.h"
#include "TestEnv.h"
#include "app/DebugDM.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Resources.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/UiResources.h"
#include "platform/print/PrintSink.h"
#include "print/forms/PreviewSink.h"
#include "shell/GettingStartedForm.h"
#include "shell/MenuForm.h"

#include <QtTest>
#include <QAction>
#include <QDialog>
#include <QDirIterator>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QMenu>
#include <memory>

// Every help context a person can reach (F1 on a screen or an open menu, a
// screen's "Help" link, "More Information" on the Getting Started page)
// opens a topic of its own, and the topics link only to topics that exist.
namespace {

using Factory = std::function<QObject *()>;

const QString kNoTopic = QStringLiteral("There is no help topic for this screen yet.");

// The help contexts a screen carries: its own and its controls' and actions'.
QList<int> helpContextsOf(QObject *screen)
{
    QList<int> out;
    auto add = [&](int n) {
        if (n > 0 && !out.contains(n))
            out << n;
    };
    if (auto *w = qobject_cast<QWidget *>(screen)) {
        add(ui::helpContext(w));
        for (QWidget *child : w->findChildren<QWidget *>())
            add(ui::helpContext(child));
    }
    for (QAction *a : screen->findChildren<QAction *>())
        add(ui::helpContext(a));
    return out;
}

QStringList topicFiles()
{
    QStringList names;
    QDirIterator it(QStringLiteral(":/help"));
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names;
}

int topicNumber(const QString &path)
{
    return QFileInfo(path).completeBaseName().toInt();
}

// The targets of a topic's links, as written.
QStringList linkTargets(const QString &html)
{
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""));
    QStringList out;
    for (auto m = href.globalMatch(html); m.hasNext();)
        out << m.next().captured(1);
    return out;
}

// A topic as the help window shows it: its text without markup, blanks
// and line breaks as one blank.
QString shownText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().simplified();
}

// The topic's title and the headings of its parts, as shown.
QStringList headings(const QString &html)
{
    static const QRegularExpression heading(QStringLiteral("<h[23]>(.*?)</h[23]>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (auto m = heading.globalMatch(html); m.hasNext();)
        out << shownText(m.next().captured(1));
    return out;
}

// A caption as its menu shows it: no accelerator mark, no dots that only
// say a dialog follows.
QString shownCaption(const QString &caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text.trimmed();
}

// The menus a command sits in, as the menu bar shows them ("View >
// Billings").
QString menuPathOf(QAction *command)
{
    QStringList path;
    for (QObject *o : command->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o)) {
            for (QMenu *at = menu; at; at = qobject_cast<QMenu *>(at->parentWidget()))
                path.prepend(shownCaption(at->title()));
            break;
        }
    return path.join(QStringLiteral(" > "));
}

// Clicks, where it is drawn and as the window system delivers the click,
// the first link of the shown topic that leads to another topic; its
// target, or empty when the topic has none.
QString clickLinkToAnotherTopic(ui::HelpWindow *help)
{
    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("TopicBrowser"));
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextFragment part = f.fragment();
            const QString target = part.charFormat().anchorHref();
            if (!part.charFormat().isAnchor() || target.toInt() <= 0 || target.toInt() == help->context())
                continue;
            QTextCursor at(browser->document());
            at.setPosition(part.position() + 1);
            browser->setTextCursor(at);
            browser->ensureCursorVisible();
            if (!clicks::clickThroughWindow(browser->viewport(), browser->cursorRect(at).center()))
                return QString();
            return target;
        }
    return QString();
}

// The help beside the window, as a person sees them: frames apart, the
// help on the screen. Empty when so, else what is wrong.
QString besideOnScreen(const QWidget *help, const QWidget *window)
{
    if (!help->isVisible())
        return QStringLiteral("the help is not shown");
    const QRect h = help->frameGeometry();
    const QRect w = window->frameGeometry();
    if (h.intersects(w))
        return QStringLiteral("the help (%1,%2 %3x%4) lies over %5 (%6,%7 %8x%9)")
            .arg(h.x()).arg(h.y()).arg(h.width()).arg(h.height()).arg(window->windowTitle())
            .arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height());
    if (!help->screen()->availableGeometry().contains(h))
        return QStringLiteral("the help is partly off the screen");
    return QString();
}

} // namespace

class TestHelpTopics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void screensOpenTheirTopic_data();
    void screensOpenTheirTopic();
    void menuCommandsOpenTheirTopic_data();
    void menuCommandsOpenTheirTopic();
    void gettingStartedMoreInformation_data();
    void gettingStartedMoreInformation();
    void topicLinksLeadToTopics_data();
    void topicLinksLeadToTopics();
    void everyTopicIsReachedFromContents();
    void helpWindowFollowsAClickedLink();
    void helpIsUsableBesideAModalDialog();
    void helpOpenBeforeADialogFollowsIt_data();
    void helpOpenBeforeADialogFollowsIt();
    void helpStaysBesideThroughANestedConfirmation();
    void helpKeepsItsOwnSizeBesideDialogs();
    void messagesStandOverTheWindowThatAsks_data();
    void messagesStandOverTheWindowThatAsks();
    void sharedTopicScrollsToTheScreensSection();

private:
    // F1 in the main window, shown and active: a new help window, shown;
    // null when none shows.
    ui::HelpWindow *helpFromTheMainWindow();
    QMap<QString, Factory> m_subDialogs;
    std::unique_ptr<SampleProgram> m_program;
    TKVAcctDM *m_kvacct = nullptr;
    TMenuForm *m_menu = nullptr;
};

void TestHelpTopics::initTestCase()
{
    m_program = std::make_unique<SampleProgram>(true);
    m_kvacct = m_program->kv.get();
    m_menu = m_program->menu.get();
    // Dialogs the screens make themselves (not through the registry).
    m_subDialogs = programscreens::opened(*m_kvacct, m_program->debug.get());
}

ui::HelpWindow *TestHelpTopics::helpFromTheMainWindow()
{
    delete ui::HelpWindow::instance();
    ui::installHelpKey();
    m_menu->show();
    if (!clicks::activate(m_menu))
        return nullptr;
    QTest::keyClick(m_menu, Qt::Key_F1);
    ui::HelpWindow *help = ui::HelpWindow::instance();
    return help && QTest::qWaitForWindowExposed(help) ? help : nullptr;
}

void TestHelpTopics::cleanupTestCase()
{
    if (ui::HelpWindow *help = ui::HelpWindow::instance())
        delete help;
    m_program.reset();
}

void TestHelpTopics::screensOpenTheirTopic_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("registered");
    for (const QString &name : ScreenRegistry::instance().classNames())
        QTest::newRow(qPrintable(name)) << name << true;
    QStringList others = m_subDialogs.keys();
    others.sort();
    for (const QString &name : others)
        QTest::newRow(qPrintable(name)) << name << false;
}

void TestHelpTopics::screensOpenTheirTopic()
{
    QFETCH(QString, className);
    QFETCH(bool, registered);
    ui::ScriptedMessages messages;
    std::unique_ptr<QObject> screen(registered ? ScreenRegistry::instance().create(className)
                                               : m_subDialogs.value(className)());
    QVERIFY(screen);
    auto *widget = qobject_cast<QWidget *>(screen.get());
    if (!widget)
        return; // a report form: it previews, and has no screen of its own

    for (int context : helpContextsOf(widget))
        QVERIFY2(!ui::helpTopic(context).isEmpty(), qPrintable(QStringLiteral("no topic %1").arg(context)));

    // F1 on the screen (what its "Help" link presses) shows that topic.
    const int own = ui::helpContext(widget);
    if (own > 0) {
        QVERIFY(ui::showHelpFor(widget));
        ui::HelpWindow *help = ui::HelpWindow::instance();
        QCOMPARE(help->context(), own);
        QVERIFY(!help->text().contains(kNoTopic));
        // A topic in parts (shared by several screens) has a part for this one.
        const QString topic = ui::helpTopic(own);
        if (topic.contains(QLatin1String("<a name=")))
            QVERIFY2(topic.contains(QStringLiteral("<a name=\"%1\">").arg(help->section())),
                     qPrintable(QStringLiteral("no part \"%1\" in topic %2").arg(help->section()).arg(own)));
    }
}

void TestHelpTopics::menuCommandsOpenTheirTopic_data()
{
    QTest::addColumn<bool>("multiCurrency");
    QTest::addColumn<QString>("caption");
    for (bool multi : {false, true}) {
        m_kvacct->MultiCurrencyFlag = multi;
        m_menu->ShowCurrencyMenuItems();
        for (QAction *a : m_menu->menuCommands())
            if (a->isVisible() && ui::helpContext(a) > 0)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(multi ? "multi" : "single", a->text())))
                    << multi << a->text();
    }
}

void TestHelpTopics::menuCommandsOpenTheirTopic()
{
    QFETCH(bool, multiCurrency);
    QFETCH(QString, caption);
    m_kvacct->MultiCurrencyFlag = multiCurrency;
    m_menu->ShowCurrencyMenuItems();
    QAction *a = m_menu->menuCommand(caption);
    QVERIFY(a && a->isVisible());
    const int context = ui::helpContext(a);
    const QString topic = ui::helpTopic(context);
    QVERIFY2(!topic.isEmpty(), qPrintable(QStringLiteral("no topic %1").arg(context)));
    QVERIFY(ui::showHelp(context));
    QCOMPARE(ui::HelpWindow::instance()->context(), context);
    // The topic is about this command, named as the menu shows it: in its
    // title or the heading of one of its parts, or where it says how it is
    // opened (the menu, then the command).
    const QString command = shownCaption(caption);
    const QString menus = menuPathOf(a);
    const QString text = shownText(topic);
    bool named = text.contains(menus + QStringLiteral(" > ") + command, Qt::CaseInsensitive);
    for (const QString &heading : headings(topic))
        named = named || heading.contains(command, Qt::CaseInsensitive);
    QVERIFY2(named, qPrintable(QStringLiteral("topic %1 (\"%2\") does not name %3 > %4")
                                   .arg(context)
                                   .arg(headings(topic).value(0), menus, command)));
}

void TestHelpTopics::gettingStartedMoreInformation_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("help");
    for (const TGettingStartedForm::Link &l : TGettingStartedForm::links())
        if (l.help > 0)
            QTest::newRow(l.anchor) << QString::fromLatin1(l.anchor) << l.help;
}

void TestHelpTopics::gettingStartedMoreInformation()
{
    QFETCH(QString, anchor);
    QFETCH(int, help);
    TGettingStartedForm page(m_menu, *m_kvacct);
    page.LinkHover(anchor);
    page.MoreInformationClick();
    ui::HelpWindow *window = ui::HelpWindow::instance();
    QVERIFY(window);
    QCOMPARE(window->context(), help);
    QVERIFY(!window->text().contains(kNoTopic));
}

void TestHelpTopics::topicLinksLeadToTopics_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = topicFiles();
    QVERIFY(files.size() > 40);
    for (const QString &f : files)
        QTest::newRow(qPrintable(QFileInfo(f).fileName())) << f;
}

void TestHelpTopics::topicLinksLeadToTopics()
{
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    QVERIFY2(topicNumber(path) > 0, "a topic file is named by its help context");
    QVERIFY2(html.contains(QLatin1String("<h2>")), "a topic starts with its title");
    // Commands read as the menu shows them, never with their accelerator
    // mark ("Setup a &NEW Company").
    static const QRegularExpression accelerator(QStringLiteral("&\\w"));
    const QRegularExpressionMatch mark = accelerator.match(shownText(html));
    QVERIFY2(!mark.hasMatch(), qPrintable(shownText(html).mid(qMax(0, int(mark.capturedStart()) - 30), 60)));
    for (const QString &target : linkTargets(html)) {
        bool ok = false;
        const int n = target.section(QLatin1Char('#'), 0, 0).toInt(&ok);
        QVERIFY2(ok && !ui::helpTopic(n).isEmpty(), qPrintable(QStringLiteral("link to \"%1\"").arg(target)));
        // A link to a part of a topic finds that part.
        const QString section = target.section(QLatin1Char('#'), 1);
        if (!section.isEmpty())
            QVERIFY2(ui::helpTopic(n).contains(QStringLiteral("<a name=\"%1\">").arg(section)),
                     qPrintable(QStringLiteral("link to \"%1\"").arg(target)));
    }
}

void TestHelpTopics::everyTopicIsReachedFromContents()
{
    QSet<int> reached{190000};
    QList<int> queue{190000};
    while (!queue.isEmpty()) {
        const int n = queue.takeFirst();
        for (const QString &target : linkTargets(ui::helpTopic(n))) {
            const int next = target.section(QLatin1Char('#'), 0, 0).toInt();
            if (next > 0 && !reached.contains(next)) {
                reached << next;
                queue << next;
            }
        }
    }
    for (const QString &f : topicFiles())
        QVERIFY2(reached.contains(topicNumber(f)), qPrintable(QFileInfo(f).fileName()));
}

void TestHelpTopics::helpWindowFollowsAClickedLink()
{
    QVERIFY(ui::showHelp(190000));
    ui::HelpWindow *window = ui::HelpWindow::instance();
    auto *browser = window->findChild<QTextBrowser *>(QStringLiteral("TopicBrowser"));
    QVERIFY(browser);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The link "Invoice Clients" in the index, clicked where it is drawn.
    const QString caption = QStringLiteral("Invoice Clients");
    QTextCursor found = browser->document()->find(caption);
    QVERIFY(!found.isNull());
    QVERIFY(found.charFormat().isAnchor());
    browser->setTextCursor(found);
    browser->ensureCursorVisible();
    QTextCursor middle(browser->document());
    middle.setPosition(found.selectionStart() + 3);
    const QPoint at = browser->cursorRect(middle).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(window->context(), 41500);
    QVERIFY(window->text().startsWith(caption));

    // Back returns to the contents; Contents opens them from anywhere.
    auto *back = window->findChild<QPushButton *>(QStringLiteral("BackBtn"));
    auto *contents = window->findChild<QPushButton *>(QStringLiteral("ContentsBtn"));
    QVERIFY(back && contents && back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(window->context(), 190000);
    ui::showHelp(52000);
    QTest::mouseClick(contents, Qt::LeftButton);
    QCOMPARE(window->context(), 190000);
}

void TestHelpTopics::helpIsUsableBesideAModalDialog()
{
    // F1 in a dialog that runs modally: the help opens, and a click on a
    // link in it, as the window system delivers it, changes the page while
    // the dialog stays open. When the dialog closes the help stays open.
    delete ui::HelpWindow::instance();
    ui::installHelpKey();
    ui::ScriptedMessages messages;
    std::unique_ptr<QObject> made(ScreenRegistry::instance().create(QStringLiteral("TSelectHomeViewForm")));
    auto *dialog = qobject_cast<QDialog *>(made.get());
    QVERIFY(dialog);
    QPointer<ui::HelpWindow> help;
    int opened = 0;
    int followed = 0;
    QString href;
    bool dialogOpen = false;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::keyClick(clicks::focused() ? clicks::focused() : d, Qt::Key_F1);
            help = ui::HelpWindow::instance();
            QVERIFY(help);
            QVERIFY(QTest::qWaitForWindowExposed(help));
            opened = help->context();
            href = clickLinkToAnotherTopic(help);
            QVERIFY(!href.isEmpty());
            QTRY_VERIFY(help->context() != opened);
            followed = help->context();
            dialogOpen = d->isVisible();
        }();
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    QPointer<QDialog> guard(dialog);
    ui::execModal(dialog);
    if (!guard)
        (void)made.release(); // it deleted itself on close, as asked
    QCOMPARE(opened, 34510);
    QVERIFY(!href.isEmpty());
    QCOMPARE(followed, href.toInt());
    QVERIFY(dialogOpen);
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->parentWidget(), nullptr);
    QCOMPARE(help->context(), followed);
    delete help.data();
}

void TestHelpTopics::helpOpenBeforeADialogFollowsIt_data()
{
    QTest::addColumn<bool>("wheel"); // else a link is clicked
    QTest::newRow("a link clicked") << false;
    QTest::newRow("the mouse wheel turned") << true;
}

void TestHelpTopics::helpOpenBeforeADialogFollowsIt()
{
    // F1 in the main window, then Ctrl+L opens a new time log: the help
    // already open goes beside the dialog as it opens, and answers the
    // mouse (through the window, as a person's pointer reaches it) while
    // the dialog keeps the keyboard. When the dialog closes the help stays.
    QFETCH(bool, wheel);
    ui::ScriptedMessages messages;
    QPointer<ui::HelpWindow> help = helpFromTheMainWindow();
    QVERIFY(help);
    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("TopicBrowser"));
    if (wheel) {
        // A topic longer than the window.
        help->showTopic(ui::HelpWindow::ContentsContext);
        QTRY_VERIFY(browser->verticalScrollBar()->maximum() > 0);
        browser->verticalScrollBar()->setValue(0);
    }
    const int opened = help->context();

    bool beside = false;
    bool dialogKeepsTheKeyboard = false;
    QString href;
    int scrolled = 0;
    int followed = 0;
    QVERIFY(clicks::activate(m_menu));
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTRY_COMPARE(besideOnScreen(help, d), QString());
            QVERIFY(QTest::qWaitForWindowExposed(help));
            beside = true;
            QTRY_VERIFY(QApplication::activeWindow() == d);
            dialogKeepsTheKeyboard = d->isAncestorOf(clicks::focused());
            if (wheel) {
                QVERIFY(clicks::wheelThroughWindow(browser->viewport(), browser->viewport()->rect().center(), 3));
                QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
                scrolled = browser->verticalScrollBar()->value();
            } else {
                href = clickLinkToAnotherTopic(help);
                QVERIFY(!href.isEmpty());
                QTRY_VERIFY(help->context() != opened);
                followed = help->context();
            }
        }();
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    QTest::keyClick(m_menu, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(runner.count(), 1);
    QVERIFY(beside);
    QVERIFY(dialogKeepsTheKeyboard);
    if (wheel)
        QVERIFY(scrolled > 0);
    else
        QCOMPARE(followed, href.toInt());
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(help->parentWidget(), nullptr);
    delete help.data();
    m_menu->hide();
}

void TestHelpTopics::helpStaysBesideThroughANestedConfirmation()
{
    // F1 in the main window; the help, left where a dialog will open, goes
    // beside the new time log that Ctrl+L opens over it. A description
    // typed, Escape asks "Discard Changes?": the question has the keyboard,
    // answered No (a key typed where the keyboard is) the dialog has it
    // again, and the help is still there beside it. Escape again, Yes: the
    // dialog closes, the help stays and takes the wheel, and F1 shows it.
    QPointer<ui::HelpWindow> help = helpFromTheMainWindow();
    QVERIFY(help);
    help->move(m_menu->frameGeometry().center() - help->rect().center());
    QVERIFY(clicks::activate(m_menu));

    QStringList faults;
    auto expect = [&](bool ok, const QString &what) {
        if (!ok)
            faults << what;
        return ok;
    };
    auto keyWhereTheKeyboardIs = [](Qt::Key key) {
        if (QWindow *focus = QGuiApplication::focusWindow())
            QTest::keyClick(focus, key);
    };
    QPointer<QDialog> editor;
    QList<QMessageBox::StandardButton> answers{QMessageBox::No, QMessageBox::Yes};
    int asked = 0;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            ++asked;
            const QString when = QStringLiteral("question %1: ").arg(asked);
            expect(box->text() == QLatin1String("Discard Changes?"), when + QStringLiteral("asks ") + box->text());
            expect(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }),
                   when + QStringLiteral("the question has the keyboard"));
            // The help is one of the question's windows once it runs.
            expect(QTest::qWaitFor([&] { return help && help->windowHandle()->transientParent() == box->windowHandle(); }),
                   when + QStringLiteral("the help goes with the question"));
            expect(QApplication::activeWindow() == box && box->isAncestorOf(QApplication::focusWidget()),
                   when + QStringLiteral("the question keeps the keyboard beside the help"));
            expect(besideOnScreen(help, editor).isEmpty(), when + besideOnScreen(help, editor));
            keyWhereTheKeyboardIs(answers.value(asked - 1) == QMessageBox::Yes ? Qt::Key_Y : Qt::Key_N);
            expect(QTest::qWaitFor([&] { return !box->isVisible(); }), when + QStringLiteral("the key answers it"));
            return box->result();
        }
        editor = d;
        expect(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }),
               QStringLiteral("the time log has the keyboard"));
        expect(QTest::qWaitFor([&] { return besideOnScreen(help, d).isEmpty(); }), besideOnScreen(help, d));
        expect(QApplication::activeWindow() == d, QStringLiteral("the time log keeps the keyboard beside the help"));
        auto *description = d->findChild<QWidget *>(QStringLiteral("DescrMemo"));
        expect(description && clicks::typeInto(description, QStringLiteral("Walked the server room")),
               QStringLiteral("a description is typed"));
        keyWhereTheKeyboardIs(Qt::Key_Escape);
        expect(asked == 1 && d->isVisible(), QStringLiteral("No keeps the time log open"));
        expect(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }),
               QStringLiteral("the time log has the keyboard after the question"));
        expect(d->isAncestorOf(QApplication::focusWidget()), QStringLiteral("a field of the time log has the focus"));
        expect(besideOnScreen(help, d).isEmpty(), QStringLiteral("after the question: ") + besideOnScreen(help, d));
        keyWhereTheKeyboardIs(Qt::Key_Escape);
        expect(asked == 2 && QTest::qWaitFor([&] { return !d->isVisible(); }), QStringLiteral("Yes closes the time log"));
        if (d->isVisible())
            d->done(QDialog::Rejected);
        return d->result();
    });
    QTest::keyClick(m_menu, Qt::Key_L, Qt::ControlModifier);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    QCOMPARE(runner.count(), 3);
    QVERIFY(help);
    QVERIFY(help->isVisible());
    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("TopicBrowser"));
    help->showTopic(ui::HelpWindow::ContentsContext);
    QTRY_VERIFY(browser->verticalScrollBar()->maximum() > 0);
    browser->verticalScrollBar()->setValue(0);
    QVERIFY(clicks::wheelThroughWindow(browser->viewport(), browser->viewport()->rect().center(), 3));
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
    QVERIFY(clicks::activate(m_menu));
    QTest::keyClick(m_menu, Qt::Key_F1);
    QVERIFY(help->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(help.data()));
    delete help.data();
    m_menu->hide();
}

void TestHelpTopics::helpKeepsItsOwnSizeBesideDialogs()
{
    // F1 in the main window: the help as the person has it, 600 pixels wide
    // where they put it, over the middle of the main window. Print > Test
    // Invoice: the preview, as wide as the screen, leaves the help a strip
    // beside it; once it closes, the help has its own size and place again.
    // Ctrl+L's new time log then narrows it only as far as the room beside
    // it asks; resized there by the person, it keeps their size, back at
    // its own place, when the time log closes.
    TPrintSink *sinkBefore = PrintSink();
    InstallPrintUi();
    const auto sinkBack = qScopeGuard([&] { SetPrintSink(sinkBefore); });
    QPointer<ui::HelpWindow> help = helpFromTheMainWindow();
    QVERIFY(help);
    help->move(m_menu->frameGeometry().center() - help->rect().center());
    QTRY_VERIFY(help->frameGeometry() != help->geometry());
    const QRect own = help->geometry();
    QCOMPARE(own.width(), 600);
    const QMargins frame(own.left() - help->frameGeometry().left(), own.top() - help->frameGeometry().top(),
                         help->frameGeometry().right() - own.right(), help->frameGeometry().bottom() - own.bottom());

    // The room beside a dialog, frames apart, on its wider side.
    const auto roomBeside = [&](const QWidget *d) {
        const QRect screen = d->screen()->availableGeometry();
        return qMax(screen.right() - d->frameGeometry().right(), d->frameGeometry().left() - screen.left()) - 4;
    };
    QRect besidePreview;
    int polls = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->objectName().contains("PreviewForm") || !modal->isVisible())
            return;
        // The help goes beside once the preview runs.
        if (help->geometry() == own && ++polls < 50)
            return;
        poll.stop();
        besidePreview = help->geometry();
        QVERIFY(clicks::clickChild(modal, "ExitBtn"));
    });
    poll.start(20);
    QVERIFY(clicks::activate(m_menu));
    m_menu->menuCommand("Test Invoice")->trigger();
    QVERIFY(!poll.isActive());
    QVERIFY2(besidePreview.width() < 400, qPrintable(QString::number(besidePreview.width())));
    QTRY_COMPARE(help->geometry(), own);

    QRect besideEditor;
    int room = 0;
    const QSize theirs(420, 500);
    QVERIFY(clicks::activate(m_menu));
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTRY_COMPARE(besideOnScreen(help, d), QString());
            besideEditor = help->geometry();
            room = roomBeside(d);
            // The person's resize, as the window manager reports it.
            help->windowHandle()->resize(theirs);
            QTRY_COMPARE(help->size(), theirs);
        }();
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    QTest::keyClick(m_menu, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(runner.count(), 1);
    // As wide as the room beside the time log lets it be, up to its own.
    QCOMPARE(besideEditor.width() + frame.left() + frame.right(), qMin(own.width() + frame.left() + frame.right(), room));
    QTRY_COMPARE(help->geometry(), QRect(own.topLeft(), theirs));
    delete help.data();
    m_menu->hide();
}

void TestHelpTopics::messagesStandOverTheWindowThatAsks_data()
{
    QTest::addColumn<bool>("fromDialog");
    QTest::newRow("the main window, closed while minimised") << false;
    QTest::newRow("a dialog, closed from its title bar") << true;
}

void TestHelpTopics::messagesStandOverTheWindowThatAsks()
{
    // The help has the keyboard when a window is closed as the window
    // manager closes it (not through the help): the question that window
    // asks stands over it, never over the help. The main window, minimised,
    // comes up to ask "You have Timers running, close anyway?" (No keeps it,
    // minimised); the new time log with a description typed asks "Discard
    // Changes?" (Yes closes it).
    QFETCH(bool, fromDialog);
    QPointer<ui::HelpWindow> help = helpFromTheMainWindow();
    QVERIFY(help);
    QStringList asked;
    QWidget *over = nullptr;
    QWindow *transientFor = nullptr;
    QWidget *asker = nullptr;
    bool askerUp = false;
    const auto answer = [&](QMessageBox *box, QMessageBox::StandardButton button) {
        asked << box->text();
        over = box->parentWidget();
        askerUp = asker && asker->isVisible() && !asker->isMinimized();
        box->winId();
        transientFor = box->windowHandle()->transientParent();
        QVERIFY(clicks::click(box->button(button)));
    };
    ui::ScopedModalRunner runner([&](QDialog *d) {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            answer(box, fromDialog ? QMessageBox::Yes : QMessageBox::No);
            return box->result();
        }
        asker = d;
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(d));
            QVERIFY(clicks::typeInto(d->findChild<QWidget *>("DescrMemo"), "Walked the server room"));
            QVERIFY(clicks::activate(help));
            d->windowHandle()->close();
        }();
        if (d->isVisible())
            d->done(QDialog::Rejected);
        return d->result();
    });
    if (fromDialog) {
        QVERIFY(clicks::activate(m_menu));
        QTest::keyClick(m_menu, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(runner.count(), 2);
    } else {
        asker = m_menu;
        m_kvacct->TimerRunning = 1;
        const auto stopped = qScopeGuard([&] { m_kvacct->TimerRunning = 0; });
        m_menu->showMinimized();
        QVERIFY(clicks::activate(help));
        m_menu->windowHandle()->close();
        QCOMPARE(runner.count(), 1);
        // Up for the question about it, minimised again after.
        QVERIFY(m_menu->isVisible());
        QVERIFY(m_menu->isMinimized());
    }
    QCOMPARE(asked, QStringList(fromDialog ? "Discard Changes?" : "You have Timers running, close anyway?"));
    QCOMPARE(over, asker);
    QVERIFY(askerUp);
    QVERIFY(transientFor && transientFor != help->windowHandle());
    delete help.data();
    m_menu->showNormal();
    m_menu->hide();
}

void TestHelpTopics::sharedTopicScrollsToTheScreensSection()
{
    // One topic serves several small dialogs; F1 on one of them shows its own
    // part of the topic.
    ui::ScriptedMessages messages;
    std::unique_ptr<QObject> dialog(ScreenRegistry::instance().create(QStringLiteral("TSelectHomeViewForm")));
    auto *w = qobject_cast<QWidget *>(dialog.get());
    QVERIFY(w);
    QVERIFY(ui::showHelpFor(w));
    ui::HelpWindow *window = ui::HelpWindow::instance();
    QCOMPARE(window->context(), 34510);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *browser = window->findChild<QTextBrowser *>(QStringLiteral("TopicBrowser"));
    // The part's heading, not the topic's list of parts at its top.
    QTextCursor end(browser->document());
    end.movePosition(QTextCursor::End);
    const QTextCursor heading =
        browser->document()->find(QStringLiteral("Choosing your home view"), end, QTextDocument::FindBackward);
    QVERIFY(!heading.isNull());
    QTRY_VERIFY(browser->viewport()->rect().contains(browser->cursorRect(heading).center()));
    QVERIFY(browser->verticalScrollBar()->value() > 0);
}

int main(int argc, char *argv[])
{
    // Without a window system: a desktop's screen, with windows framed as a
    // window manager frames them, so that there is room beside a dialog and
    // a frame to keep apart, as a person has them.
    QTemporaryDir dir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && dir.isValid()) {
        QFile config(dir.filePath(QStringLiteral("screen.json")));
        if (config.open(QIODevice::WriteOnly)
            && config.write(R"({"windowFrameMargins": true, "screens": [{"name": "desktop", "x": 0, "y": 0,
                "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHelpTopics tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_helptopics.moc"
