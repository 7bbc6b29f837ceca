// The dxBar unit, continued: the painter's drawing of colours, glyphs, text and buttons, and of
// toolbars, their captions and borders.

#include "components/bars/dxBar.h"

#include <algorithm>

#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarFadingHelpers.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxFading.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/User.h"

// ==== Painter: colours, glyphs, text and buttons ==============================================

TColor TdxBarPainter::GetItemTextColor(TdxBarItemControl* control, Boolean selected, Boolean flat) {
  return TColor(GetSysColor(selected && !flat ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
}

void TdxBarPainter::GetDisabledTextColorPair(TdxBarItemControl* control, Boolean selected, TColor& text,
                                             TColor& shadow, Boolean flat) {
  if (selected || flat) {
    text = shadow = TColor(GetSysColor(COLOR_GRAYTEXT));
  } else {
    text = TColor(GetSysColor(COLOR_BTNSHADOW));
    shadow = TColor(GetSysColor(COLOR_BTNHIGHLIGHT));
  }
}

void TdxBarPainter::GetItemColors(TdxBarItemControl* control, Boolean enabled, TColor& text, TColor& shadow,
                                  Boolean flat, Boolean selected) {
  if (!enabled) {
    GetDisabledTextColorPair(control, selected, text, shadow, flat);
    return;
  }
  TdxBarItem* item = control ? control->GetItem() : nullptr;
  TcxStyle* style = item ? item->GetStyle() : nullptr;
  if (style && style->GetAssignedValues().Contains(svTextColor) && style->GetTextColor() != clDefault)
    text = TColor(ColorToRGB(style->GetTextColor()));
  else
    text = GetDefaultTextColor(control, selected, flat);
  shadow = text;
}

TColor TdxBarPainter::GetDefaultTextColor(TdxBarItemControl* control, Boolean selected, Boolean flat) {
  return GetItemTextColor(control, selected, flat);
}

HBRUSH TdxBarPainter::GetToolbarBrush() { return GetSysColorBrush(COLOR_BTNFACE); }
HBRUSH TdxBarPainter::GetFaceBrush() { return GetSysColorBrush(COLOR_BTNFACE); }
HBRUSH TdxBarPainter::GetSelectionBrush() { return GetSysColorBrush(COLOR_HIGHLIGHT); }

HBRUSH TdxBarPainter::GetItemBackgroundBrush(TdxBarItemControlDrawParams* params) {
  return params && params->Owner ? params->Owner->GetBkBrush() : GetToolbarBrush();
}

namespace {

// One of the rarely used items a menu shows after it was expanded.
Boolean IsNonRecentMenuItem(TdxBarItemControl* control) {
  auto* subMenu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->GetParent()) : nullptr;
  return subMenu && subMenu->IsNonRecent(control);
}

}  // namespace

Boolean TdxBarPainter::IsItemFramed(TdxBarItemControlDrawParams* params) {
  // A rarely used menu item stands on its own (light) brush, never on the menu's picture.
  if (IsNonRecentMenuItem(params->Owner)) return true;
  return IsFlatStyle() && (params->MenuOpen || params->Selected);
}

namespace orv::dxbar_internal {

Boolean DrawsBackgroundPicture(TCustomdxBarControl* barControl) {
  auto* toolbar = dynamic_cast<TdxBarControl*>(barControl);
  if (!toolbar) return false;
  TdxDockControl* dock = toolbar->GetDockControl();
  if (dock && dock->HasBackgroundBitmap()) return true;
  TdxBar* bar = toolbar->GetBar();
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  return (bar && !orv::IsBitmapEmpty(bar->GetBackgroundBitmap())) ||
         (manager && !orv::IsBitmapEmpty(manager->GetBackgrounds()->GetBar()));
}

}  // namespace orv::dxbar_internal

using orv::dxbar_internal::DrawsBackgroundPicture;

Boolean TdxBarPainter::IsItemHighlighted(TdxBarItemControl* control, Boolean hot, Boolean flat, Boolean pressed,
                                         Boolean checked) {
  if (IsNonRecentMenuItem(control)) return true;
  if (flat) return hot || pressed || checked;
  return control && control->HasOwnBkBrush();
}

Boolean TdxBarPainter::IsGlyphOnBackground(TdxBarItemControl* control) {
  if (UsesNativeBackground()) return true;
  if (IsNonRecentMenuItem(control)) return false;
  return DrawsBackgroundPicture(control ? control->GetParent() : nullptr);
}

void TdxBarPainter::DrawParentBackground(TdxBarItemControl* control, TcxCanvas* canvas, const TRect& rect,
                                         HBRUSH brush) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  if (parent && canvas) parent->DrawBackground(canvas->GetHandle(), rect, brush, clNone);
}

