// The main window driven as a user drives it, on the headless desktop with the bundled town
// table: start-up, the two searches, the sign toggles, the clear buttons, the export and the
// copy, and how the window looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Program.h"
#include "app/StatusLine.h"
#include "app/UMain.h"
#include "app/UStart.h"
#include "app/fMsgF1DE.h"
#include "app/tests/AppTestSupport.h"
#include "components/bars/dxStatusBar.h"
#include "components/editors-more/cxCalc.h"
#include "components/editors-more/cxGroupBox.h"
#include "components/editors-more/cxLabel.h"
#include "components/editors-more/cxProgressBar.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors-more/cxSpinEdit.h"
#include "components/editors/cxButtons.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/AnsiString.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

using namespace apptest;

namespace {

::testing::AssertionResult MainGolden(TWinControl* c, const std::string& name) {
  const orv::TImageCheck check = orv::MatchGoldenImage(
      orv::headless::CaptureWindow(c->GetHandle()), std::string(ORV_SOURCE_DIR) + "/app/tests/golden/" + name);
  if (check) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << check.Message;
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::test::ResetHeadlessDesktop();
    Boxes = std::make_unique<MessageBoxes>();
    ASSERT_TRUE(orv::StartProgramData());
    orv::CreateProgramWindows();
    Run();
    ASSERT_NE(FMain, nullptr);
  }
  void TearDown() override {
    orv::SetFileDialogHandler(nullptr);
    orv::ShutDownProgram();
    Boxes.reset();
    orv::headless::Reset();
  }
  static void Run() { Application->ProcessMessages(); }
  static void Click(TControl* c, int x = -1, int y = -1) {
    const TPoint p = c->ClientToScreen(Point(x < 0 ? c->GetWidth() / 2 : x, y < 0 ? c->GetHeight() / 2 : y));
    orv::headless::AdvanceTime(1000);  // no double click with the click before
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  static AnsiString StatusText() { return FMain->dxStatusBar->GetPanels()->GetItem(0)->GetText(); }
  // A click on the name search with Россия and Москва selected: the filter, the towns shown and
  // their count.
  static void SearchByNameShowsTheTownsOfMoscowInRussia();

  std::unique_ptr<MessageBoxes> Boxes;
};

TEST_F(MainWindow, LooksAsDesigned) {
  EXPECT_TRUE(MainGolden(FMain, "main.png"));
}


// The towns of the bundled table as the file holds them.
const std::vector<RawTown>& BundledTowns() {
  static const std::vector<RawTown> towns = ReadRawTowns(BundledTable());
  return towns;
}

// Replaces an editor's text as a user does: a click into it, the old text selected, the new
// one typed.
void TypeHere(const AnsiString& text);
void TypeInto(TWinControl* edit, const AnsiString& text) {
  const TPoint p = edit->ClientToScreen(Point(8, edit->GetHeight() / 2));
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Application->ProcessMessages();
  TypeHere(text);
}
// Replaces the focused editor's text.
void TypeHere(const AnsiString& text) {
  orv::headless::PressKey(VK_HOME);
  orv::headless::PressKey(VK_END, true);
  if (text.empty())
    orv::headless::PressKey(VK_DELETE);
  else
    orv::headless::TypeText(text);
  Application->ProcessMessages();
}

// Types a country into its list and, after Tab, a town into the next one, leaving it by Tab.
void PickCountryAndTown(const AnsiString& country, const AnsiString& town) {
  TypeInto(FMain->cxComboBox1, country);
  orv::headless::PressKey(VK_TAB);
  Application->ProcessMessages();
  TypeHere(town);
  orv::headless::PressKey(VK_TAB);
  Application->ProcessMessages();
}

void MainWindow::SearchByNameShowsTheTownsOfMoscowInRussia() {
  Click(FMain->cxButton2);
  EXPECT_EQ(DM->tblOrvane->GetFilter(), "(country = 'Россия*') and (city = 'Москва*')"_a);
  std::vector<Integer> expected;
  for (const RawTown& t : BundledTowns())
    if (t.Country.starts_with("Россия"_a) && t.City.starts_with("Москва"_a)) expected.push_back(t.Id);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ShownIds(DM->tblOrvane), expected);
  EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(expected.size())));
}

TEST_F(MainWindow, StartsWithTheTitleTheHiddenAboutBoxAndFilledPickLists) {
  EXPECT_EQ(Application->GetTitle(), "Орване"_a);
  EXPECT_EQ(FMain->GetCaption(), "Орване"_a);
  EXPECT_EQ(Application->GetMainForm(), FMain);
  EXPECT_TRUE(IsWindowVisible(FMain->GetHandle()));
  EXPECT_EQ(FMain->GetWidth(), 660);
  EXPECT_EQ(FMain->GetHeight(), 472);
  ASSERT_NE(frmMsgF1DE, nullptr);
  EXPECT_FALSE(frmMsgF1DE->GetVisible());
  EXPECT_EQ(FStart, nullptr);  // the splash window came and went
  EXPECT_TRUE(Boxes->Shown.empty());

  // Countries once each and every town, both after "*" and sorted without regard to case.
  const std::vector<RawTown>& towns = BundledTowns();
  std::vector<AnsiString> countries, cities;
  for (const RawTown& t : towns) {
    countries.push_back(t.Country);
    cities.push_back(t.City);
  }
  auto byText = [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; };
  std::stable_sort(countries.begin(), countries.end(), byText);
  countries.erase(std::unique(countries.begin(), countries.end()), countries.end());
  TStrings* countryItems = FMain->cxComboBox1->GetProperties()->GetItems();
  TStrings* cityItems = FMain->cxComboBox2->GetProperties()->GetItems();
  ASSERT_EQ(countryItems->GetCount(), Integer(countries.size()) + 1);
  ASSERT_EQ(cityItems->GetCount(), Integer(cities.size()) + 1);
  EXPECT_EQ(countryItems->Get(0), "*");
  EXPECT_EQ(cityItems->Get(0), "*");
  for (std::size_t i = 0; i < countries.size(); ++i) ASSERT_EQ(countryItems->Get(Integer(i) + 1), countries[i]) << i;
  for (Integer i = 2; i < cityItems->GetCount(); ++i)
    ASSERT_LE(AnsiCompareText(cityItems->Get(i - 1), cityItems->Get(i)), 0) << i;

  // East, north (the Cyrillic letter, not the description's Latin "C"), geographic, the count.
  EXPECT_EQ(FMain->cxLabel5->GetCaption(), "В"_a);
  EXPECT_EQ(FMain->cxLabel6->GetCaption(), "С"_a);
  EXPECT_TRUE(FMain->cxRadioButton1->GetChecked());
  EXPECT_FALSE(FMain->cxProgressBar->GetVisible());
  EXPECT_EQ(FMain->cxProgressBar->GetProperties()->GetPeakValue(), 100);
  EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(towns.size())));
  EXPECT_TRUE(FMain->aWriteToFile->GetEnabled());
  EXPECT_TRUE(FMain->aCopyToClipboard->GetEnabled());
}

