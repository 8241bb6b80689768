/*
 * Wraps a library graphics object and forwards each drawing, state and query operation to one flat
 * library call on graphics_, through Call (status stored, true on success) or Query (the call's
 * output value returned). Objects the layer has no class for, such as pens, paths, matrices, image
 * attributes and metafiles, come in as plain DrawObjects whose handles NativeOf casts to the
 * library type, and point and rectangle vectors become native blocks through ToNative. A graphics
 * is first made by FromHWND, FromHDC or FromImage; text calls widen ANSI or UTF-16 bytes and then
 * share one helper per operation.
 */
#include "draw/graphics.h"

#include <new>
#include <utility>

#include "draw/brush.h"
#include "draw/font.h"
#include "draw/image.h"
#include "draw/record_convert.h"
#include "draw/region.h"
#include "draw/string_format.h"
#include "draw/text_convert.h"

namespace varnelo::draw {

namespace flat = native::flat;
using detail::Call;
using detail::Query;

namespace {

// Tested in DrawDriverWide against the caller's flags to decide how many positions the text needs.
constexpr int kDriverStringRealizedAdvance = 4;

template <typename Block>
INT CountOf(const Block& block) {
  return static_cast<INT>(block.size());
}

// An omitted order becomes library value 0, MatrixOrderPrepend, which AboutCentre also tests for.
native::MatrixOrder OrderOf(std::optional<int> order) {
  return static_cast<native::MatrixOrder>(order.value_or(0));
}
// An omitted combine mode becomes 0, CombineModeReplace: the new clip replaces the old one.
native::CombineMode ModeOf(std::optional<int> mode) {
  return static_cast<native::CombineMode>(mode.value_or(0));
}
// An omitted fill mode becomes 0, FillModeAlternate.
native::FillMode FillOf(std::optional<int> mode) {
  return static_cast<native::FillMode>(mode.value_or(0));
}
// Image source rectangles default to pixels, unlike the enumerations above, which default to 0.
native::Unit UnitOf(std::optional<int> unit) {
  return static_cast<native::Unit>(unit.value_or(kUnitPixel));
}

// A call on a record array, passed as a contiguous block of library records
// and its element count between the leading and trailing arguments.
template <typename Fn, typename Lead, typename Record, typename... Rest>
bool CallOnArray(Fn fn, native::Graphics* graphics, Lead lead, const std::vector<Record>& records,
                 Rest... rest) {
  // block owns the converted records and lives until Call returns; e.g. DrawLines with three
  // points calls the library with (graphics, pen, block, 3).
  const auto block = ToNative(records);
  return Call(fn, graphics, lead, block.data(), CountOf(block), rest...);
}

// Scale or rotate about a centre: three calls, each storing its status.
template <typename Step>
bool AboutCentre(native::Graphics* graphics, const PointF& centre, std::optional<int> order,
                 Step step) {
  const native::MatrixOrder o = OrderOf(order);
  // Prepended steps reach points in reverse call order and appended ones in call order, so the
  // sign flips the outer translations and either way a point p ends at c + step(p - c). With
  // centre (10, 20) and Prepend the calls are translate(10, 20), step, translate(-10, -20); with
  // Append they are translate(-10, -20), step, translate(10, 20).
  const float sign = o == native::MatrixOrderPrepend ? 1.0f : -1.0f;
  Call(flat::GdipTranslateWorldTransform, graphics, sign * centre.x, sign * centre.y, o);
  // step makes the scale or rotation call with the same resolved order o.
  step(o);
  // The returned value is that of this closing translation; the statuses of the two earlier calls
  // are overwritten in turn.
  return Call(flat::GdipTranslateWorldTransform, graphics, -sign * centre.x, -sign * centre.y, o);
}

}  // namespace

// Keeps graphics_ equal to the base handle, then lets derived levels store their own copy through
// the hook.
void Graphics::OnHandleChanged(NativeHandle handle) {
  graphics_ = static_cast<native::Graphics*>(handle);
  OnGraphicsHandleChanged(handle);
}

// Nothing to store at this level; a derived class overrides it to keep its own typed copy of the
// handle.
void Graphics::OnGraphicsHandleChanged(NativeHandle) {}

bool Graphics::Delete() { return ReleaseNative(); }

int Graphics::DeleteNative(NativeHandle handle) {
  // ReleaseNative's delete call for the held graphics; its status becomes the last status.
  return flat::GdipDeleteGraphics(static_cast<native::Graphics*>(handle));
}

void Graphics::Flush(std::optional<int> intention) {
  // Calls the library directly rather than through Call, so the last status is left as it was; an
  // omitted intention is 0.
  flat::GdipFlush(graphics_, static_cast<native::FlushIntention>(intention.value_or(0)));
}

// --- create

bool Graphics::FromHWND(HWND window, std::optional<bool> useIcm) {
  // useIcm picks the colour-managed create call; an omitted flag takes the plain one. On failure
  // the object keeps its old graphics.
  return CreateNative(
      useIcm.value_or(false) ? flat::GdipCreateFromHWNDICM : flat::GdipCreateFromHWND, window);
}

bool Graphics::FromHDC(HDC dc, std::optional<HANDLE> device) {
  // With a device handle the two-handle create call is used, otherwise the DC alone.
  if (device) return CreateNative(flat::GdipCreateFromHDC2, dc, *device);
  return CreateNative(flat::GdipCreateFromHDC, dc);
}

bool Graphics::FromImage(const Image& image) {
  // The new graphics draws onto the image's own pixels.
  return CreateNative(flat::GdipGetImageGraphicsContext, NativeOf<native::Image>(image));
}

// --- device context

HDC Graphics::GetHDC() { return Query(flat::GdipGetDC, graphics_); }
// Gives back a DC obtained from GetHDC on this same graphics.
bool Graphics::ReleaseHDC(HDC dc) { return Call(flat::GdipReleaseDC, graphics_, dc); }

// --- rendering origin

PointI Graphics::GetRenderingOrigin() const {
  PointI origin;
  // A failed call yields (0, 0) rather than partly written coordinates.
  if (!Call(flat::GdipGetRenderingOrigin, graphics_, &origin.x, &origin.y)) return PointI{};
  return origin;
}

bool Graphics::SetRenderingOrigin(int x, int y) {
  return Call(flat::GdipSetRenderingOrigin, graphics_, x, y);
}

// --- quality settings

int Graphics::GetCompositingMode() const { return Query(flat::GdipGetCompositingMode, graphics_); }
bool Graphics::SetCompositingMode(int mode) {
  // The int reaches the library enumeration by a plain cast with no range check here; the library
  // call's status is stored, as for every setter below.
  return Call(flat::GdipSetCompositingMode, graphics_, static_cast<native::CompositingMode>(mode));
}
int Graphics::GetCompositingQuality() const {
  return Query(flat::GdipGetCompositingQuality, graphics_);
}
bool Graphics::SetCompositingQuality(int quality) {
  return Call(flat::GdipSetCompositingQuality, graphics_,
              static_cast<native::CompositingQuality>(quality));
}
bool Graphics::SetTextRenderingHint(int hint) {
  return Call(flat::GdipSetTextRenderingHint, graphics_,
              static_cast<native::TextRenderingHint>(hint));
}
int Graphics::GetTextRenderingHint() const {
  return Query(flat::GdipGetTextRenderingHint, graphics_);
}
bool Graphics::SetTextContrast(int contrast) {
  // A negative contrast wraps on the cast to UINT, e.g. -1 becomes 4294967295.
  return Call(flat::GdipSetTextContrast, graphics_, static_cast<UINT>(contrast));
}
int Graphics::GetTextContrast() const {
  return static_cast<int>(Query(flat::GdipGetTextContrast, graphics_));
}
bool Graphics::SetInterpolationMode(int mode) {
  return Call(flat::GdipSetInterpolationMode, graphics_,
              static_cast<native::InterpolationMode>(mode));
}
int Graphics::GetInterpolationMode() const {
  return Query(flat::GdipGetInterpolationMode, graphics_);
}
bool Graphics::SetSmoothingMode(int mode) {
  return Call(flat::GdipSetSmoothingMode, graphics_, static_cast<native::SmoothingMode>(mode));
}
int Graphics::GetSmoothingMode() const { return Query(flat::GdipGetSmoothingMode, graphics_); }
bool Graphics::SetPixelOffsetMode(int mode) {
  return Call(flat::GdipSetPixelOffsetMode, graphics_, static_cast<native::PixelOffsetMode>(mode));
}
int Graphics::GetPixelOffsetMode() const { return Query(flat::GdipGetPixelOffsetMode, graphics_); }

// --- world transform

bool Graphics::SetTransform(const DrawObject& matrix) {
  // The matrix is any DrawObject holding a library matrix, such as a NativeObjectRef; one holding
  // nothing passes nullptr.
  return Call(flat::GdipSetWorldTransform, graphics_, NativeOf<native::Matrix>(matrix));
}
bool Graphics::GetTransform(const DrawObject& matrix) const {
  // The wrapper is const, but the library writes the current world transform into its native
  // matrix.
  return Call(flat::GdipGetWorldTransform, graphics_, NativeOf<native::Matrix>(matrix));
}
bool Graphics::ResetTransform() { return Call(flat::GdipResetWorldTransform, graphics_); }
bool Graphics::MultiplyTransform(const DrawObject& matrix, std::optional<int> order) {
  // order decides whether the matrix applies before the current transform (Prepend, the default)
  // or after it.
  return Call(flat::GdipMultiplyWorldTransform, graphics_, NativeOf<const native::Matrix>(matrix),
              OrderOf(order));
}
bool Graphics::TranslateTransform(float dx, float dy, std::optional<int> order) {
  return Call(flat::GdipTranslateWorldTransform, graphics_, dx, dy, OrderOf(order));
}
bool Graphics::ScaleTransform(float sx, float sy, std::optional<int> order) {
  return Call(flat::GdipScaleWorldTransform, graphics_, sx, sy, OrderOf(order));
}
bool Graphics::ScaleTransformAt(float sx, float sy, const PointF& centre,
                                std::optional<int> order) {
  // The lambda receives the order AboutCentre resolved, so all three calls share it.
  return AboutCentre(graphics_, centre, order, [&](native::MatrixOrder o) {
    Call(flat::GdipScaleWorldTransform, graphics_, sx, sy, o);
  });
}
bool Graphics::RotateTransform(float angle, std::optional<int> order) {
  // angle is in degrees.
  return Call(flat::GdipRotateWorldTransform, graphics_, angle, OrderOf(order));
}
bool Graphics::RotateTransformAt(float angle, const PointF& centre, std::optional<int> order) {
  return AboutCentre(graphics_, centre, order, [&](native::MatrixOrder o) {
    Call(flat::GdipRotateWorldTransform, graphics_, angle, o);
  });
}

// --- page and resolution

bool Graphics::SetPageUnit(int unit) {
  // unit is cast straight to the library's Unit enumeration.
  return Call(flat::GdipSetPageUnit, graphics_, static_cast<native::Unit>(unit));
}
int Graphics::GetPageUnit() const { return Query(flat::GdipGetPageUnit, graphics_); }
bool Graphics::SetPageScale(float scale) { return Call(flat::GdipSetPageScale, graphics_, scale); }
float Graphics::GetPageScale() const { return Query(flat::GdipGetPageScale, graphics_); }
// The resolution, in dots per inch, of the device this graphics draws on.
float Graphics::GetDpiX() const { return Query(flat::GdipGetDpiX, graphics_); }
float Graphics::GetDpiY() const { return Query(flat::GdipGetDpiY, graphics_); }

// --- coordinate conversion

namespace {

// Points go to the library as a block and come back transformed.
template <typename Fn, typename Record>
bool TransformInPlace(Fn fn, native::Graphics* graphics, int destinationSpace, int sourceSpace,
                      std::vector<Record>& points) {
  // The points are converted once into a native block that the library transforms in place.
  auto block = ToNative(points);
  const bool done =
      Call(fn, graphics, static_cast<native::CoordinateSpace>(destinationSpace),
           static_cast<native::CoordinateSpace>(sourceSpace), block.data(), CountOf(block));
  // CopyBack runs whether or not the call succeeded; the result still tells the caller which case
  // it was.
  CopyBack(block, points);
  return done;
}

}  // namespace

bool Graphics::TransformPoints(int destinationSpace, int sourceSpace,
                               std::vector<PointF>& points) const {
  // destinationSpace and sourceSpace are library CoordinateSpace values, e.g. world to device.
  return TransformInPlace(flat::GdipTransformPoints, graphics_, destinationSpace, sourceSpace,
                          points);
}

bool Graphics::TransformPointsI(int destinationSpace, int sourceSpace,
                                std::vector<PointI>& points) const {
  return TransformInPlace(flat::GdipTransformPointsI, graphics_, destinationSpace, sourceSpace,
                          points);
}

ArgbColor Graphics::GetNearestColor(ArgbColor color) const {
  native::ARGB adjusted = color;
  // On failure the result is 0, not the input colour.
  if (!Call(flat::GdipGetNearestColor, graphics_, &adjusted)) return 0;
  return adjusted;
}

// --- outlines with a pen

bool Graphics::DrawLine(const DrawObject& pen, float x1, float y1, float x2, float y2) {
  // pen is any DrawObject holding a library pen, since the layer has no pen class.
  return Call(flat::GdipDrawLine, graphics_, NativeOf<native::Pen>(pen), x1, y1, x2, y2);
}
bool Graphics::DrawLineI(const DrawObject& pen, int x1, int y1, int x2, int y2) {
  return Call(flat::GdipDrawLineI, graphics_, NativeOf<native::Pen>(pen), x1, y1, x2, y2);
}
bool Graphics::DrawLines(const DrawObject& pen, const std::vector<PointF>& points) {
  // An empty vector passes a count of 0 and leaves the verdict to the library.
  return CallOnArray(flat::GdipDrawLines, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawLinesI(const DrawObject& pen, const std::vector<PointI>& points) {
  return CallOnArray(flat::GdipDrawLinesI, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawArc(const DrawObject& pen, float x, float y, float width, float height,
                       float startAngle, float sweepAngle) {
  // Angles are in degrees; the arc lies on the ellipse bounded by x, y, width and height.
  return Call(flat::GdipDrawArc, graphics_, NativeOf<native::Pen>(pen), x, y, width, height,
              startAngle, sweepAngle);
}
bool Graphics::DrawArcI(const DrawObject& pen, int x, int y, int width, int height,
                        float startAngle, float sweepAngle) {
  return Call(flat::GdipDrawArcI, graphics_, NativeOf<native::Pen>(pen), x, y, width, height,
              startAngle, sweepAngle);
}
bool Graphics::DrawBezier(const DrawObject& pen, float x1, float y1, float x2, float y2, float x3,
                          float y3, float x4, float y4) {
  // Four points: start, two control points, end.
  return Call(flat::GdipDrawBezier, graphics_, NativeOf<native::Pen>(pen), x1, y1, x2, y2, x3, y3,
              x4, y4);
}
bool Graphics::DrawBezierI(const DrawObject& pen, int x1, int y1, int x2, int y2, int x3, int y3,
                           int x4, int y4) {
  return Call(flat::GdipDrawBezierI, graphics_, NativeOf<native::Pen>(pen), x1, y1, x2, y2, x3, y3,
              x4, y4);
}
bool Graphics::DrawBeziers(const DrawObject& pen, const std::vector<PointF>& points) {
  // The points run start, then three per segment, so seven points draw two joined curves.
  return CallOnArray(flat::GdipDrawBeziers, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawBeziersI(const DrawObject& pen, const std::vector<PointI>& points) {
  return CallOnArray(flat::GdipDrawBeziersI, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawRectangle(const DrawObject& pen, float x, float y, float width, float height) {
  return Call(flat::GdipDrawRectangle, graphics_, NativeOf<native::Pen>(pen), x, y, width, height);
}
bool Graphics::DrawRectangleI(const DrawObject& pen, int x, int y, int width, int height) {
  return Call(flat::GdipDrawRectangleI, graphics_, NativeOf<native::Pen>(pen), x, y, width, height);
}
bool Graphics::DrawRectangles(const DrawObject& pen, const std::vector<RectF>& rects) {
  // All rectangles go to the library in one call.
  return CallOnArray(flat::GdipDrawRectangles, graphics_, NativeOf<native::Pen>(pen), rects);
}
bool Graphics::DrawRectanglesI(const DrawObject& pen, const std::vector<RectI>& rects) {
  return CallOnArray(flat::GdipDrawRectanglesI, graphics_, NativeOf<native::Pen>(pen), rects);
}
bool Graphics::DrawEllipse(const DrawObject& pen, float x, float y, float width, float height) {
  // The ellipse is the one inscribed in the given bounding rectangle.
  return Call(flat::GdipDrawEllipse, graphics_, NativeOf<native::Pen>(pen), x, y, width, height);
}
bool Graphics::DrawEllipseI(const DrawObject& pen, int x, int y, int width, int height) {
  return Call(flat::GdipDrawEllipseI, graphics_, NativeOf<native::Pen>(pen), x, y, width, height);
}
bool Graphics::DrawPie(const DrawObject& pen, float x, float y, float width, float height,
                       float startAngle, float sweepAngle) {
  // The arc's wedge, closed by two radii to the ellipse's centre.
  return Call(flat::GdipDrawPie, graphics_, NativeOf<native::Pen>(pen), x, y, width, height,
              startAngle, sweepAngle);
}
bool Graphics::DrawPieI(const DrawObject& pen, int x, int y, int width, int height,
                        float startAngle, float sweepAngle) {
  return Call(flat::GdipDrawPieI, graphics_, NativeOf<native::Pen>(pen), x, y, width, height,
              startAngle, sweepAngle);
}
bool Graphics::DrawPolygon(const DrawObject& pen, const std::vector<PointF>& points) {
  // The outline is closed from the last point back to the first.
  return CallOnArray(flat::GdipDrawPolygon, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawPolygonI(const DrawObject& pen, const std::vector<PointI>& points) {
  return CallOnArray(flat::GdipDrawPolygonI, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawPath(const DrawObject& pen, const DrawObject& path) {
  // path is any DrawObject holding a library path.
  return Call(flat::GdipDrawPath, graphics_, NativeOf<native::Pen>(pen),
              NativeOf<native::Path>(path));
}
bool Graphics::DrawCurve(const DrawObject& pen, const std::vector<PointF>& points) {
  // A cardinal spline through every point at the library's default tension.
  return CallOnArray(flat::GdipDrawCurve, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawCurveI(const DrawObject& pen, const std::vector<PointI>& points) {
  return CallOnArray(flat::GdipDrawCurveI, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawCurve2(const DrawObject& pen, const std::vector<PointF>& points, float tension) {
  // tension sets how far the curve bends between points; 0 gives straight segments.
  return CallOnArray(flat::GdipDrawCurve2, graphics_, NativeOf<native::Pen>(pen), points, tension);
}
bool Graphics::DrawCurve2I(const DrawObject& pen, const std::vector<PointI>& points,
                           float tension) {
  return CallOnArray(flat::GdipDrawCurve2I, graphics_, NativeOf<native::Pen>(pen), points, tension);
}
bool Graphics::DrawCurve3(const DrawObject& pen, const std::vector<PointF>& points, int offset,
                          int segments, float tension) {
  // offset picks the starting point and segments how many spans follow, e.g. five points with
  // offset 1 and segments 2 draw through points 1 to 3, the others only shaping the ends.
  return CallOnArray(flat::GdipDrawCurve3, graphics_, NativeOf<native::Pen>(pen), points, offset,
                     segments, tension);
}
bool Graphics::DrawCurve3I(const DrawObject& pen, const std::vector<PointI>& points, int offset,
                           int segments, float tension) {
  return CallOnArray(flat::GdipDrawCurve3I, graphics_, NativeOf<native::Pen>(pen), points, offset,
                     segments, tension);
}
bool Graphics::DrawClosedCurve(const DrawObject& pen, const std::vector<PointF>& points) {
  // The spline runs back to its first point, closing the shape.
  return CallOnArray(flat::GdipDrawClosedCurve, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawClosedCurveI(const DrawObject& pen, const std::vector<PointI>& points) {
  return CallOnArray(flat::GdipDrawClosedCurveI, graphics_, NativeOf<native::Pen>(pen), points);
}
bool Graphics::DrawClosedCurve2(const DrawObject& pen, const std::vector<PointF>& points,
                                float tension) {
  return CallOnArray(flat::GdipDrawClosedCurve2, graphics_, NativeOf<native::Pen>(pen), points,
                     tension);
}
bool Graphics::DrawClosedCurve2I(const DrawObject& pen, const std::vector<PointI>& points,
                                 float tension) {
  return CallOnArray(flat::GdipDrawClosedCurve2I, graphics_, NativeOf<native::Pen>(pen), points,
                     tension);
}

// --- clear

bool Graphics::Clear(ArgbColor color) {
  // The ArgbColor is passed as the library's ARGB value.
  return Call(flat::GdipGraphicsClear, graphics_, static_cast<native::ARGB>(color));
}

// --- fills with a brush

bool Graphics::FillRectangle(const Brush& brush, float x, float y, float width, float height) {
  // brush is the layer's Brush; its native handle is passed as the library brush.
  return Call(flat::GdipFillRectangle, graphics_, NativeOf<native::Brush>(brush), x, y, width,
              height);
}
bool Graphics::FillRectangleRect(const Brush& brush, const RectF& rect) {
  // Result and status are those of FillRectangle.
  return FillRectangle(brush, rect.x, rect.y, rect.width, rect.height);
}
bool Graphics::FillRectangleI(const Brush& brush, int x, int y, int width, int height) {
  return Call(flat::GdipFillRectangleI, graphics_, NativeOf<native::Brush>(brush), x, y, width,
              height);
}
bool Graphics::FillRectangles(const Brush& brush, const std::vector<RectF>& rects) {
  return CallOnArray(flat::GdipFillRectangles, graphics_, NativeOf<native::Brush>(brush), rects);
}
bool Graphics::FillRectanglesI(const Brush& brush, const std::vector<RectI>& rects) {
  return CallOnArray(flat::GdipFillRectanglesI, graphics_, NativeOf<native::Brush>(brush), rects);
}
bool Graphics::FillPolygon(const Brush& brush, const std::vector<PointF>& points,
                           std::optional<int> fillMode) {
  // fillMode decides which overlapping areas count as inside; omitted it is alternate.
  return CallOnArray(flat::GdipFillPolygon, graphics_, NativeOf<native::Brush>(brush), points,
                     FillOf(fillMode));
}
bool Graphics::FillPolygonI(const Brush& brush, const std::vector<PointI>& points,
                            std::optional<int> fillMode) {
  return CallOnArray(flat::GdipFillPolygonI, graphics_, NativeOf<native::Brush>(brush), points,
                     FillOf(fillMode));
}
bool Graphics::FillEllipse(const Brush& brush, float x, float y, float width, float height) {
  return Call(flat::GdipFillEllipse, graphics_, NativeOf<native::Brush>(brush), x, y, width,
              height);
}
bool Graphics::FillEllipseI(const Brush& brush, int x, int y, int width, int height) {
  return Call(flat::GdipFillEllipseI, graphics_, NativeOf<native::Brush>(brush), x, y, width,
              height);
}
bool Graphics::FillPie(const Brush& brush, float x, float y, float width, float height,
                       float startAngle, float sweepAngle) {
  return Call(flat::GdipFillPie, graphics_, NativeOf<native::Brush>(brush), x, y, width, height,
              startAngle, sweepAngle);
}
bool Graphics::FillPieI(const Brush& brush, int x, int y, int width, int height, float startAngle,
                        float sweepAngle) {
  return Call(flat::GdipFillPieI, graphics_, NativeOf<native::Brush>(brush), x, y, width, height,
              startAngle, sweepAngle);
}
bool Graphics::FillPath(const Brush& brush, const DrawObject& path) {
  return Call(flat::GdipFillPath, graphics_, NativeOf<native::Brush>(brush),
              NativeOf<native::Path>(path));
}
bool Graphics::FillClosedCurve(const Brush& brush, const std::vector<PointF>& points) {
  return CallOnArray(flat::GdipFillClosedCurve, graphics_, NativeOf<native::Brush>(brush), points);
}
bool Graphics::FillClosedCurve2(const Brush& brush, const std::vector<PointF>& points,
                                float tension, std::optional<int> fillMode) {
  // Tension comes before fill mode, the library's argument order.
  return CallOnArray(flat::GdipFillClosedCurve2, graphics_, NativeOf<native::Brush>(brush), points,
                     tension, FillOf(fillMode));
}
bool Graphics::FillClosedCurveI(const Brush& brush, const std::vector<PointI>& points) {
  return CallOnArray(flat::GdipFillClosedCurveI, graphics_, NativeOf<native::Brush>(brush), points);
}
bool Graphics::FillClosedCurve2I(const Brush& brush, const std::vector<PointI>& points,
                                 float tension, std::optional<int> fillMode) {
  return CallOnArray(flat::GdipFillClosedCurve2I, graphics_, NativeOf<native::Brush>(brush), points,
                     tension, FillOf(fillMode));
}
bool Graphics::FillRegion(const Brush& brush, const Region& region) {
  // The region's native handle is passed as the library region.
  return Call(flat::GdipFillRegion, graphics_, NativeOf<native::Brush>(brush),
              NativeOf<native::Region>(region));
}

// --- text

namespace {

bool DrawWide(native::Graphics* graphics, const std::wstring& text, const Font& font,
              const Brush& brush, const RectF& layout, const StringFormat& format) {
  // The layout rectangle is converted to a library RectF and passed by address.
  const native::RectF rect = ToNative(layout);
  // The length comes from text.size() rather than from a terminating null.
  return Call(flat::GdipDrawString, graphics, text.c_str(), static_cast<INT>(text.size()),
              NativeOf<native::Font>(font), &rect, NativeOf<native::StringFormat>(format),
              NativeOf<native::Brush>(brush));
}

bool MeasureWide(native::Graphics* graphics, const std::wstring& text, const Font& font,
                 const RectF& layout, const StringFormat& format, RectF& bounds) {
  const native::RectF rect = ToNative(layout);
  native::RectF measured;
  // The two null pointers decline the counts of characters fitted and lines filled.
  if (!Call(flat::GdipMeasureString, graphics, text.c_str(), static_cast<INT>(text.size()),
            NativeOf<native::Font>(font), &rect, NativeOf<native::StringFormat>(format), &measured,
            static_cast<INT*>(nullptr), static_cast<INT*>(nullptr))) {
    return false;
  }
  // bounds is written only after a successful call; on failure it keeps what it held.
  bounds = FromNative(measured);
  return true;
}

// Deletes the regions MeasureCharacterRanges made when they find no owner.
struct RegionBatch {
  // Null entries are regions already handed on or never made.
  std::vector<native::Region*> regions;
  ~RegionBatch() {
    for (native::Region* region : regions) {
      if (region) flat::GdipDeleteRegion(region);
    }
  }
};

bool MeasureRangesWide(native::Graphics* graphics, const std::wstring& text, const Font& font,
                       const RectF& layout, const StringFormat& format, int regionCount,
                       std::vector<std::unique_ptr<Region>>& regions) {
  // A count below one is refused before any allocation or library call.
  if (regionCount < 1) return detail::Refuse();
  RegionBatch batch;
  try {
    // A huge count can throw here; it is reported as out of memory instead of leaving the function
    // as an exception.
    batch.regions.assign(static_cast<std::size_t>(regionCount), nullptr);
  } catch (const std::bad_alloc&) {
    SetLastStatus(kStatusOutOfMemory);
    return false;
  }
  for (native::Region*& region : batch.regions) {
    // Creation stops at the first failure; the regions already made are deleted by batch on
    // return.
    if (!Call(flat::GdipCreateRegion, &region)) return false;
  }
  const native::RectF rect = ToNative(layout);
  // Unlike the other text calls, the layout goes by value, matching this library call's reference
  // parameter.
  if (!Call(flat::GdipMeasureCharacterRanges, graphics, text.c_str(), static_cast<INT>(text.size()),
            NativeOf<native::Font>(font), rect, NativeOf<native::StringFormat>(format), regionCount,
            batch.regions.data())) {
    return false;
  }
  // The caller's vector is cleared only now, so a failed measurement leaves it as it was.
  regions.clear();
  for (native::Region*& region : batch.regions) {
    regions.push_back(std::make_unique<Region>());
    // exchange empties batch's slot so its destructor does not delete a region a Region now owns.
    regions.back()->SetNativeHandle(std::exchange(region, nullptr));
  }
  return true;
}

// The driver-string call reads one position per character (one in all with
// the realized-advance flag); fewer would be read past their end.
bool DrawDriverWide(native::Graphics* graphics, const std::wstring& text, const Font& font,
                    const Brush& brush, const std::vector<PointF>& positions,
                    std::optional<int> flags, const DrawObject* matrix) {
  // Omitted flags default to cmap lookup, so the text is read as characters rather than glyph
  // indices.
  const int options = flags.value_or(kDriverStringCmapLookup);
  // Five characters without the realized-advance bit need five positions; with it they need one;
  // empty text needs none.
  const std::size_t needed =
      (options & kDriverStringRealizedAdvance) ? (text.empty() ? 0 : 1) : text.size();
  // Too few positions are refused before any library call.
  if (positions.size() < needed) return detail::Refuse();
  const auto block = ToNative(positions);
  // wchar_t is 16 bits on Windows, so the wide text is the UINT16 array the call reads; an absent
  // matrix passes nullptr.
  return Call(flat::GdipDrawDriverString, graphics, reinterpret_cast<const UINT16*>(text.c_str()),
              static_cast<INT>(text.size()), NativeOf<const native::Font>(font),
              NativeOf<const native::Brush>(brush), block.data(), options,
              NativeOf<const native::Matrix>(matrix));
}

}  // namespace

bool Graphics::DrawString(const TextBytes& text, const Font& font, const Brush& brush,
                          const RectF& layout, const StringFormat& format) {
  // ANSI text is widened with WideFromAnsi; the W variants read their bytes as UTF-16 through
  // WideFromBytes.
  return DrawWide(graphics_, WideFromAnsi(text), font, brush, layout, format);
}
bool Graphics::DrawStringW(const ByteBuffer& text, const Font& font, const Brush& brush,
                           const RectF& layout, const StringFormat& format) {
  return DrawWide(graphics_, WideFromBytes(text), font, brush, layout, format);
}
bool Graphics::MeasureString(const TextBytes& text, const Font& font, const RectF& layout,
                             const StringFormat& format, RectF& bounds) const {
  // bounds receives the measured rectangle; layout is only read.
  return MeasureWide(graphics_, WideFromAnsi(text), font, layout, format, bounds);
}
bool Graphics::MeasureStringW(const ByteBuffer& text, const Font& font, const RectF& layout,
                              const StringFormat& format, RectF& bounds) const {
  return MeasureWide(graphics_, WideFromBytes(text), font, layout, format, bounds);
}
bool Graphics::MeasureCharacterRanges(const TextBytes& text, const Font& font, const RectF& layout,
                                      const StringFormat& format, int regionCount,
                                      std::vector<std::unique_ptr<Region>>& regions) const {
  // regionCount must be at least 1, and regions is replaced only on success.
  return MeasureRangesWide(graphics_, WideFromAnsi(text), font, layout, format, regionCount,
                           regions);
}
bool Graphics::MeasureCharacterRangesW(const ByteBuffer& text, const Font& font,
                                       const RectF& layout, const StringFormat& format,
                                       int regionCount,
                                       std::vector<std::unique_ptr<Region>>& regions) const {
  return MeasureRangesWide(graphics_, WideFromBytes(text), font, layout, format, regionCount,
                           regions);
}

// --- driver text

bool Graphics::DrawDriverString(const TextBytes& text, const Font& font, const Brush& brush,
                                const std::vector<PointF>& positions, std::optional<int> flags,
                                const DrawObject* matrix) {
  // Same conversions as DrawString; flags and matrix pass through unchanged.
  return DrawDriverWide(graphics_, WideFromAnsi(text), font, brush, positions, flags, matrix);
}
bool Graphics::DrawDriverStringW(const ByteBuffer& text, const Font& font, const Brush& brush,
                                 const std::vector<PointF>& positions, std::optional<int> flags,
                                 const DrawObject* matrix) {
  return DrawDriverWide(graphics_, WideFromBytes(text), font, brush, positions, flags, matrix);
}

// --- images

bool Graphics::DrawImage(const Image& image, float x, float y) {
  // The image is drawn with its top-left corner at x, y.
  return Call(flat::GdipDrawImage, graphics_, NativeOf<native::Image>(image), x, y);
}
bool Graphics::DrawImageI(const Image& image, int x, int y) {
  return Call(flat::GdipDrawImageI, graphics_, NativeOf<native::Image>(image), x, y);
}
bool Graphics::DrawCachedBitmap(const DrawObject& cachedBitmap, float x, float y) {
  // The cached-bitmap call takes integers, so coordinates are truncated toward zero: 2.7 becomes 2
  // and -2.7 becomes -2.
  return Call(flat::GdipDrawCachedBitmap, graphics_, NativeOf<native::CachedBitmap>(cachedBitmap),
              static_cast<INT>(x), static_cast<INT>(y));
}
bool Graphics::DrawImageRect(const Image& image, float x, float y, float width, float height,
                             std::optional<int> sourceUnit) {
  // The source is the whole image, e.g. a 640 x 480 image drawn into 320 x 240 is halved on both
  // axes.
  const RectF source{0, 0, static_cast<float>(image.GetWidth()),
                     static_cast<float>(image.GetHeight())};
  return DrawImageRectRect(image, {x, y, width, height}, source, sourceUnit);
}
bool Graphics::DrawImageRectI(const Image& image, int x, int y, int width, int height,
                              std::optional<int> sourceUnit) {
  // Same as DrawImageRect with integer rectangles.
  return DrawImageRectRectI(image, {x, y, width, height},
                            {0, 0, image.GetWidth(), image.GetHeight()}, sourceUnit);
}
bool Graphics::DrawImagePoints(const Image& image, const PointF& upperLeft,
                               const PointF& upperRight, const PointF& lowerLeft) {
  // The three corners fix a parallelogram whose fourth corner follows from them, so the image can
  // be scaled, rotated or sheared.
  const native::PointF corners[3] = {ToNative(upperLeft), ToNative(upperRight),
                                     ToNative(lowerLeft)};
  // 3 is the number of corners in the array.
  return Call(flat::GdipDrawImagePoints, graphics_, NativeOf<native::Image>(image), corners, 3);
}
bool Graphics::DrawImagePointsI(const Image& image, const PointI& upperLeft,
                                const PointI& upperRight, const PointI& lowerLeft) {
  const native::Point corners[3] = {ToNative(upperLeft), ToNative(upperRight), ToNative(lowerLeft)};
  return Call(flat::GdipDrawImagePointsI, graphics_, NativeOf<native::Image>(image), corners, 3);
}
bool Graphics::DrawImagePointRect(const Image& image, float x, float y, const RectF& source,
                                  std::optional<int> sourceUnit) {
  // The source part of the image, measured in sourceUnit (pixel when omitted), is drawn at x, y.
  return Call(flat::GdipDrawImagePointRect, graphics_, NativeOf<native::Image>(image), x, y,
              source.x, source.y, source.width, source.height, UnitOf(sourceUnit));
}
bool Graphics::DrawImagePointRectI(const Image& image, int x, int y, const RectI& source,
                                   std::optional<int> sourceUnit) {
  return Call(flat::GdipDrawImagePointRectI, graphics_, NativeOf<native::Image>(image), x, y,
              source.x, source.y, source.width, source.height, UnitOf(sourceUnit));
}
bool Graphics::DrawImageRectRect(const Image& image, const RectF& destination, const RectF& source,
                                 std::optional<int> sourceUnit, const DrawObject* attributes) {
  // A default-constructed abort callback and null callback data: no abort callback is given.
  return Call(flat::GdipDrawImageRectRect, graphics_, NativeOf<native::Image>(image), destination.x,
              destination.y, destination.width, destination.height, source.x, source.y,
              source.width, source.height, UnitOf(sourceUnit),
              NativeOf<native::ImageAttributes>(attributes), native::DrawImageAbort{},
              static_cast<void*>(nullptr));
}
bool Graphics::DrawImageRectRectI(const Image& image, const RectI& destination, const RectI& source,
                                  std::optional<int> sourceUnit, const DrawObject* attributes) {
  return Call(flat::GdipDrawImageRectRectI, graphics_, NativeOf<native::Image>(image),
              destination.x, destination.y, destination.width, destination.height, source.x,
              source.y, source.width, source.height, UnitOf(sourceUnit),
              NativeOf<native::ImageAttributes>(attributes), native::DrawImageAbort{},
              static_cast<void*>(nullptr));
}
bool Graphics::DrawImagePointsRect(const Image& image, const PointF& upperLeft,
                                   const PointF& upperRight, const PointF& lowerLeft,
                                   const RectF& source, std::optional<int> sourceUnit,
                                   const DrawObject* attributes) {
  const native::PointF corners[3] = {ToNative(upperLeft), ToNative(upperRight),
                                     ToNative(lowerLeft)};
  // The source part is mapped onto the parallelogram of the three corners.
  return Call(flat::GdipDrawImagePointsRect, graphics_, NativeOf<native::Image>(image), corners, 3,
              source.x, source.y, source.width, source.height, UnitOf(sourceUnit),
              NativeOf<native::ImageAttributes>(attributes), native::DrawImageAbort{},
              static_cast<void*>(nullptr));
}
bool Graphics::DrawImagePointsRectI(const Image& image, const PointI& upperLeft,
                                    const PointI& upperRight, const PointI& lowerLeft,
                                    const RectI& source, std::optional<int> sourceUnit,
                                    const DrawObject* attributes) {
  const native::Point corners[3] = {ToNative(upperLeft), ToNative(upperRight), ToNative(lowerLeft)};
  return Call(flat::GdipDrawImagePointsRectI, graphics_, NativeOf<native::Image>(image), corners, 3,
              source.x, source.y, source.width, source.height, UnitOf(sourceUnit),
              NativeOf<native::ImageAttributes>(attributes), native::DrawImageAbort{},
              static_cast<void*>(nullptr));
}

// --- metafile playback

bool Graphics::EnumerateMetafileDestPoint(const DrawObject& metafile, const PointF& destination,
                                          MetafileCallback callback, void* data,
                                          const DrawObject* attributes) {
  // The library plays the metafile at the destination, calling callback for each record with data
  // passed through; attributes may be absent.
  return Call(flat::GdipEnumerateMetafileDestPoint, graphics_, NativeOf<native::Metafile>(metafile),
              ToNative(destination), callback, data, NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileDestPointI(const DrawObject& metafile, const PointI& destination,
                                           MetafileCallback callback, void* data,
                                           const DrawObject* attributes) {
  return Call(flat::GdipEnumerateMetafileDestPointI, graphics_,
              NativeOf<native::Metafile>(metafile), ToNative(destination), callback, data,
              NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileDestPoints(const DrawObject& metafile,
                                           const std::vector<PointF>& destination,
                                           MetafileCallback callback, void* data,
                                           const DrawObject* attributes) {
  // destination is a point vector converted by CallOnArray; its count follows the block.
  return CallOnArray(flat::GdipEnumerateMetafileDestPoints, graphics_,
                     NativeOf<native::Metafile>(metafile), destination, callback, data,
                     NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileDestPointsI(const DrawObject& metafile,
                                            const std::vector<PointI>& destination,
                                            MetafileCallback callback, void* data,
                                            const DrawObject* attributes) {
  return CallOnArray(flat::GdipEnumerateMetafileDestPointsI, graphics_,
                     NativeOf<native::Metafile>(metafile), destination, callback, data,
                     NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileDestRect(const DrawObject& metafile, const RectF& destination,
                                         MetafileCallback callback, void* data,
                                         const DrawObject* attributes) {
  return Call(flat::GdipEnumerateMetafileDestRect, graphics_, NativeOf<native::Metafile>(metafile),
              ToNative(destination), callback, data, NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileDestRectI(const DrawObject& metafile, const RectI& destination,
                                          MetafileCallback callback, void* data,
                                          const DrawObject* attributes) {
  return Call(flat::GdipEnumerateMetafileDestRectI, graphics_, NativeOf<native::Metafile>(metafile),
              ToNative(destination), callback, data, NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileSrcRectDestPoint(const DrawObject& metafile,
                                                 const PointF& destination, const RectF& source,
                                                 int sourceUnit, MetafileCallback callback,
                                                 void* data, const DrawObject* attributes) {
  // sourceUnit has no default here and is cast straight to the library unit.
  return Call(flat::GdipEnumerateMetafileSrcRectDestPoint, graphics_,
              NativeOf<native::Metafile>(metafile), ToNative(destination), ToNative(source),
              static_cast<native::Unit>(sourceUnit), callback, data,
              NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileSrcRectDestPointI(const DrawObject& metafile,
                                                  const PointI& destination, const RectI& source,
                                                  int sourceUnit, MetafileCallback callback,
                                                  void* data, const DrawObject* attributes) {
  return Call(flat::GdipEnumerateMetafileSrcRectDestPointI, graphics_,
              NativeOf<native::Metafile>(metafile), ToNative(destination), ToNative(source),
              static_cast<native::Unit>(sourceUnit), callback, data,
              NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileSrcRectDestPoints(const DrawObject& metafile,
                                                  const std::vector<PointF>& destination,
                                                  const RectF& source, int sourceUnit,
                                                  MetafileCallback callback, void* data,
                                                  const DrawObject* attributes) {
  return CallOnArray(flat::GdipEnumerateMetafileSrcRectDestPoints, graphics_,
                     NativeOf<native::Metafile>(metafile), destination, ToNative(source),
                     static_cast<native::Unit>(sourceUnit), callback, data,
                     NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileSrcRectDestPointsI(const DrawObject& metafile,
                                                   const std::vector<PointI>& destination,
                                                   const RectI& source, int sourceUnit,
                                                   MetafileCallback callback, void* data,
                                                   const DrawObject* attributes) {
  return CallOnArray(flat::GdipEnumerateMetafileSrcRectDestPointsI, graphics_,
                     NativeOf<native::Metafile>(metafile), destination, ToNative(source),
                     static_cast<native::Unit>(sourceUnit), callback, data,
                     NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileSrcRectDestRect(const DrawObject& metafile,
                                                const RectF& destination, const RectF& source,
                                                int sourceUnit, MetafileCallback callback,
                                                void* data, const DrawObject* attributes) {
  return Call(flat::GdipEnumerateMetafileSrcRectDestRect, graphics_,
              NativeOf<native::Metafile>(metafile), ToNative(destination), ToNative(source),
              static_cast<native::Unit>(sourceUnit), callback, data,
              NativeOf<native::ImageAttributes>(attributes));
}
bool Graphics::EnumerateMetafileSrcRectDestRectI(const DrawObject& metafile,
                                                 const RectI& destination, const RectI& source,
                                                 int sourceUnit, MetafileCallback callback,
                                                 void* data, const DrawObject* attributes) {
  return Call(flat::GdipEnumerateMetafileSrcRectDestRectI, graphics_,
              NativeOf<native::Metafile>(metafile), ToNative(destination), ToNative(source),
              static_cast<native::Unit>(sourceUnit), callback, data,
              NativeOf<native::ImageAttributes>(attributes));
}

// --- clipping and visibility

bool Graphics::SetClipGraphics(const Graphics& source, std::optional<int> combineMode) {
  // Takes the clip of source, combined with this graphics' clip by combineMode (replace when
  // omitted).
  return Call(flat::GdipSetClipGraphics, graphics_, source.graphics_, ModeOf(combineMode));
}
bool Graphics::SetClipPath(const DrawObject& path, std::optional<int> combineMode) {
  // path is any DrawObject holding a library path.
  return Call(flat::GdipSetClipPath, graphics_, NativeOf<native::Path>(path), ModeOf(combineMode));
}
bool Graphics::SetClipRect(float x, float y, float width, float height,
                           std::optional<int> combineMode) {
  return Call(flat::GdipSetClipRect, graphics_, x, y, width, height, ModeOf(combineMode));
}
bool Graphics::SetClipRectI(int x, int y, int width, int height, std::optional<int> combineMode) {
  return Call(flat::GdipSetClipRectI, graphics_, x, y, width, height, ModeOf(combineMode));
}
bool Graphics::SetClipRegion(const Region& region, std::optional<int> combineMode) {
  return Call(flat::GdipSetClipRegion, graphics_, NativeOf<native::Region>(region),
              ModeOf(combineMode));
}
bool Graphics::SetClipHrgn(HRGN region, std::optional<int> combineMode) {
  return Call(flat::GdipSetClipHrgn, graphics_, region, ModeOf(combineMode));
}
// The clip becomes unbounded again.
bool Graphics::ResetClip() { return Call(flat::GdipResetClip, graphics_); }
bool Graphics::TranslateClip(float dx, float dy) {
  // Shifts the clip region by dx, dy.
  return Call(flat::GdipTranslateClip, graphics_, dx, dy);
}
bool Graphics::TranslateClipI(int dx, int dy) {
  return Call(flat::GdipTranslateClipI, graphics_, dx, dy);
}

bool Graphics::GetClip(Region& target) const {
  // The library writes the clip into an existing region, so a target holding none is given one by
  // Create first; if Create fails no clip call is made.
  if (!target.GetNativeHandle() && !target.Create()) return false;
  return Call(flat::GdipGetClip, graphics_, NativeOf<native::Region>(target));
}

RectF Graphics::GetClipBounds() const {
  // Query returns the library rectangle, converted to the layer's RectF.
  return FromNative(Query(flat::GdipGetClipBounds, graphics_));
}
RectI Graphics::GetClipBoundsI() const {
  return FromNative(Query(flat::GdipGetClipBoundsI, graphics_));
}
RectF Graphics::GetVisibleClipBounds() const {
  // The visible clip is the clip intersected with the device's visible area.
  return FromNative(Query(flat::GdipGetVisibleClipBounds, graphics_));
}
RectI Graphics::GetVisibleClipBoundsI() const {
  return FromNative(Query(flat::GdipGetVisibleClipBoundsI, graphics_));
}
// The library's BOOL results become bool by comparison with FALSE.
bool Graphics::IsClipEmpty() const { return Query(flat::GdipIsClipEmpty, graphics_) != FALSE; }
bool Graphics::IsVisibleClipEmpty() const {
  return Query(flat::GdipIsVisibleClipEmpty, graphics_) != FALSE;
}
bool Graphics::IsVisiblePoint(float x, float y) const {
  // True when the point lies inside the visible clip.
  return Query(flat::GdipIsVisiblePoint, graphics_, x, y) != FALSE;
}
bool Graphics::IsVisiblePointI(int x, int y) const {
  return Query(flat::GdipIsVisiblePointI, graphics_, x, y) != FALSE;
}
bool Graphics::IsVisibleRect(float x, float y, float width, float height) const {
  return Query(flat::GdipIsVisibleRect, graphics_, x, y, width, height) != FALSE;
}
bool Graphics::IsVisibleRectI(int x, int y, int width, int height) const {
  return Query(flat::GdipIsVisibleRectI, graphics_, x, y, width, height) != FALSE;
}

// --- state and containers

unsigned Graphics::Save() { return Query(flat::GdipSaveGraphics, graphics_); }
// state is a value returned by Save on this graphics.
bool Graphics::Restore(unsigned state) { return Call(flat::GdipRestoreGraphics, graphics_, state); }
unsigned Graphics::BeginContainer(const RectF& destination, const RectF& source, int unit) {
  const native::RectF d = ToNative(destination);
  const native::RectF s = ToNative(source);
  // source, measured in unit, is mapped onto destination for drawing inside the container; the
  // returned value is passed to EndContainer.
  return Query(flat::GdipBeginContainer, graphics_, &d, &s, static_cast<native::Unit>(unit));
}
unsigned Graphics::BeginContainerI(const RectI& destination, const RectI& source, int unit) {
  const native::Rect d = ToNative(destination);
  const native::Rect s = ToNative(source);
  return Query(flat::GdipBeginContainerI, graphics_, &d, &s, static_cast<native::Unit>(unit));
}
// A container with no mapping, still closed by EndContainer.
unsigned Graphics::BeginContainerNoParams() { return Query(flat::GdipBeginContainer2, graphics_); }
bool Graphics::EndContainer(unsigned container) {
  return Call(flat::GdipEndContainer, graphics_, container);
}
bool Graphics::AddComment(const ByteBuffer& data) {
  // The bytes are recorded as a comment when the graphics records to a metafile; the size is cast
  // to UINT.
  return Call(flat::GdipComment, graphics_, static_cast<UINT>(data.size()), data.data());
}

}  // namespace varnelo::draw
