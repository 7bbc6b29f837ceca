/*
 * Keeps a tree of visual style settings in which each object either assigns a kind, native style
 * or skin name itself or takes it from its master, with one lazily made root at the top. A setter
 * or a change of master recomputes the cached current state, picks a painter and tells the
 * registered listeners, which filter out what they assign themselves. A hidden window shared by
 * reference count turns system colour changes into the same kind of notice. Controllers hold no
 * settings and only pass calls on to the root. A separate registry answers whether a class counts
 * as skinnable.
 */
#include "components/foundation/cxLookAndFeels.h"

#include <algorithm>
#include <memory>

#include "components/foundation/dxOffice11.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"
#include "platform/windowing/ListenerWindow.h"

// ==== System palette ============================================================================

namespace {

// Exists exactly while at least one notifier does: the count below goes up in the notifier's
// constructor and down in its destructor, and this pointer is null at zero.
TcxSystemPaletteChangedListener* gPaletteListener = nullptr;
Integer gPaletteListenerReferences = 0;

// Calls every notifier of the list that is still in it, from the last to the first.
void NotifyFromLast(const std::vector<TcxSystemPaletteChangedNotifier*>& live) {
  // Handlers may create or destroy notifiers, which changes the live list, so the loop runs over a
  // copy and looks each entry up again. With A, B, C in the list, if C's handler destroys B, the
  // calls are C, then A. A notifier added during the round waits for the next one.
  const std::vector<TcxSystemPaletteChangedNotifier*> notifiers = live;
  for (auto it = notifiers.rbegin(); it != notifiers.rend(); ++it)
    if (std::find(live.begin(), live.end(), *it) != live.end()) (*it)->NotifyPaletteChanged();
}

}  // namespace

TcxSystemPaletteChangedNotifier::TcxSystemPaletteChangedNotifier(Boolean isPrimary)
    : FIsPrimary(isPrimary) {
  // The old count is tested, so only the step from 0 to 1 creates the listener; it must exist
  // before the registration below.
  if (gPaletteListenerReferences++ == 0) gPaletteListener = new TcxSystemPaletteChangedListener;
  gPaletteListener->AddNotifier(this);
}

TcxSystemPaletteChangedNotifier::~TcxSystemPaletteChangedNotifier() {
  if (!gPaletteListener) return;
  // Leaves the lists before the count drops, since the last notifier to go frees the listener that
  // owns those lists.
  gPaletteListener->RemoveNotifier(this);
  if (--gPaletteListenerReferences == 0) FreeAndNil(gPaletteListener);
}

void TcxSystemPaletteChangedNotifier::NotifyPaletteChanged() {
  if (FOnSystemPaletteChanged) FOnSystemPaletteChanged();
}

TcxSystemPaletteChangedListener::TcxSystemPaletteChangedListener() {
  // The Office 11 resources are held for the listener's whole life, as SystemColorsChanged
  // refreshes their colours. The destructor undoes the two steps in reverse, so the window that
  // can trigger a refresh is gone before they are released.
  AcquireOffice11Resources();
  // A desktop torn down around the long-lived listener takes its window; a new one takes its place.
  AllocateListenerHWnd(FWindow, TWndMethod(this, &TcxSystemPaletteChangedListener::WndProc));
}

TcxSystemPaletteChangedListener::~TcxSystemPaletteChangedListener() {
  DeallocateListenerHWnd(FWindow);
  ReleaseOffice11Resources();
}

void TcxSystemPaletteChangedListener::AddNotifier(TcxSystemPaletteChangedNotifier* notifier) {
  // The primary flag only decides the round in which a notifier is called. Adding the same one
  // twice has no effect, so it gets one call per change.
  auto& list = notifier->IsPrimary() ? FPrimaryNotifiers : FNotifiers;
  if (std::find(list.begin(), list.end(), notifier) == list.end()) list.push_back(notifier);
}

