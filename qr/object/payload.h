/// @file
/// Builders of the texts that QR readers recognise: mail, telephone, messages,
/// positions and map links, store links, bookmarks, Wi-Fi, social links,
/// calendar events and contact cards. Pure functions of their arguments;
/// nothing is validated. Each format escapes its values the way its readers
/// undo it, so a reader gets back the values passed:
/// - MECARD, MEBKM and WIFI: EscapePayloadText (a backslash before \ ; , : ").
/// - vCard 3.0 and the calendar event: a backslash before \ ; and , and a
///   line end as \n (colons and quotes as they are).
/// - mailto, tel, market and youtube links: percent-encoded UTF-8 wherever the
///   URI syntax needs it ("," stays in mailto, separating recipients).
/// - SMTP, smsto and mmsto: readers split at the first colons and unescape
///   nothing; the body or message is written as given, and a colon in the
///   address, subject or number becomes the full-width colon (a space where
///   the code page has none).
/// - geo, map, venue, social, urlto and bbm texts: the values as given; the
///   caller passes values fit for them.
/// Texts are in the ANSI code page (UTF-8 outside Windows).
/// Portable: no platform header here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qr/api.h"

VARNELO_QR_API_BEGIN
namespace varnelo::qr {

using TextBytes = std::string;  ///< system ANSI code page, as in exports.h

/// A local date and time without time zone: days since 30 December 1899, the
/// fraction being the time of day (for negative values the fraction still
/// counts forward from midnight of the day named by the integer part).
using DateTime = double;

/// @name Web hosts of the link builders
/// @{
inline constexpr std::string_view kGoogleMapsHost = "maps.google.com";  ///< MakeGoogleMapsLink
inline constexpr std::string_view kBingMapsHost = "www.bing.com";       ///< MakeBingMapsLink
inline constexpr std::string_view kAppStoreHost = "itunes.apple.com";   ///< MakeAppStoreLink
inline constexpr std::string_view kFoursquareHost = "foursquare.com";   ///< MakeFoursquareVenue
inline constexpr std::string_view kFacebookHost = "www.facebook.com";   ///< MakeFacebookLink
inline constexpr std::string_view kTwitterHost =
    "twitter.com";  ///< MakeTwitterLink, MakeTwitterStatus
/// @}

/// Puts a backslash before every \ ; , : and " (inserted backslashes are not
/// doubled again). The trail byte of a double-byte ANSI character is never
/// taken for one of them.
TextBytes EscapePayloadText(std::string_view text);

/// The calendar fields of a DateTime, rounded to the nearest second; nothing
/// for a value that is not finite or lies outside the years 100..9999.
struct DateTimeParts {
  int year = 0;       ///< 100..9999
  int month = 0;      ///< 1..12
  int day = 0;        ///< 1..31
  int hour = 0;       ///< 0..23
  int minute = 0;     ///< 0..59
  int second = 0;     ///< 0..59
  int dayOfWeek = 0;  ///< 0 = Sunday
};
/// The calendar fields of value; std::nullopt for a value that is not finite
/// or lies outside the years 100..9999.
std::optional<DateTimeParts> SplitDateTime(DateTime value);

/// Expands the date pictures (d dd ddd dddd, M MM MMM MMMM, y yy yyyy, g gg)
/// and time pictures (h hh H HH, m mm, s ss, t tt) of picture: numbers are the
/// Gregorian calendar's in ASCII digits, whatever calendar the user's locale
/// prefers; names of months and days, the designators and the era are the
/// user's locale's on Windows (in the ANSI code page) and English elsewhere.
/// Text in single quotes is copied without the quotes ('' is one quote),
/// every other character as it is. Empty for a value SplitDateTime refuses.
TextBytes FormatDateTime(DateTime value, std::string_view picture);

/// "mailto:" and the address percent-encoded; several recipients may be
/// given separated by ",".
TextBytes MakeMailto(std::string_view address);
/// "SMTP:" to [":" subject] [":" body]; the body follows "::" without a subject.
TextBytes MakeSmtp(std::string_view to, std::optional<std::string_view> subject = std::nullopt,
                   std::optional<std::string_view> body = std::nullopt);
/// "tel:" and the number, percent-encoded where the tel URI needs it.
TextBytes MakeTel(std::string_view number);
/// "smsto:" number [":" message]; a colon in the number becomes the full-width one.
TextBytes MakeSmsTo(std::string_view number,
                    std::optional<std::string_view> message = std::nullopt);
/// "mmsto:" number [":" message]; a colon in the number becomes the full-width one.
TextBytes MakeMmsTo(std::string_view number,
                    std::optional<std::string_view> message = std::nullopt);
/// "geo:" latitude "," longitude ["," altitude], the values as given (decimal degrees, metres).
TextBytes MakeGeo(std::string_view latitude, std::string_view longitude,
                  std::optional<std::string_view> altitude = std::nullopt);
/// An http link to kGoogleMapsHost showing the position with the label, the values as given.
TextBytes MakeGoogleMapsLink(std::string_view latitude, std::string_view longitude,
                             std::string_view label);
/// An http link to kBingMapsHost centred on the position, the values as given.
TextBytes MakeBingMapsLink(std::string_view latitude, std::string_view longitude);
/// "market://details?id=" and the package name, percent-encoded as a query value.
TextBytes MakeMarketDetails(std::string_view packageId);
/// "market://search?q=" and the query, percent-encoded as a query value (space as +).
TextBytes MakeMarketSearch(std::string_view query);
/// "itms://" kAppStoreHost "/app/id" and the number in decimal (any int32, negative too).
TextBytes MakeAppStoreLink(std::int32_t appId);
/// "urlto:" and the text as given.
TextBytes MakeUrlTo(std::string_view text);
/// An http link to the venue on kFoursquareHost, the identifier as given.
TextBytes MakeFoursquareVenue(std::string_view venueId);
/// "MEBKM:TITLE:" title ";URL:" url ";;", both escaped by EscapePayloadText.
TextBytes MakeBookmark(std::string_view title, std::string_view url);
/// isWep given: "T:WEP;" or "T:WPA;" and the password; omitted: "T:nopass;".
/// hidden given: "H:True;" or "H:False;".
TextBytes MakeWifi(std::string_view ssid, std::optional<bool> isWep, std::string_view password,
                   std::optional<bool> hidden = std::nullopt);
/// "youtube://" and the video identifier, percent-encoded as a path segment.
TextBytes MakeYoutube(std::string_view videoId);
/// An http link to the page on kFacebookHost, the name as given.
TextBytes MakeFacebookLink(std::string_view page);
/// An http link to the user on kTwitterHost, the name as given.
TextBytes MakeTwitterLink(std::string_view user);
/// An http link on kTwitterHost that starts a post of status (spaces as +).
TextBytes MakeTwitterStatus(std::string_view status);
/// VEVENT lines joined by LF; start and end as yyyyMMddTHHmmss local time.
TextBytes MakeEvent(std::string_view summary, DateTime start, DateTime end,
                    std::optional<std::string_view> location = std::nullopt,
                    std::optional<std::string_view> description = std::nullopt);
/// "bbm://" third "00000000" first " " second, the values as given.
TextBytes MakeBbm(std::string_view first, std::string_view second, std::string_view third);

/// The MeCard fields, in the order the builder takes them.
struct MeCardFields {
  std::string_view namePart1{};                      ///< N, before the comma (family name)
  std::string_view namePart2{};                      ///< N, after the comma (given name)
  std::optional<std::string_view> email{};           ///< EMAIL; omitted: no field
  std::optional<std::string_view> telephone{};       ///< TEL; omitted: no field
  std::optional<std::string_view> videoTelephone{};  ///< TEL-AV; omitted: no field
  std::optional<std::string_view> webAddressA{};     ///< written last, after BDAY
  std::optional<std::string_view> webAddressB{};     ///< written after EMAIL
  std::optional<DateTime> birthday{};                ///< BDAY as yyyyMMdd; omitted: no field
};
/// "MECARD:" N TEL TEL-AV EMAIL URL(B) BDAY URL(A), each "key:value;", then ";".
TextBytes MakeMeCard(const MeCardFields& fields);

/// The vCard 3.0 fields, in the order the builder takes them.
struct VCardFields {
  std::string_view familyName{};        ///< N (first part) and FN (last word)
  std::string_view givenName{};         ///< N (second part) and FN (first words)
  std::optional<bool> showAsCompany{};  ///< X-ABShowAs:COMPANY only when true
  /// @name Optional fields: each written as its vCard line when given, left out when omitted
  /// @{
  std::optional<std::string_view> tn{};               ///< TN
  std::optional<std::string_view> organisation{};     ///< ORG
  std::optional<std::string_view> title{};            ///< TITLE
  std::optional<std::string_view> workEmail{};        ///< EMAIL;type=INTERNET;type=WORK
  std::optional<std::string_view> mobileTelephone{};  ///< TEL;type=CELL
  std::optional<std::string_view> workTelephone{};    ///< TEL;type=WORK
  std::optional<std::string_view> homeTelephone{};    ///< TEL;type=HOME
  std::optional<std::string_view> workFax{};          ///< TEL;type=WORK,FAX
  std::optional<std::string_view> homeFax{};          ///< TEL;type=HOME,FAX
  std::optional<std::string_view> workAddress{};      ///< ADR;type=WORK, as given
  std::optional<std::string_view> homeAddress{};      ///< ADR;type=HOME, as given
  std::optional<std::string_view> workWebAddress{};   ///< URL;type=WORK
  std::optional<std::string_view> homeWebAddress{};   ///< URL;type=HOME
  /// @}
  std::optional<DateTime> birthday{};  ///< written before the web addresses
};
/// BEGIN:VCARD ... END:VCARD, lines joined by LF, no LF after the last.
TextBytes MakeVCard(const VCardFields& fields);

}  // namespace varnelo::qr
VARNELO_QR_API_END
