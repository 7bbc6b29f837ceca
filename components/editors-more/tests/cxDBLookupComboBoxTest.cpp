#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>
#include <string>

#include "components/editors-more/cxDBEdit.h"
#include "components/editors-more/cxDBEditRepository.h"
#include "components/editors-more/cxDBLookupComboBox.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/cxImageComboBox.h"
#include "components/editors/cxTextEdit.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "memdata/RxMemDS.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/SysUtils.h"

namespace {

using edmore_test::FormTest;
using orv::test::Owned;

struct TCountry {
  int Id;
  orv::AnsiLiteral Name;
};

// Keys deliberately out of the names' order, so that a list sorted by name and one sorted by key
// differ.
const TCountry kCountries[] = {
    {7, "Россия"_a}, {33, "Франция"_a}, {49, "Германия"_a},
    {39, "Италия"_a}, {34, "Испания"_a}, {44, "Великобритания"_a},
    {1, "США"_a},     {81, "Япония"_a},  {86, "Китай"_a},
    {91, "Индия"_a},  {55, "Бразилия"_a}, {61, "Австралия"_a},
};

// The countries table: ID (the key) and NAME, in memory, with a data source.
class TCountryTable {
 public:
  TCountryTable() : FRoot(new TComponent(nullptr)) {
    Data = new TRxMemoryData(FRoot.get());
    Data->GetFieldDefs().Add("ID", ftInteger);
    Data->GetFieldDefs().Add("NAME", ftString, 30);
    Data->Open();
    for (const TCountry& c : kCountries) {
      Data->Append();
      Data->FieldByName("ID")->SetAsInteger(c.Id);
      Data->FieldByName("NAME")->SetAsString(AnsiString(c.Name));
      Data->Post();
    }
    Data->First();
    Source = new TDataSource(FRoot.get());
    Source->SetDataSet(Data);
  }
  TRxMemoryData* Data;
  TDataSource* Source;

 private:
  Owned<TComponent> FRoot;
};

AnsiString CountryName(int id) {
  for (const TCountry& c : kCountries)
    if (c.Id == id) return AnsiString(c.Name);
  return {};
}

class LookupComboBoxTest : public FormTest {
 protected:
  TcxLookupComboBox* NewCombo(TCountryTable& table) {
    auto* combo = new TcxLookupComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 160, 21);
    TcxLookupComboBoxProperties* p = combo->GetProperties();
    p->SetListSource(table.Source);
    p->SetKeyFieldNames("ID");
    p->SetListFieldNames("NAME");
    return combo;
  }
  static Variant Value(TcxCustomEdit* e) { return e->GetEditValueProperty(); }
};

class LookupGridTest : public FormTest {
 protected:
  LookupGridTest() {}
  TcxCustomLookupDBGrid* NewGrid(TCountryTable& table, Integer height) {
    auto* grid = new TcxCustomLookupDBGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetBounds(10, 10, 200, height);
    grid->SetDataSource(table.Source);
    grid->SetKeyFieldNames("ID");
    grid->CreateColumnsForFields("ID;NAME");
    return grid;
  }
  // The keys of the rows from the top row on, as the grid shows them.
  static std::vector<int> KeysFromTop(TcxCustomLookupDBGrid* grid, Integer count) {
    std::vector<int> keys;
    TcxCustomDataController* dc = grid->GetDataController();
    for (Integer r = grid->GetTopRowIndex(); r < grid->GetTopRowIndex() + count && r < dc->GetRowCount(); ++r)
      keys.push_back(dc->GetValue(dc->GetRowInfo(r).RecordIndex, 0).AsInteger());
    return keys;
  }
  static int FocusedKey(TcxCustomLookupDBGrid* grid) {
    TcxCustomDataController* dc = grid->GetDataController();
    return dc->GetValue(dc->GetFocusedRecordIndex(), 0).AsInteger();
  }
  // A click on a column header in screen coordinates.
  void ClickHeader(TcxCustomLookupDBGrid* grid, Integer column, bool shift = false, bool ctrl = false) {
    const TcxLookupGridColumnViewInfo& c = grid->GetViewInfo()->Columns.at(std::size_t(column));
    const TPoint p = grid->ClientToScreen(TPoint{(c.Bounds.Left + c.Bounds.Right) / 2, (c.Bounds.Top + c.Bounds.Bottom) / 2});
    if (shift) orv::headless::KeyDown(VK_SHIFT);
    if (ctrl) orv::headless::KeyDown(VK_CONTROL);
    orv::headless::Click(p.X, p.Y);
    if (ctrl) orv::headless::KeyUp(VK_CONTROL);
    if (shift) orv::headless::KeyUp(VK_SHIFT);
    Run();
  }
};

}  // namespace

TEST_F(LookupComboBoxTest, ShowsTheNameAndKeepsTheKey) {
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  Show();
  combo->SetEditValueProperty(Variant(33));
  Run();
  EXPECT_EQ(combo->GetText(), CountryName(33));
  EXPECT_EQ(Value(combo).AsInteger(), 33);
  // Every key shows its own country's name.
  for (const TCountry& c : kCountries) {
    combo->SetEditValueProperty(Variant(c.Id));
    EXPECT_EQ(combo->GetText(), AnsiString(c.Name)) << c.Id;
  }
  combo->SetEditValueProperty(Variant(12345));
  EXPECT_EQ(combo->GetText(), "") << "a key that no record has shows nothing";
  combo->SetEditValueProperty(Null());
  EXPECT_EQ(combo->GetText(), "");
}

TEST_F(LookupComboBoxTest, AStringKeyShowsTheNameOfItsRecord) {
  // Keys that are texts themselves, and no list text.
  Owned<TComponent> root(new TComponent(nullptr));
  auto* data = new TRxMemoryData(root.get());
  data->GetFieldDefs().Add("CODE", ftString, 4);
  data->GetFieldDefs().Add("NAME", ftString, 30);
  data->Open();
  const char* const codes[] = {"RU", "FR", "DE"};
  for (int i = 0; i < 3; ++i) {
    data->Append();
    data->FieldByName("CODE")->SetAsString(codes[i]);
    data->FieldByName("NAME")->SetAsString(AnsiString(kCountries[i].Name));
    data->Post();
  }
  auto* source = new TDataSource(root.get());
  source->SetDataSet(data);
  auto* combo = new TcxLookupComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 160, 21);
  combo->GetProperties()->SetListSource(source);
  combo->GetProperties()->SetKeyFieldNames("CODE");
  combo->GetProperties()->SetListFieldNames("NAME");
  Show();
  for (int i = 0; i < 3; ++i) {
    combo->SetEditValueProperty(Variant(AnsiString(codes[i])));
    EXPECT_EQ(combo->GetText(), AnsiString(kCountries[i].Name)) << codes[i];
    EXPECT_EQ(VarToStr(Value(combo)), codes[i]);
  }
  // Focused, the key's name is what the user edits.
  combo->SetFocus();
  Run();
  combo->SetEditValueProperty(Variant(AnsiString("FR")));
  EXPECT_EQ(combo->GetText(), AnsiString(kCountries[1].Name));
}

