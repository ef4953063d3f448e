#include "ScreenCheck.h"

#include "platform/ui/DateEdit.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/FigureCells.h"
#include "platform/ui/HtmlCellDelegate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

namespace screencheck {

namespace {

// How many grid rows are read for numbers that must fit their column.
constexpr int kRowsRead = 40;
constexpr int kLastRowsRead = 10;

QString describe(const QWidget *w, const QString &text = QString())
{
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        s += QLatin1Char(' ') + w->objectName();
    if (!text.isEmpty()) {
        QString shown = text.simplified();
        if (shown.size() > 50)
            shown = shown.left(47) + QStringLiteral("...");
        s += QStringLiteral(" \"%1\"").arg(shown);
    }
    return s;
}

QString plainOf(const QString &mnemonicText)
{
    QString s = mnemonicText;
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

bool hasTag(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*[A-Za-z][A-Za-z0-9]*(\\s[^<>]*)?>"));
    return tag.match(text).hasMatch();
}

// A '&' that marks a mnemonic: before a letter or digit, not doubled.
bool hasMnemonic(const QString &text)
{
    static const QRegularExpression mnemonic(QStringLiteral("(^|[^&])&[A-Za-z0-9]"));
    return mnemonic.match(text).hasMatch();
}

bool shownAsRichText(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// Inside a scrolled area the content may be larger than what shows.
bool insideScrolledContent(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

bool isInternal(const QWidget *w)
{
    return w->objectName().startsWith(QLatin1String("qt_"));
}

void checkLabel(QLabel *label, QStringList &out)
{
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull())
        return;
    // A label set to plain text shows what a user typed, literally; one left
    // to guess that shows tags was meant to render them.
    const bool guessed = label->textFormat() == Qt::AutoText;
    const bool rich = shownAsRichText(label);
    if (guessed && !rich && hasTag(text))
        out << describe(label, text) + QStringLiteral(": shows its markup as text");
    if (guessed && !rich && !label->buddy() && hasMnemonic(text))
        out << describe(label, text) + QStringLiteral(": shows its '&' (no buddy to take the mnemonic)");
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height())
            out << describe(label, text)
                       + QStringLiteral(": wrapped text needs %1 px high, has %2").arg(need).arg(label->height());
    } else {
        const QSize need = label->sizeHint();
        if (need.width() > label->width() || need.height() > label->height())
            out << describe(label, text)
                       + QStringLiteral(": needs %1x%2, has %3x%4")
                             .arg(need.width())
                             .arg(need.height())
                             .arg(label->width())
                             .arg(label->height());
    }
}

void checkButton(QAbstractButton *button, QStringList &out)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    int need = 0;
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)
        || qobject_cast<QToolButton *>(button)) {
        need = button->sizeHint().width();
    } else {
        // A push button's size hint has a minimum width of its style; what
        // matters is that the caption (and its icon) fit inside the bevel.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        need = button->fontMetrics().horizontalAdvance(plainOf(text)) + margin;
        if (!button->icon().isNull())
            need += button->iconSize().width() + 4;
    }
    if (need > button->width())
        out << describe(button, text) + QStringLiteral(": caption needs %1 px, has %2").arg(need).arg(button->width());
}

void checkHeader(QHeaderView *header, QStringList &out)
{
    if (header->orientation() != Qt::Horizontal || !header->model())
        return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const QString text = header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty())
            continue;
        QFont font = header->font();
        const QVariant f = header->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
        if (f.isValid())
            font = f.value<QFont>();
        if (header->highlightSections())
            font.setBold(true); // over a selected column

        const QVariant a = header->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole);
        const int align = a.isValid() ? a.toInt() : int(header->defaultAlignment());
        const QFontMetrics fm(font);
        int needWidth = 0;
        int needHeight = 0;
        if (align & Qt::TextWordWrap) {
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
                needWidth = qMax(needWidth, fm.horizontalAdvance(word) + 2 * margin);
            const int room = qMax(1, header->sectionSize(i) - 2 * margin);
            needHeight = fm.boundingRect(QRect(0, 0, room, 10000), align, text).height() + 2;
        } else {
            const QSize size = fm.size(0, text);
            needWidth = size.width() + 2 * margin;
            needHeight = size.height() + 2;
        }
        if (needWidth > header->sectionSize(i))
            out << describe(header, text)
                       + QStringLiteral(": column heading needs %1 px, column has %2").arg(needWidth).arg(header->sectionSize(i));
        if (needHeight > header->height())
            out << describe(header, text)
                       + QStringLiteral(": column heading needs %1 px high, heading has %2").arg(needHeight).arg(header->height());
    }
}

