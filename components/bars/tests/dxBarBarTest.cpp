// Bars as the manager's model holds them: the main-menu invariants, unique captions, clamped
// positions, the values a description gives while the manager loads, the bar events, the bar's
// own font and the queries the toolbar windows ask.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarStrs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"

namespace {

using orv::test::Owned;

class TBarEvents : public TObject {
  ORV_CLASS(TBarEvents, TObject)
 public:
  TBarEvents() = default;
  void Add(TdxBarManager*, TdxBar* bar) { Log.push_back("add:" + bar->GetCaption()); }
  void Delete(TdxBarManager*, TdxBar* bar) { Log.push_back("delete:" + bar->GetCaption()); }
  void VisibleChange(TdxBarManager*, TdxBar* bar) {
    Log.push_back("visible:" + bar->GetCaption() + (bar->GetVisible() ? "=1" : "=0"));
  }
  void DockingStyleChange(TdxBarManager*, TdxBar* bar) { Log.push_back("dock:" + bar->GetCaption()); }
  std::vector<AnsiString> Log;
};

class BarTest : public orv::test::HeadlessFormTest {
 protected:
  // A form of no size with border and caption, never shown: the bars are only built.
  BarTest() : HeadlessFormTest({0, 0, 0, 0}, false) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = new TdxBarManager(Form.get());
  }
  void Listen(TdxBarManager* manager) {
    manager->SetOnBarAdd(TdxBarEvent(&Events, &TBarEvents::Add));
    manager->SetOnBarDelete(TdxBarEvent(&Events, &TBarEvents::Delete));
    manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent(&Events, &TBarEvents::VisibleChange));
    manager->SetOnBarDockingStyleChange(TdxBarEvent(&Events, &TBarEvents::DockingStyleChange));
  }

  TdxBarManager* Manager = nullptr;
  TBarEvents Events;
};

TEST_F(BarTest, OneMainMenuAtATimeAlwaysMultiLineAndAWholeRow) {
  TdxBar* first = Manager->AddToolbar(true);
  TdxBar* second = Manager->AddToolbar();
  EXPECT_TRUE(first->GetMultiLine());
  EXPECT_TRUE(first->GetWholeRow());
  EXPECT_FALSE(second->GetMultiLine());
  first->SetMultiLine(false);  // refused on a main menu
  first->SetWholeRow(false);
  EXPECT_TRUE(first->GetMultiLine());
  EXPECT_TRUE(first->GetWholeRow());

  second->SetIsMainMenu(true);
  EXPECT_EQ(Manager->GetMainMenuBarRaw(), second);
  EXPECT_FALSE(first->GetIsMainMenu());
  EXPECT_FALSE(first->GetMultiLine());
  EXPECT_FALSE(first->GetWholeRow());
  EXPECT_TRUE(second->GetMultiLine());
  EXPECT_TRUE(second->GetWholeRow());
  EXPECT_FALSE(second->CanClose());
  EXPECT_TRUE(first->CanClose());

  second->SetIsMainMenu(false);
  EXPECT_EQ(Manager->GetMainMenuBarRaw(), nullptr);
  second->Free();
  first->SetIsMainMenu(true);
  first->Free();  // the manager forgets its main menu with it
  EXPECT_EQ(Manager->GetMainMenuBarRaw(), nullptr);
}

TEST_F(BarTest, CaptionsStayUniqueAndPositionsAreNeverNegative) {
  TdxBar* a = Manager->AddToolbar();
  TdxBar* b = Manager->AddToolbar();
  a->SetCaption("Tools");
  b->SetCaption("Tools");
  EXPECT_EQ(b->GetCaption(), "Custom 2");
  b->SetCaption("Edit");
  EXPECT_EQ(b->GetCaption(), "Edit");

  struct {
    void (TdxBar::*set)(Integer);
    Integer (TdxBar::*get)() const;
  } clamped[] = {{&TdxBar::SetDockedLeft, &TdxBar::GetDockedLeft},
                 {&TdxBar::SetDockedTop, &TdxBar::GetDockedTop},
                 {&TdxBar::SetRow, &TdxBar::GetRow}};
  TdxBar* rowless = Manager->GetBars()->Add();  // in no dock row: Row reads what was set
  for (auto c : clamped) {
    (rowless->*c.set)(7);
    EXPECT_EQ((rowless->*c.get)(), 7);
    (rowless->*c.set)(-3);
    EXPECT_EQ((rowless->*c.get)(), 0);
  }
  // A docked bar reads the row it is in: asked for row 7 of two, it gets one new last row,
  // and its own first row, left empty, goes.
  ASSERT_NE(a->GetDockRow(), nullptr);
  a->SetRow(7);
  EXPECT_EQ(a->GetRow(), 1);
  EXPECT_EQ(b->GetRow(), 0);
  a->SetRow(-3);
  EXPECT_EQ(a->GetRow(), 0);
  a->SetFloatLeft(-40);  // floating windows may stand left of the screen
  EXPECT_EQ(a->GetFloatLeft(), -40);
}