TEST_F(MainWindow, ACoordinateSearchAroundMoscowFindsWhatTheFileHoldsInThatBox) {
  TypeInto(FMain->cxCalcEdit1, "37");
  TypeInto(FMain->cxCalcEdit2, "55");
  TypeInto(FMain->cxSpinEdit1, "1");
  TypeInto(FMain->cxSpinEdit2, "1");
  Click(FMain->cxButton1);
  EXPECT_EQ(DM->tblOrvane->GetFilter(), "(lon >= 36) and (lon <= 38) and(lat >= 54) and (lat <= 56)"_a);
  std::vector<Integer> expected;
  Integer moscow = 0;
  for (const RawTown& t : BundledTowns()) {
    if (t.Lon >= 36 && t.Lon <= 38 && t.Lat >= 54 && t.Lat <= 56) expected.push_back(t.Id);
    if (t.Country == "Россия"_a && t.City == "Москва"_a) moscow = t.Id;
  }
  ASSERT_NE(moscow, 0);
  EXPECT_NE(std::find(expected.begin(), expected.end(), moscow), expected.end());
  EXPECT_EQ(ShownIds(DM->tblOrvane), expected);
  EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(expected.size())));
  EXPECT_TRUE(Boxes->Shown.empty());

  // West and south by the sign toggles, then back; a second click returns to blue.
  Click(FMain->cxLabel5);
  EXPECT_EQ(FMain->cxLabel5->GetCaption(), "З"_a);
  EXPECT_EQ(FMain->cxLabel5->GetStyle()->GetTextColor(), clRed);
  Click(FMain->cxLabel6);
  EXPECT_EQ(FMain->cxLabel6->GetCaption(), "Ю"_a);
  Click(FMain->cxButton1);
  EXPECT_EQ(DM->tblOrvane->GetFilter(), "(lon >= 322) and (lon <= 324) and(lat + 56 >= 0) and (lat + 54 <= 0)"_a);
  Click(FMain->cxLabel5);
  EXPECT_EQ(FMain->cxLabel5->GetCaption(), "В"_a);
  EXPECT_EQ(FMain->cxLabel5->GetStyle()->GetTextColor(), clBlue);

  // Ecliptic coordinates: the signs hide and take no part.
  Click(FMain->cxRadioButton2, 8);
  EXPECT_TRUE(FMain->cxRadioButton2->GetChecked());
  EXPECT_FALSE(FMain->cxLabel5->GetVisible());
  EXPECT_FALSE(FMain->cxLabel6->GetVisible());
  Click(FMain->cxButton1);
  EXPECT_EQ(DM->tblOrvane->GetFilter(), "(EclLon >= 36) and (EclLon <= 38) and(EclLat - 54 >= 0) and (EclLat - 56 <= 0)"_a);
  Click(FMain->cxRadioButton1, 8);
  EXPECT_TRUE(FMain->cxLabel5->GetVisible());
}

TEST_F(MainWindow, AToleranceWindowAcrossTheZeroMeridianFindsTownsOnBothSides) {
  TypeInto(FMain->cxCalcEdit1, "0");
  TypeInto(FMain->cxCalcEdit2, "51");
  TypeInto(FMain->cxSpinEdit1, "2");
  TypeInto(FMain->cxSpinEdit2, "1");
  Click(FMain->cxButton1);
  std::vector<Integer> expected;
  bool east = false, west = false;
  for (const RawTown& t : BundledTowns())
    if ((t.Lon >= 358 || t.Lon <= 2) && t.Lat >= 50 && t.Lat <= 52) {
      expected.push_back(t.Id);
      (t.Lon <= 2 ? east : west) = true;
    }
  ASSERT_TRUE(east && west);  // London's towns lie on both sides
  EXPECT_EQ(ShownIds(DM->tblOrvane), expected);
  EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(expected.size())));
}

// A coordinate with more digits than its box shows scrolls inside the box: leaving it keeps the
// box one row high, so the search button below stays free for the click.
TEST_F(MainWindow, ACoordinateWiderThanItsBoxKeepsTheBoxOneRowHighAndTheSearchButtonFree) {
  TcxCalcEdit* latitude = FMain->cxCalcEdit2;
  const Integer height = latitude->GetHeight();
  TypeInto(latitude, "1234567");
  orv::headless::PressKey(VK_TAB);
  Run();
  ASSERT_FALSE(latitude->Focused());
  EXPECT_EQ(latitude->GetText(), "1234567");
  EXPECT_EQ(latitude->GetHeight(), height);
  const Integer boxBottom = latitude->ClientToScreen(Point(0, latitude->GetHeight())).Y;
  EXPECT_LE(boxBottom, FMain->cxButton1->ClientToScreen(Point(0, 0)).Y);
  Click(FMain->cxButton1);
  EXPECT_NE(DM->tblOrvane->GetFilter().find("(lat >= 1234566) and (lat <= 1234568)"), AnsiString::npos)
      << DM->tblOrvane->GetFilter().c_str();
  EXPECT_TRUE(Boxes->Shown.empty());
}

TEST_F(MainWindow, TolerancesStayAtLeastOneAndEmptyValuesCountAsTheirDefaults) {
  TypeInto(FMain->cxSpinEdit1, "0");
  EXPECT_EQ(FMain->cxSpinEdit1->GetText(), "1");
  TypeInto(FMain->cxSpinEdit2, "");
  EXPECT_EQ(FMain->cxSpinEdit2->GetText(), "");
  TypeInto(FMain->cxCalcEdit1, "");
  Click(FMain->cxButton1);
  // The empty editors were given their defaults, 0 and 1.
  EXPECT_EQ(FMain->cxCalcEdit1->GetText(), "0");
  EXPECT_EQ(FMain->cxSpinEdit2->GetText(), "1");
  EXPECT_EQ(DM->tblOrvane->GetFilter(),
            "(((lon >= 359) and (lon <= 360)) or ((lon <= 1) and (lon >= 0))) and(lat + 1 >= 0) and (lat <= 1)"_a);
}

