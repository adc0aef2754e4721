/*
 * Takes pictures of scenarios by staging each distinct scene in a window of its own and saving
 * what its page shows. take starts run on the blocking pool; run registers a Shot under a window
 * label, has the main thread open the window, and waits on the Shot's Channel. The page calls
 * take_screenshot once per picture, which snapshots the view and sends the bytes or a failure back
 * through that Channel. GTK and WebKit work stays on the main thread, loading and writing on the
 * pool. The Shots state ties the sides together, and its lock guards the map of running windows.
 */
#include "shot/take.hh"

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/bridge/dispatcher.hh"
#include "lib/main_loop.hh"
#include "lib/runtime.hh"
#include "lib/shell.hh"
#include "lib/window.hh"
#include "shot/scenarios/paths.hh"
#include "shot/scenarios/shots.hh"
#include "window/appearance/appearance.hh"
#include "window/documents/documents.hh"
#include "words/current.hh"

namespace shot::take {

namespace {

using namespace std::chrono_literals;

// Doubles as a marker: stop sends it, run passes it on unchanged, and finish recognises it by its
// text and stays silent.
const char* const stopped_text = "stopped";

std::string text_of(const Json& value, const char* key, const std::string& fallback = "") {
  return value.is_object() && value.contains(key) && value[key].is_string() ? value[key].get<std::string>() : fallback;
}

// The pointer refers into value and lives no longer than it. A key holding JSON null still counts
// as present.
const Json* member(const Json& value, const char* key) { return value.is_object() && value.contains(key) ? &value[key] : nullptr; }

// Absent on both sides counts as equal.
bool same(const Json& one, const Json& other, const char* key) {
  const Json *a = member(one, key), *b = member(other, key);
  return (!a && !b) || (a && b && *a == *b);
}

// Invalid UTF-8 is replaced rather than thrown on, and the indent of -1 keeps the text on one
// line.
std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Runs work on the main thread and waits for its result; the run itself is on the blocking pool.
template <typename T>
T on_main(std::function<T()> work, T dropped) {
  // Either callback may settle the promise, with the work's result or with dropped. Both share the
  // once_flag because a second set_value would throw. Calling this from the main thread would
  // block the very loop that has to run the work.
  auto promise = std::make_shared<std::promise<T>>();
  auto done = std::make_shared<std::once_flag>();
  auto future = promise->get_future();
  const bool posted = lib::post_to_main_loop(
      [promise, done, work = std::move(work)] {
        T value = work();
        std::call_once(*done, [&] { promise->set_value(std::move(value)); });
      },
      [promise, done, dropped] { std::call_once(*done, [&] { promise->set_value(dropped); }); });
  if (!posted) return dropped;
  return future.get();
}

std::shared_ptr<Shots> shots_of(lib::Shell& shell) { return shell.states().find<Shots>(); }

// The failure that ends a run, told unless it is the stop.
void finish(lib::Shell& shell, const std::optional<std::string>& failure) {
  // Hides the stop item and clears the stop flag before any message, for failed and successful
  // runs alike.
  running(shell, false);
  if (failure && *failure != stopped_text) {
    lib::post_to_main_loop([&shell, message = *failure] { tell(shell, message); });
  }
}

// Returns the text of the first failure, or nothing when the pictures were written. Pictures
// finished before a failure stay on disk.
std::optional<std::string> run(lib::Shell& shell, const Which& which) {
  const auto states = shots_of(shell);
  if (!states) return std::string("no screenshot state");
  auto config = scenarios::load();
  if (!config) return config.error().message;
  std::vector<Json> selected;
  for (const auto& scenario : config.value().scenarios) {
    if (which.takes(scenario)) selected.push_back(scenario);
  }
  if (selected.empty()) return which.none_taken();
  const auto grouped = pictures(scenarios::shots::shots(config.value(), selected));
  std::vector<std::vector<std::optional<Bytes>>> slots;
  // Mirrors the shape of grouped: slots[picture][shot] stays empty until the window showing that
  // shot has delivered.
  for (const auto& picture : grouped) slots.emplace_back(picture.size());
  std::vector<bool> written(grouped.size(), false);
  const std::string date, time;
  std::size_t counter = 0;
  for (const auto& pairs : windows(grouped)) {
    // Catches a stop that falls between two windows; during a window the stop arrives through the
    // channel instead.
    if (states->stopped) return std::string(stopped_text);
    const std::string label = "screenshot-" + std::to_string(counter++);
    std::vector<Json> scenes;
    for (const auto& [picture, shot] : pairs) {
      Json scene = grouped[picture][shot];
      // Parts of a row are captured without loss because they are joined later. The row's own type
      // still applies to the joined file, since write is given the unchanged scene from grouped.
      if (scene.contains("rowOf")) scene["type"] = "png";
      scenes.push_back(std::move(scene));
    }
    auto channel = std::make_shared<Channel>();
    {
      std::lock_guard hold(states->lock);
      // Registered before the window opens, because the page's first call looks its scene up by
      // this label. The scenes are copied, as the loop below still reads them.
      states->running[label] = Shot{scenes, 0, channel};
    }
    const Json scene = page_scene(scenes);
    const auto opened = on_main<std::optional<std::string>>(
        [&shell, label, scene]() -> std::optional<std::string> {
          auto made = open(shell, label, scene);
          if (!made) return made.error().message;
          return std::nullopt;
        },
        std::string("the program is ending"));
    // Used on both ways out, so no finished or failed window stays listed as running.
    const auto forget = [&] {
      std::lock_guard hold(states->lock);
      states->running.erase(label);
    };
    if (opened) {
      forget();
      return opened;
    }
    std::vector<Bytes> received;
    std::optional<std::string> failure;
    for (const auto& each : scenes) {
      // The 60 seconds count for each picture, not for the window as a whole.
      const auto delivery = channel->receive(60s);
      std::optional<std::string> problem;
      if (!delivery) problem = "its window never asked for its picture";
      else if (!delivery->ok()) problem = delivery->error().message;
      if (problem) {
        // The stop text stays bare, since finish compares the whole string; other failures gain
        // the scenario's name.
        failure = *problem == stopped_text ? *problem : "Scenario " + text_of(each, "name") + ": " + *problem;
        break;
      }
      received.push_back(delivery->value());
    }
    // Has to come before the window is destroyed: closed stops the run for a label that is still
    // registered.
    forget();
    lib::post_to_main_loop([&shell, label] {
      if (lib::Window* window = shell.window(label); window && window->gtk()) gtk_widget_hide(GTK_WIDGET(window->gtk()));
    });
    std::this_thread::sleep_for(150ms);
    // The window is looked up by label again, as it may have gone since it was hidden.
    lib::post_to_main_loop([&shell, label] {
      if (lib::Window* window = shell.window(label)) window->destroy();
    });
    // Checked only after the clean-up, so a failed window is removed too.
    if (failure) return failure;
    // scenes was built in the order of pairs, so the delivery at i belongs to the pair at i.
    for (std::size_t i = 0; i < pairs.size(); ++i) slots[pairs[i].first][pairs[i].second] = std::move(received[i]);
    for (const auto& [picture, shot] : pairs) {
      auto& slot = slots[picture];
      // A row's shots can be spread over several windows. With its shots in windows 0 and 3, the
      // picture is written after window 3.
      if (written[picture] || !std::all_of(slot.begin(), slot.end(), [](const auto& each) { return each.has_value(); })) continue;
      written[picture] = true;
      std::vector<Bytes> bytes;
      // The bytes move out of the slots, so their memory is released after this write and not held
      // until the run ends.
      for (auto& each : slot) bytes.push_back(std::move(*each)), each.reset();
      if (auto failed = write(grouped[picture].front(), bytes, picture, date, time)) return failed;
    }
  }
  return std::nullopt;
}

// The picture of a window's view, drawn as the scene asks; called back on the main thread.
using Captured = std::function<void(Delivery)>;

// Carries what the snapshot callback needs, since capture has returned by the time it runs.
struct Capture {
  picture::Drawing drawing;
  std::string type;
  double width = 0, height = 0;
  Captured done;
};

void capture(lib::Window& window, picture::Drawing drawing, const std::string& type, Captured done) {
  GtkWidget* view = GTK_WIDGET(window.web_view());
  // The view's size is read when the snapshot is ordered. Ownership of the order passes through
  // the untyped callback argument.
  auto* order = new Capture{std::move(drawing), type, double(gtk_widget_get_allocated_width(view)),
                            double(gtk_widget_get_allocated_height(view)), std::move(done)};
  webkit_web_view_get_snapshot(
      window.web_view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes ownership back, so the order is freed on the failure path as well.
        std::unique_ptr<Capture> taken(static_cast<Capture*>(data));
        GError* failure = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &failure);
        if (!surface) {
          auto message = error::from_glib(failure);
          if (failure) g_error_free(failure);
          taken->done(message);
          return;
        }
        auto bytes = picture::draw(surface, taken->width, taken->height, taken->drawing, taken->type);
        cairo_surface_destroy(surface);
        taken->done(std::move(bytes));
      },
      order);
}