// What a figure needs of its cell (`width`, the cell as drawn), in the
// font the grid draws it in there: whole or in a smaller font where the
// grid fits its figures to their cells, else in the grid's font.
int figureNeed(QAbstractItemView *view, const QModelIndex &index, const QString &text, int width, bool html)
{
    if (html) {
        // The rich-text cells measure a figure as they lay it out.
        auto *delegate = qobject_cast<THtmlCellDelegate *>(view->itemDelegateForIndex(index));
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.font = view->font();
        opt.rect = QRect(0, 0, width, 1);
        return delegate->sizeHint(opt, index).width();
    }
    if (!ui::fitsFigures(view))
        return view->sizeHintForIndex(index).width();
    QFont font = view->font();
    if (const QVariant f = index.data(Qt::FontRole); f.isValid())
        font = f.value<QFont>();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFont drawn = ui::figureFontToFit(font, width - 2 * margin, text);
    return QFontMetrics(drawn).horizontalAdvance(text) + 2 * margin;
}

// The room a cell's text has and what the text needs there, as the grid
// draws it: one line (or its own lines) where the grid does not wrap, else
// wrapped at the cell's width.
struct CellNeed
{
    int width = 0;
    int height = 0;
    // Where the text wraps: the widest word it has to break inside, and
    // the room that word would need to stay whole.
    QString brokenWord;
    int wordNeed = 0;
};

// A word of up to this many characters reads as one only on one line; a
// longer one (a code, a run of letters) may go on over lines, a line
// holding at least this many of its characters.
constexpr int kWholeWordChars = 10;

// The longest word of a text wrapped at `width` px that is broken inside
// a short word, or sooner than kWholeWordChars characters into a long one;
// none when every word reads. A word is measured with `extra` px for the
// cell's margins.
std::pair<QString, int> brokenWordOf(const QString &text, const QFontMetrics &fm, int width, int extra)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString word;
    int need = 0;
    for (const QString &w : text.split(blanks, Qt::SkipEmptyParts)) {
        const int n = fm.horizontalAdvance(w.left(kWholeWordChars)) + extra;
        if (n > width && n > need) {
            word = w;
            need = n;
        }
    }
    return {word, need};
}

CellNeed textNeed(QAbstractItemView *view, const QModelIndex &index, const QString &text, int width, bool html)
{
    const QSize hint = view->sizeHintForIndex(index);
    auto *delegate = qobject_cast<THtmlCellDelegate *>(view->itemDelegateForIndex(index));
    if (delegate && delegate->wrapsText()) {
        // Wrapped at the column's width, plain text or markup: the row must
        // be as high as its lines, and a word wider than the column is
        // broken inside.
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.font = view->font();
        if (const QVariant f = index.data(Qt::FontRole); f.isValid())
            opt.font = f.value<QFont>();
        opt.rect = QRect(0, 0, width, 1);
        const QSize wrapped = delegate->sizeHint(opt, index);
        QFont font = opt.font;
        if (html && index.data(Qt::DisplayRole).toString().contains(QLatin1String("<b>")))
            font.setBold(true);
        // The cell's text is laid out 2 px in from either side.
        const auto [word, need] = brokenWordOf(text, QFontMetrics(font), width, 4);
        return {wrapped.width(), wrapped.height() - 4, word, need};
    }
    if (html) // laid out with a margin of 2 px all round
        return {hint.width(), hint.height() - 4};
    QFont font = view->font();
    if (const QVariant f = index.data(Qt::FontRole); f.isValid())
        font = f.value<QFont>();
    const QFontMetrics fm(font);
    auto *table = qobject_cast<QTableView *>(view);
    if (!table || !table->wordWrap())
        return {hint.width(), fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text).height()};
    // Wrapped at the cell's width: the longest word must fit, and so must
    // the lines it makes.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = qMax(1, width - 2 * margin);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int word = 0;
    for (const QString &w : text.split(blanks, Qt::SkipEmptyParts))
        word = qMax(word, fm.horizontalAdvance(w) + 2 * margin);
    return {word, fm.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text).height()};
}

