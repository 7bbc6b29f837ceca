// The editors' layout (view data) and painting (view info).
#include <algorithm>
#include <memory>

#include "components/editors/cxEdit.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

namespace {

// Turns an editor's properties, style and mouse position into rectangles, colours and button
// states, and then paints from them. View data does the calculating: CalculateViewInfo settles the
// state first, then border and colours, then the buttons, and last the client area, which is what
// the buttons leave over. CalculateEditorSize reuses that path on a temporary view info when it is
// given none. The view info keeps the results, compares itself with an earlier copy to limit
// repainting, and draws background, frame and buttons. Its rectangles are relative to the view;
// OriginX and OriginY are added to reach control coordinates.
template <class T>
using Owned = std::unique_ptr<T, orv::FreeDeleter>;

// The second argument is not a position but four side widths stored in a TRect. Shrinking
// {0,0,100,20} by {2,2,20,2} gives {2,2,80,18}. Nothing is clamped, so widths larger than the
// rectangle turn it inside out, and callers have to test for an empty result.
TRect ShrinkBy(const TRect& r, const TRect& e) {
  return TRect{r.Left + e.Left, r.Top + e.Top, r.Right - e.Right, r.Bottom - e.Bottom};
}

Boolean HasEdge(TcxBorders edges, TcxBorder border) { return edges.Contains(border); }

}  // namespace

// ==== Button view info ========================================================================

void TcxEditButtonViewInfo::Assign(TPersistent* source) {
  // Copies the four values that StateDiffers compares, together with the part and the rectangles,
  // so the copy can serve as the previous state in a later comparison. Caption, glyph, button
  // index and the other layout fields are left alone. Sources of another type go on to the
  // inherited version.
  if (auto* b = dynamic_cast<TcxEditButtonViewInfo*>(source)) {
    NativePart = b->NativePart;
    NativeState = b->NativeState;
    BackgroundColor = b->BackgroundColor;
    Bounds = b->Bounds;
    VisibleBounds = b->VisibleBounds;
    Style = b->Style;
    State = b->State;
    return;
  }
  inherited::Assign(source);
}

// Geometry takes no part in the comparison: a button that merely moved or changed width counts as
// unchanged. The previous view info is dereferenced without a test and must not be null.
Boolean TcxEditButtonViewInfo::StateDiffers(const TcxEditButtonViewInfo* previous) const {
  return Style != previous->Style || State != previous->State || BackgroundColor != previous->BackgroundColor ||
         NativeState != previous->NativeState;
}

// The result is a newly allocated region in both cases. An empty region, not null, stands for no
// change, so the caller can pass it straight to CombineWith.
TcxRegion* TcxEditButtonViewInfo::CreateUpdateRegion(TcxEditButtonViewInfo* previous) {
  if (!StateDiffers(previous)) return new TcxRegion();
  return new TcxRegion(Bounds);
}

Boolean TcxEditButtonViewInfo::InvalidateIfChanged(TWinControl* control, TcxEditButtonViewInfo* previous,
                                                   const TPoint& origin) {
  if (!StateDiffers(previous)) return false;
  TRect r = Bounds;
  r = GetOffsetRect(r, origin.X, origin.Y);
  InvalidateControlRect(control, r, EraseOnInvalidate);
  return true;
}

// ==== View data ===============================================================================

TcxCustomEditViewData::TcxCustomEditViewData(TcxCustomEditProperties* properties, TcxCustomEditStyle* style,
                                             Boolean isInplace)
    : IsInplace(isInplace), Properties(properties), Style(style) {}

// Creates the object through the class reference and then sets it up in steps that depend on each
// other: defaults first, then what the properties say. The button colours start as clDefault,
// which CalculateButtonViewInfo reads as "use the button's own text colour". The object is handed
// over to the caller, which has to free it.
TcxCustomEditViewData* TcxCustomEditViewData::CreateFor(TcxCustomEditViewDataClass cls,
                                                        TcxCustomEditProperties* properties,
                                                        TcxCustomEditStyle* style, Boolean isInplace) {
  TcxCustomEditViewData* viewData = cls.Create(properties, style, isInplace);
  viewData->InitializeDefaults();
  viewData->ButtonTextColor = clDefault;
  viewData->ButtonColor = clDefault;
  viewData->InitializeFromProperties();
  return viewData;
}

void TcxCustomEditViewData::InitializeDefaults() {
  InplaceClientExtent = TRect{};
  IsEnabledView = true;
}

// Takes a snapshot of the properties. VisibleButtonCount in particular is read here and not in
// CalculateViewInfo, so this has to run again when a button is shown or hidden, or the layout
// works with the old count.
void TcxCustomEditViewData::InitializeFromProperties() {
  VisibleButtonCount = Properties->GetButtons()->GetVisibleCount();
  ExchangesAsText = Properties->GetValueExchangeMode(false) == 0;
  HorzAlignment = Properties->GetAlignment()->GetHorz();
  VertAlignment = Properties->GetAlignment()->GetVert();
  // The flag has to be set before GetEditMetrics runs, because the height correction there depends
  // on it. A missing style is allowed at this point and simply means no native drawing.
  UsesNativeStyleFlag = Style && UsesNativeStyle(Style->GetLookAndFeel());
  GetEditMetrics(EditMetrics);
}

Boolean TcxCustomEditViewData::UsesNativeStyle(TcxLookAndFeel* lookAndFeel) {
  return lookAndFeel && IsNativeStyleUsable(lookAndFeel->GetNativeStyle(), totEdit);
}

// These are side widths, not a position. A standalone editor gets two pixels more below the text
// than an in-place one, so its vertical total is 4 against 2.
TRect TcxCustomEditViewData::GetTextOffsets() { return IsInplace ? TRect{1, 1, 1, 1} : TRect{1, 1, 1, 3}; }

// The horizontal remainder tops the left and right offsets up to 3: with offsets of 1 and 1 it is
// 3 - 1 - 1 = 1. GetContentExtents adds the three together again, so other offsets from
// GetTextOffsets would leave the total width unchanged.
Integer TcxCustomEditViewData::GetEditMetrics(TcxEditMetrics& metrics) {
  metrics = TcxEditMetrics{};
  metrics.TextOffsets = GetTextOffsets();
  metrics.HorzRemainder = 3 - metrics.TextOffsets.Left - metrics.TextOffsets.Right;
  metrics.NativeHeightCorrection = UsesNativeStyleFlag ? GetInplaceNativeHeightCorrection(Properties, IsInplace) : 0;
  return 2;
}

// The order of the tests is the order of precedence: disabled, read-only, active, hot. A focused
// read-only editor therefore yields 6, not 3 or 5. The state is taken from the view info, so
// ContainerState must have been filled in beforehand.
Integer TcxCustomEditViewData::GetEditNativeState(TcxCustomEditViewInfo* viewInfo) {
  const TcxContainerState state = viewInfo->ContainerState;
  if (state.Contains(csDisabled)) return 4;
  if (Properties->GetReadOnly()) return 6;
  if (state.Contains(csActive)) return IsDesktopCompositionEnabled() ? 3 : 5;
  if (state.Contains(csHotTrack)) return 2;
  return 1;
}

// With an editor attached, a thick border in any one of its four state styles is enough. The frame
// then reserves the thick width in each state, and the content does not jump when focus or the
// mouse changes the style. Without an editor only the current style can be asked.
Boolean TcxCustomEditViewData::UsesThickBorder() {
  if (!Edit) return Style->GetEditBorderStyle() == ebsThick;
  for (Integer state = 0; state < 4; ++state)
    if (static_cast<TcxCustomEditStyle*>(Edit->GetContainerStyles()->GetStyleByState(state))->GetEditBorderStyle() ==
        ebsThick)
      return true;
  return false;
}

// Disabled wins over everything, and a design view never becomes hot. Without an editor the hot
// area is derived from LastBounds, which is why CalculateViewInfo stores the bounds before it asks
// for the state.
TcxContainerState TcxCustomEditViewData::GetContainerState(const TPoint& mousePos, Integer button, TShiftState shift,
                                                           Boolean isMouseEvent) {
  if (!IsEnabledView) return TcxContainerState{csDisabled};
  if (IsDesignView) return TcxContainerState{csNormal};
  TcxContainerState state{IsFocusedView ? csActive : csNormal};
  const TRect hotArea = Edit ? Edit->GetHotTrackArea() : ShrinkBy(LastBounds, InplaceClientExtent);
  // During a mouse event with a button involved, the pointer makes the editor hot only if the
  // editor holds the capture. A press that belongs to another control therefore does not light up
  // this one as the pointer passes. Recalculations outside a mouse event, and views without an
  // editor, look at the position alone.
  const Boolean captured = Edit && Edit->HandleAllocated() && GetCapture() == Edit->GetHandle();
  if (IsPointInRect(hotArea, mousePos) && (!isMouseEvent || button == 0 || captured || !Edit)) state.Include(csHotTrack);
  return state;
}

// The ultra-flat and Office 11 borders are single lines that differ from ebsSingle only by colour,
// so for widths and drawing they are reduced to it. GetBorderColor reads the unreduced style and
// picks the colour.
TcxEditBorderStyle TcxCustomEditViewData::GetBorderStyle() {
  if (IsInplace) return ebsNone;
  TcxEditBorderStyle style = Style->GetEditBorderStyle();
  if (style == ebsUltraFlat || style == ebsOffice11) style = ebsSingle;
  return style;
}

// A side without an edge takes no space. For a width of 2 with only the left and top edges set,
// the result is {2,2,0,0}.
TRect TcxCustomEditViewData::GetBorderExtentByEdges(Integer width) {
  const TcxBorders edges = Style->GetEdges();
  return TRect{HasEdge(edges, bLeft) ? width : 0, HasEdge(edges, bTop) ? width : 0,
               HasEdge(edges, bRight) ? width : 0, HasEdge(edges, bBottom) ? width : 0};
}

// Serves the skinned case of GetBorderExtent. A style of ebsNone still reserves space when the
// transparent border option is on, and a thick border in any state makes the whole frame as wide
// as a thick one, through UsesThickBorder.
TRect TcxCustomEditViewData::GetStyleBorderExtent() {
  if (!Style->IsBorderVisible() || (Style->GetEditBorderStyle() == ebsNone && !Style->GetTransparentBorder()))
    return TRect{};
  const TcxCustomLookAndFeelPainterClass skin = Style->GetLookAndFeel()->GetSkinPainter();
  TcxEditBorderStyle style = UsesThickBorder() ? ebsThick : Style->GetEditBorderStyle();
  return GetBorderExtentByEdges(GetEditBorderWidth(style, skin));
}

