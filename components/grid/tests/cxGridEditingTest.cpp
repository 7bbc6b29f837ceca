// The in-place editor of a table view: a value the editor or the record refuses keeps the
// editor open on its record against keys, presses and the navigator; a failed exit holds the
// record until a value is written; the editor kept for an item's own properties shows its
// repository item; what the editor gathered goes back to the item's properties, and what it
// keeps per item waits for the next editing; editors of properties that go are freed; cell
// heights are measured as such; the grid's keys and the view's editing events reach through an
// open editor, and an always-shown editor takes each record's own properties.
#include <gtest/gtest.h>

#include <functional>

#include <vector>

#include "components/editors-more/cxBlobEdit.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/cxHyperLinkEdit.h"
#include "components/editors-more/cxMRUEdit.h"
#include "components/editors-more/cxNavigator.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxMaskEdit.h"
#include "components/editors/cxTextEdit.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windowing/ShellApi.h"

namespace grid_table_view_test {
namespace {

// Counts the errors the application would show, by text.
struct TEditingErrorLog {
  std::vector<AnsiString> Texts;
  void Handle(TObject*, Exception& e) { Texts.push_back(e.GetMessage()); }
};

// Refuses every value typed into the editor.
struct TEditingRefuseAll {
  int Calls = 0;
  void Validate(TObject*, Variant&, AnsiString&, Boolean& error) {
    ++Calls;
    error = true;
  }
};

// A text editor's view data that notes the paint options it is measured with.
class TEditingProbeViewData : public TcxCustomTextEditViewData {
  ORV_CLASS(TEditingProbeViewData, TcxCustomTextEditViewData)
 public:
  using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
  struct TMeasure {
    AnsiString Text;
    Integer Flags;
  };
  static std::vector<TMeasure>& Measures() {
    static std::vector<TMeasure> measures;
    return measures;
  }
  void CalculateContentSize(TcxCanvas* canvas, const Variant& value, TSize& size,
                            const TcxEditSizeProperties& sizeLimits) override {
    Measures().push_back(TMeasure{VarToStr(value), PaintFlags});
    TcxCustomTextEditViewData::CalculateContentSize(canvas, value, size, sizeLimits);
  }
};

class TEditingProbeProperties : public TcxTextEditProperties {
  ORV_CLASS(TEditingProbeProperties, TcxTextEditProperties)
 public:
  explicit TEditingProbeProperties(TPersistent* owner) : TcxTextEditProperties(owner) {}
  TcxCustomEditViewDataClass GetViewDataClass() override { return TEditingProbeViewData::StaticClass(); }
};

// A text editor that notes whether it was activated with the click that opened it.
class TEditingClickProbeEdit : public TcxTextEdit {
  ORV_CLASS(TEditingClickProbeEdit, TcxTextEdit)
 public:
  explicit TEditingClickProbeEdit(TComponent* owner) : TcxTextEdit(owner) {}
  struct TActivation {
    Boolean ByMouse;
    TPoint Point;
  };
  static std::vector<TActivation>& Activations() {
    static std::vector<TActivation> activations;
    return activations;
  }
  void Activate(TcxCustomEditData*& editData) override {
    if (!FByMouse) Activations().push_back(TActivation{false, TPoint{-1, -1}});
    TcxTextEdit::Activate(editData);
  }
  void ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& editData) override {
    Activations().push_back(TActivation{true, TPoint{x, y}});
    FByMouse = true;
    TcxTextEdit::ActivateByMouse(shift, x, y, editData);
    FByMouse = false;
  }

 private:
  Boolean FByMouse = false;
};

// Text properties editing with the probe; hot-tracking ones draw their editor live under the mouse.
class TEditingClickProbeProperties : public TcxTextEditProperties {
  ORV_CLASS(TEditingClickProbeProperties, TcxTextEditProperties)
 public:
  explicit TEditingClickProbeProperties(TPersistent* owner) : TcxTextEditProperties(owner) {}
  TcxCustomEditClass GetEditClass() override { return TEditingClickProbeEdit::StaticClass(); }
};

class TEditingHotClickProbeProperties : public TEditingClickProbeProperties {
  ORV_CLASS(TEditingHotClickProbeProperties, TEditingClickProbeProperties)
 public:
  explicit TEditingHotClickProbeProperties(TPersistent* owner) : TEditingClickProbeProperties(owner) {}
  Word GetCapabilities() override { return Word(TEditingClickProbeProperties::GetCapabilities() | 1); }
};

class GridEditingTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    Country = AddColumn("Страна"_a, 150);
    City = AddColumn("Город"_a, 200);
    Application->SetOnException(TExceptionEvent(&Errors, &TEditingErrorLog::Handle));
  }
  void TearDown() override {
    Application->SetOnException(TExceptionEvent());
    GridTableViewTest::TearDown();
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  TcxGridEditingController* Editing() const { return Ctrl()->GetEditingController(); }
  TcxCustomDataController* DC() const { return View->GetDataController(); }
  TcxCustomTextEdit* TextEdit() const { return dynamic_cast<TcxCustomTextEdit*>(Editing()->GetEdit()); }
  void Press(Word key) {
    orv::headless::PressKey(key);
    Run();
  }
  void Type(const char* text) {
    orv::headless::TypeUtf8(text);
    Run();
  }
  void ClickAt(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  void ClickCell(Integer row, TcxGridColumn* column) {
    const TRect& b = Row(row)->Cell(column->GetVisibleIndex())->GetBounds();
    ClickAt(View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2}));
  }
  void ClickNavigator(Integer button) {
    TcxNavigatorViewInfo* navigator = View->GetTableViewInfo()->GetNavigatorViewInfo();
    TcxNavigatorButtonViewInfo* info =
        navigator->FindButtonViewInfo(View->GetNavigatorButtons()->GetButton(button));
    ASSERT_NE(info, nullptr);
    const TRect& b = info->Bounds;
    ClickAt(View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2}));
  }
  // Editors always shown: the view laid out, its site focused and `column` of the first record
  // focused, which opens the editor.
  void ShowWithEditorAlwaysOn(TcxGridColumn* column) {
    View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
    Layout();
    View->GetSite()->SetFocus();
    Run();
    Ctrl()->SetFocusedRecordIndex(0);
    Ctrl()->SetFocusedItem(column);
    Run();
  }
  // The site focused, the editor opened on `column` of the first record.
  void OpenEditor(TcxGridColumn* column) {
    View->GetSite()->SetFocus();
    Run();
    Ctrl()->SetFocusedRecordIndex(0);
    Ctrl()->SetFocusedItem(column);
    Press(VK_F2);
    ASSERT_TRUE(Editing()->IsEditing());
    ASSERT_TRUE(Editing()->GetEdit()->IsFocused());
  }

  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
  TEditingErrorLog Errors;
};

TEST_F(GridEditingTest, ARefusedValueKeepsTheEditorOnItsRecordAgainstKeysPressesAndTheNavigator) {
  // Tab takes the focus to the form's next control, which the editor's refused value holds back.
  auto* next = new TEdit(Form.get());
  next->SetParent(Form.get());
  next->SetBounds(670, 10, 60, 20);
  FillTowns(5);
  View->GetOptionsView()->SetNavigator(true);
  Layout();
  OpenEditor(City);
  TEditingRefuseAll refuse;
  Editing()->GetEdit()->GetActiveProperties()->SetOnValidate(
      TcxEditValidateEvent(&refuse, &TEditingRefuseAll::Validate));
  Type("Х");
  ASSERT_EQ(TextEdit()->GetTextProperty(), "Х"_a);
  // A key, or else a press on a row's cell, or else on a navigator button.
  struct TMove {
    const char* Name;
    Word Key;
    Integer Row;
    Integer NavigatorButton;
  };
  static const TMove moves[] = {
      {"Down", VK_DOWN, -1, -1},
      {"PageDown", VK_NEXT, -1, -1},
      {"Tab", VK_TAB, -1, -1},
      {"Enter", VK_RETURN, -1, -1},
      {"press on another row", 0, 2, -1},
      {"navigator Next", 0, -1, NBDI_NEXT},
      {"navigator Last", 0, -1, NBDI_LAST},
  };
  for (const TMove& move : moves) {
    SCOPED_TRACE(move.Name);
    const size_t errors = Errors.Texts.size();
    const int calls = refuse.Calls;
    if (move.Key)
      Press(move.Key);
    else if (move.Row >= 0)
      ClickCell(move.Row, Country);
    else
      ClickNavigator(move.NavigatorButton);
    EXPECT_GT(refuse.Calls, calls);
    EXPECT_GT(Errors.Texts.size(), errors);
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
    EXPECT_EQ(Ctrl()->GetFocusedItem(), City);
    ASSERT_TRUE(Editing()->IsEditing());
    EXPECT_TRUE(Editing()->GetEdit()->IsFocused());
    EXPECT_EQ(TextEdit()->GetTextProperty(), "Х"_a);
    EXPECT_EQ(DC()->GetDisplayText(0, City->GetIndex()), "Москва"_a);
  }
  // Escape drops the value; then the record moves.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  ASSERT_FALSE(Editing()->IsEditing());
  Press(VK_DOWN);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
}

