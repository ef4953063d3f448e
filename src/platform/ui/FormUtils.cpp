#include "platform/ui/FormUtils.h"

#include "platform/core/DateEntry.h"
#include "platform/ui/FigureCells.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

const char kDockedProperty[] = "korvelDockedForm";
const char kNotAFormProperty[] = "korvelNotAForm";
const char kClassNameProperty[] = "korvelClassName";
const char kCoveredProperty[] = "korvelCoveredForm";
const char kHeadingProperty[] = "korvelHeading";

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

const char kHeadingsFitted[] = "korvelHeadingsFitted";

int headingMargin(const QHeaderView *header)
{
    return header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

QFont headingFont(const QHeaderView *header, int logical)
{
    const QVariant f = header->model()->headerData(logical, header->orientation(), Qt::FontRole);
    QFont font = f.isValid() ? f.value<QFont>() : header->font();
    // A heading over a selected column is drawn bold.
    if (header->highlightSections())
        font.setBold(true);
    return font;
}

QString headingText(const QHeaderView *header, int logical)
{
    return header->model()->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
}

// The heading row's height for the headings wrapped in their columns.
void fitHeadingHeight(QHeaderView *header)
{
    if (!header->model())
        return;
    const int margin = headingMargin(header);
    int height = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const QString text = headingText(header, i);
        const QFontMetrics fm(headingFont(header, i));
        const int room = qMax(1, header->sectionSize(i) - 2 * margin);
        const QRect r = fm.boundingRect(QRect(0, 0, room, 10000), int(Qt::AlignHCenter | Qt::TextWordWrap), text);
        height = qMax(height, r.height() + 2 * margin);
    }
    if (height > 0 && height != header->minimumHeight()) {
        header->setMinimumHeight(height);
        // The grid lays its heading row out again.
        emit header->geometriesChanged();
    }
}

} // namespace

void FitColumnHeadings(QHeaderView *header)
{
    if (!header || !header->model())
        return;
    header->setDefaultAlignment(header->defaultAlignment() | Qt::Alignment(Qt::TextWordWrap));
    // An elided heading has nothing left to wrap.
    header->setTextElideMode(Qt::ElideNone);
    const int margin = headingMargin(header);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const QFontMetrics fm(headingFont(header, i));
        int word = 0;
        for (const QString &w : headingText(header, i).split(blanks, Qt::SkipEmptyParts))
            word = qMax(word, fm.horizontalAdvance(w));
        if (word > 0 && header->sectionSize(i) < word + 2 * margin + 2)
            header->resizeSection(i, word + 2 * margin + 2);
    }
    fitHeadingHeight(header);
    if (!header->property(kHeadingsFitted).toBool()) {
        header->setProperty(kHeadingsFitted, true);
        QObject::connect(header, &QHeaderView::sectionResized, header, [header] { fitHeadingHeight(header); });
        QObject::connect(header, &QHeaderView::sectionCountChanged, header, [header] { fitHeadingHeight(header); });
    }
}

namespace {
const char kContentMinimums[] = "korvelContentMinimums";

// The widths the grid's columns keep for their content whatever the stretching.
QVector<int> contentMinimums(const QTableView *grid)
{
    return grid->property(kContentMinimums).value<QVector<int>>();
}
} // namespace

void FitColumnToSample(QTableView *grid, int column, const QString &sample, bool bold)
{
    // Measured as the grid's cells measure their text, margins included.
    QStyleOptionViewItem opt;
    opt.initFrom(grid);
    opt.font = grid->font();
    opt.font.setBold(bold);
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.text = sample;
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // A cell is drawn one pixel narrower than its column where the grid
    // draws its lines.
    const int need = grid->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), grid).width()
                     + (grid->showGrid() ? 1 : 0);
    QVector<int> minimums = contentMinimums(grid);
    if (minimums.size() <= column)
        minimums.resize(column + 1);
    minimums[column] = qMax(minimums[column], need);
    grid->setProperty(kContentMinimums, QVariant::fromValue(minimums));
    if (grid->columnWidth(column) < need)
        grid->setColumnWidth(column, need);
}

void FitColumnToDates(QTableView *grid, int column, const QString &format)
{
    QString widest;
    int widestWidth = -1;
    const QFontMetrics fm = grid->fontMetrics();
    for (int month = 1; month <= 12; ++month) {
        const QString text = dateentry::toText(QDate(2000, month, 28), format);
        if (fm.horizontalAdvance(text) > widestWidth) {
            widestWidth = fm.horizontalAdvance(text);
            widest = text;
        }
    }
    FitColumnToSample(grid, column, widest);
}