void TcxSystemPaletteChangedListener::RemoveNotifier(TcxSystemPaletteChangedNotifier* notifier) {
  // Clears the pointer from both lists without asking which one holds it; a notifier that is in
  // neither is simply ignored.
  for (auto* list : {&FPrimaryNotifiers, &FNotifiers})
    list->erase(std::remove(list->begin(), list->end(), notifier), list->end());
}

void TcxSystemPaletteChangedListener::SystemColorsChanged() {
  // The shared colours are refreshed before anyone is told, so that handlers which read them see
  // the new values. Primary notifiers then run ahead of the rest, which include those of the look
  // and feels, as these register as non-primary.
  RefreshOffice11Colors();
  NotifyFromLast(FPrimaryNotifiers);
  NotifyFromLast(FNotifiers);
}

void TcxSystemPaletteChangedListener::WndProc(TMessage& message) {
  if (message.Msg == WM_SYSCOLORCHANGE) SystemColorsChanged();
  // Default handling runs for every message, including the colour change already dealt with above.
  message.Result = DefWindowProc(FWindow, message.Msg, message.WParam, message.LParam);
}

TcxSystemPaletteChangedListener* GetSystemPaletteChangedListener() { return gPaletteListener; }

// ==== Root ======================================================================================

namespace {

// Skins are always enabled in this system.
constexpr Boolean kSkinsEnabled = true;

// Null until first asked for, while the root is being built and after it is freed, so callers of
// GetRootLookAndFeel must test the result.
TcxLookAndFeel* gRootLookAndFeel = nullptr;
// Set while the root's own constructor runs. That constructor would otherwise ask for the root and
// start building a second one.
Boolean gCreatingRoot = false;
Boolean gRootFinalized = false;
Integer gControllerCount = 0;

// Frees the root at exit; made right after the root, so that it goes before the window system
// and drawing layer the root's palette listener stands on.
struct TRootHolder {
  ~TRootHolder() {
    // Set before the root is freed, so that a request made during or after its destruction gets
    // null instead of a new root.
    gRootFinalized = true;
    if (gRootLookAndFeel) gRootLookAndFeel->Free();
  }
};

Boolean IsController(IcxLookAndFeelChangeListener* listener) {
  TObject* object = listener->GetObject();
  return object && object->InheritsFrom(TcxLookAndFeelController::StaticClass());
}

}  // namespace

TcxLookAndFeel* GetRootLookAndFeel() {
  if (!gRootLookAndFeel && !gCreatingRoot && !gRootFinalized) {
    GetExtendedStylePainters();  // made first, so that it outlives the root at exit
    gCreatingRoot = true;
    TcxLookAndFeel* root = new TcxLookAndFeel(nullptr);
    // Marked only after construction. Until then GetEffectiveMaster still gives null, because the
    // global pointer has not been set yet.
    root->FIsRoot = true;
    gRootLookAndFeel = root;
    gCreatingRoot = false;
    static TRootHolder holder;
  }
  return gRootLookAndFeel;
}

Integer GetLookAndFeelControllerCount() { return gControllerCount; }

// ==== Look and feel =============================================================================

namespace {
const orv::EnumNames<TcxLookAndFeelKind> kKindNames("TcxLookAndFeelKind",
                                                    {"lfFlat", "lfStandard", "lfUltraFlat",
                                                     "lfOffice11"});
const orv::EnumNames<TcxLookAndFeelValue> kLookAndFeelValueNames("TcxLookAndFeelValue",
                                                      {"lfvKind", "lfvNativeStyle", "lfvSkinName"});
}  // namespace

