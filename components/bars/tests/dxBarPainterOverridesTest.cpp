// What the flat, Office 2003 and XP painters draw differently from the base look: the Office
// 2003 arrows; a label's flat border; list entries two pixels below the top; the Office 2003
// caption background of edits, its captioned separators, its drop-down part brushes and the
// button face under disabled edits; the XP look's drop-down part that carries its own arrow on
// toolbars; and where an edit's caption starts in a menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace painter_overrides_test {

std::uint32_t PoRgb(TColor color) { return std::uint32_t(ColorToRGB(color)) & 0xFFFFFF; }
std::uint32_t PoSys(int index) { return std::uint32_t(GetSysColor(index)) & 0xFFFFFF; }

// A 32-bit memory DC filled with one colour.
class TPoSurface {
 public:
  TPoSurface(Integer width, Integer height, COLORREF fill = RGB(255, 0, 255))
      : FDC(CreateCompatibleDC(nullptr)), FWidth(width), FHeight(height) {
    HDC screen = GetDC(nullptr);
    FBitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    FOld = SelectObject(FDC, FBitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, width, height};
    FillRect(FDC, &all, brush);
    DeleteObject(brush);
  }
  ~TPoSurface() {
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  TPoSurface(const TPoSurface&) = delete;
  TPoSurface& operator=(const TPoSurface&) = delete;
  HDC DC() const { return FDC; }
  std::uint32_t At(Integer x, Integer y) const { return std::uint32_t(GetPixel(FDC, x, y)) & 0xFFFFFF; }
  // Whether every pixel equals the other surface's.
  Boolean SameAs(const TPoSurface& other) const {
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = 0; x < FWidth; ++x)
        if (At(x, y) != other.At(x, y)) return false;
    return true;
  }
  // The first row holding a pixel of the colour (-1: none).
  Integer FirstRowOf(std::uint32_t color) const {
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = 0; x < FWidth; ++x)
        if (At(x, y) == color) return y;
    return -1;
  }
  Integer CountOf(std::uint32_t color) const {
    Integer count = 0;
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = 0; x < FWidth; ++x) count += At(x, y) == color ? 1 : 0;
    return count;
  }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
  Integer FWidth, FHeight;
};

std::uint32_t PoBrushRgb(HBRUSH brush) {
  TPoSurface s(1, 1);
  RECT r{0, 0, 1, 1};
  FillRect(s.DC(), &r, brush);
  return s.At(0, 0);
}

struct TPoOffice11Colors {
  TPoOffice11Colors() { AcquireOffice11Resources(); }
  ~TPoOffice11Colors() { ReleaseOffice11Resources(); }
};

// ==== The Office 2003 arrows ====================================================================

// The Office 2003 look draws its own filled arrows, in every state, where the other looks draw
// the generic ones: the same pixels as the foundation's Office 2003 arrow.
TEST(PainterOffice11ArrowsTest, DropDownAndDirectionArrowsAreTheOffice2003Arrows) {
  TPoOffice11Colors palette;
  TdxBarOffice11Painter office11{TcxCustomLookAndFeelPainterClass()};
  TdxBarFlatPainter flat{TcxCustomLookAndFeelPainterClass()};
  const TRect rect{0, 0, 15, 13};
  for (const Boolean enabled : {true, false})
    for (const Integer direction : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "enabled " << enabled << ", direction " << direction);
      TPoSurface drawn(15, 13), expected(15, 13), generic(15, 13);
      office11.DrawDropDownArrow(drawn.DC(), rect, clRed, true, false, enabled, direction);
      DrawOffice11ArrowInRect(expected.DC(), rect, direction == 1, enabled, false);
      EXPECT_TRUE(drawn.SameAs(expected));
      flat.DrawDropDownArrow(generic.DC(), rect, clDefault, true, false, enabled, direction);
      EXPECT_FALSE(drawn.SameAs(generic));

      TPoSurface direct(15, 13), directExpected(15, 13);
      office11.DrawDirectionArrow(direct.DC(), rect, clRed, true, enabled, false, 4, direction);
      DrawOffice11Arrow(directExpected.DC(), rect, direction == 1, 4, false, enabled);
      EXPECT_TRUE(direct.SameAs(directExpected));
      // The palette's colour, not the one passed in.
      EXPECT_EQ(direct.CountOf(PoRgb(clRed)), 0);
    }
}

