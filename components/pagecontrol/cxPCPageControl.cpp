// The page control and its tab sheets: each sheet is one page whose caption, image, highlighting,
// enabled state and tab visibility its tab mirrors; selecting a tab shows its page.
#include <algorithm>

#include "components/foundation/cxGeometry.h"
#include "components/pagecontrol/cxPC.h"
#include "components/pagecontrol/cxPCConsts.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Forms.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

// ==== TcxPageControl ===========================================================================

TcxPageControl::TcxPageControl(TComponent* owner) : TcxCustomTabControl(owner) {}

// Lets go of the sheets without freeing them. With FPageControl cleared, a sheet destroyed later
// does not call RemovePage on a control that is already going down.
void TcxPageControl::BeforeDestruction() {
  Destroying();
  for (TcxTabSheet* page : FPages) {
    page->FPageControl = nullptr;
    page->FTab = nullptr;
  }
  FPages.clear();
  FActivePage = nullptr;
  inherited::BeforeDestruction();
}

TcxPageControl::~TcxPageControl() = default;

TObject* TcxPageControl::GetActivePageObject() { return FActivePage; }

// A page has the same index as its tab: InsertPage, MovePage and RemovePage change FPages and the
// tab list together. That is why a tab index can be used here directly.
TObject* TcxPageControl::GetPageObject(Integer index) {
  return index >= 0 && index < GetPageCount() ? FPages[std::size_t(index)] : nullptr;
}

// Freeing the sheet is enough: its BeforeDestruction calls RemovePage, which takes out the tab and
// activates a neighbour.
void TcxPageControl::CloseCurrent() {
  if (FActivePage) FActivePage->Free();
}

// The pages hold the lasting image indexes and give them back to their tabs. During InsertPage
// this is skipped, as the new page may have no tab yet and UpdateTab sets its image at the end.
void TcxPageControl::ImagesChanged() {
  if (!FPageInserting)
    for (TcxTabSheet* page : FPages)
      if (page->FTab) page->FTab->SetImageIndex(page->FImageIndex);
  inherited::ImagesChanged();
}

Boolean TcxPageControl::CanChange(Integer newTabIndex) {
  if (!inherited::CanChange(newTabIndex)) return false;
  if (newTabIndex == -1) return true;
  return CanChangePage(static_cast<TcxTabSheet*>(GetPageObject(newTabIndex)));
}

// The handler is asked only when events are unlocked and loading is over; otherwise the change is
// allowed. newPage is null when the control is about to show no page.
Boolean TcxPageControl::CanChangePage(TcxTabSheet* newPage) {
  bool allow = true;
  if (!AreChangeEventsLocked() && !IsLoading() && FOnPageChanging) FOnPageChanging(this, newPage, allow);
  return allow;
}

void TcxPageControl::Change() {
  // CanChange has already put the question for this tab, so events are locked while the page
  // follows, or OnPageChanging would run a second time for one change.
  LockChangeEvents(true);
  try {
    SyncActivePage();
  } catch (...) {
    LockChangeEvents(false);
    throw;
  }
  LockChangeEvents(false);
  inherited::Change();
}

void TcxPageControl::SyncActivePage() {
  const Integer index = GetTabIndex();
  SetActivePage(index == -1 ? nullptr : static_cast<TcxTabSheet*>(GetPageObject(index)));
}

// A sheet paints its page control as its background, so the shown sheet is redrawn when the layout
// behind it changes.
void TcxPageControl::RequestLayout() {
  inherited::RequestLayout();
  if (FActivePage && !IsDestroying()) FActivePage->Invalidate();
}

void TcxPageControl::Loaded() {
  inherited::Loaded();
  // UpdateTab does nothing while the control is loading, so the tabs catch up with their pages
  // here.
  for (TcxTabSheet* page : FPages) page->UpdateTab();
  // At run time a disabled page does not stay active after loading; in the designer it does, so
  // that it can still be edited.
  if (!IsDesigning() && FActivePage && !FActivePage->GetEnabled()) SetActivePage(nullptr);
}

// Only a click on the active page's own tab may take the focus. A page whose tab is hidden has
// visible index -1 and does not qualify.
Boolean TcxPageControl::CanFocusOnClickAt(Integer x, Integer y) {
  if (!inherited::CanFocusOnClickAt(x, y) || !FActivePage || !FActivePage->FTab) return false;
  const Integer v = FActivePage->FTab->GetVisibleIndex();
  return v != -1 && GetTabVisibleIndexAt(x, y) == v;
}

