#pragma once

namespace tcpsrv {

// For the crash tests only: ends the process at once, as a crash would (nothing flushed,
// closed or synced; exit status 86), when the environment variable TCPSRV_CRASH_AT names
// `point`. Does nothing otherwise.
void crashPoint(const char* point);

}  // namespace tcpsrv
