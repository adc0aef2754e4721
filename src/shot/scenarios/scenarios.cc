/*
 * Reads the scenario tree from JSON5 files and flattens it into a Config. load() reads the index
 * and passes its list to expand(), which calls itself for each member: a member starts as a copy
 * of its group's keys and merge() lays its own keys on top. Scenarios without further members are
 * appended in the order of the files, and previews are collected beside them. The defaults stay
 * separate in the Config, so whoever uses a scenario has to merge it over them.
 */
#include "shot/scenarios/scenarios.hh"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <glib.h>

#include "lib/json5.hh"

namespace shot::scenarios {

namespace fs = std::filesystem;

namespace {

// The presence check has to come first: indexing a const Json with a missing key is undefined.
bool is_text(const Json& value, const char* key) { return value.is_object() && value.contains(key) && value[key].is_string(); }

// The pointer refers into the value and holds only until that member is changed or erased.
const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

// Keeps the order of first appearance and drops repeats. The order matters because the first
// locale serves as the fallback for the others.
void append_texts(const Json* list, std::vector<std::string>& into) {
  if (!list || !list->is_array()) return;
  for (const auto& entry : *list) {
    if (!entry.is_string()) continue;
    const auto& text = entry.get_ref<const std::string&>();
    if (std::find(into.begin(), into.end(), text) == into.end()) into.push_back(text);
  }
}

}  // namespace

// The result is meant for messages and JSON. Where bytes were replaced, it no longer names the
// same file.
std::string text_of(const fs::path& path) {
  const std::string& bytes = path.native();
  char* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

fs::path project_folder() { return fs::path(LUMISORIA_PROJECT_DIR); }

fs::path scenario_folder() {
  // Another folder of scenarios, so a run can be tried without touching the project's.
  if (const char* folder = std::getenv("LUMISORIA_SCENARIOS"); folder && *folder) return fs::path(folder);
  return project_folder() / "src" / "config" / "shot";
}

error::Result<fs::path> named_file(const fs::path& folder, const std::string& name) {
  const fs::path single = folder / (name + ".json5");
  const fs::path indexed = folder / name / "index.json5";
  std::error_code ignored;
  const bool has_single = fs::exists(single, ignored);
  const bool has_indexed = fs::exists(indexed, ignored);
  if (has_single && has_indexed) return error::Error("Both " + text_of(single) + " and " + text_of(indexed));
  // If neither file exists, the single form is chosen, canonical() fails on it and the error names
  // that path.
  const fs::path& chosen = has_indexed ? indexed : single;
  std::error_code failure;
  // The canonical form lets expand() recognise a file that is reached again through a link or
  // another spelling.
  fs::path canonical = fs::canonical(chosen, failure);
  if (failure) return error::Error(text_of(chosen) + ": " + failure.message());
  return canonical;
}

error::Result<Json> read(const fs::path& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* failure = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &failure)) {
    std::string reason = failure->message;
    g_error_free(failure);
    return error::Error(text_of(path) + ": " + reason);
  }
  std::string text(contents, length);
  g_free(contents);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return error::Error(text_of(path) + ": the file is not UTF-8 text");
  }
  auto parsed = lib::json5::parse(text);
  if (!parsed) return error::Error(text_of(path) + ": " + parsed.error().message);
  return std::move(parsed.value());
}

bool is_by_platform(const Json& value) {
  // An empty object is an ordinary value. Otherwise it would pass the key check below and count as
  // split by platform.
  if (!value.is_object() || value.empty()) return false;
  for (const auto& [key, _] : value.items()) {
    if (key != "macos" && key != "linux" && key != "windows") return false;
  }
  return true;
}

std::optional<std::string> joined_folder(const Json* parent, const Json* child) {
  if (!parent || !child || !parent->is_string() || !child->is_string()) return std::nullopt;
  const auto& inner = child->get_ref<const std::string&>();
  // A child that begins with "~" starts afresh. Otherwise "shots" below "~/Desktop" gives
  // "~/Desktop/shots".
  if (inner.starts_with("~")) return inner;
  return text_of(fs::path(parent->get_ref<const std::string&>()) / inner);
}

