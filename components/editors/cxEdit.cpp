/*
 * Implements a base edit control together with its shared settings, styles, data binding,
 * change-event catching, settings repository and the list of in-place editors a host reuses. An
 * editor builds its parts on first use through EnsureInitialized. A value then travels from
 * SetEditValue through AssignEditValue to the display text, while typed text comes back through
 * ValidateEditValue and PostEditValue when the editor is left. Settings come either from the
 * editor's own properties or from a repository item, and GetEffectiveProperties chooses between
 * them. Two process-wide lists, of properties objects and of in-place lists, let a dying object
 * clear the raw pointers others hold to it. Many event handlers may free the editor, so code that
 * runs after one first checks a link guard.
 */
#include "components/editors/cxEdit.h"

#include <algorithm>
#include <memory>

#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/data/cxFilterConsts.h"
#include "components/data/cxFormats.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/User.h"

namespace {

// Holder for objects that factory methods return to their caller, such as the view data of
// CreateViewData. It releases them on every way out of the scope, a thrown exception included.
template <class T>
using Owned = std::unique_ptr<T, orv::FreeDeleter>;

// Every living properties object. The list lives for the whole process: properties objects held
// by static objects (the grid's fallback repository item, for one) are freed during static
// destruction and must still find it.
std::vector<TcxCustomEditProperties*>& PropertiesList() {
  static auto* list = new std::vector<TcxCustomEditProperties*>;
  return *list;
}

// Every living in-place edit list.
std::vector<TcxInplaceEditList*>& InplaceEditLists() {
  static auto* lists = new std::vector<TcxInplaceEditList*>;  // lives for the whole process too
  return *lists;
}

// Set by CreateInplace around the virtual constructor.
Boolean gCreatingInplace = false;

AnsiString ResText(PResStringRec rec) { return GetLocalizedResourceString(rec); }

using TLinkGuard = orv::TObjectLinkGuard;

using orv::TFlagScope;

// A scoped raise of an integer counter.
class TCountScope {
 public:
  // The scope keeps a reference, not a copy, so the counter has to outlive it. NotifyChanged
  // relies on the destructor to lower the count again even when the notified handler throws.
  explicit TCountScope(Integer& count) : FCount(count) { ++FCount; }
  ~TCountScope() { --FCount; }
  TCountScope(const TCountScope&) = delete;
  TCountScope& operator=(const TCountScope&) = delete;

 private:
  Integer& FCount;
};

}  // namespace

Boolean cxEditCheckBoxLayoutSwitch = false;

// ==== Published properties ====================================================================

namespace {
const orv::EnumNames<TcxEditVertAlignment> kVertAlignmentNames("TcxEditVertAlignment",
                                                               {"taTopJustify", "taBottomJustify", "taVCenter"});
const orv::EnumNames<TcxEditButtonKind> kButtonKindNames("TcxEditButtonKind",
                                                         {"bkEllipsis", "bkDown", "bkGlyph", "bkText"});
const orv::EnumNames<TcxEditBorderStyle> kEditBorderStyleNames(
    "TcxEditBorderStyle", {"ebsNone", "ebsSingle", "ebsThick", "ebsFlat", "ebs3D", "ebsUltraFlat", "ebsOffice11"});
const orv::EnumNames<TcxEditButtonStyle> kButtonStyleNames(
    "TcxEditButtonStyle", {"btsDefault", "bts3D", "btsFlat", "btsSimple", "btsHotFlat", "btsUltraFlat", "btsOffice11"});
const orv::EnumNames<TcxEditButtonTransparency> kButtonTransparencyNames(
    "TcxEditButtonTransparency", {"ebtNone", "ebtInactive", "ebtAlways", "ebtHideInactive", "ebtHideUnselected"});
const orv::EnumNames<TcxEditPopupBorderStyle> kPopupBorderStyleNames(
    "TcxEditPopupBorderStyle", {"epbsDefault", "epbsSingle", "epbsFrame3D", "epbsFlat"});
const orv::EnumNames<TcxDirection> kDirectionNames("TcxDirection",
                                                   {"dirNone", "dirLeft", "dirRight", "dirUp", "dirDown"});
}  // namespace

ORV_PUBLISH(TcxEditAlignment) {
  using T = TcxEditAlignment;
  p.Property("Horz", &T::GetHorz, &T::SetHorz).Stored([](T* a) { return a->IsHorzStored(); });
  p.Property("Vert", &T::GetVert, &T::SetVert).Stored([](T* a) { return a->IsVertStored(); });
}

ORV_PUBLISH(TcxCustomEditPropertiesValues) {
  using T = TcxCustomEditPropertiesValues;
  // The flag is published but left out of a saved description. Setting the ReadOnly value of the
  // properties raises the flag by itself, so the flag need not travel separately.
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored([](T*) { return false; });
}

ORV_PUBLISH(TcxEditButton) {
  using T = TcxEditButton;
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("ContentAlignment", &T::GetContentAlignment, &T::SetContentAlignment).Default(taCenter);
  p.Property("Default", &T::GetDefault, &T::SetDefault).Default(false);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  // HasGlyph is asked first because GetGlyph creates the bitmap when there is none. The short
  // circuit keeps a mere question about storing from giving the button an empty glyph object.
  p.Property("Glyph", &T::GetGlyph, &T::SetGlyph).Stored([](T* b) { return b->HasGlyph() && !b->GetGlyph()->GetEmpty(); });
  p.Property("Hint", &T::GetHint, &T::SetHint);
  p.Property("Kind", &T::GetKind, &T::SetKind).Default(bkDown);
  p.Property("LeftAlignment", &T::GetLeftAlignment, &T::SetLeftAlignment).Default(false);
  p.Property("Stretchable", &T::GetStretchable, &T::SetStretchable).Default(true);
  p.Property("Tag", &T::GetTag, &T::SetTag).Default(0);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Default(0);
}

ORV_PUBLISH(TcxEditStyle) {
  using T = TcxEditStyle;
  // Builds the stored-test for one style value. Index and name are captured by value because the
  // returned test is used after this function has ended; the name is what the owning editor is
  // asked about in IsStylePropertyStored.
  auto stored = [](Integer index, const char* name) {
    return [index, name](T* s) { return s->IsEditValueStored(index, name); };
  };
  // The border style has an index of the container style's own, so it takes the container's test
  // instead of the one for the edit values.
  p.Property("BorderStyle", &T::GetEditBorderStyle, &T::SetEditBorderStyle)
      .Stored([](T* s) { return s->IsValueStored(csvBorderStyle); });
  p.Property("ButtonStyle", &T::GetButtonStyle, &T::SetButtonStyle).Stored(stored(svButtonStyle, "ButtonStyle"));
  p.Property("ButtonTransparency", &T::GetButtonTransparency, &T::SetButtonTransparency)
      .Stored(stored(svButtonTransparency, "ButtonTransparency"));
  p.Property("Gradient", &T::GetGradient, &T::SetGradient).Stored(stored(svGradient, "Gradient"));
  p.Property("GradientDirection", &T::GetGradientDirection, &T::SetGradientDirection)
      .Stored(stored(svGradientDirection, "GradientDirection"));
  p.Property("PopupBorderStyle", &T::GetPopupBorderStyle, &T::SetPopupBorderStyle)
      .Stored(stored(svPopupBorderStyle, "PopupBorderStyle"));
}

ORV_PUBLISH(TcxEditStyleController) {
  using T = TcxEditStyleController;
  p.Property("Style", &T::GetStyle);
  p.Property("StyleDisabled", &T::GetStyleDisabled);
  p.Property("StyleFocused", &T::GetStyleFocused);
  p.Property("StyleHot", &T::GetStyleHot);
  p.Property("OnStyleChanged", &T::GetOnStyleChanged, &T::SetOnStyleChanged);
}

ORV_PUBLISH(TcxEditRepository) {}

ORV_PUBLISH(TcxEditRepositoryItem) {
  using T = TcxEditRepositoryItem;
  p.Property("PropertiesEvents", &T::GetPropertiesEvents, &T::SetPropertiesEvents);
}

// ==== Alignment ===============================================================================

void TcxEditAlignment::Assign(TPersistent* source) {
  // The fields are copied directly so that one notification covers them, and so that an unassigned
  // horizontal alignment stays unassigned. SetHorz could not do that, since it raises
  // FIsHorzAssigned whatever value it gets.
  if (auto* a = dynamic_cast<TcxEditAlignment*>(source)) {
    FHorz = a->FHorz;
    FIsHorzAssigned = a->FIsHorzAssigned;
    FVert = a->FVert;
    DoChanged();
    return;
  }
  inherited::Assign(source);
}

void TcxEditAlignment::SetHorz(TAlignment value) {
  // An equal value is skipped only when it was already assigned. Setting the alignment to what the
  // default happens to be still counts: the flag goes up, a notification follows, and later
  // changes of the default no longer show through.
  if (FIsHorzAssigned && FHorz == value) return;
  FIsHorzAssigned = true;
  FHorz = value;
  DoChanged();
}

void TcxEditAlignment::SetVert(TcxEditVertAlignment value) {
  if (FVert == value) return;
  FVert = value;
  DoChanged();
}

void TcxEditAlignment::Reset() {
  // FHorz keeps its last value; only the flag falls. While the flag is down,
  // TcxCustomEditProperties::GetAlignment normally answers with the default alignment instead. The
  // vertical alignment has no such flag and is left as it is.
  FIsHorzAssigned = false;
  DoChanged();
}

// ==== Assigned values =========================================================================

TcxCustomEditProperties* TcxCustomEditPropertiesValues::Properties() const {
  // The result is null when the owner is no properties object, so the callers test it before they
  // open an update or report a change.
  return dynamic_cast<TcxCustomEditProperties*>(FOwner);
}

void TcxCustomEditPropertiesValues::Changed() {
  if (TcxCustomEditProperties* p = Properties()) p->Changed();
}

void TcxCustomEditPropertiesValues::Assign(TPersistent* source) {
  if (auto* v = dynamic_cast<TcxCustomEditPropertiesValues*>(source)) {
    // The three setters can each report a change. Inside the update these are merely recorded, and
    // EndUpdate turns them into one notification. The failing path closes the update as well, for
    // a count left raised would hold back later notifications.
    TcxCustomEditProperties* p = Properties();
    if (p) p->BeginUpdate();
    try {
      SetMaxValue(v->FMaxValue);
      SetMinValue(v->FMinValue);
      SetReadOnly(v->FReadOnly);
    } catch (...) {
      if (p) p->EndUpdate(true);
      throw;
    }
    if (p) p->EndUpdate(true);
    return;
  }
  inherited::Assign(source);
}

// Lowers the three flags and leaves the values in the properties object untouched. From then on
// GetMaxValue, GetMinValue and GetReadOnly answer with the provider's defaults, or with 0 and
// false when there is no provider.
void TcxCustomEditPropertiesValues::ResetToDefaults() {
  TcxCustomEditProperties* p = Properties();
  if (p) p->BeginUpdate();
  SetMaxValue(false);
  SetMinValue(false);
  SetReadOnly(false);
  if (p) p->EndUpdate(true);
}

void TcxCustomEditPropertiesValues::SetMaxValue(Boolean value) {
  if (FMaxValue == value) return;
  FMaxValue = value;
  Changed();
}

void TcxCustomEditPropertiesValues::SetMinValue(Boolean value) {
  if (FMinValue == value) return;
  FMinValue = value;
  Changed();
}

void TcxCustomEditPropertiesValues::SetReadOnly(Boolean value) {
  if (FReadOnly == value) return;
  FReadOnly = value;
  Changed();
}

// ==== Buttons =================================================================================

TcxEditButton::~TcxEditButton() { orv::Free(FGlyph); }

void TcxEditButton::Assign(TPersistent* source) {
  auto* b = dynamic_cast<TcxEditButton*>(source);
  if (!b) {
    inherited::Assign(source);
    return;
  }
  TCollection* collection = GetCollection();
  // The collection's update bracket gathers the changes of the many setters below. It must be
  // closed on the failing path too, or the collection would stay locked; a button outside a
  // collection has nothing to bracket.
  if (collection) collection->BeginUpdate();
  try {
    SetCaption(b->FCaption);
    SetContentAlignment(b->FContentAlignment);
    SetDefault(b->FDefault);
    SetEnabled(b->FEnabled);
    // Passes the source's field rather than its getter, which would create a bitmap in a source
    // that has none. A null here makes SetGlyph drop the glyph this button had.
    SetGlyph(b->FGlyph);
    SetHint(b->FHint);
    SetKind(b->FKind);
    SetLeftAlignment(b->FLeftAlignment);
    SetStretchable(b->FStretchable);
    SetTag(b->FTag);
    SetVisible(b->FVisible);
    SetWidth(b->FWidth);
    FVisibleCaption = b->FVisibleCaption;
    SetTextColor(b->FTextColor);
  } catch (...) {
    if (collection) collection->EndUpdate();
    throw;
  }
  if (collection) collection->EndUpdate();
}

void TcxEditButton::SetCaption(const AnsiString& value) {
  if (FCaption == value) return;
  FCaption = value;
  // The caption without its accelerator marks is derived here, so FCaption must not be changed
  // without also refreshing this field.
  FVisibleCaption = StripAccelChars(value, true);
  Changed(false);
}

void TcxEditButton::SetContentAlignment(TAlignment value) {
  if (FContentAlignment == value) return;
  FContentAlignment = value;
  Changed(false);
}

void TcxEditButton::SetDefault(Boolean value) {
  if (FDefault == value) return;
  FDefault = value;
  if (value) {
    // At most one button of a collection is the default. The others lose the flag by a plain field
    // write, without a notification for each, and the single Changed(true) then reports the whole
    // collection, because more than one item may have changed.
    if (TCollection* collection = GetCollection())
      for (Integer i = 0; i < collection->GetCount(); ++i)
        if (auto* other = static_cast<TcxEditButton*>(collection->GetItem(i)); other != this) other->FDefault = false;
    Changed(true);
    return;
  }
  Changed(false);
}

void TcxEditButton::SetEnabled(Boolean value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Changed(false);
}

TBitmap* TcxEditButton::GetGlyph() {
  // Created on first demand, with its change event connected so that drawing into the returned
  // bitmap reaches the button. Code that only wants to know whether a glyph exists should not call
  // this method.
  if (!FGlyph) {
    FGlyph = new TBitmap;
    FGlyph->SetOnChange(TNotifyEvent(this, &TcxEditButton::GlyphChanged));
  }
  return FGlyph;
}

void TcxEditButton::SetGlyph(TBitmap* value) {
  if (!value) {
    if (!FGlyph) return;
    FreeAndNil(FGlyph);
    Changed(false);
    return;
  }
  // The picture is copied into the button's own bitmap, so the caller keeps ownership of the one
  // it passed. No Changed call is needed here because the bitmap's OnChange handler reports the
  // new picture.
  GetGlyph()->Assign(value);
}

void TcxEditButton::SetHint(const AnsiString& value) {
  if (FHint == value) return;
  FHint = value;
  Changed(false);
}

void TcxEditButton::SetKind(TcxEditButtonKind value) {
  if (FKind == value) return;
  FKind = value;
  Changed(false);
}

void TcxEditButton::SetLeftAlignment(Boolean value) {
  if (FLeftAlignment == value) return;
  FLeftAlignment = value;
  Changed(false);
}

void TcxEditButton::SetStretchable(Boolean value) {
  if (FStretchable == value) return;
  FStretchable = value;
  Changed(false);
}

void TcxEditButton::SetTag(Integer value) {
  if (FTag == value) return;
  FTag = value;
  Changed(false);
}

void TcxEditButton::SetVisible(Boolean value) {
  if (FVisible == value) return;
  FVisible = value;
  Changed(false);
}

void TcxEditButton::SetWidth(Integer value) {
  // Negative widths are ignored without an error, so the previous width stays in force; zero is
  // accepted and is the published default.
  if (value < 0 || FWidth == value) return;
  FWidth = value;
  Changed(false);
}

void TcxEditButton::SetTextColor(TColor value) {
  if (FTextColor == value) return;
  FTextColor = value;
  Changed(false);
}

Integer TcxEditButtons::GetVisibleCount() const {
  Integer count = 0;
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetItem(i)->GetVisible()) ++count;
  return count;
}

// ==== Default-values provider =================================================================

void TcxCustomEditDefaultValuesProvider::BeforeDestruction() {
  // Properties objects keep a plain pointer to their provider. The links have to be cut before
  // this object goes, or the next question for a default value would reach freed memory.
  DetachFromProperties();
  inherited::BeforeDestruction();
}

void TcxCustomEditDefaultValuesProvider::DetachFromProperties() {
  // The properties store the provider as an interface pointer, so this object is converted to the
  // same interface type before the addresses are compared. Walking the list is enough to find
  // every link, since the constructor of the properties enters each object there and the
  // destructor takes it out.
  IcxEditDefaultValuesProvider* self = this;
  for (TcxCustomEditProperties* p : PropertiesList())
    if (p->GetDefaultValuesProvider() == self) p->ClearDefaultValuesProvider();
}

// ==== Edit data ===============================================================================

TcxCustomEditData::TcxCustomEditData(TcxCustomEdit* edit) : FEdit(edit) {
  // The data may outlive the editor it was made for. The notificator has no owner, belongs to this
  // object and reports the editor's end to EditFreed, which sets FEdit to null so that Clear no
  // longer touches it.
  FFreeNotificator = new TcxFreeNotificator(nullptr);
  FFreeNotificator->SetOnFreeNotification(TcxFreeNotificationEvent(this, &TcxCustomEditData::EditFreed));
  FFreeNotificator->AddSender(edit);
  Clear();
}

