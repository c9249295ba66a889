/*
 * Splits a request target at its first '?' into a percent-decoded path and a multimap of decoded
 * query pairs. ParseTarget cuts the query on '&' and then on the first '=' before decoding, so an
 * escaped "%26" or "%3D" stays inside its key or value. DecodePercent does the byte work for both.
 */
#include "http_target.h"

namespace scores {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::string DecodePercent(std::string_view text, bool plusIsSpace) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Two characters must follow the '%'. A trailing "%4" or "%G1" is copied as written, while
    // "%2B" becomes '+' and skips the space step below.
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return decoded;
}

Target ParseTarget(std::string_view target) {
  Target parsed;
  const size_t question = target.find('?');
  parsed.Path = DecodePercent(target.substr(0, question), false);
  if (question == std::string_view::npos) {
    return parsed;
  }
  std::string_view query = target.substr(question + 1);
  parsed.QueryBytes = query.size();
  // With <=, the last pair after the final '&' is read. "a=1&&b" gives a="1" and b="", the empty
  // pair is skipped, and repeated keys are all kept.
  for (size_t start = 0; start <= query.size();) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) {
      end = query.size();
    }
    const std::string_view pair = query.substr(start, end - start);
    if (!pair.empty()) {
      const size_t equals = pair.find('=');
      parsed.Params.emplace(DecodePercent(pair.substr(0, equals), true),
                            equals == std::string_view::npos
                                ? std::string()
                                : DecodePercent(pair.substr(equals + 1), true));
    }
    start = end + 1;
  }
  return parsed;
}

}  // namespace scores
