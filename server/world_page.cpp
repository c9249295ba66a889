/*
 * Renders stored results, already in rank order, as a full HTML page or as a JSON document, both
 * following one WorldView. The HTML is built by string appends: a head with the inline style
 * sheet, a caption naming the view, navigation links and a country form that rebuild the query for
 * neighbouring views, then one table row per result and fixed notes. Text from a result or from
 * the view passes through EscapeHtml before it enters markup, and through QuoteJson before it
 * enters JSON.
 */
#include "world_page.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace scores {
namespace {

// ReplayLink appends the decimal id to this prefix; the prefix holds an ampersand, so the HTML
// page passes the whole link through EscapeHtml, while the JSON carries it unchanged.
constexpr const char* kReplayLinkStart = "/cgi/replay?prg=Quasarball&id=";

// The narrow-screen block lets a whole row fit on a small screen, and the nth-child rule picks out
// the top three ranks.
constexpr const char* kStyle = R"css(
:root { color-scheme: dark; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.45 system-ui, "DejaVu Sans", sans-serif;
  background: radial-gradient(circle at 50% -20%, #26305e, #0b0d1f 60%) fixed; color: #e8ecff; }
main { max-width: 46rem; margin: 0 auto; padding: 1.5rem 1rem 3rem; }
h1 { margin: 0; font-size: 2rem; letter-spacing: .08em; text-transform: uppercase;
  color: #8fd3ff; text-shadow: 0 0 12px #3aa0ff88; }
.sub { margin: .2rem 0 1.2rem; color: #a9b3d9; }
nav { display: flex; flex-wrap: wrap; gap: .5rem; align-items: center; margin-bottom: 1rem; }
nav a, button { padding: .45rem .9rem; border-radius: 999px; border: 1px solid #3c4a8a;
  color: #cfd8ff; background: #151a3a; text-decoration: none; font: inherit; }
nav a.on { background: #2f6fd8; border-color: #2f6fd8; color: #fff; }
form { display: flex; gap: .5rem; margin-left: auto; }
input { width: 7.5rem; padding: .45rem .7rem; border-radius: 999px; border: 1px solid #3c4a8a;
  background: #0f1330; color: #fff; font: inherit; }
table { width: 100%; border-collapse: collapse; background: #11153199; border-radius: .6rem;
  overflow: hidden; }
th, td { padding: .55rem .6rem; text-align: left; border-bottom: 1px solid #232a55; }
th { font-size: .8rem; text-transform: uppercase; letter-spacing: .06em; color: #8f9ac6;
  background: #161c42; }
td.rank, td.score, th.score { text-align: right; font-variant-numeric: tabular-nums; }
td.rank { color: #8f9ac6; width: 2.5rem; }
td.name { font-weight: 600; overflow-wrap: anywhere; }
td.score { color: #ffd66e; font-weight: 600; }
tr:nth-child(-n+3) td.rank { color: #ffd66e; }
td.date { color: #a9b3d9; white-space: nowrap; }
td.replay { text-align: center; }
td.replay a { color: #8fd3ff; text-decoration: none; }
.note a { color: #8fd3ff; }
.mark { display: inline-block; margin-left: .4rem; padding: 0 .4rem; border-radius: .3rem;
  font-size: .7rem; font-weight: 400; color: #ffb3a1; border: 1px solid #ffb3a166; }
.note { font-size: .9rem; color: #a9b3d9; }
code { color: #e8ecff; }
.empty { padding: 2rem; text-align: center; color: #a9b3d9; }
footer { margin-top: 1rem; font-size: .85rem; color: #7d87b3; }
footer a { color: #8fd3ff; }
@media (max-width: 34rem) {
  body { font-size: 15px; }
  main { padding: 1rem .5rem 2rem; }
  h1 { font-size: 1.5rem; }
  form { margin-left: 0; width: 100%; }
  input { flex: 1; }
  th, td { padding: .5rem .35rem; }
  td.date { font-size: .8rem; }
}
)css";

// Formats a Unix time as a calendar date in UTC, so 0 gives 1970-01-01; 32 bytes is ample for the
// ten characters and terminator.
std::string Date(int64_t time) {
  const std::time_t seconds = static_cast<std::time_t>(time);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d", &parts);
  return text.data();
}

// Digits in groups of three, easier to compare at a glance: 1234567 as 1,234,567.
std::string GroupedDigits(int64_t value) {
  // A comma goes in every three digits from the right, stopping before the first digit or, for a
  // negative number, before the digit after the minus: -1234 becomes -1,234, but -123 stays as it
  // is because at starts at 1 and the loop needs more than 1.
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

std::string ShownName(const std::string& name) {
  return name.empty() ? "Anonymous" : name;
}

// Builds the query link for one view, keeping the current country; separators are written as &amp;
// and the country is HTML-escaped because the link goes straight into an href attribute.
std::string ViewLink(const WorldView& view, bool lastWeek, bool all, bool json) {
  std::string link = "/cgi/version.pl?prg=Quasarball&amp;show&amp;type=0";
  if (lastWeek) {
    link += "&amp;range=week";
  }
  if (all) {
    link += "&amp;all";
  }
  if (!view.Country.empty()) {
    link += "&amp;country=" + EscapeHtml(view.Country);
  }
  if (json) {
    link += "&amp;format=json";
  }
  return link;
}

// href and label are inserted as given, so callers pass text already fit for markup; on marks the
// link for the view being shown.
std::string NavLink(const std::string& href, bool on, const char* label) {
  return "<a href=\"" + href + "\"" + (on ? " class=\"on\"" : "") + ">" + label + "</a>\n";
}

}  // namespace

std::string ReplayLink(int64_t id) {
  return std::string(kReplayLinkStart) + std::to_string(id);
}

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  // The input's length is only a lower bound, since each escaped character grows: a'b becomes
  // a&#39;b.
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string QuoteJson(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7f || c == '<' || c == '>' || c == '&') {
      // Markup characters too, so the JSON can never be read as HTML; other bytes are never
      // stored by an upload, and escaping them keeps the output valid JSON whatever the file holds.
      std::array<char, 7> code;
      std::snprintf(code.data(), code.size(), "\\u%04x", byte);
      quoted += code.data();
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string WorldPageHtml(const WorldView& view, const std::vector<StoredResult>& results) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Quasarball world high scores</title>\n<style>";
  page += kStyle;
  page +=
      "</style>\n</head>\n<body>\n<main>\n<h1>Quasarball</h1>\n<p class=\"sub\">World high scores";
  if (!view.Country.empty()) {
    page += " from " + EscapeHtml(view.Country);
  }
  page += view.LastWeek ? ", last 7 days" : ", all time";
  page += view.All ? ", verified or not" : ", verified";
  page += "</p>\n<nav>\n";
  // Each pair of links flips one setting and keeps the other: the range links carry view.All
  // through, the verification links carry view.LastWeek through, and the link matching the current
  // view is marked on.
  page += NavLink(ViewLink(view, false, view.All, false), !view.LastWeek, "All time");
  page += NavLink(ViewLink(view, true, view.All, false), view.LastWeek, "Last 7 days");
  page += NavLink(ViewLink(view, view.LastWeek, false, false), !view.All, "Verified");
  page += NavLink(ViewLink(view, view.LastWeek, true, false), view.All, "All results");
  // The form repeats the fixed parameters, plus the current range and verification choice as
  // hidden fields, so filtering by country keeps the rest of the view.
  page +=
      "<form method=\"get\" action=\"/cgi/version.pl\">"
      "<input type=\"hidden\" name=\"prg\" value=\"Quasarball\">"
      "<input type=\"hidden\" name=\"show\" value=\"\">"
      "<input type=\"hidden\" name=\"type\" value=\"0\">";
  if (view.LastWeek) {
    page += "<input type=\"hidden\" name=\"range\" value=\"week\">";
  }
  if (view.All) {
    page += "<input type=\"hidden\" name=\"all\" value=\"\">";
  }
  page +=
      "<input name=\"country\" maxlength=\"10\" pattern=\"[A-Za-z]{0,10}\" placeholder=\"Country\" "
      "aria-label=\"Country\" value=\"" +
      EscapeHtml(view.Country) + "\"><button>Filter</button></form>\n</nav>\n";
  // With no results, one line of text stands in for the table.
  if (results.empty()) {
    page += "<p class=\"empty\">No results yet.</p>\n";
  } else {
    page +=
        "<table>\n<thead><tr><th>#</th><th>Name</th><th>Country</th><th class=\"score\">Score</th>"
        "<th>Date</th><th title=\"Replay\">&#9654;</th></tr></thead>\n<tbody>\n";
    // Rank is the position in results plus one, so the caller's order is the ranking shown.
    for (size_t i = 0; i < results.size(); ++i) {
      const StoredResult& r = results[i];
      // Any verdict other than Verified gets the unverified row class and a mark beside the score.
      const bool verified = r.State == Verdict::Verified;
      page += std::string("<tr") + (verified ? "" : " class=\"unverified\"") +
              "><td class=\"rank\">" + std::to_string(i + 1) + "</td><td class=\"name\">" +
              EscapeHtml(ShownName(r.Name)) + "</td><td class=\"country\">" +
              EscapeHtml(r.Country) + "</td><td class=\"score\">" + GroupedDigits(r.Score) +
              (verified ? "" : "<span class=\"mark\">unverified</span>") +
              "</td><td class=\"date\">" + Date(r.Time) + "</td><td class=\"replay\">";
      if (r.HasReplay) {
        // A narrow column, so that a phone's screen holds the whole row.
        page += "<a href=\"" + EscapeHtml(ReplayLink(r.Id)) +
                "\" download title=\"Replay\" aria-label=\"Replay\">&#9654;</a>";
      }
      page += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
  }
  page += view.All ? "<p class=\"note\">A verified score was reached again by this service, "
                     "which re-ran the game's replay with the game's own rules. The others are "
                     "marked unverified: their replay has not come, waits its turn, or was made "
                     "by rules this service does not have.</p>\n"
                   : "<p class=\"note\">Every score here is verified: this service re-ran the "
                     "game's replay with the game's own rules and reached it again.</p>\n";
  page +=
      "<p class=\"note\">To watch a game, save its replay and play it with "
      "<code>quasarball --replay FILE</code>: Space pauses, 2 runs it at twice the speed, 4 at "
      "four times, 1 at normal speed again, and Esc leaves.</p>\n";
  page += "<footer>The best 100 results. <a href=\"" +
          ViewLink(view, view.LastWeek, view.All, true) +
          "\">As JSON</a></footer>\n</main>\n</body>\n</html>\n";
  return page;
}

std::string WorldPageJson(const WorldView& view, const std::vector<StoredResult>& results) {
  // Top-level fields: range as week or all, country as given (an empty string when unfiltered),
  // verified_only as the inverse of view.All, then the results.
  std::string json = "{\"range\":";
  json += view.LastWeek ? "\"week\"" : "\"all\"";
  json += ",\"country\":" + QuoteJson(view.Country);
  json += view.All ? ",\"verified_only\":false" : ",\"verified_only\":true";
  json += ",\"results\":[";
  for (size_t i = 0; i < results.size(); ++i) {
    const StoredResult& r = results[i];
    // A comma precedes every entry but the first, so an empty list gives "results":[].
    json += i == 0 ? "" : ",";
    // Each entry carries both the date text and the raw Unix time; replay is the link, or null
    // when the result has none.
    json += "{\"rank\":" + std::to_string(i + 1) + ",\"name\":" + QuoteJson(ShownName(r.Name)) +
            ",\"country\":" + QuoteJson(r.Country) + ",\"score\":" + std::to_string(r.Score) +
            ",\"date\":" + QuoteJson(Date(r.Time)) + ",\"time\":" + std::to_string(r.Time) +
            ",\"verified\":" + (r.State == Verdict::Verified ? "true" : "false") +
            ",\"replay\":" + (r.HasReplay ? QuoteJson(ReplayLink(r.Id)) : "null") + "}";
  }
  return json + "]}\n";
}

}  // namespace scores