TEST_F(GridEditingTest, ARefusalTheEditorCannotShowStopsWhatWouldCloseIt) {
  FillTowns(3);
  Layout();
  OpenEditor(City);
  TEditingRefuseAll refuse;
  Editing()->GetEdit()->GetActiveProperties()->SetOnValidate(
      TcxEditValidateEvent(&refuse, &TEditingRefuseAll::Validate));
  Type("Х");
  // Off the screen the editor cannot show the refusal (nor take the focus for it): its
  // deactivation answers no, and the column change that asked for it stops with it.
  Form->Hide();
  Run();
  EXPECT_THROW(Ctrl()->SetFocusedItem(Country), EAbort);
  EXPECT_GT(refuse.Calls, 0);
  EXPECT_EQ(Ctrl()->GetFocusedItem(), City);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(Editing()->GetEditingItem(), City);
  EXPECT_EQ(DC()->GetDisplayText(0, City->GetIndex()), "Москва"_a);
}

TEST_F(GridEditingTest, AFailedExitHoldsTheRecordUntilAValueIsWritten) {
  FillTowns(5);
  TcxGridColumn* population = AddColumn("Население"_a, 100);
  population->GetDataBinding()->SetValueTypeClass(TcxIntegerValueType::StaticClass());
  for (Integer r = 0; r < 5; ++r) DC()->SetValue(r, population->GetIndex(), Variant(Integer(1000 + r)));
  Layout();
  OpenEditor(population);
  // The editor takes the text; the record cannot take it as a number.
  Type("abc");
  ClickCell(2, Country);
  // Leaving the editor failed (reported); the press moved neither the record nor the column.
  ASSERT_FALSE(Errors.Texts.empty());
  EXPECT_TRUE(Editing()->IsErrorOnEditExit());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(Ctrl()->GetFocusedItem(), population);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_TRUE(Editing()->GetEdit()->IsFocused());
  EXPECT_EQ(TextEdit()->GetTextProperty(), "abc"_a);
  // Meanwhile no record takes the focus, and the refusal is silent (the value is not tried again).
  const size_t reported = Errors.Texts.size();
  Ctrl()->SetFocusedRecordIndex(3);
  Ctrl()->FocusRecord(View->GetViewData()->RecordAt(4));
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(Errors.Texts.size(), reported);
  // A value the record takes ends the hold: Down writes it and moves on.
  TextEdit()->SelectAll();
  Type("120");
  Press(VK_DOWN);
  EXPECT_FALSE(Editing()->IsErrorOnEditExit());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  EXPECT_EQ(VarToStr(DC()->GetValue(0, population->GetIndex())), "120"_a);
  EXPECT_EQ(Errors.Texts.size(), reported);
}

TEST_F(GridEditingTest, HidingAndShowingTheEditorSettlesAPendingEditorCheck) {
  FillTowns(3);
  ShowWithEditorAlwaysOn(City);
  ASSERT_TRUE(Editing()->IsEditing());
  // Closing the editor hands the focus back to the site without asking for another check, so
  // the next paint does not open it again.
  Editing()->HideEdit(false);
  EXPECT_FALSE(Ctrl()->IsEditorCheckRequested());
  EXPECT_TRUE(View->GetSite()->Focused());
  View->GetSite()->Repaint();
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  // Opening it answers a check asked for before.
  Ctrl()->RequestEditorCheck();
  Editing()->ShowEdit(City);
  EXPECT_TRUE(Editing()->IsEditing());
  EXPECT_FALSE(Ctrl()->IsEditorCheckRequested());
}

// An editor kept open while the focus moves from record to record shows the value of the
// record it stands on, so what is typed there goes to that record alone.
TEST_F(GridEditingTest, AnEditorKeptOpenAcrossRecordsShowsAndWritesTheRecordItStandsOn) {
  FillTowns(3);
  ShowWithEditorAlwaysOn(City);
  ASSERT_TRUE(Editing()->IsEditing());
  ASSERT_EQ(TextEdit()->GetTextProperty(), "Москва"_a);

  Press(VK_DOWN);
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Санкт-Петербург"_a);
  Type("Тверь");
  Press(VK_DOWN);
  EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "Москва"_a);
  EXPECT_EQ(VarToStr(DC()->GetValue(1, City->GetIndex())), "Тверь"_a);
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Париж"_a);
  Press(VK_UP);
  Press(VK_UP);
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Москва"_a);
  EXPECT_EQ(VarToStr(DC()->GetValue(2, City->GetIndex())), "Париж"_a);
}

// With editors always shown, an editor that cannot stay across records (its column chooses its
// properties per record, or the view handles OnEditing or OnInitEdit) closes as the focus moves
// and opens again on the newly focused record.
TEST_F(GridEditingTest, AnEditorThatCannotStayAcrossRecordsOpensAgainOnTheNextRecord) {
  FillTowns(3);
  auto sameProperties = [](TcxCustomGridTableItem*, TcxCustomGridRecord*, TcxCustomEditProperties*&) {};
  auto allowEditing = [](TcxCustomGridTableView*, TcxCustomGridTableItem*, Boolean&) {};
  auto initEdit = [](TcxCustomGridTableView*, TcxCustomGridTableItem*, TcxCustomEdit*) {};
  const std::vector<std::pair<const char*, std::function<void(Boolean)>>> cases = {
      {"OnGetProperties",
       [&](Boolean on) { City->SetOnGetProperties(on ? TcxGridGetPropertiesEvent::Callable(sameProperties) : nullptr); }},
      {"OnEditing", [&](Boolean on) { View->SetOnEditing(on ? TcxGridEditingEvent::Callable(allowEditing) : nullptr); }},
      {"OnInitEdit", [&](Boolean on) { View->SetOnInitEdit(on ? TcxGridInitEditEvent::Callable(initEdit) : nullptr); }},
  };
  ShowWithEditorAlwaysOn(City);
  for (const auto& [name, assign] : cases) {
    SCOPED_TRACE(name);
    assign(true);
    Ctrl()->SetFocusedRecordIndex(0);
    Run();
    ASSERT_TRUE(Editing()->IsEditing());
    Press(VK_DOWN);
    ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
    EXPECT_TRUE(Editing()->IsEditing());
    EXPECT_EQ(Ctrl()->GetEditingItem(), City);
    ASSERT_NE(TextEdit(), nullptr);
    EXPECT_EQ(TextEdit()->GetTextProperty(), "Санкт-Петербург"_a);
    EXPECT_TRUE(TextEdit()->IsFocused());
    assign(false);
  }
}

// A value a program writes into the record under an open editor shows in the editor; values
// of other records leave it alone.
TEST_F(GridEditingTest, AValueSetFromCodeShowsInTheEditorOpenOnItsRecord) {
  FillTowns(3);
  Layout();
  OpenEditor(City);
  ASSERT_EQ(TextEdit()->GetTextProperty(), "Москва"_a);
  DC()->SetValue(0, City->GetIndex(), Variant(AnsiString("Тверь"_a)));
  Run();
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Тверь"_a);
  DC()->SetValue(1, City->GetIndex(), Variant(AnsiString("Клин"_a)));
  Run();
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Тверь"_a);
  // A batch of changes reaches the view as one change of its data.
  DC()->BeginUpdate();
  DC()->SetValue(0, City->GetIndex(), Variant(AnsiString("Тула"_a)));
  DC()->SetValue(2, City->GetIndex(), Variant(AnsiString("Орёл"_a)));
  DC()->EndUpdate();
  Run();
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Тула"_a);
  // The editor still writes to its record.
  ASSERT_TRUE(Editing()->IsEditing());
  Type("Калуга");
  Press(VK_RETURN);
  EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "Калуга"_a);
  EXPECT_EQ(VarToStr(DC()->GetValue(1, City->GetIndex())), "Клин"_a);
}

TEST_F(GridEditingTest, AnItemsOwnPropertiesEditWithTheRepositoryItemTheyFit) {
  FillTowns(3);
  auto* repository = new TcxEditRepository(Form.get());
  TcxEditRepositoryItem* shared = repository->CreateItem(TcxEditRepositoryMaskItem::StaticClass());
  City->SetPropertiesClass(TcxMaskEditProperties::StaticClass());
  TcxCustomEditProperties* own = City->GetPropertiesObject();
  City->SetRepositoryItem(shared);
  ASSERT_EQ(City->GetPropertiesForEdit(), shared->GetProperties());
  Layout();
  OpenEditor(City);
  // The editor is the one kept for the item's own properties; it shows the repository item's.
  TcxCustomEdit* edit = Editing()->GetEdit();
  EXPECT_EQ(edit->GetRepositoryItem(), shared);
  EXPECT_EQ(edit->GetActiveProperties(), shared->GetProperties());
  TcxInplaceEditList* list = Editing()->GetEditList();
  Integer paired = -1;
  for (Integer i = 0; i < list->GetCount(); ++i)
    if (list->GetEditor(i) == edit) paired = i;
  ASSERT_GE(paired, 0);
  EXPECT_EQ(list->GetPairedProperties(paired), own);
  // Hidden, it lets the repository item go.
  Press(VK_ESCAPE);
  ASSERT_FALSE(Editing()->IsEditing());
  EXPECT_EQ(edit->GetRepositoryItem(), nullptr);
  // A repository item of another kind is used as it is.
  City->SetRepositoryItem(nullptr);
  City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  City->SetRepositoryItem(shared);
  OpenEditor(City);
  EXPECT_EQ(Editing()->GetEdit()->GetRepositoryItem(), nullptr);
  EXPECT_TRUE(Editing()->GetEdit()->GetActiveProperties()->InheritsFrom(TcxMaskEditProperties::StaticClass()));
}

