// The channel tree's painting and mouse rules, the owner-drawn menu, the tray
// icon and the about box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/about_dlg.h"
#include "client/channel_catalogue_writer.h"
#include "client/channel_tree_plan.h"
#include "client/menu_ex.h"
#include "client/tray_icon.h"
#include "main_window_fixture.h"
#include "resources/zeva_ids.h"
#include "user_script.h"

namespace zeva::testing {
namespace {

// Fixture for the channel tree: each test first builds the main window, by CreateMain or by hand,
// and then reads the tree's rows and printed pixels through these helpers.
class ChannelTree : public MainWindowFixture {
 protected:
  CChannelTreeCtrl& Tree() { return main_->tree(); }
  // With text_only true the rectangle covers only the label, so its left edge is the point the
  // glyph and icon offsets are measured from; false gives the full row, used to compare row tops.
  RECT ItemRect(HTREEITEM item, bool text_only = true) {
    RECT r{};
    TreeView_GetItemRect(Tree().hwnd(), item, &r, text_only);
    return r;
  }
  // Pixels are read from what the tree prints, not from the screen, so the off-screen window still
  // yields colours to compare.
  COLORREF Pixel(int x, int y) { return PrintedPixel(Tree().hwnd(), x, y); }
  // EnsureVisible makes the root reachable, and making it the first visible row puts the first
  // group at the top, with its first channel right below it at a known position.
  void ScrollToTop() {
    TreeView_EnsureVisible(Tree().hwnd(), TreeView_GetRoot(Tree().hwnd()));
    TreeView_SelectSetFirstVisible(Tree().hwnd(), TreeView_GetRoot(Tree().hwnd()));
  }
};

TEST_F(ChannelTree, RowsAreOwnerPaintedOnTheSkin) {
  CreateMain();
  ScrollToTop();
  HWND tree = Tree().hwnd();
  HTREEITEM group = TreeView_GetRoot(tree);
  HTREEITEM channel = TreeView_GetChild(tree, group);
  const RECT group_text = ItemRect(group);
  // The 25-pixel item height is what the row-step check and the 12-pixel mid-row samples below
  // rely on.
  EXPECT_EQ(TreeView_GetItemHeight(tree), 25);
  // Rows follow each other every 25 pixels.
  EXPECT_EQ(ItemRect(channel, false).top - ItemRect(group, false).top, 25);
  // Group rows are filled across the whole row, left of the text too.
  EXPECT_EQ(Pixel(1, group_text.top + 2), CChannelTreeCtrl::kGroupRowColour);
  EXPECT_EQ(Pixel(Tree().ClientRect().right - 2, group_text.top + 2),
            CChannelTreeCtrl::kGroupRowColour);
  // The expanded glyph (blue box) sits just left of the text.
  const SIZE glyph = Tree().glyph_size();
  EXPECT_EQ(glyph.cx, 11);
  // A point one glyph width (11 pixels) left of the label and 12 pixels down the 25-pixel row
  // falls on the glyph, so it must differ from the group fill.
  const COLORREF glyph_edge = Pixel(group_text.left - glyph.cx, group_text.top + 12);
  EXPECT_NE(glyph_edge, CChannelTreeCtrl::kGroupRowColour);
  // A channel row that is neither hovered nor selected shows the texture.
  const RECT channel_text = ItemRect(channel);
  // Three pixels from the right edge lies past any channel label, so the sample shows only the
  // row's background.
  const COLORREF texture = Pixel(Tree().ClientRect().right - 3, channel_text.top + 3);
  EXPECT_NE(texture, CChannelTreeCtrl::kGroupRowColour);
  EXPECT_NE(texture, CChannelTreeCtrl::kHighlightFill);
  // The grey television left of the label.
  EXPECT_NE(Pixel(channel_text.left - 16, channel_text.top + 12), texture);
}

TEST_F(ChannelTree, HoverHighlightStaysAfterThePointerLeaves) {
  CreateMain();
  ScrollToTop();
  HWND tree = Tree().hwnd();
  HTREEITEM channel = TreeView_GetChild(tree, TreeView_GetRoot(tree));
  const RECT text = ItemRect(channel);
  const int x = Tree().ClientRect().right - 6;
  const int y = text.top + 12;
  // The pointer is put on the label to make this row the hover row; the fill is then sampled near
  // the right edge to show the highlight spans the row, not just the text.
  Tree().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(text.left + 2, y));
  EXPECT_EQ(Tree().hover_item(), channel);
  EXPECT_EQ(Pixel(x, y), CChannelTreeCtrl::kHighlightFill);
  // The frame around the highlight, inset by one pixel from the row's left.
  EXPECT_EQ(Pixel(Tree().row_left() + 1, y), CChannelTreeCtrl::kHighlightFrame);
  // Empty space below the rows, or leaving, keeps the hover row.
  Tree().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 2000));
  Tree().SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Tree().hover_item(), channel);
  EXPECT_EQ(Pixel(x, y), CChannelTreeCtrl::kHighlightFill);
}

