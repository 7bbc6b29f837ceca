/*
 * Implements the drop-down editors: the shared properties and editor, the popup window with its
 * frame and grip, the combo box with its list, and an editor that shows a chosen control in its
 * popup. Opening initializes the popup, sizes and places the window, then posts a show message, so
 * the window appears later from the queue. Closing through CloseUp may first accept the current
 * item; the window's closed event then finalizes the popup, fires the close events and posts a
 * deferred value. Event handlers can free the editor, so guards are checked before members are
 * touched again.
 */
#include "components/editors/cxDropDownEdit.h"

#include <algorithm>

#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxTextEditPublished.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ControlProperties.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// The constant exists for its initializer, which runs during static initialization and enters the
// properties classes into the shared registries. The combo box properties also get a filter
// helper; the popup editor's properties are registered without one.
const bool kDropDownEditorsRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxComboBoxProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryComboBoxItem));
  GetEditPropertiesRegistry()->AddClass(TcxPopupEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryPopupItem));
  FilterEditsController()->AddRegistration(TcxComboBoxProperties::StaticClass(),
                                          TcxFilterComboBoxHelper::StaticClass());
  return true;
}();

// Only one popup is resized at a time: the state of that resize.
struct TPopupResizeState {
  // True from a press on a sizing side until the release, or until the window closes or is
  // destroyed in the middle of a drag.
  Boolean Resizing = false;
  // Remembers that a sizing cursor was set here, so the default cursor is put back just when there
  // is something to undo.
  Boolean CursorShown = false;
  // Distance from the mouse to the dragged edges at the press. It stays constant during the drag,
  // so an edge follows the mouse without jumping to it.
  Integer GrabX = 0, GrabY = 0;
  // Which edges move: -1 for left or top, 1 for right or bottom, 0 for an axis that stays as it
  // is.
  Integer SideX = 0, SideY = 0;
  // The rectangle last handed to ShowSizeFrame, empty while the frame is hidden. MouseMove
  // compares with it to skip a frame that did not change.
  TRect LastFrame{};
  // Survives the hiding of the frame, so the release can read the final bounds from it. The press
  // stores the current bounds here, which makes a click on the grip without any movement apply the
  // size the window already has.
  TRect LastNonEmptyFrame{};
};
// Built on first use and shared by the popup windows of every editor, so code that ends a drag has
// to make sure the drag is its own.
TPopupResizeState& ResizeState() {
  static TPopupResizeState state;
  return state;
}

// Pixels the drawn shadow takes from the right and bottom of the window. Layout, painting,
// positioning and the window region all subtract or add this one value and have to agree on it.
constexpr Integer kShadowSize = 3;

// The larger of two system sizes, from which the panel height, grip, close button and sizing
// border are derived. With 17 and 22 it gives 22: the grip's hit area is then 20 pixels wide and
// the close button 18.
Integer SystemPanelMetric() { return std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE)); }

// Equal signs mean the top-left or bottom-right corner, which share one diagonal; opposite signs
// mean the other diagonal. So (-1, -1) and (1, 1) give crSizeNWSE, (1, -1) gives crSizeNESW, and
// (0, 0) gives the default cursor, which SetResizeCursor reads as "not on a sizing side".
TCursor CursorForSides(Integer horz, Integer vert) {
  if (horz != 0 && vert != 0) return horz == vert ? crSizeNWSE : crSizeNESW;
  if (horz != 0) return crSizeWE;
  if (vert != 0) return crSizeNS;
  return crDefault;
}

// Runs `body` with the flag set, restoring the previous value afterwards (also on an exception).
template <class F>
void WithFlag(Boolean& flag, Boolean value, F&& body) {
  // The old value is kept instead of assuming the opposite of the new one, so a nested call leaves
  // the flag as the outer call set it.
  const Boolean saved = flag;
  flag = value;
  try {
    body();
  } catch (...) {
    flag = saved;
    throw;
  }
  flag = saved;
}

}  // namespace

// ==== Drop-down editor properties =============================================================

TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner) {
  // Whatever buttons the base class set up are dropped, which leaves the down button added next as
  // the single button, at index 0.
  GetButtons()->Clear();
  auto* button = static_cast<TcxEditButton*>(GetButtons()->Add());
  button->SetKind(bkDown);
  // The button whose picture ButtonGlyph reads and writes. The index may point at no button, since
  // buttons can be removed later, so its users check the range first.
  FGlyphButtonIndex = GetDefaultGlyphButtonIndex();
}

// A source of another class is left to the base class. Otherwise the copy runs between BeginUpdate
// and EndUpdate, and EndUpdate is reached on the exception path too, so the update count stays
// balanced.
void TcxCustomDropDownEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomDropDownEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetImmediateDropDown(s->FImmediateDropDown);
    SetImmediatePopup(s->FImmediatePopup);
    SetButtonHeldWhileOpen(s->FButtonHeldWhileOpen);
    SetPopupAutoSize(s->FPopupAutoSize);
    SetPopupClientEdge(s->FPopupClientEdge);
    SetPopupOrientation(s->FPopupOrientation);
    // The minimums go before the sizes they limit. With an old minimum of 100 and a source of
    // minimum 50 and height 60, setting the height first would raise it to 100; in this order 60
    // is kept.
    SetPopupMinHeight(s->FPopupMinHeight);
    SetPopupMinWidth(s->FPopupMinWidth);
    SetPopupHeight(s->FPopupHeight);
    SetPopupHorzPlacement(s->FPopupHorzPlacement);
    SetPopupSizeable(s->FPopupSizeable);
    SetPopupSysPanelStyle(s->FPopupSysPanelStyle);
    SetPopupVertPlacement(s->FPopupVertPlacement);
    SetPopupWidth(s->FPopupWidth);
    SetPostPopupValueOnTab(s->FPostPopupValueOnTab);
    SetOnPopupClosed(s->GetOnPopupClosed());
    // These events are copied straight into the fields: they change nothing in the look or layout,
    // so they raise no change notice of their own here.
    FOnCloseQuery = s->FOnCloseQuery;
    FOnCloseUp = s->FOnCloseUp;
    FOnInitPopup = s->FOnInitPopup;
    FOnPopup = s->FOnPopup;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

orv::ClassOf<TcxCustomEditPopupWindow> TcxCustomDropDownEditProperties::GetPopupWindowClass() {
  return TcxCustomEditPopupWindow::StaticClass();
}

TcxCustomEditClass TcxCustomDropDownEditProperties::GetEditClass() { return TcxCustomDropDownEdit::StaticClass(); }

TcxCustomEditViewDataClass TcxCustomDropDownEditProperties::GetViewDataClass() {
  return TcxCustomDropDownEditViewData::StaticClass();
}

// Gives nullptr when the index points at no button. SetGlyphButtonIndex relies on this: a non-null
// result proves that the current index is valid.
TBitmap* TcxCustomDropDownEditProperties::GetButtonGlyph() {
  if (FGlyphButtonIndex < 0 || FGlyphButtonIndex >= GetButtons()->GetCount()) return nullptr;
  return static_cast<TcxEditButton*>(GetButtons()->GetItem(FGlyphButtonIndex))->GetGlyph();
}

// Sets the picture and lets the button's kind follow it. A picture turns the button into bkGlyph;
// taking it away turns bkGlyph back into bkDown, while a button of some other kind keeps that
// kind.
void TcxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* value) {
  if (FGlyphButtonIndex < 0 || FGlyphButtonIndex >= GetButtons()->GetCount()) return;
  auto* button = static_cast<TcxEditButton*>(GetButtons()->GetItem(FGlyphButtonIndex));
  button->SetGlyph(value);
  const Boolean empty = !value || value->GetEmpty();
  if (!empty)
    button->SetKind(bkGlyph);
  else if (button->GetKind() == bkGlyph)
    button->SetKind(bkDown);
}

// Applies the same kind rule as SetButtonGlyph, but starts from the picture the button holds now,
// for pictures that arrived by another way. Without a valid glyph button it does nothing.
void TcxCustomDropDownEditProperties::SyncGlyphButtonKind() {
  if (FGlyphButtonIndex < 0 || FGlyphButtonIndex >= GetButtons()->GetCount()) return;
  auto* button = static_cast<TcxEditButton*>(GetButtons()->GetItem(FGlyphButtonIndex));
  // HasGlyph is asked first, so GetGlyph is called just for a button that has a bitmap.
  const Boolean empty = !button->HasGlyph() || button->GetGlyph()->GetEmpty();
  // The Kind's own change is part of the change that called for it: it is not told of itself.
  WithoutNotice([&] {
    if (!empty)
      button->SetKind(bkGlyph);
    else if (button->GetKind() == bkGlyph)
      button->SetKind(bkDown);
  });
}

// The kind is brought in line before the notice goes out, so listeners that read the buttons see a
// kind that fits the picture.
void TcxCustomDropDownEditProperties::NotifyChanged() {
  SyncGlyphButtonKind();
  inherited::NotifyChanged();
}

void TcxCustomDropDownEditProperties::ButtonsChanged(TObject* sender) {
  // A glyph also reaches the glyph button without ButtonGlyph: read into its bitmap from a form
  // description (while changes are not told) or drawn into it at run time. The Kind follows at
  // once, so that an editor or a repository item loaded with a glyph shows it.
  SyncGlyphButtonKind();
  inherited::ButtonsChanged(sender);
}

// Moves the picture along with the index. When the new index points at a button and the old one
// has a non-empty picture, the new button takes the picture and becomes bkGlyph; in other cases
// just the number changes.
void TcxCustomDropDownEditProperties::SetGlyphButtonIndex(Integer value) {
  if (value == FGlyphButtonIndex) return;
  TBitmap* glyph = GetButtonGlyph();
  if (value >= 0 && value < GetButtons()->GetCount() && glyph && !glyph->GetEmpty()) {
    auto* button = static_cast<TcxEditButton*>(GetButtons()->GetItem(value));
    // Copied before the old button is cleared below, because the bitmap read here belongs to the
    // old button.
    button->SetGlyph(glyph);
    button->SetKind(bkGlyph);
    // The old index needs no range check: the non-null bitmap came through it.
    static_cast<TcxEditButton*>(GetButtons()->GetItem(FGlyphButtonIndex))->SetGlyph(nullptr);
  }
  // Stored even when it lies outside the collection. With two buttons and a value of 5 no picture
  // moves, and ButtonGlyph then reads as nullptr until the index is valid again.
  FGlyphButtonIndex = value;
}

void TcxCustomDropDownEditProperties::SetButtonHeldWhileOpen(Boolean value) {
  if (value == FButtonHeldWhileOpen) return;
  FButtonHeldWhileOpen = value;
  Changed();
}

// PopupAlignment has no field of its own: it is the horizontal placement in another enumeration. A
// placement other than centre or right reads as left.
TAlignment TcxCustomDropDownEditProperties::GetPopupAlignment() const {
  switch (FPopupHorzPlacement) {
    case pahCenter: return taCenter;
    case pahRight: return taRightJustify;
    default: return taLeftJustify;
  }
}

// The reverse mapping. The comparison is made on the placement, so setting the alignment already
// in effect raises no change.
void TcxCustomDropDownEditProperties::SetPopupAlignment(TAlignment value) {
  const TcxPopupAlignHorz placement =
      value == taCenter ? pahCenter : (value == taRightJustify ? pahRight : pahLeft);
  if (placement == FPopupHorzPlacement) return;
  FPopupHorzPlacement = placement;
  Changed();
}

void TcxCustomDropDownEditProperties::SetPopupClientEdge(Boolean value) {
  if (value == FPopupClientEdge) return;
  FPopupClientEdge = value;
  Changed();
}

// Zero is raised to the minimum as well, unlike in SetPopupWidth: with a minimum of 100, a height
// of 0 or 60 becomes 100.
void TcxCustomDropDownEditProperties::SetPopupHeight(Integer value) {
  // A description gives the height before its minimum: it is not held to the minimum it replaces
  // (the minimum read next sets the height again).
  if (value < FPopupMinHeight && !IsOwnerLoading()) value = FPopupMinHeight;
  FPopupHeight = value;
}

// A negative minimum counts as 0. The stored height is set again so that it meets the new minimum
// at once: height 80 becomes 100 when the minimum changes from 50 to 100.
void TcxCustomDropDownEditProperties::SetPopupMinHeight(Integer value) {
  FPopupMinHeight = std::max(value, 0);
  SetPopupHeight(FPopupHeight);
}

// Sets the stored width again for the same reason as with the height, except that a width of 0
// stays 0.
void TcxCustomDropDownEditProperties::SetPopupMinWidth(Integer value) {
  FPopupMinWidth = std::max(value, 0);
  SetPopupWidth(FPopupWidth);
}

// Zero is a value of its own: the window's size calculation then takes the editor's width. So with
// a minimum of 100, a width of 60 becomes 100, while 0 is kept and -5 becomes 0.
void TcxCustomDropDownEditProperties::SetPopupWidth(Integer value) {
  if (value < 0) value = 0;
  if (value > 0 && value < FPopupMinWidth) value = FPopupMinWidth;
  FPopupWidth = value;
}

void TcxCustomDropDownEditProperties::SetPopupSizeable(Boolean value) {
  if (value == FPopupSizeable) return;
  FPopupSizeable = value;
  Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSysPanelStyle(Boolean value) {
  if (value == FPopupSysPanelStyle) return;
  FPopupSysPanelStyle = value;
  Changed();
}

// ==== Popup look and feel, inner edit, view data ==============================================

TcxEditPopupControlLookAndFeel::TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* edit)
    : TcxLookAndFeel(edit), FEdit(edit) {}

