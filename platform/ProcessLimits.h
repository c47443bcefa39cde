#pragma once
// Limits a shell or a batch system may set on the process must not end or hold the game.

namespace gyrovant {

// The least address space the game starts in: it peaks at 94 MiB under Debian 12, and under
// Debian 13 a smaller limit crashes a library that does not check its memory.
constexpr unsigned long MinAddressSpaceMiB = 112;

// Call first in main. Under a file-size limit a write fails instead of ending the process, so
// a save keeps the old file and says why. Under an address-space limit every thread reserves
// less: one heap for all threads (not one per thread, each reserving 64 MiB) and 1 MiB stacks.
// Returns false, changing nothing more, when the address-space limit is below the least the
// game starts in.
bool FitProcessLimits();

} // namespace gyrovant
