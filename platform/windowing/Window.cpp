// The window tree: classes, creation and destruction, window data, parents and owners, z-order,
// position and size, visibility, enabling, coordinate mapping, hit searches, window regions and
// layered windows.
#include <algorithm>
#include <cstring>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Locale.h"
#include "platform/windowing/WindowInternal.h"
#include "platform/windowing/WindowWalk.h"

namespace orv::win {

// ---- Regions ----------------------------------------------------------------------------------

TRegion::TRegion() : FRgn(CreateRectRgn(0, 0, 0, 0)) {}
// Passes the coordinates on unchecked. Union, Intersect and Subtract filter or replace empty
// rectangles before they build a temporary this way.
TRegion::TRegion(const TRect& r) : FRgn(CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom)) {}
// The copy owns a handle of its own, so each destructor deletes a different region. CombineRgn
// writes into an existing region, so an empty one is created first.
TRegion::TRegion(const TRegion& other) : FRgn(CreateRectRgn(0, 0, 0, 0)) {
  CombineRgn(FRgn, other.FRgn, nullptr, RGN_COPY);
}
TRegion& TRegion::operator=(const TRegion& other) {
  if (this != &other) CombineRgn(FRgn, other.FRgn, nullptr, RGN_COPY);
  return *this;
}
TRegion::~TRegion() { DeleteObject(FRgn); }

bool TRegion::IsEmpty() const {
  RECT r;
  return GetRgnBox(FRgn, &r) == NULLREGION;
}
// An empty region gives the all-zero rectangle.
TRect TRegion::Box() const {
  RECT r;
  if (GetRgnBox(FRgn, &r) == NULLREGION) return {};
  return r;
}
void TRegion::Clear() { SetRectRgn(FRgn, 0, 0, 0, 0); }
// A rectangle without area, such as {10, 10, 5, 20}, empties the region instead of reaching
// SetRectRgn with its edges swapped.
void TRegion::SetRect(const TRect& r) {
  if (RectEmpty(r))
    Clear();
  else
    SetRectRgn(FRgn, r.Left, r.Top, r.Right, r.Bottom);
}
// Copies the shape; the caller keeps ownership of `region`. A null handle leaves the present
// contents alone rather than clearing them.
void TRegion::Assign(HRGN region) {
  if (region) CombineRgn(FRgn, region, nullptr, RGN_COPY);
}
void TRegion::Union(const TRect& r) {
  if (RectEmpty(r)) return;
  TRegion o(r);
  CombineRgn(FRgn, FRgn, o.FRgn, RGN_OR);
}
void TRegion::Union(const TRegion& other) { CombineRgn(FRgn, FRgn, other.FRgn, RGN_OR); }
void TRegion::Intersect(const TRect& r) {
  // An empty rectangle cannot be skipped here as it is in Union and Subtract: intersecting with
  // nothing must leave nothing, so it becomes the zero rectangle and the combination still runs.
  TRegion o(RectEmpty(r) ? TRect{} : r);
  CombineRgn(FRgn, FRgn, o.FRgn, RGN_AND);
}
void TRegion::Intersect(const TRegion& other) { CombineRgn(FRgn, FRgn, other.FRgn, RGN_AND); }
void TRegion::Subtract(const TRect& r) {
  if (RectEmpty(r)) return;
  TRegion o(r);
  CombineRgn(FRgn, FRgn, o.FRgn, RGN_DIFF);
}
void TRegion::Subtract(const TRegion& other) { CombineRgn(FRgn, FRgn, other.FRgn, RGN_DIFF); }
void TRegion::Offset(int dx, int dy) {
  if (dx || dy) OffsetRgn(FRgn, dx, dy);
}
bool TRegion::Contains(POINT p) const { return PtInRegion(FRgn, p.X, p.Y) != 0; }

// Zero and negative extents both count as empty, so inverted rectangles need no test of their own.
bool RectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
TRect IntersectRects(const TRect& a, const TRect& b) {
  // {0,0,10,10} and {5,5,20,20} meet in {5,5,10,10}. For {0,0,10,10} and {20,0,30,10} the left
  // edge becomes 20 and the right 10; that inverted result is turned into the zero rectangle
  // below.
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  return RectEmpty(r) ? TRect{} : r;
}
TRect OffsetRectBy(const TRect& r, int dx, int dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
// The right and bottom edges lie outside, so two rectangles that share an edge never both contain
// a point on it.
bool PointIn(const TRect& r, POINT p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// ---- State ------------------------------------------------------------------------------------

namespace {

LRESULT DesktopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// Returns the counter as it was before the step of 4. A freed handle is not put back here, so a
// stale one finds nothing in FromHandle instead of reaching a newer window.
HWND NewHandle() {
  HWND h = reinterpret_cast<HWND>(S().NextHandle);
  S().NextHandle += 4;
  return h;
}

}  // namespace

// Never destroyed: components freed by static destructors at exit still make, measure and
// destroy windows, whenever they started; windows a program leaves at exit stay reachable.
TState& S() {
  static auto* state = new TState;
  return *state;
}

// Builds the settings and the desktop window on first use; a set Desktop pointer marks the work as
// done. The desktop is put together by hand because CreateWindowEx needs a desktop to link new
// windows to. Its class is not entered in Classes here, so this step does not make it available to
// FindClass.
void EnsureInit() {
  TState& s = S();
  if (s.Desktop) return;
  InitSettings(SystemSettings());
  // A locale a scope puts back is announced to every window as the desktop announces a changed one.
  SetLocaleRestoredHandler(&SendLocaleChange);
  auto cls = std::make_shared<TWndClass>();
  cls->Name = "#32769";
  cls->Atom = 32769;
  cls->Info.lpfnWndProc = DesktopProc;
  cls->Info.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BACKGROUND + 1));
  auto desk = std::make_shared<TWnd>();
  desk->Handle = NewHandle();
  desk->Class = cls;
  desk->Proc = DesktopProc;
  desk->Style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  desk->Created = true;
  TRect screen = Backend().ScreenBounds();
  desk->Rect = screen;
  desk->Client = {0, 0, screen.Width(), screen.Height()};
  s.Windows[reinterpret_cast<std::uintptr_t>(desk->Handle)] = desk;
  // Set before the MDI client class is registered: RegisterClass and FindClass call EnsureInit
  // themselves, and such a nested call must return at the guard above instead of building a second
  // desktop.
  s.Desktop = desk.get();
  RegisterMdiClientClass();
}

// The returned pointer does not keep the record alive. A message handler can destroy the window,
// so code that sends a message looks the handle up again before it goes on.
TWnd* FromHandle(HWND window) {
  EnsureInit();
  auto it = S().Windows.find(reinterpret_cast<std::uintptr_t>(window));
  if (it == S().Windows.end() || it->second->Destroyed) return nullptr;
  return it->second.get();
}

// Shares ownership of the record, so that it stays readable after FreeTree takes it out of the
// map. It must be called while `w` is still in the map; after that the answer is null.
std::shared_ptr<TWnd> Hold(TWnd* w) {
  if (!w) return nullptr;
  auto it = S().Windows.find(reinterpret_cast<std::uintptr_t>(w->Handle));
  if (it == S().Windows.end()) return nullptr;
  return it->second;
}

// A child window whose parent is the desktop counts as top-level (it has its own surface and
// place on the screen) but is never activated: the library shows popups that must not take the
// activation that way.
bool TWnd::IsTopLevel() const { return Parent == S().Desktop; }

// ---- Geometry ---------------------------------------------------------------------------------