// A scale that is missing, not a number, zero or negative counts as 1.
double scale_of(const Json& scene) {
  const Json* scale = member(scene, "scale");
  return scale && scale->is_number() && scale->get<double>() > 0 ? scale->get<double>() : 1;
}

// Leaves by exception, so callers need no return after it.
[[noreturn]] void refuse(const char* key, const char* expected) {
  throw lib::bridge::ArgumentFailure{std::string("invalid args `") + key + "` for command `take_screenshot`: expected " + expected};
}

// Answers the page's call for its window's next picture. The reply is given later, from the
// snapshot's callback, unless something fails first.
void take_screenshot(lib::bridge::Call& call, lib::bridge::Dispatcher::Respond respond) {
  // Mistyped arguments are refused before the call takes a scene's turn.
  const auto error = call.args.optional<std::string>("error");
  const auto title = call.args.optional<std::string>("title");
  // Null gives nothing, so the page may leave the argument out; a list of another length or with a
  // non-number refuses the whole call.
  const auto numbers = [&call](const char* key, std::size_t count, const char* expected) -> std::optional<std::vector<double>> {
    const auto given = call.args.value(key);
    if (given.is_null()) return std::nullopt;
    if (!given.is_array() || given.size() != count) refuse(key, expected);
    std::vector<double> values;
    for (const auto& each : given) {
      if (!each.is_number()) refuse(key, expected);
      values.push_back(each.get<double>());
    }
    return values;
  };
  const auto crop = numbers("crop", 8, "8 numbers");
  const auto bar = numbers("titleBar", 3, "3 numbers");
  std::vector<picture::Mark> marks;
  // Null leaves the marks empty, while one malformed mark refuses the call.
  if (const Json given = Json::parse(call.args.value("marks").dump()); !given.is_null()) {
    if (!given.is_array()) refuse("marks", "a list of marks");
    for (const auto& each : given) {
      auto mark = picture::Mark::of(each);
      if (!mark) refuse("marks", "marks of x, y, radius and number");
      marks.push_back(mark.value());
    }
  }

  const auto reply = [respond](const std::optional<std::string>& failure) {
    respond(lib::bridge::reply_of(failure ? lib::bridge::Outcome(error::Error(*failure)) : lib::bridge::Outcome::none()));
  };
  std::optional<Json> scene;
  std::shared_ptr<Channel> sender;
  if (const auto states = shots_of(call.shell)) {
    std::lock_guard hold(states->lock);
    if (const auto found = states->running.find(call.label); found != states->running.end()) {
      // Each call uses up a turn, even one that reports an error, which keeps calls and scenes in
      // step. With two scenes the third call gets index 2, finds no scene and is turned down.
      const std::size_t index = found->second.next++;
      if (index < found->second.scenes.size()) {
        scene = found->second.scenes[index];
        sender = found->second.sender;
      }
    }
  }
  // An error reported by the page ends the waiting run through its channel. Without a waiting run
  // it is shown directly.
  if (error) {
    if (sender) sender->send(error::Error(*error));
    else tell(call.shell, *error);
    return reply(*error);
  }
  if (!scene) return reply("not a shot's window");
  auto frame = picture::frame::Frame::of(*scene, title, bar ? colour_of(Json(*bar)) : std::nullopt);
  const auto deliver = [sender, reply](Delivery delivery) {
    // The failure is copied out first, because the delivery is moved into the channel before the
    // page gets its reply.
    const std::optional<std::string> failure = delivery.ok() ? std::nullopt : std::optional(delivery.error().message);
    sender->send(std::move(delivery));
    reply(failure);
  };
  // Failures from here on go through deliver, so the run hears of them at once and does not wait
  // out its time.
  if (!frame) return deliver(frame.error());
  picture::Drawing drawing;
  drawing.frame = frame.value();
  drawing.scale = scale_of(*scene);
  drawing.crop = crop;
  drawing.marks = std::move(marks);
  lib::Window* window = call.shell.window(call.label);
  if (!window) return deliver(error::Error("the window is gone"));
  capture(*window, std::move(drawing), text_of(*scene, "type"), deliver);
}

}  // namespace

