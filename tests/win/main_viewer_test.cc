// What a viewer does with the main window besides choosing channels: full
// screen, the volume, zapping with the keys and the keys help. Keys, clicks
// and the wheel are posted to the windows as the system delivers them, and
// run through the main window's own message loop.
#include <gtest/gtest.h>

#include <string>

#include "client/volume_setting.h"
#include "main_window_fixture.h"
#include "resources/zeva_popup_ids.h"
#include "user_script.h"

namespace zeva::testing {
namespace {

class MainViewer : public MainWindowFixture {
 protected:
  HWND Picture() { return Player().hwnd(); }
  HWND TreeWindow() { return main_->tree().hwnd(); }

  // A key pressed while `target` has the focus, Ctrl held or not.
  void Key(HWND target, WPARAM key, bool control = false) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    ::SetKeyboardState(keys);
    PostKey(target, key);
    PumpMainLoopFor(60);
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
  }
  void DoubleClickPicture() {
    ::PostMessageW(Picture(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    ::PostMessageW(Picture(), WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    ::PostMessageW(Picture(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 40));
    ::PostMessageW(Picture(), WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    PumpMainLoopFor(100);
  }
  void ClickPicture() {
    ::PostMessageW(Picture(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    ::PostMessageW(Picture(), WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    PumpMainLoopFor(60);
  }
  // One notch of the wheel (up: positive) with the pointer over the middle
  // of `under`, delivered to the window with the focus.
  void Wheel(HWND under, int notches) {
    RECT r{};
    ::GetWindowRect(under, &r);
    HWND focus = ::GetFocus() ? ::GetFocus() : main_->hwnd();
    ::PostMessageW(focus, WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA),
                   MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    PumpMainLoopFor(60);
  }
  // Whether the keyboard goes where `goes` says once `top` is active. Wine
  // without a window manager sometimes takes the activation from the whole
  // program a moment after one of its top-level windows comes or goes; a
  // click on the window would give it back, and so does this.
  bool KeyboardComesTo(HWND top, const std::function<bool(HWND)>& goes) {
    if (PumpMainLoopUntil([&] { return goes(::GetFocus()); }, 1000)) return true;
    if (::GetActiveWindow() != nullptr) {
      ADD_FAILURE() << "the program is active and the keyboard is at " << ::GetFocus();
      return false;
    }
    ::SetForegroundWindow(top);
    return PumpMainLoopUntil([&] { return goes(::GetFocus()); }, 1000);
  }
  Text ConfigValue(const char16_t* key) {
    return ReadConfigValue(session_.program_directory, kConfigSection, key, kConfigFile);
  }

  // What full screen must give back.
  struct Look {
    RECT window, player, control;
    bool list_visible, topmost;
    HWND player_parent;
  };
  Look Current() {
    return Look{main_->WindowRect(),
                ChildRect(main_->player()->hwnd()),
                Player().ClientRect(),
                ::IsWindowVisible(TreeWindow()) != FALSE,
                (main_->ExStyle() & WS_EX_TOPMOST) != 0,
                ::GetParent(main_->player()->hwnd())};
  }
};

bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

TEST_F(MainViewer, FullScreenCoversTheMonitorAndGivesEverythingBack) {
  CreateMain();
  // Played so that the picture has something to show.
  DoubleClick(FindItem(u"한빛 뉴스"));
  ASSERT_TRUE(PumpMainLoopUntil([&] { return Player().frames_shown() >= 1; }, 15000));
  enum Gesture { kDoubleClick, kF11, kEscape };
  struct Case {
    bool list_hidden, topmost;
    Gesture in, out;
  } cases[] = {
      {false, false, kDoubleClick, kDoubleClick},
      {true, false, kF11, kEscape},
      {false, true, kDoubleClick, kF11},
      {true, true, kF11, kDoubleClick},
  };
  bool shot = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hidden " << c.list_hidden << " topmost " << c.topmost
                                      << " in " << c.in << " out " << c.out);
    c.list_hidden ? main_->HideChannelList() : main_->ShowChannelList();
    c.topmost ? main_->SetTopmost() : main_->ClearTopmost();
    PumpMainLoopFor(50);
    const Look before = Current();

    if (c.in == kDoubleClick) {
      DoubleClickPicture();
    } else {
      Key(TreeWindow(), VK_F11);
    }
    ASSERT_TRUE(main_->full_screen());
    HWND full = main_->full_screen_window();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(main_->hwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT full_rect{};
    ::GetWindowRect(full, &full_rect);
    EXPECT_TRUE(full_rect == monitor.rcMonitor);
    EXPECT_TRUE(::GetWindowLongW(full, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(::GetWindowLongW(full, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    // The picture alone covers the monitor, the strip above it out of sight.
    EXPECT_EQ(::GetAncestor(Picture(), GA_ROOT), full);
    RECT picture{};
    ::GetWindowRect(Picture(), &picture);
    EXPECT_TRUE(picture == monitor.rcMonitor);
    EXPECT_TRUE(KeyboardComesTo(full, [&](HWND focus) { return focus == Picture(); }));
    // The main window underneath is left as it was.
    EXPECT_TRUE(main_->WindowRect() == before.window);
    EXPECT_EQ(::IsWindowVisible(TreeWindow()) != FALSE, before.list_visible);
    PumpMainLoopFor(150);
    if (!shot) {
      Screenshot("viewer-full-screen");
      shot = true;
    }
    // Enter does nothing here either.
    Key(Picture(), VK_RETURN);
    EXPECT_TRUE(main_->full_screen());

    if (c.out == kDoubleClick) {
      DoubleClickPicture();
    } else {
      Key(Picture(), c.out == kF11 ? VK_F11 : VK_ESCAPE);
    }
    ASSERT_FALSE(main_->full_screen());
    EXPECT_EQ(main_->full_screen_window(), nullptr);
    const Look after = Current();
    EXPECT_TRUE(after.window == before.window);
    EXPECT_TRUE(after.player == before.player);
    EXPECT_TRUE(after.control == before.control);
    EXPECT_EQ(after.list_visible, before.list_visible);
    EXPECT_EQ(main_->list_hidden(), c.list_hidden);
    EXPECT_EQ(after.topmost, before.topmost);
    EXPECT_EQ(after.player_parent, main_->hwnd());
    // The keyboard is back in the main window.
    EXPECT_TRUE(KeyboardComesTo(main_->hwnd(), [&](HWND focus) {
      return focus && (focus == main_->hwnd() || ::IsChild(main_->hwnd(), focus));
    }));
  }
  main_->ShowChannelList();
  main_->ClearTopmost();
}

TEST_F(MainViewer, EscapeAndEnterOutsideFullScreenChangeNothing) {
  CreateMain();
  main_->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(794, 500));
  const RECT window = main_->WindowRect();
  const RECT player = ChildRect(main_->player()->hwnd());
  for (HWND target : {main_->hwnd(), TreeWindow(), Picture()}) {
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
      Key(target, key);
      ASSERT_TRUE(main_->IsWindow());
      EXPECT_FALSE(main_->full_screen());
      EXPECT_TRUE(main_->WindowRect() == window);
      EXPECT_TRUE(ChildRect(main_->player()->hwnd()) == player);
      EXPECT_TRUE(session_.selected_channel.empty());
    }
  }
}

TEST_F(MainViewer, WheelOverThePictureAndKeysOnItSetTheVolumeTheEngineApplies) {
  CreateMain();
  EXPECT_EQ(Player().volume(), 100);
  EXPECT_FALSE(Player().muted());
  // A live channel with sound: the engine plays it.
  DoubleClick(FindItem(u"한빛 라이브"));
  ASSERT_TRUE(PumpMainLoopUntil([&] { return Player().engine() != nullptr; }, 15000))
      << "state " << int(Player().state());
  EXPECT_EQ(Player().engine()->volume(), 100);

  // The wheel counts where the pointer is, whichever window has the focus.
  ::SetFocus(TreeWindow());
  struct Step {
    const char* what;
    std::function<void()> act;
    int volume;
    bool mute;
  } steps[] = {
      {"wheel down over the picture", [&] { Wheel(Picture(), -1); }, 95, false},
      {"two notches down", [&] { Wheel(Picture(), -2); }, 85, false},
      {"wheel over the tree", [&] { Wheel(TreeWindow(), -3); }, 85, false},
      {"Up with the tree focused", [&] { Key(TreeWindow(), VK_UP); }, 85, false},
      {"click, then Up",
       [&] {
         ClickPicture();
         Key(::GetFocus(), VK_UP);
       },
       90, false},
      {"Down", [&] { Key(Picture(), VK_DOWN); }, 85, false},
      {"M", [&] { Key(Picture(), 'M'); }, 85, true},
      {"M again", [&] { Key(Picture(), 'M'); }, 85, false},
      {"M on the tree",
       [&] {
         // Not the volume's key there: a letter typed in the tree searches.
         Key(TreeWindow(), 'M');
         ASSERT_NE(main_->search(), nullptr);
         EXPECT_EQ(main_->search()->text(), u"m");
         Key(main_->search()->field(), VK_ESCAPE);
         ClickPicture();
       },
       85, false},
      {"wheel up past full", [&] { Wheel(Picture(), 5); }, 100, false},
      {"wheel down to half", [&] { Wheel(Picture(), -10); }, 50, false},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Player().volume(), step.volume) << step.what;
    EXPECT_EQ(Player().muted(), step.mute) << step.what;
    ASSERT_NE(Player().engine(), nullptr) << step.what;
    EXPECT_EQ(Player().engine()->volume(), step.volume) << step.what;
    EXPECT_EQ(Player().engine()->muted(), step.mute) << step.what;
  }
  EXPECT_EQ(::GetFocus(), Picture()) << "the click gave the picture the focus";
  EXPECT_EQ(ConfigValue(u"Volume"), u"50");
  EXPECT_EQ(ConfigValue(u"Mute"), u"0");

  // The level shows over the picture for a moment.
  EXPECT_EQ(Player().indicator_text(), u"Volume 50 %");
  const RECT indicator = Player().IndicatorRect();
  EXPECT_EQ(PrintedPixel(Picture(), indicator.left, indicator.top), RGB(5, 153, 201));
  EXPECT_TRUE(PumpMainLoopUntil([&] { return Player().indicator_text().empty(); }, 3000));

  // The next channel plays at the same level.
  TreeView_SelectItem(TreeWindow(), FindItem(u"한빛 라이브"));
  Key(TreeWindow(), VK_NEXT);
  ASSERT_TRUE(PumpMainLoopUntil([&] { return Player().channel_title() == u"누리 라이브 24"; }));
  ASSERT_NE(Player().engine(), nullptr);
  EXPECT_EQ(Player().engine()->volume(), 50);
  EXPECT_EQ(Player().indicator_text(), u"") << "outside full screen the title stays as it was";

  // In full screen a channel changed to is named over the picture, and the
  // wheel works there too.
  main_->EnterFullScreen();
  Key(Picture(), VK_PRIOR);
  ASSERT_TRUE(PumpMainLoopUntil([&] { return Player().channel_title() == u"한빛 라이브"; }));
  EXPECT_EQ(Player().indicator_text(), u"한빛 라이브");
  EXPECT_TRUE(PumpMainLoopUntil([&] { return Player().frames_shown() >= 10; }, 20000));
  Wheel(Picture(), 1);
  EXPECT_EQ(Player().engine()->volume(), 55);
  EXPECT_EQ(Player().indicator_text(), u"Volume 55 %");
  PumpMainLoopFor(150);
  Screenshot("viewer-volume-indicator");
  main_->LeaveFullScreen();
}

TEST_F(MainViewer, TheVolumeSurvivesARestart) {
  CreateMain();
  ClickPicture();
  Key(Picture(), VK_DOWN);
  Key(Picture(), VK_DOWN);
  Key(Picture(), 'M');
  ASSERT_EQ(Player().volume(), 90);
  main_.reset();

  CreateMain();
  EXPECT_EQ(Player().volume(), 90);
  EXPECT_TRUE(Player().muted());
  EXPECT_EQ(ReadVolumeSetting(session_.program_directory), (VolumeSetting{90, true}));
}

// The channel that played last is selected and in view at the next start;
// a free one plays again unless the run before ended while it played, a paid
// one is only selected.
TEST_F(MainViewer, TheLastChannelComesBackAtTheNextStart) {
  CreateMain();
  DoubleClick(FindItem(u"꿈나무 어린이"));
  ASSERT_TRUE(PumpMainLoopUntil([&] { return Player().frames_shown() >= 1; }, 15000));
  main_.reset();
  EXPECT_EQ(ConfigValue(u"LastChannel"), u"501");
  EXPECT_EQ(ConfigValue(u"LastChannelName"), u"꿈나무 어린이");
  EXPECT_EQ(ConfigValue(u"LastChannelPlaying"), u"0") << "a normal end";

  struct Case {
    const char16_t* id;
    const char16_t* name;
    const char16_t* playing;   // LastChannelPlaying as the last run left it
    const char16_t* selected;  // the label selected at start; nullptr: none
    const char* address;       // what plays by itself; nullptr: nothing
  } cases[] = {
      {nullptr, nullptr, nullptr, u"꿈나무 어린이", "/live/501.mjpg"},
      // The last run ended while it played: selected, not played.
      {u"501", u"꿈나무 어린이", u"1", u"꿈나무 어린이", nullptr},
      // Renamed since: found by its id.
      {u"405", u"Cooking", u"0", u"요리 천국", "/live/405.mjpg"},
      {u"105", u"한빛 뉴스 플러스", u"0", u"한빛 뉴스 플러스  VIP", nullptr},  // paid
      {u"9999", u"꿈나무 어린이", u"0", nullptr, nullptr},  // gone: not by its name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id ? Utf16ToUtf8(c.id) : "as left");
    const Text dir = session_.program_directory;
    if (c.id) WriteConfigValue(dir, kConfigSection, u"LastChannel", c.id, kConfigFile);
    if (c.name) WriteConfigValue(dir, kConfigSection, u"LastChannelName", c.name, kConfigFile);
    if (c.playing) {
      WriteConfigValue(dir, kConfigSection, u"LastChannelPlaying", c.playing, kConfigFile);
    }
    session_.selected_channel.clear();
    session_.stream_address.clear();
    CreateMain();
    PumpMainLoopFor(300);
    const HTREEITEM selected = c.selected ? FindItem(c.selected) : nullptr;
    EXPECT_EQ(main_->tree().Selection(), selected);
    if (selected) {
      RECT row{};
      EXPECT_TRUE(TreeView_GetItemRect(TreeWindow(), selected, &row, TRUE));
      EXPECT_GE(row.top, 0);
      EXPECT_LE(row.bottom, main_->tree().ClientRect().bottom);
    }
    if (c.address) {
      EXPECT_EQ(session_.selected_channel, c.selected);
      EXPECT_EQ(session_.stream_address, AsciiToText(url_ + c.address));
    } else {
      EXPECT_TRUE(session_.selected_channel.empty());
      EXPECT_EQ(FindDialogWithItem(IDC_LOGIN_USER), nullptr) << "no dialog at start";
      // Nothing plays, so nothing is marked as playing.
      EXPECT_NE(ConfigValue(u"LastChannelPlaying"), u"1");
    }
    main_.reset();
  }
}

// Finding a channel: a letter typed in the tree or Ctrl+F opens the search
// field in the tree's place; the matches show as the viewer types; Enter
// and a double-click play; Escape brings the tree back as it was.
TEST_F(MainViewer, SearchShowsMatchesAsTheViewerTypesAndEscapeGivesTheTreeBack) {
  CreateMain();
  auto type = [&](HWND target, const char16_t* text) {
    for (const char16_t* c = text; *c; ++c) ::PostMessageW(target, WM_CHAR, *c, 1);
    PumpMainLoopFor(60);
  };
  auto names = [&] {
    std::string found;
    for (size_t row = 0; row < main_->search()->match_count(); ++row) {
      if (!found.empty()) found += '|';
      found += Utf16ToUtf8(main_->search()->Match(row)->name);
    }
    return found;
  };
  const RECT tree_place = ChildRect(TreeWindow());
  // The tree scrolled down, a channel selected.
  const HTREEITEM cooking = FindItem(u"요리 천국");
  TreeView_SelectItem(TreeWindow(), cooking);
  TreeView_EnsureVisible(TreeWindow(), FindItem(u"자연 다큐 라이브  VIP"));
  const HTREEITEM first_row = TreeView_GetFirstVisible(TreeWindow());
  ASSERT_NE(first_row, TreeView_GetRoot(TreeWindow()));
  ::SetFocus(TreeWindow());

  // A letter in the tree: the search opens with it, in any letter case.
  Key(TreeWindow(), 'T');
  ASSERT_NE(main_->search(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(TreeWindow()));
  EXPECT_TRUE(ChildRect(main_->search()->hwnd()) == tree_place);
  EXPECT_EQ(::GetFocus(), main_->search()->field());
  type(main_->search()->field(), u"v");
  EXPECT_EQ(main_->search()->text(), u"tv");
  EXPECT_EQ(names(), "로맨스 TV|바둑 TV");
  EXPECT_EQ(main_->search()->selected_row(), 0);
  if (std::getenv("ZEVA_SHOTS_DIR")) {
    const RECT away = main_->WindowRect();
    ::SetWindowPos(main_->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    PumpMainLoopFor(200);
    Screenshot("viewer-search");
    ::SetWindowPos(main_->hwnd(), nullptr, away.left, away.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Escape: the tree as it was, nothing played.
  Key(main_->search()->field(), VK_ESCAPE);
  EXPECT_EQ(main_->search(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(TreeWindow()));
  EXPECT_EQ(main_->tree().Selection(), cooking);
  EXPECT_EQ(TreeView_GetFirstVisible(TreeWindow()), first_row);
  EXPECT_TRUE(session_.selected_channel.empty());
  EXPECT_TRUE(ChildRect(main_->player()->hwnd()).right <= tree_place.left) << "layout unchanged";

  // Ctrl+F: every channel, narrowed syllable by syllable; Enter plays.
  Key(main_->hwnd(), 'F', true);
  ASSERT_NE(main_->search(), nullptr);
  EXPECT_EQ(main_->search()->match_count(), 38u);
  type(main_->search()->field(), u"라이");
  EXPECT_EQ(main_->search()->match_count(), 8u);
  type(main_->search()->field(), u"브 2");
  EXPECT_EQ(names(), "누리 라이브 24");
  ::SetWindowTextW(main_->search()->field(), L"뉴스");
  PumpMainLoopFor(60);
  EXPECT_EQ(names(), "한빛 뉴스|누리 24 뉴스|한빛 뉴스 플러스");
  Key(main_->search()->field(), VK_DOWN);
  Key(main_->search()->field(), VK_RETURN);
  PumpMainLoopFor(100);
  EXPECT_EQ(session_.selected_channel, u"누리 24 뉴스");
  EXPECT_EQ(session_.stream_address, AsciiToText(url_ + "/live/102.mjpg"));
  EXPECT_EQ(main_->tree().Selection(), FindItem(u"누리 24 뉴스"));
  ASSERT_NE(main_->search(), nullptr) << "the field stays for the next search";

  // A double-click on a match plays it.
  ::SetWindowTextW(main_->search()->field(), L"바둑");
  PumpMainLoopFor(60);
  const HWND list = main_->search()->list();
  const LPARAM at = MAKELPARAM(20, CChannelSearchPanel::kRowHeight / 2);
  ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(list, WM_LBUTTONUP, 0, at);
  ::PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::PostMessageW(list, WM_LBUTTONUP, 0, at);
  PumpMainLoopFor(100);
  EXPECT_EQ(session_.selected_channel, u"바둑 TV");
  // Nothing matches: Enter plays nothing.
  type(main_->search()->field(), u"없는");
  EXPECT_EQ(main_->search()->match_count(), 0u);
  session_.selected_channel.clear();
  Key(main_->search()->field(), VK_RETURN);
  EXPECT_TRUE(session_.selected_channel.empty());
  Key(main_->search()->field(), VK_ESCAPE);
  EXPECT_EQ(main_->search(), nullptr);
  EXPECT_EQ(main_->tree().Selection(), FindItem(u"바둑 TV"));
}

TEST_F(MainViewer, ZappingWalksTheChannelsAcrossGroupsAndStopsAtTheEnds) {
  CreateMain();
  struct Case {
    const char16_t* from;  // selected before the key
    WPARAM key;
    bool control;
    const char16_t* played;  // nullptr: nothing
    const char* address;
  } cases[] = {
      {u"요리 천국", VK_NEXT, false, u"꿈나무 어린이", "/live/501.mjpg"},
      {u"꿈나무 어린이", VK_PRIOR, false, u"요리 천국", "/live/405.mjpg"},
      {u"요리 천국", VK_DOWN, true, u"꿈나무 어린이", "/live/501.mjpg"},
      {u"꿈나무 어린이", VK_UP, true, u"요리 천국", "/live/405.mjpg"},
      {u"한빛 뉴스", VK_NEXT, false, u"누리 24 뉴스", "/live/102.mjpg"},
      // From a group row: the first channel after it, the last before it.
      {u"어린이", VK_NEXT, false, u"꿈나무 어린이", "/live/501.mjpg"},
      {u"어린이", VK_PRIOR, false, u"요리 천국", "/live/405.mjpg"},
      // The ends.
      {u"한빛 뉴스", VK_PRIOR, false, nullptr, nullptr},
      {u"자연 다큐 라이브  VIP", VK_NEXT, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const HTREEITEM from = FindItem(c.from);
    ASSERT_NE(from, nullptr) << Utf16ToUtf8(c.from);
    TreeView_SelectItem(TreeWindow(), from);
    ::SetFocus(TreeWindow());
    session_.selected_channel.clear();
    session_.stream_address.clear();
    Key(TreeWindow(), c.key, c.control);
    PumpMainLoopFor(100);
    const std::string what = Utf16ToUtf8(c.from) + " key " + std::to_string(c.key);
    if (!c.played) {
      EXPECT_TRUE(session_.selected_channel.empty()) << what;
      EXPECT_EQ(main_->tree().Selection(), from) << what;
      continue;
    }
    EXPECT_EQ(session_.selected_channel, c.played) << what;
    EXPECT_EQ(session_.stream_address, AsciiToText(url_ + c.address)) << what;
    const HTREEITEM played = FindItem(c.played);
    EXPECT_EQ(main_->tree().Selection(), played) << what;
    EXPECT_EQ(main_->tree().chosen_item(), played) << what;
    // Scrolled into view.
    RECT row{};
    EXPECT_TRUE(TreeView_GetItemRect(TreeWindow(), played, &row, TRUE));
    EXPECT_GE(row.top, 0) << what;
    EXPECT_LE(row.bottom, main_->tree().ClientRect().bottom) << what;
  }
  // Plain Up and Down still move the tree's selection and play nothing.
  TreeView_SelectItem(TreeWindow(), FindItem(u"한빛 뉴스"));
  session_.selected_channel.clear();
  Key(TreeWindow(), VK_DOWN);
  EXPECT_EQ(main_->tree().Selection(), FindItem(u"누리 24 뉴스"));
  EXPECT_TRUE(session_.selected_channel.empty());
  // Without a selection, the channel chosen last is the starting point.
  DoubleClick(FindItem(u"요리 천국"));
  PumpMainLoopFor(100);
  TreeView_SelectItem(TreeWindow(), nullptr);
  ASSERT_EQ(main_->tree().Selection(), nullptr);
  Key(main_->hwnd(), VK_NEXT);
  EXPECT_EQ(session_.selected_channel, u"꿈나무 어린이");
}

// A paid channel reached by zapping goes through the same check and dialogs
// as a double-click on it.
TEST_F(MainViewer, ZappingOntoAPaidChannelAsksForALoginAsADoubleClickDoes) {
  CreateMain();
  enum Way { kDoubleClick, kPageDown, kControlDown, kFullScreenPageDown };
  for (Way way : {kDoubleClick, kPageDown, kControlDown, kFullScreenPageDown}) {
    SCOPED_TRACE(::testing::Message() << "way " << way);
    HWND login = nullptr;
    HWND owner = nullptr;
    UserScript user({
        [&] {
          login = FindDialogWithItem(IDC_LOGIN_USER);
          owner = login ? ::GetWindow(login, GW_OWNER) : nullptr;
        },
        [&] {
          if (login) ::PostMessageW(login, WM_COMMAND, IDCANCEL, 0);
        },
    });
    if (way == kFullScreenPageDown) main_->EnterFullScreen();
    if (way == kDoubleClick) {
      DoubleClick(FindItem(u"한빛 뉴스 플러스  VIP"));
    } else {
      TreeView_SelectItem(TreeWindow(), FindItem(u"세계 소식과 오늘의 날씨 종합 채.."));
      Key(way == kFullScreenPageDown ? Picture() : TreeWindow(),
          way == kControlDown ? VK_DOWN : VK_NEXT, way == kControlDown);
    }
    ASSERT_TRUE(PumpMainLoopUntil([&] { return user.finished(); }, 20000));
    PumpMainLoopFor(100);
    EXPECT_NE(login, nullptr) << "no login dialog";
    // Over the full-screen picture while it is shown, not hidden under it.
    EXPECT_EQ(owner, way == kFullScreenPageDown ? main_->full_screen_window() : main_->hwnd());
    EXPECT_EQ(main_->tree().chosen_channel()->id, u"105");
    EXPECT_EQ(session_.selected_channel, u"한빛 뉴스 플러스  VIP");
    if (way == kFullScreenPageDown) main_->LeaveFullScreen();
  }
}

TEST_F(MainViewer, F1ShowsTheKeysUntilItsButtonOrEscape) {
  CreateMain();
  enum Close { kButton, kEscape };
  for (Close close : {kEscape, kButton}) {
    HWND help = nullptr;
    std::wstring keys;
    UserScript user({
        UserScript::Until([&] { return (help = FindDialogWithItem(IDC_HELP_KEYS)) != nullptr; }),
        [&] { keys = WindowText(::GetDlgItem(help, IDC_HELP_KEYS)); },
        [&] {
          if (help && close == kEscape) Screenshot("viewer-keys-help");
        },
        [&] {
          if (!help) return;
          if (close == kEscape) {
            PostKey(::GetFocus(), VK_ESCAPE);
          } else {
            Click(help, IDC_HELP_CLOSE);
          }
        },
    });
    Key(TreeWindow(), VK_F1);
    ASSERT_TRUE(PumpMainLoopUntil([&] { return user.finished(); }, 20000));
    PumpMainLoopFor(100);
    ASSERT_NE(help, nullptr) << close;
    EXPECT_NE(keys.find(L"F11"), std::wstring::npos);
    EXPECT_NE(keys.find(L"PgUp"), std::wstring::npos);
    EXPECT_FALSE(::IsWindow(help)) << "closed by " << close;
    EXPECT_FALSE(user.timed_out());
    EXPECT_TRUE(::IsWindowEnabled(main_->hwnd()));
  }
}

}  // namespace
}  // namespace zeva::testing
