// Button controls on a toolbar: split buttons whose arrow part opens their drop-down menu while
// the main part clicks, and large buttons with their large image above the caption.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarStrs.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class ButtonControlTest : public BarFormTest {
 protected:
  ButtonControlTest() : BarFormTest({100, 100, 260, 140}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsStandard);
    Toolbar = Manager->AddToolbar(true);
  }

  template <class T>
  T* AddButton(const AnsiString& caption, TdxBar* bar = nullptr) {
    auto* button = new T(Form.get());
    button->SetParentComponent(Manager);
    button->SetCaption(caption);
    button->SetOnClick(TNotifyEvent(&Log, &TClickLog::Click));
    (bar ? bar : Toolbar)->GetLinks()->AddItem(button);
    return button;
  }
  // A split button "Open" with a menu of two entries, between two plain buttons.
  void MakeSplitButton() {
    AddButton<TdxBarButton>("New");
    Split = AddButton<TdxBarButton>("Open");
    Split->SetButtonStyle(bsDropDown);
    Menu = new TdxBarPopupMenu(Form.get());
    Menu->SetBarManager(Manager);
    for (const char* caption : {"Recent", "Other"}) {
      auto* entry = NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&Log, &TClickLog::Click));
      Menu->GetLinks()->AddItem(entry);
    }
    Split->SetDropDownMenu(Menu);
    AddButton<TdxBarButton>("Save");
  }

  // A sub item "File" after the split button, its menu holding "Print".
  TdxBarSubItem* AddFileSubItem() {
    auto* file = new TdxBarSubItem(Form.get());
    file->SetParentComponent(Manager);
    file->SetCaption("File");
    Toolbar->GetLinks()->AddItem(file);
    file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Print"));
    return file;
  }

  TdxBarControl* Window() const { return dynamic_cast<TdxBarControl*>(Toolbar->GetControl()); }
  TdxBarItemLink* LinkOf(TdxBarItem* item) const {
    for (Integer i = 0; i < Toolbar->GetLinks()->GetCount(); ++i)
      if (Toolbar->GetLinks()->GetItem(i)->GetItem() == item) return Toolbar->GetLinks()->GetItem(i);
    return nullptr;
  }
  TdxBarButtonControl* ControlOf(TdxBarItem* item) const {
    return dynamic_cast<TdxBarButtonControl*>(LinkOf(item)->GetControl());
  }
  TPoint ToScreen(const TPoint& p) const {
    POINT s{p.X, p.Y};
    ClientToScreen(Window()->GetHandle(), &s);
    return TPoint{s.X, s.Y};
  }
  void MoveTo(const TPoint& client) {
    const TPoint p = ToScreen(client);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  void Press() {
    orv::headless::MouseDown();
    Run();
  }
  void Release() {
    orv::headless::MouseUp();
    Run();
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }


  TdxBar* Toolbar = nullptr;
  TdxBarButton* Split = nullptr;
  TdxBarPopupMenu* Menu = nullptr;
  TClickLog Log;
};

}  // namespace

// A drop-down button is wider by its arrow part, and has two parts: the main part and the arrow.
TEST_F(ButtonControlTest, ASplitButtonHasAnArrowPartAtItsRightEnd) {
  MakeSplitButton();
  Show();
  TdxBarButtonControl* split = ControlOf(Split);
  TdxBarButtonControl* plain = ControlOf(Toolbar->GetLinks()->GetItem(2)->GetItem());
  ASSERT_NE(split, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(split->HasDropDown());
  EXPECT_FALSE(plain->HasDropDown());
  ASSERT_EQ(split->GetPartCount(), 2);
  const TRect item = split->GetItemRect();
  const Integer arrow = split->GetButtonDrawParams()->ArrowSize.cx;
  EXPECT_EQ(arrow, 11);
  EXPECT_EQ(split->GetPartRect(1), (TRect{item.Right - arrow, item.Top, item.Right, item.Bottom}));
  EXPECT_EQ(split->GetPartRect(0), (TRect{item.Left, item.Top, item.Right - arrow, item.Bottom}));
  EXPECT_EQ(plain->GetPartCount(), 1);
  EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(Window()->GetHandle()), "button-split.png"));
}

