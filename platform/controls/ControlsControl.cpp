// TControl: bounds, alignment, anchors, constraints, visibility, colour and font with their
// parent links, caption, mouse, dragging, docking and actions.
#include "platform/controls/Controls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/ControlProperties.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/User.h"

using namespace orv::controls_internal;

namespace {

// The mouse point of a message, or the cursor's point for controls too large for the message's
// 16-bit coordinates.
TPoint MousePoint(TControl* control, const TMessage& m) {
  // A signed 16-bit coordinate ends at 32767, so points further into a very large control cannot
  // be read from the message. The cursor's point is where the mouse is now, which may differ a
  // little from where it was when the message was made.
  if (control->GetWidth() > 32768 || control->GetHeight() > 32768) {
    POINT p;
    GetCursorPos(&p);
    return control->ScreenToClient(p);
  }
  return MessagePos(m);
}

}  // namespace

// ---- TControl ---------------------------------------------------------------------------------

TControl::TControl(TComponent* owner)
    : TComponent(owner), FFont(new TFont), FConstraints(new TSizeConstraints(this)) {
  // Perform sends its messages through this delegate, so replacing it lets other code see them
  // before WndProc does. The font and constraints exist before their change handlers are attached,
  // so creating them does not run FontChanged or ConstraintsChanged on a half-built control.
  FWindowProc = TWndMethod(this, &TControl::WndProc);
  FFont->SetOnChange(TNotifyEvent(this, &TControl::FontChanged));
  FFontHeight = FFont->GetHeight();
  FConstraints->SetOnChange(TNotifyEvent(this, &TControl::ConstraintsChanged));
}

// The constraints and the font last until here because BeforeDestruction still detaches the
// control from its site and parent, and code run by those steps may read them.
TControl::~TControl() {
  orv::Free(FActionLink);
  FConstraints->Free();
  FFont->Free();
}

// Cuts the control out of the shared state that points at it: the capture, the global drag, its
// dock site and its parent. This runs before the destructor, while virtual calls still reach the
// derived class.
void TControl::BeforeDestruction() {
  Destroying();
  if (Application) Application->ControlDestroyed(this);
  if (gCaptureControl == this) SetCaptureControl(nullptr);
  // The drag is dropped without going through EndDrag, so neither DragCanceled nor Finished is
  // called for it. The image is ended first because the drag object that supplied it may be freed
  // on the next line.
  if (gDrag.Control == this) {
    if (gDrag.Images) gDrag.Images->EndDrag();
    if (gDrag.OwnObject) orv::Free(gDrag.Object);
    gDrag = TDragProgress{};
  }
  // A target that goes while the drag goes on (a grid's tab strip made again when a resting drag
  // opened its tab) is no target any more: the next move or the drop must not reach it.
  if (gDrag.Object && gDrag.Object->GetDragTarget() == this) gDrag.Object->SetDragTarget(nullptr);
  // FHostDockSite is cleared first, so code run by DoRemoveDockClient already finds the control
  // undocked and cannot start the same removal again.
  if (TWinControl* host = FHostDockSite) {
    FHostDockSite = nullptr;
    host->FDockClients->Remove(this);
    host->DoRemoveDockClient(this);
  }
  SetParent(nullptr);
  FreeAndNil(FActionLink);
  inherited::BeforeDestruction();
}

// Runs a message through FWindowProc at once, without a queue. The dispatch depth is raised for
// the whole call, so a handler that frees this control only marks it, and the object lasts until
// the outermost message returns.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  if (!FWindowProc) return m.Result;
  EnterDispatch();
  try {
    FWindowProc(m);
  } catch (...) {
    LeaveDispatch();
    throw;
  }
  // This call may free the control. After it only the local m is read, never a member.
  LeaveDispatch();
  return m.Result;
}

// Returns true when the caller must not destroy the control now, and false when it may go ahead.
// For example, a handler frees its own button at depth 1: the free is noted and true comes back.
// When LeaveDispatch brings the depth to 0 it calls Free again, and this time the answer is false.
bool TControl::DeferFree() {
  // A second Free while the first one tears the control down changes nothing.
  if (FFreeing) return true;
  if (FDispatchDepth == 0) {
    FFreeing = true;
    return false;
  }
  if (FFreeDeferred) return true;
  FFreeDeferred = true;
  // Gone for everyone else now: no owner frees it again, no parent lists or paints it, and it
  // reads as destroying to the code still running on it.
  Destroying();
  // The depth is at least 1 here, so the enter and leave pair inside SetParent cannot bring it to
  // 0 and free the control in the middle of this method.
  if (GetOwner()) GetOwner()->RemoveComponent(this);
  SetParent(nullptr);
  return true;
}

// Only the outermost message carries out a waiting free. The FFreeing test matters during
// destruction itself: SetParent(nullptr) in BeforeDestruction enters and leaves once more, and
// would otherwise start a second Free at depth 0.
void TControl::LeaveDispatch() {
  if (--FDispatchDepth == 0 && FFreeDeferred && !FFreeing) Free();
}

