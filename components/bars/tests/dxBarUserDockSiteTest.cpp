// A dock site the user places on the form: a toolbar docked into it through its DockControl
// stands in the site's rows and takes the site's side; the site grows to hold it; leaving the
// site (a side of its own, floating, the site freed) puts the toolbar back at the form's edge,
// and a toolbar made floating goes back into the site it last stood in. DockTo takes a toolbar
// into a site at the row and place it asks for; Assign copies the sites; the layout keeps the
// site by name in an ini file and a stream, and a site it no longer finds leaves the toolbar at
// the form's edge.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Streams.h"
#include "platform/windowing/User.h"

namespace {

class BarUserDockSiteTest : public BarFormTest {
 protected:
  BarUserDockSiteTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Site = new TdxBarDockControl(Form.get());
    Site->SetParent(Form.get());
    Site->SetDockAlign(dalNone);
    Site->SetBounds(20, 120, 300, 0);
    Site->SetBarManager(Manager);
    Bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
    Show();
    Run();
  }

  TdxBarControl* Window() const { return dynamic_cast<TdxBarControl*>(Bar->GetControl()); }

  TdxBarDockControl* Site = nullptr;
  TdxBar* Bar = nullptr;
};

}  // namespace

TEST_F(BarUserDockSiteTest, ADockedToolbarStandsInTheSitesRowAndTheSiteGrowsToHoldIt) {
  TdxDockControl* top = GetFormDockControl(Manager, dsTop);
  ASSERT_NE(Window(), nullptr);
  ASSERT_EQ(Window()->GetParent(), top);
  EXPECT_EQ(Site->GetHeight(), 0) << "an empty site takes no room at run time";

  Bar->SetDockControl(Site);
  Run();
  EXPECT_EQ(Bar->GetDockControl(), Site);
  EXPECT_EQ(Bar->GetDockingStyle(), dsTop) << "the site's side";
  EXPECT_EQ(Bar->GetRealDockControl(), Site);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetParent(), Site);
  ASSERT_NE(Site->FindCol(Window()), nullptr);
  EXPECT_EQ(top->FindCol(Window()), nullptr);
  EXPECT_EQ(Site->GetRowCount(), 1);
  EXPECT_EQ(Bar->GetDockRow()->GetDockControl(), Site);
  EXPECT_EQ(Site->GetHeight(), Window()->GetHeight()) << "one row as thick as the toolbar";
  EXPECT_EQ(top->GetHeight(), 0) << "the form's top site is empty again";
  EXPECT_EQ(Site->GetLeft(), 20);
  EXPECT_EQ(Site->GetTop(), 120);

  // A side of its own takes it back to the form's edge.
  Bar->SetDockingStyle(dsBottom);
  Run();
  EXPECT_EQ(Bar->GetDockControl(), nullptr);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetParent(), GetFormDockControl(Manager, dsBottom));
  EXPECT_EQ(Site->FindCol(Window()), nullptr);
  EXPECT_EQ(Site->GetHeight(), 0);
}

TEST_F(BarUserDockSiteTest, TheSitesSideAndFreeingItMoveTheToolbar) {
  Bar->SetDockControl(Site);
  Run();
  Site->SetDockAlign(dalLeft);
  Run();
  EXPECT_EQ(Bar->GetDockingStyle(), dsLeft) << "the bar reads its site's side";
  EXPECT_EQ(Window()->GetDockingStyle(), dsLeft);

  // Freed, the site takes its toolbar out of sight; the bar names it no more.
  Site->Free();
  Site = nullptr;
  Run();
  EXPECT_EQ(Bar->GetDockControl(), nullptr);
  EXPECT_EQ(Bar->GetDockedDockControl(), nullptr);
  EXPECT_FALSE(Bar->GetVisible());
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(GetFormDockControl(Manager, dsLeft)->GetRowCount(), 0) << "nothing went to the form's edge";
}