void TcxPageControl::ShowControl(TControl* control) {
  if (auto* sheet = dynamic_cast<TcxTabSheet*>(control); sheet && sheet->FPageControl == this) SetActivePage(sheet);
  inherited::ShowControl(control);
}

void TcxPageControl::SetChildOrder(TComponent* child, Integer order) {
  if (auto* sheet = dynamic_cast<TcxTabSheet*>(child)) sheet->SetPageIndex(order);
}

// Hands out the sheets in page order, which lets a stored form bring them back in that order
// without storing PageIndex.
void TcxPageControl::GetChildren(TGetChildProc proc, TComponent* root) {
  for (TcxTabSheet* page : FPages) proc(page);
}

void TcxPageControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN: {
      inherited::Dispatch(message);
      // Dragging a docked page's tab drags its control out.
      if (!GetDockSite()) return;
      // The halves are read as signed numbers, because a captured mouse can report positions left
      // of or above the control: 0xFFFF means -1, not 65535.
      const TPoint p{Integer(short(LOWORD(message.LParam))), Integer(short(HIWORD(message.LParam)))};
      if (TControl* client = DockClientAt(p.X, p.Y)) client->BeginDrag(false);
      return;
    }
    case WM_LBUTTONDBLCLK: {
      inherited::Dispatch(message);
      if (!GetDockSite()) return;
      const TPoint p{Integer(short(LOWORD(message.LParam))), Integer(short(HIWORD(message.LParam)))};
      if (TControl* client = DockClientAt(p.X, p.Y)) client->ManualDock(nullptr);
      return;
    }
    case CM_DOCKNOTIFICATION: {
      auto* client = reinterpret_cast<TControl*>(message.WParam);
      const auto* rec = reinterpret_cast<const TDockNotifyRec*>(message.LParam);
      // Notifications from a control that is not directly on one of this control's sheets change
      // no page; they only go on to the inherited handler.
      if (TcxTabSheet* page = client && rec ? PageOfControl(client) : nullptr) {
        if (rec->ClientMsg == WM_SETTEXT) {
          const char* text = reinterpret_cast<const char*>(rec->MsgLParam);
          AnsiString caption = text ? text : "";
          // A tab has a one-line caption, so the text is cut at its first line break: a title of
          // two lines gives only the first.
          const std::size_t end = caption.find_first_of("\r\n");
          if (end != AnsiString::npos) caption.resize(end);
          page->SetCaption(caption);
        } else if (rec->ClientMsg == CM_VISIBLECHANGED) {
          page->SetTabVisible(rec->MsgWParam != 0);
        }
      }
      inherited::Dispatch(message);
      return;
    }
    case CM_UNDOCKCLIENT:
      message.Result = BeginUndock(reinterpret_cast<TWinControl*>(message.WParam),
                                   reinterpret_cast<TControl*>(message.LParam));
      return;
    default: inherited::Dispatch(message); return;
  }
}

// ---- Docking ----

TcxTabSheet* TcxPageControl::PageOfControl(TControl* control) const {
  // Looks only at the direct parent, so a control nested deeper in a sheet gives null. The control
  // itself must not be null.
  auto* sheet = dynamic_cast<TcxTabSheet*>(control->GetParent());
  return sheet && sheet->FPageControl == this ? sheet : nullptr;
}

// Goes from the point to the visible tab, then to the tab index, which is also the page index, and
// on to the first control of that page. That control counts only if it is docked to this page
// control and was not simply placed on the sheet.
TControl* TcxPageControl::DockClientAt(Integer x, Integer y) {
  const Integer visibleIndex = GetTabVisibleIndexAt(x, y);
  if (visibleIndex < 0) return nullptr;
  const Integer index = GetVisibleTabList()->GetTabIndex(visibleIndex);
  if (index < 0 || index >= GetPageCount()) return nullptr;
  TcxTabSheet* page = GetPage(index);
  if (page->GetControlCount() == 0) return nullptr;
  TControl* child = page->GetControl(0);
  return child->GetHostDockSite() == this ? child : nullptr;
}