TPoint WindowOrigin(const TWnd* w) {
  // A top-level window's Rect is in screen coordinates, a child's is relative to its parent's
  // client area, so the sum climbs the tree together with ClientOrigin. With a top-level window at
  // (100, 100), its client area at offset (8, 30) and a child at (10, 5), the child's origin is
  // (118, 135).
  if (!w->Parent || w->Parent == S().Desktop || w->MessageOnly) return {w->Rect.Left, w->Rect.Top};
  TPoint p = ClientOrigin(w->Parent);
  return {p.X + w->Rect.Left, p.Y + w->Rect.Top};
}
// Client is measured from the window's own top left corner, so it is added to the window's origin
// and not to the parent's.
TPoint ClientOrigin(const TWnd* w) {
  if (w == S().Desktop) return {w->Rect.Left, w->Rect.Top};
  TPoint p = WindowOrigin(w);
  return {p.X + w->Client.Left, p.Y + w->Client.Top};
}
TRect ScreenRect(const TWnd* w) {
  TPoint p = WindowOrigin(w);
  return {p.X, p.Y, p.X + w->Rect.Width(), p.Y + w->Rect.Height()};
}
TRect ScreenClientRect(const TWnd* w) {
  TPoint p = ClientOrigin(w);
  return {p.X, p.Y, p.X + w->Client.Width(), p.Y + w->Client.Height()};
}
// Climbs to the window directly below the desktop. A message-only window ends the climb, and the
// desktop and null come back unchanged.
TWnd* TopLevelOf(TWnd* w) {
  while (w && w->Parent && w->Parent != S().Desktop && !w->MessageOnly) w = w->Parent;
  return w;
}
// One hidden or iconic window on the way up hides everything inside it. The walk has to arrive at
// the desktop: running out of parents before that gives false, while the desktop itself counts as
// visible.
bool ReallyVisible(const TWnd* w) {
  for (; w && w != S().Desktop; w = w->Parent)
    if (!(w->Style & WS_VISIBLE) || w->Iconic) return false;
  return w != nullptr;
}
// The search starts at the parent, so a window is not its own descendant. Owners are not followed.
bool IsDescendant(const TWnd* ancestor, const TWnd* w) {
  if (!ancestor || !w) return false;
  for (w = w->Parent; w; w = w->Parent)
    if (w == ancestor) return true;
  return false;
}
// `p` is relative to the window's top left corner, not to its client area. Without a region the
// whole window counts as inside.
bool InWindowRegion(const TWnd* w, POINT p) {
  return !w->Region || PtInRegion(w->Region, p.X, p.Y);
}

}  // namespace orv::win

using namespace orv;
using namespace orv::win;

// ---- Classes ----------------------------------------------------------------------------------

namespace {

// The name may be an atom in place of a string, as IS_INTRESOURCE tells. The map is keyed by name,
// so an atom is looked for entry by entry.
std::shared_ptr<TWndClass> FindClass(const char* name) {
  EnsureInit();
  auto& classes = S().Classes;
  if (IS_INTRESOURCE(name)) {
    ATOM atom = ATOM(reinterpret_cast<std::uintptr_t>(name));
    for (auto& [key, c] : classes)
      if (c->Atom == atom) return c;
    return nullptr;
  }
  // Only ASCII letters are folded, so "MyClass" is found as "myclass" and other bytes stay as they
  // are. RegisterClass must fold its key in the same way, or registered classes would not be
  // found.
  std::string key;
  for (const char* p = name; *p; ++p) key += (*p >= 'A' && *p <= 'Z') ? char(*p - 'A' + 'a') : *p;
  auto it = classes.find(key);
  return it == classes.end() ? nullptr : it->second;
}

// Children runs from the top of the z-order to the bottom: the front element is the topmost. This
// only inserts; it neither sets `w->Parent` nor removes `w` from a list it is already in, so
// callers unlink a moved window first.
void LinkChild(TWnd* parent, TWnd* w, bool top) {
  auto& c = parent->Children;
  if (!top) {
    c.push_back(w);
    return;
  }
  // New windows go on top of their band: topmost windows above all, others below the topmost.
  auto pos = c.begin();
  // With topmost windows T1 and T2 and an ordinary A, the list [T1, T2, A] becomes [T1, T2, w, A]
  // for an ordinary `w` and [w, T1, T2, A] for a topmost one.
  if (!(w->ExStyle & WS_EX_TOPMOST))
    while (pos != c.end() && ((*pos)->ExStyle & WS_EX_TOPMOST)) ++pos;
  c.insert(pos, w);
}

// Leaves `w->Parent` as it was. A window that is not in the list, such as a message-only one, is
// no error.
void UnlinkChild(TWnd* w) {
  if (!w->Parent) return;
  auto& c = w->Parent->Children;
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
}

}  // namespace

// Returns the new atom, or 0 when the name is missing, is an atom itself, or is already taken in
// any mix of upper and lower case.
ATOM RegisterClass(const WNDCLASS* windowClass) {
  EnsureInit();
  if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName))
    return 0;
  std::string key;
  for (const char* p = windowClass->lpszClassName; *p; ++p)
    key += (*p >= 'A' && *p <= 'Z') ? char(*p - 'A' + 'a') : *p;
  if (S().Classes.count(key)) return 0;
  auto c = std::make_shared<TWndClass>();
  c->Name = windowClass->lpszClassName;
  c->Atom = S().NextAtom++;
  c->Info = *windowClass;
  if (windowClass->lpszMenuName && !IS_INTRESOURCE(windowClass->lpszMenuName))
    c->MenuName = windowClass->lpszMenuName;
  // The caller's strings may go away after the call, so the record keeps its own copies and drops
  // the pointers. GetClassInfo points them at the copies again.
  c->Info.lpszClassName = nullptr;
  c->Info.lpszMenuName = nullptr;
  // Rounds the byte count up to whole LONG_PTR slots: with 8-byte slots, 10 bytes give (10 + 7) /
  // 8 = 2. A negative count is taken as 0.
  c->Extra.assign((std::max(0, windowClass->cbClsExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
  S().Classes[key] = c;
  return c->Atom;
}

// Refuses while a live window still uses the class. Records are compared by identity, so it makes
// no difference whether the caller passed a name or an atom.
BOOL UnregisterClass(const char* className, HINSTANCE instance) {
  auto c = FindClass(className);
  if (!c) return FALSE;
  for (auto& [h, w] : S().Windows)
    if (!w->Destroyed && w->Class == c) return FALSE;
  for (auto it = S().Classes.begin(); it != S().Classes.end(); ++it)
    if (it->second == c) {
      S().Classes.erase(it);
      return TRUE;
    }
  return FALSE;
}

// The two strings point into the class record, so they are good only as long as that record lives.
// They are filled in after the copy because the stored Info holds null for both.
BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* windowClass) {
  auto c = FindClass(className);
  if (!c || !windowClass) return FALSE;
  *windowClass = c->Info;
  windowClass->lpszClassName = c->Name.c_str();
  windowClass->lpszMenuName = c->MenuName.empty() ? nullptr : c->MenuName.c_str();
  return TRUE;
}

int GetClassName(HWND window, char* className, int maxCount) {
  TWnd* w = FromHandle(window);
  if (!w || !className || maxCount <= 0) return 0;
  // Leaves room for the terminator: the name "Button" with a `maxCount` of 4 is copied as "But",
  // and the result is 3.
  int n = std::min<int>(int(w->Class->Name.size()), maxCount - 1);
  std::memcpy(className, w->Class->Name.data(), std::size_t(n));
  className[n] = 0;
  return n;
}

// The named constants are negative and select class fields. An index from 0 up is a byte offset
// into the extra memory, so with 8-byte slots offset 8 reads slot 1. An offset past the end gives
// 0.
ULONG_PTR GetClassLongPtr(HWND window, int index) {
  TWnd* w = FromHandle(window);
  if (!w) return 0;
  const WNDCLASS& c = w->Class->Info;
  switch (index) {
    case GCL_STYLE: return c.style;
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.lpfnWndProc);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.hbrBackground);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.hCursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.hIcon);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.hInstance);
    case GCL_CBWNDEXTRA: return ULONG_PTR(c.cbWndExtra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(c.cbClsExtra);
    case GCW_ATOM: return w->Class->Atom;
    default:
      if (index >= 0 && std::size_t(index) / sizeof(LONG_PTR) < w->Class->Extra.size())
        return ULONG_PTR(w->Class->Extra[std::size_t(index) / sizeof(LONG_PTR)]);
      return 0;
  }
}

// The record is shared, so a new background, cursor or icon holds for all windows of the class. A
// new window procedure reaches only windows created later, since CreateWindowEx copies it into the
// window. Indices without a case, such as GCW_ATOM, are refused with 0.
ULONG_PTR SetClassLongPtr(HWND window, int index, LONG_PTR value) {
  TWnd* w = FromHandle(window);
  if (!w) return 0;
  ULONG_PTR old = GetClassLongPtr(window, index);
  WNDCLASS& c = w->Class->Info;
  switch (index) {
    case GCL_STYLE: c.style = UINT(value); break;
    case GCLP_WNDPROC: c.lpfnWndProc = reinterpret_cast<WNDPROC>(value); break;
    case GCLP_HBRBACKGROUND: c.hbrBackground = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.hCursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.hIcon = reinterpret_cast<HICON>(value); break;
    default:
      if (index >= 0 && std::size_t(index) / sizeof(LONG_PTR) < w->Class->Extra.size())
        w->Class->Extra[std::size_t(index) / sizeof(LONG_PTR)] = value;
      else
        return 0;
  }
  return old;
}

