/*
 * Lays out and paints a captioned container and, built on it, a group of child buttons arranged in
 * columns. The view data computes rectangles into a view info, which paints from them; the control
 * supplies the caption font and text, and these must be up to date before anything is measured. A
 * caption change recomputes the layout and posts a message that later recalculates the window
 * frame. In the button group, an item change travels through the collection to the properties and
 * on to the control, which matches its child controls to the items, recomputes the layout and then
 * moves the children to the computed bounds.
 */
#include "components/editors-more/cxGroupBox.h"

#include <algorithm>
#include <memory>

#include "components/editors-more/cxExtEditUtils.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxEditPublished.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/Menus.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"

namespace {

Boolean GroupBoxIsLeftCaption(TcxCaptionAlignment a) { return a == alLeftTop || a == alLeftCenter || a == alLeftBottom; }
Boolean GroupBoxIsRightCaption(TcxCaptionAlignment a) {
  return a == alRightTop || a == alRightCenter || a == alRightBottom;
}

// The height of "Wg" in a font.
Integer GroupBoxTextHeight(TFont* font) {
  // The screen canvas is shared and keeps the font set here, so code using it afterwards has to
  // set its own.
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetFont(font);
  return canvas->TextHeightOf("Wg");
}

// Horizontal and vertical panel text flags of an alignment (canvas flags).
Integer GroupBoxPanelFlags(TcxCaptionAlignment a) {
  // Both tables are indexed by the enumeration's value and must keep its order. Taking the order
  // of kCaptionAlignmentNames, alLeftCenter is 7 and gives cxAlignLeft with cxAlignVCenter.
  static const Integer horz[] = {cxAlignLeft, cxAlignHCenter, cxAlignRight, cxAlignLeft, cxAlignHCenter, cxAlignRight,
                                 cxAlignLeft, cxAlignLeft, cxAlignLeft, cxAlignRight, cxAlignRight, cxAlignRight,
                                 cxAlignHCenter};
  static const Integer vert[] = {cxAlignTop, cxAlignTop, cxAlignTop, cxAlignBottom, cxAlignBottom, cxAlignBottom,
                                 cxAlignTop, cxAlignVCenter, cxAlignBottom, cxAlignTop, cxAlignVCenter, cxAlignBottom,
                                 cxAlignVCenter};
  return horz[a] | vert[a];
}

// The message a group box posts to itself to have its frame (the non-client area) recalculated
// and redrawn once the caption's side, size or text settled.
struct TGroupBoxUnitStart {
  // Windows returns the same number for the same string throughout a session, and one that does
  // not collide with the messages defined by controls.
  UINT UpdateNonClientAreaMessage = RegisterWindowMessage("WM_DXUPDATENONCLIENTAREA");
};

UINT GroupBoxUpdateNonClientAreaMessage() {
  // The local static registers the message on the first call; later calls reuse the number.
  static TGroupBoxUnitStart start;
  return start.UpdateNonClientAreaMessage;
}

}  // namespace

TcxCaptionPosition GetCaptionPosition(TcxCaptionAlignment alignment) {
  switch (alignment) {
    case alTopLeft:
    case alTopCenter:
    case alTopRight: return cpTop;
    case alBottomLeft:
    case alBottomCenter:
    case alBottomRight: return cpBottom;
    case alLeftTop:
    case alLeftCenter:
    case alLeftBottom: return cpLeft;
    case alRightTop:
    case alRightCenter:
    case alRightBottom: return cpRight;
    // alCenterCenter ends here, so switches over the position leave their values untouched for a
    // centred caption.
    default: return cpNone;
  }
}

// ==== Panel style ==============================================================================

TPersistent* TcxPanelStyle::GetOwner() { return FOwner; }

void TcxPanelStyle::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxPanelStyle*>(source)) {
    // Active is set before the others because their setters ask for a new layout only while the
    // panel is active. The setters skip values that are already equal.
    SetActive(s->FActive);
    SetCaptionIndent(s->FCaptionIndent);
    SetWordWrap(s->FWordWrap);
    SetOfficeBackgroundKind(s->FOfficeBackgroundKind);
    return;
  }
  inherited::Assign(source);
}

void TcxPanelStyle::LayoutChanged() {
  if (FOwner) FOwner->CaptionLayoutChanged();
}

void TcxPanelStyle::SetActive(Boolean value) {
  if (value == FActive) return;
  FActive = value;
  // Switching in either direction moves the caption between frame and panel, so this setter always
  // asks for a layout. The other setters do so only while the panel is active.
  LayoutChanged();
}

void TcxPanelStyle::SetBorderWidth(Integer value) {
  if (value == FBorderWidth) return;
  FBorderWidth = value;
  if (FActive) LayoutChanged();
}

void TcxPanelStyle::SetCaptionIndent(Integer value) {
  // The value is raised to 2 before the comparison, so setting 0 on an indent of 2 changes nothing
  // and triggers no layout.
  value = std::max(2, value);
  if (value == FCaptionIndent) return;
  FCaptionIndent = value;
  if (FActive) LayoutChanged();
}

void TcxPanelStyle::SetOfficeBackgroundKind(TcxPanelOffice11BackgroundKind value) {
  if (value == FOfficeBackgroundKind) return;
  FOfficeBackgroundKind = value;
  // The background kind is read only when an Office 11 panel is painted, so under another look the
  // new value is merely stored.
  if (FActive && FOwner && FOwner->GetStyle()->GetLookAndFeel()->GetKind() == lfOffice11) LayoutChanged();
}

void TcxPanelStyle::SetWordWrap(Boolean value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  if (FActive) LayoutChanged();
}

// ==== Properties ===============================================================================

TcxCustomEditClass TcxCustomGroupBoxProperties::GetEditClass() { return TcxCustomGroupBox::StaticClass(); }
TcxCustomEditViewDataClass TcxCustomGroupBoxProperties::GetViewDataClass() {
  return TcxGroupBoxViewData::StaticClass();
}
TcxCustomEditViewInfoClass TcxCustomGroupBoxProperties::GetViewInfoClass() {
  return TcxGroupBoxViewInfo::StaticClass();
}

// ==== View data ================================================================================

TcxCustomGroupBox* TcxGroupBoxViewData::GroupBox() const { return dynamic_cast<TcxCustomGroupBox*>(Edit); }

TcxContainerState TcxGroupBoxViewData::GetContainerState(const TPoint&, Integer, TShiftState, Boolean) {
  // The mouse arguments are ignored: moving over or clicking a plain group box does not change its
  // state.
  return IsEnabledView ? TcxContainerState{csNormal} : TcxContainerState{csDisabled};
}

Boolean TcxGroupBoxViewData::HasShadow() {
  TcxCustomGroupBox* box = GroupBox();
  if (!inherited::HasShadow() || UsesNativeStyleFlag) return false;
  if (box && !box->GetPanelStyle()->GetActive()) {
    // The shadow falls on the right and bottom, so a framed box has one only when its caption is
    // on the opposite sides. A centred caption, whose position is cpNone, gets none either.
    const TcxCaptionPosition position = box->GetCaptionPosition();
    return position == cpTop || position == cpLeft;
  }
  return true;
}

TColor TcxGroupBoxViewData::GetBorderColor() {
  const TcxEditBorderStyle style = Style->GetEditBorderStyle();
  if (style != ebsUltraFlat && style != ebsOffice11) return Style->GetBorderColor();
  // These two border styles use the hot colour whenever the box is enabled, without the mouse
  // being over it.
  return IsEnabledView ? GetHotBorderColor(style == ebsOffice11) : clBtnShadow;
}

TRect TcxGroupBoxViewData::GetBorderExtent() {
  TRect e = inherited::GetBorderExtent();
  TcxCustomGroupBox* box = GroupBox();
  if (IsInplace || !box || box->GetPanelStyle()->GetActive() || box->GetAlignment() == alCenterCenter) return e;
  // Half the caption's height makes the frame line run through the middle of the caption. With a
  // text height of 13, h is 6: the top or bottom extent becomes 7, the left or right one 6.
  const Integer h = GroupBoxTextHeight(box->GetCaptionFont()) / 2;
  switch (box->GetCaptionPosition()) {
    case cpTop: e.Top = h + 1; break;
    case cpBottom: e.Bottom = h + 1; break;
    case cpLeft: e.Left = h; break;
    case cpRight: e.Right = h; break;
    default: break;
  }
  return e;
}

TRect TcxGroupBoxViewData::GetContentExtent(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo) {
  TcxCustomGroupBox* box = GroupBox();
  // A group box has no edit buttons beside its content: a button group's item buttons lie inside
  // it and take no room from it.
  if (IsInplace || !box || box->GetPanelStyle()->GetActive() || box->GetAlignment() == alCenterCenter)
    return GetBorderExtent();
  // Starts from the inherited extent, because this class's own GetBorderExtent already contains
  // half the caption and would count it twice.
  TRect e = inherited::GetBorderExtent();
  // The content begins past the whole caption, not at the frame line: a text height of 13 and a
  // top border of 2 give a band of 18.
  const Integer band = GroupBoxTextHeight(box->GetCaptionFont()) + e.Top + 3;
  switch (box->GetCaptionPosition()) {
    case cpTop: e.Top = band; break;
    case cpBottom: e.Bottom = band; break;
    case cpLeft: e.Left = band; break;
    case cpRight: e.Right = band; break;
    default: break;
  }
  return e;
}

void TcxGroupBoxViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                            TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                            const TPoint& mousePos) {
  // The cast is unchecked, so callers must pass a view info made from the class that
  // GetViewInfoClass names, or one derived from it.
  auto* info = static_cast<TcxGroupBoxViewInfo*>(viewInfo);
  info->IsDesigning = IsDesignView;
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  TcxCustomGroupBox* box = GroupBox();
  if (IsInplace || !box) return;
  // The font and text are refreshed before any measuring, since PrepareCaptionCanvas uses the
  // stored font and the text is read just below.
  box->UpdateCaptionFont();
  box->UpdateCaptionText();
  const TcxCaptionAlignment a = box->GetAlignment();
  const AnsiString& text = box->GetCaptionText();
  const Integer w = bounds.Right - bounds.Left;
  const Integer h = bounds.Bottom - bounds.Top;
  const Integer s = info->Shadow ? 3 : 0;
  {
    // The frame lies on the border rectangle widened by the border's own width.
    const Integer bw = info->BorderWidth;
    const TcxBorders edges = info->Edges;
    // Only sides that have an edge are moved out. A side without one stays on the border
    // rectangle.
    info->FrameRect = info->BorderRect;
    if (edges.Contains(bLeft)) info->FrameRect.Left -= bw;
    if (edges.Contains(bTop)) info->FrameRect.Top -= bw;
    if (edges.Contains(bRight)) info->FrameRect.Right += bw;
    if (edges.Contains(bBottom)) info->FrameRect.Bottom += bw;
  }
  if (box->GetPanelStyle()->GetActive()) {
    TcxPanelStyle* panel = box->GetPanelStyle();
    info->PanelRect = bounds;
    // Gives up three pixels on the right and bottom for the shadow, so the panel and its frame do
    // not cover it.
    if (info->Shadow && !info->NativeStyle) {
      info->PanelRect.Right -= 3;
      info->PanelRect.Bottom -= 3;
    }
    info->FrameRect = info->PanelRect;
    const Integer bw = GetContainerBorderWidth(info->BorderStyle);
    TRect content{info->PanelRect.Left + bw, info->PanelRect.Top + bw, info->PanelRect.Right - bw,
                  info->PanelRect.Bottom - bw};
    // The indent applies only on the sides the caption touches. For a panel of 0, 0, 100, 50 with
    // border 1, indent 2 and alTopLeft, the content becomes 3, 3, 99, 49.
    const Integer indent = panel->GetCaptionIndent();
    if (a == alTopLeft || a == alBottomLeft || GroupBoxIsLeftCaption(a)) content.Left += indent;
    if (a == alTopRight || a == alBottomRight || GroupBoxIsRightCaption(a)) content.Right -= indent;
    if (GetCaptionPosition(a) == cpTop || a == alLeftTop || a == alRightTop) content.Top += indent;
    if (GetCaptionPosition(a) == cpBottom || a == alLeftBottom || a == alRightBottom) content.Bottom -= indent;
    info->PanelTextFlags = GroupBoxPanelFlags(a) | (panel->GetWordWrap() ? cxWordBreak : cxSingleLine) | cxShowPrefix;
    TRect t = content;
    if (!text.empty()) {
      // The canvas state is pushed because preparing the caption changes its font and perhaps its
      // colour.
      canvas->PushState();
      box->PrepareCaptionCanvas(canvas);
      // Left and top flags are used here whatever the alignment, since only the size of the result
      // is wanted; the text is positioned afterwards.
      canvas->MeasureTextRect(text, t, cxAlignLeft | cxAlignTop | (panel->GetWordWrap() ? cxWordBreak : cxSingleLine));
      canvas->PopState();
      const Integer tw = t.Right - t.Left, th = t.Bottom - t.Top;
      t = TRect{content.Left, content.Top, content.Left + tw, content.Top + th};
      const Integer flags = GroupBoxPanelFlags(a);
      if (flags & cxAlignHCenter) t.Left = (content.Right - tw) / 2;
      if (flags & cxAlignRight) t.Left = content.Right - tw;
      if (flags & cxAlignBottom) t.Top = content.Bottom - th;
      if (flags & cxAlignVCenter) t.Top = (content.Bottom - th) / 2;
      t.Right = t.Left + tw;
      t.Bottom = t.Top + th;
    } else {
      t = TRect{};
    }
    // TextRect keeps the full size of the text, while CaptionRect is cut to the content and serves
    // as the clip in DrawCaption. A right-aligned text 150 wide in a content from 1 to 97 gives a
    // TextRect from -53 to 97 and a CaptionRect from 1 to 97.
    info->TextRect = t;
    info->CaptionRect = TRect{std::max(t.Left, content.Left), std::max(t.Top, content.Top),
                              std::min(t.Right, content.Right), std::min(t.Bottom, content.Bottom)};
    return;
  }
  if (text.empty()) {
    // With empty rectangles nothing is cut out of the frame when DoPaint excludes the caption, so
    // the line is drawn unbroken.
    info->CaptionRect = info->TextRect = TRect{};
    return;
  }
  canvas->PushState();
  box->PrepareCaptionCanvas(canvas);
  TSize size = canvas->GetTextSize(text);
  canvas->PopState();
  // The swap and the crossed choice below cancel out, so tw is always the measured width and th
  // the measured height. A vertical caption measured as 120 by 13 is swapped to 13 by 120, and tw
  // is read back as 120.
  if (box->IsVerticalCaption()) std::swap(size.cx, size.cy);
  // Vertical captions are measured turned: their extent along the side is the text width.
  const Integer tw = box->IsVerticalCaption() ? size.cy : size.cx;
  const Integer th = box->IsVerticalCaption() ? size.cx : size.cy;
  // Rectangles are built relative to a box at 0, 0 and start out as the top-left case, 8 pixels
  // in. The cases below change only what differs.
  TRect r{8, 0, 8 + tw, th};
  switch (a) {
    case alTopCenter:
    case alBottomCenter:
    case alCenterCenter: r.Left = (w - s - tw) / 2; break;
    case alTopRight:
    // In a box 185 wide without a shadow, a caption 40 wide starts at 185 - 40 - 8 = 137 and ends
    // 8 pixels before the edge.
    case alBottomRight: r.Left = w - s - tw - 8; break;
    default: break;
  }
  if (!box->IsVerticalCaption()) {
    r.Right = r.Left + tw;
    if (a == alBottomLeft || a == alBottomCenter || a == alBottomRight) {
      r.Top = h - th;
      r.Bottom = h;
    } else if (a == alCenterCenter) {
      r.Top = (h - s - th) / 2;
      r.Bottom = r.Top + th;
    }
  } else {
    switch (a) {
      case alLeftTop: r = TRect{0, 8, th, 8 + tw + 1}; break;
      case alLeftCenter: {
        // Worked out from the lower end, because a left caption reads upwards and DrawCaption
        // starts it at the bottom. With h 105, no shadow and tw 40, d is 105 - 32 = 73 and the
        // rectangle runs from 32 to 73, one pixel more than the text.
        const Integer d = h - s - (h - s - tw) / 2;
        r = TRect{0, d - tw - 1, th, d};
        break;
      }
      case alLeftBottom: r = TRect{0, h - s - 8 - tw - 1, th, h - s - 8}; break;
      // The right-hand cases leave out the shadow width, as HasShadow refuses a shadow to a framed
      // box with its caption there.
      case alRightTop: r = TRect{w - th, 8, w, 8 + tw}; break;
      case alRightCenter: r = TRect{w - th, (h - tw) / 2, w, (h - tw) / 2 + tw}; break;
      case alRightBottom: r = TRect{w - th, h - 8 - tw, w, h - 8}; break;
      default: break;
    }
  }
  // Moves the finished rectangle to where the box really lies; the panel branch above worked with
  // absolute coordinates from the start.
  r = GetOffsetRect(r, bounds.Left, bounds.Top);
  info->CaptionRect = r;
  info->TextRect = r;
}

// ==== View info ================================================================================

TcxCustomGroupBox* TcxGroupBoxViewInfo::GetGroupBox() const { return dynamic_cast<TcxCustomGroupBox*>(Edit); }

void TcxGroupBoxViewInfo::OffsetRects(Integer dx, Integer dy) {
  inherited::OffsetRects(dx, dy);
  // These rectangles are unknown to the inherited class. One left out here would stay behind when
  // the view moves, and the caption or frame would be painted in the old place.
  CaptionRect = GetOffsetRect(CaptionRect, dx, dy);
  TextRect = GetOffsetRect(TextRect, dx, dy);
  PanelRect = GetOffsetRect(PanelRect, dx, dy);
  FrameRect = GetOffsetRect(FrameRect, dx, dy);
}

