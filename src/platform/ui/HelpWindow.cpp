#include "platform/ui/HelpWindow.h"

#include "platform/ui/FormUtils.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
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

#include <algorithm>
#include <xcb/xcb.h>

namespace ui {

namespace {

const char kHelpContext[] = "helpContext";
QPointer<HelpWindow> g_window;
// The person's size and place for the help, kept past its closing; whether
// the place is one (else the size alone).
QRect g_own;
bool g_ownPlace = false;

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

    // Opened again (or at the next start): as the person had it.
    if (g_own.isValid()) {
        if (g_ownPlace) {
            setGeometry(onScreen(g_own));
            m_placed = true;
        } else {
            resize(g_own.size());
        }
    }
}

HelpWindow::~HelpWindow()
{
    remember();
}

QRect HelpWindow::ownPlacement()
{
    if (g_window)
        g_window->remember();
    if (!g_own.isValid())
        return QRect();
    return g_ownPlace ? g_own : QRect(QPoint(-1000, -1000), g_own.size());
}

void HelpWindow::setOwnPlacement(const QRect &geometry)
{
    g_own = geometry.isValid() ? geometry : QRect();
    g_ownPlace = g_own.isValid() && g_own.top() > -1000 && g_own.left() > -1000;
}

void HelpWindow::remember() const
{
    if (m_aside) {
        g_own = m_own;
        g_ownPlace = m_ownPlace;
    } else if (m_shown) {
        g_own = personsGeometry();
        g_ownPlace = true;
    }
}

void HelpWindow::closeEvent(QCloseEvent *event)
{
    remember();
    QWidget::closeEvent(event);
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
    // An X window manager places a window it maps where its own rules say,
    // which may be elsewhere than the place given.
    if (!isVisible() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_placing = Placing::Unmapped;
        m_shownAt = geometry();
    }
    if (m_dialog) {
        // Asked for in a dialog: the help shows beside it, and the person
        // types on into the dialog.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        raise();
        // A window manager may give a window it maps the keyboard all the
        // same: it goes back to the dialog, once.
        m_keyboardToDialog = true;
        QTimer::singleShot(1000, this, [this] { m_keyboardToDialog = false; });
        if (isActiveWindow())
            returnKeyboard();
    } else {
        show();
        raise();
        activateWindow();
    }
    m_shown = true;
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
    else
        placeAsOwn();
}

QMargins HelpWindow::frameMargins() const
{
    return QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                    frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
}

void HelpWindow::moveBeside(const QWidget *dialog)
{
    // Frames, title bars included. A dialog that has just opened may not be
    // framed yet: its frame will be as wide as the help's own.
    QMargins ours = frameMargins();
    // Help not framed yet (opened from the dialog) will be framed as the
    // dialog is.
    if (ours.isNull() && dialog->frameGeometry() != dialog->geometry()) {
        const QRect f = dialog->frameGeometry(), g = dialog->geometry();
        ours = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    const auto frameOf = [&](const QWidget *w) {
        return w->frameGeometry() != w->geometry() ? w->frameGeometry() : w->geometry() + ours;
    };
    // What the help keeps clear of: this dialog and those that run beneath
    // it. It goes beside this one and those beneath that it lies over (a
    // question over the dialog that asks it).
    QRect other = frameOf(dialog);
    QList<QRect> dialogs{other};
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != dialog && w != this && w->isModal() && w->isVisible())
            dialogs << frameOf(w);
    for (bool grown = true; grown;) {
        grown = false;
        for (const QRect &d : std::as_const(dialogs))
            if (d.intersects(other) && !other.contains(d)) {
                other |= d;
                grown = true;
            }
    }
    const auto clear = [&](const QRect &r) {
        return std::none_of(dialogs.cbegin(), dialogs.cend(), [&](const QRect &d) { return d.intersects(r); });
    };
    const QRect frame = geometry() + ours;
    // The help as the person has it: its size, and its place once it has
    // been on the screen. Where that is clear of the dialogs, it goes (back)
    // there.
    const QRect own = (m_aside ? m_own : geometry()) + ours;
    if ((m_aside ? m_ownPlace : isVisible() || m_placed) && clear(own)) {
        placeAsOwn();
        return;
    }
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
    int width = own.width();
    const bool onRight = right >= width || (left < width && right >= left);
    width = qMax(qMin(width, onRight ? right : left), qMin(readable, width));
    int x = onRight ? other.right() + 1 + gap : other.left() - gap - width;
    x = qBound(room.left(), x, room.right() + 1 - width);
    const int height = qMin(own.height(), room.height());
    const int top = isVisible() ? frame.top() : other.top();
    const int y = qBound(room.top(), top, room.bottom() + 1 - height);
    const QRect beside(x, y, width, height);
    // Help already clear of the dialogs stays where the person has it,
    // unless beside this dialog it gets back more of its own size.
    if (isVisible() && clear(frame)
        && (frame.size() == own.size() || !clear(beside) || beside.width() <= frame.width()))
        return;
    place(beside - ours);
    // Not left beneath the window the dialog was opened from; it does not
    // overlap the dialog, and raising it does not give it the keyboard.
    if (isVisible())
        raise();
}

void HelpWindow::place(const QRect &rect)
{
    if (!m_aside) {
        m_aside = true;
        m_own = personsGeometry();
        m_placedByManager = QRect();
        m_placeTaken.reset();
        m_ownPlace = isVisible() || m_placed;
        m_given = {m_own};
    }
    // The window system reports each size given, perhaps after the next
    // was given: none of them is the person's.
    given(rect);
    setGeometry(rect);
}

void HelpWindow::given(const QRect &rect)
{
    m_given.append(rect);
    if (m_given.size() > 8)
        m_given.removeAt(1);
}

QRect HelpWindow::personsGeometry() const
{
    QRect r = geometry();
    if (!m_placedByManager.isNull())
        r.moveTopLeft(m_shownAt.topLeft());
    return r;
}

void HelpWindow::placeAsOwn()
{
    if (!m_aside)
        return;
    m_aside = false;
    QRect target = m_own;
    if (!m_ownPlace)
        target.moveTopLeft(geometry().topLeft());
    m_given.clear();
    target = onScreen(target);
    if (target != geometry())
        setGeometry(target);
}

QRect HelpWindow::onScreen(const QRect &geometry) const
{
    // Where there is room: on the screen, frame and all.
    const QMargins ours = frameMargins();
    QRect frame = geometry + ours;
    const QScreen *s = isVisible() ? screen() : QGuiApplication::screenAt(geometry.topLeft());
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (s) {
        const QRect room = s->availableGeometry();
        frame.setSize(frame.size().boundedTo(room.size()));
        frame.moveLeft(qBound(room.left(), frame.left(), room.right() + 1 - frame.width()));
        frame.moveTop(qBound(room.top(), frame.top(), room.bottom() + 1 - frame.height()));
    }
    return frame - ours;
}

void HelpWindow::takePersonsPlace()
{
    // Moved, not resized: a window manager that resizes a window may move
    // it as well, and that place is not the person's. Nor is the place a
    // window manager moves it to where the one it was given lies partly off
    // the screen, frame and all: that is the given place brought onto it.
    // (However soon after its placing, a move elsewhere is the person's.)
    const QRect now = geometry();
    const auto any = [&](auto same) { return std::any_of(m_given.cbegin(), m_given.cend(), same); };
    if (any([&](const QRect &r) { return r != now && onScreen(r) == now; })) {
        given(now);
        return;
    }
    if (any([&](const QRect &r) { return r.size() == now.size(); })
        && !any([&](const QRect &r) { return r.topLeft() == now.topLeft(); })) {
        m_placeTaken = {m_own.topLeft(), m_ownPlace, now};
        m_own.moveTopLeft(now.topLeft());
        m_ownPlace = true;
        given(now);
    }
}

void HelpWindow::takePersonsSize()
{
    // A size it was not given. Its place is not taken so: a window manager
    // moves a window it resizes to keep it on the screen.
    const QSize now = size();
    if (std::none_of(m_given.cbegin(), m_given.cend(), [&](const QRect &r) { return r.size() == now; })) {
        m_own.setSize(now);
        // A window manager that gives a window the person's size moves it
        // to keep it on the screen, and may report that move before the
        // size: the place taken from it just before is not theirs.
        if (m_placeTaken && m_placeTaken->at.topLeft() == geometry().topLeft()
            && std::any_of(m_given.cbegin(), m_given.cend(), [&](const QRect &r) {
                   return r != m_placeTaken->at && r.topLeft() != geometry().topLeft()
                          && onScreen(QRect(r.topLeft(), now)).topLeft() == geometry().topLeft();
               })) {
            m_own.moveTopLeft(m_placeTaken->own);
            m_ownPlace = m_placeTaken->ownPlace;
        }
        given(geometry());
    }
    m_placeTaken.reset();
}

void HelpWindow::returnKeyboard()
{
    m_keyboardToDialog = false;
    QTimer::singleShot(0, this, [dialog = m_dialog] {
        if (dialog && dialog->isVisible())
            dialog->activateWindow();
    });
}

bool HelpWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_keyboardToDialog && m_dialog)
        returnKeyboard();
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
    const bool moveOrSize = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    if (moveOrSize && !event->spontaneous()) {
        // Placed by the program while the window manager places it: the
        // place it was given.
        if (m_placing != Placing::Done)
            m_shownAt = geometry();
    } else if (moveOrSize && m_placing != Placing::Done) {
        // The window manager placing the help as it shows it.
        if (m_aside)
            given(geometry());
    } else if (moveOrSize && !m_aside) {
        // Moved or sized by the person while it stands on its own.
        if (geometry() != m_placedByManager)
            m_placedByManager = QRect();
    } else if (event->type() == QEvent::Resize) {
        // Resized by the person (through the window manager) while it
        // stands aside: that is the size they want it at.
        takePersonsSize();
    } else if (event->type() == QEvent::Move) {
        // Moved by the person while it stands aside: their place.
        takePersonsPlace();
    }
    return QWidget::event(event);
}

