#pragma once

namespace korvel {
// Registers the resources compiled into the static libraries; call once
// before the first resource is read (main and the test support do).
void initCoreResources();
} // namespace korvel
