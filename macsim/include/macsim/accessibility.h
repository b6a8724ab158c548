// Accessibility trust of the process and the system's trust prompt, and the
// workspace's URL opener (the settings link goes through it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace macsim::accessibility {

// System face.

bool is_process_trusted();
// The trust check with the prompt option: when prompt is set and the process
// is not trusted, the system shows its own trust prompt.
bool is_process_trusted_with_options(bool prompt);

namespace control {

// The trust may change at any time, from any thread.
void set_trusted(bool trusted);
// Number of trust prompts the system showed.
std::uint64_t prompts_shown();

}  // namespace control
}  // namespace macsim::accessibility

namespace macsim::workspace {

// System face: opens a URL; false when the system could not open it.
bool open_url(const std::string& url);

namespace control {

void set_open_url_works(bool works);
// URLs opened successfully, in order.
std::vector<std::string> opened_urls();

}  // namespace control
}  // namespace macsim::workspace
