// SPDX-License-Identifier: Apache-2.0
// Whether the print server (CUPS) answers. Qt lists no printers and knows no
// queue when it does not, which reads as "no such printer"; this tells the
// two apart.
#pragma once

#include <string>

namespace velmor::report::internal {

// Where CUPS is looked for, as libcups does: CUPS_SERVER, then ServerName in
// ~/.cups/client.conf or /etc/cups/client.conf, then the local socket
// /run/cups/cups.sock when it exists, else localhost; a host without a port
// takes IPP_PORT or 631. A path starting with "/" is a local socket.
std::string PrintServerAddress();

// Empty when the print server accepts a connection (within two seconds),
// else why not: "the print server /run/cups/cups.sock cannot be reached:
// Connection refused".
std::string PrintServerProblem();

}  // namespace velmor::report::internal