TEST_F(LookupComboBoxTest, TypingANameFindsItsKey) {
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  Show();
  combo->SetFocus();
  Run();
  orv::headless::TypeText("Ит"_a);
  Run();
  EXPECT_EQ(combo->GetText(), CountryName(39)) << "completed from the list";
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(combo->HasOpenPopup());
  combo->PostEditValue();
  EXPECT_EQ(Value(combo).AsInteger(), 39) << "the value is the key, not the name";
  // A text that matches no record leaves the empty key.
  Variant value;
  combo->DisplayValueToEditValue(Variant("Атлантида"_a), value, true);
  EXPECT_TRUE(VarIsNull(value));
  combo->DisplayValueToEditValue(Variant(CountryName(81)), value, true);
  EXPECT_EQ(value.AsInteger(), 81);
}

TEST_F(LookupComboBoxTest, ChoosingInTheListTakesTheRowKey) {
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  Show();
  combo->SetEditValueProperty(Variant(7));
  combo->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN, false, false, true);  // Alt+Down opens the list
  Run();
  ASSERT_TRUE(combo->HasOpenPopup());
  TcxCustomLookupGrid* grid = combo->GetProperties()->GetGrid();
  EXPECT_TRUE(grid->GetPopupMode());
  EXPECT_EQ(grid->GetParent(), combo->GetPopupWindow()) << "the list shows in the popup";
  TcxCustomDataController* dc = grid->GetDataController();
  EXPECT_EQ(dc->GetRecordID(dc->GetFocusedRecordIndex()).AsInteger(), 7) << "the list opens on the current key";
  orv::headless::PressKey(VK_DOWN);
  Run();
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(combo->HasOpenPopup());
  EXPECT_EQ(Value(combo).AsInteger(), 33) << "the next row's key";
  EXPECT_EQ(combo->GetText(), CountryName(33));
}

// In grid mode the list holds only a few countries around the table's current one: a key is
// looked for among them and, when they do not hold it, in the table itself. The list follows the
// table's cursor: a key no country has leaves it on the country the table stands on.
TEST_F(LookupComboBoxTest, InGridModeTheListOpensOnTheCountryOfTheKeyOrStaysOnTheTablesCountry) {
  TCountryTable table;
  // More countries than the list's buffer holds, after the twelve.
  for (int id = 1001; id <= 1150; ++id) {
    table.Data->Append();
    table.Data->FieldByName("ID")->SetAsInteger(id);
    table.Data->FieldByName("NAME")->SetAsString("Страна "_a + IntToStr(id));
    table.Data->Post();
  }
  table.Data->First();
  TcxLookupComboBox* combo = NewCombo(table);
  combo->GetProperties()->SetGridMode(true);
  combo->GetProperties()->SetDropDownRows(4);
  Show();
  combo->SetFocus();
  Run();
  TcxCustomDataController* dc = combo->GetProperties()->GetGrid()->GetDataController();
  ASSERT_TRUE(dc->IsGridMode());
  ASSERT_LT(dc->GetRecordCount(), 140) << "the last countries lie outside the list's buffer";
  auto openOn = [&](const Variant& key) {
    combo->SetEditValueProperty(key);
    Run();
    orv::headless::PressKey(VK_DOWN, false, false, true);
    Run();
    EXPECT_TRUE(combo->HasOpenPopup());
    const Integer row = dc->GetFocusedRowIndex();
    const Integer itemIndex = combo->GetItemIndex();
    const Variant focused = row == -1 ? Null() : dc->GetRecordID(dc->GetRowInfo(row).RecordIndex);
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    return std::pair<Variant, Integer>(focused, itemIndex);
  };
  // In the list's first rows, then far past them, back, and then one no country has.
  for (int id : {33, 1140, 91, 1002}) {
    SCOPED_TRACE(id);
    const auto [focused, itemIndex] = openOn(Variant(id));
    ASSERT_FALSE(VarIsNull(focused));
    EXPECT_EQ(focused.AsInteger(), id);
    EXPECT_NE(itemIndex, -1);
  }
  const auto [focused, itemIndex] = openOn(Variant(999));
  ASSERT_FALSE(VarIsNull(focused));
  EXPECT_EQ(focused.AsInteger(), 1002) << "the country the table still stands on";
  EXPECT_EQ(table.Data->FieldByName("ID")->GetAsInteger(), 1002);
  EXPECT_EQ(itemIndex, -1) << "the combo shows no country";
}

TEST_F(LookupComboBoxTest, TypingWithTheListOpenNarrowsItToTheMatchingNames) {
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  combo->GetProperties()->SetIncrementalFiltering(true);
  Show();
  combo->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(combo->HasOpenPopup());
  TcxCustomDataController* dc = combo->GetProperties()->GetGrid()->GetDataController();
  EXPECT_EQ(dc->GetRowCount(), Integer(std::size(kCountries)));
  orv::headless::TypeText("И"_a);  // Италия, Испания, Индия
  Run();
  EXPECT_EQ(dc->GetRowCount(), 3);
  orv::headless::TypeText("с"_a);
  Run();
  ASSERT_EQ(dc->GetRowCount(), 1);
  EXPECT_EQ(combo->GetText(), CountryName(34));
  orv::headless::PressKey(VK_RETURN);
  Run();
  combo->PostEditValue();
  EXPECT_EQ(Value(combo).AsInteger(), 34);
}

