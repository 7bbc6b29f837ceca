// The customization form's painters: the rows of the commands list drawn by each look (glyph
// strip from the item's bitmap or from the manager's image list, drop-down parts, submenu arrows,
// inline container captions, the flat look's selection colour) checked pixel by pixel.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/User.h"

using orv::test::Owned;

namespace {

constexpr Integer kPaintersRowWidth = 160;
constexpr Integer kPaintersRowHeight = 22;

class BarCustFormPaintersTest : public BarFormTest {
 protected:
  BarCustFormPaintersTest() : BarFormTest({100, 100, 240, 90}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Images = new TCustomImageList(Form.get(), 16, 16);
    Owned<TBitmap> picture(new TBitmap);
    picture->SetSize(16, 16);
    picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    picture->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(Rect(3, 3, 13, 13));
    Images->AddMasked(picture.get(), clFuchsia);
    Manager->SetImages(Images);
  }

  template <class T>
  T* NewItem(const char* caption) {
    auto* item = new T(Form.get());
    item->SetParentComponent(Manager);
    item->SetCaption(caption);
    return item;
  }
  // A fresh bitmap of one row, filled grey so that what the painter leaves shows.
  static TBitmap* NewRow(Integer rows = 1) {
    auto* bitmap = new TBitmap;
    bitmap->SetSize(kPaintersRowWidth, kPaintersRowHeight * rows);
    bitmap->GetCanvas()->GetBrush()->SetColor(clGray);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, kPaintersRowWidth, kPaintersRowHeight * rows));
    return bitmap;
  }
  static TRect RowRect(Integer row) {
    return TRect{0, row * kPaintersRowHeight, kPaintersRowWidth, (row + 1) * kPaintersRowHeight};
  }
  static COLORREF PixelOf(TBitmap* bitmap, Integer x, Integer y) {
    return orv::PixelToColor(orv::GetBitmapSurface(bitmap->GetHandle())->Pixel(x, y));
  }
  static ::testing::AssertionResult Golden(TBitmap* bitmap, const std::string& name) {
    const orv::TImageCheck check = orv::MatchGoldenImage(*orv::GetBitmapSurface(bitmap->GetHandle()),
                                                         std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/" + name);
    if (check) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << check.Message;
  }

  // One row of the entries goldens: the item and whether its row is selected.
  struct TEntryRow {
    TdxBarItem* Item;
    Boolean Selected;
  };
  // The rows of the entries goldens: every kind of entry, plain and selected.
  std::vector<TEntryRow> MakeEntryRows() {
    auto* image = NewItem<TdxBarButton>("&Image");
    image->SetImageIndex(0);
    auto* dropDown = NewItem<TdxBarButton>("&Drop-down");
    dropDown->SetButtonStyle(bsDropDown);
    dropDown->SetImageIndex(0);
    auto* sub = NewItem<TdxBarSubItem>("&Sub item");
    auto* container = NewItem<TdxBarContainerItem>("&Recent");
    auto* edit = NewItem<TdxBarEdit>("&Find");
    auto* combo = NewItem<TdxBarCombo>("&Zoom");
    return {{image, false}, {image, true},      {dropDown, false}, {dropDown, true}, {sub, false}, {sub, true},
            {container, false}, {edit, false}, {edit, true},       {combo, false},   {combo, true}};
  }
  static TBitmap* NewEntriesBitmap(Integer rows) {
    TBitmap* bitmap = NewRow(rows);
    bitmap->GetCanvas()->GetFont()->SetName(orv::kTestFontFace);
    bitmap->GetCanvas()->GetFont()->SetHeight(-11);
    return bitmap;
  }

  TCustomImageList* Images = nullptr;
};

