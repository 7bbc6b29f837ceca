// Application menus: the button row's entries mirror their buttons into hidden internal items,
// follow their changes and destruction, run their clicks, and are placed right-aligned in a row
// as long as they fit; the extra pane's width. The menu window opened from a drop-down button: its
// item column beside the extra pane that lists the recent entries, accelerators that go round the
// items, the entries and the buttons, closing, and golden images of the open menu.

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarApplicationMenu.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Strings.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

class BarApplicationMenuTest : public orv::test::HeadlessFormTest {
 protected:
  BarApplicationMenuTest() : HeadlessFormTest({100, 100, 320, 160}) {}
  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = new TdxBarManager(Form.get());
    Buttons = new TdxBarApplicationMenuButtons(Form.get(), Manager);
    Options = new TdxBarButton(Form.get());
    Options->SetParentComponent(Manager);
    Options->SetCaption("Options");
    Options->SetHint("Program options");
  }
  void TearDown() override {
    orv::Free(Buttons);
    Form.reset();
    HeadlessFormTest::TearDown();
  }
  TdxBarManager* Manager = nullptr;
  TdxBarApplicationMenuButtons* Buttons = nullptr;
  TdxBarButton* Options = nullptr;
};

struct TMirrorClicks {
  Integer Count = 0;
  void Click(TObject*) { ++Count; }
};

}  // namespace

TEST_F(BarApplicationMenuTest, AnEntryMirrorsItsButtonAndIsHiddenWithoutOne) {
  TdxBarApplicationMenuButton* entry = Buttons->Add();
  TdxBarApplicationMenuButtonItem* item = entry->GetInternalItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetVisible(), ivNever);
  entry->SetItem(Options);
  EXPECT_EQ(item->GetCaption(), "Options");
  EXPECT_EQ(item->GetHint(), "Program options");
  EXPECT_EQ(item->GetVisible(), ivAlways);
  EXPECT_TRUE(item->GetEnabled());
  // Disabling the button disables the entry (when the row is made); destroying the button
  // empties and hides the entry.
  Options->SetEnabled(false);
  auto* row = new TdxBarPopupMenu(Form.get());
  row->SetBarManager(Manager);
  Buttons->PopulateLinks(row->GetItemLinks());
  ASSERT_EQ(row->GetItemLinks()->GetCount(), 1);
  EXPECT_EQ(row->GetItemLinks()->GetItem(0)->GetItem(), item);
  EXPECT_FALSE(item->GetEnabled());
  Options->Free();
  EXPECT_EQ(entry->GetItem(), nullptr);
  EXPECT_EQ(item->GetCaption(), "");
  EXPECT_EQ(item->GetVisible(), ivNever);
}

TEST_F(BarApplicationMenuTest, TheEntrysClickRunsOnlyTheButtonsOnClick) {
  TMirrorClicks clicks;
  Options->SetOnClick(TNotifyEvent(&clicks, &TMirrorClicks::Click));
  TdxBarApplicationMenuButton* entry = Buttons->Add();
  entry->SetItem(Options);
  entry->GetInternalItem()->Click();
  EXPECT_EQ(clicks.Count, 1);
  entry->SetWidth(-4);
  EXPECT_EQ(entry->GetWidth(), 0);
  entry->SetWidth(80);
  EXPECT_EQ(entry->GetWidth(), 80);
}

TEST_F(BarApplicationMenuTest, TheRowIsRightAlignedAndEndsAtTheFirstEntryThatDoesNotFit) {
  const std::vector<TRect> rects = CalcApplicationMenuButtonsLayout({60, 70, 80}, TRect{0, 0, 300, 24});
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], (TRect{78, 0, 138, 24}));
  EXPECT_EQ(rects[1], (TRect{144, 0, 214, 24}));
  EXPECT_EQ(rects[2], (TRect{220, 0, 300, 24}));
  const std::vector<TRect> narrow = CalcApplicationMenuButtonsLayout({60, 200, 20}, TRect{0, 0, 150, 24});
  EXPECT_EQ(narrow[0], (TRect{90, 0, 150, 24}));
  EXPECT_EQ(narrow[1], TRect());
  EXPECT_EQ(narrow[2], TRect());  // after one that does not fit, none is shown
}

TEST_F(BarApplicationMenuTest, TheExtraPaneWidthIsScaledOrARatioOfTheMenu) {
  EXPECT_EQ(CalcApplicationMenuExtraPaneWidth(100, 0.5, 400, 26, 13), 200);
  EXPECT_EQ(CalcApplicationMenuExtraPaneWidth(0, 0.25, 301, 26, 13), 75);
}

// ==== The menu window =========================================================================

namespace {

// A menu window as a look with room for the button row lays it out: the row gets 30 pixels
// below the items.
class TRoomyApplicationMenuControl : public TdxBarApplicationMenuControl {
 public:
  using TdxBarApplicationMenuControl::TdxBarApplicationMenuControl;
  void GetContentOffsets(TRect& rect) override {
    TdxBarApplicationMenuControl::GetContentOffsets(rect);
    rect.Bottom += 30;
  }
};

// The component behind an application menu, as the program's own would be: its links, the
// button row, the recent entries and the pane's width.
class TTestApplicationMenu : public TdxBarPopupMenu, public IdxBarApplicationMenuOwner {
 public:
  TTestApplicationMenu(TComponent* owner, TdxBarManager* manager) : TdxBarPopupMenu(owner) {
    SetBarManager(manager);
    Buttons = new TdxBarApplicationMenuButtons(this, manager);
    Recent = new TdxBarExtraPaneListItem(owner);
    Recent->SetParentComponent(manager);
    Recent->SetCaption("Recent Documents");
  }
  ~TTestApplicationMenu() override {
    orv::Free(Buttons);
    for (orv::TBarExtraPaneEntry* entry : Entries) orv::Free(entry);
  }
  TdxBarSubMenuControl* CreateBarControl() override {
    if (RoomForButtons) return new TRoomyApplicationMenuControl(GetBarManager());
    return new TdxBarApplicationMenuControl(GetBarManager());
  }
  TdxBarApplicationMenuButtons* GetApplicationMenuButtons() override { return Buttons; }
  TdxBarExtraPaneListItem* GetExtraPaneListItem() override { return Recent; }
  Integer GetExtraPaneItemCount() override { return Integer(Entries.size()); }
  orv::TBarExtraPaneEntry* GetExtraPaneItem(Integer index) override { return Entries.at(size_t(index)); }
  Integer GetApplicationMenuExtraPaneWidth() override { return FixedWidth; }
  double GetApplicationMenuExtraPaneWidthRatio() override { return Ratio; }

