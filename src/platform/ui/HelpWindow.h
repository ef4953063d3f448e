#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QTextBrowser;

namespace ui {

// Screens, and menu items, carry the number of their help topic; F1 opens
// the topic of the focused control's nearest screen that has one.
void setHelpContext(QWidget *widget, int context);
int helpContext(const QWidget *widget);
void setHelpContext(QAction *action, int context);
int helpContext(const QAction *action);

// The bundled topic for a help context, as HTML; empty when there is none.
QString helpTopic(int context);

// The one help window: shows the bundled topics, opened on a context
// number. It is not a screen of the program (it does not count as an open
// window).
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    static HelpWindow *instance(); // none until help was first asked for
    static HelpWindow *open();
    void showTopic(int context);
    int context() const { return m_context; }
    QString text() const;

private:
    HelpWindow();
    QTextBrowser *m_browser;
    int m_context = 0;
};

// Opens the topic; false (and nothing opens) for context 0 or below.
bool showHelp(int context);
// F1 on `widget`: the active item of an open menu, else the widget and its
// parents up to the first that has a help context.
bool showHelpFor(QWidget *widget);
// Turns F1 anywhere in the application into showHelpFor.
void installHelpKey();

} // namespace ui
