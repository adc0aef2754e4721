/*
 * Turns scenarios into scenes for single pictures and builds the scene of the preview. Each scene
 * starts from the defaults with a scenario merged over them. The order after that matters: values
 * split by platform are resolved first, mark_empty() looks at the document before a locale is
 * picked, and whole() comes last, when the platform and locale that fill its placeholders are set.
 * window_sizes() stops after the platform step, as it needs only the size.
 */
#include "shot/scenarios/shots.hh"

#include <algorithm>
#include <cmath>

#include "shot/scenarios/paths.hh"

namespace shot::scenarios::shots {

namespace {

// Walks nested objects and replaces each value the chooser applies to with the chosen entry. The
// entry is taken as it stands and is not searched again, and arrays are not entered. A choice
// without an entry removes its key, or becomes null when it is the outermost value.
template <typename Chooser>
void resolve_with(Json& value, const Chooser& chooser) {
  if (chooser.applies(value)) {
    value = chooser.entry(value).value_or(Json(nullptr));
    return;
  }
  if (!value.is_object()) return;
  for (auto item = value.begin(); item != value.end();) {
    if (chooser.applies(*item)) {
      auto entry = chooser.entry(*item);
      if (!entry) {
        // erase() returns the following item, so the loop must not advance again.
        item = value.erase(item);
        continue;
      }
      *item = std::move(*entry);
    } else {
      resolve_with(*item, chooser);
    }
    ++item;
  }
}

std::vector<std::string> texts(const Json& scene, const char* key) {
  std::vector<std::string> result;
  if (!scene.is_object() || !scene.contains(key) || !scene[key].is_array()) return result;
  for (const auto& entry : scene[key]) {
    if (entry.is_string()) result.push_back(entry.get<std::string>());
  }
  return result;
}

// One unnamed entry stands for a list that names none.
std::vector<std::optional<std::string>> or_unnamed(const std::vector<std::string>& named) {
  std::vector<std::optional<std::string>> result(named.begin(), named.end());
  if (result.empty()) result.emplace_back();
  return result;
}

}  // namespace

bool InPlatform::applies(const Json& value) const { return is_by_platform(value); }

std::optional<Json> InPlatform::entry(const Json& value) const {
  const auto found = value.find(platform);
  // With no entry for the platform the key disappears from the scene, as if it had not been
  // written.
  if (found == value.end()) return std::nullopt;
  return *found;
}

bool InLocale::applies(const Json& value) const {
  // Every key has to be a known locale. A document with "path" beside its locales therefore stays
  // an object, and whole() picks its entry.
  if (locales.empty() || !value.is_object() || value.empty()) return false;
  return std::all_of(value.items().begin(), value.items().end(),
                     [&](const auto& item) { return std::find(locales.begin(), locales.end(), item.key()) != locales.end(); });
}

std::optional<Json> InLocale::entry(const Json& value) const {
  // With the locales en and de, {"en": "a"} gives "a" for de as well. If the first locale is
  // missing too, the result is null and the key stays.
  if (value.contains(locale)) return value[locale];
  if (!locales.empty() && value.contains(locales.front())) return value[locales.front()];
  return Json(nullptr);
}

void resolve(Json& value, const InPlatform& chooser) { resolve_with(value, chooser); }
void resolve(Json& value, const InLocale& chooser) { resolve_with(value, chooser); }

// Two platforms, two locales and two themes give eight shots for one scenario, with the themes
// changing fastest. A list that names nothing still gives one round, in which that key is not set.
std::vector<Json> shots(const Config& config, const std::vector<Json>& selected) {
  std::vector<Json> result;
  for (const auto& scenario : selected) {
    Json base = config.defaults;
    merge(base, scenario);
    for (const auto& platform : or_unnamed(texts(base, "platforms"))) {
      Json by_platform = base;
      if (platform) by_platform["platform"] = *platform;
      // Locales and themes are read only after this, so they may differ between platforms. Without
      // a platform the values for macos are used.
      resolve(by_platform, InPlatform{platform.value_or("macos")});
      const auto themes = or_unnamed(texts(by_platform, "themes"));
      for (const auto& locale : or_unnamed(texts(by_platform, "locales"))) {
        for (const auto& theme : themes) {
          Json shot = by_platform;
          // Has to see the document as written. Later steps can also produce null where merely no
          // entry fits, and that would look like an empty document.
          paths::mark_empty(shot, config.locales, locale);
          if (locale) {
            shot["locale"] = *locale;
            resolve(shot, InLocale{config.locales, *locale});
          }
          if (theme) shot["theme"] = *theme;
          paths::whole(shot, config.locales);
          result.push_back(std::move(shot));
        }
      }
    }
  }
  return result;
}

std::optional<Size> window_size(const Json& scene) {
  if (!scene.is_object() || !scene.contains("windowSize")) return std::nullopt;
  const Json& size = scene["windowSize"];
  if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number()) return std::nullopt;
  // A window needs a positive, finite size whatever the file says.
  const auto kept = [](double value) { return std::isnan(value) ? 1.0 : std::clamp(value, 1.0, 32767.0); };
  // A width of 0 becomes 1 and 40000 becomes 32767. NaN is tested separately because clamping
  // would let it through.
  return Size{kept(size[0].get<double>()), kept(size[1].get<double>())};
}