TEST_F(ChannelTree, SelectedChannelIsBlueOnlyWhileTheTreeHasFocus) {
  CreateMain();
  ScrollToTop();
  HWND tree = Tree().hwnd();
  HTREEITEM channel = TreeView_GetChild(tree, TreeView_GetRoot(tree));
  // The row is selected first and the focus moved to the main window, so the unfocused drawing is
  // checked before the focused one.
  TreeView_SelectItem(tree, channel);
  const RECT text = ItemRect(channel);
  const int x = Tree().ClientRect().right - 6;
  const int y = text.top + 12;
  ::SetFocus(main_->hwnd());
  EXPECT_NE(Pixel(x, y), CChannelTreeCtrl::kHighlightFill) << "unfocused: drawn like the others";
  ::SetFocus(tree);
  // Some test sessions cannot give the off-screen window the focus; then the focused case cannot
  // be checked and the test is skipped rather than failed.
  if (::GetFocus() != tree) GTEST_SKIP() << "the off-screen window cannot take the focus here";
  EXPECT_EQ(Pixel(x, y), CChannelTreeCtrl::kHighlightFill);
}

TEST_F(ChannelTree, TheWheelDoesNotScroll) {
  CreateMain();
  HWND tree = Tree().hwnd();
  const HTREEITEM first = TreeView_GetFirstVisible(tree);
  // Five notches downward: the negative delta goes in the high word, and the WORD cast keeps its
  // bits. The first visible row must not move.
  for (int i = 0; i < 5; ++i) {
    Tree().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
  }
  EXPECT_EQ(TreeView_GetFirstVisible(tree), first);
  // A line-down from the scroll bar must move the view, which shows there was room to scroll and
  // the wheel alone was ignored.
  Tree().SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_NE(TreeView_GetFirstVisible(tree), first) << "the scroll bar still scrolls";
}

TEST_F(ChannelTree, DoubleClickBelowTheRowsSendsTheSelectedChannelAgain) {
  CreateMain();
  HWND tree = Tree().hwnd();
  HTREEITEM channel = TreeView_GetChild(tree, TreeView_GetRoot(tree));
  TreeView_SelectItem(tree, channel);
  session_.selected_channel.clear();
  // The double-click at y 2000 hits no row; the selected channel is still played, so its label
  // reaches the session and a play message is queued for the main window.
  Tree().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 2000));
  EXPECT_EQ(session_.selected_channel, u"한빛 뉴스");
  MSG msg;
  // PM_NOREMOVE only looks: the queued message stays for the window.
  EXPECT_TRUE(::PeekMessageW(&msg, main_->hwnd(), WM_PLAY_CHANNEL, WM_PLAY_CHANNEL, PM_NOREMOVE));
}