// A grid fits its rows to their text as they come into sight: a row
// below the last one shown is fitted when it is scrolled to.
bool rowInSight(QTableView *table, int row)
{
    const int top = table->rowViewportPosition(row);
    return top < table->viewport()->height() && top + table->rowHeight(row) > 0;
}

// A row higher than the grid shows is read to its end only where the grid
// scrolls by pixels: one that scrolls a row at a time goes from the row's
// first lines to the next row.
void checkTallRows(QTableView *table, const QList<int> &rowsRead, QStringList &out)
{
    if (!table || table->verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        return;
    const int room = table->viewport()->height();
    if (room <= 0)
        return;
    for (const int r : rowsRead) {
        if (table->isRowHidden(r) || table->rowHeight(r) <= room)
            continue;
        out << describe(table)
                   + QStringLiteral(": row %1 is %2 px high, the grid shows %3 and scrolls a row at a time: its end "
                                    "cannot be read")
                         .arg(r).arg(table->rowHeight(r)).arg(room);
        return;
    }
}

void checkCells(QAbstractItemView *view, QStringList &out)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    auto *table = qobject_cast<QTableView *>(view);
    auto *tree = qobject_cast<QTreeView *>(view);
    if (!table && !tree)
        return;
    // The first rows and the last: totals stand at the end of a grid.
    QList<int> rowsRead;
    for (int r = 0; r < qMin(model->rowCount(), kRowsRead); ++r)
        rowsRead << r;
    for (int r = qMax(kRowsRead, model->rowCount() - kLastRowsRead); r < model->rowCount(); ++r)
        rowsRead << r;
    int reported = 0;
    for (const int r : std::as_const(rowsRead)) {
        if (reported >= 5)
            break;
        if (table && table->isRowHidden(r))
            continue;
        for (int c = 0; c < model->columnCount() && reported < 5; ++c) {
            int width = table ? table->columnWidth(c) : tree->columnWidth(c);
            if ((table && table->isColumnHidden(c)) || (tree && tree->isColumnHidden(c)) || width <= 0)
                continue;
            if (table && table->rowSpan(r, c) > 1)
                continue;
            if (table && table->columnSpan(r, c) > 1) {
                // A cell spread over several columns has their room; the
                // cells it covers show nothing of their own.
                const QRect spanned = table->visualRect(model->index(r, c));
                if (spanned.left() != table->columnViewportPosition(c))
                    continue;
                width = spanned.width() + (table->showGrid() ? 1 : 0);
            }
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            auto *cells = qobject_cast<THtmlCellDelegate *>(view->itemDelegateForIndex(index));
            const bool html = index.data(db::RecordTableModel::HtmlRole).toBool() && cells;
            // A grid that wraps its text lays a plain cell out as what it
            // says, tags and all.
            if (!html && !(cells && cells->wrapsText()) && hasTag(text)) {
                out << describe(view, text) + QStringLiteral(": cell (%1, %2) shows markup as text").arg(r).arg(c);
                ++reported;
                continue;
            }
            QString plain = text;
            if (html) {
                QTextDocument doc;
                doc.setHtml(text);
                plain = doc.toPlainText();
            }
            const bool number = ui::isFigure(plain);
            // A cell is drawn one pixel narrower than its column where the
            // grid draws its lines.
            const int drawn = width - (table && table->showGrid() ? 1 : 0);
            const CellNeed need = number ? CellNeed{figureNeed(view, index, plain, drawn, html), 0}
                                         : textNeed(view, index, plain, width, html);
            // Text a grid draws on one line is read whole or not at all; a
            // row may be lower than its text only where the grid leaves it
            // to the rows' own height (a tree).
            const int height = table ? table->rowHeight(r) : 0;
            width = drawn;
            if (need.width > width) {
                out << describe(view, plain)
                           + QStringLiteral(": cell (%1, %2) needs %3 px, column has %4").arg(r).arg(c).arg(need.width).arg(width);
                ++reported;
            } else if (!need.brokenWord.isEmpty()) {
                // A word of a few characters broken over two lines reads as
                // two words.
                out << describe(view, plain)
                           + QStringLiteral(": cell (%1, %2) breaks \"%3\" inside: it needs %4 px, column has %5")
                                 .arg(r).arg(c).arg(need.brokenWord).arg(need.wordNeed).arg(width);
                ++reported;
            } else if (table && need.height > height + 1 && rowInSight(table, r)) {
                out << describe(view, plain)
                           + QStringLiteral(": cell (%1, %2) needs %3 px high, row has %4").arg(r).arg(c).arg(need.height).arg(height);
                ++reported;
            }
        }
    }
    checkTallRows(table, rowsRead, out);
}