// In an Office 2003 menu a sub item's arrow is the Office 2003 arrow: a filled triangle in the
// palette's text colour with no emboss (the generic arrow of a disabled sub item is embossed).
TEST(PainterOffice11ArrowsTest, ADisabledSubItemsArrowInAMenuIsTheFlatOffice2003Arrow) {
  TPoOffice11Colors palette;
  TdxBarOffice11Painter office11{TcxCustomLookAndFeelPainterClass()};
  TdxBarStandardPainter standard{TcxCustomLookAndFeelPainterClass()};
  // The standard look embosses a disabled arrow in the highlight colour; the Office 2003 one
  // draws one colour.
  TPoSurface plain(15, 13, RGB(1, 2, 3)), embossed(15, 13, RGB(1, 2, 3));
  office11.DrawDirectionArrow(plain.DC(), TRect{0, 0, 15, 13}, clDefault, false, false, false, 4, 3);
  standard.DrawDirectionArrow(embossed.DC(), TRect{0, 0, 15, 13}, clDefault, false, false, false, 4, 3);
  EXPECT_GT(embossed.CountOf(PoSys(COLOR_BTNHIGHLIGHT)), 0);
  EXPECT_EQ(plain.CountOf(PoSys(COLOR_BTNHIGHLIGHT)), 0);
  EXPECT_GT(plain.CountOf(PoRgb(Office11DisabledTextColor)), 0);
}

// ==== Labels and list entries ===================================================================

// A label's border in the flat look is a flat ring of the border brush on all four sides, where
// the base look draws a sunken 3-D edge (shadow above and left, highlight below and right).
TEST(PainterFlatStaticTest, ALabelsBorderIsAFlatRing) {
  TdxBarFlatPainter flat{TcxCustomLookAndFeelPainterClass()};
  TdxBarStandardPainter standard{TcxCustomLookAndFeelPainterClass()};
  const struct {
    TdxBarPainter* Painter;
    std::uint32_t Bottom;
  } cases[] = {{&flat, PoSys(COLOR_BTNSHADOW)}, {&standard, PoSys(COLOR_BTNHIGHLIGHT)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Painter->ClassName());
    TPoSurface s(30, 20);
    TcxCanvas canvas(s.DC());
    TdxBarStaticLikeControlDrawParams params(nullptr);
    params.Canvas = &canvas;
    params.BorderStyle = 1;
    TRect rect{0, 0, 30, 20};
    c.Painter->DrawStaticBorder(&params, rect);
    EXPECT_EQ(rect, (TRect{1, 1, 29, 19}));
    EXPECT_EQ(s.At(15, 0), PoSys(COLOR_BTNSHADOW));
    EXPECT_EQ(s.At(0, 10), PoSys(COLOR_BTNSHADOW));
    EXPECT_EQ(s.At(15, 19), c.Bottom);
    EXPECT_EQ(s.At(29, 10), c.Bottom);
    EXPECT_EQ(s.At(15, 10), 0xFF00FFu) << "the inside is left to the background";
  }
}