TEST(LookupComboBoxProperties, ListFieldsAndKeys) {
  TCountryTable table;
  Owned<TcxLookupComboBoxProperties> p(new TcxLookupComboBoxProperties(nullptr));
  EXPECT_EQ(p->GetEffectiveListFieldIndex(), -1) << "no columns, no list field";
  EXPECT_EQ(p->GetKeyDisplayText(Variant(7)), "");
  p->SetListSource(table.Source);
  p->SetKeyFieldNames("ID");
  p->SetListFieldNames("ID;NAME");
  EXPECT_EQ(p->GetListFieldNames(), "ID;NAME");
  EXPECT_EQ(p->GetListColumns()->GetCount(), 2);
  p->SetListFieldIndex(5);
  EXPECT_EQ(p->GetListFieldIndex(), 1) << "limited to the columns";
  p->SetListFieldIndex(-3);
  EXPECT_EQ(p->GetListFieldIndex(), 0);
  EXPECT_EQ(p->GetKeyDisplayText(Variant(44)), "44");
  p->SetListFieldIndex(1);
  EXPECT_EQ(p->GetKeyDisplayText(Variant(44)), CountryName(44));
  EXPECT_TRUE(VarIsNull(p->GetEmptyKey()));
  p->SetKeyFieldNames("ID;NAME");
  const Variant empty = p->GetEmptyKey();
  ASSERT_TRUE(VarIsArray(empty)) << "a compound key's empty key holds one Null per field";
  EXPECT_EQ(VarArrayHighBound(empty, 1) - VarArrayLowBound(empty, 1) + 1, 2);
  EXPECT_TRUE(VarIsNull(empty.GetElement(0)));
  EXPECT_TRUE(VarIsNull(empty.GetElement(1)));
}

namespace {

// Towns whose country name is a lookup field into the countries table, as a grid column binds
// its lookup editor: the host's provider names the field and the properties are told.
struct TTownsWithCountry {
  explicit TTownsWithCountry(TCountryTable& countries) : Root(new TComponent(nullptr)) {
    Data = new TRxMemoryData(Root.get());
    Data->GetFieldDefs().Add("TOWN", ftInteger);
    Data->GetFieldDefs().Add("COUNTRY", ftInteger);
    for (Integer i = 0; i < Data->GetFieldDefs().GetCount(); ++i) Data->GetFieldDefs()[i]->CreateField(Root.get());
    Country = new TStringField(Root.get());
    Country->SetFieldName("COUNTRYNAME");
    Country->SetFieldKind(fkLookup);
    Country->SetLookupDataSet(countries.Data);
    Country->SetKeyFields("COUNTRY");
    Country->SetLookupKeyFields("ID");
    Country->SetLookupResultField("NAME");
    Country->SetSize(30);
    Country->SetDataSet(Data);
    Data->Open();
    Source = new TDataSource(Root.get());
    Source->SetDataSet(Data);
    Provider.reset(new TcxCustomDBEditDefaultValuesProvider(nullptr));
    Provider->SetDataSource(Source);
  }
  void Bind(TcxCustomEditProperties* p, TField* field) {
    Provider->SetField(field);
    p->BeginUpdate();
    p->SetDefaultValuesProvider(Provider.get());
    p->EndUpdate(false);
    p->Changed();
  }
  Owned<TComponent> Root;
  TRxMemoryData* Data;
  TStringField* Country;
  TDataSource* Source;
  Owned<TcxCustomDBEditDefaultValuesProvider> Provider;
};

}  // namespace

// A list bound to a lookup field takes the field's definition: its table, key and result column,
// whatever list fields the properties named before; those settings are then the field's alone.
TEST(LookupComboBoxProperties, ALookupFieldDefinesTheListAndItsNamesShow) {
  TCountryTable countries;
  TTownsWithCountry towns(countries);
  Owned<TcxLookupComboBoxProperties> p(new TcxLookupComboBoxProperties(nullptr));
  p->SetListFieldNames("ID");
  towns.Bind(p.get(), towns.Country);
  EXPECT_EQ(p->GetListFieldNames(), "NAME");
  EXPECT_EQ(p->GetKeyFieldNames(), "ID");
  EXPECT_EQ(p->GetListFieldIndex(), 0);
  EXPECT_EQ(p->GetKeyDisplayText(Variant(33)), CountryName(33));
  EXPECT_EQ(p->GetListSource(), nullptr);
  // The result column stays at the front of other list fields.
  p->SetListFieldNames("ID");
  EXPECT_EQ(p->GetListFieldNames(), "NAME;ID");
  EXPECT_EQ(p->GetKeyDisplayText(Variant(49)), CountryName(49));
  const auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.GetMessage();
    }
    return AnsiString();
  };
  EXPECT_EQ(message([&] { p->SetListSource(countries.Source); }), "Property already defined by lookup field");
  EXPECT_EQ(message([&] { p->SetKeyFieldNames("NAME"); }), "Property already defined by lookup field");
  EXPECT_EQ(message([&] { p->SetListFieldIndex(1); }), "Property already defined by lookup field");
  EXPECT_EQ(p->GetValueExchangeMode(true), 2);
  EXPECT_EQ(p->GetValueExchangeMode(false), 1);
}

// A list on the very table being edited is refused, whether its source is given before or after
// the editor is bound to a field of that table.
TEST(LookupComboBoxProperties, AListOnTheEditedTableIsRefused) {
  TCountryTable countries;
  TTownsWithCountry towns(countries);
  const char* circular = "Circular datalinks are not allowed";
  Owned<TcxLookupComboBoxProperties> after(new TcxLookupComboBoxProperties(nullptr));
  towns.Bind(after.get(), towns.Data->FieldByName("COUNTRY"));
  try {
    after->SetListSource(towns.Source);
    ADD_FAILURE() << "a source on the edited table is taken";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), circular);
  }
  Owned<TcxLookupComboBoxProperties> before(new TcxLookupComboBoxProperties(nullptr));
  before->SetListSource(towns.Source);
  before->SetKeyFieldNames("TOWN");
  try {
    towns.Bind(before.get(), towns.Data->FieldByName("COUNTRY"));
    ADD_FAILURE() << "binding to the list's own table is taken";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), circular);
  }
  before->SetDefaultValuesProvider(nullptr);
}

TEST(LookupComboBoxProperties, GridModeFindsTextsInTheDatasetAndCachesKeyTexts) {
  TCountryTable table;
  Owned<TcxLookupComboBoxProperties> p(new TcxLookupComboBoxProperties(nullptr));
  p->SetListSource(table.Source);
  p->SetKeyFieldNames("ID");
  p->SetListFieldNames("NAME");
  p->SetGridMode(true);
  ASSERT_TRUE(p->GetGridMode());
  EXPECT_EQ(p->GetKeyDisplayText(Variant(49)), CountryName(49));
  EXPECT_EQ(p->GetKeyDisplayText(Variant(999)), "");
  EXPECT_EQ(p->GetLookupList()->GetCount(), 2) << "both answers are kept, the empty one too";
  p->SetCaseSensitiveSearch(false);
  EXPECT_NE(p->FindRecordIndexByText(0, "германия"_a, false), -1) << "letter case ignored";
  p->SetCaseSensitiveSearch(true);
  EXPECT_EQ(p->FindRecordIndexByText(0, "германия"_a, false), -1);
  EXPECT_NE(p->FindRecordIndexByText(0, "Герм"_a, true), -1) << "a prefix";
}

