#include "platform/ui/DefaultButton.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace ui {

namespace {

// The program's dialogs, a plain QDialog among them; Qt's own (QMessageBox,
// QFileDialog, QPrintDialog...) set their defaults themselves.
bool isProgramDialog(const QDialog *dialog)
{
    const QMetaObject *meta = dialog->metaObject();
    if (meta == &QDialog::staticMetaObject)
        return true;
    const char *name = meta->className();
    return !(name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z');
}

class DefaultButtonRule : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::Show) {
            // Before the dialog picks a default of its own, which it does
            // just after it is shown.
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow() && isProgramDialog(dialog))
                keepOwnDefaultButton(dialog);
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
                return false;
            if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
                return false;
            // A button that is no automatic default would pass Return on to
            // its dialog's default: the person pressing it on this button
            // means this one.
            auto *button = qobject_cast<QPushButton *>(watched);
            if (!button || button->autoDefault() || button->isDefault() || !button->hasFocus()
                || !button->isEnabled() || !qobject_cast<QDialog *>(button->window()))
                return false;
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        return false;
    }
};

} // namespace

void keepOwnDefaultButton(QDialog *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->window() == dialog && !button->isDefault())
            button->setAutoDefault(false);
}

void installDefaultButtonRule()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->installEventFilter(new DefaultButtonRule(app));
}

} // namespace ui
