// The page side of every web view: one injected object, window.__DESKAPP__.
//
//   __DESKAPP__.label
//       The label of this web view's window ("main", "tray", ...).
//   __DESKAPP__.invoke(command, args) -> Promise
//       Calls an IPC command; `args` is a JSON object (default {}). Resolves
//       with the command's JSON reply; rejects with the error JSON exactly as
//       the backend gave it (a Text object, a plain string...).
//       Built-in commands are named "plugin:<plugin>|<command>" and are
//       checked against the grants for this label.
//   __DESKAPP__.listen(event, handler) -> Promise<unlisten>
//       Registers `handler` for events named `event` sent to all views or to
//       this label (calls "plugin:event|listen" {event}; resolves with a
//       function that removes the handler, calling "plugin:event|unlisten"
//       {event, eventId}). The handler is called with ONE object:
//           { "event": <event name>, "payload": <payload JSON> }
//       and the payload keeps the member order the backend wrote.
//   __DESKAPP__.emit(event, payload) -> Promise
//       Sends an event to every web view ("plugin:event|emit" {event, payload}).
//   __DESKAPP__.emitTo(label, event, payload) -> Promise
//       Sends an event to the web view `label` only ("plugin:event|emit_to"
//       {target, event, payload}).
//   __DESKAPP__.visibility
//       Whether the window can be seen: "visible", "hidden" (hidden or
//       minimised) or "covered" (wholly under the app's own windows kept
//       above it, such as full-screen shields). The engine's
//       document.visibilityState does not follow covering windows. On each
//       change the bridge fires the DOM event "deskapp-visibility"
//       (kVisibilityEvent) on window.
//
// Drag regions: an element with the attribute data-drag-region
// (kDragRegionAttribute) moves its window when the user presses on it, or on
// a child of it that is not a control (buttons, links, fields, elements
// with a control's role, or marked data-drag-region="false"), and moves the
// pointer with the button held ("plugin:window|start_dragging", where
// granted; not again when the page started the drag itself); a double click
// maximises the window or brings it back
// ("plugin:window|internal_toggle_maximize") and goes no further.
//
// A page without window.__DESKAPP__ is outside the desktop runtime (an
// ordinary browser) and runs the front end's demo mode.
//
// Wire protocol (for backends): the page posts text messages
//   {"id": <number>, "command": <string>, "args": <object>}
// through the backend's transport; the backend answers by running
// page_reply_script(id, ok, json) and delivers events by running
// page_event_script(event, payload).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "deskapp/result.h"

namespace deskapp {

inline constexpr std::string_view kDragRegionAttribute = "data-drag-region";
inline constexpr std::string_view kVisibilityEvent = "deskapp-visibility";

enum class PageVisibility { kVisible, kHidden, kCovered };

// The script that defines window.__DESKAPP__ for the web view `label`.
// `transport` is a JavaScript expression of a function that takes one
// message text and hands it to the backend, for example
// "function (m) { window.webkit.messageHandlers.deskapp.postMessage(m); }".
std::string page_bridge_script(std::string_view label, std::string_view transport);

struct PageMessage {
  std::uint64_t id = 0;
  std::string command;
  std::string args_text;  // a JSON object
};

// Reads one message a page posted; refuses anything but the shape above.
Result<PageMessage> parse_page_message(std::string_view text);

// The script that settles the promise of call `id`; `json_text` must be JSON.
std::string page_reply_script(std::uint64_t id, bool ok, std::string_view json_text);
// The message object a listener receives: {"event": ..., "payload": ...}.
std::string page_event_message(std::string_view event, std::string_view payload_text);
// The script that hands that message to the page's listeners.
std::string page_event_script(std::string_view event, std::string_view payload_text);

// The script that sets __DESKAPP__.visibility (and fires kVisibilityEvent
// when it changes).
std::string page_visibility_script(PageVisibility visibility);
std::string_view page_visibility_name(PageVisibility visibility);

// True for a valid event name (letters, digits and - / : _).
bool is_valid_event_name(std::string_view event);

}  // namespace deskapp