void TdxBarPainter::FillItemBackground(TdxBarItemControl* control, HDC dc, Boolean useBrush, HBRUSH brush,
                                       const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  if (useBrush && brush) {
    FillRect(dc, &r, brush);
    return;
  }
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  if (parent)
    parent->DrawBackground(dc, rect, brush, clNone);
  else
    FillRect(dc, &r, GetToolbarBrush());
}

void TdxBarPainter::DrawLoweredEdge(HDC dc, TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
}

void TdxBarPainter::CalcImageRect(TdxBarItemControl* control, const TSize& size, const TRect& area,
                                  TdxBarGlyphLayout layout, Integer paintType, Byte content, TRect& rect) {
  Integer left = area.Left + (area.Width() - size.cx) / 2;
  Integer top = area.Top + (area.Height() - size.cy) / 2;
  if (content & ceText) {
    if (paintType == hkRotatedToolbar) {
      switch (layout) {
        case glLeft: top = area.Top + 4; break;
        case glRight: top = area.Bottom - 4 - size.cy; break;
        case glTop: left = area.Right - 2 - size.cx; break;
        case glBottom: left = area.Left + 2; break;
      }
    } else {
      switch (layout) {
        case glLeft: left = area.Left + 4; break;
        case glRight: left = area.Right - 4 - size.cx; break;
        case glTop: top = area.Top + 2; break;
        case glBottom: top = area.Bottom - 2 - size.cy; break;
      }
    }
  }
  rect = TRect{left, top, left + size.cx, top + size.cy};
}

namespace {

// Where the glyph of a size goes in the area: in the large view outside menus at the side its
// layout names, otherwise centred and moved by the checked and pressed shifts of the look.
TRect ItemGlyphRect(TdxBarPainter* painter, TdxBarItemControlDrawParams* params, const TSize& size,
                    const TRect& area) {
  TdxBarItemControl* control = params->Owner;
  if (params->SizeMode == smLarge && params->HostKind != hkMenu) {
    TdxBarItem* item = control->GetItem();
    TRect rect;
    painter->CalcImageRect(control, size, area, item ? item->GetGlyphLayout() : glTop, params->HostKind, params->Content,
                           rect);
    return rect;
  }
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  const Boolean down = button && button->Down;
  Integer shift = 0;
  if (down) shift += painter->GetCheckedGlyphShift(control);
  if (button && button->Sunken) shift += painter->GetPressedGlyphShift(control, down);
  const Integer left = area.Left + (area.Width() - size.cx) / 2 + shift;
  const Integer top = area.Top + (area.Height() - size.cy) / 2 + shift;
  return TRect{left, top, left + size.cx, top + size.cy};
}

// The glyph alone, without the frame around it: a toolbar button frames its whole face once.
void DrawGlyphWithoutFrame(TdxBarPainter* painter, TdxBarItemControlDrawParams* params, HDC dc, const TRect& area,
                           TRect& glyphRect) {
  glyphRect = TRect();
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  const Boolean hot = params->Selected && params->Enabled;
  if (!params->Owner->GetImageSource(params->SizeMode, hot, index, images, glyph)) return;
  const TSize size = params->Owner->GetImageDrawSize(params->SizeMode, images, glyph);
  glyphRect = ItemGlyphRect(painter, params, size, area);
  painter->DrawGlyphImage(params, dc, glyphRect, area, index, images, glyph);
}

}  // namespace

void TdxBarPainter::DrawItemGlyph(TdxBarItemControlDrawParams* params, HDC dc, const TRect& area, TRect& glyphRect) {
  TdxBarItemControl* control = params->Owner;
  glyphRect = TRect();
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  // The frame is drawn once: under the glyph when the look paints a native background there (its
  // frame fills the cell), over it otherwise.
  const Boolean frameFirst = UsesNativeBackground();
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  if (!control->GetImageSource(params->SizeMode, params->Selected && params->Enabled, index, images, glyph)) {
    // Without a glyph a checked item shows a check mark instead (only menus draw one), on the
    // brush of its state when the item is highlighted, else on the window's background.
    if (!button || !button->Down) return;
    const Boolean checkMarkMode = button->CheckMarkMode;
    button->CheckMarkMode = true;
    if (frameFirst) DrawGlyphFrame(button, dc, area);
    if (!frameFirst)
      FillItemBackground(control, dc, IsItemHighlighted(control, params->Selected, IsFlatStyle(), button->Sunken, true),
                         GetEditBackgroundBrush(button, true), area);
    DrawCheckMarkCentered(control, dc, true, params->HostKind, area);
    if (!frameFirst) DrawGlyphFrame(button, dc, area);
    button->CheckMarkMode = checkMarkMode;
    return;
  }
  TSize size = control->GetImageDrawSize(params->SizeMode, images, glyph);
  // A menu whose text is taller than the items' base height stretches its glyphs alike (unless
  // the manager keeps glyphs at their size); a glyph that grew loses a pixel both ways where
  // it would otherwise stand half a pixel off the centre.
  TCustomdxBarControl* parent = control->GetParent();
  TdxBarManager* manager = control->GetBarManager();
  if (params->HostKind == hkMenu && parent && manager && manager->GetImageOptions() &&
      manager->GetImageOptions()->GetStretchGlyphs()) {
    const double ratio = parent->GetSizeRatio();
    const TSize scaled{Integer(Round(size.cx * ratio)), Integer(Round(size.cy * ratio))};
    const Boolean grew = scaled.cx > size.cx && scaled.cy > size.cy;
    size = scaled;
    if (grew && (area.Width() - size.cx) % 2 != 0 && (area.Height() - size.cy) % 2 != 0) {
      --size.cx;
      --size.cy;
    }
  }
  glyphRect = ItemGlyphRect(this, params, size, area);
  if (button && frameFirst) DrawGlyphFrame(button, dc, area);
  DrawGlyphImage(params, dc, glyphRect, area, index, images, glyph);
  if (button && !frameFirst) DrawGlyphFrame(button, dc, area);
}