TEST_F(BarCustFormPaintersTest, TheGlyphStripShowsTheListImageOrTheItemsBitmapInEveryLook) {
  auto* fromList = NewItem<TdxBarButton>("List");
  fromList->SetImageIndex(0);
  auto* fromBitmap = NewItem<TdxBarButton>("Bitmap");
  Owned<TBitmap> glyph(new TBitmap);
  glyph->SetSize(12, 12);
  glyph->GetCanvas()->GetBrush()->SetColor(clFuchsia);
  glyph->GetCanvas()->FillRect(Rect(0, 0, 12, 12));
  glyph->GetCanvas()->GetBrush()->SetColor(clBlue);
  glyph->GetCanvas()->FillRect(Rect(2, 2, 10, 10));
  fromBitmap->SetGlyph(glyph.get());
  Owned<TdxBarCustomizationFormPainter> painters[] = {
      Owned<TdxBarCustomizationFormPainter>(new TdxBarCustomizationFormStandardPainter(Manager)),
      Owned<TdxBarCustomizationFormPainter>(new TdxBarCustomizationFormFlatPainter(Manager)),
      Owned<TdxBarCustomizationFormPainter>(new TdxBarCustomizationFormOffice11Painter(Manager))};
  for (auto& painter : painters) {
    SCOPED_TRACE(painter->ClassName());
    for (Boolean selected : {false, true}) {
      Owned<TBitmap> row(NewRow(2));
      painter->DrawButtonEntry(row->GetCanvas(), RowRect(0), selected, "List", fromList);
      painter->DrawButtonEntry(row->GetCanvas(), RowRect(1), selected, "Bitmap", fromBitmap);
      // The strip is the row's height square; the 16 x 16 image is centred in it (its red square
      // from 3 to 13), the 12 x 12 bitmap too (its blue square from 2 to 10, its left bottom pixel
      // the transparent colour).
      EXPECT_EQ(PixelOf(row.get(), 11, 11), COLORREF(clRed)) << selected;
      EXPECT_EQ(PixelOf(row.get(), 6, 6), COLORREF(clRed)) << selected;
      // The image's transparent corner shows the strip, not the list's fuchsia.
      EXPECT_NE(PixelOf(row.get(), 4, 4), COLORREF(clFuchsia)) << selected;
      EXPECT_EQ(PixelOf(row.get(), 11, 22 + 11), COLORREF(clBlue)) << selected;
      EXPECT_EQ(PixelOf(row.get(), 7, 22 + 7), COLORREF(clBlue)) << selected;
      EXPECT_NE(PixelOf(row.get(), 6, 22 + 6), COLORREF(clBlue)) << selected;
      EXPECT_NE(PixelOf(row.get(), 6, 22 + 6), COLORREF(clFuchsia)) << selected;
    }
  }
}

// Painters of every look the customization form chooses from, made for the test's manager.
struct TPainterLook {
  const char* Name;
  TdxBarCustomizationFormPainter* (*Make)(TdxBarManager* manager);
};
const TPainterLook kPainterLooks[] = {
    {"standard", [](TdxBarManager* m) -> TdxBarCustomizationFormPainter* { return new TdxBarCustomizationFormStandardPainter(m); }},
    {"flat", [](TdxBarManager* m) -> TdxBarCustomizationFormPainter* { return new TdxBarCustomizationFormFlatPainter(m); }},
    {"office11", [](TdxBarManager* m) -> TdxBarCustomizationFormPainter* { return new TdxBarCustomizationFormOffice11Painter(m); }},
    // Without visual styles (as here) the themed look draws its parts as the base painter does.
    {"xp", [](TdxBarManager* m) -> TdxBarCustomizationFormPainter* { return new TdxBarCustomizationFormXPPainter(m); }},
};