// An in-place editor takes the kind from its style. A stand-alone one derives it from how its
// first visible button is drawn, so the popup matches what the user sees; without view info or
// buttons it is lfStandard.
TcxLookAndFeelKind TcxEditPopupControlLookAndFeel::GetEffectiveKind() const {
  if (!FEdit) return lfStandard;
  if (FEdit->IsInplace()) return FEdit->GetStyle()->GetLookAndFeel()->GetKind();
  TcxCustomEditViewInfo* viewInfo = FEdit->GetEditViewInfo();
  if (!viewInfo || viewInfo->GetButtonCount() == 0) return lfStandard;
  switch (viewInfo->GetButton(0)->Style) {
    case btsFlat:
    case btsSimple:
    case btsHotFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

// Read from the view info, which holds what the last calculation decided, and false as long as the
// editor has none.
Boolean TcxEditPopupControlLookAndFeel::GetEffectiveNativeStyle() const {
  TcxCustomEditViewInfo* viewInfo = FEdit ? FEdit->GetEditViewInfo() : nullptr;
  return viewInfo && viewInfo->NativeStyle;
}

// The skin of the editor's own style: the popup and the controls in it are drawn with it.
AnsiString TcxEditPopupControlLookAndFeel::GetEffectiveSkinName() const {
  return FEdit ? FEdit->GetStyle()->GetLookAndFeel()->GetSkinName() : AnsiString();
}

TcxCustomLookAndFeelPainterClass TcxEditPopupControlLookAndFeel::GetEffectiveSkinPainter() const {
  TcxCustomLookAndFeelPainterClass painter;
  FindSkinPainter(GetEffectiveSkinName(), painter);
  return painter;
}

// Compares the values worked out from the editor with the stored ones and passes on just the
// differences. RefreshViewState calls it after each calculation, so the comparison keeps an
// unchanged editor from causing notices.
void TcxEditPopupControlLookAndFeel::SyncWithEditor() {
  TcxLookAndFeelValues changed;
  if (GetEffectiveKind() != GetKind()) changed.Include(lfvKind);
  if (GetEffectiveNativeStyle() != GetNativeStyle()) changed.Include(lfvNativeStyle);
  if (GetEffectiveSkinName() != GetSkinName()) changed.Include(lfvSkinName);
  if (!changed.Empty()) HandleMasterChanged(this, changed);
}

// While the popup is open, the hint of the text field is refused. The result is set after the
// inherited handling, which could otherwise overwrite it.
void TcxCustomDropDownInnerEdit::Dispatch(TMessage& message) {
  if (message.Msg == CM_HINTSHOW) {
    inherited::Dispatch(message);
    if (auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(GetEdit()))
      if (edit->HasOpenPopup()) message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

void TcxCustomDropDownEditViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds,
                                                      Boolean isMouseEvent, TcxCustomEditViewInfo* viewInfo,
                                                      TShiftState shift, Integer button, const TPoint& mousePos) {
  auto* properties = static_cast<TcxCustomDropDownEditProperties*>(Properties);
  // A themed box under desktop composition holds its drop-down button while the list is open and
  // draws no selection bar of its own.
  const Boolean composedNative = UsesNativeStyleFlag && IsDesktopCompositionEnabled();
  // Set before the inherited calculation because IsButtonHeldDown reads it while button states are
  // worked out.
  ButtonHeldWhileOpen = properties->GetButtonHeldWhileOpen() || composedNative;
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  auto* textViewInfo = static_cast<TcxCustomTextEditViewInfo*>(viewInfo);
  textViewInfo->PopupIsOpen = PopupOpen;
  auto* edit = dynamic_cast<TcxCustomTextEdit*>(Edit);
  // The highlighted bar belongs to the list-only style (editing style 2) in a focused,
  // stand-alone, opaque editor whose popup is closed. It also gives way to the highlighted search
  // prefix when the properties keep that prefix visible.
  textViewInfo->SelectionBarShown = properties->GetEditingStyle() == 2 && !viewInfo->InplaceView &&
                                    viewInfo->IsFocused && !viewInfo->IsTransparentView && !PopupOpen &&
                                    !composedNative &&
                                    !(edit && properties->GetKeepFixedListPrefix() && edit->GetIncrementalSearchShown());
}

Integer TcxCustomDropDownEditViewData::GetEditNativeState(TcxCustomEditViewInfo* viewInfo) {
  const Integer state = inherited::GetEditNativeState(viewInfo);
  // A focused list-only box under composition looks like a button: normal, or hot under the mouse.
  if (state == 3 && TextProperties()->GetEditingStyle() == 2 && !PopupOpen)
    return ContainerStateFlags.Contains(csHotTrack) ? 2 : 1;
  return state;
}

namespace {

// The view info lists the visible buttons only: the drop-down button is the one whose place
// among all the buttons is the default glyph button's, so another button stays pressable and
// unheld when a hidden drop-down button would have come before it.
Boolean IsDropDownButtonAt(TcxCustomDropDownEditProperties* properties, TcxCustomEditViewInfo* viewInfo,
                           Integer index) {
  // Translates a position among the visible buttons into one among all buttons. With button 0
  // hidden, the first visible button has position 0 but ButtonIndex 1, so it is not mistaken for a
  // default button at 0. A position without a view info entry is used unchanged.
  const Integer buttonIndex =
      viewInfo && index >= 0 && index < viewInfo->GetButtonCount() ? viewInfo->GetButton(index)->ButtonIndex : index;
  return buttonIndex == properties->GetDefaultGlyphButtonIndex();
}

}  // namespace

// Refuses presses on the drop-down button while HotWhileOpen is set, so the click that closes the
// popup from outside does not open it again. Other buttons stay pressable.
Boolean TcxCustomDropDownEditViewData::CanPressButton(TcxCustomEditViewInfo* viewInfo, Integer index) {
  auto* properties = static_cast<TcxCustomDropDownEditProperties*>(Properties);
  return !(HotWhileOpen && IsDropDownButtonAt(properties, viewInfo, index));
}

// A button is held when the base class says so, or when it is the drop-down button, holding is
// switched on and the popup is open or was open under the mouse.
Boolean TcxCustomDropDownEditViewData::IsButtonHeldDown(TcxCustomEditViewInfo* viewInfo, Integer index) {
  if (inherited::IsButtonHeldDown(viewInfo, index)) return true;
  // Without an editor, as in a cell that is merely drawn, there is no popup to hold a button for.
  if (!Edit || !(PopupOpen || HotWhileOpen)) return false;
  auto* properties = static_cast<TcxCustomDropDownEditProperties*>(Properties);
  return ButtonHeldWhileOpen && IsDropDownButtonAt(properties, viewInfo, index);
}

// ==== Drop-down editor ========================================================================

void TcxCustomDropDownEdit::Initialize() {
  inherited::Initialize();
  // At design time no popup window exists, which is why later methods test FPopupWindow before
  // using it.
  if (!GetComponentState().Contains(csDesigning)) CreatePopupWindow();
  // Feeds the popup and its list with the look worked out from the editor. It is kept up to date
  // by RefreshViewState and freed in the destructor.
  FPopupLookAndFeel = new TcxEditPopupControlLookAndFeel(this);
  FPopupLookAndFeel->SetOnChanged(
      TcxLookAndFeelChangedEvent(this, &TcxCustomDropDownEdit::PopupLookAndFeelChanged));
}

// Ends a queued or open popup while the editor is still whole, before the base class starts to
// take it apart.
void TcxCustomDropDownEdit::BeforeDestruction() {
  if (FPopupWindow) {
    CancelPendingShow();
    if (FPopupWindow->IsVisible()) {
      // The closed event is detached first, so this close does not run PopupWindowClosed and the
      // application's close handlers.
      FPopupWindow->SetOnClosed({});
      FPopupWindow->CloseUp();
    }
  }
  inherited::BeforeDestruction();
}

TcxCustomDropDownEdit::~TcxCustomDropDownEdit() {
  // The window goes first, because its view info takes painters from the look-and-feel object
  // freed next.
  FreeAndNil(FPopupWindow);
  FreeAndNil(FPopupLookAndFeel);
}

TcxCustomEditPropertiesClass TcxCustomDropDownEdit::GetPropertiesClass() {
  return TcxCustomDropDownEditProperties::StaticClass();
}

TClass TcxCustomDropDownEdit::GetInnerEditClass() { return TcxCustomDropDownInnerEdit::StaticClass(); }

TcxCustomEditDataClass TcxCustomDropDownEdit::GetEditDataClass() { return TcxCustomDropDownEditData::StaticClass(); }

// Starts the data of an in-place editor with the popup size of the properties. Later changes made
// with the grip are kept in this data, per edit data object, and leave the shared properties
// alone.
void TcxCustomDropDownEdit::InitializeEditData() {
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
  if (!data) return;
  data->PopupSizeChanged = false;
  data->PopupWidth = DropDownProperties()->GetPopupWidth();
  data->PopupHeight = DropDownProperties()->GetPopupHeight();
}

// Creates the window in the class the properties name and connects its events, which is how the
// window's life reaches this editor. The editor keeps the pointer and frees the window in its
// destructor.
void TcxCustomDropDownEdit::CreatePopupWindow() {
  FPopupWindow = static_cast<TcxCustomEditPopupWindow*>(DropDownProperties()->GetPopupWindowClass().Create(this));
  // Whether the popup takes the focus depends on the properties, which can change;
  // SetupPopupWindow therefore sets it again at each opening.
  FPopupWindow->SetCaptureFocus(DropDownProperties()->PopupTakesFocus());
  FPopupWindow->GetStyle()->GetLookAndFeel()->SetMaster(GetStyle()->GetLookAndFeel());
  FPopupWindow->SetOnClosed(TNotifyEvent(this, &TcxCustomDropDownEdit::PopupWindowClosed));
  FPopupWindow->SetOnCloseQuery(TCloseQueryEvent(this, &TcxCustomDropDownEdit::PopupWindowCloseQuery));
  FPopupWindow->SetOnClosing(TNotifyEvent(this, &TcxCustomDropDownEdit::PopupWindowClosing));
  FPopupWindow->SetOnShown(TNotifyEvent(this, &TcxCustomDropDownEdit::PopupWindowShowed));
  FPopupWindow->SetOnShowing(TNotifyEvent(this, &TcxCustomDropDownEdit::PopupWindowShowing));
}

Boolean TcxCustomDropDownEdit::HasOpenPopup() { return FPopupWindow && FPopupWindow->IsVisible(); }

// The focus may lie in the popup while it is open, so the editor counts as focused for that time
// and does not treat its own popup as a loss of focus.
bool TcxCustomDropDownEdit::Focused() { return inherited::Focused() || HasOpenPopup(); }

// Covers the time between DropDown and the show message, when the popup is on its way but not yet
// visible. The message is looked for in the queue and left there.
Boolean TcxCustomDropDownEdit::IsShowPending() {
  if (!FPopupWindow || !FPopupWindow->HandleAllocated()) return false;
  MSG msg;
  return PeekMessage(&msg, FPopupWindow->GetHandle(), CM_SHOWPOPUPWINDOW, CM_SHOWPOPUPWINDOW, PM_NOREMOVE);
}

// Asking for the state already in effect does nothing, and a popup whose show is still queued is
// not asked for again, which would initialize and post a second time.
void TcxCustomDropDownEdit::ChangeDropState(Boolean open) {
  if (open == HasOpenPopup()) return;
  if (!open) {
    CloseUp(dcrOther);
    return;
  }
  if (!IsShowPending()) DropDown();
}

// Takes a queued show message back. As the window never opened, it will raise no closed event, so
// the closing steps are run here by hand; without them the popup would stay marked as initialized.
void TcxCustomDropDownEdit::CancelPendingShow() {
  if (!FPopupWindow || !FPopupWindow->HandleAllocated()) return;
  MSG msg;
  if (PeekMessage(&msg, FPopupWindow->GetHandle(), CM_SHOWPOPUPWINDOW, CM_SHOWPOPUPWINDOW, PM_REMOVE))
    PopupWindowClosed(FPopupWindow);
}

// The area the popup opens beside, in the coordinates of the editor's parent: a local rectangle
// moved by Left and Top. For a local rectangle from 0 to 100, Left 20 and a shadow of 3, the
// result runs from 20 to 123.
TRect TcxCustomDropDownEdit::GetPopupOwnerBounds() {
  TRect r{0, 0, GetWidth(), GetHeight()};
  if (IsInplace()) {
    // The host's cell, when it gave one, is what the popup opens beside.
    const TRect cell = GetBoundsRect();
    r = TRect{0, 0, cell.Width(), cell.Height()};
  } else {
    r = GetHotTrackArea();
  }
  // The right edge alone grows by the shadow; the bottom stays, so a popup below the editor starts
  // at the edit box itself.
  if (GetEditViewInfo()->Shadow) r.Right += kShadowSize;
  r.Left += GetLeft();
  r.Right += GetLeft();
  r.Top += GetTop();
  r.Bottom += GetTop();
  return r;
}

// Prepares the popup and queues its showing; on return the window is not visible yet. An editor
// without a visible window is left alone, and no popup event fires for it.
void TcxCustomDropDownEdit::DropDown() {
  if (!HandleAllocated() || !IsWindowVisible(GetHandle())) return;
  // Runs before CanDropDown, because an OnInitPopup handler may fill the list or choose the
  // control that makes opening possible.
  DoInitPopup();
  if (!CanDropDown()) {
    // The init events have run, so a refused opening needs the finalizing ones to keep the pair
    // balanced.
    FinalizePopup();
    return;
  }
  SetupPopupWindow();
  // The message below needs a window to go to, and the handle is otherwise not created before the
  // first showing.
  FPopupWindow->HandleNeeded();
  // The focus target travels with the show message: the window opens with it.
  TWinControl* focusTarget = GetPopupFocusedControl();
  PostMessage(FPopupWindow->GetHandle(), CM_SHOWPOPUPWINDOW, 0, reinterpret_cast<LPARAM>(focusTarget));
}

// Runs the init events once per opening: repeated calls return until FinalizePopup clears the
// flag.
void TcxCustomDropDownEdit::DoInitPopup() {
  if (FPopupInitialized) return;
  // Set before the handlers run, so that a handler which opens the popup itself does not start
  // them again. A failing handler resets it, so the next attempt initializes anew.
  FPopupInitialized = true;
  try {
    TcxCustomDropDownEditProperties* own = static_cast<TcxCustomDropDownEditProperties*>(GetProperties());
    if (own->GetOnInitPopup()) own->GetOnInitPopup()(this);
    // With a repository item the editor's own properties and the effective ones are two objects,
    // and both handlers run. The comparison with own keeps a single handler from firing twice when
    // they are the same object.
    if (GetRepositoryItem() && DropDownProperties() != own && DropDownProperties()->GetOnInitPopup())
      DropDownProperties()->GetOnInitPopup()(this);
    // After the handlers, so the list starts from the items they left.
    if (TextProperties()->UseLookupData() && GetLookupDataInterface()) GetLookupDataInterface()->InitializePopup();
  } catch (...) {
    FPopupInitialized = false;
    throw;
  }
}

// Makes the lookup list a child of the popup window when the properties show one there. It is
// called when the editor's handle is created and again before each opening, since properties and
// lookup data can change in between.
void TcxCustomDropDownEdit::PlaceLookupListInPopup() {
  if (!FPopupWindow || GetComponentState().Contains(csDesigning)) return;
  if (TextProperties()->UseLookupData() && GetLookupDataInterface() && TextProperties()->ShowsLookupListInPopup())
    GetLookupDataInterface()->PrepareList(FPopupWindow);
}

// Hands the settings of the effective properties and the current view info to the window. It has
// to run before CalculateSize, which reads the requested sizes, limits and frame from the window.
void TcxCustomDropDownEdit::ApplyPopupWindowProperties() {
  TcxCustomDropDownEditProperties* p = DropDownProperties();
  TcxCustomEditPopupWindow* w = FPopupWindow;
  w->SetOwnerParent(GetParent());
  w->SetDirection(p->GetPopupOrientation());
  w->SetAlignHorz(p->GetPopupHorzPlacement());
  w->SetAlignVert(p->GetPopupVertPlacement());
  w->SetHasClientEdge(p->GetPopupClientEdge());
  w->SetMinHeight(p->GetPopupMinHeight());
  w->SetMinWidth(p->GetPopupMinWidth());
  w->SetAutoSizeContent(p->GetPopupAutoSize());
  w->SetSizeable(p->GetPopupSizeable());
  w->SetHasSysPanel(p->GetPopupSysPanelStyle());
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
  // An in-place editor with a sizeable popup takes the size from its edit data, so a size dragged
  // in one place does not spread to other users of the same properties.
  if (IsInplace() && p->GetPopupSizeable() && data) {
    w->SetRequestedWidth(data->PopupWidth);
    w->SetRequestedHeight(data->PopupHeight);
  } else {
    w->SetRequestedWidth(p->GetPopupWidth());
    w->SetRequestedHeight(p->GetPopupHeight());
  }
  w->SetShowsCloseButton(GetActiveEditStyle()->GetShowPopupCloseButton());
  w->SetFrameStyle(GetEditViewInfo()->PopupFrameStyle);
  w->SetNativeStyle(GetEditViewInfo()->NativeStyle);
  w->SetShowsShadow(GetEditViewInfo()->Shadow);
}

// The order matters: content and settings first, then the size that depends on them, the position
// that depends on the size, and last the layout of the final bounds. It also runs for an open
// popup when properties change.
void TcxCustomDropDownEdit::SetupPopupWindow() {
  FPopupWindow->SetCaptureFocus(DropDownProperties()->PopupTakesFocus());
  PlaceLookupListInPopup();
  ApplyPopupWindowProperties();
  TPoint position;
  // While this is set, the window's CanResize accepts sizes as they come and does not round them
  // to list rows. It is cleared on the exception path as well.
  FPopupWindow->SetCalculating(true);
  try {
    FPopupWindow->CalculateSize();
    FPopupWindow->CalculatePosition(position);
    if (DropDownProperties()->PopupMustFitWorkArea()) FPopupWindow->FitToWorkArea(position);
  } catch (...) {
    FPopupWindow->SetCalculating(false);
    throw;
  }
  FPopupWindow->SetCalculating(false);
  FPopupWindow->SetBounds(position.X, position.Y, FPopupWindow->GetWidth(), FPopupWindow->GetHeight());
  // The client rectangle is worked out from the bounds just set, so the content can be placed only
  // after this step.
  FPopupWindow->CalculateViewInfo();
  PositionPopupContent(FPopupWindow->GetPopupViewInfo()->ClientRect);
  // The grip corner may have changed without the size: the shape follows the new position.
  FPopupWindow->UpdateWindowRegion();
  // Where windows can be layered, the popup is as translucent as the form the editor lies on.
  if (TCustomForm* form = GetParentForm(this)) {
    const HMODULE user32 = GetModuleHandle("USER32");
    if (user32 && GetProcAddress(user32, "SetLayeredWindowAttributes")) {
      FPopupWindow->SetAlphaBlend(form->GetAlphaBlend());
      FPopupWindow->SetAlphaBlendValue(form->GetAlphaBlendValue());
      FPopupWindow->SetTransparentColor(form->GetTransparentColor());
      FPopupWindow->SetTransparentColorValue(form->GetTransparentColorValue());
    }
  }
}

// The list gets the focus when the popup takes it. Otherwise the inner edit keeps it, so typing
// goes on in the text while the popup is open. The result may be nullptr.
TWinControl* TcxCustomDropDownEdit::GetPopupFocusedControl() {
  if (TextProperties()->UseLookupData() && GetLookupDataInterface() && TextProperties()->ShowsLookupListInPopup() &&
      DropDownProperties()->PopupTakesFocus())
    return GetLookupDataInterface()->GetListControl();
  return GetInnerEdit() ? GetInnerEdit()->GetControl() : nullptr;
}

void TcxCustomDropDownEdit::PositionPopupContent(const TRect& rect) {
  if (TextProperties()->UseLookupData() && GetLookupDataInterface()) GetLookupDataInterface()->SetListBounds(rect);
}

// Runs once the window is visible. The layout is calculated and the content placed again before
// OnPopup fires, so the handler finds the popup as it is shown.
void TcxCustomDropDownEdit::PopupWindowShowed(TObject* sender) {
  RefreshStateAtCursor(false);
  FPopupWindow->CalculateViewInfo();
  PositionPopupContent(FPopupWindow->GetPopupViewInfo()->ClientRect);
  DoPopup();
  RefreshFocusDependentText();
  if (TextProperties()->UseLookupData() && GetLookupDataInterface() && GetIncrementalSearchShown() &&
      DropDownProperties()->GetImmediateDropDown() && DropDownProperties()->PopupTakesFocus()) {
    // The text before the caret is what the user has typed; the rest was completed. With "Berlin"
    // and the caret at 3 the list is searched for "Ber".
    const Integer caret = GetInnerTextEdit() ? GetInnerTextEdit()->GetSelStart() : 0;
    GetLookupDataInterface()->SyncListWithText(GetText().substr(0, std::size_t(std::max(caret, 0))));
  }
  // Cleared at each showing, so PopupWindowClosed saves a size just when the grip was used during
  // this opening.
  FPopupResizedWhileOpen = false;
}

// Fires OnPopup on the own properties and, with a repository item, on the effective ones.
void TcxCustomDropDownEdit::DoPopup() {
  // Back to the neutral value, which CloseUp takes as permission to record a reason for this
  // opening.
  FCloseReason = dcrOther;
  auto* own = static_cast<TcxCustomDropDownEditProperties*>(GetProperties());
  if (own->GetOnPopup()) own->GetOnPopup()(this);
  if (GetRepositoryItem() && DropDownProperties() != own && DropDownProperties()->GetOnPopup())
    DropDownProperties()->GetOnPopup()(this);
}

// Closes an open popup and returns at once for a closed or merely queued one. Tab, toggle and
// accept first take over the list's item and may post the value; cancel and other reasons leave
// the value alone.
void TcxCustomDropDownEdit::CloseUp(TcxDropDownCloseReason reason) {
  if (!HasOpenPopup()) return;
  // The first specific reason wins, so a reason set beforehand by ClosePopup or an outer call is
  // what OnCloseUp reports.
  if (FCloseReason == dcrOther) FCloseReason = reason;
  orv::TObjectLinkGuard guard(this);
  orv::TEditChangeEventsLock changeLock(this);
  if (reason == dcrTab || reason == dcrToggle || reason == dcrAccept) {
    IcxTextEditLookupData* data = TextProperties()->UseLookupData() ? GetLookupDataInterface() : nullptr;
    Variant oldKey;
    // The key before confirming, to tell afterwards whether the choice really changed the value.
    if (data) oldKey = data->GetKey();
    // Marks the editor modified and clicks when the key changed, provided the editor was modified
    // since it was entered. It also runs when ConfirmItem throws, because the key may have moved
    // by then.
    auto compareKeys = [&] {
      if (data && GetModifiedAfterEnter() && !AreVariantsEqual(data->GetKey(), oldKey)) MarkModifiedAndClick();
    };
    if (data) {
      // Holds back the click while the item is confirmed; compareKeys decides afterwards whether
      // one is due.
      LockClick(true);
      try {
        data->ConfirmItem();
      } catch (...) {
        LockClick(false);
        compareKeys();
        throw;
      }
      LockClick(false);
      compareKeys();
    }
    // Properties that defer the post have it done in PopupWindowClosed, once the popup is gone.
    if (!DropDownProperties()->DefersPostUntilClosed() && GetEffectiveProperties()->GetImmediatePost() &&
        CanPostEditValue())
      PostEditValue(true);
  }
  // Released before the guard is checked: the change events held until now may run handlers that
  // free the editor.
  changeLock.Unlock();
  if (!guard.Alive()) return;
  // Closed by a key or by the program, the popup no longer keeps the drop-down button from being
  // pressed under a resting pointer. (A press that closes it from outside does not come here: it
  // must not press the drop-down button and open the popup again.)
  FHotWhileOpen = false;
  // Leads to PopupWindowClosed through the window's closed event.
  if (FPopupWindow) FPopupWindow->CloseUp();
}

// The common end of each opening: it saves a dragged size, finalizes, fires the close events, then
// posts a deferred value. CancelPendingShow calls it too, for a popup that never became visible.
void TcxCustomDropDownEdit::PopupWindowClosed(TObject* sender) {
  TcxCustomDropDownEditProperties* p = DropDownProperties();
  if (p->GetPopupSizeable() && FPopupResizedWhileOpen) {
    auto* data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
    // In place, the size goes to the edit data, from which ApplyPopupWindowProperties reads it
    // back; otherwise it becomes the size in the properties and holds for later openings.
    if (IsInplace() && data) {
      data->PopupSizeChanged = true;
      data->PopupWidth = FPopupWindow->GetWidth();
      data->PopupHeight = FPopupWindow->GetHeight();
    } else {
      p->SetPopupWidth(FPopupWindow->GetWidth());
      p->SetPopupHeight(FPopupWindow->GetHeight());
    }
  }
  orv::TObjectLinkGuard guard(this);
  FinalizePopup();
  if (!guard.Alive()) return;
  // The list-only style draws its text area differently while the popup is open, so its state is
  // refreshed before the close handlers run.
  if (TextProperties()->GetEditingStyle() == 2) RefreshStateAtCursor(false);
  DoCloseUp();
  if (!guard.Alive()) return;
  orv::TEditChangeEventsLock changeLock(this);
  // The value is validated before it is posted, and the post comes after OnCloseUp, so a handler
  // can still change the value.
  if (p->DefersPostUntilClosed() && GetEffectiveProperties()->GetImmediatePost() && CanPostEditValue() &&
      ValidateEditValue(true))
    PostEditValue(false);
  changeLock.Unlock();
  if (!guard.Alive()) return;
  // Without a window there is no state under the mouse to refresh, so the flag that blocks the
  // drop-down button is cleared directly.
  if (HandleAllocated())
    RefreshStateAtCursor(false);
  else
    FHotWhileOpen = false;
}

// The counterpart of DoInitPopup. The flag is cleared first, so the second of two calls, as from
// DestroyWnd after a normal close, does nothing.
void TcxCustomDropDownEdit::FinalizePopup() {
  if (!FPopupInitialized) return;
  FPopupInitialized = false;
  // During loading the lookup data is left alone, but the finalize handlers still run.
  if (TextProperties()->UseLookupData() && GetLookupDataInterface() && !GetComponentState().Contains(csLoading))
    GetLookupDataInterface()->ClosePopupList();
  auto* own = static_cast<TcxCustomDropDownEditProperties*>(GetProperties());
  if (own->GetOnFinalizePopup()) own->GetOnFinalizePopup()(this);
  if (GetRepositoryItem() && DropDownProperties() != own && DropDownProperties()->GetOnFinalizePopup())
    DropDownProperties()->GetOnFinalizePopup()(this);
}

// The event with the close reason comes first, then the plain OnCloseUp of the own and of the
// effective properties. Each handler may free the editor, hence the check after each step.
void TcxCustomDropDownEdit::DoCloseUp() {
  orv::TObjectLinkGuard guard(this);
  FireOnCloseUp(Integer(FCloseReason));
  if (!guard.Alive()) return;
  auto* own = static_cast<TcxCustomDropDownEditProperties*>(GetProperties());
  if (own->GetOnCloseUp()) own->GetOnCloseUp()(this);
  if (!guard.Alive()) return;
  if (GetRepositoryItem() && DropDownProperties() != own && DropDownProperties()->GetOnCloseUp())
    DropDownProperties()->GetOnCloseUp()(this);
}

// Both handlers get the same canClose, so the repository item's handler sees the answer of the
// first one and can overrule it.
void TcxCustomDropDownEdit::PopupWindowCloseQuery(TObject* sender, bool& canClose) {
  auto* own = static_cast<TcxCustomDropDownEditProperties*>(GetProperties());
  if (own->GetOnCloseQuery()) own->GetOnCloseQuery()(this, canClose);
  if (GetRepositoryItem() && DropDownProperties() != own && DropDownProperties()->GetOnCloseQuery())
    DropDownProperties()->GetOnCloseQuery()(this, canClose);
}

void TcxCustomDropDownEdit::HandlePropertiesChange(TObject* sender) {
  // A popup that can no longer be sized loses the mark of a user-given size, which would otherwise
  // override the content's size once sizing is switched on again.
  if (!DropDownProperties()->GetPopupSizeable()) FPopupSizeChanged = false;
  // An open popup is laid out again at once, so it follows a property changed while it is shown.
  if (HasOpenPopup()) SetupPopupWindow();
  inherited::HandlePropertiesChange(sender);
}

// Handles the keys of the popup and consumes them by setting key to 0. Alt+Up, Alt+Down and F4
// open or close it; Enter and Escape count while it is open; the rest goes to the base class.
void TcxCustomDropDownEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  const Boolean alt = shift.Contains(ssAlt);
  // F4 is taken without Alt, because Alt+F4 belongs to the form.
  if ((alt && (key == VK_UP || key == VK_DOWN)) || (key == VK_F4 && !alt)) {
    if (HasOpenPopup())
      CloseUp(dcrToggle);
    else
      ChangeDropState(true);
    key = 0;
    return;
  }
  if ((key == VK_RETURN || key == VK_ESCAPE) && !alt && HasOpenPopup()) {
    SetKeyClosedPopup(true);
    orv::TObjectLinkGuard guard(this);
    const Boolean wasUserChange = GetUserChangeInProgress();
    // A value taken over by the key counts as the user's change. The old flag is put back on both
    // paths, but not on an editor that a handler has freed.
    SetUserChangeInProgress(true);
    try {
      // Enter accepts just when the editor agrees to be edited; otherwise the popup closes as if
      // cancelled and the value stays.
      if (key == VK_RETURN && DoEditing())
        CloseUp(dcrAccept);
      else
        CloseUp(dcrCancel);
    } catch (...) {
      if (guard.Alive()) SetUserChangeInProgress(wasUserChange);
      throw;
    }
    if (!guard.Alive()) return;
    SetUserChangeInProgress(wasUserChange);
    // If the popup is still open, the key is not consumed and goes on to whoever handles it next.
    if (!HasOpenPopup()) {
      // Escape can arrive in the middle of a mouse drag; giving up the capture ends that drag
      // along with the popup.
      if (key == VK_ESCAPE) SetCaptureControl(nullptr);
      key = 0;
    }
    return;
  }
  inherited::DoEditKeyDown(key, shift);
}

void TcxCustomDropDownEdit::DoEditKeyPress(char& key) {
  TcxCustomDropDownEditProperties* p = DropDownProperties();
  // Control characters do not open the popup. The cast matters for letters above 127: where char
  // is signed, 0xE9 is -23 and would fail the test, while as a byte it is 233.
  if (Byte(key) >= 32 && p->GetImmediateDropDown() && !HasOpenPopup()) {
    orv::TObjectLinkGuard guard(this);
    ChangeDropState(true);
    if (!guard.Alive()) return;
    if (p->PopupTakesFocus() && key != '\r' && CanDropDown() && GetPopupFocusedControl() && FPopupWindow &&
        FPopupWindow->HandleAllocated()) {
      // The character belongs to the control in the popup, which is not shown yet. Posted after
      // the show message, it arrives when the window is open, and the editor's own handling is
      // skipped.
      PostMessage(FPopupWindow->GetHandle(), DXM_POPUPSENDCHAR, WPARAM(Byte(key)), 0);
      key = 0;
      return;
    }
  }
  inherited::DoEditKeyPress(key);
}

// Tab accepts the popup's item first when the properties ask for it, then moves on as usual.
void TcxCustomDropDownEdit::HandleTabKey(TShiftState shift) {
  if (HasOpenPopup() && DropDownProperties()->GetPostPopupValueOnTab()) CloseUp(dcrTab);
  inherited::HandleTabKey(shift);
}

// Claims Tab for an open popup that posts on Tab, so that the key reaches HandleTabKey.
Boolean TcxCustomDropDownEdit::WantsTabKey() {
  return inherited::WantsTabKey() || (HasOpenPopup() && DropDownProperties()->GetPostPopupValueOnTab());
}

// Adds keys for an in-place editor with an open popup: those pressed with Alt or Ctrl and the
// special keys count as click keys there.
Boolean TcxCustomDropDownEdit::IsClickKey(Word key, TShiftState shift) {
  if (inherited::IsClickKey(key, shift)) return true;
  return IsInplace() && HasOpenPopup() && (shift.Contains(ssAlt) || shift.Contains(ssCtrl) || IsSpecialKey(key));
}

// An activated in-place editor with a closed popup does not step through its items by key, while
// the wheel still may. While the inner edit is pending, neither is allowed.
Boolean TcxCustomDropDownEdit::IsLookupNavigationAllowed(Boolean forWheel) {
  if (IsInnerEditPending()) return false;
  if (IsInplace() && IsActivated() && !HasOpenPopup() && !forWheel) return false;
  return true;
}

void TcxCustomDropDownEdit::DoButtonDown(Integer index) {
  inherited::DoButtonDown(index);
  // Further buttons keep their own meaning; the default glyph button opens the popup, and pressing
  // it while the popup is open changes nothing here.
  if (index == DropDownProperties()->GetDefaultGlyphButtonIndex()) ChangeDropState(true);
}

void TcxCustomDropDownEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseDown(button, shift, x, y);
  if (!guard.Alive() || button != mbLeft) return;
  // Opens on a click into the text when the properties say so. The click that activates an
  // in-place editor is left out through FActivatingByMouse, and a click that has just closed the
  // popup through FHotWhileOpen.
  if (DropDownProperties()->IsDropDownOnClick() && !HasOpenPopup() && !FHotWhileOpen && CanFocus() &&
      !FActivatingByMouse && IsPointInRect(GetEditViewInfo()->ClientRect, TPoint{x, y}))
    ChangeDropState(true);
}

// Works out the view state for a mouse position and keeps three things in step with it: a
// click-opened list, the flag that blocks the drop-down button, and the popup's look.
Boolean TcxCustomDropDownEdit::RefreshViewState(const TPoint& point, Integer button, Boolean isMouseEvent,
                                                TShiftState shift) {
  orv::TObjectLinkGuard guard(this);
  const Boolean result = inherited::RefreshViewState(point, button, isMouseEvent, shift);
  if (!guard.Alive()) return false;
  TcxCustomEditViewInfo* viewInfo = GetEditViewInfo();
  // Only a press (the button down): the release of the click that opened it comes here too when
  // the editor draws its value itself and the text area is the editor's own.
  if (HasOpenPopup() && viewInfo->ContainerState.Contains(csActive) && isMouseEvent && button == 1 &&
      shift.Contains(ssLeft) && viewInfo->PressedButtonIndex < 0 && IsPointInRect(viewInfo->ClientRect, point) &&
      DropDownProperties()->IsDropDownOnClick()) {
    // A press into the text area of a list that opened by a click closes it again.
    CloseUp(dcrOther);
    if (!guard.Alive()) return false;
  }
  // Not while the left button is held down: a click that closed the popup (through the outside
  // click) must not press the drop-down button and open it again.
  if (isMouseEvent && !(button == 1 && shift.Contains(ssLeft)))
    FHotWhileOpen = HasOpenPopup() && viewInfo->ContainerState.Contains(csHotTrack);
  // After the inherited call, since the look is derived from the view info calculated there.
  if (FPopupLookAndFeel) FPopupLookAndFeel->SyncWithEditor();
  return result;
}

// Sends the wheel on to the list of an open popup when the base class did not use it. True is also
// the answer when a handler freed the editor, so the caller does not go on with it.
bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  orv::TObjectLinkGuard guard(this);
  if (inherited::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  if (!guard.Alive()) return true;
  IcxTextEditLookupData* data = GetLookupDataInterface();
  if (!IsLookupNavigationAllowed(true) || !HasOpenPopup() || !TextProperties()->UseLookupData() || !data ||
      data->IsListEmpty())
    return false;
  if (TWinControl* list = data->GetListControl())
    if (list->HandleAllocated())
      SendMessage(list->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, Word(SmallInt(wheelDelta))),
                  MAKELPARAM(Word(SmallInt(mousePos.X)), Word(SmallInt(mousePos.Y))));
  return true;
}

