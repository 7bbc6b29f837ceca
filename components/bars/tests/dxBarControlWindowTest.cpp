// The common bar window's answers to the manager and to item dragging: whether an open chain of
// bar windows may be deactivated and whether the active window lets a mouse message through
// (both asked of the selected controls), where a dragged item lands (ItemLinkAtPos on toolbars
// and menus), and a press on an active toolbar, which its control sees first.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// A button whose control holds on to the input while `Holding` is set: it refuses to be
// deactivated, for every manager or, with `OwnManagerOnly`, for managers other than its own.
// It also notes the presses its active toolbar hands it and takes them itself when told to.
class THoldingButton : public TdxBarButton {
  ORV_CLASS(THoldingButton, TdxBarButton)
 public:
  explicit THoldingButton(TComponent* owner) : TdxBarButton(owner) {}
  TClass GetControlClass(Boolean textRotated) override;
  Boolean Holding = false;
  Boolean OwnManagerOnly = false;
  Boolean TakesPress = false;
  std::vector<Boolean> PressesInActiveBar;  // the already-selected flag of each
  Integer ControlClicks = 0;
};

class THoldingButtonControl : public TdxBarButtonControl {
  ORV_CLASS(THoldingButtonControl, TdxBarButtonControl)
 public:
  using TdxBarButtonControl::TdxBarButtonControl;
  THoldingButton* Button() { return static_cast<THoldingButton*>(GetItem()); }
  Boolean CanDeactivate() override { return !Button()->Holding || Button()->OwnManagerOnly; }
  Boolean CanDeactivateFor(TdxBarManager* manager) override {
    return CanDeactivate() && !(Button()->Holding && manager != GetBarManager());
  }
  void ClickInActiveBar(Boolean alreadySelected, Boolean& handled) override {
    Button()->PressesInActiveBar.push_back(alreadySelected);
    if (Button()->TakesPress) {
      handled = true;
      return;
    }
    inherited::ClickInActiveBar(alreadySelected, handled);
  }
  void ControlClick(Boolean byMouse) override {
    ++Button()->ControlClicks;
    inherited::ControlClick(byMouse);
  }
};

TClass THoldingButton::GetControlClass(Boolean) { return THoldingButtonControl::StaticClass(); }

class BarControlWindowTest : public BarFormTest {
 protected:
  BarControlWindowTest() : BarFormTest({100, 100, 480, 300}) {}

  void TearDown() override {
    if (Manager && Manager->IsCustomizing()) Manager->SetCustomizingMode(false);
    Run();
    BarFormTest::TearDown();
  }