// A tolerance box holding a lone "-" (a negative number begun) refuses to be left: it keeps the
// focus, so a click on the search button (or on a coordinate kind) does not press it. No search
// runs and no error box comes; once the box holds a number the same click searches with it.
TEST_F(MainWindow, ASearchClickWhileAToleranceBoxHoldsALoneMinusLeavesTheFocusThereAndSearchesNothing) {
  TypeInto(FMain->cxCalcEdit1, "37");
  TypeInto(FMain->cxCalcEdit2, "55");
  Click(FMain->cxButton1);
  const AnsiString filter = "(lon >= 36) and (lon <= 38) and(lat >= 54) and (lat <= 56)"_a;
  ASSERT_EQ(DM->tblOrvane->GetFilter(), filter);
  const AnsiString status = StatusText();
  for (TcxSpinEdit* tolerance : {FMain->cxSpinEdit1, FMain->cxSpinEdit2}) {
    TypeInto(tolerance, "-");
    Click(FMain->cxButton1);
    EXPECT_TRUE(Boxes->Shown.empty()) << orv::AnsiToUtf8(Boxes->Shown.empty() ? AnsiString() : Boxes->Shown[0].Text);
    EXPECT_TRUE(tolerance->Focused());
    EXPECT_EQ(tolerance->GetText(), "-");
    EXPECT_EQ(DM->tblOrvane->GetFilter(), filter);
    EXPECT_TRUE(DM->tblOrvane->GetFiltered());
    EXPECT_EQ(StatusText(), status);
    // Nor does a click on the other coordinate kind change it.
    Click(FMain->cxRadioButton2, 8);
    EXPECT_TRUE(FMain->cxRadioButton1->GetChecked());
    EXPECT_TRUE(tolerance->Focused());
    TypeHere("2");
  }
  Click(FMain->cxButton1);
  EXPECT_TRUE(Boxes->Shown.empty());
  EXPECT_EQ(DM->tblOrvane->GetFilter(), "(lon >= 35) and (lon <= 39) and(lat >= 53) and (lat <= 57)"_a);
}

TEST_F(MainWindow, ANameSearchAndTheClearButtons) {
  PickCountryAndTown("Россия"_a, "Москва"_a);
  ASSERT_GT(FMain->cxComboBox1->GetItemIndex(), 0);
  ASSERT_GT(FMain->cxComboBox2->GetItemIndex(), 0);
  SearchByNameShowsTheTownsOfMoscowInRussia();

  // The crosses clear the texts; the search then takes "*" and shows every town.
  Click(FMain->cxButton3);
  EXPECT_EQ(FMain->cxComboBox1->GetText(), "");
  Click(FMain->cxButton4);
  EXPECT_EQ(FMain->cxComboBox2->GetText(), "");
  Click(FMain->cxButton2);
  EXPECT_EQ(FMain->cxComboBox1->GetText(), "*");
  EXPECT_FALSE(DM->tblOrvane->GetFiltered());
  EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(BundledTowns().size())));

  // A search that finds nothing disables the export and the copy.
  TypeInto(FMain->cxCalcEdit1, "0");
  TypeInto(FMain->cxCalcEdit2, "89");
  TypeInto(FMain->cxSpinEdit1, "1");
  TypeInto(FMain->cxSpinEdit2, "1");
  Click(FMain->cxButton1);
  EXPECT_EQ(StatusText(), orv::FoundCountText(0));
  EXPECT_FALSE(FMain->aWriteToFile->GetEnabled());
  EXPECT_FALSE(FMain->cxButton6->GetEnabled());
  EXPECT_FALSE(FMain->aCopyToClipboard->GetEnabled());
}

// Names typed in other letter cases select their entries of the lists (the lists look entries up
// without regard to case and complete the typed text in the case it was typed): the search looks
// for the towns of the entries they select, as it does when the entries are picked.
TEST_F(MainWindow, ANameSearchTypedInSmallLettersFindsTheTownsOfTheEntriesItSelects) {
  PickCountryAndTown("россия"_a, "моск"_a);
  const Integer country = FMain->cxComboBox1->GetItemIndex(), town = FMain->cxComboBox2->GetItemIndex();
  ASSERT_GT(country, 0);
  ASSERT_GT(town, 0);
  EXPECT_EQ(FMain->cxComboBox1->GetProperties()->GetItems()->Get(country), "Россия"_a);
  EXPECT_EQ(FMain->cxComboBox2->GetProperties()->GetItems()->Get(town), "Москва"_a);
  SearchByNameShowsTheTownsOfMoscowInRussia();
  EXPECT_TRUE(Boxes->Shown.empty());
}

// A typed text the list completed and the user cut back again is no entry of the list. The list
// goes on to a later entry that the text begins, when there is one: "Моск" after the first Москва
// (a second Москва and Московский follow), and the search is for the text as it stands, finding
// every town whose name begins so. Typed in small letters, the text is searched for as the entry
// spells it: the list took it for the beginning of that entry. Where no later entry begins so
// ("Мурм" after Мурманск), the text names no entry and the search shows every town.
TEST_F(MainWindow, ATextCutBackFromItsCompletionIsSearchedForWhileALaterEntryBeginsItElseEveryTownShows) {
  struct Case {
    AnsiString typed, completed, filter, found;  // found: the beginning of the towns shown
  };
  const Case cases[] = {
      {"Моск"_a, "Москва"_a, "(city = 'Моск*')"_a, "Моск"_a},
      {"моск"_a, "москва"_a, "(city = 'Моск*')"_a, "Моск"_a},
      {"Мурм"_a, "Мурманск"_a, AnsiString(), AnsiString()},
  };
  for (const Case& k : cases) {
    TypeInto(FMain->cxComboBox2, k.typed);
    ASSERT_EQ(FMain->cxComboBox2->GetText(), k.completed);  // completed, the completion selected
    orv::headless::PressKey(VK_DELETE);
    orv::headless::PressKey(VK_TAB);
    Run();
    ASSERT_EQ(FMain->cxComboBox2->GetText(), k.typed);
    Click(FMain->cxButton2);
    EXPECT_EQ(DM->tblOrvane->GetFilter(), k.filter);
    std::vector<Integer> expected;
    for (const RawTown& t : BundledTowns())
      if (t.City.starts_with(k.found)) expected.push_back(t.Id);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ShownIds(DM->tblOrvane), expected);
    EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(expected.size())));
  }
}

TEST_F(MainWindow, ACoordinateThatIsNoWholeNumberGivesTheProgramsBoxAndShowsEveryTown) {
  Click(FMain->cxButton1);  // the default search: a result that is not every town
  ASSERT_TRUE(DM->tblOrvane->GetFiltered());
  ASSERT_LT(ShownIds(DM->tblOrvane).size(), BundledTowns().size());
  // The search lets go of the previous filter before it reads its coordinates.
  TypeInto(FMain->cxCalcEdit1, "12,5");
  Click(FMain->cxButton1);
  ASSERT_EQ(Boxes->Shown.size(), 1u);
  EXPECT_EQ(Boxes->Shown[0].Text, "Ошибка при работе программы"_a);
  EXPECT_EQ(Boxes->Shown[0].Caption, "Ошибка"_a);
  EXPECT_FALSE(DM->tblOrvane->GetFiltered());
  EXPECT_EQ(DM->tblOrvane->GetFilter(), AnsiString());
  EXPECT_FALSE(FMain->grdOrvane->IsUpdateLocked());
  EXPECT_EQ(ShownIds(DM->tblOrvane).size(), BundledTowns().size());
  EXPECT_EQ(FMain->grdOrvaneDBTableView1->GetDataController()->GetRecordCount(), Integer(BundledTowns().size()));
  EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(BundledTowns().size())));
  EXPECT_TRUE(FMain->cxButton1->GetEnabled());
}