// Three shapes meet here. A source split by platform first splits a plain target into three
// copies, so each platform keeps the old value beneath its own. A plain source is merged into
// every platform's entry of a split target. After that, two objects merge key by key, and in any
// other pairing the source replaces the target, arrays included.
void merge(Json& target_in, const Json& source) {
  Json* target = &target_in;
  const bool source_by_platform = is_by_platform(source);
  if (source_by_platform && !is_by_platform(*target)) {
    const Json copy = *target;
    *target = Json{{"macos", copy}, {"linux", copy}, {"windows", copy}};
  }
  // A plain value meets every platform's entry.
  while (!source_by_platform && is_by_platform(*target)) {
    merge((*target)["macos"], source);
    merge((*target)["linux"], source);
    target = &(*target)["windows"];
  }
  // Both joined folders are worked out before the merge, because the merge overwrites the parent's
  // text with the child's. They are written back at the end.
  std::optional<std::string> document_path, output_folder;
  const Json* target_document = member(*target, "document");
  const Json* source_document = member(source, "document");
  if (target_document && source_document && is_text(*target_document, "path") && is_text(*source_document, "path")) {
    document_path = joined_folder(&(*target_document)["path"], &(*source_document)["path"]);
  }
  if (is_text(*target, "outputFolder") && is_text(source, "outputFolder")) {
    output_folder = joined_folder(&(*target)["outputFolder"], &source["outputFolder"]);
  }
  if (target->is_object() && source.is_object()) {
    for (const auto& [key, value] : source.items()) {
      const auto found = target->find(key);
      if (found != target->end()) {
        merge(*found, value);
      } else {
        (*target)[key] = value;
      }
    }
  } else {
    *target = source;
  }
  if (document_path) (*target)["document"]["path"] = *document_path;
  if (output_folder) (*target)["outputFolder"] = *output_folder;
}

// A scenario named "wide" with groups "editor.dark" has the path "editor.dark.wide".
std::optional<std::string> path_of(const Json& scenario) {
  if (!is_text(scenario, "name")) return std::nullopt;
  const auto& name = scenario["name"].get_ref<const std::string&>();
  if (is_text(scenario, "groups")) return scenario["groups"].get<std::string>() + "." + name;
  return name;
}

// A plain text is short for an object that only names the scenario. Values that are neither text
// nor an object leave the base as it was.
Json preview_over(const Json& base, const Json& value) {
  Json result = base;
  if (value.is_string()) {
    merge(result, Json{{"scenario", value}});
  } else if (value.is_object()) {
    merge(result, value);
  }
  return result;
}

// The scenario is left out because resolved_preview() puts the member's own path in front of it,
// which would turn an outer choice into a path that was not meant.
Json handed_down(const Json& preview) {
  Json result = preview;
  if (result.is_object()) result.erase("scenario");
  return result;
}

// A written scenario is relative to its group: "wide" inside "editor" becomes "editor.wide". If
// none is written, a group falls back to its first scenario and a single scenario to its own path.
// Null remains when there is nothing to point to, and previewed() reads that as no choice.
Json resolved_preview(Json preview, const std::optional<std::string>& prefix, const std::optional<std::string>& fallback) {
  if (!preview.is_object()) preview = Json::object();
  if (is_text(preview, "scenario")) {
    if (prefix) preview["scenario"] = *prefix + "." + preview["scenario"].get<std::string>();
  } else if (fallback) {
    preview["scenario"] = *fallback;
  } else if (prefix) {
    preview["scenario"] = *prefix;
  } else {
    preview["scenario"] = nullptr;
  }
  return preview;
}

