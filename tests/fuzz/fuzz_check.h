// How a fuzz target reports a rule its output broke: one line on standard
// error naming the target, the part being checked and the rule, then abort(),
// so that libFuzzer stops and keeps the input as a reproducer.
#pragma once

#include <errno.h>  // program_invocation_short_name: the target's name

#include <cstdio>
#include <cstdlib>

namespace varnelo::fuzzing {

// The part of the output being checked ("SVG", a payload format, a qrgen
// mode); named in the failure line when set.
inline const char* g_part = "";

[[noreturn]] inline void Fail(const char* what) {
  if (*g_part != '\0') {
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, g_part, what);
  } else {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  }
  std::abort();
}

inline void Expect(bool ok, const char* what) {
  if (!ok) Fail(what);
}

}  // namespace varnelo::fuzzing
