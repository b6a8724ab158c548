// The simulated system as a whole. Every area of macsim (clock, commands,
// processes, accessibility, event taps, pointer, displays, application,
// Touch ID, power, session) keeps its own state behind its own mutex; reset()
// puts all of them back to their start values, so each test begins from the
// same world. The installed main dispatcher is not part of the world: whoever
// installs it removes it.
#pragma once

namespace macsim {

// Start values after reset():
// - clock: the system's steady clock and the system's wall clock;
// - commands: nothing scripted (every program fails to start), no invocations;
// - processes: own pid = the real process id, no known paths, counter 0, no
//   responsible-process function;
// - accessibility: not trusted, no prompts, no opened URLs, URLs open;
// - event taps: creation and enabling work, no delayed enable, empty desktop log;
// - pointer at (0, 0), idle time 0 s;
// - no displays, no screens, display list without error;
// - presentation options 0, not active;
// - Touch ID cannot be evaluated (no error object), no prompts;
// - power: no assertions, every creation works, no power-source information;
// - session: a session dictionary without the screen-locked key;
// - timers: none scheduled (every timer invalidated), no fires counted;
// - view toolkit: arrow cursor, no cursor history, no dragging session, no
//   drop target, no drags counted, no off-main calls counted (windows are
//   owned by their code and stay);
// - window list: no windows (no own windows ordered in), no reads, no order
//   hook; no running applications, none frontmost, no activations, no
//   activation hook;
// - main bundle: the folder of the executable (a run outside a bundle), an
//   empty information dictionary, the executable's file name as process name;
// - Bluetooth: no Bluetooth hardware (centrals report unsupported), no
//   centrals, no scan hook, no paired-device list;
// - macOS 14; no text sizes set (the default text metrics).
// A blocked tap enable is released. Call it only while no tap thread of the
// code under test runs.
void reset();

}  // namespace macsim
