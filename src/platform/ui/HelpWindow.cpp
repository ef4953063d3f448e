#include "platform/ui/HelpWindow.h"

#include "platform/ui/FormUtils.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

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
    markNotAForm(this);
    setWindowTitle(QStringLiteral("Korvel Project Billing Help"));
    resize(520, 480);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("TopicBrowser"));
    m_browser->setOpenLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        bool ok = false;
        const int n = url.toString().toInt(&ok);
        if (ok)
            showTopic(n);
    });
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

void HelpWindow::showTopic(int context)
{
    m_context = context;
    QString html = helpTopic(context);
    if (html.isEmpty())
        html = QStringLiteral("<h2>Help</h2><p>There is no help topic for this screen yet.</p>"
                              "<p><a href=\"190000\">Contents</a></p>");
    m_browser->setHtml(html);
    show();
    raise();
    activateWindow();
}

QString HelpWindow::text() const
{
    return m_browser->toPlainText();
}

bool showHelp(int context)
{
    if (context <= 0)
        return false;
    HelpWindow::open()->showTopic(context);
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
            return showHelp(helpContext(w));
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
