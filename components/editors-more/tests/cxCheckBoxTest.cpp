// The check box (three states mapped to edit values, toggled by mouse, Space and accelerator),
// the check glyph helpers, and the caption items with the check-state value formats.
#include <gtest/gtest.h>

#include "components/data/cxVariants.h"
#include "components/editors-more/cxCheckBox.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Backend.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Menus.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxFilterControlUtils.h"
#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxLookAndFeels.h"

using namespace edmore_test;

namespace {

class TCheckEvents : public TObject {
 public:
  void Click(TObject*) { ++Clicks; }
  void Change(TObject*) { ++Changes; }
  int Clicks = 0;
  int Changes = 0;
};

class CheckBoxTest : public FormTest {
 protected:
  TcxCheckBox* Add(const AnsiString& caption, Integer x = 10, Integer y = 10) {
    auto* c = new TcxCheckBox(Form.get());
    c->SetParent(Form.get());
    c->SetBounds(x, y, 121, 21);
    c->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    c->GetStyle()->GetFont()->SetHeight(-8);
    c->SetCaption(caption);
    c->SetOnClick(TNotifyEvent(&Events, &TCheckEvents::Click));
    c->GetProperties()->SetOnChange(TNotifyEvent(&Events, &TCheckEvents::Change));
    return c;
  }
  static void ClickOn(TControl* c) {
    const TPoint p = c->ClientToScreen(TPoint{6, c->GetHeight() / 2});
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
  }
  TCheckEvents Events;
};

// Captions for the value formats.
class TFruit : public IcxCaptionItems {
 public:
  explicit TFruit(std::vector<AnsiString> names) : Names(std::move(names)) {}
  AnsiString GetCaption(Integer index) override { return Names[std::size_t(index)]; }
  Integer GetCount() override { return Integer(Names.size()); }
  std::vector<AnsiString> Names;
};

}  // namespace

TEST_F(CheckBoxTest, ValuesMapToThreeStates) {
  TcxCheckBox* c = Add("Box");
  EXPECT_EQ(c->GetState(), cbsUnchecked);
  EXPECT_TRUE(VarEqualsExactly(c->GetEditValueProperty(), Variant(false)));
  c->SetEditValueProperty(Null());
  EXPECT_EQ(c->GetState(), cbsGrayed);
  c->SetEditValueProperty(Variant(true));
  EXPECT_TRUE(c->GetChecked());
  c->SetEditValueProperty(Variant(AnsiString("other")));
  EXPECT_EQ(c->GetState(), cbsGrayed) << "an unknown value shows grayed";
  TcxCheckBoxProperties* p = c->GetProperties();
  p->SetValueChecked(Variant(false));
  EXPECT_TRUE(VarEqualsExactly(p->GetValueChecked(), Variant(true))) << "the current unchecked value is refused";
  p->SetValueChecked(Variant(AnsiString("Y")));
  p->SetValueUnchecked(Variant(AnsiString("N")));
  c->SetChecked(true);
  EXPECT_EQ(VarToStr(c->GetEditValueProperty()), "Y");
  AnsiString text;
  p->EditValueToDisplayText(Variant(AnsiString("N")), text);
  EXPECT_EQ(text, "False");
  EXPECT_TRUE(p->AcceptsEditValue(Variant(AnsiString("Y"))));
  EXPECT_FALSE(p->AcceptsEditValue(Variant(AnsiString("y"))));
}

TEST_F(CheckBoxTest, ClicksCycleThreeStatesWithAllowGrayed) {
  TcxCheckBox* c = Add("Box");
  c->GetProperties()->SetAllowGrayed(true);
  Show();
  const TcxCheckBoxState expected[] = {cbsGrayed, cbsChecked, cbsUnchecked, cbsGrayed};
  int n = 0;
  for (TcxCheckBoxState state : expected) {
    ClickOn(c);
    ++n;
    EXPECT_EQ(c->GetState(), state) << "click " << n;
  }
  EXPECT_EQ(Events.Clicks, 4);
  EXPECT_EQ(Events.Changes, 4);
}

