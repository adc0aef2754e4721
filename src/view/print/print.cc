/*
 * Prints either an HTML page or a finished PDF and reports the outcome through a callback. A page
 * is validated by job_of, loaded into a hidden web view, and handed to a WebKit print operation
 * once loading ends; signals then lead to finish, which answers and schedules the cleanup. A PDF
 * is spooled to a temporary file and sent as a GTK print job, with the owning object passed along
 * until the job's callback takes it back. Both routes check the same optional file destination,
 * which replaces the dialog. This is GTK work and belongs on the main thread.
 */
#include "view/print/print.hh"

#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "lib/bridge/dispatcher.hh"
#include "lib/shell.hh"
#include "lib/window.hh"

namespace view::print {

namespace {

using lib::GObjectPtr;
using lib::bridge::Json;

// Points, 72 to the inch. Both bounds are inclusive: job_of accepts a side of exactly 72 or 14400.
constexpr double smallest_side = 72;
constexpr double largest_side = 14400;

// One setting for the whole process, shared by both print routes. A page print reads it after its
// page has loaded, not when print is called.
std::optional<std::string>& file_destination() {
  static std::optional<std::string> path;
  return path;
}

// The key is checked first because reading a missing key from a const JSON object is undefined.
// Non-finite values are dropped here since comparisons with NaN are false, so NaN would pass the
// range checks in job_of.
std::optional<double> number_at(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_number()) return std::nullopt;
  const double value = object[key].get<double>();
  return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// One print in progress: the hidden window with its web view, the operation, the answer owed.
struct Printing {
  // The view is a child of this window, so destroying the window also lets go of the view.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Empty until the page has loaded; start_printing creates it.
  GObjectPtr<WebKitPrintOperation> operation;
  lib::Shell* shell = nullptr;
  std::string label;
  Job job;
  std::function<void(std::optional<std::string>)> done;
  // Lets the first answer win. WebKit emits "finished" after "failed" as well, and that later
  // success must not replace the failure.
  bool is_answered = false;
  // Set once deletion is scheduled, so that a second call to finish cannot queue a second delete.
  bool is_ending = false;

  // The flag is set before the callback runs, so a callback that leads back here does not answer
  // twice.
  void answer(std::optional<std::string> failure) {
    if (is_answered) return;
    is_answered = true;
    done(std::move(failure));
  }
  ~Printing() {
    // Whatever the operation or the view still emits must not reach a print that is gone.
    if (operation) g_signal_handlers_disconnect_by_data(operation.get(), this);
    // Needs the view alive, so it comes before the window is destroyed.
    if (view) g_signal_handlers_disconnect_by_data(view, this);
    if (window) gtk_widget_destroy(window);
  }
};

// Freed from the main loop, never inside a signal of what it owns.
void finish(Printing* printing, std::optional<std::string> failure) {
  // Answers at once but frees later. The exchange returns the old flag: false on the first call,
  // which goes on to queue the delete, and true on later ones, which stop here.
  printing->answer(std::move(failure));
  if (std::exchange(printing->is_ending, true)) return;
  g_idle_add_once([](gpointer data) { delete static_cast<Printing*>(data); }, printing);
}

// Records the failure without freeing anything; the "finished" signal that follows does that
// through on_finished.
void on_failed(WebKitPrintOperation*, GError* failure, gpointer data) {
  auto* printing = static_cast<Printing*>(data);
  printing->answer(failure && failure->message ? failure->message : "printing failed");
}

// Reports success, unless on_failed has already answered, in which case only the cleanup takes
// effect.
void on_finished(WebKitPrintOperation*, gpointer data) { finish(static_cast<Printing*>(data), std::nullopt); }

GObjectPtr<GtkPrintSettings> file_settings(const std::string& path, const std::string& title) {
  auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), "Print to File");
  lib::GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  // g_filename_to_uri accepts absolute paths only; for a relative one it returns null and no
  // output address is set.
  if (uri) gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.get(), "job-name", title.c_str());
  return settings;
}

