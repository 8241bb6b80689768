// Writes through a null pointer: the process dies of an access violation.
#include <cstdio>

int main() {
  std::puts("crash_now: about to crash");
  std::fflush(stdout);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