TEST_F(BarTest, NewBarsAreNamedAfterTheManagerWithTheFirstFreeNumber) {
  Manager->SetName("dxBarManager1");
  EXPECT_EQ(Manager->AddToolbar()->GetName(), "dxBarManager1Bar1");
  // A component of the form already holds the next name: it is passed over.
  auto* taken = new TdxBarButton(Form.get());
  taken->SetName("dxBarManager1Bar2");
  EXPECT_EQ(Manager->GetBars()->Add()->GetName(), "dxBarManager1Bar3");
  Manager->GetBar(0)->Free();
  EXPECT_EQ(Manager->AddToolbar()->GetName(), "dxBarManager1Bar1");
}

TEST_F(BarTest, BarEventsFireForChangesButNotForTheManagersOwnTeardown) {
  Listen(Manager);
  TdxBar* bar = Manager->AddToolbar();  // added, docked at the top and shown
  EXPECT_EQ(Events.Log, (std::vector<AnsiString>{"add:", "dock:Custom 1", "visible:Custom 1=1"}));
  Events.Log.clear();
  bar->SetVisible(true);  // unchanged: nothing
  bar->DockTo(dsNone);
  bar->SetVisible(false);
  bar->SetDockingStyle(dsNone);
  EXPECT_EQ(Events.Log, (std::vector<AnsiString>{"dock:Custom 1", "visible:Custom 1=0"}));
  EXPECT_EQ(bar->GetDockingStyle(), dsNone);
  Events.Log.clear();
  bar->Free();
  EXPECT_EQ(Events.Log, (std::vector<AnsiString>{"delete:Custom 1"}));
  Manager->AddToolbar();
  Events.Log.clear();
  Form.reset();  // the manager goes with its bars: no deletes reported
  EXPECT_TRUE(Events.Log.empty());
}

TEST_F(BarTest, MovingIsImpossibleOnlyWhenNoStyleIsLeft) {
  TdxBar* bar = Manager->AddToolbar();
  EXPECT_TRUE(bar->CanMove());
  bar->SetNotDocking(TdxBarDockingStyles{dsLeft, dsTop, dsRight, dsBottom});
  EXPECT_TRUE(bar->CanMove());  // it may still float
  // Each list refuses some styles, neither all of them: the bar keeps its grip.
  Manager->SetNotDocking(TdxBarDockingStyles{dsNone});
  EXPECT_TRUE(bar->CanMove());
  bar->SetNotDocking(TdxBarDockingStyles{dsNone, dsLeft, dsTop, dsRight, dsBottom});
  EXPECT_FALSE(bar->CanMove());
  bar->SetNotDocking(TdxBarDockingStyles{});
  Manager->SetNotDocking(TdxBarDockingStyles{dsNone, dsLeft, dsTop, dsRight, dsBottom});
  EXPECT_FALSE(bar->CanMove());
  Manager->SetNotDocking(TdxBarDockingStyles{});
  EXPECT_TRUE(bar->CanMove());

  EXPECT_FALSE(bar->CanHaveSizeGrip());
  bar->SetBorderStyle(bbsNone);
  bar->SetDockingStyle(dsBottom);
  bar->SetWholeRow(true);
  EXPECT_TRUE(bar->CanHaveSizeGrip());
  EXPECT_FALSE(bar->CanReset());  // made at run time: nothing to reset to
}

TEST_F(BarTest, TheBarsOwnFontIsTakenByAnOutsideChangeAndGivenBack) {
  Manager->SetUseSystemFont(false);
  Manager->GetFont()->SetName("Arial");
  TdxBar* bar = Manager->AddToolbar();
  EXPECT_EQ(bar->GetFont()->GetName(), "Arial");  // the manager's, not the bar's own
  EXPECT_FALSE(bar->GetUseOwnFont());
  bar->GetFont()->SetName("Tahoma");
  EXPECT_TRUE(bar->GetUseOwnFont());
  EXPECT_EQ(bar->GetItemFont()->GetName(), "Tahoma");
  EXPECT_TRUE(bar->IsFontStored());
  bar->SetUseOwnFont(false);
  EXPECT_EQ(bar->GetFont()->GetName(), "Arial");
  EXPECT_FALSE(bar->GetUseOwnFont());
  EXPECT_FALSE(bar->IsFontStored());
}