// A site that leaves its manager (its BarManager cleared) hides the toolbars docked in it, and
// no bar names it afterwards: neither as its site nor as the one it goes back to.
TEST_F(BarUserDockSiteTest, ASiteThatLeavesItsManagerHidesItsToolbars) {
  TdxBar* other = AddTestToolbar(Manager, Form.get(), "Other", dsBottom, 1);
  Bar->SetDockControl(Site);
  other->SetDockedDockControl(Site);
  Run();
  ASSERT_EQ(Bar->GetDockControl(), Site);
  ASSERT_EQ(other->GetDockedDockControl(), Site);
  ASSERT_TRUE(other->GetVisible());

  Site->SetBarManager(nullptr);
  Run();
  EXPECT_EQ(Bar->GetDockControl(), nullptr);
  EXPECT_EQ(Bar->GetDockedDockControl(), nullptr);
  EXPECT_FALSE(Bar->GetVisible());
  EXPECT_EQ(Window(), nullptr);
  // A bar elsewhere that would have gone back to the site only forgets it.
  EXPECT_EQ(other->GetDockedDockControl(), nullptr);
  EXPECT_TRUE(other->GetVisible());
  EXPECT_EQ(other->GetDockingStyle(), dsBottom);
  // Shown again, the toolbar stands at the form's edge of its side.
  Bar->SetVisible(true);
  Run();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetParent(), GetFormDockControl(Manager, Bar->GetDockingStyle()));
}

TEST_F(BarUserDockSiteTest, AToolbarMadeFloatingGoesBackIntoTheSiteItLastStoodIn) {
  Bar->SetDockControl(Site);
  Run();
  ASSERT_EQ(Window()->GetParent(), Site);
  Window()->ToggleDocking();  // as a double click on its grip
  Run();
  EXPECT_EQ(Bar->GetDockingStyle(), dsNone);
  EXPECT_EQ(Bar->GetDockControl(), nullptr);
  EXPECT_EQ(Bar->GetDockedDockControl(), Site) << "where it stood is remembered";
  EXPECT_EQ(Site->GetHeight(), 0);

  Window()->ToggleDocking();
  Run();
  EXPECT_EQ(Bar->GetDockControl(), Site);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetParent(), Site);
  EXPECT_EQ(Site->GetHeight(), Window()->GetHeight());
}

namespace {

// Where a toolbar stands: its site, the row there and its column in that row.
struct TDockSitePlace {
  TdxDockControl* Site = nullptr;
  Integer Row = -1;
  Integer Col = -1;
};

TDockSitePlace DockSitePlaceOf(TdxBar* bar) {
  TDockSitePlace place;
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  TdxDockRow* row = bar->GetDockRow();
  if (!window || !row) return place;
  place.Site = row->GetDockControl();
  place.Row = place.Site->IndexOfRow(row);
  place.Col = row->IndexOfCol(window);
  return place;
}

}  // namespace

