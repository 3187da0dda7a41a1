/*
 * Runs the demo service: a loopback HTTP server that plays the client's back end. It serves
 * test-card live channels as MJPEG, JPEG, HLS and MPEG-TS, hands out update files, and offers a
 * test control guarded by a token. DemoService forwards to Impl, whose Start opens the store,
 * writes the control token, configures and binds the server, installs the routes and starts the
 * listener thread. Every request outside /control/ is logged and first offered to the scripted
 * answers; the normal route runs only when none is queued. Stop sets a flag that wakes every
 * Pause, so long transfers end, then stops the server, joins the listener and stops HLS.
 */
#include "tools/demo-service/demo_service.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>

#include "base/codepage.h"
#include "base/file.h"
#include "base/text.h"
#include "tools/admin/update_signing.h"
#include "tools/demo-service/catalogue.h"
#include "tools/demo-service/control.h"
#include "tools/demo-service/demo_update_key.h"
#include "tools/demo-service/hls_channels.h"
#include "tools/demo-service/live_encoder.h"
#include "tools/demo-service/loopback_server.h"
#include "tools/demo-service/rules.h"
#include "tools/demo-service/seed_sql.h"
#include "tools/demo-service/store.h"
#include "tools/demo-service/test_card.h"
#include "tools/demo-service/ts_stream.h"
#include "tools/demo-service/update_files.h"
#include "tools/demo-service/web_pages.h"

namespace zeva::demo {
namespace {

// The prefix of the back-end action routes; scripted answers match only the last path segment, so
// the prefix does not matter to them.
constexpr char kBasePath[] = "/tv";
// Each MJPEG part starts with "--" followed by this name.
constexpr char kMjpegBoundary[] = "zevaframe";
// A player asks for the playlist and waits; a few segment lengths is what
// the first one may take.
constexpr auto kFirstPlaylistWait = std::chrono::seconds(6);

// The query as it was sent, undecoded, is everything after the first '?'; it is empty when there
// is none.
std::string RawQuery(const httplib::Request& req) {
  const size_t q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// Gives an empty string both for a missing parameter and for an empty one; callers that must tell
// these apart check has_param themselves.
std::string Param(const httplib::Request& req, const std::string& key) {
  return req.has_param(key) ? req.get_param_value(key) : std::string();
}

void Send(httplib::Response& res, const Answer& answer) {
  res.status = answer.status;
  res.set_content(answer.body, answer.content_type);
}

// 128 random bits as 32 hex digits.
std::string NewControlToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    // %08x pads each part to eight digits, e.g. a draw of 0x1f prints "0000001f", so the token
    // length stays fixed.
    std::snprintf(part, sizeof part, "%08x", unsigned(random()));
    token += part;
  }
  return token;
}

// This is wall-clock time, and the MJPEG stream aligns its frames to multiples of kFrameIntervalMs
// on this clock.
int64_t UnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Holds the state the handler threads share: store, control, frame cache, HLS channels, server,
// and the stop flag with its condition variable.
class DemoService::Impl {
 public:
  // hls_ is built from options_ after options_ has been moved in; this works because options_ is
  // declared before hls_.
  explicit Impl(ServiceOptions options)
      : options_(std::move(options)),
        hls_(options_.data_dir / "live", options_.live_idle_stop, kFirstPlaylistWait) {}

  bool Start(std::string* error, int* port);
  void Stop();
  bool stop_requested() const { return stop_requested_.load(); }
  const std::string& control_token() const { return control_token_; }

 private:
  void Routes();
  bool ServeScripted(const httplib::Request& req, httplib::Response& res);
  // NAME.sig of a scripted NAME: its signature by the demo key, made now.
  bool ServeSignatureOfScripted(const httplib::Request& req, httplib::Response& res);
  void ServeCatalogue(const httplib::Request& req, httplib::Response& res);
  void ServeUpdateFile(const httplib::Request& req, httplib::Response& res);
  void ServeLive(const httplib::Request& req, httplib::Response& res, bool stream);
  // The HLS playlist, an HLS segment, the MPEG-TS stream.
  void ServePlaylist(const httplib::Request& req, httplib::Response& res);
  void ServeSegment(const httplib::Request& req, httplib::Response& res);
  void ServeTs(const httplib::Request& req, httplib::Response& res);
  // The channel of /live/ID… with its test-card colour; a 404 answer when
  // there is none (or its id cannot name files).
  std::optional<std::pair<std::string, Rgb>> LiveChannel(const std::string& id,
                                                         httplib::Response& res);
  void ScriptAnswer(const httplib::Request& req, httplib::Response& res);
  // Waits up to `ms`; false when the service is stopping meanwhile.
  bool Pause(int ms);
  // With a wait of zero, Pause only reports whether Stop has begun.
  bool Running() { return Pause(0); }