TEST_F(BarTest, AssignCopiesTheBarAndItsLinks) {
  auto* button = new TdxBarButton(Form.get());
  Manager->AddToolbar()->SetDockingStyle(dsLeft);
  TdxBar* source = Manager->AddToolbar();
  source->SetCaption("Source");
  source->SetDockingStyle(dsLeft);
  source->SetRow(2);  // a new last row of the left site: its second
  ASSERT_EQ(source->GetRow(), 1);
  source->SetAllowClose(false);
  source->SetColor(clRed);
  source->GetLinks()->AddItem(button);
  TdxBar* copy = Manager->AddToolbar();
  copy->Assign(source);
  EXPECT_NE(copy->GetCaption(), "Source");  // captions stay unique
  EXPECT_EQ(copy->GetDockingStyle(), dsLeft);
  // Row is copied as the source reads it (1), while the copy still stands alone at the top,
  // where it becomes a new last row that its emptied old one leaves as the first; docked on
  // the left from there, it opens a new first row of its own.
  EXPECT_EQ(copy->GetRow(), 0);
  EXPECT_EQ(copy->GetDockRow()->GetDockControl(), GetFormDockControl(Manager, dsLeft));
  EXPECT_FALSE(copy->GetAllowClose());
  EXPECT_EQ(copy->GetColor(), clRed);
  ASSERT_EQ(copy->GetLinks()->GetCount(), 1);
  EXPECT_EQ(copy->GetLinks()->GetItem(0)->GetItem(), button);
}

TEST_F(BarTest, ADescriptionsValuesApplyWhenLoadingEndsAndMakeTheBarsPredefined) {
  const char* text =
      "object BarForm: TForm\n"
      "  object dxBarManager1: TdxBarManager\n"
      "    object dxBarManager1Bar1: TdxBar\n"
      "      Caption = 'Tools'\n"
      "      DockedDockingStyle = dsTop\n"
      "      DockedLeft = 0\n"
      "      DockedTop = 0\n"
      "      DockingStyle = dsLeft\n"
      "      FloatLeft = 0\n"
      "      FloatTop = 0\n"
      "      FloatClientWidth = 0\n"
      "      FloatClientHeight = 0\n"
      "      OneOnRow = True\n"
      "      Row = 1\n"
      "      UseOwnFont = False\n"
      "      Visible = True\n"
      "      WholeRow = False\n"
      "    end\n"
      "  end\n"
      "end\n";
  Form.reset();
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  TdxBarManager* manager = GetBarManagerOwnedBy(form.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->GetBarCount(), 1);
  TdxBar* bar = manager->GetBar(0);
  EXPECT_EQ(bar->GetDockingStyle(), dsLeft);
  EXPECT_TRUE(bar->GetVisible());
  EXPECT_EQ(bar->GetRow(), 1);
  EXPECT_TRUE(bar->CanReset());
  // Applying what was read is no docking change of the user's.
  EXPECT_FALSE(bar->GetChanged());
  // A bar added afterwards is not one of the designed bars.
  EXPECT_FALSE(manager->AddToolbar()->CanReset());
  manager->GetBar(1)->Free();
  // Written back as read.
  const AnsiString barPart(std::strstr(text, "    object dxBarManager1Bar1"));
  const AnsiString written = orv::WriteComponentToText(form.get());
  EXPECT_NE(written.find(barPart.substr(0, barPart.find("    end\n") + 8)), AnsiString::npos) << written;
}

