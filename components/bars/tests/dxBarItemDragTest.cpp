// Items dragged while the bars are customized, step by step with the mouse: over a sub item its
// menu opens and takes the item, a toolbar that may not be customized refuses it, and the menus
// opened on the way close when the item lands on a toolbar.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarPopupMenuEd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

const char* const kDragForm = R"(object FDrag: TForm
  Left = 40
  Top = 40
  Caption = 'Drag'
  ClientHeight = 220
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'File'
      'Help')
    Categories.ItemsVisibles = (
      2
      2)
    Categories.Visibles = (
      True
      True)
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
      Caption = 'Main menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bHelp'
        end
        item
          Visible = True
          ItemName = 'sFile'
        end>
      Row = 0
      Visible = True
      WholeRow = True
    end
    object dxBarManager1Bar2: TdxBar
      Caption = 'Standard'
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bNew'
        end
        item
          Visible = True
          ItemName = 'bOpen'
        end>
      Row = 1
      Visible = True
    end
    object dxBarManager1Bar3: TdxBar
      AllowCustomizing = False
      Caption = 'Locked'
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bHelp'
        end>
      Row = 2
      Visible = True
    end
    object sFile: TdxBarSubItem
      Caption = '&File'
      Category = 0
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bNew'
        end
        item
          Visible = True
          ItemName = 'bOpen'
        end>
    end
    object bNew: TdxBarButton
      Caption = '&New'
      Category = 0
    end
    object bOpen: TdxBarButton
      Caption = '&Open'
      Category = 0
    end
    object bSave: TdxBarButton
      Caption = '&Save'
      Category = 0
    end
    object bHelp: TdxBarButton
      Caption = '&Help and what is new'
      Category = 0
    end
  end
end
)";

// What the drag showed at one step, seen while its loop waited for the next mouse move.
struct TDragStepSeen {
  Boolean Dragging = false;
  TdxBarDragState State = dsNoneDrag;
  TCustomdxBarControl* Target = nullptr;
  Boolean MarkShown = false;
  HCURSOR Cursor = nullptr;
  // The bar window the sub item's menu is (nil while it is closed).
  TCustomdxBarControl* Menu = nullptr;
  Boolean MenuVisible = false;
  Boolean MenuScrolling = false;
};

class BarItemDragStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kDragForm);
    ASSERT_NE(Manager, nullptr);
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    CustomizationForm = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
    ASSERT_NE(CustomizationForm, nullptr);
    CustomizationForm->ShowCommandsPage();
    // Beside the window of the bars, not over it.
    CustomizationForm->SetBounds(560, 300, CustomizationForm->GetWidth(), CustomizationForm->GetHeight());
    orv::headless::ProcessMessages();
    MainMenu = Manager->GetBar(0)->GetLinks();
    Standard = Manager->GetBar(1)->GetLinks();
    Locked = Manager->GetBar(2)->GetLinks();
    FileLinks = Item("sFile")->GetItemLinks();
    ASSERT_NE(FileLinks, nullptr);
  }
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    if (Manager) Manager->SetCustomizingMode(false);
    Form.reset();
    orv::headless::Reset();
  }

  TdxBarItem* Item(const char* name) { return Manager->GetItemByName(name); }
  static std::string Names(TdxBarItemLinks* links) {
    std::string names;
    for (Integer i = 0; i < links->GetCount(); ++i) names += links->GetItem(i)->GetItem()->GetName() + "|";
    return names;
  }
  // The screen point at a fraction of a link's rectangle (0.5, 0.5: its centre).
  static TPoint At(TdxBarItemLink* link, double x = 0.5, double y = 0.5) {
    const TRect r = link->GetItemRect();
    POINT p{r.Left + Integer((r.Right - r.Left) * x), r.Top + Integer((r.Bottom - r.Top) * y)};
    ClientToScreen(link->GetOwnerLinks()->GetBarControl()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  TPoint CommandRow(const char* name) {
    TListBox* commands = CustomizationForm->GetCommandsListBox();
    const Integer row = commands->GetItems()->IndexOfObject(Item(name));
    const TRect r = commands->ItemRect(row);
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(commands->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }

  // Presses at `from`, starts the drag and then, each time the drag's loop waits, notes what it
  // shows and goes to the next point (a function, as windows open on the way); released at the
  // last one. Returns what was seen at each point.
  std::vector<TDragStepSeen> Drag(const TPoint& from, const std::vector<std::function<TPoint()>>& path) {
    std::vector<TDragStepSeen> seen;
    size_t next = 0;
    PressAndDrag(from, [&] {
      TdxBarDragInfo* drag = GetActiveBarDrag();
      if (next > 0 && seen.size() < next) {
        TDragStepSeen step;
        step.Dragging = drag != nullptr;
        if (drag) {
          step.State = drag->GetState();
          step.Target = drag->GetTargetControl();
          step.MarkShown = drag->IsMarkShown();
        }
        step.Cursor = GetCursor();
        step.Menu = FileLinks->GetBarControl();
        step.MenuVisible = step.Menu && step.Menu->HandleAllocated() && IsWindowVisible(step.Menu->GetHandle());
        auto* menu = dynamic_cast<TdxBarSubMenuControl*>(step.Menu);
        step.MenuScrolling = menu && menu->IsScrolling();
        seen.push_back(step);
      }
      if (!drag) return false;
      if (next < path.size()) {
        const TPoint p = path[next++]();
        orv::headless::MouseMove(p.X, p.Y);
      } else {
        orv::headless::MouseUp();
      }
      return true;
    });
    return seen;
  }

  // Presses at `from` and moves on far enough to start a drag, with `onIdle` run each time a loop
  // waits for input, until the press is done with.
  static void PressAndDrag(const TPoint& from, std::function<bool()> onIdle) {
    orv::headless::SetIdleHandler(std::move(onIdle));
    orv::headless::MouseMove(from.X, from.Y);
    orv::headless::MouseDown();
    orv::headless::MouseMove(from.X, from.Y + 5);
    orv::headless::ProcessMessages();
    orv::headless::SetIdleHandler(nullptr);
  }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TdxBarManager* Manager = nullptr;
  TdxBarCustomizationForm* CustomizationForm = nullptr;
  TdxBarItemLinks* MainMenu = nullptr;
  TdxBarItemLinks* Standard = nullptr;
  TdxBarItemLinks* Locked = nullptr;
  TdxBarItemLinks* FileLinks = nullptr;
};

TEST_F(BarItemDragStepsTest, ACommandOverASubItemOpensItsMenuAndDropsIntoIt) {
  ASSERT_EQ(FileLinks->GetBarControl(), nullptr);
  TCustomdxBarControl* mainMenu = MainMenu->GetBarControl();
  const std::vector<TDragStepSeen> seen = Drag(CommandRow("bSave"), {
      [&] { return At(MainMenu->GetItem(1)); },
      // The lower half of Open in the menu that opened: after it.
      [&] { return At(FileLinks->GetItem(1), 0.5, 0.8); },
  });
  ASSERT_EQ(seen.size(), 2u);
  // Over the sub item on the main menu its menu opens at once.
  EXPECT_EQ(seen[0].Target, mainMenu);
  EXPECT_EQ(seen[0].State, dsCopy);
  EXPECT_TRUE(seen[0].MenuVisible);
  // In the menu the mark shows where the command would land.
  EXPECT_EQ(seen[1].Target, seen[0].Menu);
  EXPECT_EQ(seen[1].State, dsCopy);
  EXPECT_TRUE(seen[1].MarkShown);
  EXPECT_EQ(seen[1].Cursor, Screen->GetCursors(dxBarDragCopyCursor));

  EXPECT_EQ(GetActiveBarDrag(), nullptr);
  EXPECT_EQ(Names(FileLinks), "bNew|bOpen|bSave|");
  EXPECT_EQ(Names(Standard), "bNew|bOpen|");
  // The menu stays open with the new link selected in it.
  TCustomdxBarControl* menu = FileLinks->GetBarControl();
  ASSERT_EQ(menu, seen[1].Menu);
  EXPECT_TRUE(IsWindowVisible(menu->GetHandle()));
  EXPECT_EQ(menu->GetSelectedLink(), FileLinks->GetItem(2));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BarItemDragStepsTest, DroppedOnAToolbarTheMenuOpenedOnTheWayClosesAndTheToolbarTakesOver) {
  TCustomdxBarControl* standard = Standard->GetBarControl();
  const std::vector<TDragStepSeen> seen = Drag(CommandRow("bSave"), {
      [&] { return At(MainMenu->GetItem(1)); },
      [&] { return At(FileLinks->GetItem(0)); },
      [&] { return At(Standard->GetItem(1), 0.9); },
  });
  ASSERT_EQ(seen.size(), 3u);
  ASSERT_NE(seen[1].Menu, nullptr);
  EXPECT_EQ(seen[1].Target, seen[1].Menu);
  // Over a plain button of another toolbar the menu stays open until the drop.
  EXPECT_EQ(seen[2].Target, standard);
  EXPECT_EQ(seen[2].State, dsCopy);
  EXPECT_EQ(seen[2].Menu, seen[1].Menu);

  EXPECT_EQ(Names(Standard), "bNew|bOpen|bSave|");
  EXPECT_EQ(Names(FileLinks), "bNew|bOpen|");
  EXPECT_EQ(FileLinks->GetBarControl(), nullptr);
  EXPECT_TRUE(standard->IsActive());
  EXPECT_EQ(standard->GetSelectedLink(), Standard->GetItem(2));
}

TEST_F(BarItemDragStepsTest, AMenuScrollsUnderTheDragAndTakesNoDropOnItsArrow) {
  // Too many entries for the screen: the menu shows scroll arrows.
  for (Integer i = 0; i < 80; ++i) FileLinks->AddItem(Item("bSave"));
  RECT menuRect{};
  const std::vector<TDragStepSeen> seen = Drag(CommandRow("bHelp"), {
      [&] { return At(MainMenu->GetItem(1)); },
      [&] {
        GetWindowRect(FileLinks->GetBarControl()->GetHandle(), &menuRect);
        // On the arrow at the bottom of the menu.
        return TPoint{(menuRect.Left + menuRect.Right) / 2, menuRect.Bottom - 6};
      },
      [&] { return At(FileLinks->GetItem(0), 0.5, 0.2); },
  });
  ASSERT_EQ(seen.size(), 3u);
  ASSERT_NE(seen[1].Menu, nullptr);
  EXPECT_EQ(seen[1].Target, seen[1].Menu);
  // Hovering the arrow under the drag scrolls the menu, as the mouse alone does.
  EXPECT_TRUE(seen[1].MenuScrolling);
  EXPECT_EQ(seen[1].State, dsNoDrop);
  EXPECT_EQ(seen[1].Cursor, Screen->GetCursors(dxBarDragNoDropCursor));
  // Back over an entry the drop is taken again.
  EXPECT_EQ(seen[2].State, dsCopy);
  EXPECT_FALSE(seen[2].MenuScrolling);
  EXPECT_EQ(FileLinks->GetItem(0)->GetItem(), Item("bHelp"));
  EXPECT_EQ(FileLinks->GetCount(), 83);
}

TEST_F(BarItemDragStepsTest, AToolbarThatMayNotBeCustomizedRefusesTheItemAndNothingLandsOutsideTheBars) {
  const std::vector<TDragStepSeen> seen = Drag(CommandRow("bSave"), {
      [&] { return At(Locked->GetItem(0)); },
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Target, nullptr);
  EXPECT_EQ(seen[0].State, dsNoDrop);
  EXPECT_FALSE(seen[0].MarkShown);
  EXPECT_EQ(seen[0].Cursor, Screen->GetCursors(dxBarDragNoDropCursor));
  EXPECT_EQ(Names(Locked), "bHelp|");

  // Released outside any window of the bars, the command lands nowhere.
  const std::vector<TDragStepSeen> outside = Drag(CommandRow("bSave"), {[] { return TPoint{5, 5}; }});
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].State, dsNoDrop);
  EXPECT_EQ(Names(MainMenu), "bHelp|sFile|");
  EXPECT_EQ(Names(Standard), "bNew|bOpen|");
  EXPECT_EQ(Names(Locked), "bHelp|");
  EXPECT_EQ(Names(FileLinks), "bNew|bOpen|");

  // Its own links cannot be dragged off it either: a press there starts no drag.
  const TPoint help = At(Locked->GetItem(0));
  orv::headless::MouseMove(help.X, help.Y);
  orv::headless::MouseDown();
  orv::headless::MouseMove(help.X, help.Y + 8);
  orv::headless::MouseMove(5, 5);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(Names(Locked), "bHelp|");
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BarItemDragStepsTest, ASubItemDraggedOverItselfKeepsItsMenuClosed) {
  const std::vector<TDragStepSeen> seen = Drag(CommandRow("sFile"), {
      [&] { return At(MainMenu->GetItem(1)); },
      [&] { return At(MainMenu->GetItem(0), 0.2); },
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].State, dsCopy);
  EXPECT_EQ(seen[0].Menu, nullptr);
  EXPECT_EQ(Names(MainMenu), "sFile|bHelp|sFile|");
  EXPECT_EQ(FileLinks->GetBarControl(), nullptr);
}

// Two forms of the program that the program made owners of each other (the owner set after their
// windows are made): a command dragged over one of them finds no bar there and goes on to land
// on a toolbar.
TEST_F(BarItemDragStepsTest, ACommandOverFormsThatOwnEachOtherFindsNoTargetAndDragsOn) {
  orv::test::Owned<TForm> first = orv::test::MakeHeadlessForm({60, 420, 150, 100});
  orv::test::Owned<TForm> second = orv::test::MakeHeadlessForm({250, 420, 150, 100});
  first->Show();
  second->Show();
  orv::headless::ProcessMessages();
  SetWindowLongPtr(first->GetHandle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(second->GetHandle()));
  SetWindowLongPtr(second->GetHandle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(first->GetHandle()));
  ASSERT_EQ(GetParent(first->GetHandle()), second->GetHandle());
  ASSERT_EQ(GetParent(second->GetHandle()), first->GetHandle());
  ASSERT_EQ(WindowFromPoint(POINT{135, 470}), first->GetHandle());

  const std::vector<TDragStepSeen> seen = Drag(CommandRow("bSave"), {
      [] { return TPoint{135, 470}; },
      [&] { return At(Standard->GetItem(1), 0.9); },
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Target, nullptr);
  EXPECT_EQ(seen[0].State, dsNoDrop);
  EXPECT_EQ(seen[1].Target, Standard->GetBarControl());
  EXPECT_EQ(seen[1].State, dsCopy);
  EXPECT_EQ(Names(Standard), "bNew|bOpen|bSave|");
}

// A drag over the submenu editor opens its closed menu for an item that menu can take, and leaves
// it closed for the sub item itself, which its own menu cannot hold.
TEST_F(BarItemDragStepsTest, OverTheSubmenuEditorOnlyAnItemItsMenuCanTakeOpensTheMenu) {
  ShowSubMenuEditor(FileLinks);
  orv::headless::ProcessMessages();
  TdxBarSubMenuEditor* editor = GetSubMenuEditor();
  ASSERT_NE(editor, nullptr);
  SendMessage(editor->GetHandle(), WM_NCLBUTTONDOWN, HTCLOSE, 0);
  orv::headless::ProcessMessages();
  ASSERT_EQ(FileLinks->GetBarControl(), nullptr);
  // The pointer reaches the editor's caption bar.
  const auto overEditor = [&] {
    return TPoint{editor->GetLeft() + 10,
                  editor->GetTop() + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  };
  struct {
    const char* Command;
    Boolean MenuOpens;
  } cases[] = {{"sFile", false}, {"bSave", true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.Command);
    const std::vector<TDragStepSeen> seen = Drag(CommandRow(c.Command), {overEditor});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].Dragging);
    EXPECT_EQ(seen[0].Menu != nullptr, c.MenuOpens);
    if (TCustomdxBarControl* menu = FileLinks->GetBarControl()) menu->HideControl();
    orv::headless::ProcessMessages();
  }
  EXPECT_EQ(Names(FileLinks), "bNew|bOpen|");
}

TEST_F(BarItemDragStepsTest, ALinkDraggedOutOfAMenuThatClosesOnTheWayMovesOntoTheToolbar) {
  // The sub item selected as by the mouse opens its menu at once while customizing.
  MainMenu->GetBarControl()->SelectItemControlByMouse(MainMenu->GetItem(1)->GetControl());
  orv::headless::ProcessMessages();
  ASSERT_NE(FileLinks->GetBarControl(), nullptr);
  const std::vector<TDragStepSeen> seen = Drag(At(FileLinks->GetItem(0)), {
      // Help on the main menu: the sub item selected there so far lets its menu go, although the
      // drag started in that menu.
      [&] { return At(MainMenu->GetItem(0)); },
      // Back over the sub item its menu opens again.
      [&] { return At(MainMenu->GetItem(1)); },
      [&] { return At(Standard->GetItem(1), 0.9); },
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Menu, nullptr);
  EXPECT_EQ(seen[0].State, dsMove);
  EXPECT_NE(seen[1].Menu, nullptr);
  EXPECT_TRUE(seen[1].MenuVisible);
  EXPECT_EQ(seen[2].State, dsMove);
  EXPECT_EQ(Names(Standard), "bNew|bOpen|bNew|");
  EXPECT_EQ(Names(FileLinks), "bOpen|");
  EXPECT_EQ(FileLinks->GetBarControl(), nullptr);
  EXPECT_EQ(GetActiveBarDrag(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BarItemDragStepsTest, WhileDesigningACommandDroppedOnACategoryRowMovesIntoThatCategory) {
  Manager->SetCustomizingMode(false);
  for (Integer i = 0; i < Form->GetComponentCount(); ++i)
    IncludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
  Manager->SetCustomizingMode(true);
  orv::headless::ProcessMessages();
  CustomizationForm = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  ASSERT_NE(CustomizationForm, nullptr);
  CustomizationForm->ShowCommandsPage();
  orv::headless::ProcessMessages();
  TListBox* categories = CustomizationForm->GetCategoriesListBox();
  ASSERT_EQ(categories->GetItems()->GetCount(), 2);
  auto row = [&](Integer index) {
    const TRect r = categories->ItemRect(index);
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(categories->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  };
  auto belowRows = [&] {
    const TRect r = categories->ItemRect(1);
    POINT p{(r.Left + r.Right) / 2, r.Bottom + 6};
    ClientToScreen(categories->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  };
  Integer selectedOverHelp = -1, selectedBelow = -1;
  const std::vector<TDragStepSeen> seen = Drag(CommandRow("bSave"), {
      [&] { return row(1); },
      [&] {
        selectedOverHelp = categories->GetItemIndex();
        return belowRows();
      },
      [&] {
        selectedBelow = categories->GetItemIndex();
        return row(1);
      },
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].State, dsIntoCategory);
  EXPECT_EQ(selectedOverHelp, 1);
  // Below the last row: nothing to drop on, and the command's own category is shown again.
  EXPECT_EQ(seen[1].State, dsNoDrop);
  EXPECT_EQ(selectedBelow, 0);
  EXPECT_EQ(seen[2].State, dsIntoCategory);
  EXPECT_EQ(Item("bSave")->GetCategory(), 1);
  EXPECT_EQ(Item("bOpen")->GetCategory(), 0);

  // Released below the rows the command stays where it is.
  const std::vector<TDragStepSeen> below = Drag(CommandRow("bOpen"), {belowRows});
  ASSERT_EQ(below.size(), 1u);
  EXPECT_EQ(below[0].State, dsNoDrop);
  EXPECT_EQ(Item("bOpen")->GetCategory(), 0);
  Manager->SetCustomizingMode(false);
  for (Integer i = 0; i < Form->GetComponentCount(); ++i)
    ExcludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
}



// A drop changes the target's links as one step: who listens to them hears one change, however
// many steps the drop takes (add, item, place, the moved link's removal); the manager's list of
// items hears nothing.
TEST_F(BarItemDragStepsTest, ADropChangesTheTargetLinksOnceAndTheItemListNotAtAll) {
  struct TDropNotices {
    Integer Items = 0;
    Integer Links = 0;
    void ItemsChanged(TcxComponentList*, TComponent*, orv::TComponentCollectionAction) { ++Items; }
    void LinksChanged(TObject*) { ++Links; }
  } notices;
  Manager->GetItemList()->SetOnComponentListChanged(TcxComponentListChangeEvent(&notices, &TDropNotices::ItemsChanged));
  Standard->SetOnChange(TNotifyEvent(&notices, &TDropNotices::LinksChanged));
  // A command between New and Open.
  Drag(CommandRow("bSave"), {[&] { return At(Standard->GetItem(1), 0.2); }});
  EXPECT_EQ(Names(Standard), "bNew|bSave|bOpen|");
  EXPECT_EQ(notices.Links, 1);
  EXPECT_EQ(notices.Items, 0);
  // New moved behind Open on the same toolbar.
  notices.Links = 0;
  Drag(At(Standard->GetItem(0)), {[&] { return At(Standard->GetItem(2), 0.9); }});
  EXPECT_EQ(Names(Standard), "bSave|bOpen|bNew|");
  EXPECT_EQ(notices.Links, 1);
  EXPECT_EQ(notices.Items, 0);
  Standard->SetOnChange(TNotifyEvent());
  Manager->GetItemList()->SetOnComponentListChanged(TcxComponentListChangeEvent());
}

// A link dragged onto the second half of the link before it, or the first half of the link after
// it, would land where it stands: the drag shows "same place" and the drop changes nothing.
TEST_F(BarItemDragStepsTest, ALinkDraggedOntoItsNeighboursNearHalfStaysInPlace) {
  ASSERT_EQ(Names(Standard), "bNew|bOpen|");
  std::vector<TDragStepSeen> seen = Drag(At(Standard->GetItem(1)), {[&] { return At(Standard->GetItem(0), 0.9); }});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().State, dsSamePlace);
  EXPECT_EQ(Names(Standard), "bNew|bOpen|");
  seen = Drag(At(Standard->GetItem(0)), {[&] { return At(Standard->GetItem(1), 0.1); }});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().State, dsSamePlace);
  EXPECT_EQ(Names(Standard), "bNew|bOpen|");
  // The far half of a neighbour is another place.
  seen = Drag(At(Standard->GetItem(0)), {[&] { return At(Standard->GetItem(1), 0.9); }});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().State, dsMove);
  EXPECT_EQ(Names(Standard), "bOpen|bNew|");
}

// While customizing, a press on a sub item opens its menu and the next press on it closes the
// menu again; the sub item stays selected either way.
TEST_F(BarItemDragStepsTest, APressOnASubItemWhileCustomizingOpensItsMenuAndTheNextClosesIt) {
  const auto press = [&] {
    const TPoint p = At(MainMenu->GetItem(1));
    orv::headless::MouseMove(p.X, p.Y);
    // A press of its own, not the second of a double click.
    orv::headless::AdvanceTime(GetDoubleClickTime() + 1);
    orv::headless::MouseDown();
    orv::headless::MouseUp();
    orv::headless::ProcessMessages();
  };
  const auto menuOpen = [&] {
    TCustomdxBarControl* menu = FileLinks->GetBarControl();
    return menu && menu->HandleAllocated() && IsWindowVisible(menu->GetHandle());
  };
  ASSERT_FALSE(menuOpen());
  press();
  EXPECT_TRUE(menuOpen());
  EXPECT_EQ(MainMenu->GetBarControl()->GetSelectedLink(), MainMenu->GetItem(1));
  press();
  EXPECT_FALSE(menuOpen());
  EXPECT_EQ(MainMenu->GetBarControl()->GetSelectedLink(), MainMenu->GetItem(1));
  press();
  EXPECT_TRUE(menuOpen());
  // A press on a plain button beside it closes the menu and selects the button.
  const TPoint help = At(MainMenu->GetItem(0));
  orv::headless::MouseMove(help.X, help.Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_FALSE(menuOpen());
  EXPECT_EQ(MainMenu->GetBarControl()->GetSelectedLink(), MainMenu->GetItem(0));
  EXPECT_EQ(Names(MainMenu), "bHelp|sFile|");
}

}  // namespace

// A toolbar docked at the left in several columns stands its first column at its right edge. A
// command dropped on the empty room below a column lands after that column's last link, not after
// the last link of the toolbar.
TEST_F(BarItemDragStepsTest, ACommandDroppedBelowAColumnOfAMultiLineSideToolbarLandsAtThatColumnsEnd) {
  Manager->BeginUpdate();
  TdxBar* side = Manager->AddToolbar(false);
  side->SetCaption("Side");
  for (Integer i = 0; i < 30; ++i) side->GetLinks()->AddItem(Item(i % 2 ? "bOpen" : "bNew"));
  side->SetMultiLine(true);
  side->SetDockingStyle(dsLeft);
  side->SetVisible(true);
  Manager->EndUpdate();
  orv::headless::ProcessMessages();
  TdxBarItemLinks* links = side->GetLinks();
  TCustomdxBarControl* window = links->GetBarControl();
  ASSERT_NE(window, nullptr);
  // The last link of the first column: the one before the first link standing left of it.
  Integer last = -1;
  for (Integer i = 0; i + 1 < links->GetCount() && last < 0; ++i)
    if (links->GetItem(i + 1)->GetItemRect().Right <= links->GetItem(i)->GetItemRect().Left) last = i;
  ASSERT_GE(last, 0) << "the links take more than one column";
  const TRect end = links->GetItem(last)->GetItemRect();
  const TRect client = window->GetClientRect();
  ASSERT_GT(client.Bottom - end.Bottom, 2) << "room below the first column";
  POINT below{(end.Left + end.Right) / 2, (end.Bottom + client.Bottom) / 2};
  ClientToScreen(window->GetHandle(), &below);
  Drag(CommandRow("bSave"), {[&] { return TPoint{below.X, below.Y}; }});
  ASSERT_EQ(links->GetCount(), 31);
  EXPECT_EQ(links->GetItem(last + 1)->GetItem(), Item("bSave"));
  EXPECT_NE(links->GetItem(30)->GetItem(), Item("bSave"));
}

// In a toolbar row made taller by an edit, the buttons stand centred with room above and below
// them. A command dropped in that room lands beside the button there, as on the button itself.
TEST_F(BarItemDragStepsTest, ACommandDroppedAboveAButtonInATallerRowLandsBesideThatButton) {
  auto* edit = new TdxBarEdit(Form.get());
  edit->SetParentComponent(Manager);
  edit->SetCaption("Town");
  edit->SetWidth(60);
  Standard->AddItem(edit);
  orv::headless::ProcessMessages();
  ASSERT_EQ(Names(Standard), std::string("bNew|bOpen|") + edit->GetName() + "|");
  TCustomdxBarControl* window = Standard->GetBarControl();
  ASSERT_NE(window, nullptr);
  const TRect open = Standard->GetItem(1)->GetItemRect();
  const TRect client = window->GetClientRect();
  ASSERT_GT(open.Top, client.Top) << "room above the button";
  // Over the first half of Open, in the room above it.
  POINT above{open.Left + open.Width() / 4, client.Top};
  ClientToScreen(window->GetHandle(), &above);
  Drag(CommandRow("bSave"), {[&] { return TPoint{above.X, above.Y}; }});
  EXPECT_EQ(Names(Standard), std::string("bNew|bSave|bOpen|") + edit->GetName() + "|");
}

namespace {
// The program's work for its timer below, run once when the timer fires.
std::function<void()> gLinkDragTimerWork;
void RunLinkDragTimerWork(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (auto work = std::move(gLinkDragTimerWork)) work();
}
}  // namespace

// While the user drags a link of a toolbar, the program's timer frees the form (and shows another
// in its place), the bar manager or the toolbar the link stands on: the drag ends with the mouse
// free and nothing of what went is touched. Each case runs in a copy of the test process, so that
// a crash fails it by name.
TEST_F(BarItemDragStepsTest, ALinkDragEndsCleanlyWhenTheProgramFreesItsToolbarManagerOrForm) {
  for (const TBarFreesCase& c : kBarFreesCases) {
    SCOPED_TRACE(c.Name);
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBarManager* manager = Manager;
      TdxBar* toolbar = manager->GetBar(1);
      orv::TObjectLinkGuard managerAlive(manager), toolbarAlive(toolbar), linkAlive(Standard->GetItem(0));
      const TPoint from = At(Standard->GetItem(0));
      const TPoint over = At(Standard->GetItem(1), 0.9);
      TBarFreeOnce freeIt(c.Frees, manager, Form, toolbar);
      gLinkDragTimerWork = [&] {
        freeIt();
        if (c.Frees == TBarFrees::Form) {
          auto* next = new TForm(nullptr);
          next->SetBounds(0, 0, 1000, 800);
          next->Show();
        }
      };
      // Each time a loop waits for input, the next step: over the next button, the program's timer
      // set and due, on below, and the release.
      std::deque<std::function<void()>> steps{[&] { orv::headless::MouseMove(over.X, over.Y); },
                                              [] {
                                                SetTimer(nullptr, 0, 10, RunLinkDragTimerWork);
                                                orv::headless::AdvanceTime(20);
                                              },
                                              [&] { orv::headless::MouseMove(over.X + 10, over.Y + 70); },
                                              [] { orv::headless::MouseUp(); }};
      PressAndDrag(from, RunLoopStepsOnIdle(steps));
      // The user goes on and lets go after the drag ended.
      for (; !steps.empty(); steps.pop_front()) steps.front()();
      orv::headless::ProcessMessages();
      if (!freeIt.Done) ::_exit(3);
      if (toolbarAlive.Alive() || linkAlive.Alive()) ::_exit(4);
      if (managerAlive.Alive() != (c.Frees == TBarFrees::Toolbar)) ::_exit(5);
      if (GetActiveBarDrag() || GetCapture()) ::_exit(6);
      if (Form) {
        if (managerAlive.Alive()) manager->SetCustomizingMode(false);
        Form.reset();
      }
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}
