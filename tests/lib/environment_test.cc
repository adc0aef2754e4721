/*
 * Checks the edits made to the environment variables that steer GTK, WebKit and Mesa, with a map
 * standing in for the real environment. A case lists the variables beforehand; the test loads them
 * into FakeVariables, calls edit once with a described machine and compares what is left. Because
 * the fake also remembers the names it was told to set or remove, a variable left alone can be
 * told from one rewritten with the same value.
 */
#include "lib/environment.hh"

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

using lib::environment::Machine;
using lib::environment::Variables;
using Table = std::map<std::string, std::string>;

// An environment held in a map, remembering which variables were written.
class FakeVariables final : public Variables {
public:
  explicit FakeVariables(Table values) : values_(std::move(values)) {}
  std::optional<std::string> get(const std::string& name) const override {
    const auto found = values_.find(name);
    // Unset and empty are different answers here: nullopt for the first, an empty string for the
    // second. Several cases below depend on that.
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  void set(const std::string& name, const std::string& value) override {
    values_[name] = value;
    written_.insert(name);
  }
  void remove(const std::string& name) override {
    values_.erase(name);
    // A removal is recorded even when the variable was not there, so the modules_absent case would
    // notice a needless one.
    written_.insert(name);
  }
  const Table& values() const { return values_; }
  bool wrote(const std::string& name) const { return written_.contains(name); }

private:
  Table values_;
  std::set<std::string> written_;
};

// The expected table leaves out the two defaults, which with_defaults adds before the comparison.
struct Case {
  const char* name;
  Table before;
  Table after;
  std::vector<std::string> untouched;  // variables that must not even be rewritten
};

// The two always-set variables, present in every expected result unless the case sets them.
Table with_defaults(Table expected) {
  // try_emplace leaves an existing key alone, so the zeros in user_zeros_kept survive, while an
  // empty table gains both entries.
  expected.try_emplace("WEBKIT_FORCE_DMABUF_RENDERER", "1");
  expected.try_emplace("__NV_DISABLE_EXPLICIT_SYNC", "1");
  return expected;
}

// GTK_MODULES is a colon-separated list from which entries exactly equal to appmenu-gtk-module are
// dropped, the others keeping their order. Thus a::appmenu-gtk-module has the entries a, empty and
// the module, and becomes a: with the empty entry kept. When nothing remains the variable is
// removed, and when nothing matches it is not written at all.
class EnvironmentEdits : public testing::TestWithParam<Case> {};

TEST_P(EnvironmentEdits, GiveTheExpectedEnvironment) {
  const Case& c = GetParam();
  FakeVariables variables(c.before);
  // With a render node and no software GL requested, the CPU drawing variables stay unset. The
  // whole table is compared, so an unexpected extra variable fails the case too.
  lib::environment::edit(variables, Machine{.has_render_node = true});
  EXPECT_EQ(variables.values(), with_defaults(c.after));
  // Equal values alone would not show this, since writing back the same text leaves the table
  // unchanged.
  for (const auto& name : c.untouched) EXPECT_FALSE(variables.wrote(name)) << name << " was rewritten";
}

const Table x11{{"DISPLAY", ":0"}};

// X11 is assumed when GDK_BACKEND is exactly x11, and another value, even an empty one, rules it
// out. With that variable unset, a WAYLAND_DISPLAY that is set, even to nothing, rules it out as
// well; otherwise a DISPLAY that is set, even to nothing, means X11. On X11 a missing GTK_CSD
// becomes 1 and the user's own value is kept, but WEBKIT_DMABUF_RENDERER_FORCE_SHM becomes 1 even
// over a user's 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentEdits,
    testing::Values(
        Case{"modules_absent", {}, {}, {"GTK_MODULES"}}, Case{"appmenu_alone", {{"GTK_MODULES", "appmenu-gtk-module"}}, {}, {}},
        Case{"appmenu_twice", {{"GTK_MODULES", "appmenu-gtk-module:appmenu-gtk-module"}}, {}, {}},
        Case{"canberra_kept", {{"GTK_MODULES", "canberra-gtk-module:appmenu-gtk-module"}}, {{"GTK_MODULES", "canberra-gtk-module"}}, {}},
        Case{"middle_dropped", {{"GTK_MODULES", "a:appmenu-gtk-module:b"}}, {{"GTK_MODULES", "a:b"}}, {}},
        Case{"empty_entry_kept", {{"GTK_MODULES", "a::appmenu-gtk-module"}}, {{"GTK_MODULES", "a:"}}, {}},
        Case{"empty_unchanged", {{"GTK_MODULES", ""}}, {{"GTK_MODULES", ""}}, {"GTK_MODULES"}},
        Case{"plain_unchanged", {{"GTK_MODULES", "a:b"}}, {{"GTK_MODULES", "a:b"}}, {"GTK_MODULES"}},
        Case{"case_and_blank_differ",
             {{"GTK_MODULES", "Appmenu-gtk-module: appmenu-gtk-module"}},
             {{"GTK_MODULES", "Appmenu-gtk-module: appmenu-gtk-module"}},
             {"GTK_MODULES"}},
        Case{"x11_backend_beats_wayland",
             {{"GDK_BACKEND", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             {{"GDK_BACKEND", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"GTK_CSD", "1"}, {"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"}},
             {}},
        Case{"empty_backend_not_x11",
             {{"GDK_BACKEND", ""}, {"DISPLAY", ":0"}},
             {{"GDK_BACKEND", ""}, {"DISPLAY", ":0"}},
             {"GTK_CSD", "WEBKIT_DMABUF_RENDERER_FORCE_SHM"}},
        Case{"backend_list_not_x11",
             {{"GDK_BACKEND", "x11,wayland"}, {"DISPLAY", ":0"}},
             {{"GDK_BACKEND", "x11,wayland"}, {"DISPLAY", ":0"}},
             {"GTK_CSD"}},
        Case{"capital_backend_not_x11",
             {{"GDK_BACKEND", "X11"}, {"DISPLAY", ":0"}},
             {{"GDK_BACKEND", "X11"}, {"DISPLAY", ":0"}},
             {"GTK_CSD"}},
        Case{"empty_wayland_display",
             {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}},
             {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}},
             {"GTK_CSD"}},
        Case{"empty_display_is_x11", {{"DISPLAY", ""}}, {{"DISPLAY", ""}, {"GTK_CSD", "1"}, {"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"}}, {}},
        Case{"no_display_at_all", {}, {}, {"GTK_CSD", "WEBKIT_DMABUF_RENDERER_FORCE_SHM"}},
        Case{"csd_zero_kept_shm_forced",
             {{"DISPLAY", ":0"}, {"GTK_CSD", "0"}, {"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "0"}},
             {{"DISPLAY", ":0"}, {"GTK_CSD", "0"}, {"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"}},
             {"GTK_CSD"}},
        Case{"user_zeros_kept",
             {{"WEBKIT_FORCE_DMABUF_RENDERER", "0"}, {"__NV_DISABLE_EXPLICIT_SYNC", "0"}},
             {{"WEBKIT_FORCE_DMABUF_RENDERER", "0"}, {"__NV_DISABLE_EXPLICIT_SYNC", "0"}},
             {"WEBKIT_FORCE_DMABUF_RENDERER", "__NV_DISABLE_EXPLICIT_SYNC"}}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(EnvironmentEdits, LeaveModulesThatAreNotUtf8Alone) {
  // The first byte makes the whole value invalid UTF-8, so even the appmenu entry behind it stays.
  FakeVariables variables(Table{{"GTK_MODULES", "\xff:appmenu-gtk-module"}});
  lib::environment::edit(variables, Machine{.has_render_node = true});
  EXPECT_FALSE(variables.wrote("GTK_MODULES"));
}

// In both results nullopt means that the variable must end up unset, not merely empty.
struct RenderingCase {
  const char* name;
  bool has_render_node;
  Table before;
  std::optional<std::string> cpu_rendering;   // what WEBKIT_SKIA_ENABLE_CPU_RENDERING ends as
  std::optional<std::string> no_compositing;  // what WEBKIT_DISABLE_COMPOSITING_MODE ends as
};

class CpuRendering : public testing::TestWithParam<RenderingCase> {};

// Skia draws on the CPU, and pages are not composited, only where GL would be software anyway;
// a user's own choice stands.
TEST_P(CpuRendering, FollowsWhetherGlIsSoftware) {
  const RenderingCase& c = GetParam();
  FakeVariables variables(c.before);
  lib::environment::edit(variables, Machine{.has_render_node = c.has_render_node});
  EXPECT_EQ(variables.get("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), c.cpu_rendering);
  EXPECT_EQ(variables.get("WEBKIT_DISABLE_COMPOSITING_MODE"), c.no_compositing);
}

// GL counts as software without a render node, with LIBGL_ALWAYS_SOFTWARE at 1 but not at 0 or
// empty, or with llvmpipe as the Gallium driver. The two variables are decided separately: in
// user_gpu_choice_kept the user's 0 stands for Skia while compositing is still switched off with
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CpuRendering,
    testing::Values(RenderingCase{"gpu", true, {}, std::nullopt, std::nullopt}, RenderingCase{"no_render_node", false, {}, "1", "1"},
                    RenderingCase{"mesa_told_software", true, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, "1", "1"},
                    RenderingCase{"mesa_software_off", true, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, std::nullopt, std::nullopt},
                    RenderingCase{"mesa_software_empty", true, {{"LIBGL_ALWAYS_SOFTWARE", ""}}, std::nullopt, std::nullopt},
                    RenderingCase{"llvmpipe_driver", true, {{"GALLIUM_DRIVER", "llvmpipe"}}, "1", "1"},
                    RenderingCase{"hardware_driver", true, {{"GALLIUM_DRIVER", "radeonsi"}}, std::nullopt, std::nullopt},
                    RenderingCase{"user_gpu_choice_kept", false, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, "0", "1"},
                    RenderingCase{"user_compositing_kept", false, {{"WEBKIT_DISABLE_COMPOSITING_MODE", "0"}}, "1", "0"}),
    [](const testing::TestParamInfo<RenderingCase>& param) { return std::string(param.param.name); });

}  // namespace
