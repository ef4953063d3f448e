#include "platform/ui/UiResources.h"

#include <QtCore/qresource.h>

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void initKorvelUiQrc()
{
    // One Q_INIT_RESOURCE line per .qrc under resources/ui/.
    Q_INIT_RESOURCE(korvel_ui);
}

namespace korvel {
void initUiResources()
{
    initKorvelUiQrc();
}
} // namespace korvel
