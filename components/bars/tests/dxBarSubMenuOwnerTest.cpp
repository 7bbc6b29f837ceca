// A menu and what owns its links. A sub item or a popup menu with a BarSize gets a band of that
// width along the menu's left edge, which it paints itself (OnPaintBar); while the form is
// designed the band shows as a gradient instead. The menu's view info lists the controls in view
// and the group lines in front of those that begin a group, none at the top of the list.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarPopupMenuEd.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace submenu_owner_test {

const char* const kBandForm = R"(object FBand: TForm
  Left = 60
  Top = 60
  Caption = 'Band'
  ClientHeight = 240
  ClientWidth = 360
  object dxBarManager1: TdxBarManager
    Style = bmsFlat
    object dxBarManager1Bar1: TdxBar
      Caption = 'Main'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'sbFile'
        end>
      Row = 0
      Visible = True
    end
    object bOpen: TdxBarButton
      Caption = 'Open'
    end
    object bSave: TdxBarButton
      Caption = 'Save'
    end
    object bClose: TdxBarButton
      Caption = 'Close'
    end
    object sbFile: TdxBarSubItem
      Caption = 'File'
      BarSize = 18
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bOpen'
        end
        item
          Visible = True
          ItemName = 'bSave'
        end
        item
          BeginGroup = True
          Visible = True
          ItemName = 'bClose'
        end>
    end
  end
  object pmBand: TdxBarPopupMenu
    BarManager = dxBarManager1
    BarSize = 12
    ItemLinks = <
      item
        Visible = True
        ItemName = 'bOpen'
      end
      item
        BeginGroup = True
        Visible = True
        ItemName = 'bSave'
      end>
  end
end
)";

// Where an owner was asked to paint its band, and the band painted in one colour.
struct TBandLog {
  std::vector<TRect> Rects;
  void Paint(TObject*, TCanvas* canvas, const TRect& rect) {
    Rects.push_back(rect);
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(rect);
  }
};

std::uint32_t ClientColorAt(TCustomdxBarControl* window, Integer x, Integer y) {
  const orv::TSurface surface = orv::headless::CaptureClient(window->GetHandle());
  return orv::PixelToColor(surface.Pixel(x, y));
}

class BarSubMenuOwnerTest : public orv::test::HeadlessFormTest {
 protected:
  BarSubMenuOwnerTest() : HeadlessFormTest({60, 60, 360, 240}) {}
  void SetUp() override {
    HeadlessFormTest::SetUp();
    ResetBarServices();
  }
  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    Run();
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }
  void Load() {
    Manager = ShowFormFromText(Form.get(), kBandForm);
    ASSERT_NE(Manager, nullptr);
    File = dynamic_cast<TdxBarSubItem*>(Form->FindComponent("sbFile"));
    Popup = dynamic_cast<TdxBarPopupMenu*>(Form->FindComponent("pmBand"));
    ASSERT_NE(File, nullptr);
    ASSERT_NE(Popup, nullptr);
  }
  // Clicks "File" on the main menu; its menu.
  TdxBarSubMenuControl* OpenFile() {
    TdxBarItemLink* link = Manager->GetMainMenuBar()->GetLinks()->GetItem(0);
    const TRect r = link->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(link->GetBarControl()->GetHandle(), &p);
    orv::headless::Click(p.X, p.Y);
    Run();
    return dynamic_cast<TdxBarSubMenuControl*>(File->GetItemLinks()->GetBarControl());
  }

  TdxBarManager* Manager = nullptr;
  TdxBarSubItem* File = nullptr;
  TdxBarPopupMenu* Popup = nullptr;
};

}  // namespace submenu_owner_test

using submenu_owner_test::BarSubMenuOwnerTest;

// The sub item read with BarSize 18 and the popup menu with 12: each menu lays its items out
// beside a band that wide, and the owner paints the band over the whole height of the items.
TEST_F(BarSubMenuOwnerTest, TheOwnerGetsABandOfItsBarSizeAndPaintsIt) {
  Load();
  submenu_owner_test::TBandLog fileLog, popupLog;
  File->SetOnPaintBar(TdxBarPaintSubMenuBarEvent(&fileLog, &submenu_owner_test::TBandLog::Paint));
  Popup->SetOnPaintBar(TdxBarPaintSubMenuBarEvent(&popupLog, &submenu_owner_test::TBandLog::Paint));

  struct TCase {
    const char* Name;
    Integer BarSize;
    submenu_owner_test::TBandLog* Log;
  };
  // The popup menu first: Escape closes it for good, and the sub item's menu is left open.
  for (const TCase& c : {TCase{"popup menu", 12, &popupLog}, TCase{"sub item", 18, &fileLog}}) {
    SCOPED_TRACE(c.Name);
    TdxBarSubMenuControl* menu = nullptr;
    if (c.Log == &fileLog) {
      menu = OpenFile();
    } else {
      Popup->PopupEx(120, 120, 0, 0, false, nullptr, false, nullptr);
      Run();
      menu = Popup->GetSubMenuControl();
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetBandSize(), c.BarSize);
    const TRect items = menu->GetItemsRect();
    ASSERT_FALSE(c.Log->Rects.empty());
    EXPECT_EQ(c.Log->Rects.back(), (TRect{items.Left - c.BarSize, items.Top, items.Left, items.Bottom}));
    // The first item starts right of the band, which shows the owner's colour.
    TdxBarItemLink* first = menu->GetItemLinks()->GetVisibleItem(0);
    EXPECT_EQ(first->GetItemRect().Left, items.Left);
    EXPECT_EQ(submenu_owner_test::ClientColorAt(menu, items.Left - c.BarSize / 2, items.Top + 2),
              std::uint32_t(ColorToRGB(clRed)));
    if (c.Log == &popupLog) {
      orv::headless::KeyDown(VK_ESCAPE);
      orv::headless::KeyUp(VK_ESCAPE);
      Run();
      EXPECT_FALSE(Popup->IsShown());
    }
  }
}