  void AddEntry(const AnsiString& name) {
    auto* entry = new orv::TBarExtraPaneEntry;
    entry->DisplayName = name;
    Entries.push_back(entry);
  }

  TdxBarApplicationMenuButtons* Buttons;
  TdxBarExtraPaneListItem* Recent;
  std::vector<orv::TBarExtraPaneEntry*> Entries;
  Integer FixedWidth = 0;
  double Ratio = 0.5;
  Boolean RoomForButtons = false;
};

// Clicks of items and of the recent-documents list's entries.
struct TAppMenuClickLog : TClickLog {
  void RecentClick(TObject* sender) {
    auto* list = static_cast<TdxBarListItem*>(sender);
    Clicks.push_back("recent " + std::to_string(list->GetItemIndex()));
  }
};

class ApplicationMenuWindowTest : public BarFormTest {
 protected:
  static constexpr Integer kEntryWidth = 64;
  ApplicationMenuWindowTest() : BarFormTest({100, 100, 460, 360}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
    Manager->SetMenuAnimations(maNone);
    Toolbar = Manager->AddToolbar(true);
    AppButton = NewTestButton(Manager, Form.get(), "File");
    AppButton->SetButtonStyle(bsDropDown);
    Toolbar->GetLinks()->AddItem(AppButton);
    Menu = new TTestApplicationMenu(Form.get(), Manager);
    // Items enough for a pane that holds its title and four entries.
    for (const char* caption : {"&New", "&Open", "&Save", "Save &As", "&Print", "&Close all documents"})
      Menu->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&Log, &TAppMenuClickLog::Click)));
    for (const char* caption : {"Alpha", "Beta", "Gamma"}) Menu->AddEntry(caption);
    Menu->Recent->SetOnClick(TNotifyEvent(&Log, &TAppMenuClickLog::RecentClick));
    for (const char* caption : {"&Properties", "E&xit Program"}) {
      TdxBarButton* mirrored = NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&Log, &TAppMenuClickLog::Click));
      // Narrower than their captions, so that both entries fit the row of this small menu.
      TdxBarApplicationMenuButton* entry = Menu->Buttons->Add();
      entry->SetItem(mirrored);
      entry->SetWidth(kEntryWidth);
    }
    AppButton->SetDropDownMenu(Menu);
  }

  TdxBarControl* ToolbarWindow() const { return dynamic_cast<TdxBarControl*>(Toolbar->GetControl()); }
  TdxBarButtonControl* AppButtonControl() const {
    return dynamic_cast<TdxBarButtonControl*>(Toolbar->GetLinks()->GetItem(0)->GetControl());
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  static TPoint ScreenCentre(TWinControl* window, const TRect& r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  static TRect ScreenRect(TWinControl* window) {
    RECT r{};
    GetWindowRect(window->GetHandle(), &r);
    return TRect{r.Left, r.Top, r.Right, r.Bottom};
  }
  // Opens the menu with a press on the application button's arrow.
  TdxBarApplicationMenuControl* Open() {
    if (!FormShown) {
      Show();
      FormShown = true;
    }
    TdxBarButtonControl* button = AppButtonControl();
    const TPoint arrow = ScreenCentre(ToolbarWindow(), button->GetPartRect(1));
    orv::headless::MouseMove(arrow.X, arrow.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
    return dynamic_cast<TdxBarApplicationMenuControl*>(Menu->GetSubMenuControl());
  }
  void Press(Word key) {
    orv::headless::PressKey(key);
    Run();
  }
  static TdxBarItemLink* LinkCaptioned(TdxBarItemLinks* links, const AnsiString& caption) {
    for (Integer i = 0; links && i < links->GetCount(); ++i)
      if (links->GetItem(i)->GetItem() && links->GetItem(i)->GetItem()->GetCaption() == caption) return links->GetItem(i);
    return nullptr;
  }

  TdxBar* Toolbar = nullptr;
  TdxBarButton* AppButton = nullptr;
  TTestApplicationMenu* Menu = nullptr;
  TAppMenuClickLog Log;
  Boolean FormShown = false;
};

}  // namespace

// The application button opens the menu window: the items in a column on the left, the extra pane
// a child window on the right listing the title and the recent entries one under the other, the
// pane as wide as half the item column (or a fixed width scaled with the text).
TEST_F(ApplicationMenuWindowTest, TheButtonOpensTheItemColumnBesideTheExtraPane) {
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Menu->IsShown());
  EXPECT_EQ(window->GetBehaviorFlags(), 158);
  EXPECT_TRUE(AppButtonControl()->IsDroppedDown());
  // Below the button.
  const TRect button = AppButtonControl()->GetItemRect();
  POINT below{button.Left, button.Bottom};
  ClientToScreen(ToolbarWindow()->GetHandle(), &below);
  EXPECT_EQ(ScreenRect(window).Left, below.X);
  EXPECT_EQ(ScreenRect(window).Top, below.Y);

  const TRect items = window->GetItemsRect();
  const TRect pane = window->GetExtraPaneRect();
  EXPECT_EQ(pane.Left, items.Right);
  EXPECT_EQ(pane.Top, items.Top);
  EXPECT_EQ(pane.Bottom, items.Bottom);
  EXPECT_EQ(pane.Width(), window->GetExtraPaneWidth());
  EXPECT_EQ(pane.Width(), Integer(std::lround(0.5 * items.Width())));
  for (Integer i = 0; i < Menu->GetLinks()->GetCount(); ++i) {
    const TRect r = Menu->GetLinks()->GetItem(i)->GetItemRect();
    EXPECT_EQ(r.Left, items.Left);
    EXPECT_EQ(r.Right, items.Right);
  }

  // The pane: in a dock site of its own that stands on the pane's rectangle and takes no
  // toolbars, the pane on the site's whole client area; the title then the entries.
  TdxBarExtraPaneControl* extra = window->GetExtraPane();
  ASSERT_NE(extra, nullptr);
  ASSERT_TRUE(extra->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(extra->GetHandle()));
  TdxBarExtraPaneDockControl* site = window->GetExtraPaneDockControl();
  ASSERT_NE(site, nullptr);
  EXPECT_FALSE(site->GetAllowDocking());
  EXPECT_FALSE(site->CanDockBar(Toolbar));
  EXPECT_EQ(site->GetBarControl(), extra);
  EXPECT_EQ(GetParent(extra->GetHandle()), site->GetHandle());
  EXPECT_EQ(GetParent(site->GetHandle()), window->GetHandle());
  EXPECT_EQ(ScreenRect(site), ScreenRect(extra));
  POINT origin{pane.Left, pane.Top};
  ClientToScreen(window->GetHandle(), &origin);
  EXPECT_EQ(ScreenRect(extra), (TRect{origin.X, origin.Y, origin.X + pane.Width(), origin.Y + pane.Height()}));
  const std::vector<std::string> expected{"Recent Documents", "&1 Alpha", "&2 Beta", "&3 Gamma"};
  std::vector<std::string> shown;
  Integer y = 0;
  for (Integer i = 0; i < extra->GetViewInfoCount(); ++i) {
    TdxBarItemControl* control = extra->GetViewInfoControl(i);
    shown.push_back(control->GetItem()->GetCaption());
    const TRect r = control->GetItemRect();
    EXPECT_EQ(r.Left, 2);
    EXPECT_EQ(r.Right, pane.Width());
    EXPECT_GE(r.Top, y);
    EXPECT_LE(r.Bottom, pane.Height());
    y = r.Bottom;
  }
  EXPECT_EQ(shown, expected);

  // A fixed width follows the menu's text size against the look's base item height.
  Press(VK_ESCAPE);
  ASSERT_FALSE(Menu->IsShown());
  Menu->FixedWidth = 150;
  window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarPainter* painter = Manager->GetPainter();
  EXPECT_EQ(window->GetExtraPaneWidth(), MulDiv(150, window->GetTextSize(), painter->GetDefaultItemHeight()));
  EXPECT_EQ(window->GetExtraPaneRect().Width(), window->GetExtraPaneWidth());
  Press(VK_ESCAPE);
}

