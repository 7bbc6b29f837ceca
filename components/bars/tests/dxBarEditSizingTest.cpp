// Resizing an edit on a docked toolbar with the mouse while the bars are customized: a press on
// either end of the selected edit and a drag give its link a new edit width (never below the
// smallest edit area), the toolbar lays its links out for it, the pointer shows the sizing
// cursor over those ends, the width outlives customizing and goes into the saved layout, and a
// lost mouse capture leaves the old width.

#include <gtest/gtest.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/Streams.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace bar_edit_sizing_test {

constexpr Integer kEditWidth = 60;

// A toolbar at the top holding an edit "Find" 60 pixels wide between two buttons.
class BarEditSizingTest : public BarFormTest {
 protected:
  BarEditSizingTest() : BarFormTest({100, 100, 500, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Form->SetName("FSizing");
    Manager->SetName("dxBarManager1");
    Manager->BeginUpdate();
    Bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
    Edit = new TdxBarEdit(Form.get());
    Edit->SetName("eFind");
    Edit->SetParentComponent(Manager);
    Edit->SetCaption("Find");
    Edit->SetWidth(kEditWidth);
    Bar->GetLinks()->AddItem(Edit)->SetIndex(1);
    Manager->EndUpdate();
    Show();
  }
  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    Run();
    BarFormTest::TearDown();
  }