// The branches are ordered: a skin decides first, then the transparent border, then an absent
// border, then the native theme, and only then the plain border width. The transparent and native
// cases reserve 2 pixels on each side whatever edges the style has.
TRect TcxCustomEditViewData::GetBorderExtent() {
  if (IsInplace) return InplaceClientExtent;
  TRect e{};
  TcxCustomEditStyle* base = Style->GetBaseStyle();
  if (Style->GetLookAndFeel()->GetSkinPainter())
    e = GetStyleBorderExtent();
  else if (Style->GetTransparentBorder())
    e = TRect{2, 2, 2, 2};
  else if (!Style->IsBorderVisible() || (UsesNativeStyleFlag && base->GetEditBorderStyle() == ebsNone))
    e = TRect{};
  else if (UsesNativeStyleFlag)
    e = TRect{2, 2, 2, 2};
  else
    e = GetBorderExtentByEdges(GetContainerBorderWidth(TcxContainerBorderStyle(GetBorderStyle())));
  // The shadow lies outside the frame at the right and bottom, so its 3 pixels come on top of
  // whichever branch was taken. A transparent border of 2 with a shadow gives {2,2,5,5}.
  if (HasShadow()) {
    e.Right += 3;
    e.Bottom += 3;
  }
  return e;
}

Boolean TcxCustomEditViewData::HasShadow() {
  return Style->GetShadow() && !UsesNativeStyle(Style->GetLookAndFeel());
}

// Differs from GetBorderExtent when the native style is on: the margins are then measured from the
// theme. The theme is asked for the content of a 100 by 100 box, and the distances to the box
// edges are the margins. A content of {2,2,98,98} gives 2 on each side. Without a theme or a
// border style to measure, 2 is used.
TRect TcxCustomEditViewData::GetClientExtent(TcxCanvas* canvas) {
  if (IsInplace) return InplaceClientExtent;
  if (!UsesNativeStyleFlag) return GetBorderExtent();
  TcxCustomEditStyle* base = Style->GetBaseStyle();
  if (!Style->GetTransparentBorder() && !Style->IsBorderVisible()) return TRect{};
  if (base->GetEditBorderStyle() != ebsNone) {
    if (const TdxTheme theme = GetThemeHandle(totEdit)) {
      const TRect box{0, 0, 100, 100};
      TRect content = box;
      GetThemeBackgroundContentRect(theme, canvas ? canvas->GetDCHandle() : nullptr, 1, 1, box, content);
      return TRect{content.Left, content.Top, 100 - content.Right, 100 - content.Bottom};
    }
  }
  return TRect{2, 2, 2, 2};
}

// Needs the button bounds, so it can run only after the buttons have been placed. Border and
// scroll bars are added together, but a button replaces that sum where it reaches further, because
// its distance from the outer edge already contains the border. With bounds from 0 to 100 and a
// right button starting at 80, the right side becomes 20, not 20 plus the border.
TRect TcxCustomEditViewData::GetContentExtent(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo) {
  TRect e = GetBorderExtent();
  if (Properties->GetButtonsViewStyle() != 0 && viewInfo->GetButtonCount() > 0) {
    const TRect c = GetClientExtent(canvas);
    e.Left = c.Left;
    e.Right = c.Right;
  }
  if (HScrollBarRef && HScrollBarRef->GetVisible()) e.Bottom += HScrollBarRef->GetHeight();
  if (VScrollBarRef && VScrollBarRef->GetVisible()) e.Right += VScrollBarRef->GetWidth();
  const TRect b = viewInfo->Bounds;
  for (TcxEditButtonViewInfo* button : viewInfo->ButtonsInfo) {
    // A button that found no room has zero width and only a nominal position, so it must not push
    // the client area inwards.
    if (orv::IsEmptyRect(button->Bounds) && button->Bounds.Width() == 0) continue;
    if (button->LeftAlignment)
      e.Left = std::max(e.Left, button->Bounds.Right - b.Left);
    else
      e.Right = std::max(e.Right, b.Right - button->Bounds.Left);
  }
  return e;
}

// Reads ContainerStateFlags, which CalculateViewInfo must have updated first. A skin overrides the
// style, and only the ultra-flat and Office 11 borders change colour when highlighted. The mouse
// counts as a highlight only with hot tracking on, and an enabled design view is shown highlighted
// all the time.
TColor TcxCustomEditViewData::GetBorderColor() {
  const TcxContainerState state = ContainerStateFlags;
  const Boolean highlighted = state.Contains(csActive) || (state.Contains(csHotTrack) && Style->GetHotTrack()) ||
                              (IsDesignView && IsEnabledView);
  if (const TcxCustomLookAndFeelPainterClass skin = Style->GetLookAndFeel()->GetSkinPainter())
    return skin->DefaultEditorBorderColor(highlighted);
  const TcxEditBorderStyle style = Style->GetEditBorderStyle();
  if (style != ebsUltraFlat && style != ebsOffice11) return Style->GetBorderColor();
  if (!highlighted) return clBtnShadow;
  return GetHotBorderColor(style == ebsOffice11);
}

// An explicit button style wins. Otherwise a standalone editor with a border or hot tracking
// follows its border style, and the rest follow the kind of look and feel. Both tables are indexed
// directly by the enumeration value, so their order must match it, and a new border style or kind
// needs an entry of its own.
TcxEditButtonStyle TcxCustomEditViewData::GetEffectiveButtonStyle() {
  const TcxEditButtonStyle style = Style->GetButtonStyle();
  if (style != btsDefault) return style;
  if (!IsInplace && (Style->GetEditBorderStyle() != ebsNone || Style->GetHotTrack())) {
    static constexpr TcxEditButtonStyle kByBorder[] = {btsSimple, btsHotFlat, bts3D, btsFlat,
                                                       bts3D, btsUltraFlat, btsOffice11};
    return kByBorder[Style->GetEditBorderStyle()];
  }
  static constexpr TcxEditButtonStyle kByKind[] = {btsFlat, bts3D, btsUltraFlat, btsOffice11};
  return kByKind[Style->GetLookAndFeel()->GetKind()];
}

Integer TcxCustomEditViewData::GetCapturedButtonIndex() { return Edit ? Edit->GetCapturedButtonIndex() : -1; }

// The handler runs last and sees the finished text, so what it writes replaces the formatted
// value.
void TcxCustomEditViewData::GetTextForValue(const Variant& value, AnsiString& text) {
  EditValueToDrawText(value, text);
  if (OnGetDisplayText) OnGetDisplayText(this, text);
}

// Must run after the button's State is final, since the native state is looked up from it.
// NativePart 0 is the sign that no theme is used, and DrawButton and DrawButtonBorder choose their
// path by that value.
void TcxCustomEditViewData::CalculateButtonNativeInfo(TcxEditButtonViewInfo* button) {
  const TdxThemedObjectKind kind = button->IsComboButton ? totComboBox : totButton;
  const TdxTheme theme = UsesNativeStyleFlag ? GetThemeHandle(kind) : TdxTheme{};
  if (!theme) {
    button->NativePart = 0;
    button->NativeState = 0;
    return;
  }
  button->NativePart = 1;
  if (button->IsComboButton && !IsInplace && IsDesktopCompositionEnabled())
    button->NativePart = button->LeftAlignment ? 7 : 6;
  // The table is indexed by the button state and so depends on the order of that enumeration, as
  // the table of skin states in DrawButtonContent does.
  static constexpr Integer kStates[] = {4, 1, 3, 2};
  button->NativeState = kStates[button->State];
  // DrawEditBackgroundAndButtons reads this to decide whether the editor's background has to be
  // painted under the buttons. Where the theme lets something show through, skipping that would
  // leave old pixels visible.
  button->NativeBackgroundPartial =
      IsThemeBackgroundPartiallyTransparent(theme, button->NativePart, button->NativeState) != 0;
}

