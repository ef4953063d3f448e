/*
 * Collects the controls under a widget that answer an Alt+letter, tells whether one answers now,
 * and strips the letter from those a docked screen must give up. mnemonics walks the root and
 * every widget under it, reading the key each kind carries (a buddied label's text, a button's Alt
 * shortcut, a group box title, each tab, each menu bar action). yieldMnemonics first gathers the
 * keys taken by the rest of the window, then walks the screen's own controls, shown ones first,
 * and hands any whose key is already taken to give, which removes the "&" from its text.
 */
#include "platform/ui/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>

#include <algorithm>

namespace ui {

namespace {

// Where the "&" that makes the mnemonic stands, as QKeySequence::mnemonic
// finds it; -1 for none.
qsizetype mnemonicAt(const QString &text)
{
    // A "&&" pair, or an "&" before a non-printable character, is skipped by searching again two
    // places on. In "a&&b&c" the first try at 1 is skipped, the search resumes at 3 and returns 4.
    // A trailing "&" ends the loop with no letter.
    for (qsizetype p = text.indexOf(QLatin1Char('&')); p >= 0 && p + 1 < text.size();
         p = text.indexOf(QLatin1Char('&'), p + 2)) {
        const QChar next = text.at(p + 1);
        if (next != QLatin1Char('&') && next.isPrint())
            return p;
    }
    return -1;
}

// isVisibleTo asks whether w would show once root is shown, so a screen not yet on view can still
// be checked; root itself always counts.
bool isShownIn(const QWidget *w, const QWidget *root)
{
    return w == root || w->isVisibleTo(root);
}

// Only the first kind that matches is changed; a menu-bar title is reached through m.menu, since
// its control is the bar itself.
void give(const Mnemonic &m)
{
    const QString text = withoutMnemonic(m.text);
    if (auto *label = qobject_cast<QLabel *>(m.control)) {
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(m.control)) {
        button->setText(text);
        // The shortcut is cleared only while it is still the yielded key, so a shortcut set
        // outright to another key is kept.
        if (button->shortcut() == m.key)
            button->setShortcut(QKeySequence());
    } else if (auto *box = qobject_cast<QGroupBox *>(m.control)) {
        box->setTitle(text);
    } else if (auto *tabs = qobject_cast<QTabBar *>(m.control)) {
        tabs->setTabText(m.tab, text);
    } else if (m.menu) {
        m.menu->setText(text);
    }
}

} // namespace

QString withoutMnemonic(const QString &text)
{
    const qsizetype at = mnemonicAt(text);
    // Works on a copy and drops just the one "&" found, so escaped pairs stay doubled: in "Save &&
    // &Next" it removes the "&" at 8.
    return at < 0 ? text : QString(text).remove(at, 1);
}

QList<Mnemonic> mnemonics(QWidget *root)
{
    QList<Mnemonic> found;
    // Controls without a letter give an empty key and are never listed.
    const auto add = [&found](QWidget *w, QAction *menu, int tab, const QKeySequence &key, const QString &text) {
        if (!key.isEmpty())
            found.append({w, menu, tab, key, text});
    };
    QList<QWidget *> all{root};
    all += root->findChildren<QWidget *>();
    for (QWidget *w : std::as_const(all)) {
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // Qt gives a label its letter only while it has a buddy.
            if (label->buddy())
                add(w, nullptr, -1, QKeySequence::mnemonic(label->text()), label->text());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // A button's "&" becomes its shortcut; one given outright counts
            // only when it is an Alt+letter as well.
            const QKeySequence key = button->shortcut();
            // Only one chord with exactly Alt counts: Ctrl+S or Alt+Shift+X are left out.
            if (key.count() == 1 && key[0].keyboardModifiers() == Qt::AltModifier)
                add(w, nullptr, -1, key, button->text());
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            add(w, nullptr, -1, QKeySequence::mnemonic(box->title()), box->title());
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            // Every tab is listed with its index, hidden or disabled ones too; answers tells them
            // apart.
            for (int i = 0; i < tabs->count(); ++i)
                add(w, nullptr, i, QKeySequence::mnemonic(tabs->tabText(i)), tabs->tabText(i));
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *a : bar->actions())
                add(w, a, -1, QKeySequence::mnemonic(a->text()), a->text());
        }
    }
    return found;
}

// A menu-bar title or a tab also needs its own action or tab shown and enabled, beyond the bar
// itself.
bool answers(const Mnemonic &m)
{
    if (!m.control->isVisible() || !m.control->isEnabled())
        return false;
    if (m.menu)
        return m.menu->isVisible() && m.menu->isEnabled();
    if (auto *tabs = qobject_cast<QTabBar *>(m.control))
        return tabs->isTabVisible(m.tab) && tabs->isTabEnabled(m.tab);
    return true;
}

void yieldMnemonics(QWidget *screen)
{
    QWidget *window = screen->window();
    QSet<QKeySequence> taken;
    // A screen that is its own window has nothing around it, so only clashes among its own
    // controls are removed.
    if (window != screen) {
        for (const Mnemonic &m : mnemonics(window)) {
            if (m.control == screen || screen->isAncestorOf(m.control) || !isShownIn(m.control, window))
                continue;
            // A menu-bar title claims its key only while its action is shown; other controls claim
            // theirs even when disabled.
            if (!m.menu || m.menu->isVisible())
                taken.insert(m.key);
        }
    }
    QList<Mnemonic> own = mnemonics(screen);
    // Shown controls go before hidden ones, each group keeping its listed order, so the first
    // shown control keeps a letter a hidden one shares.
    std::stable_partition(own.begin(), own.end(),
                          [screen](const Mnemonic &m) { return isShownIn(m.control, screen); });
    // The first control to meet a key claims it and later ones give it up: with the menu bar's
    // "&File" taken, the screen's "&From:" label becomes "From:".
    for (const Mnemonic &m : std::as_const(own)) {
        if (taken.contains(m.key))
            give(m);
        else
            taken.insert(m.key);
    }
}

} // namespace ui
