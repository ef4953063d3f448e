#pragma once

#include "Clicks.h"
#include "SetupTestCompany.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/PhoneGridWidget.h"
#include "setup/forms/SetupScreenContext.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>

// The sample company as the client and contact screens see it, with the
// dialogs they open worked by `onDialog` instead of an event loop.
struct ClientFormsFixture
{
    SetupTestCompany c;
    SetupScreenContext context;
    ui::ScriptedMessages box;
    std::function<void(QDialog *)> onDialog;
    int dialogs = 0;
    ui::ScopedModalRunner runner{[this](QDialog *d) {
        ++dialogs;
        if (onDialog)
            onDialog(d);
        return d->result();
    }};

    ClientFormsFixture()
    {
        context.setup = c.context();
        context.baseCurrencyId = 1;
        context.defaults = [this] { return c.db().queryOne("SELECT * FROM Defaults ORDER BY ID"); };
    }

    QStringList said() const
    {
        QStringList out;
        for (const ui::MessageShown &m : box.shown())
            out << m.title + ": " + m.text;
        return out;
    }

    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        QStringList out;
        for (const Record &r : c.db().query(sql, params))
            out << r.value(r.fieldNames().first()).toString();
        return out;
    }
};

// Shows a dialog the modal runner hands over, active, so that it is worked
// by mouse and keyboard.
inline bool showActive(QDialog *d)
{
    d->show();
    QApplication::setActiveWindow(d);
    return QTest::qWaitForWindowActive(d);
}

// Types a number into the first empty row of a phone sheet as a user does:
// a click on the row, the keys, Tab.
inline bool typePhone(PhoneGridWidget *sheet, const QString &number)
{
    int row = 0;
    while (!sheet->number(row).isEmpty())
        ++row;
    if (!clicks::clickCell(sheet, row, PhoneGridWidget::NumberCol))
        return false;
    clicks::typeKeys(number);
    clicks::tab();
    return true;
}
