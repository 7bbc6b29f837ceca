#include "components/editors-more/cxHyperLinkEdit.h"

#include "components/editors/cxEditConsts.h"
#include "components/foundation/cxControls.h"
#include "platform/controls/Forms.h"
#include "components/editors/cxTextEditPublished.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Menus.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/ShellApi.h"

namespace {

const bool kHyperLinkEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxHyperLinkEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryHyperLinkItem));
  FilterEditsController()->AddRegistration(TcxHyperLinkEditProperties::StaticClass(),
                                          TcxFilterHyperLinkEditHelper::StaticClass());
  return true;
}();

AnsiString DefaultPrefix() { return GetLocalizedResourceString(&scxSHyperLinkPrefix); }

}  // namespace

// ==== Properties ===============================================================================

TcxCustomHyperLinkEditProperties::TcxCustomHyperLinkEditProperties(TPersistent* owner)
    : TcxCustomTextEditProperties(owner) {
  SetAutoSelect(false);
  FPrefix = DefaultPrefix();
}

TcxCustomEditClass TcxCustomHyperLinkEditProperties::GetEditClass() { return TcxHyperLinkEdit::StaticClass(); }
TcxCustomEditStyleClass TcxCustomHyperLinkEditProperties::GetStyleClass() { return TcxHyperLinkStyle::StaticClass(); }
TcxCustomEditViewInfoClass TcxCustomHyperLinkEditProperties::GetViewInfoClass() {
  return TcxHyperLinkEditViewInfo::StaticClass();
}

void TcxCustomHyperLinkEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomHyperLinkEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetLinkColor(s->FLinkColor);
    FPrefix = s->FPrefix;
    SetSingleClick(s->FSingleClick);
    FStartKey = s->FStartKey;
    FUsePrefix = s->FUsePrefix;
    FOnStartClick = s->FOnStartClick;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomHyperLinkEditProperties::SetSingleClick(Boolean value) {
  if (value == FSingleClick) return;
  FSingleClick = value;
  Changed();
}

void TcxCustomHyperLinkEditProperties::SetLinkColor(TColor value) {
  if (value == FLinkColor) return;
  FLinkColor = value;
  Changed();
}

Boolean TcxCustomHyperLinkEditProperties::IsPrefixStored() { return FPrefix != DefaultPrefix(); }

void TcxCustomHyperLinkEditProperties::AddPrefix(const AnsiString& text, AnsiString& result) {
  result = Trim(text);
  if (!FPrefix.empty() && !result.empty() && result.compare(0, FPrefix.size(), FPrefix) != 0)
    result = Trim(FPrefix + result);
}

void TcxCustomHyperLinkEditProperties::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty("Prefix", TReaderProc(this, &TcxCustomHyperLinkEditProperties::ReadPrefix),
                        TWriterProc(this, &TcxCustomHyperLinkEditProperties::WritePrefix), IsPrefixStored());
}

void TcxCustomHyperLinkEditProperties::ReadPrefix(TReader* reader) { FPrefix = reader->ReadString(); }

void TcxCustomHyperLinkEditProperties::WritePrefix(TWriter* writer) { writer->WriteString(FPrefix); }

Word TcxCustomHyperLinkEditProperties::GetCapabilities() {
  Word capabilities = inherited::GetCapabilities();
  if (FSingleClick) capabilities |= 1;
  return capabilities;
}

void TcxCustomHyperLinkEditProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                         TcxCustomEdit* editor, Boolean& error) {
  if (FUsePrefix == upAlways) {
    AnsiString prefixed;
    AddPrefix(VarToStr(displayValue), prefixed);
    displayValue = Variant(prefixed);
  }
  inherited::CheckDisplayValue(displayValue, errorText, editor, error);
}

// ==== Style and view info ========================================================================

TColor TcxHyperLinkStyle::GetTextColor() const {
  if (GetDirectAccessMode()) return inherited::GetTextColor();
  if (TcxCustomEdit* edit = GetEdit())
    if (auto* p = dynamic_cast<TcxCustomHyperLinkEditProperties*>(edit->GetActiveProperties())) return p->GetLinkColor();
  return clBlue;
}

TFontStyles TcxHyperLinkStyle::GetTextStyle() const {
  TFontStyles style = inherited::GetTextStyle();
  style.Include(fsUnderline);
  return style;
}

TColor TcxHyperLinkEditViewInfo::GetLinkColor() {
  auto* p = dynamic_cast<TcxCustomHyperLinkEditProperties*>(Properties);
  const TColor color = p ? p->GetLinkColor() : clBlue;
  // The default link colour is the skin's own under a skin.
  if (color == clBlue && Painter) return Painter->DefaultHyperlinkTextColor();
  return color;
}

Boolean TcxHyperLinkEditViewInfo::SingleClick() {
  auto* p = dynamic_cast<TcxCustomHyperLinkEditProperties*>(Properties);
  return p && p->GetSingleClick();
}

