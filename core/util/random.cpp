#include "core/util/random.h"

#include <openssl/rand.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace curtain_core::util {
namespace {

bool fill_from_kernel(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void random_bytes(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) == 1) return;
  if (fill_from_kernel(out)) return;
  std::fputs("fatal: no secure random source\n", stderr);
  std::abort();
}

std::string random_from_alphabet(std::string_view alphabet, std::size_t count,
                                 const ByteSource& source) {
  std::string result;
  if (alphabet.empty() || alphabet.size() > 256) return result;
  result.reserve(count);
  // Bytes at or above the largest multiple of the alphabet size are drawn
  // again: taking them modulo the size would favour the first characters.
  const unsigned n = static_cast<unsigned>(alphabet.size());
  const unsigned limit = 256 - (256 % n);
  std::vector<std::uint8_t> buffer(count + count / 4 + 8);
  std::size_t pos = buffer.size();
  while (result.size() < count) {
    if (pos == buffer.size()) {
      source(buffer);
      pos = 0;
    }
    unsigned b = buffer[pos++];
    if (b < limit) result.push_back(alphabet[b % n]);
  }
  return result;
}

std::string random_from_alphabet(std::string_view alphabet, std::size_t count) {
  return random_from_alphabet(alphabet, count,
                              [](std::span<std::uint8_t> out) { random_bytes(out); });
}

}  // namespace curtain_core::util
