/*
 * Keeps a combo box's item list as a history of confirmed texts. A text confirmed by Enter, by
 * validation or by picking a row goes through AddText, which works on the properties in effect;
 * their AddRecentItem reorders or inserts, and TrimToMaxItemCount cuts the tail. The list belongs
 * to the properties, not to the editor, and CopyStateTo carries it to another properties object.
 * Buttons are told apart by position: the ellipsis has index 1 throughout.
 */
#include "components/editors-more/cxMRUEdit.h"

#include "components/editors/cxTextEditPublished.h"
#include "components/editors/cxEditConsts.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"

namespace {

const bool kMRUEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxMRUEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryMRUItem));
  FilterEditsController()->AddRegistration(TcxMRUEditProperties::StaticClass(), TcxFilterTextEditHelper::StaticClass());
  return true;
}();

}  // namespace

// The ellipsis is added behind the button the base class supplies, hence index 1. That glyph index
// fits FShowEllipsis, which starts true; change one and the other must follow.
TcxCustomMRUEditProperties::TcxCustomMRUEditProperties(TPersistent* owner) : TcxCustomComboBoxProperties(owner) {
  TcxEditButton* ellipsis = GetButtons()->Add();
  SetGlyphButtonIndex(1);
  ellipsis->SetKind(bkEllipsis);
  ellipsis->SetDefault(true);
  SetDropDownListStyle(lsEditList);
  SetRecentItemsMode(true);
}

TcxCustomEditClass TcxCustomMRUEditProperties::GetEditClass() { return TcxMRUEdit::StaticClass(); }

void TcxCustomMRUEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomMRUEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetMaxItemCount(s->FMaxItemCount);
    SetShowEllipsis(s->FShowEllipsis);
    FOnButtonClick = s->FOnButtonClick;
    FOnDeleteLookupItem = s->FOnDeleteLookupItem;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomMRUEditProperties::CopyStateTo(TcxCustomEditProperties* properties) {
  auto* target = dynamic_cast<TcxCustomMRUEditProperties*>(properties);
  if (!target || target == this) return;
  target->GetLookupItems()->Assign(GetLookupItems());
}

// Works up from the bottom, where the oldest texts are. With a limit of 3 and 5 items it deletes
// index 4, then 3. A limit of 0 leaves the list alone.
void TcxCustomMRUEditProperties::TrimToMaxItemCount() {
  if (FMaxItemCount <= 0) return;
  TStrings* items = GetLookupItems();
  while (items->GetCount() > FMaxItemCount) {
    const Integer last = items->GetCount() - 1;
    // The handler comes before the deletion, so the index it gets still leads to the text that is
    // about to go.
    if (FOnDeleteLookupItem) FOnDeleteLookupItem(this, last);
    items->Delete(last);
  }
}

void TcxCustomMRUEditProperties::SetMaxItemCount(Integer value) {
  if (value < 0) value = 0;
  if (value == FMaxItemCount) return;
  FMaxItemCount = value;
  TrimToMaxItemCount();
  Changed();
}

void TcxCustomMRUEditProperties::SetShowEllipsis(Boolean value) {
  if (value == FShowEllipsis) return;
  BeginUpdate();
  FShowEllipsis = value;
  if (GetButtons()->GetCount() > 1) GetButtons()->GetItem(1)->SetVisible(value);
  SetGlyphButtonIndex(value ? 1 : 0);
  EndUpdate();
}

// With A, B, C and a limit of 3, adding C gives C, A, B, while adding D gives D, A, B with C
// dropped. A text already on top returns early, so the list does not change.
void TcxCustomMRUEditProperties::AddRecentItem(const AnsiString& text, Boolean fire) {
  if (text.empty()) return;
  TStrings* items = GetLookupItems();
  const Integer index = items->IndexOf(text);
  if (index == 0) return;
  if (index < 0) {
    if (fire) FireNewLookupDisplayText(text);
    items->Insert(0, text);
    TrimToMaxItemCount();
  } else {
    items->Move(index, 0);
  }
}

// ==== Editor ===================================================================================

TcxCustomEditPropertiesClass TcxCustomMRUEdit::GetPropertiesClass() {
  return TcxCustomMRUEditProperties::StaticClass();
}

TcxCustomEditPropertiesClass TcxMRUEdit::GetPropertiesClass() { return TcxMRUEditProperties::StaticClass(); }

void TcxCustomMRUEdit::AddText(const AnsiString& text) {
  if (text.empty()) return;
  // The editor raises the new-text event here, which is why AddRecentItem below is called with
  // fire false; otherwise the event would come twice.
  if (MRUProperties()->GetLookupItems()->IndexOf(text) < 0) DoNewLookupDisplayText(text);
  // A changed item list is a properties change, which shows the edit value again. A text confirmed
  // by Enter has not reached the edit value yet: without care the old value came back into the
  // editor and the lookup list, synced with it, handed its row to the drop-down's Enter handling.
  // So the typed text, its selection and the modified flags stay, and the list follows that text.
  const AnsiString shown = GetText();
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  const Integer selStart = inner ? inner->GetSelStart() : 0;
  const Integer selLength = inner ? inner->GetSelLength() : 0;
  const Boolean wasSuppressed = GetLookupSyncSuppressed();
  // Changing the list can run event handlers that destroy this editor. After that no member may be
  // touched, so the error path and the normal path both ask the guard first.
  orv::TObjectLinkGuard guard(this);
  SaveModifiedFlags();
  SetLookupSyncSuppressed(true);
  try {
    MRUProperties()->AddRecentItem(text, false);
  } catch (...) {
    if (guard.Alive()) {
      SetLookupSyncSuppressed(wasSuppressed);
      RestoreModifiedFlags();
    }
    throw;
  }
  if (!guard.Alive()) return;
  if (GetText() != shown && inner) {
    SetInnerDisplayValue(Variant(shown));
    inner->SetSelStart(selStart);
    inner->SetSelLength(selLength);
  }
  // Goes back to the earlier value and not simply to false, so a call made while syncing was
  // already suppressed leaves it suppressed.
  SetLookupSyncSuppressed(wasSuppressed);
  RestoreModifiedFlags();
  if (IcxTextEditLookupData* data = GetLookupDataInterface()) data->SyncWithEditText();
}