TEST_F(LookupGridTest, HeaderClicksSortByTheColumn) {
  TCountryTable table;
  TcxCustomLookupDBGrid* grid = NewGrid(table, 400);
  Show();
  Run();
  const Integer n = Integer(std::size(kCountries));
  ASSERT_EQ(grid->GetRowCount(), n);
  ClickHeader(grid, 0);
  EXPECT_EQ(grid->GetDBColumns()->GetColumn(0)->GetSortOrder(), soAscending);
  std::vector<int> keys = KeysFromTop(grid, n);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << "ascending keys";
  ClickHeader(grid, 0);
  EXPECT_EQ(grid->GetDBColumns()->GetColumn(0)->GetSortOrder(), soDescending);
  keys = KeysFromTop(grid, n);
  EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend())) << "descending keys";
  ClickHeader(grid, 1, true);
  EXPECT_EQ(grid->GetDBColumns()->GetColumn(0)->GetSortOrder(), soDescending) << "Shift adds a second order";
  EXPECT_EQ(grid->GetDBColumns()->GetColumn(1)->GetSortOrder(), soAscending);
  ClickHeader(grid, 1);
  EXPECT_EQ(grid->GetDBColumns()->GetColumn(0)->GetSortOrder(), soNone) << "without Shift the others are cleared";
  ClickHeader(grid, 1, false, true);
  EXPECT_EQ(grid->GetDBColumns()->GetColumn(1)->GetSortOrder(), soNone) << "Ctrl removes the order";
  grid->GetDBColumns()->GetColumn(0)->SetSorting(false);
  ClickHeader(grid, 0);
  EXPECT_EQ(grid->GetDBColumns()->GetColumn(0)->GetSortOrder(), soNone) << "a column that may not sort";
}

TEST_F(LookupGridTest, KeysScrollThroughTheRowsSortedByKey) {
  TCountryTable table;
  TcxCustomLookupDBGrid* grid = NewGrid(table, 120);
  Show();
  Run();
  grid->GetDBColumns()->GetColumn(0)->SetSortOrder(soAscending);
  grid->SetFocus();
  Run();
  const Integer visible = grid->GetViewInfo()->VisibleRowCount;
  ASSERT_GT(visible, 1);
  ASSERT_LT(visible, grid->GetRowCount()) << "the fixture must need scrolling";
  std::vector<int> sorted;
  for (const TCountry& c : kCountries) sorted.push_back(c.Id);
  std::sort(sorted.begin(), sorted.end());
  grid->SetFocusedRowIndex(0);
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(FocusedKey(grid), sorted[1]);
  orv::headless::PressKey(VK_UP);
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(FocusedKey(grid), sorted[0]) << "Up at the first row stays there";
  orv::headless::PressKey(VK_NEXT);
  Run();
  EXPECT_EQ(FocusedKey(grid), sorted[std::size_t(visible - 1)]) << "PageDown: the last visible row";
  EXPECT_EQ(grid->GetTopRowIndex(), 0);
  orv::headless::PressKey(VK_NEXT);
  Run();
  EXPECT_EQ(grid->GetTopRowIndex(), visible - 1) << "a second PageDown scrolls a page";
  EXPECT_EQ(KeysFromTop(grid, 1).front(), sorted[std::size_t(visible - 1)]);
  orv::headless::PressKey(VK_END, false, true);
  Run();
  EXPECT_EQ(FocusedKey(grid), sorted.back());
  EXPECT_EQ(grid->GetTopRowIndex(), grid->GetRowCount() - visible) << "the last page is full";
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(FocusedKey(grid), sorted.back()) << "Down at the last row stays there";
  orv::headless::PressKey(VK_HOME, false, true);
  Run();
  EXPECT_EQ(FocusedKey(grid), sorted.front());
  EXPECT_EQ(grid->GetTopRowIndex(), 0);
  grid->SetTopRowIndex(grid->GetRowCount() - 1);
  EXPECT_EQ(grid->GetTopRowIndex(), grid->GetRowCount() - visible) << "a top row past the last page is corrected";
}

TEST_F(LookupGridTest, LayoutFitsColumnsAndSnapsHeights) {
  TCountryTable table;
  TcxCustomLookupDBGrid* grid = NewGrid(table, 400);
  grid->SetWidth(300);
  Show();
  Run();
  TcxLookupGridViewInfo* vi = grid->GetViewInfo();
  ASSERT_EQ(vi->Columns.size(), 2u);
  EXPECT_EQ(vi->Columns.back().Bounds.Right, grid->GetClientBounds().Right) << "the columns fill the width";
  EXPECT_TRUE(vi->EmptyAreaRight.Right <= vi->EmptyAreaRight.Left);
  EXPECT_FALSE(vi->EmptyAreaBottom.Bottom <= vi->EmptyAreaBottom.Top) << "twelve rows leave room below";
  const Integer header = grid->GetHeaderHeight();
  const Integer row = grid->GetRowHeight();
  EXPECT_EQ(grid->GetListHeightForRows(3), header + 3 * row);
  EXPECT_EQ(grid->SnapListHeight(header + 3 * row + row / 2), header + 3 * row);
  EXPECT_EQ(grid->SnapListHeight(0), header + row) << "at least one row";
  grid->GetOptions()->SetShowHeader(false);
  EXPECT_EQ(grid->GetHeaderHeight(), 0);
  EXPECT_EQ(vi->HeaderArea.Bottom, vi->HeaderArea.Top);
  EXPECT_EQ(vi->Rows.front().Bounds.Top, grid->GetClientBounds().Top) << "rows start at the top";
  grid->GetOptions()->SetGridLines(TcxLookupGridLines::glNone);
  EXPECT_EQ(vi->Rows.front().Bounds.Bottom - vi->Rows.front().Bounds.Top, vi->RowMinHeight);
}

