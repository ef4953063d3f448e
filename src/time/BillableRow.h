#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
// billed, and the paid copies unless it is paid: what a save stores. Run it
// under TaxAmount::Saving, so that a tax typed over stays as typed.
void storeCopies(db::EditBuffer &b, const BillableColumns &c);

// The tax rate a row's rules give it from the settings (the company's rate
// for a taxable client, none for another), told apart from one a person
// typed over it: a rate still as given is the settings' as they stand at
// the save, a typed one is kept. A row whose rules give no tax rate (an
// expense: its rate is always typed) has none given.
class GivenTaxRate
{
public:
    // The rate the settings give the row now; none when they give it none
    // (no client chosen), which leaves the rate as it is.
    using Source = std::function<std::optional<double>(const AcctContext &)>;
    explicit GivenTaxRate(Source source) : m_source(std::move(source)) {}

    // The rule: BillingTaxRate becomes the settings' rate (its own rules run).
    void give(db::EditBuffer &b, const AcctContext &ctx);
    // A row read as stored: the rate it holds counts as given when it is
    // the one the settings give now, else as typed over.
    void opened(const db::EditBuffer &b, const AcctContext &ctx);
    // A new row: none given yet.
    void forget() { m_given.reset(); }
    // What the save stores, after the settings were followed: a rate still
    // as given becomes the settings' rate now, unless the row is billed.
    void takeAtSave(db::EditBuffer &b, const AcctContext &ctx);

private:
    Source m_source;
    std::optional<double> m_given;
};

// The tax of a row: its tax rate's percent of its amount, worked out again
// whenever the amount or the tax rate changes, unless a person typed the tax
// over it since: then what a save itself assigns (the amount rounded, the
// tax rate of the moment) leaves the tax as typed. A change of the amount,
// quantity or rate made before the save works the tax out again.
class TaxAmount
{
public:
    // Registers the rule on BillingAmt and BillingTaxRate, and tells a tax
    // assigned from outside the rule (typed) from one the rule worked out.
    void attach(db::EditBuffer &b);
    // A row read as stored: a tax other than the one its rule gives was typed.
    void opened(const db::EditBuffer &b);
    // A new row: nothing typed yet.
    void forget() { m_typed = false; }
    bool typed() const { return m_typed; }

    // For the life of the object a save's assignments run: a typed tax stays.
    class Saving
    {
    public:
        explicit Saving(TaxAmount &tax) : m_tax(tax) { m_tax.m_saving = true; }
        ~Saving() { m_tax.m_saving = false; }
        Saving(const Saving &) = delete;
        Saving &operator=(const Saving &) = delete;

    private:
        TaxAmount &m_tax;
    };

private:
    bool m_typed = false;
    bool m_working = false; // the rule is assigning the tax
    bool m_saving = false;
};

// The rates a save stores: the billing side unless billed, the pay side
// unless paid, takes its currency's exchange rate as it stands at the save
// (the settings followed first), not the rate of the moment the client or
// the payee was chosen, which another program may have changed since; so
// does a given tax rate (`tax`). Nothing else a row stores is worked out
// from the exchange rates: what a view shows in the base currency follows
// the stored rate. The tax follows the tax rate.
void takeRatesOfTheSave(db::EditBuffer &b, AcctContext &ctx, GivenTaxRate *tax = nullptr);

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