// Fills the view info in an order that matters, since later steps read what earlier ones stored.
// The view info is also input: the border style, button states and pressed index of the last
// calculation are read before they are replaced, so the same object should be reused between mouse
// events. Without an editor, Style stays as the caller set it.
void TcxCustomEditViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                              TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                              const TPoint& mousePos) {
  LastBounds = bounds;
  if (Edit) Style = static_cast<TcxCustomEditStyle*>(Edit->GetActiveStyle());
  // The style is fetched again after the state is known, and hot tracking and border style are
  // taken from that style. HotTrackState is 0 where hot tracking does not apply, 1 when it applies
  // but the editor is at rest, and 2 when it is active or hot.
  auto calculateState = [&] {
    const TcxContainerState state = GetContainerState(mousePos, button, shift, isMouseEvent);
    viewInfo->ContainerState = state;
    if (Edit) Style = static_cast<TcxCustomEditStyle*>(Edit->GetActiveStyle());
    SelectedOrHot = state.Contains(csActive) || state.Contains(csHotTrack);
    viewInfo->HotTrackState =
        (IsDesignView || !Style->GetHotTrack() || IsInplace) ? 0 : (SelectedOrHot ? 2 : 1);
    viewInfo->EditBorderStyle = (IsInplace || !UsesNativeStyleFlag) ? GetBorderStyle()
                                                                    : Style->GetBaseStyle()->GetEditBorderStyle();
  };
  // The view info still holds the border style of the last calculation here, so the width has to
  // be read before calculateState overwrites it. If the border has become thinner, the state is
  // worked out a second time with the new border style in place.
  const Integer previousWidth = GetContainerBorderWidth(TcxContainerBorderStyle(viewInfo->EditBorderStyle));
  calculateState();
  if (!IsInplace && !UsesNativeStyleFlag &&
      GetContainerBorderWidth(TcxContainerBorderStyle(viewInfo->EditBorderStyle)) < previousWidth)
    calculateState();
  viewInfo->BorderStyle = TcxContainerBorderStyle(viewInfo->EditBorderStyle);
  // GetBorderColor and the button calculation read this member, not the view info, so the copy has
  // to be made before either of them runs.
  ContainerStateFlags = viewInfo->ContainerState;
  viewInfo->Properties = Properties;
  // An in-place view whose right edge is kMaxInt is only being measured; stretching buttons over
  // that width would be meaningless. In place, any nonzero view style stretches the buttons, while
  // a standalone editor needs the value 1.
  ButtonsStretched = IsInplace ? (bounds.Right != orv::kMaxInt && Properties->GetButtonsViewStyle() != 0)
                               : Properties->GetButtonsViewStyle() == 1;
  viewInfo->Bounds = bounds;
  viewInfo->Painter = Style->GetLookAndFeel()->GetSkinPainter();
  viewInfo->IsEnabled = IsEnabledView;
  viewInfo->IsFocused = IsFocusedView;
  viewInfo->Edit = Edit;
  viewInfo->EraseOnInvalidate = false;
  viewInfo->InnerControlVisible = InnerEditRef && InnerEditRef->GetControl()->GetVisible();
  viewInfo->IsPaintingCopy = Edit && Edit->IsPaintCopy();
  viewInfo->IsInnerControlOfContainer = InnerEditRef != nullptr;
  viewInfo->IsDesignTime = IsDesignView;
  viewInfo->InplaceView = IsInplace;
  viewInfo->SelectedView = IsSelectedView;
  viewInfo->PaintOptionsSet = PaintFlags | (orv::IsEmptyRect(EditMetrics.ClientLeftBoundCorrection) ? 0 : 4) |
                              ((EditMetrics.Flags & 1) ? 16 : 0);
  viewInfo->MetricsFlags = EditMetrics.Flags;
  viewInfo->Edges = Style->GetEdges();
  viewInfo->TextFont = Style->GetDirectAccessMode() ? Style->GetFont() : Style->GetVisibleFont();
  viewInfo->Shadow = !IsInplace && HasShadow();
  viewInfo->WindowHandle = WindowHandle;
  // Border.
  viewInfo->NativeStyle = UsesNativeStyleFlag;
  viewInfo->NativeState = UsesNativeStyleFlag ? GetEditNativeState(viewInfo) : 0;
  viewInfo->BorderWidths = GetBorderExtent();
  viewInfo->BorderRect = ShrinkBy(bounds, viewInfo->BorderWidths);
  viewInfo->InnerBorderRect = viewInfo->BorderRect;
  viewInfo->BorderWidth = GetEditBorderWidth(viewInfo->EditBorderStyle, viewInfo->Painter);
  // The extent holds side widths, so {1,1,1,1} has no area when it is read as a rectangle and
  // IsEmptyRect alone would miss it. Left and Top are therefore tested as well.
  viewInfo->HasInplaceClientExtent = !orv::IsEmptyRect(InplaceClientExtent) || InplaceClientExtent.Left != 0 ||
                                     InplaceClientExtent.Top != 0;
  if (!IsInplace) viewInfo->BorderColor = GetBorderColor();
  TColor background = clDefault;
  TColor textColor = clDefault;
  viewInfo->GetPainterColors(background, textColor);
  if (textColor == clDefault) textColor = Style->GetTextColor();
  viewInfo->DefaultTextColor = textColor;
  // A colour from the painter is used unless the editor follows its parent's colour or the painter
  // gave none. In those cases the style's visible colour takes over.
  if ((Edit && Edit->UsesParentColorByDefault()) || background == clDefault) {
    background = Style->GetVisibleColor();
    // A disabled themed editor whose style leaves the colour open is filled as the theme fills a
    // disabled edit.
    if (UsesNativeStyleFlag && !IsEnabledView && !Style->IsValueAssigned(csvColor))
      if (const TdxTheme theme = GetThemeHandle(totEdit)) {
        constexpr int kThemeFillColor = 3802;
        COLORREF fill = 0;
        // The fetched colour counts only when the call returns S_OK. A theme that does not define
        // it leaves the style's colour in force, not the initial 0, which would be black.
        if (GetThemeColor(theme, IsDesktopCompositionEnabled() ? 3 : 1, viewInfo->NativeState, kThemeFillColor, fill) ==
            S_OK)
          background = TColor(fill);
      }
  }
  // Must come before the buttons are calculated, as each button copies the view info's background
  // colour and later compares and paints with it.
  viewInfo->AssignBackgroundColor(background);
  // Buttons, client area, popup frame.
  CalculateButtonsViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  // The client area is what remains beside the buttons, so it can be computed only now that their
  // bounds are known.
  viewInfo->ClientRect = ShrinkBy(bounds, GetContentExtent(canvas, viewInfo));
  viewInfo->InnerControlRect = InnerEditRef ? InnerEditRef->GetControl()->GetBoundsRect() : viewInfo->ClientRect;
  viewInfo->PopupFrameStyle = Style->GetPopupBorderStyle();
  // The default is resolved only with an editor attached; without one the value stays epbsDefault.
  // A standalone editor follows its border style if it has a border or no buttons, and otherwise
  // the look and feel. The tables are indexed by enumeration value and must keep its order.
  if (viewInfo->PopupFrameStyle == epbsDefault && Edit) {
    static constexpr TcxEditPopupBorderStyle kByKind[] = {epbsFlat, epbsFrame3D, epbsSingle, epbsSingle};
    static constexpr TcxEditPopupBorderStyle kByBorder[] = {epbsFlat, epbsSingle, epbsSingle, epbsFlat,
                                                            epbsSingle, epbsSingle, epbsSingle};
    if (IsInplace)
      viewInfo->PopupFrameStyle = kByKind[Style->GetLookAndFeel()->GetKind()];
    else if (Style->GetEditBorderStyle() != ebsNone || viewInfo->GetButtonCount() == 0)
      viewInfo->PopupFrameStyle = kByBorder[Style->GetEditBorderStyle()];
    else
      viewInfo->PopupFrameStyle = kByKind[GetEditLookAndFeelKind(Edit)];
  }
}

// Works in three passes: places the buttons, stretches them if asked, and then sets their states.
// The states come last because they test the mouse against the final rectangles.
void TcxCustomEditViewData::CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                     TcxCustomEditViewInfo* viewInfo, TShiftState shift,
                                                     Integer button, const TPoint& mousePos) {
  const TcxEditButtonTransparency transparency = Style->GetButtonTransparency();
  const Boolean focused = ContainerStateFlags.Contains(csActive);
  const Boolean hot = ContainerStateFlags.Contains(csHotTrack);
  Integer count = VisibleButtonCount;
  // With ebtHideInactive the buttons exist only while the editor is focused; with
  // ebtHideUnselected being hot is enough too. A count of 0 frees the button view infos, so the
  // client area widens and the buttons start with fresh states when they return.
  if ((transparency == ebtHideInactive && !focused) || (transparency == ebtHideUnselected && !focused && !hot))
    count = 0;
  viewInfo->SetButtonCount(count);
  viewInfo->ButtonPressedByUser = false;
  // Must be read before the next statement resets the index. It is kept only for mouse events, so
  // a recalculation for another reason does not carry a press over by this route.
  const Integer previousPressed = isMouseEvent ? viewInfo->PressedButtonIndex : -1;
  viewInfo->PressedButtonIndex = -1;
  viewInfo->HotButtonIndex = -1;
  LeftButtonsFirstIndex = LeftButtonsLastIndex = RightButtonsFirstIndex = RightButtonsLastIndex = -1;
  if (count == 0) return;
  // Placement: from the last visible button to the first.
  TRect rest = ShrinkBy(bounds, GetClientExtent(canvas));
  TcxEditButtons* buttons = Properties->GetButtons();
  Boolean fontPrepared = false;
  // Two counters run side by side: i walks the whole button collection, infoIndex only the visible
  // ones. With three buttons and the middle one hidden, view info 1 gets ButtonIndex 2 and view
  // info 0 gets ButtonIndex 0. Code that goes from a view info back to the collection must
  // therefore use ButtonIndex.
  Integer infoIndex = count - 1;
  for (Integer i = buttons->GetCount() - 1; i >= 0 && infoIndex >= 0; --i) {
    TcxEditButton* b = buttons->GetItem(i);
    if (!b->GetVisible()) continue;
    if (b->GetKind() == bkText && !fontPrepared && canvas) {
      canvas->SetFont(Style->GetVisibleFont());
      viewInfo->PrepareCanvasFont(canvas);
      fontPrepared = true;
    }
    TcxEditButtonViewInfo* info = viewInfo->GetButton(infoIndex);
    info->ButtonIndex = i;
    // The attributes must be filled in before the bounds, because the width is computed from the
    // view info and the side from its LeftAlignment. Each placement cuts its width off rest, which
    // the next button then shares.
    CalculateButtonViewInfo(canvas, viewInfo, rest, infoIndex);
    CalculateButtonBounds(canvas, viewInfo, rest, infoIndex);
    --infoIndex;
  }
  // Stretching.
  if (ButtonsStretched) {
    // Once the buttons are placed, rest holds the unused width. If buttons of 20 and 30 sit in a
    // width of 100, total is 50 and rest is 50, so the call receives 100 and 50.
    Integer total = 0;
    for (TcxEditButtonViewInfo* info : viewInfo->ButtonsInfo) total += info->Bounds.Width();
    StretchButtons(viewInfo, total + rest.Width(), rest.Width());
  }
  // States.
  const Boolean leftDown = shift.Contains(ssLeft);
  const Boolean anyDown = leftDown || shift.Contains(ssRight) || shift.Contains(ssMiddle);
  const Boolean leftMouseDown = isMouseEvent && button == 1 && leftDown;
  const Integer captured = GetCapturedButtonIndex();
  for (Integer k = 0; k < count; ++k) {
    TcxEditButtonViewInfo* info = viewInfo->GetButton(k);
    // State still holds the result of the previous calculation here. These two flags must be taken
    // before it is overwritten at the end of the loop, since they tell a press that continues from
    // one that starts.
    const Boolean wasPressed = info->State == ebsPressed;
    const Boolean wasNormal = info->State == ebsNormal;
    const Boolean held = IsButtonHeldDown(viewInfo, k);
    TcxEditButtonState state = ebsNormal;
    if (!IsEnabledView || !buttons->GetItem(info->ButtonIndex)->GetEnabled()) {
      state = ebsDisabled;
    } else if (held || (!IsDesignView && IsPointInRect(info->VisibleBounds, mousePos))) {
      if (held || leftMouseDown || (wasPressed && leftDown) || (captured == k && wasNormal && leftDown && !isMouseEvent))
        viewInfo->ButtonPressedByUser = true;
      // A button looks pressed only if the press belongs to it: it is held, has the capture, is
      // being clicked now, or was pressed before. If the pointer is dragged onto it with a mouse
      // button already down from elsewhere, none of these holds and it stays normal. It does not
      // turn hot either, as that needs all the mouse buttons up.
      if (held || (anyDown && ((captured == k && CanPressButton(viewInfo, k)) ||
                               (leftMouseDown && CanPressButton(viewInfo, k)) || previousPressed == k ||
                               (wasPressed && leftDown)))) {
        state = ebsPressed;
        viewInfo->PressedButtonIndex = k;
      } else if (!anyDown) {
        state = ebsSelected;
        viewInfo->HotButtonIndex = k;
      }
    }
    // At the time of this call info->State is still the old state, while PressedButtonIndex and
    // HotButtonIndex have already been set for the new one.
    if (viewInfo->ButtonStateHandler) viewInfo->ButtonStateHandler(info, state);
    info->State = state;
    CalculateButtonNativeInfo(info);
  }
  // Group edges.
  const Boolean leftSide = LeftButtonsFirstIndex >= 0;
  const Boolean rightSide = RightButtonsFirstIndex >= 0;
  // Left buttons are cut from the left edge as the walk goes down the indexes: the side's last
  // index is its leftmost button, its first index the one beside the text.
  if (leftSide) {
    viewInfo->GetButton(LeftButtonsLastIndex)->IsFirstInGroup = true;
    // When stretched buttons exist on both sides, the two groups meet and form one row. Their
    // inner ends are then not marked, so only the outermost buttons count as first and last.
    if (!(ButtonsStretched && rightSide)) viewInfo->GetButton(LeftButtonsFirstIndex)->IsLastInGroup = true;
  }
  if (rightSide) {
    if (!(ButtonsStretched && leftSide)) viewInfo->GetButton(RightButtonsFirstIndex)->IsFirstInGroup = true;
    viewInfo->GetButton(RightButtonsLastIndex)->IsLastInGroup = true;
  }
  // Done last, because stretching and the group marks above need the true sides. From here on
  // GetContentExtent measures each button from the right edge, so a row that fills the width
  // leaves no client area between the two groups.
  if (ButtonsStretched)
    for (TcxEditButtonViewInfo* info : viewInfo->ButtonsInfo) info->LeftAlignment = false;
}