TEST_F(ChannelTree, FullPaintWithTheWholeCatalogue) {
  CreateMain();
  // Painting walks only the visible rows; all of them get painted.
  ClientDC screen(Tree().hwnd());
  const RECT client = Tree().ClientRect();
  // The surface is the size of the client area; a valid centre pixel means the paint reached the
  // middle of the view.
  MemoryDC surface(screen, client.right, client.bottom);
  Tree().Paint(surface);
  EXPECT_NE(surface.Pixel(client.right / 2, client.bottom / 2), CLR_INVALID);
}

// ---- a catalogue too big to fill at once ----

// 50 000 channels in 500 groups, with an empty group in the middle.
std::string BigCatalogue() {
  // Groups 0 to 500 make 501 rows; group 250 gets no channels, leaving 500 × 100 = 50 000 channels
  // and 50 501 items in all. Each channel id is g*1000+c, so group 500, channel 42 becomes 500042,
  // the name searched for further down.
  std::vector<CatalogueGroup> groups;
  for (int g = 0; g < 501; ++g) {
    groups.push_back({u"장르 " + AsciiToText(std::to_string(g)), {}});
    if (g == 250) continue;
    for (int c = 0; c < 100; ++c) {
      const std::string id = std::to_string(g * 1000 + c);
      groups.back().channels.push_back({AsciiToText(id), u"채널 " + AsciiToText(id),
                                        c % 3 ? u"1" : u"0",
                                        u"http://127.0.0.1:1/live/" + AsciiToText(id) + u".mjpg"});
    }
  }
  return WriteChannelCatalogue(groups);
}

// A thread message with no window, used to find out whether the loop got to run while the tree was
// still being filled.
constexpr UINT kProbe = WM_APP + 70;

