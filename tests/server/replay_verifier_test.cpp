// The judge of replays on its own: what a verifier's end says of a result, the child's command
// line and file, and the bounded queue.
#include "replay_verifier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "scores_process.h"
#include "sqlite_store.h"

namespace {

using scores::JudgeRun;
using scores::Verdict;
using scores::VerifierRun;
using End = VerifierRun::End;
using namespace std::chrono_literals;

// Each case is checked against a claimed score of 500. In this table, a Verified verdict needs
// exit code 0 and one well-formed line whose score is exactly 500. A lower or higher score
// refuses, and so do exit codes 1 and 2. Code 3, a blank or doubled or trailing-text line, a
// letter in the number, codes 64 and 127, a signal, a timeout and a run that never started all
// leave the result Unverified.
TEST(JudgeRun, OnlyAReRunToTheClaimedScoreVerifiesAndOnlyAJudgementRefuses) {
  const struct {
    End how;
    int code;
    const char* output;
    Verdict verdict;
  } kCases[] = {
      {End::Exited, 0, "score 500 level 3 lives 1 ended\n", Verdict::Verified},
      {End::Exited, 0, "score 500 level 30 lives 0 unfinished\n", Verdict::Verified},
      {End::Exited, 0, "score 499 level 3 lives 1 ended\n", Verdict::Refused},
      {End::Exited, 0, "score 5000 level 3 lives 1 ended\n", Verdict::Refused},
      {End::Exited, 1, "score 400 level 3 lives 1 ended, not the score 500 ...\n",
       Verdict::Refused},
      {End::Exited, 2, "refused: /dev/fd/3: the checksum does not match\n", Verdict::Refused},
      {End::Exited, 3, "refused: ran past the cap of 10 s of CPU time\n", Verdict::Unverified},
      {End::Exited, 0, "", Verdict::Unverified},
      {End::Exited, 0, "score 500 level 3 lives 1 ended\nscore 9 level 1 lives 1 ended\n",
       Verdict::Unverified},
      {End::Exited, 0, "score 500 level 3 lives 1 ended and more\n", Verdict::Unverified},
      // A game begun past level 1 reaching the claimed score is still no world result.
      {End::Exited, 0, "score 500 level 9 lives 2 unfinished from level 8\n", Verdict::Refused},
      {End::Exited, 0, "score 500 level 9 lives 2 unfinished from level x\n", Verdict::Unverified},
      {End::Exited, 0, "score 500 level 9 lives 2 unfinished to level 8\n", Verdict::Unverified},
      {End::Exited, 0, "score 5O0 level 3 lives 1 ended\n", Verdict::Unverified},
      {End::Exited, 64, "", Verdict::Unverified},
      {End::Exited, 127, "", Verdict::Unverified},
      {End::Signalled, 6, "score 500 level 3 lives 1 ended\n", Verdict::Unverified},
      {End::TimedOut, 0, "score 500 level 3 lives 1 ended\n", Verdict::Unverified},
      {End::NotStarted, 0, "", Verdict::Unverified},
  };
  for (const auto& c : kCases) {
    // The run is built in place as {end, code, output}; the streamed code and output name the
    // failing case, since the table has no case names.
    EXPECT_EQ(JudgeRun({c.how, c.code, c.output}, 500), c.verdict) << c.code << " " << c.output;
  }
}

// Each test gets its own temporary folder, and Script writes small shell verifiers into it.
class VerifierTest : public testing::Test {
 protected:
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = folder_.File(name);
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before chmod marks the file executable; without the execute bit the child could not be
    // started.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  scores_test::TempFolder folder_;
};

TEST_F(VerifierTest, TheChildGetsTheCpuCapAndTheReplayAsAFile) {
  // The length 11 is passed so the embedded NUL byte stays in the string; the C-string constructor
  // would stop at it.
  const std::string replay("\x89QBRP\0bytes", 11);
  scores::VerifySettings settings;
  settings.CpuSeconds = 7;
  // The stop flag stays false here, so nothing ends these runs early.
  const std::atomic<bool> stop = false;
  // The script echoes its first two arguments and then copies the file named by its third. Its
  // output therefore shows that the CPU cap arrives as "--cpu-seconds 7" and that the replay bytes
  // reach the child through a file unchanged. Exit 5 shows the child's own code is passed through.
  const VerifierRun run = scores::RunVerifier(Script("echo", "echo \"$1 $2\"; cat \"$3\"; exit 5"),
                                              replay, settings, stop);
  EXPECT_EQ(run.How, End::Exited);
  EXPECT_EQ(run.Code, 5);
  EXPECT_EQ(run.Output, "--cpu-seconds 7\n" + replay);

  // A verifier path with no file behind it still ends as Exited with code 127, not as NotStarted;
  // the JudgeRun table maps 127 to Unverified.
  const VerifierRun missing = scores::RunVerifier(folder_.File("none"), replay, settings, stop);
  EXPECT_EQ(missing.How, End::Exited);
  EXPECT_EQ(missing.Code, 127);
}

// One worker and one place in the queue: a third replay finds no room until the hanging first
// is done. Stopping kills the hanging child at once, whatever its time limit.
TEST_F(VerifierTest, TheQueueIsBoundedAndAStopEndsAChildInFlight) {
  scores::SqliteStore store(folder_.File("scores.sqlite"));
  scores::VerifySettings settings;
  // Only key 1 has a verifier, which is why Judges answers true for 1 and false for 2.
  settings.Verifiers[1] = Script("hang", "sleep 600");
  settings.Workers = 1;
  settings.QueueLength = 1;
  // The wall limit equals the sleep, so during the test only the stop can end the child quickly.
  settings.WallSeconds = 600;
  auto verifier = std::make_unique<scores::ReplayVerifier>(store, settings);
  EXPECT_TRUE(verifier->Judges(1));
  EXPECT_FALSE(verifier->Judges(2));
  {
    // The first slot is submitted and taken by the single worker, whose child then hangs; that
    // frees the one queue place for the second reservation.
    scores::ReplayVerifier::Slot first = verifier->Reserve();
    ASSERT_TRUE(first);
    verifier->Submit(std::move(first), {1, 500, 1, "replay"});
  }
  scores::ReplayVerifier::Slot second = verifier->Reserve();
  EXPECT_TRUE(second);
  EXPECT_FALSE(verifier->Reserve());
  // Busy counts the job in flight plus the reserved but unsubmitted slot.
  EXPECT_EQ(verifier->Busy(), 2u);
  { scores::ReplayVerifier::Slot given = std::move(second); }
  EXPECT_EQ(verifier->Busy(), 1u);
  EXPECT_TRUE(verifier->Reserve()) << "a slot given back is free again";

  const auto before = std::chrono::steady_clock::now();
  // Destroying the verifier has to stop the worker and kill its sleeping child; finishing in under
  // 10 s shows it did not wait out the 600 s sleep.
  verifier.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
}

}  // namespace