Boolean TdxBarPainter::GlyphNeedsBorder(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  TSize size;
  if (control->GetImageSource(params->SizeMode, params->Selected && params->Enabled, index, images, glyph)) {
    size = control->GetImageDrawSize(params->SizeMode, images, glyph);
  } else {
    TdxBarManager* manager = control->GetBarManager();
    const Integer cell = manager && manager->GetImageOptions() ? manager->GetImageOptions()->GetGlyphSize() : 16;
    size = TSize{cell, cell};
  }
  return rect.Width() - size.cx >= 2 && rect.Height() - size.cy >= 2;
}

Boolean TdxBarPainter::GetFadedDisabledImages(TCustomdxBarControl* barControl) {
  TdxBarManager* manager = barControl ? barControl->GetOwnerBarManager() : GetBarManager();
  TdxBarImageOptions* options = manager ? manager->GetImageOptions() : nullptr;
  return options && options->GetMakeDisabledImagesFaded();
}

void TdxBarPainter::DrawGlyphImage(TdxBarItemControlDrawParams* params, HDC dc, const TRect& glyphRect,
                                   const TRect& area, Integer index, TCustomImageList* images, TBitmap* glyph) {
  TdxBarItemControl* control = params->Owner;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  TdxBarManager* manager = control->GetBarManager();
  TdxBarImageOptions* options = manager ? manager->GetImageOptions() : nullptr;
  const Boolean down = button && button->Down, pressed = button && button->Sunken;
  HBRUSH brush = button ? GetEditBackgroundBrush(button, false) : control->GetBkBrush();
  // A glyph on a picture (or on a native background) keeps what lies under it, with the item's
  // brush first only when the item is highlighted; otherwise the glyph's area takes the brush of
  // the item's state.
  const Boolean onBackground = IsGlyphOnBackground(control);
  if (onBackground && !UsesNativeBackground())
    FillItemBackground(control, dc, IsItemHighlighted(control, params->Selected, IsFlatStyle(), pressed, down), brush,
                       area);
  TdxBarGlyphLookFlags flags;
  // A disabled item showing the manager's disabled image draws that image as it is: the
  // disabled look would gray it a second time.
  const Boolean disabledImage = !glyph && images && manager &&
                                (images == manager->GetDisabledImages() || images == manager->GetDisabledLargeImages());
  flags.CanDrawStateImage = params->Enabled || disabledImage;
  flags.FadedDisabledImages = GetFadedDisabledImages(control->GetParent());
  flags.GrayScale = button && button->GrayScaleGlyph;
  flags.UsesGlyphShadow = UsesGlyphShadow();
  flags.Selected = params->Selected;
  flags.Down = button && button->Down;
  flags.Sunken = button && button->Sunken;
  flags.ShadowsOffset = DrawsGlyphShadowOffset();
  TdxCachedImageOptions* cache = options && options->GetCacheGlyphs() ? control->GetCachedImageOptions() : nullptr;
  DrawItemGlyphImage(cache, dc, onBackground ? nullptr : brush, !options || options->GetUseLeftBottomPixelAsTransparent(),
                     options && options->GetSmoothGlyphs(), flags, options ? options->GetImageListBkColor() : clNone,
                     index, images, glyph, area, glyphRect);
}

