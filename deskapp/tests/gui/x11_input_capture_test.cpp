// The live capture on an X server of the test's own: the physical slave
// devices float while it runs and the XTEST devices stay attached; stopping
// puts everything back; what the tap lets pass goes on from where the
// pointer is; the guardian puts floated devices back when its application
// goes without doing so, and leaves them when released; a guardian that
// ends during a capture is replaced at once, and when none can be had the
// devices are attached again and the capture reports itself lost.
#include "x11_input_capture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

  // Guardians that this process started and that still run.
  static std::vector<pid_t> guardians() {
    std::vector<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string pid, comm, state;
      pid_t parent = 0;
      if (!(stat >> pid >> comm >> state >> parent)) continue;
      if (parent == getpid() && state != "Z" && comm.rfind("(deskapp-input", 0) == 0)
        out.push_back(std::stoi(pid));
    }
    return out;
  }
  static std::optional<pid_t> guardian_other_than(pid_t old, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      auto running = guardians();
      if (running.size() == 1 && running[0] != old) return running[0];
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }
  bool all_floating(const std::map<int, int>& devices, bool want) {
    for (const auto& [id, master] : devices) {
      if (!floating_within(id, want, 2s)) return false;
    }
    return true;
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

TEST_F(X11CaptureTest, AnApplicationDyingBeforeItsGuardianIsReadyStrandsNothing) {
  // A guardian taking over mid-capture is slow to get ready; the
  // application dies while it waits. The devices it floated still go back.
  attached_at_start_ = physical_attached();
  ASSERT_FALSE(attached_at_start_.empty());
  const auto [id, master] = *attached_at_start_.begin();
  const auto folder =
      std::filesystem::temp_directory_path() / ("guardian-slow-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto script = folder / "guardian";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nsleep 0.3\nexec '" << gtk::input_guardian_path() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  detach(id);
  ASSERT_TRUE(floating_within(id, true, 1s));

  const pid_t application = fork();
  ASSERT_GE(application, 0);
  if (application == 0) {
    // Killed by the timer while it waits for "ready".
    itimerval after{};
    after.it_value.tv_usec = 50'000;
    setitimer(ITIMER_REAL, &after, nullptr);
    (void)gtk::InputGuardianClient::start(script.string(), 5s, {{id, master}});
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(application, &status, 0), application);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the application was meant to die waiting";
  EXPECT_TRUE(floating_within(id, false, 3s));
  EXPECT_EQ(slaves()[id].master, master);
  std::filesystem::remove_all(folder);
}

TEST_F(X11CaptureTest, AGuardianThatEndsDuringACaptureIsReplacedAtOnce) {
  attached_at_start_ = physical_attached();
  ASSERT_FALSE(attached_at_start_.empty());
  auto capture = gtk::X11InputCapture::open(gtk::input_guardian_path(), {}, {});
  ASSERT_NE(capture, nullptr);
  ASSERT_TRUE(capture->start_capture());
  auto guardian = guardian_other_than(-1, 2s);
  ASSERT_TRUE(guardian);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(kill(*guardian, SIGKILL), 0);
    guardian = guardian_other_than(*guardian, 2s);
    ASSERT_TRUE(guardian) << "round " << round;
    EXPECT_TRUE(all_floating(attached_at_start_, true));
  }
  // The last one knows every device: the application's end puts them back.
  capture.reset();
  EXPECT_EQ(physical_attached(), attached_at_start_);
  EXPECT_TRUE(guardians().empty());
}

TEST_F(X11CaptureTest, WithoutANewGuardianTheDevicesGoBackAndTheCaptureIsLost) {
  attached_at_start_ = physical_attached();
  ASSERT_FALSE(attached_at_start_.empty());
  // A guardian that can be started once only.
  const auto folder =
      std::filesystem::temp_directory_path() / ("guardian-once-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto script = folder / "guardian";
  {
    std::ofstream out(script);
    const std::string used = (folder / "used").string();
    out << "#!/bin/sh\nif [ -e '" << used << "' ]; then exit 1; fi\ntouch '" << used << "'\nexec '"
        << gtk::input_guardian_path() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::atomic<int> lost{0};
  auto capture =
      gtk::X11InputCapture::open(script.string(), {}, {}, [&](const std::string& reason) {
        EXPECT_FALSE(reason.empty());
        ++lost;
      });
  ASSERT_NE(capture, nullptr);
  ASSERT_TRUE(capture->start_capture());
  auto guardian = guardian_other_than(-1, 2s);
  ASSERT_TRUE(guardian);
  ASSERT_EQ(kill(*guardian, SIGKILL), 0);
  EXPECT_TRUE(all_floating(attached_at_start_, false));
  EXPECT_EQ(physical_attached(), attached_at_start_);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (lost.load() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(lost.load(), 1);
  capture->stop_capture();
  EXPECT_EQ(physical_attached(), attached_at_start_);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace deskapp::gui_testing
