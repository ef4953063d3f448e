#include "time/BillableRow.h"

#include "time/AcctContext.h"
#include "platform/core/Formats.h"
#include "platform/core/Money.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/RowEditor.h"

namespace billable {

namespace {
const QString kBilled = QStringLiteral("Billed");
const QString kPaid = QStringLiteral("Paid");
const QString kDescr = QStringLiteral("Descr");
const QString kTaxRate = QStringLiteral("BillingTaxRate");
} // namespace

void keepQuantitiesAsShown(db::EditBuffer &b, const BillableColumns &c)
{
    for (const QString &field : {c.quantity, c.payQuantity}) {
        b.onChange(field, [&b, field, decimals = c.quantityDecimals](const QString &) {
            if (b.isNull(field))
                return;
            const double value = b.real(field);
            const double kept = KeepDecimals(value, decimals);
            // Silently: the assignment under way runs the rules, which then
            // read the kept value.
            if (kept != value)
                b.setValueSilently(field, kept);
        });
    }
}

void storeCopies(db::EditBuffer &b, const BillableColumns &c)
{
    if (!b.flag(kBilled)) {
        // Rounded as an assignment, so that the tax rule runs on the amount
        // as it is stored.
        b.setValue(QStringLiteral("BillingAmt"), money(RoundCurrency(b.money(QStringLiteral("BillingAmt")))));
        b.setValue(QStringLiteral("BillingTaxAmt"), money(RoundCurrency(b.money(QStringLiteral("BillingTaxAmt")))));
        b.setValue(c.quantityBilled, b.value(c.quantity));
        b.setValue(QStringLiteral("RateBilled"), b.value(QStringLiteral("BillingRate")));
        b.setValue(QStringLiteral("AmtBilled"), b.value(QStringLiteral("BillingAmt")));
        b.setValue(QStringLiteral("TaxRateBilled"), b.value(QStringLiteral("BillingTaxRate")));
        b.setValue(QStringLiteral("TaxAmtBilled"), b.value(QStringLiteral("BillingTaxAmt")));
    }
    if (!b.flag(kPaid)) {
        b.setValue(c.payAmount, money(RoundCurrency(b.money(c.payAmount))));
        b.setValue(c.payQuantityPaid, b.value(c.payQuantity));
        b.setValue(c.payRatePaid, b.value(c.payRate));
        b.setValue(c.payAmountPaid, b.value(c.payAmount));
    }
}

void GivenTaxRate::give(db::EditBuffer &b, const AcctContext &ctx)
{
    m_given = m_source(ctx);
    if (m_given)
        b.setValue(kTaxRate, *m_given);
}

void GivenTaxRate::opened(const db::EditBuffer &b, const AcctContext &ctx)
{
    m_given.reset();
    const std::optional<double> now = m_source(ctx);
    if (now && !b.isNull(kTaxRate) && b.real(kTaxRate) == *now)
        m_given = now;
}

void GivenTaxRate::takeAtSave(db::EditBuffer &b, const AcctContext &ctx)
{
    if (!m_given || b.flag(kBilled) || b.isNull(kTaxRate) || b.real(kTaxRate) != *m_given)
        return;
    const std::optional<double> now = m_source(ctx);
    if (!now)
        return;
    m_given = now;
    if (b.real(kTaxRate) != *now)
        b.setValue(kTaxRate, *now);
}

namespace {
const QString kAmount = QStringLiteral("BillingAmt");
const QString kTax = QStringLiteral("BillingTaxAmt");

Money taxOf(const db::EditBuffer &b)
{
    return PercentOf(b.real(kTaxRate), b.money(kAmount));
}
} // namespace

void TaxAmount::attach(db::EditBuffer &b)
{
    const auto rule = [this, &b](const QString &) {
        if (m_saving && m_typed)
            return;
        m_working = true;
        struct Done { bool &working; ~Done() { working = false; } } done{m_working};
        b.setValue(kTax, money(taxOf(b)));
        m_typed = false;
    };
    b.onChange(kAmount, rule);
    b.onChange(kTaxRate, rule);
    b.onChange(kTax, [this](const QString &) {
        // The save rounds the tax it stores: that is no typing.
        if (!m_working && !m_saving)
            m_typed = true;
    });
}

void TaxAmount::opened(const db::EditBuffer &b)
{
    m_typed = !b.isNull(kTax) && RoundCurrency(b.money(kTax)) != taxOf(b);
}

void takeRatesOfTheSave(db::EditBuffer &b, AcctContext &ctx, GivenTaxRate *tax)
{
    ctx.followSettings();
    if (tax)
        tax->takeAtSave(b, ctx);
    // Without multi-currency every row is in the base currency at 1.0.
    if (!ctx.multiCurrency)
        return;
    const auto take = [&](const QString &done, const QString &currencyField, const QString &rateField) {
        if (b.flag(done) || !b.contains(currencyField) || !b.contains(rateField))
            return;
        const CurrencyInfo *c = ctx.findCurrency(b.id(currencyField));
        if (c && (b.isNull(rateField) || b.real(rateField) != c->exchangeRate))
            b.setValue(rateField, c->exchangeRate);
    };
    take(kBilled, QStringLiteral("BillingCurrencyId"), QStringLiteral("BillingExchangeRate"));
    take(kPaid, QStringLiteral("PaymentCurrencyId"), QStringLiteral("PaymentExchangeRate"));
}

bool canChange(const db::EditBuffer &b, const BillableColumns &c, const QString &field)
{
    if (b.flag(kBilled))
        return field.compare(kDescr, Qt::CaseInsensitive) == 0;
    return !(b.flag(kPaid) && c.fixedWhenPaid.contains(field, Qt::CaseInsensitive));
}

QString reload(db::RowEditor &e, const BillableColumns &c)
{
    // Save derives these again from the values they copy, unless the row is
    // billed or paid by now: then the stored copies stand. No one types
    // whether a row is billed or paid, nor its invoice or check.
    const QStringList copies = {c.quantityBilled,  "RateBilled",    "AmtBilled",       "TaxRateBilled",
                                "TaxAmtBilled",    c.payQuantityPaid, c.payRatePaid,  c.payAmountPaid,
                                kBilled,           "InvID",         "DateBilled",      kPaid,
                                "CheckID",         "DatePaid"};
    bool deleted = false;
    const QStringList others = e.reload(copies, &deleted);
    if (deleted)
        return QStringLiteral("This %1 has been deleted by another user.\r\nWhat you see is kept as a new %1: press OK "
                              "to save it, or Cancel to leave it deleted.")
            .arg(c.noun);

    // A row billed or paid meanwhile is edited as such a row is opened: what
    // was typed where it no longer lets a change in goes, so that the next
    // save cannot write over what the invoice (or the check) was made from.
    db::EditBuffer &b = e.buffer();
    const bool billed = b.flag(kBilled);
    const bool paid = b.flag(kPaid);
    if (billed || paid) {
        for (const QString &f : b.changedFields())
            if (!canChange(b, c, f))
                b.setValueSilently(f, b.original().value(f));
        b.setModified(!b.changedFields().isEmpty());
    }

    // The amounts follow the quantities and rates as they stand now (the
    // stored ones of a billed or paid side stand as they are).
    const auto changedByOther = [&](const QString &f) { return others.contains(f, Qt::CaseInsensitive); };
    if (!billed
        && (changedByOther(c.quantity) || changedByOther(QStringLiteral("BillingRate"))
            || changedByOther(QStringLiteral("BillingTaxRate"))))
        b.setValue(QStringLiteral("BillingRate"), b.value(QStringLiteral("BillingRate")));
    if (!paid && (changedByOther(c.payQuantity) || changedByOther(c.payRate)))
        b.setValue(c.payRate, b.value(c.payRate));

    QStringList names;
    for (const QString &f : others) {
        const QString caption = c.captions.value(f.toLower());
        if (!caption.isEmpty() && !names.contains(caption))
            names << caption;
    }
    const QString which = names.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(names.join(QStringLiteral(", ")));
    if (billed && changedByOther(kBilled))
        return QStringLiteral("The %1 has been billed meanwhile and has been loaded again as it is billed%2: only its "
                              "description can still be changed, so what you typed anywhere else has been dropped."
                              "\r\nPress OK to save it.")
            .arg(c.noun, which);
    if (paid && changedByOther(kPaid))
        return QStringLiteral("The %1 has been paid meanwhile and has been loaded again as it is paid%2, with what you "
                              "typed kept over it where a paid %1 can still be changed.\r\nPress OK to save it.")
            .arg(c.noun, which);
    return QStringLiteral("The %1 has been loaded again as the other user saved it%2, with what you typed kept over "
                          "it.\r\nPress OK to save it.")
        .arg(c.noun, which);
}

QString beingEditedMessage(const QString &noun)
{
    return QStringLiteral("This %1 is being edited by another user and cannot be deleted now.\r\nPlease try again "
                          "once it has been closed.")
        .arg(noun);
}

} // namespace billable