// The items the button row makes to mirror its buttons are no commands of the manager: a saved
// layout counts and names only the items of the form.
TEST_F(ApplicationMenuWindowTest, TheButtonRowsOwnItemsStayOutOfTheSavedLayout) {
  const std::string file = ::testing::TempDir() + "app-menu-layout-" + std::to_string(GetCurrentProcessId()) + ".ini";
  Manager->SaveToIniFile(file.c_str());
  TMemIniFile ini(file.c_str());
  TStringList sections;
  ini.ReadSections(&sections);
  AnsiString items;
  for (Integer i = 0; i < sections.GetCount(); ++i)
    if (sections.Get(i).size() >= 5 && sections.Get(i).compare(sections.Get(i).size() - 5, 5, "Items") == 0)
      items = sections.Get(i);
  ASSERT_FALSE(items.empty());
  Integer formItems = 0;
  for (Integer i = 0; i < Form->GetComponentCount(); ++i)
    if (dynamic_cast<TdxBarItem*>(Form->GetComponent(i))) ++formItems;
  ASSERT_GT(formItems, 0);
  EXPECT_EQ(ini.ReadInteger(items, "ItemCount", -1), formItems);
  EXPECT_EQ(Manager->GetItemCount(), formItems);
  std::remove(file.c_str());
}

// The open menu as the screen shows it: the item column, the extra pane with its title and the
// recent entries, in the Office 2003 and the flat looks (opened at a point, so that no opener
// joins its frame).
TEST_F(ApplicationMenuWindowTest, GoldenImagesOfTheOpenMenu) {
  const struct {
    TdxBarManagerStyle Style;
    const char* Golden;
  } cases[] = {{bmsOffice11, "application-menu-office11.png"}, {bmsFlat, "application-menu-flat.png"}};
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Golden);
    Manager->SetStyle(c.Style);
    Run();
    Menu->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    auto* window = dynamic_cast<TdxBarApplicationMenuControl*>(Menu->GetSubMenuControl());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(window->GetHandle()), c.Golden));
    Press(VK_ESCAPE);
    ASSERT_FALSE(Menu->IsShown());
  }
}

