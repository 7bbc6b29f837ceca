// The drop-down editors on the headless window system: the combo box's list popup opened and
// closed by keys and mouse with its close reasons, its size by rows, its place beside the editor,
// incremental search while it is open; the popup editor's control moved into the popup and back;
// the popup size setters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxEditConsts.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/controls/UserControls.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

class TPopupLog : public TObject {
 public:
  void Closed(TObject*, Integer reason) { Reasons.push_back(reason); }
  void Click(TObject*) { ++Clicks; }
  std::vector<Integer> Reasons;
  int Clicks = 0;
};

class DropDownEditTest : public orv::test::HeadlessFormTest {
 protected:
  DropDownEditTest() : HeadlessFormTest({100, 100, 400, 660}) {}
  TcxComboBox* AddCombo(Integer count, Integer top = 10) {
    auto* c = new TcxComboBox(Form.get());
    c->SetParent(Form.get());
    c->SetBounds(10, top, 202, 21);
    for (Integer i = 0; i < count; ++i) c->GetProperties()->GetItems()->Add("Item " + IntToStr(i));
    c->GetProperties()->SetOnPopupClosed(TcxEditClosePopupEvent(&Log, &TPopupLog::Closed));
    return c;
  }
  void ShowAndFocus(TcxCustomEdit* e) {
    Form->Show();
    Run();
    e->SetFocus();
    Run();
  }
  static void Press(int vk, bool shift = false, bool ctrl = false, bool alt = false) {
    orv::headless::PressKey(vk, shift, ctrl, alt);
    Run();
  }
  static void Type(const AnsiString& text) {
    orv::headless::TypeText(text);
    Run();
  }
  static TcxCustomEditListBox* List(TcxComboBox* c) {
    return static_cast<TcxCustomEditListBox*>(c->GetLookupDataInterface()->GetListControl());
  }
  static TRect ScreenRect(TControl* c) {
    TRect r{};
    GetWindowRect(static_cast<TWinControl*>(c)->GetHandle(), &r);
    return r;
  }
  static void PressAndRelease(const TPoint& p) {
    orv::headless::AdvanceTime(1000);  // not a double click
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
  }
  static void ClickAt(const TPoint& p) {
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  TPopupLog Log;
};

TEST_F(DropDownEditTest, TheListShowsAtMostDropDownRowsAndScrollsBeyondThem) {
  struct Case {
    Integer Items, Rows, ShownRows;
    bool ScrollBar;
  };
  for (const Case& k : {Case{30, 27, 27, true}, Case{3, 27, 3, false}, Case{8, 8, 8, false}, Case{9, 8, 8, true}}) {
    SCOPED_TRACE(k.Items);
    TcxComboBox* c = AddCombo(k.Items);
    c->GetProperties()->SetDropDownRows(k.Rows);
    ShowAndFocus(c);
    Press(VK_F4);
    ASSERT_TRUE(c->HasOpenPopup());
    TcxCustomEditListBox* list = List(c);
    const Integer rowHeight = list->GetItemHeight(-1);
    EXPECT_EQ(list->GetClientHeight(), k.ShownRows * rowHeight);
    // The list is as wide as the editor's frame (its items are narrower); the bar fits inside.
    const TRect popup = ScreenRect(c->GetPopupWindow());
    EXPECT_EQ(popup.Width(), c->GetPopupOwnerBounds().Width());
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    const bool scrolls = GetScrollInfo(list->GetHandle(), SB_VERT, &si) && Integer(si.nPage) <= si.nMax;
    EXPECT_EQ(scrolls, k.ScrollBar);
    Press(VK_ESCAPE);
    EXPECT_FALSE(c->HasOpenPopup());
    c->Free();
  }
}

TEST_F(DropDownEditTest, TheListWidensToItsWidestItemAsTheItemsChange) {
  TcxComboBox* c = AddCombo(3);
  ShowAndFocus(c);
  Press(VK_F4);
  const Integer narrow = ScreenRect(c->GetPopupWindow()).Width();
  Press(VK_ESCAPE);
  c->GetProperties()->GetItems()->Add(AnsiString(60, 'W'));
  Press(VK_F4);
  const Integer wide = ScreenRect(c->GetPopupWindow()).Width();
  EXPECT_GT(wide, narrow + 100);
  EXPECT_GE(List(c)->GetClientWidth(), List(c)->GetItemWidth(3)) << "the widest item fits";
  Press(VK_ESCAPE);
  c->GetProperties()->GetItems()->Delete(3);
  Press(VK_F4);
  EXPECT_EQ(ScreenRect(c->GetPopupWindow()).Width(), narrow);
  Press(VK_ESCAPE);
}

TEST_F(DropDownEditTest, KeysOpenToggleAcceptAndCancelWithTheirCloseReasons) {
  TcxComboBox* c = AddCombo(10);
  ShowAndFocus(c);

  // F4 twice: open, then closed by toggling, which takes the list's item.
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(c->GetTextProperty(), "") << "moving in an open list does not change the text yet";
  Press(VK_F4);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetItemIndexProperty(), 1);
  EXPECT_EQ(c->GetTextProperty(), "Item 1");

  // Alt+Down opens, Escape cancels: the list's move is not taken and the key is consumed.
  Press(VK_DOWN, false, false, true);
  ASSERT_TRUE(c->HasOpenPopup());
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_ESCAPE);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetTextProperty(), "Item 1");

  // Enter accepts.
  Press(VK_F4);
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetTextProperty(), "Item 2");
  EXPECT_EQ(c->GetItemIndexProperty(), 2);

  // Alt+Up toggles closed like F4.
  Press(VK_F4);
  Press(VK_UP, false, false, true);
  EXPECT_FALSE(c->HasOpenPopup());

  EXPECT_EQ(Log.Reasons, (std::vector<Integer>{dcrToggle, dcrCancel, dcrAccept, dcrToggle}));
}

TEST_F(DropDownEditTest, TheButtonOpensARowClickPicksAndAClickOutsideCloses) {
  TcxComboBox* c = AddCombo(10);
  ShowAndFocus(c);
  const TRect editor = ScreenRect(c);
  const TPoint button{editor.Right - 6, editor.Top + editor.Height() / 2};
  ClickAt(button);
  ASSERT_TRUE(c->HasOpenPopup());
  TcxCustomEditListBox* list = List(c);
  const TRect listRect = ScreenRect(list);
  const TRect popupRect = ScreenRect(c->GetPopupWindow());
  const TRect owner = c->GetPopupOwnerBounds();
  EXPECT_EQ(popupRect.Top, Form->ClientToScreen(TPoint{0, owner.Bottom}).Y) << "the list opens right below the editor";
  EXPECT_EQ(popupRect.Left, Form->ClientToScreen(TPoint{owner.Left, 0}).X);

  // A click on the fourth row picks it.
  const Integer row = list->GetItemHeight(-1);
  ClickAt(TPoint{listRect.Left + 20, listRect.Top + 3 * row + row / 2});
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetItemIndexProperty(), 3);
  EXPECT_EQ(c->GetTextProperty(), "Item 3");

  // A click on the button of an open list closes it and does not open it again.
  ClickAt(button);
  ASSERT_TRUE(c->HasOpenPopup());
  ClickAt(button);
  EXPECT_FALSE(c->HasOpenPopup());

  // A click elsewhere on the form closes it without taking anything.
  ClickAt(button);
  ASSERT_TRUE(c->HasOpenPopup());
  Press(VK_DOWN);
  ClickAt(TPoint{editor.Left + 300, editor.Top + 400});
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetTextProperty(), "Item 3");
  EXPECT_EQ(Log.Reasons, (std::vector<Integer>{dcrAccept, dcrOther, dcrOther}));
}

// A combo box clicks when the user picks an item, not when the mouse is released over its text.
TEST_F(DropDownEditTest, AClickIntoTheTextOfAComboBoxIsNoClickButPickingARowIs) {
  TcxComboBox* c = AddCombo(10);
  c->SetOnClick(TNotifyEvent(&Log, &TPopupLog::Click));
  ShowAndFocus(c);
  const TRect editor = ScreenRect(c);
  PressAndRelease(TPoint{editor.Left + 20, editor.Top + editor.Height() / 2});
  ASSERT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(Log.Clicks, 0);
  PressAndRelease(TPoint{editor.Right - 6, editor.Top + editor.Height() / 2});
  ASSERT_TRUE(c->HasOpenPopup());
  const TRect listRect = ScreenRect(List(c));
  const Integer row = List(c)->GetItemHeight(-1);
  PressAndRelease(TPoint{listRect.Left + 20, listRect.Top + 2 * row + row / 2});
  ASSERT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetTextProperty(), "Item 2");
  EXPECT_EQ(Log.Clicks, 1);
}

class TButtonClickLog : public TObject {
 public:
  void Click(TObject*, Integer index) { Indexes.push_back(index); }
  std::vector<Integer> Indexes;
};

// Only the drop-down button of an open list cannot be pressed: with that button hidden, the
// ellipsis button shown in its place is clicked as usual while the list is open.
TEST_F(DropDownEditTest, AnotherButtonInTheHiddenDropDownButtonsPlaceIsClickedWhileTheListIsOpen) {
  TcxComboBox* c = AddCombo(5);
  c->GetProperties()->GetButtons()->GetItem(0)->SetVisible(false);
  c->GetProperties()->GetButtons()->Add()->SetKind(bkEllipsis);
  TButtonClickLog clicks;
  c->GetProperties()->SetOnButtonClick(TcxEditButtonClickEvent(&clicks, &TButtonClickLog::Click));
  ShowAndFocus(c);
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  const TRect editor = ScreenRect(c);
  const TPoint button{editor.Right - 6, editor.Top + editor.Height() / 2};
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(button.X - 1, button.Y);
  Run();
  PressAndRelease(button);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(clicks.Indexes, (std::vector<Integer>{1}));
}

// A list closed by a key while the pointer rests on the drop-down button leaves that button
// pressable: the next click there opens the list again without the mouse having moved.
TEST_F(DropDownEditTest, AListClosedByAKeyUnderTheRestingPointerOpensAgainOnTheNextClick) {
  TcxComboBox* c = AddCombo(5);
  ShowAndFocus(c);
  const TRect editor = ScreenRect(c);
  const TPoint button{editor.Right - 6, editor.Top + editor.Height() / 2};
  for (int key : {VK_ESCAPE, VK_RETURN, VK_F4}) {
    SCOPED_TRACE(key);
    Press(VK_F4);
    ASSERT_TRUE(c->HasOpenPopup());
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(button.X - 1, button.Y);
    Run();
    orv::headless::MouseMove(button.X, button.Y);
    Run();
    Press(key);
    ASSERT_FALSE(c->HasOpenPopup());
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
    EXPECT_TRUE(c->HasOpenPopup());
    Press(VK_ESCAPE);
  }
}

TEST_F(DropDownEditTest, TypingOpensTheListAndFindsTheFirstItemStartingSoWithoutRegardToCase) {
  TcxComboBox* c = AddCombo(0);
  TStrings* items = c->GetProperties()->GetItems();
  for (const char* name : {"Мадрид", "москва", "Москва-Сити", "Мурманск", "Осло"}) items->Add(orv::Utf8ToAnsi(name));
  ShowAndFocus(c);
  Type("М"_a);
  EXPECT_TRUE(c->HasOpenPopup()) << "a typed character opens the list";
  Type("ОС"_a);
  // Free text: what was typed stays as typed, the rest of the found item is selected after it.
  EXPECT_EQ(c->GetTextProperty(), "МОСква"_a);
  EXPECT_EQ(c->GetItemIndexProperty(), 1);
  EXPECT_EQ(List(c)->GetItemIndex(), 1) << "the open list shows the found item";
  Press(VK_RETURN);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetTextProperty(), "москва"_a) << "Enter takes the item's own text";
  EXPECT_EQ(c->GetItemIndexProperty(), 1);

  // A text that starts no item is kept and has no item.
  c->SetTextProperty(AnsiString());
  Type("Мос"_a);
  Type("x"_a);
  Press(VK_ESCAPE);
  EXPECT_EQ(c->GetTextProperty(), "Мосx"_a);
  EXPECT_EQ(c->GetItemIndexProperty(), -1);
}

