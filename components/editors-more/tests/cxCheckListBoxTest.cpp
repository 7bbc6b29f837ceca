// The check list box: the items' check states as one edit value in each format and back, the
// direction of that synchronisation, toggling by mouse (on release over the pressed check, at
// once when dragging is automatic), Space and double click, the 64-item limit of the integer
// format, the list without checks, and a golden image in the Office 2003 look.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "components/editors-more/cxCheckListBox.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/UserControls.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/Exceptions.h"

using namespace edmore_test;

namespace {

class TClickLog : public TObject {
 public:
  void ClickCheck(TObject* sender, Integer index, TcxCheckBoxState prev, TcxCheckBoxState next) {
    Log.push_back(std::to_string(index) + ":" + std::to_string(int(prev)) + ">" + std::to_string(int(next)));
  }
  void ValueChanged(TObject*) { ++Changes; }
  void DrawItem(TWinControl*, Integer index, TRect, TOwnerDrawState) { ++Drawn; }
  void DblClick(TObject*) { ++DblClicks; }
  void Down(TObject*, TMouseButton, TShiftState shift, Integer, Integer) {
    if (shift.Contains(ssDouble)) ++DoubleDowns;
  }
  void ToStates(TObject*, const TcxCheckStates& states, Variant& value) { value = Variant(Int64(states.size())); }
  void FromStates(TObject*, const Variant&, TcxCheckStates& states) {}
  std::vector<std::string> Log;
  int Changes = 0;
  int Drawn = 0;
  int DblClicks = 0;
  int DoubleDowns = 0;
};

class CheckListBoxTest : public FormTest {
 protected:
  TcxCheckListBox* Add(std::initializer_list<const char*> texts, Integer x = 10, Integer y = 10) {
    auto* box = new TcxCheckListBox(Form.get());
    box->SetParent(Form.get());
    box->SetBounds(x, y, 140, 100);
    box->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    box->GetStyle()->GetFont()->SetHeight(-8);
    for (const char* t : texts) box->GetItems()->Add()->SetText(t);
    box->SetOnClickCheck(TcxClickCheckEvent(&Log, &TClickLog::ClickCheck));
    return box;
  }
  // The centre of an item's check in screen coordinates.
  static TPoint CheckCentre(TcxCheckListBox* box, Integer index) {
    TcxCustomInnerCheckListBox* list = box->GetInnerCheckListBox();
    const TRect r = list->GetCheckRect(list->ItemRect(index), false);
    return list->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
  static TPoint TextPoint(TcxCheckListBox* box, Integer index) {
    TcxCustomInnerCheckListBox* list = box->GetInnerCheckListBox();
    const TRect r = list->ItemRect(index);
    return list->ClientToScreen(TPoint{r.Right - 10, (r.Top + r.Bottom) / 2});
  }
  static std::string States(TcxCheckListBox* box) {
    std::string s;
    for (Integer i = 0; i < box->GetItems()->GetCount(); ++i)
      s += char('0' + int(box->GetItems()->GetItem(i)->GetState()));
    return s;
  }
  TClickLog Log;
};

}  // namespace

TEST_F(CheckListBoxTest, StatesFormOneEditValueInEachFormat) {
  TcxCheckListBox* box = Add({"Alpha", "Beta", "Gamma"});
  box->SetAllowGrayed(true);
  Show();
  EXPECT_EQ(VarType(box->GetEditValue()), varInt64);
  EXPECT_EQ(box->GetEditValue().AsInt64(), 0);
  struct Case {
    TcxCheckStatesValueFormat format;
    const char* text;  // nullptr: the integer value below
    Int64 number;
  };
  // Beta grayed, Gamma checked (the integer format cannot hold the grayed Beta).
  const Case cases[] = {
      {cvfStatesString, "021", 0},
      {cvfIndices, "1;2", 0},
      {cvfCaptions, "4:Beta;5:Gamma", 0},
      {cvfInteger, nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    box->SetEditValueFormat(cvfStatesString);
    for (Integer i = 0; i < 3; ++i) box->GetItems()->GetItem(i)->SetState(cbsUnchecked);
    box->GetItems()->GetItem(1)->SetState(cbsGrayed);
    box->GetItems()->GetItem(2)->SetState(cbsChecked);
    box->SetEditValueFormat(c.format);
    if (c.text)
      EXPECT_EQ(VarToStr(box->GetEditValue()), c.text);
    else
      EXPECT_EQ(box->GetEditValue().AsInt64(), c.number);
    // Read back in the same format: the states follow the value.
    box->SetEditValue(Variant(Int64(0)));
    box->SetEditValue(c.text ? Variant(AnsiString(c.text)) : Variant(c.number));
    EXPECT_EQ(States(box), c.text ? "021" : "001");
  }
  // A value the format cannot read leaves every item unchecked, without an error.
  box->SetEditValueFormat(cvfIndices);
  box->SetEditValue(Variant(AnsiString("7;x")));
  EXPECT_EQ(States(box), "000");
}

TEST_F(CheckListBoxTest, SwitchingTheFormatFollowsWhatLastLed) {
  TcxCheckListBox* box = Add({"A", "B", "C"});
  box->SetAllowGrayed(true);
  box->SetEditValueFormat(cvfStatesString);
  Show();
  // The states lead after a change in code: grayed items turn unchecked in the integer format.
  box->GetItems()->GetItem(0)->SetState(cbsGrayed);
  box->GetItems()->GetItem(2)->SetState(cbsChecked);
  EXPECT_TRUE(box->GetEditValueFromStates());
  box->SetEditValueFormat(cvfInteger);
  EXPECT_EQ(States(box), "001");
  EXPECT_EQ(box->GetEditValue().AsInt64(), 4);
  // An item set to grayed in code stays unchecked while the format is the integer one.
  box->GetItems()->GetItem(1)->SetState(cbsGrayed);
  EXPECT_EQ(box->GetItems()->GetItem(1)->GetState(), cbsUnchecked);
  // The value leads after it was assigned: the kept value is read again in the new format.
  box->SetEditValueFormat(cvfStatesString);
  box->SetEditValue(Variant(AnsiString("3")));
  EXPECT_FALSE(box->GetEditValueFromStates());
  EXPECT_EQ(States(box), "000") << "\"3\" is no state";
  box->SetEditValueFormat(cvfInteger);
  EXPECT_EQ(States(box), "110") << "the string \"3\" read as the integer 3";
  EXPECT_EQ(VarToStr(box->GetEditValue()), "3");
  // Items added later take their states from the leading value.
  box->GetItems()->Add()->SetText("D");
  EXPECT_EQ(States(box), "1100");
}

TEST_F(CheckListBoxTest, ClicksToggleOnReleaseOverThePressedCheck) {
  TcxCheckListBox* box = Add({"One", "Two", "Three"});
  box->SetAllowGrayed(true);
  box->SetEditValueFormat(cvfStatesString);
  Show();
  TcxCustomInnerCheckListBox* list = box->GetInnerCheckListBox();
  const TPoint check = CheckCentre(box, 1);
  // Pressed, moved off and released: nothing.
  orv::headless::MouseMove(check.X, check.Y);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(list->GetPressedCheckIndex(), 1);
  const TPoint away = TextPoint(box, 1);
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  EXPECT_EQ(list->GetPressedCheckIndex(), -1) << "shown pressed only while over it";
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(States(box), "000");
  // Pressed, moved off and back, released: toggles.
  orv::headless::MouseMove(check.X, check.Y);
  orv::headless::MouseDown();
  orv::headless::MouseMove(away.X, away.Y);
  orv::headless::MouseMove(check.X, check.Y);
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(States(box), "020");
  // With AllowGrayed the clicks cycle unchecked, grayed, checked, unchecked.
  orv::headless::Click(check.X, check.Y);
  Run();
  orv::headless::Click(check.X, check.Y);
  Run();
  EXPECT_EQ(States(box), "000");
  EXPECT_EQ(Log.Log, (std::vector<std::string>{"1:0>2", "1:2>1", "1:1>0"}));
  EXPECT_EQ(VarToStr(box->GetEditValue()), "000");
  // A click on the text selects without toggling.
  orv::headless::Click(away.X, away.Y);
  Run();
  EXPECT_EQ(box->GetItemIndex(), 1);
  EXPECT_EQ(States(box), "000");
}

TEST_F(CheckListBoxTest, DoubleClickSpaceAndDisabledItems) {
  TcxCheckListBox* box = Add({"One", "Two", "Three"});
  Show();
  // A double click on a check toggles on the first release and again on the double click.
  const TPoint check = CheckCentre(box, 0);
  orv::headless::DoubleClick(check.X, check.Y);
  Run();
  EXPECT_EQ(Log.Log.size(), 2u);
  EXPECT_EQ(States(box), "000");
  // Over the text, a double click toggles the selected item only while AllowDblClickToggle is on.
  const TPoint text = TextPoint(box, 2);
  orv::headless::DoubleClick(text.X, text.Y);
  Run();
  EXPECT_EQ(States(box), "001");
  box->SetAllowDblClickToggle(false);
  orv::headless::DoubleClick(text.X, text.Y);
  Run();
  EXPECT_EQ(States(box), "001");
  // Space toggles the selected item; a disabled item never toggles.
  orv::headless::PressKey(VK_SPACE);
  Run();
  EXPECT_EQ(States(box), "000");
  box->GetItems()->GetItem(2)->SetEnabled(false);
  orv::headless::PressKey(VK_SPACE);
  orv::headless::Click(CheckCentre(box, 2).X, CheckCentre(box, 2).Y);
  Run();
  EXPECT_EQ(States(box), "000");
  EXPECT_EQ(box->GetEditValue().AsInt64(), 0);
}

TEST_F(CheckListBoxTest, AutomaticDraggingTogglesOnThePress) {
  TcxCheckListBox* box = Add({"One", "Two"});
  box->SetDragMode(dmAutomatic);
  Show();
  const TPoint check = CheckCentre(box, 1);
  orv::headless::MouseMove(check.X, check.Y);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(States(box), "01") << "toggled before the release";
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(States(box), "01") << "and not again on it";
  EXPECT_EQ(box->GetInnerCheckListBox()->GetDragMode(), dmAutomatic);
}

TEST_F(CheckListBoxTest, IntegerFormatHoldsAtMost64Items) {
  TcxCheckListBox* box = Add({});
  for (int i = 0; i < 64; ++i) box->GetItems()->Add()->SetText("Item " + std::to_string(i));
  box->GetItems()->GetItem(63)->SetState(cbsChecked);
  EXPECT_EQ(box->GetEditValue().AsInt64(), Int64(1) << 63);
  try {
    box->GetItems()->Add();
    FAIL() << "a 65th item is refused";
  } catch (const EdxException& e) {
    EXPECT_EQ(e.GetMessage(), "The number\xA0of items cannot be greater than 64, if the EditValueFormat is cvfInteger");
  }
  EXPECT_EQ(box->GetItems()->GetCount(), 65) << "the item stays";
  EXPECT_EQ(box->GetItemCount(), 65) << "and shows";
  EXPECT_NO_THROW(box->SetEditValueFormat(cvfStatesString)) << "the states string holds any count";
  EXPECT_THROW(box->SetEditValueFormat(cvfInteger), EdxException);
  EXPECT_EQ(box->GetEditValueFormat(), cvfInteger) << "the format keeps its new value";
  box->GetItems()->Delete(64);
  // With both conversion events the format is the handlers' own and takes any count.
  box->SetOnCheckStatesToEditValue(TcxCheckStatesToEditValueEvent(&Log, &TClickLog::ToStates));
  box->SetOnEditValueToCheckStates(TcxEditValueToCheckStatesEvent(&Log, &TClickLog::FromStates));
  EXPECT_EQ(box->GetEffectiveValueFormat(), cvfCustom);
  EXPECT_NO_THROW(box->GetItems()->Add());
  box->GetItems()->GetItem(0)->SetState(cbsChecked);
  EXPECT_EQ(box->GetEditValue().AsInt64(), 65) << "the handler built the value";
}

TEST_F(CheckListBoxTest, AnIntegerValueUsingAll64BitsChecksItsItems) {
  TcxCheckListBox* box = Add({});
  for (int i = 0; i < 64; ++i) box->GetItems()->Add()->SetText("Item " + std::to_string(i));
  box->SetEditValueFormat(cvfInteger);
  struct Case {
    Int64 value;
    std::string states;
  } cases[] = {
      {std::numeric_limits<Int64>::min(), std::string(63, '0') + "1"},
      {std::numeric_limits<Int64>::max(), std::string(63, '1') + "0"},
      {-1, std::string(64, '1')},
      {5, "101" + std::string(61, '0')},
  };
  for (const Case& c : cases) {
    box->SetEditValue(Variant(c.value));
    EXPECT_EQ(States(box), c.states) << c.value;
  }
  // The value the user's checks make reads back the same.
  box->SetEditValue(Variant(Int64(0)));
  box->GetItems()->GetItem(63)->SetState(cbsChecked);
  const Variant built = box->GetEditValue();
  box->SetEditValue(Variant(Int64(0)));
  box->SetEditValue(built);
  EXPECT_EQ(States(box), std::string(63, '0') + "1");
}

// Items given to a list keep what they carry: their checks and the edit value built from them.
// Without checks the selection follows the bound text, as it does in a list box.
TEST_F(CheckListBoxTest, AssignedItemsKeepTheirChecksAndTheSelection) {
  TcxCheckListBox* source = Add({"One", "Two", "Three"});
  source->SetEditValueFormat(cvfStatesString);
  source->GetItems()->GetItem(1)->SetState(cbsChecked);
  source->GetItems()->GetItem(2)->SetState(cbsGrayed);
  TcxCheckListBox* box = Add({"Old"}, 160);
  box->SetEditValueFormat(cvfStatesString);
  Show();
  box->SetItems(source->GetItems());
  Run();
  EXPECT_EQ(States(box), "012");
  EXPECT_EQ(VarToStr(box->GetEditValue()), "012");
  // A click goes on from the copied checks.
  orv::headless::Click(CheckCentre(box, 0).X, CheckCentre(box, 0).Y);
  Run();
  EXPECT_EQ(States(box), "112");

  TcxCheckListBox* plain = Add({"A", "B"}, 10, 120);
  plain->SetShowChecks(false);
  Run();
  orv::headless::Click(TextPoint(plain, 1).X, TextPoint(plain, 1).Y);
  Run();
  ASSERT_EQ(plain->GetItemIndex(), 1);
  TcxCheckListBox* other = Add({"A", "B", "C"}, 160, 120);
  plain->SetItems(other->GetItems());
  EXPECT_EQ(plain->GetItemIndex(), -1) << "the selection follows the bound text, which names no item";
}

TEST_F(CheckListBoxTest, WithoutChecksItIsASelectionList) {
  TcxCheckListBox* box = Add({"One", "Two"});
  box->SetOnDblClick(TNotifyEvent(&Log, &TClickLog::DblClick));
  box->SetOnMouseDown(TMouseEvent(&Log, &TClickLog::Down));
  Show();
  TcxCustomInnerCheckListBox* list = box->GetInnerCheckListBox();
  const Integer withChecks = list->GetCheckAreaWidth();
  box->SetShowChecks(false);
  EXPECT_EQ(list->GetCheckAreaWidth(), list->GetMetricsValue().AreaIndent);
  EXPECT_LT(list->GetCheckAreaWidth(), withChecks);
  EXPECT_EQ(list->GetCheckRect(list->ItemRect(0), false), TRect{});
  // Read-only: clicks, double clicks and keys leave the selection.
  box->SetItemIndex(0);
  box->SetReadOnly(true);
  box->SetFocus();
  Run();
  const TPoint second = TextPoint(box, 1);
  orv::headless::Click(second.X, second.Y);
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(box->GetItemIndex(), 0);
  orv::headless::AdvanceTime(1000);
  orv::headless::DoubleClick(second.X, second.Y);
  Run();
  EXPECT_EQ(box->GetItemIndex(), 0) << "the double click's second press selects nothing either";
  EXPECT_EQ(Log.DblClicks, 1) << "and the double click still reaches the program";
  EXPECT_EQ(Log.DoubleDowns, 1);
  EXPECT_EQ(States(box), "00") << "a read-only list toggles nothing";
  box->SetReadOnly(false);
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(box->GetItemIndex(), 1);
}

// List messages a program sends the control reach its native list, the first one too.
TEST_F(CheckListBoxTest, ListMessagesReachTheNativeListFromTheStart) {
  auto* box = new TcxCheckListBox(Form.get());
  box->SetParent(Form.get());
  box->Perform(LB_SETHORIZONTALEXTENT, 300, 0);
  EXPECT_EQ(box->GetScrollWidth(), 300);
  box->GetItems()->Add()->SetText("Avon");
  box->GetItems()->Add()->SetText("Brent");
  EXPECT_EQ(box->Perform(LB_GETCOUNT, 0, 0), 2);
  Show();
  EXPECT_EQ(box->Perform(LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(box->GetItemIndex(), 1);
  EXPECT_EQ(box->GetScrollWidth(), 300);
}

TEST_F(CheckListBoxTest, ValueChangeEventsAndItemPainter) {
  TcxCheckListBox* box = Add({});
  box->SetOnEditValueChanged(TNotifyEvent(&Log, &TClickLog::ValueChanged));
  box->SetOnDrawItem(TDrawItemEvent(&Log, &TClickLog::DrawItem));
  Show();
  box->Repaint();
  Run();
  EXPECT_EQ(Log.Drawn, 0) << "an empty list paints nothing through the item painter";
  box->GetItems()->Add()->SetText("One");
  box->GetItems()->Add()->SetText("Two");
  box->Repaint();
  Run();
  EXPECT_GE(Log.Drawn, 2);
  Log.Changes = 0;
  box->SetEditValue(Variant(Int64(2)));
  box->SetEditValue(Variant(Int64(2)));
  EXPECT_EQ(Log.Changes, 1) << "only a different value is a change";
  EXPECT_EQ(States(box), "01");
  box->SetEditValue(Variant(2.0));
  EXPECT_EQ(Log.Changes, 2) << "another type is a change";
  const TPoint check = CheckCentre(box, 0);
  orv::headless::Click(check.X, check.Y);
  Run();
  EXPECT_EQ(Log.Changes, 3);
  EXPECT_EQ(box->GetEditValue().AsInt64(), 3);
}

// Read right to left, a row is mirrored: the check stands at its right end, where a click toggles
// it, and the text ends at the left of the check area.
TEST_F(CheckListBoxTest, ARightToLeftListHasItsChecksAtTheRightEnd) {
  TcxCheckListBox* box = Add({"One", "Two"});
  box->GetStyle()->SetColor(clWhite);
  Show();
  TcxCustomInnerCheckListBox* list = box->GetInnerCheckListBox();
  const TRect row = list->ItemRect(0);
  const TRect leftCheck = list->GetCheckRect(row, false);
  const Integer w = leftCheck.Width(), indent = leftCheck.Left - row.Left;
  ASSERT_GT(w, 4);
  // Ink (anything but the white background) of a part of the list.
  auto ink = [&](const TRect& r) {
    const orv::TSurface s = orv::headless::CaptureWindow(list->GetHandle());
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if ((s.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
  };
  const int checkInk = ink(leftCheck);
  ASSERT_GT(checkInk, 0);
  box->SetBiDiMode(bdRightToLeft);
  box->Repaint();
  Run();
  const TRect rightCheck{row.Right - indent - w, leftCheck.Top, row.Right - indent, leftCheck.Bottom};
  EXPECT_EQ(ink(rightCheck), checkInk) << "the same check, drawn at the right end";
  EXPECT_EQ(ink(TRect{row.Left + 1, row.Top + 1, row.Left + row.Width() / 2, row.Bottom - 1}), 0)
      << "no check at the left, and the short text ends at the right";
  // A click on the left-hand place of a check selects the row; one at the right toggles it.
  auto click = [&](Integer x) {
    const TPoint p = list->ClientToScreen(TPoint{x, (leftCheck.Top + leftCheck.Bottom) / 2});
    orv::headless::Click(p.X, p.Y);
    Run();
  };
  click((leftCheck.Left + leftCheck.Right) / 2);
  EXPECT_EQ(States(box), "00");
  click((rightCheck.Left + rightCheck.Right) / 2);
  EXPECT_EQ(States(box), "10");
  // Back to left to right, the check is at the left again.
  box->SetBiDiMode(bdLeftToRight);
  click((leftCheck.Left + leftCheck.Right) / 2);
  EXPECT_EQ(States(box), "00");
}

TEST_F(CheckListBoxTest, IntegralHeightShowsWholeItems) {
  TcxCheckListBox* box = Add({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  Show();
  const Integer item = box->GetInnerCheckListBox()->GetItemHeight();
  box->SetIntegralHeight(true);
  box->SetHeight(4 * item + item / 2 + 4);
  Run();
  EXPECT_EQ(box->GetHeight(), box->GetHeightForItemCount(4)) << "no item is cut";
  box->SetAlign(alClient);
  EXPECT_EQ(box->GetHeight(), Form->GetClientHeight()) << "a client-aligned list takes the whole height";
  box->SetAlign(alNone);
  box->SetHeight(4 * item + item / 2 + 4);
  EXPECT_EQ(box->GetHeight(), box->GetHeightForItemCount(4));
  box->SetIntegralHeight(false);
  box->SetHeight(4 * item + item / 2 + 4);
  EXPECT_EQ(box->GetHeight(), 4 * item + item / 2 + 4);
}

// A new list given IntegralHeight and a height before anything else used it is whole rows high
// at once, as it is once shown.
TEST_F(CheckListBoxTest, AHeightGivenBeforeFirstUseIsWholeRows) {
  auto* box = new TcxCheckListBox(Form.get());
  box->SetParent(Form.get());
  box->SetIntegralHeight(true);
  box->SetHeight(100);
  const Integer height = box->GetHeight();
  Integer whole = box->GetHeightForItemCount(1);
  for (Integer n = 2; box->GetHeightForItemCount(n) <= 100; ++n) whole = box->GetHeightForItemCount(n);
  ASSERT_NE(whole, 100) << "the fixture must ask for a height between whole rows";
  EXPECT_EQ(height, whole);
  Show();
  EXPECT_EQ(box->GetHeight(), whole);
}

TEST_F(CheckListBoxTest, GoldenListInOffice2003Look) {
  Form->SetBounds(100, 100, 160, 100);
  TcxCheckListBox* box = Add({"Alpha", "Beta", "Gamma", "Delta"}, 6, 6);
  box->SetBounds(6, 6, 140, 80);
  box->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11);
  box->GetStyle()->SetBorderStyle(cbsOffice11);
  box->GetStyle()->GetFont()->SetName("Arial");
  box->GetStyle()->GetFont()->SetHeight(-11);
  box->SetEditValueFormat(cvfStatesString);
  box->SetAllowGrayed(true);
  box->SetEditValue(Variant(AnsiString("1201")));
  box->GetItems()->GetItem(2)->SetEnabled(false);
  box->SetItemIndex(1);
  Show();
  ExpectGolden(Form.get(), "checklistbox-office11");
}

namespace {

// A form whose check list box sorts its items through the form's compare handler and checks
// them through its conversion handlers.
class TCheckListForm : public TForm {
  ORV_CLASS(TCheckListForm, TForm)
 public:
  explicit TCheckListForm(TComponent* owner) : TForm(owner) {}
  Integer Reverse(TcxOwnedInterfacedCollection*, TCollectionItem* item1, TCollectionItem* item2) {
    const AnsiString a = static_cast<TcxCheckListBoxItem*>(item1)->GetText();
    const AnsiString b = static_cast<TcxCheckListBoxItem*>(item2)->GetText();
    return a == b ? 0 : (a < b ? 1 : -1);
  }
};

ORV_PUBLISH(TCheckListForm) { p.Method("Reverse", &TCheckListForm::Reverse); }

}  // namespace

// A sorted check list box described with a compare handler keeps its items in the handler's order.
TEST(cxCheckListBoxLoading, ADescribedCompareHandlerOrdersTheItems) {
  orv::test::Owned<TCheckListForm> form(new TCheckListForm(nullptr));
  orv::ReadComponentFromText(form.get(),
                             "object CheckListForm: TCheckListForm\n"
                             "  object Checks1: TcxCheckListBox\n"
                             "    AutoCompleteDelay = 300\n"
                             "    Items = <\n"
                             "      item\n"
                             "        Text = 'Avon'\n"
                             "      end\n"
                             "      item\n"
                             "        Text = 'Cray'\n"
                             "      end\n"
                             "      item\n"
                             "        Text = 'Brent'\n"
                             "      end>\n"
                             "    Sorted = True\n"
                             "    OnCompare = Reverse\n"
                             "  end\n"
                             "end\n");
  auto* list = dynamic_cast<TcxCheckListBox*>(form->FindComponent("Checks1"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItems()->GetCount(), 3);
  EXPECT_EQ(list->GetItems()->GetItem(0)->GetText(), "Cray");
  EXPECT_EQ(list->GetItems()->GetItem(1)->GetText(), "Brent");
  EXPECT_EQ(list->GetItems()->GetItem(2)->GetText(), "Avon");
  EXPECT_EQ(list->GetInnerCheckListBox()->GetAutoCompleteDelay(), 300u);
}

// An item is described by its Text: the caption it holds is not written a second time under the
// caption item's own name, and a description that names it still reads.
TEST_F(CheckListBoxTest, AnItemIsDescribedByItsTextAlone) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetName("ListForm");
  auto* box = new TcxCheckListBox(form.get());
  box->SetName("Box");
  box->SetParent(form.get());
  box->GetItems()->Add()->SetText("Apple");
  box->GetItems()->Add()->SetText("Pear");
  box->GetItems()->GetItem(0)->SetTag(3);
  box->GetItems()->GetItem(1)->SetState(cbsChecked);
  const std::string text = orv::WriteComponentToText(form.get());
  EXPECT_EQ(text.find("Caption = 'Apple'"), std::string::npos) << text;
  EXPECT_NE(text.find("Text = 'Apple'"), std::string::npos) << text;
  Owned<TForm> other(new TForm(nullptr));
  orv::ReadComponentFromText(other.get(), text);
  auto* copy = dynamic_cast<TcxCheckListBox*>(other->FindComponent("Box"));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetItems()->GetCount(), 2);
  EXPECT_EQ(copy->GetItems()->GetItem(0)->GetText(), "Apple");
  EXPECT_EQ(copy->GetItems()->GetItem(0)->GetTag(), 3);
  EXPECT_EQ(copy->GetItems()->GetItem(1)->GetText(), "Pear");
  EXPECT_EQ(States(copy), "01");
  Owned<TForm> older(new TForm(nullptr));
  orv::ReadComponentFromText(older.get(),
                             "object ListForm: TForm\n  object Box: TcxCheckListBox\n    Items = <\n      item\n"
                             "        Caption = 'Plum'\n      end>\n  end\nend\n");
  auto* plum = dynamic_cast<TcxCheckListBox*>(older->FindComponent("Box"));
  ASSERT_NE(plum, nullptr);
  ASSERT_EQ(plum->GetItems()->GetCount(), 1);
  EXPECT_EQ(plum->GetItems()->GetItem(0)->GetText(), "Plum");
}

// The tab width a program gives sets the tab stops of the items' texts, and an ampersand in a text
// is shown as it stands: "Fish & Chips" reads the same with tab stops as without them.
TEST_F(CheckListBoxTest, TabStopsAndAmpersandsInItemTexts) {
  TcxCheckListBox* plain = Add({"Fish & Chips", "X"}, 10, 10);
  TcxCheckListBox* tabbed = Add({"Fish & Chips", "\tX"}, 160, 10);
  plain->GetStyle()->SetColor(clWhite);
  tabbed->GetStyle()->SetColor(clWhite);
  tabbed->SetTabWidth(3);
  Show();
  TcxCustomInnerCheckListBox* plainList = plain->GetInnerCheckListBox();
  TcxCustomInnerCheckListBox* tabbedList = tabbed->GetInnerCheckListBox();
  const orv::TSurface a = orv::headless::CaptureWindow(plainList->GetHandle());
  const orv::TSurface b = orv::headless::CaptureWindow(tabbedList->GetHandle());
  const TRect row0 = plainList->ItemRect(0);
  ASSERT_EQ(tabbedList->ItemRect(0), row0);
  // Inside the text area's edges, where the focused list draws its focus frame.
  const Integer area = plainList->GetCheckAreaWidth();
  int differing = 0;
  for (int y = row0.Top + 1; y < row0.Bottom - 1; ++y)
    for (int x = row0.Left + area + 1; x < row0.Right - 1; ++x)
      if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0) << "the ampersand and the text around it are drawn alike";
  // The X after the tab stands 3 average characters right of where the X without one starts.
  auto firstInk = [](const orv::TSurface& s, const TRect& r) {
    for (int x = r.Left; x < r.Right; ++x)
      for (int y = r.Top; y < r.Bottom; ++y)
        if ((s.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return x;
    return -1;
  };
  const TRect row1 = plainList->ItemRect(1);
  const TRect text{row1.Left + area, row1.Top, row1.Right, row1.Bottom};
  TcxCanvas* canvas = tabbedList->GetCanvas();
  canvas->SetFont(tabbed->GetStyle()->GetFont());
  TEXTMETRIC tm{};
  GetTextMetrics(canvas->GetHandle(), &tm);
  ASSERT_GT(tm.tmAveCharWidth, 0);
  const int plainX = firstInk(a, text);
  ASSERT_GE(plainX, 0);
  EXPECT_EQ(firstInk(b, text), plainX + 3 * tm.tmAveCharWidth);
}
namespace {

class TOwnInnerCheckList : public TcxCustomInnerCheckListBox {
  ORV_CLASS(TOwnInnerCheckList, TcxCustomInnerCheckListBox)
 public:
  using TcxCustomInnerCheckListBox::TcxCustomInnerCheckListBox;
};

class TOwnCheckListBinding : public TcxCustomDataBinding {
  ORV_CLASS(TOwnCheckListBinding, TcxCustomDataBinding)
 public:
  using TcxCustomDataBinding::TcxCustomDataBinding;
};

class TOwnPartsCheckListBox : public TcxCheckListBox {
  ORV_CLASS(TOwnPartsCheckListBox, TcxCheckListBox)
 public:
  using TcxCheckListBox::TcxCheckListBox;
  TcxCustomInnerCheckListBoxClass GetInnerCheckListBoxClass() override { return TOwnInnerCheckList::StaticClass(); }
  TcxCustomDataBindingClass GetDataBindingClass() override { return TOwnCheckListBinding::StaticClass(); }
};

// A binding over data of its own: the value 5 (the first and third items checked) and the text
// "Three"; it keeps what the control stores.
class TValueCheckListBinding : public TcxCustomDataBinding {
  ORV_CLASS(TValueCheckListBinding, TcxCustomDataBinding)
 public:
  using TcxCustomDataBinding::TcxCustomDataBinding;
  Variant GetStoredValue(TcxDataEditValueSource source, Boolean) override {
    return source == evsValue ? Variant(Int64(5)) : Variant(AnsiString("Three"));
  }
  void SetStoredValue(TcxDataEditValueSource, const Variant& value) override { Stored = value; }
  Variant Stored;
};

class TDataCheckListBox : public TcxCheckListBox {
  ORV_CLASS(TDataCheckListBox, TcxCheckListBox)
 public:
  using TcxCheckListBox::TcxCheckListBox;
  TcxCustomDataBindingClass GetDataBindingClass() override { return TValueCheckListBinding::StaticClass(); }
  TValueCheckListBinding* Binding() { return static_cast<TValueCheckListBinding*>(GetDataBinding()); }
};

}  // namespace

// A data-aware check list box shows its data when the data changes: the checks from the bound
// value, or without checks the item of the bound text; and it stores what the user chose.
TEST_F(CheckListBoxTest, ADataAwareDescendantShowsAndStoresItsData) {
  auto* box = new TDataCheckListBox(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(10, 10, 140, 100);
  for (const char* t : {"One", "Two", "Three"}) box->GetItems()->Add()->SetText(t);
  Show();
  box->Binding()->DataChanged();
  EXPECT_EQ(States(box), "101");
  EXPECT_EQ(box->GetEditValue().AsInt64(), 5);
  orv::headless::Click(CheckCentre(box, 1).X, CheckCentre(box, 1).Y);
  Run();
  box->Binding()->StoreControlValue();
  EXPECT_EQ(VarToStr(box->Binding()->Stored), "7");
  box->SetShowChecks(false);
  ASSERT_EQ(box->GetItemIndex(), 1) << "the click selected the second item";
  box->Binding()->DataChanged();
  EXPECT_EQ(box->GetItemIndex(), 2);
  box->Binding()->StoreControlValue();
  EXPECT_EQ(VarToStr(box->Binding()->Stored), "Three");
}

// A check list box of a program's own class works through the inner list and the data binding
// of the classes it names, and they do the work: items, a click on a check, the edit value.
TEST_F(CheckListBoxTest, ADescendantsInnerListAndBindingClassesAreTheOnesMade) {
  auto* box = new TOwnPartsCheckListBox(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(10, 10, 140, 100);
  box->SetDragMode(dmAutomatic);
  box->GetItems()->Add()->SetText("One");
  box->GetItems()->Add()->SetText("Two");
  Show();
  EXPECT_NE(dynamic_cast<TOwnInnerCheckList*>(box->GetInnerCheckListBox()), nullptr);
  EXPECT_NE(dynamic_cast<TOwnCheckListBinding*>(box->GetDataBinding()), nullptr);
  EXPECT_EQ(box->GetInnerCheckListBox()->GetDragMode(), dmAutomatic) << "set before the list was made";
  const TPoint check = CheckCentre(box, 1);
  orv::headless::MouseMove(check.X, check.Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(States(box), "01");
  EXPECT_EQ(box->GetEditValue().AsInt64(), 2);
}
