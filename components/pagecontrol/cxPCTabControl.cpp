// The tab control: construction, properties, the painter choice, selection, input and messages.
#include <algorithm>
#include <memory>

#include "components/foundation/cxGeometry.h"
#include "components/pagecontrol/cxPC.h"
#include "components/pagecontrol/cxPCConsts.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Forms.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// A held arrow scrolls on the press itself, then once after the first delay and once per repeat
// delay: with these values at 0, 300, 450 and 600. The longer first wait keeps a short click from
// scrolling two tabs.
constexpr UINT kScrollFirstDelay = 300;
constexpr UINT kScrollRepeatDelay = 150;

}  // namespace

TcxCustomTabControl::TcxCustomTabControl(TComponent* owner) : TcxControl(owner) {
  orv::StartPCConstsUnit();
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque,
                                csDoubleClicks, csParentBackground});
  FVisibleTabList = new TcxVisibleTabList(this);
  SetBounds(GetLeft(), GetTop(), 289, 193);
  FTabSlants = new TcxTabSlants(this);
  FTabSlants->SetOnChange(TNotifyEvent(this, &TcxCustomTabControl::TabSlantsChanged));
  SetTabStop(true);
  FTabFont = new TFont;
  FImages = new TcxPCImageList(this);
  FImages->SetOnImagesChanged(TcxPCImageListChangedEvent(this, &TcxCustomTabControl::ImageListChanged));
  FImages->SetOnFillBitmapBackground(
      TcxPCImageListFillBackgroundEvent(this, &TcxCustomTabControl::FillTabBitmapBackgroundHandler));
  FTabs = new TcxTabs(this);
  // ApplyStyle frees the tabs' kept caption bitmaps, so FTabs must exist before this call. Without
  // a painters factory FPainter stays null, which is why so many methods below test it.
  SelectDefaultStyle();
  // At design time FGoDialog stays null. ShowGoDialog tests for that, and MouseUp doesn't open the
  // dialog while designing.
  if (!IsDesigning()) {
    FGoDialog = new TcxPCGoDialog(this);
    FGoDialog->SetOnTabClick(TcxPCGoDialogTabClickEvent(this, &TcxCustomTabControl::GoDialogClick));
  }
}

// The destroying mark comes first because UpdateHotTrack, FocusChanged and Paint test it and then
// do nothing. Mouse tracking and the scroll timer are stopped here, while the object is still
// whole, so neither can call back into a control that is partly torn down.
void TcxCustomTabControl::BeforeDestruction() {
  Destroying();
  StopMouseTracking(this);
  StopScrollTimer();
  FreeAndNil(FGoDialog);
  inherited::BeforeDestruction();
}

TcxCustomTabControl::~TcxCustomTabControl() {
  orv::Free(FTabSlants);
  // The timer is made on the first press of an arrow and has no owner, so nothing but this line
  // frees it.
  orv::Free(FTimer);
  orv::Free(FImages);
  orv::Free(FTabs);
  orv::Free(FPainter);
  orv::Free(FVisibleTabList);
  orv::Free(FTabFont);
}

// ---- Painter choice ----

void TcxCustomTabControl::SetStyle(TcxPCStyleID value) {
  // The default style is handled before the equality test on purpose: setting it again resolves
  // the painter anew from the current look and feel. FStyle is set first because
  // SelectDefaultStyle returns at once under any other style.
  if (value == cxPCDefaultStyle) {
    FStyle = cxPCDefaultStyle;
    SelectDefaultStyle();
    return;
  }
  if (value == FStyle) return;
  TcxPCPaintersFactory* factory = PaintersFactory();
  // An id with no registered painter is ignored, and the control keeps both its style and its
  // painter.
  if (!factory || !factory->FindPainterClassByStyleID(value)) return;
  FStyle = value;
  ApplyStyle(value);
}

// Resolves the default style to a real one: first the style that matches the look and feel, then,
// when that gives -1, the factory's own default. FStyle goes on holding cxPCDefaultStyle and not
// the resolved id, so that LookAndFeelChanged knows to resolve it again.
void TcxCustomTabControl::SelectDefaultStyle() {
  if (FStyle != cxPCDefaultStyle) return;
  TcxPCPaintersFactory* factory = PaintersFactory();
  if (!factory) return;
  TcxPCStyleID id = factory->GetStyleIDByLookAndFeel(GetLookAndFeel());
  if (id == -1) id = factory->GetDefaultStyleID(GetLookAndFeel());
  ApplyStyle(id);
  FStyle = cxPCDefaultStyle;
}

// Swaps the painter. Both callers have made sure that there is a factory, and a new caller must do
// the same, as it isn't tested here. When the wanted class is already in place the painter is kept
// and no layout is requested.
void TcxCustomTabControl::ApplyStyle(TcxPCStyleID value) {
  TcxPCPaintersFactory* factory = PaintersFactory();
  const TcxPCPainterClass painterClass = factory->FindPainterClassByStyleID(value);
  if (!painterClass) return;
  if (FPainter && FPainter->ClassType() == painterClass.Get()) return;
  factory->FreePainter(FPainter);
  // Cleared before the new painter is made, so that code reached during its construction finds no
  // painter instead of the freed one.
  FPainter = nullptr;
  FPainter = factory->GetPainterInstance(painterClass, this);
  // The new painter may not support rotated tabs. Rotation is turned off here, which SetRotate
  // always accepts; only turning it on can throw.
  if (FRotate && !FPainter->AllowRotate()) SetRotate(false);
  // Only the button styles mark and keep a tab the arrows tracked: another style draws no mark,
  // and Enter or Space would select the unmarked tab, the arrows go on from it.
  if (!FPainter->IsButtonStyle()) FTrackingTabVisibleIndex = -1;
  SetDoubleBuffered(FPainter->IsDoubleBuffered());
  // The kept captions were drawn under the old painter and would otherwise show up again in the
  // new style.
  FTabs->FreeVerticalTextBitmaps();
  RequestLayout();
  InvalidateControlAndChildren(this);
}

void TcxCustomTabControl::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) {
  inherited::LookAndFeelChanged(sender, changedValues);
  // Only the default style follows the look and feel; a style chosen by id stays. The layout is
  // requested in both cases, because even the same painter may measure differently now.
  if (FStyle == cxPCDefaultStyle) SelectDefaultStyle();
  RequestLayout();
  if (changedValues.Contains(lfvNativeStyle)) InvalidateControlAndChildren(this);
}

// ---- Properties ----

bool TcxCustomTabControl::CanFocus() { return inherited::CanFocus() && FFocusable; }

void TcxCustomTabControl::GetTabOrderList(TList* list) {
  inherited::GetTabOrderList(list);
  // Only the control itself leaves the tab order. What the inherited call collected from its pages
  // stays reachable with the Tab key.
  if (!FFocusable) list->Remove(this);
}

void TcxCustomTabControl::SetHideTabs(Boolean value) {
  if (FHideTabs == value) return;
  FHideTabs = value;
  if (value) LetGoOfHeldButtonAndTab();
  Invalidate();
  Realign();
  // Hidden, nothing is hot; shown again, what lies under the pointer is (the pointer may have
  // moved while the tabs took no input).
  UpdateHotTrack(KeyboardStateToShiftState());
}

void TcxCustomTabControl::SetHotTrack(Boolean value) {
  if (FHotTrack == value) return;
  FHotTrack = value;
  UpdateHotTrack(KeyboardStateToShiftState());
}

void TcxCustomTabControl::SetImageBorder(Integer value) {
  // A negative border is ignored and the old one kept, unlike SetMaxRotatedTabWidth, which turns a
  // negative value into 0.
  if (value < 0 || FImageBorder == value) return;
  FImageBorder = value;
  if (FVisibleTabList->GetCount() > 0) RequestLayout();
}

