// The makers' screenshot scenario files: JSON5 files with inclusions, merged from the defaults
// down to each scenario, flattened into one ordered list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "error.hh"

namespace shot::scenarios {

using Json = nlohmann::json;

/// What a load yields.
struct Config {
  std::vector<std::string> locales;
  std::vector<Json> scenarios;
  Json defaults = Json::object();
  Json preview = Json::object();
};

/// The project's sources where the program was built.
std::filesystem::path project_folder();
/// Where the scenario files live: src/config/shot below the project folder.
std::filesystem::path scenario_folder();

/// Reads the scenario files anew from the scenario folder.
error::Result<Config> load();
/// The same from another folder.
error::Result<Config> load(const std::filesystem::path& folder);
/// Reads and parses one file as UTF-8 JSON5.
error::Result<Json> read(const std::filesystem::path& path);
/// The canonical file a name stands for: NAME.json5 or NAME/index.json5, never both.
error::Result<std::filesystem::path> named_file(const std::filesystem::path& folder, const std::string& name);
/// Lays the source over the target: objects key by key, folders accumulated, per-platform
/// values kept apart.
void merge(Json& target, const Json& source);
/// Flattens a node into scenarios, following inclusions along the chain of including files.
error::Result<error::Done> expand(Json node, std::vector<Json>& scenarios, std::vector<Json>& previews, const Json& preview_base,
                                  const std::vector<std::filesystem::path>& chain);
/// "groups.name", or the name alone; none without a text name.
std::optional<std::string> path_of(const Json& scenario);
/// An object with at least one key, all of them platforms.
bool is_by_platform(const Json& value);
/// The child folder below the parent, or the child alone when it begins with "~" or is absolute.
std::optional<std::string> joined_folder(const Json* parent, const Json* child);
Json preview_over(const Json& base, const Json& value);
Json handed_down(const Json& preview);
Json resolved_preview(Json preview, const std::optional<std::string>& prefix, const std::optional<std::string>& fallback);

/// A path as valid UTF-8 text, bytes that are not UTF-8 replaced.
std::string text_of(const std::filesystem::path& path);

}  // namespace shot::scenarios
