// Splitting a live MJPEG body into its pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/mjpeg_parts.h"

namespace zeva {
namespace {

// The cases expect a boundary only for multipart/x-mixed-replace, matched without regard to case.
// Quotes and a leading -- are removed and later parameters are ignored. A missing or empty
// boundary gives nullopt.
TEST(MultipartBoundary, FromContentType) {
  struct Case {
    const char* type;
    std::optional<std::string> boundary;
  } cases[] = {
      {"multipart/x-mixed-replace; boundary=zevaframe", "zevaframe"},
      {"Multipart/X-Mixed-Replace;Boundary=\"Frame 1\"", "Frame 1"},
      {"multipart/x-mixed-replace; boundary=--myboundary; charset=x", "myboundary"},
      {"multipart/x-mixed-replace", std::nullopt},
      {"multipart/x-mixed-replace; boundary=", std::nullopt},
      {"image/jpeg", std::nullopt},
      {"text/html; boundary=x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MultipartBoundary(c.type), c.boundary) << c.type;
}

// Builds one part as the stream carries it: the --zevaframe delimiter, headers, a blank line, the
// body and a closing CRLF. Passing with_length false leaves out Content-Length.
std::string Part(const std::string& body, bool with_length = true) {
  std::string head = "--zevaframe\r\nContent-Type: image/jpeg\r\n";
  if (with_length) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return head + "\r\n" + body + "\r\n";
}

// Collects every picture already complete. Next gives an empty optional once none is ready.
std::vector<std::string> Drain(MjpegParts& parts) {
  std::vector<std::string> out;
  while (auto part = parts.Next()) out.push_back(*part);
  return out;
}

TEST(MjpegParts, PartsArriveWhateverTheReadSizes) {
  // A body holding the delimiter's own text must not cut the picture short.
  const std::string stream = "preamble\r\n" + Part("\xff\xd8one\xff\xd9") +
                             Part("two\r\n--zevaframe inside") + Part("") + Part("three");
  // Feeds the same stream in slices of 1, 7 and 1024 bytes and then whole, and the pictures must
  // come out the same each time.
  for (size_t step : {size_t(1), size_t(7), size_t(1024), stream.size()}) {
    MjpegParts parts("zevaframe");
    std::vector<std::string> got;
    for (size_t at = 0; at < stream.size(); at += step) {
      ASSERT_TRUE(parts.Append(std::string_view(stream).substr(at, step)));
      for (auto& p : Drain(parts)) got.push_back(p);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"\xff\xd8one\xff\xd9", "two\r\n--zevaframe inside",
                                             "", "three"}))
        << "step " << step;
  }
}

TEST(MjpegParts, WithoutLengthAPartEndsAtTheNextDelimiter) {
  MjpegParts parts("zevaframe");
  parts.Append(Part("first", false) + Part("second", false));
  // The last part is complete only once the next delimiter has come.
  EXPECT_EQ(Drain(parts), std::vector<std::string>{"first"});
  parts.Append("--zevaframe\r\n");
  EXPECT_EQ(Drain(parts), std::vector<std::string>{"second"});
}

TEST(MjpegParts, GarbageAndOversizedPartsBreakTheStream) {
  MjpegParts garbage("zevaframe");
  // 9000 bytes without a delimiter mark the stream broken. Once broken, Append returns false even
  // for valid input.
  garbage.Append(std::string(9000, 'x'));
  EXPECT_FALSE(garbage.Next());
  EXPECT_TRUE(garbage.broken());
  EXPECT_FALSE(garbage.Append("--zevaframe\r\n\r\n"));

  MjpegParts huge("zevaframe");
  // A declared length of 999999999 also breaks the stream at once, before any body arrives.
  huge.Append("--zevaframe\r\nContent-Length: 999999999\r\n\r\n");
  EXPECT_FALSE(huge.Next());
  EXPECT_TRUE(huge.broken());
}

}  // namespace
}  // namespace zeva