TCustomImageList* TcxCustomTabControl::GetImages() const { return FImages->GetBaseImages(); }
void TcxCustomTabControl::SetImages(TCustomImageList* value) { FImages->SetBaseImages(value); }

// The getter also corrects the stored value. With 12 stored and a painter minimum of 20 it stores
// and returns 20. Zero means no limit was set and is never raised.
Integer TcxCustomTabControl::GetMaxRotatedTabWidth() {
  if (FMaxRotatedTabWidth > 0 && FPainter) {
    const Integer minimum = FPainter->GetMinTabNormalWidth(-1);
    if (FMaxRotatedTabWidth < minimum) FMaxRotatedTabWidth = minimum;
  }
  return FMaxRotatedTabWidth;
}

void TcxCustomTabControl::SetMaxRotatedTabWidth(Integer value) {
  if (value < 0) value = 0;
  // While read, the style the description chooses may come later: its minimum is applied by the
  // getter once it is there, not the minimum of the style the control has meanwhile.
  if (value > 0 && FPainter && !IsLoading()) value = std::max(value, FPainter->GetMinTabNormalWidth(-1));
  if (FMaxRotatedTabWidth == value) return;
  FMaxRotatedTabWidth = value;
  if (FRotate && FVisibleTabList->GetCount() > 0) RequestLayout();
}

void TcxCustomTabControl::SetMultiLine(Boolean value) {
  if (FMultiLine == value) return;
  FMultiLine = value;
  RequestLayout();
}

void TcxCustomTabControl::SetNavigatorPosition(TcxPCNavigatorPosition value) {
  if (FNavigatorPosition == value) return;
  FNavigatorPosition = value;
  RequestLayout();
}

void TcxCustomTabControl::SetOptions(TcxPCOptions value) {
  if (FOptions == value) return;
  // The options that differ, whichever way they changed. Going from {pcoSort, pcoGradient} to
  // {pcoSort, pcoCloseButton} gives {pcoGradient, pcoCloseButton}, which meets the layout set
  // below and so requests a layout.
  const TcxPCOptions changed = (FOptions - value) + (value - FOptions);
  FOptions = value;
  // Both gradient options are in both sets and the layout set is tested first, so the repaint
  // branch is reached by a change of pcoUsePageColorForTab without any layout option. pcoSort and
  // pcoRedrawOnResize are in neither set: ShowGoDialog and NeedsRedrawOnResize read them when they
  // need them.
  const TcxPCOptions layout{pcoAlwaysShowGoDialogButton, pcoCloseButton, pcoFixedTabWidthWhenRotated,
                            pcoGoDialog, pcoGradient, pcoGradientClientArea, pcoNoArrows,
                            pcoTopToBottomText};
  const TcxPCOptions repaint{pcoGradient, pcoGradientClientArea, pcoUsePageColorForTab};
  if (!(changed * layout).Empty()) {
    RequestLayout();
  } else if (!(changed * repaint).Empty()) {
    // The tabs' colours may change: captions running down the tabs were drawn once on the old
    // ones and kept.
    FTabs->FreeVerticalTextBitmaps();
    Invalidate();
  }
}

void TcxCustomTabControl::SetOwnerDraw(Boolean value) {
  if (FOwnerDraw == value) return;
  FOwnerDraw = value;
  Invalidate();
}

void TcxCustomTabControl::SetRaggedRight(Boolean value) {
  if (FRaggedRight == value) return;
  FRaggedRight = value;
  // With a single row the value is just stored. SetMultiLine requests a layout when rows come into
  // play, and that one takes it into account.
  if (FMultiLine) RequestLayout();
}

void TcxCustomTabControl::SetRotate(Boolean value) {
  if (FRotate == value) return;
  // Refused before anything is stored, so after the exception the control is still in its old,
  // unrotated state.
  if (value && FPainter && !FPainter->AllowRotate())
    throw EdxException(Format(GetLocalizedResourceString(&scxPCAllowRotateError), {FPainter->GetStyleName()}));
  FRotate = value;
  RequestLayout();
}

void TcxCustomTabControl::SetScrollOpposite(Boolean value) {
  if (FScrollOpposite == value) return;
  FScrollOpposite = value;
  // Only rows of tabs can move to the other side of the page, so for a single row storing the
  // value is enough.
  if (!FMultiLine) return;
  if (FMainTabVisibleIndex == -1) {
    Realign();
    return;
  }
  UpdateRowOrder();
  Realign();
  Invalidate();
  // Rows went to the other side of the page: other tabs, or none, lie under a resting pointer.
  UpdateHotTrack(KeyboardStateToShiftState());
}

void TcxCustomTabControl::SetShowFrame(Boolean value) {
  if (FShowFrame == value) return;
  FShowFrame = value;
  RequestLayout();
}

void TcxCustomTabControl::SetTabHeight(SmallInt value) {
  if (FTabHeight == value) return;
  FTabHeight = value;
  RequestLayout();
}

void TcxCustomTabControl::SetTabPosition(TcxTabPosition value) {
  if (FTabPosition == value) return;
  FTabPosition = value;
  RequestLayout();
}

void TcxCustomTabControl::SetTabWidth(SmallInt value) {
  if (FTabWidth == value) return;
  FTabWidth = value;
  RequestLayout();
}

void TcxCustomTabControl::SetTabCaptionAlignment(TAlignment value) {
  if (FTabCaptionAlignment == value) return;
  FTabCaptionAlignment = value;
  RequestLayout();
}

void TcxCustomTabControl::SetIsTabsContainer(Boolean value) {
  if (FIsTabsContainer == value) return;
  FIsTabsContainer = value;
  RequestLayout();
}

// ---- Selection ----

void TcxCustomTabControl::SetTabIndex(Integer value) {
  // While a form is read the tabs may not be there yet, so the index is stored without any check.
  // Loaded later sends it through this method again, with the checks.
  if (IsLoading()) {
    FTabIndex = value;
    return;
  }
  // An index out of range is ignored without an error; -1 is valid and means that nothing is
  // selected.
  if (value < -1 || value >= FTabs->GetCount()) return;
  // With pages, a hidden tab can't be selected: asking for one clears the selection instead.
  if (HasPages() && value != -1 && !FTabs->GetTab(value)->GetVisible()) value = -1;
  // CanChange is asked last, so OnChanging fires only for a real change. Nothing has been altered
  // yet, and a refusal leaves the control as it was.
  if (value == FTabIndex || !CanChange(value)) return;
  // A caption running down a tab is drawn once, with the tab's font for its state, and kept: a
  // tab that loses the selection has it drawn again (multi-line tabs are only redrawn below).
  for (Integer i = 0; i < FTabs->GetCount(); ++i) {
    TcxTab* tab = FTabs->GetTab(i);
    if (!tab->FSelected) continue;
    tab->FSelected = false;
    tab->FreeVerticalTextBitmap();
  }
  // The old main tab is remembered because both indexes are cleared before UpdateMainTab works out
  // the new one. The two are compared below, so that tabs are reported as changed only when the
  // main tab really moved.
  const Integer oldMain = FMainTabVisibleIndex;
  FTabIndex = -1;
  FMainTabVisibleIndex = -1;
  FTabs->SetTrackingTab(-1);
  FTabIndex = value;
  FTabs->UpdateMainTab();
  if (oldMain != FMainTabVisibleIndex) {
    // The old index can lie past the end of the list when fewer tabs are visible now than when it
    // was set, hence the bounds test.
    if (oldMain != -1 && oldMain < FVisibleTabList->GetCount()) FTabs->Changed(oldMain, tpcIsMainTab);
    if (FMainTabVisibleIndex != -1) FTabs->Changed(FMainTabVisibleIndex, tpcIsMainTab);
  }
  UpdateNavigatorButtonStates();
  if (!FMultiLine) {
    // In a single row the selected tab may be scrolled out, so it is brought into view before the
    // layout is requested. Several rows don't scroll; there the order of the rows changes instead.
    if (FMainTabVisibleIndex != -1) MakeTabVisible(FMainTabVisibleIndex);
    RequestLayout();
  } else {
    UpdateRowOrder();
    Realign();
    Invalidate();
  }
  // Called a second time because the arrows depend on the first and last visible tabs, which
  // bringing the selected tab into view may have moved since the call above.
  UpdateNavigatorButtonStates();
  UpdateHotTrack(KeyboardStateToShiftState());
  // OnChange comes last, so a handler finds the index, the main tab and the button states already
  // settled.
  Change();
}

