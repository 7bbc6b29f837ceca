#include <gtest/gtest.h>

#include "components/data/cxVariants.h"
#include "components/editors-more/cxImageComboBox.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/UserControls.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/Streams.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using edmore_test::FormTest;
using orv::test::Owned;

// An image list of `count` plain 16 x 16 images.
TImageList* NewImages(TComponent* owner, Integer count) {
  auto* images = new TImageList(owner);
  images->SetSize(16, 16);
  for (Integer i = 0; i < count; ++i) {
    Owned<TBitmap> b(new TBitmap);
    b->SetSize(16, 16);
    b->GetCanvas()->GetBrush()->SetColor(TColor(0x101010 * (i + 1)));
    b->GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    images->Add(b.get(), nullptr);
  }
  return images;
}

void AddItem(TcxCustomImageComboBoxProperties* p, const Variant& value, const AnsiString& description) {
  TcxImageComboBoxItem* item = p->GetItems()->Add();
  item->SetValue(value);
  item->SetDescription(description);
}

class ImageComboBoxTest : public FormTest {
 protected:
  // Shows the form, focuses the combo box and opens its list with F4; whether it opened.
  bool OpenWithF4(TcxImageComboBox* combo) {
    Show();
    combo->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    return combo->HasOpenPopup();
  }
  // The list box of the combo box's open list.
  static TcxImageComboBoxListBox* ListOf(TcxImageComboBox* combo) {
    return dynamic_cast<TcxImageComboBoxListBox*>(combo->GetLookupData()->GetListControl());
  }
};

}  // namespace

TEST(cxImageComboBoxProperties, ValuesShowTheirItemsDescriptions) {
  Owned<TcxImageComboBoxProperties> p(new TcxImageComboBoxProperties(nullptr));
  AddItem(p.get(), Variant(1), "Один"_a);
  AddItem(p.get(), Variant(2), "Два"_a);
  AddItem(p.get(), Variant(2), "Второй"_a);
  p->SetDefaultDescription("?");
  p->SetDefaultImageIndex(7);
  AnsiString text;
  p->EditValueToDisplayText(Variant(2), text);
  EXPECT_EQ(text, "Два"_a) << "of two items with equal values the first is found";
  p->EditValueToDisplayText(Variant(5), text);
  EXPECT_EQ(text, "?");
  Integer image = 0;
  p->GetItemDescriptionAndImage(p->FindItemByValue(Variant(5)), text, false, image);
  EXPECT_EQ(image, 7);
  p->SetShowDescriptions(false);
  p->GetItemDescriptionAndImage(p->FindItemByValue(Variant(1)), text, false, image);
  EXPECT_EQ(text, "");
  Variant display;
  p->EditValueToDisplayValue(Variant(1), display, false);
  EXPECT_EQ(VarToStr(display), "Один"_a) << "the display value keeps the description";
  EXPECT_FALSE(p->IsLookupText("два"_a)) << "without descriptions no text is an item's";
  p->SetShowDescriptions(true);
  EXPECT_TRUE(p->IsLookupText("два"_a));
  EXPECT_FALSE(p->IsLookupText("три"_a));
}

TEST(cxImageComboBoxProperties, NewItemsTakeTheirPositionsImage) {
  Owned<TComponent> root(new TComponent(nullptr));
  Owned<TcxImageComboBoxProperties> p(new TcxImageComboBoxProperties(nullptr));
  p->SetImages(NewImages(root.get(), 3));
  for (Integer i = 0; i < 3; ++i) AddItem(p.get(), Variant(i), "x");
  EXPECT_EQ(p->GetItems()->GetItem(2)->GetImageIndex(), 2);
  AddItem(p.get(), Variant(3), "x");
  EXPECT_EQ(p->GetItems()->GetItem(3)->GetImageIndex(), -1) << "three images for four items";
  p->SetImages(NewImages(root.get(), 5));
  AddItem(p.get(), Variant(4), "x");
  EXPECT_EQ(p->GetItems()->GetItem(4)->GetImageIndex(), 4);
  TCustomImageList* images = p->GetImages();
  images->Free();
  EXPECT_EQ(p->GetImages(), nullptr) << "a freed image list is forgotten";
}

// A box with no item chosen writes no value to its form description; a chosen item's value is
// written and read back.
TEST(cxImageComboBoxStreaming, OnlyAChosenValueIsWrittenToAFormDescription) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetName("ImageForm");
  auto* combo = new TcxImageComboBox(form.get());
  combo->SetName("Kind");
  combo->SetParent(form.get());
  AddItem(combo->GetProperties(), Variant(1), "One");
  AddItem(combo->GetProperties(), Variant(2), "Two");
  const std::string empty = orv::WriteComponentToText(form.get());
  EXPECT_EQ(empty.find("EditValue"), std::string::npos) << empty;
  combo->SetEditValue(Variant(2));
  const std::string chosen = orv::WriteComponentToText(form.get());
  EXPECT_NE(chosen.find("EditValue = 2"), std::string::npos) << chosen;
  Owned<TForm> other(new TForm(nullptr));
  orv::ReadComponentFromText(other.get(), chosen);
  auto* copy = dynamic_cast<TcxImageComboBox*>(other->FindComponent("Kind"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(AreVariantsEqual(copy->GetEditValueProperty(), Variant(2)));
  EXPECT_EQ(copy->GetText(), "Two");
}

TEST_F(ImageComboBoxTest, ChoosingAnItemTakesItsValue) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 150, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant("ru"), "Россия"_a);
  AddItem(p, Variant("fr"), "Франция"_a);
  AddItem(p, Variant("de"), "Германия"_a);
  Show();
  combo->SetEditValueProperty(Variant("fr"));
  Run();
  EXPECT_EQ(combo->GetText(), "Франция"_a);
  EXPECT_EQ(combo->GetItemIndex(), 1);
  combo->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(VarToStr(combo->GetEditValueProperty()), "de") << "Down moves to the next item's value";
  EXPECT_EQ(combo->GetText(), "Германия"_a);
  combo->SetEditValueProperty(Variant("xx"));
  Run();
  EXPECT_EQ(combo->GetItemIndex(), -1);
}

