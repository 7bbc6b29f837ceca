// The radio group: the item index as edit value, values matched by item value or caption,
// column layout and arrow-key moves between the buttons, clicks, and a golden image.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "components/editors-more/cxRadioGroup.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxFilterControlUtils.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Backend.h"

using namespace edmore_test;

namespace {

class TGroupEvents : public TObject {
 public:
  void Change(TObject*) { ++Changes; }
  void Click(TObject*) { ++Clicks; }
  int Changes = 0;
  int Clicks = 0;
};

// What reached the group's own mouse, key and drag events.
class TGroupInput : public TObject {
 public:
  void MouseDown(TObject*, TMouseButton, TShiftState, Integer x, Integer y) { Downs.push_back(TPoint{x, y}); }
  void MouseUp(TObject*, TMouseButton, TShiftState, Integer x, Integer y) { Ups.push_back(TPoint{x, y}); }
  void KeyPress(TObject*, char& key) { Chars.push_back(key); }
  void KeyUp(TObject*, Word& key, TShiftState) { KeyUps.push_back(key); }
  void DragOver(TObject*, TObject*, Integer x, Integer y, TDragState, bool& accept) {
    Overs.push_back(TPoint{x, y});
    accept = true;
  }
  void DragDrop(TObject*, TObject*, Integer x, Integer y) { Drops.push_back(TPoint{x, y}); }
  std::vector<TPoint> Downs, Ups, Overs, Drops;
  std::vector<char> Chars;
  std::vector<Word> KeyUps;
};

class RadioGroupTest : public FormTest {
 protected:
  TcxRadioGroup* Add(std::initializer_list<const char*> captions, Integer columns = 1, Integer w = 200,
                     Integer h = 100) {
    auto* g = new TcxRadioGroup(Form.get());
    g->SetParent(Form.get());
    g->SetBounds(10, 10, w, h);
    g->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    g->GetStyle()->GetFont()->SetHeight(-8);
    g->SetCaption("Group");
    for (const char* c : captions) g->GetProperties()->GetRadioItems()->Add()->SetCaption(c);
    g->GetProperties()->SetColumns(columns);
    g->GetProperties()->SetOnChange(TNotifyEvent(&Events, &TGroupEvents::Change));
    g->SetOnClick(TNotifyEvent(&Events, &TGroupEvents::Click));
    return g;
  }
  TGroupEvents Events;
};

}  // namespace

TEST_F(RadioGroupTest, ItemIndexIsKeptAsTheEditValue) {
  TcxRadioGroup* g = Add({"A", "B", "C"});
  Show();
  EXPECT_EQ(g->GetButtonCount(), 3);
  EXPECT_EQ(g->GetItemIndex(), -1);
  EXPECT_TRUE(VarIsNull(g->GetEditValueProperty()));
  g->SetItemIndex(1);
  EXPECT_EQ(VarToStr(g->GetEditValueProperty()), "B") << "an item without value gives its caption";
  EXPECT_TRUE(g->GetRadioButton(1)->GetChecked());
  EXPECT_EQ(Events.Changes, 1);
  g->SetItemIndex(1);
  EXPECT_EQ(Events.Changes, 1) << "the same index fires nothing";
  g->SetEditValueProperty(Variant(AnsiString("C")));
  EXPECT_EQ(g->GetItemIndex(), 2);
  EXPECT_FALSE(g->GetRadioButton(1)->GetChecked());
  g->SetItemIndex(5);
  EXPECT_EQ(g->GetItemIndex(), 2) << "clamped to the last item";
  g->GetProperties()->SetDefaultCaption("none");
  g->SetEditValueProperty(Variant(AnsiString("Z")));
  EXPECT_EQ(g->GetItemIndex(), -1);
  AnsiString text;
  g->GetProperties()->EditValueToDisplayText(Variant(AnsiString("Z")), text);
  EXPECT_EQ(text, "none");
  g->Clear();
  EXPECT_TRUE(VarIsNull(g->GetEditValueProperty()));
}

TEST_F(RadioGroupTest, ValuesMatchTheFirstItemWithThatValue) {
  std::unique_ptr<TcxRadioGroupProperties, orv::FreeDeleter> p(new TcxRadioGroupProperties(nullptr));
  p->GetRadioItems()->Add()->SetCaption("B");
  p->GetRadioItems()->Add()->SetValue(Variant(20));
  p->GetRadioItems()->Add()->SetValue(Variant(20));
  EXPECT_EQ(p->GetItemIndexByValue(Variant(AnsiString("B"))), 0);
  EXPECT_EQ(p->GetItemIndexByValue(Variant(AnsiString("b"))), -1) << "captions match case-sensitively";
  EXPECT_EQ(p->GetItemIndexByValue(Variant(20)), 1);
  EXPECT_EQ(p->GetItemIndexByValue(Null()), -1);
  std::unique_ptr<TcxCustomEditProperties, orv::FreeDeleter> sample(p->CreateEmptyCopy());
  auto* copy = static_cast<TcxRadioGroupProperties*>(sample.get());
  EXPECT_EQ(copy->GetItems()->GetCount(), 3);
  EXPECT_EQ(copy->GetColumns(), 3);
}

