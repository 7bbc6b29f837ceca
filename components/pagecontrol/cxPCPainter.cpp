// The painter base: page frame and client rects, colours, placing and drawing a tab's image and
// caption (vertical captions through cached turned bitmaps), clip handling and the paint order.
#include <algorithm>
#include <memory>

#include "components/foundation/cxGeometry.h"
#include "components/foundation/dxThemeManager.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/drawing/Gdi.h"

namespace {

using BitmapPtr = std::unique_ptr<TcxBitmap32, orv::FreeDeleter>;
using RegionPtr = std::unique_ptr<TcxRegion, orv::FreeDeleter>;

// Left and top alignment suffice because captions are drawn into bitmaps cut to the size of the
// text rect; all centring has already been done in CalculateTabImageAndTextRects.
constexpr Integer kTabTextFlags = cxSingleLine | cxShowEndEllipsis | cxAlignLeft | cxAlignTop;

}  // namespace

TcxPCCustomPainter::TcxPCCustomPainter(TcxCustomTabControl* tabControl) : FTabControl(tabControl) {
  // Owned by the painter and released in the destructor.
  FParentInfo = new TcxPCPainterParentInfo(tabControl);
}

TcxPCCustomPainter::~TcxPCCustomPainter() { orv::Free(FParentInfo); }

TcxTab* TcxPCCustomPainter::GetTab(Integer visibleIndex) {
  return FTabControl->GetTabs()->GetVisibleTab(visibleIndex);
}

TcxCanvas* TcxPCCustomPainter::GetCanvas() { return FTabControl->GetPaintCanvas(); }

Boolean TcxPCCustomPainter::HasFrame() { return FTabControl->GetShowFrame(); }

// ---- Page rects ----

TcxPCMargins TcxPCCustomPainter::GetPageFrameRectOffset() {
  // Margins are worked out as if the tabs stood on top: Top is the side of the tab position,
  // Bottom the opposite side. RotateMargins turns them to the real sides later, so the left and
  // right cases also fill Top and Bottom.
  TcxPCMargins m;
  TcxCustomTabControl* c = FTabControl;
  if (c->GetHideTabs() || c->GetRowCount() == 0) return m;
  // Of the n rows, p lie in the near (top or left) part and n - p in the far one. The side
  // opposite the tab position gets a margin only when its part holds rows.
  const Integer n = c->GetRowCount(), p = c->GetTopOrLeftPartRowCount();
  const TRect nearArea = c->GetNearTabsArea(), farArea = c->GetFarTabsArea();
  // With no usable row width the bottom and right positions take the margin from the near area's
  // leading edge instead of measuring back from the control's far edge.
  const Boolean noRoom = c->GetTabsPositionRecord().NormalRowWidth < 1;
  switch (c->GetTabPosition()) {
    case tpTop:
      m.Top = nearArea.Bottom;
      if (n - p > 0) m.Bottom = c->GetHeight() - farArea.Top;
      break;
    case tpLeft:
      m.Top = nearArea.Right;
      if (n - p > 0) m.Bottom = c->GetWidth() - farArea.Left;
      break;
    case tpBottom:
      m.Top = noRoom ? nearArea.Top : c->GetHeight() - farArea.Top;
      if (p > 0) m.Bottom = nearArea.Bottom;
      break;
    case tpRight:
      m.Top = noRoom ? nearArea.Left : c->GetWidth() - farArea.Left;
      if (p > 0) m.Bottom = nearArea.Right;
      break;
  }
  return m;
}

TcxPCMargins TcxPCCustomPainter::GetPageClientRectOffset() {
  TcxPCMargins m = GetPageFrameRectOffset();
  if (HasFrame()) {
    // The frame takes the same width from all four sides, so it can be added before the margins
    // are rotated.
    const Integer w = GetFrameWidth();
    m = {m.Left + w, m.Top + w, m.Right + w, m.Bottom + w};
  }
  return m;
}

// Turns margins given for tabs on top to the real position. For example {Left 0, Top 20, Right 0,
// Bottom 5} becomes {20, 0, 5, 0} for tpLeft and {0, 5, 0, 20} for tpBottom.
TcxPCMargins TcxPCCustomPainter::RotateMargins(const TcxPCMargins& m, TcxTabPosition position) {
  switch (position) {
    case tpBottom: return {m.Right, m.Bottom, m.Left, m.Top};
    case tpLeft: return {m.Top, m.Left, m.Bottom, m.Right};
    case tpRight: return {m.Bottom, m.Right, m.Top, m.Left};
    default: return m;
  }
}

