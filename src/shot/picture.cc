/*
 * Turns the pixels of a web view into a finished picture file. A scene's JSON gives the platform,
 * page size and frame; the drawing code lays shadow, title bar, page and markers onto a new cairo
 * surface in that order, and encodes it as PNG or JPEG bytes. Several such PNGs can be joined into
 * one row. Writing comes last, and WebP is made only there, by running cwebp on a temporary PNG.
 * Failures travel back as error results or as texts; an empty optional from the writing functions
 * means success.
 */
#include "shot/picture.hh"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <system_error>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <glib.h>

#include "shot/scenarios/shots.hh"

namespace shot::picture {

namespace fs = std::filesystem;

namespace {

// The shortest text that reads back as the same number, whatever the locale: 90.0 becomes "90" and
// 82.5 stays "82.5". The buffer is longer than any double needs in this form.
std::string shortest(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// A scene that is no object, a missing key and a value that is not text all give an empty string.
// The key is looked for first because indexing a const Json with an absent key is undefined.
std::string text_of(const Json& scene, const char* key) {
  return scene.is_object() && scene.contains(key) && scene[key].is_string() ? scene[key].get<std::string>() : std::string();
}

std::string system_text(const std::error_code& failure) { return failure.message(); }

std::optional<std::string> write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a full disk may show only here; the stream is therefore
  // tested again afterwards. EIO stands in when errno holds nothing.
  if (out) out.close();
  if (!out) return system_text(std::error_code(errno ? errno : EIO, std::generic_category()));
  return std::nullopt;
}

// Keeps "could not be launched" apart from "ran and failed", since the caller tries another
// program only after the first. The errors are filled only for a program that started.
struct Ran {
  bool started = false;
  bool succeeded = false;
  std::string errors;
};

// Through an argument vector: no shell ever reads the paths.
Ran run(const std::vector<std::string>& argv) {
  // The pointers borrow the strings of argv, which outlive the call because it waits for the child
  // to end. The closing null marks the end of the vector.
  std::vector<char*> pointers;
  for (const auto& each : argv) pointers.push_back(const_cast<char*>(each.c_str()));
  pointers.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* failure = nullptr;
  Ran ran;
  ran.started = g_spawn_sync(nullptr, pointers.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status, &failure);
  if (failure) g_error_free(failure);
  if (ran.started) {
    ran.succeeded = g_spawn_check_wait_status(status, nullptr);
    // A program may print any bytes to its error stream; they are made valid UTF-8 before they
    // become part of a message.
    gchar* valid = g_utf8_make_valid(err ? err : "", -1);
    ran.errors = valid;
    g_free(valid);
  }
  g_free(out);
  g_free(err);
  return ran;
}

}  // namespace

// Both accepted shapes are reduced to four pointers, so one check serves them. An array of another
// length, or an object lacking a key, leaves null pointers and ends in the error.
error::Result<Mark> Mark::of(const Json& value) {
  const Json *x = nullptr, *y = nullptr, *radius = nullptr, *number = nullptr;
  if (value.is_array() && value.size() == 4) {
    x = &value[0], y = &value[1], radius = &value[2], number = &value[3];
  } else if (value.is_object()) {
    const auto at = [&](const char* key) { return value.contains(key) ? &value[key] : nullptr; };
    x = at("x"), y = at("y"), radius = at("radius"), number = at("number");
  }
  if (!x || !y || !radius || !number || !x->is_number() || !y->is_number() || !radius->is_number() || !number->is_string()) {
    // The replace handler keeps dump from throwing when the faulty value holds invalid UTF-8.
    return error::Error("a mark needs x, y, radius and number: " + value.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  return Mark{x->get<double>(), y->get<double>(), radius->get<double>(), number->get<std::string>()};
}

std::vector<std::string> webp_arguments(const Json& scene) {
  // A missing or non-numeric quality counts as 90, giving "-q" and "90".
  const double quality =
      scene.is_object() && scene.contains("quality") && scene["quality"].is_number() ? scene["quality"].get<double>() : 90;
  if (quality >= 100) return {"-lossless"};
  return {"-q", shortest(quality)};
}

std::optional<std::string> write_picture(const fs::path& path, const Bytes& bytes, const Json& scene) {
  return write_picture(path, bytes, scene, cwebp_programs);
}

std::optional<std::string> write_picture(const fs::path& path, const Bytes& bytes, const Json& scene,
                                         const std::vector<std::string>& programs) {
  const std::string shown = scenarios::text_of(path);
  std::error_code failure;
  // A bare file name has no parent, and asking for an empty directory path to be created would be
  // reported as a failure.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), failure);
  if (failure) return shown + ": " + system_text(failure);
  if (text_of(scene, "type") != "webp") {
    if (auto written = write_file(path, bytes)) return shown + ": " + *written;
    return std::nullopt;
  }
  // For WebP the bytes must be a PNG, which is what the encoder below makes for any type but
  // "jpeg". They go beside the target: "a/shot.webp" uses "a/shot.tmp.png".
  fs::path temporary = path;
  temporary.replace_extension("tmp.png");
  if (auto written = write_file(temporary, bytes)) return shown + ": " + *written;
  Ran ran;
  for (const auto& program : programs) {
    std::vector<std::string> argv{program};
    for (auto& argument : webp_arguments(scene)) argv.push_back(std::move(argument));
    argv.insert(argv.end(), {"-quiet", temporary.string(), "-o", path.string()});
    ran = run(argv);
    // The first program that starts decides the outcome, even if it then fails; the later ones are
    // for the case that it is not found.
    if (ran.started) break;
  }
  // Removed before the outcome is looked at, so the temporary file goes on success and on failure
  // alike. An error in removing it is ignored.
  fs::remove(temporary, failure);
  if (!ran.started) return std::string("WebP needs cwebp: brew install webp");
  if (!ran.succeeded) return shown + ": " + ran.errors;
  return std::nullopt;
}

namespace frame {

// Only an absent or non-text platform falls back to macos; an unknown name is an error, so a
// misspelling does not quietly yield a picture without a frame.
error::Result<Platform> Platform::of(const Json& scene) {
  if (!scene.is_object() || !scene.contains("platform") || !scene["platform"].is_string()) return Platform{macos};
  const auto name = scene["platform"].get<std::string>();
  if (name == "macos") return Platform{macos};
  if (name == "linux") return Platform{linux};
  if (name == "windows") return Platform{windows};
  return error::Error("Unknown platform: " + name + " (macos, linux or windows)");
}

double Platform::title_bar() const { return kind == linux ? 37 : kind == windows ? 32 : 0; }

// The scene's size covers the whole window, so the title bar is taken off the height: the default
// 1440 by 900 leaves a page of 1440 by 863 on linux and 1440 by 868 on windows.
error::Result<Size> page_size(const Json& scene) {
  const auto size = scenarios::shots::window_size(scene).value_or(scenarios::shots::Size{1440, 900});
  const auto platform = Platform::of(scene);
  if (!platform) return platform.error();
  // A window shorter than its title bar still gets a view to draw.
  return Size{size.first, std::max(1.0, size.second - platform.value().title_bar())};
}

error::Result<std::optional<Frame>> Frame::of(const Json& scene, const std::optional<std::string>& title,
                                              const std::optional<Colour>& colour) {
  const auto platform = Platform::of(scene);
  if (!platform) return platform.error();
  // Success without a frame, which callers must tell apart from the error above.
  if (platform.value().kind == Platform::macos) return std::optional<Frame>();
  Frame frame;
  frame.title = title.value_or("");
  frame.dark = text_of(scene, "theme") == "dark";
  frame.shadow = scene.is_object() && scene.contains("shadow") && scene["shadow"].is_boolean() && scene["shadow"].get<bool>();
  frame.platform = platform.value();
  // Without a given colour the bar follows the theme: black for dark, white otherwise.
  const Colour bar = colour.value_or(frame.dark ? Colour{0, 0, 0} : Colour{255, 255, 255});
  frame.red = bar.red, frame.green = bar.green, frame.blue = bar.blue;
  return std::optional<Frame>(frame);
}

}  // namespace frame

namespace {

// Corners from the top left clockwise.
void rounded(cairo_t* cr, double x, double y, double width, double height, const double radii[4]) {
  // No radius may exceed half the shorter side, or neighbouring arcs would overlap: in a 100 by 40
  // box a radius of 30 becomes 20.
  const double half = std::min(width, height) / 2;
  const auto r = [&](int i) { return std::clamp(radii[i], 0.0, half); };
  constexpr double pi = std::numbers::pi;
  // Starts afresh so that no line is drawn from an earlier point. The arcs run top right, bottom
  // right, bottom left, top left, and cairo joins each to the one before with a straight line,
  // which forms the sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - r(1), y + r(1), r(1), -pi / 2, 0);
  cairo_arc(cr, x + width - r(2), y + height - r(2), r(2), 0, pi / 2);
  cairo_arc(cr, x + r(3), y + height - r(3), r(3), pi / 2, pi);
  cairo_arc(cr, x + r(0), y + r(0), r(0), pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void draw_marks(cairo_t* cr, const std::vector<Mark>& marks) {
  constexpr double pi = std::numbers::pi;
  for (const auto& mark : marks) {
    // Written as a negation so that NaN is skipped along with zero and negative radii.
    if (!(mark.radius > 0)) continue;
    // A soft shadow: a few widening rings fading out.
    for (int ring = 3; ring >= 1; --ring) {
      // The discs overlap, so the shade is deepest next to the mark: three layers of 0.08 give
      // about 0.22 there, two give 0.15 and the outermost ring has 0.08. The offset of 1 lets the
      // shadow fall downwards.
      cairo_arc(cr, mark.x, mark.y + 1, mark.radius + ring, 0, 2 * pi);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
      cairo_fill(cr);
    }
    cairo_arc(cr, mark.x, mark.y, mark.radius, 0, 2 * pi);
    cairo_set_source_rgb(cr, 0x2f / 255.0, 0x7b / 255.0, 1);
    cairo_fill(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // Characters are counted, not bytes. At radius 10, "12" is set at 10.5 and "123" at 8, so that
    // longer labels fit the disc.
    cairo_set_font_size(cr, mark.radius * (g_utf8_strlen(mark.number.c_str(), -1) > 2 ? 0.8 : 1.05));
    cairo_text_extents_t extents;
    cairo_text_extents(cr, mark.number.c_str(), &extents);
    // Text is placed by its baseline origin, so the bearings are subtracted to centre the inked
    // box instead. With height 8 and y bearing -8 the baseline lands 4 below the mark's centre.
    cairo_move_to(cr, mark.x - extents.width / 2 - extents.x_bearing, mark.y - extents.height / 2 - extents.y_bearing);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, mark.number.c_str());
  }
}

void draw_title_bar(cairo_t* cr, const frame::Frame& frame, double width, double bar) {
  cairo_rectangle(cr, 0, 0, width, bar);
  cairo_set_source_rgb(cr, frame.red / 255.0, frame.green / 255.0, frame.blue / 255.0);
  cairo_fill(cr);
  // Perceived brightness from 0 to 255, with green weighing most. A white bar gives 255 and
  // near-black ink; a black one gives 0 and near-white ink.
  const double luminance = 0.2126 * frame.red + 0.7152 * frame.green + 0.0722 * frame.blue;
  const double ink = luminance > 140 ? 0.1 : 0.95;
  cairo_set_source_rgb(cr, ink, ink, ink);
  const bool is_linux = frame.platform.kind == frame::Platform::linux;
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, is_linux ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, is_linux ? 14 : 12);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, frame.title.c_str(), &extents);
  const double baseline = bar / 2 - extents.height / 2 - extents.y_bearing;
  // Linux centres the title over the whole width; windows starts it 12 px from the left.
  cairo_move_to(cr, is_linux ? (width - extents.width) / 2 - extents.x_bearing : 12, baseline);
  cairo_show_text(cr, frame.title.c_str());
  cairo_set_line_width(cr, 1);
  if (is_linux) {
    // The close button: a round grey button with a cross.
    const double x = width - bar / 2 - 4, y = bar / 2;
    cairo_arc(cr, x, y, 12, 0, 2 * std::numbers::pi);
    cairo_set_source_rgba(cr, ink, ink, ink, 0.1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, ink, ink, ink);
    cairo_move_to(cr, x - 4, y - 4), cairo_line_to(cr, x + 4, y + 4);
    cairo_move_to(cr, x + 4, y - 4), cairo_line_to(cr, x - 4, y + 4);
    cairo_stroke(cr);
    return;
  }
  // Minimise, maximise and close, 46 px each from the right.
  const double y = bar / 2;
  // These are the centres of the buttons: at a width of 1440 they lie at 1417, 1371 and 1325.
  const double close = width - 23, maximise = close - 46, minimise = maximise - 46;
  // The half pixel puts a 1 px line on a whole pixel row: for a bar of 32 it covers 16 to 17
  // instead of straddling two rows.
  cairo_move_to(cr, minimise - 5, y + 0.5), cairo_line_to(cr, minimise + 5, y + 0.5);
  cairo_rectangle(cr, maximise - 4.5, y - 4.5, 9, 9);
  cairo_move_to(cr, close - 5, y - 5), cairo_line_to(cr, close + 5, y + 5);
  cairo_move_to(cr, close + 5, y - 5), cairo_line_to(cr, close - 5, y + 5);
  cairo_stroke(cr);
}

// Cairo hands over the PNG in pieces, so each call adds to the end of the bytes that the closure
// points at.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<Bytes*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

error::Result<Bytes> encode(cairo_surface_t* picture, const std::string& type) {
  Bytes bytes;
  // Any type but "jpeg" becomes PNG, "webp" included, since the conversion happens when the file
  // is written.
  if (type != "jpeg") {
    if (cairo_surface_write_to_png_stream(picture, append, &bytes) != CAIRO_STATUS_SUCCESS)
      return error::Error("the picture could not be encoded");
    return bytes;
  }
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(picture, 0, 0, width, height);
  if (!pixbuf) return error::Error("the picture could not be encoded");
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* failure = nullptr;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", &failure, "quality", "90", nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    auto message = error::from_glib(failure);
    if (failure) g_error_free(failure);
    return message;
  }
  // The buffer belongs to GLib, so its contents are copied before it is freed.
  bytes.assign(reinterpret_cast<const std::uint8_t*>(buffer), reinterpret_cast<const std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return bytes;
}

}  // namespace

error::Result<Bytes> draw(cairo_surface_t* view, double width, double height, const Drawing& drawing, const std::string& type) {
  if (!view || cairo_surface_status(view) != CAIRO_STATUS_SUCCESS || !(width > 0) || !(height > 0)) {
    return error::Error("the window gave no picture");
  }
  // With the view's own device scale set to 1, its pixels are addressed directly below. This
  // changes the caller's surface. The ratio is then measured: a view 2880 pixels wide for a
  // logical width of 1440 gives 2.
  cairo_surface_set_device_scale(view, 1, 1);
  const double pixels = cairo_image_surface_get_width(view) / width;
  double left = 0, top = 0, shown_width = width, shown_height = height;
  double radii[4] = {0, 0, 0, 0};
  // A crop without exactly eight numbers is not applied and the whole view is drawn, though its
  // presence still suppresses the frame below.
  if (drawing.crop && drawing.crop->size() == 8) {
    const auto& crop = *drawing.crop;
    left = crop[0], top = crop[1], shown_width = crop[2], shown_height = crop[3];
    std::copy(crop.begin() + 4, crop.end(), radii);
  }
  if (!(shown_width > 0) || !(shown_height > 0)) return error::Error("the crop is empty");
  const double scale = drawing.scale > 0 ? drawing.scale : 1;
  // A frame goes around the whole window only; a crop is a part of the page.
  const auto& frame = drawing.crop ? std::optional<frame::Frame>() : drawing.frame;
  const double bar = frame ? frame->platform.title_bar() : 0;
  const double margin = frame && frame->shadow ? frame::shadow_margin : 0;
  const double corner = !frame ? 0 : frame->platform.kind == frame::Platform::linux ? 12 : 8;
  if (frame) std::fill(radii, radii + 4, corner);
  // A 1440 by 863 page in a linux frame with shadow needs 1488 by 948 logical pixels: 37 for the
  // bar and 24 on each side. At scale 2 the picture is 2976 by 1896.
  const double outer_width = shown_width + 2 * margin, outer_height = shown_height + bar + 2 * margin;

  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, int(std::lround(outer_width * scale))),
                                                        std::max(1, int(std::lround(outer_height * scale))));
  cairo_t* cr = cairo_create(picture);
  cairo_scale(cr, scale, scale);
  // JPEG has no transparency, so the shadow and the corners outside the rounded shape need a white
  // ground.
  if (type == "jpeg") {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  if (margin > 0) {
    // Twelve faint shapes, from 24 px wider down to 2, overlap into a shade that deepens towards
    // the window. Wider ones sit lower, the widest by 8 px. This must precede the clip, which
    // would cut the shadow away.
    for (int ring = int(margin); ring > 0; ring -= 2) {
      const double spread = ring, ring_radii[4] = {corner + spread, corner + spread, corner + spread, corner + spread};
      rounded(cr, margin - spread, margin - spread + spread / 3, shown_width + 2 * spread, shown_height + bar + 2 * spread, ring_radii);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.35 / margin);
      cairo_fill(cr);
    }
  }
  cairo_translate(cr, margin, margin);
  rounded(cr, 0, 0, shown_width, shown_height + bar, radii);
  // From here on the title bar, the page and the markers are all cut to the rounded outline.
  cairo_clip(cr);
  if (frame) draw_title_bar(cr, *frame, shown_width, bar);
  // Moves the origin so that page point (left, top) lands just below the bar. Markers keep their
  // window coordinates: with a crop starting at x 100, a mark at 130 appears at 30.
  cairo_translate(cr, -left, bar - top);
  cairo_save(cr);
  // Now one unit is one view pixel. When the drawing scale equals the view's ratio, pixels are
  // copied one to one without resampling.
  cairo_scale(cr, 1 / pixels, 1 / pixels);
  cairo_set_source_surface(cr, view, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, left * pixels, top * pixels, shown_width * pixels, shown_height * pixels);
  cairo_fill(cr);
  // Back to logical units, in which the markers are given.
  cairo_restore(cr);
  draw_marks(cr, drawing.marks);
  cairo_destroy(cr);
  auto bytes = encode(picture, type);
  cairo_surface_destroy(picture);
  return bytes;
}

namespace {

// A read position in bytes it does not own; they must outlive the decoding.
struct Reading {
  const Bytes* bytes;
  std::size_t at = 0;
};

cairo_status_t take_from(void* closure, unsigned char* data, unsigned int length) {
  auto* reading = static_cast<Reading*>(closure);
  // The position never passes the end, so the subtraction cannot wrap. Cairo expects the full
  // length or an error, which makes a truncated PNG fail to decode.
  if (reading->bytes->size() - reading->at < length) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(reading->bytes->begin() + std::ptrdiff_t(reading->at), length, data);
  reading->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

error::Result<Bytes> join(const std::vector<Bytes>& pictures, const std::string& type) {
  std::vector<cairo_surface_t*> parts;
  const auto release = [&parts] {
    for (auto* part : parts) cairo_surface_destroy(part);
  };
  int width = 0, height = 0;
  for (const auto& bytes : pictures) {
    Reading reading{&bytes};
    cairo_surface_t* part = cairo_image_surface_create_from_png_stream(take_from, &reading);
    // Kept before its status is checked, so that release also frees the surface of a failed
    // decode.
    parts.push_back(part);
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
      release();
      return error::Error("a picture of the row is not a PNG");
    }
    // Widths add up and the tallest sets the height: 800 by 600 beside 400 by 900 makes 1200 by
    // 900. The space under the shorter one stays transparent in PNG and white in JPEG.
    width += cairo_image_surface_get_width(part);
    height = std::max(height, cairo_image_surface_get_height(part));
  }
  if (parts.empty()) return error::Error("no picture");
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(picture);
  if (type == "jpeg") {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  double left = 0;
  for (auto* part : parts) {
    cairo_set_source_surface(cr, part, left, 0);
    cairo_paint(cr);
    left += cairo_image_surface_get_width(part);
  }
  cairo_destroy(cr);
  release();
  auto bytes = encode(picture, type);
  cairo_surface_destroy(picture);
  return bytes;
}

}  // namespace shot::picture
