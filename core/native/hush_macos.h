/* The native functions of the platform layer (plain C linkage). Texts they
 * hand out are heap UTF-8 (JSON where said) that the caller frees with
 * hush_macos_free_cstr; failures degrade to empty or default values. */
#pragma once

#include "core/native/accessibility_guide.h"
#include "core/native/displays.h"
#include "core/native/input_tap.h"
#include "core/native/services.h"
#include "core/native/shield_window.h"