// Toolbars read from a description keep their rows, two of them sharing one, and a toolbar a
// program adds before the form first shows, under a lock of its own, goes to a new last row.
TEST_F(BarTest, AToolbarAddedAfterADescriptionLoadsGoesBelowTheBarsItRead) {
  std::string text = "object RowsForm: TForm\n  Left = 100\n  Top = 100\n  Width = 500\n  Height = 300\n"
                     "  object dxBarManager1: TdxBarManager\n";
  const struct {
    const char* name;
    int row;
    int left;
    bool mainMenu;
  } bars[] = {{"Menu", 0, 0, true}, {"Standard", 1, 0, false}, {"Format", 1, 250, false}};
  for (const auto& bar : bars)
    text += std::string("    object ") + bar.name + ": TdxBar\n      Caption = '" + bar.name +
            "'\n      DockingStyle = dsTop\n      DockedLeft = " + std::to_string(bar.left) +
            "\n      IsMainMenu = " + (bar.mainMenu ? "True" : "False") +
            "\n      OneOnRow = False\n      Row = " + std::to_string(bar.row) + "\n      Visible = True\n    end\n";
  text += "  end\nend\n";
  Form.reset();
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text.c_str());
  TdxBarManager* manager = GetBarManagerOwnedBy(form.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->GetBarCount(), 3);
  manager->BeginUpdate();
  TdxBar* added = manager->AddToolbar();
  manager->EndUpdate();
  form->Show();
  orv::headless::ProcessMessages();
  for (Integer i = 0; i < 3; ++i) {
    SCOPED_TRACE(bars[i].name);
    ASSERT_NE(manager->GetBar(i)->GetControl(), nullptr);
    EXPECT_EQ(manager->GetBar(i)->GetRow(), bars[i].row);
  }
  ASSERT_NE(added->GetControl(), nullptr);
  EXPECT_EQ(added->GetRow(), 2);
  EXPECT_EQ(added->GetRealDockControl()->GetRowCount(), 3);
}

// Copies the links of one bar into another when told of a bar's visibility, noting whether a bar
// was being reset then.
class TLinkCopier : public TObject {
  ORV_CLASS(TLinkCopier, TObject)
 public:
  TLinkCopier() = default;
  void VisibleChange(TdxBarManager*, TdxBar*) {
    Resetting.push_back(IsBarResetting());
    Target->GetLinks()->Assign(Source->GetLinks());
  }
  TdxBar* Source = nullptr;
  TdxBar* Target = nullptr;
  std::vector<bool> Resetting;
};

// Links copied while a bar is read back from its designed layout take the form's own items of
// the same names, and an item the form does not have is not linked; at any other time a copied
// link keeps the item it was copied from.
TEST_F(BarTest, LinksCopiedWhileABarIsResetTakeTheFormsItemsOfTheSameNames) {
  const char* text =
      "object ResetForm: TForm\n"
      "  object dxBarManager1: TdxBarManager\n"
      "    Categories.Strings = (\n"
      "      'Default')\n"
      "    object btnSave: TdxBarButton\n"
      "      Caption = 'Save'\n"
      "      Category = 0\n"
      "    end\n"
      "    object dxBarManager1Bar1: TdxBar\n"
      "      Caption = 'Tools'\n"
      "      ItemLinks = <\n"
      "        item\n"
      "          ItemName = 'btnSave'\n"
      "        end>\n"
      "    end\n"
      "    object dxBarManager1Bar2: TdxBar\n"
      "      Caption = 'Copy'\n"
      "    end\n"
      "  end\n"
      "end\n";
  Form.reset();
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  TdxBarManager* manager = GetBarManagerOwnedBy(form.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->GetBarCount(), 2);
  TdxBar* tools = manager->GetBar(0);
  TdxBar* copy = manager->GetBar(1);
  TdxBarItem* save = manager->GetItemByName("btnSave");
  ASSERT_NE(save, nullptr);

  // Another form's bar, with an item of the same name and one this form has not.
  Owned<TForm> other(new TForm(nullptr));
  auto* otherManager = new TdxBarManager(other.get());
  TdxBar* source = otherManager->AddToolbar();
  for (const char* name : {"btnSave", "btnOther"}) {
    auto* button = new TdxBarButton(other.get());
    button->SetName(name);
    button->SetParentComponent(otherManager);
    source->GetLinks()->AddItem(button);
  }
  TdxBarItem* otherSave = otherManager->GetItemByName("btnSave");
  TdxBarItem* otherOnly = otherManager->GetItemByName("btnOther");
  const auto linkedItems = [](TdxBar* bar) {
    std::vector<TdxBarItem*> items;
    for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i)
      if (TdxBarItem* item = bar->GetLinks()->GetItem(i)->GetItem()) items.push_back(item);
    return items;
  };

  TLinkCopier copier;
  copier.Source = source;
  copier.Target = copy;
  manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent(&copier, &TLinkCopier::VisibleChange));
  tools->SetVisible(true);
  EXPECT_EQ(linkedItems(copy), (std::vector<TdxBarItem*>{otherSave, otherOnly}));

  // The designed Tools bar is hidden: the reset hides it, and the copy runs inside the reset.
  tools->Reset();
  EXPECT_FALSE(tools->GetVisible());
  EXPECT_EQ(copier.Resetting, (std::vector<bool>{false, true}));
  EXPECT_EQ(linkedItems(copy), (std::vector<TdxBarItem*>{save}));
  EXPECT_FALSE(IsBarResetting());
  manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent());
}