// For a popup that leaves the focus in the editor: it closes as soon as the focus is neither in
// the inner edit nor in the editor itself. A popup that takes the focus is not judged here.
void TcxCustomDropDownEdit::FocusChanged() {
  orv::TObjectLinkGuard guard(this);
  inherited::FocusChanged();
  if (!guard.Alive() || !FPopupWindow || DropDownProperties()->PopupTakesFocus()) return;
  IcxCustomInnerEdit* inner = GetInnerEdit();
  const Boolean innerFocused = inner && inner->GetControl()->HandleAllocated() &&
                               GetFocus() == inner->GetControl()->GetHandle();
  if (!innerFocused && !(HandleAllocated() && GetFocus() == GetHandle())) CloseUp(dcrOther);
}

void TcxCustomDropDownEdit::DoExit() {
  orv::TObjectLinkGuard guard(this);
  // Closed with dcrOther, so leaving the editor does not take over the item highlighted in the
  // list.
  CloseUp(dcrOther);
  if (guard.Alive()) inherited::DoExit();
}

void TcxCustomDropDownEdit::DoStartDock(TDragDockObject*& dragObject) {
  // The popup belongs to the editor's place; it does not travel with a docking editor.
  orv::TObjectLinkGuard guard(this);
  CloseUp(dcrOther);
  if (guard.Alive()) inherited::DoStartDock(dragObject);
}

// Ends the popup completely before the editor's window goes: close, take back a queued show,
// finalize, then destroy the popup's handle. Each step does nothing when the one before has
// already done its work.
void TcxCustomDropDownEdit::DestroyWnd() {
  if (FPopupWindow) {
    CloseUp(dcrOther);
    CancelPendingShow();
    FinalizePopup();
    if (FPopupWindow->HandleAllocated()) FPopupWindow->DestroyPopupHandle();
  }
  inherited::DestroyWnd();
}

void TcxCustomDropDownEdit::CreateHandle() {
  inherited::CreateHandle();
  // A new window gets the list placed right away, so the list has its parent before the first
  // opening.
  PlaceLookupListInPopup();
}