  template <class T>
  T* NewItem(const AnsiString& caption) {
    auto* item = new T(Form.get());
    item->SetParentComponent(Manager);
    item->SetCaption(caption);
    return item;
  }
  // A docked toolbar: "File" (a sub item holding "Open" and a holding button "Keep"), the
  // holding button "Hold", then "Two" and "Three", "Three" beginning a group.
  void Build() {
    Manager->BeginUpdate();
    Bar = Manager->AddToolbar(false);
    Bar->SetCaption("Tools");
    Bar->SetOneOnRow(true);
    Bar->SetDockingStyle(dsTop);
    File = NewItem<TdxBarSubItem>("File");
    File->GetItemLinks()->AddItem(NewItem<TdxBarButton>("Open"));
    Keep = NewItem<THoldingButton>("Keep");
    File->GetItemLinks()->AddItem(Keep)->SetBeginGroup(true);
    Hold = NewItem<THoldingButton>("Hold");
    Bar->GetLinks()->AddItem(File);
    Bar->GetLinks()->AddItem(Hold);
    Bar->GetLinks()->AddItem(NewItem<TdxBarButton>("Two"));
    Bar->GetLinks()->AddItem(NewItem<TdxBarButton>("Three"))->SetBeginGroup(true);
    Bar->SetVisible(true);
    Manager->EndUpdate();
    Show();
    Run();
  }
  TCustomdxBarControl* Window() const { return Bar->GetControl(); }
  TdxBarItemLink* Link(Integer index) const { return Bar->GetLinks()->GetItem(index); }
  TdxBarItemControl* Control(Integer index) const { return Link(index)->GetControl(); }
  // "File"'s menu opened from the keyboard, the toolbar active.
  TdxBarSubMenuControl* OpenFile() {
    Window()->ActivateWithItem(Control(0));
    static_cast<TdxBarSubItemControl*>(Control(0))->DropDown(false);
    Run();
    return dynamic_cast<TdxBarSubMenuControl*>(File->GetItemLinks()->GetBarControl());
  }
  TPoint ScreenPoint(const TPoint& client) const {
    POINT p{client.X, client.Y};
    ClientToScreen(Window()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  void PressAndRelease(Integer index) {
    const TRect r = Link(index)->GetItemRect();
    const TPoint p = ScreenPoint(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown(0);
    Run();
    orv::headless::MouseUp(0);
    Run();
  }

  TdxBar* Bar = nullptr;
  TdxBarSubItem* File = nullptr;
  THoldingButton* Hold = nullptr;
  THoldingButton* Keep = nullptr;
};

// The manager leaving its form closes the open menus only when no selected control of the chain
// holds on to the input, in the toolbar or in the menu it opened.
TEST_F(BarControlWindowTest, TheFormDeactivatedClosesTheChainUnlessASelectedControlHoldsIt) {
  struct TCase {
    const char* Name;
    Boolean HoldInToolbar;  // "Hold" selected and holding, no menu open
    Boolean HoldInMenu;     // "File"'s menu open with "Keep" selected and holding
    Boolean Closes;
  };
  const TCase cases[] = {
      {"nothing holds, toolbar", false, false, true},
      {"selected control of the toolbar holds", true, false, false},
      {"selected control of the open menu holds", false, true, false},
  };
  Build();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Hold->Holding = c.HoldInToolbar;
    Keep->Holding = c.HoldInMenu;
    TdxBarSubMenuControl* menu = nullptr;
    if (c.HoldInMenu) {
      menu = OpenFile();
      ASSERT_NE(menu, nullptr);
      menu->SetSelectedItemControl(File->GetItemLinks()->GetItem(1)->GetControl());
    } else {
      Window()->ActivateWithItem(Control(1));
    }
    ASSERT_TRUE(Window()->IsActive());
    EXPECT_EQ(Window()->CanDeactivateChain(), c.Closes);
    Manager->UpdateFloatingBarsActivation(false, true);
    Run();
    EXPECT_EQ(Window()->IsActive(), !c.Closes);
    if (c.HoldInMenu) {
      EXPECT_EQ(File->GetItemLinks()->GetBarControl(), menu);
    }
    // Let go, the next deactivation closes everything.
    Hold->Holding = Keep->Holding = false;
    Manager->UpdateFloatingBarsActivation(false, true);
    Run();
    EXPECT_FALSE(Window()->IsActive());
    EXPECT_EQ(File->GetItemLinks()->GetBarControl(), nullptr);
  }
}

// A mouse message for a window of some manager: the active window's selected control decides,
// unless the bars are customized and the message is for a window of the customization form's
// own manager other than this window.
TEST_F(BarControlWindowTest, AcceptsMouseMessageAsksTheSelectedControlForThatManager) {
  Build();
  std::unique_ptr<TForm, orv::FreeDeleter> other(new TForm(nullptr));
  auto* otherManager = new TdxBarManager(other.get());
  HWND somewhere = Form->GetHandle();
  // Nothing selected, a control that lets go, one that holds for every manager, and one that
  // holds only against other managers.
  EXPECT_TRUE(Window()->AcceptsMouseMessage(otherManager, somewhere));
  Window()->ActivateWithItem(Control(1));
  EXPECT_TRUE(Window()->AcceptsMouseMessage(otherManager, somewhere));
  Hold->Holding = true;
  EXPECT_FALSE(Window()->AcceptsMouseMessage(Manager, somewhere));
  EXPECT_FALSE(Window()->AcceptsMouseMessage(otherManager, somewhere));
  Hold->OwnManagerOnly = true;
  EXPECT_TRUE(Window()->AcceptsMouseMessage(Manager, somewhere));
  EXPECT_FALSE(Window()->AcceptsMouseMessage(otherManager, somewhere));
  Hold->OwnManagerOnly = false;
  Window()->Deactivate();

  // Customizing: a manager owned by the customization form gets its messages, except those for
  // the active window itself.
  Manager->SetCustomizingMode(true);
  Run();
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  ASSERT_NE(form, nullptr);
  auto* formManager = new TdxBarManager(form);
  Window()->ActivateWithItem(Control(1));
  ASSERT_EQ(Window()->GetSelectedItemControl(), Control(1));
  EXPECT_TRUE(Window()->AcceptsMouseMessage(formManager, form->GetHandle()));
  EXPECT_FALSE(Window()->AcceptsMouseMessage(formManager, Window()->GetHandle()));
  EXPECT_FALSE(Window()->AcceptsMouseMessage(otherManager, form->GetHandle()));
  Hold->Holding = false;
  Window()->Deactivate();
  other.reset();
}

// While the bars are customized their form waits, and a press on the toolbar reaches it through
// the bars' hook only when the toolbar accepts it: not while its selected control holds on to
// the input.
TEST_F(BarControlWindowTest, APressOnACustomizedToolbarWaitsWhileItsSelectedControlHoldsTheInput) {
  Build();
  Manager->SetCustomizingMode(true);
  Run();
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  ASSERT_NE(form, nullptr);
  form->SetBounds(600, 500, form->GetWidth(), form->GetHeight());
  Run();
  ASSERT_FALSE(IsWindowEnabled(Form->GetHandle()));
  PressAndRelease(1);
  ASSERT_EQ(Window()->GetSelectedLink(), Link(1));
  Hold->Holding = true;
  PressAndRelease(2);
  EXPECT_EQ(Window()->GetSelectedLink(), Link(1));
  Hold->Holding = false;
  PressAndRelease(2);
  EXPECT_EQ(Window()->GetSelectedLink(), Link(2));
}

// A press on a control of a toolbar: the control sees it first (selected already, by the
// pointer resting on it) and may take it, in which case it is not clicked.
TEST_F(BarControlWindowTest, APressOnAnActiveToolbarGoesToTheControlFirst) {
  Build();
  PressAndRelease(1);
  EXPECT_EQ(Hold->PressesInActiveBar, (std::vector<Boolean>{true}));
  EXPECT_EQ(Hold->ControlClicks, 1);
  Hold->TakesPress = true;
  PressAndRelease(1);
  EXPECT_EQ(Hold->PressesInActiveBar, (std::vector<Boolean>{true, true}));
  EXPECT_EQ(Hold->ControlClicks, 1);
}

// The drop place of a dragged item on a toolbar: the half of a link, the half of the separator
// in front of a link that begins a group, and the room after the row's last link.
TEST_F(BarControlWindowTest, ItemLinkAtPosOnAToolbar) {
  Build();
  Manager->SetCustomizingMode(true);
  Run();
  const TRect two = Link(2)->GetItemRect();
  const TRect three = Link(3)->GetItemRect();
  TRect separator;
  ASSERT_TRUE(Window()->GetItemSeparatorRect(Control(3), separator));
  ASSERT_EQ(separator.Right, three.Left);
  ASSERT_GT(separator.Width(), 1);
  const Integer y = (two.Top + two.Bottom) / 2;
  struct TCase {
    const char* Name;
    TPoint Point;
    Integer Link;  // -1: none
    Boolean Before, OnSeparator;
  };
  const TCase cases[] = {
      {"left half of Two", {two.Left + 1, y}, 2, true, false},
      {"right half of Two", {two.Right - 2, y}, 2, false, false},
      {"separator, first half", {separator.Left, y}, 3, true, true},
      {"separator, second half", {separator.Right - 1, y}, 3, false, true},
      {"after the last link", {three.Right + 5, y}, 3, false, false},
      {"outside the window", {-5, y}, -1, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBarItemLink* link = nullptr;
    Boolean vertical = true, before = false, onSeparator = false;
    const Boolean hit = Window()->ItemLinkAtPos(c.Point, link, vertical, before, onSeparator);
    EXPECT_EQ(hit, c.Link >= 0);
    EXPECT_EQ(link, c.Link >= 0 ? Link(c.Link) : nullptr);
    if (!hit) continue;
    EXPECT_FALSE(vertical);
    EXPECT_EQ(before, c.Before);
    EXPECT_EQ(onSeparator, c.OnSeparator);
  }
}

// In a menu the links lie one under the other: the halves are upper and lower, and the group
// gap above a link belongs to it.
TEST_F(BarControlWindowTest, ItemLinkAtPosInAMenu) {
  Build();
  TdxBarSubMenuControl* menu = OpenFile();
  ASSERT_NE(menu, nullptr);
  const TRect open = File->GetItemLinks()->GetItem(0)->GetItemRect();
  const TRect keep = File->GetItemLinks()->GetItem(1)->GetItemRect();
  ASSERT_GT(keep.Top, open.Bottom + 1);
  const Integer x = (open.Left + open.Right) / 2;
  struct TCase {
    const char* Name;
    Integer Y;
    Integer Link;
    Boolean Before, OnSeparator;
  };
  const TCase cases[] = {
      {"upper half of Open", open.Top + 1, 0, true, false},
      {"lower half of Open", open.Bottom - 1, 0, false, false},
      {"gap, upper half", open.Bottom, 1, true, true},
      {"gap, lower half", keep.Top - 1, 1, false, true},
      {"upper half of Keep", keep.Top, 1, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBarItemLink* link = nullptr;
    Boolean vertical = false, before = false, onSeparator = false;
    ASSERT_TRUE(menu->ItemLinkAtPos(TPoint{x, c.Y}, link, vertical, before, onSeparator));
    EXPECT_EQ(link, File->GetItemLinks()->GetItem(c.Link));
    EXPECT_TRUE(vertical);
    EXPECT_EQ(before, c.Before);
    EXPECT_EQ(onSeparator, c.OnSeparator);
  }
  Window()->Close();
  Run();
}

// Mouse input goes only to the windows of the active chain; a popup (the "More Buttons" popup of
// a toolbar's mark) starts a chain of its own, which the toolbar under it is not part of, while
// a menu opened from a toolbar keeps the toolbar in its chain.
TEST_F(BarControlWindowTest, APopupEndsTheActiveChainAtTheWindowItWasOpenedFrom) {
  Manager->SetStyle(bmsOffice11);
  Build();
  auto* toolbar = dynamic_cast<TdxBarControl*>(Window());
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(toolbar->IsInActiveChain());  // nothing active
  TdxBarSubMenuControl* menu = OpenFile();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsActive());
  EXPECT_TRUE(menu->IsInActiveChain());
  EXPECT_TRUE(toolbar->IsInActiveChain());
  Window()->Close();
  Run();
  ASSERT_TRUE(toolbar->IsMarkVisible());
  toolbar->SetMarkState(2);
  Run();
  TdxBarQuickControl* popup = toolbar->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->GetParentBarControl(), toolbar);
  ASSERT_GT(popup->GetViewInfoCount(), 0);
  popup->ActivateWithItem(popup->GetViewInfoControl(0));
  ASSERT_TRUE(popup->IsActive());
  EXPECT_TRUE(popup->IsInActiveChain());
  EXPECT_FALSE(toolbar->IsInActiveChain());
  // A move over the toolbar meanwhile is not its own: nothing there lights up.
  const TRect two = Link(2)->GetItemRect();
  SendMessage(toolbar->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM((two.Left + two.Right) / 2, (two.Top + two.Bottom) / 2));
  EXPECT_NE(toolbar->GetSelectedLink(), Link(2));
  popup->Close();
  Run();
}

// A press and release on the toolbar under its active "More Buttons" popup are not the toolbar's
// either: the button under the pointer does not run and the toolbar does not take the keyboard.
TEST_F(BarControlWindowTest, APressOnAToolbarOutsideTheActiveChainIsDropped) {
  Manager->SetStyle(bmsOffice11);
  Build();
  auto* toolbar = dynamic_cast<TdxBarControl*>(Window());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(toolbar->IsMarkVisible());
  toolbar->SetMarkState(2);
  Run();
  TdxBarQuickControl* popup = toolbar->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  ASSERT_GT(popup->GetViewInfoCount(), 0);
  popup->ActivateWithItem(popup->GetViewInfoControl(0));
  ASSERT_TRUE(popup->IsActive());
  ASSERT_FALSE(toolbar->IsInActiveChain());
  PressAndRelease(1);
  EXPECT_EQ(Hold->ControlClicks, 0);
  EXPECT_FALSE(toolbar->IsActive());
  EXPECT_NE(toolbar->GetSelectedLink(), Link(1));
  ASSERT_TRUE(TCustomdxBarControl::IsAlive(popup));
  EXPECT_TRUE(popup->IsActive());
  popup->Close();
  Run();
}

// The keyboard's hold on the main menu ends with the Escape that leaves it: a "More Buttons"
// popup of another toolbar activated afterwards is no window the keyboard took, and a press on
// the toolbar under it is dropped as ever, the popup staying active.
TEST_F(BarControlWindowTest, APressOutsideTheActiveChainIsDroppedAfterTheKeyboardLeftTheMainMenu) {
  Manager->SetStyle(bmsOffice11);
  Build();
  Manager->BeginUpdate();
  TdxBar* mainMenu = Manager->AddToolbar(true);
  auto* program = NewItem<TdxBarSubItem>("&Program");
  program->GetItemLinks()->AddItem(NewItem<TdxBarButton>("Quit"));
  mainMenu->GetLinks()->AddItem(program);
  mainMenu->SetVisible(true);
  Manager->EndUpdate();
  Run();
  ASSERT_NE(mainMenu->GetControl(), nullptr);
  auto* toolbar = dynamic_cast<TdxBarControl*>(Window());
  ASSERT_NE(toolbar, nullptr);
  orv::headless::PressKey(VK_F10);
  Run();
  ASSERT_TRUE(mainMenu->GetControl()->IsActive());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(mainMenu->GetControl()->IsActive());
  ASSERT_TRUE(toolbar->IsMarkVisible());
  toolbar->SetMarkState(2);
  Run();
  TdxBarQuickControl* popup = toolbar->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  ASSERT_GT(popup->GetViewInfoCount(), 0);
  popup->ActivateWithItem(popup->GetViewInfoControl(0));
  ASSERT_TRUE(popup->IsActive());
  PressAndRelease(1);
  EXPECT_EQ(Hold->ControlClicks, 0);
  EXPECT_FALSE(toolbar->IsActive());
  ASSERT_TRUE(TCustomdxBarControl::IsAlive(popup));
  EXPECT_TRUE(popup->IsActive());
  popup->Close();
  Run();
}

}  // namespace
