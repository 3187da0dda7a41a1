// The decision's view of the file system through the Windows calls: version
// resource, file times, shared opens, folder creation.
#pragma once

#include "updater/update_file.h"

namespace zeva {

class WinInstalledFiles : public InstalledFiles {
 public:
  bool Exists(TextView path) override;
  bool ReadInstalled(TextView path, CUpdateFile* installed) override;
  void CreateFolder(TextView path) override;
};

// The program, Windows and system directories, each as a buffer of 260 holds it.
InstallDirectories CurrentInstallDirectories(TextView program_directory);

}  // namespace zeva
