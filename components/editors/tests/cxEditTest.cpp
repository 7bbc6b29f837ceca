// The editor base control: the value pipeline (change events, their locking, the modified flags),
// editing permission, validation, repository items, the in-place edit list, the view data's
// layout of borders and buttons, hit tests, painting of the frame, and keys and mouse on the
// headless window system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/editors/cxEdit.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

// Answers true to the three capability queries, so the tests can reach validation, the comparison
// of an old value with a new one, and the return to the value at enter. It names TTestEdit as its
// edit class, and TTestEdit names it as the properties class.
class TTestEditProperties : public TcxCustomEditProperties {
  ORV_CLASS(TTestEditProperties, TcxCustomEditProperties)
 public:
  explicit TTestEditProperties(TPersistent* owner) : TcxCustomEditProperties(owner) {}
  Boolean SupportsValidation() override { return true; }
  Boolean IsEditValueComparable() override { return true; }
  Boolean IsValueRevertible() override { return true; }
  TcxCustomEditClass GetEditClass() override;
};

// An editor that shows its value as text in a field of its own (no inner control).
class TTestEdit : public TcxCustomEdit {
  ORV_CLASS(TTestEdit, TcxCustomEdit)
 public:
  explicit TTestEdit(TComponent* owner) : TcxCustomEdit(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TTestEditProperties::StaticClass(); }
  // Shown stands in for the text of a control. The value pipeline writes it through
  // SetInnerDisplayValue and UpdateDisplayValue, and validation reads back whatever it holds at
  // that moment.
  void GetDisplayText(AnsiString& text) override { text = Shown; }
  void SetInnerDisplayValue(const Variant& value) override { Shown = VarToStr(value); }
  void UpdateDisplayValue() override {
    Variant v;
    GetEditValue(v);
    // Null is tested before the conversion, so a cleared editor shows an empty text.
    Shown = VarIsNull(v) ? AnsiString() : VarToStr(v);
  }
  // Only records the text. The edit value is left alone here, so Stored tells a test that an
  // accepted display value got this far.
  void StoreDisplayValue(const Variant& value) override { Stored = VarToStr(value); }
  void SelectAll() override { ++Selects; }
  void HandlePropertiesChange(TObject* sender) override {
    // A running total. A test takes a reading beforehand and looks at the difference, since
    // setting an editor up may raise it too. The base class still has to see the change.
    ++PropertiesChanges;
    inherited::HandlePropertiesChange(sender);
  }
  // Down and up are only logged, while DoButtonClick also calls the base class, because the
  // OnButtonClick handlers of the properties are fired from there.
  void DoButtonDown(Integer index) override { Log.push_back("down " + std::to_string(index)); }
  void DoButtonUp(Integer index) override { Log.push_back("up " + std::to_string(index)); }
  void DoButtonClick(Integer index) override {
    Log.push_back("click " + std::to_string(index));
    inherited::DoButtonClick(index);
  }
  Boolean IsValueChangingKey(Word key, TShiftState shift) override { return key == VK_DELETE; }
  // A user change as typing makes it.
  void Type(const AnsiString& text) {
    // The two calls bracket the change so that it counts as the user's. Only Shown is replaced and
    // the edit value stays as it was, so the new text goes no further until ValidateEditValue
    // takes it up. A flag left on would make later assignments by the program count as typing.
    SetUserChangeInProgress(true);
    SetModifiedAfterEnter(true);
    Shown = text;
    SetUserChangeInProgress(false);
  }
  AnsiString Shown;
  AnsiString Stored;
  int Selects = 0;
  int PropertiesChanges = 0;
  std::vector<std::string> Log;
};

// Defined down here because it needs the complete TTestEdit, which is not yet declared where the
// properties class stands.
TcxCustomEditClass TTestEditProperties::GetEditClass() { return TTestEdit::StaticClass(); }

// A properties class beside the test editor's.
class TOtherProperties : public TcxCustomEditProperties {
  ORV_CLASS(TOtherProperties, TcxCustomEditProperties)
 public:
  explicit TOtherProperties(TPersistent* owner) : TcxCustomEditProperties(owner) {}
};

// Carries a properties class that is a sibling of the test editor's, not the same class or a
// descendant, so the editor has to refuse it.
class TOtherItem : public TcxEditRepositoryItem {
  ORV_CLASS(TOtherItem, TcxEditRepositoryItem)
 public:
  explicit TOtherItem(TComponent* owner) : TcxEditRepositoryItem(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TOtherProperties::StaticClass(); }
};

// Carries the very properties class the test editor asks for, so the editor accepts it.
class TTestItem : public TcxEditRepositoryItem {
  ORV_CLASS(TTestItem, TcxEditRepositoryItem)
 public:
  explicit TTestItem(TComponent* owner) : TcxEditRepositoryItem(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TTestEditProperties::StaticClass(); }
};

// Records the events an editor fires.
class TEventLog : public TObject {
 public:
  // The flags are sampled inside the handler because an in-place editor takes them back once its
  // handlers have returned. Each change overwrites the sample, so it describes the latest one, and
  // it is true only when both flags are set. The cast requires that the handler is attached to
  // editors only.
  void Change(TObject* sender) {
    auto* edit = static_cast<TcxCustomEdit*>(sender);
    Events.push_back("change");
    ModifiedInHandler = edit->GetModified() && edit->GetModifiedAfterEnter();
  }
  void EditValueChanged(TObject*) { Events.push_back("value"); }
  // With Reject off it leaves its arguments untouched, which accepts the value. With Reject on it
  // reports the error, and a non-empty Replacement goes back through displayValue to become the
  // text the editor shows.
  void Validate(TObject*, Variant& displayValue, AnsiString& errorText, Boolean& error) {
    Events.push_back("validate");
    if (Reject) {
      error = true;
      errorText = "Not a town";
      if (!Replacement.empty()) displayValue = Variant(Replacement);
    }
  }
  // Sets a value from inside the question whether editing is allowed, and leaves canEdit as it
  // came. The editor is re-entered while its own assignment is still under way.
  void Editing(TObject* sender, Boolean& canEdit) {
    Events.push_back("editing");
    static_cast<TcxCustomEdit*>(sender)->SetEditValueProperty(Variant(Integer(5)));
  }
  void ButtonClick(TObject*, Integer index) { Events.push_back("button " + std::to_string(index)); }
  // Records the key and leaves it unchanged, so the handler does not swallow it.
  void OwnerKey(TObject*, Word& key, TShiftState) { Keys.push_back(key); }
  std::vector<std::string> Events;
  std::vector<Word> Keys;
  bool ModifiedInHandler = false;
  bool Reject = false;
  AnsiString Replacement;
};

