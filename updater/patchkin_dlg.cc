/*
 * Drives an update from one dialog. A server-list download fills the combo box, and the chosen
 * server's manifest is downloaded next, then its detached signature. Only after the signature
 * verifies against the built-in key does the manifest's file list become download jobs. Every
 * download is a CInetFile in queue_, started by the 100 ms scheduler timer. Workers report back
 * with WM_INETFILE_PROGRESS and WM_INETFILE_DONE, whose lparam is the job pointer. The handlers
 * that touch the queue take lock_, and bar redraws are throttled to one per kBarsIntervalMs.
 */
#include "updater/patchkin_dlg.h"

#include <commctrl.h>

#include <optional>
#include <string>
#include <utility>

#include "base/codepage.h"
#include "base/file.h"
#include "framework/message_box.h"
#include "framework/resources.h"
#include "resources/patchkin_ids.h"
#include "updater/entry_path.h"
#include "updater/install.h"
#include "updater/log_text.h"
#include "updater/manifest_signature.h"
#include "updater/win_installed_files.h"

namespace zeva {

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CPatchkinDlg)
  {Command(IDC_UPDATE_BUTTON, BN_CLICKED), &CPatchkinDlg::OnUpdateCommand},
  {TimerTick(kSchedulerTimer), &CPatchkinDlg::OnTimer},
  {TimerTick(kBarsTimer), &CPatchkinDlg::OnBarsTimer},
  {WM_INETFILE_PROGRESS, &CPatchkinDlg::OnProgress},
  {WM_INETFILE_DONE, &CPatchkinDlg::OnDone},
  {WM_PAINT, &CPatchkinDlg::OnPaint},
  {WM_ERASEBKGND, &CPatchkinDlg::OnEraseBackground},
  {WM_CTLCOLORSTATIC, &CPatchkinDlg::OnControlColour},
  {WM_CTLCOLORDLG, &CPatchkinDlg::OnControlColour},
  {WM_QUERYDRAGICON, &CPatchkinDlg::OnQueryDragIcon},
  {WM_CLOSE, &CPatchkinDlg::OnClose},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

CPatchkinDlg::CPatchkinDlg(PatchkinSettings settings)
    : Dialog(IDD_PATCHKIN_DIALOG),
      settings_(std::move(settings)),
      files_(CurrentInstallDirectories(settings_.program_directory)) {
  // One icon loaded at default size serves both WM_SETICON sizes, the minimised paint and the drag
  // icon.
  icon_.Reset(static_cast<HICON>(LoadImageW(ResourceInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                            IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
  // Owned by the dialog and deleted in the destructor; the erase, paint and control-colour
  // handlers hand it out without creating a new one.
  background_brush_ = CreateSolidBrush(kPatchkinBackground);
  frame_.Attach(*this);
}

CPatchkinDlg::~CPatchkinDlg() {
  // The timer goes with the window; the running job is stopped after its
  // chunk and waited for, then the lists.
  if (IsWindow()) {
    KillTimer(kSchedulerTimer);
    KillTimer(kBarsTimer);
  }
  queue_.Destroy();
  // A manifest still waiting for its signature when the dialog goes never reached
  // CompleteSignature, so its file is deleted here.
  if (!unverified_manifest_.empty()) DeleteFileW(WinStr(unverified_manifest_));
  files_.Clear();
  servers_.Destroy();
  frame_.Detach();
  if (background_brush_) DeleteObject(background_brush_);
}

BOOL CPatchkinDlg::OnInitDialog() {
  update_button_.SubclassDlgItem(IDC_UPDATE_BUTTON, hwnd());
  update_button_.SetBitmaps(IDB_UPDATE_HOVER, IDB_UPDATE_NORMAL, IDB_UPDATE_HOVER,
                            IDB_UPDATE_HOVER);
  update_button_.Move(85, 220, 75, 24);
  exit_button_.SubclassDlgItem(IDOK, hwnd());
  exit_button_.SetBitmaps(IDB_EXIT_HOVER, IDB_EXIT_NORMAL, IDB_EXIT_HOVER, IDB_EXIT_HOVER);
  exit_button_.Move(220, 220, 75, 24);

  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Get()));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.Get()));
  // Both bars run 0 to 100, the scale of the percentages OnProgress computes.
  for (const UINT bar : {IDC_TOTAL_PROGRESS, IDC_CURRENT_PROGRESS}) {
    ::SendMessageW(Item(bar), PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  }

  // With no server-list URL there is nothing to fetch: the message shows how to call the program,
  // and the dialog closes with IDCANCEL.
  if (settings_.server_list_url.empty()) {
    ShowMessage(hwnd(),
                u"전송 서버의 리스트계수 \n 타입을 입력하십시오: PatchkinClient.exe "
                u"http://../..serverlist.txt auto",
                MB_OK | MB_ICONERROR, u"시스템 알림글 ");
    EndDialog(IDCANCEL);
    return TRUE;
  }

  SetItemText(IDC_SERVER_LABEL, u"서버 선택: ");
  SetItemText(IDC_TOTAL_LABEL, u"업데이트 완성: ");
  SetItemText(IDC_CURRENT_LABEL, u"현재 진도: ");
  // Jobs start only from this timer's ticks, so FetchServerList just appends to the queue and
  // returns.
  SetTimer(kSchedulerTimer, 100);
  FetchServerList();
  frame_.SetActive(true);
  // Last: the client finds a running updater by this title.
  ::SetWindowTextW(hwnd(), kPatchkinTitle);
  return TRUE;
}

