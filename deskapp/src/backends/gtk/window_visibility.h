// Whether a window of the app can be seen: GTK 3 on X11 reports no
// occlusion, and WebKit keeps drawing a page whose window lies wholly under
// the app's own windows kept above it (the shields of a lock). The backend
// judges that from the windows' frames and tells each page
// (__DESKAPP__.visibility).
#pragma once

#include <vector>

#include "deskapp/page.h"

namespace deskapp::gtk {

struct WindowPlace {
  bool shown = false;  // mapped and not minimised
  bool kept_above = false;
  int x = 0, y = 0, width = 0, height = 0;  // frame, root coordinates
};

// `self` among `windows` (which may include it): hidden when not shown;
// covered when it is not kept above itself and shown windows kept above
// cover every pixel of its frame; else visible.
PageVisibility judge_visibility(const WindowPlace& self, const std::vector<WindowPlace>& windows);

}  // namespace deskapp::gtk