class EditTest : public orv::test::HeadlessFormTest {
 protected:
  EditTest() : HeadlessFormTest({100, 100, 300, 200}) {}
  // The form owns the editor, so a test must not delete it. Editors made without an owner are held
  // in Owned instead.
  TTestEdit* Add(Integer x = 10, Integer y = 10, Integer w = 120, Integer h = 21) {
    auto* e = new TTestEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(x, y, w, h);
    return e;
  }
  // Attaches to the editor's own properties, not to those of a repository item, and both events go
  // to the same list, so their order can be compared.
  void Listen(TcxCustomEdit* e) {
    e->GetProperties()->SetOnChange(TNotifyEvent(&Log, &TEventLog::Change));
    e->GetProperties()->SetOnEditValueChanged(TNotifyEvent(&Log, &TEventLog::EditValueChanged));
  }
  // The surface keeps red in bits 16 to 23, whereas a COLORREF has it in the lowest byte, so the
  // channels are taken apart and put together again. 0x285AA0 gives 40, 90 and 160, that is
  // RGB(40, 90, 160). Bits above the 24 colour bits are dropped. Coordinates count from the top
  // left of the captured window.
  static COLORREF Pixel(TWinControl* c, int x, int y) {
    const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
    const std::uint32_t p = s.Pixel(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

  TEventLog Log;
};

TEST_F(EditTest, ValueChangesFireEventsOnlyForRealChanges) {
  TTestEdit* e = Add();
  Listen(e);
  e->SetEditValueProperty(Variant(Integer(1)));
  // Without a lock the value event comes first. After a lock the order is the other way round, as
  // the next test shows.
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"value", "change"}));
  EXPECT_EQ(e->Shown, "1");
  Log.Events.clear();
  e->SetEditValueProperty(Variant(Integer(1)));
  EXPECT_TRUE(Log.Events.empty());
  // A string "1" is another value than the number 1.
  e->SetEditValueProperty(Variant(AnsiString("1")));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"value", "change"}));
  // Assignments by the program do not leave the editor marked as modified; that mark is for the
  // user's changes.
  EXPECT_FALSE(e->GetModified());
}

TEST_F(EditTest, LockedChangesFireOnceWhenTheLastLockEnds) {
  TTestEdit* e = Add();
  Listen(e);
  // Locks nest. Two are taken, so the first unlock brings the count from 2 to 1 and must stay
  // silent, and the second brings it to 0 and fires.
  e->LockChangeEvents(true);
  e->LockChangeEvents(true);
  for (Integer v : {1, 2, 3}) e->SetEditValueProperty(Variant(v));
  e->LockChangeEvents(false);
  EXPECT_TRUE(Log.Events.empty());
  e->LockChangeEvents(false);
  // Three assignments under the lock give one event of each kind, with the change event first.
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"change", "value"}));
  EXPECT_FALSE(Log.ModifiedInHandler);

  Log.Events.clear();
  e->LockChangeEvents(true);
  e->SetEditValueProperty(Variant(Integer(4)));
  // The second argument set to false ends the lock without firing, so the change to 4 goes
  // unreported.
  e->LockChangeEvents(false, false);
  EXPECT_TRUE(Log.Events.empty());
  // An unlock without a lock is ignored.
  e->LockChangeEvents(false);
  // The count must not drop below 0. At -1 the next lock would only bring it back to 0 and hold
  // nothing.
  EXPECT_EQ(e->GetChangeEventsCatcher()->GetLockCount(), 0);
}

TEST_F(EditTest, InplaceChangeHandlersSeeTheEditorModified) {
  Owned<TcxCustomEdit> e(TcxCustomEdit::CreateInplace(TTestEdit::StaticClass(), nullptr, true));
  EXPECT_TRUE(e->IsInplace());
  EXPECT_FALSE(e->GetAutoSize());
  Listen(e.get());
  e->SetEditValueProperty(Variant(Integer(7)));
  // An in-place editor raises both modified flags for the time its handlers run, even for a value
  // set by the program, and then puts the earlier state back. A stack depth of 0 at the end shows
  // that each saved state was restored.
  EXPECT_TRUE(Log.ModifiedInHandler);
  EXPECT_FALSE(e->GetModified());
  EXPECT_FALSE(e->GetModifiedAfterEnter());
  EXPECT_EQ(e->GetModifiedFlagsStackDepth(), 0);
}

TEST_F(EditTest, ValueSetWhileTheHostDecidesOnEditingIsIgnored) {
  Owned<TcxCustomEdit> e(TcxCustomEdit::CreateInplace(TTestEdit::StaticClass(), nullptr, true));
  e->SetOnEditing(TcxEditEditingEvent(&Log, &TEventLog::Editing));
  // Marking the assignment as a user change makes the editor ask the host first. The handler then
  // tries to set 5 while 9 is on its way; the inner assignment has to be dropped, and 9 arrives.
  e->SetUserChangeInProgress(true);
  e->SetEditValueProperty(Variant(Integer(9)));
  e->SetUserChangeInProgress(false);
  // A fatal check, because front() on an empty vector is undefined.
  ASSERT_FALSE(Log.Events.empty());
  EXPECT_EQ(Log.Events.front(), "editing");
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "9");
  EXPECT_TRUE(e->GetModifiedAfterEnter());
}