// Pressing the arrow part opens the menu below the button and clicks nothing, even on release;
// pressing the main part clicks on release and opens no menu.
TEST_F(ButtonControlTest, TheArrowPartOpensTheMenuAndTheMainPartClicks) {
  MakeSplitButton();
  Show();
  TdxBarButtonControl* split = ControlOf(Split);
  const TRect arrowPart = split->GetPartRect(1);
  MoveTo(Centre(arrowPart));
  EXPECT_EQ(split->GetHotPartIndex(), 1);
  Press();
  ASSERT_TRUE(Menu->IsShown());
  TdxBarSubMenuControl* window = Menu->GetSubMenuControl();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(split->IsDroppedDown());
  EXPECT_TRUE(split->GetButtonDrawParams()->MenuOpen || (split->CalcDrawParams(true), split->GetButtonDrawParams()->MenuOpen));
  // Below the button, its left edges on the button's.
  RECT bounds{};
  GetWindowRect(window->GetHandle(), &bounds);
  const TPoint below = ToScreen(TPoint{split->GetItemRect().Left, split->GetItemRect().Bottom});
  EXPECT_EQ(bounds.Left, below.X);
  EXPECT_EQ(bounds.Top, below.Y);
  Release();
  EXPECT_TRUE(Log.Clicks.empty());
  EXPECT_TRUE(Menu->IsShown());
  EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(Window()->GetHandle()), "button-split-dropped.png"));

  // Escape closes the menu; the button is no longer dropped down.
  orv::headless::KeyDown(VK_ESCAPE);
  orv::headless::KeyUp(VK_ESCAPE);
  Run();
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_FALSE(split->IsDroppedDown());

  // The main part clicks on release and opens nothing.
  MoveTo(Centre(split->GetPartRect(0)));
  EXPECT_EQ(split->GetHotPartIndex(), 0);
  Press();
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_TRUE(Log.Clicks.empty());
  Release();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Open"}));
  EXPECT_FALSE(Menu->IsShown());
}

