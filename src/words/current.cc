/*
 * Keeps one language code for the process: the first access reduces the preferred locale tags to a
 * supported code, and later reads and stores work on that value. Readers share the lock, while a
 * store goes through `update`, which takes it exclusively. Both run `choose` before they lock,
 * because `choose` takes the same lock itself and a shared mutex cannot be taken twice by one
 * thread.
 */
#include "words/current.hh"

#include <algorithm>
#include <cctype>

#include "words/system.hh"
#include "words/words.hh"

namespace words {

namespace {

constexpr const char* languages[] = {"de", "en", "ja"};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const char* language_named(const std::string& name) {
  for (const char* code : languages) {
    if (name == code) return code;
  }
  return nullptr;
}

}  // namespace

std::string first_language(const std::vector<std::string>& tags) {
  // Tag order outranks match quality: {"fr-FR", "de_AT"} finds nothing for "fr-fr" or "fr", then
  // "de_at" fails whole and "de" matches.
  for (const auto& tag : tags) {
    const std::string whole = lower(tag);
    if (const char* code = language_named(whole)) return code;
    if (const char* code = language_named(whole.substr(0, whole.find_first_of("-_")))) return code;
  }
  return "en";
}

void Current::choose() const {
  std::call_once(chosen_, [this] {
    // Asked for before locking, so the supplied function does not run under the lock; if it
    // throws, `call_once` lets a later call try again.
    const std::string code = first_language(preferred_ ? preferred_() : std::vector<std::string>{});
    std::unique_lock guard(lock_);
    code_ = code;
  });
}

std::optional<std::string> Current::read() const {
  choose();
  std::shared_lock guard(lock_);
  if (poisoned_.load()) return std::nullopt;
  return code_;
}

error::Result<bool> Current::store(const std::string& code) {
  bool changed = false;
  const bool held = update([&](std::string& value) {
    if (value == code) return;
    value = code;
    changed = true;
  });
  if (!held) return error::poisoned_lock();
  return changed;
}

Current CURRENT{[] { return system_locales(); }};

std::string language() { return CURRENT.read().value_or("en"); }

error::Result<bool> set_language(const std::string& code) { return CURRENT.store(LOCALES.knows(code) ? code : "en"); }

}  // namespace words
