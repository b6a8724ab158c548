// The live capture on an X server of the test's own: the physical slave
// devices float while it runs and the XTEST devices stay attached; stopping
// puts everything back; what the tap lets pass goes on from where the
// pointer is; the guardian puts floated devices back when its application
// goes without doing so, and leaves them when released.
#include "x11_input_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "input_guardian_client.h"
#include "private_x_server.h"

// Last: Xlib's macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

namespace deskapp::gui_testing {
namespace {

using namespace std::chrono_literals;
using gtk::XiSlave;

class X11CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.display().has_value()) << "no private Xvfb";
    // The capture and its guardian open the DISPLAY, which is this server now.
    display_ = XOpenDisplay(server_.display()->c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  std::map<int, XiSlave> slaves() {
    std::map<int, XiSlave> out;
    for (auto& s : gtk::query_slaves(display_)) out[s.id] = s;
    return out;
  }
  // The physical slaves that are attached now, with their masters.
  std::map<int, int> physical_attached() {
    std::map<int, int> out;
    for (const auto& [id, s] : slaves()) {
      if (gtk::is_physical(s) && !s.floating) out[id] = s.master;
    }
    return out;
  }
  void attach(int id, int master) {
    gtk::set_attachment(display_, id, master);
    XSync(display_, False);
  }
  void detach(int id) {
    gtk::set_attachment(display_, id, std::nullopt);
    XSync(display_, False);
  }
  bool floating_within(int id, bool want, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      auto all = slaves();
      if (all.count(id) != 0 && all[id].floating == want) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
  }

  PrivateXServer server_;
  Display* display_ = nullptr;
  std::map<int, int> attached_at_start_;
};

TEST_F(X11CaptureTest, PhysicalDevicesFloatWhileCapturingAndXtestStays) {
  attached_at_start_ = physical_attached();
  ASSERT_FALSE(attached_at_start_.empty()) << "the server has no physical keyboard or mouse";
  auto capture = gtk::X11InputCapture::open(gtk::input_guardian_path(), {}, {});
  ASSERT_NE(capture, nullptr);

  ASSERT_TRUE(capture->start_capture());
  bool saw_xtest = false;
  for (const auto& [id, s] : slaves()) {
    if (attached_at_start_.count(id) != 0) {
      EXPECT_TRUE(s.floating) << s.name;
    } else if (!gtk::is_physical(s)) {
      saw_xtest = true;
      EXPECT_FALSE(s.floating) << s.name;
    }
  }
  EXPECT_TRUE(saw_xtest);

  capture->stop_capture();
  EXPECT_EQ(physical_attached(), attached_at_start_);
  ASSERT_TRUE(capture->start_capture());  // and again
  capture->stop_capture();
  EXPECT_EQ(physical_attached(), attached_at_start_);
}

TEST_F(X11CaptureTest, APassedMoveGoesOnFromWhereThePointerIs) {
  // No tap runs here, so every physical event passes and is replayed
  // through the XTEST devices, as off a partial lock's displays.
  int mouse = 0;
  for (const auto& [id, s] : slaves()) {
    if (s.name == "Xvfb mouse") mouse = id;
  }
  ASSERT_NE(mouse, 0) << "the server has no mouse";
  auto pointer = [&] {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
    return std::pair{x, y};
  };
  XTestFakeMotionEvent(display_, -1, 100, 100, CurrentTime);
  XSync(display_, False);
  auto capture = gtk::X11InputCapture::open(gtk::input_guardian_path(), {}, {});
  ASSERT_NE(capture, nullptr);
  ASSERT_TRUE(capture->start_capture());
  // An agent moves the pointer: the floated mouse's own position stays behind.
  XTestFakeMotionEvent(display_, -1, 400, 300, CurrentTime);
  XSync(display_, False);

  XDevice* device = XOpenDevice(display_, static_cast<XID>(mouse));
  ASSERT_NE(device, nullptr);
  for (int i = 0; i < 3; ++i) {
    int axes[2] = {5, 5};
    XTestFakeDeviceMotionEvent(display_, device, True, 0, axes, 2, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(30ms);
  }
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (pointer().first == 400 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(100ms);  // the other moves
  const auto [x, y] = pointer();
  // On by the mouse's deltas from 400, 300 (the mouse floated at the
  // pointer, so its first move has one too), not back to the mouse's own
  // position.
  EXPECT_EQ(x, 415);
  EXPECT_EQ(y, 315);
  XCloseDevice(display_, device);
  capture->stop_capture();
}

TEST_F(X11CaptureTest, TheGuardianAttachesWhatItWasToldWhenItsApplicationGoes) {
  attached_at_start_ = physical_attached();
  ASSERT_FALSE(attached_at_start_.empty());
  const auto [id, master] = *attached_at_start_.begin();
  {
    auto guardian = gtk::InputGuardianClient::start(gtk::input_guardian_path(), 2s);
    ASSERT_TRUE(guardian.has_value());
    ASSERT_TRUE(guardian->watch(id, master));
    detach(id);
    ASSERT_TRUE(floating_within(id, true, 1s));
  }  // gone without a release, as a crashed application's end
  EXPECT_TRUE(floating_within(id, false, 1s));
  EXPECT_EQ(slaves()[id].master, master);

  // Released: it leaves the device as it is.
  {
    auto guardian = gtk::InputGuardianClient::start(gtk::input_guardian_path(), 2s);
    ASSERT_TRUE(guardian.has_value());
    ASSERT_TRUE(guardian->watch(id, master));
    detach(id);
    guardian->release();
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(slaves()[id].floating);
  attach(id, master);
}

}  // namespace
}  // namespace deskapp::gui_testing
