/*
 * Wraps the library's native image. It loads from files, widening ANSI or UTF-16 names first, or
 * from bytes kept in the member stream_. It saves through a looked-up encoder to a file, to bytes
 * or as appended frames, and reads or writes palettes, property items and frame data. Most calls
 * forward image_ to a flat library function through Call or Query; a Query result is used only
 * after LastStatus shows success. Variable-sized data is read in order: ask for the byte count,
 * allocate a zeroed and aligned buffer, fetch into it, then copy out. Dispose frees the native
 * image before stream_.
 */
#include "draw/image.h"

#include <algorithm>
#include <cstring>

#include "draw/encoders.h"
#include "draw/text_convert.h"

namespace varnelo::draw {

namespace flat = native::flat;
using detail::Call;
using detail::Query;

namespace {

constexpr std::uint32_t kPropertyTagFrameDelay = 0x5100;
// The library's property item header (id, length, type, value pointer).
constexpr std::size_t kPropertyHeader = sizeof(native::PropertyItem);
constexpr std::size_t kPaletteHeader = offsetof(native::ColorPalette, Entries);

// Saves through `save`(encoder class ID, parameter block or none).
template <typename Save>
bool SaveWithEncoder(const CLSID& encoder, const std::optional<EncoderParameterList>& parameters,
                     Save save) {
  // block is local to this frame, so the pointer BlockFor returns into it stays valid for the
  // whole save call.
  EncoderParameterBlock block;
  bool refused = false;
  // BlockFor sets refused when the list cannot be turned into a block; the save is then never
  // attempted.
  const native::EncoderParameters* params = BlockFor(parameters, block, refused);
  if (refused) return detail::Refuse();
  return save(&encoder, params);
}

}  // namespace

void Image::Release() {
  Dispose();
  // Dispose returns early when there is no image, so the stream is released here as well. This
  // covers bytes still held with no image.
  stream_.Release();
}

void Image::OnHandleChanged(NativeHandle handle) {
  // Caches the typed pointer that every method below passes to the library, then calls the
  // subclass hook.
  image_ = static_cast<native::Image*>(handle);
  OnImageHandleChanged(handle);
}

void Image::OnImageHandleChanged(NativeHandle) {}

bool Image::Dispose() {
  // Without an image this returns false and leaves stream_ alone; Release clears it in that case.
  if (!image_) return false;
  // The image may read its source bytes until it is gone: dispose it first.
  const bool disposed = ReleaseNative();
  stream_.Release();
  return disposed;
}

int Image::DeleteNative(NativeHandle handle) {
  // Returns the library's status value as an int.
  return flat::GdipDisposeImage(static_cast<native::Image*>(handle));
}

bool Image::LoadFromFile(const TextBytes& fileName, std::optional<bool> useIcm) {
  // The name is widened from the ANSI bytes. With useIcm omitted or false, the loader without
  // colour management is used.
  const std::wstring name = WideFromAnsi(fileName);
  return CreateNative(
      useIcm.value_or(false) ? flat::GdipLoadImageFromFileICM : flat::GdipLoadImageFromFile,
      name.c_str());
}

bool Image::LoadFromFileW(const ByteBuffer& fileName, std::optional<bool> useIcm) {
  // Same as LoadFromFile, but WideFromBytes builds the wide name instead of an ANSI conversion.
  const std::wstring name = WideFromBytes(fileName);
  return CreateNative(
      useIcm.value_or(false) ? flat::GdipLoadImageFromFileICM : flat::GdipLoadImageFromFile,
      name.c_str());
}

bool Image::LoadFromBytes(const ByteBuffer& bytes, std::optional<bool> useIcm) {
  // The member stream_ is handed over, so the bytes stay held by this object, and Dispose frees
  // them only after the image.
  return LoadThroughStream(
      stream_, bytes,
      useIcm.value_or(false) ? flat::GdipLoadImageFromStreamICM : flat::GdipLoadImageFromStream);
}

bool Image::CloneTo(Image& target) const {
  // The clone goes into target; this image stays as it was.
  return CreateInto(target, flat::GdipCloneImage, image_);
}

bool Image::GetEncoderParameterList(const GuidText& formatId, EncoderParameterList& list) const {
  const CLSID encoder = FindEncoder(formatId);
  const UINT size = Query(flat::GdipGetEncoderParameterListSize, image_, &encoder);
  if (LastStatus() != kStatusOk) return false;
  // Rounds up to 8-byte words and adds one spare word: a size of 20 gives (20+7)/8+1 = 4 words, 32
  // bytes, aligned to 8.
  std::vector<std::uint64_t> block((size + 7) / 8 + 1, 0);
  auto* params = reinterpret_cast<native::EncoderParameters*>(block.data());
  if (!Call(flat::GdipGetEncoderParameterList, image_, &encoder, size, params)) return false;
  // Only size bytes are handed to ReadEncoderParameters; the spare word is not passed on.
  list = ReadEncoderParameters(reinterpret_cast<const std::uint8_t*>(block.data()), size);
  return true;
}

namespace {

// A file save with an encoder that does not exist would still create or
// truncate the file before the library gives up: refuse it before then.
bool SaveImageFile(native::Image* image, const std::wstring& name, const GuidText& formatId,
                   const std::optional<EncoderParameterList>& parameters) {
  const CLSID encoder = FindEncoder(formatId);
  if (encoder == CLSID{}) return detail::Refuse();
  return SaveWithEncoder(encoder, parameters, [&](const CLSID* clsid, auto params) {
    return Call(flat::GdipSaveImageToFile, image, name.c_str(), clsid, params);
  });
}

}  // namespace

bool Image::SaveFile(const TextBytes& fileName, const std::optional<GuidText>& formatId,
                     const std::optional<EncoderParameterList>& parameters) const {
  // With formatId omitted this saves as kImageFormatBmp, unlike SaveToBytes, which keeps the
  // image's own format.
  return SaveImageFile(image_, WideFromAnsi(fileName), formatId.value_or(kImageFormatBmp),
                       parameters);
}

bool Image::SaveFileW(const ByteBuffer& fileName, const std::optional<GuidText>& formatId,
                      const std::optional<EncoderParameterList>& parameters) const {
  return SaveImageFile(image_, WideFromBytes(fileName), formatId.value_or(kImageFormatBmp),
                       parameters);
}

ByteBuffer Image::SaveToBytes(const std::optional<GuidText>& formatId,
                              const std::optional<EncoderParameterList>& parameters) const {
  // With formatId omitted this uses the image's raw format, so the bytes are encoded in the format
  // the image reports for itself.
  const GuidText format = formatId ? *formatId : GetRawFormat();
  HGlobalStream sink;
  // An empty source makes a zero-byte block, which the stream grows as the encoder writes. Any
  // failure here is recorded as OutOfMemory, whatever its cause.
  if (!sink.CreateFromBytes({})) {
    SetLastStatus(kStatusOutOfMemory);
    return {};
  }
  const bool saved =
      SaveWithEncoder(FindEncoder(format), parameters, [&](const CLSID* encoder, auto params) {
        return Call(flat::GdipSaveImageToStream, image_, sink.GetStream(), encoder, params);
      });
  // ToBytes trims the result to the stream's length. The sink and its block are freed on return,
  // after the copy is made.
  return saved ? sink.ToBytes() : ByteBuffer{};
}

bool Image::SaveAdd(const EncoderParameterList& parameters) const {
  EncoderParameterBlock block;
  // Appending needs a parameter list; a list that Build rejects is refused before the library is
  // called.
  if (!block.Build(parameters)) return detail::Refuse();
  return Call(flat::GdipSaveAdd, image_, block.get());
}

bool Image::SaveAddImage(const Image& image, const EncoderParameterList& parameters) const {
  EncoderParameterBlock block;
  if (!block.Build(parameters)) return detail::Refuse();
  // Appends image as a further frame of the file this image is being saved to.
  return Call(flat::GdipSaveAddImage, image_, image.image_, block.get());
}

int Image::GetType() const { return static_cast<int>(Query(flat::GdipGetImageType, image_)); }

SizeF Image::GetPhysicalDimension() const {
  SizeF size;
  // A failure returns a default SizeF rather than partial values.
  if (!Call(flat::GdipGetImageDimension, image_, &size.width, &size.height)) return SizeF{};
  return size;
}

ImageBounds Image::GetBounds() const {
  native::RectF rect;
  native::Unit unit{};
  ImageBounds bounds;
  Call(flat::GdipGetImageBounds, image_, &rect, &unit);
  // The status is stored whatever it is; rect and unit are filled only on success and otherwise
  // stay default.
  bounds.status = LastStatus();
  if (bounds.status == kStatusOk) {
    bounds.rect = {rect.X, rect.Y, rect.Width, rect.Height};
    bounds.unit = static_cast<int>(unit);
  }
  return bounds;
}

int Image::GetWidth() const { return static_cast<int>(Query(flat::GdipGetImageWidth, image_)); }
int Image::GetHeight() const { return static_cast<int>(Query(flat::GdipGetImageHeight, image_)); }
float Image::GetHorizontalResolution() const {
  return Query(flat::GdipGetImageHorizontalResolution, image_);
}
float Image::GetVerticalResolution() const {
  return Query(flat::GdipGetImageVerticalResolution, image_);
}
int Image::GetFlags() const { return static_cast<int>(Query(flat::GdipGetImageFlags, image_)); }

GuidText Image::GetRawFormat() const {
  GUID format{};
  if (!Call(flat::GdipGetImageRawFormat, image_, &format)) return {};
  return TextFromGuid(format);
}

int Image::GetPixelFormat() const {
  return static_cast<int>(Query(flat::GdipGetImagePixelFormat, image_));
}

bool Image::GetPalette(Palette& palette) const {
  const INT size = Query(flat::GdipGetImagePaletteSize, image_);
  // A size too small to hold the header means there is no usable palette: this returns false and
  // leaves palette untouched.
  if (LastStatus() != kStatusOk || size < static_cast<INT>(kPaletteHeader)) return false;
  // The size is rounded up to whole zeroed 32-bit words, so the last entry is complete even when
  // size is not a multiple of 4.
  std::vector<std::uint32_t> buffer((static_cast<std::size_t>(size) + 3) / 4, 0);
  auto* block = reinterpret_cast<native::ColorPalette*>(buffer.data());
  if (!Call(flat::GdipGetImagePalette, image_, block, size)) return false;
  // fits caps the copy at the entries the returned bytes hold, so a Count larger than the block
  // cannot read past it.
  const std::size_t fits = (static_cast<std::size_t>(size) - kPaletteHeader) / sizeof(ArgbColor);
  palette.flags = block->Flags;
  palette.count = block->Count;
  // Entries begin at word 2, after the flags and count words that SetPalette also writes at 0 and
  // 1.
  palette.entries.assign(buffer.begin() + 2,
                         buffer.begin() + 2 + std::min<std::size_t>(block->Count, fits));
  return true;
}

bool Image::SetPalette(const Palette& palette) {
  // A count larger than the entries supplied is refused before anything is built.
  if (palette.count > palette.entries.size()) return detail::Refuse();
  // Keeps at least one entry slot even for count 0: count 0 gives 3 words, holding flags, count
  // and one zero entry.
  std::vector<std::uint32_t> buffer(2 + std::max<std::size_t>(palette.count, 1), 0);
  buffer[0] = palette.flags;
  buffer[1] = palette.count;
  std::copy_n(palette.entries.begin(), palette.count, buffer.begin() + 2);
  return Call(flat::GdipSetImagePalette, image_,
              reinterpret_cast<const native::ColorPalette*>(buffer.data()));
}

bool Image::GetThumbnail(int width, int height, Image& target) const {
  native::Image* thumbnail = nullptr;
  // No abort callback and no callback data are passed.
  if (!Call(flat::GdipGetImageThumbnail, image_, static_cast<UINT>(width),
            static_cast<UINT>(height), &thumbnail, native::GetThumbnailImageAbort{},
            static_cast<void*>(nullptr))) {
    return false;
  }
  // target takes the new thumbnail handle; this image is unchanged.
  target.AdoptNativeHandle(thumbnail);
  return true;
}

int Image::GetFrameCount(const GuidText& dimensionId) const {
  const GUID dimension = GuidFromText(dimensionId);
  return static_cast<int>(Query(flat::GdipImageGetFrameCount, image_, &dimension));
}

int Image::GetFrameDimensionsList(std::vector<GuidText>& ids) const {
  const UINT count = Query(flat::GdipImageGetFrameDimensionsCount, image_);
  if (LastStatus() != kStatusOk) return 0;
  std::vector<GUID> guids(count);
  // ids is cleared only once the count is known. A failed count query returns 0 with ids
  // unchanged; a failed list fetch returns 0 with ids empty.
  ids.clear();
  if (!Call(flat::GdipImageGetFrameDimensionsList, image_, guids.data(), count)) return 0;
  for (const GUID& guid : guids) ids.push_back(TextFromGuid(guid));
  return static_cast<int>(count);
}

bool Image::SelectActiveFrame(const GuidText& dimensionId, int index) {
  const GUID dimension = GuidFromText(dimensionId);
  return Call(flat::GdipImageSelectActiveFrame, image_, &dimension, static_cast<UINT>(index));
}

bool Image::RotateFlip(int rotateFlipType) {
  return Call(flat::GdipImageRotateFlip, image_,
              static_cast<native::RotateFlipType>(rotateFlipType));
}

bool Image::GetFrameDelays(std::vector<std::int32_t>& delays) const {
  PropertyItem item;
  if (!GetPropertyItem(kPropertyTagFrameDelay, item)) return false;
  // Four bytes per delay, with trailing bytes dropped: a 10-byte value gives 2 delays.
  delays.assign(item.value.size() / 4, 0);
  std::memcpy(delays.data(), item.value.data(), delays.size() * 4);
  return true;
}

bool Image::GetPropertyItem(std::uint32_t id, PropertyItem& item) const {
  const UINT size = Query(flat::GdipGetPropertyItemSize, image_, static_cast<PROPID>(id));
  // A size below the header cannot hold an item, so this returns false and leaves item untouched.
  if (LastStatus() != kStatusOk || size < kPropertyHeader) return false;
  // Whole 8-byte words keep the header's pointer field aligned. The value may point into this
  // buffer, which is why it is copied out before return.
  std::vector<std::uint64_t> buffer((size + 7) / 8, 0);
  auto* header = reinterpret_cast<native::PropertyItem*>(buffer.data());
  if (!Call(flat::GdipGetPropertyItem, image_, static_cast<PROPID>(id), size, header)) return false;
  item.id = header->id;
  item.length = header->length;
  item.type = header->type;
  const auto* value = static_cast<const std::uint8_t*>(header->value);
  // length bytes are copied from the value pointer; a null pointer gives an empty value.
  item.value = value ? ByteBuffer(value, value + header->length) : ByteBuffer{};
  return true;
}

bool Image::SetPropertyItem(const PropertyItem& item) {
  // length may not exceed the bytes supplied; bytes past length are ignored.
  if (item.length > item.value.size()) return detail::Refuse();
  native::PropertyItem header{};
  header.id = item.id;
  header.length = item.length;
  header.type = static_cast<WORD>(item.type);
  // The header points into item's own buffer; no separate copy of the value is made here.
  header.value = const_cast<std::uint8_t*>(item.value.data());
  return Call(flat::GdipSetPropertyItem, image_, &header);
}

bool Image::RemovePropertyItem(std::uint32_t id) {
  return Call(flat::GdipRemovePropertyItem, image_, static_cast<PROPID>(id));
}

int Image::GetPropertyIdList(std::vector<std::uint32_t>& ids) const {
  const UINT count = Query(flat::GdipGetPropertyCount, image_);
  if (LastStatus() != kStatusOk) return 0;
  std::vector<PROPID> list(count);
  ids.clear();
  // A zero count skips the fetch: ids ends empty and 0 is returned.
  if (count > 0 && !Call(flat::GdipGetPropertyIdList, image_, count, list.data())) return 0;
  ids.assign(list.begin(), list.end());
  return static_cast<int>(count);
}

}  // namespace varnelo::draw