void FitGridToColumns(QTableView *grid)
{
    int width = 2 * grid->frameWidth();
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->sizeHint().width();
    if (grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int n = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < n; ++c)
        if (!grid->isColumnHidden(c))
            width += grid->columnWidth(c);
    grid->setMinimumWidth(width);
}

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

QVector<int> keptAboveMinimums(const QVector<int> &widths, const QVector<int> &minimums, int maxTotal)
{
    const auto minOf = [&](int c) { return c < minimums.size() ? minimums[c] : 0; };
    QVector<int> out = widths;
    int total = 0;
    int deficit = 0;
    for (int c = 0; c < out.size(); ++c) {
        if (out[c] > 0 && out[c] < minOf(c)) {
            deficit += minOf(c) - out[c];
            out[c] = minOf(c);
        }
        total += qMax(0, out[c]);
    }
    int take = deficit;
    if (maxTotal >= 0)
        take = qMax(take, total - maxTotal);
    qint64 room = 0;
    for (int c = 0; c < out.size(); ++c)
        if (out[c] > minOf(c))
            room += out[c] - minOf(c);
    take = int(qMin<qint64>(take, room));
    if (take <= 0)
        return out;
    // In proportion to each column's room; what the integer shares leave
    // comes from the last columns with room.
    const QVector<int> raised = out;
    int taken = 0;
    for (int c = 0; c < out.size(); ++c) {
        if (raised[c] <= minOf(c))
            continue;
        const int share = int(qint64(take) * (raised[c] - minOf(c)) / room);
        out[c] -= share;
        taken += share;
    }
    for (int c = int(out.size()) - 1; c >= 0 && taken < take; --c) {
        const int more = qMin(take - taken, out[c] - minOf(c));
        if (more > 0) {
            out[c] -= more;
            taken += more;
        }
    }
    return out;
}

namespace {

// What each column needs: its heading's longest word when headings wrap,
// else the whole heading; the widest content it was fitted to; never less
// than the header's smallest section. 0 for hidden columns.
QVector<int> headingMinimums(QTableView *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    const int n = grid->model() ? grid->model()->columnCount() : 0;
    QVector<int> out(n, 0);
    if (header->isHidden())
        return out;
    const int margin = headingMargin(header);
    const bool wraps = header->defaultAlignment() & Qt::TextWordWrap;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int c = 0; c < n; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString text = headingText(header, c);
        const QFontMetrics fm(headingFont(header, c));
        int need = 0;
        if (wraps) {
            for (const QString &w : text.split(blanks, Qt::SkipEmptyParts))
                need = qMax(need, fm.horizontalAdvance(w));
        } else {
            need = fm.size(0, text).width();
        }
        // The header keeps no section narrower than its minimum anyway.
        out[c] = qMax(header->minimumSectionSize(), need > 0 ? need + 2 * margin + 2 : 0);
    }
    const QVector<int> content = contentMinimums(grid);
    for (int c = 0; c < n && c < content.size(); ++c)
        if (!grid->isColumnHidden(c))
            out[c] = qMax(out[c], content[c]);
    return out;
}

// How many rows at the top and at the bottom (where totals stand) are
// read for the figures the columns show.
constexpr int kFigureRowsRead = 40;
constexpr int kFigureLastRowsRead = 10;

// A word of up to this many characters is never broken inside; a longer
// one keeps this many on a line.
constexpr int kWholeWordChars = 10;

// What the columns show in the rows read, by column (0 where a column
// shows none, and for hidden columns): the width the widest figure needs
// in full size, and the width the longest word of its text needs (its
// first kWholeWordChars characters).
struct ContentWidths
{
    QVector<int> figures;
    QVector<int> words;
    // The widest figure drawn as small as a figure is drawn.
    QVector<int> smallestFigures;
};

// The text of a cell's markup as it reads: without its tags, the few
// entities the grids write read as their characters.
QString readableText(QString text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    if (text.contains(QLatin1Char('<'))) {
        text.replace(QLatin1String("<br>"), QLatin1String(" "));
        text.remove(tag);
    }
    if (text.contains(QLatin1Char('&'))) {
        text.replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\""));
        text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return text;
}

