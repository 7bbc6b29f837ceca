// A filterable component of three items (COUNTRY and CITY texts, LAT a number) with criteria of
// its own, and a headless form holding a filter control linked to it, in the test font.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/data/cxFilter.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxTextEdit.h"
#include "components/filtercontrol/cxFilterControl.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace fc_test {

using orv::test::Owned;

// Gives filter control tests a small data source and the means to drive and inspect the control.
// TTestFilterLink offers the items through IcxFilterControl, and its criteria create conditions
// that read captions and record values back from those items. The fixture puts link and control on
// a headless form; tests send keys and clicks, then compare the criteria as text or the window
// with a stored image. The form owns link and control, and the link owns the items, the shared
// properties and the criteria.
class TTestFilterItem : public TObject {
  ORV_CLASS(TTestFilterItem, TObject)
 public:
  TTestFilterItem(AnsiString caption, AnsiString name, Integer id, TcxValueTypeClass valueType)
      : Caption(std::move(caption)), Name(std::move(name)), ID(id), ValueType(valueType) {}
  AnsiString Caption;
  AnsiString Name;
  Integer ID;
  TcxValueTypeClass ValueType;
  // The item's value in each record a criteria is evaluated on; none by default.
  std::vector<Variant> Values;
};

class TTestFilterLink;

// Reaches its data through the linked item. A link that is nullptr or of another class yields Null
// or an empty text instead of failing.
class TTestLinkCondition : public TcxFilterCriteriaItem {
  ORV_CLASS(TTestLinkCondition, TcxFilterCriteriaItem)
 public:
  using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
  // A record index outside Values gives Null: with two values stored, record 2 reads as blank.
  void GetDataValue(Integer recordIndex, Variant& value) override {
    auto* item = dynamic_cast<TTestFilterItem*>(GetLinkedItem());
    if (item && recordIndex >= 0 && std::size_t(recordIndex) < item->Values.size())
      value = item->Values[std::size_t(recordIndex)];
    else
      value = Null();
  }
  AnsiString GetFieldCaption() override {
    auto* item = dynamic_cast<TTestFilterItem*>(GetLinkedItem());
    return item ? item->Caption : AnsiString();
  }
  AnsiString GetFieldName() override {
    auto* item = dynamic_cast<TTestFilterItem*>(GetLinkedItem());
    return item ? item->Name : AnsiString();
  }
};

// Translates between items and their IDs or names in both directions. It borrows the link's vector
// by pointer, so the vector must outlive it and later additions are found too.
class TTestLinkCriteria : public TcxFilterCriteria {
  ORV_CLASS(TTestLinkCriteria, TcxFilterCriteria)
 public:
  explicit TTestLinkCriteria(std::vector<TTestFilterItem*>* items) : FItems(items) {
    SetStreamVersion(kDefaultFilterStreamVersion);
  }
  Integer GetIDByItemLink(TObject* link) override {
    auto* item = dynamic_cast<TTestFilterItem*>(link);
    // The items use IDs 1 to 3, so -1 can't be mistaken for one of them.
    return item ? item->ID : -1;
  }
  AnsiString GetNameByItemLink(TObject* link) override {
    auto* item = dynamic_cast<TTestFilterItem*>(link);
    return item ? item->Name : AnsiString();
  }
  TObject* GetItemLinkByID(Integer id) override {
    for (TTestFilterItem* item : *FItems)
      if (item->ID == id) return item;
    return nullptr;
  }
  // Ignores case, so "city" finds CITY; an unknown name gives nullptr.
  TObject* GetItemLinkByName(const AnsiString& name) override {
    for (TTestFilterItem* item : *FItems)
      if (SameText(item->Name, name)) return item;
    return nullptr;
  }
  // Makes the criteria build TTestLinkCondition objects, without which the items' Values would not
  // be consulted.
  TcxFilterCriteriaItemClass GetItemClass() override { return TTestLinkCondition::StaticClass(); }

 private:
  std::vector<TTestFilterItem*>* FItems;
};

