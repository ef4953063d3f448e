#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class QTableView;

namespace ui {

// Fits the height of a table view's rows to their contents as the rows come
// into view, instead of measuring every row of a large result up front: the
// rows about to be painted are fitted just before the viewport paints them.
// A row is fitted again when its data changes; every row when the model is
// refilled or a column is resized (its text may wrap differently). Rows not
// yet seen keep the view's default height. The view scrolls by pixels, so
// that a row higher than the view reads to its end (ScrollRowsByPixels).
class VisibleRowSizer : public QObject
{
    Q_OBJECT
public:
    // Attaches to the view (and its model, which may be set later), owned by it.
    explicit VisibleRowSizer(QTableView *view);

    // Fits the rows in view now (the next paint would do it anyway).
    void fitVisibleRows();
    // Fits one row now, in sight or not (once, as if it had been seen).
    void fitRow(int row);
    // Rows fitted so far.
    int fittedRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchModel();
    void forgetAll();
    void forgetRows(int first, int last);
    // Fits a row not fitted yet; true when its height changed.
    bool fit(int row);

    QTableView *m_view;
    // Gone before a model the view owns reports its last reset.
    QPointer<QWidget> m_viewport;
    QObject *m_watchedModel = nullptr;
    std::vector<bool> m_fitted;
    bool m_fitting = false;
};

} // namespace ui
