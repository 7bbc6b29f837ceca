/*
 * These tests drive a collection and its items through adding, inserting, moving, freeing, copying
 * and failing, and compare the notices sent on the way. The collection under test creates its
 * items from an item class, names each one from its ID, and writes every Update and Notify call to
 * one global log. An item's caption setter reports back to its collection, which is how a single
 * changed item ends up in that log. Tests that compare the log clear it just before the step they
 * examine, since it outlives each test.
 */
#include "platform/runtime/Collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"

namespace {

// Shared by all TColumns objects, so when two collections are alive their entries mix in the order
// the calls happen.
std::vector<std::string> gLog;

class TColumn : public TCollectionItem {
  ORV_CLASS(TColumn, TCollectionItem)
 public:
  explicit TColumn(TCollection* collection) : TCollectionItem(collection) {}
  // An item without a caption falls back to the inherited name, so an empty caption is not
  // displayed as such.
  AnsiString GetDisplayName() const override { return Caption.empty() ? inherited::GetDisplayName() : Caption; }
  void SetCaption(const AnsiString& value) {
    // Setting the caption an item already has sends no notice.
    if (Caption == value) return;
    Caption = value;
    // False reports a change of this item alone: Update receives the item and logs "update Город",
    // not "update all".
    Changed(false);
  }
  void Assign(TPersistent* source) override {
    if (auto* c = dynamic_cast<TColumn*>(source)) {
      SetCaption(c->Caption);
      return;
    }
    inherited::Assign(source);
  }
  AnsiString Caption;
};

// Logs the notices a collection receives; every item it hears of is whole.
class TColumns : public TOwnedCollection {
  ORV_CLASS(TColumns, TOwnedCollection)
 public:
  explicit TColumns(TPersistent* owner) : TOwnedCollection(owner, TColumn::StaticClass()) {}
  // Logs before calling inherited, so "destroying" stands ahead of the notices for the items that
  // go with the collection.
  void BeforeDestruction() override {
    gLog.push_back("destroying");
    inherited::BeforeDestruction();
  }

 protected:
  // A null item means the collection as a whole has changed.
  void Update(TCollectionItem* item) override {
    gLog.push_back("update " + (item ? item->GetDisplayName() : AnsiString("all")));
  }
  void Notify(TCollectionItem* item, TCollectionNotification action) override {
    // Indexed by the notification's value, so the order of these texts must follow the order of
    // the enumeration.
    static const char* names[] = {"added ", "extracting ", "deleting "};
    gLog.push_back(names[action] + item->ClassName());
  }
  void SetItemName(TCollectionItem* item) override {
    // Writes the field directly instead of calling SetCaption, so naming an item does not report a
    // change.
    static_cast<TColumn*>(item)->Caption = "Column" + std::to_string(item->GetID());
  }
};

class TOwnerObject : public TPersistent {
  ORV_CLASS(TOwnerObject, TPersistent)
 public:
  TOwnerObject() = default;
  AnsiString GetNamePath() override { return "Grid1"; }
};

std::vector<AnsiString> Captions(TCollection* c) {
  std::vector<AnsiString> r;
  for (Integer i = 0; i < c->GetCount(); ++i) r.push_back(c->GetItem(i)->GetDisplayName());
  return r;
}

TEST(Collection, AddsNamesAndAnnouncesWholeItems) {
  gLog.clear();
  TOwnerObject owner;
  auto* columns = new TColumns(&owner);
  columns->Add();
  auto* second = static_cast<TColumn*>(columns->Add());
  // The logged class is TColumn, so the notice is sent only after the derived constructor has run;
  // during the base constructor the item would not yet answer as TColumn.
  EXPECT_EQ(gLog, (std::vector<std::string>{"added TColumn", "update all", "added TColumn", "update all"}));
  EXPECT_EQ(Captions(columns), (std::vector<AnsiString>{"Column0", "Column1"}));
  EXPECT_EQ(second->GetID(), 1);
  EXPECT_EQ(second->GetIndex(), 1);
  EXPECT_EQ(second->GetOwner(), columns);
  EXPECT_EQ(columns->GetOwner(), &owner);
  // The path joins the owner's own path, Grid1, and the item's number in brackets.
  EXPECT_EQ(second->GetNamePath(), "Grid1[1]");

  gLog.clear();
  second->SetCaption("Город");
  EXPECT_EQ(gLog, std::vector<std::string>{"update Город"});

  gLog.clear();
  columns->Insert(0);
  // The new item stands at index 0 but takes the next ID, 2, and its caption comes from the ID.
  // IDs are not renumbered when positions shift.
  EXPECT_EQ(Captions(columns), (std::vector<AnsiString>{"Column2", "Column0", "Город"}));
  EXPECT_EQ(gLog.back(), "update all");  // moving an item is a change of all items
  // The lookup goes by ID: this item has moved to index 2 and is still found under 1.
  EXPECT_EQ(columns->FindItemID(1), second);
  EXPECT_EQ(columns->FindItemID(7), nullptr);
  EXPECT_THROW(columns->GetItem(3), EListError);
  columns->Free();
}

TEST(Collection, UpdatesAreHeldBackUntilTheLastEndUpdate) {
  auto* columns = new TColumns(nullptr);
  gLog.clear();
  columns->BeginUpdate();
  columns->BeginUpdate();
  columns->Add();
  static_cast<TColumn*>(columns->Add())->SetCaption("x");
  columns->Delete(0);
  columns->EndUpdate();
  // The inner EndUpdate only lowers the nesting count; the outer one releases a single notice for
  // all the changes.
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "update all"), 0);
  columns->EndUpdate();
  // Only Update calls are held back; added, deleting and extracting are logged as they happen.
  // Delete announces both deleting and extracting, whereas freeing an item directly announces
  // extracting alone.
  EXPECT_EQ(gLog, (std::vector<std::string>{"added TColumn", "added TColumn", "deleting TColumn",
                                            "extracting TColumn", "update all"}));
  columns->Free();
}