void TcxCustomEditData::BeforeDestruction() {
  // Released first, so no notice about the editor can arrive while the rest of this object is
  // being taken down.
  FreeAndNil(FFreeNotificator);
  inherited::BeforeDestruction();
}

void TcxCustomEditData::EditFreed(TComponent* sender) {
  if (sender == FEdit) FEdit = nullptr;
}

void TcxCustomEditData::Clear() {
  // Data that is not the editor's current data just stays marked as cleared, and Activate fills it
  // when the editor is next activated with it. Only the current data is filled again at once. Data
  // created by Activate starts in the marked state, because the editor takes it as current only
  // after construction.
  FCleared = true;
  if (FEdit && FEdit->GetEditData() == this) {
    FEdit->InitializeEditData();
    FCleared = false;
  }
}

// ==== Properties ==============================================================================

TcxCustomEditProperties::TcxCustomEditProperties(TPersistent* owner) : TcxInterfacedPersistent(owner) {
  orv::StartEditFramework();
  PropertiesList().push_back(this);
  // Two alignment objects are kept. FInnerAlignment holds what was really set, while FAlignment is
  // the face handed to callers, refilled by each GetAlignment call with the default mixed in. Only
  // the face has a change handler, which copies edits back into the inner object.
  FAlignment = new TcxEditAlignment(this);
  FAlignment->SetOnChanged(TNotifyEvent(this, &TcxCustomEditProperties::AlignmentChanged));
  FInnerAlignment = new TcxEditAlignment(this);
}

void TcxCustomEditProperties::BeforeDestruction() {
  // In-place lists find an editor by the address of its properties. Without this call an entry
  // would keep the address of a freed object, and a later object created at that address would be
  // taken for the old one.
  for (TcxInplaceEditList* list : InplaceEditLists()) list->ForgetProperties(this);
  FDefaultValuesProvider = nullptr;
  inherited::BeforeDestruction();
}

TcxCustomEditProperties::~TcxCustomEditProperties() {
  orv::Free(FButtons);
  orv::Free(FInnerAlignment);
  orv::Free(FAssignedValues);
  orv::Free(FAlignment);
  orv::Free(FFreeNotificator);
  auto& list = PropertiesList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Integer TcxCustomEditProperties::GetInstanceCount() { return Integer(PropertiesList().size()); }

TcxCustomEditProperties* TcxCustomEditProperties::GetInstance(Integer index) {
  // The index is not checked and must lie between 0 and GetInstanceCount() - 1. Freeing a
  // properties object moves the later ones down by one, so an index does not stay valid across
  // such a change.
  return PropertiesList()[std::size_t(index)];
}

TcxFreeNotificator* TcxCustomEditProperties::GetFreeNotificator() {
  if (!FFreeNotificator) {
    FFreeNotificator = new TcxFreeNotificator(nullptr);
    FFreeNotificator->SetOnFreeNotification(TcxFreeNotificationEvent(this, &TcxCustomEditProperties::ComponentFreed));
  }
  return FFreeNotificator;
}

TcxCustomEditPropertiesValues* TcxCustomEditProperties::GetAssignedValues() {
  // The object appears on first use, so other methods go through this getter; the field itself may
  // still be null.
  if (!FAssignedValues) FAssignedValues = GetAssignedValuesClass().Create(this);
  return FAssignedValues;
}

TcxEditButtons* TcxCustomEditProperties::GetButtons() {
  if (!FButtons) {
    FButtons = GetButtonsClass().Create(this, TcxEditButton::StaticClass());
    FButtons->SetOnChange(TNotifyEvent(this, &TcxCustomEditProperties::ButtonsChanged));
  }
  return FButtons;
}

void TcxCustomEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // Everything up to EndUpdate becomes a single notification at most. SetAlignment reports a
  // change even when the alignment is the same, so a successful Assign ends in a notification
  // unless a lock, an outer update or a loading owner holds it back.
  BeginUpdate();
  try {
    SetAutoSelect(s->GetAutoSelect());
    GetButtons()->Assign(s->GetButtons());
    SetButtonsViewStyle(s->GetButtonsViewStyle());
    SetBeepOnError(s->GetBeepOnError());
    SetClearKey(s->GetClearKey());
    SetClickKey(s->GetClickKey());
    SetUseLeftAlignmentOnEditing(s->GetUseLeftAlignmentOnEditing());
    // The copy shares the provider without owning it. That is how an in-place editor, whose
    // properties are filled by Assign, answers with the same data defaults as the properties it
    // stands in for.
    FDefaultValuesProvider = s->FDefaultValuesProvider;
    SetAlignment(s->GetAlignment());
    TcxCustomEditPropertiesValues* values = GetAssignedValues();
    TcxCustomEditPropertiesValues* sourceValues = s->GetAssignedValues();
    // Each flag is lowered before the value is taken over, and the value is set only if the source
    // has one assigned. A target that held a maximum of 10 therefore falls back to the provider's
    // default when the source has none. Lowering the flag also keeps SetMaxValue from skipping an
    // equal value.
    values->SetMaxValue(false);
    if (sourceValues->GetMaxValue()) SetMaxValue(s->GetMaxValue());
    values->SetMinValue(false);
    if (sourceValues->GetMinValue()) SetMinValue(s->GetMinValue());
    values->SetReadOnly(false);
    if (sourceValues->GetReadOnly()) SetReadOnly(s->GetReadOnly());
    SetImmediatePost(s->GetImmediatePost());
    SetTransparent(s->GetTransparent());
    SetMouseWheelEnabled(s->GetMouseWheelEnabled());
    SetValidateOnEnter(s->GetValidateOnEnter());
    // The event handlers are copied field by field and report no change of their own.
    FOnButtonClick = s->FOnButtonClick;
    FOnChange = s->FOnChange;
    FOnEditValueChanged = s->FOnEditValueChanged;
    FOnValidate = s->FOnValidate;
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

void TcxCustomEditProperties::BeginUpdate() {
  // The record of changes is reset at the outermost level alone, so a nested update does not lose
  // what an outer one has already seen.
  if (FUpdateCount == 0) FChangedOccurred = false;
  ++FUpdateCount;
}

void TcxCustomEditProperties::EndUpdate(Boolean notify) {
  // A surplus call is ignored. Passing false at the outermost level drops the recorded change
  // without telling the owner, which DefaultValuesChanged uses. For three changes inside one
  // update, Changed runs four times in all, three recorded and one delivering, so the handler is
  // called once while FChangeCount rises by 4.
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0 && notify && FChangedOccurred) Changed();
}

Boolean TcxCustomEditProperties::IsOwnerLoading() {
  // The properties' owner may be a plain persistent object, so the chain is climbed to the first
  // component, and that one decides. Properties without a component above them never count as
  // loading.
  for (TPersistent* p = GetOwner(); p; p = p->GetOwner())
    if (auto* c = dynamic_cast<TComponent*>(p)) return c->GetComponentState().Contains(csLoading);
  return false;
}

void TcxCustomEditProperties::Changed() {
  // The count rises even when the notification is held back, so it tells that something changed
  // during a lock. Changes made while the owner loads are only recorded here; the editor's Loaded
  // method handles the settings as a whole afterwards.
  ++FChangeCount;
  if (IsChangeLocked() || IsOwnerLoading()) {
    FChangedOccurred = true;
    return;
  }
  FChangedOccurred = false;
  NotifyChanged();
}

void TcxCustomEditProperties::NotifyChanged() {
  if (!FOnPropertiesChanged) return;
  // The raised count tells HandleInnerEditChange that a change of the inner control comes from
  // settings being applied, in which case an unfocused editor does not report it to the data
  // binding.
  TCountScope lock(FNotifyLockCount);
  FOnPropertiesChanged(this);
}

TcxEditAlignment* TcxCustomEditProperties::GetAlignment() {
  // The change handler is taken off while the face is filled and put back at the end. Left
  // connected, it would take the filling for an edit and copy the default alignment back into the
  // stored object.
  const TNotifyEvent handler = FAlignment->GetOnChanged();
  FAlignment->SetOnChanged({});
  FAlignment->FHorz = FInnerAlignment->FHorz;
  FAlignment->FIsHorzAssigned = FInnerAlignment->FIsHorzAssigned;
  FAlignment->FVert = FInnerAlignment->FVert;
  TComponent* ownerComponent = nullptr;
  for (TPersistent* p = GetOwner(); p && !ownerComponent; p = p->GetOwner()) ownerComponent = dynamic_cast<TComponent*>(p);
  const Boolean writing = ownerComponent && ownerComponent->GetComponentState().Contains(csWriting);
  // An unassigned horizontal alignment normally shows the default. The exception is an owner being
  // written while the alignment is stored, for instance because the vertical part is taVCenter:
  // then the inner value is kept, so the provider's momentary default does not enter the saved
  // description.
  if (!(IsAlignmentStored() && writing) && !FInnerAlignment->FIsHorzAssigned) {
    FAlignment->FHorz = GetDefaultHorzAlignment();
    FAlignment->FIsHorzAssigned = false;
  }
  FAlignment->SetOnChanged(handler);
  return FAlignment;
}

Boolean TcxCustomEditProperties::IsAlignmentStored() const {
  return FInnerAlignment->FIsHorzAssigned || FInnerAlignment->FVert != taTopJustify;
}

void TcxCustomEditProperties::AlignmentChanged(TObject* sender) {
  // The face may carry a default in FHorz when only the vertical part was edited. Copying the
  // assigned flag along with it keeps that value a mere default in the stored object.
  FInnerAlignment->FHorz = FAlignment->FHorz;
  FInnerAlignment->FIsHorzAssigned = FAlignment->FIsHorzAssigned;
  FInnerAlignment->FVert = FAlignment->FVert;
  Changed();
}

void TcxCustomEditProperties::SetAlignment(TcxEditAlignment* value) {
  FInnerAlignment->FHorz = value->FHorz;
  FInnerAlignment->FIsHorzAssigned = value->FIsHorzAssigned;
  FInnerAlignment->FVert = value->FVert;
  Changed();
}

// Each generated setter reports a change only when the value differs. That matters to callers,
// since a notification makes the editor drop its validated state and lay itself out again.
#define ORV_EDIT_SETTER(Name, Type, Field) \
  void TcxCustomEditProperties::Set##Name(Type value) { \
    if (Field == value) return;                          \
    Field = value;                                       \
    Changed();                                           \
  }
ORV_EDIT_SETTER(AutoSelect, Boolean, FAutoSelect)
ORV_EDIT_SETTER(BeepOnError, Boolean, FBeepOnError)
ORV_EDIT_SETTER(ButtonsViewStyle, Integer, FButtonsViewStyle)
ORV_EDIT_SETTER(ClearKey, TShortCut, FClearKey)
ORV_EDIT_SETTER(ClickKey, TShortCut, FClickKey)
ORV_EDIT_SETTER(ImmediatePost, Boolean, FImmediatePost)
ORV_EDIT_SETTER(MouseWheelEnabled, Boolean, FMouseWheelEnabled)
ORV_EDIT_SETTER(Transparent, Boolean, FTransparent)
ORV_EDIT_SETTER(UseLeftAlignmentOnEditing, Boolean, FUseLeftAlignmentOnEditing)
ORV_EDIT_SETTER(ValidateOnEnter, Boolean, FValidateOnEnter)
#undef ORV_EDIT_SETTER

Double TcxCustomEditProperties::GetMaxValue() {
  // An assigned value wins, then the provider's default, then zero. A result of 0 therefore does
  // not tell whether a maximum was set; the assigned flag does.
  if (GetAssignedValues()->GetMaxValue()) return FMaxValue;
  return FDefaultValuesProvider ? FDefaultValuesProvider->DefaultMaxValue() : 0;
}

void TcxCustomEditProperties::SetMaxValue(Double value) {
  // The comparison holds only for an assigned value. FMaxValue may equal the new value while the
  // flag is down, and the call must then still raise the flag.
  if (GetAssignedValues()->GetMaxValue() && FMaxValue == value) return;
  BeginUpdate();
  FMaxValue = value;
  GetAssignedValues()->SetMaxValue(true);
  // Set by hand because raising a flag that is already up reports nothing. Going from 10 to 20
  // with the flag up would otherwise pass without a notification; the same line serves SetMinValue
  // and SetReadOnly.
  FChangedOccurred = true;
  EndUpdate(true);
}

Double TcxCustomEditProperties::GetMinValue() {
  if (GetAssignedValues()->GetMinValue()) return FMinValue;
  return FDefaultValuesProvider ? FDefaultValuesProvider->DefaultMinValue() : 0;
}

void TcxCustomEditProperties::SetMinValue(Double value) {
  if (GetAssignedValues()->GetMinValue() && FMinValue == value) return;
  BeginUpdate();
  FMinValue = value;
  GetAssignedValues()->SetMinValue(true);
  FChangedOccurred = true;
  EndUpdate(true);
}

Boolean TcxCustomEditProperties::GetReadOnly() {
  if (GetAssignedValues()->GetReadOnly()) return FReadOnly;
  return FDefaultValuesProvider ? FDefaultValuesProvider->DefaultReadOnly() : false;
}

void TcxCustomEditProperties::SetReadOnly(Boolean value) {
  if (GetAssignedValues()->GetReadOnly() && FReadOnly == value) return;
  BeginUpdate();
  FReadOnly = value;
  GetAssignedValues()->SetReadOnly(true);
  FChangedOccurred = true;
  EndUpdate(true);
}

void TcxCustomEditProperties::SetDefaultValuesProvider(IcxEditDefaultValuesProvider* provider) {
  FDefaultValuesProvider = provider;
  // Asked for every cell a grid calculates: the class chain, not a dynamic cast.
  TPersistent* owner = GetOwner();
  if (owner && owner->InheritsFrom(TcxCustomEdit::StaticClass())) Changed();
}

TAlignment TcxCustomEditProperties::GetDefaultHorzAlignment() {
  if (FDefaultValuesProvider) return FDefaultValuesProvider->DefaultAlignment();
  return FInnerAlignment->FHorz;
}

AnsiString TcxCustomEditProperties::GetDefaultErrorText() { return ResText(&cxSEditValidateErrorText); }

Boolean TcxCustomEditProperties::UsesDefaultDisplayFormat(Boolean isEditing) {
  if (isEditing || !(GetDisplayFormatOptions() & dfoSupports) || !FDefaultValuesProvider) return false;
  return FDefaultValuesProvider->HasDefaultDisplayFormat(!(GetDisplayFormatOptions() & dfoNoCurrencyValue));
}

TcxCustomEditViewDataClass TcxCustomEditProperties::GetViewDataClass() {
  return TcxCustomEditViewData::StaticClass();
}
TcxCustomEditClass TcxCustomEditProperties::GetEditClass() { return TcxCustomEdit::StaticClass(); }
TcxCustomEditStyleClass TcxCustomEditProperties::GetStyleClass() { return TcxEditStyle::StaticClass(); }
TcxCustomEditViewInfoClass TcxCustomEditProperties::GetViewInfoClass() {
  return TcxCustomEditViewInfo::StaticClass();
}

// Values are compared as they would be shown in an unfocused editor, so two different values with
// the same display form count as equal.
Boolean TcxCustomEditProperties::AreDisplayValuesEqual(const Variant& v1, const Variant& v2) {
  Variant d1, d2;
  EditValueToDisplayValue(v1, d1, false);
  EditValueToDisplayValue(v2, d2, false);
  return SameVariants(d1, d2);
}

TcxCustomEditProperties* TcxCustomEditProperties::CreateEmptyCopy() {
  // ClassType gives the class the object was created with, so a derived properties object yields a
  // copy of its own kind. The copy has no owner, and the caller must free it.
  return TcxCustomEditPropertiesClass(ClassType()).Create(nullptr);
}

TcxCustomEditViewData* TcxCustomEditProperties::CreateViewData(TcxCustomEditStyle* style, Boolean isInplace,
                                                               Boolean previewMode) {
  // The result belongs to the caller, which in this code wraps it in Owned. Style and properties
  // are only referred to, so both must stay alive as long as the view data is in use.
  TcxCustomEditViewData* viewData = TcxCustomEditViewData::CreateFor(GetViewDataClass(), this, style, isInplace);
  viewData->PreviewMode = previewMode;
  return viewData;
}

Word TcxCustomEditProperties::GetCapabilities() {
  return GetButtons()->GetCount() > 0 ? cxEditCapabilityButtons : 0;
}

