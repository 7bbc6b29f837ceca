// How wide and high the entries of an open menu are, read from the menu the user sees: a plain
// entry is its icon column, its caption, the look's content margins and its separator room; a
// sub item adds room for its arrow; a captioned separator is measured in the bold face it is
// written in and stands two line heights taller than an entry (one as the first entry). Without
// an image, a toolbar button's glyph counts as the manager's glyph size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class MenuItemSizesTest : public BarFormTest {
 protected:
  MenuItemSizesTest() : BarFormTest({100, 100, 460, 320}) {}

  // A popup menu of the items, shown at (150, 150).
  TdxBarSubMenuControl* Popup(std::initializer_list<TdxBarItem*> items) {
    auto* popup = new TdxBarPopupMenu(Form.get());
    popup->SetBarManager(Manager);
    for (TdxBarItem* item : items) popup->GetLinks()->AddItem(item);
    Show();
    popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    return popup->GetSubMenuControl();
  }
  void CloseMenus() {
    orv::headless::PressKey(VK_ESCAPE);
    Run();
  }
  TdxBarSeparator* NewSeparator(const AnsiString& caption) {
    auto* separator = new TdxBarSeparator(Form.get());
    separator->SetParentComponent(Manager);
    separator->SetCaption(caption);
    return separator;
  }
  // The widening the look gives every menu entry.
  Integer LookWidening() const {
    Integer widening = 0;
    Manager->GetPainter()->AdjustMenuItemWidth(widening);
    return widening;
  }

  struct TLook {
    const char* Name;
    TdxBarManagerStyle Style;
  };
  static constexpr TLook kLooks[] = {{"standard", bmsStandard}, {"flat", bmsFlat}, {"office 2003", bmsOffice11}};
};

}  // namespace

// The widest entry sets the menu's width: the icon column, the caption, the content margins (3
// on each side) and the look's separator room (the menu's begin-group gap), widened by the look;
// a sub item adds half the text size for its arrow.
TEST_F(MenuItemSizesTest, AnEntryIsItsCaptionTheMarginsAndTheSeparatorRoom) {
  for (const TLook& look : kLooks) {
    SCOPED_TRACE(look.Name);
    Manager->SetStyle(look.Style);
    auto* sub = new TdxBarSubItem(Form.get());
    sub->SetParentComponent(Manager);
    sub->SetCaption("Morecommandsunderhere");
    sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Inner"));
    for (const Boolean subItem : {false, true}) {
      SCOPED_TRACE(subItem ? "sub item" : "button");
      TdxBarItem* item = subItem ? static_cast<TdxBarItem*>(sub)
                                 : NewTestButton(Manager, Form.get(), "Synchronizeallfoldersnow");
      TdxBarSubMenuControl* menu = Popup({item, NewTestButton(Manager, Form.get(), "Open")});
      ASSERT_NE(menu, nullptr);
      TCanvas* canvas = menu->GetCanvas();
      canvas->SetFont(menu->GetFont());
      const Integer expected = menu->GetIconAreaSize() + canvas->TextWidth(item->GetCaption()) + 3 + 3 +
                               menu->GetBeginGroupSize() + LookWidening() +
                               (subItem ? menu->GetTextSize() / 2 : 0);
      ASSERT_GT(expected, 100) << "the caption must make the entry wider than the narrowest menu";
      const TRect entry = menu->GetViewInfoControl(0)->GetItemRect();
      EXPECT_EQ(entry.Width(), expected);
      EXPECT_EQ(menu->GetViewInfoControl(1)->GetItemRect().Width(), expected);
      CloseMenus();
    }
  }
}