// A full reset reads a container item's designed links back, and the container, hidden while it
// had none, shows again on its toolbar: each link read back is reported as a visibility change of
// the container, also while the bar is being reset.
TEST_F(BarTest, AFullResetGivesAContainerItemItsLinksBackAndShowsItAgain) {
  const char* text =
      "object ResetForm: TForm\n"
      "  object dxBarManager1: TdxBarManager\n"
      "    Categories.Strings = (\n"
      "      'Default')\n"
      "    UseFullReset = True\n"
      "    object btnOpen: TdxBarButton\n"
      "      Caption = 'Open'\n"
      "      Category = 0\n"
      "    end\n"
      "    object btnSave: TdxBarButton\n"
      "      Caption = 'Save'\n"
      "      Category = 0\n"
      "    end\n"
      "    object cntFiles: TdxBarContainerItem\n"
      "      Caption = 'Files'\n"
      "      Category = 0\n"
      "      ItemLinks = <\n"
      "        item\n"
      "          ItemName = 'btnOpen'\n"
      "        end\n"
      "        item\n"
      "          ItemName = 'btnSave'\n"
      "        end>\n"
      "    end\n"
      "    object dxBarManager1Bar1: TdxBar\n"
      "      Caption = 'Tools'\n"
      "      ItemLinks = <\n"
      "        item\n"
      "          ItemName = 'cntFiles'\n"
      "        end>\n"
      "      Visible = True\n"
      "    end\n"
      "  end\n"
      "end\n";
  Form.reset();
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  TdxBarManager* manager = GetBarManagerOwnedBy(form.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->GetUseFullReset());
  auto* files = dynamic_cast<TdxBarContainerItem*>(manager->GetItemByName("cntFiles"));
  ASSERT_NE(files, nullptr);
  ASSERT_EQ(files->GetLinks()->GetCount(), 2);

  // The user emptied the container, which leaves the toolbar with nothing to show.
  TdxBarItemLinks* tools = manager->GetBar(0)->GetLinks();
  ASSERT_EQ(tools->GetVisibleItemCount(), 1);
  files->GetLinks()->Clear();
  ASSERT_EQ(tools->GetVisibleItemCount(), 0);

  manager->GetBar(0)->Reset();
  EXPECT_EQ(files->GetLinks()->GetCount(), 2);
  EXPECT_EQ(tools->GetVisibleItemCount(), 1);
  EXPECT_FALSE(IsBarResetting());
}

struct TCountingDesigner : IDesignerNotify {
  int Modified_ = 0;
  void Modified() override { ++Modified_; }
};

TEST_F(BarTest, AChangedBarTellsTheFormsDesigner) {
  TdxBar* bar = Manager->AddToolbar();
  TCountingDesigner designer;
  Form->SetDesigner(&designer);
  IncludeComponentState(Manager, TComponentState{csDesigning});
  bar->SetCaption("Tools");
  EXPECT_EQ(designer.Modified_, 1);
  bar->SetCaption("Tools");  // unchanged
  bar->SetShowMark(false);   // kept without a change report
  EXPECT_EQ(designer.Modified_, 1);
  // The move places the bar again, and its row marks it as standing alone there (OneOnRow, which
  // the new toolbar came without): a second change.
  bar->SetDockedLeft(4);
  EXPECT_EQ(designer.Modified_, 3);
  EXPECT_TRUE(bar->GetOneOnRow());
  bar->SetDockedLeft(6);
  EXPECT_EQ(designer.Modified_, 4);
  bar->SetRotateWhenVertical(false);
  EXPECT_EQ(designer.Modified_, 5);
  bar->SetHidden(true);
  EXPECT_EQ(designer.Modified_, 6);
  bar->SetHidden(true);  // unchanged
  EXPECT_EQ(designer.Modified_, 6);
  // An unchanged Row is passed over only for a bar that stands in a row; one in none reports it.
  ASSERT_NE(bar->GetDockRow(), nullptr);
  bar->SetRow(bar->GetRow());
  EXPECT_EQ(designer.Modified_, 6);
  TdxBar* floating = Manager->GetBars()->Add();
  ASSERT_EQ(floating->GetDockRow(), nullptr);
  const Integer added = designer.Modified_;
  floating->SetRow(floating->GetRow());
  EXPECT_EQ(designer.Modified_, added + 1);
  ExcludeComponentState(Manager, TComponentState{csDesigning});
  Form->SetDesigner(nullptr);
}

