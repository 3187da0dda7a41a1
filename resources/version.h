// The suite's one version. The client's file version is what the updater
// compares with the manifest, and what update.ini announces as installed.
#pragma once

#define ZEVA_VERSION_MAJOR 1
#define ZEVA_VERSION_MINOR 5
#define ZEVA_VERSION_PATCH 0
#define ZEVA_VERSION_BUILD 2
#define ZEVA_VERSION_TEXT "1.5.0.2"
#define ZEVA_VERSION_COMMAS 1, 5, 0, 2