// A look that gives the button row room: the entries right-aligned in it. An accelerator shared by
// a menu item and a button selects them in turn; one that only an entry of the pane or a button
// has runs it, and the menu closes; so does a click on an entry.
TEST_F(ApplicationMenuWindowTest, AcceleratorsGoRoundTheItemsTheEntriesAndTheButtons) {
  Menu->RoomForButtons = true;
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  const TRect items = window->GetItemsRect();
  const TRect row = window->GetButtonsRect();
  EXPECT_EQ(row.Top, items.Bottom + 4);
  EXPECT_EQ(row.Left, items.Left);
  TdxBarItemLinks* buttons = window->GetButtonLinks();
  ASSERT_EQ(buttons->GetCount(), 2);
  const TRect properties = buttons->GetItem(0)->GetItemRect();
  const TRect exit = buttons->GetItem(1)->GetItemRect();
  EXPECT_FALSE(RectIsEmpty(properties));
  EXPECT_EQ(exit.Right, row.Right);
  EXPECT_EQ(exit.Left, properties.Right + 6);
  EXPECT_EQ(properties.Top, row.Top);
  EXPECT_EQ(window->GetItemControlAtPos(Centre(exit)), buttons->GetItem(1)->GetControl());

  TdxBarItemLink* print = LinkCaptioned(Menu->GetLinks(), "&Print");
  ASSERT_NE(print, nullptr);
  Press('P');
  EXPECT_EQ(window->GetSelectedLink(), print);
  Press('P');
  EXPECT_EQ(window->GetSelectedLink(), buttons->GetItem(0));
  Press('P');
  EXPECT_EQ(window->GetSelectedLink(), print);
  EXPECT_TRUE(Log.Clicks.empty());
  EXPECT_TRUE(Menu->IsShown());

  // The second entry of the pane.
  Press('2');
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"recent 1"});

  // A button's letter runs the button it mirrors.
  Log.Clicks.clear();
  ASSERT_NE(Open(), nullptr);
  Press('X');
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"E&xit Program"});

  // A click on an entry.
  Log.Clicks.clear();
  window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarExtraPaneControl* pane = window->GetExtraPane();
  TdxBarItemLink* gamma = LinkCaptioned(pane->GetItemLinks(), "&3 Gamma");
  ASSERT_NE(gamma, nullptr);
  const TPoint at = ScreenCentre(pane, gamma->GetItemRect());
  orv::headless::MouseMove(at.X, at.Y);
  Run();
  orv::headless::Click(at.X, at.Y);
  Run();
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"recent 2"});
  EXPECT_FALSE(AppButtonControl()->IsDroppedDown());
}

// Accelerators are plain keys as in every other menu: with Ctrl held a letter selects nothing and
// runs nothing, nor does a digit with Shift or Ctrl.
TEST_F(ApplicationMenuWindowTest, ALetterWithCtrlOrADigitWithAModifierIsNoAccelerator) {
  Menu->RoomForButtons = true;
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarItemLink* selected = window->GetSelectedLink();
  const struct {
    Word Key;
    bool Shift, Ctrl;
  } cases[] = {{'P', false, true}, {'X', false, true}, {'2', true, false}, {'2', false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << char(c.Key) << (c.Shift ? " shift" : "") << (c.Ctrl ? " ctrl" : ""));
    orv::headless::PressKey(c.Key, c.Shift, c.Ctrl);
    Run();
    EXPECT_TRUE(Menu->IsShown());
    EXPECT_EQ(window->GetSelectedLink(), selected);
    EXPECT_TRUE(Log.Clicks.empty());
  }
  // The plain key still is one.
  Press('P');
  EXPECT_EQ(window->GetSelectedLink(), LinkCaptioned(Menu->GetLinks(), "&Print"));
}

// With nothing selected the search for a letter tries the menu's first item last, as in every
// other menu: a letter that the first item shares with a button selects the button first.
TEST_F(ApplicationMenuWindowTest, WithNothingSelectedASharedLetterTriesTheFirstItemLast) {
  Menu->RoomForButtons = true;
  TdxBarApplicationMenuButton* entry = Menu->Buttons->Add();
  entry->SetItem(NewTestButton(Manager, Form.get(), "&Network", TNotifyEvent(&Log, &TAppMenuClickLog::Click)));
  entry->SetWidth(kEntryWidth);
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->GetSelectedLink(), nullptr);
  TdxBarItemLink* network = LinkCaptioned(window->GetButtonLinks(), "&Network");
  TdxBarItemLink* newItem = LinkCaptioned(Menu->GetLinks(), "&New");
  ASSERT_NE(network, nullptr);
  ASSERT_NE(newItem, nullptr);
  Press('N');
  EXPECT_EQ(window->GetSelectedLink(), network);
  Press('N');
  EXPECT_EQ(window->GetSelectedLink(), newItem);
  EXPECT_TRUE(Log.Clicks.empty());
}