// In a focused editor a paste counts as the user's change and can open the popup like typing does.
// Without the focus it is a plain paste.
void TcxCustomDropDownEdit::PasteFromClipboard() {
  if (!Focused()) {
    inherited::PasteFromClipboard();
    return;
  }
  const Boolean wasUserChange = GetUserChangeInProgress();
  SetUserChangeInProgress(true);
  const AnsiString before = GetText();
  orv::TObjectLinkGuard guard(this);
  try {
    inherited::PasteFromClipboard();
  } catch (...) {
    if (guard.Alive()) SetUserChangeInProgress(wasUserChange);
    throw;
  }
  if (!guard.Alive()) return;
  SetUserChangeInProgress(wasUserChange);
  // A paste that leaves the text as it was does not open the popup.
  if (GetText() != before && DropDownProperties()->GetImmediateDropDown() && !HasOpenPopup()) {
    DropDown();
    if (guard.Alive() && TextProperties()->UseLookupData() && HandleAllocated())
      PostMessage(GetHandle(), DXM_SYNCLOOKUPWITHTEXT, 0, 0);
  }
}

// Moves the list to the item matching the text and updates the highlighted search part. It does
// nothing when the popup is closed, for instance because the opening was refused.
void TcxCustomDropDownEdit::SyncLookupWithText() {
  if (!HasOpenPopup()) return;
  IcxTextEditLookupData* data = GetLookupDataInterface();
  if (!data) return;
  const Variant oldKey = data->GetKey();
  // The click is held back while the item moves and is raised below, once, if the key really
  // changed.
  LockClick(true);
  try {
    data->SyncWithEditText();
  } catch (...) {
    LockClick(false);
    throw;
  }
  LockClick(false);
  if (!AreVariantsEqual(data->GetKey(), oldKey)) MarkModifiedAndClick();
  const Integer style = TextProperties()->GetEditingStyle();
  if (style == 0) {
    const Integer caret = GetInnerTextEdit() ? GetInnerTextEdit()->GetSelStart() : 0;
    // In free text, the search mark is shown when the caret stands at the end and the text is in
    // the list. With "Ber" and the caret at 3 the length matches; with the caret at 1 the user is
    // editing inside the text and no mark appears.
    SetIncrementalSearchShown(Integer(GetText().size()) == caret && data->ContainsText(GetText()));
  } else if (style == 2) {
    SetIncrementalSearchShown(true);
  }
}

void TcxCustomDropDownEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case DXM_SYNCLOOKUPWITHTEXT: SyncLookupWithText(); return;
    case CM_HINTSHOW:
      // Handled first, then overruled: an open popup refuses the hint, which would lie over it.
      inherited::Dispatch(message);
      if (HasOpenPopup()) message.Result = 1;
      return;
    default: break;
  }
  inherited::Dispatch(message);
}

void TcxCustomDropDownEdit::Activate(TcxCustomEditData*& editData) {
  inherited::Activate(editData);
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(editData);
  // Brings back the mark of a user-given size from the edit data, unless the popup is no longer
  // sizeable. Deactivate writes it there.
  FPopupSizeChanged = data && data->PopupSizeChanged && DropDownProperties()->GetPopupSizeable();
  if (DropDownProperties()->GetImmediatePopup()) DropDown();
}

// Tells who gets the character that activates the editor: true for the editor itself, false when
// the popup opens at once, takes the focus and should receive it.
Boolean TcxCustomDropDownEdit::PassesActivationKey(char key) {
  if (!DropDownProperties()->GetImmediateDropDown()) return true;
  return !(DropDownProperties()->PopupTakesFocus() && key != '\r');
}

void TcxCustomDropDownEdit::ActivateByKey(char key, TcxCustomEditData*& editData) {
  orv::TObjectLinkGuard guard(this);
  inherited::ActivateByKey(key, editData);
  if (!guard.Alive()) return;
  TcxCustomDropDownEditProperties* p = DropDownProperties();
  // With ImmediatePopup the inherited activation has already asked for the popup through Activate,
  // so it is not opened a second time.
  if (Byte(key) >= 32 && p->GetImmediateDropDown() && !p->GetImmediatePopup() && !PassesActivationKey(key))
    DropDown();
  if (guard.Alive() && !PassesActivationKey(key) && CanDropDown() && GetPopupFocusedControl() &&
      FPopupWindow->HandleAllocated())
    PostMessage(FPopupWindow->GetHandle(), DXM_POPUPSENDCHAR, WPARAM(Byte(key)), 0);
}

void TcxCustomDropDownEdit::ActivateByMouse(TShiftState shift, Integer x, Integer y,
                                            TcxCustomEditData*& editData) {
  // The flag is seen by MouseDown, which the activation may pass through: the click that activates
  // does not open the list as well.
  WithFlag(FActivatingByMouse, true, [&] { inherited::ActivateByMouse(shift, x, y, editData); });
}

// Closes the popup without accepting, saves the mark of a user-given size, then deactivates. When
// a handler frees the editor on the way, the answer is true.
Boolean TcxCustomDropDownEdit::Deactivate() {
  orv::TObjectLinkGuard guard(this);
  CloseUp(dcrOther);
  if (!guard.Alive()) return true;
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData())) data->PopupSizeChanged = FPopupSizeChanged;
  const Boolean result = inherited::Deactivate();
  // CloseUp ignores a popup that is not visible yet, so a show still in the queue is taken back
  // separately; otherwise it would open beside an inactive editor.
  if (guard.Alive()) CancelPendingShow();
  return result;
}

void TcxCustomDropDownEdit::InitializeViewData(TcxCustomEditViewData* viewData) {
  inherited::InitializeViewData(viewData);
  if (auto* data = dynamic_cast<TcxCustomDropDownEditViewData*>(viewData)) {
    // Copies the popup's state into the view data, where the button and selection-bar rules read
    // it.
    data->PopupOpen = HasOpenPopup();
    data->HotWhileOpen = FHotWhileOpen;
  }
}

TcxContainerStyleValues TcxCustomDropDownEdit::GetUnstoredStyleValues() {
  TcxContainerStyleValues values = inherited::GetUnstoredStyleValues();
  for (int v = 10; v <= 13; ++v) values.Exclude(TcxContainerStyleValue(v));
  return values;
}

// ==== Editor popup window: view info ==========================================================

Integer TcxCustomEditPopupWindowViewInfo::OuterFrameWidth() {
  if (NativeStyle || SkinPainter) return 1;
  static constexpr Integer widths[] = {0, 1, 4, 2};
  return widths[FrameStyle];
}

// Width of the sunken edge around the client area. DoPaint draws its second line when this is more
// than 1.
Integer TcxCustomEditPopupWindowViewInfo::ClientEdgeWidth() {
  if (NativeStyle || SkinPainter) return 2;
  static constexpr Integer widths[] = {0, 2, 2, 1};
  return widths[FrameStyle];
}

// The system metric is the lower bound. With a metric of 22, a minimum of 30 gives 30, and a
// minimum of 0 or 10 gives 22.
Integer TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
  const Integer a = SystemPanelMetric();
  return MinSysPanelHeight > 0 && MinSysPanelHeight > a ? MinSysPanelHeight : a;
}

// The result is four widths held in a rectangle. With an outer frame of 4, a client edge of 2, the
// shadow and a 22-pixel panel at the bottom, left and top are 6, right is 9 and bottom is 31.
void TcxCustomEditPopupWindowViewInfo::GetBorderExtents(TRect& extents) {
  const Integer w = OuterFrameWidth() + (HasClientEdge ? ClientEdgeWidth() : 0);
  extents = TRect{w, w, w, w};
  if (ShowsShadow) {
    extents.Right += kShadowSize;
    extents.Bottom += kShadowSize;
  }
  if (HasSysPanel) {
    // The extra pixel is room for the line between panel and client area.
    const Integer extra = GetSysPanelHeight() + (NativeStyle || SkinPainter || FrameStyle == epbsSingle ? 1 : 0);
    // Grip corners are numbered 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right, so 2
    // and 3 put the panel at the bottom and 0 and 1 at the top.
    if (GripCorner >= 2)
      extents.Bottom += extra;
    else
      extents.Top += extra;
  }
}

// Divides the window into client area, panel, grip and close button, in window coordinates
// starting at 0. It depends on Bounds, GripCorner and the flags, and has to run again after any of
// them changes.
void TcxCustomEditPopupWindowViewInfo::CalculateLayout() {
  TRect e;
  GetBorderExtents(e);
  SysPanelHeight = HasSysPanel ? GetSysPanelHeight() : 0;
  SizingBorderWidth = SystemPanelMetric();
  const TRect b{0, 0, Bounds.Width(), Bounds.Height()};
  ClientRect = TRect{b.Left + e.Left, b.Top + e.Top, b.Right - e.Right, b.Bottom - e.Bottom};
  // With a panel, the area inside the outer frame is used whole. Without one the client edge is
  // left out too, so that edge then belongs to the sizing border.
  const Integer inset = OuterFrameWidth() + (HasSysPanel ? 0 : (HasClientEdge ? ClientEdgeWidth() : 0));
  PanelAreaRect = TRect{b.Left + inset, b.Top + inset, b.Right - inset, b.Bottom - inset};
  if (ShowsShadow) {
    PanelAreaRect.Right -= kShadowSize;
    PanelAreaRect.Bottom -= kShadowSize;
  }
  // Emptied first: empty rectangles later mean that there is no grip or button to draw or to hit.
  GripRect = GripHitRect = CloseButtonRect = TRect{};
  if (!HasSysPanel) return;
  const Integer a = SystemPanelMetric();
  const Integer s = a - 2;
  const Boolean left = GripCorner == 0 || GripCorner == 2;
  const Boolean top = GripCorner <= 1;
  if (Sizeable) {
    const TRect& p = PanelAreaRect;
    // The hit area fills the panel's corner completely. With a metric of 22 and a panel area
    // ending at 199, the grip of corner 3 reaches from 179 to 199.
    GripHitRect.Left = left ? p.Left : p.Right - s;
    GripHitRect.Right = GripHitRect.Left + s;
    GripHitRect.Top = top ? p.Top : p.Bottom - s;
    GripHitRect.Bottom = GripHitRect.Top + s;
    // The drawn grip is 2 pixels smaller than its hit area and stays clear of the frame on its two
    // outer sides.
    GripRect = GripHitRect;
    if (left)
      GripRect.Left += 2;
    else
      GripRect.Right -= 2;
    if (top)
      GripRect.Top += 2;
    else
      GripRect.Bottom -= 2;
  }
  if (ShowsCloseButton) {
    // Four pixels less than the panel, which leaves two above and two below. With a metric of 22
    // and a panel area starting at 1, the button beside grip corner 3 runs from 4 to 22.
    const Integer side = a - 4;
    const TRect& p = PanelAreaRect;
    // The close button sits at the end of the panel away from the grip.
    if (GripCorner == 1 || GripCorner == 3)
      CloseButtonRect.Left = p.Left + 1 + 2;
    else
      CloseButtonRect.Left = p.Right - 1 - 2 - side;
    CloseButtonRect.Right = CloseButtonRect.Left + side;
    CloseButtonRect.Top = top ? p.Top + 2 : p.Bottom - 2 - side;
    CloseButtonRect.Bottom = CloseButtonRect.Top + side;
  }
}

// Says whether the point lies on the border or grip, and through horz and vert which edges a drag
// would move. Just the sides at the grip corner move, as the others touch the editor, so the
// result can be true with both values 0; callers test for that.
Boolean TcxCustomEditPopupWindowViewInfo::HitTestSizingArea(const TPoint& point, Integer& horz, Integer& vert) {
  horz = vert = 0;
  if (!Sizeable) return false;
  const TRect b{0, 0, Bounds.Width(), Bounds.Height()};
  if (!IsPointInRect(b, point)) return false;
  // Inside the frame just the grip counts; the rest belongs to the content and the panel.
  if (IsPointInRect(PanelAreaRect, point) && !IsPointInRect(GripHitRect, point)) return false;
  if (IsPointInRect(GripHitRect, point)) {
    horz = GripCorner == 0 || GripCorner == 2 ? -1 : 1;
    vert = GripCorner <= 1 ? -1 : 1;
    return true;
  }
  const Boolean gripLeft = GripCorner == 0 || GripCorner == 2;
  const Boolean gripTop = GripCorner <= 1;
  // Along the border the distance to the corner decides. In a 200 by 150 window with grip corner 3
  // and a border width of 22, a hit at (199, 60) gives (1, 0), at (199, 140) it gives (1, 1), and
  // at (0, 60) it gives (0, 0).
  if (point.X < SizingBorderWidth && gripLeft) horz = -1;
  if (point.X >= b.Right - SizingBorderWidth && !gripLeft) horz = 1;
  if (point.Y < SizingBorderWidth && gripTop) vert = -1;
  if (point.Y >= b.Bottom - SizingBorderWidth && !gripTop) vert = 1;
  return true;
}

// Lets the application draw the border. When it reports the border as handled, the rectangle
// shrinks by the width it gave; otherwise the rectangle stays and the standard border is drawn.
Boolean TcxCustomEditPopupWindowViewInfo::DrawCustomBorder(TcxCanvas* canvas, TRect& rect) {
  if (!FOnCustomDrawBorder) return false;
  Integer width = 0;
  Boolean handled = false;
  FOnCustomDrawBorder(this, canvas, width, handled, rect);
  if (handled) rect = TRect{rect.Left + width, rect.Top + width, rect.Right - width, rect.Bottom - width};
  return handled;
}

// Falls back to clBtnText when there is no skin or the skin names no border colour.
TColor TcxCustomEditPopupWindowViewInfo::SkinBorderColor() const {
  const TColor color = SkinPainter ? SkinPainter->DefaultEditorBorderColor(false) : clDefault;
  return color == clDefault ? clBtnText : color;
}

