#include "desktop_feed.h"

#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "input_guardian_client.h"
#include "macsim/accessibility.h"
#include "macsim/event_tap.h"
#include "macsim/pointer.h"
#include "x11_calls.h"

namespace deskapp::gtk {
namespace {

constexpr guint kPollMs = 30;
constexpr unsigned kIdleEveryTicks = 16;  // about twice a second

// Ids live on the GdkMonitor objects themselves: a monitor keeps its id for
// as long as GDK keeps its object, and a new monitor never inherits one.
GQuark id_quark() {
  static GQuark quark = g_quark_from_static_string("deskapp-monitor-id");
  return quark;
}

std::uint32_t id_of(GdkMonitor* monitor) {
  static std::atomic<std::uint32_t> next{0};
  gpointer stored = g_object_get_qdata(G_OBJECT(monitor), id_quark());
  if (stored != nullptr) return static_cast<std::uint32_t>(GPOINTER_TO_UINT(stored));
  std::uint32_t id = ++next;  // never 0: 0 means "no display"
  g_object_set_qdata(G_OBJECT(monitor), id_quark(), GUINT_TO_POINTER(id));
  return id;
}

std::string text_or_empty(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

DesktopFeed::DesktopFeed(std::shared_ptr<GtkShared> shared) : shared_(std::move(shared)) {
  display_ = gdk_display_get_default();
  // X11 asks no permission to capture input: any client may, so the trust
  // is granted. Where XInput 2 is (and the guardian that puts the devices
  // back), a HID tap runs on the physical devices' own input; elsewhere
  // input goes straight to the focused window, no tap can run, and locks
  // rely on focused shields.
  macsim::accessibility::control::set_trusted(true);
  start_input_capture();
  if (display_ == nullptr) return;
  g_signal_connect(display_, "monitor-added", G_CALLBACK(&on_monitors), this);
  g_signal_connect(display_, "monitor-removed", G_CALLBACK(&on_monitors), this);
  g_signal_connect(gdk_display_get_default_screen(display_), "monitors-changed",
                   G_CALLBACK(&on_screen_changed), this);
  idle_ = std::make_unique<X11IdleClock>(display_);
  refresh();
  poll();
  tick_ = g_timeout_add(kPollMs, &DesktopFeed::on_tick, this);
}

void DesktopFeed::start_input_capture() {
  const std::string guardian = input_guardian_path();
  if (display_ != nullptr && access(guardian.c_str(), X_OK) == 0) {
    std::weak_ptr<GtkShared> weak = shared_;
    capture_ = X11InputCapture::open(
        guardian,
        [weak](double x, double y) {
          auto shared = weak.lock();
          return shared ? shared->layout().from_root(x, y) : macsim::Point{x, y};
        },
        [] { return macsim::pointer::current_event_location().value_or(macsim::Point{}); },
        // The devices are back on the desktop: the tap they fed sees
        // nothing, and the lock goes on with focused shields.
        [](const std::string&) { macsim::event_tap::control::live_input_lost(); });
  }
  macsim::event_tap::control::set_hid_stream_available(capture_ != nullptr);
  macsim::event_tap::control::set_live_input(capture_);
}

DesktopFeed::~DesktopFeed() {
  // A capture still running (a tap the app did not stop) ends here.
  if (capture_) macsim::event_tap::control::set_live_input(nullptr);
  if (tick_ != 0) g_source_remove(tick_);
  if (display_ != nullptr) {
    g_signal_handlers_disconnect_by_data(display_, this);
    g_signal_handlers_disconnect_by_data(gdk_display_get_default_screen(display_), this);
  }
}

void DesktopFeed::refresh() {
  std::vector<MonitorFacts> facts;
  if (display_ != nullptr) {
    GdkMonitor* primary = gdk_display_get_primary_monitor(display_);
    const int count = gdk_display_get_n_monitors(display_);
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display_, i);
      if (monitor == nullptr) continue;
      MonitorFacts f;
      f.id = id_of(monitor);
      f.manufacturer = text_or_empty(gdk_monitor_get_manufacturer(monitor));
      f.model = text_or_empty(gdk_monitor_get_model(monitor));
      GdkRectangle geometry{}, work{};
      gdk_monitor_get_geometry(monitor, &geometry);
      gdk_monitor_get_workarea(monitor, &work);
      f.x = geometry.x;
      f.y = geometry.y;
      f.width = geometry.width;
      f.height = geometry.height;
      f.work_x = work.x;
      f.work_y = work.y;
      f.work_width = work.width;
      f.work_height = work.height;
      f.scale = gdk_monitor_get_scale_factor(monitor);
      f.primary = monitor == primary;
      facts.push_back(std::move(f));
    }
  }
  DesktopLayout layout = layout_desktop(facts);
  macsim::displays::control::set_list_error(0);
  macsim::displays::control::set_displays(layout.displays);
  macsim::displays::control::set_screens(layout.screens);
  shared_->set_layout(std::move(layout));
}

void DesktopFeed::poll() {
  if (display_ == nullptr) return;
  GdkSeat* seat = gdk_display_get_default_seat(display_);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer != nullptr) {
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    macsim::pointer::control::set_location(shared_->layout().from_root(x, y));
  }
  if (idle_ && ticks_ % kIdleEveryTicks == 0) {
    if (auto seconds = idle_->idle_seconds()) macsim::pointer::control::set_idle_seconds(*seconds);
  }
  ++ticks_;
}

void DesktopFeed::on_monitors(GdkDisplay*, GdkMonitor*, gpointer self) {
  static_cast<DesktopFeed*>(self)->refresh();
}

void DesktopFeed::on_screen_changed(GdkScreen*, gpointer self) {
  static_cast<DesktopFeed*>(self)->refresh();
}

gboolean DesktopFeed::on_tick(gpointer self) {
  static_cast<DesktopFeed*>(self)->poll();
  return G_SOURCE_CONTINUE;
}

}  // namespace deskapp::gtk
