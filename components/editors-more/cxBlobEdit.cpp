/*
 * Implements a drop-down editor for BLOB values: closed, it shows a glyph or a short text; open,
 * it edits a memo or a picture in a popup. The properties settle the kind of value, by detection
 * when it is bekAuto, and the view data turn value and kind into either ShownText or
 * KindGlyphIndex for painting. Opening runs DoInitPopup, which builds or reuses FPopupContent and
 * its buttons, and SetupPopupWindow, which places them. Keys and buttons record their outcome in
 * FPopupModalResult before closing, and PopupWindowClosed reads it to decide whether the content
 * becomes the new value.
 */
#include "components/editors-more/cxBlobEdit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "components/editors/cxButtons.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxTextEditPublished.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// The constant exists for its initializer: running it during static initialization enters the
// properties class in the registry without an explicit call from elsewhere.
const bool kBlobEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxBlobEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryBlobItem));
  return true;
}();

// The cell a kind glyph takes. CalculateViewInfo centres it in the client area and
// CalculateEditSize reserves its width, so both follow a change here, while the offsets in
// DrawBlobKindGlyph are fixed numbers that fit 18 by 16.
constexpr Integer kBlobGlyphWidth = 18;
constexpr Integer kBlobGlyphHeight = 16;

// The kind glyphs (index: 0 BLOB, 2 memo, 4 picture, 6 OLE; plus one when there is a value): a
// sheet with the kind's mark, grey without a value.
void DrawBlobKindGlyph(TcxCanvas* canvas, const TRect& r, Integer index, Boolean enabled) {
  // The index packs two facts: its half selects the mark, its lowest bit tells of a value. Index 3
  // is a memo with a value (3 / 2 = 1, odd); index 2 is the same mark in grey.
  const Boolean hasValue = index % 2 == 1;
  const TColor ink = !enabled || !hasValue ? clGrayText : clWindowText;
  // In the 18 by 16 cell this leaves a sheet of 12 by 14, with 3 pixels free on the left and right
  // and 1 above and below.
  const TRect sheet{r.Left + 3, r.Top + 1, r.Left + 15, r.Top + 15};
  canvas->FillRect(sheet, hasValue ? clWindow : clBtnFace);
  canvas->DrawBorderLines(sheet, ink, 1, cxBordersAll);
  switch (index / 2) {
    case 1:  // memo: lines of text
      // With a sheet 14 high, y takes the offsets 3, 6 and 9 and stops before 12, giving three
      // lines of text.
      for (Integer y = sheet.Top + 3; y < sheet.Bottom - 2; y += 3)
        canvas->FillRect(TRect{sheet.Left + 2, y, sheet.Right - 2, y + 1}, ink);
      break;
    case 2:  // picture: a hill under a sun
      canvas->FillRect(TRect{sheet.Left + 2, sheet.Bottom - 5, sheet.Right - 2, sheet.Bottom - 2}, ink);
      canvas->FillRect(TRect{sheet.Right - 5, sheet.Top + 2, sheet.Right - 3, sheet.Top + 4}, ink);
      break;
    case 3:  // OLE: a framed box
      canvas->DrawBorderLines(TRect{sheet.Left + 3, sheet.Top + 4, sheet.Right - 3, sheet.Bottom - 4}, ink, 1, cxBordersAll);
      break;
    default:  // raw data: dots
      // The columns fall at the offsets 2, 5 and 8 and the rows at 3, 6 and 9, so the sheet
      // carries nine dots.
      for (Integer y = sheet.Top + 3; y < sheet.Bottom - 2; y += 3)
        for (Integer x = sheet.Left + 2; x < sheet.Right - 2; x += 3)
          canvas->FillRect(TRect{x, y, x + 1, y + 1}, ink);
      break;
  }
}

// The characters of a value held as an array of bytes (a BLOB field's), which has no string form.
AnsiString ByteArrayText(const Variant& value) {
  // The mask strips the array flag and leaves the element type. An array of other elements is not
  // read as characters and gives an empty text.
  if ((VarType(value) & varTypeMask) != varByte) return AnsiString();
  Variant copy = value;
  // Both bounds are inclusive, hence the one added: bounds 0 and 4 mean five bytes.
  const Integer n = VarArrayHighBound(copy, 1) - VarArrayLowBound(copy, 1) + 1;
  if (n <= 0) return AnsiString();
  // The length comes from the array's bounds and not from a terminator, so zero bytes inside the
  // data stay in the text.
  AnsiString text(std::size_t(n), '\0');
  std::memcpy(text.data(), VarArrayLock(copy), std::size_t(n));
  VarArrayUnlock(copy);
  return text;
}

// The cast is not checked at run time: callers must pass properties of this class or a descendant,
// as the view data below do with their own Properties.
TcxCustomBlobEditProperties* AsBlobProperties(TcxCustomEditProperties* p) {
  return static_cast<TcxCustomBlobEditProperties*>(p);
}

}  // namespace

// ==== Properties ===============================================================================

TcxCustomBlobEditProperties::TcxCustomBlobEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner) {
  // The same default is compared against when PictureGraphicClassName is published, so that a
  // changed class can be told from the initial one.
  FPictureGraphicClass = DefaultPictureGraphicClass();
  SetImmediatePopup(true);
  // A starting width only: CreatePopupButtons replaces it with one that has room for the buttons.
  SetPopupMinWidth(160);
  SetPopupMinHeight(140);
}

TcxCustomEditViewDataClass TcxCustomBlobEditProperties::GetViewDataClass() { return TcxBlobEditViewData::StaticClass(); }
// The view data cast their view info to TcxBlobEditViewInfo without a check, so a descendant that
// returns another class here must derive it from that one.
TcxCustomEditViewInfoClass TcxCustomBlobEditProperties::GetViewInfoClass() { return TcxBlobEditViewInfo::StaticClass(); }
TcxCustomEditClass TcxCustomBlobEditProperties::GetEditClass() { return TcxBlobEdit::StaticClass(); }
orv::ClassOf<TcxCustomEditPopupWindow> TcxCustomBlobEditProperties::GetPopupWindowClass() {
  return TcxBlobEditPopupWindow::StaticClass();
}

