/*
 * A check box editor whose state is not stored but read from the edit value: the properties map a
 * value to checked, unchecked or grayed and back. Key, mouse and accelerator input ends in Toggle,
 * which goes through SetState to the edit value; AssignEditValue then compares the new state with
 * the one kept in the view info and fires Click and the change event when they differ. The view
 * data works out the square, the caption and the mouse state, and the view info paints them with
 * DrawEditCheck. Sets of check states are also converted to and from a single value in four
 * formats.
 */
#include "components/editors-more/cxCheckBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/data/cxVariants.h"
#include "components/editors-more/cxExtEditUtils.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxEditPublished.h"
#include "components/editors/cxFilterControlUtils.h"
#include "components/foundation/cxContainer.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/Menus.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The filter row enters a check-box condition with a fixed-list combo box of two items: the
// display texts of the checked and of the unchecked value. Conditions keep the display text.
class TcxFilterCheckBoxHelper : public TcxFilterComboBoxHelper {
  ORV_CLASS(TcxFilterCheckBoxHelper, TcxFilterComboBoxHelper)
 public:
  TcxFilterCheckBoxHelper() = default;

  void GetSupportedOperators(TcxCustomEditProperties* properties, TcxValueTypeClass valueTypeClass,
                             TcxFilterControlOperators& operators, Boolean extended) const override {
    operators = TcxFilterControlOperators{1, 2, 9, 10};
  }

  // Both entries are made with EditValueToDisplayText of the source properties, the same call that
  // GetEditValueAndText uses for the condition's text, so the list and the stored condition show
  // the same words. If either object is of another class, the combo box is left as it was.
  void InitFilterProperties(TcxCustomEditProperties* properties, TcxCustomEditProperties* sourceProperties,
                            Boolean keepButtons) const override {
    auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(properties);
    auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(sourceProperties);
    if (!combo || !check) return;
    // The reset must come first: it would otherwise undo the list style, sorting and items set
    // below.
    ResetToNewProperties(combo);
    combo->SetDropDownListStyle(lsFixedList);
    // Entry 0 stands for the checked value and entry 1 for the unchecked one: the list keeps that
    // order, whatever item the same filter editor served before.
    combo->SetSorted(false);
    TStrings* items = combo->GetItems();
    items->Clear();
    AnsiString text;
    check->EditValueToDisplayText(check->GetValueChecked(), text);
    items->Add(text);
    check->EditValueToDisplayText(check->GetValueUnchecked(), text);
    items->Add(text);
    combo->SetDefaultValuesProvider(nullptr);
    ClearEventHandlers(combo);
  }

  // Turns the chosen item back into a value: 0 gives ValueChecked and 1 gives ValueUnchecked, in
  // the order InitFilterProperties added them. With no item chosen (-1) or an editor of the wrong
  // class, the condition gets Null and an empty text.
  void GetEditValueAndText(TcxCustomEdit* edit, TcxCustomEditProperties* properties, AnsiString& text,
                           Variant& value) const override {
    auto* combo = dynamic_cast<TcxCustomTextEdit*>(edit);
    auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(properties);
    const Integer index = combo ? combo->GetItemIndex() : -1;
    if (!check || index < 0 || index > 1) {
      value = Null();
      text.clear();
      return;
    }
    value = index == 0 ? check->GetValueChecked() : check->GetValueUnchecked();
    check->EditValueToDisplayText(value, text);
  }

  // The reverse of GetEditValueAndText. A value that GetStateOf counts as grayed has no entry in
  // the list, so the combo box is left with nothing chosen.
  void SetEditValue(TcxCustomEdit* edit, TcxCustomEditProperties* properties, const Variant& value) const override {
    auto* combo = dynamic_cast<TcxCustomTextEdit*>(edit);
    auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(properties);
    if (!combo || !check) return;
    switch (check->GetStateOf(value)) {
      case cbsUnchecked: combo->SetItemIndex(1); break;
      case cbsChecked: combo->SetItemIndex(0); break;
      default: combo->SetItemIndex(-1); break;
    }
  }

  Boolean UsesDisplayText() const override { return true; }
};

// The constant exists for its initializer, which registers the editor and its filter helper while
// the program's static objects are being set up. Both registries are reached through functions and
// have to work at that early point.
const bool kCheckBoxRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxCheckBoxProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryCheckBoxItem));
  FilterEditsController()->AddRegistration(TcxCheckBoxProperties::StaticClass(),
                                          TcxFilterCheckBoxHelper::StaticClass());
  return true;
}();

TcxButtonState CheckPainterState(TcxEditCheckState state) {
  switch (state) {
    case ecsHot: return cxbsHot;
    case ecsPressed: return cxbsPressed;
    case ecsDisabled: return cxbsDisabled;
    default: return cxbsNormal;
  }
}

// A negative distance grows the rectangle, which DrawEditCheck uses to get the full square back
// from its inner part: {10, 10, 23, 23} less 2 is {12, 12, 21, 21}, and that with -2 is the first
// one again.
TRect CheckDeflate(const TRect& r, Integer d) { return TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

// The count is tested here because callers divide the bitmap's width by it; a zero count makes the
// glyph unusable instead of dividing by zero.
Boolean CheckGlyphUsable(TBitmap* glyph, Integer count) { return glyph && count > 0 && !glyph->GetEmpty(); }

}  // namespace

// ==== Check drawing ============================================================================

Integer GetEditCheckBorderOffset(TcxEditBorderStyle borderStyle, Boolean nativeStyle, Boolean hasGlyph,
                                 TcxCustomLookAndFeelPainterClass skinPainter) {
  // The square has two pixels around its mark. What the frame does not take of them is the offset,
  // so a border one pixel wide leaves 1 and one of two pixels leaves 0. A glyph, a skin or the
  // native style draws the whole square itself and leaves nothing.
  if (nativeStyle || hasGlyph || skinPainter) return 0;
  return 2 - GetContainerBorderWidth(TcxContainerBorderStyle(borderStyle));
}

Integer GetEditCheckBorderOffset(TcxLookAndFeelKind kind, Boolean nativeStyle, Boolean hasGlyph,
                                 TcxCustomLookAndFeelPainterClass skinPainter) {
  // The same rule as above for a look-and-feel kind: flat and standard frames take both pixels
  // (offset 0), the other kinds take one (offset 1).
  if (nativeStyle || hasGlyph || skinPainter) return 0;
  return 2 - ((kind == lfFlat || kind == lfStandard) ? 2 : 1);
}

// The bitmap is a strip with one picture for each state in the order unchecked, checked, grayed,
// followed by the same group for the pressed check. With 6 pictures a pressed checked box takes 1
// + 3 = 4. With 3 there is no pressed group, so 4 wraps to 4 % 3 = 1, the normal checked picture.
// Hot and disabled boxes use the normal group.
Integer GetEditCheckGlyphIndex(TcxCheckBoxState state, TcxEditCheckState checkState, Boolean threeState,
                               Integer glyphCount) {
  // The size of one group. Without threeState it is 2 just for even counts that 3 does not divide,
  // such as 4; counts like 3, 5 and 6 give 3.
  const Integer c = (threeState || glyphCount % 3 == 0 || glyphCount % 2 == 1) ? 3 : 2;
  Integer index = Integer(state);
  if (checkState == ecsPressed) index += c;
  if (!(index < glyphCount) && !(index < c)) index %= c;
  if (index >= glyphCount) index %= c;
  return index;
}

// The sources are tried in the same order as in DrawEditCheck: glyph, skin, native style, plain
// painter. The two orders must stay alike, or the square would be measured for one picture and
// drawn with another. A glyph's width is shared by its pictures: a strip of 78 pixels with 6
// pictures gives a width of 13.
TSize GetEditCheckSize(TcxCanvas* canvas, Boolean nativeStyle, TBitmap* glyph, Integer glyphCount,
                       TcxCustomLookAndFeelPainterClass skinPainter) {
  if (CheckGlyphUsable(glyph, glyphCount)) return TSize{glyph->GetWidth() / glyphCount, glyph->GetHeight()};
  if (skinPainter) return skinPainter->CheckBoxSize();
  if (IsNativeStyleUsable(nativeStyle, totButton))
    return TcxCustomLookAndFeelPainterClass(TcxWinXPLookAndFeelPainter::StaticClass())->CheckBoxSize();
  return TcxCustomLookAndFeelPainterClass(TcxCustomLookAndFeelPainter::StaticClass())->CheckBoxSize();
}