TEST_F(GridEditingTest, TheEditorsRecentTextsStayWithTheColumnsProperties) {
  FillTowns(3);
  City->SetPropertiesClass(TcxMRUEditProperties::StaticClass());
  auto* columnProperties = static_cast<TcxMRUEditProperties*>(City->GetPropertiesObject());
  Layout();
  OpenEditor(City);
  TextEdit()->SelectAll();
  Type("Тверь");
  Press(VK_RETURN);
  ASSERT_FALSE(Editing()->IsEditing());
  EXPECT_EQ(DC()->GetDisplayText(0, City->GetIndex()), "Тверь"_a);
  ASSERT_EQ(columnProperties->GetLookupItems()->GetCount(), 1);
  EXPECT_EQ(columnProperties->GetLookupItems()->Get(0), "Тверь"_a);
  // The next record's editor starts with the list.
  Press(VK_DOWN);
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  auto* editProperties = static_cast<TcxCustomMRUEditProperties*>(Editing()->GetEdit()->GetActiveProperties());
  ASSERT_EQ(editProperties->GetLookupItems()->GetCount(), 1);
  EXPECT_EQ(editProperties->GetLookupItems()->Get(0), "Тверь"_a);
  // A discarded editor hands nothing back.
  TextEdit()->SelectAll();
  Type("Псков");
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  ASSERT_FALSE(Editing()->IsEditing());
  EXPECT_EQ(columnProperties->GetLookupItems()->GetCount(), 1);
}

TEST_F(GridEditingTest, TheEditorsKeptStateIsTheItemsFromOneEditingToTheNext) {
  FillTowns(3);
  City->SetPropertiesClass(TcxMRUEditProperties::StaticClass());
  Layout();
  EXPECT_EQ(City->GetEditDataRef(), nullptr);
  OpenEditor(City);
  TcxCustomEditData* data = City->GetEditDataRef();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Editing()->GetEdit()->GetEditData(), data);
  Press(VK_ESCAPE);
  Press(VK_DOWN);
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(City->GetEditDataRef(), data);
  EXPECT_EQ(Editing()->GetEdit()->GetEditData(), data);
  // Other properties start afresh; an editor without such state gets none.
  Press(VK_ESCAPE);
  City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  Run();
  EXPECT_EQ(City->GetEditDataRef(), nullptr);
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(City->GetEditDataRef(), nullptr);
}

TEST_F(GridEditingTest, TheEditorOfPropertiesThatGoIsClosedAndFreed) {
  FillTowns(3);
  City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  Layout();
  // The item's own properties make way for another class while their editor is open.
  OpenEditor(City);
  Type("Тверь");
  TcxInplaceEditList* list = Editing()->GetEditList();
  const Integer editors = list->GetCount();
  City->SetPropertiesClass(TcxMaskEditProperties::StaticClass());
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_EQ(Editing()->GetEdit(), nullptr);
  EXPECT_EQ(list->GetCount(), editors - 1);
  EXPECT_EQ(DC()->GetDisplayText(0, City->GetIndex()), "Москва"_a);
  // The new properties get an editor of their own kind, which works as any.
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_TRUE(Editing()->GetEdit()->InheritsFrom(TcxCustomMaskEdit::StaticClass()));
  Type("Псков");
  Press(VK_RETURN);
  EXPECT_EQ(DC()->GetDisplayText(0, City->GetIndex()), "Псков"_a);
  // A repository item set and taken away again while its editor is open.
  auto* repository = new TcxEditRepository(Form.get());
  TcxEditRepositoryItem* shared = repository->CreateItem(TcxEditRepositoryTextItem::StaticClass());
  City->SetPropertiesClass(TcxCustomEditPropertiesClass());
  City->SetRepositoryItem(shared);
  Run();
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  const Integer withShared = list->GetCount();
  City->SetRepositoryItem(nullptr);
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_EQ(list->GetCount(), withShared - 1);
  // The repository item freed while an editor shows it.
  City->SetRepositoryItem(shared);
  Run();
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  orv::Free(shared);
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_EQ(City->GetRepositoryItem(), nullptr);
  Press(VK_DOWN);
  Press(VK_F2);
  Type("Нарва");
  Press(VK_RETURN);
  EXPECT_EQ(DC()->GetDisplayText(1, City->GetIndex()), "Нарва"_a);
  EXPECT_TRUE(Errors.Texts.empty());
}

// A press that opens the editor at once hands the editor the click only in a cell that
// hot-tracks; another cell's editor opens as from the keyboard.
TEST_F(GridEditingTest, APressOpeningTheEditorPassesTheClickOnlyInACellThatHotTracks) {
  FillTowns(3);
  City->SetPropertiesClass(TEditingClickProbeProperties::StaticClass());
  Country->SetPropertiesClass(TEditingHotClickProbeProperties::StaticClass());
  View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
  Layout();
  View->GetSite()->SetFocus();
  Run();
  Ctrl()->SetFocusedRecordIndex(0);
  Ctrl()->SetFocusedItem(Country);
  Run();
  Editing()->HideEdit(false);
  Run();
  std::vector<TEditingClickProbeEdit::TActivation>& activations = TEditingClickProbeEdit::Activations();

  activations.clear();
  ClickCell(1, City);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  EXPECT_EQ(Ctrl()->GetEditingItem(), City);
  ASSERT_FALSE(activations.empty());
  for (const auto& activation : activations) EXPECT_FALSE(activation.ByMouse);

  activations.clear();
  ClickCell(2, Country);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  EXPECT_EQ(Ctrl()->GetEditingItem(), Country);
  ASSERT_FALSE(activations.empty());
  EXPECT_TRUE(activations.back().ByMouse);
  const TRect& b = Row(2)->Cell(Country->GetVisibleIndex())->GetBounds();
  EXPECT_EQ(activations.back().Point.X, (b.Left + b.Right) / 2);
  EXPECT_EQ(activations.back().Point.Y, (b.Top + b.Bottom) / 2);
  activations.clear();
}

// A column focused while the view takes the focus (here by the site's OnEnter) does not open
// the editor in the middle of that step: it opens after the next paint.
TEST_F(GridEditingTest, AnEditorAskedForWhileTheViewTakesTheFocusOpensAfterThePaint) {
  FillTowns(3);
  View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
  Layout();
  Ctrl()->SetFocusedRecordIndex(0);
  Ctrl()->SetFocusedItem(Country);
  Run();
  Editing()->HideEdit(false);
  Grid->SetFocus();
  Run();
  ASSERT_TRUE(Grid->Focused());
  ASSERT_FALSE(Editing()->IsEditing());
  int entered = 0;
  Boolean editingInStep = false;
  auto onEnter = [&](TObject*) {
    ++entered;
    Ctrl()->SetFocusedItem(City);
    editingInStep = Editing()->IsEditing();
  };
  View->GetSite()->SetOnEnter(TNotifyEvent::Callable(onEnter));
  // What the grid does when the view becomes its focused view.
  Ctrl()->DoFocusedChanged(true);
  ASSERT_EQ(entered, 1);
  EXPECT_EQ(Ctrl()->GetFocusedItem(), City);
  EXPECT_FALSE(editingInStep);
  EXPECT_TRUE(Ctrl()->IsEditorCheckRequested());
  View->GetSite()->Repaint();
  Run();
  EXPECT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(Ctrl()->GetEditingItem(), City);
  EXPECT_FALSE(Ctrl()->IsEditorCheckRequested());
  View->GetSite()->SetOnEnter(TNotifyEvent());
}

// An item freed while its own properties' editor is open: the editor closes first and nothing
// keeps the freed properties; the view edits on with the editors it has.
TEST_F(GridEditingTest, AnItemFreedWhileItsOwnPropertiesEditorIsOpenLeavesNothingBehind) {
  FillTowns(3);
  City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  TcxCustomEditProperties* own = City->GetPropertiesObject();
  ASSERT_NE(own, nullptr);
  Layout();
  OpenEditor(City);
  TextEdit()->SelectAll();
  Type("Тверь");
  TcxInplaceEditList* editors = Editing()->GetEditList();
  City->Free();
  City = nullptr;
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  for (Integer i = 0; i < editors->GetCount(); ++i) EXPECT_NE(editors->GetPairedProperties(i), own);
  View->GetSite()->Repaint();
  Run();
  // The remaining column edits as before.
  OpenEditor(Country);
  TextEdit()->SelectAll();
  Type("Россия");
  Press(VK_DOWN);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  EXPECT_EQ(VarToStr(DC()->GetValue(0, Country->GetIndex())), "Россия"_a);
}

