/*
 * Builds the base of the window in which a manager's toolbars, categories and commands are
 * customized, with the run-time selection behind it and the painters of its rows.
 * ShowCustomizationForm makes the form through a factory and keeps it in gActiveForm, one at a
 * time. The lists are filled from the manager; a click passes through SyncSelectionToDesigner to
 * the manager's selection, whose change notice comes back through SelectionChanged to the other
 * lists. At run time a selection controller serves as the manager's designer. AttachLists needs
 * the painter, so the painter is made first. Showing the form disables the managers' windows;
 * hiding or destroying it enables them again.
 */
#include "components/bars/dxBarCustomCustomizationForm.h"

#include <algorithm>

#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarPopupMenuEd.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxContainer.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

// ==== Run-time selection ======================================================================

TdxBarRunTimeSelectionController::TdxBarRunTimeSelectionController(TdxBarManager* manager)
    : FManager(manager), FSelection(new TcxComponentList) {}

TdxBarRunTimeSelectionController::~TdxBarRunTimeSelectionController() { orv::Free(FSelection); }

Integer TdxBarRunTimeSelectionController::GetCount() const { return FSelection->GetCount(); }

TComponent* TdxBarRunTimeSelectionController::GetSelected(Integer index) const {
  return static_cast<TComponent*>(FSelection->Get(index));
}

// Adds to what the list already holds; it is not cleared first, so a caller that wants only this
// selection passes an empty list.
void TdxBarRunTimeSelectionController::FillSelection(TList* list) {
  for (Integer i = 0; i < FSelection->GetCount(); ++i) list->Add(FSelection->Get(i));
}

namespace {
// A link stands for its item in the run-time selection.
TComponent* SelectableComponent(TPersistent* object) {
  if (auto* link = dynamic_cast<TdxBarItemLink*>(object)) return link->GetItem();
  // Null, or an object that is neither a link nor a component, gives nil here, and the callers
  // then skip it.
  return dynamic_cast<TComponent*>(object);
}

// An object that enters or leaves the selection redraws through its own notice (an item also
// lets the design controller forget a last selected link of it that left).
void TellSelectionChanged(TComponent* component) {
  // The cast is a cross cast to an interface: a component that does not implement it is passed
  // over without a notice.
  if (auto* selectable = dynamic_cast<IdxBarSelectableItem*>(component)) selectable->SelectionChanged();
}
}  // namespace

Integer TdxBarRunTimeSelectionController::GetSelectionState(TPersistent* object) {
  return IsSelectedObject(object) ? 1 : 0;
}

// Since a link is replaced by its item, every link of a selected item answers true, not just the
// one that was clicked.
Boolean TdxBarRunTimeSelectionController::IsSelectedObject(TPersistent* object) {
  TComponent* component = SelectableComponent(object);
  return component && FSelection->IndexOf(component) >= 0;
}

// Operations 0 and 2 do the same here, and other values are ignored. Select lets the new object
// push out the one of its kind, so there is no adding to or toggling of a selection at run time.
void TdxBarRunTimeSelectionController::ChangeSelection(TPersistent* object, Integer operation) {
  if (operation != 0 && operation != 2) return;
  if (TComponent* component = SelectableComponent(object)) Select(component);
}

// Goes through Select for each object, so the limit of one per kind holds here too: a list with
// the items A and B ends with B alone selected, A having given way to it. An empty list changes
// nothing and sends no notice.
void TdxBarRunTimeSelectionController::ReplaceSelection(TList* list) {
  // The objects are selected in turn with the notice held back: the form hears of the whole
  // change once.
  const TNotifyEvent notify = FOnSelectionChanged;
  // Select fires this event itself, so it is emptied during the loop; otherwise a list of three
  // new objects would bring three notices and three refreshes of the form.
  FOnSelectionChanged = TNotifyEvent();
  Boolean changed = false;
  try {
    // Select stands left of the "or" on purpose: the other way round it would no longer be called
    // once one object had changed the selection.
    for (Integer i = 0; i < list->GetCount(); ++i)
      if (TComponent* component = SelectableComponent(static_cast<TPersistent*>(list->Get(i))))
        changed = Select(component) || changed;
  } catch (...) {
    // The handler goes back before the exception travels on; otherwise the form would hear of no
    // later selection.
    FOnSelectionChanged = notify;
    throw;
  }
  FOnSelectionChanged = notify;
  if (changed) FireNotifyEvent(this, FOnSelectionChanged);
}

// Returns whether the selection changed. An object already selected returns false with no notice,
// which also ends the echo when a list reports back what it has just been told to show.
Boolean TdxBarRunTimeSelectionController::Select(TComponent* component) {
  if (FSelection->IndexOf(component) >= 0) return false;
  // One bar and one item at most: the selected one of the same kind gives way.
  const Boolean bar = dynamic_cast<TdxBar*>(component) != nullptr;
  // Runs from the end because Delete moves the later entries down one place. Selecting a bar
  // leaves a selected item alone, so a bar and an item can be selected side by side.
  for (Integer i = FSelection->GetCount() - 1; i >= 0; --i) {
    auto* selected = static_cast<TComponent*>(FSelection->Get(i));
    const Boolean sameKind = bar ? dynamic_cast<TdxBar*>(selected) != nullptr : dynamic_cast<TdxBarItem*>(selected) != nullptr;
    if (!sameKind) continue;
    // The entry leaves the list before its object is told, so an object that asks for its
    // selection state while it redraws already gets the new answer.
    FSelection->Delete(i);
    TellSelectionChanged(selected);
  }
  FSelection->Add(component);
  TellSelectionChanged(component);
  // Sent last, when the old object is out and the new one is in, so the handler reads the finished
  // selection.
  FireNotifyEvent(this, FOnSelectionChanged);
  return true;
}

// ==== Painters ================================================================================

