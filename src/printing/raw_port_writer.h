#pragma once
#include "printing/delivery_queue.h"
#include "printing/port_destination.h"

namespace tcpsrv {

// Writes one raw ticket to its destination (runs on the destination's delivery worker):
// open, `init`, the initialisation wait, `body`, close. False after reporting a failure.
bool writeRawTicket(const PortDestination& destination, const RawTicket& ticket, int initWaitMs);

}  // namespace tcpsrv