// Draws the square with the first source that applies: glyph, skin, native style, or else a frame
// for the border style. The first three return early. The last draws the frame from the outside
// inwards and then the mark in the square two pixels further in.
void DrawEditCheck(TcxCanvas* canvas, const TRect& checkRect, TcxCheckBoxState state, TcxEditCheckState checkState,
                   TBitmap* glyph, Integer glyphCount, TcxEditBorderStyle borderStyle, Boolean nativeStyle,
                   TColor borderColor, TColor backgroundColor, Boolean fill, Boolean designing, Boolean focused,
                   Boolean threeStateGlyph, TcxCustomLookAndFeelPainterClass skinPainter,
                   TcxCheckBoxNullValueShowingStyle nullStyle) {
  if (!fill) backgroundColor = clNone;
  // Turning the state to unchecked here covers all the ways of drawing below, so from here on a
  // grayed state means that the box has to look different from an unchecked one.
  if (state == cbsGrayed && nullStyle == nssUnchecked) state = cbsUnchecked;
  if (CheckGlyphUsable(glyph, glyphCount)) {
    const Integer index = GetEditCheckGlyphIndex(state, checkState, threeStateGlyph, glyphCount);
    const Integer w = glyph->GetWidth() / glyphCount;
    std::unique_ptr<TBitmap, orv::FreeDeleter> work(new TBitmap);
    work->SetWidth(checkRect.Width());
    work->SetHeight(checkRect.Height());
    // The picture is cut to the height of the square around its middle: a glyph 17 pixels high in
    // a square of 13 starts at row (17 - 13) / 2 = 2.
    const Integer top = (glyph->GetHeight() - checkRect.Height()) / 2;
    // Just the chosen picture is copied out of the strip, into a bitmap of the square's size. The
    // view data may have narrowed the square to fit the editor; the picture then loses its right
    // side.
    BitBlt(work->GetCanvas()->GetHandle(), 0, 0, checkRect.Width(), checkRect.Height(),
           glyph->GetCanvas()->GetHandle(), index * w, top, SRCCOPY);
    DrawTransparentGlyph(canvas, checkRect.Left, checkRect.Top, work.get(), ColorToRGB(backgroundColor),
                         checkState != ecsDisabled);
    return;
  }
  if (skinPainter) {
    if (fill) canvas->FillRectWithColor(checkRect, backgroundColor);
    skinPainter->DrawCheckBoxWithState(canvas, checkRect, CheckPainterState(checkState), state);
    return;
  }
  const Boolean native = IsNativeStyleUsable(nativeStyle, totButton);
  TRect r = checkRect;
  if (native) {
    TcxCustomLookAndFeelPainterClass(TcxWinXPLookAndFeelPainter::StaticClass())
        ->DrawCheckBoxWithState(canvas, r, CheckPainterState(checkState), state);
    return;
  }
  // The pixels the frame leaves free are painted as a ring in the background colour before the
  // frame is drawn inside them. With an offset of 1 the ring is the outermost pixel and the frame
  // starts one pixel in.
  const Integer w = GetEditCheckBorderOffset(borderStyle, false, false, skinPainter);
  if (fill && w > 0) canvas->DrawBorderLines(r, backgroundColor, w, cxBordersAll);
  r = CheckDeflate(r, w);
  switch (borderStyle) {
    case ebsSingle: canvas->DrawBorderLines(r, borderColor, 1, cxBordersAll); break;
    case ebsThick: canvas->DrawBorderLines(r, borderColor, 2, cxBordersAll); break;
    case ebsFlat:
      canvas->Draw3DEdge(r, true, true);
      canvas->DrawBorderLines(CheckDeflate(r, 1), clBtnFace, 1, cxBordersAll);
      break;
    case ebs3D:
      canvas->Draw3DEdge(r, true, true);
      canvas->DrawTwoColorFrame(CheckDeflate(r, 1), cl3DDkShadow, cl3DLight, cxBordersAll, 1);
      break;
    case ebsUltraFlat:
    case ebsOffice11: {
      TColor color;
      // The order of the tests matters. A resting Office 11 box gets the text colour; a hot,
      // pressed or focused one, or an enabled one at design time, gets the hot colour. What is
      // left, such as a disabled box, gets the shadow colour, even when it is focused.
      if (borderStyle == ebsOffice11 && checkState == ecsNormal && !designing && !focused)
        color = clBtnText;
      else if (checkState == ecsHot || checkState == ecsPressed || (designing && checkState != ecsDisabled) ||
               (checkState == ecsNormal && focused))
        color = GetHotBorderColor(borderStyle == ebsOffice11);
      else
        color = clBtnShadow;
      canvas->DrawBorderLines(r, color, 1, cxBordersAll);
      break;
    }
    default: break;
  }
  // The mark.
  const TRect mark = CheckDeflate(checkRect, 2);
  // These two styles fill the face and draw the mark themselves; the others leave both to
  // DrawFrameControl below.
  if (borderStyle == ebsUltraFlat || borderStyle == ebsOffice11) {
    TColor face;
    switch (checkState) {
      case ecsHot:
      case ecsPressed: face = GetUltraFlatButtonColor(checkState == ecsPressed, borderStyle == ebsOffice11); break;
      case ecsDisabled: face = clBtnFace; break;
      // A grayed box in the nssInactive style is told from an unchecked one by this face alone,
      // since no mark is drawn for it below.
      default: face = (state == cbsGrayed && nullStyle == nssInactive) ? clBtnFace : clWindow; break;
    }
    canvas->FillRectWithColor(mark, face);
    if (state == cbsChecked || (state == cbsGrayed && nullStyle == nssGrayedChecked)) {
      // The mark of a grayed box has the shadow colour, so that it can be told from a checked one,
      // which has the text colour. A disabled box uses the shadow colour in both cases.
      const TColor markColor = (state == cbsChecked && checkState != ecsDisabled) ? clBtnText : clBtnShadow;
      // Only the mark goes on the face filled above: the painter fills the square's own face
      // (white for a hot box) unless the brush is clear.
      const Boolean brushClear = canvas->IsBrushClear();
      canvas->SaveDC();
      // The painter is given the full square, so its mark lands where it belongs, and the clip to
      // the inner part keeps the frame drawn above from being painted over.
      canvas->IntersectClip(mark);
      canvas->SetBrushClear(true);
      TcxCustomLookAndFeelPainterClass(TcxUltraFlatLookAndFeelPainter::StaticClass())
          ->DrawCheckMark(canvas, CheckDeflate(mark, -2), CheckPainterState(checkState), true, markColor);
      canvas->SetBrushClear(brushClear);
      canvas->RestoreDC();
    }
    return;
  }
  UINT flags = DFCS_BUTTONCHECK;
  if (state == cbsChecked) flags |= DFCS_CHECKED;
  if (state == cbsGrayed) {
    flags |= DFCS_BUTTON3STATE;
    if (nullStyle == nssInactive) flags |= DFCS_INACTIVE;
    if (nullStyle == nssGrayedChecked) flags |= DFCS_CHECKED;
  }
  if (checkState == ecsPressed) flags |= DFCS_PUSHED;
  if (checkState == ecsDisabled) {
    // A grayed box that is shown with a mark keeps the mark when it is disabled. In the other
    // cases the disabled box gets no mark from these flags, which are added to the ones set above.
    const Boolean shownChecked = state == cbsChecked || (state == cbsGrayed && nullStyle == nssGrayedChecked);
    flags |= shownChecked ? (DFCS_CHECKED | DFCS_PUSHED | DFCS_BUTTON3STATE)
                          : (DFCS_INACTIVE | DFCS_PUSHED | DFCS_BUTTON3STATE);
  }
  if (borderStyle != ebs3D) flags |= DFCS_FLAT;
  canvas->SaveDC();
  // DrawFrameControl draws a border of its own. It gets the full square, and the clip lets just
  // the inner part through, so the frame chosen by the border style stays.
  canvas->IntersectClip(mark);
  RECT frame = CheckDeflate(mark, -2);
  DrawFrameControl(canvas->GetDCHandle(), &frame, DFC_BUTTON, flags);
  canvas->RestoreDC();
}

// ==== Caption items ============================================================================

void TcxCaptionItem::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCaptionItem*>(source)) {
    SetCaption(s->FCaption);
    FTag = s->FTag;
    return;
  }
  inherited::Assign(source);
}

// In a sorted collection a new caption can change the item's place, so the collection sorts again
// instead of just being told of a change. An item without such a collection takes the plain path.
void TcxCaptionItem::SetCaption(const AnsiString& value) {
  if (value == FCaption) return;
  FCaption = value;
  auto* items = dynamic_cast<TcxCaptionItems*>(GetCollection());
  if (items && items->GetSorted())
    items->ResortAfterCaptionChange();
  else
    Changed(false);
}

AnsiString TcxCaptionItems::GetCaption(Integer index) { return GetItem(index)->GetCaption(); }

