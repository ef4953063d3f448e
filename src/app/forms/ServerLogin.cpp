/*
 * Tries to open the server catalog and, while the server refuses the login, asks for a password
 * and stores it for the next try, at most three questions. A success, any other failure or a
 * dismissed question ends it without further prompts.
 */
#include "app/forms/ServerLogin.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>

namespace {
bool loginRefused(const DbOpenError &e)
{
    // Only a refused login, recognised by its message, leads to a password question; a missing
    // database does not, whatever its message says.
    return e.reason() != DbOpenError::Reason::NotFound && e.message().contains(QLatin1String("refused the login"));
}
} // namespace

void askServerPassword(const db::ServerInfo &server, const QString &catalogSchema,
                       const std::function<void()> &beforeAsking)
{
    if (!server.isSet())
        return;
    QString before;
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            db::Database::openServer({server, catalogSchema});
            return;
        } catch (const DbOpenError &e) {
            if (!loginRefused(e))
                return; // reported in words when the company list is opened
        } catch (const DbError &) {
            return;
        }
        // The first question may name a password file that is not used; later ones say the last
        // password was refused.
        if (attempt > 0) {
            before = QStringLiteral("The server did not accept that password.\n");
        } else if (const QString unsafe = db::unsafePasswordFile(); !unsafe.isEmpty()) {
            before = QStringLiteral("The password file %1 is not used, because other users may read it "
                                    "(chmod 600 makes it yours alone).\n")
                         .arg(QDir::toNativeSeparators(unsafe));
        }
        if (attempt == 0 && beforeAsking)
            beforeAsking();
        QInputDialog ask;
        ask.setObjectName(QStringLiteral("ServerPasswordDialog"));
        ask.setWindowTitle(QApplication::applicationName());
        ask.setLabelText(before
                         + QStringLiteral("Password of user %1 for the %2:").arg(server.user, server.displayName()));
        ask.setTextEchoMode(QLineEdit::Password);
        if (ui::execModal(&ask) != QDialog::Accepted)
            return;
        db::setServerPassword(server, ask.textValue());
    }
}