// ---- Creation and destruction -----------------------------------------------------------------

namespace {

// Tells the parent, then that window's parent, and so on up. The climb stops after the first
// window that is not a child or has WS_EX_NOPARENTNOTIFY, and before the desktop. The event goes
// into the low word of wParam and the window's id into the high word, so ids are cut to 16 bits.
void SendParentNotify(TWnd* w, UINT event) {
  if (!w->IsChild() || (w->ExStyle & WS_EX_NOPARENTNOTIFY)) return;
  for (TWnd* p = w->Parent; p && p != Desktop(); p = p->Parent) {
    Send(p, WM_PARENTNOTIFY, MAKEWPARAM(int(event), int(w->Id)),
         reinterpret_cast<LPARAM>(w->Handle));
    if (!p->IsChild() || (p->ExStyle & WS_EX_NOPARENTNOTIFY)) break;
  }
}

// The caller must hold the window, because `w` is read after WM_SIZE, whose handler may destroy
// it. WM_MOVE reports the corner of the client area: a Rect.Left of 50 and a Client.Left of 8 give
// 58.
void SendSizeMove(TWnd* w) {
  Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
  if (!FromHandle(w->Handle)) return;
  TPoint p{w->Rect.Left + w->Client.Left, w->Rect.Top + w->Client.Top};
  Send(w, WM_MOVE, 0, MAKELPARAM(p.X, p.Y));
}

// Frees the window and its children: WM_NCDESTROY goes to the children first.
void FreeTree(TWnd* w) {
  // The map entry erased at the end may be the last owner of the record; this reference keeps it
  // readable until the function returns.
  auto hold = Hold(w);
  // Each child's FreeTree takes the child out of `w->Children`, so the loop needs a copy of the
  // list.
  std::vector<TWnd*> kids = w->Children;
  for (TWnd* c : kids) FreeTree(c);
  Send(w, WM_NCDESTROY, 0, 0);
  NotifyDestroyed(w);
  if (w->IsTopLevel()) {
    ScreenChanged();
    Backend().WindowDestroyed(w->Handle);
  }
  // A window it owned can outlive it: the other of two windows that owned each other (its
  // destruction was already under way when this one's began), a message-only window or a window
  // moved into another window, or any window it owned when it goes with a window it was moved
  // into. None keeps a pointer to the freed owner.
  if (w->HasOwned)
    for (auto& entry : S().Windows)
      if (entry.second->Owner == w) entry.second->Owner = nullptr;
  UnlinkChild(w);
  w->Children.clear();
  // SetWindowRgn handed the region to the window, so it is deleted together with it.
  if (w->Region) DeleteObject(w->Region);
  w->Region = nullptr;
  w->Surface.reset();
  // Callers that still hold the record, DestroyWindow among them, learn from this flag that the
  // window is gone.
  w->Destroyed = true;
  S().Windows.erase(reinterpret_cast<std::uintptr_t>(w->Handle));
}

// Sends WM_DESTROY to the window, then to its children, each window once. A handler may destroy
// other windows of the tree: one the walk has reached is only marked destroying (DestroyWindow
// leaves it to this walk), one it has not goes at once and the walk skips it; one destroyed with a
// window further up (a handler destroyed the window this one lives in) hears WM_DESTROY from that
// walk, so this one only goes on to the children still to be told. A handler may also move a child
// out of the tree: the walk passes over it, and it stays a window of its own. The children are held,
// so that no freed record is read.
void SendDestroy(TWnd* w) {
  if (!w->DestroySent) {
    w->Destroying = true;
    w->DestroySent = true;
    Send(w, WM_DESTROY, 0, 0);
  }
  // Listed after WM_DESTROY was handled, so children the handler created are told as well and
  // children it destroyed are not in the list.
  std::vector<std::shared_ptr<TWnd>> kids;
  kids.reserve(w->Children.size());
  for (TWnd* c : w->Children) kids.push_back(Hold(c));
  for (const auto& c : kids)
    if (c && !c->Destroyed && c->Parent == w) SendDestroy(c.get());
}

POINT DefaultPosition() {
  static int n = 0;
  // Cascades new windows in steps of 26 pixels and starts over after ten: the first goes to (40,
  // 40), the second to (66, 66), the tenth to (274, 274) and the eleventh to (40, 40) again.
  int step = (n++ % 10) * 26;
  return {40 + step, 40 + step};
}

}  // namespace

// Messages go out in a fixed order: WM_NCCREATE, the client area calculation, WM_CREATE, WM_SIZE,
// WM_MOVE, then WM_PARENTNOTIFY, and only then is the window shown. A handler may destroy the
// window at any of these points, so the handle is looked up after each step and null is returned
// once it is gone.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
  EnsureInit();
  auto cls = FindClass(className);
  if (!cls) return nullptr;
  bool messageOnly = parent == HWND_MESSAGE;
  TWnd* parentWnd = nullptr;
  if (!messageOnly && parent) {
    parentWnd = FromHandle(parent);
    if (!parentWnd) return nullptr;
  }
  // A child needs a real parent window. This also turns away WS_CHILD combined with HWND_MESSAGE,
  // which leaves `parentWnd` null.
  if ((style & WS_CHILD) && !parentWnd) return nullptr;

  // Held until the function returns, so `w` can be read even after a handler has destroyed the
  // window.
  auto wp = std::make_shared<TWnd>();
  TWnd* w = wp.get();
  w->Handle = NewHandle();
  w->Class = cls;
  w->Proc = cls->Info.lpfnWndProc;
  // The visible bit is held back until the window is built. If it were set now, ShowWindow at the
  // end would take the window for one already shown and skip WM_SHOWWINDOW.
  w->Style = style & ~WS_VISIBLE;
  w->ExStyle = exStyle;
  w->Instance = instance;
  w->MessageOnly = messageOnly;
  if (!(style & (WS_CHILD | WS_POPUP))) w->Style |= WS_CLIPSIBLINGS | WS_CAPTION;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the full mask is compared: a
  // window with only a border has no caption.
  if ((w->Style & WS_CAPTION) == WS_CAPTION || (exStyle & WS_EX_DLGMODALFRAME))
    w->ExStyle |= WS_EX_WINDOWEDGE;
  w->Extra.assign((std::max(0, cls->Info.cbWndExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
  if (style & WS_CHILD) {
    w->Parent = parentWnd;
    // For a child window the menu argument carries its id.
    w->Id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    w->Parent = Desktop();
    // Ownership lies between top-level windows: a popup created with a button as its parent is
    // owned by the window the button sits in. HasOwned marks the owner, so that FreeTree searches
    // all windows for owned ones only where there may be some.
    w->Owner = parentWnd ? TopLevelOf(parentWnd) : nullptr;
    if (w->Owner) w->Owner->HasOwned = true;
  }
  // The default in `x` decides for both coordinates; whatever was passed in `y` is replaced.
  if (x == CW_USEDEFAULT) {
    POINT p = (style & (WS_CHILD | WS_POPUP)) ? POINT{0, 0} : DefaultPosition();
    x = p.X;
    y = p.Y;
  }
  // As with the position, a default width replaces the height too: 600 by 400 for an overlapped
  // window, 0 by 0 for a child or popup.
  if (width == CW_USEDEFAULT) {
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    width = overlapped ? 600 : 0;
    height = overlapped ? 400 : 0;
  }
  width = std::max(0, width);
  height = std::max(0, height);
  w->Rect = {x, y, x + width, y + height};
  // Covers the whole window for now. RecalcClient sets the real client area once WM_NCCREATE has
  // been accepted.
  w->Client = {0, 0, width, height};
  // The window must be in the map before its first message, since handlers call functions that
  // look the handle up.
  S().Windows[reinterpret_cast<std::uintptr_t>(w->Handle)] = wp;
  // A message-only window is not put into any child list, so enumeration, hit searches and z-order
  // changes that go through those lists do not meet it.
  if (!messageOnly) LinkChild(w->Parent, w, true);

  HWND h = w->Handle;
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  // Handlers are given the style as requested, WS_VISIBLE included, although the window's own
  // style does not have that bit yet.
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A window refused here is freed directly and gets WM_NCDESTROY without WM_DESTROY. One refused
  // by WM_CREATE below goes through DestroyWindow and gets both.
  if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (FromHandle(h)) FreeTree(w);
    return nullptr;
  }
  if (!FromHandle(h)) return nullptr;
  RecalcClient(w, nullptr);
  if (!FromHandle(h)) return nullptr;
  if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!FromHandle(h)) return nullptr;
  w->Created = true;
  SendSizeMove(w);
  if (!FromHandle(h)) return nullptr;
  SendParentNotify(w, WM_CREATE);
  if (!FromHandle(h)) return nullptr;
  // An MDI child is not shown by the code below. The requested style is passed along because
  // `w->Style` lacks the visible bit.
  if (IsMdiChild(w)) {
    MdiChildCreated(w, style);
    return FromHandle(h) ? h : nullptr;
  }
  if (style & WS_VISIBLE) {
    // Child windows are shown without activation, and so are windows that rule it out by style.
    bool noActivate = (exStyle & WS_EX_NOACTIVATE) || (style & WS_CHILD);
    ShowWindow(h, noActivate ? SW_SHOWNA : SW_SHOW);
  }
  return FromHandle(h) ? h : nullptr;
}