// A user who picked a long entry and trims it down to the text of an earlier entry has that entry:
// the list is searched again from its start when nothing after the current entry fits.
TEST_F(DropDownEditTest, TrimmingAPickedItemToAnEarlierItemsTextShowsThatItem) {
  TcxComboBox* c = AddCombo(0);
  TStrings* items = c->GetProperties()->GetItems();
  for (const char* name : {"*", "Осло", "Осло-Центр", "Рим"}) items->Add(orv::Utf8ToAnsi(name));
  ShowAndFocus(c);
  Press(VK_F4);
  for (int i = 0; i < 3; ++i) Press(VK_DOWN);
  Press(VK_RETURN);
  ASSERT_EQ(c->GetTextProperty(), "Осло-Центр"_a);
  ASSERT_EQ(c->GetItemIndexProperty(), 2);
  // Backspace by Backspace down to the earlier entry.
  Press(VK_END);
  for (int i = 0; i < 6; ++i) Press(VK_BACK);
  if (c->HasOpenPopup()) Press(VK_ESCAPE);
  EXPECT_EQ(c->GetTextProperty(), "Осло"_a);
  EXPECT_EQ(c->GetItemIndexProperty(), 1);
  // The same in one step: the tail selected and deleted.
  Press(VK_F4);
  Press(VK_DOWN);
  Press(VK_RETURN);
  ASSERT_EQ(c->GetItemIndexProperty(), 2);
  Press(VK_END);
  for (int i = 0; i < 6; ++i) Press(VK_LEFT, true);
  Press(VK_DELETE);
  if (c->HasOpenPopup()) Press(VK_ESCAPE);
  EXPECT_EQ(c->GetTextProperty(), "Осло"_a);
  EXPECT_EQ(c->GetItemIndexProperty(), 1);
}

// A completion deleted leaves the typed text, which is no item: the list looks for an item that
// the text begins after the completed one, and finds none before it.
TEST_F(DropDownEditTest, DeletingACompletionLeavesTheTypedTextOnTheNextItemItBeginsOrOnNone) {
  struct Case {
    std::vector<const char*> items;
    Integer indexAfterDelete;
  };
  const Case cases[] = {
      {{"*", "Москва", "Рим"}, -1},
      {{"*", "Москва", "Москва", "Московский", "Рим"}, 2},
      {{"*", "Москва", "Московский"}, 2},
  };
  for (const Case& k : cases) {
    TcxComboBox* c = AddCombo(0);
    TStrings* items = c->GetProperties()->GetItems();
    for (const char* name : k.items) items->Add(orv::Utf8ToAnsi(name));
    ShowAndFocus(c);
    Type("Моск"_a);
    ASSERT_EQ(c->GetTextProperty(), "Москва"_a);
    ASSERT_EQ(c->GetItemIndexProperty(), 1);
    Press(VK_DELETE);
    EXPECT_EQ(c->GetTextProperty(), "Моск"_a);
    EXPECT_EQ(c->GetItemIndexProperty(), k.indexAfterDelete) << k.items.size() << " items";
    Press(VK_ESCAPE);
    EXPECT_EQ(c->GetItemIndexProperty(), k.indexAfterDelete) << k.items.size() << " items";
  }
}

TEST_F(DropDownEditTest, TheOpenListScrollsByWheelAndPagesByKeys) {
  TcxComboBox* c = AddCombo(100);
  c->GetProperties()->SetDropDownRows(10);
  ShowAndFocus(c);
  Press(VK_F4);
  TcxCustomEditListBox* list = List(c);
  ASSERT_EQ(list->GetTopIndex(), 0);
  const TRect r = ScreenRect(list);
  orv::headless::MouseMove(r.Left + 10, r.Top + 10);
  Run();
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(list->GetTopIndex(), 3) << "one notch scrolls the wheel's three lines";
  EXPECT_TRUE(c->HasOpenPopup());
  // Over the editor too the wheel scrolls the open list.
  const TRect editor = ScreenRect(c);
  orv::headless::MouseMove(editor.Left + 10, editor.Top + 5);
  Run();
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(list->GetTopIndex(), 6);
  EXPECT_EQ(c->GetTextProperty(), "") << "scrolling picks nothing";

  Press(VK_NEXT);
  EXPECT_EQ(list->GetItemIndex(), 9) << "a page down from nothing ends on the page's last row";
  Press(VK_NEXT);
  EXPECT_EQ(list->GetItemIndex(), 18);
  EXPECT_GE(list->GetTopIndex(), 9);
  Press(VK_END, false, false);
  Press(VK_NEXT, false, true);
  EXPECT_EQ(list->GetItemIndex(), 99);
  Press(VK_RETURN);
  EXPECT_EQ(c->GetTextProperty(), "Item 99");
}

TEST_F(DropDownEditTest, TheListOpensAboveTheEditorWhenThereIsNoRoomBelow) {
  // The headless screen is 768 pixels high; 27 rows need more than the room below y 680.
  Form->SetBounds(100, 0, 400, 768);
  TcxComboBox* low = AddCombo(40, 680);
  low->GetProperties()->SetDropDownRows(27);
  ShowAndFocus(low);
  Press(VK_F4);
  ASSERT_TRUE(low->HasOpenPopup());
  const TRect popup = ScreenRect(low->GetPopupWindow());
  const TRect owner = low->GetPopupOwnerBounds();
  EXPECT_EQ(popup.Bottom, Form->ClientToScreen(TPoint{0, owner.Top}).Y);
  EXPECT_EQ(List(low)->GetClientHeight(), 27 * List(low)->GetItemHeight(-1)) << "all rows fit above";
  Press(VK_ESCAPE);

  // With a sizing grip, the grip goes to a top corner, away from the editor.
  low->GetProperties()->SetDropDownSizeable(true);
  Press(VK_F4);
  TcxCustomEditPopupWindowViewInfo* vi = low->GetPopupWindow()->GetPopupViewInfo();
  EXPECT_EQ(vi->GripCorner, 1);
  EXPECT_TRUE(vi->HasSysPanel);
  EXPECT_LT(vi->GripRect.Top, vi->ClientRect.Top) << "the system panel lies above the list";
  Integer horz = 0, vert = 0;
  EXPECT_TRUE(vi->HitTestSizingArea(TPoint{5, vi->Bounds.Height() - 1}, horz, vert));
  EXPECT_EQ(vert, 0) << "the edge next to the editor never resizes";
  Press(VK_ESCAPE);
}

// A shadowed list that opens above its editor leaves the editor's top uncovered: the 3-pixel strip
// of the popup's bottom shadow that lies over the editor is not part of the popup's window, also
// when the list opened below the editor before.
TEST_F(DropDownEditTest, AShadowedListOpeningAboveItsEditorDoesNotCoverTheEditor) {
  Form->SetBounds(100, 0, 400, 768);
  TcxComboBox* c = AddCombo(10, 10);
  c->GetStyle()->SetShadow(true);
  ShowAndFocus(c);
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  ASSERT_EQ(c->GetPopupWindow()->GetPopupViewInfo()->GripCorner, 3) << "opened below the editor";
  Press(VK_ESCAPE);
  c->SetTop(700);
  Run();
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  TcxCustomEditPopupWindow* popup = c->GetPopupWindow();
  ASSERT_EQ(popup->GetPopupViewInfo()->GripCorner, 1) << "opened above the editor";
  const TRect window = ScreenRect(popup);
  const TRect editor = ScreenRect(c);
  ASSERT_GT(window.Bottom, editor.Top) << "the shadow strip reaches over the editor";
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(popup->GetHandle(), region), ERROR);
  const Integer overEditor = editor.Left - window.Left + 10;
  EXPECT_FALSE(PtInRegion(region, overEditor, window.Height() - 1)) << "the strip over the editor is cut away";
  EXPECT_TRUE(PtInRegion(region, overEditor, window.Height() - 4)) << "the list above it stays";
  DeleteObject(region);
}

// The list opens as translucent, or keyed, as the form its editor lies on, by a click on the
// drop-down button or by Alt+Down, and follows the form each time it opens.
TEST_F(DropDownEditTest, TheListTakesItsFormsTransparency) {
  TcxComboBox* c = AddCombo(3);
  Form->SetAlphaBlend(true);
  Form->SetAlphaBlendValue(200);
  ShowAndFocus(c);
  ClickAt(c->ClientToScreen(TPoint{c->GetWidth() - 8, c->GetHeight() / 2}));
  ASSERT_TRUE(c->HasOpenPopup()) << "the drop-down button opens the list";
  HWND popup = c->GetPopupWindow()->GetHandle();
  BYTE alpha = 0;
  DWORD flags = 0;
  COLORREF key = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(popup, &key, &alpha, &flags)) << "a layered window";
  EXPECT_EQ(alpha, 200);
  EXPECT_EQ(flags, DWORD(LWA_ALPHA));
  Press(VK_ESCAPE);
  ASSERT_FALSE(c->HasOpenPopup());
  Form->SetAlphaBlend(false);
  Form->SetTransparentColor(true);
  Form->SetTransparentColorValue(clFuchsia);
  Press(VK_DOWN, false, false, true);
  ASSERT_TRUE(c->HasOpenPopup()) << "Alt+Down opens the list";
  ASSERT_TRUE(GetLayeredWindowAttributes(popup, &key, &alpha, &flags));
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY));
  EXPECT_EQ(key, RGB(255, 0, 255));
  Press(VK_ESCAPE);
  Form->SetTransparentColor(false);
  Press(VK_DOWN, false, false, true);
  ASSERT_TRUE(c->HasOpenPopup());
  EXPECT_FALSE(GetWindowLong(popup, GWL_EXSTYLE) & WS_EX_LAYERED) << "an opaque form, an opaque list";
  Press(VK_ESCAPE);
}

// A form made plain again after the list opened translucent over it: the list opens whole and
// opaque the next time, neither layered nor drawn with the opacity or key it had.
TEST_F(DropDownEditTest, TheListOfAFormMadeOpaqueAgainOpensOpaque) {
  TcxComboBox* c = AddCombo(3);
  ShowAndFocus(c);
  const TPoint button = c->ClientToScreen(TPoint{c->GetWidth() - 8, c->GetHeight() / 2});
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "translucent and keyed" : "translucent");
    Form->SetAlphaBlend(true);
    Form->SetAlphaBlendValue(150);
    Form->SetTransparentColor(keyed);
    Form->SetTransparentColorValue(clFuchsia);
    ClickAt(button);
    ASSERT_TRUE(c->HasOpenPopup());
    HWND popup = c->GetPopupWindow()->GetHandle();
    ASSERT_EQ(orv::GetWindowOpacity(popup), 150) << "translucent first";
    ClickAt(button);
    ASSERT_FALSE(c->HasOpenPopup()) << "the button closes the list";
    Form->SetAlphaBlend(false);
    Form->SetTransparentColor(false);
    ClickAt(button);
    ASSERT_TRUE(c->HasOpenPopup());
    popup = c->GetPopupWindow()->GetHandle();
    EXPECT_FALSE(GetWindowLong(popup, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_FALSE(GetLayeredWindowAttributes(popup, nullptr, nullptr, nullptr));
    EXPECT_EQ(orv::GetWindowOpacity(popup), 255);
    EXPECT_EQ(orv::GetWindowColorKey(popup), CLR_INVALID);
    ClickAt(button);
    ASSERT_FALSE(c->HasOpenPopup());
  }
}

TEST_F(DropDownEditTest, AnEmptyListDoesNotOpen) {
  TcxComboBox* c = AddCombo(0);
  ShowAndFocus(c);
  Press(VK_F4);
  Type("a"_a);
  const TRect editor = ScreenRect(c);
  ClickAt(TPoint{editor.Right - 6, editor.Top + 8});
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(GetOpenPopupCount(), 0);
  EXPECT_EQ(c->GetTextProperty(), "a");
}

TEST_F(DropDownEditTest, AListOfFixedRowsHoldsOnlyItsRowCountAndMeasuredRowsKeepTheCount) {
  class TMeasure : public TObject {
   public:
    void Measure(TcxCustomComboBox*, Integer index, TcxCanvas*, Integer& height) { height = 20 + index % 2; }
  } measure;
  TcxComboBox* c = AddCombo(3000);
  ShowAndFocus(c);
  auto openAndCheck = [&](bool noData, Integer count) {
    Press(VK_F4);
    ASSERT_TRUE(c->HasOpenPopup());
    TcxCustomEditListBox* list = List(c);
    const LONG_PTR style = GetWindowLongPtr(list->GetHandle(), GWL_STYLE);
    EXPECT_EQ((style & LBS_NODATA) != 0, noData);
    EXPECT_EQ((style & LBS_OWNERDRAWVARIABLE) != 0, !noData);
    EXPECT_EQ(SendMessage(list->GetHandle(), LB_GETCOUNT, 0, 0), count);
    EXPECT_EQ(list->GetCount(), count);
    EXPECT_EQ(list->GetItemText(count - 1), "Item " + IntToStr(count - 1));
    Press(VK_ESCAPE);
  };
  {
    SCOPED_TRACE("fixed rows");
    openAndCheck(true, 3000);
  }
  c->GetProperties()->SetOnMeasureItem(TcxComboBoxMeasureItemEvent(&measure, &TMeasure::Measure));
  {
    SCOPED_TRACE("measured rows");
    openAndCheck(false, 3000);
  }
  c->GetProperties()->SetOnMeasureItem(TcxComboBoxMeasureItemEvent());
  c->GetProperties()->GetItems()->Add("Item 3000");
  {
    SCOPED_TRACE("fixed again, one more item");
    openAndCheck(true, 3001);
  }
  // Picking the last row by keys still reaches its item.
  Press(VK_F4);
  Press(VK_NEXT, false, true);
  Press(VK_RETURN);
  EXPECT_EQ(c->GetItemIndexProperty(), 3000);
  EXPECT_EQ(c->GetTextProperty(), "Item 3000");
}