void TcxCustomEditProperties::ResetToDefaults() {
  FInnerAlignment->FIsHorzAssigned = false;
  BeginUpdate();
  try {
    GetAssignedValues()->ResetToDefaults();
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

void TcxCustomEditProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                TcxCustomEdit* editor, Boolean& error) {
  if (!SupportsValidation()) return;
  // The default text is filled in before the handlers run, so a handler sees it and may replace
  // it. A text the caller supplied is kept.
  if (errorText.empty()) errorText = GetDefaultErrorText();
  Boolean changed = false;
  RunValidateHandlers(displayValue, errorText, changed, editor, error);
}

void TcxCustomEditProperties::RunValidateHandlers(Variant& displayValue, AnsiString& errorText,
                                                  Boolean& displayValueChanged, TcxCustomEdit* editor,
                                                  Boolean& error) {
  displayValueChanged = false;
  if (!editor || !editor->HasOnValidateHandler()) return;
  // The value is remembered to find out whether a handler rewrote it. If the text was "abc" and
  // the handler reports an error and sets "0", the "0" is kept for showing. If it leaves "abc",
  // the value is read again from the editor's display text.
  const Variant previous = displayValue;
  editor->RunOnValidate(displayValue, errorText, error);
  if (!error) return;
  displayValueChanged = VarToStr(displayValue) != VarToStr(previous);
  if (!displayValueChanged) {
    AnsiString text;
    editor->GetDisplayText(text);
    displayValue = Variant(text);
  }
}

TSize TcxCustomEditProperties::CalculateEditSize(TcxCanvas* canvas, TcxCustomEditStyle* style, Boolean isInplace,
                                                 const Variant& value, TcxEditSizeProperties& sizeLimits) {
  Owned<TcxCustomEditViewData> viewData(CreateViewData(style, isInplace, false));
  TSize size{0, 0};
  viewData->CalculateEditorSize(canvas, value, size, nullptr, sizeLimits);
  return size;
}

Boolean TcxCustomEditProperties::HasDataDisplayFormat() {
  const Integer options = GetDisplayFormatOptions();
  return (options & dfoSupports) && GetValueExchangeMode(true) == 0 && GetValueExchangeMode(false) == 1 &&
         FDefaultValuesProvider && FDefaultValuesProvider->HasDefaultDisplayFormat(!(options & dfoNoCurrencyValue));
}

Boolean TcxCustomEditProperties::CanModifyValue() {
  // An assigned read-only flag decides alone. ReadOnly explicitly set to false allows changes even
  // where the provider says the data is not modifiable; the provider is asked only when the flag
  // is down and its default is not read-only.
  if (GetAssignedValues()->GetReadOnly()) return !FReadOnly;
  if (GetReadOnly()) return false;
  if (FDefaultValuesProvider)
    return FDefaultValuesProvider->IsModifiable() && FDefaultValuesProvider->CanEnterEditMode();
  return true;
}

// ==== Styles ==================================================================================

namespace {
// The order must follow the style value indices from svButtonStyle to svGradientDirection, because
// GetValueName subtracts svButtonStyle from the index to find the name. A new value needs its name
// at the matching place.
const char* const kEditStyleValueNames[] = {"ButtonStyle", "ButtonTransparency", "PopupBorderStyle",
                                            "GradientButtons", "Gradient", "GradientDirection"};
}

TcxEditStyleController* GetDefaultEditStyleController() {
  // Freed at exit; its teardown clears the foundation's default controller.
  static Owned<TcxEditStyleController> controller([] {
    auto* c = new TcxEditStyleController(nullptr);
    // A default controller that is already set stays in force; this one fills the place only when
    // it is empty.
    if (!GlobalDefaultStyleController) GlobalDefaultStyleController = c;
    return c;
  }());
  return controller.get();
}

namespace {

// The program's "CXEDIT_MOUSEWHEEL" cursor becomes the screen's mouse-wheel cursor; a program
// without that resource gets the system's four-way cursor in its place.
void LoadEditMouseWheelCursor() {
  constexpr const char* kName = "CXEDIT_MOUSEWHEEL";
  HCURSOR cursor = LoadCursor(GetModuleHandle(nullptr), kName);
  if (!cursor) {
    orv::RegisterCursorResource(kName, LoadCursor(nullptr, IDC_SIZEALL));
    cursor = LoadCursor(GetModuleHandle(nullptr), kName);
  }
  if (Screen) Screen->SetCursors(crcxEditMouseWheel, cursor);
}

}  // namespace

namespace orv {

void StartEditFramework() {
  // The static makes the start-up run once however often it is asked for. The constructor of every
  // properties object and GetGlobalEditRepository both call it, so the first of them in the
  // program sets the order.
  static const bool started = [] {
    // The units the editors build on start first, so that they end after the editors' own
    // process-wide objects and the editor settings these hold (the default style controller
    // asks its editors about their popups and mouse tracking as it goes).
    InitializeControlsUnit();
    StartFormatsUnit();
    LoadEditMouseWheelCursor();
    GetDefaultEditStyleController();
    // Filter captions take the replacements an application sets for the texts.
    SetFilterCaptionTextHook(&GetLocalizedResourceString);
    return true;
  }();
  (void)started;
}

}  // namespace orv

TcxCustomEditStyle::TcxCustomEditStyle(TPersistent* owner, Boolean directAccess, TcxContainerStyle* parentStyle,
                                       Integer state)
    : TcxContainerStyle(owner, directAccess, parentStyle, state) {
  // The container style linked the new root style to the default controller before this class's
  // answer counted: a style that hosts fill directly, or one of an in-place editor, follows none.
  if (IsRootStyle()) SetStyleController(nullptr);
}

void TcxCustomEditStyle::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomEditStyle*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // The fields are copied without their setters and so report nothing themselves. StyleChanged
  // stands for all of them, and the update bracket joins it with whatever the inherited part
  // reports.
  BeginUpdate();
  try {
    FButtonStyle = s->FButtonStyle;
    FButtonTransparency = s->FButtonTransparency;
    FGradient = s->FGradient;
    FGradientButtons = s->FGradientButtons;
    FGradientDirection = s->FGradientDirection;
    FPopupBorderStyle = s->FPopupBorderStyle;
    FShowPopupCloseButton = s->FShowPopupCloseButton;
    inherited::Assign(source);
    StyleChanged();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

Boolean TcxCustomEditStyle::GetValueName(Integer index, AnsiString& name) const {
  if (index >= svButtonStyle && index <= svGradientDirection) {
    name = kEditStyleValueNames[index - svButtonStyle];
    return true;
  }
  return inherited::GetValueName(index, name);
}

const TcxCustomEditStyle* TcxCustomEditStyle::FindEditValueSource(Integer index) const {
  // The search starts with this style and goes on to the style for the same state in its
  // controller, then in that controller's own controller, until one has the value assigned. Null
  // means that none has it. The getter then uses the default, which for a state style such as the
  // hot one is the answer of the base style.
  const TcxCustomEditStyle* style = this;
  // A chain of controllers is short; the bound guards against a controller following itself.
  for (int depth = 0; style && depth < 8; ++depth) {
    if (style->IsOwnValueAssigned(index)) return style;
    if (style->GetDirectAccessMode()) return nullptr;
    TcxStyleController* controller = style->GetEffectiveStyleController();
    if (!controller || controller->IsDestroying()) return nullptr;
    auto* next = dynamic_cast<TcxCustomEditStyle*>(controller->GetStyles()->GetStyleByState(GetState()));
    if (next == style) return nullptr;
    style = next;
  }
  return nullptr;
}

Boolean TcxCustomEditStyle::IsValueAssigned(Integer index) const {
  // For the edit values this also counts a value that comes from a controller. Code that must know
  // whether the style itself holds it, such as the stored-test, uses IsOwnValueAssigned.
  if (index >= svButtonStyle && index <= svGradientDirection) return FindEditValueSource(index) != nullptr;
  return inherited::IsValueAssigned(index);
}

TcxStyleController* TcxCustomEditStyle::GetDefaultController() const {
  if (GetDirectAccessMode()) return nullptr;
  if (TcxCustomEdit* edit = GetEdit(); edit && edit->IsInplace()) return nullptr;
  return GetDefaultEditStyleController();
}

TcxContainerStyleValues TcxCustomEditStyle::GetUnpublishedExtendedValues() const {
  TcxContainerStyleValues values = inherited::GetUnpublishedExtendedValues();
  // The button style is missing from this list on purpose of the model: it can differ per state,
  // while the five named here are kept in the base style, as WriteTarget shows.
  for (Integer index : {svButtonTransparency, svPopupBorderStyle, svGradientButtons, svGradient, svGradientDirection})
    values.Include(TcxContainerStyleValue(index));
  return values;
}

TcxCustomEdit* TcxCustomEditStyle::GetEdit() const {
  return dynamic_cast<TcxCustomEdit*>(const_cast<TcxCustomEditStyle*>(this)->GetStyleOwner());
}

Boolean TcxCustomEditStyle::IsEditValueStored(Integer index, const char* name) const {
  // A value inherited from a controller is not written, for saving it would turn it into a value
  // of this style. Where the style has an editor, that editor has the last word for its own value,
  // told whether the style is for a state other than the normal one.
  if (!IsOwnValueAssigned(index)) return false;
  if (TcxCustomEdit* edit = GetEdit()) return edit->IsStylePropertyStored(name, GetState() != csNormalStyle);
  return true;
}

// The six values share the container's assigned-value set, so that resetting the style or
// setting its AssignedValues clears them with the container's own.
void TcxCustomEditStyle::MarkEditValueAssigned(Integer index) { MarkAssigned(TcxContainerStyleValue(index)); }

TcxCustomEditStyle* TcxCustomEditStyle::WriteTarget(Integer index) {
  // The button style is kept in the style it was set on, the other five in the base style. Setting
  // Gradient on the hot style thus changes it for the other states too, and reading it from the
  // hot style finds it again through the default, which asks the base style.
  return index == svButtonStyle ? this : GetBaseStyle();
}

// Makes a getter and setter pair for one value. The getter reads the field of whichever style
// FindEditValueSource returns. The setter skips an equal value only if it was already assigned, so
// choosing the default explicitly still marks it. Values are kept in a byte, so an enumeration
// used here must fit into one.
#define ORV_EDIT_STYLE_VALUE(Name, Type, Field, Index)                                  \
  Type TcxCustomEditStyle::Get##Name() const {                                          \
    if (const TcxCustomEditStyle* source = FindEditValueSource(Index))                  \
      return Type(source->Field);                                                       \
    return GetDefault##Name();                                                          \
  }                                                                                     \
  void TcxCustomEditStyle::Set##Name(Type value) {                                      \
    TcxCustomEditStyle* target = WriteTarget(Index);                                    \
    if (target->IsOwnValueAssigned(Index) && Type(target->Field) == value) return;      \
    target->Field = Byte(value);                                                        \
    target->MarkEditValueAssigned(Index);                                               \
  }
ORV_EDIT_STYLE_VALUE(ButtonStyle, TcxEditButtonStyle, FButtonStyle, svButtonStyle)
ORV_EDIT_STYLE_VALUE(ButtonTransparency, TcxEditButtonTransparency, FButtonTransparency, svButtonTransparency)
ORV_EDIT_STYLE_VALUE(PopupBorderStyle, TcxEditPopupBorderStyle, FPopupBorderStyle, svPopupBorderStyle)
ORV_EDIT_STYLE_VALUE(GradientButtons, Boolean, FGradientButtons, svGradientButtons)
ORV_EDIT_STYLE_VALUE(Gradient, Boolean, FGradient, svGradient)
ORV_EDIT_STYLE_VALUE(GradientDirection, TcxEditGradientDirection, FGradientDirection, svGradientDirection)
#undef ORV_EDIT_STYLE_VALUE

TcxEditButtonStyle TcxCustomEditStyle::GetDefaultButtonStyle() const {
  return IsRootStyle() ? btsDefault : GetBaseStyle()->GetButtonStyle();
}
TcxEditButtonTransparency TcxCustomEditStyle::GetDefaultButtonTransparency() const {
  return IsRootStyle() ? ebtNone : GetBaseStyle()->GetButtonTransparency();
}
Boolean TcxCustomEditStyle::GetDefaultGradient() const {
  return IsRootStyle() ? false : GetBaseStyle()->GetGradient();
}
Boolean TcxCustomEditStyle::GetDefaultGradientButtons() const {
  return IsRootStyle() ? false : GetBaseStyle()->GetGradientButtons();
}
TcxEditGradientDirection TcxCustomEditStyle::GetDefaultGradientDirection() const {
  return IsRootStyle() ? dirDown : GetBaseStyle()->GetGradientDirection();
}
TcxEditPopupBorderStyle TcxCustomEditStyle::GetDefaultPopupBorderStyle() const {
  return IsRootStyle() ? epbsDefault : GetBaseStyle()->GetPopupBorderStyle();
}

// This switch has no place among the assignable values: it is read from and written to the base
// style and is not looked up in a controller.
Boolean TcxCustomEditStyle::GetShowPopupCloseButton() const { return GetBaseStyle()->FShowPopupCloseButton != 0; }

void TcxCustomEditStyle::SetShowPopupCloseButton(Boolean value) {
  TcxCustomEditStyle* base = GetBaseStyle();
  if ((base->FShowPopupCloseButton != 0) == value) return;
  base->FShowPopupCloseButton = value;
  base->StyleChanged();
}

// ==== Change-event catcher ====================================================================

void TcxEditChangeEventsCatcher::Lock(Boolean lock, Boolean invokeChangedOnUnlock) {
  // While the count is above zero, DoChange and DoEditValueChanged merely raise a flag. The
  // outermost lock clears both flags, so the final unlock fires an event at most once, however
  // many changes were caught: three changes in between give one OnChange.
  if (lock) {
    if (FLockCount == 0) {
      OnChangeEvent = false;
      OnEditValueChangedEvent = false;
    }
    ++FLockCount;
    return;
  }
  if (FLockCount == 0) return;
  --FLockCount;
  // With invokeChangedOnUnlock false the caught events are dropped. The flags may stay up, but
  // they have no effect because the next outermost lock lowers them.
  if (FLockCount > 0 || !invokeChangedOnUnlock || FEdit->IsLoadingOrDestroying()) return;
  if (OnChangeEvent && FEdit->HasOnChangeHandler()) {
    // Lowered before the handler runs, so a handler that locks and unlocks again does not get the
    // same event a second time.
    OnChangeEvent = false;
    // The handler may free the editor, and this catcher with it.
    orv::TObjectLinkGuard guard(FEdit);
    FEdit->FireOnChange();
    if (!guard.Alive()) return;
  }
  if (OnEditValueChangedEvent && FEdit->HasOnEditValueChangedHandler()) {
    OnEditValueChangedEvent = false;
    FEdit->FireOnEditValueChanged();
  }
}

namespace orv {

TEditChangeEventsLock::TEditChangeEventsLock(TcxCustomEdit* edit, Boolean invokeChanged)
    : FEdit(edit), FGuard(edit), FInvokeChanged(invokeChanged) {
  // Normal code paths call Unlock themselves, so an exception from a change handler reaches the
  // caller. The destructor does the unlocking when an exception has skipped that call, and then
  // passes a handler's own exception to the application.
  FEdit->LockChangeEvents(true);
}

TEditChangeEventsLock::~TEditChangeEventsLock() {
  if (!FLocked) return;
  try {
    Unlock();
  } catch (...) {
    // No exception may leave a destructor, and the one that brought us here goes on.
    try {
      if (Application) Application->HandleException(FGuard.Alive() ? FEdit : nullptr);
    } catch (...) {
    }
  }
}

void TEditChangeEventsLock::Unlock() {
  if (!FLocked) return;
  // Lowered before the unlock, whose handlers may throw. The destructor that follows then finds
  // nothing left to do and does not lower the editor's lock count twice.
  FLocked = false;
  if (FGuard.Alive()) FEdit->LockChangeEvents(false, FInvokeChanged);
}

}  // namespace orv

// ==== Data binding ============================================================================

TcxEditDataBinding::~TcxEditDataBinding() { orv::Free(FDefaultValuesProvider); }

TcxCustomEditDefaultValuesProvider* TcxEditDataBinding::GetDefaultValuesProvider() {
  // Created on first demand without an owner; the binding's destructor frees it. Its own teardown
  // then removes it from the properties that point to it.
  if (!FDefaultValuesProvider) FDefaultValuesProvider = GetDefaultValuesProviderClass().Create(nullptr);
  return FDefaultValuesProvider;
}

void TcxEditDataBinding::DefaultValuesChanged() {
  // Without a repository item the editor's own properties announce the change as usual. Shared
  // properties must not, since that would disturb each editor using the item.
  if (!FEdit->GetRepositoryItem()) {
    FEdit->GetProperties()->Changed();
    return;
  }
  TcxCustomEditProperties* properties = FEdit->GetRepositoryItem()->GetProperties();
  // Inside the update, Changed raises the change count but delivers nothing, and EndUpdate(false)
  // drops the record. The other editors on the same item hear nothing, and the one whose data
  // changed is then told directly.
  properties->BeginUpdate();
  properties->Changed();
  properties->EndUpdate(false);
  FEdit->HandlePropertiesChange(properties);
}

void TcxEditDataBinding::GetDisplayValue(Variant& value) {
  AnsiString text;
  FEdit->GetDisplayText(text);
  value = Variant(text);
}

Boolean TcxEditDataBinding::IsEditing() { return FEdit->GetModifiedAfterEnter(); }
Boolean TcxEditDataBinding::IsInEditMode() { return FEdit->GetModifiedAfterEnter(); }
void TcxEditDataBinding::GetStoredValue(Variant& value) { FEdit->GetEditValue(value); }
void TcxEditDataBinding::Reset() { FEdit->RevertValue(); }
void TcxEditDataBinding::ShowDisplayValue(const Variant& value) { FEdit->SetInnerDisplayValue(value); }

Boolean TcxEditDataBinding::EnterEditMode() {
  // This binding has no data set to ask, so entering edit mode succeeds at once and simply marks
  // the editor as modified. That mark is also what IsEditing and IsInEditMode report.
  FEdit->SetModifiedAfterEnter(true);
  return true;
}

Boolean TcxEditDataBinding::CanCheckEditorValue() {
  return FEdit->GetComponentState().Contains(csDesigning) || !FEdit->GetModifiedAfterEnter();
}

void TcxEditDataBinding::SetModified() {
  if (FEdit->Focused()) FEdit->SetModifiedAfterEnter(true);
}

