/*
 * Resolves the look of edit-like controls from layered styles and keeps a frame, an inner control
 * and own scroll bars in step with it. A style value is looked up in the style itself, then along
 * its chain of style controllers, then in defaults that state styles take from the normal style.
 * Changes are batched by update locks and travel from controller to listening style to container.
 * The container then recomputes its view info, and placement, colours, window region and painting
 * read that result, so the computation must come first. The inner list box reports keys, mouse and
 * focus to its container and mirrors its native scroll bars.
 */
#include "components/foundation/cxContainer.h"

#include <algorithm>

#include "components/foundation/cxGeometry.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Forms.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

// Null means that there is no default. Styles pick the pointer up when SetStyleController(nullptr)
// runs, which the root style's constructor does, so assigning it later relinks nobody. A style
// still linked to an earlier default would then report that controller from GetStyleController as
// if it had been chosen explicitly. The controller's BeforeDestruction clears the pointer when it
// is the default itself.
TcxStyleController* GlobalDefaultStyleController = nullptr;

namespace {

// The order has to match TcxContainerStyleValue, because GetValueName uses the enum value as the
// index and IsValueStored passes a value straight in. csvFont is the fifth value, index 4, and so
// yields "Font". The texts equal the published property names, which is how FindValueIndex maps a
// property name back to its value.
const char* const kValueNames[] = {"BorderColor", "BorderStyle", "Color",     "Edges",
                                   "Font",        "HotTrack",    "Shadow",    "TextColor",
                                   "TextStyle",   "TransparentBorder"};

// Controllers may follow controllers; a chain longer than this is a loop that slipped past the
// link check (it cannot be made through SetStyleController) and ends the search.
constexpr int kMaxControllerDepth = 64;

// The state styles' border style derived from the parent's: the focused and hot rows.
TcxContainerBorderStyle HotBorderStyle(TcxContainerBorderStyle parent) {
  // The result is never narrower than the parent's border: by GetContainerBorderWidth, none goes
  // from 0 to 2 and single from 1 to 2, while the others keep their width. cbsThick, cbs3D,
  // cbsUltraFlat and cbsOffice11 map to themselves; for the last two, the state shows in the
  // colour chosen by TcxContainer::GetBorderColor.
  switch (parent) {
    case cbsNone: return cbsFlat;
    case cbsSingle: return cbsThick;
    case cbsThick: return cbsThick;
    case cbsFlat: return cbs3D;
    case cbs3D: return cbs3D;
    case cbsUltraFlat: return cbsUltraFlat;
    case cbsOffice11: return cbsOffice11;
  }
  // Reached for a number outside the enumeration, which then passes through unchanged.
  return parent;
}

const orv::EnumNames<TcxContainerBorderStyle> kBorderStyleNames(
    "TcxContainerBorderStyle",
    {"cbsNone", "cbsSingle", "cbsThick", "cbsFlat", "cbs3D", "cbsUltraFlat", "cbsOffice11"});
// The sides of a style's Edges, read and written by name.
const orv::EnumNames<TcxBorder> kBorderNames("TcxBorder", {"bLeft", "bTop", "bRight", "bBottom"});
const orv::EnumNames<TcxContainerStyleValue> kStyleValueNames(
    "TcxContainerStyleValue",
    {"csvBorderColor", "csvBorderStyle", "csvColor", "csvEdges", "csvFont", "csvHotTrack",
     "csvShadow", "csvTextColor", "csvTextStyle", "csvTransparentBorder"});

}  // namespace

// ==== Container style =========================================================================

namespace {
// Container styles carry the skinning mark from the start.
[[maybe_unused]] const Boolean kContainerStyleSkinnable =
    (RegisterSkinnableClass(TcxContainerStyle::StaticClass()), true);
}  // namespace

ORV_PUBLISH(TcxContainerStyle) {
  using T = TcxContainerStyle;
  // Builds one predicate for one value. The value is captured by copy, since the predicate is kept
  // by the property and runs long after this function has returned, with whichever style is being
  // written.
  auto stored = [](TcxContainerStyleValue v) {
    return [v](T* s) { return s->IsValueStored(v); };
  };
  // The set itself is left out of form descriptions. Reading a stored value back runs its setter,
  // and the setter marks the value assigned again, so the set rebuilds itself.
  p.Property("AssignedValues", &T::GetAssignedValues, &T::SetAssignedValues)
      .Stored([](T*) { return false; });
  p.Property("BorderColor", &T::GetBorderColor, &T::SetBorderColor)
      .Kind("TColor")
      .Stored(stored(csvBorderColor));
  p.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Stored(stored(csvBorderStyle));
  p.Property("Color", &T::GetColor, &T::SetColor)
      .Kind("TColor")
      .Stored(stored(csvColor));
  p.Property("Edges", &T::GetEdges, &T::SetEdges).Stored(stored(csvEdges));
  p.Property("Font", &T::GetFont, &T::SetFont).Stored(stored(csvFont));
  p.Property("HotTrack", &T::GetHotTrack, &T::SetHotTrack).Stored(stored(csvHotTrack));
  // Every style writes the look and feel it reads (a state style's is the normal style's), so
  // that each style of a form description names its look.
  p.Property("LookAndFeel", &T::GetLookAndFeel, &T::SetLookAndFeel);
  p.Property("Shadow", &T::GetShadow, &T::SetShadow).Stored(stored(csvShadow));
  p.Property("StyleController", &T::GetStyleController, &T::SetStyleController)
      .Stored([](T* s) { return s->IsStyleControllerStored(); });
  p.Property("TextColor", &T::GetTextColor, &T::SetTextColor)
      .Kind("TColor")
      .Stored(stored(csvTextColor));
  p.Property("TextStyle", &T::GetTextStyle, &T::SetTextStyle).Stored(stored(csvTextStyle));
  p.Property("TransparentBorder", &T::GetTransparentBorder, &T::SetTransparentBorder)
      .Stored(stored(csvTransparentBorder));
}

// FContainer stays null when the owner is a style controller, and the colour, storage and reset
// code branches on that. The normal style drops a parent passed to it, while the state styles keep
// theirs and fall back on it for defaults. A direct-access style reads its own fields instead of
// searching controllers.
TcxContainerStyle::TcxContainerStyle(TPersistent* owner, Boolean directAccess,
                                     TcxContainerStyle* parentStyle, Integer state)
    : TcxInterfacedPersistent(owner),
      FOwner(owner),
      FContainer(dynamic_cast<TcxContainer*>(owner)),
      FState(state),
      FParentStyle(state != csNormalStyle ? parentStyle : nullptr),
      FDirectAccessMode(directAccess) {
  // In direct-access mode the colour, font, text colour and text style are read straight from the
  // fields, so they count as assigned from the start.
  if (directAccess) FAssignedValues = {csvColor, csvFont, csvTextColor, csvTextStyle};
  // State styles have no font of their own and read the root's. A direct-access root borrows one
  // through SetFont. FOwnsFont records the difference for the destructor, which must not free a
  // borrowed font.
  if (IsRootStyle() && !directAccess) {
    FFont = new TFont;
    FOwnsFont = true;
    FFont->SetOnChange(TNotifyEvent(this, &TcxContainerStyle::HandleFontChange));
  }
  FVisibleFont = new TFont;
  if (IsRootStyle()) {
    // The look and feel has to exist before the controller is linked below, since AddStyleListener
    // sets its master at once. The same holds for FFont, which the link refreshes from the
    // controller.
    FLookAndFeel = new TcxLookAndFeel(this);
    FLookAndFeel->SetOnChanged(TcxLookAndFeelChangedEvent(this, &TcxContainerStyle::LookAndFeelChanged));
    SetStyleController(nullptr);  // links the default controller
  }
}

// The flag goes up first: RemoveStyleListener then leaves the look and feel's master alone, and
// CheckChanges reports nothing to the owner. State styles were not registered with the controller,
// so the root alone takes itself off the listener list.
void TcxContainerStyle::BeforeDestruction() {
  FDestroying = true;
  if (IsRootStyle() && FStyleController) FStyleController->RemoveStyleListener(this);
  FStyleController = nullptr;
  inherited::BeforeDestruction();
}

TcxContainerStyle::~TcxContainerStyle() {
  orv::Free(FLookAndFeel);
  orv::Free(FVisibleFont);
  if (FOwnsFont) orv::Free(FFont);
}

// ---- Resolution --------------------------------------------------------------------------------

TcxContainerStyle* TcxContainerStyle::ControllerStyle(Integer state) const {
  // Gives the controller's style for the same state, not its normal style. The controller comes
  // from the root, so the state styles of one set follow one controller. Null means that the
  // search ends here: there is no controller, or it is being destroyed.
  TcxStyleController* controller = GetEffectiveStyleController();
  if (!controller || controller->IsDestroying()) return nullptr;
  return controller->GetStyles()->GetStyleByState(state);
}

// The walk keeps to one state. A hot style without a border colour asks its controller's hot
// style, then the hot style of that controller's controller, and so on. Null does not mean an
// error: the getters then call the matching GetDefault method, and that is where a state style
// turns to the normal style of its own set.
const TcxContainerStyle* TcxContainerStyle::FindValueSource(TcxContainerStyleValue value) const {
  const TcxContainerStyle* style = Holder(value);
  for (int depth = 0; style && depth < kMaxControllerDepth; ++depth) {
    if (style->FAssignedValues.Contains(value)) return style;
    style = style->ControllerStyle(style->FState);
  }
  return nullptr;
}

// True also when a controller supplies the value, unlike a look into FAssignedValues, which tells
// what this style holds itself. Code that decides whether something should be written or scaled
// here needs the latter; code that decides whether a skin or a parent may override needs this one.
// The ten values have the indexes 0 to 9.
Boolean TcxContainerStyle::IsValueAssigned(Integer index) const {
  if (index < 0 || index >= 10) return false;
  return FindValueSource(TcxContainerStyleValue(index)) != nullptr;
}

// The pattern of the getters: direct-access answer, then the found source's field, then the
// default. For a focused style with nothing assigned anywhere, the default asks the normal style's
// GetBorderColor, which searches its own chain and ends at clWindowFrame.
TColor TcxContainerStyle::GetBorderColor() const {
  if (FDirectAccessMode) return clDefault;
  const TcxContainerStyle* s = FindValueSource(csvBorderColor);
  return s ? s->FBorderColor : GetDefaultBorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::GetBorderStyle() const {
  if (FDirectAccessMode)
    return FAssignedValues.Contains(csvBorderStyle) ? FBorderStyle : GetDefaultBorderStyle();
  const TcxContainerStyle* s = FindValueSource(csvBorderStyle);
  return s ? s->FBorderStyle : GetDefaultBorderStyle();
}

// A root style under a container with ParentColor on answers with the parent's colour even when
// csvColor is assigned. GetVisibleColor ranks the two the other way round, so the two methods
// cannot replace each other.
TColor TcxContainerStyle::GetColor() const {
  if (FDirectAccessMode) return FColor;
  if (IsRootStyle() && FContainer && FContainer->GetParentColor() && FContainer->GetParent())
    return FContainer->GetParent()->GetColor();
  const TcxContainerStyle* s = FindValueSource(csvColor);
  return s ? s->FColor : GetDefaultColor();
}

// An assigned colour, own or from a controller, comes before the parent's colour here.
// ContainerStyleChanged uses this to set the control's colour, which is how a controller's colour
// wins over ParentColor. An in-place container does not take the parent's colour from here.
TColor TcxContainerStyle::GetVisibleColor() const {
  if (FDirectAccessMode) return FColor;
  if (const TcxContainerStyle* s = FindValueSource(csvColor)) return s->FColor;
  if (IsRootStyle() && FContainer && !FContainer->IsInplace() && FContainer->GetParentColor() &&
      FContainer->GetParent())
    return FContainer->GetParent()->GetColor();
  return GetDefaultColor();
}

TcxBorders TcxContainerStyle::GetEdges() const {
  if (FDirectAccessMode) return {};
  const TcxContainerStyle* s = FindValueSource(csvEdges);
  return s ? s->FEdges : GetRootStyle()->GetDefaultEdges();
}

// No search is needed for the font: RefreshFont has already copied the controller's font into the
// root's. For a direct-access root this is the lent pointer, null until one is set.
TFont* TcxContainerStyle::GetFont() const { return GetRootStyle()->FFont; }

// Hot tracking is held by the root, so a state style reads the root's flag. In direct-access mode
// the controllers are not asked: an unassigned flag goes straight to the default.
Boolean TcxContainerStyle::GetHotTrack() const {
  const TcxContainerStyle* root = GetRootStyle();
  if (FDirectAccessMode)
    return root->FAssignedValues.Contains(csvHotTrack) ? root->FHotTrack : root->GetDefaultHotTrack();
  const TcxContainerStyle* s = FindValueSource(csvHotTrack);
  return s ? s->FHotTrack : root->GetDefaultHotTrack();
}

Boolean TcxContainerStyle::GetShadow() const {
  if (FDirectAccessMode) return false;
  const TcxContainerStyle* s = FindValueSource(csvShadow);
  return s ? s->FShadow : GetRootStyle()->GetDefaultShadow();
}

TColor TcxContainerStyle::GetTextColor() const {
  if (FDirectAccessMode) return FTextColor;
  const TcxContainerStyle* s = FindValueSource(csvTextColor);
  return s ? s->FTextColor : GetDefaultTextColor();
}

TFontStyles TcxContainerStyle::GetTextStyle() const {
  if (FDirectAccessMode) return FTextStyle;
  const TcxContainerStyle* s = FindValueSource(csvTextStyle);
  return s ? s->FTextStyle : GetDefaultTextStyle();
}

Boolean TcxContainerStyle::GetTransparentBorder() const {
  if (FDirectAccessMode) return true;
  const TcxContainerStyle* s = FindValueSource(csvTransparentBorder);
  return s ? s->FTransparentBorder : GetRootStyle()->GetDefaultTransparentBorder();
}

// ---- Defaults ----------------------------------------------------------------------------------

TColor TcxContainerStyle::GetDefaultBorderColor() const {
  // A disabled style stops here instead of asking its parent, so a border colour set on the normal
  // style does not carry over to it. GetDefaultTextColor does the same for the text.
  if (FState == csDisabledStyle) return clBtnShadow;
  return IsRootStyle() ? clWindowFrame : FParentStyle->GetBorderColor();
}

// Worked through with the flat look and hot tracking on: the normal style gives cbsFlat, and the
// focused and hot ones give HotBorderStyle(cbsFlat), which is cbs3D. With hot tracking off they
// give cbsFlat as well. The parent's border is its resolved one, so a border assigned to the
// normal style or its controller is what gets raised.
TcxContainerBorderStyle TcxContainerStyle::GetDefaultBorderStyle() const {
  if (IsRootStyle()) {
    switch (GetLookAndFeel()->GetKind()) {
      case lfFlat: return cbsFlat;
      case lfStandard: return cbs3D;
      case lfUltraFlat: return cbsUltraFlat;
      case lfOffice11: return cbsOffice11;
    }
    return cbs3D;
  }
  const TcxContainerBorderStyle parent = FParentStyle->GetBorderStyle();
  // The disabled row keeps the parent's border; the focused and hot rows raise it.
  if (GetHotTrack() && (FState == csFocusedStyle || FState == csHotStyle)) return HotBorderStyle(parent);
  return parent;
}

// A controller's normal style has no container and defaults to clBtnFace, as does a container that
// takes its parent's colour by default; other containers start from clWindow. Those others also
// turn clBtnFace when disabled. The remaining cases follow the normal style's resolved colour.
TColor TcxContainerStyle::GetDefaultColor() const {
  const Boolean parentColorByDefault = FContainer && FContainer->UsesParentColorByDefault();
  if (IsRootStyle()) return !FContainer || parentColorByDefault ? clBtnFace : clWindow;
  if (FState == csDisabledStyle && FContainer && !parentColorByDefault) return clBtnFace;
  return FParentStyle->GetColor();
}

TColor TcxContainerStyle::GetDefaultTextColor() const {
  if (FState == csDisabledStyle) return clBtnShadow;
  if (IsRootStyle()) return FFont ? FFont->GetColor() : clWindowText;
  return FParentStyle->GetTextColor();
}

TFontStyles TcxContainerStyle::GetDefaultTextStyle() const {
  if (IsRootStyle()) return FFont ? FFont->GetStyle() : TFontStyles{};
  return FParentStyle->GetTextStyle();
}

// A default controller that is being destroyed counts as none, so styles losing their controller
// during its teardown are not linked to it again.
TcxStyleController* TcxContainerStyle::GetDefaultController() const {
  TcxStyleController* controller = GlobalDefaultStyleController;
  return controller && !controller->IsDestroying() ? controller : nullptr;
}

// ---- Setters -----------------------------------------------------------------------------------

void TcxContainerStyle::MarkAssigned(TcxContainerStyleValue value) {
  // Setters store the field before calling this. Without an update lock StyleChanged reports at
  // once, and the owner reads the new value during that call.
  FAssignedValues.Include(value);
  StyleChanged();
}

void TcxContainerStyle::SetBorderColor(TColor value) {
  // Equality alone is not enough to leave early. Setting a value that happens to equal the default
  // still has to mark it assigned, because from then on it holds against later changes of the
  // controller or the look.
  if (FAssignedValues.Contains(csvBorderColor) && FBorderColor == value) return;
  FBorderColor = value;
  MarkAssigned(csvBorderColor);
}

void TcxContainerStyle::SetBorderStyle(TcxContainerBorderStyle value) {
  if (FAssignedValues.Contains(csvBorderStyle) && FBorderStyle == value) return;
  FBorderStyle = value;
  MarkAssigned(csvBorderStyle);
}

void TcxContainerStyle::SetColor(TColor value) {
  if (FAssignedValues.Contains(csvColor) && FColor == value) return;
  FColor = value;
  MarkAssigned(csvColor);
}

void TcxContainerStyle::SetEdges(TcxBorders value) {
  // Edges, hot tracking, shadow and transparent border exist once per set. A state style passes
  // the write on to the root, and the root also gets the assigned mark and sends the notification.
  TcxContainerStyle* root = GetRootStyle();
  if (root->FAssignedValues.Contains(csvEdges) && root->FEdges == value) return;
  root->FEdges = value;
  root->MarkAssigned(csvEdges);
}

void TcxContainerStyle::SetHotTrack(Boolean value) {
  TcxContainerStyle* root = GetRootStyle();
  if (root->FAssignedValues.Contains(csvHotTrack) && root->FHotTrack == value) return;
  root->FHotTrack = value;
  root->MarkAssigned(csvHotTrack);
}

void TcxContainerStyle::SetShadow(Boolean value) {
  TcxContainerStyle* root = GetRootStyle();
  if (root->FAssignedValues.Contains(csvShadow) && root->FShadow == value) return;
  root->FShadow = value;
  root->MarkAssigned(csvShadow);
}

void TcxContainerStyle::SetTransparentBorder(Boolean value) {
  TcxContainerStyle* root = GetRootStyle();
  if (root->FAssignedValues.Contains(csvTransparentBorder) && root->FTransparentBorder == value) return;
  root->FTransparentBorder = value;
  root->MarkAssigned(csvTransparentBorder);
}

void TcxContainerStyle::SetTextColor(TColor value) {
  if (FAssignedValues.Contains(csvTextColor) && GetTextColor() == value) return;
  FTextColor = value;
  MarkAssigned(csvTextColor);
}

void TcxContainerStyle::SetTextStyle(TFontStyles value) {
  if (FAssignedValues.Contains(csvTextStyle) && GetTextStyle() == value) return;
  FTextStyle = value;
  MarkAssigned(csvTextStyle);
}

void TcxContainerStyle::SetFont(TFont* value) {
  TcxContainerStyle* root = GetRootStyle();
  if (root->FDirectAccessMode) {
    // The in-place painter lends its font; nothing is copied.
    root->FFont = value;
    root->MarkAssigned(csvFont);
    return;
  }
  if (!value || !root->FFont) return;
  // The copy reports itself through HandleFontChange, which marks Font assigned.
  root->LockUpdate();
  // Under the lock, the font's own change event and the StyleChanged below end in a single report
  // at UnlockUpdate. The mark is set explicitly because HandleFontChange leaves it out while
  // FFontAssignLock is held.
  root->FFont->Assign(value);
  root->FAssignedValues.Include(csvFont);
  root->StyleChanged();
  root->UnlockUpdate();
}

// Values other than the font are resolved when read, so changing the set takes effect by itself.
// The font is a copy: once csvFont leaves the set, RefreshFont must fetch the controller's font or
// the old one would stay.
void TcxContainerStyle::SetAssignedValues(TcxContainerStyleValues value) {
  if (FAssignedValues == value) return;
  LockUpdate();
  FAssignedValues = value;
  if (IsRootStyle()) RefreshFont();
  StyleChanged();
  UnlockUpdate();
}

TcxLookAndFeel* TcxContainerStyle::GetLookAndFeel() const { return GetRootStyle()->FLookAndFeel; }

void TcxContainerStyle::SetLookAndFeel(TcxLookAndFeel* value) {
  if (value) GetLookAndFeel()->Assign(value);
}

// Returns this style's single FVisibleFont, overwritten by the next call, so a caller that needs
// the font later must copy it. Colour and style are put on after the copy, because a state may
// override them while name and size come from the root's font.
TFont* TcxContainerStyle::GetDisplayFont() {
  if (TFont* font = GetFont()) FVisibleFont->Assign(font);
  FVisibleFont->SetColor(GetTextColor());
  FVisibleFont->SetStyle(GetTextStyle());
  return FVisibleFont;
}

// ---- Change notification -----------------------------------------------------------------------

void TcxContainerStyle::LockUpdate() { ++FUpdateCount; }

// Locks nest and the last release reports. LinkController takes the count to 1 and
// StyleControllerChanged to 2; its release back to 1 stays silent, and the outer one sends one
// change. A surplus unlock is ignored, so the count cannot drop below zero.
void TcxContainerStyle::UnlockUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  CheckChanges();
}

