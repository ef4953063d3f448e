#include "platform/ui/MaskedEdit.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui {

namespace {

const char kRuleName[] = "korvelMaskedClick";

// Moves the caret of a click back to the first free place of the mask.
class ClickToFreePlace : public QObject
{
public:
    explicit ClickToFreePlace(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        setObjectName(QLatin1String(kRuleName));
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // On the release: the press has put the caret where the click fell
        // (and given the focus), and a drag that selects is left alone.
        if (watched == m_edit && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !m_edit->isReadOnly()
            && !m_edit->hasSelectedText()) {
            const int free = firstFreePlace(m_edit);
            if (free >= 0 && m_edit->cursorPosition() > free)
                m_edit->setCursorPosition(free);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_edit;
};

} // namespace

void setInputMask(QLineEdit *edit, const QString &mask)
{
    if (!edit->findChild<QObject *>(QLatin1String(kRuleName), Qt::FindDirectChildrenOnly))
        new ClickToFreePlace(edit);
    edit->setInputMask(mask);
}

int firstFreePlace(const QLineEdit *edit)
{
    const QString mask = edit->inputMask();
    if (mask.isEmpty())
        return -1;
    // Qt gives the mask back with its blank after ";".
    const int semicolon = mask.lastIndexOf(QLatin1Char(';'));
    const QString places = semicolon > 0 ? mask.left(semicolon) : mask;
    const QChar blank = semicolon > 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QLatin1Char(' ');
    const QString shown = edit->displayText();
    static const QString inputCharacters = QStringLiteral("AaNnXx90Dd#HhBb");
    int position = 0;
    for (int i = 0; i < places.size() && position < shown.size(); ++i) {
        const QChar c = places.at(i);
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!'))
            continue; // a case switch takes no place
        if (c == QLatin1Char('\\')) {
            ++i; // the next character stands for itself
            ++position;
            continue;
        }
        if (inputCharacters.contains(c) && shown.at(position) == blank)
            return position;
        ++position;
    }
    return -1;
}

} // namespace ui