// Stamps the text with the local HH:MM:SS, adds it to the log list with `code` as item data and
// selects it so the list scrolls to it. If the list refuses the string, data and selection are
// skipped, but on_log still gets the line.
void CPatchkinDlg::Log(const Text& text, uint32_t code) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  const Text line = LogLine(now.wHour, now.wMinute, now.wSecond, text);
  HWND list = Item(IDC_LOG_LIST);
  const LRESULT index =
      ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WinStr(line)));
  if (index >= 0) {
    ::SendMessageW(list, LB_SETITEMDATA, WPARAM(index), LPARAM(code));
    ::SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
  }
  if (on_log) on_log(line, code);
}

// Creates a uniquely named empty file in the temp folder and returns its path, or empty text when
// no name could be made; callers delete it when done.
Text CPatchkinDlg::NewTempFile() {
  wchar_t folder[MAX_PATH] = {}, file[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  if (!GetTempFileNameW(folder, L"Xml", 0, file)) return {};
  return Text(FromWin(file));
}

void CPatchkinDlg::ResetBars() {
  current_percent_ = total_percent_ = 0;
  ShowBars(true);
}

void CPatchkinDlg::ShowBars(bool now) {
  // Example: a change 40 ms after the last redraw starts the bars timer once and returns, and
  // OnBarsTimer shows the latest values at the tick. The unsigned DWORD subtraction keeps the age
  // right across a GetTickCount wrap.
  if (!now && GetTickCount() - bars_shown_at_ < kBarsIntervalMs) {
    // The flag keeps every further change inside the window from calling SetTimer again.
    if (!bars_timer_) bars_timer_ = SetTimer(kBarsTimer, kBarsIntervalMs) != 0;
    return;
  }
  // A redraw now makes a pending tick pointless, so the timer is stopped and may be started
  // afresh.
  if (bars_timer_) {
    KillTimer(kBarsTimer);
    bars_timer_ = false;
  }
  bars_shown_at_ = GetTickCount();
  // Only a bar whose value changed gets PBM_SETPOS.
  if (shown_total_ != total_percent_) {
    shown_total_ = total_percent_;
    ::SendMessageW(Item(IDC_TOTAL_PROGRESS), PBM_SETPOS, WPARAM(shown_total_), 0);
  }
  if (shown_current_ != current_percent_) {
    shown_current_ = current_percent_;
    ::SendMessageW(Item(IDC_CURRENT_PROGRESS), PBM_SETPOS, WPARAM(shown_current_), 0);
  }
}

LRESULT CPatchkinDlg::OnBarsTimer(WPARAM, LPARAM) {
  ShowBars(true);
  return 0;
}

// Disables the update button and server combo while jobs are queued; EndOfJob enables them again
// when the queue empties.
void CPatchkinDlg::SetBusy(bool busy) {
  ::EnableWindow(Item(IDC_UPDATE_BUTTON), !busy);
  ::EnableWindow(Item(IDC_SERVER_COMBO), !busy);
}

// Every job posts its progress and done messages to this window; callers fill in the URL and local
// path.
std::unique_ptr<CInetFile> CPatchkinDlg::NewJob(uint32_t kind) {
  auto job = std::make_unique<CInetFile>();
  job->kind = kind;
  job->notify_window = hwnd();
  return job;
}

// Empties the file list and resets the bars and byte total, then queues the server-list download
// into a new temp file for ReadServerList.
void CPatchkinDlg::FetchServerList() {
  const Text temp = NewTempFile();
  files_.Clear();
  ResetBars();
  Log(log_text::kServerListRequested);
  downloaded_total_ = 0;
  auto job = NewJob(JOB_SERVER_LIST);
  job->url = settings_.server_list_url;
  job->local_path = temp;
  SetBusy(true);
  queue_.Append(std::move(job));
}

void CPatchkinDlg::OnUpdate() {
  // Recursive, because ReadServerList calls OnUpdate in auto mode from inside OnDone, which
  // already holds the lock.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  StopClient();
  HWND combo = Item(IDC_SERVER_COMBO);
  const LRESULT selection = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selection == CB_ERR) return;
  const LRESULT data = ::SendMessageW(combo, CB_GETITEMDATA, WPARAM(selection), 0);
  // CB_ERR or 0 as item data means no server pointer was attached to the selected entry.
  if (data == CB_ERR || data == 0) return;
  // ReadServerList stored this address. servers_ keeps each item in its own allocation until the
  // destructor, so the pointer stays valid as the list grows.
  const auto* server = reinterpret_cast<const CServerItem*>(data);

  const Text temp = NewTempFile();
  files_.Clear();
  ResetBars();
  Log(Format(log_text::kConnecting, server->name));
  downloaded_total_ = 0;
  auto job = NewJob(JOB_MANIFEST);
  job->url = server->url;
  job->server_name = server->name;
  job->local_path = temp;
  SetBusy(true);
  queue_.Append(std::move(job));
}