TEST_F(ImageComboBoxTest, TypingADescriptionFindsItsItem) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 150, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant("ru"), "Россия"_a);
  AddItem(p, Variant("fr"), "Франция"_a);
  AddItem(p, Variant("fi"), "Финляндия"_a);
  Show();
  combo->SetFocus();
  Run();
  // Typing searches the descriptions; the item found gives the value.
  orv::headless::TypeUtf8("Фи");
  Run();
  EXPECT_EQ(combo->GetText(), "Финляндия"_a);
  EXPECT_EQ(combo->GetItemIndex(), 2);
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_EQ(VarToStr(combo->GetEditValueProperty()), "fi");
  // A text that no description starts with changes nothing.
  orv::headless::TypeUtf8("Я");
  Run();
  EXPECT_EQ(combo->GetText(), "Финляндия"_a);
  // The properties find items by description ignoring case, and not without descriptions.
  EXPECT_EQ(p->FindItemByDescription("франция"_a), p->GetItems()->GetItem(1));
  EXPECT_TRUE(p->IsLookupText("РОССИЯ"_a));
  p->SetShowDescriptions(false);
  EXPECT_EQ(p->FindItemByDescription("Франция"_a), nullptr);
}

TEST_F(ImageComboBoxTest, MultiLineDescriptionsMeasureTheirRowsInTheListWidth) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 120, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant(1), "Short"_a);
  AddItem(p, Variant(2), "A rather long description that wraps over several lines"_a);
  AddItem(p, Variant(3), "Short too"_a);
  Show();
  auto rowHeights = [&] {
    combo->SetFocus();
    Run();
    combo->DropDown();
    Run();
    auto* list = ListOf(combo);
    std::vector<Integer> heights;
    if (list)
      for (Integer i = 0; i < 3; ++i) heights.push_back(Integer(SendMessage(list->GetHandle(), LB_GETITEMHEIGHT, WPARAM(i), 0)));
    combo->CloseUp(dcrCancel);
    Run();
    return heights;
  };
  const std::vector<Integer> single = rowHeights();
  ASSERT_EQ(single.size(), 3u);
  EXPECT_EQ(single[0], single[1]) << "one line per item";
  p->SetMultiLineText(true);
  const std::vector<Integer> multi = rowHeights();
  ASSERT_EQ(multi.size(), 3u);
  EXPECT_EQ(multi[0], multi[2]);
  EXPECT_GE(multi[1], 3 * (multi[0] - 2)) << "the long description wraps in the popup's width";
  // The popup keeps the editor's width instead of growing to the longest description.
  combo->DropDown();
  Run();
  EXPECT_LE(combo->GetPopupWindow()->GetWidth(), combo->GetWidth() + 2);
  combo->CloseUp(dcrCancel);
  Run();
}

// A one-line list shows each item's image beside its description, so the popup takes the width
// of both: images and gaps, the longest description and, with more items than rows, the scroll bar.
TEST_F(ImageComboBoxTest, ThePopupListFitsTheImageBesideTheLongestDescription) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 60, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  p->SetImages(NewImages(Form.get(), 3));
  AddItem(p, Variant(1), "Тверь"_a);
  AddItem(p, Variant(2), "Ярославская область"_a);
  AddItem(p, Variant(3), "Кострома"_a);
  Show();
  combo->SetFocus();
  Run();
  auto listWidths = [&] {
    orv::headless::PressKey(VK_F4);
    Run();
    auto* list = ListOf(combo);
    EXPECT_TRUE(combo->HasOpenPopup());
    std::pair<Integer, Integer> widths{0, 0};
    if (list) {
      TcxScreenCanvas* canvas = GetScreenCanvas();
      canvas->SetCanvasFont(list->GetFont());
      widths = {list->GetClientWidth(), 16 + 8 + canvas->TextWidthOf("Ярославская область"_a)};
    }
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    return widths;
  };
  std::pair<Integer, Integer> w = listWidths();
  EXPECT_GE(w.first, w.second) << "the longest description fits beside its image";
  p->SetDropDownRows(2);
  w = listWidths();
  EXPECT_GE(w.first, w.second) << "the scroll bar takes no room from the descriptions";
}

// An item's value is found by what it is, whatever integer width holds it: a filter value read
// back from a stream is the narrowest integer that holds it, a field's value may be 64-bit.
TEST(cxImageComboBoxProperties, IntegerValuesOfAnyWidthFindTheirItem) {
  Owned<TcxImageComboBoxProperties> p(new TcxImageComboBoxProperties(nullptr));
  AddItem(p.get(), Variant(7), "seven");
  AddItem(p.get(), Variant(Int64(300)), "three hundred");
  AddItem(p.get(), Variant(AnsiString("x")), "text");
  p->SetDefaultDescription("?");
  TMemoryStream stream;
  SaveVariant(&stream, Variant(7));
  SaveVariant(&stream, Variant(300));
  stream.SetPosition(0);
  const Variant loaded7 = LoadVariant(&stream);
  const Variant loaded300 = LoadVariant(&stream);
  ASSERT_EQ(VarType(loaded7), varShortInt) << "the stream keeps its narrow integers";
  const struct {
    Variant Value;
    const char* Text;
  } kCases[] = {
      {loaded7, "seven"},
      {Variant(static_cast<signed char>(7)), "seven"},
      {Variant(Int64(7)), "seven"},
      {Variant(7.0), "seven"},
      {loaded300, "three hundred"},
      {Variant(300), "three hundred"},
      {Variant(8), "?"},
      {Null(), "?"},
      {Variant(AnsiString("x")), "text"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Text);
    AnsiString text;
    p->EditValueToDisplayText(c.Value, text);
    EXPECT_EQ(text, AnsiString(c.Text));
  }
  EXPECT_EQ(p->IndexOfValue(loaded7), 0);
}

