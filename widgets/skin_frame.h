// CSkinFrame: the caption, caption buttons and borders of a top-level window,
// drawn from the skin files "skin//<name>.bmp" (relative to the current
// directory, loaded again at every draw) instead of the system's frame.
//
// The frame is a message hook of its window: attach it before the window is
// created, so it sees the creation and the first non-client size calculation.
// Two variants: the client's main window (eight caption items, dragging and
// resizing by 20 ms cursor-polling timers, its own hit test and cursors) and
// the updater's window (minimise and close only).
//
// Dragging is always done by the frame itself, never by the system's move
// loop: a caption press starts timer 2, which moves the window after the
// cursor until the button is released. Under Wine (and on Windows alike) this
// keeps the system from drawing its own caption over the skin.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>

#include "framework/window.h"

namespace zeva {

enum class SkinFrameKind { kClientMain, kUpdater };

// Caption items in drawing order. kTop shows "TOP" or "NOMAL", kMax "MAX" or "NOM".
enum class CaptionItem { kAuto, kFeedback, kHome, kTop, kSeparator, kMin, kMax, kClose };
inline constexpr int kCaptionItemCount = 8;

// What the caption buttons of the client's main window do to their window.
class SkinFrameOwner {
 public:
  virtual ~SkinFrameOwner() = default;
  virtual bool IsTopmost() const = 0;
  virtual void SetTopmost() = 0;
  virtual void ClearTopmost() = 0;
  virtual void OpenHomePage() = 0;
  virtual void OpenFeedbackPage() = 0;
  virtual void StartUpdater() = 0;
};

class CSkinFrame : public MessageHook {
 public:
  // Cursor modes of the client's main window.
  static constexpr int kModeNone = 0;
  static constexpr int kModeCaption = 2;
  static constexpr int kModeInside = 5;
  static constexpr int kModeRightEdge = 6;
  static constexpr int kModeBottomEdge = 8;
  static constexpr int kModeCorner = 9;

  static constexpr UINT_PTR kDragTimer = 2;
  static constexpr UINT_PTR kRightEdgeTimer = 6;
  static constexpr UINT_PTR kBottomEdgeTimer = 8;
  static constexpr UINT_PTR kCornerTimer = 9;

  // Height of the caption band when "UL_N" cannot be read (the skin's own is 28).
  static constexpr int kFallbackCaptionHeight = 28;

  using CursorSource = std::function<POINT()>;

  explicit CSkinFrame(SkinFrameKind kind, SkinFrameOwner* owner = nullptr);
  ~CSkinFrame() override;
  CSkinFrame(const CSkinFrame&) = delete;
  CSkinFrame& operator=(const CSkinFrame&) = delete;

  // Reads the caption value and hooks `window`'s messages; call it before the
  // window is created.
  void Attach(Window& window);
  void Detach();

  SkinFrameKind kind() const { return kind_; }
  // Height of "UL_N" minus 4.
  int caption_value() const { return caption_value_; }
  bool active() const { return active_; }
  // The owner sets it at the end of its initialisation.
  void SetActive(bool active) { active_ = active; }
  int cursor_mode() const { return cursor_mode_; }
  RECT window_rect() const { return window_rect_; }
  RECT last_drawn_rect() const { return last_drawn_; }
  // Where the item was last drawn, in window and in screen coordinates.
  RECT ItemWindowRect(CaptionItem item) const;
  RECT ItemScreenRect(CaptionItem item) const;
  POINT drag_anchor() const { return anchor_; }

  // The timers read the cursor through this; GetCursorPos unless set.
  void SetCursorSource(CursorSource source);

  // Paints the whole frame into a DC of the window (window coordinates).
  void PaintFrame(HDC dc);

  bool HookMessage(Window& window, UINT message, WPARAM wparam, LPARAM lparam,
                   LRESULT& result) override;

 private:
  struct ItemPlace {
    RECT window{};
    RECT screen{};
  };

  bool client() const { return kind_ == SkinFrameKind::kClientMain; }
  HWND hwnd() const { return window_ ? window_->hwnd() : nullptr; }
  POINT Cursor() const;
  bool Maximised() const;
  bool Topmost() const;
  std::wstring ItemName(CaptionItem item, char state) const;

  RECT DrawElement(HDC dc, const std::wstring& name, int x, int y);
  RECT DrawElementRightAligned(HDC dc, const std::wstring& name, int x, int y);
  void TileElement(HDC dc, const std::wstring& name, const RECT& area);
  // Draws the caption items (not the separator unless `with_separator`) in
  // their states: `hovered` in its hover image, the others normal.
  void DrawCaptionItems(HDC dc, int width, const CaptionItem* hovered, bool with_separator);
  void DrawItemState(CaptionItem item, char state);
  void UpdateScreenRects();
  // The caption item (buttons only, not the separator) under a screen point.
  bool ItemAt(POINT screen, CaptionItem* item) const;
  bool InCaptionStrip(POINT screen, int above) const;
  void SetModeFromRegions(POINT screen);
  void StopTimers();
  void ActOnRelease(POINT screen);

  LRESULT OnNcMouseMove(WPARAM wparam, LPARAM lparam);
  LRESULT OnNcLButtonDown(WPARAM wparam, LPARAM lparam);
  LRESULT OnNcLButtonUp(WPARAM wparam, LPARAM lparam);
  LRESULT OnLButtonUp(WPARAM wparam, LPARAM lparam);
  LRESULT OnNcHitTest(WPARAM wparam, LPARAM lparam);
  LRESULT OnSetCursor();
  void OnTimer(UINT_PTR id);

  SkinFrameKind kind_;
  SkinFrameOwner* owner_;
  Window* window_ = nullptr;
  CursorSource cursor_source_;
  int caption_value_ = kFallbackCaptionHeight - 4;
  bool active_ = false;
  RECT window_rect_{};
  RECT last_drawn_{};
  std::array<ItemPlace, kCaptionItemCount> items_{};
  POINT anchor_{};
  RECT saved_rect_{};
  int cursor_mode_ = kModeNone;
  bool dragging_ = false;  // timer 2 runs
};

}  // namespace zeva