// A list entry's text: two pixels below the top in the flat look (and in the XP look, which
// borrows it), at the top in the base look.
TEST(PainterFlatStaticTest, AListEntrysTextStandsTwoPixelsLowerInTheFlatAndXPLooks) {
  TdxBarFlatPainter flat{TcxCustomLookAndFeelPainterClass()};
  TdxBarXPPainter xp{TcxCustomLookAndFeelPainterClass()};
  TdxBarStandardPainter standard{TcxCustomLookAndFeelPainterClass()};
  auto draw = [](TdxBarPainter& painter, TPoSurface& s) {
    TcxCanvas canvas(s.DC());
    canvas.SetBrushColor(clWhite);
    canvas.GetFont()->SetColor(clBlack);
    SetTextColor(s.DC(), RGB(0, 0, 0));
    painter.DrawEditText(&canvas, TRect{0, 0, 60, 24}, "Moscow");
  };
  TPoSurface base(60, 24), flatText(60, 24), xpText(60, 24);
  draw(standard, base);
  draw(flat, flatText);
  draw(xp, xpText);
  const Integer top = base.FirstRowOf(0x000000);
  ASSERT_GE(top, 0);
  EXPECT_EQ(flatText.FirstRowOf(0x000000), top + 2);
  EXPECT_TRUE(xpText.SameAs(flatText));
  EXPECT_EQ(flatText.At(59, 23), 0xFFFFFFu) << "the rectangle is filled with the canvas brush";
}

// ==== The Office 2003 edits and drop-down parts ================================================

TEST(PainterOffice11EditsTest, TheCaptionBackgroundOfAnEditInAMenuIsThePopupOwnerColour) {
  TPoOffice11Colors palette;
  TdxBarOffice11Painter office11{TcxCustomLookAndFeelPainterClass()};
  const struct {
    Byte HostKind;
    std::uint32_t Expected;
  } cases[] = {{hkMenu, PoRgb(Office11PopupOwnerColor)}, {hkToolbar, PoBrushRgb(office11.GetToolbarBrush())}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.HostKind));
    TPoSurface s(20, 10);
    TcxCanvas canvas(s.DC());
    TdxBarEditLikeControlDrawParams params(nullptr);
    params.Canvas = &canvas;
    params.HostKind = c.HostKind;
    office11.DrawEditCaptionBackground(&params, TRect{2, 2, 18, 8});
    EXPECT_EQ(s.At(10, 5), c.Expected);
    EXPECT_EQ(s.At(1, 1), 0xFF00FFu);
  }
}

TEST(PainterOffice11EditsTest, TheDropDownPartsBrushFollowsTheStateAndDisabledEditsTakeTheButtonFace) {
  TPoOffice11Colors palette;
  TdxBarOffice11Painter office11{TcxCustomLookAndFeelPainterClass()};
  const struct {
    Boolean Selected, MenuOpen, Enabled;
    HBRUSH Expected;
  } cases[] = {
      {true, false, true, office11.GetSelectionBrush()},
      {true, true, true, office11.GetSelectionBrush()},
      {false, true, true, office11.GetFaceBrush()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Selected << c.MenuOpen);
    TdxBarEditLikeControlDrawParams params(nullptr);
    params.Selected = c.Selected;
    params.MenuOpen = c.MenuOpen;
    params.Enabled = c.Enabled;
    EXPECT_EQ(PoBrushRgb(office11.GetDropDownPartBrush(&params)), PoBrushRgb(c.Expected));
  }
  // Neither: the item's background, as the look gives it.
  TdxBarEditLikeControlDrawParams idle(nullptr);
  idle.Enabled = true;
  EXPECT_EQ(PoBrushRgb(office11.GetDropDownPartBrush(&idle)), PoBrushRgb(office11.GetItemBackgroundBrush(&idle)));
  // A disabled edit is painted on the button face.
  TdxBarEditLikeControlDrawParams disabled(nullptr);
  disabled.Enabled = false;
  EXPECT_EQ(PoRgb(office11.GetEditColor(&disabled)), PoSys(COLOR_BTNFACE));
}