namespace {

// An application that reloads the image combo box's items from its source whenever an edit starts.
class TImageItemsReloadedOnEditing : public TObject {
 public:
  void Editing(TObject* sender, Boolean& canEdit) {
    ++Calls;
    TcxImageComboBoxProperties* p = static_cast<TcxImageComboBox*>(sender)->GetProperties();
    p->GetItems()->Clear();
    AddItem(p, Variant("ru"), "Россия"_a);
    AddItem(p, Variant("fr"), "Франция"_a);
    AddItem(p, Variant("de"), "Германия"_a);
  }
  int Calls = 0;
};

}  // namespace

// The item picked in the list with Enter is the one taken, even when the application's OnEditing
// handler, asked as the pick begins, reloads the items.
TEST_F(ImageComboBoxTest, AnItemPickedWhileOnEditingReloadsTheItemsIsTheOneTaken) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 150, 21);
  TImageItemsReloadedOnEditing app;
  combo->SetOnEditing(TcxEditEditingEvent(&app, &TImageItemsReloadedOnEditing::Editing));
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant("ru"), "Россия"_a);
  AddItem(p, Variant("fr"), "Франция"_a);
  AddItem(p, Variant("de"), "Германия"_a);
  combo->SetEditValueProperty(Variant("fr"));
  ASSERT_TRUE(OpenWithF4(combo));
  orv::headless::PressKey(VK_DOWN);
  Run();
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(combo->HasOpenPopup());
  EXPECT_GE(app.Calls, 1);
  EXPECT_EQ(combo->GetText(), "Германия"_a);
  EXPECT_EQ(VarToStr(combo->GetEditValueProperty()), "de");
}

// Focused, the editor types its text beside the image: the inner edit keeps clear of it, and the
// image shows as it does unfocused.
TEST_F(ImageComboBoxTest, AFocusedEditorTypesBesideItsImage) {
  for (const TcxImageAlign align : {iaLeft, iaRight}) {
    SCOPED_TRACE(align == iaLeft ? "image left" : "image right");
    auto* combo = new TcxImageComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 160, 21);
    TcxImageComboBoxProperties* p = combo->GetProperties();
    p->SetImages(NewImages(Form.get(), 3));
    p->SetImageAlign(align);
    AddItem(p, Variant(1), "Тверь"_a);
    AddItem(p, Variant(2), "Кострома"_a);
    combo->SetEditValue(Variant(2));
    Show();
    auto* vi = static_cast<TcxImageComboBoxViewInfo*>(combo->GetViewInfo());
    const TRect image = vi->ImageRect;
    std::vector<COLORREF> unfocused;
    for (Integer x = image.Left; x < image.Right; ++x) unfocused.push_back(Pixel(combo, x, (image.Top + image.Bottom) / 2));
    combo->SetFocus();
    Run();
    ASSERT_TRUE(combo->Focused());
    TWinControl* inner = combo->GetInnerControl();
    ASSERT_NE(inner, nullptr);
    const TRect edit = inner->GetBoundsRect();
    EXPECT_TRUE(edit.Right <= image.Left || edit.Left >= image.Right)
        << "inner edit " << edit.Left << ".." << edit.Right << ", image " << image.Left << ".." << image.Right;
    std::vector<COLORREF> focused;
    for (Integer x = image.Left; x < image.Right; ++x) focused.push_back(Pixel(combo, x, (image.Top + image.Bottom) / 2));
    EXPECT_EQ(focused, unfocused) << "the image shows as it did";
    combo->Free();
    Run();
  }
}

// The editor shows its item's image: focused or not, with or without the descriptions (then
// centred).
TEST_F(ImageComboBoxTest, TheEditorShowsItsItemsImage) {
  auto* images = new TImageList(Form.get());
  images->SetSize(16, 16);
  for (const TColor color : {TColor(RGB(0, 0, 200)), TColor(RGB(200, 0, 0))}) {
    Owned<TBitmap> b(new TBitmap);
    b->SetSize(16, 16);
    b->GetCanvas()->GetBrush()->SetColor(clWhite);
    b->GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(TRect{2, 2, 14, 14});
    images->Add(b.get(), nullptr);
  }
  auto* other = new TcxImageComboBox(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 100, 160, 21);
  for (const bool descriptions : {true, false}) {
    SCOPED_TRACE(descriptions ? "with descriptions" : "image only");
    auto* combo = new TcxImageComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 160, 21);
    TcxImageComboBoxProperties* p = combo->GetProperties();
    p->SetImages(images);
    p->SetShowDescriptions(descriptions);
    AddItem(p, Variant(1), "Тверь"_a);
    AddItem(p, Variant(2), "Кострома"_a);
    combo->SetEditValue(Variant(2));
    Show();
    other->SetFocus();
    Run();
    auto* vi = static_cast<TcxImageComboBoxViewInfo*>(combo->GetViewInfo());
    const TPoint centre{(vi->ImageRect.Left + vi->ImageRect.Right) / 2, (vi->ImageRect.Top + vi->ImageRect.Bottom) / 2};
    if (!descriptions) {
      EXPECT_NEAR(centre.X, (vi->ClientRect.Left + vi->ClientRect.Right) / 2, 1) << "centred beside the button";
    }
    EXPECT_EQ(Pixel(combo, centre.X, centre.Y), RGB(200, 0, 0)) << "unfocused";
    combo->SetFocus();
    Run();
    EXPECT_EQ(Pixel(combo, centre.X, centre.Y), RGB(200, 0, 0)) << "focused";
    combo->Free();
    Run();
  }
}

