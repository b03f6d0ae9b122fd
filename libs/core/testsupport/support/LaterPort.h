#pragma once
// A loopback port for a server that a test starts later, or stops and starts again on the
// same port: one the system never hands out by itself (below its range of automatic ports),
// free now for TCP and UDP on both ::1 and 127.0.0.1. A port taken from bind(0) and closed
// again is no such port: while the test waits, any other socket of the machine may be given it.

namespace tavrtest {

// 0 when none is free.
int PortForLater();

}  // namespace tavrtest
