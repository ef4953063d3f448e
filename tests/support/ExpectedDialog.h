#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QtTest>

// The dialog a test's modal runner is written for. Any other one that comes
// to the runner (a message the test did not expect, such as a refusal)
// fails the test, saying what it was and what it said, and is closed as
// Cancel would: the test goes on to its next case instead of crashing on a
// dialog it took for another.
//   auto *form = expectedDialog<TEditCurrencyForm>(d);
//   if (!form)
//       return int(QDialog::Rejected);
template <class Dialog>
Dialog *expectedDialog(QDialog *d, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (auto *expected = qobject_cast<Dialog *>(d))
        return expected;
    QString what = d ? QString::fromLatin1(d->metaObject()->className()) : QStringLiteral("no dialog");
    if (d)
        what += QStringLiteral(" \"%1\"").arg(d->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(d))
        what += QStringLiteral(" saying \"%1\"").arg(box->text());
    QTest::qFail(qPrintable(QStringLiteral("%1 came where %2 was expected")
                                .arg(what, QString::fromLatin1(Dialog::staticMetaObject.className()))),
                 file, line);
    if (d)
        d->reject();
    return nullptr;
}
