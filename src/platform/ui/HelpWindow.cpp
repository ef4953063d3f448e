#include "platform/ui/HelpWindow.h"

#include "platform/ui/FormUtils.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace ui {

namespace {

const char kHelpContext[] = "helpContext";
QPointer<HelpWindow> g_window;

// The application-wide F1.
class HelpKeyFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1
            || static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
            return false;
        QWidget *target = qobject_cast<QMenu *>(watched) ? static_cast<QWidget *>(watched)
                                                          : QApplication::focusWidget();
        if (!target)
            target = qobject_cast<QWidget *>(watched);
        return showHelpFor(target);
    }
};

// A screen's part of a shared topic: its object name, else its class name
// without the leading "T".
QString helpSection(const QWidget *screen)
{
    if (!screen->objectName().isEmpty())
        return screen->objectName();
    QString name = QString::fromLatin1(screen->metaObject()->className());
    if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    return name;
}

} // namespace

void setHelpContext(QWidget *widget, int context)
{
    widget->setProperty(kHelpContext, context);
}

int helpContext(const QWidget *widget)
{
    return widget->property(kHelpContext).toInt();
}

void setHelpContext(QAction *action, int context)
{
    action->setProperty(kHelpContext, context);
}

int helpContext(const QAction *action)
{
    return action->property(kHelpContext).toInt();
}

QString helpTopic(int context)
{
    QFile f(QStringLiteral(":/help/%1.html").arg(context));
    if (context <= 0 || !f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    markNotAForm(this);
    setWindowTitle(QStringLiteral("Korvel Project Billing Help"));
    resize(600, 560);

    auto *contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("ContentsBtn"));
    auto *back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("BackBtn"));
    back->setEnabled(false);
    m_backButton = back;
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(ContentsContext); });
    connect(back, &QPushButton::clicked, this, &HelpWindow::back);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("TopicBrowser"));
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        bool ok = false;
        const int n = url.path().toInt(&ok);
        if (ok)
            showTopic(n, url.fragment());
        else if (url.path().isEmpty() && !url.fragment().isEmpty())
            m_browser->scrollToAnchor(url.fragment());
    });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 0);
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
}

HelpWindow *HelpWindow::instance()
{
    return g_window;
}

HelpWindow *HelpWindow::open()
{
    if (!g_window)
        g_window = new HelpWindow;
    return g_window;
}

void HelpWindow::showTopic(int context, const QString &section)
{
    if (m_context > 0 && (context != m_context || section != m_section)) {
        m_history.append({m_context, m_section});
        // Back goes a long way, not without end.
        if (m_history.size() > 100)
            m_history.removeFirst();
    }
    display(context, section);
    followModalDialog();
    show();
    raise();
    activateWindow();
}

void HelpWindow::followModalDialog(const QWidget *leaving)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == leaving || modal == this) {
        // Another dialog may still run beneath the one that leaves.
        modal = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != leaving && w != this && w->isModal() && w->isVisible())
                modal = w;
    }
    // A message put over the help itself is answered before the help is
    // read again; tying the help to a window of its own would make a loop.
    if (modal && (isAncestorOf(modal) || !modal->windowHandle()
                  || (windowHandle() && windowHandle()->isAncestorOf(modal->windowHandle(), QWindow::IncludeTransients))))
        modal = nullptr;
    follow(modal);
}

void HelpWindow::follow(QWidget *dialog)
{
    if (m_dialog != dialog) {
        if (m_dialog)
            m_dialog->removeEventFilter(this);
        m_dialog = dialog;
        if (dialog)
            dialog->installEventFilter(this);
        // A modal dialog lets its transient windows take input, and only
        // those. The tie is made on the windows alone: a new parent widget
        // would hide the help and show it again.
        (void)winId();
        windowHandle()->setTransientParent(dialog ? dialog->windowHandle() : nullptr);
    }
    if (dialog)
        moveBeside(dialog);
}

