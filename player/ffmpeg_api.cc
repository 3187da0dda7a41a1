/*
 * Loads the five FFmpeg DLLs from the program's own directory and resolves every function the
 * player uses into an FFmpegApi table. This happens once per process: LoadFFmpeg keeps the result
 * in a function-local static, so a failure is not retried, and its reason goes to every caller.
 */
#include "player/ffmpeg_api.h"

#include <windows.h>

#include <mutex>

namespace zeva {
namespace {

// The directory of the running program, with a trailing backslash: the DLLs
// are taken from there by full path, never from the search path.
std::wstring ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // GetModuleFileNameW returns the full buffer size when it truncates, so the buffer doubles
    // until the returned length is smaller.
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Keeps everything up to and including the last backslash; if there is none, npos + 1 wraps to 0
  // and the result is empty.
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

struct Loaded {
  FFmpegApi api;
  bool ok = false;
  std::wstring why;
};

Loaded Load() {
  Loaded loaded;
  const std::wstring dir = ProgramDirectory();
  HMODULE modules[5] = {};
  for (size_t i = 0; i < 5; ++i) {
    // The DLLs import each other by name: with the altered search path each
    // finds the others beside itself.
    modules[i] =
        ::LoadLibraryExW((dir + kFFmpegDlls[i]).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!modules[i]) {
      loaded.why = std::wstring(kFFmpegDlls[i]) + L" cannot be loaded";
      return loaded;
    }
  }
  // Maps the library name from the function list to its handle, in the order of kFFmpegDlls; any
  // other name gets avformat.
  auto module_of = [&](const char* library) {
    const std::string name(library);
    if (name == "avutil") return modules[0];
    if (name == "swresample") return modules[1];
    if (name == "swscale") return modules[2];
    if (name == "avcodec") return modules[3];
    return modules[4];
  };
#define ZEVA_FFMPEG_RESOLVE(library, name)                                               \
  loaded.api.name =                                                                      \
      reinterpret_cast<decltype(&::name)>(::GetProcAddress(module_of(#library), #name)); \
  if (!loaded.api.name) {                                                                \
    loaded.why = L"" #library " lacks " #name;                                           \
    return loaded;                                                                       \
  }
  ZEVA_FFMPEG_FUNCTIONS(ZEVA_FFMPEG_RESOLVE)
#undef ZEVA_FFMPEG_RESOLVE
  loaded.api.av_log_set_level(AV_LOG_QUIET);
  loaded.api.avformat_network_init();
  loaded.ok = true;
  return loaded;
}

}  // namespace

const FFmpegApi* LoadFFmpeg(std::wstring* why) {
  static const Loaded loaded = Load();
  if (why) *why = loaded.why;
  return loaded.ok ? &loaded.api : nullptr;
}

std::string FFmpegError(const FFmpegApi& ff, int code) {
  // Zero-filled, so the returned string is terminated even if av_strerror writes nothing.
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ff.av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace zeva
