// The payload builders and their escaping.
#include <utility>

#include "qr/object/payload.h"
#include "qr/object/payload_codepage.h"

namespace varnelo::qr {

namespace {

// Concatenates its pieces.
template <typename... Pieces>
TextBytes Join(const Pieces&... pieces) {
  TextBytes out;
  out.reserve((std::string_view(pieces).size() + ... + 0));
  (out.append(std::string_view(pieces)), ...);
  return out;
}

TextBytes ReplaceSpaces(TextBytes text) {
  for (char& c : text)
    if (c == ' ') c = '+';
  return text;
}

TextBytes HttpLink(std::string_view host, std::string_view rest) {
  return Join("http://", host, rest);
}

// Walks an ANSI text: a double-byte character (a lead byte followed by a
// trail byte, which is 0x40 or above) goes whole to `pair`, every other byte
// to `single`. A trail byte may equal '\\'; the other special characters of
// the formats are all below 0x40 and never part of a pair.
template <typename Single, typename Pair>
void ForEachCharacter(std::string_view text, Single single, Pair pair) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsAnsiLeadByte(static_cast<std::uint8_t>(text[i])) && i + 1 < text.size() &&
        static_cast<std::uint8_t>(text[i + 1]) >= 0x40) {
      pair(text.substr(i, 2));
      ++i;
    } else {
      single(text[i]);
    }
  }
}

// A value of vCard 3.0 and iCalendar: a backslash before \ ; and , and every
// line end (CR LF, CR or LF) as \n. Colons and quotes are no escapes there.
TextBytes EscapeContentText(std::string_view text) {
  TextBytes out;
  out.reserve(text.size());
  bool afterCr = false;
  ForEachCharacter(
      text,
      [&](char c) {
        const bool lf = c == '\n';
        if (lf && afterCr) {  // the LF of CR LF: written with the CR
          afterCr = false;
          return;
        }
        afterCr = c == '\r';
        if (afterCr || lf) {
          out += "\\n";
          return;
        }
        if (c == '\\' || c == ';' || c == ',') out += '\\';
        out += c;
      },
      [&](std::string_view pair) {
        afterCr = false;
        out += pair;
      });
  return out;
}

// Characters a URI part may carry as they are, besides letters, digits and
// "-._~". Everything else is percent-encoded.
// mailto (RFC 6068): "," separates recipients; "&;=/?#[]%" must be encoded.
constexpr std::string_view kMailtoKeep = "!$'()*+,:@";
// tel (RFC 3966): parameters (";ext=12") pass; "#" and "?" must be encoded.
constexpr std::string_view kTelKeep = "!$&'()*+,;=:@/[]";
// A query value: "&", "=", "+" and "#" would end or change it.
constexpr std::string_view kQueryValueKeep = "!$'()*,;:@/?";
// An authority or path segment.
constexpr std::string_view kSegmentKeep = "!$&'()*+,;=:@";

// The UTF-8 form of the text with every byte outside the unreserved
// characters and `keep` written as %XX; with spaceAsPlus a space is "+" (the
// form encoding of query values, whose readers take "+" as a space).
TextBytes PercentEncode(std::string_view text, std::string_view keep, bool spaceAsPlus = false) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = AnsiToUtf8(text);
  TextBytes out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<std::uint8_t>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~';
    if (unreserved || (byte < 0x80 && c != '\0' && keep.find(c) != std::string_view::npos)) {
      out += c;
    } else if (c == ' ' && spaceAsPlus) {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// SMTP, smsto and mmsto readers split at the first colons and unescape
// nothing, so a colon cannot stand in the address, the subject or the number:
// it becomes the full-width colon (U+FF1A) where the code page has one, else
// a space. Everything after the last separator is the body or message, colons
// and all.
TextBytes WithoutColons(std::string_view text) {
  static const std::string replacement = AnsiFromUtf8("\xEF\xBC\x9A").value_or(" ");
  TextBytes out;
  out.reserve(text.size());
  ForEachCharacter(
      text,
      [&](char c) {
        if (c == ':')
          out += replacement;
        else
          out += c;
      },
      [&](std::string_view pair) { out += pair; });
  return out;
}

// MECARD: "key" esc(value) ";" when the value is given.
void AppendField(TextBytes& out, std::string_view key, std::optional<std::string_view> value) {
  if (!value) return;
  out.append(key).append(EscapePayloadText(*value)).append(";");
}

// vCard and iCalendar: LF "key" value when the value is given.
void AppendLine(TextBytes& out, std::string_view key, std::optional<std::string_view> value) {
  if (!value) return;
  out.append("\n").append(key).append(EscapeContentText(*value));
}

}  // namespace