TEST_F(BarUserDockSiteTest, DockToTakesAToolbarIntoASiteAtTheRowAndPlaceItAsksFor) {
  TdxBar* edit = AddTestToolbar(Manager, Form.get(), "Edit", dsTop, 1);
  TdxBar* view = AddTestToolbar(Manager, Form.get(), "View", dsNone, 1);
  Run();
  Bar->DockTo(dsTop, Site);
  Run();
  ASSERT_EQ(DockSitePlaceOf(Bar).Site, Site);

  // Beside Tools in its row, 150 pixels in (the place first: it moves the shown toolbar at
  // once, in a row of its own at the form's edge).
  edit->SetDockedLeft(150);
  edit->SetOneOnRow(false);
  edit->DockTo(dsNone, Site);
  Run();
  EXPECT_EQ(edit->GetDockControl(), Site);
  EXPECT_EQ(edit->GetDockingStyle(), dsTop);
  TDockSitePlace place = DockSitePlaceOf(edit);
  EXPECT_EQ(place.Site, Site);
  EXPECT_EQ(place.Row, 0);
  EXPECT_EQ(place.Col, 1);
  EXPECT_EQ(edit->GetControl()->GetLeft(), 150);
  EXPECT_EQ(Site->GetRowCount(), 1);

  // A row of its own below them, for a bar that stands in no row yet (a docked bar's Row is
  // that of the row it stands in).
  view->SetRow(1);
  view->SetOneOnRow(true);
  view->DockTo(dsBottom, Site);
  Run();
  place = DockSitePlaceOf(view);
  EXPECT_EQ(place.Site, Site);
  EXPECT_EQ(place.Row, 1);
  EXPECT_EQ(place.Col, 0);
  EXPECT_EQ(view->GetRow(), 1);
  EXPECT_EQ(Site->GetRowCount(), 2);
  EXPECT_EQ(Site->GetHeight(), view->GetControl()->GetTop() + view->GetControl()->GetHeight());

  // The side the bar shows already with no site, or a form-edge site: back to the form's edge.
  edit->DockTo(dsTop, nullptr);
  Run();
  EXPECT_EQ(edit->GetDockControl(), nullptr);
  EXPECT_EQ(DockSitePlaceOf(edit).Site, GetFormDockControl(Manager, dsTop));
  view->DockTo(dsTop, GetFormDockControl(Manager, dsTop));
  Run();
  EXPECT_EQ(view->GetDockControl(), nullptr);
  EXPECT_EQ(DockSitePlaceOf(view).Site, GetFormDockControl(Manager, dsTop));
  // Another side with the site it stands in: the side wins.
  Bar->DockTo(dsLeft, Site);
  Run();
  EXPECT_EQ(Bar->GetDockControl(), nullptr);
  EXPECT_EQ(DockSitePlaceOf(Bar).Site, GetFormDockControl(Manager, dsLeft));
  EXPECT_EQ(Site->GetRowCount(), 0) << "no row is left behind";
  EXPECT_EQ(Site->GetHeight(), 0);
}

TEST_F(BarUserDockSiteTest, AssignCopiesTheSiteABarStandsInAndTheOneItGoesBackTo) {
  auto* other = new TdxBarDockControl(Form.get());
  other->SetParent(Form.get());
  other->SetDockAlign(dalBottom);
  other->SetBarManager(Manager);
  Bar->SetDockControl(Site);
  Run();
  Bar->SetDockedDockControl(other);
  TdxBar* copy = AddTestToolbar(Manager, Form.get(), "Copy", dsLeft, 1);
  Run();
  copy->Assign(Bar);
  Run();
  EXPECT_EQ(copy->GetDockControl(), Site);
  EXPECT_EQ(copy->GetDockingStyle(), dsTop);
  EXPECT_EQ(DockSitePlaceOf(copy).Site, Site);
  EXPECT_EQ(copy->GetDockedDockControl(), other);

  // A source at the form's edge takes the copy out of its site.
  TdxBar* edge = AddTestToolbar(Manager, Form.get(), "Edge", dsTop, 1);
  Run();
  copy->Assign(edge);
  Run();
  EXPECT_EQ(copy->GetDockControl(), nullptr);
  EXPECT_EQ(copy->GetDockedDockControl(), nullptr);
  EXPECT_EQ(DockSitePlaceOf(copy).Site, GetFormDockControl(Manager, dsTop));
}

namespace {

class BarUserDockSiteLayoutTest : public BarUserDockSiteTest {
 protected:
  void SetUp() override {
    BarUserDockSiteTest::SetUp();
    Form->SetName("FSites");
    Manager->SetName("Bars");
    Site->SetName("UserSite");
    Edit = AddTestToolbar(Manager, Form.get(), "Edit", dsNone, 1);
    Run();
    // Tools alone in the site's first row; Edit in its second row, 60 pixels in.
    Bar->DockTo(dsTop, Site);
    Edit->SetOneOnRow(true);
    Edit->SetRow(1);
    Edit->SetDockedLeft(60);
    Edit->DockTo(dsTop, Site);
    Run();
    ASSERT_EQ(DockSitePlaceOf(Edit).Row, 1);
    ASSERT_EQ(Edit->GetControl()->GetLeft(), 60);
    char pattern[] = "/tmp/orv-bar-sites-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    if (!Folder.empty()) {
      unlink((Folder + "/layout.ini").c_str());
      rmdir(Folder.c_str());
    }
    BarUserDockSiteTest::TearDown();
  }

