// Writes, as JSON lines, every payload builder's text for a table of awkward
// values, with the values passed; payload_readers_test.py reads each text back
// with a reader of that format and compares field by field.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qr/object/payload.h"

namespace {

using varnelo::qr::TextBytes;

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Taken as unsigned so that bytes of 0x80 and above, such as UTF-8 continuation bytes, stay
    // large. As a signed char they would be negative, pass the < 0x20 test and be escaped byte by
    // byte.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      // Eight bytes hold the six characters of the escape plus the terminating zero.
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes as it is
    }
  }
  return out + "\"";
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Writes one JSON object per output line: the format, the built text, then the fields in the order
// given, so a reader sees the keys in the same order.
void Emit(std::string_view format, const Fields& fields, const TextBytes& text) {
  std::string line = "{\"format\":" + Json(format) + ",\"text\":" + Json(text) + ",\"fields\":{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += Json(fields[i].first) + ":" + Json(fields[i].second);
  }
  // The two braces close the fields object and the outer object; puts adds the newline that ends
  // the line.
  std::puts((line + "}}").c_str());
}

}  // namespace

int main() {
  namespace qr = varnelo::qr;
  // Each value carries a character that some format treats specially: a colon, semicolon, comma,
  // backslash, double quote, LF, CRLF and a bare CR, non-ASCII UTF-8, the empty string, all of
  // these mixed, and URL-reserved characters.
  const std::vector<std::string> values = {"a:b",
                                           "a;b",
                                           "a,b",
                                           "a\\b",
                                           "say \"hi\"",
                                           "line 1\nline 2",
                                           "two\r\nlines\rthree",
                                           "张三 福",
                                           "",
                                           "Re: hi, all; \\ \"x\" :end",
                                           "100% #1 ?&=+ /[]"};
  // The .5 is noon. The DTSTART field below is this value in the event's date-time picture. The
  // end, one day later, is passed to the builder but is not among the compared fields.
  constexpr double kStart = 45325.5;  // 2024-02-03 12:00
  const std::string plain = "plain";
  // Every value goes through every builder, so each line pairs one call with the fields a reader
  // should get back from its text.
  for (const std::string& v : values) {
    Emit("mailto", {{"to", v}}, qr::MakeMailto(v));
    Emit("tel", {{"number", v}}, qr::MakeTel(v));
    Emit("market-details", {{"id", v}}, qr::MakeMarketDetails(v));
    Emit("market-search", {{"q", v}}, qr::MakeMarketSearch(v));
    Emit("youtube", {{"id", v}}, qr::MakeYoutube(v));
    // The three smtp lines move v between recipient, subject and body. The third passes no subject
    // and so lists no subject field.
    Emit("smtp", {{"to", v}, {"subject", plain}, {"body", v}}, qr::MakeSmtp(v, plain, v));
    Emit("smtp", {{"to", plain}, {"subject", v}, {"body", v}}, qr::MakeSmtp(plain, v, v));
    Emit("smtp", {{"to", plain}, {"body", v}}, qr::MakeSmtp(plain, std::nullopt, v));
    Emit("smsto", {{"number", v}, {"message", v}}, qr::MakeSmsTo(v, v));
    Emit("mmsto", {{"number", plain}, {"message", v}}, qr::MakeMmsTo(plain, v));
    Emit("mebkm", {{"TITLE", v}, {"URL", v}}, qr::MakeBookmark(v, v));
    // The second argument false is expected to read back as type WPA, and the last argument true
    // as the hidden flag.
    Emit("wifi", {{"S", v}, {"T", "WPA"}, {"P", v}, {"H", "true"}},
         qr::MakeWifi(v, false, v, true));
    // The two name parts are expected back as one N field joined by a comma.
    Emit("mecard", {{"N", v + "," + plain}, {"TEL", v}, {"TEL-AV", v}, {"EMAIL", v}, {"URL", v}},
         qr::MakeMeCard({.namePart1 = v,
                         .namePart2 = plain,
                         .email = v,
                         .telephone = v,
                         .videoTelephone = v,
                         .webAddressA = v}));
    Emit("vevent",
         {{"SUMMARY", v}, {"LOCATION", v}, {"DESCRIPTION", v}, {"DTSTART", "20240203T120000"}},
         qr::MakeEvent(v, kStart, kStart + 1, v, v));
    Emit("vcard",
         {{"family", v},
          {"given", plain},
          {"TN", v},
          {"ORG", v},
          {"TITLE", v},
          {"EMAIL;WORK", v},
          {"TEL;CELL", v},
          {"TEL;WORK", v},
          {"TEL;HOME", v},
          {"TEL;WORK,FAX", v},
          {"TEL;HOME,FAX", v},
          {"ADR;WORK", v},
          {"ADR;HOME", v},
          {"URL;WORK", v},
          {"URL;HOME", v}},
         qr::MakeVCard({.familyName = v,
                        .givenName = plain,
                        .tn = v,
                        .organisation = v,
                        .title = v,
                        .workEmail = v,
                        .mobileTelephone = v,
                        .workTelephone = v,
                        .homeTelephone = v,
                        .workFax = v,
                        .homeFax = v,
                        .workAddress = v,
                        .homeAddress = v,
                        .workWebAddress = v,
                        .homeWebAddress = v}));
    // A second vcard line puts v in the given name only, so the family-name slot holds plain text.
    Emit("vcard", {{"family", plain}, {"given", v}},
         qr::MakeVCard({.familyName = plain, .givenName = v}));
  }
  return 0;
}