// Works in stages: owned windows, hiding, the notice to the parents, WM_DESTROY from the top down,
// then freeing from the bottom up. Handlers run in between and may finish the destruction
// themselves, which is why Destroyed is tested after each stage. The desktop cannot be destroyed.
BOOL DestroyWindow(HWND window) {
  TWnd* w = FromHandle(window);
  if (!w || w == Desktop()) return FALSE;
  // A handler that destroys the window once more gets TRUE at once, and the call already under way
  // completes the work.
  if (w->Destroying) return TRUE;
  auto hold = Hold(w);
  // Set before the owned windows go. If two windows own each other, destroying the second comes
  // back to this one and stops at the test above instead of recursing without end.
  w->Destroying = true;
  // Windows this one owns go first.
  std::vector<HWND> owned;
  // Handles are gathered first because each destruction changes the desktop's child list. A handle
  // that has gone by the time its turn comes only makes DestroyWindow return FALSE.
  for (TWnd* t : Desktop()->Children)
    if (t->Owner == w) owned.push_back(t->Handle);
  for (HWND o : owned) DestroyWindow(o);
  if (w->Destroyed) return TRUE;
  // An MDI child hands the activation on before it goes.
  if (IsMdiChild(w)) MdiChildDestroying(w);
  if (w->Destroyed) return TRUE;
  // Hiding while the window is still whole lets SetWindowPos expose what lay behind it.
  if (w->Style & WS_VISIBLE)
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (w->Destroyed) return TRUE;
  // SetWindowPos calls this as well when a visible window becomes hidden; calling it here covers a
  // window that was hidden already.
  WindowHidingOrDying(w);
  SendParentNotify(w, WM_DESTROY);
  if (w->Destroyed) return TRUE;
  // The whole tree hears WM_DESTROY before any record of it is freed here, so a parent's handler
  // can still use its children.
  SendDestroy(w);
  if (!w->Destroyed) FreeTree(w);
  return TRUE;
}

BOOL IsWindow(HWND window) { return window && FromHandle(window) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND window) {
  TWnd* w = FromHandle(window);
  return w && ReallyVisible(w) ? TRUE : FALSE;
}

// Looks only at the window's own style: a child of a disabled window still reports itself enabled.
BOOL IsWindowEnabled(HWND window) {
  TWnd* w = FromHandle(window);
  return w && !(w->Style & WS_DISABLED) ? TRUE : FALSE;
}