  // Both toolbars out of the site, to the bottom edge and floating.
  void MoveAway() {
    Bar->SetDockingStyle(dsBottom);
    Edit->SetDockingStyle(dsNone);
    Run();
    ASSERT_EQ(Bar->GetDockControl(), nullptr);
    ASSERT_EQ(Edit->GetDockControl(), nullptr);
  }

  void ExpectBackInTheSite() {
    Run();
    EXPECT_EQ(Bar->GetDockControl(), Site);
    EXPECT_EQ(Edit->GetDockControl(), Site);
    const TDockSitePlace tools = DockSitePlaceOf(Bar), edit = DockSitePlaceOf(Edit);
    EXPECT_EQ(tools.Site, Site);
    EXPECT_EQ(tools.Row, 0);
    EXPECT_EQ(edit.Site, Site);
    EXPECT_EQ(edit.Row, 1);
    ASSERT_NE(Edit->GetControl(), nullptr);
    EXPECT_EQ(Edit->GetControl()->GetLeft(), 60);
    EXPECT_EQ(Site->GetRowCount(), 2);
    EXPECT_EQ(GetFormDockControl(Manager, dsBottom)->GetHeight(), 0);
  }

  TdxBar* Edit = nullptr;
  std::string Folder;
};

}  // namespace

TEST_F(BarUserDockSiteLayoutTest, ToolbarsInASiteComeBackToItFromAnIniFileAndAStream) {
  const std::string file = Folder + "/layout.ini";
  Bar->SetDockedDockControl(Site);
  Manager->SaveToIniFile(file.c_str());
  TMemoryStream stream;
  Manager->SaveToStream(&stream);
  {
    TMemIniFile ini(file.c_str());
    EXPECT_EQ(ini.ReadString("FSites.Bars.Bar0", "DockControl", "?"), "UserSite");
    EXPECT_EQ(ini.ReadString("FSites.Bars.Bar0", "DockedDockControl", "?"), "UserSite");
    EXPECT_EQ(ini.ReadString("FSites.Bars.Bar1", "DockControl", "?"), "UserSite");
    EXPECT_EQ(ini.ReadInteger("FSites.Bars.Bar1", "Row", -1), 1);
  }

  MoveAway();
  ASSERT_TRUE(Manager->LoadFromIniFile(file.c_str()));
  ExpectBackInTheSite();
  EXPECT_EQ(Bar->GetDockedDockControl(), Site);

  MoveAway();
  stream.SetPosition(0);
  ASSERT_TRUE(Manager->LoadFromStream(&stream));
  ExpectBackInTheSite();
}

TEST_F(BarUserDockSiteLayoutTest, ASiteNamedThatIsNotThereLeavesTheToolbarAtTheFormsEdge) {
  TMemoryStream saved;
  Manager->SaveToStream(&saved);
  // Tools names a site that no longer exists, Edit something that is no dock site (the manager).
  TMemIniFile ini{AnsiString()};
  ini.SetText(AnsiString(static_cast<const char*>(saved.GetMemory()), size_t(saved.GetSize())));
  ASSERT_EQ(ini.ReadString("FSites.Bars.Bar0", "DockControl", ""), "UserSite");
  ini.WriteString("FSites.Bars.Bar0", "DockControl", "Gone");
  ini.WriteString("FSites.Bars.Bar1", "DockControl", "Bars");
  AnsiString text = ini.GetText();
  TMemoryStream damaged;
  damaged.WriteBuffer(text.data(), Integer(text.size()));
  damaged.SetPosition(0);
  ASSERT_TRUE(Manager->LoadFromStream(&damaged));
  Run();
  // Docked by the side stored, at the form's edge, in the rows stored.
  EXPECT_EQ(Bar->GetDockControl(), nullptr);
  EXPECT_EQ(Edit->GetDockControl(), nullptr);
  EXPECT_EQ(Bar->GetDockingStyle(), dsTop);
  EXPECT_EQ(Edit->GetDockingStyle(), dsTop);
  TdxDockControl* top = GetFormDockControl(Manager, dsTop);
  EXPECT_EQ(DockSitePlaceOf(Bar).Site, top);
  EXPECT_EQ(DockSitePlaceOf(Edit).Site, top);
  EXPECT_EQ(DockSitePlaceOf(Edit).Row, 1);
  EXPECT_EQ(Site->GetHeight(), 0);

  // A layout that names no site at all takes the toolbars out of the site too.
  Bar->DockTo(dsTop, Site);
  Run();
  ASSERT_EQ(Bar->GetDockControl(), Site);
  ini.DeleteKey("FSites.Bars.Bar0", "DockControl");
  ini.DeleteKey("FSites.Bars.Bar1", "DockControl");
  text = ini.GetText();
  TMemoryStream bare;
  bare.WriteBuffer(text.data(), Integer(text.size()));
  bare.SetPosition(0);
  ASSERT_TRUE(Manager->LoadFromStream(&bare));
  Run();
  EXPECT_EQ(Bar->GetDockControl(), nullptr);
  EXPECT_EQ(DockSitePlaceOf(Bar).Site, top);
}

