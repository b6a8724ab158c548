// The main bundle of the process (where it runs from and its information
// dictionary), the process name, and the path helpers that go with them.
#pragma once

#include <optional>
#include <string>

#include "macsim/values.h"

namespace macsim::bundle {

// System face.

// The main bundle's location: the ".app" folder of a bundled application,
// else the folder that holds the executable.
std::string main_bundle_path();
// The same location as a file URL of a folder ("file:///Applications/A%20B.app/").
std::string main_bundle_url();
// A value of the main bundle's information dictionary; none when absent.
std::optional<PropertyValue> info_value(const std::string& key);
// The process's name.
std::string process_name();

namespace control {

void set_main_bundle_path(std::string path);
void set_info(Dictionary info);
// Sets one value of the information dictionary, keeping the others.
void set_info_value(const std::string& key, PropertyValue value);
void set_process_name(std::string name);

}  // namespace control
}  // namespace macsim::bundle

namespace macsim {

// The last component of a path, trailing slashes ignored ("/A/B.app/" gives
// "B.app"; "/" gives "/").
std::string last_path_component(const std::string& path);
// The extension of the last component without its dot ("B.app" gives "app"),
// empty when it has none; a leading dot does not start an extension.
std::string path_extension(const std::string& path);
// A file URL for an absolute path, percent-encoding everything but letters,
// digits, "-._~/" and the sub-delimiters "!$&'()*+,;=:@"; a folder's URL
// ends in "/".
std::string file_url_for_path(const std::string& path, bool is_directory);

}  // namespace macsim