// Copies what layout and painting need from the button, its collection item and the style. It
// relies on ButtonIndex, the background colour and SelectedOrHot being set already. The glyph
// pointer is borrowed from the item and not freed with the view info.
void TcxCustomEditViewData::CalculateButtonViewInfo(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo, TRect& rect,
                                                    Integer index) {
  TcxEditButtonViewInfo* info = viewInfo->GetButton(index);
  TcxEditButton* b = Properties->GetButtons()->GetItem(info->ButtonIndex);
  // Only a down button that is the sole visible button is drawn as a combo box part. Showing a
  // second button turns it into an ordinary button with an arrow, which also changes its theme
  // class.
  info->IsComboButton = VisibleButtonCount == 1 && b->GetKind() == bkDown;
  info->Kind = b->GetKind();
  if (info->Kind == bkText) {
    info->Caption = b->GetCaption();
    info->TextColor = ButtonTextColor != clDefault ? ButtonTextColor : b->GetTextColor();
    info->VisibleCaption = b->GetVisibleCaption();
  }
  info->ContentAlignment = b->GetContentAlignment();
  info->Default = b->GetDefault();
  info->Glyph = b->HasGlyph() ? b->GetGlyph() : nullptr;
  info->EraseOnInvalidate = viewInfo->EraseOnInvalidate;
  info->GradientButtonsValue = Style->GetGradientButtons();
  info->InplaceButton = IsInplace;
  info->LeftAlignment = b->GetLeftAlignment();
  // View infos are reused between calculations, so the marks of the last layout have to be cleared
  // before the group edges are set again.
  info->IsFirstInGroup = false;
  info->IsLastInGroup = false;
  info->NativeStyle = viewInfo->NativeStyle;
  info->Stretchable = b->GetStretchable();
  Integer width = b->GetWidth();
  // A width of 0 means not specified, and only then is the handler asked. If there is no handler,
  // 0 is passed on in RequestedWidth.
  if (width == 0 && OnGetDefaultButtonWidth) OnGetDefaultButtonWidth(this, info->ButtonIndex, width);
  info->RequestedWidth = width;
  const TcxEditButtonTransparency transparency = Style->GetButtonTransparency();
  info->Transparent = transparency == ebtAlways || (transparency == ebtInactive && !SelectedOrHot);
  info->BackgroundColor = viewInfo->BackgroundColor;
  info->Style = GetEffectiveButtonStyle();
}

// Cuts the button from one end of rect and leaves the remainder for the next call. From 0 to 100,
// a right button of 20 takes 80 to 100, and a left one of 30 then takes 0 to 30, leaving 30 to 80.
// A button wider than the remainder is narrowed to fit it.
void TcxCustomEditViewData::CalculateButtonBounds(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo, TRect& rect,
                                                  Integer index) {
  TcxEditButtonViewInfo* info = viewInfo->GetButton(index);
  // With no room left the button keeps a zero-width position and an empty visible rectangle.
  // PaintButton skips it because of the latter.
  if (orv::IsEmptyRect(rect)) {
    info->Bounds = TRect{rect.Left, rect.Top, rect.Left, rect.Top};
    info->VisibleBounds = TRect{};
  } else {
    const Integer width = std::min(GetEditButtonWidth(canvas, info), rect.Width());
    if (info->LeftAlignment) {
      info->Bounds = TRect{rect.Left, rect.Top, rect.Left + width, rect.Bottom};
      rect.Left += width;
    } else {
      info->Bounds = TRect{rect.Right - width, rect.Top, rect.Right, rect.Bottom};
      rect.Right -= width;
    }
    info->VisibleBounds = info->Bounds;
  }
  // Placement runs from the last button to the first.
  if (info->LeftAlignment) {
    // Indexes come in descending order, so the first button placed on a side fixes the last index
    // and each later one lowers the first index. The right side below works the same way.
    if (LeftButtonsLastIndex < 0) LeftButtonsLastIndex = index;
    LeftButtonsFirstIndex = index;
  } else {
    if (RightButtonsLastIndex < 0) RightButtonsLastIndex = index;
    RightButtonsFirstIndex = index;
  }
}

// Shares the unused width among the stretchable buttons in proportion to their widths. Widths of
// 20 and 30 with 50 to spare become 40 and 60. Buttons of fixed width keep theirs but are moved
// along.
void TcxCustomEditViewData::StretchButtons(TcxCustomEditViewInfo* viewInfo, Integer totalWidth, Integer extraWidth) {
  if (!ButtonsStretched || extraWidth <= 0) return;
  const Integer count = viewInfo->GetButtonCount();
  std::vector<Boolean> takesPart(std::size_t(count), false);
  Integer combined = 0;
  for (Integer i = 0; i < count; ++i) {
    TcxEditButtonViewInfo* info = viewInfo->GetButton(i);
    takesPart[std::size_t(i)] = info->Stretchable && !IsButtonWidthFixed(info->ButtonIndex);
    if (takesPart[std::size_t(i)]) combined += info->Bounds.Width();
  }
  // If no button may stretch, or those that may have no width, the buttons all take part. Their
  // combined width is then the total less the spare part. Should that be 0 as well, the function
  // returns before it would divide by it.
  if (combined == 0) {
    std::fill(takesPart.begin(), takesPart.end(), true);
    combined = totalWidth - extraWidth;
  }
  if (combined <= 0) return;
  Integer lastReached = -1;
  for (Integer i = 0; i < count; ++i)
    if (takesPart[std::size_t(i)]) lastReached = i;  // walking down from the last, the first is reached last
  for (Integer i = 0; i < count; ++i)
    if (takesPart[std::size_t(i)]) {
      lastReached = i;
      break;
    }
  // The lowest index that takes part receives whatever is left, so rounding loses no pixel.
  // Sharing 10 among three buttons of 20 gives 3, 3 and then 4. The product is formed in 64 bits
  // to keep large widths from overflowing.
  Integer remaining = extraWidth;
  for (Integer i = count - 1; i >= 0; --i) {
    if (!takesPart[std::size_t(i)]) continue;
    TcxEditButtonViewInfo* info = viewInfo->GetButton(i);
    const Integer grow = i == lastReached ? remaining : Integer(Int64(extraWidth) * info->Bounds.Width() / combined);
    remaining -= grow;
    if (grow == 0) continue;
    // The buttons of the same side that lie beyond the growing edge move along with it, whatever
    // order they were placed in.
    if (info->LeftAlignment) {
      // The edge is noted before the button grows, because its neighbours still stand relative to
      // the old position. Moving them by the same amount keeps the row without gaps or overlaps;
      // the right side mirrors this to the left.
      const Integer edge = info->Bounds.Right;
      info->Bounds.Right += grow;
      for (Integer j = 0; j < count; ++j) {
        TcxEditButtonViewInfo* other = viewInfo->GetButton(j);
        if (j != i && other->LeftAlignment && other->Bounds.Left >= edge)
          other->Bounds = GetOffsetRect(other->Bounds, grow, 0);
      }
    } else {
      const Integer edge = info->Bounds.Left;
      info->Bounds.Left -= grow;
      for (Integer j = 0; j < count; ++j) {
        TcxEditButtonViewInfo* other = viewInfo->GetButton(j);
        if (j != i && !other->LeftAlignment && other->Bounds.Right <= edge)
          other->Bounds = GetOffsetRect(other->Bounds, -grow, 0);
      }
    }
  }
  // Hit testing and painting use VisibleBounds, so it must follow the new bounds before the states
  // are calculated.
  for (TcxEditButtonViewInfo* info : viewInfo->ButtonsInfo) info->VisibleBounds = info->Bounds;
}

// Adds the frame around the client area to the size of the content. The minimum content size,
// which comes from the buttons, is a lower limit for both directions, so a tall glyph can make the
// editor higher than its text needs.
void TcxCustomEditViewData::CalculateEditorSize(TcxCanvas* canvas, const Variant& value, TSize& size,
                                                TcxCustomEditViewInfo* viewInfo,
                                                const TcxEditSizeProperties& sizeLimits) {
  TSize frame{0, 0};
  TSize minContent{0, 0};
  CalculateSizeWithViewInfo(canvas, value, viewInfo, frame, minContent, sizeLimits);
  TcxEditSizeProperties contentLimits = sizeLimits;
  Boolean overflow = false;
  // A negative width or kMaxInt means no limit. Otherwise the content may use what the frame
  // leaves: a limit of 150 with a frame of 24 leaves 126. If the frame alone is wider than the
  // limit, the content gets 0 and the final width is the limit itself.
  if (sizeLimits.Width >= 0 && sizeLimits.Width != orv::kMaxInt) {
    contentLimits.Width = sizeLimits.Width - frame.cx;
    if (contentLimits.Width < 0) {
      contentLimits.Width = 0;
      overflow = true;
    }
  }
  TSize content = GetContentSize(canvas, value, contentLimits);
  content.cx = std::max(content.cx, minContent.cx);
  content.cy = std::max(content.cy, minContent.cy);
  size.cx = overflow ? sizeLimits.Width : frame.cx + content.cx;
  size.cy = frame.cy + content.cy;
  // A constraint of 0 means none. The minimum is applied after the maximum, so it wins when the
  // two contradict each other. In-place views are sized without constraints.
  if (Edit && !IsInplace) {
    TSizeConstraints* c = Edit->GetConstraints();
    if (c->GetMaxHeight() > 0) size.cy = std::min(size.cy, Integer(c->GetMaxHeight()));
    if (c->GetMinHeight() > 0) size.cy = std::max(size.cy, Integer(c->GetMinHeight()));
    if (c->GetMaxWidth() > 0) size.cx = std::min(size.cx, Integer(c->GetMaxWidth()));
    if (c->GetMinWidth() > 0) size.cx = std::max(size.cx, Integer(c->GetMinWidth()));
  }
}

// A view info passed in must already be calculated. If there is none, a temporary one is laid out
// in unlimited bounds, with the mouse at -1,-1 so that no button is hit, and is freed on return.
// Such a run still changes this object: LastBounds, ButtonsStretched and ContainerStateFlags then
// describe the measurement.
void TcxCustomEditViewData::CalculateSizeWithViewInfo(TcxCanvas* canvas, const Variant& value,
                                                      TcxCustomEditViewInfo* viewInfo, TSize& frameSize,
                                                      TSize& minContentSize, const TcxEditSizeProperties& sizeLimits) {
  Owned<TcxCustomEditViewInfo> temp;
  if (!viewInfo) {
    temp.reset(Properties->GetViewInfoClass().Create());
    viewInfo = temp.get();
    SetViewInfoValue(canvas, value, viewInfo);
    CalculateViewInfo(canvas, TRect{0, 0, orv::kMaxInt, orv::kMaxInt}, false, viewInfo, {}, 0, TPoint{-1, -1});
  }
  CalculateEditSize(canvas, IsInplace, value, viewInfo, frameSize, minContentSize, sizeLimits);
}

