#include "shell/ProgramRun.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "app/forms/ServerLogin.h"
#include "platform/db/ServerWait.h"
#include "billing/InvoiceRepairHook.h"
#include "platform/core/Errors.h"
#include "platform/core/Resources.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/FigureCells.h"
#include "platform/ui/Hints.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiResources.h"
#include "print/forms/PreviewSink.h"
#include "shell/MenuForm.h"
#include "shell/SplashForm.h"
#include "shell/ToolbarImages.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QThread>
#include <memory>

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
    ui::installFigureFitting();
    ui::installHelpKey();
    registerProgramScreens();
    installInvoiceRepairForRebuild();

    // The splash stays on the screen until the main window is there, out of
    // the way only of a question or a message that comes before it.
    const auto splashAside = [&splash] {
        if (splash)
            splash->hide();
    };
    // A server that lets a login's whole wait pass is asked once in a
    // start, not again for the company list.
    auto oneLoginWait = std::make_unique<db::OneLoginWait>();
    {
        KVAcctSettings settings;
        settings.LoadSettings(korvel::programFolder());
        // A server may take its time, or never answer: the wait is shown
        // until it answers or the program gives up and says so.
        if (settings.Server.isSet()) {
            splash->showWaiting(QStringLiteral("Connecting to the %1 ...").arg(settings.Server.displayName()));
            QApplication::processEvents();
        }
        askServerPassword(settings.Server, TKVAcctDM::ServerCatalogSchema(), splashAside);
    }
    auto kvacct = std::make_unique<TKVAcctDM>();
    auto debug = std::make_unique<TDebugDM>(*kvacct);
    auto menu = std::make_unique<TMenuForm>(*kvacct, debug.get());
    oneLoginWait.reset();

    if (!kvacct->StartupError.isEmpty()) {
        splashAside();
        ui::Messages::error(kvacct->StartupError, QApplication::applicationName());
    }

    menu->show();
    splash.reset();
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
