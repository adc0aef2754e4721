// The makers' screenshot tooling. Its menu states are registered only by the makers' build, so
// in an ordinary build these calls find nothing to fill and read no file.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "error.hh"
#include "lib/types.hh"
#include "shot/scenarios/shots.hh"

namespace shot {

/// What a screenshot window's page delivers for one picture: its bytes or a failure text.
using Delivery = error::Result<std::vector<std::uint8_t>>;

/// The pictures of one screenshot window on their way to its run.
class Channel {
public:
  void send(Delivery delivery);
  /// The next delivery, or nothing when none came in time.
  std::optional<Delivery> receive(std::chrono::milliseconds wait);

private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<Delivery> deliveries_;
};

/// One screenshot window waiting for its pictures.
struct Shot {
  std::vector<scenarios::Json> scenes;
  std::size_t next = 0;
  std::shared_ptr<Channel> sender;
};

/// The running screenshot windows by label.
struct Shots {
  std::mutex lock;
  std::map<std::string, Shot> running;
  /// Read without the lock: a run checks it between windows.
  std::atomic<bool> stopped = false;
};

namespace fill {

/// One item of the Window Size submenu after its fixed ones.
struct SizeItem {
  std::string id;     ///< "windowSize:" width ":" height
  std::string label;  ///< width " × " height, whole numbers
  bool separated = false;
};

/// The Window Size submenu, given by the menu builder of the makers' build.
struct WindowSizes {
  /// Replaces the items after the fixed ones.
  std::function<void(const std::vector<SizeItem>&)> set_items;
  /// Writes the focused window's size on the fixed size item.
  std::function<void(const std::string&)> show;
};

/// One entry of the Scenarios submenu: a group with its entries, or a scenario (or a whole row).
struct Entry {
  bool is_group = false;
  std::string title;  ///< a group's last path part, a scenario's name
  std::string path;   ///< the group path or the scenario path
  std::vector<Entry> entries;
  bool operator==(const Entry&) const = default;
};

/// The Scenarios submenu, given by the menu builder of the makers' build.
struct Scenarios {
  /// Replaces the items after the fixed ones.
  std::function<void(const std::vector<Entry>&)> set_entries;
};

/// The last loading failure already told, so a broken file is told once.
struct Told {
  std::mutex lock;
  std::optional<std::string> failure;
};

/// The size items: the first size, then a separator and every further one.
std::vector<SizeItem> size_items(const std::vector<scenarios::shots::Size>& sizes);
/// A logical size as a menu shows it: rounded, a half to the even number.
std::string size_label(double width, double height);
/// The submenu entries of the scenarios in order; consecutive members of a group share its
/// submenu and a row is one item.
std::vector<Entry> entries(const scenarios::Config& config);
/// A name as a menu shows it: "dark--mode" gives "Dark Mode".
std::string title(const std::string& name);
/// The accelerator of the scenario item counted so far (from 1): the first nine get a digit.
std::optional<std::string> accelerator(int counted);
/// Whether a failure is to be told now; a success clears the memory.
bool is_news(Told& told, const std::optional<std::string>& failure);

/// Fills the screenshot menu when it exists.
void list(lib::Shell& shell);
/// Writes the focused window's size on the window-size item when it exists.
void show_size(lib::Shell& shell, lib::Window& window);

}  // namespace fill

namespace take {
/// Stops the screenshot run of a closing screenshot window.
void closed(lib::Shell& shell, const std::string& label);
/// Shows a message titled "Shot" without waiting for it.
void tell(lib::Shell& shell, const std::string& message);
}  // namespace take

}  // namespace shot
