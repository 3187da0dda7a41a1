// The main window against a real demo service: start-up, layout, the list
// tabs, the keys it swallows, playing a free channel and the heartbeat.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/channel_label.h"
#include "main_window_fixture.h"
#include "resources/zeva_ids.h"

namespace zeva::testing {
namespace {

class MainWindow : public MainWindowFixture {
 protected:
  // The player dialog's client width, which layout and list hiding change: 575 with the list
  // shown, 577 with it hidden.
  int PlayerWidth() { return main_->player()->ClientRect().right; }
};

// The service's first two requests must be authorisation and then the program download, before any
// other request the window makes.
TEST_F(MainWindow, StartUpAuthorisesThenDownloadsAndFillsTheTree) {
  CMainDlg& main = CreateMain();
  const auto paths = LoggedPaths();
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/tv/auth.action");
  EXPECT_EQ(paths[1], "/tv/program.action");
  // Authorisation must leave a 32-character session identifier in the shared session state.
  EXPECT_EQ(session_.session_id.size(), 32u);

  ASSERT_EQ(main.groups().size(), 8u);
  ASSERT_EQ(main.channels().size(), 38u);
  HWND tree = main.tree().hwnd();
  // One tree item for each group and each channel: 8 + 38 = 46.
  EXPECT_EQ(TreeView_GetCount(tree), 46u);
  HTREEITEM news = TreeView_GetRoot(tree);
  EXPECT_EQ(main.tree().ItemText(news), u"뉴스");
  // The first group comes up expanded, so its channels are visible without a click.
  EXPECT_TRUE(TreeView_GetItemState(tree, news, TVIS_EXPANDED) & TVIS_EXPANDED);
  HTREEITEM first = TreeView_GetChild(tree, news);
  EXPECT_EQ(main.tree().ItemText(first), u"한빛 뉴스");
  ASSERT_NE(main.tree().ItemChannel(first), nullptr);
  EXPECT_EQ(main.tree().ItemChannel(first)->id, u"101");
  // Group items carry no channel record, and the play and label code relies on that to tell them
  // apart.
  EXPECT_EQ(main.tree().ItemChannel(news), nullptr);
  // Every channel item shows the label of its own record.
  for (const auto& channel : main.channels()) {
    // The expected label is built from the record's name and vip fields, so a mismatch shows
    // either a wrong label or an item bound to another record.
    HTREEITEM item = FindItem(MakeChannelLabel(channel->name, channel->vip));
    ASSERT_NE(item, nullptr) << Utf16ToUtf8(channel->name);
  }
  // A label that carries a VIP mark, which is part of the label's text and not the channel's name.
  EXPECT_NE(FindItem(u"한빛 뉴스 플러스  VIP"), nullptr);
  // A long name is cut and ends in "..".
  EXPECT_NE(FindItem(u"세계 소식과 오늘의 날씨 종합 채.."), nullptr);
}

TEST_F(MainWindow, WindowSizeTitleMarkAndLayout) {
  CMainDlg& main = CreateMain();
  const RECT window = main.WindowRect();
  EXPECT_EQ(window.right - window.left, 800);
  EXPECT_EQ(window.bottom - window.top, 530);
  EXPECT_EQ(main.GetText(), u"Brimel 2011");
  // The window is marked with a property named "ZEVA " whose value is 1.
  EXPECT_EQ(::GetPropW(main.hwnd(), L"ZEVA "), reinterpret_cast<HANDLE>(1));
  EXPECT_FALSE(main.Style() & WS_SYSMENU) << "the skinned frame removes the system menu style";
  const RECT client = main.ClientRect();
  // The client area is 6 pixels narrower and 30 shorter than the 800 by 530 window, which leaves
  // room for the skinned frame.
  ASSERT_EQ(client.right, 794);
  ASSERT_EQ(client.bottom, 500);

  const RECT tree = ChildRect(main.tree().hwnd());
  // The tree's right edge is 584 + 207 = 791, 3 pixels inside the 794-pixel client area.
  EXPECT_EQ(tree.left, 584);
  EXPECT_EQ(tree.top, 1);
  EXPECT_EQ(tree.right - tree.left, 207);
  EXPECT_EQ(tree.bottom - tree.top, 497);
  const RECT player = ChildRect(main.player()->hwnd());
  // The player runs from x = 2 to 2 + 575 = 577, where the hide button starts.
  EXPECT_EQ(player.left, 2);
  EXPECT_EQ(player.top, 0);
  EXPECT_EQ(player.right - player.left, 575);
  // The player keeps the size it was created with until the first resize.
  EXPECT_EQ(player.bottom - player.top, 500);
  // The stream player fills the window below the 2-pixel strip.
  const RECT control = Player().ClientRect();
  EXPECT_EQ(control.right, 575);
  EXPECT_EQ(control.bottom, 498);
  const RECT hide = ChildRect(main.Item(IDC_HIDE_LIST));
  EXPECT_EQ(hide.left, 577);
  EXPECT_EQ(hide.top, 211);
  // The first resize applies the layout rule to all of them.
  main.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(794, 500));
  EXPECT_EQ(ChildRect(main.player()->hwnd()).bottom, 497);
  EXPECT_EQ(ChildRect(main.Item(IDC_HIDE_LIST)).top, 210);
  EXPECT_TRUE(::IsWindowVisible(main.Item(IDC_HIDE_LIST)));
  EXPECT_FALSE(::IsWindowVisible(main.Item(IDC_SHOW_LIST)));
  // The button tooltip control holds exactly two tools.
  EXPECT_EQ(main.button_tips().ToolCount(), 2);
  // WaitForShellTray can time out, and the tray icon can only be enabled once the shell's tray
  // window exists.
  if (::FindWindowW(L"Shell_TrayWnd", nullptr)) {
    EXPECT_TRUE(main.tray().enabled());
  }
  EXPECT_EQ(main.tray().tip(), u"ZEVA ");
}

TEST_F(MainWindow, HidingAndShowingTheListMovesThePlayerEdge) {
  CMainDlg& main = CreateMain();
  ASSERT_EQ(PlayerWidth(), 575);
  // The click is sent as the BN_CLICKED notification the button itself would send, with its handle
  // in lParam.
  main.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HIDE_LIST, BN_CLICKED),
                   reinterpret_cast<LPARAM>(main.Item(IDC_HIDE_LIST)));
  EXPECT_TRUE(main.list_hidden());
  // Hiding the list makes the window 208 pixels narrower (800 to 592), and the player gains 2
  // pixels of width.
  EXPECT_EQ(main.WindowRect().right - main.WindowRect().left, 592);
  EXPECT_EQ(PlayerWidth(), 577);
  EXPECT_FALSE(::IsWindowVisible(main.tree().hwnd()));
  EXPECT_TRUE(::IsWindowVisible(main.Item(IDC_SHOW_LIST)));
  EXPECT_EQ(ChildRect(main.Item(IDC_SHOW_LIST)).left, 586 - 8);
  // A second hide changes nothing.
  main.HideChannelList();
  EXPECT_EQ(main.WindowRect().right - main.WindowRect().left, 592);

  main.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHOW_LIST, BN_CLICKED),
                   reinterpret_cast<LPARAM>(main.Item(IDC_SHOW_LIST)));
  EXPECT_FALSE(main.list_hidden());
  // Showing the list restores the exact starting width and player width.
  EXPECT_EQ(main.WindowRect().right - main.WindowRect().left, 800);
  EXPECT_EQ(PlayerWidth(), 575);
  EXPECT_TRUE(::IsWindowVisible(main.tree().hwnd()));
  EXPECT_TRUE(::IsWindowVisible(main.Item(IDC_HIDE_LIST)));
  EXPECT_FALSE(::IsWindowVisible(main.Item(IDC_SHOW_LIST)));
}