TEST_F(CheckBoxTest, SpaceTogglesOnReleaseAndValueChangesFireEvents) {
  TcxCheckBox* c = Add("Box");
  Show();
  c->SetFocus();
  Run();
  orv::headless::KeyDown(VK_SPACE);
  Run();
  EXPECT_FALSE(c->GetChecked());
  EXPECT_EQ(c->GetCheckViewInfo()->CheckBoxState, ecsPressed);
  orv::headless::KeyUp(VK_SPACE);
  Run();
  EXPECT_TRUE(c->GetChecked());
  EXPECT_EQ(Events.Clicks, 1);
  // A new ValueChecked that the current value no longer matches turns the box grayed, with events.
  c->GetProperties()->SetValueChecked(Variant(1));
  EXPECT_EQ(c->GetState(), cbsGrayed);
  EXPECT_EQ(Events.Clicks, 2);
  EXPECT_EQ(Events.Changes, 2);
}

TEST_F(CheckBoxTest, AnActionsCheckedStateReachesTheBoxWithoutClicks) {
  TcxCheckBox* c = Add("Linked");
  c->GetProperties()->SetAllowGrayed(true);
  Show();
  Owned<TAction> action(new TAction(nullptr));
  action->SetCaption("Linked");
  action->SetChecked(true);
  c->SetAction(action.get());
  EXPECT_TRUE(c->GetChecked());
  action->SetChecked(false);
  EXPECT_FALSE(c->GetChecked());
  action->SetChecked(true);
  EXPECT_TRUE(c->GetChecked());
  EXPECT_EQ(Events.Clicks, 0);
  EXPECT_EQ(Events.Changes, 0) << "set through the action, not by the user";
}

TEST_F(CheckBoxTest, AClickOnALinkedBoxRunsTheActionUnlessItsOwnOnClickWasSetAfterLinking) {
  TcxCheckBox* c = Add("Linked");
  Show();
  TCheckEvents executes;
  Owned<TAction> action(new TAction(nullptr));
  action->SetOnExecute(TNotifyEvent(&executes, &TCheckEvents::Click));
  // Linking gives the box the action's handler in place of the OnClick it had.
  c->SetAction(action.get());
  ClickOn(c);
  EXPECT_TRUE(c->GetChecked());
  EXPECT_EQ(executes.Clicks, 1) << "the click runs the action";
  EXPECT_EQ(Events.Clicks, 0) << "the handler set before linking was replaced";
  EXPECT_EQ(Events.Changes, 1);
  // An OnClick set after linking differs from the action's handler and wins over the action.
  c->SetOnClick(TNotifyEvent(&Events, &TCheckEvents::Click));
  ClickOn(c);
  EXPECT_FALSE(c->GetChecked());
  EXPECT_EQ(Events.Clicks, 1);
  EXPECT_EQ(executes.Clicks, 1);
  // Unlinked, the box clicks through its own handler again.
  c->SetAction(nullptr);
  ClickOn(c);
  EXPECT_EQ(Events.Clicks, 2);
  EXPECT_EQ(executes.Clicks, 1);
}

TEST_F(CheckBoxTest, FilterRowChoosesCheckedOrUncheckedFromAFixedList) {
  std::unique_ptr<TcxCheckBoxProperties, orv::FreeDeleter> p(new TcxCheckBoxProperties(nullptr));
  p->SetValueChecked(Variant(AnsiString("Y")));
  p->SetValueUnchecked(Variant(AnsiString("N")));
  const TcxCustomFilterEditHelper* helper =
      FilterEditsController()->FindFilterEditHelper(TcxCheckBoxProperties::StaticClass());
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->ClassName(), "TcxFilterCheckBoxHelper");
  EXPECT_EQ(helper->GetFilterEditorClass(), TcxComboBox::StaticClass());
  EXPECT_TRUE(helper->UsesDisplayText());
  TcxFilterControlOperators ops;
  helper->GetSupportedOperators(p.get(), nullptr, ops, true);
  EXPECT_EQ(ops, (TcxFilterControlOperators{1, 2, 9, 10}));

  auto* combo = new TcxComboBox(Form.get());
  combo->SetParent(Form.get());
  helper->InitializeEdit(combo, p.get());
  AnsiString checkedText, uncheckedText;
  p->EditValueToDisplayText(p->GetValueChecked(), checkedText);
  p->EditValueToDisplayText(p->GetValueUnchecked(), uncheckedText);
  EXPECT_EQ(combo->GetProperties()->GetDropDownListStyle(), lsFixedList);
  ASSERT_EQ(combo->GetProperties()->GetItems()->GetCount(), 2);
  EXPECT_EQ(combo->GetProperties()->GetItems()->Get(0), checkedText);
  EXPECT_EQ(combo->GetProperties()->GetItems()->Get(1), uncheckedText);
  struct Case {
    Variant set;
    Integer index;
    Variant value;
  };
  const Case cases[] = {
      {Variant(AnsiString("N")), 1, Variant(AnsiString("N"))},
      {Variant(AnsiString("Y")), 0, Variant(AnsiString("Y"))},
      {Null(), -1, Null()},
  };
  for (const Case& c : cases) {
    helper->SetEditValue(combo, p.get(), c.set);
    EXPECT_EQ(combo->GetItemIndexProperty(), c.index);
    AnsiString text, expectedText;
    Variant value;
    helper->GetEditValueAndText(combo, p.get(), text, value);
    EXPECT_TRUE(AreVariantsEqual(value, c.value)) << c.index;
    if (c.index >= 0) p->EditValueToDisplayText(c.value, expectedText);
    EXPECT_EQ(text, expectedText) << c.index;
  }
}