// The XP look's split button carries its arrow in the themed drop-down part: on toolbars the
// painter adds none; in menus the base arrow is drawn.
TEST(PainterXPDropDownPartTest, OnlyMenusGetAnArrowDrawnOverTheDropDownPart) {
  TdxBarXPPainter xp{TcxCustomLookAndFeelPainterClass()};
  TdxBarStandardPainter standard{TcxCustomLookAndFeelPainterClass()};
  for (const Byte hostKind : {Byte(hkToolbar), Byte(hkMenu)}) {
    SCOPED_TRACE(int(hostKind));
    TPoSurface drawn(16, 20), base(16, 20);
    for (auto [painter, surface] : {std::pair<TdxBarPainter*, TPoSurface*>{&xp, &drawn}, {&standard, &base}}) {
      TcxCanvas canvas(surface->DC());
      TdxBarButtonLikeControlDrawParams params(nullptr);
      params.Canvas = &canvas;
      params.HostKind = hostKind;
      params.Enabled = true;
      params.DropDownEnabled = true;
      params.ArrowSize = TSize{11, 4};
      painter->DrawDropDownPartArrow(&params, TRect{0, 0, 16, 20});
    }
    EXPECT_GT(base.CountOf(PoSys(COLOR_BTNTEXT)), 0);
    if (hostKind == hkMenu)
      EXPECT_TRUE(drawn.SameAs(base));
    else
      EXPECT_EQ(drawn.CountOf(0xFF00FF), 16 * 20) << "nothing drawn";
  }
}

// ==== In menus ===================================================================================

class PainterMenuOverridesTest : public BarFormTest {
 protected:
  PainterMenuOverridesTest() : BarFormTest({100, 100, 400, 300}) {}
  // A popup menu of the items, shown at (150, 150).
  TdxBarSubMenuControl* Popup(std::initializer_list<TdxBarItem*> items) {
    auto* popup = new TdxBarPopupMenu(Form.get());
    for (TdxBarItem* item : items) popup->GetLinks()->AddItem(item);
    Show();
    popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    return popup->GetSubMenuControl();
  }
  static std::uint32_t PixelAt(TdxBarSubMenuControl* menu, const TPoint& client) {
    const orv::TSurface shown = orv::headless::CaptureWindow(menu->GetHandle());
    POINT origin{0, 0};
    ClientToScreen(menu->GetHandle(), &origin);
    RECT bounds{};
    GetWindowRect(menu->GetHandle(), &bounds);
    return std::uint32_t(orv::PixelToColor(shown.Pixel(origin.X - bounds.Left + client.X, origin.Y - bounds.Top + client.Y))) &
           0xFFFFFF;
  }
};

// A captioned separator in an Office 2003 menu stands on the band's second colour.
TEST_F(PainterMenuOverridesTest, AnOffice2003CaptionedSeparatorStandsOnTheBandColour) {
  Manager->SetStyle(bmsOffice11);
  auto* separator = new TdxBarSeparator(Form.get());
  separator->SetParentComponent(Manager);
  separator->SetCaption("Group");
  TdxBarSubMenuControl* menu =
      Popup({NewTestButton(Manager, Form.get(), "Open"), separator, NewTestButton(Manager, Form.get(), "Save")});
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetViewInfoCount(), 3);
  const TRect r = menu->GetViewInfoControl(1)->GetItemRect();
  // Right of the caption text, between the separator's lines.
  EXPECT_EQ(PixelAt(menu, TPoint{r.Right - 4, (r.Top + r.Bottom) / 2}), PoRgb(Office11MenuBandColor2));
}