TEST(Collection, FreeingItemsAndTheCollection) {
  auto* columns = new TColumns(nullptr);
  TCollectionItem* a = columns->Add();
  columns->Add();
  columns->Add();
  gLog.clear();
  a->Free();
  EXPECT_EQ(gLog, (std::vector<std::string>{"extracting TColumn", "update all"}));
  EXPECT_EQ(Captions(columns), (std::vector<AnsiString>{"Column1", "Column2"}));

  // An item can move to another collection.
  auto* other = new TColumns(nullptr);
  columns->GetItem(0)->SetCollection(other);
  EXPECT_EQ(columns->GetCount(), 1);
  EXPECT_EQ(other->GetCount(), 1);
  EXPECT_EQ(other->GetItem(0)->GetID(), 0);  // ids are per collection

  gLog.clear();
  columns->Free();  // the remaining item goes without change notices
  // The item leaves while the collection is still a whole TColumns; from a base destructor the
  // Notify override would no longer be reached.
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroying", "extracting TColumn"}));
  other->Free();
}

TEST(Collection, AssignCopiesItemByItem) {
  auto* a = new TColumns(nullptr);
  auto* b = new TColumns(nullptr);
  static_cast<TColumn*>(a->Add())->SetCaption("Страна");
  static_cast<TColumn*>(a->Add())->SetCaption("Город");
  b->Add();
  gLog.clear();
  b->Assign(a);
  EXPECT_EQ(Captions(b), (std::vector<AnsiString>{"Страна", "Город"}));
  // Replacing one item by two and setting their captions counts as one update.
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "update all"), 1);
  // SetItem copies the content of the given item into the one at index 1; the source stays in its
  // own collection.
  b->SetItem(1, a->GetItem(0));
  EXPECT_EQ(Captions(b), (std::vector<AnsiString>{"Страна", "Страна"}));
  TOwnerObject notACollection;
  EXPECT_THROW(b->Assign(&notACollection), EConvertError);
  a->Free();
  b->Free();
}

class TThrowingColumn : public TColumn {
  ORV_CLASS(TThrowingColumn, TColumn)
 public:
  // The throw comes when the base constructors have finished with the collection already passed to
  // them. C++ then runs the base destructors, which is the only chance to undo what those
  // constructors did.
  explicit TThrowingColumn(TCollection* c) : TColumn(c) { throw EInvalidOperation("no"); }
};

TEST(Collection, AnItemWhoseConstructorThrowsLeavesNoTrace) {
  auto* c = new TOwnedCollection(nullptr, TThrowingColumn::StaticClass());
  EXPECT_THROW(c->Add(), EInvalidOperation);
  EXPECT_EQ(c->GetCount(), 0);
  c->Free();
}

// An item that refuses to be freed while Refuse is set (its BeforeDestruction raises).
class TRefusingColumn : public TColumn {
  ORV_CLASS(TRefusingColumn, TColumn)
 public:
  explicit TRefusingColumn(TCollection* c) : TColumn(c) {}
  void BeforeDestruction() override {
    // Raised before inherited is called, so the base teardown has not begun and the item stays
    // usable.
    if (Refuse) throw EInvalidOperation("refused");
    inherited::BeforeDestruction();
  }
  bool Refuse = false;
};

TEST(Collection, ClearThatAnItemRefusesEndsItsUpdate) {
  auto* c = new TOwnedCollection(nullptr, TRefusingColumn::StaticClass());
  auto* refusing = static_cast<TRefusingColumn*>(c->Add());
  c->Add();
  refusing->Refuse = true;
  // The refusing item is at index 0 and the plain one at index 1. Clear works from the end, so the
  // plain item is gone before the exception stops it.
  EXPECT_THROW(c->Clear(), EInvalidOperation);
  // The item after it went; the refusing one stays, and the collection takes changes again.
  EXPECT_EQ(c->GetCount(), 1);
  EXPECT_EQ(c->GetItem(0), refusing);
  // The exception must not leave the update count raised, or later changes would never be
  // announced.
  EXPECT_EQ(c->GetUpdateCount(), 0);
  // Without this the item would refuse again while the collection is being freed.
  refusing->Refuse = false;
  c->Free();
}

}  // namespace