// Says yes unless an OnChanging handler refuses. While events are locked or the control is loading
// the handler isn't asked, so the change goes through.
Boolean TcxCustomTabControl::CanChange(Integer newTabIndex) {
  bool allow = true;
  if (!AreChangeEventsLocked() && !IsLoading() && FOnChanging) FOnChanging(this, allow);
  return allow;
}

void TcxCustomTabControl::Change() {
  if (!AreChangeEventsLocked() && !IsLoading() && FOnChange) FOnChange(this);
}

// Locks are counted and may nest: after two locks and one unlock the count is 1 and the events are
// still held back. An unlock too many is ignored, so the count never falls below zero.
void TcxCustomTabControl::LockChangeEvents(Boolean lock) {
  if (lock)
    ++FChangeEventLockCount;
  else if (FChangeEventLockCount > 0)
    --FChangeEventLockCount;
}

void TcxCustomTabControl::SelectTabByClick(Integer visibleIndex, Boolean ctrl) {
  TcxTab* tab = FTabs->GetVisibleTab(visibleIndex);
  if (FMultiSelect && FPainter->AllowMultiSelectTabs() && ctrl) {
    // Ctrl+click on the main tab drops the whole selection, since SetTabIndex clears the selected
    // mark of every tab and not just the main one. On another tab it only toggles that tab and
    // leaves the main tab alone. A click without Ctrl goes through SetTabIndex and so ends a
    // multiple selection.
    if (visibleIndex == FMainTabVisibleIndex)
      SetTabIndex(-1);
    else
      tab->SetSelected(!tab->GetSelected());
    return;
  }
  SetTabIndex(tab->GetIndex());
}

Boolean TcxCustomTabControl::CanSelectTab(Integer index) {
  TcxTab* tab = FTabs->GetTab(index);
  return tab->GetVisible() && tab->IsEnabled();
}

Boolean TcxCustomTabControl::CanClose() {
  bool canClose = true;
  if (FOnCanClose) FOnCanClose(this, canClose);
  return canClose;
}

void TcxCustomTabControl::CloseCurrent() {
  if (FTabIndex < 0 || FTabIndex >= FTabs->GetCount()) return;
  Integer index = FTabIndex;
  // A selected tab the program hid is not on show: the next visible tab is drawn as the current
  // one, and that is the tab the user closes.
  if (!FTabs->GetTab(index)->GetVisible() && FMainTabVisibleIndex >= 0 &&
      FMainTabVisibleIndex < FVisibleTabList->GetCount())
    index = FVisibleTabList->GetTabIndex(FMainTabVisibleIndex);
  FTabs->Delete(index);
  Change();
}

Boolean TcxCustomTabControl::ProcessAccelerator(char key) {
  // Hidden tabs take no input: a key typed to a page must not switch to an unseen one.
  if (FHideTabs) return false;
  for (Integer i = 0; i < FTabs->GetCount(); ++i) {
    // The cast to unsigned char matters for characters above 127. Where char is signed, 0xE9 is
    // -23 and would widen to 0xFFE9 as a Word; with the cast it stays 0x00E9. A tab that is hidden
    // or disabled doesn't end the search, so a later tab with the same accelerator still gets the
    // key.
    if (IsAccel(Word(static_cast<unsigned char>(key)), FTabs->GetTab(i)->GetCaption()) && CanSelectTab(i) &&
        CanFocus()) {
      SetTabIndex(i);
      // The key counts as used even when OnChanging refused the change, so it isn't offered
      // elsewhere.
      return true;
    }
  }
  return false;
}

Integer TcxCustomTabControl::GetTabImageIndex(Integer index) {
  Integer result = FTabs->GetTab(index)->FImageIndex;
  // The handler may replace the tab's own index, and its answer goes through the same bounds as
  // the stored one. With five images 4 passes, while 5 and -7 both come out as -1, meaning no
  // image.
  if (FOnGetImageIndex) FOnGetImageIndex(this, index, result);
  if (result < 0) result = -1;
  TCustomImageList* images = GetImages();
  if (!images || images->GetWidth() <= 0 || images->GetHeight() <= 0 || result >= images->GetCount())
    return -1;
  return result;
}

void TcxCustomTabControl::PrepareTabFont(TcxTab* tab, TcxCanvas* canvas) {
  // FTabFont is shared by all tabs and is filled anew on each call, so what a handler does to the
  // font for one tab doesn't carry over to the next. The handle and the colour are read after the
  // handler has run for the same reason.
  FTabFont->Assign(GetFont());
  FTabFont->SetColor(FPainter ? FPainter->GetTabTextColor(tab->GetVisibleIndex()) : GetFont()->GetColor());
  if (FOnDrawTabEx) FOnDrawTabEx(this, tab, FTabFont);
  canvas->SetFontHandle(FTabFont->GetHandle());
  canvas->SetFontColor(FTabFont->GetColor());
}

// The tab's own colour wins. After it comes the page's colour, if the option or the painter asks
// for it and the page doesn't simply take its parent's. Otherwise clDefault is returned and the
// caller has to choose. A tab without a page object gives a null pointer in the cast and ends up
// there too.
TColor TcxCustomTabControl::GetTabColor(Integer visibleIndex) {
  TcxTab* tab = FTabs->GetVisibleTab(visibleIndex);
  TColor result = tab->GetColor();
  if (result != clDefault) return result;
  auto* page = dynamic_cast<TControl*>(GetPageObject(tab->GetIndex()));
  if (page && (FOptions.Contains(pcoUsePageColorForTab) || (FPainter && FPainter->UsesPageColorForTab())) &&
      !page->GetParentColor())
    result = page->GetColor();
  return result;
}

// ---- Go dialog ----

void TcxCustomTabControl::ShowGoDialog() {
  if (!FGoDialog) return;
  FGoDialog->PopupDialog(FOptions.Contains(pcoSort));
  // Tidies up after a dialog that closed without a choice. If GoDialogClosed already ran for a
  // chosen tab, this second call finds nothing showing or pressed and stops at its early return.
  GoDialogClosed(-1);
}

void TcxCustomTabControl::GoDialogClosed(Integer index) {
  if (HandleAllocated()) {
    MSG msg;
    // A press that closed the dialog may still be waiting in this window's queue. It is only
    // looked at, not removed, and noted for MouseDown, which then doesn't open the dialog again
    // when that press lands on its button. This stands before the early return so that the second
    // call notes it too.
    if (PeekMessage(&msg, GetHandle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) ||
        PeekMessage(&msg, GetHandle(), WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_NOREMOVE))
      FGoDialogJustClosed = true;
  }
  if (!FGoDialogShowing && index == -1 && FPressedNavigatorButton.Empty()) return;
  FGoDialogShowing = false;
  FPressedNavigatorButton = {};
  if (FNavigatorButtonStates[nbGoDialog] == nbsPressed) {
    FNavigatorButtonStates[nbGoDialog] = nbsNormal;
    if (FPainter) FPainter->RepaintButton(nbGoDialog, nbsPressed);
  }
  // The showing flag is already off here. UpdateHotTrack, which SetTabIndex calls, does nothing
  // while it is set.
  if (index != -1) SetTabIndex(index);
  UpdateHotTrack(KeyboardStateToShiftState());
}

// ---- Navigator buttons ----