void TdxBarPainter::DrawItemText(TdxBarItemControl* control, HDC dc, UINT format, Boolean flat, Boolean clip,
                                 Boolean rotated, Boolean selected, Boolean enabled, Integer alignment,
                                 const TRect& rect, const AnsiString& text) {
  HGDIOBJ oldFont = nullptr;
  if (control && control->GetCanvas()) oldFont = SelectObject(dc, control->GetCanvas()->GetFontHandle());
  const int savedClip = rotated && clip ? SaveDC(dc) : 0;
  if (!clip) format |= DT_NOCLIP;
  TRect place = rect;
  AnsiString shown = text;
  Integer beforeMarker = 0, markedWidth = 0;
  Boolean marker = false;
  if (rotated) {
    // The platform cannot underline turned text: the accelerator marker comes out of the text
    // and its underline is drawn by hand beside the marked character.
    if (clip) {
      IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
      format |= DT_NOCLIP;
    }
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
      if (shown[i] != '&') continue;
      shown.erase(i, 1);
      if (shown[i] == '&') continue;  // "&&" writes one ampersand
      SIZE before{}, marked{};
      GetTextExtentPoint32(dc, shown.c_str(), Integer(i), &before);
      GetTextExtentPoint32(dc, shown.c_str() + i, 1, &marked);
      beforeMarker = before.cx;
      markedWidth = marked.cx;
      marker = true;
      break;
    }
    SIZE extent{};
    GetTextExtentPoint32(dc, shown.c_str(), Integer(shown.size()), &extent);
    // The text's top faces right: its reference point is the top-right corner of the turned text.
    place.Left += (rect.Width() + extent.cy) / 2;
    place.Top += alignment == 1 ? (rect.Height() - extent.cx) / 2 : alignment == 2 ? rect.Height() - extent.cx : 0;
    place.Right = place.Left + extent.cy;
    place.Bottom = place.Top + extent.cx;
    format = (format | DT_SINGLELINE | DT_NOPREFIX) & ~UINT(DT_VCENTER | DT_CENTER | DT_RIGHT | DT_BOTTOM);
  } else {
    format |= alignment == 1 ? DT_CENTER : alignment == 2 ? DT_RIGHT : DT_LEFT;
    format |= DT_VCENTER;
  }
  TColor textColor, shadow;
  GetItemColors(control, enabled, textColor, shadow, flat && IsFlatStyle(), selected);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = GetTextColor(dc);
  TEXTMETRIC metrics{};
  if (marker) GetTextMetrics(dc, &metrics);
  auto underline = [&](Integer offset, TColor color) {
    if (!marker) return;
    const Integer x = (rect.Left + rect.Right - Integer(metrics.tmHeight)) / 2 + Integer(metrics.tmDescent) - 2 + offset;
    const Integer top = place.Top + beforeMarker + offset;
    HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(color)));
    RECT line{x, top, x + 1, top + markedWidth};
    FillRect(dc, &line, brush);
    DeleteObject(brush);
  };
  if (textColor != shadow) {
    RECT r{place.Left + 1, place.Top + 1, place.Right + 1, place.Bottom + 1};
    SetTextColor(dc, COLORREF(shadow));
    DrawText(dc, shown.c_str(), Integer(shown.size()), &r, format);
    underline(1, shadow);
  }
  RECT r{place.Left, place.Top, place.Right, place.Bottom};
  SetTextColor(dc, COLORREF(textColor));
  DrawText(dc, shown.c_str(), Integer(shown.size()), &r, format);
  underline(0, textColor);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  if (savedClip) RestoreDC(dc, savedClip);
  if (oldFont) SelectObject(dc, oldFont);
}