// Each value is stored only when assigned. An explicitly empty skin name is written by
// DefineProperties, since a published string that is empty is never written.
ORV_PUBLISH(TcxLookAndFeel) {
  using T = TcxLookAndFeel;
  p.Property("AssignedValues", &T::GetAssignedValues, &T::SetAssignedValues)
      .Default(TcxLookAndFeelValues{});
  p.Property("Kind", &T::GetKind, &T::SetKind).Stored([](T* lf) { return lf->IsKindStored(); });
  p.Property("NativeStyle", &T::GetNativeStyle, &T::SetNativeStyle)
      .Stored([](T* lf) { return lf->IsNativeStyleStored(); });
  p.Property("SkinName", &T::GetSkinName, &T::SetSkinName)
      .Stored([](T* lf) { return lf->IsSkinNameStored() && !lf->GetSkinName().empty(); });
}

ORV_PUBLISH(TcxLookAndFeelController) {
  using T = TcxLookAndFeelController;
  // A controller has no assigned flags to consult, so kind and native style are compared with
  // fixed defaults instead.
  p.Property("Kind", &T::GetKind, &T::SetKind).Default(lfUltraFlat);
  p.Property("NativeStyle", &T::GetNativeStyle, &T::SetNativeStyle).Default(false);
  p.Property("SkinName", &T::GetSkinName, &T::SetSkinName)
      .Stored([](T* c) { return c->IsSkinNameStored(); });
}

// "SkinName" = '' for a skin name assigned empty, so that the form says so in words; reading it
// goes through the published property (the setter), like any other skin name.
void TcxLookAndFeel::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty(
      "SkinName", TReaderProc(this, &TcxLookAndFeel::ReadEmptySkinName),
      TWriterProc(this, &TcxLookAndFeel::WriteEmptySkinName), IsEmptySkinNameStored());
}

void TcxLookAndFeel::ReadEmptySkinName(TReader* reader) { SetSkinName(reader->ReadString()); }

void TcxLookAndFeel::WriteEmptySkinName(TWriter* writer) { writer->WriteString(FAssignedData.SkinName); }

TcxLookAndFeel::TcxLookAndFeel(TPersistent* owner) : TcxInterfacedPersistent(owner) {
  FCurrentState = FAssignedData;
  FSystemPaletteChangedNotifier = new TcxSystemPaletteChangedNotifier(false);
  FSystemPaletteChangedNotifier->SetOnSystemPaletteChanged(
      TcxSystemPaletteChangedEvent(this, &TcxLookAndFeel::HandleSystemPaletteChange));
  // The root itself skips this block, having no master to follow. Any other object starts under
  // the root and fills its cache directly; it has no listeners to notify yet.
  if (!gCreatingRoot) {
    if (TcxLookAndFeel* root = GetRootLookAndFeel()) {
      root->AddChangeListener(this);
      RefreshCurrentState();
    }
  }
  // Comes after the refresh because the choice reads the cached state and the skin painter.
  FCurrentState.Painter = GetPainterForThemeType(totButton);
}

void TcxLookAndFeel::BeforeDestruction() {
  if (TcxExtendedStylePainters* painters = GetExtendedStylePainters()) painters->RemoveListener(this);
  // Freed early so that no palette change can reach an object that is being taken apart.
  FreeAndNil(FSystemPaletteChangedNotifier);
  // The listeners fall back to their next master (the root) while this object is still whole;
  // they stay in the list meanwhile.
  FDestroying = true;
  // Iterates over a copy, and FDestroying makes both Changed and RemoveChangeListener return at
  // once, so listeners that detach themselves during the call do not disturb the list.
  const std::vector<IcxLookAndFeelChangeListener*> listeners = FChangeListeners;
  for (IcxLookAndFeelChangeListener* listener : listeners) listener->MasterDestroying(this);
  FDestroying = false;
  FChangeListeners.clear();
  if (TcxLookAndFeel* master = GetEffectiveMaster()) master->RemoveChangeListener(this);
  // Clears the global so that nobody is handed the freed root. Before program exit, the next
  // request builds a new one.
  if (FIsRoot && gRootLookAndFeel == this) gRootLookAndFeel = nullptr;
  inherited::BeforeDestruction();
}

