#include "platform/ui/ReadOnlyBox.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {

namespace {

const char kSignName[] = "ReadOnlyBoxRunsOn";
const char kKeeperName[] = "korvelReadOnlyBox";

// The width the box has for its text: inside its frame and margins, less
// the 2 px the line edit keeps on either side.
QRect textRoom(const QLineEdit *edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    const QRect inner = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    const QMargins tm = edit->textMargins();
    return inner.adjusted(tm.left() + 2, tm.top(), -(tm.right() + 2), -tm.bottom());
}

// Keeps the box at the start of its text, with the sign and the tooltip
// while the text runs on.
class ReadOnlyBox : public QObject
{
public:
    explicit ReadOnlyBox(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        setObjectName(QLatin1String(kKeeperName));
        m_sign = new QLabel(QStringLiteral("\u2026"), edit);
        m_sign->setObjectName(QLatin1String(kSignName));
        // Drawn over the last letters shown, in the box's own colours; the
        // pointer goes through it to the box, whose tooltip it shows.
        m_sign->setAutoFillBackground(true);
        m_sign->setBackgroundRole(QPalette::Base);
        m_sign->setForegroundRole(QPalette::Text);
        m_sign->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_sign->hide();
        edit->installEventFilter(this);
        // Filled anew, even with the text it had (which moves the cursor
        // to the end without a change of text): from its start, whatever
        // put the text in. A person reading on with the keys moves it freely.
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
            if (now != 0 && !m_edit->hasFocus())
                m_edit->setCursorPosition(0);
        });
        connect(edit, &QLineEdit::textChanged, this, [this] {
            m_edit->setCursorPosition(0);
            update();
        });
        edit->setCursorPosition(0);
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::PaletteChange:
                update();
                break;
            case QEvent::FocusOut:
                // Read to its end with the keys, it comes back to its start.
                m_edit->setCursorPosition(0);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void update()
    {
        const bool runsOn = textRunsOn(m_edit);
        const QString tip = runsOn ? m_edit->text() : QString();
        // A tooltip the screen gave the box itself stays.
        if (m_edit->toolTip() == m_tip)
            m_edit->setToolTip(tip);
        m_tip = tip;
        if (!runsOn) {
            m_sign->hide();
            return;
        }
        m_sign->setFont(m_edit->font());
        const QRect room = textRoom(m_edit);
        const QSize size = m_sign->sizeHint();
        const int top = qBound(0, room.center().y() - size.height() / 2 + 1, qMax(0, m_edit->height() - size.height()));
        m_sign->setGeometry(QRect(QPoint(room.right() + 2 - size.width(), top), size));
        m_sign->show();
    }

    QLineEdit *m_edit;
    QLabel *m_sign;
    QString m_tip;
};

} // namespace

void makeReadOnlyBox(QLineEdit *edit)
{
    edit->setReadOnly(true);
    if (!edit->findChild<QObject *>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly))
        new ReadOnlyBox(edit);
}

bool textRunsOn(const QLineEdit *edit)
{
    return edit->fontMetrics().horizontalAdvance(edit->text()) > textRoom(edit).width();
}

} // namespace ui