void TcxContainerStyle::CheckChanges() {
  if (!FModified || FUpdateCount != 0) return;
  // Cleared before the call, so that a change made by the handler sets the flag again and is
  // reported in turn instead of being wiped out afterwards. While the style is being destroyed, or
  // in direct-access mode, the pending change is dropped.
  FModified = false;
  if (!FDestroying && !FDirectAccessMode && FOnChanged) FOnChanged(this);
}

void TcxContainerStyle::StyleChanged() {
  FModified = true;
  CheckChanges();
}

void TcxContainerStyle::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { StyleChanged(); }

void TcxContainerStyle::HandleFontChange(TObject*) {
  // FFontAssignLock tells the style's own copying from an edit made to the font from outside. A
  // font that RefreshFont brings in from a controller must not count as assigned, or the style
  // would stop following that controller.
  if (FFontAssignLock == 0) FAssignedValues.Include(csvFont);
  StyleChanged();
}

void TcxContainerStyle::RefreshFont() {
  TcxContainerStyle* root = GetRootStyle();
  if (root != this) {
    root->RefreshFont();
    return;
  }
  // An assigned font is the style's own and stays. A borrowed font is not written to, since it
  // belongs to the lender.
  if (FDirectAccessMode || !FFont || FAssignedValues.Contains(csvFont)) return;
  ++FFontAssignLock;
  const TcxContainerStyle* source = nullptr;
  if (TcxContainerStyle* controllerStyle = ControllerStyle(csNormalStyle))
    source = controllerStyle->FindValueSource(csvFont);
  // The search starts at the controller's normal style and follows further controllers until one
  // has the font assigned. Without one, the font returns to the defaults, except in a container
  // with ParentFont on, whose font comes from the parent and is left as it is.
  if (source && source->GetFont()) {
    FFont->Assign(source->GetFont());
  } else if (!FContainer || !FContainer->GetParentFont()) {
    TFont defaults;
    FFont->Assign(&defaults);
  }
  --FFontAssignLock;
}

// ---- Style controller link ---------------------------------------------------------------------

TcxStyleController* TcxContainerStyle::GetEffectiveStyleController() const {
  return GetRootStyle()->FStyleController;
}

// The default controller is reported as null, meaning that no controller was chosen. Assign relies
// on this: a style copied from one that follows the default gets null and links the default
// itself.
TcxStyleController* TcxContainerStyle::GetStyleController() const {
  TcxStyleController* controller = GetEffectiveStyleController();
  return controller == GetDefaultController() ? nullptr : controller;
}

void TcxContainerStyle::SetStyleController(TcxStyleController* value) {
  TcxContainerStyle* root = GetRootStyle();
  if (root != this) {
    root->SetStyleController(value);
    return;
  }
  TcxStyleController* defaultController = GetDefaultController();
  // The default controller's own styles follow nobody.
  if (defaultController && FOwner == defaultController) return;
  // From here on null stands for the default controller, so a style can be without a controller
  // when there is no default. A controller being destroyed is refused, and the existing link
  // stays.
  if (!value) value = defaultController;
  if (value && value->IsDestroying()) return;
  // Refuse a controller whose chain of styles leads back here.
  TcxStyleController* c = value;
  // Suppose controller A's normal style follows B, and B's normal style is now told to follow A.
  // The walk starts at A, whose style is not this one, moves on to B, finds this style there and
  // refuses. A link that closed the loop would send value searches and change notifications round
  // in circles.
  for (int depth = 0; c && depth < kMaxControllerDepth; ++depth) {
    TcxContainerStyle* style = c->GetStyles()->GetNormalStyle();
    if (style == this) return;
    c = style->FStyleController;
  }
  LinkController(value);
}

void TcxContainerStyle::LinkController(TcxStyleController* value) {
  if (value == FStyleController) return;
  // Moving the look-and-feel master and refreshing the font are one change.
  LockUpdate();
  // The old controller has to let go before the new one is told. RemoveStyleListener sets the look
  // and feel's master to null and AddStyleListener sets it to the new controller's; in the reverse
  // order the style would end up without a master.
  if (FStyleController) FStyleController->RemoveStyleListener(this);
  FStyleController = value;
  if (FStyleController) FStyleController->AddStyleListener(this);
  StyleControllerChanged();
  UnlockUpdate();
}

// The font is the one value that has to be fetched again, as the others are searched for when
// read. The lock joins the font's change event with the general one.
void TcxContainerStyle::StyleControllerChanged() {
  LockUpdate();
  RefreshFont();
  StyleChanged();
  UnlockUpdate();
}

// Called by the dying controller while it walks its listeners. LinkController takes this style off
// that controller's list during the call, which the walk in TcxStyleController::BeforeDestruction
// allows for.
void TcxContainerStyle::StyleControllerFreed(TcxStyleController* controller) {
  if (controller != GetEffectiveStyleController()) return;
  // The freed controller may be the default one: then nobody is left to follow.
  TcxStyleController* next = GetDefaultController();
  if (next == controller) next = nullptr;
  LinkController(next);
}

// ---- Names, assignment, reset, storage ---------------------------------------------------------

Boolean TcxContainerStyle::GetValueName(Integer index, AnsiString& name) const {
  if (index < 0 || index >= 10) {
    name.clear();
    return false;
  }
  name = kValueNames[index];
  return true;
}

// Compares without regard to case. On failure the index is -1, so the result has to be tested
// before the index is used.
Boolean TcxContainerStyle::FindValueIndex(const AnsiString& name, Integer& index) const {
  AnsiString valueName;
  for (Integer i = 0; i < GetValueCount(); ++i)
    if (GetValueName(i, valueName) && CompareStringsEqual(valueName, name, false)) {
      index = i;
      return true;
    }
  index = -1;
  return false;
}

Boolean TcxContainerStyle::IsBorderVisible() const {
  return IsRootStyle() ? true : FParentStyle->IsBorderVisible();
}

void TcxContainerStyle::Assign(TPersistent* source) {
  auto* style = dynamic_cast<TcxContainerStyle*>(source);
  if (!style) {
    inherited::Assign(source);
    return;
  }
  if (style == this) return;
  LockUpdate();
  // The controller and the look come first. Linking a controller may refresh the font, and the
  // source's font is then copied over it further down.
  if (IsRootStyle()) {
    SetStyleController(style->GetStyleController());
    FLookAndFeel->Assign(style->GetLookAndFeel());
  }
  FBorderColor = style->FBorderColor;
  FBorderStyle = style->FBorderStyle;
  FEdges = style->FEdges;
  FHotTrack = style->FHotTrack;
  FShadow = style->FShadow;
  FTransparentBorder = style->FTransparentBorder;
  FColor = style->FColor;
  // A direct-access target takes the font pointer itself and does not copy the font, so the
  // source's font has to outlive the use of this style.
  if (FDirectAccessMode) {
    FFont = style->GetFont();
    FTextColor = style->GetTextColor();
  } else {
    ++FFontAssignLock;
    if (FFont && style->GetFont()) {
      FFont->Assign(style->GetFont());
      // A direct-access source keeps its text colour apart from the lent font, so the colour is
      // put onto the copy. In a normal source the font already carries its own.
      if (style->FDirectAccessMode) FFont->SetColor(style->GetTextColor());
    }
    --FFontAssignLock;
    // Text colour and text style are copied as resolved values, unlike the border fields above.
    // The assigned set copied below still decides whether they count; without the mark they lie
    // unused.
    FTextColor = style->GetTextColor();
    FTextStyle = style->GetTextStyle();
  }
  FAssignedValues = style->FAssignedValues;
  StyleChanged();
  UnlockUpdate();
}

void TcxContainerStyle::ResetToDefaults() {
  LockUpdate();
  // Clearing the set also refreshes a root's font from its controller, so it comes before the
  // parent settings, which may replace that font with the parent's.
  SetAssignedValues({});
  if (IsRootStyle()) {
    FLookAndFeel->ResetAssignedValues();
    if (FContainer) {
      FContainer->SetParentColor(false);
      FContainer->SetParentFont(true);
    } else if (!FDirectAccessMode && FFont) {
      ++FFontAssignLock;
      TFont defaults;
      FFont->Assign(&defaults);
      --FFontAssignLock;
    }
    // ParentColor was switched off above and comes back on here for a container that takes its
    // parent's colour by default. A colour given by the controller prevents this, since it ranks
    // above the parent's.
    if (FContainer && FContainer->UsesParentColorByDefault()) {
      TcxContainerStyle* controllerStyle = ControllerStyle(csNormalStyle);
      if (!controllerStyle || !controllerStyle->IsValueAssigned(csvColor)) FContainer->SetParentColor(true);
    }
  }
  StyleChanged();
  UnlockUpdate();
}

// Only a value held by this very style is written. One supplied by a controller is left out, so
// that a loaded form goes on following the controller. The container can veto a value by name, and
// for state styles it applies its stricter check.
Boolean TcxContainerStyle::IsValueStored(TcxContainerStyleValue value) const {
  // A state style never holds the root values itself, so it never stores them.
  if (!FAssignedValues.Contains(value)) return false;
  AnsiString name;
  return !FContainer ||
         (GetValueName(value, name) && FContainer->IsStylePropertyStored(name, FState != csNormalStyle));
}

void TcxContainerStyle::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty("IsFontAssigned",
                        TReaderProc(this, &TcxContainerStyle::ReadIsFontAssigned),
                        TWriterProc(this, &TcxContainerStyle::WriteIsFontAssigned),
                        IsValueStored(csvFont));
}

// The mark goes to the root, which holds the font for the whole set. The boolean must be read in
// any case, to move the reader past it to the next property.
void TcxContainerStyle::ReadIsFontAssigned(TReader* reader) {
  reader->ReadBoolean();  // whatever it says, a stored font is an assigned one
  GetRootStyle()->FAssignedValues.Include(csvFont);
}

void TcxContainerStyle::WriteIsFontAssigned(TWriter* writer) { writer->WriteBoolean(true); }

// ==== Style set ===============================================================================

TcxContainerStyles::TcxContainerStyles(TPersistent* owner, TcxContainerStyleClass styleClass) {
  // The normal style is made first because the state styles take it as their parent. The loop
  // relies on the focused to hot constants being consecutive.
  FStyles[csNormalStyle] = styleClass.Create(owner, false, nullptr, csNormalStyle);
  for (Integer state = csFocusedStyle; state <= csHotStyle; ++state)
    FStyles[state] = styleClass.Create(owner, false, FStyles[csNormalStyle], state);
}

// Goes backwards so that the normal style, which the others point to as their parent, is freed
// last.
void TcxContainerStyles::BeforeDestruction() {
  for (Integer state = csHotStyle; state >= csNormalStyle; --state) orv::Free(FStyles[state]);
  FStyles.fill(nullptr);
  inherited::BeforeDestruction();
}

void TcxContainerStyles::SetOnChanged(const TcxContainerStyleChangedEvent& value) {
  for (TcxContainerStyle* style : FStyles) style->SetOnChanged(value);
}

// ==== Style controller ========================================================================

// Only FakeStyleController, so that designers list the style controller; the styles and the
// change event are published by the descendants that offer them (the edit style controller).
ORV_PUBLISH(TcxStyleController) {
  using T = TcxStyleController;
  p.Property("FakeStyleController", &T::GetFakeStyleController, &T::SetFakeStyleController)
      .Stored([](T*) { return false; });
}

TcxStyleController::TcxStyleController(TComponent* owner) : TComponent(owner) {}

TcxContainerStyles* TcxStyleController::GetStyles() {
  // FStyles is still null while the set is being made, so the style constructors must not come
  // back to this method. For the default controller's own styles, the early return in
  // SetStyleController keeps them from asking for the set. The change event is connected
  // afterwards, so building the set is not reported as a change.
  if (!FStyles) {
    // Made here rather than in the constructor, so that the classes a descendant names count.
    FStyles = GetStylesClass().Create(this, GetStyleClass());
    FStyles->SetOnChanged(TcxContainerStyleChangedEvent(this, &TcxStyleController::NotifyStyleChanged));
  }
  return FStyles;
}

