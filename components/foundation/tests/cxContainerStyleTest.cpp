/*
 * Checks how a container's style resolves its values, reports changes and follows style
 * controllers. A set holds a normal, a focused, a disabled and a hot style, and a value is sought
 * among the style's own values, the normal style, the linked or default controller and built-in
 * defaults. The fixture installs a default controller before it builds the set, and tears down in
 * the opposite direction. A table of cases covers the resolution, while separate tests cover
 * notices, controller links, fonts and the text form of a component. Change notices are counted by
 * recording the sender of each one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/foundation/cxContainer.h"
#include "platform/controls/Graphics.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

using orv::test::Owned;

// A container as its styles see it: whether it takes its parent's colour by default and works
// in place are the test's to decide.
class TFakeContainer : public TcxContainer {
  ORV_CLASS(TFakeContainer, TcxContainer)
 public:
  explicit TFakeContainer(TComponent* owner) : TcxContainer(owner) {}
  Boolean UsesParentColorByDefault() override { return ParentColorByDefault; }
  Boolean IsInplace() override { return InPlace; }
  // Puts the container on a parent of that colour.
  void PlaceOnParent(TColor color) {
    // The container keeps its parent in a member, so the parent lives as long as the container
    // needs it.
    Parent.reset(new TWinControl(nullptr));
    Parent->SetColor(color);
    SetParent(Parent.get());
  }
  void BeforeDestruction() override {
    // The parent is destroyed along with this container's members, so the link between the two is
    // cut before destruction begins.
    SetParent(nullptr);
    inherited::BeforeDestruction();
  }

  Boolean ParentColorByDefault = false;
  Boolean InPlace = false;
  Owned<TWinControl> Parent;
};

// Counts the change notices of each style of a set.
struct TChangeCounter {
  // One entry is added for each notice, so the size of the list is the number of notices and an
  // entry tells which style reported.
  void Handle(TObject* sender) { Senders.push_back(sender); }
  std::vector<TObject*> Senders;
};

// The event keeps the counter's address and not a copy, which is why the counts can be read from
// the caller's own object.
TcxContainerStyleChangedEvent CounterEvent(TChangeCounter& c) {
  return TcxContainerStyleChangedEvent(&c, &TChangeCounter::Handle);
}

// A value of any of the ten kinds as one number, for tables.
std::int64_t ReadValue(TcxContainerStyle* s, TcxContainerStyleValue v) {
  // Colours, enumerations and flags convert directly, and sets go through their bits. A font is
  // reduced to its size, so a table row cannot see a difference in font name or colour.
  switch (v) {
    case csvBorderColor: return s->GetBorderColor();
    case csvBorderStyle: return s->GetBorderStyle();
    case csvColor: return s->GetColor();
    case csvEdges: return std::int64_t(s->GetEdges().Bits());
    case csvFont: return s->GetFont()->GetSize();
    case csvHotTrack: return s->GetHotTrack();
    case csvShadow: return s->GetShadow();
    case csvTextColor: return s->GetTextColor();
    case csvTextStyle: return std::int64_t(s->GetTextStyle().Bits());
    case csvTransparentBorder: return s->GetTransparentBorder();
  }
  // Reached only with a value outside the ten kinds.
  return -1;
}

class ContainerStyleTest : public ::testing::Test {
 public:
  void SetUp() override {
    Default = new TcxStyleController(nullptr);
    // Installed before the style set is built, so that the new styles find it and start out
    // following it.
    GlobalDefaultStyleController = Default;
    Host.reset(new TFakeContainer(nullptr));
    Styles.reset(new TcxContainerStyles(Host.get(), TcxContainerStyle::StaticClass()));
  }
  void TearDown() override {
    // The styles go first, then the controllers they may follow, then the default controller that
    // those follow in turn.
    Styles.reset();
    Controllers.clear();
    // A test that frees the default controller itself must null this pointer, or it would be freed
    // twice.
    if (Default) Default->Free();
    // The default controller has to clear the global when it is freed. The assignment after the
    // check keeps a failure here from leaving a dangling pointer to the next test.
    EXPECT_EQ(GlobalDefaultStyleController, nullptr);
    GlobalDefaultStyleController = nullptr;
  }
  TcxStyleController* NewController() {
    // Held until TearDown, so a controller from here outlives the styles that follow it. A test
    // must not free it by hand.
    Controllers.emplace_back(new TcxStyleController(nullptr));
    return Controllers.back().get();
  }
  // States are numbered 0 normal, 1 focused, 2 disabled and 3 hot, and the tables and tests use
  // these numbers directly.
  TcxContainerStyle* Style(Integer state) { return Styles->GetStyleByState(state); }

  TcxStyleController* Default = nullptr;
  Owned<TFakeContainer> Host;
  Owned<TcxContainerStyles> Styles;
  std::vector<Owned<TcxStyleController>> Controllers;
};

// ---- Resolution --------------------------------------------------------------------------------

struct TResolutionCase {
  const char* Name;
  // Runs on a fresh fixture before the value is read; null means that the defaults themselves are
  // under test.
  std::function<void(ContainerStyleTest&)> Setup;
  // The style that is read, which need not be the one Setup changes: several rows set state 0 and
  // read state 1 or 3 to show what is inherited.
  Integer State;
  TcxContainerStyleValue Value;
  std::int64_t Expected;
};

class ContainerStyleResolution : public ContainerStyleTest,
                                 public ::testing::WithParamInterface<TResolutionCase> {};

TEST_P(ContainerStyleResolution, ResolvesThroughStateControllerAndDefaults) {
  const TResolutionCase& c = GetParam();
  // An empty std::function converts to false, and calling one would throw.
  if (c.Setup) c.Setup(*this);
  EXPECT_EQ(ReadValue(Style(c.State), c.Value), c.Expected) << c.Name;
}

// Builds a Setup that chooses the look and feel on the normal style, for rows that derive the
// border style from it.
auto Kind(TcxLookAndFeelKind kind) {
  return [kind](ContainerStyleTest& t) { t.Style(0)->GetLookAndFeel()->SetKind(kind); };
}

const std::int64_t kAllEdges = std::int64_t(cxBordersAll.Bits());

const TResolutionCase kResolutionCases[] = {
    // Border colour: the state styles take the normal one's, the disabled one its own default.
    {"border colour, normal default", nullptr, 0, csvBorderColor, clWindowFrame},
    {"border colour, focused default", nullptr, 1, csvBorderColor, clWindowFrame},
    {"border colour, disabled default", nullptr, 2, csvBorderColor, clBtnShadow},
    {"border colour, hot from normal",
     [](ContainerStyleTest& t) { t.Style(0)->SetBorderColor(clRed); }, 3, csvBorderColor, clRed},
    {"border colour, disabled keeps its default",
     [](ContainerStyleTest& t) { t.Style(0)->SetBorderColor(clRed); }, 2, csvBorderColor, clBtnShadow},
    {"border colour, focused own",
     [](ContainerStyleTest& t) { t.Style(1)->SetBorderColor(clRed); }, 1, csvBorderColor, clRed},
    {"border colour, focused own leaves normal",
     [](ContainerStyleTest& t) { t.Style(1)->SetBorderColor(clRed); }, 0, csvBorderColor, clWindowFrame},
    {"border colour, controller's normal style",
     [](ContainerStyleTest& t) {
       // The controller's normal style supplies the value for the container's normal style, which
       // has none of its own.
       auto* c = t.NewController();
       c->GetStyle()->SetBorderColor(clGreen);
       t.Style(0)->SetStyleController(c);
     },
     0, csvBorderColor, clGreen},
    {"border colour, controller's focused style for the focused one",
     [](ContainerStyleTest& t) {
       // The link is made on the normal style, yet the focused style reads the controller's
       // focused style: each state looks to its counterpart.
       auto* c = t.NewController();
       c->GetStyleFocused()->SetBorderColor(clBlue);
       t.Style(0)->SetStyleController(c);
     },
     1, csvBorderColor, clBlue},
    {"border colour, own value beats the controller",
     [](ContainerStyleTest& t) {
       auto* c = t.NewController();
       c->GetStyle()->SetBorderColor(clGreen);
       t.Style(0)->SetStyleController(c);
       // The controller still offers green at this point; the style's own yellow is found first.
       t.Style(0)->SetBorderColor(clYellow);
     },
     0, csvBorderColor, clYellow},
    {"border colour, the default controller",
     [](ContainerStyleTest& t) { t.Default->GetStyle()->SetBorderColor(clMaroon); }, 0,
     csvBorderColor, clMaroon},
    {"border colour, a controller's controller",
     [](ContainerStyleTest& t) {
       // Two links are followed: the inner controller has no border colour, so the search goes on
       // to the outer one and finds navy.
       auto* inner = t.NewController();
       auto* outer = t.NewController();
       outer->GetStyle()->SetBorderColor(clNavy);
       inner->GetStyle()->SetStyleController(outer);
       t.Style(0)->SetStyleController(inner);
     },
     0, csvBorderColor, clNavy},
    // Border style: from the look and feel, the focused and hot rows when hot tracking.
    {"border style, flat", Kind(lfFlat), 0, csvBorderStyle, cbsFlat},
    {"border style, standard", Kind(lfStandard), 0, csvBorderStyle, cbs3D},
    {"border style, ultra-flat", Kind(lfUltraFlat), 0, csvBorderStyle, cbsUltraFlat},
    {"border style, Office 11", Kind(lfOffice11), 0, csvBorderStyle, cbsOffice11},
    {"border style, hot from single",
     [](ContainerStyleTest& t) { t.Style(0)->SetBorderStyle(cbsSingle); }, 3, csvBorderStyle, cbsThick},
    {"border style, hot from single without hot tracking",
     [](ContainerStyleTest& t) {
       // Hot tracking is on by default and makes the hot style raise a single border to a thick
       // one.
       t.Style(0)->SetBorderStyle(cbsSingle);
       // With hot tracking off the hot style shows the normal style's border unchanged, single and
       // not thick.
       t.Style(0)->SetHotTrack(false);
     },
     3, csvBorderStyle, cbsSingle},
    {"border style, focused from none",
     [](ContainerStyleTest& t) { t.Style(0)->SetBorderStyle(cbsNone); }, 1, csvBorderStyle, cbsFlat},
    {"border style, focused from flat", Kind(lfFlat), 1, csvBorderStyle, cbs3D},
    {"border style, disabled unchanged",
     [](ContainerStyleTest& t) { t.Style(0)->SetBorderStyle(cbsSingle); }, 2, csvBorderStyle, cbsSingle},
    {"border style, controller's look and feel",
     [](ContainerStyleTest& t) {
       auto* c = t.NewController();
       // The style has no border style and no look and feel of its own, so the controller's kind
       // decides: standard gives a 3D border.
       c->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
       t.Style(0)->SetStyleController(c);
     },
     0, csvBorderStyle, cbs3D},
    // Colour.
    {"colour, container", nullptr, 0, csvColor, clWindow},
    {"colour, container using the parent colour",
     [](ContainerStyleTest& t) { t.Host->ParentColorByDefault = true; }, 0, csvColor, clBtnFace},
    {"colour, disabled container", nullptr, 2, csvColor, clBtnFace},
    {"colour, disabled container using the parent colour",
     [](ContainerStyleTest& t) { t.Host->ParentColorByDefault = true; }, 2, csvColor, clBtnFace},
    {"colour, focused from normal",
     [](ContainerStyleTest& t) { t.Style(0)->SetColor(clAqua); }, 1, csvColor, clAqua},
    {"colour, the parent's with ParentColor",
     [](ContainerStyleTest& t) {
       // ParentColor wins over the style's own colour in GetColor: the parent is red, the style is
       // set to aqua, and red is read. A later test shows that GetVisibleColor prefers the
       // assigned one.
       t.Host->PlaceOnParent(clRed);
       t.Host->SetParentColor(true);
       t.Style(0)->SetColor(clAqua);
     },
     0, csvColor, clRed},
    // The root values: state styles read the normal one's.
    {"edges, default", nullptr, 1, csvEdges, kAllEdges},
    {"edges, set on a state style",
     [](ContainerStyleTest& t) { t.Style(3)->SetEdges({bLeft}); }, 0, csvEdges,
     std::int64_t(TcxBorders{bLeft}.Bits())},
    {"hot track, default", nullptr, 2, csvHotTrack, true},
    {"shadow, from the controller",
     [](ContainerStyleTest& t) {
       // The shadow is held by the normal style alone, so the focused style reads it there, and
       // the normal style in turn finds it in the controller.
       auto* c = t.NewController();
       c->GetStyle()->SetShadow(true);
       t.Style(0)->SetStyleController(c);
     },
     1, csvShadow, true},
    {"transparent border, default", nullptr, 0, csvTransparentBorder, true},
    {"transparent border, set on the hot style",
     [](ContainerStyleTest& t) { t.Style(3)->SetTransparentBorder(false); }, 2, csvTransparentBorder,
     false},
    // Text colour and style.
    {"text colour, the font's", nullptr, 0, csvTextColor, clWindowText},
    {"text colour, disabled", nullptr, 2, csvTextColor, clBtnShadow},
    {"text colour, focused from normal",
     [](ContainerStyleTest& t) { t.Style(0)->SetTextColor(clPurple); }, 1, csvTextColor, clPurple},
    {"text colour, from the font",
     [](ContainerStyleTest& t) { t.Style(0)->GetFont()->SetColor(clTeal); }, 3, csvTextColor, clTeal},
    {"text style, the font's",
     [](ContainerStyleTest& t) { t.Style(0)->GetFont()->SetStyle({fsBold}); }, 0, csvTextStyle,
     std::int64_t(TFontStyles{fsBold}.Bits())},
    {"text style, hot own",
     [](ContainerStyleTest& t) { t.Style(3)->SetTextStyle({fsItalic}); }, 3, csvTextStyle,
     std::int64_t(TFontStyles{fsItalic}.Bits())},
    // Font: setting it on a state style sets the normal one's.
    {"font, set on the focused style",
     [](ContainerStyleTest& t) {
       // This font is destroyed when the setup returns, before the size is read, so the style has
       // to copy it and cannot keep the pointer.
       TFont f;
       f.SetSize(20);
       t.Style(1)->SetFont(&f);
     },
     0, csvFont, 20},
};

// Tests are named by index because the case names contain spaces and commas, which a parameterized
// test name may not hold. The case name is printed with a failure instead.
INSTANTIATE_TEST_SUITE_P(Table, ContainerStyleResolution, ::testing::ValuesIn(kResolutionCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Container styles carry the skin-support mark: the look-and-feel code finds it on a style object
// and on the class, a descendant's class included.
class TMarkedEditStyle : public TcxContainerStyle {
  // Adds nothing of its own, so it shows that the mark is found through the base class.
  ORV_CLASS(TMarkedEditStyle, TcxContainerStyle)
 public:
  using TcxContainerStyle::TcxContainerStyle;
};

TEST_F(ContainerStyleTest, StylesCarryTheSkinSupportMark) {
  EXPECT_NE(Supports<IdxSkinSupport>(Style(0)), nullptr);
  EXPECT_NE(Supports<IdxSkinSupport>(Style(3)), nullptr);
  EXPECT_TRUE(IsSkinnableClass(TcxContainerStyle::StaticClass()));
  EXPECT_TRUE(IsSkinnableClass(TMarkedEditStyle::StaticClass()));
  // The set is only a holder of styles and does not carry the mark.
  EXPECT_FALSE(IsSkinnableClass(TcxContainerStyles::StaticClass()));
}

TEST_F(ContainerStyleTest, StylesWithoutContainerDefaultToButtonFace) {
  // With no container to ask for a colour, both the normal and the disabled style fall back to the
  // button face.
  Owned<TcxContainerStyles> loose(new TcxContainerStyles(nullptr, TcxContainerStyle::StaticClass()));
  EXPECT_EQ(loose->GetNormalStyle()->GetColor(), clBtnFace);
  EXPECT_EQ(loose->GetDisabledStyle()->GetColor(), clBtnFace);
  loose->GetNormalStyle()->SetColor(clLime);
  EXPECT_EQ(loose->GetDisabledStyle()->GetColor(), clLime);  // the parent's, without a container
}

TEST_F(ContainerStyleTest, VisibleColourPrefersAssignedOverParent) {
  Host->PlaceOnParent(clRed);
  Host->SetParentColor(true);
  // Nothing is assigned yet, so the parent's red is both the visible and the plain colour.
  EXPECT_EQ(Style(0)->GetVisibleColor(), clRed);
  Style(0)->SetColor(clAqua);
  EXPECT_EQ(Style(0)->GetVisibleColor(), clAqua);
  EXPECT_EQ(Style(0)->GetColor(), clRed);
  Host->InPlace = true;
  // Clears the aqua set above. An in-place container does not take its parent's colour, so with
  // nothing assigned the visible colour is the window default, although the parent is still red.
  Style(0)->SetAssignedValues({});
  EXPECT_EQ(Style(0)->GetVisibleColor(), clWindow);
}

TEST_F(ContainerStyleTest, AssignedMeansOwnOrController) {
  auto* c = NewController();
  c->GetStyle()->SetColor(clGreen);
  Style(0)->SetStyleController(c);
  // IsValueAssigned also counts a value that the controller supplies, while GetAssignedValues
  // lists only what the style itself holds.
  EXPECT_TRUE(Style(0)->IsValueAssigned(csvColor));
  EXPECT_FALSE(Style(0)->GetAssignedValues().Contains(csvColor));
  // Assigning the value it already shows still marks it.
  Style(0)->SetColor(clGreen);
  EXPECT_TRUE(Style(0)->GetAssignedValues().Contains(csvColor));
  // The kinds run from 0 to 9; an index on either side gives false, not an error.
  EXPECT_FALSE(Style(0)->IsValueAssigned(10));
  EXPECT_FALSE(Style(0)->IsValueAssigned(-1));
}

TEST_F(ContainerStyleTest, DirectAccessReadsRawValues) {
  TFont font;
  font.SetColor(clMaroon);
  // With true as the second argument the style reports a fixed set of four assigned values before
  // anything has been set.
  Owned<TcxContainerStyle> s(new TcxContainerStyle(nullptr, true));
  EXPECT_EQ(s->GetAssignedValues(), (TcxContainerStyleValues{csvColor, csvFont, csvTextColor, csvTextStyle}));
  // Border colour, edges, shadow and transparent border read back as fixed answers in this mode,
  // whatever is set: the red written here comes out as clDefault.
  s->SetBorderColor(clRed);
  s->SetEdges({bTop});
  s->SetShadow(true);
  s->SetTransparentBorder(false);
  EXPECT_EQ(s->GetBorderColor(), clDefault);
  EXPECT_TRUE(s->GetEdges().Empty());
  EXPECT_FALSE(s->GetShadow());
  EXPECT_TRUE(s->GetTransparentBorder());
  EXPECT_EQ(s->GetBorderStyle(), cbsUltraFlat);  // unassigned: the default
  s->SetBorderStyle(cbsThick);
  EXPECT_EQ(s->GetBorderStyle(), cbsThick);
  // The font must stay alive while the style uses it; it is declared first and so is destroyed
  // last.
  s->SetFont(&font);
  EXPECT_EQ(s->GetFont(), &font);  // lent, not copied
}

TEST_F(ContainerStyleTest, ValueNames) {
  AnsiString name;
  EXPECT_EQ(Style(0)->GetValueCount(), 10);
  ASSERT_TRUE(Style(0)->GetValueName(9, name));
  EXPECT_EQ(name, "TransparentBorder");
  // Index 10 is one past the last kind. The failed call also empties the name, so the text of the
  // previous call does not linger.
  EXPECT_FALSE(Style(0)->GetValueName(10, name));
  EXPECT_EQ(name, "");
  Integer index = 0;
  // Names are matched without regard to case, and a name that is not found gives false.
  ASSERT_TRUE(Style(0)->FindValueIndex("hottrack", index));
  EXPECT_EQ(index, csvHotTrack);
  EXPECT_FALSE(Style(0)->FindValueIndex("Glow", index));
}

// ---- Change notices ----------------------------------------------------------------------------

TEST_F(ContainerStyleTest, OneNoticePerChange) {
  TChangeCounter counter;
  Styles->SetOnChanged(CounterEvent(counter));
  // The first assignment always has something to report here, because the value was not marked as
  // assigned before; repeating it changes neither the mark nor the value.
  Style(0)->SetBorderColor(clRed);
  EXPECT_EQ(counter.Senders.size(), 1u);
  Style(0)->SetBorderColor(clRed);  // assigned and equal
  EXPECT_EQ(counter.Senders.size(), 1u);
  Style(1)->SetTextColor(clRed);
  // A value that the state style holds itself is reported with that style as the sender.
  ASSERT_EQ(counter.Senders.size(), 2u);
  EXPECT_EQ(counter.Senders[1], Style(1));
  Style(1)->SetEdges({bLeft});  // held by the normal style: it reports
  ASSERT_EQ(counter.Senders.size(), 3u);
  EXPECT_EQ(counter.Senders[2], Style(0));

  counter.Senders.clear();
  // Notices are held back until the lock count returns to zero. The three changes then come out as
  // one notice.
  Style(0)->LockUpdate();
  Style(0)->SetColor(clAqua);
  Style(0)->SetShadow(true);
  Style(0)->SetBorderStyle(cbsThick);
  EXPECT_TRUE(counter.Senders.empty());
  Style(0)->UnlockUpdate();
  EXPECT_EQ(counter.Senders.size(), 1u);
  // Extra unlocks neither send a notice nor take the count below zero, so the lock and unlock pair
  // that follows still balances.
  Style(0)->UnlockUpdate();  // already at zero
  Style(0)->UnlockUpdate();
  EXPECT_EQ(counter.Senders.size(), 1u);
  Style(0)->LockUpdate();
  Style(0)->UnlockUpdate();  // nothing changed inside
  EXPECT_EQ(counter.Senders.size(), 1u);
}

TEST_F(ContainerStyleTest, FontAndLookAndFeelChangesAreNoticed) {
  TChangeCounter counter;
  Styles->SetOnChanged(CounterEvent(counter));
  TFont f;
  // A name of its own makes this font differ from the one the style already has.
  f.SetName("Orv Test");
  Style(0)->SetFont(&f);
  EXPECT_EQ(counter.Senders.size(), 1u);
  EXPECT_TRUE(Style(0)->GetAssignedValues().Contains(csvFont));
  counter.Senders.clear();
  // The style listens to its own font object, so a change made through GetFont is noticed without
  // another call to SetFont.
  Style(0)->GetFont()->SetSize(14);  // a change of the font object itself
  EXPECT_EQ(counter.Senders.size(), 1u);
  counter.Senders.clear();
  Style(0)->GetLookAndFeel()->SetKind(lfOffice11);
  EXPECT_EQ(counter.Senders.size(), 1u);
  counter.Senders.clear();
  // Replacing the whole set drops the font and adds the colour in a single step, hence a single
  // notice.
  Style(0)->SetAssignedValues({csvColor});
  EXPECT_EQ(counter.Senders.size(), 1u);
}

TEST_F(ContainerStyleTest, AssignCopiesValuesWithOneNotice) {
  // The source has no container, which shows that the values can move between sets of different
  // kinds.
  Owned<TcxContainerStyles> source(new TcxContainerStyles(nullptr, TcxContainerStyle::StaticClass()));
  TcxContainerStyle* s = source->GetNormalStyle();
  s->SetBorderStyle(cbsThick);
  s->SetColor(clAqua);
  s->SetShadow(true);
  s->SetTextColor(clPurple);
  s->GetLookAndFeel()->SetKind(lfFlat);
  TChangeCounter counter;
  Styles->SetOnChanged(CounterEvent(counter));
  // The border style, colour, shadow, text colour and look and feel all arrive in this call, and
  // they are held together so that listeners hear of them once.
  Styles->SetNormalStyle(s);
  EXPECT_EQ(counter.Senders.size(), 1u);
  EXPECT_EQ(Style(0)->GetBorderStyle(), cbsThick);
  EXPECT_EQ(Style(0)->GetColor(), clAqua);
  EXPECT_TRUE(Style(0)->GetShadow());
  EXPECT_EQ(Style(0)->GetTextColor(), clPurple);
  EXPECT_EQ(Style(0)->GetLookAndFeel()->GetKind(), lfFlat);
  // The marks are copied along with the values: what was unassigned in the source is unassigned
  // here.
  EXPECT_EQ(Style(0)->GetAssignedValues(), s->GetAssignedValues());
}

TEST_F(ContainerStyleTest, ResetToDefaults) {
  // Together with ParentFont switched off below, this gives the reset something to restore on the
  // container as well as on the style.
  Host->ParentColorByDefault = true;
  Host->SetParentFont(false);
  Style(0)->SetColor(clAqua);
  Style(0)->GetLookAndFeel()->SetKind(lfFlat);
  TChangeCounter counter;
  Styles->SetOnChanged(CounterEvent(counter));
  Style(0)->ResetToDefaults();
  // Dropping the colour and the look and feel and restoring the container's parent settings still
  // add up to one notice.
  EXPECT_EQ(counter.Senders.size(), 1u);
  EXPECT_TRUE(Style(0)->GetAssignedValues().Empty());
  EXPECT_TRUE(Style(0)->GetLookAndFeel()->GetAssignedValues().Empty());
  EXPECT_TRUE(Host->GetParentFont());
  EXPECT_TRUE(Host->GetParentColor());  // uses the parent colour by default
  // ...unless the controller gives a colour.
  auto* c = NewController();
  c->GetStyle()->SetColor(clGreen);
  // The controller's colour would be hidden if the container took its parent's, so the reset turns
  // ParentColor off although the container uses it by default.
  Style(0)->SetStyleController(c);
  Style(0)->ResetToDefaults();
  EXPECT_FALSE(Host->GetParentColor());
}

// ---- Controllers -------------------------------------------------------------------------------

TEST_F(ContainerStyleTest, ControllerChangeReachesEveryFollower) {
  auto* c = NewController();
  // A second set without a container shows that followers are independent of one another.
  Owned<TcxContainerStyles> other(new TcxContainerStyles(nullptr, TcxContainerStyle::StaticClass()));
  TChangeCounter mine, theirs, events;
  Styles->SetOnChanged(CounterEvent(mine));
  other->SetOnChanged(CounterEvent(theirs));
  Style(0)->SetStyleController(c);
  other->GetNormalStyle()->SetStyleController(c);
  // Only the normal style of a set registers with a controller, so two sets of four styles make
  // two listeners, not eight.
  EXPECT_EQ(c->GetListenerCount(), 2);
  // The counts start after the links are made, because linking to a controller may itself be
  // reported.
  mine.Senders.clear();
  theirs.Senders.clear();
  c->SetOnStyleChanged(TNotifyEvent(&events, &TChangeCounter::Handle));
  // One change in any of the controller's styles reaches each following set once and raises the
  // controller's own event once.
  c->GetStyleHot()->SetBorderColor(clRed);
  EXPECT_EQ(mine.Senders.size(), 1u);
  EXPECT_EQ(theirs.Senders.size(), 1u);
  EXPECT_EQ(events.Senders.size(), 1u);
  EXPECT_EQ(Style(3)->GetBorderColor(), clRed);
  EXPECT_EQ(other->GetHotStyle()->GetBorderColor(), clRed);
  // The follower's look and feel follows the controller's.
  c->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
  EXPECT_EQ(Style(0)->GetLookAndFeel()->GetKind(), lfStandard);
  EXPECT_EQ(Style(0)->GetBorderStyle(), cbs3D);
}

TEST_F(ContainerStyleTest, ControllerLinkAndDefault) {
  EXPECT_EQ(Style(0)->GetStyleController(), nullptr);
  // GetStyleController gives only an explicit link, so it is null here, while the effective
  // controller falls back to the default one.
  EXPECT_EQ(Style(0)->GetEffectiveStyleController(), Default);
  auto* c = NewController();
  Style(1)->SetStyleController(c);  // a state style acts on its root
  EXPECT_EQ(Style(0)->GetStyleController(), c);
  EXPECT_EQ(Style(2)->GetEffectiveStyleController(), c);
  EXPECT_EQ(Default->GetListenerCount(), 1);  // only c's own normal style follows it now
  // Removing the link moves the style back to the default controller and takes it off the old
  // controller's list.
  Style(0)->SetStyleController(nullptr);
  EXPECT_EQ(Style(0)->GetEffectiveStyleController(), Default);
  EXPECT_EQ(c->GetListenerCount(), 0);
  // The default controller's own styles follow nobody.
  EXPECT_EQ(Default->GetStyle()->GetEffectiveStyleController(), nullptr);
}

TEST_F(ContainerStyleTest, LoopsOfControllersAreRefused) {
  auto* a = NewController();
  auto* b = NewController();
  a->GetStyle()->SetStyleController(b);
  // Accepting this link would make a search for a value go round without end. The call is refused
  // quietly and b stays without a controller of its own.
  b->GetStyle()->SetStyleController(a);  // a already follows b
  EXPECT_EQ(b->GetStyle()->GetStyleController(), nullptr);
  // A controller may not follow itself either, and the attempt leaves the existing link to b in
  // place.
  a->GetStyle()->SetStyleController(a);
  EXPECT_EQ(a->GetStyle()->GetStyleController(), b);
  // The surviving link still works: a has no border colour and reads red from b.
  b->GetStyle()->SetBorderColor(clRed);
  EXPECT_EQ(a->GetStyle()->GetBorderColor(), clRed);
}

TEST_F(ContainerStyleTest, FreeingAControllerDetachesItsStyles) {
  // Created directly and not through NewController, because the test frees it itself.
  auto* c = new TcxStyleController(nullptr);
  c->GetStyle()->SetBorderColor(clGreen);
  c->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
  Style(0)->SetStyleController(c);
  TChangeCounter counter;
  // Attached after the link is made, so that it counts only what freeing the controller causes.
  Styles->SetOnChanged(CounterEvent(counter));
  EXPECT_EQ(Style(0)->GetBorderColor(), clGreen);
  // The controller lets go of its followers as it is destroyed. The style returns to the default
  // controller, and its border colour and look and feel go back to their defaults, all under one
  // notice.
  c->Free();
  EXPECT_EQ(Style(0)->GetEffectiveStyleController(), Default);
  EXPECT_EQ(Style(0)->GetBorderColor(), clWindowFrame);
  EXPECT_EQ(Style(0)->GetLookAndFeel()->GetKind(), lfUltraFlat);
  EXPECT_EQ(counter.Senders.size(), 1u);
  // Freeing the default controller leaves the styles following nobody.
  Default->Free();
  // Tells TearDown that there is nothing left to free.
  Default = nullptr;
  EXPECT_EQ(GlobalDefaultStyleController, nullptr);
  // The style keeps working with no controller at all: it can still take and return a value of its
  // own.
  EXPECT_EQ(Style(0)->GetEffectiveStyleController(), nullptr);
  Style(0)->SetBorderColor(clRed);
  EXPECT_EQ(Style(0)->GetBorderColor(), clRed);
}

TEST_F(ContainerStyleTest, StylesWithoutAnyController) {
  // The first set is discarded so that the new one is built while no default controller exists.
  Styles.reset();
  Default->Free();
  Default = nullptr;
  Styles.reset(new TcxContainerStyles(Host.get(), TcxContainerStyle::StaticClass()));
  EXPECT_EQ(Style(0)->GetEffectiveStyleController(), nullptr);
  // The look and feel defaults to ultra-flat, and hot tracking leaves that border style as it is
  // on the focused style.
  EXPECT_EQ(Style(1)->GetBorderStyle(), cbsUltraFlat);
}

TEST_F(ContainerStyleTest, FontFromTheController) {
  auto* c = NewController();
  TFont f;
  f.SetName("Orv Test");
  f.SetSize(12);
  c->GetStyle()->SetFont(&f);
  Style(0)->SetStyleController(c);
  EXPECT_EQ(Style(0)->GetFont()->GetName(), "Orv Test");
  // The font is shown and counts as assigned, but it belongs to the controller, so the style must
  // not list it as its own.
  EXPECT_FALSE(Style(0)->GetAssignedValues().Contains(csvFont));
  EXPECT_TRUE(Style(0)->IsValueAssigned(csvFont));
  // Scaling the controller's font happens once.
  Style(0)->GetEffectiveStyleController()->ScaleFont(2, 1);
  Style(0)->GetEffectiveStyleController()->ScaleFont(2, 1);
  EXPECT_EQ(c->GetStyle()->GetFont()->GetSize(), 24);
  // A controller without a font hands the request on.
  auto* front = NewController();
  front->GetStyle()->SetStyleController(c);
  // The request passes from front to c, which was scaled above, so the size stays 24 and does not
  // become 72.
  front->ScaleFont(3, 1);
  EXPECT_EQ(c->GetStyle()->GetFont()->GetSize(), 24);
}

TEST_F(ContainerStyleTest, DisplayFontCarriesTextColourAndStyle) {
  Style(0)->SetTextColor(clRed);
  Style(1)->SetTextStyle({fsBold});
  // The focused style's font is put together from two places: the red comes from the normal style,
  // the bold from the focused style itself.
  TFont* font = Style(1)->GetVisibleFont();
  EXPECT_EQ(font->GetColor(), clRed);
  EXPECT_EQ(font->GetStyle(), TFontStyles{fsBold});
  // The bold belongs to the focused style and must not leak into the normal one's font.
  EXPECT_EQ(Style(0)->GetDisplayFont()->GetStyle(), TFontStyles{});
}

TEST_F(ContainerStyleTest, StoredValues) {
  Style(0)->SetBorderColor(clRed);
  Style(1)->SetBorderColor(clRed);
  Style(1)->SetShadow(true);  // held by the normal style
  // Stored means held by this very style. The border colour was set on both styles and is stored
  // by both, whereas the shadow set through the focused style is stored by the normal one alone,
  // so it is not written twice.
  EXPECT_TRUE(Style(0)->IsValueStored(csvBorderColor));
  EXPECT_TRUE(Style(1)->IsValueStored(csvBorderColor));
  EXPECT_TRUE(Style(0)->IsValueStored(csvShadow));
  EXPECT_FALSE(Style(1)->IsValueStored(csvShadow));
  EXPECT_FALSE(Style(0)->IsValueStored(csvColor));
  auto* c = NewController();
  c->GetStyle()->SetColor(clGreen);
  Style(0)->SetStyleController(c);
  EXPECT_FALSE(Style(0)->IsValueStored(csvColor));  // the controller's, not the style's
  EXPECT_TRUE(Style(0)->IsStyleControllerStored());
  // The link is likewise kept by the normal style only.
  EXPECT_FALSE(Style(1)->IsStyleControllerStored());
}

// A style controller that publishes its four styles, as the edit style controller does.
class TPublishingStyleController : public TcxStyleController {
  // Adds no behaviour; its published list at the end of the file is what makes the styles appear
  // in text.
  ORV_CLASS(TPublishingStyleController, TcxStyleController)
 public:
  explicit TPublishingStyleController(TComponent* owner) : TcxStyleController(owner) {}
};

TEST_F(ContainerStyleTest, FormDescriptionKeepsAssignedValuesOnly) {
  Owned<TPublishingStyleController> c(new TPublishingStyleController(nullptr));
  c->SetName("Look");
  TFont f;
  f.SetName("Orv Test");
  // The font goes in as a value of its own, and the text records that with a separate flag.
  c->GetStyle()->SetFont(&f);
  c->GetStyle()->SetBorderStyle(cbsThick);
  c->GetStyleHot()->SetBorderColor(clRed);
  c->GetStyleHot()->SetShadow(true);  // the normal style's value
  const std::string text = orv::WriteComponentToText(c.get());
  EXPECT_NE(text.find("IsFontAssigned = True"), std::string::npos) << text;
  EXPECT_NE(text.find("BorderStyle = cbsThick"), std::string::npos) << text;
  // The set of assigned values is not written as such: the presence of a property in the text
  // marks it as assigned when read. HotTrack was never set and so must be absent.
  EXPECT_EQ(text.find("AssignedValues"), std::string::npos) << text;
  EXPECT_EQ(text.find("HotTrack"), std::string::npos) << text;

  Owned<TPublishingStyleController> d(new TPublishingStyleController(nullptr));
  // The fresh controller has to recover the same marks from the text. The shadow that was set
  // through the hot style comes back on the normal style.
  orv::ReadComponentFromText(d.get(), text);
  EXPECT_EQ(d->GetStyle()->GetBorderStyle(), cbsThick);
  EXPECT_TRUE(d->GetStyle()->GetAssignedValues().Contains(csvFont));
  EXPECT_EQ(d->GetStyleHot()->GetBorderColor(), clRed);
  EXPECT_TRUE(d->GetStyle()->GetShadow());

  // Whatever the flag says, a font that was written is an assigned one.
  Owned<TPublishingStyleController> e(new TPublishingStyleController(nullptr));
  orv::ReadComponentFromText(e.get(), "object Look2: TPublishingStyleController\n  Style.IsFontAssigned = False\nend\n");
  EXPECT_TRUE(e->GetStyle()->GetAssignedValues().Contains(csvFont));
}

// A plain style controller publishes FakeStyleController alone: its styles are set in code, so
// a form description of it names none of them (descendants publish the styles they offer).
TEST_F(ContainerStyleTest, APlainStyleControllerPublishesOnlyFakeStyleController) {
  // Looks at the list of this class itself, so a property published here by accident would show up
  // as an extra name.
  const orv::PropertyList* own = orv::FindPublished(TcxStyleController::StaticClass());
  ASSERT_NE(own, nullptr);
  std::vector<std::string> names;
  for (const auto& info : own->GetProperties()) names.emplace_back(info->GetName());
  EXPECT_EQ(names, std::vector<std::string>{"FakeStyleController"});

  auto* c = NewController();
  c->SetName("Plain");
  c->GetStyle()->SetColor(clRed);
  c->GetStyleFocused()->SetBorderColor(clRed);
  const std::string text = orv::WriteComponentToText(c);
  // The colours set above leave no trace, so the text is nothing but the object's opening and
  // closing lines.
  EXPECT_EQ(text, "object Plain: TcxStyleController\nend\n");
  auto* d = NewController();
  // A property that is not published cannot be read either, and the reader raises an error where
  // it could have skipped the line.
  EXPECT_THROW(orv::ReadComponentFromText(d, "object Plain: TcxStyleController\n  Style.Color = clRed\nend\n"),
               Exception);
}

}  // namespace

// Registers the four styles and the change event by name with their getters and setters. The text
// tests above write and read the styles through these entries.
ORV_PUBLISH(TPublishingStyleController) {
  using T = TPublishingStyleController;
  p.Property("Style", &T::GetStyle, &T::SetStyle);
  p.Property("StyleDisabled", &T::GetStyleDisabled, &T::SetStyleDisabled);
  p.Property("StyleFocused", &T::GetStyleFocused, &T::SetStyleFocused);
  p.Property("StyleHot", &T::GetStyleHot, &T::SetStyleHot);
  p.Property("OnStyleChanged", &T::GetOnStyleChanged, &T::SetOnStyleChanged);
}
