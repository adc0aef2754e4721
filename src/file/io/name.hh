// Free names: a stem no file of a format has yet in a folder, for the save dialog to propose.
#pragma once

#include <functional>
#include <string>

#include "lib/bridge/command.hh"

namespace file::io::name {

/// The first stem that `is_taken` refuses not: the stem itself, else its base numbered on from
/// 2 ("Untitled 2"), or on from its own number plus one when it ends in a space and a number of
/// at least 2 ("Untitled 2" gives "Untitled 3").
std::string free_in(const std::string& stem, const std::function<bool(const std::string&)>& is_taken);

/// `free_name` {directory, stem, extension}: the first stem whose file, the stem and "." and the
/// extension in the directory, does not exist.
lib::bridge::Outcome free_name(const lib::bridge::Args& args);

}  // namespace file::io::name