void TdxBarPainter::CalcCaptionRect(TdxBarItemControlDrawParams* params, TRect& rect) {
  rect = TRect();
  TcxCanvas* canvas = params->Canvas ? params->Canvas : params->Owner->GetCanvas();
  if (!canvas) return;
  AnsiString caption = params->Caption;
  const size_t amp = caption.find('&');
  RECT r{0, 0, 0, 0};
  DrawText(canvas->GetHandle(), caption.c_str(), Integer(caption.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  (void)amp;
  rect = TRect{r.Left, r.Top, r.Right, r.Bottom};
}

void TdxBarPainter::DrawButtonCaption(TdxBarItemControlDrawParams* params, const TRect& rect, UINT format,
                                      Integer alignment) {
  if (!params->Canvas) return;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  DrawItemText(params->Owner, params->Canvas->GetHandle(), format, button && button->CaptionFlat, false,
               params->HostKind == hkRotatedToolbar, button && button->CaptionSelected, params->Enabled, alignment, rect,
               params->Caption);
}

void TdxBarPainter::DrawButtonCaptionPart(TdxBarItemControlDrawParams* params, const TRect& rect,
                                          const TRect& glyphRect) {
  if (!(params->Content & ceText)) return;
  TRect text = rect;
  Integer alignment = 0;
  CalcGlyphAndTextLayout(params, text, alignment, glyphRect);
  DrawButtonCaption(params, text, DT_SINGLELINE | DT_END_ELLIPSIS, alignment);
}

void TdxBarPainter::OffsetPressedRect(Boolean pressed, TRect& rect) {
  if (!pressed || IsFlatStyle()) return;
  rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
}

void TdxBarPainter::OffsetPressedContent(Boolean down, Boolean pressed, TRect& rect) {
  if (IsFlatStyle()) return;
  Integer shift = 0;
  if (down || pressed) shift = 1;
  if (down && pressed && !AllowsShadows()) shift = 2;
  rect = TRect{rect.Left + shift, rect.Top + shift, rect.Right + shift, rect.Bottom + shift};
}

void TdxBarPainter::CalcGlyphAndTextLayout(TdxBarItemControlDrawParams* params, TRect& textRect, Integer& alignment,
                                           const TRect& glyphRect) {
  alignment = 0;
  TdxBarItemControl* control = params->Owner;
  const Boolean vertical = params->HostKind == hkRotatedToolbar;
  if (params->SizeMode == smLarge && params->HostKind != hkMenu) {
    // The caption takes the room the glyph leaves, centred in it unless the glyph stands at
    // its start or end.
    TdxBarItem* item = control->GetItem();
    const TdxBarGlyphLayout layout = item ? item->GetGlyphLayout() : glTop;
    alignment = layout == glLeft ? 0 : layout == glRight ? 2 : 1;
    if (RectIsEmpty(glyphRect)) return;
    switch (layout) {
      case glLeft:
        if (vertical) textRect.Top = glyphRect.Bottom + 3; else textRect.Left = glyphRect.Right + 3;
        break;
      case glRight:
        if (vertical) textRect.Bottom = glyphRect.Top - 3; else textRect.Right = glyphRect.Left - 3;
        break;
      case glTop:
        if (vertical) textRect.Right = glyphRect.Left; else textRect.Top = glyphRect.Bottom;
        break;
      case glBottom:
        if (vertical) textRect.Left = glyphRect.Right; else textRect.Bottom = glyphRect.Top;
        break;
    }
    return;
  }
  if (params->Content & ceIcon) {
    if (vertical)
      textRect.Top += params->GlyphCellSize.cy;
    else
      textRect.Left += params->GlyphCellSize.cx;
  } else {
    if (vertical)
      textRect.Top += control->GetCaptionOffset();
    else
      textRect.Left += control->GetCaptionOffset();
  }
  if (!DrawsAsMenuBarItem(control)) {
    auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
    OffsetPressedContent(button && button->Down, button && button->Sunken, textRect);
  }
}

void TdxBarPainter::DrawButtonContent(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  TdxBarItemControl* control = params->Owner;
  TcxCanvas* canvas = params->Canvas;
  if (!canvas) return;
  HDC dc = canvas->GetHandle();
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  TRect rect = itemRect;
  // A lowered button sits in its sunken edge wherever it is shown, a menu included: the extra
  // room it was given around it is for that edge.
  if (button && button->Lowered) DrawLoweredEdge(dc, rect);
  if (params->HostKind == hkMenu) {
    DrawMenuItemContent(params, rect);
    return;
  }
  TRect content = rect;
  const Boolean dropDownButton = button && button->IsButton && params->HasDropDown;
  if (dropDownButton) content.Right -= button->ArrowSize.cx;
  // Background first: the window's own background, or the item's brush when it has one.
  FillItemBackground(control, dc, control->HasOwnBkBrush(), control->GetBkBrush(), content);
  // The face is framed once: first when the look paints a native background with the frame
  // (the glyph and caption then lie on it), otherwise last, over glyph and caption.
  const Boolean frameFirst = UsesNativeBackground();
  if (button && frameFirst) DrawGlyphFrame(button, dc, content);
  TRect glyphRect;
  if (params->SizeMode == smLarge) {
    // The large view: glyph and caption share the face inside a one-pixel margin, and move
    // together when the button is pressed.
    TRect face{content.Left + 1, content.Top + 1, content.Right - 1, content.Bottom - 1};
    OffsetPressedContent(button && button->Down, button && button->Sunken, face);
    if (params->Content & ceIcon) DrawGlyphWithoutFrame(this, params, dc, face, glyphRect);
    if (params->Content & ceText) {
      TRect text = face;
      Integer alignment = 1;
      CalcGlyphAndTextLayout(params, text, alignment, glyphRect);
      DrawButtonCaption(params, text, DT_SINGLELINE, alignment);
    }
  } else {
    if (params->Content & ceIcon) {
      TRect area = content;
      const Boolean vertical = params->HostKind == hkRotatedToolbar;
      if (vertical)
        area.Bottom = area.Top + params->GlyphCellSize.cy;
      else
        area.Right = area.Left + params->GlyphCellSize.cx;
      if (!(params->Content & ceText)) area = content;
      DrawGlyphWithoutFrame(this, params, dc, area, glyphRect);
    }
    if (params->Content & ceText) {
      TRect text = content;
      Integer alignment = 0;
      CalcGlyphAndTextLayout(params, text, alignment, glyphRect);
      DrawButtonCaption(params, text, DT_SINGLELINE, alignment);
    }
  }
  if (button && !frameFirst) DrawGlyphFrame(button, dc, content);
  // A split button draws its drop-down part; a sub item its arrow at the end of its face. Main
  // menu items show no arrow.
  if (params->HasDropDown && !(button && button->InMainMenu)) {
    if (dropDownButton)
      DrawButtonDropDownPart(params, rect);
    else
      DrawSubItemArrow(params, rect);
  }
}

void TdxBarPainter::DrawButtonFrame(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH brush) {
  TRect frame = rect;
  if (IsFlatStyle() && params->HostKind != hkMenu) {
    // A flat toolbar's drop-down part shares its left column with the face's frame; while its menu
    // is open the face is framed whole, joined to the menu, and the part draws nothing of its own.
    frame.Left -= 1;
    if (params->MenuOpen) return;
  }
  FillItemBackground(params->Owner, params->Canvas->GetHandle(), IsItemFramed(params), brush, frame);
}

void TdxBarPainter::DrawButtonDropDownPart(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  if (!button) return;
  const TRect part{itemRect.Right - button->ArrowSize.cx, itemRect.Top, itemRect.Right, itemRect.Bottom};
  DrawButtonFrame(params, part, GetItemBackgroundBrush(params));
  DrawDropDownPartArrow(params, part);
}

void TdxBarPainter::DrawDropDownPartArrow(TdxBarItemControlDrawParams* params, const TRect& rect) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  if (!button || !params->Canvas) return;
  const Boolean menu = params->HostKind == hkMenu;
  TRect arrow = rect;
  // A looks without shadows pushes the arrow of an open part in, as a pressed button; a narrow
  // toolbar part keeps it in place.
  if (!AllowsShadows() && params->MenuOpen && (rect.Width() > 9 || menu))
    arrow = TRect{arrow.Left + 1, arrow.Top + 1, arrow.Right + 1, arrow.Bottom + 1};
  const TColor color = GetItemTextColorOrDefault(params);
  const Boolean enabled = params->Enabled && button->DropDownEnabled;
  HDC dc = params->Canvas->GetHandle();
  if (menu)
    DrawDirectionArrow(dc, arrow, color, AllowsShadows(), enabled, IsItemPressedLook(params),
                       std::max(3, button->ArrowSize.cy), 3);
  else
    DrawDropDownArrow(dc, arrow, color, AllowsShadows(), IsItemPressedLook(params), enabled, 1);
}

void TdxBarPainter::DrawDropDownArrow(HDC dc, const TRect& rect, TColor color, Boolean flat, Boolean pressed,
                                      Boolean enabled, Integer direction) {
  // Sized for the rectangle: an 11 pixel wide part gets the arrow of size 4.
  const Integer along = direction == 1 ? rect.Width() : rect.Height();
  DrawItemArrow(dc, rect, direction == 1, color, flat, enabled, pressed, std::max(3, (along - 3) / 2));
}

void TdxBarPainter::DrawDirectionArrow(HDC dc, const TRect& rect, TColor color, Boolean flat, Boolean enabled,
                                       Boolean pressed, Integer size, Integer direction) {
  DrawItemArrow(dc, rect, direction == 1, color, flat, enabled, pressed, size);
}

TColor TdxBarPainter::GetItemTextColorOrDefault(TdxBarItemControlDrawParams* params) {
  if (!AllowsItemColors()) return clDefault;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  TColor text, shadow;
  GetItemColors(params->Owner, params->Enabled, text, shadow, button && button->CaptionFlat,
                button && button->CaptionSelected);
  return text;
}

Boolean TdxBarPainter::IsItemPressedLook(TdxBarItemControlDrawParams* params) {
  const Boolean menu = params->HostKind == hkMenu;
  if (IsFlatStyle())
    return (ColorToRGB(clBtnFace) == ColorToRGB(clWhite) && params->Selected && (menu || !params->MenuOpen)) ||
           (menu && params->MenuOpen);
  return AllowsShadows() && params->MenuOpen;
}

Integer TdxBarPainter::GetDropDownGap(TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  TFont* font = parent ? parent->GetFont() : nullptr;
  return font ? -font->GetHeight() / 2 : 0;
}

void TdxBarPainter::CalcQuickCustCheckRect(Integer& right, TRect& rect) {
  rect.Right = rect.Left + rect.Height();
  right = rect.Right;
}

void TdxBarPainter::CalcButtonParts(TdxBarItemControlDrawParams* params, std::vector<TRect>& parts,
                                    const TRect& rect) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  if (parts.size() < 2 || !button) return;
  parts[1] = rect;
  parts[0] = rect;
  parts[0].Right = parts[1].Left = parts[1].Right - button->ArrowSize.cx;
}

