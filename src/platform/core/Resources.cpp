#include "platform/core/Resources.h"

#include <QtCore/qresource.h>

// Q_INIT_RESOURCE cannot stand inside a namespace.
static void initCoreResourceFiles()
{
    // One Q_INIT_RESOURCE line per .qrc under resources/core/.
    Q_INIT_RESOURCE(phrases);
    Q_INIT_RESOURCE(logo);
}

namespace korvel {
void initCoreResources()
{
    initCoreResourceFiles();
}
} // namespace korvel