TEST_F(GridEditingTest, CellHeightsAreMeasuredWithTheMeasuringPaintOptionOnly) {
  City->SetPropertiesClass(TEditingProbeProperties::StaticClass());
  City->SetWidth(90);
  View->GetOptionsView()->SetCellAutoHeight(true);
  FillTowns(3);
  DC()->SetValue(1, City->GetIndex(), Variant(AnsiString()));
  TEditingProbeViewData::Measures().clear();
  Layout();
  // Every value is measured with the measuring option; the text editors then give the empty one
  // no height of its own, and its cell takes the column's default height (measured once more,
  // as a cell, not by the height step).
  Integer measured = 0;
  for (const TEditingProbeViewData::TMeasure& m : TEditingProbeViewData::Measures()) {
    if (m.Flags & 1) ++measured;
    else EXPECT_TRUE(m.Text.empty()) << m.Text;
  }
  EXPECT_GE(measured, 3);
  EXPECT_EQ(Row(1)->GetBounds().Height(), Row(0)->GetBounds().Height());
  // The cells' own layout afterwards does not measure.
  TEditingProbeViewData::Measures().clear();
  Row(1)->Cell(City->GetVisibleIndex())->Recalculate();
  for (const TEditingProbeViewData::TMeasure& m : TEditingProbeViewData::Measures()) EXPECT_EQ(m.Flags & 1, 0);
}

// Editing switched off, for the view or for the column, while the user types into a cell: the
// editor closes at once and what was typed never reaches the record, not even when the user
// then moves to the next row.
TEST_F(GridEditingTest, SwitchingEditingOffClosesTheOpenEditorAndDropsWhatWasTyped) {
  struct Case {
    const char* name;
    std::function<void()> switchOff;
  };
  const Case cases[] = {
      {"view", [this] { View->GetOptionsData()->SetEditing(false); }},
      {"column", [this] { City->GetOptions()->SetEditing(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View->GetOptionsData()->SetEditing(true);
    City->GetOptions()->SetEditing(true);
    FillTowns(3);
    Layout();
    OpenEditor(City);
    Type("Тверь");
    ASSERT_EQ(TextEdit()->GetText(), "Тверь"_a);
    c.switchOff();
    Run();
    EXPECT_FALSE(Editing()->IsEditing());
    EXPECT_EQ(Ctrl()->GetEditingItem(), nullptr);
    Press(VK_DOWN);
    EXPECT_EQ(DC()->GetValue(0, City->GetIndex()).AsString(), "Москва"_a);
    EXPECT_FALSE(DC()->IsEditing());
  }
}

// Shift+Enter opens the focused cell's editor as Enter does; Ctrl+Enter does not.
TEST_F(GridEditingTest, ShiftEnterOpensTheEditorAndCtrlEnterDoesNot) {
  FillTowns(3);
  Layout();
  View->GetSite()->SetFocus();
  Run();
  Ctrl()->SetFocusedRecordIndex(1);
  Ctrl()->SetFocusedItem(City);
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  orv::headless::PressKey(VK_RETURN, true);
  Run();
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(Editing()->GetEditingItem(), City);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  EXPECT_TRUE(Editing()->GetEdit()->IsFocused());
}

// Enter closes the open editor and writes what was typed whatever modifier is held with it.
TEST_F(GridEditingTest, EnterWithAnyModifierClosesTheEditorAndWritesItsValue) {
  struct TCase {
    const char* Name;
    bool Shift, Ctrl, Alt;
    const char* Typed;
    const char* Written;
  };
  const TCase cases[] = {
      {"Ctrl+Enter", false, true, false, "Калуга", "Калуга"},
      {"Alt+Enter", false, false, true, "Тверь", "Тверь"},
      {"Shift+Enter", true, false, false, "Клин", "Клин"},
  };
  FillTowns(3);
  Layout();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenEditor(City);
    Type(c.Typed);
    orv::headless::PressKey(VK_RETURN, c.Shift, c.Ctrl, c.Alt);
    Run();
    EXPECT_FALSE(Editing()->IsEditing());
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), orv::Utf8ToAnsi(c.Written));
  }
}

// The press that opens a radio group in a cell also chooses the item under it.
TEST_F(GridEditingTest, EscapeInAnUnchangedEditorGoesOnToCancelTheRecordsEdit) {
  FillTowns(3);
  Layout();
  OpenEditor(City);
  const AnsiString original = VarToStr(DC()->GetValue(0, City->GetIndex()));
  Type("Клин");
  Press(VK_RETURN);
  ASSERT_FALSE(Editing()->IsEditing());
  ASSERT_TRUE(DC()->IsEditing()) << "the typed town waits in the record's edit";
  // Reopened and left unchanged: Escape closes it and cancels the record's edit too.
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  Press(VK_ESCAPE);
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_FALSE(DC()->IsEditing());
  EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), original);
  // Changed: the first Escape drops only the editor's change, the second the record's.
  Press(VK_F2);
  Type("Тверь");
  Press(VK_RETURN);
  Press(VK_F2);
  Type("Калуга");
  Press(VK_ESCAPE);
  EXPECT_FALSE(Editing()->IsEditing());
  ASSERT_TRUE(DC()->IsEditing());
  EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "Тверь"_a);
  Press(VK_ESCAPE);
  EXPECT_FALSE(DC()->IsEditing());
  EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), original);
}

// The grid's TabStop decides whether Tab stops at its view, also once an in-place editor has
// come and gone: closing the editor gives the view back the tab stop the grid allows, no more.
TEST_F(GridEditingTest, ClosingTheEditorKeepsTheGridsTabStop) {
  auto* before = new TButton(Form.get());
  before->SetParent(Form.get());
  before->SetBounds(670, 10, 60, 20);
  before->SetTabOrder(0);
  Grid->SetTabOrder(1);
  auto* after = new TButton(Form.get());
  after->SetParent(Form.get());
  after->SetBounds(670, 40, 60, 20);
  after->SetTabOrder(2);
  FillTowns(3);
  Layout();
  auto tabFromTheFirstButton = [&]() -> TWinControl* {
    before->SetFocus();
    Run();
    Press(VK_TAB);
    if (View->GetSite()->Focused()) return View->GetSite();
    if (after->Focused()) return after;
    return nullptr;
  };
  struct TCase {
    const char* Name;
    Boolean TabStop;
    Word CloseKey;
  };
  const TCase cases[] = {
      {"tab stop off, the editor closed by Escape", false, VK_ESCAPE},
      {"tab stop off, the editor closed by Enter", false, VK_RETURN},
      {"tab stop on, the editor closed by Escape", true, VK_ESCAPE},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetTabStopValue(c.TabStop);
    TWinControl* const expected = c.TabStop ? static_cast<TWinControl*>(View->GetSite()) : after;
    ASSERT_EQ(tabFromTheFirstButton(), expected) << "before the editor opens";
    OpenEditor(City);
    Press(c.CloseKey);
    ASSERT_FALSE(Editing()->IsEditing());
    EXPECT_EQ(tabFromTheFirstButton(), expected) << "after the editor closed";
  }
}

TEST_F(GridEditingTest, TheClickOpeningARadioGroupInACellChecksTheItemUnderIt) {
  FillTowns(3);
  City->SetPropertiesClass(TcxRadioGroupProperties::StaticClass());
  auto* radio = static_cast<TcxRadioGroupProperties*>(City->GetPropertiesObject());
  radio->SetColumns(2);
  radio->GetRadioItems()->Add()->SetCaption("West");
  radio->GetRadioItems()->Add()->SetCaption("East");
  for (Integer r = 0; r < 3; ++r) DC()->SetValue(r, City->GetIndex(), Variant(AnsiString("West")));
  View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
  Layout();
  View->GetSite()->SetFocus();
  Run();
  Ctrl()->SetFocusedRecordIndex(0);
  Ctrl()->SetFocusedItem(Country);
  Run();
  // The second of two columns of items: the right quarter of the cell.
  const TRect& b = Row(2)->Cell(City->GetVisibleIndex())->GetBounds();
  ClickAt(View->GetSite()->ClientToScreen(TPoint{b.Right - b.Width() / 4, (b.Top + b.Bottom) / 2}));
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  auto* group = dynamic_cast<TcxCustomRadioGroup*>(Editing()->GetEdit());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetItemIndex(), 1);
  EXPECT_EQ(VarToStr(group->GetEditValueProperty()), "East");
  Press(VK_RETURN);
  EXPECT_EQ(VarToStr(DC()->GetValue(2, City->GetIndex())), "East");
}

// A single-click link in a cell opens on the click that activates the cell, as on any later
// click; the link text is not selected by the activation.
TEST_F(GridEditingTest, ASingleClickLinkCellOpensOnTheActivatingClick) {
  std::vector<AnsiString> opened;
  const orv::TShellOpener previous = orv::SetShellOpener([&](const AnsiString&, const AnsiString& file, int) {
    opened.push_back(file);
    return true;
  });
  City->SetPropertiesClass(TcxHyperLinkEditProperties::StaticClass());
  static_cast<TcxHyperLinkEditProperties*>(City->GetPropertiesObject())->SetSingleClick(true);
  FillTowns(3);
  for (Integer r = 0; r < 3; ++r) DC()->SetValue(r, City->GetIndex(), Variant(AnsiString("town.ru")));
  Layout();
  View->GetSite()->SetFocus();
  Run();
  ClickCell(1, City);
  EXPECT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(opened, std::vector<AnsiString>{"http://town.ru"});
  orv::headless::AdvanceTime(1000);
  ClickCell(1, City);
  EXPECT_EQ(opened.size(), 2u);
  orv::SetShellOpener(previous);
}