// The result is not a success flag: it tells whether the window was disabled before. If nothing
// changes, no message is sent.
BOOL EnableWindow(HWND window, BOOL enable) {
  TWnd* w = FromHandle(window);
  if (!w) return FALSE;
  bool wasDisabled = (w->Style & WS_DISABLED) != 0;
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (!enable) {
    // Sent before the style bit is set, so the handler ends a mode while the window is still
    // enabled. It may destroy the window, hence the lookup that follows.
    Send(w, WM_CANCELMODE, 0, 0);
    if (!FromHandle(window)) return wasDisabled;
    w->Style |= WS_DISABLED;
    // Disabling also takes the focus away from a window further down the tree, not just from `w`
    // itself.
    TWnd* focus = FromHandle(S().Focus);
    if (focus && (focus == w || IsDescendant(w, focus))) SetFocusInternal(nullptr);
  } else {
    w->Style &= ~WS_DISABLED;
  }
  Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Climbs only as long as the window is a child and never follows an owner, so an owned popup is
// not a child of its owner. A window is not its own child either.
BOOL IsChild(HWND parent, HWND window) {
  TWnd* p = FromHandle(parent);
  TWnd* w = FromHandle(window);
  if (!p || !w) return FALSE;
  for (; w && w->IsChild(); w = w->Parent)
    if (w->Parent == p) return TRUE;
  return FALSE;
}

BOOL IsIconic(HWND window) {
  TWnd* w = FromHandle(window);
  return w && (w->Iconic || w->Minimized) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  TWnd* w = FromHandle(window);
  return w && (w->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

HWND GetDesktopWindow() {
  EnsureInit();
  return Desktop()->Handle;
}

// ---- Relations --------------------------------------------------------------------------------

HWND GetParent(HWND window) {
  TWnd* w = FromHandle(window);
  if (!w) return nullptr;
  if (w->IsChild()) return w->Parent->Handle;
  // For an owned popup the answer is the owner, not the window it is linked under. An overlapped
  // window gives null even when it has an owner; GetWindow with GW_OWNER still reports that one.
  if ((w->Style & WS_POPUP) && w->Owner) return w->Owner->Handle;
  return nullptr;
}

// A null `newParent` means the desktop. The window itself and its descendants are refused, since
// they would close a loop in the tree. Style bits are not changed to suit the new parent. Returns
// the previous parent's handle.
HWND SetParent(HWND window, HWND newParent) {
  TWnd* w = FromHandle(window);
  if (!w || w == Desktop()) return nullptr;
  TWnd* p = newParent ? FromHandle(newParent) : Desktop();
  if (!p || p == w || IsDescendant(w, p)) return nullptr;
  TWnd* old = w->Parent;
  HWND oldHandle = old ? old->Handle : nullptr;
  bool wasVisible = (w->Style & WS_VISIBLE) != 0;
  // Taken before the window is unlinked, because the origin is worked out through the old parent.
  TPoint origin = WindowOrigin(w);
  if (wasVisible) ShowWindow(window, SW_HIDE);
  if (!FromHandle(window)) return nullptr;
  UnlinkChild(w);
  w->Parent = p;
  if (p == Desktop()) {
    // Keeps its place on the screen.
    w->Rect = {origin.X, origin.Y, origin.X + w->Rect.Width(), origin.Y + w->Rect.Height()};
  } else {
    TPoint po = ClientOrigin(p);
    // Shifts the rectangle so that its corner becomes the screen origin less the new parent's
    // client origin. A window at screen x 300 under a parent whose client area starts at 120 gets
    // a Left of 180 and stays where it was on the screen.
    w->Rect = OffsetRectBy(w->Rect, origin.X - po.X - w->Rect.Left, origin.Y - po.Y - w->Rect.Top);
  }
  LinkChild(p, w, true);
  // Inside another window it has no surface of its own any more.
  if (!w->IsTopLevel()) w->Surface.reset();
  if (wasVisible) ShowWindow(window, SW_SHOWNA);
  return oldHandle;
}

HWND GetAncestor(HWND window, UINT flags) {
  TWnd* w = FromHandle(window);
  if (!w || w == Desktop()) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->Parent ? w->Parent->Handle : nullptr;
    case GA_ROOT: return TopLevelOf(w)->Handle;
    case GA_ROOTOWNER: {
      // Windows a program made owners of each other have no root: the walk ends at the last
      // window before the chain comes back to one it passed.
      std::vector<TWnd*> passed{TopLevelOf(w)};
      // If A is owned by B and B by C, the list grows to A, B, C and the answer is C. If A and B
      // own each other, a walk from A stops at B, whose owner has already been passed.
      while (passed.back()->Owner &&
             std::find(passed.begin(), passed.end(), passed.back()->Owner) == passed.end())
        passed.push_back(passed.back()->Owner);
      return passed.back()->Handle;
    }
    default: return nullptr;
  }
}

// GetParent can step from a popup to its owner, and owners can form a loop. The windows already
// visited are remembered, and coming back to one of them ends the walk with null.
void orv::TParentWindowWalk::Next() {
  if (!FWindow) return;
  FPassed.push_back(FWindow);
  FWindow = GetParent(FWindow);
  if (std::find(FPassed.begin(), FPassed.end(), FWindow) != FPassed.end()) FWindow = nullptr;
}

HWND GetWindow(HWND window, UINT command) {
  TWnd* w = FromHandle(window);
  if (!w) return nullptr;
  // Points at the parent's live list, front to back, so GW_HWNDNEXT moves down the z-order and
  // GW_HWNDPREV up. The desktop has no parent and thus no siblings.
  auto siblings = [&]() -> const std::vector<TWnd*>* {
    return w->Parent ? &w->Parent->Children : nullptr;
  };
  switch (command) {
    case GW_CHILD: return w->Children.empty() ? nullptr : w->Children.front()->Handle;
    case GW_OWNER: return w->Owner ? w->Owner->Handle : nullptr;
    case GW_HWNDFIRST: {
      auto* s = siblings();
      return s && !s->empty() ? s->front()->Handle : nullptr;
    }
    case GW_HWNDLAST: {
      auto* s = siblings();
      return s && !s->empty() ? s->back()->Handle : nullptr;
    }
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto* s = siblings();
      if (!s) return nullptr;
      auto it = std::find(s->begin(), s->end(), w);
      // A message-only window has a parent but is missing from its list.
      if (it == s->end()) return nullptr;
      if (command == GW_HWNDNEXT) return ++it == s->end() ? nullptr : (*it)->Handle;
      return it == s->begin() ? nullptr : (*--it)->Handle;
    }
    // Takes the frontmost owned window that is both visible and enabled. Only direct ownership
    // counts.
    case GW_ENABLEDPOPUP: {
      for (TWnd* t : Desktop()->Children)
        if (t->Owner == w && (t->Style & WS_VISIBLE) && !(t->Style & WS_DISABLED)) return t->Handle;
      return nullptr;
    }
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND window) {
  TWnd* w = window ? FromHandle(window) : Desktop();
  if (!w || w->Children.empty()) return nullptr;
  return w->Children.front()->Handle;
}

namespace {

// Visits each window before its children. The callback may destroy windows, so handles are copied
// first and looked up both before the call and again before going deeper. A false from the
// callback ends the recursion at all levels.
bool EnumTree(TWnd* parent, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> kids;
  for (TWnd* c : parent->Children) kids.push_back(c->Handle);
  for (HWND h : kids) {
    TWnd* c = FromHandle(h);
    if (!c) continue;
    if (!proc(h, param)) return false;
    c = FromHandle(h);
    if (c && !EnumTree(c, proc, param)) return false;
  }
  return true;
}

}  // namespace

// Returns TRUE even when the callback stopped the enumeration, whereas EnumWindows returns FALSE
// in that case. A null `parent` walks everything below the desktop.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  TWnd* p = parent ? FromHandle(parent) : Desktop();
  if (!p || !proc) return FALSE;
  EnumTree(p, proc, param);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  EnsureInit();
  std::vector<HWND> tops;
  for (TWnd* c : Desktop()->Children) tops.push_back(c->Handle);
  for (HWND h : tops)
    if (FromHandle(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

// GetWindowThreadProcessId reports the same thread id for all windows, so there is nothing to
// filter by.
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param) {
  return EnumWindows(proc, param);
}

// A null argument matches anything, but a class name that is not registered finds nothing. Titles
// are compared exactly with the stored text, without sending WM_GETTEXT, and the frontmost match
// wins.
HWND FindWindow(const char* className, const char* windowName) {
  EnsureInit();
  auto cls = className ? FindClass(className) : nullptr;
  if (className && !cls) return nullptr;
  for (TWnd* t : Desktop()->Children) {
    if (cls && t->Class != cls) continue;
    if (windowName && t->Text != windowName) continue;
    return t->Handle;
  }
  return nullptr;
}

DWORD GetCurrentThreadId() { return 1; }
DWORD GetCurrentProcessId() { return 1; }

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  if (!FromHandle(window)) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return GetCurrentThreadId();
}

// ---- Window data ------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND window, int index) {
  TWnd* w = FromHandle(window);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->Proc);
    // Going through LONG extends the sign: a style with WS_POPUP, the top bit, comes back negative
    // where LONG_PTR is 64 bits wide. SetWindowLongPtr cuts the value back to a DWORD.
    case GWL_STYLE: return LONG_PTR(LONG(w->Style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->ExStyle));
    case GWLP_USERDATA: return w->UserData;
    case GWLP_ID: return w->Id;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->Instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->Parent->Handle
                                                     : (w->Owner ? w->Owner->Handle : nullptr));
    default:
      if (index >= 0 && std::size_t(index) / sizeof(LONG_PTR) < w->Extra.size())
        return w->Extra[std::size_t(index) / sizeof(LONG_PTR)];
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  TWnd* w = FromHandle(window);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(window, index);
  switch (index) {
    case GWLP_WNDPROC: w->Proc = reinterpret_cast<WNDPROC>(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      struct {
        DWORD styleOld;
        DWORD styleNew;
      } change{DWORD(old), DWORD(value)};
      WPARAM kind = WPARAM(index);
      // The handler may rewrite `change.styleNew`; what it leaves there is stored, not the value
      // passed in. The test for a lost WS_EX_LAYERED therefore comes after this message, but
      // before ExStyle is overwritten.
      Send(w, WM_STYLECHANGING, kind, reinterpret_cast<LPARAM>(&change));
      if (!FromHandle(window)) return old;
      // A window that stops being layered loses its opacity and colour key with the style: it
      // covers what lies below again (layered anew, it takes attributes anew).
      const bool unlayered =
          index == GWL_EXSTYLE && (w->ExStyle & WS_EX_LAYERED) && !(change.styleNew & WS_EX_LAYERED);
      if (index == GWL_STYLE) {
        w->Style = change.styleNew;
      } else {
        w->ExStyle = change.styleNew;
      }
      if (unlayered) {
        w->LayeredFlags = 0;
        w->Alpha = 255;
        w->ColorKey = CLR_INVALID;
        w->PerPixelAlpha = false;
      }
      Send(w, WM_STYLECHANGED, kind, reinterpret_cast<LPARAM>(&change));
      if (FromHandle(window) && w->IsTopLevel()) {
        NotifyBackend(w, unlayered ? wcStyle | wcOpacity : wcStyle);
        if (unlayered) MarkDirtyAll(w);
      }
      break;
    }
    case GWLP_USERDATA: w->UserData = value; break;
    case GWLP_ID: w->Id = value; break;
    case GWLP_HINSTANCE: w->Instance = reinterpret_cast<HINSTANCE>(value); break;
    // Changes the owner, not the parent, and leaves child windows alone; SetParent moves those. A
    // value that names no window removes the owner. As at creation, the owner becomes the
    // top-level window around the given one.
    case GWLP_HWNDPARENT:
      if (!w->IsChild()) {
        TWnd* o = FromHandle(reinterpret_cast<HWND>(value));
        w->Owner = o ? TopLevelOf(o) : nullptr;
        if (w->Owner) w->Owner->HasOwned = true;
      }
      break;
    default:
      if (index >= 0 && std::size_t(index) / sizeof(LONG_PTR) < w->Extra.size())
        w->Extra[std::size_t(index) / sizeof(LONG_PTR)] = value;
      else
        return 0;
  }
  return old;
}

