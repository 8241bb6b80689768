// qr_text TEXT [L|M|Q|H]: encodes TEXT with the C++ front door and prints the
// symbol with half blocks, two module rows a line, in a light border of four
// modules. Exit status: 0 printed; 1 the text does not fit; 2 usage.
#include <cstdio>
#include <string>
#include <string_view>

#include "qr/api/symbol.h"

namespace qr = varnelo::qr;

int main(int argc, char** argv) {
  constexpr std::string_view kLevels = "LMQH";
  if (argc < 2 || argc > 3 ||
      (argc == 3 &&
       (std::string_view(argv[2]).size() != 1 || kLevels.find(argv[2][0]) == kLevels.npos))) {
    std::fprintf(stderr, "usage: qr_text TEXT [L|M|Q|H]\n");
    return 2;
  }
  qr::Options options;
  if (argc == 3) options.level = static_cast<qr::Level>(kLevels.find(argv[2][0]) + 1);
  const qr::EncodeResult result = qr::Symbol::FromText(argv[1], options);
  if (!result) {
    std::fprintf(stderr, "qr_text: %s\n", result.Error().message.c_str());
    return result.Error().kind == qr::ErrorKind::DataTooLong ? 1 : 2;
  }
  const qr::Symbol& symbol = result.Value();
  constexpr int kMargin = 4;
  const int side = symbol.Size() + 2 * kMargin;
  auto dark = [&](int x, int y) { return symbol.Module(x - kMargin, y - kMargin); };
  static constexpr const char* kCells[4] = {" ", "\u2580", "\u2584", "\u2588"};
  std::string out;
  for (int y = 0; y < side; y += 2) {
    for (int x = 0; x < side; ++x)
      out += kCells[(dark(x, y) ? 1 : 0) + (y + 1 < side && dark(x, y + 1) ? 2 : 0)];
    out += '\n';
  }
  std::fputs(out.c_str(), stdout);
}