// Listeners are released before the styles are freed, since until then their look and feel has its
// master in these styles. The flag keeps NotifyStyleChanged from passing changes on in the
// meantime.
void TcxStyleController::BeforeDestruction() {
  FIsDestruction = true;
  // Each listener unlinks itself (and may link the default controller) while it hears this.
  for (Integer i = Integer(FListeners.size()) - 1; i >= 0; --i) {
    // One listener's reaction may take others off the list too, so the index can lie past the end
    // by the time it is used. Walking from the back keeps the entries not yet visited in place
    // when the current one removes itself.
    if (i >= Integer(FListeners.size())) continue;
    FListeners[i]->StyleControllerFreed(this);
  }
  FListeners.clear();
  orv::Free(FStyles);
  FStyles = nullptr;
  if (GlobalDefaultStyleController == this) GlobalDefaultStyleController = nullptr;
  inherited::BeforeDestruction();
}

void TcxStyleController::Loaded() {
  inherited::Loaded();
  NotifyStyleChanged();
}

void TcxStyleController::NotifyStyleChanged(TObject*) {
  if (FOnStyleChanged) FOnStyleChanged(this);
  if (FIsDestruction) return;
  // A listener may unlink itself while it hears the change: walk a copy.
  const std::vector<TcxContainerStyle*> listeners = FListeners;
  // Each entry of the copy is looked up in the live list before the call, because an earlier
  // listener's reaction may have unlinked or destroyed it. A listener that belongs to another
  // controller reports to that controller, so a change runs down the whole chain of controllers.
  for (TcxContainerStyle* style : listeners)
    if (std::find(FListeners.begin(), FListeners.end(), style) != FListeners.end())
      style->StyleControllerChanged();
}

// Null and repeated listeners are ignored, so a style hears of a change once. Besides the
// registration, the style's look and feel now takes its unset values from that of the controller's
// normal style, which is the second path by which a controller reaches it.
void TcxStyleController::AddStyleListener(TcxContainerStyle* listener) {
  if (!listener || std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end()) return;
  FListeners.push_back(listener);
  listener->GetLookAndFeel()->SetMaster(GetStyles()->GetNormalStyle()->GetLookAndFeel());
}

void TcxStyleController::RemoveStyleListener(TcxContainerStyle* listener) {
  auto it = std::find(FListeners.begin(), FListeners.end(), listener);
  if (it == FListeners.end()) return;
  FListeners.erase(it);
  // The style stays in use, so its look and feel is cut from a master that may be about to go. A
  // style being destroyed is left alone.
  if (!listener->FDestroying) listener->GetLookAndFeel()->SetMaster(nullptr);
}

void TcxStyleController::ScaleFont(Integer multiplier, Integer divisor) {
  TcxContainerStyle* style = GetStyles()->GetNormalStyle();
  // The font is scaled where it is assigned: a controller without one hands the request to the
  // controller it follows. Several containers may ask the same controller while a form loads, and
  // FFontScaled lets the first request through. Scaling size 8 by 120/96 gives 10; a second pass
  // would make it 13.
  if (style->GetAssignedValues().Contains(csvFont)) {
    if (FFontScaled) return;
    FFontScaled = true;
    TFont* font = style->GetFont();
    font->SetSize(MulDiv(font->GetSize(), multiplier, divisor));
    return;
  }
  TcxStyleController* next = style->GetEffectiveStyleController();
  if (next && next != this) next->ScaleFont(multiplier, divisor);
}

// ==== Border routines =========================================================================

Integer GetContainerBorderWidth(TcxContainerBorderStyle borderStyle) {
  // Indexed by the border style in enum order: cbsSingle, cbsUltraFlat and cbsOffice11 are one
  // pixel wide, cbsNone has no width and the rest are two. A number outside the table counts as no
  // border.
  static constexpr Integer kWidths[] = {0, 1, 2, 2, 2, 1, 1};
  const int i = int(borderStyle);
  return i >= 0 && i < 7 ? kWidths[i] : 0;
}

// Agrees with the border that GetDefaultBorderStyle picks for the same look: flat and standard
// lead to cbsFlat and cbs3D, two pixels wide, the other two to one-pixel borders.
Integer GetLookAndFeelBorderWidth(TcxLookAndFeelKind kind) {
  switch (kind) {
    case lfFlat:
    case lfStandard: return 2;
    case lfUltraFlat:
    case lfOffice11: return 1;
  }
  return 2;
}

void DrawDropShadow(TcxCanvas* canvas, const TRect& rect) {
  // The shadow is three pixels deep and starts three pixels in from the left and top. For a frame
  // of {0, 0, 100, 20} the bottom strip is {3, 20, 100, 23} and the right one {100, 3, 103, 23},
  // which also takes the corner. Each strip leaves the clip region once painted, so later fills
  // cannot cover it.
  const TRect bottom{rect.Left + 3, rect.Bottom, rect.Right, rect.Bottom + 3};
  const TRect right{rect.Right, rect.Top + 3, rect.Right + 3, rect.Bottom + 3};
  canvas->FillRect(bottom, clBtnShadow);
  canvas->ExcludeFromClip(bottom);
  canvas->FillRect(right, clBtnShadow);
  canvas->ExcludeFromClip(right);
}

void GrowRectByEdges(TRect& rect, Integer width, TcxBorders edges) {
  if (edges.Contains(bLeft)) rect.Left -= width;
  if (edges.Contains(bTop)) rect.Top -= width;
  if (edges.Contains(bRight)) rect.Right += width;
  if (edges.Contains(bBottom)) rect.Bottom += width;
}

// Pulls in the sides where no border is drawn. With width 2 and no right edge, {0, 0, 100, 20}
// becomes {0, 0, 98, 20}.
void ShrinkRectByMissingEdges(TRect& rect, Integer width, TcxBorders edges) {
  if (!edges.Contains(bLeft)) rect.Left += width;
  if (!edges.Contains(bTop)) rect.Top += width;
  if (!edges.Contains(bRight)) rect.Right -= width;
  if (!edges.Contains(bBottom)) rect.Bottom -= width;
}

namespace {
// The four bands of `outer` less `inner`: left and right full height, top and bottom between.
template <class F>
void ForEachFrameBand(const TRect& outer, const TRect& inner, F&& f) {
  // For outer {0, 0, 10, 10} and inner {2, 2, 8, 8} the bands are {0, 0, 2, 10}, {2, 0, 8, 2}, {8,
  // 0, 10, 10} and {2, 8, 8, 10}. They do not overlap, so no pixel is handled twice. A side where
  // both rectangles meet gives an empty band, which the callers skip.
  f(TRect{outer.Left, outer.Top, inner.Left, outer.Bottom});
  f(TRect{inner.Left, outer.Top, inner.Right, inner.Top});
  f(TRect{inner.Right, outer.Top, outer.Right, outer.Bottom});
  f(TRect{inner.Left, inner.Bottom, inner.Right, outer.Bottom});
}
}  // namespace

void FillFrameBand(TcxCanvas* canvas, const TRect& outer, const TRect& inner, TColor color) {
  // Equal rectangles leave no band to fill. An empty inner rectangle is handled apart below, as
  // there the whole outer area is the band.
  if (RectIsEmpty(outer) || outer == inner) return;
  if (RectIsEmpty(inner)) {
    canvas->FillRect(outer, color);
    return;
  }
  ForEachFrameBand(outer, inner, [&](const TRect& band) {
    if (!RectIsEmpty(band)) canvas->FillRect(band, color);
  });
}

// Null means that the window needs no region: the theme draws the frame, or the outer rectangle
// already equals the client area. Otherwise the caller receives a new region and owns it.
TcxRegion* CreateContainerRegion(HWND window, const TRect& outerRect, const TRect& shadowInsets,
                                 Boolean themedFrame, Boolean shadow, const TRect& excludedRect) {
  if (themedFrame) return nullptr;
  if (window) {
    TRect client{};
    if (GetClientRect(window, &client) && client == outerRect) return nullptr;
  }
  auto* region = new TcxRegion(outerRect);
  if (shadow) {
    // The shadow's area is the outer rectangle moved by three pixels, less the insets. With no
    // insets, {0, 0, 100, 20} adds {3, 3, 103, 23}, which leaves the top right and bottom left
    // corners outside the region, where no shadow is painted.
    TRect r = outerRect;
    r.Left += 3 + shadowInsets.Left;
    r.Top += 3 + shadowInsets.Top;
    r.Right += 3 - shadowInsets.Right;
    r.Bottom += 3 - shadowInsets.Bottom;
    if (!RectIsEmpty(r)) region->CombineWith(new TcxRegion(r), roAdd);
  }
  if (!RectIsEmpty(excludedRect)) region->CombineWith(new TcxRegion(excludedRect), roSubtract);
  return region;
}

void ApplyWindowRegion(HWND window, const TRect& outerRect, const TRect& shadowInsets,
                       Boolean themedFrame, Boolean shadow, const TRect& excludedRect) {
  if (!window) return;
  TcxRegion* region = CreateContainerRegion(window, outerRect, shadowInsets, themedFrame, shadow, excludedRect);
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn returns ERROR for a window without a region. That has to be kept apart from an
  // empty one, because no region shows the whole window and an empty region shows nothing of it.
  const Boolean hasCurrent = GetWindowRgn(window, current) != ERROR;
  Boolean differs;
  if (region) differs = !hasCurrent || !EqualRgn(region->GetHandle(), current);
  else differs = hasCurrent;
  DeleteObject(current);
  // SetWindowRgn repaints the window and sends it position messages, and this runs on every state
  // refresh, so it is called only for a real difference. A null handle takes an existing region
  // away.
  if (differs) {
    HRGN handle = nullptr;
    if (region) {
      // The window takes the handle over.
      handle = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(handle, region->GetHandle(), nullptr, RGN_COPY);
    }
    SetWindowRgn(window, handle, TRUE);
  }
  orv::Free(region);
}

// The visible rectangle is in the child's own coordinates. A null region lifts the clipping.
// SetWindowRgn hands a region to the system, which is why the new handle is not deleted here.
void SetChildWindowRegion(HWND child, const TcxContainerInnerControlClipState& clipState) {
  if (!child) return;
  if (clipState.IsWhollyVisible) SetWindowRgn(child, nullptr, TRUE);
  else SetWindowRgn(child, CreateRectRgnIndirect(&clipState.VisibleRect), TRUE);
}

void SetChildWindowRegion(TWinControl* child, const TcxContainerInnerControlClipState& clipState) {
  if (child && child->HandleAllocated()) SetChildWindowRegion(child->GetHandle(), clipState);
}

// Invalidates the frame around the inner rectangle and leaves the inside alone. The container
// passes its BorderRect, so an inner control is not repainted with each change of the frame.
void InvalidateRectExcept(HWND window, const TRect& outer, const TRect& inner, Boolean erase) {
  if (RectIsEmpty(inner)) {
    InvalidateRect(window, &outer, erase);
    return;
  }
  ForEachFrameBand(outer, inner, [&](const TRect& band) {
    if (!RectIsEmpty(band)) InvalidateRect(window, &band, erase);
  });
}

// ==== View info ===============================================================================

void TcxContainerViewInfo::Assign(TObject* source) {
  if (auto* other = dynamic_cast<TcxContainerViewInfo*>(source)) ClientRect = other->ClientRect;
}

TcxRegion* TcxContainerViewInfo::CreateUpdateRegion(TcxContainerViewInfo*) { return new TcxRegion(); }

void TcxContainerViewInfo::OffsetRects(Integer dx, Integer dy) {
  for (TRect* r : {&BorderRect, &Bounds, &ClientRect}) {
    r->Left += dx;
    r->Right += dx;
    r->Top += dy;
    r->Bottom += dy;
  }
}

void TcxContainerViewInfo::DrawBorder(TcxCanvas* canvas, const TRect& rect) {
  const TcxContainerBorderStyle style = GetContainerBorderStyle();
  if (Painter || style == cbsSingle || style == cbsThick) {
    canvas->DrawBorderLines(rect, BorderColor, BorderWidth, cxBordersAll);
    return;
  }
  if (style != cbsFlat && style != cbs3D) return;
  // The two-pixel borders are made of two nested rings: the sunken edge outside, then one pixel
  // further in a line in the face colour for cbsFlat or a second edge for cbs3D. Styles that are
  // neither line borders nor these two draw nothing.
  canvas->Draw3DEdge(rect, true, true, Edges);
  TRect inner = rect;
  inner = GetInflatedRect(inner, -1, -1);
  if (style == cbsFlat) canvas->DrawBorderLines(inner, clBtnFace, 1, cxBordersAll);
  else canvas->Draw3DEdge(inner, true, false, Edges);
}

void TcxContainerViewInfo::DoPaint(TcxCanvas* canvas) {
  if (NativeStyle) {
    if (BorderStyle == cbsNone) {
      canvas->FillRect(Bounds, BackgroundColor);
      return;
    }
    // The theme's content rectangle takes the background, the band around it the theme's
    // border colour.
    TRect content = Bounds;
    // Without a theme handle, the content stays equal to the bounds: the background then covers
    // everything and FillFrameBand has nothing to draw. Likewise, clWindowFrame stands when the
    // theme gives no border colour.
    if (TdxTheme theme = GetThemeHandle(TdxThemedObjectKind(ThemedObjectType)))
      GetThemeBackgroundContentRect(theme, canvas->GetHandle(), 1, NativeState, Bounds, content);
    canvas->FillRect(content, BackgroundColor);
    constexpr int TMT_BORDERCOLOR = 3801;
    const Boolean composition = IsDesktopCompositionEnabled();
    COLORREF border = ColorToRGB(clWindowFrame);
    if (TdxTheme theme = GetThemeHandle(composition ? totListBox : totComboBox))
      GetThemeColor(theme, composition ? 3 : 1, 1, TMT_BORDERCOLOR, border);
    FillFrameBand(canvas, Bounds, content, TColor(border));
    return;
  }
  const Integer width = BorderWidth;
  TRect r = BorderRect;
  // The shadow gets a rectangle without the missing right and bottom edges, and the border is then
  // drawn on the full one. With BorderRect {2, 2, 98, 18}, width 2 and no right edge, the shadow
  // uses {0, 0, 98, 20} and the border {0, 0, 100, 20}. The surplus border on a missing side falls
  // outside the window region, which GetOuterRect shrinks there.
  r.Left -= width;
  r.Top -= width;
  if (Edges.Contains(bRight)) r.Right += width;
  if (Edges.Contains(bBottom)) r.Bottom += width;
  if (Shadow) DrawDropShadow(canvas, r);
  if (!Edges.Contains(bRight)) r.Right += width;
  if (!Edges.Contains(bBottom)) r.Bottom += width;
  DrawBorder(canvas, r);
  canvas->FillRect(BorderRect, BackgroundColor);
}

// ==== The container control ===================================================================

namespace {

// Handler steps run only while the object lives: a handler may free the control (a click that
// closes its form).
using TLinkGuard = orv::TObjectLinkGuard;

using orv::TFlagScope;

// Whether two fonts would draw the same: copying one onto the other then changes nothing, so the
// copy (which the control hears of as a font change) is left out.
Boolean SameFont(TFont* a, TFont* b) {
  return a->GetName() == b->GetName() && a->GetHeight() == b->GetHeight() &&
         a->GetStyle() == b->GetStyle() && a->GetColor() == b->GetColor() &&
         a->GetCharset() == b->GetCharset() && a->GetPitch() == b->GetPitch() &&
         a->GetOrientation() == b->GetOrientation() && a->GetPixelsPerInch() == b->GetPixelsPerInch();
}

}  // namespace