void TdxBarPainter::AdjustButtonWidth(TdxBarItemControlDrawParams* params, Integer& width) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  if (!button) return;
  if (button->IsButton) {
    if (params->HostKind == hkMenu || !params->HasDropDown) return;
    TRect indent;
    GetTextIndentRect(indent);
    width += indent.Left + button->ArrowSize.cx;
  } else if (params->HasDropDown && !button->InMainMenu && params->Owner->GetParent()) {
    width += params->Owner->GetParent()->GetTextSize() / 2;
  }
}

// ---- Toolbars, captions and borders

void TdxBarPainter::DrawBarControlBackground(TCustomdxBarControl* barControl) {
  const TRect client = barControl->GetClientRect();
  barControl->DrawBackground(barControl->GetBarControlCanvas()->GetHandle(), client,
                             barControl->GetBackgroundBrush(), clNone);
}

void TdxBarPainter::DrawToolbarSeparator(TCustomdxBarControl* barControl, HDC dc, Boolean horizontal, HBRUSH brush,
                                         const TRect& rect) {
  // The gap is cleared (its ends across it, `offset` deep, stay so); the etched line runs the
  // whole length of the gap between the cleared ends.
  const Integer offset = GetSeparatorOffset();
  barControl->DrawBackground(dc, rect, brush, clNone);
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  if (horizontal) {
    r.Top += offset;
    r.Bottom -= offset;
    DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
  } else {
    r.Left += offset;
    r.Right -= offset;
    DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
  }
}