// Draws from the outside inwards, one pixel ring at a time, and leaves in rect what is inside the
// frame. The number of rings has to match OuterFrameWidth, or the content would overlap the frame.
void TcxCustomEditPopupWindowViewInfo::DrawPopupBorder(TcxCanvas* canvas, TRect& rect) {
  if (DrawCustomBorder(canvas, rect)) return;
  // Natively (no desktop composition here) and single: one pixel of clBtnText; skinned: one
  // pixel of the skin's border colour.
  if (NativeStyle || SkinPainter || FrameStyle == epbsSingle) {
    canvas->DrawBorderLines(rect, NativeStyle ? clBtnText : SkinBorderColor(), 1, cxBordersAll);
    rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    return;
  }
  if (FrameStyle == epbsFrame3D || FrameStyle == epbsFlat) {
    canvas->Draw3DEdge(rect, false, true);
    rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    canvas->Draw3DEdge(rect, false, false);
    rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    if (FrameStyle == epbsFrame3D) {
      // The two inner rings of the 3D frame depend on the client edge: with one they are plain
      // lines, without one the last ring is itself a sunken edge.
      canvas->DrawBorderLines(rect, HasClientEdge ? clInactiveBorder : clBtnFace, 1, cxBordersAll);
      rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
      if (HasClientEdge)
        canvas->DrawBorderLines(rect, clBtnFace, 1, cxBordersAll);
      else
        canvas->Draw3DEdge(rect, true, false);
      rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
  }
}

void TcxCustomEditPopupWindowViewInfo::DrawGrip(TcxCanvas* canvas) {
  // The system draws the grip for the bottom-right corner; it is mirrored into the grip corner.
  const Integer w = GripRect.Width(), h = GripRect.Height();
  HDC dc = canvas->GetHandle();
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  {
    // The canvas lives in its own block, so it is gone before its device context is taken apart
    // below.
    TcxCanvas grip(memory);
    if (SkinPainter) {
      SkinPainter->DrawSizeGripArea(&grip, TRect{0, 0, w, h}, clBtnFace);
    } else {
      grip.FillRect(TRect{0, 0, w, h}, clBtnFace);
      RECT r{0, 0, w, h};
      DrawFrameControl(memory, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
  }
  const Boolean flipX = GripCorner == 0 || GripCorner == 2, flipY = GripCorner <= 1;
  // A negative width or height makes StretchBlt mirror the picture, and the start then has to be
  // the opposite edge. For corner 2 it starts at GripRect.Right with -w and is flipped sideways
  // only.
  StretchBlt(dc, flipX ? GripRect.Right : GripRect.Left, flipY ? GripRect.Bottom : GripRect.Top,
             flipX ? -w : w, flipY ? -h : h, memory, 0, 0, w, h, SRCCOPY);
  // The old bitmap goes back first: GDI does not delete a bitmap that is still selected into a
  // device context.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Paints from the back to the front: shadow, frame, panel with grip and close button, client edge,
// client area. It uses the rectangles of the last CalculateLayout, which Paint runs just before.
void TcxCustomEditPopupWindowViewInfo::DoPaint(TcxCanvas* canvas) {
  TRect r{0, 0, Bounds.Width(), Bounds.Height()};
  if (ShowsShadow) {
    // Both strips start 3 pixels in from the corner, so the shadow looks shifted to the lower
    // right.
    const TRect shadowRight{r.Right - kShadowSize, r.Top + kShadowSize, r.Right, r.Bottom};
    const TRect shadowBottom{r.Left + kShadowSize, r.Bottom - kShadowSize, r.Right, r.Bottom};
    canvas->FillRect(shadowRight, clBtnShadow);
    canvas->FillRect(shadowBottom, clBtnShadow);
    r.Right -= kShadowSize;
    r.Bottom -= kShadowSize;
  }
  DrawPopupBorder(canvas, r);
  if (HasSysPanel) {
    // The panel: the part of the frame's inside that the client area leaves.
    TRect panel = PanelAreaRect;
    // The panel ends where the client edge begins, so filling it does not cover that edge.
    if (GripCorner >= 2)
      panel.Top = ClientRect.Bottom + (HasClientEdge ? ClientEdgeWidth() : 0);
    else
      panel.Bottom = ClientRect.Top - (HasClientEdge ? ClientEdgeWidth() : 0);
    FillBackground(canvas, panel);
    if (FrameStyle == epbsSingle) {
      // A single frame separates the panel by one line, on the panel's side facing the client
      // area.
      const Integer y = GripCorner >= 2 ? panel.Top : panel.Bottom - 1;
      canvas->FillRect(TRect{panel.Left, y, panel.Right, y + 1}, SkinBorderColor());
    }
    if (!RectIsEmpty(GripRect)) DrawGrip(canvas);
    if (!RectIsEmpty(CloseButtonRect)) {
      // The skin's painter goes before the ordinary one; with neither, the button is left undrawn.
      if (TcxCustomLookAndFeelPainterClass painter = SkinPainter ? SkinPainter : Painter)
        painter->DrawFilterBoxCloseButton(canvas, CloseButtonRect, CloseButtonState);
    }
  }
  if (HasClientEdge) {
    const Integer w = ClientEdgeWidth();
    // The edge lies outside ClientRect, in the room GetBorderExtents reserved, so the content
    // keeps its full rectangle.
    TRect edge{ClientRect.Left - w, ClientRect.Top - w, ClientRect.Right + w, ClientRect.Bottom + w};
    canvas->Draw3DEdge(edge, true, true);
    if (w > 1) {
      edge = TRect{edge.Left + 1, edge.Top + 1, edge.Right - 1, edge.Bottom - 1};
      canvas->Draw3DEdge(edge, true, false);
    }
  }
  FillBackground(canvas, ClientRect);
}

void TcxCustomEditPopupWindowViewInfo::FillBackground(TcxCanvas* canvas, const TRect& rect) {
  if (SkinPainter)
    SkinPainter->FillWindowBackground(canvas, rect);
  else
    canvas->FillRect(rect, clBtnFace);
}

// ==== Editor popup window =====================================================================

TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TControl* ownerControl) : TcxCustomPopupWindow(ownerControl) {
  // The window gets no border from the system, as the view info draws the frame itself.
  SetPopupBorderStyle(pbsNone);
  // The window's releases are its close button's and grip's: a release that made a click would
  // not reach MouseUp.
  TControlStyle style = GetControlStyle();
  style.Exclude(csClickEvents);
  SetControlStyle(style);
}

void TcxCustomEditPopupWindow::BeforeDestruction() {
  // The resize record is shared by all popups, so it is cleared here just when this window holds
  // the mouse capture and the drag is therefore its own.
  if (ResizeState().Resizing && GetCapture() && HandleAllocated() && GetCapture() == GetHandle()) {
    ResizeState().Resizing = false;
    ReleaseCapture();
  }
  FreeAndNil(FSizeFrame);
  inherited::BeforeDestruction();
}

orv::ClassOf<TcxContainerViewInfo> TcxCustomEditPopupWindow::GetViewInfoClass() {
  return TcxCustomEditPopupWindowViewInfo::StaticClass();
}

// Like the setters after it, this keeps the value in the window and copies it to the view info,
// which measures and draws. The layout itself does not change until CalculateViewInfo runs.
void TcxCustomEditPopupWindow::SetFrameStyle(TcxEditPopupBorderStyle value) {
  FFrameStyle = value;
  GetPopupViewInfo()->FrameStyle = value;
}

void TcxCustomEditPopupWindow::SetHasClientEdge(Boolean value) {
  FHasClientEdge = value;
  GetPopupViewInfo()->HasClientEdge = value;
}

void TcxCustomEditPopupWindow::SetShowsCloseButton(Boolean value) {
  FShowsCloseButton = value;
  GetPopupViewInfo()->ShowsCloseButton = value;
}

void TcxCustomEditPopupWindow::SetNativeStyle(Boolean value) {
  FNativeStyle = value;
  GetPopupViewInfo()->NativeStyle = value;
}

void TcxCustomEditPopupWindow::SetShowsShadow(Boolean value) {
  FShowsShadow = value;
  GetPopupViewInfo()->ShowsShadow = value;
}

void TcxCustomEditPopupWindow::SetSizeable(Boolean value) {
  FSizeable = value;
  GetPopupViewInfo()->Sizeable = value;
}

void TcxCustomEditPopupWindow::SetHasSysPanel(Boolean value) {
  FHasSysPanel = value;
  GetPopupViewInfo()->HasSysPanel = value;
}

void TcxCustomEditPopupWindow::SetMinSysPanelHeight(Integer value) { GetPopupViewInfo()->MinSysPanelHeight = value; }

Boolean TcxCustomEditPopupWindow::IsResizing() const { return ResizeState().Resizing; }

Boolean TcxCustomEditPopupWindow::MustFitWorkArea() {
  TcxCustomDropDownEdit* edit = OwnerEditor();
  return edit && edit->DropDownProperties()->PopupMustFitWorkArea();
}

// The least size at which frame and panel still fit. With a metric of 22 and extents of 2 on each
// side, a sizeable popup with panel and close button needs 4 + 18 + 20 + 10 = 52 pixels in width.
void TcxCustomEditPopupWindow::GetMinimalSize(TSize& size) {
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  const TRect e = vi->GetPopupClientExtent();
  size = TSize{e.Left + e.Right, e.Top + e.Bottom};
  // The grip, 10 pixels, and the close button when the panel shows one.
  if (FSizeable && FHasSysPanel)
    size.cx += (FShowsCloseButton ? SystemPanelMetric() - 4 : 0) + (SystemPanelMetric() - 2) + 10;
}

// Sets width and height from the content or from the requested size, then raises them to the
// minimums. The position is not known yet, so it may not depend on where the popup will open.
void TcxCustomEditPopupWindow::CalculateSize() {
  TcxCustomDropDownEdit* edit = OwnerEditor();
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  // A starting value; CalculatePosition picks the real corner. The corner moves the panel between
  // top and bottom, but the sums used here stay the same.
  vi->GripCorner = 3;
  const TRect owner = edit->GetPopupOwnerBounds();
  SetOwnerBounds(owner);
  const TRect e = vi->GetPopupClientExtent();
  TSize m;
  GetMinimalSize(m);
  TSize c;
  edit->GetPopupContentSize(c);
  // A size the user gave by the grip is kept over the content's (the content, put back after each
  // closing, has its own size again).
  const Boolean userSized = edit->GetPopupSizeChanged() && FSizeable;
  // Automatic size follows the content unless the user dragged the popup. Otherwise the requested
  // width counts, and 0 stands for the editor's width: with an editor 150 pixels wide the popup
  // gets 150.
  Integer w = FAutoSizeContent && !(userSized && FRequestedWidth > 0)
                  ? e.Left + e.Right + c.cx
                  : (FRequestedWidth != 0 ? FRequestedWidth : owner.Width());
  if (FSizeable && FMinWidth > 0) w = std::max(w, FMinWidth);
  w = std::max<Integer>(w, m.cx);
  Integer h;
  if (FAutoSizeContent && !(userSized && FRequestedHeight > 0))
    h = e.Top + e.Bottom + c.cy;
  else
    h = FRequestedHeight > 0 ? FRequestedHeight : std::max<Integer>(m.cy, FMinHeight);
  if (FSizeable && FMinHeight > 0) h = std::max(h, FMinHeight);
  h = std::max<Integer>(h, m.cy);
  SetWidth(w);
  SetHeight(h);
}

// The base class chooses the place; this method reads from the result in which direction the popup
// grew, and puts the grip into the corner away from the editor.
void TcxCustomEditPopupWindow::CalculatePosition(TPoint& position) {
  TcxCustomDropDownEdit* edit = OwnerEditor();
  SetOwnerBounds(edit->GetPopupOwnerBounds());
  inherited::CalculatePosition(position);
  const TRect o = GetOwnerScreenBounds();
  const Integer w = GetWidth(), h = GetHeight();
  const TRect a = GetWorkAreaAtPoint(position);
  const Integer x = position.X, y = position.Y;
  // The popup grew to the left when it was aligned to the editor's right edge with room left over,
  // ends where the editor begins, or was pushed against the right edge of the work area. The
  // vertical test below works the same way.
  const Boolean leftwards = (GetAlignHorz() == pahRight && x + w == o.Right && a.Left < x) || x + w == o.Left ||
                            (x + w == a.Right && x < o.Right);
  const Boolean upwards = (GetAlignVert() == pavBottom && y + h == o.Bottom && a.Top < y) || y + h == o.Top ||
                          (y + h == a.Bottom && y < o.Bottom);
  Integer corner = 3;
  if (leftwards && upwards)
    corner = 0;
  else if (upwards)
    corner = 1;
  else if (leftwards)
    corner = 2;
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  vi->GripCorner = corner;
  // Above the editor, the bottom strip of the window is shadow. Moving the window down by its size
  // lets the visible frame touch the editor; UpdateWindowRegion cuts the part of the strip that
  // then covers it.
  if (FShowsShadow && upwards) position.Y += kShadowSize;
}

void TcxCustomEditPopupWindow::CalculateViewInfo() {
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  vi->Bounds = TRect{0, 0, GetWidth(), GetHeight()};
  vi->CalculateLayout();
  if (TcxCustomDropDownEdit* edit = OwnerEditor())
    if (edit->GetPopupLookAndFeel()) {
      vi->LookAndFeelKind = edit->GetPopupLookAndFeel()->GetKind();
      vi->Painter = edit->GetPopupLookAndFeel()->CurrentPainter();
      vi->SkinPainter = edit->GetPopupLookAndFeel()->GetSkinPainter();
    }
}

// Used after a drag: the new size is laid out, the content placed and the window painted at once
// instead of at the next idle moment.
void TcxCustomEditPopupWindow::RefreshContent() {
  TcxCustomDropDownEdit* edit = OwnerEditor();
  SetOwnerBounds(edit->GetPopupOwnerBounds());
  CalculateViewInfo();
  edit->PositionPopupContent(GetPopupViewInfo()->ClientRect);
  Invalidate();
  Update();
}

void TcxCustomEditPopupWindow::ApplyUserSize(Integer left, Integer top, Integer width, Integer height) {
  TcxCustomDropDownEdit* edit = OwnerEditor();
  // The two marks serve different ends: the first makes CalculateSize prefer the size given by the
  // user at later openings, the second makes PopupWindowClosed save it.
  edit->SetPopupSizeChanged(true);
  edit->SetPopupResizedWhileOpen(true);
  SetBounds(left, top, width, height);
  RefreshContent();
}

// The largest content that fits beside the editor: the roomier side in the popup's direction, the
// full work area across it. With a work area 1000 high and an editor from 300 to 320, that is 680
// below, less the extents.
TSize TcxCustomEditPopupWindow::GetMaxVisualAreaSize() {
  TcxCustomDropDownEdit* edit = OwnerEditor();
  SetOwnerBounds(edit->GetPopupOwnerBounds());
  const TRect o = GetOwnerScreenBounds();
  const TRect a = GetWorkAreaAtPoint(TPoint{o.Left, o.Top});
  const TRect e = GetPopupViewInfo()->GetPopupClientExtent();
  const Integer shadow = FShowsShadow ? kShadowSize : 0;
  TSize s;
  if (GetDirection() == pdVertical) {
    s.cx = a.Width();
    // The shadow is added because the extents subtracted at the end contain it, so it does not
    // cost the content any room.
    s.cy = std::max(a.Bottom - o.Bottom, o.Top - a.Top) + shadow;
  } else {
    s.cx = std::max(a.Right - o.Right, o.Left - a.Left) + shadow + 1;
    s.cy = a.Height();
  }
  s.cx -= e.Left + e.Right;
  s.cy -= e.Top + e.Bottom;
  return s;
}

// Answers true in every case and works by changing the two sizes it was given. A refused size is
// put back to the current one, which callers recognize as "no change".
bool TcxCustomEditPopupWindow::CanResize(Integer& newWidth, Integer& newHeight) {
  if (FCalculating || !FSizeable || (newWidth == GetWidth() && newHeight == GetHeight())) return true;
  TSize m;
  GetMinimalSize(m);
  // The minimums come first, so a drag below them may end up at the current size and stop at the
  // next test.
  newWidth = std::max<Integer>(newWidth, std::max<Integer>(m.cx, FMinWidth));
  newHeight = std::max<Integer>(newHeight, std::max<Integer>(m.cy, FMinHeight));
  if (newWidth == GetWidth() && newHeight == GetHeight()) return true;
  TcxCustomDropDownEdit* edit = OwnerEditor();
  IcxTextEditLookupData* data = edit ? edit->GetLookupDataInterface() : nullptr;
  if (!data || !edit->TextProperties()->UseLookupData() || !edit->TextProperties()->ShowsLookupListInPopup())
    return true;
  const TRect e = GetPopupViewInfo()->GetPopupClientExtent();
  TSize content{newWidth - e.Left - e.Right, newHeight - e.Top - e.Bottom};
  const TSize max = GetMaxVisualAreaSize();
  // The list rounds the content to whole rows within the room available. The extents are taken off
  // before and added back after, because the list knows just its own size.
  if (data->AdjustListSize(content, max.cy, max.cx)) {
    newWidth = std::max<Integer>(content.cx + e.Left + e.Right, m.cx);
    newHeight = std::max<Integer>(content.cy + e.Top + e.Bottom, m.cy);
  } else {
    newWidth = GetWidth();
    newHeight = GetHeight();
  }
  return true;
}

void TcxCustomEditPopupWindow::NotifyClosed() {
  // A popup can close while its grip is held; without this the shared record would make the next
  // popup think it is being dragged.
  ResizeState().Resizing = false;
  ResizeState().CursorShown = false;
  inherited::NotifyClosed();
}

void TcxCustomEditPopupWindow::NotifyClosing() {
  inherited::NotifyClosing();
  // Hides a sizing frame left on the screen by a drag that the closing interrupts.
  ShowSizeFrame(TRect{});
}

// A modal result set inside the popup becomes a close reason: mrOk takes over the value, mrCancel
// and other results do not.
void TcxCustomEditPopupWindow::CloseOnModalResult() {
  TcxCustomDropDownEdit* edit = OwnerEditor();
  if (!edit) {
    CloseUp();
    return;
  }
  switch (GetModalResult()) {
    case mrOk: edit->CloseUp(dcrAccept); break;
    case mrCancel: edit->CloseUp(dcrCancel); break;
    default: edit->CloseUp(dcrOther); break;
  }
}

void TcxCustomEditPopupWindow::Popup(TWinControl* focusedControl) {
  // An owner that went out of sight while the show was queued: the opening ends unshown.
  if (!IsOwnerControlVisible())
    if (TcxCustomDropDownEdit* edit = OwnerEditor()) edit->FinalizePopup();
  inherited::Popup(focusedControl);
}

// The character goes to whatever has the focus at this moment, which need not be the control named
// when the popup was opened.
void TcxCustomEditPopupWindow::SendCharToFocusedControl(char c) {
  HWND focus = GetFocus();
  if (focus) SendMessage(focus, WM_CHAR, WPARAM(Byte(c)), 0);
}

void TcxCustomEditPopupWindow::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_SHOWPOPUPWINDOW:
      // The editor names the focus target in lParam.
      Popup(message.LParam ? reinterpret_cast<TWinControl*>(message.LParam) : GetFocusedControl());
      return;
    case DXM_POPUPSENDCHAR:
      // A character that arrives after the popup was closed or failed to open is dropped.
      if (GetVisible()) SendCharToFocusedControl(char(message.WParam));
      return;
    case WM_MOUSEACTIVATE:
      // A popup that leaves the focus in its editor is not activated by a click either.
      if (!GetCaptureFocus()) {
        message.Result = MA_NOACTIVATE;
        return;
      }
      break;
    default: break;
  }
  inherited::Dispatch(message);
}

void TcxCustomEditPopupWindow::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  if (FNativeStyle && IsDesktopCompositionEnabled()) params.WindowClass.style |= 0x20000;
}

void TcxCustomEditPopupWindow::Resize() {
  inherited::Resize();
  // The region is measured from the window's size, so it has to be made again after each change.
  UpdateWindowRegion();
}

// Cuts the window to the frame plus its shadow. Native popups are left without a region of their
// own.
void TcxCustomEditPopupWindow::UpdateWindowRegion() {
  if (!HandleAllocated() || FNativeStyle) return;
  TRect outer{0, 0, GetWidth(), GetHeight()};
  TRect excluded{};
  if (FShowsShadow) {
    outer.Right -= kShadowSize;
    outer.Bottom -= kShadowSize;
    if (GetPopupViewInfo()->GripCorner <= 1 && OwnerEditor()) {
      const TRect o = GetOwnerScreenBounds();
      const TPoint tl = ScreenToClient(TPoint{o.Left, o.Top});
      // For a popup above the editor, the bottom shadow strip would lie over the editor. The part
      // across the editor's width is excluded, in the window's own coordinates.
      excluded = TRect{tl.X, GetHeight() - kShadowSize, tl.X + o.Width() - kShadowSize, GetHeight()};
    }
  }
  ApplyWindowRegion(GetHandle(), outer, TRect{}, false, FShowsShadow, excluded);
}