TEST_F(MainWindow, TopmostSurvivesHidingTheListAndItsTipFollowsOnResize) {
  CMainDlg& main = CreateMain();
  RECT rect{};
  Text text;
  // GetTool reports whether a tool with that identifier is registered on the caption tooltip
  // control, and returns its rectangle and text.
  EXPECT_TRUE(main.caption_tips().GetTool(kTipTop, &rect, &text));
  EXPECT_EQ(text, u"맨위에 설정 ");
  main.SetTopmost();
  EXPECT_TRUE(main.ExStyle() & WS_EX_TOPMOST);
  // SetTopmost changes only the style, and the caption tips are rebuilt only when the window is
  // resized.
  EXPECT_FALSE(main.caption_tips().GetTool(kTipTopCancel, &rect, &text)) << "only after a resize";
  // HideChannelList resizes the window, so the cancel tip appears here and the topmost style must
  // survive the resize.
  main.HideChannelList();
  EXPECT_TRUE(main.ExStyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(main.caption_tips().GetTool(kTipTopCancel, &rect, &text));
  EXPECT_EQ(text, u"맨위에 설정 취소하기 ");
  main.ClearTopmost();
  EXPECT_FALSE(main.ExStyle() & WS_EX_TOPMOST);
  // After ClearTopmost the same caption slot's neighbour, the upgrade tip, is still registered.
  EXPECT_TRUE(main.caption_tips().GetTool(kTipAuto, &rect, &text));
  EXPECT_EQ(text, u"온라인 업그레이드 ");
}

TEST_F(MainWindow, EscapeAndEnterAreSwallowed) {
  CMainDlg& main = CreateMain();
  for (HWND target : {main.hwnd(), main.tree().hwnd(), Player().hwnd()}) {
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
      // The message is built and handed straight to PreTranslateMessage without being posted, so
      // only the filter's answer is tested, for the frame, the tree and the player alike.
      MSG msg{target, WM_KEYDOWN, key, 0, 0, {}};
      EXPECT_TRUE(main.PreTranslateMessage(msg));
    }
  }
  MSG other{main.hwnd(), WM_KEYDOWN, VK_SPACE, 0, 0, {}};
  // Keys other than Escape and Enter pass through to normal dispatch.
  EXPECT_FALSE(main.PreTranslateMessage(other));
  // Enter as a command of the dialog manager ends nothing either.
  main.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(main.IsWindow());
}