void TcxGroupBoxViewInfo::DrawGroupBoxBackground(TcxCanvas* canvas) {
  TcxCustomGroupBox* box = GetGroupBox();
  const Boolean panel = box && box->GetPanelStyle()->GetActive();
  // Without a box there is no look and feel to ask, so the painter stays empty; it is used only in
  // the panel branch, which requires a box.
  const TcxCustomLookAndFeelPainterClass kindPainter =
      box ? box->GetStyle()->GetLookAndFeel()->CurrentPainter() : TcxCustomLookAndFeelPainterClass();
  if (panel && box->GetStyle()->GetLookAndFeel()->GetKind() == lfOffice11 && !box->GetTransparent()) {
    TRect r = PanelRect;
    if (BorderStyle != cbsNone) {
      // The painter fills only the area inside the border, so the surrounding pixels get their
      // colour from the fill of the whole bounds below.
      const Integer bw = kindPainter->ControlBorderWidth();
      r = TRect{r.Left + bw, r.Top + bw, r.Right - bw, r.Bottom - bw};
    }
    canvas->FillRectWithColor(Bounds, BackgroundColor);
    const TColor c1 = dxOffice11BackgroundColor1, c2 = dxOffice11BackgroundColor2;
    switch (box->GetPanelStyle()->GetOfficeBackgroundKind()) {
      case pobkGradient: kindPainter->DrawGroupBoxBackground(canvas, box, r, c1, c2); break;
      case pobkOffice11Color: kindPainter->DrawGroupBoxBackground(canvas, box, r, BlendColors(c1, c2, 50), clDefault); break;
      case pobkStyleColor: kindPainter->DrawGroupBoxBackground(canvas, box, r, BackgroundColor, clDefault); break;
    }
    return;
  }
  if (Shadow) DrawDropShadow(canvas, FrameRect);
  if (IsTransparentView) return;
  const TRect whole{Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom};
  if (box && box->GetTransparent()) {
    DrawTransparentBackground(box, canvas, whole);
    return;
  }
  canvas->FillRectWithColor(whole, BackgroundColor);
}

void TcxGroupBoxViewInfo::DrawCaption(TcxCanvas* canvas) {
  TcxCustomGroupBox* box = GetGroupBox();
  // An empty rectangle also ends the call, for example when a panel is too small to leave room for
  // its content.
  if (!box || box->GetCaptionText().empty() || orv::IsEmptyRect(CaptionRect)) return;
  // The saved context is restored on both ways out, since the caption's clip would otherwise also
  // restrict the frame drawn next.
  canvas->SaveDC();
  try {
    canvas->IntersectClip(CaptionRect);
    // The handler draws under the same clip as the default code, and whatever it reports as done
    // replaces that code entirely.
    if (!box->DoCustomDrawCaption(canvas, CaptionRect, Painter)) {
      box->PrepareCaptionCanvas(canvas);
      canvas->SetBrushClear(true);
      const AnsiString& text = box->GetCaptionText();
      const HDC dc = canvas->GetDCHandle();
      if (box->IsVerticalCaption()) {
        const TcxCaptionAlignment a = box->GetAlignment();
        // The text starts where its reading direction begins: a left caption is turned by 90
        // degrees and runs up from the bottom-left corner, a right one is turned by 270 and runs
        // down from the top-right corner.
        const TPoint at = GroupBoxIsLeftCaption(a) ? TPoint{TextRect.Left, TextRect.Bottom - 1}
                                                    : TPoint{TextRect.Right, TextRect.Top + 1};
        ExtTextOutString(dc, text, at, &TextRect, ETO_CLIPPED);
      } else {
        TRect r = TextRect;
        // A panel caption uses the flags prepared in CalculateViewInfo, translated from canvas
        // flags to DrawText flags. A framed caption already has an exact rectangle, so it is
        // simply drawn at the top left of it.
        const UINT flags = box->GetPanelStyle()->GetActive()
                               ? cxFlagsToDTFlags(PanelTextFlags)
                               : (DT_SINGLELINE | DT_LEFT | DT_TOP);
        DrawTextString(dc, text, r, flags);
      }
      canvas->SetBrushClear(false);
    }
  } catch (...) {
    canvas->RestoreDC();
    throw;
  }
  canvas->RestoreDC();
}

void TcxGroupBoxViewInfo::DrawFrame(TcxCanvas* canvas) {
  const TRect r = FrameRect;
  const TcxBorders edges = Edges;
  switch (EditBorderStyle) {
    case ebsSingle:
    case ebsUltraFlat:
    case ebsOffice11: canvas->DrawBorderLines(r, BorderColor, 1, edges); break;
    case ebsThick: canvas->DrawBorderLines(r, BorderColor, 2, edges); break;
    case ebsFlat:
      // cpNone is passed although the box may have a caption: the gap in the line comes from the
      // clip that DoPaint sets, not from the painter.
      TcxCustomLookAndFeelPainterClass(TcxFlatLookAndFeelPainter::StaticClass())
          ->DrawGroupBoxOutline(canvas, r, IsEnabled, cpNone, edges);
      break;
    case ebs3D:
      if (TcxCustomGroupBox* box = GetGroupBox(); !box || box->GetCtl3D()) {
        TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::StaticClass())
            ->DrawGroupBoxOutline(canvas, r, IsEnabled, cpNone, edges);
      } else {
        // A flat box: a window-frame line with a line of the background inside it.
        canvas->DrawBorderLines(r, clWindowFrame, 1, edges);
        canvas->DrawBorderLines(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, BackgroundColor, 1, edges);
      }
      break;
    default: break;
  }
}

void TcxGroupBoxViewInfo::DoPaint(TcxCanvas* canvas) {
  TcxCustomGroupBox* box = GetGroupBox();
  // A cell or an edit that is no group box gets a background only, from the handler if it reports
  // the work as done and otherwise as a plain fill.
  if (InplaceView || !box) {
    Boolean handled = false;
    if (BackgroundDrawHandler) BackgroundDrawHandler(this, canvas, handled);
    if (!handled) canvas->FillRectWithColor(Bounds, BackgroundColor);
    return;
  }
  DrawGroupBoxBackground(canvas);
  DrawCaption(canvas);
  canvas->SaveDC();
  try {
    // The frame comes last, with the caption area excluded, so its line does not run through the
    // text. A panel's caption lies inside the border, so there the whole frame can be drawn.
    if (!box->GetPanelStyle()->GetActive()) canvas->ExcludeFromClip(CaptionRect);
    DrawFrame(canvas);
  } catch (...) {
    canvas->RestoreDC();
    throw;
  }
  canvas->RestoreDC();
}

// ==== The control ==============================================================================

TcxCustomGroupBox::TcxCustomGroupBox(TComponent* owner) : TcxCustomEdit(owner) {
  // At construction, not at the first use: a caller's TabStop given in between is kept.
  TControlStyle style = GetControlStyle();
  // The flags are added to the set read from the control, so those given by the base constructor
  // remain.
  style.Include(csAcceptsControls);
  style.Include(csCaptureMouse);
  style.Include(csClickEvents);
  SetControlStyle(style);
  SetTabStop(false);
  FCaptionFont = new TFont;
  SetBounds(GetLeft(), GetTop(), 185, 105);
  InitParentColor();
}

void TcxCustomGroupBox::BeforeDestruction() { inherited::BeforeDestruction(); }

TcxCustomGroupBox::~TcxCustomGroupBox() {
  orv::Free(FCaptionFont);
  orv::Free(FPanelStyle);
}

TcxCustomEditPropertiesClass TcxCustomGroupBox::GetPropertiesClass() {
  return TcxCustomGroupBoxProperties::StaticClass();
}

void TcxCustomGroupBox::Initialize() {
  inherited::Initialize();
  // GetPanelStyle may have created the style already; creating it again would lose that object and
  // its settings.
  if (!FPanelStyle) FPanelStyle = CreatePanelStyle();
  UpdateCaptionFont();
}

TcxPanelStyle* TcxCustomGroupBox::GetPanelStyle() {
  if (!FPanelStyle) {
    // Initialising normally creates the style through Initialize, hence the second test. Creating
    // it without that test could replace the object just made.
    EnsureInitialized();
    if (!FPanelStyle) FPanelStyle = CreatePanelStyle();
  }
  return FPanelStyle;
}

void TcxCustomGroupBox::SetPanelStyle(TcxPanelStyle* value) {
  // The values are copied into the box's own object and the caller keeps the one passed in. The
  // layout call that follows runs even if no value differed.
  GetPanelStyle()->Assign(value);
  CaptionLayoutChanged();
}

void TcxCustomGroupBox::SetAlignment(TcxCaptionAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  CaptionLayoutChanged();
}

TcxCaptionPosition TcxCustomGroupBox::GetCaptionPosition() { return ::GetCaptionPosition(FAlignment); }

Boolean TcxCustomGroupBox::IsVerticalCaption() {
  // A panel shows its caption horizontally even at the left or right, so switching the panel style
  // can also change the font's angle and the treatment of "&".
  return (GroupBoxIsLeftCaption(FAlignment) || GroupBoxIsRightCaption(FAlignment)) && !GetPanelStyle()->GetActive();
}

void TcxCustomGroupBox::CaptionLayoutChanged() {
  // Nothing is laid out during destruction, when the font and the panel style may be about to go.
  if (GetComponentState().Contains(csDestroying)) return;
  UpdateCaptionFont();
  UpdateCaptionText();
  // Without a window only the font and text are brought up to date. With one, the view is
  // recomputed first, because aligning the children and painting both depend on the new
  // rectangles.
  if (HandleAllocated()) {
    RefreshStateAtCursor(false);
    UpdateNonClientArea();
    Realign();
    Invalidate();
  }
}

