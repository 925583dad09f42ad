// Web requests of file:// URLs and the download handlers, without a server.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "stage/core/Behaviour.h"
#include "stage/core/SceneObject.h"
#include "stage/net/DownloadHandlerFile.h"
#include "stage/net/DownloadHandlerScript.h"
#include "tests/stage/net/Pump.h"
#include "tests/support/Files.h"
#include "tests/support/SomeBytes.h"
#include "tests/support/TempDir.h"

using namespace Stage;
using Testing::PumpUntilDone;
using Testing::SomeBytes;

namespace {

// Fetches in a frame routine, as game code does.
class FetchHost : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Test.NetFetchHost";
  std::string got;
  bool finished = false;
  // Taking the URL by value keeps the text in the coroutine frame, so the temporary string a
  // caller passes may die before the body runs. The request is a local of the same frame and stays
  // alive across the co_await.
  Routine Fetch(std::string url) {
    auto request = WebRequest::Get(std::move(url));
    co_await request.Send();
    // The text is copied out because the request ends with the routine. The flag is set after it,
    // so whoever sees finished can already read got.
    got = std::string(request.text());
    finished = true;
  }
};

// Gives each test its own App and folder. Members are destroyed in reverse order, so the folder
// goes before the App, and requests local to a test body go before both.
struct FileRequestTest : ::testing::Test {
  App app;
  Testing::TempDir dir;
};

TEST_F(FileRequestTest, ReadsAFileIntoMemoryBytesAndText) {
  const auto body = SomeBytes(300000);  // several chunks, zero bytes included
  Testing::WriteFile(dir / "blob.bin", body);
  auto request = WebRequest::Get(WebRequest::FileUrl(dir / "blob.bin"));
  auto operation = request.Send();
  // Send only starts the work. The result shows up once PumpUntilDone has run frames of the app.
  EXPECT_FALSE(operation->isDone());
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(request.result(), WebRequestResult::Success);
  EXPECT_EQ(request.error(), "");
  // The comparison is by length, so a text that stopped at the first zero byte would fail here.
  EXPECT_EQ(request.text(), body);
  EXPECT_EQ(request.data().size(), body.size());
  EXPECT_EQ(request.downloadedBytes(), body.size());
  EXPECT_FLOAT_EQ(request.downloadProgress(), 1.0f);
}

TEST_F(FileRequestTest, FileUrlEscapesNamesAUrlCannotHold) {
  // An unescaped '#' would start the URL's fragment and cut the name short. Reading the file back
  // through the URL proves that escaping and unescaping agree, also for the non-ASCII character.
  const auto name = dir / "with space 名#.txt";
  Testing::WriteFile(name, "escaped");
  const auto url = WebRequest::FileUrl(name);
  EXPECT_EQ(url.find(' '), std::string::npos);
  EXPECT_NE(url.find("%20"), std::string::npos);
  EXPECT_NE(url.find("%23"), std::string::npos);
  auto request = WebRequest::Get(url);
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.text(), "escaped");
}

TEST_F(FileRequestTest, CompletionComesInAFrameNeverInsideSend) {
  Testing::WriteFile(dir / "a.txt", "abc");
  int completed = 0;
  // The first callback accepts each chunk by returning true, the second counts completions. The
  // counter is captured by reference, so it is declared before the request and outlives it.
  WebRequest request(WebRequest::FileUrl(dir / "a.txt"), "GET",
                     std::make_unique<DownloadHandlerScript>([](auto) { return true; }, [&] { ++completed; }));
  request.Send();
  // Even three bytes that could be read at once must not finish the request here, so callers can
  // still set things up after Send without having missed the completion.
  EXPECT_FALSE(request.isDone());
  EXPECT_EQ(completed, 0);
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(completed, 1);
}

// One row per way to fail. errorStart is only a prefix, because the rest of the message may vary
// with the path or URL.
struct FailingCase {
  const char* name;
  std::string url;  // relative to the test folder when it has no scheme
  const char* method;
  WebRequestResult result;
  const char* errorStart;
};

