// The service's rules without a socket: a real store in a temporary file, the clock in the
// test's hands.
#include "scores_service.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "online/record_codec.h"
#include "scores_process.h"
#include "sqlite_store.h"

namespace {

using scores::ScoresReply;
using scores_test::TempFolder;

// A fixed starting clock. Tests move now_ forward by hand, so expiries and minute windows fall at
// exact offsets from it, and stored times can be compared exactly.
constexpr int64_t kStart = 1'800'000'000;

// The service runs over a real SqliteStore in a temporary file, with no socket. Requests are built
// by hand, and the store can be read or written directly, which bypasses the service's limits.
class ScoresServiceTest : public testing::Test {
 protected:
  // Splits the query on '&' into Params, giving a bare key such as "version" an empty value;
  // nothing is percent-decoded. QueryBytes is the raw length, and the address is hashed by
  // service_, so tests pass plain strings and different strings count as different addresses.
  ScoresReply Get(const std::string& query, const std::string& address = "127.0.0.2") {
    scores::ScoresRequest request;
    request.Path = scores::kScoresPath;
    request.QueryBytes = query.size();
    // Trace for "version&prg=Quasarball" (22 bytes): the first pass takes "version" with an empty
    // value. The second takes "prg=Quasarball" up to byte 22, and start becomes 23, which ends the
    // loop. The "<=" means an empty query still yields one empty key.
    for (size_t start = 0; start <= query.size();) {
      // When no '&' remains, npos is clamped to the query's length, so the last pair runs to the
      // end.
      const size_t end = std::min(query.find('&', start), query.size());
      const std::string pair = query.substr(start, end - start);
      const size_t equals = pair.find('=');
      request.Params.emplace(pair.substr(0, equals),
                             equals == std::string::npos ? "" : pair.substr(equals + 1));
      start = end + 1;
    }
    request.Address = service_.HashAddress(address);
    // Time moves only when a test changes now_.
    request.Now = now_;
    return service_.Handle(request);
  }

  // Takes the fifth '|' field of the version reply. For "OK|quasarball-scores|1|Break them
  // all!|T|", the four bars skipped leave it at T. Each call is a request from that address and
  // counts towards its limit.
  std::string Token(const std::string& address = "127.0.0.2") {
    const ScoresReply reply = Get("version&prg=Quasarball", address);
    EXPECT_EQ(reply.Status, 200);
    const std::string& body = reply.Body;
    size_t at = 0;
    for (int field = 0; field < 4; ++field) {
      at = body.find('|', at) + 1;
    }
    return body.substr(at, body.find('|', at) - at);
  }

  // Encodes the record exactly as given, so tests can send malformed records that
  // BuildResultRecord would never make.
  ScoresReply UploadRecord(const std::string& record, const std::string& address = "127.0.0.2") {
    return Get("hs&prg=Quasarball&inf=" + EncodeRecord(record), address);
  }

  // Each upload fetches a fresh token first, so it costs two requests from the address.
  ScoresReply Upload(const std::string& name, int32_t score, const std::string& country,
                     const std::string& address = "127.0.0.2") {
    return UploadRecord(BuildResultRecord(name, score, Token(address), country), address);
  }

  // Reads straight from the store, so it adds to no request count. The query asks for any time,
  // any country and up to 1000 results, verified or not, best first.
  std::vector<scores::StoredResult> Stored() { return store_->BestResults({0, "", 1000}); }

  TempFolder folder_;
  // folder_ is declared first and store_ before service_, because members are built in declaration
  // order: the store needs the folder's path, and the service holds the store.
  std::unique_ptr<scores::SqliteStore> store_ =
      std::make_unique<scores::SqliteStore>(folder_.File("scores.sqlite"));
  scores::ScoresService service_{*store_, {}};
  int64_t now_ = kStart;
};

TEST_F(ScoresServiceTest, VersionReplyCarriesAFreshTokenAsItsFifthField) {
  const ScoresReply reply = Get("version&prg=Quasarball");
  EXPECT_EQ(reply.Status, 200);
  ASSERT_TRUE(reply.Body.starts_with("OK|quasarball-scores|1|Break them all!|")) << reply.Body;
  ASSERT_TRUE(reply.Body.ends_with("|"));
  const std::string first = Token();
  const std::string second = Token();
  // A token is 16 characters, all from the record alphabet, and each version request issues a new
  // one.
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.find_first_not_of(kRecordLetters), std::string::npos) << first;
  EXPECT_NE(first, second);
}

