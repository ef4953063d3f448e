/*
 * Routes every message box of the program through Messages::show, which the info, warning, error,
 * confirm and askYesNoCancel wrappers call with a fixed icon and fixed buttons. While a
 * ScriptedMessages object exists, g_script points to it, and show hands each message to it instead
 * of opening a box. The script records the message and returns the next queued answer. Otherwise
 * show runs a modal QMessageBox over the window that windowConcerned picks, and only one
 * ScriptedMessages may exist at a time.
 */
#include "platform/ui/Messages.h"

#include "platform/core/Errors.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QMainWindow>

namespace ui {

namespace {

ScriptedMessages *g_script = nullptr;

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The order sets which button wins: Yes|No gives Yes, and No|Cancel gives No. No buttons at all
// gives NoButton.
Button firstButton(Buttons buttons)
{
    for (Button b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                     QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

} // namespace

ScriptedMessages::ScriptedMessages()
{
    Q_ASSERT(!g_script);
    g_script = this;
}

ScriptedMessages::~ScriptedMessages()
{
    g_script = nullptr;
}

// With no answers queued, the message's default button answers. If there is none, the first of its
// buttons answers, so Yes|No with no default gives Yes.
Button ScriptedMessages::answer(const MessageShown &m)
{
    MessageShown rec = m;
    if (!m_answers.isEmpty())
        rec.answer = m_answers.takeFirst();
    else
        rec.answer = m.defaultButton != QMessageBox::NoButton ? m.defaultButton : firstButton(m.buttons);
    m_shown.append(rec);
    return rec.answer;
}

namespace Messages {

// The first choice is a modal dialog, then the active window, then the first visible main window.
// A window that isNotAForm marks is skipped at each step, and the result is null when none
// qualifies.
QWidget *windowConcerned()
{
    const auto screen = [](QWidget *w) { return w && !isNotAForm(w->window()) ? w->window() : nullptr; };
    if (QWidget *dialog = screen(QApplication::activeModalWidget()))
        return dialog;
    if (QWidget *active = screen(QApplication::activeWindow()))
        return active;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible() && !isNotAForm(w))
            return w;
    return nullptr;
}

Button show(const QString &text, const QString &title, MsgIcon icon, Buttons buttons, Button defaultButton)
{
    MessageShown m{text, title, icon, buttons, defaultButton, QMessageBox::NoButton, windowConcerned()};
    if (g_script)
        return g_script->answer(m);

    QString shownText = text;
    shownText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A window minimised (closed from a taskbar) comes up for the question
    // about it, and goes back down after.
    const QPointer<QWidget> over = m.over;
    const bool minimised = over && over->isMinimized();
    if (minimised)
        over->setWindowState(over->windowState() & ~Qt::WindowMinimized);
    QMessageBox box(boxIcon(icon), title, shownText, buttons, over);
    // The box shows plain text, so any markup in a message prints as it stands.
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    execModal(&box);
    // `over` is checked again because the window may have been destroyed while the box ran, which
    // clears the QPointer.
    if (minimised && over)
        over->setWindowState(over->windowState() | Qt::WindowMinimized);
    const Button clicked = box.standardButton(box.clickedButton());
    // A Yes|No|Cancel box closed by Escape answers Cancel, and a Yes|No box answers No.
    if (clicked != QMessageBox::NoButton)
        return clicked;
    // Closed by Escape or the close box: the escape button's answer.
    return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
           : buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                 : firstButton(buttons);
}

void info(const QString &text, const QString &title)
{
    show(text, title, MsgIcon::Information, QMessageBox::Ok);
}

void warning(const QString &text, const QString &title)
{
    show(text, title, MsgIcon::Warning, QMessageBox::Ok);
}

void error(const QString &text, const QString &title)
{
    show(text, title, MsgIcon::Error, QMessageBox::Ok);
}

bool confirm(const QString &text, Button defaultButton, const QString &title)
{
    return show(text, title, MsgIcon::Question, QMessageBox::Yes | QMessageBox::No, defaultButton)
           == QMessageBox::Yes;
}

Button askYesNoCancel(const QString &text, Button defaultButton, const QString &title)
{
    return show(text, title, MsgIcon::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                defaultButton);
}

void showUnhandled(const std::exception &e)
{
    // A KorvelError supplies its own message. Any other exception's what() is read as local 8-bit
    // text, and the box is titled with the application name.
    const auto *k = dynamic_cast<const KorvelError *>(&e);
    const QString text = k ? k->message() : QString::fromLocal8Bit(e.what());
    error(text, QApplication::applicationName());
}

} // namespace Messages

} // namespace ui
