#include "deskapp/context.h"

namespace deskapp {

bool label_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob with backtracking to the last '*'.
  std::size_t p = 0;
  std::size_t l = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Grants& Grants::allow(std::string command_key, std::string pattern) {
  table_[std::move(command_key)].push_back(std::move(pattern));
  return *this;
}

bool Grants::allows(std::string_view command_key, std::string_view label) const {
  auto it = table_.find(command_key);
  if (it == table_.end()) return false;
  for (const auto& pattern : it->second) {
    if (label_matches(pattern, label)) return true;
  }
  return false;
}

}  // namespace deskapp