// Without descriptions an image combo box shows only images: focused, its text box stays empty
// as the item changes, and its item carries no object of a string list.
TEST_F(ImageComboBoxTest, WithoutDescriptionsTheFocusedEditorShowsNoText) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 150, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant("ru"), "Россия"_a);
  AddItem(p, Variant("fr"), "Франция"_a);
  AddItem(p, Variant("de"), "Германия"_a);
  p->SetShowDescriptions(false);
  combo->SetEditValueProperty(Variant("ru"));
  Show();
  combo->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(VarToStr(combo->GetEditValueProperty()), "fr");
  EXPECT_EQ(combo->GetText(), "");
  EXPECT_EQ(combo->GetItemObject(), nullptr);
  p->SetShowDescriptions(true);
  Run();
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(combo->GetText(), "Германия"_a) << "with descriptions the text follows the item";
}

// The open list writes each description from the left of its row, beside the image: on one line
// centred vertically, or with MultiLineText wrapped from the row's top over as many lines as the
// row was measured for.
TEST_F(ImageComboBoxTest, TheListWritesItsDescriptionsFromTheLeftAndWrapsThemWhenMultiLine) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 160, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant(1), "Ab"_a);
  AddItem(p, Variant(2), "A rather long description that wraps over several lines"_a);
  Show();
  struct Ink {
    TRect row, ink;
  };
  // The rows of the open list and the box around the dark (text) pixels in each.
  auto openList = [&] {
    combo->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    std::vector<Ink> rows;
    auto* list = ListOf(combo);
    EXPECT_NE(list, nullptr);
    if (list) {
      const orv::TSurface s = orv::headless::CaptureWindow(list->GetHandle());
      for (Integer item = 0; item < 2; ++item) {
        const TRect row = list->ItemRect(item);
        TRect ink{orv::kMaxInt, orv::kMaxInt, -1, -1};
        // Inside the row's outer pixels, where the list's focus rectangle lies.
        for (int y = row.Top + 1; y < row.Bottom - 1 && y < s.Height(); ++y)
          for (int x = row.Left + 1; x < row.Right - 1 && x < s.Width(); ++x)
            if (const COLORREF c = orv::PixelToColor(s.Pixel(x, y));
                GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128) {
              ink = TRect{std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
            }
        rows.push_back(Ink{row, ink});
      }
    }
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    return rows;
  };
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(combo->GetStyle()->GetFont());
  const Integer line = canvas->TextHeightOf("Wg"_a);

  std::vector<Ink> rows = openList();
  ASSERT_EQ(rows.size(), 2u);
  for (const Ink& r : rows) {
    ASSERT_GE(r.ink.Right, 0) << "a description is written";
    EXPECT_LE(r.ink.Left, r.row.Left + 4) << "from the left, 2 pixels in";
    EXPECT_LE(r.ink.Bottom - r.ink.Top, line) << "on one line";
  }
  EXPECT_LE(std::abs((rows[0].ink.Top - rows[0].row.Top) - (rows[0].row.Bottom - rows[0].ink.Bottom)), 2)
      << "centred vertically";

  p->SetMultiLineText(true);
  rows = openList();
  ASSERT_EQ(rows.size(), 2u);
  const Ink& wrapped = rows[1];
  ASSERT_GE(wrapped.ink.Right, 0);
  EXPECT_LE(wrapped.ink.Left, wrapped.row.Left + 4);
  EXPECT_LE(wrapped.ink.Top - wrapped.row.Top, line / 2) << "from the row's top";
  // Two lines of ink span a line and the glyphs of the next, not quite two full lines.
  EXPECT_GT(wrapped.ink.Bottom - wrapped.ink.Top, line + line / 2) << "over several lines";
  EXPECT_GE(wrapped.row.Height(), 2 * line) << "in a row measured for them";
}

// An editor read right to left starts its list's lines at their right end: the 2-pixel indent
// moves there, and a description starts at the row's left edge.
TEST_F(ImageComboBoxTest, ARightToLeftEditorsListIndentsItsLinesAtTheRight) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 160, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant(1), "Ab"_a);
  AddItem(p, Variant(2), "Wg"_a);
  // The second row is the selected one, which the open list draws focused: the first row holds
  // only its text.
  combo->SetItemIndexProperty(1);
  // The leftmost column of dark (text) pixels in the first row of the open list, from the row's left.
  auto firstInk = [&] {
    int found = -1;
    if (!OpenWithF4(combo)) return found;
    if (auto* list = ListOf(combo)) {
      const orv::TSurface s = orv::headless::CaptureWindow(list->GetHandle());
      const TRect row = list->ItemRect(0);
      for (int x = row.Left; x < row.Right && x < s.Width() && found < 0; ++x)
        for (int y = row.Top; y < row.Bottom && y < s.Height(); ++y)
          if (const COLORREF c = orv::PixelToColor(s.Pixel(x, y));
              GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128) {
            found = x - row.Left;
            break;
          }
    }
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    return found;
  };
  const int leftToRight = firstInk();
  ASSERT_GE(leftToRight, 2) << "written 2 pixels in from the left";
  for (const TBiDiMode mode : {bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly}) {
    SCOPED_TRACE(int(mode));
    combo->SetBiDiMode(mode);
    EXPECT_EQ(firstInk(), leftToRight - 2) << "no indent at the left";
  }
  combo->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(firstInk(), leftToRight);
}