TEST_F(LookupGridTest, ReleasingTheMouseOnARowClosesUpAccepted) {
  TCountryTable table;
  TcxCustomLookupDBGrid* grid = NewGrid(table, 300);
  std::vector<bool> closeUps;
  struct TSink {
    std::vector<bool>* Log;
    void CloseUp(TObject*, Boolean accept) { Log->push_back(accept); }
  } sink{&closeUps};
  grid->SetOnCloseUp(TcxLookupGridCloseUpEvent(&sink, &TSink::CloseUp));
  Show();
  Run();
  const TcxLookupGridRowViewInfo& second = grid->GetViewInfo()->Rows.at(1);
  TPoint p = grid->ClientToScreen(TPoint{second.Bounds.Left + 5, second.Bounds.Top + 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  ASSERT_EQ(closeUps.size(), 1u);
  EXPECT_TRUE(closeUps[0]);
  EXPECT_EQ(grid->GetFocusedRowIndex(), 1);
  const TcxLookupGridColumnViewInfo& header = grid->GetViewInfo()->Columns.at(0);
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  const TPoint h = grid->ClientToScreen(TPoint{header.Bounds.Left + 5, header.Bounds.Top + 2});
  orv::headless::MouseMove(h.X, h.Y);
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(closeUps.size(), 2u);
  EXPECT_FALSE(closeUps[1]) << "released on the header";
}

// The cells are drawn by each column's editor: a column whose repository item is an image combo
// box shows the descriptions of its keys, not the keys, and the selected row the selection colours.
TEST_F(LookupGridTest, CellsAreDrawnByTheirColumnsEditors) {
  TCountryTable table;
  Form->SetBounds(100, 100, 220, 140);
  TcxCustomLookupDBGrid* grid = NewGrid(table, 120);
  grid->SetBounds(0, 0, 220, 140);
  grid->GetFont()->SetName(orv::kTestFontFace);
  grid->GetFont()->SetHeight(-11);
  Owned<TcxEditRepositoryImageComboBoxItem> codes(new TcxEditRepositoryImageComboBoxItem(nullptr));
  struct TCode {
    int Id;
    const char* Code;
  };
  const TCode kCodes[] = {{7, "RU"}, {33, "FR"}, {49, "DE"}, {39, "IT"}};
  for (const TCode& c : kCodes) {
    TcxImageComboBoxItem* item = codes->GetItemProperties()->GetItems()->Add();
    item->SetValue(Variant(c.Id));
    item->SetDescription(c.Code);
  }
  grid->GetDBColumns()->GetColumn(0)->SetRepositoryItem(codes.get());
  grid->GetDBColumns()->GetColumn(0)->SetWidth(50);
  Show();
  grid->SetFocusedRowIndex(1);
  grid->GetDataController()->ChangeRowSelection(1, true);
  Run();
  TcxLookupGridViewInfo* vi = grid->GetViewInfo();
  ASSERT_GE(vi->Rows.size(), 4u);
  const char* const shown[] = {"RU", "FR", "DE", "IT"};
  for (std::size_t r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(vi->Rows[r].Cells.size(), 2u);
    auto* code = dynamic_cast<TcxCustomTextEditViewInfo*>(vi->Rows[r].Cells[0].EditViewInfo.get());
    auto* name = dynamic_cast<TcxCustomTextEditViewInfo*>(vi->Rows[r].Cells[1].EditViewInfo.get());
    ASSERT_TRUE(code && name);
    EXPECT_TRUE(dynamic_cast<TcxImageComboBoxViewInfo*>(code)) << "the column's own editor";
    EXPECT_EQ(code->ShownText, shown[r]);
    EXPECT_EQ(name->ShownText, CountryName(kCountries[r].Id));
  }
  const TColor selection = grid->GetGridPainter()->LFPainter->DefaultSelectionColor();
  EXPECT_EQ(vi->Rows[1].Cells[1].EditViewInfo->BackgroundColor, selection) << "the selected focused row";
  EXPECT_EQ(vi->Rows[0].Cells[1].EditViewInfo->BackgroundColor, grid->GetColor());
  ExpectGolden(Form.get(), "lookupgrid-cells");
}

TEST_F(LookupComboBoxTest, ArrowAndPageKeysStepAClosedComboThroughItsList) {
  // The list holds the countries in the table's order; the keys move the editor's record without
  // opening the list.
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  Show();
  combo->SetEditValueProperty(Variant(7));
  combo->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_FALSE(combo->HasOpenPopup());
  EXPECT_EQ(combo->GetText(), CountryName(33)) << "Down: the next record";
  orv::headless::PressKey(VK_UP);
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(combo->GetText(), CountryName(7)) << "Up stops at the first record";
  const Integer rows = combo->GetProperties()->GetDropDownRows();
  ASSERT_LT(rows, Integer(std::size(kCountries)));
  orv::headless::PressKey(VK_NEXT);
  Run();
  EXPECT_EQ(combo->GetText(), AnsiString(kCountries[rows].Name)) << "PageDown: as many records as the list shows";
  combo->PostEditValue();
  EXPECT_EQ(Value(combo).AsInteger(), kCountries[rows].Id);
  // With no value yet, Up and Down both start at the first record.
  for (Word key : {Word(VK_UP), Word(VK_DOWN)}) {
    TcxLookupComboBox* empty = NewCombo(table);
    empty->SetTop(40);
    empty->SetFocus();
    Run();
    orv::headless::PressKey(key);
    Run();
    EXPECT_EQ(empty->GetText(), CountryName(7)) << key;
    empty->Free();
  }
}

TEST_F(LookupGridTest, DraggingOutsideTheRowsScrollsOneRowPerTick) {
  // The button pressed on a row and held: below the rows every 50 ms tick brings the next row
  // into view and focuses it, above them the previous one; no row is skipped.
  TCountryTable table;
  TcxCustomLookupDBGrid* grid = NewGrid(table, 100);
  Show();
  Run();
  TcxLookupGridViewInfo* vi = grid->GetViewInfo();
  const Integer visible = vi->VisibleRowCount;
  ASSERT_GT(visible, 1);
  ASSERT_LT(visible + 3, grid->GetRowCount()) << "the fixture must leave rows to scroll to";
  const TRect first = vi->Rows.front().Bounds;
  const TPoint press = grid->ClientToScreen(TPoint{50, (first.Top + first.Bottom) / 2});
  orv::headless::MouseMove(press.X, press.Y);
  orv::headless::MouseDown(0);
  Run();
  const TPoint below = grid->ClientToScreen(TPoint{50, vi->VisibleRowsArea.Bottom + 5});
  orv::headless::MouseMove(below.X, below.Y);
  Run();
  for (Integer tick = 1; tick <= 3; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
    EXPECT_EQ(grid->GetTopRowIndex(), tick) << tick;
    EXPECT_EQ(grid->GetFocusedRowIndex(), tick + visible - 1) << tick;
  }
  const TPoint above = grid->ClientToScreen(TPoint{50, vi->VisibleRowsArea.Top - 5});
  orv::headless::MouseMove(above.X, above.Y);
  Run();
  for (Integer tick = 1; tick <= 2; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
    EXPECT_EQ(grid->GetTopRowIndex(), 3 - tick) << tick;
    EXPECT_EQ(grid->GetFocusedRowIndex(), 3 - tick) << tick;
  }
  orv::headless::MouseUp(0);
  Run();
}

// A list closed while the button pressed in it is still held ends that press: its auto-scroll
// stops, so neither the hidden list nor the list opened again moves by itself, and a header click
// in the list opened again only sorts, as the earlier press is no longer taken for one ended there.
TEST_F(LookupComboBoxTest, ClosingTheListDuringAPressInItEndsThePress) {
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  combo->SetEditValueProperty(Variant(7));
  Show();
  combo->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(combo->HasOpenPopup());
  TcxCustomLookupGrid* grid = combo->GetProperties()->GetGrid();
  TcxLookupGridViewInfo* vi = grid->GetViewInfo();
  const TRect first = vi->Rows.front().Bounds;
  const TPoint press = grid->ClientToScreen(TPoint{50, (first.Top + first.Bottom) / 2});
  orv::headless::MouseMove(press.X, press.Y);
  orv::headless::MouseDown(0);
  Run();
  const TPoint below = grid->ClientToScreen(TPoint{50, vi->VisibleRowsArea.Bottom + 5});
  orv::headless::MouseMove(below.X, below.Y);
  Run();
  orv::headless::AdvanceTime(50);
  Run();
  ASSERT_EQ(grid->GetTopRowIndex(), 1) << "the drag below the rows scrolls";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(combo->HasOpenPopup());
  const Integer focusedRow = grid->GetFocusedRowIndex();
  for (int tick = 0; tick < 3; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
  }
  EXPECT_EQ(grid->GetFocusedRowIndex(), focusedRow) << "the hidden list stays where it was";
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(Value(combo).AsInteger(), 7);

  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(combo->HasOpenPopup());
  const Integer top = grid->GetTopRowIndex();
  for (int tick = 0; tick < 3; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
  }
  EXPECT_EQ(grid->GetTopRowIndex(), top) << "the list opened again does not scroll by itself";
  const TcxLookupGridColumnViewInfo& header = vi->Columns.at(0);
  const TPoint h = grid->ClientToScreen(
      TPoint{(header.Bounds.Left + header.Bounds.Right) / 2, (header.Bounds.Top + header.Bounds.Bottom) / 2});
  orv::headless::Click(h.X, h.Y);
  Run();
  EXPECT_EQ(grid->GetColumns()->GetColumn(0)->GetSortOrder(), soAscending);
  EXPECT_TRUE(combo->HasOpenPopup()) << "a header click only sorts";
  EXPECT_EQ(Value(combo).AsInteger(), 7);
}

// A list the user sized with the popup's grip keeps that size while typing narrows it; once the
// popup is open again with the size kept, typing makes it forget that size and fit the matching
// rows. Either way the rows stay in view.
TEST_F(LookupComboBoxTest, TypingIntoAUserSizedListKeepsItsRowsInView) {
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  combo->GetProperties()->SetDropDownSizeable(true);
  Show();
  combo->SetFocus();
  Run();
  auto open = [&] {
    orv::headless::PressKey(VK_DOWN, false, false, true);
    Run();
    ASSERT_TRUE(combo->HasOpenPopup());
  };
  auto close = [&] {
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    ASSERT_FALSE(combo->HasOpenPopup());
  };
  open();
  TcxCustomLookupDBGrid* grid = combo->GetProperties()->GetGrid();
  const Integer row = grid->GetRowHeight();
  const Integer header = grid->GetListHeightForRows(0);
  ASSERT_EQ(grid->GetClientHeight(), header + 8 * row);
  // Two and a half rows shorter by the grip: two whole rows less.
  TcxCustomEditPopupWindow* popup = combo->GetPopupWindow();
  const TRect grip = popup->GetPopupViewInfo()->GripHitRect;
  const TPoint start = popup->ClientToScreen(TPoint{(grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2});
  orv::headless::MouseMove(start.X, start.Y);
  Run();
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(start.X, start.Y - row * 5 / 2);
  Run();
  orv::headless::MouseUp();
  Run();
  const Integer sized = grid->GetClientHeight();
  ASSERT_EQ(sized, header + 5 * row);

  orv::headless::TypeText("И"_a);  // Италия, Испания, Индия
  Run();
  ASSERT_EQ(grid->GetDataController()->GetRowCount(), 3);
  EXPECT_EQ(grid->GetClientHeight(), sized) << "sized while open, the popup keeps the user's size";
  EXPECT_EQ(grid->GetViewInfo()->VisibleRowCount, 3);
  close();

  combo->SetEditValue(Variant());
  open();
  EXPECT_EQ(grid->GetClientHeight(), sized) << "the user's size is kept for the next opening";
  orv::headless::TypeText("И"_a);
  Run();
  ASSERT_EQ(grid->GetDataController()->GetRowCount(), 3);
  EXPECT_EQ(grid->GetClientHeight(), header + 3 * row) << "the kept size is forgotten: the list fits its rows";
  EXPECT_EQ(grid->GetViewInfo()->VisibleRowCount, 3);
  close();

  combo->SetEditValue(Variant());
  open();
  EXPECT_EQ(grid->GetClientHeight(), header + 8 * row) << "and opens as high as its rows again";
  close();
}

// A form description may hold a lookup combo box repository item: it is made by its class name
// and takes its properties.
TEST(LookupComboBoxRepositoryItem, IsReadFromAFormDescription) {
  Owned<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  orv::ReadComponentFromText(repository.get(),
                             "object Repository: TcxEditRepository\n"
                             "  object LookupItem: TcxEditRepositoryLookupComboBoxItem\n"
                             "    Properties.DropDownRows = 5\n"
                             "  end\n"
                             "end\n");
  ASSERT_EQ(repository->GetCount(), 1);
  auto* item = dynamic_cast<TcxEditRepositoryLookupComboBoxItem*>(repository->GetItem(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemProperties()->GetDropDownRows(), 5);
}

// In grid mode the list holds only a buffer of the table's countries, and its scroll bar stands
// for the table's record number: the thumb follows every step of the keys, also within the rows
// the list already shows.
TEST_F(LookupGridTest, InGridModeTheScrollBarFollowsTheTablesRecord) {
  TCountryTable table;
  for (int id = 1001; id <= 1150; ++id) {
    table.Data->Append();
    table.Data->FieldByName("ID")->SetAsInteger(id);
    table.Data->FieldByName("NAME")->SetAsString("Страна "_a + IntToStr(id));
    table.Data->Post();
  }
  table.Data->First();
  TcxCustomLookupDBGrid* grid = NewGrid(table, 120);
  grid->GetDBDataController()->GetDataModeController()->SetGridMode(true);
  Show();
  grid->SetFocus();
  Run();
  ASSERT_TRUE(grid->GetDataController()->IsGridMode());
  ASSERT_TRUE(grid->GetDBDataController()->IsDataSetSequenced());
  TcxControlScrollBar* bar = grid->GetVScrollBar();
  const Integer visible = grid->GetViewInfo()->VisibleRowCount;
  ASSERT_GT(visible, 2);
  EXPECT_EQ(bar->GetMax(), table.Data->GetRecordCount() + visible - 2);
  EXPECT_EQ(bar->GetPosition(), 0);
  for (int step = 1; step <= visible + 1; ++step) {
    SCOPED_TRACE(step);
    orv::headless::PressKey(VK_DOWN);
    Run();
    ASSERT_EQ(table.Data->GetRecNo(), step + 1);
    EXPECT_EQ(bar->GetPosition(), table.Data->GetRecNo() - 1);
  }
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(bar->GetPosition(), table.Data->GetRecNo() - 1);
  orv::headless::PressKey(VK_END, false, true);
  Run();
  EXPECT_EQ(table.Data->GetRecNo(), table.Data->GetRecordCount());
  EXPECT_EQ(bar->GetPosition(), table.Data->GetRecNo() - 1);
}

// A lookup combo box in grid mode finds the text of its key in the countries table itself. The
// program, or another control, works in that table meanwhile: the record it goes to stays its
// current one, its edit is not ended, and the combo box shows the new name once it is posted.
TEST_F(LookupComboBoxTest, InGridModeTheProgramsRecordAndEditInTheListsTableStay) {
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  combo->GetProperties()->SetGridMode(true);
  Show();
  combo->SetEditValueProperty(Variant(49));
  Run();
  ASSERT_EQ(combo->GetText(), CountryName(49));
  struct TCase {
    int Id;
    orv::AnsiLiteral Name;
  };
  // Another country than the combo box shows, then the one it shows.
  for (const TCase& c : {TCase{33, "Франция и Монако"_a}, TCase{49, "ФРГ"_a}}) {
    SCOPED_TRACE(c.Id);
    ASSERT_TRUE(table.Data->Locate("ID", Variant(c.Id), TLocateOptions()));
    table.Data->Edit();
    ASSERT_EQ(table.Data->GetState(), dsEdit) << "the edit is not ended by the combo box";
    ASSERT_EQ(table.Data->FieldByName("ID")->GetAsInteger(), c.Id) << "the cursor stays on the record";
    table.Data->FieldByName("NAME")->SetAsString(AnsiString(c.Name));
    EXPECT_EQ(table.Data->GetState(), dsEdit);
    EXPECT_EQ(table.Data->FieldByName("ID")->GetAsInteger(), c.Id);
    table.Data->Post();
    Run();
    ASSERT_TRUE(table.Data->Locate("ID", Variant(c.Id), TLocateOptions()));
    EXPECT_EQ(table.Data->FieldByName("NAME")->GetAsString(), AnsiString(c.Name)) << "the new name is kept";
  }
  EXPECT_EQ(combo->GetText(), AnsiString("ФРГ"_a)) << "the posted name of the combo box's country";
  EXPECT_EQ(Value(combo).AsInteger(), 49);
}

// A lookup combo box with an edit mask, read from a form description, keeps the key written in
// it, and shows the key's name as it does when the program sets that key: the name fitted into
// the mask is no name of the list, so taken back as a typed text it found no key.
TEST(LookupComboBoxStreaming, AMaskedComboReadFromADescriptionKeepsItsKey) {
  for (const char* mask : {"ccccccccccccccc", ">ccccccccccccccc", "C-CCCCCCCCCCCCC"}) {
    Owned<TForm> form(new TForm(nullptr));
    auto* data = new TRxMemoryData(form.get());
    data->SetName("Countries");
    data->GetFieldDefs().Add("ID", ftInteger);
    data->GetFieldDefs().Add("NAME", ftString, 30);
    data->Open();
    for (const TCountry& c : kCountries) {
      data->Append();
      data->FieldByName("ID")->SetAsInteger(c.Id);
      data->FieldByName("NAME")->SetAsString(AnsiString(c.Name));
      data->Post();
    }
    data->First();
    auto* source = new TDataSource(form.get());
    source->SetName("CountriesSource");
    source->SetDataSet(data);
    orv::ReadComponentFromText(form.get(), std::string("object CountryForm: TForm\n"
                                                       "  object Country: TcxLookupComboBox\n"
                                                       "    Properties.EditMask = '") +
                                               mask +
                                               "'\n"
                                               "    Properties.KeyFieldNames = 'ID'\n"
                                               "    Properties.ListFieldNames = 'NAME'\n"
                                               "    Properties.ListSource = CountriesSource\n"
                                               "    EditValue = 33\n"
                                               "  end\n"
                                               "end\n");
    auto* combo = dynamic_cast<TcxLookupComboBox*>(form->FindComponent("Country"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(VarToStr(combo->GetEditValueProperty()), "33") << mask;
    const AnsiString loadedText = combo->GetText();
    const AnsiString loadedShown = combo->GetInnerText();
    combo->SetEditValueProperty(Variant(7));
    combo->SetEditValueProperty(Variant(33));
    EXPECT_EQ(loadedText, combo->GetText()) << mask;
    EXPECT_EQ(loadedShown, combo->GetInnerText()) << mask;
  }
}

// The program sets the text of a lookup combo box to a name of its list: the name's key becomes
// the value, with or without an edit mask, and the text shows that name as the key shows it. A
// name the list does not hold clears the key only where typing free text is allowed.
TEST_F(LookupComboBoxTest, TheTextSetInCodeChoosesTheKeyOfThatName) {
  struct TCase {
    const char* Mask;
    TcxEditDropDownListStyle Style;
    AnsiString Text;
    const char* Value;
  };
  AnsiString nowhere = "Атлантида"_a;
  const TCase cases[] = {
      {"", lsEditFixedList, CountryName(33), "33"},
      {"ccccccccccccccc", lsEditFixedList, CountryName(33), "33"},
      {">ccccccccccccccc", lsEditFixedList, CountryName(44), "44"},
      {"C-CCCCCCCCCCCCC", lsEditFixedList, CountryName(33), "33"},
      {"", lsEditFixedList, nowhere, "7"},
      {"ccccccccccccccc", lsEditFixedList, nowhere, "7"},
      {"", lsEditList, nowhere, ""},
      {"ccccccccccccccc", lsEditList, nowhere, ""},
  };
  for (const TCase& c : cases) {
    const std::string label = std::string("mask '") + c.Mask + "' text " + orv::AnsiToUtf8(c.Text);
    TCountryTable table;
    TcxLookupComboBox* combo = NewCombo(table);
    combo->GetProperties()->SetDropDownListStyle(c.Style);
    combo->GetProperties()->SetEditMask(c.Mask);
    combo->SetEditValueProperty(Variant(7));
    const AnsiString shownFor7 = combo->GetInnerText();
    combo->SetText(c.Text);
    EXPECT_EQ(VarToStr(Value(combo)), AnsiString(c.Value)) << label;
    if (std::string(c.Value) == "7") {
      EXPECT_EQ(combo->GetInnerText(), shownFor7) << label;
      continue;
    }
    const AnsiString shown = combo->GetInnerText();
    const AnsiString text = combo->GetText();
    if (!*c.Value) {
      EXPECT_EQ(TrimRight(shown), c.Text) << label << ": the free text stays";
      EXPECT_EQ(TrimRight(text), c.Text) << label << ": the text reads as it shows";
      continue;
    }
    combo->SetEditValueProperty(Variant(7));
    combo->SetEditValueProperty(Variant(std::atoi(c.Value)));
    EXPECT_EQ(shown, combo->GetInnerText()) << label << ": shown as the key shows it";
    EXPECT_EQ(text, combo->GetText()) << label;
  }
}

// Two countries of one name: the one the user chose stays the value when the editor is entered
// again and its text replaced by that same name (pasted over itself). Entering made the list take
// the first record of the name as the key, which leaving then wrote as the value.
TEST_F(LookupComboBoxTest, TheChosenOfTwoRecordsWithOneNameStaysWhenItsNameIsPastedAgain) {
  TCountryTable table;
  table.Data->Append();
  table.Data->FieldByName("ID")->SetAsInteger(330);
  table.Data->FieldByName("NAME")->SetAsString(CountryName(33));
  table.Data->Post();
  TcxLookupComboBox* combo = NewCombo(table);
  combo->GetProperties()->SetDropDownListStyle(lsEditList);
  TcxLookupComboBox* other = NewCombo(table);
  other->SetTop(60);
  Show();
  combo->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(combo->HasOpenPopup());
  orv::headless::PressKey(VK_END, false, true);
  orv::headless::PressKey(VK_RETURN);
  Run();
  ASSERT_FALSE(combo->HasOpenPopup());
  other->SetFocus();
  Run();
  ASSERT_EQ(Value(combo).AsInteger(), 330);
  ASSERT_EQ(combo->GetText(), CountryName(33));
  combo->SetFocus();
  Run();
  combo->SelectAll();
  orv::headless::PressKey('C', false, true);
  orv::headless::PressKey('V', false, true);
  Run();
  EXPECT_EQ(combo->GetText(), CountryName(33));
  other->SetFocus();
  Run();
  EXPECT_EQ(Value(combo).AsInteger(), 330);
}

namespace {

class TSortingCounter : public TObject {
 public:
  void SortingChanged(TObject*) { ++Count; }
  int Count = 0;
};

}  // namespace

// The list's sorting event is the combo's: a header click in the open list reaches the handler
// the properties were given, and so does one in the list of properties copied from them.
TEST_F(LookupComboBoxTest, SortingTheOpenListByItsHeaderRaisesOnSortingChanged) {
  TCountryTable table;
  TcxLookupComboBox* combo = NewCombo(table);
  TcxLookupComboBox* copy = NewCombo(table);
  copy->SetTop(60);
  TSortingCounter counter;
  combo->GetProperties()->SetOnSortingChanged(TNotifyEvent(&counter, &TSortingCounter::SortingChanged));
  copy->GetProperties()->Assign(combo->GetProperties());
  Show();
  int expected = 0;
  for (TcxLookupComboBox* c : {combo, copy}) {
    c->SetFocus();
    Run();
    orv::headless::PressKey(VK_DOWN, false, false, true);
    Run();
    ASSERT_TRUE(c->HasOpenPopup());
    TcxCustomLookupGrid* grid = c->GetProperties()->GetGrid();
    const TcxLookupGridColumnViewInfo& header = grid->GetViewInfo()->Columns.at(0);
    const TPoint p = grid->ClientToScreen(
        TPoint{(header.Bounds.Left + header.Bounds.Right) / 2, (header.Bounds.Top + header.Bounds.Bottom) / 2});
    orv::headless::Click(p.X, p.Y);
    Run();
    EXPECT_EQ(grid->GetColumns()->GetColumn(0)->GetSortOrder(), soAscending);
    EXPECT_EQ(counter.Count, ++expected) << "the header click sorted the list";
    orv::headless::PressKey(VK_ESCAPE);
    Run();
  }
}


// A lookup combo box read from a form description in grid mode keeps only a buffer of the
// table's countries in its list, as one set to grid mode by the program does.
TEST_F(LookupComboBoxTest, AComboReadFromADescriptionInGridModeListsABuffer) {
  Owned<TForm> form(new TForm(nullptr));
  auto* data = new TRxMemoryData(form.get());
  data->SetName("Countries");
  data->GetFieldDefs().Add("ID", ftInteger);
  data->GetFieldDefs().Add("NAME", ftString, 30);
  data->Open();
  for (int id = 1; id <= 200; ++id) {
    data->Append();
    data->FieldByName("ID")->SetAsInteger(id);
    data->FieldByName("NAME")->SetAsString("Страна "_a + IntToStr(id));
    data->Post();
  }
  data->First();
  auto* source = new TDataSource(form.get());
  source->SetName("CountriesSource");
  source->SetDataSet(data);
  orv::ReadComponentFromText(form.get(), "object CountryForm: TForm\n"
                                         "  object Country: TcxLookupComboBox\n"
                                         "    Properties.GridMode = True\n"
                                         "    Properties.KeyFieldNames = 'ID'\n"
                                         "    Properties.ListFieldNames = 'NAME'\n"
                                         "    Properties.ListSource = CountriesSource\n"
                                         "    EditValue = 33\n"
                                         "  end\n"
                                         "end\n");
  auto* combo = dynamic_cast<TcxLookupComboBox*>(form->FindComponent("Country"));
  ASSERT_NE(combo, nullptr);
  combo->SetParent(Form.get());
  Show();
  combo->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(combo->HasOpenPopup());
  TcxCustomDataController* dc = combo->GetProperties()->GetGrid()->GetDataController();
  EXPECT_TRUE(dc->IsGridMode());
  EXPECT_LT(dc->GetRecordCount(), 200) << "the list holds a buffer, not the whole table";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(combo->GetText(), "Страна 33"_a);
  combo->SetParent(nullptr);
}