// Where an edit without glyph in a menu starts its caption, as drawn: in the Office 2003 look
// where the menu's texts start (the first column of ink of "Name" is the same for the edit and
// for a button captioned alike); in the flat look at the look's own caption indent, 6 pixels
// into the item, left of the menu's texts.
TEST_F(PainterMenuOverridesTest, AMenuEditsCaptionStartsWhereItsLookPlacesIt) {
  for (const TdxBarManagerStyle style : {bmsFlat, bmsOffice11}) {
    SCOPED_TRACE(int(style));
    Manager->SetStyle(style);
    auto* edit = new TdxBarEdit(Form.get());
    edit->SetParentComponent(Manager);
    edit->SetCaption("Name");
    TdxBarSubMenuControl* menu = Popup({edit, NewTestButton(Manager, Form.get(), "Name")});
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetViewInfoCount(), 2);
    ASSERT_EQ(menu->GetViewInfoControl(0)->GetDrawParams()->HostKind, hkMenu);
    const orv::TSurface shown = orv::headless::CaptureClient(menu->GetHandle());
    const orv::TPixel ink = orv::ColorToPixel(TColor(GetSysColor(COLOR_MENUTEXT))) & 0xFFFFFF;
    auto firstInk = [&](TdxBarItemControl* control, Integer right) {
      const TRect r = control->GetItemRect();
      for (Integer x = r.Left; x < right; ++x)
        for (Integer y = r.Top; y < r.Bottom; ++y)
          if ((shown.Pixel(x, y) & 0xFFFFFF) == ink) return x;
      return -1;
    };
    TdxBarItemControl* editControl = menu->GetViewInfoControl(0);
    TdxBarItemControl* button = menu->GetViewInfoControl(1);
    const Integer buttonText = firstInk(button, button->GetItemRect().Right);
    ASSERT_GT(buttonText, button->GetItemRect().Left);
    const Integer editText = firstInk(editControl, editControl->GetPartRect(2).Right);
    if (style == bmsOffice11) {
      EXPECT_EQ(editText, buttonText);
    } else {
      EXPECT_EQ(editText, editControl->GetItemRect().Left + 6);
      EXPECT_LT(editText, buttonText);
    }
    menu->Close();
    Run();
  }
}