// Copies the settings of another blob properties object; a source of any other class is left
// wholly to the inherited method.
void TcxCustomBlobEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomBlobEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // The setters below each report a change, so the copy runs as one update. EndUpdate must be
  // reached on the exception path too, or the object would stay in its updating state.
  BeginUpdate();
  try {
    inherited::Assign(source);
    FAlwaysSaveData = s->FAlwaysSaveData;
    // Goes through the setter, unlike the plain fields, because the shape of the first button
    // depends on the kind.
    SetBlobEditKind(s->FBlobEditKind);
    SetBlobPaintStyle(s->FBlobPaintStyle);
    FMemoAutoReplace = s->FMemoAutoReplace;
    FMemoCharCase = s->FMemoCharCase;
    FMemoMaxLength = s->FMemoMaxLength;
    FMemoOEMConvert = s->FMemoOEMConvert;
    FMemoScrollBars = s->FMemoScrollBars;
    FMemoWantReturns = s->FMemoWantReturns;
    FMemoWantTabs = s->FMemoWantTabs;
    FMemoWordWrap = s->FMemoWordWrap;
    FPictureAutoSize = s->FPictureAutoSize;
    FPictureFilter = s->FPictureFilter;
    SetPictureGraphicClass(s->FPictureGraphicClass);
    FPictureTransparency = s->FPictureTransparency;
    FShowExPopupItems = s->FShowExPopupItems;
    FShowPicturePopup = s->FShowPicturePopup;
    FOnAssignPicture = s->FOnAssignPicture;
    FOnGetGraphicClass = s->FOnGetGraphicClass;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Changes the kind and keeps the first button in step with it. An unchanged kind returns early and
// leaves the button as it is.
void TcxCustomBlobEditProperties::SetBlobEditKind(TcxBlobEditKind value) {
  if (FBlobEditKind == value) return;
  FBlobEditKind = value;
  // The arrow marks the two kinds that CanDropDown lets open, memo and picture; the others get an
  // ellipsis. An editor without buttons has nothing to adjust.
  if (GetButtons()->GetCount() > 0)
    GetButtons()->GetItem(0)->SetKind(value == bekMemo || value == bekPict ? bkDown : bkEllipsis);
  Changed();
}

void TcxCustomBlobEditProperties::SetBlobPaintStyle(TcxBlobPaintStyle value) {
  if (FBlobPaintStyle == value) return;
  FBlobPaintStyle = value;
  Changed();
}

void TcxCustomBlobEditProperties::SetPictureGraphicClass(TGraphicClass value) {
  if (FPictureGraphicClass == value) return;
  FPictureGraphicClass = value;
  Changed();
}

// Gives an empty name when no class is fixed, which is also the condition for writing the extra
// entry in DefineProperties.
AnsiString TcxCustomBlobEditProperties::GetPictureGraphicClassName() const {
  return FPictureGraphicClass ? AnsiString(FPictureGraphicClass->ClassName()) : AnsiString();
}

// An empty name clears the class, so that it is chosen for each value; a name that is not found
// leaves the current class in force.
void TcxCustomBlobEditProperties::SetPictureGraphicClassName(const AnsiString& value) {
  if (value.empty()) {
    SetPictureGraphicClass(TGraphicClass());
    return;
  }
  if (TGraphicClass c = FindKnownGraphicClass(value)) SetPictureGraphicClass(c);
}

// A fixed class wins and the event is not asked. Otherwise the event may replace a proposal, which
// is TBitmap for a paste and no class for a load; without a handler the proposal is the result.
TGraphicClass TcxCustomBlobEditProperties::ResolveGraphicClass(TObject* item, Integer recordIndex,
                                                               Boolean pastingFromClipboard) {
  if (FPictureGraphicClass) return FPictureGraphicClass;
  TGraphicClass result = pastingFromClipboard ? TGraphicClass(TBitmap::StaticClass()) : TGraphicClass();
  if (FOnGetGraphicClass) FOnGetGraphicClass(item, recordIndex, pastingFromClipboard, result);
  return result;
}

void TcxCustomBlobEditProperties::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // The entry is written only while no class is set. Reading it back removes the class that the
  // constructor put in, which the absence of a name alone would not do.
  filer->DefineProperty("IsPictureGraphicClassNameEmpty",
                        TReaderProc(this, &TcxCustomBlobEditProperties::ReadIsPictureGraphicClassNameEmpty),
                        TWriterProc(this, &TcxCustomBlobEditProperties::WriteIsPictureGraphicClassNameEmpty),
                        GetPictureGraphicClassName().empty());
}

// Whatever the value read, the class is left to the data.
void TcxCustomBlobEditProperties::ReadIsPictureGraphicClassNameEmpty(TReader* reader) {
  // The value is unused but has to be read, or the reader would stand on it when it looks for the
  // next entry.
  reader->ReadBoolean();
  SetPictureGraphicClass(TGraphicClass());
}

void TcxCustomBlobEditProperties::WriteIsPictureGraphicClassNameEmpty(TWriter* writer) {
  writer->WriteBoolean(true);
}

// Turns bekAuto into a definite kind, and does so once: after that the first test returns at once,
// even if the data later change. Code that depends on the kind calls this first, as the view data,
// CanDropDown and CreatePopupContent do.
void TcxCustomBlobEditProperties::AutoDetectBlobKind() {
  if (FBlobEditKind != bekAuto) return;
  IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
  // A provider without active data cannot tell the kind yet, so it stays bekAuto and a later call
  // tries again.
  if (provider && !provider->HasActiveData()) return;
  // A stand-alone editor hands its properties their provider only at the end of its making: the
  // view data made before that (for the edit metrics) must leave the kind for the provider to tell.
  if (!provider)
    if (auto* edit = dynamic_cast<TcxCustomEdit*>(GetOwner()); edit && !edit->IsInplace()) return;
  // Detection happens in the middle of view calculation and comparisons, so the kind is set under
  // the change lock. The lock is released on both paths.
  SetChangeLock(true);
  try {
    // Left here are properties without a provider whose owner is an in-place editor or no editor
    // at all; they are treated as raw data.
    if (!provider) {
      SetBlobEditKind(bekBlob);
    } else {
      // The provider's number is an index into this table: 2 gives a picture, 3 a memo and 4 an
      // OLE object. Numbers outside 0 to 4 fall back to raw data.
      static const TcxBlobEditKind kinds[] = {bekBlob, bekBlob, bekPict, bekMemo, bekOle};
      const Integer k = provider->DefaultBlobKind();
      SetBlobEditKind(k >= 0 && k <= 4 ? kinds[k] : bekBlob);
    }
  } catch (...) {
    SetChangeLock(false);
    throw;
  }
  SetChangeLock(false);
}

// Makes the text drawn in the cell from the kind and the paint style. The icon style yields no
// text, as do kinds that a style has no text for; a bekAuto kind is not resolved here.
AnsiString TcxCustomBlobEditProperties::BlobDisplayText(const Variant& value, Boolean full) {
  // Asking for the full text overrides the paint style, but only for a memo held as a string; a
  // byte array goes on to the styles below.
  if (full && FBlobEditKind == bekMemo && VarIsStr(value)) return VarToStr(value);
  switch (FBlobPaintStyle) {
    case bpsDefault:
      if (FBlobEditKind == bekMemo)
        return GetLocalizedResourceString(VarIsNull(value) ? &cxSBlobMemoEmpty : &cxSBlobMemo);
      if (FBlobEditKind == bekPict)
        return GetLocalizedResourceString(VarIsNull(value) ? &cxSBlobPictureEmpty : &cxSBlobPicture);
      return {};
    case bpsText:
      if (FBlobEditKind == bekMemo && (VarIsStr(value) || VarIsArray(value))) {
        const AnsiString text = VarIsStr(value) ? VarToStr(value) : ByteArrayText(value);
        // Keeps the first line: "ab", a line break and "cd" give "ab". Without a line break
        // find_first_of returns npos and the whole text is taken; a text that starts with a break
        // gives an empty line.
        return text.substr(0, text.find_first_of("\r\n"));
      }
      return {};
    default: return {};
  }
}

// Reports equality only where it can be told cheaply from strings. Two equal pictures, two byte
// arrays and two nulls count as different, and memos are compared in full although just their
// first line is drawn.
Boolean TcxCustomBlobEditProperties::AreDisplayValuesEqual(const Variant& v1, const Variant& v2) {
  AutoDetectBlobKind();
  return FBlobPaintStyle == bpsText && FBlobEditKind == bekMemo && VarIsStr(v1) && VarIsStr(v2) &&
         VarToStr(v1) == VarToStr(v2);
}

void TcxCustomBlobEditProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  // Null is settled before the kind, so a null memo or picture has an empty display text here,
  // although BlobDisplayText would give it a caption for drawing.
  if (VarIsNull(value)) {
    text.clear();
    return;
  }
  switch (FBlobEditKind) {
    case bekMemo: text = BlobDisplayText(value, false); break;
    case bekPict: text = GetLocalizedResourceString(&cxSBlobPicture); break;
    case bekOle: text = "OLE"; break;
    case bekBlob: text = "BLOB"; break;
    default: text.clear(); break;
  }
}

// Adds the lowest bit for a picture and keeps the inherited bits.
Integer TcxCustomBlobEditProperties::GetEditorTraits() {
  return inherited::GetEditorTraits() | (FBlobEditKind == bekPict ? 1 : 0);
}

// The two results differ by 32, which is present only when the editor has a button.
Word TcxCustomBlobEditProperties::GetCapabilities() { return GetButtons()->GetCount() > 0 ? 36 : 4; }

// Gives 1 only for a memo that is not backed by a BLOB value, which includes a memo without a
// provider. The kind is detected first, since bekAuto would give 0.
Integer TcxCustomBlobEditProperties::GetValueExchangeMode(Boolean focused) {
  AutoDetectBlobKind();
  IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
  return FBlobEditKind == bekMemo && (!provider || !provider->IsBlobValue()) ? 1 : 0;
}

// ==== View info and view data ==================================================================

void TcxBlobEditViewInfo::OffsetRects(Integer dx, Integer dy) {
  inherited::OffsetRects(dx, dy);
  KindGlyphRect = TRect{KindGlyphRect.Left + dx, KindGlyphRect.Top + dy, KindGlyphRect.Right + dx,
                        KindGlyphRect.Bottom + dy};
}

// KindGlyphIndex picks the branch: -1 means that the text in the view info is painted, anything
// else is an index for DrawBlobKindGlyph.
void TcxBlobEditViewInfo::DoPaint(TcxCanvas* canvas) {
  if (KindGlyphIndex == -1) {
    // The text alone on the erased background; the focus rectangle below is drawn once (a
    // second one, as the text editor's painting draws, would wipe it out again).
    DrawEditBackgroundAndButtons(canvas, this, true, 0);
    PaintText(canvas);
  } else {
    DrawEditBackgroundAndButtons(canvas, this, true, 0);
    // The clip pushed here must be popped on the exception path as well, or later painting on the
    // same canvas would stay confined to it.
    canvas->PushClipRegion();
    try {
      TRect r{};
      // The glyph keeps its full size and is cut at the client area. In a client narrower than the
      // cell its middle shows, rather than a squeezed copy; with no overlap nothing is drawn.
      if (IntersectRects(r, KindGlyphRect, ClientRect)) {
        canvas->IntersectClip(r);
        DrawBlobKindGlyph(canvas, KindGlyphRect, KindGlyphIndex, IsEnabled);
      }
    } catch (...) {
      canvas->PopClipRegion();
      throw;
    }
    canvas->PopClipRegion();
  }
  if (IsFocused && !InplaceView && !PopupOpen) {
    // DrawFocusRect combines its pattern with what is on the screen using the device context's
    // colours, so white and black are set first instead of whatever the text painting left behind.
    canvas->SetFontColor(0xFFFFFF);
    canvas->SetBrushColor(0);
    canvas->GetCanvas()->DrawFocusRect(TRect{ClientRect.Left + 1, ClientRect.Top + 1, ClientRect.Right - 1, ClientRect.Bottom - 1});
  }
}

// Lets the base lay out the editor, then adds the glyph's place and the value to show.
void TcxBlobEditViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                            TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                            const TPoint& mousePos) {
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  auto* vi = static_cast<TcxBlobEditViewInfo*>(viewInfo);
  // Valid only after the inherited call, which fills in the client rectangle.
  const TRect cr = vi->ClientRect;
  // A client from 0 to 100 puts the cell at (100 - 18) / 2 = 41, ending at 59. A client 10 wide
  // gives -4, so the cell overhangs on both sides and DoPaint clips it.
  const Integer x = cr.Left + (cr.Right - cr.Left - kBlobGlyphWidth) / 2;
  const Integer y = cr.Top + (cr.Bottom - cr.Top - kBlobGlyphHeight) / 2;
  vi->KindGlyphRect = TRect{x, y, x + kBlobGlyphWidth, y + kBlobGlyphHeight};
  vi->PopupOpen = PopupOpen;
  // A live editor supplies its own value here. Without one, the value reaches the view info
  // through a separate call to SetViewInfoValue.
  if (auto* edit = dynamic_cast<TcxCustomBlobEdit*>(Edit)) {
    Variant value;
    edit->GetEditValue(value);
    SetViewInfoValue(canvas, value, viewInfo);
  }
}

// Decides what the view info shows. The icon style sets the glyph's index and clears the text,
// without the inherited text handling; the other styles let the base produce the text and switch
// the glyph off.
void TcxBlobEditViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value, TcxCustomEditViewInfo* viewInfo) {
  auto* p = AsBlobProperties(Properties);
  // Has to come before the kind is read below: an unresolved bekAuto takes the default branch and
  // changes no glyph.
  p->AutoDetectBlobKind();
  auto* vi = static_cast<TcxBlobEditViewInfo*>(viewInfo);
  if (p->GetBlobPaintStyle() == bpsIcon) {
    vi->ShownText.clear();
    Integer index = -1;
    switch (p->GetBlobEditKind()) {
      case bekMemo: index = 2; break;
      case bekPict: index = 4; break;
      case bekOle: index = 6; break;
      case bekBlob: index = 0; break;
      default: return;  // an undecided kind keeps what it showed
    }
    // Null, an unassigned variant and an empty string count as no value. A memo holding "abc" thus
    // moves from 2 to 3 and is drawn in full colour; an array counts as a value whatever its
    // length.
    if (!VarIsNull(value) && !VarIsEmpty(value) && !(VarIsStr(value) && VarToStr(value).empty())) ++index;
    vi->KindGlyphIndex = index;
    return;
  }
  // The base turns the value into text by way of EditValueToDrawText.
  inherited::SetViewInfoValue(canvas, value, viewInfo);
  vi->KindGlyphIndex = -1;
}

// Uses BlobDisplayText directly, so in the default style a null memo or picture is drawn with its
// caption for emptiness, which EditValueToDisplayText leaves out.
void TcxBlobEditViewData::EditValueToDrawText(const Variant& value, AnsiString& text) {
  text = AsBlobProperties(Properties)->BlobDisplayText(value, false);
}

// A kind glyph takes no text's room: the editor keeps the glyph's width beside its content.
void TcxBlobEditViewData::CalculateEditSize(TcxCanvas* canvas, Boolean isInplace, const Variant& value,
                                            TcxCustomEditViewInfo* viewInfo, TSize& frameSize, TSize& minContentSize,
                                            const TcxEditSizeProperties& sizeLimits) {
  inherited::CalculateEditSize(canvas, isInplace, value, viewInfo, frameSize, minContentSize, sizeLimits);
  if (AsBlobProperties(Properties)->GetBlobPaintStyle() == bpsIcon) frameSize.cx += kBlobGlyphWidth;
}