void TcxCustomGroupBox::UpdateCaptionFont() {
  if (IsInplace() || !FCaptionFont) return;
  // Starts from the unturned active font each time, so a caption that goes back to the top or
  // bottom loses its rotation here.
  FCaptionFont->Assign(GetActiveFont());
  if (!IsVerticalCaption()) return;
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetFont(FCaptionFont);
  TEXTMETRIC metrics{};
  GetTextMetrics(canvas->GetDCHandle(), &metrics);
  // Raster fonts cannot be turned to any angle, so a font that is not TrueType is replaced by one
  // that is before the rotation is applied.
  if ((metrics.tmPitchAndFamily & TMPF_TRUETYPE) == 0) FCaptionFont->SetName("Arial");
  LOGFONT lf{};
  GetObject(FCaptionFont->GetHandle(), sizeof(lf), &lf);
  // The angle is in tenths of a degree, counter-clockwise: 900 makes a left caption read upwards,
  // 2700 makes a right one read downwards.
  const LONG wanted = GroupBoxIsLeftCaption(FAlignment) ? 900 : 2700;
  if (lf.lfEscapement == wanted) return;
  lf.lfEscapement = wanted;
  // The character orientation has to match the line's escapement; in the default graphics mode
  // Windows expects the two to be equal.
  lf.lfOrientation = wanted;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  FCaptionFont->SetHandle(CreateFontIndirect(&lf));
}

void TcxCustomGroupBox::UpdateCaptionText() {
  const AnsiString caption = GetCaption();
  // A turned caption is drawn without accelerator processing: "&&" shows as one "&", a lone
  // "&" disappears and a trailing one shows as "_".
  const AnsiString text = IsVerticalCaption() ? StripAccelChars(caption, true) : caption;
  // Every layout pass calls this method through CalculateViewInfo. Without the comparison each
  // pass would post another frame update, whose handling aligns the children again.
  if (text == FCaptionText) return;
  FCaptionText = text;
  UpdateNonClientArea();
}

void TcxCustomGroupBox::UpdateNonClientArea() {
  // Requests made before the window exists are dropped here; CreateHandle makes up for them.
  // Posting instead of sending lets the running layout finish first.
  if (HandleAllocated() && SupportsNonClientArea())
    PostMessage(GetHandle(), GroupBoxUpdateNonClientAreaMessage(), 0, 0);
}

void TcxCustomGroupBox::CreateHandle() {
  inherited::CreateHandle();
  UpdateNonClientArea();
}

void TcxCustomGroupBox::WndProc(TMessage& message) {
  if (message.Msg == GroupBoxUpdateNonClientAreaMessage() && SupportsNonClientArea()) {
    // Position and size stay as they are. SWP_FRAMECHANGED alone makes Windows recalculate the
    // non-client area, which it would otherwise do only on a real size change.
    SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // The new frame may leave a different client area, so the children are aligned after it has
    // been recalculated. The message then still goes on to the inherited procedure.
    Realign();
  }
  inherited::WndProc(message);
}

void TcxCustomGroupBox::PrepareCaptionCanvas(TcxCanvas* canvas) {
  // Uses the stored font as it is, so UpdateCaptionFont must have run since the last change of
  // font or alignment.
  canvas->SetFont(FCaptionFont);
  TColor color = clDefault;
  if (const TcxCustomLookAndFeelPainterClass skin = GetStyle()->GetLookAndFeel()->GetSkinPainter())
    color = skin->GroupBoxCaptionTextColor(GetEnabled(), GetCaptionPosition());
  // clDefault means that no skin is in use or the skin names no colour; the caption then keeps the
  // colour of its font.
  if (color != clDefault) canvas->SetFontColor(color);
}

TcxContainerStyle* TcxCustomGroupBox::GetStyleForState(TcxContainerState state) {
  return state.Contains(csDisabled) ? GetStyleDisabled() : GetStyle();
}

TcxContainerStyleValues TcxCustomGroupBox::GetUnstoredStyleValues() {
  TcxContainerStyleValues values = inherited::GetUnstoredStyleValues();
  values.Include(csvHotTrack);
  return values;
}

Boolean TcxCustomGroupBox::PaintsOwnFrame() {
  return GetActiveStyle()->GetTransparentBorder() && !GetPanelStyle()->GetActive() && inherited::PaintsOwnFrame();
}

Boolean TcxCustomGroupBox::IsNativeBackground() {
  return IsNativeStyleAvailable() && GetParentBackground() && !IsInplace() && !GetTransparent();
}

Boolean TcxCustomGroupBox::HasShadow() {
  // This follows the same rule as HasShadow in the view data, which governs the space kept for the
  // shadow. A change to one belongs in the other too.
  if (!inherited::HasShadow() || IsNativeStyleAvailable()) return false;
  if (GetPanelStyle()->GetActive()) return true;
  const TcxCaptionPosition position = GetCaptionPosition();
  return position == cpTop || position == cpLeft;
}

Boolean TcxCustomGroupBox::RefreshViewState(const TPoint& point, Integer button, Boolean isMouseEvent,
                                            TShiftState shift) {
  // Copied by value, because the inherited call overwrites the view info and the old rectangle is
  // needed for the comparison. If that call answers false, no member is used afterwards.
  const TRect before = GetViewInfo()->ClientRect;
  const Boolean alive = inherited::RefreshViewState(point, button, isMouseEvent, shift);
  // The client area follows the caption's side and height: the children move with it.
  if (alive && HandleAllocated() && !(GetViewInfo()->ClientRect == before)) Realign();
  return alive;
}

void TcxCustomGroupBox::AdjustClientRect(TRect& rect) {
  inherited::AdjustClientRect(rect);
  // A panel keeps its border width free inside it, around the controls aligned in it.
  if (GetComponentState().Contains(csDestroying) || !GetPanelStyle()->GetActive()) return;
  const Integer margin = GetPanelStyle()->GetBorderWidth();
  // With a border width of 4, a client rectangle of 1, 1, 99, 49 shrinks to 5, 5, 95, 45.
  rect = TRect{rect.Left + margin, rect.Top + margin, rect.Right - margin, rect.Bottom - margin};
}

TRect TcxCustomGroupBox::GetOuterRect() {
  // In panel style the rectangle comes from the last computed view info, so it is only as current
  // as the last layout.
  TRect r = GetPanelStyle()->GetActive() ? static_cast<TcxGroupBoxViewInfo*>(GetEditViewInfo())->PanelRect
                                         : inherited::GetOuterRect();
  // The caption reaches past the frame to the control's edge.
  switch (GetCaptionPosition()) {
    case cpTop: r.Top = 0; break;
    case cpBottom: r.Bottom = GetHeight(); break;
    case cpLeft: r.Left = 0; break;
    case cpRight: r.Right = GetWidth(); break;
    default: break;
  }
  return r;
}

TRect TcxCustomGroupBox::GetShadowInsets() {
  TRect insets = inherited::GetShadowInsets();
  // The outer rectangle reaches the control's edge on the caption's side; the shadow starts
  // beside the frame, not beside the caption band.
  const TRect frame = GetPanelStyle()->GetActive() ? static_cast<TcxGroupBoxViewInfo*>(GetEditViewInfo())->PanelRect
                                                   : inherited::GetOuterRect();
  const TRect outer = GetOuterRect();
  switch (GetCaptionPosition()) {
    // With the frame's top at 6 and the outer rectangle reaching up to 0, the inset is 6, which
    // brings the shadow's start back to the frame.
    case cpTop: insets.Top = frame.Top - outer.Top; break;
    case cpLeft: insets.Left = frame.Left - outer.Left; break;
    default: break;
  }
  return insets;
}

Boolean TcxCustomGroupBox::NeedsRedrawOnResize() { return FRedrawOnResize && IsNativeStyleAvailable(); }

void TcxCustomGroupBox::ContainerStyleChanged(TObject* sender) {
  UpdateCaptionFont();
  inherited::ContainerStyleChanged(sender);
  // The look and feel's changes arrive here too: a skin may move the caption into the frame.
  UpdateNonClientArea();
}

void TcxCustomGroupBox::TextChanged() {
  inherited::TextChanged();
  UpdateCaptionText();
  if (HandleAllocated()) RefreshStateAtCursor(false);
  Invalidate();
}

void TcxCustomGroupBox::FontChanged() {
  inherited::FontChanged();
  UpdateCaptionFont();
  if (HandleAllocated()) Realign();
}

void TcxCustomGroupBox::Paint() {
  Boolean done = false;
  // The handler can take over the painting of the whole control: once it sets done, the default
  // background, caption and frame are not drawn.
  if (FOnCustomDraw) FOnCustomDraw(this, done);
  if (!done) inherited::Paint();
}

Boolean TcxCustomGroupBox::DoCustomDrawCaption(TcxCanvas* canvas, const TRect& bounds,
                                               TcxCustomLookAndFeelPainterClass painter) {
  Boolean done = false;
  // Without a handler the answer stays false, which makes DrawCaption fall back to its own
  // drawing.
  if (FOnCustomDrawCaption) FOnCustomDrawCaption(this, canvas->GetCanvas(), bounds, painter, done);
  return done;
}

