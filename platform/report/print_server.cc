// SPDX-License-Identifier: Apache-2.0
#include "platform/report/print_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace velmor::report::internal {

namespace {

constexpr int kConnectMilliseconds = 2000;

// ServerName of a client.conf, or "".
std::string ServerNameIn(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key, value;
    if (words >> key >> value && key == "ServerName") return value;
  }
  return "";
}

// 0 when `fd` connects to `address` within the time allowed, else errno.
int ConnectWithin(int fd, const sockaddr* address, socklen_t length) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (::connect(fd, address, length) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  pollfd wait{fd, POLLOUT, 0};
  const int ready = ::poll(&wait, 1, kConnectMilliseconds);
  if (ready == 0) return ETIMEDOUT;
  if (ready < 0) return errno;
  int error = 0;
  socklen_t size = sizeof error;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
  return error;
}

std::string LocalSocketProblem(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return "the socket path is too long";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::strerror(errno);
  const int error = ConnectWithin(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  return error == 0 ? "" : std::strerror(error);
}

std::string NetworkProblem(std::string host) {
  std::string port;
  // "host:port", "[v6]:port"; a bare IPv6 address has more than one colon.
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close != std::string::npos) {
      if (close + 1 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
      host = host.substr(1, close - 1);
    }
  } else if (const size_t colon = host.rfind(':');
             colon != std::string::npos && host.find(':') == colon) {
    port = host.substr(colon + 1);
    host.resize(colon);
  }
  if (port.empty()) {
    const char* ipp = std::getenv("IPP_PORT");
    port = ipp != nullptr && *ipp != '\0' ? ipp : "631";
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int status = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); status != 0) {
    return ::gai_strerror(status);
  }
  std::string problem = "no address";
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    const int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
    if (fd < 0) continue;
    const int error = ConnectWithin(fd, entry->ai_addr, entry->ai_addrlen);
    ::close(fd);
    if (error == 0) {
      problem.clear();
      break;
    }
    problem = std::strerror(error);
  }
  ::freeaddrinfo(found);
  return problem;
}

}  // namespace

std::string PrintServerAddress() {
  if (const char* server = std::getenv("CUPS_SERVER"); server != nullptr && *server != '\0') return server;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    if (std::string name = ServerNameIn(std::string(home) + "/.cups/client.conf"); !name.empty()) return name;
  }
  if (std::string name = ServerNameIn("/etc/cups/client.conf"); !name.empty()) return name;
  if (::access("/run/cups/cups.sock", F_OK) == 0) return "/run/cups/cups.sock";
  return "localhost";
}

std::string PrintServerProblem() {
  const std::string address = PrintServerAddress();
  const std::string problem = address.front() == '/' ? LocalSocketProblem(address) : NetworkProblem(address);
  if (problem.empty()) return "";
  return "the print server " + address + " cannot be reached: " + problem;
}

}  // namespace velmor::report::internal
