/*
 * Wraps one library region whose pointer sits in region_, kept in step with the base's handle by
 * OnHandleChanged. Each Create method hands a library constructor and its arguments to
 * CreateNative. Other operations pass region_ to Call, which yields success, or to Query, whose
 * result is the library's out value. Layer rectangles and points are converted to library records
 * just before each call, and back after it. The scan reads ask the count first, size the caller's
 * array, then read into a library block and copy it back.
 */
#include "draw/region.h"

#include <algorithm>
#include <new>

#include "draw/graphics.h"
#include "draw/record_convert.h"

namespace varnelo::draw {

namespace flat = native::flat;
using detail::Call;
using detail::Query;

namespace {

// An omitted mode falls back to the intersect constant. A given int is cast straight to the
// library enum.
native::CombineMode ModeOf(std::optional<int> combineMode) {
  return static_cast<native::CombineMode>(combineMode.value_or(kCombineModeIntersect));
}

}  // namespace

// Every method below reads region_, so it must follow each handle change, including a change to a
// null handle.
void Region::OnHandleChanged(NativeHandle handle) {
  region_ = static_cast<native::Region*>(handle);
}

// DeleteNative below supplies the library delete.
bool Region::Delete() { return ReleaseNative(); }

int Region::DeleteNative(NativeHandle handle) {
  return flat::GdipDeleteRegion(static_cast<native::Region*>(handle));
}

bool Region::Create() { return CreateNative(flat::GdipCreateRegion); }

bool Region::CreateFromRect(const RectF& rect) {
  // The library takes a pointer to a rectangle, so the converted copy lives on the stack for the
  // length of the call.
  const native::RectF block = ToNative(rect);
  return CreateNative(flat::GdipCreateRegionRect, &block);
}

bool Region::CreateFromRectI(const RectI& rect) {
  const native::Rect block = ToNative(rect);
  return CreateNative(flat::GdipCreateRegionRectI, &block);
}

bool Region::CreateFromPath(const DrawObject& path) {
  return CreateNative(flat::GdipCreateRegionPath, NativeOf<native::Path>(path));
}

bool Region::CreateFromHrgn(HRGN region) {
  return CreateNative(flat::GdipCreateRegionHrgn, region);
}

bool Region::CreateFromData(const ByteBuffer& data, int size) {
  // The byte count must lie within the buffer, so the library never reads past it: 32 bytes with
  // size 40 is refused before any library call.
  if (size < 0 || static_cast<std::size_t>(size) > data.size()) return detail::Refuse();
  return CreateNative(flat::GdipCreateRegionRgnData, data.data(), size);
}

bool Region::CloneTo(Region& target) const {
  // CreateInto puts the clone's handle into target, not into this object.
  return CreateInto(target, flat::GdipCloneRegion, region_);
}

bool Region::MakeInfinite() { return Call(flat::GdipSetInfinite, region_); }
bool Region::MakeEmpty() { return Call(flat::GdipSetEmpty, region_); }

bool Region::CombineRect(const RectF& rect, std::optional<int> combineMode) {
  const native::RectF block = ToNative(rect);
  return Call(flat::GdipCombineRegionRect, region_, &block, ModeOf(combineMode));
}

bool Region::CombineRectI(const RectI& rect, std::optional<int> combineMode) {
  const native::Rect block = ToNative(rect);
  return Call(flat::GdipCombineRegionRectI, region_, &block, ModeOf(combineMode));
}

bool Region::CombineRegion(const Region& region, std::optional<int> combineMode) {
  return Call(flat::GdipCombineRegionRegion, region_, region.region_, ModeOf(combineMode));
}

bool Region::CombinePath(const DrawObject& path, std::optional<int> combineMode) {
  return Call(flat::GdipCombineRegionPath, region_, NativeOf<native::Path>(path),
              ModeOf(combineMode));
}

bool Region::Translate(float dx, float dy) {
  return Call(flat::GdipTranslateRegion, region_, dx, dy);
}
bool Region::TranslateI(int dx, int dy) {
  return Call(flat::GdipTranslateRegionI, region_, dx, dy);
}
bool Region::Transform(const DrawObject& matrix) {
  return Call(flat::GdipTransformRegion, region_, NativeOf<native::Matrix>(matrix));
}

RectF Region::GetBounds(const Graphics& graphics) const {
  // Bounds come back as a library rectangle and are converted to the layer's record.
  return FromNative(
      Query(flat::GdipGetRegionBounds, region_, NativeOf<native::Graphics>(&graphics)));
}

RectI Region::GetBoundsI(const Graphics& graphics) const {
  return FromNative(
      Query(flat::GdipGetRegionBoundsI, region_, NativeOf<native::Graphics>(&graphics)));
}

int Region::GetDataSize() const {
  // The library's unsigned size is narrowed to int.
  return static_cast<int>(Query(flat::GdipGetRegionDataSize, region_));
}

ByteBuffer Region::GetData(int bufferSize, unsigned* filled) const {
  // A negative bufferSize becomes an empty buffer, not a huge allocation.
  ByteBuffer data;
  try {
    data.resize(static_cast<std::size_t>(std::max(bufferSize, 0)));
  } catch (const std::bad_alloc&) {
    // On allocation failure the status is set by hand, because no library call ran, and the filled
    // count is zeroed.
    SetLastStatus(kStatusOutOfMemory);
    if (filled) *filled = 0;
    return {};
  }
  UINT written = 0;
  // The buffer keeps its requested size whatever the library writes. With bufferSize 64 and 40
  // bytes written, 64 bytes come back and *filled is 40. A failed call leaves written at 0.
  Call(flat::GdipGetRegionData, region_, data.data(), static_cast<UINT>(data.size()), &written);
  if (filled) *filled = written;
  return data;
}

HRGN Region::GetHRGN(const Graphics& graphics) const {
  return Query(flat::GdipGetRegionHRgn, region_, NativeOf<native::Graphics>(&graphics));
}

bool Region::IsEmpty(const Graphics& graphics) const {
  return Query(flat::GdipIsEmptyRegion, region_, NativeOf<native::Graphics>(&graphics)) != FALSE;
}

bool Region::IsInfinite(const Graphics& graphics) const {
  return Query(flat::GdipIsInfiniteRegion, region_, NativeOf<native::Graphics>(&graphics)) != FALSE;
}

bool Region::IsEqual(const Region& region, const Graphics& graphics) const {
  return Query(flat::GdipIsEqualRegion, region_, region.region_,
               NativeOf<native::Graphics>(&graphics)) != FALSE;
}

bool Region::IsVisiblePoint(const PointF& point, const Graphics* graphics) const {
  // The library's BOOL is compared with FALSE to give a plain bool.
  return Query(flat::GdipIsVisibleRegionPoint, region_, point.x, point.y,
               NativeOf<native::Graphics>(graphics)) != FALSE;
}

bool Region::IsVisiblePointI(const PointI& point, const Graphics* graphics) const {
  return Query(flat::GdipIsVisibleRegionPointI, region_, point.x, point.y,
               NativeOf<native::Graphics>(graphics)) != FALSE;
}

bool Region::IsVisibleRect(const RectF& rect, const Graphics* graphics) const {
  return Query(flat::GdipIsVisibleRegionRect, region_, rect.x, rect.y, rect.width, rect.height,
               NativeOf<native::Graphics>(graphics)) != FALSE;
}

bool Region::IsVisibleRectI(const RectI& rect, const Graphics* graphics) const {
  return Query(flat::GdipIsVisibleRegionRectI, region_, rect.x, rect.y, rect.width, rect.height,
               NativeOf<native::Graphics>(graphics)) != FALSE;
}

int Region::GetScansCount(const DrawObject& matrix) const {
  UINT count = 0;
  // A failed count read gives 0, the same as a region with no scans.
  if (!Call(flat::GdipGetRegionScansCount, region_, &count, NativeOf<native::Matrix>(matrix)))
    return 0;
  return static_cast<int>(count);
}

namespace {

// Both scan reads: ask the count, size the caller's array, read the scans
// into a block of library rectangles and copy them back.
template <typename Record, typename ReadScans>
int ReadScansInto(native::Region* region, native::Matrix* matrix, std::vector<Record>& rects,
                  ReadScans read) {
  UINT count = 0;
  // The count must come first, because it sizes both the caller's array and the library block.
  if (!Call(flat::GdipGetRegionScansCount, region, &count, matrix)) return 0;
  // Any earlier contents of rects are replaced by count default records.
  rects.assign(count, Record{});
  auto block = ToNative(rects);
  INT read_count = static_cast<INT>(count);
  // If the read fails, rects keeps its default records and the count is still returned: with count
  // 3, you get three default rectangles and a result of 3.
  if (!Call(read, region, block.data(), &read_count, matrix)) return static_cast<int>(count);
  // CopyBack copies at most as many records as both vectors hold. The count the library writes
  // back into read_count is not used.
  CopyBack(block, rects);
  return static_cast<int>(count);
}

}  // namespace

int Region::GetScans(const DrawObject& matrix, std::vector<RectF>& rects) const {
  // The float and integer variants differ only in the record type and the library reader they
  // pass.
  return ReadScansInto(region_, NativeOf<native::Matrix>(matrix), rects, flat::GdipGetRegionScans);
}

int Region::GetScansI(const DrawObject& matrix, std::vector<RectI>& rects) const {
  return ReadScansInto(region_, NativeOf<native::Matrix>(matrix), rects, flat::GdipGetRegionScansI);
}

}  // namespace varnelo::draw