Boolean TcxCustomGroupBox::DoCustomDrawContentBackground(TcxCanvas* canvas, const TRect& bounds,
                                                         TcxCustomLookAndFeelPainterClass painter) {
  Boolean done = false;
  if (FOnCustomDrawContentBackground) FOnCustomDrawContentBackground(this, canvas->GetCanvas(), bounds, painter, done);
  return done;
}

Boolean TcxCustomGroupBox::IsCaptionInNonClientArea() {
  // All conditions must hold together: a panel, a box without a skin, an empty text or a centred
  // caption keeps the caption within the client area.
  return !GetPanelStyle()->GetActive() && SupportsNonClientArea() && GetStyle()->GetLookAndFeel()->GetSkinPainter() &&
         !FCaptionText.empty() && FAlignment != alCenterCenter;
}

Boolean TcxCustomGroupBox::SupportsNonClientArea() { return true; }

void TcxCustomGroupBox::Dispatch(TMessage& message) {
  if (message.Msg == CM_DIALOGCHAR && IsAccel(Word(message.WParam), GetCaption()) && CanFocus()) {
    // The flag is set only while the focus moves to the first child, so code reached from
    // SelectFirst can tell this from an ordinary focus change.
    FSelectingFirstChild = true;
    SelectFirst();
    FSelectingFirstChild = false;
    // A non-zero result reports the key as used, so the search for a control with this accelerator
    // ends here.
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

// ==== Published ================================================================================

const orv::EnumNames<TcxCaptionAlignment> kCaptionAlignmentNames(
    "TcxCaptionAlignment", {"alTopLeft", "alTopCenter", "alTopRight", "alBottomLeft", "alBottomCenter",
                            "alBottomRight", "alLeftTop", "alLeftCenter", "alLeftBottom", "alRightTop",
                            "alRightCenter", "alRightBottom", "alCenterCenter"});
const orv::EnumNames<TcxPanelOffice11BackgroundKind> kPanelKindNames(
    "TcxPanelOffice11BackgroundKind", {"pobkGradient", "pobkOffice11Color", "pobkStyleColor"});

ORV_PUBLISH(TcxPanelStyle) {
  using T = TcxPanelStyle;
  p.Property("Active", &T::GetActive, &T::SetActive).Default(false);
  p.Property("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(0);
  // The default of 2 is also the smallest indent that SetCaptionIndent accepts.
  p.Property("CaptionIndent", &T::GetCaptionIndent, &T::SetCaptionIndent).Default(2);
  p.Property("OfficeBackgroundKind", &T::GetOfficeBackgroundKind, &T::SetOfficeBackgroundKind)
      .Default(pobkOffice11Color);
  p.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
}

ORV_PUBLISH(TcxGroupBox) {
  using T = TcxGroupBox;
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishCaption(p);
  orv::PublishDrag(p);
  orv::PublishBiDiMode(p);
  orv::PublishCtl3D(p);
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(alTopLeft);
  p.Property("DockSite", &TWinControl::GetDockSite, &TWinControl::SetDockSite).Default(false);
  // A dock site's own events: controls docking into the box, leaving it or dragged over it.
  p.Property("OnDockDrop", &TWinControl::GetOnDockDrop, &TWinControl::SetOnDockDrop);
  p.Property("OnDockOver", &TWinControl::GetOnDockOver, &TWinControl::SetOnDockOver);
  p.Property("OnGetSiteInfo", &TWinControl::GetOnGetSiteInfo, &TWinControl::SetOnGetSiteInfo);
  p.Property("OnUnDock", &TWinControl::GetOnUnDock, &TWinControl::SetOnUnDock);
  // The predicate always answers false, so this colour can be set but is not written out with the
  // box.
  p.Property("CaptionBkColor", &T::GetCaptionBkColor, &T::SetCaptionBkColor).Kind("TColor").Stored([](T*) { return false; });
  // The style's colour and font under the control's names; the style stores them itself.
  p.Property("Color", [](T* x) { return x->GetStyle()->GetColor(); },
             [](T* x, TColor v) { x->GetStyle()->SetColor(v); })
      .Kind("TColor")
      .Stored([](T*) { return false; });
  p.Property("Font", [](T* x) { return x->GetStyle()->GetVisibleFont(); }).Stored([](T*) { return false; });
  p.Property("LookAndFeel", [](T* x) { return x->GetStyle()->GetLookAndFeel(); });
  p.Property("PanelStyle", &T::GetPanelStyle, &T::SetPanelStyle);
  p.Property("ParentBackground", &TWinControl::GetParentBackground, &TWinControl::SetParentBackground).Default(true);
  p.Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true);
  p.Property("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
  p.Property("RedrawOnResize", &T::GetRedrawOnResize, &T::SetRedrawOnResize).Default(true);
  orv::PublishEditStyles(p);
  orv::PublishTabs(p, false);
  p.Property("Transparent", [](T* x) { return x->GetTransparent(); }, [](T* x, bool v) { x->SetTransparent(v); }).Default(false);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishDockEvents(p);
  orv::PublishKeyEvents(p);
  p.Property("OnCustomDraw", &T::GetOnCustomDraw, &T::SetOnCustomDraw);
  p.Property("OnCustomDrawCaption", &T::GetOnCustomDrawCaption, &T::SetOnCustomDrawCaption);
  p.Property("OnCustomDrawContentBackground", &T::GetOnCustomDrawContentBackground,
             &T::SetOnCustomDrawContentBackground);
  p.Property("OnMeasureCaptionHeight", &T::GetOnMeasureCaptionHeight, &T::SetOnMeasureCaptionHeight);
}

// ==== Button group items =======================================================================

TcxButtonGroupItem::TcxButtonGroupItem(TCollection* collection) : TcxCaptionItem(collection) {}

void TcxButtonGroupItem::BeforeDestruction() {
  if (auto* items = dynamic_cast<TcxButtonGroupItems*>(GetCollection())) {
    // The item is still in its collection here, so its index can be read. It is passed as a bare
    // number with a null item, because the item itself is about to go.
    const Integer index = items->IsDestroying() ? -1 : GetIndex();
    items->ItemChanged(nullptr, index, bgicDeleted);
  }
  inherited::BeforeDestruction();
}

void TcxButtonGroupItem::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxButtonGroupItem*>(source)) SetEnabled(s->FEnabled);
  inherited::Assign(source);
}

void TcxButtonGroupItem::SetEnabled(Boolean value) {
  if (value == FEnabled) return;
  FEnabled = value;
  // The index of -1 is a placeholder; ItemChanged takes the real one from the item.
  if (auto* items = dynamic_cast<TcxButtonGroupItems*>(GetCollection())) items->ItemChanged(this, -1, bgicChanged);
}

TcxCustomEditProperties* TcxButtonGroupItems::OwnerProperties() {
  // An owner that is not a properties object gives null, and the collection then notifies nobody.
  return dynamic_cast<TcxCustomEditProperties*>(GetOwner());
}

void TcxButtonGroupItems::ItemChanged(TCollectionItem* item, Integer index, TcxButtonGroupItemChange operation) {
  TcxCustomEditProperties* properties = OwnerProperties();
  // A change under a lock leaves no record of which item it concerned, so when Changed runs later
  // SyncButtonCount compares the numbers of buttons and items instead.
  if (IsDestroying() || !properties || properties->IsChangeLocked()) return;
  LastChangeIndex = item ? item->GetIndex() : index;
  LastChangeOperation = operation;
  // The last index and operation count only while this flag is set. SyncButtonCount reads them
  // during Changed, and a flag left on after an exception would make it treat later changes as
  // belonging to this item.
  NotifyingItemChange = true;
  try {
    properties->Changed();
  } catch (...) {
    NotifyingItemChange = false;
    throw;
  }
  NotifyingItemChange = false;
}

void TcxButtonGroupItems::Update(TCollectionItem* item) {
  if (IsDestroying()) return;
  TcxCustomEditProperties* properties = OwnerProperties();
  if (properties && !properties->IsChangeLocked()) {
    // A null item stands for a change to the collection as a whole, for which no single index can
    // be recorded.
    if (item) {
      LastChangeIndex = item->GetIndex();
      LastChangeOperation = bgicChanged;
    }
    inherited::Update(item);
  }
  // Runs under a change lock as well; the lock holds back only the inherited update and the record
  // above. NotifyingItemChange is not set here, so the buttons are matched by count.
  if (properties) properties->Changed();
}

// ==== Button group properties ==================================================================

void TcxCustomButtonGroupProperties::BeforeDestruction() {
  if (FItems) {
    // There is no matching EndUpdate because the collection is freed next; the open update keeps
    // it from calling Update for each item it removes.
    FItems->BeginUpdate();
    FreeAndNil(FItems);
  }
  inherited::BeforeDestruction();
}

TcxCustomButtonGroupProperties::~TcxCustomButtonGroupProperties() { orv::Free(FItems); }

TcxButtonGroupItems* TcxCustomButtonGroupProperties::CreateItems() {
  return new TcxButtonGroupItems(this, TcxButtonGroupItem::StaticClass());
}

TcxButtonGroupItems* TcxCustomButtonGroupProperties::GetItems() {
  // Created on first use, through CreateItems. Code in this class should therefore call GetItems
  // rather than read FItems, which may still be null.
  if (!FItems) FItems = CreateItems();
  return FItems;
}

void TcxCustomButtonGroupProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomButtonGroupProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // Holds the changes together until columns, items and wrapping have all been copied. Both exits
  // must end the update, or the properties would stay locked.
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetColumns(s->FColumns);
    GetItems()->Assign(s->GetItems());
    SetWordWrap(s->FWordWrap);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TcxCustomEditProperties* TcxCustomButtonGroupProperties::CreateEmptyCopy() {
  auto* copy = static_cast<TcxCustomButtonGroupProperties*>(inherited::CreateEmptyCopy());
  // Gives the copy three sample items, and three columns to go with them, so that it has something
  // to show or measure.
  for (const char* caption : {"A", "B", "C"}) copy->GetItems()->Add()->SetCaption(caption);
  copy->SetColumns(3);
  return copy;
}

TcxCustomEditClass TcxCustomButtonGroupProperties::GetEditClass() { return TcxCustomButtonGroup::StaticClass(); }
TcxCustomEditViewDataClass TcxCustomButtonGroupProperties::GetViewDataClass() {
  return TcxButtonGroupViewData::StaticClass();
}
TcxCustomEditViewInfoClass TcxCustomButtonGroupProperties::GetViewInfoClass() {
  return TcxButtonGroupViewInfo::StaticClass();
}

void TcxCustomButtonGroupProperties::SetColumns(Integer value) {
  // Zero and negative numbers become 1, which keeps the column arithmetic free of division by
  // zero.
  value = std::max(1, value);
  if (value == FColumns) return;
  FColumns = value;
  Changed();
}

void TcxCustomButtonGroupProperties::SetWordWrap(Boolean value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  Changed();
}

Integer TcxCustomButtonGroupProperties::GetColumnCount() {
  const Integer count = GetItems()->GetCount();
  // The number of columns really used can be below the one set, because items fill column by
  // column. Five items with four columns set need (5 + 3) / 4 = 2 rows, and two rows of five items
  // fill only (5 + 1) / 2 = 3 columns.
  Integer c = std::min(FColumns, count);
  if (count == 0) return c;
  c = std::max(c, 1);
  const Integer rows = (count + c - 1) / c;
  return (count + rows - 1) / rows;
}

Integer TcxCustomButtonGroupProperties::GetRowCount() {
  // At least one column is assumed, so an empty group gives 0 rows rather than a division by zero.
  // Five items in three columns give (5 + 2) / 3 = 2.
  const Integer columns = std::max(1, GetColumnCount());
  return (GetItems()->GetCount() + columns - 1) / columns;
}

// ==== Button group view info ===================================================================

void TcxGroupBoxButtonViewInfo::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* s = dynamic_cast<TcxGroupBoxButtonViewInfo*>(source)) {
    ItemCaption = s->ItemCaption;
    Column = s->Column;
    Row = s->Row;
    ButtonStyleUsed = s->ButtonStyleUsed;
  }
}