TEST_F(FileRequestTest, RequestsThatCannotSucceedEndWithAClearError) {
  const std::vector<FailingCase> cases = {
      {"missing file", "missing.txt", "GET", WebRequestResult::ConnectionError, "Cannot read file"},
      {"unknown scheme", "ftp://127.0.0.1/x", "GET", WebRequestResult::ConnectionError, "Unsupported protocol"},
      {"no scheme", "just-a-name", "GET", WebRequestResult::ConnectionError, "Unsupported protocol"},
      {"writing through file url", "target.txt", "PUT", WebRequestResult::ConnectionError,
       "Unsupported method for a file URL"},
  };
  // The upload case aims at a file that exists, so the check after the loop can tell a refused
  // write from one that went through.
  Testing::WriteFile(dir / "target.txt", "keep me");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string url = c.url;
    // Plain names become file URLs in the test folder. "just-a-name" is passed on raw, since its
    // missing scheme is what that case tests, and the ftp URL is kept because it contains "://".
    if (c.url.find("://") == std::string::npos && c.url != "just-a-name") url = WebRequest::FileUrl(dir / c.url);
    WebRequest request(url, c.method);
    // The string_view makes this compare characters; two const char* would compare addresses.
    if (std::string_view(c.method) == "PUT") request.SetUploadData({'x'});
    request.Send();
    ASSERT_TRUE(PumpUntilDone(app, request));
    EXPECT_EQ(request.result(), c.result);
    EXPECT_TRUE(request.error().starts_with(c.errorStart)) << request.error();
  }
  EXPECT_EQ(Testing::ReadFile(dir / "target.txt"), "keep me");
}

TEST_F(FileRequestTest, FileHandlerReplacesOnlyOnSuccess) {
  Testing::WriteFile(dir / "source.bin", "new content");
  Testing::WriteFile(dir / "out.bin", "old content");
  {
    // The inner scope destroys the failed request and its handler before the checks, so these also
    // cover what the handler does on destruction.
    WebRequest failing(WebRequest::FileUrl(dir / "absent.bin"), "GET",
                       std::make_unique<DownloadHandlerFile>(dir / "out.bin"));
    failing.Send();
    ASSERT_TRUE(PumpUntilDone(app, failing));
    EXPECT_TRUE(failing.isNetworkError());
  }
  EXPECT_EQ(Testing::ReadFile(dir / "out.bin"), "old content");
  // No ".part" file may stay beside the target, neither after the failure here nor after the
  // success below.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin.part"));

  WebRequest request(WebRequest::FileUrl(dir / "source.bin"), "GET",
                     std::make_unique<DownloadHandlerFile>(dir / "out.bin"));
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(Testing::ReadFile(dir / "out.bin"), "new content");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin.part"));
}

TEST_F(FileRequestTest, FileHandlerAppendsInAppendMode) {
  Testing::WriteFile(dir / "tail.bin", "world");
  Testing::WriteFile(dir / "out.bin", "hello ");
  // The handler's second argument turns on append mode: "hello " is kept and "world" goes behind
  // it. Without it the old content is replaced, as in the test above.
  WebRequest request(WebRequest::FileUrl(dir / "tail.bin"), "GET",
                     std::make_unique<DownloadHandlerFile>(dir / "out.bin", true));
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(Testing::ReadFile(dir / "out.bin"), "hello world");
}

TEST_F(FileRequestTest, EmptyBodyStillMakesTheFile) {
  Testing::WriteFile(dir / "empty.bin", "");
  WebRequest request(WebRequest::FileUrl(dir / "empty.bin"), "GET",
                     std::make_unique<DownloadHandlerFile>(dir / "made.bin"));
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.error(), "");
  // This has to be an ASSERT, because file_size throws when the file does not exist.
  ASSERT_TRUE(std::filesystem::exists(dir / "made.bin"));
  EXPECT_EQ(std::filesystem::file_size(dir / "made.bin"), 0u);
}

TEST_F(FileRequestTest, FileHandlerThatCannotWriteFailsTheRequest) {
  Testing::WriteFile(dir / "source.bin", "data");
  // The source can be read and only the target's folder is missing, so the failure counts as
  // DataProcessingError and not as the ConnectionError an unreadable source gives.
  WebRequest request(WebRequest::FileUrl(dir / "source.bin"), "GET",
                     std::make_unique<DownloadHandlerFile>(dir / "no-such-folder" / "out.bin"));
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
  EXPECT_TRUE(request.error().starts_with("Cannot open file for writing")) << request.error();
  EXPECT_NE(request.error().find("no-such-folder"), std::string::npos);
}

