// Shared state of the view toolkit (not part of the interface): the off-main
// call count, the window registry, the cursor and the dragging session.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "macsim/views.h"
#include "macsim/windows.h"

namespace macsim::appkit::detail {

// Counts the call when it is made off the main thread.
void note_call();

void register_window(Window* window);
// Also makes a running dragging session forget the window.
void unregister_window(Window* window);

// Starts the one dragging session; false when one runs or nothing is dragged.
bool start_drag(std::vector<DraggingItem> items, Window* window, Point location,
                std::shared_ptr<DraggingSource> source);
bool drag_running();
void move_drag(Point location_in_window);

}  // namespace macsim::appkit::detail