void TcxCustomTabControl::SetNavigatorButtonState(TcxPCNavigatorButton button, TcxPCNavigatorButtonState state) {
  const TcxPCNavigatorButtonState old = FNavigatorButtonStates[button];
  if (old == state) return;
  FNavigatorButtonStates[button] = state;
  // The painter is given the old state; the new one is already in the array when it draws.
  if (FPainter) FPainter->RepaintButton(button, old);
}

// Works out whether the two arrows and the close button can act, and changes a state only when a
// button becomes disabled or stops being so. A button that stays enabled keeps its hot or pressed
// look. The go dialog button isn't handled here and so is never disabled by this method.
void TcxCustomTabControl::UpdateNavigatorButtonStates() {
  if (!FPainter) return;
  const Integer count = FVisibleTabList->GetCount();
  const Boolean backward = IsBackwardStrip();
  Boolean changed = false;
  for (TcxPCNavigatorButton button : {nbTopLeft, nbBottomRight, nbClose}) {
    if (!FNavigatorButtons.Contains(button)) continue;
    Boolean enabled;
    if (button == nbClose) {
      enabled = FMainTabVisibleIndex != -1;
    } else {
      // On a backward strip the arrows trade roles: nbTopLeft gives false != true and so moves
      // forward, nbBottomRight gives true != true and moves back.
      const Boolean forward = (button == nbBottomRight) != backward;
      // Forward stays possible while the last tab is cut off, unless it is the only tab shown.
      // With ten tabs, the last one cut off and 7 the first visible, the arrow works; once tab 9
      // is itself the first visible, scrolling could show nothing more and the arrow is disabled.
      if (forward)
        enabled = !(FLastVisibleTab == count - 1 && (FIsLastTabFullyVisible || FLastVisibleTab == FFirstVisibleTab));
      else
        enabled = FFirstVisibleTab > 0;
    }
    const TcxPCNavigatorButtonState old = FNavigatorButtonStates[button];
    TcxPCNavigatorButtonState state = old;
    if (!enabled)
      state = nbsDisabled;
    else if (old == nbsDisabled)
      state = nbsNormal;
    if (state == old) continue;
    if (state == nbsDisabled) {
      // The hot or held button goes back to normal with its mark: a held arrow that the
      // keyboard scrolled past would stay drawn pressed, and a pressed state refuses the next
      // press.
      for (TcxPCNavigatorButton other : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
        if (other == button || !(FHotNavigatorButton.Contains(other) || FPressedNavigatorButton.Contains(other)))
          continue;
        if (FNavigatorButtonStates[other] == nbsHotTrack || FNavigatorButtonStates[other] == nbsPressed)
          SetNavigatorButtonState(other, nbsNormal);
      }
      FHotNavigatorButton = {};
      FPressedNavigatorButton = {};
      if (button != nbClose) StopScrollTimer();
    }
    FNavigatorButtonStates[button] = state;
    FPainter->RepaintButton(button, old);
    changed = true;
  }
  // A button that has just been enabled under a resting pointer turns hot at once, without waiting
  // for the mouse to move.
  if (changed) UpdateHotTrack(KeyboardStateToShiftState());
}

// Moves the hot mark from one button to another. Only the states normal and hot are exchanged, so
// a pressed or disabled button keeps its look even when it is named here.
void TcxCustomTabControl::SetHotNavigatorButton(TcxPCNavigatorButtons value) {
  if (FHotNavigatorButton == value) return;
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose})
    if (FHotNavigatorButton.Contains(b) && FNavigatorButtonStates[b] == nbsHotTrack)
      SetNavigatorButtonState(b, nbsNormal);
  FHotNavigatorButton = value;
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose})
    if (value.Contains(b) && FNavigatorButtonStates[b] == nbsNormal) SetNavigatorButtonState(b, nbsHotTrack);
}

void TcxCustomTabControl::PressNavigatorButton(TcxPCNavigatorButton button) {
  const TcxPCNavigatorButtonState state = FNavigatorButtonStates[button];
  // A disabled button takes no press, and a button still marked pressed isn't pressed twice.
  // Whoever ends a press must therefore reset the state as well, or the button stays dead.
  if (state == nbsPressed || state == nbsDisabled) return;
  FNavigatorButtonStates[button] = nbsPressed;
  FPressedNavigatorButton = {button};
  FHotNavigatorButton = {};
  if (FPainter) FPainter->RepaintButton(button, state);
  // The arrows act on the press and repeat while held. The close and go dialog buttons are only
  // marked here and act in MouseUp.
  if (button == nbTopLeft || button == nbBottomRight) {
    ScrollOneTab(button);
    // The scroll may have reached the end of the row and disabled the arrow, which clears the
    // pressed mark. In that case no timer is started.
    if (FPressedNavigatorButton.Contains(button)) {
      if (!FTimer) {
        FTimer = new TcxTimer(nullptr);
        FTimer->SetEnabled(false);
        FTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomTabControl::ScrollTimerHandler));
      }
      // Switching the timer off and on again makes it count the full first delay from this press.
      // The handler leaves the shorter repeat delay behind after an earlier hold.
      FTimer->SetEnabled(false);
      FTimer->SetInterval(kScrollFirstDelay);
      FTimer->SetEnabled(true);
    }
  }
}

void TcxCustomTabControl::StopScrollTimer() {
  if (FTimer) FTimer->SetEnabled(false);
}

// Hidden tabs and a disabled control take no release of the mouse: a held arrow would go on
// scrolling on its timer, and a held arrow or tab stay drawn pressed (the arrow refusing the
// next press), so both are let go at once.
void TcxCustomTabControl::LetGoOfHeldButtonAndTab() {
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
    if (!FPressedNavigatorButton.Contains(b)) continue;
    StopScrollTimer();
    FPressedNavigatorButton = {};
    if (FNavigatorButtonStates[b] == nbsPressed) SetNavigatorButtonState(b, nbsNormal);
  }
  if (FPressedTabVisibleIndex != -1 && FTabs) {
    const Integer old = FPressedTabVisibleIndex;
    // The index is cleared before Changed is called, so whatever is redrawn for that tab no longer
    // finds it held. The other places that let go of a tab keep the same order.
    FPressedTabVisibleIndex = -1;
    FTabs->Changed(old, tpcPressed);
  }
}

void TcxCustomTabControl::ScrollTimerHandler(TObject* sender) {
  // The first tick comes after the longer delay, and from here on the repeat delay applies. Each
  // tick scrolls one tab and then asks whether the arrow is still pressed: reaching the end of the
  // row clears the mark, and the timer stops itself.
  FTimer->SetInterval(kScrollRepeatDelay);
  for (TcxPCNavigatorButton button : {nbTopLeft, nbBottomRight}) {
    if (FPressedNavigatorButton.Contains(button)) {
      ScrollOneTab(button);
      if (FPressedNavigatorButton.Contains(button)) return;
    }
  }
  StopScrollTimer();
}

void TcxCustomTabControl::ScrollOneTab(TcxPCNavigatorButton button) {
  // The disabled state is the only limit tested before FFirstVisibleTab moves, so the button
  // states have to be up to date when this is called.
  if (FNavigatorButtonStates[button] == nbsDisabled) return;
  const Boolean forward = (button == nbBottomRight) != IsBackwardStrip();
  FFirstVisibleTab += forward ? 1 : -1;
  RequestLayout();
}

void TcxCustomTabControl::ScrollTabs(Integer count) {
  if (FMultiLine) return;
  // A positive count goes towards later tabs whichever way the strip runs. For 3 on a backward
  // strip, true != true picks nbTopLeft, and ScrollOneTab turns that back into a forward step. The
  // count 0 does nothing.
  const TcxPCNavigatorButton button = (count >= 0) != IsBackwardStrip() ? nbBottomRight : nbTopLeft;
  for (Integer i = 0; i < std::abs(count); ++i) ScrollOneTab(button);
}

// ---- Hot track ----