// Runs once the page is loaded. With a file destination it prints directly and the result arrives
// through the signals. Otherwise it shows the dialog, where a cancel has to be finished by hand
// and a confirmed print again ends in the signals.
void start_printing(Printing* printing) {
  printing->operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(printing->view));
  WebKitPrintOperation* operation = printing->operation.get();
  auto setup = page_setup_of(printing->job.page);
  webkit_print_operation_set_page_setup(operation, setup.get());
  // Connected before printing begins, so that an early failure is not missed.
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), printing);
  g_signal_connect(operation, "finished", G_CALLBACK(on_finished), printing);
  if (const auto& path = file_destination()) {
    auto settings = file_settings(*path, printing->job.title);
    webkit_print_operation_set_print_settings(operation, settings.get());
    webkit_print_operation_print(operation);
    return;
  }
  auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_settings_new());
  gtk_print_settings_set(settings.get(), "job-name", printing->job.title.c_str());
  webkit_print_operation_set_print_settings(operation, settings.get());
  // The window that asked may have closed while the page loaded; the dialog then stands alone.
  lib::Window* window = printing->shell->window(printing->label);
  // The dialog's own loop runs until the user chose; a cancelled dialog prints nothing and is no failure.
  if (webkit_print_operation_run_dialog(operation, window ? window->gtk() : nullptr) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    finish(printing, std::nullopt);
  }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // The signal also fires when a load starts and commits; the page is complete only at this event.
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Disconnects itself so that another load in the same view cannot start a second print.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  start_printing(static_cast<Printing*>(data));
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError* failure, gpointer data) {
  // WebKit reports a load as finished even after it failed. Without this, on_load_changed would
  // start printing a page that is already being given up.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  finish(static_cast<Printing*>(data), failure && failure->message ? failure->message : "the print page did not load");
  // TRUE marks the failure as handled and keeps WebKit from loading its own error page into the
  // view.
  return TRUE;
}

// Drops the load handler so no print starts from a dead page, and itself so the end is handled
// once. If an answer was already given, the message is ignored.
void on_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_process_gone), data);
  finish(static_cast<Printing*>(data), "the print page's web process ended");
}

// The view shows the page it was given and follows no link away from it.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The address under which print loads its HTML, so the page's own load gets through.
    if (uri && std::string_view(uri) == "about:blank") return FALSE;
  }
  // Reached by navigation to any other address and by requests for a new window.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// One PDF on its way to a printer: the spooled file, removed once the job is done.
struct PdfPrinting {
  // Empty until the temporary file exists, so the destructor has nothing to remove if creating it
  // failed.
  std::string file;
  std::function<void(std::optional<std::string>)> done;
  ~PdfPrinting() {
    if (!file.empty()) g_remove(file.c_str());
  }
};

void on_pdf_sent(GtkPrintJob*, gpointer data, const GError* failure) {
  // Takes back the ownership that send_pdf released; the spooled file is removed when this
  // returns, after the answer.
  std::unique_ptr<PdfPrinting> printing(static_cast<PdfPrinting*>(data));
  printing->done(failure ? std::optional<std::string>(failure->message ? failure->message : "printing failed") : std::nullopt);
}

// The printer of the file backend, for the tests' printer.
GtkPrinter* file_printer() {
  // Filled in before the enumeration returns, because the final TRUE makes it wait for all
  // printers. The callback adds a reference that the caller must adopt, and its TRUE stops the
  // search at the first match. Null when none matches.
  GtkPrinter* found = nullptr;
  gtk_enumerate_printers(
      [](GtkPrinter* printer, gpointer data) -> gboolean {
        // Only the file backend's printer: another virtual printer (lpr) would send the job on.
        const std::string_view backend = G_OBJECT_TYPE_NAME(gtk_printer_get_backend(printer));
        if (backend != "GtkPrintBackendFile" || !gtk_printer_accepts_pdf(printer)) return FALSE;
        *static_cast<GtkPrinter**>(data) = GTK_PRINTER(g_object_ref(printer));
        return TRUE;
      },
      &found, nullptr, TRUE);
  return found;
}

