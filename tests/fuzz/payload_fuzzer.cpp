// The payload builders with any values: each text is read back by the rules
// its readers follow, and every value comes back as it was passed.
//   - vCard 3.0 and the calendar event: one property a line, NAME[;params]:
//     value, values unescaped (\\ \; \, and \n or \N for a line end; any
//     other escape is an error); structured values split at unescaped ";".
//     Line ends come back as LF whichever the caller used.
//   - mailto, tel, youtube: nothing a URI reader would stop at, and the
//     percent-decoded rest is the value; market links: the query has one
//     key whose form-decoded value is the value.
//   - MECARD, MEBKM, WIFI: KEY:value; fields split at unescaped ";", a
//     backslash takes the next character as it is; the record ends ";;".
//   - SMTP, smsto, mmsto: split at the first colons, nothing unescaped; a
//     colon of the address, subject or number comes back as the full-width
//     colon, the body or message as given.
// Dates: SplitDateTime agrees with a day count worked out here, and the
// builders write its fields (or nothing for a value it refuses).
//
// Input: [0] the builder, then the values (FuzzedDataProvider).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qr/object/payload.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using varnelo::fuzzing::Expect;
using varnelo::fuzzing::Fail;
using varnelo::fuzzing::g_part;

namespace qr = varnelo::qr;
using std::string;
using std::string_view;

bool StartsWith(string_view text, string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// ---------------------------------------------------------------------------
// Dates

// Days from 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  const long long dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// The fields of a value as the builders must write them, checked against the
// value: its day (counted from 1899-12-30) and its time of day to the second.
std::optional<qr::DateTimeParts> CheckedParts(qr::DateTime value) {
  const std::optional<qr::DateTimeParts> parts = qr::SplitDateTime(value);
  if (!parts) {
    // Refused: not finite or outside the years 100..9999.
    Expect(!std::isfinite(value) || value <= -657435.0 || value > 2958465.0,
           "a date in 100..9999 refused");
    return parts;
  }
  const qr::DateTimeParts& p = *parts;
  Expect(p.year >= 100 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
             p.day <= DaysInMonth(p.year, p.month) && p.hour >= 0 && p.hour <= 23 &&
             p.minute >= 0 && p.minute <= 59 && p.second >= 0 && p.second <= 59,
         "a field out of its range");
  const long long day = DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(1899, 12, 30);
  const long long seconds = p.hour * 3600 + p.minute * 60 + p.second;
  // The day of the integer part, the time of day its fraction's magnitude,
  // to the nearest second (which may carry into the next day).
  const double whole = std::trunc(value);
  const long long exact = std::llround(std::fabs(value - whole) * 86400.0);
  Expect(day * 86400 + seconds == static_cast<long long>(whole) * 86400 + exact,
         "the fields are not the value");
  // Zeller: 0 = Saturday.
  const int m = p.month < 3 ? p.month + 12 : p.month;
  const int y = p.month < 3 ? p.year - 1 : p.year;
  const int zeller =
      (p.day + 13 * (m + 1) / 5 + y % 100 + y % 100 / 4 + y / 100 / 4 + 5 * (y / 100)) % 7;
  Expect(p.dayOfWeek == (zeller + 6) % 7, "wrong day of the week");
  return parts;
}

string Digits(int value, int width) {
  string text = std::to_string(value);
  return string(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0, '0') +
         text;
}

// yyyyMMdd, yyyy-MM-dd or yyyyMMddTHHmmss of the value; empty when refused.
string DateText(qr::DateTime value, string_view form) {
  const std::optional<qr::DateTimeParts> p = CheckedParts(value);
  if (!p) return {};
  const string y = Digits(p->year, 4), m = Digits(p->month, 2), d = Digits(p->day, 2);
  if (form == "date") return y + m + d;
  if (form == "dashed") return y + "-" + m + "-" + d;
  return y + m + d + "T" + Digits(p->hour, 2) + Digits(p->minute, 2) + Digits(p->second, 2);
}

qr::DateTime PickDate(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.ConsumeFloatingPoint<double>();
    case 1:  // whole seconds near the edges of the range
      return in.ConsumeIntegralInRange<long long>(-657436LL * 86400, 2958466LL * 86400) / 86400.0;
    default:
      return in.ConsumeFloatingPointInRange(-700000.0, 3000000.0);
  }
}

