#include "base/file.h"

#include <gtest/gtest.h>

#include "tests/native/temp_dir.h"

namespace zeva {
namespace {

TEST(File, AtomicWriteReplacesTheOldFileAndLeavesNoTemporary) {
  zeva::testing::TempDir dir;
  const Text file = dir.text() + u"\\tvchannel.xml";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));
  ASSERT_TRUE(WriteFileAtomic(file, std::string("new\0bytes", 9)));
  EXPECT_EQ(*ReadFileBytes(file), std::string("new\0bytes", 9));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(File, MissingFileReadsAsNothing) {
  zeva::testing::TempDir dir;
  EXPECT_FALSE(ReadFileBytes(dir.text() + u"\\none").has_value());
}

TEST(File, KoreanPathsWork) {
  zeva::testing::TempDir dir;
  const Text file = dir.text() + u"\\설정.ini";
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  EXPECT_EQ(*ReadFileBytes(file), "x");
}

}  // namespace
}  // namespace zeva
