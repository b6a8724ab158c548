// hushcurtain_apex: the menu-bar application.
#include "src/lib.h"

int main() {
  return hushcurtain_apex_lib::run();
}