class TTestFilterLink : public TComponent, public IcxFilterControl {
  ORV_CLASS(TTestFilterLink, TComponent)
 public:
  explicit TTestFilterLink(TComponent* owner) : TComponent(owner) {
    // IDs start at 1 while indexes start at 0, so a test that mixes them up gets a different item.
    Items.push_back(new TTestFilterItem("COUNTRY", "COUNTRY", 1, TcxStringValueType::StaticClass()));
    Items.push_back(new TTestFilterItem("CITY", "CITY", 2, TcxStringValueType::StaticClass()));
    Items.push_back(new TTestFilterItem("LAT", "LAT", 3, TcxFloatValueType::StaticClass()));
    Properties = new TcxTextEditProperties(nullptr);
    Criteria = new TTestLinkCriteria(&Items);
  }
  // The criteria go first, because their conditions hold links to the items freed last.
  ~TTestFilterLink() override {
    orv::Free(Criteria);
    orv::Free(Properties);
    for (TTestFilterItem* item : Items) orv::Free(item);
  }
  // This and the other index methods don't check the range; callers stay within 0 to GetCount() -
  // 1.
  AnsiString GetCaption(Integer index) override { return Items[std::size_t(index)]->Caption; }
  Integer GetCount() override { return Integer(Items.size()); }
  TcxFilterCriteria* GetCriteria() override { return Criteria; }
  TObject* GetItemLink(Integer index) override { return Items[std::size_t(index)]; }
  Integer GetItemLinkID(Integer index) override { return Items[std::size_t(index)]->ID; }
  AnsiString GetItemLinkName(Integer index) override { return Items[std::size_t(index)]->Name; }
  AnsiString GetFieldName(Integer index) override { return Items[std::size_t(index)]->Name; }
  TcxCustomEditProperties* GetProperties(Integer index) override {
    // ItemProperties has three slots, one per item, so a fourth item needs a larger array.
    TcxCustomEditProperties* own = ItemProperties[std::size_t(index)];
    return own ? own : Properties;
  }
  TcxValueTypeClass GetValueType(Integer index) override { return Items[std::size_t(index)]->ValueType; }

  std::vector<TTestFilterItem*> Items;
  TcxTextEditProperties* Properties;
  // An item's own editor properties (not owned), else Properties.
  TcxCustomEditProperties* ItemProperties[3] = {};
  TTestLinkCriteria* Criteria;
};

// Records the messages of the errors that reach the application's exception handler.
class TErrorLog : public TObject {
  ORV_CLASS(TErrorLog, TObject)
 public:
  TErrorLog() = default;
  // Keeps just the message text, in order of arrival, since the exception object isn't the log's
  // to keep.
  void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  std::vector<AnsiString> Messages;
};

class FilterControlTest : public orv::test::HeadlessFormTest {
 protected:
  FilterControlTest() : HeadlessFormTest({100, 100, 420, 220}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Link = new TTestFilterLink(Form.get());
    Control = new TcxFilterControl(Form.get());
    Control->SetParent(Form.get());
    Control->SetBounds(0, 0, 420, 220);
    // A fixed face and height keep text widths, and with them the golden images, independent of
    // the default font.
    Control->GetFont()->SetName(orv::kTestFontFace);
    Control->GetFont()->SetHeight(-11);
    // Comes last, so the control already has its parent, size and font when it gets its data.
    Control->SetLinkComponent(Link);
  }