std::vector<Size> window_sizes(const Config& config) {
  std::vector<Size> result;
  // The empty object stands for the defaults alone, so their size is listed first even if every
  // scenario sets its own.
  std::vector<Json> items{Json::object()};
  items.insert(items.end(), config.scenarios.begin(), config.scenarios.end());
  for (const auto& item : items) {
    Json base = config.defaults;
    merge(base, item);
    for (const auto& platform : or_unnamed(texts(base, "platforms"))) {
      Json resolved = base;
      resolve(resolved, InPlatform{platform.value_or("macos")});
      const auto size = window_size(resolved);
      if (size && std::find(result.begin(), result.end(), *size) == result.end()) result.push_back(*size);
    }
  }
  return result;
}

}  // namespace shot::scenarios::shots

namespace shot::scenarios::shots {

// Tells three cases apart: no scenario chosen gives an empty optional, a path that is found gives
// a copy of the first match, and a path that matches nothing is an error.
error::Result<std::optional<Json>> previewed(const Config& config) {
  if (!config.preview.is_object() || !config.preview.contains("scenario") || !config.preview["scenario"].is_string()) {
    return std::optional<Json>();
  }
  const std::string& path = config.preview["scenario"].get_ref<const std::string&>();
  for (const auto& scenario : config.scenarios) {
    if (path_of(scenario) == path) return std::optional<Json>(scenario);
  }
  return error::Error("No scenario " + path);
}

error::Result<Json> preview_scene(const Config& config, const std::string& language) {
  Json scene = config.defaults;
  // Without a chosen scenario the preview shows the defaults alone.
  auto scenario = previewed(config);
  if (!scenario) return scenario.error();
  if (scenario.value()) merge(scene, *scenario.value());
  // The preview's own choice, else the first the scene lists.
  const auto chosen = [&](const char* key, const char* list) -> std::optional<std::string> {
    const auto own = config.preview.find(key);
    if (own != config.preview.end() && own->is_string()) return own->get<std::string>();
    const auto listed = texts(scene, list);
    if (listed.empty()) return std::nullopt;
    return listed.front();
  };
  // All three are chosen before the scene is changed. From the preview settings only these and the
  // scenario are used here.
  const auto locale = chosen("locale", "locales");
  const auto theme = chosen("theme", "themes");
  const auto platform = chosen("platform", "platforms");
  if (!scene.is_object()) scene = Json::object();
  // Null records that nothing was chosen, although the steps below still resolve with macos and
  // the given language.
  scene["locale"] = locale ? Json(*locale) : Json(nullptr);
  scene["theme"] = theme ? Json(*theme) : Json(nullptr);
  scene["platform"] = platform ? Json(*platform) : Json(nullptr);
  resolve(scene, InPlatform{platform.value_or("macos")});
  const std::string in_locale = locale.value_or(language);
  paths::mark_empty(scene, config.locales, in_locale);
  resolve(scene, InLocale{config.locales, in_locale});
  paths::whole(scene, config.locales);
  scene["isPreview"] = true;
  return scene;
}

}  // namespace shot::scenarios::shots
