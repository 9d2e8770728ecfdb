// SPDX-License-Identifier: Apache-2.0
// Whether Qt would find a display: Qt ends the process when its platform
// plugin cannot connect, so the designer asks first. A local X server or
// Wayland compositor is tried for real (a connection to its socket, closed
// at once); a remote X display is taken on trust.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ui/qt/qt_toolkit.h"

namespace velmor::ui::qt {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Connects to a Unix socket by path, or in the abstract namespace.
bool Answers(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

// DISPLAY: ":0", ":0.1", "unix:0" are the local server's socket; any other
// host is trusted to be there.
bool X11Reachable() {
  const std::string display = Variable("DISPLAY");
  if (display.empty()) return false;
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  std::string number;
  for (size_t i = colon + 1; i < display.size() && std::isdigit(static_cast<unsigned char>(display[i])); ++i) {
    number += display[i];
  }
  if (number.empty()) return false;
  const std::string socket = "/tmp/.X11-unix/X" + number;
  return Answers(socket, true) || Answers(socket, false);
}

// WAYLAND_DISPLAY: a socket name in XDG_RUNTIME_DIR, or a path.
bool WaylandReachable() {
  const std::string name = Variable("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  if (name.front() == '/') return Answers(name, false);
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  return !runtime.empty() && Answers(runtime + "/" + name, false);
}

// One entry of QT_QPA_PLATFORM ("xcb", "wayland-egl", "offscreen:fontengine=freetype").
bool PlatformReachable(std::string_view platform) {
  platform = platform.substr(0, platform.find(':'));
  if (platform.starts_with("xcb")) return X11Reachable();
  if (platform.starts_with("wayland")) return WaylandReachable();
  return !platform.empty();
}

}  // namespace

bool DisplayReachable() {
  if (QCoreApplication::instance() != nullptr) return true;
  const std::string chosen = Variable("QT_QPA_PLATFORM");
  if (chosen.empty()) return X11Reachable() || WaylandReachable();
  // Qt tries the entries of a list in turn.
  std::string_view list(chosen);
  while (!list.empty()) {
    const size_t end = list.find(';');
    if (PlatformReachable(list.substr(0, end))) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace velmor::ui::qt
