// The user resets a designed toolbar from the customization form (its row in the toolbars list,
// the Reset button, OK), and a handler of the program run meanwhile frees the bar manager, the
// form holding it, or the toolbar being reset: that goes (the toolbars and the customization form
// too with the manager), and the program goes on.

#include <gtest/gtest.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarQuickCust.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarResetLifetimeTest : public BarFormTest {
 protected:
  BarResetLifetimeTest() : BarFormTest({100, 100, 420, 300}) {}

  void TearDown() override {
    orv::SetMessageBoxHandler(nullptr);
    BarFormTest::TearDown();
  }

  // The form read from its description (its toolbars are designed ones, which a reset takes
  // back), shown, and "Standard" changed by the user.
  void ShowDesignedForm() {
    Manager->Free();
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kTwoDesignedToolbarsForm);
    Standard = Manager->GetBarByCaption("Standard");
    Standard->GetLinks()->GetItem(1)->SetVisible(false);
    Run();
  }
  // That form, and the customization form open away from it.
  TdxBarCustomizationForm* OpenDesignedForm() {
    ShowDesignedForm();
    Manager->SetCustomizingMode(true);
    Run();
    auto* customizing = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
    if (customizing) customizing->SetBounds(560, 300, customizing->GetWidth(), customizing->GetHeight());
    Run();
    return customizing;
  }

  // A click on `caption`'s row of the toolbars list (beside its check box), then on the Reset
  // button, answering the confirmation with OK.
  static void ResetFromTheForm(TdxBarCustomizationForm* customizing, const AnsiString& caption) {
    TListBox* list = customizing->GetBarsListBox();
    const TRect r = list->ItemRect(list->GetItems()->IndexOf(caption));
    const TPoint row = list->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    orv::headless::MouseMove(row.X, row.Y);
    orv::headless::Click(row.X, row.Y);
    Run();
    orv::SetMessageBoxHandler([](HWND, const AnsiString&, const AnsiString&, UINT) { return IDOK; });
    TButton* reset = customizing->GetToolbarButton(3);
    const TPoint at = reset->ClientToScreen(TPoint{reset->GetWidth() / 2, reset->GetHeight() / 2});
    orv::headless::MouseMove(at.X, at.Y);
    orv::headless::Click(at.X, at.Y);
    Run();
  }

  // A left click at the centre of a shown link.
  static void ClickShownLink(TdxBarItemLink* link) {
    const TRect r = link->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(link->GetBarControl()->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::Click(p.X, p.Y);
    Run();
  }

  // A click on the toolbar's mark, on "Add or Remove Buttons" in the menu it opens, and on the
  // reset entry of the list that opens, answering the confirmation with OK; false when a step
  // found nothing to click.
  static Boolean ResetFromTheMark(TdxBar* bar) {
    auto* toolbar = dynamic_cast<TdxBarControl*>(bar->GetControl());
    if (!toolbar || !toolbar->IsMarkVisible()) return false;
    const TRect mark = toolbar->GetMarkScreenRect();
    const TPoint at{(mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2};
    orv::headless::MouseMove(at.X, at.Y);
    Run();
    orv::headless::Click(at.X, at.Y);
    Run();
    TdxBarQuickControl* quick = toolbar->GetQuickControl();
    if (!quick || quick->GetItemLinks()->GetCount() == 0) return false;
    TdxBarItemLink* addOrRemove = quick->GetItemLinks()->GetItem(quick->GetItemLinks()->GetCount() - 1);
    ClickShownLink(addOrRemove);
    TdxBarItemLinks* entries = static_cast<TdxBarQuickAccessItem*>(addOrRemove->GetItem())->GetLinks();
    for (Integer i = 0; i < entries->GetCount(); ++i)
      if (entries->GetItem(i)->GetItem()->GetCaption() == "&Reset Toolbar") {
        orv::SetMessageBoxHandler([](HWND, const AnsiString&, const AnsiString&, UINT) { return IDOK; });
        ClickShownLink(entries->GetItem(i));
        return true;
      }
    return false;
  }

  TdxBar* Standard = nullptr;
};

}  // namespace

// A plain reset gives the toolbar its designed links back: the one the user hid shows again.
TEST_F(BarResetLifetimeTest, TheResetButtonGivesTheSelectedToolbarItsDesignedLinksBack) {
  TdxBarCustomizationForm* customizing = OpenDesignedForm();
  ASSERT_NE(customizing, nullptr);
  ASSERT_FALSE(Standard->GetLinks()->GetItem(1)->GetVisible());
  ResetFromTheForm(customizing, "Standard");
  ASSERT_EQ(Standard->GetLinks()->GetCount(), 3);
  EXPECT_TRUE(Standard->GetLinks()->GetItem(1)->GetVisible());
  EXPECT_TRUE(Standard->GetVisible());
  EXPECT_EQ(GetActiveCustomizationForm(), customizing);
}

