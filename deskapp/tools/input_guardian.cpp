// deskapp-input-guardian: attaches floated input devices to their masters
// again when the application that floated them ends without doing so, so
// that a crash never leaves the user without keyboard and mouse.
//
// Standard input (the application's end of a socket): "float <slave>
// <master>" for each floated device, "release" when the application put
// them back itself. At the end of input without a release (the application
// closed it or died), every told device that still floats is attached to
// its master. Writes "ready" on standard output once it holds its X
// connection.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

// A device that went away meanwhile is no reason to stop: every error is
// passed over.
int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

bool still_floating(Display* display, int id) {
  int count = 0;
  XIDeviceInfo* info = XIQueryDevice(display, id, &count);
  const bool floating = info != nullptr && count == 1 && info[0].use == XIFloatingSlave;
  if (info != nullptr) XIFreeDeviceInfo(info);
  return floating;
}

void attach_all(Display* display, const std::map<int, int>& devices) {
  for (const auto& [slave, master] : devices) {
    if (!still_floating(display, slave)) continue;
    XIAttachSlaveInfo attach{};
    attach.type = XIAttachSlave;
    attach.deviceid = slave;
    attach.new_master = master;
    XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&attach), 1);
  }
  XSync(display, False);
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  XSetErrorHandler(&ignore_errors);
  int major = 2, minor = 0;
  if (XIQueryVersion(display, &major, &minor) != Success) return 1;
  // The application may have died before reading this: what it told us is
  // already in our input, so a "ready" nobody reads is no reason to stop.
  std::signal(SIGPIPE, SIG_IGN);
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  std::fclose(stdout);

  std::map<int, int> devices;
  std::string pending;
  char buffer[256];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::istringstream line(pending.substr(0, end));
      pending.erase(0, end + 1);
      std::string word;
      line >> word;
      if (word == "release") {
        XCloseDisplay(display);
        return 0;
      }
      int slave = 0, master = 0;
      if (word == "float" && line >> slave >> master) devices[slave] = master;
    }
  }
  attach_all(display, devices);
  XCloseDisplay(display);
  return 0;
}
