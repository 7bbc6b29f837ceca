/*
 * Checks how look and feels take their settings from a chain of masters ending at one shared root,
 * and how changes travel back down that chain as notices. A typical test builds a few instances,
 * changes a value on the root, a master or the instance itself, then compares the resolved
 * getters, the painter class and the notices heard. Notices are caught on two routes: listener
 * objects added with AddChangeListener, and the OnChanged event bound to the fixture. Since the
 * root outlives each test, the fixture resets it afterwards. The later tests cover controllers,
 * system colour broadcasts and the streaming of the skin name as text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/foundation/cxLookAndFeels.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using LookAndFeelPtr = std::unique_ptr<TcxLookAndFeel, orv::FreeDeleter>;

// Records every notice it hears.
class TLookAndFeelRecorder : public TObject, public IcxLookAndFeelChangeListener {
  ORV_CLASS(TLookAndFeelRecorder, TObject)
 public:
  TObject* GetObject() override { return this; }
  void MasterChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues values) override {
    Changes.push_back(values);
    // Leaves from inside the notice, so the sender's listener list changes while it is still
    // notifying.
    if (RemoveOnNotice) sender->RemoveChangeListener(this);
  }
  void MasterDestroying(TcxLookAndFeel* sender) override { ++Destroyings; }
  std::vector<TcxLookAndFeelValues> Changes;
  Integer Destroyings = 0;
  Boolean RemoveOnNotice = false;
};
using RecorderPtr = std::unique_ptr<TLookAndFeelRecorder, orv::FreeDeleter>;

// Each test leaves the root as it found it.
class LookAndFeelTest : public ::testing::Test {
 public:
  // Runs after the test body, when its local look and feels are gone. A kind left assigned on the
  // root would break the next test that expects to inherit lfUltraFlat.
  void TearDown() override { GetRootLookAndFeel()->ResetAssignedValues(); }
  // The sender is dropped because each test binds this event to one look and feel only.
  void OnChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues values) { Events.push_back(values); }
  std::vector<TcxLookAndFeelValues> Events;
};

TEST_F(LookAndFeelTest, NewLookAndFeelInheritsTheRootDefaults) {
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  EXPECT_EQ(lf->GetKind(), lfUltraFlat);
  EXPECT_FALSE(lf->GetNativeStyle());
  EXPECT_EQ(lf->GetSkinName(), "");
  EXPECT_TRUE(lf->GetAssignedValues().Empty());
  EXPECT_TRUE(lf->CurrentPainter() == TcxUltraFlatLookAndFeelPainter::StaticClass());
  // With no master set, the root stands in as the effective master. The root itself has none,
  // which ends the chain.
  EXPECT_EQ(lf->GetEffectiveMaster(), GetRootLookAndFeel());
  EXPECT_TRUE(GetRootLookAndFeel()->IsRoot());
  EXPECT_EQ(GetRootLookAndFeel()->GetEffectiveMaster(), nullptr);
}

TEST_F(LookAndFeelTest, PainterFollowsKind) {
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  const struct {
    TcxLookAndFeelKind kind;
    TClass painter;
  } cases[] = {{lfFlat, TcxFlatLookAndFeelPainter::StaticClass()},
               {lfStandard, TcxStandardLookAndFeelPainter::StaticClass()},
               {lfOffice11, TcxOffice11LookAndFeelPainter::StaticClass()},
               {lfUltraFlat, TcxUltraFlatLookAndFeelPainter::StaticClass()}};
  for (const auto& c : cases) {
    // lfUltraFlat comes last so that setting it is a real change from lfOffice11, not a repeat of
    // the inherited default.
    lf->SetKind(c.kind);
    EXPECT_TRUE(lf->CurrentPainter() == c.painter) << c.kind;
  }
  // Native style without visual styles (absent here) keeps the painter of the kind.
  lf->SetKind(lfOffice11);
  lf->SetNativeStyle(true);
  EXPECT_TRUE(lf->GetNativeStyle());
  EXPECT_TRUE(lf->CurrentPainter() == TcxOffice11LookAndFeelPainter::StaticClass());
  // An explicit painter wins.
  lf->SetPainter(TcxFlatLookAndFeelPainter::Class());
  EXPECT_TRUE(lf->CurrentPainter() == TcxFlatLookAndFeelPainter::StaticClass());
  // An unknown skin name resolves to no skin painter.
  lf->SetPainter(nullptr);
  // The explicit painter and native style are both switched off before the skin is tried, since
  // either could decide the painter. The kind is still lfOffice11 from above.
  lf->SetNativeStyle(false);
  lf->SetSkinName("Caramel");
  EXPECT_EQ(lf->GetSkinName(), "Caramel");
  // The name is kept even though no skin answers to it; only the painter lookup comes back empty,
  // and the choice falls through to the kind.
  EXPECT_FALSE(lf->GetSkinPainter());
  EXPECT_TRUE(lf->CurrentPainter() == TcxOffice11LookAndFeelPainter::StaticClass());
}

TEST_F(LookAndFeelTest, RootChangeReachesEveryInheritingLookAndFeelOnce) {
  LookAndFeelPtr inheriting(new TcxLookAndFeel(nullptr));
  LookAndFeelPtr assigning(new TcxLookAndFeel(nullptr));
  LookAndFeelPtr child(new TcxLookAndFeel(nullptr));
  assigning->SetKind(lfFlat);
  // Puts child two levels below the root, so the root's change can reach it only if inheriting
  // passes the notice on.
  child->SetMaster(inheriting.get());
  RecorderPtr onInheriting(new TLookAndFeelRecorder), onAssigning(new TLookAndFeelRecorder), onChild(new TLookAndFeelRecorder);
  inheriting->AddChangeListener(onInheriting.get());
  assigning->AddChangeListener(onAssigning.get());
  child->AddChangeListener(onChild.get());
  child->SetOnChanged(TcxLookAndFeelChangedEvent(this, &LookAndFeelTest::OnChanged));

  GetRootLookAndFeel()->SetKind(lfOffice11);
  EXPECT_EQ(inheriting->GetKind(), lfOffice11);
  EXPECT_EQ(child->GetKind(), lfOffice11);
  EXPECT_EQ(assigning->GetKind(), lfFlat);
  // Exactly one notice each: child must not hear the root directly as well as through its master.
  ASSERT_EQ(onInheriting->Changes.size(), 1u);
  EXPECT_EQ(onInheriting->Changes[0], TcxLookAndFeelValues{lfvKind});
  ASSERT_EQ(onChild->Changes.size(), 1u);
  EXPECT_EQ(onChild->Changes[0], TcxLookAndFeelValues{lfvKind});
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0], TcxLookAndFeelValues{lfvKind});
  // A look and feel that assigns its kind passes on no notice.
  EXPECT_TRUE(onAssigning->Changes.empty());
  EXPECT_TRUE(child->CurrentPainter() == TcxOffice11LookAndFeelPainter::StaticClass());
  // Locals are destroyed in reverse order, so the recorders go before the look and feels. Left
  // registered, they would be told of the destruction after they had been freed.
  inheriting->RemoveChangeListener(onInheriting.get());
  assigning->RemoveChangeListener(onAssigning.get());
  child->RemoveChangeListener(onChild.get());
}

TEST_F(LookAndFeelTest, SettingTheInheritedValueAssignsItSilently) {
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  lf->SetOnChanged(TcxLookAndFeelChangedEvent(this, &LookAndFeelTest::OnChanged));
  // lfUltraFlat is already the inherited kind, so the value becomes assigned while the resolved
  // kind stays the same, and no event is due.
  lf->SetKind(lfUltraFlat);
  EXPECT_TRUE(lf->GetAssignedValues().Contains(lfvKind));
  EXPECT_TRUE(Events.empty());
  // Assigned now: the root's change no longer reaches it.
  GetRootLookAndFeel()->SetKind(lfStandard);
  EXPECT_EQ(lf->GetKind(), lfUltraFlat);
  EXPECT_TRUE(Events.empty());
  // Inherited again: it reports the kind that changed.
  lf->ResetAssignedValues();
  // Unlike the first assignment, the reset moves the resolved kind, from the assigned lfUltraFlat
  // to the root's lfStandard, so it does raise an event.
  EXPECT_EQ(lf->GetKind(), lfStandard);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0], TcxLookAndFeelValues{lfvKind});
}

TEST_F(LookAndFeelTest, MasterDestroyedFallsBackToTheRoot) {
  LookAndFeelPtr master(new TcxLookAndFeel(nullptr));
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  master->SetKind(lfStandard);
  // Both values differ from the root's defaults, so losing this master changes two values at once.
  master->SetNativeStyle(true);
  lf->SetMaster(master.get());
  EXPECT_EQ(lf->GetKind(), lfStandard);
  EXPECT_TRUE(lf->GetNativeStyle());
  // Bound only after SetMaster, so that the change of master is not counted among the events.
  lf->SetOnChanged(TcxLookAndFeelChangedEvent(this, &LookAndFeelTest::OnChanged));
  master.reset();
  EXPECT_EQ(lf->GetMaster(), nullptr);
  EXPECT_EQ(lf->GetKind(), lfUltraFlat);
  EXPECT_FALSE(lf->GetNativeStyle());
  // The kind goes from lfStandard to lfUltraFlat and native style from true to false, yet both are
  // reported in a single event.
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0], (TcxLookAndFeelValues{lfvKind, lfvNativeStyle}));
  // It hears the root again.
  GetRootLookAndFeel()->SetKind(lfFlat);
  EXPECT_EQ(lf->GetKind(), lfFlat);
}

TEST_F(LookAndFeelTest, MastersThatWouldFormACycleAreRefused) {
  LookAndFeelPtr a(new TcxLookAndFeel(nullptr));
  LookAndFeelPtr b(new TcxLookAndFeel(nullptr));
  b->SetMaster(a.get());
  // b already inherits from a, so this would close a loop. The refusal is silent and leaves a
  // without a master.
  a->SetMaster(b.get());
  EXPECT_EQ(a->GetMaster(), nullptr);
  a->SetMaster(a.get());
  EXPECT_EQ(a->GetMaster(), nullptr);
  // The root must stay at the top: a has no master of its own and so resolves through the root
  // already.
  GetRootLookAndFeel()->SetMaster(a.get());
  EXPECT_EQ(GetRootLookAndFeel()->GetMaster(), nullptr);
  // The refused calls must not have damaged the valid link, so b still follows a.
  a->SetKind(lfStandard);
  EXPECT_EQ(b->GetKind(), lfStandard);
}

TEST_F(LookAndFeelTest, AssignCopiesAssignedValuesAndMaster) {
  LookAndFeelPtr master(new TcxLookAndFeel(nullptr));
  LookAndFeelPtr source(new TcxLookAndFeel(nullptr));
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  master->SetKind(lfFlat);
  source->SetMaster(master.get());
  // Only native style is assigned on source; its kind is inherited from master.
  source->SetNativeStyle(true);
  lf->SetOnChanged(TcxLookAndFeelChangedEvent(this, &LookAndFeelTest::OnChanged));
  lf->Assign(source.get());
  // The kind is not turned into an assigned value by the copy. lf gets lfFlat by sharing the
  // source's master.
  EXPECT_EQ(lf->GetAssignedValues(), TcxLookAndFeelValues{lfvNativeStyle});
  EXPECT_EQ(lf->GetMaster(), master.get());
  EXPECT_EQ(lf->GetKind(), lfFlat);
  // Assign changes both the assigned values and the master, but reports them together in one
  // event.
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0], (TcxLookAndFeelValues{lfvKind, lfvNativeStyle}));
}

TEST_F(LookAndFeelTest, AssignStyleId) {
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  lf->AssignStyleId(4);
  EXPECT_EQ(lf->GetKind(), lfOffice11);
  EXPECT_FALSE(lf->GetNativeStyle());
  // Id 3 turns native style on and leaves the kind set by id 4 in place. Id 0 below then changes
  // both, so the order of the calls matters.
  lf->AssignStyleId(3);
  EXPECT_TRUE(lf->GetNativeStyle());
  EXPECT_EQ(lf->GetKind(), lfOffice11);
  lf->AssignStyleId(0);
  EXPECT_EQ(lf->GetKind(), lfFlat);
  EXPECT_FALSE(lf->GetNativeStyle());
}

TEST_F(LookAndFeelTest, ListenersOnceAndALeavingListenerSkipsNoOther) {
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  RecorderPtr first(new TLookAndFeelRecorder), second(new TLookAndFeelRecorder);
  first->RemoveOnNotice = true;
  lf->AddChangeListener(first.get());
  lf->AddChangeListener(first.get());
  lf->AddChangeListener(second.get());
  EXPECT_EQ(lf->GetChangeListenerCount(), 2);
  lf->AddChangeListener(lf.get());  // not taken twice either: it is no listener of itself
  // Three listeners are registered here: first, second and lf. first removes itself during the
  // notice, which brings the count down to 2, and second, added after it, must still be told.
  lf->SetKind(lfStandard);
  EXPECT_EQ(first->Changes.size(), 1u);
  EXPECT_EQ(second->Changes.size(), 1u);
  EXPECT_EQ(lf->GetChangeListenerCount(), 2);  // second, and lf itself (an object with the interface)
  lf->RemoveChangeListener(lf.get());
  lf->RemoveChangeListener(second.get());
  // Objects without the interface are not taken.
  std::unique_ptr<TObject, orv::FreeDeleter> plain(new TObject);
  lf->AddChangeListener(plain.get());
  EXPECT_EQ(lf->GetChangeListenerCount(), 0);
}

TEST_F(LookAndFeelTest, DestroyingTellsTheListeners) {
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  RecorderPtr recorder(new TLookAndFeelRecorder);
  lf->AddChangeListener(recorder.get());
  lf.reset();
  EXPECT_EQ(recorder->Destroyings, 1);
}

TEST_F(LookAndFeelTest, ControllersEditTheRootAndTheLastOneResetsIt) {
  std::unique_ptr<TComponent, orv::FreeDeleter> form(new TComponent(nullptr));
  // The form owns the controllers, hence the raw pointers. They are freed by hand below, before
  // the form goes, to watch the count fall.
  auto* first = new TcxLookAndFeelController(form.get());
  auto* second = new TcxLookAndFeelController(form.get());
  EXPECT_EQ(GetLookAndFeelControllerCount(), 2);
  // Only the root takes controllers.
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  lf->AddChangeListener(first);
  EXPECT_EQ(lf->GetChangeListenerCount(), 0);
  first->SetKind(lfOffice11);
  first->SetNativeStyle(true);
  EXPECT_EQ(GetRootLookAndFeel()->GetKind(), lfOffice11);
  EXPECT_EQ(second->GetKind(), lfOffice11);
  EXPECT_EQ(lf->GetKind(), lfOffice11);
  // The root keeps the edits although the controller that made them is gone, because another one
  // is still alive.
  first->Free();
  EXPECT_EQ(GetRootLookAndFeel()->GetKind(), lfOffice11);
  second->Free();
  EXPECT_EQ(GetLookAndFeelControllerCount(), 0);
  EXPECT_EQ(GetRootLookAndFeel()->GetKind(), lfUltraFlat);
  EXPECT_FALSE(GetRootLookAndFeel()->GetNativeStyle());
  EXPECT_EQ(lf->GetKind(), lfUltraFlat);
}

TEST_F(LookAndFeelTest, SystemColourChangeNotifiesNativeStyle) {
  LookAndFeelPtr lf(new TcxLookAndFeel(nullptr));
  LookAndFeelPtr child(new TcxLookAndFeel(nullptr));
  child->SetMaster(lf.get());
  // The event watches lf and the recorder watches its child, so the broadcast is checked both at
  // the top of the chain and one level down.
  lf->SetOnChanged(TcxLookAndFeelChangedEvent(this, &LookAndFeelTest::OnChanged));
  RecorderPtr recorder(new TLookAndFeelRecorder);
  child->AddChangeListener(recorder.get());
  // The window system broadcasts the change to the palette listener's hidden window.
  const INT element = COLOR_BTNFACE;
  // Read before the change, because it is the value broadcast again at the end.
  const COLORREF classic = GetSysColor(COLOR_BTNFACE);
  const COLORREF color = RGB(190, 190, 190);
  ASSERT_TRUE(SetSysColors(1, &element, &color));
  // The number of notices is left open; what counts is that at least one came and that each names
  // native style and nothing else.
  EXPECT_FALSE(Events.empty());
  for (const auto& values : Events) EXPECT_EQ(values, TcxLookAndFeelValues{lfvNativeStyle});
  EXPECT_FALSE(recorder->Changes.empty());
  for (const auto& values : recorder->Changes)
    EXPECT_EQ(values, TcxLookAndFeelValues{lfvNativeStyle});
  child->RemoveChangeListener(recorder.get());
  // Back to the classic colour the same way, so that whatever the broadcast recoloured (the
  // painters' colours, the shared brushes) follows it back for the tests after this one.
  SetSysColors(1, &element, &classic);
  orv::SetSysColorTable(nullptr);
}

// Counts the system palette changes it hears.
class TPaletteChangeCounter : public TObject {
  ORV_CLASS(TPaletteChangeCounter, TObject)
 public:
  void Changed() { ++Count; }
  Integer Count = 0;
};

// The listener's hidden window goes with every window of a desktop torn down around it; the
// system's next colour broadcast must still reach the notifiers.
TEST(SystemPaletteTest, NotifiersHearTheSystemsColourBroadcastAfterTheDesktopWasReset) {
  // Declared before the notifier so that it is destroyed after it, as the notifier's event points
  // at this object.
  std::unique_ptr<TPaletteChangeCounter, orv::FreeDeleter> counter(new TPaletteChangeCounter);
  std::unique_ptr<TcxSystemPaletteChangedNotifier, orv::FreeDeleter> notifier(new TcxSystemPaletteChangedNotifier);
  notifier->SetOnSystemPaletteChanged(TcxSystemPaletteChangedEvent(counter.get(), &TPaletteChangeCounter::Changed));
  const INT element = COLOR_BTNFACE;
  // Sends the current colour back unchanged: the test needs the broadcast, not a new colour, so
  // there is nothing to restore.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The second pass shows that recovery also works after an earlier recovery. One notice per
  // broadcast gives counts of 1, then 2.
  for (int reset = 0; reset < 2; ++reset) {
    orv::headless::Reset();
    ASSERT_TRUE(SetSysColors(1, &element, &face));
    EXPECT_EQ(counter->Count, reset + 1) << "after reset " << reset + 1;
  }
  orv::headless::Reset();
}

}  // namespace

namespace {

// Gives the streaming test a component with a nested look and feel, whose values are written under
// the LookAndFeel prefix.
class TLookAndFeelHolder : public TComponent {
  ORV_CLASS(TLookAndFeelHolder, TComponent)
 public:
  explicit TLookAndFeelHolder(TComponent* owner) : TComponent(owner), FLookAndFeel(new TcxLookAndFeel(this)) {}
  ~TLookAndFeelHolder() override { orv::Free(FLookAndFeel); }
  TcxLookAndFeel* GetLookAndFeel() const { return FLookAndFeel; }

 private:
  TcxLookAndFeel* FLookAndFeel;
};

}  // namespace

// Only a getter is published, so reading fills the look and feel the component already has.
ORV_PUBLISH(TLookAndFeelHolder) { p.Property("LookAndFeel", &TLookAndFeelHolder::GetLookAndFeel); }

TEST(LookAndFeelStreaming, AnExplicitlyEmptySkinNameIsWrittenAndReadBack) {
  struct TCase {
    const char* Name;
    bool Assign;
    const char* Skin;
    const char* Line;  // the skin name's line, or nullptr for none
  };
  // The first two cases both give an empty name from GetSkinName; they differ only in whether that
  // value was assigned.
  const TCase cases[] = {{"inherited", false, "", nullptr},
                         {"assigned empty", true, "", "LookAndFeel.SkinName = ''"},
                         {"assigned", true, "Caramel", "LookAndFeel.SkinName = 'Caramel'"}};
  for (const TCase& c : cases) {
    std::unique_ptr<TLookAndFeelHolder, orv::FreeDeleter> holder(new TLookAndFeelHolder(nullptr));
    holder->SetName("Holder");
    if (c.Assign) holder->GetLookAndFeel()->SetSkinName(c.Skin);
    const std::string text = orv::WriteComponentToText(holder.get());
    const std::size_t at = text.find("SkinName =");
    if (!c.Line) {
      EXPECT_EQ(at, std::string::npos) << c.Name << "\n" << text;
    } else {
      EXPECT_NE(text.find(c.Line), std::string::npos) << c.Name << "\n" << text;
      // Starts one past the first match to look for a second. If there was no first match, at + 1
      // wraps to 0 and the whole text is searched.
      EXPECT_EQ(text.find("SkinName =", at + 1), std::string::npos) << c.Name << ": written once\n" << text;
    }
    std::unique_ptr<TLookAndFeelHolder, orv::FreeDeleter> copy(new TLookAndFeelHolder(nullptr));
    orv::ReadComponentFromText(copy.get(), text);
    // For the assigned empty name this is the check that matters: the name comparison below would
    // pass even if the line had been lost.
    EXPECT_EQ(copy->GetLookAndFeel()->IsSkinNameStored(), c.Assign) << c.Name;
    EXPECT_EQ(copy->GetLookAndFeel()->GetSkinName(), c.Skin) << c.Name;
  }
}
