// The user's preferred locales as the system reports them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace words {

/// Reads one environment variable; null when it is not set.
using Variable = std::function<const char*(const char*)>;

/// The locale tags of the preferred languages from the environment, most preferred first: the
/// LANGUAGE list, then the locale of messages (LC_ALL, else LC_MESSAGES, else LANG). Tags come in
/// the "ja-JP" form, without codeset or modifier, each once; "C" and "POSIX" are left out.
std::vector<std::string> locale_tags(const Variable& variable);

/// `locale_tags` of this process's environment.
std::vector<std::string> system_locales();

}  // namespace words