// The text travels by message, so the window's procedure decides what happens to it. Null is sent
// as an empty string.
BOOL SetWindowText(HWND window, const char* text) {
  TWnd* w = FromHandle(window);
  if (!w) return FALSE;
  return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND window, char* text, int maxCount) {
  TWnd* w = FromHandle(window);
  if (!w || !text || maxCount <= 0) return 0;
  // Leaves a valid empty string in the buffer if the handler writes nothing.
  text[0] = 0;
  return int(Send(w, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLength(HWND window) {
  TWnd* w = FromHandle(window);
  return w ? int(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// A name given as an atom is stored as "#" and its number, so atom 5 has the key "#5". GetProp and
// RemoveProp must build the key in the same way. The window only stores the handle and does not
// free it.
BOOL SetProp(HWND window, const char* name, HANDLE data) {
  TWnd* w = FromHandle(window);
  if (!w || !name) return FALSE;
  w->Props[IS_INTRESOURCE(name) ? "#" + std::to_string(std::uintptr_t(name)) : std::string(name)] = data;
  return TRUE;
}

HANDLE GetProp(HWND window, const char* name) {
  TWnd* w = FromHandle(window);
  if (!w || !name) return nullptr;
  auto it = w->Props.find(IS_INTRESOURCE(name) ? "#" + std::to_string(std::uintptr_t(name))
                                                : std::string(name));
  return it == w->Props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND window, const char* name) {
  TWnd* w = FromHandle(window);
  if (!w || !name) return nullptr;
  auto it = w->Props.find(IS_INTRESOURCE(name) ? "#" + std::to_string(std::uintptr_t(name))
                                                : std::string(name));
  if (it == w->Props.end()) return nullptr;
  HANDLE h = it->second;
  w->Props.erase(it);
  return h;
}

// ---- Position, size, z-order ------------------------------------------------------------------

namespace {

// Moves `w` in its parent's z-order; answers whether the order changed.
bool Reorder(TWnd* w, HWND after) {
  TWnd* p = w->Parent;
  if (!p || w->MessageOnly) return false;
  auto& c = p->Children;
  // Kept to compare at the end: a window put back where it was does not count as a change.
  std::vector<TWnd*> before = c;
  bool top = w->IsTopLevel();
  // Taken out first, so positions are found in a list without `w`. If `after` is `w` itself, it is
  // then not found below, and the window goes to the top of its band.
  UnlinkChild(w);
  if (after == HWND_TOPMOST) {
    // Only a top-level window becomes topmost; a child just moves to the front of its siblings.
    if (top) w->ExStyle |= WS_EX_TOPMOST;
    c.insert(c.begin(), w);
  } else if (after == HWND_NOTOPMOST) {
    w->ExStyle &= ~WS_EX_TOPMOST;
    LinkChild(p, w, true);
  } else if (after == HWND_TOP) {
    LinkChild(p, w, true);
  } else if (after == HWND_BOTTOM) {
    w->ExStyle &= ~WS_EX_TOPMOST;
    c.push_back(w);
  } else {
    // `w` goes directly behind this window. A handle that is unknown or belongs to another parent
    // is treated like HWND_TOP.
    TWnd* a = FromHandle(after);
    auto it = a ? std::find(c.begin(), c.end(), a) : c.end();
    if (it == c.end()) {
      LinkChild(p, w, true);
    } else {
      if (top) {
        // Keeps the topmost windows together at the front: an ordinary `w` sent behind T1 in [T1,
        // T2, A] ends up as [T1, T2, w, A].
        if ((a->ExStyle & WS_EX_TOPMOST) && !(w->ExStyle & WS_EX_TOPMOST)) {
          LinkChild(p, w, true);  // cannot go among the topmost windows
          return c != before;
        }
        // A topmost window placed behind an ordinary one leaves the topmost band and loses the
        // style.
        if (!(a->ExStyle & WS_EX_TOPMOST)) w->ExStyle &= ~WS_EX_TOPMOST;
      }
      c.insert(it + 1, w);
    }
  }
  if (top) {
    // Owned windows stay above their owner, and so do the windows they own in turn. A chain of
    // owners without a loop passes each window once at most; windows a program made owners of
    // each other end the walk there.
    std::vector<TWnd*> owned;
    const std::size_t windowCount = S().Windows.size();
    for (TWnd* t : c) {
      std::size_t steps = 0;
      for (TWnd* o = t->Owner; o && t != w && steps < windowCount; o = o->Owner, ++steps)
        if (o == w) {
          owned.push_back(t);
          break;
        }
    }
    // `owned` is in front-to-back order, and each window found behind `w` moves to just in front
    // of it, so their order among themselves survives: [w, P1, P2] becomes [P1, w, P2] and then
    // [P1, P2, w].
    for (TWnd* o : owned) {
      if (std::find(c.begin(), c.end(), o) > std::find(c.begin(), c.end(), w)) {
        c.erase(std::find(c.begin(), c.end(), o));
        c.insert(std::find(c.begin(), c.end(), w), o);
      }
    }
  }
  return c != before;
}

}  // namespace

// The central path for moving, sizing, ordering, showing and hiding. It lets the window adjust the
// request, applies it, tells the backend, exposes what changed, activates, and finally reports the
// outcome. Once the request has been applied, a window that vanishes in a handler during
// activation still yields TRUE.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  TWnd* w = FromHandle(window);
  if (!w || w == Desktop()) return FALSE;
  auto hold = Hold(w);
  WINDOWPOS pos;
  pos.hwnd = window;
  pos.hwndInsertAfter = insertAfter;
  pos.x = x;
  pos.y = y;
  pos.cx = width;
  pos.cy = height;
  pos.flags = flags;
  // The ignored arguments are replaced with the present values, so handlers of the position
  // messages read true numbers.
  if (flags & SWP_NOMOVE) {
    pos.x = w->Rect.Left;
    pos.y = w->Rect.Top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->Rect.Width();
    pos.cy = w->Rect.Height();
  }
  // Showing a visible window or hiding a hidden one is dropped from the request, so the flags in
  // the messages tell of real changes only.
  if ((flags & SWP_SHOWWINDOW) && (w->Style & WS_VISIBLE)) pos.flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !(w->Style & WS_VISIBLE)) pos.flags &= ~SWP_HIDEWINDOW;
  if (!(pos.flags & SWP_NOSENDCHANGING)) {
    // The handler may edit `pos`, so the code from here on works with it and no longer with the
    // arguments.
    Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!FromHandle(window)) return FALSE;
  }
  // Clamped after the message because the handler can also put in a negative size.
  pos.cx = std::max(0, pos.cx);
  pos.cy = std::max(0, pos.cy);
  // The old rectangle, screen area and visibility must be read before the changes below, since
  // ExposeAfterChange needs to know what the window covered.
  TRect oldRect = w->Rect;
  TRect oldScreen = ScreenRect(w);
  bool wasVisible = ReallyVisible(w);
  TRect newRect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  // Real differences count, not just flags: a call with the present position and size sets
  // SWP_NOMOVE and SWP_NOSIZE below and passes as no change.
  bool moved = !(pos.flags & SWP_NOMOVE) && (newRect.Left != oldRect.Left || newRect.Top != oldRect.Top);
  bool sized = !(pos.flags & SWP_NOSIZE) &&
               (newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height());
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  bool zChanged = false;
  if (!(pos.flags & SWP_NOZORDER)) zChanged = Reorder(w, pos.hwndInsertAfter);
  if (moved || sized) {
    TPoint at = moved ? newRect.TopLeft() : oldRect.TopLeft();
    w->Rect = Bounds(at.X, at.Y, sized ? newRect.Width() : oldRect.Width(),
                     sized ? newRect.Height() : oldRect.Height());
  }
  TRect oldClient = w->Client;
  // A mere move leaves the client area alone, as it is stored relative to the window.
  if (sized || (pos.flags & SWP_FRAMECHANGED)) {
    RecalcClient(w, &pos);
    if (!FromHandle(window)) return FALSE;
  }
  if (w->Client.Width() == oldClient.Width() && w->Client.Height() == oldClient.Height())
    pos.flags |= SWP_NOCLIENTSIZE;
  if (w->Client.Left == oldClient.Left && w->Client.Top == oldClient.Top && !moved)
    pos.flags |= SWP_NOCLIENTMOVE;
  if (pos.flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
  if (pos.flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
  // Takes the parents into account: a child shown inside a hidden window gets WS_VISIBLE but is
  // still not visible here, so nothing is exposed.
  bool nowVisible = ReallyVisible(w);

  if (w->IsTopLevel()) {
    unsigned what = 0;
    if (moved || sized) what |= wcBounds;
    if (zChanged) what |= wcZOrder;
    if (nowVisible && !wasVisible) what |= wcShown;
    if (!nowVisible && wasVisible) what |= wcHidden;
    if (pos.flags & SWP_FRAMECHANGED) what |= wcStyle;
    // A hidden window that has no pixels yet gets them when it is shown or drawn on: a window
    // sized several times while it is built would otherwise clear a surface at each size.
    if (w->Surface ? sized : nowVisible) EnsureSurface(w);
    if (what) NotifyBackend(w, what);
  }
  bool visualChange = moved || sized || zChanged || nowVisible != wasVisible ||
                      (pos.flags & SWP_FRAMECHANGED);
  if (visualChange && !(pos.flags & SWP_NOREDRAW) && (wasVisible || nowVisible)) {
    if (w->IsTopLevel() && !sized && !(pos.flags & SWP_FRAMECHANGED) && wasVisible && nowVisible) {
      // A top-level window keeps its own pixels when it only moves or changes order.
    } else {
      ExposeAfterChange(w, oldScreen, wasVisible);
    }
  }
  if (!nowVisible && wasVisible) WindowHidingOrDying(w);
  if (!FromHandle(window)) return TRUE;
  // Activation needs a visible, enabled top-level window that permits it, and a request that
  // either shows the window or touches the z-order. A plain move with SWP_NOZORDER does not
  // activate.
  if (w->IsTopLevel() && !w->IsChild() && !(pos.flags & SWP_NOACTIVATE) && nowVisible &&
      !(w->Style & WS_DISABLED) && !(w->ExStyle & WS_EX_NOACTIVATE) &&
      ((pos.flags & SWP_SHOWWINDOW) || !(pos.flags & SWP_NOZORDER)))
    ActivateInternal(window, WA_ACTIVE);
  if (!FromHandle(window)) return TRUE;
  // Sent last, when geometry, order and visibility are settled. The flags in `pos` now say what
  // really happened.
  Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // An MDI child moved, sized or raised without SWP_NOACTIVATE becomes the active child.
  if (FromHandle(window) && IsMdiChild(w) && !(pos.flags & SWP_NOACTIVATE) && nowVisible)
    Send(w, WM_CHILDACTIVATE, 0, 0);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

struct HDWP__ {
  std::vector<WINDOWPOS> Items;
};

HDWP BeginDeferWindowPos(int count) {
  auto* d = new HDWP__;
  // The count only reserves space; more windows may be added, and a negative count is taken as 0.
  d->Items.reserve(std::size_t(std::max(0, count)));
  return d;
}

HDWP DeferWindowPos(HDWP info, HWND window, HWND insertAfter, int x, int y, int width,
                    int height, UINT flags) {
  if (!info) return nullptr;
  if (!FromHandle(window)) {
    // On failure the whole batch is freed and null returned, so the caller has to go on with the
    // returned handle. Null passed to later calls makes them fail quietly.
    delete info;
    return nullptr;
  }
  WINDOWPOS p;
  p.hwnd = window;
  p.hwndInsertAfter = insertAfter;
  p.x = x;
  p.y = y;
  p.cx = width;
  p.cy = height;
  p.flags = flags;
  info->Items.push_back(p);
  return info;
}

BOOL EndDeferWindowPos(HDWP info) {
  if (!info) return FALSE;
  // The list is moved out and the batch freed before any window changes. The requests then run one
  // by one in the order added, and the result is TRUE even if a window has gone in the meantime.
  std::vector<WINDOWPOS> items = std::move(info->Items);
  delete info;
  for (const WINDOWPOS& p : items)
    SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  return TRUE;
}

// An MDI child takes its own route; ShowWindowPlain is the direct one.
BOOL ShowWindow(HWND window, int command) {
  TWnd* w = FromHandle(window);
  if (w && IsMdiChild(w)) return MdiShowWindow(w, command);
  return ShowWindowPlain(window, command);
}

// In the branches for showing and minimizing, the result tells whether the window was visible
// before, not whether the call succeeded.
BOOL orv::win::ShowWindowPlain(HWND window, int command) {
  TWnd* w = FromHandle(window);
  if (!w || w == Desktop()) return FALSE;
  auto hold = Hold(w);
  bool wasVisible = (w->Style & WS_VISIBLE) != 0;
  bool child = w->IsChild();
  switch (command) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      Send(w, WM_SHOWWINDOW, FALSE, 0);
      if (!FromHandle(window)) return TRUE;
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWMINNOACTIVE:
      if (w->Iconic && command != SW_SHOWMINNOACTIVE) w->Iconic = false;
      if (!wasVisible) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!FromHandle(window)) return FALSE;
      }
      // For a top-level window, SW_SHOWNOACTIVATE also raises it: without SWP_NOZORDER the null
      // handle means HWND_TOP. SW_SHOWNA keeps the order, and child windows keep it in either
      // case.
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                       (command == SW_SHOWNA || child ? SWP_NOZORDER : 0));
      return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_FORCEMINIMIZE:
      if (!w->Iconic) {
        // Rect stays as it is, so restoring needs no saved size. The flag alone makes
        // ReallyVisible false for the window and everything in it, while WS_VISIBLE is set so that
        // a later restore treats it as shown.
        w->Iconic = true;
        if (!wasVisible) w->Style |= WS_VISIBLE;
        ExposeAfterChange(w, ScreenRect(w), !child || wasVisible);
        WindowHidingOrDying(w);
        Send(w, WM_SIZE, SIZE_MINIMIZED, 0);
        if (FromHandle(window) && w->IsTopLevel()) NotifyBackend(w, wcHidden);
      }
      return wasVisible;
    default:  // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT, SW_MAXIMIZE
      // Undoes the minimizing: the backend shows the window again, its area is exposed, and
      // WM_SIZE and WM_MOVE report the size and position it kept.
      if (w->Iconic) {
        w->Iconic = false;
        if (w->IsTopLevel()) NotifyBackend(w, wcShown);
        ExposeAfterChange(w, ScreenRect(w), false);
        SendSizeMove(w);
        if (!FromHandle(window)) return wasVisible;
      }
      if (!wasVisible) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!FromHandle(window)) return FALSE;
      }
      // Runs for a visible window too. SWP_SHOWWINDOW then drops out, but a top-level window is
      // still raised and activated; a child keeps its place and activates nothing.
      SetWindowPos(window, HWND_TOP, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE |
                       (child ? SWP_NOZORDER | SWP_NOACTIVATE : 0));
      return wasVisible;
  }
}

