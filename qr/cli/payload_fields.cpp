// Payload types and fields of qrgen, over the builders of qr/object/payload.h.
#include "qr/cli/payload_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "qr/object/payload.h"

namespace varnelo::qr::cli {
namespace {

// Field kinds: what a value must look like.
enum class Kind { Text, Bool, Date, DateTime, Encryption, Integer };

// One accepted --field NAME for a payload type: BuildPayload checks the value against kind, checks
// required only after every given field is read, and PayloadHelp prints required as a star and
// help after the name.
struct Field {
  std::string_view name;
  Kind kind = Kind::Text;
  bool required = false;
  std::string_view help;  // shown in --payload help after the name
};

// The values given for one payload, checked and converted.
class Values {
 public:
  // Returns a view into the stored string, so the view stays valid only while this Values lives;
  // an absent name gives nullopt, which keeps a field never given apart from one given as an empty
  // string.
  std::optional<std::string_view> Text(std::string_view name) const {
    const auto it = texts_.find(std::string(name));
    if (it == texts_.end()) return std::nullopt;
    return std::string_view(it->second);
  }
  // Required fields reach the builders through this, since BuildPayload only calls build once each
  // of them is present; optional ones read here become empty when absent.
  std::string_view TextOrEmpty(std::string_view name) const {
    return Text(name).value_or(std::string_view());
  }
  // For the encryption field no entry is stored when the value is none, so an open network and an
  // omitted field both come back as nullopt.
  std::optional<bool> Flag(std::string_view name) const {
    const auto it = flags_.find(std::string(name));
    return it == flags_.end() ? std::nullopt : std::optional<bool>(it->second);
  }
  std::optional<DateTime> Time(std::string_view name) const {
    const auto it = times_.find(std::string(name));
    return it == times_.end() ? std::nullopt : std::optional<DateTime>(it->second);
  }
  // Filled only for Integer fields, after from_chars has accepted the whole value as a 32-bit
  // number.
  std::optional<std::int32_t> Integer(std::string_view name) const {
    const auto it = integers_.find(std::string(name));
    return it == integers_.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
  }

  // BuildPayload fills these maps directly, one per kind; a name goes into only the map of its
  // field's kind, so each getter looks in just one map.
  std::map<std::string, std::string> texts_;
  std::map<std::string, bool> flags_;
  std::map<std::string, DateTime> times_;
  std::map<std::string, std::int32_t> integers_;
};

// build runs only after every required field was given and every value converted, which lets
// builders dereference Time or Integer of required fields.
struct PayloadType {
  std::string_view name;
  std::string_view help;
  std::vector<Field> fields;
  std::function<std::string(const Values&)> build;
};

// Days from 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts years from March so a leap day falls at the end of the year; example 1970-01-01: m is
  // 1, so y becomes 1969, era 4, yoe 369, doy (153*10+2)/5 = 306, doe 134685+92-3+306 = 135080,
  // and 4*146097+135080-719468 = 0.
  y -= m <= 2 ? 1 : 0;
  // Floor division for negative years; ParseDateTime only passes years from 100 and 1899, so y
  // stays positive there.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March: March maps to month index 0 and February to 11, so 1
  // March gives 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Reads exactly digits characters at offset at into out and fails on too few characters, anything
// from_chars stops at before the end, or a number outside low..high; for example "7a" as two
// digits stops after the 7 and fails.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t digits, int low, int high,
                int& out) {
  // Checked before forming the pointer, so a short text is rejected instead of read past its end.
  if (at + digits > text.size()) return false;
  const char* first = text.data() + at;
  const auto [ptr, ec] = std::from_chars(first, first + digits, out);
  return ec == std::errc() && ptr == first + digits && out >= low && out <= high;
}

// YYYY-MM-DD, and with a time THH:MM:SS: the DateTime of the payload
// builders (days since 30 December 1899, the time of day as the fraction).
std::optional<DateTime> ParseDateTime(std::string_view text, bool withTime) {
  // The length is checked first, so the fixed indexes 4 and 7 here and 10, 13 and 16 below are
  // always inside the text.
  if (text.size() != (withTime ? 19u : 10u) || text[4] != '-' || text[7] != '-')
    return std::nullopt;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Four digits with a floor of 100: "0099" reads as 99 and fails.
  if (!ReadNumber(text, 0, 4, 100, 9999, year) || !ReadNumber(text, 5, 2, 1, 12, month) ||
      !ReadNumber(text, 8, 2, 1, 31, day)) {
    return std::nullopt;
  }
  // February is listed with 29 days; the next line rejects the 29th in a year that is not leap.
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is leap, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !leap)) return std::nullopt;
  if (withTime) {
    if (text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
        !ReadNumber(text, 11, 2, 0, 23, hour) || !ReadNumber(text, 14, 2, 0, 59, minute) ||
        !ReadNumber(text, 17, 2, 0, 59, second)) {
      return std::nullopt;
    }
  }
  // Days counted from 1899-12-30, so 1899-12-30 is 0 and 1900-01-01 is 2.
  const long long days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
      DaysFromCivil(1899, 12, 30);
  // Before 1899-12-30 the integer part still names the day and the fraction
  // counts forward from its midnight: 1899-12-29T06:00 is -1.25, not -0.75.
  const double timeOfDay = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Day 0 takes the adding branch, so 1899-12-30T12:00:00 gives 0.5.
  return days < 0 ? static_cast<double>(days) - timeOfDay : static_cast<double>(days) + timeOfDay;
}