// A menu entry clicked in the open drop-down menu runs its click and closes the menu.
TEST_F(ButtonControlTest, AnEntryOfTheDropDownMenuClicks) {
  MakeSplitButton();
  Show();
  TdxBarButtonControl* split = ControlOf(Split);
  MoveTo(Centre(split->GetPartRect(1)));
  Press();
  Release();
  TdxBarSubMenuControl* window = Menu->GetSubMenuControl();
  ASSERT_NE(window, nullptr);
  const TRect entry = Menu->GetLinks()->GetItem(1)->GetItemRect();
  POINT p{(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2};
  ClientToScreen(window->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  Press();
  Release();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Other"}));
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_FALSE(split->IsDroppedDown());
  EXPECT_FALSE(Window()->IsActive()) << "the command closed the toolbar's chain";
}

// The open drop-down menu is the next level of its toolbar, as a sub item's menu is: the toolbar
// stays selected under it, and the pointer moving on to a sub item of the toolbar opens that
// item's menu in its place.
TEST_F(ButtonControlTest, ADropDownMenuIsTheNextLevelOfItsToolbar) {
  MakeSplitButton();
  TdxBarSubItem* file = AddFileSubItem();
  Show();
  MoveTo(Centre(ControlOf(Split)->GetPartRect(1)));
  Press();
  Release();
  ASSERT_NE(Menu->GetSubMenuControl(), nullptr);
  EXPECT_TRUE(Window()->IsActive());
  EXPECT_EQ(Window()->GetChildBarControl(), Menu->GetSubMenuControl());
  MoveTo(Centre(LinkOf(file)->GetControl()->GetItemRect()));
  EXPECT_FALSE(Menu->IsShown());
  ASSERT_NE(file->GetItemLinks()->GetBarControl(), nullptr);
  EXPECT_EQ(Window()->GetChildBarControl(), file->GetItemLinks()->GetBarControl());
}

// Without a menu, with the drop-down disabled or with the button disabled the arrow opens nothing.
TEST_F(ButtonControlTest, TheArrowOpensNothingWithoutAnEnabledMenu) {
  MakeSplitButton();
  Show();
  struct TCase {
    const char* Name;
    void (*Apply)(TdxBarButton* button, TdxBarPopupMenu* menu);
  } cases[] = {
      {"no menu", [](TdxBarButton* b, TdxBarPopupMenu*) { b->SetDropDownMenu(nullptr); }},
      {"drop-down disabled", [](TdxBarButton* b, TdxBarPopupMenu* m) {
         b->SetDropDownMenu(m);
         b->SetDropDownEnabled(false);
       }},
      {"button disabled", [](TdxBarButton* b, TdxBarPopupMenu* m) {
         b->SetDropDownEnabled(true);
         b->SetEnabled(false);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Apply(Split, Menu);
    Run();
    TdxBarButtonControl* split = ControlOf(Split);
    MoveTo(Centre(split->GetPartRect(1)));
    Press();
    Release();
    EXPECT_FALSE(Menu->IsShown());
    EXPECT_FALSE(split->IsDroppedDown());
    EXPECT_TRUE(Log.Clicks.empty());
    MoveTo(TPoint{-20, -20});
  }
}

// A menu that holds the button, itself or through a sub item, cannot become its drop-down menu;
// a freed menu leaves the button without one.
TEST_F(ButtonControlTest, DropDownMenusCannotHoldTheirButtonAndForgetAFreedMenu) {
  MakeSplitButton();
  auto* direct = new TdxBarPopupMenu(Form.get());
  direct->SetBarManager(Manager);
  direct->GetLinks()->AddItem(Split);
  auto* nested = new TdxBarPopupMenu(Form.get());
  nested->SetBarManager(Manager);
  auto* sub = new TdxBarSubItem(Form.get());
  sub->SetParentComponent(Manager);
  sub->GetItemLinks()->AddItem(Split);
  nested->GetLinks()->AddItem(sub);
  for (TdxBarPopupMenu* recursive : {direct, nested}) {
    try {
      Split->SetDropDownMenu(recursive);
      ADD_FAILURE() << "no error";
    } catch (const EdxException& e) {
      EXPECT_EQ(e.GetMessage(), LoadResString(&dxSBAR_RECURSIVEMENUS));
    }
    EXPECT_EQ(Split->GetDropDownMenu(), Menu);
  }
  Menu->Free();
  EXPECT_EQ(Split->GetDropDownMenu(), nullptr);
}

// In a menu a drop-down button opens its menu 400 ms after the pointer comes onto it and closes
// it 400 ms after the pointer moves to another entry; coming back within the delay keeps it open.
TEST_F(ButtonControlTest, InAMenuADropDownButtonOpensAndClosesItsMenuAfterTheHoverDelay) {
  MakeSplitButton();
  // "File" on the toolbar holds the drop-down button "Open" and the plain button "Print".
  auto* file = new TdxBarSubItem(Form.get());
  file->SetParentComponent(Manager);
  file->SetCaption("File");
  Toolbar->GetLinks()->AddItem(file);
  file->GetItemLinks()->AddItem(Split);
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Print"));
  Show();
  MoveTo(Centre(LinkOf(file)->GetItemRect()));
  Press();
  Release();
  auto* fileMenu = dynamic_cast<TdxBarSubMenuControl*>(file->GetItemLinks()->GetBarControl());
  ASSERT_NE(fileMenu, nullptr);
  auto moveOnto = [&](Integer index) {
    const TRect r = file->GetItemLinks()->GetItem(index)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(fileMenu->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  };
  auto wait = [&](Cardinal ms) {
    orv::headless::AdvanceTime(ms);
    Run();
  };
  auto* open = dynamic_cast<TdxBarButtonControl*>(file->GetItemLinks()->GetItem(0)->GetControl());
  ASSERT_NE(open, nullptr);

  moveOnto(0);
  EXPECT_FALSE(Menu->IsShown());
  wait(399);
  EXPECT_FALSE(Menu->IsShown()) << "not before the delay";
  wait(1);
  ASSERT_TRUE(Menu->IsShown());
  ASSERT_EQ(file->GetItemLinks()->GetBarControl(), fileMenu) << "the menu holding the button stays open";
  EXPECT_TRUE(open->IsDroppedDown());
  ASSERT_NE(Menu->GetSubMenuControl(), nullptr);
  EXPECT_EQ(Menu->GetSubMenuControl()->GetParentBarControl(), fileMenu);
  EXPECT_TRUE(Log.Clicks.empty()) << "hovering clicks nothing";

  moveOnto(1);
  wait(399);
  EXPECT_TRUE(Menu->IsShown()) << "not before the delay";
  wait(1);
  EXPECT_FALSE(Menu->IsShown());
  EXPECT_FALSE(open->IsDroppedDown());
  EXPECT_NE(file->GetItemLinks()->GetBarControl(), nullptr) << "the menu holding the button stays";

  // Back within the delay: the pending close is dropped.
  moveOnto(0);
  wait(400);
  ASSERT_TRUE(Menu->IsShown());
  moveOnto(1);
  wait(200);
  moveOnto(0);
  wait(1000);
  EXPECT_TRUE(Menu->IsShown());
  EXPECT_TRUE(open->IsDroppedDown());
  EXPECT_TRUE(Log.Clicks.empty());
}

// A drop-down button's menu keeps clear of the button (its owner bounds are the button's screen
// rectangle, where the menu joins it) only in the flat looks; a control inside a menu never asks.
TEST_F(ButtonControlTest, ADropDownMenuKeepsClearOfItsButtonOnlyInFlatLooks) {
  MakeSplitButton();
  TdxBarSubItem* file = AddFileSubItem();
  Show();
  struct TCase {
    TdxBarManagerStyle Style;
    bool Clear;
  } cases[] = {{bmsStandard, false}, {bmsEnhanced, false}, {bmsFlat, true}, {bmsOffice11, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Manager->SetStyle(c.Style);
    Run();
    TdxBarButtonControl* split = ControlOf(Split);
    EXPECT_EQ(split->NeedDropDownExcludeRect(), c.Clear);
    MoveTo(Centre(split->GetPartRect(1)));
    Press();
    Release();
    ASSERT_NE(Menu->GetSubMenuControl(), nullptr);
    EXPECT_EQ(Menu->GetSubMenuControl()->GetOwnerBounds(), c.Clear ? Window()->GetItemControlScreenRect(split) : TRect{});
    // Escape closes the menu, a second one leaves the toolbar.
    for (int i = 0; i < 2; ++i) {
      orv::headless::KeyDown(VK_ESCAPE);
      orv::headless::KeyUp(VK_ESCAPE);
      Run();
    }
    ASSERT_EQ(Menu->GetSubMenuControl(), nullptr);
    TdxBarItemControl* fileControl = LinkOf(file)->GetControl();
    MoveTo(Centre(fileControl->GetItemRect()));
    Press();
    Release();
    auto* fileMenu = dynamic_cast<TdxBarSubMenuControl*>(file->GetItemLinks()->GetBarControl());
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_FALSE(fileMenu->UsesFlatLook());
    TdxBarItemControl* print = file->GetItemLinks()->GetItem(0)->GetControl();
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->NeedDropDownExcludeRect());
    orv::headless::Click(120, 230);
    Run();
    ASSERT_EQ(file->GetItemLinks()->GetBarControl(), nullptr);
  }
}

// A button's item links are its drop-down menu's: a shortcut of an entry runs while the menu is
// closed, and a menu reached through a drop-down button counts as held for the recursion check.
TEST_F(ButtonControlTest, AButtonsItemLinksAreItsDropDownMenus) {
  MakeSplitButton();
  EXPECT_EQ(Split->GetItemLinks(), Menu->GetItemLinks());
  auto* plain = NewTestButton(Manager, Form.get(), "Plain");
  EXPECT_EQ(plain->GetItemLinks(), nullptr);
  const TShortCut ctrlR = ShortCut('R', false, true, false);
  Menu->GetItemLinks()->GetItem(0)->GetItem()->SetShortCut(ctrlR);
  EXPECT_TRUE(Split->IsShortCut(ctrlR));
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Recent"}));
  EXPECT_FALSE(Menu->IsShown());
  Split->SetEnabled(false);
  EXPECT_FALSE(Split->IsShortCut(ctrlR));
  EXPECT_EQ(Log.Clicks.size(), 1u);

  // "Outer" holds the split button, whose menu is Menu: Menu cannot take a button that drops
  // down "Outer".
  auto* outer = new TdxBarPopupMenu(Form.get());
  outer->SetBarManager(Manager);
  outer->GetLinks()->AddItem(Split);
  auto* opener = NewTestButton(Manager, Form.get(), "Opener");
  opener->SetDropDownMenu(outer);
  AnsiString error;
  EXPECT_FALSE(Menu->CanContainItem(opener, error));
  EXPECT_EQ(error, LoadResString(&dxSBAR_RECURSIVEMENUS));
  EXPECT_TRUE(Menu->CanContainItem(plain, error));
}

// Down opens the drop-down menu of the selected button on a toolbar; other keys do not.
TEST_F(ButtonControlTest, DownOpensTheMenuOfASelectedDropDownButton) {
  MakeSplitButton();
  Show();
  TdxBarButtonControl* split = ControlOf(Split);
  for (Word key : {Word(VK_RIGHT), Word(VK_RETURN), Word('A')}) EXPECT_FALSE(split->IsExpandKey(key));
  EXPECT_TRUE(split->IsExpandKey(VK_UP));
  Word key = VK_DOWN;
  split->KeyDown(key, TShiftState{});
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(Menu->IsShown());
  EXPECT_TRUE(split->IsDroppedDown());
  split->CloseDropDown(true);
  Run();
  EXPECT_FALSE(Menu->IsShown());
}

namespace {

// A 32 x 32 image of one colour on a transparent fuchsia ground.
void AddLargeImage(TCustomImageList* images, TColor color) {
  orv::test::Owned<TBitmap> picture(new TBitmap);
  picture->SetSize(32, 32);
  picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
  picture->GetCanvas()->FillRect(Rect(0, 0, 32, 32));
  picture->GetCanvas()->GetBrush()->SetColor(color);
  picture->GetCanvas()->FillRect(Rect(6, 6, 26, 26));
  images->AddMasked(picture.get(), clFuchsia);
}

}  // namespace

// A large button on a toolbar shows its large image centred above its caption, its hot image
// while hot, keeps the width and height set on it, and clicks.
TEST_F(ButtonControlTest, LargeButtonsShowTheirLargeImageAboveTheCaption) {
  auto* large = new TCustomImageList(Form.get(), 32, 32);
  AddLargeImage(large, clBlue);
  auto* hot = new TCustomImageList(Form.get(), 32, 32);
  AddLargeImage(hot, clRed);
  Manager->BeginUpdate();
  Manager->SetLargeImages(large);
  Manager->SetHotImages(hot);
  auto* print = AddButton<TdxBarLargeButton>("Print");
  print->SetLargeImageIndex(0);
  print->SetHotImageIndex(0);
  print->SetAutoGrayScale(false);
  auto* wide = AddButton<TdxBarLargeButton>("Wide");
  wide->SetLargeImageIndex(0);
  wide->SetWidth(70);
  wide->SetHeight(64);
  Manager->EndUpdate();
  Show();
  auto* control = dynamic_cast<TdxBarLargeButtonControl*>(ControlOf(print));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetSizeMode(), smLarge);
  EXPECT_EQ(control->GetContentKinds(), Byte(ceIcon | ceText));
  const TRect r = control->GetItemRect();
  // Taller than the image and the caption's line together, and wider than the image.
  EXPECT_GE(r.Height(), 32 + Window()->GetBarControlCanvas()->TextHeight("Qq"));
  EXPECT_GT(r.Width(), 32);
  EXPECT_EQ(ControlOf(wide)->GetItemRect().Width(), 70);
  EXPECT_EQ(ControlOf(wide)->GetItemRect().Height(), 64);
  // The drawn glyph: centred across, 2 pixels below the face's top edge (1 pixel in).
  const orv::TSurface surface = orv::headless::CaptureClient(Window()->GetHandle());
  const TRect glyph = control->GetViewInfo()->GetBounds();
  const Integer left = r.Left + 1 + (r.Width() - 2 - 32) / 2;
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(left + 16, r.Top + 3 + 16)), std::uint32_t(ColorToRGB(clBlue)));
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(left + 2, r.Top + 3 + 2)), std::uint32_t(ColorToRGB(clBtnFace)));
  (void)glyph;
  EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(Window()->GetHandle()), "button-large.png"));

  // Hot: the hot image.
  MoveTo(Centre(r));
  const orv::TSurface hotSurface = orv::headless::CaptureClient(Window()->GetHandle());
  EXPECT_EQ(orv::PixelToColor(hotSurface.Pixel(left + 16, r.Top + 3 + 16)), std::uint32_t(ColorToRGB(clRed)));
  Press();
  Release();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Print"}));
}