ContentWidths contentWidths(QTableView *grid)
{
    QAbstractItemModel *model = grid->model();
    const int n = model ? model->columnCount() : 0;
    ContentWidths out{QVector<int>(n, 0), QVector<int>(n, 0), QVector<int>(n, 0)};
    if (!model)
        return out;
    const int rows = model->rowCount();
    QVector<int> read;
    for (int r = 0; r < qMin(rows, kFigureRowsRead); ++r)
        read << r;
    for (int r = qMax(kFigureRowsRead, rows - kFigureLastRowsRead); r < rows; ++r)
        read << r;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const int line = grid->showGrid() ? 1 : 0;
    // A cell keeps a margin on either side of its text: the style's, and
    // 2 px where the cell is laid out as a document.
    const int margins =
        2 * qMax(2, grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + line;
    QFont bold = grid->font();
    bold.setBold(true);
    const QFontMetrics plainMetrics(grid->font()), boldMetrics(bold);
    // A font sized in pixels is taken at its own size.
    QFont smallest = grid->font(), smallestBold = bold;
    if (smallest.pointSizeF() > ui::kFigureFloorPoints) {
        smallest.setPointSizeF(ui::kFigureFloorPoints);
        smallestBold.setPointSizeF(ui::kFigureFloorPoints);
    }
    const QFontMetrics smallestMetrics(smallest), smallestBoldMetrics(smallestBold);
    for (int c = 0; c < n; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        for (const int r : std::as_const(read)) {
            if (grid->isRowHidden(r) || grid->columnSpan(r, c) > 1)
                continue;
            const QModelIndex index = model->index(r, c);
            const QString shown = index.data(Qt::DisplayRole).toString();
            const QString text = readableText(shown);
            if (text.isEmpty())
                continue;
            const bool inBold = shown.contains(QLatin1String("<b>"));
            if (ui::isFigure(text)) {
                out.figures[c] = qMax(out.figures[c], grid->sizeHintForIndex(index).width() + line);
                const QFontMetrics &small = inBold ? smallestBoldMetrics : smallestMetrics;
                out.smallestFigures[c] = qMax(out.smallestFigures[c], small.horizontalAdvance(text) + margins);
                continue;
            }
            const QFontMetrics &fm = inBold ? boldMetrics : plainMetrics;
            for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
                out.words[c] = qMax(out.words[c], fm.horizontalAdvance(word.left(kWholeWordChars)) + margins);
        }
    }
    return out;
}

// The minimums of the visible columns (width above 0) raised towards
// `wants`, as far as `budget` allows them in all: where it cannot give every
// column all it wants, each gets the same part of what it lacks.
QVector<int> raisedTowards(const QVector<int> &minimums, const QVector<int> &wants, const QVector<int> &widths,
                           int budget)
{
    qint64 extra = 0;
    qint64 hard = 0;
    for (int c = 0; c < minimums.size(); ++c)
        if (widths.value(c) > 0) {
            extra += qMax(0, wants.value(c) - minimums[c]);
            hard += minimums[c];
        }
    if (extra == 0)
        return minimums;
    const qint64 allowed = qBound<qint64>(0, budget - hard, extra);
    QVector<int> out = minimums;
    for (int c = 0; c < out.size(); ++c)
        if (widths.value(c) > 0)
            out[c] += int(qint64(qMax(0, wants.value(c) - minimums[c])) * allowed / extra);
    return out;
}

// The minimums raised towards the widths the figures want, as far as
// `budget` allows the columns in all: where it cannot give every column
// all it wants, each gets the same part of what it lacks (the grid then
// draws the widest figures a little smaller). A column of words keeps up to
// `wordsFloor` of its width meanwhile: a name squeezed to a syllable a line
// reads worse than a figure drawn smaller.
QVector<int> withFigureRoom(const QVector<int> &minimums, const QVector<int> &figures, const QVector<int> &widths,
                            int budget, int wordsFloor)
{
    bool wanted = false;
    for (int c = 0; c < minimums.size() && !wanted; ++c)
        wanted = widths.value(c) > 0 && figures.value(c) > minimums[c];
    if (!wanted)
        return minimums;
    QVector<int> kept(minimums.size(), 0);
    for (int c = 0; c < kept.size(); ++c)
        if (widths.value(c) > 0 && figures.value(c) == 0)
            kept[c] = qMin(widths[c], wordsFloor);
    return raisedTowards(raisedTowards(minimums, kept, widths, budget), figures, widths, budget);
}

// The width the columns have without scrolling sideways: inside the
// frame, beside the row headings, and leaving room for a vertical scroll
// bar, which comes and goes with the rows.
int columnRoom(QTableView *grid)
{
    int room = grid->width() - 2 * grid->frameWidth();
    if (grid->verticalHeader()->isVisible())
        room -= grid->verticalHeader()->width();
    if (grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        room -= grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    return room;
}

} // namespace

namespace {

// The stretched widths kept above what the headings and the content need,
// and, where the grid has the room, wide enough for the figures shown.
QVector<int> keptForContent(QTableView *grid, const QVector<int> &stretched)
{
    const int room = columnRoom(grid);
    int total = 0;
    for (int w : stretched)
        total += qMax(0, w);
    const int wordsFloor = 10 * grid->fontMetrics().averageCharWidth();
    const ContentWidths content = contentWidths(grid);
    // A figure is never cut: its column keeps the room for it in the
    // smallest size it is drawn in. Then a column of words keeps its
    // longest word whole where the grid has the room, before the figures
    // take the rest (they are drawn smaller meanwhile): a name broken
    // inside a short word reads as two.
    QVector<int> minimums = raisedTowards(headingMinimums(grid), content.smallestFigures, stretched, room);
    minimums = raisedTowards(minimums, content.words, stretched, room);
    minimums = withFigureRoom(minimums, content.figures, stretched, qMax(room, total), wordsFloor);
    return keptAboveMinimums(stretched, minimums, room);
}

const char kStretchAgain[] = "korvelStretchAgain";

// The grid's columns stretched again, once per burst, whenever its rows
// change: a figure listed after the last resize gets its room too.
void stretchAgainOnNewRows(QTableView *grid, std::function<void()> stretch)
{
    if (grid->property(kStretchAgain).toBool() || !grid->model())
        return;
    grid->setProperty(kStretchAgain, true);
    const auto queued = std::make_shared<bool>(false);
    const QPointer<QTableView> guard(grid);
    const auto queue = [guard, queued, stretch] {
        if (*queued || !guard)
            return;
        *queued = true;
        QTimer::singleShot(0, guard.data(), [guard, queued, stretch] {
            *queued = false;
            if (guard)
                stretch();
        });
    };
    QAbstractItemModel *m = grid->model();
    QObject::connect(m, &QAbstractItemModel::modelReset, grid, queue);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, grid, queue);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, grid, queue);
    QObject::connect(m, &QAbstractItemModel::dataChanged, grid, queue);
}

} // namespace