TextBytes EscapePayloadText(std::string_view text) {
  TextBytes out;
  out.reserve(text.size());
  ForEachCharacter(
      text,
      [&](char c) {
        if (c == '\\' || c == ';' || c == ',' || c == ':' || c == '"') out += '\\';
        out += c;
      },
      [&](std::string_view pair) { out += pair; });
  return out;
}

TextBytes MakeMailto(std::string_view address) {
  return Join("mailto:", PercentEncode(address, kMailtoKeep));
}

TextBytes MakeSmtp(std::string_view to, std::optional<std::string_view> subject,
                   std::optional<std::string_view> body) {
  TextBytes out = Join("SMTP:", WithoutColons(to));
  if (subject) out.append(":").append(WithoutColons(*subject));
  if (body) out.append(subject ? ":" : "::").append(*body);
  return out;
}

TextBytes MakeTel(std::string_view number) { return Join("tel:", PercentEncode(number, kTelKeep)); }

TextBytes MakeSmsTo(std::string_view number, std::optional<std::string_view> message) {
  TextBytes out = Join("smsto:", WithoutColons(number));
  if (message) out.append(":").append(*message);
  return out;
}

TextBytes MakeMmsTo(std::string_view number, std::optional<std::string_view> message) {
  TextBytes out = Join("mmsto:", WithoutColons(number));
  if (message) out.append(":").append(*message);
  return out;
}

TextBytes MakeGeo(std::string_view latitude, std::string_view longitude,
                  std::optional<std::string_view> altitude) {
  TextBytes out = Join("geo:", latitude, ",", longitude);
  if (altitude) out.append(",").append(*altitude);
  return out;
}

TextBytes MakeGoogleMapsLink(std::string_view latitude, std::string_view longitude,
                             std::string_view label) {
  return HttpLink(kGoogleMapsHost,
                  Join("/maps?f=q&q=", latitude, "%2C", longitude, "+%28", label, "%29"));
}

TextBytes MakeBingMapsLink(std::string_view latitude, std::string_view longitude) {
  return HttpLink(kBingMapsHost,
                  Join("/maps/?v=2&cp=", latitude, "~", longitude, "&lvl=16&dir=0&sty=r"));
}

TextBytes MakeMarketDetails(std::string_view packageId) {
  return Join("market://details?id=", PercentEncode(packageId, kQueryValueKeep));
}

TextBytes MakeMarketSearch(std::string_view query) {
  return Join("market://search?q=", PercentEncode(query, kQueryValueKeep, true));
}

TextBytes MakeAppStoreLink(std::int32_t appId) {
  return Join("itms://", kAppStoreHost, "/app/id", std::to_string(appId));
}

TextBytes MakeUrlTo(std::string_view text) { return Join("urlto:", text); }

TextBytes MakeFoursquareVenue(std::string_view venueId) {
  return HttpLink(kFoursquareHost, Join("/v/", venueId));
}

TextBytes MakeBookmark(std::string_view title, std::string_view url) {
  return Join("MEBKM:TITLE:", EscapePayloadText(title), ";URL:", EscapePayloadText(url), ";;");
}

TextBytes MakeWifi(std::string_view ssid, std::optional<bool> isWep, std::string_view password,
                   std::optional<bool> hidden) {
  TextBytes out = Join("WIFI:S:", EscapePayloadText(ssid), ";");
  if (hidden) out.append(*hidden ? "H:True;" : "H:False;");
  if (isWep)
    out.append(*isWep ? "T:WEP;" : "T:WPA;")
        .append("P:")
        .append(EscapePayloadText(password))
        .append(";");
  else
    out.append("T:nopass;");
  out.append(";");
  return out;
}

