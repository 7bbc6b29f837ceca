// The text editor's view info and view data: the text's layout, drawing and hint, and the
// sizes and draw values computed from the properties.
#include "components/editors/cxTextEdit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxTextEditInternal.h"
#include "platform/windowing/User.h"

using namespace orv::cxtextedit_internal;

// ==== View info ===============================================================================

void TcxCustomTextEditViewInfo::Assign(TObject* source) {
  inherited::Assign(source);
  if (auto* s = dynamic_cast<TcxCustomTextEditViewInfo*>(source)) {
    IsComboLike = s->IsComboLike;
    SelectionBarShown = s->SelectionBarShown;
    TextFlags = s->TextFlags;
    TextEditingStyle = s->TextEditingStyle;
    PopupIsOpen = s->PopupIsOpen;
    InnerEditShowsText = s->InnerEditShowsText;
    RowLimit = s->RowLimit;
    MarkStart = s->MarkStart;
    MarkLength = s->MarkLength;
    MarkTextColor = s->MarkTextColor;
    MarkBackColor = s->MarkBackColor;
    ShownText = s->ShownText;
    TextArea = s->TextArea;
    // Only what the layout is made from is copied, not the rows. Clearing the flag sends the next
    // paint through PrepareTextLayout, which compares these inputs with those its own kept rows
    // were made from.
    FLayoutPrepared = false;
  }
}

// Moves a finished layout along with the editor, so that a plain move needs no new line breaking.
void TcxCustomTextEditViewInfo::OffsetRects(Integer dx, Integer dy) {
  inherited::OffsetRects(dx, dy);
  TextArea = GetOffsetRect(TextArea, dx, dy);
  if (FLayoutPrepared && FRows) {
    // The kept area moves with the rows, so the comparison in PrepareTextLayout still matches.
    // With dx 5, an area at left 10 and its rows all go to 15. An unprepared layout stays behind,
    // no longer equals the moved TextArea, and is made again.
    FKeptArea = GetOffsetRect(FKeptArea, dx, dy);
    FLayoutRect = GetOffsetRect(FLayoutRect, dx, dy);
    for (Integer i = 0; i < FRowCount; ++i) {
      TextRow& row = GetTextRow(*FRows, i);
      row.Left += dx;
      row.Top += dy;
    }
  }
}