TEST_F(MainWindow, ASearchTheTableRefusesGivesTheProgramsBoxAndShowsEveryTown) {
  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  ASSERT_LT(ShownIds(DM->tblOrvane).size(), BundledTowns().size());
  // A bound past the engine's integers: the table refuses the filter text.
  TypeInto(FMain->cxCalcEdit2, "2147483647");
  Click(FMain->cxButton1);
  ASSERT_EQ(Boxes->Shown.size(), 1u);
  EXPECT_EQ(Boxes->Shown[0].Text, "Ошибка при работе программы"_a) << "the engine's own reason is not shown";
  EXPECT_EQ(Boxes->Shown[0].Caption, "Ошибка"_a);
  EXPECT_FALSE(DM->tblOrvane->GetFiltered());
  EXPECT_EQ(ShownIds(DM->tblOrvane).size(), BundledTowns().size());
  EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(BundledTowns().size())));
  EXPECT_TRUE(FMain->grdOrvane->GetEnabled());
}

TEST_F(MainWindow, TheCloseBoxEndsTheMessageLoop) {
  // The close box of the caption, at the window's top right corner.
  const TRect bounds = FMain->GetBoundsRect();
  bool clicked = false;
  orv::headless::SetIdleHandler([&] {
    if (clicked) return false;
    clicked = true;
    orv::headless::Click(bounds.Right - 14, bounds.Top + 12);
    return true;
  });
  Application->Run();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(Application->GetTerminated());
  EXPECT_TRUE(Boxes->Shown.empty());
}

// The window's own texts for the grid: an empty result and the header's column button.
TEST_F(MainWindow, AnEmptyResultSaysNoDataAndTheColumnButtonHintsInRussian) {
  TypeInto(FMain->cxCalcEdit1, "0");
  TypeInto(FMain->cxCalcEdit2, "89");
  TypeInto(FMain->cxSpinEdit1, "1");
  TypeInto(FMain->cxSpinEdit2, "1");
  Click(FMain->cxButton1);
  ASSERT_EQ(StatusText(), orv::FoundCountText(0));
  auto* info = static_cast<TcxGridTableViewInfo*>(FMain->grdOrvaneDBTableView1->GetViewInfo());
  ASSERT_TRUE(info->ShowsNoDataInfoText());
  AnsiString text;
  info->GetNoDataInfoText(text);
  EXPECT_EQ(text, "Нет данных"_a);
  auto* button = dynamic_cast<TcxGridIndicatorHeaderItemViewInfo*>(info->IndicatorViewInfo()->Item(0));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->SupportsQuickCustomization());
  AnsiString hint;
  button->GetHintText(hint);
  EXPECT_EQ(hint, "Управление видимостью столбцов"_a);
}

TEST_F(MainWindow, ResizingMovesTheButtonPanelAndWidensTheCountPanel) {
  const Integer left = FMain->cxGroupBox6->GetLeft();
  const Integer width = FMain->dxStatusBar->GetPanels()->GetItem(0)->GetWidth();
  EXPECT_EQ(left, 660 - 324);
  FMain->SetWidth(FMain->GetWidth() + 100);
  Run();
  EXPECT_EQ(FMain->cxGroupBox6->GetLeft(), left + 100);
  EXPECT_EQ(FMain->dxStatusBar->GetPanels()->GetItem(0)->GetWidth(), width + 100);
}

// The grid's header cells as the view lays them out, left to right.
std::vector<TcxGridColumnHeaderViewInfo*> GridHeaderCells() {
  auto* viewInfo = static_cast<TcxGridTableViewInfo*>(FMain->grdOrvaneDBTableView1->GetViewInfo());
  std::vector<TcxGridColumnHeaderViewInfo*> cells;
  for (Integer i = 0; i < viewInfo->HeaderViewInfo()->Count(); ++i) cells.push_back(viewInfo->HeaderViewInfo()->Item(i));
  return cells;
}
std::vector<Integer> GridHeaderWidths() {
  std::vector<Integer> widths;
  for (TcxGridColumnHeaderViewInfo* cell : GridHeaderCells()) widths.push_back(cell->GetBounds().Width());
  return widths;
}

// Drags the right edge of the grid's header cell `index` by `dx` pixels, in three moves.
void DragGridHeaderEdge(std::size_t index, Integer dx) {
  const TRect cell = GridHeaderCells()[index]->GetBounds();
  const TPoint from =
      FMain->grdOrvaneDBTableView1->GetSite()->ClientToScreen(Point(cell.Right - 1, (cell.Top + cell.Bottom) / 2));
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(from.X, from.Y);
  Application->ProcessMessages();
  orv::headless::MouseDown(0);
  Application->ProcessMessages();
  for (int step = 1; step <= 3; ++step) {
    orv::headless::MouseMove(from.X + dx * step / 3, from.Y);
    Application->ProcessMessages();
  }
  orv::headless::MouseUp(0);
  Application->ProcessMessages();
}

// What the grid shows on the screen: its window with the view's window and scroll bars in it.
orv::TSurface GridPixels() { return orv::headless::CaptureWindow(FMain->grdOrvane->GetHandle()); }

// The grid's view laid out anew and the grid painted whole, in the state it is in now.
orv::TSurface FreshGridPaint() {
  FMain->grdOrvaneDBTableView1->SizeChanged(false, false);
  RedrawWindow(FMain->grdOrvane->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  Application->ProcessMessages();
  return GridPixels();
}

// The pixels two captures differ in (their colours); -1 for captures of other sizes.
Integer DifferingPixels(const orv::TSurface& a, const orv::TSurface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  Integer n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF);
  return n;
}