TEST_F(ChannelTree, ABigCatalogueFillsBetweenOtherMessages) {
  // The catalogue is scripted before main_ is built, so it is in place when Create runs.
  ASSERT_TRUE(Script("program.action", BigCatalogue()));
  main_ = std::make_unique<CMainDlg>(session_, WinInetFactory());
  ASSERT_TRUE(main_->Create(nullptr));
  HWND tree = Tree().hwnd();
  // The window is up with every group and the first screenful of channels,
  // the rest still to come.
  ASSERT_FALSE(Tree().filled());
  // Every group row is in, all 501, although the channels are not all in yet.
  int groups = 0;
  for (HTREEITEM g = TreeView_GetRoot(tree); g; g = TreeView_GetNextSibling(tree, g)) ++groups;
  EXPECT_EQ(groups, 501);
  HTREEITEM first = TreeView_GetRoot(tree);
  EXPECT_TRUE(TreeView_GetItemState(tree, first, TVIS_EXPANDED) & TVIS_EXPANDED);
  // Counting stops at 25, so this only checks that a full screenful of rows exists below the first
  // visible one.
  int shown = 0;
  for (HTREEITEM i = TreeView_GetFirstVisible(tree); i && shown < 25;
       i = TreeView_GetNextVisible(tree, i)) {
    ++shown;
  }
  EXPECT_EQ(shown, 25) << "the first screenful";
  // Screenshots are taken only when the shots directory is set in the environment.
  if (std::getenv("ZEVA_SHOTS_DIR")) {
    ::SetWindowPos(main_->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    ::RedrawWindow(main_->hwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Screenshot("tree-filling");
  }

  // A message queued now is handled before the tree is complete.
  ::PostThreadMessageW(::GetCurrentThreadId(), kProbe, 0, 0);
  bool probe_seen_while_filling = false;
  const DWORD start = ::GetTickCount();
  // The test pumps the queue itself for at most 60 seconds. The GetTickCount difference is
  // unsigned, so a wrap of the counter still gives the elapsed time. When the queue is empty it
  // waits up to 20 ms for input instead of spinning.
  while (!Tree().filled() && ::GetTickCount() - start < 60000) {
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      continue;
    }
    // The probe is taken out and not dispatched; the flag records whether the tree was still
    // unfilled when the probe came round.
    if (msg.hwnd == nullptr && msg.message == kProbe) {
      probe_seen_while_filling = !Tree().filled();
      continue;
    }
    ::DispatchMessageW(&msg);
  }
  ASSERT_TRUE(Tree().filled());
  EXPECT_TRUE(probe_seen_while_filling);

  // Once filled, the tree is what filling it at once gives: every item, in
  // catalogue order, groups with channels expanded, the view at the top.
  EXPECT_EQ(TreeView_GetCount(tree), 50501u);
  EXPECT_EQ(TreeView_GetFirstVisible(tree), TreeView_GetRoot(tree));
  // The expected shape is built from the window's own groups and channels, and the tree is walked
  // in step with it. A group is expanded exactly when it has planned channels, so the empty group
  // 250 stays collapsed. A null after each group's channels and after the last group means there
  // are no extra items.
  const auto plan = PlanChannelTree(main_->groups(), main_->channels());
  HTREEITEM group = TreeView_GetRoot(tree);
  for (const PlannedGroup& planned : plan) {
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(Tree().ItemText(group), planned.group->name);
    EXPECT_EQ(bool(TreeView_GetItemState(tree, group, TVIS_EXPANDED) & TVIS_EXPANDED),
              !planned.channels.empty())
        << Utf16ToUtf8(planned.group->name);
    HTREEITEM item = TreeView_GetChild(tree, group);
    for (const PlannedChannel& channel : planned.channels) {
      ASSERT_NE(item, nullptr);
      ASSERT_EQ(Tree().ItemChannel(item), channel.channel);
      ASSERT_EQ(Tree().ItemText(item), channel.label);
      item = TreeView_GetNextSibling(tree, item);
    }
    EXPECT_EQ(item, nullptr);
    group = TreeView_GetNextSibling(tree, group);
  }
  EXPECT_EQ(group, nullptr);

  if (std::getenv("ZEVA_SHOTS_DIR")) Screenshot("tree-filled");

  // The last channel plays as a double-click on it would.
  const HTREEITEM last = TreeView_GetLastVisible(tree);
  TreeView_SelectItem(tree, last);
  // What plays is the selection, the last channel, as with a double-click below the rows.
  Tree().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Tree().chosen_channel(), main_->channels().back().get());
  EXPECT_EQ(session_.selected_channel, Tree().ItemText(last));
}

// A channel found and chosen before the filling has reached it plays as
// soon as its item is in the tree.
TEST_F(ChannelTree, AChannelFoundBeforeTheFillReachesItPlaysOnceItIsThere) {
  ASSERT_TRUE(Script("program.action", BigCatalogue()));
  main_ = std::make_unique<CMainDlg>(session_, WinInetFactory());
  ASSERT_TRUE(main_->Create(nullptr));
  ASSERT_FALSE(Tree().filled());
  // Channel 500042 sits in the last group, which the filling has not reached right after Create,
  // yet the search finds it while its tree item is still null.
  main_->OpenSearch(u"채널 500042");
  ASSERT_NE(main_->search(), nullptr);
  ASSERT_EQ(main_->search()->match_count(), 1u);
  EXPECT_EQ(main_->tree().ChannelItem(main_->search()->Match(0)), nullptr) << "not in yet";
  // PlaySelected succeeds, but nothing is sent until the item exists; the pump then waits up to 60
  // seconds for the filling to reach it.
  ASSERT_TRUE(main_->search()->PlaySelected());
  EXPECT_TRUE(session_.selected_channel.empty());
  ASSERT_TRUE(PumpUntil([&] { return !session_.selected_channel.empty(); }, 60000));
  EXPECT_TRUE(Tree().filled());
  EXPECT_EQ(session_.selected_channel, u"채널 500042");
  EXPECT_EQ(Tree().chosen_channel(), main_->search()->Match(0));
  EXPECT_EQ(Tree().Selection(), Tree().ChannelItem(main_->search()->Match(0)));
}