namespace {

// A bitmap of one colour, `size` square.
TBitmap* NewGlyph(TColor color, Integer size) {
  auto* glyph = new TBitmap;
  glyph->SetSize(size, size);
  glyph->GetCanvas()->GetBrush()->SetColor(color);
  glyph->GetCanvas()->FillRect(Rect(0, 0, size, size));
  return glyph;
}

}  // namespace

// The large view of a large button takes its picture from two sources, the hot one first while
// hot and the large one first otherwise, each a bitmap of the item before an image of the
// manager's list. A list counts only when it holds the item's index.
TEST_F(ButtonControlTest, ALargeButtonPicksItsHotOrLargeImageByState) {
  auto* large = new TCustomImageList(Form.get(), 32, 32);
  AddLargeImage(large, clBlue);
  auto* hotList = new TCustomImageList(Form.get(), 32, 32);
  AddLargeImage(hotList, clRed);
  auto* button = AddButton<TdxBarLargeButton>("Print");
  orv::test::Owned<TBitmap> hotGlyph(NewGlyph(clYellow, 32));
  orv::test::Owned<TBitmap> largeGlyph(NewGlyph(clLime, 32));
  Show();
  enum TSource { None, HotGlyph, HotList, LargeGlyph, LargeList };
  struct TCase {
    const char* Name;
    bool WithHotGlyph, WithLargeGlyph;
    Integer HotIndex, LargeIndex;
    TSource Normal, Hot;
  } cases[] = {
      {"nothing", false, false, -1, -1, None, None},
      {"large image only", false, false, -1, 0, LargeList, LargeList},
      {"hot image only", false, false, 0, -1, HotList, HotList},
      {"both images", false, false, 0, 0, LargeList, HotList},
      {"index past the lists", false, false, 1, 1, None, None},
      {"glyphs before the lists", true, true, 0, 0, LargeGlyph, HotGlyph},
      {"hot glyph, large image", true, false, -1, 0, LargeList, HotGlyph},
  };
  Manager->SetLargeImages(large);
  Manager->SetHotImages(hotList);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    orv::test::Owned<TBitmap> empty(new TBitmap);
    button->SetHotGlyph(c.WithHotGlyph ? hotGlyph.get() : empty.get());
    button->SetLargeGlyph(c.WithLargeGlyph ? largeGlyph.get() : empty.get());
    button->SetHotImageIndex(c.HotIndex);
    button->SetLargeImageIndex(c.LargeIndex);
    // A change of the images may lay the bar out with new controls.
    Run();
    auto* control = dynamic_cast<TdxBarLargeButtonControl*>(ControlOf(button));
    ASSERT_NE(control, nullptr);
    for (bool hot : {false, true}) {
      SCOPED_TRACE(hot ? "hot" : "normal");
      Integer index = -2;
      TCustomImageList* images = nullptr;
      TBitmap* glyph = nullptr;
      const Boolean found = control->GetImageSource(smLarge, hot, index, images, glyph);
      const TSource want = hot ? c.Hot : c.Normal;
      EXPECT_EQ(found, want != None);
      switch (want) {
        case None:
          // Nothing to show: the large list stays the list to measure by.
          EXPECT_EQ(images, large);
          EXPECT_EQ(glyph, nullptr);
          break;
        case HotGlyph: EXPECT_EQ(glyph, button->GetHotGlyph()); break;
        case LargeGlyph: EXPECT_EQ(glyph, button->GetLargeGlyph()); break;
        case HotList:
          EXPECT_EQ(images, hotList);
          EXPECT_EQ(index, c.HotIndex);
          EXPECT_EQ(glyph, nullptr);
          break;
        case LargeList:
          EXPECT_EQ(images, large);
          EXPECT_EQ(index, c.LargeIndex);
          EXPECT_EQ(glyph, nullptr);
          break;
      }
    }
  }
}