// Each row of the open list is as high as OnMeasureItem made it, and the popup holds those rows.
TEST_F(DropDownEditTest, TheOpenListsRowsAreAsHighAsOnMeasureItemMakesThem) {
  class TMeasure : public TObject {
   public:
    void Measure(TcxCustomComboBox*, Integer index, TcxCanvas*, Integer& height) { height = 14 + 6 * index; }
  } measure;
  TcxComboBox* c = AddCombo(3);
  c->GetProperties()->SetOnMeasureItem(TcxComboBoxMeasureItemEvent(&measure, &TMeasure::Measure));
  ShowAndFocus(c);
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  TcxCustomEditListBox* list = List(c);
  Integer top = 0;
  for (Integer i = 0; i < 3; ++i) {
    TRect r{};
    SendMessage(list->GetHandle(), LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.Top, top) << "row " << i;
    EXPECT_EQ(r.Bottom - r.Top, 14 + 6 * i) << "row " << i;
    top = r.Bottom;
  }
  EXPECT_EQ(list->GetClientHeight(), 14 + 20 + 26) << "the list holds its three rows";
  Press(VK_ESCAPE);
}

TEST_F(DropDownEditTest, AFixedListOpensOnAClickIntoTheTextAndTypingOnlySearches) {
  TcxComboBox* c = AddCombo(5);
  c->GetProperties()->SetDropDownListStyle(lsFixedList);
  ShowAndFocus(c);
  const TRect editor = ScreenRect(c);
  ClickAt(TPoint{editor.Left + 20, editor.Top + 8});
  EXPECT_TRUE(c->HasOpenPopup());
  orv::headless::AdvanceTime(1000);  // not a double click
  ClickAt(TPoint{editor.Left + 20, editor.Top + 8});
  EXPECT_FALSE(c->HasOpenPopup()) << "a second click into the text closes it";
  ClickAt(TPoint{editor.Left + 20, editor.Top + 8});
  ASSERT_TRUE(c->HasOpenPopup());
  Press(VK_ESCAPE);
  Type("item 3"_a);
  EXPECT_EQ(c->GetTextProperty(), "Item 3") << "a fixed list shows the item found, in its own case";
  Type("x"_a);
  EXPECT_EQ(c->GetTextProperty(), "Item 3") << "a character that continues no item is refused";
  Press(VK_RETURN);
  EXPECT_EQ(c->GetItemIndexProperty(), 3);

  c->GetProperties()->SetDropDownListStyle(lsEditList);
  ClickAt(TPoint{editor.Left + 20, editor.Top + 8});
  EXPECT_FALSE(c->HasOpenPopup()) << "a free-text combo box only places the caret";
}

// A fixed list emptied by its clear key or by a value of Null selects no item: ItemIndex reads -1
// and Down then takes the first item, not the one after the item it showed before.
TEST_F(DropDownEditTest, AnEmptiedFixedListSelectsNoItem) {
  TcxComboBox* c = AddCombo(5);
  c->GetProperties()->SetDropDownListStyle(lsFixedList);
  c->GetProperties()->SetClearKey(ShortCut(VK_DELETE, false, true, false));
  ShowAndFocus(c);
  c->SetItemIndexProperty(2);
  Press(VK_DELETE, false, true);
  EXPECT_EQ(c->GetTextProperty(), "");
  EXPECT_EQ(c->GetItemIndexProperty(), -1);
  Press(VK_DOWN);
  EXPECT_EQ(c->GetTextProperty(), "Item 0");
  EXPECT_EQ(c->GetItemIndexProperty(), 0);

  c->SetItemIndexProperty(3);
  c->SetEditValue(Variant());
  EXPECT_EQ(c->GetTextProperty(), "");
  EXPECT_EQ(c->GetItemIndexProperty(), -1);
}

TEST_F(DropDownEditTest, DraggingTheGripSnapsTheListToWholeRowsAndTheNextOpeningKeepsTheSize) {
  TcxComboBox* c = AddCombo(30);
  c->GetProperties()->SetDropDownSizeable(true);
  ShowAndFocus(c);
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  TcxCustomEditPopupWindow* popup = c->GetPopupWindow();
  TcxCustomEditPopupWindowViewInfo* vi = popup->GetPopupViewInfo();
  ASSERT_EQ(vi->GripCorner, 3);
  TcxCustomEditListBox* list = List(c);
  const Integer row = list->GetItemHeight(-1);
  ASSERT_EQ(list->GetClientHeight(), 8 * row);
  const TRect grip = vi->GripHitRect;
  const TPoint start = popup->ClientToScreen(TPoint{(grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2});
  orv::headless::MouseMove(start.X, start.Y);
  Run();
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(start.X + 30, start.Y + row * 5 / 2);
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_TRUE(c->HasOpenPopup());
  EXPECT_EQ(list->GetClientHeight(), 10 * row) << "two and a half rows more give two whole rows";
  EXPECT_EQ(ScreenRect(popup).Width(), c->GetPopupOwnerBounds().Width() + 30);
  Press(VK_ESCAPE);
  Press(VK_F4);
  EXPECT_EQ(List(c)->GetClientHeight(), 10 * row) << "the user's size is kept";
  Press(VK_ESCAPE);

  // Not sizeable any more: the size is forgotten.
  c->GetProperties()->SetDropDownSizeable(false);
  Press(VK_F4);
  EXPECT_EQ(List(c)->GetClientHeight(), 8 * row);
  Press(VK_ESCAPE);
}

// Dragged as narrow as it goes, a sizeable popup keeps room for its frame, its grip, 10 pixels
// and its close button, and for no close button when the style hides it.
TEST_F(DropDownEditTest, ANarrowedPopupKeepsRoomForTheCloseButtonOnlyWhenItShowsOne) {
  // Items narrow enough that a narrowed list needs no scroll bar.
  TcxComboBox* c = AddCombo(0);
  c->GetProperties()->GetItems()->Add("a");
  c->GetProperties()->GetItems()->Add("b");
  c->GetProperties()->SetDropDownSizeable(true);
  ShowAndFocus(c);
  const Integer a = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
  for (const bool closeButton : {true, false}) {
    c->GetEditStyle()->SetShowPopupCloseButton(closeButton);
    Press(VK_F4);
    ASSERT_TRUE(c->HasOpenPopup());
    TcxCustomEditPopupWindow* popup = c->GetPopupWindow();
    TcxCustomEditPopupWindowViewInfo* vi = popup->GetPopupViewInfo();
    ASSERT_EQ(vi->GripCorner, 3);
    const TRect grip = vi->GripHitRect;
    const TPoint start = popup->ClientToScreen(TPoint{(grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2});
    orv::headless::MouseMove(start.X, start.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseMove(start.X - 400, start.Y);
    Run();
    orv::headless::MouseUp();
    Run();
    ASSERT_TRUE(c->HasOpenPopup());
    const TRect e = vi->GetPopupClientExtent();
    const Integer expected = e.Left + e.Right + (a - 2) + 10 + (closeButton ? a - 4 : 0);
    EXPECT_EQ(ScreenRect(popup).Width(), expected) << (closeButton ? "with" : "without") << " a close button";
    Press(VK_ESCAPE);
  }
}

// The list's size is snapped while the user drags the popup's grip. Asked for a width below
// its items' while rows stay hidden, it keeps room for the vertical scroll bar and for it once
// more (the horizontal bar's arrows beside it). The popup's own frame keeps a dragged popup
// wider than that, so the list is asked directly, as the drag asks it.
TEST_F(DropDownEditTest, AListNarrowedBelowItsItemsKeepsRoomForBothScrollBars) {
  TcxComboBox* c = AddCombo(30);
  c->GetProperties()->GetItems()->Add(AnsiString(20, 'W'));
  c->GetProperties()->SetDropDownSizeable(true);
  ShowAndFocus(c);
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  TcxCustomEditListBox* list = List(c);
  const Integer vbar = GetSystemMetrics(SM_CXVSCROLL);
  struct Case {
    Integer width;
    Integer expected;
  };
  // Narrower than both bars, narrower than the items, wide enough for every item.
  for (const Case& k : {Case{10, 2 * vbar}, Case{60, 60}, Case{list->GetScrollWidth() + vbar + 10, 0}}) {
    TSize size{k.width, list->GetHeight() / 2};
    ASSERT_TRUE(c->GetLookupDataInterface()->AdjustListSize(size, 0, 0));
    EXPECT_EQ(size.cx, k.expected ? k.expected : k.width) << "asked for " << k.width;
  }
  Press(VK_ESCAPE);
}

TEST_F(DropDownEditTest, TheCloseButtonClosesOnReleaseOverItUnlessCloseQueryRefuses) {
  class TQuery : public TObject {
   public:
    void Query(TObject*, bool& canClose) {
      ++Asked;
      canClose = Allow;
    }
    bool Allow = false;
    int Asked = 0;
  } query;
  TcxComboBox* c = AddCombo(10);
  c->GetProperties()->SetDropDownSizeable(true);
  c->GetProperties()->SetOnCloseQuery(TCloseQueryEvent(&query, &TQuery::Query));
  ShowAndFocus(c);
  Press(VK_F4);
  TcxCustomEditPopupWindow* popup = c->GetPopupWindow();
  TcxCustomEditPopupWindowViewInfo* vi = popup->GetPopupViewInfo();
  ASSERT_TRUE(vi->HasSysPanel);
  ASSERT_FALSE(RectIsEmpty(vi->CloseButtonRect));
  const TRect b = vi->CloseButtonRect;
  const TPoint on = popup->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  // Pressed on the button and released elsewhere: nothing.
  for (const TPoint& p : {on, TPoint{on.X + 60, on.Y}}) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    if (p == on) orv::headless::MouseDown();
    Run();
  }
  orv::headless::MouseUp();
  Run();
  EXPECT_TRUE(c->HasOpenPopup());
  EXPECT_EQ(query.Asked, 0);
  // Released on it: asked, refused, still open.
  PressAndRelease(on);
  EXPECT_TRUE(c->HasOpenPopup());
  EXPECT_EQ(query.Asked, 1);
  query.Allow = true;
  PressAndRelease(on);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(Log.Reasons, (std::vector<Integer>{dcrOther}));
}

// The popup's close button lights under the mouse only while no mouse button is held: a move
// over it with the right or middle button down leaves it normal.
TEST_F(DropDownEditTest, TheCloseButtonLightsOnlyUnderAMouseWithNoButtonHeld) {
  TcxComboBox* c = AddCombo(10);
  c->GetProperties()->SetDropDownSizeable(true);
  ShowAndFocus(c);
  Press(VK_F4);
  TcxCustomEditPopupWindow* popup = c->GetPopupWindow();
  TcxCustomEditPopupWindowViewInfo* vi = popup->GetPopupViewInfo();
  ASSERT_FALSE(RectIsEmpty(vi->CloseButtonRect));
  const TRect b = vi->CloseButtonRect;
  const TPoint on = popup->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  const TPoint beside{on.X + 40, on.Y};
  for (const int button : {1, 2}) {
    SCOPED_TRACE(button == 1 ? "right button" : "middle button");
    orv::headless::MouseMove(beside.X, beside.Y);
    Run();
    orv::headless::MouseDown(button);
    Run();
    orv::headless::MouseMove(on.X, on.Y);
    Run();
    EXPECT_EQ(vi->CloseButtonState, cxbsNormal);
    orv::headless::MouseMove(beside.X, beside.Y);
    Run();
    orv::headless::MouseUp(button);
    Run();
    ASSERT_TRUE(c->HasOpenPopup());
  }
  orv::headless::MouseMove(on.X, on.Y);
  Run();
  EXPECT_EQ(vi->CloseButtonState, cxbsHot) << "no button held";
}

TEST_F(DropDownEditTest, AFilterRowEntersComboValuesWithAFreeTextComboThatKeepsItsButton) {
  TcxCustomFilterEditHelperClass helper =
      FilterEditsController()->FindFilterEditHelper(TcxComboBoxProperties::StaticClass());
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->KeepsEditButtons());
  EXPECT_EQ(helper->GetFilterEditorClass(), TcxComboBox::StaticClass());
  Owned<TcxComboBoxProperties> source(new TcxComboBoxProperties(nullptr));
  source->SetDropDownListStyle(lsFixedList);
  source->SetDropDownRows(20);
  source->SetRevertable(true);
  source->GetItems()->Add("a");
  Owned<TcxComboBoxProperties> filter(new TcxComboBoxProperties(nullptr));
  filter->Assign(source.get());
  helper->InitFilterProperties(filter.get(), source.get(), true);
  EXPECT_EQ(filter->GetDropDownListStyle(), lsEditList);
  EXPECT_EQ(filter->GetDropDownRows(), 8);
  EXPECT_FALSE(filter->GetImmediateDropDown());
  EXPECT_FALSE(filter->GetRevertable());
  EXPECT_EQ(filter->GetItems()->GetCount(), 1) << "the items stay";
}

TEST_F(DropDownEditTest, PopupEventsComeOncePerOpeningAndAFailedInitIsAskedAgain) {
  class TEvents : public TObject {
   public:
    void Init(TObject*) {
      Log.push_back("init");
      if (Fail) {
        Fail = false;
        throw Exception("refused");
      }
    }
    void Popup(TObject*) { Log.push_back("popup"); }
    void CloseUp(TObject*) { Log.push_back("closeup"); }
    void Finalize(TObject*) { Log.push_back("finalize"); }
    std::vector<std::string> Log;
    bool Fail = true;
  } events;
  TcxComboBox* c = AddCombo(5);
  TcxComboBoxProperties* p = c->GetProperties();
  p->SetOnInitPopup(TNotifyEvent(&events, &TEvents::Init));
  p->SetOnPopup(TNotifyEvent(&events, &TEvents::Popup));
  p->SetOnCloseUp(TNotifyEvent(&events, &TEvents::CloseUp));
  p->SetOnFinalizePopup(TNotifyEvent(&events, &TEvents::Finalize));
  ShowAndFocus(c);
  EXPECT_THROW(c->DropDown(), Exception);
  Run();
  EXPECT_FALSE(c->HasOpenPopup());
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  c->CloseUp(dcrCancel);
  c->CloseUp(dcrAccept);  // closed already: nothing
  Run();
  EXPECT_EQ(events.Log, (std::vector<std::string>{"init", "init", "popup", "finalize", "closeup"}));
  EXPECT_EQ(Log.Reasons, (std::vector<Integer>{dcrCancel}));
}

TEST_F(DropDownEditTest, AnOpeningStillQueuedWhenTheEditorGoesIsFinalizedUnshown) {
  int finalized = 0;
  class TCounter : public TObject {
   public:
    explicit TCounter(int& n) : N(n) {}
    void Finalize(TObject*) { ++N; }
    int& N;
  } counter(finalized);
  TcxComboBox* c = AddCombo(5);
  c->GetProperties()->SetOnFinalizePopup(TNotifyEvent(&counter, &TCounter::Finalize));
  ShowAndFocus(c);
  c->DropDown();  // the show is posted, not handled yet
  EXPECT_FALSE(c->HasOpenPopup());
  c->Free();
  EXPECT_EQ(finalized, 1);
  Run();
  EXPECT_EQ(GetOpenPopupCount(), 0);
}

TEST_F(DropDownEditTest, TabTakesTheListItemOnlyWithPostPopupValueOnTab) {
  TcxComboBox* c = AddCombo(5);
  auto* next = AddCombo(0, 50);
  ShowAndFocus(c);
  Press(VK_F4);
  Press(VK_DOWN);
  Press(VK_TAB);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetTextProperty(), "") << "leaving closes without taking the item";
  c->GetProperties()->SetPostPopupValueOnTab(true);
  c->SetFocus();
  Run();
  Press(VK_F4);
  Press(VK_DOWN);
  Press(VK_TAB);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(c->GetTextProperty(), "Item 0");
  EXPECT_TRUE(next->Focused());
  EXPECT_EQ(Log.Reasons, (std::vector<Integer>{dcrOther, dcrTab}));
}