void TcxCustomTabControl::UpdateHotTrack(TShiftState shift) {
  if (IsLoading() || IsDestroying() || IsDesigning() || !HandleAllocated() || FGoDialogShowing || !FPainter)
    return;
  // A held tab that the row moved from under the resting pointer is let go, as when the pointer
  // leaves it.
  if (FPressedTabVisibleIndex != -1) {
    TPoint p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    if (GetTabVisibleIndexAt(p.X, p.Y) != FPressedTabVisibleIndex) {
      const Integer old = FPressedTabVisibleIndex;
      FPressedTabVisibleIndex = -1;
      FTabs->Changed(old, tpcPressed);
    }
  }
  TcxPCNavigatorButtons hotButton;
  Integer hotTab = -1;
  // Hidden tabs and buttons take no input, so none of them is hot.
  if ((FHotTrack || FPainter->NeedsHotTrack()) && GetEnabled() && !FHideTabs) {
    TPoint p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    // The pointer must be within the bounds and the window under it must be this one, so a page or
    // another window lying over the tabs keeps them from turning hot.
    const Boolean inside = IsPointInRect(TRect{0, 0, GetWidth(), GetHeight()}, p) &&
                           WindowFromPoint(ClientToScreen(p)) == GetHandle();
    TcxPCNavigatorButton button;
    // With the left button down no navigator button turns hot, and in the button styles no tab
    // does either; in the other styles a tab still may. When the conditions above fail, both
    // results stay empty and the calls below remove the old marks.
    if (inside && !shift.Contains(ssLeft) && FPainter->GetButtonAt(p.X, p.Y, button) &&
        FNavigatorButtonStates[button] != nbsPressed && FNavigatorButtonStates[button] != nbsDisabled) {
      hotButton = {button};
    } else if (inside && !(shift.Contains(ssLeft) && FPainter->IsButtonStyle())) {
      const Integer v = GetTabVisibleIndexAt(p.X, p.Y);
      if (v != -1 && FTabs->GetVisibleTab(v)->IsEnabled()) hotTab = v;
    }
  }
  SetHotNavigatorButton(hotButton);
  FTabs->SetHotTab(hotTab);
  // The window system tells of a leave only onto another window of the program: while a tab or
  // a button is hot the mouse is watched, so that it goes plain also when the mouse leaves for
  // no window of the program.
  if (!hotButton.Empty() || hotTab != -1) StartMouseTracking(this, GetClientRect(), this);
}

// ---- Input ----

void TcxCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // The mark is good for one press only. It is read and cleared before the inherited call, because
  // afterwards the control may no longer exist.
  const Boolean justClosed = FGoDialogJustClosed;
  FGoDialogJustClosed = false;
  // The inherited call runs the program's handler, which may free this control. The link's Ref is
  // then null, and the method must return without touching a member. MouseUp guards itself the
  // same way.
  TcxObjectLink* link = CreateObjectLink(this);
  inherited::MouseDown(button, shift, x, y);
  const Boolean alive = link->Ref != nullptr;
  ReleaseObjectLink(link);
  if (!alive) return;
  const Integer firstClickTab = FClickedTabIndex;
  FClickedTabIndex = -1;
  if (FHideTabs || button != mbLeft || !FPainter) return;
  UpdateHotTrack(shift);
  TcxPCNavigatorButton navigatorButton;
  if (FPainter->GetButtonAt(x, y, navigatorButton)) {
    if (!(navigatorButton == nbGoDialog && justClosed)) PressNavigatorButton(navigatorButton);
    return;
  }
  const Integer v = GetTabVisibleIndexAt(x, y);
  if (v == -1) return;
  if (!IsDesigning() && !FTabs->GetVisibleTab(v)->IsEnabled()) return;
  // The first click of a double click may have brought a cut tab into view, moving the row under
  // the pointer: the second one lands on another tab, which the user never pointed at.
  const Integer tabIndex = FTabs->GetVisibleTab(v)->GetIndex();
  // Suppose the first click hits tab 4 and the row then shifts, so that the second lands on tab 5.
  // As 5 differs from 4 it is dropped, and the remembered index stays at -1.
  if (shift.Contains(ssDouble) && tabIndex != firstClickTab) return;
  FClickedTabIndex = tabIndex;
  // In the button styles a press only holds the tab, and MouseUp selects it if the release is on
  // the same one. In the other styles the press selects at once.
  if (FPainter->IsButtonStyle()) {
    const Integer old = FPressedTabVisibleIndex;
    FPressedTabVisibleIndex = v;
    if (old != -1 && old != v) FTabs->Changed(old, tpcPressed);
    FTabs->Changed(v, tpcPressed);
  } else {
    SelectTabByClick(v, shift.Contains(ssCtrl));
  }
}

void TcxCustomTabControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  if (FHideTabs || FGoDialogShowing || !FPainter) return;
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
    if (!FPressedNavigatorButton.Contains(b)) continue;
    TcxPCNavigatorButton over;
    // Leaving a held button ends the press for good. Coming back with the mouse still down doesn't
    // press it again, and a release there does nothing.
    if (!FPainter->GetButtonAt(x, y, over) || over != b) {
      StopScrollTimer();
      FPressedNavigatorButton = {};
      SetNavigatorButtonState(b, nbsNormal);
    }
  }
  if (FPressedTabVisibleIndex != -1 && GetTabVisibleIndexAt(x, y) != FPressedTabVisibleIndex) {
    const Integer old = FPressedTabVisibleIndex;
    FPressedTabVisibleIndex = -1;
    FTabs->Changed(old, tpcPressed);
  }
  UpdateHotTrack(shift);
}

void TcxCustomTabControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxObjectLink* link = CreateObjectLink(this);
  inherited::MouseUp(button, shift, x, y);
  const Boolean alive = link->Ref != nullptr;
  ReleaseObjectLink(link);
  if (!alive) return;
  if (FHideTabs || button != mbLeft || FGoDialogShowing || !FPainter) return;
  TcxPCNavigatorButton navigatorButton;
  if (FPainter->GetButtonAt(x, y, navigatorButton)) {
    StopScrollTimer();
    if (FNavigatorButtonStates[navigatorButton] == nbsDisabled) return;
    const Boolean wasPressed = FPressedNavigatorButton.Contains(navigatorButton);
    if (!IsDesigning() && navigatorButton == nbGoDialog && wasPressed) {
      // Set before the dialog comes up: while it shows, mouse moves, leaves and hot tracking are
      // ignored, so the button stays drawn pressed until GoDialogClosed resets it.
      FGoDialogShowing = true;
      ShowGoDialog();
      return;
    }
    if (wasPressed) {
      // The press is finished completely before CanClose runs the program's handler, so the button
      // isn't left pressed while that handler works or shows a dialog.
      FPressedNavigatorButton = {};
      SetNavigatorButtonState(navigatorButton, nbsNormal);
      UpdateHotTrack(shift);
      if (navigatorButton == nbClose && !IsDesigning() && CanClose()) CloseCurrent();
    }
    return;
  }
  const Integer v = GetTabVisibleIndexAt(x, y);
  // The release lets go of the held tab also when it lands on a disabled one (the program may
  // have disabled the held tab itself): it would stay drawn pressed.
  const Integer pressed = FPressedTabVisibleIndex;
  FPressedTabVisibleIndex = -1;
  if (pressed != -1) FTabs->Changed(pressed, tpcPressed);
  if (v != -1 && !IsDesigning() && !FTabs->GetVisibleTab(v)->IsEnabled()) return;
  if (FPainter->IsButtonStyle()) {
    if (v != -1 && v == pressed) SelectTabByClick(v, shift.Contains(ssCtrl));
  }
  UpdateHotTrack(shift);
}

void TcxCustomTabControl::MouseLeave(TControl* control) {
  inherited::MouseLeave(control);
  if (!FGoDialogShowing) UpdateHotTrack({});
}