void TcxPageControl::CreateDockPage(TDragDockObject* dragDockObject) {
  TControl* control = dragDockObject->GetControl();
  // A control that already has a page here gets no second one; its page just moves to the end.
  if (TcxTabSheet* page = PageOfControl(control)) {
    page->SetPageIndex(GetPageCount() - 1);
    return;
  }
  auto* sheet = new TcxTabSheet(this);
  // Dock calls back into DoAddDockClient, which reads this field to put the control on the new
  // sheet. It is cleared on success and on failure, so a later docking does not land on this
  // sheet.
  FNewDockSheet = sheet;
  try {
    if (auto* form = dynamic_cast<TCustomForm*>(control)) sheet->SetCaption(form->GetCaption());
    sheet->SetPageControl(this);
    control->Dock(this, dragDockObject->GetDockRect());
  } catch (...) {
    FNewDockSheet = nullptr;
    sheet->Free();
    throw;
  }
  FNewDockSheet = nullptr;
  sheet->SetTabVisible(control->GetVisible());
  if (control->GetVisible()) SetActivePage(sheet);
  control->SetAlign(alClient);
}

// Only remembers the page that is being emptied; DoRemoveDockClient removes it once the control
// has left. The alignment is dropped so that the control does not fill its next parent.
Boolean TcxPageControl::BeginUndock(TWinControl* newTarget, TControl* client) {
  if (TcxTabSheet* page = PageOfControl(client)) {
    FUndockingPage = page;
    client->SetAlign(alNone);
  }
  return true;
}

void TcxPageControl::DockOver(TDragDockObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  // The whole page control is where the control goes. The handler comes after: it sees that
  // rect and may choose another (the platform's own step would offer only the client rect).
  const TPoint origin = GetParent() ? GetParent()->ClientToScreen(TPoint{GetLeft(), GetTop()}) : TPoint{GetLeft(), GetTop()};
  source->SetDockRect(Bounds(origin.X, origin.Y, GetWidth(), GetHeight()));
  if (GetOnDockOver()) GetOnDockOver()(this, source, x, y, state, accept);
}

void TcxPageControl::DockDrop(TDragDockObject* source, Integer x, Integer y) {
  CreateDockPage(source);
  if (GetOnDockDrop()) GetOnDockDrop()(this, source, x, y);
}

void TcxPageControl::GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock) {
  canDock = !PageOfControl(client);
  inherited::GetSiteInfo(client, influenceRect, mousePos, canDock);
}

bool TcxPageControl::DoUnDock(TWinControl* newTarget, TControl* client) {
  // The inherited step comes first: if it refuses, no page is marked and the sheet stays.
  return inherited::DoUnDock(newTarget, client) && BeginUndock(newTarget, client);
}

void TcxPageControl::DoAddDockClient(TControl* client, const TRect& dockRect) {
  if (FNewDockSheet)
    client->SetParent(FNewDockSheet);
  else
    inherited::DoAddDockClient(client, dockRect);
}

void TcxPageControl::DoRemoveDockClient(TControl* client) {
  TcxTabSheet* page = FUndockingPage;
  // Without a marked page there is nothing to clear up. A client that is being destroyed leaves
  // its sheet in place as well.
  if (!page || client->GetComponentState().Contains(csDestroying)) return;
  // Cleared before the page is freed, so that no later call finds a pointer to a dead sheet.
  FUndockingPage = nullptr;
  TcxTabSheet* next = FindNextPage(page, true, true);
  if (next && next != page) SetActivePage(next);
  page->Free();
}

TcxTabSheet* TcxPageControl::FindNextPage(TcxTabSheet* page, Boolean goForward, Boolean checkTabVisible,
                                          Boolean wrap) {
  const Integer count = GetPageCount();
  if (count == 0) return nullptr;
  const auto it = std::find(FPages.begin(), FPages.end(), page);
  Integer index;
  if (it == FPages.end()) {
    index = goForward ? 0 : count - 1;
  } else {
    index = Integer(it - FPages.begin()) + (goForward ? 1 : -1);
    if (index < 0 || index >= count) {
      if (!wrap) return nullptr;
      index = index < 0 ? count - 1 : 0;
    }
  }
  // A page in the list is not offered as its own successor, so at most count - 1 others are tried:
  // from page 2 of three, going forward with wrap, these are 0 and 1. A page not in the list, null
  // included, has no place to skip, and all pages are tried from the first or the last.
  for (Integer tried = 0; tried < count - 1 || (it == FPages.end() && tried < count); ++tried) {
    TcxTabSheet* candidate = FPages[std::size_t(index)];
    // Despite the parameter's name this asks for an enabled page too, not just for a visible tab.
    if (!checkTabVisible || (candidate->GetTabVisible() && candidate->GetEnabled())) return candidate;
    index += goForward ? 1 : -1;
    if (index < 0 || index >= count) {
      if (!wrap) return nullptr;
      index = index < 0 ? count - 1 : 0;
    }
  }
  return nullptr;
}

