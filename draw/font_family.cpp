/*
 * Wraps a library font family: the name-based and generic calls make or obtain a family and adopt
 * it, CloneTo copies it into another object, and the metric queries pass a style to the library.
 * Names go in as ANSI text or UTF-16 bytes widened to a wide string, and come out through a fixed
 * buffer of kNameUnits units.
 */
#include "draw/font_family.h"

#include <cstring>

#include "draw/font_collection.h"
#include "draw/text_convert.h"

namespace varnelo::draw {

namespace flat = native::flat;
using detail::Call;
using detail::Query;

namespace {

constexpr int kNameUnits = LF_FACESIZE;  // 32 UTF-16 units, 64 bytes

}  // namespace

void FontFamily::OnHandleChanged(NativeHandle handle) {
  family_ = static_cast<native::FontFamily*>(handle);
}

bool FontFamily::Delete() { return ReleaseNative(); }

int FontFamily::DeleteNative(NativeHandle handle) {
  return flat::GdipDeleteFontFamily(static_cast<native::FontFamily*>(handle));
}

bool FontFamily::CreateFromName(const TextBytes& name, const FontCollection* collection) {
  // wide outlives the call; the collection's handle, or nullptr when there is none, selects where
  // the name is looked up.
  const std::wstring wide = WideFromAnsi(name);
  return CreateNative(flat::GdipCreateFontFamilyFromName, wide.c_str(),
                      NativeOf<native::FontCollection>(collection));
}

bool FontFamily::CreateFromNameW(const ByteBuffer& name, const FontCollection* collection) {
  const std::wstring wide = WideFromBytes(name);
  return CreateNative(flat::GdipCreateFontFamilyFromName, wide.c_str(),
                      NativeOf<native::FontCollection>(collection));
}

bool FontFamily::GenericSansSerif() {
  // No input arguments: CreateNative only appends the out parameter that receives the family.
  return CreateNative(flat::GdipGetGenericFontFamilySansSerif);
}
bool FontFamily::GenericSerif() { return CreateNative(flat::GdipGetGenericFontFamilySerif); }
bool FontFamily::GenericMonospace() {
  return CreateNative(flat::GdipGetGenericFontFamilyMonospace);
}

bool FontFamily::CloneTo(FontFamily& target) const {
  return CreateInto(target, flat::GdipCloneFontFamily, family_);
}

TextBytes FontFamily::GetName() const {
  WCHAR name[kNameUnits] = {};
  // Language 0 asks for the neutral-language name; the buffer holds at most 32 units.
  if (!Call(flat::GdipGetFamilyName, family_, name, static_cast<LANGID>(0))) return {};
  // wcsnlen stops at the first null but never reads past 32 units, so an unterminated name keeps
  // all 32.
  return TextFromWide(std::wstring(name, wcsnlen(name, kNameUnits)), CP_ACP);
}

ByteBuffer FontFamily::GetNameW() const {
  WCHAR name[kNameUnits] = {};
  if (!Call(flat::GdipGetFamilyName, family_, name, static_cast<LANGID>(0))) return {};
  // Unlike GetName there is no trimming: a 5-unit name still comes back as all 64 bytes, trailing
  // zeros included.
  ByteBuffer bytes(sizeof name);
  std::memcpy(bytes.data(), name, sizeof name);
  return bytes;
}

bool FontFamily::IsStyleAvailable(int style) const {
  // The library's BOOL becomes bool by comparison with FALSE.
  return Query(flat::GdipIsStyleAvailable, family_, style) != FALSE;
}

int FontFamily::GetEmHeight(int style) const {
  return Query(flat::GdipGetEmHeight, family_, style);
}
int FontFamily::GetCellAscent(int style) const {
  return Query(flat::GdipGetCellAscent, family_, style);
}
int FontFamily::GetCellDescent(int style) const {
  return Query(flat::GdipGetCellDescent, family_, style);
}
int FontFamily::GetLineSpacing(int style) const {
  return Query(flat::GdipGetLineSpacing, family_, style);
}

}  // namespace varnelo::draw
