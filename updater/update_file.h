// One file of a release as the manifest describes it (and, for the decision,
// the file installed at its target path), and the list of the last manifest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/text.h"
#include "updater/xml_dom.h"

namespace zeva {

class InstalledFiles;

// No release has more files than this; a manifest with more is refused
// before any of its entries is looked at.
inline constexpr size_t kMaxManifestEntries = 10000;

enum class ManifestRead { kRead, kUnreadable, kTooManyEntries };

// The fixed version record of a version resource, in the record's order:
// signature, structure version, file version high and low, product version
// high and low, flags mask, flags, OS, type, subtype, date high and low.
using FixedVersionWords = std::array<uint32_t, 13>;

struct CUpdateFile {
  FixedVersionWords fixed_info{};
  int64_t length = 0;
  Text file_name;
  Text file_version;
  Text product_version;
  bool register_file = false;
  Text install_dir = u"CURRENTDIR";
  bool zip_file = false;
  bool force_overwrite = false;
  bool execute = false;
  Text execute_parameters;
  Text local_path;
  uint32_t file_time_low = 0;
  uint32_t file_time_high = 0;
  Text target_path;
  Text url;
  Text user_name;
  Text password;
  bool needs_update = false;
  // Lower-case hex SHA-256 of the release file; empty when the manifest
  // gives none (then nothing is checked).
  Text sha256;

  uint64_t FileTime() const { return (uint64_t{file_time_high} << 32) | file_time_low; }

  // Fills length, name, versions and time from the file at target_path.
  // True when the version information or the time could be read.
  bool ReadInstalled(InstalledFiles& files);
  // The decision rule; sets and answers needs_update. Creates the folders on
  // the way to a target that does not exist.
  bool NeedsUpdate(InstalledFiles& files);
};

// The file system as the decision sees it.
class InstalledFiles {
 public:
  virtual ~InstalledFiles() = default;
  // Can be opened for reading with read sharing.
  virtual bool Exists(TextView path) = 0;
  // Size, name, version words and last-write time of the file; false when
  // neither version information nor time could be read.
  virtual bool ReadInstalled(TextView path, CUpdateFile* installed) = 0;
  virtual void CreateFolder(TextView path) = 0;
};

// Reads the files with the C++ library and the PE reader: the same answers
// as the Windows calls, so the operators' tool decides as the updater does.
// With `create_folders` false nothing on disk is changed.
class PortableInstalledFiles : public InstalledFiles {
 public:
  explicit PortableInstalledFiles(bool create_folders = true) : create_folders_(create_folders) {}
  bool Exists(TextView path) override;
  bool ReadInstalled(TextView path, CUpdateFile* installed) override;
  void CreateFolder(TextView path) override;

 private:
  bool create_folders_;
};

// A file time of the C++ library as a Windows file time: 100-nanosecond
// intervals since 1601-01-01 UTC.
uint64_t WindowsFileTime(std::filesystem::file_time_type time);

// "a.b.c.d" from a high and a low version word.
Text VersionText(uint32_t high, uint32_t low);

// The decimal-to-integer conversion of manifest numbers: blanks, one sign,
// digits up to the first non-digit, modulo 2^32; no digits give 0.
int32_t ManifestNumber(TextView text);
// "YES" in any letter case.
bool ManifestYes(TextView text);
// Applies one child element of a "File" entry; names are matched without
// regard to letter case, unknown names are ignored.
void SetManifestValue(CUpdateFile& file, TextView child_name, TextView value);

struct InstallDirectories {
  Text program;
  Text windows;
  Text system;
};
Text TargetPathFor(const CUpdateFile& file, const InstallDirectories& dirs);

// Each of the folders on the way to `path`: the text before every backslash
// at position 1 or later.
std::vector<Text> FoldersOnTheWay(TextView path);

class CUpdateFileList {
 public:
  explicit CUpdateFileList(InstallDirectories dirs) : dirs_(std::move(dirs)) {}

  const InstallDirectories& directories() const { return dirs_; }

  void Clear();
  // Clears the list and reads the manifest; see the rules in the .cc.
  bool LoadManifest(TextView path,
                    const std::function<std::unique_ptr<XmlDomDocument>()>& create_reader) {
    return ReadManifest(path, create_reader, SIZE_MAX) == ManifestRead::kRead;
  }
  // As LoadManifest; a manifest of more than `max_entries` entries leaves
  // the list empty.
  ManifestRead ReadManifest(TextView path,
                            const std::function<std::unique_ptr<XmlDomDocument>()>& create_reader,
                            size_t max_entries);
  // Removes (and deletes) every entry for which `remove` answers true.
  void RemoveIf(const std::function<bool(const CUpdateFile&)>& remove);
  // Keeps the entries that need an update; their number.
  uint32_t SelectUpdates(InstalledFiles& files);
  // Low 32 bits of the lengths of the entries that need an update, summed
  // modulo 2^32.
  uint32_t TotalLength() const;
  // Removes the first entry and hands it over; nothing when empty.
  std::unique_ptr<CUpdateFile> TakeFirst();
  size_t Count() const;
  // A copy of every entry, for showing them.
  std::vector<CUpdateFile> Entries() const;

 private:
  InstallDirectories dirs_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<CUpdateFile>> entries_;
};

}  // namespace zeva