// The chain holds the files being read, outermost first, and must not be empty, because its last
// entry decides where included names are looked up. Results are appended to both lists, and
// entries added before an error stay there.
error::Result<error::Done> expand(Json node, std::vector<Json>& scenarios, std::vector<Json>& previews, const Json& preview_base,
                                  const std::vector<fs::path>& chain) {
  std::optional<Json> own_preview;
  // The preview and the member list are taken off the node before it is copied, so that members do
  // not inherit them.
  if (node.is_object() && node.contains("preview")) {
    own_preview = preview_over(preview_base, node["preview"]);
    node.erase("preview");
  }
  Json members;
  if (node.is_object() && node.contains("scenarios")) {
    members = std::move(node["scenarios"]);
    node.erase("scenarios");
  }
  // A node without a list of members is a scenario itself. An empty list still makes a group,
  // which adds no scenarios.
  if (!members.is_array()) {
    if (own_preview) previews.push_back(resolved_preview(*own_preview, path_of(node), std::nullopt));
    scenarios.push_back(std::move(node));
    return error::Done{};
  }

  const Json* row = member(node, "row");
  // The outermost group with a row is recorded in rowOf. Members inherit both keys through the
  // copy, and the check for an existing rowOf keeps a nested group from replacing it. This has to
  // happen before groups and group are rewritten below.
  if (row && !row->is_null() && !(row->is_boolean() && !row->get<bool>()) && !node.contains("rowOf")) {
    if (!is_text(node, "name")) return error::Error("A group with a row has no name");
    Json of = Json::object();
    for (const char* key : {"name", "groups", "group"}) of[key] = node.contains(key) ? node[key] : Json(nullptr);
    node["rowOf"] = std::move(of);
  }
  std::optional<std::string> group_path = path_of(node);
  // A group without a name adds no level of its own, so its members keep the path of the group
  // around it.
  if (!group_path && is_text(node, "groups")) group_path = node["groups"].get<std::string>();
  if (is_text(node, "name")) {
    node["groups"] = group_path ? Json(*group_path) : Json(nullptr);
    node["group"] = node["name"];
  }
  const Json members_base = own_preview ? handed_down(*own_preview) : preview_base;
  const std::size_t scenarios_before = scenarios.size();
  const std::size_t previews_before = previews.size();

  for (auto& item : members) {
    Json entry;
    std::vector<fs::path> entry_chain = chain;
    if (item.is_string()) {
      // Names are looked up beside the file that lists them, so the entries of sub/index.json5 are
      // searched for in sub.
      auto file = named_file(chain.back().parent_path(), item.get<std::string>());
      if (!file) return file.error();
      // Only files on the current chain are refused. Two members may include the same file, as
      // each has its own copy of the chain.
      if (std::find(chain.begin(), chain.end(), file.value()) != chain.end()) {
        return error::Error(text_of(file.value()) + " lists itself");
      }
      auto read_in = read(file.value());
      if (!read_in) return read_in.error();
      entry = std::move(read_in.value());
      if (entry.is_array()) {
        entry = Json{{"scenarios", std::move(entry)}};
      } else if (entry.is_object()) {
        if (!is_text(entry, "name")) {
          const fs::path& path = file.value();
          // A file without a name takes it from its path: wide.json5 gives "wide", and
          // editor/index.json5 gives "editor".
          entry["name"] = text_of(path.filename() == "index.json5" ? path.parent_path().filename() : path.stem());
        }
      } else {
        return error::Error(text_of(file.value()) + ": neither a list nor an object");
      }
      entry_chain.push_back(file.value());
    } else {
      entry = std::move(item);
    }
    Json base = node;
    // A nested group must not inherit the outer name, or an unnamed one would add that name to the
    // path a second time.
    if (entry.is_object() && entry.contains("scenarios") && base.is_object()) base.erase("name");
    merge(base, entry);
    auto expanded = expand(std::move(base), scenarios, previews, members_base, entry_chain);
    if (!expanded) return expanded;
  }

  if (own_preview) {
    std::optional<std::string> first;
    if (scenarios.size() > scenarios_before) first = path_of(scenarios[scenarios_before]);
    // Inserting in front of the previews that the members added puts the outer group's preview
    // first, and load() uses the first one.
    previews.insert(previews.begin() + static_cast<std::ptrdiff_t>(previews_before), resolved_preview(*own_preview, group_path, first));
  }
  return error::Done{};
}

error::Result<Config> load(const fs::path& folder) {
  auto index = named_file(folder, "index");
  if (!index) return index.error();
  auto root = read(index.value());
  if (!root) return root.error();
  Config config;
  const Json* defaults = member(root.value(), "defaults");
  config.defaults = defaults ? *defaults : Json::object();
  const Json* top = member(root.value(), "scenarios");
  Json list = top ? *top : Json::array();
  Json root_preview = Json::object();
  if (config.defaults.is_object() && config.defaults.contains("preview")) {
    root_preview = preview_over(Json::object(), config.defaults["preview"]);
    // Removed so that the preview's settings do not end up in each shot when the defaults are
    // merged in.
    config.defaults.erase("preview");
  }
  std::vector<Json> previews;
  auto expanded = expand(Json{{"scenarios", std::move(list)}}, config.scenarios, previews, handed_down(root_preview), {index.value()});
  if (!expanded) return expanded.error();
  // The defaults' locales come first, so the first of them is the fallback locale whenever the
  // defaults list any.
  append_texts(member(config.defaults, "locales"), config.locales);
  for (const auto& scenario : config.scenarios) append_texts(member(scenario, "locales"), config.locales);
  // A preview found in the tree wins over the one in the defaults, whose settings it has already
  // inherited, apart from the scenario.
  config.preview = previews.empty() ? root_preview : previews.front();
  return config;
}

error::Result<Config> load() { return load(scenario_folder()); }

}  // namespace shot::scenarios
