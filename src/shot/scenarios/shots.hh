// Scenarios expanded into shots: one scene per platform, locale and theme.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shot/scenarios/scenarios.hh"

namespace shot::scenarios::shots {

/// Width and height in logical pixels.
using Size = std::pair<double, double>;

/// Picks the entry of by-platform objects.
struct InPlatform {
  std::string platform;
  bool applies(const Json& value) const;
  std::optional<Json> entry(const Json& value) const;
};

/// Picks the entry of by-locale objects, falling back to the first configured locale.
struct InLocale {
  const std::vector<std::string>& locales;
  std::string locale;
  bool applies(const Json& value) const;
  std::optional<Json> entry(const Json& value) const;
};

void resolve(Json& value, const InPlatform& chooser);
void resolve(Json& value, const InLocale& chooser);

/// The shots of the selected scenarios: scenario, platform, locale, then theme.
std::vector<Json> shots(const Config& config, const std::vector<Json>& selected);
/// The distinct window sizes of the defaults and the scenarios, first seen first.
std::vector<Size> window_sizes(const Config& config);
/// A scene's `windowSize`, kept within positive finite sizes.
std::optional<Size> window_size(const Json& scene);

}  // namespace shot::scenarios::shots

namespace shot::scenarios::shots {

/// The scenario the preview names, none when it names none.
error::Result<std::optional<Json>> previewed(const Config& config);
/// The preview's scene: the defaults with the previewed scenario, in the preview's (or the first)
/// locale, theme and platform; `language` stands in for a locale nobody chose.
error::Result<Json> preview_scene(const Config& config, const std::string& language);

}  // namespace shot::scenarios::shots