// The hand a single-click link cell shows while it is being edited goes when the cell closes:
// the screen's cursor is the grid's own again, over the closed cell and over any other.
TEST_F(GridEditingTest, AClosedLinkCellGivesTheHandCursorBack) {
  const orv::TShellOpener previous = orv::SetShellOpener([](const AnsiString&, const AnsiString&, int) { return true; });
  City->SetPropertiesClass(TcxHyperLinkEditProperties::StaticClass());
  static_cast<TcxHyperLinkEditProperties*>(City->GetPropertiesObject())->SetSingleClick(true);
  FillTowns(3);
  for (Integer r = 0; r < 3; ++r) DC()->SetValue(r, City->GetIndex(), Variant(AnsiString("town.ru")));
  Layout();
  View->GetSite()->SetFocus();
  Run();
  const HCURSOR hand = Screen->GetCursors(crcxHandPoint);
  for (const Word closingKey : {Word(VK_ESCAPE), Word(VK_DOWN)}) {
    ClickCell(1, City);
    ASSERT_TRUE(Editing()->IsEditing());
    ASSERT_EQ(Screen->GetCursor(), crcxHandPoint) << "the link shows the hand while it is edited";
    Press(closingKey);
    ASSERT_FALSE(Editing()->IsEditing());
    EXPECT_EQ(Screen->GetCursor(), crDefault) << "closed by key " << closingKey;
    const TRect& b = Row(0)->Cell(Country->GetVisibleIndex())->GetBounds();
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    EXPECT_NE(::GetCursor(), hand) << "a plain cell shows no hand";
    orv::headless::AdvanceTime(1000);
  }
  orv::SetShellOpener(previous);
}

// A key that opens a radio group in a cell gives the focus to its checked item: the arrows move
// among the items at once, Space checks one and Enter takes it.
TEST_F(GridEditingTest, AKeyOpeningARadioGroupLetsTheArrowsMoveAmongItsItems) {
  FillTowns(2);
  City->SetPropertiesClass(TcxRadioGroupProperties::StaticClass());
  auto* radio = static_cast<TcxRadioGroupProperties*>(City->GetPropertiesObject());
  for (const char* caption : {"West", "Centre", "East"}) radio->GetRadioItems()->Add()->SetCaption(caption);
  for (Integer r = 0; r < 2; ++r) DC()->SetValue(r, City->GetIndex(), Variant(AnsiString("Centre")));
  Layout();
  OpenEditor(City);
  auto* group = dynamic_cast<TcxCustomRadioGroup*>(Editing()->GetEdit());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetItemIndex(), 1);
  EXPECT_EQ(GetFocus(), group->GetButton(1)->GetHandle()) << "the checked item has the focus";
  Press(VK_DOWN);
  EXPECT_EQ(GetFocus(), group->GetButton(2)->GetHandle());
  EXPECT_EQ(group->GetItemIndex(), 1) << "in a cell the arrows only move the focus";
  Press(VK_SPACE);
  EXPECT_EQ(group->GetItemIndex(), 2);
  Press(VK_RETURN);
  EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "East");
}

// A radio group whose captions wrap makes its row as tall as the wrapped captions in the
// column's width.
TEST_F(GridEditingTest, WrappedRadioGroupCaptionsMakeTheirRowTaller) {
  FillTowns(2);
  City->SetPropertiesClass(TcxRadioGroupProperties::StaticClass());
  auto* radio = static_cast<TcxRadioGroupProperties*>(City->GetPropertiesObject());
  radio->GetRadioItems()->Add()->SetCaption("Along the meridian of the town");
  City->SetWidth(90);
  View->GetOptionsView()->SetCellAutoHeight(true);
  Layout();
  const Integer single = Row(0)->GetBounds().Height();
  radio->SetWordWrap(true);
  Run();
  const Integer wrapped = Row(0)->GetBounds().Height();
  EXPECT_GT(wrapped, single + single / 2) << "several lines";
  City->SetWidth(400);
  Run();
  EXPECT_EQ(Row(0)->GetBounds().Height(), single) << "wide enough for one line";
}

// With InvertSelect off the focused cell is drawn selected, but not while its editor is open:
// the editor shows the cell's content look, with or without MultiSelect, while the record's
// other cells keep the selected look.
TEST_F(GridEditingTest, TheCellUnderAnOpenEditorIsNotDrawnSelected) {
  FillTowns(3);
  View->GetOptionsSelection()->SetInvertSelect(false);
  for (const Boolean multiSelect : {false, true}) {
    SCOPED_TRACE(multiSelect ? "MultiSelect" : "single select");
    View->GetOptionsSelection()->SetMultiSelect(multiSelect);
    Layout();
    View->GetSite()->SetFocus();
    Ctrl()->SetFocusedRecordIndex(0);
    Ctrl()->SetFocusedItem(City);
    Run();
    // The cell's edge around the editor shows the new look at once.
    ExpectChangeShowsAFreshFullPaint([&] { Press(VK_F2); });
    ASSERT_TRUE(Editing()->IsEditing());
    TcxCustomGridRecord* record = Ctrl()->GetFocusedRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->GetSelected());
    TcxViewParams content;
    View->GetTableStyles()->GetContentParams(record, City, content);
    TcxViewParams selection;
    View->GetTableStyles()->GetSelectionParams(record, City, selection);
    ASSERT_NE(content.Color, selection.Color);
    EXPECT_EQ(Editing()->GetEdit()->GetStyle()->GetColor(), content.Color);
    EXPECT_EQ(Editing()->GetEdit()->GetStyle()->GetTextColor(), content.TextColor);
    // The open editor's cell answers the content look; the record's other cell stays selected
    // when more than the focused cell is drawn in the selection.
    EXPECT_FALSE(View->IsRecordCellDrawnSelected(record, City));
    EXPECT_EQ(View->IsRecordCellDrawnSelected(record, Country), multiSelect);
    ExpectChangeShowsAFreshFullPaint([&] { Press(VK_ESCAPE); });
    ASSERT_FALSE(Editing()->IsEditing());
    EXPECT_TRUE(View->IsRecordCellDrawnSelected(record, City));
  }
}

// The program asking a column to edit opens its editor only while the grid has the focus: with
// the focus in another control of the form nothing opens and that control keeps the focus.
TEST_F(GridEditingTest, AColumnAskedToEditOpensItsEditorOnlyInTheFocusedGrid) {
  FillTowns(3);
  Layout();
  View->GetSite()->SetFocus();
  Ctrl()->SetFocusedRecordIndex(1);
  Ctrl()->SetFocusedItem(City);
  Run();
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(0, 400, 100, 20);
  Run();
  other->SetFocus();
  Run();
  ASSERT_TRUE(other->Focused());
  City->SetItemEditing(true);
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_TRUE(other->Focused());
  View->GetSite()->SetFocus();
  Run();
  City->SetItemEditing(true);
  Run();
  EXPECT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(Editing()->GetEditingItem(), City);
}

// A grid not shown yet (hidden, or on a page not opened) has no focus either: a column asked to
// edit there opens nothing, so once the grid shows no editor stands in it while the user works in
// another control, and Tab reaches the view as it always does.
TEST_F(GridEditingTest, AColumnAskedToEditInAGridNotShownYetOpensNoEditor) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(670, 10, 60, 20);
  Grid->SetVisible(false);
  FillTowns(3);
  Layout();
  other->SetFocus();
  Run();
  ASSERT_TRUE(other->Focused());
  // The grid's view has never had a window of its own.
  ASSERT_FALSE(View->GetSite()->HandleAllocated());
  Ctrl()->SetFocusedRecordIndex(1);
  Ctrl()->SetFocusedItem(City);
  City->SetItemEditing(true);
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  Grid->SetVisible(true);
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_TRUE(other->Focused());
  Press(VK_TAB);
  EXPECT_TRUE(View->GetSite()->Focused());
  EXPECT_FALSE(Editing()->IsEditing());
}

// An editor opened over a cell takes the cell's look: the colour, text colour and font of the
// row's own content style (even and odd rows alike), not the editor's defaults.
TEST_F(GridEditingTest, AnOpenEditorTakesTheColourAndFontOfItsCell) {
  FillTowns(6);
  TcxStyle* even = MakeStyle(TColor(0xC0FFC0));
  even->SetTextColor(TColor(0x800000));
  TcxStyle* odd = MakeStyle(TColor(0xFFC0C0));
  odd->SetTextColor(TColor(0x000080));
  odd->GetFont()->SetStyle(TFontStyles{fsBold});
  View->GetStyles()->SetContentEven(even);
  View->GetStyles()->SetContentOdd(odd);
  Layout();
  View->GetSite()->SetFocus();
  for (const Integer row : {1, 4, 5, 0}) {
    SCOPED_TRACE(row);
    Ctrl()->SetFocusedRecordIndex(row);
    Ctrl()->SetFocusedItem(City);
    Run();
    Press(VK_F2);
    ASSERT_TRUE(Editing()->IsEditing());
    TcxStyle* expected = row % 2 == 0 ? even : odd;
    auto* style = Editing()->GetEdit()->GetStyle();
    EXPECT_EQ(style->GetColor(), expected->GetColor());
    EXPECT_EQ(style->GetTextColor(), expected->GetTextColor());
    EXPECT_EQ(style->GetFont()->GetStyle().Contains(fsBold), row % 2 != 0);
    // Beside its text the editor shows the row's colour.
    const TRect bounds = Editing()->GetEdit()->GetBoundsRect();
    const orv::TSurface shown = Capture();
    EXPECT_EQ(orv::PixelToColor(shown.Pixel(bounds.Right - 3, (bounds.Top + bounds.Bottom) / 2)),
              ColorToRGB(expected->GetColor()));
    Press(VK_ESCAPE);
  }
}