void TcxCustomMRUEdit::HandlePropertiesChange(TObject* sender) {
  TcxCustomMRUEditProperties* properties = MRUProperties();
  TcxEditButtons* buttons = properties->GetButtons();
  const Integer index = properties->GetShowEllipsis() ? 1 : 0;
  if (index < buttons->GetCount()) {
    TBitmap* glyph = properties->GetButtonGlyph();
    const TcxEditButtonKind kind =
        glyph && !glyph->GetEmpty() ? bkGlyph : (properties->GetShowEllipsis() ? bkEllipsis : bkDown);
    // A change of kind announces itself again; the second round finds the kind in place.
    buttons->GetItem(index)->SetKind(kind);
  }
  inherited::HandlePropertiesChange(sender);
}

// Index 1 is the ellipsis; other buttons are ignored here. The editor's own handler runs first,
// then the repository item's, and comparing the two objects keeps one handler from running twice.
void TcxCustomMRUEdit::DoButtonClick(Integer index) {
  if (index != 1) return;
  auto* own = static_cast<TcxCustomMRUEditProperties*>(GetProperties());
  if (own->GetOnButtonClick()) own->GetOnButtonClick()(this);
  TcxCustomMRUEditProperties* effective = MRUProperties();
  if (GetRepositoryItem() && effective != own && effective->GetOnButtonClick()) effective->GetOnButtonClick()(this);
}

void TcxCustomMRUEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  // With the list open, Enter takes the row lit in the list (the drop-down's Enter handling), which
  // may be another than the current item: the typed text is confirmed only without such a row.
  if (key == VK_RETURN && !shift.Contains(ssAlt) &&
      !(HasOpenPopup() && GetLookupData() && GetLookupData()->GetListIndex() >= 0))
    AddText(GetText());
  inherited::DoEditKeyDown(key, shift);
}

// A null value becomes an empty string in VarToStr, and AddText ignores that, so clearing the
// editor adds nothing to the list.
void TcxCustomMRUEdit::ApplyValidatedDisplayValue(const Variant& value) {
  AddText(VarToStr(value));
  inherited::ApplyValidatedDisplayValue(value);
}

void TcxCustomMRUEdit::LookupDataSelectItem(TObject* sender) {
  // The inherited step goes first, because AddText reads the editor's text, which must by then be
  // that of the picked row.
  inherited::LookupDataSelectItem(sender);
  if (CanModify() && !GetNavigatingLookupItems()) AddText(GetText());
}

// ==== Published ================================================================================

ORV_PUBLISH(TcxMRUEditProperties) {
  using T = TcxMRUEditProperties;
  orv::PublishEditPropertiesRun(
      p, {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError", "ButtonGlyph", "CaseInsensitive", "CharCase",
          "ClearKey"});
  p.Property("ClickKey", &T::GetClickKey, &T::SetClickKey).Default(TShortCut(16397));
  orv::PublishEditPropertiesRun(
      p, {"DropDownAutoWidth", "DropDownListStyle", "DropDownRows", "DropDownSizeable", "DropDownWidth",
          "HideSelection", "IgnoreMaskBlank", "ImeMode", "ImeName", "ImmediateDropDown", "ImmediatePost", "ImmediateUpdateText",
          "IncrementalSearch", "ItemHeight", "LookupItems", "MaskKind", "EditMask"});
  // The default has to equal the starting value of FMaxItemCount. A property at its default is
  // left out of the form file, so a mismatch would change the value on loading.
  p.Property("MaxItemCount", &T::GetMaxItemCount, &T::SetMaxItemCount).Default(0);
  orv::PublishEditPropertiesRun(p, {"MaxLength", "OEMConvert", "PopupAlignment", "PostPopupValueOnTab", "ReadOnly",
                                    "Revertable"});
  p.Property("ShowEllipsis", &T::GetShowEllipsis, &T::SetShowEllipsis).Default(true);
  orv::PublishEditPropertiesRun(p, {"UseLeftAlignmentOnEditing", "ValidateOnEnter"});
  p.Property("OnButtonClick", &T::GetOnButtonClick, &T::SetOnButtonClick);
  orv::PublishEditPropertiesRun(p, {"OnChange", "OnCloseUp"});
  p.Property("OnDeleteLookupItem", &T::GetOnDeleteLookupItem, &T::SetOnDeleteLookupItem);
  orv::PublishEditPropertiesRun(p, {"OnDrawItem", "OnEditValueChanged", "OnInitPopup", "OnMeasureItem",
                                    "OnNewLookupDisplayText", "OnPopup", "OnValidate"});
}

ORV_PUBLISH(TcxMRUEdit) {
  using T = TcxMRUEdit;
  orv::PublishTextEditorSet(p);
  // Kept out of the form file: each newly confirmed text can shift the positions, so a saved index
  // could point at another item.
  p.Property("ItemIndex", &T::GetItemIndexProperty, &T::SetItemIndexProperty).Stored([](T*) { return false; });
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxMRUEditProperties* v) { x->SetProperties(v); });
  p.Property("Text", [](T* x) { return x->GetTextProperty(); }, [](T* x, AnsiString v) { x->SetTextProperty(v); });
}
