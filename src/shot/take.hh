// Screenshot runs: which scenarios to take, their shots grouped into pictures and windows, one
// screenshot window at a time, and the pictures its page delivers through `take_screenshot`.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "error.hh"
#include "lib/types.hh"
#include "shot/picture.hh"
#include "shot/shot.hh"

namespace shot::take {

using Json = scenarios::Json;
using Bytes = picture::Bytes;

/// What a run takes.
struct Which {
  enum Kind { all, group, scenario } kind = all;
  std::string path;
  bool takes(const Json& candidate) const;
  /// The dialog text when nothing is taken.
  std::string none_taken() const;
};

/// The Shot menu's Stop item, shown while a run goes on; only the makers' build registers it.
struct StopItem {
  std::function<void(bool shown)> show;
};

/// Shots in order grouped into pictures: a row's shots of one locale and theme share one.
std::vector<std::vector<Json>> pictures(const std::vector<Json>& shots);
/// (picture, shot) pairs grouped by the window they need.
using Pair = std::pair<std::size_t, std::size_t>;
std::vector<std::vector<Pair>> windows(const std::vector<std::vector<Json>>& pictures);
/// A shot without the keys that do not change its window.
Json window_scene(const Json& shot);
/// The scene a screenshot window's page stages, with every picture's crop.
Json page_scene(const std::vector<Json>& scenes);
/// Names and writes one picture; a failure text "Scenario {}: {}" or nothing.
std::optional<std::string> write(const Json& scene, const std::vector<Bytes>& pictures, std::size_t index, const std::string& date,
                                 const std::string& time);
/// A page's title-bar colour: each channel rounded and kept within 0 to 255.
std::optional<picture::frame::Colour> colour_of(const Json& value);
/// The script that hands a screenshot window's page its scene; bytes that are not UTF-8 are replaced.
std::string shot_script(const Json& scene);

/// Starts a run and returns at once.
void take(lib::Shell& shell, Which which);
/// Stops the running run.
void stop(lib::Shell& shell);
/// Clears the stop flag and shows the Stop item while running.
void running(lib::Shell& shell, bool running);
/// Takes the front document window.
void current(lib::Shell& shell);
/// Takes the preview scenario.
void preview(lib::Shell& shell);
/// Opens one screenshot window (main thread).
error::Result<lib::Window*> open(lib::Shell& shell, const std::string& label, const Json& scene);

/// Runs a Shot menu id; false when it is not one.
bool run_command(lib::Shell& shell, const std::string& id);
/// Registers `take_screenshot`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace shot::take
