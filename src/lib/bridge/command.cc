/*
 * Looks up a command's arguments and words the refusal of a bad one. Refusals are thrown as
 * `ArgumentFailure` naming the command and the key.
 */
#include "lib/bridge/command.hh"

namespace lib::bridge {

Args::Args(std::string command, Json object, Bytes body, std::map<std::string, std::string> headers)
    : command_(std::move(command)), object_(std::move(object)), body_(std::move(body)), headers_(std::move(headers)) {}

// Null is treated as absent here, which gives `required` and `optional` that rule. The pointer
// leads into `object_` and lives no longer than these arguments.
const Json* Args::find(const std::string& key) const {
  if (!object_.is_object()) return nullptr;
  const auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return nullptr;
  return &*found;
}

Json Args::any(const std::string& key) const {
  if (!object_.is_object() || !object_.contains(key)) {
    throw ArgumentFailure{"command " + command_ + " missing required key " + key};
  }
  return object_.at(key);
}

// The `nullptr` becomes a JSON null, so absent and null look alike to the caller.
Json Args::value(const std::string& key) const {
  if (!object_.is_object() || !object_.contains(key)) return nullptr;
  return object_.at(key);
}

std::optional<std::string> Args::header(const std::string& name) const {
  const auto found = headers_.find(name);
  if (found == headers_.end()) return std::nullopt;
  return found->second;
}

// Numbers are shown with their value, as a refusal may be about range: 300 for an 8-bit argument
// reads "the integer 300".
std::string type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "a record";
    case Json::value_t::number_float: return "the number " + value.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "the integer " + value.dump();
    default: return "a value of another kind";
  }
}

// Must not return: `convert` reads the value right after its checks.
void Args::wrong(const std::string& key, const std::string& expected, const Json& value) const {
  throw ArgumentFailure{"invalid args `" + key + "` for command `" + command_ + "`: expected " + expected + ", found " + type_name(value)};
}

}  // namespace lib::bridge
