/* Compiled as C89 with -Wall -Wextra -Wpedantic -Werror: the header must not
   need anything newer. */
#include <varnelo/qr.h>

int varnelo_c89_probe(void) {
  varnelo_qr_options options;
  varnelo_qr_symbol* symbol = NULL;
  int dark = 0;
  varnelo_qr_options_init(&options);
  if (varnelo_qr_encode_text("C89", &options, &symbol) != VARNELO_QR_OK) return -1;
  dark = varnelo_qr_symbol_module(symbol, 0, 0);
  varnelo_qr_symbol_free(symbol);
  return dark;
}