// ---- Merging

class BarMergeTest : public BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    A = Bar("A");
    B = Bar("B");
    C = Bar("C");
  }
  TdxBar* Bar(const char* caption) {
    TdxBar* bar = Manager->AddToolbar();
    bar->SetCaption(caption);
    auto* button = new TdxBarButton(Form.get());
    button->SetCaption(AnsiString(caption) + "1");
    bar->GetLinks()->AddItem(button);
    return bar;
  }
  static std::vector<AnsiString> Captions(TdxBar* bar) {
    std::vector<AnsiString> captions;
    for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i) captions.push_back(bar->GetLinks()->GetItem(i)->GetCaption());
    return captions;
  }
  TdxBar* A = nullptr;
  TdxBar* B = nullptr;
  TdxBar* C = nullptr;
};

TEST_F(BarMergeTest, AMergedBarsLinksJoinTheTargetAndItHidesUntilUnmerged) {
  A->Merge(B);
  EXPECT_EQ(B->GetMergeTarget(), A);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1", "B1"}));
  EXPECT_FALSE(B->GetVisible());
  A->UnMerge(B);
  EXPECT_EQ(B->GetMergeTarget(), nullptr);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1"}));
  EXPECT_TRUE(B->GetVisible());
  A->UnMerge(B);  // merged into nothing: nothing happens

  // Merged elsewhere: the bar moves, and keeps the visibility it had before the first merge.
  B->SetVisible(false);
  A->Merge(B);
  B->SetVisible(true);  // shown by hand while merged
  C->Merge(B);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1"}));
  EXPECT_EQ(Captions(C), (std::vector<AnsiString>{"C1", "B1"}));
  EXPECT_FALSE(B->GetVisible());
  C->UnMerge(nullptr);
  EXPECT_FALSE(B->GetVisible());
}

TEST_F(BarMergeTest, MergeRulesRaiseBeforeAnythingChanges) {
  A->Merge(B);
  struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { B->Merge(C); }, "You cannot merge a toolbar with a toolbar that is already merged"},
      {[&] { C->Merge(nullptr); }, "You cannot merge with the specified toolbar"},
      {[&] { C->Merge(C); }, "You cannot merge with the specified toolbar"},
      {[&] { A->Merge(B); }, "The 'B' toolbar is already merged with the 'A' toolbar"},
      {[&] { C->Merge(A); }, "The 'A' toolbar has merged toolbars"},
      {[&] { A->UnMerge(A); }, "You cannot unmerge the specified toolbar"},
      {[&] { C->UnMerge(B); }, "The 'B' toolbar is not merged with the 'C' toolbar"},
  };
  for (auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error: " << c.message;
    } catch (EdxException& e) {
      EXPECT_EQ(e.GetMessage(), c.message);
    }
  }
  EXPECT_EQ(B->GetMergeTarget(), A);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1", "B1"}));
  EXPECT_EQ(Captions(C), (std::vector<AnsiString>{"C1"}));
}

TEST_F(BarMergeTest, AMergeThatFailsHalfWayChangesNothing) {
  auto* second = new TdxBarButton(Form.get());
  second->SetCaption("B2");
  B->GetLinks()->AddItem(second);
  // The manager's handler refuses B's second link on A, after the first was merged.
  TdxBarItemLinks* target = A->GetLinks();
  auto refuse = [target](TdxBarManager*, TdxBarItemLinks* links, TdxBarItemLinks*, TdxBarItemLink* link,
                         TdxBarItemMergeKind, Integer&) {
    if (links == target && link->GetCaption() == "B2") throw EdxException("refused");
  };
  Manager->SetOnMergeItemLink(TdxBarMergeItemLinkEvent::Callable(refuse));
  EXPECT_THROW(A->Merge(B), EdxException);
  EXPECT_EQ(B->GetMergeTarget(), nullptr);
  EXPECT_EQ(A->GetMergedBarCount(), 0);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1"}));
  EXPECT_TRUE(B->GetVisible());

  // A bar merged elsewhere stays there, with its links and hidden.
  C->Merge(B);
  ASSERT_EQ(Captions(C), (std::vector<AnsiString>{"C1", "B1", "B2"}));
  EXPECT_THROW(A->Merge(B), EdxException);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1"}));
  EXPECT_EQ(A->GetMergedBarCount(), 0);
  EXPECT_EQ(B->GetMergeTarget(), C);
  EXPECT_EQ(C->GetMergedBarCount(), 1);
  EXPECT_EQ(Captions(C), (std::vector<AnsiString>{"C1", "B1", "B2"}));
  EXPECT_FALSE(B->GetVisible());
  // Once the handler lets it through, the merge is whole.
  Manager->SetOnMergeItemLink(nullptr);
  A->Merge(B);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1", "B1", "B2"}));
  EXPECT_EQ(Captions(C), (std::vector<AnsiString>{"C1"}));
}

