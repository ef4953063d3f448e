/*
 * Turns the error being handled around a data module's write into the message the user sees, and
 * builds the texts of the two money range errors. throwWriteFailure rethrows the active exception
 * to sort it by type. The catch order matters: LockError and ChangedByOtherError come before their
 * base DbError, and DbError before KorvelError, so each case reaches its own clause.
 */
#include "platform/core/Errors.h"

#include "platform/core/Formats.h"

namespace {
// The text up to its first line break, without a "\r" just before it: "Save failed\r\nMore" gives
// "Save failed". Without a break the whole text is returned.
QString headlineOf(const QString &text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end < 0)
        return text;
    return text.left(end > 0 && text.at(end - 1) == QLatin1Char('\r') ? end - 1 : end);
}
} // namespace

void throwWriteFailure(const QString &ownText)
{
    try {
        // Needs an exception being handled; called outside a catch block, this rethrow ends the
        // program.
        throw;
    } catch (const AppError &) {
        throw;
    } catch (const LockError &) {
        // Another user's doing: the module's own words tell it.
    } catch (const ChangedByOtherError &) {
    } catch (const DbError &e) {
        // A server away under a write's first read says what a write's own
        // statement would: nothing of the write was saved.
        QString why = e.message();
        // The check keeps the phrase from appearing twice when the message already says nothing
        // was saved.
        if (e.cause() == DbError::Cause::Unreachable && !why.contains(QLatin1String("nothing was saved")))
            why.replace(QLatin1String(" cannot be reached. "), QLatin1String(" cannot be reached; nothing was saved. "));
        throw AppError(headlineOf(ownText) + QStringLiteral("\r\n") + why);
    } catch (const KorvelError &e) {
        throw AppError(headlineOf(ownText) + QStringLiteral("\r\n") + e.message());
    } catch (...) {
        throw AppError(headlineOf(ownText));
    }
    // Reached only after the lock and changed-by-other clauses, which throw nothing themselves.
    throw OtherUserError(ownText);
}

MoneyRangeError::MoneyRangeError()
    : AppError(QStringLiteral("The amount is too large: the largest amount the program can hold is %1.\r\n"
                              "Please correct the figures entered.")
                   .arg(LargestAmountText()))
{
}

MoneySumRangeError::MoneySumRangeError()
    : MoneyRangeError(QStringLiteral("A total of these amounts is too large to be worked out.\r\n"
                                     "One of the amounts is most likely far larger than it should be: find it "
                                     "(a shorter period, or one client or bank at a time, shows fewer amounts) "
                                     "and correct it."))
{
}