// One line, left and vertically centred, whatever the alignment; a stand-alone editor (or a host
// that asks for it) ends a line that does not fit in an ellipsis.
void TcxBlobEditViewData::CalculateTextLayout(TcxCanvas* canvas, TcxCustomTextEditViewInfo* viewInfo) {
  inherited::CalculateTextLayout(canvas, viewInfo);
  // The flags are replaced, not added to, so this must follow the inherited layout: the alignment
  // and wrapping flags it chose are dropped here.
  viewInfo->TextFlags = TextFlagSingleLine | TextFlagCenterVert;
  if (!IsInplace || (PaintFlags & cxEditPaintOptionEndEllipsis)) viewInfo->TextFlags |= TextFlagEndEllipsis;
}

// ==== Popup content and window =================================================================

void TcxPopupMemo::SetEditValueExternally(const Variant& value) {
  if (OwnerBlobEdit) OwnerBlobEdit->SetEditValueExternally(value);
  else inherited::SetEditValueExternally(value);
}

// Gives the blob editor the first look at a key, since some keys close the popup instead of
// editing the text. Plain Enter closes only when the memo does not want returns; Ctrl+Enter does
// so in either case.
void TcxPopupMemo::KeyDown(Word& key, TShiftState shift) {
  if (!OwnerBlobEdit) {
    inherited::KeyDown(key, shift);
    return;
  }
  TcxCustomBlobEditProperties* p = OwnerBlobEdit->BlobProperties();
  const TModalResult result = OwnerBlobEdit->HandlePopupKey(key, shift, !p->GetMemoWantReturns(), p->GetAlwaysSaveData());
  // HandlePopupKey sets the key to 0 when it takes it. The character message already queued for
  // that keystroke is then discarded, or it would still arrive as typed input.
  if (key != 0) inherited::KeyDown(key, shift);
  else if (HandleAllocated()) DiscardPendingMessages(GetHandle(), WM_CHAR, WM_CHAR);
  // Comes last, after the key has been dealt with, because closing starts the saving and refilling
  // of this memo.
  if (result != mrNone) OwnerBlobEdit->ClosePopupWithResult(result);
}

// A picture has no use for Enter, so it always closes and accepts. Unlike in the memo, the
// inherited handler runs even when the key was taken, and then receives 0.
void TcxPopupImage::KeyDown(Word& key, TShiftState shift) {
  if (!OwnerBlobEdit) {
    inherited::KeyDown(key, shift);
    return;
  }
  const TModalResult result =
      OwnerBlobEdit->HandlePopupKey(key, shift, true, OwnerBlobEdit->BlobProperties()->GetAlwaysSaveData());
  inherited::KeyDown(key, shift);
  if (result != mrNone) OwnerBlobEdit->ClosePopupWithResult(result);
}

// Handles the character that opened the popup. It is dropped when the content is not a memo or the
// memo is read-only.
void TcxBlobEditPopupWindow::SendCharToFocusedControl(char c) {
  auto* edit = dynamic_cast<TcxCustomBlobEdit*>(OwnerEditor());
  auto* memo = edit ? dynamic_cast<TcxPopupMemo*>(edit->GetPopupContent()) : nullptr;
  if (!memo || memo->GetProperties()->GetReadOnly()) return;
  // With automatic replacement the character takes the place of the whole text: over "hello",
  // typing x leaves "x" with the caret after it. Without it, the inherited method passes the
  // character on.
  if (edit->BlobProperties()->GetMemoAutoReplace()) {
    memo->GetInnerEdit()->SetEditValue(Variant(AnsiString(1, c)));
    memo->SetSelectionStart(1);
    memo->SetModifiedAfterEnter(true);
    // A multi-line edit gives no change notice for a text set into it: the memo is told of the
    // change as of typing, so that its OK button may accept it.
    memo->HandleInnerEditChange(memo->GetInnerEdit()->GetControl());
    return;
  }
  inherited::SendCharToFocusedControl(c);
}

// ==== The editor ===============================================================================

TcxCustomEditPropertiesClass TcxCustomBlobEdit::GetPropertiesClass() { return TcxCustomBlobEditProperties::StaticClass(); }
TcxCustomEditPropertiesClass TcxBlobEdit::GetPropertiesClass() { return TcxBlobEditProperties::StaticClass(); }

// At construction, not at the first use: a caller's TabStop given in between is kept.
TcxCustomBlobEdit::TcxCustomBlobEdit(TComponent* owner) : TcxCustomPopupEdit(owner) {
  // With csSetCaption a control takes its component name as its text when it is named, and for
  // this editor the text can be the value.
  SetControlStyle(GetControlStyle() - TControlStyle{csSetCaption});
  SetTabStop(true);
}

// The popup's content and buttons are created without an owner, so the editor has to free them. It
// does so first, while its properties can still be asked for their popup control.
void TcxCustomBlobEdit::BeforeDestruction() {
  DestroyPopupContent();
  inherited::BeforeDestruction();
}

// The memo outlives its popup, so its text is the display text even while the popup is closed.
// PopupWindowClosed therefore puts the stored value back into it.
void TcxCustomBlobEdit::GetDisplayText(AnsiString& text) {
  auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent);
  if (BlobProperties()->GetBlobEditKind() == bekMemo && memo) {
    text = memo->GetText();
    return;
  }
  inherited::GetDisplayText(text);
}

// The value as the user is editing it: the content's while the popup is open, otherwise the stored
// one. A memo answers with its text, so an array of bytes is returned as a string while open.
void TcxCustomBlobEdit::GetEditingValue(Variant& value) {
  const TcxBlobEditKind kind = BlobProperties()->GetBlobEditKind();
  if (HasOpenPopup() && FPopupContent && (kind == bekMemo || kind == bekPict)) {
    if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent)) value = Variant(memo->GetText());
    else FPopupContent->GetEditValue(value);
    return;
  }
  GetEditValue(value);
}

// At design time any value but Null is given as text. At run time only a memo has text: the open
// popup's first, then a value that is a string; an array of bytes or Null leaves it empty.
void TcxCustomBlobEdit::DoGetText(AnsiString& text) {
  text.clear();
  const Variant value = GetEditValueProperty();
  if (IsDesigning()) {
    if (!VarIsNull(value)) text = VarToStr(value);
    return;
  }
  if (BlobProperties()->GetBlobEditKind() != bekMemo) return;
  if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent); memo && HasOpenPopup())
    text = memo->GetText();
  else if (VarIsStr(value))
    text = VarToStr(value);
}

// Returns whether the text was taken. At design time it becomes the value whatever the kind is.
Boolean TcxCustomBlobEdit::DoSetText(const AnsiString& text) {
  if (IsDesigning()) {
    SetEditValue(Variant(text));
    return true;
  }
  // Only a memo value is text; a picture or raw data is not replaced by one.
  if (BlobProperties()->GetBlobEditKind() != bekMemo) return false;
  // An open memo receives the text itself, subject to its own check for being editable, so that
  // the popup and the text do not drift apart.
  if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent); memo && HasOpenPopup())
    memo->SetTextIfEditable(text);
  else
    SetEditValue(Variant(text));
  return true;
}

// With the popup open this goes through DoSetText to reach the memo; when closed, the inherited
// check for editability applies. Kinds other than memo ignore the text.
void TcxCustomBlobEdit::SetTextIfEditable(const AnsiString& text) {
  if (BlobProperties()->GetBlobEditKind() != bekMemo) return;
  if (HasOpenPopup())
    DoSetText(text);
  else
    inherited::SetTextIfEditable(text);
}