ORV_PUBLISH(TcxContainer) {
  using T = TcxContainer;
  p.Property("FakeStyleController", &T::GetFakeStyleController, &T::SetFakeStyleController)
      .Stored([](T*) { return false; });
  p.Property("TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
}

TcxContainer::TcxContainer(TComponent* owner) : TcxControl(owner) {
  // While this is set, CanUpdateLayout refuses and ContainerStyleChanged returns, so the setters
  // below cause no layout. Virtual calls made from a constructor reach this class's versions, not
  // a descendant's. The colour decided here is therefore provisional, and GetContainerStyles
  // decides it again.
  FIsCreating = true;
  if (TcxSizeGrip* grip = GetSizeGrip()) grip->SetVisible(false);
  TControlStyle style = GetControlStyle();
  style.Include(csCaptureMouse);
  style.Include(csSetCaption);
  SetControlStyle(style);
  SetTabStop(true);
  InitParentColor();
  InitInnerControlClipState();
  FIsCreating = false;
}

void TcxContainer::InitParentColor() {
  // A descendant that takes its parent's colour by default does so unless the style gives one;
  // the others start in the window colour.
  const Boolean styleColor = FStyles && FStyles->GetNormalStyle()->IsValueAssigned(csvColor);
  {
    // Under the flag, ControlColorChanged treats the colour as coming from the style. Without it,
    // this initial colour would be written into the style as an assigned one.
    TFlagScope applying(FIsStyleApplying, true);
    SetParentColor(UsesParentColorByDefault() && !IsInplace() && !styleColor);
    if (!GetParentColor()) SetColor(clWindow);
  }
  // Remembers the outcome so that GetContainerStyles can see whether somebody has changed it
  // since. The decision stays open only while no style set exists.
  FInitialParentColor = GetParentColor();
  FInitialColorPending = !FStyles;
}

void TcxContainer::BeforeDestruction() {
  // The container is marked as being destroyed before tracking stops, so that late layout and
  // focus requests are turned away.
  Destroying();
  StopMouseTracking(this);
  inherited::BeforeDestruction();
}

TcxContainer::~TcxContainer() {
  orv::Free(FViewInfo);
  if (FStyles) {
    // The event is disconnected before the set is freed, since a change reported now would call
    // into a container whose destructor is running.
    FStyles->SetOnChanged({});
    orv::Free(FStyles);
  }
}

TcxContainerStyles* TcxContainer::GetContainerStyles() {
  if (!FStyles) {
    FStyles = GetStylesClass().Create(this, GetStyleClass());
    // GetActiveStyle calls this method first and then trusts the cached style and state, so both
    // are given a matching start value as soon as the set exists.
    FActiveStyleState = TcxContainerState{csNormal};
    FActiveStyle = FStyles->GetNormalStyle();
    GetLookAndFeel()->SetMaster(FStyles->GetNormalStyle()->GetLookAndFeel());
    // While nobody has changed the colour decided at construction, it is decided again with the
    // answers of the most derived class and with a colour the style's controller gives.
    if (FInitialColorPending && GetParentColor() == FInitialParentColor &&
        (FInitialParentColor || GetColor() == clWindow))
      InitParentColor();
    // The pending flag is cleared and the change event connected last. The colour set just above
    // is thus not answered by ContainerStyleChanged while the set is still being prepared.
    FInitialColorPending = false;
    FStyles->SetOnChanged(TcxContainerStyleChangedEvent(this, &TcxContainer::ContainerStyleChanged));
  }
  return FStyles;
}

TcxContainerViewInfo* TcxContainer::GetViewInfo() {
  if (!FViewInfo) FViewInfo = GetViewInfoClass().Create();
  return FViewInfo;
}

TcxLookAndFeel* TcxContainer::GetLookAndFeelValue() {
  if (!FStyles && IsDestroying()) return inherited::GetLookAndFeelValue();
  return GetStyle()->GetLookAndFeel();
}

// ---- Inner control ----------------------------------------------------------------------------

void TcxContainer::SetInnerControl(TWinControl* value) {
  if (value == FInnerControl) return;
  if (FInnerControl) FInnerControl->RemoveFreeNotification(this);
  FInnerControl = value;
  if (FInnerControl) FInnerControl->FreeNotification(this);
}

// The inner control is a part of the container that its constructor makes: a description of the
// container written on its own (the container as the root, and so the inner control's owner) leaves
// it out, as a form's description does, so that the description reads back into a new container.
void TcxContainer::GetChildren(TGetChildProc proc, TComponent* root) {
  for (Integer i = 0; i < GetControlCount(); ++i) {
    TControl* control = GetControl(i);
    if (control != FInnerControl && control->GetOwner() == root) proc(control);
  }
}

void TcxContainer::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FInnerControl) FInnerControl = nullptr;
}

// Locks nest, and a surplus unlock is ignored. While the count is above zero, AlignControls leaves
// the children as they are.
void TcxContainer::LockInnerControlMove(Boolean lock) {
  if (lock)
    ++FInnerControlMoveLockCount;
  else if (FInnerControlMoveLockCount > 0)
    --FInnerControlMoveLockCount;
}

Boolean TcxContainer::TryHandleInnerControlMessage(TMessage& message) {
  return FInnerControl && !IsContainerDestroying() && HandleInnerControlMessage(message);
}

// The context menu message is the one the container takes over from its inner control. A zero
// result counts as not handled, and the inner control then continues with its own default
// handling.
Boolean TcxContainer::HandleInnerControlMessage(TMessage& message) {
  if (message.Msg != WM_CONTEXTMENU) return false;
  message.Result = Perform(WM_CONTEXTMENU, message.WParam, message.LParam);
  return message.Result != 0;
}

void TcxContainer::AlignInnerControl() {
  if (!FInnerControl) return;
  const TRect r = GetViewInfo()->ClientRect;
  if (FInnerControl->GetBoundsRect() == r) return;
  // Moving the inner control sends messages back to the container. The raised count makes a nested
  // ViewStateUpdate turn away, and the catch block restores it, as a count left standing would
  // block layout for good.
  ++FLayoutLockCount;
  try {
    FInnerControl->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  } catch (...) {
    --FLayoutLockCount;
    throw;
  }
  --FLayoutLockCount;
}

void TcxContainer::ApplyColorsToInnerControl() {
  if (!FInnerControl) return;
  // The colour comes from the view info, so CalculateViewInfo must have run for the current state
  // before this.
  FInnerControl->SetColor(GetViewInfo()->BackgroundColor);
  // The inner control hears of every copy as a font change: copy only a different font.
  TFont* font = GetActiveFont();
  if (!SameFont(FInnerControl->GetFont(), font)) FInnerControl->SetFont(font);
}

void TcxContainer::FocusInnerControl() {
  if (FInnerControl && FInnerControl->CanFocus()) FInnerControl->SetFocus();
}

void TcxContainer::SetDragKind(TDragKind value) {
  TControl::SetDragKind(value);
  if (FInnerControl) FInnerControl->SetDragKind(value);
}

void TcxContainer::SetDragMode(TDragMode value) {
  inherited::SetDragMode(value);
  if (FInnerControl) FInnerControl->SetDragMode(value);
}

TDragImageList* TcxContainer::GetDragImages() {
  return FInnerControl ? FInnerControl->GetDragImages() : inherited::GetDragImages();
}

void TcxContainer::DragCanceled() {
  inherited::DragCanceled();
  if (FInnerControl) FInnerControl->DragCanceled();
}

void TcxContainer::Invalidate() {
  inherited::Invalidate();
  if (FInnerControl) FInnerControl->Invalidate();
}

void TcxContainer::Update() {
  inherited::Update();
  if (FInnerControl) FInnerControl->Update();
}

void TcxContainer::InitInnerControlClipState() {
  FInnerControlClipState = TcxContainerInnerControlClipState{};
}

void TcxContainer::CallAssignedHandler(Integer a, Integer b) {
  if (FAssignedHandler) FAssignedHandler(a, b);
}

// ---- View state --------------------------------------------------------------------------------

Boolean TcxContainer::CanUpdateLayout() {
  // Layout needs a window and must not run inside itself, during construction or during teardown.
  // A refused update is not lost: ViewStateUpdate marks the view state invalid, and Paint computes
  // it then.
  return FLayoutLockCount == 0 && !FIsCreating && !IsContainerDestroying() &&
         !GetControlState().Contains(csDestroyingHandle) && HandleAllocated();
}

void TcxContainer::RefreshStateAtCursor(Boolean isMouseEvent) {
  TPoint p = QueryCursorPos();
  const HWND window = WindowFromPoint(p);
  // The cursor counts as inside when the window under it is the container or one of its children.
  // A foreign window lying on top therefore ends the hot state. The point (-1, -1) falls outside
  // the hot-track area, which starts at zero or further in.
  if (HandleAllocated() && window && (window == GetHandle() || IsChild(GetHandle(), window)))
    p = ScreenToClient(p);
  else
    p = TPoint{-1, -1};
  ViewStateUpdate(p, 0, isMouseEvent, GetCurrentShiftState());
}

void TcxContainer::UpdateStateIfIdle() {
  if (!FIsViewStateValid) RefreshStateAtCursor(false);
}

void TcxContainer::ViewStateUpdate(const TPoint& point, Integer button, Boolean isMouseEvent,
                                   TShiftState shift) {
  if (!CanUpdateLayout()) {
    FIsViewStateValid = false;
    return;
  }
  // The refresh moves the inner control and sets window regions, which can lead back here. A
  // nested call finds the count raised, marks the state invalid and leaves; the outer call then
  // stores its own result over that.
  ++FLayoutLockCount;
  Boolean valid = false;
  try {
    valid = RefreshViewState(point, button, isMouseEvent, shift);
  } catch (...) {
    --FLayoutLockCount;
    FIsViewStateValid = false;
    throw;
  }
  --FLayoutLockCount;
  FIsViewStateValid = valid;
}

Boolean TcxContainer::RefreshViewState(const TPoint& point, Integer button, Boolean isMouseEvent,
                                       TShiftState shift) {
  // A pressed mouse button or modifier key in the shift state switches hot tracking off for this
  // pass, so dragging across the control does not light it up. The view info is computed before
  // the four steps below because they read it.
  const Boolean hotTrackingAllowed = shift.Empty() && GetActiveStyle()->GetHotTrack();
  CalculateViewInfo(point, hotTrackingAllowed);
  AlignInnerControl();
  ApplyColorsToInnerControl();
  UpdateWindowRegion();
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  const TRect local{0, 0, GetWidth(), GetHeight()};
  // With an inner control, only the frame around BorderRect is invalidated, as the inner control
  // paints its own area. Without one, the container paints the inside itself and needs it whole.
  if (FInnerControl)
    InvalidateRectExcept(GetHandle(), local, viewInfo->BorderRect, false);
  else
    InvalidateArea(local, false);
  if (viewInfo->ContainerState.Contains(csHotTrack)) StartTracking();
  return true;
}

void TcxContainer::StartTracking() {
  if (HandleAllocated()) StartMouseTracking(this, GetBounds(), this);
}

Boolean TcxContainer::IsMouseTracked() { return IsMouseTrackingActive(this); }

void TcxContainer::HandleMouseLeave() {
  MouseLeave(static_cast<TControl*>(nullptr));
  StopMouseTracking(this);
}

TcxContainerStyle* TcxContainer::GetStyleForState(TcxContainerState state) {
  TcxContainerStyles* styles = GetContainerStyles();
  // The order sets the rank: disabled, then focused, then hot. A focused control under the mouse
  // has both csActive and csHotTrack and gets the focused style.
  if (state.Contains(csDisabled)) return styles->GetDisabledStyle();
  if (state.Contains(csActive)) return styles->GetFocusedStyle();
  if (state.Contains(csHotTrack) && styles->GetNormalStyle()->GetHotTrack()) return styles->GetHotStyle();
  return styles->GetNormalStyle();
}

TcxContainerStyle* TcxContainer::GetActiveStyle() {
  GetContainerStyles();
  // The style is cached under the state it was chosen for, so a new ContainerState is enough to
  // make the next call choose again.
  const TcxContainerState state = GetViewInfo()->ContainerState;
  if (state != FActiveStyleState || !FActiveStyle) {
    FActiveStyle = GetStyleForState(state);
    FActiveStyleState = state;
  }
  return FActiveStyle;
}

TcxContainerState TcxContainer::StateForPoint(const TPoint& point, Boolean hotTrackingAllowed) {
  // Disabled stands alone. Otherwise the focus decides between csActive and csNormal, and the hot
  // flag is added to either. At design time the control does not count as active.
  if (!GetEnabled()) return TcxContainerState{csDisabled};
  TcxContainerState state{!IsDesigning() && Focused() ? csActive : csNormal};
  if (hotTrackingAllowed && IsPointInRect(GetHotTrackArea(), point)) state.Include(csHotTrack);
  return state;
}

void TcxContainer::SetBorderStyleOfState(TcxContainerStyle* activeStyle, TcxContainerState state) {
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  viewInfo->HotState = !activeStyle->GetHotTrack()                                          ? 0
                       : state.Contains(csActive) || state.Contains(csHotTrack) ? 2
                                                                                          : 1;
  if (viewInfo->NativeStyle) {
    viewInfo->BorderStyle = GetStyle()->GetBorderStyle();
  } else {
    TcxContainerBorderStyle b = activeStyle->GetBorderStyle();
    // Both are painted as a one-pixel line, the same width they have in the table, and differ from
    // cbsSingle by colour. The original style must be read from the active style, as
    // GetBorderColor does, since the view info no longer tells them apart.
    if (b == cbsUltraFlat || b == cbsOffice11) b = cbsSingle;
    viewInfo->BorderStyle = b;
  }
}

void TcxContainer::CalculateViewInfo(const TPoint& point, Boolean hotTrackingAllowed) {
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  const TcxCustomLookAndFeelPainterClass skinPainter = GetStyle()->GetLookAndFeel()->GetSkinPainter();
  viewInfo->NativeStyle = IsNativeStyleAvailable();
  viewInfo->Painter = skinPainter;
  // Still the width of the previous pass. It is compared with the new one to notice a frame that
  // became narrower.
  const Integer previousWidth = GetContainerBorderWidth(viewInfo->BorderStyle);

  auto calculateState = [&] {
    const TcxContainerState state = StateForPoint(point, hotTrackingAllowed);
    viewInfo->ContainerState = state;
    SetBorderStyleOfState(GetActiveStyle(), state);
  };
  calculateState();
  const Integer width = GetContainerBorderWidth(viewInfo->BorderStyle);
  // Under a transparent border the hot-track area is inset by 2 less the frame width: 0 for a
  // two-pixel frame, 1 for a one-pixel one. The first pass measured with the old width, so after
  // going from 2 to 1 the area is smaller and the state is judged once more.
  if (!viewInfo->NativeStyle && width < previousWidth) {
    // The hot-track area depends on the frame just chosen.
    viewInfo->BorderWidth = skinPainter ? 1 : width;
    viewInfo->Edges = GetActiveStyle()->GetEdges();
    viewInfo->Shadow = HasShadow();
    calculateState();
  }
  // The theme data has to be set before the background colour is asked for at the end, because a
  // disabled themed control looks its fill colour up with this object type, part and state.
  if (viewInfo->NativeStyle) {
    viewInfo->ThemedObjectType = Integer(GetThemeObjectKind());
    viewInfo->NativePart = GetThemePart();
    viewInfo->NativeState = GetThemeState();
  }
  TcxContainerStyle* active = GetActiveStyle();
  viewInfo->Bounds = TRect{0, 0, GetWidth(), GetHeight()};
  // The extent depends on the border style and the native flag, both settled above. A 100 by 20
  // control with an extent of {2, 2, 5, 5} gets a BorderRect of {2, 2, 95, 15}. The client
  // rectangle starts out the same.
  const TRect e = GetBorderExtent();
  viewInfo->BorderRect = TRect{e.Left, e.Top, GetWidth() - e.Right, GetHeight() - e.Bottom};
  viewInfo->ClientRect = viewInfo->BorderRect;
  viewInfo->BorderWidth = skinPainter ? 1 : GetContainerBorderWidth(viewInfo->BorderStyle);
  viewInfo->Edges = active->GetEdges();
  viewInfo->Shadow = HasShadow();
  viewInfo->BorderColor = GetBorderColor();
  viewInfo->AssignBackgroundColor(GetBackgroundColor());
}

Integer TcxContainer::GetThemePart() { return IsDesktopCompositionEnabled() ? 3 : 1; }

Integer TcxContainer::GetThemeState() {
  // Only the first match counts, so a focused control that is read-only yields 6 and not 5, and a
  // disabled one yields 4 whatever else holds.
  const TcxContainerState state = GetViewInfo()->ContainerState;
  if (state.Contains(csDisabled)) return 4;
  if (IsReadOnly()) return 6;
  if (state.Contains(csActive)) return 5;
  if (state.Contains(csHotTrack)) return 2;
  return 1;
}

Boolean TcxContainer::IsNativeStyleAvailable() {
  return IsNativeStyleUsable(GetStyle()->GetLookAndFeel()->GetNativeStyle(), GetThemeObjectKind());
}

Boolean TcxContainer::PaintsOwnFrame() {
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  return !(viewInfo->NativeStyle && viewInfo->BorderStyle != cbsNone);
}

Boolean TcxContainer::HasShadow() { return GetActiveStyle()->GetShadow() && !IsInplace(); }

TRect TcxContainer::GetBorderExtent() {
  TcxContainerStyle* active = GetActiveStyle();
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  TRect e{};
  // A transparent border reserves two pixels on each side, whatever the frame's own width. The
  // inner area therefore stays put when hot tracking widens a frame from 1 to 2, and the pixels
  // left over are cut off by the window region.
  if (active->GetTransparentBorder() && !GetStyle()->GetLookAndFeel()->GetSkinPainter()) {
    e = TRect{2, 2, 2, 2};
  } else if (!active->IsBorderVisible() || (viewInfo->NativeStyle && GetStyle()->GetBorderStyle() == cbsNone)) {
    e = TRect{};
  } else if (viewInfo->NativeStyle) {
    e = TRect{2, 2, 2, 2};
  } else {
    const Integer w = GetContainerBorderWidth(viewInfo->GetContainerBorderStyle());
    const TcxBorders edges = active->GetEdges();
    e = TRect{edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0,
              edges.Contains(bRight) ? w : 0, edges.Contains(bBottom) ? w : 0};
  }
  // The shadow's three pixels come on top at the right and bottom. A plain single border with all
  // edges and a shadow gives {1, 1, 4, 4}.
  if (HasShadow()) {
    e.Right += 3;
    e.Bottom += 3;
  }
  return e;
}