TRect TcxGroupBoxButtonViewInfo::GlyphBounds(const TSize& glyphSize, Boolean isPaintCopy, Integer glyphAlignment) {
  TRect r;
  // The glyph is centred vertically at its full size: a height of 13 in a button 20 high starts 3
  // pixels down. If it is taller than the button, it sticks out.
  r.Top = Bounds.Top + (Bounds.Height() - glyphSize.cy) / 2;
  r.Bottom = r.Top + glyphSize.cy;
  // A value of 1 puts the glyph at the left edge; any other value puts it at the right.
  if (glyphAlignment == 1) {
    r.Left = Bounds.Left;
    r.Right = r.Left + glyphSize.cx;
  } else {
    r.Right = Bounds.Right;
    r.Left = r.Right - glyphSize.cx;
  }
  return r;
}

void TcxButtonGroupViewInfo::DrawButton(TcxCanvas* canvas, Integer index) {
  TcxGroupBoxButtonViewInfo* button = GetItemButton(index);
  const TRect glyph = button->GlyphBounds(GetGlyphSize(), IsPaintingCopy, GlyphAlignment);
  // A paint copy gets no button background. Otherwise the glyph's rectangle is passed along only
  // for an opaque glyph, and an empty one stands for a transparent glyph.
  if (!IsPaintingCopy)
    DrawBackgroundByMode(canvas, button->Bounds, true, IsButtonGlyphTransparent(button) ? TRect{} : glyph);
  DrawButtonGlyph(canvas, button, glyph);
  DrawButtonCaption(canvas, button, glyph);
}

void TcxButtonGroupViewInfo::DoPaint(TcxCanvas* canvas) {
  inherited::DoPaint(canvas);
  // Without child windows (grid cells, paint copies) the buttons are drawn here.
  // A button painting its background from the group's image draws itself.
  if ((InplaceView || IsPaintingCopy) && !(Edit && Edit->IsChildItemDC(canvas->GetDCHandle())))
    for (Integer i = 0; i < GetButtonCount(); ++i) DrawButton(canvas, i);
}

// ==== Button group view data ===================================================================

Boolean TcxButtonGroupViewData::IsButtonNativeStyle(TcxLookAndFeel* lookAndFeel) {
  return lookAndFeel && IsNativeStyleUsable(lookAndFeel->GetNativeStyle(), totButton);
}

Integer TcxButtonGroupViewData::GetCaptionTextFlags() {
  // Wrapping needs the paint option as well as the property. GetContentSize switches the option on
  // before asking, so there the property alone decides.
  if ((PaintFlags & cxEditPaintOptionMultiLine) && GroupProperties()->GetWordWrap()) return 1697;
  return 609;
}

void TcxButtonGroupViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                               TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                               const TPoint& mousePos) {
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  static_cast<TcxButtonGroupViewInfo*>(viewInfo)->CaptionTextFlags = GetCaptionTextFlags();
}

void TcxButtonGroupViewData::InitializeButtonInfos(TcxButtonGroupViewInfo* viewInfo) {
  TcxEditButtonStyle style;
  if (IsInplace) {
    // Indexed by the look and feel's kind, so the entries must stay in the order of that
    // enumeration.
    static constexpr TcxEditButtonStyle kByKind[] = {btsFlat, bts3D, btsUltraFlat, btsOffice11};
    style = kByKind[Style->GetLookAndFeel()->GetKind()];
  } else if (Style->GetEditBorderStyle() == ebsUltraFlat) {
    style = btsUltraFlat;
  } else if (Style->GetEditBorderStyle() == ebsOffice11) {
    style = btsOffice11;
  } else {
    // Indexed by the border style that the view info ended up with, which also requires the
    // enumeration's order.
    static constexpr TcxEditButtonStyle kByBorder[] = {bts3D, btsFlat, btsFlat, btsFlat, bts3D, btsUltraFlat, btsOffice11};
    style = kByBorder[viewInfo->EditBorderStyle];
  }
  const Integer rows = std::max(1, GroupProperties()->GetRowCount());
  for (Integer i = 0; i < viewInfo->GetButtonCount(); ++i) {
    TcxGroupBoxButtonViewInfo* b = viewInfo->GetItemButton(i);
    b->EraseOnInvalidate = viewInfo->EraseOnInvalidate;
    b->ButtonStyleUsed = style;
    b->ItemCaption = GroupProperties()->GetItems()->GetItem(i)->GetCaption();
    // Items run down a column before the next one starts: with two rows, item 3 lands in column 1,
    // row 1.
    b->Column = i / rows;
    b->Row = i % rows;
  }
}

void TcxButtonGroupViewData::CalculateButtonPositions(TcxCanvas* canvas, TcxButtonGroupViewInfo* viewInfo) {
  TcxButtonGroupMetrics m;
  // Column and Row must already be filled in by InitializeButtonInfos, since the bounds below are
  // built from them.
  GetButtonMetrics(false, nullptr, m);
  const TRect e = GetContentExtent(canvas, viewInfo);
  const Integer c = std::max(1, GroupProperties()->GetColumnCount());
  const Integer r = std::max(1, GroupProperties()->GetRowCount());
  const TRect b = viewInfo->Bounds;
  // The gaps between columns come off before the division. A width of 200 with extents of 2 and 2,
  // three columns, a spacing of 5 and no correction gives (200 - 4 - 10) / 3 = 62 for each column.
  const Integer cw = (b.Width() + m.ButtonWidthCorrection - e.Left - e.Right - (c - 1) * m.ColumnSpacing) / c;
  const Integer h = b.Height() - e.Top - e.Bottom;
  const Integer rh = h / r;
  // Half of the height that the rows cannot share goes above them: 50 pixels in three rows make
  // rows of 16 with 2 left over, so the first row starts 1 pixel lower.
  const Integer t0 = b.Top + e.Top + (h % r) / 2;
  for (Integer i = 0; i < viewInfo->GetButtonCount(); ++i) {
    TcxGroupBoxButtonViewInfo* button = viewInfo->GetItemButton(i);
    const Integer left = b.Left + e.Left + (cw + m.ColumnSpacing) * button->Column + m.FirstColumnOffset;
    const Integer top = rh * button->Row + t0;
    button->Bounds = TRect{left, top, left + cw, top + rh};
    button->VisibleBounds = button->Bounds;
  }
}

