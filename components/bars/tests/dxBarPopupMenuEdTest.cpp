// The submenu editor: opened for a sub item's links it starts customizing, shows the links as a
// submenu hanging under its caption, keeps that submenu with it, and goes with the sub item and
// with the end of customizing.

#include <gtest/gtest.h>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarPopupMenuEd.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// Each test builds one toolbar whose sub item "Tools" holds two buttons, then drives the submenu
// editor for it on a headless desktop. Open() asks for the editor on the links of "Tools", calls
// Run() and hands back whatever GetSubMenuEditor() reports. From there the tests move, press, free
// or end something, usually call Run() again, and compare the editor with its submenu control and
// its links. The fixture's raw pointers are set in SetUp() and are valid only while Form lives.
class BarSubMenuEditorTest : public orv::test::HeadlessFormTest {
 protected:
  BarSubMenuEditorTest() : HeadlessFormTest({100, 100, 400, 300}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
    // The toolbar is filled and made visible inside one update bracket, and the form is shown only
    // afterwards, so a test starts from the complete toolbar.
    Manager->BeginUpdate();
    Toolbar = Manager->AddToolbar(false);
    Tools = new TdxBarSubItem(Form.get());
    Tools->SetParentComponent(Manager);
    Tools->SetCaption("Tools");
    Toolbar->GetLinks()->AddItem(Tools);
    for (const char* caption : {"Find", "Replace"}) {
      auto* button = new TdxBarButton(Form.get());
      button->SetParentComponent(Manager);
      button->SetCaption(caption);
      Tools->GetItemLinks()->AddItem(button);
    }
    Toolbar->SetVisible(true);
    Manager->EndUpdate();
    Show();
  }
  // Customizing ends while the manager and its items still exist, and Run() follows before the
  // form is destroyed. The null check covers a SetUp() that stopped before the manager was made.
  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    Run();
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }
  // The result can be null, so callers assert on it before use.
  TdxBarSubMenuEditor* Open() {
    ShowSubMenuEditor(Tools->GetItemLinks());
    Run();
    return GetSubMenuEditor();
  }

  TdxBarManager* Manager = nullptr;
  TdxBar* Toolbar = nullptr;
  TdxBarSubItem* Tools = nullptr;
};

TEST_F(BarSubMenuEditorTest, OpensCustomizingAndHangsTheSubmenuUnderItsCaption) {
  TdxBarSubMenuEditor* editor = Open();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(Manager->IsCustomizing());
  auto* form = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetPageControl()->GetActivePage(), form->GetPageControl()->GetPage(1));
  EXPECT_EQ(editor->GetCaption(), "Bar Manager SubMenu Editor");
  EXPECT_EQ(editor->GetItemLinks(), Tools->GetItemLinks());
  // With no client area the window is all caption and frame, so the submenu's top can meet the
  // editor's bottom edge.
  EXPECT_EQ(editor->GetClientHeight(), 0);
  TCustomdxBarControl* menu = editor->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(IsWindowVisible(menu->GetHandle()));
  RECT editorRect{}, menuRect{};
  GetWindowRect(editor->GetHandle(), &editorRect);
  GetWindowRect(menu->GetHandle(), &menuRect);
  EXPECT_EQ(menuRect.Left, editorRect.Left);
  EXPECT_EQ(menuRect.Top, editorRect.Bottom);
  EXPECT_EQ(editor->GetWidth(), menu->GetWidth());
  // Moved by its caption, the submenu moves along.
  editor->SetBounds(editor->GetLeft() + 30, editor->GetTop() + 20, editor->GetWidth(), editor->GetHeight());
  Run();
  // The rectangles are copies taken before the move, so both are read again.
  GetWindowRect(editor->GetHandle(), &editorRect);
  GetWindowRect(menu->GetHandle(), &menuRect);
  EXPECT_EQ(menuRect.Left, editorRect.Left);
  EXPECT_EQ(menuRect.Top, editorRect.Bottom);
  // Its size cannot change: no wider or narrower than the submenu, no higher than its caption.
  const Integer width = editor->GetWidth(), height = editor->GetHeight();
  // The size is checked without a Run() in between, so the limit has to hold within SetBounds
  // itself.
  editor->SetBounds(editor->GetLeft(), editor->GetTop(), width + 50, height + 40);
  EXPECT_EQ(editor->GetWidth(), width);
  EXPECT_EQ(editor->GetHeight(), height);
}