  ServiceOptions options_;
  std::string url_;
  std::string control_token_;
  Store store_;
  Control control_;
  FrameCache frames_;
  HlsChannels hls_;
  LoopbackServer server_;
  std::thread listener_;
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  // stopping_ is guarded by stop_mutex_ and read by every Pause; stop_requested_ is a separate
  // flag, set only by /control/shutdown for the owner to read.
  bool stopping_ = false;
  std::atomic<bool> stop_requested_{false};
  // Keeps lines written to the request log stream from different handler threads from
  // interleaving.
  std::mutex log_mutex_;
};

bool DemoService::Impl::Pause(int ms) {
  std::unique_lock lock(stop_mutex_);
  // With a predicate, wait_for returns true as soon as stopping_ is set, or at once if it already
  // is, so the result is true only when the full time passed with no stop; a wake-up without
  // stopping_ set keeps waiting.
  return !stop_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

bool DemoService::Impl::Start(std::string* error, int* port) {
  // The store is opened first, so a failure here leaves no token file and no socket behind.
  if (!store_.Open(options_.data_dir, kSeedSql, error)) return false;
  control_token_ = NewControlToken();
  const std::filesystem::path token_file =
      std::filesystem::path(options_.data_dir) / "control-token";
  // The token is written atomically, so a test reading control-token never sees half of it.
  if (!WriteFileAtomic(Utf8ToUtf16(token_file.string()), control_token_ + "\n")) {
    *error = "cannot write " + token_file.string();
    return false;
  }
  std::error_code ignored;
  // Narrowing the file to owner read and write is attempted, but a failure to change the
  // permissions does not stop the start.
  std::filesystem::permissions(
      token_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
      ignored);
  // A version given at start is written here and again after every reset.
  if (options_.announced_version) {
    store_.SetSetting("announced_version", *options_.announced_version);
  }
  // Long enough that a client's next request does not meet a connection
  // the service is just closing; Stop() does not wait for it.
  server_.set_keep_alive_timeout(30);
  server_.set_keep_alive_max_count(100);
  // Scripted bodies come by POST; nothing a test sends is near this.
  server_.set_payload_max_length(size_t(64) << 20);
  // The client's requests may be served from the platform's cache; answers
  // of a service with state must always come from here.
  server_.set_default_headers({{"Cache-Control", "no-store"}});
  // Routes are installed before binding, so the first request accepted already finds them.
  Routes();
  // A result of zero or less is treated as failure to bind.
  const int bound = server_.BindLoopback(options_.port);
  if (bound <= 0) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    return false;
  }
  *port = bound;
  url_ = "http://127.0.0.1:" + std::to_string(bound);
  // listen_after_bind keeps the listener thread busy until server_.stop().
  listener_ = std::thread([this] { server_.listen_after_bind(); });
  // A Stop() before the listener runs would find nothing to stop and leave
  // it listening for ever.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// Only the first call does the work; any later call, including the destructor's, returns at once
// when it sees stopping_ set.
void DemoService::Impl::Stop() {
  {
    std::lock_guard lock(stop_mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  // Waking the sleepers before server_.stop() lets content providers that are waiting in Pause
  // return false, so streaming handlers finish and the listener can be joined.
  stop_cv_.notify_all();
  server_.stop();
  server_.EndIdleConnections();
  if (listener_.joinable()) listener_.join();
  // The HLS encoders are stopped last, once no handler can ask for a playlist any more.
  hls_.Stop();
}

// True means a scripted answer, or the signature of one, was served, and the pre-routing handler
// then skips the normal route. The answer is taken and its body remembered before any delay, so a
// NAME.sig asked for during the delay already signs it.
bool DemoService::Impl::ServeScripted(const httplib::Request& req, httplib::Response& res) {
  auto answer = control_.Take(req.path);
  if (!answer) return ServeSignatureOfScripted(req, res);
  control_.RememberServed(req.path, answer->body);
  // A stop that comes during the delay answers 503 instead of the script.
  if (answer->delay_ms > 0 && !Pause(answer->delay_ms)) {
    res.status = 503;
    return true;
  }
  res.status = answer->status;
  if (answer->rate > 0) {
    // Paced: a twentieth of a second's worth of bytes, then a pause, so a
    // large body takes long enough for a client to act in the middle of it.
    const size_t slice = std::max<size_t>(1, answer->rate / 20);
    // The body is moved into a shared_ptr because the provider lambda outlives this function and
    // must stay copyable.
    auto body = std::make_shared<std::string>(std::move(answer->body));
    res.set_content_provider(
        body->size(), answer->content_type,
        [this, body, slice](size_t offset, size_t length, httplib::DataSink& sink) {
          // The library calls the provider again at the offset after the bytes written. Returning
          // Pause's result ends the transfer once the service stops.
          if (!sink.write(body->data() + offset, std::min(length, slice))) {
            return false;
          }
          return Pause(50);
        });
    return true;
  }
  if (!answer->drop_after) {
    res.set_content(answer->body, answer->content_type);
    return true;
  }
  // The length announced is the whole body's; the connection goes down
  // after the first `cut` bytes, as a broken transfer looks to the client.
  const size_t cut = std::min(*answer->drop_after, answer->body.size());
  auto body = std::make_shared<std::string>(std::move(answer->body));
  res.set_content_provider(body->size(), answer->content_type,
                           [body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                             if (offset < cut) {
                               sink.write(body->data() + offset, std::min(length, cut - offset));
                             }
                             return offset + length < cut;
                           });
  return true;
}

bool DemoService::Impl::ServeSignatureOfScripted(const httplib::Request& req,
                                                 httplib::Response& res) {
  constexpr std::string_view kSig = ".sig";
  const std::string& path = req.path;
  // A path no longer than ".sig", or one not ending in it, is not a signature request and goes on
  // to the normal route.
  if (path.size() <= kSig.size() || path.compare(path.size() - kSig.size(), kSig.size(), kSig)) {
    return false;
  }
  // If the path has no slash, npos + 1 wraps to 0 and the whole path is the name.
  const std::string name = path.substr(path.rfind('/') + 1, std::string::npos);
  // Only a body already served under that name can be signed, e.g. "/updates/manifest.xml.sig"
  // signs what the last scripted manifest.xml answer carried.
  const auto body = control_.LastServed(name.substr(0, name.size() - kSig.size()));
  if (!body) return false;
  // The signature is made on every request; in the build without OpenSSL this gives nothing and
  // the request goes on to its normal route.
  const auto signature = admin::SignManifest(kDemoUpdatePrivateKey, *body);
  if (!signature) return false;
  res.set_content(*signature, "application/octet-stream");
  return true;
}

// Builds one ScriptedAnswer from the request's parameters and queues it `times` times for the
// target.
void DemoService::Impl::ScriptAnswer(const httplib::Request& req, httplib::Response& res) {
  const std::string target = Param(req, "action");
  // The target must be a single segment, because Take looks answers up by the last path segment
  // only.
  if (target.empty() || target.find('/') != std::string::npos) {
    res.status = 400;
    res.set_content("action= names the last path segment, e.g. auth.action\n", "text/plain");
    return;
  }
  ScriptedAnswer answer;
  // A body= parameter wins over the request body, so a client that can only send GET can script a
  // body too.
  answer.body = req.has_param("body") ? req.get_param_value("body") : req.body;
  // atoi turns a non-number into 0, which the status range check below refuses.
  if (req.has_param("status")) answer.status = std::atoi(Param(req, "status").c_str());
  if (req.has_param("delay_ms")) answer.delay_ms = std::atoi(Param(req, "delay_ms").c_str());
  if (req.has_param("content_type")) answer.content_type = Param(req, "content_type");
  if (req.has_param("rate"))
    answer.rate = size_t(std::strtoull(Param(req, "rate").c_str(), nullptr, 10));
  if (req.has_param("drop_after")) {
    answer.drop_after = size_t(std::strtoull(Param(req, "drop_after").c_str(), nullptr, 10));
  }
  if (req.has_param("pad_marker")) {
    const std::string marker = Param(req, "pad_marker");
    // By default the marker straddles byte 1024: half in the reader's first
    // chunk of 1024 bytes, half in the second.
    const size_t offset = req.has_param("pad_at")
                              ? size_t(std::strtoull(Param(req, "pad_at").c_str(), nullptr, 10))
                              : 1024 - marker.size() / 2;
    auto padded = PadBeforeMarker(answer.body, marker, offset);
    if (!padded) {
      res.status = 400;
      res.set_content("pad_marker must occur in the body before pad_at\n", "text/plain");
      return;
    }
    answer.body = std::move(*padded);
  }
  if (answer.status < 100 || answer.status > 599) {
    res.status = 400;
    res.set_content("status must be an HTTP status\n", "text/plain");
    return;
  }
  // A times value of zero or less, or one that is not a number, queues nothing but still answers
  // "scripted".
  const int times = req.has_param("times") ? std::atoi(Param(req, "times").c_str()) : 1;
  for (int i = 0; i < times; ++i) control_.Push(target, answer);
  res.set_content("scripted " + target + "\n", "text/plain");
}

void DemoService::Impl::ServeCatalogue(const httplib::Request& req, httplib::Response& res) {
  // The client asks with ack = session identifier + "00000001".
  const std::string ack = Param(req, "ack");
  const std::string suffix = "00000001";
  // The ack must be longer than the suffix, so an ack that is only "00000001" is refused; e.g.
  // "abc00000001" looks up session "abc".
  const bool well_formed = ack.size() > suffix.size() &&
                           ack.compare(ack.size() - suffix.size(), suffix.size(), suffix) == 0;
  if (!well_formed || !store_.FindSession(ack.substr(0, ack.size() - suffix.size()))) {
    res.status = 403;
    res.set_content(ResultBody(-1), "text/xml; charset=UTF-8");
    return;
  }
  // Stream addresses use url_, which holds the port this service actually bound.
  res.set_content(CatalogueXml(store_.Catalogue(), url_), "text/xml; charset=UTF-8");
}

void DemoService::Impl::ServeUpdateFile(const httplib::Request& req, httplib::Response& res) {
  // The capture is everything after /updates/ and may contain slashes; a file is read only when
  // FileBelow gives a path for it under the updates folder.
  const std::string relative = req.matches[1];
  if (options_.updates_dir) {
    if (auto path = FileBelow(*options_.updates_dir, relative)) {
      if (auto bytes = ReadWholeFile(*path)) {
        res.set_content(*bytes, ContentTypeOf(*path));
        return;
      }
    }
    // A release folder of unsigned test releases still updates: NAME.sig
    // that is not there is NAME's signature by the demo key. A .sig file
    // that is there was served as it stands above.
    constexpr std::string_view kSig = ".sig";
    if (relative.size() > kSig.size() &&
        relative.compare(relative.size() - kSig.size(), kSig.size(), kSig) == 0) {
      const std::string name = relative.substr(0, relative.size() - kSig.size());
      if (auto path = FileBelow(*options_.updates_dir, name)) {
        const auto bytes = ReadWholeFile(*path);
        // A file that cannot be read or signed falls through to the serverlist case and then to
        // 404.
        const auto signature =
            bytes ? admin::SignManifest(kDemoUpdatePrivateKey, *bytes) : std::nullopt;
        if (signature) {
          res.set_content(*signature, "application/octet-stream");
          return;
        }
      }
    }
  }
  if (relative == "serverlist.txt") {
    // Without a list of its own the folder offers this service as the one
    // update server. The updater reads the list in the ANSI code page.
    const std::string line = "ZEVA 데모 서버|" + url_ + "/updates/manifest.xml\r\n";
    // The line ends in CR LF and points at the manifest under this service's own URL; it is
    // converted through UTF-16 into the ANSI code page.
    res.set_content(TextToAnsi(Utf8ToUtf16(line)), "text/plain");
    return;
  }
  res.status = 404;
  res.set_content("not found\n", "text/plain");
}

void DemoService::Impl::ServeLive(const httplib::Request& req, httplib::Response& res,
                                  bool stream) {
  const auto channel = store_.FindChannel(req.matches[1]);
  // The colour is parsed only when the channel exists; a colour that does not parse falls back to
  // grey (64, 64, 64) below.
  const auto colour = channel ? ParseColour(channel->colour) : std::nullopt;
  if (!channel) {
    res.status = 404;
    res.set_content("no such channel\n", "text/plain");
    return;
  }
  const Rgb rgb = colour.value_or(Rgb{64, 64, 64});
  const std::string id = channel->id;
  // A .jpg request gets a single current frame.
  if (!stream) {
    res.set_content(*frames_.Frame(id, rgb, UnixMillis()), "image/jpeg");
    return;
  }
  // No length is given, so the provider is called again after each frame until it returns false:
  // when a write fails because the viewer left, or when Pause reports that the service is
  // stopping.
  res.set_content_provider(
      std::string("multipart/x-mixed-replace; boundary=") + kMjpegBoundary,
      [this, id, rgb](size_t, httplib::DataSink& sink) {
        const int64_t now = UnixMillis();
        const auto jpeg = frames_.Frame(id, rgb, now);
        const std::string head =
            std::string("--") + kMjpegBoundary +
            "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg->size()) +
            "\r\n\r\n";
        if (!sink.write(head.data(), head.size()) || !sink.write(jpeg->data(), jpeg->size()) ||
            !sink.write("\r\n", 2)) {
          return false;
        }
        // Sleeps until the next multiple of the frame interval on the wall clock; e.g. if
        // kFrameIntervalMs were 200, at 1234 ms the wait would be 200 − 34 = 166.
        const int wait = int(kFrameIntervalMs - UnixMillis() % kFrameIntervalMs);
        return Pause(wait);
      });
}

std::optional<std::pair<std::string, Rgb>> DemoService::Impl::LiveChannel(const std::string& id,
                                                                          httplib::Response& res) {
  // The id is checked before the store lookup, so an id that cannot name files gets a 404 without
  // reaching the store or HLS.
  const auto channel = IsPlainChannelId(id) ? store_.FindChannel(id) : std::nullopt;
  if (!channel) {
    res.status = 404;
    res.set_content("no such channel\n", "text/plain");
    return std::nullopt;
  }
  return std::pair(channel->id, ParseColour(channel->colour).value_or(Rgb{64, 64, 64}));
}

void DemoService::Impl::ServePlaylist(const httplib::Request& req, httplib::Response& res) {
  const auto channel = LiveChannel(req.matches[1], res);
  if (!channel) return;
  const auto playlist = hls_.Playlist(channel->first, channel->second);
  if (!playlist) {
    res.status = 503;
    res.set_content("the channel's encoder gave no playlist\n", "text/plain");
    return;
  }
  res.set_content(*playlist, "application/vnd.apple.mpegurl");
}

void DemoService::Impl::ServeSegment(const httplib::Request& req, httplib::Response& res) {
  const std::string id = req.matches[1];
  // Segments are served without a store lookup; the id check guards the file name, and the route
  // pattern limits the segment number to 12 digits.
  const auto segment = IsPlainChannelId(id) ? hls_.Segment(id, req.matches[2]) : std::nullopt;
  if (!segment) {
    res.status = 404;
    res.set_content("no such segment\n", "text/plain");
    return;
  }
  res.set_content(*segment, "video/mp2t");
}

void DemoService::Impl::ServeTs(const httplib::Request& req, httplib::Response& res) {
  const auto channel = LiveChannel(req.matches[1], res);
  if (!channel) return;
  // The stream goes on while Running() is true, that is until Stop sets stopping_.
  StreamTs(channel->first, channel->second, res, [this] { return Running(); });
}

void DemoService::Impl::Routes() {
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Control paths skip both the log and the scripts, so test commands are never recorded and
    // cannot be scripted away.
    if (req.path.rfind("/control/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
    control_.Record(req.method, req.path, RawQuery(req));
    return ServeScripted(req, res) ? httplib::Server::HandlerResponse::Handled
                                   : httplib::Server::HandlerResponse::Unhandled;
  });
  // Any exception a handler throws becomes a 500 carrying its what() text, or "internal error"
  // when it is not a std::exception.
  server_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "internal error";
        try {
          std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        res.status = 500;
        res.set_content(what + "\n", "text/plain");
      });
  if (options_.request_log) {
    // The logger runs on handler threads; log_mutex_ keeps lines whole, and endl flushes each one.
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      std::lock_guard lock(log_mutex_);
      *options_.request_log << req.method << ' ' << req.target << ' ' << res.status << std::endl;
    });
  }

  const std::string base = kBasePath;
  // Registers a GET route for base + "/" + name whose rule takes the store and the decoded
  // parameters and returns an Answer; names are regex patterns, hence the escaped dots.
  auto action = [this, base](const std::string& name, auto rule) {
    server_.Get(base + "/" + name,
                [this, rule](const httplib::Request& req, httplib::Response& res) {
                  Send(res, rule(store_, req.params));
                });
  };
  action("auth\\.action", Authorize);
  action("login\\.action", Login);
  action("bind\\.action", BindCard);
  action("tvcheck\\.action", CheckChannel);
  action("pulse\\.action", Pulse);
  // statics.action passes the raw query rather than the decoded parameters.
  server_.Get(base + "/statics\\.action",
              [this](const httplib::Request& req, httplib::Response& res) {
                Send(res, UsageReport(store_, RawQuery(req)));
              });
  server_.Get(base + "/version\\.action", [this](const httplib::Request&, httplib::Response& res) {
    Send(res, AnnouncedVersion(store_));
  });
  server_.Get(
      base + "/program\\.action",
      [this](const httplib::Request& req, httplib::Response& res) { ServeCatalogue(req, res); });

  server_.Get("/live/([^/]+)\\.mjpg", [this](const httplib::Request& req, httplib::Response& res) {
    ServeLive(req, res, true);
  });
  server_.Get("/live/([^/]+)\\.jpg", [this](const httplib::Request& req, httplib::Response& res) {
    ServeLive(req, res, false);
  });
  server_.Get("/live/([^/]+)\\.m3u8", [this](const httplib::Request& req, httplib::Response& res) {
    ServePlaylist(req, res);
  });
  // Segments before the stream: "710-3.ts" is segment 3 of channel 710.
  server_.Get(
      "/live/([^/]+)-([0-9]{1,12})\\.ts",
      [this](const httplib::Request& req, httplib::Response& res) { ServeSegment(req, res); });
  server_.Get("/live/([^/]+)\\.ts",
              [this](const httplib::Request& req, httplib::Response& res) { ServeTs(req, res); });
  server_.Get("/updates/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
    ServeUpdateFile(req, res);
  });
  // WebPage gives an empty string for a name it does not know, which becomes a 404.
  server_.Get("/web/([a-z]+)\\.html", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string page = WebPage(req.matches[1], store_.Catalogue());
    if (page.empty()) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
    } else {
      res.set_content(page, "text/html; charset=UTF-8");
    }
  });
  server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/web/home.html");
  });

  // Test control. Every entry answers GET as well as POST, so that a test
  // with nothing but a GET client (WinInet) can use it too.
  auto control = [this](const std::string& path, httplib::Server::Handler handler) {
    auto guarded = [this, handler](const httplib::Request& req, httplib::Response& res) {
      // The token may come as token= or in the X-Control-Token header; the parameter wins when
      // both are present, and only an exact match passes.
      const std::string given =
          req.has_param("token") ? Param(req, "token") : req.get_header_value("X-Control-Token");
      if (given != control_token_) {
        res.status = 403;
        res.set_content("the control answers only with its token (control-token)\n", "text/plain");
        return;
      }
      handler(req, res);
    };
    server_.Get(path, guarded);
    server_.Post(path, guarded);
  };
  control("/control/script",
          [this](const httplib::Request& req, httplib::Response& res) { ScriptAnswer(req, res); });
  control("/control/log", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(control_.LogLines(), "application/x-ndjson");
  });
  control("/control/version", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string version = Param(req, "announce");
    if (version.empty()) {
      res.status = 400;
      res.set_content("announce= gives the version\n", "text/plain");
      return;
    }
    store_.SetSetting("announced_version", version);
    res.set_content("announcing " + version + "\n", "text/plain");
  });
  // Clears the scripts, served bodies and log, reseeds the store, then restores the version
  // announced at start, so the state matches that just after Start.
  control("/control/reset", [this](const httplib::Request&, httplib::Response& res) {
    control_.Reset();
    std::string error;
    if (!store_.Reseed(&error)) {
      res.status = 500;
      res.set_content(error + "\n", "text/plain");
      return;
    }
    if (options_.announced_version) {
      store_.SetSetting("announced_version", *options_.announced_version);
    }
    res.set_content("reset\n", "text/plain");
  });
  // Only sets the flag StopRequested reads; the service keeps serving until Stop is called.
  control("/control/shutdown", [this](const httplib::Request&, httplib::Response& res) {
    stop_requested_.store(true);
    res.set_content("stopping\n", "text/plain");
  });
}

DemoService::DemoService(ServiceOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

// Stop's own flag makes a second call return at once, whether the explicit Stop came first or this
// one does.
DemoService::~DemoService() { Stop(); }

// Impl::Start writes the bound port into port_, which url() reads.
bool DemoService::Start(std::string* error) { return impl_->Start(error, &port_); }

void DemoService::Stop() { impl_->Stop(); }

bool DemoService::StopRequested() const { return impl_->stop_requested(); }

const std::string& DemoService::control_token() const { return impl_->control_token(); }

// Built from port_, so it holds the bound port only after a successful Start.
std::string DemoService::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace zeva::demo
