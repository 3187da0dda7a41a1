// CPatchkinDlg: the updater's one window. A server combo box, a time-stamped
// log, two progress bars, the update and exit buttons, in the skinned frame
// with a minimise and a close button. It owns the server list, the update
// files and the job queue, schedules the jobs on timer 1000 and handles
// their messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>

#include "framework/dialog.h"
#include "framework/handle.h"
#include "updater/inet_file.h"
#include "updater/server_list.h"
#include "updater/update_file.h"
#include "widgets/control_button.h"
#include "widgets/skin_frame.h"

namespace zeva {

inline constexpr wchar_t kPatchkinTitle[] = L"ZEVA 자동업데이트";
inline constexpr UINT_PTR kSchedulerTimer = 1000;
// Shows the bars' latest positions when a change came too soon after the
// last one shown.
inline constexpr UINT_PTR kBarsTimer = 1001;
// The bars move at most this often: every percent of a fast download
// redrawn at once cost the window more than the download's messages.
inline constexpr DWORD kBarsIntervalMs = 100;
inline constexpr COLORREF kPatchkinBackground = RGB(220, 220, 220);

struct PatchkinSettings {
  Text program_directory;
  Text server_list_url;
  bool auto_update = false;
};

class CPatchkinDlg : public Dialog {
 public:
  explicit CPatchkinDlg(PatchkinSettings settings);
  ~CPatchkinDlg() override;

  // The update command (button 1005, or by itself in auto mode).
  void OnUpdate();

  // State for tests and the benchmark.
  size_t QueuedJobs() const { return queue_.Count(); }
  uint32_t running_jobs() const { return running_jobs_; }
  uint32_t progress_messages() const { return progress_messages_; }
  const CSkinFrame& frame() const { return frame_; }
  // Called for every log line after it is added (tests watch the log).
  std::function<void(const Text& line, uint32_t code)> on_log;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override { EndDialog(IDCANCEL); }

  ZEVA_MESSAGE_TABLE(CPatchkinDlg, Dialog);

 private:
  LRESULT OnUpdateCommand(WPARAM, LPARAM);
  LRESULT OnTimer(WPARAM, LPARAM);
  LRESULT OnProgress(WPARAM, LPARAM);
  LRESULT OnDone(WPARAM, LPARAM);
  LRESULT OnBarsTimer(WPARAM, LPARAM);
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  LRESULT OnControlColour(WPARAM, LPARAM);
  LRESULT OnQueryDragIcon(WPARAM, LPARAM);
  LRESULT OnClose(WPARAM, LPARAM);

  void Log(const Text& text, uint32_t code = 0);
  void FetchServerList();
  void ReadServerList(CInetFile& job);
  void CompleteManifest(CInetFile& job);
  void CompleteSignature(CInetFile& job);
  void QueueFileJobs(const Text& manifest_path, const Text& server_name);
  void EndOfJob(CInetFile* job);
  void SetBusy(bool busy);
  void ResetBars();
  // Sends the bars their positions: at once when `now` or when the last
  // change shown is older than kBarsIntervalMs, else when the timer fires.
  void ShowBars(bool now);
  std::unique_ptr<CInetFile> NewJob(uint32_t kind);
  static Text NewTempFile();

  PatchkinSettings settings_;
  CSkinFrame frame_{SkinFrameKind::kUpdater};
  CControlButton update_button_;
  CControlButton exit_button_;
  ScopedIcon icon_;
  HBRUSH background_brush_ = nullptr;
  std::recursive_mutex lock_;

  uint32_t file_count_ = 0;
  uint32_t total_length_ = 0;
  uint32_t downloaded_total_ = 0;
  uint32_t running_jobs_ = 0;
  uint32_t running_limit_ = 2;
  uint32_t progress_messages_ = 0;
  // Where the bars should stand, and where they were last sent.
  int current_percent_ = 0;
  int total_percent_ = 0;
  int shown_current_ = 0;
  int shown_total_ = 0;
  DWORD bars_shown_at_ = 0;
  bool bars_timer_ = false;

  // The manifest downloaded and waiting for its signature.
  Text unverified_manifest_;

  CServerList servers_;
  CUpdateFileList files_;
  CInetFileQueue queue_;
};

}  // namespace zeva