void TcxButtonGroupViewData::CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                      TcxCustomEditViewInfo* viewInfo, TShiftState shift,
                                                      Integer button, const TPoint& mousePos) {
  auto* info = static_cast<TcxButtonGroupViewInfo*>(viewInfo);
  const Integer count = GroupProperties()->GetItems()->GetCount();
  info->SetButtonCount(count);
  // Reset before the early return, so an emptied group does not keep an index from its earlier
  // buttons.
  info->PressedButtonIndex = -1;
  info->HotButtonIndex = -1;
  if (count == 0) return;
  // The order matters: the positions need each button's column and row, and the state tests in the
  // loop need its bounds.
  InitializeButtonInfos(info);
  CalculateButtonPositions(canvas, info);
  const TcxEditButtonTransparency transparency = Style->GetButtonTransparency();
  const Boolean focusedOrHot = ContainerStateFlags.Contains(csActive) || ContainerStateFlags.Contains(csHotTrack);
  for (Integer i = 0; i < count; ++i) {
    TcxGroupBoxButtonViewInfo* b = info->GetItemButton(i);
    b->ButtonIndex = i;
    b->NativeStyle = IsButtonNativeStyle(Style->GetLookAndFeel());
    // With ebtInactive, the buttons are transparent only while the group is neither active nor
    // under the mouse.
    b->Transparent = transparency == ebtAlways || (transparency == ebtInactive && !focusedOrHot);
    b->BackgroundColor = info->BackgroundColor;
    // Disabled wins over the mouse. Under the pointer a button counts as pressed only in a mouse
    // event with the left button held; otherwise it is merely selected.
    if (!IsEnabledView)
      b->State = ebsDisabled;
    else if (IsPointInRect(b->Bounds, mousePos))
      b->State = (shift.Contains(ssLeft) && isMouseEvent) ? ebsPressed : ebsSelected;
    else
      b->State = ebsNormal;
    CalculateButtonNativeState(info, b);
  }
}

TSize TcxButtonGroupViewData::GetContentSize(TcxCanvas* canvas, const Variant& value,
                                             const TcxEditSizeProperties& sizeLimits) {
  TcxCustomButtonGroupProperties* p = GroupProperties();
  canvas->SetFont(Style->GetVisibleFont());
  const Integer c = std::max(1, p->GetColumnCount());
  const Integer r = std::max(1, p->GetRowCount());
  const Integer n = p->GetItems()->GetCount();
  TcxButtonGroupMetrics m;
  GetButtonMetrics(sizeLimits.Width >= 0, canvas, m);
  const Integer line = canvas->TextHeightOf("Zg") + GetContentExtents().cy;
  // A negative width or kMaxInt means no limit, and the size follows from the captions alone.
  if (sizeLimits.Width < 0 || sizeLimits.Width == orv::kMaxInt) {
    if (n == 0) return TSize{0, line};
    Integer widest = 0;
    for (Integer i = 0; i < n; ++i) widest = std::max(widest, canvas->TextWidthOf(p->GetItems()->GetItem(i)->GetCaption()));
    // Each column is as wide as the widest caption needs. With 40 for the caption, 6 extra, a
    // glyph of 13, two columns, a spacing of 5 and 4 more at the end, the width is 59 * 2 + 5 + 4
    // = 127.
    return TSize{(widest + m.CaptionExtraWidth + m.GlyphWidth) * c + (c - 1) * m.ColumnSpacing + m.AutoWidthExtra,
                 std::max(m.GlyphHeight, line) * r};
  }
  if (n == 0) return TSize{sizeLimits.Width, line};
  // Within a width: every column gets its share, the captions what is left beside the glyph, and
  // wrapped captions make every row as tall as the tallest of them.
  const Integer captionWidth =
      std::max(1, (sizeLimits.Width - InplaceClientExtent.Left - InplaceClientExtent.Right +
                   m.LimitedWidthCorrection - (c - 1) * m.ColumnSpacing) / c -
                      m.GlyphWidth - m.CaptionIndent);
  // This must be set before GetCaptionTextFlags is called, and it stays set in PaintFlags after
  // the measurement.
  PaintFlags |= cxEditPaintOptionMultiLine;
  // Vertical centring is replaced by top alignment for measuring, because the rectangle's height
  // is left open and has no middle to centre on.
  const Integer flags = (GetCaptionTextFlags() & ~cxAlignVCenter) | cxAlignTop;
  Integer rowHeight = line;
  if (p->GetWordWrap())
    for (Integer i = 0; i < n; ++i) {
      const AnsiString& caption = p->GetItems()->GetItem(i)->GetCaption();
      if (caption.empty()) continue;
      // The width is fixed, at one pixel or more, and the height is practically unlimited, so the
      // measurement returns the height that the wrapped text needs.
      TRect measured{0, 0, captionWidth, orv::kMaxInt};
      canvas->MeasureTextRect(caption, measured, flags);
      rowHeight = std::max(rowHeight, measured.Height() + GetContentExtents().cy);
    }
  // All rows take the greatest height found, which matches the equal rows that
  // CalculateButtonPositions makes.
  Integer height = rowHeight * r;
  if (!IsInplace) {
    // The caption band and frame around the rows.
    std::unique_ptr<TcxCustomEditViewInfo, orv::FreeDeleter> info(Properties->GetViewInfoClass().Create());
    // The temporary view info is calculated first because the content extent is asked for with it.
    // It is freed at the end of the block and the view in use is not touched.
    CalculateViewInfo(canvas, TRect{0, 0, sizeLimits.Width, height}, false, info.get());
    const TRect e = GetContentExtent(canvas, info.get());
    height += e.Top + e.Bottom;
  }
  return TSize{sizeLimits.Width, height};
}

// ==== Button group control =====================================================================

TcxCustomEditPropertiesClass TcxCustomButtonGroup::GetPropertiesClass() {
  return TcxCustomButtonGroupProperties::StaticClass();
}

void TcxCustomButtonGroup::Initialize() {
  inherited::Initialize();
  SetAutoSize(false);
  // Set last: until then UpdateButtons returns at once, so changes during initialisation create no
  // child controls.
  FButtonsReady = true;
}

void TcxCustomButtonGroup::BeforeDestruction() {
  // Cleared first, so SyncButtonCount ignores the items and simply frees buttons until none is
  // left, while the group is still whole.
  FButtonsReady = false;
  SyncButtonCount(0);
  inherited::BeforeDestruction();
}

bool TcxCustomButtonGroup::Focused() {
  // The focus normally rests on a child button, and the group counts as focused then too.
  if (inherited::Focused()) return true;
  for (TWinControl* b : FButtons)
    if (b->Focused()) return true;
  return false;
}

Integer TcxCustomButtonGroup::GetFocusedButtonIndex() {
  for (Integer i = 0; i < GetButtonCount(); ++i)
    if (FButtons[std::size_t(i)]->Focused()) return i;
  // -1 also covers the case where the group itself has the focus rather than one of its buttons.
  return -1;
}

Boolean TcxCustomButtonGroup::RefreshViewState(const TPoint& point, Integer button, Boolean isMouseEvent,
                                               TShiftState shift) {
  const Boolean alive = inherited::RefreshViewState(point, button, isMouseEvent, shift);
  // The children follow the view only if the inherited refresh answers true; after false, neither
  // the view info nor the buttons are touched.
  if (alive) ArrangeButtons();
  return alive;
}

