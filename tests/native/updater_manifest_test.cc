// The manifest: value conversions, target paths, reading through the DOM
// reader (libxml2 here), the decision per file, selection and totals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/native/temp_dir.h"
#include "updater/update_file.h"

namespace zeva {
namespace {

// The text is read as a C-style decimal conversion: blanks are skipped, one sign is allowed, and
// digits are read up to the first non-digit, wrapping modulo 2^32 before being read as int32. So
// 4294967295 gives -1, 4294967296 gives 0, "12abc" gives 12, and "- 3" gives 0 because no digit
// follows the sign directly.
TEST(ManifestValues, NumbersConvertAsThePlainDecimalConversionDoes) {
  const std::pair<const char16_t*, int32_t> cases[] = {
      {u"0", 0},           {u"12", 12},           {u"12abc", 12},       {u"", 0},
      {u"abc", 0},         {u"  \t 7", 7},        {u"+5", 5},           {u"-1", -1},
      {u"4294967295", -1}, {u"4294967296", 0},    {u"2147483648", INT32_MIN},
      {u"- 3", 0},         {u"99999999999", int32_t(uint32_t(99999999999ull))},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(ManifestNumber(text), value) << Utf16ToUtf8(text);
  }
}

// Child names match in any case, and unknown names are ignored. Only "yes" sets a flag, while
// TRUE, Y and 1 leave it false. Length stops at the first non-digit, so "12 KB" gives 12, and
// FileDateHigh "-1" is kept as 0xFFFFFFFF.
TEST(ManifestValues, ChildNamesInAnyCaseAndFlagsOnlyForYes) {
  CUpdateFile f;
  SetManifestValue(f, u"filename", u"a.exe");
  SetManifestValue(f, u"FILEVERSION", u"1.2.3.4");
  SetManifestValue(f, u"ReGiStEr", u"yes");
  SetManifestValue(f, u"Execute", u"TRUE");
  SetManifestValue(f, u"ZipFile", u"Y");
  SetManifestValue(f, u"ForceOverwrite", u"1");
  SetManifestValue(f, u"length", u"12 KB");
  SetManifestValue(f, u"FileDateLow", u"4294967295");
  SetManifestValue(f, u"FileDateHigh", u"-1");
  SetManifestValue(f, u"Unknown", u"ignored");
  SetManifestValue(f, u"FileName", u"b.exe");  // the later child wins
  EXPECT_EQ(f.file_name, u"b.exe");
  EXPECT_EQ(f.file_version, u"1.2.3.4");
  EXPECT_TRUE(f.register_file);
  EXPECT_FALSE(f.execute);
  EXPECT_FALSE(f.zip_file);
  EXPECT_FALSE(f.force_overwrite);
  EXPECT_EQ(f.length, 12);
  EXPECT_EQ(f.file_time_low, 0xFFFFFFFFu);
  EXPECT_EQ(f.file_time_high, 0xFFFFFFFFu);
  SetManifestValue(f, u"Length", u"-2");
  EXPECT_EQ(f.length, -2);  // sign-extended
}

// The install directory keyword is matched in any case, and an unknown one falls back to the
// program directory. A non-empty local path is joined with a backslash on each side, so a trailing
// separator doubles.
TEST(ManifestValues, TargetPaths) {
  const InstallDirectories dirs{u"C:\\ZEVA", u"C:\\Windows", u"C:\\Windows\\system32"};
  struct Case {
    const char16_t* install_dir;
    const char16_t* local_path;
    const char16_t* target;
  };
  const Case cases[] = {
      {u"CURRENTDIR", u"", u"C:\\ZEVA\\f.dll"},
      {u"systemdir", u"", u"C:\\Windows\\system32\\f.dll"},
      {u"WindowsDir", u"", u"C:\\Windows\\f.dll"},
      {u"elsewhere", u"", u"C:\\ZEVA\\f.dll"},
      {u"CURRENTDIR", u"skin", u"C:\\ZEVA\\skin\\f.dll"},
      {u"CURRENTDIR", u"a\\b\\", u"C:\\ZEVA\\a\\b\\\\f.dll"},  // as it stands
  };
  for (const Case& c : cases) {
    CUpdateFile f;
    f.file_name = u"f.dll";
    f.install_dir = c.install_dir;
    f.local_path = c.local_path;
    EXPECT_EQ(TargetPathFor(f, dirs), c.target) << Utf16ToUtf8(c.install_dir);
  }
  // Every prefix ending before a backslash, excluding the file itself; a leading backslash gives
  // no empty prefix, so "\\a\\f" yields only "\\a".
  EXPECT_EQ(FoldersOnTheWay(u"C:\\a\\b\\f"), (std::vector<Text>{u"C:", u"C:\\a", u"C:\\a\\b"}));
  EXPECT_EQ(FoldersOnTheWay(u"\\a\\f"), (std::vector<Text>{u"\\a"}));
}

// The file system of the decision, scripted.
class FakeFiles : public InstalledFiles {
 public:
  struct Installed {
    Text version;  // empty: no version information
    uint64_t time = 0;
    bool readable = true;
  };
  // Keyed by the exact path text, so the decision must ask with the target path as stored.
  std::map<Text, Installed> files;
  // Records each CreateFolder call in the order it was made.
  std::vector<Text> created;

