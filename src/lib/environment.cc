#include "lib/environment.hh"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <glib.h>

namespace lib::environment {

std::optional<std::string> ProcessVariables::get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

void ProcessVariables::set(const std::string& name, const std::string& value) {
  if (setenv(name.c_str(), value.c_str(), 1) != 0) {
    std::fprintf(stderr, "cannot set the environment variable %s to %s\n", name.c_str(), value.c_str());
    std::exit(1);
  }
}

void ProcessVariables::remove(const std::string& name) {
  if (unsetenv(name.c_str()) != 0) {
    std::fprintf(stderr, "cannot remove the environment variable %s\n", name.c_str());
    std::exit(1);
  }
}

std::vector<std::string> without_appmenu_module(const std::string& modules) {
  std::vector<std::string> kept;
  std::string::size_type start = 0;
  while (true) {
    const auto end = modules.find(':', start);
    std::string entry = modules.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (entry != "appmenu-gtk-module") kept.push_back(std::move(entry));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return kept;
}

bool is_x11(const Variables& variables) {
  if (const auto backend = variables.get("GDK_BACKEND")) return *backend == "x11";
  if (variables.get("WAYLAND_DISPLAY")) return false;
  return variables.get("DISPLAY").has_value();
}

Machine this_machine() {
  Machine machine;
  // No /dev/dri, or one that cannot be read, offers no render node.
  std::error_code failed;
  for (std::filesystem::directory_iterator entry("/dev/dri", failed), end; !failed && entry != end; entry.increment(failed)) {
    if (entry->path().filename().string().starts_with("renderD")) {
      machine.has_render_node = true;
      break;
    }
  }
  return machine;
}

bool draws_gl_in_software(const Variables& variables, const Machine& machine) {
  if (!machine.has_render_node) return true;
  if (const auto software = variables.get("LIBGL_ALWAYS_SOFTWARE"); software && !software->empty() && *software != "0") return true;
  if (const auto driver = variables.get("GALLIUM_DRIVER")) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swr"})
      if (*driver == name) return true;
  }
  return false;
}

namespace {

void filter_modules(Variables& variables) {
  const auto modules = variables.get("GTK_MODULES");
  if (!modules || !g_utf8_validate(modules->data(), static_cast<gssize>(modules->size()), nullptr)) return;
  // The empty value is one empty entry, so counting entries tells whether any was dropped.
  std::size_t entries = 1;
  for (char c : *modules) entries += c == ':' ? 1 : 0;
  const auto kept = without_appmenu_module(*modules);
  if (kept.size() == entries) return;
  if (kept.empty()) {
    variables.remove("GTK_MODULES");
    return;
  }
  std::string joined;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) joined += ':';
    joined += kept[i];
  }
  variables.set("GTK_MODULES", joined);
}

void set_when_absent(Variables& variables, const std::string& name) {
  if (!variables.get(name)) variables.set(name, "1");
}

}  // namespace

void edit(Variables& variables, const Machine& machine) {
  filter_modules(variables);
  if (draws_gl_in_software(variables, machine)) {
    // Skia on a software GL compiles its shaders anew at every start (about 0.2 s with llvmpipe,
    // and over a second with a cold shader cache) and draws no faster than on the CPU.
    set_when_absent(variables, "WEBKIT_SKIA_ENABLE_CPU_RENDERING");
    // Composited, every frame redraws the whole window's layers through llvmpipe, tens of
    // milliseconds of CPU for a typed letter; without compositing only the changed area is painted.
    set_when_absent(variables, "WEBKIT_DISABLE_COMPOSITING_MODE");
  }
  const bool x11 = is_x11(variables);
  if (x11) {
    set_when_absent(variables, "GTK_CSD");
    variables.set("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1");
  }
  set_when_absent(variables, "WEBKIT_FORCE_DMABUF_RENDERER");
  set_when_absent(variables, "__NV_DISABLE_EXPLICIT_SYNC");
}

}  // namespace lib::environment
