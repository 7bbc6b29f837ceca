// A toolbar shown or hidden by the user (its check box or Space in the customizing form's list of
// toolbars, its entry in a dock's toolbars menu) while the program's OnBarVisibleChange frees the
// bar manager, the form holding it, or the toolbar: that goes (the toolbars, the customizing form
// and the menu with the manager), and the program goes on.

#include <gtest/gtest.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarToggleLifetimeTest : public BarFormTest {
 protected:
  BarToggleLifetimeTest() : BarFormTest({100, 100, 420, 300}) {}

  // A toolbar "Tool" docked at the top, then floating or hidden as asked, and a toolbar "Other"
  // docked at the bottom; the form shown.
  TdxBar* ShowToolbars(Boolean floating, Boolean hidden) {
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", floating ? dsNone : dsTop, 3);
    AddTestToolbar(Manager, Form.get(), "Other", dsBottom, 2);
    if (floating) {
      bar->SetFloatLeft(150);
      bar->SetFloatTop(230);
      bar->SetVisible(false);
      bar->SetVisible(true);
    }
    if (hidden) bar->SetVisible(false);
    Show();
    Run();
    return bar;
  }

  // A right click on the free room of the manager's bottom dock; the toolbars menu it opened.
  static TdxBarSubMenuControl* OpenToolbarsMenu(TdxBarManager* manager) {
    TdxDockControl* dock = manager->GetBars()->GetDockControl(dsBottom);
    POINT p{dock->GetClientWidth() - 3, 3};
    ClientToScreen(dock->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y, 1);
    Run();
    return GetBarDesignController()->GetToolbarsMenu();
  }

  // What is left once the handler ran: the thing it freed is gone (the toolbar too with the
  // manager or form), the rest lives, and the form closes without harm. Ends the child with a
  // code that tells which check failed.
  void CheckAftermath(TBarFrees frees, const TBarFreeOnce& freeIt, TForm* form, const orv::TObjectLinkGuard& managerAlive,
                      const orv::TObjectLinkGuard& barAlive) {
    if (!freeIt.Done) ::_exit(3);
    if (barAlive.Alive()) ::_exit(4);
    if (managerAlive.Alive() != (frees == TBarFrees::Toolbar)) ::_exit(5);
    Run();
    if (frees != TBarFrees::Form) {
      Form.release();
      form->Free();
    }
    Run();
  }
};