// The grid's window after each thing a user does to it shows, pixel for pixel, what a fresh
// layout and full paint of that state show: a search for one town, whose two rows need no
// scroll bar; a search for every town, which brings the bar back; a drag of a column's edge; a
// click on a header, which sorts; and a turn of the wheel, which scrolls.
TEST_F(MainWindow, TheGridShowsAfterEachSearchDragSortAndScrollWhatAFreshPaintShows) {
  TcxGridDBTableView* view = FMain->grdOrvaneDBTableView1;
  TcxGridSite* site = view->GetSite();
  ASSERT_TRUE(site->IsVScrollBarVisible());
  const auto expectFreshPaint = [](const char* step) {
    const orv::TSurface shown = GridPixels();
    EXPECT_EQ(DifferingPixels(shown, FreshGridPaint()), 0) << step;
  };
  const auto lastHeaderRight = [] { return GridHeaderCells().back()->GetBounds().Right; };

  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  ASSERT_GT(view->GetDataController()->GetRecordCount(), 0);
  EXPECT_FALSE(site->IsVScrollBarVisible());
  EXPECT_EQ(lastHeaderRight(), site->GetClientWidth()) << "the columns fill the bar's room too";
  expectFreshPaint("one town");

  Click(FMain->cxButton3);
  Click(FMain->cxButton4);
  Click(FMain->cxButton2);
  ASSERT_EQ(view->GetDataController()->GetRecordCount(), Integer(BundledTowns().size()));
  EXPECT_TRUE(site->IsVScrollBarVisible());
  EXPECT_EQ(lastHeaderRight(), site->GetVScrollBar()->GetLeft()) << "the last column ends at the bar";
  expectFreshPaint("every town");

  const Integer cityWidth = GridHeaderWidths()[1];
  DragGridHeaderEdge(1, -30);
  EXPECT_EQ(GridHeaderWidths()[1], cityWidth - 30);
  expectFreshPaint("a column's edge dragged");

  const TRect city = GridHeaderCells()[1]->GetBounds();
  Click(site, (city.Left + city.Right) / 2, (city.Top + city.Bottom) / 2);
  EXPECT_EQ(FMain->grdOrvaneDBTableView1CITY->GetSortOrder(), soAscending);
  expectFreshPaint("sorted by town");

  const TPoint inRows = site->ClientToScreen(Point(site->GetClientWidth() / 2, site->GetClientHeight() / 2));
  orv::headless::MouseMove(inRows.X, inRows.Y);
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_GT(view->GetTableController()->GetTopRecordIndex(), 0);
  expectFreshPaint("scrolled by the wheel");
}

// The grid fits its columns to its width: a drag of a column's edge sizes that column, leaves
// the columns to its left as they were shown and shares the difference among those to its right.
TEST_F(MainWindow, DraggingAGridColumnsEdgeKeepsTheColumnsToItsLeftAndSharesTheRestToTheRight) {
  TcxGridDBTableView* view = FMain->grdOrvaneDBTableView1;
  ASSERT_TRUE(view->GetOptionsView()->GetColumnAutoWidth());
  const std::vector<TcxGridColumnHeaderViewInfo*> cells = GridHeaderCells();
  ASSERT_EQ(cells.size(), 6u);
  ASSERT_EQ(cells[1]->GetColumn(), FMain->grdOrvaneDBTableView1CITY);
  const std::vector<Integer> before = GridHeaderWidths();
  // The stored widths (150, 245, ...) are wider than the grid: every column is shown narrower.
  ASSERT_LT(before[0], FMain->grdOrvaneDBTableView1COUNTRY->GetWidth());

  // What the view's width sharing gives with Страна and Город held at their new widths.
  const Integer drag = -30;
  TcxAutoWidthObject expected(6);
  Integer total = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    TcxAutoWidthItem* item = expected.NewItem();
    item->Width = i == 1 ? before[i] + drag : before[i];
    item->MinWidth = cells[i]->GetColumn()->GetMinWidth();
    item->Fixed = i <= 1;
    total += before[i];
  }
  expected.SetAvailableWidth(total);
  expected.DistributeWidth();

  DragGridHeaderEdge(1, drag);

  const std::vector<Integer> after = GridHeaderWidths();
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(after[0], before[0]) << "Страна keeps its width";
  EXPECT_EQ(after[1], before[1] + drag) << "Город follows the mouse";
  for (std::size_t i = 2; i < after.size(); ++i) {
    EXPECT_EQ(after[i], expected.GetItemAt(Integer(i))->AutoWidth) << "column " << i;
    EXPECT_GT(after[i], before[i]) << "column " << i;
  }
  Integer sum = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    sum += after[i];
    // The columns keep the widths they are shown in, so the next sizing starts from them.
    EXPECT_EQ(GridHeaderCells()[i]->GetColumn()->GetWidth(), after[i]) << "column " << i;
  }
  EXPECT_EQ(sum, total) << "the columns still fill the grid";
}

