// Which manifest entries the updater refuses before anything touches the
// disk: names that leave the base directory or that Windows takes for
// something else, and entries without a digest.
#include <gtest/gtest.h>

#include "updater/entry_path.h"

namespace zeva {
namespace {

// The base directories in the order that TargetPathFor maps them: CURRENTDIR to the first,
// WINDOWSDIR to the second, SYSTEMDIR to the third.
const InstallDirectories kDirs{u"C:\\Program Files\\ZEVA", u"C:\\Windows",
                               u"C:\\Windows\\system32"};

// confined is what IsConfined must answer, and CheckEntry must answer kPath exactly when it is
// false.
struct PathCase {
  const char16_t* file_name;
  const char16_t* local_path;
  const char16_t* install_dir;
  bool confined;
};

TEST(EntryPath, OnlyPlainNamesInsideTheBaseDirectoryPass) {
  // Device names are refused only when they match exactly, with or without an extension or
  // trailing blanks, so console.txt and COM10 pass while con.txt.bak, CON .txt and lpt3.d do not.
  // The rule holds in both the file name and each part of the local path.
  const PathCase cases[] = {
      {u"ZEVA.exe", u"", u"CURRENTDIR", true},
      {u"NEW.bmp", u"skin\\night", u"CURRENTDIR", true},
      {u"NEW.bmp", u"skin/night", u"CURRENTDIR", true},
      {u"a.dll", u"", u"SYSTEMDIR", true},
      {u"a.ini", u"sub", u"windowsdir", true},
      {u"파일.txt", u"한글", u"CURRENTDIR", true},
      {u"con.txt.bak", u"", u"CURRENTDIR", false},
      {u"console.txt", u"", u"CURRENTDIR", true},
      {u"COM10", u"", u"CURRENTDIR", true},
      // Leaving the base directory.
      {u"x.exe", u"..\\escape", u"CURRENTDIR", false},
      {u"..\\..\\x.txt", u"", u"CURRENTDIR", false},
      {u"x.txt", u"a\\..\\..", u"CURRENTDIR", false},
      {u"..", u"", u"CURRENTDIR", false},
      {u"x.txt", u".", u"CURRENTDIR", false},
      {u"x.txt", u"\\Windows", u"CURRENTDIR", false},
      {u"x.txt", u"C:\\Windows", u"CURRENTDIR", false},
      {u"x.txt", u"C:Windows", u"CURRENTDIR", false},
      {u"x.txt", u"\\\\server\\share", u"CURRENTDIR", false},
      {u"x.txt", u"a\\\\b", u"CURRENTDIR", false},
      {u"x.txt", u"a\\", u"CURRENTDIR", false},
      {u"sub\\x.txt", u"", u"CURRENTDIR", false},
      {u"", u"", u"CURRENTDIR", false},
      {u"", u"skin", u"CURRENTDIR", false},
      // Names Windows forbids or reads otherwise.
      {u"x.txt:stream", u"", u"CURRENTDIR", false},
      {u"a?.txt", u"", u"CURRENTDIR", false},
      {u"a*.txt", u"", u"CURRENTDIR", false},
      {u"a<b", u"", u"CURRENTDIR", false},
      {u"a|b", u"", u"CURRENTDIR", false},
      {u"a\"b", u"", u"CURRENTDIR", false},
      {u"a\tb", u"", u"CURRENTDIR", false},
      {u"x.exe.", u"", u"CURRENTDIR", false},
      {u"x.exe ", u"", u"CURRENTDIR", false},
      {u"x.txt", u"skin.", u"CURRENTDIR", false},
      // Devices, with or without an extension, in either part.
      {u"CON", u"", u"CURRENTDIR", false},
      {u"nul.txt", u"", u"CURRENTDIR", false},
      {u"Aux.dll", u"", u"CURRENTDIR", false},
      {u"PRN", u"", u"SYSTEMDIR", false},
      {u"COM1", u"", u"CURRENTDIR", false},
      {u"com9.exe", u"", u"CURRENTDIR", false},
      {u"LPT1.txt", u"", u"CURRENTDIR", false},
      {u"CON .txt", u"", u"CURRENTDIR", false},
      {u"x.txt", u"skin\\nul", u"CURRENTDIR", false},
      {u"x.txt", u"lpt3.d", u"CURRENTDIR", false},
  };
  for (const PathCase& c : cases) {
    CUpdateFile entry;
    entry.file_name = c.file_name;
    entry.local_path = c.local_path;
    entry.install_dir = c.install_dir;
    // A 64-character digest is set so that a missing digest can never be the refusal, and any
    // refusal CheckEntry gives here comes from the path.
    entry.sha256 = Text(64, u'a');
    EXPECT_EQ(IsConfined(entry, kDirs), c.confined)
        << Utf16ToUtf8(c.file_name) << " in " << Utf16ToUtf8(c.local_path);
    // Only kPath is compared, so a confined entry passes this check whatever other answer it gets.
    EXPECT_EQ(CheckEntry(entry, kDirs) == EntryRefusal::kPath, !c.confined)
        << Utf16ToUtf8(c.file_name) << " in " << Utf16ToUtf8(c.local_path);
  }
}

TEST(EntryPath, AConfinedEntryWithoutDigestIsRefusedForThat) {
  CUpdateFile entry;
  entry.file_name = u"ZEVA.exe";
  // An entry with an empty install directory and local path still counts as confined; with no
  // digest it is refused for that alone.
  EXPECT_EQ(CheckEntry(entry, kDirs), EntryRefusal::kNoDigest);
  entry.file_name = u"..\\ZEVA.exe";
  EXPECT_EQ(CheckEntry(entry, kDirs), EntryRefusal::kPath);  // the path is named first
  entry.file_name = u"ZEVA.exe";
  // With the name back in place and a digest present, neither refusal applies.
  entry.sha256 = Text(64, u'0');
  EXPECT_EQ(CheckEntry(entry, kDirs), EntryRefusal::kNone);
}

}  // namespace
}  // namespace zeva
