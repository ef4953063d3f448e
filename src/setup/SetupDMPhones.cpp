/*
 * Moves a client's or contact's phone numbers between the company tables and the in-memory list
 * PhonesMem that the editing screens work on. Loading appends the stored ID and number of each row
 * to the list. Saving replaces all of an owner's stored numbers with the list's non-blank entries
 * in one transaction and then empties the list. postWithPhones runs that save alongside the
 * owner's Post and puts the list back if anything fails. The delete helpers remove one number or
 * all of an owner's numbers and turn database errors into the caller's message.
 */
#include "setup/SetupDM.h"

#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/RecordLock.h"

#include <vector>

namespace {

const QString phoneNo = QStringLiteral("PhoneNo");

} // namespace

// Appends to PhonesMem without clearing it first, so a caller wanting only this owner's numbers
// clears the list beforehand; only ID and PhoneNo are copied, in ID order.
void TSetupDM::loadPhones(const QString &table, const QString &keyField, qint64 ownerId)
{
    // Only ownerId is bound as a parameter; the table and key column are spliced into the
    // statement text.
    const RecordSet stored = company().query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY ID").arg(table, keyField), {ownerId});
    for (const Record &phone : stored) {
        Record row = PhonesMem.newRecord();
        row.setValue(QStringLiteral("ID"), phone.value(QStringLiteral("ID")));
        row.setValue(phoneNo, phone.value(phoneNo));
        PhonesMem.append(row);
    }
}

void TSetupDM::LoadClientPhones(qint64 clientId)
{
    loadPhones(QStringLiteral("CltPhone"), QStringLiteral("CltID"), clientId);
}

void TSetupDM::LoadContactPhones(qint64 contactId)
{
    loadPhones(QStringLiteral("ConPhone"), QStringLiteral("ContactID"), contactId);
}

// PhonesMem is emptied whether the save succeeds or fails with a KorvelError; any other exception
// leaves the list as it was.
void TSetupDM::savePhones(const QString &table, const QString &keyField, qint64 ownerId, const QString &failure)
{
    const db::TableDef &def = companySchema().require(table);
    db::Database &d = company();
    try {
        // Nobody may be changing one of the stored numbers while the list
        // is replaced.
        std::vector<db::RecordLock> locks;
        // The locks are taken before the transaction starts and live in `locks` until the function
        // returns, so they are still held at commit.
        const RecordSet stored =
            d.query(QStringLiteral("SELECT ID FROM %1 WHERE %2 = ?").arg(table, keyField), {ownerId});
        for (const Record &phone : stored)
            locks.push_back(db::RecordLock::row(d, table, phone.integer(QStringLiteral("ID"))));

        db::Transaction tx(d);
        d.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyField), {ownerId});
        // New rows are inserted without the list's IDs, so an edited number gets a fresh row
        // rather than reusing its old key.
        for (const db::Row &row : PhonesMem) {
            const QString number = row.text(phoneNo);
            // A number that is empty or only blanks is dropped, so clearing a number in the editor
            // removes it from storage.
            if (number.trimmed().isEmpty())
                continue;
            Record phone;
            phone.setValue(keyField, ownerId);
            phone.setValue(phoneNo, number); // as typed, leading blanks kept
            db::fitToWidths(def, &phone);
            d.insert(table, phone);
        }
        tx.commit();
    } catch (const KorvelError &) {
        PhonesMem.clear();
        throwWriteFailure(failure);
    }
    PhonesMem.clear();
}

void TSetupDM::SaveClientPhones(qint64 clientId)
{
    savePhones(QStringLiteral("CltPhone"), QStringLiteral("CltID"), clientId,
               QStringLiteral("An error occurred saving Client Phone numbers."));
}

void TSetupDM::SaveContactPhones(qint64 contactId)
{
    savePhones(QStringLiteral("ConPhone"), QStringLiteral("ContactId"), contactId,
               QStringLiteral("An error occurred saving Contact Phone numbers."));
}

// The copy is taken before Post because savePhones empties PhonesMem even when the transaction
// fails; for example, with three typed numbers and a failed post, all three are back in the list.
qint64 TSetupDM::postWithPhones(SetupTable &owner, const std::function<void(qint64)> &savePhones)
{
    // The phone save empties the list whether it works or not; the numbers
    // must survive a failure so that the next try has them.
    const db::MemTable typed = PhonesMem;
    try {
        return owner.Post(savePhones);
    } catch (...) {
        PhonesMem = typed;
        throw;
    }
}

qint64 TSetupDM::PostClientWithPhones()
{
    return postWithPhones(ClientsTbl, [this](qint64 id) { SaveClientPhones(id); });
}

qint64 TSetupDM::PostContactWithPhones()
{
    return postWithPhones(ContactsTbl, [this](qint64 id) { SaveContactPhones(id); });
}

// Takes no record locks, and deleting zero rows raises nothing here.
void TSetupDM::deletePhones(const QString &table, const QString &keyField, qint64 ownerId, const QString &failure)
{
    try {
        company().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyField), {ownerId});
    } catch (const KorvelError &) {
        throwWriteFailure(failure);
    }
}

void TSetupDM::DeleteClientPhones(qint64 clientId, const QString &name)
{
    deletePhones(QStringLiteral("CltPhone"), QStringLiteral("CltID"), clientId,
                 failureText(QStringLiteral("An error occurred deleting Phones for Client: "), name,
                             QStringLiteral("Another user may have already deleted the Client Phone Numbers.")));
}

void TSetupDM::DeleteContactPhones(qint64 contactId, const QString &name)
{
    deletePhones(QStringLiteral("ConPhone"), QStringLiteral("ContactID"), contactId,
                 failureText(QStringLiteral("An error occurred deleting Contact Phones for Contact: "), name,
                             QStringLiteral("Another user may have already deleted the Contact Phone Numbers.")));
}

// A negative memRow means the list row is found by its ID instead.
void TSetupDM::deleteStoredPhone(const QString &table, qint64 id, const QString &failure, int memRow)
{
    if (memRow < 0)
        memRow = PhonesMem.locate({QStringLiteral("ID")}, {id});
    try {
        // An empty list is refused with the failure message before anything is deleted.
        if (PhonesMem.isEmpty())
            throw AppError(failure);
        // A number typed in the editor and never stored has no row.
        if (id > 0) {
            db::Database &d = company();
            // The lock is held until the end of this block, so the delete runs under it.
            db::RecordLock lock = db::RecordLock::row(d, table, id);
            d.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id});
        }
    } catch (const KorvelError &) {
        throwWriteFailure(failure);
    }
    // The list loses the number only once the stored row is gone.
    if (memRow >= 0 && memRow < PhonesMem.count())
        PhonesMem.remove(memRow);
}

void TSetupDM::DeleteClientPhone(qint64 id, const QString &name, int memRow)
{
    deleteStoredPhone(QStringLiteral("CltPhone"), id,
                      failureText(QStringLiteral("An error occurred Deleting: "), name,
                                  QStringLiteral("Another user may have already deleted this Phone number.")),
                      memRow);
}

void TSetupDM::DeleteContactPhone(qint64 id, const QString &name, int memRow)
{
    deleteStoredPhone(QStringLiteral("ConPhone"), id,
                      failureText(QStringLiteral("An error occurred Deleting: "), name,
                                  QStringLiteral("Another user may have already deleted this Phone number.")),
                      memRow);
}