TEST_F(RadioGroupTest, ColumnsRowsAndArrowKeys) {
  TcxRadioGroup* g = Add({"0", "1", "2", "3", "4", "5", "6"}, 4, 240, 100);
  Show();
  EXPECT_EQ(g->GetProperties()->GetColumnCount(), 4);
  EXPECT_EQ(g->GetProperties()->GetRowCount(), 2);
  TcxButtonGroupViewInfo* info = g->GetGroupViewInfo();
  ASSERT_EQ(info->GetButtonCount(), 7);
  EXPECT_EQ(info->GetItemButton(5)->Column, 2);
  EXPECT_EQ(info->GetItemButton(6)->Row, 0);
  // Columns share the width and start at the same offset from each other.
  const Integer cw = info->GetButton(2)->Bounds.Left - info->GetButton(0)->Bounds.Left;
  EXPECT_EQ(info->GetButton(4)->Bounds.Left - info->GetButton(2)->Bounds.Left, cw);
  EXPECT_EQ(g->GetButton(3)->GetBoundsRect(), info->GetButton(3)->Bounds) << "the child buttons sit in their cells";
  g->SetItemIndex(6);
  g->GetRadioButton(6)->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(g->GetItemIndex(), 6) << "the last, shorter column has no row below";
  orv::headless::PressKey(VK_LEFT);
  Run();
  EXPECT_EQ(g->GetItemIndex(), 4);
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(g->GetItemIndex(), 5);
  orv::headless::PressKey(VK_RIGHT);
  Run();
  EXPECT_EQ(g->GetItemIndex(), 5) << "5 + 2 is not an item";
}

TEST_F(RadioGroupTest, AClickChecksTheButtonOnce) {
  TcxRadioGroup* g = Add({"North", "South"});
  Show();
  const TPoint p = g->GetButton(1)->ClientToScreen(TPoint{6, 6});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(g->GetItemIndex(), 1);
  EXPECT_EQ(VarToStr(g->GetEditValueProperty()), "South");
  EXPECT_EQ(Events.Changes, 1);
}

TEST_F(RadioGroupTest, GoldenGroupInOffice2003Look) {
  Form->SetBounds(100, 100, 220, 110);
  TcxRadioGroup* g = Add({"Geographic", "Ecliptic", "Both"}, 2, 200, 90);
  g->GetStyle()->GetFont()->SetName("Arial");
  g->GetStyle()->GetFont()->SetHeight(-11);
  g->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11);
  g->GetStyle()->SetBorderStyle(cbsOffice11);
  g->SetItemIndex(1);
  Show();
  ExpectGolden(Form.get(), "radiogroup-office11");
}

TEST_F(RadioGroupTest, FilterRowChoosesAnItemFromAFixedListOfTheCaptions) {
  std::unique_ptr<TcxRadioGroupProperties, orv::FreeDeleter> p(new TcxRadioGroupProperties(nullptr));
  p->GetRadioItems()->Add()->SetCaption("Low");
  auto* high = p->GetRadioItems()->Add();
  high->SetCaption("High");
  high->SetValue(Variant(20));
  p->SetDefaultValue(Variant(-1));
  p->SetDefaultCaption("None");
  const TcxCustomFilterEditHelper* helper =
      FilterEditsController()->FindFilterEditHelper(TcxRadioGroupProperties::StaticClass());
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->ClassName(), "TcxFilterRadioGroupHelper");
  EXPECT_EQ(helper->GetFilterEditorClass(), TcxComboBox::StaticClass());
  EXPECT_TRUE(helper->UsesDisplayText());
  TcxFilterControlOperators ops, extended;
  helper->GetSupportedOperators(p.get(), nullptr, ops, false);
  helper->GetSupportedOperators(p.get(), nullptr, extended, true);
  EXPECT_EQ(ops, (TcxFilterControlOperators{1, 2, 9, 10}));
  EXPECT_EQ(extended, (TcxFilterControlOperators{1, 2, 9, 10, 13, 14}));

  auto* combo = new TcxComboBox(Form.get());
  combo->SetParent(Form.get());
  helper->InitializeEdit(combo, p.get());
  EXPECT_EQ(combo->GetProperties()->GetDropDownListStyle(), lsFixedList);
  ASSERT_EQ(combo->GetProperties()->GetItems()->GetCount(), 2);
  EXPECT_EQ(combo->GetProperties()->GetItems()->Get(1), "High");
  struct Case {
    Variant set;
    Integer index;
    Variant value;
    const char* text;
  };
  const Case cases[] = {
      {Variant(20), 1, Variant(20), "High"},
      {Variant(AnsiString("Low")), 0, Null(), "Low"},
      {Variant(99), -1, Variant(-1), "None"},
  };
  for (const Case& c : cases) {
    helper->SetEditValue(combo, p.get(), c.set);
    EXPECT_EQ(combo->GetItemIndexProperty(), c.index) << c.text;
    AnsiString text;
    Variant value;
    helper->GetEditValueAndText(combo, p.get(), text, value);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(AreVariantsEqual(value, c.value)) << c.text;
  }
}

