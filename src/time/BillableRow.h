#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace db { class EditBuffer; class RowEditor; }
struct AcctContext;

// What a time log, an employee expense and a vendor purchase have in common
// as rows billed to a client and paid to whoever did the work: the copies a
// save freezes while the row is neither billed nor paid, what can still be
// changed once it is, and how an edit goes on after another user saved the
// row meanwhile. Their data modules differ only in these names.
struct BillableColumns
{
    QString noun;            // "Time Log", "Expense": the row as the messages name it
    QString quantity;        // NoHours, NoUnits
    QString quantityBilled;  // NoHoursBilled, NoUnitsBilled
    QString payQuantity;     // EmpNoHours, EmpUnits, VenUnits
    QString payRate;         // EmpRate, VenRate
    QString payAmount;       // EmpAmt, VenAmt
    QString payQuantityPaid; // EmpHoursPaid, EmpUnitsPaid, VenUnitsPaid
    QString payRatePaid;     // EmpRatePaid, VenRatePaid
    QString payAmountPaid;   // EmpAmtPaid, VenAmtPaid
    // Decimals the quantities are shown and kept with where
    // keepQuantitiesAsShown keeps them: UnitsDecimals.
    int quantityDecimals = 4;
    // What the editor of a paid row no longer lets change.
    QStringList fixedWhenPaid;
    // Caption of each field a person knows by name (keys in lower case),
    // for saying what another user changed.
    QHash<QString, QString> captions;
};

namespace billable {

// Keeps the quantity and the pay quantity to the decimals their fields show
// on every assignment, whoever makes it (a typed value, a copy of the other
// quantity), before any rule works an amount out of them. Register it before
// the row's own rules. A row read as stored keeps what it holds until its
// quantity is assigned again. Expenses keep their units so; a time log's
// hours are kept as typed or worked out from minutes, every decimal.
void keepQuantitiesAsShown(db::EditBuffer &b, const BillableColumns &c);

// Rounds the amounts and refreshes the billed copies unless the row is
// billed, and the paid copies unless it is paid: what a save stores.
void storeCopies(db::EditBuffer &b, const BillableColumns &c);

// The exchange rates a save stores: the billing side unless billed, the pay
// side unless paid, takes its currency's rate as it stands at the save (the
// settings followed first), not the rate of the moment the client or the
// payee was chosen, which another program may have changed since. Nothing
// else a row stores is worked out from these rates: what a view shows in the
// base currency follows the stored rate.
void takeRatesOfTheSave(db::EditBuffer &b, AcctContext &ctx);

// Whether `field` can still change on a row that is billed or paid as the
// buffer holds it now: a billed row takes a new description only.
bool canChange(const db::EditBuffer &b, const BillableColumns &c, const QString &field);

// After a post refused because another user changed or deleted the row: the
// row as stored now with what was typed since it was opened put back over it,
// where the row still lets it change (a row billed meanwhile keeps only the
// description typed here; the copies and the billed and paid state are
// always the stored ones). The amounts follow the quantities and rates as
// they then stand. A row deleted meanwhile becomes a new one with the values
// as they stand. Returns the message that says what was loaded again.
QString reload(db::RowEditor &e, const BillableColumns &c);

// The refusal of a delete while another user has the row open in an editor.
QString beingEditedMessage(const QString &noun);

} // namespace billable