void TcxCustomBlobEdit::UpdateDisplayValue() { RefreshStateAtCursor(false); }

// A memo's shown text is its popup memo's: a value the validation rewrote goes there first.
void TcxCustomBlobEdit::ApplyValidatedDisplayValue(const Variant& value) {
  if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent); memo && BlobProperties()->GetBlobEditKind() == bekMemo)
    memo->SetText(VarToStr(value));
  inherited::ApplyValidatedDisplayValue(value);
}

// Reading the display text back makes sense only when it comes from a memo. For the other kinds it
// is a caption such as "BLOB" or "OLE", which must not end up as the value.
void TcxCustomBlobEdit::UpdateEditValue() {
  if (BlobProperties()->GetBlobEditKind() == bekMemo && FPopupContent) inherited::UpdateEditValue();
}

void TcxCustomBlobEdit::HandlePropertiesChange(TObject* sender) {
  // While the editor is being destroyed, its content and view may be partly gone, so the notice is
  // ignored.
  if (GetComponentState().Contains(csDestroying)) return;
  inherited::HandlePropertiesChange(sender);
  RefreshStateAtCursor(false);
  // Content that already exists is updated in place. Most other settings are applied when
  // CreatePopupContent runs at the next opening.
  if (auto* image = dynamic_cast<TcxPopupImage*>(FPopupContent))
    image->GetProperties()->SetGraphicClass(BlobProperties()->GetPictureGraphicClass());
  // The open memo follows the input method settings as they change.
  if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent)) {
    memo->GetProperties()->SetImeMode(BlobProperties()->GetImeMode());
    memo->GetProperties()->SetImeName(BlobProperties()->GetImeName());
  }
}

void TcxCustomBlobEdit::CreatePopupWindow() {
  inherited::CreatePopupWindow();
  // The keys and buttons close the popup themselves: no modal loop of its own.
  GetPopupWindow()->SetOwnLoop(false);
}

void TcxCustomBlobEdit::DoInitPopup() {
  // OnInitPopup runs first, so that what a program changes there shapes the content it opens.
  inherited::DoInitPopup();
  CreatePopupContent();
}

// Only memo and picture have popup content. The kind is detected first, since a bekAuto editor
// would otherwise refuse to open.
Boolean TcxCustomBlobEdit::CanDropDown() {
  BlobProperties()->AutoDetectBlobKind();
  const TcxBlobEditKind kind = BlobProperties()->GetBlobEditKind();
  return kind == bekMemo || kind == bekPict;
}

TWinControl* TcxCustomBlobEdit::GetPopupFocusedControl() {
  return FPopupContent ? FPopupContent : inherited::GetPopupFocusedControl();
}

// With automatic sizing the popup follows the picture plus 4 pixels in each direction: 100 by 80
// gives 104 by 84. In other cases the inherited size applies.
void TcxCustomBlobEdit::GetPopupContentSize(TSize& size) {
  auto* image = dynamic_cast<TcxPopupImage*>(FPopupContent);
  if (BlobProperties()->GetBlobEditKind() == bekPict && BlobProperties()->GetPictureAutoSize() && image) {
    size = TSize{image->GetPicture()->GetWidth() + 4, image->GetPicture()->GetHeight() + 4};
    return;
  }
  inherited::GetPopupContentSize(size);
}

template <class T>
T* TcxCustomBlobEdit::EnsurePopupContent() {
  // Content of the other type is discarded, along with its buttons, when the kind has changed
  // since the last opening; content of the right type is kept for reuse.
  if (FPopupContent && !dynamic_cast<T*>(FPopupContent)) DestroyPopupContent();
  if (!FPopupContent) {
    // Created without an owner: FPopupContent is the reference that DestroyPopupContent later
    // frees it through.
    T* content = new T(nullptr);
    content->SetOnEditing(TcxEditEditingEvent(this, &TcxCustomBlobEdit::PopupContentEditing));
    content->GetEditStyle()->SetEditBorderStyle(ebsNone);
    content->GetProperties()->SetOnChange(TNotifyEvent(this, &TcxCustomBlobEdit::PopupContentChanged));
    FPopupContent = content;
  }
  // From here on the steps run at every opening, also for reused content, because CanModify and
  // the popup window can differ from last time.
  FPopupContent->GetProperties()->SetReadOnly(!CanModify());
  BlobProperties()->SetPopupControl(FPopupContent);
  BlobProperties()->SetPopupSysPanelStyle(true);
  if (GetPopupWindow()) FPopupContent->SetParent(GetPopupWindow());
  // The content is a T by now: it either passed the dynamic_cast at the top or was just created.
  return static_cast<T*>(FPopupContent);
}

// Prepares the popup for the current kind by copying the properties onto the content, loading the
// value and making the buttons. It runs at each opening; for OLE and raw data it only resets the
// result.
void TcxCustomBlobEdit::CreatePopupContent() {
  TcxCustomBlobEditProperties* p = BlobProperties();
  p->AutoDetectBlobKind();
  // Clears the outcome of an earlier closing, so that only this opening's key or button counts.
  FPopupModalResult = mrNone;
  if (p->GetBlobEditKind() == bekMemo) {
    auto* memo = EnsurePopupContent<TcxPopupMemo>();
    // Set after the content exists. Until then the memo's key handling behaves as in an ordinary
    // memo.
    memo->OwnerBlobEdit = this;
    TcxMemoProperties* mp = memo->GetProperties();
    mp->SetCharCase(p->GetMemoCharCase());
    mp->SetImeMode(p->GetImeMode());
    mp->SetImeName(p->GetImeName());
    mp->SetMaxLength(p->GetMemoMaxLength());
    mp->SetOEMConvert(p->GetMemoOEMConvert());
    mp->SetScrollBars(p->GetMemoScrollBars());
    mp->SetWantReturns(p->GetMemoWantReturns());
    mp->SetWantTabs(p->GetMemoWantTabs());
    mp->SetWordWrap(p->GetMemoWordWrap());
    p->SetPopupAutoSize(false);
    // A memo held as an array of bytes (a BLOB field's) opens with its text, as its first line shows.
    const Variant value = GetEditValueProperty();
    memo->SetEditValueProperty(VarIsArray(value) ? Variant(ByteArrayText(value)) : value);
    memo->GetEditStyle()->GetLookAndFeel()->SetMaster(GetPopupLookAndFeel());
    memo->GetEditStyle()->GetFont()->Assign(GetActiveFont());
    memo->GetEditStyle()->SetColor(GetBackgroundColor());
    CreatePopupButtons();
  } else if (p->GetBlobEditKind() == bekPict) {
    auto* image = EnsurePopupContent<TcxPopupImage>();
    image->OwnerBlobEdit = this;
    TcxImageProperties* ip = image->GetProperties();
    ip->SetShowFocusRect(false);
    ip->SetStretch(true);
    ip->SetCustomFilter(p->GetPictureFilter());
    ip->SetGraphicTransparency(p->GetPictureTransparency());
    // The content is reused between openings: what the switches took out last time comes back
    // before they are applied again, so a command returns once its switch is on, while the
    // commands a program chose on the image's own layout (its custom item) stay as it set them.
    const TcxPopupMenuItems items = ip->GetPopupMenuLayout()->GetMenuItems() + FPictureMenuItemsTakenOut;
    // ShowPicturePopup takes precedence: when off, the whole menu is taken out and
    // ShowExPopupItems has no effect.
    if (!p->GetShowPicturePopup())
      FPictureMenuItemsTakenOut = items;
    else if (!p->GetShowExPopupItems())
      FPictureMenuItemsTakenOut = items * TcxPopupMenuItems{pmiLoad, pmiSave};
    else
      FPictureMenuItemsTakenOut = TcxPopupMenuItems{};
    ip->GetPopupMenuLayout()->SetMenuItems(items - FPictureMenuItemsTakenOut);
    ip->SetGraphicClass(p->GetPictureGraphicClass());
    // The image can ask for a class through itself or through its properties; both handlers end in
    // the same ResolveGraphicClass.
    image->SetOnGetGraphicClass(TcxImageEditGraphicClassEvent(this, &TcxCustomBlobEdit::PopupImageGraphicClass));
    ip->SetOnPopupClosed(TcxEditClosePopupEvent(this, &TcxCustomBlobEdit::PopupImageClosed));
    ip->SetOnGetGraphicClass(
        TcxImageGraphicClassEvent(this, &TcxCustomBlobEdit::PopupImagePropertiesGraphicClass));
    LoadPictureFromValue(image->GetPicture(), ResolveGraphicClass(false), GetEditValueProperty());
    // Loading the picture is not a change by the user. The flag is cleared before
    // CreatePopupButtons, which enables OK according to it.
    image->SetModified(false);
    image->GetEditStyle()->GetLookAndFeel()->SetMaster(GetPopupLookAndFeel());
    p->SetPopupAutoSize(p->GetPictureAutoSize());
    CreatePopupButtons();
  }
}

