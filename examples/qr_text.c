/* qr_text TEXT [L|M|Q|H]: encodes TEXT through the C interface and prints
   the symbol with half blocks, two module rows a line, in a light border of
   four modules. Exit status: 0 printed; 1 the text does not fit; 2 usage. */
#include <stdio.h>
#include <string.h>

#include <varnelo/qr.h>

#define MARGIN 4

static int dark(const varnelo_qr_symbol* symbol, int x, int y) {
  return varnelo_qr_symbol_module(symbol, x - MARGIN, y - MARGIN);
}

int main(int argc, char** argv) {
  static const char* const cells[4] = {" ", "\xE2\x96\x80", "\xE2\x96\x84", "\xE2\x96\x88"};
  varnelo_qr_options options;
  varnelo_qr_symbol* symbol = NULL;
  int side, x, y, rc;

  if (argc < 2 || argc > 3 ||
      (argc == 3 && (strlen(argv[2]) != 1 || !strchr("LMQH", argv[2][0])))) {
    fprintf(stderr, "usage: qr_text TEXT [L|M|Q|H]\n");
    return 2;
  }
  varnelo_qr_options_init(&options);
  if (argc == 3) options.level = (int)(strchr("LMQH", argv[2][0]) - "LMQH") + VARNELO_QR_LEVEL_L;
  rc = varnelo_qr_encode_text(argv[1], &options, &symbol);
  if (rc != VARNELO_QR_OK) {
    fprintf(stderr, "qr_text: %s\n", varnelo_qr_error_message(rc));
    return rc == VARNELO_QR_ERROR_DATA_TOO_LONG ? 1 : 2;
  }
  side = varnelo_qr_symbol_size(symbol) + 2 * MARGIN;
  for (y = 0; y < side; y += 2) {
    for (x = 0; x < side; ++x) {
      int top = dark(symbol, x, y), bottom = y + 1 < side && dark(symbol, x, y + 1);
      fputs(cells[top + 2 * bottom], stdout);
    }
    putchar('\n');
  }
  varnelo_qr_symbol_free(symbol);
  return 0;
}
