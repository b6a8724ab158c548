// Where the tray panel drops down: centred under the menu-bar icon and kept
// inside the icon's monitor, or above the icon when it sits in the lower
// half of the screen.
#pragma once

#include <optional>
#include <vector>

#include "deskapp/geometry.h"

namespace curtain_core::tray_panel {

// Logical points.
inline constexpr double kPanelWidth = 340;
inline constexpr double kPanelHeight = 528;
inline constexpr double kGap = 6;  // icon to panel, and panel to the screen edge

// The monitor whose physical rectangle holds the icon's centre (a logical
// icon rectangle is converted with each candidate's scale), the first in the
// given order; else the primary monitor; else none.
std::optional<deskapp::Monitor> monitor_for_icon(const deskapp::Rect& icon,
                                                 const std::vector<deskapp::Monitor>& monitors,
                                                 const std::optional<deskapp::Monitor>& primary);

// The panel's top-left corner in logical points on `monitor`.
deskapp::Position panel_position(const deskapp::Rect& icon, const deskapp::Monitor& monitor);

// Both steps; none when there is no monitor to place by.
std::optional<deskapp::Position> place_panel(const deskapp::Rect& icon,
                                             const std::vector<deskapp::Monitor>& monitors,
                                             const std::optional<deskapp::Monitor>& primary);

}  // namespace curtain_core::tray_panel