// Covers only windows owned directly. Handles are copied first because message handlers may alter
// the desktop's list during the loop.
BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  TWnd* o = FromHandle(owner);
  if (!o) return FALSE;
  std::vector<HWND> owned;
  for (TWnd* t : Desktop()->Children)
    if (t->Owner == o) owned.push_back(t->Handle);
  for (HWND h : owned) ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

// Without SWP_NOACTIVATE this also activates a visible top-level window that can take the
// activation.
BOOL BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  TWnd* w = FromHandle(window);
  if (!w || !placement) return FALSE;
  placement->flags = 0;
  placement->showCmd = (w->Iconic || w->Minimized) ? SW_SHOWMINIMIZED : (w->Style & WS_VISIBLE ? SW_SHOWNORMAL : SW_HIDE);
  placement->ptMinPosition = {-1, -1};
  placement->ptMaxPosition = {-1, -1};
  placement->rcNormalPosition = w->Rect;
  return TRUE;
}

// The fade, slide and roll effects have no desktop counterpart here: the window shows or hides
// at once, and the one frame the effect would end with is painted.
BOOL AnimateWindow(HWND window, DWORD time, DWORD flags) {
  TWnd* w = FromHandle(window);
  if (!w) return FALSE;
  if (flags & AW_HIDE) {
    // FALSE means there was nothing to do: hiding a hidden window here, showing a visible one
    // below.
    if (!(w->Style & WS_VISIBLE)) return FALSE;
    ShowWindow(window, SW_HIDE);
    return TRUE;
  }
  if (w->Style & WS_VISIBLE) return FALSE;
  ShowWindow(window, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  UpdateWindow(window);
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  TWnd* w = FromHandle(window);
  if (!w || !rect) return FALSE;
  *rect = ScreenRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  TWnd* w = FromHandle(window);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, w->Client.Width(), w->Client.Height()};
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  TWnd* w = FromHandle(window);
  if (!w || !point) return FALSE;
  TPoint o = ClientOrigin(w);
  point->X += o.X;
  point->Y += o.Y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  TWnd* w = FromHandle(window);
  if (!w || !point) return FALSE;
  TPoint o = ClientOrigin(w);
  point->X -= o.X;
  point->Y -= o.Y;
  return TRUE;
}