TEST_F(FileRequestTest, ScriptHandlerGetsEveryChunkThenCompleteOnce) {
  const auto body = SomeBytes(1 << 20);
  Testing::WriteFile(dir / "big.bin", body);
  std::string received;
  int chunks = 0, completed = 0;
  std::uint64_t announced = 0;
  // Adds the announced length to what the two callbacks report. The pointer is used without a
  // check, so it must be set before the request is sent.
  struct Counting : DownloadHandlerScript {
    using DownloadHandlerScript::DownloadHandlerScript;
    std::uint64_t* announced = nullptr;
    void ReceiveContentLength(std::uint64_t length) override { *announced = length; }
  };
  auto handler = std::make_unique<Counting>(
      [&](std::span<const std::uint8_t> data) {
        ++chunks;
        // Checked in every chunk: data must not arrive once completion has been reported.
        EXPECT_EQ(completed, 0);
        received.append(reinterpret_cast<const char*>(data.data()), data.size());
        return true;
      },
      [&] { ++completed; });
  // Must happen before the move below, which leaves the local handler pointer null.
  handler->announced = &announced;
  WebRequest request(WebRequest::FileUrl(dir / "big.bin"), "GET", std::move(handler));
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(received, body);
  // The body is 1048576 bytes, enough to need more than one chunk. With a single chunk the order
  // checks above would prove little.
  EXPECT_GT(chunks, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(announced, body.size());
}

TEST_F(FileRequestTest, HandlerThatRefusesDataStopsTheTransfer) {
  Testing::WriteFile(dir / "big.bin", SomeBytes(1 << 20));
  int chunks = 0, completed = 0;
  WebRequest request(WebRequest::FileUrl(dir / "big.bin"), "GET",
                     std::make_unique<DownloadHandlerScript>(
                         [&](auto) {
                           // Refusing the first chunk must end the transfer, so the count stays at
                           // 1 although most of the file is still unread.
                           ++chunks;
                           return false;
                         },
                         [&] { ++completed; }));
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(request.error(), "Download handler refused the data");
  EXPECT_EQ(chunks, 1);
  EXPECT_EQ(completed, 1);  // the transfer ended by itself, unsuccessfully
}

TEST_F(FileRequestTest, SetUpIsFixedOnceSentAndSendWorksOnce) {
  Testing::WriteFile(dir / "a.txt", "abc");
  auto request = WebRequest::Get(WebRequest::FileUrl(dir / "a.txt"));
  auto first = request.Send();
  // other.txt is never created, so a request that followed this late change would fail instead of
  // returning "abc".
  request.SetUrl(WebRequest::FileUrl(dir / "other.txt"));
  EXPECT_FALSE(request.SetRequestHeader("X-Late", "1"));
  // A second Send hands back the operation of the first and starts no new transfer.
  EXPECT_EQ(request.Send(), first);
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.text(), "abc");
}

TEST_F(FileRequestTest, HeaderNamesAndValuesAreChecked) {
  // This request is never sent, so nothing has to listen at the address.
  WebRequest request("http://127.0.0.1:9/");
  EXPECT_TRUE(request.SetRequestHeader("X-Token", "one"));
  EXPECT_TRUE(request.SetRequestHeader("x-token", "two"));  // replaces, names ignore case
  EXPECT_EQ(request.GetRequestHeader("X-TOKEN"), "two");
  // A line break inside a value would start a second header line on the wire. The refused header
  // is not stored either, so looking it up below gives an empty string.
  EXPECT_FALSE(request.SetRequestHeader("X-Evil", "a\r\nHost: elsewhere"));
  EXPECT_FALSE(request.SetRequestHeader("Bad Name", "v"));
  EXPECT_FALSE(request.SetRequestHeader("", "v"));
  EXPECT_EQ(request.GetRequestHeader("X-Evil"), "");
}

TEST_F(FileRequestTest, RoutineAwaitsTheRequest) {
  Testing::WriteFile(dir / "a.txt", "from a routine");
  auto& host = SceneObject::Create("Host").AddComponent<FetchHost>();
  host.StartRoutine(host.Fetch(WebRequest::FileUrl(dir / "a.txt")));
  // The request lives inside the routine, out of the test's reach, so the test pumps until the
  // flag is set.
  ASSERT_TRUE(Testing::PumpUntil(app, [&] { return host.finished; }));
  EXPECT_EQ(host.got, "from a routine");
}

}  // namespace
