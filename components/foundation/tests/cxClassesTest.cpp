/*
 * Checks class registries, arithmetic and stream helpers, event and object lists, and component
 * links, using small classes defined here as test data. Within a test the steps build on each
 * other: later expectations count the calls, registrations or frees made by earlier ones, so
 * reordering lines changes the expected values. Objects held in Owned are released at scope end,
 * while those that a test frees itself, or that another component owns, stay raw pointers. The
 * freed-object counter, the class names known to GetClass and the object link count outlive a
 * single test, so the tests using them reset or balance them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/foundation/cxClasses.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

using orv::test::Owned;

// A small hierarchy for the registries: A <- B <- C, and A <- D.
class TA : public TObject {
  ORV_CLASS(TA, TObject)
 public:
  TA() = default;
};
class TB : public TA {
  ORV_CLASS(TB, TA)
 public:
  TB() = default;
};
class TC : public TB {
  ORV_CLASS(TC, TB)
 public:
  TC() = default;
};
class TD : public TA {
  ORV_CLASS(TD, TA)
 public:
  TD() = default;
};
// Registered classes: stand-ins for the painters or editors a registry hands out.
class TForA : public TObject {
  ORV_CLASS(TForA, TObject)
 public:
  TForA() = default;
};
class TForB : public TObject {
  ORV_CLASS(TForB, TObject)
 public:
  TForB() = default;
};
class TForD : public TObject {
  ORV_CLASS(TForD, TObject)
 public:
  TForD() = default;
};

TEST(TcxRegisteredClassList, ResolvesTheMostDerivedRegistrationInAnyOrder) {
  const TClass a = TA::StaticClass(), b = TB::StaticClass(), c = TC::StaticClass(),
               d = TD::StaticClass();
  // The same three pairs are added base first, derived before base, and with the base last. A
  // lookup that simply took the first or last matching entry would fail for at least one of these
  // orders, because both TA and TB match a query for TB.
  const std::vector<std::vector<std::pair<TClass, TClass>>> orders = {
      {{a, TForA::StaticClass()}, {b, TForB::StaticClass()}, {d, TForD::StaticClass()}},
      {{b, TForB::StaticClass()}, {a, TForA::StaticClass()}, {d, TForD::StaticClass()}},
      {{d, TForD::StaticClass()}, {b, TForB::StaticClass()}, {a, TForA::StaticClass()}},
  };
  // The two null cases differ: TObject is an ancestor of the registered items, which must not
  // count as a match, and TForA appears only as a registered result, never as an item.
  struct Lookup {
    TClass query, expected;
  } lookups[] = {
      {a, TForA::StaticClass()},
      {b, TForB::StaticClass()},
      {c, TForB::StaticClass()},  // derived from the derived class: the derived registration
      {d, TForD::StaticClass()},
      {TObject::StaticClass(), nullptr},
      {TForA::StaticClass(), nullptr},
  };
  for (std::size_t o = 0; o < orders.size(); ++o) {
    // Each order gets a fresh list, so no registration from the previous round can answer a
    // lookup.
    Owned<TcxRegisteredClassList> list(new TcxRegisteredClassList);
    for (auto [item, registered] : orders[o]) list->AddRegistration(item, registered);
    EXPECT_EQ(list->GetRegistrationCount(), 3);
    for (const auto& l : lookups)
      EXPECT_EQ(list->FindRegisteredClass(l.query), l.expected)
          << "order " << o << ", " << l.query->ClassName();
  }
}

TEST(TcxRegisteredClassList, LocateAndRemove) {
  Owned<TcxRegisteredClassList> list(new TcxRegisteredClassList);
  // Starting from 99 proves that a failed search still writes the index, here -1 for an empty
  // list.
  Integer index = 99;
  EXPECT_FALSE(list->LocateItemClass(TA::StaticClass(), index));
  EXPECT_EQ(index, -1);
  list->AddRegistration(TC::StaticClass(), TForB::StaticClass());
  // Only a more derived registration: not found, its index reported.
  EXPECT_FALSE(list->LocateItemClass(TA::StaticClass(), index));
  EXPECT_EQ(index, 0);
  list->AddRegistration(TA::StaticClass(), TForA::StaticClass());
  // A second registration for the same item is kept beside the first instead of replacing it. The
  // list now holds TA with TForA at 0, TA with TForD at 1 and TC with TForB at 2.
  list->AddRegistration(TA::StaticClass(), TForD::StaticClass());
  EXPECT_TRUE(list->LocateItemClass(TB::StaticClass(), index));
  EXPECT_EQ(index, 1);  // the later registration of A, placed before C's
  EXPECT_EQ(list->FindRegisteredClass(TB::StaticClass()), TForD::StaticClass());
  // Removal goes by the pair, not by the item alone, so the older TForA registration of TA takes
  // effect again. TC keeps its own entry throughout.
  list->RemoveRegistration(TA::StaticClass(), TForD::StaticClass());
  EXPECT_EQ(list->FindRegisteredClass(TB::StaticClass()), TForA::StaticClass());
  EXPECT_EQ(list->FindRegisteredClass(TC::StaticClass()), TForB::StaticClass());
  // Both classes are in the list but not paired with each other, so nothing is removed and the
  // count stays at 2.
  list->RemoveRegistration(TA::StaticClass(), TForB::StaticClass());  // not a registered pair
  EXPECT_EQ(list->GetRegistrationCount(), 2);
  list->Clear();
  EXPECT_EQ(list->FindRegisteredClass(TC::StaticClass()), nullptr);
}

// Used by one test only, so that its name is still unknown to GetClass when that test first asks
// for it.
class TRegisteredForStreaming : public TObject {
  ORV_CLASS(TRegisteredForStreaming, TObject)
 public:
  TRegisteredForStreaming() = default;
};

TEST(TcxRegisteredClasses, DescriptionsSortingAndLookup) {
  Owned<TcxRegisteredClasses> classes(new TcxRegisteredClasses(false));
  // The description ends at the bar: "banana|a yellow fruit" reads back as "banana".
  classes->AddClass(TB::StaticClass(), "banana|a yellow fruit");
  classes->AddClass(TA::StaticClass(), "Apple");
  classes->AddClass(TB::StaticClass(), "changed");  // already present: nothing changes
  classes->AddClass(TD::StaticClass(), "Яблоко|по-русски"_a);
  // Four calls give three entries, since the second one for TB was ignored. Until sorting is
  // switched on, entries keep the order in which they were added.
  ASSERT_EQ(classes->GetCount(), 3);
  EXPECT_EQ(classes->GetItemDescription(0), "banana");
  EXPECT_EQ(classes->GetItemDescription(1), "Apple");
  EXPECT_EQ(classes->GetItemDescription(2), "Яблоко"_a);

  // Switching sorting on reorders the entries already present, from TB, TA, TD to TA, TB, TD,
  // following the descriptions and not the class names.
  classes->SetSortedState(true);
  EXPECT_EQ(classes->GetItem(0), TA::StaticClass());
  EXPECT_EQ(classes->GetItem(1), TB::StaticClass());
  EXPECT_EQ(classes->GetItem(2), TD::StaticClass());
  classes->AddClass(TC::StaticClass(), "avocado");
  EXPECT_EQ(classes->GetItem(1), TC::StaticClass());  // re-sorted: Apple, avocado, banana

  EXPECT_EQ(classes->FindByClassName("TC"), TC::StaticClass());
  EXPECT_EQ(classes->FindByClassName("tc"), nullptr);  // exact comparison
  classes->RemoveClass(TC::StaticClass());
  EXPECT_EQ(classes->FindByClassName("TC"), nullptr);
  // Three classes remain after the removal, so index 3 is the first one past the end.
  EXPECT_THROW(classes->GetItemDescription(3), EListError);

  // Registered for streaming: form descriptions find the class by name.
  Owned<TcxRegisteredClasses> streamed(new TcxRegisteredClasses(true));
  EXPECT_EQ(GetClass("TRegisteredForStreaming"), nullptr);
  streamed->AddClass(TRegisteredForStreaming::StaticClass(), "x");
  EXPECT_EQ(GetClass("TRegisteredForStreaming"), TRegisteredForStreaming::StaticClass());
  // GetClass looks beyond this one list, so the name is taken out again; otherwise repeating the
  // test in the same process would fail at the check for nullptr above.
  UnRegisterClass(TRegisteredForStreaming::StaticClass());
}

TEST(cxClassesUtilities, Arithmetic) {
  // The middle is rounded down, not toward zero: -3 and 0 average -1.5 and give -2, where plain
  // integer division would give -1. The pairs at the limits have sums that don't fit in 32 bits,
  // so the halves can't come from a plain Integer addition.
  const std::pair<std::pair<Integer, Integer>, Integer> middles[] = {
      {{-3, 0}, -2}, {{0, 3}, 1}, {{-4, 0}, -2}, {{2, 2}, 2}, {{INT32_MAX, INT32_MAX}, INT32_MAX},
      {{INT32_MIN, INT32_MIN}, INT32_MIN}, {{-1, 0}, -1},
  };
  for (auto [args, expected] : middles)
    EXPECT_EQ(GetRangeMiddle(args.first, args.second), expected) << args.first << "," << args.second;
  // The results match a truncated quotient plus one when there is a remainder: 7 by 2 gives 3 + 1
  // = 4, and -7 by 2 gives -3 + 1 = -2. With no remainder the quotient stands, as in 7 by -1.
  const std::pair<std::pair<Integer, Integer>, Integer> divisions[] = {
      {{7, 2}, 4}, {{8, 2}, 4}, {{0, 5}, 0}, {{1, 5}, 1}, {{-7, 2}, -2}, {{7, -1}, -7},
  };
  for (auto [args, expected] : divisions)
    EXPECT_EQ(DivideRoundUp(args.first, args.second), expected) << args.first << "/" << args.second;
  EXPECT_THROW(DivideRoundUp(1, 0), EDivByZero);
  // The quotient would be 2147483648, one more than a 32-bit Integer can hold. In C++ this
  // division is undefined, as is division by zero, so both have to surface as exceptions instead
  // of reaching the operator.
  EXPECT_THROW(DivideRoundUp(INT32_MIN, -1), EIntOverflow);
  // Zero counts as positive; there is no separate result for it.
  EXPECT_EQ(FloatSign(0.0), 1);
  EXPECT_EQ(FloatSign(-0.5), -1);
  EXPECT_EQ(MakeSize(3, 4), (TSize{3, 4}));
  EXPECT_EQ(GetCharByteLength("abc", 1), 1);
  // Index 4 lies past the end of the three characters and yields 0 instead of an exception.
  EXPECT_EQ(GetCharByteLength("abc", 4), 0);
}

// Records how often it was called and by whom, so a test can tell a skipped event from a delivered
// one.
struct Receiver : TObject {
  int Calls = 0;
  TObject* LastSender = nullptr;
  void Handle(TObject* sender) {
    ++Calls;
    LastSender = sender;
  }
};

TEST(cxClassesUtilities, EventsListsAndStreams) {
  Receiver r;
  FireNotifyEvent(&r, TNotifyEvent());  // unassigned: nothing
  FireNotifyEvent(&r, TNotifyEvent(&r, &Receiver::Handle));
  // One call in total shows that the unassigned event above was passed over without reaching the
  // receiver.
  EXPECT_EQ(r.Calls, 1);
  EXPECT_EQ(r.LastSender, &r);
  // The two events are built separately, so equality rests on the object and method they hold.
  EXPECT_TRUE(SameMethod(TNotifyEvent(&r, &Receiver::Handle), TNotifyEvent(&r, &Receiver::Handle)));
  EXPECT_FALSE(SameMethod(TNotifyEvent(&r, &Receiver::Handle), TNotifyEvent()));

  Owned<TList> source(new TList), destination(new TList);
  // Only the addresses matter, as distinguishable list items. They point to the stack, so the
  // lists must not free what they hold.
  int x = 0, y = 0, z = 0;
  source->Add(&x);
  source->Add(&y);
  destination->Add(&z);
  destination->Add(&z);
  destination->Add(&z);
  // The destination starts longer than the source, which shows that its old items are replaced:
  // three become two, not five.
  CopyListItems(source.get(), destination.get());
  ASSERT_EQ(destination->GetCount(), 2);
  EXPECT_EQ(destination->Get(1), &y);

  Owned<TMemoryStream> a(new TMemoryStream), b(new TMemoryStream);
  EXPECT_TRUE(MemoryStreamsEqual(a.get(), b.get()));
  a->WriteBuffer("abc", 3);
  b->WriteBuffer("abd", 3);
  EXPECT_FALSE(MemoryStreamsEqual(a.get(), b.get()));
  // Position 2 is the third byte, so the next write turns "abd" into "abc" in place instead of
  // lengthening the stream.
  b->SetPosition(2);
  b->WriteBuffer("c", 1);
  EXPECT_TRUE(MemoryStreamsEqual(a.get(), b.get()));
  // The extra byte makes the lengths differ, which alone makes the streams unequal.
  b->WriteBuffer("d", 1);
  EXPECT_FALSE(MemoryStreamsEqual(a.get(), b.get()));
}

TEST(TcxEventHandlerCollection, CallsHandlersInOrderOfAddition) {
  struct Log : TObject {
    std::vector<int> Calls;
    // Kept by First only, to show that the argument pointer reaches a handler unchanged.
    const void* Args = nullptr;
    void First(TObject*, const void* args) { Calls.push_back(1); Args = args; }
    void Second(TObject*, const void*) { Calls.push_back(2); }
  } log;
  Owned<TcxEventHandlerCollection> handlers(new TcxEventHandlerCollection);
  handlers->InvokeAll(nullptr, nullptr);  // empty: nothing
  // Second is added before First, so the expected 2, 1 can come only from the order of addition.
  handlers->Add(TcxEventHandler(&log, &Log::Second));
  handlers->Add(TcxEventHandler(&log, &Log::First));
  handlers->Add(TcxEventHandler(&log, &Log::Second));  // once only
  const int args = 42;
  handlers->InvokeAll(nullptr, &args);
  EXPECT_EQ(log.Calls, (std::vector<int>{2, 1}));
  EXPECT_EQ(log.Args, &args);
  // One removal is enough although Second was added twice, because the repeat was never stored.
  // The log isn't cleared, so the next round appends just a 1.
  handlers->Remove(TcxEventHandler(&log, &Log::Second));
  handlers->InvokeAll(nullptr, nullptr);
  EXPECT_EQ(log.Calls, (std::vector<int>{2, 1, 1}));
}

// Lives outside the objects because it must be readable after they are destroyed.
int gFreed = 0;
struct TCounted : TObject {
  ~TCounted() override { ++gFreed; }
};

TEST(TcxObjectList, FreesItsObjectsWhenOwning) {
  gFreed = 0;
  Owned<TcxObjectList> owning(new TcxObjectList(true));
  owning->Add(new TCounted);
  owning->Add(new TCounted);
  // TCounted declares no class information through ORV_CLASS, so it reports the name of its base.
  EXPECT_EQ(owning->GetItemAt(1)->ClassName(), "TObject");
  owning->Clear();
  EXPECT_EQ(gFreed, 2);
  owning->Add(new TCounted);
  // Clear left the list usable, and destroying the list frees the object added since: 2 + 1 = 3.
  owning.reset();
  EXPECT_EQ(gFreed, 3);

  // Lives on the stack, so a list that freed it would delete memory it doesn't own. Its own
  // destructor runs only after the last check of the counter.
  TCounted kept;
  Owned<TcxObjectList> borrowing(new TcxObjectList(false));
  borrowing->Add(&kept);
  borrowing->Clear();
  EXPECT_EQ(gFreed, 3);
}

class TPersistentWithOwner : public TcxInterfacedPersistent {
  ORV_CLASS(TPersistentWithOwner, TcxInterfacedPersistent)
 public:
  using TcxInterfacedPersistent::TcxInterfacedPersistent;
};

TEST(TcxInterfacedPersistent, VirtualConstructorKeepsTheOwner) {
  // Declared before the object created below, so it is destroyed after it and the owner pointer
  // stays valid throughout.
  Owned<TPersistent> owner(new TPersistent);
  // The variable has the base's class reference type but holds the derived class, so Create has to
  // run the derived constructor and pass the owner on.
  TcxInterfacedPersistentClass cls = TPersistentWithOwner::StaticClass();
  Owned<TcxInterfacedPersistent> p(cls.Create(owner.get()));
  EXPECT_EQ(p->ClassType(), TPersistentWithOwner::StaticClass());
  EXPECT_EQ(p->GetOwner(), owner.get());
  EXPECT_NE(Supports<IInterface>(p.get()), nullptr);
}

TEST(TcxComponent, LinksReadEmptyAfterTheComponentIsFreed) {
  auto* owner = new TcxComponent(nullptr);
  auto* child = new TcxComponent(owner);
  TcxObjectLink* ownerLink = CreateObjectLink(owner);
  TcxObjectLink* childLink = CreateObjectLink(child);
  // A second link to the same component shows that freeing it empties both, not just one.
  TcxObjectLink* childLink2 = CreateObjectLink(child);
  EXPECT_FALSE(owner->IsDesignTime());
  owner->Free();  // frees the child too
  EXPECT_EQ(ownerLink->Ref, nullptr);
  EXPECT_EQ(childLink->Ref, nullptr);
  EXPECT_EQ(childLink2->Ref, nullptr);
  // An emptied link still exists and has to be released, once for each CreateObjectLink call. The
  // final count isn't tied to one link, so a missed release would leave it above zero.
  ReleaseObjectLink(ownerLink);
  ReleaseObjectLink(childLink);
  ReleaseObjectLink(childLink2);
  EXPECT_EQ(orv::ObjectLinkReferenceCount(), 0);
}

TEST(TcxFreeNotificator, ForwardsTheRemovalOfWatchedComponents) {
  struct Log : TObject {
    std::vector<TComponent*> Freed;
    void OnFree(TComponent* c) { Freed.push_back(c); }
  } log;
  Owned<TcxFreeNotificator> notificator(new TcxFreeNotificator(nullptr));
  notificator->SetOnFreeNotification(TcxFreeNotificationEvent(&log, &Log::OnFree));
  auto* watched = new TComponent(nullptr);
  auto* unwatched = new TComponent(nullptr);
  auto* dropped = new TComponent(nullptr);
  notificator->AddSender(watched);
  notificator->AddSender(dropped);
  // Null is accepted by both AddSender and RemoveSender and leaves the other senders as they are.
  notificator->AddSender(nullptr);
  notificator->RemoveSender(dropped);
  notificator->RemoveSender(nullptr);
  watched->Free();
  unwatched->Free();
  dropped->Free();
  ASSERT_EQ(log.Freed.size(), 1u);
  // The component is already gone here; only its address is compared, and it must not be
  // dereferenced.
  EXPECT_EQ(log.Freed[0], watched);

  // Owned by a form, it also hears of the form's other components arriving, which is no removal,
  // and of their leaving, which is.
  log.Freed.clear();
  Owned<TComponent> form(new TComponent(nullptr));
  // The form owns this notificator and frees it, so it isn't wrapped in Owned.
  auto* owned = new TcxFreeNotificator(form.get());
  owned->SetOnFreeNotification(TcxFreeNotificationEvent(&log, &Log::OnFree));
  auto* sibling = new TComponent(form.get());
  EXPECT_TRUE(log.Freed.empty());
  // The sibling was never passed to AddSender; sharing an owner is enough for its removal to be
  // forwarded.
  sibling->Free();
  EXPECT_EQ(log.Freed, std::vector<TComponent*>{sibling});
}


// A library component inside a form: its three design-time links are published references.
class TLinkedLibraryComponent : public TcxComponent {
  ORV_CLASS(TLinkedLibraryComponent, TcxComponent)
 public:
  explicit TLinkedLibraryComponent(TComponent* owner) : TcxComponent(owner) {}
};

}  // namespace

// The body is empty because the class adds no properties of its own; the links used below come
// from TcxComponent.
ORV_PUBLISH(TLinkedLibraryComponent) {}

namespace {

TEST(TcxComponent, FormDescriptionsReadAndWriteTheFakeComponentLinks) {
  Owned<TDataModule> root(new TDataModule(nullptr));
  // Names in the description become references: one link points to a sibling, one to the root
  // itself. FakeComponentLink2 is left out on purpose, to test the unset case in both reading and
  // writing.
  orv::ReadComponentFromText(root.get(),
                             "object Root: TDataModule\n"
                             "  object Target: TLinkedLibraryComponent\n"
                             "  end\n"
                             "  object Linked: TLinkedLibraryComponent\n"
                             "    FakeComponentLink1 = Target\n"
                             "    FakeComponentLink3 = Root\n"
                             "  end\n"
                             "end\n");
  // The cast is unchecked and relies on the description giving Linked a class derived from
  // TcxComponent. A null result passes through it and is caught by the assertion.
  auto* linked = static_cast<TcxComponent*>(root->FindComponent("Linked"));
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->GetFakeComponentLink1(), root->FindComponent("Target"));
  EXPECT_EQ(linked->GetFakeComponentLink2(), nullptr);
  EXPECT_EQ(linked->GetFakeComponentLink3(), root.get());
  // Links that are set are written back; an unset one is left out.
  const std::string text = orv::WriteComponentToText(root.get());
  EXPECT_NE(text.find("FakeComponentLink1 = Target"), std::string::npos) << text;
  EXPECT_NE(text.find("FakeComponentLink3 = Root"), std::string::npos) << text;
  EXPECT_EQ(text.find("FakeComponentLink2"), std::string::npos) << text;
  // A linked component that is freed leaves the link empty.
  root->FindComponent("Target")->Free();
  EXPECT_EQ(linked->GetFakeComponentLink1(), nullptr);
}

}  // namespace