void TcxEditDataBinding::UpdateDisplayValue() { FEdit->UpdateDisplayValue(); }

// ==== The editor: construction and parts ======================================================

ORV_PUBLISH(TcxCustomEdit) {
  using T = TcxCustomEdit;
  // The size travels as the custom values "Height" and "Width" (DefineProperties), which an
  // auto-sized editor leaves out.
  p.Property("Height", &T::GetHeight, &T::SetHeight).Stored([](T*) { return false; });
  p.Property("PropertiesEvents", &T::GetPropertiesEvents, &T::SetPropertiesEvents);
  p.Property("RepositoryItem", &T::GetRepositoryItem, &T::SetRepositoryItem);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Stored([](T*) { return false; });
  p.Property("OnFocusChanged", &T::GetOnFocusChanged, &T::SetOnFocusChanged);
}

TcxCustomEdit::TcxCustomEdit(TComponent* owner) : TcxContainer(owner) {
  // The mark is read and cleared as the first step of construction. An editor created by the
  // constructor of a derived class is therefore not mistaken for an in-place one.
  FIsInplace = gCreatingInplace;
  gCreatingInplace = false;
  // What needs no virtual call is set here, at construction: the rest of the set-up waits for the
  // first use, and must not undo what a caller set in between.
  TControlStyle style = GetControlStyle();
  style.Include(csCaptureMouse);
  style.Include(csSetCaption);
  style.Include(csReplicatable);
  SetControlStyle(style);
  SetTabStop(true);
}

TcxCustomEdit* TcxCustomEdit::CreateInplace(TcxCustomEditClass cls, TComponent* owner, Boolean isInplace) {
  // The class factory passes on nothing but the owner, so the in-place wish travels through a
  // global mark. It is lowered again on both ways out, in case construction failed before the
  // editor could take it.
  gCreatingInplace = isInplace;
  TcxCustomEdit* edit = nullptr;
  try {
    edit = cls.Create(owner);
  } catch (...) {
    gCreatingInplace = false;
    throw;
  }
  gCreatingInplace = false;
  return edit;
}

void TcxCustomEdit::EnsureInitialized() {
  // Initialize itself calls getters that lead back here, and FInitializing stops that circle. A
  // dying editor is not set up any more. If Initialize throws, FInitialized stays false and the
  // next use tries again.
  if (FInitialized || FInitializing || GetComponentState().Contains(csDestroying)) return;
  FInitializing = true;
  try {
    Initialize();
  } catch (...) {
    FInitializing = false;
    throw;
  }
  FInitializing = false;
  FInitialized = true;
}

namespace {
// Lets a control be painted as a copy of itself: every child control, at any depth.
void MarkChildrenReplicatable(TWinControl* control) {
  for (Integer i = 0; i < control->GetControlCount(); ++i) {
    TControl* child = control->GetControl(i);
    TControlStyle style = child->GetControlStyle();
    style.Include(csReplicatable);
    child->SetControlStyle(style);
    if (auto* container = dynamic_cast<TWinControl*>(child)) MarkChildrenReplicatable(container);
  }
}
}  // namespace

void TcxCustomEdit::Initialize() {
  // The order matters. The catcher comes first so that changes can be caught, and the properties
  // follow because they name the view data and view info classes. The inner control is made before
  // the data binding. The properties may exist already, since GetStyleClass and GetViewInfoClass
  // create them when asked earlier.
  FChangeEventsCatcher = new TcxEditChangeEventsCatcher(this);
  if (!FProperties) FProperties = GetPropertiesClass().Create(this);
  RememberEditMetrics();
  CreateInnerEdit();
  if (FInnerEdit) {
    InitializeInnerEdit();
    SetInnerControl(FInnerEdit->GetControl());
  }
  // The editor's own style took the flag at construction; its child controls take it here, once
  // they exist (the scroll bars and the size grip have it from the control).
  MarkChildrenReplicatable(this);
  FDataBinding = GetDataBindingClass().Create(this);
  FAutoSize = !FIsInplace;
  // Minus one stands for no captured button, as zero is a valid button index.
  FCapturedButtonIndex = -1;
  FEditValue = Null();
  AttachPropertiesHandler();
  if (FIsInplace) {
    // An in-place editor asks for the arrow and other keys that would otherwise move between
    // controls. Tab is added only when there is no inner control class.
    TcxKeys keys{kAll, kArrows};
    if (!GetInnerEditClass()) keys.Include(kTab);
    SetWantedKeys(keys);
  }
  FDblClickTimer = new TcxTimer(this);
  FDblClickTimer->SetEnabled(false);
  // The system's double-click time makes the timer a window in which a second press counts as part
  // of a double click. Its handler switches it off, so it runs once per start.
  FDblClickTimer->SetInterval(GetDoubleClickTime());
  FDblClickTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomEdit::DblClickTimerHandler));
  if (!FIsInplace) {
    // Quietly: nothing is laid out yet.
    FProperties->SetChangeLock(true);
    FProperties->SetDefaultValuesProvider(FDataBinding->GetDefaultValuesProviderIntf());
    FProperties->SetChangeLock(false);
  }
  GetEditViewInfo()->Edit = this;
  // The first parent triggers one reading of the data in SetParent, which is too early to do here.
  FFirstParentPending = true;
}

void TcxCustomEdit::RememberEditMetrics() {
  // The measurements are taken once, before the inner control exists, and kept. CreateViewData
  // gives them to the view data of an in-place editor, which thus need not measure again each
  // time.
  Owned<TcxCustomEditViewData> viewData(CreateViewData());
  viewData->GetEditMetrics(FEditMetrics);
  FEditMetricsKnown = true;
}

void TcxCustomEdit::BeforeDestruction() {
  // Marks the component as being destroyed before anything is dismantled. EnsureInitialized, the
  // change events and the focus handling test for that state and stay out of the way.
  Destroying();
  if (FDblClickTimer) FDblClickTimer->SetEnabled(false);
  if (FRepositoryItem) FRepositoryItem->RemoveListener(this);
  FRepositoryItem = nullptr;
  // Only the reference is dropped. The inner control was created with this editor as its owner,
  // which takes care of freeing it.
  FInnerEdit = nullptr;
  if (FProperties) {
    // The properties live until the destructor runs, so their handler is removed now; a late
    // change must not call into a half-destroyed editor.
    DetachPropertiesHandler();
    if (!FIsInplace) FProperties->ClearDefaultValuesProvider();
  }
  inherited::BeforeDestruction();
}

TcxCustomEdit::~TcxCustomEdit() {
  // The binding goes before the properties: freeing its provider clears the provider link in the
  // properties still alive, these included.
  orv::Free(FDataBinding);
  orv::Free(FProperties);
  orv::Free(FChangeEventsCatcher);
}

void TcxCustomEdit::AttachPropertiesHandler() {
  if (FProperties) FProperties->SetOnPropertiesChanged(TNotifyEvent(this, &TcxCustomEdit::HandlePropertiesChange));
}

void TcxCustomEdit::DetachPropertiesHandler() {
  if (FProperties) FProperties->SetOnPropertiesChanged({});
}

TcxCustomEditProperties* TcxCustomEdit::GetProperties() {
  // Made before EnsureInitialized, so a call that comes from inside Initialize, where that returns
  // at once, still gets an object and not null.
  if (!FProperties) FProperties = GetPropertiesClass().Create(this);
  EnsureInitialized();
  return FProperties;
}

TcxCustomEditProperties* TcxCustomEdit::GetEffectiveProperties() {
  if (!FRepositoryItem) return GetProperties();
  // The provider link is rewritten on every call, and without a notification, because the same
  // properties serve several editors. Their answers hold for the editor that asked last, so a
  // pointer kept from an earlier call may speak for another editor's data.
  TcxCustomEditProperties* properties = FRepositoryItem->GetProperties();
  // The shared properties answer with this editor's data defaults.
  properties->FDefaultValuesProvider = GetDataBinding()->GetDefaultValuesProviderIntf();
  return properties;
}

TcxEditDataBinding* TcxCustomEdit::GetDataBinding() {
  EnsureInitialized();
  return FDataBinding;
}

TcxEditChangeEventsCatcher* TcxCustomEdit::GetChangeEventsCatcher() {
  EnsureInitialized();
  return FChangeEventsCatcher;
}

TcxCustomEditPropertiesClass TcxCustomEdit::GetPropertiesClass() { return TcxCustomEditProperties::StaticClass(); }

TcxContainerStyleClass TcxCustomEdit::GetStyleClass() {
  // The container can ask for its classes while the editor is still being set up, so the
  // properties are made here directly, without starting the full initialization.
  if (!FProperties) FProperties = GetPropertiesClass().Create(this);
  return FProperties->GetStyleClass();
}

TcxContainerViewInfoClass TcxCustomEdit::GetViewInfoClass() {
  if (!FProperties) FProperties = GetPropertiesClass().Create(this);
  return FProperties->GetViewInfoClass();
}

Boolean TcxCustomEdit::IsLoadingOrDestroying() {
  const TComponentState state = GetComponentState();
  return state.Contains(csLoading) || state.Contains(csDestroying);
}

Boolean TcxCustomEdit::IsInnerEditPending() {
  // True in the span where an inner control is expected but not yet made, and again during
  // destruction. View data built in that span gets no editor reference.
  return GetComponentState().Contains(csDestroying) || (GetInnerEditClass() && !FInnerEdit);
}

TcxCustomEditViewData* TcxCustomEdit::CreateViewData() {
  TcxCustomEditProperties* properties = FProperties ? GetEffectiveProperties() : GetProperties();
  TcxCustomEditViewData* viewData =
      properties->CreateViewData(static_cast<TcxCustomEditStyle*>(GetActiveStyle()), FIsInplace, false);
  if (FIsInplace && FEditMetricsKnown) viewData->EditMetrics = FEditMetrics;
  viewData->Edit = IsInnerEditPending() ? nullptr : this;
  // The handle is asked for only when it exists, since asking a control for its handle would
  // create the window as a side effect. The caller owns the returned view data.
  viewData->WindowHandle = HandleAllocated() ? GetHandle() : nullptr;
  InitializeViewData(viewData);
  return viewData;
}

void TcxCustomEdit::InitializeViewData(TcxCustomEditViewData* viewData) {
  viewData->IsEnabledView = GetEnabled();
  viewData->IsFocusedView = Focused();
  // Shown scroll bars of the editor's own take their room from the client area. An editor with
  // an inner control lays its bars over the inner control's own, which already make room.
  const Boolean ownBars = !GetInnerControl();
  viewData->HScrollBarRef = ownBars && IsHScrollBarVisible() ? GetHScrollBar() : nullptr;
  viewData->InnerEditRef = FInnerEdit;
  viewData->IsDesignView = IsDesigning();
  viewData->VScrollBarRef = ownBars && IsVScrollBarVisible() ? GetVScrollBar() : nullptr;
}

// ==== Repository item =========================================================================

void TcxCustomEdit::ItemRemoved(TcxEditRepositoryItem* sender) {
  if (sender != FRepositoryItem) return;
  FRepositoryItem = nullptr;
  // The item goes: the editor answers to its own properties again, as when the item is taken
  // away (their changes reach it, and the data defaults come back; the latter notifies a change).
  if (IsLoadingOrDestroying() || !FProperties) return;
  AttachPropertiesHandler();
  FProperties->SetDefaultValuesProvider(GetDataBinding()->GetDefaultValuesProviderIntf());
}

void TcxCustomEdit::PropertiesChanged(TcxEditRepositoryItem* sender) {
  if (!IsLoadingOrDestroying()) HandlePropertiesChange(sender->GetProperties());
}

Boolean TcxCustomEdit::IsRepositoryItemAcceptable(TcxEditRepositoryItem* item) {
  // Null is accepted and takes the item away. Otherwise the item's properties must be of the
  // editor's properties class or a descendant, because the editor reads them as that class.
  return !item || item->GetProperties()->InheritsFrom(GetPropertiesClass());
}

void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* value) {
  if (value == FRepositoryItem) return;
  // Checked before anything is changed, so an unsuitable item leaves the editor on the settings it
  // had.
  if (!IsRepositoryItemAcceptable(value)) throw EcxEditError(ResText(&cxSEditInvalidRepositoryItem));
  EnsureInitialized();
  BeforeRepositoryItemChange();
  if (FRepositoryItem) {
    FRepositoryItem->RemoveListener(this);
    FRepositoryItem->RemoveFreeNotification(this);
  }
  FRepositoryItem = value;
  if (FRepositoryItem) {
    FRepositoryItem->AddListener(this);
    FRepositoryItem->FreeNotification(this);
  }
  if (FRepositoryItem) {
    // The shared properties now decide. The editor's own ones lose their provider and, last, their
    // handler, so that later changes to them no longer lay the editor out.
    FProperties->ClearDefaultValuesProvider();
    if (!IsLoadingOrDestroying()) HandlePropertiesChange(FRepositoryItem->GetProperties());
    DetachPropertiesHandler();
  } else {
    // The handler is attached before the provider is set, because giving the provider to
    // properties owned by an editor reports a change, and that report is what brings the look back
    // to the editor's own settings.
    if (!IsLoadingOrDestroying()) AttachPropertiesHandler();
    FProperties->SetDefaultValuesProvider(FDataBinding->GetDefaultValuesProviderIntf());
  }
  AfterRepositoryItemChange();
}

void TcxCustomEdit::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FRepositoryItem) FRepositoryItem = nullptr;
}

// ==== Properties change, anchors, auto-size ===================================================

void TcxCustomEdit::HandlePropertiesChange(TObject* sender) {
  // Text that passed the old settings has to be checked against the new ones, so the validated
  // mark falls. The FIsValidating test further down keeps a validation handler that changes a
  // property from starting a second validation inside the first.
  FIsEditValidated = false;
  UpdateInnerEditReadOnly();
  if (FModifiedAfterEnter && IsValueReadOnly()) {
    // What the user typed before the editor turned read-only is taken as its value now: the
    // editing ends here, and leaving the editor would otherwise show the older value again.
    // Text that does not pass validation gives way to the value.
    if (!FIsValidating && !ValidateEditValue(false)) UpdateDisplayValue();
    SetModifiedAfterEnter(false);
  }
  if (GetEffectiveProperties()->GetTransparent()) SetTransparent(true);
  CalculateAnchors();
  RefreshStateAtCursor(false);
}

void TcxCustomEdit::SetTransparent(Boolean value) {
  FTransparent = value;
  // csOpaque promises that the control fills its whole area. A transparent editor must give that
  // promise up, or the parent would not paint the background that shows through.
  TControlStyle style = GetControlStyle();
  if (value)
    style.Exclude(csOpaque);
  else
    style.Include(csOpaque);
  SetControlStyle(style);
  RefreshStateAtCursor(false);
}

void TcxCustomEdit::BoundsChanged() {
  // Own scroll bars that appear or go change the client area they are placed around.
  if (NeedsScrollBars() && !GetInnerControl() && HandleAllocated() && !GetComponentState().Contains(csDestroying))
    RefreshStateAtCursor(false);
  inherited::BoundsChanged();
}

void TcxCustomEdit::UpdateInnerEditReadOnly() {
  if (FInnerEdit && !IsInnerEditPending()) FInnerEdit->SetReadOnly(IsValueReadOnly());
}

Boolean TcxCustomEdit::IsValueReadOnly() {
  return GetEffectiveProperties()->GetReadOnly() || GetDataBinding()->IsReadOnly();
}

Boolean TcxCustomEdit::IsReadOnly() { return IsValueReadOnly(); }

Boolean TcxCustomEdit::CanAutoSize() { return !FIsInplace && FAutoSize; }

Boolean TcxCustomEdit::CanAutoWidth() { return GetEffectiveProperties()->GetButtonsViewStyle() == 2; }

Boolean TcxCustomEdit::IsAutoWidth() {
  const TAlign align = GetAlign();
  return CanAutoSize() && CanAutoWidth() && align != alTop && align != alBottom && align != alClient &&
         align != alCustom;
}

void TcxCustomEdit::GetAutoSizeLimits(TcxEditSizeProperties& limits) {
  // The measurement allows one line of text. An editor that sets its own width passes the largest
  // integer as the limit, so the text may take the room it needs; otherwise the present width is
  // the bound.
  limits = TcxEditSizeProperties{};
  limits.MaxLineCount = 1;
  limits.Width = IsAutoWidth() ? orv::kMaxInt : GetWidth();
}

void TcxCustomEdit::CalculateAutoSize(Integer& width, Integer& height) {
  if (!CanAutoSize()) return;
  // The editor's size is measured only when it sets the width or the height: an editor aligned
  // to a side keeps both (a progress bar whose position moves on every step of a long job).
  const Boolean autoWidth = IsAutoWidth();
  const TAlign align = GetAlign();
  // Alignments that let the parent decide the height rule automatic height out, just as
  // IsAutoWidth rules out those that fix the width. An editor aligned alTop is thus measured for
  // its height only, and one aligned alClient not at all.
  const Boolean autoHeight = align != alLeft && align != alRight && align != alClient && align != alCustom;
  if (!autoWidth && !autoHeight) return;
  TcxEditSizeProperties limits;
  GetAutoSizeLimits(limits);
  Owned<TcxCustomEditViewData> viewData(CreateViewData());
  Variant value;
  GetEditValue(value);
  TSize size{0, 0};
  // Without a window there is no canvas of the editor's own, so the screen's canvas serves for
  // measuring the text.
  TcxCanvas* canvas = HandleAllocated() ? GetCanvas() : GetScreenCanvas();
  viewData->CalculateEditorSize(canvas, value, size, nullptr, limits);
  if (autoWidth) width = size.cx;
  if (autoHeight) height = size.cy;
}