  bool Exists(TextView path) override { return files.count(Text(path)) > 0; }
  bool ReadInstalled(TextView path, CUpdateFile* out) override {
    // at() throws for an absent path, so these tests pass only if NeedsUpdate calls Exists before
    // ReadInstalled.
    const Installed& i = files.at(Text(path));
    if (!i.readable) return false;
    out->file_version = i.version;
    // The 64-bit time is split into the two 32-bit halves that CUpdateFile keeps.
    out->file_time_low = uint32_t(i.time);
    out->file_time_high = uint32_t(i.time >> 32);
    return true;
  }
  void CreateFolder(TextView path) override { created.emplace_back(path); }
};

struct DecisionCase {
  const char* what;
  const char16_t* installed_version;  // nullptr: no file installed
  uint64_t installed_time;
  const char16_t* manifest_version;
  uint64_t manifest_time;
  bool needs_update;
};

class Decision : public ::testing::TestWithParam<DecisionCase> {};

// NeedsUpdate returns its answer and also stores it in needs_update.
TEST_P(Decision, FollowsVersionThenTime) {
  const DecisionCase& c = GetParam();
  FakeFiles files;
  if (c.installed_version) files.files[u"P\\f"] = {c.installed_version, c.installed_time};
  CUpdateFile f;
  f.target_path = u"P\\f";
  f.file_version = c.manifest_version;
  f.file_time_low = uint32_t(c.manifest_time);
  f.file_time_high = uint32_t(c.manifest_time >> 32);
  EXPECT_EQ(f.NeedsUpdate(files), c.needs_update) << c.what;
  EXPECT_EQ(f.needs_update, c.needs_update);
}

// When both sides have a version, the versions decide, compared part by part as numbers, and times
// are ignored. An installed file without a version is replaced by one that has a version. With no
// version on either side, the file is replaced only when its time is older, comparing the high
// half first. A missing file is always replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decision,
    ::testing::Values(
        // Versions compare as numbers (the shared rule), not as text.
        DecisionCase{"9 before 10", u"1.0.0.9", 0, u"1.0.0.10", 0, true},
        DecisionCase{"10 after 9", u"1.0.0.10", 0, u"1.0.0.9", 0, false},
        DecisionCase{"same version, whatever the times", u"1.2.0.0", 1, u"1.2.0.0", 99, false},
        DecisionCase{"no installed version", u"", 0, u"1.0.0.0", 0, true},
        DecisionCase{"older time", u"", 100, u"", 101, true},
        DecisionCase{"same time", u"", 100, u"", 100, false},
        DecisionCase{"newer time", u"", (uint64_t{2} << 32), u"", (uint64_t{1} << 32) + 5, false},
        DecisionCase{"high half decides first", u"", (uint64_t{1} << 32), u"", (uint64_t{2} << 32),
                     true},
        DecisionCase{"zero times, file there", u"", 0, u"", 0, false},
        DecisionCase{"missing file", nullptr, 0, u"", 0, true}));

// A file that exists but cannot be read is left alone. A missing one gets each folder on its way
// created, outermost first, but not the file itself.
TEST(DecisionFacts, UnreadableInstalledFileNeedsNoUpdateAndMissingOneMakesItsFolders) {
  FakeFiles files;
  files.files[u"P\\locked"] = {u"", 0, false};
  CUpdateFile locked;
  locked.target_path = u"P\\locked";
  locked.file_version = u"9.9.9.9";
  EXPECT_FALSE(locked.NeedsUpdate(files));
  EXPECT_TRUE(files.created.empty());

  CUpdateFile fresh;
  fresh.target_path = u"P\\skin\\new\\x.bmp";
  EXPECT_TRUE(fresh.NeedsUpdate(files));
  EXPECT_EQ(files.created, (std::vector<Text>{u"P", u"P\\skin", u"P\\skin\\new"}));
}

class ManifestFile : public ::testing::Test {
 protected:
  // Writes the bytes unchanged into the temporary directory and returns that path in UTF-16 for
  // LoadManifest.
  Text Write(const std::string& xml) {
    const auto path = dir_.path() / "manifest.xml";
    std::ofstream(path, std::ios::binary) << xml;
    return Utf8ToUtf16(path.string());
  }
  // LoadManifest takes a factory rather than a reader, so a test can supply one that yields
  // nothing.
  static std::unique_ptr<XmlDomDocument> Reader() { return CreateXmlDomDocument(); }