// Sends the spooled PDF to a printer; the PDF goes as it is, so the printer must take PDF.
void send_pdf(std::unique_ptr<PdfPrinting> printing, const std::string& title, GtkPrinter* printer, GtkPrintSettings* settings,
              GtkPageSetup* setup) {
  // On this and the other early returns the unique_ptr still owns the print, so the spooled file
  // is removed after the answer.
  if (!gtk_printer_accepts_pdf(printer)) return printing->done("the printer does not take PDF");
  auto job = GObjectPtr<GtkPrintJob>::adopt(gtk_print_job_new(title.c_str(), printer, settings, setup));
  GError* failure = nullptr;
  if (!gtk_print_job_set_source_file(job.get(), printing->file.c_str(), &failure)) {
    // Copied before the error is cleared, since the message belongs to the error.
    std::string text = failure && failure->message ? failure->message : "the PDF could not be spooled";
    g_clear_error(&failure);
    return printing->done(text);
  }
  // The job holds itself until it is sent; the callback frees the printing.
  gtk_print_job_send(job.get(), on_pdf_sent, printing.release(), nullptr);
}

}  // namespace

// Spools first and chooses the printer second. The owning object is created before anything can
// fail, so each early return gives one answer and cleans up what exists by then.
void print_pdf(lib::Shell& shell, const std::string& label, const std::string& title, const lib::bridge::Bytes& pdf,
               std::function<void(std::optional<std::string>)> done) {
  auto printing = std::make_unique<PdfPrinting>();
  printing->done = std::move(done);
  gchar* spooled = nullptr;
  GError* failure = nullptr;
  // Creates a new file with the X's replaced and returns it open. The name is allocated by GLib
  // and freed once copied.
  const int fd = g_file_open_tmp("lumisoria-print-XXXXXX.pdf", &spooled, &failure);
  if (fd < 0) {
    std::string text = failure && failure->message ? failure->message : "the PDF could not be spooled";
    g_clear_error(&failure);
    return printing->done(text);
  }
  // Set before writing, so that a failed write also removes the file.
  printing->file = spooled;
  g_free(spooled);
  // An error (-1) and a count below the full size both count as failure; the cast keeps the
  // comparison signed.
  const bool is_written = write(fd, pdf.data(), pdf.size()) == static_cast<ssize_t>(pdf.size());
  close(fd);
  if (!is_written) return printing->done("the PDF could not be spooled");
  if (const auto& path = file_destination()) {
    auto printer = GObjectPtr<GtkPrinter>::adopt(file_printer());
    if (!printer) return printing->done("no printer prints to a file");
    auto settings = file_settings(*path, title);
    // Left at its defaults, as the PDF carries its own page sizes.
    auto setup = GObjectPtr<GtkPageSetup>::adopt(gtk_page_setup_new());
    return send_pdf(std::move(printing), title, printer.get(), settings.get(), setup.get());
  }
  lib::Window* window = shell.window(label);
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, window ? GTK_WINDOW(window->gtk()) : nullptr);
  GtkPrintUnixDialog* chooser = GTK_PRINT_UNIX_DIALOG(dialog);
  // The PDF is the document's own layout: only printers that take it are offered, and a file is
  // written as PDF.
  gtk_print_unix_dialog_set_manual_capabilities(chooser, GTK_PRINT_CAPABILITY_GENERATE_PDF);
  gtk_print_unix_dialog_set_embed_page_setup(chooser, FALSE);
  auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_settings_new());
  gtk_print_settings_set(settings.get(), "job-name", title.c_str());
  gtk_print_unix_dialog_set_settings(chooser, settings.get());
  // The dialog's own loop runs until the user chose; a cancelled dialog prints nothing and is no failure.
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  // Anything but OK counts as cancelled, including closing the dialog.
  if (response != GTK_RESPONSE_OK) {
    gtk_widget_destroy(dialog);
    return printing->done(std::nullopt);
  }
  // The selected printer and the page setup still belong to the dialog, so each gets its own
  // reference before the dialog is destroyed. The settings come back as a new object and are
  // adopted without one.
  auto printer = GObjectPtr<GtkPrinter>::adopt(GTK_PRINTER(g_object_ref(gtk_print_unix_dialog_get_selected_printer(chooser))));
  auto chosen = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_unix_dialog_get_settings(chooser));
  auto setup = GObjectPtr<GtkPageSetup>::adopt(GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(chooser))));
  gtk_widget_destroy(dialog);
  send_pdf(std::move(printing), title, printer.get(), chosen.get(), setup.get());
}