TEST_F(CheckBoxTest, GlyphIndexAndBorderOffsets) {
  EXPECT_EQ(GetEditCheckGlyphIndex(cbsChecked, ecsPressed, true, 6), 4);
  EXPECT_EQ(GetEditCheckGlyphIndex(cbsGrayed, ecsPressed, true, 4), 2);
  EXPECT_EQ(GetEditCheckGlyphIndex(cbsChecked, ecsNormal, false, 4), 1);
  const Integer offsets[] = {2, 1, 0, 0, 0, 1, 1};
  for (int s = 0; s < 7; ++s)
    EXPECT_EQ(GetEditCheckBorderOffset(TcxEditBorderStyle(s), false, false, nullptr), offsets[s]) << s;
  EXPECT_EQ(GetEditCheckBorderOffset(ebsNone, true, false, nullptr), 0);
  EXPECT_EQ(GetEditCheckBorderOffset(lfStandard, false, false, nullptr), 0);
  EXPECT_EQ(GetEditCheckBorderOffset(lfUltraFlat, false, false, nullptr), 1);
}

// In the flat looks the square's face follows the mouse (hot, pressed) whether the box is checked
// or not, and the mark on it is the classic check mark.
TEST_F(CheckBoxTest, FlatLookChecksKeepTheirHotFaceUnderTheMark) {
  TcxCheckBox* classic = Add("Classic", 10, 10);
  classic->SetChecked(true);
  TcxCheckBox* boxes[2] = {Add("Empty", 10, 40), Add("Checked", 10, 70)};
  boxes[1]->SetChecked(true);
  for (TcxCheckBox* b : boxes) b->GetStyle()->SetBorderStyle(cbsOffice11);
  Show();
  auto checkRect = [](TcxCheckBox* b) { return static_cast<TcxCustomCheckBoxViewInfo*>(b->GetEditViewInfo())->CheckBoxRect; };
  const COLORREF hot = ColorToRGB(GetUltraFlatButtonColor(false, true));
  for (TcxCheckBox* b : boxes) {
    const TRect r = checkRect(b);
    const TPoint p = b->ClientToScreen(TPoint{r.Left + 6, r.Top + 6});
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    EXPECT_EQ(Pixel(b, r.Left + 3, r.Top + 3), hot) << b->GetCaption();
    orv::headless::MouseMove(0, 0);
    Run();
  }
  // The mark: the same pixels as the classic box's mark, in the button text colour.
  const TRect rc = checkRect(classic), ro = checkRect(boxes[1]);
  const COLORREF text = ColorToRGB(clBtnText);
  int marked = 0;
  for (int y = 2; y < rc.Height() - 2; ++y)
    for (int x = 2; x < rc.Width() - 2; ++x) {
      const bool classicMark = Pixel(classic, rc.Left + x, rc.Top + y) == text;
      marked += classicMark;
      EXPECT_EQ(Pixel(boxes[1], ro.Left + x, ro.Top + y) == text, classicMark) << x << "," << y;
    }
  EXPECT_GT(marked, 10);
}