TEST_F(BarSubMenuEditorTest, TheCloseButtonHidesTheSubmenuAndTheCaptionBringsItBack) {
  TdxBarSubMenuEditor* editor = Open();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor->GetSubMenuControl(), nullptr);
  // The hit code is sent directly, so this press does not depend on where the button is drawn.
  SendMessage(editor->GetHandle(), WM_NCLBUTTONDOWN, HTCLOSE, 0);
  Run();
  // Only the submenu goes; the same editor stays open, ready to show it again.
  EXPECT_EQ(GetSubMenuEditor(), editor);
  EXPECT_EQ(editor->GetSubMenuControl(), nullptr);
  SendMessage(editor->GetHandle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
  Run();
  ASSERT_NE(editor->GetSubMenuControl(), nullptr);
  EXPECT_TRUE(IsWindowVisible(editor->GetSubMenuControl()->GetHandle()));
}

// The editor is as high as its caption bar: a click on that caption, where the user points,
// brings the hidden submenu back under it.
TEST_F(BarSubMenuEditorTest, AClickOnItsCaptionBarBringsTheHiddenSubmenuBack) {
  TdxBarSubMenuEditor* editor = Open();
  ASSERT_NE(editor, nullptr);
  const Integer frame = GetSystemMetrics(SM_CYDLGFRAME);
  EXPECT_EQ(editor->GetClientHeight(), 0);
  EXPECT_EQ(editor->GetHeight(), GetSystemMetrics(SM_CYCAPTION) + 2 * frame);
  SendMessage(editor->GetHandle(), WM_NCLBUTTONDOWN, HTCLOSE, 0);
  Run();
  ASSERT_EQ(editor->GetSubMenuControl(), nullptr);
  // Aims at the middle of the caption, below the top frame. With a caption of 20 and a frame of 3,
  // say, the editor is 26 high and the click lands 13 below its top.
  const TPoint onCaption{editor->GetLeft() + 10, editor->GetTop() + frame + GetSystemMetrics(SM_CYCAPTION) / 2};
  // Makes sure no other window covers the point, since the click below is delivered by position.
  EXPECT_EQ(WindowFromPoint(POINT{onCaption.X, onCaption.Y}), editor->GetHandle());
  orv::headless::Click(onCaption.X, onCaption.Y);
  Run();
  TCustomdxBarControl* menu = editor->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(IsWindowVisible(menu->GetHandle()));
  EXPECT_EQ(menu->GetTop(), editor->GetTop() + editor->GetHeight());
}

TEST_F(BarSubMenuEditorTest, KeepsItsTopLeftCornerInTheWorkArea) {
  TdxBarSubMenuEditor* editor = Open();
  ASSERT_NE(editor, nullptr);
  editor->Hide();
  // Placed outside the screen's origin while hidden, so the corner checked is the one the editor
  // takes on being shown.
  editor->SetBounds(-40, -25, editor->GetWidth(), editor->GetHeight());
  editor->Show();
  Run();
  const TRect workArea = GetWorkAreaAtPoint(TPoint{0, 0});
  EXPECT_EQ(editor->GetLeft(), workArea.Left);
  EXPECT_EQ(editor->GetTop(), workArea.Top);
}

TEST_F(BarSubMenuEditorTest, GoesWithItsSubItemAndWithTheEndOfCustomizing) {
  ASSERT_NE(Open(), nullptr);
  // Opened again for other links, the one editor turns to them.
  auto* other = new TdxBarSubItem(Form.get());
  other->SetParentComponent(Manager);
  // Remembered before the second request, to prove that the same editor is reused.
  TdxBarSubMenuEditor* editor = GetSubMenuEditor();
  ShowSubMenuEditor(other->GetItemLinks());
  Run();
  EXPECT_EQ(GetSubMenuEditor(), editor);
  EXPECT_EQ(editor->GetItemLinks(), other->GetItemLinks());
  // The editor now shows this item's links, so freeing it closes the editor. "Tools" is untouched
  // and can be opened again, but the old editor pointer must not be used.
  other->Free();
  Run();
  EXPECT_EQ(GetSubMenuEditor(), nullptr);
  // Open again, then customizing ends.
  ASSERT_NE(Open(), nullptr);
  Manager->SetCustomizingMode(false);
  Run();
  EXPECT_EQ(GetSubMenuEditor(), nullptr);
  // The links of "Tools" must also let go of their submenu control, not just lose the editor.
  EXPECT_EQ(Tools->GetItemLinks()->GetBarControl(), nullptr);
}

}  // namespace
