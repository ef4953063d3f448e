#include "shell/ProgramRun.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/InvoiceRepairHook.h"
#include "platform/core/Errors.h"
#include "platform/core/Resources.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Hints.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiResources.h"
#include "print/forms/PreviewSink.h"
#include "shell/MenuForm.h"
#include "shell/SplashForm.h"
#include "shell/ToolbarImages.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QThread>
#include <memory>

namespace {
// A server that wants a password the user's ~/.pgpass does not give is
// asked for one at start; it is kept in memory for this run only.
void askServerPassword()
{
    KVAcctSettings settings;
    settings.LoadSettings(korvel::programFolder());
    if (!settings.Server.isSet())
        return;
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            db::Database::openServer({settings.Server, TKVAcctDM::ServerCatalogSchema()});
            return;
        } catch (const DbOpenError &e) {
            if (e.reason() == DbOpenError::Reason::NotFound || !e.message().contains(QLatin1String("refused the login")))
                return; // reported in words when the company list is opened
        }
        bool ok = false;
        const QString password = QInputDialog::getText(
            nullptr, QApplication::applicationName(),
            QStringLiteral("Password of user %1 for the %2:").arg(settings.Server.user, settings.Server.displayName()),
            QLineEdit::Password, QString(), &ok);
        if (!ok)
            return;
        db::setServerPassword(settings.Server, password);
    }
}
} // namespace

int runProgram()
{
    korvel::initCoreResources();
    korvel::initUiResources();
    InstallPrintUi();

    auto splash = std::make_unique<TSplashForm>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    QThread::msleep(750);

    QApplication::setApplicationName(QStringLiteral("Korvel Project Billing(tm)"));
    QApplication::setWindowIcon(toolbarimages::programIcon());
    // Ties the windows to the installed desktop entry (korvel.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("korvel"));
    ui::installHintTiming();
    ui::installHelpKey();
    registerProgramScreens();
    installInvoiceRepairForRebuild();

    splash->hide();
    askServerPassword();
    auto kvacct = std::make_unique<TKVAcctDM>();
    auto debug = std::make_unique<TDebugDM>(*kvacct);
    auto menu = std::make_unique<TMenuForm>(*kvacct, debug.get());
    splash->hide();
    splash.reset();

    if (!kvacct->StartupError.isEmpty())
        ui::Messages::error(kvacct->StartupError, QApplication::applicationName());
    if (!kvacct->SmtpWarning.isEmpty())
        ui::Messages::warning(kvacct->SmtpWarning);

    menu->show();
    const int rc = QApplication::exec();

    menu.reset();
    debug.reset();
    try {
        kvacct->DataModuleDestroy();
    } catch (const KorvelError &e) {
        ui::Messages::error(e.message(), QApplication::applicationName());
    }
    kvacct.reset();
    return rc;
}