TEST_F(ScoresServiceTest, StoresAnAcceptedResult) {
  const ScoresReply reply = Upload("Bob", 500, "UK");
  EXPECT_EQ(reply.Status, 200) << reply.Body;
  EXPECT_EQ(reply.Body, "OK");
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Name, "Bob");
  EXPECT_EQ(stored[0].Country, "UK");
  EXPECT_EQ(stored[0].Score, 500);
  EXPECT_EQ(stored[0].Time, kStart);
}

TEST_F(ScoresServiceTest, AcceptsTheEdgesOfEachValue) {
  // Empty name and country with score 0, then ten-letter name and country with the highest score
  // of 100000000: all four edges are accepted.
  EXPECT_EQ(Upload("", 0, "").Status, 200);
  EXPECT_EQ(Upload("AbcdefghiJ", 100000000, "Neverlandx").Status, 200);
  EXPECT_EQ(Stored().size(), 2u);
  for (const scores::StoredResult& result : Stored()) {
    // Verified so that the default view, without &all, lists them.
    store_->SetVerdict(result.Id, scores::Verdict::Verified);
  }
  const ScoresReply json = Get("prg=Quasarball&show&type=0&format=json");
  // An empty name is shown as Anonymous, while an empty country stays empty.
  EXPECT_NE(json.Body.find("\"name\":\"Anonymous\",\"country\":\"\",\"score\":0"),
            std::string::npos)
      << json.Body;
  const std::string html = Get("prg=Quasarball&show&type=0").Body;
  // The HTML page groups digits with commas: 100000000 shows as 100,000,000.
  EXPECT_NE(html.find("<td class=\"score\">100,000,000</td>"), std::string::npos);
  EXPECT_NE(html.find(">Anonymous<"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"score\">0</td>"), std::string::npos);
}

TEST_F(ScoresServiceTest, RefusesMalformedUploadsAndStoresNothing) {
  struct Case {
    const char* why;
    std::string name, score, key, country;
  };
  const Case cases[] = {
      {"markup in the name", "<script>", "500", "Q", "UK"},
      {"digits in the name", "Bob1", "500", "Q", "UK"},
      {"eleven letters", "Abcdefghijk", "500", "Q", "UK"},
      {"a space in the name", "Bo b", "500", "Q", "UK"},
      {"a letter beyond ASCII",
       "B\xc3\xb6"
       "b",
       "500", "Q", "UK"},
      {"markup in the country", "Bob", "500", "Q", "<b>"},
      {"eleven-letter country", "Bob", "500", "Q", "Abcdefghijk"},
      {"a plus sign", "Bob", "+500", "Q", "UK"},
      {"a minus sign", "Bob", "-500", "Q", "UK"},
      {"twenty digits", "Bob", "12345678901234567890", "Q", "UK"},
      {"over the highest score", "Bob", "100000001", "Q", "UK"},
      {"no score", "Bob", "", "Q", "UK"},
      {"a fraction", "Bob", "5.5", "Q", "UK"},
      {"another key", "Bob", "500", "R", "UK"},
      {"a longer key", "Bob", "500", "QQ", "UK"},
  };
  for (const Case& c : cases) {
    // Each case changes one field of an otherwise good record, with key Q and a fresh token.
    std::string record = "type=0|name=" + c.name + "|score=" + c.score + "|key=" + c.key +
                         "|p=" + Token() + "|add=" + c.country + "|z=";
    // The record is padded with '0' after z= until its length is a multiple of five.
    while (record.size() % 5 != 0) {
      record += '0';
    }
    const ScoresReply reply = UploadRecord(record);
    EXPECT_EQ(reply.Status, 400) << c.why;
    // Each refusal body is exactly one line, ending in its only newline.
    EXPECT_TRUE(reply.Body.ends_with("\n") && reply.Body.find('\n') == reply.Body.size() - 1)
        << c.why << ": " << reply.Body;
    // Each case costs a token request and an upload. Fifteen uploads in one minute would pass the
    // ten-per-minute upload limit that LimitsUploadsAndRequestsPerAddressAndMinute shows, so each
    // case runs in a fresh window.
    now_ += 60;  // keeps the upload limit out of the way
  }
  // A good record in every way except type=1.
  const std::string typeOne = "type=1|name=Bob|score=500|key=Q|p=" + Token() + "|add=UK|z=0";
  EXPECT_EQ(UploadRecord(typeOne).Status, 400);
  EXPECT_EQ(Get("hs&prg=Quasarball&inf=GC2VI").Status, 400);  // I is not one of the letters
  EXPECT_EQ(Get("hs&prg=Quasarball&inf=GC2").Status, 400);    // not whole bytes
  // A record cut off after the name.
  EXPECT_EQ(Get("hs&prg=Quasarball&inf=" + EncodeRecord("type=0|name=Bob")).Status, 400);
  // An upload with no inf at all.
  EXPECT_EQ(Get("hs&prg=Quasarball").Status, 400);
  // Nothing was stored, even for the refused uploads that carried a fresh token.
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ScoresServiceTest, ATokenIsGoodOnceAndForTenMinutes) {
  EXPECT_EQ(UploadRecord(BuildResultRecord("Bob", 1, "ABCDEFGHJKLMNPQR", "UK")).Status, 400)
      << "never issued";
  EXPECT_EQ(UploadRecord(BuildResultRecord("Bob", 2, "", "UK")).Status, 400) << "empty";

  const std::string token = Token();
  EXPECT_EQ(UploadRecord(BuildResultRecord("Bob", 3, token, "UK")).Status, 200);
  EXPECT_EQ(UploadRecord(BuildResultRecord("Bob", 4, token, "UK")).Status, 400) << "reused";

  // Both tokens are issued at kStart. One is spent at kStart+599 and accepted; the other is tried
  // at kStart+600 and refused, so a token lives 600 seconds, with the last second excluded.
  const std::string late = Token();
  const std::string inTime = Token();
  now_ += 10 * 60 - 1;
  EXPECT_EQ(UploadRecord(BuildResultRecord("Bob", 5, inTime, "UK")).Status, 200);
  now_ += 1;
  EXPECT_EQ(UploadRecord(BuildResultRecord("Bob", 6, late, "UK")).Status, 400) << "expired";

  std::vector<int64_t> scores;
  for (const auto& r : Stored()) {
    scores.push_back(r.Score);
  }
  // Listed best first, 5 before 3; scores 1, 2, 4 and 6 were refused and never stored.
  EXPECT_EQ(scores, (std::vector<int64_t>{5, 3}));
}