// The row's entries are buttons inside the menu: drawn as toolbar buttons, the caption alone
// without an image, the image beside it with one; as wide as the entry's Width, or their own
// width without one. A change of the mirrored button repaints the menu and keeps its layout.
TEST_F(ApplicationMenuWindowTest, TheRowsEntriesAreButtonsDrawnInTheRow) {
  Menu->RoomForButtons = true;
  Menu->Buttons->GetButton(0)->SetWidth(0);
  auto* exit = static_cast<TdxBarButton*>(Menu->Buttons->GetButton(1)->GetItem());
  auto* images = new TCustomImageList(Form.get(), 16, 16);
  orv::test::Owned<TBitmap> picture(new TBitmap);
  picture->SetSize(16, 16);
  picture->GetCanvas()->GetBrush()->SetColor(clRed);
  picture->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
  images->Add(picture.get(), nullptr);
  Manager->SetImages(images);
  exit->SetImageIndex(0);
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarItemLinks* buttons = window->GetButtonLinks();
  auto* properties = dynamic_cast<TdxBarApplicationMenuButtonControl*>(buttons->GetItem(0)->GetControl());
  auto* exitControl = dynamic_cast<TdxBarApplicationMenuButtonControl*>(buttons->GetItem(1)->GetControl());
  ASSERT_NE(properties, nullptr);
  ASSERT_NE(exitControl, nullptr);
  EXPECT_EQ(properties->GetHostKind(), hkToolbar);
  EXPECT_EQ(properties->GetContentKinds(), Byte(ceText));
  EXPECT_EQ(exitControl->GetContentKinds(), Byte(ceIcon | ceText));
  const TRect propertiesRect = buttons->GetItem(0)->GetItemRect();
  const TRect exitRect = buttons->GetItem(1)->GetItemRect();
  EXPECT_EQ(exitRect.Width(), kEntryWidth);
  EXPECT_EQ(exitControl->GetApplicationMenuButtonDrawParams()->Width, kEntryWidth);
  // Its own width: the caption and its offsets on both sides.
  EXPECT_EQ(propertiesRect.Width(), properties->CalcWidth());
  EXPECT_EQ(properties->GetApplicationMenuButtonDrawParams()->Width, propertiesRect.Width());
  EXPECT_GT(propertiesRect.Width(), window->GetCanvas()->TextWidth("Properties"));
  UpdateWindow(window->GetHandle());
  const orv::TSurface surface = orv::headless::CaptureClient(window->GetHandle());
  // The caption's text in the entry, the image at the start of the other.
  const std::uint32_t text = std::uint32_t(ColorToRGB(clBtnText));
  Integer inked = 0;
  for (Integer x = propertiesRect.Left; x < propertiesRect.Right; ++x)
    for (Integer y = propertiesRect.Top; y < propertiesRect.Bottom; ++y)
      if (orv::PixelToColor(surface.Pixel(x, y)) == text) ++inked;
  EXPECT_GT(inked, 0);
  Integer red = 0;
  for (Integer x = exitRect.Left; x < exitRect.Right; ++x)
    for (Integer y = exitRect.Top; y < exitRect.Bottom; ++y)
      if (orv::PixelToColor(surface.Pixel(x, y)) == std::uint32_t(ColorToRGB(clRed))) ++red;
  EXPECT_EQ(red, 16 * 16);

  // A new caption repaints the menu with the same controls; the row takes the new width.
  TcxObjectLink* alive = CreateObjectLink(properties);
  static_cast<TdxBarButton*>(Menu->Buttons->GetButton(0)->GetItem())->SetCaption("&Settings");
  Run();
  EXPECT_NE(alive->Ref, nullptr);
  ReleaseObjectLink(alive);
  EXPECT_EQ(properties->GetDrawParams()->Caption, "&Settings");
  const TRect settingsRect = buttons->GetItem(0)->GetItemRect();
  EXPECT_LT(settingsRect.Width(), propertiesRect.Width());
  EXPECT_EQ(settingsRect.Right, buttons->GetItem(1)->GetItemRect().Left - 6);
  Press(VK_ESCAPE);
}

// An entry too wide for the row is left out of it: the row's links count only the entries it
// shows, so that the last entry a caller can select is the last one in sight.
TEST_F(ApplicationMenuWindowTest, AnEntryThatDoesNotFitTheRowIsNotAmongItsShownEntries) {
  Menu->RoomForButtons = true;
  TdxBarApplicationMenuButton* wide = Menu->Buttons->Add();
  wide->SetItem(NewTestButton(Manager, Form.get(), "&Zoom", TNotifyEvent(&Log, &TAppMenuClickLog::Click)));
  wide->SetWidth(2000);
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarItemLinks* buttons = window->GetButtonLinks();
  ASSERT_EQ(buttons->GetVisibleItemCount(), 3);
  EXPECT_TRUE(RectIsEmpty(buttons->GetItem(2)->GetItemRect()));
  EXPECT_EQ(buttons->GetFullyShownCount(), 2);
  EXPECT_EQ(buttons->GetLastSelectableLink(), buttons->GetItem(1));
  EXPECT_EQ(buttons->GetNextSelectableLink(buttons->GetItem(1), false), buttons->GetItem(0));
  Press(VK_ESCAPE);
}

// While the bars are customized the menu has no extra pane and no pane width, and the items take
// the whole column.
TEST_F(ApplicationMenuWindowTest, WhileCustomizingThereIsNoExtraPane) {
  Show();
  const Integer bars = Manager->GetBars()->GetCount();
  Manager->SetCustomizingMode(true);
  Menu->PopupEx(200, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  auto* window = dynamic_cast<TdxBarApplicationMenuControl*>(Menu->GetSubMenuControl());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetExtraPane(), nullptr);
  EXPECT_EQ(window->GetExtraPaneDockControl(), nullptr);
  EXPECT_EQ(window->GetExtraPaneBar(), nullptr);
  EXPECT_EQ(Manager->GetBars()->GetCount(), bars);
  EXPECT_EQ(window->GetExtraPaneWidth(), 0);
  EXPECT_TRUE(RectIsEmpty(window->GetExtraPaneRect()));
  TRect offsets;
  window->GetContentOffsets(offsets);
  EXPECT_EQ(window->GetItemsRect().Right, window->GetClientRect().Right - offsets.Right);
  window->HideControl();
  Run();
  Manager->SetCustomizingMode(false);
}

// The pane's hidden bar is the menu's own: it goes with the menu, and the list item shows its
// entries afresh from the owner's list each time.
TEST_F(ApplicationMenuWindowTest, ThePaneFollowsTheOwnersListAndItsBarGoesWithTheMenu) {
  const Integer bars = Manager->GetBars()->GetCount();
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Manager->GetBars()->GetCount(), bars + 1);
  ASSERT_NE(window->GetExtraPaneBar(), nullptr);
  EXPECT_TRUE(window->GetExtraPaneBar()->GetHidden());
  Press(VK_ESCAPE);
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_EQ(Manager->GetBars()->GetCount(), bars);
  Menu->AddEntry("Delta");
  window = Open();
  ASSERT_NE(window, nullptr);
  std::vector<std::string> shown;
  TdxBarExtraPaneControl* pane = window->GetExtraPane();
  for (Integer i = 0; i < pane->GetViewInfoCount(); ++i) shown.push_back(pane->GetViewInfoControl(i)->GetItem()->GetCaption());
  EXPECT_EQ(shown, (std::vector<std::string>{"Recent Documents", "&1 Alpha", "&2 Beta", "&3 Gamma", "&4 Delta"}));
  Press(VK_ESCAPE);
}

