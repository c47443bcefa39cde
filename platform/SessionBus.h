#pragma once
// A message bus that accepts connections and never answers (its daemon stopped, a socket
// nobody serves) would hold the start for ever: the toolkit's accessibility bridge and its
// desktop integration connect to it from the interface thread and wait for the answer. The
// buses are asked first, within a short bound; one that does not answer is left out of this
// run.

#include <chrono>
#include <string>

namespace gyrovant {

// Whether the bus at a D-Bus address (";"-separated entries) answers the first step of a
// connection within the bound. An address that cannot be reached at all (no socket there,
// a transport this cannot try) counts as answering: connecting to it fails at once.
bool BusAnswers(const std::string& address, std::chrono::milliseconds bound);

// Before the toolkit starts: a session or accessibility bus that does not answer is replaced
// by an address that fails at once, with one line on standard error. The program then runs
// without assistive technology and desktop integration.
void AvoidSilentBuses(std::chrono::milliseconds bound = std::chrono::milliseconds(1500));

} // namespace gyrovant