// The buttons cover the group: a click, a key and a drop on one of them are the group's, with
// points in the group's coordinates, and the click still checks the button.
TEST_F(RadioGroupTest, TheButtonsMouseKeyAndDragEventsReachTheGroup) {
  TcxRadioGroup* g = Add({"North", "South"});
  TGroupInput input;
  g->SetOnMouseDown(TMouseEvent(&input, &TGroupInput::MouseDown));
  g->SetOnMouseUp(TMouseEvent(&input, &TGroupInput::MouseUp));
  g->SetOnKeyPress(TKeyPressEvent(&input, &TGroupInput::KeyPress));
  g->SetOnKeyUp(TKeyEvent(&input, &TGroupInput::KeyUp));
  g->SetOnDragOver(TDragOverEvent(&input, &TGroupInput::DragOver));
  g->SetOnDragDrop(TDragDropEvent(&input, &TGroupInput::DragDrop));
  auto* source = new TPanel(Form.get());
  source->SetParent(Form.get());
  source->SetBounds(220, 10, 60, 30);
  Show();
  TWinControl* south = g->GetButton(1);
  const TPoint inGroup{south->GetLeft() + 7, south->GetTop() + 5};
  const TPoint p = south->ClientToScreen(TPoint{7, 5});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(input.Downs.size(), 1u);
  EXPECT_EQ(input.Downs[0], inGroup);
  ASSERT_EQ(input.Ups.size(), 1u);
  EXPECT_EQ(input.Ups[0], inGroup);
  EXPECT_EQ(g->GetItemIndex(), 1);
  EXPECT_TRUE(south->Focused()) << "the group leaves the focus on the clicked button";

  orv::headless::TypeUtf8("x");
  Run();
  EXPECT_EQ(input.Chars, std::vector<char>{'x'});
  orv::headless::PressKey(VK_F5);
  Run();
  EXPECT_EQ(input.KeyUps, std::vector<Word>{VK_F5});

  const TPoint start = source->ClientToScreen(TPoint{10, 10});
  orv::headless::MouseMove(start.X, start.Y);
  orv::headless::MouseDown();
  Run();
  source->BeginDrag(true);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_FALSE(input.Overs.empty());
  EXPECT_EQ(input.Overs.back(), inGroup);
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(input.Drops.size(), 1u);
  EXPECT_EQ(input.Drops[0], inGroup);
}

// Taking one item out (or adding one) changes only that item's button: the checked item stays
// checked on its own button and nothing fires.
TEST_F(RadioGroupTest, AddingOrDeletingAnItemKeepsTheCheckedButton) {
  TcxRadioGroup* g = Add({"A", "B", "C"});
  Show();
  g->SetItemIndex(2);
  TWinControl* checked = g->GetButton(2);
  Events.Changes = 0;
  Events.Clicks = 0;
  g->GetProperties()->GetItems()->GetItem(0)->Free();
  Run();
  ASSERT_EQ(g->GetButtonCount(), 2);
  EXPECT_EQ(g->GetButton(1), checked) << "the deleted item's button went, not the last one";
  EXPECT_EQ(g->GetItemIndex(), 1);
  EXPECT_EQ(VarToStr(g->GetEditValueProperty()), "C");
  EXPECT_EQ(Events.Changes, 0);
  EXPECT_EQ(Events.Clicks, 0);
  g->GetProperties()->GetRadioItems()->Add()->SetCaption("D");
  Run();
  ASSERT_EQ(g->GetButtonCount(), 3);
  EXPECT_EQ(g->GetButton(1), checked);
  EXPECT_EQ(g->GetItemIndex(), 1);
  EXPECT_EQ(g->GetRadioButton(2)->GetCaption(), "D");
  EXPECT_EQ(Events.Changes, 0);
  // The checked item itself going leaves nothing checked.
  g->GetProperties()->GetItems()->GetItem(1)->Free();
  Run();
  ASSERT_EQ(g->GetButtonCount(), 2);
  EXPECT_EQ(g->GetItemIndex(), -1);
  EXPECT_TRUE(VarIsNull(g->GetEditValueProperty()));
  EXPECT_EQ(g->GetRadioButton(1)->GetCaption(), "D");
}

// An item inserted or moved before the chosen one leaves that item chosen, at its new place: the
// check and ItemIndex follow the value, which does not change.
TEST_F(RadioGroupTest, InsertingOrMovingItemsKeepsTheChosenItemChecked) {
  TcxRadioGroup* g = Add({"A", "B", "C"});
  Show();
  g->SetItemIndex(1);
  g->SetFocus();
  Run();
  Events.Changes = 0;
  Events.Clicks = 0;
  auto checkedCaption = [g] {
    const Integer i = g->GetCheckedButtonIndex();
    return i < 0 ? AnsiString() : g->GetRadioButton(i)->GetCaption();
  };
  static_cast<TcxRadioGroupItem*>(g->GetProperties()->GetRadioItems()->Insert(0))->SetCaption("Z");
  Run();
  ASSERT_EQ(g->GetButtonCount(), 4);
  EXPECT_EQ(checkedCaption(), "B");
  EXPECT_EQ(g->GetItemIndex(), 2);
  EXPECT_EQ(VarToStr(g->GetEditValueProperty()), "B");
  EXPECT_EQ(g->GetFocusedButtonIndex(), 2) << "the focus stays with the chosen item";
  g->GetProperties()->GetRadioItems()->GetItem(3)->SetIndex(0);
  Run();
  EXPECT_EQ(checkedCaption(), "B");
  EXPECT_EQ(g->GetItemIndex(), 3);
  EXPECT_EQ(VarToStr(g->GetEditValueProperty()), "B");
  EXPECT_EQ(Events.Changes, 0);
  EXPECT_EQ(Events.Clicks, 0);
  // The arrows go on from the chosen item's new place.
  EXPECT_EQ(g->GetFocusedButtonIndex(), 3);
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(VarToStr(g->GetEditValueProperty()), "A");
}