// First look at each message. Mouse messages may be rewritten, turned into a drag or swallowed by
// a running one; what is left goes to Dispatch, and a dock site hears of caption and visibility
// changes afterwards.
void TControl::WndProc(TMessage& message) {
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
    // Controls without csDoubleClicks get a second press as a plain press. The three buttons have
    // the same distance between their down and double-click codes, so the left button's difference
    // serves for all of them.
    if (!FControlStyle.Contains(csDoubleClicks)) {
      switch (message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
        default: break;
      }
    }
    switch (message.Msg) {
      case WM_MOUSEMOVE:
        if (Application) Application->HintMouseMessage(this, message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // The press only arms the drag and is not dispatched, so WMLButtonDown does not run for
        // it. The drag becomes active in the mouse move branch below, once the threshold is
        // reached.
        if (FDragMode == dmAutomatic && !GetComponentState().Contains(csDesigning)) {
          BeginDrag(false);
          return;
        }
        FControlState.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP: FControlState.Exclude(csLButtonDown); break;
      default: break;
    }
    // A drag started by this control follows the mouse.
    if (gDrag.Control == this || (gDrag.Control && GetCaptureControl() == this)) {
      // Drag positions are kept in screen coordinates, as gDrag.Start comes from GetCursorPos, so
      // the message's client point is converted before it is compared.
      POINT p = ClientToScreen(MessagePos(message));
      if (message.Msg == WM_MOUSEMOVE) {
        // Reaching the threshold on either axis is enough. With a threshold of 5 and a start at
        // (100, 100), a move to (104, 96) does nothing yet, while (105, 100) starts the drag. A
        // threshold of 0 is met by the first move.
        if (!gDrag.Active && (std::abs(p.X - gDrag.Start.X) >= gDrag.Threshold ||
                              std::abs(p.Y - gDrag.Start.Y) >= gDrag.Threshold)) {
          gDrag.Active = true;
          TDragObject* object = nullptr;
          if (gDrag.Control->GetDragKind() == dkDock) {
            // A dock drag carries the control itself, first at its own place.
            TDragDockObject* dock = nullptr;
            gDrag.Control->DoStartDock(dock);
            // The start handler may call EndDrag or destroy the control, and both reset gDrag as a
            // whole. Going on would use a null control and put a drag object into a drag that no
            // longer exists.
            if (!gDrag.Control) return;  // the start was cancelled
            if (!dock) {
              dock = new TDragDockObject(gDrag.Control);
              // OwnObject marks an object made here, which EndDrag or BeforeDestruction must free.
              // An object supplied by the start handler is not freed by this code.
              gDrag.OwnObject = true;
            }
            dock->SetDockRect(ControlScreenRect(gDrag.Control));
            object = dock;
          } else {
            gDrag.Control->DoStartDrag(object);
            if (!gDrag.Control) return;  // the start was cancelled
          }
          // Only an ordinary drag can arrive here without an object, since the dock branch has
          // always made or received one.
          if (!object) {
            object = new TDragControlObject(gDrag.Control);
            gDrag.OwnObject = true;
          }
          gDrag.Object = object;
          // The list is remembered only if its BeginDrag succeeded, so a later EndDrag on
          // gDrag.Images always matches a started image.
          if (TDragImageList* images = object->GetDragImages())
            if (images->GetCount() > 0 && images->BeginDrag(nullptr, p.X, p.Y)) {
              gDrag.Images = images;
              images->HideDragImage();
            }
        }
        // The move that crosses the threshold goes straight on to DragTo, so a target under the
        // mouse is found without waiting for another move. Moves below the threshold are swallowed
        // as well.
        if (gDrag.Active) DragTo(p);
        return;
      }
      if (message.Msg == WM_LBUTTONUP) {
        // A dock drag let go away from every site floats its control.
        const bool floats = gDrag.Active && gDrag.Object && gDrag.Object->InheritsFrom(TDragDockObject::StaticClass()) &&
                            !gDrag.Object->GetDragTarget();
        // A drag that never became active ends here as a cancel. An active one drops if its target
        // accepted it, or if it is a dock drag with no target at all. The release is not
        // dispatched, so it is EndDrag that gives up the capture.
        gDrag.Control->EndDrag(gDrag.Active && (gDrag.Accepted || floats));
        return;
      }
    }
  }
  // A docked client tells its site of a new caption or visibility (the site is read first: other
  // messages may free the control, closing a form for one).
  TWinControl* host = message.Msg == WM_SETTEXT || message.Msg == CM_VISIBLECHANGED ? FHostDockSite : nullptr;
  Dispatch(message);
  if (host) {
    // The record lives on this stack frame, so the site may read it only during the call. It is
    // filled after Dispatch and carries any changes the handlers made to the message.
    TDockNotifyRec rec{message.Msg, message.WParam, message.LParam};
    host->Perform(CM_DOCKNOTIFICATION, WPARAM(this), reinterpret_cast<LPARAM>(&rec));
  }
}

// Routes a message to its handler, and anything not listed to DefaultHandler. Right and middle
// double clicks share the press handlers, which look at message.Msg again to tell the two apart.
void TControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(message); return;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(message); return;
    case WM_LBUTTONUP: WMLButtonUp(message); return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: WMRButtonDown(message); return;
    case WM_RBUTTONUP: WMRButtonUp(message); return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: WMMButtonDown(message); return;
    case WM_MBUTTONUP: WMMButtonUp(message); return;
    case WM_MOUSEMOVE: WMMouseMove(message); return;
    case WM_MOUSEWHEEL: WMMouseWheel(message); return;
    case WM_CONTEXTMENU: WMContextMenu(message); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(message); return;
    case WM_CANCELMODE:
      // The capture is released first, so EndDrag finds it already gone and does not release it a
      // second time.
      if (GetCaptureControl() == this) SetCaptureControl(nullptr);
      if (gDrag.Control == this) EndDrag(false);
      DefaultHandler(message);
      return;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED: Invalidate(); return;
    // FVisible already holds the new value here. True is passed for visibility so that the area of
    // a control just hidden is repainted too, and erasing is skipped only for an opaque control
    // that is now shown.
    case CM_VISIBLECHANGED: InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(message); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(message); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(message); return;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(message); return;
    case CM_HITTEST: message.Result = HTCLIENT; return;
    case CM_MOUSEENTER: CMMouseEnter(message); return;
    case CM_MOUSELEAVE: CMMouseLeave(message); return;
    default: DefaultHandler(message); return;
  }
}

// Keeps the text of a control in FText and answers the standard text messages from it, so GetText
// and SetText work without a window. Other messages leave Result as it was.
void TControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(message.LParam);
      const Integer max = Integer(message.WParam);
      if (!out || max <= 0) {
        message.Result = 0;
        return;
      }
      // WParam counts the whole buffer including the closing zero. For the text "Hello" and a
      // buffer of 4, min(5, 3) copies "Hel", the zero goes into out[3], and the result is 3.
      const Integer n = std::min<Integer>(Integer(FText.size()), max - 1);
      std::memcpy(out, FText.data(), std::size_t(n));
      out[n] = 0;
      message.Result = n;
      return;
    }
    case WM_GETTEXTLENGTH: message.Result = LRESULT(FText.size()); return;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(message.LParam);
      FText = text ? text : "";
      message.Result = 1;
      return;
    }
    default: return;
  }
}

