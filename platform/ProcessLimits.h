#pragma once
// Limits a shell or a batch system may set on the process must not end or hold the game.

namespace gyrovant {

// Call first in main. Under a file-size limit a write fails instead of ending the process, so
// a save keeps the old file and says why. Under an address-space limit every thread reserves
// less: one heap for all threads (not one per thread, each reserving 64 MiB) and 1 MiB stacks.
void FitProcessLimits();

} // namespace gyrovant