// A host (a grid row of automatic height) asks how tall a group is within a width: word-wrapped
// captions make every row as tall as the tallest wrapped caption, and a stand-alone group adds
// its caption band and frame around the rows.
TEST(cxRadioGroupSize, WrappedCaptionsAndTheCaptionBandMakeTheGroupTaller) {
  Owned<TcxRadioGroupProperties> p(new TcxRadioGroupProperties(nullptr));
  p->SetColumns(2);
  for (const char* caption : {"A caption long enough to wrap twice over", "Short", "Three", "Four"})
    p->GetItems()->Add()->SetCaption(caption);
  Owned<TcxEditStyle> style(new TcxEditStyle(nullptr, true));
  Owned<TcxScreenCanvas> canvas(new TcxScreenCanvas);
  auto height = [&](bool wordWrap, bool inPlace) {
    p->SetWordWrap(wordWrap);
    TcxEditSizeProperties limits;
    limits.Width = 160;
    return p->CalculateEditSize(canvas.get(), style.get(), inPlace, Variant(), limits).cy;
  };
  const Integer oneLine = height(false, true);
  const Integer wrapped = height(true, true);
  EXPECT_GE(wrapped, 2 * oneLine) << "two rows, each two lines or more";
  EXPECT_EQ(wrapped % 2, 0) << "both rows are as tall as the tallest";
  EXPECT_GT(height(true, false), wrapped) << "stand-alone: the caption band";

  // Captions that fit are not taller wrapped.
  p->GetItems()->GetItem(0)->SetCaption("One");
  EXPECT_EQ(height(true, true), height(false, true));
}

namespace {

class TGroupDrops : public TObject {
 public:
  void DragOver(TObject*, TObject*, Integer, Integer, TDragState, bool& accept) { accept = true; }
  // The dragged control (a drag object lives only as long as its drag).
  void DragDrop(TObject*, TObject* source, Integer, Integer) {
    if (auto* object = dynamic_cast<TBaseDragControlObject*>(source)) source = object->GetControl();
    Sources.push_back(source);
  }
  void MenuClick(TObject*) { ++MenuClicks; }
  std::vector<TObject*> Sources;
  int MenuClicks = 0;
};


// A popup menu whose one item, reached by Ctrl+K, counts its clicks in events.
TPopupMenu* MenuWithShortCutK(TComponent* owner, TGroupDrops& events) {
  auto* menu = new TPopupMenu(owner);
  auto* item = new TMenuItem(menu);
  item->SetShortCut(ShortCut('K', false, true, false));
  item->SetOnClick(TNotifyEvent(&events, &TGroupDrops::MenuClick));
  menu->GetItems()->Add(item);
  return menu;
}

}  // namespace

// Focusing the group, or activating it as a host does, puts the focus on the checked button
// (the first when none is checked), so that the arrow keys choose an item at once.
TEST_F(RadioGroupTest, FocusingTheGroupLetsTheArrowsChooseAtOnce) {
  TcxRadioGroup* g = Add({"A", "B", "C"});
  Show();
  g->SetItemIndex(0);
  g->SetFocus();
  Run();
  EXPECT_TRUE(g->GetButton(0)->Focused());
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(g->GetItemIndex(), 1);

  TcxRadioGroup* other = Add({"X", "Y"}, 1, 200, 80);
  other->SetTop(120);
  Run();
  TcxCustomEditData* data = nullptr;
  other->Activate(data);
  Run();
  EXPECT_TRUE(other->GetButton(0)->Focused()) << "no item checked: the first button";
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(other->GetItemIndex(), 1);
  delete data;
}