void TcxCustomButtonGroup::ArrangeButtons() {
  TcxButtonGroupViewInfo* info = GetGroupViewInfo();
  // The two counts can differ for a moment, because UpdateButtons adds or removes child controls
  // before it recomputes the view. The smaller one keeps both index accesses in range.
  const Integer count = std::min(GetButtonCount(), info->GetButtonCount());
  for (Integer i = 0; i < count; ++i) {
    const TRect r = info->GetButton(i)->Bounds;
    FButtons[std::size_t(i)]->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

void TcxCustomButtonGroup::InitializeButton(TWinControl* button) {
  button->SetParentShowHint(false);
  button->SetParent(this);
  // A button made after the group's drag settings were set (a group read from a form) has them
  // too.
  button->SetDragMode(GetDragMode());
  button->SetDragKind(GetDragKind());
  // The events from here on are passed to the group's own methods, so a program that handles them
  // on the group also gets those that happen over a button.
  button->SetOnDragDrop(TDragDropEvent(this, &TcxCustomButtonGroup::ButtonDragDrop));
  button->SetOnDragOver(TDragOverEvent(this, &TcxCustomButtonGroup::ButtonDragOver));
  button->SetOnKeyDown(TKeyEvent(this, &TcxCustomButtonGroup::ButtonKeyDown));
  button->SetOnKeyPress(TKeyPressEvent(this, &TcxCustomButtonGroup::ButtonKeyPress));
  button->SetOnKeyUp(TKeyEvent(this, &TcxCustomButtonGroup::ButtonKeyUp));
  button->SetOnMouseDown(TMouseEvent(this, &TcxCustomButtonGroup::ButtonMouseDown));
  button->SetOnMouseMove(TMouseMoveEvent(this, &TcxCustomButtonGroup::ButtonMouseMove));
  button->SetOnMouseUp(TMouseEvent(this, &TcxCustomButtonGroup::ButtonMouseUp));
  button->SetOnMouseWheel(TMouseWheelEvent(this, &TcxCustomButtonGroup::ButtonMouseWheel));
}

namespace {

TPoint ButtonPointInGroup(TObject* sender, Integer x, Integer y) {
  auto* button = static_cast<TControl*>(sender);
  // An event reports positions relative to its button. For a button at 60, 20 the point 5, 3
  // becomes 65, 23 in the group.
  return TPoint{x + button->GetLeft(), y + button->GetTop()};
}

}  // namespace

void TcxCustomButtonGroup::ButtonDragDrop(TObject* sender, TObject* source, Integer x, Integer y) {
  const TPoint p = ButtonPointInGroup(sender, x, y);
  DragDrop(source, p.X, p.Y);
}

void TcxCustomButtonGroup::ButtonDragOver(TObject* sender, TObject* source, Integer x, Integer y, TDragState state,
                                          bool& accept) {
  const TPoint p = ButtonPointInGroup(sender, x, y);
  DragOver(source, p.X, p.Y, state, accept);
}

void TcxCustomButtonGroup::ButtonKeyDown(TObject*, Word& key, TShiftState shift) { KeyDown(key, shift); }
void TcxCustomButtonGroup::ButtonKeyPress(TObject*, char& key) { KeyPress(key); }
void TcxCustomButtonGroup::ButtonKeyUp(TObject*, Word& key, TShiftState shift) { KeyUp(key, shift); }

void TcxCustomButtonGroup::ButtonMouseDown(TObject* sender, TMouseButton button, TShiftState shift, Integer x,
                                           Integer y) {
  const TPoint p = ButtonPointInGroup(sender, x, y);
  // The group must not take the focus from the button just clicked.
  orv::TObjectLinkGuard guard(this);
  // Set around MouseDown only. The handlers it calls may destroy the group, so the flag is cleared
  // only if the guard still finds the group there, on the exception path as well.
  SetInnerControlMouseDown(true);
  try {
    MouseDown(button, shift, p.X, p.Y);
  } catch (...) {
    if (guard.Alive()) SetInnerControlMouseDown(false);
    throw;
  }
  if (guard.Alive()) SetInnerControlMouseDown(false);
}

void TcxCustomButtonGroup::ButtonMouseMove(TObject* sender, TShiftState shift, Integer x, Integer y) {
  const TPoint p = ButtonPointInGroup(sender, x, y);
  MouseMove(shift, p.X, p.Y);
}

void TcxCustomButtonGroup::ButtonMouseUp(TObject* sender, TMouseButton button, TShiftState shift, Integer x,
                                         Integer y) {
  const TPoint p = ButtonPointInGroup(sender, x, y);
  MouseUp(button, shift, p.X, p.Y);
}

// The wheel is reported as unhandled rather than passed to the group, so the usual processing goes
// on.
void TcxCustomButtonGroup::ButtonMouseWheel(TObject*, TShiftState, Integer, TPoint, bool& handled) { handled = false; }

Boolean TcxCustomButtonGroup::IsChildItemDC(HDC dc) {
  // A null context is refused before the loop, since it would otherwise match a button that has no
  // context of its own.
  if (!dc) return false;
  for (Integer i = 0; i < GetButtonCount(); ++i)
    if (GetButtonDC(i) == dc) return true;
  return false;
}

void TcxCustomButtonGroup::ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& editData) {
  orv::TObjectLinkGuard guard(this);
  Activate(editData);
  // Activation can run code that destroys the group; nothing of it may be used after that.
  if (!guard.Alive()) return;
  TPoint p{x, y};
  // The point arrives in the parent's coordinates and is converted by way of the screen. This
  // needs the windows of both controls.
  if (GetParent() && GetParent()->HandleAllocated() && HandleAllocated())
    p = ScreenToClient(GetParent()->ClientToScreen(p));
  const Integer index = GetButtonIndexAt(p);
  // A click beside the buttons activates the group and does nothing more.
  if (index < 0 || index >= GetButtonCount()) return;
  TWinControl* button = GetButton(index);
  if (!button->HandleAllocated()) return;
  // The messages carry the middle of the button instead of the clicked point, so they always fall
  // inside it.
  const LPARAM point = MAKELPARAM(button->GetWidth() / 2, button->GetHeight() / 2);
  WPARAM keys = 0;
  if (shift.Contains(ssShift)) keys |= MK_SHIFT;
  if (shift.Contains(ssCtrl)) keys |= MK_CONTROL;
  if (shift.Contains(ssLeft)) {
    keys |= MK_LBUTTON;
    // The move message can run handlers that free the button, so the press is sent only if it is
    // still there.
    orv::TObjectLinkGuard buttonGuard(button);
    SendMessage(button->GetHandle(), WM_MOUSEMOVE, keys, point);
    if (buttonGuard.Alive()) SendMessage(button->GetHandle(), WM_LBUTTONDOWN, keys, point);
  } else {
    // With the left button already up, only the release is sent, so the button sees the end of the
    // click that activated the group.
    SendMessage(button->GetHandle(), WM_LBUTTONUP, keys, point);
  }
}

void TcxCustomButtonGroup::SyncButtonCount(Integer count) {
  // While the group is not ready the items are not consulted, and only the requested count
  // matters.
  TcxButtonGroupItems* items = FButtonsReady ? GetGroupProperties()->GetItems() : nullptr;
  if (items && items->NotifyingItemChange) {
    // One item came or went: its own button follows, the others keep their state.
    if (items->LastChangeOperation == bgicAdded && GetButtonCount() < count) {
      TWinControl* b = CreateButton();
      // Added to the list before it is initialised, so group code that runs when the button gets
      // its parent already counts it.
      FButtons.push_back(b);
      InitializeButton(b);
      return;
    }
    // A deleted item is still in the collection while it says so.
    if (items->LastChangeOperation == bgicDeleted && items->LastChangeIndex >= 0 &&
        items->LastChangeIndex < GetButtonCount()) {
      TWinControl* b = FButtons[std::size_t(items->LastChangeIndex)];
      // Taken out of the list before it is freed, so code that runs during the destruction does
      // not find a dead pointer there.
      FButtons.erase(FButtons.begin() + items->LastChangeIndex);
      b->Free();
      // The return is necessary: count still includes the item being deleted, so the loop at the
      // end would at once create a replacement for the button just freed.
      return;
    }
    // A changed item leaves the number of buttons as it was; UpdateButtons applies its new
    // settings afterwards.
    if (items->LastChangeOperation == bgicChanged) return;
  }
  // Without a single known item the list is adjusted at its end. Going from five buttons to three
  // frees the last two, and the first three stay as controls.
  while (GetButtonCount() > count) {
    TWinControl* b = FButtons.back();
    FButtons.pop_back();
    b->Free();
  }
  while (GetButtonCount() < count) {
    TWinControl* b = CreateButton();
    FButtons.push_back(b);
    InitializeButton(b);
  }
}

void TcxCustomButtonGroup::UpdateButtonStyles() {
  for (TWinControl* b : FButtons) b->SetColor(GetBackgroundColor());
}

void TcxCustomButtonGroup::UpdateButtons() {
  if (!FButtonsReady) return;
  TcxButtonGroupItems* items = GetGroupProperties()->GetItems();
  // The buttons must match the items before the view is refreshed, because the refresh also moves
  // the child controls to their places.
  SyncButtonCount(items->GetCount());
  RefreshStateAtCursor(false);
  // A button is enabled only if both the group and its item are, so enabling the group again does
  // not wake items that are disabled themselves.
  for (Integer i = 0; i < GetButtonCount(); ++i)
    FButtons[std::size_t(i)]->SetEnabled(GetEnabled() && items->GetItem(i)->GetEnabled());
  UpdateButtonStyles();
  for (TWinControl* b : FButtons) b->SetCursor(GetCursor());
}

void TcxCustomButtonGroup::HandlePropertiesChange(TObject* sender) {
  // While the group is being read from a form the buttons are left alone; CreateHandle brings them
  // up to date when the window is made.
  if (!GetComponentState().Contains(csReading)) UpdateButtons();
  inherited::HandlePropertiesChange(sender);
}

void TcxCustomButtonGroup::ContainerStyleChanged(TObject* sender) {
  inherited::ContainerStyleChanged(sender);
  UpdateButtons();
}

void TcxCustomButtonGroup::CreateHandle() {
  inherited::CreateHandle();
  // The buttons are brought in line first, so they exist by the time the display value is updated.
  UpdateButtons();
  UpdateDisplayValue();
}

void TcxCustomButtonGroup::EnabledChanged() {
  inherited::EnabledChanged();
  // The buttons are windows of their own with their own enabled state, so the group's change has
  // to be passed on to them.
  UpdateButtons();
}

void TcxCustomButtonGroup::CursorChanged() {
  inherited::CursorChanged();
  UpdateButtons();
}

ORV_PUBLISH(TcxButtonGroupItem) {}