namespace {
// Leaves the canvas with a solid brush of this colour. Steps that frame with the current brush can
// pick that up, so the order of the calls matters.
void FillRectColor(TCanvas* canvas, const TRect& rect, TColor color) {
  canvas->GetBrush()->SetColor(color);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->FillRect(rect);
}

// One line of text, centred vertically and written without a background. Ampersands are drawn as
// they stand (DT_NOPREFIX), so a caller that wants none strips them first. DT_NOCLIP lets long
// text run past the rectangle.
void DrawRowText(TCanvas* canvas, const TRect& rect, const AnsiString& text, TColor color) {
  canvas->GetBrush()->SetStyle(bsClear);
  canvas->GetFont()->SetColor(color);
  RECT r = rect;
  DrawText(canvas->GetHandle(), text.c_str(), Integer(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
  // Solid again, since a fill or a frame drawn after the text with a clear brush would not show.
  canvas->GetBrush()->SetStyle(bsSolid);
}

Boolean IsDropDownButton(TdxBarItem* item) {
  // A nil item, or one that is no button, simply answers false.
  auto* button = dynamic_cast<TdxBarButton*>(item);
  return button && button->GetButtonStyle() == bsDropDown;
}

// A glyph of its own (a bitmap that is not empty) or an image from the manager's list.
Boolean EntryHasGlyph(TdxBarItem* item) {
  // A bitmap object may exist and still be empty, so its presence alone does not count as a glyph.
  TBitmap* glyph = item->GetGlyph();
  return (glyph && !glyph->GetEmpty()) || item->HasImage();
}

// A container item whose generated links stand in place of its own link in a menu: its entry
// shows the caption in parentheses and no submenu arrow.
Boolean IsInlineContainer(TdxBarItem* item) {
  auto* container = dynamic_cast<TCustomdxBarContainerItem*>(item);
  return container && container->HidesOwnLink();
}

// Edits and combos draw their entry as a caption and a box.
Boolean IsEditEntryItem(TdxBarItem* item) { return dynamic_cast<TdxCustomBarEdit*>(item) != nullptr; }

// Two cases show an arrow: a button with a drop-down part, and a submenu item unless its links
// stand in its place.
Boolean EntryHasArrow(TdxBarItem* item) {
  if (IsDropDownButton(item)) return true;
  return dynamic_cast<TCustomdxBarSubItem*>(item) && !IsInlineContainer(item);
}

// The item's glyph centred in the strip: its bitmap when it has one, else the image ImageIndex
// picks from the manager's list (at that list's image size), over `brush` (none: over what the
// strip shows).
void DrawEntryGlyphImage(TCanvas* canvas, const TRect& strip, TdxBarItem* item, HBRUSH brush) {
  TBitmap* glyph = item->GetGlyph();
  // An empty bitmap is dropped here so that the image list gets its turn below; with neither of
  // them nothing is drawn.
  if (glyph && glyph->GetEmpty()) glyph = nullptr;
  TCustomImageList* images = item->GetImages();
  TSize size{0, 0};
  if (glyph)
    size = TSize{glyph->GetWidth(), glyph->GetHeight()};
  else if (images)
    size = TSize{images->GetWidth(), images->GetHeight()};
  else
    return;
  // Centres by half of what is left over: a 16 pixel glyph in a 22 pixel strip starts 3 pixels in.
  // A glyph larger than the strip gets a negative offset and sticks out evenly: 32 pixels in 22
  // start 5 before the strip.
  const Integer left = strip.Left + (strip.Right - strip.Left - size.cx) / 2;
  const Integer top = strip.Top + (strip.Bottom - strip.Top - size.cy) / 2;
  const TRect glyphRect{left, top, left + size.cx, top + size.cy};
  TdxBarManager* manager = item->GetBarManager();
  // An item without a manager has no image options. The call below then takes the left bottom
  // pixel as transparent, does not smooth and passes clNone as the background of the image list.
  TdxBarImageOptions* options = manager ? manager->GetImageOptions() : nullptr;
  TdxBarGlyphLookFlags flags;
  DrawBarGlyph(canvas->GetHandle(), brush, glyphRect, !options || options->GetUseLeftBottomPixelAsTransparent(),
               options && options->GetSmoothGlyphs(), flags, options ? options->GetImageListBkColor() : clNone,
               item->GetImageIndex(), images, glyph, glyphRect);
}
}  // namespace

// Splits a row into a square strip for the glyph, the text 5 pixels after it and the part of a
// drop-down button. For a button with a drop-down in a row 200 wide and 22 high the strip is 0 to
// 22, the text 27 to 187 and the arrow part 187 to 200. For other items the text runs to 200 and
// the arrow rectangle is empty, but its right edge still places the submenu arrow.
void TdxBarCustomizationFormPainter::CalcEntryRects(TdxBarItem* item, const TRect& rect, TRect& arrowRect,
                                                    TRect& textRect, TRect& stripRect) {
  const Integer height = rect.Bottom - rect.Top;
  stripRect = TRect{rect.Left, rect.Top, rect.Left + height, rect.Bottom};
  textRect = TRect{stripRect.Right + 5, rect.Top, rect.Right, rect.Bottom};
  if (IsDropDownButton(item)) textRect.Right -= 13;
  arrowRect = TRect{textRect.Right, rect.Top, rect.Right, rect.Bottom};
}

// Selected, the part is a raised box; otherwise a groove on its left side parts it from the text.
// For a part from 187 to 200 the selected fill covers 188 to 199, while the unselected one starts
// the groove at 186 and the fill at 189.
void TdxBarCustomizationFormPainter::DrawDropDownPart(TCanvas* canvas, TRect rect, Boolean selected,
                                                      TdxBarItem* item) {
  if (selected) {
    RECT r = rect;
    DrawEdge(canvas->GetHandle(), &r, BDR_RAISEDINNER, BF_RECT);
    rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  } else {
    RECT r{rect.Left - 1, rect.Top, rect.Right, rect.Bottom};
    DrawEdge(canvas->GetHandle(), &r, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_LEFT);
    rect.Left += 2;
  }
  // Filled with the unselected background in both cases, so the part stands out from a highlighted
  // row.
  FillRectColor(canvas, rect, GetBackgroundColor(false, item));
}

// Paints from large to small: the row, the strip over it, then the drop-down part over the right
// end. Another order would cover the smaller areas again.
void TdxBarCustomizationFormPainter::DrawEntryBackground(TCanvas* canvas, TdxBarItem* item, Boolean selected,
                                                         const TRect& arrowRect, const TRect& stripRect,
                                                         const TRect& rect) {
  FillRectColor(canvas, rect, GetBackgroundColor(selected, item));
  // In a selected row with a glyph the strip keeps its unselected colour, and the raised frame of
  // DrawEntryGlyph marks the selection there. Without a glyph the strip is highlighted with the
  // rest of the row.
  FillRectColor(canvas, stripRect, GetStripColor(selected && !EntryHasGlyph(item), item));
  if (IsDropDownButton(item)) DrawDropDownPart(canvas, arrowRect, selected, item);
}

// Draws the raised frame first, then the glyph. With no brush passed, the glyph lies over the
// strip colour that DrawEntryBackground has already painted.
void TdxBarCustomizationFormPainter::DrawEntryGlyph(TCanvas* canvas, const TRect& rect, Boolean selected,
                                                    TdxBarItem* item) {
  if (selected) {
    RECT r = rect;
    DrawEdge(canvas->GetHandle(), &r, BDR_RAISEDINNER, BF_RECT);
  }
  DrawEntryGlyphImage(canvas, rect, item, nullptr);
}

// A small triangle pointing right, with (x, y) as its upper left corner, 6 pixels down and 3
// across: x 191 and y 7 put the tip at (194, 10). Pen and brush take the same colour so that
// outline and inside match.
void TdxBarCustomizationFormPainter::DrawSubMenuArrow(TCanvas* canvas, Integer x, Boolean selected, Integer y) {
  const TColor color = selected && IsWhiteButtonFace() ? clWhite : canvas->GetFont()->GetColor();
  canvas->GetBrush()->SetColor(color);
  canvas->GetPen()->SetColor(color);
  canvas->Polygon({TPoint{x, y}, TPoint{x, y + 6}, TPoint{x + 3, y + 3}});
}

// Draws in layers: backgrounds, glyph, text, arrow. The painters with a look of their own replace
// single steps or add a frame after all of them.
void TdxBarCustomizationFormPainter::DrawButtonEntry(TCanvas* canvas, const TRect& rect, Boolean selected,
                                                     const AnsiString& caption, TdxBarItem* item) {
  TRect arrowRect, textRect, stripRect;
  CalcEntryRects(item, rect, arrowRect, textRect, stripRect);
  DrawEntryBackground(canvas, item, selected, arrowRect, stripRect, rect);
  if (EntryHasGlyph(item)) DrawEntryGlyph(canvas, stripRect, selected, item);
  // The parentheses tell the user that this entry stands for the links it generates and not for a
  // command of that name.
  DrawRowText(canvas, textRect, IsInlineContainer(item) ? "(" + caption + ")" : caption, GetTextColor(selected));
  // Comes after the text because the arrow takes the font colour that DrawRowText has just set;
  // that is why false is passed even for a selected row. The arrow is 7 pixels high and centred:
  // an entry height of 22 gives (22 - 7) / 2 = 7 from the top.
  if (EntryHasArrow(item)) DrawSubMenuArrow(canvas, arrowRect.Right - 9, false, rect.Top + (GetEntryHeight() - 7) / 2);
}

// The box is drawn one pixel inside the given square on all sides. Disabled and checked are
// independent, so a bar that cannot be closed still shows whether it is visible.
void TdxBarCustomizationFormPainter::DrawCheckBox(TCanvas* canvas, TRect rect, Boolean enabled, Boolean checked) {
  RECT r{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  UINT state = DFCS_BUTTONCHECK;
  if (checked) state |= DFCS_CHECKED;
  if (!enabled) state |= DFCS_INACTIVE;
  DrawFrameControl(canvas->GetHandle(), &r, DFC_BUTTON, state);
}

// Puts the colours of a selected row on the canvas, then draws the dotted rectangle. Windows draws
// it by inverting pixels, so drawing it twice at the same place removes it again.
void TdxBarCustomizationFormPainter::DrawFocusRect(TCanvas* canvas, TRect rect, TdxBarItem* item) {
  canvas->GetFont()->SetColor(GetTextColor(true));
  canvas->GetBrush()->SetColor(GetBackgroundColor(true, item));
  canvas->DrawFocusRect(rect);
}

// The item is not used here, and CommandsListBrush passes nil for it to get the plain list
// background. An override has to cope with nil as well.
TColor TdxBarCustomizationFormPainter::GetBackgroundColor(Boolean selected, TdxBarItem* item) {
  return selected ? clHighlight : clBtnFace;
}

TColor TdxBarCustomizationFormPainter::GetTextColor(Boolean selected) { return selected ? clHighlightText : clBtnText; }

// Two pixels further in, so that the dotted line does not fall on the outermost pixels of the row.
void TdxBarCustomizationFormStandardPainter::DrawFocusRect(TCanvas* canvas, TRect rect, TdxBarItem* item) {
  inherited::DrawFocusRect(canvas, TRect{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2}, item);
}

namespace {
// A one pixel frame inside the rectangle; like FillRectColor it leaves its colour in the brush of
// the canvas.
void FrameColor(TCanvas* canvas, const TRect& rect, TColor color) {
  canvas->GetBrush()->SetColor(color);
  canvas->FrameRect(rect);
}
}  // namespace

namespace {
// The colour of the manager's flat selection brush (the one its flat look highlights with).
TColor FlatSelectionColor(TdxBarManager* manager) {
  // The brush belongs to the manager and is only asked for its colour, so it is not deleted here.
  // Without a manager or a brush, or when the brush cannot be read, a mix of system colours takes
  // its place.
  HBRUSH brush = manager ? manager->GetFlatBrush(4) : nullptr;
  LOGBRUSH lb{};
  if (brush && GetObject(brush, sizeof(lb), &lb)) return TColor(lb.lbColor);
  return MixSystemColors(-2, 30, 72);
}
}  // namespace

TColor TdxBarCustomizationFormFlatPainter::GetBackgroundColor(Boolean selected, TdxBarItem* item) {
  return selected ? FlatSelectionColor(GetBarManager()) : clWindow;
}

// On a desktop whose button face is white, selected text takes the button face colour, that is
// white; in all other cases it keeps the normal button text colour.
TColor TdxBarCustomizationFormFlatPainter::GetTextColor(Boolean selected) {
  return selected && IsWhiteButtonFace() ? clBtnFace : clBtnText;
}

// The frame goes on last, because the fills of the base drawing reach to the edge of the row and
// would cover it.
void TdxBarCustomizationFormFlatPainter::DrawButtonEntry(TCanvas* canvas, const TRect& rect, Boolean selected,
                                                         const AnsiString& caption, TdxBarItem* item) {
  inherited::DrawButtonEntry(canvas, rect, selected, caption, item);
  if (selected) FrameColor(canvas, rect, clHighlight);
}

// Unlike the base, the part takes the row's own background, selected or not, and a frame sets it
// apart. It is filled first so that the frame stays on top.
void TdxBarCustomizationFormFlatPainter::DrawDropDownPart(TCanvas* canvas, TRect rect, Boolean selected,
                                                          TdxBarItem* item) {
  FillRectColor(canvas, rect, GetBackgroundColor(selected, item));
  FrameColor(canvas, rect, selected ? clHighlight : clBtnShadow);
}

void TdxBarCustomizationFormFlatPainter::DrawEntryGlyph(TCanvas* canvas, const TRect& rect, Boolean selected,
                                                        TdxBarItem* item) {
  // GDI needs a real colour value, so the system colour is resolved with ColorToRGB. The brush
  // lives just for this one glyph and is deleted right after it.
  HBRUSH brush = CreateSolidBrush(ColorToRGB(GetStripColor(selected, item)));
  DrawEntryGlyphImage(canvas, rect, item, brush);
  DeleteObject(brush);
}

TColor TdxBarCustomizationFormOffice11Painter::GetBackgroundColor(Boolean selected, TdxBarItem* item) {
  return selected ? Office11SelectedColor : Office11MenuBackgroundColor;
}

TColor TdxBarCustomizationFormOffice11Painter::GetTextColor(Boolean selected) {
  return selected && IsWhiteButtonFace() ? clBtnFace : Office11ItemTextColor;
}

// Calls the base drawing by name instead of the inherited one, then lays the selection frame of
// the Office palette over the finished row.
void TdxBarCustomizationFormOffice11Painter::DrawButtonEntry(TCanvas* canvas, const TRect& rect, Boolean selected,
                                                             const AnsiString& caption, TdxBarItem* item) {
  TdxBarCustomizationFormPainter::DrawButtonEntry(canvas, rect, selected, caption, item);
  if (selected) DrawOffice11SelectionFrame(canvas->GetHandle(), rect);
}

// A selected row is one colour across its full width, strip included. The gradient band under the
// glyph is painted only in rows that are not selected.
void TdxBarCustomizationFormOffice11Painter::DrawEntryBackground(TCanvas* canvas, TdxBarItem* item, Boolean selected,
                                                                 const TRect& arrowRect, const TRect& stripRect,
                                                                 const TRect& rect) {
  FillRectColor(canvas, rect, GetBackgroundColor(selected, item));
  if (!selected) FillTwoStageGradient(canvas->GetHandle(), stripRect, Office11MenuBandColor1, Office11MenuBandColor2, true);
  if (IsDropDownButton(item)) DrawDropDownPart(canvas, arrowRect, selected, item);
}

// ---- Entries of edit-like items

namespace {
// Moves all four sides inwards by d: 10, 10, 30, 30 with d 1 becomes 11, 11, 29, 29. A negative d
// widens, which the drop-down buttons use with -1 to reach over their surroundings.
TRect ShrunkRect(const TRect& r, Integer d) { return TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

// The down arrow of a drop-down button, centred in the interior widened by 2 on both sides.
void DrawEntryDownArrow(TCanvas* canvas, const TRect& interior, TColor color) {
  // The size follows the width: an interior of 12 pixels is widened to 16 and gives 16 / 4 = 4.
  // Narrow buttons still get an arrow of size 2.
  const TRect r{interior.Left - 2, interior.Top, interior.Right + 2, interior.Bottom};
  DrawSmallTriangle(canvas->GetHandle(), color, std::max<Integer>(2, (r.Right - r.Left) / 4), true, r);
}

// Uses the current pen, so the caller sets its colour first. LineTo leaves out its end point, so
// the pixel at the bottom coordinate is not drawn, just as with a rectangle.
void VerticalLine(TCanvas* canvas, Integer x, Integer top, Integer bottom) {
  canvas->MoveTo(x, top);
  canvas->LineTo(x, bottom);
}

// False means that no theme is open for this kind of control and nothing was drawn; the callers
// that need a plain look then draw their own.
Boolean DrawThemedPart(TdxThemedObjectKind kind, TCanvas* canvas, Integer part, Integer state, const TRect& rect) {
  const TdxTheme theme = GetThemeHandle(kind);
  if (!theme) return false;
  const RECT r = rect;
  DrawThemeBackground(theme, canvas->GetHandle(), part, state, r, nullptr);
  return true;
}
}  // namespace

// Works from left to right on one shrinking rectangle: the caption step moves the left edge past
// the caption, the frame step takes off the border, and the content step gets what remains. With
// the base steps, a row of 200 by 22 and a caption 40 wide, the caption takes 0 to 47 and the box
// 47 to 200, and the content lies in 49 to 198 across and 2 to 20 down.
void TdxBarCustomizationFormPainter::DrawEditEntry(TCanvas* canvas, const TRect& rect, Boolean selected,
                                                   Boolean withButton, TdxBarItem* item) {
  TRect r = rect;
  DrawEditCaption(canvas, r, selected, item);
  DrawEditFrame(canvas, r, selected, item);
  DrawEditContent(canvas, r, withButton, selected, item);
}

// Measures with the font now selected in the canvas. DrawCaptionArea adds its own margins and
// returns where it ended, which becomes the left edge of the box, so an override with wider
// margins needs no change here.
void TdxBarCustomizationFormPainter::DrawEditCaption(TCanvas* canvas, TRect& rect, Boolean selected,
                                                     TdxBarItem* item) {
  const AnsiString caption = GetPlainCaption(item->GetCaption());
  TRect area{rect.Left, rect.Top, rect.Left + canvas->TextWidth(caption), rect.Bottom};
  rect.Left = DrawCaptionArea(canvas, area, selected, item, caption);
}

// Two frames, each one pixel thick, so the rectangle shrinks by 2 in all. FrameRect uses the brush
// the canvas holds on entry; the steps drawn before therefore decide the colour of these frames.
void TdxBarCustomizationFormPainter::DrawEditFrame(TCanvas* canvas, TRect& rect, Boolean selected,
                                                   TdxBarItem* item) {
  if (selected) {
    RECT r = rect;
    DrawEdge(canvas->GetHandle(), &r, BDR_SUNKENOUTER, BF_RECT);
  } else {
    canvas->FrameRect(rect);
  }
  rect = ShrunkRect(rect, 1);
  canvas->FrameRect(rect);
  rect = ShrunkRect(rect, 1);
}

// The button is cut off at the right end first, then the interior is painted in what is left;
// without a button it gets the full width.
void TdxBarCustomizationFormPainter::DrawEditContent(TCanvas* canvas, TRect rect, Boolean withButton,
                                                     Boolean selected, TdxBarItem* item) {
  if (withButton) {
    const TRect button{rect.Right - GetDropDownButtonWidth(), rect.Top, rect.Right, rect.Bottom};
    DrawDropDownButton(canvas, item, selected, button);
    rect.Right = button.Left;
  }
  DrawEditInterior(canvas, rect, selected, item);
}

// Widens the measured text by 7 pixels, 2 before it and 5 after, and returns the right edge. The
// rectangle is changed in the caller too.
Integer TdxBarCustomizationFormPainter::DrawCaptionArea(TCanvas* canvas, TRect& rect, Boolean selected,
                                                        TdxBarItem* item, const AnsiString& text) {
  rect.Right += 7;
  FillRectColor(canvas, rect, GetBackgroundColor(selected, item));
  DrawRowText(canvas, TRect{rect.Left + 2, rect.Top, rect.Right, rect.Bottom}, text, GetTextColor(selected));
  return rect.Right;
}

// The content of the box is drawn by the item itself. The font colour is set back to the
// unselected one first, because the caption of a selected row has left the highlighted one in the
// canvas.
void TdxBarCustomizationFormPainter::DrawEditInterior(TCanvas* canvas, TRect rect, Boolean selected,
                                                      TdxBarItem* item) {
  canvas->GetFont()->SetColor(GetTextColor(false));
  item->EraseCustomizationEntry(canvas, rect);
}

// Gives up the first column of the button to a line that parts it from the box; VerticalLine draws
// it at rect.Left - 1 with the pen set just before.
void TdxBarCustomizationFormPainter::DrawDropDownButton(TCanvas* canvas, TdxBarItem* item, Boolean selected,
                                                        TRect rect) {
  rect.Left += 1;
  if (selected) {
    RECT r = rect;
    DrawEdge(canvas->GetHandle(), &r, BDR_RAISEDINNER, BF_RECT);
    canvas->GetPen()->SetColor(GetBackgroundColor(true, item));
  } else {
    FrameColor(canvas, rect, clBtnHighlight);
    canvas->GetPen()->SetColor(clBtnHighlight);
  }
  VerticalLine(canvas, rect.Left - 1, rect.Top, rect.Bottom);
  const TRect interior = ShrunkRect(rect, 1);
  // The face stays in the unselected colour even in a selected row, so that the plain button text
  // colour of the arrow remains readable on it.
  FillRectColor(canvas, interior, GetBackgroundColor(false, item));
  DrawEntryDownArrow(canvas, interior, clBtnText);
}

void TdxBarCustomizationFormFlatPainter::DrawDropDownButton(TCanvas* canvas, TdxBarItem* item, Boolean selected,
                                                            TRect rect) {
  rect.Left += 1;
  TRect interior;
  TColor arrow = clBtnText;
  if (selected) {
    // Grows the button by one pixel so that its frame lies on the frame of the box around it: a
    // box ending at 200 has its inside end at 199, and the widened button ends at 200 again.
    // Otherwise two frames would run side by side.
    rect = ShrunkRect(rect, -1);
    FrameHighlightRect(canvas->GetHandle(), rect);
    interior = ShrunkRect(rect, 1);
    FillRectColor(canvas, interior, FlatSelectionColor(GetBarManager()));
    if (IsWhiteButtonFace()) arrow = clHighlightText;
    // Shrunk a second time for the arrow only. Grown by 1 and shrunk by 2 gives the same interior
    // as in the unselected case, so the arrow does not jump or change size on selection.
    interior = ShrunkRect(interior, 1);
  } else {
    FrameColor(canvas, rect, clBtnHighlight);
    canvas->GetPen()->SetColor(clBtnHighlight);
    VerticalLine(canvas, rect.Left - 1, rect.Top, rect.Bottom);
    interior = ShrunkRect(rect, 1);
    FillRectColor(canvas, interior, GetBackgroundColor(false, item));
  }
  DrawEntryDownArrow(canvas, interior, arrow);
}

void TdxBarCustomizationFormFlatPainter::DrawEditFrame(TCanvas* canvas, TRect& rect, Boolean selected,
                                                       TdxBarItem* item) {
  // Leaves the unselected background in the brush of the canvas for whatever is drawn next; the
  // plain border below is drawn with a brush of its own.
  canvas->GetBrush()->SetColor(GetBackgroundColor(false, item));
  if (selected) {
    FrameHighlightRect(canvas->GetHandle(), rect);
  } else {
    RECT r = rect;
    // A brush from GetSysColorBrush belongs to the system and must not be deleted.
    FrameRect(canvas->GetHandle(), &r, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  // This border is one pixel thick, so the inside is one pixel larger on each side than with the
  // base frame.
  rect = ShrunkRect(rect, 1);
}

// Adds 11 pixels to the text, 5 before it and 6 after. The selection frame reaches one pixel
// beyond the caption, onto the column where the frame of the box begins, so that the two share a
// line.
Integer TdxBarCustomizationFormFlatPainter::DrawCaptionArea(TCanvas* canvas, TRect& rect, Boolean selected,
                                                            TdxBarItem* item, const AnsiString& text) {
  rect.Right += 11;
  FillRectColor(canvas, rect, GetBackgroundColor(selected, item));
  if (selected) FrameHighlightRect(canvas->GetHandle(), TRect{rect.Left, rect.Top, rect.Right + 1, rect.Bottom});
  DrawRowText(canvas, TRect{rect.Left + 5, rect.Top, rect.Right, rect.Bottom}, text, GetTextColor(selected));
  return rect.Right;
}

// Office 2003 edits stand in the colour the palette gives edits in menus.
TColor TdxBarCustomizationFormOffice11Painter::GetEditBackColor() { return Office11PopupOwnerColor; }

void TdxBarCustomizationFormOffice11Painter::DrawDropDownPart(TCanvas* canvas, TRect rect, Boolean selected,
                                                              TdxBarItem* item) {
  if (selected)
    DrawOffice11SelectionFrame(canvas->GetHandle(), rect);
  else
    FrameColor(canvas, rect, Office11BorderColor);
  // The frame is drawn first here, so the fill stays one pixel inside it.
  FillRectColor(canvas, ShrunkRect(rect, 1), GetBackgroundColor(selected, item));
}

void TdxBarCustomizationFormOffice11Painter::DrawEntryGlyph(TCanvas* canvas, const TRect& rect, Boolean selected,
                                                            TdxBarItem* item) {
  // Over the strip's gradient.
  DrawEntryGlyphImage(canvas, rect, item, nullptr);
}

// Follows the same geometry as the flat button: selected, it grows by one pixel to lie on the
// frame of the box, and the interior for the arrow ends up the same in both states. Only the
// colours and the frame come from the Office palette.
void TdxBarCustomizationFormOffice11Painter::DrawDropDownButton(TCanvas* canvas, TdxBarItem* item, Boolean selected,
                                                                TRect rect) {
  rect.Left += 1;
  TRect interior;
  TColor arrow = clBtnText;
  if (selected) {
    rect = ShrunkRect(rect, -1);
    DrawOffice11SelectionFrame(canvas->GetHandle(), rect);
    interior = ShrunkRect(rect, 1);
    FillRectColor(canvas, interior, Office11SelectedColor);
    if (IsWhiteButtonFace()) arrow = clHighlightText;
    interior = ShrunkRect(interior, 1);
  } else {
    FrameColor(canvas, rect, clWindow);
    canvas->GetPen()->SetColor(clWindow);
    VerticalLine(canvas, rect.Left - 1, rect.Top, rect.Bottom);
    interior = ShrunkRect(rect, 1);
    FillRectColor(canvas, interior, GetEditBackColor());
  }
  DrawEntryDownArrow(canvas, interior, arrow);
}

// The brush is set to the unselected background first, but FrameColor changes it again in the
// unselected case, so only a selected row can leave that colour behind.
void TdxBarCustomizationFormOffice11Painter::DrawEditFrame(TCanvas* canvas, TRect& rect, Boolean selected,
                                                           TdxBarItem* item) {
  canvas->GetBrush()->SetColor(GetBackgroundColor(false, item));
  if (selected)
    DrawOffice11SelectionFrame(canvas->GetHandle(), rect);
  else
    FrameColor(canvas, rect, Office11BorderColor);
  rect = ShrunkRect(rect, 1);
}

// Leaves room for the glyph band before the caption, so that edits line up with the other
// commands. With a height of 22 and a text of 40, the area is 40 + 22 + 11 = 73 wide and the text
// starts at 27, leaving 6 pixels after it.
Integer TdxBarCustomizationFormOffice11Painter::DrawCaptionArea(TCanvas* canvas, TRect& rect, Boolean selected,
                                                                TdxBarItem* item, const AnsiString& text) {
  const Integer height = rect.Bottom - rect.Top;
  rect.Right += height + 11;
  FillRectColor(canvas, rect, GetBackgroundColor(selected, item));
  if (selected)
    DrawOffice11SelectionFrame(canvas->GetHandle(), rect);
  else
    FillTwoStageGradient(canvas->GetHandle(), TRect{rect.Left, rect.Top, rect.Left + height, rect.Bottom},
                         Office11MenuBandColor1, Office11MenuBandColor2, true);
  DrawRowText(canvas, TRect{rect.Left + height + 5, rect.Top, rect.Right, rect.Bottom}, text, GetTextColor(selected));
  return rect.Right;
}

// ---- The themed look

void TdxBarCustomizationFormXPPainter::DrawDropDownPart(TCanvas* canvas, TRect rect, Boolean selected,
                                                        TdxBarItem* item) {
  // Filled first because a themed part can have see-through pixels; the background then shows
  // there and not what was drawn before.
  FillRectColor(canvas, rect, GetBackgroundColor(false, item));
  if (!DrawThemedPart(totToolBar, canvas, 1, 2, rect)) inherited::DrawDropDownPart(canvas, rect, selected, item);
}

void TdxBarCustomizationFormXPPainter::DrawEntryGlyph(TCanvas* canvas, const TRect& rect, Boolean selected,
                                                      TdxBarItem* item) {
  // Edit entries get no button look behind their glyph. Without a theme this call draws nothing,
  // and the glyph is still drawn below.
  if (selected && !IsEditEntryItem(item)) DrawThemedPart(totToolBar, canvas, 1, 2, rect);
  DrawEntryGlyphImage(canvas, rect, item, nullptr);
}

void TdxBarCustomizationFormXPPainter::DrawDropDownButton(TCanvas* canvas, TdxBarItem* item, Boolean selected,
                                                          TRect rect) {
  // The theme draws the complete button, arrow included; the inherited drawing steps in only when
  // there is no theme.
  if (!DrawThemedPart(totComboBox, canvas, 1, 1, rect)) inherited::DrawDropDownButton(canvas, item, selected, rect);
}

void TdxBarCustomizationFormXPPainter::DrawFocusRect(TCanvas* canvas, TRect rect, TdxBarItem* item) {
  // Keeps the dotted line off the square of the glyph: in a row 22 high the left edge moves by 23.
  // Edit entries and commands without a glyph keep the full width.
  if (!IsEditEntryItem(item) && EntryHasGlyph(item)) rect.Left += rect.Bottom - rect.Top + 1;
  inherited::DrawFocusRect(canvas, rect, item);
}

void TdxBarCustomizationFormXPPainter::DrawEditFrame(TCanvas* canvas, TRect& rect, Boolean selected,
                                                     TdxBarItem* item) {
  // The frame takes the current brush; DrawEditInterior later draws the themed border inside it.
  canvas->FrameRect(rect);
  rect = ShrunkRect(rect, 1);
}

// The content goes one pixel inside the border, then the themed edit is drawn with the content cut
// out of the clipping region, so that only its border shows and the content is not painted over.
void TdxBarCustomizationFormXPPainter::DrawEditInterior(TCanvas* canvas, TRect rect, Boolean selected,
                                                        TdxBarItem* item) {
  const TRect interior = ShrunkRect(rect, 1);
  inherited::DrawEditInterior(canvas, interior, selected, item);
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, interior.Left, interior.Top, interior.Right, interior.Bottom);
  DrawThemedPart(totEdit, canvas, 1, 1, rect);
  // Brings back the old clipping region. Without it, later drawing on this canvas would leave a
  // hole where this content was.
  RestoreDC(dc, saved);
}

// ==== The form base ===========================================================================

namespace {
// The form now shown, or nil. ShowCustomizationForm sets it, and both that function and
// BeforeDestruction clear it, so it does not point to a form that is being destroyed.
TdxBarCustomCustomizationForm* gActiveForm = nullptr;
}  // namespace

// Can be replaced to show a form of another class. With nil here ShowCustomizationForm does
// nothing when asked to show.
TdxBarCustomizationFormFactory dxBarCustomizationFormFactory = CreateBarCustomizationForm;

TdxBarCustomCustomizationForm* GetActiveCustomizationForm() { return gActiveForm; }

// Only the name and the character set are taken over; size and style stay the form's own, so its
// layout does not depend on the manager's font size.
void ApplyManagerFont(TCustomForm* form, TdxBarManager* barManager) {
  if (!form || !barManager) return;
  form->GetFont()->SetName(barManager->GetFont()->GetName());
  form->GetFont()->SetCharset(barManager->GetFont()->GetCharset());
}

void RefreshCustomizationFormStyle() {
  if (gActiveForm) gActiveForm->ApplyManagerStyle();
}

void RefreshCustomizationFormHelpButton() {
  if (gActiveForm) gActiveForm->UpdateHelpButton();
}

void RefreshCustomizationFormOptions() {
  if (gActiveForm) gActiveForm->UpdateOptions();
}

namespace {

// The form that holds a manager: at design time the form it was put on, at run time its main
// or MDI child form.
TCustomForm* ManagerForm(TdxBarManager* manager) {
  return FindBarManagerForm(manager, manager->IsDesigning() ? fsoAnyForm : fsoMainOrChild);
}

// The shown toolbars of the managers other than `manager` paint themselves and their frames
// again: they are dimmed exactly while another manager customizes.
void RepaintOtherManagersToolbars(TdxBarManager* manager) {
  TdxBarManagerList* list = dxBarManagerList();
  // The list of managers may not exist; then there is nothing to repaint.
  if (!list) return;
  for (Integer i = 0; i < list->GetCount(); ++i) {
    TdxBarManager* other = list->GetManager(i);
    if (other == manager) continue;
    for (Integer j = 0; j < other->GetBarCount(); ++j) {
      TCustomdxBarControl* control = other->GetBar(j)->GetControl();
      // A bar may have no control, and a control no window yet; both have nothing on the screen to
      // repaint.
      if (!control || !control->HandleAllocated() || !IsWindowVisible(control->GetHandle())) continue;
      control->UpdateDoubleBuffered();
      InvalidateRect(control->GetHandle(), nullptr, FALSE);
      // InvalidateRect covers the client area only, so the frame is asked for separately. The 1 in
      // place of a region means the whole frame.
      SendMessage(control->GetHandle(), WM_NCPAINT, 1, 0);
    }
  }
}

}  // namespace

// Shows or hides the form of a manager and tells the program through its events. Showing does
// nothing while a form is up, even for another manager. Hiding frees the form only when it belongs
// to this manager, but the hide event and the repaint follow in any case.
void ShowCustomizationForm(TdxBarManager* barManager, Boolean show) {
  if (show) {
    if (gActiveForm || !dxBarCustomizationFormFactory) return;
    // The program hears of it before the form is made, so what its handler changes in the manager
    // is already there when the form reads it.
    FireNotifyEvent(barManager, barManager->GetOnShowCustomizingForm());
    RepaintOtherManagersToolbars(barManager);
    TdxBarCustomCustomizationForm* form = dxBarCustomizationFormFactory(barManager);
    // Set before Show, so that the refresh functions already reach the form during the calls that
    // showing sets off.
    gActiveForm = form;
    form->Show();
    return;
  }
  if (gActiveForm && gActiveForm->GetBarManager() == barManager) {
    TdxBarCustomCustomizationForm* form = gActiveForm;
    // Cleared before Free: destroying the form ends customizing, and a hide that comes back here
    // from there must not free the same form a second time.
    gActiveForm = nullptr;
    form->Free();
  }
  // The submenu editor serves customizing only.
  if (TdxBarSubMenuEditor* editor = GetSubMenuEditor()) editor->Free();
  FireNotifyEvent(barManager, barManager->GetOnHideCustomizingForm());
  RepaintOtherManagersToolbars(barManager);
}

// Sets up the window, picks the painter and takes charge of the selection, but creates no lists; a
// derived form does that and then calls AttachLists. The order matters: the designer's selection
// is saved before a run-time controller takes the designer's place.
TdxBarCustomCustomizationForm::TdxBarCustomCustomizationForm(TdxBarManager* barManager)
    : TForm(nullptr), FBarManager(barManager) {
  SetCaption(GetLocalizedResourceString(&dxSBAR_CAPTION));
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  ApplyManagerFont(this, barManager);
  FPainter = CreatePainter();
  // A designer's selection is taken before the run-time controller replaces it (so at run time
  // there is none to take); links and other objects that are no components are kept too.
  if (IdxBarDesigner* designer = barManager->GetDesigner()) {
    TList selection;
    designer->FillSelection(&selection);
    for (Integer i = 0; i < selection.GetCount(); ++i) {
      auto* object = static_cast<TPersistent*>(selection.Get(i));
      if (!object) continue;
      // A component is watched through its free notification, anything else through an object
      // link.
      auto* component = dynamic_cast<TComponent*>(object);
      if (component) {
        // Made only when a component is saved, so it can still be nil; RestoreSavedSelection and
        // the destructor allow for that.
        if (!FSavedComponents) FSavedComponents = new TcxComponentList;
        FSavedComponents->Add(component);
      }
      // An entry has either a component watched by FSavedComponents or a link of its own, not
      // both. RestoreSavedSelection tells the two apart by whether the link is set.
      FSavedSelection.push_back(TSavedObject{object, component, component ? nullptr : CreateObjectLink(object)});
    }
  }
  if (!barManager->IsDesigning()) {
    FSelectionController = new TdxBarRunTimeSelectionController(barManager);
    barManager->SetDesigner(FSelectionController);
    // The lists do not exist yet: they show this selection when they are filled.
    if (barManager->GetBarCount() > 0) FSelectionController->ChangeSelection(barManager->GetBar(0), 2);
    // Attached after the first bar has been selected, so that this first choice sends no notice to
    // a form that is still being constructed.
    FSelectionController->SetOnSelectionChanged(TNotifyEvent(this, &TdxBarCustomCustomizationForm::SelectionChanged));
  }
}

TdxBarCustomCustomizationForm::~TdxBarCustomCustomizationForm() {
  orv::Free(FPainter);
  FPainter = nullptr;
  orv::Free(FCommandsListBrush);
  FCommandsListBrush = nullptr;
  // The links and the list of components are let go only here, because BeforeDestruction still
  // needs them to restore the selection. The saved objects themselves are not freed.
  for (TSavedObject& saved : FSavedSelection) ReleaseObjectLink(saved.Link);
  FSavedSelection.clear();
  orv::Free(FSavedComponents);
  FSavedComponents = nullptr;
}

// Undoes in turn what the form has set up while the derived parts and the lists still exist:
// links, active form, window procedure, selection controller, customizing mode, saved selection
// and disabled windows. The controller has to go before the selection is restored, or the old
// selection would be handed to it.
void TdxBarCustomCustomizationForm::BeforeDestruction() {
  // A step of the form's own after a call into a program's handlers (which may free the manager,
  // and so this form) sees the form gone.
  InvalidateObjectLinks(this);
  if (gActiveForm == this) gActiveForm = nullptr;
  // The commands list outlives this part of the form while the form goes.
  if (TListBox* list = GetCommandsListBox(); list && FPrevCommandsListWndProc) list->SetWindowProc(FPrevCommandsListWndProc);
  if (FSelectionController) {
    // Another designer may have taken its place meanwhile; then that one stays, and only the
    // controller is freed.
    if (FBarManager->GetDesigner() == FSelectionController) FBarManager->SetDesigner(nullptr);
    orv::Free(FSelectionController);
    FSelectionController = nullptr;
  }
  // The form going ends customizing, once.
  if (!FClosing && FBarManager->IsCustomizing()) {
    // Set before the call, because ending customizing can lead back to the form; the flag keeps it
    // from being ended twice.
    FClosing = true;
    FBarManager->SetCustomizingMode(false);
  }
  RestoreSavedSelection();
  // A form freed while shown leaves nothing disabled.
  EnableManagerWindows();
  inherited::BeforeDestruction();
}

// Hands the selection saved by the constructor back to the designer. When nothing was saved or
// nothing of it is left, the designer's present selection is not touched.
void TdxBarCustomCustomizationForm::RestoreSavedSelection() {
  // A manager going takes its selection with it.
  if (FBarManager->InDestruction()) return;
  IdxBarDesigner* designer = FBarManager->GetDesigner();
  if (!designer) return;
  // Objects freed meanwhile are left out.
  TList selection;
  // An entry with a link counts while the link still refers to something, one with a component
  // while FSavedComponents still lists it. The bare pointer is not followed before one of these
  // has confirmed it.
  for (const TSavedObject& saved : FSavedSelection)
    if (saved.Link ? saved.Link->Ref != nullptr : FSavedComponents && FSavedComponents->IndexOf(saved.Component) >= 0)
      selection.Add(saved.Object);
  if (selection.GetCount() > 0) designer->ReplaceSelection(&selection);
}

void TdxBarCustomCustomizationForm::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // The styles are assigned and not added, so they replace what the inherited method chose. The
  // thick frame makes the window sizable; the hit test in Dispatch then limits that to its height.
  params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  params.WindowClass.style = CS_SAVEBITS | CS_OWNDC;
  // Owned by the window of the manager's owner, the form stays above it.
  if (TWinControl* owner = FBarManager->GetOwnerControl(); owner && owner->HandleAllocated())
    params.WndParent = owner->GetHandle();
}

namespace {
// Set while the customization form carries out a show or hide of its own through ShowWindow, whose
// window-position change then passes as it is (one form exists per process).
bool custFormShowingItself = false;
}  // namespace

// Handles four messages and passes the rest on. WM_NCHITTEST and WM_ACTIVATE run the inherited
// handling first and then return; the others end before it or fall through to it at the bottom.
void TdxBarCustomCustomizationForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_WINDOWPOSCHANGING:
      // A show or hide asked through a window-position change is carried out as a full show or
      // hide (ShowWindow): the form then comes forward active whatever the change asked for.
      if (auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
          pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && !custFormShowingItself && HandleAllocated()) {
        const int command = (pos->flags & SWP_SHOWWINDOW) ? SW_SHOW : SW_HIDE;
        // The flags are taken out of this change so that it does not show or hide the window once
        // more after ShowWindow has done so. Position and size in the same change still go
        // through.
        pos->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
        // ShowWindow sends this same message again from inside. The flag lets that inner one pass;
        // without it the two would call each other without end.
        custFormShowingItself = true;
        try {
          ShowWindow(GetHandle(), command);
        } catch (...) {
          // Reset on an exception too; left set, later shows and hides would no longer be turned
          // into full ones.
          custFormShowingItself = false;
          throw;
        }
        custFormShowingItself = false;
      }
      break;
    case WM_NCHITTEST:
      inherited::Dispatch(message);
      // The form is sized only vertically: the side borders are client area, the corners the
      // top or bottom border.
      switch (message.Result) {
        case HTLEFT: case HTRIGHT: message.Result = HTCLIENT; break;
        case HTTOPLEFT: case HTTOPRIGHT: message.Result = HTTOP; break;
        case HTBOTTOMLEFT: case HTBOTTOMRIGHT: message.Result = HTBOTTOM; break;
        default: break;
      }
      return;
    case WM_ACTIVATE: {
      // The form's own handling comes first, so the manager's form hears of a change that has
      // already taken effect here.
      inherited::Dispatch(message);
      // The customized manager's form hears the form's activation changes as its own (the form
      // and, through the bars' hook, the managers of that form), so that its bars keep the look
      // of an active form while the user works in this one. The form is disabled meanwhile, so
      // the focus stays here. Not when the change is between the two forms, and not while the
      // manager handles an activation of its own form just now (the two would echo each other).
      if (GetComponentState().Contains(csDestroying) || FBarManager->IsProcessingActivation()) return;
      TCustomForm* form = ManagerForm(FBarManager);
      if (!form || form == this || !form->HandleAllocated()) return;
      HWND window = form->GetHandle();
      // LParam names the other window in the change. When that is the manager's own form, Windows
      // tells it directly, and a copy from here would contradict that.
      if (reinterpret_cast<HWND>(message.LParam) == window) return;
      SendMessage(window, WM_ACTIVATE, message.WParam, message.LParam);
      return;
    }
    case WM_MOUSEWHEEL:
      if (ScrollListUnderMouse(GET_WHEEL_DELTA_WPARAM(message.WParam),
                               TPoint{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)})) {
        // Marks the wheel message as used and stops here, so that the focused control does not
        // scroll as well.
        message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  inherited::Dispatch(message);
}

// Scrolls the list box under the mouse and returns whether it took the wheel. It declines when
// there is no list there, when the list belongs to another form, and when the list has the focus,
// since that one receives the wheel itself.
Boolean TdxBarCustomCustomizationForm::ScrollListUnderMouse(Integer wheelDelta, TPoint screenPos) {
  if (wheelDelta == 0) return false;
  HWND window = WindowFromPoint(POINT{screenPos.X, screenPos.Y});
  auto* list = dynamic_cast<TListBox*>(window ? FindControl(window) : nullptr);
  if (!list || GetParentForm(list) != this || !list->HandleAllocated() || GetFocus() == list->GetHandle())
    return false;
  const Integer lines = Mouse->GetWheelScrollLines();
  // A desktop set to scroll a screen at a time scrolls the list a page a notch.
  if (lines == Integer(WHEEL_PAGESCROLL)) {
    // The page setting is the largest unsigned number and not a real count of lines, so it must
    // not reach the loop below.
    SendMessage(list->GetHandle(), WM_VSCROLL, wheelDelta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    return true;
  }
  // A positive delta means the wheel was turned away from the user, which scrolls up.
  const WPARAM code = wheelDelta > 0 ? SB_LINEUP : SB_LINEDOWN;
  // Only the sign of the delta counts: with a setting of 3, both 120 and 240 send three line
  // steps. With 0 nothing moves, yet the wheel counts as handled.
  for (Integer i = 0; i < lines; ++i) SendMessage(list->GetHandle(), WM_VSCROLL, code, 0);
  return true;
}

void TdxBarCustomCustomizationForm::ListMouseWheel(TObject* sender, TShiftState shift, Integer wheelDelta,
                                                   TPoint mousePos, bool& handled) {
  // A program's or a list's earlier answer stands; the list under the mouse is tried only when
  // nobody has handled the wheel yet.
  if (!handled) handled = ScrollListUnderMouse(wheelDelta, mousePos);
}

void TdxBarCustomCustomizationForm::DoShow() {
  // The form grows taller but never gets shorter than it first shows.
  if (GetConstraints()->GetMinHeight() == 0) GetConstraints()->SetMinHeight(GetHeight());
  DisableManagerWindows();
  inherited::DoShow();
}

void TdxBarCustomCustomizationForm::DoHide() {
  EnableManagerWindows();
  inherited::DoHide();
}

// Disables the forms that hold managers and records their windows in FDisabledWindows, which
// EnableManagerWindows later works through. A form without a window is left out, and this form
// itself must stay usable.
void TdxBarCustomCustomizationForm::DisableManagerWindows() {
  TdxBarManagerList* list = dxBarManagerList();
  if (!list) return;
  // The customized manager's own form waits too: its bars stay usable through the bars' mouse
  // hook, which hands them the input the disabled form does not take.
  for (Integer i = 0; i < list->GetCount(); ++i) {
    TdxBarManager* manager = list->GetManager(i);
    if (TCustomForm* form = ManagerForm(manager); form && form != this && form->HandleAllocated())
      DisableWindowAndRemember(&FDisabledWindows, form->GetHandle());
    // Another manager's floating toolbars wait too.
    if (manager != FBarManager) manager->DisableToolbars();
  }
}

void TdxBarCustomCustomizationForm::EnableManagerWindows() {
  if (TdxBarManagerList* list = dxBarManagerList())
    for (Integer i = 0; i < list->GetCount(); ++i) list->GetManager(i)->EnableToolbars();
  // The record is emptied before the windows are enabled, so a second call, such as the one from
  // BeforeDestruction after DoHide, finds no window left to enable.
  std::vector<HWND> windows;
  windows.swap(FDisabledWindows);
  ReenableWindows(&windows);
}

void TdxBarCustomCustomizationForm::DoClose(TCloseAction& action) {
  inherited::DoClose(action);
  // Set after the inherited call, so closing frees the form whatever a close handler asked for.
  // Freeing leads to BeforeDestruction, which ends customizing.
  action = caFree;
}

void TdxBarCustomCustomizationForm::ShowHelp() {
  if (!FBarManager->IsDesigning()) FBarManager->DoHelpButtonClick();
}

TColor TdxBarCustomCustomizationForm::GetCommandsListColor() {
  return FBarManager->GetEffectiveStyle() == bmsFlat ? clWindow : clBtnFace;
}

// Returns nil for a row outside the list as well as for a row whose object is no bar, so callers
// can pass the result of a failed hit test.
TdxBar* TdxBarCustomCustomizationForm::GetBarAt(Integer index) {
  return dynamic_cast<TdxBar*>(GetRowObject(GetBarsListBox(), index));
}

TdxBarCustomizationFormPainter* TdxBarCustomCustomizationForm::CreatePainter() {
  // The bar painter's own class decides, not its ancestry: a painter derived from one of these
  // (a skin's) draws its own way, and the lists take the plain look rather than another's.
  TdxBarPainter* painter = FBarManager->GetPainter();
  const TClass painterClass = painter ? painter->ClassType() : nullptr;
  if (painterClass == TdxBarFlatPainter::StaticClass()) return new TdxBarCustomizationFormFlatPainter(FBarManager);
  if (painterClass == TdxBarOffice11Painter::StaticClass())
    return new TdxBarCustomizationFormOffice11Painter(FBarManager);
  if (painterClass == TdxBarXPPainter::StaticClass()) return new TdxBarCustomizationFormXPPainter(FBarManager);
  // Also the answer when the manager has no painter, so the form has one in every case.
  return new TdxBarCustomizationFormStandardPainter(FBarManager);
}

// Called when the manager's style changes. The painter is replaced first, because the refreshed
// rows and the colours at the end are drawn from it.
void TdxBarCustomCustomizationForm::ApplyManagerStyle() {
  orv::Free(FPainter);
  FPainter = CreatePainter();
  UpdateOptions();
  RefreshLists();
  // The toolbars and categories lists look like the look and feel's editors when the manager
  // follows it (a painter that has no editor colours leaves the window's).
  TColor listColor = clWindow, listTextColor = clWindowText;
  if (FBarManager->GetStyle() == bmsUseLookAndFeel)
    if (TcxCustomLookAndFeelPainterClass painter = FBarManager->GetLookAndFeel()->CurrentPainter()) {
      // A painter answers clDefault when it has no colour for editors; the window colours set
      // above then remain.
      if (const TColor color = painter->DefaultEditorBackgroundColor(false); color != clDefault) listColor = color;
      if (const TColor color = painter->DefaultEditorTextColor(false); color != clDefault) listTextColor = color;
    }
  for (TListBox* list : {GetBarsListBox(), GetCategoriesListBox()})
    if (list) {
      list->SetColor(listColor);
      list->GetFont()->SetColor(listTextColor);
    }
  // The commands list does not take the editor colours: its rows come from the form's painter, so
  // its background has to fit that one.
  if (TListBox* list = GetCommandsListBox()) {
    list->SetColor(GetCommandsListColor());
    list->Invalidate();
  }
}

// The notice of the selection controller arrives here and brings the bars and commands lists in
// line. The list in which the user has just clicked is skipped inside SyncSelectionFromDesigner.
void TdxBarCustomCustomizationForm::SelectionChanged(TObject* sender) {
  if (GetComponentState().Contains(csDestroying)) return;
  SyncSelectionFromDesigner(GetBarsListBox());
  SyncSelectionFromDesigner(GetCommandsListBox());
}

TObject* TdxBarCustomCustomizationForm::GetRowObject(TListBox* listBox, Integer row) {
  if (!listBox || row < 0 || row >= listBox->GetItems()->GetCount()) return nullptr;
  return listBox->GetItems()->GetObject(row);
}

namespace {

// A refilled list stays scrolled where it was; then its first selected row is brought into
// view (to the top when above, to the bottom when below the last whole row).
void RestoreTopIndex(TListBox* list, Integer top) {
  const Integer count = list->GetItems()->GetCount();
  if (count == 0 || !list->HandleAllocated()) return;
  // The list may have become shorter: an old top row of 8 with 5 rows left becomes row 4.
  list->SetTopIndex(std::min(top, count - 1));
  Integer selected = list->GetItemIndex();
  // In a list with several selected rows the item index is the focused row, which need not be
  // selected, so the first selected one is searched for.
  if (list->GetMultiSelect()) {
    selected = -1;
    for (Integer i = 0; i < count && selected < 0; ++i)
      if (list->GetSelected(i)) selected = i;
  }
  if (selected < 0) return;
  // Counts whole rows only, and both limits of 1 guard against a division by zero and a count of
  // zero. With a client height of 100 and rows of 16, six fit; from top row 2 a selected row 10
  // lies below row 7, so the top becomes 10 - 6 + 1 = 5 and row 10 is the last one shown.
  const Integer visible = std::max<Integer>(1, list->GetClientHeight() / std::max<Integer>(1, list->GetItemHeight()));
  if (selected < list->GetTopIndex())
    list->SetTopIndex(selected);
  else if (selected > list->GetTopIndex() + visible - 1)
    list->SetTopIndex(selected - visible + 1);
}

}  // namespace

// Fills the list anew and keeps its scroll position. The selected row is not remembered here but
// comes back from the manager's selection, so it is right even when rows have moved.
void TdxBarCustomCustomizationForm::RefreshBarsList() {
  TListBox* list = GetBarsListBox();
  if (!list || FBarManager->InDestruction()) return;
  const Integer top = list->HandleAllocated() ? list->GetTopIndex() : 0;
  TStrings* rows = list->GetItems();
  rows->BeginUpdate();
  rows->Clear();
  for (Integer i = 0; i < FBarManager->GetBarCount(); ++i) {
    TdxBar* bar = FBarManager->GetBar(i);
    // Because hidden bars are left out at run time, a row number is not the number of a bar; the
    // object stored with the row says which bar it shows.
    if (!FBarManager->IsDesigning() && bar->GetHidden()) continue;
    rows->AddObject(bar->GetCaption(), bar);
  }
  rows->EndUpdate();
  SyncSelectionFromDesigner(list);
  RestoreTopIndex(list, top);
}

// Fills in names only, without objects, and selects the first row rather than the former one. The
// commands list is not refreshed here, so a caller that changes the category shown has to do that
// next.
void TdxBarCustomCustomizationForm::RefreshCategoriesList() {
  TListBox* list = GetCategoriesListBox();
  if (!list || FBarManager->InDestruction()) return;
  TStrings* rows = list->GetItems();
  rows->BeginUpdate();
  rows->Clear();
  TdxBarManagerCategories* categories = FBarManager->GetCategories();
  for (Integer i = 0; i < categories->GetCount(); ++i)
    if (FBarManager->IsDesigning() || FBarManager->GetCategoryVisible(i)) rows->Add(categories->Get(i));
  rows->EndUpdate();
  if (rows->GetCount() > 0) list->SetItemIndex(0);
}

void TdxBarCustomCustomizationForm::RefreshCommandsList() {
  TListBox* list = GetCommandsListBox();
  TListBox* categories = GetCategoriesListBox();
  if (!list || FBarManager->InDestruction()) return;
  const Integer top = list->HandleAllocated() ? list->GetTopIndex() : 0;
  TStrings* rows = list->GetItems();
  rows->BeginUpdate();
  rows->Clear();
  if (categories && categories->GetItemIndex() >= 0) {
    TList items;
    // The row counts only the categories shown, so it has to be turned into the manager's own
    // number: with A, a hidden B and C at run time, C is row 1 but category 2. With no category
    // selected the commands list stays empty.
    FBarManager->GetItemsByCategory(FBarManager->GetRealCategoryIndex(categories->GetItemIndex()), &items);
    for (Integer i = 0; i < items.GetCount(); ++i) {
      auto* item = static_cast<TdxBarItem*>(items.Get(i));
      rows->AddObject(item->GetCaption(), item);
    }
  }
  rows->EndUpdate();
  SyncSelectionFromDesigner(list);
  RestoreTopIndex(list, top);
}

// Shows the manager's selection in a list by comparing the row objects with it. It only sets rows
// and does not write back, so the notice does not go round in circles.
void TdxBarCustomCustomizationForm::SyncSelectionFromDesigner(TListBox* listBox) {
  // The list whose change is being sent to the designer right now already shows the right rows;
  // setting them again would disturb the user's own selection.
  if (!listBox || listBox == FSelectionSource) return;
  TList selection;
  FBarManager->FillSelection(&selection);
  Integer row = -1;
  const Integer count = listBox->GetItems()->GetCount();
  for (Integer i = 0; i < count; ++i) {
    const Boolean selected = selection.IndexOf(listBox->GetItems()->GetObject(i)) >= 0;
    // A list of several selected rows shows every selected object; the focused row goes to the
    // first of them.
    if (listBox->GetMultiSelect()) {
      listBox->SetSelected(i, selected);
      if (selected && row < 0) row = i;
    } else if (selected) {
      row = i;
    }
  }
  // With nothing selected, a list of single selection gets -1 and so loses its row, while one of
  // multiple selection keeps its focused row where it was.
  if (!listBox->GetMultiSelect() || row >= 0) listBox->SetItemIndex(row);
  if (listBox == GetCommandsListBox()) {
    auto* item = dynamic_cast<TdxBarItem*>(GetSingleSelectedObject(listBox));
    SetDescription(item ? item->GetDescription() : AnsiString());
  }
}

// Sends the selection of a list to the manager. FSelectionSource is set for the duration, so the
// notice that follows updates the other lists and leaves this one alone.
void TdxBarCustomCustomizationForm::SyncSelectionToDesigner(TListBox* listBox) {
  TObject* object = GetSingleSelectedObject(listBox);
  FSelectionSource = listBox;
  if (listBox->GetMultiSelect()) {
    // The designer's selection becomes the objects of the selected rows (the manager when none).
    TList selection;
    for (Integer i = 0; i < listBox->GetItems()->GetCount(); ++i)
      if (listBox->GetSelected(i))
        if (auto* persistent = dynamic_cast<TPersistent*>(listBox->GetItems()->GetObject(i)))
          selection.Add(persistent);
    if (selection.GetCount() > 0)
      FBarManager->ReplaceSelection(&selection);
    else if (!FBarManager->InDestruction())
      FBarManager->ChangeSelection(FBarManager, 2);
  } else if (auto* persistent = dynamic_cast<TPersistent*>(object)) {
    // Operation 2 is used here as in the constructor: the run-time controller treats it as
    // selecting this one object.
    FBarManager->ChangeSelection(persistent, 2);
  } else if (!FBarManager->InDestruction()) {
    FBarManager->ChangeSelection(FBarManager, 2);  // no row: the manager itself
  }
  FSelectionSource = nullptr;
  // The way back through SyncSelectionFromDesigner skips this list while it is the source, so the
  // description has to be set here.
  if (listBox == GetCommandsListBox()) {
    auto* item = dynamic_cast<TdxBarItem*>(object);
    SetDescription(item ? item->GetDescription() : AnsiString());
  }
}

// In a list of multiple selection the focused row says nothing about what is selected, so the
// selected row is searched for. None or more than one gives nil, which switches off actions that
// need exactly one object.
TObject* TdxBarCustomCustomizationForm::GetSingleSelectedObject(TListBox* listBox) {
  if (!listBox) return nullptr;
  if (!listBox->GetMultiSelect()) return GetRowObject(listBox, listBox->GetItemIndex());
  if (listBox->GetSelCount() != 1) return nullptr;
  for (Integer i = 0; i < listBox->GetItems()->GetCount(); ++i)
    if (listBox->GetSelected(i)) return GetRowObject(listBox, i);
  return nullptr;
}

// Works for both kinds of list. A row of -1 clears the selection; in a list of multiple selection
// the last call also moves the focused row. It does not tell the designer, so callers follow it
// with SyncSelectionToDesigner.
void TdxBarCustomCustomizationForm::SelectSingleRow(TListBox* listBox, Integer row) {
  if (listBox->GetMultiSelect()) {
    listBox->ClearSelection();
    if (row >= 0) listBox->SetSelected(row, true);
  }
  listBox->SetItemIndex(row);
}

void TdxBarCustomCustomizationForm::ToggleBar(Integer row) {
  TdxBar* bar = GetBarAt(row);
  if (!bar) return;
  // A bar that may not be closed cannot be toggled either; the beep answers the click, and its
  // check box is drawn disabled.
  if (!bar->CanClose()) {
    MessageBeep(0);
    return;
  }
  // The program's OnBarVisibleChange may free the manager, and this form with it, or the form
  // holding the manager.
  orv::TObjectLinkGuard self(this);
  bar->SetVisible(!bar->GetVisible());
  // When the guard finds the form gone, no member may be touched any more, not even to reach the
  // list.
  if (!self.Alive()) return;
  if (TListBox* list = GetBarsListBox()) list->Invalidate();
}

Boolean TdxBarCustomCustomizationForm::CanAddToolBar() { return BarManagerOwnerAcceptsNewComponents(FBarManager); }

void TdxBarCustomCustomizationForm::NewToolBar() {
  if (!CanAddToolBar()) return;
  // The manager asks the name; cancelled, there is no toolbar.
  TdxBar* bar = FBarManager->AddToolbar(false, true);
  if (!bar) return;
  // The list is refreshed before the bar is selected, so that the new row is already there when
  // the selection notice looks for it.
  RefreshBarsList();
  FBarManager->ChangeSelection(bar, 2);
}

Boolean TdxBarCustomCustomizationForm::CanRenameSelectedToolBar() {
  auto* bar = dynamic_cast<TdxBar*>(GetSingleSelectedObject(GetBarsListBox()));
  // At run time only the toolbars the user made himself.
  return bar && (FBarManager->IsDesigning() || !bar->GetPredefined());
}

void TdxBarCustomCustomizationForm::RenameSelectedToolBar() {
  if (!CanRenameSelectedToolBar()) return;
  // The static cast relies on the check above, which has already found a bar in the selected row.
  FBarManager->RenameToolbar(static_cast<TdxBar*>(GetSingleSelectedObject(GetBarsListBox())));
  RefreshBarsList();
}

// Asks the designer first, whose selection can hold several bars even where the list shows one. It
// keeps this manager's bars only, each of them once; the row selected in the list counts only when
// that gives none.
std::vector<TdxBar*> TdxBarCustomCustomizationForm::GetSelectedToolBars() {
  std::vector<TdxBar*> bars;
  if (IdxBarDesigner* designer = FBarManager->GetDesigner()) {
    TList selection;
    designer->FillSelection(&selection);
    for (Integer i = 0; i < selection.GetCount(); ++i)
      if (auto* bar = dynamic_cast<TdxBar*>(static_cast<TObject*>(selection.Get(i))))
        if (bar->GetBarManager() == FBarManager && std::find(bars.begin(), bars.end(), bar) == bars.end())
          bars.push_back(bar);
  }
  if (auto* bar = dynamic_cast<TdxBar*>(GetSingleSelectedObject(GetBarsListBox())); bar && bars.empty())
    bars.push_back(bar);
  return bars;
}

// One bar that may not be deleted blocks the whole selection, so the command deletes all of them
// or none. An empty selection answers false, although all_of alone would say true.
Boolean TdxBarCustomCustomizationForm::CanDeleteSelectedToolBars() {
  const std::vector<TdxBar*> bars = GetSelectedToolBars();
  return !bars.empty() && std::all_of(bars.begin(), bars.end(), [](TdxBar* bar) { return bar->IsDeletable(false); });
}

void TdxBarCustomCustomizationForm::DeleteSelectedToolBars() {
  TListBox* list = GetBarsListBox();
  // The Delete key reaches here whatever the button shows: a bar of the form's design stays.
  if (!list || !CanDeleteSelectedToolBars()) return;
  // A copy of the pointers taken before anything is freed, because freeing a bar changes the
  // selection it was read from.
  const std::vector<TdxBar*> bars = GetSelectedToolBars();
  const AnsiString text = bars.size() == 1
                              ? Format(GetLocalizedResourceString(&dxSBAR_WANTTODELETETOOLBAR), {bars[0]->GetCaption()})
                              : GetLocalizedResourceString(&dxSBAR_WANTTODELETETOOLBARS);
  const Integer answer = ShowApplicationMessageBox(text, MB_OKCANCEL | MB_ICONWARNING);
  if (answer == IDOK) {
    // Read before the bars go, since refilling the list loses the focused row.
    const Integer row = list->GetItemIndex();
    orv::TObjectLinkGuard self(this);
    for (TdxBar* bar : bars) bar->Free();
    if (!self.Alive()) return;
    RefreshBarsList();
    const Integer count = list->GetItems()->GetCount();
    if (count > 0) {
      // Stays near the deleted row: after deleting row 4 of five, four are left and row 3 is
      // selected. With no row before, -1 becomes 0.
      SelectSingleRow(list, std::max(0, std::min(row, count - 1)));
      // Selecting a row from code does not raise the list's click event, so the designer is told
      // here.
      SyncSelectionToDesigner(list);
    }
  }
  // Also done when the user cancels, since the message box may have left another window in front.
  BringToFront();
}

Boolean TdxBarCustomCustomizationForm::CanResetSelectedToolBar() {
  auto* bar = dynamic_cast<TdxBar*>(GetSingleSelectedObject(GetBarsListBox()));
  return bar && bar->CanReset();
}

void TdxBarCustomCustomizationForm::ResetSelectedToolBar() {
  auto* bar = dynamic_cast<TdxBar*>(GetSingleSelectedObject(GetBarsListBox()));
  if (!bar || !bar->CanReset()) return;
  // The program's handlers run by the reset may free the manager, and this form with it.
  orv::TObjectLinkGuard self(this);
  FBarManager->ResetToolbar(bar);
  if (!self.Alive()) return;
  RefreshBarsList();
  BringToFront();
}

// Connects the handlers, heights and drawing of the lists. To be called once, after the lists and
// the painter exist: a second call would store CommandsListWndProc as its own predecessor, and
// each message passed on would then call itself without end.
void TdxBarCustomCustomizationForm::AttachLists() {
  // Every list of the form (the design pages' too) lets the wheel scroll another list under the
  // mouse.
  std::vector<TWinControl*> parents{this};
  // Walks the tree of controls with a list of parents still to visit instead of recursion, so
  // lists inside pages and panels are reached too. A list that already has a wheel handler keeps
  // it.
  while (!parents.empty()) {
    TWinControl* parent = parents.back();
    parents.pop_back();
    for (Integer i = 0; i < parent->GetControlCount(); ++i) {
      auto* control = dynamic_cast<TWinControl*>(parent->GetControl(i));
      if (!control) continue;
      parents.push_back(control);
      if (auto* listBox = dynamic_cast<TListBox*>(control); listBox && !listBox->GetOnMouseWheel())
        listBox->SetOnMouseWheel(TMouseWheelEvent(this, &TdxBarCustomCustomizationForm::ListMouseWheel));
    }
  }
  if (TListBox* bars = GetBarsListBox()) {
    bars->SetStyle(lbOwnerDrawFixed);
    // A row as tall as the list's text, with a pixel above and below it.
    GetCanvas()->SetFont(bars->GetFont());
    bars->SetItemHeight(GetCanvas()->TextHeight("Zg") + 2);
    bars->SetOnDrawItem(TDrawItemEvent(this, &TdxBarCustomCustomizationForm::BarsListDrawItem));
    bars->SetOnMouseDown(TMouseEvent(this, &TdxBarCustomCustomizationForm::BarsListMouseDown));
    bars->SetOnClick(TNotifyEvent(this, &TdxBarCustomCustomizationForm::BarsListClick));
    bars->SetOnKeyDown(TKeyEvent(this, &TdxBarCustomCustomizationForm::BarsListKeyDown));
  }
  if (TListBox* categories = GetCategoriesListBox())
    categories->SetOnClick(TNotifyEvent(this, &TdxBarCustomCustomizationForm::CategoriesListClick));
  if (TListBox* commands = GetCommandsListBox()) {
    commands->SetStyle(lbOwnerDrawFixed);
    commands->SetItemHeight(FPainter->GetEntryHeight());
    commands->SetOnDrawItem(TDrawItemEvent(this, &TdxBarCustomCustomizationForm::CommandsListDrawItem));
    commands->SetOnClick(TNotifyEvent(this, &TdxBarCustomCustomizationForm::CommandsListClick));
    commands->SetOnMouseDown(TMouseEvent(this, &TdxBarCustomCustomizationForm::CommandsListMouseDown));
    commands->SetOnMouseMove(TMouseMoveEvent(this, &TdxBarCustomCustomizationForm::CommandsListMouseMove));
    commands->SetOnMouseUp(TMouseEvent(this, &TdxBarCustomCustomizationForm::CommandsListMouseUp));
    // Kept for two uses: the new procedure passes on what it does not handle, and
    // BeforeDestruction puts the old one back before the form goes.
    FPrevCommandsListWndProc = commands->GetWindowProc();
    commands->SetWindowProc(TWndMethod(this, &TdxBarCustomCustomizationForm::CommandsListWndProc));
  }
}

void TdxBarCustomCustomizationForm::CommandsListWndProc(TMessage& message) {
  TListBox* list = GetCommandsListBox();
  switch (message.Msg) {
    case WM_ERASEBKGND: {
      // The rows paint themselves: only the room below the last one is erased, so the rows do
      // not flicker, and it takes the painter's background as the rows do.
      RECT client = list->GetClientRect();
      const Integer count = list->GetItems()->GetCount();
      // When the list is empty, the whole client area is erased. When the last row reaches past
      // the lower edge, the top lies below the bottom and nothing is filled.
      if (count > list->GetTopIndex()) client.Top = list->ItemRect(count - 1).Bottom;
      if (client.Top < client.Bottom)
        ::FillRect(reinterpret_cast<HDC>(message.WParam), &client, CommandsListBrush()->GetHandle());
      // Tells Windows that the background is done, so it does not erase it again.
      message.Result = 1;
      return;
    }
    case CN_CTLCOLORLISTBOX:
      // The list window paints its background with this brush before the rows: the painter's
      // background too.
      FPrevCommandsListWndProc(message);
      SetBkColor(reinterpret_cast<HDC>(message.WParam), ColorToRGB(CommandsListBrush()->GetColor()));
      message.Result = reinterpret_cast<LRESULT>(CommandsListBrush()->GetHandle());
      return;
    default:
      FPrevCommandsListWndProc(message);
  }
}

// One brush serves all calls and is freed with the form, so the window must not delete it. Its
// colour is set anew each time, since the painter may have been replaced in between.
TBrush* TdxBarCustomCustomizationForm::CommandsListBrush() {
  if (!FCommandsListBrush) FCommandsListBrush = new TBrush;
  FCommandsListBrush->SetColor(FPainter->GetBackgroundColor(false, nullptr));
  return FCommandsListBrush;
}

void TdxBarCustomCustomizationForm::BarsListDrawItem(TWinControl* control, Integer index, TRect rect,
                                                     TOwnerDrawState state) {
  auto* list = static_cast<TListBox*>(control);
  TCanvas* canvas = list->GetCanvas();
  const Boolean selected = state.Contains(odSelected);
  canvas->GetBrush()->SetColor(selected ? clHighlight : list->GetColor());
  // The row is filled before the bar is looked up, so a row without a bar is at least left in a
  // clean background.
  canvas->FillRect(rect);
  TdxBar* bar = GetBarAt(index);
  if (!bar) return;
  // The check box is a square as wide as the row is high. BarsListMouseDown tests clicks against
  // the same width, so the two have to change together.
  const Integer height = rect.Bottom - rect.Top;
  FPainter->DrawCheckBox(canvas, TRect{rect.Left, rect.Top, rect.Left + height, rect.Bottom}, bar->CanClose(),
                         bar->GetVisible());
  DrawRowText(canvas, TRect{rect.Left + height + 2, rect.Top, rect.Right, rect.Bottom}, list->GetItems()->Get(index),
              selected ? clHighlightText : list->GetFont()->GetColor());
}

void TdxBarCustomCustomizationForm::BarsListMouseDown(TObject* sender, TMouseButton button, TShiftState shift,
                                                      Integer x, Integer y) {
  auto* list = static_cast<TListBox*>(sender);
  if (button != mbLeft) return;
  const Integer row = list->ItemAtPos(TPoint{x, y}, true);
  if (row < 0) return;
  // With rows 15 high, a press at x 10 hits the check box and one at 20 the caption.
  const Boolean onCheckBox = x - list->ItemRect(row).Left < list->GetItemHeight();
  const Boolean doubleClick = shift.Contains(ssDouble);
  // A click on the check box, or a double click beside it, toggles the bar.
  if (onCheckBox != doubleClick) ToggleBar(row);
}

void TdxBarCustomCustomizationForm::BarsListClick(TObject* sender) { SyncSelectionToDesigner(GetBarsListBox()); }

// Space toggles the focused bar, Insert adds one and Delete removes the selected ones. The methods
// called check for themselves whether the action is allowed, so the keys need no test here.
void TdxBarCustomCustomizationForm::BarsListKeyDown(TObject* sender, Word& key, TShiftState shift) {
  TListBox* list = GetBarsListBox();
  if (key == VK_SPACE)
    ToggleBar(list->GetItemIndex());
  else if (key == VK_INSERT)
    NewToolBar();
  else if (key == VK_DELETE)
    DeleteSelectedToolBars();
}

void TdxBarCustomCustomizationForm::CategoriesListClick(TObject* sender) { RefreshCommandsList(); }

void TdxBarCustomCustomizationForm::CommandsListDrawItem(TWinControl* control, Integer index, TRect rect,
                                                         TOwnerDrawState state) {
  auto* list = static_cast<TListBox*>(control);
  auto* item = dynamic_cast<TdxBarItem*>(GetRowObject(list, index));
  if (!item) return;
  // The item draws its own row through this form's painter.
  item->DrawCustomizationEntry(list->GetCanvas(), rect, state.Contains(odSelected));
  // Drawn after the entry, since the entry fills the row and would cover the dotted line.
  if (state.Contains(odFocused)) FPainter->DrawFocusRect(list->GetCanvas(), rect, item);
}

void TdxBarCustomCustomizationForm::CommandsListClick(TObject* sender) {
  SyncSelectionToDesigner(GetCommandsListBox());
}

// Brings the selection in line with the press before a drag can begin, so that the dragged command
// is also the selected one. The row is negative when the press is below the last row.
void TdxBarCustomCustomizationForm::CommandsListMouseDown(TObject* sender, TMouseButton button, TShiftState shift,
                                                          Integer x, Integer y) {
  TListBox* list = GetCommandsListBox();
  const Integer row = list->ItemAtPos(TPoint{x, y}, true);
  if (button == mbRight) {
    // The list selects what a left press selects itself; a right press takes the focus (as a
    // left one does) and makes the row under the mouse the only selected one.
    if (list->CanFocus()) list->SetFocus();
    if (row >= 0) SelectSingleRow(list, row);
  } else if (!list->GetMultiSelect() && row >= 0 && row != list->GetItemIndex()) {
    list->SetItemIndex(row);
  }
  SyncSelectionToDesigner(list);
  // Taken from the row under the mouse, not from the selection, which may hold several commands or
  // none.
  auto* item = dynamic_cast<TdxBarItem*>(GetRowObject(list, row));
  if (button != mbLeft || !item) return;
  // The drag starts once the mouse leaves the drag rectangle around the press.
  FCommandPressed = item;
  FCommandPressPoint = TPoint{x, y};
}

void TdxBarCustomCustomizationForm::CommandsListMouseMove(TObject* sender, TShiftState shift, Integer x, Integer y) {
  if (!FCommandPressed || !IsBeyondDragThreshold(FCommandPressPoint, TPoint{x, y})) return;
  TdxBarItem* item = FCommandPressed;
  // Cleared before the drag starts, so that further mouse moves do not start another one for the
  // same press.
  FCommandPressed = nullptr;
  // The pressed command may have left the list meanwhile, so its pointer is only compared with the
  // rows, and not followed, until it has been found among them.
  TListBox* list = GetCommandsListBox();
  // Only while the list still shows the pressed command.
  if (list->GetItems()->IndexOfObject(item) < 0) return;
  // The list holds the mouse since the press; it has to let go so that the drag receives the mouse
  // messages.
  if (list->HandleAllocated() && GetCapture() == list->GetHandle()) ReleaseCapture();
  // Released without reaching a bar, the command adds nothing.
  DragBarItem(FBarManager, item, nullptr);
}

void TdxBarCustomCustomizationForm::CommandsListMouseUp(TObject* sender, TMouseButton button, TShiftState shift,
                                                        Integer x, Integer y) {
  // Released before the mouse left the drag rectangle, the press was a plain click and later moves
  // start nothing.
  if (button == mbLeft) FCommandPressed = nullptr;
}