// A press on a cell of another row while the open editor holds a typed value writes the value,
// then goes on as any press on that cell: its row and column take the focus, and the editor opens
// there on the release unless ImmediateEditor is off, which waits for a second click.
TEST_F(GridEditingTest, APressOnAnotherRowWritesTheTypedValueAndFocusesThePressedCell) {
  FillTowns(5);
  Layout();
  struct TCase {
    Boolean ImmediateEditor;
    Integer Row;
    Boolean EditorOpens;
  };
  static const TCase cases[] = {{true, 2, true}, {false, 3, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ImmediateEditor ? "ImmediateEditor" : "no ImmediateEditor");
    View->GetOptionsBehavior()->SetImmediateEditor(c.ImmediateEditor);
    OpenEditor(City);
    Type("Тверь");
    ClickCell(c.Row, Country);
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "Тверь"_a);
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), c.Row);
    EXPECT_EQ(Ctrl()->GetFocusedItem(), Country);
    ASSERT_EQ(Editing()->IsEditing(), c.EditorOpens);
    if (c.EditorOpens) {
      EXPECT_EQ(Ctrl()->GetEditingItem(), Country);
      ASSERT_NE(TextEdit(), nullptr);
      EXPECT_EQ(TextEdit()->GetTextProperty(), VarToStr(DC()->GetValue(c.Row, Country->GetIndex())));
      EXPECT_TRUE(TextEdit()->IsFocused());
    }
    Editing()->HideEdit(false);
    Run();
  }
}

// A memo cell edited in the BLOB editor's popup: text saved with Ctrl+Enter is the cell's, and
// text typed afterwards and cancelled with Escape is not written to the record when the focus
// moves on (it was, over the saved text).
TEST_F(GridEditingTest, AMemoCellKeepsItsSavedTextWhenLaterTypingIsCancelled) {
  Country->SetPropertiesClass(TcxBlobEditProperties::StaticClass());
  static_cast<TcxBlobEditProperties*>(Country->GetPropertiesObject())->SetBlobEditKind(bekMemo);
  FillTowns(3);
  DC()->SetValue(0, Country->GetIndex(), Variant("first"_a));
  Layout();
  View->GetSite()->SetFocus();
  Run();
  Ctrl()->SetFocusedRecordIndex(0);
  Ctrl()->SetFocusedItem(Country);
  Run();
  Press(VK_F2);
  auto* blob = dynamic_cast<TcxBlobEdit*>(Editing()->GetEdit());
  ASSERT_NE(blob, nullptr);
  ASSERT_TRUE(blob->HasOpenPopup()) << "the memo opens at once";
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  memo->SelectAll();
  orv::headless::TypeText("second");
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  ASSERT_FALSE(blob->HasOpenPopup());
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(blob->HasOpenPopup());
  memo->SelectAll();
  orv::headless::TypeText("cancelled");
  Press(VK_ESCAPE);
  ASSERT_FALSE(blob->HasOpenPopup());
  Press(VK_DOWN);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  EXPECT_EQ(VarToStr(DC()->GetValue(0, Country->GetIndex())), "second");
}

// The town search's grid with editing and cell focus on, more towns than it shows, and the editor open on the
// fourth town's city.
class GridEditorScrollTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    ConfigureAsApplication();
    View->GetOptionsData()->SetEditing(true);
    View->GetOptionsSelection()->SetCellSelect(true);
    FillTowns(40);
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  TcxGridEditingController* Editing() const { return Ctrl()->GetEditingController(); }
  void Press(Word key) {
    orv::headless::PressKey(key);
    Run();
  }
  // A click on the fourth town's city.
  void ClickFourthCity() {
    Layout();
    const TRect& b = Row(3)->Cell(1)->GetBounds();
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Run();
    ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
    ASSERT_EQ(Ctrl()->GetFocusedItem(), View->GetColumn(1));
  }
  // A click on the vertical scroll bar's arrow at its top (up) or bottom (down).
  void ClickLineArrow(Boolean down) {
    TcxControlScrollBar* bar = View->GetSite()->GetVScrollBar();
    ASSERT_TRUE(bar->GetVisible());
    const Integer y = down ? bar->GetHeight() - bar->GetWidth() / 2 : bar->GetWidth() / 2;
    const TPoint arrow = bar->ClientToScreen(TPoint{bar->GetWidth() / 2, y});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(arrow.X, arrow.Y);
    orv::headless::Click(arrow.X, arrow.Y);
    Run();
  }
  // Each line scroll moves the rows and the editor with its record, and the window shows what a
  // fresh full paint shows: no image of the editor stays on the row scrolled into its place.
  void ExpectLineScrollsShowFreshFullPaints() {
    ASSERT_TRUE(Editing()->IsEditing());
    const struct {
      Boolean Down;
      Integer Top;
    } steps[] = {{true, 1}, {true, 2}, {false, 1}, {false, 0}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.Down ? "line down" : "line up");
      ExpectChangeShowsAFreshFullPaint([&] { ClickLineArrow(step.Down); });
      EXPECT_EQ(Ctrl()->GetTopRecordIndex(), step.Top);
      EXPECT_TRUE(Editing()->IsEditing());
      EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
    }
  }
};

TEST_F(GridEditorScrollTest, AnEditorOpenedWithF2LeavesNoImageBehindWhenAScrollBarLineMovesIt) {
  View->GetOptionsBehavior()->SetImmediateEditor(false);
  ClickFourthCity();
  ASSERT_FALSE(Editing()->IsEditing());
  Press(VK_F2);
  ExpectLineScrollsShowFreshFullPaints();
}

TEST_F(GridEditorScrollTest, AnEditorAlwaysShownLeavesNoImageBehindWhenAScrollBarLineMovesIt) {
  View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
  ClickFourthCity();
  ExpectLineScrollsShowFreshFullPaints();
}


// A program's handler that raises while the editor opens (the list of a combo box that pops up
// at once, the value given to the editor): the opening fails and is reported, and the grid is left
// as it was, with no editor standing over the cell with nothing to close it, the focus and the
// Tab stop with the grid, other cells still opening, and the form closing cleanly.
struct TEditingRaise {
  void Popup(TObject*) { throw Exception("Список недоступен"); }
  void Value(TcxCustomGridTableView*, TcxCustomGridTableItem*, TcxCustomEdit*, Variant&) {
    throw Exception("Значение недоступно");
  }
};

TEST_F(GridEditingTest, AnEditorThatFailsToOpenAfterTheClickLeavesNothingOpen) {
  FillTowns(3);
  City->SetPropertiesClass(TcxComboBoxProperties::StaticClass());
  auto* combo = static_cast<TcxComboBoxProperties*>(City->GetPropertiesObject());
  combo->SetImmediatePopup(true);
  View->GetOptionsBehavior()->SetImmediateEditor(false);
  TEditingRaise raise;
  const std::vector<std::pair<const char*, std::function<void(Boolean)>>> cases = {
      {"the pop-up list", [&](Boolean on) { combo->SetOnInitPopup(on ? TNotifyEvent(&raise, &TEditingRaise::Popup) : TNotifyEvent()); }},
      {"the editor's value", [&](Boolean on) {
         View->SetOnInitEditValue(on ? TcxGridInitEditValueEvent(&raise, &TEditingRaise::Value) : TcxGridInitEditValueEvent());
       }},
  };
  Layout();
  View->GetSite()->SetFocus();
  Run();
  for (const auto& [name, raising] : cases) {
    SCOPED_TRACE(name);
    Ctrl()->SetFocusedRecordIndex(0);
    Ctrl()->SetFocusedItem(City);
    Run();
    raising(true);
    // A click on the focused cell opens its editor once the double-click time has passed.
    orv::headless::AdvanceTime(1000);
    const size_t reported = Errors.Texts.size();
    ClickCell(0, City);
    // The timer's failure reaches the program's message loop, which reports it.
    try {
      orv::headless::AdvanceTime(1000);
      Run();
    } catch (Exception& e) {
      Errors.Texts.push_back(e.GetMessage());
    }
    raising(false);
    EXPECT_EQ(Errors.Texts.size(), reported + 1);
    EXPECT_FALSE(Editing()->IsEditing());
    EXPECT_EQ(Editing()->GetEdit(), nullptr);
    for (Integer i = 0; i < View->GetSite()->GetControlCount(); ++i)
      EXPECT_EQ(dynamic_cast<TcxCustomEdit*>(View->GetSite()->GetControl(i)), nullptr) << "an editor stands in the grid";
    EXPECT_TRUE(View->GetSite()->Focused());
    EXPECT_TRUE(View->GetSite()->GetTabStop());
    // Another cell opens its editor as ever, and closes it.
    Ctrl()->SetFocusedItem(Country);
    Press(VK_F2);
    ASSERT_TRUE(Editing()->IsEditing());
    EXPECT_EQ(Editing()->GetEditingItem(), Country);
    Press(VK_ESCAPE);
    EXPECT_FALSE(Editing()->IsEditing());
  }
  // The form closes with the grid (the editors go once).
  Form.reset();
}

