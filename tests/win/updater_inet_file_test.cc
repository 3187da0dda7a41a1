// Download jobs against the real demo service through WinInet: the request
// on the wire, the chunks and their messages, every end code, cancelling and
// the queue; against a server of the test's own, the faults it cannot make
// (no length, a silent or trickling server).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/win/demo_service_fixture.h"
#include "tests/win/local_http_server.h"
#include "tests/win/short_transfer_limits.h"
#include "tests/win/updater_job_support.h"
#include "updater/inet_file.h"
#include "updater/sha256.h"

namespace zeva {
namespace {

using testing::JobListener;
using testing::PumpUntil;

class InetFileTest : public testing::DemoServiceFixture {
 protected:
  std::unique_ptr<CInetFile> Job(const std::string& url, uint32_t kind, const Text& local) {
    auto job = std::make_unique<CInetFile>();
    job->kind = kind;
    job->url = AsciiToText(url);
    job->local_path = local;
    job->notify_window = listener_.hwnd();
    return job;
  }
  // Runs the job to its end; the code of its WM_INETFILE_DONE.
  uint32_t RunToEnd(CInetFile& job) {
    EXPECT_TRUE(job.Start());
    EXPECT_TRUE(PumpUntil([&] { return DoneCount() > 0; }));
    job.Wait();
    const auto& done = listener_.messages.back();
    EXPECT_EQ(done.message, UINT(WM_INETFILE_DONE));
    EXPECT_EQ(done.lparam, reinterpret_cast<LPARAM>(&job));
    EXPECT_EQ(HIWORD(done.wparam), job.kind);
    EXPECT_EQ(LOWORD(done.wparam), job.error_code());
    return LOWORD(done.wparam);
  }
  int DoneCount() const {
    int n = 0;
    for (const auto& m : listener_.messages) n += m.message == WM_INETFILE_DONE;
    return n;
  }
  std::vector<uint32_t> ChunkSizes() const {
    std::vector<uint32_t> sizes;
    for (const auto& m : listener_.messages) {
      if (m.message == WM_INETFILE_PROGRESS) sizes.push_back(LOWORD(m.wparam));
    }
    return sizes;
  }
  Text Local(const std::wstring& name) const {
    return ProgramDirectory() + u"\\" + Text(FromWin(name));
  }
  static std::string Read(const Text& path) {
    std::ifstream in(std::filesystem::path(std::wstring(WinView(path))), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool Exists(const Text& path) {
    return std::filesystem::exists(std::filesystem::path(std::wstring(WinView(path))));
  }

  JobListener listener_;
};

TEST_F(InetFileTest, ProgressReportsEveryByteWrittenWithoutAFlood) {
  struct Case {
    const char* what;
    size_t size;
    bool window_busy;  // the window handles nothing until the run has ended
  };
  const Case cases[] = {
      {"small body, window ready", 2500, false},
      {"large body, window ready", 3 * 1024 * 1024 + 7, false},
      {"large body, window busy", 3 * 1024 * 1024 + 7, true},
  };
  for (const Case& c : cases) {
    listener_.messages.clear();
    std::string body;
    for (size_t i = 0; i < c.size; ++i) body.push_back(char('a' + i * 7 % 26));
    ASSERT_TRUE(Script("data.bin", body));
    auto job = Job(url_ + "/files/data.bin", JOB_FILE, Local(L"data.bin"));
    job->expected_length = uint32_t(c.size);
    if (c.window_busy) {
      ASSERT_TRUE(job->Start());
      job->Wait();  // no message of this thread is handled meanwhile
      EXPECT_TRUE(PumpUntil([&] { return DoneCount() > 0; })) << c.what;
    } else {
      EXPECT_EQ(RunToEnd(*job), 0u) << c.what;
    }
    EXPECT_EQ(job->error_code(), 0u) << c.what;
    const std::vector<uint32_t> sizes = ChunkSizes();
    uint32_t sum = 0;
    for (const uint32_t n : sizes) {
      EXPECT_GT(n, 0u) << c.what;
      sum += n;
    }
    // The bars and the total add up what the messages carry.
    EXPECT_EQ(sum, c.size) << c.what;
    EXPECT_EQ(job->received(), c.size) << c.what;
    // One message at most per read of the internet layer, and a read brings
    // what has arrived, up to 32 KB: far fewer messages than 1 KB pieces.
    EXPECT_LE(sizes.size(), c.size / 4096 + 2) << c.what;
    if (c.window_busy) {
      // Unhandled, a message waits for 65 535 bytes: the first one went
      // when nothing was pending, the last carries the rest.
      EXPECT_LE(sizes.size(), c.size / 65535 + 2) << c.what;
      for (size_t i = 1; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 65535u) << c.what;
    }
    EXPECT_EQ(listener_.messages.back().message, UINT(WM_INETFILE_DONE)) << c.what;
    // A file job writes beside its target; other kinds write the path itself.
    EXPECT_EQ(Read(Local(L"data.bin.update")), body) << c.what;
    EXPECT_FALSE(Exists(Local(L"data.bin"))) << c.what;
    std::filesystem::remove(std::wstring(WinView(Local(L"data.bin.update"))));
  }
  // The request went to the server, never to a cache, with the path as given.
  EXPECT_NE(Fetch("/control/log").find("\"/files/data.bin\""), std::string::npos);
}

TEST_F(InetFileTest, EmptyBodyGivesAnEmptyFileAndNoProgress) {
  ASSERT_TRUE(Script("empty.txt", ""));
  auto job = Job(url_ + "/empty.txt", JOB_SERVER_LIST, Local(L"list.txt"));
  EXPECT_EQ(RunToEnd(*job), 0u);
  EXPECT_TRUE(ChunkSizes().empty());
  EXPECT_TRUE(Exists(Local(L"list.txt")));
  EXPECT_EQ(Read(Local(L"list.txt")), "");
}

TEST_F(InetFileTest, EndCodesAndTheirTexts) {
  ASSERT_TRUE(Script("gone.xml", "not here", "status=404"));
  // A port nobody listens on: a listening socket closed again.
  const std::string refused = "http://127.0.0.1:1/x.xml";
  struct Case {
    std::string url;
    std::wstring local;
    uint32_t code;
    const char16_t* text;
  };
  const Case cases[] = {
      {"https://127.0.0.1:" + std::to_string(Port()) + "/x", L"a.xml", 1,
       u"URL해석오류. 기타 다른 서버에 연결하여 시도해 보십시오"},
      {"ftp://127.0.0.1/x", L"a.xml", 1, u"URL해석오류. 기타 다른 서버에 연결하여 시도해 보십시오"},
      {"not a url", L"a.xml", 1, u"URL해석오류. 기타 다른 서버에 연결하여 시도해 보십시오"},
      {url_ + "/gone.xml", L"gone.xml", 6,
       u"서버파일 할당 실패. 기타 다른 서버에 연결하여 시도해 보십시오."},
      {refused, L"r.xml", 2, u"서버접속 실패. 기타 다른 서버에 연결하여 시도해 보십시오."},
      {url_ + "/updates/serverlist.txt", L"no\\such\\folder\\s.txt", 7, u"로컬파일 생성 실패"},
  };
  for (const Case& c : cases) {
    listener_.messages.clear();
    auto job = Job(c.url, JOB_MANIFEST, Local(c.local));
    EXPECT_EQ(RunToEnd(*job), c.code) << c.url;
    EXPECT_EQ(job->error_text(), c.text) << c.url;
    EXPECT_EQ(DoneCount(), 1) << c.url;
    if (c.code != 7) {
      EXPECT_FALSE(Exists(Local(c.local))) << c.url;  // no local file before a 200
    }
  }
}

TEST_F(InetFileTest, CancelStopsAfterTheCurrentChunk) {
  // A body paced at 4 MB a second, so that the job is still reading when it
  // is cancelled.
  ASSERT_TRUE(Script("big.bin", std::string(4 * 1024 * 1024, 'x'), "rate=4000000"));
  auto job = Job(url_ + "/big.bin", JOB_FILE, Local(L"big.bin"));
  ASSERT_TRUE(job->Start());
  ASSERT_TRUE(PumpUntil([&] { return !ChunkSizes().empty(); }));
  job->Cancel();
  ASSERT_TRUE(PumpUntil([&] { return DoneCount() > 0; }));
  job->Wait();
  EXPECT_EQ(job->error_code(), 8u);
  EXPECT_LT(job->received(), 4u * 1024 * 1024);
  EXPECT_FALSE(Exists(Local(L"big.bin.update")));  // nothing resumes it: no half file stays
}

// A disk that fills up: /dev/full takes no byte. The run fails as a
// failed write, whichever block it was, and says so once.
TEST_F(InetFileTest, AFullDiskFailsTheRun) {
  ASSERT_TRUE(Script("big.bin", std::string(3 * 1024 * 1024, 'x')));
  auto job = Job(url_ + "/big.bin", JOB_MANIFEST, u"Z:\\dev\\full");
  EXPECT_EQ(RunToEnd(*job), 10u);
  EXPECT_EQ(DoneCount(), 1);
  EXPECT_EQ(job->received(), 0u) << "no byte counted as written";
}

TEST_F(InetFileTest, OnlyTheWholeFileTheManifestNamesIsGood) {
  const std::string file(2761560 / 20, 'g');
  testing::LocalHttpServer server;
  testing::HttpAnswer cut_with_length{200, file};
  cut_with_length.drop_after = 100000;
  testing::HttpAnswer cut_without_length = cut_with_length;
  cut_without_length.send_length = false;
  testing::HttpAnswer whole{200, file};
  server.Route("/cut.bin", cut_with_length);
  server.Route("/cut-nolength.bin", cut_without_length);
  server.Route("/whole.bin", whole);
  server.Start();
  const Text genuine = Utf8ToUtf16(Sha256Hex(file));
  Text upper = genuine;
  for (auto& c : upper) c = char16_t(towupper(c));
  struct Case {
    const char* what;
    const char* path;
    uint32_t length;  // the manifest's Length, 0 for none
    Text sha256;
    uint32_t code;
  };
  const Case cases[] = {
      {"cut short of its Content-Length", "/cut.bin", 0, Text(), kJobCutShort},
      {"cut, no Content-Length, digest given", "/cut-nolength.bin", 0, genuine, kJobBadDigest},
      {"cut, no Content-Length, Length given", "/cut-nolength.bin", uint32_t(file.size()), Text(),
       kJobWrongLength},
      {"whole, but the Length lies", "/whole.bin", uint32_t(file.size() + 1), genuine,
       kJobWrongLength},
      {"whole, but another digest", "/whole.bin", 0, Utf8ToUtf16(Sha256Hex("other")),
       kJobBadDigest},
      {"whole, Length and digest (either case) agree", "/whole.bin", uint32_t(file.size()), upper,
       kJobOk},
  };
  for (const Case& c : cases) {
    listener_.messages.clear();
    auto job = Job("http://127.0.0.1:" + std::to_string(server.port()) + c.path, JOB_FILE,
                   Local(L"Glimter.exe"));
    job->expected_length = c.length;
    job->sha256 = c.sha256;
    EXPECT_EQ(RunToEnd(*job), c.code) << c.what;
    EXPECT_EQ(job->error_text(), JobErrorText(c.code)) << c.what;
    EXPECT_EQ(Exists(Local(L"Glimter.exe.update")), c.code == kJobOk) << c.what;
    std::filesystem::remove(std::wstring(WinView(Local(L"Glimter.exe.update"))));
  }
}

TEST_F(InetFileTest, ASilentOrTricklingServerEndsTheJobInBoundedTime) {
  testing::ShortTransferLimits short_limits;
  testing::HttpAnswer silent{200, "never sent"};
  silent.silent_ms = 60000;
  testing::HttpAnswer trickle{200, std::string(100, 't')};
  trickle.trickle_ms = 500;  // under 1 KB in any 3 s
  // Reads have taken what came at once; the next one finds nothing and waits.
  testing::HttpAnswer stalled{200, std::string(300 * 1024, 's')};
  stalled.announce = 4 * 1024 * 1024;
  stalled.silent_after_ms = 60000;
  struct Case {
    const char* what;
    testing::HttpAnswer answer;
    uint32_t kind;
  };
  const Case cases[] = {
      {"silent", silent, JOB_FILE},
      {"silent in the middle of the body", stalled, JOB_FILE},
      {"trickling file", trickle, JOB_FILE},
      {"trickling manifest", trickle, JOB_MANIFEST},  // a small request has its deadline
  };
  for (const Case& c : cases) {
    // A server of its own for each case: it answers one connection at a time.
    testing::LocalHttpServer server;
    server.Route("/slow.bin", c.answer);
    server.Start();
    listener_.messages.clear();
    auto job = Job("http://127.0.0.1:" + std::to_string(server.port()) + "/slow.bin", c.kind,
                   Local(L"slow.bin"));
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(RunToEnd(*job), uint32_t{kJobTimedOut}) << c.what;
    // The limits are 1.5 s of silence, 3 s for a small request, 1 KB in 3 s.
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_GE(took, 1400u) << c.what;
    EXPECT_LT(took, 6000u) << c.what;
    EXPECT_EQ(job->error_text(), JobErrorText(kJobTimedOut)) << c.what;
    EXPECT_FALSE(Exists(Local(L"slow.bin.update"))) << c.what;
    std::filesystem::remove(std::wstring(WinView(Local(L"slow.bin"))));
  }
}

// A job whose worker thread cannot be created.
class NoThreadJob : public CInetFile {
 protected:
  HANDLE CreateWorker(LPTHREAD_START_ROUTINE, void*, DWORD*) override { return nullptr; }
};

TEST_F(InetFileTest, AJobWithoutThreadEndsLikeAFailedRun) {
  NoThreadJob job;
  job.kind = JOB_FILE;
  job.notify_window = listener_.hwnd();
  EXPECT_FALSE(job.Start());
  EXPECT_EQ(job.run_count(), 1u);
  EXPECT_TRUE(job.Finished());  // nothing to wait for
  job.EndWithoutThread(kJobNoThread);
  ASSERT_TRUE(PumpUntil([&] { return DoneCount() > 0; }));
  EXPECT_EQ(LOWORD(listener_.messages.back().wparam), uint32_t{kJobNoThread});
  EXPECT_EQ(HIWORD(listener_.messages.back().wparam), uint32_t{JOB_FILE});
}

TEST_F(InetFileTest, QueueDestructionCancelsAndWaitsForTheRunningJob) {
  ASSERT_TRUE(Script("slow.bin", std::string(4 * 1024 * 1024, 'y'), "rate=4000000"));
  CInetFileQueue queue;
  auto running = Job(url_ + "/slow.bin", JOB_FILE, Local(L"slow.bin"));
  CInetFile* job = running.get();
  queue.Append(std::move(running));
  queue.Append(Job(url_ + "/never.bin", JOB_FILE, Local(L"never.bin")));
  EXPECT_EQ(queue.Front(), job);
  ASSERT_TRUE(job->Start());
  ASSERT_TRUE(PumpUntil([&] { return !ChunkSizes().empty(); }));
  queue.Destroy();  // returns only once the worker has ended
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_FALSE(Exists(Local(L"slow.bin.update")));
  EXPECT_FALSE(Exists(Local(L"never.bin.update")));
}

}  // namespace
}  // namespace zeva
