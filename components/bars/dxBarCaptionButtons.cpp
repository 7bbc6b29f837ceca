// The dxBar unit, continued: caption buttons of bars.

#include "components/bars/dxBarCaptionButtons.h"

#include <algorithm>

#include "components/bars/dxBarScreenTip.h"
#include "platform/controls/Graphics.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"

// ==== Caption buttons =========================================================================

TdxBarCaptionButton::TdxBarCaptionButton(TCollection* collection) : TcxInterfacedCollectionItem(collection) {
  FGlyph = new TBitmap;
  // Edits made to the bitmap in place count as well as those through SetGlyph: each reaches
  // GlyphChanged, which reports the item as changed.
  FGlyph->SetOnChange(TNotifyEvent(this, &TdxBarCaptionButton::GlyphChanged));
  // The watcher is created without an owner, so the destructor has to free it.
  FWatcher = new TTipWatcher(this);
}

void TdxBarCaptionButton::BeforeDestruction() {
  // A hot button is the manager's hint object: the hint goes with it (while the button still
  // knows its bar).
  if (FState == bsHot)
    if (TdxBarCaptionButtons* buttons = GetCaptionButtons(); buttons && buttons->GetBar())
      if (TdxBarManager* manager = buttons->GetBar()->GetBarManager()) manager->HideHint();
  inherited::BeforeDestruction();
}

TdxBarCaptionButton::~TdxBarCaptionButton() {
  // The tip must forget the watcher before the watcher is freed, or it would later notify a dead
  // object.
  if (FScreenTip) FScreenTip->RemoveFreeNotification(FWatcher);
  orv::Free(FWatcher);
  orv::Free(FGlyph);
}

void TdxBarCaptionButton::TTipWatcher::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The field is cleared directly: SetScreenTip would call RemoveFreeNotification on a tip that is
  // already being destroyed.
  if (operation == opRemove && FButton && component == FButton->FScreenTip) FButton->FScreenTip = nullptr;
}

TdxBarCaptionButtons* TdxBarCaptionButton::GetCaptionButtons() const {
  // Null when the item is in no collection or in one of another class, so callers test the result.
  return dynamic_cast<TdxBarCaptionButtons*>(GetCollection());
}

void TdxBarCaptionButton::SetEnabled(Boolean value) {
  FEnabled = value;
  // The state is set even when the flag stays the same: SetEnabled(true) on a hot button (2) takes
  // it back to normal (0).
  SetState(value ? bsNormal : bsDisabled);
}

void TdxBarCaptionButton::SetGlyph(TBitmap* value) { FGlyph->Assign(value); }

// The button does not own the tip. The free notification moves along with the pointer, so the
// watcher is registered with the current tip and no longer with the previous one.
void TdxBarCaptionButton::SetScreenTip(TdxBarScreenTip* value) {
  if (value == FScreenTip) return;
  if (FScreenTip) FScreenTip->RemoveFreeNotification(FWatcher);
  FScreenTip = value;
  if (FScreenTip) FScreenTip->FreeNotification(FWatcher);
}

void TdxBarCaptionButton::SetOnClick(const TNotifyEvent& value) {
  FOnClick = value;
  Changed(true);
}

void TdxBarCaptionButton::SetState(Integer value) {
  // UpdateButtonStates calls this for each enabled button on every pass; without this test an
  // unchanged button would start its hint again and redraw the caption each time.
  if (value == FState) return;
  // Stored before the hint is activated, because GetHintInfo hands out the text only while FState
  // is bsHot.
  FState = value;
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  TdxBar* bar = buttons ? buttons->GetBar() : nullptr;
  if (bar && bar->GetControl())
    if (TdxBarManager* manager = bar->GetBarManager()) {
      // The bar window's hint follows the hot button.
      if (value == bsHot)
        manager->ActivateHint(true, FHint, this);
      else
        manager->HideHint();
    }
  Changed(false);
}

void TdxBarCaptionButton::Click() {
  // FEnabled is not consulted here; it is ButtonAtPoint that leaves disabled buttons out.
  if (FOnClick) FOnClick(this);
}

void TdxBarCaptionButton::Assign(TPersistent* source) {
  if (auto* button = dynamic_cast<TdxBarCaptionButton*>(source)) {
    // The source's hot or pressed state is not taken over: SetEnabled leaves this button either
    // normal or disabled.
    SetEnabled(button->GetEnabled());
    SetGlyph(button->GetGlyph());
    SetHint(button->GetHint());
    SetKeyTip(button->GetKeyTip());
    SetRect(button->GetRect());
    SetScreenTip(button->GetScreenTip());
    SetOnClick(button->GetOnClick());
    return;
  }
  inherited::Assign(source);
}

void TdxBarCaptionButton::GetHintInfo(AnsiString& hint, AnsiString& shortCut, Boolean& enabled) {
  hint = FState == bsHot ? FHint : AnsiString();
  shortCut.clear();
  enabled = FEnabled;
}

