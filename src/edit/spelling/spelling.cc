#include "edit/spelling/spelling.hh"

#include <cstring>
#include <string_view>

#include <webkit2/webkit2.h>

#include "lib/main_loop.hh"
#include "lib/shell.hh"
#include "lib/window.hh"

namespace edit::spelling {

std::vector<std::string> languages_of(const char* const* names) {
  std::vector<std::string> languages;
  for (; names && *names; ++names) {
    const std::string_view name = *names;
    if (name.empty() || name == "C" || name == "POSIX") continue;
    if (name.find_first_of(".@") != std::string_view::npos) continue;
    languages.emplace_back(name);
  }
  return languages;
}

std::vector<std::string> user_languages() { return languages_of(g_get_language_names()); }

void enable(lib::Window& window) {
  // Off the main thread the work waits for the main loop, and the window may be gone by then: it is
  // found again by its label.
  lib::on_main_loop([label = window.label()] {
    lib::Window* found = lib::Shell::instance().window(label);
    if (!found || !found->web_view()) return;
    WebKitWebContext* context = webkit_web_view_get_context(found->web_view());
    if (!context) return;
    const std::vector<std::string> languages = user_languages();
    std::vector<const char*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    // The context is shared by the windows; each new one sets it again. Given no language, the
    // web view would check against whichever dictionary it finds first: none is checked instead.
    webkit_web_context_set_spell_checking_languages(context, list.data());
    webkit_web_context_set_spell_checking_enabled(context, languages.empty() ? FALSE : TRUE);
  });
}

}  // namespace edit::spelling
