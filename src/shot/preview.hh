// The preview: a document window that shows a scene in screenshot mode before it is taken. The
// window machinery is in every build; only the makers' menu asks for a preview.
#pragma once

#include <string>
#include <utility>

#include "error.hh"
#include "lib/types.hh"
#include "shot/scenarios/scenarios.hh"

namespace shot::preview {

/// The logical size of a scene's web view: its window size less the platform's title bar.
error::Result<std::pair<double, double>> page_size(const scenarios::Json& scene);
/// The same, or 1440 by 900 for a platform that is none of the three.
std::pair<double, double> window_size_of(const scenarios::Json& scene);
/// The initialisation script that hands the scene to the first load of the page.
std::string preview_script(const scenarios::Json& scene);
/// Opens a window with the preview scene; failures are told.
void preview(lib::Shell& shell);
/// Sizes a prepared preview window for its scene and paints it for the scene's theme.
void set_for_scene(lib::Window& window, const scenarios::Json& scene);
/// Closes the preview windows a newly shown window replaces, once.
void close_replaced(lib::Shell& shell, const std::string& label);

}  // namespace shot::preview