void TcxCustomTextEditViewInfo::DoPaint(TcxCanvas* canvas) {
  // 0 stands for an editor that is not combo-like, 2 for a combo-like one of editing style 2 or
  // higher, 1 for the other combo-like ones.
  const Integer comboState = !IsComboLike ? 0 : (TextEditingStyle >= 2 ? 2 : 1);
  DrawEditBackgroundAndButtons(canvas, this, !(IsBackgroundTransparent() || SelectionBarShown), comboState);
  TRect r = ClientRect;
  if (!InplaceView) {
    if (!IsBackgroundTransparent() && TextEditingStyle != 3 && (NativeState == 0 || SelectionBarShown))
      canvas->DrawBorderLines(r, BackgroundColor, 1, cxBordersAll);
    // The rectangle shrinks by a pixel whether or not the border line was drawn, so the selection
    // bar and focus frame keep their place: a client area of 0,0,100,20 gives 1,1,99,19.
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  // A custom painter replaces both the selection bar's fill and the text; the focus frame below is
  // still drawn over its work.
  if (UsesCustomTextPainter && CustomTextPainter) {
    CustomTextPainter(canvas, r);
  } else {
    if (SelectionBarShown) canvas->FillRect(r, clHighlight);
    // The text is left to the inner control only when that control is visible, shows the text
    // itself and no copy is being painted.
    if (IsPaintingCopy || !InnerControlVisible || !InnerEditShowsText) PaintText(canvas);
  }
  if (!InnerEditShowsText && IsFocused && !InplaceView && !PopupIsOpen) {
    canvas->SetFontColor(SelectionBarShown ? clHighlightText : clBtnText);
    canvas->SetBrushColor(SelectionBarShown ? clHighlight : BackgroundColor);
    // The colours are set on the device context too, because DrawFocusRect is called on the raw
    // handle and not through the canvas.
    SetTextColor(canvas->GetHandle(), ColorToRGB(SelectionBarShown ? clHighlightText : clBtnText));
    SetBkColor(canvas->GetHandle(), ColorToRGB(SelectionBarShown ? clHighlight : BackgroundColor));
    ::DrawFocusRect(canvas->GetHandle(), &r);
  }
}

// Makes the rows that PaintText draws, or takes over those of the last layout when nothing they
// depend on has changed. The canvas must already have the text's font selected, since both the
// comparison and the measuring use it.
void TcxCustomTextEditViewInfo::PrepareTextLayout(TcxCanvas* canvas) {
  if (FLayoutPrepared) return;
  // The rows follow from the text, the area, the flags, the row limit and the canvas's font
  // (its metrics and widths): when all are what they were laid out from, they stand.
  LOGFONT font{};
  // GetObject returns the number of bytes it copied, so any other result means the font could not
  // be read. The structure starts zeroed because it is compared byte by byte below.
  const Boolean fontKnown =
      GetObject(GetCurrentObject(canvas->GetHandle(), OBJ_FONT), Integer(sizeof font), &font) == Integer(sizeof font);
  const Boolean same = FRowsKept && fontKnown && FRows && FKeptText == ShownText && FKeptArea == TextArea &&
                       FKeptFlags == TextFlags && FKeptRowLimit == RowLimit &&
                       std::memcmp(&FKeptFont, &font, sizeof font) == 0;
  // Dropped before the row buffer is overwritten, so that the early return for an empty rectangle
  // cannot leave half-replaced rows marked as reusable.
  FRowsKept = false;
  if (!same) {
    if (!FRows) FRows = std::make_shared<TcxTextRows>();
    CalculateTextParamsForCanvas(canvas, TextFlags, FParams);
    FLayoutRect = PrepareTextRect(TextArea, FParams, 0, 0);
    FRowCount = 0;
    FTruncated = false;
    // FLayoutPrepared stays false here: PaintText draws nothing and the next paint tries again.
    if (orv::IsEmptyRect(FLayoutRect)) return;
    FTruncated = !MakeTextRowsOnCanvas(canvas, ShownText, RowLimit, FLayoutRect, FParams, *FRows, FRowCount);
    ArrangeTextRows(canvas->GetHandle(), FLayoutRect, FParams, *FRows, FRowCount);
  }
  // The mark is not part of the comparison above, so it is clipped on reused rows as well. In a
  // text of 5, a mark from 3 with length 4 is cut to 2; one starting at 5 or later, or below 0,
  // gets length 0.
  const Integer length = Integer(ShownText.size());
  if (MarkStart < 0 || MarkStart >= length) MarkLength = 0;
  if (MarkLength > 0 && MarkStart + MarkLength > length) MarkLength = length - MarkStart;
  FLayoutPrepared = true;
  // Without a readable font a later call would have nothing to compare, so the rows then serve
  // only until the layout is next invalidated.
  if (fontKnown) {
    FRowsKept = true;
    FKeptText = ShownText;
    FKeptArea = TextArea;
    FKeptFlags = TextFlags;
    FKeptRowLimit = RowLimit;
    FKeptFont = font;
  }
}

void TcxCustomTextEditViewInfo::PaintText(TcxCanvas* canvas) {
  if (ShownText.empty()) return;
  if (TextFont) canvas->SetFont(TextFont);
  canvas->SetFontColor(SelectionBarShown ? clHighlightText : DefaultTextColor);
  // The font has to be in place before the layout, which reads it back from the device context and
  // measures with it.
  PrepareCanvasFont(canvas);
  PrepareTextLayout(canvas);
  if (!FLayoutPrepared || FRowCount == 0) return;
  // Background mode and text colour are changed only between SaveDC and RestoreDC. The early
  // returns come before this point, so the pair stays balanced.
  const Integer saved = SaveDC(canvas->GetHandle());
  SetBkMode(canvas->GetHandle(), TRANSPARENT);
  SetTextColor(canvas->GetHandle(), ColorToRGB(SelectionBarShown ? clHighlightText : DefaultTextColor));
  DrawTextRows(canvas->GetHandle(), FLayoutRect, FParams, *FRows, FRowCount, MarkStart, MarkLength, MarkBackColor,
               MarkTextColor, FTruncated);
  RestoreDC(canvas->GetHandle(), saved);
}

// Offers the whole text as a hint when it does not fit where it is shown. The point is taken
// relative to the top left of Bounds; an empty textRect on entry means the text area.
Boolean TcxCustomTextEditViewInfo::GetHint(TcxCanvas* canvas, const TPoint& point, TRect& textRect,
                                           Boolean& isMultiLine, AnsiString& text, TRect& hintWindowRect) {
  TRect area = orv::IsEmptyRect(textRect) ? TextArea : textRect;
  area = GetOffsetRect(area, -Bounds.Left, -Bounds.Top);
  const TRect bounds = GetOffsetRect(Bounds, -Bounds.Left, -Bounds.Top);
  TRect clipped{};
  IntersectRects(clipped, area, bounds);
  if (!ShownText.empty() && IsPointInRect(clipped, point)) {
    TRect measured = clipped;
    if (TextFont) canvas->SetFont(TextFont);
    // This call only measures: the calculation flag makes it resize the rectangle instead of
    // drawing. If the visible part ends at 80 and the text at 95, the text is cut off and the hint
    // is given.
    DrawFormattedText(canvas, ShownText, measured, (TextFlags & ~Cardinal(0x230)) | TextFlagCalcRect);
    if (measured.Bottom > clipped.Bottom || measured.Right > clipped.Right) {
      text = ShownText;
      isMultiLine = (TextFlags & TextFlagWordBreak) && !(TextFlags & TextFlagSingleLine);
      textRect = GetOffsetRect(TextArea, Bounds.Left, Bounds.Top);
      hintWindowRect = textRect;
      return true;
    }
  }
  return inherited::GetHint(canvas, point, textRect, isMultiLine, text, hintWindowRect);
}

// ==== View data ===============================================================================

Boolean TcxCustomTextEditViewData::InnerEditDisplaysText() {
  // The cast gives null for a missing editor or one of another kind. The answer is then false,
  // which makes DoPaint draw the text itself.
  auto* edit = dynamic_cast<TcxCustomTextEdit*>(Edit);
  return edit && edit->InnerEditDisplaysText();
}

Cardinal TcxCustomTextEditViewData::GetDrawTextFlags() {
  // Both tables are indexed directly by the alignment values, so their entries must stay in the
  // order of the enumerations.
  static constexpr Cardinal kHorz[] = {TextFlagLeft, TextFlagRight, TextFlagCenterHorz};
  static constexpr Cardinal kVert[] = {TextFlagTop, TextFlagBottom, TextFlagCenterVert};
  return kHorz[HorzAlignment] | kVert[VertAlignment] | 0xC0200;
}

TRect TcxCustomTextEditViewData::GetTextAreaMargins() {
  TRect r = GetTextOffsets();
  const Integer style = TextProperties()->GetEditingStyle();
  // One pixel moves from the bottom margin to the top one, so the text sits lower at the same
  // height: margins of 2 and 2 become 3 and 1. The side the text is aligned to gets an extra
  // pixel.
  if (!IsInplace && (style == 2 || style == 3)) {
    ++r.Top;
    --r.Bottom;
    if (HorzAlignment == taRightJustify)
      ++r.Right;
    else
      ++r.Left;
  }
  return r;
}

void TcxCustomTextEditViewData::CalculateButtonNativeInfo(TcxEditButtonViewInfo* button) {
  // The inherited calculation runs first so that it cannot undo the state forced below. A button
  // in state 4 keeps it.
  inherited::CalculateButtonNativeInfo(button);
  // Under desktop composition a stand-alone list-only editor is drawn as one themed box whose
  // button shows no state of its own.
  if (UsesNativeStyleFlag && IsDesktopCompositionEnabled() && !IsInplace && TextProperties()->GetEditingStyle() == 2 &&
      button->NativeStyle && button->NativeState != 4)
    button->NativeState = 1;
}

TRect TcxCustomTextEditViewData::GetContentExtent(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo) {
  TRect e = inherited::GetContentExtent(canvas, viewInfo);
  // A themed combo-like box keeps a pixel between its text and its button.
  if (!IsInplace && IsComboBoxStyle() && UsesNativeStyle(Style->GetLookAndFeel())) ++e.Right;
  return e;
}

void TcxCustomTextEditViewData::InitializeFromProperties() {
  inherited::InitializeFromProperties();
  // When this is set, EditValueToDrawText takes the value's plain text and does not ask the
  // properties to convert it.
  UsesDataDisplayText = Properties->HasDataDisplayFormat();
}

void TcxCustomTextEditViewData::EditValueToDrawText(const Variant& value, AnsiString& text) {
  TcxCustomTextEditProperties* properties = TextProperties();
  text.clear();
  // The conversion may throw for a value the properties cannot handle; catching it here keeps one
  // bad value from stopping the drawing.
  try {
    if (UsesDataDisplayText || TextEditShowsStringAsIs(properties, value)) {
      text = TextEditPlainText(value);
    } else if (properties->AcceptsEditValueFocused(value, IsFocusedView)) {
      Variant display;
      properties->EditValueToDisplayValue(value, display, IsFocusedView);
      text = TextEditPlainText(display);
    } else {
      // A value the properties do not accept is shown unconverted, as its plain text.
      text = TextEditPlainText(value);
    }
  } catch (const Exception&) {
    // A value that cannot be shown is drawn as no text.
    text.clear();
  }
  // Standing after the try block, this applies to the text of every path, the unconverted ones
  // included.
  properties->ApplyEchoModeAndCharCase(text);
}

void TcxCustomTextEditViewData::DisplayValueToDrawValue(const Variant& displayValue,
                                                        TcxCustomTextEditViewInfo* viewInfo) {
  // The value is already a display value, so only echo mode and character case remain to be
  // applied.
  AnsiString text = TextEditPlainText(displayValue);
  TextProperties()->ApplyEchoModeAndCharCase(text);
  viewInfo->ShownText = text;
  viewInfo->InvalidateTextLayout();
}

// Settles the flags PrepareTextLayout works with. It measures ShownText inside TextArea, so both
// must be set before the call.
void TcxCustomTextEditViewData::CalculateTextLayout(TcxCanvas* canvas, TcxCustomTextEditViewInfo* viewInfo) {
  viewInfo->TextFlags = GetDrawTextFlags();
  if (!TextProperties()->IsMultiLine() && (Properties->GetCapabilities() & 2) && (PaintFlags & 2) &&
      viewInfo->TextFont) {
    // Several rows of a single-line text in a tall cell.
    TextLayoutParams params;
    canvas->SetFont(viewInfo->TextFont);
    CalculateTextParamsForCanvas(canvas, viewInfo->TextFlags, params);
    // At least 1, because the next step divides by it.
    const Integer rowHeight = std::max<Integer>(1, params.RowHeight);
    const Integer areaHeight = viewInfo->TextArea.Bottom - viewInfo->TextArea.Top;
    // The rows that fill the area, rounded up, plus one: a height of 40 with rows of 15 gives 3 +
    // 1 = 4. The limit keeps a long text from being broken further than the decision below needs.
    const Integer rowsAllowed = (areaHeight + rowHeight - 1) / rowHeight + 1;
    TRect measured = viewInfo->TextArea;
    const Integer rows = DrawFormattedText(canvas, viewInfo->ShownText, measured,
                                           ((viewInfo->TextFlags & ~TextFlagSingleLine) | TextFlagWordBreak |
                                            TextFlagEditControl | TextFlagCalcRect | TextFlagReturnRowCount),
                                           nullptr, rowsAllowed);
    // A text that fits in one row keeps its single-line flags. With rows of 15 in a height of 40,
    // two rows (30) fit, while three (45) do not and lose the flag bits cleared here.
    if (rows > 1) {
      viewInfo->TextFlags = (viewInfo->TextFlags & ~TextFlagSingleLine) | TextFlagWordBreak | TextFlagEditControl;
      if (rows * rowHeight > areaHeight) viewInfo->TextFlags &= ~Cardinal(0x230);
    }
  }
  if (viewInfo->PaintOptionsSet & cxEditPaintOptionEndEllipsis) viewInfo->TextFlags |= TextFlagEndEllipsis;
  viewInfo->IsComboLike = IsComboBoxStyle();
}

void TcxCustomTextEditViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                  TcxCustomEditViewInfo* viewInfo, TShiftState shift,
                                                  Integer button, const TPoint& mousePos) {
  // The inherited call comes first, as the steps below build on the client rectangle and font in
  // the view info. The cast after it is unchecked: the caller must pass a text editor's view info.
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  auto* info = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
  info->SelectionBarShown = false;
  info->TextEditingStyle = TextProperties()->GetEditingStyle();
  info->InnerEditShowsText = InnerEditDisplaysText();
  info->PopupIsOpen = Edit && Edit->HasOpenPopup();
  const TRect m = GetTextAreaMargins();
  const TRect c = info->ClientRect;
  info->TextArea = TRect{c.Left + m.Left, c.Top + m.Top, c.Right - m.Right, c.Bottom - m.Bottom};
  if (!info->SelectedView && info->TextFont) {
    canvas->SetFont(info->TextFont);
    const Integer h = canvas->TextHeight("Zg");
    // An area lower than one row grows to the row's height, but not past the client area. From top
    // 3 with h 14 it ends at 17; with h 20 and a client bottom of 18 it ends at 18. The inner
    // maximum prevents a negative height when the top lies below the client area.
    if (info->TextArea.Bottom - info->TextArea.Top < h)
      info->TextArea.Bottom = std::min(info->TextArea.Top + h, std::max(c.Bottom, info->TextArea.Top));
  }
  info->RowLimit = GetLineCountLimit();
  info->InvalidateTextLayout();
  // Last, because it needs the final text area.
  CalculateTextLayout(canvas, info);
}

void TcxCustomTextEditViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value,
                                                 TcxCustomEditViewInfo* viewInfo) {
  auto* info = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
  if (NoValue)
    info->ShownText.clear();
  else
    GetTextForValue(value, info->ShownText);
  info->InvalidateTextLayout();
  // Taken over unchecked; PrepareTextLayout clips the mark to the text.
  info->MarkStart = SelStart;
  info->MarkLength = SelLength;
  if (SelLength == 0) return;
  // A colour left at clDefault is derived from the other one, and with both at the default the
  // system's highlight colours are used.
  if (SelBackgroundColor == clDefault) {
    if (SelTextColor != clDefault) {
      info->MarkTextColor = SelTextColor;
      // ColorToRGB turns a system colour into real colour bits before they are inverted: 0x0000FF
      // gives 0xFFFF00.
      info->MarkBackColor = TColor(ColorToRGB(SelTextColor) ^ 0xFFFFFF);
    } else if (Style->GetColor() == clHighlight) {
      // On an editor whose own colour is clHighlight a mark of that colour would not show, so it
      // is drawn white on black.
      info->MarkBackColor = TColor(0);
      info->MarkTextColor = TColor(0xFFFFFF);
    } else {
      info->MarkBackColor = clHighlight;
      info->MarkTextColor = clHighlightText;
    }
  } else {
    info->MarkBackColor = SelBackgroundColor;
    info->MarkTextColor = SelTextColor != clDefault ? SelTextColor : TColor(ColorToRGB(SelBackgroundColor) ^ 0xFFFFFF);
  }
}