void TcxPageControl::SelectNextPage(Boolean goForward, Boolean wrap) {
  TcxTabSheet* page = FindNextPage(FActivePage, goForward, true, wrap);
  if (page && page != FActivePage) SetActivePage(page);
}

// Page and tab are both appended at the end, which keeps their indexes equal. The parent is set
// before the tab is made, and FTab before UpdateTab, which does nothing without it.
void TcxPageControl::InsertPage(TcxTabSheet* page) {
  FPageInserting = true;
  try {
    FPages.push_back(page);
    page->AttachToPageControl(this);
    GetTabs()->AddObject(page->GetCaption(), page);
    page->FTab = GetTabs()->GetTab(GetTabs()->GetCount() - 1);
    page->UpdateTab();
  } catch (...) {
    FPageInserting = false;
    throw;
  }
  FPageInserting = false;
}

void TcxPageControl::RemovePage(TcxTabSheet* page) {
  // The neighbour is looked for while the page is still in the list, first after it and then
  // before it: removing the last of three pages gives the second. In the designer, pages with
  // hidden tabs or disabled ones count as well.
  TcxTabSheet* next = FindNextPage(page, true, !IsDesigning(), false);
  if (!next) next = FindNextPage(page, false, !IsDesigning(), false);
  const auto it = std::find(FPages.begin(), FPages.end(), page);
  if (it != FPages.end()) {
    const Integer index = Integer(it - FPages.begin());
    FPages.erase(it);
    page->FTab = nullptr;
    if (!IsDestroying()) GetTabs()->Delete(index);
  }
  // The old indexes belong to the list before the deletion and may now name another tab, so both
  // are dropped and SetActivePage selects afresh.
  SetTabIndexDirect(-1);
  SetMainTabDirect(-1);
  // The page next to the removed one becomes active, whichever page was active before.
  const Boolean wasActive = page == FActivePage;
  if (wasActive) {
    FActivePage = nullptr;
    // It stops being the shown page: hidden like any page that does, or it would go on showing
    // in the control it moves to, over that control's own page or where it shows none.
    if (!page->GetComponentState().Contains(csDestroying)) page->SetVisible(false);
  }
  if (!IsDestroying()) {
    SetActivePage(next == page ? nullptr : next);
    // The active page went and no page took its place: the control shows none now, a change of
    // the active page like any other.
    if (wasActive && !FActivePage) PageChanged();
  }
  page->FPageControl = nullptr;
}

// The page must be in the list and newIndex between 0 and count - 1, which SetPageIndex checks. As
// the page is taken out first, it lands exactly at newIndex: moving A in A, B, C, D to 2 gives B,
// C, A, D.
void TcxPageControl::MovePage(TcxTabSheet* page, Integer newIndex) {
  const auto it = std::find(FPages.begin(), FPages.end(), page);
  const Integer oldIndex = Integer(it - FPages.begin());
  FPages.erase(it);
  FPages.insert(FPages.begin() + newIndex, page);
  GetTabs()->Move(oldIndex, newIndex);
  page->FTab = GetTabs()->GetTab(newIndex);
  page->UpdateTab();
  LockChangeEvents(true);
  // The move shifts the tabs, so the stored index may point at a neighbour. It is dropped and set
  // again from the active page, without events, since the page itself has not changed.
  SetTabIndexDirect(-1);
  if (FActivePage && FActivePage->GetTabVisible()) SetTabIndex(FActivePage->GetPageIndex());
  LockChangeEvents(false);
}

