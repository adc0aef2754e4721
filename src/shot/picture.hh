// Screenshot pictures: their files, the window frame drawn around them, and the capture's
// drawing (crop, markers, frame) on the pixels of a web view.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error.hh"
#include "shot/scenarios/scenarios.hh"

namespace shot::picture {

using Json = scenarios::Json;
using Bytes = std::vector<std::uint8_t>;

/// One numbered marker, in the window's logical pixels.
struct Mark {
  double x = 0, y = 0, radius = 0;
  std::string number;
  bool operator==(const Mark&) const = default;
  /// From {x, y, radius, number} or [x, y, radius, number]; all four are required.
  static error::Result<Mark> of(const Json& value);
};

/// Left, top, width, height, then the corner radii from the top left clockwise.
using Crop = std::vector<double>;

/// Writes a picture: PNG and JPEG as they are, WebP through cwebp; a failure text or nothing.
std::optional<std::string> write_picture(const std::filesystem::path& path, const Bytes& bytes, const Json& scene);
/// The cwebp arguments for a scene's quality: lossless from 100 on, else "-q" and the quality.
std::vector<std::string> webp_arguments(const Json& scene);
/// The places cwebp is sought, in order.
inline const std::vector<std::string> cwebp_programs{"cwebp", "/usr/local/bin/cwebp", "/opt/homebrew/bin/cwebp"};
/// Runs the first of the programs that starts; `write_picture` with other places to look.
std::optional<std::string> write_picture(const std::filesystem::path& path, const Bytes& bytes, const Json& scene,
                                         const std::vector<std::string>& programs);

namespace frame {

/// The platform a scene pretends to be.
struct Platform {
  enum Kind { macos, linux, windows } kind = macos;
  bool operator==(const Platform&) const = default;
  /// From the scene's `platform`; absent or not text is macos.
  static error::Result<Platform> of(const Json& scene);
  /// The height of its title bar in logical pixels.
  double title_bar() const;
};

/// Width and height of a screenshot window's web view.
struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
error::Result<Size> page_size(const Json& scene);

/// The title-bar colour.
struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Colour&) const = default;
};

/// The window frame drawn around a capture of a linux or windows scene.
struct Frame {
  std::string title;
  bool dark = false;
  bool shadow = false;
  Platform platform;
  std::uint8_t red = 0, green = 0, blue = 0;
  /// None for macos, whose captures hold the real window's frame.
  static error::Result<std::optional<Frame>> of(const Json& scene, const std::optional<std::string>& title,
                                                const std::optional<Colour>& colour);
};

/// The margin a frame's shadow adds on every side, in logical pixels.
inline constexpr double shadow_margin = 24;

}  // namespace frame

/// What a capture draws: the view's pixels at their device scale, cropped, marked and framed.
struct Drawing {
  std::optional<Crop> crop;
  std::vector<Mark> marks;
  std::optional<frame::Frame> frame;
  /// Picture pixels per logical pixel.
  double scale = 1;
};

/// Draws the capture of a view whose logical width is `width`; the picture as PNG, or JPEG when
/// `type` is "jpeg".
error::Result<Bytes> draw(cairo_surface_t* view, double width, double height, const Drawing& drawing, const std::string& type);

/// A row's pictures (PNG, as its windows deliver them) side by side from the left, top-aligned,
/// as one picture: PNG, or JPEG on white when `type` is "jpeg".
error::Result<Bytes> join(const std::vector<Bytes>& pictures, const std::string& type);

}  // namespace shot::picture