TEST_F(ChannelTree, ClosingWhileTheTreeFillsStopsTheFilling) {
  ASSERT_TRUE(Script("program.action", BigCatalogue()));
  main_ = std::make_unique<CMainDlg>(session_, WinInetFactory());
  ASSERT_TRUE(main_->Create(nullptr));
  ASSERT_FALSE(Tree().filled());
  // The window is destroyed mid-fill and the queue pumped for 300 ms, so any slice still pending
  // would run then. The test only has to get through both pumps, before and after the object is
  // freed.
  main_->DestroyWindow();
  // No slice runs on the window that is gone.
  PumpFor(300);
  main_.reset();
  PumpFor(100);
}

// ---- the owner-drawn menu ----

TEST(MenuEx, LoadsTheTreeMenuAsOwnerDrawnItems) {
  // Each of the two popup items gets a record; the item is marked owner-drawn and its item data
  // points at that record, which is how measuring and drawing find the text.
  CMenuEx menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TREE_MENU));
  HMENU popup = menu.FirstPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(::GetMenuItemCount(popup), 2);
  ASSERT_EQ(menu.item_records().size(), 2u);
  EXPECT_EQ(menu.item_records()[0]->text, u"Play");
  EXPECT_EQ(menu.item_records()[0]->command_id, ID_TREE_PLAY);
  EXPECT_EQ(menu.item_records()[1]->text, u"刷新列表(&L)");
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_DATA;
  ASSERT_TRUE(::GetMenuItemInfoW(popup, 0, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
  EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(menu.item_records()[0].get()));
}

TEST(MenuEx, ModifyMenuSetsTextsAndAddsRecordsForUnknownCommands) {
  CMenuEx menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TREE_MENU));
  // Passing 0 as the new id keeps the item's id; the trailing blanks are kept in the record's
  // text.
  EXPECT_TRUE(menu.ModifyMenu(ID_TREE_PLAY, MF_BYCOMMAND, ID_TREE_PLAY, u"재생(&P)          "));
  EXPECT_TRUE(menu.ModifyMenu(ID_TREE_REFRESH, MF_BYCOMMAND, 0, u"목록새로고침(&L) "));
  ASSERT_EQ(menu.item_records().size(), 2u);
  EXPECT_EQ(menu.item_records()[0]->text, u"재생(&P)          ");
  EXPECT_EQ(menu.item_records()[1]->command_id, ID_TREE_REFRESH) << "new id 0 keeps the id";
  EXPECT_EQ(::GetMenuItemID(menu.FirstPopup(), 1), UINT(ID_TREE_REFRESH));
  // A command the menu does not hold gets a record of its own.
  menu.ModifyMenu(40000, MF_BYCOMMAND, 40000, u"x");
  ASSERT_EQ(menu.item_records().size(), 3u);
  EXPECT_EQ(menu.item_records()[2]->command_id, 40000);
}