// Frees the content and buttons and drops references to them. It serves both the destructor path
// and a change of kind in EnsurePopupContent.
void TcxCustomBlobEdit::DestroyPopupContent() {
  // The properties are cleared only if they point at this content; a popup control set by someone
  // else stays. Otherwise they would keep a pointer to a freed object.
  if (FPopupContent && BlobProperties()->GetPopupControl() == FPopupContent) BlobProperties()->SetPopupControl(nullptr);
  FreeAndNil(FOKButton);
  FreeAndNil(FCancelButton);
  // The remembered commands belong to the menu of the image about to be freed; a new image starts
  // with its own full menu.
  FPictureMenuItemsTakenOut = TcxPopupMenuItems{};
  if (FPopupContent) {
    // The field is cleared before the free, so that handlers called during the destruction find no
    // content instead of a half-destroyed one.
    TcxCustomEdit* content = FPopupContent;
    FPopupContent = nullptr;
    content->Free();
  }
}

// Asks CanModify at each attempt to edit, so a change of state while the popup is open takes
// effect.
void TcxCustomBlobEdit::PopupContentEditing(TObject* sender, Boolean& canEdit) { canEdit = CanModify(); }

// OK starts out disabled and the first change enables it and makes it the default button. A popup
// that can only be closed has no OK button.
void TcxCustomBlobEdit::PopupContentChanged(TObject* sender) {
  if (!FOKButton) return;
  FOKButton->SetEnabled(true);
  FOKButton->SetDefault(true);
}

void TcxCustomBlobEdit::PopupImageGraphicClass(TObject* sender, Boolean pasting, TGraphicClass& graphicClass) {
  graphicClass = ResolveGraphicClass(pasting);
}

void TcxCustomBlobEdit::PopupImagePropertiesGraphicClass(TObject* item, Integer recordIndex, Boolean pasting,
                                                         TGraphicClass& graphicClass) {
  graphicClass = ResolveGraphicClass(pasting);
}

// In place, the properties decide and their event receives the item and record. A stand-alone
// editor uses the fixed class, if any, and otherwise its own event with itself as the sender,
// starting from TBitmap for a paste.
TGraphicClass TcxCustomBlobEdit::ResolveGraphicClass(Boolean pastingFromClipboard) {
  if (IsInplace()) return BlobProperties()->ResolveGraphicClass(GetInplaceItem(), GetInplaceRecordIndex(), pastingFromClipboard);
  if (TGraphicClass c = BlobProperties()->GetPictureGraphicClass()) return c;
  TGraphicClass result = pastingFromClipboard ? TGraphicClass(TBitmap::StaticClass()) : TGraphicClass();
  if (FOnGetGraphicClass) FOnGetGraphicClass(this, pastingFromClipboard, result);
  return result;
}

// The button is passed as a reference to the field that holds it, so a new one is stored there.
// Caption, font, look and size are renewed on each call, since they may have changed between
// openings.
void TcxCustomBlobEdit::EnsurePopupButton(TcxButton*& button, const AnsiString& caption, Integer height, Integer width) {
  if (!button) {
    button = new TcxButton(nullptr);
    button->SetUseSystemPaint(false);
    button->SetOnClick(TNotifyEvent(this, &TcxCustomBlobEdit::PopupButtonClick));
  }
  button->SetCaption(caption);
  button->GetFont()->Assign(GetActiveFont());
  button->GetLookAndFeel()->SetMaster(GetPopupLookAndFeel());
  button->SetHeight(height);
  button->SetWidth(width);
  if (GetPopupWindow()) button->SetParent(GetPopupWindow());
}

void TcxCustomBlobEdit::CreatePopupButtons() {
  // When nothing can be saved, the popup has a single button captioned for closing and no OK.
  const Boolean closeOnly = BlobProperties()->GetReadOnly() || !GetDataBinding()->HasActiveData();
  const AnsiString cancel = GetLocalizedResourceString(closeOnly ? &cxSBlobButtonClose : &cxSBlobButtonCancel);
  const AnsiString ok = GetLocalizedResourceString(&cxSBlobButtonOK);
  TcxCanvas* canvas = GetCanvasOrScreenCanvas();
  // The widths and heights below are measured with this font, which is also the one the buttons
  // get.
  canvas->SetFont(GetActiveFont());
  // Both buttons share the width of the longer caption, with two digits' width added as a margin.
  FButtonWidth = std::max(canvas->TextWidthOf(ok + "00"), canvas->TextWidthOf(cancel + "00"));
  // Scales the height to 20 for a text 13 high; 16 gives 25, as MulDiv rounds to the nearest.
  const Integer h = MulDiv(canvas->TextHeightOf("Wg"), 20, 13);
  EnsurePopupButton(FCancelButton, cancel, h, FButtonWidth);
  FCancelButton->SetCancel(true);
  FCancelButton->SetModalResult(mrCancel);
  if (closeOnly) {
    // Content is reused, so an OK button from an earlier, editable opening may still exist.
    // SetupPopupWindow and the width below go by whether it does.
    FreeAndNil(FOKButton);
  } else {
    EnsurePopupButton(FOKButton, ok, h, FButtonWidth);
    FOKButton->SetEnabled(FPopupContent && FPopupContent->GetModified());
    FOKButton->SetModalResult(mrOk);
  }
  // The panel is a third higher than the buttons: 20 gives 26.
  if (GetPopupWindow()) GetPopupWindow()->SetMinSysPanelHeight(h + h / 3);
  const Integer buttons = (h / 3 + FButtonWidth) * (FOKButton ? 2 : 1);
  // Keeps a resized popup wide enough for its buttons. With h 20 and buttons 60 wide, two buttons
  // need (6 + 60) * 2 = 132, plus 10 and the width of a vertical scroll bar.
  BlobProperties()->SetPopupMinWidth(GetSystemMetrics(SM_CXVSCROLL) + buttons + h / 2);
}

