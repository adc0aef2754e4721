/*
 * Parses JSON with a callback that remembers the keys of the open objects and throws on a repeat,
 * which ends the parse at once.
 */
#include "update/json.hh"

#include <set>
#include <vector>

namespace update {

namespace {
struct Repeated {};
}  // namespace

std::optional<nlohmann::json> parse_strict(const std::string& text) {
  // One key set for each object still open, innermost last: {"a":{"a":1}} passes, {"a":1,"a":2} is
  // refused.
  std::vector<std::set<std::string>> open;
  const auto watch = [&open](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) open.emplace_back();
    else if (event == Event::object_end && !open.empty()) open.pop_back();
    else if (event == Event::key && !open.empty() && !open.back().insert(parsed.get<std::string>()).second) throw Repeated{};
    return true;
  };
  try {
    auto value = nlohmann::json::parse(text, watch, true);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const Repeated&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace update
