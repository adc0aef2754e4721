// Printing what the web side prepared: a PDF, handed as it is to the printer the user chose, or
// a print page, through WebKitGTK's print operation.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "error.hh"
#include "lib/bridge/command.hh"
#include "lib/gobject_ptr.hh"
#include "lib/types.hh"

namespace view::print {

/// Paper size and page margins in points.
struct PageSetup {
  double width = 0, height = 0;
  double top = 0, right = 0, bottom = 0, left = 0;
};

/// One print page: a whole HTML file, its title, its paper and margins.
struct Job {
  std::string html;
  std::string title;
  PageSetup page;
};

/// The job the page sent; sizes must be finite, paper from 1 to 200 inches a side, margins that leave room.
error::Result<Job> job_of(const lib::bridge::Json& job);

/// The GTK page setup of paper and margins: a portrait paper size, turned for a landscape paper.
lib::GObjectPtr<GtkPageSetup> page_setup_of(const PageSetup& page);

/// Prints later jobs into this PDF file without a dialog (the tests' printer); none: ask the user.
void print_to_file(std::optional<std::string> path);

/// Prints a job in a web view of its own, with scripts off, so nothing from the document runs
/// or reaches the bridge; the dialog belongs to the window of `label`; `done` gets nothing, or
/// the failure's text.
void print(lib::Shell& shell, const std::string& label, Job job, std::function<void(std::optional<std::string>)> done);

/// Prints a PDF as it is, so that the paper shows what the PDF export shows; the dialog belongs
/// to the window of `label`; `done` gets nothing, or the failure's text.
void print_pdf(lib::Shell& shell, const std::string& label, const std::string& title, const lib::bridge::Bytes& pdf,
               std::function<void(std::optional<std::string>)> done);

/// Registers `print_page` and `print_pdf`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace view::print