TEST_F(EditTest, RepositoryItemsMustCarryTheEditorsPropertiesClass) {
  TTestEdit* e = Add();
  Owned<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  TcxEditRepositoryItem* other = repository->CreateItem(TOtherItem::StaticClass());
  try {
    e->SetRepositoryItem(other);
    FAIL() << "a sibling properties class was accepted";
  } catch (const EcxEditError& error) {
    EXPECT_EQ(error.GetMessage(), "The repository item is not acceptable");
  }
  // The refusal must leave the editor as it was, without an item, and not half attached to the
  // rejected one.
  EXPECT_EQ(e->GetRepositoryItem(), nullptr);

  TcxEditRepositoryItem* item = repository->CreateItem(TTestItem::StaticClass());
  e->SetRepositoryItem(item);
  EXPECT_EQ(e->GetEffectiveProperties(), item->GetProperties());
  // Read after the item is assigned, because the assignment may itself count as a change of
  // properties. What follows checks that one change in the item's properties reaches the editor
  // once.
  const int before = e->PropertiesChanges;
  item->GetProperties()->SetBeepOnError(true);
  EXPECT_EQ(e->PropertiesChanges, before + 1);
  // Events fire from the own properties first, then from the item's.
  item->GetProperties()->SetOnButtonClick(TcxEditButtonClickEvent(&Log, &TEventLog::ButtonClick));
  e->GetProperties()->SetOnButtonClick(TcxEditButtonClickEvent(&Log, &TEventLog::ButtonClick));
  e->DoButtonClick(0);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"button 0", "button 0"}));

  // The item goes: the editor keeps working with its own properties.
  repository.reset();
  // Freeing the repository takes its items with it, so the editor has to let go of the item. A
  // pointer kept here would make GetEffectiveProperties hand out freed properties.
  EXPECT_EQ(e->GetRepositoryItem(), nullptr);
  EXPECT_EQ(e->GetEffectiveProperties(), e->GetProperties());
}

TEST_F(EditTest, ValidationRaisesWithTheHandlersTextAndShowsItsValue) {
  TTestEdit* e = Add();
  // The form has to be shown first. An editor that cannot take the focus does not raise the error,
  // as the next test shows, and this one must raise it.
  Show();
  e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&Log, &TEventLog::Validate));
  e->Type("Moskva");
  Log.Reject = true;
  Log.Replacement = "Moscow?";
  try {
    e->ValidateEditValue(true);
    FAIL() << "no validation error";
  } catch (const EcxEditValidationError& error) {
    EXPECT_EQ(error.GetMessage(), "Not a town");
  }
  // The text typed was Moskva. The handler's replacement is shown although the value was refused,
  // so the user goes on from the corrected text.
  EXPECT_EQ(e->Shown, "Moscow?");
  EXPECT_GE(e->Selects, 1);
  EXPECT_TRUE(e->Focused());
  // After the refusal the change is still pending, so a further call validates again. The
  // validating mark must be cleared even though the call was left by an exception; otherwise the
  // editor would seem to be validating for good.
  EXPECT_TRUE(e->GetModifiedAfterEnter());
  EXPECT_FALSE(e->IsValidating());

  // Accepted: the display value is stored and validation is done until the next change.
  Log.Reject = false;
  EXPECT_TRUE(e->ValidateEditValue(true));
  EXPECT_EQ(e->Stored, "Moscow?");
  EXPECT_TRUE(e->IsEditValidated());
  Log.Events.clear();
  // The accepted text has not changed since, so the call answers true without asking the handler
  // again, and the event list stays empty.
  EXPECT_TRUE(e->ValidateEditValue(true));
  EXPECT_TRUE(Log.Events.empty());
}

TEST_F(EditTest, AnEditorThatCannotTakeTheFocusAcceptsTheError) {
  TTestEdit* e = Add();
  // The form is never shown here, so the editor cannot be focused. The same refusal then gives a
  // false result in place of an exception, and the editor counts as validated, so the error is not
  // brought up again.
  e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&Log, &TEventLog::Validate));
  e->Type("x");
  Log.Reject = true;
  EXPECT_NO_THROW(EXPECT_FALSE(e->ValidateEditValue(true)));
  EXPECT_TRUE(e->IsEditValidated());
}

TEST_F(EditTest, EscapeRevertsAndClearKeyClearsAndPosts) {
  TTestEdit* e = Add();
  // Set before the editor gets the focus, so that Paris is the value remembered at enter and the
  // one Escape goes back to.
  e->SetEditValueProperty(Variant(AnsiString("Paris")));
  Show();
  e->SetFocus();
  Run();
  ASSERT_TRUE(e->Focused());
  EXPECT_EQ(VarToStr(e->GetValueAtEnter()), "Paris");
  e->SetUserChangeInProgress(true);
  e->SetEditValueProperty(Variant(AnsiString("Rome")));
  e->SetUserChangeInProgress(false);
  ASSERT_TRUE(e->GetModifiedAfterEnter());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Paris");
  EXPECT_FALSE(e->GetModifiedAfterEnter());
  // Escape clears only the mark for changes since enter. The general modified flag stays set,
  // although the value is Paris again.
  EXPECT_TRUE(e->GetModified());

  // A clear key of 0 never clears; Ctrl+Delete does once it is the clear key.
  orv::headless::PressKey(VK_DELETE, false, true);
  Run();
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Paris");
  e->GetProperties()->SetClearKey(ShortCut(VK_DELETE, false, true, false));
  // With immediate posting the clear key both empties the value and validates it. No call to
  // ValidateEditValue is needed for the last check to hold.
  e->GetProperties()->SetImmediatePost(true);
  orv::headless::PressKey(VK_DELETE, false, true);
  Run();
  EXPECT_TRUE(VarIsNull(e->GetEditValueProperty()));
  EXPECT_TRUE(e->IsEditValidated());
}

TEST_F(EditTest, NavigationKeysGoToTheOwner) {
  // Created with the form as owner, so the form frees it and it needs no Owned.
  auto* e = static_cast<TTestEdit*>(TcxCustomEdit::CreateInplace(TTestEdit::StaticClass(), Form.get(), true));
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 100, 20);
  e->SetOnOwnerKeyDown(TKeyEvent(&Log, &TEventLog::OwnerKey));
  Show();
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN);
  orv::headless::PressKey(VK_HOME);
  Run();
  // Both keys reach the owner's handler once each and in the order pressed.
  EXPECT_EQ(Log.Keys, (std::vector<Word>{VK_DOWN, VK_HOME}));
}

