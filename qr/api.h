/// @file
/// What a shared build of the QR library exports. The library is compiled with
/// hidden visibility, so only declarations between VARNELO_QR_API_BEGIN and
/// VARNELO_QR_API_END reach its export table: every installed header of the
/// portable library puts its namespace between the two, and the internal
/// headers (codewords, masking, tables, ...) stay inside the library.
///
/// Static builds, and the Windows build, which is always static, export
/// nothing and the two markers change nothing there.
#pragma once

#if defined(__GNUC__) && !defined(_WIN32)
#define VARNELO_QR_API_BEGIN _Pragma("GCC visibility push(default)")
#define VARNELO_QR_API_END _Pragma("GCC visibility pop")
#else
#define VARNELO_QR_API_BEGIN
#define VARNELO_QR_API_END
#endif