// The pane expands the list item as menus do, when it makes its controls: the item's own link
// leaves the bar's links while its title and entries stand there, and comes back once the
// controls go. The button row's links answer to the menu's owner: a button that drops down this
// very menu may not stand in its row.
TEST_F(ApplicationMenuWindowTest, ThePaneExpandsItsListItemWithItsControls) {
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarExtraPaneControl* pane = window->GetExtraPane();
  TdxBarItemLinks* links = pane->GetItemLinks();
  auto items = [&]() {
    std::vector<TdxBarItem*> result;
    for (Integer i = 0; i < links->GetCount(); ++i) result.push_back(links->GetItem(i)->GetItem());
    return result;
  };
  EXPECT_EQ(links->GetCount(), 4);
  const std::vector<TdxBarItem*> expanded = items();
  EXPECT_EQ(std::count(expanded.begin(), expanded.end(), Menu->Recent), 0);
  pane->DestroyItemControls();
  EXPECT_EQ(items(), std::vector<TdxBarItem*>{Menu->Recent});
  pane->UpdateLayout();
  EXPECT_EQ(links->GetCount(), 4);
  EXPECT_EQ(pane->GetViewInfoCount(), 4);
  EXPECT_EQ(links->GetItem(0)->GetItem(), Menu->Recent->GetTitle());

  EXPECT_EQ(window->GetButtonLinks()->GetOwnerComponent(), Menu);
  AnsiString error;
  EXPECT_FALSE(window->GetButtonLinks()->CanContainItem(AppButton, error));
  EXPECT_FALSE(error.empty());
  Press(VK_ESCAPE);
}

// Down and Up go through the menu's items, the pane's entries (its title takes no selection) and
// the buttons, and round; Enter on an entry runs it.
TEST_F(ApplicationMenuWindowTest, TheArrowsGoThroughTheItemsTheEntriesAndTheButtons) {
  Menu->RoomForButtons = true;
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarExtraPaneControl* pane = window->GetExtraPane();
  auto selected = [&]() -> std::string {
    TdxBarItemControl* control = window->GetSelectedItemControl();
    if (!control) control = pane->GetSelectedItemControl();
    return control && control->GetItem() ? std::string(control->GetItem()->GetCaption()) : std::string();
  };
  std::vector<std::string> down;
  for (Integer i = 0; i < 12; ++i) {
    Press(VK_DOWN);
    down.push_back(selected());
  }
  EXPECT_EQ(down, (std::vector<std::string>{"&New", "&Open", "&Save", "Save &As", "&Print", "&Close all documents", "&1 Alpha",
                                            "&2 Beta", "&3 Gamma", "&Properties", "E&xit Program", "&New"}));
  // The keyboard navigation holds what the keys reached: an entry with the pane as its parent.
  TdxBarNavigationController* controller = GetBarNavigationController();
  EXPECT_EQ(controller->GetSelectedObject(), GetBarAccessibilityHelper(window->GetSelectedItemControl()));
  EXPECT_EQ(controller->GetSelectedParent(), GetBarAccessibilityHelper(window));
  Press(VK_UP);
  Press(VK_UP);
  Press(VK_UP);
  EXPECT_EQ(selected(), "&3 Gamma");
  EXPECT_EQ(controller->GetSelectedObject(), GetBarAccessibilityHelper(pane->GetSelectedItemControl()));
  EXPECT_EQ(controller->GetSelectedParent(), GetBarAccessibilityHelper(pane));
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_DOWN);
  // Only one window shows a selection at a time.
  Press(VK_UP);
  EXPECT_EQ(selected(), "E&xit Program");
  Press(VK_UP);
  Press(VK_UP);
  EXPECT_EQ(selected(), "&3 Gamma");
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
  Press(VK_UP);
  Press(VK_RETURN);
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"recent 1"});
}

// A pane given more entries than it has room for shows them one under the other as far as they
// fit, and no further: Down goes from the menu's last item through the entries lying whole inside
// the pane, as many as fit, and on to the buttons; Up goes back to the last entry in sight, and
// Enter runs that one.
TEST_F(ApplicationMenuWindowTest, APaneWithMoreEntriesThanRoomWalksOnlyTheEntriesInSight) {
  Menu->RoomForButtons = true;
  for (Integer i = 0; i < 40; ++i) Menu->AddEntry(AnsiString("Doc ") + std::to_string(i));
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarExtraPaneControl* pane = window->GetExtraPane();
  ASSERT_NE(pane, nullptr);
  const TRect client = pane->GetClientRect();
  auto selected = [&]() -> TdxBarItemControl* {
    TdxBarItemControl* control = window->GetSelectedItemControl();
    return control ? control : pane->GetSelectedItemControl();
  };
  auto caption = [](TdxBarItemControl* control) {
    return control && control->GetItem() ? std::string(control->GetItem()->GetCaption()) : std::string();
  };
  for (Integer i = 0; i < Menu->GetLinks()->GetCount(); ++i) Press(VK_DOWN);
  ASSERT_EQ(caption(selected()), "&Close all documents");
  std::vector<TdxBarItemControl*> entries;
  for (Integer i = 0; i < 50; ++i) {
    Press(VK_DOWN);
    TdxBarItemControl* control = selected();
    ASSERT_NE(control, nullptr);
    if (control->GetParent() != pane) break;
    const TRect r = control->GetItemRect();
    if (r.Top < client.Top || r.Bottom > client.Bottom) {
      ADD_FAILURE() << "'" << caption(control) << "' rows " << r.Top << ".." << r.Bottom << " out of the pane's rows "
                    << client.Top << ".." << client.Bottom;
      break;
    }
    entries.push_back(control);
  }
  EXPECT_EQ(caption(selected()), "&Properties");
  ASSERT_FALSE(entries.empty());
  // As many as fit: one more would pass the pane's bottom.
  const TRect last = entries.back()->GetItemRect();
  EXPECT_GT(last.Bottom + last.Height(), client.Bottom);
  Press(VK_UP);
  EXPECT_EQ(selected(), entries.back());
  Press(VK_RETURN);
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"recent " + std::to_string(entries.size() - 1)});
}