bool Which::takes(const Json& candidate) const {
  switch (kind) {
    case all: return true;
    case group: {
      const Json* groups_value = member(candidate, "groups");
      if (!groups_value || !groups_value->is_string()) return false;
      const auto& groups = groups_value->get_ref<const std::string&>();
      // The added dot keeps the match on whole parts: path "a" takes "a" and "a.b" but not "ab".
      return groups == path || groups.starts_with(path + ".");
    }
    case scenario: {
      const Json* row = member(candidate, "rowOf");
      // A member of a row answers to the row's path, so choosing the row takes its members
      // together.
      const auto found = scenarios::path_of(row ? *row : candidate);
      return found && *found == path;
    }
  }
  return false;
}

std::string Which::none_taken() const {
  switch (kind) {
    case all: return "No scenarios";
    case group: return "No scenarios in " + path;
    case scenario: return "No scenario " + path;
  }
  return "No scenarios";
}

// Groups shots into the files they end up in. A shot outside a row is a picture by itself; shots
// of a row share one when locale and theme agree too. A row of three in one locale and two themes
// gives two pictures of three shots. Pictures keep the order of their first shot.
std::vector<std::vector<Json>> pictures(const std::vector<Json>& shots) {
  std::vector<std::vector<Json>> result;
  for (const auto& shot : shots) {
    if (!member(shot, "rowOf")) {
      result.push_back({shot});
      continue;
    }
    const auto joins = [&](const std::vector<Json>& picture) {
      const Json& first = picture.front();
      return member(first, "rowOf") && first["rowOf"] == shot["rowOf"] && same(first, shot, "locale") && same(first, shot, "theme");
    };
    const auto found = std::find_if(result.begin(), result.end(), joins);
    if (found == result.end()) result.push_back({shot});
    else found->push_back(shot);
  }
  return result;
}