// The manager's OnMergeItemLink places each merged link: a position inside the target or just
// after its end takes the link there, one before the start or past the end leaves it out.
TEST_F(BarMergeTest, TheMergeHandlersPositionPlacesOrLeavesOutEachLink) {
  auto* second = new TdxBarButton(Form.get());
  second->SetCaption("B2");
  B->GetLinks()->AddItem(second);
  struct TCase {
    Integer Position;
    std::vector<Integer> Offered;
    std::vector<AnsiString> Merged;
  };
  // Each link is offered behind the last link of the target whose merge order is not above its own.
  const TCase cases[] = {
      {0, {1, 2}, {"B2", "B1", "A1"}},
      {1, {1, 2}, {"A1", "B2", "B1"}},
      {-1, {1, 1}, {"A1"}},
      {2, {1, 1}, {"A1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Position);
    std::vector<Integer> offered;
    auto place = [&](TdxBarManager*, TdxBarItemLinks*, TdxBarItemLinks*, TdxBarItemLink*, TdxBarItemMergeKind,
                     Integer& position) {
      offered.push_back(position);
      position = c.Position;
    };
    Manager->SetOnMergeItemLink(TdxBarMergeItemLinkEvent::Callable(place));
    A->Merge(B);
    EXPECT_EQ(offered, c.Offered);
    EXPECT_EQ(Captions(A), c.Merged);
    A->UnMerge(B);
    EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1"}));
  }
  Manager->SetOnMergeItemLink(nullptr);
}

// A sub item merged by caption: the handler may send its links into another sub item of the
// target that accepts it, and a position whose item does not merge leaves them out.
TEST_F(BarMergeTest, TheMergeHandlerChoosesTheSubItemThatTakesAMergedMenu) {
  auto subItem = [this](TdxBar* bar, const char* caption, const char* entry) {
    auto* item = new TdxBarSubItem(Form.get());
    item->SetParentComponent(Manager);
    item->SetCaption(caption);
    item->SetMergeKind(mkMergeByCaption);
    auto* button = new TdxBarButton(Form.get());
    button->SetCaption(entry);
    item->GetItemLinks()->AddItem(button);
    bar->GetLinks()->AddItem(item);
    return item;
  };
  B->GetLinks()->GetItem(0)->Free();  // B brings its menu only
  TdxBarSubItem* file = subItem(A, "File", "Exit");
  TdxBarSubItem* edit = subItem(A, "Edit", "Copy");
  // A container of the same caption takes no sub item's menu.
  auto* container = new TdxBarContainerItem(Form.get());
  container->SetParentComponent(Manager);
  container->SetCaption("File");
  container->SetMergeKind(mkMergeByCaption);
  A->GetLinks()->AddItem(container);
  subItem(B, "File", "Open");
  auto menu = [](TdxBarSubItem* item) {
    std::vector<AnsiString> captions;
    for (Integer i = 0; i < item->GetItemLinks()->GetCount(); ++i)
      captions.push_back(item->GetItemLinks()->GetItem(i)->GetCaption());
    return captions;
  };
  struct TCase {
    Integer Position;  // -2: as offered
    std::vector<AnsiString> File, Edit;
  };
  const TCase cases[] = {
      {-2, {"Exit", "Open"}, {"Copy"}},
      {2, {"Exit"}, {"Copy", "Open"}},
      {3, {"Exit"}, {"Copy"}},
      {4, {"Exit"}, {"Copy"}},
  };
  TdxBarItemLinks* target = A->GetLinks();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Position);
    std::vector<Integer> offered;
    auto place = [&](TdxBarManager*, TdxBarItemLinks* links, TdxBarItemLinks*, TdxBarItemLink*,
                     TdxBarItemMergeKind kind, Integer& position) {
      if (links != target) return;
      EXPECT_EQ(kind, mkMergeByCaption);
      offered.push_back(position);
      if (c.Position != -2) position = c.Position;
    };
    Manager->SetOnMergeItemLink(TdxBarMergeItemLinkEvent::Callable(place));
    A->Merge(B);
    EXPECT_EQ(offered, (std::vector<Integer>{1}));
    EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1", "File", "Edit", "File"}));
    EXPECT_EQ(container->GetItemLinks()->GetCount(), 0);
    EXPECT_EQ(menu(file), c.File);
    EXPECT_EQ(menu(edit), c.Edit);
    A->UnMerge(B);
    EXPECT_EQ(menu(file), (std::vector<AnsiString>{"Exit"}));
    EXPECT_EQ(menu(edit), (std::vector<AnsiString>{"Copy"}));
  }
  Manager->SetOnMergeItemLink(nullptr);
}