void StretchGridColumns(int minimum, QTableView *grid)
{
    const QVector<int> before = columnWidths(grid);
    applyWidths(grid, before, keptForContent(grid, stretchedColumnWidths(grid->width(), minimum, before)));
    stretchAgainOnNewRows(grid, [grid, minimum] { StretchGridColumns(minimum, grid); });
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
    applyWidths(grid, widths, keptForContent(grid, after));
    stretchAgainOnNewRows(grid, [grid, minimum, fixedCols] { StretchVisibleGridColumns(minimum, grid, fixedCols); });
}

namespace {

// Stretches a grid's columns as the grid is resized.
class ColumnStretcher : public QObject
{
public:
    explicit ColumnStretcher(QTableView *grid) : QObject(grid), m_grid(grid) { grid->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_grid && event->type() == QEvent::Resize)
            StretchVisibleGridColumns(0, m_grid);
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView *m_grid;
};

} // namespace

void KeepGridColumnsStretched(QTableView *grid)
{
    new ColumnStretcher(grid);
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

void keepLineRoom(QLabel *label)
{
    const QString text = label->text();
    label->setText(QStringLiteral("Xg"));
    label->ensurePolished();
    label->setMinimumHeight(label->sizeHint().height());
    label->setText(text);
    label->show();
}

void markNotAForm(QWidget *window)
{
    window->setProperty(kNotAFormProperty, true);
}

bool isNotAForm(const QWidget *window)
{
    return window->property(kNotAFormProperty).toBool();
}

void setHeading(QWidget *screen, const QString &heading)
{
    screen->setProperty(kHeadingProperty, heading);
}

QString shownName(const QWidget *screen)
{
    const QString heading = screen->property(kHeadingProperty).toString();
    return !screen->isWindow() && !heading.isEmpty() ? heading : screen->windowTitle();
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

namespace {

// Page Down and Page Up on a row taller than its grid turn the row's pages
// first, then go on to the rows a page further: the grid's own paging does
// not move from such a row at all, and would jump past its middle lines,
// which then only the wheel could bring into sight. Going up, a tall row is
// entered at its end (Up or Page Up from the row below), as going down
// enters it at its start, so that Page Up reads it back to its first line.
class TallRowPaging : public QObject
{
public:
    explicit TallRowPaging(QTableView *grid) : QObject(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("TallRowPaging"));
        grid->installEventFilter(this);
    }

    void setRowFitter(std::function<void(int)> fit) { m_fitRow = std::move(fit); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_grid || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const bool pageDown = key->key() == Qt::Key_PageDown;
        const bool pageUp = key->key() == Qt::Key_PageUp;
        const bool up = key->key() == Qt::Key_Up;
        if (!pageDown && !pageUp && !up)
            return false;
        const QModelIndex current = m_grid->currentIndex();
        if (!current.isValid() || !m_grid->model())
            return false;
        const int room = m_grid->viewport()->height();
        // A page less a line, so that the line read last is still in sight.
        const int page = qMax(1, room - m_grid->fontMetrics().lineSpacing());
        const int top = m_grid->rowViewportPosition(current.row());
        const int bottom = top + m_grid->rowHeight(current.row());
        const bool tallInSight = m_grid->rowHeight(current.row()) > room && bottom > 0 && top < room;
        if (tallInSight && !up) {
            QScrollBar *bar = m_grid->verticalScrollBar();
            if (pageDown && bottom > room) {
                bar->setValue(bar->value() + qMin(page, bottom - room));
                return true;
            }
            if (pageUp && top < 0) {
                bar->setValue(bar->value() - qMin(page, -top));
                return true;
            }
            // The row read whole: on to the row a page beyond it.
            fitRowsFrom(current.row(), pageDown, page);
            const int from = m_grid->rowViewportPosition(current.row());
            int row = m_grid->rowAt(pageDown ? from + m_grid->rowHeight(current.row()) + page : from - page);
            if (row < 0)
                row = pageDown ? m_grid->model()->rowCount(current.parent()) - 1 : 0;
            if (row != current.row()) {
                const QModelIndex next = m_grid->model()->index(row, current.column(), current.parent());
                m_grid->setCurrentIndex(next);
                m_grid->scrollTo(next);
                if (!pageDown)
                    showEndOfTallRow(row);
            }
            return true;
        }
        if (pageDown) {
            fitRowsFrom(current.row(), true, page);
            return false;
        }
        if (current.row() == 0)
            return false; // nothing above: the grid's own answer
        // The rows the key may reach take their heights first, so that the
        // grid's own move counts the pixels they will have and cannot jump
        // over a tall row it has not shown yet; then a tall row reached is
        // shown from its end.
        fitRowsFrom(current.row(), false, up ? 1 : page);
        static_cast<QObject *>(m_grid)->event(event);
        const int now = m_grid->currentIndex().row();
        if (now >= 0 && now < current.row())
            showEndOfTallRow(now);
        return true;
    }

private:
    // Fits the rows next to `row` (below it going down, else above it) until
    // `pixels` of them are fitted. A row above the rows in sight that grows
    // moves what is in sight: the scroll bar follows it, so that nothing
    // moves on the screen.
    void fitRowsFrom(int row, bool down, int pixels)
    {
        if (!m_fitRow)
            return;
        QScrollBar *bar = m_grid->verticalScrollBar();
        const int rows = m_grid->model()->rowCount(m_grid->rootIndex());
        int shift = 0;
        bool changed = false;
        for (int r = row + (down ? 1 : -1), seen = 0; r >= 0 && r < rows && seen < pixels; r += down ? 1 : -1) {
            if (m_grid->isRowHidden(r))
                continue;
            const int before = m_grid->rowHeight(r);
            const bool above = m_grid->rowViewportPosition(r) + before <= 0;
            m_fitRow(r);
            const int after = m_grid->rowHeight(r);
            changed = changed || after != before;
            if (above)
                shift += after - before;
            seen += after;
        }
        if (!changed)
            return;
        // The scroll range follows the new heights now, not at the grid's
        // next layout.
        const int value = bar->value();
        m_grid->doItemsLayout();
        bar->setValue(value + shift);
    }

    // A row taller than the grid, just reached from below: its last line at
    // the foot of the grid.
    void showEndOfTallRow(int row)
    {
        const int room = m_grid->viewport()->height();
        if (m_fitRow) {
            const int before = m_grid->rowHeight(row);
            m_fitRow(row);
            if (m_grid->rowHeight(row) != before) {
                const int value = m_grid->verticalScrollBar()->value();
                m_grid->doItemsLayout();
                m_grid->verticalScrollBar()->setValue(value);
            }
        }
        if (m_grid->rowHeight(row) <= room)
            return;
        const int bottom = m_grid->rowViewportPosition(row) + m_grid->rowHeight(row);
        QScrollBar *bar = m_grid->verticalScrollBar();
        bar->setValue(bar->value() + bottom - room);
    }

    QTableView *m_grid;
    std::function<void(int)> m_fitRow;
};

} // namespace

void ScrollRowsByPixels(QTableView *grid, std::function<void(int row)> fitRow)
{
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *paging = grid->findChild<TallRowPaging *>(QStringLiteral("TallRowPaging"), Qt::FindDirectChildrenOnly);
    if (!paging)
        paging = new TallRowPaging(grid);
    if (fitRow)
        paging->setRowFitter(std::move(fitRow));
}

namespace {
// A row as high as its wrapped text needs, never lower than the grid's
// default row height. True when its height changed.
bool fitRowToText(QTableView *g, int row)
{
    const int need =
        qMax(g->verticalHeader()->defaultSectionSize(), static_cast<const QAbstractItemView *>(g)->sizeHintForRow(row));
    if (g->rowHeight(row) == need)
        return false;
    g->setRowHeight(row, need);
    return true;
}
} // namespace

void FitVisibleRowsNow(QTableView *g)
{
    if (!g->model())
        return;
    ScrollRowsByPixels(g);
    // Measuring the rows in sight may bring further rows into sight as
    // others grow or shrink: again until the rows shown stay the same.
    const int floor = g->verticalHeader()->defaultSectionSize();
    for (int pass = 0; pass < 4; ++pass) {
        const int first = qMax(0, g->rowAt(0));
        const int height = g->viewport()->height();
        int last = g->rowAt(height - 1);
        if (last < 0) {
            // Fewer rows than the view has room for; or a view not laid out
            // yet, which has no height: then as many as a screen could show,
            // never every row of a long list.
            const int rows = g->model()->rowCount();
            if (height > 0) {
                last = rows - 1;
            } else {
                const QScreen *screen = g->screen();
                const int screenRows = screen ? screen->availableGeometry().height() / qMax(1, floor) + 1 : 50;
                last = qMin(rows, first + screenRows) - 1;
            }
        }
        bool changed = false;
        for (int r = first; r <= last; ++r)
            changed = fitRowToText(g, r) || changed;
        if (!changed)
            break;
    }
}

void FitVisibleRowsToText(QTableView *grid)
{
    ScrollRowsByPixels(grid, [grid](int row) { fitRowToText(grid, row); });
    // One pass queued per burst of changes.
    // Shared by the connections below, freed with the last of them.
    const auto queued = std::make_shared<bool>(false);
    const QPointer<QTableView> guard(grid);
    const auto fit = [guard, queued] {
        *queued = false;
        if (QTableView *g = guard.data())
            FitVisibleRowsNow(g);
    };
    const auto queue = [grid, queued, fit] {
        if (*queued)
            return;
        *queued = true;
        QTimer::singleShot(0, grid, fit);
    };
    QObject::connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, grid, queue);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, grid, queue);
    QObject::connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, grid, queue);
    if (QAbstractItemModel *m = grid->model()) {
        QObject::connect(m, &QAbstractItemModel::modelReset, grid, queue);
        QObject::connect(m, &QAbstractItemModel::layoutChanged, grid, queue);
        QObject::connect(m, &QAbstractItemModel::rowsInserted, grid, queue);
        QObject::connect(m, &QAbstractItemModel::dataChanged, grid, queue);
    }
    queue();
}

void KeepComboWidth(QComboBox *combo, int chars)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(chars);
    combo->view()->setTextElideMode(Qt::ElideNone);
    // The list as wide as its longest name, where the screen has the room.
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
}
