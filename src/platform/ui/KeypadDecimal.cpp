#include "platform/core/RegionalSettings.h"
#include "platform/ui/DateEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The numeric keypad's decimal key types the region's decimal separator,
// whatever the keyboard layout gives it: a person entering an amount on the
// keypad under a decimal comma would otherwise get a point, which the
// field refuses. Only fields typed freely: a masked field has its own
// separators, and a date typed with points is a date, not a number.
class KeypadDecimal : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & Qt::KeypadModifier)
            || (key->key() != Qt::Key_Period && key->key() != Qt::Key_Comma))
            return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit || edit->isReadOnly() || !edit->inputMask().isEmpty() || qobject_cast<ui::DateEdit *>(edit))
            return false;
        const QString separator = RegionalSettings::current().decimalSeparator;
        if (separator.isEmpty() || key->text() == separator)
            return false;
        // Typed as the region's own key, so the field takes it as any
        // other keystroke (selection, length limit, undo).
        QKeyEvent regional(QEvent::KeyPress, separator == QLatin1String(",") ? Qt::Key_Comma : Qt::Key_Period,
                           key->modifiers(), separator, key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(edit, &regional);
        return true;
    }
};

// Installed as every program with widgets starts, tests included.
void installKeypadDecimal()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->installEventFilter(new KeypadDecimal(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installKeypadDecimal)
