// TextBundle folders and the `assets` folders beside Markdown files: which file is the text,
// which pictures lie there, and the commands that make and tidy them.
#pragma once

#include <string>
#include <vector>

#include "file/io/file_error.hh"
#include "lib/bridge/command.hh"
#include "lib/types.hh"

namespace file::bundle {

/// The listing of a bundle folder, as `bundle_files` and `make_bundle` answer it.
struct Bundle {
  std::string root;                 ///< the folder, ending in "/"
  std::string text;                 ///< the name of its text file
  std::vector<std::string> assets;  ///< "assets/…" paths of its pictures, sorted byte-wise

  /// The JSON object the page receives, paths in the page's form.
  lib::bridge::Json json() const;
};

/// How deep below `assets` pictures are looked for; deeper folders are left alone.
inline constexpr int deepest = 16;

/// Which file of a bundle folder is its text: "text.md" when present, else the shortest
/// "text.*" file, else "text.md". A link counts only when it leads to a file inside the folder.
io::FileResult<std::string> text_name(const std::string& folder);

/// Appends the "/"-joined paths (beginning with `prefix`) of the files below `folder`, in
/// listing order. Hidden names are skipped; linked folders are never entered, linked files
/// count only when they lead inside `folder`, and no more than `deepest` levels are read.
void collect_assets(const std::string& folder, const std::string& prefix, std::vector<std::string>& list);

/// The listing of a bundle folder.
io::FileResult<Bundle> bundle_of(const std::string& folder);

/// `bundle_files` {path}: the listing of an existing bundle, which must have its text file.
lib::bridge::Outcome bundle_files(const lib::bridge::Args& args);
/// `make_bundle` {path, info}: makes the folder and its `assets` (writing "info.json" only
/// when there is none) and answers its listing.
lib::bridge::Outcome make_bundle(const lib::bridge::Args& args);
/// `remove_assets` {path, keep}: removes the pictures not kept, then the folders left empty.
lib::bridge::Outcome remove_assets(const lib::bridge::Args& args);
/// `assets_beside` {path, make}: the pictures in the `assets` folder beside a Markdown file.
lib::bridge::Outcome assets_beside(const lib::bridge::Args& args);

/// Registers the four bundle commands as asynchronous commands.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::bundle