void TcxCustomEdit::CalculateAnchors() {
  const TComponentState state = GetComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading)) return;
  // Streamed anchors wait for the placement that applies them: a form description leaves an
  // auto-sized editor's width out, so its bounds say nothing of its anchor until it is measured.
  if (FKeepStreamedAnchors) return;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  // The anchor is the point that stays put while automatic sizing changes the width: the centre
  // for a centred editor, else the right edge. With Left 10 and width 101 the centre is 10 + 51 =
  // 61. AlignInnerControl subtracts the same rounded half, giving 10 again, or 35 when the width
  // shrinks to 51.
  if (UsesAnchorX())
    FAnchorX = properties->GetAlignment()->GetHorz() == taCenter ? GetLeft() + (GetWidth() + 1) / 2
                                                                 : GetLeft() + GetWidth();
  if (UsesAnchorY())
    FAnchorY = properties->GetAlignment()->GetVert() == taVCenter ? GetTop() + (TcxContainer::GetHeight() + 1) / 2
                                                                  : GetTop() + TcxContainer::GetHeight();
}

void TcxCustomEdit::AlignInnerControl() {
  if (!HandleAllocated() || GetComponentState().Contains(csDestroying)) {
    inherited::AlignInnerControl();
    return;
  }
  Integer w = GetWidth();
  Integer h = TcxContainer::GetHeight();
  CalculateAutoSize(w, h);
  Integer left = GetLeft();
  Integer top = GetTop();
  // The mark holds for one placement. When it is set, the anchors read from the form description
  // are applied as they are; afterwards the anchors are worked out from the present bounds, which
  // must happen before the new size is set.
  const Boolean keepStreamedAnchors = FKeepStreamedAnchors;
  FKeepStreamedAnchors = false;
  if (UsesAnchors() && IsAutoWidth()) {
    if (!keepStreamedAnchors) CalculateAnchors();
    TcxCustomEditProperties* properties = GetEffectiveProperties();
    // The largest integer means that no anchor is known, and then the position is left alone.
    if (UsesAnchorX() && FAnchorX != orv::kMaxInt)
      left = properties->GetAlignment()->GetHorz() == taCenter ? FAnchorX - (w + 1) / 2 : FAnchorX - w;
    if (UsesAnchorY() && FAnchorY != orv::kMaxInt)
      top = properties->GetAlignment()->GetVert() == taVCenter ? FAnchorY - (h + 1) / 2 : FAnchorY - h;
  }
  // Bounds are set only when something differs, so a pass that finds the size settled causes no
  // further resizing.
  if (left != GetLeft() || top != GetTop() || w != GetWidth() || h != TcxContainer::GetHeight())
    SetBounds(left, top, w, h);
  AdjustInnerEditPosition();
}

void TcxCustomEdit::AdjustInnerEditPosition() {
  if (!FInnerEdit) return;
  // Goes straight to the inherited placement; the editor's own AlignInnerControl ends by calling
  // this method and would call itself without end.
  inherited::AlignInnerControl();
}

bool TcxCustomEdit::CanResize(Integer& newWidth, Integer& newHeight) {
  const bool result = inherited::CanResize(newWidth, newHeight);
  // A size asked for from outside is replaced by the measured one in the directions that size
  // themselves. While loading the requested size is let through, and FSettingDefaultSize gives
  // SetDefaultSize the same freedom.
  if (result && !FSettingDefaultSize && !GetComponentState().Contains(csLoading))
    CalculateAutoSize(newWidth, newHeight);
  return result;
}

void TcxCustomEdit::SetDefaultSize(Integer width, Integer height) {
  FSettingDefaultSize = true;
  try {
    SetBounds(GetLeft(), GetTop(), width, height);
  } catch (...) {
    FSettingDefaultSize = false;
    throw;
  }
  FSettingDefaultSize = false;
}

void TcxCustomEdit::SetAutoSize(bool value) {
  // An in-place editor keeps automatic sizing off, whatever is asked for.
  if (FIsInplace) return;
  EnsureInitialized();
  if (FAutoSize == value) return;
  FAutoSize = value;
  AutoSizeChanged();
  if (value) {
    // AlignInnerControl measures only when the window exists, so the window is made first where a
    // parent allows it.
    EnsureHandle();
    AlignInnerControl();
    RefreshStateAtCursor(false);
  }
}

void TcxCustomEdit::EnsureHandle() {
  // Creating the window can lead back here. The guard turns the inner call into nothing, and it is
  // lowered again if the creation fails.
  if (FHandleGuard || HandleAllocated() || !GetParent()) return;
  FHandleGuard = true;
  try {
    HandleNeeded();
  } catch (...) {
    FHandleGuard = false;
    throw;
  }
  FHandleGuard = false;
}

// ==== Streaming and parenting =================================================================

void TcxCustomEdit::ReadState(TReader* reader) {
  // The reader fills the editor's sub-objects, so they have to exist first. The properties'
  // handler is detached for the reading, which spares a layout for every single property; Loaded
  // attaches it again.
  EnsureInitialized();
  DetachPropertiesHandler();
  inherited::ReadState(reader);
}

void TcxCustomEdit::Loaded() {
  EnsureInitialized();
  FKeepStreamedAnchors = true;
  inherited::Loaded();
  // Locked with false, so changes caused by bringing the loaded settings and data into effect fire
  // no events. The click lock does the same for OnClick.
  orv::TEditChangeEventsLock changeLock(this, false);
  LockClick(true);
  try {
    FDataBinding->RefreshFromData();
    RefreshStateAtCursor(false);
    // An editor on a repository item hears of changes through the item, so its own properties stay
    // disconnected.
    if (!FRepositoryItem) AttachPropertiesHandler();
    HandlePropertiesChange(GetEffectiveProperties());
    GetEditViewInfo()->Shadow = false;
    ContainerStyleChanged(GetStyle());
  } catch (...) {
    LockClick(false);
    throw;
  }
  LockClick(false);
  changeLock.Unlock();
}

void TcxCustomEdit::SetParent(TWinControl* value) {
  EnsureInitialized();
  // Runs once, for the first real parent, and before the inherited call, so the editor enters its
  // parent with its data read and its settings applied.
  if (FFirstParentPending && value) {
    FFirstParentPending = false;
    FDataBinding->RefreshFromData();
    HandlePropertiesChange(FProperties);
    FDataBinding->UpdateDisplayValue();
  }
  inherited::SetParent(value);
}

void TcxCustomEdit::SetName(const AnsiString& newName) {
  inherited::SetName(newName);
  // The field is tested instead of calling GetDataBinding, because naming a component should not
  // by itself start the full set-up.
  if (FDataBinding) FDataBinding->RefreshFromData();
}

void TcxCustomEdit::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty("Height", TReaderProc(this, &TcxCustomEdit::ReadHeight),
                        TWriterProc(this, &TcxCustomEdit::WriteHeight), !CanAutoSize());
  // A width the editor sets for itself is not written. On loading it is measured afresh, and the
  // written anchor then tells where the editor has to stand with that width.
  filer->DefineProperty("Width", TReaderProc(this, &TcxCustomEdit::ReadWidth),
                        TWriterProc(this, &TcxCustomEdit::WriteWidth), !(CanAutoSize() && CanAutoWidth()));
  filer->DefineProperty("AnchorX", TReaderProc(this, &TcxCustomEdit::ReadAnchorX),
                        TWriterProc(this, &TcxCustomEdit::WriteAnchorX), UsesAnchorX());
  filer->DefineProperty("AnchorY", TReaderProc(this, &TcxCustomEdit::ReadAnchorY),
                        TWriterProc(this, &TcxCustomEdit::WriteAnchorY), UsesAnchorY());
}

void TcxCustomEdit::ReadHeight(TReader* reader) { SetHeight(reader->ReadInteger()); }
void TcxCustomEdit::WriteHeight(TWriter* writer) { writer->WriteInteger(TcxContainer::GetHeight()); }
void TcxCustomEdit::ReadWidth(TReader* reader) { SetWidth(reader->ReadInteger()); }
void TcxCustomEdit::WriteWidth(TWriter* writer) { writer->WriteInteger(GetWidth()); }

void TcxCustomEdit::ReadAnchorX(TReader* reader) {
  FAnchorX = reader->ReadInteger();
  AlignInnerControl();
}

void TcxCustomEdit::WriteAnchorX(TWriter* writer) {
  // The anchor is worked out again from the present bounds before it is written, since the editor
  // may have been moved since the last placement.
  CalculateAnchors();
  writer->WriteInteger(FAnchorX);
}

void TcxCustomEdit::ReadAnchorY(TReader* reader) {
  FAnchorY = reader->ReadInteger();
  AlignInnerControl();
}

void TcxCustomEdit::WriteAnchorY(TWriter* writer) {
  CalculateAnchors();
  writer->WriteInteger(FAnchorY);
}

// ==== Value pipeline ==========================================================================

void TcxCustomEdit::SetModified(Boolean value) {
  FModified = value;
  // The two marks go together one way only: clearing FModified clears FModifiedAfterEnter, while
  // setting it leaves the other as it was. SetModifiedAfterEnter(true) raises both and also
  // withdraws the validated mark, as new input has not been checked yet.
  if (!value) FModifiedAfterEnter = false;
}

void TcxCustomEdit::SetModifiedAfterEnter(Boolean value) {
  FModifiedAfterEnter = value;
  if (value) {
    FModified = true;
    FIsEditValidated = false;
  }
}

// The flags are kept on a stack because entering, leaving and event calls can nest. Each save
// needs exactly one restore, or an outer caller would get the flags of an inner one.
void TcxCustomEdit::SaveModifiedFlags() { FModifiedFlagsStack.emplace_back(FModified, FModifiedAfterEnter); }

void TcxCustomEdit::RestoreModifiedFlags() {
  if (FModifiedFlagsStack.empty()) return;
  FModified = FModifiedFlagsStack.back().first;
  FModifiedAfterEnter = FModifiedFlagsStack.back().second;
  FModifiedFlagsStack.pop_back();
}

void TcxCustomEdit::LockChangeEvents(Boolean lock, Boolean invokeChangedOnUnlock) {
  GetChangeEventsCatcher()->Lock(lock, invokeChangedOnUnlock);
}

void TcxCustomEdit::LockClick(Boolean lock) {
  if (lock)
    ++FClickLockCount;
  else if (FClickLockCount > 0)
    --FClickLockCount;
}

void TcxCustomEdit::LockEditValueChanging(Boolean lock) {
  if (lock)
    ++FEditValueChangingLockCount;
  else if (FEditValueChangingLockCount > 0)
    --FEditValueChangingLockCount;
}

void TcxCustomEdit::SetEditValue(const Variant& value) {
  // A value that arrives while the lock is up is dropped, not kept for later. DoEditing raises the
  // lock around the step into edit mode, so nothing assigned during that step replaces the
  // editor's value.
  if (FEditValueChangingLockCount > 0) return;
  EnsureInitialized();
  LockClick(true);
  try {
    // A change that comes from the user must first be allowed by DoEditing; one from the program
    // goes straight through. Clicks are locked out throughout, so setting a value does not look
    // like a click.
    if (!(FUserChangeInProgress && !DoEditing())) AssignEditValue(value, true);
  } catch (...) {
    LockClick(false);
    throw;
  }
  LockClick(false);
}

void TcxCustomEdit::ChangeEditValue(const Variant& value) {
  if (FEditValueChangingLockCount > 0) return;
  EnsureInitialized();
  if (FUserChangeInProgress && !DoEditing()) return;
  AssignEditValue(value, true);
}

void TcxCustomEdit::AssignEditValue(const Variant& value, Boolean isUserAction) {
  if (FUserChangeInProgress && !DoEditing()) return;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  // The comparison has to come before FEditValue is overwritten. Numbers are compared across their
  // types, so an integer 5 and a floating-point 5 are no change, whereas Null and an empty string
  // differ in type and count as one. Values that cannot be compared leave the result false.
  Boolean changed = false;
  if (properties->IsEditValueComparable()) {
    const Boolean comparable = (IsNumericVariant(FEditValue) && IsNumericVariant(value)) ||
                               VarType(FEditValue) == VarType(value);
    changed = !(comparable && AreVariantsEqual(FEditValue, value));
  }
  FEditValue = value;
  UpdateDisplayValue();
  // Here the two origins part: user input marks the editor as modified, while a value from the
  // program is taken as the new unmodified state.
  if (FUserChangeInProgress) {
    SetModifiedAfterEnter(true);
  } else {
    SetModified(false);
    // A value the program gives the focused editor before the user changed anything is the one
    // Escape returns to: the value the editor had when it got the focus would throw it away.
    if (!FModifiedAfterEnter && Focused() && properties->IsValueRevertible()) FValueAtEnter = FEditValue;
  }
  if (changed) {
    DoEditValueChanged();
    // OnEditValueChanged comes before OnChange on this path. Where the two events are separate,
    // OnChange is left to the inner control's own change handler.
    if (!properties->HasSeparateChangeEvents()) DoChange();
  }
}

void TcxCustomEdit::Clear() {
  Variant value;
  GetClearValue(value);
  SetEditValue(value);
}

void TcxCustomEdit::GetEditingValue(Variant& value) {
  // Typed text that has not been checked yet exists only as display text, so that is returned; in
  // other cases the stored value is the current one.
  if (Focused() && FModifiedAfterEnter && !FIsEditValidated)
    GetDisplayValue(value);
  else
    GetEditValue(value);
}

void TcxCustomEdit::EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean focused) {
  GetEffectiveProperties()->EditValueToDisplayValue(value, displayValue, focused);
}

Boolean TcxCustomEdit::IsEditValueStored() {
  Variant value;
  GetEditValue(value);
  return !VarIsNull(value);
}

void TcxCustomEdit::ApplyValidatedDisplayValue(const Variant& value) {
  // Storing the checked value may alter the modified marks. They are put back on both paths, so
  // ValidateEditValue decides for itself whether the editing is over.
  SaveModifiedFlags();
  try {
    StoreDisplayValue(value);
  } catch (...) {
    RestoreModifiedFlags();
    throw;
  }
  RestoreModifiedFlags();
}

void TcxCustomEdit::Reset() { GetDataBinding()->Reset(); }

Boolean TcxCustomEdit::IsFocusedForDisplay() { return Focused() || !GetEffectiveProperties()->IsFocusDependent(); }

// ==== Editing permission ======================================================================

Boolean TcxCustomEdit::CanModify() {
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  // An explicitly assigned read-only flag decides first. After that an in-place editor goes by its
  // properties, whose provider comes from the host, and a standalone editor by the provider of its
  // own binding.
  if (properties->GetAssignedValues()->GetReadOnly()) return !properties->GetReadOnly();
  if (FIsInplace) return properties->CanModifyValue();
  IcxEditDefaultValuesProvider* provider = GetDataBinding()->GetDefaultValuesProviderIntf();
  return provider->IsModifiable() && provider->CanEnterEditMode();
}

Boolean TcxCustomEdit::DoEditing() {
  if (!CanEditValue()) return false;
  TcxEditDataBinding* binding = GetDataBinding();
  // OnEditing is asked when editing starts, not again for each later key. Once the binding is in
  // edit mode, the answer is yes at once.
  if (binding->IsInEditMode()) return true;
  Boolean canEdit = CanModify();
  if (!canEdit) return false;
  TFlagScope inOnEditing(FInOnEditing, true);
  if (FIsInplace) {
    // For an in-place editor, OnEditing runs with value changes locked, so what the handler
    // assigns to this editor meanwhile is ignored. A false from the handler forbids the edit.
    LockEditValueChanging(true);
    try {
      if (FOnEditing) FOnEditing(this, canEdit);
    } catch (...) {
      LockEditValueChanging(false);
      throw;
    }
    LockEditValueChanging(false);
    return canEdit;
  }
  // Read before the handler runs, because the handler may itself bring the data into edit mode;
  // the code below has to know how things stood before.
  const Boolean wasEditing = binding->IsEditing();
  if (FOnEditing) FOnEditing(this, canEdit);
  if (!canEdit) return false;
  if (wasEditing) {
    binding->SetModified();
    return true;
  }
  LockEditValueChanging(true);
  try {
    canEdit = binding->EnterEditMode();
  } catch (...) {
    LockEditValueChanging(false);
    throw;
  }
  LockEditValueChanging(false);
  return canEdit;
}

Boolean TcxCustomEdit::IsValidChar(char c) {
  IcxEditDefaultValuesProvider* provider = GetEffectiveProperties()->GetDefaultValuesProvider();
  if (!provider) return true;
  // With a handler that turns text into a value, the text may take forms the plain character test
  // does not know, so any character is let through.
  return provider->IsValidCharacter(c) || provider->HasSetTextHandler();
}

// ==== Change events ===========================================================================

Boolean TcxCustomEdit::HasOnChangeHandler() {
  return bool(GetProperties()->GetOnChange()) || bool(GetEffectiveProperties()->GetOnChange());
}

Boolean TcxCustomEdit::HasOnEditValueChangedHandler() {
  return bool(GetProperties()->GetOnEditValueChanged()) || bool(GetEffectiveProperties()->GetOnEditValueChanged());
}

Boolean TcxCustomEdit::HasOnValidateHandler() {
  return bool(GetProperties()->GetOnValidate()) || bool(GetEffectiveProperties()->GetOnValidate());
}