TEST_F(DropDownEditTest, OnDrawItemDrawsTheListRowsAndAFixedListsEditArea) {
  class TDraw : public TObject {
   public:
    void Draw(TcxCustomComboBox*, TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
      (state.Contains(odComboBoxEdit) ? EditArea : Rows).push_back(index);
      if (state.Contains(odComboBoxEdit)) {
        EditRect = rect;
        EditFocused = state.Contains(odFocused);
      }
      canvas->FillRect(rect, clRed);
    }
    std::vector<Integer> EditArea, Rows;
    TRect EditRect{};
    bool EditFocused = false;
  } draw;
  TcxComboBox* c = AddCombo(5);
  c->GetProperties()->SetDropDownListStyle(lsFixedList);
  c->GetProperties()->SetOnDrawItem(TcxEditDrawItemEvent(&draw, &TDraw::Draw));
  ShowAndFocus(c);
  c->SetItemIndexProperty(2);
  c->Invalidate();
  Run();
  ASSERT_FALSE(draw.EditArea.empty());
  EXPECT_EQ(draw.EditArea.back(), 2);
  EXPECT_TRUE(draw.EditFocused);
  const TRect client = c->GetEditViewInfo()->ClientRect;
  EXPECT_GE(draw.EditRect.Left, client.Left);
  EXPECT_LE(draw.EditRect.Right, client.Right);
  EXPECT_GT(draw.EditRect.Height(), 8) << "the handler gets the edit area, not a strip";
  Press(VK_F4);
  Run();
  EXPECT_FALSE(draw.Rows.empty()) << "the list's rows are drawn by the handler too";
  Press(VK_ESCAPE);

  // A free-text combo box shows its text as usual.
  c->GetProperties()->SetDropDownListStyle(lsEditList);
  draw.EditArea.clear();
  c->Invalidate();
  Run();
  EXPECT_TRUE(draw.EditArea.empty());
}

TEST_F(DropDownEditTest, WhatOnDrawItemDrawsInAFixedListsEditAreaIsWhatTheScreenShows) {
  class TDraw : public TObject {
   public:
    void Draw(TcxCustomComboBox*, TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
      canvas->FillRect(rect, state.Contains(odComboBoxEdit) ? TColor(RGB(0, 160, 0)) : clWhite);
    }
  } draw;
  TcxComboBox* c = AddCombo(5);
  c->GetProperties()->SetDropDownListStyle(lsFixedList);
  c->GetProperties()->SetOnDrawItem(TcxEditDrawItemEvent(&draw, &TDraw::Draw));
  auto* other = AddCombo(1, 60);
  ShowAndFocus(c);
  auto greenAtCentre = [&] {
    const TRect client = c->GetEditViewInfo()->ClientRect;
    const orv::TSurface shot = orv::headless::CaptureWindow(c->GetHandle());
    const TPoint centre{(client.Left + client.Right) / 2, (client.Top + client.Bottom) / 2};
    return shot.Row(centre.Y)[centre.X] == orv::ColorToPixel(RGB(0, 160, 0));
  };
  c->SetItemIndexProperty(1);
  Run();
  EXPECT_TRUE(greenAtCentre()) << "focused";
  Press(VK_DOWN);
  EXPECT_EQ(c->GetItemIndexProperty(), 2);
  EXPECT_TRUE(greenAtCentre()) << "after a key picked the next item";
  other->SetFocus();
  Run();
  EXPECT_TRUE(greenAtCentre()) << "unfocused";
  // A free-text combo box shows its inner edit again, wholly.
  c->GetProperties()->SetDropDownListStyle(lsEditList);
  Run();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(static_cast<TWinControl*>(c->GetInnerEdit()->GetControl())->GetHandle(), region), ERROR);
  DeleteObject(region);
  EXPECT_FALSE(greenAtCentre());
}

// A program may draw the popup's frame itself: what it draws is what the screen shows, and a
// frame it leaves to the popup is drawn as usual (here a flat frame, two pixels wide).
TEST_F(DropDownEditTest, APopupFrameThatTheProgramDrawsReplacesTheOwnFrame) {
  class TFrame : public TObject {
   public:
    void Draw(TcxCustomEditPopupWindowViewInfo*, TcxCanvas* canvas, Integer& width, Boolean& handled,
              const TRect& rect) {
      ++Calls;
      if (!Handle) return;
      canvas->DrawBorderLines(rect, TColor(RGB(0, 160, 0)), 2, cxBordersAll);
      width = 2;
      handled = true;
    }
    int Calls = 0;
    bool Handle = true;
  } frame;
  TcxComboBox* c = AddCombo(5);
  c->GetEditStyle()->SetPopupBorderStyle(epbsFlat);
  c->GetPopupWindow()->GetPopupViewInfo()->SetOnCustomDrawBorder(
      TcxEditPopupWindowCustomDrawBorderEvent(&frame, &TFrame::Draw));
  ShowAndFocus(c);
  const auto greenCorner = [&] {
    const orv::TSurface shot = orv::headless::CaptureWindow(c->GetPopupWindow()->GetHandle());
    const auto green = orv::ColorToPixel(RGB(0, 160, 0));
    return shot.Row(0)[0] == green && shot.Row(1)[1] == green;
  };
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  EXPECT_GT(frame.Calls, 0);
  EXPECT_TRUE(greenCorner());
  Press(VK_ESCAPE);
  frame.Handle = false;
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  EXPECT_FALSE(greenCorner());
  Press(VK_ESCAPE);
}

TEST_F(DropDownEditTest, PopupSizeSettersKeepTheMinimums) {
  Owned<TcxPopupEditProperties> p(new TcxPopupEditProperties(nullptr));
  EXPECT_EQ(p->GetPopupWidth(), 250);
  EXPECT_EQ(p->GetPopupHeight(), 200);
  p->SetPopupWidth(50);
  EXPECT_EQ(p->GetPopupWidth(), 100) << "raised to the minimum width";
  p->SetPopupWidth(0);
  EXPECT_EQ(p->GetPopupWidth(), 0) << "0 stays: the editor's width";
  p->SetPopupWidth(-5);
  EXPECT_EQ(p->GetPopupWidth(), 0);
  p->SetPopupHeight(150);
  p->SetPopupMinHeight(50);
  EXPECT_EQ(p->GetPopupHeight(), 150) << "lowering the minimum keeps the height";
  p->SetPopupMinHeight(180);
  EXPECT_EQ(p->GetPopupHeight(), 180) << "raising it above the height raises the height";
  Owned<TcxComboBoxProperties> combo(new TcxComboBoxProperties(nullptr));
  combo->SetDropDownRows(0);
  combo->SetDropDownRows(-3);
  EXPECT_EQ(combo->GetDropDownRows(), 8) << "rows below 1 are ignored";
}

// A popup size below the default minimum, written with its own minimum, is read back as it was:
// the height comes before the minimum in the description and is not held to the old minimum.
TEST_F(DropDownEditTest, APopupSizeBelowTheDefaultMinimumSurvivesAFormDescription) {
  auto* edit = new TcxPopupEdit(Form.get());
  edit->SetName("PopupEdit1");
  edit->SetParent(Form.get());
  edit->GetProperties()->SetPopupMinHeight(50);
  edit->GetProperties()->SetPopupMinWidth(40);
  edit->GetProperties()->SetPopupHeight(60);
  edit->GetProperties()->SetPopupWidth(70);
  const std::string text = orv::WriteComponentToText(Form.get());
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  auto* copy = dynamic_cast<TcxPopupEdit*>(form->FindComponent("PopupEdit1"));
  ASSERT_NE(copy, nullptr) << text;
  EXPECT_EQ(copy->GetProperties()->GetPopupMinHeight(), 50);
  EXPECT_EQ(copy->GetProperties()->GetPopupHeight(), 60) << text;
  EXPECT_EQ(copy->GetProperties()->GetPopupWidth(), 70) << text;
}

TEST_F(DropDownEditTest, APopupEditorShowsItsControlAndPutsItBackAfterEachClosing) {
  auto* panel = new TGroupBox(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(200, 300, 120, 80);
  panel->SetAlign(alNone);
  panel->SetVisible(false);
  auto* e = new TcxPopupEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 150, 21);
  e->GetProperties()->SetPopupControl(panel);
  e->GetProperties()->SetOnPopupClosed(TcxEditClosePopupEvent(&Log, &TPopupLog::Closed));
  ShowAndFocus(e);
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(panel->GetParent(), e->GetPopupWindow());
  EXPECT_TRUE(panel->GetVisible());
  EXPECT_EQ(panel->GetAlign(), alClient);
  e->ClosePopup(dcrCancel);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(panel->GetParent(), Form.get());
  EXPECT_EQ(panel->GetBoundsRect(), (TRect{200, 300, 320, 380}));
  EXPECT_FALSE(panel->GetVisible());
  EXPECT_EQ(panel->GetAlign(), alNone);
  EXPECT_EQ(Log.Reasons, (std::vector<Integer>{dcrCancel}));

  // Destroyed while open: the control is back on its form, not freed with the popup.
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  e->Free();
  Run();
  EXPECT_EQ(panel->GetParent(), Form.get());
  EXPECT_EQ(panel->GetBoundsRect(), (TRect{200, 300, 320, 380}));
}