void TControl::SetParent(TWinControl* value) {
  if (value == FParent) return;
  if (value == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // Leaving the old parent destroys the control's window, whose messages reach a program's
  // handlers: one may free the control or either parent. Those frees wait until the move is done;
  // a control or new parent freed meanwhile is not joined.
  TControl* const held[] = {this, FParent, value};
  // All three are held before anything moves. The array is local, so the leave loop can go on even
  // when its first step, which releases this control, has just freed it.
  for (TControl* c : held)
    if (c) c->EnterDispatch();
  const auto leave = [&held] {
    for (TControl* c : held)
      if (c) c->LeaveDispatch();
  };
  try {
    if (FParent) FParent->RemoveControl(this);
    if (value && !FFreeDeferred && !value->IsFreeDeferred()) {
      value->InsertControl(this);
      // The anchor rules measure against the parent's size, so they are taken again once the
      // control sits in the new parent.
      UpdateAnchorRules();
    }
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// A component that is not a windowed control cannot be a parent, and is ignored without an error.
// The current parent then stays.
void TControl::SetParentComponent(TComponent* value) {
  if (auto* win = dynamic_cast<TWinControl*>(value)) SetParent(win);
}

// The caption follows the name as long as it still equals it. Renaming Button1 to OkButton changes
// a caption "Button1" but leaves "Save" alone. The comparison must come before the rename, and it
// is skipped while loading so that a stored caption is not overwritten.
void TControl::SetName(const AnsiString& newName) {
  const AnsiString old = GetName();
  const bool follow = FControlStyle.Contains(csSetCaption) && !GetComponentState().Contains(csLoading) &&
                      old == GetText() && (!GetOwner() || !GetOwner()->GetComponentState().Contains(csLoading));
  inherited::SetName(newName);
  if (follow) SetText(newName);
}

void TControl::Loaded() {
  inherited::Loaded();
  // Passing true fills in only those properties that loading left at their defaults, so values
  // stored with the control win over those of its action.
  if (FActionLink) ActionChange(FActionLink->GetAction(), true);
  // UpdateAnchorRules and SetAnchors take no measurements while csLoading is set, so the rules are
  // taken here from the loaded bounds.
  UpdateAnchorRules();
}

// Setting the parent links while reading sends no messages, so the control catches up here. Each
// handler checks its own link first, so only properties that still follow the parent change. The
// csReadingState flag is cleared on the failure path too.
void TControl::ReadState(TReader* reader) {
  FControlState.Include(csReadingState);
  try {
    inherited::ReadState(reader);
  } catch (...) {
    FControlState.Exclude(csReadingState);
    throw;
  }
  FControlState.Exclude(csReadingState);
  if (FParent) {
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    if (auto* win = dynamic_cast<TWinControl*>(this)) {
      win->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      win->UpdateControlState();
    }
  }
}

// Clears references to a menu or action that is being destroyed. SetPopupMenu and SetAction
// register for this notice through FreeNotification; without it the pointers would outlive their
// objects.
void TControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FPopupMenu) FPopupMenu = nullptr;
  if (FActionLink && component == FActionLink->GetAction()) SetAction(nullptr);
}

// Turns a requested size into the one the control will take, or returns false and leaves the
// arguments alone. A limit of 0 means no limit. The minimum is applied after the maximum and so
// wins a conflict: a width of 100 with a maximum of 50 and a minimum of 80 becomes 50, then 80.
// Auto-sizing comes last, and its result is not limited again here.
bool TControl::CheckNewSize(Integer& newWidth, Integer& newHeight) {
  Integer w = newWidth, h = newHeight;
  if (!CanResize(w, h)) return false;
  Integer minW = FConstraints->GetMinWidth(), minH = FConstraints->GetMinHeight();
  Integer maxW = FConstraints->GetMaxWidth(), maxH = FConstraints->GetMaxHeight();
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0 && w > maxW) w = maxW;
  if (minW > 0 && w < minW) w = minW;
  if (maxH > 0 && h > maxH) h = maxH;
  if (minH > 0 && h < minH) h = minH;
  if (FAutoSize && !GetComponentState().Contains(csLoading)) {
    Integer aw = w, ah = h;
    if (CanAutoSize(aw, ah)) {
      w = aw;
      h = ah;
    }
  }
  newWidth = w;
  newHeight = h;
  return true;
}

// Without a handler every size is allowed. A handler may veto the resize or change the size in
// place, and its size still passes through the constraints in CheckNewSize.
bool TControl::CanResize(Integer& newWidth, Integer& newHeight) {
  bool result = true;
  if (FOnCanResize) FOnCanResize(this, newWidth, newHeight, result);
  return result;
}

void TControl::ConstrainedResize(Integer& minWidth, Integer& minHeight, Integer& maxWidth,
                                 Integer& maxHeight) {
  // The handler works on copies of the limits, so what it changes counts for this one resize and
  // leaves FConstraints as it is.
  if (FOnConstrainedResize) FOnConstrainedResize(this, minWidth, minHeight, maxWidth, maxHeight);
}

// The single path for moving and sizing. Unchanged bounds return early, so a repeated alignment
// that gives the same result causes no painting, messages or further alignment.
void TControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  if (!CheckNewSize(width, height)) return;
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  // This must come before the fields change, because InvalidateControl works from the current
  // bounds and here the old area has to be repainted. The Invalidate call further down covers the
  // new area.
  InvalidateControl(FVisible, false);
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // A move made from outside becomes the new base for the anchors. Moves made while FAnchorMove is
  // set leave the base alone.
  UpdateAnchorRules();
  Invalidate();
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  RequestAlign();
  if (!GetComponentState().Contains(csLoading)) Resize();
}

TRect TControl::GetClientRect() { return {0, 0, FWidth, FHeight}; }

void TControl::SetClientWidth(Integer value) { SetClientSize({value, GetClientHeight()}); }

void TControl::SetClientHeight(Integer value) { SetClientSize({GetClientWidth(), value}); }

void TControl::SetClientSize(TPoint value) {
  // A window smaller than its frame has an empty client area, which hides the frame's size:
  // measure again once the window is large enough.
  for (int pass = 0; pass < 2; ++pass) {
    // The frame is the difference between outer and client size. A width of 100 with a client
    // width of 92, asked for 120, gives 100 - 92 + 120 = 128. A width of 4 with an empty client
    // gives 124 at first, then 124 - 116 + 120 = 128 in the second pass. Two passes are the limit,
    // so constraints that refuse the size cannot cause an endless loop.
    const TRect client = GetClientRect();
    if (client.Right == value.X && client.Bottom == value.Y) return;
    SetBounds(FLeft, FTop, FWidth - client.Right + value.X, FHeight - client.Bottom + value.Y);
  }
}