TEST_F(BarCustFormPaintersTest, SubmenuArrowsGoToDropDownButtonsSubItemsAndNotToInlineContainers) {
  auto* plain = NewItem<TdxBarButton>("Plain");
  auto* dropDown = NewItem<TdxBarButton>("Drop");
  dropDown->SetButtonStyle(bsDropDown);
  auto* sub = NewItem<TdxBarSubItem>("Sub");
  auto* container = NewItem<TdxBarContainerItem>("Inline");
  TdxBarItem* items[] = {plain, dropDown, sub, container};
  const Boolean arrow[] = {false, true, true, false};
  for (const TPainterLook& look : kPainterLooks) {
    SCOPED_TRACE(look.Name);
    Owned<TdxBarCustomizationFormPainter> painter(look.Make(Manager));
    for (Integer i = 0; i < 4; ++i) {
      Owned<TBitmap> row(NewRow());
      painter->DrawButtonEntry(row->GetCanvas(), RowRect(0), false, GetPlainCaption(items[i]->GetCaption()), items[i]);
      // The arrow's triangle: (151, 7), (151, 13), (154, 10) in the text colour.
      const COLORREF background = PixelOf(row.get(), 157, 2);
      EXPECT_EQ(PixelOf(row.get(), 152, 10) != background, arrow[i]) << i;
      EXPECT_EQ(PixelOf(row.get(), 152, 10) == COLORREF(ColorToRGB(painter->GetTextColor(false))), arrow[i]) << i;
    }
  }
}

TEST_F(BarCustFormPaintersTest, TheFlatLookSelectsInTheManagersFlatSelectionColour) {
  // A highlight colour of its own, so that the mix differs from any fixed colour; the manager
  // makes its flat brushes from the system colours when it is made.
  const INT element = COLOR_HIGHLIGHT;
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF red = RGB(200, 0, 0);
  SetSysColors(1, &element, &red);
  std::unique_ptr<TForm, orv::FreeDeleter> other(new TForm(nullptr));
  other->AfterConstruction();
  auto* manager = new TdxBarManager(other.get());
  auto* button = NewItem<TdxBarButton>("Plain");
  TdxBarCustomizationFormFlatPainter painter(manager);
  const COLORREF expected = ColorToRGB(MixSystemColors(-2, 30, 72));
  SetSysColors(1, &element, &highlight);
  // The red highlight shows in the mix.
  EXPECT_GT(GetRValue(expected), GetBValue(expected) + 40);
  EXPECT_EQ(COLORREF(ColorToRGB(painter.GetBackgroundColor(true, button))), expected);
  Owned<TBitmap> row(NewRow());
  painter.DrawButtonEntry(row->GetCanvas(), RowRect(0), true, "Plain", button);
  EXPECT_EQ(PixelOf(row.get(), 120, 11), expected);
  EXPECT_EQ(PixelOf(row.get(), 11, 11), expected);
}

TEST_F(BarCustFormPaintersTest, GoldenImagesOfTheCommandsEntriesInEachLook) {
  const std::vector<TEntryRow> rows = MakeEntryRows();
  const Integer count = Integer(rows.size());
  for (const TPainterLook& look : kPainterLooks) {
    Owned<TdxBarCustomizationFormPainter> painter(look.Make(Manager));
    Owned<TBitmap> bitmap(NewEntriesBitmap(count));
    for (Integer i = 0; i < count; ++i) {
      TdxBarItem* item = rows[i].Item;
      // Edits and combos draw a caption and a box (combos with a drop-down button).
      if (dynamic_cast<TdxCustomBarEdit*>(item))
        painter->DrawEditEntry(bitmap->GetCanvas(), RowRect(i), rows[i].Selected,
                               dynamic_cast<TCustomdxBarCombo*>(item) != nullptr, item);
      else
        painter->DrawButtonEntry(bitmap->GetCanvas(), RowRect(i), rows[i].Selected,
                                 GetPlainCaption(item->GetCaption()), item);
    }
    EXPECT_TRUE(Golden(bitmap.get(), std::string("customize-entries-") + look.Name + ".png")) << look.Name;
  }
}