// Records, while an export writes, what the window shows (through a message posted before it).
struct TExportObserver {
  static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER + 1) {
      Seen.push_back({FMain->cxProgressBar->GetVisible(), FMain->dxStatusBar->GetPanels()->GetItem(0)->GetText(),
                      FMain->cxButton1->GetEnabled() || FMain->cxButton2->GetEnabled() ||
                          FMain->aWriteToFile->GetEnabled() || FMain->aCopyToClipboard->GetEnabled()});
      return 0;
    }
    return DefWindowProc(w, m, wp, lp);
  }
  struct TSeen {
    bool ProgressShown;
    AnsiString Status;
    bool AnythingEnabled;
  };
  static inline std::vector<TSeen> Seen;
  TExportObserver() {
    Seen.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "OrvExportObserver";
    RegisterClass(&wc);
    Window = CreateWindowEx(0, "OrvExportObserver", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~TExportObserver() { DestroyWindow(Window); }
  void Ask() { PostMessage(Window, WM_USER + 1, 0, 0); }
  HWND Window;
};

TEST_F(MainWindow, TheExportWritesTheFoundTownsShowsItsProgressAndRestoresTheWindow) {
  TempDir temp;
  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  DM->tblOrvane->Last();
  const Integer current = DM->tblOrvane->FieldByName("ID")->GetAsInteger();
  TExportObserver observer;
  AnsiString offered;
  const AnsiString target = temp.Dir() + "Орване.txt"_a;
  orv::SetFileDialogHandler([&](TOpenDialog* dialog, bool save, AnsiString& fileName) {
    EXPECT_TRUE(save);
    offered = fileName;
    fileName = target;
    observer.Ask();  // handled by the export's first pass through the message queue
    return true;
  });
  Click(FMain->cxButton6);
  EXPECT_EQ(offered, "Орване.txt"_a);
  ASSERT_EQ(TExportObserver::Seen.size(), 1u);
  EXPECT_TRUE(TExportObserver::Seen[0].ProgressShown);
  EXPECT_EQ(TExportObserver::Seen[0].Status, orv::ExportingText(target));
  EXPECT_FALSE(TExportObserver::Seen[0].AnythingEnabled);

  // Byte for byte: the rules, the header and one line per town, Windows-1251 with CR LF.
  std::string expected;
  const std::string dashes(103, '-');
  expected += dashes + "\r\n";
  expected += std::string("Страна                   Город                                   Г.Долгота Г.Широта  Э.Долгота Э.Широта"_a) + "\r\n";
  expected += dashes + "\r\n";
  for (const RawTown& t : BundledTowns())
    if (t.Country.starts_with("Россия"_a) && t.City.starts_with("Москва"_a)) {
      DM->tblOrvane->Locate("ID", Variant(t.Id), TLocateOptions{});
      AnsiString line = t.Country + AnsiString(25 - t.Country.size(), ' ') + t.City + AnsiString(40 - t.City.size(), ' ');
      for (const char* f : {"G_DOLG", "G_SHIR", "E_DOLG", "E_SHIR"}) {
        const AnsiString text = DM->tblOrvane->FieldByName(f)->GetAsString();
        line += text + AnsiString(10 - text.size(), ' ');
      }
      expected += std::string(line) + "\r\n";
    }
  const std::vector<char> written = ReadBytes(temp.File(orv::AnsiToUtf8("Орване.txt"_a)));
  // (Compared as a whole; a difference is shown by its length and first differing byte.)
  const std::string got(written.begin(), written.end());
  EXPECT_TRUE(got == expected) << got.size() << " bytes written, " << expected.size() << " expected, first difference at "
                               << std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
  DM->tblOrvane->Locate("ID", Variant(current), TLocateOptions{});

  EXPECT_EQ(FMain->cxProgressBar->GetPosition(), 100);
  Click(FMain->cxButton6);  // the same again, to see the window afterwards
  EXPECT_FALSE(FMain->cxProgressBar->GetVisible());
  EXPECT_EQ(DM->tblOrvane->FieldByName("ID")->GetAsInteger(), current);
  EXPECT_TRUE(FMain->cxButton1->GetEnabled());
  EXPECT_TRUE(FMain->cxButton2->GetEnabled());
  EXPECT_TRUE(FMain->aWriteToFile->GetEnabled());
  EXPECT_TRUE(FMain->aCopyToClipboard->GetEnabled());
  EXPECT_TRUE(StatusText().starts_with("Всего найдено записей: "_a));
  EXPECT_TRUE(Boxes->Shown.empty());

  // A read-only file: one box, nothing written, the window enabled again.
  std::filesystem::permissions(temp.File(orv::AnsiToUtf8("Орване.txt"_a)), std::filesystem::perms(0444));
  Click(FMain->cxButton6);
  ASSERT_EQ(Boxes->Shown.size(), 1u);
  EXPECT_EQ(Boxes->Shown[0].Text, "Невозможно записать файл"_a);
  EXPECT_EQ(Boxes->Shown[0].Type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_FALSE(FMain->cxProgressBar->GetVisible());
  EXPECT_TRUE(FMain->cxButton1->GetEnabled());
  EXPECT_TRUE(FMain->aWriteToFile->GetEnabled());
  EXPECT_EQ(StatusText(), orv::FoundCountText(Integer(ShownIds(DM->tblOrvane).size())));
  std::filesystem::permissions(temp.File(orv::AnsiToUtf8("Орване.txt"_a)), std::filesystem::perms(0644));

  // A cancelled dialog writes nothing and leaves the cursor where it was.
  DM->tblOrvane->First();
  DM->tblOrvane->Next();
  const Integer second = DM->tblOrvane->FieldByName("ID")->GetAsInteger();
  orv::SetFileDialogHandler([](TOpenDialog*, bool, AnsiString&) { return false; });
  Click(FMain->cxButton6);
  EXPECT_EQ(DM->tblOrvane->FieldByName("ID")->GetAsInteger(), second);
  EXPECT_EQ(Boxes->Shown.size(), 1u);
}

// The pixels of a window's left `part` (in 1/part of its width: 1 all of it) as they stand.
std::vector<orv::TPixel> WindowPixels(TWinControl* control, int part = 1) {
  const orv::TSurface s = orv::headless::CaptureWindow(control->GetHandle());
  std::vector<orv::TPixel> pixels;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width() / part; ++x) pixels.push_back(s.Pixel(x, y));
  return pixels;
}

// A screen of its own pace in front of the headless one: it shows a frame at most every
// `interval` milliseconds, its clock runs as the program works (a millisecond each time the
// program looks for desktop input), and it keeps what the main window's progress bar and
// status text looked like in every frame it was given.
class TPacedScreen : public orv::TWindowBackend {
 public:
  explicit TPacedScreen(int interval) : FInner(orv::GetWindowBackend()), FInterval(interval) {
    orv::SetWindowBackend(this);
  }
  ~TPacedScreen() override { orv::SetWindowBackend(nullptr); }
  TRect ScreenBounds() override { return FInner->ScreenBounds(); }
  TRect WorkArea() override { return FInner->WorkArea(); }
  void WindowChanged(HWND window, unsigned what) override { FInner->WindowChanged(window, what); }
  void WindowDestroyed(HWND window) override { FInner->WindowDestroyed(window); }
  void Present(HWND window, const orv::TSurface& surface, const TRect& dirty) override {
    if (FMain && window == FMain->GetHandle()) {
      Progress.push_back(WindowPixels(FMain->cxProgressBar));
      // The status bar's left half: panel 0's text, away from the progress bar at the right.
      Status.push_back(WindowPixels(FMain->dxStatusBar, 2));
    }
    FInner->Present(window, surface, dirty);
  }
  void Poll() override {
    orv::AdvanceClock(1);
    FInner->Poll();
  }
  bool Wait(int timeoutMs) override { return FInner->Wait(timeoutMs); }
  int FrameInterval() override { return FInterval; }
  bool SetClipboardText(const std::string& utf8) override { return FInner->SetClipboardText(utf8); }
  bool GetClipboardText(std::string& utf8) override { return FInner->GetClipboardText(utf8); }

  std::vector<std::vector<orv::TPixel>> Progress, Status;

 private:
  orv::TWindowBackend* FInner;
  int FInterval;
};

// The bar's position is the share of the towns written so far, unrounded: after the i-th of n
// towns the table moves on with the bar at i * 100 / n, and it ends full.
TEST_F(MainWindow, TheExportsProgressBarStandsAtTheShareOfTownsWrittenAndEndsFull) {
  TempDir temp;
  // Every town of the table, as the window starts: a count that does not divide 100.
  const Integer n = Integer(BundledTowns().size());
  ASSERT_NE(100 % n, 0);
  const AnsiString target = temp.Dir() + "Орване.txt"_a;
  orv::SetFileDialogHandler([&](TOpenDialog*, bool, AnsiString& fileName) {
    fileName = target;
    return true;
  });
  std::vector<Double> positions;
  auto note = [&](TDataSet*) {
    if (FMain->cxProgressBar->GetVisible()) positions.push_back(FMain->cxProgressBar->GetPosition());
  };
  const TDataSetNotifyEvent saved = DM->tblOrvane->GetAfterScroll();
  DM->tblOrvane->SetAfterScroll(TDataSetNotifyEvent::Callable(note));
  {
    // A screen of a common pace: the bar's position is read as the table moves, not from the
    // screen, and the window is painted once a frame rather than once a town.
    TPacedScreen screen(100);
    Click(FMain->cxButton6);
  }
  DM->tblOrvane->SetAfterScroll(saved);
  // In order, each town's share of the whole, as it stood when the table moved past the town.
  auto at = positions.begin();
  for (Integer i = 1; i <= n; ++i) {
    at = std::find(at, positions.end(), Double(i) * 100 / n);
    ASSERT_NE(at, positions.end()) << "town " << i << " of " << n;
  }
  EXPECT_EQ(positions.back(), 100);
  EXPECT_EQ(FMain->cxProgressBar->GetPosition(), 100);
}

TEST_F(MainWindow, ALargeExportShowsItsProgressMovingFrameByFrameAtTheScreensPace) {
  TempDir temp;
  const AnsiString target = temp.Dir() + "Орване.txt"_a;
  orv::SetFileDialogHandler([&](TOpenDialog*, bool, AnsiString& fileName) {
    fileName = target;
    return true;
  });
  // Every town of the table, as the window starts.
  const Integer towns = Integer(BundledTowns().size());
  ASSERT_EQ(StatusText(), orv::FoundCountText(towns));
  const std::vector<orv::TPixel> statusBefore = WindowPixels(FMain->dxStatusBar, 2);
  std::vector<std::vector<orv::TPixel>> progress, status;
  {
    TPacedScreen screen(100);
    Click(FMain->cxButton6);
    progress = std::move(screen.Progress);
    status = std::move(screen.Status);
  }
  const std::vector<char> written = ReadBytes(temp.File(orv::AnsiToUtf8("Орване.txt"_a)));
  ASSERT_EQ(std::count(written.begin(), written.end(), '\n'), 3 + towns);
  // Painted and shown many times while it wrote, but once per frame, not once per town.
  EXPECT_GT(Integer(progress.size()), 10);
  EXPECT_LT(Integer(progress.size()), towns / 10) << progress.size() << " frames";
  // The bar moved from frame to frame.
  int moves = 0;
  for (std::size_t i = 1; i < progress.size(); ++i)
    if (progress[i - 1] != progress[i]) ++moves;
  EXPECT_GT(moves, 10);
  // The status line said what is being written while the bar moved, and the count again once
  // the next frame came.
  ASSERT_GT(status.size(), 2u);
  EXPECT_NE(status[status.size() / 2], statusBefore);
  orv::AdvanceClock(100);
  Run();
  EXPECT_EQ(WindowPixels(FMain->dxStatusBar, 2), statusBefore);
  EXPECT_EQ(StatusText(), orv::FoundCountText(towns));
}

TEST_F(MainWindow, TheCopyPutsTheFoundRowsOnTheDesktopClipboardTabSeparated) {
  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  Click(FMain->cxButton5);
  std::string expected;
  for (const RawTown& t : BundledTowns())
    if (t.Country.starts_with("Россия"_a) && t.City.starts_with("Москва"_a)) {
      DM->tblOrvane->Locate("ID", Variant(t.Id), TLocateOptions{});
      if (!expected.empty()) expected += "\r\n";
      expected += orv::AnsiToUtf8(t.Country) + "\t" + orv::AnsiToUtf8(t.City);
      for (const char* f : {"G_DOLG", "G_SHIR", "E_DOLG", "E_SHIR"})
        expected += "\t" + orv::AnsiToUtf8(DM->tblOrvane->FieldByName(f)->GetAsString());
    }
  ASSERT_FALSE(expected.empty());
  // The view's visible columns' captions come first, as the grid copies by default.
  expected = "Страна\tГород\tГ.Долгота\tГ.Широта\tЭ.Долгота\tЭ.Широта\r\n" + expected;
  EXPECT_EQ(orv::headless::DesktopClipboard(), expected);
  EXPECT_NE(orv::headless::DesktopClipboard().back(), '\n');
}

TEST_F(MainWindow, AClickIntoTheOtherComboBoxMovesTheFocusThere) {
  Click(FMain->cxComboBox1, 8);
  EXPECT_TRUE(FMain->cxComboBox1->Focused());
  Click(FMain->cxComboBox2, 8);
  EXPECT_TRUE(FMain->cxComboBox2->Focused());
  EXPECT_FALSE(FMain->cxComboBox1->Focused());
  Click(FMain->cxComboBox1, 8);
  EXPECT_TRUE(FMain->cxComboBox1->Focused());
}

TEST(ProgramStartWithoutData, AMissingOrDamagedTableGivesOneBoxAndNoWindow) {
  for (const char* damage : {"missing", "damaged", "cut"}) {
    SCOPED_TRACE(damage);
    orv::test::ResetHeadlessDesktop();
    TempDir temp;
    if (std::string(damage) != "missing") {
      std::vector<char> bytes = ReadBytes(BundledTable());
      if (std::string(damage) == "damaged")
        bytes[0] = 0x55;  // no version of the format
      else
        bytes.resize(32);  // cut after the first 32 bytes: the fields are lost
      WriteBytes(temp.File("ORVANE.DBF"), bytes);
    }
    TTestDM::Folder() = temp.Dir();
    MessageBoxes boxes;
    EXPECT_EQ(orv::RunProgram(TTestDM::StaticClass()), 1);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, orv::ConnectionErrorText());
    EXPECT_EQ(FMain, nullptr);
    EXPECT_EQ(frmMsgF1DE, nullptr);
    std::vector<HWND> windows;
    orv::GetTopLevelWindows(windows);
    for (HWND w : windows) EXPECT_FALSE(IsWindowVisible(w));
    orv::ShutDownProgram();
  }
  orv::headless::Reset();
}

}  // namespace

