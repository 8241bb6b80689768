// What the parts of the C interface share: reading a caller's options, the
// front door's failures as error codes, and the guard that keeps exceptions
// inside the library. Internal: not installed.
#pragma once

#include <new>

#include "qr/api/symbol.h"
#include "varnelo/qr.h"

namespace varnelo::capi {

// Fills out from the caller's options (NULL: the defaults) and checks their
// ranges: VARNELO_QR_OK or VARNELO_QR_ERROR_BAD_OPTION.
int ReadOptions(const varnelo_qr_options* given, varnelo_qr_options& out);
// The front door's options for checked C options.
qr::Options FrontDoorOptions(const varnelo_qr_options& options);
// VARNELO_QR_OK for a success, else the error code of the failure's kind.
int ErrorCode(const qr::EncodeResult& result);

// Runs body (returning an error code) and turns whatever it throws into one.
template <typename F>
int Guard(F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return VARNELO_QR_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return VARNELO_QR_ERROR_INTERNAL;
  }
}

}  // namespace varnelo::capi