void TcxCustomEditViewData::CalculateEditSize(TcxCanvas* canvas, Boolean isInplace, const Variant& value,
                                              TcxCustomEditViewInfo* viewInfo, TSize& frameSize,
                                              TSize& minContentSize, const TcxEditSizeProperties& sizeLimits) {
  const TRect b = viewInfo->Bounds;
  const TRect c = viewInfo->ClientRect;
  // The frame is the space between outer bounds and client area, summed over opposite sides. When
  // measuring, the right edge is kMaxInt, so an intermediate such as 2 + kMaxInt would overflow a
  // 32-bit integer. With a client area from 2 to kMaxInt - 20 the 64-bit sum gives 22.
  frameSize = TSize{Integer(Int64(c.Left) - b.Left + Int64(b.Right) - c.Right),
                    Integer(Int64(c.Top) - b.Top + Int64(b.Bottom) - c.Bottom)};
  minContentSize = TSize{0, 0};
  Integer highest = 0;
  Boolean fontPrepared = false;
  // Looks for the tallest button content. Captions count only in place, and the canvas font is set
  // once, when the first caption has to be measured.
  for (TcxEditButtonViewInfo* info : viewInfo->ButtonsInfo) {
    if (info->Kind == bkGlyph && IsGlyphAssigned(info->Glyph)) highest = std::max(highest, info->Glyph->GetHeight());
    if (isInplace && info->Kind == bkText && canvas) {
      if (!fontPrepared) {
        canvas->SetFont(Style->GetVisibleFont());
        viewInfo->PrepareCanvasFont(canvas);
        fontPrepared = true;
      }
      highest = std::max(highest, canvas->TextHeightOf(info->VisibleCaption));
    }
  }
  // The content height is turned into a full editor height, and the frame, which the caller adds
  // again, is then taken off. For a glyph of 16, client margins of 2 and 2, insets of 4 and a
  // frame of 4, the minimum is 24 - 4 = 20. With a skin the margins are not added.
  if (highest > 0) {
    if (!viewInfo->Painter) {
      const TRect e = GetClientExtent(canvas);
      highest += e.Top + e.Bottom;
    }
    highest += GetButtonVerticalInsets(canvas, GetEffectiveButtonStyle(), viewInfo->NativeStyle);
    minContentSize.cy = std::max(0, highest - frameSize.cy);
  }
}

TSize TcxCustomEditViewData::GetContentSize(TcxCanvas* canvas, const Variant& value,
                                            const TcxEditSizeProperties& sizeLimits) {
  // An editor that shows only buttons has no text to measure, so it needs no width of its own and
  // is one line high. The sample pairs a capital with a letter that reaches below the baseline.
  // This branch uses the canvas directly and needs one.
  if (Properties->GetButtonsViewStyle() != 0) {
    canvas->SetFont(Style->GetVisibleFont());
    return TSize{0, GetContentExtents().cy + canvas->TextHeightOf("Zg")};
  }
  TSize size{0, 0};
  CalculateContentSize(canvas, value, size, sizeLimits);
  return size;
}

TSize TcxCustomEditViewData::GetContentExtents() {
  const TRect t = EditMetrics.TextOffsets;
  return TSize{t.Left + t.Right + EditMetrics.HorzRemainder, t.Top + t.Bottom + EditMetrics.NativeHeightCorrection};
}

// ==== View info ===============================================================================

void TcxCustomEditViewInfo::BeforeDestruction() {
  SetButtonCount(0);
  inherited::BeforeDestruction();
}

// The view info owns its buttons, so those cut off are freed here, and BeforeDestruction empties
// the list through the same path. Remaining entries keep their State, on which the next state
// calculation depends. The count must not be negative.
void TcxCustomEditViewInfo::SetButtonCount(Integer count) {
  while (Integer(ButtonsInfo.size()) > count) {
    orv::Free(ButtonsInfo.back());
    ButtonsInfo.pop_back();
  }
  while (Integer(ButtonsInfo.size()) < count) ButtonsInfo.push_back(GetButtonViewInfoClass().Create());
}

// Copies the values that InvalidateChanges and CreateUpdateRegion compare, so the copy can stand
// for the previous appearance. Editor, properties, painter and fonts are not copied here, and such
// a snapshot is not ready for painting by this alone.
void TcxCustomEditViewInfo::Assign(TObject* source) {
  inherited::Assign(source);
  auto* s = dynamic_cast<TcxCustomEditViewInfo*>(source);
  if (!s) return;
  BackgroundColor = s->BackgroundColor;
  BorderColor = s->BorderColor;
  BorderStyle = s->BorderStyle;
  EditBorderStyle = s->EditBorderStyle;
  ContainerState = s->ContainerState;
  NativeState = s->NativeState;
  Bounds = s->Bounds;
  BorderRect = s->BorderRect;
  // The counts are made equal first, so that the buttons can be copied index by index. Each is
  // copied into an object of this view info's own, and none is shared with the source.
  SetButtonCount(s->GetButtonCount());
  for (Integer i = 0; i < GetButtonCount(); ++i) GetButton(i)->Assign(s->GetButton(i));
  PressedButtonIndex = s->PressedButtonIndex;
  HotButtonIndex = s->HotButtonIndex;
}

// Both rectangles of a button move together, because the point tests use Bounds while painting is
// limited by VisibleBounds.
void TcxCustomEditViewInfo::OffsetRects(Integer dx, Integer dy) {
  inherited::OffsetRects(dx, dy);
  InnerControlRect = GetOffsetRect(InnerControlRect, dx, dy);
  InnerBorderRect = GetOffsetRect(InnerBorderRect, dx, dy);
  for (TcxEditButtonViewInfo* b : ButtonsInfo) {
    b->Bounds = GetOffsetRect(b->Bounds, dx, dy);
    b->VisibleBounds = GetOffsetRect(b->VisibleBounds, dx, dy);
  }
}

// If frame and native state are unchanged, only the buttons that differ are added. In any other
// case, including a missing or foreign previous view info, the whole bounds are added. Equal
// button counts are required for the comparison by index, and a changed border colour is ignored
// when there is no border.
TcxRegion* TcxCustomEditViewInfo::CreateUpdateRegion(TcxContainerViewInfo* oldViewInfo) {
  TcxRegion* region = inherited::CreateUpdateRegion(oldViewInfo);
  auto* previous = dynamic_cast<TcxCustomEditViewInfo*>(oldViewInfo);
  if (previous && (previous->BorderColor == BorderColor || EditBorderStyle == ebsNone) &&
      previous->EditBorderStyle == EditBorderStyle && previous->GetButtonCount() == GetButtonCount() &&
      previous->NativeState == NativeState) {
    for (Integer i = 0; i < GetButtonCount(); ++i)
      region->CombineWith(GetButton(i)->CreateUpdateRegion(previous->GetButton(i)), roAdd);
  } else {
    region->CombineWith(new TcxRegion(Bounds), roAdd);
  }
  return region;
}

// A result of clDefault means that no colour is prescribed, and callers then fall back on the
// style. In-place views get that answer without the editor being asked.
void TcxCustomEditViewInfo::GetPainterColors(TColor& backgroundColor, TColor& textColor) {
  backgroundColor = clDefault;
  textColor = clDefault;
  if (Edit && !InplaceView) Edit->GetPainterColors(backgroundColor, textColor);
}

// Returns the collection index of the hot button, -1 for the inside of the editor and -2 for the
// outside. A hot button is reported from the last calculation without looking at the point, so the
// view info has to be current for that mouse position.
Integer TcxCustomEditViewInfo::GetPartIndexAt(const TPoint& point) {
  if (HotButtonIndex >= 0) return GetButton(HotButtonIndex)->ButtonIndex;
  return IsPointInRect(BorderRect, point) ? -1 : -2;
}

// Takes the indexes that GetPartIndexAt returns. For -1 it gives the border rectangle, cut off at
// the left edge of button 0; an index without a visible button gives an empty rectangle.
TRect TcxCustomEditViewInfo::GetPartRect(Integer index) {
  if (index == -1) {
    TRect r = BorderRect;
    if (GetButtonCount() > 0) r.Right = GetButton(0)->Bounds.Left;
    return r;
  }
  for (TcxEditButtonViewInfo* b : ButtonsInfo)
    if (b->ButtonIndex == index) return b->Bounds;
  return TRect{};
}

Boolean TcxCustomEditViewInfo::HasHotPart() {
  for (TcxEditButtonViewInfo* b : ButtonsInfo)
    if (b->State == ebsSelected) return true;
  return false;
}

// The point is in control coordinates, so the origin is subtracted before it is compared with the
// buttons.
Boolean TcxCustomEditViewInfo::IsHotAtPoint(const TPoint& point) {
  const TPoint p{point.X - OriginX, point.Y - OriginY};
  for (TcxEditButtonViewInfo* b : ButtonsInfo)
    if (IsPointInRect(b->Bounds, p)) return true;
  return false;
}

// The first button under the point decides, even if its hint is empty, in which case the result is
// false. textRect is relative to the view, whereas hintWindowRect is in the coordinates of the
// point passed in. Without a canvas or a text, hintWindowRect is left untouched.
Boolean TcxCustomEditViewInfo::GetHint(TcxCanvas* canvas, const TPoint& point, TRect& textRect, Boolean& isMultiLine,
                                       AnsiString& text, TRect& hintWindowRect) {
  isMultiLine = false;
  text.clear();
  const TPoint p{point.X - OriginX, point.Y - OriginY};
  for (TcxEditButtonViewInfo* b : ButtonsInfo) {
    if (!IsPointInRect(b->Bounds, p) || !Properties) continue;
    const AnsiString hint = Properties->GetButtons()->GetItem(b->ButtonIndex)->GetHint();
    // Only the part before the bar is the short hint: "Open|Opens the list" yields "Open". Without
    // a bar, find returns npos and substr takes the whole string.
    text = hint.substr(0, hint.find('|'));
    textRect = b->Bounds;
    if (canvas && !text.empty()) {
      const TSize size = canvas->GetTextSize(text);
      // The window opens 20 pixels below the point and is padded by 6 and 4. For a text of 40 by
      // 13 at point 10,10 it is {10,30,56,47}.
      hintWindowRect = TRect{point.X, point.Y + 20, point.X + size.cx + 6, point.Y + 20 + size.cy + 4};
    }
    return !text.empty();
  }
  return false;
}

Boolean TcxCustomEditViewInfo::NeedsHint(TcxCanvas* canvas, const TPoint& point, TRect& textRect,
                                         Boolean& isMultiLine, AnsiString& text) {
  TRect unused{};
  return GetHint(canvas, point, textRect, isMultiLine, text, unused);
}