// An entry with a shortcut adds the shortcut's text after a gap of the menu's text size less 6:
// the menu is as wide as that sum with the margins and the separator room. The flat looks start
// the text 6 pixels further in, end it a pixel earlier and keep a narrower separator room: there
// the entry is as wide as its text needs, the caption, the classic look's 2 pixels, the shortcut
// and the arrow column (the text size and 5), so that the caption does not run into the shortcut.
TEST_F(MenuItemSizesTest, AShortCutAddsItsTextAfterAGapOfTheTextSizeLessSix) {
  for (const TLook& look : kLooks) {
    SCOPED_TRACE(look.Name);
    Manager->SetStyle(look.Style);
    TdxBarButton* item = NewTestButton(Manager, Form.get(), "Synchronizeallfoldersnow");
    item->SetShortCut(ShortCut('O', false, true, false));
    TdxBarSubMenuControl* menu = Popup({item, NewTestButton(Manager, Form.get(), "Open")});
    ASSERT_NE(menu, nullptr);
    TCanvas* canvas = menu->GetCanvas();
    canvas->SetFont(menu->GetFont());
    const AnsiString shortCut = ShortCutToText(item->GetShortCut());
    ASSERT_EQ(shortCut, "Ctrl+O");
    const Integer caption = canvas->TextWidth(item->GetCaption()), text = canvas->TextWidth(shortCut);
    const Integer sum = menu->GetIconAreaSize() + caption + text + menu->GetTextSize() - 6 + 3 + 3 +
                        menu->GetBeginGroupSize() + LookWidening();
    const Integer room = menu->GetIconAreaSize() + 3 + 6 + caption + 2 + text + menu->GetTextSize() + 5 + 1;
    const Integer expected = look.Style == bmsStandard ? sum : std::max(sum, room);
    EXPECT_EQ(menu->GetViewInfoControl(0)->GetItemRect().Width(), expected);
    EXPECT_EQ(menu->GetViewInfoControl(1)->GetItemRect().Width(), expected);
    CloseMenus();
  }
}

// A sub item shows no shortcut text in a menu: one with a shortcut takes only the gap of the text
// size less 6, not the room of a text it never draws.
TEST_F(MenuItemSizesTest, ASubItemWithAShortCutTakesNoRoomForAShortCutText) {
  for (const TLook& look : kLooks) {
    SCOPED_TRACE(look.Name);
    Manager->SetStyle(look.Style);
    auto* sub = new TdxBarSubItem(Form.get());
    sub->SetParentComponent(Manager);
    sub->SetCaption("Morecommandsunderhere");
    sub->SetShortCut(ShortCut('O', false, true, false));
    sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Inner"));
    TdxBarSubMenuControl* menu = Popup({sub, NewTestButton(Manager, Form.get(), "Open")});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetViewInfoControl(0)->GetDrawParams()->ShortCutText, "");
    TCanvas* canvas = menu->GetCanvas();
    canvas->SetFont(menu->GetFont());
    const Integer expected = menu->GetIconAreaSize() + canvas->TextWidth(sub->GetCaption()) + menu->GetTextSize() - 6 +
                             3 + 3 + menu->GetBeginGroupSize() + LookWidening() + menu->GetTextSize() / 2;
    EXPECT_EQ(menu->GetViewInfoControl(0)->GetItemRect().Width(), expected);
    CloseMenus();
  }
}