TEST_F(MainWindow, F2AndCtrlCDoNothingWhileTheLastSearchFoundNothing) {
  TypeInto(FMain->cxCalcEdit1, "0");
  TypeInto(FMain->cxCalcEdit2, "89");
  Click(FMain->cxButton1);
  ASSERT_EQ(StatusText(), orv::FoundCountText(0));
  bool asked = false;
  orv::SetFileDialogHandler([&](TOpenDialog*, bool, AnsiString&) {
    asked = true;
    return false;
  });
  FMain->grdOrvane->SetFocus();
  Run();
  orv::headless::PressKey(VK_F2);
  Run();
  EXPECT_FALSE(asked);
  orv::headless::SetDesktopClipboard("before");
  orv::headless::PressKey('C', false, true);
  Run();
  EXPECT_EQ(orv::headless::DesktopClipboard(), "before");

  // Once a search finds towns again, F2 asks for the file.
  TypeInto(FMain->cxCalcEdit2, "50");
  TypeInto(FMain->cxSpinEdit2, "10");
  Click(FMain->cxButton1);
  ASSERT_TRUE(FMain->aWriteToFile->GetEnabled());
  orv::headless::PressKey(VK_F2);
  Run();
  EXPECT_TRUE(asked);
}

// A name the user picks that links to a file elsewhere stands for that file: the export goes
// into it and the link stays a link.
TEST_F(MainWindow, TheExportThroughALinkWritesTheLinkedFileAndKeepsTheLink) {
  TempDir temp;
  // The towns a search finds, as a user narrows them: what is checked is the file, not the count.
  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  const std::string real = temp.File("real.txt");
  WriteBytes(real, {'o', 'l', 'd'});
  std::filesystem::create_symlink(real, temp.File("link.txt"));
  orv::SetFileDialogHandler([&](TOpenDialog*, bool, AnsiString& fileName) {
    fileName = temp.Dir() + "link.txt";
    return true;
  });
  Click(FMain->cxButton6);
  EXPECT_TRUE(Boxes->Shown.empty());
  EXPECT_TRUE(std::filesystem::is_symlink(temp.File("link.txt")));
  const std::vector<char> written = ReadBytes(real);
  EXPECT_EQ(std::string(written.begin(), written.end()).rfind(std::string(103, '-') + "\r\n", 0), 0u);
  // Nothing but the two names is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.File("")), std::filesystem::directory_iterator()), 2);
}