TEST_F(EditTest, ButtonsAreLaidOutPressedAndClicked) {
  auto* e = new TTestEdit(Form.get());
  // Auto-sizing is off so that the height stays at 21, which the rectangles below depend on.
  e->SetAutoSize(false);
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 120, 21);
  e->GetProperties()->GetButtons()->Add()->SetKind(bkEllipsis);
  e->GetEditStyle()->SetEditBorderStyle(ebsSingle);
  e->GetEditStyle()->SetTransparentBorder(false);
  // Hot and focused styles would raise the single frame to a thick one.
  e->GetEditStyle()->SetHotTrack(false);
  Show();
  TcxCustomEditViewInfo* viewInfo = e->GetEditViewInfo();
  ASSERT_EQ(viewInfo->GetButtonCount(), 1);
  // The button has no width of its own and takes this system metric. In an editor 120 wide, a
  // frame of 1 leaves 1 to 119, and the button fills the right end. With a metric of 17 the button
  // runs from 102 to 119 and the text area from 1 to 102.
  const Integer s = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(viewInfo->GetButton(0)->Bounds, (TRect{119 - s, 1, 119, 20}));
  EXPECT_EQ(viewInfo->ClientRect, (TRect{1, 1, 119 - s, 20}));
  // Button indexes start at 0, so the negative results stand for places that are no button: -2 on
  // the frame at x 0, and -1 in the text area at x 5.
  EXPECT_EQ(viewInfo->GetPartIndexAt(TPoint{0, 5}), -2);
  EXPECT_EQ(viewInfo->GetPartIndexAt(TPoint{5, 5}), -1);
  // The single frame is drawn in the style's border colour.
  EXPECT_EQ(Pixel(e, 0, 5), ColorToRGB(e->GetEditStyle()->GetBorderColor()));

  // The simulated mouse works in screen coordinates, while GetButtonIndexAt takes the editor's
  // own. Each mouse step is followed by Run, which handles the messages before the state is
  // examined.
  const TPoint p = e->ClientToScreen(Point(119 - s / 2, 10));
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  EXPECT_EQ(e->GetButtonIndexAt(TPoint{119 - s / 2, 10}), 0);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(viewInfo->GetButton(0)->State, ebsPressed);
  orv::headless::MouseUp();
  Run();
  // The click is reported last, after the release, and only because the pointer was still over the
  // button.
  EXPECT_EQ(e->Log, (std::vector<std::string>{"down 0", "up 0", "click 0"}));

  // Released elsewhere: only up.
  e->Log.clear();
  orv::headless::MouseDown();
  Run();
  // Moves off the button with the mouse still down. The release then happens over the text at x 5,
  // so no click may be logged.
  const TPoint away = e->ClientToScreen(Point(5, 10));
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_FALSE(e->Log.empty());
  EXPECT_EQ(e->Log.front(), "down 0");
  EXPECT_EQ(std::count(e->Log.begin(), e->Log.end(), "click 0"), 0);
}

TEST_F(EditTest, AClickedButtonIsReportedByItsIndexAmongAllButtons) {
  auto* e = new TTestEdit(Form.get());
  e->SetAutoSize(false);
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 120, 21);
  // The hidden button keeps its place in the collection but gets no entry in the view info. The
  // visible one is therefore number 0 in the view info and number 1 in the collection.
  e->GetProperties()->GetButtons()->Add()->SetVisible(false);
  e->GetProperties()->GetButtons()->Add()->SetKind(bkEllipsis);
  e->GetProperties()->SetOnButtonClick(TcxEditButtonClickEvent(&Log, &TEventLog::ButtonClick));
  e->GetEditStyle()->SetHotTrack(false);
  Show();
  TcxCustomEditViewInfo* viewInfo = e->GetEditViewInfo();
  ASSERT_EQ(viewInfo->GetButtonCount(), 1);
  const TRect b = viewInfo->GetButton(0)->Bounds;
  const TPoint p = e->ClientToScreen(Point((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  // Editor methods and handlers get the collection index. Passing on the view info's 0 would name
  // the hidden button.
  EXPECT_EQ(e->Log, (std::vector<std::string>{"down 1", "up 1", "click 1"}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"button 1"}));
}

TEST_F(EditTest, BorderExtentsAndStretchedButtons) {
  Owned<TTestEditProperties> properties(new TTestEditProperties(nullptr));
  Owned<TcxEditStyle> style(new TcxEditStyle(nullptr, false));
  style->SetEditBorderStyle(ebsSingle);
  style->SetTransparentBorder(false);
  style->SetShadow(true);
  Owned<TcxCustomEditViewData> standAlone(properties->CreateViewData(style.get(), false));
  // The single frame takes 1 on each side and the shadow 3 more at the right and the bottom, hence
  // 4 there.
  EXPECT_EQ(standAlone->GetBorderExtent(), (TRect{1, 1, 4, 4}));

  TcxEditButton* first = properties->GetButtons()->Add();
  TcxEditButton* second = properties->GetButtons()->Add();
  first->SetWidth(17);
  second->SetWidth(34);
  // With this view style the buttons of an in-place editor share its whole width, and a
  // stand-alone editor keeps their set widths.
  properties->SetButtonsViewStyle(2);
  Owned<TcxCustomEditViewData> inplace(properties->CreateViewData(style.get(), true));
  Owned<TcxCustomEditViewInfo> viewInfo(new TcxCustomEditViewInfo);
  TcxScreenCanvas* canvas = GetScreenCanvas();
  inplace->CalculateViewInfo(canvas, TRect{0, 0, 81, 20}, false, viewInfo.get());
  ASSERT_EQ(viewInfo->GetButtonCount(), 2);
  // Widths of 17 and 34 are in the ratio 1 to 2, so the 81 available are split into 27 and 54. The
  // rectangles start at 0, since the in-place layout leaves no room for the frame the style asks
  // for.
  EXPECT_EQ(viewInfo->GetButton(0)->Bounds, (TRect{0, 0, 27, 20}));
  EXPECT_EQ(viewInfo->GetButton(1)->Bounds, (TRect{27, 0, 81, 20}));

  // Stand-alone editors with the same style do not stretch.
  Owned<TcxCustomEditViewInfo> plain(new TcxCustomEditViewInfo);
  // Without the shadow the frame takes 1 on every side. With it the right edge of the buttons
  // would be 81 - 4 = 77 instead of 80.
  style->SetShadow(false);
  Owned<TcxCustomEditViewData> unstretched(properties->CreateViewData(style.get(), false));
  unstretched->CalculateViewInfo(canvas, TRect{0, 0, 81, 20}, false, plain.get());
  // Buttons are placed from the right with their own widths: 80 - 34 = 46 for the second, then 46
  // - 17 = 29 for the first.
  EXPECT_EQ(plain->GetButton(1)->Bounds, (TRect{46, 1, 80, 19}));
  EXPECT_EQ(plain->GetButton(0)->Bounds, (TRect{29, 1, 46, 19}));

  // Hidden while neither focused nor hot.
  style->SetButtonTransparency(ebtHideUnselected);
  Owned<TcxCustomEditViewData> hiding(properties->CreateViewData(style.get(), false));
  // Uses the view info that has just held two buttons, so the calculation must also remove entries
  // left from an earlier one.
  hiding->CalculateViewInfo(canvas, TRect{0, 0, 81, 20}, false, plain.get());
  EXPECT_EQ(plain->GetButtonCount(), 0);
}

TEST_F(EditTest, InplaceEditListKeepsOneEditorPerProperties) {
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  Owned<TTestEditProperties> a(new TTestEditProperties(nullptr));
  Owned<TTestEditProperties> b(new TTestEditProperties(nullptr));
  a->SetBeepOnError(true);
  // GetEditorFor gives a properties object an editor, and GetEdit then finds the same one again.
  // The editor starts in place and hidden, with the values of these properties already taken over.
  TcxCustomEdit* editA = list->GetEditorFor(a.get());
  TcxCustomEdit* editB = list->GetEditorFor(b.get());
  EXPECT_NE(editA, editB);
  EXPECT_TRUE(editA->IsInplace());
  EXPECT_FALSE(editA->GetVisible());
  EXPECT_TRUE(editA->GetProperties()->GetBeepOnError());
  EXPECT_EQ(list->GetEdit(a.get()), editA);

  // A later change of the column's properties arrives at the next activation.
  a->SetImmediatePost(true);
  // The editor works with properties of its own. A change in the column's object is carried over
  // when GetEdit is called for it.
  list->GetEdit(a.get());
  EXPECT_TRUE(editA->GetProperties()->GetImmediatePost());

  // Freed properties leave their editor for another properties object of the class.
  a.reset();
  // The list notices that the properties are gone and empties the pairing, but keeps the editor
  // for reuse.
  EXPECT_EQ(list->GetPairedProperties(0), nullptr);
  Owned<TTestEditProperties> c(new TTestEditProperties(nullptr));
  // The free editor has the right class, so it is paired with c and the count stays at 2; no third
  // editor is made.
  EXPECT_EQ(list->GetEdit(c.get()), editA);
  EXPECT_EQ(list->GetCount(), 2);
  list->RemoveByProperties(b.get());
  EXPECT_EQ(list->GetCount(), 1);
}

}  // namespace