// Right on an item of the menu moves the selection sideways into the pane, to the entry level with
// it; the menu stays open and Enter runs that entry.
TEST_F(ApplicationMenuWindowTest, RightMovesFromAnItemIntoThePane) {
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarExtraPaneControl* pane = window->GetExtraPane();
  ASSERT_NE(pane, nullptr);
  Press(VK_DOWN);
  Press(VK_DOWN);
  ASSERT_NE(window->GetSelectedItemControl(), nullptr);
  EXPECT_EQ(window->GetSelectedItemControl()->GetItem()->GetCaption(), "&Open");
  Press(VK_RIGHT);
  ASSERT_TRUE(Menu->IsShown());
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
  TdxBarItemControl* entry = pane->GetSelectedItemControl();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetBarNavigationController()->GetSelectedObject(), GetBarAccessibilityHelper(entry));
  EXPECT_EQ(entry->GetItem()->GetCaption(), "&1 Alpha") << "the entry level with the item";
  Press(VK_RETURN);
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"recent 0"});
}

// A right click in the open menu, on one of its items or on an entry of the pane, opens no menu of
// its own: the pane answers as a part of the menu, not as a toolbar, whose right click would close
// the menu and show the toolbars menu instead.
TEST_F(ApplicationMenuWindowTest, ARightClickOnAnItemOrAnEntryOfThePaneLeavesTheMenuOpen) {
  for (const char* caption : {"&Open", "&1 Alpha"}) {
    SCOPED_TRACE(caption);
    TdxBarApplicationMenuControl* window =
        Menu->IsShown() ? dynamic_cast<TdxBarApplicationMenuControl*>(Menu->GetSubMenuControl()) : Open();
    ASSERT_NE(window, nullptr);
    TdxBarExtraPaneControl* pane = window->GetExtraPane();
    ASSERT_NE(pane, nullptr);
    TCustomdxBarControl* holder = nullptr;
    TdxBarItemControl* target = nullptr;
    const std::vector<TCustomdxBarControl*> windows{window, pane};
    for (TCustomdxBarControl* candidate : windows)
      for (Integer i = 0; i < candidate->GetItemLinks()->GetVisibleItemCount() && !target; ++i) {
        TdxBarItemLink* link = candidate->GetItemLinks()->GetVisibleItem(i);
        if (link->GetControl() && !RectIsEmpty(link->GetItemRect()) && link->GetItem()->GetCaption() == caption) {
          target = link->GetControl();
          holder = candidate;
        }
      }
    ASSERT_NE(target, nullptr);
    const TPoint p = ScreenCentre(holder, target->GetItemRect());
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown(1);
    Run();
    orv::headless::MouseUp(1);
    Run();
    EXPECT_TRUE(Menu->IsShown());
    EXPECT_EQ(GetBarDesignController()->GetToolbarsMenu(), nullptr);
  }
  EXPECT_TRUE(Log.Clicks.empty());
}

// The menu's helper tree: the menu's items, then the buttons of the row, then the pane's dock site
// as the last child, whose one child is the pane and whose parent is the menu; the pane's entries
// reach the menu as the root of their tree.
TEST_F(ApplicationMenuWindowTest, TheHelperTreeEndsWithThePanesDockSite) {
  Menu->RoomForButtons = true;
  TdxBarApplicationMenuControl* window = Open();
  ASSERT_NE(window, nullptr);
  TdxBarAccessibilityHelper* menu = GetBarAccessibilityHelper(window);
  ASSERT_NE(dynamic_cast<TdxBarApplicationMenuControlAccessibilityHelper*>(menu), nullptr);
  const Integer items = window->GetViewInfoCount();
  ASSERT_EQ(menu->GetChildHelperCount(), items + 3);
  TdxBarItemLinks* buttons = window->GetButtonLinks();
  EXPECT_EQ(menu->GetChildHelper(items), GetBarAccessibilityHelper(buttons->GetItem(0)->GetControl()));
  EXPECT_EQ(menu->GetChildHelper(items + 1), GetBarAccessibilityHelper(buttons->GetItem(1)->GetControl()));
  TdxBarAccessibilityHelper* site = GetBarAccessibilityHelper(window->GetExtraPaneDockControl());
  ASSERT_NE(dynamic_cast<TdxBarExtraPaneDockControlAccessibilityHelper*>(site), nullptr);
  EXPECT_EQ(menu->GetChildHelper(items + 2), site);
  EXPECT_EQ(menu->GetChildHelperIndex(site), items + 2);
  EXPECT_EQ(site->GetParentHelper(), menu);
  TdxBarAccessibilityHelper* pane = GetBarAccessibilityHelper(window->GetExtraPane());
  ASSERT_EQ(site->GetChildHelperCount(), 1);
  EXPECT_EQ(site->GetChildHelper(0), pane);
  EXPECT_EQ(pane->GetParentHelper(), site);
  TdxBarAccessibilityHelper* gamma = GetBarAccessibilityHelper(window->GetExtraPane()->GetViewInfoControl(3));
  EXPECT_EQ(gamma->GetParentHelper(), pane);
  EXPECT_EQ(gamma->GetRootHelper(), menu);
  EXPECT_TRUE(gamma->CanBeSelected());
  // The pane's title takes no selection; a button's helper has the menu as its parent.
  EXPECT_FALSE(GetBarAccessibilityHelper(window->GetExtraPane()->GetViewInfoControl(0))->CanBeSelected());
  EXPECT_EQ(menu->GetChildHelper(items)->GetParentHelper(), menu);
  // Tab from an entry of the pane goes back with any shift state held.
  EXPECT_EQ(TdxBarExtraPaneControlAccessibilityHelper::TranslateTab(TShiftState{}), VK_DOWN);
  for (TShiftState shift : {TShiftState{ssShift}, TShiftState{ssAlt}, TShiftState{ssCtrl}, TShiftState{ssLeft}})
    EXPECT_EQ(TdxBarExtraPaneControlAccessibilityHelper::TranslateTab(shift), VK_UP);
  Press(VK_ESCAPE);
}

