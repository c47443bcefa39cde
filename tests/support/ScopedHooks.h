#pragma once
// Puts the platform services back to the real ones at the end of a scope, whatever a test
// replaced.

#include "platform/Services.h"

namespace gyrovant {

class TScopedHooks {
public:
    TScopedHooks() = default;
    TScopedHooks(const TScopedHooks&) = delete;
    TScopedHooks& operator=(const TScopedHooks&) = delete;
    ~TScopedHooks() { Hooks() = TServiceHooks{}; }
};

} // namespace gyrovant
