#pragma once

#include <exception>

namespace brelo {

// Runs a handler body so that an error inside it ends the handler quietly:
// what the body did before the error stays done, and the event loop goes on.
template <class Body>
void guarded(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

} // namespace brelo
