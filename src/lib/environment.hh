// The environment edits made before GTK or the web view start.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lib::environment {

/// A view of the process environment, so the rules can be tested on a table.
class Variables {
public:
  virtual ~Variables() = default;
  /// The value, or nothing when the variable is absent (an empty value is present).
  virtual std::optional<std::string> get(const std::string& name) const = 0;
  virtual void set(const std::string& name, const std::string& value) = 0;
  virtual void remove(const std::string& name) = 0;
};

/// The real environment of this process.
class ProcessVariables final : public Variables {
public:
  std::optional<std::string> get(const std::string& name) const override;
  void set(const std::string& name, const std::string& value) override;
  void remove(const std::string& name) override;
};

/// The entries of a `GTK_MODULES` value that remain once every "appmenu-gtk-module" is dropped.
std::vector<std::string> without_appmenu_module(const std::string& modules);

/// Whether the display counts as X11.
bool is_x11(const Variables& variables);

/// What the edits need to know of the machine beyond its environment.
struct Machine {
  /// Whether a GPU offers a render node; without one Mesa draws GL in software (llvmpipe).
  bool has_render_node = false;
};

/// This machine, as the edits see it.
Machine this_machine();

/// Whether GL draws in software: no render node, or Mesa told to draw in software.
bool draws_gl_in_software(const Variables& variables, const Machine& machine);

/// Applies every edit, in order.
void edit(Variables& variables, const Machine& machine = this_machine());

}  // namespace lib::environment
