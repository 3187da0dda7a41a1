// The service's live HLS and MPEG-TS channels, checked with Debian's ffmpeg
// and ffprobe as a player sees them: what the streams hold, the channel's
// tone, and encoders that end with their viewers and with the service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/native/demo_service_fixture.h"

namespace zeva::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Standard output of a shell command, run to its end.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  pclose(pipe);
  return out;
}

// ffprobe's view of a file: "key=value" lines of the container and streams.
std::string Probe(const std::filesystem::path& file) {
  return Capture(
      "ffprobe -v error -show_entries format=format_name,duration:"
      "stream=codec_name,width,height -of default=noprint_wrappers=1 '" +
      file.string() + "'");
}

// The ffmpeg processes this test process started (the in-process service's
// encoders), ended or not: a reaped one is gone from /proc.
std::vector<pid_t> EncoderProcesses() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && stat.substr(open + 1, close - open - 1) == "ffmpeg") {
      found.push_back(pid_t(std::stol(name)));
    }
  }
  return found;
}

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The number of the playlist's newest segment (media sequence + count - 1),
// -1 when the text is no live playlist.
long NewestSegment(const std::string& playlist) {
  const size_t at = playlist.find("#EXT-X-MEDIA-SEQUENCE:");
  if (playlist.rfind("#EXTM3U", 0) != 0 || at == std::string::npos) return -1;
  long count = 0;
  for (size_t p = playlist.find("#EXTINF:"); p != std::string::npos;
       p = playlist.find("#EXTINF:", p + 1)) {
    ++count;
  }
  return std::stol(playlist.substr(at + 22)) + count - 1;
}