void TcxCustomTextEditViewData::CalculateContentSize(TcxCanvas* canvas, const Variant& value, TSize& size,
                                                     const TcxEditSizeProperties& sizeLimits) {
  inherited::CalculateContentSize(canvas, value, size, sizeLimits);
  AnsiString text;
  GetTextForValue(value, text);
  // The row count of 0 leaves the height to the size limits and the text.
  CalculateTextContentSize(canvas, text, size, true, 0, sizeLimits, GetDrawTextFlags());
}

// Measures the text for one of three requests: free width (a negative Width), fixed width with a
// given number of rows, or fixed width with the rows counted. addExtents matters only for the free
// width; the extents' height is added in all three unless the height is 0.
void TcxCustomTextEditViewData::CalculateTextContentSize(TcxCanvas* canvas, const AnsiString& text, TSize& size,
                                                         Boolean addExtents, Integer rowCount,
                                                         const TcxEditSizeProperties& sizeLimits, Cardinal flags) {
  canvas->SetFont(Style->GetVisibleFont());
  const TSize extents = GetContentExtents();
  const Integer rowHeight = canvas->TextHeight("Zg");
  const Integer style = TextProperties()->GetEditingStyle();
  const Boolean alignmentApplies =
      (style == 2 || style == 3) && (IsInplace || !IsComboBoxStyle() || !UsesNativeStyleFlag);
  if (sizeLimits.Width < 0) {
    // The second condition is the one under which CalculateTextLayout may spread a single-line
    // text over several rows.
    const Boolean rowsPath = !(flags & TextFlagSingleLine) || ((PaintFlags & 2) && (Properties->GetCapabilities() & 2));
    if (rowsPath) {
      // Half the largest integer is practically unlimited, yet leaves room for adding to the
      // coordinates without overflow.
      TRect r{0, 0, orv::kMaxInt / 2, orv::kMaxInt / 2};
      const Integer limit = rowCount > 0 ? rowCount : sizeLimits.MaxLineCount;
      DrawFormattedText(canvas, text, r,
                        (flags & ~TextFlagSingleLine) | TextFlagWordBreak | TextFlagEditControl | TextFlagCalcRect,
                        nullptr, limit);
      size.cx = text.empty() ? 0 : r.Right - r.Left;
      size.cy = rowCount > 0 ? rowHeight * rowCount : rowHeight;
    } else {
      size.cy = rowHeight;
      size.cx = text.empty() ? 0 : canvas->TextWidth(text);
    }
    if (alignmentApplies) ++size.cx;
    if (addExtents) size.cx += extents.cx;
  } else if (rowCount > 0) {
    size.cx = sizeLimits.Width;
    size.cy = rowCount * rowHeight;
  } else {
    const Integer w = sizeLimits.Width;
    // The width left for the text. A stand-alone editor gets w, or w - 1 where the alignment pixel
    // applies; an in-place one gets w - 2 or w - 3.
    const Integer c = w + (IsInplace ? 0 : 2) + (alignmentApplies ? 0 : 1) - 3;
    if (c > 0) {
      size.cx = w;
      if (!text.empty()) {
        // Counted with the row breaking the cell is painted with (between words), not with the
        // rectangle calculation, which breaks whole lines at any character: the height must
        // hold the rows that will be drawn. The row limit of the size request (one row for an
        // auto-sized single-line editor, a grid's line count for its cells) caps the count.
        TextLayoutParams params;
        CalculateTextParamsForCanvas(
            canvas, (flags & ~Cardinal(TextFlagSingleLine | 0x30)) | 0x4100 | TextFlagReturnRowCount, params);
        TcxTextRows textRows;
        Integer rows = 0;
        MakeTextRowsOnCanvas(canvas, text, std::max<Integer>(0, sizeLimits.MaxLineCount),
                             TRect{0, 0, c, orv::kMaxInt / 2}, params, textRows, rows);
        if (sizeLimits.MaxLineCount > 0) rows = std::min(rows, sizeLimits.MaxLineCount);
        // At least one row is reserved: 3 rows under a limit of 2, each 15 high, give 30.
        size.cy = std::max<Integer>(1, rows) * rowHeight;
      } else {
        size.cy = (PaintFlags & 1) ? 0 : rowHeight;
      }
    } else {
      size.cx = 0;
      // No room for any text: the width is 0, but a row's height remains unless the text is empty
      // and the paint flag allows an empty cell to collapse.
      size.cy = ((PaintFlags & 1) && text.empty()) ? 0 : rowHeight;
    }
  }
  // A height of 0 stays 0, so a collapsed cell does not get the extents' height back.
  if (size.cy > 0) size.cy += extents.cy;
}