// A disabled large button shows the same index of the manager's disabled large images, is never
// hot, and its size does not follow a hot image of another size.
TEST_F(ButtonControlTest, ADisabledLargeButtonShowsTheDisabledLargeImage) {
  auto* large = new TCustomImageList(Form.get(), 32, 32);
  AddLargeImage(large, clBlue);
  AddLargeImage(large, clNavy);
  auto* disabled = new TCustomImageList(Form.get(), 32, 32);
  AddLargeImage(disabled, clGray);
  AddLargeImage(disabled, clSilver);
  auto* hotList = new TCustomImageList(Form.get(), 48, 48);
  orv::test::Owned<TBitmap> big(NewGlyph(clRed, 48));
  hotList->Add(big.get(), nullptr);
  Manager->BeginUpdate();
  Manager->SetLargeImages(large);
  Manager->SetDisabledLargeImages(disabled);
  Manager->SetHotImages(hotList);
  auto* button = AddButton<TdxBarLargeButton>("Print");
  button->SetLargeImageIndex(1);
  button->SetHotImageIndex(0);
  button->SetAutoGrayScale(false);
  Manager->EndUpdate();
  Show();
  auto* control = dynamic_cast<TdxBarLargeButtonControl*>(ControlOf(button));
  ASSERT_NE(control, nullptr);
  const TRect idle = control->GetItemRect();
  // Hot, the bigger hot image shows without moving the layout.
  MoveTo(Centre(idle));
  ASSERT_EQ(Window()->GetSelectedItemControl(), control);
  EXPECT_EQ(control->GetGlyphSize(smLarge), (TSize{32, 32}));
  EXPECT_EQ(control->CalcWidth(), idle.Width());
  const orv::TSurface hot = orv::headless::CaptureClient(Window()->GetHandle());
  const TPoint middle = Centre(control->GetViewInfo()->GetBounds());
  EXPECT_EQ(orv::PixelToColor(hot.Pixel(middle.X, middle.Y)), std::uint32_t(ColorToRGB(clRed)));
  MoveTo(TPoint{idle.Right + 20, idle.Top});

  button->SetEnabled(false);
  Run();
  control = dynamic_cast<TdxBarLargeButtonControl*>(ControlOf(button));
  Integer index = -1;
  TCustomImageList* images = nullptr;
  TBitmap* glyph = nullptr;
  ASSERT_TRUE(control->GetImageSource(smLarge, false, index, images, glyph));
  EXPECT_EQ(images, disabled);
  EXPECT_EQ(index, 1);
  MoveTo(Centre(control->GetItemRect()));
  EXPECT_EQ(control->GetHotPartIndex(), -1);
  const orv::TSurface surface = orv::headless::CaptureClient(Window()->GetHandle());
  const TPoint glyphMiddle = Centre(control->GetViewInfo()->GetBounds());
  // The disabled image as it is (not grayed a second time, and not the hot one).
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(glyphMiddle.X, glyphMiddle.Y)), std::uint32_t(ColorToRGB(clSilver)));
}

