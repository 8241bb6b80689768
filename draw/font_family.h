// A library font family, owned by its object like every native object of the
// layer: Release (and so the end of the object) gives it back through Delete.
// Families that a collection, a font or the generic calls hand out are the
// object's own (clones or references the library counts), so dropping the
// object never harms their source. Windows only.
#pragma once

#include <optional>

#include "draw/draw_object.h"
#include "draw/native.h"
#include "draw/records.h"

namespace varnelo::draw {

class FontCollection;

class FontFamily : public DrawObject {
 public:
  FontFamily() = default;
  ~FontFamily() override { Release(); }

  void Release() override { Delete(); }
  void OnHandleChanged(NativeHandle handle) override;

  // The release operation: GdipDeleteFontFamily; false without a handle.
  virtual bool Delete();
  // collection omitted or without a handle: the installed fonts.
  bool CreateFromName(const TextBytes& name, const FontCollection* collection = nullptr);
  // name: UTF-16 bytes.
  bool CreateFromNameW(const ByteBuffer& name, const FontCollection* collection = nullptr);
  bool GenericSansSerif();
  bool GenericSerif();
  bool GenericMonospace();
  bool CloneTo(FontFamily& target) const;
  // The family name as ANSI text, like every text of the layer; empty on
  // failure.
  TextBytes GetName() const;
  // The library's 64-byte name buffer (32 UTF-16 units) as it came; empty on
  // failure.
  ByteBuffer GetNameW() const;
  bool IsStyleAvailable(int style) const;
  int GetEmHeight(int style) const;
  int GetCellAscent(int style) const;
  int GetCellDescent(int style) const;
  int GetLineSpacing(int style) const;

 protected:
  int DeleteNative(NativeHandle handle) override;

 private:
  native::FontFamily* family_ = nullptr;
};

}  // namespace varnelo::draw