void TcxPageControl::SetActivePage(TcxTabSheet* value) {
  // Selecting the tab below can lead back here through Change and SyncActivePage; the flag ends
  // that circle.
  if (FActivePageSetting) return;
  if (value && value->FPageControl != this) return;
  ChangeActivePage(value);
  // No active page selects no tab: the tab of the page just hidden would stay drawn as the
  // current one, and a click on it would change nothing.
  if (value == FActivePage && (!value || value->FTab)) {
    FActivePageSetting = true;
    LockChangeEvents(true);
    try {
      // A page can be active while its tab is hidden; the control then shows the page with no tab
      // selected.
      SetTabIndex(value && value->GetTabVisible() ? value->FTab->GetIndex() : -1);
    } catch (...) {
      LockChangeEvents(false);
      FActivePageSetting = false;
      throw;
    }
    LockChangeEvents(false);
    FActivePageSetting = false;
  }
}

void TcxPageControl::ChangeActivePage(TcxTabSheet* page) {
  if (page == FActivePage || !CanChangePage(page)) return;
  TCustomForm* form = GetParentForm(this);
  if (form && FActivePage && form->GetActiveControl() &&
      (form->GetActiveControl() == FActivePage || FActivePage->ContainsControl(form->GetActiveControl()))) {
    // The focus goes from the inner control to its page first. This lets the inner control be left
    // while its page is still shown, and if it holds on to the focus, the change of page is given
    // up.
    form->SetActiveControl(FActivePage);
    if (form->GetActiveControl() != FActivePage) {
      // The focus stays on the current page: its tab is selected again through the setter (the
      // main tab and its drawing follow it), without events for this return.
      LockChangeEvents(true);
      try {
        SetTabIndex(FActivePage->FTab && FActivePage->GetTabVisible() ? FActivePage->FTab->GetIndex() : -1);
      } catch (...) {
        LockChangeEvents(false);
        throw;
      }
      LockChangeEvents(false);
      return;
    }
  }
  TWinControl* focusTarget = nullptr;
  // The focus follows only if it was on the old page; elsewhere on the form it stays put. If the
  // new page cannot take it, the page control does, so it is not left on a hidden sheet.
  if (page && form && form->GetActiveControl() == FActivePage && FActivePage) {
    if (page->GetEnabled() && GetVisible() && GetEnabled() && GetParent() && GetParent()->CanFocus())
      focusTarget = page;
    else
      focusTarget = this;
  }
  if (FActivePage) FActivePage->SetVisible(false);
  if (page) {
    page->BringToFront();
    page->SetVisible(true);
    page->Invalidate();
  }
  // This waits until the new page is visible, since a hidden control cannot take the focus.
  // FActivePage changes only after it, so the steps before still see the old page.
  if (focusTarget && form) form->SetActiveControl(focusTarget);
  FActivePage = page;
  PageChanged();
  if (form && page && form->GetActiveControl() == page) page->SelectFirst();
}

// ==== TcxTabSheet ==============================================================================

TcxTabSheet::TcxTabSheet(TComponent* owner) : TCustomControl(owner) {
  // A sheet fills its page control and starts hidden; ChangeActivePage shows the one that is
  // active. csNoDesignVisible makes the other sheets stay hidden in the designer too.
  SetAlign(alClient);
  TControlStyle style = GetControlStyle();
  style += TControlStyle{csAcceptsControls, csNoDesignVisible};
  SetControlStyle(style);
  SetVisible(false);
  SetTabStop(false);
}

void TcxTabSheet::BeforeDestruction() {
  Destroying();
  // The inherited SetParent is called directly, because the sheet's own version would go through
  // SetPageControl and remove the page by that route as well.
  if (TcxPageControl* pageControl = FPageControl) {
    if (pageControl->FUndockingPage == this) pageControl->FUndockingPage = nullptr;
    // Out of the page control's children first: its relayout must not align a dying sheet.
    TCustomControl::SetParent(nullptr);
    pageControl->RemovePage(this);
  }
  inherited::BeforeDestruction();
}

TcxTabSheet::~TcxTabSheet() { InvalidateObjectLinks(this); }

void TcxTabSheet::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // Without these styles Windows does not repaint the whole sheet on every change of its size,
  // which would flicker.
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Only a page control can be the parent; anything else raises the silent EAbort. A new page
// control or null goes through SetPageControl, so that the page list and the tab follow the
// parent.
void TcxTabSheet::SetParent(TWinControl* value) {
  if (value && !dynamic_cast<TcxPageControl*>(value)) throw EAbort("");
  if (value == FPageControl && value) {
    inherited::SetParent(value);
    return;
  }
  SetPageControl(static_cast<TcxPageControl*>(value));
}