void TcxCustomEditPopupWindow::Paint() {
  // Recalculated at each paint, so settings changed through the setters take effect here at the
  // latest.
  CalculateViewInfo();
  TcxCanvas* canvas = GetCanvas();
  GetPopupViewInfo()->DoPaint(canvas);
}

// Shows the cursor for the given sides. The default cursor is restored just when a sizing cursor
// was set before, so a cursor chosen by something else is not disturbed.
void TcxCustomEditPopupWindow::SetResizeCursor(Integer horz, Integer vert) {
  const TCursor cursor = CursorForSides(horz, vert);
  if (cursor != crDefault) {
    SetCursor(cursor);
    ResizeState().CursorShown = true;
  } else if (ResizeState().CursorShown) {
    SetCursor(crDefault);
    ResizeState().CursorShown = false;
  }
}

// An empty rectangle hides the outline, another one moves and shows it. The outline is created at
// the first drag and freed in BeforeDestruction.
void TcxCustomEditPopupWindow::ShowSizeFrame(const TRect& rect) {
  TPopupResizeState& state = ResizeState();
  state.LastFrame = rect;
  if (!RectIsEmpty(rect)) state.LastNonEmptyFrame = rect;
  if (RectIsEmpty(rect)) {
    if (FSizeFrame) FSizeFrame->SetShowing(false);
    return;
  }
  if (!FSizeFrame) FSizeFrame = new TcxSizeFrame(2);
  FSizeFrame->SetFrameRect(rect);
  FSizeFrame->SetShowing(true);
}

void TcxCustomEditPopupWindow::RepaintCloseButton() {
  if (HandleAllocated()) {
    const TRect r = GetPopupViewInfo()->CloseButtonRect;
    RECT rr = r;
    InvalidateRect(GetHandle(), &rr, FALSE);
  }
}

void TcxCustomEditPopupWindow::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  const TPoint p{x, y};
  if (IsPointInRect(vi->CloseButtonRect, p)) {
    // The release comes back here wherever it happens: only a release on the button closes.
    if (HandleAllocated()) SetCapture(GetHandle());
    if (vi->CloseButtonState != cxbsPressed) {
      vi->CloseButtonState = cxbsPressed;
      RepaintCloseButton();
    }
    return;
  }
  Integer horz = 0, vert = 0;
  // A hit with both sides 0 is on a border that touches the editor and starts no drag.
  if (!vi->HitTestSizingArea(p, horz, vert) || (horz == 0 && vert == 0)) return;
  TPopupResizeState& state = ResizeState();
  state.SideX = horz;
  state.SideY = vert;
  // In a 200-pixel window pressed at x = 195 on the right side, the grab distance is 5. On the
  // left side it is x itself.
  state.GrabX = horz < 0 ? x : GetWidth() - x;
  state.GrabY = vert < 0 ? y : GetHeight() - y;
  state.Resizing = true;
  SetCapture(GetHandle());
  SetResizeCursor(horz, vert);
  ShowSizeFrame(GetBoundsRect());
}

// Without a drag, this updates the close button and the cursor. During one, it works out the new
// bounds and moves just the outline; the window keeps its size until the release.
void TcxCustomEditPopupWindow::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  TPopupResizeState& state = ResizeState();
  const TPoint p{x, y};
  if (!state.Resizing) {
    const Boolean over = IsPointInRect(vi->CloseButtonRect, p);
    // Leaving the button also ends its pressed state. MouseUp acts on the pressed state alone, so
    // a release after leaving and coming back does not close the popup.
    if (!over && vi->CloseButtonState != cxbsNormal) {
      vi->CloseButtonState = cxbsNormal;
      RepaintCloseButton();
    } else if (over && vi->CloseButtonState == cxbsNormal && !shift.Contains(ssLeft) && !shift.Contains(ssRight) &&
               !shift.Contains(ssMiddle) && !shift.Contains(ssShift)) {
      vi->CloseButtonState = cxbsHot;
      RepaintCloseButton();
    }
    Integer horz = 0, vert = 0;
    vi->HitTestSizingArea(p, horz, vert);
    SetResizeCursor(horz, vert);
    return;
  }
  // Edges move by the mouse less the grab offset; the edges next to the editor stay.
  Integer dx = 0, dy = 0;
  if (state.SideX < 0) dx = x - state.GrabX;
  // Continuing the example of width 200 and grab distance 5: at x = 215 the edge moves by 215 -
  // 195 = 20. The window is not resized meanwhile, so each move is measured from the same edge.
  if (state.SideX > 0) dx = x - (GetWidth() - state.GrabX);
  if (state.SideY < 0) dy = y - state.GrabY;
  if (state.SideY > 0) dy = y - (GetHeight() - state.GrabY);
  const Boolean onGrip = IsPointInRect(vi->GripHitRect, p);
  // Growth starts when the mouse is on the grip or beyond the edge. Elsewhere inside the window an
  // outward movement is ignored, so the edge does not run ahead of the mouse.
  if (x < GetWidth() && state.SideX > 0 && dx > 0 && !onGrip) dx = 0;
  if (y < GetHeight() && state.SideY > 0 && dy > 0 && !onGrip) dy = 0;
  TRect r = GetBoundsRect();
  if (state.SideX < 0) r.Left += dx;
  if (state.SideX > 0) r.Right += dx;
  if (state.SideY < 0) r.Top += dy;
  if (state.SideY > 0) r.Bottom += dy;
  Integer w = r.Width(), h = r.Height();
  // CanResize adapts the size to the minimums and the list's rows. If that leads back to the
  // current size, the outline stays where it is.
  if (!CanResize(w, h) || (w == GetWidth() && h == GetHeight())) return;
  const TRect b = GetBoundsRect();
  // The edge that is not dragged stays. For bounds from 100 to 300 dragged at the left to a width
  // of 150, the left edge becomes 150 and the right one remains 300.
  r = TRect{state.SideX < 0 ? b.Right - w : b.Left, state.SideY < 0 ? b.Bottom - h : b.Top, 0, 0};
  r.Right = r.Left + w;
  r.Bottom = r.Top + h;
  const TRect o = GetOwnerScreenBounds();
  // The popup keeps at least one pixel of its width over the editor, so it is not torn away from
  // it sideways.
  if (r.Left > o.Right - 1) r.Left = o.Right - 1;
  if (r.Right < o.Left + 1) r.Right = o.Left + 1;
  TPoint screen = ClientToScreen(p);
  const TRect a = GetWorkAreaAtPoint(screen);
  // Cut to the work area of the monitor under the mouse as the last step, after size and anchor
  // are settled.
  r.Left = std::max(r.Left, a.Left);
  r.Top = std::max(r.Top, a.Top);
  r.Right = std::min(r.Right, a.Right);
  r.Bottom = std::min(r.Bottom, a.Bottom);
  if (r != state.LastFrame) ShowSizeFrame(r);
}

// Ends either a drag, by applying the outlined bounds, or a press on the close button, by closing
// when the release is still on it.
void TcxCustomEditPopupWindow::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  TPopupResizeState& state = ResizeState();
  if (state.Resizing) {
    ReleaseCapture();
    state.Resizing = false;
    const TRect r = state.LastNonEmptyFrame;
    ShowSizeFrame(TRect{});
    if (!RectIsEmpty(r)) ApplyUserSize(r.Left, r.Top, r.Width(), r.Height());
    Integer horz = 0, vert = 0;
    vi->HitTestSizingArea(TPoint{x, y}, horz, vert);
    SetResizeCursor(horz, vert);
    return;
  }
  if (vi->CloseButtonState == cxbsPressed) {
    if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
    if (IsPointInRect(vi->CloseButtonRect, TPoint{x, y})) {
      // Closing runs the application's handlers, which may free this window along with its editor;
      // the button state is touched again only if it still exists.
      orv::TObjectLinkGuard self(this);
      if (CloseQuery() && OwnerEditor()) OwnerEditor()->CloseUp(dcrOther);
      if (!self.Alive()) return;
      // A close that was refused leaves the popup open with the mouse still over the button, so
      // the button turns hot instead of normal.
      vi->CloseButtonState = IsVisible() ? cxbsHot : cxbsNormal;
    } else {
      vi->CloseButtonState = cxbsNormal;
    }
    RepaintCloseButton();
  }
}

// Puts back what MouseMove changed, since no further move arrives once the mouse is outside.
void TcxCustomEditPopupWindow::MouseLeave(TControl* control) {
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  if (vi->CloseButtonState != cxbsNormal) {
    vi->CloseButtonState = cxbsNormal;
    RepaintCloseButton();
  }
  SetCursor(crDefault);
  ResizeState().CursorShown = false;
}

// ==== Combo box ===============================================================================

TcxCustomComboBoxListBox::TcxCustomComboBoxListBox(TComponent* owner) : TcxCustomEditListBox(owner) {
  // Starts with individually measured rows; RecalculateItems later chooses between this and fixed
  // rows.
  SetStyle(lbOwnerDrawVariable);
}

// Keeps the list from taking the focus and handles its presses itself when the popup leaves the
// focus in the editor. Messages not handled here take the normal way.
void TcxCustomComboBoxListBox::Dispatch(TMessage& message) {
  TcxCustomComboBox* combo = ComboBox();
  switch (message.Msg) {
    case WM_MOUSEACTIVATE:
      message.Result = MA_NOACTIVATE;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The editor keeps the keyboard focus: the press only tracks and selects.
      if (combo && !combo->DropDownProperties()->PopupTakesFocus() && HandleAllocated()) {
        // With the capture the list also gets the release when it happens outside, where MouseUp
        // can let go of the mouse again.
        SetCapture(GetHandle());
        const Integer item = ItemAtPos(TPoint{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}, true);
        if (item >= 0 && item != GetItemIndex()) SetItemIndex(item);
        message.Result = 0;
        return;
      }
      break;
    case WM_MOUSEMOVE:
      if (combo && HandleAllocated() && GetCapture() == GetHandle() && (message.WParam & MK_LBUTTON)) {
        // Dragging with the button held selects the row under the mouse.
        const Integer item = ItemAtPos(TPoint{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}, true);
        if (item >= 0 && item != GetItemIndex()) SetItemIndex(item);
      }
      break;
    default: break;
  }
  inherited::Dispatch(message);
}

TcxCustomComboBox* TcxCustomComboBoxListBox::ComboBox() const { return dynamic_cast<TcxCustomComboBox*>(GetEdit()); }

// False lets the list draw the row in the standard way; this happens when neither set of
// properties has an OnDrawItem handler.
Boolean TcxCustomComboBoxListBox::DoDrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  TcxCustomComboBox* combo = ComboBox();
  if (!combo || !combo->HasCustomDrawItem()) return false;
  combo->FireDrawItem(GetCanvas(), index, rect, state);
  return true;
}

// The text comes from the lookup data, which holds the items; the native list may hold nothing but
// a count.
AnsiString TcxCustomComboBoxListBox::GetItemText(Integer index) {
  TcxCustomComboBox* combo = ComboBox();
  return combo && combo->GetLookupData() ? combo->GetLookupData()->GetItem(index) : inherited::GetItemText(index);
}

// A height set in the properties goes before the font's. An index of -1 asks for the general row
// height, for which OnMeasureItem is not called, as it needs a real item.
Integer TcxCustomComboBoxListBox::GetItemHeight(Integer index) {
  TcxCustomComboBox* combo = ComboBox();
  Integer h = combo && combo->ComboProperties()->GetItemHeight() > 0 ? combo->ComboProperties()->GetItemHeight()
                                                                    : inherited::GetItemHeight(index);
  if (combo && index >= 0 && combo->HasCustomMeasureItem()) combo->FireMeasureItem(index, GetCanvas(), h);
  return h;
}

void TcxCustomComboBoxListBox::MeasureItem(Integer index, Integer& height) { height = GetItemHeight(index); }

// With fixed rows this is a product: 8 rows of 16 pixels give 128. With OnMeasureItem each row is
// asked for, so the caller must not pass more rows than there are items.
Integer TcxCustomComboBoxListBox::GetRowsHeight(Integer count) {
  TcxCustomComboBox* combo = ComboBox();
  if (!combo || !combo->HasCustomMeasureItem()) return count * GetItemHeight(-1);
  Integer h = 0;
  for (Integer i = 0; i < count; ++i) h += GetItemHeight(i);
  return h;
}

void TcxCustomComboBoxListBox::RecalculateItems() {
  TcxCustomComboBox* combo = ComboBox();
  SetItemHeight(GetItemHeight(-1));
  // A change between measured and fixed rows changes how the native list holds them (items or
  // only a count): the row count carries over.
  const Integer count = GetCount();
  SetStyle(combo && combo->HasCustomMeasureItem() ? lbOwnerDrawVariable : lbOwnerDrawFixed);
  SetItemCount(count);
}

// A selection change can be followed by a mouse move although the mouse rests. That next move is
// marked to be ignored, so the row under the pointer does not replace the selected one.
void TcxCustomComboBoxListBox::SetItemIndex(Integer value) {
  orv::TObjectLinkGuard guard(this);
  inherited::SetItemIndex(value);
  if (!guard.Alive()) return;
  if (TcxCustomComboBox* combo = ComboBox()) combo->SetSkipNextListMouseMove(true);
}

void TcxCustomComboBoxListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomComboBox* combo = ComboBox();
  if (combo && combo->GetSkipNextListMouseMove()) {
    // The mark is used up by one move; the one after it tracks the mouse again.
    combo->SetSkipNextListMouseMove(false);
    return;
  }
  orv::TObjectLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  // The row this move lit is the mouse's own: the next move is not to be ignored for it.
  if (!guard.Alive()) return;
  if (TcxCustomComboBox* tracked = ComboBox()) tracked->SetSkipNextListMouseMove(false);
}

// Picks the row under the release and closes with acceptance. A release outside the rows, as on
// the empty part of the list, leaves the popup open.
void TcxCustomComboBoxListBox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  if (!guard.Alive() || button != mbLeft) return;
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  const Integer item = ItemAtPos(TPoint{x, y}, true);
  if (item < 0) return;
  SetCaptureControl(nullptr);
  // Selected before CloseUp, because accepting confirms the list's current item.
  SetItemIndex(item);
  if (TcxCustomComboBox* combo = ComboBox()) combo->CloseUp(dcrAccept);
}

TcxCustomEditListBoxClass TcxComboBoxLookupData::GetListBoxClass() { return TcxComboBoxListBox::StaticClass(); }

// The list follows the look of the popup, not that of the application, so both change together
// with the editor.
void TcxComboBoxLookupData::DoPrepareList(TWinControl* parent) {
  inherited::DoPrepareList(parent);
  auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(OwnerEditor());
  if (TcxCustomEditListBox* list = GetListBox())
    if (edit && edit->GetPopupLookAndFeel()) list->GetLookAndFeel()->SetMaster(edit->GetPopupLookAndFeel());
}

// Measuring every item is slow for long lists, so the width is kept together with the item count
// and the font's name, height and style. It is measured again when one of them differs.
Integer TcxComboBoxLookupData::GetWidestItemWidth(TcxCustomEditListBox* list) {
  TFont* font = list->GetFont();
  const Integer n = GetItemCount();
  const AnsiString fontKey = font->GetName() + "/" + IntToStr(font->GetHeight()) + "/" +
                             IntToStr(Integer(font->GetStyle().Bits()));
  if (FWidestItemWidth >= 0 && FWidestItemCount == n && FWidestItemFont == fontKey) return FWidestItemWidth;
  // The font is chosen once for all items: choosing it per item costs more than measuring.
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(font);
  Integer width = 0;
  for (Integer i = 0; i < n; ++i) width = std::max(width, canvas->TextWidthOf(list->GetItemText(i)));
  FWidestItemWidth = width;
  FWidestItemCount = n;
  FWidestItemFont = fontKey;
  return width;
}

void TcxComboBoxLookupData::UpdateListItemCount() {
  // An item replaced by another leaves the count the same, so the count cannot reveal it; the
  // stored width is dropped here instead.
  FWidestItemWidth = -1;
  inherited::UpdateListItemCount();
}

// The size for showing the wanted number of rows, or all if there are fewer. With 20 items, 8 rows
// of 16 pixels, a widest text of 100 and a 17-pixel scroll bar the result is 121 by 128. A limit
// of 0 means none.
TSize TcxComboBoxLookupData::GetListPreferredSizeFor(Integer maxHeight, Integer maxWidth) {
  TcxCustomEditListBox* list = GetListBox();
  if (!list) return TSize{0, 0};
  const Integer n = GetItemCount();
  const Integer rows = std::min(TextProperties()->GetDropDownRowCount(), n);
  TSize size{0, list->GetRowsHeight(rows)};
  size.cx = GetWidestItemWidth(list) + 4;
  // Set before the scroll bar is added, as it is the width of the content alone. DoAdjustListSize
  // reads it to decide whether a horizontal bar appears.
  list->SetScrollWidth(size.cx);
  if (TextProperties()->GetDropDownRowCount() < n || (maxHeight > 0 && maxHeight < size.cy))
    size.cx += GetSystemMetrics(SM_CXVSCROLL);
  // When the width does not fit, a horizontal scroll bar will appear, and the list grows by its
  // height so that it does not hide a row.
  if (maxWidth > 0 && maxWidth < size.cx) size.cy += GetSystemMetrics(SM_CYHSCROLL);
  return size;
}

