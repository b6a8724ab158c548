// The macOS platform layer as the engine uses it, in one include.
#pragma once

#include "core/platform/channel.h"
#include "core/platform/displays.h"
#include "core/platform/idle_time.h"
#include "core/platform/input_bridge.h"
#include "core/platform/services.h"
#include "core/platform/shield_windows.h"