TEST_F(BarUserDockSiteLayoutTest, ASiteOwnedElsewhereIsNamedFromItsForm) {
  // A site on a frame of the form: named by form, frame and site, found through the form.
  auto* frame = new TComponent(Form.get());
  frame->SetName("Frame1");
  auto* framed = new TdxBarDockControl(frame);
  framed->SetName("FrameSite");
  framed->SetParent(Form.get());
  framed->SetDockAlign(dalBottom);
  framed->SetBarManager(Manager);
  Edit->DockTo(dsNone, framed);
  Run();
  ASSERT_EQ(Edit->GetDockControl(), framed);
  TMemoryStream stream;
  Manager->SaveToStream(&stream);
  const std::string text(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
  EXPECT_NE(text.find("DockControl=FSites.Frame1.FrameSite"), std::string::npos) << text;

  Edit->SetDockingStyle(dsNone);
  orv::AddGlobalRoot(Form.get());
  stream.SetPosition(0);
  const Boolean loaded = Manager->LoadFromStream(&stream);
  orv::RemoveGlobalRoot(Form.get());
  ASSERT_TRUE(loaded);
  Run();
  EXPECT_EQ(Edit->GetDockControl(), framed);
  EXPECT_EQ(DockSitePlaceOf(Edit).Site, framed);
}

// A toolbar in a site turned to another side takes that side; given back the side its site
// stood at before, it leaves the site for the form's edge of that side.
TEST_F(BarUserDockSiteTest, ASideGivenToAToolbarInATurnedSiteTakesItToTheFormsEdge) {
  Bar->SetDockControl(Site);
  Run();
  Site->SetDockAlign(dalLeft);
  Run();
  ASSERT_EQ(Bar->GetDockingStyle(), dsLeft);

  Bar->SetDockingStyle(dsTop);
  Run();
  EXPECT_EQ(Bar->GetDockControl(), nullptr);
  EXPECT_EQ(Bar->GetDockingStyle(), dsTop);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetParent(), GetFormDockControl(Manager, dsTop));
  EXPECT_EQ(Site->GetRowCount(), 0);
}

// A toolbar taken out of a site that was turned to another side keeps the side it stood at: it
// goes to the form's edge of the site's new side.
TEST_F(BarUserDockSiteTest, AToolbarTakenOutOfATurnedSiteKeepsTheSitesNewSide) {
  Bar->SetDockControl(Site);
  Run();
  Site->SetDockAlign(dalLeft);
  Run();
  ASSERT_EQ(Bar->GetDockingStyle(), dsLeft);

  Bar->SetDockControl(nullptr);
  Run();
  EXPECT_EQ(Bar->GetDockingStyle(), dsLeft);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetParent(), GetFormDockControl(Manager, dsLeft));
  EXPECT_EQ(Site->GetRowCount(), 0);
}