namespace {
// Saves the modified flags of an in-place editor and marks it modified for the call.
class TInplaceModifiedScope {
 public:
  // FEdit stays null for a standalone editor, and the scope then does nothing. For an in-place
  // editor the handlers see it as modified during the call, and the saved marks return afterwards.
  explicit TInplaceModifiedScope(TcxCustomEdit* edit) : FEdit(edit->IsInplace() ? edit : nullptr) {
    if (!FEdit) return;
    FEdit->SaveModifiedFlags();
    FEdit->SetModifiedAfterEnter(true);
  }
  ~TInplaceModifiedScope() {
    if (FEdit) FEdit->RestoreModifiedFlags();
  }
  TInplaceModifiedScope(const TInplaceModifiedScope&) = delete;
  TInplaceModifiedScope& operator=(const TInplaceModifiedScope&) = delete;

 private:
  TcxCustomEdit* FEdit;
};
}  // namespace

void TcxCustomEdit::DoChange() {
  if (IsLoadingOrDestroying()) return;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  if (HasOnChangeHandler()) {
    // While events are locked only the mark is set, and the catcher fires the event when the last
    // lock goes.
    if (GetChangeEventsCatcher()->IsLocked()) {
      FChangeEventsCatcher->OnChangeEvent = true;
    } else {
      TInplaceModifiedScope scope(this);
      FireOnChange();
    }
  }
  // Properties whose values cannot be compared get no value-changed event from AssignEditValue, so
  // each change raises it here as well.
  if (!properties->HasSeparateChangeEvents() && !properties->IsEditValueComparable()) DoEditValueChanged();
}

void TcxCustomEdit::DoEditValueChanged() {
  if (IsLoadingOrDestroying() || !HasOnEditValueChangedHandler()) return;
  if (GetChangeEventsCatcher()->IsLocked()) {
    FChangeEventsCatcher->OnEditValueChangedEvent = true;
    return;
  }
  TInplaceModifiedScope scope(this);
  FireOnEditValueChanged();
}

void TcxCustomEdit::FireOnChange() {
  // The editor's own handler runs first, then the item's. The FRepositoryItem test is needed
  // because without an item both expressions name the same properties, and the handler would run
  // twice. The guard covers a first handler that frees the editor.
  TLinkGuard guard(this);
  if (const TNotifyEvent e = GetProperties()->GetOnChange()) e(this);
  if (guard.Alive() && FRepositoryItem)
    if (const TNotifyEvent e = GetEffectiveProperties()->GetOnChange()) e(this);
}

void TcxCustomEdit::FireOnEditValueChanged() {
  TLinkGuard guard(this);
  if (const TNotifyEvent e = GetProperties()->GetOnEditValueChanged()) e(this);
  if (guard.Alive() && FRepositoryItem)
    if (const TNotifyEvent e = GetEffectiveProperties()->GetOnEditValueChanged()) e(this);
}

void TcxCustomEdit::DoButtonClick(Integer index) {
  TLinkGuard guard(this);
  if (const TcxEditButtonClickEvent e = GetProperties()->GetOnButtonClick()) e(this, index);
  if (guard.Alive() && FRepositoryItem)
    if (const TcxEditButtonClickEvent e = GetEffectiveProperties()->GetOnButtonClick()) e(this, index);
}

void TcxCustomEdit::FireOnCloseUp(Integer reason) {
  TLinkGuard guard(this);
  if (const TcxEditClosePopupEvent e = GetProperties()->GetOnPopupClosed()) e(this, reason);
  if (guard.Alive() && FRepositoryItem)
    if (const TcxEditClosePopupEvent e = GetEffectiveProperties()->GetOnPopupClosed()) e(this, reason);
}

Boolean TcxCustomEdit::RunOnValidate(Variant& displayValue, AnsiString& errorText, Boolean& error) {
  TLinkGuard guard(this);
  if (const TcxEditValidateEvent e = GetProperties()->GetOnValidate()) e(this, displayValue, errorText, error);
  if (guard.Alive() && FRepositoryItem)
    if (const TcxEditValidateEvent e = GetEffectiveProperties()->GetOnValidate())
      e(this, displayValue, errorText, error);
  // The result tells whether the editor survived its handlers; the verdict on the text comes back
  // through the error parameter.
  return guard.Alive();
}

void TcxCustomEdit::MarkModifiedAndClick() {
  SetModifiedAfterEnter(true);
  if (FClickLockCount == 0) Click();
}

Integer TcxCustomEdit::ClickDefaultButton() {
  TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
  for (Integer i = 0; i < viewInfo->GetButtonCount(); ++i)
    if (viewInfo->GetButton(i)->Default) {
      // A disabled button is not clicked from the keyboard any more than with the mouse.
      if (!IsEditButtonEnabled(viewInfo->GetButton(i)->ButtonIndex)) return 0;
      DoButtonClick(viewInfo->GetButton(i)->ButtonIndex);
      return 1;
    }
  return 0;
}

Boolean TcxCustomEdit::IsEditButtonEnabled(Integer index) {
  TcxEditButtons* buttons = GetEffectiveProperties()->GetButtons();
  // The index may come from a view info calculated for an earlier set of buttons, so it is checked
  // against the present count first.
  return index >= 0 && index < buttons->GetCount() && buttons->GetItem(index)->GetEnabled();
}

// ==== Validation, posting, revert =============================================================

Boolean TcxCustomEdit::ValidateEditValue(Boolean raiseOnError) {
  // True without any work when the user changed nothing or the text was already checked.
  // SetModifiedAfterEnter(true) and a change of properties take the validated mark away again.
  if (!FModifiedAfterEnter || FIsEditValidated) return true;
  TFlagScope validating(FIsValidating, true);
  AnsiString text;
  GetDisplayText(text);
  Variant value{text};
  AnsiString errorText;
  Boolean error = false;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  if (properties->SupportsValidation()) properties->CheckDisplayValue(value, errorText, this, error);
  if (error) {
    // A handler that rewrote the display value gets its text shown even when validation fails.
    auto showValue = [&] {
      AnsiString shown;
      GetDisplayText(shown);
      // Text that is already shown is left alone, so the user's selection is not replaced by
      // SelectAll without need.
      if (shown == VarToStr(value)) return;
      SetInnerDisplayValue(value);
      if (GetVisible()) {
        SelectAll();
        if (!InnerEditDisplaysText()) RefreshFocusDependentText();
      }
    };
    // HandleValidationError normally throws. The handler's replacement text is then shown first
    // and the exception goes on. If it returns, because the editor cannot take the focus, the text
    // is shown and the result is false.
    if (raiseOnError) {
      try {
        HandleValidationError(errorText, true);
      } catch (...) {
        showValue();
        throw;
      }
    }
    showValue();
    return false;
  }
  // When editing was refused, nothing is stored, yet the result is true so the caller is not held
  // up by text it may not save.
  if (FUserChangeInProgress && !DoEditing()) return true;
  ApplyValidatedDisplayValue(value);
  if (!FIsInplace && !Focused()) SetModifiedAfterEnter(false);
  // Set after the value has been stored and the marks settled, because marking the editor as
  // modified on the way would lower it again.
  FIsEditValidated = true;
  return true;
}

void TcxCustomEdit::HandleValidationError(const AnsiString& errorText, Boolean raiseAbort) {
  // A window that is not on the screen (its form not shown yet) cannot take the focus either.
  if (!CanFocus() || !HandleAllocated() || !IsWindowVisible(GetHandle())) {
    // Bringing the user back to an editor that cannot be focused is not possible, so the text
    // counts as checked and the same error is not raised by the next call.
    FIsEditValidated = true;
    return;
  }
  if (GetVisible()) {
    if (!Focused()) {
      // Focusing here is a return, not a new visit. While the mark is up, DoEnter skips EnterEdit,
      // and ExitEdit and FocusChanged return at once, so the value Escape goes back to is kept and
      // validation does not start again.
      TFlagScope focusing(FFocusingOnError, true);
      if (GetInnerControl() && GetInnerControl()->CanFocus())
        GetInnerControl()->SetFocus();
      else
        SetFocus();
    }
    SelectAll();
  }
  if (GetEffectiveProperties()->GetBeepOnError()) MessageBeep(0);
  // A text gives an error the user sees, EAbort stops the operation silently. PostEditValue passes
  // an empty text and false, so the method only focuses and beeps there, and the original
  // exception is thrown again.
  if (!errorText.empty()) throw EcxEditValidationError(errorText);
  if (raiseAbort) throw EAbort(AnsiString());
}

Boolean TcxCustomEdit::CanPostEditValue() { return !IsDesigning() && GetDataBinding()->IsEditModeActive(); }

void TcxCustomEdit::PostEditValue(Boolean validateFirst) {
  if (validateFirst) {
    // The check is made as a program action, so storing the checked value does not ask DoEditing
    // for permission again.
    TFlagScope noUserChange(FUserChangeInProgress, false);
    if (!ValidateEditValue(true)) return;
  }
  BeginPost();
  try {
    // An in-place editor has no data link to write to; it tells its host, which fetches the value.
    // A standalone editor writes through its binding, and only while the data is being edited.
    if (FIsInplace) {
      if (FOnOwnerPostEditValue) FOnOwnerPostEditValue(this);
      SetModified(false);
    } else if (GetDataBinding()->IsEditModeActive()) {
      Variant value;
      GetEditValue(value);
      FDataBinding->StoreValue(value);
    }
  } catch (...) {
    EndPost();
    // The host reports its own errors.
    if (FIsInplace) return;
    HandleValidationError(AnsiString(), false);
    throw;
  }
  EndPost();
}

Boolean TcxCustomEdit::CanRevert() {
  return GetDataBinding()->GetDefaultValuesProviderIntf()->IsDataBound() ||
         GetEffectiveProperties()->IsValueRevertible();
}

void TcxCustomEdit::RevertValue() {
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  if (!FModifiedAfterEnter || !properties->IsValueRevertible()) return;
  // Putting the old value back may pass through several changes. The lock joins them, so the
  // handlers hear of the finished state once.
  orv::TEditChangeEventsLock changeLock(this);
  FModifiedAfterEnter = false;
  // The value from the moment of entering is the fallback. A data-bound editor takes the value its
  // binding holds, which may have changed since then.
  Variant value = FValueAtEnter;
  if (FDataBinding->GetDefaultValuesProviderIntf()->IsDataBound()) FDataBinding->GetStoredValue(value);
  ChangeEditValue(value);
  // Raises FModified alone: the editor has been touched, but FModifiedAfterEnter stays down, so
  // there is no user input left to validate or to revert.
  SetModified(true);
  SelectAll();
  if (properties->GetImmediatePost() && CanPostEditValue()) PostEditValue(false);
  changeLock.Unlock();
}

// ==== Inner control ===========================================================================

void TcxCustomEdit::CreateInnerEdit() {
  FInnerEdit = nullptr;
  const TClass cls = GetInnerEditClass();
  if (!cls) return;
  TComponent* control = orv::ClassOf<TComponent>(cls).Create(this);
  // An inner control either hands out its editing interface as a provider or implements that
  // interface itself; the provider is asked first. The control is created with the editor as its
  // owner. Editors without an inner class keep a null FInnerEdit, which the rest of the code tests
  // for.
  if (auto* provider = Supports<IcxInnerEditProvider>(control)) {
    provider->GetInnerEdit(FInnerEdit);
  } else {
    FInnerEdit = Supports<IcxCustomInnerEdit>(control);
  }
}

void TcxCustomEdit::InitializeInnerEdit() {
  FInnerEdit->SetParent(this);
  // Connected only where OnChange is an event of its own, following the text as it is typed. In
  // other editors AssignEditValue raises OnChange together with the value change.
  if (GetEffectiveProperties()->HasSeparateChangeEvents())
    FInnerEdit->SetOnChange(TNotifyEvent(this, &TcxCustomEdit::HandleInnerEditChange));
  FInnerEdit->GetControl()->SetParentShowHint(false);
}

void TcxCustomEdit::HandleInnerEditChange(TObject* sender) {
  // A change in the focused editor is taken as user input. In an unfocused one it is passed to the
  // binding, except while the properties are notifying, when it merely follows from new settings.
  if (Focused())
    SetModifiedAfterEnter(true);
  else if (GetEffectiveProperties()->GetNotifyLockCount() == 0)
    GetDataBinding()->SetModified();
  DoChange();
}

void TcxCustomEdit::HookInnerEdit() {
  // Hooking twice would save the editor's own procedure as the previous one, and InnerEditWndProc
  // would then call itself without end. The mark prevents that.
  if (!FInnerEdit || FInnerEditHooked) return;
  TWinControl* control = FInnerEdit->GetControl();
  FPrevInnerEditWndProc = control->GetWindowProc();
  control->SetWindowProc(TWndMethod(this, &TcxCustomEdit::InnerEditWndProc));
  FInnerEditHooked = true;
}

void TcxCustomEdit::UnhookInnerEdit() {
  if (!FInnerEditHooked) return;
  FInnerEditHooked = false;
  if (FInnerEdit) FInnerEdit->GetControl()->SetWindowProc(FPrevInnerEditWndProc);
}

void TcxCustomEdit::InnerEditWndProc(TMessage& message) {
  if (FPrevInnerEditWndProc) FPrevInnerEditWndProc(message);
}

void TcxCustomEdit::CreateHandle() {
  EnsureInitialized();
  inherited::CreateHandle();
  // A window created while the editor has the focus would keep the keyboard for itself, so the
  // focus is passed on to the inner control.
  if (FInnerEdit && Focused()) FInnerEdit->SafelySetFocus();
}

void TcxCustomEdit::FocusInnerControl() {
  if (FInnerEdit && FInnerEdit->GetControl()->HandleAllocated())
    FInnerEdit->SafelySetFocus();
  else
    inherited::FocusInnerControl();
}

Boolean TcxCustomEdit::IsOwnWindow(HWND window) {
  if (!window || !HandleAllocated()) return false;
  return window == GetHandle() || IsWindowInsideControl(this, window);
}

Boolean TcxCustomEdit::IsActiveControl() {
  if (Focused()) return true;
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  TWinControl* active = form->GetActiveControl();
  return active == this || (GetInnerControl() && active == GetInnerControl());
}

Boolean TcxCustomEdit::IsPaintCopy() {
  return GetControlState().Contains(csPaintCopy) && GetDataBinding()->GetDefaultValuesProviderIntf()->IsDataBound();
}

void TcxCustomEdit::PaintCopy() {
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  // The copy shows the stored value of another record, so it gets a view info of its own and the
  // live one keeps describing the editor itself.
  Owned<TcxCustomEditViewInfo> viewInfo(properties->GetViewInfoClass().Create());
  Owned<TcxCustomEditViewData> viewData(CreateViewData());
  Variant value;
  GetDataBinding()->GetStoredValue(value);
  viewData->SetViewInfoValue(GetCanvas(), value, viewInfo.get());
  viewData->CalculateViewInfo(GetCanvas(), GetControlLocalRect(this), false, viewInfo.get());
  viewInfo->Paint(GetCanvas());
  // The painted area is taken out of the clip region so that drawing which follows does not go
  // over the copy.
  GetCanvas()->ExcludeFromClip(GetControlLocalRect(this));
}

// ==== Keyboard ================================================================================

Boolean TcxCustomEdit::IsClickKey(Word key, TShiftState shift) {
  return GetDefaultButtonIndex() >= 0 &&
         ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt)) ==
             GetEffectiveProperties()->GetClickKey();
}

Integer TcxCustomEdit::GetDefaultButtonIndex() {
  TcxEditButtons* buttons = GetEffectiveProperties()->GetButtons();
  for (Integer i = 0; i < buttons->GetCount(); ++i)
    if (buttons->GetItem(i)->GetDefault() && buttons->GetItem(i)->GetVisible()) return i;
  return -1;
}

void TcxCustomEdit::KeyDown(Word& key, TShiftState shift) {
  TLinkGuard guard(this);
  // The mark belongs to a single key stroke: DoEditKeyDown raises it when Escape reverted the
  // value, KeyPress uses it, and the next key lowers it here in any case.
  FEscapeReverted = false;
  // Restored by hand, and only while the editor lives: a key handler may free it.
  const Boolean savedEscape = FEscapeKeyDown;
  FEscapeKeyDown = key == VK_ESCAPE;
  try {
    if (!IsClickKey(key, shift)) {
      // The container's own Tab handling is the editor's DoEditKeyDown; only OnKeyDown runs here.
      if (const TKeyEvent e = GetOnKeyDown()) e(this, key, shift);
      if (!guard.Alive()) return;
    }
    // A key set to zero counts as used up. The handler, the editor and finally the owner each get
    // it only if none before them consumed it.
    if (key != 0) DoEditKeyDown(key, shift);
    if (guard.Alive() && key != 0 && IsKeyPassedToOwner(key, shift)) NotifyKeyToOwner(key, shift);
  } catch (...) {
    if (guard.Alive()) FEscapeKeyDown = savedEscape;
    throw;
  }
  if (guard.Alive()) FEscapeKeyDown = savedEscape;
}

void TcxCustomEdit::NotifyKeyToOwner(Word& key, TShiftState shift) {
  if (FOnOwnerKeyDown) FOnOwnerKeyDown(this, key, shift);
}

Boolean TcxCustomEdit::CanProcessKeyDown(Word key, TShiftState shift) {
  // The terms are ordered by cost. DoEditing, which may call OnEditing and bring the data into
  // edit mode, is reached only for a key that would change the value while no edit is under way.
  return GetDataBinding()->IsInEditMode() || !IsValueChangingKey(key, shift) || DoEditing();
}

void TcxCustomEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  TLinkGuard guard(this);
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  const TShortCut shortCut = ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
  // Zero means that no clear key is set, so the test keeps an unset key from matching.
  if (properties->GetClearKey() != 0 && shortCut == properties->GetClearKey()) {
    orv::TEditChangeEventsLock changeLock(this);
    {
      // Over before the caught change events fire.
      TFlagScope user(FUserChangeInProgress, true);
      Variant value;
      GetClearValue(value);
      ChangeEditValue(value);
      if (properties->GetImmediatePost() && CanPostEditValue()) PostEditValue(false);
      // The cleared value is taken without validation. The mark is set last because the change
      // itself lowered it.
      FIsEditValidated = true;
    }
    changeLock.Unlock();
    key = 0;
    return;
  }
  if (GetDefaultButtonIndex() >= 0 && shortCut == properties->GetClickKey()) {
    // The key that opened the button's action may have left a character in the queue. It is
    // removed before the click so that it is not typed afterwards.
    if (HandleAllocated()) DiscardPendingMessages(GetHandle(), WM_CHAR, WM_CHAR);
    ClickDefaultButton();
    key = 0;
    return;
  }
  if (!CanProcessKeyDown(key, shift)) {
    // The owner still learns of the refused key, for instance to move on, and then the key is
    // dropped so that the editor's text stays unchanged.
    if (guard.Alive()) NotifyKeyToOwner(key, shift);
    key = 0;
    return;
  }
  if (!guard.Alive()) return;
  switch (key) {
    case VK_TAB:
      if (Focused() && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && !properties->IsTabKeyConsumed()) {
        HandleTabKey(shift);
        // The owner goes first and may claim Tab by setting the key to zero. Otherwise the key is
        // cleared and the form moves the focus, backwards with Shift.
        NotifyKeyToOwner(key, shift);
        if (!guard.Alive() || key == 0) return;
        key = 0;
        if (TCustomForm* form = GetParentForm(this)) {
          form->SelectNext(form->GetActiveControl(), !shift.Contains(ssShift), true);
          if (!guard.Alive()) return;
        }
        if (HandleAllocated() && GetFocus() == GetHandle() && GetInnerControl() && GetInnerControl()->CanFocus())
          GetInnerControl()->SetFocus();
      }
      break;
    case VK_RETURN:
      if (properties->GetValidateOnEnter()) {
        // Cleared before the check, so Enter is used up even when validation ends in an exception.
        key = 0;
        orv::TEditChangeEventsLock changeLock(this);
        if (ValidateEditValue(true) && CanPostEditValue()) PostEditValue(false);
        changeLock.Unlock();
      }
      break;
    case VK_ESCAPE:
      // Escape is consumed only when there is something to take back. Otherwise it travels on, so
      // that a dialog can still be closed with it.
      if (FModifiedAfterEnter && CanRevert()) {
        orv::TEditChangeEventsLock changeLock(this);
        GetDataBinding()->Reset();
        SetModified(true);
        changeLock.Unlock();
        FEscapeReverted = true;
        key = 0;
      }
      break;
    default: break;
  }
  // The range from VK_PRIOR to VK_DOWN covers Page Up, Page Down, End, Home and the four arrows.
  // An editor with no use for them leaves them to its owner.
  if (key >= VK_PRIOR && key <= VK_DOWN && !HandlesNavigationKeys()) {
    NotifyKeyToOwner(key, shift);
    key = 0;
  }
}

void TcxCustomEdit::KeyPress(char& key) {
  // Escape arrives twice, as a key-down and as a character. If the first one reverted the value,
  // the second is swallowed here, so one stroke does not also act elsewhere.
  if (key == char(VK_ESCAPE) && FEscapeReverted) {
    FEscapeReverted = false;
    key = 0;
    return;
  }
  TLinkGuard guard(this);
  if (const TKeyPressEvent e = GetOnKeyPress()) e(this, key);
  if (guard.Alive() && key != 0) DoEditKeyPress(key);
  if (guard.Alive() && key != 0 && SpellCheckerHook) SpellCheckerHook->KeyPress(key);
}

void TcxCustomEdit::DoEditKeyPress(char& key) { FilterKeyPress(key); }

Boolean TcxCustomEdit::FilterKeyPress(char& key) {
  // The cast matters where char is signed: characters above 127 would be negative and miss the
  // test. Control characters below 32, such as backspace with 8, skip the validity test but still
  // need permission when they change the value.
  if (Byte(key) >= 32 && !IsValidChar(key)) {
    key = 0;
    MessageBeep(0);
  } else if (key != 0 && !GetDataBinding()->IsInEditMode() && IsValueChangingChar(key) && !DoEditing()) {
    key = 0;
  }
  return key != 0;
}

void TcxCustomEdit::KeyUp(Word& key, TShiftState shift) {
  TLinkGuard guard(this);
  inherited::KeyUp(key, shift);
  if (guard.Alive() && key != 0) DoEditKeyUp(key, shift);
}

// ==== Mouse ===================================================================================

void TcxCustomEdit::DblClickTimerHandler(TObject* sender) { FDblClickTimer->SetEnabled(false); }

Integer TcxCustomEdit::GetButtonIndexAt(const TPoint& point) {
  TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
  // The answer is the button's place among all buttons of the properties, not its place in the
  // view info, which holds the visible ones; -1 means the point is on no button.
  for (Integer i = 0; i < viewInfo->GetButtonCount(); ++i)
    if (IsPointInRect(viewInfo->GetButton(i)->VisibleBounds, point)) return viewInfo->GetButton(i)->ButtonIndex;
  return -1;
}

void TcxCustomEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  // The click that activated an in-place editor went to its host, so the system does not see the
  // next press as a double click. The timer started by ActivateByMouse supplies that knowledge.
  // Over a button the second press remains an ordinary one.
  if (button == mbLeft && FDblClickTimer && FDblClickTimer->GetEnabled()) {
    FDblClickTimer->SetEnabled(false);
    if (GetButtonIndexAt(TPoint{x, y}) < 0) {
      DblClick();
      if (!guard.Alive()) return;
    }
  }
  inherited::MouseDown(button, shift, x, y);
  if (!guard.Alive() || button != mbLeft || !HandleAllocated() || GetCapture() != GetHandle()) return;
  TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
  for (Integer i = 0; i < viewInfo->GetButtonCount(); ++i) {
    TcxEditButtonViewInfo* b = viewInfo->GetButton(i);
    if (b->State == ebsPressed && IsPointInRect(b->VisibleBounds, TPoint{x, y})) {
      // Holds the place in the view info, unlike GetButtonIndexAt, which returns the place among
      // all buttons.
      FCapturedButtonIndex = i;
      break;
    }
  }
}

void TcxCustomEdit::DblClick() {
  const TPoint p = HandleAllocated() ? ScreenToClient(QueryCursorPos()) : TPoint{-1, -1};
  // A double click on a button is replayed as another press with the left button down, so that
  // quick clicking on a button counts each time. Without a window the point (-1, -1) stands for no
  // position.
  if (GetButtonIndexAt(p) < 0) {
    inherited::DblClick();
    return;
  }
  TShiftState shift = GetCurrentShiftState();
  shift.Include(ssLeft);
  TLinkGuard guard(this);
  MouseDown(mbLeft, shift, p.X, p.Y);
  if (guard.Alive()) Click();
}

void TcxCustomEdit::Click() {
  if (GetComponentState().Contains(csDestroying) || FClickLockCount > 0) return;
  if (GetComponentState().Contains(csLoading) && !CanClickWhileLoading()) return;
  inherited::Click();
}

Boolean TcxCustomEdit::CanUseMouseWheel(TShiftState shift) {
  return !FIsInplace || GetEffectiveProperties()->GetMouseWheelEnabled() || shift.Contains(ssCtrl);
}

bool TcxCustomEdit::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  if (!CanUseMouseWheel(shift)) return false;
  return inherited::DoMouseWheel(shift, wheelDelta, mousePos);
}

void TcxCustomEdit::UpdateViewInfoFor(const TPoint& point, Integer button, Boolean isMouseEvent, TShiftState shift) {
  Owned<TcxCustomEditViewData> viewData(CreateViewData());
  viewData->CalculateViewInfo(GetCanvas(), GetControlLocalRect(this), isMouseEvent, GetEditViewInfo(), shift,
                              button, point);
}

Boolean TcxCustomEdit::RefreshViewState(const TPoint& point, Integer button, Boolean isMouseEvent,
                                        TShiftState shift) {
  EnsureInitialized();
  // Without the mouse capture there is no press in progress, so a remembered button would be out
  // of date.
  if (!HandleAllocated() || GetCapture() != GetHandle()) FCapturedButtonIndex = -1;
  TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
  Owned<TcxCustomEditViewInfo> copy;
  // Mouse events are judged by comparing the view before and after, for which a copy is taken.
  // Other refreshes have no copy, go through the full update and raise no button events.
  if (isMouseEvent) {
    copy.reset(static_cast<TcxCustomEditViewInfo*>(GetViewInfoClass().Create()));
    copy->Assign(viewInfo);
  }
  UpdateViewInfoFor(point, button, isMouseEvent, shift);
  const Boolean changed = viewInfo->InvalidateChanges(this, copy.get());
  // Moving the mouse without a visible effect ends here, which spares the layout below.
  if (!changed && copy) return true;
  TLinkGuard guard(this);
  AlignInnerControl();
  if (!guard.Alive()) return false;
  // Calculated a second time because aligning the inner control may have changed the editor's
  // bounds, and with them the places of border and buttons.
  UpdateViewInfoFor(point, button, isMouseEvent, shift);
  ApplyColorsToInnerControl();
  UpdateWindowRegion();
  if (viewInfo->ContainerState.Contains(csHotTrack) && HandleAllocated())
    StartMouseTracking(this, GetBounds(), this);
  // The button handlers come last, when the view is consistent again. They may free the editor,
  // and the result false tells the caller so.
  if (copy) ProcessButtonStateChange(copy.get());
  return guard.Alive();
}

void TcxCustomEdit::ProcessButtonStateChange(TcxCustomEditViewInfo* previous) {
  TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
  if (previous->PressedButtonIndex == viewInfo->PressedButtonIndex &&
      previous->HotButtonIndex == viewInfo->HotButtonIndex)
    return;
  TLinkGuard guard(this);
  // The view infos count the visible buttons only; the handlers name a button by its place among
  // all the buttons of the properties.
  const auto buttonIndex = [viewInfo](Integer infoIndex) {
    // The button may have vanished between press and release; its old view index is then passed on
    // unchanged.
    return infoIndex < viewInfo->GetButtonCount() ? viewInfo->GetButton(infoIndex)->ButtonIndex : infoIndex;
  };
  const Integer pressed = previous->PressedButtonIndex;
  if (pressed >= 0 && viewInfo->PressedButtonIndex != pressed) {
    // A click needs the release to happen over the pressed button. If button 1 was pressed and is
    // still the hot one, its up event is followed by a click; if the pointer has left it, only the
    // up event comes.
    const Boolean releasedOver = viewInfo->HotButtonIndex == pressed;
    const Integer index = buttonIndex(pressed);
    DoButtonUp(index);
    if (guard.Alive() && releasedOver) DoButtonClick(index);
    if (!guard.Alive()) return;
  }
  if (viewInfo->PressedButtonIndex >= 0 && pressed < 0) DoButtonDown(buttonIndex(viewInfo->PressedButtonIndex));
}

// ==== Focus ===================================================================================

void TcxCustomEdit::DoEnter() {
  if (GetComponentState().Contains(csDestroying)) return;
  TLinkGuard guard(this);
  if (!FFocusingOnError) EnterEdit();
  if (!guard.Alive()) return;
  RefreshStateAtCursor(false);
  if (guard.Alive() && SpellCheckerHook) SpellCheckerHook->FocusEnter(GetInnerControl());
}

void TcxCustomEdit::EnterEdit() {
  // Filling the display on entry can touch the modified marks, so they are kept aside.
  // FModifiedAfterEnter is then lowered on both paths, because a new visit starts without user
  // input.
  SaveModifiedFlags();
  try {
    inherited::DoEnter();
    if (RefreshesDisplayOnFocus()) GetDataBinding()->UpdateDisplayValue();
    // The value kept for Escape, taken after the binding has brought the display up to date and
    // before the user can type.
    if (GetEffectiveProperties()->IsValueRevertible()) GetEditValue(FValueAtEnter);
    if (RefreshesDisplayOnFocus()) UpdateDisplayValue();
  } catch (...) {
    RestoreModifiedFlags();
    FModifiedAfterEnter = false;
    throw;
  }
  RestoreModifiedFlags();
  FModifiedAfterEnter = false;
}

void TcxCustomEdit::DoExit() {
  TFlagScope noUserChange(FUserChangeInProgress, false);
  if (SpellCheckerHook) SpellCheckerHook->FocusExit();
  ExitEdit(true);
}

void TcxCustomEdit::ExitEdit(Boolean callDoExit) {
  if (GetComponentState().Contains(csDestroying) || FFocusingOnError) return;
  TLinkGuard guard(this);
  SaveModifiedFlags();
  // Checking and posting may change the value several times. The events wait until both are done,
  // and the editor may be gone after they fire.
  orv::TEditChangeEventsLock changeLock(this);
  Boolean valid = false;
  try {
    valid = ValidateEditValue(true);
    // A host posts for its in-place editor, so only a standalone one writes its value on leaving.
    if (valid && !FIsInplace && CanPostEditValue()) PostEditValue(false);
  } catch (...) {
    // Put back before the caught change events fire.
    if (guard.Alive()) RestoreModifiedFlags();
    throw;
  }
  if (!guard.Alive()) return;
  changeLock.Unlock();
  if (!guard.Alive()) return;
  if (RefreshesDisplayOnFocus()) GetDataBinding()->UpdateDisplayValue();
  RefreshFocusDependentText();
  RefreshStateAtCursor(false);
  RestoreModifiedFlags();
  if (callDoExit) {
    try {
      inherited::DoExit();
    } catch (...) {
      // Even if the exit handler throws, the visit is over, and a mark left up would make the old
      // text look like fresh input next time.
      if (guard.Alive()) SetModifiedAfterEnter(false);
      throw;
    }
  }
  if (guard.Alive()) SetModifiedAfterEnter(false);
}

void TcxCustomEdit::FocusChanged() {
  if (GetComponentState().Contains(csDestroying) || FFocusingOnError) return;
  // Switching to another program counts as losing the focus, even though the editor remains the
  // active control of its form.
  const Boolean state = Focused() && Application->GetActive();
  if (state == FLastFocusState) {
    // No change to announce; the look may still follow the window focus.
    RefreshStateAtCursor(false);
    return;
  }
  FLastFocusState = state;
  TLinkGuard guard(this);
  inherited::FocusChanged();
  if (guard.Alive()) HandleFocusChanged();
}

void TcxCustomEdit::HandleFocusChanged() {
  RefreshFocusDependentText();
  TCustomForm* form = GetParentForm(this);
  // A modal form closed while the editor still had the focus never takes it through a normal exit.
  // Its text is checked here without raising an error; when the form was cancelled, the text is
  // left unchecked.
  if (form && !form->GetVisible() && form->GetModalResult() != mrNone && form->GetModalResult() != mrCancel)
    ValidateEditValue(false);
}

// ==== In-place activation =====================================================================

void TcxCustomEdit::Activate(TcxCustomEditData*& editData) {
  EnsureInitialized();
  // The variable belongs to the host. It passes the same data in at the next activation of that
  // item, and null the first time, when an object is created into it.
  if (!editData && GetEditDataClass()) editData = GetEditDataClass().Create(this);
  FEditData = editData;
  if (FEditData && FEditData->GetCleared()) {
    InitializeEditData();
    FEditData->SetCleared(false);
  }
  SetVisible(true);
  if (HandleAllocated() && CanFocus()) {
    SetFocus();
    if (GetEffectiveProperties()->GetAutoSelect()) SelectAll();
  }
  UpdateDisplayValue();
  // Showing and focusing the editor is no change by the user, so whatever marks arose on the way
  // are cleared.
  SetModified(false);
  FIsActivated = true;
}

void TcxCustomEdit::ActivateByKey(char key, TcxCustomEditData*& editData) {
  // The inner control's window procedure is routed through the editor for the time of the
  // activation. It has to be put back on the failing path as well.
  HookInnerEdit();
  try {
    Activate(editData);
    // The key that opened the editor went to the host. Sending it on as a character message lets
    // it become the first typed character.
    if (PassesActivationKey(key) && HandleAllocated()) SendMessage(GetHandle(), WM_CHAR, WPARAM(Byte(key)), 0);
  } catch (...) {
    UnhookInnerEdit();
    throw;
  }
  UnhookInnerEdit();
}

