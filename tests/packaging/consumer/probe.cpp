// Built by consumer.sh, never run. As it is, it compiles without a warning
// unless klovet's own warnings (-Wextra, -Wshadow) reach the consumer's
// files; with KLOVET_INSIDE_HEADER it compiles only where a header of
// klovet's inside, not installed, is in reach.
#include "dosproc/drives.h"
#ifdef KLOVET_INSIDE_HEADER
#include "dos/dos_machine.h"
#endif

int Shadowed(int unused, int value) {
  {
    int value = 2;
    return value;
  }
}

int main() {
  return Shadowed(0, 1) == 2 ? 0 : 1;
}