// Built once on first use and shared by lookup, help and error messages; the order here is the
// order PayloadHelp and TypeNames print.
const std::vector<PayloadType>& Types() {
  static const std::vector<PayloadType> types = {
      {"wifi",
       "Wi-Fi network",
       {{"ssid", Kind::Text, true, "network name"},
        {"password", Kind::Text, false, ""},
        {"encryption", Kind::Encryption, false, "wep, wpa or none (default none)"},
        {"hidden", Kind::Bool, false, "true or false"}},
       [](const Values& v) {
         // The Encryption kind stores true for wep and false for wpa, so this optional is the
         // builder's three-way choice.
         const std::optional<bool> wep = v.Flag("encryption");  // absent: none
         return MakeWifi(v.TextOrEmpty("ssid"), wep, v.TextOrEmpty("password"), v.Flag("hidden"));
       }},
      {"vcard",
       "contact card (vCard 3.0)",
       {{"family", Kind::Text, false, "family name"},
        {"given", Kind::Text, false, "given name"},
        {"company", Kind::Bool, false, "true: shown as a company"},
        {"tn", Kind::Text, false, ""},
        {"org", Kind::Text, false, "organisation"},
        {"title", Kind::Text, false, ""},
        {"work-email", Kind::Text, false, ""},
        {"mobile", Kind::Text, false, ""},
        {"work-phone", Kind::Text, false, ""},
        {"home-phone", Kind::Text, false, ""},
        {"work-fax", Kind::Text, false, ""},
        {"home-fax", Kind::Text, false, ""},
        {"work-address", Kind::Text, false, ""},
        {"home-address", Kind::Text, false, ""},
        {"work-url", Kind::Text, false, ""},
        {"home-url", Kind::Text, false, ""},
        {"birthday", Kind::Date, false, "YYYY-MM-DD"}},
       [](const Values& v) {
         // No vcard field is required, so every field may be absent and the names then pass as
         // empty strings.
         VCardFields f;
         f.familyName = v.TextOrEmpty("family");
         f.givenName = v.TextOrEmpty("given");
         f.showAsCompany = v.Flag("company");
         f.tn = v.Text("tn");
         f.organisation = v.Text("org");
         f.title = v.Text("title");
         f.workEmail = v.Text("work-email");
         f.mobileTelephone = v.Text("mobile");
         f.workTelephone = v.Text("work-phone");
         f.homeTelephone = v.Text("home-phone");
         f.workFax = v.Text("work-fax");
         f.homeFax = v.Text("home-fax");
         f.workAddress = v.Text("work-address");
         f.homeAddress = v.Text("home-address");
         f.workWebAddress = v.Text("work-url");
         f.homeWebAddress = v.Text("home-url");
         f.birthday = v.Time("birthday");
         return MakeVCard(f);
       }},
      {"mecard",
       "contact card (MECARD)",
       {{"name1", Kind::Text, false, "first part of the name"},
        {"name2", Kind::Text, false, "second part of the name"},
        {"email", Kind::Text, false, ""},
        {"tel", Kind::Text, false, ""},
        {"videotel", Kind::Text, false, ""},
        {"url-a", Kind::Text, false, "written last"},
        {"url-b", Kind::Text, false, "written after the e-mail"},
        {"birthday", Kind::Date, false, "YYYY-MM-DD"}},
       [](const Values& v) {
         MeCardFields f;
         f.namePart1 = v.TextOrEmpty("name1");
         f.namePart2 = v.TextOrEmpty("name2");
         f.email = v.Text("email");
         f.telephone = v.Text("tel");
         f.videoTelephone = v.Text("videotel");
         f.webAddressA = v.Text("url-a");
         f.webAddressB = v.Text("url-b");
         f.birthday = v.Time("birthday");
         return MakeMeCard(f);
       }},
      {"event",
       "calendar event (VEVENT)",
       {{"summary", Kind::Text, true, ""},
        {"start", Kind::DateTime, true, "YYYY-MM-DDTHH:MM:SS, local time"},
        {"end", Kind::DateTime, true, "YYYY-MM-DDTHH:MM:SS, local time"},
        {"location", Kind::Text, false, ""},
        {"description", Kind::Text, false, ""}},
       [](const Values& v) {
         // start and end are required DateTime fields, so by the time build runs BuildPayload has
         // stored both and these optionals hold values.
         return MakeEvent(v.TextOrEmpty("summary"), *v.Time("start"), *v.Time("end"),
                          v.Text("location"), v.Text("description"));
       }},
      {"mailto",
       "e-mail address",
       {{"address", Kind::Text, true, ""}},
       [](const Values& v) { return MakeMailto(v.TextOrEmpty("address")); }},
      {"smtp",
       "e-mail with subject and body",
       {{"to", Kind::Text, true, ""},
        {"subject", Kind::Text, false, ""},
        {"body", Kind::Text, false, ""}},
       [](const Values& v) {
         return MakeSmtp(v.TextOrEmpty("to"), v.Text("subject"), v.Text("body"));
       }},
      {"sms",
       "text message",
       {{"number", Kind::Text, true, ""}, {"message", Kind::Text, false, ""}},
       [](const Values& v) { return MakeSmsTo(v.TextOrEmpty("number"), v.Text("message")); }},
      {"mms",
       "multimedia message",
       {{"number", Kind::Text, true, ""}, {"message", Kind::Text, false, ""}},
       [](const Values& v) { return MakeMmsTo(v.TextOrEmpty("number"), v.Text("message")); }},
      {"tel",
       "telephone number",
       {{"number", Kind::Text, true, ""}},
       [](const Values& v) { return MakeTel(v.TextOrEmpty("number")); }},
      {"geo",
       "geographic position",
       {{"lat", Kind::Text, true, "latitude"},
        {"lon", Kind::Text, true, "longitude"},
        {"alt", Kind::Text, false, "altitude"}},
       [](const Values& v) {
         return MakeGeo(v.TextOrEmpty("lat"), v.TextOrEmpty("lon"), v.Text("alt"));
       }},
      {"bookmark",
       "bookmark (MEBKM)",
       {{"title", Kind::Text, false, ""}, {"url", Kind::Text, true, ""}},
       [](const Values& v) { return MakeBookmark(v.TextOrEmpty("title"), v.TextOrEmpty("url")); }},
      {"google-maps",
       "map link with a label",
       {{"lat", Kind::Text, true, "latitude"},
        {"lon", Kind::Text, true, "longitude"},
        {"label", Kind::Text, false, "already fit for a URL"}},
       [](const Values& v) {
         // label is optional yet passed as a plain string, so an absent label reaches the builder
         // as empty.
         return MakeGoogleMapsLink(v.TextOrEmpty("lat"), v.TextOrEmpty("lon"),
                                   v.TextOrEmpty("label"));
       }},
      {"bing-maps",
       "map link",
       {{"lat", Kind::Text, true, "latitude"}, {"lon", Kind::Text, true, "longitude"}},
       [](const Values& v) {
         return MakeBingMapsLink(v.TextOrEmpty("lat"), v.TextOrEmpty("lon"));
       }},
      {"market",
       "app market details",
       {{"id", Kind::Text, true, "package id"}},
       [](const Values& v) { return MakeMarketDetails(v.TextOrEmpty("id")); }},
      {"market-search",
       "app market search",
       {{"query", Kind::Text, true, ""}},
       [](const Values& v) { return MakeMarketSearch(v.TextOrEmpty("query")); }},
      {"app-store",
       "app store link",
       {{"id", Kind::Integer, true, "app id, a 32-bit number"}},
       [](const Values& v) { return MakeAppStoreLink(*v.Integer("id")); }},
      {"urlto",
       "urlto: link",
       {{"text", Kind::Text, true, ""}},
       [](const Values& v) { return MakeUrlTo(v.TextOrEmpty("text")); }},
      {"foursquare",
       "venue link",
       {{"venue", Kind::Text, true, "venue id"}},
       [](const Values& v) { return MakeFoursquareVenue(v.TextOrEmpty("venue")); }},
      {"youtube",
       "video link",
       {{"id", Kind::Text, true, "video id"}},
       [](const Values& v) { return MakeYoutube(v.TextOrEmpty("id")); }},
      {"facebook",
       "page link",
       {{"page", Kind::Text, true, ""}},
       [](const Values& v) { return MakeFacebookLink(v.TextOrEmpty("page")); }},
      {"twitter",
       "user link",
       {{"user", Kind::Text, true, ""}},
       [](const Values& v) { return MakeTwitterLink(v.TextOrEmpty("user")); }},
      {"twitter-status",
       "status link",
       {{"status", Kind::Text, true, ""}},
       [](const Values& v) { return MakeTwitterStatus(v.TextOrEmpty("status")); }},
      {"bbm",
       "messenger contact",
       {{"first", Kind::Text, true, ""},
        {"second", Kind::Text, true, ""},
        {"third", Kind::Text, true, ""}},
       [](const Values& v) {
         return MakeBbm(v.TextOrEmpty("first"), v.TextOrEmpty("second"), v.TextOrEmpty("third"));
       }},
  };
  return types;
}