void TcxTabSheet::AttachToPageControl(TcxPageControl* value) {
  // Set before the parent, so the sheet already knows its page control while the window changes
  // hands. The inherited call keeps the insertion from starting again.
  FPageControl = value;
  inherited::SetParent(value);
}

void TcxTabSheet::SetPageControl(TcxPageControl* value) {
  if (FPageControl == value) return;
  if (FPageControl) FPageControl->RemovePage(this);
  if (!value) {
    inherited::SetParent(nullptr);
    return;
  }
  value->InsertPage(this);
  // The first page with a visible tab becomes active by itself. During loading this is left to the
  // stored ActivePage.
  if (!value->IsLoading() && !value->GetActivePage() && FTabVisible) value->SetActivePage(this);
}

Integer TcxTabSheet::GetPageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  const auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : Integer(it - pages.begin());
}

// An index past the end raises an error, while a negative one is ignored: with three pages, 3
// raises the message with 3 and 2 in it, and -1 changes nothing.
void TcxTabSheet::SetPageIndex(Integer value) {
  if (!FPageControl) return;
  const Integer last = FPageControl->GetPageCount() - 1;
  if (value > last)
    throw EListError(Format(GetLocalizedResourceString(&scxPCPageIndexError), {value, last}));
  if (value < 0 || value == GetPageIndex()) return;
  FPageControl->MovePage(this, value);
}

// Copies the state one way, from page to tab, so the page holds the lasting values. It is skipped
// during loading, and the page control's Loaded calls it for every page.
void TcxTabSheet::UpdateTab() {
  if (!FTab || !FPageControl || FPageControl->IsLoading()) return;
  FTab->SetCaption(GetCaption());
  FTab->SetEnabled(GetEnabled());
  FTab->SetImageIndex(FImageIndex);
  FTab->SetHighlighted(FHighlighted);
  FTab->SetVisible(FTabVisible);
  if (FPageControl->GetActivePage() == this) {
    // Showing or hiding the tab can shift the selection, so it is set again here. The flag and the
    // lock keep this from changing the active page or raising events.
    FPageControl->FActivePageSetting = true;
    FPageControl->LockChangeEvents(true);
    FPageControl->SetTabIndex(FTabVisible ? FTab->GetIndex() : -1);
    FPageControl->LockChangeEvents(false);
    FPageControl->FActivePageSetting = false;
  }
}

void TcxTabSheet::SetHighlighted(Boolean value) {
  if (FHighlighted == value) return;
  FHighlighted = value;
  UpdateTab();
}

void TcxTabSheet::SetImageIndex(Integer value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  UpdateTab();
}

// Hiding the active page's tab leaves the page itself shown. Showing the tab of the only page
// makes that page active if none is.
void TcxTabSheet::SetTabVisible(Boolean value) {
  if (FTabVisible == value) return;
  FTabVisible = value;
  UpdateTab();
  if (value && FPageControl && FPageControl->GetPageCount() == 1 && !FPageControl->GetActivePage())
    FPageControl->SetActivePage(this);
}

void TcxTabSheet::DoHide() {
  if (FOnHide) FOnHide(this);
}

void TcxTabSheet::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TcxTabSheet::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      if (FPageControl) {
        const HDC dc = reinterpret_cast<HDC>(message.WParam);
        POINT old;
        // Shifts the origin so that the page control's picture lines up with the sheet: for a
        // sheet at 4, 26 the page control's point 4, 26 is drawn at 0, 0. The old origin is put
        // back because the same device context is used for further painting.
        OffsetWindowOrgEx(dc, GetLeft(), GetTop(), &old);
        FPageControl->PaintToDC(dc);
        SetWindowOrgEx(dc, old.X, old.Y, nullptr);
        message.Result = 1;
        return;
      }
      break;
    case CM_COLORCHANGED:
    case CM_PARENTCOLORCHANGED:
      inherited::Dispatch(message);
      if (FTab) FTab->Changed(tpcLayout);
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      inherited::Dispatch(message);
      UpdateTab();
      return;
    case CM_INVALIDATE:
      // The sheet and, when its page control redraws on resize, the children that show its
      // background. The page control is not told: it would invalidate its sheets again. A child
      // reporting its own invalidation (WParam 1) leaves its siblings alone: a child that reports
      // each time it is invalidated would go round with the sheet for ever.
      if (FPageControl && HandleAllocated()) {
        ::InvalidateRect(GetHandle(), nullptr, true);
        if (message.WParam == 0 && FPageControl->NeedsRedrawOnResize()) {
          for (Integer i = 0; i < GetControlCount(); ++i) {
            auto* child = dynamic_cast<TWinControl*>(GetControl(i));
            if (!child) continue;
            // An opaque child that does not draw its parent's background covers what changed, so
            // it need not be redrawn.
            const TControlStyle style = child->GetControlStyle();
            if (!style.Contains(csOpaque) || style.Contains(csParentBackground)) child->Invalidate();
          }
        }
        return;
      }
      break;
    case CM_SHOWINGCHANGED:
      inherited::Dispatch(message);
      // An exception from an OnShow or OnHide handler is reported here and goes no further, so the
      // change of page that caused it can run to its end.
      try {
        if (GetShowing())
          DoShow();
        else
          DoHide();
      } catch (Exception& e) {
        if (Application) Application->HandleException(this);
      }
      return;
    default:
      break;
  }
  inherited::Dispatch(message);
}

