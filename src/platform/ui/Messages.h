#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QVector>
#include <exception>

namespace ui {

enum class MsgIcon { None, Information, Warning, Error, Question };

using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;

// One message or question as it was put to the user, and the answer.
struct MessageShown
{
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    Buttons buttons;
    Button defaultButton = QMessageBox::NoButton;
    Button answer = QMessageBox::NoButton;
    // The window it stands over (see Messages::windowConcerned).
    QPointer<QWidget> over;
};

// Every message box and question of the program goes through here, so that
// tests can answer them and read what was said. Texts may use "\r\n" line
// breaks; they are shown as plain text.
namespace Messages {

Button show(const QString &text, const QString &title, MsgIcon icon, Buttons buttons,
            Button defaultButton = QMessageBox::NoButton);

// A box with an OK button only.
void info(const QString &text, const QString &title = QStringLiteral("Info"));
void warning(const QString &text, const QString &title = QStringLiteral("Warning"));
void error(const QString &text, const QString &title = QStringLiteral("Error"));

// "Confirm" with a question mark, Yes and No; true for Yes.
bool confirm(const QString &text, Button defaultButton = QMessageBox::No,
             const QString &title = QStringLiteral("Confirm"));
// "Confirm" with Yes, No and Cancel.
Button askYesNoCancel(const QString &text, Button defaultButton = QMessageBox::Yes,
                      const QString &title = QStringLiteral("Confirm"));

// The window a message stands over: the dialog that runs (which asked
// it), else the window the person works in, else the main window. Never a
// window that is no screen of the program (the help, which only stands
// beside what it explains): a message about the main window asked while
// the help has the keyboard stands over the main window.
QWidget *windowConcerned();

// What the application's default handler shows for an error that reached
// it: the error's text in an error box titled with the application title.
void showUnhandled(const std::exception &e);

} // namespace Messages

// While one exists, no box is shown: each message is recorded and answered
// from the queue, in order; with the queue empty a question gets its default
// button (or its first button when it has none). Not nestable.
class ScriptedMessages
{
public:
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    void queue(Button answer) { m_answers.append(answer); }
    int pendingAnswers() const { return int(m_answers.size()); }

    const QVector<MessageShown> &shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    // The last message; an empty one when nothing was shown.
    MessageShown last() const { return m_shown.isEmpty() ? MessageShown() : m_shown.last(); }
    void clear() { m_shown.clear(); }

private:
    friend Button Messages::show(const QString &, const QString &, MsgIcon, Buttons, Button);
    Button answer(const MessageShown &m);

    QVector<Button> m_answers;
    QVector<MessageShown> m_shown;
};

} // namespace ui