// Rounds a dragged height to whole rows by adding row heights until the wanted height is met.
// Without a horizontal bar, rows of 16 and a wanted 50 give 48 when the list is growing and 64
// when it is shrinking; a height limit rounds down.
Boolean TcxComboBoxLookupData::DoAdjustListSize(TSize& size, Integer maxHeight, Integer maxWidth) {
  TcxCustomEditListBox* list = GetListBox();
  if (!list) return true;
  if (size.cx == list->GetWidth() && size.cy == list->GetHeight()) return true;
  const Integer n = GetItemCount();
  const Integer vbar = GetSystemMetrics(SM_CXVSCROLL), hbar = GetSystemMetrics(SM_CYHSCROLL);
  const Integer scrollWidth = list->GetScrollWidth();
  // The height needed for the rows summed so far, plus a horizontal scroll bar if the text is
  // wider than what the vertical bar leaves.
  auto candidate = [&](Integer sum, Boolean moreRows) {
    const Integer textWidth = size.cx - (moreRows ? vbar : 0);
    return sum + ((scrollWidth > textWidth || (maxWidth > 0 && size.cx > maxWidth)) ? hbar : 0);
  };
  Integer sum = 0, h = 0, shown = 0;
  for (Integer i = 0; i < n; ++i) {
    const Integer next = sum + list->GetItemHeight(i);
    const Integer c = candidate(next, i + 1 < n);
    if (c == size.cy && (maxHeight == 0 || c <= maxHeight)) {
      h = c;
      shown = i + 1;
      break;
    }
    if (c > size.cy || (maxHeight > 0 && c > maxHeight)) {
      // Growing takes the last row that fits, so the list does not pass the mouse; shrinking keeps
      // the row that is cut. The first row is shown even when it is too high on its own.
      if ((maxHeight > 0 && c > maxHeight) || size.cy >= list->GetHeight()) {
        h = i > 0 ? candidate(sum, true) : c;
        shown = i > 0 ? i : 1;
      } else {
        h = c;
        shown = i + 1;
      }
      break;
    }
    sum = next;
    h = c;
    shown = i + 1;
  }
  // An empty list gets no height, whatever was asked for.
  size.cy = n == 0 ? 0 : h;
  if (shown < n) {
    // Rows stay hidden: the list keeps room for the vertical scroll bar, and for it once more
    // when the horizontal bar shows too (the bar's arrows beside the vertical bar).
    const Boolean horizontalBar = scrollWidth > size.cx - vbar || (maxWidth > 0 && size.cx > maxWidth);
    size.cx = std::max(size.cx, horizontalBar ? 2 * vbar : vbar);
  }
  return true;
}

TcxCustomComboBoxProperties::TcxCustomComboBoxProperties(TPersistent* owner)
    : TcxCustomDropDownEditProperties(owner) {}

// Follows the pattern of the base class. Revertable and the two drawing events are copied directly
// and raise no change notice of their own.
void TcxCustomComboBoxProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomComboBoxProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetDropDownListStyle(s->FDropDownListStyle);
    SetDropDownRows(s->FDropDownRows);
    SetItemHeight(s->FItemHeight);
    FRevertable = s->FRevertable;
    FOnDrawItem = s->FOnDrawItem;
    FOnMeasureItem = s->FOnMeasureItem;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle value) {
  if (value == FDropDownListStyle) return;
  FDropDownListStyle = value;
  Changed();
}

void TcxCustomComboBoxProperties::SetDropDownRows(Integer value) {
  // A count below 1 is ignored and not raised to 1, so the previous value stays.
  if (value < 1 || value == FDropDownRows) return;
  FDropDownRows = value;
  Changed();
}

void TcxCustomComboBoxProperties::SetItemHeight(Integer value) {
  if (value == FItemHeight) return;
  FItemHeight = value;
  Changed();
}

TcxCustomEditClass TcxCustomComboBoxProperties::GetEditClass() { return TcxComboBox::StaticClass(); }

TcxCustomEditViewDataClass TcxCustomComboBoxProperties::GetViewDataClass() {
  return TcxCustomComboBoxViewData::StaticClass();
}

TcxCustomEditViewInfoClass TcxCustomComboBoxProperties::GetViewInfoClass() {
  return TcxCustomComboBoxViewInfo::StaticClass();
}

void TcxCustomComboBoxViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                  TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                                  const TPoint& mousePos) {
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  auto* info = dynamic_cast<TcxCustomComboBoxViewInfo*>(viewInfo);
  if (!info) return;
  auto* properties = static_cast<TcxCustomComboBoxProperties*>(Properties);
  auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit);
  if (combo) {
    // A list-only combo box with an OnDrawItem handler has its text area drawn by that handler,
    // which needs the item's index; -1 means standard drawing. Without an editor, the index set by
    // SetViewInfoValue is kept.
    info->DrawItemIndex = properties->GetDropDownListStyle() == lsFixedList && combo->HasCustomDrawItem()
                              ? combo->GetItemIndexProperty()
                              : -1;
  }
  info->CustomDrawsText = info->DrawItemIndex != -1;
  info->UsesCustomTextPainter = info->CustomDrawsText;
}

void TcxCustomComboBoxViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value,
                                                 TcxCustomEditViewInfo* viewInfo) {
  inherited::SetViewInfoValue(canvas, value, viewInfo);
  auto* info = dynamic_cast<TcxCustomComboBoxViewInfo*>(viewInfo);
  // With an editor CalculateViewInfo already took the index from it, which is exact even when two
  // items have the same text.
  if (!info || Edit) return;
  // A grid cell without an editor: the item is found by its text.
  auto* properties = static_cast<TcxCustomComboBoxProperties*>(Properties);
  // Null and empty values look for the empty text; without such an item IndexOf gives -1 and the
  // cell is drawn the standard way.
  const AnsiString text = VarIsNull(value) || VarIsEmpty(value) ? AnsiString() : VarToStr(value);
  info->DrawItemIndex = properties->GetDropDownListStyle() == lsFixedList && properties->GetOnDrawItem()
                            ? properties->GetItems()->IndexOf(text)
                            : -1;
  info->CustomDrawsText = info->DrawItemIndex != -1;
  info->UsesCustomTextPainter = info->CustomDrawsText;
}

TcxCustomComboBoxViewInfo::TcxCustomComboBoxViewInfo() {
  // The painter is bound to this object, so a copied view info needs a binding of its own; Assign
  // renews it for that reason.
  CustomTextPainter = TCustomTextPainter(this, &TcxCustomComboBoxViewInfo::DrawComboItemText);
}

void TcxCustomComboBoxViewInfo::Assign(TObject* source) {
  inherited::Assign(source);
  if (auto* s = dynamic_cast<TcxCustomComboBoxViewInfo*>(source)) {
    DrawItemIndex = s->DrawItemIndex;
    CustomDrawsText = s->CustomDrawsText;
  }
  // The painter is this view info's own, whatever the source's was.
  CustomTextPainter = TCustomTextPainter(this, &TcxCustomComboBoxViewInfo::DrawComboItemText);
}

// Prepares brush, font and colours before the handler runs, so a handler that just writes text
// gets the editor's look. The state tells it that it draws the edit part and not a row.
void TcxCustomComboBoxViewInfo::DrawComboItemText(TcxCanvas* canvas, const TRect& rect) {
  canvas->SetBrushColor(SelectionBarShown ? clHighlight : BackgroundColor);
  if (TextFont) canvas->SetFont(TextFont);
  canvas->SetFontColor(SelectionBarShown ? clHighlightText : DefaultTextColor);
  PrepareCanvasFont(canvas);
  TOwnerDrawState state{odComboBoxEdit};
  if (IsFocused) {
    state.Include(odSelected);
    state.Include(odFocused);
  }
  if (auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit)) {
    combo->FireDrawItem(canvas, DrawItemIndex, rect, state);
  } else if (auto* properties = dynamic_cast<TcxCustomComboBoxProperties*>(Properties)) {
    // In a cell without an editor the handler in the properties is called with a null sender, so
    // handlers have to cope with that.
    if (properties->GetOnDrawItem()) properties->GetOnDrawItem()(nullptr, canvas, DrawItemIndex, rect, state);
  }
}

TClass TcxCustomComboBoxProperties::GetLookupDataClass() { return TcxComboBoxLookupData::StaticClass(); }

orv::ClassOf<TcxCustomEditPopupWindow> TcxCustomComboBoxProperties::GetPopupWindowClass() {
  return TcxComboBoxPopupWindow::StaticClass();
}

// Translates the list style into the number the text editor code works with: 1 for text held to
// the list, 2 for the list alone, 0 for free text.
Integer TcxCustomComboBoxProperties::GetEditingStyle() {
  switch (FDropDownListStyle) {
    case lsEditFixedList: return 1;
    case lsFixedList: return 2;
    default: return 0;
  }
}

// Differs from the base class in two points: an automatic width is not less than the editor's, and
// the height follows the rows unless one was requested. Content of 80 with extents of 4 under an
// editor of 150 gives 150; content of 200 gives 204.
void TcxComboBoxPopupWindow::CalculateSize() {
  TcxCustomDropDownEdit* edit = OwnerEditor();
  TcxCustomEditPopupWindowViewInfo* vi = GetPopupViewInfo();
  vi->GripCorner = 3;
  const TRect owner = edit->GetPopupOwnerBounds();
  SetOwnerBounds(owner);
  const TRect e = vi->GetPopupClientExtent();
  TSize m;
  GetMinimalSize(m);
  TSize c;
  edit->GetPopupContentSize(c);
  const Boolean userSized = edit->GetPopupSizeChanged() && GetSizeable();
  Integer w;
  // A size the user dragged counts in full, even with automatic sizing switched on.
  if (userSized || (!GetAutoSizeContent() && GetRequestedWidth() > 0))
    w = GetRequestedWidth();
  else if (GetAutoSizeContent())
    w = std::max<Integer>(c.cx + e.Left + e.Right, owner.Width());
  else
    w = owner.Width();
  Integer h;
  // A requested height applies to a popup that can be sized or does not size itself; 0 leaves the
  // height to the content.
  if (userSized || (GetRequestedHeight() != 0 && (GetSizeable() || !GetAutoSizeContent())))
    h = GetRequestedHeight();
  else
    h = c.cy + e.Top + e.Bottom;
  if (GetSizeable()) {
    w = std::max(w, GetMinWidth());
    h = std::max(h, GetMinHeight());
  }
  SetWidth(std::max<Integer>(w, m.cx));
  SetHeight(std::max<Integer>(h, m.cy));
}

TcxCustomEditPropertiesClass TcxCustomComboBox::GetPropertiesClass() {
  return TcxCustomComboBoxProperties::StaticClass();
}

TClass TcxCustomComboBox::GetInnerEditClass() { return TcxCustomComboBoxInnerEdit::StaticClass(); }

void TcxCustomComboBox::Initialize() {
  inherited::Initialize();
  // The combo box clicks when an item is picked, so the control's automatic click on a mouse
  // release is switched off.
  TControlStyle style = GetControlStyle();
  style.Exclude(csClickEvents);
  SetControlStyle(style);
}

// A handler in either the own or the repository properties is enough; FireDrawItem calls those
// that exist.
Boolean TcxCustomComboBox::HasCustomDrawItem() {
  auto* own = static_cast<TcxCustomComboBoxProperties*>(GetProperties());
  return own->GetOnDrawItem() || ComboProperties()->GetOnDrawItem();
}

Boolean TcxCustomComboBox::HasCustomMeasureItem() {
  auto* own = static_cast<TcxCustomComboBoxProperties*>(GetProperties());
  return own->GetOnMeasureItem() || ComboProperties()->GetOnMeasureItem();
}

// With both handlers set, the repository item's draws second, over what the first one drew.
void TcxCustomComboBox::FireDrawItem(TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  auto* own = static_cast<TcxCustomComboBoxProperties*>(GetProperties());
  if (own->GetOnDrawItem()) own->GetOnDrawItem()(this, canvas, index, rect, state);
  if (GetRepositoryItem() && ComboProperties() != own && ComboProperties()->GetOnDrawItem())
    ComboProperties()->GetOnDrawItem()(this, canvas, index, rect, state);
}

// The second handler receives the height the first one left and can change it further.
void TcxCustomComboBox::FireMeasureItem(Integer index, TcxCanvas* canvas, Integer& height) {
  auto* own = static_cast<TcxCustomComboBoxProperties*>(GetProperties());
  if (own->GetOnMeasureItem()) own->GetOnMeasureItem()(this, index, canvas, height);
  if (GetRepositoryItem() && ComboProperties() != own && ComboProperties()->GetOnMeasureItem())
    ComboProperties()->GetOnMeasureItem()(this, index, canvas, height);
}

// Returns the popup to the height of its content. In place, just the mark in the edit data is
// cleared; otherwise the stored height is set to 0, which the minimum height may raise.
void TcxCustomComboBox::ResetPopupHeight() {
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
  if (IsInplace() && ComboProperties()->GetPopupSizeable() && data)
    data->PopupSizeChanged = false;
  else
    ComboProperties()->SetPopupHeight(0);
  // A sizeable popup forgets the user's size altogether: still marked as the user's, the cleared
  // height would be taken as the size asked for, and the popup would shrink to its frame.
  if (ComboProperties()->GetPopupSizeable()) SetPopupSizeChanged(false);
}

// An empty list does not open. Without lookup data there is nothing to judge by, and opening is
// allowed.
Boolean TcxCustomComboBox::CanDropDown() {
  IcxTextEditLookupData* data = GetLookupDataInterface();
  return !data || !data->IsListEmpty();
}

// Asks the list for its size within the room on the screen. A popup of fixed width limits it
// further, so that a horizontal scroll bar is counted when the texts are wider.
void TcxCustomComboBox::GetPopupContentSize(TSize& size) {
  TcxComboBoxLookupData* data = ComboLookupData();
  if (!data || !GetPopupWindow()) {
    size = TSize{0, 0};
    return;
  }
  const TSize m = GetPopupWindow()->GetMaxVisualAreaSize();
  Integer widthLimit = m.cx;
  if (!ComboProperties()->GetDropDownSizeable() && !ComboProperties()->GetDropDownAutoWidth()) {
    const TRect e = GetPopupWindow()->GetPopupViewInfo()->GetPopupClientExtent();
    const Integer requested = ComboProperties()->GetDropDownWidth() >= 1 ? ComboProperties()->GetDropDownWidth()
                                                                         : GetWidth();
    // The frame takes its part of the fixed width: 150 requested with extents of 1 on each side
    // leaves 148 for the list.
    widthLimit = std::min<Integer>(m.cx, requested - e.Left - e.Right);
  }
  size = data->GetListPreferredSizeFor(m.cy, widthLimit);
}

void TcxCustomComboBox::ApplyPopupWindowProperties() {
  inherited::ApplyPopupWindowProperties();
  // A sizeable list carries its grip in the system panel.
  GetPopupWindow()->SetHasSysPanel(ComboProperties()->GetDropDownSizeable());
}

void TcxCustomComboBox::SetupPopupWindow() {
  inherited::SetupPopupWindow();
  // An open popup that is set up again may keep its size and so not repaint by itself; this makes
  // the rows show their current content.
  if (TWinControl* list = GetLookupDataInterface() ? GetLookupDataInterface()->GetListControl() : nullptr)
    list->Invalidate();
}

// Decides whether typed text moves the list's current item. An open popup and the list-bound
// styles need it; free text in a closed editor needs it just while focused and when the text
// differs from the item's, upper and lower case being equal.
Boolean TcxCustomComboBox::NeedsLookupSync() {
  if (GetLookupSyncSuppressed()) return false;
  if (HasOpenPopup()) return true;
  const Integer style = ComboProperties()->GetEditingStyle();
  if (IsShowPending() && !((style == 0 && ComboProperties()->GetIncrementalSearch()) || style == 1 || style == 2))
    return true;
  if (style >= 1 && style <= 3) return true;
  if (!Focused()) return false;
  IcxTextEditLookupData* data = GetLookupDataInterface();
  return data && AnsiUpperCase(data->GetKeyDisplayText(data->GetKey())) != AnsiUpperCase(GetText());
}

