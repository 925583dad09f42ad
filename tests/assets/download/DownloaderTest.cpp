// Download batches against the project's fault server: cuts, wrong bytes, ignored ranges and
// stalls, with the temporary files, byte ranges and verification they lead to.
#include <algorithm>

#include "assets/service/Assets.h"
#include "stage/time/Time.h"
#include "tests/assets/download/DownloadFixture.h"
#include "tests/support/FaultServer.h"

using namespace hoard;
using Testing::CrcOf;
using Testing::Fault;
using Testing::ReadFile;
using Testing::SomeBytes;
using Testing::WriteFile;
namespace fs = std::filesystem;

namespace {

// A temporary file is named by the CRC text of the expected content, not by its URL or target.
// Tests use this to plant partial files beforehand, and downloads of equal content meet in one
// file.
struct DownloaderTest : Testing::AppFixture {
  Testing::FaultServer server;

  // Each request uses up one fault of `script`; once that is empty, every further request gets
  // `then`, whose default is a plain answer. Serving the same path again replaces both.
  std::string Serve(const std::string& path, const std::string& body, std::vector<Fault> script = {}, Fault then = {}) {
    server.Serve(path, {.body = body, .script = std::move(script), .then = then});
    return server.Url(path);
  }
  // One entry per request in order of arrival, so the length of the list also tells how often the
  // path was asked for.
  std::vector<std::string> RangesAsked(std::string_view path) const {
    std::vector<std::string> ranges;
    for (const auto& r : server.Requests())
      if (r.path == path) ranges.push_back(r.Header("Range"));
    return ranges;
  }
  fs::path Temp(std::string_view body) const { return paths.cacheDir / CrcOf(body); }
  fs::path Target(std::string_view name) const { return paths.dataDir / "Bundles" / name; }
};

TEST_F(DownloaderTest, FiftyBundlesThroughFaultsEndInPlaceOnlyAtMarkFinish) {
  // The order matters: i % 5 is cast to this type, and the size sum below compares i % 5 with the
  // enumerators.
  enum Kind { Cut, Wrong, Resume, ResumeIgnored, Clean };
  Downloader batch;
  std::vector<std::string> bodies;
  int mostOpen = 0;
  for (int i = 0; i < 50; ++i) {
    const auto kind = static_cast<Kind>(i % 5);
    // Length and seed both change with i, so no two bundles share a CRC and thereby a temporary
    // file.
    const std::string body = SomeBytes(20000 + static_cast<std::size_t>(i) * 1531, static_cast<unsigned>(i));
    bodies.push_back(body);
    std::vector<Fault> script;
    if (kind == Cut) script = {Fault::CutAfter(body.size() / 3)};
    if (kind == Wrong) script = {Fault::WrongBytes()};
    if (kind == ResumeIgnored) script = {Fault::IgnoreRange()};
    // Half the body is planted before AddDownload, because the batch size checked below already
    // leaves out the bytes held.
    if (kind == Resume || kind == ResumeIgnored) WriteFile(Temp(body), body.substr(0, body.size() / 2));
    const std::string name = "b" + std::to_string(i);
    batch.AddDownload(Serve("/" + name, body, script), Target(name).string(), CrcOf(body),
                      static_cast<std::int64_t>(body.size()));
  }
  // Only bytes still to fetch count. Bundle 2 has 20000 + 2 * 1531 = 23062 bytes with 11531 held,
  // so it adds 11531.
  std::int64_t expectedSize = 0;
  for (int i = 0; i < 50; ++i)
    expectedSize += static_cast<std::int64_t>(
        bodies[static_cast<std::size_t>(i)].size() -
        (i % 5 == Resume || i % 5 == ResumeIgnored ? bodies[static_cast<std::size_t>(i)].size() / 2 : 0));
  EXPECT_EQ(batch.size, expectedSize);

  int finishedOnce = 0;
  batch.onFinished.Add([&] { ++finishedOnce; });
  batch.Start();
  // Sampled after every update: open files in the cache folder stand for transfers under way,
  // which must not exceed the batch's limit.
  ASSERT_TRUE(Run(batch, [&] { mostOpen = std::max(mostOpen, Testing::OpenFilesUnder(paths.cacheDir)); }));
  EXPECT_EQ(finishedOnce, 1);
  EXPECT_EQ(batch.index(), 50);
  // Thirty of the bundles are requested twice, yet the position ends exactly at the size, so bytes
  // fetched again must not be added on top.
  EXPECT_EQ(batch.position, batch.size);
  EXPECT_TRUE(batch.HasDownloadError) << "twenty failed verifications";
  EXPECT_LE(mostOpen, batch.maxDownloads);
  EXPECT_GT(mostOpen, 0);
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(fs::exists(Target("b" + std::to_string(i)))) << "nothing before MarkFinish";

  // Until this call the verified content stays in the cache folder. Afterwards each file is at its
  // target, its CRC is stored under the target path as preference key, and the temporary file is
  // gone.
  batch.MarkFinish();
  for (int i = 0; i < 50; ++i) {
    const std::string name = "b" + std::to_string(i);
    const std::string& body = bodies[static_cast<std::size_t>(i)];
    SCOPED_TRACE(name);
    EXPECT_EQ(CrcOf(ReadFile(Target(name))), CrcOf(body));
    EXPECT_EQ(Stage::Prefs::Shared().GetString(Target(name).string()), CrcOf(body));
    EXPECT_FALSE(fs::exists(Temp(body)));
    const std::string half = "bytes=" + std::to_string(body.size() / 2) + "-";
    switch (static_cast<Kind>(i % 5)) {
      case Cut:
      // A cut transfer is not continued from the third it received: like wrong bytes, it starts
      // again at 0.
      case Wrong: EXPECT_EQ(RangesAsked("/" + name), (std::vector<std::string>{"bytes=0-", "bytes=0-"})); break;
      case Resume: EXPECT_EQ(RangesAsked("/" + name), (std::vector<std::string>{half})); break;
      case ResumeIgnored: EXPECT_EQ(RangesAsked("/" + name), (std::vector<std::string>{half, "bytes=0-"})); break;
      case Clean: EXPECT_EQ(RangesAsked("/" + name), (std::vector<std::string>{"bytes=0-"})); break;
    }
  }
  EXPECT_EQ(Testing::OpenFilesUnder(paths.cacheDir), 0);
  EXPECT_EQ(network().runningCount(), 0u);
}

TEST_F(DownloaderTest, TemporaryFileDecidesTheRange) {
  struct Case {
    const char* name;
    std::size_t held;
    std::vector<Fault> script;
    std::vector<std::string> ranges;
    VerifyBy by = VerifyBy::CRC;
  };
  // The bundle has 1000 bytes. Holding 100 asks for the rest from 100 on, holding all 1000 sends
  // no request, and holding 1200 cannot be a beginning of the bundle, so the download starts at 0.
  const std::vector<Case> cases = {
      {"partial", 100, {}, {"bytes=100-"}},
      {"complete", 1000, {}, {}},
      {"ignored-range", 100, {Fault::IgnoreRange()}, {"bytes=100-", "bytes=0-"}},
      {"longer-than-expected", 1200, {}, {"bytes=0-"}},
      // Only the length tells a longer file from the bundle when no CRC is checked.
      {"longer-than-expected-by-size", 1200, {}, {"bytes=0-"}, VerifyBy::Size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The batch is not told how to verify here; it takes the service-wide setting, which is
    // therefore set before the batch is made.
    Assets::verifyBy() = c.by;
    // Cases with the same `held` get the same body and so the same temporary file; the write below
    // replaces whatever an earlier case left there.
    const std::string body = SomeBytes(1000, static_cast<unsigned>(c.held));
    const std::string path = std::string("/") + c.name;
    // For 1200 held bytes this is the right body followed by 200 extra ones, so a check of the
    // beginning alone would not notice.
    const std::string held =
        c.held <= body.size() ? body.substr(0, c.held) : body + std::string(c.held - body.size(), 'x');
    WriteFile(Temp(body), held);
    Downloader batch;
    batch.AddDownload(Serve(path, body, c.script), Target(c.name).string(), CrcOf(body), 1000);
    batch.Start();
    ASSERT_TRUE(Run(batch));
    EXPECT_EQ(RangesAsked(path), c.ranges);
    batch.MarkFinish();
    EXPECT_EQ(ReadFile(Target(c.name)), body);
  }
}

TEST_F(DownloaderTest, ThirdFailedVerificationOfTheBatchRaisesTheError) {
  struct Case {
    int failuresA;
    int failuresB;
    bool error;
  };
  // Failures are counted over the whole batch, not per download: 2+0 stays below the limit, while
  // 2+1 reaches it although neither file failed three times.
  for (const Case c : {Case{1, 1, false}, Case{2, 0, false}, Case{2, 1, true}, Case{0, 3, true}, Case{3, 4, true}}) {
    SCOPED_TRACE(std::to_string(c.failuresA) + "+" + std::to_string(c.failuresB));
    Downloader batch;
    for (const auto& [tag, failures] : {std::pair{"A", c.failuresA}, std::pair{"B", c.failuresB}}) {
      // The seed differs for each case and tag, so no download finds the temporary file of
      // another.
      const std::string body =
          SomeBytes(5000, static_cast<unsigned>(c.failuresA * 10 + c.failuresB) + (tag[0] == 'A' ? 0u : 100u));
      const std::string path = "/" + std::string(tag) + std::to_string(c.failuresA) + std::to_string(c.failuresB);
      batch.AddDownload(Serve(path, body, std::vector<Fault>(static_cast<std::size_t>(failures), Fault::WrongBytes())),
                        Target(path.substr(1)).string(), CrcOf(body), 5000);
    }
    batch.Start();
    // The batch still runs to its end in the error cases: the error is a flag, and the downloads
    // go on until they verify.
    ASSERT_TRUE(Run(batch));
    EXPECT_EQ(batch.HasDownloadError, c.error);
    // The count starts at 3 and loses one per failure: 1+1 leaves 1, and 3+4 stays at 0 instead of
    // going negative.
    EXPECT_EQ(batch.retryCount, std::max(0, 3 - c.failuresA - c.failuresB)) << "stops at its limit";
  }
}

TEST_F(DownloaderTest, AServerThatIsDownIsAskedAgainOnlyAfterGrowingWaits) {
  const std::string body = SomeBytes(3000, 77);
  // With an empty script the 503 applies to every request until the path is served anew.
  const std::string url = Serve("/down", body, {}, Fault::WithStatus(503));
  // Each frame finishes the transfers sent before it, so an attempt reaches the server on the
  // frame after it starts however busy the machine is.
  app.reset();
  app = std::make_unique<Stage::App>(Stage::AppOptions{.waitForDueWork = true});
  Downloader batch;
  batch.AddDownload(url, Target("down").string(), CrcOf(body), 3000);
  batch.Start();
  // 36 s of frames while the server answers 503: each attempt starts no sooner than the
  // wait after the one before (0.5 s, doubling, at most 8 s), and not much later.
  // Seen on the frame after they start: the bounds allow for that.
  std::vector<double> attempts;
  const auto frame = [&] {
    network().WaitForActivity(std::chrono::milliseconds(2));
    app->Step(0.05);
    batch.Update();
    // Records the clock of the frame in which the server's count was seen to have grown, not the
    // moment the request was sent.
    if (server.RequestCount("/down") > attempts.size()) attempts.push_back(Stage::Time::realtimeSinceStartup());
  };
  while (Stage::Time::realtimeSinceStartup() < 36) frame();
  // Added up, the waits give the start times named below; a ninth attempt would come at 39.5 s,
  // after the 36 s of frames end.
  const double waits[] = {0.5, 1, 2, 4, 8, 8, 8};
  ASSERT_EQ(attempts.size(), 8u) << "at 0, 0.5, 1.5, 3.5, 7.5, 15.5, 23.5 and 31.5 s";
  for (std::size_t i = 1; i < attempts.size(); ++i) {
    const double gap = attempts[i] - attempts[i - 1];
    // Attempts are seen on 0.05 s frames, so a gap can look slightly shorter than the wait; 0.15 s
    // allows three frames.
    EXPECT_GE(gap, waits[std::min(i - 1, std::size(waits) - 1)] - 0.15) << "attempt " << i;
    EXPECT_LE(gap, waits[std::min(i - 1, std::size(waits) - 1)] + 0.5) << "attempt " << i;
  }
  // The retries are used up, yet the attempts went on: reaching 0 raises the error but does not
  // end the batch.
  EXPECT_EQ(batch.retryCount, 0);
  EXPECT_TRUE(batch.HasDownloadError);
  EXPECT_EQ(log.Count("Download Error:"), 1) << "the same error again is counted, not logged";

  // Back up: the next attempt gets the file, and the repeats are told once, with their count.
  server.Serve("/down", {.body = body});
  // The eighth attempt began near 31.5 s and the next waits 8 s, so some 35 frames of 0.1 s pass
  // before the file is asked for.
  ASSERT_TRUE(Run(batch));
  batch.MarkFinish();
  EXPECT_EQ(ReadFile(Target("down")), body);
  EXPECT_EQ(log.Count("Download Error:"), 2);
  EXPECT_EQ(log.Count("more times)"), 1);
  // Eight attempts failed and the first was logged at once, so the closing message counts 7
  // repeats.
  EXPECT_TRUE(log.Has(" (again " + std::to_string(attempts.size() - 1) + " more times)"));
}

TEST_F(DownloaderTest, ATemporaryFileRemovedDuringTheTransferRestartsTheDownload) {
  const std::string body = SomeBytes(4000, 12);
  Downloader batch;
  batch.AddDownload(Serve("/vanish", body), Target("vanish").string(), CrcOf(body), 4000);
  batch.Start();
  bool removed = false;
  // Pump is used directly because Run updates the batch before its callback. Here the removal has
  // to fall between the app's step, which finishes the transfer, and the update that verifies it.
  ASSERT_TRUE(Pump([&] { return batch.isDone; },
                   [&] {
                     // After the transfer, before the batch verifies it.
                     if (!removed && !batch.progressing().empty() && batch.progressing()[0]->isFinished) {
                       // The flag limits the removal to the first transfer; without it the second
                       // would lose its file too and the batch would never finish.
                       removed = fs::remove(Temp(body));
                       ASSERT_TRUE(removed);
                     }
                     batch.Update();
                   },
                   0.1));
  EXPECT_TRUE(log.Has("the temporary file " + Temp(body).string() + " is missing"));
  EXPECT_EQ(RangesAsked("/vanish"), (std::vector<std::string>{"bytes=0-", "bytes=0-"}));
  batch.MarkFinish();
  EXPECT_EQ(ReadFile(Target("vanish")), body) << "placed after the second transfer";
}

TEST_F(DownloaderTest, SizeVerificationTakesWrongBytesOfTheRightLengthAndCrcDoesNot) {
  const std::string body = SomeBytes(4000, 7);
  for (const VerifyBy by : {VerifyBy::Size, VerifyBy::CRC}) {
    const bool crc = by == VerifyBy::CRC;
    SCOPED_TRACE(crc ? "CRC" : "Size");
    // Both passes use one body and so one temporary file; a leftover would change what the second
    // pass requests.
    fs::remove(Temp(body));
    const std::string path = crc ? "/crc" : "/size";
    Downloader batch;
    batch.verifyBy = by;
    batch.AddDownload(Serve(path, body, {Fault::WrongBytes()}), Target(path.substr(1)).string(), CrcOf(body), 4000);
    batch.Start();
    ASSERT_TRUE(Run(batch));
    batch.MarkFinish();
    // The altered answer has the right 4000 bytes, so checking by size accepts it after one
    // request. The CRC rejects it, and the second request gets the true bytes.
    EXPECT_EQ(server.RequestCount(path), crc ? 2u : 1u);
    EXPECT_EQ(ReadFile(Target(path.substr(1))) == body, crc);
    // The message says that the hash check failed, with the expected and the actual value. The log
    // spans both passes, so the zero for Size holds only because Size runs first.
    EXPECT_EQ(log.Count("文件hash校验不通过，期望值:" + CrcOf(body) + "，实际值:"), crc ? 1 : 0);
  }
}

TEST_F(DownloaderTest, IdenticalContentWaitsForTheDownloadWritingItsTemporaryFile) {
  const std::string body = SomeBytes(30000, 3);
  // Only the first request stalls, at 1000 of 30000 bytes, which keeps the temporary file in use
  // while the other two downloads want it.
  const std::string url = Serve("/same", body, {Fault::StallAfter(1000)});
  Downloader first;
  Downloader second;
  first.AddDownload(url, Target("one").string(), CrcOf(body), 30000);
  first.AddDownload(url, Target("two").string(), CrcOf(body), 30000);
  second.AddDownload(url, Target("three").string(), CrcOf(body), 30000);
  first.Start();
  second.Start();
  ASSERT_TRUE(Pump([&] { return server.RequestCount("/same") == 1 && first.progressing().size() == 1; },
                   [&] {
                     first.Update();
                     second.Update();
                   }));
  // Extra frames and updates give the waiting downloads the chance to start wrongly before the
  // checks.
  app->RunFrames(3);
  first.Update();
  second.Update();
  EXPECT_EQ(first.prepared().size(), 1u) << "the second of the batch waits";
  EXPECT_EQ(second.prepared().size(), 1u) << "so does the one in another batch";
  EXPECT_EQ(server.RequestCount("/same"), 1u);

  // The stalled transfer ends by time-out of the test's own patience: cancel and let it resume.
  first.Pause();
  // The script's one stall is used up, so the request sent after the pause is answered in full.
  first.UnPause();
  ASSERT_TRUE(Pump([&] { return first.isDone && second.isDone; },
                   [&] {
                     first.Update();
                     second.Update();
                   }));
  // Places "one" and "two" but must leave the shared file for the other batch; only the last
  // user's MarkFinish removes it.
  first.MarkFinish();
  EXPECT_TRUE(fs::exists(Temp(body))) << "another verified download still needs it";
  second.MarkFinish();
  for (const char* name : {"one", "two", "three"}) EXPECT_EQ(ReadFile(Target(name)), body) << name;
  EXPECT_FALSE(fs::exists(Temp(body)));
}

TEST_F(DownloaderTest, ClearingOrDroppingABatchLeaksNoFileAndNoTransfer) {
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "dropped" : "cleared");
    auto batch = std::make_unique<Downloader>();
    std::vector<std::string> bodies;
    for (int i = 0; i < 5; ++i) {
      // The first pass leaves partial files behind, so the second uses other seeds to start
      // without any.
      bodies.push_back(SomeBytes(50000, static_cast<unsigned>(i + (drop ? 50 : 0))));
      const std::string path = "/stall" + std::to_string(i) + (drop ? "d" : "c");
      batch->AddDownload(Serve(path, bodies.back(), {}, Fault::StallAfter(2000)), Target(path.substr(1)).string(),
                         CrcOf(bodies.back()), 50000);
    }
    batch->Start();
    // all_of is true for an empty list, so the size is checked as well. Three of the five run,
    // each with the 2000 bytes the server sends before it stalls.
    ASSERT_TRUE(Pump(
        [&] {
          return std::all_of(batch->progressing().begin(), batch->progressing().end(),
                             [](const DownloadPtr& d) { return d->position >= 2000; }) &&
                 batch->progressing().size() == 3;
        },
        [&] { batch->Update(); }));
    EXPECT_EQ(Testing::OpenFilesUnder(paths.cacheDir), 3);
    EXPECT_EQ(network().runningCount(), 3u);
    if (drop)
      batch.reset();
    else
      batch->Clear();
    // Checked without another frame: files and transfers must be released inside Clear or the
    // destructor itself.
    EXPECT_EQ(Testing::OpenFilesUnder(paths.cacheDir), 0);
    EXPECT_EQ(network().runningCount(), 0u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(fs::file_size(Temp(bodies[static_cast<std::size_t>(i)])), 2000u) << "kept for a later resume";
    if (!drop) {
      batch->Update();
      EXPECT_TRUE(batch->isDone) << "a cleared batch reports itself finished";
    }
  }
}

TEST_F(DownloaderTest, ProgressIsReportedAtMostOncePerSampleTime) {
  const std::string body = SomeBytes(40000, 9);
  Downloader batch;
  batch.AddDownload(Serve("/slow", body, {}, Fault::StallAfter(10000)), Target("slow").string(), CrcOf(body), 40000);
  std::vector<std::int64_t> positions;
  batch.onUpdate.Add([&](std::int64_t position, std::int64_t size, float) {
    positions.push_back(position);
    EXPECT_EQ(size, 40000);
  });
  batch.Start();
  // Pump leaves the clock still by default, so 10000 bytes arrive without any sample time passing
  // and nothing may be reported.
  ASSERT_TRUE(Pump([&] { return batch.position >= 10000; }, [&] { batch.Update(); }));
  EXPECT_TRUE(positions.empty());
  for (int frame = 0; frame < 12; ++frame) {
    app->Step(0.25);
    batch.Update();
  }
  // Twelve frames of 0.25 s are 3 s, giving one report per second rather than one per update.
  EXPECT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions.front(), 10000);
  // No byte arrived during those seconds, so the speed is 0 although the position is 10000.
  EXPECT_FLOAT_EQ(batch.speed, 0);
  batch.Clear();
}

TEST_F(DownloaderTest, AHashThatIsNotACrcTextIsRefused) {
  Downloader batch;
  // The hash becomes a file name in the cache folder, so anything but eight hex digits is turned
  // away on adding; "../../escape" would otherwise lead out of that folder.
  for (const char* hash : {"../../escape", "", "1234567", "12345678/", "zzzzzzzz"})
    batch.AddDownload(server.Url("/x"), Target("x").string(), hash, 10);
  EXPECT_TRUE(batch.downloads().empty());
  EXPECT_EQ(log.Count("Download refused"), 5);
  batch.AddDownload(server.Url("/x"), Target("x").string(), "ABCDEF01", 10);
  EXPECT_EQ(batch.downloads().size(), 1u) << "either case";
}

}  // namespace