void TcxCustomTabControl::MouseLeave() {
  if (!FGoDialogShowing) UpdateHotTrack({});
}

// The mouse is taken away while a button is down (a dialog comes up): the release will reach
// another window, so a held arrow would scroll on by itself and stay drawn pressed.
void TcxCustomTabControl::CancelMouseOperation() {
  inherited::CancelMouseOperation();
  LetGoOfHeldButtonAndTab();
}

Boolean TcxCustomTabControl::HandleWheel(TPoint mousePos, TcxPCNavigatorButton button) {
  // Hidden tabs take no input: the row stays as it was hidden.
  if (FHideTabs || FMultiLine || FFirstVisibleTab == -1 || FVisibleTabList->GetCount() == 0) return false;
  const TPoint p = ScreenToClient(mousePos);
  const TRect r = FTabs->GetVisibleTab(FFirstVisibleTab)->GetFullRect();
  // Only the direction across the strip is tested. For a horizontal row from Top 2 to Bottom 26,
  // every y from 2 to 25 counts at any x, so the wheel also works beside the last tab.
  const Boolean over = IsHorizontalStrip() ? p.Y >= r.Top && p.Y < r.Bottom : p.X >= r.Left && p.X < r.Right;
  if (!over) return false;
  ScrollOneTab(button);
  // Reported as handled even when the arrow is disabled and nothing moved, so at the end of the
  // row the wheel doesn't start to scroll something else.
  return true;
}

bool TcxCustomTabControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  if (inherited::DoMouseWheelDown(shift, mousePos)) return true;
  // Wheel down always goes towards later tabs: on a backward strip nbTopLeft is the arrow that
  // moves forward. DoMouseWheelUp names the opposite arrow in each case.
  return HandleWheel(mousePos, IsBackwardStrip() ? nbTopLeft : nbBottomRight);
}

bool TcxCustomTabControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (inherited::DoMouseWheelUp(shift, mousePos)) return true;
  return HandleWheel(mousePos, IsBackwardStrip() ? nbBottomRight : nbTopLeft);
}

void TcxCustomTabControl::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // An inherited handler that used the key sets it to 0, and then it must not move the selection
  // as well.
  if (key != 0) HandleNavigationKey(key, shift);
}

// Returns the first enabled tab from start on, or -1. Each tab is tried at most once, so a row of
// disabled tabs ends the search even with wrap. With five tabs, start 5 and step 1, wrap goes on
// at 0 and reaches tab 4, where the caller stood, last of all; without wrap the result is -1. The
// step has to be 1 or -1.
Integer TcxCustomTabControl::FindEnabledTab(Integer start, Integer step, Boolean wrap) {
  const Integer count = FVisibleTabList->GetCount();
  Integer v = start;
  for (Integer tried = 0; tried < count; ++tried) {
    if (v < 0 || v >= count) {
      if (!wrap) return -1;
      v = v < 0 ? count - 1 : 0;
    }
    if (FTabs->GetVisibleTab(v)->IsEnabled()) return v;
    v += step;
  }
  return -1;
}

// The result tells whether the key belongs to the tabs, not whether anything moved. At the end of
// the row, or with every tab disabled, it is still true, so that the key isn't used for something
// else.
Boolean TcxCustomTabControl::HandleNavigationKey(Word& key, TShiftState shift) {
  const Integer count = FVisibleTabList->GetCount();
  if (FHideTabs || count == 0 || !FPainter) return false;
  // Alt alone or with Shift belongs to the menus; Ctrl+Alt (AltGr) still moves.
  if (shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) return false;
  Integer step = 0;
  Boolean wrap = false;
  Boolean home = false, end = false;
  switch (key) {
    case VK_TAB:
      if (!shift.Contains(ssCtrl)) return false;
      step = shift.Contains(ssShift) ? -1 : 1;
      wrap = true;
      break;
    case VK_LEFT:
    case VK_UP:
      step = -1;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      step = 1;
      break;
    case VK_HOME:
      home = true;
      break;
    case VK_END:
      end = true;
      break;
    case VK_RETURN:
    case VK_SPACE:
      // Enter and Space are taken only while a tab is marked by the arrows; otherwise they are
      // left to their usual use.
      if (FTrackingTabVisibleIndex == -1) return false;
      // A tab disabled after the arrows reached it takes no selection, as it takes no click.
      if (FTabs->GetVisibleTab(FTrackingTabVisibleIndex)->IsEnabled())
        SetTabIndex(FTabs->GetVisibleTab(FTrackingTabVisibleIndex)->GetIndex());
      return true;
    default:
      return false;
  }
  // The keys follow what is seen on screen, so on a backward strip each step is reversed, that of
  // Ctrl+Tab included.
  if (IsBackwardStrip()) step = -step;
  Integer found;
  if (home || end) {
    // Home means the visual start. On a backward strip of six tabs it searches from 5 downwards,
    // and End searches from 0 upwards.
    const Boolean fromStart = home != IsBackwardStrip();
    found = FindEnabledTab(fromStart ? 0 : count - 1, fromStart ? 1 : -1, false);
  } else {
    Integer start;
    // The mark comes before the selection, so repeated arrows go on from the marked tab. With
    // neither, the search enters the row from the end that the step leads away from.
    if (FTrackingTabVisibleIndex != -1)
      start = FTrackingTabVisibleIndex + step;
    else if (FMainTabVisibleIndex != -1)
      start = FMainTabVisibleIndex + step;
    else
      start = step > 0 ? 0 : count - 1;
    if ((start < 0 || start >= count) && !wrap) return true;
    found = FindEnabledTab(start, step, wrap);
  }
  if (found == -1) return true;
  // In the button styles the arrows, Home and End only move the mark, and Enter or Space then
  // selects. Ctrl+Tab selects at once in every style.
  if (FPainter->IsButtonStyle() && key != VK_TAB)
    FTabs->SetTrackingTab(found);
  else if (found != FMainTabVisibleIndex)
    SetTabIndex(FTabs->GetVisibleTab(found)->GetIndex());
  else if (FTrackingTabVisibleIndex != -1) {
    // Ctrl+Tab from the marked tab reached the selected one: the mark goes and the tab is brought
    // into view, so the next Ctrl+Tab steps on from it (from the mark it would land here again).
    FTabs->SetTrackingTab(-1);
    if (!FMultiLine) {
      MakeTabVisible(found);
      RequestLayout();
    }
  }
  return true;
}

void TcxCustomTabControl::FocusChanged() {
  inherited::FocusChanged();
  if (!IsDestroying() && FMainTabVisibleIndex != -1 && IsTabShown(FMainTabVisibleIndex))
    FTabs->Changed(FMainTabVisibleIndex, tpcFocused);
}

void TcxCustomTabControl::FontChanged() {
  inherited::FontChanged();
  RequestLayout();
}

Boolean TcxCustomTabControl::NeedsRedrawOnResize() {
  return FOptions.Contains(pcoRedrawOnResize) && FPainter && FPainter->NeedsRedrawOnResize();
}

// ---- Window and painting ----

void TcxCustomTabControl::CreateHandle() {
  inherited::CreateHandle();
  RequestLayout();
  Realign();
}

void TcxCustomTabControl::Resize() {
  // The layout is requested and the children are aligned before the inherited call, so that a
  // resize handler of the program runs after both.
  RequestLayout();
  Realign();
  inherited::Resize();
}

void TcxCustomTabControl::Paint() {
  inherited::Paint();
  if (IsDestroying() || !FPainter) return;
  TcxCanvas* canvas = GetCanvas();
  // The clip region is put back on both ways out, so an exception in the painter doesn't leave a
  // pushed region behind on the control's canvas.
  canvas->PushClipRegion();
  try {
    FPainter->Paint();
  } catch (...) {
    canvas->PopClipRegion();
    throw;
  }
  canvas->PopClipRegion();
}