namespace {

// A label-like editor: its content is a box of a set width, it widens with it and keeps the
// anchor of its alignment in place.
class TBoxViewData : public TcxCustomEditViewData {
  ORV_CLASS(TBoxViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;
  // The value itself is the width: 60 gives a box of 60 by 13, and null one of 10 by 13. A test
  // can thus set the measured size through the edit value, which has to be null or convertible to
  // an integer.
  void CalculateContentSize(TcxCanvas*, const Variant& value, TSize& size, const TcxEditSizeProperties&) override {
    size = TSize{VarIsNull(value) ? 10 : value.AsInteger(), 13};
  }
};

class TBoxProperties : public TTestEditProperties {
  ORV_CLASS(TBoxProperties, TTestEditProperties)
 public:
  explicit TBoxProperties(TPersistent* owner) : TTestEditProperties(owner) {}
  // Swaps in the box measurement and keeps everything else of the test properties.
  TcxCustomEditViewDataClass GetViewDataClass() override { return TBoxViewData::StaticClass(); }
};

class TBoxEdit : public TTestEdit {
  ORV_CLASS(TBoxEdit, TTestEdit)
 public:
  explicit TBoxEdit(TComponent* owner) : TTestEdit(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TBoxProperties::StaticClass(); }
  // Lets the width follow the content. The plain test editor does not override this, and its width
  // stays as set.
  Boolean CanAutoWidth() override { return true; }
  Boolean UsesAnchorX() override { return true; }
};

// Records which custom values an object would write.
class TRecordingFiler : public TFiler {
 public:
  // Nothing is read or written; only the answer whether there is something to store is kept. A
  // name defined again replaces its earlier entry, so one filer can be used for two passes.
  // Reading Written for a name that was never defined gives false.
  void DefineProperty(const AnsiString& name, TReaderProc, TWriterProc, bool hasData) override {
    Written[name] = hasData;
  }
  void DefineBinaryProperty(const AnsiString& name, TStreamProc, TStreamProc, bool hasData) override {
    Written[name] = hasData;
  }
  std::map<AnsiString, bool> Written;
};

TEST_F(EditTest, AutoSizedEditorsKeepTheirAnchor) {
  auto* e = new TBoxEdit(Form.get());
  e->SetParent(Form.get());
  e->GetEditStyle()->SetHotTrack(false);
  e->GetProperties()->GetAlignment()->SetHorz(taCenter);
  e->SetBounds(100, 10, 40, 21);
  Show();
  // Half the width is rounded up, and the same formula is used again after the change. Widths of
  // 14 and 64 give halves of 7 and 32, so the left edge has to move 25 to the left for the centre
  // to stay.
  const Integer centre = e->GetLeft() + (e->GetWidth() + 1) / 2;
  // The content plus a transparent border of 2 on each side.
  EXPECT_EQ(e->GetWidth(), 10 + 4);
  EXPECT_EQ(e->GetAnchorX(), centre);
  e->SetEditValueProperty(Variant(Integer(60)));
  e->AlignInnerControl();
  EXPECT_EQ(e->GetWidth(), 60 + 4);
  EXPECT_EQ(e->GetLeft() + (e->GetWidth() + 1) / 2, centre);

  TRecordingFiler filer;
  e->DefineProperties(&filer);
  // Width and height follow from the content here and would be stale in a stored form, so they are
  // left out. The anchor is stored, since the left edge depends on the width. Once auto-sizing is
  // off, both sizes are the user's and are written.
  EXPECT_FALSE(filer.Written["Height"]);
  EXPECT_FALSE(filer.Written["Width"]);
  EXPECT_TRUE(filer.Written["AnchorX"]);
  EXPECT_FALSE(filer.Written["AnchorY"]);
  e->SetAutoSize(false);
  e->DefineProperties(&filer);
  EXPECT_TRUE(filer.Written["Height"]);
  EXPECT_TRUE(filer.Written["Width"]);
}

// An auto-sized editor takes the measured width unless its alignment stretches it across, and
// the measured height unless its alignment stretches it down; what it does not take, its parent
// gives it.
TEST_F(EditTest, AutoSizedEditorsTakeTheMeasuredSizeTheirAlignmentLeavesThem) {
  struct TCase {
    TAlign Align;
    bool MeasuredWidth, MeasuredHeight;
  };
  const TCase cases[] = {{alNone, true, true},   {alTop, false, true},    {alBottom, false, true},
                         {alLeft, true, false},  {alRight, true, false},  {alClient, false, false}};
  Show();
  const TRect client = Form->GetClientRect();
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Align));
    // Without an owner the editor is freed at the end of each round, so the next alignment finds
    // the whole client area free.
    Owned<TBoxEdit> e(new TBoxEdit(nullptr));
    e->GetEditStyle()->SetHotTrack(false);
    // The 40 by 40 set here matches neither the measured 64 by 17 nor a stretched size, so a size
    // that was never updated does not pass unnoticed.
    e->SetBounds(10, 10, 40, 40);
    e->SetAlign(c.Align);
    e->SetParent(Form.get());
    e->SetEditValueProperty(Variant(Integer(60)));
    e->AlignInnerControl();
    // The content plus a transparent border of 2 on each side.
    EXPECT_EQ(e->GetWidth(), c.MeasuredWidth ? 60 + 4 : client.Width());
    EXPECT_EQ(e->GetHeight(), c.MeasuredHeight ? 13 + 4 : client.Height());
  }
}

