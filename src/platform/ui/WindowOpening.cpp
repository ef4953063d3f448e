#include "platform/ui/WindowOpening.h"

#include "platform/ui/DefaultButton.h"
#include "platform/ui/FormUtils.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace ui {

namespace {

bool canTakeFocus(const QWidget *w, const QWidget *window)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) && !w->focusProxy();
}

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

bool isEntryField(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return !m->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    if (qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w))
        return false;
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QAbstractItemView *>(w);
}

QWidget *firstEntryField(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && canTakeFocus(w, window) && isEntryField(w))
            return w;
    return nullptr;
}

void focusFirstField(QWidget *window)
{
    if (window->focusWidget())
        return;
    QWidget *field = firstEntryField(window);
    if (!field)
        return;
    field->setFocus(Qt::TabFocusReason);
    // A window that is not active yet gives the field the focus only when it
    // becomes active, and that focus does not select: select now, so the
    // first keys replace what the field holds (a masked "__:__" included).
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->selectAll();
}

void focusForTyping(QWidget *field)
{
    field->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->selectAll();
}

void centreOnMainWindow(QWidget *window)
{
    QWidget *main = mainWindow();
    QScreen *screen = main ? main->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect over = main ? main->frameGeometry() : screen->availableGeometry();
    // The size it will show at: what it was given, else what showing it
    // would make it.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    QRect r(QPoint(), window->size());
    r.moveCenter(over.center());
    const QRect room = screen->availableGeometry();
    r.moveLeft(qBound(room.left(), r.left(), qMax(room.left(), room.right() - r.width())));
    r.moveTop(qBound(room.top(), r.top(), qMax(room.top(), room.bottom() - r.height())));
    window->move(r.topLeft());
}

namespace {

// A title bar's height as a window manager draws one: the style's, or a
// common one where the style's is smaller.
int titleBarHeight(const QWidget *window)
{
    return qMax(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 22);
}

} // namespace

int captionWidth(const QWidget *window)
{
    QFont font = window->font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(window->windowTitle());
    // The icon at the left; minimize, maximize and close at the right (a
    // window manager shows them whatever the window asks); the gaps around.
    const int button = titleBarHeight(window);
    return text + 4 * button + 24;
}

QPoint placeClearOf(const QRect &wanted, const QList<QRect> &open, const QRect &room, int step)
{
    // Clear of every title bar: each window beneath can be told and taken.
    const auto clear = [&](const QRect &r) {
        return std::none_of(open.cbegin(), open.cend(), [&](const QRect &o) {
            return r.intersects(QRect(o.topLeft(), QSize(o.width(), step)));
        });
    };
    const auto fitted = [&](QPoint at) {
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() + 1 - wanted.width())));
        at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() + 1 - wanted.height())));
        return at;
    };
    if (step <= 0)
        return wanted.topLeft();
    // Down and right from the wanted place, then from the room's corner.
    for (const QPoint start : {wanted.topLeft(), room.topLeft()}) {
        QPoint before(INT_MIN, INT_MIN);
        for (QPoint at = fitted(start); at != before; at = fitted(at + QPoint(step, step))) {
            if (clear(QRect(at, wanted.size())))
                return at;
            before = at;
        }
    }
    // No place clear (a crowded screen): a step on from the window opened
    // last, so that no two stack exactly and the newest is still told
    // apart; wrapping to the room's edge where the step leaves it.
    if (open.isEmpty())
        return wanted.topLeft();
    const auto taken = [&](QPoint at) {
        return std::any_of(open.cbegin(), open.cend(), [&](const QRect &o) { return o.topLeft() == at; });
    };
    const auto wrapped = [&](QPoint at) {
        if (at.x() + wanted.width() > room.right() + 1)
            at.setX(room.left());
        if (at.y() + wanted.height() > room.bottom() + 1)
            at.setY(room.top());
        return fitted(at);
    };
    QPoint at = wrapped(open.last().topLeft() + QPoint(step, step));
    // Each window stands at most once on a step's place: past as many steps
    // as there are windows one is free.
    for (qsizetype tries = 0; taken(at) && tries < open.size(); ++tries)
        at = wrapped(at + QPoint(step, step));
    return at;
}