// In the flat looks a toolbar button whose menu is open joins the menu: the button's frame is
// open along the menu's edge. The joint is found through the window the button dropped down.
TEST_F(ButtonControlTest, AFlatSplitButtonJoinsItsOpenMenu) {
  MakeSplitButton();
  Show();
  for (TdxBarManagerStyle style : {bmsFlat, bmsOffice11}) {
    SCOPED_TRACE(int(style));
    Manager->SetStyle(style);
    Run();
    TdxBarButtonControl* split = ControlOf(Split);
    EXPECT_EQ(split->GetDropDownControl(), nullptr);
    MoveTo(Centre(split->GetPartRect(1)));
    Press();
    Release();
    ASSERT_TRUE(split->IsDroppedDown());
    EXPECT_EQ(split->GetDropDownControl(), Menu->GetSubMenuControl());
    UpdateWindow(Window()->GetHandle());
    const orv::TSurface surface = orv::headless::CaptureClient(Window()->GetHandle());
    const TRect main = split->GetPartRect(0);
    const Integer x = (main.Left + main.Right) / 2;
    // The top edge is the frame; the bottom edge over the menu is not.
    const std::uint32_t frame = orv::PixelToColor(surface.Pixel(x, main.Top));
    EXPECT_EQ(orv::PixelToColor(surface.Pixel(main.Left, (main.Top + main.Bottom) / 2)), frame);
    EXPECT_NE(orv::PixelToColor(surface.Pixel(x, main.Bottom - 1)), frame);
    split->CloseDropDown(true);
    Run();
  }
}

