#pragma once

#include "platform/ui/Messages.h"

#include <exception>
#include <utility>

// A button handler whose errors end in the application's default error box
// instead of unwinding through the event loop; the screen stays as it was.
template <class F>
auto guarded(F f)
{
    return [f = std::move(f)]() mutable {
        try {
            f();
        } catch (const std::exception &e) {
            ui::Messages::showUnhandled(e);
        }
    };
}