void TcxCustomEditViewInfo::InvalidateWhole(TWinControl* control) {
  TRect r = Bounds;
  r = GetOffsetRect(r, OriginX, OriginY);
  InvalidateControlRect(control, r, EraseOnInvalidate);
}

// Invalidates as little as the difference allows and tells whether anything was invalidated.
// Without a window there is nothing to do, and without a previous state the whole area is taken. A
// visible inner control is left out of the full area, as it is a control of its own.
Boolean TcxCustomEditViewInfo::InvalidateChanges(TWinControl* control, TcxCustomEditViewInfo* previous) {
  if (!control->HandleAllocated()) return false;
  TRect area = Bounds;
  area = GetOffsetRect(area, OriginX, OriginY);
  const HWND window = control->GetHandle();
  TRect inner = InnerControlRect;
  inner = GetOffsetRect(inner, OriginX, OriginY);
  if (!previous) {
    InvalidateRectExcept(window, area, InnerControlVisible ? inner : TRect{}, EraseOnInvalidate);
    return true;
  }
  Boolean result = false;
  if (previous->NativeState != NativeState || previous->BackgroundColor != BackgroundColor ||
      (previous->ContainerState != ContainerState && NeedsRepaintOnStateChange()) ||
      previous->GetButtonCount() != GetButtonCount()) {
    InvalidateRectExcept(window, area, InnerControlVisible ? inner : TRect{}, EraseOnInvalidate);
    result = true;
  } else if ((EditBorderStyle != ebsNone && previous->BorderColor != BorderColor) ||
             previous->EditBorderStyle != EditBorderStyle) {
    // Only the frame has changed here, so the inside of the border is excluded and the text area
    // is not repainted.
    TRect border = BorderRect;
    border = GetOffsetRect(border, OriginX, OriginY);
    InvalidateRectExcept(window, area, border, EraseOnInvalidate);
    result = true;
  }
  if (previous->GetButtonCount() == GetButtonCount())
    for (Integer i = 0; i < GetButtonCount(); ++i)
      if (GetButton(i)->InvalidateIfChanged(control, previous->GetButton(i), TPoint{OriginX, OriginY})) result = true;
  return result;
}

// Calls the handler with a null canvas purely as a question. A background handler must therefore
// cope with null, draw nothing in that case and still report whether it would handle the drawing.
Boolean TcxCustomEditViewInfo::HasCustomBackground() {
  Boolean handled = false;
  if (BackgroundDrawHandler) BackgroundDrawHandler(this, nullptr, handled);
  return handled;
}

// Asks in the same way as HasCustomBackground: button handlers too have to accept a null canvas
// and just set their answer.
Boolean TcxCustomEditViewInfo::HasCustomDrawnButton(Integer index) {
  Boolean handled = false;
  if (ButtonDrawHandler) ButtonDrawHandler(this, nullptr, index, handled);
  return handled;
}

// In place the answer is 0 for a custom background, 2 for a transparent view and 3 for a plain
// fill. A standalone editor gives 4 when transparent, 5 when it shows the native background of its
// parent, 3 when themed and 1 otherwise. DrawBackgroundByMode acts on these numbers, so the two
// must change together.
Integer TcxCustomEditViewInfo::GetBackgroundMode() {
  if (InplaceView) {
    if (HasCustomBackground()) return 0;
    return IsTransparentView ? 2 : 3;
  }
  if (IsTransparentView || (Edit && Edit->IsTransparent())) return 4;
  if (Edit && Edit->IsNativeBackground()) return 5;
  return NativeStyle ? 3 : 1;
}

// Only modes 1 and 3 cover the area with the editor's own colour. A custom background, mode 0,
// counts as transparent because it is not known what the handler fills.
Boolean TcxCustomEditViewInfo::IsBackgroundTransparent() {
  const Integer mode = GetBackgroundMode();
  return mode != 1 && mode != 3;
}

// The excluded rectangle is respected only when clipToRect is set. Mode 1 paints the complete
// editor, buttons included, and mode 2 falls to the default and draws nothing. The device context
// is restored on both ways out, so the clipping does not leak to the caller.
void TcxCustomEditViewInfo::DrawBackgroundByMode(TcxCanvas* canvas, const TRect& rect, Boolean clipToRect,
                                                 const TRect& excludeRect) {
  canvas->SaveDC();
  try {
    if (clipToRect && !orv::IsEmptyRect(excludeRect)) canvas->ExcludeFromClip(excludeRect);
    switch (GetBackgroundMode()) {
      case 0: {
        canvas->IntersectClip(rect);
        Boolean handled = false;
        // No test for a handler is needed: mode 0 is returned only after HasCustomBackground has
        // found one and it has answered yes.
        BackgroundDrawHandler(this, canvas, handled);
        break;
      }
      case 1: DrawEditBackgroundAndButtons(canvas, this, true, 0); break;
      case 3: canvas->FillRectWithColor(rect, BackgroundColor); break;
      case 4:
        if (Edit) DrawTransparentBackground(Edit, canvas, rect);
        break;
      case 5:
        if (Edit) DrawParentBackground(Edit, canvas, rect);
        break;
      default: break;
    }
  } catch (...) {
    canvas->RestoreDC();
    throw;
  }
  canvas->RestoreDC();
}

void TcxCustomEditViewInfo::DoPaint(TcxCanvas* canvas) { DrawEditBackgroundAndButtons(canvas, this, true, 0); }

// The handler runs before the drawing and has no way to suppress it; DoPaint follows in any case
// and paints over what the handler drew in the same place.
void TcxCustomEditViewInfo::Paint(TcxCanvas* canvas) {
  if (PaintHandler) PaintHandler(this, canvas);
  DoPaint(canvas);
}

// ---- Background and frame ---------------------------------------------------------------------

void DrawEditBackgroundAndButtons(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo, Boolean eraseBackground,
                                  Integer comboState) {
  // Opaque buttons are cut out of the clip area so that the background is not painted beneath them
  // first, which would flicker. If the theme's button is partly transparent, the background has to
  // be there. Button 0 speaks for the whole row.
  const Boolean excludeButtons =
      viewInfo->GetButtonCount() > 0 &&
      !(viewInfo->GetButton(0)->NativePart != 0 && viewInfo->GetButton(0)->NativeBackgroundPartial);
  if (excludeButtons) {
    canvas->SaveDC();
    for (TcxEditButtonViewInfo* b : viewInfo->ButtonsInfo) canvas->ExcludeFromClip(b->VisibleBounds);
  }
  const HBRUSH brush = GetCachedSolidBrush(viewInfo->BackgroundColor);
  try {
    Boolean handled = false;
    if (viewInfo->InplaceView && viewInfo->BackgroundDrawHandler)
      viewInfo->BackgroundDrawHandler(viewInfo, canvas, handled);
    if (!handled) {
      if (viewInfo->NativeStyle) {
        viewInfo->DrawNativeEditBackground(canvas, eraseBackground, brush, comboState);
      } else {
        // BorderRect lies inside the frame, so the frame's outer rectangle is regained by adding
        // the border width. With a width of 1 and all edges, {1,1,99,19} becomes {0,0,100,20}.
        TRect r = viewInfo->BorderRect;
        const Integer w = GetEditBorderWidth(viewInfo->EditBorderStyle, viewInfo->Painter);
        const TcxBorders edges = viewInfo->Edges;
        r.Left -= w;
        r.Top -= w;
        if (HasEdge(edges, bRight)) r.Right += w;
        if (HasEdge(edges, bBottom)) r.Bottom += w;
        if (viewInfo->Shadow) {
          DrawDropShadow(canvas, r);
          if (!HasEdge(edges, bRight)) r.Right += w;
          if (!HasEdge(edges, bBottom)) r.Bottom += w;
        }
        if (viewInfo->Painter) {
          if (viewInfo->EditBorderStyle != ebsNone) canvas->DrawBorderLines(r, viewInfo->BorderColor, w, cxBordersAll);
        } else {
          switch (viewInfo->EditBorderStyle) {
            case ebsSingle:
            case ebsThick: canvas->DrawBorderLines(r, viewInfo->BorderColor, w, cxBordersAll); break;
            // The flat and 3D frames are two rings deep: a sunken edge outside, and one pixel
            // further in a line in the face colour or a two-coloured frame.
            case ebsFlat:
              canvas->Draw3DEdge(r, true, true, edges);
              r = GetInflatedRect(r, -1, -1);
              canvas->DrawBorderLines(r, clBtnFace, 1, cxBordersAll);
              break;
            case ebs3D:
              canvas->Draw3DEdge(r, true, true, edges);
              r = GetInflatedRect(r, -1, -1);
              canvas->DrawTwoColorFrame(r, cl3DDkShadow, cl3DLight, edges);
              break;
            default: break;
          }
        }
        // In place without erasing, only the strip between the bounds and the border rectangle is
        // filled, and only if there is an extent to fill. This leaves the content that is already
        // drawn intact.
        if (!viewInfo->IsTransparentView) {
          if (viewInfo->InplaceView) {
            if (eraseBackground)
              FillRectWithBrush(canvas->GetDCHandle(), viewInfo->Bounds, brush);
            else if (viewInfo->HasInplaceClientExtent)
              FillRectExcept(canvas, viewInfo->Bounds, viewInfo->BorderRect, brush);
          } else if (eraseBackground) {
            FillRectWithBrush(canvas->GetDCHandle(), viewInfo->BorderRect, brush);
          }
        }
      }
    }
  } catch (...) {
    if (excludeButtons) canvas->RestoreDC();
    throw;
  }
  // The clip area still excludes the buttons, so it has to be restored before they are painted, or
  // nothing of them would appear.
  if (excludeButtons) canvas->RestoreDC();
  // The flag stops recursion. Painting a button can ask for the editor's background again, as mode
  // 1 of DrawBackgroundByMode does, and that nested call must not start on the buttons once more.
  // The flag is also cleared on an exception; otherwise the buttons would stay unpainted from then
  // on.
  if (viewInfo->PaintingButtons || (viewInfo->Edit && viewInfo->Edit->IsChildItemDC(canvas->GetDCHandle()))) return;
  viewInfo->PaintingButtons = true;
  try {
    for (Integer i = 0; i < viewInfo->GetButtonCount(); ++i) viewInfo->PaintButton(canvas, i);
  } catch (...) {
    viewInfo->PaintingButtons = false;
    throw;
  }
  viewInfo->PaintingButtons = false;
}

