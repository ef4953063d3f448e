#pragma once

#include <QPlainTextEdit>

namespace ui {

// The program's multi-line text field (descriptions, comments, notes). Tab
// and Shift+Tab move on to the next or previous control, as they do from
// every other field, and so does Tab with Ctrl: a tab character typed into
// a description would only print as a gap on the invoice. Reached with Tab,
// it puts the cursor after its text, so that what is typed follows what the
// program filled in (a description taken from a code) rather than landing
// in front of it.
class MemoEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
};

} // namespace ui
