#pragma once

#include <QDateTime>
#include <QString>
#include <exception>

#include "platform/db/Record.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class SetupTable;

namespace setupforms {

// Comments with a date and time stamp added: after two line breaks when
// they hold anything but blanks, else the stamp alone.
QString withDateTimeStamp(const QString &comments, const QDateTime &now);

// What a screen that reports a failed delete itself shows (`screenText`,
// such as "Could not delete Phone."): its words alone for another user's
// doing, which they already tell, and followed by what happened for
// anything else (a write the database refused, the server away).
QString deleteFailureText(const QString &screenText, const std::exception &e);

// "&Cancel" is no tab stop, except while "&OK" has the focus, so that Tab
// from OK reaches it but nothing else does.
void cancelTabStopWhileOkFocused(QPushButton *ok, QPushButton *cancel);

// The program's rule for Enter in an editor: a Tab press while the
// Enter-as-Tab preference is on (true: the key was used), else its
// ordinary meaning.
bool enterAsTab(bool preference, QKeyEvent *event);

// Data-aware controls of the reference editors, named after their field
// ("CltNameEdit") unless named, numbered 1 for the editor's own table (the
// binding stops a text edit at its column's width).
QLineEdit *boundEdit(QWidget *parent, const SetupTable &table, const QString &field);
QCheckBox *boundCheck(QWidget *parent, const QString &caption, const QString &field, const QString &name);
QPlainTextEdit *boundMemo(QWidget *parent, const QString &field, const QString &name);
// A drop-down list of `rows` showing `textField` and storing `ID`.
QComboBox *lookupCombo(QWidget *parent, const QString &field, const QString &name, const RecordSet &rows,
                       const QString &textField);

// The narrow first column of a sheet is the rows' margin: nothing can be
// typed, clicked or tabbed into it, so what is typed on a row lands in the
// row's first data cell, and Tab from a row's last cell goes on to the next
// row's first data cell. Rows added later get the same margin.
void fixedFirstColumn(QTableWidget *sheet);
// The margin cells of rows `first` to `last` (after the sheet's cells were
// cleared).
void fixFirstColumnCells(QTableWidget *sheet, int first, int last);

} // namespace setupforms