  TTestFilterItem* Item(Integer index) const { return Link->Items[std::size_t(index)]; }
  TcxCustomRowViewInfo* Row(Integer index) const { return Control->GetRow(index); }
  // Gives nullptr for a row that is not a condition, such as a group row, so tests should check it
  // before use.
  TcxConditionViewInfo* Condition(Integer index) const {
    return dynamic_cast<TcxConditionViewInfo*>(Control->GetRow(index));
  }
  static void Key(int vk, bool shift = false, bool ctrl = false) {
    // Run follows each simulated input so that its effects are in place when the test looks.
    orv::headless::PressKey(vk, shift, ctrl);
    Run();
  }
  static void Type(const AnsiString& text) {
    orv::headless::TypeText(text);
    Run();
  }
  void ClickAt(const TRect& r) {
    // Takes a rectangle in client coordinates and clicks its centre, converted to screen
    // coordinates.
    const TPoint p = Control->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    // Moves the clock on so that two calls in a row count as two clicks and not as a double click.
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  // The chooser's list is open: picks the entry with the text by keyboard (Down moves through
  // the list from the current entry, Enter accepts).
  void PickInChooser(const AnsiString& text) {
    // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(Control->GetChooser()->HasOpenPopup());
    TStrings* items = Control->GetChooser()->GetProperties()->GetItems();
    const Integer target = items->IndexOf(text);
    ASSERT_GE(target, 0) << text;
    const Integer current = Control->GetChooser()->GetItemIndexProperty();
    // At most one of the two loops runs. From entry 1 to entry 4 it presses Down three times, from
    // 4 to 1 Up three times; with nothing selected (-1) it takes one extra Down.
    for (Integer i = current; i < target; ++i) Key(VK_DOWN);
    for (Integer i = current; i > target; --i) Key(VK_UP);
    Key(VK_RETURN);
  }
  // A text of the criteria that names items, operators, values and groups.
  static std::string Describe(TcxFilterCriteriaItemList* group) {
    // Indexed by the group's operator value, so the order must match that enumeration.
    static const char* const ops[] = {"AND", "OR", "NOT AND", "NOT OR"};
    // Builds the text recursively, with operators as their numeric codes: a CITY equal to A beside
    // a pair on LAT gives "AND(CITY 0 A, OR(LAT 2 5, LAT 4 10))".
    std::string s = std::string(ops[group->GetBoolOperator()]) + "(";
    for (Integer i = 0; i < group->GetCount(); ++i) {
      if (i) s += ", ";
      TcxCustomFilterCriteriaItem* item = group->GetItem(i);
      if (item->IsGroup()) {
        s += Describe(static_cast<TcxFilterCriteriaItemList*>(item));
      } else {
        auto* c = static_cast<TcxFilterCriteriaItem*>(item);
        auto* link = dynamic_cast<TTestFilterItem*>(c->GetLinkedItem());
        // An unknown link prints as "?" and a Null value as "null", whatever display text the
        // condition carries.
        s += orv::AnsiToUtf8(link ? link->Name : AnsiString("?")) + " " + std::to_string(c->GetOperatorCode()) + " " +
             orv::AnsiToUtf8(VarIsNull(c->GetValue()) ? AnsiString("null") : c->GetDisplayValue());
      }
    }
    return s + ")";
  }
  // Returns a result instead of asserting, so the caller's EXPECT_TRUE reports its own place along
  // with the comparison's message.
  static ::testing::AssertionResult Golden(TWinControl* c, const std::string& name) {
    const orv::TImageCheck check =
        orv::MatchGoldenImage(orv::headless::CaptureWindow(c->GetHandle()),
                              std::string(ORV_SOURCE_DIR) + "/components/filtercontrol/tests/golden/" + name);
    if (check) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << check.Message;
  }

  // Gives item `index` editor properties owned by the test; the control goes before them, and the
  // item lets go of them, when the returned guard ends.
  struct TItemPropertiesGuard {
    // A reference to the fixture's pointer, so clearing it here clears the fixture's Control as
    // well.
    TcxFilterControl*& Control;
    TTestFilterLink* Link;
    Integer Index;
    // Declare the properties before the guard in a test: locals are destroyed in reverse order, so
    // the control is gone before its properties are.
    ~TItemPropertiesGuard() {
      orv::Free(Control);
      Control = nullptr;
      Link->ItemProperties[std::size_t(Index)] = nullptr;
    }
  };
  // Ignoring the result would end the guard at once and free the control before the test has used
  // it.
  [[nodiscard]] TItemPropertiesGuard UseItemProperties(Integer index, TcxCustomEditProperties* properties) {
    Link->ItemProperties[std::size_t(index)] = properties;
    return TItemPropertiesGuard{Control, Link, index};
  }

  TTestFilterLink* Link = nullptr;
  TcxFilterControl* Control = nullptr;
};

}  // namespace fc_test
