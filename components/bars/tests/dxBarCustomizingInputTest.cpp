// Input around the customization form through the bars' hooks: the waiting form of the customized
// manager, activated all the same, makes the customization form look active; a manager whose
// owner is a panel has its bars take presses as customizing presses even where the form around
// them takes input; and a window embedded in a bar window passes the mouse moves on to the bar.

#include <gtest/gtest.h>

#include <memory>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

class BarCustomizingInputTest : public ::testing::Test {
 protected:
  void SetUp() override { orv::test::ResetHeadlessDesktop(); }
  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    Other.reset();
    Form.reset();
    ResetBarServices();
    orv::headless::Reset();
  }
  // A shown form whose manager (owned by the form or, with `onPanel`, by a panel on it) has a
  // docked toolbar of two buttons.
  void MakeForm(Boolean onPanel) {
    Form = orv::test::MakeHeadlessForm({20, 20, 320, 180}, false);
    TComponent* owner = Form.get();
    if (onPanel) {
      Panel = new TPanel(Form.get());
      Panel->SetParent(Form.get());
      Panel->SetBounds(10, 10, 280, 120);
      owner = Panel;
    }
    Manager = NewTestBarManager(owner);
    Toolbar = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 2);
    Form->Show();
    orv::headless::ProcessMessages();
  }
  TdxBarCustomizationForm* Open() {
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    auto* form = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
    // Beside the bars' form, not over it.
    if (form) form->SetBounds(420, 300, form->GetWidth(), form->GetHeight());
    orv::headless::ProcessMessages();
    return form;
  }
  POINT LinkCentre(Integer index) {
    TCustomdxBarControl* control = Toolbar->GetControl();
    const TRect r = Toolbar->GetLinks()->GetItem(index)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(control->GetHandle(), &p);
    return p;
  }

  Owned<TForm> Form;
  Owned<TForm> Other;
  TPanel* Panel = nullptr;
  TdxBarManager* Manager = nullptr;
  TdxBar* Toolbar = nullptr;
};

TEST_F(BarCustomizingInputTest, TheWaitingFormActivatedShowsTheCustomizationFormActive) {
  MakeForm(false);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  Other = orv::test::MakeHeadlessForm({500, 20, 200, 100}, false);
  Other->Show();
  orv::headless::ProcessMessages();
  ASSERT_FALSE(form->GetActive());
  const HWND waiting = Form->GetHandle();
  ASSERT_FALSE(IsWindowEnabled(waiting));
  // Deactivated, nothing is passed on.
  SendMessage(waiting, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(Other->GetHandle()));
  EXPECT_FALSE(form->GetActive());
  // Activated (from the task bar, say), the customization form hears it as its own.
  SendMessage(waiting, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(Other->GetHandle()));
  EXPECT_TRUE(form->GetActive());
  EXPECT_TRUE(Manager->IsOwnerFormActive());

  // Once customizing ends the form takes input again and nothing is passed on.
  Manager->SetCustomizingMode(false);
  ASSERT_TRUE(IsWindowEnabled(waiting));
  SendMessage(waiting, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(Other->GetHandle()));
  EXPECT_EQ(GetActiveCustomizationForm(), nullptr);
}

TEST_F(BarCustomizingInputTest, AToolbarOfAPanelsManagerTakesACustomizingPressWhereItsFormTakesInput) {
  MakeForm(true);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(GetActiveWindow(), form->GetHandle());
  // The form around the panel takes input again (its own code enabled it) and is the active
  // window.
  EnableWindow(Form->GetHandle(), TRUE);
  SetActiveWindow(Form->GetHandle());
  orv::headless::ProcessMessages();
  ASSERT_EQ(GetActiveWindow(), Form->GetHandle());
  TCustomdxBarControl* toolbar = Toolbar->GetControl();
  TdxBarItemLink* link = Toolbar->GetLinks()->GetItem(1);
  const POINT at = LinkCentre(1);
  orv::headless::Click(at.X, at.Y);
  orv::headless::ProcessMessages();
  // Handed to the toolbar as a customizing press: the link is selected and the user goes on in
  // the customization form.
  EXPECT_EQ(toolbar->GetSelectedLink(), link);
  EXPECT_EQ(Manager->GetSelectedItem(), link->GetControl());
  EXPECT_EQ(GetActiveWindow(), form->GetHandle());
}

TEST_F(BarCustomizingInputTest, AMoveOverAWindowInsideAToolbarMovesTheToolbarsHotItem) {
  MakeForm(false);
  TCustomdxBarControl* toolbar = Toolbar->GetControl();
  TdxBarItemLink* second = Toolbar->GetLinks()->GetItem(1);
  // A window of another control embedded in the toolbar, over its second button.
  auto* embedded = new TPanel(Form.get());
  embedded->SetParent(toolbar);
  const TRect r = second->GetItemRect();
  embedded->SetBounds(r.Left + 2, r.Top + 2, r.Right - r.Left - 4, r.Bottom - r.Top - 4);
  orv::headless::ProcessMessages();
  const POINT first = LinkCentre(0);
  orv::headless::MouseMove(first.X, first.Y);
  orv::headless::ProcessMessages();
  ASSERT_EQ(toolbar->GetSelectedLink(), Toolbar->GetLinks()->GetItem(0));
  const POINT over = LinkCentre(1);
  ASSERT_EQ(WindowFromPoint(over), embedded->GetHandle());
  orv::headless::MouseMove(over.X, over.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(toolbar->GetSelectedLink(), second);
}

}  // namespace