void TcxCustomTabControl::PaintToDC(HDC dc) {
  // A canvas already set means this painting is under way, and a nested call returns. The pointer
  // must be cleared on every way out, because the canvas itself is destroyed when the method ends.
  if (!FPainter || FPaintCanvas) return;
  // A canvas of its own on the foreign DC: the control's canvas keeps its window's DC.
  std::unique_ptr<TcxCanvas, orv::FreeDeleter> canvas(new TcxCanvas(dc));
  canvas->SetFontHandle(GetFont()->GetHandle());
  FPaintCanvas = canvas.get();
  try {
    FPainter->PaintClientAreaBackground();
  } catch (...) {
    FPaintCanvas = nullptr;
    throw;
  }
  FPaintCanvas = nullptr;
}

void TcxCustomTabControl::FillTabBitmapBackgroundHandler(TcxBitmap* bitmap) {
  if (!FPainter) return;
  // The event hands over only the bitmap. Which tab it belongs to is taken from the painter's
  // current drawing data, so that data must still describe the tab being drawn.
  const TcxPCTabImageAndTextData& data = FPainter->GetTabImageAndTextData();
  FPainter->FillTabBitmapBackground(bitmap, data.ImageRect, data.TabVisibleIndex);
}

void TcxCustomTabControl::AdjustClientRect(TRect& rect) {
  // While the form is read the layout can't be relied on yet, so the children are aligned to the
  // rectangle stored with the form, or to the whole control if none was read.
  if (IsLoading()) {
    rect = FIsClientRectLoaded ? FClientRect : TRect{0, 0, GetWidth(), GetHeight()};
    return;
  }
  rect = GetPageClientRect();
}

TRect TcxCustomTabControl::GetPageClientRect() {
  if (!FPainter) return {0, 0, GetWidth(), GetHeight()};
  TRect r = FPainter->GetPageClientRect();
  // A control smaller than its tabs and frame could give a reversed rectangle. Left 12 with Right
  // 6 becomes Right 12, a width of zero instead of a negative one.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TcxCustomTabControl::ChangeScale(Integer m, Integer d) {
  // The stored rectangle has to grow with the control, since AdjustClientRect uses it while
  // loading. Scaled from 96 to 120, an edge at 100 moves to 125.
  FClientRect = TRect{MulDiv(FClientRect.Left, m, d), MulDiv(FClientRect.Top, m, d), MulDiv(FClientRect.Right, m, d),
                 MulDiv(FClientRect.Bottom, m, d)};
  inherited::ChangeScale(m, d);
}

void TcxCustomTabControl::Loaded() {
  inherited::Loaded();
  RequestLayout();
  const Integer stored = FTabIndex;
  if (stored != -1) {
    // Reset first, because SetTabIndex does nothing when the index is already the current one. The
    // events are locked since reading a form isn't a change made by the user, and the lock is
    // undone on an exception too. A stored index out of range leaves nothing selected.
    FTabIndex = -1;
    LockChangeEvents(true);
    try {
      SetTabIndex(stored);
    } catch (...) {
      LockChangeEvents(false);
      throw;
    }
    LockChangeEvents(false);
  }
}

void TcxCustomTabControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      // An erase request with the same DC in both parameters is painted here on that DC. The
      // result 1 tells the sender that the background is done; other requests take the inherited
      // way.
      if (message.WParam != 0 && message.WParam == WPARAM(message.LParam)) {
        PaintToDC(reinterpret_cast<HDC>(message.WParam));
        message.Result = 1;
        return;
      }
      break;
    case WM_GETDLGCODE:
      inherited::Dispatch(message);
      // Asks the dialog handling to leave the arrow keys to this control; without it they would
      // move the focus. The flag is added to the inherited answer and doesn't replace it.
      message.Result |= DLGC_WANTARROWS;
      return;
    case CM_DIALOGCHAR:
      if (ProcessAccelerator(char(message.WParam))) {
        message.Result = 1;
        return;
      }
      break;
    case CM_DIALOGKEY: {
      const HWND focus = GetFocus();
      // The key is taken only when the focus is in this control or in a window inside it. Ctrl+Tab
      // therefore also works from a field on a page, while tab controls elsewhere on the form
      // leave the key alone.
      if (HandleAllocated() && focus && (focus == GetHandle() || IsChild(GetHandle(), focus))) {
        Word key = Word(message.WParam);
        if (HandleNavigationKey(key, KeyboardStateToShiftState())) {
          message.Result = 1;
          return;
        }
      }
      break;
    }
    case CM_DESIGNHITTEST: {
      inherited::Dispatch(message);
      const Integer x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
      TcxPCNavigatorButton button;
      // In the form designer a result of 1 lets the control have the click: on an arrow it
      // scrolls, and on another tab it selects it. The current tab isn't claimed here, so a click
      // on it can still select the control itself.
      if (FPainter && FPainter->GetButtonAt(x, y, button) && (button == nbTopLeft || button == nbBottomRight))
        message.Result = 1;
      const Integer v = GetTabVisibleIndexAt(x, y);
      if (v != -1 && v != FMainTabVisibleIndex) message.Result = 1;
      return;
    }
    case WM_CAPTURECHANGED:
      inherited::Dispatch(message);
      // Hidden (itself or with its page) while the mouse held an arrow or a tab, the control
      // loses the mouse and the release goes to another window: let go at once.
      if (HandleAllocated() && !IsWindowVisible(GetHandle())) LetGoOfHeldButtonAndTab();
      return;
    case CM_ENABLEDCHANGED:
      inherited::Dispatch(message);
      if (!GetEnabled()) LetGoOfHeldButtonAndTab();
      // Turned captions are drawn once into a bitmap and kept: the kept ones show the old state.
      if (FTabs) FTabs->FreeVerticalTextBitmaps();
      Invalidate();
      // A disabled control tracks nothing: the tab or button under a resting pointer is drawn
      // hot no longer (and enabled again, it is hot again at once).
      UpdateHotTrack(KeyboardStateToShiftState());
      return;
    case CM_COLORCHANGED:
    case CM_PARENTCOLORCHANGED:
      inherited::Dispatch(message);
      if (FTabs) FTabs->FreeVerticalTextBitmaps();
      Invalidate();
      return;
    default:
      break;
  }
  inherited::Dispatch(message);
}

// ---- Stored client rect ----

void TcxCustomTabControl::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // Left and Bottom are left out when they are zero, while Right and Top are always written. Top
  // is defined last, so by the time it is read the others have been.
  const TRect r = GetPageClientRect();
  filer->DefineProperty("ClientRectBottom", TReaderProc(this, &TcxCustomTabControl::ReadClientRectBottom),
                        TWriterProc(this, &TcxCustomTabControl::WriteClientRectBottom), r.Bottom != 0);
  filer->DefineProperty("ClientRectLeft", TReaderProc(this, &TcxCustomTabControl::ReadClientRectLeft),
                        TWriterProc(this, &TcxCustomTabControl::WriteClientRectLeft), r.Left != 0);
  filer->DefineProperty("ClientRectRight", TReaderProc(this, &TcxCustomTabControl::ReadClientRectRight),
                        TWriterProc(this, &TcxCustomTabControl::WriteClientRectRight), true);
  filer->DefineProperty("ClientRectTop", TReaderProc(this, &TcxCustomTabControl::ReadClientRectTop),
                        TWriterProc(this, &TcxCustomTabControl::WriteClientRectTop), true);
}