// Drops the keys that do not set one window apart from another, so shots differing only in crop or
// file name compare equal and share a window. A value that is no object is returned as it is,
// since erasing a key from it would throw.
Json window_scene(const Json& shot) {
  if (!shot.is_object()) return shot;
  Json scene = shot;
  for (const char* key : {"row", "name", "crop", "type", "group", "rowOf", "groups", "themes", "quality", "locales", "fileName",
                          "overwrite", "platforms", "background", "outputFolder", "fileNameOmits"}) {
    scene.erase(key);
  }
  return scene;
}

// Gathers the shots that one window can serve, as pairs of picture and shot index. If the first
// and third of three single pictures have equal window scenes, the result is {(0,0), (2,0)} and
// {(1,0)}.
std::vector<std::vector<Pair>> windows(const std::vector<std::vector<Json>>& pictures) {
  std::vector<std::vector<Pair>> result;
  std::vector<Json> scenes;
  for (std::size_t picture = 0; picture < pictures.size(); ++picture) {
    for (std::size_t shot = 0; shot < pictures[picture].size(); ++shot) {
      const Json scene = window_scene(pictures[picture][shot]);
      const auto found = std::find(scenes.begin(), scenes.end(), scene);
      if (found == scenes.end()) {
        scenes.push_back(scene);
        result.push_back({{picture, shot}});
      } else {
        // scenes and result grow together, so the position found in one is the index in the other.
        result[std::size_t(found - scenes.begin())].emplace_back(picture, shot);
      }
    }
  }
  return result;
}

// The page gets the first scene plus one crop per scene, null where there is none. The order
// matches the turns in take_screenshot, so the crop at i belongs to the call at i.
Json page_scene(const std::vector<Json>& scenes) {
  Json scene = scenes.empty() ? Json::object() : scenes.front();
  Json crops = Json::array();
  for (const auto& each : scenes) crops.push_back(member(each, "crop") ? each["crop"] : Json(nullptr));
  scene["crops"] = std::move(crops);
  return scene;
}