// Turns untrusted-shaped JSON into a checked job: the HTML must be a string, while a missing or
// non-text title becomes empty. Paper and margins have no defaults, so a single absent number
// fails the job.
error::Result<Job> job_of(const Json& job) {
  if (!job.is_object() || !job.contains("html") || !job["html"].is_string()) return error::Error("the print page is missing");
  Job out;
  out.html = job["html"].get<std::string>();
  out.title = job.contains("title") && job["title"].is_string() ? job["title"].get<std::string>() : "";
  // A missing object becomes null, for which number_at returns none, so it ends in the same error
  // as a bad size.
  const Json paper = job.contains("paper") ? job["paper"] : Json();
  const Json margins = job.contains("margins") ? job["margins"] : Json();
  const auto width = number_at(paper, "width");
  const auto height = number_at(paper, "height");
  if (!width || !height || *width < smallest_side || *height < smallest_side || *width > largest_side || *height > largest_side) {
    return error::Error("the paper size is not one a page can have");
  }
  const auto top = number_at(margins, "top"), right = number_at(margins, "right");
  const auto bottom = number_at(margins, "bottom"), left = number_at(margins, "left");
  // Negative margins are refused one by one, because a negative left could otherwise offset an
  // oversized right. Sums must stay below the side: on a width of 595, margins of 300 and 295 add
  // up to 595 and are rejected.
  if (!top || !right || !bottom || !left || *top < 0 || *right < 0 || *bottom < 0 || *left < 0 || *left + *right >= *width ||
      *top + *bottom >= *height) {
    return error::Error("the page margins leave no room for text");
  }
  out.page = PageSetup{*width, *height, *top, *right, *bottom, *left};
  return out;
}

