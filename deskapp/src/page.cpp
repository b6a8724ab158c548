#include "deskapp/page.h"

#include "deskapp/json.h"
#include "deskapp/window.h"
#include "json_text.h"

namespace deskapp {
namespace {

using detail::to_text;

// The body of window.__DESKAPP__; DRAG, LABEL and TRANSPORT are filled in.
constexpr std::string_view kBridgeScript = R"JS((function () {
  "use strict";
  if (window.__DESKAPP__) return;
  var label = @LABEL@;
  var post = (@TRANSPORT@);
  var nextId = 1;
  var pending = {};
  var listeners = {};
  var pressed = false;  // a press in a drag region that may become a drag
  var visibility = "visible";
  function call(command, args) {
    if (command === "plugin:window|start_dragging") pressed = false;
    return new Promise(function (resolve, reject) {
      var id = nextId++;
      pending[id] = { resolve: resolve, reject: reject };
      try {
        post(JSON.stringify({ id: id, command: String(command), args: args === undefined ? {} : args }));
      } catch (e) {
        delete pending[id];
        reject(String(e));
      }
    });
  }
  function payloadOf(payload) { return payload === undefined ? null : payload; }
  var api = {
    label: label,
    invoke: function (command, args) { return call(command, args); },
    listen: function (event, handler) {
      return call("plugin:event|listen", { event: event }).then(function (id) {
        (listeners[event] = listeners[event] || {})[id] = handler;
        return function () {
          if (listeners[event]) delete listeners[event][id];
          return call("plugin:event|unlisten", { event: event, eventId: id }).catch(function () {});
        };
      });
    },
    emit: function (event, payload) {
      return call("plugin:event|emit", { event: event, payload: payloadOf(payload) });
    },
    emitTo: function (target, event, payload) {
      return call("plugin:event|emit_to", { target: target, event: event, payload: payloadOf(payload) });
    },
    __reply: function (id, ok, value) {
      var entry = pending[id];
      if (!entry) return;
      delete pending[id];
      (ok ? entry.resolve : entry.reject)(value);
    },
    __visibility: function (state) {
      if (state === visibility) return;
      visibility = String(state);
      window.dispatchEvent(new Event("@VISIBILITY_EVENT@"));
    },
    __event: function (message) {
      var handlers = listeners[message.event];
      if (!handlers) return;
      Object.keys(handlers).forEach(function (id) {
        try { handlers[id](message); } catch (e) { console.error(e); }
      });
    }
  };
  Object.defineProperty(api, "visibility", { get: function () { return visibility; }, enumerable: true });
  // Drag regions: a press on an element marked @DRAG@ (or on one of its
  // children that is not a control) and a move with the button held moves
  // the window; a double click maximises it or brings it back.
  var region = "[@DRAG@]:not([@DRAG@=false])";
  var controls = "button,a[href],input,select,textarea,label,summary,[contenteditable]," +
      "[role=button],[role=tab],[role=link],[role=checkbox],[role=switch],[role=slider],[@DRAG@=false]";
  function inRegion(target) {
    var element = target && target.nodeType === 1 ? target : target && target.parentElement;
    return !!element && !element.closest(controls) && !!element.closest(region);
  }
  function quietly(command) { call(command).catch(function () {}); }
  document.addEventListener("mousedown", function (e) {
    pressed = e.button === 0 && inRegion(e.target);
    if (pressed && e.detail === 2) {
      pressed = false;
      e.stopPropagation();  // the page's own handlers would start a drag
      quietly("plugin:window|internal_toggle_maximize");
    }
  }, true);
  document.addEventListener("mousemove", function (e) {
    if (!pressed) return;
    pressed = false;
    if (e.buttons & 1) quietly("plugin:window|start_dragging");
  }, true);
  document.addEventListener("mouseup", function () { pressed = false; }, true);
  Object.defineProperty(window, "__DESKAPP__", { value: Object.freeze(api), writable: false, configurable: false });
})();
)JS";

void replace_once(std::string& text, std::string_view marker, std::string_view value) {
  auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string page_bridge_script(std::string_view label, std::string_view transport) {
  std::string script(kBridgeScript);
  for (auto at = script.find("@DRAG@"); at != std::string::npos; at = script.find("@DRAG@", at)) {
    script.replace(at, 6, kDragRegionAttribute);
  }
  replace_once(script, "@VISIBILITY_EVENT@", kVisibilityEvent);
  // The transport goes in before the label so that a label can never inject a marker.
  replace_once(script, "@TRANSPORT@", transport);
  replace_once(script, "@LABEL@", to_text(Json(std::string(label))));
  return script;
}

Result<PageMessage> parse_page_message(std::string_view text) {
  Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    return make_error(ErrorCode::kInvalidArgument, "a page message must be a JSON object");
  }
  auto id = message.find("id");
  auto command = message.find("command");
  if (id == message.end() || !id->is_number_unsigned()) {
    return make_error(ErrorCode::kInvalidArgument, "a page message needs a numeric id");
  }
  if (command == message.end() || !command->is_string()) {
    return make_error(ErrorCode::kInvalidArgument, "a page message needs a command name");
  }
  PageMessage out;
  out.id = id->get<std::uint64_t>();
  out.command = command->get<std::string>();
  auto args = message.find("args");
  if (args == message.end() || args->is_null()) {
    out.args_text = "{}";
  } else if (args->is_object()) {
    out.args_text = to_text(*args);
  } else {
    return make_error(ErrorCode::kInvalidArgument, "the args of a page message must be an object");
  }
  return out;
}

std::string page_reply_script(std::uint64_t id, bool ok, std::string_view json_text) {
  std::string value = Json::accept(json_text) ? std::string(json_text) : "null";
  return "window.__DESKAPP__.__reply(" + std::to_string(id) + "," + (ok ? "true" : "false") + "," +
         value + ");";
}

std::string page_event_message(std::string_view event, std::string_view payload_text) {
  std::string payload = Json::accept(payload_text) ? std::string(payload_text) : "null";
  return "{\"event\":" + to_text(Json(std::string(event))) + ",\"payload\":" + payload + "}";
}

std::string page_event_script(std::string_view event, std::string_view payload_text) {
  return "window.__DESKAPP__.__event(" + page_event_message(event, payload_text) + ");";
}

std::string page_visibility_script(PageVisibility visibility) {
  // A document that has not run the bridge yet hears it once its load finishes.
  return std::string("window.__DESKAPP__ && window.__DESKAPP__.__visibility(\"") +
         std::string(page_visibility_name(visibility)) + "\");";
}

std::string_view page_visibility_name(PageVisibility visibility) {
  switch (visibility) {
    case PageVisibility::kHidden:
      return "hidden";
    case PageVisibility::kCovered:
      return "covered";
    case PageVisibility::kVisible:
      break;
  }
  return "visible";
}

bool is_valid_event_name(std::string_view event) {
  return is_valid_label(event);
}

}  // namespace deskapp