namespace {

TdxBarKeyTipWindowsManager* gAppMenuKeyTipWindows = nullptr;
IdxBarKeyTipWindowsManager* AppMenuKeyTipWindowsOf(TdxBarManager*) { return gAppMenuKeyTipWindows; }

// The menu under key tips: the main menu's key tip opens it and its items, the pane's entries and
// the buttons show theirs.
class ApplicationMenuKeyTipsTest : public ApplicationMenuWindowTest {
 protected:
  void SetUp() override {
    gAppMenuKeyTipWindows = new TdxBarKeyTipWindowsManager();
    SetBarKeyTipWindowsManagerProvider(AppMenuKeyTipWindowsOf);
    ApplicationMenuWindowTest::SetUp();
    Menu->RoomForButtons = true;
    AppButton->SetKeyTip("F");
    AppButton->SetOnClick(TNotifyEvent(&Log, &TAppMenuClickLog::Click));
  }
  void TearDown() override {
    GetBarNavigationController()->HideKeyTips();
    ApplicationMenuWindowTest::TearDown();
    SetBarKeyTipWindowsManagerProvider(nullptr);
    delete gAppMenuKeyTipWindows;
    gAppMenuKeyTipWindows = nullptr;
  }
  void ShowMenuKeyTips() {
    Show();
    orv::headless::KeyDown(VK_MENU);
    orv::headless::KeyUp(VK_MENU);
    Run();
    Press('F');
  }
  TdxBarApplicationMenuControl* Window() const {
    return dynamic_cast<TdxBarApplicationMenuControl*>(Menu->GetSubMenuControl());
  }
};

}  // namespace

// The key tips of the open menu: its items, the buttons and the pane's entries (its title has
// none), each over its own element (a letter two share numbered); a menu item's window stays in
// the item's column inside the items, a button's on the button. An entry's key tip runs it.
TEST_F(ApplicationMenuKeyTipsTest, TheMenusKeyTipsReachThePanesEntriesAndTheButtons) {
  ShowMenuKeyTips();
  TdxBarApplicationMenuControl* window = Window();
  ASSERT_NE(window, nullptr);
  TdxBarNavigationController* controller = GetBarNavigationController();
  ASSERT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(window));
  // The application button's key tip opened its menu without running its own command.
  EXPECT_TRUE(Log.Clicks.empty());
  std::vector<std::string> texts;
  for (Integer i = 0; i < controller->GetKeyTipCount(); ++i) {
    TdxBarKeyTipData* data = controller->GetKeyTip(i);
    texts.push_back(data->KeyTip);
    SCOPED_TRACE(data->KeyTip);
    ASSERT_NE(data->Window, nullptr);
    TdxBarItemControl* control = data->GetControl();
    ASSERT_NE(control, nullptr);
    TRect element{};
    GetBarAccessibilityHelper(control)->QueryScreenRect(0, element);
    const TRect tip = ScreenRect(data->Window);
    if (control->GetParent() == window) {
      // The menu's own rule places the point on the element's row, past the items' right end.
      EXPECT_EQ(data->BasePoint.Y, (element.Top + element.Bottom) / 2);
      ASSERT_FALSE(RectIsEmpty(data->Bounds));
      EXPECT_TRUE(tip.Left >= data->Bounds.Left && tip.Right <= data->Bounds.Right && tip.Top >= data->Bounds.Top &&
                  tip.Bottom <= data->Bounds.Bottom);
      EXPECT_EQ(data->Bounds.Left, element.Left);
      EXPECT_EQ(data->Bounds.Right, element.Right);
    } else {
      // An entry of the pane: over its middle.
      EXPECT_EQ(control->GetParent(), window->GetExtraPane());
      EXPECT_EQ(data->BasePoint, Centre(element));
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"N", "O", "S", "A", "P1", "C", "P2", "X", "1", "2", "3"}));
  // A menu item's bounds run from the top of the items to their bottom.
  const TRect items = window->GetItemsRect();
  POINT top{items.Left, items.Top}, bottom{items.Right, items.Bottom};
  ClientToScreen(window->GetHandle(), &top);
  ClientToScreen(window->GetHandle(), &bottom);
  EXPECT_EQ(controller->GetKeyTip(0)->Bounds.Top, top.Y);
  EXPECT_EQ(controller->GetKeyTip(0)->Bounds.Bottom, bottom.Y);

  Press('2');
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"recent 1"});

  // A button's numbered key tip runs the button it mirrors.
  Log.Clicks.clear();
  ShowMenuKeyTips();
  ASSERT_NE(Window(), nullptr);
  Press('P');
  EXPECT_TRUE(Menu->IsShown());
  Press('2');
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"&Properties"});
}

// Escape closes the menu and brings back the key tips of the bar it dropped from.
TEST_F(ApplicationMenuKeyTipsTest, EscapeClosesTheMenuAndGoesBackALevel) {
  ShowMenuKeyTips();
  ASSERT_NE(Window(), nullptr);
  Press(VK_ESCAPE);
  EXPECT_FALSE(Menu->IsShown());
  TdxBarNavigationController* controller = GetBarNavigationController();
  EXPECT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(Toolbar->GetControl()));
  Press(VK_ESCAPE);
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_TRUE(Log.Clicks.empty());
}