TEST_F(EditTest, InplaceStylesFollowNoDefaultController) {
  TTestEdit* standAlone = Add();
  Owned<TcxCustomEdit> inplace(TcxCustomEdit::CreateInplace(TTestEdit::StaticClass(), nullptr, true));
  EXPECT_EQ(standAlone->GetEditStyle()->GetDefaultController(), GetDefaultEditStyleController());
  EXPECT_EQ(inplace->GetStyle()->GetDefaultController(), nullptr);
  // The editor leaves the edit style's own values to the style's streaming.
  EXPECT_TRUE(standAlone->GetUnstoredStyleValues().Contains(TcxContainerStyleValue(svGradient)));
  EXPECT_FALSE(standAlone->GetUnstoredStyleValues().Contains(csvColor));
}

// What a program gives the default edit style controller reaches the stand-alone editors only:
// the editor a host takes from its in-place edit list and the styles hosts fill directly follow
// no controller.
TEST_F(EditTest, TheDefaultControllersValuesReachStandAloneEditorsOnly) {
  TcxEditStyle* defaults = GetDefaultEditStyleController()->GetStyle();
  // The default controller outlives this test, so its values have to be taken back. A destructor
  // does that even when a fatal check leaves the test early; otherwise later editors would start
  // flat and red.
  struct TResetDefaults {
    TcxEditStyle* Style;
    ~TResetDefaults() { Style->ResetToDefaults(); }
  } reset{defaults};
  defaults->SetButtonStyle(btsFlat);
  defaults->SetColor(clRed);

  TTestEdit* standAlone = Add();
  EXPECT_EQ(standAlone->GetEditStyle()->GetButtonStyle(), btsFlat);
  EXPECT_EQ(standAlone->GetEditStyle()->GetColor(), clRed);

  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  Owned<TTestEditProperties> properties(new TTestEditProperties(nullptr));
  TcxCustomEdit* inplace = list->GetEditorFor(properties.get());
  ASSERT_TRUE(inplace->IsInplace());
  TcxCustomEditStyle* style = inplace->GetEditStyle();
  EXPECT_EQ(style->GetEffectiveStyleController(), nullptr);
  // Two things are checked: the value is the plain default, and it is not marked as assigned
  // either. A default that had been copied over would show in the second check.
  EXPECT_EQ(style->GetButtonStyle(), btsDefault);
  EXPECT_FALSE(style->IsValueAssigned(svButtonStyle));
  EXPECT_NE(style->GetColor(), clRed);

  Owned<TcxEditStyle> cellStyle(new TcxEditStyle(nullptr, true));
  EXPECT_EQ(cellStyle->GetEffectiveStyleController(), nullptr);
  EXPECT_FALSE(cellStyle->IsValueAssigned(svButtonStyle));
}

// The edit style's own values are part of its assigned-value set: the program reads them there,
// and resetting the style or emptying the set gives the defaults back.
TEST_F(EditTest, ResettingAnEditorsStyleClearsItsEditStyleValues) {
  TTestEdit* e = Add();
  TcxCustomEditStyle* style = e->GetEditStyle();
  // The set is declared over the container's style values, so the edit style's own constants need
  // the cast to be looked up in it.
  const auto assigned = [&](Integer index) {
    return style->GetAssignedValues().Contains(TcxContainerStyleValue(index));
  };
  // The first pass clears through ResetToDefaults, the second by assigning an empty set. Both must
  // end in the same state, and the second starts from values set anew after the first reset.
  for (int pass = 0; pass < 2; ++pass) {
    style->SetButtonStyle(btsFlat);
    // Set through the focused style but looked up in the edit style's set below. The gradient is
    // shared between the two, so clearing the edit style has to clear it for the focused one as
    // well.
    static_cast<TcxCustomEditStyle*>(e->GetStyleFocused())->SetGradient(true);
    style->SetColor(clRed);
    EXPECT_TRUE(assigned(svButtonStyle)) << pass;
    EXPECT_TRUE(assigned(svGradient)) << pass;
    if (pass == 0)
      style->ResetToDefaults();
    else
      style->SetAssignedValues({});
    EXPECT_FALSE(style->IsValueAssigned(csvColor)) << pass;
    EXPECT_EQ(style->GetButtonStyle(), btsDefault) << pass;
    EXPECT_FALSE(style->IsValueAssigned(svButtonStyle)) << pass;
    EXPECT_FALSE(style->GetGradient()) << pass;
    EXPECT_FALSE(static_cast<TcxCustomEditStyle*>(e->GetStyleFocused())->GetGradient()) << pass;
  }
}