void TcxCustomTabControl::ReadClientRectBottom(TReader* reader) { FClientRect.Bottom = reader->ReadInteger(); }
void TcxCustomTabControl::ReadClientRectLeft(TReader* reader) { FClientRect.Left = reader->ReadInteger(); }
void TcxCustomTabControl::ReadClientRectRight(TReader* reader) { FClientRect.Right = reader->ReadInteger(); }
void TcxCustomTabControl::ReadClientRectTop(TReader* reader) {
  FClientRect.Top = reader->ReadInteger();
  // Top is always written, so reading it serves as the sign that a stored rectangle exists.
  // AdjustClientRect uses FClientRect only after that.
  FIsClientRectLoaded = true;
}
// The writers store the live page rectangle. FClientRect holds only what was read, and may be out
// of date by then.
void TcxCustomTabControl::WriteClientRectBottom(TWriter* writer) { writer->WriteInteger(GetPageClientRect().Bottom); }
void TcxCustomTabControl::WriteClientRectLeft(TWriter* writer) { writer->WriteInteger(GetPageClientRect().Left); }
void TcxCustomTabControl::WriteClientRectRight(TWriter* writer) { writer->WriteInteger(GetPageClientRect().Right); }
void TcxCustomTabControl::WriteClientRectTop(TWriter* writer) { writer->WriteInteger(GetPageClientRect().Top); }

// ---- Published properties ----

namespace {

// Names are matched to the enum values by position, here and in the tables below. A new value
// needs its name at the same place, or forms would be read with the wrong one.
const orv::EnumNames<TcxTabPosition> kTabPositionNames("TcxTabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"});
const orv::EnumNames<TcxPCNavigatorPosition> kNavigatorPositionNames(
    "TcxPCNavigatorPosition", {"npLeftTop", "npLeftBottom", "npRightTop", "npRightBottom"});
const orv::EnumNames<TcxPCOption> kOptionNames(
    "TcxPCOption", {"pcoAlwaysShowGoDialogButton", "pcoCloseButton", "pcoFixedTabWidthWhenRotated",
                    "pcoGoDialog", "pcoGradient", "pcoGradientClientArea", "pcoNoArrows",
                    "pcoRedrawOnResize", "pcoSort", "pcoTopToBottomText", "pcoUsePageColorForTab"});
const orv::EnumNames<TcxTabSlantKind> kSlantKindNames("TcxTabSlantKind", {"skCutCorner", "skSlant"});
const orv::EnumNames<TcxTabSlantPosition> kSlantPositionNames("TcxTabSlantPosition", {"spLeft", "spRight"});

}  // namespace

ORV_PUBLISH(TcxTabSlants) {
  using T = TcxTabSlants;
  p.Property("Kind", &T::GetKind, &T::SetKind).Default(skSlant);
  p.Property("Positions", &T::GetPositions, &T::SetPositions).Default(TcxTabSlantPositions{spLeft});
}

// A tab's own properties (a program or an inspector sets them by name; the tab list streams only
// the captions).
ORV_PUBLISH(TcxTab) {
  using T = TcxTab;
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Default(clDefault);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("Highlighted", &T::GetHighlighted, &T::SetHighlighted);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Stored([](T* t) { return t->IsImageIndexStored(); });
  p.Property("Selected", &T::GetSelected, &T::SetSelected);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
}

// What the tab control and the page control publish alike.
ORV_PUBLISH(TcxCustomTabControl) {
  using T = TcxCustomTabControl;
  // A Default has to equal what a newly made control holds. A value at its default can be left out
  // of a stored form, and the reader then keeps whatever the constructor set.
  p.Property("Focusable", &T::GetFocusable, &T::SetFocusable).Default(true);
  p.Property("HideTabs", &T::GetHideTabs, &T::SetHideTabs).Default(false);
  p.Property("HotTrack", &T::GetHotTrack, &T::SetHotTrack).Default(false);
  p.Property("ImageBorder", &T::GetImageBorder, &T::SetImageBorder).Default(0);
  p.Property("Images", &T::GetImages, &T::SetImages);
  // Published without a setter: the object belongs to the control, and its own properties are
  // changed in place.
  p.Property("LookAndFeel", &T::GetLookAndFeel);
  p.Property("MaxRotatedTabWidth", &T::GetMaxRotatedTabWidth, &T::SetMaxRotatedTabWidth).Default(0);
  p.Property("MultiLine", &T::GetMultiLine, &T::SetMultiLine).Default(false);
  p.Property("NavigatorPosition", &T::GetNavigatorPosition, &T::SetNavigatorPosition).Default(npRightTop);
  p.Property("Options", &T::GetOptions, &T::SetOptions).Default(cxPCDefaultOptions);
  p.Property("OwnerDraw", &T::GetOwnerDraw, &T::SetOwnerDraw).Default(false);
  p.Property("RaggedRight", &T::GetRaggedRight, &T::SetRaggedRight).Default(false);
  p.Property("Rotate", &T::GetRotate, &T::SetRotate).Default(false);
  p.Property("ScrollOpposite", &T::GetScrollOpposite, &T::SetScrollOpposite).Default(false);
  p.Property("ShowFrame", &T::GetShowFrame, &T::SetShowFrame).Default(false);
  p.Property("Style", &T::GetStyle, &T::SetStyle).Default(0);
  p.Property("TabHeight", &T::GetTabHeight, &T::SetTabHeight).Default(SmallInt(0));
  p.Property("TabPosition", &T::GetTabPosition, &T::SetTabPosition).Default(tpTop);
  p.Property("TabSlants", &T::GetTabSlants, &T::SetTabSlants);
  p.Property("TabWidth", &T::GetTabWidth, &T::SetTabWidth).Default(SmallInt(0));
  p.Property("OnCanClose", &T::GetOnCanClose, &T::SetOnCanClose);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnDrawTab", &T::GetOnDrawTab, &T::SetOnDrawTab);
  p.Property("OnDrawTabEx", &T::GetOnDrawTabEx, &T::SetOnDrawTabEx);
  p.Property("OnGetImageIndex", &T::GetOnGetImageIndex, &T::SetOnGetImageIndex);
  // The platform's control properties and events.
  orv::PublishLayout(p);
  orv::PublishBiDiMode(p);
  orv::PublishState(p);
  orv::PublishColor(p, clBtnFace);
  orv::PublishFont(p);
  orv::PublishDrag(p);
  orv::PublishTabs(p, true);
  p.Property("ParentBackground", &T::GetParentBackground, &T::SetParentBackground).Default(true);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishDockEvents(p);
  // Both forms are dock sites: a form description's handlers see controls docked and undocked.
  p.Property("DockSite", &TWinControl::GetDockSite, &TWinControl::SetDockSite).Default(false);
  p.Property("OnDockDrop", &TWinControl::GetOnDockDrop, &TWinControl::SetOnDockDrop);
  p.Property("OnDockOver", &TWinControl::GetOnDockOver, &TWinControl::SetOnDockOver);
  p.Property("OnGetSiteInfo", &TWinControl::GetOnGetSiteInfo, &TWinControl::SetOnGetSiteInfo);
  p.Property("OnUnDock", &TWinControl::GetOnUnDock, &TWinControl::SetOnUnDock);
  p.Property("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
  p.Property("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
  p.Property("OnResize", &TControl::GetOnResize, &TControl::SetOnResize);
}

ORV_PUBLISH(TcxTabControl) {
  using T = TcxTabControl;
  p.Property("MultiSelect", &T::GetMultiSelect, &T::SetMultiSelect).Default(false);
  // TabIndex comes before Tabs, so it can be read while there are no tabs yet. That works because
  // SetTabIndex only stores the index while loading and Loaded applies it afterwards.
  p.Property("TabIndex", &T::GetTabIndex, &T::SetTabIndex).Default(-1);
  p.Property("Tabs", &T::GetTabs, &T::SetTabs);
  p.Property("OnChanging", &T::GetOnChanging, &T::SetOnChanging);
}

// Jumps straight to a tab, where ScrollOneTab goes by one. Neither the range nor the state of the
// arrows is tested, so the caller has to pass a valid visible index.
void TcxCustomTabControl::SetFirstShownTabDirect(Integer value) {
  if (value == FFirstVisibleTab) return;
  FFirstVisibleTab = value;
  RequestLayout();
}