  testing::TempDir dir_;
  CUpdateFileList list_{InstallDirectories{u"C:\\P", u"C:\\W", u"C:\\W\\S"}};
};

// Every File element at any depth below the root counts, in document order, with child names in
// any case and comments skipped. An empty File still makes an entry: its empty name leaves the
// target as the base directory plus a backslash.
TEST_F(ManifestFile, EveryFileElementBelowTheRootInDocumentOrder) {
  const Text path = Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Files><File><FileName>one.exe</FileName><LocalPath>bin</LocalPath></File>\n"
      "<group><File><fileName>two.dll</fileName><!-- a comment --><INSTALLDIR>SystemDir"
      "</INSTALLDIR><Sha256>AB</Sha256></File>"
      "<deeper><File><FILENAME>삼.txt</FILENAME><Length>3</Length></File></deeper></group>"
      "<File/></Files>");
  ASSERT_TRUE(list_.LoadManifest(path, Reader));
  const auto entries = list_.Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].target_path, u"C:\\P\\bin\\one.exe");
  EXPECT_EQ(entries[1].target_path, u"C:\\W\\S\\two.dll");
  EXPECT_EQ(entries[1].sha256, u"AB");
  EXPECT_EQ(entries[2].target_path, u"C:\\P\\삼.txt");
  EXPECT_EQ(entries[2].length, 3);
  EXPECT_EQ(entries[3].target_path, u"C:\\P\\");
}

// Only elements below the root count, so a root named File makes no entry, but the load still
// succeeds.
TEST_F(ManifestFile, ARootNamedFileIsNoEntryButAGoodDocument) {
  ASSERT_TRUE(list_.LoadManifest(Write("<File><FileName>x</FileName></File>"), Reader));
  EXPECT_EQ(list_.Count(), 0u);
}

TEST_F(ManifestFile, UnreadableDocumentsAnswerFalse) {
  list_.LoadManifest(Write("<a><File><FileName>x</FileName></File></a>"), Reader);
  ASSERT_EQ(list_.Count(), 1u);
  EXPECT_FALSE(list_.LoadManifest(Write("<a><File></a>"), Reader));
  // A failed load leaves no entries from the earlier manifest.
  EXPECT_EQ(list_.Count(), 0u);  // cleared first
  EXPECT_FALSE(list_.LoadManifest(Write(""), Reader));
  EXPECT_FALSE(list_.LoadManifest(u"/no/such/manifest.xml", Reader));
  // A factory that yields no reader makes the load fail.
  EXPECT_FALSE(list_.LoadManifest(Write("<a/>"), [] { return std::unique_ptr<XmlDomDocument>(); }));
}

