// Picture compositions of the QR object's image outputs: the code set onto a
// background with a speckle of light cells around it, and the logo pasted in
// the middle. Inputs and results are BMP bytes (image_conversion.h). Windows
// only; where the code and the cells go is composition_geometry.h.
#pragma once

#include <cstdint>
#include <span>

#include "qr/encode/qr_encoder.h"
#include "qr/object/composition_geometry.h"

namespace varnelo::qr {

// The background with the code ORed onto it at PlaceCodeOnBackground (light
// modules stay light, dark ones let the background through) and, with
// speckle, light cells of lightColour around the symbol (WalkSpeckleCells).
// unscaledWidth x unscaledHeight (1..) is the code image at one pixel per
// module, margins its light borders. Empty for unreadable input.
ByteBuffer ComposeOnBackground(std::span<const std::uint8_t> background,
                               std::span<const std::uint8_t> code, RgbColor lightColour,
                               int offsetX, int offsetY, bool speckle,
                               std::span<const std::uint8_t> noise, int unscaledWidth,
                               int unscaledHeight, Margins margins);

// The image with the logo copied at its own size, centred and shifted by
// (dx, dy). Empty for unreadable input.
ByteBuffer OverlayLogo(std::span<const std::uint8_t> image, std::span<const std::uint8_t> logo,
                       int dx, int dy);

}  // namespace varnelo::qr