void TcxHyperLinkEditViewInfo::GetPainterColors(TColor& backgroundColor, TColor& textColor) {
  inherited::GetPainterColors(backgroundColor, textColor);
  // A selected cell keeps the selection's text colour.
  if (!(InplaceView && SelectedView)) textColor = GetLinkColor();
}

Boolean TcxHyperLinkEditViewInfo::HasHotPart() { return inherited::HasHotPart() || SingleClick(); }
Boolean TcxHyperLinkEditViewInfo::IsHotAtPoint(const TPoint& point) { return HasHotPart(); }

void TcxHyperLinkEditViewInfo::PrepareCanvasFont(TcxCanvas* canvas) {
  inherited::PrepareCanvasFont(canvas);
  TFontStyles style = canvas->GetFont()->GetStyle();
  style.Include(fsUnderline);
  canvas->GetFont()->SetStyle(style);
  if (!SelectedView) canvas->SetFontColor(GetLinkColor());
}

// ==== Editor ===================================================================================

TcxCustomEditPropertiesClass TcxCustomHyperLinkEdit::GetPropertiesClass() {
  return TcxCustomHyperLinkEditProperties::StaticClass();
}

TcxCustomEditPropertiesClass TcxHyperLinkEdit::GetPropertiesClass() {
  return TcxHyperLinkEditProperties::StaticClass();
}

void TcxCustomHyperLinkEdit::StartLink() {
  auto* own = static_cast<TcxCustomHyperLinkEditProperties*>(GetProperties());
  TcxCustomHyperLinkEditProperties* effective = HyperLinkProperties();
  Boolean handled = false;
  if (own->GetOnStartClick()) {
    own->GetOnStartClick()(this);
    handled = true;
  }
  if (GetRepositoryItem() && effective != own && effective->GetOnStartClick()) {
    effective->GetOnStartClick()(this);
    handled = true;
  }
  if (handled) return;
  AnsiString link = Trim(GetText());
  if (effective->GetUsePrefix() != upNever) {
    AnsiString prefixed;
    effective->AddPrefix(link, prefixed);
    link = prefixed;
  }
  if (!link.empty()) ShellExecute(nullptr, "OPEN", link.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void TcxCustomHyperLinkEdit::SelectAll() {
  if (IsInplace() && HyperLinkProperties()->GetSingleClick()) return;
  inherited::SelectAll();
}

void TcxCustomHyperLinkEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  const TShortCut shortCut =
      ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
  if (shortCut != 0 && shortCut == HyperLinkProperties()->GetStartKey()) {
    StartLink();
    key = 0;
    return;
  }
  inherited::DoEditKeyDown(key, shift);
}

void TcxCustomHyperLinkEdit::BeforeDestruction() {
  // An editor freed under the mouse gives the screen its cursor back.
  if (FHandShown && Screen) Screen->SetCursor(FSavedCursor);
  FHandShown = false;
  inherited::BeforeDestruction();
}

// A host that closes an in-place editor takes it off its parent under a resting mouse, and no
// leave follows: the hand goes with the editor, or it would stay the whole program's cursor.
void TcxCustomHyperLinkEdit::SetParent(TWinControl* value) {
  if (!value) RestoreCursor();
  inherited::SetParent(value);
}

void TcxCustomHyperLinkEdit::HandlePropertiesChange(TObject* sender) {
  inherited::HandlePropertiesChange(sender);
  // A new link colour shows at once.
  ContainerStyleChanged(GetStyle());
}

void TcxCustomHyperLinkEdit::SetCursors(TCursor cursor) {
  if (TControl* inner = GetInnerControl()) inner->SetCursor(cursor);
  SetCursor(cursor);
  if (Screen) Screen->SetCursor(cursor);
}

void TcxCustomHyperLinkEdit::ShowHandCursor() {
  if (FHandShown || !HyperLinkProperties()->GetSingleClick()) return;
  FSavedCursor = GetCursor();
  FHandShown = true;
  SetCursors(crcxHandPoint);
}

void TcxCustomHyperLinkEdit::RestoreCursor() {
  if (!FHandShown) return;
  FHandShown = false;
  SetCursors(FSavedCursor);
}

void TcxCustomHyperLinkEdit::MouseEnter(TControl* control) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseEnter(control);
  if (guard.Alive() && GetCursor() == crDefault) ShowHandCursor();
}

// The text area covers most of the editor and keeps its own mouse entering to itself: a move
// over it is an entry too.
void TcxCustomHyperLinkEdit::MouseMove(TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  if (guard.Alive() && !FHandShown && GetCursor() == crDefault && InClient(x, y)) ShowHandCursor();
}

void TcxCustomHyperLinkEdit::MouseLeave(TControl* control) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseLeave(control);
  if (!guard.Alive() || !FHandShown) return;
  // Moving between the frame and the text area stays within the editor.
  if (HandleAllocated()) {
    const TPoint p = ScreenToClient(SafeGetCursorPos());
    if (IsPointInRect(GetClientRect(), p)) return;
  }
  RestoreCursor();
}

