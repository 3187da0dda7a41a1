/*
 * Reads a release manifest into a locked list of CUpdateFile entries, decides for each entry
 * whether the installed file must be replaced, and hands the entries out in manifest order.
 * ReadManifest sends each child of a "File" element through SetManifestValue and then fixes the
 * entry's target_path with TargetPathFor. SelectUpdates asks each entry's NeedsUpdate, which reads
 * the installed copy through an InstalledFiles. PortableInstalledFiles gives those answers through
 * std::filesystem and the PE reader. Every list method holds lock_ for its whole run.
 */
#include "updater/update_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/file.h"
#include "base/version_compare.h"
#include "updater/pe_version.h"

namespace zeva {

Text VersionText(uint32_t high, uint32_t low) {
  return Format(u"%u.%u.%u.%u", high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF);
}

// Digits collect in an unsigned value, so an overflow wraps instead of being undefined:
// "4294967297" gives 1, "  12abc" gives 12, and an empty text gives 0.
int32_t ManifestNumber(TextView text) {
  size_t i = 0;
  auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  // Only one sign is taken; "--5" stops at the second '-' and gives 0.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10u + uint32_t(text[i] - u'0');
  }
  // Negating in unsigned arithmetic and then casting keeps the sign: "-5" becomes 0u - 5 =
  // 4294967291, which the cast turns back into -5.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

bool ManifestYes(TextView text) { return EqualsFolded(text, u"YES"); }

// Names are looked up among the text fields, then the flags, then the numbers, and the first match
// returns. A name that appears twice in one entry keeps its later value.
void SetManifestValue(CUpdateFile& file, TextView name, TextView value) {
  struct TextField {
    const char16_t* name;
    Text CUpdateFile::*field;
  };
  struct FlagField {
    const char16_t* name;
    bool CUpdateFile::*field;
  };
  static const TextField kTexts[] = {
      {u"FileName", &CUpdateFile::file_name},
      {u"FileVersion", &CUpdateFile::file_version},
      {u"ProductVersion", &CUpdateFile::product_version},
      {u"InstallDir", &CUpdateFile::install_dir},
      {u"ExecutePar", &CUpdateFile::execute_parameters},
      {u"LocalPath", &CUpdateFile::local_path},
      {u"URL", &CUpdateFile::url},
      {u"UserName", &CUpdateFile::user_name},
      {u"Password", &CUpdateFile::password},
      {u"Sha256", &CUpdateFile::sha256},
  };
  static const FlagField kFlags[] = {
      {u"Register", &CUpdateFile::register_file},
      {u"ZipFile", &CUpdateFile::zip_file},
      {u"ForceOverwrite", &CUpdateFile::force_overwrite},
      {u"Execute", &CUpdateFile::execute},
  };
  for (const TextField& t : kTexts) {
    if (EqualsFolded(name, t.name)) {
      file.*t.field = Text(value);
      return;
    }
  }
  for (const FlagField& f : kFlags) {
    if (EqualsFolded(name, f.name)) {
      file.*f.field = ManifestYes(value);
      return;
    }
  }
  if (EqualsFolded(name, u"Length")) {
    file.length = ManifestNumber(value);  // sign-extended
  } else if (EqualsFolded(name, u"FileDateLow")) {
    // The int32 round trip keeps all 32 bits: "4294967295" wraps to -1, and the cast back gives
    // 0xFFFFFFFF.
    file.file_time_low = static_cast<uint32_t>(ManifestNumber(value));
  } else if (EqualsFolded(name, u"FileDateHigh")) {
    file.file_time_high = static_cast<uint32_t>(ManifestNumber(value));
  }
}

// Any install_dir other than WINDOWSDIR or SYSTEMDIR, in any letter case, falls to dirs.program;
// this includes the default "CURRENTDIR". For example, "SystemDir", local_path "sub" and "a.dll"
// give system + "\sub\a.dll", with local_path inserted as given.
Text TargetPathFor(const CUpdateFile& file, const InstallDirectories& dirs) {
  const Text& base = EqualsFolded(file.install_dir, u"WINDOWSDIR")  ? dirs.windows
                     : EqualsFolded(file.install_dir, u"SYSTEMDIR") ? dirs.system
                                                                    : dirs.program;
  if (file.local_path.empty()) return Format(u"%s\\%s", base, file.file_name);
  return Format(u"%s\\%s\\%s", base, file.local_path, file.file_name);
}

// The result runs from the shallowest folder to the deepest, so each folder can be created after
// its parent. Starting at 1 keeps a leading backslash from giving an empty folder. "C:\a\b\f.exe"
// gives "C:", "C:\a" and "C:\a\b".
std::vector<Text> FoldersOnTheWay(TextView path) {
  std::vector<Text> folders;
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == u'\\') folders.emplace_back(path.substr(0, i));
  }
  return folders;
}