// Adds this control's offset to the parent's origin. A control without a parent has no place on
// the screen, so this throws, and so do ClientToScreen and ScreenToClient when they rely on it.
TPoint TControl::GetClientOrigin() {
  if (!FParent) throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
  const TPoint p = FParent->GetClientOrigin();
  return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint point) {
  const TPoint o = GetClientOrigin();
  return {point.X + o.X, point.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint point) {
  const TPoint o = GetClientOrigin();
  return {point.X - o.X, point.Y - o.Y};
}

// Adds up offsets along the parent chain, and a null parent means the direct one. The point (1, 1)
// in a control at (10, 20), on a panel at (5, 5) of the given parent, becomes (16, 26). A parent
// that is not in the chain raises an exception.
TPoint TControl::ClientToParent(TPoint point, TWinControl* parent) {
  if (!parent) parent = FParent;
  TControl* c = this;
  TPoint p = point;
  while (c && c != parent) {
    p.X += c->FLeft;
    p.Y += c->FTop;
    c = c->FParent;
  }
  if (c != parent) throw EInvalidOperation("The control is not a child of that parent");
  return p;
}

void TControl::SetAlign(TAlign value) {
  if (value != FAlign) {
    const TAlign old = FAlign;
    FAlign = value;
    // Anchors follow the alignment.
    static const TAnchors kAnchorAlign[] = {
        {akLeft, akTop},           {akLeft, akTop, akRight},   {akLeft, akRight, akBottom},
        {akLeft, akTop, akBottom}, {akRight, akTop, akBottom}, {akLeft, akTop, akRight, akBottom},
        {akLeft, akTop}};
    // The table is indexed by the alignment itself, so its rows must stay in the order of the
    // TAlign values.
    SetAnchors(kAnchorAlign[value]);
    if (!GetComponentState().Contains(csLoading) && value != alCustom && old != alCustom) {
      // Turning from a top or bottom band to a side (or back) exchanges width and height.
      const bool wasBand = old == alTop || old == alBottom, toSide = value == alLeft || value == alRight;
      // The two flags are equal exactly when the direction changes. Top to left is true and true,
      // left to top is false and false, and both exchange the sizes, so a band of 200 by 30
      // becomes 30 by 200. Top to bottom and left to right differ and keep their size. The
      // exclusions leave out alignments that have no direction.
      if (wasBand == toSide && old != alNone && old != alClient && value != alNone && value != alClient)
        SetBounds(FLeft, FTop, FHeight, FWidth);
      else
        AdjustSize();
    }
  }
  RequestAlign();
}

void TControl::SetAnchors(TAnchors value) {
  if (value == FAnchors) return;
  FAnchors = value;
  if (!GetComponentState().Contains(csLoading)) UpdateAnchorRules();
}

// Records the base from which anchored controls are placed when the parent changes size. Controls
// anchored to left and top only need no base, so theirs is cleared.
void TControl::UpdateAnchorRules() {
  if (FAnchorMove || GetComponentState().Contains(csLoading)) return;
  if (FAnchors == TAnchors{akLeft, akTop}) {
    FOriginalParentSize = {};
    return;
  }
  // What is stored depends on the anchors. For a control at left 100 with a width of 50, both
  // sides store the width 50, the right side alone stores the left edge 100, and without akRight
  // the centre 125 is stored. The vertical rule works the same way.
  if (FAnchors.Contains(akRight))
    FAnchorRules.X = FAnchors.Contains(akLeft) ? FWidth : FLeft;
  else
    FAnchorRules.X = FLeft + FWidth / 2;
  if (FAnchors.Contains(akBottom))
    FAnchorRules.Y = FAnchors.Contains(akTop) ? FHeight : FTop;
  else
    FAnchorRules.Y = FTop + FHeight / 2;
  if (!FParent) return;
  // A form still being read may not have its final size, so the size it was designed at is used.
  // Otherwise the client area is measured if the parent has a window, and its outer size serves if
  // it has none.
  if (FParent->GetComponentState().Contains(csReading)) {
    if (auto* form = dynamic_cast<TCustomForm*>(FParent)) FOriginalParentSize = form->GetDesignSize();
  } else if (FParent->HandleAllocated()) {
    FOriginalParentSize = FParent->GetClientRect().BottomRight();
  } else {
    FOriginalParentSize = {FParent->FWidth, FParent->FHeight};
  }
}

void TControl::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  if (value) AdjustSize();
}

void TControl::AdjustSize() {
  // Setting the same bounds again looks idle, but it sends the size through CheckNewSize, where
  // constraints and auto-sizing may produce a new one.
  if (!GetComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

// FVisible changes before the message goes out, since the handler of CM_VISIBLECHANGED reads it.
// The parent aligns again last, when the new state is in place.
void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  VisibleChanging();
  FVisible = value;
  Perform(CM_VISIBLECHANGED, WPARAM(value), 0);
  RequestAlign();
}

// The parent is asked first to bring the control into view. At design time the control's own
// Visible property is left alone unless csNoDesignVisible is set.
void TControl::Show() {
  if (FParent) FParent->ShowControl(this);
  if (!GetComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible)) SetVisible(true);
}

void TControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Setting a colour directly ends the link to the parent's colour, even when the value is the same.
void TControl::SetColor(TColor value) {
  if (value == FColor) {
    FParentColor = false;
    return;
  }
  FColor = value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  // Taking the parent's value is left to the message handler, which does nothing if the link was
  // just turned off. While reading, ReadState sends the message afterwards. The setters for font,
  // hint and reading direction work the same way.
  if (FParent && !GetComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// A nonzero WParam means that LParam brings the colour; otherwise it is read from the parent.
// SetColor clears FParentColor, so the link has to be set again at the end or the control would
// follow its parent only once.
void TControl::CMParentColorChanged(TMessage& message) {
  if (!FParentColor) return;
  if (message.WParam)
    SetColor(TColor(message.LParam));
  else if (FParent)
    SetColor(FParent->FColor);
  FParentColor = true;
}

// Any change of the font, also one made directly on the font object, ends the link to the parent's
// font.
void TControl::FontChanged(TObject* sender) {
  FParentFont = false;
  if (FFont->GetHeight() != FFontHeight) FFontHeight = FFont->GetHeight();
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
  if (value == FParentFont) return;
  FParentFont = value;
  if (FParent && !GetComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::CMParentFontChanged(TMessage& message) {
  if (!FParentFont) return;
  if (message.WParam)
    SetFont(reinterpret_cast<TFont*>(message.LParam));
  else if (FParent)
    SetFont(FParent->FFont);
  // A font change runs FontChanged, which clears this flag, so it is restored here to keep the
  // control following its parent.
  FParentFont = true;
}

void TControl::SetShowHint(bool value) {
  // Setting the value the control already has still counts while it follows the parent, because it
  // must end that link.
  if (value == FShowHint && !FParentShowHint) return;
  FShowHint = value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value) {
  if (value == FParentShowHint) return;
  FParentShowHint = value;
  if (FParent && !GetComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::CMParentShowHintChanged(TMessage& message) {
  if (!FParentShowHint || !FParent) return;
  // The field is written directly, since SetShowHint would end the link to the parent.
  FShowHint = FParent->FShowHint;
  FParentShowHint = true;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode value) {
  if (value == FBiDiMode) return;
  FBiDiMode = value;
  FParentBiDiMode = false;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool value) {
  if (value == FParentBiDiMode) return;
  FParentBiDiMode = value;
  if (FParent && !GetComponentState().Contains(csReading)) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::CMParentBiDiModeChanged(TMessage& message) {
  if (!FParentBiDiMode || !FParent) return;
  SetBiDiMode(FParent->FBiDiMode);
  // SetBiDiMode clears the link when it changes the mode, so it is set again here.
  FParentBiDiMode = true;
}

void TControl::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

TPopupMenu* TControl::GetPopupMenu() { return FPopupMenu; }

// The notice is moved from the old menu to the new one, so that Notification can clear FPopupMenu
// when the menu is destroyed first.
void TControl::SetPopupMenu(TPopupMenu* value) {
  if (value == FPopupMenu) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = value;
  if (value) value->FreeNotification(this);
}

Integer TControl::GetTextLen() { return Integer(Perform(WM_GETTEXTLENGTH, 0, 0)); }

Integer TControl::GetTextBuf(char* buffer, Integer bufSize) {
  return Integer(Perform(WM_GETTEXT, WPARAM(bufSize), reinterpret_cast<LPARAM>(buffer)));
}

// The text is stored first and CM_TEXTCHANGED follows, so a handler of the second message already
// reads the new text.
void TControl::SetTextBuf(const char* buffer) {
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
  Perform(CM_TEXTCHANGED, 0, 0);
}

// Asks for the length and then for the text, both by message, so a class that keeps its text
// elsewhere can answer. The extra byte is for the closing zero. The second answer decides how much
// is used, as it may be shorter than the length first given.
AnsiString TControl::GetText() {
  const Integer len = GetTextLen();
  if (len <= 0) return AnsiString();
  std::vector<char> buffer(std::size_t(len) + 1, 0);
  const Integer n = GetTextBuf(buffer.data(), len + 1);
  return AnsiString(buffer.data(), std::size_t(std::max(0, n)));
}

void TControl::SetText(const AnsiString& value) {
  if (GetText() != value) SetTextBuf(value.c_str());
}

bool TControl::GetMouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  // Giving up the capture does something only when this control holds it, so a call with false
  // never takes it from another control.
  if (GetMouseCapture() == value) return;
  SetCaptureControl(value ? this : nullptr);
}

bool TControl::IsVisibleInParents() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

// The control is painted within its parent's window, so its bounds are marked there, and nothing
// happens before that window exists. The background is erased only if neither the control nor its
// parent covers it fully.
void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
  if (!isVisible || !FParent || !FParent->HandleAllocated()) return;
  const RECT r = GetBoundsRect();
  InvalidateRect(FParent->GetHandle(), &r, !(isOpaque || FParent->FControlStyle.Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  // An opaque control can be drawn at once, clipped to its own bounds, since nothing behind it
  // shows through. Any other needs its background painted first, so its area is invalidated and
  // the parent is made to paint immediately.
  if (FControlStyle.Contains(csOpaque)) {
    HWND parent = FParent->GetHandle();
    HDC dc = GetDC(parent);
    IntersectClipRect(dc, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    FParent->PaintControls(dc, this);
    ReleaseDC(parent, dc);
  } else {
    Invalidate();
    Update();
  }
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

HDC TControl::GetDeviceContext(HWND& windowHandle) {
  if (!FParent) throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
  HDC dc = FParent->GetDeviceContext(windowHandle);
  // The origin is moved before clipping because IntersectClipRect takes logical coordinates. The
  // caller can then draw from (0, 0) and cannot paint outside the control.
  SetViewportOrgEx(dc, FLeft, FTop, nullptr);
  IntersectClipRect(dc, 0, 0, FWidth, FHeight);
  return dc;
}

void TControl::SetZOrder(bool topMost) {
  if (!FParent || !FParent->FControls) return;
  TList* list = FParent->FControls;
  const Integer i = list->IndexOf(this);
  if (i < 0) return;
  // The last entry in the list is the topmost control. The target is worked out before the
  // removal: with 4 controls it is 3, Delete leaves 3, and inserting at 3 appends.
  const Integer target = topMost ? list->GetCount() - 1 : 0;
  if (i == target) return;
  list->Delete(i);
  list->Insert(target, this);
  InvalidateControl(FVisible, true);
  FParent->Realign();
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

// Scales by m / d, working from the edges and not from the size, so that controls that touch still
// touch after rounding. At 3 / 2, left 5 and width 5 give x = 8 and a right edge of 15, so the
// width is 7, and a neighbour at 10 also lands on 15. Scaling the width alone would give 8 and an
// overlap.
void TControl::ChangeScale(Integer m, Integer d) {
  if (m == d || d == 0) return;
  const Integer x = MulDiv(FLeft, m, d), y = MulDiv(FTop, m, d);
  const Integer w = FControlStyle.Contains(csFixedWidth) ? FWidth : MulDiv(FLeft + FWidth, m, d) - x;
  const Integer h = FControlStyle.Contains(csFixedHeight) ? FHeight : MulDiv(FTop + FHeight, m, d) - y;
  SetBounds(x, y, w, h);
  // A font taken from the parent is left alone, as changing it here would run FontChanged.
  if (!FParentFont) FFont->SetHeight(MulDiv(FFont->GetHeight(), m, d));
}

// ---- Mouse -----

void TControl::SendCancelMode(TControl* sender) {
  for (TControl* c = this; c; c = c->FParent)
    if (auto* form = dynamic_cast<TCustomForm*>(c)) {
      if (form->GetActiveControl() && form->GetActiveControl() != sender)
        form->GetActiveControl()->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
      return;
    }
}

void TControl::DoMouseDown(TMessage& message, TMouseButton button, TShiftState shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  const TPoint p = MousePoint(this, message);
  MouseDown(button, KeysToShiftState(message.WParam) + shift, p.X, p.Y);
}

void TControl::DoMouseUp(TMessage& message, TMouseButton button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  const TPoint p = MousePoint(this, message);
  MouseUp(button, KeysToShiftState(message.WParam), p.X, p.Y);
}

// The press captures the mouse, so its release arrives here even outside the control, and sets
// csClicked, which WMLButtonUp needs to turn the release into a click. Both happen before
// MouseDown runs, so its handler finds the press fully recorded.
void TControl::WMLButtonDown(TMessage& message) {
  SendCancelMode(this);
  DefaultHandler(message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  DoMouseDown(message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& message) {
  SendCancelMode(this);
  DefaultHandler(message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // The csClicked flag is not set here, so the release after a double click does not call Click
  // again. The first press and release already did.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& message) {
  DefaultHandler(message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    // The flag is cleared before Click, so messages handled while the click runs cannot start a
    // second one. A release outside the client area ends the press without a click, and Click
    // comes before MouseUp.
    FControlState.Exclude(csClicked);
    const TPoint p = MessagePos(message);
    const TRect r = GetClientRect();
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) {
      Click();
      // A control the click freed (its Free waits for this message to return) hears no more.
      if (FFreeDeferred) return;
    }
  }
  DoMouseUp(message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& message) {
  SendCancelMode(this);
  DefaultHandler(message);
  DoMouseDown(message, mbRight, message.Msg == WM_RBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState{});
}

void TControl::WMRButtonUp(TMessage& message) {
  DefaultHandler(message);
  DoMouseUp(message, mbRight);
  // A graphic control has no window whose default procedure would ask for its context menu.
  if (!dynamic_cast<TWinControl*>(this) && message.Result == 0) {
    // WM_CONTEXTMENU carries screen coordinates, unlike the button message it follows.
    const TPoint p = ClientToScreen(MessagePos(message));
    Perform(WM_CONTEXTMENU, 0, MAKELPARAM(p.X, p.Y));
  }
}

void TControl::WMMButtonDown(TMessage& message) {
  SendCancelMode(this);
  DefaultHandler(message);
  DoMouseDown(message, mbMiddle, message.Msg == WM_MBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState{});
}

void TControl::WMMButtonUp(TMessage& message) {
  DefaultHandler(message);
  DoMouseUp(message, mbMiddle);
}

void TControl::WMMouseMove(TMessage& message) {
  DefaultHandler(message);
  if (FControlStyle.Contains(csNoStdEvents)) return;
  const TPoint p = MousePoint(this, message);
  MouseMove(KeysToShiftState(message.WParam), p.X, p.Y);
}

void TControl::WMMouseWheel(TMessage& message) {
  // A wheel message gives its position in screen coordinates, and it is passed on to the handlers
  // unchanged.
  const TPoint pos{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  if (DoMouseWheel(KeysToShiftState(GET_KEYSTATE_WPARAM(message.WParam)), GET_WHEEL_DELTA_WPARAM(message.WParam), pos))
    message.Result = 1;
  else
    DefaultHandler(message);
}

// Offers a context menu request to the handler first and then to the popup menu. The point (-1,
// -1) means the keyboard asked: there is no position to test, the handler gets that same pair, and
// the menu opens at the top left of the client area. A mouse request outside the client area gets
// the default handling.
void TControl::WMContextMenu(TMessage& message) {
  if (message.Result != 0) return;
  if (GetComponentState().Contains(csDesigning)) {
    DefaultHandler(message);
    return;
  }
  TPoint pt{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  const bool keyboard = pt.X == -1 && pt.Y == -1;
  TPoint local = pt;
  if (!keyboard) {
    local = ScreenToClient(pt);
    const TRect r = GetClientRect();
    if (local.X < r.Left || local.X >= r.Right || local.Y < r.Top || local.Y >= r.Bottom) {
      DefaultHandler(message);
      return;
    }
  }
  bool handled = false;
  DoContextPopup(local, handled);
  message.Result = handled ? 1 : 0;
  if (handled) return;
  TPopupMenu* menu = GetPopupMenu();
  if (menu && menu->GetAutoPopup()) {
    SendCancelMode(nullptr);
    // The menu may serve several controls, so it is told which one it was opened for.
    menu->SetPopupComponent(this);
    if (keyboard) pt = ClientToScreen({0, 0});
    message.Result = 1;
    menu->Popup(pt.X, pt.Y);
    return;
  }
  if (message.Result == 0) DefaultHandler(message);
}

void TControl::WMWindowPosChanged(TMessage& message) { DefaultHandler(message); }

void TControl::CMMouseEnter(TMessage& message) {
  // The message climbs through all parents, with LParam naming the control that was really
  // entered. Only where LParam is 0 does the event fire, so parents hear of the child without
  // reporting an entry of their own. CMMouseLeave works alike.
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, message.LParam ? message.LParam : reinterpret_cast<LPARAM>(this));
  if (message.LParam == 0 && FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& message) {
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, message.LParam ? message.LParam : reinterpret_cast<LPARAM>(this));
  if (message.LParam == 0 && FOnMouseLeave) FOnMouseLeave(this);
}

// ActionChange copies the action's handler into FOnClick, so the two are usually equal and the
// action link runs. At design time the link is not run, and a handler that is set is called
// directly.
void TControl::Click() {
  // OnClick that differs from the action's handler wins over the action.
  if (FOnClick && FActionLink && FActionLink->GetAction() && !(FOnClick == FActionLink->GetAction()->GetOnExecute()))
    FOnClick(this);
  else if (FActionLink && !GetComponentState().Contains(csDesigning))
    FActionLink->Execute(this);
  else if (FOnClick)
    FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (FOnMouseDown) FOnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (FOnMouseMove) FOnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (FOnMouseUp) FOnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  bool handled = false;
  if (FOnMouseWheel) FOnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  // The direction handlers are asked only if the general one left the turn unhandled. A delta of
  // -120 goes to the down handler and 120 to the up handler.
  if (!handled) handled = wheelDelta < 0 ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  if (FOnMouseWheelDown) FOnMouseWheelDown(this, shift, mousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  if (FOnMouseWheelUp) FOnMouseWheelUp(this, shift, mousePos, handled);
  return handled;
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
  if (FOnContextPopup) FOnContextPopup(this, mousePos, handled);
}

// ---- Dragging -----

void TControl::BeginDrag(bool immediate, Integer threshold) {
  // There is one global drag, so a second cannot start while the first is armed or active. A
  // negative threshold stands for the one set in Mouse.
  if (gDrag.Control) return;
  if (threshold < 0) threshold = Mouse->GetDragThreshold();
  POINT p;
  GetCursorPos(&p);
  gDrag = TDragProgress{};
  gDrag.Control = this;
  gDrag.Start = p;
  gDrag.Threshold = immediate ? 0 : threshold;
  SetMouseCapture(true);
  if (immediate) {
    // An immediate drag does not wait for the mouse. A move is made up at the cursor's present
    // point, and with a threshold of 0 a distance of 0 is enough to make the drag active.
    TMessage move;
    move.Msg = WM_MOUSEMOVE;
    const TPoint local = ScreenToClient(p);
    move.LParam = MAKELPARAM(local.X, local.Y);
    gDrag.Threshold = 0;
    WndProc(move);
  }
}

bool TControl::Dragging() const { return gDrag.Control == this && gDrag.Active; }

void TControl::EndDrag(bool drop) {
  if (gDrag.Control != this) return;
  // The drag is copied and the global one cleared before any handler runs. A handler that calls
  // EndDrag again then finds nothing to end, and one that starts a new drag does not have it wiped
  // out.
  TDragProgress drag = gDrag;
  gDrag = TDragProgress{};
  if (drag.Images) drag.Images->EndDrag();
  if (GetMouseCapture()) SetMouseCapture(false);
  Screen->SetCursor(crDefault);
  if (drag.Active && drag.Object) {
    TControl* target = drag.Object->GetDragTarget();
    const TPoint pos = drag.Object->GetDragPos();
    // When the drag object was made internally, handlers receive the control itself as the source.
    // A drag object supplied by the program is passed on as it is.
    TObject* source = drag.OwnObject ? static_cast<TObject*>(this) : drag.Object;
    // Both this and the cancelled flag record what was asked for. If the current site refuses to
    // let the control go, drop becomes false later, but DragCanceled is not called for that.
    drag.Object->SetCancelling(!drop);
    // A drag that ends without a drop is told to its source before it ends.
    const bool cancelled = !drop;
    TPoint local;
    if (auto* dock = dynamic_cast<TDragDockObject*>(drag.Object)) {
      auto* site = static_cast<TWinControl*>(target);
      if (drop) {
        TWinControl* host = FHostDockSite;
        // The current site may keep the control.
        if (host && host != site && !host->DoUnDock(site, this)) drop = false;
      }
      if (site) local = site->ScreenToClient(pos);
      // Three outcomes remain: docking at the site, floating at the drag's rectangle when there is
      // no site, or telling the site that the drag has left. The value of accept is not used after
      // a leave.
      if (drop && site) {
        site->DockDrop(dock, local.X, local.Y);
      } else if (drop) {
        dock->SetFloating(true);
        Dock(nullptr, dock->GetDockRect());
      } else if (site) {
        bool accept = false;
        site->DockOver(dock, local.X, local.Y, dsDragLeave, accept);
      }
      if (cancelled) DragCanceled();
      drag.Object->Finished(drop ? site : nullptr, local.X, local.Y, drop);
      if (drag.OwnObject) orv::Free(drag.Object);
      return;
    }
    if (target) {
      local = target->ScreenToClient(pos);
      if (drop) {
        target->DragDrop(source, local.X, local.Y);
      } else {
        bool accept = false;
        target->DragOver(source, local.X, local.Y, dsDragLeave, accept);
      }
    }
    if (cancelled) DragCanceled();
    drag.Object->Finished(drop ? target : nullptr, local.X, local.Y, drop && target);
  }
  if (drag.OwnObject) orv::Free(drag.Object);
}

TCursor TDragObject::GetDragCursor(bool accepted, Integer x, Integer y) { return accepted ? crDrag : crNoDrop; }

// ---- Docking -----

bool TControl::ManualDock(TWinControl* newDockSite, TControl* dropControl, TAlign controlSide) {
  // The current site is asked before anything changes, so a refusal leaves the control where it
  // is.
  if (FHostDockSite && FHostDockSite != newDockSite && !FHostDockSite->DoUnDock(newDockSite, this)) return false;
  // The dock object lives only for this call and gDrag is not involved, so docking from code can
  // use the same DockDrop path as the mouse.
  TDragDockObject dock(this);
  if (!newDockSite) {
    dock.SetDockRect(ControlScreenRect(this));
    dock.SetFloating(true);
    Dock(nullptr, dock.GetDockRect());
    return true;
  }
  const TRect client = newDockSite->GetClientRect();
  const TPoint origin = newDockSite->ClientToScreen(TPoint{0, 0});
  // The dock rectangle is the site's whole client area in screen coordinates, the form that
  // DoAddDockClient expects.
  const TRect site = Bounds(origin.X, origin.Y, client.Width(), client.Height());
  dock.SetDockRect(site);
  dock.SetDragTarget(newDockSite);
  newDockSite->DockDrop(&dock, 0, 0);
  return true;
}

// Moves the control to a new site or, for null, makes it float. Outside the call, FHostDockSite
// and the site's FDockClients list agree. Docking at the same site again only places the control
// anew and leaves the list alone.
void TControl::Dock(TWinControl* newDockSite, const TRect& dockRect) {
  TWinControl* old = FHostDockSite;
  if (newDockSite) {
    newDockSite->DoAddDockClient(this, dockRect);
  } else {
    // Floating: a window of its own at the dock rect.
    SetParent(nullptr);
    SetBounds(dockRect.Left, dockRect.Top, dockRect.Width(), dockRect.Height());
  }
  if (old == newDockSite) return;
  FHostDockSite = newDockSite;
  if (newDockSite) {
    if (!newDockSite->FDockClients) newDockSite->FDockClients = new TList;
    newDockSite->FDockClients->Add(this);
  }
  // The old site is told last, when the control already belongs to its new place. Its list exists,
  // because it was made when the control joined.
  if (old) {
    old->FDockClients->Remove(this);
    old->DoRemoveDockClient(this);
  }
}

Integer TWinControl::GetDockClientCount() const { return FDockClients ? FDockClients->GetCount() : 0; }

TControl* TWinControl::GetDockClients(Integer index) const {
  // The list is null until the first client docks, so the index must be below
  // GetDockClientCount().
  return static_cast<TControl*>(FDockClients->Get(index));
}

void TWinControl::DockOver(TDragDockObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  const TRect client = GetClientRect();
  const TPoint origin = ClientToScreen(TPoint{0, 0});
  const TRect site = Bounds(origin.X, origin.Y, client.Width(), client.Height());
  // The whole client area is offered as the dock rectangle before the handler runs, which may then
  // replace it. Without a handler, accept keeps the value the caller gave it.
  source->SetDockRect(site);
  if (FOnDockOver) FOnDockOver(this, source, x, y, state, accept);
}

void TWinControl::DockDrop(TDragDockObject* source, Integer x, Integer y) {
  // The control moves first, so the OnDockDrop handler finds it already docked here.
  source->GetControl()->Dock(this, source->GetDockRect());
  if (FOnDockDrop) FOnDockDrop(this, source, x, y);
}

void TWinControl::GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock) {
  if (FOnGetSiteInfo) FOnGetSiteInfo(this, client, influenceRect, mousePos, canDock);
}

bool TWinControl::DoUnDock(TWinControl* newTarget, TControl* client) {
  bool allow = true;
  if (FOnUnDock) FOnUnDock(this, client, newTarget, allow);
  return allow;
}

// The rectangle comes in screen coordinates. With the client origin at (300, 200), a corner at
// (320, 230) becomes (20, 30). The parent is set first, so that the bounds and anchor rules refer
// to this site.
void TWinControl::DoAddDockClient(TControl* client, const TRect& dockRect) {
  client->SetParent(this);
  const TPoint p = ScreenToClient(TPoint{dockRect.Left, dockRect.Top});
  client->SetBounds(p.X, p.Y, dockRect.Width(), dockRect.Height());
}

void TDragObject::HideDragImage() {
  if (TDragImageList* images = GetDragImages()) images->HideDragImage();
}

void TDragObject::ShowDragImage() {
  if (TDragImageList* images = GetDragImages()) images->ShowDragImage();
}

TDragImageList* TBaseDragControlObject::GetDragImages() { return FControl ? FControl->GetDragImages() : nullptr; }

// The target is passed on only for an accepted drop, so an end handler can tell a refused or
// cancelled drag by its null target. TDragDockObject has its own EndDrag, which raises the docking
// event.
void TBaseDragControlObject::Finished(TObject* target, Integer x, Integer y, bool accepted) {
  EndDrag(accepted ? target : nullptr, x, y);
}

void TBaseDragControlObject::EndDrag(TObject* target, Integer x, Integer y) {
  if (FControl) FControl->DoEndDrag(target, x, y);
}

TCursor TDragControlObject::GetDragCursor(bool accepted, Integer x, Integer y) {
  return accepted && GetControl() ? GetControl()->GetDragCursor() : crNoDrop;
}

// A handler may supply its own drag object. If it leaves the pointer null, WndProc makes a
// TDragControlObject.
void TControl::DoStartDrag(TDragObject*& dragObject) {
  if (FOnStartDrag) FOnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject* target, Integer x, Integer y) {
  if (FOnEndDrag) FOnEndDrag(this, target, x, y);
}

void TControl::DoStartDock(TDragDockObject*& dragObject) {
  if (FOnStartDock) FOnStartDock(this, dragObject);
}

void TControl::DoEndDock(TObject* target, Integer x, Integer y) {
  if (FOnEndDock) FOnEndDock(this, target, x, y);
}

void TDragDockObject::EndDrag(TObject* target, Integer x, Integer y) {
  if (TControl* control = GetControl()) control->DoEndDock(target, x, y);
}

void TControl::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  // Without a handler nothing is accepted. With one, the answer starts as true, so a handler that
  // does nothing accepts and one that objects must clear it.
  accept = false;
  if (FOnDragOver) {
    accept = true;
    FOnDragOver(this, source, x, y, state, accept);
  }
}

void TControl::DragDrop(TObject* source, Integer x, Integer y) {
  if (FOnDragDrop) FOnDragDrop(this, source, x, y);
}

// ---- Actions -----

TBasicAction* TControl::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

TControlActionLinkClass TControl::GetActionLinkClass() { return TControlActionLink::StaticClass(); }

// Null removes the link. Otherwise the link is made once and kept when the action changes, and the
// action's values are copied into the control. While loading, values already read are kept.
void TControl::SetAction(TBasicAction* value) {
  if (!value) {
    FreeAndNil(FActionLink);
    FControlStyle.Exclude(csActionClient);
    return;
  }
  FControlStyle.Include(csActionClient);
  if (!FActionLink) {
    FActionLink = static_cast<TControlActionLink*>(
        GetActionLinkClass()->CreateInstance<TBasicActionLink::TCreateSignature>(static_cast<TObject*>(this)));
    FActionLink->SetOnChange(TNotifyEvent(this, &TControl::DoActionChange));
  }
  FActionLink->SetAction(value);
  ActionChange(value, GetComponentState().Contains(csLoading));
  // A notice from an action set earlier does no harm, since Notification compares the component
  // with the link's current action.
  value->FreeNotification(this);
}

void TControl::DoActionChange(TObject* sender) {
  // A change in the action itself overwrites the control's values, as checkDefaults is false here.
  if (FActionLink && FActionLink->GetAction()) ActionChange(FActionLink->GetAction(), false);
}

// Copies the values of a TCustomAction; other senders are ignored. With checkDefaults set, only
// properties still at their defaults are filled: a control loaded with Enabled false stays
// disabled, while a caption that is empty or equal to the name takes the action's.
void TControl::ActionChange(TObject* sender, bool checkDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(sender);
  if (!a) return;
  if (!checkDefaults || GetCaption().empty() || GetCaption() == GetName()) SetCaption(a->GetCaption());
  if (!checkDefaults || FEnabled) SetEnabled(a->GetEnabled());
  if (!checkDefaults || FHint.empty()) SetHint(a->GetHint());
  if (!checkDefaults || FVisible) SetVisible(a->GetVisible());
  // Click compares against this handler later, so a different one set by the program afterwards
  // takes precedence over the action.
  if (!checkDefaults || !FOnClick) FOnClick = a->GetOnExecute();
  if (!checkDefaults || FHelpContext == 0) FHelpContext = a->GetHelpContext();
}

void TControl::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

// The control publishes its bounds, cursor and hint; every other property is published by the
// concrete classes that show it (ControlProperties.h).
ORV_PUBLISH(TControl) {
  using T = TControl;
  p.Property("Left", &T::GetLeft, &T::SetLeft);
  p.Property("Top", &T::GetTop, &T::SetTop);
  p.Property("Width", &T::GetWidth, &T::SetWidth);
  p.Property("Height", &T::GetHeight, &T::SetHeight);
  p.Property("Cursor", &T::GetCursor, &T::SetCursor).Kind("TCursor").Default(crDefault);
  p.Property("Hint", &T::GetHint, &T::SetHint).Stored(&orv::IsControlHintStored);
  p.Property("HelpContext", &T::GetHelpContext, &T::SetHelpContext).Default(0);
}