void checkScrollArea(QAbstractScrollArea *area, QStringList &out)
{
    // A document (a log, a memo) may be wider than its window; a person
    // scrolls it as any text.
    if (area->inherits("QPlainTextEdit") || area->inherits("QTextEdit"))
        return;
    if (area->horizontalScrollBar() && area->horizontalScrollBar()->isVisible()) {
        QString detail;
        if (auto *t = qobject_cast<QTableView *>(area))
            detail = QStringLiteral(" [grid %1, viewport %2, columns %3, frame %4, vbar %5]")
                         .arg(t->width()).arg(t->viewport()->width()).arg(t->horizontalHeader()->length())
                         .arg(t->frameWidth()).arg(t->verticalScrollBar()->isVisible() ? t->verticalScrollBar()->width() : 0);
        out << describe(area) + QStringLiteral(": scrolls sideways (content %1 px wider than it)")
                                    .arg(area->horizontalScrollBar()->maximum()) + detail;
    }
}

void checkSpinBox(QAbstractSpinBox *box, QStringList &out)
{
    const QSize need = box->sizeHint();
    if (need.width() > box->width())
        out << describe(box, box->text()) + QStringLiteral(": needs %1 px, has %2").arg(need.width()).arg(box->width());
}

// A box that only shows a text longer than itself reads as long as it
// shows where the text starts, says with a "…" at its right edge that it
// goes on, and shows it whole on hover.
bool showsStartWithSign(const QLineEdit *edit)
{
    if (edit->cursorPosition() != 0 || edit->toolTip() != edit->text())
        return false;
    for (const QLabel *sign : edit->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (sign->isVisible() && sign->text() == QStringLiteral("\u2026")
            && sign->geometry().right() >= edit->width() - sign->width() - 8)
            return true;
    return false;
}

void checkLineEdit(QLineEdit *edit, QStringList &out)
{
    // A person can scroll through a field to edit it; a field only shown
    // must show all it holds, and so must a date field, which is read at a
    // glance like a label.
    const bool date = qobject_cast<ui::DateEdit *>(edit) != nullptr;
    if ((!edit->isReadOnly() && !date) || edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    const QRect inner = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    const QMargins tm = edit->textMargins();
    const int room = inner.width() - tm.left() - tm.right() - 4; // Qt keeps 2 px each side
    const int need = edit->fontMetrics().horizontalAdvance(edit->text());
    if (need > room && !date && showsStartWithSign(edit))
        return;
    if (need > room)
        out << describe(edit, edit->text())
                   + QStringLiteral(": %1 needs %2 px, shows %3").arg(date ? QStringLiteral("date") : QStringLiteral("read-only text")).arg(need).arg(room);
}

void checkTabBar(QTabBar *bar, QStringList &out)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect r = bar->tabRect(i);
        if (r.right() > bar->width() || r.left() < 0) {
            out << describe(bar, bar->tabText(i)) + QStringLiteral(": tab lies outside the tab bar");
            continue;
        }
        const int need = bar->fontMetrics().horizontalAdvance(plainOf(bar->tabText(i)));
        if (need > r.width())
            out << describe(bar, bar->tabText(i)) + QStringLiteral(": tab needs %1 px, has %2").arg(need).arg(r.width());
    }
}

