/*
 * Turns GBK bytes into UTF-16 with two MultiByteToWideChar passes, and UTF-16 text into its raw
 * code-unit bytes.
 */
#include "app/gbk_text.h"

#include <windows.h>

#include <climits>
#include <cstring>

namespace varnelo::app {

std::wstring WideFromGbk(std::string_view gbk) {
  // MultiByteToWideChar takes an int length, so longer input, like empty input, gives an empty
  // string.
  if (gbk.empty() || gbk.size() > INT_MAX) return {};
  const int length = static_cast<int>(gbk.size());
  // The first pass only counts the UTF-16 units. No terminator is counted, since the length is
  // explicit.
  const int units = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, wide.data(), units);
  return wide;
}

std::vector<std::uint8_t> Utf16Bytes(std::wstring_view text) {
  std::vector<std::uint8_t> bytes(text.size() * sizeof(wchar_t));
  if (!bytes.empty()) std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

}  // namespace varnelo::app