TEST_F(EditTest, ActivationByMousePressesTheButtonUnderIt) {
  auto* e = static_cast<TTestEdit*>(TcxCustomEdit::CreateInplace(TTestEdit::StaticClass(), Form.get(), true));
  e->GetProperties()->GetButtons()->Add()->SetWidth(16);
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 100, 20);
  // Starts hidden, as an in-place editor does before its activation; ActivateByMouse has to show
  // it.
  e->SetVisible(false);
  Show();
  TcxCustomEditData* data = nullptr;
  TShiftState shift{ssLeft};
  // The host's point: the button's middle in the form's client coordinates.
  e->ActivateByMouse(shift, 10 + 92, 20, data);
  Run();
  EXPECT_TRUE(e->IsActivated());
  EXPECT_TRUE(e->GetVisible());
  ASSERT_FALSE(e->Log.empty());
  EXPECT_EQ(e->Log.front(), "down 0");
  // Activation by mouse leaves the double-click timer running. Deactivate must stop it, or it
  // could still fire for an editor that is no longer in use.
  EXPECT_TRUE(e->GetDblClickTimer()->GetEnabled());
  EXPECT_TRUE(e->Deactivate());
  EXPECT_FALSE(e->GetDblClickTimer()->GetEnabled());
  // In place the wheel changes the value only when the properties allow it or Ctrl is held.
  EXPECT_TRUE(e->CanUseMouseWheel({}));
  e->GetProperties()->SetMouseWheelEnabled(false);
  EXPECT_FALSE(e->CanUseMouseWheel({}));
  EXPECT_TRUE(e->CanUseMouseWheel(TShiftState{ssCtrl}));
}

// A button's hint stays while the pointer moves over the button, and the pointer moving on to
// the text shows the editor's own hint instead.
TEST_F(EditTest, AButtonsHintStaysWhileThePointerMovesOverTheButton) {
  auto* e = new TTestEdit(Form.get());
  e->SetAutoSize(false);
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 120, 21);
  TcxEditButton* button = e->GetProperties()->GetButtons()->Add();
  button->SetKind(bkEllipsis);
  // The part before the bar is what the hint window shows; the longer text after it is not looked
  // at here.
  button->SetHint("Go|Go to the town");
  e->SetHint("Town|The town's name");
  e->SetShowHint(true);
  Show();
  // There may be no hint window yet, or one without a handle. The checks run in this order so that
  // IsWindowVisible is asked only about a real window.
  const auto hintShown = [] {
    THintWindow* w = Application->GetHintWindow();
    return w && w->HandleAllocated() && IsWindowVisible(w->GetHandle());
  };
  // Moves the simulated clock on by 50 ms at a time, at most 50 times, which makes 2.5 seconds,
  // and stops once the text appears. On a timeout it returns whatever is shown, so a failing check
  // prints the actual hint.
  const auto waitForHint = [&](const AnsiString& text) {
    for (int i = 0; i < 50 && !(hintShown() && Application->GetHintWindow()->GetCaption() == text); ++i) {
      orv::headless::AdvanceTime(50);
      Run();
    }
    return hintShown() ? Application->GetHintWindow()->GetCaption() : AnsiString();
  };
  const TRect b = e->GetEditViewInfo()->GetButton(0)->Bounds;
  const TPoint over = e->ClientToScreen(Point((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  EXPECT_EQ(waitForHint("Go"), "Go");
  for (int dx : {1, 2, -1}) {
    orv::headless::MouseMove(over.X + dx, over.Y);
    Run();
    // The clock is not advanced between the moves. A hint that was hidden to be shown again later
    // would therefore be caught here.
    EXPECT_TRUE(hintShown()) << "moved by " << dx;
  }
  const TPoint text = e->ClientToScreen(Point(20, 10));
  orv::headless::MouseMove(text.X, text.Y);
  Run();
  EXPECT_EQ(waitForHint("Town"), "Town");
}

TEST(cxEditRegistry, PropertiesClassesAreListedByDescription) {
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  // The editor kinds of this library may already be registered.
  const Integer before = registry->GetCount();
  registry->AddClass(TTestEditProperties::StaticClass(), "TextEdit|Represents a single line text editor");
  registry->AddClass(TOtherProperties::StaticClass(), "ButtonEdit|Represents an edit control with embedded buttons");
  // Added second but listed first, because the order follows the descriptions and ButtonEdit sorts
  // before TextEdit. The item description is the part before the bar.
  EXPECT_EQ(registry->GetItem(0), TOtherProperties::StaticClass());
  EXPECT_EQ(registry->GetItemDescription(0), "ButtonEdit");
  registry->RemoveClass(TTestEditProperties::StaticClass());
  registry->RemoveClass(TOtherProperties::StaticClass());
  EXPECT_EQ(registry->GetCount(), before);
}

}  // namespace

namespace {

// The body is empty because the test editor has nothing of its own to publish; the sizes looked
// for below come from its base classes.
ORV_PUBLISH(TTestEdit) {}

TEST_F(EditTest, FormTextLeavesOutTheSizeAnAutoSizedEditorComputes) {
  TTestEdit* e = Add(10, 10, 120, 21);
  e->SetName("Edit1");
  // Cuts out the editor's own part, from its object line to the next end. The form's sizes stand
  // outside it and would otherwise be found by the searches below. If the editor is not in the
  // text, the result is empty.
  const auto block = [&] {
    const AnsiString text = orv::WriteComponentToText(Form.get());
    const std::size_t at = text.find("object Edit1");
    return at == AnsiString::npos ? AnsiString() : text.substr(at, text.find("end", at) - at);
  };
  AnsiString written = block();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.find("Height"), AnsiString::npos) << written;
  // The width stays: this editor's width does not follow its content.
  EXPECT_NE(written.find("Width = 120"), AnsiString::npos) << written;
  // With auto-sizing off the height is no longer computed, so the 30 set next has to appear in the
  // text.
  e->SetAutoSize(false);
  e->SetHeight(30);
  written = block();
  EXPECT_NE(written.find("Height = 30"), AnsiString::npos) << written;
  EXPECT_NE(written.find("Width = 120"), AnsiString::npos) << written;
}

}  // namespace