// ---------------------------------------------------------------------------
// Readers

// vCard and iCalendar text: \\ \; \, \n \N; anything else after a backslash
// is an error, and so is a raw line end, "," or ";".
string UnescapeContent(string_view text) {
  string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      Expect(text[i] != '\r' && text[i] != '\n', "a raw line end in a value");
      // A raw "," separates values of a list, a raw ";" parts of a structure.
      Expect(text[i] != ',' && text[i] != ';', "an unescaped separator in a value");
      out += text[i];
      continue;
    }
    Expect(i + 1 < text.size(), "a value ends in a lone backslash");
    const char next = text[++i];
    if (next == 'n' || next == 'N')
      out += '\n';
    else if (next == '\\' || next == ';' || next == ',')
      out += next;
    else
      Fail("an escape the format does not have");
  }
  return out;
}

// Splits at separators that no backslash escapes; the parts keep their escapes.
std::vector<string> SplitUnescaped(string_view text, char separator) {
  std::vector<string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text.substr(i, 2);
      ++i;
    } else if (text[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  return parts;
}

// The backslash rule of MECARD, MEBKM and WIFI.
string UnescapeBackslash(string_view text) {
  string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// Line ends as a vCard or iCalendar reader gives them back.
string OneLineEnd(string_view text) {
  string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The lines of a vCard or an event: (name with parameters, raw value).
std::vector<std::pair<string, string>> ContentLines(string_view text) {
  std::vector<std::pair<string, string>> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const string_view line = text.substr(start, end == string_view::npos ? end : end - start);
    const std::size_t colon = line.find(':');
    Expect(colon != string_view::npos, "a line without a colon");
    lines.emplace_back(string(line.substr(0, colon)), string(line.substr(colon + 1)));
    if (end == string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// The content lines are exactly `want`: names in order, unescaped values.
// Structured names (N) are compared part by part by the caller.
void ExpectLines(string_view text, const std::vector<std::pair<string, string>>& want,
                 string_view structured = {}) {
  const auto lines = ContentLines(text);
  Expect(lines.size() == want.size(), "not the lines expected");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Expect(lines[i].first == want[i].first, "a line is not the one expected");
    if (lines[i].first == structured) continue;
    Expect(UnescapeContent(lines[i].second) == want[i].second, "a value does not read back");
  }
}

// %XX decoding; with form, "+" is a space. nullopt for a broken escape.
std::optional<string> PercentDecode(string_view text, bool form) {
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return std::nullopt;
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += form && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

// Every byte a URI part may carry: unreserved, sub-delims, ":" "@" "/" and
// the "%" of an escape. "?" and "#" would start a query or a fragment.
void ExpectUriCharacters(string_view part, string_view alsoAllowed = {}) {
  constexpr string_view kAllowed = "-._~!$&'()*+,;=:@/%";
  for (const char c : part) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    kAllowed.find(c) != string_view::npos ||
                    alsoAllowed.find(c) != string_view::npos;
    Expect(ok, "a character a URI cannot carry");
  }
}

void ReadUriPart(string_view text, string_view scheme, string_view value,
                 string_view alsoAllowed = {}) {
  Expect(StartsWith(text, scheme), "the scheme is missing");
  const string_view rest = text.substr(scheme.size());
  ExpectUriCharacters(rest, alsoAllowed);
  Expect(PercentDecode(rest, false) == string(value), "the decoded part is not the value");
}

void ReadQueryValue(string_view text, string_view prefix, string_view key, string_view value) {
  Expect(StartsWith(text, prefix), "the link's start is missing");
  const std::size_t query = text.find('?');
  Expect(query != string_view::npos, "no query");
  const string_view pairs = text.substr(query + 1);
  ExpectUriCharacters(pairs, "?");
  Expect(pairs.find('&') == string_view::npos, "more than one query parameter");
  const std::size_t equals = pairs.find('=');
  Expect(equals != string_view::npos && pairs.substr(0, equals) == key, "not the key");
  Expect(PercentDecode(pairs.substr(equals + 1), true) == string(value),
         "the form-decoded value is not the value");
}

// The fields of a MECARD, MEBKM or WIFI record, in order.
std::vector<std::pair<string, string>> BackslashFields(string_view text, string_view prefix) {
  Expect(StartsWith(text, prefix), "the record's start is missing");
  Expect(text.size() >= prefix.size() + 2 && text.substr(text.size() - 2) == ";;",
         "the record does not end with ;;");
  const std::vector<string> parts =
      SplitUnescaped(text.substr(prefix.size(), text.size() - prefix.size() - 2), ';');
  std::vector<std::pair<string, string>> fields;
  for (const string& part : parts) {
    const std::size_t colon = part.find(':');
    Expect(colon != string::npos, "a field without a key");
    fields.emplace_back(part.substr(0, colon), part.substr(colon + 1));
  }
  return fields;
}

void ExpectFields(const std::vector<std::pair<string, string>>& got,
                  const std::vector<std::pair<string, string>>& want) {
  Expect(got.size() == want.size(), "not the fields expected");
  for (std::size_t i = 0; i < got.size(); ++i) {
    Expect(got[i].first == want[i].first, "a field is not the one expected");
    Expect(UnescapeBackslash(got[i].second) == want[i].second, "a value does not read back");
  }
}

// What a colon-split reader gets for an address, subject or number.
string WithFullWidthColons(string_view text) {
  string out;
  for (const char c : text) out += c == ':' ? string("\xEF\xBC\x9A") : string(1, c);
  return out;
}

// The text after prefix split at its first count - 1 colons.
std::vector<string> ColonSplit(string_view text, string_view prefix, int count) {
  Expect(StartsWith(text, prefix), "the prefix is missing");
  std::vector<string> parts;
  string_view rest = text.substr(prefix.size());
  for (int i = 1; i < count; ++i) {
    const std::size_t colon = rest.find(':');
    if (colon == string_view::npos) break;
    parts.emplace_back(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  parts.emplace_back(rest);
  parts.resize(count);
  return parts;
}

// ---------------------------------------------------------------------------

std::optional<string> MaybeText(FuzzedDataProvider& in) {
  if (!in.ConsumeBool()) return std::nullopt;
  return in.ConsumeRandomLengthString(64);
}

std::optional<string_view> View(const std::optional<string>& text) {
  if (!text) return std::nullopt;
  return string_view(*text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto text = [&] { return in.ConsumeRandomLengthString(64); };
  switch (in.ConsumeIntegralInRange(0, 13)) {
    case 0: {
      g_part = "mailto";
      const string address = text();
      ReadUriPart(qr::MakeMailto(address), "mailto:", address);
      break;
    }
    case 1: {
      g_part = "tel";
      const string number = text();
      // tel (RFC 3966) lets "[" and "]" stand in its parameters.
      ReadUriPart(qr::MakeTel(number), "tel:", number, "[]");
      break;
    }
    case 2: {
      g_part = "youtube";
      const string id = text();
      ReadUriPart(qr::MakeYoutube(id), "youtube://", id);
      break;
    }
    case 3: {
      g_part = "market";
      const string value = text();
      if (in.ConsumeBool())
        ReadQueryValue(qr::MakeMarketDetails(value), "market://details?", "id", value);
      else
        ReadQueryValue(qr::MakeMarketSearch(value), "market://search?", "q", value);
      break;
    }
    case 4: {
      g_part = "SMTP";
      const string to = text();
      const std::optional<string> subject = MaybeText(in), body = MaybeText(in);
      const std::vector<string> parts =
          ColonSplit(qr::MakeSmtp(to, View(subject), View(body)), "SMTP:", 3);
      Expect(parts[0] == WithFullWidthColons(to), "the address does not read back");
      Expect(parts[1] == WithFullWidthColons(subject.value_or("")),
             "the subject does not read back");
      Expect(parts[2] == body.value_or(""), "the body does not read back");
      break;
    }
    case 5: {
      const bool mms = in.ConsumeBool();
      g_part = mms ? "mmsto" : "smsto";
      const string number = text();
      const std::optional<string> message = MaybeText(in);
      const string built =
          mms ? qr::MakeMmsTo(number, View(message)) : qr::MakeSmsTo(number, View(message));
      const std::vector<string> parts = ColonSplit(built, mms ? "mmsto:" : "smsto:", 2);
      Expect(parts[0] == WithFullWidthColons(number), "the number does not read back");
      Expect(parts[1] == message.value_or(""), "the message does not read back");
      break;
    }
    case 6: {
      g_part = "MEBKM";
      const string title = text(), url = text();
      ExpectFields(BackslashFields(qr::MakeBookmark(title, url), "MEBKM:"),
                   {{"TITLE", title}, {"URL", url}});
      break;
    }
    case 7: {
      g_part = "WIFI";
      const string ssid = text(), password = text();
      std::optional<bool> isWep, hidden;
      if (in.ConsumeBool()) isWep = in.ConsumeBool();
      if (in.ConsumeBool()) hidden = in.ConsumeBool();
      std::vector<std::pair<string, string>> want = {{"S", ssid}};
      if (hidden) want.push_back({"H", *hidden ? "True" : "False"});
      if (isWep) {
        want.push_back({"T", *isWep ? "WEP" : "WPA"});
        want.push_back({"P", password});
      } else {
        want.push_back({"T", "nopass"});
      }
      ExpectFields(BackslashFields(qr::MakeWifi(ssid, isWep, password, hidden), "WIFI:"), want);
      break;
    }
    case 8: {
      g_part = "MECARD";
      const string first = text(), second = text();
      const std::optional<string> email = MaybeText(in), tel = MaybeText(in),
                                  videoTel = MaybeText(in), urlA = MaybeText(in),
                                  urlB = MaybeText(in);
      std::optional<qr::DateTime> birthday;
      if (in.ConsumeBool()) birthday = PickDate(in);
      const string card = qr::MakeMeCard({first, second, View(email), View(tel), View(videoTel),
                                          View(urlA), View(urlB), birthday});
      auto fields = BackslashFields(card, "MECARD:");
      // The name: two parts at the one unescaped comma.
      Expect(!fields.empty() && fields[0].first == "N", "no name first");
      const std::vector<string> name = SplitUnescaped(fields[0].second, ',');
      Expect(name.size() == 2 && UnescapeBackslash(name[0]) == first &&
                 UnescapeBackslash(name[1]) == second,
             "the name parts do not read back");
      fields[0].second = "";
      std::vector<std::pair<string, string>> want = {{"N", ""}};
      const auto add = [&](const char* key, const std::optional<string>& value) {
        if (value) want.push_back({key, *value});
      };
      add("TEL", tel);
      add("TEL-AV", videoTel);
      add("EMAIL", email);
      add("URL", urlB);
      if (birthday) want.push_back({"BDAY", DateText(*birthday, "date")});
      add("URL", urlA);
      ExpectFields(fields, want);
      break;
    }
    case 9: {
      g_part = "VEVENT";
      const string summary = text();
      const std::optional<string> location = MaybeText(in), description = MaybeText(in);
      const qr::DateTime start = PickDate(in), end = PickDate(in);
      std::vector<std::pair<string, string>> want = {{"BEGIN", "VEVENT"},
                                                     {"SUMMARY", OneLineEnd(summary)}};
      if (location) want.push_back({"LOCATION", OneLineEnd(*location)});
      if (description) want.push_back({"DESCRIPTION", OneLineEnd(*description)});
      want.push_back({"DTSTART", DateText(start, "stamp")});
      want.push_back({"DTEND", DateText(end, "stamp")});
      want.push_back({"END", "VEVENT"});
      ExpectLines(qr::MakeEvent(summary, start, end, View(location), View(description)), want);
      break;
    }
    case 10: {
      g_part = "vCard";
      const string family = text(), given = text();
      std::optional<string> values[13];
      for (auto& value : values) value = MaybeText(in);
      std::optional<bool> company;
      if (in.ConsumeBool()) company = in.ConsumeBool();
      std::optional<qr::DateTime> birthday;
      if (in.ConsumeBool()) birthday = PickDate(in);
      qr::VCardFields fields{family, given, company, View(values[0])};
      fields.organisation = View(values[1]);
      fields.title = View(values[2]);
      fields.workEmail = View(values[3]);
      fields.mobileTelephone = View(values[4]);
      fields.workTelephone = View(values[5]);
      fields.homeTelephone = View(values[6]);
      fields.workFax = View(values[7]);
      fields.homeFax = View(values[8]);
      fields.workAddress = View(values[9]);
      fields.homeAddress = View(values[10]);
      fields.workWebAddress = View(values[11]);
      fields.homeWebAddress = View(values[12]);
      fields.birthday = birthday;
      const string card = qr::MakeVCard(fields);

      const string fullName = given + (!given.empty() && !family.empty() ? " " : "") + family;
      std::vector<std::pair<string, string>> want = {
          {"BEGIN", "VCARD"}, {"VERSION", "3.0"}, {"N", ""}, {"FN", OneLineEnd(fullName)}};
      if (company.value_or(false)) want.push_back({"X-ABShowAs", "COMPANY"});
      const char* names[] = {"TN",
                             "ORG",
                             "TITLE",
                             "EMAIL;type=INTERNET;type=WORK",
                             "TEL;type=CELL",
                             "TEL;type=WORK",
                             "TEL;type=HOME",
                             "TEL;type=WORK,FAX",
                             "TEL;type=HOME,FAX",
                             "ADR;type=WORK",
                             "ADR;type=HOME"};
      for (int i = 0; i < 11; ++i)
        if (values[i]) want.push_back({names[i], OneLineEnd(*values[i])});
      if (birthday) want.push_back({"BDAY;value=date", DateText(*birthday, "dashed")});
      if (values[11]) want.push_back({"URL;type=WORK", OneLineEnd(*values[11])});
      if (values[12]) want.push_back({"URL;type=HOME", OneLineEnd(*values[12])});
      want.push_back({"END", "VCARD"});
      ExpectLines(card, want, "N");

      // N: family;given;;  - four parts at unescaped semicolons. ADR, ORG:
      // one part, the whole value.
      for (const auto& [name, value] : ContentLines(card)) {
        const std::vector<string> parts = SplitUnescaped(value, ';');
        if (name == "N") {
          Expect(parts.size() == 4 && UnescapeContent(parts[0]) == OneLineEnd(family) &&
                     UnescapeContent(parts[1]) == OneLineEnd(given) && parts[2].empty() &&
                     parts[3].empty(),
                 "the name parts do not read back");
        } else if (StartsWith(name, "ADR") || name == "ORG") {
          Expect(parts.size() == 1, "a structured value split apart");
        }
      }
      break;
    }
    case 11: {
      g_part = "FormatDateTime";
      const qr::DateTime value = PickDate(in);
      const string picture = in.ConsumeRandomLengthString(32);
      const string formatted = qr::FormatDateTime(value, picture);
      if (!CheckedParts(value)) Expect(formatted.empty(), "a refused date written");
      Expect(qr::FormatDateTime(value, "yyyy-MM-dd") == DateText(value, "dashed"),
             "yyyy-MM-dd is not the date");
      Expect(qr::FormatDateTime(value, "yyyyMMdd'T'HHmmss") == DateText(value, "stamp"),
             "the stamp is not the date and time");
      break;
    }
    default: {
      // Values written as given: run under the sanitizers, each appears in
      // its text unchanged.
      g_part = "as given";
      const string a = text(), b = text(), c = text();
      const string texts[] = {qr::MakeGeo(a, b, c),       qr::MakeGoogleMapsLink(a, b, c),
                              qr::MakeBingMapsLink(a, b), qr::MakeUrlTo(a),
                              qr::MakeFoursquareVenue(a), qr::MakeFacebookLink(a),
                              qr::MakeTwitterLink(a),     qr::MakeBbm(a, b, c)};
      for (const string& t : texts) Expect(t.find(a) != string::npos, "a value is not in the text");
      Expect(
          qr::MakeAppStoreLink(in.ConsumeIntegral<std::int32_t>()).find("/app/id") != string::npos,
          "no app path");
      break;
    }
  }
  return 0;
}