void TcxCustomHyperLinkEdit::ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& editData) {
  orv::TObjectLinkGuard guard(this);
  inherited::ActivateByMouse(shift, x, y, editData);
  if (guard.Alive()) ShowHandCursor();
}

Boolean TcxCustomHyperLinkEdit::InClient(Integer x, Integer y) {
  // The link is its text area, inside the frame: a press or release on the frame, or outside
  // the editor (a drag that left it), starts nothing.
  TRect r = GetEditViewInfo()->ClientRect;
  if (r.Right <= r.Left || r.Bottom <= r.Top) r = GetClientRect();  // not laid out yet
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

void TcxCustomHyperLinkEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == mbLeft) FLeftPressed = true;
  inherited::MouseDown(button, shift, x, y);
  if (button == mbLeft && shift.Contains(ssDouble) && !HyperLinkProperties()->GetSingleClick() && InClient(x, y))
    StartLink();
}

// A release of the left button on the editor or its inner edit starts a single-click link; it
// arrives as Click when the press was on the same control (the inner edit hands its click on
// after its own selection handling), else as MouseUp. Click alone does not tell the mouse's
// release: the editor also clicks itself from keys (an incremental search landing on another
// lookup item), so a left press must have come first.
void TcxCustomHyperLinkEdit::StartLinkOnRelease() {
  if (!FLeftPressed) return;
  FLeftPressed = false;
  if (HyperLinkProperties()->GetSingleClick() && GetSelectionLength() == 0) StartLink();
}

void TcxCustomHyperLinkEdit::Click() {
  orv::TObjectLinkGuard guard(this);
  inherited::Click();
  if (!guard.Alive()) return;
  // A press and release on the frame clicks the editor itself: that is not the link.
  const TPoint p = ScreenToClient(SafeGetCursorPos());
  if (InClient(p.X, p.Y))
    StartLinkOnRelease();
  else
    FLeftPressed = false;
}

void TcxCustomHyperLinkEdit::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  if (!guard.Alive() || button != mbLeft) return;
  if (InClient(x, y))
    StartLinkOnRelease();
  else
    FLeftPressed = false;
}

TcxCustomEditClass TcxFilterHyperLinkEditHelper::GetFilterEditorClass() const {
  return TcxHyperLinkEdit::StaticClass();
}

// ==== Published ================================================================================

const orv::EnumNames<TcxHyperLinkEditUsePrefix> kUsePrefixNames("TcxHyperLinkEditUsePrefix",
                                                                {"upAlways", "upOnlyOnExecute", "upNever"});

ORV_PUBLISH(TcxHyperLinkEditProperties) {
  using T = TcxHyperLinkEditProperties;
  orv::PublishEditPropertiesRun(p, {"Alignment", "AssignedValues"});
  p.Property("AutoComplete", &T::GetAutoComplete, &T::SetAutoComplete).Stored([](T*) { return false; });
  p.Property("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(false);
  orv::PublishEditPropertiesRun(p, {"ClearKey", "ImeMode", "ImeName", "IncrementalSearch"});
  p.Property("LinkColor", &T::GetLinkColor, &T::SetLinkColor).Kind("TColor").Default(clBlue);
  orv::PublishEditPropertiesRun(p, {"LookupItems", "LookupItemsSorted"});
  // Written as a defined value (DefineProperties), which keeps an empty prefix too.
  p.Property("Prefix", &T::GetPrefix, &T::SetPrefix).Stored(false);
  orv::PublishEditPropertiesRun(p, {"ReadOnly"});
  p.Property("StartKey", &T::GetStartKey, &T::SetStartKey).Default(TShortCut(16397));
  p.Property("SingleClick", &T::GetSingleClick, &T::SetSingleClick).Default(false);
  orv::PublishEditPropertiesRun(p, {"UseLeftAlignmentOnEditing"});
  p.Property("UsePrefix", &T::GetUsePrefix, &T::SetUsePrefix).Default(upAlways);
  p.Property("ValidateOnEnter", &T::GetValidateOnEnter, &T::SetValidateOnEnter).Default(false);
  orv::PublishEditPropertiesRun(p, {"OnChange", "OnEditValueChanged", "OnNewLookupDisplayText", "OnValidate"});
  p.Property("OnStartClick", &T::GetOnStartClick, &T::SetOnStartClick);
}

ORV_PUBLISH(TcxHyperLinkEdit) {
  using T = TcxHyperLinkEdit;
  orv::PublishTextEditorSet(p);
  orv::PublishBiDiMode(p, false);
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxHyperLinkEditProperties* v) { x->SetProperties(v); });
  p.Property("Text", [](T* x) { return x->GetTextProperty(); }, [](T* x, AnsiString v) { x->SetTextProperty(v); });
}
