/*
 * Checks that ParseTarget splits a request target at its first '?' into a percent-decoded Path and
 * a multimap of decoded query parameters, and that it reports the raw length of the query in
 * QueryBytes.
 */
#include "http_target.h"

#include <gtest/gtest.h>

namespace {

using Params = std::multimap<std::string, std::string>;

TEST(HttpTarget, SplitsAndDecodesPathAndQuery) {
  // In the query '+' becomes a space, but in the path it stays '+'. A broken escape such as %4 or
  // %zz is kept as written, '&&' gives no pair, and only the first '=' splits ("b==" gives b and
  // "="). %00 becomes a real NUL byte.
  const struct {
    const char* target;
    const char* path;
    Params params;
  } cases[] = {
      {"/cgi/version.pl?version&prg=Quasarball",
       "/cgi/version.pl",
       {{"version", ""}, {"prg", "Quasarball"}}},
      {"/cgi/version.pl", "/cgi/version.pl", {}},
      {"/a%20b?x=1+2&y=%41%42&z=%4", "/a b", {{"x", "1 2"}, {"y", "AB"}, {"z", "%4"}}},
      {"/p+q?%zz=a%2", "/p+q", {{"%zz", "a%2"}}},
      {"/?a=1&a=2&&=3&b==", "/", {{"a", "1"}, {"a", "2"}, {"", "3"}, {"b", "="}}},
      {"?", "", {}},
      {"/x?k=%00end", "/x", {{"k", std::string("\0end", 4)}}},
  };
  for (const auto& c : cases) {
    const scores::Target parsed = scores::ParseTarget(c.target);
    EXPECT_EQ(parsed.Path, c.path) << c.target;
    EXPECT_EQ(parsed.Params, c.params) << c.target;
  }
  // QueryBytes counts the characters after '?': three for "abc" and zero when there is no '?'.
  EXPECT_EQ(scores::ParseTarget("/x?abc").QueryBytes, 3u);
  EXPECT_EQ(scores::ParseTarget("/x").QueryBytes, 0u);
}

}  // namespace
