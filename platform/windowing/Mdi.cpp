// MDI: the "MDICLIENT" window class and what it keeps for its children (the active child, where
// maximized and minimized children go back to, the frame's own title), activating, maximizing,
// minimizing and arranging the children, the frame's composed caption, and the default
// procedures of frames and children.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/windowing/WindowInternal.h"

namespace orv::win {

namespace {

// One entry per MDI client window, made at WM_NCCREATE and erased at WM_NCDESTROY. Children are
// kept as handles, not pointers, because a message handler may destroy a child in the middle of an
// operation; FromHandle then tells whether it is still there.
struct TMdiClientState {
  HWND Active = nullptr;
  HMENU FrameMenu = nullptr;
  HMENU WindowMenu = nullptr;
  UINT FirstChildId = 0;
  AnsiString FrameTitle;         // the frame's own title, without the maximized child's
  std::map<HWND, TRect> Normal;  // where a maximized or minimized child goes back to
};

// References to the elements of an unordered_map survive rehashing, so a TMdiClientState* stays
// good while other clients come and go. It ends only when its own client's entry is erased.
std::unordered_map<HWND, TMdiClientState>& MdiClients() {
  static std::unordered_map<HWND, TMdiClientState> clients;
  return clients;
}

// Gives nullptr for a window without an entry, which includes a client past its WM_NCDESTROY. Code
// that sends messages calls this again afterwards and compares the result with the pointer it
// held.
TMdiClientState* MdiStateOf(const TWnd* client) {
  if (!client) return nullptr;
  auto it = MdiClients().find(client->Handle);
  return it == MdiClients().end() ? nullptr : &it->second;
}

// The WS_MAXIMIZE style bit is itself the maximized state, while the minimized state is the
// separate Minimized flag. Maximize, Restore and Minimize change both together, so that a child is
// not left with both set.
bool IsZoomedChild(const TWnd* c) { return (c->Style & WS_MAXIMIZE) != 0; }

// The client's MDI children in z-order, front first.
std::vector<HWND> MdiChildrenOf(const TWnd* client, bool visibleOnly) {
  // Handles are returned so that callers can move or message one child after another and look each
  // up again, since such a step may destroy others in the list.
  std::vector<HWND> list;
  for (TWnd* c : client->Children)
    if (IsMdiChild(c) && !c->Destroying && (!visibleOnly || (c->Style & WS_VISIBLE))) list.push_back(c->Handle);
  return list;
}

// The frame shows "Frame - [Child]" while the active child is maximized.
void UpdateFrameTitle(TWnd* client) {
  TMdiClientState* st = MdiStateOf(client);
  TWnd* frame = client->Parent;
  if (!st || !frame || frame == Desktop() || frame->Destroyed) return;
  AnsiString text = st->FrameTitle;
  TWnd* active = FromHandle(st->Active);
  if (active && IsZoomedChild(active)) text += " - [" + active->Text + "]";
  // Goes straight to DefWindowProc because DefFrameProc takes WM_SETTEXT as a new title of the
  // frame's own. Sent that way, "Editor - [a.txt]" would be stored as FrameTitle and the next
  // update would show "Editor - [a.txt] - [a.txt]".
  if (frame->Text != text) DefWindowProc(frame->Handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Records the rectangle only from the normal state, so it must run before the caller changes the
// flags. A maximized child that is then minimized keeps the entry from before it was maximized,
// not the maximized rectangle.
void KeepNormal(TMdiClientState& st, const TWnd* c) {
  if (!IsZoomedChild(c) && !c->Minimized) st.Normal[c->Handle] = c->Rect;
}

// Moves a child whose state changed and tells it its new size kind, also when the size stayed.
void PlaceChild(TWnd* c, const TRect& r, WPARAM kind) {
  // The callers set WS_MAXIMIZE and Minimized before they come here, so handlers that run during
  // the move already see the new state.
  HWND h = c->Handle;
  const TRect oldClient = c->Client;
  const TRect oldRect = c->Rect;
  SetWindowPos(h, nullptr, r.Left, r.Top, r.Width(), r.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // Handlers run by the move may have destroyed the child, so it is looked up again. WM_SIZE is
  // sent here only when neither the window nor its client area changed size; otherwise the size
  // message is left to SetWindowPos.
  TWnd* w = FromHandle(h);
  if (!w) return;
  if (w->Rect.Width() == oldRect.Width() && w->Rect.Height() == oldRect.Height() &&
      w->Client.Width() == oldClient.Width() && w->Client.Height() == oldClient.Height())
    Send(w, WM_SIZE, kind, MAKELPARAM(w->Client.Width(), w->Client.Height()));
}

// A maximized child: its client area is the MDI client's, its frame lies outside.
TRect MaximizedRect(const TWnd* client, const TWnd* c) {
  // Starts from the wanted client area and grows it by the frame. For an 800 x 600 client, a
  // 4-pixel border and a 20-pixel caption the result is {-4, -24, 804, 604}: the caption lies
  // above the visible area. The scroll bar styles are masked out so that only frame and caption
  // count.
  RECT r{0, 0, client->Client.Width(), client->Client.Height()};
  AdjustWindowRectEx(&r, c->Style & ~(WS_HSCROLL | WS_VSCROLL), FALSE, c->ExStyle);
  return r;
}

// A minimized child is a caption strip this wide, as tall as its frame and caption.
constexpr int kMinimizedWidth = 160;

// Adjusting an empty rectangle leaves just the frame: with a 4-pixel border and a 20-pixel caption
// Top is -24 and Bottom 4, so the strip is 28 high. WS_MAXIMIZE is masked out to get the same
// height whatever state the child comes from.
TSize MinimizedSize(const TWnd* c) {
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, c->Style & ~(WS_HSCROLL | WS_VSCROLL | WS_MAXIMIZE), FALSE, c->ExStyle);
  return {kMinimizedWidth, r.Bottom - r.Top};
}

// The place of the n-th minimized strip: left to right along the client's bottom, rows upwards.
TRect IconSlot(const TWnd* client, TSize size, int n) {
  // In a 500 x 400 client with 160 x 28 strips, three fit in a row; n = 4 is the second strip of
  // the second row, at x = 160, y = 400 - 2 * 28 = 344. The inner max avoids dividing by zero, the
  // outer one keeps one strip per row in a client narrower than a strip.
  const int perRow = std::max(1, client->Client.Width() / std::max(1, size.cx));
  const int x = (n % perRow) * size.cx;
  const int y = client->Client.Height() - (n / perRow + 1) * size.cy;
  return {x, y, x + size.cx, y + size.cy};
}

// Closes the gaps between the shown minimized strips by giving them consecutive slots.
void ArrangeIcons(TWnd* client) {
  std::vector<TWnd*> icons;
  for (HWND h : MdiChildrenOf(client, true))
    if (TWnd* c = FromHandle(h); c && c->Minimized) icons.push_back(c);
  // They keep their order: the bottom row first, left to right.
  std::stable_sort(icons.begin(), icons.end(), [](const TWnd* a, const TWnd* b) {
    // A larger Top is lower on the screen, so the bottom row, which holds the first slots, sorts
    // first.
    return a->Rect.Top != b->Rect.Top ? a->Rect.Top > b->Rect.Top : a->Rect.Left < b->Rect.Left;
  });
  // The sort needs the windows themselves, but moving one strip may destroy another, so the loop
  // below works from handles.
  std::vector<HWND> handles;
  for (TWnd* c : icons) handles.push_back(c->Handle);
  int n = 0;
  for (HWND h : handles)
    if (TWnd* c = FromHandle(h)) {
      // n advances only for strips that still exist, so one that vanished on the way leaves no
      // empty slot.
      const TRect slot = IconSlot(client, MinimizedSize(c), n++);
      if (c->Rect != slot) SetWindowPos(h, nullptr, slot.Left, slot.Top, slot.Width(), slot.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Does nothing for a child that is already maximized. KeepNormal comes before the flags change
// because it judges by them whether the current rectangle is worth keeping.
void Maximize(TWnd* client, TWnd* c) {
  TMdiClientState* st = MdiStateOf(client);
  if (!st || IsZoomedChild(c)) return;
  KeepNormal(*st, c);
  const bool wasMinimized = c->Minimized;
  c->Minimized = false;
  c->Style |= WS_MAXIMIZE;
  PlaceChild(c, MaximizedRect(client, c), SIZE_MAXIMIZED);
  // The child has left its place among the strips, so the remaining ones move up to fill it.
  if (wasMinimized && FromHandle(client->Handle)) ArrangeIcons(client);
}

// Leads back to the normal state from either of the others. A child that was maximized before it
// was minimized returns to its normal rectangle, not to maximized, since Minimize cleared
// WS_MAXIMIZE.
void Restore(TWnd* client, TWnd* c) {
  TMdiClientState* st = MdiStateOf(client);
  if (!st || (!IsZoomedChild(c) && !c->Minimized)) return;
  const bool wasMinimized = c->Minimized;
  c->Minimized = false;
  c->Style &= ~WS_MAXIMIZE;
  TRect r = c->Rect;
  // Without a kept rectangle the child stays where it is. The entry is taken out before
  // PlaceChild, whose messages may change the map or end the client's state.
  if (auto it = st->Normal.find(c->Handle); it != st->Normal.end()) {
    r = it->second;
    st->Normal.erase(it);
  }
  PlaceChild(c, r, SIZE_RESTORED);
  if (wasMinimized && FromHandle(client->Handle)) ArrangeIcons(client);
}

// The normal rectangle is kept before the flags change, as in Maximize. The child takes a free
// slot and the other strips stay put, so no ArrangeIcons is needed.
void Minimize(TWnd* client, TWnd* c) {
  TMdiClientState* st = MdiStateOf(client);
  if (!st || c->Minimized) return;
  KeepNormal(*st, c);
  c->Style &= ~WS_MAXIMIZE;
  c->Minimized = true;
  // The first free place along the bottom.
  const TSize size = MinimizedSize(c);
  TRect slot;
  // Tries slots from the first on and takes the one no shown strip occupies exactly: with strips
  // in slots 0 and 2 it picks 1. A strip that was moved off its slot does not block it. The search
  // gives up at slot 1001 and uses that one, so it ends in any case.
  for (int n = 0;; ++n) {
    slot = IconSlot(client, size, n);
    bool taken = false;
    for (TWnd* o : client->Children)
      if (o != c && IsMdiChild(o) && o->Minimized && (o->Style & WS_VISIBLE) && o->Rect == slot) taken = true;
    if (!taken || n > 1000) break;
  }
  PlaceChild(c, slot, SIZE_MINIMIZED);
}

// Makes `child` (nullptr: none) the active child: the one deactivated and the one activated hear
// WM_NCACTIVATE and WM_MDIACTIVATE, the activated one comes to the front, takes the focus when
// the frame is active and hears WM_CHILDACTIVATE. A maximized child hands its state on: the new
// one is maximized and (unless it is going away) the old one restored.
void Activate(TWnd* client, HWND child, bool restoreOld = true) {
  TMdiClientState* st = MdiStateOf(client);
  if (!st) return;
  HWND clientHandle = client->Handle;
  TWnd* n = child ? FromHandle(child) : nullptr;
  // Only an MDI child of this very client can become active; other handles, stale ones included,
  // change nothing.
  if (child && (!n || n->Parent != client || !IsMdiChild(n))) return;
  HWND old = st->Active;
  // This also ends the recursion: WM_CHILDACTIVATE, sent below and by ChildStateChanged, makes
  // DefMDIChildProc call Activate again for the child that is already active.
  if (child == old) return;
  TWnd* o = FromHandle(old);
  const bool maximized = o && IsZoomedChild(o);
  // Set before the first message, so that handlers asking for the active child get the new one and
  // a nested Activate starts from the right state.
  st->Active = child;
  if (o) {
    Send(o, WM_NCACTIVATE, FALSE, 0);
    if (FromHandle(old)) Send(o, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  // The old child's handlers may have destroyed the client or activated yet another child. In the
  // latter case the nested call has done the whole job, and going on would bring the wrong child
  // to the front.
  if (!FromHandle(clientHandle) || st != MdiStateOf(client) || st->Active != child) return;
  if (n && FromHandle(child)) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The new child is maximized before the old one is restored, so the client stays covered in
    // between. A new child without WS_MAXIMIZEBOX keeps its own size, and the old one is then not
    // restored either.
    if (maximized && FromHandle(child) && !IsZoomedChild(n) && (n->Style & WS_MAXIMIZEBOX)) {
      Maximize(client, n);
      if (restoreOld && FromHandle(old) && FromHandle(child)) Restore(client, FromHandle(old));
    }
    TWnd* top = TopLevelOf(client);
    // The child's caption follows the frame: in an inactive frame the new child becomes the active
    // one but is told to look inactive, and the focus is left alone.
    const bool frameActive = top && S().Active == top->Handle;
    if (FromHandle(child)) Send(n, WM_NCACTIVATE, frameActive ? TRUE : FALSE, 0);
    if (FromHandle(child))
      Send(n, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    if (FromHandle(child) && frameActive && st->Active == child) {
      // Focus that is already on the child or on a control inside it stays there; moving it to the
      // child would take it from that control.
      TWnd* focus = FromHandle(S().Focus);
      if (!focus || (focus != n && !IsDescendant(n, focus))) SetFocusInternal(child);
    }
    if (FromHandle(child) && st->Active == child) Send(n, WM_CHILDACTIVATE, 0, 0);
  }
  if (FromHandle(clientHandle)) UpdateFrameTitle(client);
}

// The child that takes over from `leaving`: the front-most other shown child, one that is not
// minimized when there is such.
HWND NextChild(const TWnd* client, const TWnd* leaving) {
  HWND any = nullptr;
  for (HWND h : MdiChildrenOf(client, true)) {
    TWnd* c = FromHandle(h);
    if (!c || c == leaving) continue;
    if (!c->Minimized) return h;
    // The front-most minimized child is remembered as a fallback. When no other child is shown at
    // all the result is nullptr, which makes Activate leave the client without an active child.
    if (!any) any = h;
  }
  return any;
}

// After a change of a child's state the active child hears WM_CHILDACTIVATE, as a window that was
// moved or sized does.
void ChildStateChanged(TWnd* client) {
  // Called once the child has its final state, because the title depends on whether the active
  // child is maximized.
  TMdiClientState* st = MdiStateOf(client);
  if (!st) return;
  UpdateFrameTitle(client);
  if (TWnd* a = FromHandle(st->Active)) Send(a, WM_CHILDACTIVATE, 0, 0);
}

// Makes the child visible without activating it; MdiShowWindow calls Activate itself where the
// command asks for it, after the size state is settled.
void ShowChild(TWnd* c) {
  if (!(c->Style & WS_VISIBLE)) ShowWindowPlain(c->Handle, SW_SHOWNA);
}

// ---- Arranging ----

std::vector<HWND> ArrangedChildren(TWnd* client, bool skipDisabled) {
  // Minimized children are left out because they keep their strips along the bottom. The order
  // stays front first, which Cascade and Tile rely on.
  std::vector<HWND> list;
  for (HWND h : MdiChildrenOf(client, true)) {
    TWnd* c = FromHandle(h);
    if (c && !c->Minimized && !(skipDisabled && (c->Style & WS_DISABLED))) list.push_back(h);
  }
  return list;
}

// Cascading and tiling show every child restored.
void RestoreMaximized(TWnd* client) {
  TMdiClientState* st = MdiStateOf(client);
  if (TWnd* a = st ? FromHandle(st->Active) : nullptr; a && IsZoomedChild(a)) Restore(client, a);
}

// The client's height that minimized strips leave free.
int FreeHeight(TWnd* client) {
  // With two rows of strips at Top 372 and 344 in a client 400 high, 344 remains. ArrangeIcons has
  // to run first: a strip dragged up to Top 50 would otherwise leave only 50.
  int bottom = client->Client.Height();
  for (HWND h : MdiChildrenOf(client, true))
    if (TWnd* c = FromHandle(h); c && c->Minimized) bottom = std::min(bottom, c->Rect.Top);
  return std::max(0, bottom);
}

// The order matters: restoring comes first so that the active child has its normal state, and the
// strips are lined up before FreeHeight measures the room above them.
void Cascade(TWnd* client, bool skipDisabled) {
  RestoreMaximized(client);
  ArrangeIcons(client);
  std::vector<HWND> list = ArrangedChildren(client, skipDisabled);
  if (list.empty()) return;
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  const int w = client->Client.Width(), h = FreeHeight(client);
  const int count = int(list.size());
  // Each child is smaller than the client by the whole staircase, but not below half. With w =
  // 800, a step of 24 and 5 children, cx is 800 - 96 = 704 and the last one ends exactly at the
  // edge. With 30 children 104 would remain, so cx is 400.
  const int cx = std::max(w / 2, w - step * (count - 1));
  const int cy = std::max(h / 2, h - step * (count - 1));
  // The back-most child first, the active one last and furthest in.
  int i = 0;
  for (auto it = list.rbegin(); it != list.rend(); ++it, ++i) {
    int offset = step * i;
    // A child that would stick out goes to the top left corner. Since the offset keeps growing
    // with i, those after it land there too: in an 800 x 800 area with cx = cy = 400 and a step of
    // 24 this starts at i = 17, where 408 + 400 exceeds 800.
    if (offset + cx > w || offset + cy > h) offset = 0;
    SetWindowPos(*it, nullptr, offset, offset, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Horizontal tiling stacks the children in columns of full-width rows, vertical tiling puts them
// side by side in rows; the front-most child takes the first place.
void Tile(TWnd* client, bool vertical, bool skipDisabled) {
  // The strips are arranged before FreeHeight is read, as in Cascade.
  RestoreMaximized(client);
  ArrangeIcons(client);
  std::vector<HWND> list = ArrangedChildren(client, skipDisabled);
  if (list.empty()) return;
  const int count = int(list.size());
  // A line is a row in vertical tiling and a column in horizontal tiling. Five children give
  // floor(2.23) = 2 lines, the first with 2 children and the second with 2 + 1 = 3.
  const int lines = std::max(1, int(std::floor(std::sqrt(double(count)))));
  const int w = client->Client.Width(), h = FreeHeight(client);
  int index = 0;
  for (int line = 0; line < lines; ++line) {
    // The last lines take one more each where the children do not divide evenly.
    const int inLine = count / lines + (line >= lines - count % lines ? 1 : 0);
    for (int k = 0; k < inLine && index < count; ++k, ++index) {
      // Edges are computed from the full extent, not by adding up a rounded width, so neighbours
      // meet and the last one reaches the border: 800 split in three gives 0, 266, 533, 800.
      TRect r = vertical ? TRect{k * w / inLine, line * h / lines, (k + 1) * w / inLine, (line + 1) * h / lines}
                         : TRect{line * w / lines, k * h / inLine, (line + 1) * w / lines, (k + 1) * h / inLine};
      SetWindowPos(list[std::size_t(index)], nullptr, r.Left, r.Top, r.Width(), r.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// WM_MDINEXT: the next child comes to the front and the current one goes to the back, so that
// repeating it visits every child; the previous one is the back-most.
void ActivateNext(TWnd* client, HWND from, bool previous) {
  TMdiClientState* st = MdiStateOf(client);
  if (!st) return;
  if (!from) from = st->Active;
  std::vector<HWND> list = MdiChildrenOf(client, true);
  auto at = std::find(list.begin(), list.end(), from);
  // Needs a second shown child to go to, and `from` must itself be shown. The size check is also
  // what makes list.end() - 2 below valid.
  if (list.size() < 2 || at == list.end()) return;
  if (!previous) {
    HWND next = (at + 1 == list.end()) ? list.front() : *(at + 1);
    Activate(client, next);
    // With A, B, C front first, B is activated and A sent to the back, giving B, C, A, so the next
    // step reaches C. Without the move to the back, A and B would just take turns. It is skipped
    // when handlers activated something else.
    if (FromHandle(from) && st == MdiStateOf(client) && st->Active == next)
      SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    // From A, B, C this activates C and gives C, A, B, so the next step back reaches B. If `from`
    // is itself the back-most child, the one in front of it is taken.
    HWND prev = list.back() == from ? *(list.end() - 2) : list.back();
    Activate(client, prev);
  }
}

// ---- The client's window procedure ----

LRESULT MdiClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWnd* w = FromHandle(window);
  if (!w) return 0;
  // Null until WM_NCCREATE has made the entry, which is why that case makes its own, and null
  // again after WM_NCDESTROY. The cases below allow for that.
  TMdiClientState* st = MdiStateOf(w);
  switch (message) {
    case WM_NCCREATE: {
      w->MdiClient = true;
      TMdiClientState& fresh = MdiClients()[window];
      // The CLIENTCREATESTRUCT is optional; without it there is no window menu and child ids count
      // from 0.
      if (auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam); cs && cs->lpCreateParams) {
        auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        fresh.WindowMenu = ccs->hWindowMenu;
        fresh.FirstChildId = ccs->idFirstChild;
      }
      // The frame may have its title before the client exists, so it is copied here. Later changes
      // arrive through WM_SETTEXT in DefFrameProc.
      if (w->Parent && w->Parent != Desktop()) fresh.FrameTitle = w->Parent->Text;
      return DefWindowProc(window, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      MdiClients().erase(window);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_MDICREATE: {
      auto* mcs = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
      if (!mcs || !st) return 0;
      // Children made this way start out visible, and they get the full caption and sizing frame
      // unless the client has MDIS_ALLCHILDSTYLES, which leaves those styles to the caller.
      DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;
      if (!(w->Style & MDIS_ALLCHILDSTYLES)) style |= WS_OVERLAPPEDWINDOW;
      const int count = int(MdiChildrenOf(w, false).size());
      const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
      if (x == CW_USEDEFAULT) {
        // CW_USEDEFAULT in x decides for y as well, and in cx for cy. With a step of 24 and 3
        // children in an 800 x 600 client the new one goes to 72, 72; with 17 children 408 wraps
        // to x = 8 and y = 108, so it stays in the upper left quarter.
        x = (count * step) % std::max(1, w->Client.Width() / 2);
        y = (count * step) % std::max(1, w->Client.Height() / 2);
      }
      if (cx == CW_USEDEFAULT) {
        cx = w->Client.Width() * 3 / 4;
        cy = w->Client.Height() * 3 / 4;
      }
      const UINT id = st->FirstChildId + UINT(count);
      // The MDICREATESTRUCT goes along as the creation parameter, so the child finds it in
      // lpCreateParams of its CREATESTRUCT.
      HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, window,
                                  reinterpret_cast<HMENU>(std::uintptr_t(id)),
                                  static_cast<HINSTANCE>(mcs->hOwner), const_cast<MDICREATESTRUCT*>(mcs));
      return reinterpret_cast<LRESULT>(child);
    }
    case WM_MDIDESTROY: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (TWnd* c = FromHandle(child); c && c->Parent == w && IsMdiChild(c)) DestroyWindow(child);
      return 0;
    }
    case WM_MDIACTIVATE:
      Activate(w, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIGETACTIVE: {
      TWnd* a = st ? FromHandle(st->Active) : nullptr;
      // The flag is optional output; it is set to FALSE when there is no active child.
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = a && IsZoomedChild(a) ? TRUE : FALSE;
      return reinterpret_cast<LRESULT>(a ? a->Handle : nullptr);
    }
    case WM_MDINEXT:
      ActivateNext(w, reinterpret_cast<HWND>(wParam), lParam != 0);
      return 0;
    case WM_MDIMAXIMIZE:
      if (TWnd* c = FromHandle(reinterpret_cast<HWND>(wParam)); c && c->Parent == w) ShowWindow(c->Handle, SW_MAXIMIZE);
      return 0;
    case WM_MDIRESTORE:
      if (TWnd* c = FromHandle(reinterpret_cast<HWND>(wParam)); c && c->Parent == w) ShowWindow(c->Handle, SW_RESTORE);
      return 0;
    case WM_MDICASCADE:
      Cascade(w, (wParam & MDITILE_SKIPDISABLED) != 0);
      if (FromHandle(window)) ChildStateChanged(w);
      return TRUE;
    case WM_MDITILE:
      // MDITILE_VERTICAL is zero, so vertical tiling is recognised by the missing
      // MDITILE_HORIZONTAL bit.
      Tile(w, (wParam & MDITILE_HORIZONTAL) == 0, (wParam & MDITILE_SKIPDISABLED) != 0);
      if (FromHandle(window)) ChildStateChanged(w);
      return TRUE;
    case WM_MDIICONARRANGE:
      ArrangeIcons(w);
      return 0;
    case WM_MDISETMENU: {
      if (!st) return 0;
      HMENU old = st->FrameMenu;
      // A null handle leaves the menu in question as it was. The result is the former frame menu
      // even if only the window menu was replaced.
      if (wParam) st->FrameMenu = reinterpret_cast<HMENU>(wParam);
      if (lParam) st->WindowMenu = reinterpret_cast<HMENU>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU: return st ? reinterpret_cast<LRESULT>(st->FrameMenu) : 0;
    case WM_SIZE: {
      // A maximized child follows the client's size; minimized strips stay along its bottom.
      if (TWnd* a = st ? FromHandle(st->Active) : nullptr; a && IsZoomedChild(a)) {
        // Maximize would return at once for a child that is already maximized, so the new
        // rectangle is set directly.
        const TRect r = MaximizedRect(w, a);
        SetWindowPos(a->Handle, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (FromHandle(window)) ArrangeIcons(w);
      return 0;
    }
    case WM_SETFOCUS:
      // Passes the focus on to the active child, unless that one is hidden or disabled.
      if (TWnd* a = st ? FromHandle(st->Active) : nullptr; a && ReallyVisible(a) && !(a->Style & WS_DISABLED))
        SetFocusInternal(a->Handle);
      return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

void RegisterMdiClientClass() {
  WNDCLASS wc;
  wc.lpfnWndProc = MdiClientProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A class background may be a system colour index plus one in place of a brush; the one is added
  // so that index 0 differs from no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_APPWORKSPACE + 1));
  wc.lpszClassName = "MDICLIENT";
  RegisterClass(&wc);
}

// Carries out a show command for an MDI child: first visibility, then the size state, then
// activation, and last the title. Returns whether the child was visible before, as ShowWindow
// does.
BOOL MdiShowWindow(TWnd* c, int command) {
  HWND h = c->Handle;
  auto hold = Hold(c);
  TWnd* client = c->Parent;
  HWND clientHandle = client->Handle;
  TMdiClientState* st = MdiStateOf(client);
  const BOOL wasVisible = (c->Style & WS_VISIBLE) ? TRUE : FALSE;
  if (!st) return ShowWindowPlain(h, command);
  // Each step below sends messages that may destroy the child or the client, so this is asked
  // before going on. The client's handle is checked before `client` is used to look up its state.
  auto alive = [&] { return FromHandle(h) && FromHandle(clientHandle) && MdiStateOf(client) == st; };
  switch (command) {
    case SW_HIDE: {
      // Read before hiding, since handlers may change the active child. The activation moves on
      // only if the child was active both before and after.
      const bool wasActive = st->Active == h;
      ShowWindowPlain(h, SW_HIDE);
      if (alive() && wasActive && st->Active == h) Activate(client, NextChild(client, c));
      return wasVisible;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      ShowChild(c);
      if (!alive()) return wasVisible;
      Minimize(client, c);
      if (!alive()) return wasVisible;
      if (command == SW_SHOWMINIMIZED) {
        Activate(client, h);
      } else if (st->Active == h) {
        // The activation passes on to a child that is not minimized, when there is one.
        HWND next = NextChild(client, c);
        // If the other shown children are minimized too, or there are none, the minimized child
        // stays active.
        if (TWnd* n = FromHandle(next); n && !n->Minimized) Activate(client, next);
      } else if (!st->Active) {
        Activate(client, h);
      }
      break;
    }
    case SW_MAXIMIZE:  // also SW_SHOWMAXIMIZED
      ShowChild(c);
      if (!alive()) return wasVisible;
      Maximize(client, c);
      if (alive()) Activate(client, h);
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      ShowChild(c);
      // These commands do not take the activation from another child, but a client without an
      // active child gets this one.
      if (alive() && !st->Active) Activate(client, h);
      break;
    case SW_SHOW:
      ShowChild(c);
      // If the previously active child is maximized, Activate hands that state on, so the shown
      // child may end up maximized as well.
      if (alive()) Activate(client, h);
      break;
    default:  // SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
      ShowChild(c);
      if (!alive()) return wasVisible;
      Restore(client, c);
      if (alive()) Activate(client, h);
      break;
  }
  if (alive()) ChildStateChanged(client);
  return wasVisible;
}

// `style` holds what was asked for at creation. The bits are cleared on the window first because
// Maximize returns at once when WS_MAXIMIZE is set; starting from normal, the creation rectangle
// is kept for a later restore. If both bits were asked for, minimizing wins.
void MdiChildCreated(TWnd* c, DWORD style) {
  c->Style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
  if (!(style & WS_VISIBLE)) return;
  if (style & WS_MINIMIZE)
    MdiShowWindow(c, SW_SHOWMINNOACTIVE);
  else if (style & WS_MAXIMIZE)
    MdiShowWindow(c, SW_SHOWMAXIMIZED);
  else
    MdiShowWindow(c, SW_SHOW);
}

// Has to run while the child still has its parent. Passing false keeps Activate from restoring the
// child that is going away, while its maximized state still passes to the next one.
void MdiChildDestroying(TWnd* c) {
  TWnd* client = c->Parent;
  TMdiClientState* st = MdiStateOf(client);
  if (!st) return;
  st->Normal.erase(c->Handle);
  if (st->Active == c->Handle) Activate(client, NextChild(client, c), false);
}

// `target` may be a control deep inside a child. The walk upwards stops at the innermost MDI
// child, whether or not that one needed activating.
void MdiPressActivate(TWnd* target) {
  for (TWnd* w = target; w && w != Desktop(); w = w->Parent)
    if (IsMdiChild(w)) {
      TMdiClientState* st = MdiStateOf(w->Parent);
      if (st && st->Active != w->Handle) Activate(w->Parent, w->Handle);
      return;
    }
}

}  // namespace orv::win

using namespace orv;
using namespace orv::win;

LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  TWnd* c = FromHandle(client);
  // The MDI handling applies only if `client` really is an MDI client directly inside this frame;
  // otherwise the messages get the plain default treatment.
  TMdiClientState* st = c && c->MdiClient && c->Parent == FromHandle(frame) ? MdiStateOf(c) : nullptr;
  if (st) {
    switch (message) {
      case WM_SETTEXT:
        // The text is stored as the frame's own title and the caption is composed from it, so
        // DefWindowProc must not get the message: it would show the text without the maximized
        // child's name.
        st->FrameTitle = lParam ? reinterpret_cast<const char*>(lParam) : "";
        UpdateFrameTitle(c);
        return TRUE;
      case WM_NCACTIVATE: {
        const LRESULT result = DefWindowProc(frame, message, wParam, lParam);
        // The active child's caption shows active while its frame is.
        if (TWnd* a = FromHandle(st->Active)) Send(a, WM_NCACTIVATE, wParam, 0);
        return result;
      }
      case WM_SETFOCUS:
        // First half of the way the focus takes: the client's WM_SETFOCUS hands it on to the
        // active child.
        if (ReallyVisible(c)) {
          SetFocus(client);
          return 0;
        }
        break;
      default: break;
    }
  }
  return DefWindowProc(frame, message, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWnd* w = FromHandle(window);
  if (!w || !IsMdiChild(w)) return DefWindowProc(window, message, wParam, lParam);
  TWnd* client = w->Parent;
  switch (message) {
    case WM_NCLBUTTONDOWN:
      // The press just activates the top-level window; the button acts on release. Returning 0
      // keeps the press from the default procedure.
      if (wParam == WPARAM(HTMINBUTTON) || wParam == WPARAM(HTMAXBUTTON)) {
        TWnd* top = TopLevelOf(w);
        if (top->Handle != S().Active) ActivateInternal(top->Handle, WA_CLICKACTIVE);
        return 0;
      }
      break;
    case WM_NCLBUTTONUP:
      if (wParam == WPARAM(HTMINBUTTON)) {
        // On a minimized child the same button restores. The command goes out as WM_SYSCOMMAND, so
        // the child's own procedure can handle it before it comes back here.
        if (w->Style & WS_MINIMIZEBOX) Send(w, WM_SYSCOMMAND, w->Minimized ? SC_RESTORE : SC_MINIMIZE, lParam);
        return 0;
      }
      if (wParam == WPARAM(HTMAXBUTTON)) {
        if (w->Style & WS_MAXIMIZEBOX) Send(w, WM_SYSCOMMAND, IsZoomedChild(w) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      // A double click on the caption maximizes, or puts a maximized or minimized child back.
      if (wParam == WPARAM(HTCAPTION)) {
        if (IsZoomedChild(w) || w->Minimized)
          Send(w, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (w->Style & WS_MAXIMIZEBOX)
          Send(w, WM_SYSCOMMAND, SC_MAXIMIZE, lParam);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // The low four bits of the command are used by the system and must be masked before
      // comparing: 0xF012, for example, counts as 0xF010.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        case SC_CLOSE: Send(w, WM_CLOSE, 0, 0); return 0;
        case SC_NEXTWINDOW: Send(client, WM_MDINEXT, reinterpret_cast<WPARAM>(window), 0); return 0;
        case SC_PREVWINDOW: Send(client, WM_MDINEXT, reinterpret_cast<WPARAM>(window), 1); return 0;
        default: break;
      }
      break;
    case WM_CHILDACTIVATE:
      Activate(client, window);
      return 0;
    case WM_SETFOCUS:
      // Focus that reaches an inactive child, say through SetFocus, activates it too. The check
      // after it is needed because activation handlers may destroy the window.
      if (TMdiClientState* st = MdiStateOf(client); st && st->Active != window) Activate(client, window);
      if (!FromHandle(window)) return 0;
      break;
    case WM_SETTEXT: {
      // The default procedure stores the new text first, as UpdateFrameTitle reads the child's
      // Text to compose the frame's caption.
      const LRESULT result = DefWindowProc(window, message, wParam, lParam);
      if (FromHandle(window) && FromHandle(client->Handle)) UpdateFrameTitle(client);
      return result;
    }
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
      if (!mmi) return 0;
      const TRect r = MaximizedRect(client, w);
      // The size includes the frame that lies outside the client: for an 800 x 600 client, a
      // 4-pixel border and a 20-pixel caption it is 808 x 628 at -4, -24.
      mmi->ptMaxSize = {r.Width(), r.Height()};
      mmi->ptMaxPosition = {r.Left, r.Top};
      return 0;
    }
    default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Returns TRUE when the key was used up, in which case the message loop should not translate or
// dispatch the message.
BOOL TranslateMDISysAccel(HWND client, const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  TWnd* c = FromHandle(client);
  TMdiClientState* st = c && c->MdiClient ? MdiStateOf(c) : nullptr;
  TWnd* active = st ? FromHandle(st->Active) : nullptr;
  if (!active || (active->Style & WS_DISABLED)) return FALSE;
  // GetKeyState is negative while a key is down, so this asks for Ctrl held and Alt not held.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  if (msg->wParam == WPARAM(VK_F4)) {
    Send(active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (msg->wParam == WPARAM(VK_F6)) {
    // The command reaches ActivateNext by way of DefMDIChildProc and WM_MDINEXT; holding Shift
    // turns the direction round.
    Send(active, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return TRUE;
  }
  return FALSE;
}