// Splits the area in two: the theme draws the frame around content, and the brush fills content
// itself. The value of comboState selects how content is found. In place or without a border no
// theme is used, and the brush covers the whole bounds.
void TcxCustomEditViewInfo::DrawNativeEditBackground(TcxCanvas* canvas, Boolean eraseBackground, HBRUSH brush,
                                                     Integer comboState) {
  TRect content = Bounds;
  const Boolean themed = !InplaceView && EditBorderStyle != ebsNone;
  if (themed) {
    const Boolean composition = IsDesktopCompositionEnabled();
    TdxThemedObjectKind kind = totEdit;
    Integer part = 1;
    TRect drawRect = Bounds;
    if (composition) {
      if (comboState == 2) {
        kind = totButton;
        drawRect = GetInflatedRect(Bounds, 1, 1);
      } else {
        part = 6;
      }
    }
    const TdxTheme theme = GetThemeHandle(kind);
    if (comboState == 0) {
      if (composition) {
        // With desktop composition the content is the bounds less 2 pixels on each side, so
        // {0,0,100,20} gives {2,2,98,18}. Without it the theme is asked for its content rectangle,
        // and if there is no theme the full bounds remain.
        content = GetInflatedRect(drawRect, -2, -2);
      } else if (theme) {
        GetThemeBackgroundContentRect(theme, canvas->GetDCHandle(), part, NativeState, drawRect, content);
      }
    } else if (comboState == 1) {
      content = GetInflatedRect(drawRect, -3, -3);
      --content.Right;
    } else {
      content = composition ? TRect{} : ClientRect;
    }
    if (theme) {
      canvas->PushClipRegion();
      // Excluding the content keeps the theme from painting where the brush fills afterwards, so
      // no pixel there is drawn twice. Where the theme is partly transparent the parent's
      // background goes down first, under the theme's frame.
      if (!orv::IsEmptyRect(content)) canvas->ExcludeFromClip(content);
      if (IsThemeBackgroundPartiallyTransparent(theme, part, NativeState) && Edit)
        DrawParentBackground(Edit, canvas, drawRect);
      DrawThemeBackground(theme, canvas->GetDCHandle(), part, NativeState, drawRect, nullptr);
      canvas->PopClipRegion();
    }
  }
  if (IsTransparentView) return;
  // Without erasing, only the gap between content and the border rectangle is filled, which leaves
  // the text area as it is.
  if (!eraseBackground && themed) {
    if (comboState != 2) FillRectExcept(canvas, content, BorderRect, brush);
  } else {
    FillRectWithBrush(canvas->GetDCHandle(), content, brush);
  }
}

// ---- Buttons ------------------------------------------------------------------------------------

void TcxCustomEditViewInfo::PaintButton(TcxCanvas* canvas, Integer index) {
  TcxEditButtonViewInfo* button = GetButton(index);
  // The colour is refreshed at each painting, since a transparent button draws its face with it
  // and the editor's colour may have changed after the layout.
  button->BackgroundColor = BackgroundColor;
  if (orv::IsEmptyRect(button->VisibleBounds)) return;
  // Clipping costs a saved device context, so it is set up only for a button that reaches beyond
  // the border rectangle. The same flag decides whether the context is restored, on the normal way
  // out as well as after an exception.
  const Boolean clip = button->Bounds.Left < BorderRect.Left || button->Bounds.Right > BorderRect.Right ||
                       button->Bounds.Top < BorderRect.Top || button->Bounds.Bottom > BorderRect.Bottom;
  if (clip) {
    canvas->SaveDC();
    canvas->IntersectClip(button->VisibleBounds);
  }
  try {
    Boolean handled = false;
    if (ButtonDrawHandler) ButtonDrawHandler(this, canvas, index, handled);
    if (!handled) DrawButton(canvas, index);
  } catch (...) {
    if (clip) canvas->RestoreDC();
    throw;
  }
  if (clip) canvas->RestoreDC();
}

// Draws from the outside in. DrawButtonBorder draws the frame and hands back the two rectangles
// and the colours for the remaining steps; an empty rectangle means that the step is to be
// skipped. The default colours stand if the border step sets none.
void TcxCustomEditViewInfo::DrawButton(TcxCanvas* canvas, Integer index) {
  TcxEditButtonViewInfo* button = GetButton(index);
  TColor faceColor = clBtnFace;
  TColor textColor = clBtnText;
  TRect backgroundRect = button->Bounds;
  TRect contentRect = button->Bounds;
  DrawButtonBorder(canvas, button, backgroundRect, contentRect, faceColor, textColor);
  if (!orv::IsEmptyRect(backgroundRect)) {
    Boolean handled = false;
    if (ButtonBackgroundDrawHandler) ButtonBackgroundDrawHandler(this, canvas, backgroundRect, index, handled);
    if (!handled) {
      if (button->NativePart != 0)
        DrawNativeButtonBackground(canvas, button, backgroundRect);
      else
        DrawButtonBackground(canvas, button, backgroundRect, faceColor);
    }
  }
  if (!orv::IsEmptyRect(contentRect)) {
    // A pressed button without an editor always shifts its content. With an editor the shift has
    // to be allowed by the metrics flag.
    const Boolean pressedOffset = button->State == ebsPressed && (!Edit || (MetricsFlags & 2));
    DrawButtonContent(canvas, button, pressedOffset, faceColor, textColor, contentRect);
  }
}

// If a handler takes over, its rectangles are used as they come back and the colours keep their
// defaults. With a skin no frame is drawn at this point: only colours are chosen, because the skin
// draws the whole button in DrawButtonContent.
void TcxCustomEditViewInfo::DrawButtonBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& backgroundRect,
                                             TRect& contentRect, TColor& faceColor, TColor& textColor) {
  Boolean handled = false;
  if (ButtonBorderDrawHandler)
    ButtonBorderDrawHandler(this, canvas, button->ButtonIndex, backgroundRect, contentRect, handled);
  if (handled) return;
  if (button->NativePart != 0) {
    DrawButtonBorderNative(canvas, button, backgroundRect, contentRect);
    return;
  }
  if (Painter) {
    backgroundRect = contentRect = button->Bounds;
    TColor background = clDefault;
    TColor text = clDefault;
    GetPainterColors(background, text);
    faceColor = background != clDefault ? background : (Edit ? BackgroundColor : (IsEnabled ? clWindow : clBtnFace));
    textColor = text != clDefault ? text : clBtnText;
    return;
  }
  TRect r = button->Bounds;
  TcxEditButtonStyle style = button->Style;
  // A simple button has no relief at rest, so it borrows the flat look while it is hot or pressed.
  if (style == btsSimple && (button->State == ebsPressed || button->State == ebsSelected)) style = btsFlat;
  switch (style) {
    case bts3D: DrawButtonBorder3D(canvas, button, r, faceColor, textColor); break;
    case btsFlat: DrawButtonBorderFlat(canvas, button, r, faceColor, textColor); break;
    case btsSimple: DrawButtonBorderSimple(canvas, button, r, faceColor, textColor); break;
    case btsHotFlat: DrawButtonBorderHotFlat(canvas, button, r, faceColor, textColor); break;
    case btsUltraFlat:
    // Returns at once because it has set the two rectangles itself, with the content smaller than
    // the background. The other styles use one rectangle for both, assigned after the switch.
    case btsOffice11: DrawButtonBorderUltraFlat(canvas, button, backgroundRect, contentRect, faceColor, textColor); return;
    default: break;
  }
  backgroundRect = contentRect = r;
}

namespace {
TColor FaceColorOf(TcxEditButtonViewInfo* button) { return button->Transparent ? button->BackgroundColor : clBtnFace; }
}  // namespace

void TcxCustomEditViewInfo::DrawButtonBorder3D(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& rect,
                                               TColor& faceColor, TColor& textColor) {
  faceColor = FaceColorOf(button);
  textColor = clBtnText;
  // A pressed button swaps the two relief frames for a shadow line with a face-coloured line
  // inside it, which makes it look pushed in while the frame keeps two rings.
  if (button->State == ebsPressed) {
    DrawRectSidesAndShrink(canvas, rect, cxEditSidesAll, clBtnShadow);
    DrawRectSidesAndShrink(canvas, rect, cxEditSidesAll, faceColor);
  } else {
    canvas->DrawTwoColorFrame(rect, cl3DLight, cl3DDkShadow, cxBordersAll);
    rect = GetInflatedRect(rect, -1, -1);
    canvas->DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow, cxBordersAll);
    rect = GetInflatedRect(rect, -1, -1);
  }
}

void TcxCustomEditViewInfo::DrawButtonBorderFlat(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& rect,
                                                 TColor& faceColor, TColor& textColor) {
  faceColor = FaceColorOf(button);
  textColor = clBtnText;
  DrawRectSidesAndShrink(canvas, rect, cxEditSideLeft, faceColor);
  const Boolean pressed = button->State == ebsPressed;
  // Swapping highlight and shadow turns the raised frame into a sunken one. The face-coloured
  // lines at the left and right stay the same in both states.
  canvas->DrawTwoColorFrame(rect, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow,
                            cxBordersAll);
  rect = GetInflatedRect(rect, -1, -1);
  DrawRectSidesAndShrink(canvas, rect, cxEditSideRight, faceColor);
}

void TcxCustomEditViewInfo::DrawButtonBorderSimple(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& rect,
                                                   TColor& faceColor, TColor& textColor) {
  faceColor = FaceColorOf(button);
  textColor = clBtnText;
  // Over a transparent view no frame is drawn, and the face reaches the button's edges.
  if (!IsTransparentView) DrawRectSidesAndShrink(canvas, rect, cxEditSidesAll, button->BackgroundColor);
  DrawRectSidesAndShrink(canvas, rect, cxEditSideLeft | cxEditSideRight, faceColor);
}

void TcxCustomEditViewInfo::DrawButtonBorderHotFlat(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& rect,
                                                    TColor& faceColor, TColor& textColor) {
  const Boolean pressed = button->State == ebsPressed;
  const Boolean hot = button->State == ebsSelected;
  faceColor = GetHotFlatButtonFaceColor(button);
  // The button beside the text gets a full frame. The others leave out the side that faces the
  // text and paint it in the face colour, because the neighbour on that side already draws its
  // line there. Two touching buttons are thus separated by one line, not two.
  if ((button->LeftAlignment && button->IsLastInGroup) || (!button->LeftAlignment && button->IsFirstInGroup)) {
    DrawRectSidesAndShrink(canvas, rect, cxEditSidesAll, clBtnShadow);
  } else {
    const Integer outer = button->LeftAlignment ? cxEditSideLeft : cxEditSideRight;
    const Integer inner = button->LeftAlignment ? cxEditSideRight : cxEditSideLeft;
    DrawRectSidesAndShrink(canvas, rect, cxEditSideTop | cxEditSideBottom | outer, clBtnShadow);
    DrawRectSidesAndShrink(canvas, rect, inner, faceColor);
  }
  // A hot or pressed button gets the window colour as text colour, to stand out from its
  // highlighted face. A hot transparent button has the editor's background as its face, so the
  // shadow colour is used instead.
  textColor = !(pressed || hot) ? clBtnText : (button->Transparent && hot ? clBtnShadow : clWindow);
  DrawRectSidesAndShrink(canvas, rect, cxEditSideLeft | cxEditSideRight, faceColor);
}