// GTK describes paper upright and turns it by orientation. A page of 842 by 595 becomes paper of
// 595 by 842 set to landscape, which reads as 842 wide again; passing 842 by 595 with landscape
// would turn it twice. Equal sides count as portrait.
GObjectPtr<GtkPageSetup> page_setup_of(const PageSetup& page) {
  auto setup = GObjectPtr<GtkPageSetup>::adopt(gtk_page_setup_new());
  const bool is_landscape = page.width > page.height;
  const double narrow = std::min(page.width, page.height);
  const double tall = std::max(page.width, page.height);
  GtkPaperSize* paper = gtk_paper_size_new_custom("lumisoria", "Document", narrow, tall, GTK_UNIT_POINTS);
  gtk_page_setup_set_paper_size(setup.get(), paper);
  // The page setup keeps its own copy of the paper size, so this one is freed here.
  gtk_paper_size_free(paper);
  gtk_page_setup_set_orientation(setup.get(), is_landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  // Margins are those of the page as it is read, whichever way the paper is turned.
  gtk_page_setup_set_top_margin(setup.get(), page.top, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup.get(), page.right, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup.get(), page.bottom, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(setup.get(), page.left, GTK_UNIT_POINTS);
  return setup;
}

void print_to_file(std::optional<std::string> path) { file_destination() = std::move(path); }

// Returns once loading has begun; the outcome comes later through done. The Printing object is
// owned by no variable after this: the signal handlers carry it, and finish schedules its
// deletion.
void print(lib::Shell& shell, const std::string& label, Job job, std::function<void(std::optional<std::string>)> done) {
  auto* printing = new Printing;
  printing->shell = &shell;
  printing->label = label;
  printing->job = std::move(job);
  printing->done = std::move(done);
  // Given to the view at construction, so scripts are already off when the page loads.
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), FALSE);
  webkit_settings_set_enable_javascript_markup(settings.get(), FALSE);
  webkit_settings_set_auto_load_images(settings.get(), TRUE);
  printing->view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(), "settings", settings.get(), nullptr));
  // An offscreen window lets the view be shown and laid out without anything appearing to the
  // user. Adding the view to it takes over the view's floating reference.
  printing->window = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(printing->window), 800, 600);
  gtk_container_add(GTK_CONTAINER(printing->window), GTK_WIDGET(printing->view));
  gtk_widget_show_all(printing->window);
  g_signal_connect(printing->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(printing->view, "load-changed", G_CALLBACK(on_load_changed), printing);
  g_signal_connect(printing->view, "load-failed", G_CALLBACK(on_load_failed), printing);
  g_signal_connect(printing->view, "web-process-terminated", G_CALLBACK(on_process_gone), printing);
  // Comes last, so all handlers are in place before the first load event.
  webkit_web_view_load_html(printing->view, printing->job.html.c_str(), "about:blank");
}

// The percent-encoded title header, or the fallback when it is absent or not UTF-8.
std::string title_header(const lib::bridge::Args& args) {
  const auto header = args.header("title");
  if (!header) return "";
  // Gives null for a malformed escape, which ends as an empty title. "%C3%A9" decodes to é, while
  // a lone "%E9" decodes to a byte that is not UTF-8 and also gives an empty title.
  lib::GCharPtr title(g_uri_unescape_string(header->c_str(), nullptr));
  return title && g_utf8_validate(title.get(), -1, nullptr) ? std::string(title.get()) : "";
}

// Both commands are deferred: the handler may return before the print ends, so the callback holds
// its own copy of respond. Bad input and a missing window are answered right away, before any
// printing object is made.
void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_deferred("print_pdf", [](lib::bridge::Call& call, lib::bridge::Dispatcher::Respond respond) {
    const auto& pdf = call.args.body();
    // The length is tested first so that the five-byte view never reaches past a shorter body.
    if (pdf.size() < 5 || std::string_view(reinterpret_cast<const char*>(pdf.data()), 5) != "%PDF-") {
      return respond(lib::bridge::reply_of(error::Error("the print is not a PDF")));
    }
    if (!call.shell.window(call.label)) return respond(lib::bridge::reply_of(error::Error("the window " + call.label + " is gone")));
    print_pdf(call.shell, call.label, title_header(call.args), pdf, [respond](std::optional<std::string> failure) {
      respond(lib::bridge::reply_of(failure ? lib::bridge::Outcome(error::Error(*failure)) : lib::bridge::Outcome::none()));
    });
  });
  dispatcher.add_deferred("print_page", [](lib::bridge::Call& call, lib::bridge::Dispatcher::Respond respond) {
    // Validated before the window lookup, so a malformed job reports its own error even if the
    // window is gone.
    auto job = job_of(call.args.any("job"));
    if (!job) return respond(lib::bridge::reply_of(job.error()));
    if (!call.shell.window(call.label)) return respond(lib::bridge::reply_of(error::Error("the window " + call.label + " is gone")));
    print(call.shell, call.label, std::move(job.value()), [respond](std::optional<std::string> failure) {
      respond(lib::bridge::reply_of(failure ? lib::bridge::Outcome(error::Error(*failure)) : lib::bridge::Outcome::none()));
    });
  });
}

}  // namespace view::print