// A window's caption as a window manager draws it in the title bar: in a
// bold face of the window's font, beside the window's icon and its
// minimise, maximise and close buttons, which with their gaps take about 90
// pixels in the usual themes (openbox's default: four 18-pixel cells and
// padding). The main window names the company and reads from its start.
void checkTitle(QWidget *window, QStringList &out)
{
    if (qobject_cast<QMainWindow *>(window) || window->windowTitle().isEmpty())
        return;
    QFont bold = window->font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 90;
    if (window->width() < need)
        out << QStringLiteral("%1: the title \"%2\" is cut: it needs %3 pixels, the window is %4 wide")
                   .arg(describe(window), window->windowTitle())
                   .arg(need)
                   .arg(window->width());
}

void checkGroupBox(QGroupBox *box, QStringList &out)
{
    if (box->title().isEmpty())
        return;
    const int need = box->fontMetrics().horizontalAdvance(plainOf(box->title())) + 16;
    if (need > box->width())
        out << describe(box, box->title()) + QStringLiteral(": title needs %1 px, has %2").arg(need).arg(box->width());
}

// A control that shows text for a person to read.
bool showsText(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return !l->text().isEmpty();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || w->inherits("QComboBox");
}

void checkPlacement(QWidget *w, QWidget *root, QStringList &out)
{
    QWidget *parent = w->parentWidget();
    if (!parent || w->isWindow() || isInternal(w) || insideScrolledContent(w, root))
        return;
    if (qobject_cast<QAbstractScrollArea *>(parent) || qobject_cast<QAbstractSpinBox *>(parent)
        || parent->inherits("QComboBox") || qobject_cast<QTabBar *>(parent))
        return;
    if (!parent->rect().contains(w->geometry()) && showsText(w))
        out << describe(w, showsText(w) ? w->property("text").toString() : QString())
                   + QStringLiteral(": lies partly outside its parent %1").arg(describe(parent));
}

void checkOverlaps(QWidget *parent, QStringList &out)
{
    QList<QWidget *> shown;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible() && !w->isWindow() && !isInternal(w) && showsText(w))
            shown << w;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect both = shown[i]->geometry() & shown[j]->geometry();
            if (both.width() > 2 && both.height() > 2)
                out << describe(shown[i], shown[i]->property("text").toString())
                           + QStringLiteral(" and %1 are drawn over each other").arg(describe(shown[j], shown[j]->property("text").toString()));
        }
}

} // namespace

QStringList problems(QWidget *root)
{
    QStringList out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    if (root->isWindow())
        checkTitle(root, out);
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible() || (w != root && w->isWindow()))
            continue;
        if (w != root)
            checkPlacement(w, root, out);
        checkOverlaps(w, out);
        if (auto *label = qobject_cast<QLabel *>(w))
            checkLabel(label, out);
        else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !isInternal(w) && !qobject_cast<QTabBar *>(w->parentWidget()))
            checkButton(button, out);
        else if (auto *header = qobject_cast<QHeaderView *>(w))
            checkHeader(header, out);
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            checkSpinBox(spin, out);
        else if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !qobject_cast<QAbstractSpinBox *>(w->parentWidget())
                                                             && !w->parentWidget()->inherits("QComboBox"))
            checkLineEdit(edit, out);
        else if (auto *bar = qobject_cast<QTabBar *>(w))
            checkTabBar(bar, out);
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            checkGroupBox(box, out);
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            checkCells(view, out);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && !qobject_cast<QHeaderView *>(w))
            checkScrollArea(area, out);
    }
    out.removeDuplicates();
    return out;
}

void savePicture(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEL_SCREEN_PNGS");
    if (!folder.isEmpty() && w)
        w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QStringList linkTargets(const QString &markup)
{
    QStringList out;
    static const QRegularExpression href(QStringLiteral("<a\\s[^>]*href\\s*=\\s*[\"']([^\"']*)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = href.globalMatch(markup); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

QString titleBarCovered(const QRect &over, const QRect &beneath, int titleBarHeight)
{
    const QRect bar(beneath.topLeft(), QSize(beneath.width(), qBound(1, titleBarHeight, beneath.height())));
    if (QRegion(bar).subtracted(over) == QRegion(bar))
        return QString();
    return QStringLiteral("the title bar of the one beneath (%1, %2) is covered by the one over it (%3, %4)")
        .arg(beneath.left()).arg(beneath.top()).arg(over.left()).arg(over.top());
}

} // namespace screencheck