// The group's cursor and drag settings reach its item buttons, also when read from a form
// description before the buttons exist; a press on an item of a group dragged automatically
// drags the group.
TEST_F(RadioGroupTest, ItemsTakeTheGroupsCursorAndDragTheGroup) {
  TcxRadioGroup* g = Add({"North", "South"});
  g->SetCursor(crHandPoint);
  EXPECT_EQ(g->GetButton(0)->GetCursor(), crHandPoint);
  g->SetDragKind(dkDock);
  EXPECT_EQ(g->GetButton(1)->GetDragKind(), dkDock);
  g->SetDragKind(dkDrag);
  g->SetDragMode(dmAutomatic);
  EXPECT_EQ(g->GetButton(1)->GetDragMode(), dmAutomatic);

  TGroupDrops drops;
  auto* target = new TPanel(Form.get());
  target->SetParent(Form.get());
  target->SetBounds(230, 10, 60, 60);
  target->SetOnDragOver(TDragOverEvent(&drops, &TGroupDrops::DragOver));
  target->SetOnDragDrop(TDragDropEvent(&drops, &TGroupDrops::DragDrop));
  Show();
  const TPoint from = g->GetButton(1)->ClientToScreen(TPoint{7, 5});
  const TPoint to = target->ClientToScreen(TPoint{20, 20});
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(from.X + 10, from.Y);
  orv::headless::MouseMove(to.X, to.Y);
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(drops.Sources.size(), 1u);
  EXPECT_EQ(drops.Sources[0], g);

  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), "object GroupForm: TForm\n"
                                         "  object Group1: TcxRadioGroup\n"
                                         "    Cursor = crHandPoint\n"
                                         "    DragKind = dkDock\n"
                                         "    DragMode = dmAutomatic\n"
                                         "    Properties.Items = <\n"
                                         "      item\n"
                                         "        Caption = 'A'\n"
                                         "      end>\n"
                                         "  end\n"
                                         "end\n");
  auto* read = dynamic_cast<TcxRadioGroup*>(form->FindComponent("Group1"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetButtonCount(), 1);
  EXPECT_EQ(read->GetButton(0)->GetCursor(), crHandPoint);
  EXPECT_EQ(read->GetButton(0)->GetDragKind(), dkDock);
  EXPECT_EQ(read->GetButton(0)->GetDragMode(), dmAutomatic);
}

// The caption's accelerator enters the group at its chosen item; a group with no item chosen is
// not entered, as it is not by the Tab key, so the key chooses nothing.
TEST_F(RadioGroupTest, TheCaptionsAcceleratorEntersTheGroupAtItsChosenItemOnly) {
  TcxRadioGroup* g = Add({"North", "South", "East"});
  g->SetCaption("&Mode");
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 150, 60, 21);
  Show();
  struct Case {
    Integer index;
    bool entered;
  };
  for (const Case c : {Case{1, true}, Case{-1, false}}) {
    g->SetItemIndex(c.index);
    other->SetFocus();
    Run();
    orv::headless::PressKey('M', false, false, true);
    Run();
    EXPECT_EQ(g->GetItemIndex(), c.index) << c.index;
    if (c.entered)
      EXPECT_EQ(GetFocus(), g->GetButton(c.index)->GetHandle()) << c.index;
    else
      EXPECT_EQ(GetFocus(), other->GetHandle()) << c.index;
  }
}

// While an item has the focus, the shortcuts of the group's popup menu work.
TEST_F(RadioGroupTest, TheGroupsPopupMenuShortcutsWorkFromAnItem) {
  TcxRadioGroup* g = Add({"A", "B"});
  TGroupDrops events;
  TPopupMenu* menu = MenuWithShortCutK(Form.get(), events);
  g->SetPopupMenu(menu);
  Show();
  g->SetItemIndex(0);
  g->SetFocus();
  Run();
  ASSERT_TRUE(g->GetButton(0)->Focused());
  orv::headless::PressKey('K', false, true);
  Run();
  EXPECT_EQ(events.MenuClicks, 1);
}

// A stand-alone radio button runs the shortcuts of its own popup menu while it has the focus.
TEST_F(RadioGroupTest, ARadioButtonRunsItsPopupMenusShortcuts) {
  TGroupDrops events;
  TPopupMenu* menu = MenuWithShortCutK(Form.get(), events);
  auto* button = new TcxRadioButton(Form.get());
  button->SetParent(Form.get());
  button->SetBounds(10, 10, 100, 20);
  button->SetCaption("One");
  button->SetPopupMenu(menu);
  Show();
  button->SetFocus();
  Run();
  orv::headless::PressKey('K', false, true);
  Run();
  EXPECT_EQ(events.MenuClicks, 1);
}

namespace {

// A popup menu of the library's own kind, which a radio button's PopupMenu takes besides the
// platform's menus: it notes where it pops up and answers F10 as its shortcut.
class TRadioOwnPopup : public TComponent, public IcxPopupMenuSupport {
  ORV_CLASS(TRadioOwnPopup, TComponent)
 public:
  explicit TRadioOwnPopup(TComponent* owner) : TComponent(owner) {}
  Boolean IsShortCutKey(TMessage& message) override {
    if (message.WParam != VK_F10) return false;
    ++ShortCuts;
    return true;
  }
  void Popup(Integer x, Integer y) override { Points.push_back(TPoint{x, y}); }
  std::vector<TPoint> Points;
  int ShortCuts = 0;
};

}  // namespace