// A captioned separator is written in bold and measured so: the widest entry, it makes the menu as
// wide as its bold caption with the separator's offsets and room, and the caption's ink stays
// inside the entry. It is two separator lines taller than an entry, one as the first entry.
TEST_F(MenuItemSizesTest, ACaptionedSeparatorIsMeasuredBoldAndTallerByItsLines) {
  for (const TLook& look : kLooks) {
    SCOPED_TRACE(look.Name);
    Manager->SetStyle(look.Style);
    // A face whose bold is wider than its regular (the test font's is not).
    Manager->GetFont()->SetName("Arial");
    TdxBarSeparator* separator = NewSeparator("Mostrecentlyopeneddocuments");
    TdxBarSubMenuControl* menu =
        Popup({NewTestButton(Manager, Form.get(), "Open"), separator, NewTestButton(Manager, Form.get(), "Save")});
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetViewInfoCount(), 3);
    TdxBarPainter* painter = Manager->GetPainter();
    TCanvas* canvas = menu->GetCanvas();
    canvas->SetFont(menu->GetFont());
    canvas->GetFont()->SetStyle(TFontStyles{fsBold});
    const Integer bold = canvas->TextWidth("Mostrecentlyopeneddocuments");
    canvas->SetFont(menu->GetFont());
    ASSERT_GT(bold, canvas->TextWidth("Mostrecentlyopeneddocuments")) << "the bold face must be wider";
    TRect offsets;
    painter->GetSeparatorItemOffsets(offsets);
    const TRect open = menu->GetViewInfoControl(0)->GetItemRect();
    const TRect group = menu->GetViewInfoControl(1)->GetItemRect();
    EXPECT_EQ(group.Width(), bold + offsets.Left + offsets.Right + menu->GetBeginGroupSize() + LookWidening());
    EXPECT_EQ(group.Height(), open.Height() + 2 * painter->GetSeparatorLineHeight());

    // The caption's ink: the separator's lines run through it, so look for the menu text colour.
    const orv::TSurface shown = orv::headless::CaptureClient(menu->GetHandle());
    const std::uint32_t ink = std::uint32_t(ColorToRGB(clMenuText)) & 0xFFFFFF;
    const std::uint32_t btnText = std::uint32_t(ColorToRGB(clBtnText)) & 0xFFFFFF;
    Integer lastInk = -1;
    for (Integer x = group.Left; x < group.Right; ++x)
      for (Integer y = group.Top; y < group.Bottom; ++y) {
        const std::uint32_t c = orv::PixelToColor(shown.Pixel(x, y)) & 0xFFFFFF;
        if (c == ink || c == btnText) lastInk = x;
      }
    ASSERT_GT(lastInk, group.Left);
    EXPECT_LT(lastInk, group.Right - 1 - offsets.Right);
    CloseMenus();

    // As the first entry it has one line above its caption.
    TdxBarSubMenuControl* first = Popup({NewSeparator("Group"), NewTestButton(Manager, Form.get(), "Open")});
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetViewInfoCount(), 2);
    EXPECT_EQ(first->GetViewInfoControl(0)->GetItemRect().Height(),
              first->GetViewInfoControl(1)->GetItemRect().Height() + painter->GetSeparatorLineHeight());
    CloseMenus();
  }
}

// A toolbar button without an image counts its glyph as the manager's glyph size: 16, and 32
// with large icons.
// Large icons take the width of the large images when they are used for large icons.
TEST_F(MenuItemSizesTest, LargeIconsTakeTheLargeImagesWidthWhenThoseAreUsed) {
  auto* large = new TCustomImageList(Form.get(), 48, 48);
  TdxBarImageOptions* options = Manager->GetImageOptions();
  options->SetLargeImages(large);
  options->SetLargeIcons(true);
  EXPECT_EQ(options->GetGlyphSize(), 32);
  options->SetLargeIcons(false);
  EXPECT_EQ(options->GetGlyphSize(), 16);
  options->SetUseLargeImagesForLargeIcons(true);
  options->SetLargeIcons(true);
  EXPECT_EQ(options->GetGlyphSize(), 48);
}

// Large icons switched on before the manager is told to use its large images: from then on the
// toolbar's buttons take the large images' size, where they kept the 32 pixels of large icons
// without them and cut the larger images off.
TEST_F(MenuItemSizesTest, UsingTheLargeImagesForLargeIconsAlreadyOnTakesTheirSize) {
  auto* large = new TCustomImageList(Form.get(), 48, 48);
  TdxBarImageOptions* options = Manager->GetImageOptions();
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Bar", dsTop, 0);
  TdxBarButton* button = NewTestButton(Manager, Form.get(), "Open");
  button->SetPaintStyle(psCaptionGlyph);
  bar->GetLinks()->AddItem(button);
  Show();
  options->SetLargeIcons(true);
  options->SetLargeImages(large);
  Run();
  const Integer extra = Manager->GetPainter()->GetExtraHeight();
  ASSERT_EQ(bar->GetLinks()->GetItem(0)->GetItemRect().Height(), 32 + extra);
  options->SetUseLargeImagesForLargeIcons(true);
  Run();
  EXPECT_EQ(options->GetGlyphSize(), 48);
  EXPECT_EQ(bar->GetLinks()->GetItem(0)->GetItemRect().Height(), 48 + extra);
  options->SetUseLargeImagesForLargeIcons(false);
  Run();
  EXPECT_EQ(options->GetGlyphSize(), 32);
  EXPECT_EQ(bar->GetLinks()->GetItem(0)->GetItemRect().Height(), 32 + extra);
}