TColor TcxContainer::GetBorderColor() {
  TcxContainerStyle* active = GetActiveStyle();
  const TcxContainerState state = GetViewInfo()->ContainerState;
  const Boolean highlighted = state.Contains(csActive) ||
                              (state.Contains(csHotTrack) && active->GetHotTrack()) ||
                              (IsDesigning() && GetEnabled());
  if (TcxCustomLookAndFeelPainterClass painter = GetStyle()->GetLookAndFeel()->GetSkinPainter())
    return painter->DefaultEditorBorderColor(highlighted);
  // Asks the active style and not the view info, where the ultra-flat and Office 11 borders have
  // already become cbsSingle. For those two the state shows in the colour; the others use the
  // style's border colour in each state. A skin decides before either.
  const TcxContainerBorderStyle borderStyle = active->GetBorderStyle();
  if (borderStyle != cbsUltraFlat && borderStyle != cbsOffice11) return active->GetBorderColor();
  if (!highlighted) return clBtnShadow;
  return borderStyle == cbsOffice11 ? Office11HighlightColor : clHighlight;
}

Integer TcxContainer::GetColorState() {
  if (!GetEnabled()) return 1;
  return Focused() ? 0 : 2;
}

void TcxContainer::GetPainterColors(TColor& backgroundColor, TColor& textColor) {
  backgroundColor = clDefault;
  textColor = clDefault;
  TcxContainerStyle* style = GetStyle();
  const TcxCustomLookAndFeelPainterClass painter = style->GetLookAndFeel()->GetSkinPainter();
  if (!painter) return;
  TcxContainerStyle* active = GetActiveStyle();
  const Integer colorState = GetColorState();
  // A skin's colours fill the gaps and do not override: a value set in a style or supplied by its
  // controller wins, and so does a colour taken from the parent. clDefault in an output means that
  // the skin has no say there.
  if (!style->IsValueAssigned(csvTextColor) && !active->IsValueAssigned(csvTextColor))
    textColor = painter->DefaultEditorTextColorByState(colorState);
  if (!GetParentColor() && !style->IsValueAssigned(csvColor) && !active->IsValueAssigned(csvColor))
    backgroundColor = painter->DefaultEditorBackgroundColorByState(colorState);
}

// The order is the skin's colour, then the theme's fill for a disabled native control without a
// colour of its own, then the style's colour. A theme that cannot supply the fill falls through to
// the style.
TColor TcxContainer::GetBackgroundColor() {
  TColor background, textColor;
  GetPainterColors(background, textColor);
  if (background != clDefault) return background;
  TcxContainerStyle* active = GetActiveStyle();
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  if (viewInfo->NativeStyle && !GetEnabled() && !active->IsValueAssigned(csvColor)) {
    constexpr int TMT_FILLCOLOR = 3802;
    COLORREF fill = 0;
    if (TdxTheme theme = GetThemeHandle(TdxThemedObjectKind(viewInfo->ThemedObjectType));
        theme && GetThemeColor(theme, viewInfo->NativePart, viewInfo->NativeState, TMT_FILLCOLOR, fill) == S_OK)
      return TColor(fill);
  }
  return active->GetColor();
}

// The shadow does not react to the mouse, nor does the transparent margin outside the frame. With
// a one-pixel frame and a transparent border, a 100 by 20 control gives {1, 1, 99, 19}; a side
// without an edge moves in by one more pixel.
TRect TcxContainer::GetHotTrackArea() {
  TRect r{0, 0, GetWidth(), GetHeight()};
  if (IsInplace()) return r;
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  if (viewInfo->Shadow) {
    r.Right -= 3;
    r.Bottom -= 3;
  }
  TcxContainerStyle* style = GetStyle();
  const Boolean transparent = style->GetTransparentBorder();
  if (style->IsBorderVisible()) {
    if (viewInfo->NativeStyle) {
      if (transparent && style->GetBorderStyle() == cbsNone) r = GetInflatedRect(r, -2, -2);
    } else if (transparent) {
      const Integer w = viewInfo->BorderWidth;
      r = GetInflatedRect(r, -(2 - w), -(2 - w));
      ShrinkRectByMissingEdges(r, w, viewInfo->Edges);
    }
  } else if (transparent) {
    r = GetInflatedRect(r, -2, -2);
  }
  if (r.Bottom < r.Top) r = TRect{r.Left, 0, r.Right, 0};
  // The same for a control narrower than its frame: an empty area, not an inverted one.
  if (r.Right < r.Left) r = TRect{0, r.Top, 0, r.Bottom};
  return r;
}

TRect TcxContainer::GetOuterRect() {
  const TRect e = GetBorderExtent();
  TRect r{e.Left, e.Top, GetWidth() - e.Right, GetHeight() - e.Bottom};
  const Integer w = GetContainerBorderWidth(GetViewInfo()->GetContainerBorderStyle());
  // BorderRect grown by the frame width, then pulled back where an edge is missing. A 100 by 20
  // control with a transparent border and a single frame goes from {2, 2, 98, 18} to {1, 1, 99,
  // 19}. The pixel ring outside is cut away by the window region, so the parent shows there.
  r = GetInflatedRect(r, w, w);
  ShrinkRectByMissingEdges(r, w, GetActiveStyle()->GetEdges());
  return r;
}

void TcxContainer::UpdateWindowRegion() {
  if (!HandleAllocated()) return;
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  ApplyWindowRegion(GetHandle(), GetOuterRect(), GetShadowInsets(),
                    viewInfo->NativeStyle && viewInfo->BorderStyle != cbsNone, viewInfo->Shadow, TRect{});
}

void TcxContainer::ClipCanvasToShape(TcxCanvas* canvas) {
  TcxRegion* region = CreateContainerRegion(HandleAllocated() ? GetHandle() : nullptr, GetOuterRect(),
                                            GetShadowInsets(), !PaintsOwnFrame(), GetViewInfo()->Shadow, TRect{});
  if (region) canvas->SetClipRegion(region, roIntersect);
}

// The result is in the child's coordinates. With a container area of {2, 2, 98, 18} and child
// bounds {0, 2, 50, 30}, the whole is {0, 0, 50, 28} and the visible part {2, 0, 50, 16}: two
// pixels go at the left and twelve at the bottom. A null child leaves the default clip state.
void TcxContainer::CalculateChildClipRect(const TRect& containerRect, TControl* child,
                                          TcxContainerInnerControlClipState& clipState) {
  clipState = TcxContainerInnerControlClipState{};
  if (!child) return;
  const TRect bounds = child->GetBoundsRect();
  const TRect whole{0, 0, bounds.Width(), bounds.Height()};
  TRect& v = clipState.VisibleRect;
  v = whole;
  if (bounds.Left < containerRect.Left) v.Left = containerRect.Left - bounds.Left;
  if (bounds.Top < containerRect.Top) v.Top = containerRect.Top - bounds.Top;
  if (bounds.Right > containerRect.Right) v.Right -= bounds.Right - containerRect.Right;
  if (bounds.Bottom > containerRect.Bottom) v.Bottom -= bounds.Bottom - containerRect.Bottom;
  clipState.IsWhollyVisible = v == whole;
}

// Changes the active style's display font in place, so the result holds until that style's display
// font is asked for again. Callers copy it into the inner control.
TFont* TcxContainer::GetActiveFont() {
  TFont* font = GetActiveStyle()->GetDisplayFont();
  TColor background, textColor;
  GetPainterColors(background, textColor);
  if (textColor != clDefault) font->SetColor(textColor);
  return font;
}

// ---- Style changes and colours and fonts from outside ------------------------------------------

void TcxContainer::ContainerStyleChanged(TObject* sender) {
  // Changes made while the form loads are skipped, because the control's properties are incomplete
  // then. Loaded calls this once at the end to apply them together.
  if (FIsCreating || IsLoading()) return;
  TLinkGuard guard(this);
  RefreshStateAtCursor(false);
  if (!guard.Alive()) return;
  TcxContainerStyle* style = GetStyle();
  // A colour the style's controller gives counts as the style's own: it wins over the parent's.
  if (!GetParentColor() || style->IsValueAssigned(csvColor)) {
    // The flag breaks the circle. Setting the control's colour or font comes back through
    // ControlColorChanged or CMFontChanged, which would otherwise write the value into the style
    // as an assignment and report a new change.
    TFlagScope applying(FIsStyleApplying, true);
    SetColor(style->GetVisibleColor());
  }
  if (TFont* font = style->GetFont(); font && !SameFont(GetFont(), font)) {
    TFlagScope applying(FIsStyleApplying, true);
    SetFont(font);
  }
  // An assigned font has to switch ParentFont off, or the next font change of the parent would
  // replace it.
  if (style->IsValueAssigned(csvFont)) SetParentFont(false);
}

void TcxContainer::Loaded() {
  inherited::Loaded();
  AlignInnerControl();
  ContainerStyleChanged(GetStyle());
}

void TcxContainer::ControlColorChanged() {
  // The flag tells where the colour came from. A colour sent down by the style needs no more than
  // a fresh state, while one set from outside goes up into the style and counts as assigned there.
  if (FIsStyleApplying) {
    inherited::ControlColorChanged();
    RefreshStateAtCursor(false);
    return;
  }
  // A colour from outside: the one decided at construction is past.
  FInitialColorPending = false;
  // GetStyle may be what first creates the style set, and that step decides the initial colour
  // again while the pending flag is up. The flag is therefore lowered before this call, or the new
  // colour could be overwritten.
  GetStyle()->SetColor(GetColor());
}

void TcxContainer::CMFontChanged(TMessage& message) {
  if (FIsStyleApplying) {
    inherited::Dispatch(message);
    AlignInnerControl();
    UpdateInnerScrollBars(false);
    RefreshStateAtCursor(false);
    return;
  }
  // A font set from outside (or coming from the parent) becomes the style's font without being
  // an assignment of it.
  TcxContainerStyle* style = GetStyle();
  // Read before SetFont, which marks the font assigned as part of its work. Afterwards the old
  // answer can no longer be recovered.
  const Boolean wasAssigned = style->FAssignedValues.Contains(csvFont);
  style->SetFont(GetFont());
  if (!wasAssigned) style->FAssignedValues.Exclude(csvFont);
  inherited::Dispatch(message);
}

void TcxContainer::CMParentColorChanged(TMessage& message) {
  TcxContainerStyle* style = GetStyle();
  // Taken before the inherited handling, since adopting the parent's colour reaches
  // ControlColorChanged, which marks csvColor. That mark is then removed, so that the colour still
  // counts as the parent's and follows it next time.
  const Boolean wasAssigned = style->FAssignedValues.Contains(csvColor);
  inherited::Dispatch(message);
  if (!wasAssigned || GetParentColor()) style->FAssignedValues.Exclude(csvColor);
  if (style->GetColor() != GetColor()) ContainerStyleChanged(style);
  if (HasTransparentBackground() && !GetParentColor()) Invalidate();
}

void TcxContainer::CMParentFontChanged(TMessage& message) {
  TcxContainerStyle* style = GetStyle();
  // The same bookkeeping as for the colour: whatever the inherited handling does to the mark, a
  // font that comes from the parent ends up unassigned in the style.
  const Boolean wasAssigned = style->FAssignedValues.Contains(csvFont);
  inherited::Dispatch(message);
  // Off the parent's font, the style takes its controller's font again; a font the control was
  // given stays (refreshing without a controller font would reset it to the defaults).
  if (!GetParentFont() && style->IsValueAssigned(csvFont)) style->RefreshFont();
  if (!wasAssigned || GetParentFont()) style->FAssignedValues.Exclude(csvFont);
}

void TcxContainer::ChangeScale(Integer m, Integer d) {
  TcxContainerStyle* style = GetStyle();
  // Loading scales the fonts of the form description too; a control scaled afterwards scales
  // its font with its size.
  const Boolean scaleFont = m != d && style->IsValueAssigned(csvFont);
  {
    // The inherited scaling may change the control's font. With ParentFont off that change is
    // treated as the style's own, so CMFontChanged does not write it back into the style before
    // the code below has decided what to scale.
    TFlagScope applying(FIsStyleApplying, !GetParentFont());
    inherited::ChangeScale(m, d);
  }
  if (!scaleFont) {
    // A font the control was given from outside is kept in the style without being assigned
    // there: the style takes the scaled font too, or the next style change would put the
    // unscaled one back (and the inner control shows it meanwhile).
    if (m != d && !GetParentFont() && !style->IsValueAssigned(csvFont) && !SameFont(style->GetFont(), GetFont())) {
      style->SetFont(GetFont());
      style->FAssignedValues.Exclude(csvFont);
    }
    return;
  }
  // A font held by the style itself is scaled here: size 10 at 144/96 becomes 15. One supplied by
  // a controller is shared, so it is scaled at the controller, once, and only as part of loading.
  // Rescaling a single control later leaves it alone.
  if (style->GetAssignedValues().Contains(csvFont)) {
    TFont* font = style->GetFont();
    font->SetSize(MulDiv(font->GetSize(), m, d));
  } else if (IsLoading()) {
    if (TcxStyleController* controller = style->GetEffectiveStyleController()) controller->ScaleFont(m, d);
  }
}

// Two filters apply in turn. State styles pass checkExtended, which holds back the look and feel,
// the controller and the values listed as unpublished for them; the list of unstored values
// applies to both kinds. A name that is not a style value passes the second filter and counts as
// stored.
Boolean TcxContainer::IsStylePropertyStored(const AnsiString& propertyName, Boolean checkExtended) {
  TcxContainerStyle* style = GetStyle();
  Integer index = -1;
  const Boolean isValue = style->FindValueIndex(propertyName, index);
  if (checkExtended) {
    if (CompareStringsEqual(propertyName, "LookAndFeel", false) ||
        CompareStringsEqual(propertyName, "StyleController", false))
      return false;
    if (isValue && index < 64 &&
        style->GetUnpublishedExtendedValues().Contains(TcxContainerStyleValue(index)))
      return false;
  }
  return !(isValue && index < 64 && GetUnstoredStyleValues().Contains(TcxContainerStyleValue(index)));
}

// ---- Focus and keys ----------------------------------------------------------------------------

bool TcxContainer::Focused() {
  if (IsDesigning() || GetControlState().Contains(csDestroyingHandle)) return false;
  const HWND focus = GetFocus();
  if (!focus) return false;
  if (HandleAllocated() && focus == GetHandle()) return true;
  return FInnerControl && FInnerControl->HandleAllocated() && focus == FInnerControl->GetHandle();
}

void TcxContainer::SetFocus() {
  if (IsDesigning() || IsFocusWithin()) return;
  TLinkGuard guard(this);
  inherited::SetFocus();
  if (!guard.Alive()) return;
  // The inherited call leaves the focus on the container's window. It is passed on to the inner
  // control, and the form is told, so that its active control is the one that really has the
  // focus. The pointers are tested again because focus handlers may free either control.
  if (FInnerControl && FInnerControl->HandleAllocated() && HandleAllocated() && GetFocus() == GetHandle()) {
    FocusInnerControl();
    if (!guard.Alive() || !FInnerControl) return;
    if (TCustomForm* form = GetParentForm(this)) form->FocusControl(FInnerControl);
  }
}

Boolean TcxContainer::CanFocusOnClick() {
  return inherited::CanFocusOnClick() &&
         !(FInnerControl && FInnerControl->HandleAllocated() && GetFocus() == FInnerControl->GetHandle()) &&
         !FInnerControlMouseDown;
}

Boolean TcxContainer::MayFocus() {
  return !(FInnerControl && FInnerControl->HandleAllocated() && GetFocus() == FInnerControl->GetHandle());
}

void TcxContainer::FocusChanged() {
  TLinkGuard guard(this);
  inherited::FocusChanged();
  if (guard.Alive()) RefreshStateAtCursor(false);
}

void TcxContainer::TranslationChanged() {
  inherited::TranslationChanged();
  RefreshStateAtCursor(false);
}

void TcxContainer::GetTabOrderList(TList* list) {
  if (HostsChildControls()) {
    inherited::GetTabOrderList(list);
    return;
  }
  // The children are not listed; the inner control takes the container's place when the form
  // has it as its active control.
  TCustomForm* form = GetParentForm(this);
  if (!form || !FInnerControl || form->GetActiveControl() != FInnerControl || !CanFocus() ||
      form->GetActiveControl() == this)
    return;
  // The inner control is put at the container's own index, so moving on with Tab continues from
  // the same place in the order.
  const Integer index = list->IndexOf(this);
  if (index >= 0) list->Put(index, FInnerControl);
}

void TcxContainer::KeyDown(Word& key, TShiftState shift) {
  TLinkGuard guard(this);
  inherited::KeyDown(key, shift);
  if (!guard.Alive()) return;
  if (key != VK_TAB || shift.Contains(ssAlt) || shift.Contains(ssCtrl) || !Focused() || !MovesFocusOnTab())
    return;
  // The key is used up before the focus moves, so whoever called this does not process the Tab a
  // second time. Shift reverses the direction.
  key = 0;
  if (TCustomForm* form = GetParentForm(this)) {
    form->SelectNext(form->GetActiveControl(), !shift.Contains(ssShift), true);
    if (!guard.Alive()) return;
  }
  // The search may end at this container again, for instance when it is the sole tab stop. The
  // focus then lies on the container's window and is handed to the inner control.
  if (HandleAllocated() && GetFocus() == GetHandle() && FInnerControl && FInnerControl->CanFocus())
    FInnerControl->SetFocus();
}

