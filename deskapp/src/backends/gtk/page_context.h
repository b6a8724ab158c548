// The web context every view of an app shares: ephemeral (the pages keep
// their state in the app), and one that gives memory back once it has built
// up.
#pragma once

#include <webkit2/webkit2.h>

namespace deskapp::gtk {

// When the web process gives back what it can rebuild (caches, freed heap
// pages): past the conservative share of the limit, checked at every poll.
// Never past a kill threshold: the process draws the lock's shields.
WebKitMemoryPressureSettings* page_memory_pressure();

// Keeps large heap blocks mapped (fixed mmap threshold), in this process and,
// through GLIBC_TUNABLES, in the web processes started after it; a
// threshold the environment already sets stays. Before the first web view.
void keep_big_blocks_mapped();

// A new ephemeral context with those settings; the caller owns it.
WebKitWebContext* new_page_context();

}  // namespace deskapp::gtk