TcxLookAndFeel::~TcxLookAndFeel() {
  // Freed without the two-step path (never done here): at least leave no dangling notifier.
  orv::Free(FSystemPaletteChangedNotifier);
}

TcxLookAndFeel* TcxLookAndFeel::GetEffectiveMaster() const {
  if (FIsRoot) return nullptr;
  // No explicit master means the root. The result can still be null when there is no root, so
  // callers fall back to the defaults.
  return FMaster ? FMaster : gRootLookAndFeel;
}

TcxLookAndFeelKind TcxLookAndFeel::GetEffectiveKind() const {
  // An assigned value hides the master's. With lfFlat assigned under an lfOffice11 master the
  // result is lfFlat; without the flag it is lfOffice11, whatever FAssignedData.Kind holds.
  if (FAssignedValues.Contains(lfvKind)) return FAssignedData.Kind;
  const TcxLookAndFeel* master = GetEffectiveMaster();
  return master ? master->GetKind() : cxDefaultLookAndFeelKind;
}

Boolean TcxLookAndFeel::GetEffectiveNativeStyle() const {
  if (FAssignedValues.Contains(lfvNativeStyle)) return FAssignedData.NativeStyle;
  const TcxLookAndFeel* master = GetEffectiveMaster();
  return master ? master->GetNativeStyle() : cxDefaultLookAndFeelNativeStyle;
}

AnsiString TcxLookAndFeel::GetEffectiveSkinName() const {
  // The flag decides, not the text: an assigned empty name is returned as it is and so switches
  // off a skin that the master uses.
  if (FAssignedValues.Contains(lfvSkinName)) return FAssignedData.SkinName;
  const TcxLookAndFeel* master = GetEffectiveMaster();
  return master ? master->GetSkinName() : AnsiString();
}

