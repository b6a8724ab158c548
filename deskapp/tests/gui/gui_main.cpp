// The GUI tests' entry: GoogleTest on the process's main thread, which is
// the thread GTK and WebKit run on.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // No accessibility bus under a bare X server; asking for one only warns.
  setenv("NO_AT_BRIDGE", "1", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