void TcxCustomBlobEdit::SetupPopupWindow() {
  if (!FCancelButton) {
    inherited::SetupPopupWindow();
    return;
  }
  // Must precede the inherited call, so that the window is laid out without its own close button;
  // the Cancel button takes that role.
  GetActiveEditStyle()->SetShowPopupCloseButton(false);
  inherited::SetupPopupWindow();
  TcxCustomEditPopupWindow* window = GetPopupWindow();
  TcxCustomEditPopupWindowViewInfo* vi = window->GetPopupViewInfo();
  const Integer h = FCancelButton->GetHeight();
  const Integer w = FButtonWidth;
  const TRect g = vi->GripRect;
  const Integer p = vi->MinSysPanelHeight;
  const Integer corner = vi->GripCorner;
  // The distance from the window's right edge to the left edge of Cancel. With w 60, h 20, a
  // window 250 wide and a grip starting at 234, it is 60 + 3 + 16 = 79: Cancel spans 171 to 231,
  // just short of the grip. For the other corners, a grip at 0 gives 66 and a margin of 6.
  const Integer r = corner == 1 || corner == 3 ? w + h / 6 + (window->GetWidth() - g.Left)
                                               : w + std::max(2 * (h / 6), g.Left);
  Integer top;
  TAnchors anchors;
  // For corners 0 and 1 the buttons hang from the grip's top edge, for the others they stand on
  // its bottom edge; in both cases (p - h) / 2 centres them in the panel. The anchors hold them to
  // that edge as the window is resized.
  if (corner == 0 || corner == 1) {
    top = g.Top + (p - h) / 2 - 2;
    anchors = TAnchors{akTop, akRight};
  } else {
    top = g.Bottom - h - (p - h) / 2 + 2;
    anchors = TAnchors{akRight, akBottom};
  }
  FCancelButton->SetBounds(window->GetWidth() - r, top, w, h);
  FCancelButton->SetAnchors(anchors);
  if (FOKButton) {
    // OK sits to the left of Cancel with a gap of h / 3: with Cancel at 171, it starts at 171 - (6
    // + 60) = 105.
    FOKButton->SetBounds(FCancelButton->GetLeft() - (h / 3 + w), FCancelButton->GetTop(), w, h);
    FOKButton->SetAnchors(anchors);
  }
}

// Each button carries its own outcome, so one handler serves both.
void TcxCustomBlobEdit::PopupButtonClick(TObject* sender) {
  ClosePopupWithResult(static_cast<TcxButton*>(sender)->GetModalResult());
}

// Translates a key into the way the popup closes, or mrNone when the key is not for closing. A key
// it takes is set to 0, which tells the caller that it was used; the closing itself is left to the
// caller.
TModalResult TcxCustomBlobEdit::HandlePopupKey(Word& key, TShiftState shift, Boolean enterCloses, Boolean alwaysSave) {
  TModalResult result = mrNone;
  // F4 without Alt, Alt+Up and Alt+Down close with mrOk when alwaysSave is set and with mrCancel
  // otherwise. Escape cancels in either case. Alt+F4 is left alone, being the system's key for
  // closing a window.
  if ((key == VK_F4 && !shift.Contains(ssAlt)) || key == VK_ESCAPE ||
      ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)))
    result = alwaysSave && key != VK_ESCAPE ? mrOk : mrCancel;
  else if (key == VK_RETURN && (enterCloses || shift.Contains(ssCtrl)))
    result = mrOk;
  if (result != mrNone) key = 0;
  return result;
}

void TcxCustomBlobEdit::ClosePopupWithResult(TModalResult result) {
  // Recorded before CloseUp, because PopupWindowClosed reads it to decide about saving.
  FPopupModalResult = result;
  if (HasOpenPopup()) CloseUp(result == mrOk ? dcrAccept : dcrCancel);
}

// Unmodified content is never saved. Modified content is saved after mrOk, discarded after
// mrCancel, and in the undecided case mrNone follows AlwaysSaveData. DoEditing is asked last and
// can still refuse, so it is not called for a popup that was cancelled.
Boolean TcxCustomBlobEdit::ShouldSaveValue() {
  if (!FPopupContent || !FPopupContent->GetModified()) return false;
  const Boolean accepted = FPopupModalResult == mrOk ||
                           (FPopupModalResult != mrCancel && BlobProperties()->GetAlwaysSaveData());
  return accepted && DoEditing();
}

void TcxCustomBlobEdit::PopupImageClosed(TObject* sender, Integer reason) {
  // While the editor's own drop-down is open, saving waits for PopupWindowClosed.
  if (HasOpenPopup()) return;
  if (reason == Integer(dcrAccept)) SaveValueFromPopup();
  FireOnCloseUp(reason);
}

// Moves the content's value into the editor, tells the picture handlers and posts if asked to. The
// value is set before the handlers run, so they see the editor with its new value.
void TcxCustomBlobEdit::SaveValueFromPopup() {
  if (!ShouldSaveValue()) return;
  auto* image = dynamic_cast<TcxPopupImage*>(FPopupContent);
  {
    // The value saved is the user's change: Escape still returns to the value before it.
    TcxValueAtEnterKeeper keeper(this);
    if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent)) {
      ChangeEditValue(Variant(memo->GetText()));
    } else if (image) {
      ChangeEditValue(image->GetEditValueProperty());
    }
  }
  SetModifiedAfterEnter(true);
  if (image) {
    // Value changes are locked while handlers run, and the lock is lifted on the exception path
    // too.
    LockEditValueChanging(true);
    try {
      // The editor's own handler first, then its repository item's (the effective properties
      // are the item's when there is one).
      auto* own = static_cast<TcxCustomBlobEditProperties*>(GetProperties());
      if (const auto& e = own->GetOnAssignPicture()) e(this, image->GetPicture());
      if (TcxEditRepositoryItem* item = GetRepositoryItem())
        if (auto* p = dynamic_cast<TcxCustomBlobEditProperties*>(item->GetProperties());
            p && p != own && p->GetOnAssignPicture())
          p->GetOnAssignPicture()(this, image->GetPicture());
      // DoEditing is called with the modified flag cleared; saving and restoring the flags around
      // it keeps the record of the user's change.
      SaveModifiedFlags();
      SetModified(false);
      DoEditing();
      RestoreModifiedFlags();
    } catch (...) {
      LockEditValueChanging(false);
      throw;
    }
    LockEditValueChanging(false);
  }
  // The tests run in this order, so validation takes place only for an editor set to post at once
  // and able to.
  if (BlobProperties()->GetImmediatePost() && CanPostEditValue() && ValidateEditValue(true)) PostEditValue(false);
}