// The open list writes its descriptions in the editor's font colour, as a combo box's list does,
// and the selected row's in the highlight text colour.
TEST_F(ImageComboBoxTest, TheListWritesItsDescriptionsInTheEditorsFontColour) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 160, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant(1), "Abcdef"_a);
  AddItem(p, Variant(2), "Wgwgwg"_a);
  combo->GetStyle()->GetFont()->SetColor(clRed);
  combo->SetItemIndexProperty(1);
  ASSERT_TRUE(OpenWithF4(combo));
  auto* list = ListOf(combo);
  ASSERT_NE(list, nullptr);
  const orv::TSurface s = orv::headless::CaptureWindow(list->GetHandle());
  // Pixels of the row near the given colour (the glyphs' edges are blended), inside the row's
  // outer pixels (its focus rectangle).
  auto count = [&](Integer item, TColor colour) {
    const COLORREF want = ColorToRGB(colour);
    auto near = [](int a, int b) { return std::abs(a - b) < 48; };
    const TRect row = list->ItemRect(item);
    int n = 0;
    for (int y = row.Top + 1; y < row.Bottom - 1 && y < s.Height(); ++y)
      for (int x = row.Left + 1; x < row.Right - 1 && x < s.Width(); ++x)
        if (const COLORREF c = orv::PixelToColor(s.Pixel(x, y)); near(GetRValue(c), GetRValue(want)) &&
                                                                 near(GetGValue(c), GetGValue(want)) &&
                                                                 near(GetBValue(c), GetBValue(want)))
          ++n;
    return n;
  };
  EXPECT_GT(count(0, clRed), 10) << "the unselected row in the editor's font colour";
  EXPECT_EQ(count(0, clWindowText), 0);
  EXPECT_GT(count(1, clHighlightText), 10) << "the selected row in the highlight text colour";
  EXPECT_EQ(count(1, clRed), 0);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// A multi-line row is measured for the lines its description wraps into in the width it is drawn
// in: the row less its 2-pixel indent. A description that just fits that width stays on one line
// and is written whole; one that overflows it by a pixel or two gets a second line in its row
// rather than a last word broken off below the row's bottom.
TEST_F(ImageComboBoxTest, AMultiLineDescriptionIsMeasuredInTheWidthItIsDrawnIn) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 140, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  p->SetMultiLineText(true);
  AddItem(p, Variant(1), "x"_a);
  Show();
  auto openList = [&]() -> TcxImageComboBoxListBox* {
    combo->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    return ListOf(combo);
  };
  auto closeList = [&] {
    orv::headless::PressKey(VK_ESCAPE);
    Run();
  };
  TcxImageComboBoxListBox* list = openList();
  ASSERT_NE(list, nullptr);
  const Integer textWidth = list->ItemRect(0).Width() - 2;
  closeList();
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(list->GetFont());
  const Integer lineHeight = canvas->TextHeightOf("Wg"_a);
  // Two words whose width lies in (lo, hi].
  auto twoWords = [&](Integer lo, Integer hi) {
    for (Integer a = 1; a < 40; ++a)
      for (Integer b = 1; b < 60; ++b) {
        const AnsiString t = AnsiString(std::size_t(a), 'W') + " " + AnsiString(std::size_t(b), 'i');
        const Integer w = canvas->TextWidthOf(t);
        if (w > lo && w <= hi) return t;
      }
    return AnsiString();
  };
  struct Case {
    AnsiString text;
    Boolean oneLine;
  };
  for (const Case& c : {Case{twoWords(textWidth - 2, textWidth), true}, Case{twoWords(textWidth, textWidth + 2), false}}) {
    SCOPED_TRACE(c.text);
    ASSERT_FALSE(c.text.empty());
    p->GetItems()->GetItem(0)->SetDescription(c.text);
    list = openList();
    ASSERT_NE(list, nullptr);
    const TRect row = list->ItemRect(0);
    const orv::TSurface s = orv::headless::CaptureWindow(list->GetHandle());
    Integer inkRight = -1, inkBottom = -1;
    for (int y = row.Top; y < row.Bottom && y < s.Height(); ++y)
      for (int x = row.Left; x < row.Right && x < s.Width(); ++x)
        if (const COLORREF color = orv::PixelToColor(s.Pixel(x, y));
            GetRValue(color) < 128 && GetGValue(color) < 128 && GetBValue(color) < 128) {
          inkRight = std::max(inkRight, Integer(x));
          inkBottom = std::max(inkBottom, Integer(y));
        }
    closeList();
    if (c.oneLine) {
      EXPECT_LT(row.Height(), 2 * lineHeight) << "measured on one line";
      EXPECT_GT(inkRight, row.Left + canvas->TextWidthOf(c.text) - 4) << "written whole on it";
    } else {
      EXPECT_GE(row.Height(), 2 * lineHeight) << "measured on two lines";
      EXPECT_GE(inkBottom, row.Top + lineHeight) << "the second line is written in the row";
    }
  }
}