TEST_F(MainWindow, DoubleClickOnAFreeChannelPlaysItsLiveCard) {
  CMainDlg& main = CreateMain();
  HTREEITEM item = FindItem(u"한빛 뉴스");
  ASSERT_NE(item, nullptr);
  DoubleClick(item);
  // Two frames are required so that the stream is shown to be decoding continuously, not only to
  // have produced its first picture.
  ASSERT_TRUE(PumpUntil([&] { return Player().frames_shown() >= 2; }, 15000))
      << "state " << int(Player().state());
  EXPECT_EQ(session_.selected_channel, u"한빛 뉴스");
  // The stream address comes from the channel's record, with id 101 giving /live/101.mjpg on the
  // test's service.
  EXPECT_EQ(session_.stream_address, AsciiToText(url_) + u"/live/101.mjpg");
  EXPECT_EQ(Player().stream_address(), session_.stream_address);
  EXPECT_EQ(Player().channel_title(), u"한빛 뉴스");
  EXPECT_EQ(main.tree().chosen_channel()->id, u"101");
  // The card's colour (#1f4e9c) fills the picture left of the channel digits.
  const RECT control = Player().ClientRect();
  // The picture is fitted at 640:360 across the control's width and centred vertically. With a 575
  // by 498 control: height 575 * 360 / 640 = 323, top (498 - 323) / 2 = 87, sampled row 87 + 323 *
  // 200 / 360 = 87 + 179 = 266.
  const int picture_height = control.right * 360 / 640;
  const int top = (control.bottom - picture_height) / 2;
  const COLORREF pixel = PrintedPixel(Player().hwnd(), 12, top + picture_height * 200 / 360);
  EXPECT_TRUE(Near(pixel, RGB(0x1f, 0x4e, 0x9c), 24))
      << std::hex << GetRValue(pixel) << " " << GetGValue(pixel) << " " << GetBValue(pixel);

  // Another channel replaces the first at once.
  DoubleClick(FindItem(u"별빛 드라마"));
  // The count is taken after the double-click, so the two further frames must belong to the new
  // stream.
  const int before = Player().frames_shown();
  ASSERT_TRUE(PumpUntil([&] { return Player().frames_shown() >= before + 2; }, 15000));
  EXPECT_EQ(Player().channel_title(), u"별빛 드라마");
  EXPECT_TRUE(Near(PrintedPixel(Player().hwnd(), 12, top + picture_height * 200 / 360),
                   RGB(0x9c, 0x2a, 0x5e), 24));
}

TEST_F(MainWindow, ShortenedLabelPlaysItsChannelAndAGroupPlaysNothing) {
  CMainDlg& main = CreateMain();
  // A shortened label still names its channel: the item's record decides.
  // (Paid channels go through the access check and its dialogs: their own tests.)
  HTREEITEM shortened = FindItem(u"세계 소식과 오늘의 날씨 종합 채..");
  ASSERT_NE(shortened, nullptr);
  DoubleClick(shortened);
  PumpFor(300);
  // The session records the item's shortened label as the selected channel, while the stream
  // address comes from record 104.
  EXPECT_EQ(session_.selected_channel, u"세계 소식과 오늘의 날씨 종합 채..");
  EXPECT_EQ(session_.stream_address, AsciiToText(url_) + u"/live/104.mjpg");
  // A double-click on a group toggles it and plays nothing.
  session_.selected_channel.clear();
  session_.stream_address.clear();
  DoubleClick(TreeView_GetRoot(main.tree().hwnd()));
  PumpFor(100);
  EXPECT_TRUE(session_.selected_channel.empty());
  EXPECT_TRUE(session_.stream_address.empty());
}