TEST_F(DropDownEditTest, APopupControlThatHoldsTheEditorIsRefused) {
  auto* panel = new TGroupBox(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(0, 0, 300, 100);
  auto* e = new TcxPopupEdit(Form.get());
  e->SetParent(panel);
  e->SetBounds(10, 10, 150, 21);
  e->GetProperties()->SetPopupControl(panel);
  ShowAndFocus(e);
  EXPECT_THROW(e->DropDown(), EcxEditError);
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(panel->GetParent(), Form.get());
  // A freed control is forgotten: the editor cannot drop down.
  auto* other = new TGroupBox(Form.get());
  e->GetProperties()->SetPopupControl(other);
  other->Free();
  EXPECT_EQ(e->GetProperties()->GetPopupControl(), nullptr);
  EXPECT_FALSE(e->CanDropDown());
}

}  // namespace

namespace {

// Frees its editor from whichever handler runs first.
class TComboFreer : public TObject {
 public:
  void FreeVictim(TObject*) {
    if (TComponent* victim = Victim) {
      Victim = nullptr;
      victim->Free();
    }
  }
  TComponent* Victim = nullptr;
};

// The inner edit's key entry point and the editor's wheel, reached directly (the window layer
// beneath does not let a control free itself inside its own message).
class TNavigatedComboInner : public TcxCustomDropDownInnerEdit {
  ORV_CLASS(TNavigatedComboInner, TcxCustomDropDownInnerEdit)
 public:
  explicit TNavigatedComboInner(TComponent* owner) : TcxCustomDropDownInnerEdit(owner) {}
  using TcxCustomDropDownInnerEdit::KeyDown;
};

class TNavigatedCombo : public TcxComboBox {
  ORV_CLASS(TNavigatedCombo, TcxComboBox)
 public:
  explicit TNavigatedCombo(TComponent* owner) : TcxComboBox(owner) {}
  TClass GetInnerEditClass() override { return TNavigatedComboInner::StaticClass(); }
  using TcxComboBox::DoMouseWheel;
};

}  // namespace

// Moving through the list by Down or the wheel clicks the editor and, once the change lock
// ends, fires OnChange (with ImmediatePost, after posting): a handler of either may free the
// editor, which nothing touches afterwards (the sanitizer pass sees any use).
TEST_F(DropDownEditTest, AComboFreedByItsClickOrChangeHandlerWhileNavigatingIsNotTouchedAfterwards) {
  TComboFreer freer;
  Form->Show();
  Run();
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    auto* c = new TNavigatedCombo(Form.get());
    c->SetParent(Form.get());
    c->SetBounds(10, 10, 202, 21);
    for (const char* item : {"One", "Two", "Three"}) c->GetProperties()->GetItems()->Add(item);
    c->GetProperties()->SetImmediatePost(true);
    freer.Victim = c;
    if (step % 2 == 0)
      c->SetOnClick(TNotifyEvent(&freer, &TComboFreer::FreeVictim));
    else
      c->GetProperties()->SetOnChange(TNotifyEvent(&freer, &TComboFreer::FreeVictim));
    const Integer before = Form->GetComponentCount();
    if (step < 2) {
      Word key = VK_DOWN;
      static_cast<TNavigatedComboInner*>(c->GetInnerEdit()->GetControl())->KeyDown(key, {});
    } else {
      c->DoMouseWheel({}, -120, TPoint{20, 20});
    }
    EXPECT_EQ(Form->GetComponentCount(), before - 1);
    EXPECT_EQ(freer.Victim, nullptr);
  }
}


namespace {

// An application that reloads the list from its source whenever the user starts an edit.
class TItemsReloadedOnEditing : public TObject {
 public:
  void Editing(TObject* sender, Boolean& canEdit) {
    ++Calls;
    TStrings* items = static_cast<TcxComboBox*>(sender)->GetProperties()->GetItems();
    items->Clear();
    for (const char* item : {"Item 0", "Item 1", "Item 2"}) items->Add(item);
  }
  int Calls = 0;
};

}  // namespace

// The list's item picked by Enter is the one taken, even when the application's OnEditing
// handler, asked as the pick begins, reloads the items: the list is not moved back to the text
// while the handler runs.
TEST_F(DropDownEditTest, AnItemPickedWhileOnEditingReloadsTheItemsIsTheOneTaken) {
  TcxComboBox* c = AddCombo(3);
  TItemsReloadedOnEditing app;
  c->SetOnEditing(TcxEditEditingEvent(&app, &TItemsReloadedOnEditing::Editing));
  c->SetItemIndexProperty(1);
  ShowAndFocus(c);
  ASSERT_EQ(c->GetTextProperty(), "Item 1");
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_GE(app.Calls, 1);
  EXPECT_EQ(c->GetTextProperty(), "Item 2");
  EXPECT_EQ(c->GetItemIndexProperty(), 2);
}

// A drop-down editor whose dock drag starts (here started by the program) closes its popup first,
// as leaving the editor does.
TEST_F(DropDownEditTest, StartingToDockTheEditorClosesItsPopup) {
  TcxComboBox* c = AddCombo(3);
  c->SetDragKind(dkDock);
  ShowAndFocus(c);
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  c->BeginDrag(true);
  EXPECT_TRUE(c->Dragging());
  EXPECT_FALSE(c->HasOpenPopup());
  EXPECT_EQ(Log.Reasons, (std::vector<Integer>{dcrOther}));
  c->EndDrag(false);
  EXPECT_EQ(c->GetTextProperty(), "") << "closing for the dock takes no item";
}

namespace {

class TRefusingComboClick : public TObject {
 public:
  void Click(TObject*) {
    ++Clicks;
    if (Refuse) throw Exception("refused");
  }
  void Change(TObject*) { ++Changes; }
  bool Refuse = true;
  int Clicks = 0;
  int Changes = 0;
};

}  // namespace

// A click handler that raises while an item is taken (from the open list, by the arrow key or the
// wheel in the closed editor) stops that step while the editor holds back its change events. The
// new text is still told, and a later item is told too: the events are not left held.
TEST_F(DropDownEditTest, AnItemTakenAfterAClickHandlerRaisedIsStillTold) {
  enum TWay { wList, wKey, wWheel };
  struct Case {
    const char* name;
    TWay way;
  };
  for (const Case& k : {Case{"from the list", wList}, Case{"by the arrow key", wKey}, Case{"by the wheel", wWheel}}) {
    SCOPED_TRACE(k.name);
    std::vector<AnsiString> errors;
    orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
      errors.push_back(text);
      return IDOK;
    });
    TcxComboBox* c = AddCombo(5);
    TRefusingComboClick handler;
    c->SetOnClick(TNotifyEvent(&handler, &TRefusingComboClick::Click));
    c->GetProperties()->SetOnChange(TNotifyEvent(&handler, &TRefusingComboClick::Change));
    ShowAndFocus(c);
    auto takeNext = [&] {
      switch (k.way) {
        case wList:
          Press(VK_F4);
          Press(VK_DOWN);
          Press(VK_RETURN);
          break;
        case wKey: Press(VK_DOWN); break;
        case wWheel: {
          const TPoint p = c->ClientToScreen(TPoint{20, 10});
          orv::headless::MouseMove(p.X, p.Y);
          orv::headless::Wheel(-WHEEL_DELTA);
          Run();
          break;
        }
      }
    };
    takeNext();
    EXPECT_EQ(errors, std::vector<AnsiString>{"refused."});
    EXPECT_EQ(c->GetTextProperty(), "Item 0");
    EXPECT_EQ(handler.Changes, 1) << "the new text, held back, is told on the way out";
    handler.Refuse = false;
    c->SetFocus();
    Run();
    takeNext();
    EXPECT_EQ(c->GetTextProperty(), "Item 1");
    EXPECT_EQ(handler.Changes, 2);
    c->Free();
    orv::SetMessageBoxHandler(nullptr);
  }
}

// A list that opens under a resting mouse, or moves by the keys under it, does not take the row
// under the mouse on the first move the desktop sends: Enter takes the row the keys chose. The
// move after that follows the mouse again.
TEST_F(DropDownEditTest, TheFirstMouseMoveOverAListThatAppearedOrMovedUnderTheMouseSelectsNothing) {
  TcxComboBox* c = AddCombo(10);
  c->SetItemIndexProperty(0);
  ShowAndFocus(c);
  // Where row 4 of the list appears.
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  const Integer row = List(c)->GetItemHeight(-1);
  const TRect listRect = ScreenRect(List(c));
  const TPoint row4{listRect.Left + 20, listRect.Top + 4 * row + row / 2};
  Press(VK_ESCAPE);
  orv::headless::MouseMove(row4.X, row4.Y);
  Run();

  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  ASSERT_EQ(List(c)->GetItemIndex(), 0);
  orv::headless::MouseMove(row4.X + 1, row4.Y);
  Run();
  EXPECT_EQ(List(c)->GetItemIndex(), 0) << "the list opened under the mouse";
  Press(VK_RETURN);
  EXPECT_EQ(c->GetTextProperty(), "Item 0");

  // The keys move the open list's row; the mouse rests on row 4.
  Press(VK_F4);
  Press(VK_DOWN);
  ASSERT_EQ(List(c)->GetItemIndex(), 1);
  orv::headless::MouseMove(row4.X, row4.Y);
  Run();
  EXPECT_EQ(List(c)->GetItemIndex(), 1) << "the keys moved the row under the mouse";
  orv::headless::MouseMove(row4.X + 1, row4.Y);
  Run();
  EXPECT_EQ(List(c)->GetItemIndex(), 4) << "the next move tracks again";
  Press(VK_RETURN);
  EXPECT_EQ(c->GetTextProperty(), "Item 4");
}

// A press that opens the list (on the drop-down button, or in the text of a fixed list) and is
// dragged into it goes on in the list: the row under the mouse follows, and the release picks it.
TEST_F(DropDownEditTest, APressThatOpensTheListAndIsDraggedIntoItPicksTheRowWhereItIsReleased) {
  for (const bool fixedList : {false, true}) {
    SCOPED_TRACE(fixedList ? "a press into the text of a fixed list" : "a press on the drop-down button");
    TcxComboBox* c = AddCombo(10);
    if (fixedList) c->GetProperties()->SetDropDownListStyle(lsFixedList);
    ShowAndFocus(c);
    const TRect editor = ScreenRect(c);
    const TPoint press = fixedList ? TPoint{editor.Left + 20, editor.Top + 8}
                                   : TPoint{editor.Right - 6, editor.Top + editor.Height() / 2};
    orv::headless::AdvanceTime(1000);  // not a double click
    orv::headless::MouseMove(press.X, press.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    ASSERT_TRUE(c->HasOpenPopup());
    const Integer row = List(c)->GetItemHeight(-1);
    const TRect listRect = ScreenRect(List(c));
    orv::headless::MouseMove(listRect.Left + 20, listRect.Top + 2 * row + row / 2);
    Run();
    orv::headless::MouseMove(listRect.Left + 20, listRect.Top + 3 * row + row / 2);
    Run();
    EXPECT_EQ(List(c)->GetItemIndex(), 3) << "the row under the dragged mouse";
    orv::headless::MouseUp();
    Run();
    EXPECT_FALSE(c->HasOpenPopup());
    EXPECT_EQ(c->GetTextProperty(), "Item 3");
    EXPECT_EQ(c->GetItemIndexProperty(), 3);
    EXPECT_EQ(c->GetEditViewInfo()->PressedButtonIndex, -1) << "the drop-down button is up again";
    c->Free();
  }
}

namespace {

TcxEditButtonKind DropDownButtonKind(TcxComboBox* c) {
  return static_cast<TcxEditButton*>(c->GetProperties()->GetButtons()->GetItem(0))->GetKind();
}

// The control put back on closing is the one the popup showed: a PopupControl changed or freed
// while the popup is open leaves no control stranded in the popup and moves no other control to
// the shown one's place.
TEST_F(DropDownEditTest, APopupEditorPutsBackTheControlItShowedWhenPopupControlChangesWhileOpen) {
  auto makePanel = [&](const TRect& r, bool visible) {
    auto* panel = new TGroupBox(Form.get());
    panel->SetParent(Form.get());
    panel->SetBoundsRect(r);
    panel->SetVisible(visible);
    return panel;
  };
  TGroupBox* shown = makePanel(TRect{200, 300, 320, 380}, false);
  TGroupBox* other = makePanel(TRect{20, 400, 80, 450}, true);
  auto* e = new TcxPopupEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 150, 21);
  e->GetProperties()->SetPopupControl(shown);
  ShowAndFocus(e);
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  e->GetProperties()->SetPopupControl(other);
  e->ClosePopup(dcrCancel);
  Run();
  ASSERT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(shown->GetParent(), Form.get()) << "the shown control is back on its form";
  EXPECT_EQ(shown->GetBoundsRect(), (TRect{200, 300, 320, 380}));
  EXPECT_FALSE(shown->GetVisible());
  EXPECT_EQ(other->GetParent(), Form.get());
  EXPECT_EQ(other->GetBoundsRect(), (TRect{20, 400, 80, 450})) << "the new control stays where it was";
  EXPECT_TRUE(other->GetVisible());
  e->Free();
}

TEST_F(DropDownEditTest, AControlFreedWhileAPopupEditorShowsItLeavesTheNextControlItsOwnPlace) {
  auto makePanel = [&](const TRect& r, bool visible) {
    auto* panel = new TGroupBox(Form.get());
    panel->SetParent(Form.get());
    panel->SetBoundsRect(r);
    panel->SetVisible(visible);
    return panel;
  };
  TGroupBox* freed = makePanel(TRect{20, 400, 80, 450}, true);
  TGroupBox* next = makePanel(TRect{200, 300, 320, 380}, false);
  auto* e = new TcxPopupEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 150, 21);
  e->GetProperties()->SetPopupControl(freed);
  ShowAndFocus(e);
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  freed->Free();
  e->ClosePopup(dcrCancel);
  Run();
  ASSERT_FALSE(e->HasOpenPopup());
  e->GetProperties()->SetPopupControl(next);
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(next->GetParent(), e->GetPopupWindow());
  e->ClosePopup(dcrCancel);
  Run();
  EXPECT_EQ(next->GetParent(), Form.get());
  EXPECT_EQ(next->GetBoundsRect(), (TRect{200, 300, 320, 380})) << "its own place, not the freed one's";
  EXPECT_FALSE(next->GetVisible());
}

}  // namespace

