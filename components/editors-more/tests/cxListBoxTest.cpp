// The list box container on the headless window system: the hosted native list and what the grid
// reads of it (items, index, hit test, item rectangle, messages), read-only through the data
// binding, Escape resetting the binding, owner drawing and the integral-height rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "components/editors-more/cxCheckListBox.h"
#include "components/editors-more/cxListBox.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/UserControls.h"
#include "platform/forms/Filer.h"

namespace {

using edmore_test::FormTest;
using edmore_test::Owned;

class TResettingBinding : public TcxDataBinding {
  ORV_CLASS(TResettingBinding, TcxDataBinding)
 public:
  using TcxDataBinding::TcxDataBinding;
  void Reset() override { ++Resets; }
  Variant GetStoredValue(TcxDataEditValueSource, Boolean) override { return Stored; }
  void SetStoredValue(TcxDataEditValueSource, const Variant& value) override { Stored = value; }
  int Resets = 0;
  Variant Stored;
};

class TBoundListBox : public TcxListBox {
  ORV_CLASS(TBoundListBox, TcxListBox)
 public:
  explicit TBoundListBox(TComponent* owner) : TcxListBox(owner) {}
  orv::ClassOf<TcxDataBinding> GetDataBindingClass() override { return TResettingBinding::StaticClass(); }
  TResettingBinding* Binding() { return static_cast<TResettingBinding*>(GetDataBinding()); }
};

class TListLog : public TObject {
 public:
  void Down(TObject*, TMouseButton, TShiftState shift, Integer, Integer y) {
    Downs.push_back(y);
    if (shift.Contains(ssDouble)) ++DoubleDowns;
  }
  void DblClick(TObject*) { ++DblClicks; }
  void Draw(TcxListBox*, TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState) {
    Drawn.push_back(index);
    canvas->FillRect(rect, clRed);
  }
  std::vector<Integer> Downs;
  std::vector<Integer> Drawn;
  int DoubleDowns = 0;
  int DblClicks = 0;
};

class ListBoxTest : public FormTest {
 protected:
  TBoundListBox* Add(Integer count) {
    auto* list = new TBoundListBox(Form.get());
    list->SetParent(Form.get());
    list->SetLeft(10);
    list->SetTop(10);
    for (Integer i = 0; i < count; ++i) list->GetItems()->Add("Item " + IntToStr(i));
    return list;
  }
  static void ClickAt(TControl* c, const TPoint& p) {
    const TPoint s = c->ClientToScreen(p);
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(s.X, s.Y);
    Run();
  }
  TListLog Log;
};

TEST_F(ListBoxTest, TheContainerAnswersForItsNativeList) {
  TBoundListBox* list = Add(20);
  EXPECT_EQ(list->GetWidth(), 121);
  EXPECT_EQ(list->GetHeight(), 97);
  Show();
  EXPECT_EQ(list->GetInnerListBox()->GetParent(), list);
  EXPECT_EQ(list->GetInnerControl(), list->GetInnerListBox());
  EXPECT_EQ(SendMessage(list->GetHandle(), LB_GETCOUNT, 0, 0), 20) << "list messages reach the inner list";
  list->SetItemIndex(3);
  EXPECT_EQ(list->GetInnerListBox()->GetItemIndex(), 3);
  // Item rectangles and hit tests are in the container's coordinates.
  const TRect r = list->ItemRect(2);
  const TRect inner = list->GetInnerListBox()->ItemRect(2);
  EXPECT_EQ(r.Left, inner.Left + list->GetInnerListBox()->GetLeft());
  EXPECT_EQ(r.Top, inner.Top + list->GetInnerListBox()->GetTop());
  EXPECT_EQ(list->ItemAtPos(TPoint{r.Left + 5, r.Top + 1}, true), 2);
  EXPECT_EQ(list->ItemAtPos(TPoint{r.Left + 5, list->GetHeight() + 50}, true), -1);
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
}

// A program may ask the list before its form is shown: the messages still reach the native list.
TEST_F(ListBoxTest, ListMessagesSentBeforeTheFormShowsReachTheInnerList) {
  // The very first thing a program does with a new list box may be such a message.
  auto* fresh = new TcxListBox(Form.get());
  fresh->SetParent(Form.get());
  EXPECT_EQ(fresh->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Town")), 0);
  EXPECT_EQ(fresh->GetCount(), 1);
  TBoundListBox* list = Add(20);
  EXPECT_EQ(list->Perform(LB_GETCOUNT, 0, 0), 20);
  EXPECT_EQ(list->Perform(LB_SETCURSEL, 4, 0), 4);
  EXPECT_EQ(list->GetItemIndex(), 4);
  Show();
  EXPECT_EQ(list->GetItemIndex(), 4);
  EXPECT_EQ(fresh->GetCount(), 1);
  EXPECT_EQ(fresh->GetItems()->Get(0), "Town");
}

TEST_F(ListBoxTest, ReadOnlyKeepsTheSelectionFromKeysTypingAndClicks) {
  TBoundListBox* list = Add(10);
  list->SetOnMouseDown(TMouseEvent(&Log, &TListLog::Down));
  Show();
  list->SetItemIndex(2);
  list->SetReadOnly(true);
  list->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN);
  orv::headless::PressKey(VK_END);
  orv::headless::TypeText("Item 7");
  Run();
  EXPECT_EQ(list->GetItemIndex(), 2);
  const TRect r = list->ItemRect(5);
  ClickAt(list, TPoint{r.Left + 5, r.Top + 2});
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(Log.Downs.size(), 1u) << "the press is still reported";
  EXPECT_TRUE(list->GetInnerListBox()->Focused());

  list->SetReadOnly(false);
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(list->GetItemIndex(), 3);
  ClickAt(list, TPoint{r.Left + 5, r.Top + 2});
  EXPECT_EQ(list->GetItemIndex(), 5);
}

// A double click on a read-only list selects nothing, and is still a double click to the program.
TEST_F(ListBoxTest, AReadOnlyListReportsADoubleClickWithoutSelecting) {
  TBoundListBox* list = Add(10);
  list->SetOnMouseDown(TMouseEvent(&Log, &TListLog::Down));
  list->SetOnDblClick(TNotifyEvent(&Log, &TListLog::DblClick));
  Show();
  list->SetItemIndex(2);
  list->SetReadOnly(true);
  const TRect r = list->ItemRect(5);
  const TPoint p = list->ClientToScreen(TPoint{r.Left + 5, r.Top + 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::DoubleClick(p.X, p.Y);
  Run();
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(Log.Downs.size(), 2u);
  EXPECT_EQ(Log.DoubleDowns, 1) << "the second press is reported as a double one";
  EXPECT_EQ(Log.DblClicks, 1);
}

TEST_F(ListBoxTest, EscapeResetsTheBindingAndTheSelectionFollowsTheBoundText) {
  TBoundListBox* list = Add(5);
  Show();
  list->SetFocus();
  Run();
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(list->Binding()->Resets, 1);

  list->Binding()->Stored = Variant("Item 4"_a);
  TStringList items;
  for (const char* s : {"Item 0", "Item 4", "Item 9"}) items.Add(s);
  list->SetItems(&items);
  EXPECT_EQ(list->GetItemIndex(), 1) << "setting the items refreshes the selection from the data";
  list->Binding()->Stored = Variant("None"_a);
  list->GetDataBinding()->DataChanged();
  EXPECT_EQ(list->GetItemIndex(), -1);
  list->SetItemIndex(2);
  list->StoreToData();
  EXPECT_EQ(VarToStr(list->Binding()->Stored), "Item 9");
}

TEST_F(ListBoxTest, OwnerDrawnItemsGoThroughOnDrawItem) {
  TBoundListBox* list = Add(3);
  list->SetListStyle(lbOwnerDrawFixed);
  list->SetItemHeight(15);
  list->SetOnDrawItem(TcxListBoxDrawItemEvent(&Log, &TListLog::Draw));
  Show();
  list->Invalidate();
  list->Update();
  Run();
  EXPECT_EQ(Log.Drawn.size() >= 3u, true);
  const TRect r = list->ItemRect(1);
  EXPECT_EQ(Pixel(list, r.Left + 3, r.Top + 3), RGB(255, 0, 0));
}

// A ScrollWidth wider than the list brings the list's own horizontal bar, which scrolls the
// native list sideways.
TEST_F(ListBoxTest, AScrollWidthWiderThanTheListScrollsItSideways) {
  TBoundListBox* list = Add(5);
  Show();
  TcxScrollBar* bar = list->GetInnerListBox()->GetHScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->GetVisible());
  list->SetScrollWidth(400);
  Run();
  EXPECT_EQ(list->GetScrollWidth(), 400);
  ASSERT_TRUE(bar->GetVisible());
  // A click on the bar's right arrow.
  const TPoint arrow = bar->ClientToScreen(TPoint{bar->GetWidth() - 3, bar->GetHeight() / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(arrow.X, arrow.Y);
  Run();
  EXPECT_GT(GetScrollPos(list->GetInnerListBox()->GetHandle(), SB_HORZ), 0);
  EXPECT_EQ(bar->GetPosition(), GetScrollPos(list->GetInnerListBox()->GetHandle(), SB_HORZ));
  list->SetScrollWidth(0);
  Run();
  EXPECT_FALSE(bar->GetVisible());
}

TEST_F(ListBoxTest, IntegralHeightCutsNoItem) {
  TBoundListBox* list = Add(30);
  list->SetListStyle(lbOwnerDrawFixed);
  list->SetItemHeight(13);
  Show();
  const TRect e = list->GetBorderExtent();
  list->SetIntegralHeight(true);
  for (Integer requested : {97, 100, 60, 200}) {
    SCOPED_TRACE(requested);
    list->SetHeight(requested);
    const Integer rows = list->GetHeight() - e.Top - e.Bottom;
    EXPECT_EQ(rows % 13, 0);
    EXPECT_LE(list->GetHeight(), requested);
    EXPECT_GT(list->GetHeight() + 13, requested);
  }
  list->SetAlign(alClient);
  Run();
  EXPECT_EQ(list->GetHeight(), Form->GetClientHeight()) << "a client-aligned list is not snapped";
}

}  // namespace

namespace {

// A form whose list box is a virtual list: its rows come from the form's handlers.
class TVirtualListForm : public TForm {
  ORV_CLASS(TVirtualListForm, TForm)
 public:
  explicit TVirtualListForm(TComponent* owner) : TForm(owner) {}
  void ListData(TWinControl*, Integer index, AnsiString& data) { data = AnsiString("Town ") + char('A' + index); }
  Integer ListDataFind(TWinControl*, const AnsiString& text) { return text == "Town C" ? 2 : -1; }
};

ORV_PUBLISH(TVirtualListForm) {
  p.Method("ListData", &TVirtualListForm::ListData);
  p.Method("ListDataFind", &TVirtualListForm::ListDataFind);
}

}  // namespace

// A list box described as a virtual list takes its rows and its searches from the form's
// handlers, and the list settings the description names reach the native list.
TEST(cxListBoxLoading, AVirtualListFromADescriptionAsksTheFormForItsRows) {
  orv::test::Owned<TVirtualListForm> form(new TVirtualListForm(nullptr));
  orv::ReadComponentFromText(form.get(),
                             "object VirtualListForm: TVirtualListForm\n"
                             "  object List1: TcxListBox\n"
                             "    AutoCompleteDelay = 250\n"
                             "    ExtendedSelect = False\n"
                             "    ListStyle = lbVirtual\n"
                             "    TabWidth = 12\n"
                             "    OnData = ListData\n"
                             "    OnDataFind = ListDataFind\n"
                             "  end\n"
                             "end\n");
  auto* list = dynamic_cast<TcxListBox*>(form->FindComponent("List1"));
  ASSERT_NE(list, nullptr);
  TcxInnerListBox* inner = list->GetInnerListBox();
  EXPECT_EQ(inner->GetStyle(), lbVirtual);
  EXPECT_EQ(inner->GetAutoCompleteDelay(), 250u);
  EXPECT_FALSE(inner->GetExtendedSelect());
  EXPECT_EQ(inner->GetTabWidth(), 12);
  inner->SetCount(3);
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItems()->Get(1), "Town B");
  EXPECT_EQ(list->GetItems()->IndexOf("Town C"), 2);
}

// A list box described on its own, not through its form, reads back into a new list box: the
// description holds the list's settings and items, not the native list hosted inside it (a
// nameless object of a class no description can make).
TEST(cxListBoxLoading, AListBoxDescribedOnItsOwnReadsBack) {
  Owned<TForm> listForm(new TForm(nullptr));
  auto* list = new TcxListBox(listForm.get());
  list->SetName("Towns");
  list->SetParent(listForm.get());
  list->GetItems()->Add("Avon");
  list->GetItems()->Add("Brent");
  list->SetColumns(2);
  Owned<TForm> checksForm(new TForm(nullptr));
  auto* checks = new TcxCheckListBox(checksForm.get());
  checks->SetName("Checks");
  checks->SetParent(checksForm.get());
  checks->GetItems()->Add()->SetText("Cray");
  checks->GetItems()->Add()->SetText("Dart");
  checks->GetItems()->GetItem(1)->SetState(cbsChecked);
  checks->SetAllowGrayed(true);
  for (TcxContainer* control : std::vector<TcxContainer*>{list, checks}) {
    const std::string text = orv::WriteComponentToText(control);
    EXPECT_EQ(text.find("  object "), std::string::npos) << text;
    Owned<TForm> other(new TForm(nullptr));
    TcxContainer* copy = nullptr;
    if (control == list)
      copy = new TcxListBox(other.get());
    else
      copy = new TcxCheckListBox(other.get());
    copy->SetParent(other.get());
    ASSERT_NO_THROW(orv::ReadComponentFromText(copy, text)) << text;
    EXPECT_EQ(copy->GetName(), control->GetName());
    EXPECT_EQ(orv::WriteComponentToText(copy), text);
  }
}

namespace {

class TListDrops : public TObject {
 public:
  void DragOver(TObject*, TObject*, Integer, Integer, TDragState, bool& accept) { accept = true; }
  // The dragged control (a drag object lives only as long as its drag).
  void DragDrop(TObject*, TObject* source, Integer, Integer) {
    if (auto* object = dynamic_cast<TBaseDragControlObject*>(source)) source = object->GetControl();
    Sources.push_back(source);
  }
  std::vector<TObject*> Sources;
};

// Drags from a point of the control onto the target with the left button held.
void DragWithTheMouse(TControl* from, const TPoint& point, TControl* onto) {
  const TPoint start = from->ClientToScreen(point);
  const TPoint end = onto->ClientToScreen(TPoint{20, 20});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(start.X, start.Y);
  orv::headless::MouseDown();
  Application->ProcessMessages();
  orv::headless::MouseMove(start.X + 10, start.Y);
  orv::headless::MouseMove(end.X, end.Y);
  Application->ProcessMessages();
  orv::headless::MouseUp();
  Application->ProcessMessages();
}

}  // namespace

// The drag and cursor settings a form description gives a list box reach the list it hosts, made
// after them: a press on an item of a list dragged automatically drags the list box.
TEST_F(ListBoxTest, ADescribedAutomaticDragStartsFromAnItem) {
  orv::ReadComponentFromText(Form.get(),
                             "object DragForm: TForm\n"
                             "  object List1: TcxListBox\n"
                             "    Left = 10\n"
                             "    Top = 10\n"
                             "    Cursor = crHandPoint\n"
                             "    DragMode = dmAutomatic\n"
                             "    Items.Strings = (\n"
                             "      'Avon'\n"
                             "      'Brent')\n"
                             "  end\n"
                             "end\n");
  auto* list = dynamic_cast<TcxListBox*>(Form->FindComponent("List1"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetInnerListBox()->GetCursor(), crHandPoint) << "the pointer over the items";
  TListDrops drops;
  auto* target = new TPanel(Form.get());
  target->SetParent(Form.get());
  target->SetBounds(200, 10, 60, 60);
  target->SetOnDragOver(TDragOverEvent(&drops, &TListDrops::DragOver));
  target->SetOnDragDrop(TDragDropEvent(&drops, &TListDrops::DragDrop));
  Show();
  const TRect item = list->ItemRect(1);
  DragWithTheMouse(list, TPoint{item.Left + 5, item.Top + 3}, target);
  ASSERT_EQ(drops.Sources.size(), 1u);
  EXPECT_EQ(drops.Sources[0], list);
}

namespace {

// A binding that acts on actions: it takes the one named "Taken" and counts all it is offered.
class TActingBinding : public TcxDataBinding {
  ORV_CLASS(TActingBinding, TcxDataBinding)
 public:
  using TcxDataBinding::TcxDataBinding;
  Boolean ExecuteAction(TBasicAction* action) override {
    Offered.push_back(action);
    return action->GetName() == "Taken";
  }
  std::vector<TBasicAction*> Offered;
};

class TActingListBox : public TcxListBox {
  ORV_CLASS(TActingListBox, TcxListBox)
 public:
  using TcxListBox::TcxListBox;
  orv::ClassOf<TcxDataBinding> GetDataBindingClass() override { return TActingBinding::StaticClass(); }
};

class TActingCheckListBox : public TcxCheckListBox {
  ORV_CLASS(TActingCheckListBox, TcxCheckListBox)
 public:
  using TcxCheckListBox::TcxCheckListBox;
  TcxCustomDataBindingClass GetDataBindingClass() override { return TActingBinding::StaticClass(); }
};

}  // namespace

// An action that nothing else handles, run by its shortcut while a list has the focus, is offered
// to the list's data binding, which answers whether it acted.
TEST_F(ListBoxTest, AnActionNothingElseHandlesGoesToTheFocusedListsBinding) {
  auto* plain = new TActingListBox(Form.get());
  plain->SetParent(Form.get());
  plain->GetItems()->Add("Avon");
  auto* checks = new TActingCheckListBox(Form.get());
  checks->SetParent(Form.get());
  checks->SetLeft(150);
  checks->GetItems()->Add()->SetText("Brent");
  auto* actions = new TActionList(Form.get());
  auto* taken = new TAction(Form.get());
  taken->SetName("Taken");
  taken->SetActionList(actions);
  taken->SetShortCut(TextToShortCut("Ctrl+K"));
  auto* left = new TAction(Form.get());
  left->SetName("Left");
  Show();
  for (TcxContainer* control : std::vector<TcxContainer*>{plain, checks}) {
    SCOPED_TRACE(control->ClassName());
    control->SetFocus();
    Run();
    auto* binding = dynamic_cast<TActingBinding*>(control == plain ? plain->GetDataBinding() : checks->GetDataBinding());
    ASSERT_NE(binding, nullptr);
    binding->Offered.clear();
    orv::headless::PressKey('K', false, true);
    Run();
    EXPECT_EQ(std::count(binding->Offered.begin(), binding->Offered.end(), taken), 1);
    binding->Offered.clear();
    EXPECT_FALSE(left->Execute()) << "the binding left it";
    EXPECT_GE(std::count(binding->Offered.begin(), binding->Offered.end(), left), 1);
  }
}