TEST_F(ScoresServiceTest, TheSameResultFromOneAddressWithinAMinuteIsStoredOnce) {
  EXPECT_EQ(Upload("Bob", 500, "UK").Status, 200);
  now_ += 59;
  // The repeat still gets 200 and "OK", though nothing new is stored.
  EXPECT_EQ(Upload("Bob", 500, "UK").Status, 200);
  EXPECT_EQ(Stored().size(), 1u);
  // Both of these are at kStart+59, yet each is stored, because it differs from the first result
  // in address or score.
  EXPECT_EQ(Upload("Bob", 500, "UK", "127.0.0.3").Status, 200) << "another address";
  EXPECT_EQ(Upload("Bob", 501, "UK").Status, 200) << "another score";
  EXPECT_EQ(Stored().size(), 3u);
  now_ += 1;
  // At kStart+60 the same result from the same address counts as new again.
  EXPECT_EQ(Upload("Bob", 500, "UK").Status, 200);
  EXPECT_EQ(Stored().size(), 4u);
}

TEST_F(ScoresServiceTest, LimitsUploadsAndRequestsPerAddressAndMinute) {
  // Ten uploads in the same minute are all accepted.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(Upload("Bob", i, "UK").Status, 200) << i;
  }
  const std::string token = Token();
  // The eleventh upload is refused before its token is spent, so the same token is still good a
  // minute later.
  EXPECT_EQ(UploadRecord(BuildResultRecord("Bob", 10, token, "UK")).Status, 429);
  EXPECT_EQ(Upload("Bob", 11, "UK", "127.0.0.3").Status, 200) << "another address";
  // 22 requests so far from the first address (ten pairs, a version, the refused upload);
  // the 120th is still served.
  for (int i = 22; i < 120; ++i) {
    // After this loop the address has made 120 requests in the minute.
    ASSERT_EQ(Get("prg=Quasarball&show&type=0").Status, 200) << i;
  }
  EXPECT_EQ(Get("prg=Quasarball&show&type=0").Status, 429);
  // A version request counts against the same request limit as a page.
  EXPECT_EQ(Get("version&prg=Quasarball").Status, 429);
  now_ += 60;
  // A new minute opens fresh upload and request windows, and the token, issued at kStart, is
  // within its 600 seconds.
  EXPECT_EQ(UploadRecord(BuildResultRecord("Bob", 12, token, "UK")).Status, 200);
  // 12 stored: the ten, the one from the other address, and this one.
  EXPECT_EQ(Stored().size(), 12u);
}

