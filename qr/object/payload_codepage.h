// What the builders need from the system's code page: which bytes start a
// double-byte character, and conversions between the ANSI code page (GBK in
// the target locale) and UTF-8. Texts outside Windows are UTF-8 already: no
// byte below 0x80 continues a character there, and the conversions copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo::qr {

bool IsAnsiLeadByte(std::uint8_t byte);

// The ANSI text as UTF-8. Bytes the code page cannot read come out as the
// platform's replacement character.
std::string AnsiToUtf8(std::string_view ansi);

// The UTF-8 text in the ANSI code page, or in codePage when it is not 0;
// nothing when the code page has no character for part of it. Outside
// Windows the text stays UTF-8.
std::optional<std::string> AnsiFromUtf8(std::string_view utf8, unsigned codePage = 0);

// The names the user's locale gives the Gregorian calendar, in the ANSI code
// page: index is the month 1..12, the day of the week 0..6 (0 Sunday) or the
// designator 0 (before noon) or 1 (after). Nothing where the platform has no
// locale names (outside Windows) or cannot give this one.
enum class DateName { Month, MonthAbbreviation, Day, DayAbbreviation, Designator, Era };
std::optional<std::string> LocaleDateName(DateName kind, int index);

}  // namespace varnelo::qr
