/*
 * Shows a submenu under a caption window during customizing and keeps the two together.
 * ShowSubMenuEditor puts the manager into customizing, makes or reuses the one editor held in
 * gSubMenuEditor, gives it the links and shows it. Activation or a press on the caption then opens
 * the submenu window, which follows the editor's moves and dictates its width. The editor reaches
 * the submenu through FItemLinks, so the submenu has to be hidden before that pointer changes.
 * Closing the window, clearing its links or losing their owner component ends the editor.
 */
#include "components/bars/dxBarPopupMenuEd.h"

#include <algorithm>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxControls.h"
#include "platform/windowing/User.h"

namespace {
// Cleared both in FreeEditor and in FormDestroy, so that it does not outlive the editor whichever
// way that goes.
TdxBarSubMenuEditor* gSubMenuEditor = nullptr;
}  // namespace

TdxBarSubMenuEditor* GetSubMenuEditor() { return gSubMenuEditor; }

TdxBarSubMenuEditor::TdxBarSubMenuEditor(TComponent* owner) : TForm(owner) {
  SetTag(100);
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetClientWidth(196);
  SetClientHeight(4);
  SetCaption(GetLocalizedResourceString(&dxSBAR_SUBMENUEDITORCAPTION));
  SetOnActivate(TNotifyEvent(this, &TdxBarSubMenuEditor::FormActivate));
  SetOnClose(TCloseEvent(this, &TdxBarSubMenuEditor::FormClose));
  SetOnDestroy(TNotifyEvent(this, &TdxBarSubMenuEditor::FormDestroy));
}

void TdxBarSubMenuEditor::SetClientHeight(Integer value) {
  // The window is made with no height and its height stays frozen: measured from such a window
  // the frame reads as nothing, and the caption bar would never get its pixels. The window height
  // is taken from the frame its styles give instead, and set past the freeze.
  const HWND handle = GetHandle();
  // The call below widens this rectangle outwards, so Top turns negative. With a value of 4, a
  // caption and top frame of 26 and a bottom frame of 3, it runs from -26 to 7 and the window
  // becomes 33 high.
  RECT frame{0, 0, 0, std::max<Integer>(value, 0)};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLong(handle, GWL_STYLE)), FALSE, DWORD(GetWindowLong(handle, GWL_EXSTYLE)));
  // The earlier value is put back instead of false, so a nested call does not end the outer one's
  // exemption from the frozen height.
  const Boolean sizing = FSizingClientHeight;
  FSizingClientHeight = true;
  try {
    SetBounds(GetLeft(), GetTop(), GetWidth(), frame.Bottom - frame.Top);
  } catch (...) {
    FSizingClientHeight = sizing;
    throw;
  }
  FSizingClientHeight = sizing;
}

void TdxBarSubMenuEditor::BeforeDestruction() {
  if (FItemLinksOwner) FItemLinksOwner->RemoveFreeNotification(this);
  FItemLinksOwner = nullptr;
  inherited::BeforeDestruction();
}

void TdxBarSubMenuEditor::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // Replaces the inherited styles outright. SetClientHeight reads them back from the window to
  // work out the frame.
  params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU;
  params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  params.WindowClass.style = CS_SAVEBITS | CS_OWNDC;
  // It stays with the customization form.
  if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm())
    if (form->HandleAllocated()) params.WndParent = ::GetParent(form->GetHandle());
}

TCustomdxBarControl* TdxBarSubMenuEditor::GetSubMenuControl() const {
  return FItemLinks ? FItemLinks->GetBarControl() : nullptr;
}

// The old submenu is hidden first, while FItemLinks still leads to it. Null links may delete the
// editor inside FreeEditor, so no member is touched after that call. Passing the current links
// again changes nothing.
void TdxBarSubMenuEditor::SetItemLinks(TdxBarItemLinks* value) {
  if (value == FItemLinks) return;
  HideSubMenu();
  if (FItemLinksOwner) FItemLinksOwner->RemoveFreeNotification(this);
  FItemLinksOwner = nullptr;
  FItemLinks = value;
  if (!value) {
    FreeEditor();
    return;
  }
  FItemLinksOwner = value->GetOwnerComponent();
  if (FItemLinksOwner) FItemLinksOwner->FreeNotification(this);
}

void TdxBarSubMenuEditor::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FItemLinksOwner) {
    // The links go with their owner: forget both before anything reads them.
    FItemLinksOwner = nullptr;
    // With this cleared, GetSubMenuControl returns null, and the HideSubMenu call in FormDestroy
    // no longer reaches into the dead links.
    FItemLinks = nullptr;
    FreeEditor();
  }
}

void TdxBarSubMenuEditor::FreeEditor() {
  // Destruction already under way, or a release already requested, must not start a second one.
  if (GetComponentState().Contains(csDestroying) || FReleased) return;
  // A new editor may be opened before this one is released.
  if (gSubMenuEditor == this) gSubMenuEditor = nullptr;
  if (HandleAllocated()) {
    FReleased = true;
    Release();
  } else {
    Free();
  }
}

