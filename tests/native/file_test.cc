/*
 * Checks the file helpers on real files in a temporary folder: WriteFileAtomic replaces a file in
 * one step and leaves no temporary behind, and ReadFileBytes returns the whole content, or no
 * value for a missing file or a folder.
 */
#include "base/file.h"

#include <gtest/gtest.h>

#include "tests/native/temp_dir.h"

namespace zeva {
namespace {

TEST(File, AtomicWriteReplacesTheOldFileAndLeavesNoTemporary) {
  zeva::testing::TempDir dir;
  // Text paths are joined with a backslash, which the helpers accept.
  const Text file = dir.text() + u"\\tvchannel.xml";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));
  ASSERT_TRUE(WriteFileAtomic(file, std::string("new\0bytes", 9)));
  EXPECT_EQ(*ReadFileBytes(file), std::string("new\0bytes", 9));
  size_t entries = 0;
  // After two writes only the target file may be left in the folder.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(File, MissingFileReadsAsNothing) {
  zeva::testing::TempDir dir;
  EXPECT_FALSE(ReadFileBytes(dir.text() + u"\\none").has_value());
}

TEST(File, LargeAndEmptyFilesReadWhole) {
  zeva::testing::TempDir dir;
  std::string large(3 * 1024 * 1024 + 5, '\0');
  // A varied byte pattern, so a misplaced block would not compare equal; the size is 3 MiB plus 5,
  // not a round buffer size.
  for (size_t i = 0; i < large.size(); ++i) large[i] = char(i * 7 + i / 4099);
  ASSERT_TRUE(WriteFileAtomic(dir.text() + u"\\large", large));
  ASSERT_TRUE(WriteFileAtomic(dir.text() + u"\\empty", ""));
  EXPECT_EQ(*ReadFileBytes(dir.text() + u"\\large"), large);
  EXPECT_EQ(*ReadFileBytes(dir.text() + u"\\empty"), "");
}

// Files that tell no size are read to their end all the same.
TEST(File, FileWithoutSizeReadsWhole) {
  const std::optional<std::string> status = ReadFileBytes(u"/proc/self/status");
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(status->find("Name:"), std::string::npos);
}

// A folder cannot be read: nothing, where the read used to throw.
TEST(File, FolderReadsAsNothing) {
  zeva::testing::TempDir dir;
  EXPECT_FALSE(ReadFileBytes(dir.text()).has_value());
}

TEST(File, KoreanPathsWork) {
  zeva::testing::TempDir dir;
  const Text file = dir.text() + u"\\설정.ini";
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  EXPECT_EQ(*ReadFileBytes(file), "x");
}

}  // namespace
}  // namespace zeva