// The program's handler that gives the editor its value raising when F2 opens the editor: the
// opening is reported and leaves no half-made editor behind, so the next F2 opens one that shows
// the town, writes what is typed, and closes on Enter.
TEST_F(GridEditingTest, AnEditorWhoseValueFailedOpensWholeOnTheNextF2) {
  FillTowns(3);
  TEditingRaise raise;
  View->SetOnInitEditValue(TcxGridInitEditValueEvent(&raise, &TEditingRaise::Value));
  Layout();
  View->GetSite()->SetFocus();
  Run();
  Ctrl()->SetFocusedRecordIndex(0);
  Ctrl()->SetFocusedItem(City);
  Run();
  const size_t reported = Errors.Texts.size();
  Press(VK_F2);
  View->SetOnInitEditValue(TcxGridInitEditValueEvent());
  EXPECT_EQ(Errors.Texts.size(), reported + 1);
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_TRUE(View->GetSite()->Focused());
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  ASSERT_NE(TextEdit(), nullptr);
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Москва"_a);
  Type("Тверь");
  Press(VK_RETURN);
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "Тверь"_a);
}

// An open editor whose cell the horizontal scroll bar cuts off is moved out of sight, and put back
// over its cell when the bar brings the cell wholly into view again.
TEST_F(GridEditingTest, AnEditorWhoseCellIsScrolledPartlyOutOfViewLeavesItAndComesBack) {
  FillTowns(3);
  Grid->SetWidth(250);
  Layout();
  OpenEditor(City);
  TcxControlScrollBar* bar = View->GetSite()->GetHScrollBar();
  ASSERT_TRUE(bar->GetVisible());
  auto clickArrow = [&](Boolean right) {
    const Integer x = right ? bar->GetWidth() - bar->GetHeight() / 2 : bar->GetHeight() / 2;
    const TPoint arrow = bar->ClientToScreen(TPoint{x, bar->GetHeight() / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(arrow.X, arrow.Y);
    orv::headless::Click(arrow.X, arrow.Y);
    Run();
  };
  auto editorOverItsCell = [&] {
    TcxGridTableDataCellViewInfo* cell = City->GetFocusedCellViewInfo();
    if (!cell) return false;
    TRect bounds;
    cell->GetEditorBounds(bounds);
    return Editing()->GetEdit()->GetBoundsRect() == bounds;
  };
  ASSERT_TRUE(editorOverItsCell());
  const Integer rightEnd = Ctrl()->GetLeftPos();
  ASSERT_GT(rightEnd, 0);
  // One step left cuts the city's cell off on the right.
  clickArrow(false);
  ASSERT_LT(Ctrl()->GetLeftPos(), rightEnd);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_GE(Editing()->GetEdit()->GetLeft(), View->GetSite()->GetClientWidth()) << "the editor is out of sight";
  // Back at the right end the editor stands over its cell again.
  for (Integer i = 0; i < 100 && Ctrl()->GetLeftPos() < rightEnd; ++i) clickArrow(true);
  ASSERT_EQ(Ctrl()->GetLeftPos(), rightEnd);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_TRUE(editorOverItsCell());
}

// With ImmediateEditor a press on a text cell leaves its editor to open on that press's release.
// Released outside the grid, or its mouse taken by another window of the program, the press is
// over and leaves nothing behind: a later press on a row's indicator, released over that row's
// cell, opens no editor, as it opens none without the earlier press.
TEST_F(GridEditingTest, APressReleasedOutsideTheGridLeavesNoEditorToOpenOnALaterRelease) {
  FillTowns(5);
  View->GetOptionsView()->SetIndicator(true);
  ASSERT_TRUE(View->GetOptionsBehavior()->GetImmediateEditor());
  auto* other = new TcxGrid(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(600, 0, 100, 100);
  Layout();
  View->GetSite()->SetFocus();
  Run();
  auto moveTo = [&](const TPoint& client) {
    const TPoint p = View->GetSite()->ClientToScreen(client);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  };
  auto cellCentre = [&](Integer row) {
    const TRect& b = Row(row)->Cell(City->GetVisibleIndex())->GetBounds();
    return TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  };
  enum TEarlier { kNoPress, kReleasedOutside, kMouseTaken };
  for (const TEarlier earlier : {kNoPress, kReleasedOutside, kMouseTaken}) {
    SCOPED_TRACE(earlier == kNoPress           ? "no earlier press"
                 : earlier == kReleasedOutside ? "after a press released outside the grid"
                                               : "after a press whose mouse another window took");
    Ctrl()->SetFocusedRecordIndex(0);
    Run();
    if (earlier != kNoPress) {
      orv::headless::AdvanceTime(1000);
      moveTo(cellCentre(1));
      orv::headless::MouseDown();
      Run();
      if (earlier == kMouseTaken) {
        other->SetMouseCapture(true);
        Run();
        const TPoint away = other->ClientToScreen(TPoint{50, 50});
        orv::headless::MouseMove(away.X, away.Y);
        orv::headless::MouseUp();
        Run();
        other->SetMouseCapture(false);
        Run();
      } else {
        moveTo(TPoint{View->GetSite()->GetWidth() + 30, 10});
        orv::headless::MouseUp();
        Run();
      }
      ASSERT_FALSE(Editing()->IsEditing());
    }
    orv::headless::AdvanceTime(1000);
    const TRect& row = Row(3)->GetBounds();
    moveTo(TPoint{5, (row.Top + row.Bottom) / 2});  // the indicator
    orv::headless::MouseDown();
    Run();
    ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
    moveTo(cellCentre(3));
    orv::headless::MouseUp();
    Run();
    EXPECT_FALSE(Editing()->IsEditing());
  }
}

// Keys typed in an open editor that belong to the grid: Ctrl+Delete deletes the record, Enter
// with GoToNextCellOnEnter writes the value and opens the editor on the next cell, and with
// editors always shown Enter and Escape leave an editor open on the cell.
TEST_F(GridEditingTest, TheGridsKeysTypedInAnOpenEditorActOnTheGrid) {
  FillTowns(5);
  View->GetOptionsData()->SetDeletingConfirmation(false);
  Layout();
  {
    SCOPED_TRACE("Ctrl+Delete");
    OpenEditor(City);
    Type("Клин");
    orv::headless::PressKey(VK_DELETE, false, true);
    Run();
    EXPECT_EQ(DC()->GetRecordCount(), 4);
    EXPECT_FALSE(Editing()->IsEditing());
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "Санкт-Петербург"_a);
  }
  {
    SCOPED_TRACE("Enter with GoToNextCellOnEnter");
    View->GetOptionsBehavior()->SetGoToNextCellOnEnter(true);
    OpenEditor(Country);
    TextEdit()->SelectAll();
    Type("Франция");
    Press(VK_RETURN);
    EXPECT_EQ(VarToStr(DC()->GetValue(0, Country->GetIndex())), "Франция"_a);
    ASSERT_TRUE(Editing()->IsEditing());
    EXPECT_EQ(Editing()->GetEditingItem(), City);
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
    ASSERT_NE(TextEdit(), nullptr);
    EXPECT_EQ(TextEdit()->GetTextProperty(), "Санкт-Петербург"_a);
    EXPECT_TRUE(TextEdit()->IsFocused());
    Press(VK_ESCAPE);
    View->GetOptionsBehavior()->SetGoToNextCellOnEnter(false);
  }
  {
    SCOPED_TRACE("Enter and Escape with editors always shown");
    Ctrl()->SetFocusedItem(Country);
    ShowWithEditorAlwaysOn(City);
    ASSERT_TRUE(Editing()->IsEditing());
    TextEdit()->SelectAll();
    Type("Тверь");
    Press(VK_RETURN);
    View->GetSite()->Repaint();
    Run();
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "Тверь"_a);
    ASSERT_TRUE(Editing()->IsEditing());
    ASSERT_NE(TextEdit(), nullptr);
    EXPECT_TRUE(TextEdit()->IsFocused());
    Type("Клин");
    Press(VK_ESCAPE);
    View->GetSite()->Repaint();
    Run();
    ASSERT_TRUE(Editing()->IsEditing());
    ASSERT_NE(TextEdit(), nullptr);
    EXPECT_EQ(TextEdit()->GetTextProperty(), "Тверь"_a);
    EXPECT_TRUE(TextEdit()->IsFocused());
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "Тверь"_a);
  }
}