TEST(cxCheckStates, CaptionsFormat) {
  TFruit fruit({"Apple", "Banana", "Cherry"});
  TcxCheckStates states{cbsChecked, cbsUnchecked, cbsGrayed};
  EXPECT_EQ(VarToStr(CheckStatesToValue(states, &fruit, cvfCaptions)), "6:Cherry;5:Apple");
  EXPECT_EQ(VarToStr(CheckStatesToValue({cbsChecked, cbsUnchecked, cbsUnchecked}, &fruit, cvfCaptions)), ";5:Apple");
  EXPECT_EQ(VarToStr(CheckStatesToValue({cbsUnchecked, cbsUnchecked, cbsUnchecked}, &fruit, cvfCaptions)), "");
  struct Case {
    const char* text;
    bool ok;
    TcxCheckStates states;
  };
  const Case cases[] = {
      {"6:Cherry;5:Apple", true, {cbsChecked, cbsUnchecked, cbsGrayed}},
      {"5:apple", true, {cbsGrayed, cbsUnchecked, cbsUnchecked}},
      {";5:Apple;6:Banana", false, {cbsUnchecked, cbsUnchecked, cbsUnchecked}},
      {";4:Pear", false, {cbsUnchecked, cbsUnchecked, cbsUnchecked}},
      {"9:Apple", false, {cbsUnchecked, cbsUnchecked, cbsUnchecked}},
      {"99999999999:A", false, {cbsUnchecked, cbsUnchecked, cbsUnchecked}},
      {"", true, {cbsUnchecked, cbsUnchecked, cbsUnchecked}},
  };
  for (const Case& c : cases) {
    TcxCheckStates read;
    EXPECT_EQ(CheckStatesFromValue(Variant(AnsiString(c.text)), &fruit, cvfCaptions, read), c.ok) << c.text;
    EXPECT_EQ(read, c.states) << c.text;
  }
  TcxCheckStates read;
  EXPECT_FALSE(CheckStatesFromValue(Variant(5), &fruit, cvfCaptions, read)) << "only strings and Null";
}

TEST(cxCheckStates, IndicesIntegerAndStatesStringFormats) {
  TFruit fruit({"A", "B", "C", "D"});
  const TcxCheckStates states{cbsGrayed, cbsChecked, cbsUnchecked, cbsChecked};
  EXPECT_EQ(VarToStr(CheckStatesToValue(states, &fruit, cvfIndices)), "0;1,3");
  EXPECT_EQ(CheckStatesToValue(states, &fruit, cvfInteger).AsInt64(), 10);
  EXPECT_EQ(VarToStr(CheckStatesToValue(states, &fruit, cvfStatesString)), "2101");
  EXPECT_TRUE(VarIsNull(CheckStatesToValue(states, &fruit, cvfCustom)));
  TcxCheckStates read;
  EXPECT_TRUE(CheckStatesFromValue(Variant(AnsiString("0;1,3")), &fruit, cvfIndices, read));
  EXPECT_EQ(read, states);
  EXPECT_FALSE(CheckStatesFromValue(Variant(AnsiString("1,x")), &fruit, cvfIndices, read));
  EXPECT_FALSE(CheckStatesFromValue(Variant(AnsiString("4")), &fruit, cvfIndices, read));
  EXPECT_TRUE(CheckStatesFromValue(Variant(5), &fruit, cvfInteger, read));
  EXPECT_EQ(read, (TcxCheckStates{cbsChecked, cbsUnchecked, cbsChecked, cbsUnchecked}));
  EXPECT_FALSE(CheckStatesFromValue(Variant(AnsiString("5x")), &fruit, cvfInteger, read));
  EXPECT_TRUE(CheckStatesFromValue(Variant(AnsiString("12")), &fruit, cvfStatesString, read));
  EXPECT_EQ(read, (TcxCheckStates{cbsChecked, cbsGrayed, cbsUnchecked, cbsUnchecked}));
  EXPECT_FALSE(CheckStatesFromValue(Variant(AnsiString("13")), &fruit, cvfStatesString, read));
  EXPECT_EQ(read, (TcxCheckStates(4, cbsUnchecked))) << "a failed reading leaves every item unchecked";
}

TEST_F(CheckBoxTest, GoldenChecksInOffice2003Look) {
  Form->SetBounds(100, 100, 150, 80);
  TcxCheckBox* a = Add("Checked", 4, 4);
  a->SetChecked(true);
  TcxCheckBox* b = Add("Grayed", 4, 28);
  b->GetProperties()->SetAllowGrayed(true);
  b->SetState(cbsGrayed);
  TcxCheckBox* c = Add("Office", 4, 52);
  c->GetStyle()->SetBorderStyle(cbsOffice11);
  c->SetChecked(true);
  Show();
  ExpectGolden(Form.get(), "checkbox-states");
}