// The handlers a reset runs: before it, after it, for each link it takes away and adds, for the
// toolbar hidden and shown again as its place is read back, and for a floating toolbar docked
// again. Each frees the manager, the form or the toolbar the first time it runs; each case runs
// in a copy of the test process with a deadline, so that a crash or a hang fails it by name.
TEST_F(BarResetLifetimeTest, TheResetButtonSurvivesAHandlerThatFreesTheManagerTheFormOrTheToolbar) {
  enum class THandler {
    OnBarBeforeReset,
    OnBarAfterReset,
    OnItemLinkDelete,
    OnItemLinkAdd,
    OnBarVisibleChange,
    OnBarDockingStyleChange
  };
  const struct {
    const char* Name;
    THandler Handler;
  } handlers[] = {{"OnBarBeforeReset", THandler::OnBarBeforeReset},
                  {"OnBarAfterReset", THandler::OnBarAfterReset},
                  {"OnItemLinkDelete", THandler::OnItemLinkDelete},
                  {"OnItemLinkAdd", THandler::OnItemLinkAdd},
                  {"OnBarVisibleChange", THandler::OnBarVisibleChange},
                  {"OnBarDockingStyleChange", THandler::OnBarDockingStyleChange}};
  for (const auto& h : handlers) {
    for (const TBarFreesCase& f : kBarFreesCases) {
      SCOPED_TRACE(std::string(h.Name) + " frees " + f.Name);
      TearDown();
      SetUp();
      TdxBarCustomizationForm* customizing = OpenDesignedForm();
      ASSERT_NE(customizing, nullptr);
      // The user has floated the toolbar: the reset docks it again.
      if (h.Handler == THandler::OnBarDockingStyleChange) Standard->SetDockingStyle(dsNone);
      Run();
      const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
        TdxBarManager* manager = Manager;
        TForm* form = Form.get();
        orv::TObjectLinkGuard managerAlive(manager), toolbarAlive(Standard), customizingAlive(customizing);
        TBarFreeOnce freeIt(f.Frees, manager, Form, Standard);
        const auto onBar = [&](TdxBarManager*, TdxBar*) { freeIt(); };
        const auto onLink = [&](TdxBarManager*, TdxBarItemLink*) { freeIt(); };
        switch (h.Handler) {
          case THandler::OnBarBeforeReset: manager->SetOnBarBeforeReset(TdxBarEvent::Callable(onBar)); break;
          case THandler::OnBarAfterReset: manager->SetOnBarAfterReset(TdxBarEvent::Callable(onBar)); break;
          case THandler::OnItemLinkDelete: manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink)); break;
          case THandler::OnItemLinkAdd: manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onLink)); break;
          case THandler::OnBarVisibleChange:
            manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onBar));
            break;
          case THandler::OnBarDockingStyleChange:
            manager->SetOnBarDockingStyleChange(TdxBarEvent::Callable(onBar));
            break;
        }
        ResetFromTheForm(customizing, "Standard");
        if (!freeIt.Done) ::_exit(3);
        if (toolbarAlive.Alive()) ::_exit(4);
        if (managerAlive.Alive() != (f.Frees == TBarFrees::Toolbar)) ::_exit(5);
        // The customization form goes with its manager, and lists only the toolbar left otherwise.
        if (customizingAlive.Alive() != managerAlive.Alive()) ::_exit(6);
        if (customizingAlive.Alive() && customizing->GetBarsListBox()->GetItems()->IndexOf("Standard") >= 0)
          ::_exit(7);
        Run();
        if (managerAlive.Alive()) {
          manager->SetCustomizingMode(false);
          Run();
        }
        if (f.Frees == TBarFrees::Manager) {
          form->Free();
          Form.release();
        }
        Run();
      });
      EXPECT_EQ(end, orv::test::TRunEnd::Returned);
    }
  }
}