TdxBarCustomHintViewInfo* TdxBarCaptionButton::CreateHintViewInfo(const AnsiString& hint, const AnsiString& shortCut) {
  if (!FScreenTip) return nullptr;
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  TdxBar* bar = buttons ? buttons->GetBar() : nullptr;
  // The bar may be missing, in which case the view info gets no manager. The button keeps no
  // pointer to the object it creates here.
  return new TdxBarScreenTipViewInfo(bar ? bar->GetBarManager() : nullptr, FScreenTip, hint, shortCut);
}

void TdxBarCaptionButton::CalculateHintPosition(const TPoint& cursor, Integer hintHeight, TPoint& position) {
  // Set first so that the caller gets a usable position even when the bar has no window.
  position = cursor;
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  TCustomdxBarControl* window = buttons && buttons->GetBar() ? buttons->GetBar()->GetControl() : nullptr;
  if (!window) return;
  // The painter places the hint by the button's rectangle. Without one the window moves it a
  // DPI-scaled 20 pixels below the cursor, or above its client area if it would run past the
  // bottom of the work area.
  if (TdxBarPainter* painter = window->GetPainter())
    painter->CalcHintWindowPosition(window, FRect, position, hintHeight, cursor);
  else
    window->AdjustHintPosition(position, hintHeight);
}

TdxBarCaptionButtons::TdxBarCaptionButtons(TdxBar* bar)
    : TcxOwnedInterfacedCollection(bar, TdxBarCaptionButton::StaticClass()), FBar(bar) {}

// Right and bottom edges are exclusive: a button from 10 to 30 is hit at X = 29 but not at 30, so
// two buttons sharing an edge never both match. An empty rectangle matches no point.
Integer TdxBarCaptionButtons::ButtonAtPoint(const TPoint& point) const {
  for (Integer i = 0; i < GetCount(); ++i) {
    const TdxBarCaptionButton* button = GetButton(i);
    const TRect& r = button->GetRect();
    if (button->GetEnabled() && point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom)
      return i;
  }
  return -1;
}

void TdxBarCaptionButtons::UpdateButtonStates(const TPoint& point, Boolean pressing) {
  for (Integer i = 0; i < GetCount(); ++i) {
    TdxBarCaptionButton* button = GetButton(i);
    if (!button->GetEnabled()) continue;
    const TRect& r = button->GetRect();
    const Boolean inside = point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom;
    // A button selected by keyboard is treated as if the pointer were on it: it stays hot wherever
    // the pointer is, and shows pressed while pressing is true.
    if (!inside && !button->GetKeyboardSelected())
      button->SetState(TdxBarCaptionButton::bsNormal);
    else
      button->SetState(pressing ? TdxBarCaptionButton::bsPressed : TdxBarCaptionButton::bsHot);
  }
}

TRect TdxBarCaptionButtons::GetBounds() const {
  TRect bounds;
  Boolean any = false;
  for (Integer i = 0; i < GetCount(); ++i) {
    const TRect& r = GetButton(i)->GetRect();
    // An empty rectangle must not take part: {10,2,26,18} and {28,2,44,18} give {10,2,44,18},
    // while a further {0,0,0,0} would pull the left and top edges to 0. For the same reason the
    // union starts from the first real rectangle.
    if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
    if (!any) {
      bounds = r;
      any = true;
    } else {
      bounds = TRect{std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top), std::max(bounds.Right, r.Right),
                     std::max(bounds.Bottom, r.Bottom)};
    }
  }
  return bounds;
}

// The caption lies outside the client area, so RDW_FRAME is needed to have it repainted. The
// handle is tested first so that a change to a button does not create the bar's window.
void TdxBarCaptionButtons::Update(TCollectionItem* item) {
  inherited::Update(item);
  // The bar's window redraws its caption.
  if (FBar && FBar->GetControl() && FBar->GetControl()->HandleAllocated())
    RedrawWindow(FBar->GetControl()->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// ==== The bar's collection ====================================================================

TdxBarCaptionButtons* TdxBar::GetCaptionButtons() {
  // Made on first request. HasCaptionButtons reads the field itself, so asking whether there are
  // buttons creates no collection.
  if (!FCaptionButtons) FCaptionButtons = new TdxBarCaptionButtons(this);
  return FCaptionButtons;
}

void TdxBar::SetCaptionButtons(TdxBarCaptionButtons* value) { GetCaptionButtons()->Assign(value); }

Boolean TdxBar::HasCaptionButtons() const { return FCaptionButtons && FCaptionButtons->GetCount() > 0; }

void TdxBar::FreeCaptionButtons() { orv::Free(FCaptionButtons); }

// The rectangle, the state and the keyboard selection are not published: they belong to the
// running window, not to the button's settings.
ORV_PUBLISH(TdxBarCaptionButton) {
  using T = TdxBarCaptionButton;
  // The default has to match the initial value of FEnabled.
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("Glyph", &T::GetGlyph, &T::SetGlyph);
  p.Property("Hint", &T::GetHint, &T::SetHint);
  p.Property("KeyTip", &T::GetKeyTip, &T::SetKeyTip);
  p.Property("ScreenTip", &T::GetScreenTip, &T::SetScreenTip);
  p.Property("OnClick", &T::GetOnClick, &T::SetOnClick);
}