Boolean TcxContainer::PreprocessInnerKeyMessage(TMessage& message) {
  if (message.Msg != CN_KEYDOWN && message.Msg != CN_SYSKEYDOWN) return false;
  if (IsDesigning()) return false;
  // Starts at the container and climbs through its parents, so the nearest popup menu that knows
  // the shortcut gets it. The list box calls this before its own key handling; true means that the
  // message is finished.
  for (TWinControl* c = this; c; c = c->GetParent()) {
    auto* control = dynamic_cast<TcxControl*>(c);
    if (control && control->GetPopupMenuValue() && IsPopupMenuShortCut(control->GetPopupMenuValue(), message)) {
      message.Result = 1;
      return true;
    }
  }
  return false;
}

void TcxContainer::WMSetFocus(TMessage& message) {
  if (!GetVisible()) return;
  if (IsContainerDestroying() || !HandleAllocated() || !FInnerControl || !FInnerControl->HandleAllocated()) {
    inherited::Dispatch(message);
    return;
  }
  if (reinterpret_cast<HWND>(message.WParam) == FInnerControl->GetHandle()) {
    // The focus came back from the inner control: it stays here, without bouncing back.
    message.Msg = 0;
    message.Result = 0;
    return;
  }
  TLinkGuard guard(this);
  inherited::Dispatch(message);
  // The container's window is a stop on the way: after the normal handling the focus moves on to
  // the inner control. The pointer is read again because a handler run in between may have removed
  // it.
  if (guard.Alive() && FInnerControl && FInnerControl->CanFocus()) FInnerControl->SetFocus();
}

void TcxContainer::WMKillFocus(TMessage& message) {
  // A focus that moves into the inner control has not left the container, so the usual loss
  // handling is skipped.
  if (FInnerControl && FInnerControl->HandleAllocated() &&
      reinterpret_cast<HWND>(message.WParam) == FInnerControl->GetHandle()) {
    message.Result = 0;
    return;
  }
  inherited::Dispatch(message);
}

void TcxContainer::WMWindowPosChanging(TMessage& message) {
  if (IsContainerDestroying()) {
    message.Result = 0;
    return;
  }
  inherited::Dispatch(message);
  // The container's window may hold the focus while the form still names it as the active control.
  // Pointing the form at the inner control brings both together, but not in the middle of a focus
  // change already under way.
  if (HandleAllocated() && GetFocus() == GetHandle() && FInnerControl && FInnerControl->HandleAllocated() &&
      FInnerControl->CanFocus() && !GetControlState().Contains(csFocusing))
    if (TCustomForm* form = GetParentForm(this)) form->FocusControl(FInnerControl);
}

void TcxContainer::WMSetCursor(TMessage& message) {
  // Over the frame, outside the client rectangle, the pointer is an arrow. The container shares
  // its cursor with the inner control through CursorChanged, and that cursor is meant for the
  // inner area. Result 1 stops further handling of the message.
  if (HandleAllocated() && reinterpret_cast<HWND>(message.WParam) == GetHandle() &&
      LOWORD(message.LParam) == HTCLIENT && FInnerControl &&
      !IsPointInRect(GetViewInfo()->ClientRect, ScreenToClient(QueryCursorPos()))) {
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

// ---- Mouse --------------------------------------------------------------------------------------

void TcxContainer::MouseEnter(TControl* control) {
  TLinkGuard guard(this);
  inherited::MouseEnter(control);
  if (!guard.Alive()) return;
  RefreshStateAtCursor(true);
  StartTracking();
}

void TcxContainer::MouseLeave(TControl* control) {
  TLinkGuard guard(this);
  inherited::MouseLeave(control);
  if (!guard.Alive()) return;
  RefreshStateAtCursor(true);
  StopMouseTracking(this);
}

void TcxContainer::MouseMove(TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  if (!guard.Alive()) return;
  ViewStateUpdate(TPoint{x, y}, 0, true, shift);
  StartTracking();
}

void TcxContainer::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseDown(button, shift, x, y);
  if (guard.Alive() && IsMouseTracked()) ViewStateUpdate(TPoint{x, y}, TranslateMouseButton(button), true, shift);
}

void TcxContainer::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  if (guard.Alive()) ViewStateUpdate(TPoint{x, y}, TranslateMouseButton(button), true, shift);
}

void TcxContainer::DoContextPopup(TPoint mousePos, bool& handled) {
  // The point (-1, -1) is what Windows sends when the menu is called from the keyboard, so it is
  // let through without a position check. Setting handled keeps a menu from opening at a spot that
  // does not allow one.
  if ((mousePos.X == -1 && mousePos.Y == -1) || AllowsContextPopupAt(mousePos))
    inherited::DoContextPopup(mousePos, handled);
  else
    handled = true;
}

void TcxContainer::CursorChanged() {
  inherited::CursorChanged();
  if (FInnerControl) FInnerControl->SetCursor(GetCursor());
}

// ---- Window, layout and painting ---------------------------------------------------------------

void TcxContainer::Resize() {
  TLinkGuard guard(this);
  inherited::Resize();
  if (guard.Alive()) RefreshStateAtCursor(false);
}

void TcxContainer::EnabledChanged() { RefreshStateAtCursor(false); }

void TcxContainer::EnabledChangedMessage(TMessage& message) {
  for (Integer i = 0; i < GetControlCount(); ++i)
    if (auto* bar = dynamic_cast<TcxScrollBar*>(GetControl(i))) bar->SetEnabled(GetEnabled());
  inherited::Dispatch(message);
  EnabledChanged();
}

void TcxContainer::CreateHandle() {
  inherited::CreateHandle();
  // The inner control gets its window along with the container, so that the refresh below can give
  // it bounds, colours and a region. Requests made before the window existed were refused, and
  // this is where they are made good.
  if (FInnerControl && CanAllocateHandle(FInnerControl)) FInnerControl->HandleNeeded();
  RefreshStateAtCursor(false);
}

void TcxContainer::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // These class styles would have Windows repaint the whole client area on each change of size.
  // Resize refreshes the state instead, and that invalidates just what has to be redrawn.
  params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TcxContainer::CreateWindowHandle(const TCreateParams& params) {
  // Window creation does not take captions this long: the text follows through WM_SETTEXT.
  constexpr std::size_t kMaxCreationCaption = 65535;
  if (params.Caption.size() <= kMaxCreationCaption) {
    inherited::CreateWindowHandle(params);
    return;
  }
  TCreateParams shortened = params;
  shortened.Caption.clear();
  inherited::CreateWindowHandle(shortened);
  if (HandleAllocated())
    CallWindowProc(GetDefWndProc(), GetHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(params.Caption.c_str()));
}

void TcxContainer::AdjustClientRect(TRect& rect) {
  if (IsContainerDestroying()) {
    inherited::AdjustClientRect(rect);
    return;
  }
  rect = GetViewInfo()->ClientRect;
}

TRect TcxContainer::GetClientBounds() {
  if (IsContainerDestroying()) return inherited::GetClientBounds();
  return GetViewInfo()->ClientRect;
}

void TcxContainer::AlignControls(TControl* control, TRect& rect) {
  if (HostsChildControls()) {
    inherited::AlignControls(control, rect);
    return;
  }
  // A locked inner control and the container's own internal controls are not aligned here. When a
  // single child is named, it is not moved either: the code below clips its window to the part
  // that lies inside the rectangle.
  if (FInnerControlMoveLockCount > 0 || (control && IsInternalControl(control))) return;
  if (!control) {
    inherited::AlignControls(control, rect);
    return;
  }
  auto* child = dynamic_cast<TWinControl*>(control);
  if (FIsCreating || !child || !child->HandleAllocated()) return;
  TcxContainerInnerControlClipState state;
  CalculateChildClipRect(rect, child, state);
  if (child == FInnerControl) {
    // The last clip state is remembered for the inner control, so an unchanged one does not set
    // the region and repaint the window again. For a wholly visible control the rectangle does not
    // matter, since there is no region.
    if (state.IsWhollyVisible == FInnerControlClipState.IsWhollyVisible &&
        (state.IsWhollyVisible || state.VisibleRect == FInnerControlClipState.VisibleRect))
      return;
    FInnerControlClipState = state;
  }
  SetChildWindowRegion(child, state);
}

void TcxContainer::Paint() {
  TcxCanvas* canvas = GetCanvas();
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  if (!canvas->IsRectVisible(viewInfo->Bounds)) return;
  // A paint copy goes to a foreign canvas, where the window's region has no effect, so the same
  // shape is set as a clip here.
  if (GetControlState().Contains(csPaintCopy)) ClipCanvasToShape(canvas);
  UpdateStateIfIdle();
  // The inner control's native bars are first visible when the form shows, which moves nothing
  // here: when the own bars are seen not to match them, they are placed again.
  if (FInnerControl && UseOwnScrollBars() && NeedsScrollBars() && GetHScrollBar() &&
      !HasPendingMessage(GetHandle(), DXM_UPDATEINNERSCROLLBARS)) {
    for (TcxScrollBar* bar : {GetHScrollBar(), GetVScrollBar()}) {
      SCROLLBARINFO info;
      const Boolean shown = GetInnerScrollBarInfo(bar->GetKind(), info) && IsNativeScrollBarShown(info);
      if (shown != bar->GetVisible()) {
        PostUpdateInnerScrollBars();
        break;
      }
    }
  }
  if (viewInfo->Painter && viewInfo->BorderStyle != cbsNone) {
    // A skin's frame may leave its corners open: what lies behind shows there.
    canvas->PushClipRegion();
    canvas->ExcludeFromClip(GetInflatedRect(viewInfo->BorderRect, 1, 1));
    DrawTransparentBackground(this, canvas, viewInfo->Bounds);
    canvas->PopClipRegion();
  }
  viewInfo->PaintOn(canvas);
}

void TcxContainer::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case CN_KEYDOWN:
    case CN_KEYUP:
    case CN_CHAR:
      // Keys that reach the container's own window are sent to the inner control, and its answer
      // is passed back. No circle arises: the list box hands keys over by calling the container's
      // KeyDown, KeyUp and KeyPress, not by sending messages.
      if (FInnerControl && FInnerControl->HandleAllocated()) {
        message.Result = SendMessage(FInnerControl->GetHandle(), message.Msg, message.WParam, message.LParam);
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetDragMode() == dmAutomatic && !IsDesigning()) {
        BeginDrag(Mouse->GetDragImmediate(), Mouse->GetDragThreshold());
        return;
      }
      break;
    case WM_NCCALCSIZE:
      // A zero result without touching the rectangle leaves the whole window as client area.
      // During a layout pass that is all that is needed, and it cuts off one way back into layout.
      if (FLayoutLockCount > 0) {
        message.Result = 0;
        return;
      }
      break;
    // The frame is part of the client area and drawn by Paint, so there is nothing to draw outside
    // it.
    case WM_NCPAINT: message.Result = 0; return;
    default: break;
  }
  inherited::WndProc(message);
}

void TcxContainer::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_CTL3DCHANGED:
    case CM_SYSCOLORCHANGE: {
      TLinkGuard guard(this);
      inherited::Dispatch(message);
      if (guard.Alive()) RefreshStateAtCursor(false);
      return;
    }
    case DXM_CONTAINERREFRESHSTATE: RefreshStateAtCursor(false); return;
    case DXM_UPDATEINNERSCROLLBARS: UpdateInnerScrollBars(false); return;
    case CM_ENABLEDCHANGED: EnabledChangedMessage(message); return;
    case WM_WINDOWPOSCHANGED: {
      TLinkGuard guard(this);
      inherited::Dispatch(message);
      // With a transparent background the picture depends on the part of the parent that lies
      // behind, so a plain move calls for a refresh too.
      if (guard.Alive() && HasTransparentBackground()) RefreshStateAtCursor(false);
      return;
    }
    case CM_FONTCHANGED: CMFontChanged(message); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(message); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(message); return;
    case WM_SETFOCUS: WMSetFocus(message); return;
    case WM_KILLFOCUS: WMKillFocus(message); return;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(message); return;
    case WM_SETCURSOR: WMSetCursor(message); return;
    default: inherited::Dispatch(message); return;
  }
}

// ---- Inner scroll bars -------------------------------------------------------------------------

void TcxContainer::UpdateScrollBars() {
  // The container's bars mirror the inner control's native ones instead of a model of its own.
  if (NeedsScrollBars()) UpdateInnerScrollBars(false);
}

Boolean TcxContainer::GetInnerScrollBarInfo(TScrollBarKind kind, SCROLLBARINFO& info) {
  if (IsContainerDestroying() || !GetParent() || !HandleAllocated() || !FInnerControl ||
      !FInnerControl->HandleAllocated())
    return false;
  return QueryScrollBarInfo(FInnerControl->GetHandle(), kind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL,
                            info);
}