// A null window stands for the screen. From a client origin of (100, 50) to one of (30, 20), 70 is
// added to x and 30 to y.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  TPoint a{0, 0}, b{0, 0};
  if (from) {
    TWnd* w = FromHandle(from);
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to) {
    TWnd* w = FromHandle(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  int dx = a.X - b.X, dy = a.Y - b.Y;
  for (UINT i = 0; i < count && points; ++i) {
    points[i].X += dx;
    points[i].Y += dy;
  }
  // The shift is packed as two 16-bit words, x low and y high. The result 0 can mean an unknown
  // window or no shift at all.
  return int(MAKELONG(WORD(dx), WORD(dy)));
}

// ---- Searches by point ------------------------------------------------------------------------

namespace orv::win {

// The window under a screen point and its hit-test code, asking WM_NCHITTEST on the way:
// hidden and disabled child windows and windows that answer HTTRANSPARENT are passed over.
TWnd* HitWindow(TWnd* w, POINT p, int& hit) {
  if (!(w->Style & WS_VISIBLE) || w->Iconic) return nullptr;
  TRect r = ScreenRect(w);
  if (!PointIn(r, p)) return nullptr;
  TPoint o = WindowOrigin(w);
  if (!InWindowRegion(w, {p.X - o.X, p.Y - o.Y})) return nullptr;
  // Null sends the search on, so the parent receives the point. A disabled top-level window is not
  // passed over: its children are skipped, but it is still asked itself.
  if (w->IsChild() && (w->Style & WS_DISABLED)) return nullptr;
  if (PointIn(ScreenClientRect(w), p) && !(w->Style & WS_DISABLED)) {
    // WM_NCHITTEST handlers may destroy windows, so the loop runs over copied handles. Children
    // come front to back, and the first that accepts the point wins; a child is not found outside
    // its parent's client area.
    std::vector<HWND> kids;
    for (TWnd* c : w->Children) kids.push_back(c->Handle);
    for (HWND h : kids) {
      TWnd* c = FromHandle(h);
      if (!c) continue;
      if (TWnd* found = HitWindow(c, p, hit)) return found;
    }
  }
  HWND h = w->Handle;
  // Asked only after no child took the point. The message carries screen coordinates cut to 16
  // bits each.
  int code = int(Send(w, WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y)));
  if (!FromHandle(h)) return nullptr;
  if (code == HTTRANSPARENT) return nullptr;
  hit = code;
  return w;
}

// Goes through the top-level windows from front to back. If none accepts the point, the result is
// null and `hit` is HTNOWHERE; WindowFromPoint then answers with the desktop.
TWnd* HitTopLevel(POINT p, int& hit) {
  EnsureInit();
  std::vector<HWND> tops;
  for (TWnd* t : Desktop()->Children) tops.push_back(t->Handle);
  for (HWND h : tops) {
    TWnd* t = FromHandle(h);
    if (!t) continue;
    if (TWnd* found = HitWindow(t, p, hit)) return found;
  }
  hit = HTNOWHERE;
  return nullptr;
}

}  // namespace orv::win

HWND WindowFromPoint(POINT point) {
  int hit = 0;
  TWnd* w = HitTopLevel(point, hit);
  return w ? w->Handle : Desktop()->Handle;
}

// Unlike HitWindow, this looks only at direct children and sends no message, so it can walk the
// live list. `point` is in the parent's client coordinates. A point outside the parent gives null,
// and one over no matching child gives the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  TWnd* p = FromHandle(parent);
  if (!p) return nullptr;
  TPoint o = ClientOrigin(p);
  TPoint screen{point.X + o.X, point.Y + o.Y};
  if (!PointIn(ScreenRect(p), screen)) return nullptr;
  for (TWnd* c : p->Children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->Style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->Style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->ExStyle & WS_EX_TRANSPARENT)) continue;
    if (!PointIn(ScreenRect(c), screen)) continue;
    TPoint co = WindowOrigin(c);
    if (!InWindowRegion(c, {screen.X - co.X, screen.Y - co.Y})) continue;
    return c->Handle;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

HWND RealChildWindowFromPoint(HWND parent, POINT point) {
  return ChildWindowFromPointEx(parent, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

// ---- Window regions and layered windows -------------------------------------------------------

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  TWnd* w = FromHandle(window);
  if (!w) return 0;
  TRect oldScreen = ScreenRect(w);
  bool visible = ReallyVisible(w);
  // The window takes over `region` and deletes it later, so the caller must not use or delete it
  // after this call. Null removes the region. Its coordinates are relative to the window's top
  // left corner, as InWindowRegion expects.
  if (w->Region) DeleteObject(w->Region);
  w->Region = region;
  if (w->IsTopLevel()) NotifyBackend(w, wcRegion);
  if (redraw && visible) ExposeAfterChange(w, oldScreen, true);
  return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
  TWnd* w = FromHandle(window);
  if (!w || !w->Region || !region) return ERROR;
  // Copies the shape into the caller's region, so the window's own handle is not given out.
  return CombineRgn(region, w->Region, nullptr, RGN_COPY);
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
  TWnd* w = FromHandle(window);
  if (!w || !(w->ExStyle & WS_EX_LAYERED)) return FALSE;
  w->LayeredFlags = flags;
  // Attributes whose flag is missing return to neutral values, full opacity and no colour key, so
  // nothing carries over from an earlier call.
  w->Alpha = (flags & LWA_ALPHA) ? alpha : 255;
  w->ColorKey = (flags & LWA_COLORKEY) ? key : CLR_INVALID;
  w->PerPixelAlpha = false;
  if (w->IsTopLevel()) {
    NotifyBackend(w, wcOpacity);
    MarkDirtyAll(w);
  }
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags) {
  TWnd* w = FromHandle(window);
  if (!w || !(w->ExStyle & WS_EX_LAYERED)) return FALSE;
  if (key) *key = w->ColorKey;
  if (alpha) *alpha = w->Alpha;
  if (flags) *flags = w->LayeredFlags;
  return TRUE;
}

BOOL UpdateLayeredWindow(HWND window, HDC screenDC, const POINT* position, const SIZE* size,
                         HDC source, const POINT* sourcePoint, COLORREF key,
                         const BLENDFUNCTION* blend, DWORD flags) {
  TWnd* w = FromHandle(window);
  // The pixels go into the window's own surface, so a layered child is refused.
  if (!w || !(w->ExStyle & WS_EX_LAYERED) || !w->IsTopLevel()) return FALSE;
  if (position || size) {
    TRect r = w->Rect;
    int x = position ? position->X : r.Left, y = position ? position->Y : r.Top;
    int cx = size ? size->cx : r.Width(), cy = size ? size->cy : r.Height();
    // No redraw is asked for, because the new pixels are copied in below.
    SetWindowPos(window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    if (!FromHandle(window)) return FALSE;
  }
  // Comes after the resize so that the surface matches the new size, and before drawing because a
  // window not yet shown may have none.
  EnsureSurface(w);
  if (source) {
    HDC dst = MakeDC(w, false, false, nullptr);
    // The layered window's own pixels, visible or not.
    SetDCVisibleRegion(dst, nullptr);
    POINT sp = sourcePoint ? *sourcePoint : POINT{0, 0};
    BitBlt(dst, 0, 0, w->Rect.Width(), w->Rect.Height(), source, sp.X, sp.Y, SRCCOPY);
    DeleteDC(dst);
  }
  // Per-pixel alpha needs both the ULW_ALPHA flag and a blend that declares source alpha. Without
  // the flag or a blend, the constant alpha on the next line falls back to 255.
  w->PerPixelAlpha = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
  w->Alpha = (flags & ULW_ALPHA) && blend ? blend->SourceConstantAlpha : 255;
  w->ColorKey = (flags & ULW_COLORKEY) ? key : CLR_INVALID;
  w->LayeredFlags = flags;
  ValidateAll(w);
  NotifyBackend(w, wcOpacity);
  MarkDirtyAll(w);
  return TRUE;
}