void TdxBarSubMenuEditor::DoShow() {
  inherited::DoShow();
  KeepInWorkArea();
}

void TdxBarSubMenuEditor::KeepInWorkArea() {
  const TRect workArea = GetWorkAreaAtPoint(TPoint{GetLeft(), GetTop()});
  SetBounds(std::max(GetLeft(), workArea.Left), std::max(GetTop(), workArea.Top), GetWidth(), GetHeight());
}

// Runs on activation and also directly from a caption press. While an item is dragged, links that
// cannot contain it keep their submenu closed. A submenu already open is reused, and just the
// width is matched again.
void TdxBarSubMenuEditor::FormActivate(TObject* sender) {
  if (!FItemLinks) return;
  TdxBarManager* manager = FItemLinks->GetBarManager();
  if (TdxBarDragInfo* drag = GetActiveBarDrag(); manager && manager->IsDragging() && drag) {
    AnsiString errorText;
    if (!FItemLinks->CanContainItem(drag->GetItem(), errorText)) return;
  }
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(FItemLinks->GetBarControl());
  if (!menu && manager) {
    menu = new TdxBarSubMenuControl(manager);
    menu->SetItemLinks(FItemLinks);
    // Directly under the caption: an editor at top 100 and 26 high puts the submenu at 126.
    // WM_MOVE uses the same sum.
    menu->SetBounds(GetLeft(), GetTop() + GetHeight(), menu->GetWidth(), menu->GetHeight());
    menu->SetOwnerHeight(GetHeight());
    menu->PopupSubMenuControl();
  }
  if (menu) SetWidth(menu->GetWidth());
}

void TdxBarSubMenuEditor::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_GETMINMAXINFO: {
      inherited::Dispatch(message);
      auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
      if (!info) return;
      // As high as its caption and as wide as its submenu: it cannot be sized.
      // Its own client height is set freely: down to no client area at all under the caption.
      if (FSizingClientHeight)
        info->ptMinTrackSize.Y = 0;
      else
        info->ptMaxSize.Y = info->ptMinTrackSize.Y = info->ptMaxTrackSize.Y = GetHeight();
      // Remembered so that the editor keeps its width after the submenu has closed.
      if (TCustomdxBarControl* menu = GetSubMenuControl()) FSubMenuWidth = menu->GetWidth();
      // No submenu was ever shown: no width to keep yet.
      if (FSubMenuWidth > 0) info->ptMaxSize.X = info->ptMinTrackSize.X = info->ptMaxTrackSize.X = FSubMenuWidth;
      return;
    }
    case WM_MOVE:
      inherited::Dispatch(message);
      // The submenu follows the caption.
      if (TCustomdxBarControl* menu = GetSubMenuControl(); menu && menu->HandleAllocated())
        SetWindowPos(menu->GetHandle(), nullptr, GetLeft(), GetTop() + GetHeight(), 0, 0,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
      return;
    case WM_NCLBUTTONDOWN: {
      const WPARAM hit = message.WParam;
      // The inherited handling of a caption press can run a whole move or close before it returns,
      // and the editor may be gone by then.
      orv::TObjectLinkGuard self(this);
      inherited::Dispatch(message);
      if (!self.Alive()) return;
      if (hit == HTCLOSE)
        HideSubMenu();
      else
        FormActivate(this);
      return;
    }
    default: inherited::Dispatch(message);
  }
}

void TdxBarSubMenuEditor::HideSubMenu() {
  if (TCustomdxBarControl* menu = GetSubMenuControl()) menu->HideControl();
}

// Closing destroys the form instead of hiding it, which leads to FormDestroy.
void TdxBarSubMenuEditor::FormClose(TObject* sender, TCloseAction& action) { action = caFree; }

void TdxBarSubMenuEditor::FormDestroy(TObject* sender) {
  HideSubMenu();
  // A newer editor may already hold the pointer, so it is cleared just when it still names this
  // one.
  if (gSubMenuEditor == this) gSubMenuEditor = nullptr;
}

void ShowSubMenuEditor(TdxBarItemLinks* links) {
  TdxBarManager* manager = links ? links->GetBarManager() : nullptr;
  if (!manager) return;
  manager->SetCustomizingMode(true);
  // The mode is asked for again, since the page is wanted only if the manager really is
  // customizing now.
  if (manager->InCustomizingMode())
    if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm()) form->ShowCommandsPage();
  if (!gSubMenuEditor) {
    gSubMenuEditor = new TdxBarSubMenuEditor(nullptr);
    gSubMenuEditor->AfterConstruction();
  }
  TdxBarSubMenuEditor* editor = gSubMenuEditor;
  // Sized before it is shown, because FormActivate places the submenu by the editor's height.
  editor->SetClientHeight(0);
  editor->SetItemLinks(links);
  FlushMouseMessages();
  editor->Show();
}