bool CUpdateFile::ReadInstalled(InstalledFiles& files) {
  return files.ReadInstalled(target_path, this);
}

bool CUpdateFile::NeedsUpdate(InstalledFiles& files) {
  if (files.Exists(target_path)) {
    CUpdateFile installed;
    installed.target_path = target_path;
    // An existing file that yields neither version nor time is left alone.
    if (!installed.ReadInstalled(files)) {
      needs_update = false;
    } else if (!file_version.empty()) {
      // Numbers, not text: 1.0.0.10 is newer than 1.0.0.9.
      needs_update = VersionSortsBefore(installed.file_version, file_version);
    } else {
      // Both values are 64-bit Windows file times. The manifest's FileDateHigh/Low must be
      // strictly newer than the installed file's last write, so equal times mean no update.
      needs_update = installed.FileTime() < FileTime();
    }
    return needs_update;
  }
  // The folders are created shallowest first, so each level's parent already exists when it is
  // made.
  for (const Text& folder : FoldersOnTheWay(target_path)) files.CreateFolder(folder);
  needs_update = true;
  return needs_update;
}

uint64_t WindowsFileTime(std::filesystem::file_time_type time) {
  using namespace std::chrono;
  // 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
  constexpr int64_t kUnixEpoch = 116444736000000000;
  // duration_cast truncates to whole 100-ns ticks. The Unix epoch itself gives exactly kUnixEpoch.
  const auto since_1970 = file_clock::to_sys(time).time_since_epoch();
  return static_cast<uint64_t>(duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(
                                   since_1970).count() + kUnixEpoch);
}

// Openability is the test, so a file that exists but cannot be opened counts as missing.
bool PortableInstalledFiles::Exists(TextView path) {
  std::ifstream in(ToFsPath(path), std::ios::binary);
  return bool(in);
}

// Each part is read on its own. Length and name are filled in even when the result is false.
// file_name is the part after the last slash or backslash.
bool PortableInstalledFiles::ReadInstalled(TextView path, CUpdateFile* installed) {
  const std::filesystem::path fs_path = ToFsPath(path);
  std::error_code ec;
  const auto size = std::filesystem::file_size(fs_path, ec);
  if (!ec) installed->length = static_cast<int64_t>(size);
  const size_t slash = path.find_last_of(u"\\/");
  installed->file_name = Text(slash == TextView::npos ? path : path.substr(slash + 1));
  bool read = false;
  if (const auto bytes = ReadFileBytes(path)) {
    if (const auto words = ReadFixedVersionInfo(*bytes)) {
      installed->fixed_info = *words;
      // Words 2 and 3 hold the file version, and words 4 and 5 hold the product version, in the
      // record's order.
      installed->file_version = VersionText((*words)[2], (*words)[3]);
      installed->product_version = VersionText((*words)[4], (*words)[5]);
      read = true;
    }
  }
  const auto time = std::filesystem::last_write_time(fs_path, ec);
  if (!ec) {
    const uint64_t stamp = WindowsFileTime(time);
    installed->file_time_low = static_cast<uint32_t>(stamp);
    installed->file_time_high = static_cast<uint32_t>(stamp >> 32);
    read = true;
  }
  return read;
}

