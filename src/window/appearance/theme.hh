// The light or dark theme of the process's GTK settings, chosen by the page or following the
// desktop's colour scheme.
#pragma once

#include <optional>
#include <string>

#include <gtk/gtk.h>

namespace window::appearance::theme {

enum class Choice { light, dark, system };

/// "dark" and "light" as they are; anything else follows the system.
Choice choice_of(const std::optional<std::string>& theme);
/// Whether the choice is dark, given the desktop's colour-scheme value (none when unknown).
bool is_dark(Choice choice, const std::optional<std::string>& color_scheme);
/// The GTK theme name without a "-dark" ending; none when it has none.
std::optional<std::string> without_dark(const std::string& name);

/// The desktop's "color-scheme" setting; none without the schema or the key.
std::optional<std::string> desktop_color_scheme();

/// Applies a choice to the GTK settings and keeps following the desktop (main thread).
void choose(Choice choice);
/// Whether the GTK settings are dark now (main thread).
bool is_dark_now();

}  // namespace window::appearance::theme