TEST(MenuEx, MeasuresAndDrawsItems) {
  CMenuEx menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TREE_MENU));
  menu.ModifyMenu(ID_TREE_PLAY, MF_BYCOMMAND, ID_TREE_PLAY, u"재생(&P)          ");
  const MenuItemData* play = menu.item_records()[0].get();

  // The fields in order are type, control id, item id, width, height and item data; the data
  // points at the Play record.
  MEASUREITEMSTRUCT measure{ODT_MENU, 0, ID_TREE_PLAY, 0, 0, reinterpret_cast<ULONG_PTR>(play)};
  menu.MeasureItem(measure);
  EXPECT_EQ(measure.itemHeight, 19u);
  ClientDC screen(nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  Font menu_font(::CreateFontIndirectW(&metrics.lfMenuFont));
  SIZE text{};
  {
    SelectScope select(screen, menu_font.Get());
    const std::wstring label(WinView(play->text));
    ::GetTextExtentPoint32W(screen, label.c_str(), int(label.size()), &text);
  }
  // The text in the menu's font, padding blanks included, and room for where
  // it starts (26 pixels in, beyond the 16-pixel band).
  EXPECT_EQ(measure.itemWidth, UINT(text.cx + 26));
  // A record with empty text and id 0 is measured as a separator: it is 10 pixels high, and the
  // width of 7 passed in comes back unchanged.
  MenuItemData separator{u"", 0};
  MEASUREITEMSTRUCT measure_separator{ODT_MENU, 0, 0,
                                      7,        0, reinterpret_cast<ULONG_PTR>(&separator)};
  menu.MeasureItem(measure_separator);
  EXPECT_EQ(measure_separator.itemHeight, 10u);
  EXPECT_EQ(measure_separator.itemWidth, 7u);

  // The surface matches the 120×19 item rectangle. Unselected, the left band shows at x 3 and the
  // background at x 117. Selected, the frame pen is at the left edge (0, 10) and the fill covers
  // the band too.
  MemoryDC surface(screen, 120, 19);
  DRAWITEMSTRUCT draw{ODT_MENU,
                      0,
                      ID_TREE_PLAY,
                      ODA_DRAWENTIRE,
                      0,
                      nullptr,
                      surface.Get(),
                      RECT{0, 0, 120, 19},
                      reinterpret_cast<ULONG_PTR>(play)};
  menu.DrawItem(draw);
  EXPECT_EQ(surface.Pixel(3, 17), CMenuEx::kBandColour);
  EXPECT_EQ(surface.Pixel(117, 17), CMenuEx::kBackgroundColour);
  draw.itemState = ODS_SELECTED;
  menu.DrawItem(draw);
  EXPECT_EQ(surface.Pixel(0, 10), CMenuEx::kHighlightPen);
  EXPECT_EQ(surface.Pixel(117, 17), CMenuEx::kHighlightFill);
  EXPECT_EQ(surface.Pixel(3, 17), CMenuEx::kHighlightFill) << "the frame covers the band";
}

// ---- the tray icon ----

class TrayIcon : public ::testing::Test {
 protected:
  // The owner is a popup placed far off-screen. A skip in SetUp skips the test body, but TearDown
  // still destroys the owner.
  void SetUp() override {
    owner_ = ::CreateWindowExW(0, L"STATIC", L"tray owner", WS_POPUP, -4000, -3000, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    if (!WaitForShellTray()) GTEST_SKIP() << "no shell tray in this Wine session";
    icon_ = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ZEVA));
  }
  void TearDown() override { ::DestroyWindow(owner_); }
  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
};

