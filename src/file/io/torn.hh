// Offering back the old text of a save in place that was cut off and left its file torn.
#pragma once

namespace lib {
class Shell;
}

namespace file::io {

/// Looks for torn saves in the program's keep folder once the program has started, and asks
/// about each one: putting its old text back, or keeping the file as it is with the copy left
/// where the question says.
void offer_torn_saves(lib::Shell& shell);

}  // namespace file::io