// In customizing, the user shows a hidden toolbar by a click on its check box in the list of
// toolbars or by Space on its selected row, or hides a floating toolbar by its check box; the
// program's OnBarVisibleChange frees the manager (the customizing form closes with it), the form
// holding it, or the toolbar. Each case runs in a copy of the test process with a deadline, so
// that a crash or a hang fails it by name.
TEST_F(BarToggleLifetimeTest, ToolbarToggledInTheCustomizingListSurvivesAVisibilityHandlerThatFreesIt) {
  enum class TWay { CheckBoxShows, CheckBoxHidesFloating, SpaceShows };
  struct TWayCase {
    const char* Name;
    TWay Way;
  };
  const TWayCase ways[] = {{"a click on a hidden toolbar's check box", TWay::CheckBoxShows},
                           {"a click on a floating toolbar's check box", TWay::CheckBoxHidesFloating},
                           {"Space on a hidden toolbar's row", TWay::SpaceShows}};
  for (const TWayCase& way : ways)
    for (const TBarFreesCase& frees : kBarFreesCases) {
      SCOPED_TRACE(std::string(way.Name) + ", OnBarVisibleChange frees " + frees.Name);
      TearDown();
      SetUp();
      TdxBar* bar = ShowToolbars(way.Way == TWay::CheckBoxHidesFloating, way.Way != TWay::CheckBoxHidesFloating);
      const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
        TdxBarManager* manager = Manager;
        TForm* form = Form.get();
        manager->SetCustomizingMode(true);
        Run();
        auto* customizing = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
        if (!customizing) ::_exit(10);
        // Clear of the form and the floating toolbar.
        customizing->SetBounds(560, 300, customizing->GetWidth(), customizing->GetHeight());
        Run();
        TListBox* list = customizing->GetBarsListBox();
        const Integer row = list->GetItems()->IndexOf("Tool");
        if (row < 0) ::_exit(11);
        orv::TObjectLinkGuard managerAlive(manager), barAlive(bar), customizingAlive(customizing);
        TBarFreeOnce freeIt(frees.Frees, manager, Form, bar);
        const auto onVisibleChange = [&](TdxBarManager*, TdxBar*) { freeIt(); };
        manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisibleChange));
        // The check box stands at the row's start, as wide as the row is high; Space needs the row
        // selected first, by a click beside the check box.
        const TRect r = list->ItemRect(row);
        POINT p{r.Left + list->GetItemHeight() / 2, (r.Top + r.Bottom) / 2};
        if (way.Way == TWay::SpaceShows) p.X = r.Left + list->GetItemHeight() + 20;
        ClientToScreen(list->GetHandle(), &p);
        orv::headless::MouseMove(p.X, p.Y);
        orv::headless::Click(p.X, p.Y);
        Run();
        if (way.Way == TWay::SpaceShows) {
          if (freeIt.Done) ::_exit(12);
          orv::headless::PressKey(VK_SPACE);
          Run();
        }
        if (customizingAlive.Alive() != (frees.Frees == TBarFrees::Toolbar)) ::_exit(13);
        if (frees.Frees == TBarFrees::Toolbar && list->GetItems()->IndexOf("Tool") >= 0) ::_exit(14);
        CheckAftermath(frees.Frees, freeIt, form, managerAlive, barAlive);
      });
      EXPECT_EQ(end, orv::test::TRunEnd::Returned);
    }
}

// The user right-clicks the free room of the bottom dock and picks a hidden toolbar's entry in the
// toolbars menu; the program's OnBarVisibleChange frees the manager (and the menu with it), the
// form holding it, or the toolbar.
TEST_F(BarToggleLifetimeTest, ToolbarShownFromTheToolbarsMenuSurvivesAVisibilityHandlerThatFreesIt) {
  for (const TBarFreesCase& frees : kBarFreesCases) {
    SCOPED_TRACE(std::string("OnBarVisibleChange frees ") + frees.Name);
    TearDown();
    SetUp();
    TdxBar* bar = ShowToolbars(false, true);
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBarManager* manager = Manager;
      TForm* form = Form.get();
      orv::TObjectLinkGuard managerAlive(manager), barAlive(bar);
      TBarFreeOnce freeIt(frees.Frees, manager, Form, bar);
      const auto onVisibleChange = [&](TdxBarManager*, TdxBar*) { freeIt(); };
      manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisibleChange));
      TdxBarSubMenuControl* menu = OpenToolbarsMenu(manager);
      if (!menu) ::_exit(10);
      TdxBarItemLinks* links = menu->GetItemLinks();
      TdxBarItemLink* entry = nullptr;
      for (Integer i = 0; i < links->GetCount(); ++i)
        if (links->GetItem(i)->GetItem()->GetCaption() == "Tool") entry = links->GetItem(i);
      if (!entry) ::_exit(11);
      const TRect r = entry->GetItemRect();
      POINT q{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
      ClientToScreen(menu->GetHandle(), &q);
      orv::headless::MouseMove(q.X, q.Y);
      Run();
      orv::headless::Click(q.X, q.Y);
      Run();
      if (GetBarDesignController()->GetToolbarsMenu()) ::_exit(12);
      if (frees.Frees == TBarFrees::Manager) {
        // The form goes on with a new manager, whose toolbars menu takes the place of the old one.
        TdxBarManager* again = NewTestBarManager(form);
        AddTestToolbar(again, form, "Again", dsBottom, 1);
        Run();
        if (!OpenToolbarsMenu(again)) ::_exit(13);
        GetBarDesignController()->GetToolbarsMenu()->HideControl();
      }
      CheckAftermath(frees.Frees, freeIt, form, managerAlive, barAlive);
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}

}  // namespace
