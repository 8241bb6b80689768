// How much of a symbol a logo may cover. Portable.
#pragma once

namespace varnelo::qr::cli {

// A logo is drawn inside a centred square of whole modules. It destroys
// every codeword with a bit under that square, so the square may only grow
// while each Reed-Solomon block keeps its destroyed codewords within half of
// what its error-correction codewords can correct (those the standard
// reserves against misdecoding left out): the other half stays for print and
// camera faults. The square also keeps clear of the finder, format
// and timing areas.
struct LogoRoom {
  int side = 0;         // modules a side of the largest square (odd; 0: none)
  int start = 0;        // its first row and column in the symbol (no margin)
  int correctable = 0;  // codewords a block may lose under the logo
};

// The room of a version 1..40 symbol at level 1..4 (L, M, Q, H).
LogoRoom LargestLogoRoom(int version, int level);

// The smallest square a logo is drawn in: below this it would not be seen.
inline constexpr int kMinLogoModules = 3;

}  // namespace varnelo::qr::cli