// A glyph that reaches the drop-down button without the ButtonGlyph setter (read from a form
// description into the button's bitmap, or drawn into that bitmap at run time) still shows in
// place of the arrow, and the arrow comes back when the glyph is emptied.
TEST_F(DropDownEditTest, AGlyphLoadedIntoTheButtonsBitmapReplacesTheArrowUntilItIsEmptied) {
  Owned<TBitmap> glyph(new TBitmap);
  glyph->SetSize(12, 12);
  glyph->GetCanvas()->GetBrush()->SetColor(clRed);
  glyph->GetCanvas()->FillRect(TRect{0, 0, 12, 12});

  TcxComboBox* written = AddCombo(0);
  written->SetName("Combo1");
  written->GetProperties()->SetButtonGlyph(glyph.get());
  ASSERT_EQ(DropDownButtonKind(written), bkGlyph);
  const std::string text = orv::WriteComponentToText(Form.get());
  ASSERT_NE(text.find("ButtonGlyph.Data"), std::string::npos) << text;
  written->Free();
  orv::ReadComponentFromText(Form.get(), text);
  auto* read = dynamic_cast<TcxComboBox*>(Form->FindComponent("Combo1"));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->GetProperties()->GetButtonGlyph()->GetEmpty());
  EXPECT_EQ(DropDownButtonKind(read), bkGlyph) << "read from the form description";

  TcxComboBox* c = AddCombo(0);
  c->GetProperties()->GetButtonGlyph()->Assign(glyph.get());
  EXPECT_EQ(DropDownButtonKind(c), bkGlyph) << "drawn into at run time";
  Owned<TBitmap> empty(new TBitmap);
  c->GetProperties()->GetButtonGlyph()->Assign(empty.get());
  EXPECT_EQ(DropDownButtonKind(c), bkDown) << "emptied";
}

// A press into the text area of an open list closes it with nothing taken, whatever the list's
// style: free text (the caret is placed), a list limited to its items, a fixed list.
TEST_F(DropDownEditTest, APressIntoTheTextOfAnOpenListClosesItTakingNothing) {
  for (const TcxEditDropDownListStyle style : {lsEditList, lsEditFixedList, lsFixedList}) {
    SCOPED_TRACE(int(style));
    Log.Reasons.clear();
    TcxComboBox* c = AddCombo(5);
    c->GetProperties()->SetDropDownListStyle(style);
    c->SetItemIndexProperty(1);
    ShowAndFocus(c);
    Press(VK_F4);
    ASSERT_TRUE(c->HasOpenPopup());
    Press(VK_DOWN);
    const TRect editor = ScreenRect(c);
    PressAndRelease(TPoint{editor.Left + 20, editor.Top + 8});
    EXPECT_FALSE(c->HasOpenPopup());
    EXPECT_EQ(c->GetTextProperty(), "Item 1");
    EXPECT_EQ(Log.Reasons, (std::vector<Integer>{dcrOther}));
    c->Free();
  }
}

// Pasting text that changes the editor's text opens the list at the item the text names; a
// paste that changes nothing, or a combo box without ImmediateDropDown, leaves it closed.
TEST_F(DropDownEditTest, PastingTextOpensTheListAtTheItemItNames) {
  TcxComboBox* c = AddCombo(6);
  ShowAndFocus(c);
  Clipboard()->SetAsText("Item 3");
  Press('V', false, true);
  EXPECT_EQ(c->GetTextProperty(), "Item 3");
  ASSERT_TRUE(c->HasOpenPopup());
  EXPECT_EQ(List(c)->GetItemIndex(), 3);
  Press(VK_ESCAPE);

  c->SelectAll();
  Press('V', false, true);
  EXPECT_FALSE(c->HasOpenPopup()) << "the same text again";

  c->GetProperties()->SetImmediateDropDown(false);
  c->SelectAll();
  Clipboard()->SetAsText("Item 4");
  Press('V', false, true);
  EXPECT_EQ(c->GetTextProperty(), "Item 4");
  EXPECT_FALSE(c->HasOpenPopup());
}

// Revertable: each double click into the closed combo box shows the next item, the first
// after the last; an open list is left alone.
TEST_F(DropDownEditTest, ADoubleClickOnARevertableComboShowsTheNextItemAndWrapsAround) {
  TcxComboBox* c = AddCombo(3);
  c->GetProperties()->SetRevertable(true);
  c->SetItemIndexProperty(1);
  ShowAndFocus(c);
  const TRect editor = ScreenRect(c);
  const TPoint text{editor.Left + 20, editor.Top + 8};
  for (const char* expected : {"Item 2", "Item 0", "Item 1"}) {
    orv::headless::AdvanceTime(1000);
    orv::headless::DoubleClick(text.X, text.Y);
    Run();
    EXPECT_EQ(c->GetTextProperty(), expected);
  }
  c->GetProperties()->SetRevertable(false);
  orv::headless::AdvanceTime(1000);
  orv::headless::DoubleClick(text.X, text.Y);
  Run();
  EXPECT_EQ(c->GetTextProperty(), "Item 1") << "not revertable";
}

class TRefusedEditing : public TObject {
 public:
  void Editing(TObject*, Boolean& canEdit) { canEdit = false; }
};

// A combo that may not be edited shows the next item on no double click, and its ItemIndex goes
// on naming the item it shows.
TEST_F(DropDownEditTest, ADoubleClickOnARevertableComboThatMayNotBeEditedKeepsItsItem) {
  TRefusedEditing refuse;
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "OnEditing refuses");
    TcxComboBox* c = AddCombo(3);
    c->GetProperties()->SetRevertable(true);
    c->SetItemIndexProperty(1);
    if (readOnly)
      c->GetProperties()->SetReadOnly(true);
    else
      c->SetOnEditing(TcxEditEditingEvent(&refuse, &TRefusedEditing::Editing));
    ShowAndFocus(c);
    const TRect editor = ScreenRect(c);
    orv::headless::AdvanceTime(1000);
    orv::headless::DoubleClick(editor.Left + 20, editor.Top + 8);
    Run();
    EXPECT_EQ(c->GetTextProperty(), "Item 1");
    EXPECT_EQ(c->GetItemIndexProperty(), 1) << "the item shown";
    c->Free();
  }
}

// A character typed into a closed popup editor opens the popup and goes to the control in it,
// not into the editor's own text.
TEST_F(DropDownEditTest, ACharacterTypedIntoAClosedPopupEditorIsTypedIntoItsControl) {
  auto* inner = new TEdit(Form.get());
  inner->SetParent(Form.get());
  inner->SetBounds(200, 300, 120, 24);
  inner->SetVisible(false);
  auto* e = new TcxPopupEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 150, 21);
  e->GetProperties()->SetPopupControl(inner);
  e->GetPopupWindow()->SetOwnLoop(false);  // the test drives the desktop's loop itself
  ShowAndFocus(e);
  Type("a");
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(inner->GetText(), "a");
  EXPECT_EQ(e->GetTextProperty(), "");
  Type("b");
  EXPECT_EQ(inner->GetText(), "ab") << "the control in the popup has the focus";
  e->ClosePopup(dcrCancel);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(inner->GetParent(), Form.get());
}

// Without auto-size and without a requested width the popup is as wide as the editor.
TEST_F(DropDownEditTest, APopupThatIsNotAutoSizedAndHasNoWidthIsAsWideAsTheEditor) {
  auto* panel = new TGroupBox(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(200, 300, 120, 80);
  panel->SetVisible(false);
  auto* e = new TcxPopupEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 300, 21);
  e->GetProperties()->SetPopupControl(panel);
  e->GetProperties()->SetPopupAutoSize(false);
  e->GetProperties()->SetPopupWidth(0);
  ShowAndFocus(e);
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(ScreenRect(e->GetPopupWindow()).Width(), e->GetPopupOwnerBounds().Width());
  EXPECT_EQ(ScreenRect(e->GetPopupWindow()).Height(), 200) << "the requested height";
  Press(VK_ESCAPE);
}

// The drop-down button is hot only while the mouse is over it: leaving the editor, or the
// editor being disabled under the resting mouse, ends the hot look.
TEST_F(DropDownEditTest, TheDropDownButtonIsHotOnlyWhileTheMouseIsOverTheEnabledEditor) {
  TcxComboBox* c = AddCombo(3);
  c->GetStyle()->SetHotTrack(true);
  ShowAndFocus(c);
  const TRect editor = ScreenRect(c);
  const TPoint button{editor.Right - 6, editor.Top + editor.Height() / 2};
  orv::headless::MouseMove(button.X, button.Y);
  Run();
  ASSERT_EQ(c->GetEditViewInfo()->GetButton(0)->State, ebsSelected);
  orv::headless::MouseMove(editor.Left + 300, editor.Top + 300);
  Run();
  EXPECT_EQ(c->GetEditViewInfo()->GetButton(0)->State, ebsNormal) << "the mouse left";
  orv::headless::MouseMove(button.X, button.Y);
  Run();
  ASSERT_EQ(c->GetEditViewInfo()->GetButton(0)->State, ebsSelected);
  c->SetEnabled(false);
  Run();
  EXPECT_EQ(c->GetEditViewInfo()->GetButton(0)->State, ebsDisabled) << "disabled";
  orv::headless::MouseMove(editor.Left + 300, editor.Top + 300);
  Run();
  c->SetEnabled(true);
  Run();
  EXPECT_EQ(c->GetEditViewInfo()->GetButton(0)->State, ebsNormal) << "enabled again away from the mouse";
}

// Visual styles that open every class, and desktop composition turned on.
struct TComposedComboTheme {
  static HTHEME Open(HANDLE, const char16_t*) { return HTHEME(1); }
  static HRESULT Close(HTHEME) { return S_OK; }
  static BOOL Active() { return TRUE; }
  static HRESULT Composition(BOOL* enabled) {
    *enabled = TRUE;
    return S_OK;
  }
};

// Under visual styles a stand-alone combo box keeps a pixel between its text and its drop-down
// button; with desktop composition on, the button of a list-only combo box is drawn as part of
// the box and so never shows a hot state of its own, while a free-text combo box's button does.
TEST_F(DropDownEditTest, AThemedComboBoxSpacesItsTextAndAListOnlyOneKeepsItsButtonPlain) {
  orv::TThemeLibrary library;
  library.OpenThemeData = TComposedComboTheme::Open;
  library.CloseThemeData = TComposedComboTheme::Close;
  library.IsThemeActive = TComposedComboTheme::Active;
  orv::BindThemeLibrary(&library);
  orv::TCompositionLibrary composition;
  composition.DwmIsCompositionEnabled = TComposedComboTheme::Composition;
  orv::BindCompositionLibrary(&composition, 6);
  struct TUnbind {
    ~TUnbind() {
      orv::BindCompositionLibrary(nullptr, 6);
      orv::BindThemeLibrary(nullptr);
    }
  } unbind;
  TcxComboBox* free = AddCombo(3);
  TcxComboBox* listOnly = AddCombo(3, 50);
  listOnly->GetProperties()->SetDropDownListStyle(lsFixedList);
  for (TcxComboBox* c : {free, listOnly}) {
    c->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    c->GetStyle()->SetHotTrack(true);
  }
  ShowAndFocus(free);
  for (TcxComboBox* c : {free, listOnly}) {
    TcxCustomEditViewInfo* viewInfo = c->GetEditViewInfo();
    ASSERT_TRUE(viewInfo->NativeStyle);
    ASSERT_EQ(viewInfo->GetButtonCount(), 1);
    EXPECT_EQ(viewInfo->ClientRect.Right, viewInfo->GetButton(0)->Bounds.Left - 1);
    const TRect editor = ScreenRect(c);
    orv::headless::MouseMove(editor.Right - 6, editor.Top + editor.Height() / 2);
    Run();
    ASSERT_EQ(viewInfo->GetButton(0)->State, ebsSelected);
    EXPECT_EQ(viewInfo->GetButton(0)->NativeState, c == free ? 2 : 1);
  }
}