  // Customizing, with the customization form moved off the toolbar.
  void StartCustomizing() {
    Manager->SetCustomizingMode(true);
    Run();
    if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm()) {
      form->SetBounds(560, 300, form->GetWidth(), form->GetHeight());
      Run();
    }
  }
  TdxBarControl* Window() const { return static_cast<TdxBarControl*>(Bar->GetControl()); }
  TdxBarItemLink* EditLink() const { return Bar->GetLinks()->GetItem(1); }
  TdxBarItemLink* NextLink() const { return Bar->GetLinks()->GetItem(2); }
  TRect EditRect() const { return EditLink()->GetItemRect(); }
  // A client point of the toolbar on the screen.
  TPoint ToScreen(const TPoint& client) const {
    POINT p{client.X, client.Y};
    ClientToScreen(Window()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  TPoint RightEdge() const { return TPoint{EditRect().Right - 2, (EditRect().Top + EditRect().Bottom) / 2}; }
  TPoint LeftEdge() const { return TPoint{EditRect().Left + 2, (EditRect().Top + EditRect().Bottom) / 2}; }
  TPoint Middle() const {
    return TPoint{(EditRect().Left + EditRect().Right) / 2, (EditRect().Top + EditRect().Bottom) / 2};
  }
  void MoveTo(const TPoint& client) {
    const TPoint p = ToScreen(client);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  void Press(const TPoint& client) {
    MoveTo(client);
    orv::headless::MouseDown(0);
    Run();
  }
  void Release() {
    orv::headless::MouseUp(0);
    Run();
  }
  // A click in the middle of the edit selects it for customizing.
  void SelectEdit() {
    Press(Middle());
    Release();
    ASSERT_EQ(Manager->GetSelectedItem(), EditLink()->GetControl());
  }
  // Presses at `from`, moves the mouse by `dx` and holds the button down.
  void PressAndMove(const TPoint& from, Integer dx) {
    Press(from);
    MoveTo(TPoint{from.X + dx, from.Y});
  }
  TdxBarCustomEditControl* EditControl() const {
    return static_cast<TdxBarCustomEditControl*>(EditLink()->GetControl());
  }
  Integer SpaceBeforeEditArea() const {
    TRect edit;
    EditControl()->GetEditRect(edit);
    return edit.Left - EditRect().Left;
  }
  Boolean ShowsSizingCursor() const {
    return GetCursor() == Screen->GetCursors(dxBarEditSizingCursor) &&
           orv::GetSystemCursorId(GetCursor()) == 32644;  // the horizontal sizing arrow
  }

  TdxBar* Bar = nullptr;
  TdxBarEdit* Edit = nullptr;
};

TEST_F(BarEditSizingTest, DraggingAnEndOfTheSelectedEditGivesItsLinkTheNewEditWidth) {
  struct Case {
    const char* Name;
    Boolean RightEnd;
    Integer Move;
    Integer EditWidth;
  };
  // The moved end goes to the pointer (the presses are 2 pixels inside the ends); the left end
  // grows the edit when it moves left; no edit area is narrower than 20 pixels.
  const Case cases[] = {
      {"right end out", true, 30, kEditWidth - 2 + 30},
      {"right end in", true, -25, kEditWidth - 2 - 25},
      {"left end out", false, -20, kEditWidth - 2 + 20},
      {"left end in", false, 15, kEditWidth - 2 - 15},
      {"right end far in", true, -200, 20},
      {"left end far in", false, 200, 20},
  };
  StartCustomizing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EditLink()->SetUserDefine(TdxBarUserDefines{});
    Run();
    SelectEdit();
    const TRect before = EditRect();
    const Integer nextLeft = NextLink()->GetItemRect().Left;
    PressAndMove(c.RightEnd ? RightEdge() : LeftEdge(), c.Move);
    EXPECT_EQ(Window()->GetSizingItemControl(), EditLink()->GetControl());
    // Nothing changes before the release.
    EXPECT_EQ(EditLink()->GetUserWidth(), 0);
    Release();
    EXPECT_EQ(Window()->GetSizingItemControl(), nullptr);
    EXPECT_TRUE(EditLink()->GetUserDefine().Contains(udWidth));
    EXPECT_EQ(EditLink()->GetUserWidth(), c.EditWidth);
    // The toolbar lays its links out for the new width: the edit keeps its place, the links
    // after it move by the change.
    const Integer change = c.EditWidth - kEditWidth;
    EXPECT_EQ(EditRect().Left, before.Left);
    EXPECT_EQ(EditRect().Right - EditRect().Left, before.Right - before.Left + change);
    EXPECT_EQ(NextLink()->GetItemRect().Left, nextLeft + change);
  }
}

TEST_F(BarEditSizingTest, OnlyAPressOnTheEndOfTheEditAlreadySelectedSizesIt) {
  StartCustomizing();
  // The first press selects the edit (a drag would move it), and sizes nothing.
  PressAndMove(RightEdge(), 1);
  EXPECT_EQ(Manager->GetSelectedItem(), EditLink()->GetControl());
  EXPECT_EQ(Window()->GetSizingItemControl(), nullptr);
  Release();
  // A press in the middle of the selected edit sizes nothing either.
  PressAndMove(Middle(), 1);
  EXPECT_EQ(Window()->GetSizingItemControl(), nullptr);
  Release();
  EXPECT_FALSE(EditLink()->GetUserDefine().Contains(udWidth));
  // Outside customizing the ends of the edit are just the edit.
  Manager->SetCustomizingMode(false);
  Run();
  EXPECT_FALSE(EditLink()->GetControl()->IsSizingPoint(RightEdge()));
}

TEST_F(BarEditSizingTest, ThePointerShowsTheSizingCursorOverTheEndsOfTheSelectedEdit) {
  StartCustomizing();
  // Not before the edit is selected.
  MoveTo(RightEdge());
  EXPECT_FALSE(ShowsSizingCursor());
  SelectEdit();
  MoveTo(RightEdge());
  EXPECT_TRUE(ShowsSizingCursor());
  MoveTo(Middle());
  EXPECT_FALSE(ShowsSizingCursor());
  MoveTo(LeftEdge());
  EXPECT_TRUE(ShowsSizingCursor());
  // While sizing, also away from the edit; the plain arrow once it is over.
  PressAndMove(RightEdge(), 40);
  EXPECT_TRUE(ShowsSizingCursor());
  Release();
  MoveTo(Middle());
  EXPECT_FALSE(ShowsSizingCursor());
}

TEST_F(BarEditSizingTest, TheNewWidthOutlivesCustomizingAndIsSavedInTheLayout) {
  StartCustomizing();
  SelectEdit();
  const Integer left = EditRect().Left;
  PressAndMove(RightEdge(), 30);
  Release();
  Manager->SetCustomizingMode(false);
  Run();
  const Integer editWidth = kEditWidth - 2 + 30;
  ASSERT_EQ(EditLink()->GetUserWidth(), editWidth);
  TRect edit;
  EditControl()->GetEditRect(edit);
  EXPECT_EQ(edit.Right - edit.Left, editWidth);
  EXPECT_EQ(EditRect().Left, left);
  // The item keeps its own width; only this link is wider.
  EXPECT_EQ(Edit->GetWidth(), kEditWidth);
  TMemoryStream stream;
  Manager->SaveToStream(&stream);
  const std::string layout(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
  EXPECT_NE(layout.find("UserWidth=" + std::to_string(editWidth)), std::string::npos) << layout;
}

// A link's UserWidth set to the width its edit already shows is no width of its own: the link
// keeps following the item's Width.
TEST_F(BarEditSizingTest, AUserWidthEqualToTheEditsWidthLeavesTheLinkFollowingTheItem) {
  EditLink()->SetUserWidth(kEditWidth);
  EXPECT_FALSE(EditLink()->GetUserDefine().Contains(udWidth));
  Edit->SetWidth(kEditWidth + 40);
  Run();
  TRect edit;
  EditControl()->GetEditRect(edit);
  EXPECT_EQ(edit.Right - edit.Left, kEditWidth + 40);
  // Another width is the link's own, and the item's next width leaves it alone.
  EditLink()->SetUserWidth(kEditWidth + 10);
  EXPECT_TRUE(EditLink()->GetUserDefine().Contains(udWidth));
  Edit->SetWidth(kEditWidth);
  Run();
  EditControl()->GetEditRect(edit);
  EXPECT_EQ(edit.Right - edit.Left, kEditWidth + 10);
}

TEST_F(BarEditSizingTest, LosingTheMouseWhileSizingKeepsTheOldWidth) {
  StartCustomizing();
  SelectEdit();
  const TRect before = EditRect();
  PressAndMove(RightEdge(), 30);
  ASSERT_NE(Window()->GetSizingItemControl(), nullptr);
  ReleaseCapture();
  Run();
  EXPECT_EQ(Window()->GetSizingItemControl(), nullptr);
  // The release that follows changes nothing either.
  MoveTo(TPoint{RightEdge().X + 20, RightEdge().Y});
  Release();
  EXPECT_FALSE(EditLink()->GetUserDefine().Contains(udWidth));
  EXPECT_EQ(EditRect().Left, before.Left);
  EXPECT_EQ(EditRect().Right, before.Right);
}

// A toolbar edit shows no glyph (only an Office 2003 menu gives an edit's glyph a place): a
// glyph set on the item takes no room before the edit area, in the classic look and in
// Office 2003 alike, and the narrowest edit area stays as it was.
TEST_F(BarEditSizingTest, AGlyphTakesNoRoomBeforeAToolbarEditsArea) {
  orv::test::Owned<TBitmap> glyph(new TBitmap);
  glyph->SetSize(16, 16);
  glyph->GetCanvas()->GetBrush()->SetColor(clBlue);
  glyph->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
  const Integer spaceWithout = SpaceBeforeEditArea();
  Edit->SetGlyph(glyph.get());
  Run();
  EXPECT_EQ(SpaceBeforeEditArea(), spaceWithout);
  EXPECT_FALSE(EditControl()->GetDrawParams()->Content & ceIcon);
  const TdxBarManagerStyle style = Manager->GetStyle();
  Manager->SetStyle(bmsOffice11);
  Run();
  EXPECT_FALSE(EditControl()->GetDrawParams()->Content & ceIcon) << "Office 2003 toolbar";
  Manager->SetStyle(style);
  Run();
  EXPECT_EQ(SpaceBeforeEditArea(), spaceWithout);
  StartCustomizing();
  SelectEdit();
  PressAndMove(RightEdge(), -200);
  Release();
  EXPECT_EQ(EditLink()->GetUserWidth(), 20);
  TRect edit;
  EditControl()->GetEditRect(edit);
  EXPECT_EQ(edit.Right - edit.Left, 20);
}

// The new width shows as an inverted frame around the edit until the sizing ends; ending it
// takes the frame away and leaves the picture as it was.
TEST_F(BarEditSizingTest, AnInvertedFrameShowsTheNewWidthWhileSizing) {
  StartCustomizing();
  SelectEdit();
  const TRect item = EditRect();
  const Integer middle = (item.Top + item.Bottom) / 2;
  PressAndMove(RightEdge(), 30);
  const orv::TSurface during = orv::headless::CaptureScreen();
  ReleaseCapture();
  Run();
  const orv::TSurface after = orv::headless::CaptureScreen();
  const auto rgb = [&](const orv::TSurface& s, const TPoint& client) {
    const TPoint p = ToScreen(client);
    return s.Pixel(p.X, p.Y) & 0xFFFFFFu;
  };
  // Two pixels of each side, at the new width: the right end is at the pointer, 2 pixels short
  // of the move as the press was 2 pixels inside the end.
  for (const TPoint& p : {TPoint{item.Right + 27, middle}, TPoint{item.Right + 26, middle},
                          TPoint{item.Left + 10, item.Top}, TPoint{item.Left + 10, item.Top + 1},
                          TPoint{item.Left + 10, item.Bottom - 1}, TPoint{item.Left, middle},
                          TPoint{item.Left + 1, middle}}) {
    SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
    EXPECT_EQ(rgb(during, p), rgb(after, p) ^ 0xFFFFFFu);
  }
  // Inside and outside the frame nothing is inverted.
  for (const TPoint& p : {TPoint{item.Right + 25, middle}, TPoint{item.Right + 28, middle},
                          TPoint{item.Left + 10, item.Top + 2}, TPoint{item.Left + 2, middle}}) {
    SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
    EXPECT_EQ(rgb(during, p), rgb(after, p));
  }
}

}  // namespace bar_edit_sizing_test