namespace {

// A native edit window as an editor's inner control, reporting itself through the interface.
class TFakeInnerEdit : public TEdit, public IcxCustomInnerEdit {
  ORV_CLASS(TFakeInnerEdit, TEdit)
 public:
  explicit TFakeInnerEdit(TComponent* owner) : TEdit(owner) {}
  TWinControl* GetControl() override { return this; }
  // The container is found through the owner, so the control must be created with its editor as
  // owner. With another owner the cast gives null.
  TcxContainer* GetControlContainer() override { return dynamic_cast<TcxContainer*>(GetOwner()); }
  LRESULT CallDefWndProc(UINT, WPARAM, LPARAM) override { return 0; }
  Boolean RejectsClipboardMessages() override { return false; }
  void GetEditValue(Variant& value) override { value = Variant(GetText()); }
  // The two base classes share several method names. The TEdit prefix picks the control's own
  // version; without it this override would call itself without end. The same holds for the other
  // prefixed calls below.
  TNotifyEvent GetOnChange() override { return TEdit::GetOnChange(); }
  Boolean GetReadOnly() override { return TEdit::GetReadOnly(); }
  void LockBounds(Boolean) override {}
  void SafelySetFocus() override { SetFocus(); }
  void SetEditValue(const Variant& value) override { SetText(VarToStr(value)); }
  void SetParent(TWinControl* value) override { TEdit::SetParent(value); }
  void SetOnChange(const TNotifyEvent& value) override { TEdit::SetOnChange(value); }
  void SetReadOnly(Boolean value) override { TEdit::SetReadOnly(value); }
};

class TSeparateProperties : public TTestEditProperties {
  ORV_CLASS(TSeparateProperties, TTestEditProperties)
 public:
  explicit TSeparateProperties(TPersistent* owner) : TTestEditProperties(owner) {}
  // With these properties a change in the inner control is expected to report the change event
  // first, which the test below checks.
  Boolean HasSeparateChangeEvents() override { return true; }
};

class TInnerEditEditor : public TTestEdit {
  ORV_CLASS(TInnerEditEditor, TTestEdit)
 public:
  explicit TInnerEditEditor(TComponent* owner) : TTestEdit(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TSeparateProperties::StaticClass(); }
  // Naming the class is enough: the editor creates the control itself, and the test only picks it
  // up through GetInnerEdit.
  TClass GetInnerEditClass() override { return TFakeInnerEdit::StaticClass(); }
};

TEST_F(EditTest, TheInnerControlReportsItsChangesAndTakesTheReadOnlyState) {
  auto* e = new TInnerEditEditor(Form.get());
  e->SetAutoSize(false);
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 120, 21);
  e->GetEditStyle()->SetHotTrack(false);
  Listen(e);
  ASSERT_NE(e->GetInnerEdit(), nullptr);
  auto* inner = static_cast<TFakeInnerEdit*>(e->GetInnerEdit()->GetControl());
  EXPECT_EQ(e->GetInnerControl(), inner);
  EXPECT_EQ(inner->GetParent(), e);
  Show();
  // The inner control fills exactly the area the view info leaves inside the frame, so the layout
  // of the editor also places the control.
  EXPECT_EQ(inner->GetBoundsRect(), e->GetViewInfo()->ClientRect);

  e->SetFocus();
  Run();
  ASSERT_TRUE(e->Focused());
  // Stands for typing: the text changes in the focused inner control, and the editor learns of it
  // through the control's change event.
  inner->SetText("Oslo");
  Run();
  EXPECT_TRUE(e->GetModifiedAfterEnter());
  ASSERT_FALSE(Log.Events.empty());
  EXPECT_EQ(Log.Events.front(), "change");

  e->GetProperties()->SetReadOnly(true);
  // Read-only set on the editor's properties has to reach the inner control too, as the native
  // window would otherwise still take input.
  EXPECT_TRUE(inner->GetReadOnly());
  // A read-only editor drops the modification it had.
  EXPECT_FALSE(e->GetModifiedAfterEnter());
  EXPECT_EQ(e->GetColorState(), 3);
}

// A visual-styles library that opens every class and gives the edit part its fill colour only in
// the disabled state.
struct TDisabledFillTheme {
  // Any handle other than null counts as an opened theme. This one is only passed around and never
  // looked into.
  static HTHEME Open(HANDLE, const char16_t*) { return HTHEME(1); }
  static HRESULT Close(HTHEME) { return S_OK; }
  static BOOL Active() { return TRUE; }
  static HRESULT Color(HTHEME, int part, int state, int property, COLORREF* color) {
    // Every other query fails, so an editor that is not disabled gets no fill colour from this
    // theme.
    if (part != 1 || state != 4 || property != 3802) return E_FAIL;
    *color = RGB(40, 90, 160);
    return S_OK;
  }
};

TEST_F(EditTest, ADisabledNativeEditorTakesTheThemesFillColourUnlessItsColourIsSet) {
  orv::TThemeLibrary library;
  library.OpenThemeData = TDisabledFillTheme::Open;
  library.CloseThemeData = TDisabledFillTheme::Close;
  library.IsThemeActive = TDisabledFillTheme::Active;
  library.GetThemeColor = TDisabledFillTheme::Color;
  // The binding is global and points to a local object. The unbinding object is declared after the
  // library and is therefore destroyed first, so the pointer is withdrawn while the library still
  // exists, even when a fatal check ends the test early.
  orv::BindThemeLibrary(&library);
  struct TUnbind {
    ~TUnbind() { orv::BindThemeLibrary(nullptr); }
  } unbind;
  TTestEdit* plain = Add(10, 10);
  TTestEdit* coloured = Add(10, 40);
  coloured->GetStyleDisabled()->SetColor(clYellow);
  // Both editors get the same native style and disabled state. They differ only in the disabled
  // colour set for the second, so any difference in background comes from that.
  for (TTestEdit* e : {plain, coloured}) {
    e->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    e->SetEnabled(false);
  }
  Show();
  ASSERT_TRUE(plain->GetViewInfo()->NativeStyle);
  EXPECT_EQ(ColorToRGB(plain->GetViewInfo()->BackgroundColor), RGB(40, 90, 160));
  // The theme leaves the frame to the editor's background brush.
  EXPECT_EQ(Pixel(plain, 1, 1), RGB(40, 90, 160));
  // A colour set in the disabled style wins over the theme's, although the theme would have
  // offered one for this state.
  EXPECT_EQ(ColorToRGB(coloured->GetViewInfo()->BackgroundColor), ColorToRGB(clYellow));
}

}  // namespace