namespace {

// Hides a window owned by the main window as the main window frees what it
// owns, just before the window itself goes. A window freed while shown
// hands the keyboard on only once its own part is gone: its fields would
// report being left to a screen whose data modules are already freed.
// Made just before the window is given to the main window, it is freed
// just before it (children go in the order they came).
class HideBeforeFreed : public QObject
{
public:
    HideBeforeFreed(QWidget *window, QWidget *main) : QObject(main), m_window(window)
    {
        connect(window, &QObject::destroyed, this, &QObject::deleteLater);
    }
    ~HideBeforeFreed() override
    {
        if (m_window)
            m_window->hide();
    }

private:
    QPointer<QWidget> m_window;
};

// Owned by the main window, a window stays in front of it: the window
// manager keeps a transient window above the one it belongs to. Qt makes
// only a dialog's window transient for its parent's (a plain window's
// transient parent it does not tell the window manager), and asks for no
// skipping of the task list for it. It keeps the buttons it has.
void ownByMainWindow(QWidget *window, QWidget *main)
{
    if (!main || window == main || window->parentWidget())
        return;
    new HideBeforeFreed(window, main);
    const Qt::WindowFlags flags = window->windowFlags();
    window->setParent(main, (flags & ~Qt::WindowType_Mask) | Qt::Dialog);
}

// Which window of its own opened after which.
constexpr const char *OpenedAsNumber = "korvelOpenedAs";

// Clear of the windows of their own already open, so that each is seen.
void placeClearOfOpenWindows(QWidget *window, const QWidget *main)
{
    const QScreen *screen = main ? main->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    // A window not shown yet has no frame: it will have one like the main
    // window's.
    const QMargins frame = main ? QMargins(main->geometry().left() - main->frameGeometry().left(),
                                           main->geometry().top() - main->frameGeometry().top(),
                                           main->frameGeometry().right() - main->geometry().right(),
                                           main->frameGeometry().bottom() - main->geometry().bottom())
                                : QMargins();
    const QRect wanted(window->pos(), window->size().grownBy(frame));
    // In the order they opened, the newest last (the application's list of
    // windows keeps no order).
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w != main && w->isVisible() && !isNotAForm(w)
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            shown << w;
    std::stable_sort(shown.begin(), shown.end(), [](const QWidget *a, const QWidget *b) {
        return a->property(OpenedAsNumber).toLongLong() < b->property(OpenedAsNumber).toLongLong();
    });
    QList<QRect> open;
    for (const QWidget *w : std::as_const(shown))
        open << w->frameGeometry();
    const int step = qMax(frame.top(), titleBarHeight(window));
    window->move(placeClearOf(wanted, open, screen->availableGeometry(), step));
    static qint64 opened = 0;
    window->setProperty(OpenedAsNumber, ++opened);
}

} // namespace

namespace {

// A strut as wide as the caption needs, in a layout that sizes its window.
void addCaptionRoom(QWidget *window, QLayout *layout)
{
    const QMargins margins = layout->contentsMargins();
    auto *room = new QSpacerItem(captionWidth(window) - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                                 QSizePolicy::Fixed);
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addItem(room, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
    else
        layout->addItem(room);
}

} // namespace

void widenForCaption(QWidget *window)
{
    const int need = captionWidth(window);
    if (window->width() >= need)
        return;
    QLayout *layout = window->layout();
    if (layout) {
        // A layout that fixes its window's size (a message box's own sizing
        // too) takes room only from what it holds.
        addCaptionRoom(window, layout);
        layout->activate();
    }
    if (window->width() < need)
        window->resize(qMin(need, window->maximumWidth()), window->height());
}

namespace {

// Every dialog and window of its own, however it is opened, is widened as
// it first shows where its caption would not read whole: the size it opens
// at is then its own from there on.
class CaptionOnShow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Dialog || type == Qt::Window) && !qobject_cast<QMainWindow *>(w)
            && !w->windowTitle().isEmpty())
            widenForCaption(w);
        return false;
    }
};

// Installed as every program with widgets starts, tests included.
void installCaptionOnShow()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->installEventFilter(new CaptionOnShow(app));
    // Return presses a dialog's own default, or nothing: set up here, where
    // every program with widgets is sure to set it up.
    installDefaultButtonRule();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installCaptionOnShow)

void showWindow(QWidget *window)
{
    if (!window->isVisible()) {
        QWidget *main = mainWindow();
        ownByMainWindow(window, main);
        centreOnMainWindow(window);
        placeClearOfOpenWindows(window, main);
        focusFirstField(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ui