TEST_F(ScoresServiceTest, RefusesOtherRequests) {
  // Other program names, a request that is neither version, hs nor show, type other than 0, a
  // country with a digit, and a range other than week are all refused with 400.
  EXPECT_EQ(Get("version&prg=Other").Status, 400);
  EXPECT_EQ(Get("version").Status, 400);
  EXPECT_EQ(Get("prg=Quasarball").Status, 400);
  EXPECT_EQ(Get("prg=Quasarball&show&type=1").Status, 400);
  EXPECT_EQ(Get("prg=Quasarball&show&type=0&country=U1").Status, 400);
  EXPECT_EQ(Get("prg=Quasarball&show&type=0&range=year").Status, 400);
  scores::ScoresRequest elsewhere;
  elsewhere.Path = "/index.html";
  EXPECT_EQ(service_.Handle(elsewhere).Status, 404);
  scores::ScoresRequest tooLong;
  tooLong.Path = scores::kScoresPath;
  tooLong.Params.emplace("version", "");
  tooLong.Params.emplace("prg", "Quasarball");
  // One byte over 8 KiB is refused with 414 even though its parameters are valid, since QueryBytes
  // is what is measured.
  tooLong.QueryBytes = 8 * 1024 + 1;
  EXPECT_EQ(service_.Handle(tooLong).Status, 414);
}

TEST_F(ScoresServiceTest, WorldPageRanksByScoreThenTimeAndFiltersByWeekAndCountry) {
  const auto add = [&](const char* name, int64_t score, const char* country, int64_t time) {
    // Written straight to the store, so none of these has a verdict, and the default view lists
    // none of them.
    store_->AddResult({name, country, score, time, "x"});
  };
  // Old is eight days back, outside range=week. Early and Later share a score, and Early is older,
  // so it ranks first.
  add("Old", 900, "UK", kStart - 8 * 24 * 3600);
  add("Later", 500, "FR", kStart - 60);
  add("Early", 500, "UK", kStart - 120);
  add("Low", 100, "UK", kStart);
  const auto names = [&](const std::string& query) {
    std::vector<std::string> found;
    const std::string body = Get("prg=Quasarball&show&type=0&format=json" + query).Body;
    EXPECT_EQ(body.find("\"verified\":true"), std::string::npos) << body;
    for (size_t at = body.find("\"name\":\""); at != std::string::npos;
         at = body.find("\"name\":\"", at + 1)) {
      // at + 8 skips the eight characters of "name":" to reach the name itself.
      found.push_back(body.substr(at + 8, body.find('"', at + 8) - at - 8));
    }
    return found;
  };
  // None is verified: the default view lists none, and all results list them all.
  EXPECT_EQ(names(""), std::vector<std::string>{});
  EXPECT_EQ(names("&all"), (std::vector<std::string>{"Old", "Early", "Later", "Low"}));
  EXPECT_EQ(names("&all&range=week"), (std::vector<std::string>{"Early", "Later", "Low"}));
  EXPECT_EQ(names("&all&country=UK"), (std::vector<std::string>{"Old", "Early", "Low"}));
  EXPECT_EQ(names("&all&country=UK&range=week"), (std::vector<std::string>{"Early", "Low"}));

  const ScoresReply html = Get("prg=Quasarball&show&type=0&range=week&all");
  // Without format=json the page is HTML.
  EXPECT_EQ(html.ContentType, "text/html; charset=utf-8");
  EXPECT_LT(html.Body.find(">Early<"), html.Body.find(">Later<"));
  EXPECT_EQ(html.Body.find(">Old<"), std::string::npos);
  EXPECT_EQ(html.Body.find("<script"), std::string::npos);
}

