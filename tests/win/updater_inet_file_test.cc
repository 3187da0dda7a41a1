// Download jobs against the real demo service through WinInet: the request
// on the wire, the chunks and their messages, every end code, cancelling and
// the queue.
#include "updater/inet_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/win/demo_service_fixture.h"
#include "tests/win/updater_job_support.h"

namespace zeva {
namespace {

using testing::JobListener;
using testing::PumpUntil;

class InetFileTest : public testing::DemoServiceFixture {
 protected:
  std::unique_ptr<CInetFile> Job(const std::string& url, uint32_t kind, const Text& local) {
    auto job = std::make_unique<CInetFile>();
    job->status_notifications = true;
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
  Text Local(const std::wstring& name) const { return ProgramDirectory() + u"\\" + Text(FromWin(name)); }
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

TEST_F(InetFileTest, BodyArrivesInChunksOfAtMost1024WithOneMessageEach) {
  std::string body;
  for (int i = 0; i < 2500; ++i) body.push_back(char('a' + i % 26));
  ASSERT_TRUE(Script("data.bin", body));
  auto job = Job(url_ + "/files/data.bin", JOB_FILE, Local(L"data.bin"));
  job->expected_length = 2500;
  EXPECT_EQ(RunToEnd(*job), 0u);
  uint32_t sum = 0;
  for (const uint32_t n : ChunkSizes()) {
    EXPECT_LE(n, 1024u);
    EXPECT_GT(n, 0u);
    sum += n;
  }
  EXPECT_EQ(sum, 2500u);
  EXPECT_EQ(job->received(), 2500u);
  EXPECT_EQ(listener_.messages.back().message, UINT(WM_INETFILE_DONE));
  // A file job writes beside its target; other kinds write the path itself.
  EXPECT_EQ(Read(Local(L"data.bin.update")), body);
  EXPECT_FALSE(Exists(Local(L"data.bin")));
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
  EXPECT_EQ(Read(Local(L"big.bin.update")).size(), job->received());  // partial file kept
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
  const auto size = std::filesystem::file_size(std::wstring(WinView(Local(L"slow.bin.update"))));
  EXPECT_LT(size, 4u * 1024 * 1024);
  EXPECT_FALSE(Exists(Local(L"never.bin.update")));
}

}  // namespace
}  // namespace zeva