// Names and saves one finished picture, and returns the failure text with the scenario's name or
// nothing on success.
std::optional<std::string> write(const Json& scene, const std::vector<Bytes>& pictures, std::size_t index, const std::string& date,
                                 const std::string& time) {
  Json copy = scene;
  // For a row, the name and group come from the row itself and not from the member the scene
  // describes.
  const Json& base = member(scene, "rowOf") ? scene["rowOf"] : scene;
  // A picture without a name is numbered from 1, so index 2 gives "3".
  const std::string name = text_of(base, "name", std::to_string(index + 1));
  copy["group"] = member(base, "group") ? base["group"] : Json(nullptr);
  std::vector<std::string> omitted;
  if (const Json* omits = member(copy, "fileNameOmits"); omits && omits->is_array()) {
    for (const auto& each : *omits) {
      if (each.is_string()) omitted.push_back(each.get<std::string>());
    }
  }
  using scenarios::paths::named;
  std::string stem = text_of(copy, "fileName");
  stem = named(stem, "<theme>", text_of(copy, "theme"), omitted);
  stem = named(stem, "<platform>", text_of(copy, "platform", "macos"), omitted);
  stem = named(stem, "<locale>", text_of(copy, "locale"), omitted);
  const auto replace_all = [&stem](const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a name that itself contains the placeholder
    // cannot loop forever.
    for (std::size_t at = stem.find(from); at != std::string::npos; at = stem.find(from, at + to.size())) stem.replace(at, from.size(), to);
  };
  replace_all("<scenario>", name);
  replace_all("<group>", text_of(copy, "group"));
  replace_all("<date>", date);
  replace_all("<time>", time);
  const auto path = scenarios::paths::free_path(scenarios::paths::output_folder(copy, name), stem, copy);
  std::optional<std::string> failure;
  if (pictures.empty()) failure = "no picture";
  else if (!member(copy, "rowOf")) failure = picture::write_picture(path, pictures.front(), copy);
  else if (auto joined = picture::join(pictures, text_of(copy, "type"))) failure = picture::write_picture(path, joined.value(), copy);
  else failure = joined.error().message;
  if (failure) return "Scenario " + name + ": " + *failure;
  return std::nullopt;
}

// Takes exactly three numbers, rounded and limited to a byte: 254.6 gives 255 and -3 gives 0.
std::optional<picture::frame::Colour> colour_of(const Json& value) {
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  std::uint8_t channels[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return std::nullopt;
    const double number = value[i].get<double>();
    // NaN is handled apart because clamp would let it through and converting it to an integer is
    // undefined.
    channels[i] = std::isnan(number) ? 0 : static_cast<std::uint8_t>(std::clamp(std::round(number), 0.0, 255.0));
  }
  return picture::frame::Colour{channels[0], channels[1], channels[2]};
}

// JSON text is a valid JavaScript expression, so it can be assigned as it stands.
std::string shot_script(const Json& scene) { return "window.__LUMISORIA_SHOT__ = " + dumped(scene) + ";"; }

// Returns at once. The stop flag is cleared before the run is queued, so an earlier stop does not
// end this one.
void take(lib::Shell& shell, Which which) {
  running(shell, true);
  lib::Runtime::instance().spawn_blocking([&shell, which = std::move(which)] {
    std::optional<std::string> failure;
    try {
      failure = run(shell, which);
    } catch (const std::exception& caught) {
      failure = caught.what();
    }
    finish(shell, failure);
  });
}

void stop(lib::Shell& shell) {
  const auto states = shots_of(shell);
  if (!states) return;
  // The flag keeps further windows from opening, and the message queued below wakes a run that is
  // waiting in receive.
  states->stopped = true;
  std::lock_guard hold(states->lock);
  for (auto& [label, shot] : states->running) shot.sender->send(error::Error(stopped_text));
}

void closed(lib::Shell& shell, const std::string& label) {
  const auto states = shots_of(shell);
  if (!states) return;
  bool is_shot = false;
  {
    std::lock_guard hold(states->lock);
    is_shot = states->running.contains(label);
  }
  if (is_shot) stop(shell);
}

// Called at both ends of a run, and either call clears the stop flag. The menu item is changed on
// the main loop.
void running(lib::Shell& shell, bool is_running) {
  if (const auto states = shots_of(shell)) states->stopped = false;
  lib::on_main_loop([&shell, is_running] {
    if (const auto item = shell.states().find<StopItem>()) item->show(is_running);
  });
}