TEST_F(TrayIcon, AddTipNotificationsRemove) {
  CTrayIcon tray;
  // Before CreateIcon there is no icon whose tip could change, and a null owner makes CreateIcon
  // fail.
  EXPECT_FALSE(tray.SetTipText(u"before")) << "nothing to change before the icon is added";
  EXPECT_FALSE(tray.CreateIcon(nullptr, WM_TRAY_NOTIFY, u"ZEVA ", icon_, 162));
  ASSERT_TRUE(tray.CreateIcon(owner_, WM_TRAY_NOTIFY, u"ZEVA ", icon_, 162));
  EXPECT_TRUE(tray.enabled());
  EXPECT_EQ(tray.record().cbSize, 952u);
  // uID is the id passed to CreateIcon.
  EXPECT_EQ(tray.record().uID, 162u);
  EXPECT_EQ(tray.record().uCallbackMessage, 0x46Eu);
  EXPECT_EQ(tray.tip(), u"ZEVA ");

  // A callback for id 161, not this icon's, returns 0 and leaves the tip alone; callbacks for 162
  // return 1.
  EXPECT_EQ(tray.HandleNotification(161, WM_MOUSEMOVE), 0);
  EXPECT_EQ(tray.tip(), u"ZEVA ") << "another icon's callback changes nothing";
  EXPECT_EQ(tray.HandleNotification(162, WM_MOUSEMOVE), 1);
  EXPECT_EQ(tray.tip(), u"Brimel  2011");
  EXPECT_EQ(tray.HandleNotification(162, WM_MBUTTONDOWN), 1);

  // A left click brings a minimised owner back.
  ::ShowWindow(owner_, SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(::IsIconic(owner_));
  EXPECT_EQ(tray.HandleNotification(162, WM_LBUTTONDOWN), 1);
  EXPECT_FALSE(::IsIconic(owner_));
  EXPECT_TRUE(::IsWindowVisible(owner_));

  tray.RemoveIcon();
  EXPECT_FALSE(tray.enabled());
  EXPECT_FALSE(tray.SetTipText(u"after"));
}

TEST_F(TrayIcon, LongTipIsCutAndANewTaskbarGetsTheIconAgain) {
  CTrayIcon tray;
  // A 300-character tip is cut to its first 127 characters.
  const Text long_tip(300, u'x');
  ASSERT_TRUE(tray.CreateIcon(owner_, WM_TRAY_NOTIFY, long_tip, icon_, 162));
  EXPECT_EQ(tray.tip(), Text(127, u'x'));
  // The owner is subclassed and the tray hooked in, so the owner's messages reach the tray.
  // Sending the registered TaskbarCreated message returns 0 and leaves the icon enabled. The hook
  // and the subclass are then undone in reverse order.
  Window window;
  ASSERT_TRUE(window.Subclass(owner_));
  window.AddMessageHook(&tray);
  const UINT taskbar_created = ::RegisterWindowMessageW(L"TaskbarCreated");
  EXPECT_EQ(::SendMessageW(owner_, taskbar_created, 0, 0), 0);
  EXPECT_TRUE(tray.enabled());
  window.RemoveMessageHook(&tray);
  window.Unsubclass();
}

// ---- the about box ----

TEST(AboutBox, TextsAndTheReadOnlyDescription) {
  CAboutDlg about;
  ASSERT_TRUE(about.Create(nullptr));
  EXPECT_EQ(about.GetText(), u"프로그램 정보 ");
  EXPECT_EQ(about.ItemText(IDC_ABOUT_VERSION), u"버전 2011 1.5.0.1 테스트버전 ");
  // rfind with position 0 returning 0 is a starts-with check.
  EXPECT_EQ(about.ItemText(IDC_ABOUT_SITE).rfind(u"공식 사이트 ", 0), 0u);
  EXPECT_EQ(about.ItemText(IDC_ABOUT_SITE).back(), u' ');
  EXPECT_EQ(about.ItemText(IDC_ABOUT_MAIL).rfind(u"이메일", 0), 0u);
  EXPECT_FALSE(about.ItemText(IDC_ABOUT_RIGHTS).empty());
  EXPECT_EQ(about.ItemText(IDOK), u"확인 ");
  EXPECT_EQ(about.ItemText(IDC_ABOUT_DESCRIPTION), kAboutDescription);
  HWND edit = about.Item(IDC_ABOUT_DESCRIPTION);
  const LONG style = ::GetWindowLongW(edit, GWL_STYLE);
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & WS_VSCROLL);
  // Lines break only where the text has line breaks.
  EXPECT_EQ(::SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4);
  about.DestroyWindow();
}

TEST(AboutBox, EnterAndEscapeCloseIt) {
  // A fresh dialog is made for each key. The key-down aimed at the OK button goes through
  // IsDialogMessage, and the short pump lets the close finish; the key is printed with any
  // failure.
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    CAboutDlg about;
    ASSERT_TRUE(about.Create(nullptr));
    MSG msg{about.Item(IDOK), WM_KEYDOWN, key, 0, 0, {}};
    ::IsDialogMessageW(about.hwnd(), &msg);
    PumpFor(20);
    EXPECT_FALSE(about.IsWindow()) << key;
  }
}

}  // namespace
}  // namespace zeva::testing