// The rows are measured in the width the popup really opens with, whatever DropDownWidth says:
// with the automatic width the popup keeps to the editor, without it the popup takes the width set,
// and a sizeable popup is at least its least width.
TEST_F(ImageComboBoxTest, MultiLineRowsAreMeasuredInTheWidthThePopupOpensWith) {
  struct Case {
    Integer dropDownWidth;
    Boolean autoWidth, sizeable;
  };
  for (const Case c : {Case{200, true, false}, Case{90, true, false}, Case{200, false, false}, Case{90, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.dropDownWidth << (c.autoWidth ? " auto" : " fixed")
                                    << (c.sizeable ? " sizeable" : ""));
    auto* combo = new TcxImageComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 140, 21);
    TcxImageComboBoxProperties* p = combo->GetProperties();
    p->SetMultiLineText(true);
    p->SetDropDownAutoWidth(c.autoWidth);
    p->SetDropDownWidth(c.dropDownWidth);
    p->SetDropDownSizeable(c.sizeable);
    for (Integer i = 0; i < 12; ++i) AddItem(p, Variant(i), "a description of several words"_a);
    Show();
    combo->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(combo->HasOpenPopup());
    auto* list = ListOf(combo);
    ASSERT_NE(list, nullptr);
    // The lines the description takes in the row as drawn: the list's width less the indent.
    TcxScreenCanvas* canvas = GetScreenCanvas();
    canvas->SetCanvasFont(list->GetFont());
    const AnsiString text = p->GetItems()->GetItem(0)->GetDescription();
    TRect r{0, 0, list->GetClientWidth() - 2, 0};
    DrawText(canvas->GetDCHandle(), text.data(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(list->ItemRect(0).Height(), r.Height() + 2)
        << "popup " << combo->GetPopupWindow()->GetWidth() << ", list " << list->GetClientWidth();
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    combo->SetVisible(false);
  }
}

// A multi-line list wraps its descriptions in its own width, so nothing in it runs past the right
// edge: it has no horizontal scroll bar, and with every item among its rows no vertical one either,
// and each row holds all the lines its description takes beside the image.
TEST_F(ImageComboBoxTest, AMultiLineListWithEveryItemShownHasNoScrollBars) {
  Owned<TComponent> root(new TComponent(nullptr));
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 140, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  p->SetImages(NewImages(root.get(), 3));
  p->SetMultiLineText(true);
  for (Integer i = 0; i < 3; ++i) AddItem(p, Variant(i), "a description of several words that wraps"_a);
  ASSERT_TRUE(OpenWithF4(combo));
  auto* list = ListOf(combo);
  ASSERT_NE(list, nullptr);
  const LONG_PTR style = GetWindowLongPtr(list->GetHandle(), GWL_STYLE);
  EXPECT_EQ(style & WS_HSCROLL, 0) << "horizontal extent " << SendMessage(list->GetHandle(), LB_GETHORIZONTALEXTENT, 0, 0);
  EXPECT_EQ(style & WS_VSCROLL, 0);
  // The description's lines in the width it is drawn in: the row less the image area.
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(list->GetFont());
  const AnsiString text = p->GetItems()->GetItem(0)->GetDescription();
  TRect r{0, 0, list->GetClientWidth() - (16 + 4), 0};
  DrawText(canvas->GetDCHandle(), text.data(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  for (Integer i = 0; i < 3; ++i) EXPECT_GE(list->ItemRect(i).Height(), r.Height()) << "row " << i;
  EXPECT_LE(list->ItemRect(2).Bottom, list->GetClientHeight()) << "the last row is shown whole";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// A measure-item event has the last word on a row's height, in one-line and multi-line lists alike:
// the rows the list shows take the height it gave, the one the popup was sized for.
TEST_F(ImageComboBoxTest, TheMeasureItemEventSetsTheRowsOfTheOpenList) {
  class TMeasure : public TObject {
   public:
    Integer Height = 0;
    void Measure(TcxCustomComboBox*, Integer index, TcxCanvas*, Integer& height) { height = Height + index; }
  } measure;
  Owned<TComponent> root(new TComponent(nullptr));
  struct Case {
    Integer height;
    Boolean multiLine;
  };
  for (const Case c : {Case{40, false}, Case{8, false}, Case{40, true}, Case{8, true}}) {
    SCOPED_TRACE(testing::Message() << c.height << (c.multiLine ? " multi-line" : " one line"));
    auto* combo = new TcxImageComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 140, 21);
    TcxImageComboBoxProperties* p = combo->GetProperties();
    p->SetImages(NewImages(root.get(), 3));
    p->SetMultiLineText(c.multiLine);
    measure.Height = c.height;
    p->SetOnMeasureItem(TcxComboBoxMeasureItemEvent(&measure, &TMeasure::Measure));
    for (Integer i = 0; i < 3; ++i) AddItem(p, Variant(i), "abc"_a);
    Show();
    combo->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(combo->HasOpenPopup());
    auto* list = ListOf(combo);
    ASSERT_NE(list, nullptr);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(list->ItemRect(i).Height(), c.height + i) << "row " << i;
    EXPECT_EQ(list->GetClientHeight(), 3 * c.height + 3) << "the popup holds the rows";
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    combo->SetVisible(false);
  }
}

// A row the list measures on its own is offered to the measure-item event at its text line with a
// pixel above and below it, or at its image with the same margin, whichever is higher.
TEST_F(ImageComboBoxTest, TheMeasureItemEventIsOfferedTheRowsOwnHeight) {
  class TMeasure : public TObject {
   public:
    std::vector<Integer> Offered;
    void Measure(TcxCustomComboBox*, Integer, TcxCanvas*, Integer& height) { Offered.push_back(height); }
  } measure;
  Owned<TComponent> root(new TComponent(nullptr));
  for (const Boolean withImages : {false, true}) {
    SCOPED_TRACE(withImages ? "with images" : "without images");
    measure.Offered.clear();
    auto* combo = new TcxImageComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 140, 21);
    TcxImageComboBoxProperties* p = combo->GetProperties();
    if (withImages) p->SetImages(NewImages(root.get(), 3));
    p->SetOnMeasureItem(TcxComboBoxMeasureItemEvent(&measure, &TMeasure::Measure));
    for (Integer i = 0; i < 3; ++i) AddItem(p, Variant(i), "abc"_a);
    ASSERT_TRUE(OpenWithF4(combo));
    auto* list = ListOf(combo);
    ASSERT_NE(list, nullptr);
    TcxScreenCanvas* canvas = GetScreenCanvas();
    canvas->SetCanvasFont(list->GetFont());
    const Integer expected = std::max<Integer>(canvas->TextHeightOf("Wg"_a), withImages ? 16 : 0) + 2;
    ASSERT_FALSE(measure.Offered.empty());
    for (const Integer offered : measure.Offered) EXPECT_EQ(offered, expected);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(list->ItemRect(i).Height(), expected) << "row " << i;
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    combo->SetVisible(false);
  }
}

// A one-line list's rows are a line of text with a pixel above and below it, or the image with
// its margin when that is taller, with or without a measure-item event; the combo box's ItemHeight
// does not size them.
TEST_F(ImageComboBoxTest, EveryRowOfAOneLineListIsALineOfTextWithItsMarginOrTheImage) {
  Owned<TComponent> root(new TComponent(nullptr));
  struct Case {
    Boolean Images;
    Integer ItemHeight;
  };
  for (const Case c : {Case{false, 0}, Case{true, 0}, Case{false, 30}}) {
    SCOPED_TRACE(std::string(c.Images ? "with images" : "without images") + ", ItemHeight " +
                 std::to_string(c.ItemHeight));
    auto* combo = new TcxImageComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 140, 21);
    TcxImageComboBoxProperties* p = combo->GetProperties();
    if (c.Images) p->SetImages(NewImages(root.get(), 3));
    p->SetItemHeight(c.ItemHeight);
    for (Integer i = 0; i < 3; ++i) AddItem(p, Variant(i), "Wg"_a);
    ASSERT_TRUE(OpenWithF4(combo));
    auto* list = ListOf(combo);
    ASSERT_NE(list, nullptr);
    TcxScreenCanvas* canvas = GetScreenCanvas();
    canvas->SetCanvasFont(list->GetFont());
    const Integer expected = std::max<Integer>(canvas->TextHeightOf("Wg"_a) + 2, c.Images ? 16 + 2 : 0);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(list->ItemRect(i).Height(), expected) << "row " << i;
    EXPECT_EQ(list->GetClientHeight(), 3 * expected) << "the open list holds its three rows";
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    combo->SetVisible(false);
  }
}

// Descriptions wrap between words as they were measured: a word wider than the list runs past its
// edge on a line of its own instead of being split over lines the row was not measured for, and
// the words after it keep their line.
TEST_F(ImageComboBoxTest, AMultiLineDescriptionBreaksOnlyBetweenWords) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 140, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  p->SetMultiLineText(true);
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(combo->GetStyle()->GetFont());
  AnsiString word;
  while (canvas->TextWidthOf(word) < 200) word += "W";
  AddItem(p, Variant(1), word + " ab");
  ASSERT_TRUE(OpenWithF4(combo));
  auto* list = ListOf(combo);
  ASSERT_NE(list, nullptr);
  canvas->SetCanvasFont(list->GetFont());
  const Integer line = canvas->TextHeightOf("Wg"_a);
  const TRect row = list->ItemRect(0);
  ASSERT_EQ(row.Height(), 2 * line + 2) << "measured for the word and the words after it";
  const orv::TSurface s = orv::headless::CaptureWindow(list->GetHandle());
  Integer secondLineRight = -1;
  // Inside the row's outer pixels, where the list's focus rectangle lies.
  for (int y = row.Top + line; y < row.Bottom - 1 && y < s.Height(); ++y)
    for (int x = row.Left + 1; x < row.Right - 1 && x < s.Width(); ++x)
      if (const COLORREF c = orv::PixelToColor(s.Pixel(x, y)); GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128)
        secondLineRight = std::max(secondLineRight, Integer(x));
  EXPECT_GE(secondLineRight, row.Left) << "the second line is written";
  EXPECT_LE(secondLineRight, row.Left + 2 + canvas->TextWidthOf("ab"_a)) << "and holds the words after the long one";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}
// Rows too tall for the popup to hold are scrolled: they are measured beside the list's scroll bar,
// and each description keeps all its lines.
TEST_F(ImageComboBoxTest, MultiLineRowsTallerThanThePopupAreMeasuredBesideTheScrollBar) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 140, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  p->SetMultiLineText(true);
  AnsiString text;
  for (int i = 0; i < 120; ++i) text += "word" + IntToStr(i) + " ";
  for (Integer i = 0; i < 3; ++i) AddItem(p, Variant(i), text);
  ASSERT_TRUE(OpenWithF4(combo));
  auto* list = ListOf(combo);
  ASSERT_NE(list, nullptr);
  ASSERT_GT(3 * list->ItemRect(0).Height(), list->GetClientHeight()) << "the rows do not fit";
  EXPECT_NE(GetWindowLongPtr(list->GetHandle(), GWL_STYLE) & WS_VSCROLL, 0);
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(list->GetFont());
  TRect r{0, 0, list->GetClientWidth() - 2, 0};
  DrawText(canvas->GetDCHandle(), text.data(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(list->ItemRect(i).Height(), r.Height() + 2) << "row " << i;
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}
// A sizeable popup the user makes lower than its rows scrolls them, while still open and when opened
// again at that height: they are measured beside the scroll bar, and each description keeps all its
// lines.
TEST_F(ImageComboBoxTest, MultiLineRowsOfAPopupTheUserMadeLowerAreMeasuredBesideTheScrollBar) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 140, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  p->SetMultiLineText(true);
  p->SetDropDownSizeable(true);
  for (Integer i = 0; i < 3; ++i) AddItem(p, Variant(i), "a description of several words that wraps over lines"_a);
  ASSERT_TRUE(OpenWithF4(combo));
  TcxCustomEditPopupWindow* popup = combo->GetPopupWindow();
  TcxCustomEditPopupWindowViewInfo* vi = popup->GetPopupViewInfo();
  auto* list = ListOf(combo);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(vi->GripCorner, 3);
  const TRect grip = vi->GripHitRect;
  const TPoint start = popup->ClientToScreen(TPoint{(grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2});
  orv::headless::MouseMove(start.X, start.Y);
  Run();
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(start.X, start.Y - list->GetClientHeight() / 2);
  Run();
  orv::headless::MouseUp();
  Run();
  const AnsiString text = p->GetItems()->GetItem(0)->GetDescription();
  // Still open at the height the user gave it, and opened again at that height.
  for (const char* when : {"while open", "opened again"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "opened again") {
      orv::headless::PressKey(VK_ESCAPE);
      Run();
      orv::headless::PressKey(VK_F4);
      Run();
    }
    ASSERT_TRUE(combo->HasOpenPopup());
    list = ListOf(combo);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(GetWindowLongPtr(list->GetHandle(), GWL_STYLE) & WS_VSCROLL, 0) << "the rows scroll";
    TcxScreenCanvas* canvas = GetScreenCanvas();
    canvas->SetCanvasFont(list->GetFont());
    TRect r{0, 0, list->GetClientWidth() - 2, 0};
    DrawText(canvas->GetDCHandle(), text.data(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(list->ItemRect(i).Height(), r.Height() + 2) << "row " << i;
  }
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

namespace {
// Visual styles that open every class, with desktop composition on or off.
struct TImageComboTheme {
  static inline BOOL Composed = FALSE;
  static HTHEME Open(HANDLE, const char16_t*) { return HTHEME(1); }
  static HRESULT Close(HTHEME) { return S_OK; }
  static BOOL Active() { return TRUE; }
  static HRESULT Composition(BOOL* enabled) {
    *enabled = Composed;
    return S_OK;
  }
};
}  // namespace

// Under visual styles an image combo box is drawn as a themed combo box (keeping a pixel between
// its text and its button) only with desktop composition; without it, as a themed edit box with a
// button.
TEST_F(ImageComboBoxTest, AThemedEditorIsComboLikeOnlyWithDesktopComposition) {
  orv::TThemeLibrary library;
  library.OpenThemeData = TImageComboTheme::Open;
  library.CloseThemeData = TImageComboTheme::Close;
  library.IsThemeActive = TImageComboTheme::Active;
  orv::BindThemeLibrary(&library);
  orv::TCompositionLibrary composition;
  composition.DwmIsCompositionEnabled = TImageComboTheme::Composition;
  orv::BindCompositionLibrary(&composition, 6);
  struct TUnbind {
    ~TUnbind() {
      orv::BindCompositionLibrary(nullptr, 6);
      orv::BindThemeLibrary(nullptr);
      TImageComboTheme::Composed = FALSE;
    }
  } unbind;
  for (const BOOL composed : {FALSE, TRUE}) {
    SCOPED_TRACE(composed ? "composition on" : "composition off");
    TImageComboTheme::Composed = composed;
    ASSERT_EQ(IsDesktopCompositionEnabled(), composed != FALSE);
    auto* combo = new TcxImageComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 140, 21);
    combo->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    AddItem(combo->GetProperties(), Variant(1), "One"_a);
    Show();
    combo->SetFocus();
    Run();
    auto* viewInfo = static_cast<TcxCustomTextEditViewInfo*>(combo->GetEditViewInfo());
    ASSERT_TRUE(viewInfo->NativeStyle);
    ASSERT_EQ(viewInfo->GetButtonCount(), 1);
    EXPECT_EQ(viewInfo->IsComboLike, composed != FALSE);
    EXPECT_EQ(viewInfo->ClientRect.Right, viewInfo->GetButton(0)->Bounds.Left - (composed ? 1 : 0));
    combo->SetVisible(false);
  }
}

// With an edit mask the editor's Text is still the description it shows for its value, fitted
// into the mask, whoever set the value.
TEST_F(ImageComboBoxTest, AMaskedEditorsTextIsTheDescriptionOfItsValue) {
  auto* combo = new TcxImageComboBox(Form.get());
  combo->SetParent(Form.get());
  combo->SetBounds(10, 10, 150, 21);
  TcxImageComboBoxProperties* p = combo->GetProperties();
  AddItem(p, Variant(1), "One");
  AddItem(p, Variant(2), "Two");
  p->SetEditMask(">LLL");
  Show();
  for (const Integer value : {2, 1}) {
    combo->SetEditValueProperty(Variant(value));
    Run();
    EXPECT_EQ(combo->GetText(), value == 2 ? "TWO" : "ONE") << value;
  }
  combo->SetEditValueProperty(Null());
  Run();
  EXPECT_EQ(combo->GetText(), "   ") << "no item: the mask's blanks";
}

// Setting Text never makes the text itself the value: the value is an item's, and a text does not
// choose another item, with an edit mask as without one. The box goes on showing the value's
// description, so that what it shows, its Text and its value agree.
TEST_F(ImageComboBoxTest, SettingTheTextKeepsTheValueAndItsDescriptionWithOrWithoutAMask) {
  for (const char* mask : {"", "ccccccccc"}) {
    SCOPED_TRACE(std::string("mask ") + mask);
    auto* combo = new TcxImageComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 150, 21);
    TcxImageComboBoxProperties* p = combo->GetProperties();
    AddItem(p, Variant("ru"), "Россия"_a);
    AddItem(p, Variant("fr"), "Франция"_a);
    p->SetEditMask(mask);
    Show();
    combo->SetEditValueProperty(Variant("ru"));
    Run();
    for (const AnsiString& text : std::vector<AnsiString>{"Франция"_a, "nowhere"}) {
      combo->SetText(text);
      Run();
      EXPECT_EQ(VarToStr(combo->GetEditValueProperty()), "ru") << orv::AnsiToUtf8(text);
      EXPECT_EQ(combo->GetTextViewInfo()->ShownText, "Россия"_a) << orv::AnsiToUtf8(text);
      EXPECT_EQ(combo->GetInnerText(), "Россия"_a) << orv::AnsiToUtf8(text) << ": the text box";
      EXPECT_EQ(TrimRight(combo->GetText()), "Россия"_a) << orv::AnsiToUtf8(text);
    }
    combo->SetVisible(false);
  }
}