LRESULT CPatchkinDlg::OnUpdateCommand(WPARAM, LPARAM) {
  OnUpdate();
  return 0;
}

LRESULT CPatchkinDlg::OnTimer(WPARAM, LPARAM) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Only the front job is considered. One that has already run blocks further starts until its
  // WM_INETFILE_DONE takes it out of the queue.
  if (running_jobs_ >= running_limit_) return 0;
  CInetFile* job = queue_.Front();
  if (!job || job->run_count() != 0) return 0;
  if (job->kind == JOB_FILE) Log(Format(log_text::kFileStarting, job->display_name));
  // Counted either way: a job without a thread still ends through its
  // WM_INETFILE_DONE, which counts it off again, so the queue moves on.
  ++running_jobs_;
  if (!job->Start()) job->EndWithoutThread(kJobNoThread);
  return 0;
}

LRESULT CPatchkinDlg::OnProgress(WPARAM wparam, LPARAM lparam) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // lparam is the job pointer, so a message from a job already removed from the queue is ignored.
  auto* job = reinterpret_cast<CInetFile*>(lparam);
  if (!queue_.Contains(job)) return 0;
  job->ProgressHandled();
  ++progress_messages_;
  if (job->expected_length > 0) {
    // Example: 3,000 of 12,000 bytes received gives 3000 * 100 / 12000 = 25. The 64-bit product
    // keeps received * 100 from overflowing for files above about 42 MB.
    current_percent_ = int(uint64_t{job->received()} * 100 / job->expected_length);
  }
  // For file jobs, the high word of wparam is the kind and the low word is the bytes of this
  // chunk, which are added to the run's total. A total_length_ of 0 leaves the total bar where it
  // is.
  if (HIWORD(wparam) == JOB_FILE) {
    downloaded_total_ += LOWORD(wparam);
    if (total_length_ > 0) total_percent_ = int(uint64_t{downloaded_total_} * 100 / total_length_);
  }
  if (current_percent_ != shown_current_ || total_percent_ != shown_total_) ShowBars(false);
  return 0;
}

LRESULT CPatchkinDlg::OnDone(WPARAM wparam, LPARAM lparam) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  auto* job = reinterpret_cast<CInetFile*>(lparam);
  if (!queue_.Contains(job)) return 0;
  job->Wait();  // the worker has posted its last message; let its thread go
  // Every progress message came before this one: the bars as they end.
  ShowBars(true);
  switch (job->kind) {
    case JOB_SERVER_LIST:
      ReadServerList(*job);
      break;
    case JOB_MANIFEST:
      CompleteManifest(*job);
      break;
    case JOB_SIGNATURE:
      CompleteSignature(*job);
      break;
    case JOB_FILE:
      // File jobs get a callback so their results land in this dialog's log.
      CompleteFileJob(*job, [this](const Text& text, uint32_t code) { Log(text, code); });
      break;
    default:
      break;
  }
  // Runs for every kind, known or not, so each finished job leaves the queue and the running
  // count.
  EndOfJob(job);
  return 0;
}