// A flat split button under the pointer shows one split line between its face and its drop-down
// part, the top and bottom edges unbroken; once its menu is open the whole button, drop-down part
// included, is one face framed with the menu, without a split line.
TEST_F(ButtonControlTest, AFlatSplitButtonHasOneSplitLineAndOneFaceWhileItsMenuIsOpen) {
  MakeSplitButton();
  Show();
  for (TdxBarManagerStyle style : {bmsFlat, bmsOffice11}) {
    SCOPED_TRACE(int(style));
    Manager->SetStyle(style);
    Run();
    TdxBarButtonControl* split = ControlOf(Split);
    const TRect item = split->GetItemRect();
    const TRect part = split->GetPartRect(1);
    const Integer middle = (item.Top + item.Bottom) / 2;
    const auto capture = [&] {
      UpdateWindow(Window()->GetHandle());
      return orv::headless::CaptureClient(Window()->GetHandle());
    };
    const auto at = [](const orv::TSurface& s, Integer x, Integer y) { return orv::PixelToColor(s.Pixel(x, y)); };

    MoveTo(Centre(part));
    const orv::TSurface hot = capture();
    const std::uint32_t hotFrame = at(hot, item.Left, middle);
    EXPECT_EQ(at(hot, part.Left - 1, middle), hotFrame);
    EXPECT_NE(at(hot, part.Left, middle), hotFrame);
    EXPECT_NE(at(hot, part.Left - 2, middle), hotFrame);
    for (Integer x = item.Left; x < item.Right; ++x) {
      EXPECT_EQ(at(hot, x, item.Top), hotFrame) << x;
      EXPECT_EQ(at(hot, x, item.Bottom - 1), hotFrame) << x;
    }

    Press();
    Release();
    ASSERT_TRUE(split->IsDroppedDown());
    const orv::TSurface open = capture();
    const std::uint32_t openFrame = at(open, item.Left, middle);
    for (Integer x = item.Left; x < item.Right; ++x) EXPECT_EQ(at(open, x, item.Top), openFrame) << x;
    EXPECT_EQ(at(open, item.Right - 1, middle), openFrame);
    for (Integer x = part.Left - 2; x <= part.Left + 1; ++x) EXPECT_NE(at(open, x, item.Top + 2), openFrame) << x;
    split->CloseDropDown(true);
    Run();
    MoveTo(TPoint{item.Right + 40, item.Top});
  }
}

// In the flat look an idle button with a colour of its own frames its face with that colour only
// where a frame fits around the glyph; a glyph that fills the face keeps its edge.
TEST_F(ButtonControlTest, AFlatFaceFrameIsDrawnOnlyWhereItFitsAroundTheGlyph) {
  Manager->SetStyle(bmsFlat);
  auto* style = new TcxStyle(Form.get());
  style->SetColor(clYellow);
  auto* small = AddButton<TdxBarButton>("Small");
  auto* big = AddButton<TdxBarButton>("Big");
  orv::test::Owned<TBitmap> smallGlyph(NewGlyph(clBlue, 16));
  orv::test::Owned<TBitmap> bigGlyph(NewGlyph(clBlue, 40));
  for (TdxBarButton* button : {small, big}) {
    button->SetStyle(style);
    TBitmap* glyph = button == small ? smallGlyph.get() : bigGlyph.get();
    // The bottom-left pixel gives the transparent colour: not the picture's own.
    glyph->GetCanvas()->SetPixels(0, glyph->GetHeight() - 1, clFuchsia);
    button->SetGlyph(glyph);
  }
  Show();
  UpdateWindow(Window()->GetHandle());
  const orv::TSurface surface = orv::headless::CaptureClient(Window()->GetHandle());
  const auto at = [&](const TPoint& p) { return orv::PixelToColor(surface.Pixel(p.X, p.Y)); };
  const TRect smallRect = ControlOf(small)->GetItemRect();
  const TRect bigRect = ControlOf(big)->GetItemRect();
  ASSERT_LT(bigRect.Height(), 40);
  const TPoint smallEdge{(smallRect.Left + smallRect.Right) / 2, smallRect.Top};
  const TPoint bigEdge{(bigRect.Left + bigRect.Right) / 2, bigRect.Top};
  EXPECT_EQ(at(smallEdge), std::uint32_t(ColorToRGB(clYellow)));
  // The glyph's own colour as drawn (the look may tint an idle glyph), out to the edge.
  const TPoint bigMiddle{bigEdge.X, (bigRect.Top + bigRect.Bottom) / 2};
  EXPECT_NE(at(bigMiddle), std::uint32_t(ColorToRGB(clYellow)));
  EXPECT_EQ(at(bigEdge), at(bigMiddle));
}