// A radio button read from a description with a menu of the library's own kind shows that menu
// on a right click and runs its shortcuts while focused.
TEST_F(RadioGroupTest, ARadioButtonTakesTheLibrarysOwnPopupMenu) {
  RegisterClass(TRadioOwnPopup::StaticClass());
  orv::ReadComponentFromText(Form.get(), "object RadioForm: TForm\n"
                                         "  object Own1: TRadioOwnPopup\n"
                                         "  end\n"
                                         "  object Radio1: TcxRadioButton\n"
                                         "    Left = 10\n"
                                         "    Top = 10\n"
                                         "    Width = 100\n"
                                         "    Height = 20\n"
                                         "    Caption = 'One'\n"
                                         "    PopupMenu = Own1\n"
                                         "  end\n"
                                         "end\n");
  auto* button = dynamic_cast<TcxRadioButton*>(Form->FindComponent("Radio1"));
  auto* own = dynamic_cast<TRadioOwnPopup*>(Form->FindComponent("Own1"));
  ASSERT_TRUE(button && own);
  ASSERT_EQ(button->GetPopupMenu(), own);
  Show();
  const TPoint at = button->ClientToScreen(TPoint{30, 10});
  orv::headless::Click(at.X, at.Y, 1);
  Run();
  ASSERT_EQ(own->Points.size(), 1u);
  EXPECT_EQ(own->Points[0], at);
  button->SetFocus();
  Run();
  orv::headless::PressKey(VK_F10);
  Run();
  EXPECT_EQ(own->ShortCuts, 1);
}

// A click handler that raises stops the click's step while the group holds back its change
// events: the group must not keep holding them, or no later choice would be told.
TEST_F(RadioGroupTest, AChoiceAfterAClickHandlerRaisedIsStillTold) {
  TcxRadioGroup* g = Add({"North", "South", "East"});
  TRefusingClick handler;
  g->SetOnClick(TNotifyEvent(&handler, &TRefusingClick::Click));
  g->GetProperties()->SetOnChange(TNotifyEvent(&handler, &TRefusingClick::Change));
  std::vector<AnsiString> errors;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
    errors.push_back(text);
    return IDOK;
  });
  Show();
  auto clickButton = [&](int index) {
    const TPoint p = g->GetButton(index)->ClientToScreen(TPoint{6, 6});
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown();
    orv::headless::MouseUp();
    Run();
  };
  clickButton(1);
  EXPECT_EQ(errors, std::vector<AnsiString>{"refused."});
  EXPECT_EQ(handler.Clicks, 1);
  EXPECT_EQ(handler.Changes, 0);
  handler.Refuse = false;
  clickButton(2);
  EXPECT_EQ(g->GetItemIndex(), 2);
  EXPECT_EQ(handler.Changes, 1);
}

namespace {

// A click handler that raises what it is given once.
class TRaisingClick : public TObject {
 public:
  void Click(TObject*) {
    ++Clicks;
    if (Raise) {
      auto raise = std::move(Raise);
      raise();
    }
  }
  std::function<void()> Raise;
  int Clicks = 0;
};

}  // namespace

// What a click handler raises is the application's to handle, whatever its kind: a silent abort
// shows nothing, another exception shows its message, and the next click on the same item is
// handled as usual.
TEST_F(RadioGroupTest, WhatAClickHandlerRaisesGoesToTheApplication) {
  struct TCase {
    const char* Name;
    std::function<void()> Raise;
    std::vector<AnsiString> Shown;
  };
  const TCase cases[] = {
      {"silent abort", [] { throw EAbort("aborted"); }, {}},
      {"other exception", [] { throw std::runtime_error("no room"); }, {"no room."}},
  };
  for (const TCase& c : cases) {
    TcxRadioGroup* g = Add({"North", "South", "East"});
    TRaisingClick handler;
    handler.Raise = c.Raise;
    g->SetOnClick(TNotifyEvent(&handler, &TRaisingClick::Click));
    std::vector<AnsiString> shown;
    orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
      shown.push_back(text);
      return IDOK;
    });
    Show();
    auto clickButton = [&](int index) {
      const TPoint p = g->GetButton(index)->ClientToScreen(TPoint{6, 6});
      orv::headless::MouseMove(p.X, p.Y);
      orv::headless::MouseDown();
      orv::headless::MouseUp();
      Run();
    };
    clickButton(1);
    EXPECT_EQ(shown, c.Shown) << c.Name;
    clickButton(2);
    clickButton(1);
    EXPECT_EQ(g->GetItemIndex(), 1) << c.Name << ": the item whose click raised is chosen again";
    EXPECT_EQ(handler.Clicks, 3) << c.Name;
    orv::SetMessageBoxHandler(nullptr);
    g->Free();
  }
}

namespace {

// A host's cell background for an in-place editor: one colour over the editor's bounds.
class TRadioCellBackground : public TObject {
 public:
  void Draw(TcxCustomEditViewInfo* sender, TcxCanvas* canvas, Boolean& handled) {
    handled = true;
    if (canvas) canvas->FillRectWithColor(sender->Bounds, clFuchsia);
  }
};

}  // namespace