// Returns without a log line when the downloaded file can't be read.
void CPatchkinDlg::ReadServerList(CInetFile& job) {
  const std::optional<std::string> bytes = ReadFileBytes(job.local_path);
  if (!bytes) return;
  uint32_t count = 0;
  // Qualified, because this member of the same name hides the free parser.
  for (CServerItem& item : zeva::ReadServerList(*bytes)) {
    servers_.Add(std::move(item.name), std::move(item.url));
    ++count;
  }
  if (count > 0) {
    Log(Format(log_text::kServerListRead, count), job.error_code());
    HWND combo = Item(IDC_SERVER_COMBO);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // Each entry's item data is its CServerItem's address, and the selection follows every added
    // entry, so the last one added stays selected.
    servers_.ForEach([combo](const CServerItem& item) {
      const LRESULT index =
          ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WinStr(item.name)));
      if (index < 0) return;
      ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
      ::SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
    });
    // Auto mode goes straight on to the update with the server just selected.
    if (settings_.auto_update) OnUpdate();
  } else {
    Log(log_text::kServerListFailed);
  }
  // The list's temp file is deleted whether or not any server was read.
  DeleteFileW(WinStr(job.local_path));
}

void CPatchkinDlg::CompleteManifest(CInetFile& job) {
  if (job.error_code() != kJobOk) {
    Log(Format(log_text::kManifestFailed, job.error_text(), job.server_name), job.error_code());
    return;
  }
  Log(Format(log_text::kManifestReceived, job.server_name));
  // Nothing of the manifest is read before its signature is checked.
  if (!unverified_manifest_.empty()) DeleteFileW(WinStr(unverified_manifest_));
  unverified_manifest_ = job.local_path;
  auto signature_job = NewJob(JOB_SIGNATURE);
  // The signature is fetched from the manifest's URL with ".sig" appended, and it reports under
  // the same server name.
  signature_job->url = job.url + u".sig";
  signature_job->server_name = job.server_name;
  signature_job->local_path = NewTempFile();
  SetBusy(true);
  queue_.Append(std::move(signature_job));
}

void CPatchkinDlg::CompleteSignature(CInetFile& job) {
  // Taking the path out of the member clears it. The destructor then won't delete it, and this
  // method deletes it at its end on every path.
  const Text manifest_path = std::exchange(unverified_manifest_, Text());
  const std::optional<std::string> manifest = ReadFileBytes(manifest_path);
  const std::optional<std::string> signature =
      job.error_code() == kJobOk ? ReadFileBytes(job.local_path) : std::nullopt;
  DeleteFileW(WinStr(job.local_path));
  // The server list, the manifest and the files all come over plain HTTP:
  // only the signature shows that the service made this manifest.
  if (!manifest || !signature ||
      !VerifyManifestSignature(*manifest, *signature, BuiltInUpdateKey())) {
    // The logged code is the download's error when it failed, else kBadSignature for a manifest,
    // signature or check that failed.
    Log(Format(log_text::kSignatureRefused, job.server_name),
        job.error_code() != kJobOk ? job.error_code() : uint32_t{kBadSignature});
  } else {
    // This is the only place file jobs are queued, and it is reached only with a verified
    // manifest.
    QueueFileJobs(manifest_path, job.server_name);
  }
  DeleteFileW(WinStr(manifest_path));
}

