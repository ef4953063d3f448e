/*
 * Builds two read-only text dialogs that share one layout. The protected constructor makes the
 * unwrapped memo and the Close and EMail buttons. Each public constructor then fills the memo one
 * line at a time from TDebugDM: the log view from DebugLines, and the table view from
 * TableStructureLines() in a fixed-width font. The wait cursor is shown only while the memo is
 * being filled.
 */
#include "app/forms/ViewLogForm.h"

#include "app/DebugDM.h"
#include "platform/ui/MemoEdit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Sets the application's override cursor for as long as the object lives and restores it when the
// scope ends, including when an append throws.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TViewLogForm::TViewLogForm(const QString &caption, int helpContext, bool emailButton, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setProperty("helpContext", helpContext);
    // Qt deletes the dialog when it closes, so a caller must not use its pointer after the dialog
    // is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    m_memo = new ui::MemoEdit(this);
    m_memo->setObjectName(QStringLiteral("InfoMemo"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    // The e-mail button has never sent anything.
    auto *email = new QPushButton(QStringLiteral("&EMail"), this);
    email->setObjectName(QStringLiteral("EMailBtn"));
    // Only the log view passes true here; the table view passes false, so its EMail button stays
    // hidden.
    email->setVisible(emailButton);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(email);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addLayout(buttons);
    resize(560, 420);
}

TViewLogForm::TViewLogForm(TDebugDM &debug, QWidget *parent)
    : TViewLogForm(QStringLiteral("Log"), HelpContext, true, parent)
{
    setObjectName(QStringLiteral("ViewLogForm"));
    WaitCursor wait;
    for (const QString &line : debug.DebugLines)
        m_memo->appendPlainText(line);
}

TViewTableStructuresForm::TViewTableStructuresForm(TDebugDM &debug, QWidget *parent)
    : TViewLogForm(QStringLiteral("Table Structures"), HelpContext, false, parent)
{
    setObjectName(QStringLiteral("ViewTableStructuresForm"));
    // Lucida Console / Courier New: the fixed-width face keeps the version lines aligned.
    QFont mono(QStringLiteral("Liberation Mono"));
    // The monospace style hint lets Qt pick another fixed-width face when the named one is not
    // installed.
    mono.setStyleHint(QFont::Monospace);
    m_memo->setFont(mono);
    WaitCursor wait;
    for (const QString &line : debug.TableStructureLines())
        m_memo->appendPlainText(line);
}
