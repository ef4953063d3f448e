/*
 * Keeps the program's hint timing in two globals. The style reads the pause each time Qt asks for
 * the tooltip wake-up delay, so installHintTiming must run for it to apply. setShowsHints copies
 * the hide pause into a widget once, so later changes reach only widgets set up afterwards. It
 * also gives the widget a shared filter that swallows its tooltips while its property says so.
 */
#include "platform/ui/Hints.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QWidget>

namespace ui {

namespace {

int g_pause = 500;
int g_hidePause = 2500;
const char kNoHints[] = "korvelNoHints";

class HintStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return g_pause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class HintFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true consumes the tooltip event; every other event passes on.
        if (event->type() == QEvent::ToolTip)
            return watched->property(kNoHints).toBool();
        return false;
    }
};

HintFilter *filter()
{
    // One filter for every widget, owned by the application.
    static HintFilter *f = new HintFilter(qApp);
    return f;
}

} // namespace

int hintPause()
{
    return g_pause;
}

void setHintPause(int ms)
{
    g_pause = ms;
}

int hintHidePause()
{
    return g_hidePause;
}

void setHintHidePause(int ms)
{
    g_hidePause = ms;
}

void installHintTiming()
{
    QApplication::setStyle(new HintStyle);
}

void setShowsHints(QWidget *widget, bool on)
{
    widget->setProperty(kNoHints, !on);
    widget->setToolTipDuration(g_hidePause);
    // Removing first keeps a repeated call from installing the filter twice.
    widget->removeEventFilter(filter());
    widget->installEventFilter(filter());
}

bool showsHints(const QWidget *widget)
{
    return !widget->property(kNoHints).toBool();
}

} // namespace ui