// Exactly the limit is read. One entry more refuses the whole manifest and leaves the list empty,
// which the one-entry load before each case makes visible.
TEST_F(ManifestFile, AManifestOfMoreEntriesThanAnyReleaseIsRefusedWhole) {
  const auto manifest = [&](size_t n) {
    std::string xml = "<m>";
    for (size_t i = 0; i < n; ++i) {
      xml += "<File><FileName>f" + std::to_string(i) + "</FileName></File>";
    }
    return Write(xml + "</m>");
  };
  struct Case {
    size_t entries;
    ManifestRead read;
  };
  const Case cases[] = {
      {kMaxManifestEntries, ManifestRead::kRead},
      {kMaxManifestEntries + 1, ManifestRead::kTooManyEntries},
  };
  for (const Case& c : cases) {
    list_.LoadManifest(Write("<a><File><FileName>x</FileName></File></a>"), Reader);
    EXPECT_EQ(list_.ReadManifest(manifest(c.entries), Reader, kMaxManifestEntries), c.read)
        << c.entries;
    EXPECT_EQ(list_.Count(), c.read == ManifestRead::kRead ? c.entries : 0u) << c.entries;
  }
  EXPECT_EQ(list_.ReadManifest(Write("<a><File></a>"), Reader, kMaxManifestEntries),
            ManifestRead::kUnreadable);
}

// An external entity pointing at a local file must not bring that file's text into an entry.
TEST_F(ManifestFile, NoEntityOrNetworkAccess) {
  const auto secret = dir_.path() / "secret.txt";
  std::ofstream(secret) << "SECRET";
  const Text path = Write("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://" +
                          secret.string() + "\">]><a><File><FileName>&x;</FileName></File></a>");
  list_.LoadManifest(path, Reader);
  // The check passes whether the entity is dropped or the document is rejected, because only
  // loaded entries are inspected.
  for (const auto& e : list_.Entries()) EXPECT_EQ(e.file_name.find(u"SECRET"), Text::npos);
}

// current.txt exists, and its manifest entry has no version and a zero time, so it is not older
// and is dropped. The two missing files are selected, and their lengths are summed modulo 2^32.
// TakeFirst removes entries in manifest order.
TEST(UpdateFileList, SelectsWhatNeedsUpdatingAndTotalsLowHalvesModulo32Bits) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "current.txt") << "x";
  const Text program = dir.text();
  const std::string xml =
      "<m><File><FileName>current.txt</FileName></File>"
      "<File><FileName>new.txt</FileName><LocalPath>sub\\deep</LocalPath>"
      "<Length>4294967295</Length></File>"
      "<File><FileName>other.txt</FileName><Length>3</Length></File></m>";
  std::ofstream(dir.path() / "m.xml") << xml;
  CUpdateFileList list(InstallDirectories{program, u"W", u"S"});
  ASSERT_TRUE(list.LoadManifest(program + u"/m.xml", CreateXmlDomDocument));
  PortableInstalledFiles files;
  EXPECT_EQ(list.SelectUpdates(files), 2u);
  EXPECT_EQ(list.TotalLength(), 2u);  // 0xFFFFFFFF + 3 wraps
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub" / "deep"));  // made while deciding
  auto first = list.TakeFirst();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->file_name, u"new.txt");
  EXPECT_EQ(list.Count(), 1u);
}

// PortableInstalledFiles fills the size, the name part of the path, an empty version, and the last
// write time as a Windows file time.
TEST(PortableFiles, ReadsTimeAndSizeOfAFileWithoutVersion) {
  testing::TempDir dir;
  const auto path = dir.path() / "plain.bin";
  std::ofstream(path) << "12345";
  const auto when = std::filesystem::file_time_type::clock::now();
  // The write time is set explicitly so the expected file time can be computed from a known value.
  std::filesystem::last_write_time(path, when);
  PortableInstalledFiles files;
  CUpdateFile installed;
  ASSERT_TRUE(files.ReadInstalled(Utf8ToUtf16(path.string()), &installed));
  EXPECT_EQ(installed.length, 5);
  EXPECT_EQ(installed.file_name, u"plain.bin");
  EXPECT_TRUE(installed.file_version.empty());
  // A Windows file time of this year: 2020-01-01 is 132223104000000000.
  EXPECT_GT(installed.FileTime(), 132223104000000000ull);
  EXPECT_EQ(installed.FileTime(), WindowsFileTime(when));
}

}  // namespace
}  // namespace zeva
