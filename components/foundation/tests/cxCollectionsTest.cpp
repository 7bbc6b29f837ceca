/*
 * Exercises the foundation's lists, component collections and naming helpers through their public
 * calls. Ownership is measured with the file-level counters gMRUFreed and gItemsFreed, which the
 * test items' destructors raise, so a test zeroes or samples its counter just before the step it
 * measures. Change notices go to small log objects whose Changed method is bound as the event
 * handler, and the recorded pairs are then compared in order. The naming tests build a form with
 * named components and compare the names that result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/foundation/cxClasses.h"
#include "platform/runtime/Exceptions.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

using orv::test::Owned;

// ---- MRU lists ----

int gMRUFreed = 0;

class TTextMRUItem : public TcxMRUItem {
  // Equality goes by text, so two separate objects with the same text are duplicates to the list,
  // while the destructor count shows which calls free an item.
  ORV_CLASS(TTextMRUItem, TcxMRUItem)
 public:
  explicit TTextMRUItem(AnsiString text) : Text(std::move(text)) {}
  ~TTextMRUItem() override { ++gMRUFreed; }
  Boolean Equals(TcxMRUItem* item) override {
    // The cast is unchecked and holds because the tests push nothing but TTextMRUItem objects.
    return static_cast<TTextMRUItem*>(item)->Text == Text;
  }
  AnsiString Text;
};

// Reads from index 0, where the latest push lands, so the expected vectors list the newest text
// first.
std::vector<AnsiString> Texts(const TcxMRUItems& items) {
  std::vector<AnsiString> result;
  for (Integer i = 0; i < items.GetItemCount(); ++i)
    result.push_back(static_cast<TTextMRUItem*>(items.GetItemAt(i))->Text);
  return result;
}

TEST(TcxMRUItems, PushTrimAndMove) {
  gMRUFreed = 0;
  Owned<TcxMRUItems> items(new TcxMRUItems);
  EXPECT_EQ(items->GetMaxCount(), 0);
  // With room for two, the pushes give A, then B A, then C B; the oldest item falls off the end
  // and the list frees it.
  items->SetMaxCount(2);
  items->PushItem(new TTextMRUItem("A"));
  items->PushItem(new TTextMRUItem("B"));
  items->PushItem(new TTextMRUItem("C"));
  EXPECT_EQ(Texts(*items), (std::vector<AnsiString>{"C", "B"}));
  EXPECT_EQ(gMRUFreed, 1);  // A was trimmed
  // Equals matches the B already at index 1, so the list goes from C B to B C without growing. The
  // list takes over whatever is pushed, and a caller must not use the pointer of a pushed
  // duplicate afterwards.
  items->PushItem(new TTextMRUItem("B"));
  EXPECT_EQ(Texts(*items), (std::vector<AnsiString>{"B", "C"}));
  EXPECT_EQ(gMRUFreed, 2);  // the pushed duplicate was freed
  // Pushing an item the list already holds only moves it.
  items->PushItem(items->GetItemAt(1));
  EXPECT_EQ(Texts(*items), (std::vector<AnsiString>{"C", "B"}));
  EXPECT_EQ(gMRUFreed, 2);

  // A negative limit is stored as 0, and 0 means no limit: D and E bring the list to four items
  // and nothing is trimmed.
  items->SetMaxCount(-1);
  EXPECT_EQ(items->GetMaxCount(), 0);
  items->PushItem(new TTextMRUItem("D"));
  items->PushItem(new TTextMRUItem("E"));
  EXPECT_EQ(Texts(*items), (std::vector<AnsiString>{"E", "D", "C", "B"}));
  // Lowering the limit trims at once instead of waiting for the next push, and B, the item at the
  // end, goes.
  items->SetMaxCount(3);
  EXPECT_EQ(Texts(*items), (std::vector<AnsiString>{"E", "D", "C"}));
  items->DeleteItem(1);
  EXPECT_EQ(Texts(*items), (std::vector<AnsiString>{"E", "C"}));
  EXPECT_EQ(items->IndexOfItem(items->GetItemAt(1)), 1);
  // Two items remain, so index 2 is one past the last.
  EXPECT_THROW(items->DeleteItem(2), EListError);
  // Sampled late so that only the destruction of the list counts: it frees the two items still
  // held, E and C.
  const int before = gMRUFreed;
  items.reset();
  EXPECT_EQ(gMRUFreed, before + 2);
}

TEST(TcxOpenList, GrowsToTakeAnItemAtAnyIndex) {
  Owned<TcxOpenList> list(new TcxOpenList);
  int x = 0;
  // Storing at index 5 of an empty list makes six entries and fills the gap from 0 to 4 with null.
  // The entry points to a stack variable, so the list must not free what it holds.
  list->SetItemAt(5, &x);
  ASSERT_EQ(list->GetCount(), 6);
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(list->GetItemAt(i), nullptr);
  EXPECT_EQ(list->GetItemAt(5), &x);
  // An index already in range replaces the entry and leaves the count at 6.
  list->SetItemAt(2, &x);
  EXPECT_EQ(list->GetCount(), 6);
  EXPECT_THROW(list->SetItemAt(-1, &x), EListError);
}

// ---- Component lists ----

struct ListLog : TObject {
  // A pair with a null component stands for a notice about the whole list.
  std::vector<std::pair<TComponent*, Integer>> Changes;
  void Changed(TcxComponentList*, TComponent* c, orv::TComponentCollectionAction action) {
    // The action is kept as a number so that the pairs can be compared directly.
    Changes.push_back({c, Integer(action)});
  }
};

TEST(TcxComponentList, ChangeNoticesAndFreedMembers) {
  ListLog log;
  Owned<TcxComponentList> list(new TcxComponentList);
  list->SetOnComponentListChanged(TcxComponentListChangeEvent(&log, &ListLog::Changed));
  // Neither component has an owner, so the test frees both itself: b while it is still a member, a
  // at the very end.
  auto* a = new TComponent(nullptr);
  auto* b = new TComponent(nullptr);
  list->Add(a);
  list->Add(b);
  // An object that is not a component does not stay.
  Owned<TObject> plain(new TPersistent);
  // The qualified call reaches the base class's Add, which accepts any TObject.
  list->TObjectList::Add(plain.get());
  EXPECT_EQ(list->GetCount(), 2);
  // A member freed elsewhere leaves the list by itself.
  b->Free();
  ASSERT_EQ(list->GetCount(), 1);
  list->Extract(a);
  EXPECT_EQ(list->GetCount(), 0);
  // Freeing b is reported as an extraction, just like the explicit Extract of a. The plain object
  // appears nowhere, neither as added nor as extracted.
  const std::vector<std::pair<TComponent*, Integer>> expected = {
      {a, orv::ccaAdded}, {b, orv::ccaAdded}, {b, orv::ccaExtracted}, {a, orv::ccaExtracted}};
  EXPECT_EQ(log.Changes, expected);

  // Inside an update: one notice of the whole list at the end.
  log.Changes.clear();
  // Updates nest: the inner EndUpdate stays silent and the outer one reports. The notice comes
  // even though adding and removing a leaves the list as it was, because the list remembers that
  // something changed and does not compare contents.
  list->BeginUpdate();
  list->Add(a);
  list->BeginUpdate();
  list->Remove(a);
  list->EndUpdate();
  EXPECT_TRUE(log.Changes.empty());
  list->EndUpdate();
  EXPECT_EQ(log.Changes, (std::vector<std::pair<TComponent*, Integer>>{{nullptr, orv::ccaChanged}}));
  // CancelUpdate closes silently.
  log.Changes.clear();
  list->BeginUpdate();
  list->Add(a);
  list->CancelUpdate();
  EXPECT_TRUE(log.Changes.empty());
  // Clearing reports once for the whole list, with no extraction for each member.
  list->Clear();
  EXPECT_EQ(log.Changes, (std::vector<std::pair<TComponent*, Integer>>{{nullptr, orv::ccaChanged}}));
  // The list does not own its members: a is still alive.
  EXPECT_EQ(a->GetComponentCount(), 0);
  a->Free();
}

TEST(TcxComponentList, AnEmptyEntryComesAndGoesWithoutNotices) {
  ListLog log;
  Owned<TcxComponentList> list(new TcxComponentList);
  list->SetOnComponentListChanged(TcxComponentListChangeEvent(&log, &ListLog::Changed));
  // A null entry takes a place and counts, but there is no component to name in a notice, so
  // neither adding nor extracting it reaches the log.
  list->Add(nullptr);
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->Extract(nullptr), nullptr);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_TRUE(log.Changes.empty());
}

// ---- Component collections ----

class TTestCollectionItem;

class TTestHost : public TComponent {
  // Serves as the parent component of the items: it holds the collection they join and frees it in
  // its destructor.
  ORV_CLASS(TTestHost, TComponent)
 public:
  explicit TTestHost(TComponent* owner);
  ~TTestHost() override;
  TcxComponentCollection* Items;
};

int gItemsFreed = 0;

class TTestCollectionItem : public TcxComponentCollectionItem {
  ORV_CLASS(TTestCollectionItem, TcxComponentCollectionItem)
 public:
  explicit TTestCollectionItem(TComponent* owner) : TcxComponentCollectionItem(owner) {}
  ~TTestCollectionItem() override { ++gItemsFreed; }
  Integer Value = 0;
  // Copies Value from another test item and leaves other sources to the base class. Assigning one
  // collection to another depends on this to carry the values across.
  void Assign(TPersistent* source) override {
    if (auto* item = dynamic_cast<TTestCollectionItem*>(source))
      Value = item->Value;
    else
      inherited::Assign(source);
  }
  // Lets a test raise an item's own change notice from outside.
  void Touch() { ReportChange(); }

 protected:
  // Tells an item which collection belongs to its parent. The unchecked cast requires that the
  // parent is a TTestHost.
  TcxComponentCollection* GetParentCollection(TComponent* parent) override {
    return static_cast<TTestHost*>(parent)->Items;
  }
};

// Defined after the item class because the constructor needs that class's StaticClass, from which
// the collection knows what to create in AddItem.
TTestHost::TTestHost(TComponent* owner)
    : TComponent(owner),
      Items(new TcxComponentCollection(this, TTestCollectionItem::StaticClass())) {}
TTestHost::~TTestHost() { Items->Free(); }

struct CollectionLog : TObject {
  std::vector<std::pair<TcxComponentCollectionItem*, Integer>> Changes;
  void Changed(TObject*, TcxComponentCollectionItem* item, orv::TComponentCollectionAction action) {
    Changes.push_back({item, Integer(action)});
  }
};

TEST(TcxComponentCollection, ItemsJoinLeaveAndReport) {
  CollectionLog log;  // outlives the form, whose teardown still reports to it
  Owned<TComponent> form(new TComponent(nullptr));
  // The form owns the host, so destroying the form also tears down the host and its collection.
  auto* host = new TTestHost(form.get());
  TcxComponentCollection* items = host->Items;
  items->SetOnChange(TcxComponentCollectionChangeEvent(&log, &CollectionLog::Changed));

  auto* first = static_cast<TTestCollectionItem*>(items->AddItem());
  auto* second = static_cast<TTestCollectionItem*>(items->Add());
  EXPECT_EQ(first->GetOwner(), form.get());  // owned by the host's owner
  EXPECT_EQ(first->GetCollection(), items);
  EXPECT_TRUE(first->HasParent());
  EXPECT_EQ(first->GetParentComponent(), host);
  EXPECT_EQ(first->GetID(), 0);
  EXPECT_EQ(second->GetID(), 1);
  EXPECT_EQ(second->GetItemIndex(), 1);
  EXPECT_EQ(items->GetItem(0), first);

  // Moving an item is reported as a change of the whole collection, the null entry in the expected
  // list, since the positions of other items shift too.
  second->SetIndex(0);
  EXPECT_EQ(items->GetItemAt(0), second);
  EXPECT_EQ(first->GetIndex(), 1);
  first->Touch();
  first->Free();  // leaves the collection
  EXPECT_EQ(items->GetItemCount(), 1);
  // In order: two additions, the move of second, the Touch of first and the freeing of first. The
  // log keeps the address of first only for comparison and does not follow it after the free.
  const std::vector<std::pair<TcxComponentCollectionItem*, Integer>> expected = {
      {first, orv::ccaAdded}, {second, orv::ccaAdded}, {nullptr, orv::ccaChanged},
      {first, orv::ccaChanged}, {first, orv::ccaExtracted}};
  EXPECT_EQ(log.Changes, expected);

  // Ids are never handed out twice.
  auto* third = items->AddItem();
  // One item is left at this point, with id 1, yet the new one gets 2: ids come from a running
  // counter, not from the item count or from gaps.
  EXPECT_EQ(third->GetID(), 2);
  EXPECT_EQ(items->GetItemCount(), 2);
}

TEST(TcxComponentCollection, UpdatesHoldNoticesBack) {
  CollectionLog log;
  // A host without an owner gives its items no owner either, so the collection alone is
  // responsible for freeing them.
  Owned<TTestHost> host(new TTestHost(nullptr));
  TcxComponentCollection* items = host->Items;
  items->SetOnChange(TcxComponentCollectionChangeEvent(&log, &CollectionLog::Changed));
  items->BeginUpdate();
  items->AddItem();
  items->AddItem();
  EXPECT_TRUE(log.Changes.empty());
  // Passing true sends one notice for the two additions made inside the update.
  items->EndUpdate(true);
  EXPECT_EQ(log.Changes, (std::vector<std::pair<TcxComponentCollectionItem*, Integer>>{{nullptr, orv::ccaChanged}}));

  log.Changes.clear();
  items->Clear();  // frees every item, one notice
  EXPECT_EQ(items->GetItemCount(), 0);
  EXPECT_EQ(log.Changes, (std::vector<std::pair<TcxComponentCollectionItem*, Integer>>{{nullptr, orv::ccaChanged}}));
  items->BeginUpdate();
  // Passing false closes the update silently, so the log still holds just the notice from Clear.
  items->EndUpdate(false);
  EXPECT_EQ(log.Changes.size(), 1u);
}

TEST(TcxComponentCollection, AssignCopiesItemsAndDestructionFreesThem) {
  Owned<TTestHost> source(new TTestHost(nullptr));
  Owned<TTestHost> target(new TTestHost(nullptr));
  for (Integer v : {7, 8, 9}) static_cast<TTestCollectionItem*>(source->Items->AddItem())->Value = v;
  // This item is replaced by the assignment and not kept: the target ends with three items, not
  // four.
  target->Items->AddItem();
  target->Items->Assign(source->Items);
  ASSERT_EQ(target->Items->GetItemCount(), 3);
  EXPECT_EQ(static_cast<TTestCollectionItem*>(target->Items->GetItemAt(2))->Value, 9);
  Owned<TPersistent> other(new TPersistent);
  // A source that is not a collection cannot be converted and raises an error.
  EXPECT_THROW(target->Items->Assign(other.get()), EConvertError);

  // Zeroed after the assignment so that the item it replaced is not counted.
  gItemsFreed = 0;
  target.reset();  // the collection frees its unowned items
  EXPECT_EQ(gItemsFreed, 3);
}

// ---- Naming ----

class TcxGridDBColumn : public TComponent {
  // The class name is input to the naming test: the prefix TcxGrid leaves DBColumn, while a prefix
  // that does not match takes away only the leading T and leaves cxGridDBColumn.
  ORV_CLASS(TcxGridDBColumn, TComponent)
 public:
  explicit TcxGridDBColumn(TComponent* owner) : TComponent(owner) {}
};
class TdxBarScreenTip : public TComponent {
  ORV_CLASS(TdxBarScreenTip, TComponent)
 public:
  explicit TdxBarScreenTip(TComponent* owner) : TComponent(owner) {}
};

TEST(GenerateUniqueComponentName, Table) {
  Owned<TComponent> form(new TComponent(nullptr));
  auto* view = new TComponent(form.get());
  view->SetName("cxGrid1DBTableView1");
  auto* column = new TcxGridDBColumn(form.get());
  auto* tip = new TdxBarScreenTip(form.get());
  auto* taken = new TComponent(form.get());
  taken->SetName("cxGrid1DBTableView1COUNTRY");
  auto* taken1 = new TComponent(form.get());
  taken1->SetName("cxGrid1DBTableView1country1");

  // The result is the naming parent's name, if there is one, followed by the base name stripped of
  // characters an identifier cannot hold. "2nd field" becomes 2ndfield, which starts with a digit,
  // so the shortened class name goes in front: DBColumn2ndfield. With an empty base name the class
  // name is used and numbered from 1.
  struct Case {
    TComponent* namingParent;
    TComponent* component;
    AnsiString prefix, baseName, expected;
  } cases[] = {
      {view, column, "TcxGrid", "CITY", "cxGrid1DBTableView1CITY"},
      {view, column, "TcxGrid", "", "cxGrid1DBTableView1DBColumn1"},
      {view, column, "TcxGrid", "Town name-2", "cxGrid1DBTableView1Townname2"},
      {view, column, "TcxGrid", "2nd field", "cxGrid1DBTableView1DBColumn2ndfield"},
      // A base name with no identifier character left: the class name, and no number first.
      {view, column, "TcxGrid", "Город"_a, "cxGrid1DBTableView1DBColumn"},
      {view, column, "TdxBar", "", "cxGrid1DBTableView1cxGridDBColumn1"},
      {nullptr, tip, "TdxBar", "", "ScreenTip1"},
      {nullptr, tip, "tdxbar", "", "ScreenTip1"},  // the prefix is compared without case
      // Taken names (any letter case) count up: none first with a base name, then 1, 2...
      {view, column, "TcxGrid", "COUNTRY", "cxGrid1DBTableView1COUNTRY2"},
  };
  // No case gives its result to a component, so the rows do not affect one another.
  for (const auto& c : cases)
    EXPECT_EQ(GenerateUniqueComponentName(form.get(), c.namingParent, c.component, c.prefix, c.baseName),
              c.expected)
        << c.baseName;

  // The component's own name does not count as taken.
  column->SetName("cxGrid1DBTableView1CITY");
  EXPECT_EQ(GenerateUniqueComponentName(form.get(), view, column, "TcxGrid", "CITY"), "cxGrid1DBTableView1CITY");
  // Without an owner every name is unique.
  EXPECT_EQ(GenerateUniqueComponentName(nullptr, nullptr, column, "TcxGrid", ""), "DBColumn1");
}

// The view is component 0 of the form, so child 0 is component 1.
TComponent* GetChild(TComponent* caller, Integer index) {
  return caller->GetOwner()->GetComponent(index + 1);
}

TEST(RenameChildComponents, ReplacesTheOldPrefix) {
  Owned<TComponent> form(new TComponent(nullptr));
  auto* view = new TComponent(form.get());
  // The prefix is matched without regard to case, so view1Col2 changes too. View1 would become
  // ViewX and View1Taken would become ViewXTaken; both names are in use on the form, and the two
  // components keep the names they have.
  const char* names[] = {"View1Col1", "view1Col2", "View1", "Other", "View1Taken"};
  for (const char* name : names) (new TComponent(form.get()))->SetName(name);
  (new TComponent(form.get()))->SetName("ViewXTaken");
  // The view takes its new name first; the helper then gets the new name, the old one and the
  // number of children to visit.
  view->SetName("ViewX");
  RenameChildComponents(view, form.get(), "ViewX", "View1", 5, GetChild);
  const char* expected[] = {"ViewXCol1", "ViewXCol2", "View1", "Other", "View1Taken"};
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(form->GetComponent(i + 1)->GetName(), expected[i]);
}

}  // namespace