TRect TcxPCCustomPainter::ExtendRectByRotatedMargins(const TRect& rect, const TcxPCMargins& margins,
                                                     TcxTabPosition position) {
  const TcxPCMargins m = RotateMargins(margins, position);
  TRect r{rect.Left + m.Left, rect.Top + m.Top, rect.Right - m.Right, rect.Bottom - m.Bottom};
  // Margins larger than the control give an empty rect, not an inverted one: width 30 with margins
  // 20 and 15 yields Left 20 and Right 15, and Right is then raised to 20.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

TRect TcxPCCustomPainter::GetPageFrameRect() {
  return ExtendRectByRotatedMargins({0, 0, FTabControl->GetWidth(), FTabControl->GetHeight()},
                                    GetPageFrameRectOffset(), FTabControl->GetTabPosition());
}

TRect TcxPCCustomPainter::GetPageClientRect() {
  return ExtendRectByRotatedMargins({0, 0, FTabControl->GetWidth(), FTabControl->GetHeight()},
                                    GetPageClientRectOffset(), FTabControl->GetTabPosition());
}

TcxPCMargins TcxPCCustomPainter::GetNativeContentOffset() { return TRect(); }

// ---- Colours ----

TColor TcxPCCustomPainter::GetDefaultClientColor() { return FTabControl->GetColor(); }

TColor TcxPCCustomPainter::GetClientColor() {
  // The cast gives null both for no active page and for a page object that is not a TControl;
  // either way the default colour is used.
  auto* page = dynamic_cast<TControl*>(FTabControl->GetActivePageObject());
  if (!page || page->GetParentColor()) return GetDefaultClientColor();
  return page->GetColor();
}

TColor TcxPCCustomPainter::GetTabColor(Integer visibleIndex) { return FTabControl->GetTabColor(visibleIndex); }

TColor TcxPCCustomPainter::GetTabTextColor(Integer visibleIndex) {
  // A negative index means no tab, so it must be answered before GetTab is asked for one.
  if (visibleIndex < 0) return clBtnText;
  TcxTab* tab = GetTab(visibleIndex);
  // Highlighting wins over hot tracking when a tab has both states.
  if (tab->GetHighlighted()) return clHighlightText;
  if (tab->IsHotTrack() && FTabControl->GetHotTrack()) return GetHotTrackColor();
  return clBtnText;
}

Integer TcxPCCustomPainter::GetTabThemeState(Integer visibleIndex) {
  TcxTab* tab = GetTab(visibleIndex);
  // The main tab is tested first, so it keeps state 3 even while it is hot.
  if (tab->IsMainTab()) return 3;
  if (tab->IsHotTrack()) return 2;
  return 1;
}

// ---- Images and captions ----

// A list that holds no image yet is no image to make room for: sized for one, it would make
// every tab taller and turned tabs wider for images that cannot show.
Boolean TcxPCCustomPainter::HasImages() {
  TCustomImageList* images = FTabControl->GetImages();
  return images && images->GetCount() > 0 && FTabControl->GetTabImageList()->GetImageSize().cx > 0;
}

Boolean TcxPCCustomPainter::ShowsImage(Integer visibleIndex) {
  // Images are looked up by the tab's own index, not by its visible index, hence the conversion. A
  // negative image index means the tab has no image.
  return HasImages() && FTabControl->GetTabImageIndex(GetTab(visibleIndex)->GetIndex()) >= 0;
}

TSize TcxPCCustomPainter::GetImageSize() { return FTabControl->GetTabImageList()->GetImageSize(); }

TSize TcxPCCustomPainter::GetDrawnImageSize() {
  TSize size = GetImageSize();
  if (GetCaptionOrientation() != 0) std::swap(size.cx, size.cy);
  return size;
}

Integer TcxPCCustomPainter::GetCaptionOrientation() { return FTabControl->GetCaptionOrientation(); }

Integer TcxPCCustomPainter::GetTabSideCode(Integer visibleIndex) {
  // Rows are the tab's side, columns the caption orientation: side 2 with orientation 1 gives 4.
  // Native painting reads column 0 whatever the orientation, so it only yields 1, 10, 6 or 9.
  static const Integer codes[4][3] = {{1, 2, 3}, {10, 11, 12}, {6, 4, 5}, {9, 7, 8}};
  const Integer side = GetTab(visibleIndex)->GetSide();
  const Integer orientation = IsNativePainting() ? 0 : GetCaptionOrientation();
  return codes[side][orientation];
}

Integer TcxPCCustomPainter::GetMaxTabTextHeight() {
  Integer result = 0;
  TcxCanvas* canvas = FTabControl->GetCanvasOrScreenCanvas();
  TcxVisibleTabList* list = FTabControl->GetVisibleTabList();
  for (Integer i = 0; i < list->GetCount(); ++i) {
    // Each tab may get its own font, so the height is measured tab by tab. The canvas is left with
    // the last font that was set.
    FTabControl->PrepareTabFont(list->GetTab(i), canvas);
    result = std::max(result, canvas->TextHeightOf("Zg"));
  }
  if (list->GetCount() == 0) {
    // Without visible tabs the control's own font decides, so the result is still a usable height
    // and not 0.
    canvas->SetFontHandle(FTabControl->GetFont()->GetHandle());
    result = canvas->TextHeightOf("Zg");
  }
  return result;
}

namespace {

// The width the caption takes drawn on one line in `width` pixels with an end ellipsis; 0 when
// it does not fit or only the ellipsis would remain.
Integer EllipsizedTextWidth(TcxCanvas* canvas, const AnsiString& text, Integer width) {
  if (width <= 0) return 0;
  const Integer full = canvas->TextWidthOf(text);
  if (full <= width) return full;
  // Drops one character at a time from the end until the rest plus "..." fits. "Files" is tried as
  // "File...", "Fil...", "Fi..." and "F..."; if none fits, the answer is 0 and no lone ellipsis is
  // drawn.
  for (std::size_t n = text.size(); n-- > 0;) {
    if (n == 0) return 0;
    const Integer w = canvas->TextWidthOf(text.substr(0, n) + "...");
    if (w <= width) return w;
  }
  return 0;
}

}  // namespace

// Places image and caption in two independent directions: across the tab (its thickness) and along
// it (its reading direction), then joins both through makeRect. Text is measured with the canvas's
// current font, so the tab's font must be prepared first. Every exit hands its rects, empty ones
// included, to StoreTabImageAndTextRects.
void TcxPCCustomPainter::CalculateTabImageAndTextRects(TcxTab* tab, Integer visibleIndex, TRect& imageRect,
                                                       TRect& textRect) {
  imageRect = TRect();
  textRect = TRect();
  TcxCustomTabControl* c = FTabControl;
  TcxCanvas* canvas = GetCanvas();
  const Boolean native = IsNativePainting();
  const Integer orientation = native ? 0 : GetCaptionOrientation();
  TRect r = tab->GetFullRect();
  if (native) {
    // Native painting works in coordinates local to the tab and unturned: a tab 24 wide and 100
    // high with a vertical caption is laid out as 100 by 24 from (0, 0).
    r = MakeRectBounds(0, 0, r.Width(), r.Height());
    if (GetCaptionOrientation() != 0) r = MakeRectBounds(0, 0, r.Height(), r.Width());
  }
  const TSize imageSize = GetImageSize();
  const Integer w = imageSize.cx, h = imageSize.cy;
  // The image as drawn: turned with vertical captions.
  const Integer drawnW = orientation == 0 ? w : h;
  const Integer drawnH = orientation == 0 ? h : w;
  const Boolean showsImage = ShowsImage(visibleIndex);
  const Boolean hasCaption = !tab->GetCaption().empty();
  const Boolean isMain = IsMainTab(visibleIndex);
  const Integer sideCode = GetTabSideCode(visibleIndex);
  const Boolean buttonStyle = IsButtonStyle();
  const Boolean tabStyle = IsTabStyle();
  const Boolean rotate = c->GetRotate();

  auto adjustAcross = [&](Integer (&a)[4]) {
    if (buttonStyle) {
      // One offset grows by what the other loses, so the room stays the same and the content moves
      // by one pixel. With r from 0 to 20, offsets 3 and 3 and size 10, start goes from 5 to 6.
      if (orientation == 2 ? !isMain : isMain) {
        a[1] += 1;
        a[3] -= 1;
      }
    } else if (rotate) {
      a[1] = 0;
      a[3] = 0;
    }
    // These codes stand for side 2 with orientation 2, side 3 with orientation 1, and side 1 with
    // orientation 0 or native painting; there the two across offsets change places.
    if (tabStyle && (sideCode == 5 || sideCode == 7 || sideCode == 10)) std::swap(a[1], a[3]);
  };
  // Places an extent `size` across the tab between the two offsets; answers (start, end).
  auto placeAcross = [&](const Integer (&a)[4], Integer size, Integer& start, Integer& end) {
    if (orientation == 0) {
      const Integer lo = r.Top + a[1], hi = r.Bottom - a[3];
      start = lo + (hi - lo - size) / 2;
    } else if (orientation == 1) {
      const Integer lo = r.Left + a[1], hi = r.Right - a[3];
      start = lo + (hi - lo - size) / 2;
    } else {
      const Integer lo = r.Left + a[3], hi = r.Right - a[1];
      // Centred from the far edge, so an odd spare pixel falls on the other side than with
      // orientation 1: for lo 0, hi 21 and size 10 the start is 6, not 5.
      start = hi - (hi - lo - size) / 2 - size;
    }
    end = start + size;
  };
  Integer imageAcross0 = 0, imageAcross1 = 0, textAcross0 = 0, textAcross1 = 0;
  if (showsImage) {
    Integer a[4];
    GetImageWithTextContentOffsets(visibleIndex, a);
    adjustAcross(a);
    placeAcross(a, orientation == 0 ? drawnH : drawnW, imageAcross0, imageAcross1);
  }
  if (hasCaption) {
    Integer t[4];
    GetTextContentOffsets(visibleIndex, t);
    adjustAcross(t);
    // A fixed sample is measured instead of the caption, so captions in the same font sit at the
    // same height whether or not their letters have descenders.
    placeAcross(t, canvas->TextHeightOf("Zg"), textAcross0, textAcross1);
  }
  auto makeRect = [&](Integer along0, Integer along1, Integer across0, Integer across1) {
    if (orientation == 0) return TRect{along0, across0, along1, across1};
    return TRect{across0, along0, across1, along1};
  };
  // An image without a caption is centred along the tab with its own pair of offsets, and none of
  // the text fitting below applies.
  if (showsImage && !hasCaption) {
    Integer p[2];
    GetImageOnlyContentOffsets(visibleIndex, p);
    if (native && (sideCode == 2 || sideCode == 9 || sideCode == 12)) std::swap(p[0], p[1]);
    if (buttonStyle && isMain) {
      if (orientation == 1) {
        p[0] -= 1;
        p[1] += 1;
      } else {
        p[0] += 1;
        p[1] -= 1;
      }
    }
    if (orientation == 0) {
      const Integer lo = r.Left + p[0], hi = r.Right - p[1];
      const Integer left = lo + (hi - lo - drawnW) / 2;
      imageRect = {left, imageAcross0, left + drawnW, imageAcross1};
    } else if (orientation == 1) {
      // Orientation 1 reads upwards, so p[0], the offset at the start, belongs to the bottom edge
      // and p[1] to the top.
      const Integer lo = r.Top + p[1], hi = r.Bottom - p[0];
      Integer top;
      if (buttonStyle)
        top = lo + (hi - lo - drawnH) / 2;
      else
        top = hi - (hi - lo - drawnH) / 2 - drawnH;
      imageRect = {imageAcross0, top, imageAcross1, top + drawnH};
    } else {
      const Integer lo = r.Top + p[0], hi = r.Bottom - p[1];
      const Integer top = lo + (hi - lo - drawnH) / 2;
      imageRect = {imageAcross0, top, imageAcross1, top + drawnH};
    }
    StoreTabImageAndTextRects(visibleIndex, imageRect, textRect);
    return;
  }
  if (!hasCaption) {
    StoreTabImageAndTextRects(visibleIndex, imageRect, textRect);
    return;
  }
  // Along the tab.
  const Integer fullLength = orientation != 0 ? r.Height() : r.Width();
  auto adjustAlong = [&](Integer& m0, Integer& m1) {
    if (buttonStyle && isMain) {
      // Along offsets count from the bottom in orientation 1, so shrinking m0 there moves the
      // content down, as growing it does in orientation 2. In orientation 0 the content moves
      // right.
      if (orientation == 1) {
        m0 -= 1;
        m1 += 1;
      } else {
        m0 += 1;
        m1 -= 1;
      }
    }
    // Applies to all button tabs in orientation 1 once there are images; for the main tab it
    // cancels the shift made just above.
    if (buttonStyle && HasImages() && orientation == 1) {
      m0 += 1;
      m1 -= 1;
    }
  };
  Integer m0, m1;
  GetTabTextWOffset(visibleIndex, m0, m1);
  adjustAlong(m0, m1);
  Integer l = fullLength - m0 - m1;
  // With rotated tabs the image slot is reserved even for a tab without an image, so that captions
  // start behind the same slot as on tabs that have one.
  const Boolean imagePart = showsImage || (HasImages() && rotate);
  const Integer imageTextDistance = GetImageTextDistance(visibleIndex);
  const Integer border = c->GetImageBorder();
  // Length taken before any text: with distance 4, border 1 and an image 16 wide it is 22, which
  // leaves 78 of a length of 100 for the caption.
  Integer i = imagePart ? imageTextDistance + 2 * border + w : 0;
  const Boolean cut = canvas->TextWidthOf(tab->GetCaption()) > l - i;
  // A caption that does not fit gets a different pair of margins, so the available length must be
  // computed again before the shortened width is measured.
  if (cut) {
    GetTabCutTextWOffset(visibleIndex, m0, m1);
    adjustAlong(m0, m1);
    l = fullLength - m0 - m1;
  }
  const Integer textWidth = EllipsizedTextWidth(canvas, tab->GetCaption(), l - i);
  i += textWidth;
  // No image slot and no room for text: there is nothing to place, and both rects stay empty.
  if (i == 0) {
    StoreTabImageAndTextRects(visibleIndex, imageRect, textRect);
    return;
  }
  // Caption alignment counts only for rotated tabs whose width is neither fixed nor capped; in
  // other cases alignOffset simply centres.
  const Boolean alignable = c->GetRotate() && c->GetTabWidth() <= 0 && c->GetMaxRotatedTabWidth() <= 0;
  auto alignOffset = [&](Integer a, Integer size) {
    if (alignable) {
      // The widest caption forms a centred block and shorter ones align to its edges. With a =
      // 100, widest = 60 and size = 40, the offset is 20 for left, 40 for right and 30 for
      // centred.
      const Integer widest = c->GetWidestRotatedCaptionWidth();
      if (c->GetTabCaptionAlignment() == taLeftJustify) return (a - widest) / 2;
      if (c->GetTabCaptionAlignment() == taRightJustify) return widest + (a - widest) / 2 - size;
    }
    return (a - size) / 2;
  };
  const Boolean rotatedWithImages = rotate && HasImages();
  // Along coordinates run from the tab's start (left, bottom for orientation 1, top for 2).
  Integer start = m0;
  // Image and caption are centred together as one group. A cut caption starts at the margin
  // instead, and rotated tabs with images keep the image there and align only the caption further
  // down.
  if (!cut && !rotatedWithImages) start += alignOffset(l, i);
  Integer imageStart = -1;
  if (showsImage) imageStart = start + border;
  // Skips the whole slot. With m0 = 6, border 1, image width 16 and distance 4, and no centring,
  // the image covers 7 to 23 and the text starts at 28.
  if (imagePart) start += imageTextDistance + 2 * border + w;
  if (rotatedWithImages && !cut) start += alignOffset(fullLength - start - m1, textWidth);
  const Integer textStart = start;
  auto toAlong = [&](Integer offset, Integer size, Integer& a0, Integer& a1) {
    if (orientation == 0) {
      a0 = r.Left + offset;
      a1 = a0 + size;
    } else if (orientation == 1) {
      // Offsets are counted upwards from the bottom here: offset 10 and size 30 with Bottom 100
      // give 60 to 90.
      a1 = r.Bottom - offset;
      a0 = a1 - size;
    } else {
      a0 = r.Top + offset;
      a1 = a0 + size;
    }
  };
  if (showsImage) {
    Integer a0, a1;
    // The untouched image width is right for every orientation, since a turned image has its width
    // running along the tab.
    toAlong(imageStart, w, a0, a1);
    imageRect = makeRect(a0, a1, imageAcross0, imageAcross1);
  }
  if (textWidth > 0) {
    Integer a0, a1;
    toAlong(textStart, textWidth, a0, a1);
    textRect = makeRect(a0, a1, textAcross0, textAcross1);
  }
  StoreTabImageAndTextRects(visibleIndex, imageRect, textRect);
}

void TcxPCCustomPainter::DrawTabText(TcxCanvas* canvas, const AnsiString& text, Integer visibleIndex,
                                     const TRect& rect) {
  canvas->DrawTextInRect(text, rect, kTabTextFlags);
}

// Draws the caption unturned. drawRect is in the bitmap's coordinates, while textRect tells
// FillTabBitmapBackground where on the tab the bitmap belongs. Font and colours come from the
// paint canvas, so they must be set there beforehand.
void TcxPCCustomPainter::DrawTabCaptionIntoBitmap(TcxBitmap* bitmap, TcxTab* tab, Integer visibleIndex,
                                                  const TRect& textRect, const TRect& drawRect,
                                                  TColor bodyColor) {
  TcxCanvas* source = GetCanvas();
  TcxCanvas* canvas = bitmap->GetCanvas();
  canvas->SetFontHandle(source->GetFontHandle());
  canvas->SetFontColor(source->GetFontColor());
  canvas->SetPenColor(source->GetPenColor());
  canvas->FillRectWithColor(bitmap->GetBoundsRect(), bodyColor);
  // Runs after the plain fill so that a painter can lay its own background over the body colour,
  // and before the text so that it does not cover it.
  FillTabBitmapBackground(bitmap, textRect, visibleIndex);
  // A clear brush lets the background just painted show between the letters.
  canvas->SetBrushClear(true);
  if (!tab->IsEnabled()) {
    const TColor savedColor = canvas->GetFontColor();
    if (DrawsDisabledTextShadow()) {
      canvas->SetFontColor(GetDisabledTextHighlightColor());
      // The highlight copy goes one pixel right and down and must be drawn first, so that the
      // shadow-coloured text lies on top and gives the engraved look.
      DrawTabText(canvas, tab->GetCaption(), visibleIndex, GetOffsetRect(drawRect, 1, 1));
      canvas->SetFontColor(GetDisabledTextShadowColor());
    } else {
      canvas->SetFontColor(GetDisabledTextHighlightColor());
    }
    DrawTabText(canvas, tab->GetCaption(), visibleIndex, drawRect);
    canvas->SetFontColor(savedColor);
  } else {
    DrawTabText(canvas, tab->GetCaption(), visibleIndex, drawRect);
  }
  canvas->SetBrushClear(false);
}

void TcxPCCustomPainter::DrawTabCaption(TcxTab* tab, Integer visibleIndex, const TRect& textRect,
                                        TColor bodyColor) {
  const Integer orientation = GetCaptionOrientation();
  TcxCanvas* canvas = GetCanvas();
  if (orientation != 0 && !IsNativePainting()) {
    // The turned bitmap is kept on the tab and reused as long as it is set. Whatever changes the
    // caption, font, colours or size of the tab has to drop it, or the old picture is drawn again.
    if (!tab->FVerticalTextBitmap) {
      // Width and height are swapped because the text is drawn horizontally first: a text rect of
      // 14 by 60 needs a bitmap of 60 by 14, which RotateBitmap then turns upright.
      auto* bitmap = new TcxBitmap32(textRect.Height(), textRect.Width());
      tab->FVerticalTextBitmap = bitmap;
      DrawTabCaptionIntoBitmap(bitmap, tab, visibleIndex, textRect, bitmap->GetBoundsRect(), bodyColor);
      RotateBitmap(bitmap, orientation);
    }
    TcxBitmap* bitmap = tab->FVerticalTextBitmap;
    // The target takes its size from the bitmap, so a cached caption is copied without stretching
    // even if textRect has changed since.
    canvas->CopyRectFrom(MakeRectBounds(textRect.Left, textRect.Top, bitmap->GetWidth(), bitmap->GetHeight()),
                         bitmap->GetCanvas(), bitmap->GetBoundsRect());
    return;
  }
  // Horizontal and native captions are not cached; this bitmap lives only until the method
  // returns.
  BitmapPtr bitmap(new TcxBitmap32(textRect.Width(), textRect.Height()));
  DrawTabCaptionIntoBitmap(bitmap.get(), tab, visibleIndex, textRect, bitmap->GetBoundsRect(), bodyColor);
  canvas->CopyRectFrom(textRect, bitmap->GetCanvas(), bitmap->GetBoundsRect());
}

void TcxPCCustomPainter::DrawTabImageAndText(TcxTab* tab, Integer visibleIndex) {
  FTabImageAndTextData.TabVisibleIndex = visibleIndex;
  TcxCanvas* canvas = GetCanvas();
  // Must precede the layout, which measures the caption with this font, and the caption drawing,
  // which copies the font from this canvas.
  FTabControl->PrepareTabFont(tab, canvas);
  TRect imageRect, textRect;
  CalculateTabImageAndTextRects(tab, visibleIndex, imageRect, textRect);
  const TColor body = GetTabBodyColor(visibleIndex);
  const Integer imageIndex = FTabControl->GetTabImageIndex(tab->GetIndex());
  if (imageIndex != -1 && !RectIsEmpty(imageRect))
    FTabControl->GetTabImageList()->Draw(canvas, imageRect.Left, imageRect.Top, imageIndex, tab->IsEnabled(), body);
  if (!tab->GetCaption().empty() && !RectIsEmpty(textRect)) DrawTabCaption(tab, visibleIndex, textRect, body);
  if (!IsNativePainting()) {
    // Image and text are taken out of the clip once drawn, so that whatever is painted later on
    // the tab cannot cover them. Intersecting with the tab's clip region keeps the cut within the
    // tab.
    RegionPtr area(new TcxRegion(textRect));
    area->CombineWith(new TcxRegion(imageRect), roAdd);
    area->CombineWith(GetTabClipRegion(visibleIndex), roIntersect);
    // release() gives the region up to the canvas; the smart pointer must not free it as well.
    canvas->SetClipRegion(area.release(), roSubtract);
  }
}

// ---- Clip helpers ----

TcxRegion* TcxPCCustomPainter::GetTabClipRegion(Integer visibleIndex) {
  // Creates a new region on each call, which the caller has to hand on or free.
  return new TcxRegion(GetTab(visibleIndex)->GetVisibleRect());
}

// Clips are kept as a stack, so saves and restores must pair up in reverse order. A restore
// without a save does nothing.
void TcxPCCustomPainter::SaveClip() { FSavedClips.emplace_back(GetCanvas()->CreateClipRegion()); }

void TcxPCCustomPainter::RestoreClip() {
  if (FSavedClips.empty()) return;
  GetCanvas()->SetClipRegion(FSavedClips.back().release(), roSet);
  FSavedClips.pop_back();
}

// True means the former clip was saved and the caller must call RestoreClip when done. False means
// nothing was changed, so there must be no restore, or an outer clip would be popped.
Boolean TcxPCCustomPainter::SetClipToRect(const TRect& rect, Boolean intersect) {
  if (RectIsEmpty(rect)) return false;
  TcxCanvas* canvas = GetCanvas();
  if (intersect && !canvas->IsRectVisible(rect)) return false;
  SaveClip();
  canvas->SetClipRegion(new TcxRegion(rect), intersect ? roIntersect : roSet);
  return true;
}

void TcxPCCustomPainter::InvalidateTabRect(Integer visibleIndex) {
  FTabControl->InvalidateArea(GetTab(visibleIndex)->GetVisibleRect(), false);
}

void TcxPCCustomPainter::InvalidateTabsArea(Integer visibleIndex) {
  TcxTab* tab = GetTab(visibleIndex);
  // Rows below the near part's count lie in the near area, the remaining ones in the far area; the
  // whole area is invalidated, not just the tab.
  FTabControl->InvalidateArea(tab->GetVisibleRow() < FTabControl->GetTopOrLeftPartRowCount()
                                  ? FTabControl->GetNearTabsArea()
                                  : FTabControl->GetFarTabsArea(),
                              false);
}

void TcxPCCustomPainter::NotifyTabPainted(Integer visibleIndex) {
  // Passes on the rects held from the last layout without computing them again, so it belongs
  // right after the same tab has been drawn.
  FTabControl->NotifyTabDrawn(GetCanvas(), GetTab(visibleIndex), FTabImageAndTextData.ImageRect,
                              FTabImageAndTextData.TextRect);
}

Boolean TcxPCCustomPainter::IsOwnerDrawn() {
  return FTabControl->GetOwnerDraw() && bool(FTabControl->GetOnDrawTab());
}

Boolean TcxPCCustomPainter::DoOwnerDraw(Integer visibleIndex) {
  bool defaultDraw = true;
  // The handler is called without a check, so IsOwnerDrawn must have answered true before. The
  // result is true when the handler cleared defaultDraw, meaning the tab needs no standard
  // drawing.
  FTabControl->GetOnDrawTab()(FTabControl, GetTab(visibleIndex), defaultDraw);
  return !defaultDraw;
}

// ---- Polylines ----

void TcxPCCustomPainter::DrawPolylineWithEnd(const TPoint* points, Integer count, TcxCanvas* canvas,
                                             TColor color) {
  if (count <= 0) return;
  canvas->SetPenColor(color);
  if (count > 1) canvas->DrawPolyline(points, count);
  const TPoint last = points[count - 1];
  // GDI lines leave out their end point, so a polyline would miss its last pixel. The short
  // diagonal stroke sets just that one, and also serves a single point.
  canvas->MoveToPoint(last.X, last.Y);
  canvas->LineToPoint(last.X + 1, last.Y + 1);
}

// Maps points given for a tab on top to another side; side 0 leaves them as they are. With rect
// {0, 0, 20, 100} the point (0, 99) becomes (19, 99) for side 2 and (0, 99) for side 3: the bottom
// row turns into the right or the left column.
void TcxPCCustomPainter::TransformPoints(const TRect& rect, TPoint* points, Integer count, Integer side) {
  for (Integer i = 0; i < count; ++i) {
    const TPoint p = points[i];
    switch (side) {
      // Mirrors top to bottom; the -1 is there because Bottom lies one past the last row, so with
      // Top 0 and Bottom 20 row 0 becomes 19.
      case 1: points[i] = {p.X, rect.Top + rect.Bottom - p.Y - 1}; break;
      case 2: points[i] = {p.Y + rect.Right - rect.Bottom, rect.Bottom + rect.Left - p.X - 1}; break;
      case 3: points[i] = {rect.Bottom + rect.Left - p.Y - 1, rect.Bottom + rect.Left - p.X - 1}; break;
      default: break;
    }
  }
}

// The points come by value, so transforming them leaves the caller's list intact. A negative
// lastIndex draws all of them; otherwise drawing stops at that index, which must lie within the
// list.
void TcxPCCustomPainter::DrawTransformedPolyline(const TRect& rect, std::vector<TPoint> points, TColor color,
                                                 Integer side, Integer lastIndex) {
  const Integer count = lastIndex < 0 ? Integer(points.size()) : lastIndex + 1;
  TransformPoints(rect, points.data(), count, side);
  DrawPolylineWithEnd(points.data(), count, GetCanvas(), color);
}

// ---- Paint order ----

void TcxPCCustomPainter::PaintPageClientArea() {
  GetCanvas()->FillRectWithColor(GetPageClientRect(), GetClientColor());
}

void TcxPCCustomPainter::PaintPageArea() {
  if (HasFrame()) PaintFrame();
  PaintPageClientArea();
  // Takes the finished page, frame included, out of the clip so that later painting cannot
  // overwrite it.
  GetCanvas()->ExcludeFromClip(GetPageFrameRect());
}

void TcxPCCustomPainter::DoPaint() {
  TcxCanvas* canvas = GetCanvas();
  if (!FTabControl->GetHideTabs()) {
    PaintButtons();
    const TRect frame = GetPageFrameRect();
    const Integer w = FTabControl->GetWidth(), h = FTabControl->GetHeight();
    // The left, top, right and bottom strips around the page frame. Tabs are painted once if at
    // least one strip is non-empty and visible; the break prevents a second pass.
    const TRect strips[4] = {{0, 0, frame.Left, h}, {0, 0, w, frame.Top}, {frame.Right, 0, w, h},
                             {0, frame.Bottom, w, h}};
    for (const TRect& strip : strips) {
      if (!RectIsEmpty(strip) && canvas->IsRectVisible(strip)) {
        PaintTabs();
        break;
      }
    }
  }
  // The page comes after buttons and tabs, and is painted even when the tabs are hidden.
  PaintPageArea();
}
