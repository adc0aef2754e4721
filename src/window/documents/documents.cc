/*
 * Keeps track of the path each window shows and settles where a newly opened path goes. A path
 * waits in `opened`, moves to `opening` when the page takes it, and leaves that field when the
 * page reports. If the page loads again before reporting, the path moves to `stopped` instead,
 * which breaks a loop of crash and reopen.
 */
#include "window/documents/documents.hh"

#include <utility>

namespace window::documents {

std::string Documents::order(const std::optional<std::string>& path) {
  std::string label = "main";
  // The counter does not go back, so a number is not reused, while "main" is free again once its
  // window is forgotten.
  if (windows.contains(label)) label = "document-" + std::to_string(next_number++);
  Document fresh;
  // Set in both fields: `path` lets route find the window before its page has loaded, and `opened`
  // is what the page will take.
  fresh.path = path;
  fresh.opened = path;
  fresh.untouched = !path.has_value();
  windows.insert_or_assign(label, std::move(fresh));
  return label;
}

bool Documents::forget(const std::string& label) {
  windows.erase(label);
  if (front == label) {
    // No order of focus is kept beyond the last one, so any remaining window will do.
    if (windows.empty()) front.reset();
    else front = windows.begin()->first;
  }
  return quitting;
}

void Documents::focus(const std::string& label) {
  if (windows.contains(label)) front = label;
}

std::optional<std::string> Documents::take_opened(const std::string& label) {
  const auto found = windows.find(label);
  if (found == windows.end()) return std::nullopt;
  Document& document = found->second;
  // Set even when no path waits, since from now on route must send an event instead of leaving a
  // path behind.
  document.taken = true;
  std::optional<std::string> path = std::exchange(document.opened, std::nullopt);
  document.opening = path;
  if (!path) {
    // The page starts with an empty document.
    document.path.reset();
    document.untouched = true;
  }
  return path;
}

Route Documents::route(const std::string& text, const std::optional<std::string>& caller) {
  for (const auto& [label, document] : windows) {
    // Compares the exact text, so two spellings of one file count as different. Paths claimed but
    // not yet shown match too.
    if (document.path == text) return {Route::Kind::forward, label};
  }
  // A caller that is not registered leads to a fresh window, not to the front one.
  const std::optional<std::string>& candidate = caller ? caller : front;
  const auto found = candidate ? windows.find(*candidate) : windows.end();
  if (found == windows.end() || !found->second.untouched) return {Route::Kind::fresh, {}};
  // Claimed now, so of several paths in quick succession only the first lands here.
  Document& document = found->second;
  // With "main" untouched and its page not ready, a first path gets `waiting` on "main"; a second,
  // different one finds it claimed and gets `fresh`.
  document.untouched = false;
  document.path = text;
  if (document.taken) {
    document.opening = text;
    return {Route::Kind::event, found->first};
  }
  document.opened = text;
  return {Route::Kind::waiting, found->first};
}

std::vector<std::string> Documents::others(const std::optional<std::string>& label) const {
  std::vector<std::string> labels;
  for (const auto& [each, document] : windows) {
    if (each != label) labels.push_back(each);
  }
  return labels;
}

std::optional<std::string> Documents::next_to_close() const {
  if (front && windows.contains(*front)) return front;
  // The first label in text order, so "document-1" comes before "main".
  if (!windows.empty()) return windows.begin()->first;
  return std::nullopt;
}

void Documents::reported(const std::string& label, const std::optional<std::string>& path, bool untouched) {
  const auto found = windows.find(label);
  if (found == windows.end()) return;
  Document& document = found->second;
  document.path = path;
  document.untouched = untouched;
  // From here a reload restores the path instead of treating it as the cause of the failure.
  document.opening.reset();
}

void Documents::reloading(const std::string& label) {
  const auto found = windows.find(label);
  if (found == windows.end()) return;
  Document& document = found->second;
  // The new page has not asked yet, so paths have to wait in `opened` again.
  document.taken = false;
  if (document.opening) {
    // Opening the file again would kill the page again: the window comes back empty instead.
    document.stopped = std::exchange(document.opening, std::nullopt);
    document.opened.reset();
    document.path.reset();
    document.untouched = true;
    return;
  }
  document.opened = document.path;
}

std::optional<std::string> Documents::take_stopped(const std::string& label) {
  const auto found = windows.find(label);
  if (found == windows.end()) return std::nullopt;
  return std::exchange(found->second.stopped, std::nullopt);
}

}  // namespace window::documents