// A box read from a form description with its own checked and unchecked values and the default
// state (which is not written) comes up unchecked, its edit value the unchecked value, not grayed
// on the value it had before loading.
TEST(cxCheckBoxLoading, AnUnstoredStateLoadsAsUnchecked) {
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(),
                             "object CheckForm: TForm\n"
                             "  object Check1: TcxCheckBox\n"
                             "    Properties.ValueChecked = 'Y'\n"
                             "    Properties.ValueUnchecked = 'N'\n"
                             "  end\n"
                             "end\n");
  auto* box = dynamic_cast<TcxCheckBox*>(form->FindComponent("Check1"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetState(), cbsUnchecked);
  EXPECT_EQ(VarToStr(box->GetEditValueProperty()), "N");
  // A stored state still wins.
  Owned<TForm> other(new TForm(nullptr));
  orv::ReadComponentFromText(other.get(),
                             "object CheckForm: TForm\n"
                             "  object Check1: TcxCheckBox\n"
                             "    Properties.ValueChecked = 'Y'\n"
                             "    Properties.ValueUnchecked = 'N'\n"
                             "    State = cbsChecked\n"
                             "  end\n"
                             "end\n");
  auto* checked = dynamic_cast<TcxCheckBox*>(other->FindComponent("Check1"));
  ASSERT_NE(checked, nullptr);
  EXPECT_EQ(checked->GetState(), cbsChecked);
  EXPECT_EQ(VarToStr(checked->GetEditValueProperty()), "Y");
}

namespace {

// A form whose handlers count what a check box fires while the form is read and afterwards.
class TCheckLoadForm : public TForm {
  ORV_CLASS(TCheckLoadForm, TForm)
 public:
  explicit TCheckLoadForm(TComponent* owner) : TForm(owner) {}
  void CheckClicked(TObject*) { ++Clicks; }
  void CheckChanged(TObject*) { ++Changes; }
  int Clicks = 0;
  int Changes = 0;
};

ORV_PUBLISH(TCheckLoadForm) {
  p.Method("CheckClicked", &TCheckLoadForm::CheckClicked);
  p.Method("CheckChanged", &TCheckLoadForm::CheckChanged);
}

}  // namespace