// Freeing the large images that set the large glyph size gives large icons their size without
// them again, 32, and a shown toolbar's buttons shrink to it.
TEST_F(MenuItemSizesTest, FreeingTheLargeImagesInUseGivesLargeIconsTheirOwnSizeAgain) {
  auto* large = new TCustomImageList(Form.get(), 48, 48);
  TdxBarImageOptions* options = Manager->GetImageOptions();
  options->SetLargeImages(large);
  options->SetUseLargeImagesForLargeIcons(true);
  options->SetLargeIcons(true);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Bar", dsTop, 0);
  TdxBarButton* button = NewTestButton(Manager, Form.get(), "Open");
  button->SetPaintStyle(psCaptionGlyph);
  bar->GetLinks()->AddItem(button);
  Show();
  ASSERT_EQ(options->GetGlyphSize(), 48);
  const Integer extra = Manager->GetPainter()->GetExtraHeight();
  ASSERT_EQ(bar->GetLinks()->GetItem(0)->GetItemRect().Height(), 48 + extra);
  large->Free();
  Run();
  EXPECT_EQ(options->GetLargeImages(), nullptr);
  EXPECT_EQ(options->GetGlyphSize(), 32);
  EXPECT_EQ(bar->GetLinks()->GetItem(0)->GetItemRect().Height(), 32 + extra);
}

// An image list freed while the manager holds it leaves the property that held it empty, and
// a shown toolbar that drew from it still paints.
TEST_F(MenuItemSizesTest, AFreedImageListLeavesItsPropertyEmpty) {
  TdxBarImageOptions* options = Manager->GetImageOptions();
  using TGet = TCustomImageList* (TdxBarImageOptions::*)() const;
  using TSet = void (TdxBarImageOptions::*)(TCustomImageList*);
  struct TCase {
    const char* Name;
    TGet Get;
    TSet Set;
  };
  const TCase cases[] = {{"Images", &TdxBarImageOptions::GetImages, &TdxBarImageOptions::SetImages},
                         {"DisabledImages", &TdxBarImageOptions::GetDisabledImages, &TdxBarImageOptions::SetDisabledImages},
                         {"HotImages", &TdxBarImageOptions::GetHotImages, &TdxBarImageOptions::SetHotImages},
                         {"LargeImages", &TdxBarImageOptions::GetLargeImages, &TdxBarImageOptions::SetLargeImages},
                         {"DisabledLargeImages", &TdxBarImageOptions::GetDisabledLargeImages,
                          &TdxBarImageOptions::SetDisabledLargeImages}};
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Bar", dsTop, 0);
  TdxBarButton* button = NewTestButton(Manager, Form.get(), "Open");
  button->SetImageIndex(0);
  bar->GetLinks()->AddItem(button);
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* list = new TCustomImageList(Form.get(), 16, 16);
    orv::test::Owned<TBitmap> picture(new TBitmap());
    picture->SetSize(16, 16);
    list->Add(picture.get(), nullptr);
    (options->*c.Set)(list);
    Run();
    ASSERT_EQ((options->*c.Get)(), list);
    list->Free();
    EXPECT_EQ((options->*c.Get)(), nullptr);
    bar->GetControl()->Repaint();
    Run();
    orv::headless::CaptureClient(bar->GetControl()->GetHandle());
  }
}

TEST_F(MenuItemSizesTest, WithoutAnImageTheGlyphIsTheManagersGlyphSize) {
  auto* images = new TCustomImageList(Form.get(), 24, 24);
  Manager->GetImageOptions()->SetImages(images);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Bar", dsTop, 0);
  bar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Plain"));
  Show();
  for (const Boolean large : {false, true}) {
    SCOPED_TRACE(large ? "large icons" : "small icons");
    Manager->GetImageOptions()->SetLargeIcons(large);
    Run();
    TdxBarItemControl* control = bar->GetLinks()->GetItem(0)->GetControl();
    ASSERT_NE(control, nullptr);
    const Integer size = large ? 32 : 16;
    EXPECT_EQ(control->GetGlyphSize(control->GetDrawParams()->SizeMode), (TSize{size, size}));
  }
}
