#include "platform/core/Resources.h"

#include <QtCore/qresource.h>

namespace korvel {
void initCoreResources()
{
    // One Q_INIT_RESOURCE line per .qrc under resources/core/.
}
} // namespace korvel
