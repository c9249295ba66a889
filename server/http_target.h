// A request target ("/cgi/version.pl?prg=Quasarball&hs&inf=...") taken apart: the path, and the
// query's keys and values, percent-decoded ('+' is a space in the query). A key without '=' has
// an empty value. Malformed escapes are kept as they are.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace scores {

struct Target {
  std::string Path;
  std::multimap<std::string, std::string> Params;
  size_t QueryBytes = 0;  // length of the raw query, after '?'
};

std::string DecodePercent(std::string_view text, bool plusIsSpace);
Target ParseTarget(std::string_view target);

}  // namespace scores