// A new colour given to the style of a shown button paints its face in that colour: the control
// takes the style's colour again, not only a repaint with the one it had.
TEST_F(ButtonControlTest, AButtonTakesTheNewColourOfItsStyle) {
  Manager->SetStyle(bmsFlat);
  auto* style = new TcxStyle(Form.get());
  style->SetColor(clYellow);
  auto* button = AddButton<TdxBarButton>("Small");
  orv::test::Owned<TBitmap> glyph(NewGlyph(clBlue, 16));
  glyph->GetCanvas()->SetPixels(0, glyph->GetHeight() - 1, clFuchsia);
  button->SetGlyph(glyph.get());
  button->SetStyle(style);
  Show();
  const auto edgeColour = [&] {
    UpdateWindow(Window()->GetHandle());
    const orv::TSurface surface = orv::headless::CaptureClient(Window()->GetHandle());
    const TRect rect = ControlOf(button)->GetItemRect();
    return orv::PixelToColor(surface.Pixel((rect.Left + rect.Right) / 2, rect.Top));
  };
  ASSERT_EQ(edgeColour(), std::uint32_t(ColorToRGB(clYellow)));
  style->SetColor(clLime);
  Run();
  EXPECT_EQ(edgeColour(), std::uint32_t(ColorToRGB(clLime)));
}

// In the flat look a disabled caption is written flat in the gray text colour, a sub item's as a
// button's, not embossed with a highlight shadow as in the standard look.
TEST_F(ButtonControlTest, AFlatDisabledSubItemWritesItsCaptionFlatAsADisabledButton) {
  auto* save = AddButton<TdxBarButton>("Save");
  TdxBarSubItem* file = AddFileSubItem();
  save->SetEnabled(false);
  file->SetEnabled(false);
  Manager->SetStyle(bmsFlat);
  Show();
  const orv::TSurface surface = orv::headless::CaptureClient(Window()->GetHandle());
  const std::uint32_t highlight = std::uint32_t(ColorToRGB(clBtnHighlight));
  const std::uint32_t gray = std::uint32_t(ColorToRGB(clGrayText));
  for (TdxBarItem* item : {static_cast<TdxBarItem*>(save), static_cast<TdxBarItem*>(file)}) {
    SCOPED_TRACE(item->GetCaption());
    const TRect r = LinkOf(item)->GetControl()->GetItemRect();
    Integer highlights = 0, grays = 0;
    for (Integer y = r.Top + 1; y < r.Bottom - 1; ++y)
      for (Integer x = r.Left + 1; x < r.Right - 1; ++x) {
        const std::uint32_t color = orv::PixelToColor(surface.Pixel(x, y));
        highlights += color == highlight;
        grays += color == gray;
      }
    EXPECT_GT(grays, 0);
    EXPECT_EQ(highlights, 0);
  }
}


// In an Office 2003 menu the drop-down part of a split button is framed in the dark separator
// colour only while the button is down; an idle split button's part stands on the menu ground
// like the rest of its item, and the selected one wears the selection frame.
TEST_F(ButtonControlTest, AnOffice2003MenuFramesASplitButtonsArrowPartDarkOnlyWhileItIsDown) {
  MakeSplitButton();
  auto* checked = NewTestButton(Manager, Form.get(), "Mark");
  checked->SetButtonStyle(bsCheckedDropDown);
  checked->SetDropDownMenu(Menu);
  checked->SetDown(true);
  auto* file = new TdxBarSubItem(Form.get());
  file->SetParentComponent(Manager);
  file->SetCaption("File");
  Toolbar->GetLinks()->AddItem(file);
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Print"));
  file->GetItemLinks()->AddItem(Split);
  file->GetItemLinks()->AddItem(checked);
  Manager->SetStyle(bmsOffice11);
  Show();
  MoveTo(Centre(LinkOf(file)->GetItemRect()));
  Press();
  Release();
  auto* fileMenu = dynamic_cast<TdxBarSubMenuControl*>(file->GetItemLinks()->GetBarControl());
  ASSERT_NE(fileMenu, nullptr);
  // The top row of the arrow part, away from its ends.
  const auto partTop = [&](Integer index) {
    auto* control = dynamic_cast<TdxBarButtonControl*>(file->GetItemLinks()->GetItem(index)->GetControl());
    EXPECT_NE(control, nullptr);
    if (!control) return std::uint32_t(0);
    const TRect item = control->GetItemRect();
    const Integer arrow = control->GetButtonDrawParams()->ArrowSize.cx;
    const orv::TSurface surface = orv::headless::CaptureClient(fileMenu->GetHandle());
    return orv::PixelToColor(surface.Pixel(item.Right - arrow / 2, item.Top)) & 0xFFFFFF;
  };
  const std::uint32_t dark = std::uint32_t(ColorToRGB(Office11SeparatorDarkColor)) & 0xFFFFFF;
  const std::uint32_t ground = std::uint32_t(ColorToRGB(Office11MenuBackgroundColor)) & 0xFFFFFF;
  ASSERT_NE(dark, ground);
  EXPECT_EQ(partTop(1), ground) << "an idle split button";
  EXPECT_EQ(partTop(2), dark) << "a down split button";
  // The pointer on the idle one selects it: its part is framed as the selection.
  const TRect r = file->GetItemLinks()->GetItem(1)->GetItemRect();
  POINT p{(r.Left + r.Right) / 2 - 10, (r.Top + r.Bottom) / 2};
  ClientToScreen(fileMenu->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  const std::uint32_t selected = partTop(1);
  EXPECT_NE(selected, ground);
  EXPECT_NE(selected, dark);
}