// The view's editing events hear the editor through the user's keys: OnEditing may refuse the
// editor, OnInitEdit is told of the one that opens, OnEditKeyPress and OnEditKeyUp get what is
// typed, and a column's own properties keep hearing their change events while their editor is
// in the grid, once each and never for the value the record gives the editor.
TEST_F(GridEditingTest, TheViewsEditingEventsHearTheEditorThroughTheUsersKeys) {
  FillTowns(3);
  City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  TcxCustomEditProperties* own = City->GetPropertiesObject();
  ASSERT_NE(own, nullptr);
  struct TLog {
    Boolean Allow = false;
    std::vector<AnsiString> Events;
  } log;
  auto editing = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* item, Boolean& allow) {
    log.Events.push_back(item == City ? "editing City"_a : "editing other"_a);
    allow = log.Allow;
  };
  auto initEdit = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* item, TcxCustomEdit* edit) {
    // Told again each time the editor is placed anew over its cell: only the opening counts here.
    if (Editing()->IsEditPreparing()) log.Events.push_back(item == City && edit == Editing()->GetEdit() ? "init City"_a : "init other"_a);
  };
  auto keyPress = [&](TcxCustomGridTableView*, TcxCustomGridTableItem*, TcxCustomEdit*, char& key) {
    log.Events.push_back("press "_a + AnsiString(1, key));
  };
  auto keyUp = [&](TcxCustomGridTableView*, TcxCustomGridTableItem*, TcxCustomEdit*, Word& key, TShiftState) {
    if (key == 'Q') log.Events.push_back("up Q"_a);
  };
  auto change = [&](TObject*) { log.Events.push_back("change"_a); };
  auto valueChanged = [&](TObject*) { log.Events.push_back("value changed"_a); };
  View->SetOnEditing(TcxGridEditingEvent::Callable(editing));
  View->SetOnInitEdit(TcxGridInitEditEvent::Callable(initEdit));
  View->SetOnEditKeyPress(TcxGridEditKeyPressEvent::Callable(keyPress));
  View->SetOnEditKeyUp(TcxGridEditKeyEvent::Callable(keyUp));
  own->SetOnChange(TNotifyEvent::Callable(change));
  own->SetOnEditValueChanged(TNotifyEvent::Callable(valueChanged));
  Layout();
  View->GetSite()->SetFocus();
  Run();
  Ctrl()->SetFocusedRecordIndex(0);
  Ctrl()->SetFocusedItem(City);
  Run();
  log.Events.clear();
  Press(VK_F2);
  EXPECT_FALSE(Editing()->IsEditing()) << "OnEditing refused the editor";
  EXPECT_EQ(log.Events, (std::vector<AnsiString>{"editing City"_a}));
  log.Allow = true;
  log.Events.clear();
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(log.Events, (std::vector<AnsiString>{"editing City"_a, "init City"_a}));
  log.Events.clear();
  orv::headless::TypeText("q"_a);
  Run();
  Press(VK_RETURN);
  EXPECT_FALSE(Editing()->IsEditing());
  EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "q"_a);
  EXPECT_EQ(log.Events, (std::vector<AnsiString>{"press q"_a, "change"_a, "up Q"_a, "value changed"_a}));
  View->SetOnEditing(nullptr);
  View->SetOnInitEdit(nullptr);
  View->SetOnEditKeyPress(nullptr);
  View->SetOnEditKeyUp(nullptr);
  own->SetOnChange(TNotifyEvent());
  own->SetOnEditValueChanged(TNotifyEvent());
}

// With editors always shown, an editor whose column chooses the properties to edit per record
// is made anew on each record it comes to, with that record's properties.
TEST_F(GridEditingTest, AnAlwaysShownEditorTakesThePropertiesTheColumnChoosesForEachRecord) {
  FillTowns(3);
  auto* repository = new TcxEditRepository(Form.get());
  TcxEditRepositoryItem* masked = repository->CreateItem(TcxEditRepositoryMaskItem::StaticClass());
  auto perRecord = [&](TcxCustomGridTableItem*, TcxCustomGridRecord* record, TcxCustomEditProperties*& properties) {
    if (record && record->GetRecordIndex() == 1) properties = masked->GetProperties();
  };
  City->SetOnGetPropertiesForEdit(TcxGridGetPropertiesEvent::Callable(perRecord));
  ShowWithEditorAlwaysOn(City);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_FALSE(Editing()->GetEdit()->GetActiveProperties()->InheritsFrom(TcxMaskEditProperties::StaticClass()));
  Press(VK_DOWN);
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_TRUE(Editing()->GetEdit()->GetActiveProperties()->InheritsFrom(TcxMaskEditProperties::StaticClass()));
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Санкт-Петербург"_a);
  Press(VK_DOWN);
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_FALSE(Editing()->GetEdit()->GetActiveProperties()->InheritsFrom(TcxMaskEditProperties::StaticClass()));
  City->SetOnGetPropertiesForEdit(nullptr);
}

// A key typed in an editor whose cell was scrolled partly out of view brings the cell back into
// view, and the editor over it.
TEST_F(GridEditingTest, AKeyTypedInAnEditorScrolledOutOfSightBringsItsCellBack) {
  FillTowns(3);
  Grid->SetWidth(250);
  Layout();
  OpenEditor(City);
  const Integer rightEnd = Ctrl()->GetLeftPos();
  ASSERT_GT(rightEnd, 0);
  Ctrl()->SetLeftPos(0);
  Run();
  ASSERT_TRUE(Editing()->IsEditing());
  ASSERT_GE(Editing()->GetEdit()->GetLeft(), View->GetSite()->GetClientWidth());
  orv::headless::TypeText("Q"_a);
  Run();
  View->GetSite()->Repaint();
  Run();
  EXPECT_EQ(Ctrl()->GetLeftPos(), rightEnd);
  TcxGridTableDataCellViewInfo* cell = City->GetFocusedCellViewInfo();
  ASSERT_NE(cell, nullptr);
  TRect bounds;
  cell->GetEditorBounds(bounds);
  EXPECT_EQ(Editing()->GetEdit()->GetBoundsRect(), bounds);
  EXPECT_EQ(TextEdit()->GetTextProperty(), "Q"_a);
}

// A repository item whose properties an item's editor showed gets its own change events back
// once the editor closes: an editor elsewhere on the form that uses it tells its handlers again.
TEST_F(GridEditingTest, ARepositoryItemShownInTheGridsEditorKeepsItsOwnChangeEvents) {
  FillTowns(3);
  auto* repository = new TcxEditRepository(Form.get());
  TcxEditRepositoryItem* shared = repository->CreateItem(TcxEditRepositoryMaskItem::StaticClass());
  Integer changes = 0;
  Integer valueChanges = 0;
  auto change = [&](TObject*) { ++changes; };
  auto valueChanged = [&](TObject*) { ++valueChanges; };
  shared->GetProperties()->SetOnChange(TNotifyEvent::Callable(change));
  shared->GetProperties()->SetOnEditValueChanged(TNotifyEvent::Callable(valueChanged));
  City->SetPropertiesClass(TcxMaskEditProperties::StaticClass());
  City->SetRepositoryItem(shared);
  auto* other = new TcxMaskEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(670, 40, 80, 20);
  other->SetRepositoryItem(shared);
  Layout();
  OpenEditor(City);
  ASSERT_EQ(Editing()->GetEdit()->GetActiveProperties(), shared->GetProperties());
  Type("Клин");
  Press(VK_ESCAPE);
  ASSERT_FALSE(Editing()->IsEditing());
  changes = 0;
  valueChanges = 0;
  other->SetFocus();
  Run();
  orv::headless::TypeText("ab"_a);
  Run();
  View->GetSite()->SetFocus();
  Run();
  EXPECT_GT(changes, 0);
  EXPECT_GT(valueChanges, 0);
  shared->GetProperties()->SetOnChange(TNotifyEvent());
  shared->GetProperties()->SetOnEditValueChanged(TNotifyEvent());
}

// A cell of a letter-range mask column keeps showing the capitals an upper-case editor posted
// after the program turns the column's character case back to normal, and editing the cell goes
// on behind them. The cell went empty and the next text typed replaced the posted letters.
TEST_F(GridEditingTest, ALetterRangeMaskCellKeepsThePostedCapitalsThroughACaseChange) {
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    SCOPED_TRACE(kind == emkRegExpr ? "plain" : "extended");
    FillTowns(3);
    City->SetPropertiesClass(TcxMaskEditProperties::StaticClass());
    auto* properties = static_cast<TcxMaskEditProperties*>(City->GetPropertiesObject());
    properties->SetMaskKind(kind);
    properties->SetEditMask("[a-z]+");
    properties->SetCharCase(ecUpperCase);
    Layout();
    auto shown = [&] {
      auto* text = dynamic_cast<TcxCustomTextEditViewInfo*>(Row(0)->Cell(City->GetVisibleIndex())->GetEditViewInfo());
      return text ? text->ShownText : AnsiString("<no text>");
    };
    OpenEditor(City);
    Type("ab");
    Press(VK_RETURN);
    ASSERT_FALSE(Editing()->IsEditing());
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "AB");
    EXPECT_EQ(shown(), "AB");

    properties->SetCharCase(ecNormal);
    Run();
    EXPECT_EQ(shown(), "ab");
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "AB");

    OpenEditor(City);
    Press(VK_END);
    Type("c");
    Press(VK_RETURN);
    ASSERT_FALSE(Editing()->IsEditing());
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City->GetIndex())), "abc");
    EXPECT_EQ(shown(), "abc");
    City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  }
}

}  // namespace
}  // namespace grid_table_view_test