// The order ignores case, as AnsiCompareText does. The casts are not checked, so the collection
// must hold caption items alone.
Integer TcxCaptionItems::CompareItemOrder(TCollectionItem* item1, TCollectionItem* item2) {
  return AnsiCompareText(static_cast<TcxCaptionItem*>(item1)->GetCaption(),
                         static_cast<TcxCaptionItem*>(item2)->GetCaption());
}

// ==== Value formats ============================================================================

Variant CheckStatesToValue(const TcxCheckStates& states, IcxCaptionItems* items, TcxCheckStatesValueFormatEx format) {
  // Writes the states in the form that CheckStatesFromValue reads. In the two list formats the
  // grayed items come first and the checked ones follow a ';', which is left out when nothing is
  // checked. An unknown format gives Null.
  const Integer count = Integer(states.size());
  switch (format) {
    // The length before each caption lets the caption contain ';' or ':' itself. With "Two" grayed
    // and "Three" checked the value is "3:Two;5:Three"; with just "Three" checked it is
    // ";5:Three".
    case cvfCaptions: {
      AnsiString grayed, checked;
      for (Integer i = 0; i < count; ++i) {
        if (states[i] == cbsUnchecked) continue;
        const AnsiString caption = items->GetCaption(i);
        const AnsiString entry = IntToStr(Integer(caption.size())) + ":" + caption;
        (states[i] == cbsGrayed ? grayed : checked) += entry;
      }
      return Variant(checked.empty() ? grayed : grayed + ";" + checked);
    }
    // Indices count from 0. Items 0 and 2 grayed and item 1 checked give "0,2;1".
    case cvfIndices: {
      AnsiString grayed, checked;
      for (Integer i = 0; i < count; ++i) {
        if (states[i] == cbsGrayed) grayed += (grayed.empty() ? "" : ",") + IntToStr(i);
        if (states[i] == cbsChecked) checked += (checked.empty() ? "" : ",") + IntToStr(i);
      }
      return Variant(checked.empty() ? grayed : grayed + ";" + checked);
    }
    // Item i is bit i, so items 0 and 2 checked give 1 + 4 = 5. This format has no room for the
    // grayed state, which is written like unchecked, nor for items after the first 64.
    case cvfInteger: {
      Int64 bits = 0;
      for (Integer i = 0; i < std::min(count, 64); ++i)
        if (states[i] == cbsChecked) bits |= Int64(1) << i;
      return Variant(bits);
    }
    // One digit for each item, in item order: unchecked, checked and grayed give "012".
    case cvfStatesString: {
      AnsiString s;
      for (TcxCheckBoxState state : states) s += char('0' + Integer(state));
      return Variant(s);
    }
    default: return Null();
  }
}

namespace {

// Null counts as an empty text, which the text formats read as nothing checked. Other values that
// are not strings are refused rather than converted, so the number 12 is not taken for the text
// "12".
Boolean CheckValueIsText(const Variant& value, AnsiString& text) {
  if (VarIsNull(value)) {
    text.clear();
    return true;
  }
  if (VarType(value) != varString) return false;
  text = VarToStr(value);
  return true;
}

// Works in two passes: the text is first split into captions with their state, then each item
// looks for its caption, ignoring case. Items that are not listed keep the unchecked state the
// caller gave them. On False some states may already be set; the caller clears them.
Boolean ParseCaptionsValue(const AnsiString& text, IcxCaptionItems* items, TcxCheckStates& states) {
  const Integer count = Integer(states.size());
  if (text.empty()) return true;
  std::vector<std::pair<AnsiString, Boolean>> listed;  // caption, checked
  Boolean checkedList = false;
  std::size_t i = 0;
  while (true) {
    // The separator starts the checked list and may stand at the very beginning, when no item is
    // grayed. A second one is an error, and one at the end of the text fails the digit test below.
    if (i < text.size() && text[i] == ';') {
      if (checkedList) return false;
      checkedList = true;
      ++i;
    }
    Int64 length = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      length = length * 10 + (text[i] - '0');
      // Testing after each digit stops a long run of digits before the 64-bit number can overflow.
      if (length > std::numeric_limits<Integer>::max()) return false;
      ++i;
      ++digits;
    }
    if (digits == 0 || i >= text.size() || text[i] != ':') return false;
    ++i;
    // The length is compared with what is left of the text, so a caption that claims more
    // characters than there are is refused before it is cut out.
    if (Int64(text.size() - i) < length) return false;
    listed.emplace_back(text.substr(i, std::size_t(length)), checkedList);
    i += std::size_t(length);
    if (i == text.size()) break;
  }
  // Each entry serves one item. Items with the same caption therefore take the entries with that
  // caption in turn, instead of all getting the state of the first.
  std::vector<bool> used(listed.size(), false);
  for (Integer item = 0; item < count; ++item) {
    const AnsiString caption = items->GetCaption(item);
    for (std::size_t k = 0; k < listed.size(); ++k)
      if (!used[k] && AnsiSameText(listed[k].first, caption)) {
        used[k] = true;
        states[item] = listed[k].second ? cbsChecked : cbsGrayed;
        break;
      }
  }
  // An entry that found no item makes the whole value invalid: the value speaks of a caption the
  // list does not have.
  return std::all_of(used.begin(), used.end(), [](bool u) { return u; });
}

// Reads what the cvfIndices format writes. An index listed twice takes its last state, so "1;1"
// leaves item 1 checked.
Boolean ParseIndicesValue(const AnsiString& text, TcxCheckStates& states) {
  const Integer count = Integer(states.size());
  if (text.empty()) return true;
  Boolean checkedList = false;
  std::size_t i = 0;
  while (true) {
    if (i < text.size() && text[i] == ';') {
      if (checkedList) return false;
      checkedList = true;
      ++i;
    }
    Int64 index = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      index = index * 10 + (text[i] - '0');
      // A number only grows with further digits, so this test after each one both refuses indices
      // beyond the list and keeps the sum from overflowing. With 5 items "12" passes at 1 and
      // fails at 12.
      if (index >= count) return false;
      ++i;
      ++digits;
    }
    if (digits == 0) return false;
    states[std::size_t(index)] = checkedList ? cbsChecked : cbsGrayed;
    if (i == text.size()) return true;
    // The comma is skipped without looking behind it; one at the end of the text fails the digit
    // test on the next round.
    if (text[i] == ',') ++i;
  }
}

}  // namespace

// The list always leaves with one state for each item, whatever it held before. Items that the
// value does not mention are unchecked.
Boolean CheckStatesFromValue(const Variant& value, IcxCaptionItems* items, TcxCheckStatesValueFormatEx format,
                             TcxCheckStates& states) {
  const Integer count = items->GetCount();
  states.assign(std::size_t(std::max(count, 0)), cbsUnchecked);
  Boolean ok = false;
  AnsiString text;
  switch (format) {
    case cvfCaptions: ok = CheckValueIsText(value, text) && ParseCaptionsValue(text, items, states); break;
    case cvfIndices: ok = CheckValueIsText(value, text) && ParseIndicesValue(text, states); break;
    case cvfInteger: {
      Int64 bits = 0;
      ok = true;
      if (VarIsNull(value)) {
        bits = 0;
      } else if (VarType(value) == varString) {
        ok = TryStrToInt64(VarToStr(value), bits);
      } else if (VarType(value) == varInt64) {
        // Every 64-bit number is a set of checks, the top bit (item 63) included.
        bits = value.AsInt64();
      } else if (IsNumericVariant(value) || VarType(value) == varDate) {
        // A fraction is cut towards zero, so 5.9 is read as 5. The range is tested before the
        // conversion, because converting a double that does not fit an Int64 is undefined in C++.
        // The upper limit is excluded, as 2 to the power of 63 is already one too many, and a NaN
        // fails both comparisons.
        const double d = std::trunc(value.AsDouble());
        ok = d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        if (ok) bits = Int64(d);
      } else {
        ok = false;
      }
      // Bit i is item i: 5 checks items 0 and 2. Items from 64 on have no bit and stay unchecked.
      if (ok)
        for (Integer i = 0; i < std::min(count, 64); ++i) states[i] = (bits >> i) & 1 ? cbsChecked : cbsUnchecked;
      break;
    }
    case cvfStatesString: {
      ok = CheckValueIsText(value, text);
      // A text shorter than the list leaves the remaining items unchecked, and characters beyond
      // the last item are not looked at. For three items "01" gives unchecked, checked, unchecked.
      for (Integer i = 0; ok && i < std::min(count, Integer(text.size())); ++i) {
        if (text[i] < '0' || text[i] > '2')
          ok = false;
        else
          states[i] = TcxCheckBoxState(text[i] - '0');
      }
      break;
    }
    default: ok = false; break;
  }
  // The parsers set states as they read, so a value that fails halfway leaves some behind.
  // Clearing them gives the caller all or nothing.
  if (!ok) std::fill(states.begin(), states.end(), cbsUnchecked);
  return ok;
}

