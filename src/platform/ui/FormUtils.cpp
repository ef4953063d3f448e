#include "platform/ui/FormUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace {

const char kDockedProperty[] = "korvelDockedForm";
const char kNotAFormProperty[] = "korvelNotAForm";
const char kClassNameProperty[] = "korvelClassName";
const char kCoveredProperty[] = "korvelCoveredForm";

QVector<int> columnWidths(QTableView *grid)
{
    QVector<int> widths;
    const int n = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < n; ++c)
        widths.append(grid->isColumnHidden(c) ? 0 : grid->columnWidth(c));
    return widths;
}

void applyWidths(QTableView *grid, const QVector<int> &before, const QVector<int> &after)
{
    for (int c = 0; c < after.size(); ++c)
        if (before[c] > 0 && after[c] != before[c])
            grid->setColumnWidth(c, qMax(1, after[c]));
}

bool isScreenWindow(QWidget *w)
{
    if (!w->isWindow() || !w->isVisible() || w->property(kNotAFormProperty).toBool())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

} // namespace

QVector<int> stretchedColumnWidths(int gridWidth, int minimum, const QVector<int> &widths)
{
    if (gridWidth < minimum || widths.isEmpty())
        return widths;
    const int count = int(widths.size());
    int sum = 0;
    for (int w : widths)
        sum += w;
    const int spare = gridWidth - (sum + count + 21);
    const int share = spare / count; // C++ truncates toward zero
    QVector<int> out = widths;
    for (int c = 0; c < count - 1; ++c)
        out[c] += share;
    out[count - 1] += spare - share * (count - 1);
    return out;
}

QVector<int> stretchedVisibleColumnWidths(int gridWidth, int minimum, const QVector<int> &widths, int fixedCols)
{
    if (gridWidth < minimum)
        return widths;
    int available = gridWidth - 18;
    for (int c = 0; c < fixedCols && c < widths.size(); ++c)
        available -= widths[c];
    int count = 0, sum = 0, lastVisible = -1;
    for (int c = fixedCols; c < widths.size(); ++c)
        if (widths[c] > 0) {
            ++count;
            sum += widths[c];
            lastVisible = c;
        }
    if (count == 0)
        return widths;
    const int spare = available - (count + sum);
    const int share = spare / count;
    QVector<int> out = widths;
    for (int c = fixedCols; c < widths.size(); ++c)
        if (widths[c] > 0)
            out[c] += c == lastVisible ? spare - share * (count - 1) : share;
    return out;
}

void StretchGridColumns(int minimum, QTableView *grid)
{
    const QVector<int> before = columnWidths(grid);
    applyWidths(grid, before, stretchedColumnWidths(grid->width(), minimum, before));
}

void StretchVisibleGridColumns(int minimum, QTableView *grid, int fixedCols)
{
    QVector<int> widths = columnWidths(grid);
    const bool header = grid->verticalHeader()->isVisible();
    if (header)
        widths.prepend(grid->verticalHeader()->width());
    QVector<int> after = stretchedVisibleColumnWidths(grid->width(), minimum, widths, fixedCols + (header ? 1 : 0));
    if (header) {
        widths.removeFirst();
        after.removeFirst();
    }
    applyWidths(grid, widths, after);
}

namespace ui {

QList<QWidget *> openForms()
{
    QList<QWidget *> forms;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (!isScreenWindow(w))
            continue;
        forms.append(w);
        const QList<QWidget *> children = w->findChildren<QWidget *>();
        for (QWidget *c : children)
            if (c->property(kDockedProperty).toBool() && (!c->isHidden() || isCovered(c)))
                forms.append(c);
    }
    return forms;
}

void markDocked(QWidget *form)
{
    form->setProperty(kDockedProperty, true);
}

void setCovered(QWidget *form, bool covered)
{
    form->setProperty(kCoveredProperty, covered);
}

bool isCovered(const QWidget *form)
{
    // A docked screen is made to be deleted on close; Qt takes the
    // attribute away when it closes the screen and schedules the deletion,
    // so a covered screen closed meanwhile no longer counts.
    return form->property(kCoveredProperty).toBool() && form->testAttribute(Qt::WA_DeleteOnClose);
}

void markNotAForm(QWidget *window)
{
    window->setProperty(kNotAFormProperty, true);
}

void setFormClassName(QWidget *form, const QString &className)
{
    form->setProperty(kClassNameProperty, className);
}

QString formClassName(const QWidget *form)
{
    const QString registered = form->property(kClassNameProperty).toString();
    return registered.isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : registered;
}

} // namespace ui

QWidget *FindFormByClassName(const QString &className)
{
    const QList<QWidget *> forms = ui::openForms();
    for (QWidget *f : forms)
        if (ui::formClassName(f) == className)
            return f;
    return nullptr;
}