// A skin that records the popup close buttons it draws.
class TPopupTestSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TPopupTestSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  void DrawFilterBoxCloseButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override {
    ++CloseButtons;
    TcxUltraFlatLookAndFeelPainter::DrawFilterBoxCloseButton(canvas, rect, state);
  }
  mutable int CloseButtons = 0;
};

const TPopupTestSkinPainter& PopupTestSkin() {
  static const TPopupTestSkinPainter painter;
  return painter;
}

// The skin of a combo box's style is the skin of its popup: the popup's frame and the list in it
// are drawn with it, also when the skin is chosen while the editor is already shown.
TEST_F(DropDownEditTest, ThePopupTakesTheSkinOfTheEditorsStyle) {
  RegisterLookAndFeelPainter(&PopupTestSkin());
  GetExtendedStylePainters()->Register("PopupTestSkin", &PopupTestSkin());
  struct TUnregister {
    ~TUnregister() { GetExtendedStylePainters()->Unregister("PopupTestSkin"); }
  } unregister;
  TcxComboBox* c = AddCombo(10);
  c->GetProperties()->SetDropDownSizeable(true);
  ShowAndFocus(c);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "skin chosen while shown" : "skin taken off again");
    c->GetStyle()->GetLookAndFeel()->SetSkinName(round == 0 ? "PopupTestSkin" : "");
    Run();
    PopupTestSkin().CloseButtons = 0;
    Press(VK_F4);
    ASSERT_TRUE(c->HasOpenPopup());
    c->GetPopupWindow()->Repaint();
    Run();
    ASSERT_FALSE(RectIsEmpty(c->GetPopupWindow()->GetPopupViewInfo()->CloseButtonRect));
    EXPECT_EQ(PopupTestSkin().CloseButtons > 0, round == 0);
    EXPECT_EQ(c->GetPopupLookAndFeel()->GetSkinName(), round == 0 ? "PopupTestSkin" : "");
    EXPECT_EQ(List(c)->GetLookAndFeel()->GetSkinPainter() == &PopupTestSkin(), round == 0);
    Press(VK_ESCAPE);
  }
}

// A skin that gives the popup its own frame colour, background and size grip.
class TPopupFrameSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TPopupFrameSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  static constexpr TColor Border = TColor(RGB(200, 0, 100));
  static constexpr TColor Background = TColor(RGB(0, 120, 200));
  static constexpr TColor Grip = TColor(RGB(250, 200, 0));
  TColor DefaultEditorBorderColor(Boolean) const override { return Border; }
  void FillWindowBackground(TcxCanvas* canvas, const TRect& rect) const override {
    canvas->FillRectWithColor(rect, Background);
  }
  void DrawSizeGripArea(TcxCanvas* canvas, const TRect& rect, TColor) const override {
    canvas->FillRectWithColor(rect, Grip);
  }
};

// A skinned popup is framed, grounded and gripped by its skin: a one-pixel frame in the skin's
// border colour with a one-pixel line more beside the system panel, the panel filled with the
// skin's background and the skin's grip in the grip corner.
TEST_F(DropDownEditTest, ASkinnedPopupTakesItsFrameBackgroundAndGripFromTheSkin) {
  static const TPopupFrameSkinPainter skin;
  RegisterLookAndFeelPainter(&skin);
  GetExtendedStylePainters()->Register("PopupFrameSkin", &skin);
  struct TUnregister {
    ~TUnregister() { GetExtendedStylePainters()->Unregister("PopupFrameSkin"); }
  } unregister;
  TcxComboBox* c = AddCombo(10);
  c->GetProperties()->SetDropDownSizeable(true);
  c->GetEditStyle()->SetPopupBorderStyle(epbsFrame3D);
  ShowAndFocus(c);
  Press(VK_F4);  // opened once unskinned: the skin chosen later must not find a stale layout
  ASSERT_TRUE(c->HasOpenPopup());
  Press(VK_ESCAPE);
  c->GetStyle()->GetLookAndFeel()->SetSkinName("PopupFrameSkin");
  Run();
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  c->GetPopupWindow()->Repaint();
  Run();
  TcxCustomEditPopupWindowViewInfo* vi = c->GetPopupWindow()->GetPopupViewInfo();
  ASSERT_EQ(vi->GripCorner, 3);
  const TRect e = vi->GetPopupClientExtent();
  const Integer edge = vi->HasClientEdge ? 2 : 0;
  EXPECT_EQ(e.Left, 1 + edge) << "a skinned frame is one pixel wide";
  EXPECT_EQ(e.Bottom, 1 + edge + vi->SysPanelHeight + 1) << "and a line more beside the panel";
  const orv::TSurface shot = orv::headless::CaptureWindow(c->GetPopupWindow()->GetHandle());
  const auto at = [&](Integer x, Integer y) { return shot.Row(y)[x]; };
  const Integer w = c->GetPopupWindow()->GetWidth(), h = c->GetPopupWindow()->GetHeight();
  EXPECT_EQ(at(0, 0), orv::ColorToPixel(TPopupFrameSkinPainter::Border));
  EXPECT_EQ(at(w / 2, h - 1), orv::ColorToPixel(TPopupFrameSkinPainter::Border));
  const TRect grip = vi->GripRect;
  ASSERT_FALSE(RectIsEmpty(grip));
  EXPECT_EQ(at((grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2),
            orv::ColorToPixel(TPopupFrameSkinPainter::Grip));
  const Integer panelMiddle = h - 1 - vi->SysPanelHeight / 2;
  EXPECT_EQ(at(w / 2, panelMiddle), orv::ColorToPixel(TPopupFrameSkinPainter::Background));
  Press(VK_ESCAPE);
}

// A skin that draws the editors' buttons itself: each face filled with its own colour, the kind
// and state asked for recorded.
class TEditButtonSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TEditButtonSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  static constexpr TColor Face = TColor(RGB(0, 160, 90));
  void DrawEditButton(TcxCanvas* canvas, const TRect& rect, Integer buttonKind,
                      TcxButtonState state) const override {
    Calls.push_back({buttonKind, Integer(state)});
    canvas->FillRectWithColor(rect, Face);
  }
  mutable std::vector<std::pair<Integer, Integer>> Calls;
};

// The buttons of a skinned editor are drawn by the skin, which is told each button's kind and
// state: its drop-down arrow and ellipsis are the skin's alone, while a text button's caption is
// written on the skin's face.
TEST_F(DropDownEditTest, TheButtonsOfASkinnedEditorAreDrawnByTheSkin) {
  static const TEditButtonSkinPainter skin;
  RegisterLookAndFeelPainter(&skin);
  GetExtendedStylePainters()->Register("EditButtonSkin", &skin);
  struct TUnregister {
    ~TUnregister() { GetExtendedStylePainters()->Unregister("EditButtonSkin"); }
  } unregister;
  TcxComboBox* c = AddCombo(3);
  TcxEditButton* ellipsis = c->GetProperties()->GetButtons()->Add();
  ellipsis->SetKind(bkEllipsis);
  ellipsis->SetWidth(17);
  TcxEditButton* text = c->GetProperties()->GetButtons()->Add();
  text->SetKind(bkText);
  text->SetCaption("W");
  text->SetWidth(17);
  c->GetStyle()->GetLookAndFeel()->SetSkinName("EditButtonSkin");
  Form->Show();
  Run();
  const auto paint = [&] {
    skin.Calls.clear();
    c->Repaint();
    Run();
    return orv::headless::CaptureWindow(c->GetHandle());
  };
  orv::TSurface shot = paint();
  auto* vi = static_cast<TcxCustomEditViewInfo*>(c->GetViewInfo());
  ASSERT_EQ(vi->GetButtonCount(), 3);
  EXPECT_EQ(skin.Calls, (std::vector<std::pair<Integer, Integer>>{{1, 1}, {3, 1}, {2, 1}}));
  // Colours compared without alpha: text drawing leaves the alpha byte as it was.
  const auto count = [&](const TRect& r, TColor color) {
    int n = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        n += (shot.Row(y)[x] & 0xFFFFFF) == (orv::ColorToPixel(color) & 0xFFFFFF);
    return n;
  };
  for (Integer i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "drop-down button" : "ellipsis button");
    const TRect b = vi->GetButton(i)->Bounds;
    EXPECT_EQ(count(b, TEditButtonSkinPainter::Face), b.Width() * b.Height()) << "no mark over the skin's face";
  }
  const TRect t = vi->GetButton(2)->Bounds;
  const int face = count(t, TEditButtonSkinPainter::Face);
  EXPECT_GT(face, 0);
  EXPECT_LT(face, t.Width() * t.Height()) << "the caption on the skin's face";
  c->SetEnabled(false);
  Run();
  paint();
  EXPECT_EQ(skin.Calls, (std::vector<std::pair<Integer, Integer>>{{1, 4}, {3, 4}, {2, 4}}));
}

// Under visual styles with desktop composition a list-only combo box is drawn as one themed box:
// focused it still looks normal (hot under the mouse) and shows no selection bar of its own; and
// the drop-down button of a native combo box stays held down while its list is open.
TEST_F(DropDownEditTest, AComposedNativeComboBoxLooksLikeAThemedBoxAndHoldsItsButtonWhileOpen) {
  orv::TThemeLibrary library;
  library.OpenThemeData = TComposedComboTheme::Open;
  library.CloseThemeData = TComposedComboTheme::Close;
  library.IsThemeActive = TComposedComboTheme::Active;
  orv::BindThemeLibrary(&library);
  orv::TCompositionLibrary composition;
  composition.DwmIsCompositionEnabled = TComposedComboTheme::Composition;
  orv::BindCompositionLibrary(&composition, 6);
  struct TUnbind {
    ~TUnbind() {
      orv::BindCompositionLibrary(nullptr, 6);
      orv::BindThemeLibrary(nullptr);
    }
  } unbind;
  TcxComboBox* free = AddCombo(3);
  TcxComboBox* listOnly = AddCombo(3, 50);
  listOnly->GetProperties()->SetDropDownListStyle(lsFixedList);
  for (TcxComboBox* c : {free, listOnly}) {
    c->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    c->GetStyle()->SetHotTrack(true);
  }
  for (TcxComboBox* c : {free, listOnly}) {
    SCOPED_TRACE(c == free ? "free text" : "list only");
    ShowAndFocus(c);
    auto* viewInfo = static_cast<TcxCustomTextEditViewInfo*>(c->GetEditViewInfo());
    ASSERT_TRUE(viewInfo->NativeStyle);
    ASSERT_TRUE(viewInfo->ContainerState.Contains(csActive));
    // Focused: the themed box of a free-text combo box shows the focus, a list-only one does not.
    EXPECT_EQ(viewInfo->NativeState, c == free ? 3 : 1);
    EXPECT_FALSE(viewInfo->SelectionBarShown);
    const TRect editor = ScreenRect(c);
    orv::headless::MouseMove(editor.Left + 20, editor.Top + editor.Height() / 2);
    Run();
    EXPECT_EQ(c->GetEditViewInfo()->NativeState, c == free ? 3 : 2);
    orv::headless::MouseMove(editor.Left + 20, editor.Bottom + 200);
    Run();
    Press(VK_F4);
    ASSERT_TRUE(c->HasOpenPopup());
    EXPECT_EQ(c->GetEditViewInfo()->GetButton(0)->State, ebsPressed);
    Press(VK_ESCAPE);
    ASSERT_FALSE(c->HasOpenPopup());
    EXPECT_EQ(c->GetEditViewInfo()->GetButton(0)->State, ebsNormal);
  }
}