// ==== Properties ===============================================================================

TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner), FValueChecked(true), FValueGrayed(Null()), FValueUnchecked(false) {
  // The texts are fetched once, when the object is made. The published properties compare with the
  // same resource strings to leave unchanged texts out of the form.
  FDisplayChecked = GetLocalizedResourceString(&cxSEditCheckBoxChecked);
  FDisplayUnchecked = GetLocalizedResourceString(&cxSEditCheckBoxUnchecked);
  FDisplayGrayed = GetLocalizedResourceString(&cxSEditCheckBoxGrayed);
}

TcxCustomCheckBoxProperties::~TcxCustomCheckBoxProperties() { orv::Free(FGlyph); }

TcxCustomEditClass TcxCustomCheckBoxProperties::GetEditClass() { return TcxCheckBox::StaticClass(); }
TcxCustomEditStyleClass TcxCustomCheckBoxProperties::GetStyleClass() { return TcxCheckBoxStyle::StaticClass(); }
TcxCustomEditViewDataClass TcxCustomCheckBoxProperties::GetViewDataClass() {
  return TcxCustomCheckBoxViewData::StaticClass();
}
TcxCustomEditViewInfoClass TcxCustomCheckBoxProperties::GetViewInfoClass() {
  return TcxCustomCheckBoxViewInfo::StaticClass();
}

