// The system's faces as fontconfig knows them, gathered once per process.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace file::fonts {

/// One face of the system font database.
struct Face {
  std::vector<std::string> families;
  bool italic = false;  ///< italic or oblique
  double weight = 400;  ///< on the OpenType scale
  bool is_monospace = false;
  std::string file;
  unsigned index = 0;  ///< within its file
};

/// Every face the fontconfig configuration makes known, ordered by file and index so that nothing
/// depends on fontconfig's own order; built on first use.
const std::vector<Face>& database();

/// The first family of the face fontconfig matches for the pattern text `name` (as `fc-match`
/// parses it), or nothing.
std::optional<std::string> matched_family(const char* name);

/// A face found by fontconfig's matching.
struct Match {
  std::string file;
  unsigned index = 0;
  bool italic = false;
};

/// The face fontconfig matches for the family, weight and style; nothing unless that face lists
/// the family, since fontconfig always answers with some face.
std::optional<Match> match(const std::string& family, unsigned weight, bool italic);

}  // namespace file::fonts