void CPatchkinDlg::QueueFileJobs(const Text& manifest_path, const Text& server_name) {
  // kMaxManifestEntries caps the list. An unreadable manifest ends the update without a log line,
  // and too many entries ends it with one.
  switch (files_.ReadManifest(manifest_path, CreateXmlDomDocument, kMaxManifestEntries)) {
    case ManifestRead::kRead:
      break;
    case ManifestRead::kUnreadable:
      return;
    case ManifestRead::kTooManyEntries:
      Log(Format(log_text::kTooManyEntries, uint32_t(kMaxManifestEntries), server_name),
          kTooManyEntries);
      return;
  }
  // Before the decision, which already creates the folders of a new file.
  files_.RemoveIf([this](const CUpdateFile& entry) {
    // An entry with a refused path or no digest is logged and dropped, so it never reaches
    // SelectUpdates or a job.
    switch (CheckEntry(entry, files_.directories())) {
      case EntryRefusal::kPath:
        Log(Format(log_text::kPathRefused, entry.file_name), kEntryRefused);
        return true;
      case EntryRefusal::kNoDigest:
        Log(Format(log_text::kNoDigestRefused, entry.file_name), kEntryRefused);
        return true;
      case EntryRefusal::kNone:
        break;
    }
    return false;
  });
  WinInstalledFiles installed;
  // SelectUpdates weighs the entries against the installed files and returns how many to fetch;
  // TotalLength is what the total bar divides by.
  file_count_ = files_.SelectUpdates(installed);
  total_length_ = files_.TotalLength();
  if (file_count_ == 0) {
    Log(log_text::kUpToDate);
  } else {
    Log(Format(log_text::kFilesToUpdate, file_count_, total_length_ / 1024));
  }
  // TakeFirst empties the list. Each entry becomes a JOB_FILE carrying its target path, install
  // flags and sha256 for CompleteFileJob.
  while (std::unique_ptr<CUpdateFile> entry = files_.TakeFirst()) {
    auto file_job = NewJob(JOB_FILE);
    file_job->url = entry->url;
    file_job->server_name = server_name;
    file_job->local_path = entry->target_path;
    file_job->display_name = entry->file_name;
    file_job->expected_length = static_cast<uint32_t>(entry->length);
    file_job->register_file = entry->register_file;
    file_job->zip_file = entry->zip_file;
    file_job->force_overwrite = entry->force_overwrite;
    file_job->execute = entry->execute;
    file_job->execute_parameters = entry->execute_parameters;
    file_job->sha256 = entry->sha256;
    SetBusy(true);
    queue_.Append(std::move(file_job));
  }
}

// Kind and code are read before queue_.Remove, and the job isn't touched after it.
void CPatchkinDlg::EndOfJob(CInetFile* job) {
  const uint32_t kind = job->kind;
  const uint32_t code = job->error_code();
  queue_.Remove(job);
  if (queue_.Count() == 0) {
    // "Done" is logged only when the queue empties on a file job, with that job's code.
    if (kind == JOB_FILE) Log(log_text::kUpdateDone, code);
    SetBusy(false);
  }
  // The floor at zero keeps the unsigned count from wrapping.
  if (running_jobs_ > 0) --running_jobs_;
}

LRESULT CPatchkinDlg::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd(), &paint);
  const RECT client = ClientRect();
  // Minimised, the icon is drawn centred in the client area; otherwise the whole area is filled
  // with the background brush.
  if (IsIconic(hwnd())) {
    const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon_.Get());
  } else {
    FillRect(dc, &client, background_brush_);
  }
  EndPaint(hwnd(), &paint);
  return 0;
}

LRESULT CPatchkinDlg::OnEraseBackground(WPARAM wparam, LPARAM) {
  const RECT client = ClientRect();
  FillRect(reinterpret_cast<HDC>(wparam), &client, background_brush_);
  // TRUE tells Windows the background is erased.
  return TRUE;
}

LRESULT CPatchkinDlg::OnControlColour(WPARAM wparam, LPARAM lparam) {
  const HWND control = reinterpret_cast<HWND>(lparam);
  const int id = control ? GetDlgCtrlID(control) : 0;
  // Only the three labels get the grey background; other static controls keep their default
  // colours.
  if (current_message() == WM_CTLCOLORSTATIC &&
      (id == IDC_SERVER_LABEL || id == IDC_TOTAL_LABEL || id == IDC_CURRENT_LABEL)) {
    SetBkColor(reinterpret_cast<HDC>(wparam), kPatchkinBackground);
    return reinterpret_cast<LRESULT>(background_brush_);
  }
  if (current_message() == WM_CTLCOLORDLG) return reinterpret_cast<LRESULT>(background_brush_);
  return Default();
}

LRESULT CPatchkinDlg::OnQueryDragIcon(WPARAM, LPARAM) {
  return reinterpret_cast<LRESULT>(icon_.Get());
}

LRESULT CPatchkinDlg::OnClose(WPARAM, LPARAM) {
  // Closing the window ends the dialog with IDCANCEL, as OnCancel does.
  EndDialog(IDCANCEL);
  return 0;
}

}  // namespace zeva
