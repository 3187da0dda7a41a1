// A bounded load: 200 clients sending requests at once and 20 viewers of
// live channels, for 10 seconds, on loopback. Every request must be answered
// and every stream must keep delivering frames. The rate is printed for the
// record, never asserted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/native/demo_service_fixture.h"

namespace zeva::testing {
namespace {

using DemoServiceLoadTest = DemoServiceTest;

TEST_F(DemoServiceLoadTest, TwoHundredClientsAndTwentyViewersForTenSeconds) {
  constexpr int kClients = 200, kViewers = 20;
  constexpr auto kDuration = std::chrono::seconds(10);
  const std::string uuid = Authorize();
  const int port = service_->port();
  const auto deadline = std::chrono::steady_clock::now() + kDuration;

  // All client threads count into requests and failures at once, hence atomics; frames has one
  // slot per viewer, written only by that viewer's thread and read only after the joins.
  std::atomic<long> requests{0}, failures{0};
  std::atomic<int> stalled_viewers{0};
  std::vector<long> frames(kViewers, 0);
  std::mutex first_failure_mutex;
  std::string first_failure;

  std::vector<std::thread> threads;
  for (int v = 0; v < kViewers; ++v) {
    threads.emplace_back([&, v] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(5, 0);
      // Viewers are spread over channels: v % 6 picks the hundred and v % 5 the unit, e.g. viewer
      // 7 gets 101 + 100 + 2 = 203.
      const std::string target = "/live/" + std::to_string(101 + 100 * (v % 6) + v % 5) + ".mjpg";
      std::string window;
      auto res = client.Get(target.c_str(), [&](const char* data, size_t length) {
        window.append(data, length);
        // Frames are counted by their boundary marker. The window keeps leftover bytes so that a
        // marker split across two chunks is still found, and erasing through the 13-byte marker
        // stops it being counted twice.
        for (size_t at; (at = window.find("--zevaframe\r\n")) != std::string::npos;) {
          ++frames[v];
          window.erase(0, at + 13);
        }
        // Returning false at the deadline makes httplib cancel the transfer, which is why Canceled
        // is the only expected ending.
        return std::chrono::steady_clock::now() < deadline;
      });
      // The viewer hangs up itself (Canceled); anything else is a broken stream.
      if (res.error() != httplib::Error::Canceled) ++stalled_viewers;
    });
  }
  const std::vector<std::string> targets = {
      "/tv/pulse.action?uuid=" + uuid + "&tmp=1",
      "/tv/tvcheck.action?id=101&uuid=" + uuid + "&tmp=2",
      "/tv/program.action?type=3&ack=" + uuid + "00000001&lang=3",
      "/tv/version.action",
      "/tv/auth.action?um=&pwd=&type=3&ack=" + std::string(kAck),
  };
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_read_timeout(10, 0);
      client.set_connection_timeout(10, 0);
      // Each client starts at a different target (i = c) and cycles through all five on one
      // keep-alive connection until the deadline, so at any moment the mix is spread over every
      // action.
      for (size_t i = c; std::chrono::steady_clock::now() < deadline; ++i) {
        const std::string& target = targets[i % targets.size()];
        auto res = client.Get(target.c_str());
        ++requests;
        // An empty 200 body also counts as a failure; only the first failure's text is kept, under
        // the mutex, for the message at the end.
        if (!res || res->status != 200 || res->body.empty()) {
          ++failures;
          std::lock_guard lock(first_failure_mutex);
          if (first_failure.empty()) {
            first_failure = target + ": " +
                            (res ? std::to_string(res->status) : httplib::to_string(res.error()));
          }
        }
      }
    });
  }
  // The clock starts once every thread has been launched, so the printed rate covers the run from
  // then until the last thread ends.
  const auto start = std::chrono::steady_clock::now();
  for (auto& t : threads) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  long all_frames = 0;
  for (const long f : frames) all_frames += f;
  std::printf(
      "load: %ld requests in %.1f s (%.0f requests/s) by %d clients; "
      "%ld frames to %d viewers (%.1f frames/s each)\n",
      requests.load(), seconds, double(requests.load()) / seconds, kClients, all_frames, kViewers,
      double(all_frames) / seconds / kViewers);

  EXPECT_EQ(failures.load(), 0) << first_failure;
  EXPECT_EQ(stalled_viewers.load(), 0);
  for (int v = 0; v < kViewers; ++v) EXPECT_GT(frames[v], 0) << "viewer " << v;
}

}  // namespace
}  // namespace zeva::testing