void TdxBarPainter::CalcBarBorders(TdxBar* bar, TdxBarDockingStyle style, TRect& rect, Boolean withSizeGrip) {
  rect = TRect();
  if (style == dsNone) {
    rect = TRect{GetFloatingFrameWidth(), GetFloatingFrameHeight(), GetFloatingFrameWidth(), GetFloatingFrameHeight()};
    // A window without a floating caption (the mark's popup) has the frame alone.
    auto* toolbar = bar ? dynamic_cast<TdxBarControl*>(bar->GetControl()) : nullptr;
    if (toolbar && !toolbar->HasFloatingCaption()) return;
    rect.Left += GetFloatingSideBorder();
    rect.Right += GetFloatingSideBorder();
    rect.Top += GetFloatingCaptionHeight(bar ? bar->GetControl() : nullptr) + GetFloatingTopBorder();
    rect.Bottom += GetFloatingBottomBorder();
    return;
  }
  if (!bar || bar->GetBorderStyle() == bbsSingle) {
    GetDockedBorderSizes(bar, style, rect);
    auto* toolbar = bar ? dynamic_cast<TdxBarControl*>(bar->GetControl()) : nullptr;
    const Integer grip = (!bar || bar->CanMove()) ? GetGripAreaSize(toolbar) : GetNoGripSize();
    if (style == dsTop || style == dsBottom)
      rect.Left += grip;
    else
      rect.Top += grip;
  } else if (bar->CanHaveSizeGrip() && style == dsBottom) {
    // A bar acting as a status bar: a band on top, and room for the grip at its right end.
    TRect offsets;
    GetSizeGripBarOffsets(offsets);
    rect.Top = GetSizeGripBarBandHeight(bar->GetControl());
    rect.Left += offsets.Left;
    rect.Top += offsets.Top;
    rect.Right += offsets.Right;
    rect.Bottom += offsets.Bottom;
    if (withSizeGrip) {
      TSize grip;
      GetSizeGripSize(bar->GetBarManager(), grip);
      rect.Right += grip.cx;
    }
  }
}

namespace {

// The toolbar's background over a rectangle of its window, its pictures aligned with its client
// area as in the rest of the frame.
void FillToolbarFrame(TdxBarPainter* painter, TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  TRect borders;
  toolbar->GetBorders(borders);
  const TRect client{borders.Left, borders.Top, toolbar->GetWidth() - borders.Right,
                     toolbar->GetHeight() - borders.Bottom};
  painter->DrawToolbarBackground(toolbar, dc, clNone, brush, client, rect);
}

}  // namespace

void TdxBarPainter::DrawSizeGripBarBand(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  FillToolbarFrame(this, toolbar, dc, brush,
                   TRect{rect.Left, rect.Top, rect.Right, rect.Top + GetSizeGripBarBandHeight(toolbar)});
}