TEST_F(BarMergeTest, FreeingEitherSideOfAMergeGivesTheOtherBack) {
  A->Merge(B);
  A->Merge(C);
  A->Free();
  EXPECT_EQ(B->GetMergeTarget(), nullptr);
  EXPECT_TRUE(B->GetVisible());
  EXPECT_TRUE(C->GetVisible());
  A = Bar("A");
  A->Merge(B);
  B->Free();
  EXPECT_EQ(A->GetMergedBarCount(), 0);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1"}));
}

TEST_F(BarMergeTest, CustomizingTakesMergesApartAndMakesThemAgain) {
  A->Merge(B);
  A->Merge(C);
  Manager->SetCustomizingMode(true);
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1"}));
  EXPECT_TRUE(B->GetVisible());  // this manager's own bars show while customizing
  EXPECT_TRUE(C->GetVisible());
  C->Free();  // a kept merge whose bar goes is skipped
  // The merges are made again last, after the program was told that customizing ended.
  struct THideWatch {
    TdxBar* Target = nullptr;
    std::vector<AnsiString> CaptionsSeen;
    void Hidden(TObject*) { CaptionsSeen = Captions(Target); }
  } watch;
  watch.Target = A;
  Manager->SetOnHideCustomizingForm(TNotifyEvent(&watch, &THideWatch::Hidden));
  Manager->SetCustomizingMode(false);
  EXPECT_EQ(watch.CaptionsSeen, (std::vector<AnsiString>{"A1"}));
  EXPECT_EQ(Captions(A), (std::vector<AnsiString>{"A1", "B1"}));
  EXPECT_EQ(B->GetMergeTarget(), A);
  EXPECT_FALSE(B->GetVisible());
}

// The program merges a bar elsewhere while the bars are customized, so its merges cannot be made
// again when customizing ends: the end raises, and afterwards that bar and the bars it had
// merged are freed in any order without reaching one another (each still knows the other).
TEST_F(BarMergeTest, MergesThatCannotBeMadeAgainAfterCustomizingLeaveTheBarsFreeToGo) {
  TdxBar* d = Bar("D");
  A->Merge(B);
  A->Merge(C);
  Manager->SetCustomizingMode(true);
  d->Merge(A);
  EXPECT_THROW(Manager->SetCustomizingMode(false), EdxException);
  EXPECT_EQ(B->GetMergeTarget(), nullptr);
  EXPECT_EQ(C->GetMergeTarget(), nullptr);
  d->UnMerge(nullptr);
  A->Free();
  A = nullptr;
  C->Free();
  C = nullptr;
  B->Free();
  B = nullptr;
  EXPECT_EQ(Captions(d), (std::vector<AnsiString>{"D1"}));
}

}  // namespace

// A link copied from a link that has no item: a link that had an item lets it go and is freed
// with it; an empty link stays and takes the source's other values.
TEST_F(BarTest, CopyingALinkWithoutItemFreesALinkWithAnItemAndFillsAnEmptyOne) {
  auto* button = new TdxBarButton(Form.get());
  TdxBar* bar = Manager->AddToolbar();
  TdxBarItemLinks* links = bar->GetLinks();
  TdxBarItemLink* source = links->Add();
  source->SetBeginGroup(true);
  source->SetUserCaption("Copied");
  ASSERT_EQ(source->GetItem(), nullptr);

  TdxBarItemLink* filled = links->AddItem(button);
  filled->Assign(source);
  ASSERT_EQ(links->GetCount(), 1);
  EXPECT_EQ(links->GetItem(0), source);
  EXPECT_EQ(button->GetLinkCount(), 0);

  TdxBarItemLink* empty = links->Add();
  empty->Assign(source);
  ASSERT_EQ(links->GetCount(), 2);
  EXPECT_EQ(links->GetItem(1), empty);
  EXPECT_EQ(empty->GetItem(), nullptr);
  EXPECT_TRUE(empty->GetBeginGroup());
  EXPECT_EQ(empty->GetUserCaption(), "Copied");
  EXPECT_TRUE(empty->GetUserDefine().Contains(udCaption));
}