// The buttons of an in-place group whose host draws the background show that background behind
// their glyphs and captions, as the group does between them.
TEST_F(RadioGroupTest, TheButtonsOfAnInplaceGroupShowTheHostsBackground) {
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  Owned<TcxRadioGroupProperties> properties(new TcxRadioGroupProperties(nullptr));
  properties->GetRadioItems()->Add()->SetCaption("A");
  properties->GetRadioItems()->Add()->SetCaption("B");
  properties->SetColumns(2);
  auto* group = dynamic_cast<TcxCustomRadioGroup*>(list->GetEdit(properties.get()));
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(group->IsInplace());
  TRadioCellBackground cell;
  group->SetParent(Form.get());
  group->SetBounds(10, 10, 160, 24);
  group->GetEditViewInfo()->SetDrawBackgroundHandler(TcxEditDrawBackgroundEvent(&cell, &TRadioCellBackground::Draw));
  group->SetVisible(true);
  Show();
  ASSERT_EQ(group->GetButtonCount(), 2);
  const COLORREF fuchsia = COLORREF(ColorToRGB(clFuchsia));
  for (Integer i = 0; i < 2; ++i) {
    TWinControl* button = group->GetButton(i);
    ASSERT_GT(button->GetWidth(), 20);
    EXPECT_EQ(Pixel(button, button->GetWidth() - 2, button->GetHeight() / 2), fuchsia) << "button " << i;
    EXPECT_EQ(Pixel(button, 0, 0), fuchsia) << "button " << i;
  }
}

// A group edited in place (a grid cell) writes its items in the font and colour its host gives
// it, those the cells around it are painted with, not in a default font of its own.
TEST_F(RadioGroupTest, AnInplaceGroupsButtonsWriteInTheFontTheHostGivesIt) {
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  Owned<TcxRadioGroupProperties> properties(new TcxRadioGroupProperties(nullptr));
  properties->GetRadioItems()->Add()->SetCaption("West");
  properties->GetRadioItems()->Add()->SetCaption("East");
  properties->SetColumns(2);
  auto* group = dynamic_cast<TcxCustomRadioGroup*>(list->GetEdit(properties.get()));
  ASSERT_NE(group, nullptr);
  group->GetStyle()->GetFont()->SetName("Arial");
  group->GetStyle()->GetFont()->SetHeight(-24);
  group->GetStyle()->SetTextColor(clRed);
  group->SetParent(Form.get());
  group->SetBounds(10, 10, 280, 40);
  group->SetVisible(true);
  Show();
  ASSERT_EQ(group->GetButtonCount(), 2);
  // The rows of the button holding the caption's red.
  const orv::TSurface s = orv::headless::CaptureWindow(group->GetButton(0)->GetHandle());
  int top = s.Height(), bottom = -1;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const std::uint32_t p = s.Pixel(x, y);
      if (RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == RGB(255, 0, 0)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  ASSERT_GE(bottom, 0) << "the caption is written in the style's text colour";
  EXPECT_GE(bottom - top + 1, 15) << "and in its 24-pixel font";
}

TEST_F(RadioGroupTest, ADisabledGroupsCaptionsAreShadowedNotEmbossed) {
  TcxRadioGroup* g = Add({"Alpha"});
  auto* single = new TcxRadioButton(Form.get());
  single->SetParent(Form.get());
  single->SetBounds(10, 150, 120, 20);
  single->GetFont()->SetName(orv::kTestFontFace);
  single->GetFont()->SetHeight(-8);
  single->SetCaption("Alpha");
  Show();
  g->SetEnabled(false);
  single->SetEnabled(false);
  Run();
  // The caption lies right of the glyph; count its two colours there.
  auto captionPixels = [](TWinControl* c, int sysColor) {
    const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 20; x < s.Width(); ++x) {
        const std::uint32_t p = s.Pixel(x, y);
        if (RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == GetSysColor(sysColor)) ++n;
      }
    return n;
  };
  TWinControl* button = g->GetButton(0);
  EXPECT_GT(captionPixels(button, COLOR_BTNSHADOW), 0);
  EXPECT_EQ(captionPixels(button, COLOR_BTNHIGHLIGHT), 0) << "a group's button is not embossed";
  EXPECT_GT(captionPixels(single, COLOR_BTNHIGHLIGHT), 0) << "a stand-alone button is";
}

// A radio button draws its glyph one pixel in from its left edge, a stand-alone group's buttons
// too, so that they line up with the group's painted copies (which move the glyph one pixel
// right); only the buttons of a group being edited in place start at the edge, as the glyphs the
// host paints in its cells do.
TEST_F(RadioGroupTest, OnlyAnInplaceGroupsButtonGlyphStartsAtItsLeftEdge) {
  TcxRadioGroup* g = Add({"Alpha"});
  auto* single = new TcxRadioButton(Form.get());
  single->SetParent(Form.get());
  single->SetBounds(10, 150, 120, 20);
  single->SetCaption("Alpha");
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  Owned<TcxRadioGroupProperties> properties(new TcxRadioGroupProperties(nullptr));
  properties->GetRadioItems()->Add()->SetCaption("Alpha");
  auto* inplace = dynamic_cast<TcxCustomRadioGroup*>(list->GetEdit(properties.get()));
  ASSERT_NE(inplace, nullptr);
  inplace->SetParent(Form.get());
  inplace->SetBounds(150, 10, 120, 24);
  inplace->SetVisible(true);
  Show();
  ASSERT_EQ(inplace->GetButtonCount(), 1);
  // The first column (from the left) holding anything but the button's background.
  auto firstDrawnColumn = [](TWinControl* c) {
    const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
    const std::uint32_t background = s.Pixel(s.Width() - 1, 0);
    for (int x = 0; x < s.Width(); ++x)
      for (int y = 0; y < s.Height(); ++y)
        if (s.Pixel(x, y) != background) return x;
    return -1;
  };
  EXPECT_EQ(firstDrawnColumn(single), 1);
  EXPECT_EQ(firstDrawnColumn(g->GetButton(0)), 1) << "a stand-alone group's button";
  EXPECT_EQ(firstDrawnColumn(inplace->GetButton(0)), 0) << "an in-place group's button";
}