void TcxCustomBlobEdit::PopupWindowClosed(TObject* sender) {
  // No key or button chose an outcome, so the closing reason does: accepting, tabbing away and
  // toggling count as OK, cancelling as Cancel. Other reasons stay mrNone, which leaves the
  // decision to AlwaysSaveData.
  if (FPopupModalResult == mrNone) {
    const TcxDropDownCloseReason reason = GetCloseReason();
    FPopupModalResult = reason == dcrAccept || reason == dcrTab || reason == dcrToggle ? mrOk
                        : reason == dcrCancel                                         ? mrCancel
                                                                                      : mrNone;
  }
  // Change events are held back until the value, the memo and the view agree again, and are
  // released by the Unlock below.
  orv::TEditChangeEventsLock changeLock(this);
  // Has to run before the memo is refilled, which would overwrite the text to be saved.
  SaveValueFromPopup();
  // The memo, kept for the next opening, holds the value again: its text is the editor's display
  // text, which leaving the editor validates into the value, so typing the user did not save
  // must not stay there.
  if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent)) {
    const Variant value = GetEditValueProperty();
    memo->SetEditValueProperty(VarIsArray(value) ? Variant(ByteArrayText(value)) : value);
  }
  inherited::PopupWindowClosed(sender);
  RefreshStateAtCursor(false);
  changeLock.Unlock();
  // Reset after use, so that a later closing without a key or button is judged by its own reason.
  FPopupModalResult = mrNone;
}

// The open popup's memo and buttons keep to the editor's font, and the memo to its colour.
void TcxCustomBlobEdit::FontChanged() {
  inherited::FontChanged();
  if (GetComponentState().Contains(csDestroying) || !HasOpenPopup()) return;
  if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent)) memo->GetEditStyle()->GetFont()->Assign(GetActiveFont());
  if (FOKButton) FOKButton->GetFont()->Assign(GetActiveFont());
  if (FCancelButton) FCancelButton->GetFont()->Assign(GetActiveFont());
}

void TcxCustomBlobEdit::ControlColorChanged() {
  inherited::ControlColorChanged();
  // As with the font, a closed memo gets the colour when CreatePopupContent runs again.
  if (GetComponentState().Contains(csDestroying) || !HasOpenPopup()) return;
  if (auto* memo = dynamic_cast<TcxPopupMemo*>(FPopupContent)) memo->GetEditStyle()->SetColor(GetBackgroundColor());
}

// ==== Published ================================================================================

const orv::EnumNames<TcxBlobEditKind> kBlobEditKindNames("TcxBlobEditKind",
                                                         {"bekAuto", "bekMemo", "bekPict", "bekOle", "bekBlob"});
// The list holds no values, so a name's position is all that ties it to its enumerator; the two
// orders must be changed together.
const orv::EnumNames<TcxBlobPaintStyle> kBlobPaintStyleNames("TcxBlobPaintStyle", {"bpsDefault", "bpsIcon", "bpsText"});

// Publishes the properties under the names used in stored forms, so renaming one affects existing
// descriptions. The stated defaults have to agree with the initial state of a new object, as
// ImmediatePopup does with the constructor.
ORV_PUBLISH(TcxBlobEditProperties) {
  using T = TcxBlobEditProperties;
  p.Property("AlwaysSaveData", &T::GetAlwaysSaveData, &T::SetAlwaysSaveData).Default(true);
  orv::PublishEditPropertiesRun(p, {"AssignedValues"});
  p.Property("BlobEditKind", &T::GetBlobEditKind, &T::SetBlobEditKind).Default(bekAuto);
  p.Property("BlobPaintStyle", &T::GetBlobPaintStyle, &T::SetBlobPaintStyle).Default(bpsIcon);
  p.Property("ClearKey", &T::GetClearKey, &T::SetClearKey).Default(TShortCut(0));
  orv::PublishEditPropertiesRun(p, {"ImeMode", "ImeName"});
  p.Property("ImmediatePopup", &T::GetImmediatePopup, &T::SetImmediatePopup).Default(true);
  p.Property("ImmediatePost", &T::GetImmediatePost, &T::SetImmediatePost).Default(false);
  p.Property("MemoAutoReplace", &T::GetMemoAutoReplace, &T::SetMemoAutoReplace).Default(false);
  p.Property("MemoCharCase", &T::GetMemoCharCase, &T::SetMemoCharCase).Default(ecNormal);
  p.Property("MemoMaxLength", &T::GetMemoMaxLength, &T::SetMemoMaxLength).Default(0);
  p.Property("MemoOEMConvert", &T::GetMemoOEMConvert, &T::SetMemoOEMConvert).Default(false);
  p.Property("MemoScrollBars", &T::GetMemoScrollBars, &T::SetMemoScrollBars).Default(ssNone);
  p.Property("MemoWantReturns", &T::GetMemoWantReturns, &T::SetMemoWantReturns).Default(true);
  p.Property("MemoWantTabs", &T::GetMemoWantTabs, &T::SetMemoWantTabs).Default(true);
  p.Property("MemoWordWrap", &T::GetMemoWordWrap, &T::SetMemoWordWrap).Default(true);
  p.Property("PictureAutoSize", &T::GetPictureAutoSize, &T::SetPictureAutoSize).Default(true);
  p.Property("PictureFilter", &T::GetPictureFilter, &T::SetPictureFilter)
      .Stored([](T* x) { return !x->GetPictureFilter().empty(); });
  // Stored when the class differs from the default, and having no class is such a difference. The
  // name is then empty, and the entry from DefineProperties records that case.
  p.Property("PictureGraphicClassName", &T::GetPictureGraphicClassName, &T::SetPictureGraphicClassName)
      .Stored([](T* x) { return x->GetPictureGraphicClass() != x->DefaultPictureGraphicClass(); });
  p.Property("PictureTransparency", &T::GetPictureTransparency, &T::SetPictureTransparency).Default(gtDefault);
  p.Property("PopupHeight", &T::GetPopupHeight, &T::SetPopupHeight).Default(200);
  p.Property("PopupWidth", &T::GetPopupWidth, &T::SetPopupWidth).Default(250);
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored([](T* x) { return x->IsReadOnlyStored(); });
  p.Property("ShowExPopupItems", &T::GetShowExPopupItems, &T::SetShowExPopupItems).Default(true);
  p.Property("ShowPicturePopup", &T::GetShowPicturePopup, &T::SetShowPicturePopup).Default(true);
  p.Property("OnAssignPicture", &T::GetOnAssignPicture, &T::SetOnAssignPicture);
  p.Property("OnButtonClick", &T::GetOnButtonClick, &T::SetOnButtonClick);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnCloseQuery", &T::GetOnCloseQuery, &T::SetOnCloseQuery);
  p.Property("OnCloseUp", &T::GetOnCloseUp, &T::SetOnCloseUp);
  p.Property("OnEditValueChanged", &T::GetOnEditValueChanged, &T::SetOnEditValueChanged);
  p.Property("OnGetGraphicClass", &T::GetOnGetGraphicClass, &T::SetOnGetGraphicClass);
  p.Property("OnInitPopup", &T::GetOnInitPopup, &T::SetOnInitPopup);
  p.Property("OnPopup", &T::GetOnPopup, &T::SetOnPopup);
  p.Property("OnValidate", &T::GetOnValidate, &T::SetOnValidate);
}

ORV_PUBLISH(TcxBlobEdit) {
  using T = TcxBlobEdit;
  orv::PublishTextEditorSet(p);
  orv::PublishBiDiMode(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxBlobEditProperties* v) { x->SetProperties(v); });
  // No value (Null) is the editor's empty state and is not written.
  p.Property("EditValue", [](T* x) { return x->GetEditValueProperty(); }, [](T* x, Variant v) { x->SetEditValue(v); })
      .Stored([](T* x) { return x->IsEditValueStored(); });
  // The shown text follows the value, which the description already holds.
  p.Property("Text", [](T* x) { return x->GetText(); }, [](T* x, AnsiString v) { x->SetText(v); }).Stored(false);
}
