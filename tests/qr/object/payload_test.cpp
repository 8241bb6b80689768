// The payload builders and their escaping, as one table of inputs and texts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "qr/object/payload.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace varnelo::qr {
namespace {

// 2024-02-03 as a day count, and a time of day in days.
constexpr DateTime kFeb3 = 45325.0;
// Seconds since midnight over the seconds in a day, so At(12, 0, 0) is 0.5; the integer part
// cannot overflow.
constexpr DateTime At(int hour, int minute, int second) {
  return (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Texts are in the ANSI code page: GBK in the Windows tree, UTF-8 natively.
#ifdef _WIN32
const std::string kFullWidthColon = "\xA3\xBA";
const std::string kFu = "\xB8\xA3";  // 福
#else
// The UTF-8 forms of the same two characters.
const std::string kFullWidthColon = "\xEF\xBC\x9A";
const std::string kFu = "\xE7\xA6\x8F";
#endif

// Backslashes are escaped before the separators. Otherwise the backslash added before a semicolon
// would be doubled again: input \; becomes \\\; with the semicolon escaped once. Double quotes are
// escaped, while newlines, percent signs and apostrophes are not.
TEST(EscapePayloadText, BackslashFirstThenTheSeparators) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\\b;c,d:e", "a\\\\b\\;c\\,d\\:e"},
      {"", ""},
      {"plain text 123", "plain text 123"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"\\;", "\\\\\\;"},
      {"\\\\", "\\\\\\\\"},
      {"line\nbreak%20'", "line\nbreak%20'"},
      {"\xE7\xA6\x8F:", "\xE7\xA6\x8F\\:"},  // UTF-8 bytes pass unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(EscapePayloadText(c.in), c.out) << c.in;
}

#ifdef _WIN32
// In the GBK code page the trail byte of a double-byte character can be 0x5C;
// escaping it would split the character.
TEST(EscapePayloadText, LeavesDoubleByteCharactersWhole) {
  // Code page 936 is GBK; the double-byte checks below mean nothing in any other code page.
  ASSERT_EQ(GetACP(), 936u) << "the tests run in the GBK locale";
  // 0x81 starts a double-byte character, so the 0x5C after it is kept as its trail byte. Only the
  // separator or backslash that follows is escaped.
  EXPECT_EQ(EscapePayloadText("\x81\x5C;"), "\x81\x5C\\;");
  EXPECT_EQ(EscapePayloadText("\x81\x5C\\"), "\x81\x5C\\\\");
  // A lead byte without a trail byte after it: the next byte is escaped.
  EXPECT_EQ(EscapePayloadText("\x81:"), "\x81\\:");
  // A lead byte at the very end is copied unchanged.
  EXPECT_EQ(EscapePayloadText("a\x81"), "a\x81");
  // The vCard escaping keeps them whole too.
  EXPECT_EQ(MakeVCard({.familyName = "\x81\x5C", .givenName = "\\"}),
            "BEGIN:VCARD\nVERSION:3.0\nN:\x81\x5C;\\\\;;\nFN:\\\\ \x81\x5C\nEND:VCARD");
}
#endif

// Mailto percent-encodes quotes, spaces, angle brackets, semicolons, question marks, hashes and
// percent signs, but keeps colons, at signs and commas. SMTP turns a colon in the subject into a
// full-width colon and leaves the recipient and body alone. A missing subject with a body leaves
// an empty slot, and a missing body adds nothing.
TEST(PayloadBuilders, Texts) {
  // Tel encodes spaces and hashes but keeps parentheses, semicolons, equals signs and pluses.
  // Smsto turns a colon in the number into a full-width colon and leaves the message as it is;
  // mmsto leaves message colons alone.
  const struct {
    // Market search writes a space as a plus and encodes a real plus. The native character is
    // encoded from its UTF-8 bytes in both trees, even where the input is GBK.
    std::string built;
    // Wifi with no encryption writes nopass and drops the password. The hidden flag comes before
    // the type, written as True or False. App store ids are printed as signed integers, down to
    // INT_MIN.
    std::string expected;
  } cases[] = {
      {MakeMailto("a:b@c.d"), "mailto:a:b@c.d"},
      {MakeMailto("a@x.org,b@x.org"), "mailto:a@x.org,b@x.org"},
      {MakeMailto("\"J D\" <j@x>;?#%"), "mailto:%22J%20D%22%20%3Cj@x%3E%3B%3F%23%25"},
      {MakeSmtp("x", std::nullopt, "y"), "SMTP:x::y"},
      {MakeSmtp("x", "s"), "SMTP:x:s"},
      {MakeSmtp("x"), "SMTP:x"},
      {MakeSmtp("x", "s", "y"), "SMTP:x:s:y"},
      {MakeSmtp("a;b", "s:t", "u,v:w"), "SMTP:a;b:s" + kFullWidthColon + "t:u,v:w"},
      {MakeSmtp("x", "Re: hi", "b"), "SMTP:x:Re" + kFullWidthColon + " hi:b"},
      {MakeSmtp("x", "", ""), "SMTP:x::"},
      {MakeTel("+1;ext=2"), "tel:+1;ext=2"},
      {MakeTel("+1 (555) #2"), "tel:+1%20(555)%20%232"},
      {MakeSmsTo("123"), "smsto:123"},
      {MakeSmsTo("123", "hi, you: 1;2"), "smsto:123:hi, you: 1;2"},
      {MakeSmsTo("1:2", "m"), "smsto:1" + kFullWidthColon + "2:m"},
      {MakeSmsTo("123", ""), "smsto:123:"},
      {MakeMmsTo("1"), "mmsto:1"},
      {MakeMmsTo("1", "m:n"), "mmsto:1:m:n"},
      {MakeGeo("40.7", "-74.0"), "geo:40.7,-74.0"},
      {MakeGeo("1", "2", "3;x"), "geo:1,2,3;x"},
      {MakeGoogleMapsLink("1.5", "2.5", "Home"),
       "http://maps.google.com/maps?f=q&q=1.5%2C2.5+%28Home%29"},
      {MakeBingMapsLink("1.5", "2.5"),
       "http://www.bing.com/maps/?v=2&cp=1.5~2.5&lvl=16&dir=0&sty=r"},
      {MakeMarketDetails("com.x:y"), "market://details?id=com.x:y"},
      {MakeMarketDetails("a&b=c+d"), "market://details?id=a%26b%3Dc%2Bd"},
      {MakeMarketSearch("a b"), "market://search?q=a+b"},
      {MakeMarketSearch("a, b"), "market://search?q=a,+b"},
      {MakeMarketSearch("1+1 & " + kFu), "market://search?q=1%2B1+%26+%E7%A6%8F"},
      {MakeMailto(kFu + "@x.cn"), "mailto:%E7%A6%8F@x.cn"},
      {MakeAppStoreLink(284417350), "itms://itunes.apple.com/app/id284417350"},
      {MakeAppStoreLink(-5), "itms://itunes.apple.com/app/id-5"},
      {MakeAppStoreLink(INT_MIN), "itms://itunes.apple.com/app/id-2147483648"},
      {MakeUrlTo("a:b;c"), "urlto:a:b;c"},
      {MakeFoursquareVenue("4b5"), "http://foursquare.com/v/4b5"},
      {MakeBookmark("T;1", "http://x"), "MEBKM:TITLE:T\\;1;URL:http\\://x;;"},
      {MakeBookmark("", ""), "MEBKM:TITLE:;URL:;;"},
      {MakeWifi("N", std::nullopt, "P"), "WIFI:S:N;T:nopass;;"},
      {MakeWifi("N", false, "P"), "WIFI:S:N;T:WPA;P:P;;"},
      {MakeWifi("N", false, "P", true), "WIFI:S:N;H:True;T:WPA;P:P;;"},
      {MakeWifi("N", true, ""), "WIFI:S:N;T:WEP;P:;;"},
      {MakeWifi("N;x", std::nullopt, "ignored", false), "WIFI:S:N\\;x;H:False;T:nopass;;"},
      {MakeWifi("N", true, "p\"w:"), "WIFI:S:N;T:WEP;P:p\\\"w\\:;;"},
      {MakeYoutube("a:b"), "youtube://a:b"},
      {MakeYoutube("a/b?c"), "youtube://a%2Fb%3Fc"},
      {MakeFacebookLink("page"), "http://www.facebook.com/page"},
      {MakeTwitterLink("user"), "http://twitter.com/user"},
      {MakeTwitterStatus("hello big, world"), "http://twitter.com/home?status=hello+big,+world"},
      {MakeBbm("a", "b", "c"), "bbm://c00000000a b"},
  };
  // Every builder has already run while the array was built; a failure prints both texts.
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

// Semicolons, commas and backslashes are escaped. CRLF, a bare CR and LF each become a literal
// backslash-n. An end earlier than the start is written as given.
TEST(PayloadBuilders, Event) {
  EXPECT_EQ(MakeEvent("Meet; up", kFeb3 + At(14, 5, 9), kFeb3 + At(15, 30, 0)),
            "BEGIN:VEVENT\nSUMMARY:Meet\\; up\nDTSTART:20240203T140509\nDTEND:20240203T153000\n"
            "END:VEVENT");
  EXPECT_EQ(MakeEvent("S", kFeb3 + At(23, 59, 59), kFeb3 - 1, "Room 1", "a,b"),
            "BEGIN:VEVENT\nSUMMARY:S\nLOCATION:Room 1\nDESCRIPTION:a\\,b\n"
            "DTSTART:20240203T235959\nDTEND:20240202T000000\nEND:VEVENT");
  // Line ends as \\n; colons and quotes are no escapes in iCalendar.
  EXPECT_EQ(MakeEvent("Meet: \"A\"", kFeb3, kFeb3, "a\\b", "1\r\n2\r3\n4"),
            "BEGIN:VEVENT\nSUMMARY:Meet: \"A\"\nLOCATION:a\\\\b\nDESCRIPTION:1\\n2\\n3\\n4\n"
            "DTSTART:20240203T000000\nDTEND:20240203T000000\nEND:VEVENT");
  // An absent location gives no line, but an empty description still gives an empty DESCRIPTION
  // line.
  EXPECT_EQ(MakeEvent("S", kFeb3, kFeb3, std::nullopt, ""),
            "BEGIN:VEVENT\nSUMMARY:S\nDESCRIPTION:\nDTSTART:20240203T000000\n"
            "DTEND:20240203T000000\nEND:VEVENT");
}

// The order is N, TEL, TEL-AV, EMAIL, the second web address, BDAY, then the first web address;
// with only the first web address, its URL follows N directly. A comma inside a name part is
// escaped, but the joining comma is not. A birthday at noon is written as a date only.
TEST(PayloadBuilders, MeCardFieldOrder) {
  EXPECT_EQ(MakeMeCard({.namePart1 = "a", .namePart2 = "b"}), "MECARD:N:a,b;;");
  EXPECT_EQ(MakeMeCard({.namePart1 = "Doe",
                        .namePart2 = "J,R",
                        .email = "j@x",
                        .telephone = "1",
                        .videoTelephone = "2",
                        .webAddressA = "http://a",
                        .webAddressB = "http://b",
                        .birthday = kFeb3 + At(12, 0, 0)}),
            "MECARD:N:Doe,J\\,R;TEL:1;TEL-AV:2;EMAIL:j@x;URL:http\\://b;BDAY:20240203;"
            "URL:http\\://a;;");
  EXPECT_EQ(MakeMeCard({.namePart1 = "a", .namePart2 = "b", .webAddressA = "u"}),
            "MECARD:N:a,b;URL:u;;");
}

// An explicit showAsCompany of false matches leaving it out. An empty family name gives an FN of
// the given name alone, with no trailing space. Unlike MECARD, URL colons are not escaped, and
// BDAY comes between the addresses and the URLs.
TEST(PayloadBuilders, VCardLineOrder) {
  EXPECT_EQ(MakeVCard({.familyName = "a", .givenName = "b"}),
            "BEGIN:VCARD\nVERSION:3.0\nN:a;b;;\nFN:b a\nEND:VCARD");
  EXPECT_EQ(MakeVCard({.familyName = "a", .givenName = "b", .showAsCompany = false}),
            "BEGIN:VCARD\nVERSION:3.0\nN:a;b;;\nFN:b a\nEND:VCARD");
  EXPECT_EQ(MakeVCard({.familyName = "", .givenName = "b"}),
            "BEGIN:VCARD\nVERSION:3.0\nN:;b;;\nFN:b\nEND:VCARD");
  EXPECT_EQ(MakeVCard({.familyName = "Doe;",
                       .givenName = "John",
                       .showAsCompany = true,
                       .tn = "t",
                       .organisation = "Org, Inc.",
                       .title = "Boss",
                       .workEmail = "j@w",
                       .mobileTelephone = "1",
                       .workTelephone = "2",
                       .homeTelephone = "3",
                       .workFax = "4",
                       .homeFax = "5",
                       .workAddress = "1 Road; Town",
                       .homeAddress = "2 Lane",
                       .workWebAddress = "http://w",
                       .homeWebAddress = "http://h",
                       .birthday = 2.0}),
            "BEGIN:VCARD\n"
            "VERSION:3.0\n"
            "N:Doe\\;;John;;\n"
            "FN:John Doe\\;\n"
            "X-ABShowAs:COMPANY\n"
            "TN:t\n"
            "ORG:Org\\, Inc.\n"
            "TITLE:Boss\n"
            "EMAIL;type=INTERNET;type=WORK:j@w\n"
            "TEL;type=CELL:1\n"
            "TEL;type=WORK:2\n"
            "TEL;type=HOME:3\n"
            "TEL;type=WORK,FAX:4\n"
            "TEL;type=HOME,FAX:5\n"
            "ADR;type=WORK:1 Road\\; Town\n"
            "ADR;type=HOME:2 Lane\n"
            "BDAY;value=date:1900-01-01\n"
            "URL;type=WORK:http://w\n"
            "URL;type=HOME:http://h\n"
            "END:VCARD");
}

}  // namespace
}  // namespace varnelo::qr