// While the form is designed, the submenu editor shows the sub item's menu with the band as a
// gradient from black at the top to blue at the bottom; the program's painting does not run.
TEST_F(BarSubMenuOwnerTest, WhileDesigningTheBandIsAGradientFromBlackToBlue) {
  Load();
  submenu_owner_test::TBandLog log;
  File->SetOnPaintBar(TdxBarPaintSubMenuBarEvent(&log, &submenu_owner_test::TBandLog::Paint));
  IncludeComponentState(Manager, TComponentState{csDesigning});
  ShowSubMenuEditor(File->GetItemLinks());
  Run();
  TdxBarSubMenuEditor* editor = GetSubMenuEditor();
  ASSERT_NE(editor, nullptr);
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(editor->GetSubMenuControl());
  ASSERT_NE(menu, nullptr);
  const TRect items = menu->GetItemsRect();
  const Integer x = items.Left - 9;
  const std::uint32_t top = submenu_owner_test::ClientColorAt(menu, x, items.Top);
  const std::uint32_t bottom = submenu_owner_test::ClientColorAt(menu, x, items.Bottom - 1);
  EXPECT_TRUE(log.Rects.empty());
  // Black, with no red or green anywhere down the band; blue grows to the bottom.
  EXPECT_LT(top, 0x100000u);
  EXPECT_EQ(bottom & 0xFFFF, 0u);
  EXPECT_GT(bottom >> 16, 0xE0u);
  EXPECT_EQ(submenu_owner_test::ClientColorAt(menu, x, (items.Top + items.Bottom) / 2) & 0xFFFF, 0u);
  if (GetSubMenuEditor()) GetSubMenuEditor()->Close();
  Run();
  ExcludeComponentState(Manager, TComponentState{csDesigning});
}

// The menu's view info: the three items in view, and one group line, in front of "Close"; the
// top item never has one. Its rectangle lies in the gap between "Save" and "Close".
TEST_F(BarSubMenuOwnerTest, TheViewInfoListsTheItemsInViewAndTheGroupLines) {
  Load();
  TdxBarSubMenuControl* menu = OpenFile();
  ASSERT_NE(menu, nullptr);
  TdxBarSubMenuControlViewInfo* info = menu->GetViewInfo();
  ASSERT_NE(info, nullptr);
  TdxBarItemLinks* links = File->GetItemLinks();
  ASSERT_EQ(info->GetItemControlCount(), 3);
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(info->GetItemControl(i), links->GetItem(i)->GetControl());
  ASSERT_EQ(info->GetSeparatorCount(), 1);
  EXPECT_EQ(info->GetSeparator(0).Control, links->GetItem(2)->GetControl());
  const TRect line = info->GetSeparator(0).Bounds;
  EXPECT_GE(line.Top, links->GetItem(1)->GetItemRect().Bottom);
  EXPECT_LE(line.Bottom, links->GetItem(2)->GetItemRect().Top);
  EXPECT_EQ(links->GetItem(2)->GetControl()->GetViewInfo()->GetBounds(), links->GetItem(2)->GetItemRect());

  // The group begins at the top of the list: no line there.
  links->GetItem(0)->SetBeginGroup(true);
  Run();
  menu = dynamic_cast<TdxBarSubMenuControl*>(links->GetBarControl());
  ASSERT_NE(menu, nullptr);
  menu->Repaint();
  Run();
  info = menu->GetViewInfo();
  ASSERT_EQ(info->GetSeparatorCount(), 1);
  EXPECT_EQ(info->GetSeparator(0).Control, links->GetItem(2)->GetControl());
}

// A sub item of another form's manager merged into the main menu opens its menu as one of the main
// menu's: drawn by the main menu's manager and owned by the window that shows the main menu, not
// by the other form, which may never show.
TEST_F(BarSubMenuOwnerTest, AMergedSubItemsMenuBelongsToTheMenuItIsShownOn) {
  Load();
  orv::test::Owned<TForm> child(new TForm(nullptr));
  auto* childManager = NewTestBarManager(child.get());
  childManager->SetStyle(bmsStandard);
  TdxBar* childBar = childManager->AddToolbar(false);
  auto* tools = new TdxBarSubItem(child.get());
  tools->SetParentComponent(childManager);
  tools->SetCaption("Tools");
  auto* measure = new TdxBarButton(child.get());
  measure->SetParentComponent(childManager);
  measure->SetCaption("Measure");
  tools->GetItemLinks()->AddItem(measure);
  childBar->GetLinks()->AddItem(tools);
  TdxBar* mainMenu = Manager->GetMainMenuBar();
  mainMenu->Merge(childBar);
  Run();
  ASSERT_EQ(mainMenu->GetLinks()->GetCount(), 2);

  TdxBarItemLink* link = mainMenu->GetLinks()->GetItem(1);
  const TRect r = link->GetItemRect();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(link->GetBarControl()->GetHandle(), &p);
  orv::headless::Click(p.X, p.Y);
  Run();
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(tools->GetItemLinks()->GetBarControl());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetOwnerBarManager(), Manager);
  EXPECT_EQ(GetWindow(menu->GetHandle(), GW_OWNER), Form->GetHandle());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  mainMenu->UnMerge(childBar);
}