// The items draw their own entries through the painter of the open form: the same pixels as the
// painters' goldens, in each look the manager's style picks (the themed look needs visual
// styles, which are not here).
TEST_F(BarCustFormPaintersTest, ItemsDrawTheirEntriesThroughTheOpenFormsPainter) {
  const std::vector<TEntryRow> rows = MakeEntryRows();
  const Integer count = Integer(rows.size());
  // No form open: nothing is drawn.
  Owned<TBitmap> untouched(NewEntriesBitmap(1));
  rows[0].Item->DrawCustomizationEntry(untouched->GetCanvas(), RowRect(0), true);
  rows[7].Item->DrawCustomizationEntry(untouched->GetCanvas(), RowRect(0), true);
  for (Integer x = 0; x < kPaintersRowWidth; x += 7) EXPECT_EQ(PixelOf(untouched.get(), x, 11), COLORREF(ColorToRGB(clGray)));
  struct TStyleLook {
    TdxBarManagerStyle Style;
    const char* Name;
  };
  const TStyleLook looks[] = {{bmsStandard, "standard"}, {bmsFlat, "flat"}, {bmsOffice11, "office11"}};
  for (const TStyleLook& look : looks) {
    SCOPED_TRACE(look.Name);
    Manager->SetStyle(look.Style);
    Manager->SetCustomizingMode(true);
    ASSERT_NE(GetActiveCustomizationForm(), nullptr);
    Owned<TBitmap> bitmap(NewEntriesBitmap(count));
    for (Integer i = 0; i < count; ++i)
      rows[i].Item->DrawCustomizationEntry(bitmap->GetCanvas(), RowRect(i), rows[i].Selected);
    EXPECT_TRUE(Golden(bitmap.get(), std::string("customize-entries-") + look.Name + ".png"));
    Manager->SetCustomizingMode(false);
  }
}

TEST_F(BarCustFormPaintersTest, PlainCaptionsDropAcceleratorMarksAndKeepDoubledAmpersands) {
  const struct {
    const char* Caption;
    const char* Plain;
  } cases[] = {{"&Find", "Find"}, {"Save &As", "Save As"}, {"R&&D", "R&D"}, {"&&&Tools", "&Tools"}, {"End&", "End"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(GetPlainCaption(c.Caption), c.Plain) << c.Caption;
}

// The Office 11 look shades the glyph strip of an unselected entry from the first menu band colour
// at its left edge to the second at its right edge, as the menus shade their band.
TEST_F(BarCustFormPaintersTest, TheOffice11StripRunsFromTheFirstToTheSecondMenuBandColour) {
  Manager->SetStyle(bmsOffice11);
  Manager->SetCustomizingMode(true);
  ASSERT_NE(GetActiveCustomizationForm(), nullptr);
  auto* button = NewItem<TdxBarButton>("Plain");
  auto* edit = NewItem<TdxBarEdit>("Find");
  Owned<TBitmap> bitmap(NewEntriesBitmap(2));
  button->DrawCustomizationEntry(bitmap->GetCanvas(), RowRect(0), false);
  edit->DrawCustomizationEntry(bitmap->GetCanvas(), RowRect(1), false);
  const COLORREF first = COLORREF(ColorToRGB(Office11MenuBandColor1));
  const COLORREF second = COLORREF(ColorToRGB(Office11MenuBandColor2));
  ASSERT_NE(first, second);
  for (Integer row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const Integer y = row * kPaintersRowHeight + kPaintersRowHeight / 2;
    EXPECT_EQ(PixelOf(bitmap.get(), 0, y), first);
    EXPECT_EQ(PixelOf(bitmap.get(), kPaintersRowHeight - 1, y), second);
    // Across the strip, not down it: a column keeps one colour.
    EXPECT_EQ(PixelOf(bitmap.get(), kPaintersRowHeight - 1, row * kPaintersRowHeight), second);
  }
  Manager->SetCustomizingMode(false);
}

}  // namespace