// A world page asked for again is the same page until a result is stored, gets its replay or its
// verdict: each of those shows at once, in every view.
TEST_F(ScoresServiceTest, WorldPagesShowEveryWriteAtOnce) {
  const auto page = [&](const std::string& query) {
    return Get("prg=Quasarball&show&type=0&format=json" + query).Body;
  };
  const auto lists = [&](const std::string& query, const std::string& text) {
    return page(query).find(text) != std::string::npos;
  };
  EXPECT_FALSE(lists("&all", "\"Ann\""));
  // Asking twice with no write in between gives an identical page.
  EXPECT_EQ(page("&all"), page("&all"));
  // Ann waits for a replay under TOKEN until kStart+600.
  store_->AddResult({"Ann", "SE", 700, kStart, "x", "TOKEN", kStart + 600});
  EXPECT_TRUE(lists("&all", "\"Ann\""));
  EXPECT_TRUE(lists("&all&country=SE", "\"Ann\""));
  EXPECT_FALSE(lists("&all&country=UK", "\"Ann\""));
  // The default view lists only verified results, and Ann has no verdict yet.
  EXPECT_FALSE(lists("", "\"Ann\""));
  EXPECT_FALSE(lists("&all", "\"replay\":\"/cgi"));
  // Attached at kStart+1, before the deadline of kStart+600.
  const scores::ReplayAttach attached = store_->AttachReplay("TOKEN", kStart + 1, "r");
  ASSERT_EQ(attached.Outcome, scores::ReplayAttach::Attached);
  EXPECT_TRUE(lists("&all", "\"replay\":\"/cgi"));
  store_->SetVerdict(attached.Id, scores::Verdict::Verified);
  EXPECT_TRUE(lists("", "\"Ann\""));
  EXPECT_NE(Get("prg=Quasarball&show&type=0").Body.find(">Ann<"), std::string::npos);
  // A refused result leaves every view, including &all.
  store_->SetVerdict(attached.Id, scores::Verdict::Refused);
  EXPECT_FALSE(lists("", "\"Ann\""));
  EXPECT_FALSE(lists("&all", "\"Ann\""));
}

TEST_F(ScoresServiceTest, WorldPageShowsTheBestHundredAndEscapesStoredText) {
  // 105 results with scores 0 to 104, plus one with markup at score 1000 that ranks first, so the
  // page has to cut results off at rank 100.
  for (int i = 0; i < 105; ++i) {
    store_->AddResult({"P", "UK", i, kStart, "x"});
  }
  store_->AddResult({"<b>&'\"", "<i>", 1000, kStart, "x"});
  const std::string html = Get("prg=Quasarball&show&type=0&all").Body;
  // HTML escapes < > & ' and " as entities.
  EXPECT_NE(html.find("&lt;b&gt;&amp;&#39;&quot;"), std::string::npos);
  EXPECT_NE(html.find("&lt;i&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"rank\">100</td>"), std::string::npos);
  EXPECT_EQ(html.find("<td class=\"rank\">101</td>"), std::string::npos);
  const std::string json = Get("prg=Quasarball&show&type=0&all&format=json").Body;
  EXPECT_NE(json.find(R"("name":"\u003cb\u003e\u0026'\"")"), std::string::npos) << json;
  EXPECT_NE(json.find("\"rank\":100,"), std::string::npos);
  EXPECT_EQ(json.find("\"rank\":101,"), std::string::npos);
}

TEST(SqliteStore, KeepsResultsAndItsSchemaVersionAcrossOpens) {
  TempFolder folder;
  const std::string path = folder.File("scores.sqlite");
  {
    scores::SqliteStore store(path);
    store.AddResult({"Bob", "UK", 500, kStart, "x"});
  }
  scores::SqliteStore again(path);
  ASSERT_EQ(again.BestResults({}).size(), 1u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  int version = -1;
  sqlite3_exec(
      db, "PRAGMA user_version",
      [](void* out, int, char** values, char**) {
        *static_cast<int*>(out) = std::stoi(values[0]);
        return 0;
      },
      &version, nullptr);
  char* mode = nullptr;
  sqlite3_exec(
      db, "PRAGMA journal_mode",
      [](void* out, int, char** values, char**) {
        *static_cast<char**>(out) = sqlite3_mprintf("%s", values[0]);
        return 0;
      },
      &mode, nullptr);
  // The store marks its schema as version 2 and runs in WAL mode.
  EXPECT_EQ(version, 2);
  EXPECT_STREQ(mode, "wal");
  sqlite3_free(mode);
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 3", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // A file claiming schema 3 makes the constructor throw.
  EXPECT_THROW(scores::SqliteStore newer(path), std::runtime_error);
}

}  // namespace
