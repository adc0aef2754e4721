/*
 * Answers font requests by joining the fontconfig lookups to the font-file operations. The
 * functions hold the logic, and `register_commands` wraps them for the dispatcher, turning their
 * results and errors into an `Outcome`. In `font_weights` and `font_file` an empty family is first
 * resolved to the interface font by `family_or_system`. `font_file` then finds a face, reads its
 * whole file and hands the bytes to `standalone`, which `instance_font` reaches directly with the
 * bytes it was given.
 */
#include "file/fonts/fonts.hh"

#include <algorithm>
#include <cmath>
#include <map>

#include <glib.h>

#include "words/words.hh"
#include "file/fonts/database.hh"
#include "lib/bridge/dispatcher.hh"

namespace file::fonts {

namespace {

using lib::bridge::Json;
using lib::bridge::Outcome;

// Serves as a sort key only; the listed name keeps its own spelling.
std::string lower(const std::string& text) {
  gchar* down = g_utf8_strdown(text.c_str(), gssize(text.size()));
  std::string result = down ? down : text;
  g_free(down);
  return result;
}

Outcome outcome(const error::Result<file::Bytes>& result) {
  if (!result) return Outcome(result.error());
  return Outcome(result.value());
}

}  // namespace

std::optional<std::string> system_family() {
  // Asked in-process and once: every face request for the interface font goes through here.
  static const std::optional<std::string> name = []() -> std::optional<std::string> {
    auto found = matched_family("system-ui");
    // A missing, empty or non-UTF-8 name is stored as nothing, and that answer also lasts for the
    // life of the process.
    if (!found || found->empty() || !g_utf8_validate(found->data(), gssize(found->size()), nullptr)) return std::nullopt;
    return found;
  }();
  return name;
}

error::Result<std::string> family_or_system(const std::string& family) {
  if (!family.empty()) return family;
  if (auto name = system_family()) return *name;
  return error::Error(words::say_with("messages.problems.systemFont"));
}

std::vector<Family> list_fonts() {
  const auto system = system_family();
  std::vector<Family> families;
  // Maps a family name to its position in `families`, so a later face updates the entry already
  // there.
  std::map<std::string, std::size_t> seen;
  for (const auto& face : database()) {
    const auto& name = face.families.front();
    if (name.starts_with(".") || (system && name == *system)) continue;
    if (auto found = seen.find(name); found != seen.end()) {
      // One monospaced face marks the whole family, whereas the kind stays that of the first face
      // in file order.
      families[found->second].is_monospace = families[found->second].is_monospace || face.is_monospace;
      continue;
    }
    seen.emplace(name, families.size());
    families.push_back({name, face.is_monospace, kind_of(face.file, face.index, name)});
  }
  std::vector<std::pair<std::string, Family>> keyed;
  // The key is finished before the entry is moved, since the move itself happens inside
  // `emplace_back`. Storing it also spares lowering names again at each comparison.
  for (auto& entry : families) keyed.emplace_back(lower(entry.family), std::move(entry));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  families.clear();
  for (auto& [key, entry] : keyed) families.push_back(std::move(entry));
  return families;
}

error::Result<std::vector<unsigned>> font_weights(const std::string& asked) {
  auto family = family_or_system(asked);
  if (!family) return family.error();
  std::vector<unsigned> weights;
  for (const auto& face : database()) {
    // Names are compared exactly, case included, against all names of the face. A family without
    // upright faces gives an empty list, not an error.
    if (face.italic || std::find(face.families.begin(), face.families.end(), family.value()) == face.families.end()) {
      continue;
    }
    const auto range = file::weight_axis(face.file, face.index);
    if (range) {
      // Only whole hundreds inside the range are offered: an axis from 350 to 820 gives 400, 500,
      // 600, 700 and 800.
      for (unsigned weight = 100; weight <= 900; weight += 100) {
        if (weight >= range->minimum && weight <= range->maximum) weights.push_back(weight);
      }
    } else {
      // A static face has one weight, possibly fractional after conversion from fontconfig's
      // scale, hence the rounding.
      weights.push_back(unsigned(std::lround(face.weight)));
    }
  }
  std::sort(weights.begin(), weights.end());
  // `unique` drops only neighbouring repeats, so the sort has to come first.
  weights.erase(std::unique(weights.begin(), weights.end()), weights.end());
  return weights;
}

error::Result<file::Bytes> font_file(const std::string& asked, unsigned weight, bool italic) {
  auto family = family_or_system(asked);
  if (!family) return family.error();
  const auto face = match(family.value(), weight, italic);
  if (!face) return error::Error(words::say_with("messages.problems.font", {{"family", family.value()}}));
  gchar* contents = nullptr;
  gsize length = 0;
  GError* failure = nullptr;
  if (!g_file_get_contents(face->file.c_str(), &contents, &length, &failure)) {
    auto problem = error::from_glib(failure);
    // The error is converted before it is freed, as the message belongs to it.
    g_error_free(failure);
    return problem;
  }
  file::Bytes bytes(contents, contents + length);
  g_free(contents);
  // The slant is requested from the axes only when the matched face is upright; a face that is
  // already italic keeps its default slant.
  auto made = file::standalone(bytes, face->index, weight, italic && !face->italic);
  if (!made) {
    return error::Error(words::say_with("messages.problems.fontPdf", {{"family", family.value()}, {"problem", made.error()}}));
  }
  return std::move(made.value());
}

error::Result<file::Bytes> instance_font(const file::Bytes& bytes, unsigned weight) {
  auto made = file::standalone(bytes, 0, weight, false);
  if (!made) return error::Error(made.error());
  return std::move(made.value());
}

// A single leading plus is accepted: "+700" gives 700, while "-1", "700.5" and "70000" give 400. A
// plain "0" stays 0.
unsigned weight_header(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 400;
  std::string digits = *text;
  if (digits.front() == '+') digits.erase(0, 1);
  // Five digits are enough for 65,535, and the limit keeps `stoul` from overflowing.
  if (digits.empty() || digits.size() > 5) return 400;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 400;
  const unsigned long weight = std::stoul(digits);
  return weight > 65535 ? 400 : unsigned(weight);
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_async("list_fonts", [](lib::bridge::Call&) {
    Json list = Json::array();
    for (const auto& entry : list_fonts()) {
      list.push_back(Json{{"family", entry.family}, {"isMonospace", entry.is_monospace}, {"kind", kind_name(entry.kind)}});
    }
    return Outcome(std::move(list));
  });
  dispatcher.add_async("system_font", [](lib::bridge::Call&) {
    const auto name = system_family();
    // No interface font is an ordinary answer here, sent as JSON null rather than as an error.
    return Outcome(name ? Json(*name) : Json(nullptr));
  });
  dispatcher.add_async("font_weights", [](lib::bridge::Call& call) {
    const auto weights = font_weights(call.args.required<std::string>("family"));
    if (!weights) return Outcome(weights.error());
    return Outcome(Json(weights.value()));
  });
  dispatcher.add_async("font_file", [](lib::bridge::Call& call) {
    return outcome(font_file(call.args.required<std::string>("family"), call.args.required<std::uint16_t>("weight"),
                             call.args.required<bool>("italic")));
  });
  dispatcher.add_async("instance_font", [](lib::bridge::Call& call) {
    // Raw-body requests carry a content type of their own; JSON arguments are no font.
    const auto type = call.args.header("content-type");
    if (!type || type->starts_with("application/json") || type->starts_with("text/plain")) {
      return Outcome(error::Error("No font to make an instance of."));
    }
    return outcome(instance_font(call.args.body(), weight_header(call.args.header("weight"))));
  });
}

}  // namespace file::fonts