// A group's buttons write their captions in the group's caption font and colour, as the
// group's own caption is: the group's text colour, its disabled style's colour when disabled,
// and never turned with a caption on the left or right side.
TEST_F(RadioGroupTest, AGroupsButtonsWriteInTheGroupsCaptionFont) {
  TcxRadioGroup* g = Add({"Alpha"});
  g->GetStyle()->SetTextColor(clRed);
  g->GetStyleDisabled()->SetTextColor(clGreen);
  Show();
  TWinControl* button = g->GetButton(0);
  EXPECT_GT(CountColor(button, RGB(255, 0, 0)), 10);
  g->SetAlignment(alLeftTop);
  Run();
  const int red = CountColor(button, RGB(255, 0, 0));
  EXPECT_GT(red, 10);
  // Unturned: the caption's pixels lie in one text line beside the glyph.
  const orv::TSurface s = orv::headless::CaptureWindow(button->GetHandle());
  int top = s.Height(), bottom = -1;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const std::uint32_t p = s.Pixel(x, y);
      if (RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == RGB(255, 0, 0)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  EXPECT_LE(bottom - top, 10) << "the caption is not turned";
  g->SetEnabled(false);
  Run();
  EXPECT_EQ(CountColor(button, RGB(255, 0, 0)), 0);
  EXPECT_GT(CountColor(button, RGB(0, 128, 0)), 10) << "a disabled group's buttons take its disabled style's colour";
}

// A click with ImmediatePost tells the change and then the new edit value, once each; Clear gives
// DefaultValue (checking its item when it matches one); a read-only group drops clicks and Space.
TEST_F(RadioGroupTest, ImmediatePostClicksClearAndReadOnlyClicks) {
  TcxRadioGroup* g = Add({"North", "South"});
  std::string order;
  auto change = [&](TObject*) { order += "C"; };
  auto evc = [&](TObject*) { order += "V"; };
  g->GetProperties()->SetOnChange(TNotifyEvent::Callable(change));
  g->GetProperties()->SetOnEditValueChanged(TNotifyEvent::Callable(evc));
  g->GetProperties()->SetImmediatePost(true);
  Show();
  const TPoint p = g->GetButton(1)->ClientToScreen(TPoint{6, 6});
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(g->GetItemIndex(), 1);
  EXPECT_EQ(order, "CV");
  g->GetProperties()->SetDefaultValue(Variant(AnsiString("North")));
  g->Clear();
  EXPECT_EQ(g->GetItemIndex(), 0);
  g->GetProperties()->SetDefaultValue(Variant(AnsiString("X")));
  g->Clear();
  EXPECT_EQ(g->GetItemIndex(), -1);
  EXPECT_EQ(VarToStr(g->GetEditValueProperty()), "X");
  EXPECT_FALSE(g->GetRadioButton(0)->GetChecked());
  EXPECT_FALSE(g->GetRadioButton(1)->GetChecked());
  g->GetProperties()->SetReadOnly(true);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(g->GetItemIndex(), -1);
  const TPoint q = g->GetButton(0)->ClientToScreen(TPoint{6, 6});
  orv::headless::Click(q.X, q.Y);
  Run();
  EXPECT_EQ(g->GetItemIndex(), -1);
  orv::headless::TypeText(" ");
  Run();
  EXPECT_EQ(g->GetItemIndex(), -1);
}

// An item without a value stands for its caption, the empty caption too: a group whose edit value
// is Null (nothing chosen, the default value) shows its item without caption and value checked.
TEST_F(RadioGroupTest, AnItemWithoutCaptionOrValueStandsForNull) {
  TcxRadioGroup* g = Add({"", "B"});
  Show();
  g->SetItemIndex(1);
  EXPECT_EQ(VarToStr(g->GetEditValueProperty()), "B");
  g->Clear();
  EXPECT_TRUE(VarIsNull(g->GetEditValueProperty()));
  EXPECT_EQ(g->GetItemIndex(), 0);
  EXPECT_TRUE(g->GetRadioButton(0)->GetChecked());
  g->SetEditValueProperty(Variant(AnsiString("B")));
  g->SetEditValueProperty(Null());
  EXPECT_EQ(g->GetItemIndex(), 0);
  AnsiString text = "?";
  g->GetProperties()->EditValueToDisplayText(Null(), text);
  EXPECT_EQ(text, "");
}