void TcxCustomEdit::ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& editData) {
  Activate(editData);
  if (!HandleAllocated()) return;
  TPoint p{x, y};
  // The host gives the point in the parent's coordinates, the messages need the editor's own. With
  // the editor's client area starting at (80, 30), the parent's point (100, 40) becomes (20, 10).
  if (GetParent() && GetParent()->HandleAllocated()) p = ScreenToClient(GetParent()->ClientToScreen(p));
  const LPARAM lParam = MAKELPARAM(p.X, p.Y);
  WPARAM wParam = 0;
  if (shift.Contains(ssShift)) wParam |= MK_SHIFT;
  if (shift.Contains(ssCtrl)) wParam |= MK_CONTROL;
  if (shift.Contains(ssLeft)) {
    wParam |= MK_LBUTTON;
    // The move comes before the press, so the part under the pointer is known when the button goes
    // down.
    SendMessage(GetHandle(), WM_MOUSEMOVE, wParam, lParam);
    SendMessage(GetHandle(), WM_LBUTTONDOWN, wParam, lParam);
    // The press is sent by hand, so the real button may be up already, and its release went
    // elsewhere. The high bit of the key state tells that; the capture is then given back, as no
    // release would come to end it.
    if (GetCapture() == GetHandle() && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) ReleaseCapture();
  } else {
    SendMessage(GetHandle(), WM_LBUTTONUP, wParam, lParam);
  }
  FDblClickTimer->SetEnabled(true);
}

Boolean TcxCustomEdit::Deactivate() {
  if (FDblClickTimer) FDblClickTimer->SetEnabled(false);
  FUserChangeInProgress = false;
  // A failed check normally throws and so keeps the host from closing the editor. False comes back
  // only where the error could not be raised.
  const Boolean result = ValidateEditValue(true);
  if (result) {
    UpdateDisplayValue();
    FIsEditValidated = true;
  }
  return result;
}

void TcxCustomEdit::GetTabOrderList(TList* list) {
  inherited::GetTabOrderList(list);
  // While an in-place editor is shown, its parent is taken out of the list so that the two are not
  // separate stops for Tab.
  if (FIsInplace && GetVisible() && GetParent()) list->Remove(GetParent());
}

void TcxCustomEdit::DefaultHandler(TMessage& message) {
  // The default window procedure hands this message on to the parent window, so an in-place editor
  // ends it here.
  if (FIsInplace && message.Msg == WM_CONTEXTMENU) return;
  inherited::DefaultHandler(message);
}

// ==== Messages, painting, container overrides =================================================

void TcxCustomEdit::HandleClipboardMessage(TMessage& message) {
  // Clipboard commands are user input, so the resulting change must pass DoEditing and marks the
  // editor as modified.
  TFlagScope user(FUserChangeInProgress, true);
  const Boolean noData = !GetDataBinding()->HasDataSource();
  switch (message.Msg) {
    case WM_COPY: CopyToClipboard(); break;
    case WM_CUT:
      // Cutting from an editor that may not change falls back to copying, so the text still
      // reaches the clipboard.
      if (IsValueReadOnly() || noData)
        CopyToClipboard();
      else
        CutToClipboard();
      break;
    case WM_PASTE:
      if (!IsValueReadOnly() && !noData) PasteFromClipboard();
      break;
    default: break;
  }
}

void TcxCustomEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_COPY:
    case WM_CUT:
    case WM_PASTE: HandleClipboardMessage(message); return;
    case CM_DIALOGCHAR: {
      // A disabled or hidden editor's buttons take no clicks, from the mouse or from their
      // accelerators; a disabled parent takes the input from everything it holds.
      if (!HandleAllocated() || !IsWindowEnabledWithParents(GetHandle()) || !IsWindowVisible(GetHandle())) break;
      TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
      for (Integer i = 0; i < viewInfo->GetButtonCount(); ++i) {
        TcxEditButtonViewInfo* b = viewInfo->GetButton(i);
        // Only text buttons show a caption and thus have an accelerator. The first match takes the
        // key, and the result 1 tells the form that it has been used.
        if (b->Kind == bkText && IsEditButtonEnabled(b->ButtonIndex) && IsAccel(Word(message.WParam), b->Caption)) {
          DoButtonClick(b->ButtonIndex);
          message.Result = 1;
          return;
        }
      }
      break;
    }
    case CM_SHOWINGCHANGED: {
      TLinkGuard guard(this);
      inherited::Dispatch(message);
      // An editor that could not be measured while it had no window gets its automatic size when
      // it becomes visible.
      if (guard.Alive() && GetShowing()) AlignInnerControl();
      return;
    }
    case CM_HINTSHOW: {
      auto* info = reinterpret_cast<THintInfo*>(message.LParam);
      if (!info) break;
      TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
      const Integer part = viewInfo->GetPartIndexAt(info->CursorPos);
      if (part == -2) {
        // A nonzero result tells the application to show no hint at this point.
        message.Result = -1;
        return;
      }
      AnsiString hint;
      if (part >= 0 && part < GetEffectiveProperties()->GetButtons()->GetCount())
        hint = GetEffectiveProperties()->GetButtons()->GetItem(part)->GetHint();
      if (hint.empty() && GetShowHint()) hint = GetHint();
      // Only the part before the bar is shown, so "Open|Opens a file" gives "Open". Without a bar,
      // find returns the largest position and substr yields the whole text.
      info->HintStr = hint.substr(0, hint.find('|'));
      // The hint stays while the pointer stays on this part; the application keeps that
      // rectangle in screen coordinates.
      const TPoint origin = ClientToScreen(TPoint{0, 0});
      info->CursorRect = GetOffsetRect(viewInfo->GetPartRect(part), origin.X, origin.Y);
      message.Result = 0;
      return;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

Boolean TcxCustomEdit::HandleInnerControlMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_CUT:
    case WM_PASTE: {
      GetDataBinding()->EnterEditMode();
      if (!FInnerEdit || FInnerEdit->RejectsClipboardMessages()) return false;
      TFlagScope user(FUserChangeInProgress, true);
      if (message.Msg == WM_CUT) {
        if (FInnerEdit->GetReadOnly())
          CopyToClipboard();
        else
          CutToClipboard();
      } else if (!FInnerEdit->GetReadOnly()) {
        PasteFromClipboard();
      }
      return true;
    }
    case WM_CLEAR: GetDataBinding()->EnterEditMode(); return false;
    default: return inherited::HandleInnerControlMessage(message);
  }
}

void TcxCustomEdit::Paint() {
  if (IsPaintCopy()) {
    PaintCopy();
    return;
  }
  inherited::Paint();
}

TRect TcxCustomEdit::GetBorderExtent() {
  TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
  const TRect b = viewInfo->Bounds;
  const TRect i = viewInfo->InnerBorderRect;
  // The four fields are border widths, not coordinates. Bounds of (0, 0, 100, 20) around an inner
  // rectangle of (2, 2, 98, 18) give 2 on each side.
  return TRect{i.Left - b.Left, i.Top - b.Top, b.Right - i.Right, b.Bottom - i.Bottom};
}

Integer TcxCustomEdit::GetColorState() {
  if (GetEnabled() && GetEffectiveProperties()->GetReadOnly()) return 3;
  return inherited::GetColorState();
}

Boolean TcxCustomEdit::IsNativeStyleAvailable() {
  return TcxCustomEditViewData::UsesNativeStyle(GetStyle()->GetLookAndFeel());
}

TcxContainerStyleValues TcxCustomEdit::GetUnstoredStyleValues() {
  TcxContainerStyleValues values;
  for (Integer index = svButtonStyle; index <= svGradientDirection; ++index)
    values.Include(TcxContainerStyleValue(index));
  return values;
}

// ==== Repository ==============================================================================

TcxEditRepositoryItem::TcxEditRepositoryItem(TComponent* owner) : TComponent(owner) {}

void TcxEditRepositoryItem::BeforeDestruction() {
  Destroying();
  // Walked backwards with the size checked anew, because a listener that is told may remove others
  // from the list. The rest is cleared afterwards, as ItemRemoved need not remove the listener
  // itself.
  for (Integer i = Integer(FListeners.size()) - 1; i >= 0; --i) {
    if (i >= Integer(FListeners.size())) continue;
    FListeners[std::size_t(i)]->ItemRemoved(this);
  }
  FListeners.clear();
  SetRepository(nullptr);
  inherited::BeforeDestruction();
}

TcxEditRepositoryItem::~TcxEditRepositoryItem() { orv::Free(FProperties); }

TcxCustomEditProperties* TcxEditRepositoryItem::GetProperties() {
  if (!FProperties) {
    FProperties = GetPropertiesClass().Create(this);
    FProperties->SetOnPropertiesChanged(TNotifyEvent(this, &TcxEditRepositoryItem::NotifyPropertiesChanged));
  }
  return FProperties;
}

TcxCustomEditPropertiesClass TcxEditRepositoryItem::GetPropertiesClass() {
  return TcxCustomEditProperties::StaticClass();
}

void TcxEditRepositoryItem::NotifyPropertiesChanged(TObject* sender) {
  // A handler may add, remove or free listeners, so the walk uses a copy and tells a listener only
  // if it is still registered. Those registered last are told first.
  const std::vector<IcxEditRepositoryItemListener*> listeners = FListeners;
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
    if (std::find(FListeners.begin(), FListeners.end(), *it) != FListeners.end()) (*it)->PropertiesChanged(this);
}

void TcxEditRepositoryItem::AddListener(IcxEditRepositoryItemListener* listener) {
  // A listener is entered once, so a single RemoveListener is enough to end its registration.
  if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end()) FListeners.push_back(listener);
}

void TcxEditRepositoryItem::RemoveListener(IcxEditRepositoryItemListener* listener) {
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}

void TcxEditRepositoryItem::GetDefaultItemName(AnsiString& name) {
  static const AnsiString kPrefix = "TcxEditRepository";
  const AnsiString className = ClassName();
  const std::size_t at = className.find(kPrefix);
  // Joins the repository's name with what follows the prefix in the class name: in a repository
  // named Repo, the class TcxEditRepositoryTextItem gives RepoTextItem. Without a repository the
  // first part is empty, and a class lacking the prefix adds nothing.
  name = (FRepository ? FRepository->GetName() : AnsiString()) +
         (at == AnsiString::npos ? AnsiString() : className.substr(at + kPrefix.size()));
}

Boolean TcxEditRepositoryItem::IsPropertiesClassCompatible(TClass cls) {
  return GetProperties()->InheritsFrom(cls);
}

void TcxEditRepositoryItem::SetRepository(TcxEditRepository* value) {
  if (value == FRepository) return;
  if (FRepository) {
    auto& items = FRepository->FItems;
    // Membership is separate from ownership: the item leaves the old list and joins the new one,
    // while its owner stays the same. Null just takes it out.
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
  }
  FRepository = value;
  if (FRepository && std::find(FRepository->FItems.begin(), FRepository->FItems.end(), this) == FRepository->FItems.end())
    FRepository->FItems.push_back(this);
}

TComponent* TcxEditRepositoryItem::GetParentComponent() const { return FRepository; }

void TcxEditRepositoryItem::SetParentComponent(TComponent* value) {
  // While loading, ReadState joins the repository the reader names.
  if (GetComponentState().Contains(csLoading)) return;
  if (auto* repository = dynamic_cast<TcxEditRepository*>(value)) SetRepository(repository);
}

void TcxEditRepositoryItem::ReadState(TReader* reader) {
  inherited::ReadState(reader);
  if (auto* repository = dynamic_cast<TcxEditRepository*>(reader->GetParent())) SetRepository(repository);
}

void TcxEditRepository::BeforeDestruction() {
  Destroying();
  ClearItems();
  inherited::BeforeDestruction();
}

void TcxEditRepository::GetChildren(TGetChildProc proc, TComponent* root) {
  for (TcxEditRepositoryItem* item : FItems)
    if (item->GetOwner() == root) proc(item);
}

void TcxEditRepository::DetachItem(TcxEditRepositoryItem* item) { item->SetRepository(nullptr); }

void TcxEditRepository::ClearItems() {
  while (!FItems.empty()) {
    TcxEditRepositoryItem* item = FItems.back();
    // Taking the item out first shortens the list, which is what ends the loop. The items are
    // freed whoever owns them, unlike in DetachItem, which only separates one.
    item->SetRepository(nullptr);
    item->Free();
  }
}

TcxEditRepositoryItem* TcxEditRepository::CreateItem(TcxEditRepositoryItemClass itemClass) {
  return CreateItemEx(itemClass, this);
}

TcxEditRepositoryItem* TcxEditRepository::CreateItemEx(TcxEditRepositoryItemClass itemClass, TComponent* owner) {
  TcxEditRepositoryItem* item = itemClass.Create(owner);
  item->SetRepository(this);
  return item;
}

TcxRegisteredClasses* GetEditPropertiesRegistry() {
  static Owned<TcxRegisteredClasses> registry([] {
    auto* r = new TcxRegisteredClasses(false);
    r->SetSortedState(true);
    return r;
  }());
  return registry.get();
}

TcxEditRepository* GetGlobalEditRepository() {
  // Started first, the framework ends after the repository, whose items' settings need it
  // until they are freed (a program may ask for the repository before any editor settings).
  orv::StartEditFramework();
  static Owned<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  return repository.get();
}

Boolean UseOwnPropertiesIfCompatible(TcxCustomEditProperties* ownProperties, TcxEditRepositoryItem* repositoryItem,
                                     TcxCustomEditProperties*& properties) {
  // The caller's pointer must be the item's own properties for an exchange to take place. If their
  // class is that of the editor's properties or a descendant, the pointer is turned to the latter
  // and the result is true; otherwise it stays as it was.
  if (!ownProperties || !repositoryItem || properties != repositoryItem->GetProperties()) return false;
  if (!properties->InheritsFrom(ownProperties->ClassType())) return false;
  properties = ownProperties;
  return true;
}

// ==== In-place edit list ======================================================================

TcxInplaceEditList::TcxInplaceEditList(TComponent* editorOwner) : FEditorOwner(editorOwner) {
  // Registration lets a properties object that is being freed reach every list and have its
  // entries unlinked.
  InplaceEditLists().push_back(this);
}

void TcxInplaceEditList::BeforeDestruction() {
  auto& lists = InplaceEditLists();
  // Unregistered and emptied before the editors are freed. Their own properties go with them and
  // call ForgetProperties on the registered lists, which must not meet this one half taken apart.
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  std::vector<TItem> items;
  items.swap(FItems);
  for (TItem& item : items) item.Edit->Free();
  inherited::BeforeDestruction();
}

Integer TcxInplaceEditList::GetListCount() { return Integer(InplaceEditLists().size()); }
TcxInplaceEditList* TcxInplaceEditList::GetList(Integer index) { return InplaceEditLists()[std::size_t(index)]; }

TcxCustomEdit* TcxInplaceEditList::CreateEditor(TcxCustomEditPropertiesClass propertiesClass) {
  // The editor class is known only to a properties object, so one is made just to be asked and is
  // freed on return.
  Owned<TcxCustomEditProperties> probe(propertiesClass.Create(nullptr));
  TcxCustomEdit* edit = TcxCustomEdit::CreateInplace(probe->GetEditClass(), FEditorOwner, true);
  edit->SetVisible(false);
  return edit;
}

TcxCustomEdit* TcxInplaceEditList::FindEditorFor(TcxCustomEditProperties* properties) {
  for (TItem& item : FItems)
    if (item.Properties == properties) return item.Edit;
  // With no editor linked to these properties, one whose former properties were forgotten is taken
  // over. The class must match exactly, and the entry is linked at once so that the next call
  // finds it directly.
  const TClass editClass = properties->GetEditClass();
  for (TItem& item : FItems)
    if (!item.Properties && item.Edit->ClassType() == editClass) {
      item.Properties = properties;
      return item.Edit;
    }
  return nullptr;
}

TcxCustomEdit* TcxInplaceEditList::GetEditorFor(TcxCustomEditProperties* properties) {
  TcxCustomEdit* edit = FindEditorFor(properties);
  if (!edit) {
    edit = TcxCustomEdit::CreateInplace(properties->GetEditClass(), FEditorOwner, true);
    edit->SetVisible(false);
    FItems.push_back(TItem{edit, properties});
  }
  // The settings are copied on each request, also for an editor found again, since the properties
  // may have changed meanwhile. Events caused by the copying are dropped.
  orv::TEditChangeEventsLock changeLock(edit, false);
  edit->GetProperties()->Assign(properties);
  changeLock.Unlock();
  return edit;
}

TcxCustomEdit* TcxInplaceEditList::FindEditorOfClass(TcxCustomEditPropertiesClass propertiesClass) {
  Owned<TcxCustomEditProperties> probe(propertiesClass.Create(nullptr));
  const TClass editClass = probe->GetEditClass();
  for (TItem& item : FItems)
    if (!item.Properties && item.Edit->ClassType() == editClass) return item.Edit;
  return nullptr;
}

TcxCustomEdit* TcxInplaceEditList::GetEditorOfClass(TcxCustomEditPropertiesClass propertiesClass) {
  if (TcxCustomEdit* edit = FindEditorOfClass(propertiesClass)) return edit;
  TcxCustomEdit* edit = CreateEditor(propertiesClass);
  // Stored without properties, the editor is free for the taking: the next GetEditorFor with
  // matching properties claims it, and until then this method returns it again.
  FItems.push_back(TItem{edit, nullptr});
  return edit;
}

void TcxInplaceEditList::ForgetProperties(TcxCustomEditProperties* properties) {
  for (TItem& item : FItems)
    if (item.Properties == properties) item.Properties = nullptr;
}

void TcxInplaceEditList::RemoveByProperties(TcxCustomEditProperties* properties) {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Properties == properties) {
      TcxCustomEdit* edit = FItems[i].Edit;
      // The entry is removed before the editor is freed, because freeing runs code that goes
      // through the lists. One match is enough, as GetEditorFor links a properties object to a
      // single entry.
      FItems.erase(FItems.begin() + std::ptrdiff_t(i));
      edit->SetParent(nullptr);
      edit->Free();
      return;
    }
}
