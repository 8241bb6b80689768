// The tool's built-in texts are GBK bytes (code page 936) whatever code page
// the system uses for non-Unicode programs (936 on a Simplified Chinese
// Windows, but 950, 65001, 1252 and others elsewhere). They are converted
// explicitly wherever they meet the platform. Windows only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::app {

inline constexpr unsigned kGbkCodePage = 936;

// GBK bytes as UTF-16; bytes that are not GBK become U+FFFD.
std::wstring WideFromGbk(std::string_view gbk);
// UTF-16 text as the bytes of its code units (little-endian), no terminator:
// the form the drawing layer's wide calls take.
std::vector<std::uint8_t> Utf16Bytes(std::wstring_view text);

}  // namespace varnelo::app
