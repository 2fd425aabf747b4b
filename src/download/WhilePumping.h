#pragma once
// Work that waits for the disk, run so that the window keeps drawing and answering meanwhile.
#include <chrono>
#include <functional>

#include "ports/Pump.h"

namespace orbitrove::download {

// Runs work on a thread of its own and pumps the window's events every slice until it is done;
// what work throws is rethrown here. work must touch nothing the pumped handlers touch.
void RunWhilePumping(ports::Pump& pump, const std::function<void()>& work,
                     std::chrono::milliseconds slice = std::chrono::milliseconds(5));

}  // namespace orbitrove::download