bool HelpWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // Seen before the application takes the event in. The window manager
    // places the window as it maps it: what it reports before the map, and
    // with it (its own report of where it put it, a ConfigureNotify it
    // sends, ICCCM 4.1.5), is its placing; what comes after is the person's.
    if (m_placing != Placing::Done && eventType == "xcb_generic_event_t") {
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            if (m_placing == Placing::Unmapped) {
                m_placing = Placing::Mapped;
                // The events that came with the map are taken in first.
                QTimer::singleShot(0, this, [this] {
                    if (m_placing == Placing::Mapped)
                        placedByManager(geometry());
                });
            }
            break;
        case XCB_CONFIGURE_NOTIFY:
            if ((e->response_type & 0x80) && m_placing == Placing::Mapped) {
                const auto *c = static_cast<const xcb_configure_notify_event_t *>(message);
                const qreal ratio = devicePixelRatioF();
                placedByManager(QRect(qRound(c->x / ratio), qRound(c->y / ratio), qRound(c->width / ratio),
                                      qRound(c->height / ratio)));
            }
            break;
        default:
            break;
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void HelpWindow::placedByManager(const QRect &placed)
{
    m_placing = Placing::Done;
    // Beside a dialog: a place it was given, which the application may yet
    // take in as a move. On its own: the place kept is still the one the
    // person gave it.
    if (m_aside)
        given(placed);
    else if (m_placed && placed.topLeft() != m_shownAt.topLeft())
        m_placedByManager = placed;
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog closing: help goes on beside the dialog that opened it, or
    // on its own, at its own size and place.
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