Boolean TcxLookAndFeel::FindSkinPainter(const AnsiString& name,
                                        TcxCustomLookAndFeelPainterClass& painter) const {
  TcxCustomLookAndFeelPainterClass found;
  TcxExtendedStylePainters* painters = GetExtendedStylePainters();
  // An empty name is never looked up. The result tells whether the name is known, while the
  // painter is overwritten in every case and is empty on failure.
  const Boolean result = !name.empty() && painters && painters->GetPainterByName(name, found);
  painter = result && kSkinsEnabled ? found : TcxCustomLookAndFeelPainterClass();
  return result;
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::GetEffectiveSkinPainter() const {
  TcxCustomLookAndFeelPainterClass painter;
  // An assigned name that is empty or unknown leaves the painter empty; it does not fall back to
  // the master's skin.
  if (FAssignedValues.Contains(lfvSkinName)) {
    FindSkinPainter(FAssignedData.SkinName, painter);
  } else if (const TcxLookAndFeel* master = GetEffectiveMaster()) {
    master->FindSkinPainter(master->GetSkinName(), painter);
  }
  return painter;
}

void TcxLookAndFeel::RefreshCurrentState() {
  FCurrentState.Kind = GetEffectiveKind();
  FCurrentState.NativeStyle = GetEffectiveNativeStyle();
  FCurrentState.SkinName = GetEffectiveSkinName();
  FCurrentState.SkinsEnabled = kSkinsEnabled;
  // Native style suppresses the skin painter altogether. The cached Painter is not updated here,
  // so callers choose it afterwards from the refreshed fields.
  FSkinPainter = FCurrentState.NativeStyle ? TcxCustomLookAndFeelPainterClass()
                                           : GetEffectiveSkinPainter();
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::GetPainterForThemeTypes(
    TdxThemedObjectKinds kinds) const {
  // The order sets the priority: native theme, then skin, then kind. With native style on but no
  // active visual style for these kinds, the skin painter is empty after a refresh, so the kind
  // decides.
  if (FCurrentState.NativeStyle && IsVisualStyleActive(kinds))
    return TcxWinXPLookAndFeelPainter::Class();
  if (FSkinPainter) return FSkinPainter;
  switch (FCurrentState.Kind) {
    case lfFlat: return TcxFlatLookAndFeelPainter::Class();
    case lfStandard: return TcxStandardLookAndFeelPainter::Class();
    case lfOffice11: return TcxOffice11LookAndFeelPainter::Class();
    default: return TcxUltraFlatLookAndFeelPainter::Class();
  }
}

void TcxLookAndFeel::SetPainter(TcxCustomLookAndFeelPainterClass value) {
  if (FPainter == value) return;
  FPainter = value;
}

void TcxLookAndFeel::Changed(TcxLookAndFeelValues changedValues) {
  if (FDestroying) return;
  // An empty set ends the notice here, unless the cached SkinsEnabled has not yet been brought up
  // to date.
  if (changedValues.Empty() && FCurrentState.SkinsEnabled == kSkinsEnabled) return;
  // State and painter are renewed before any listener is called, because listeners work out their
  // own values from this object.
  RefreshCurrentState();
  FCurrentState.Painter = GetPainterForThemeType(totButton);
  if (TcxExtendedStylePainters* painters = GetExtendedStylePainters()) {
    // Listens to the painter collection only while a skin is in use.
    if (FSkinPainter)
      painters->AddListener(this);
    else
      painters->RemoveListener(this);
  }
  // A listener that leaves the list during its notice does not make the next one skipped.
  std::size_t i = 0;
  // The index moves on only if the list kept its size. With A, B, C, if A removes itself at index
  // 0, B slides into index 0 and is called next.
  while (i < FChangeListeners.size()) {
    const std::size_t count = FChangeListeners.size();
    FChangeListeners[i]->MasterChanged(this, changedValues);
    if (FChangeListeners.size() == count) ++i;
  }
  if (FOnChanged) FOnChanged(this, changedValues);
}

void TcxLookAndFeel::HandleMasterChanged(TcxLookAndFeel* sender,
                                         TcxLookAndFeelValues changedValues) {
  // Drops the values assigned here, since the master no longer affects them. If the master changes
  // kind and native style and this object assigns the kind, only native style goes on; if nothing
  // is left, the notice normally stops here.
  Changed(changedValues - FAssignedValues);
}

// The native style value itself need not have changed. Naming it gives Changed a non-empty set,
// which forces a new painter choice and a notice to the listeners.
void TcxLookAndFeel::HandleSystemPaletteChange() { Changed({lfvNativeStyle}); }

void TcxLookAndFeel::SetKind(TcxLookAndFeelKind value) {
  // The cached value is the one in force before the assignment. Assigning what is already
  // inherited therefore sends no notice, yet it pins the value: with lfFlat inherited, setting
  // lfFlat means later kind changes of the master are ignored.
  const TcxLookAndFeelKind previous = FCurrentState.Kind;
  FAssignedValues += TcxLookAndFeelValues{lfvKind};
  FAssignedData.Kind = value;
  if (GetEffectiveKind() != previous) Changed({lfvKind});
}

void TcxLookAndFeel::SetNativeStyle(Boolean value) {
  const Boolean previous = FCurrentState.NativeStyle;
  FAssignedValues += TcxLookAndFeelValues{lfvNativeStyle};
  FAssignedData.NativeStyle = value;
  if (GetEffectiveNativeStyle() != previous) Changed({lfvNativeStyle});
}

void TcxLookAndFeel::SetSkinName(const AnsiString& value) {
  const AnsiString previous = FCurrentState.SkinName;
  FAssignedValues += TcxLookAndFeelValues{lfvSkinName};
  FAssignedData.SkinName = value;
  if (GetEffectiveSkinName() != previous) Changed({lfvSkinName});
}

// Must be called before flags, data or master are altered; CheckChanges then compares against this
// snapshot and sends one notice for all the differences.
void TcxLookAndFeel::SaveState() { FPreviousState = FCurrentState; }

void TcxLookAndFeel::CheckChanges() {
  TcxLookAndFeelValues changed;
  // Asks for the effective values rather than FCurrentState, which stays old until Changed
  // refreshes it.
  if (GetEffectiveKind() != FPreviousState.Kind) changed += TcxLookAndFeelValues{lfvKind};
  if (GetEffectiveNativeStyle() != FPreviousState.NativeStyle)
    changed += TcxLookAndFeelValues{lfvNativeStyle};
  if (GetEffectiveSkinName() != FPreviousState.SkinName) changed += TcxLookAndFeelValues{lfvSkinName};
  Changed(changed);
}

void TcxLookAndFeel::SetAssignedValues(TcxLookAndFeelValues value) {
  if (value == FAssignedValues) return;
  SaveState();
  // Only the flags change; the data behind them stays. Clearing lfvKind after assigning lfFlat
  // brings back the master's kind, and setting the flag again restores lfFlat.
  FAssignedValues = value;
  CheckChanges();
}

void TcxLookAndFeel::SetMaster(TcxLookAndFeel* value) {
  if (FIsRoot || value == this || value == GetEffectiveMaster()) return;
  // A master whose chain of masters leads back here would pass every change round forever.
  for (const TcxLookAndFeel* m = value; m; m = m->FMaster)
    if (m == this) return;
  SaveState();
  // The old master has to be left before FMaster is overwritten, because GetEffectiveMaster
  // derives it from that field. After the assignment the same call gives the new one, which is the
  // root when value is null.
  if (TcxLookAndFeel* master = GetEffectiveMaster()) master->RemoveChangeListener(this);
  FMaster = value;
  if (TcxLookAndFeel* master = GetEffectiveMaster()) master->AddChangeListener(this);
  CheckChanges();
}

void TcxLookAndFeel::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TcxLookAndFeel*>(source);
  if (!other) {
    inherited::Assign(source);
    return;
  }
  SaveState();
  // The data is copied along with the flags, so values the source holds but does not currently
  // assign come over too.
  FAssignedData.Kind = other->FAssignedData.Kind;
  FAssignedData.NativeStyle = other->FAssignedData.NativeStyle;
  FAssignedData.SkinName = other->FAssignedData.SkinName;
  FAssignedValues = other->FAssignedValues;
  TcxLookAndFeel* master = other->GetEffectiveMaster();
  // Applies the same conditions as SetMaster, but a refused master skips only the relinking; the
  // copied values stand and are still reported by CheckChanges.
  Boolean masterAcceptable = !FIsRoot && master != this && master != GetEffectiveMaster();
  for (const TcxLookAndFeel* m = master; m && masterAcceptable; m = m->FMaster)
    if (m == this) masterAcceptable = false;
  if (masterAcceptable) {
    if (TcxLookAndFeel* old = GetEffectiveMaster()) old->RemoveChangeListener(this);
    FMaster = master;
    if (TcxLookAndFeel* now = GetEffectiveMaster()) now->AddChangeListener(this);
  }
  CheckChanges();
}

void TcxLookAndFeel::AssignStyleId(Integer styleId) {
  // Native style is settled first. For the themed id the kind is left untouched, so it is still
  // there when native style is switched off again.
  SetNativeStyle(styleId == cxPainterStyleThemed);
  if (!GetNativeStyle()) SetKind(LookAndFeelStyleToKind(styleId));
}

void TcxLookAndFeel::AddChangeListener(TObject* listener) {
  auto* intf = Supports<IcxLookAndFeelChangeListener>(listener);
  if (!intf) return;
  const Boolean controller = IsController(intf);
  // Only the root accepts controllers; elsewhere they are silently ignored, as are objects without
  // the listener interface.
  if (controller && !FIsRoot) return;
  // A repeated registration must stop here, or the listener would be told twice and a controller
  // counted twice.
  if (std::find(FChangeListeners.begin(), FChangeListeners.end(), intf) != FChangeListeners.end())
    return;
  FChangeListeners.push_back(intf);
  if (controller) ++gControllerCount;
}

void TcxLookAndFeel::RemoveChangeListener(TObject* listener) {
  if (FDestroying) return;
  auto* intf = Supports<IcxLookAndFeelChangeListener>(listener);
  const auto found = std::find(FChangeListeners.begin(), FChangeListeners.end(), intf);
  if (!intf || found == FChangeListeners.end()) return;
  FChangeListeners.erase(found);
  // The count is touched only for a controller leaving the root. With two controllers, removing
  // one leaves 1 and the root keeps its values; removing the second reaches 0 and triggers the
  // reset.
  if (FIsRoot && IsController(intf) && --gControllerCount == 0) ResetAssignedValues();
}

// ==== Controller ================================================================================

TcxLookAndFeelController::TcxLookAndFeelController(TComponent* owner) : TComponent(owner) {
  if (TcxLookAndFeel* root = GetRootLookAndFeel()) root->AddChangeListener(this);
}

void TcxLookAndFeelController::BeforeDestruction() {
  // Done here rather than in a destructor, because removal needs the object's interface and class,
  // which are still complete at this point.
  if (TcxLookAndFeel* root = GetRootLookAndFeel()) root->RemoveChangeListener(this);
  inherited::BeforeDestruction();
}

TcxLookAndFeelKind TcxLookAndFeelController::GetKind() const {
  // Reads straight from the root, so several controllers always show the same settings, and the
  // defaults stand in when no root is available.
  const TcxLookAndFeel* root = GetRootLookAndFeel();
  return root ? root->GetKind() : cxDefaultLookAndFeelKind;
}

void TcxLookAndFeelController::SetKind(TcxLookAndFeelKind value) {
  // Marks the kind as assigned on the root, from where it reaches the look and feels that do not
  // assign their own.
  if (TcxLookAndFeel* root = GetRootLookAndFeel()) root->SetKind(value);
}

Boolean TcxLookAndFeelController::GetNativeStyle() const {
  const TcxLookAndFeel* root = GetRootLookAndFeel();
  return root ? root->GetNativeStyle() : cxDefaultLookAndFeelNativeStyle;
}

void TcxLookAndFeelController::SetNativeStyle(Boolean value) {
  if (TcxLookAndFeel* root = GetRootLookAndFeel()) root->SetNativeStyle(value);
}

AnsiString TcxLookAndFeelController::GetSkinName() const {
  const TcxLookAndFeel* root = GetRootLookAndFeel();
  return root ? root->GetSkinName() : AnsiString();
}

void TcxLookAndFeelController::SetSkinName(const AnsiString& value) {
  if (TcxLookAndFeel* root = GetRootLookAndFeel()) root->SetSkinName(value);
}

// ==== Skinnable classes =======================================================================

namespace {
std::vector<TClass>& SkinnableClasses() {
  // Created on first use, so classes can be registered during static initialisation in any order.
  static std::vector<TClass> classes;
  return classes;
}
}  // namespace

void RegisterSkinnableClass(TClass componentClass) {
  auto& classes = SkinnableClasses();
  // Null and already registered classes are ignored.
  if (componentClass && std::find(classes.begin(), classes.end(), componentClass) == classes.end())
    classes.push_back(componentClass);
}

Boolean IsSkinnableClass(TClass componentClass) {
  const auto& classes = SkinnableClasses();
  // Walks up the ancestors, so registering a base class covers its descendants as well. A null
  // class skips the loop and gives false.
  for (TClass c = componentClass; c; c = c->ClassParent())
    if (std::find(classes.begin(), classes.end(), c) != classes.end()) return true;
  return false;
}
