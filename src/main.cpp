#include "platform/core/Resources.h"
#include "print/forms/PreviewSink.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    korvel::initCoreResources();
    InstallPrintUi();
    QApplication::setApplicationName(QStringLiteral("Korvel Project Billing(tm)"));
    return 0;
}