void HelpWindow::moveBeside(const QWidget *dialog)
{
    // Frames, title bars included. A dialog that has just opened may not be
    // framed yet: its frame will be as wide as the help's own.
    const QMargins ours(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                        frameGeometry().right() - geometry().right(),
                        frameGeometry().bottom() - geometry().bottom());
    const bool dialogFramed = dialog->frameGeometry() != dialog->geometry();
    const QRect other = dialogFramed ? dialog->frameGeometry() : dialog->geometry() + ours;
    const QRect frame = geometry() + ours;
    // Help already beside the dialog stays where the person has it.
    if (isVisible() && !frame.intersects(other))
        return;
    const QScreen *screen = dialog->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const int gap = 4;
    const int right = room.right() - other.right() - gap;
    const int left = other.left() - room.left() - gap;
    // On the side with room for the whole help, else on the wider side,
    // narrowed to it as far as the help can still be read.
    const int readable = qMax(minimumSizeHint().width(), 280) + ours.left() + ours.right();
    int width = frame.width();
    const bool onRight = right >= width || (left < width && right >= left);
    width = qMax(qMin(width, onRight ? right : left), qMin(readable, width));
    int x = onRight ? other.right() + 1 + gap : other.left() - gap - width;
    x = qBound(room.left(), x, room.right() + 1 - width);
    const int height = qMin(frame.height(), room.height());
    const int top = isVisible() ? frame.top() : other.top();
    const int y = qBound(room.top(), top, room.bottom() + 1 - height);
    setGeometry(QRect(x, y, width, height) - ours);
    // Not left beneath the window the dialog was opened from; it does not
    // overlap the dialog, and raising it does not give it the keyboard.
    if (isVisible())
        raise();
}

bool HelpWindow::event(QEvent *event)
{
    // A dialog opening modally blocks this window: go beside it once it
    // runs (moving a window while the dialog is still being shown would
    // disturb its showing).
    if (event->type() == QEvent::WindowBlocked)
        QTimer::singleShot(0, this, [this] {
            if (!isVisible())
                return;
            followModalDialog();
            // The dialog that opened keeps the keyboard: the person types
            // into it, not into the help beside it.
            if (m_dialog && isActiveWindow())
                m_dialog->activateWindow();
        });
    return QWidget::event(event);
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog closing: help goes on beside the dialog that opened it, or
    // on its own.
    if (watched == m_dialog && event->type() == QEvent::Hide && !m_dialog->isVisible())
        followModalDialog(m_dialog);
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::back()
{
    if (m_history.isEmpty())
        return;
    const auto [context, section] = m_history.takeLast();
    display(context, section);
}

void HelpWindow::display(int context, const QString &section)
{
    m_context = context;
    m_section = section;
    m_backButton->setEnabled(!m_history.isEmpty());
    QString html = helpTopic(context);
    if (html.isEmpty())
        html = QStringLiteral("<h2>Help</h2><p>There is no help topic for this screen yet.</p>"
                              "<p><a href=\"190000\">Contents</a></p>");
    m_browser->setHtml(html);
    // The document is laid out for the window's width only once it shows:
    // scroll when that has happened.
    if (!section.isEmpty()) {
        m_browser->scrollToAnchor(section);
        QTimer::singleShot(0, m_browser, [browser = m_browser, section] { browser->scrollToAnchor(section); });
    }
}

QString HelpWindow::text() const
{
    return m_browser->toPlainText();
}

bool showHelp(int context, const QString &section)
{
    if (context <= 0)
        return false;
    HelpWindow::open()->showTopic(context, section);
    return true;
}

bool showHelpFor(QWidget *widget)
{
    if (auto *menu = qobject_cast<QMenu *>(widget)) {
        if (QAction *a = menu->activeAction(); a && helpContext(a) > 0)
            return showHelp(helpContext(a));
        widget = menu->parentWidget();
    }
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (helpContext(w) > 0)
            return showHelp(helpContext(w), helpSection(w));
    return false;
}

void installHelpKey()
{
    static HelpKeyFilter *filter = nullptr;
    if (!filter) {
        filter = new HelpKeyFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace ui