// Saves the front document window by the defaults alone, without staging a scenario. The work
// changes threads twice: loading on the pool, capturing on the main thread, writing on the pool
// again.
void current(lib::Shell& shell) {
  lib::Runtime::instance().spawn_blocking([&shell] {
    auto config = scenarios::load();
    if (!config) return lib::post_to_main_loop([&shell, message = config.error().message] { tell(shell, message); });
    Json scene = config.value().defaults;
    scenarios::shots::resolve(scene, scenarios::shots::InPlatform{"macos"});
    scenarios::shots::resolve(scene, scenarios::shots::InLocale{config.value().locales, words::language()});
    const auto path = scenarios::paths::free_path(scenarios::paths::output_folder(scene, ""), "Screenshot - Lumisoria - ", scene);
    lib::post_to_main_loop([&shell, scene, path] {
      // Looked up only now, on the main thread; with no front window nothing is captured and
      // nothing is reported.
      lib::Window* front = window::documents::front(shell);
      if (!front) return;
      picture::Drawing drawing;
      drawing.scale = scale_of(scene);
      capture(*front, drawing, text_of(scene, "type"), [&shell, scene, path](Delivery delivery) {
        if (!delivery) return tell(shell, delivery.error().message);
        // Writing goes back to the pool so that the disk does not hold up the main loop.
        lib::Runtime::instance().spawn_blocking([&shell, scene, path, bytes = std::move(delivery.value())] {
          if (auto failure = picture::write_picture(path, bytes, scene)) {
            lib::post_to_main_loop([&shell, message = *failure] { tell(shell, message); });
          }
        });
      });
    });
  });
}

// Finds the path of the previewed scenario and hands it to take, so the pictures come from the
// same run as a menu choice. For a member of a row the whole row is taken.
void preview(lib::Shell& shell) {
  lib::Runtime::instance().spawn_blocking([&shell] {
    const auto told = [&shell](std::string message) { lib::post_to_main_loop([&shell, message] { tell(shell, message); }); };
    auto config = scenarios::load();
    if (!config) return told(config.error().message);
    if (text_of(config.value().preview, "scenario").empty()) return told("No scenario in Preview");
    const auto found = scenarios::shots::previewed(config.value());
    if (!found) return told(found.error().message);
    if (!found.value()) return told("No scenario in Preview");
    const Json& scenario = *found.value();
    const Json* row = member(scenario, "rowOf");
    const auto path = scenarios::path_of(row ? *row : scenario);
    if (!path) return told("No scenario in Preview");
    take(shell, Which{Which::scenario, *path});
  });
}

// Makes the window for one run label from the manifest's window entry, with the size the scene
// asks for. It calls GTK directly, so run goes through on_main to reach it.
error::Result<lib::Window*> open(lib::Shell& shell, const std::string& label, const Json& scene) {
  lib::WindowEntry entry = shell.context().manifest.window;
  const auto size = picture::frame::page_size(scene);
  if (!size) return size.error();
  entry.label = label;
  entry.width = int(std::lround(size.value().width));
  entry.height = int(std::lround(size.value().height));
  // The manifest's minimum size is lifted so that it cannot enlarge a small scene.
  entry.min_width = entry.min_height = 0;
  // Made hidden so that the theme's colour is painted before the window first shows.
  entry.visible = false;
  lib::Window& window = shell.make_window(entry, label, {shot_script(scene)});
  if (!window.gtk()) return error::Error("the window could not be made");
  gtk_window_set_resizable(window.gtk(), FALSE);
  window::appearance::paint(window, text_of(scene, "theme") == "dark");
  window.show();
  // Comes after show, because a widget has no GdkWindow until it is realized.
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window.gtk()))) {
    // The pointer passes through, so a stray mouse does not hover the staged window.
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
    cairo_region_destroy(empty);
  }
  return &window;
}

// Tells whether the id was one of these commands. The comma returns true after starting work that
// mostly goes on in the background.
bool run_command(lib::Shell& shell, const std::string& id) {
  if (id == "takeAll") return take(shell, Which{Which::all, ""}), true;
  if (id == "takeCurrent") return current(shell), true;
  if (id == "takePreview") return preview(shell), true;
  if (id == "stopTaking") return stop(shell), true;
  // The two prefixes cannot be confused in either order: "scenarios:" has an s where "scenario:"
  // has its colon. What follows the prefix is the path, so "scenarios:a.b" takes group "a.b".
  for (const auto& [prefix, kind] : {std::pair{std::string_view("scenarios:"), Which::group}, {"scenario:", Which::scenario}}) {
    if (id.starts_with(prefix)) return take(shell, Which{kind, id.substr(prefix.size())}), true;
  }
  return false;
}

// Registered as deferred because the answer waits for WebKit's snapshot, after the handler has
// returned.
void register_commands(lib::bridge::Dispatcher& dispatcher) { dispatcher.add_deferred("take_screenshot", take_screenshot); }

}  // namespace shot::take