// The flat look lights an edit's glyph in a menu while the pointer is over its caption.
TEST_F(PainterMenuOverridesTest, AFlatMenuEditsCaptionIsHotUnderThePointer) {
  Manager->SetStyle(bmsFlat);
  auto* edit = new TdxBarEdit(Form.get());
  edit->SetParentComponent(Manager);
  edit->SetCaption("Name");
  TdxBarSubMenuControl* menu = Popup({edit, NewTestButton(Manager, Form.get(), "Open")});
  ASSERT_NE(menu, nullptr);
  TdxBarItemControl* control = menu->GetViewInfoControl(0);
  TdxBarPainter* painter = menu->GetPainter();
  EXPECT_FALSE(painter->IsEditCaptionHot(control));
  const TRect caption = control->GetPartRect(2);
  ASSERT_GT(caption.Width(), 0);
  POINT p{(caption.Left + caption.Right) / 2, (caption.Top + caption.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  EXPECT_EQ(control->GetHotPartIndex(), 2);
  EXPECT_TRUE(painter->IsEditCaptionHot(control));
  // The base look never calls it hot.
  TdxBarStandardPainter standard{TcxCustomLookAndFeelPainterClass()};
  EXPECT_FALSE(standard.IsEditCaptionHot(control));
  menu->Close();
  Run();
}

// An Office 2003 combo in a menu fills its button as the menu's open items are filled: the
// selection colour under the pointer, the popup owner's colour while its list is dropped down.
TEST_F(PainterMenuOverridesTest, AnOffice2003MenuCombosButtonTakesThePopupOwnerColourWhileDroppedDown) {
  Manager->SetStyle(bmsOffice11);
  auto* combo = new TdxBarCombo(Form.get());
  combo->SetParentComponent(Manager);
  combo->SetCaption("Country");
  combo->SetWidth(90);
  combo->GetItems()->Add("ALPHA");
  combo->GetItems()->Add("BETA");
  TdxBarSubMenuControl* menu = Popup({combo, NewTestButton(Manager, Form.get(), "Open")});
  ASSERT_NE(menu, nullptr);
  auto* control = dynamic_cast<TdxBarComboControl*>(menu->GetViewInfoControl(0));
  ASSERT_NE(control, nullptr);
  ASSERT_GT(control->GetPartCount(), 3);
  const TRect button = control->GetPartRect(3);
  ASSERT_GT(button.Width(), 4);
  // Columns of the button away from its centred arrow.
  auto fills = [&](std::uint32_t color) {
    Integer count = 0;
    for (Integer y = button.Top + 2; y < button.Bottom - 2; ++y)
      for (Integer x : {button.Left + 2, button.Right - 3}) count += PixelAt(menu, TPoint{x, y}) == color ? 1 : 0;
    return count;
  };
  const Integer rows = 2 * (button.Height() - 4);
  POINT p{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  orv::headless::Click(p.X, p.Y);
  Run();
  ASSERT_TRUE(control->IsDroppedDown());
  EXPECT_EQ(fills(PoRgb(Office11PopupOwnerColor)), rows);
  EXPECT_EQ(fills(PoRgb(Office11PressedSelectedColor)), 0);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(control->IsDroppedDown());
  orv::headless::MouseMove(p.X, p.Y + 1);
  Run();
  EXPECT_EQ(fills(PoRgb(Office11SelectedColor)), rows);
  menu->Close();
  Run();
}

// The flat look fills a combo's button in a menu as it fills the item: a disabled combo the
// keyboard stands on shows the selection there too, not a white box inside the selected row.
TEST_F(PainterMenuOverridesTest, AFlatMenuCombosButtonTakesTheSelectionWhereTheKeyboardStandsOnIt) {
  Manager->SetStyle(bmsFlat);
  auto* combo = new TdxBarCombo(Form.get());
  combo->SetParentComponent(Manager);
  combo->SetCaption("Country");
  combo->SetWidth(90);
  combo->GetItems()->Add("ALPHA");
  combo->SetEnabled(false);
  TdxBarSubMenuControl* menu = Popup({combo, NewTestButton(Manager, Form.get(), "Open")});
  ASSERT_NE(menu, nullptr);
  TdxBarPainter* painter = Manager->GetPainter();
  auto* control = dynamic_cast<TdxBarComboControl*>(menu->GetViewInfoControl(0));
  ASSERT_NE(control, nullptr);
  ASSERT_GT(control->GetPartCount(), 3);
  const TRect button = control->GetPartRect(3);
  ASSERT_GT(button.Width(), 4);
  // Columns of the button away from its centred arrow.
  auto fills = [&](std::uint32_t color) {
    Integer count = 0;
    for (Integer y = button.Top + 2; y < button.Bottom - 2; ++y)
      for (Integer x : {button.Left + 2, button.Right - 3}) count += PixelAt(menu, TPoint{x, y}) == color ? 1 : 0;
    return count;
  };
  const Integer rows = 2 * (button.Height() - 4);
  const std::uint32_t selection = PoBrushRgb(painter->GetSelectionBrush());
  ASSERT_NE(selection, PoBrushRgb(menu->GetBackgroundBrush()));
  EXPECT_EQ(fills(selection), 0);
  orv::headless::PressKey(VK_DOWN);
  Run();
  ASSERT_EQ(menu->GetSelectedItemControl(), control);
  EXPECT_EQ(fills(selection), rows);
  menu->Close();
  Run();
}

// An edit item's image shows only where the look gives the glyph a place apart from the caption
// and the edit box: the icon band of an Office 2003 menu. In the other looks' menus the edit
// shows its caption and box alone, and takes no room for a glyph.
TEST_F(PainterMenuOverridesTest, AMenuEditShowsItsImageOnlyInTheOffice2003IconBand) {
  auto* images = new TCustomImageList(Form.get(), 16, 16);
  {
    TBitmap* picture = new TBitmap;
    picture->SetSize(16, 16);
    picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    picture->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(Rect(3, 3, 13, 13));
    images->AddMasked(picture, clFuchsia);
    picture->Free();
  }
  Manager->SetImages(images);
  auto* edit = new TdxBarEdit(Form.get());
  edit->SetParentComponent(Manager);
  edit->SetCaption("Name");
  edit->SetImageIndex(0);
  auto* open = NewTestButton(Manager, Form.get(), "Open");
  struct TCase {
    TdxBarManagerStyle style;
    Boolean glyph;
  };
  for (const TCase& c : {TCase{bmsStandard, false}, TCase{bmsEnhanced, false}, TCase{bmsFlat, false},
                         TCase{bmsOffice11, true}}) {
    SCOPED_TRACE(int(c.style));
    Manager->SetStyle(c.style);
    TdxBarSubMenuControl* menu = Popup({edit, open});
    ASSERT_NE(menu, nullptr);
    TdxBarItemControl* control = menu->GetViewInfoControl(0);
    const TRect item = control->GetItemRect();
    const orv::TSurface shown = orv::headless::CaptureClient(menu->GetHandle());
    Integer red = 0;
    for (Integer y = item.Top; y < item.Bottom; ++y)
      for (Integer x = item.Left; x < item.Right; ++x)
        if ((shown.Pixel(x, y) & 0xFFFFFF) == 0xFF0000) ++red;
    EXPECT_EQ(red, c.glyph ? 100 : 0) << "the image's 10 x 10 red square";
    EXPECT_EQ(control->GetPartRect(1).Width() > 0, c.glyph) << "room for a glyph";
    menu->Close();
    Run();
  }
}

// The glyph column of an edit in an Office 2003 menu is painted whole: idle it shows the menu's
// band as the button below it does, at the same columns, and under the pointer the selection;
// never the bare (black) surface.
TEST_F(PainterMenuOverridesTest, AnOffice2003MenuEditsGlyphColumnShowsTheBandAndTheSelection) {
  auto* images = new TCustomImageList(Form.get(), 16, 16);
  {
    TBitmap* picture = new TBitmap;
    picture->SetSize(16, 16);
    picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    picture->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(Rect(3, 3, 13, 13));
    images->AddMasked(picture, clFuchsia);
    picture->Free();
  }
  Manager->SetImages(images);
  Manager->SetStyle(bmsOffice11);
  auto* edit = new TdxBarEdit(Form.get());
  edit->SetParentComponent(Manager);
  edit->SetCaption("Name");
  edit->SetImageIndex(0);
  auto* open = NewTestButton(Manager, Form.get(), "Open");
  TdxBarSubMenuControl* menu = Popup({edit, open});
  ASSERT_NE(menu, nullptr);
  TdxBarItemControl* control = menu->GetViewInfoControl(0);
  const TRect item = control->GetItemRect();
  const TRect below = menu->GetViewInfoControl(1)->GetItemRect();
  const TRect glyph = control->GetPartRect(1);
  ASSERT_GT(glyph.Width(), 16);
  auto blackIn = [&](const orv::TSurface& shown) {
    Integer black = 0;
    for (Integer y = glyph.Top; y < glyph.Bottom; ++y)
      for (Integer x = glyph.Left; x < glyph.Right; ++x) black += (shown.Pixel(x, y) & 0xFFFFFF) == 0;
    return black;
  };
  const orv::TSurface idle = orv::headless::CaptureClient(menu->GetHandle());
  EXPECT_EQ(blackIn(idle), 0);
  // The band runs across the left end of both rows alike.
  for (Integer x = item.Left; x < item.Left + 4; ++x)
    EXPECT_EQ(idle.Pixel(x, item.Top + 1) & 0xFFFFFF, idle.Pixel(x, below.Top + 1) & 0xFFFFFF) << x;

  POINT p{(control->GetPartRect(0).Left + control->GetPartRect(0).Right) / 2, (item.Top + item.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_EQ(menu->GetSelectedItemControl(), control);
  const orv::TSurface hot = orv::headless::CaptureClient(menu->GetHandle());
  EXPECT_EQ(blackIn(hot), 0);
  menu->Close();
  Run();
}

}  // namespace painter_overrides_test