TextBytes MakeYoutube(std::string_view videoId) {
  return Join("youtube://", PercentEncode(videoId, kSegmentKeep));
}

TextBytes MakeFacebookLink(std::string_view page) {
  return HttpLink(kFacebookHost, Join("/", page));
}

TextBytes MakeTwitterLink(std::string_view user) { return HttpLink(kTwitterHost, Join("/", user)); }

TextBytes MakeTwitterStatus(std::string_view status) {
  return HttpLink(kTwitterHost, Join("/home?status=", ReplaceSpaces(TextBytes(status))));
}

TextBytes MakeEvent(std::string_view summary, DateTime start, DateTime end,
                    std::optional<std::string_view> location,
                    std::optional<std::string_view> description) {
  constexpr std::string_view kStamp = "yyyyMMdd'T'HHmmss";
  TextBytes out = Join("BEGIN:VEVENT\nSUMMARY:", EscapeContentText(summary));
  AppendLine(out, "LOCATION:", location);
  AppendLine(out, "DESCRIPTION:", description);
  out.append("\nDTSTART:").append(FormatDateTime(start, kStamp));
  out.append("\nDTEND:").append(FormatDateTime(end, kStamp));
  out.append("\nEND:VEVENT");
  return out;
}

TextBytes MakeBbm(std::string_view first, std::string_view second, std::string_view third) {
  return Join("bbm://", third, "00000000", first, " ", second);
}

TextBytes MakeMeCard(const MeCardFields& fields) {
  TextBytes out = Join("MECARD:N:", EscapePayloadText(fields.namePart1), ",",
                       EscapePayloadText(fields.namePart2), ";");
  AppendField(out, "TEL:", fields.telephone);
  AppendField(out, "TEL-AV:", fields.videoTelephone);
  AppendField(out, "EMAIL:", fields.email);
  AppendField(out, "URL:", fields.webAddressB);
  if (fields.birthday)
    out.append("BDAY:").append(FormatDateTime(*fields.birthday, "yyyyMMdd")).append(";");
  AppendField(out, "URL:", fields.webAddressA);
  out.append(";");
  return out;
}

TextBytes MakeVCard(const VCardFields& fields) {
  TextBytes out = Join("BEGIN:VCARD\nVERSION:3.0\nN:", EscapeContentText(fields.familyName), ";",
                       EscapeContentText(fields.givenName), ";;");
  // The formatted name vCard 3.0 requires: given and family name.
  TextBytes fullName(fields.givenName);
  if (!fullName.empty() && !fields.familyName.empty()) fullName += ' ';
  fullName += fields.familyName;
  out.append("\nFN:").append(EscapeContentText(fullName));
  if (fields.showAsCompany.value_or(false)) out.append("\nX-ABShowAs:COMPANY");
  AppendLine(out, "TN:", fields.tn);
  AppendLine(out, "ORG:", fields.organisation);
  AppendLine(out, "TITLE:", fields.title);
  AppendLine(out, "EMAIL;type=INTERNET;type=WORK:", fields.workEmail);
  AppendLine(out, "TEL;type=CELL:", fields.mobileTelephone);
  AppendLine(out, "TEL;type=WORK:", fields.workTelephone);
  AppendLine(out, "TEL;type=HOME:", fields.homeTelephone);
  AppendLine(out, "TEL;type=WORK,FAX:", fields.workFax);
  AppendLine(out, "TEL;type=HOME,FAX:", fields.homeFax);
  AppendLine(out, "ADR;type=WORK:", fields.workAddress);
  AppendLine(out, "ADR;type=HOME:", fields.homeAddress);
  if (fields.birthday)
    out.append("\nBDAY;value=date:").append(FormatDateTime(*fields.birthday, "yyyy-MM-dd"));
  AppendLine(out, "URL;type=WORK:", fields.workWebAddress);
  AppendLine(out, "URL;type=HOME:", fields.homeWebAddress);
  out.append("\nEND:VCARD");
  return out;
}

}  // namespace varnelo::qr