void PortableInstalledFiles::CreateFolder(TextView path) {
  if (!create_folders_) return;
  // Errors are dropped, so a folder that already exists is no failure.
  std::error_code ignored;
  std::filesystem::create_directory(ToFsPath(path), ignored);
}

void CUpdateFileList::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
}

ManifestRead CUpdateFileList::ReadManifest(
    TextView path, const std::function<std::unique_ptr<XmlDomDocument>()>& create_reader,
    size_t max_entries) {
  // The list is cleared before anything is read, so every failure return leaves it empty.
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
  std::unique_ptr<XmlDomDocument> document = create_reader ? create_reader() : nullptr;
  if (!document || !document->Load(path)) return ManifestRead::kUnreadable;
  const std::unique_ptr<XmlDomNode> root = document->DocumentElement();
  if (!root) return ManifestRead::kUnreadable;
  std::vector<std::unique_ptr<XmlDomNode>> files;
  // This matches "File" elements at any depth below the root, not only its direct children.
  if (!root->ElementsByTagName(u"File", &files)) return ManifestRead::kUnreadable;
  // LoadManifest passes SIZE_MAX, so only ReadManifest callers reach this; with
  // kMaxManifestEntries, 10001 entries give kTooManyEntries.
  if (files.size() > max_entries) return ManifestRead::kTooManyEntries;
  for (const auto& element : files) {
    auto entry = std::make_unique<CUpdateFile>();
    // Every child node is passed along, and names of text or comment nodes fall through as unknown
    // names.
    for (auto child = element->FirstChild(); child; child = child->NextSibling()) {
      SetManifestValue(*entry, child->NodeName(), child->TextContent());
    }
    // The path is derived only after all children are applied, so the order of InstallDir,
    // LocalPath and FileName in the XML does not matter.
    entry->target_path = TargetPathFor(*entry, dirs_);
    entries_.push_back(std::move(entry));
  }
  return ManifestRead::kRead;
}

void CUpdateFileList::RemoveIf(const std::function<bool(const CUpdateFile&)>& remove) {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(entries_, [&](const std::unique_ptr<CUpdateFile>& e) { return remove(*e); });
}

uint32_t CUpdateFileList::SelectUpdates(InstalledFiles& files) {
  std::lock_guard<std::mutex> hold(lock_);
  // NeedsUpdate may create folders while the lock is held. The entries that stay keep their
  // relative order.
  std::erase_if(entries_, [&](const std::unique_ptr<CUpdateFile>& e) {
    return !e->NeedsUpdate(files);
  });
  return static_cast<uint32_t>(entries_.size());
}

uint32_t CUpdateFileList::TotalLength() const {
  std::lock_guard<std::mutex> hold(lock_);
  uint32_t total = 0;
  for (const auto& e : entries_) {
    // Entries fresh from ReadManifest all have needs_update false, so the total stays 0 until
    // SelectUpdates has run. A length of -1 adds 0xFFFFFFFF.
    if (e->needs_update) total += static_cast<uint32_t>(e->length);
  }
  return total;
}

std::unique_ptr<CUpdateFile> CUpdateFileList::TakeFirst() {
  std::lock_guard<std::mutex> hold(lock_);
  if (entries_.empty()) return nullptr;
  std::unique_ptr<CUpdateFile> first = std::move(entries_.front());
  // Erasing the front shifts the rest, so entries leave in manifest order.
  entries_.erase(entries_.begin());
  return first;
}

size_t CUpdateFileList::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return entries_.size();
}

std::vector<CUpdateFile> CUpdateFileList::Entries() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<CUpdateFile> copy;
  for (const auto& e : entries_) copy.push_back(*e);
  return copy;
}

}  // namespace zeva