// Comma-separated field names in declared order, quoted in error messages.
std::string FieldNames(const PayloadType& type) {
  std::string names;
  for (const Field& f : type.fields) names += (names.empty() ? "" : ", ") + std::string(f.name);
  return names;
}

// Comma-separated names of all payload types in table order, for the unknown-type message.
std::string TypeNames() {
  std::string names;
  for (const PayloadType& t : Types()) names += (names.empty() ? "" : ", ") + std::string(t.name);
  return names;
}

}  // namespace

// Finds the type by exact name, converts each given field by its kind into a Values, rejects
// unknown, repeated or malformed fields at the first one met, then checks required fields and
// calls the type's builder; any failure returns no payload and a message.
PayloadResult BuildPayload(const std::string& typeName,
                           const std::vector<std::pair<std::string, std::string>>& fields) {
  auto fail = [](std::string message) { return PayloadResult{std::nullopt, std::move(message)}; };
  const PayloadType* type = nullptr;
  // The loop does not stop at a match, so the last entry with the name is taken; type names in the
  // table are distinct, so it is the only one.
  for (const PayloadType& t : Types()) {
    if (t.name == typeName) type = &t;
  }
  if (!type) return fail("unknown payload type '" + typeName + "' (known: " + TypeNames() + ")");
  Values values;
  // operator[] inserts false for names looked up but not yet given, which reads the same as
  // absent.
  std::map<std::string, bool> given;
  for (const auto& givenField : fields) {
    const std::string& name = givenField.first;
    const std::string& value = givenField.second;
    const Field* field = nullptr;
    for (const Field& f : type->fields) {
      if (f.name == name) field = &f;
    }
    const std::string where = std::string("field '").append(name).append("' of ").append(typeName);
    if (!field) return fail("unknown " + where + " (known: " + FieldNames(*type) + ")");
    // A field given twice is an error even when both values agree.
    if (given[name]) return fail(where + " is given twice");
    given[name] = true;
    const auto bad = [&](std::string_view expected) {
      return fail(std::string("invalid value '")
                      .append(value)
                      .append("' for ")
                      .append(where)
                      .append(" (expected ")
                      .append(expected)
                      .append(")"));
    };
    // Every Kind has a case, so each accepted field lands in exactly one map.
    switch (field->kind) {
      case Kind::Text:
        values.texts_[name] = value;
        break;
      case Kind::Bool:
        // Only the exact lowercase words are accepted; "True" or "1" fail.
        if (value != "true" && value != "false") return bad("true or false");
        values.flags_[name] = value == "true";
        break;
      case Kind::Encryption:
        // The builder's flag: WEP true, WPA false, an open network none.
        if (value == "wep" || value == "wpa") {
          // none stores nothing, leaving the field just as if it were omitted.
          values.flags_[name] = value == "wep";
        } else if (value != "none") {
          return bad("wep, wpa or none");
        }
        break;
      case Kind::Date:
      case Kind::DateTime: {
        const bool withTime = field->kind == Kind::DateTime;
        const std::optional<DateTime> time = ParseDateTime(value, withTime);
        // The message names the format the field's kind expects, with or without the time part.
        if (!time) return bad(withTime ? "YYYY-MM-DDTHH:MM:SS" : "YYYY-MM-DD");
        values.times_[name] = *time;
        break;
      }
      case Kind::Integer: {
        std::int32_t number = 0;
        // from_chars takes an optional leading minus but no plus or spaces, and reports
        // result_out_of_range for values past 32 bits, such as 2147483648.
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        // Rejects an empty value, any trailing character ("12a" stops at 'a') and overflow.
        if (value.empty() || ec != std::errc() || ptr != value.data() + value.size())
          return bad("a 32-bit number");
        values.integers_[name] = number;
        break;
      }
    }
  }
  // Required fields are checked after all given ones, so the order of --field options does not
  // matter; only the first missing field in declared order is reported.
  for (const Field& f : type->fields) {
    if (f.required && !given[std::string(f.name)]) {
      return fail("payload " + typeName + " needs the field '" + std::string(f.name) +
                  "' (fields: " + FieldNames(*type) + ")");
    }
  }
  // An empty error string marks success.
  return PayloadResult{type->build(values), ""};
}

// Lists every type in table order with its fields, starring the required ones.
std::string PayloadHelp() {
  std::string out =
      "Payload types and their fields (qrgen --payload TYPE --field NAME=VALUE ...);\n"
      "* marks the fields a payload needs:\n";
  for (const PayloadType& t : Types()) {
    out += "\n  " + std::string(t.name) + ": " + std::string(t.help) + "\n";
    for (const Field& f : t.fields) {
      std::string line = "    " + std::string(f.name) + (f.required ? " *" : "");
      if (!f.help.empty()) {
        // Pads the name to column 20 with at least one space: "    ssid *" (10 characters) is
        // padded to 20 before its help, while a longer name line gets a single space.
        line.resize(std::max<std::size_t>(line.size() + 1, 20), ' ');
        line += f.help;
      }
      out += line + "\n";
    }
  }
  return out;
}

}  // namespace varnelo::qr::cli