// Energy of `samples` at `frequency` (Goertzel).
double ToneEnergy(const std::vector<int16_t>& samples, double frequency) {
  const double coefficient = 2 * std::cos(2 * M_PI * frequency / 48000);
  double s1 = 0, s2 = 0;
  for (const int16_t x : samples) {
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

class DemoServiceLiveChannelsTest : public DemoServiceTest {
 protected:
  std::filesystem::path Save(const std::string& name, const std::string& bytes) {
    const auto path = files_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  TempDir files_;
};

TEST_F(DemoServiceLiveChannelsTest, HlsPlaylistSlidesOnOverTwoSecondSegmentsOfH264AndAac) {
  auto res = Get("/live/710.m3u8");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/vnd.apple.mpegurl");
  EXPECT_NE(res->body.find("#EXT-X-TARGETDURATION:2\n"), std::string::npos) << res->body;
  EXPECT_EQ(res->body.find("#EXT-X-ENDLIST"), std::string::npos) << "a live playlist has no end";
  const long first = NewestSegment(res->body);
  ASSERT_GE(first, 0) << res->body;

  std::string playlist;
  EXPECT_TRUE(WaitUntil([&] { return NewestSegment(playlist = Body("/live/710.m3u8")) > first; },
                        std::chrono::seconds(6)))
      << playlist;
  const long newest = NewestSegment(playlist);
  const std::string name = "710-" + std::to_string(newest) + ".ts";
  ASSERT_NE(playlist.find("\n" + name + "\n"), std::string::npos)
      << "segments lie beside the playlist: " << playlist;

  res = Get("/live/" + name);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "video/mp2t");
  const std::string probed = Probe(Save(name, res->body));
  for (const char* line :
       {"codec_name=h264\nwidth=640\nheight=360\n", "codec_name=aac\n", "format_name=mpegts\n"}) {
    EXPECT_NE(probed.find(line), std::string::npos) << line << " in\n" << probed;
  }
  const size_t duration = probed.find("duration=");
  ASSERT_NE(duration, std::string::npos) << probed;
  EXPECT_NEAR(std::stod(probed.substr(duration + 9)), 2.0, 0.3) << probed;

  for (const char* target : {"/live/999.m3u8", "/live/710-99999999.ts", "/live/720-0.ts"}) {
    EXPECT_EQ(Status(target), 404) << target;
  }

  // Stopping the service ends the encoder and removes what it wrote.
  EXPECT_EQ(EncoderProcesses().size(), 1u);
  StopService();
  EXPECT_EQ(EncoderProcesses().size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "live"));
}

TEST_F(DemoServiceLiveChannelsTest, TsStreamBeginsAsMpegTsAndEndsWithItsViewers) {
  httplib::Client viewer("127.0.0.1", service_->port());
  std::string head;
  std::string content_type;
  auto res = viewer.Get(
      "/live/850.ts",
      [&](const httplib::Response& response) {
        content_type = response.get_header_value("Content-Type");
        return response.status == 200;
      },
      [&](const char* data, size_t length) {
        head.append(data, length);
        return head.size() < 128 * 1024;  // then hangs up
      });
  EXPECT_EQ(content_type, "video/mp2t");
  ASSERT_GE(head.size(), 128u * 1024);
  const std::string probed = Probe(Save("head.ts", head));
  for (const char* line :
       {"codec_name=h264\nwidth=640\nheight=360\n", "codec_name=aac\n", "format_name=mpegts\n"}) {
    EXPECT_NE(probed.find(line), std::string::npos) << line << " in\n" << probed;
  }
  EXPECT_TRUE(WaitUntil([] { return EncoderProcesses().empty(); }, std::chrono::seconds(3)))
      << "the encoder ends when its viewer goes";
  EXPECT_EQ(Status("/live/999.ts"), 404);

  // A viewer still watching when the service stops: the stream ends, and
  // with it the encoder.
  std::atomic<size_t> received{0};
  std::thread watching([&] {
    httplib::Client client("127.0.0.1", service_->port());
    client.Get("/live/860.ts", [&](const char*, size_t length) {
      received += length;
      return true;
    });
  });
  EXPECT_TRUE(WaitUntil([&] { return received > 0; }, std::chrono::seconds(5)));
  EXPECT_EQ(EncoderProcesses().size(), 1u);
  StopService();
  watching.join();
  EXPECT_EQ(EncoderProcesses().size(), 0u);
}

// The tones of the README: 200 Hz + 10 Hz × (id mod 100).
struct ToneCase {
  const char* address;
  double frequency;
};

TEST_F(DemoServiceLiveChannelsTest, EachChannelSoundsItsOwnTone) {
  const ToneCase cases[] = {{"/live/720.m3u8", 400}, {"/live/870.ts", 900}};
  // Two seconds of each channel's sound, decoded by ffmpeg, both at once:
  // the streams come in real time.
  std::vector<std::future<std::string>> decoded;
  for (const ToneCase& c : cases) {
    decoded.push_back(std::async(std::launch::async, [url = service_->url() + c.address] {
      return Capture("ffmpeg -v error -nostdin -i '" + url + "' -t 2 -f s16le -ac 1 -ar 48000 -");
    }));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const ToneCase& c = cases[i];
    const std::string pcm = decoded[i].get();
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    ASSERT_GE(samples.size(), 48000u * 3 / 2) << c.address << ": " << pcm.size() << " bytes";
    double sum = 0;
    for (const int16_t x : samples) sum += double(x) * x;
    EXPECT_GT(std::sqrt(sum / double(samples.size())), 1000) << c.address << " is audible";
    // Neighbouring channels sound 10 Hz apart.
    const double energy = ToneEnergy(samples, c.frequency);
    for (const double other : {c.frequency - 20, c.frequency - 10, c.frequency + 10,
                               c.frequency + 20, c.frequency * 2}) {
      EXPECT_GT(energy, 30 * ToneEnergy(samples, other))
          << c.address << ": " << c.frequency << " Hz against " << other << " Hz";
    }
  }
}

class DemoServiceIdleEncoderTest : public DemoServiceLiveChannelsTest {
 protected:
  void SetUp() override {
    zeva::demo::ServiceOptions options;
    options.live_idle_stop = std::chrono::milliseconds(1000);
    StartService(options);
  }
};

TEST_F(DemoServiceIdleEncoderTest, EncoderEndsWhenNobodyAsksAndStartsAgainOnTheNextRequest) {
  const long before = NewestSegment(Body("/live/740.m3u8"));
  ASSERT_GE(before, 0);
  ASSERT_EQ(EncoderProcesses().size(), 1u);
  EXPECT_TRUE(WaitUntil([] { return EncoderProcesses().empty(); }, std::chrono::seconds(4)));
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "live" / "740"));

  // A new encoder, whose segments carry on past the old one's numbers: a
  // player that kept them would otherwise wait for those numbers to come
  // round again.
  const std::string playlist = Body("/live/740.m3u8");
  const size_t at = playlist.find("#EXT-X-MEDIA-SEQUENCE:");
  ASSERT_NE(at, std::string::npos) << playlist;
  EXPECT_GT(std::stol(playlist.substr(at + 22)), before) << playlist;
  EXPECT_EQ(EncoderProcesses().size(), 1u);
}

}  // namespace
}  // namespace zeva::testing