Boolean TcxContainer::IsNativeScrollBarShown(const SCROLLBARINFO& info) {
  // rgstate[0] describes the bar as a whole; the other entries stand for its buttons and thumb.
  return (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

Boolean TcxContainer::IsInnerScrollBarEnabled(TcxScrollBar* scrollBar, const SCROLLBARINFO& info) {
  return scrollBar->GetParent() && scrollBar->GetParent()->GetEnabled() &&
         (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
}

namespace {

// An own bar takes the range, page and position of the native bar it lies over. A new position
// would enable the bar (the scroll bar's own rule for a position set by a program); whether it is
// enabled follows the native bar and the bar's parent instead, as its placing set it.
void SetScrollBarParametersFromNative(TcxScrollBar* bar, const SCROLLINFO& si) {
  const Boolean enabled = bar->GetEnabled();
  // A native range of 0 to 9 with page 20 is passed on with page 9. A range whose maximum lies
  // below its minimum, such as 0 to -1 for an empty list, becomes 0 to 0.
  const Integer max = std::max(si.nMin, si.nMax);
  // The bar refuses a page above its maximum.
  bar->SetScrollParameters(si.nMin, max, si.nPos, std::min<Integer>(Integer(si.nPage), max), true);
  bar->SetEnabled(enabled);
}

}  // namespace

void TcxContainer::ScreenToClientRect(const TRect& screenRect, TRect& result) {
  const TPoint p = ScreenToClient(screenRect.TopLeft());
  // Right and Bottom hold the width and height here, not coordinates, and PlaceInnerScrollBar
  // passes them to SetBounds as such. A bar that starts outside the container or is larger than it
  // gives an empty rectangle, and the own bar is then hidden.
  result = TRect{p.X, p.Y, screenRect.Width(), screenRect.Height()};
  if (p.X < 0 || p.Y < 0 || result.Right > GetWidth() || result.Bottom > GetHeight()) result = TRect{};
}

void TcxContainer::SetScrollBarVisible(TcxScrollBar* scrollBar, Boolean visible) {
  scrollBar->SetVisible(visible);
  if (!visible) return;
  scrollBar->SetCtl3D(false);
  scrollBar->BringToFront();
}

void TcxContainer::PlaceInnerScrollBar(TcxScrollBar* scrollBar) {
  SCROLLBARINFO info;
  Boolean visible = false;
  if (GetInnerScrollBarInfo(scrollBar->GetKind(), info) && IsNativeScrollBarShown(info)) {
    // The own bar is put exactly over the native one and takes its enabled state, which must be
    // settled now: the later transfer of range and position keeps whatever it finds. Without a
    // visible native bar nothing is placed, and the own bar is hidden below.
    scrollBar->SetEnabled(IsInnerScrollBarEnabled(scrollBar, info));
    TRect r;
    ScreenToClientRect(info.rcScrollBar, r);
    scrollBar->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
    visible = r.Right > 0 && r.Bottom > 0;
  }
  SetScrollBarVisible(scrollBar, visible);
}

void TcxContainer::UpdateInnerScrollBars(Boolean skipPlacing) {
  if (!FInnerControl || !NeedsScrollBars() || IsContainerDestroying() || !UseOwnScrollBars() ||
      FUpdatingInnerScrollBars || !GetHScrollBar())
    return;
  // Placing the bars can send messages that ask for the same update, and the flag turns those
  // nested requests away.
  TFlagScope updating(FUpdatingInnerScrollBars, true);
  TcxScrollBar* bars[] = {GetHScrollBar(), GetVScrollBar()};
  for (TcxScrollBar* bar : bars) {
    if (!skipPlacing) PlaceInnerScrollBar(bar);
    if (!bar->GetVisible() || !FInnerControl->HandleAllocated()) continue;
    SCROLLINFO si{};
    // The byte size of SCROLLINFO, seven fields of four bytes, which Windows checks before it
    // fills the structure.
    si.cbSize = 28;
    si.fMask = SIF_ALL;
    if (!GetScrollInfo(FInnerControl->GetHandle(), bar->GetKind() == sbHorizontal ? SB_HORZ : SB_VERT, &si))
      continue;
    SetScrollBarParametersFromNative(bar, si);
  }
  TcxScrollBar* h = GetHScrollBar();
  TcxScrollBar* v = GetVScrollBar();
  const Boolean gripVisible = h->GetVisible() && v->GetVisible() && FInnerControl->HandleAllocated() &&
                              Supports<IcxContainerInnerControl>(FInnerControl);
  TRect grip{};
  // The corner between the bars is converted from container to inner window coordinates by way of
  // the screen. With both windows at the same origin, the vertical bar at left 80, the horizontal
  // one at top 60 and both 17 thick, the grip is {80, 60, 97, 77}. A repaint is requested only
  // when the corner appears or moves.
  if (gripVisible) {
    const TPoint corner = ClientToScreen(TPoint{v->GetLeft(), h->GetTop()});
    TRect window{};
    GetWindowRect(FInnerControl->GetHandle(), &window);
    grip = TRect{corner.X - window.Left, corner.Y - window.Top, corner.X - window.Left + v->GetWidth(),
                 corner.Y - window.Top + h->GetHeight()};
    if (!FSizeGripVisible || grip != FSizeGripRect) {
      HRGN region = CreateRectRgnIndirect(&grip);
      SendMessage(FInnerControl->GetHandle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
      DeleteObject(region);
    }
  }
  FSizeGripVisible = gripVisible;
  FSizeGripRect = grip;
}

void TcxContainer::PostUpdateInnerScrollBars() {
  if (HandleAllocated()) PostMessage(GetHandle(), DXM_UPDATEINNERSCROLLBARS, 0, 0);
}

// ==== Container window routines ===============================================================

namespace {

// Declared ahead because the searches call one another: a control's children and open popups are
// searched, and each popup is searched like a control in turn.
Boolean SearchControl(TWinControl* control, HWND window);

Boolean IsPopupWindowOrInside(TcxCustomPopupWindow* popup, HWND window) {
  return (popup->HandleAllocated() && popup->GetHandle() == window) || SearchControl(popup, window);
}

// The open popups' part of the search: for a popup, the popups opened from controls on it; then
// the popups the control owns.
Boolean SearchOpenPopupsOf(TWinControl* control, HWND window) {
  if (auto* self = dynamic_cast<TcxCustomPopupWindow*>(control)) {
    for (Integer i = 0; i < GetOpenPopupCount(); ++i) {
      TcxCustomPopupWindow* popup = GetOpenPopup(i);
      if (popup == self || !popup->GetOwnerControl()) continue;
      if (GetParentForm(popup->GetOwnerControl()) == self && IsPopupWindowOrInside(popup, window)) return true;
    }
  }
  for (Integer i = 0; i < GetOpenPopupCount(); ++i) {
    TcxCustomPopupWindow* popup = GetOpenPopup(i);
    if (popup != control && popup->GetOwnerControl() == control && IsPopupWindowOrInside(popup, window))
      return true;
  }
  return false;
}

// The window of the first open popup's owner.
HWND FirstOpenPopupOwnerWindow() {
  if (GetOpenPopupCount() == 0) return nullptr;
  auto* owner = dynamic_cast<TWinControl*>(GetOpenPopup(0)->GetOwnerControl());
  return owner && owner->HandleAllocated() ? owner->GetHandle() : nullptr;
}

Boolean SearchChildren(TWinControl* control, HWND window) {
  for (Integer i = 0; i < control->GetControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(control->GetControl(i));
    if (!child) continue;
    // Three tests for each child: its own window, then its children and popups, then the plain
    // window tree. The last one finds windows that have no control object behind them, which the
    // first two cannot see.
    if (child->HandleAllocated() && child->GetHandle() == window) return true;
    if (SearchControl(child, window)) return true;
    if (child->HandleAllocated() && IsChild(child->GetHandle(), window)) return true;
  }
  return false;
}

Boolean SearchControl(TWinControl* control, HWND window) {
  if (SearchChildren(control, window)) return true;
  return SearchOpenPopupsOf(control, window);
}

}  // namespace

TcxContainer* FindOwningContainer(TControl* control) {
  if (!control) return nullptr;
  if (auto* container = dynamic_cast<TcxContainer*>(control)) return container;
  if (auto* inner = Supports<IcxContainerInnerControl>(control)) return inner->GetControlContainer();
  return nullptr;
}

Boolean IsContainerPopupOpen(TControl* control) {
  TcxContainer* container = FindOwningContainer(control);
  return container && container->HasOpenPopup();
}

Boolean IsWindowOfControl(TWinControl* control, HWND window, Boolean includeDescendants) {
  if (!control) return false;
  if (control->HandleAllocated() && control->GetHandle() == window) return true;
  return includeDescendants && IsWindowInsideControl(control, window);
}

Boolean IsWindowInsideControl(TWinControl* control, HWND window) {
  if (!control || !window) return false;
  if (control->HandleAllocated()) {
    // A control's own window does not count as inside it. IsWindowOfControl is the variant that
    // accepts the control itself and adds this search on request.
    if (control->GetHandle() == window) return false;
    if (IsChild(control->GetHandle(), window)) return true;
  }
  return SearchControl(control, window);
}

TRect GetControlLocalRect(TControl* control) { return TRect{0, 0, control->GetWidth(), control->GetHeight()}; }

Boolean IsControlHotTrackable(TWinControl* control) {
  if (!control || !Application || !Application->GetActive() || !control->HandleAllocated()) return false;
  const HWND window = control->GetHandle();
  if (!IsWindowVisible(window) || FindControl(WindowFromPoint(QueryCursorPos())) != control) return false;
  HWND top = window;
  // Climbs to the window whose activation matters: the first one that is not a child window, or an
  // MDI child form, which is a child window yet has an active state of its own.
  while (GetWindowLongPtr(top, GWL_STYLE) & WS_CHILD) {
    const HWND parent = GetParent(top);
    if (!parent) break;
    top = parent;
    auto* form = dynamic_cast<TCustomForm*>(FindControl(top));
    if (form && form->GetFormStyle() == fsMDIChild) break;
  }
  auto* topForm = dynamic_cast<TCustomForm*>(FindControl(top));
  // An open popup may have taken the activation away from the form. The controls stay
  // hot-trackable when the first open popup belongs to a control on this form, and not when the
  // form is inactive for another reason.
  if (topForm && !topForm->GetActive() && topForm->GetFormStyle() != fsMDIForm) {
    const HWND ownerWindow = FirstOpenPopupOwnerWindow();
    return ownerWindow && IsChild(top, ownerWindow);
  }
  return true;
}

HWND FindTopLevelAncestorWindow(HWND window) {
  for (HWND w = window; w && IsWindow(w); w = GetParent(w))
    if (!(GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD)) return w;
  return nullptr;
}

Boolean IsFormActive(TCustomForm* form) {
  if (!form || !form->HandleAllocated()) return false;
  const HWND active = GetActiveWindow();
  if (form->GetHandle() == active) return true;
  // A child is active while its frame, the main form, is and the child is the frame's active one.
  if (IsMDIChildForm(form)) {
    TForm* mainForm = Application ? Application->GetMainForm() : nullptr;
    return mainForm && mainForm->HandleAllocated() && mainForm->GetHandle() == active &&
           mainForm->GetActiveMDIChild() == form;
  }
  // Covers a form embedded in another window: it is active when the top-level window around it is.
  return FindTopLevelAncestorWindow(form->GetHandle()) == active;
}

Boolean HasPendingMessage(HWND window, UINT message) {
  MSG msg;
  // PeekMessage with a window also delivers messages meant for its children, so the receiver is
  // compared as well. The message stays in the queue.
  return PeekMessage(&msg, window, message, message, PM_NOREMOVE) && msg.hwnd == window;
}

Boolean DiscardPendingMessages(HWND window, UINT first, UINT last, Boolean all) {
  Boolean removed = false;
  MSG msg;
  // A quit message is delivered whatever the filter range, which is why it can turn up here. It is
  // posted again and not counted as removed. With all set to false, the loop ends after one
  // message.
  while (PeekMessage(&msg, window, first, last, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The loop that ends the program must still see it.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    removed = true;
    if (!all) break;
  }
  return removed;
}

TPoint QueryCursorPos() { return SafeGetCursorPos(); }

TShiftState GetCurrentShiftState() { return KeyboardStateToShiftState(); }

Integer TranslateMouseButton(TMouseButton button) {
  switch (button) {
    case mbLeft: return 1;
    case mbRight: return 2;
    case mbMiddle: return 3;
  }
  return 0;
}

void InvalidateControlRect(TWinControl* control, const TRect& rect, Boolean erase) {
  if (control && control->HandleAllocated()) InvalidateRect(control->GetHandle(), &rect, erase);
}

Boolean IsControlWindowVisible(TWinControl* control) {
  return control && control->HandleAllocated() && IsWindowVisible(control->GetHandle());
}

void DisableWindowAndRemember(TcxWindowList* list, HWND window) {
  // A window that is already disabled is not recorded, so ReenableWindows will not switch on
  // something that was off before.
  if (!list || !window || !IsWindowEnabled(window)) return;
  list->push_back(window);
  EnableWindow(window, FALSE);
}

void ReenableWindows(TcxWindowList* list) {
  if (!list) return;
  for (HWND window : *list)
    if (IsWindow(window)) EnableWindow(window, TRUE);
}

void RecreateControlWnd(TWinControl* control) {
  if (control) control->RecreateWnd();
}

void CopyFontAttributes(TFont* target, TFont* source) {
  if (target && source) target->Assign(source);
}

Boolean UseOwnScrollBars() {
  // Looked up once, as the platform binds optional entries by name.
  static const Boolean found = GetProcAddress(GetModuleHandle("User32"), "GetScrollBarInfo") != nullptr;
  return found;
}

Boolean QueryScrollBarInfo(HWND window, LONG objectId, SCROLLBARINFO& info) {
  // The byte size of SCROLLBARINFO as Windows expects it. The support check comes first in the
  // condition, so the optional function is not called where it does not exist.
  info.cbSize = 60;
  return UseOwnScrollBars() && GetScrollBarInfo(window, objectId, &info);
}

void FillInnerSizeGripArea(TcxContainer* container, const TRect& rect) {
  TWinControl* inner = container ? container->GetInnerControl() : nullptr;
  if (!inner || !inner->HandleAllocated()) return;
  // The window DC reaches the non-client area, where the corner between native bars lies, and puts
  // the origin at the window's top left corner; the rectangle must be given in those coordinates.
  // The inner block ends the canvas before the DC it draws on is released.
  HDC dc = GetWindowDC(inner->GetHandle());
  if (!dc) return;
  {
    TcxCanvas canvas(dc);
    canvas.FillRect(rect, container->GetStyle()->GetLookAndFeel()->CurrentPainter()->DefaultSizeGripAreaColor());
  }
  ReleaseDC(inner->GetHandle(), dc);
}

void PaintBuffered(HDC dc, const TRect& rect, HWND window) {
  constexpr int kTopDownDib = 2;
  HDC paintDC = nullptr;
  HANDLE paint = BeginBufferedPaint(dc, rect, kTopDownDib, nullptr, paintDC);
  if (!paint) {
    // Without buffered painting the window paints straight into the DC.
    SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    SendMessage(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    return;
  }
  SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paintDC), reinterpret_cast<LPARAM>(paintDC));
  SendMessage(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(paintDC), PRF_CLIENT);
  // Plain GDI drawing does not maintain the alpha channel, so the painted area is set fully opaque
  // before it is copied. The caret is hidden during the copy, since it is drawn by inversion and
  // would otherwise leave traces.
  BufferedPaintSetAlpha(paint, &rect, 255);
  HideCaret(window);
  EndBufferedPaint(paint, TRUE);
  ShowCaret(window);
}

void PaintWindowBuffered(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  PaintBuffered(dc, ps.rcPaint, window);
  EndPaint(window, &ps);
}

void RepaintWindowBuffered(HWND window) {
  TRect r{};
  GetClientRect(window, &r);
  HDC dc = GetDC(window);
  PaintBuffered(dc, r, window);
  ReleaseDC(window, dc);
}

Boolean CompareStringsEqual(const AnsiString& a, const AnsiString& b, Boolean caseSensitive) {
  if (caseSensitive) return AnsiCompareStr(a, b) == 0;
  return AnsiUpperCase(a) == AnsiUpperCase(b);
}

// ==== Inner list box ==========================================================================

ORV_PUBLISH(TcxCustomInnerListBox) {
  using T = TcxCustomInnerListBox;
  p.Property("AutoCompleteDelay", &T::GetAutoCompleteDelay, &T::SetAutoCompleteDelay).Default(500u);
}

TcxCustomInnerListBox::TcxCustomInnerListBox(TComponent* owner) : TListBox(owner) {
  SetAutoCompleteDelay(500);
  FcxCanvas = new TcxCanvas(TCustomListBox::GetCanvas());
  // The bars are owned by the list box, but SyncScrollBar parents them to the list box's parent,
  // so they can lie over the native bars. The free notification clears the pointers if a bar is
  // destroyed from elsewhere. They start hidden until a native bar shows.
  auto makeBar = [this](TScrollBarKind kind, void (TcxCustomInnerListBox::*handler)(TObject*, TScrollCode, Integer&)) {
    auto* bar = new TcxScrollBar(this);
    bar->SetKind(kind);
    bar->SetVisible(false);
    bar->SetSmallChange(1);
    bar->SetOnScroll(TScrollEvent(this, handler));
    bar->FreeNotification(this);
    return bar;
  };
  FHScrollBar = makeBar(sbHorizontal, &TcxCustomInnerListBox::HScrollHandler);
  FVScrollBar = makeBar(sbVertical, &TcxCustomInnerListBox::VScrollHandler);
  FLookAndFeel = new TcxLookAndFeel(this);
  FLookAndFeel->SetOnChanged(TcxLookAndFeelChangedEvent(this, &TcxCustomInnerListBox::LookAndFeelChanged));
  // The bars take their look from the list box's look and feel, so one change there reaches all
  // three.
  FHScrollBar->GetLookAndFeel()->SetMaster(FLookAndFeel);
  FVScrollBar->GetLookAndFeel()->SetMaster(FLookAndFeel);
  SetBorderStyle(bsNone);
  TControlStyle style = GetControlStyle();
  style.Exclude(csOpaque);
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetParentColor(false);
  SetParentFont(true);
}

void TcxCustomInnerListBox::BeforeDestruction() {
  Destroying();
  // The bars live on the container while they show; they go with the list box.
  for (TcxScrollBar* bar : {FHScrollBar, FVScrollBar})
    if (bar) bar->SetParent(nullptr);
  inherited::BeforeDestruction();
}

TcxCustomInnerListBox::~TcxCustomInnerListBox() {
  orv::Free(FLookAndFeel);
  orv::Free(FcxCanvas);
  // The message handlers guard their steps after a call into handlers with an object link; the
  // link reads empty only once it is invalidated here (the platform's list box knows nothing of
  // links).
  InvalidateObjectLinks(this);
}

void TcxCustomInnerListBox::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FHScrollBar) FHScrollBar = nullptr;
  if (component == FVScrollBar) FVScrollBar = nullptr;
}

void TcxCustomInnerListBox::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { RefreshList(); }

void TcxCustomInnerListBox::RefreshList() {
  if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, TRUE);
}

void TcxCustomInnerListBox::DestroyWindowHandle() {
  // Whether redrawing is off belongs to the window and ends with it. A flag left standing would
  // keep SyncScrollBars from ever working on the next window.
  FIsRedrawLocked = false;
  inherited::DestroyWindowHandle();
}

TPopupMenu* TcxCustomInnerListBox::GetPopupMenu() {
  return FContainer ? FContainer->GetPopupMenu() : inherited::GetPopupMenu();
}

// ---- Own scroll bars ----------------------------------------------------------------------------

Boolean TcxCustomInnerListBox::BothScrollBarsVisible() const {
  return FHScrollBar && FVScrollBar && FHScrollBar->GetVisible() && FVScrollBar->GetVisible();
}

void TcxCustomInnerListBox::SyncScrollBar(TcxScrollBar* bar) {
  if (!bar) return;
  const Boolean horizontal = bar->GetKind() == sbHorizontal;
  TWinControl* parent = GetParent();
  Boolean visible = false;
  SCROLLBARINFO info;
  if (parent && HandleAllocated() &&
      QueryScrollBarInfo(GetHandle(), horizontal ? OBJID_HSCROLL : OBJID_VSCROLL, info) &&
      (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0) {
    visible = true;
    bar->SetEnabled((info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0 && parent->GetEnabled());
    const TPoint p = parent->ScreenToClient(info.rcScrollBar.TopLeft());
    const Integer w = info.rcScrollBar.Width();
    const Integer h = info.rcScrollBar.Height();
    // A bar that starts left of or above the parent, or that is larger than the list box, is
    // treated as not shown. That happens when the list is partly scrolled out of its parent.
    if (p.X < 0 || p.Y < 0 || w > GetWidth() || h > GetHeight())
      visible = false;
    else
      bar->SetBounds(p.X, p.Y, w, h);
  }
  if (visible) {
    // Giving the bar a new parent sends messages that can lead back into SyncScrollBars. The count
    // blocks that, and it is restored on an exception too, because otherwise the bars would stay
    // frozen.
    ++FScrollBarsLockCount;
    try {
      bar->SetParent(parent);
    } catch (...) {
      --FScrollBarsLockCount;
      throw;
    }
    --FScrollBarsLockCount;
    bar->SetCtl3D(false);
    bar->BringToFront();
  } else {
    bar->SetBounds(0, 0, 0, 0);
  }
  bar->SetVisible(visible);
  if (!visible) return;
  SCROLLINFO si{};
  si.cbSize = 28;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(GetHandle(), horizontal ? SB_HORZ : SB_VERT, &si)) return;
  SetScrollBarParametersFromNative(bar, si);
}

void TcxCustomInnerListBox::SyncScrollBars() {
  // Nothing is synchronised while redrawing is off, since many items may be on their way in;
  // WM_SETREDRAW catches up once it is on again. The calculating flag set below keeps
  // WM_NCCALCSIZE from starting another round.
  if (IsDestroyingListBox() || FScrollBarsLockCount > 0 || !UseOwnScrollBars() || FIsRedrawLocked) return;
  TFlagScope calculating(FScrollBarsCalculating, true);
  SyncScrollBar(FHScrollBar);
  SyncScrollBar(FVScrollBar);
}

void TcxCustomInnerListBox::HScrollHandler(TObject* sender, TScrollCode code, Integer& position) {
  if (!HandleAllocated()) return;
  // The scroll goes to the list box's default procedure, as if the native bar had sent it. The
  // list may stop short of the position asked for, so the real one is read back for the bar.
  CallWindowProc(GetDefWndProc(), GetHandle(), WM_HSCROLL, MAKEWPARAM(Word(code), Word(position)),
                 reinterpret_cast<LPARAM>(FHScrollBar && FHScrollBar->HandleAllocated() ? FHScrollBar->GetHandle() : nullptr));
  position = GetScrollPos(GetHandle(), SB_HORZ);
}

void TcxCustomInnerListBox::VScrollHandler(TObject* sender, TScrollCode code, Integer& position) {
  if (!HandleAllocated()) return;
  switch (code) {
    case scLineUp:
    case scLineDown: SetTopIndex(position); return;
    // Thumb positions are set as the top item and not sent as WM_VSCROLL, since that message
    // carries 16 bits of position: item 70000 would arrive as 4464. The position is read back
    // because the list stops at its last page.
    case scPosition:
    case scTrack:
      SetTopIndex(position);
      position = GetScrollPos(GetHandle(), SB_VERT);
      return;
    default:
      CallWindowProc(GetDefWndProc(), GetHandle(), WM_VSCROLL, MAKEWPARAM(Word(code), Word(position)),
                     reinterpret_cast<LPARAM>(FVScrollBar && FVScrollBar->HandleAllocated() ? FVScrollBar->GetHandle() : nullptr));
      position = GetScrollPos(GetHandle(), SB_VERT);
      return;
  }
}

void TcxCustomInnerListBox::GetSizeGripRect(TRect& rect) {
  rect = TRect{};
  TWinControl* parent = GetParent();
  if (!BothScrollBarsVisible() || !parent || !HandleAllocated()) return;
  // The bars' positions are in the parent's coordinates, while the window DC that paints the
  // corner counts from the list box's own top left corner. The way between them leads through the
  // screen. The rectangle stays empty unless both bars show.
  const TPoint corner = parent->ClientToScreen(TPoint{FVScrollBar->GetLeft(), FHScrollBar->GetTop()});
  TRect window{};
  GetWindowRect(GetHandle(), &window);
  rect.Left = corner.X - window.Left;
  rect.Top = corner.Y - window.Top;
  rect.Right = rect.Left + FVScrollBar->GetWidth();
  rect.Bottom = rect.Top + FHScrollBar->GetHeight();
}

void TcxCustomInnerListBox::PaintSizeGripCorner() {
  TRect r;
  GetSizeGripRect(r);
  if (RectIsEmpty(r)) return;
  if (FContainer) {
    FillInnerSizeGripArea(FContainer, r);
    return;
  }
  HDC dc = GetWindowDC(GetHandle());
  if (!dc) return;
  {
    TcxCanvas canvas(dc);
    canvas.FillRect(r, FLookAndFeel->CurrentPainter()->DefaultSizeGripAreaColor());
  }
  ReleaseDC(GetHandle(), dc);
}

// ---- Messages -----------------------------------------------------------------------------------

namespace {

// Whether an own bar of the list shows while its native bar does not, or the reverse.
Boolean OwnBarsDisagreeWithNativeOnes(TcxCustomInnerListBox* list) {
  if (!list->HandleAllocated()) return false;
  for (TcxScrollBar* bar : {list->GetHScrollBar(), list->GetVScrollBar()}) {
    if (!bar) continue;
    SCROLLBARINFO info;
    const Boolean shown =
        QueryScrollBarInfo(list->GetHandle(), bar->GetKind() == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL, info) &&
        (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
    if (shown != bar->GetVisible()) return true;
  }
  return false;
}

}  // namespace

void TcxCustomInnerListBox::WndProc(TMessage& message) {
  if (FContainer && FContainer->PreprocessInnerKeyMessage(message)) return;
  TLinkGuard guard(this);
  // Kept aside because handlers may change the message while it is processed, and the second
  // switch needs to know what arrived.
  const UINT msg = message.Msg;
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (GetDragMode() == dmAutomatic && !GetComponentState().Contains(csDesigning)) {
        LeftButtonDown(message);
        return;
      }
      break;
    case WM_PRINT:
      if (message.LParam & PRF_NONCLIENT) {
        // The corner between the own bars is printed here; the rest as usual.
        if (UseOwnScrollBars() && BothScrollBarsVisible()) PaintSizeGripCorner();
        message.LParam &= ~PRF_NONCLIENT;
      }
      break;
    default: break;
  }
  inherited::WndProc(message);
  if (!guard.Alive()) return;
  switch (msg) {
    case WM_SETREDRAW:
      // Synchronising was suspended while redrawing was off. Switching it on brings the bars up to
      // date in one step, whatever number of items was added meanwhile.
      FIsRedrawLocked = message.WParam == 0;
      if (!FIsRedrawLocked) SyncScrollBars();
      break;
    case WM_WINDOWPOSCHANGED:
      SyncScrollBars();
      if (UseOwnScrollBars() && BothScrollBarsVisible()) {
        TRect r;
        GetSizeGripRect(r);
        HRGN region = CreateRectRgnIndirect(&r);
        SendMessage(GetHandle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
        DeleteObject(region);
      }
      break;
    // These messages can change the range, the position or the presence of the native bars. The
    // list has processed them by now, so the bars are read in their new state.
    case WM_HSCROLL:
    case WM_VSCROLL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
    case LB_SETHORIZONTALEXTENT:
    case LB_SETTOPINDEX:
    case LB_SETCARETINDEX:
    case WM_MOUSEWHEEL:
    case CM_WININICHANGE:
    // The native bars become visible only when the list shows with its form.
    case CM_SHOWINGCHANGED: SyncScrollBars(); break;
    case WM_NCCALCSIZE:
      // The native bars appear or vanish when the non-client area is calculated. The flag is up
      // while the own bars are being synchronised, and a calculation caused by that must not start
      // it over.
      if (!FScrollBarsCalculating) SyncScrollBars();
      break;
    case WM_NCPAINT:
      // The native bars are first visible when the form shows, which moves nothing in the list:
      // their first painting is when the own bars must come over them.
      if (UseOwnScrollBars() && OwnBarsDisagreeWithNativeOnes(this)) SyncScrollBars();
      if (UseOwnScrollBars() && BothScrollBarsVisible()) PaintSizeGripCorner();
      break;
    default: break;
  }
}

void TcxCustomInnerListBox::LeftButtonDown(TMessage& message) {
  // The container decides about automatic dragging: the list box only selects.
  TLinkGuard guard(this);
  // With automatic dragging on, the platform would start a drag of the list box itself on the
  // press. Manual mode lets the inherited handling do the selecting, and the automatic mode is
  // restored at the end if the list box still exists.
  SetDragMode(dmManual);
  const TShiftState shift = KeysToShiftState(message.WParam);
  const TPoint p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  Boolean dragged = false;
  if (GetMultiSelect()) {
    const Integer item = ItemAtPos(p, true);
    if (item >= 0 && GetSelected(item) && shift != TShiftState{ssShift, ssLeft} && shift != TShiftState{ssShift}) {
      // A press on a selected item keeps the selection and starts dragging at once.
      if (FContainer) FContainer->BeginDrag(false);
      dragged = true;
    }
  }
  if (!dragged) {
    inherited::WndProc(message);
    if (!guard.Alive()) return;
    // In a multi-select list, a press with Ctrl or Shift changes the selection and is not taken as
    // the start of a drag.
    if (FContainer && !(GetMultiSelect() && (shift.Contains(ssCtrl) || shift.Contains(ssShift))))
      FContainer->BeginDrag(false);
  }
  if (guard.Alive()) SetDragMode(dmAutomatic);
}

void TcxCustomInnerListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      inherited::Dispatch(message);
      message.Result |= DLGC_WANTCHARS;
      // GetKeyState is negative while the key is down, so the arrow keys are claimed except when
      // Ctrl is held; the form may then use them.
      if (GetKeyState(VK_CONTROL) >= 0) message.Result |= DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS: {
      TLinkGuard guard(this);
      inherited::Dispatch(message);
      if (!guard.Alive() || !FContainer || FContainer->IsContainerDestroying() || IsDestroyingListBox()) return;
      // WParam names the window that lost the focus. When that is the container itself, the focus
      // merely moved inside the pair and no change is reported.
      if (!FContainer->HandleAllocated() || reinterpret_cast<HWND>(message.WParam) != FContainer->GetHandle())
        FContainer->FocusChanged();
      return;
    }
    case WM_KILLFOCUS: {
      TLinkGuard guard(this);
      inherited::Dispatch(message);
      if (guard.Alive() && FContainer && !FContainer->IsContainerDestroying()) FContainer->FocusChanged();
      return;
    }
    case CM_MOUSEENTER: return;
    case CM_MOUSELEAVE:
      if (FContainer) FContainer->RefreshStateAtCursor(true);
      return;
    case WM_PRINTCLIENT: DefaultHandler(message); return;
    case CN_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
      TCanvas* canvas = TCustomListBox::GetCanvas();
      const TOwnerDrawState state = [&] {
        TOwnerDrawState s;
        if (di->itemState & ODS_SELECTED) s.Include(odSelected);
        if (di->itemState & ODS_FOCUS) s.Include(odFocused);
        if (di->itemState & ODS_DISABLED) s.Include(odDisabled);
        return s;
      }();
      // The canvas borrows the DC for this one item. Its state is saved first and restored after
      // the canvas has let go of the handle, so fonts and brushes selected for the item do not
      // remain in the DC.
      const int saved = SaveDC(di->hDC);
      canvas->SetHandle(di->hDC);
      canvas->SetFont(GetFont());
      canvas->SetBrush(GetBrush());
      if (di->itemState & ODS_SELECTED) {
        canvas->GetBrush()->SetColor(clHighlight);
        canvas->GetFont()->SetColor(clHighlightText);
      }
      // An empty list box that has the focus asks for item -1, which arrives as a large unsigned
      // number and turns negative in the cast. There is no item to draw then, only background.
      if (int(di->itemID) < 0)
        canvas->FillRect(di->rcItem);
      else
        DrawItem(Integer(di->itemID), di->rcItem, state);
      if ((di->itemState & ODS_FOCUS) && DrawsItemsByDefault()) ::DrawFocusRect(di->hDC, &di->rcItem);
      canvas->SetHandle(nullptr);
      RestoreDC(di->hDC, saved);
      message.Result = 1;
      return;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

void TcxCustomInnerListBox::DefaultHandler(TMessage& message) {
  // The container gets the first chance at a message that nobody handled. If it takes the message,
  // the list's default handling is skipped.
  if (FContainer && FContainer->TryHandleInnerControlMessage(message)) return;
  inherited::DefaultHandler(message);
}

// ---- Keys, mouse, drag --------------------------------------------------------------------------

void TcxCustomInnerListBox::KeyDown(Word& key, TShiftState shift) {
  TLinkGuard guard(this);
  // The container's handlers come first, and a key they set to zero is used up. This is also where
  // Tab is handled, since the container's KeyDown moves the focus. The guard covers a handler that
  // closes the form.
  if (FContainer) FContainer->KeyDown(key, shift);
  if (guard.Alive() && key != 0) inherited::KeyDown(key, shift);
}

void TcxCustomInnerListBox::KeyUp(Word& key, TShiftState shift) {
  if (key == VK_TAB) key = 0;
  TLinkGuard guard(this);
  if (FContainer) FContainer->KeyUp(key, shift);
  if (guard.Alive() && key != 0) inherited::KeyUp(key, shift);
}

void TcxCustomInnerListBox::KeyPress(char& key) {
  if (key == '\t') key = 0;
  TLinkGuard guard(this);
  if (FContainer) FContainer->KeyPress(key);
  if (!guard.Alive()) return;
  if (key == '\r') key = 0;
  // OnKeyPress, also with a key the container or Enter emptied, without the platform list box's
  // own search: the search below replaces it.
  TWinControl::KeyPress(key);
  if (guard.Alive() && key != 0) ProcessAutoCompleteKey(key);
}

void TcxCustomInnerListBox::ProcessAutoCompleteKey(char& key) {
  if (!GetAutoComplete() || !HandleAllocated()) return;
  const DWORD now = GetTickCount();
  // With a delay of 500 ms, "a" followed by "b" after 200 ms searches for "ab", and after 600 ms
  // for "b". The unsigned subtraction stays right when the tick count wraps round to zero.
  if (now - FLastKeyTime >= GetAutoCompleteDelay()) FSearchText.clear();
  FLastKeyTime = now;
  // Windows-1251 has no double-byte characters: every key is one character.
  if (key == '\b') {
    if (!FSearchText.empty()) FSearchText.pop_back();
  } else {
    FSearchText += key;
  }
  TLinkGuard guard(this);
  // Deleting the last character goes back to the first item, as an empty search text matches from
  // the top.
  if (FSearchText.empty()) {
    SetItemIndex(0);
    Click();
    return;
  }
  // Starting at -1 makes the search cover the list from its first item, so a longer text can still
  // match the item already selected. A negative result leaves the selection as it was.
  const Integer found = IsVirtual() ? DoFindData(FSearchText)
                                    : Integer(SendMessage(GetHandle(), LB_FINDSTRING, WPARAM(-1),
                                                          reinterpret_cast<LPARAM>(FSearchText.c_str())));
  if (found >= 0) {
    // In a multi-select list, setting the item index moves the focus but selects nothing, so the
    // found item is selected by its own message after the old selection is cleared.
    if (GetMultiSelect()) {
      ClearSelection();
      SendMessage(GetHandle(), LB_SELITEMRANGE, 1, MAKELPARAM(found, found));
    }
    SetItemIndex(found);
    Click();
  }
  // A character that went into the search is used up. Backspace, Enter and Escape stay in place
  // for the caller.
  if (guard.Alive() && key != '\b' && key != '\r' && key != '\x1b') key = 0;
}

void TcxCustomInnerListBox::Click() {
  TLinkGuard guard(this);
  inherited::Click();
  if (!guard.Alive()) return;
  // The selection may have scrolled the list, so the own vertical bar is moved to the new top item
  // before the container's click handler runs.
  if (FVScrollBar && FVScrollBar->GetVisible() && HandleAllocated()) FVScrollBar->SetPosition(GetTopIndex());
  if (FContainer) FContainer->Click();
}

void TcxCustomInnerListBox::DblClick() {
  TLinkGuard guard(this);
  inherited::DblClick();
  if (guard.Alive() && FContainer) FContainer->DblClick();
}

void TcxCustomInnerListBox::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseDown(button, shift, x, y);
  if (!guard.Alive() || !FContainer) return;
  TcxContainer* container = FContainer;
  // The container has a guard of its own, since its handler may free it separately from the list
  // box. The mouse-down flag is cleared after both a normal and a failed call, but not in a
  // container that is gone.
  TLinkGuard containerGuard(container);
  container->SetInnerControlMouseDown(true);
  try {
    // The container expects its own coordinates, so the list box's position is added: in a list
    // placed at (2, 2), the point (10, 5) is passed on as (12, 7). The move, release and drag
    // handlers convert the same way.
    container->MouseDown(button, shift, x + GetLeft(), y + GetTop());
  } catch (...) {
    if (containerGuard.Alive()) container->SetInnerControlMouseDown(false);
    throw;
  }
  if (containerGuard.Alive()) container->SetInnerControlMouseDown(false);
}

void TcxCustomInnerListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  if (guard.Alive() && FContainer) FContainer->MouseMove(shift, x + GetLeft(), y + GetTop());
}

void TcxCustomInnerListBox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  if (guard.Alive() && FContainer) FContainer->MouseUp(button, shift, x + GetLeft(), y + GetTop());
}

bool TcxCustomInnerListBox::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  // The container may use the wheel for itself; the list scrolls only when it did not.
  if (FContainer && FContainer->DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  return inherited::DoMouseWheel(shift, wheelDelta, mousePos);
}

void TcxCustomInnerListBox::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  // With a container, drag events go to it alone and the list box's own drag handlers do not run.
  // To the outside, the pair is one drop target.
  if (FContainer)
    FContainer->DragOver(source, x + GetLeft(), y + GetTop(), state, accept);
  else
    inherited::DragOver(source, x, y, state, accept);
}

void TcxCustomInnerListBox::DragDrop(TObject* source, Integer x, Integer y) {
  if (FContainer)
    FContainer->DragDrop(source, x + GetLeft(), y + GetTop());
  else
    inherited::DragDrop(source, x, y);
}
