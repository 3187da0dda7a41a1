#include "client/session_start.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/file.h"
#include "client/channel_catalogue.h"
#include "client/config.h"
#include "client/service_request.h"
#include "client/text_cipher.h"
#include "client/xml_document.h"

namespace zeva {
namespace {

constexpr char16_t kCatalogueFile[] = u"\\tvchannel.xml";
// What is kept of the catalogue answer goes by chunks of this many bytes,
// counted from its first byte, whatever size the reads have.
constexpr size_t kCatalogueChunk = 1023;
// One read of the answer: every read costs the internet layer the same
// whatever its size.
constexpr size_t kCatalogueReadSize = 64 * 1024;

Text ReadServerAddress(const SessionState& session) {
  return DecipherText(
      ReadConfigValue(session.program_directory, kConfigSection, u"ServerUrl", kConfigFile));
}

Text Hex(uint64_t value, int digits) {
  Text out(size_t(digits), u'0');
  for (int i = digits - 1; i >= 0 && value; --i, value >>= 4) {
    out[size_t(i)] = u"0123456789abcdef"[value & 15];
  }
  return out;
}

}  // namespace

Text MakeAcknowledgement(uint32_t r) { return Hex(r, 8) + u"0001" + Hex(uint64_t(r) + 1, 16); }

// The C runtime's generator as the platform's rand() has it (seed * 214013 +
// 2531011, 15 bits from bit 16). Any generator would do: the server checks
// only the form of the value.
uint32_t AcknowledgementNumber(uint32_t seed) {
  const uint32_t next = seed * 214013u + 2531011u;
  return ((next >> 16) & 0x7fff) % 255;
}

int AuthorizeSession(SessionState& session, const HttpGetFactory& http, uint32_t tick_count) {
  const Text ack = MakeAcknowledgement(AcknowledgementNumber(tick_count));
  try {
    session.server_address = ReadServerAddress(session);
    // The client keeps no password in its session: pwd is always empty.
    const Text url =
        MakeServiceUrl(session.server_address,
                       Format(u"auth.action?um=%s&pwd=%s&type=3&ack=", session.user_name, u"")) +
        ack;
    CServiceRequest request(http);
    if (!request.Open(url)) return 0;
    char buffer[1024];
    while (const size_t n = request.ReadChunk(buffer, sizeof buffer)) {
      const Text text = ChunkToText(buffer, n);
      if (auto uuid = ExtractTagValue(text, u"<Uuid>", u"</Uuid>")) session.session_id = *uuid;
      if (HasResult(text, u"<Result>1</Result>")) {
        request.Close();
        return 1;
      }
      if (HasResult(text, u"<Result>2</Result>") || HasResult(text, u"<Result>3</Result>")) {
        return 0;
      }
    }
    return 0;
  } catch (...) {
    // Whatever was learnt before the failure (server address, identifier) stays.
    return 0;
  }
}

bool DownloadChannelList(const SessionState& session, const HttpGetFactory& http,
                         CXmlDocument* parsed) {
  try {
    const Text url = MakeServiceUrl(ReadServerAddress(session),
                                    ReadConfigValue(session.program_directory, kConfigSection,
                                                    u"TvProgram", kConfigFile)) +
                     Format(u"&ack=%s00000001&lang=3", session.session_id);
    CServiceRequest request(http);
    request.ExpectLargeBody();
    if (!request.Open(url)) return false;
    // An error page must not replace the catalogue of the earlier run: the
    // user would see an empty channel list.
    if (request.Status() != 200) return false;
    // Streamed to a file beside the catalogue: a large answer is never held
    // in memory, and the catalogue is replaced only once the answer is good.
    AtomicFileWriter file(session.program_directory + kCatalogueFile);
    if (!file.ok()) return false;
    uint64_t received = 0;
    // The answer is cut into chunks of 1023 bytes: a zero byte ends what is
    // kept of its chunk, the next chunk counts in full again.
    std::vector<char> block(kCatalogueReadSize);
    size_t chunk_seen = 0;   // bytes of the current chunk read so far
    bool chunk_cut = false;  // a zero byte has ended what is kept of it
    for (;;) {
      const size_t n = request.ReadChunk(block.data(), block.size());
      if (n == 0) break;
      received += n;
      if (received > kMaxCatalogueBytes) return false;
      for (size_t at = 0; at < n;) {
        const size_t take = std::min(n - at, kCatalogueChunk - chunk_seen);
        if (!chunk_cut) {
          const size_t kept = strnlen(block.data() + at, take);
          chunk_cut = kept < take;
          if (!file.Write(std::string_view(block.data() + at, kept))) return false;
        }
        at += take;
        chunk_seen += take;
        if (chunk_seen == kCatalogueChunk) {
          chunk_seen = 0;
          chunk_cut = false;
        }
      }
    }
    // A transfer cut short ends like a complete one when the server
    // announced no length; the reader then finds no whole document.
    const int64_t announced = request.ContentLength();
    if (announced >= 0 && uint64_t(announced) != received) return false;
    request.Close();
    // An empty answer empties the catalogue; anything else must be a
    // document the catalogue reader takes.
    if (!file.Close()) return false;
    if (received > 0) {
      CXmlDocument local;
      CXmlDocument& document = parsed ? *parsed : local;
      if (!document.LoadFile(file.TempPathText())) return false;
    }
    return file.Commit();
  } catch (...) {
    return false;
  }
}

}  // namespace zeva