TEST_F(MainWindow, PlayerSaysWhatItCannotPlayAndStopsAtOnce) {
  CMainDlg& main = CreateMain();
  CMedioPlayerDlg& player = *main.player();
  struct Case {
    Text address;
    PlayerState state;
  } cases[] = {
      {AsciiToText(url_) + u"/web/home.html", PlayerState::kUnplayable},
      {AsciiToText(url_) + u"/live/nosuch.mjpg", PlayerState::kCannotConnect},
      {u"sop://127.0.0.1:3908/101", PlayerState::kUnplayable},
      {u"", PlayerState::kUnplayable},
  };
  for (const Case& c : cases) {
    session_.stream_address = c.address;
    // WM_START_PLAYER carries no address; the player reads it from session_.stream_address, which
    // is set for each case just before posting.
    player.PostMessage(WM_START_PLAYER);
    // Each kind of failure must settle in its own state: a web page, a missing stream, a non-HTTP
    // scheme and an empty address.
    EXPECT_TRUE(PumpUntil([&] { return Player().state() == c.state; }, 15000))
        << Utf16ToUtf8(c.address) << " gave " << int(Player().state());
    EXPECT_FALSE(Player().StatusText().empty());
  }
  // A live stream, stopped while it plays: the logo is back at once.
  session_.stream_address = AsciiToText(url_) + u"/live/102.mjpg";
  player.PostMessage(WM_START_PLAYER);
  ASSERT_TRUE(PumpUntil([&] { return Player().state() == PlayerState::kPlaying; }, 15000));
  const DWORD start = ::GetTickCount();
  Player().StopStream();
  // StopStream must return within 200 ms, so stopping does not wait out the network read.
  EXPECT_LT(::GetTickCount() - start, 200u);
  EXPECT_EQ(Player().state(), PlayerState::kLogo);
  PumpFor(300);
  // Frames still arriving from the stopped stream must not switch the player back out of the logo
  // state.
  EXPECT_EQ(Player().state(), PlayerState::kLogo) << "late frames of the stopped stream count";
  // Requests with other parameters are ignored.
  player.SendMessage(WM_START_PLAYER, 1, 0);
  EXPECT_EQ(Player().state(), PlayerState::kLogo);
}

TEST_F(MainWindow, LosingTheStreamIsShown) {
  CMainDlg& main = CreateMain();
  // A stream of two real pictures that then ends, as a broken connection does.
  const std::string jpeg = Fetch("/live/101.jpg");
  ASSERT_FALSE(jpeg.empty());
  // Each part carries the boundary line, its headers and an exact Content-Length, then the picture
  // and CRLF.
  const std::string part =
      "--zevaframe\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
      "\r\n\r\n" + jpeg + "\r\n";
  // Script registers the body under /live/cut.mjpg, and the URL-encoded content type announces the
  // zevaframe boundary. The body ends after two parts, with no closing boundary.
  ASSERT_TRUE(Script("cut.mjpg", part + part,
                     "content_type=multipart/x-mixed-replace%3B%20boundary%3Dzevaframe"));
  session_.stream_address = AsciiToText(url_) + u"/live/cut.mjpg";
  main.player()->PostMessage(WM_START_PLAYER);
  EXPECT_TRUE(PumpUntil([&] { return Player().state() == PlayerState::kLost; }, 15000))
      << int(Player().state());
  // At least one frame is shown before the loss, so kLost is told apart from kCannotConnect.
  EXPECT_GE(Player().frames_shown(), 1);
  EXPECT_EQ(Player().StatusText(), u"The stream was lost.");
}

TEST_F(MainWindow, LogoPageAndHeartbeat) {
  CMainDlg& main = CreateMain();
  EXPECT_EQ(Player().language(), u"en_US");
  EXPECT_EQ(Player().logo_page().title, u"ZEVA 인터넷TV");
  EXPECT_TRUE(Player().has_logo_image());
  // The pixel at (3, 3) of the logo view is black.
  EXPECT_EQ(PrintedPixel(Player().hwnd(), 3, 3), RGB(0, 0, 0));

  // The heartbeat timer message is delivered directly instead of waiting for the timer, and
  // exactly one pulse request must reach the service.
  main.player()->SendMessage(WM_TIMER, kHeartbeatTimer, 0);
  EXPECT_EQ(main.player()->heartbeats_sent(), 1);
  const auto paths = LoggedPaths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/tv/pulse.action"), 1);
}

}  // namespace
}  // namespace zeva::testing