// The mouse moving down an open list lights each row it passes, not every other one: the row that
// a move itself chose is no reason to ignore the next move. Enter takes the row last pointed at.
TEST_F(DropDownEditTest, HotTrackingFollowsEveryMouseMoveAcrossTheRows) {
  TcxComboBox* c = AddCombo(10);
  c->SetItemIndexProperty(0);
  ShowAndFocus(c);
  const TRect editor = ScreenRect(c);
  orv::headless::MouseMove(editor.Left + 20, editor.Top + 8);
  Run();
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  const Integer row = List(c)->GetItemHeight(-1);
  const TRect listRect = ScreenRect(List(c));
  for (Integer i = 1; i <= 6; ++i) {
    orv::headless::MouseMove(listRect.Left + 20, listRect.Top + i * row + row / 2);
    Run();
    if (i > 1) {
      EXPECT_EQ(List(c)->GetItemIndex(), i) << "the mouse rests on row " << i;
    }
  }
  orv::headless::MouseMove(listRect.Left + 20, listRect.Top + 3 * row + row / 2);
  Run();
  EXPECT_EQ(List(c)->GetItemIndex(), 3) << "moving back up";
  Press(VK_RETURN);
  EXPECT_EQ(c->GetTextProperty(), "Item 3");
}

// A popup editor whose popup the user resized by its grip opens at that size again, as a combo
// box does; once it is no longer sizeable it takes its control's size again.
TEST_F(DropDownEditTest, AResizedPopupEditorReopensAtTheUsersSize) {
  auto* panel = new TGroupBox(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(200, 300, 150, 120);
  panel->SetVisible(false);
  auto* e = new TcxPopupEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 150, 21);
  e->GetProperties()->SetPopupControl(panel);
  e->GetProperties()->SetPopupSysPanelStyle(true);
  ShowAndFocus(e);
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  TcxCustomEditPopupWindow* popup = e->GetPopupWindow();
  const TRect opened = ScreenRect(popup);
  const TRect grip = popup->GetPopupViewInfo()->GripHitRect;
  const TPoint start = popup->ClientToScreen(TPoint{(grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2});
  orv::headless::MouseMove(start.X, start.Y);
  Run();
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(start.X + 40, start.Y + 30);
  Run();
  orv::headless::MouseUp();
  Run();
  const TRect resized = ScreenRect(popup);
  ASSERT_EQ(resized.Width(), opened.Width() + 40);
  ASSERT_EQ(resized.Height(), opened.Height() + 30);
  e->ClosePopup(dcrCancel);
  Run();
  EXPECT_EQ(panel->GetBoundsRect(), (TRect{200, 300, 350, 420})) << "the control is back at its own size";
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(ScreenRect(popup).Width(), resized.Width()) << "reopened at the user's size";
  EXPECT_EQ(ScreenRect(popup).Height(), resized.Height());
  e->ClosePopup(dcrCancel);
  Run();

  e->GetProperties()->SetPopupSizeable(false);
  Press(VK_F4);
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(ScreenRect(popup).Width(), opened.Width()) << "not sizeable: the control's size again";
  EXPECT_EQ(ScreenRect(popup).Height(), opened.Height());
}

namespace {

// The open list of a list-only combo box shows its selected row as the focused one (a focus
// rectangle on the row), while the keys stay with the editor.
TEST_F(DropDownEditTest, TheOpenListDrawsItsSelectedRowFocusedWhileTheEditorKeepsTheFocus) {
  TcxComboBox* c = AddCombo(5);
  c->GetProperties()->SetDropDownListStyle(lsFixedList);
  ShowAndFocus(c);
  c->SetItemIndexProperty(2);
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  TcxCustomEditListBox* list = List(c);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(c->Focused());
  const orv::TSurface shot = orv::headless::CaptureClient(list->GetHandle());
  // The text starts two pixels in: the row's first column is its background, which the dotted
  // focus rectangle inverts at every other pixel.
  auto markedPixels = [&](Integer index) {
    const TRect row = list->ItemRect(index);
    const auto background = shot.Pixel(row.Left, row.Top + 1) & 0xFFFFFF;
    int marked = 0;
    for (int y = row.Top; y < row.Bottom; ++y)
      if ((shot.Pixel(row.Left, y) & 0xFFFFFF) != background) ++marked;
    return marked;
  };
  EXPECT_GE(markedPixels(2), 2) << "the selected row carries a focus rectangle";
  EXPECT_EQ(markedPixels(1), 0);
  // The keys still reach the editor: Down moves the list's selection.
  Press(VK_DOWN);
  EXPECT_EQ(list->GetItemIndex(), 3);
  Press(VK_ESCAPE);
}

// An editor read right to left starts its list's lines at their right end: the 2-pixel indent
// moves there; aligned right to left too, the text stands against that indent.
TEST_F(DropDownEditTest, ARightToLeftEditorsListIndentsItsLinesAtTheRight) {
  TcxComboBox* c = AddCombo(2);
  ShowAndFocus(c);
  // The leftmost column of dark (text) pixels in the first row of the open list, from the row's left.
  auto firstInk = [&] {
    int found = -1;
    Press(VK_F4);
    if (TcxCustomEditListBox* list = c->HasOpenPopup() ? List(c) : nullptr) {
      const orv::TSurface s = orv::headless::CaptureClient(list->GetHandle());
      const TRect row = list->ItemRect(0);
      for (int x = row.Left; x < row.Right && x < s.Width() && found < 0; ++x)
        for (int y = row.Top; y < row.Bottom && y < s.Height(); ++y)
          if (const COLORREF p = orv::PixelToColor(s.Pixel(x, y));
              GetRValue(p) < 128 && GetGValue(p) < 128 && GetBValue(p) < 128) {
            found = x - row.Left;
            break;
          }
    }
    Press(VK_ESCAPE);
    return found;
  };
  const int leftToRight = firstInk();
  ASSERT_GE(leftToRight, 2) << "written 2 pixels in from the left";
  for (const TBiDiMode mode : {bdRightToLeftNoAlign, bdRightToLeftReadingOnly}) {
    SCOPED_TRACE(int(mode));
    c->SetBiDiMode(mode);
    EXPECT_EQ(firstInk(), leftToRight - 2) << "no indent at the left";
  }
  // Read and aligned right to left: the line ends 2 pixels in from the row's right end.
  c->SetBiDiMode(bdRightToLeft);
  Press(VK_F4);
  ASSERT_TRUE(c->HasOpenPopup());
  {
    TcxCustomEditListBox* list = List(c);
    const orv::TSurface s = orv::headless::CaptureClient(list->GetHandle());
    const TRect row = list->ItemRect(0);
    int lastInk = -1;
    for (int x = row.Left; x < row.Right && x < s.Width(); ++x)
      for (int y = row.Top; y < row.Bottom && y < s.Height(); ++y)
        if (const COLORREF p = orv::PixelToColor(s.Pixel(x, y));
            GetRValue(p) < 128 && GetGValue(p) < 128 && GetBValue(p) < 128)
          lastInk = x;
    EXPECT_GT(lastInk, row.Right - 2 - 3) << "right-aligned";
    EXPECT_LT(lastInk, row.Right - 2);
  }
  Press(VK_ESCAPE);
  c->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(firstInk(), leftToRight);
}

// A desktop set to scroll a screen at a time by the wheel has an open list scrolled by its page a
// notch, as the list's own page keys do.
TEST_F(DropDownEditTest, TheWheelSetToScrollAScreenAtATimePagesTheOpenList) {
  TcxComboBox* c = AddCombo(100);
  c->GetProperties()->SetDropDownRows(10);
  ShowAndFocus(c);
  Press(VK_F4);
  TcxCustomEditListBox* list = List(c);
  ASSERT_NE(list, nullptr);
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
  const TRect r = ScreenRect(list);
  orv::headless::MouseMove(r.Left + 10, r.Top + 10);
  Run();
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(list->GetTopIndex(), 10);
  orv::headless::Wheel(WHEEL_DELTA);
  Run();
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_TRUE(c->HasOpenPopup());
  EXPECT_EQ(c->GetTextProperty(), "") << "scrolling picks nothing";
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0);
  Press(VK_ESCAPE);
}

// An item taken from the list, by the arrow keys on the closed editor or in the open list, is the
// user's change: Escape gives back the item the editor had when it got the focus.
TEST_F(DropDownEditTest, EscapeGivesBackTheItemBeforeTheOneTakenFromTheList) {
  struct Case {
    const char* Name;
    std::vector<int> Keys;
    const char* Taken;
  };
  for (const Case& k : {Case{"Down on the closed editor", {VK_DOWN}, "Item 2"},
                        Case{"taken in the open list", {VK_F4, VK_DOWN, VK_DOWN, VK_RETURN}, "Item 3"}}) {
    SCOPED_TRACE(k.Name);
    TcxComboBox* c = AddCombo(5);
    c->SetEditValue(Variant(AnsiString("Item 1")));
    ShowAndFocus(c);
    ASSERT_TRUE(c->Focused());
    for (int key : k.Keys) Press(key);
    ASSERT_EQ(c->GetTextProperty(), k.Taken);
    ASSERT_TRUE(c->GetModifiedAfterEnter());
    Press(VK_ESCAPE);
    EXPECT_EQ(c->GetTextProperty(), "Item 1");
    EXPECT_EQ(VarToStr(c->GetEditValueProperty()), "Item 1");
    EXPECT_EQ(c->GetItemIndexProperty(), 1);
    c->Free();
  }
  // An item the program gives the focused editor is the one Escape returns to.
  TcxComboBox* c = AddCombo(5);
  c->SetEditValue(Variant(AnsiString("Item 1")));
  ShowAndFocus(c);
  c->SetItemIndexProperty(3);
  Run();
  Press(VK_DOWN);
  ASSERT_EQ(c->GetTextProperty(), "Item 4");
  Press(VK_ESCAPE);
  EXPECT_EQ(c->GetTextProperty(), "Item 3");
  EXPECT_EQ(c->GetItemIndexProperty(), 3);
}

// How a user opens a combo box's list.
enum class TListOpening { ButtonClick, AltDown };

// A program shows a combo box, the user opens its list, and the program ends with the list still
// open and the form alive: the popup's teardown at exit runs after the popup windows' own state
// has been taken down, or before it, in whatever order the program first touched them.
[[noreturn]] void OpenAComboListAndExit(TListOpening opening) {
  orv::test::ResetHeadlessDesktop();
  TForm* form = orv::test::MakeHeadlessForm({100, 100, 400, 300}).release();
  auto* combo = new TcxComboBox(form);
  combo->SetParent(form);
  combo->SetBounds(10, 10, 202, 21);
  for (const char* item : {"Orel", "Tver", "Vologda"}) combo->GetProperties()->GetItems()->Add(item);
  form->Show();
  Application->ProcessMessages();
  combo->SetFocus();
  Application->ProcessMessages();
  if (opening == TListOpening::ButtonClick) {
    TRect editor{};
    GetWindowRect(combo->GetHandle(), &editor);
    orv::headless::Click(editor.Right - 6, editor.Top + editor.Height() / 2);
  } else {
    orv::headless::PressKey(VK_DOWN, false, false, true);
  }
  Application->ProcessMessages();
  if (!combo->HasOpenPopup()) {
    std::fputs("the list did not open\n", stderr);
    std::_Exit(2);
  }
  std::exit(0);
}

}  // namespace

// A program that ends while the user has a combo box's list open ends cleanly: no crash and no
// memory used or freed after it was freed. The program is a fresh copy of this test binary, so
// the order in which it first touches the window machinery is its own.
TEST(DropDownEditAtExit, AProgramThatEndsWithTheListOpenEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (TListOpening opening : {TListOpening::ButtonClick, TListOpening::AltDown}) {
    SCOPED_TRACE(opening == TListOpening::ButtonClick ? "opened by its button" : "opened by Alt+Down");
    EXPECT_EXIT(OpenAComboListAndExit(opening), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("free")));
  }
}


// A combo box with a mask of small letters keeps what the user typed through a character case
// change made by the program, and lets the user leave with the capitals an upper-case box shows.
TEST_F(DropDownEditTest, AComboBoxWithALetterRangeMaskKeepsTypedTextThroughACaseChange) {
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    SCOPED_TRACE(kind == emkRegExpr ? "emkRegExpr" : "emkRegExprEx");
    TcxComboBox* c = AddCombo(0);
    c->GetProperties()->SetMaskKind(kind);
    c->GetProperties()->SetEditMask("[a-z]+");
    ShowAndFocus(c);
    Type("ab");
    c->GetProperties()->SetCharCase(ecUpperCase);
    Run();
    EXPECT_EQ(c->GetText(), "AB");
    c->GetProperties()->SetCharCase(ecNormal);
    Run();
    EXPECT_EQ(c->GetInnerText(), "ab");
    EXPECT_EQ(c->GetText(), "ab");
    c->GetProperties()->SetCharCase(ecUpperCase);
    Run();
    TcxComboBox* next = AddCombo(0, 40);
    next->SetFocus();
    Run();
    EXPECT_FALSE(c->Focused());
    EXPECT_EQ(c->GetInnerText(), "AB");
    EXPECT_EQ(VarToStr(c->GetEditValueProperty()), "AB");
    next->Free();
    c->Free();
  }
}