void TdxBarPainter::DrawSizeGripCorner(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  TRect offsets;
  GetSizeGripBarOffsets(offsets);
  const TRect r{rect.Left + offsets.Left, rect.Top + offsets.Top, rect.Right - offsets.Right,
                rect.Bottom - offsets.Bottom};
  FillToolbarFrame(this, toolbar, dc, brush, r);
  TSize grip;
  GetSizeGripSize(toolbar->GetOwnerBarManager(), grip);
  DrawSizeGrip(toolbar, dc, brush, TRect{r.Right - grip.cx, r.Bottom - grip.cy, r.Right, r.Bottom});
}

void TdxBarPainter::DrawSizeGrip(TCustomdxBarControl* barControl, HDC dc, HBRUSH brush, const TRect& rect) {
  // The looks that paint native backgrounds take the theme's grip while visual styles are on.
  if (UsesNativeBackground() && TdxBarXPPainter::DrawThemedSizeGrip(dc, rect)) return;
  DrawTransparentSizeGrip(dc, rect);
}

void TdxBarPainter::DrawDockedBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, TRect& rect) {}

void TdxBarPainter::CalcFloatingCaptionRect(const TRect& windowRect, TRect& rect) {
  rect = TRect{windowRect.Left + GetFloatingFrameWidth(), windowRect.Top + GetFloatingFrameHeight(),
               windowRect.Right - GetFloatingFrameWidth(), 0};
  rect.Bottom = rect.Top + GetSmallCaptionHeight();
}

TColor TdxBarPainter::GetFloatingCaptionColor(TCustomdxBarControl* barControl, Boolean active) {
  return TColor(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
}
void TdxBarPainter::CalcHintWindowPosition(TCustomdxBarControl* barControl, const TRect& itemRect, TPoint& point,
                                           Integer hintHeight, const TPoint& cursor) {
  // Below the pointer, or above the window when the hint would cross the bottom of the screen;
  // the part's own rectangle does not move it.
  point = cursor;
  if (barControl) barControl->AdjustHintPosition(point, hintHeight);
}

TColor TdxBarPainter::GetFloatingCaptionTextColor() { return TColor(GetSysColor(COLOR_CAPTIONTEXT)); }

void TdxBarPainter::DrawFloatingCaption(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& captionRect,
                                        TRect textRect) {
  RECT line{textRect.Left, textRect.Bottom, textRect.Right, textRect.Bottom + 1};
  FillRect(dc, &line, brush);
  if (DrawsThemedCaption()) FillFloatingCaption(toolbar, dc, brush, textRect);
  if (toolbar->HasCloseButton()) {
    textRect.Right -= GetSmallCaptionHeight();
    DrawCloseButton(toolbar, dc, toolbar->GetCloseButtonRect());
  }
  // The caption's background is laid from the text rectangle's left even when the text starts
  // after the mark's button; the button is drawn over it afterwards.
  const Boolean markButton = toolbar->ShowsCaptionMarkButton();
  const Integer clipLeft = textRect.Left;
  Integer left = textRect.Left;
  if (markButton)
    GetFloatingCaptionTextOffset(toolbar, left, textRect);
  else
    left += 2;
  textRect.Left = left;
  if (textRect.Right > textRect.Left) DrawFloatingCaptionText(toolbar, dc, textRect, clipLeft);
  if (markButton) DrawCaptionMarkButton(toolbar, dc, toolbar->GetMarkWindowRect());
}

void TdxBarPainter::FillFloatingCaption(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
}

void TdxBarPainter::GetFloatingCaptionTextOffset(TdxBarControl* toolbar, Integer& left, TRect& textRect) {
  left = toolbar->GetMarkWindowRect().Right + 3;
}

void TdxBarPainter::DrawFloatingCaptionText(TdxBarControl* toolbar, HDC dc, const TRect& textRect, Integer clipLeft) {
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  HFONT font = CreateSmallCaptionFont(toolbar->GetFont(), manager && manager->GetUseSystemFont());
  HGDIOBJ old = SelectObject(dc, font);
  const TColor back = GetFloatingCaptionColor(toolbar, manager && manager->IsOwnerFormActive());
  SetTextColor(dc, COLORREF(GetFloatingCaptionTextColor()));
  SetBkColor(dc, COLORREF(back));
  const AnsiString caption = toolbar->GetCaption();
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  const Integer y = textRect.Top + (textRect.Height() - Integer(metrics.tmHeight)) / 2;
  RECT clip{clipLeft, textRect.Top, textRect.Right, textRect.Bottom};
  // A themed caption has its background already: the text is laid over it.
  const int oldMode = SetBkMode(dc, DrawsThemedCaption() ? TRANSPARENT : OPAQUE);
  ExtTextOut(dc, textRect.Left, y, DrawsThemedCaption() ? ETO_CLIPPED : ETO_OPAQUE | ETO_CLIPPED, &clip, caption.c_str(),
             UINT(caption.size()), nullptr);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
  DeleteObject(font);
}
