// The ANSI code page as the system reports it.
#include <windows.h>

#include <climits>

#include "qr/object/payload_codepage.h"

namespace varnelo::qr {

namespace {

// Converts text in codePage to UTF-16 with two calls, the first measuring and the second filling.
// Empty text, text longer than INT_MAX or a failed call all give an empty string, so callers treat
// empty as failure and handle empty input before calling.
std::wstring Widen(UINT codePage, DWORD flags, std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  // The second call must write exactly the measured length; any other count is taken as failure.
  if (MultiByteToWideChar(codePage, flags, text.data(), length, out.data(), wide) != wide)
    return {};
  return out;
}

}  // namespace

bool IsAnsiLeadByte(std::uint8_t byte) { return IsDBCSLeadByte(byte) != FALSE; }

std::string AnsiToUtf8(std::string_view ansi) {
  // With a UTF-8 ANSI code page the text is already UTF-8 and is copied without the UTF-16 round
  // trip.
  if (GetACP() == CP_UTF8) return std::string(ansi);
  const std::wstring wide = Widen(CP_ACP, 0, ansi);
  // Empty input and failed conversion both end here with an empty result.
  if (wide.empty()) return {};
  const int wideLength = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data(), length, nullptr,
                          nullptr) != length) {
    return {};
  }
  return out;
}

std::optional<std::string> AnsiFromUtf8(std::string_view utf8, unsigned codePage) {
  // Without this check, Widen's empty result would be read as invalid UTF-8 and give nothing.
  if (utf8.empty()) return std::string();
  const UINT target = codePage != 0 ? codePage : CP_ACP;
  // A UTF-8 code page takes no conversion flags: the text is its own.
  if ((codePage != 0 ? codePage : GetACP()) == CP_UTF8) {
    // MB_ERR_INVALID_CHARS makes invalid UTF-8 fail; valid text is only checked, then returned
    // unchanged.
    if (Widen(CP_UTF8, MB_ERR_INVALID_CHARS, utf8).empty()) return std::nullopt;
    return std::string(utf8);
  }
  const std::wstring wide = Widen(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
  if (wide.empty()) return std::nullopt;
  const int wideLength = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  // With WC_NO_BEST_FIT_CHARS and the lossy flag, a character the target lacks fails the whole
  // conversion instead of becoming a look-alike or default character. WithoutColons relies on this
  // to fall back to a space.
  const int length = WideCharToMultiByte(target, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                         nullptr, 0, nullptr, &lossy);
  if (length <= 0 || lossy) return std::nullopt;
  std::string out(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(target, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, out.data(), length,
                          nullptr, &lossy) != length ||
      lossy) {
    return std::nullopt;
  }
  return out;
}

// A failed lookup, an index out of range or a failed conversion gives nothing, and NameOr then
// uses the English name. For the designator, index 0 is before noon and any other index after.
std::optional<std::string> LocaleDateName(DateName kind, int index) {
  wchar_t name[96] = {};
  int length = 0;
  switch (kind) {
    case DateName::Month:
    case DateName::MonthAbbreviation: {
      if (index < 1 || index > 12) return std::nullopt;
      const LCTYPE first = kind == DateName::Month ? LOCALE_SMONTHNAME1 : LOCALE_SABBREVMONTHNAME1;
      length = GetLocaleInfoW(LOCALE_USER_DEFAULT, first + static_cast<LCTYPE>(index - 1), name,
                              ARRAYSIZE(name));
      break;
    }
    case DateName::Day:
    case DateName::DayAbbreviation: {
      if (index < 0 || index > 6) return std::nullopt;
      // The locale's days start with Monday.
      const LCTYPE first = kind == DateName::Day ? LOCALE_SDAYNAME1 : LOCALE_SABBREVDAYNAME1;
      // Index 0 (Sunday) maps to (0+6)%7 = 6, LOCALE_SDAYNAME7; index 1 (Monday) maps to 0,
      // LOCALE_SDAYNAME1.
      length = GetLocaleInfoW(LOCALE_USER_DEFAULT, first + static_cast<LCTYPE>((index + 6) % 7),
                              name, ARRAYSIZE(name));
      break;
    }
    case DateName::Designator:
      length = GetLocaleInfoW(LOCALE_USER_DEFAULT, index == 0 ? LOCALE_S1159 : LOCALE_S2359, name,
                              ARRAYSIZE(name));
      break;
    case DateName::Era:
      // The era of the Gregorian calendar, matching the Gregorian numbers FormatDateTime writes.
      length = GetCalendarInfoW(LOCALE_USER_DEFAULT, CAL_GREGORIAN, CAL_SERASTRING, name,
                                ARRAYSIZE(name), nullptr);
      break;
  }
  if (length <= 0) return std::nullopt;
  // The length comes from the terminator, since the returned count includes it; an empty name is
  // an empty result, not a failure.
  const int units = static_cast<int>(wcsnlen(name, ARRAYSIZE(name)));
  if (units == 0) return std::string();
  // No flags: a character the ANSI code page lacks becomes its default character instead of
  // failing.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, name, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, name, units, out.data(), bytes, nullptr, nullptr) != bytes) {
    return std::nullopt;
  }
  return out;
}

}  // namespace varnelo::qr
