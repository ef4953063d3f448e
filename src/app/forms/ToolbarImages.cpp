/*
 * Paints every toolbar and outlook-bar picture at run time as a 32 by 32 pixmap. image() sends the
 * two timer indices to clock(), which paints a dial. Every other index goes to badge(), and
 * image() paints that badge's letters on a rounded square of its colour. No state is kept, so each
 * call paints a new icon.
 */
#include "app/forms/ToolbarImages.h"

#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace toolbarimages {

namespace {

// text always points at a string literal, so a Badge returned by value stays valid after badge()
// returns.
struct Badge
{
    const char *text;
    QColor color;
};

Badge badge(int index)
{
    switch (index) {
    case Clients: return {"Cl", QColor(40, 110, 200)};
    case Projects: return {"Pr", QColor(60, 150, 90)};
    case Employees: return {"Em", QColor(150, 90, 180)};
    case Vendors: return {"Ve", QColor(190, 120, 40)};
    case Contacts: return {"Co", QColor(70, 140, 160)};
    case TimeLogs: return {"TL", QColor(30, 90, 160)};
    case WeeklyLogs: return {"Wk", QColor(100, 100, 110)};
    case EmployeeExpenses: return {"EE", QColor(170, 70, 70)};
    case VendorExpenses: return {"VE", QColor(170, 110, 60)};
    case Invoices: return {"In", QColor(30, 70, 150)};
    case CheckBook: return {"$", QColor(40, 130, 60)};
    case Payroll: return {"Pay", QColor(100, 100, 110)};
    case ClientHome: return {"H", QColor(200, 140, 30)};
    case UnbilledRecap: return {"Ub", QColor(120, 80, 160)};
    case EmployeeTime: return {"ET", QColor(150, 90, 180)};
    case ClientTime: return {"CT", QColor(40, 110, 200)};
    case ClientAr: return {"AR", QColor(180, 60, 60)};
    case HelpContents: return {"?", QColor(50, 120, 190)};
    case Exit: return {"X", QColor(120, 120, 120)};
    // Indices with no case, such as 19, 20 and 22 to 24, which lie between Exit and the timer
    // pictures, get a grey square with no letters.
    default: return {"", QColor(140, 140, 140)};
    }
}

QPixmap clock(int minutes, const QColor &rim)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rim, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(16, 9));
    // The red hand's angle in radians, clockwise from twelve. 15 minutes gives pi/2, so the hand
    // ends at (26, 16) and points right. 45 gives 3pi/2 and (6, 16), pointing left. The cosine is
    // subtracted because pixmap y grows downward.
    const qreal a = minutes / 60.0 * 2 * M_PI;
    p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(16 + qSin(a) * 10, 16 - qCos(a) * 10));
    return pm;
}

} // namespace

QIcon image(int index)
{
    if (index == Timer)
        return QIcon(clock(15, QColor(40, 110, 200)));
    if (index == TimerBlink)
        return QIcon(clock(45, QColor(220, 60, 40)));
    const Badge b = badge(index);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(b.color);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    // "Pay", the only three-letter text, is drawn at 10 pixels so it fits the 28-pixel square; one
    // or two letters use 13.
    f.setPixelSize(qstrlen(b.text) > 2 ? 10 : 13);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QString::fromLatin1(b.text));
    return QIcon(pm);
}

} // namespace toolbarimages