// ---- Published properties ----

ORV_PUBLISH(TcxPageControl) {
  using T = TcxPageControl;
  p.Property("ActivePage", &T::GetActivePage, &T::SetActivePage);
  p.Property("OnPageChanging", &T::GetOnPageChanging, &T::SetOnPageChanging);
}

ORV_PUBLISH(TcxTabSheet) {
  using T = TcxTabSheet;
  const auto notStored = [](T*) { return false; };
  // The page control places and shows its pages: their bounds and visibility are its own.
  p.Property("Left", &T::GetLeft, &T::SetLeft).Stored(notStored);
  p.Property("Top", &T::GetTop, &T::SetTop).Stored(notStored);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Stored(notStored);
  p.Property("Height", &T::GetHeight, &T::SetHeight).Stored(notStored);
  p.Property("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(TBorderWidth(0));
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  orv::PublishColor(p, clWindow);
  p.Property("Constraints", &T::GetConstraints);
  p.Property("DragMode", &T::GetDragMode, &T::SetDragMode).Default(dmManual);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled)
      .Default(true)
      .Stored([](T* c) { return orv::IsControlEnabledStored(c); });
  orv::PublishFont(p);
  p.Property("Highlighted", &T::GetHighlighted, &T::SetHighlighted).Default(false);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  // Not stored, because GetChildren already writes the sheets in page order.
  p.Property("PageIndex", &T::GetPageIndex, &T::SetPageIndex).Stored(notStored);
  p.Property("ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
  p.Property("PopupMenu", [](T* c) { return c->GetPopupMenu(); },
             [](T* c, TPopupMenu* value) { c->SetPopupMenu(value); });
  // Stored only when the sheet has its own setting; otherwise the value comes from the parent
  // again.
  p.Property("ShowHint", &T::GetShowHint, &T::SetShowHint).Stored([](T* c) { return !c->GetParentShowHint(); });
  p.Property("TabVisible", &T::GetTabVisible, &T::SetTabVisible).Default(true);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Stored(notStored);
  orv::PublishClickEvents(p);
  p.Property("OnContextPopup", &T::GetOnContextPopup, &T::SetOnContextPopup);
  p.Property("OnDragDrop", &T::GetOnDragDrop, &T::SetOnDragDrop);
  p.Property("OnDragOver", &T::GetOnDragOver, &T::SetOnDragOver);
  p.Property("OnEndDrag", &T::GetOnEndDrag, &T::SetOnEndDrag);
  p.Property("OnEnter", &T::GetOnEnter, &T::SetOnEnter);
  p.Property("OnExit", &T::GetOnExit, &T::SetOnExit);
  p.Property("OnHide", &T::GetOnHide, &T::SetOnHide);
  p.Property("OnMouseDown", &T::GetOnMouseDown, &T::SetOnMouseDown);
  p.Property("OnMouseMove", &T::GetOnMouseMove, &T::SetOnMouseMove);
  p.Property("OnMouseUp", &T::GetOnMouseUp, &T::SetOnMouseUp);
  p.Property("OnResize", &T::GetOnResize, &T::SetOnResize);
  p.Property("OnShow", &T::GetOnShow, &T::SetOnShow);
  p.Property("OnStartDrag", &T::GetOnStartDrag, &T::SetOnStartDrag);
}
