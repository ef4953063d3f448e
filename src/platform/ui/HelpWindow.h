#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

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
// window) and does not keep the program running once the main window has
// closed. Links inside topics are context numbers, optionally followed by
// "#section"; "Back" returns to the topic shown before.
//
// A modal dialog blocks every window but its own, so help open while one
// runs (asked for in it, or open before it) is tied to that dialog as one
// of its windows: it can be read, scrolled and followed beside it, and it
// stays open when the dialog closes. Moved beside a dialog that lies over
// it, it is narrowed only as far as the room beside that dialog asks, and
// it goes back to the size and place the person gave it once no dialog
// needs that room; a size the person gives it meanwhile becomes theirs.
// A place the person gives it meanwhile becomes theirs as well. Asked for
// in a dialog, it shows beside it without taking the keyboard: the person
// types on into the dialog, and clicks into the help to read with keys.
// The help is never hidden and shown again for that: a window shown again
// races the window manager, which may leave it unmapped, or give it the
// keyboard that the dialog should keep.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    ~HelpWindow() override;
    static constexpr int ContentsContext = 190000;

    static HelpWindow *instance(); // none until help was first asked for
    static HelpWindow *open();
    // The size and place the person gave the help (its client area on the
    // screen), kept while it is closed and opened again, and for the next
    // start; a null rectangle while it has none. A rectangle with no place
    // (top left at or below -1000) gives the help its size alone.
    static QRect ownPlacement();
    static void setOwnPlacement(const QRect &geometry);
    // Shows the topic, scrolled to the part named `section` (an anchor
    // name in the topic) when the topic has one, else at its top.
    void showTopic(int context, const QString &section = QString());
    int context() const { return m_context; }
    // The part of the topic asked for, empty for the whole topic.
    QString section() const { return m_section; }
    QString text() const;
    void back();

protected:
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HelpWindow();
    void display(int context, const QString &section);
    // Goes beside the modal dialog that runs now, or back on its own when
    // none does.
    void followModalDialog(const QWidget *leaving = nullptr);
    void follow(QWidget *dialog);
    void moveBeside(const QWidget *dialog);
    // Sets the help's geometry for the person's own while it stands aside.
    void place(const QRect &geometry);
    void given(const QRect &geometry);
    // Back to the size, and the place where it had one, the person gave it.
    void placeAsOwn();
    // Its geometry, at the place the person gave it where the window
    // manager put it elsewhere as it showed it.
    QRect personsGeometry() const;
    // A size the window system reports that the help was not given: the
    // person's own.
    void takePersonsSize();
    // A place the window system reports, at a size the help was given,
    // that it was not given: the person moved it there.
    void takePersonsPlace();
    // Keeps the person's size and place for the next time help opens.
    void remember() const;
    QMargins frameMargins() const;
    // The geometry moved onto the screen it lies on, frame and all.
    QRect onScreen(const QRect &geometry) const;
    QTextBrowser *m_browser;
    QWidget *m_backButton;
    int m_context = 0;
    QString m_section;
    QList<QPair<int, QString>> m_history;
    QPointer<QWidget> m_dialog; // the modal dialog the help is beside
    // While the help stands aside for a dialog: the geometry the person
    // gave it, whether its place was one (not only where it first showed),
    // and the geometries it was given since, which the window system
    // reports back, perhaps in steps, some time after they were set.
    bool m_aside = false;
    QRect m_own;
    bool m_ownPlace = false;
    QList<QRect> m_given;
    // Shown at least once; placed where the person had it before it
    // opened this time.
    bool m_shown = false;
    // Shown from a dialog: the keyboard the window manager gives the help
    // goes back to the dialog.
    bool m_keyboardToDialog = false;
    void returnKeyboard();
    bool m_placed = false;
    // Shown, and not yet placed by the window manager: it maps the window,
    // then reports the place and size it gave it. Whatever is reported
    // until then is its placing, not the person's move.
    enum class Placing { Done, Unmapped, Mapped };
    Placing m_placing = Placing::Done;
    // Shown on its own at the place the person gave it, and put elsewhere
    // by the window manager (there, while the person has not moved or sized
    // it since): the place kept is still theirs.
    QRect m_shownAt;
    QRect m_placedByManager;
    void placedByManager(const QRect &placed);
    // The person's place as it was before a move was last taken for
    // theirs, and the geometry that move reported.
    struct PlaceTaken
    {
        QPoint own;
        bool ownPlace;
        QRect at;
    };
    std::optional<PlaceTaken> m_placeTaken;
};

// Opens the topic; false (and nothing opens) for context 0 or below.
bool showHelp(int context, const QString &section = QString());
// F1 on `widget`: the active item of an open menu, else the widget and its
// parents up to the first that has a help context. Screens that share a
// topic have a part of it of their own, named after the screen's object
// name; the topic opens there.
bool showHelpFor(QWidget *widget);
// Turns F1 anywhere in the application into showHelpFor.
void installHelpKey();

} // namespace ui