// Creating a form runs none of the application's check-box handlers, whether the description
// stores the box checked, gives it values of its own or leaves it at its default; the handlers
// are bound and fire for the user's toggle afterwards.
TEST(cxCheckBoxLoading, ReadingAFormFiresNoClickOrChange) {
  const char* const bodies[] = {
      "    State = cbsChecked\n",
      "    Properties.ValueChecked = 'Y'\n    Properties.ValueUnchecked = 'N'\n",
      "    Properties.ValueChecked = 'Y'\n    Properties.ValueUnchecked = 'N'\n    State = cbsChecked\n",
      "",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    Owned<TCheckLoadForm> form(new TCheckLoadForm(nullptr));
    orv::ReadComponentFromText(form.get(), std::string("object CheckForm: TCheckLoadForm\n"
                                                       "  object Check1: TcxCheckBox\n"
                                                       "    OnClick = CheckClicked\n"
                                                       "    Properties.OnChange = CheckChanged\n") +
                                               body + "  end\nend\n");
    auto* box = dynamic_cast<TcxCheckBox*>(form->FindComponent("Check1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(form->Clicks, 0);
    EXPECT_EQ(form->Changes, 0);
    box->Toggle();
    EXPECT_EQ(form->Clicks, 1);
    EXPECT_EQ(form->Changes, 1);
  }
}

// A box that follows a custom action does not store a state its action already gives: the
// description of a box checked by its checked action holds no State, reads back checked, and
// a box that differs from its action keeps its own state in the description.
TEST(cxCheckBoxLoading, TheStateItsActionGivesIsNotStored) {
  const char* const text = "object CheckForm: TForm\n"
                           "  object ActionList1: TActionList\n"
                           "    object Action1: TAction\n"
                           "      Caption = 'Snap'\n"
                           "      Checked = True\n"
                           "    end\n"
                           "  end\n"
                           "  object Check1: TcxCheckBox\n"
                           "    Action = Action1\n"
                           "  end\n"
                           "end\n";
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  auto* box = dynamic_cast<TcxCheckBox*>(form->FindComponent("Check1"));
  auto* action = dynamic_cast<TAction*>(form->FindComponent("Action1"));
  ASSERT_TRUE(box && action);
  EXPECT_EQ(box->GetState(), cbsChecked);
  const std::string written = orv::WriteComponentToText(form.get());
  EXPECT_EQ(written.find("State"), std::string::npos) << written;
  Owned<TForm> copy(new TForm(nullptr));
  orv::ReadComponentFromText(copy.get(), written);
  EXPECT_EQ(dynamic_cast<TcxCheckBox*>(copy->FindComponent("Check1"))->GetState(), cbsChecked);

  box->SetState(cbsGrayed);
  EXPECT_NE(orv::WriteComponentToText(form.get()).find("State = cbsGrayed"), std::string::npos);
}

// A click handler that raises stops the step that changed the box's value (a click, the clear key,
// Escape reverting a toggle) while the box holds back its change events: the new value is still
// told, and the box does not keep holding its events for later changes.
TEST_F(CheckBoxTest, AValueChangedAfterAClickHandlerRaisedIsStillTold) {
  struct Case {
    const char* name;
    void (*act)(TcxCheckBox* c, TRefusingClick& handler);
  };
  const Case cases[] = {
      {"click", [](TcxCheckBox* c, TRefusingClick&) { ClickOn(c); }},
      {"clear key",
       [](TcxCheckBox* c, TRefusingClick&) {
         c->GetProperties()->SetClearKey(ShortCut(VK_DELETE, false, true, false));
         orv::headless::PressKey(VK_DELETE, false, true);
         Run();
       }},
      {"Escape after a toggle",
       [](TcxCheckBox* c, TRefusingClick& handler) {
         handler.Refuse = false;
         ClickOn(c);
         handler.Clicks = handler.Changes = handler.EditValueChanges = 0;
         handler.Refuse = true;
         orv::headless::PressKey(VK_ESCAPE);
         Run();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TcxCheckBox* c = Add("Box");
    TRefusingClick handler;
    c->SetOnClick(TNotifyEvent(&handler, &TRefusingClick::Click));
    c->GetProperties()->SetOnChange(TNotifyEvent(&handler, &TRefusingClick::Change));
    c->GetProperties()->SetOnEditValueChanged(TNotifyEvent(&handler, &TRefusingClick::EditValueChanged));
    std::vector<AnsiString> errors;
    orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
      errors.push_back(text);
      return IDOK;
    });
    Show();
    c->SetFocus();
    Run();
    k.act(c, handler);
    EXPECT_EQ(errors, std::vector<AnsiString>{"refused."});
    EXPECT_EQ(handler.Clicks, 1);
    EXPECT_EQ(handler.Changes, 0) << "the raise came before the change was told";
    EXPECT_EQ(handler.EditValueChanges, 1) << "the new value, held back, is told on the way out";
    handler.Refuse = false;
    ClickOn(c);
    EXPECT_EQ(handler.Changes, 1);
    EXPECT_EQ(handler.EditValueChanges, 2);
    c->Free();
    orv::SetMessageBoxHandler(nullptr);
  }
}

namespace {

class TRefusingValueChange : public TObject {
 public:
  void EditValueChanged(TObject*) { throw Exception("value refused"); }
};

}  // namespace

// The held-back change is told while the click handler's error is on its way out; a change
// handler raising then cannot take that error's place, so both reach the user.
TEST_F(CheckBoxTest, AChangeHandlerRaisingOnTheWayOutOfARefusedClickIsReportedToo) {
  TcxCheckBox* c = Add("Box");
  TRefusingClick handler;
  TRefusingValueChange valueHandler;
  c->SetOnClick(TNotifyEvent(&handler, &TRefusingClick::Click));
  c->GetProperties()->SetOnEditValueChanged(
      TNotifyEvent(&valueHandler, &TRefusingValueChange::EditValueChanged));
  std::vector<AnsiString> errors;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
    errors.push_back(text);
    return IDOK;
  });
  Show();
  ClickOn(c);
  EXPECT_EQ(errors, (std::vector<AnsiString>{"value refused.", "refused."}));
  EXPECT_TRUE(c->GetChecked());
}