void TcxCustomEditViewInfo::DrawButtonBorderUltraFlat(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                      TRect& backgroundRect, TRect& contentRect, TColor& faceColor,
                                                      TColor& textColor) {
  const Boolean office11 = button->Style == btsOffice11;
  const TcxEditButtonState state = button->State;
  // Transparency overrides the state: such a button shows the editor's background even when it is
  // hot or pressed. Disabled buttons look the same in both styles.
  if (button->Transparent)
    faceColor = button->BackgroundColor;
  else if (state == ebsDisabled)
    faceColor = clBtnFace;
  else if (state == ebsNormal)
    faceColor = office11 ? TcxCustomLookAndFeelPainterClass(TcxOffice11LookAndFeelPainter::StaticClass())
                               ->ButtonFaceColor(cxbsNormal)
                         : clBtnFace;
  else
    faceColor = GetUltraFlatButtonColor(state == ebsPressed, office11);
  textColor = clBtnText;
  const TColor highlight = GetHotBorderColor(office11);
  TRect r = button->Bounds;
  // A framed button draws its four sides itself. That applies at rest and when disabled, and also
  // when the editor has no border for a highlighted button to lean on.
  const Boolean framed = state == ebsDisabled || state == ebsNormal ||
                         (!InplaceView && EditBorderStyle == ebsNone) ||
                         (InplaceView && (PaintOptionsSet & cxEditPaintOptionNoExternalBorder) == 0);
  if (framed) {
    if (state == ebsPressed || state == ebsSelected)
      DrawRectSidesAndShrink(canvas, r, cxEditSidesAll, highlight);
    else if (!IsTransparentView)
      DrawRectSidesAndShrink(canvas, r, cxEditSidesAll, button->BackgroundColor);
    else
      r = GetInflatedRect(r, -1, -1);
    backgroundRect = r;
    contentRect = GetInflatedRect(r, -1, -1);
    return;
  }
  // Next to a visible border a highlighted button leaves out the sides that touch it, as the
  // border already draws a line there. A single hot button at the right end is last in its group,
  // so it draws only its left side, and its face runs up to the border.
  Integer sides = 0;
  if (button->LeftAlignment) {
    if (!button->IsFirstInGroup) sides |= cxEditSideLeft;
    if (button->Bounds.Right != BorderRect.Right) sides |= cxEditSideRight;
  } else {
    if (!button->IsLastInGroup) sides |= cxEditSideRight;
    if (button->Bounds.Left != BorderRect.Left) sides |= cxEditSideLeft;
  }
  DrawRectSidesAndShrink(canvas, r, sides, highlight);
  backgroundRect = r;
  contentRect = GetInflatedRect(r, -1, -1);
}

void TcxCustomEditViewInfo::DrawButtonBorderNative(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                   TRect& backgroundRect, TRect& contentRect) {
  backgroundRect = button->Bounds;
  // The custom drawing question is put for button 0, and the answer applies to each button. An
  // empty content rectangle for a combo button makes DrawButton skip the content, because the
  // theme part already includes the arrow.
  if (HasCustomDrawnButton(0)) {
    contentRect = button->Bounds;
  } else if (button->IsComboButton) {
    contentRect = TRect{};
  } else {
    contentRect = button->Bounds;
    if (const TdxTheme theme = GetThemeHandle(totButton))
      GetThemeBackgroundContentRect(theme, canvas->GetDCHandle(), button->NativePart, button->NativeState,
                                    button->Bounds, contentRect);
  }
}

void TcxCustomEditViewInfo::DrawNativeButtonBackground(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                       const TRect& rect) {
  // The theme class must be chosen as in CalculateButtonNativeInfo. Part and state numbers have a
  // meaning only within the class they were worked out for.
  const TdxTheme theme = GetThemeHandle(button->IsComboButton ? totComboBox : totButton);
  if (theme) DrawThemeBackground(theme, canvas->GetDCHandle(), button->NativePart, button->NativeState, rect, nullptr);
}

// The gradient needs an Office 11 button that is enabled, not transparent and not skinned; the
// others get a plain face colour.
void TcxCustomEditViewInfo::DrawButtonBackground(TcxCanvas* canvas, TcxEditButtonViewInfo* button, const TRect& rect,
                                                 TColor faceColor) {
  if (button->Style == btsOffice11 && button->GradientButtonsValue && !button->Transparent &&
      button->State != ebsDisabled && !Painter) {
    // The gradient spans the height of the border rectangle, not of the button face, and is
    // clipped to the face. Buttons in different states therefore line up along one colour run. At
    // rest it is a pixel shorter at both ends: 2 to 22 becomes 3 to 21.
    TRect gradient{rect.Left, BorderRect.Top, rect.Right, BorderRect.Bottom};
    if (button->State == ebsNormal) gradient = TRect{gradient.Left, gradient.Top + 1, gradient.Right, gradient.Bottom - 1};
    TColor c1 = Office11ToolbarGradientColor1;
    TColor c2 = Office11ToolbarGradientColor2;
    if (button->State == ebsPressed) {
      c1 = Office11PressedGradientColor1;
      c2 = Office11PressedGradientColor2;
    } else if (button->State == ebsSelected) {
      c1 = Office11HotGradientColor1;
      c2 = Office11HotGradientColor2;
    }
    canvas->SaveDC();
    canvas->IntersectClip(rect);
    DrawGradientRect(canvas->GetDCHandle(), gradient, c1, c2, false);
    canvas->RestoreDC();
    return;
  }
  FillRectWithColor(canvas, rect, faceColor);
}

// Drawing is clipped to the content rectangle, so a caption or a glyph that is too large cannot
// run over the frame. The context is restored on an exception as well, which also undoes the font
// and brush settings.
void TcxCustomEditViewInfo::DrawButtonContent(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                              Boolean pressedOffset, TColor faceColor, TColor textColor,
                                              const TRect& rect) {
  canvas->SaveDC();
  canvas->IntersectClip(rect);
  const Boolean disabled = button->State == ebsDisabled;
  try {
    if (Painter) {
      // The skin draws the whole button with the mark of its kind (ellipsis 3, arrow 1, glyph and
      // text 2); only a glyph or a caption goes on top of its face.
      static constexpr Integer kKinds[] = {3, 1, 2, 2};
      static constexpr TcxButtonState kStates[] = {cxbsDisabled, cxbsNormal, cxbsPressed, cxbsHot};
      Painter->DrawEditButton(canvas, button->Bounds, kKinds[button->Kind], kStates[button->State]);
    }
    switch (button->Kind) {
      case bkEllipsis: {
        if (Painter) break;
        // Three dots with gaps of 2 need 3 * dot + 4 pixels: 10 for dots of 2 and 7 for dots of 1.
        // Dots of 2 start at 0, 4 and 8, so the last one ends at 10. The smaller size keeps narrow
        // buttons of up to 11 pixels readable.
        const Integer dot = button->Bounds.Width() > 11 ? 2 : 1;
        const Integer width = 3 * dot + 4;
        Integer x = rect.Left + (rect.Width() - width) / 2;
        Integer y = rect.Top + (rect.Height() - dot) / 2;
        if (pressedOffset && rect.Width() > width) {
          ++x;
          ++y;
        }
        auto dots = [&](Integer dx, Integer dy, TColor color) {
          for (Integer k = 0; k < 3; ++k) {
            const Integer left = x + dx + k * (dot + 2);
            FillRectWithColor(canvas, TRect{left, y + dy, left + dot, y + dy + dot}, color);
          }
        };
        // The disabled look is an engraving: a highlight copy one pixel to the lower right, then
        // the shadow copy over it. The order matters, as the shadow must lie on top. Arrow and
        // caption below use the same method.
        if (disabled) {
          dots(1, 1, clBtnHighlight);
          dots(0, 0, clBtnShadow);
        } else {
          dots(0, 0, textColor);
        }
        break;
      }
      case bkDown: {
        if (Painter) break;
        TRect r = rect;
        // The arrow is centred on the whole button, not on what the frame left. With a button of
        // 17 and a content of 13, the extra 4 is given back as 2 on each side; an odd pixel goes
        // to the right.
        const Integer extra = button->Bounds.Width() - rect.Width();
        r.Left -= extra / 2;
        r.Right += extra - extra / 2;
        if (InplaceView) {
          const Integer h = r.Height();
          r.Top = button->Bounds.Top + (button->Bounds.Height() - h) / 2;
          r.Bottom = r.Top + h;
        }
        if (pressedOffset) r = GetOffsetRect(r, 1, 1);
        // The standard look's down arrow, whatever look the editor has.
        const TcxCustomLookAndFeelPainterClass painter = TcxStandardLookAndFeelPainter::Class();
        if (disabled) {
          painter->DrawDirectionArrow(canvas, GetOffsetRect(r, 1, 1), adDown, clBtnHighlight);
          painter->DrawDirectionArrow(canvas, r, adDown, clBtnShadow);
        } else {
          painter->DrawDirectionArrow(canvas, r, adDown, textColor);
        }
        break;
      }
      case bkGlyph:
        if (IsGlyphAssigned(button->Glyph)) {
          // A glyph larger than the content is limited to it for centring, so it starts at the top
          // left corner and the clip area cuts off the rest.
          const Integer w = std::min(button->Glyph->GetWidth(), rect.Width());
          const Integer h = std::min(button->Glyph->GetHeight(), rect.Height());
          Integer x = rect.Left + (rect.Width() - w) / 2;
          Integer y = rect.Top + (rect.Height() - h) / 2;
          if (pressedOffset && rect.Width() > w) {
            ++x;
            ++y;
          }
          DrawTransparentGlyph(canvas, x, y, button->Glyph, clNone, !disabled);
        }
        break;
      case bkText: {
        // The background behind the letters must stay visible, so the brush is cleared while the
        // text is drawn and set back afterwards.
        canvas->SetBrushClear(true);
        if (TextFont) canvas->SetFont(TextFont);
        TRect r = GetInflatedRect(rect, -1, InplaceView ? 0 : -1);
        --r.Right;
        static constexpr Integer kAlign[] = {1, 2, 4};
        const Integer flags = 0xA60 | kAlign[button->ContentAlignment];
        if (disabled) {
          TRect shifted = r;
          shifted = GetOffsetRect(shifted, 1, 1);
          canvas->SetFontColor(clBtnHighlight);
          canvas->DrawTextInRect(button->VisibleCaption, shifted, flags);
          canvas->SetFontColor(clBtnShadow);
        } else {
          TColor color = button->TextColor == clDefault ? DefaultTextColor : button->TextColor;
          // A hot flat button that is hot or pressed has a changed face, so the colour chosen with
          // that face overrides even the button's own text colour. In other cases clDefault stands
          // for the editor's text colour.
          if (button->Style == btsHotFlat && (button->State == ebsPressed || button->State == ebsSelected))
            color = textColor;
          canvas->SetFontColor(color);
          if (pressedOffset) r = GetOffsetRect(r, 1, 1);
        }
        canvas->DrawTextInRect(button->VisibleCaption, r, flags);
        canvas->SetBrushClear(false);
        break;
      }
    }
  } catch (...) {
    canvas->RestoreDC();
    throw;
  }
  canvas->RestoreDC();
}