// A full reset also reads back the links of the menus on the toolbar: the program's
// OnItemLinkDelete, run for a link the reset takes from the "File" menu, frees the manager, the
// form, the toolbar or that menu's item.
TEST_F(BarResetLifetimeTest, AFullResetSurvivesAMenuLinkHandlerThatFreesTheManagerTheFormTheToolbarOrTheMenu) {
  const struct {
    const char* Name;
    TBarFrees Frees;
    Boolean Menu;
  } cases[] = {{"the manager", TBarFrees::Manager, false},
               {"the form", TBarFrees::Form, false},
               {"the toolbar", TBarFrees::Toolbar, false},
               {"the menu", TBarFrees::Toolbar, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    TdxBarCustomizationForm* customizing = OpenDesignedForm();
    ASSERT_NE(customizing, nullptr);
    Manager->SetUseFullReset(true);
    auto* file = dynamic_cast<TdxBarSubItem*>(Manager->GetItemByName("sbFile"));
    ASSERT_NE(file, nullptr);
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBarManager* manager = Manager;
      TForm* form = Form.get();
      TdxBarItemLinks* fileLinks = file->GetItemLinks();
      orv::TObjectLinkGuard managerAlive(manager), toolbarAlive(Standard), fileAlive(file);
      TBarFreeOnce freeIt(c.Frees, manager, Form, Standard);
      const auto onLink = [&](TdxBarManager*, TdxBarItemLink* link) {
        if (link->GetCollection() != fileLinks) return;
        if (!c.Menu) return freeIt();
        if (!freeIt.Done) file->Free();
        freeIt.Done = true;
      };
      manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink));
      ResetFromTheForm(customizing, "Standard");
      if (!freeIt.Done) ::_exit(3);
      if (managerAlive.Alive() != (c.Frees == TBarFrees::Toolbar)) ::_exit(4);
      if (toolbarAlive.Alive() != c.Menu) ::_exit(5);
      // The menu goes with the manager, and lives on the toolbar freed.
      if (fileAlive.Alive() != (managerAlive.Alive() && !c.Menu)) ::_exit(6);
      Run();
      if (managerAlive.Alive()) {
        manager->SetOnItemLinkDelete({});
        manager->SetCustomizingMode(false);
        Run();
      }
      if (c.Frees == TBarFrees::Manager) {
        form->Free();
        Form.release();
      }
      Run();
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}

// The same from the toolbar's own reset entry (its mark, "Add or Remove Buttons", the reset
// entry): the handler frees the manager, the form or the toolbar while the list of its buttons
// is open, and the menus go with it.
TEST_F(BarResetLifetimeTest, TheMarksResetEntrySurvivesAHandlerThatFreesTheManagerTheFormOrTheToolbar) {
  enum class THandler { OnBarBeforeReset, OnBarAfterReset, OnItemLinkDelete };
  const struct {
    const char* Name;
    THandler Handler;
  } handlers[] = {{"OnBarBeforeReset", THandler::OnBarBeforeReset},
                  {"OnBarAfterReset", THandler::OnBarAfterReset},
                  {"OnItemLinkDelete", THandler::OnItemLinkDelete}};
  for (const auto& h : handlers) {
    for (const TBarFreesCase& f : kBarFreesCases) {
      SCOPED_TRACE(std::string(h.Name) + " frees " + f.Name);
      TearDown();
      SetUp();
      ShowDesignedForm();
      // A look whose toolbars show their mark.
      Manager->SetStyle(bmsOffice11);
      Run();
      const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
        TdxBarManager* manager = Manager;
        TForm* form = Form.get();
        orv::TObjectLinkGuard managerAlive(manager), toolbarAlive(Standard);
        TBarFreeOnce freeIt(f.Frees, manager, Form, Standard);
        const auto onBar = [&](TdxBarManager*, TdxBar*) { freeIt(); };
        const auto onLink = [&](TdxBarManager*, TdxBarItemLink* link) {
          // Only a link the reset takes from the toolbar, not one of the menus closing.
          if (toolbarAlive.Alive() && link->GetCollection() == Standard->GetLinks()) freeIt();
        };
        switch (h.Handler) {
          case THandler::OnBarBeforeReset: manager->SetOnBarBeforeReset(TdxBarEvent::Callable(onBar)); break;
          case THandler::OnBarAfterReset: manager->SetOnBarAfterReset(TdxBarEvent::Callable(onBar)); break;
          case THandler::OnItemLinkDelete: manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink)); break;
        }
        if (!ResetFromTheMark(Standard)) ::_exit(3);
        if (!freeIt.Done) ::_exit(4);
        if (toolbarAlive.Alive()) ::_exit(5);
        if (managerAlive.Alive() != (f.Frees == TBarFrees::Toolbar)) ::_exit(6);
        Run();
        if (f.Frees == TBarFrees::Manager) {
          form->Free();
          Form.release();
        }
        Run();
      });
      EXPECT_EQ(end, orv::test::TRunEnd::Returned);
    }
  }
}