// Wraps the change of the text and the following move in the list, so that change events and the
// click come out once, after both are done.
void TcxCustomComboBox::HandleInnerEditChange(TObject* sender) {
  IcxTextEditLookupData* data = GetLookupDataInterface();
  const Variant oldKey = data ? data->GetKey() : Variant();
  orv::TObjectLinkGuard guard(this);
  orv::TEditChangeEventsLock changeLock(this);
  LockClick(true);
  // Shared by the normal and the failing path. The guard is asked twice, because releasing the
  // held change events may run a handler that frees the editor.
  auto finish = [&] {
    if (!guard.Alive()) return;
    LockClick(false);
    changeLock.Unlock();
    if (guard.Alive() && data && !AreVariantsEqual(data->GetKey(), oldKey) && ComboProperties()->GetIncrementalSearch())
      MarkModifiedAndClick();
  };
  try {
    inherited::HandleInnerEditChange(sender);
    if (guard.Alive() && data && NeedsLookupSync()) data->SyncWithEditText();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Free typing is open to the lsEditList style; the other two accept just texts from the list.
Boolean TcxCustomComboBox::CanEditPlainText() {
  return inherited::CanEditPlainText() && ComboProperties()->GetDropDownListStyle() == lsEditList;
}

void TcxCustomComboBox::Activate(TcxCustomEditData*& editData) {
  inherited::Activate(editData);
  // The editor has received its value by now, and the list's current item is moved to match it.
  if (IcxTextEditLookupData* data = GetLookupDataInterface()) data->SyncWithEditText();
}

// With Revertable set, a double click on a closed combo box steps to the next item and posts it
// when the properties post at once.
void TcxCustomComboBox::DblClick() {
  inherited::DblClick();
  if (HasOpenPopup() || !ComboProperties()->GetRevertable() || !GetLookupData()) return;
  // An editor that may not be edited keeps its item: the step would move the current item while
  // the text, which the refused edit leaves alone, goes on showing the old one.
  orv::TObjectLinkGuard editing(this);
  if (!DoEditing() || !editing.Alive()) return;
  // The step is navigation through the items, not a new text (an MRU editor must not move the
  // item to its top), and the post runs inside the lock.
  orv::TObjectLinkGuard guard(this);
  // Compared after the step: a list without another item to go to leaves the key as it was, and
  // nothing is posted.
  const Variant oldKey = GetLookupData()->GetKey();
  const Boolean wasNavigating = GetNavigatingLookupItems();
  orv::TEditChangeEventsLock changeLock(this);
  SetNavigatingLookupItems(true);
  try {
    GetLookupData()->MoveCurrent(cxLookupNext, true);
    if (guard.Alive() && !AreVariantsEqual(GetLookupData()->GetKey(), oldKey) && CanPostEditValue() &&
        GetEffectiveProperties()->GetImmediatePost() && ValidateEditValue(true))
      PostEditValue(false);
  } catch (...) {
    // Put back before the caught change events fire.
    if (guard.Alive()) SetNavigatingLookupItems(wasNavigating);
    throw;
  }
  if (!guard.Alive()) return;
  // Put back before the lock is released, so the change events do not run as part of the
  // navigation.
  SetNavigatingLookupItems(wasNavigating);
  changeLock.Unlock();
}

namespace {

// A mouse release does not click a combo box, over its text or elsewhere: it clicks when an item
// is picked.
void ForgetClickOnRelease(TControl* control, const TMessage& message) {
  // Called before the inherited handling, which takes csClicked as the sign that a press began
  // here and raises the click.
  if (message.Msg != WM_LBUTTONUP) return;
  TControlState state = control->GetControlState();
  state.Exclude(csClicked);
  control->SetControlState(state);
}

}  // namespace

void TcxCustomComboBoxInnerEdit::Dispatch(TMessage& message) {
  ForgetClickOnRelease(this, message);
  inherited::Dispatch(message);
}

void TcxCustomComboBox::Dispatch(TMessage& message) {
  ForgetClickOnRelease(this, message);
  inherited::Dispatch(message);
}

void TcxCustomComboBox::PopupWindowShowed(TObject* sender) {
  orv::TObjectLinkGuard guard(this);
  inherited::PopupWindowShowed(sender);
  if (!guard.Alive()) return;
  // A list that opens under a resting mouse keeps its row on the move the desktop sends then.
  IcxTextEditLookupData* data = GetLookupDataInterface();
  if (data && data->IsRowAtPoint(QueryCursorPos())) SetSkipNextListMouseMove(true);
}

// Hands a drag over from the editor to its list, so that one press can open the list and pick a
// row with the release.
void TcxCustomComboBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  // Applies while the editor itself holds the mouse. The list takes the capture when it receives
  // the press sent below, so the hand-over happens once per drag.
  if (!guard.Alive() || !HasOpenPopup() || !HandleAllocated() || GetCapture() != GetHandle()) return;
  // A press that opened the list and is dragged into it goes on as a press in the list.
  IcxTextEditLookupData* data = GetLookupDataInterface();
  TWinControl* list = data ? data->GetListControl() : nullptr;
  if (!list || !list->HandleAllocated()) return;
  const TPoint screenPoint = ClientToScreen(TPoint{x, y});
  TcxCustomEditPopupWindow* popup = GetPopupWindow();
  if (!IsPointInRect(popup->GetPopupViewInfo()->ClientRect, popup->ScreenToClient(screenPoint)) ||
      !data->IsRowAtPoint(screenPoint))
    return;
  // The point goes through screen coordinates, because editor and list lie in different windows
  // with their own origins.
  const TPoint p = list->ScreenToClient(screenPoint);
  SendMessage(list->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Word(SmallInt(p.X)), Word(SmallInt(p.Y))));
}

// ==== Filter helpers ==========================================================================

TcxCustomEditClass TcxFilterComboBoxHelper::GetFilterEditorClass() const { return TcxComboBox::StaticClass(); }

// Turns the copied properties into those of a filter field: free text, 8 rows, no picture and no
// opening on typing. It runs after the inherited copy so that these values replace the source's.
void TcxFilterComboBoxHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* sourceProperties,
                                                   Boolean keepButtons) const {
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(properties);
  if (!combo) return;
  combo->SetButtonGlyph(nullptr);
  combo->SetDropDownRows(8);
  combo->SetDropDownListStyle(lsEditList);
  combo->SetImmediateDropDown(false);
  combo->SetPopupAlignment(taLeftJustify);
  combo->SetRevertable(false);
}

// ==== Popup editor ============================================================================

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* owner)
    : TcxCustomDropDownEditProperties(owner) {
  SetPopupAutoSize(true);
  // The minimums come before the sizes, so that 200 and 250 are checked against them. With
  // automatic sizing on, the content's size is used until the user drags the popup.
  SetPopupMinHeight(100);
  SetPopupMinWidth(100);
  SetPopupHeight(200);
  SetPopupWidth(250);
  SetPopupSizeable(true);
}

void TcxCustomPopupEditProperties::BeforeDestruction() {
  // The notificator calls back into this object, so it goes before the rest is taken apart.
  FreeAndNil(FPopupControlNotificator);
  inherited::BeforeDestruction();
}

void TcxCustomPopupEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomPopupEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetPopupControl(s->FPopupControl);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomPopupEditProperties::ComponentFreed(TComponent* component) {
  inherited::ComponentFreed(component);
  // Clears the pointer when the shown control is destroyed, after which CanDropDown refuses to
  // open.
  if (component == FPopupControl) FPopupControl = nullptr;
}

// The properties do not own the control; they watch it, so that its destruction clears the
// pointer. The old control is no longer watched once it is replaced.
void TcxCustomPopupEditProperties::SetPopupControl(TControl* value) {
  if (value == FPopupControl) return;
  if (FPopupControlNotificator && FPopupControl) FPopupControlNotificator->RemoveSender(FPopupControl);
  FPopupControl = value;
  if (FPopupControl) {
    // Created with the first control and kept for later ones until BeforeDestruction.
    if (!FPopupControlNotificator) {
      FPopupControlNotificator = new TcxFreeNotificator(nullptr);
      FPopupControlNotificator->SetOnFreeNotification(
          TcxFreeNotificationEvent(this, &TcxCustomPopupEditProperties::PopupControlFreed));
    }
    FPopupControlNotificator->AddSender(FPopupControl);
  }
}

TcxCustomEditClass TcxCustomPopupEditProperties::GetEditClass() { return TcxPopupEdit::StaticClass(); }

orv::ClassOf<TcxCustomEditPopupWindow> TcxCustomPopupEditProperties::GetPopupWindowClass() {
  return TcxPopupEditPopupWindow::StaticClass();
}

TcxPopupEditProperties::TcxPopupEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner) {
  SetImmediateDropDown(true);
  SetImmediatePopup(true);
}

// Draws the 3D frame with the same two inner rings whether or not there is a client edge; other
// frames are left to the base class. Four rings are drawn, which is the width OuterFrameWidth
// reports.
void TcxPopupEditPopupWindowViewInfo::DrawPopupBorder(TcxCanvas* canvas, TRect& rect) {
  if (NativeStyle || FrameStyle != epbsFrame3D) {
    inherited::DrawPopupBorder(canvas, rect);
    return;
  }
  if (DrawCustomBorder(canvas, rect)) return;
  canvas->Draw3DEdge(rect, false, true);
  rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  canvas->Draw3DEdge(rect, false, false);
  rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  canvas->DrawBorderLines(rect, clInactiveBorder, 1, cxBordersAll);
  rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  canvas->DrawBorderLines(rect, clBtnFace, 1, cxBordersAll);
  rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
}

orv::ClassOf<TcxContainerViewInfo> TcxPopupEditPopupWindow::GetViewInfoClass() {
  return TcxPopupEditPopupWindowViewInfo::StaticClass();
}

TcxCustomEditPropertiesClass TcxCustomPopupEdit::GetPropertiesClass() {
  return TcxCustomPopupEditProperties::StaticClass();
}

void TcxCustomPopupEdit::BeforeDestruction() {
  // The control has to leave the popup window before the destructor frees that window, since a
  // window takes its child controls with it.
  RestorePopupControlData();
  inherited::BeforeDestruction();
}

void TcxCustomPopupEdit::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // A control destroyed while shown is forgotten, so RestorePopupControlData does not touch it.
  if (operation == opRemove && component && component == FShownControl) FShownControl = nullptr;
}

Boolean TcxCustomPopupEdit::CanDropDown() { return PopupProperties()->GetPopupControl() != nullptr; }

// Refuses a control that cannot lie in the popup: the popup window, the editor itself or any
// parent of it. The check comes before the inherited call, so no init event fires for a refused
// opening.
void TcxCustomPopupEdit::DoInitPopup() {
  TControl* control = PopupProperties()->GetPopupControl();
  if (control) {
    Boolean circular = control == GetPopupWindow() || control == this;
    for (TWinControl* p = GetParent(); p && !circular; p = p->GetParent()) circular = control == p;
    if (circular) throw EcxEditError(GetLocalizedResourceString(&cxSEditPopupCircularReferencingError));
  }
  inherited::DoInitPopup();
}

// Notes where the control comes from and how it looked, so that RestorePopupControlData can put it
// back. Without a control, nothing is marked as shown.
void TcxCustomPopupEdit::SavePopupControlData() {
  TControl* control = PopupProperties()->GetPopupControl();
  if (!control) return;
  FSavedAlign = control->GetAlign();
  if (auto* form = dynamic_cast<TCustomForm*>(control)) {
    FSavedBorderStyle = form->GetBorderStyle();
    form->SetBorderStyle(bsNone);
  }
  // Read after a form has lost its border. The restore sets these bounds before it gives the
  // border back, in the reverse order, so both steps speak of the same borderless form.
  FSavedBounds = control->GetBoundsRect();
  FSavedParent = control->GetParent();
  FSavedVisible = control->GetVisible();
  FShownControl = control;
  FShownControl->FreeNotification(this);
  FControlInPopup = true;
}

// Puts the control back to its parent, alignment, bounds and visibility. It may be called at any
// time; without a control in the popup it does nothing.
void TcxCustomPopupEdit::RestorePopupControlData() {
  if (!FControlInPopup) return;
  TControl* control = FShownControl;
  // Cleared before the control is touched, so that events raised by moving it do not start a
  // second restore.
  FControlInPopup = false;
  FShownControl = nullptr;
  if (!control) return;
  if (control != PopupProperties()->GetPopupControl()) control->RemoveFreeNotification(this);
  // Hidden first, so the control does not flash at its old place while parent and bounds change;
  // the saved visibility comes last.
  control->Hide();
  control->SetParent(FSavedParent);
  control->SetAlign(FSavedAlign);
  control->SetBoundsRect(FSavedBounds);
  if (auto* form = dynamic_cast<TCustomForm*>(control)) form->SetBorderStyle(FSavedBorderStyle);
  control->SetVisible(FSavedVisible);
}

void TcxCustomPopupEdit::SetupPopupWindow() {
  TControl* control = PopupProperties()->GetPopupControl();
  // Another control than the one shown (PopupControl changed while open) takes its place.
  if (FControlInPopup && FShownControl != control) RestorePopupControlData();
  if (!control) {
    inherited::SetupPopupWindow();
    return;
  }
  // Saved at the first setup of an opening. Later setups of the open popup skip this, or the popup
  // itself would be saved as the control's home.
  if (!FControlInPopup) SavePopupControlData();
  control->SetParent(GetPopupWindow());
  control->SetVisible(true);
  inherited::SetupPopupWindow();
  // Set after the inherited setup, which measures the control for its content size. Aligned
  // earlier, the control would already have taken the window's size and its own would be lost.
  control->SetAlign(alClient);
}

// A control without a window of its own cannot take the focus, and the result is nullptr then.
TWinControl* TcxCustomPopupEdit::GetPopupFocusedControl() {
  return dynamic_cast<TWinControl*>(PopupProperties()->GetPopupControl());
}

void TcxCustomPopupEdit::GetPopupContentSize(TSize& size) {
  TControl* control = PopupProperties()->GetPopupControl();
  size = control ? TSize{control->GetWidth(), control->GetHeight()} : TSize{0, 0};
}

void TcxCustomPopupEdit::PositionPopupContent(const TRect& rect) {
  if (TControl* control = PopupProperties()->GetPopupControl())
    control->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void TcxCustomPopupEdit::PopupWindowClosed(TObject* sender) {
  // The control is back in its place before the close events fire, so handlers find it where it
  // belongs.
  RestorePopupControlData();
  inherited::PopupWindowClosed(sender);
}

// Closing is posted, so code running in a control of the popup can call this without having the
// popup closed under it. The reason is stored first, as this way does not pass through CloseUp.
void TcxCustomPopupEdit::ClosePopup(TcxDropDownCloseReason reason) {
  SetCloseReason(reason);
  if (GetPopupWindow()) GetPopupWindow()->PostCloseUp();
}

// ==== Published properties ====================================================================

namespace {
const orv::EnumNames<TcxEditDropDownListStyle> kListStyleNames("TcxEditDropDownListStyle",
                                                               {"lsEditFixedList", "lsEditList", "lsFixedList"});
}  // namespace

// The size settings are published under their drop-down names, such as DropDownWidth and
// DropDownSizeable; the popup's own width and height stay out of the list.
ORV_PUBLISH(TcxComboBoxProperties) {
  orv::PublishEditPropertiesRun(
      p, {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError", "ButtonGlyph", "CaseInsensitive", "CharCase",
          "ClearKey", "DropDownAutoWidth", "DropDownListStyle", "DropDownRows", "DropDownSizeable", "DropDownWidth",
          "HideSelection", "IgnoreMaskBlank", "ImeMode", "ImeName", "ImmediateDropDown", "ImmediatePost", "ImmediateUpdateText",
          "IncrementalSearch", "ItemHeight", "Items", "MaskKind", "EditMask", "MaxLength", "OEMConvert",
          "PopupAlignment", "PostPopupValueOnTab", "ReadOnly", "Revertable", "Sorted", "UseLeftAlignmentOnEditing",
          "ValidateOnEnter", "OnChange", "OnCloseUp", "OnDrawItem", "OnEditValueChanged", "OnInitPopup",
          "OnMeasureItem", "OnNewLookupDisplayText", "OnPopup", "OnValidate"});
}

ORV_PUBLISH(TcxComboBox) {
  using T = TcxComboBox;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxComboBoxProperties* v) { x->SetProperties(v); });
  // Not stored in a form description: the index follows from the text and the items, and storing
  // it as well could contradict them.
  p.Property("ItemIndex", &T::GetItemIndexProperty, &T::SetItemIndexProperty).Stored([](T*) { return false; });
  p.Property("Text", [](T* x) { return x->GetTextProperty(); }, [](T* x, AnsiString v) { x->SetTextProperty(v); });
}

// Publishes the hosted control with the popup's sizes, limits and panel style, and OnCloseQuery,
// which the combo box list above leaves out.
ORV_PUBLISH(TcxPopupEditProperties) {
  orv::PublishEditPropertiesRun(
      p, {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError", "ButtonGlyph", "CaseInsensitive", "CharCase",
          "ClearKey", "EchoMode", "HideSelection", "IgnoreMaskBlank", "ImeMode", "ImeName", "ImmediateDropDown", "ImmediatePopup",
          "IncrementalSearch", "LookupItems", "LookupItemsSorted", "MaxLength", "MaskKind", "EditMask", "OEMConvert",
          "PasswordChar", "PopupAlignment", "PopupAutoSize", "PopupClientEdge", "PopupControl", "PopupHeight",
          "PopupMinHeight", "PopupMinWidth", "PopupSizeable", "PopupSysPanelStyle", "PopupWidth", "ReadOnly",
          "UseLeftAlignmentOnEditing", "ValidateOnEnter", "OnChange", "OnCloseQuery", "OnCloseUp",
          "OnEditValueChanged", "OnInitPopup", "OnPopup", "OnValidate"});
}

ORV_PUBLISH(TcxPopupEdit) {
  using T = TcxPopupEdit;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxPopupEditProperties* v) { x->SetProperties(v); });
  p.Property("Text", [](T* x) { return x->GetTextProperty(); }, [](T* x, AnsiString v) { x->SetTextProperty(v); });
}