// A caption drawn embossed (a disabled box without a disabled text colour of its own) takes one pixel more
// to the right and below, where its raised copy is drawn; a caption drawn plain keeps its room.
TEST_F(CheckBoxTest, AnEmbossedCaptionTakesAPixelMoreRightAndBelow) {
  TcxCheckBox* enabled = Add("Caption", 10, 10);
  TcxCheckBox* disabled = Add("Caption", 10, 40);
  disabled->SetEnabled(false);
  TcxCheckBox* coloured = Add("Caption", 10, 70);
  coloured->SetEnabled(false);
  coloured->GetEditStyleDisabled()->SetTextColor(clRed);
  Show();
  auto textRect = [](TcxCheckBox* b) { return static_cast<TcxCustomCheckBoxViewInfo*>(b->GetEditViewInfo())->TextRect; };
  const TRect plain = textRect(enabled);
  ASSERT_GT(plain.Width(), 0);
  const TRect embossed = textRect(disabled);
  EXPECT_EQ(embossed.Left, plain.Left);
  EXPECT_EQ(embossed.Top, plain.Top);
  EXPECT_EQ(embossed.Right, plain.Right + 1);
  EXPECT_EQ(embossed.Bottom, plain.Bottom + 1);
  const TRect own = textRect(coloured);
  EXPECT_EQ(own.Right, plain.Right);
  EXPECT_EQ(own.Bottom, plain.Bottom);
}

namespace {

// Two skins: one whose disabled editors write their text in red, one that leaves the disabled
// text colour to the editor.
class TRedDisabledTextSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TRedDisabledTextSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  TColor DefaultEditorTextColorByState(Integer colorState) const override {
    return colorState == 1 ? TColor(RGB(255, 0, 0)) : clDefault;
  }
};

class TPlainTextSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TPlainTextSkinPainter, TcxUltraFlatLookAndFeelPainter)
};

}  // namespace

// A disabled box under a skin that has a disabled text colour writes its caption in that colour,
// flat; under a skin without one the caption is embossed in the button shadow and highlight.
TEST_F(CheckBoxTest, ADisabledBoxUnderASkinWritesItsCaptionInTheSkinsDisabledTextColour) {
  static const TRedDisabledTextSkinPainter red;
  static const TPlainTextSkinPainter plain;
  RegisterLookAndFeelPainter(&red);
  RegisterLookAndFeelPainter(&plain);
  GetExtendedStylePainters()->Register("RedDisabledTextSkin", &red);
  GetExtendedStylePainters()->Register("PlainTextSkin", &plain);
  struct TUnregister {
    ~TUnregister() {
      GetExtendedStylePainters()->Unregister("RedDisabledTextSkin");
      GetExtendedStylePainters()->Unregister("PlainTextSkin");
    }
  } unregister;
  struct Case {
    const char* skin;
    bool redText;
    bool embossed;
  };
  const Case cases[] = {{"RedDisabledTextSkin", true, false}, {"PlainTextSkin", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.skin);
    TcxCheckBox* c = Add("WWWW", 10, 10);
    c->GetStyle()->GetLookAndFeel()->SetSkinName(k.skin);
    c->SetEnabled(false);
    Show();
    const TRect text = static_cast<TcxCustomCheckBoxViewInfo*>(c->GetEditViewInfo())->TextRect;
    ASSERT_GT(text.Width(), 0);
    const orv::TSurface shot = orv::headless::CaptureWindow(c->GetHandle());
    int redPixels = 0, shadowPixels = 0;
    for (Integer y = text.Top; y < text.Bottom; ++y)
      for (Integer x = text.Left; x < text.Right; ++x) {
        const std::uint32_t p = shot.Pixel(x, y) & 0xFFFFFF;
        redPixels += p == (orv::ColorToPixel(TColor(RGB(255, 0, 0))) & 0xFFFFFF);
        shadowPixels += p == (orv::ColorToPixel(TColor(GetSysColor(COLOR_BTNSHADOW))) & 0xFFFFFF);
      }
    EXPECT_EQ(redPixels > 0, k.redText) << "caption pixels in red: " << redPixels;
    EXPECT_EQ(shadowPixels > 0, k.embossed) << "caption pixels in the button shadow: " << shadowPixels;
    orv::Free(c);
  }
}