// The copying runs between BeginUpdate and EndUpdate, and EndUpdate is also called when a step
// throws, so that the two stay paired.
void TcxCustomCheckBoxProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomCheckBoxProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    FAllowGrayed = s->FAllowGrayed;
    FDisplayChecked = s->FDisplayChecked;
    FDisplayGrayed = s->FDisplayGrayed;
    FDisplayUnchecked = s->FDisplayUnchecked;
    SetFullFocusRect(s->FFullFocusRect);
    // The field is passed rather than GetGlyph, which would create an empty bitmap in the source.
    // A source without a glyph passes null, and that removes the glyph here.
    SetGlyph(s->FGlyph);
    SetGlyphCount(s->FGlyphCount);
    SetMultiLine(s->FMultiLine);
    SetNullStyle(s->FNullStyle);
    SetUseAlignmentWhenInplace(s->FUseAlignmentWhenInplace);
    // The three values are copied together, past their setters. A setter refuses a value that
    // equals one of the other two, so copying False/True over True/False one by one would fail at
    // the first step. The setters' rule is kept by testing the source as a whole: all three must
    // differ, and checked and unchecked must not be Null.
    const Boolean distinct = !VarEqualsExactly(s->FValueChecked, s->FValueGrayed) &&
                             !VarEqualsExactly(s->FValueChecked, s->FValueUnchecked) &&
                             !VarEqualsExactly(s->FValueGrayed, s->FValueUnchecked);
    if (distinct && !VarIsNull(s->FValueChecked) && !VarIsNull(s->FValueUnchecked)) {
      FValueChecked = s->FValueChecked;
      FValueGrayed = s->FValueGrayed;
      FValueUnchecked = s->FValueUnchecked;
      Changed();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Makes an empty bitmap on the first call, so asking for the glyph creates it. Code that just
// wants to know whether there is one uses HasGlyph, as the view data does. Changes made to the
// bitmap itself are reported through GlyphChanged.
TBitmap* TcxCustomCheckBoxProperties::GetGlyph() {
  if (!FGlyph) {
    FGlyph = new TBitmap;
    FGlyph->SetOnChange(TNotifyEvent(this, &TcxCustomCheckBoxProperties::GlyphChanged));
  }
  return FGlyph;
}

// The picture is copied into the bitmap owned here, so the caller keeps its own. Null frees the
// owned one.
void TcxCustomCheckBoxProperties::SetGlyph(TBitmap* value) {
  if (!value)
    FreeAndNil(FGlyph);
  else
    GetGlyph()->Assign(value);
  Changed();
}

void TcxCustomCheckBoxProperties::SetGlyphCount(Integer value) {
  if (value == FGlyphCount) return;
  FGlyphCount = value;
  // Without a glyph the count has no effect on the drawing, so there is nothing to report.
  if (FGlyph) Changed();
}

void TcxCustomCheckBoxProperties::SetCaption(const AnsiString& value) {
  // The mark tells HandlePropertiesChange to pass the caption on to the control. It is set for an
  // equal text too, which then goes over with the next change of the properties.
  FIsCaptionAssigned = true;
  if (value == FCaption) return;
  FCaption = value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetFullFocusRect(Boolean value) {
  if (value == FFullFocusRect) return;
  FFullFocusRect = value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetMultiLine(Boolean value) {
  if (value == FMultiLine) return;
  FMultiLine = value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetNullStyle(TcxCheckBoxNullValueShowingStyle value) {
  if (value == FNullStyle) return;
  FNullStyle = value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetUseAlignmentWhenInplace(Boolean value) {
  if (value == FUseAlignmentWhenInplace) return;
  FUseAlignmentWhenInplace = value;
  Changed();
}

// A value must differ from all three current ones, or a state could no longer be told from its
// value; Null is allowed for the grayed state alone. A refused value is dropped without an error.
// While the owner loads, everything is taken, because the values arrive one after another and may
// clash for a moment: False for checked can come before True for unchecked.
Boolean TcxCustomCheckBoxProperties::AcceptsNewValue(const Variant& value, Boolean allowNull) {
  if (IsOwnerLoading()) return true;
  if (VarIsNull(value) && !allowNull) return false;
  return !VarEqualsExactly(value, FValueChecked) && !VarEqualsExactly(value, FValueGrayed) &&
         !VarEqualsExactly(value, FValueUnchecked);
}

void TcxCustomCheckBoxProperties::SetValueChecked(const Variant& value) {
  if (!AcceptsNewValue(value, false)) return;
  FValueChecked = value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetValueGrayed(const Variant& value) {
  if (!AcceptsNewValue(value, true)) return;
  FValueGrayed = value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetValueUnchecked(const Variant& value) {
  if (!AcceptsNewValue(value, false)) return;
  FValueUnchecked = value;
  Changed();
}

// Never fails: what is neither the checked nor the unchecked value counts as grayed, whether or
// not it equals ValueGrayed. The checked value is tried first.
TcxCheckBoxState TcxCustomCheckBoxProperties::GetStateOf(const Variant& value) {
  if (AreVariantsEqual(value, FValueChecked)) return cbsChecked;
  if (AreVariantsEqual(value, FValueUnchecked)) return cbsUnchecked;
  return cbsGrayed;
}

Variant TcxCustomCheckBoxProperties::GetValueOf(TcxCheckBoxState state) {
  switch (state) {
    case cbsChecked: return FValueChecked;
    case cbsUnchecked: return FValueUnchecked;
    default: return FValueGrayed;
  }
}

// Stricter than GetStateOf: just the three values themselves are accepted, while GetStateOf finds
// a state for any other value as well.
Boolean TcxCustomCheckBoxProperties::AcceptsEditValue(const Variant& value) {
  return inherited::AcceptsEditValue(value) &&
         (VarEqualsExactly(value, FValueChecked) || VarEqualsExactly(value, FValueGrayed) ||
          VarEqualsExactly(value, FValueUnchecked));
}

void TcxCustomCheckBoxProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean) {
  // The display value is the number of the state: 0 unchecked, 1 checked, 2 grayed.
  // DisplayValueToEditValue in the control turns it back.
  displayValue = Variant(Integer(GetStateOf(value)));
}

// Compares what is shown, not the values: two different values that both count as grayed are equal
// here.
Boolean TcxCustomCheckBoxProperties::AreDisplayValuesEqual(const Variant& v1, const Variant& v2) {
  return GetStateOf(v1) == GetStateOf(v2);
}

void TcxCustomCheckBoxProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  switch (GetStateOf(value)) {
    case cbsChecked: text = FDisplayChecked; break;
    case cbsUnchecked: text = FDisplayUnchecked; break;
    default: text = FDisplayGrayed; break;
  }
}

// ==== View info ================================================================================

namespace {

// A disabled box draws its caption embossed unless its text colour is its own (assigned, given by
// its skin, or a container's inner control) or the native style draws it.
Boolean CaptionDrawnEmbossed(const TcxCustomCheckBoxViewInfo* info) {
  return !info->IsEnabled && !info->IsInnerControlOfContainer && !info->IsTextColorAssigned && !info->NativeStyle;
}

}  // namespace

void TcxCustomCheckBoxViewInfo::Assign(TObject* source) {
  inherited::Assign(source);
  if (auto* s = dynamic_cast<TcxCustomCheckBoxViewInfo*>(source)) {
    CheckBoxState = s->CheckBoxState;
    State = s->State;
    CheckBoxRect = s->CheckBoxRect;
  }
}

void TcxCustomCheckBoxViewInfo::OffsetRects(Integer dx, Integer dy) {
  inherited::OffsetRects(dx, dy);
  CheckBoxRect = GetOffsetRect(CheckBoxRect, dx, dy);
  TextRect = GetOffsetRect(TextRect, dx, dy);
  // An empty rectangle means that no focus frame is drawn, so there is nothing to move.
  if (!orv::IsEmptyRect(FocusRect)) FocusRect = GetOffsetRect(FocusRect, dx, dy);
}

Boolean TcxCustomCheckBoxViewInfo::InvalidateChanges(TWinControl* control, TcxCustomEditViewInfo* previous) {
  auto* old = dynamic_cast<TcxCustomCheckBoxViewInfo*>(previous);
  Boolean changed = inherited::InvalidateChanges(control, previous);
  // A change of the check or of its mouse state repaints the square alone, not the caption. The
  // square is shifted by the view info's origin to get its place in the control. Without a window
  // there is nothing to repaint, but the change is still reported.
  if (old && (old->CheckBoxState != CheckBoxState || old->State != State)) {
    changed = true;
    if (control->HandleAllocated())
      InvalidateControlRect(control, GetOffsetRect(CheckBoxRect, OriginX, OriginY), false);
  }
  return changed;
}

void TcxCustomCheckBoxViewInfo::DoPaint(TcxCanvas* canvas) {
  const Boolean transparent = IsBackgroundTransparent();
  // A glyph, or a skin on an opaque background, needs the background behind it as well, so no area
  // is named for it. In the other cases the square less its border offset is passed, the part in
  // which DrawEditCheck draws its frame and mark.
  const Boolean underCheck = (!transparent && Painter) || HasGlyph;
  DrawBackgroundByMode(canvas, Bounds, true, underCheck ? TRect{} : CheckDeflate(CheckBoxRect, CheckBorderOffset));
  DrawEditCheck(canvas, CheckBoxRect, State, CheckBoxState, CheckBoxGlyph, CheckBoxGlyphCount, CheckBoxBorderStyle,
                NativeStyle, BorderColor, BackgroundColor, !transparent, IsDesignTime, IsFocused, true, Painter,
                NullValueShowingStyle);
  // A centred check has no room for a caption beside it, so none is drawn.
  if (Alignment != taCenter && !Text.empty()) {
    canvas->SetFont(TextFont);
    canvas->SetFontColor(DefaultTextColor);
    canvas->SetBrushClear(true);
    canvas->DrawTextInRect(Text, TextRect, TextFlags, !CaptionDrawnEmbossed(this));
    canvas->SetBrushClear(false);
  }
  if (!orv::IsEmptyRect(FocusRect)) {
    canvas->SetBrushColor(clWhite);
    canvas->SetFontColor(clBlack);
    canvas->DrawFocusFrame(FocusRect);
  }
}

// ==== View data ================================================================================

Integer TcxCustomCheckBoxViewData::GetDrawTextFlags() {
  // Text on several lines wraps and starts at the top of a standalone box, while a single line, or
  // text in a cell, is centred vertically. The prefix flag underlines the letter after '&', the
  // accelerator that Dispatch answers to.
  TcxCustomCheckBoxProperties* p = CheckProperties();
  Integer flags = p->GetCheckAlignment() == taCenter ? cxAlignHCenter : cxAlignLeft;
  flags |= cxShowPrefix;
  flags |= p->GetMultiLine() ? (cxWordBreak | cxDontClip) : cxSingleLine;
  flags |= (IsInplace || !p->GetMultiLine()) ? cxAlignVCenter : cxAlignTop;
  return flags;
}

// Leaves the rectangle empty when no frame is to be drawn: without the focus, in a cell, with a
// centred check or without a caption.
void TcxCustomCheckBoxViewData::CalculateFocusRect(TcxCanvas* canvas, TcxCustomCheckBoxViewInfo* info) {
  info->FocusRect = TRect{};
  if (!IsFocusedView || IsInplace || info->Alignment == taCenter) return;
  if (info->Text.empty()) return;
  TRect r = info->TextRect;
  if (!CheckProperties()->GetFullFocusRect() && canvas) {
    canvas->PushState();
    canvas->SetFont(info->TextFont);
    canvas->MeasureTextRect(info->Text, r, info->TextFlags);
    canvas->PopState();
  }
  // The frame stands one pixel outside the text, two at the bottom: a text measured at {20, 4, 70,
  // 17} gets {19, 3, 71, 19}. With FullFocusRect, or without a canvas to measure on, it surrounds
  // the whole text area instead.
  info->FocusRect = TRect{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 2};
}

// The order of the steps counts: the square is placed first, the caption gets what is left beside
// it, and the focus frame comes last since it depends on the caption. The inherited call goes
// before them all, as the client and border rectangles, the native style and the painter are read
// here but not set.
void TcxCustomCheckBoxViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                  TcxCustomEditViewInfo* viewInfo, TShiftState shift,
                                                  Integer button, const TPoint& mousePos) {
  auto* info = static_cast<TcxCustomCheckBoxViewInfo*>(viewInfo);
  // Read before anything can overwrite it: whether a held button still counts as pressed depends
  // on the state before this call.
  const TcxEditCheckState previous = info->CheckBoxState;
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  TcxCustomCheckBoxProperties* p = CheckProperties();
  auto* box = dynamic_cast<TcxCustomCheckBox*>(Edit);
  info->TextFlags = GetDrawTextFlags();
  if (box) info->Text = box->GetCaption();
  // A cell without a caption centres its check, unless UseAlignmentWhenInplace asks for the
  // alignment of the properties.
  const Boolean showsCaption = !IsInplace || p->GetUseAlignmentWhenInplace() || !info->Text.empty();
  info->Alignment = showsCaption ? p->GetCheckAlignment() : taCenter;
  info->CheckBoxBorderStyle = Style->GetEditBorderStyle();
  info->CheckBoxGlyph = p->HasGlyph() ? p->GetGlyph() : nullptr;
  info->CheckBoxGlyphCount = p->GetGlyphCount();
  info->NullValueShowingStyle = p->GetNullStyle();
  info->HasGlyph = CheckGlyphUsable(info->CheckBoxGlyph, info->CheckBoxGlyphCount);
  info->CheckBorderOffset =
      GetEditCheckBorderOffset(info->CheckBoxBorderStyle, info->NativeStyle, info->HasGlyph, info->Painter);
  // A skin that has a colour for disabled text gives the caption that colour, drawn flat.
  info->IsTextColorAssigned = Style->IsValueAssigned(csvTextColor) ||
                              (info->Painter && info->Painter->DefaultEditorTextColor(true) != clDefault);
  const TSize check = GetEditCheckSize(canvas, info->NativeStyle, info->CheckBoxGlyph, info->CheckBoxGlyphCount,
                                       info->Painter);
  TRect r = info->ClientRect;
  if (IsInplace) {
    if (info->Alignment == taLeftJustify) r.Left += 2;
    if (info->Alignment == taRightJustify) r.Right -= 2;
  } else {
    r = CheckDeflate(r, 2);
  }
  // The square is centred first and then moved to its side. A client area of {0, 0, 121, 21} less
  // 2 is {2, 2, 119, 19}; a check of 13 pixels is centred at {54, 4, 67, 17} and, for
  // taLeftJustify, moved by -52 to {2, 4, 15, 17}. In a narrow editor the width is cut to the room
  // there is, and nothing is left to move.
  const Integer cw = std::min(check.cx, GetClampedRectWidth(r));
  TRect c{r.Left + (GetClampedRectWidth(r) - cw) / 2, r.Top + (GetClampedRectHeight(r) - check.cy) / 2, 0, 0};
  c.Right = c.Left + cw;
  c.Bottom = c.Top + check.cy;
  if (cw < GetClampedRectWidth(r)) {
    if (info->Alignment == taLeftJustify) c = GetOffsetRect(c, r.Left - c.Left, 0);
    if (info->Alignment == taRightJustify) c = GetOffsetRect(c, r.Right - c.Right, 0);
  }
  info->CheckBoxRect = c;
  TRect t = info->ClientRect;
  if (IsInplace) {
    if (info->Alignment == taLeftJustify) t.Right -= 2;
    if (info->Alignment == taRightJustify) t.Left += 2;
  } else {
    t = CheckDeflate(t, 2);
    t.Top -= 1;
  }
  // A check as wide as the whole editor leaves the caption no width at all. Otherwise three pixels
  // separate the two: in the example above the text area becomes {18, 1, 119, 19}.
  if (check.cx >= bounds.Right - bounds.Left) {
    t.Right = t.Left;
  } else if (info->Alignment == taLeftJustify) {
    t.Left = c.Right + 3;
  } else if (info->Alignment == taRightJustify) {
    t.Right = c.Left - 3;
  }
  // An embossed caption's raised copy lies one pixel right and below the text.
  if (!info->Painter && CaptionDrawnEmbossed(info)) {
    t.Right += 1;
    t.Bottom += 1;
  }
  info->TextRect = t;
  // Mouse state.
  const Boolean spaceHeld = box && box->IsSpacePressed();
  // A disabled box is decided first, and a held Space key comes before the mouse, so moving the
  // mouse cannot release a check that the key holds down. The whole border rectangle reacts to the
  // mouse, not just the square.
  if (!IsEnabledView) {
    info->CheckBoxState = ecsDisabled;
  } else if (!spaceHeld && !IsDesignView && mousePos.X >= info->BorderRect.Left && mousePos.X < info->BorderRect.Right &&
             mousePos.Y >= info->BorderRect.Top && mousePos.Y < info->BorderRect.Bottom) {
    // A held left button counts as pressed if it went down here or the check was pressed already.
    // A button pressed elsewhere and dragged in stays normal. Dragging out ends the press for
    // good: the state turns normal and coming back does not restore it, so the release does not
    // toggle.
    const Boolean anyButton = shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle);
    if (!anyButton)
      info->CheckBoxState = ecsHot;
    else if (shift.Contains(ssLeft) && ((isMouseEvent && button == 1) || previous == ecsPressed))
      info->CheckBoxState = ecsPressed;
    else
      info->CheckBoxState = ecsNormal;
  } else {
    info->CheckBoxState = spaceHeld ? ecsPressed : ecsNormal;
  }
  CalculateFocusRect(canvas, info);
  if (IsInplace && info->CheckBoxBorderStyle == ebsSingle)
    info->BorderColor = (info->CheckBoxState == ecsHot || (IsDesignView && IsEnabledView)) ? clHighlight : clBtnShadow;
}

void TcxCustomCheckBoxViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value,
                                                 TcxCustomEditViewInfo* viewInfo) {
  auto* info = static_cast<TcxCustomCheckBoxViewInfo*>(viewInfo);
  // A preview always shows a checked box, whatever the value.
  info->State = PreviewMode ? cbsChecked : CheckProperties()->GetStateOf(value);
  if (IsInplace) info->Text.clear();
  info->BackgroundColor = Style->GetColor();
  CalculateFocusRect(canvas, info);
}

TSize TcxCustomCheckBoxViewData::GetContentSize(TcxCanvas* canvas, const Variant& value,
                                                const TcxEditSizeProperties& sizeLimits) {
  TcxCustomCheckBoxProperties* p = CheckProperties();
  auto* box = dynamic_cast<TcxCustomCheckBox*>(Edit);
  const TSize check = GetEditCheckSize(canvas, UsesNativeStyleFlag, p->HasGlyph() ? p->GetGlyph() : nullptr,
                                       p->GetGlyphCount(), Style->GetLookAndFeel()->GetSkinPainter());
  AnsiString caption = box ? box->GetCaption() : AnsiString();
  canvas->SetFont(Style->GetVisibleFont());
  if (IsInplace) {
    // A cell shows no caption: the square with the room its border style leaves around it, but
    // at least a line of the cell's text, so that a column of checks does not make rows taller.
    const Integer offset = GetEditCheckBorderOffset(
        Style->GetEditBorderStyle(), UsesNativeStyleFlag,
        CheckGlyphUsable(p->HasGlyph() ? p->GetGlyph() : nullptr, p->GetGlyphCount()),
        Style->GetLookAndFeel()->GetSkinPainter());
    // The offset of the border style decides the height: a check of 13 pixels takes 15 with offset
    // 0, 13 with offset 1 and 11 with offset 2, and then the line of text if that is higher.
    return TSize{check.cx + 4, std::max(check.cy + 2 * (1 - offset), canvas->TextHeightOf("Gg") + GetContentExtents().cy)};
  }
  // The four pixels are the two on each side that CalculateViewInfo takes off the client area; the
  // numbers in both places must agree, or the content would not fit.
  TSize size{check.cx + 4, check.cy + 4};
  if (!IsInplace && !caption.empty() && p->GetCheckAlignment() != taCenter) {
    // A negative width or kMaxInt stands for no limit. The text is then measured in a very wide
    // rectangle, so that it wraps at its own line breaks alone.
    TRect r{0, 0, sizeLimits.Width >= 0 && sizeLimits.Width != orv::kMaxInt ? sizeLimits.Width : 0x7FFFF, 0};
    // The text is measured from the top, because just its size is wanted and not its place in a
    // box.
    canvas->MeasureTextRect(caption, r, (GetDrawTextFlags() & ~cxAlignVCenter) | cxAlignTop);
    // The 3 is the gap that CalculateViewInfo leaves between check and caption. A check of 13 and
    // a text of 50 pixels give 17 + 3 + 50 + 2 = 72.
    size.cx += 3 + r.Width() + 2;
    size.cy = std::max(size.cy, r.Height() + 4);
  } else if (p->GetCheckAlignment() == taCenter) {
    // A centred check stands in a line of the editor's text: the box is at least that high.
    size.cy = std::max(size.cy, canvas->TextHeightOf("Gg"));
  }
  return size;
}

// ==== The control ==============================================================================

TcxCustomCheckBox::TcxCustomCheckBox(TComponent* owner) : TcxCustomEdit(owner) {
  SetDefaultSize(121, 21);
  InitParentColor();
}

TcxCustomEditPropertiesClass TcxCustomCheckBox::GetPropertiesClass() {
  return TcxCustomCheckBoxProperties::StaticClass();
}
TcxCustomEditPropertiesClass TcxCheckBox::GetPropertiesClass() { return TcxCheckBoxProperties::StaticClass(); }

void TcxCustomCheckBox::Initialize() {
  inherited::Initialize();
  TControlStyle style = GetControlStyle();
  // Without this style the second press of a quick pair arrives as an ordinary press, so fast
  // clicking toggles each time.
  style.Exclude(csDoubleClicks);
  SetControlStyle(style);
  Variant value;
  DisplayValueToEditValue(Variant(Integer(cbsUnchecked)), value, false);
  orv::TEditChangeEventsLock changeLock(this, false);
  // The inherited method is called on purpose: the override in this class would run Click and
  // DoChange for a mere starting value. As the override also keeps the view info's state up to
  // date, that is done by hand below.
  inherited::AssignEditValue(value, false);
  changeLock.Unlock();
  GetCheckViewInfo()->State = cbsUnchecked;
}

void TcxCustomCheckBox::Loaded() {
  // The stored (or default) state is applied inside the locks as well: creating a form runs
  // none of the application's Click or change handlers, and the change seen while locked is
  // dropped, not fired on unlocking.
  FIsLoadingState = true;
  orv::TEditChangeEventsLock changeLock(this, false);
  LockClick(true);
  try {
    inherited::Loaded();
    // SetState put the state aside while the form was being read. It is applied now, when
    // ValueChecked, ValueGrayed and ValueUnchecked are known, and the flag is cleared so that it
    // is applied once.
    if (FHasStreamedState) {
      FHasStreamedState = false;
      SetState(FStreamedState);
    } else if (!GetDataBinding()->GetDefaultValuesProvider()->IsDataBound()) {
      // The state was left at its default, unchecked, which the description does not store: the
      // edit value must say so too, whatever ValueChecked and ValueUnchecked are.
      SetState(cbsUnchecked);
    }
  } catch (...) {
    LockClick(false);
    FIsLoadingState = false;
    throw;
  }
  LockClick(false);
  changeLock.Unlock();
  FIsLoadingState = false;
}

TcxContainerStyleValues TcxCustomCheckBox::GetUnstoredStyleValues() {
  TcxContainerStyleValues values = inherited::GetUnstoredStyleValues();
  values.Include(csvEdges);
  return values;
}

void TcxCustomCheckBox::GetAutoSizeLimits(TcxEditSizeProperties& limits) {
  inherited::GetAutoSizeLimits(limits);
  // The caption wraps in the room beside the check, where it is drawn, not in the whole width.
  limits.MaxLineCount = GetActiveCheckProperties()->GetMultiLine() ? 0 : 1;
  const TRect& text = GetCheckViewInfo()->TextRect;
  if (!orv::IsEmptyRect(text)) limits.Width = text.Right - text.Left;
}

// Turns the number of a state into the value that stands for it. Something that is not a number,
// or lies outside 0 to 2, leaves editValue as the caller passed it.
void TcxCustomCheckBox::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean) {
  if (!IsNumericVariant(displayValue)) return;
  const Integer state = Integer(displayValue.AsDouble());
  if (state < 0 || state > 2) return;
  editValue = GetActiveCheckProperties()->GetValueOf(TcxCheckBoxState(state));
}

TcxCheckBoxState TcxCustomCheckBox::GetState() {
  // Derived from the edit value on each call. The view info's State is a copy of the last state
  // shown, kept to find out whether a change has to be reported.
  return GetActiveCheckProperties()->GetStateOf(GetEditValueProperty());
}

void TcxCustomCheckBox::SetState(TcxCheckBoxState value) {
  // The values that stand for the states may not have been read yet, so the state cannot be turned
  // into an edit value; Loaded does that later.
  if (GetComponentState().Contains(csLoading)) {
    FStreamedState = value;
    FHasStreamedState = true;
    return;
  }
  // A value that already means this state is kept: setting cbsGrayed over some unknown value does
  // not replace it by ValueGrayed. An Empty edit value is always written, even if its state
  // happens to match.
  if (value == GetState() && !VarIsEmpty(GetEditValueProperty())) return;
  Variant editValue;
  DisplayValueToEditValue(Variant(Integer(value)), editValue, false);
  ChangeEditValue(editValue);
}

// For a state that comes from an action. Two locks are needed, because AssignEditValue reports a
// change in two ways: the click lock stops Click, and the change lock holds back the change
// events. The click lock is released on an exception too.
void TcxCustomCheckBox::SetCheckedSilently(Boolean value) {
  LockClick(true);
  try {
    orv::TEditChangeEventsLock changeLock(this, false);
    SetChecked(value);
    changeLock.Unlock();
  } catch (...) {
    LockClick(false);
    throw;
  }
  LockClick(false);
}

Boolean TcxCustomCheckBox::IsStateStored() {
  // The action gives the state back when the form is read.
  auto* action = dynamic_cast<TCustomAction*>(GetAction());
  if (!action) return true;
  // A state that agrees with the action is left out of the form. The grayed state is always
  // stored, as an action knows just checked and unchecked.
  const TcxCheckBoxState state = GetState();
  return !(state == cbsChecked && action->GetChecked()) && !(state == cbsUnchecked && !action->GetChecked());
}

TControlActionLinkClass TcxCustomCheckBox::GetActionLinkClass() { return TcxCheckBoxActionLink::StaticClass(); }

void TcxCustomCheckBox::ActionChange(TObject* sender, bool checkDefaults) {
  inherited::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // A state read from the form description wins over the action's while loading.
  if (GetComponentState().Contains(csLoading) && FHasStreamedState) return;
  // With checkDefaults a box that is already checked keeps its state, and just one that is not
  // takes over the action's. Without it the action always wins.
  if (!checkDefaults || !GetChecked()) SetCheckedSilently(action->GetChecked());
}

// The box follows the action only as long as both show the same. A grayed box, or one that was set
// differently from its action, is no longer linked, and SetChecked then leaves it alone.
bool TcxCheckBoxActionLink::IsCheckedLinked() {
  auto* box = dynamic_cast<TcxCustomCheckBox*>(FClient);
  return inherited::IsCheckedLinked() && box && box->GetState() != cbsGrayed &&
         bool(box->GetChecked()) == CustomAction()->GetChecked();
}

void TcxCheckBoxActionLink::SetChecked(bool value) {
  if (IsCheckedLinked()) static_cast<TcxCustomCheckBox*>(FClient)->SetCheckedSilently(value);
}

void TcxCustomCheckBox::AssignEditValue(const Variant& value, Boolean isUserAction) {
  TcxCustomCheckBoxViewInfo* info = GetCheckViewInfo();
  // The comparison uses the state last shown, so a new value with the same state, such as one
  // unknown value after another, fires neither Click nor the change event.
  const TcxCheckBoxState before = info->State;
  inherited::AssignEditValue(value, isUserAction);
  const TcxCheckBoxState after = GetActiveCheckProperties()->GetStateOf(value);
  if (after != before) {
    // Stored before the handlers run: a handler that causes another assignment or a change of the
    // properties is then compared with the new state, and the same change is not reported twice.
    // Click comes before DoChange.
    info->State = after;
    if (GetClickLockCount() == 0) Click();
    DoChange();
  }
  RefreshStateAtCursor(false);
}

// The order is unchecked, grayed, checked, unchecked, where the grayed step is left out unless
// AllowGrayed is set. A box that is grayed because of its value still goes on to checked.
void TcxCustomCheckBox::Toggle() {
  TcxCustomCheckBoxProperties* p = GetActiveCheckProperties();
  // The locks made with False in Loaded and SetCheckedSilently drop the changes; this one collects
  // them, and they fire at Unlock, after the state is complete and the user change is over.
  orv::TEditChangeEventsLock changeLock(this);
  SetUserChangeInProgress(true);
  try {
    switch (GetState()) {
      case cbsUnchecked: SetState(p->GetAllowGrayed() ? cbsGrayed : cbsChecked); break;
      case cbsChecked: SetState(cbsUnchecked); break;
      case cbsGrayed: SetState(cbsChecked); break;
    }
  } catch (...) {
    // Over before the caught change events fire.
    SetUserChangeInProgress(false);
    throw;
  }
  SetUserChangeInProgress(false);
  changeLock.Unlock();
  // Posting comes after the change events, and only a value that passes validation is posted.
  if (p->GetImmediatePost() && CanPostEditValue() && ValidateEditValue(true)) PostEditValue(false);
}

// In a standalone box Space works like a push button: pressing shows the check as pressed, and
// DoEditKeyUp toggles it. In a cell the key goes on, and DoEditKeyPress toggles at once.
void TcxCustomCheckBox::DoEditKeyDown(Word& key, TShiftState shift) {
  if (key == VK_SPACE && !IsInplace()) {
    const TcxEditCheckState state = GetCheckViewInfo()->CheckBoxState;
    // Repeated key messages find the check already pressed and change nothing, and a disabled box
    // does not react. The key is used up in both cases.
    if (state == ecsNormal || state == ecsHot) {
      FIsSpacePressed = true;
      GetCheckViewInfo()->CheckBoxState = ecsPressed;
      RefreshStateAtCursor(false);
    }
    key = 0;
    return;
  }
  inherited::DoEditKeyDown(key, shift);
}

// A standalone box swallows the character, since the key-down and key-up handlers do the work and
// handling it here would toggle twice.
void TcxCustomCheckBox::DoEditKeyPress(char& key) {
  if (key == ' ') {
    if (IsInplace()) {
      const TcxEditCheckState state = GetCheckViewInfo()->CheckBoxState;
      if (state == ecsNormal || state == ecsHot) Toggle();
    }
    key = 0;
    return;
  }
  inherited::DoEditKeyPress(key);
}

void TcxCustomCheckBox::DoEditKeyUp(Word& key, TShiftState shift) {
  if (key == VK_SPACE && FIsSpacePressed) {
    // Cleared before Toggle: while the flag is set, CalculateViewInfo keeps the check pressed, and
    // it would be drawn so after the key is up. A flag that DoExit cleared in the meantime means
    // that this release toggles nothing.
    FIsSpacePressed = false;
    // Set by hand before Toggle refreshes the state. With the mouse over the box a change straight
    // from pressed to hot could be taken for a mouse release by ProcessButtonStateChange and
    // toggle a second time.
    GetCheckViewInfo()->CheckBoxState = ecsNormal;
    if (HandleAllocated()) InvalidateControlRect(this, GetCheckViewInfo()->CheckBoxRect, false);
    Toggle();
    key = 0;
    return;
  }
  inherited::DoEditKeyUp(key, shift);
}

// A mouse click is recognised by comparing two view infos rather than from the button message. Hot
// means that no button is down, so pressed before and hot now is a release over the editor. A
// press dragged out has turned normal and does not come through here as a click.
void TcxCustomCheckBox::ProcessButtonStateChange(TcxCustomEditViewInfo* previous) {
  auto* old = dynamic_cast<TcxCustomCheckBoxViewInfo*>(previous);
  // Released over the editor: the pressed check turns hot.
  if (old && old->CheckBoxState == ecsPressed && GetCheckViewInfo()->CheckBoxState == ecsHot) {
    Toggle();
    return;
  }
  inherited::ProcessButtonStateChange(previous);
}

void TcxCustomCheckBox::HandlePropertiesChange(TObject* sender) {
  TcxCustomCheckBoxProperties* p = GetActiveCheckProperties();
  if (p->IsCaptionAssigned()) {
    // Cleared before SetCaption, so that a change of the properties raised on the way finds
    // nothing left to pass on.
    p->ClearCaptionAssigned();
    SetCaption(p->GetCaption());
  }
  TcxCustomCheckBoxViewInfo* info = GetCheckViewInfo();
  // New properties can give the same edit value another state: a value "Y" that was grayed becomes
  // checked once ValueChecked is "Y". That counts as a change for the application, so Click and
  // DoChange run, unless the change events are locked.
  const TcxCheckBoxState state = p->GetStateOf(GetEditValueProperty());
  if (state != info->State && !IsLoadingOrDestroying()) {
    info->State = state;
    if (HandleAllocated()) InvalidateControlRect(this, info->CheckBoxRect, false);
    if (!GetChangeEventsCatcher()->IsLocked()) {
      Click();
      DoChange();
    }
  }
  inherited::HandlePropertiesChange(sender);
}

void TcxCustomCheckBox::TextChanged() {
  inherited::TextChanged();
  // The view info keeps its own copy of the caption, so it is renewed before the layout is worked
  // out from it.
  GetCheckViewInfo()->Text = GetCaption();
  if (HandleAllocated()) RefreshStateAtCursor(false);
  Invalidate();
}

void TcxCustomCheckBox::DoExit() {
  // When the focus leaves with Space held down, the key's release goes to another control. Without
  // this the check would stay pressed.
  FIsSpacePressed = false;
  inherited::DoExit();
}

void TcxCustomCheckBox::Dispatch(TMessage& message) {
  if (message.Msg == WM_LBUTTONUP) {
    // The editor clicks through Toggle; the release itself clicks nothing.
    SetControlState(GetControlState() - TControlState{csClicked});
  } else if (message.Msg == CM_DIALOGCHAR && IsAccel(Word(message.WParam), GetCaption()) && CanFocus()) {
    SetFocus();
    // Taking the focus can fail, for instance when another control's exit handler keeps it, and
    // the box is then not toggled. The result of 1 still marks the accelerator as handled.
    if (Focused()) Toggle();
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

// ==== Published ================================================================================

const orv::EnumNames<TcxCheckBoxNullValueShowingStyle> kNullStyleNames(
    "TcxCheckBoxNullValueShowingStyle", {"nssUnchecked", "nssInactive", "nssGrayedChecked"});
// The names stand in the order of the enumeration, unchecked, checked, grayed, the same numbers
// that the cvfStatesString format writes as digits.
const orv::EnumNames<TcxCheckBoxState> kCheckBoxStateNames("TcxCheckBoxState",
                                                           {"cbsUnchecked", "cbsChecked", "cbsGrayed"});

ORV_PUBLISH(TcxCaptionItem) {
  using T = TcxCaptionItem;
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("Tag", &T::GetTag, &T::SetTag).Default(0);
}

ORV_PUBLISH(TcxCheckBoxProperties) {
  using T = TcxCheckBoxProperties;
  // A value equal to the stated default is not written to the form, so each default here must
  // match what a new object starts with, or a reloaded form would differ from the saved one.
  p.Property("Alignment", &T::GetCheckAlignment, &T::SetCheckAlignment).Default(taLeftJustify);
  p.Property("AllowGrayed", &T::GetAllowGrayed, &T::SetAllowGrayed).Default(false);
  p.Property("AssignedValues", [](T* x) { return x->GetAssignedValues(); });
  // Not stored here because HandlePropertiesChange passes the caption on to the control, which
  // publishes a Caption of its own.
  p.Property("Caption", &T::GetCaption, &T::SetCaption).Stored([](T*) { return false; });
  p.Property("ClearKey", &T::GetClearKey, &T::SetClearKey).Default(TShortCut(0));
  // A text that still equals the resource string is not stored, so a form with untouched texts
  // shows those of the language the program runs in.
  p.Property("DisplayChecked", &T::GetDisplayChecked, &T::SetDisplayChecked)
      .Stored([](T* x) { return x->GetDisplayChecked() != GetLocalizedResourceString(&cxSEditCheckBoxChecked); });
  p.Property("DisplayUnchecked", &T::GetDisplayUnchecked, &T::SetDisplayUnchecked)
      .Stored([](T* x) { return x->GetDisplayUnchecked() != GetLocalizedResourceString(&cxSEditCheckBoxUnchecked); });
  p.Property("DisplayGrayed", &T::GetDisplayGrayed, &T::SetDisplayGrayed)
      .Stored([](T* x) { return x->GetDisplayGrayed() != GetLocalizedResourceString(&cxSEditCheckBoxGrayed); });
  p.Property("FullFocusRect", &T::GetFullFocusRect, &T::SetFullFocusRect).Default(false);
  // HasGlyph is asked before storing, since GetGlyph would create an empty bitmap just to find
  // that there is nothing to store.
  p.Property("Glyph", [](T* x) { return x->GetGlyph(); }, [](T* x, TBitmap* v) { x->SetGlyph(v); })
      .Stored([](T* x) { return x->HasGlyph(); });
  p.Property("GlyphCount", &T::GetGlyphCount, &T::SetGlyphCount).Default(6);
  p.Property("ImmediatePost", &T::GetImmediatePost, &T::SetImmediatePost).Default(false);
  p.Property("MultiLine", &T::GetMultiLine, &T::SetMultiLine).Default(false);
  p.Property("NullStyle", &T::GetNullStyle, &T::SetNullStyle).Default(nssGrayedChecked);
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored([](T* x) { return x->IsReadOnlyStored(); });
  p.Property("UseAlignmentWhenInplace", &T::GetUseAlignmentWhenInplace, &T::SetUseAlignmentWhenInplace).Default(false);
  // True, Null and False are the constructor's values, and each value property is stored only when
  // it differs from its own. They are Variants, so a test replaces the plain default.
  p.Property("ValueChecked", [](T* x) { return x->GetValueChecked(); }, [](T* x, Variant v) { x->SetValueChecked(v); })
      .Stored([](T* x) { return !VarEqualsExactly(x->GetValueChecked(), Variant(true)); });
  p.Property("ValueGrayed", [](T* x) { return x->GetValueGrayed(); }, [](T* x, Variant v) { x->SetValueGrayed(v); })
      .Stored([](T* x) { return !VarIsNull(x->GetValueGrayed()); });
  p.Property("ValueUnchecked", [](T* x) { return x->GetValueUnchecked(); }, [](T* x, Variant v) { x->SetValueUnchecked(v); })
      .Stored([](T* x) { return !VarEqualsExactly(x->GetValueUnchecked(), Variant(false)); });
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnEditValueChanged", &T::GetOnEditValueChanged, &T::SetOnEditValueChanged);
  p.Property("OnValidate", &T::GetOnValidate, &T::SetOnValidate);
}

ORV_PUBLISH(TcxCheckBoxStyle) {}

ORV_PUBLISH(TcxCheckBox) {
  using T = TcxCheckBox;
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishCaption(p);
  orv::PublishDrag(p);
  p.Property("AutoSize", [](T* x) { return x->GetAutoSize(); }, [](T* x, bool v) { x->SetAutoSize(v); }).Default(true);
  // Never stored: State holds the same fact and can also say grayed.
  p.Property("Checked", [](T* x) { return bool(x->GetChecked()); }, [](T* x, bool v) { x->SetChecked(v); })
      .Stored([](T*) { return false; });
  p.Property("ParentBackground", &TWinControl::GetParentBackground, &TWinControl::SetParentBackground).Default(true);
  p.Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true);
  p.Property("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxCheckBoxProperties* v) { x->SetProperties(v); });
  // Stored when both tests ask for it: the state is not the default, unchecked, and IsStateStored
  // finds no action that would give it back.
  p.Property("State", [](T* x) { return x->GetState(); }, [](T* x, TcxCheckBoxState v) { x->SetState(v); })
      .Default(cbsUnchecked)
      .Stored([](T* x) { return x->IsStateStored(); });
  orv::PublishEditStyles(p);
  orv::PublishTabs(p, true);
  p.Property("Transparent", [](T* x) { return x->GetTransparent(); }, [](T* x, bool v) { x->SetTransparent(v); }).Default(false);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  p.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  p.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
  orv::PublishDockEvents(p);
  orv::PublishKeyEvents(p);
  p.Property("OnEditing", [](T* x) { return x->GetOnEditing(); }, [](T* x, TcxEditEditingEvent v) { x->SetOnEditing(v); });
}