namespace {

// Sets or clears the folder's immutable flag, which lets nothing be added to it or taken from
// it while its files stay writable; false where the file system or the user cannot.
bool SetFolderImmutable(const std::string& folder, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

// A file the user may write, in a folder where no new file can be made: the export writes the
// file where it stands.
TEST_F(MainWindow, TheExportWritesAWritableFileInAFolderThatTakesNoNewFiles) {
  TempDir temp;
  // The towns a search finds, as a user narrows them: what is checked is the file, not the count.
  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  const std::string folder = temp.File("shared");
  std::filesystem::create_directory(folder);
  const std::string target = folder + "/towns.txt";
  WriteBytes(target, {'o', 'l', 'd'});
  if (!SetFolderImmutable(folder, true)) GTEST_SKIP() << "the folder cannot be closed to new files here";
  orv::SetFileDialogHandler([&](TOpenDialog*, bool, AnsiString& fileName) {
    fileName = orv::Utf8ToAnsi(target);
    return true;
  });
  Click(FMain->cxButton6);
  const std::vector<char> written = ReadBytes(target);
  SetFolderImmutable(folder, false);
  EXPECT_TRUE(Boxes->Shown.empty());
  EXPECT_EQ(std::string(written.begin(), written.end()).rfind(std::string(103, '-') + "\r\n", 0), 0u);
  EXPECT_EQ(StatusText(), orv::FoundCountText(FMain->grdOrvaneDBTableView1->GetDataController()->GetRecordCount()));
}

// A file shared with others keeps what they share: its other names show the new text too, and
// its owner and group stay those it had.
TEST_F(MainWindow, TheExportKeepsTheFilesOtherNamesOwnerAndGroup) {
  TempDir temp;
  // The towns a search finds, as a user narrows them: what is checked is the file, not the count.
  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  const std::string target = temp.File("towns.txt");
  const std::string other = temp.File("also.txt");
  WriteBytes(target, {'o', 'l', 'd'});
  std::filesystem::create_hard_link(target, other);
  const std::string single = temp.File("shared.txt");
  WriteBytes(single, {'o', 'l', 'd'});
  struct stat before {};
  ASSERT_EQ(::stat(single.c_str(), &before), 0);
  const uid_t owner = before.st_uid == 4321 ? 4322 : 4321;
  if (::chown(single.c_str(), owner, owner) != 0) GTEST_SKIP() << "the file cannot be given to another owner here";
  ::chmod(single.c_str(), 0664);
  const std::string dashes = std::string(103, '-') + "\r\n";
  for (const std::string& name : {target, single}) {
    orv::SetFileDialogHandler([&](TOpenDialog*, bool, AnsiString& fileName) {
      fileName = orv::Utf8ToAnsi(name);
      return true;
    });
    Click(FMain->cxButton6);
  }
  EXPECT_TRUE(Boxes->Shown.empty());
  const std::vector<char> linked = ReadBytes(other);
  EXPECT_EQ(std::string(linked.begin(), linked.end()).rfind(dashes, 0), 0u);
  struct stat after {};
  ASSERT_EQ(::stat(single.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, owner);
  EXPECT_EQ(after.st_gid, gid_t(owner));
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  const std::vector<char> written = ReadBytes(single);
  EXPECT_EQ(std::string(written.begin(), written.end()).rfind(dashes, 0), 0u);
}

// A new file whose name is as long as the folder takes (254 bytes: 125 Cyrillic letters and
// ".txt") is written like any other, and nothing else is left beside it.
TEST_F(MainWindow, TheExportWritesANewFileWhoseNameIsAsLongAsTheFolderTakes) {
  TempDir temp;
  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  const AnsiString name = AnsiString(125, "ж"_a[0]) + ".txt";
  ASSERT_EQ(orv::AnsiToUtf8(name).size(), 254u);
  orv::SetFileDialogHandler([&](TOpenDialog*, bool, AnsiString& fileName) {
    fileName = temp.Dir() + name;
    return true;
  });
  Click(FMain->cxButton6);
  EXPECT_TRUE(Boxes->Shown.empty());
  const std::vector<char> written = ReadBytes(temp.File(orv::AnsiToUtf8(name)));
  EXPECT_EQ(std::string(written.begin(), written.end()).rfind(std::string(103, '-') + "\r\n", 0), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.File("")), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(StatusText(), orv::FoundCountText(FMain->grdOrvaneDBTableView1->GetDataController()->GetRecordCount()));
}

// The export through the save dialog itself, as a user meets it: it offers "Орване.txt" in the
// current folder and Enter writes it; the next time the file is there, the dialog asks before it
// is replaced, and "Yes" replaces it.
TEST_F(MainWindow, TheExportsSaveDialogOffersItsNameAndAsksBeforeReplacingAFile) {
  TempDir temp;
  struct Folder {
    std::filesystem::path Was = std::filesystem::current_path();
    ~Folder() { std::filesystem::current_path(Was); }
  } folder;
  std::filesystem::current_path(temp.File(""));
  PickCountryAndTown("Россия"_a, "Москва"_a);
  Click(FMain->cxButton2);
  std::vector<AnsiString> asked;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT type) {
    asked.push_back(text);
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  });
  std::vector<AnsiString> offered;
  orv::headless::SetIdleHandler([&] {
    auto* dialog = dynamic_cast<TCustomForm*>(FindControl(GetActiveWindow()));
    if (!dialog || dialog == FMain) return false;
    auto* name = dynamic_cast<TWinControl*>(dialog->FindComponent("FileNameEdit"));
    offered.push_back(name ? name->GetText() : AnsiString());
    orv::headless::PressKey(VK_RETURN);
    return true;
  });
  const std::string path = temp.File(orv::AnsiToUtf8("Орване.txt"_a));
  const std::string dashes = std::string(103, '-') + "\r\n";
  Click(FMain->cxButton6);
  std::vector<char> written = ReadBytes(path);
  EXPECT_EQ(std::string(written.begin(), written.end()).rfind(dashes, 0), 0u);
  EXPECT_TRUE(asked.empty());

  WriteBytes(path, {'o', 'l', 'd'});
  Click(FMain->cxButton6);
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(offered, (std::vector<AnsiString>{"Орване.txt"_a, "Орване.txt"_a}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(" уже существует."_a), AnsiString::npos);
  written = ReadBytes(path);
  EXPECT_EQ(std::string(written.begin(), written.end()).rfind(dashes, 0), 0u);
  EXPECT_EQ(StatusText(), orv::FoundCountText(FMain->grdOrvaneDBTableView1->GetDataController()->GetRecordCount()));
}