// A host sizing an in-place check (a grid's rows, a best fit) gets the square and the room its
// border style leaves around it, but never less than a line of the cell's text: a column of checks
// beside text columns keeps the rows as high as the text does.
TEST_F(CheckBoxTest, AnInplaceCheckIsAsHighAsItsSquareAndBorderOrALineOfText) {
  struct Case {
    TcxEditBorderStyle border;
    Integer fontHeight;
    Integer height;  // 0: as high as a text editor's line in the same style
  };
  // The standard square is 13 pixels; the border style leaves 2 x (1 - its check border offset).
  const Case cases[] = {
      {ebs3D, -8, 15},  {ebsSingle, -8, 13}, {ebsUltraFlat, -8, 13}, {ebsNone, -8, 0},
      {ebs3D, -11, 0},  {ebsSingle, -11, 0}, {ebsUltraFlat, -11, 0}, {ebsNone, -11, 0},
      {ebs3D, -20, 0},  {ebsUltraFlat, -20, 0},
  };
  TcxScreenCanvas* canvas = GetScreenCanvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "border " << int(c.border) << ", font " << c.fontHeight);
    auto* host = new TcxTextEdit(Form.get());
    host->SetParent(Form.get());
    auto* style = static_cast<TcxCustomEditStyle*>(host->GetStyle());
    style->SetBorderStyle(TcxContainerBorderStyle(c.border));
    style->GetFont()->SetName(orv::kTestFontFace);
    style->GetFont()->SetHeight(c.fontHeight);
    Owned<TcxCheckBoxProperties> check(new TcxCheckBoxProperties(nullptr));
    Owned<TcxTextEditProperties> text(new TcxTextEditProperties(nullptr));
    TcxEditSizeProperties limits{-1, 0, -1};
    const TSize checkSize = check->CalculateEditSize(canvas, style, true, Variant(true), limits);
    const TSize lineSize = text->CalculateEditSize(canvas, style, true, Variant(AnsiString("Zg")), limits);
    EXPECT_EQ(checkSize.cy, c.height ? c.height : lineSize.cy);
    EXPECT_EQ(checkSize.cx, 13 + 4);
  }
}

// An auto-sized multi-line box wraps its caption in the room beside the check, where it is
// drawn: it grows until every wrapped line lies inside the text rectangle, and keeps its width.
TEST_F(CheckBoxTest, AnAutoSizedMultiLineBoxHoldsEveryLineOfItsWrappedCaption) {
  const char* const captions[] = {"Alpha beta gamma delta", "Word word word word word word",
                                  "Alpha beta gamma delta epsilon zeta eta theta iota kappa"};
  Integer y = 10;
  std::vector<TcxCheckBox*> boxes;
  for (const char* caption : captions) {
    TcxCheckBox* c = Add(caption, 10, y);
    c->GetProperties()->SetMultiLine(true);
    boxes.push_back(c);
    y += 70;
  }
  Show();
  TcxScreenCanvas* canvas = GetScreenCanvas();
  for (TcxCheckBox* c : boxes) {
    SCOPED_TRACE(c->GetCaption());
    auto* info = static_cast<TcxCustomCheckBoxViewInfo*>(c->GetEditViewInfo());
    canvas->SetFont(c->GetStyle()->GetVisibleFont());
    TRect needed{0, 0, info->TextRect.Width(), 0};
    canvas->MeasureTextRect(c->GetCaption(), needed, cxAlignLeft | cxAlignTop | cxWordBreak | cxShowPrefix);
    EXPECT_EQ(c->GetWidth(), 121);
    EXPECT_GE(info->TextRect.Height(), needed.Height());
    EXPECT_LE(info->TextRect.Bottom, c->GetHeight());
  }
}

// An auto-sized stand-alone box with its check centred is at least a line of its font high, as a
// box with its caption beside the check is; a small font leaves the square's own height.
TEST_F(CheckBoxTest, AnAutoSizedCentredCheckIsAtLeastALineOfItsFontHigh) {
  TcxCheckBox* small = Add("Small", 10, 10);
  TcxCheckBox* big = Add("Big", 10, 40);
  TcxCheckBox* plain = Add("", 10, 100);
  for (TcxCheckBox* c : {small, big}) c->GetProperties()->SetCheckAlignment(taCenter);
  big->GetStyle()->GetFont()->SetHeight(-40);
  Show();
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetFont(big->GetStyle()->GetVisibleFont());
  const Integer line = canvas->TextHeightOf("Gg");
  EXPECT_GE(big->GetHeight(), line);
  EXPECT_EQ(small->GetHeight(), plain->GetHeight()) << "the square decides for a small font";
  big->GetProperties()->SetCheckAlignment(taLeftJustify);
  Run();
  const Integer beside = big->GetHeight();
  big->GetProperties()->SetCheckAlignment(taCenter);
  Run();
  EXPECT_LE(big->GetHeight(), beside);
}
