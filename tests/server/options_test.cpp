/*
 * Exercises ParseOptions, which turns command-line words into an OptionsParse holding either
 * Options or an Error, plus a Help flag. The tests cover the defaults and how each option lands in
 * the top-level Options and in its Http, Store, Service and Verify parts, as well as the values it
 * must refuse. IsPostgresUri is checked on its own, telling a PostgreSQL URI from a database file
 * path.
 */
#include "options.h"

#include <gtest/gtest.h>

#include "replay/rules_version.h"

namespace {

TEST(ScoresOptions, DefaultsAndEachOption) {
  // An empty argument list must parse, and it gives the defaults checked below.
  const scores::OptionsParse defaults = scores::ParseOptions({});
  ASSERT_TRUE(defaults.Options);
  EXPECT_EQ(defaults.Options->Host, "127.0.0.1");
  EXPECT_EQ(defaults.Options->Port, 8642);
  EXPECT_EQ(defaults.Options->Database, "scores.sqlite");
  EXPECT_FALSE(defaults.Options->TrustProxy);
  EXPECT_EQ(defaults.Options->Service.UploadLimit, 10);
  EXPECT_EQ(defaults.Options->Service.RequestLimit, 120);

  // --listen takes host:port, with an IPv6 host in brackets. The brackets are dropped, so
  // "[::1]:9000" gives Host "::1" and Port 9000.
  const scores::OptionsParse set = scores::ParseOptions(
      {"--listen", "[::1]:9000", "--db", "/srv/s.sqlite", "--trust-proxy", "--upload-limit", "3",
       "--request-limit", "40", "--threads", "4", "--motd", "Hello there"});
  ASSERT_TRUE(set.Options) << set.Error;
  EXPECT_EQ(set.Options->Host, "::1");
  EXPECT_EQ(set.Options->Port, 9000);
  EXPECT_EQ(set.Options->Database, "/srv/s.sqlite");
  EXPECT_TRUE(set.Options->TrustProxy);
  EXPECT_EQ(set.Options->Service.UploadLimit, 3);
  EXPECT_EQ(set.Options->Service.RequestLimit, 40);
  EXPECT_EQ(set.Options->Threads, 4);
  EXPECT_EQ(set.Options->Service.Message, "Hello there");

  // Help is set even when valid options come before --help.
  EXPECT_TRUE(scores::ParseOptions({"--db", "x", "--help"}).Help);
}

TEST(ScoresOptions, WhatAClientMayHold) {
  const scores::OptionsParse defaults = scores::ParseOptions({});
  ASSERT_TRUE(defaults.Options);
  // The --threads value appears both as Options->Threads (first test) and as Http.Threads here.
  EXPECT_EQ(defaults.Options->Http.Threads, 4);
  EXPECT_EQ(defaults.Options->Http.Connections, 1000u);
  EXPECT_EQ(defaults.Options->Http.ConnectionsPerAddress, 32u);
  EXPECT_EQ(defaults.Options->Http.HeaderSeconds, 5);
  EXPECT_EQ(defaults.Options->Store.OpenTokens, 100'000);

  const scores::OptionsParse set =
      scores::ParseOptions({"--threads", "2", "--max-connections", "50", "--max-per-address", "5",
                            "--header-timeout", "3", "--max-tokens", "10"});
  ASSERT_TRUE(set.Options) << set.Error;
  EXPECT_EQ(set.Options->Http.Threads, 2);
  EXPECT_EQ(set.Options->Http.Connections, 50u);
  EXPECT_EQ(set.Options->Http.ConnectionsPerAddress, 5u);
  EXPECT_EQ(set.Options->Http.HeaderSeconds, 3);
  // Only a lower bound is checked for IdleSeconds, since no option here sets it directly.
  EXPECT_GT(set.Options->Http.IdleSeconds, 3u) << "the header deadline closes idle ones first";
  EXPECT_EQ(set.Options->Store.OpenTokens, 10);

  // Behind a proxy every connection comes from the proxy.
  const scores::OptionsParse proxied = scores::ParseOptions({"--trust-proxy"});
  ASSERT_TRUE(proxied.Options);
  // --trust-proxy alone turns ConnectionsPerAddress from its default of 32 to 0.
  EXPECT_EQ(proxied.Options->Http.ConnectionsPerAddress, 0u);
}

TEST(ScoresOptions, VerifiersAndTheirLimits) {
  const scores::OptionsParse defaults = scores::ParseOptions({});
  ASSERT_TRUE(defaults.Options);
  EXPECT_TRUE(defaults.Options->Verify.Verifiers.empty()) << "main looks beside the program";
  EXPECT_EQ(defaults.Options->Verify.Workers, 2);
  // By default the body cap equals kMaxReplayBytes, so a replay of the largest accepted size fits
  // in one request.
  EXPECT_EQ(defaults.Options->Http.BodyBytes, scores::kMaxReplayBytes);

  // --verifier-for takes VERSION=PATH. kRulesVersion + 1 gives a version distinct from the one
  // --verifier fills.
  const std::string older = std::to_string(kRulesVersion + 1);
  const scores::OptionsParse set = scores::ParseOptions(
      {"--verifier", "/opt/qb/verify", "--verifier-for", older + "=/opt/qb-old/verify",
       "--verify-workers", "4", "--verify-queue", "9", "--verify-cpu", "5", "--verify-seconds",
       "12", "--verify-memory", "512", "--body-timeout", "7"});
  ASSERT_TRUE(set.Options) << set.Error;
  const scores::VerifySettings& verify = set.Options->Verify;
  // --verifier stores its path under the current kRulesVersion and --verifier-for adds a second
  // entry, so the map holds exactly two.
  EXPECT_EQ(verify.Verifiers.at(kRulesVersion), "/opt/qb/verify");
  EXPECT_EQ(verify.Verifiers.at(kRulesVersion + 1), "/opt/qb-old/verify");
  EXPECT_EQ(verify.Verifiers.size(), 2u);
  EXPECT_EQ(verify.Workers, 4);
  EXPECT_EQ(verify.QueueLength, 9u);
  EXPECT_EQ(verify.CpuSeconds, 5);
  EXPECT_EQ(verify.WallSeconds, 12);
  // --verify-memory is given in MiB: 512 becomes 512 << 20 bytes, 536,870,912.
  EXPECT_EQ(verify.MemoryBytes, int64_t{512} << 20);
  EXPECT_EQ(set.Options->Http.BodySeconds, 7);
}

TEST(ScoresOptions, TellsAPostgresDatabaseFromAFile) {
  EXPECT_TRUE(scores::IsPostgresUri("postgresql://scores@/scores?host=/run/postgresql"));
  EXPECT_TRUE(scores::IsPostgresUri("postgres://db.example.org/scores"));
  EXPECT_FALSE(scores::IsPostgresUri("scores.sqlite"));
  EXPECT_FALSE(scores::IsPostgresUri("/srv/postgresql/scores.sqlite"));
}

TEST(ScoresOptions, RefusesBadValues) {
  // Each list must fail with an Error. The cases cover: a --listen without a host, with port 65536
  // or with a non-numeric port; zero or negative limits; 65 threads; a header timeout of 0 or 301;
  // a CPU limit of 3601; a message containing '|'; an empty verifier; a --verifier-for lacking a
  // numeric version or a path; an option with no value; an unknown option; and a bare argument.
  const std::vector<std::vector<std::string>> cases = {
      {"--listen", "8642"},
      {"--listen", ":8642"},
      {"--listen", "host:65536"},
      {"--listen", "host:80x"},
      {"--upload-limit", "0"},
      {"--request-limit", "-5"},
      {"--threads", "many"},
      {"--threads", "65"},
      {"--max-connections", "0"},
      {"--max-per-address", "x"},
      {"--header-timeout", "0"},
      {"--header-timeout", "301"},
      {"--max-tokens", "0"},
      {"--motd", "a|b"},
      {"--verifier", ""},
      {"--verifier-for", "/opt/verify"},
      {"--verifier-for", "x=/opt/verify"},
      {"--verifier-for", "2="},
      {"--verify-workers", "0"},
      {"--verify-cpu", "3601"},
      {"--verify-memory", "-1"},
      {"--db"},
      {"--verbose"},
      {"scores.sqlite"},
  };
  for (const auto& args : cases) {
    const scores::OptionsParse parse = scores::ParseOptions(args);
    EXPECT_FALSE(parse.Options) << args[0];
    EXPECT_FALSE(parse.Error.empty()) << args[0];
  }
}

}  // namespace
