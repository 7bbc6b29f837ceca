// The paint cycle: update regions and their invalidation rules, WM_PAINT generation parents
// first, begin/end paint with WM_NCPAINT and WM_ERASEBKGND, window and client DCs clipped to the
// visible region, scrolling window contents, printing, top-level surfaces and their
// presentation and composition.
#include <algorithm>
#include <unordered_map>

#include "platform/drawing/GoldenImage.h"
#include "platform/windowing/WindowInternal.h"

namespace orv::win {

namespace {

// Invalidation collects regions and flags on each window, and windows with something pending sit
// in the NeedPaint set until they are painted, validated or forgotten. Painting hands out a DC
// that draws into the surface of the top-level window, and this record remembers whose DC it is
// and which box it may touch. ReleaseDC turns that box into a dirty rectangle, which FlushPresent
// passes to the backend; ComposeScreen stacks the same surfaces into one screen image. A DC that
// is not released therefore leaves its drawing unmarked.
struct TDcInfo {
  // A handle and not a pointer, so it is looked up again on release. ForgetPaint sets it to null
  // while the DC is still out.
  HWND Window = nullptr;
  bool WindowDC = false;
  TRect DirtyBox;  // window coordinates of the top-level window that the DC may have touched
};

// Never destroyed: components freed by static destructors at exit still measure and draw in
// their windows, whenever they started.
std::unordered_map<HDC, TDcInfo>& Dcs() {
  static auto* dcs = new std::unordered_map<HDC, TDcInfo>;
  return *dcs;
}

// Client is stored relative to the window, so it is moved to the origin here: {4, 30, 204, 130}
// becomes {0, 0, 200, 100}.
TRect ClientArea(const TWnd* w) { return {0, 0, w->Client.Width(), w->Client.Height()}; }

// The window's shape in screen coordinates: its rectangle cut to its window region.
TRegion ScreenShape(const TWnd* w) {
  TRegion r(ScreenRect(w));
  if (w->Region) {
    TRegion shape;
    shape.Assign(w->Region);
    // The window region is relative to the window's top left corner and has to be moved to the
    // screen before the two can be intersected.
    TPoint o = WindowOrigin(w);
    shape.Offset(o.X, o.Y);
    r.Intersect(shape);
  }
  return r;
}

// A pending erase alone is no reason to paint; it only accompanies a non-empty update region.
bool NeedsPaint(const TWnd* w) { return !w->Update.IsEmpty() || w->NcPending || w->InternalPaint; }

// Call this after changing Update, NcPending or InternalPaint. Without it a window misses its
// WM_PAINT or stays listed with nothing to draw.
void SyncPaintSet(TWnd* w) {
  if (NeedsPaint(w))
    S().NeedPaint.insert(w);
  else
    S().NeedPaint.erase(w);
}

TSurface gScreen;
// The screen DC shows gScreen, composed from the visible windows. A composition fills and
// copies the whole screen, and controls ask for a screen DC by the dozen only to measure text,
// so one is kept until something on the screen changes.
std::uint64_t gScreenChanges = 1;
// Starts out different from gScreenChanges, so the first update composes the screen.
std::uint64_t gScreenComposedAt = 0;
TPixel gScreenComposedBackground = 0;

}  // namespace

// All cutting happens in screen coordinates, and the result is moved to the client or window
// origin at the end. An empty region means nothing can be drawn.
TRegion VisibleRegion(TWnd* w, bool client, bool clipChildren, bool clipSiblings) {
  TRegion rgn;
  if (!ReallyVisible(w) && !w->IsTopLevel()) return rgn;
  if (w->IsTopLevel() && (!(w->Style & WS_VISIBLE) || w->Iconic)) return rgn;
  rgn.SetRect(client ? ScreenClientRect(w) : ScreenRect(w));
  rgn.Intersect(ScreenShape(w));
  // Climbs to the top-level window and stops before the desktop. Other top-level windows are not
  // subtracted, because each one draws into a surface of its own.
  for (TWnd* c = w; c->Parent && c->Parent != Desktop() && !c->MessageOnly; c = c->Parent) {
    TWnd* p = c->Parent;
    rgn.Intersect(ScreenClientRect(p));
    if (p->Region) rgn.Intersect(ScreenShape(p));
    // clipSiblings governs only the window's own level. Siblings of its ancestors are always cut
    // out, since they cover the ancestor and everything in it.
    if (clipSiblings || c != w) {
      for (TWnd* sib : p->Children) {
        // Children are listed topmost first, so only the siblings met before c lie above it.
        if (sib == c) break;
        if ((sib->Style & WS_VISIBLE) && !sib->Iconic) rgn.Subtract(ScreenShape(sib));
      }
    }
  }
  if (clipChildren)
    for (TWnd* k : w->Children)
      if ((k->Style & WS_VISIBLE) && !k->Iconic) rgn.Subtract(ScreenShape(k));
  TPoint o = client ? ClientOrigin(w) : WindowOrigin(w);
  rgn.Offset(-o.X, -o.Y);
  return rgn;
}

// Replaces the surface only when the window's size has changed, and keeps the old pixels that
// still fit. Pointers to the surface should not be kept across a resize.
void EnsureSurface(TWnd* top) {
  int cw = std::max(0, top->Rect.Width()), ch = std::max(0, top->Rect.Height());
  if (top->Surface && top->Surface->Width() == cw && top->Surface->Height() == ch) return;
  auto fresh = std::make_unique<TSurface>(cw, ch);
  if (top->Surface) {
    // Growing from 300x200 to 400x150 copies 300 pixels in each of 150 rows; the new columns on
    // the right wait for painting.
    int w = std::min(cw, top->Surface->Width()), h = std::min(ch, top->Surface->Height());
    for (int y = 0; y < h; ++y) std::copy_n(top->Surface->Row(y), w, fresh->Row(y));
  }
  top->Surface = std::move(fresh);
  // The whole window has to be presented again, not only the part that was added.
  MarkDirtyAll(top);
}

// Makes a DC on the top-level surface whose origin is that of w. restrictTo is in the same client
// or window coordinates as the DC and can only narrow the clip.
HDC MakeDC(TWnd* w, bool client, bool clipChildren, const TRegion* restrictTo) {
  TWnd* top = TopLevelOf(w);
  // Has to come before the surface pointer is taken below, because it may replace the surface.
  EnsureSurface(top);
  TPoint o = client ? ClientOrigin(w) : WindowOrigin(w);
  TPoint to = WindowOrigin(top);
  TRegion vis = VisibleRegion(w, client, clipChildren, true);
  if (restrictTo) vis.Intersect(*restrictTo);
  HDC dc = CreateSurfaceDC(top->Surface.get(), {o.X - to.X, o.Y - to.Y}, vis.Handle(), false,
                           w->Handle);
  TDcInfo info;
  info.Window = w->Handle;
  info.WindowDC = !client;
  // The clip's bounding box stands in for what will be drawn. With the client origin at (120, 80)
  // and the top-level window at (100, 50), a box {0, 0, 50, 10} becomes {20, 30, 70, 40}.
  info.DirtyBox = OffsetRectBy(vis.Box(), o.X - to.X, o.Y - to.Y);
  Dcs()[dc] = info;
  return dc;
}

void MarkDirty(TWnd* w, const TRect& windowRect) {
  TWnd* top = TopLevelOf(w);
  // An empty rectangle must not reach the union below, where its corners would still stretch the
  // dirty box.
  if (!top || RectEmpty(windowRect)) return;
  TPoint o = WindowOrigin(w), to = WindowOrigin(top);
  TRect r = OffsetRectBy(windowRect, o.X - to.X, o.Y - to.Y);
  r = IntersectRects(r, {0, 0, top->Rect.Width(), top->Rect.Height()});
  if (RectEmpty(r)) return;
  if (ReallyVisible(top)) ScreenChanged();
  TRect& d = top->Dirty;
  // One bounding box is kept, not a region: {0, 0, 10, 10} and {90, 90, 100, 100} together give
  // {0, 0, 100, 100}.
  d = RectEmpty(d) ? r
                   : TRect{std::min(d.Left, r.Left), std::min(d.Top, r.Top), std::max(d.Right, r.Right),
                           std::max(d.Bottom, r.Bottom)};
}

void MarkDirtyAll(TWnd* top) {
  if (ReallyVisible(top)) ScreenChanged();
  top->Dirty = {0, 0, top->Rect.Width(), top->Rect.Height()};
}

// A counter instead of a flag: UpdateScreenSurface compares it with the value at its last
// composition, so nobody has to reset it.
void ScreenChanged() { ++gScreenChanges; }

namespace {

// Whether a DC is out on a window whose pixels are on the screen: what it draws is not marked
// until it is released. The windows of a form being built are hidden, and their DCs (an edit
// measuring its font) draw nothing the screen shows.
bool ShownWindowDCOut() {
  for (const auto& [dc, info] : Dcs()) {
    TWnd* w = FromHandle(info.Window);
    if (!w) continue;
    if (ReallyVisible(TopLevelOf(w))) return true;
  }
  return false;
}

}  // namespace

void UpdateScreenSurface() {
  // Composed again when anything on the screen changed, and while a window DC is out on a shown
  // window (its drawing is not yet marked).
  const TRect bounds = Backend().ScreenBounds();
  const TPixel background = ColorToPixel(GetSysColor(COLOR_BACKGROUND));
  // The screen size and the background colour can change without a call to ScreenChanged, so they
  // are compared directly.
  if (gScreenComposedAt != gScreenChanges || ShownWindowDCOut() || gScreen.Width() != bounds.Width() ||
      gScreen.Height() != bounds.Height() || gScreenComposedBackground != background) {
    ComposeScreen(gScreen);
    // Read after composing, because ComposeScreen may create surfaces and thereby advance the
    // counter itself. The earlier value would force another composition next time.
    gScreenComposedAt = gScreenChanges;
    gScreenComposedBackground = background;
  }
  SetScreenSurface(&gScreen, &UpdateScreenSurface);
}

// Only registers the surface and its update function; nothing is composed here.
void UseScreenSurface() { SetScreenSurface(&gScreen, &UpdateScreenSurface); }

// A null clientRegion means the whole window; otherwise it is in client coordinates. Hidden
// windows are skipped, since ExposeAfterChange invalidates them in full once they are visible.
void InvalidateWindow(TWnd* w, const TRegion* clientRegion, UINT flags) {
  if (!ReallyVisible(w)) return;
  TRegion region(ClientArea(w));
  if (clientRegion) region.Intersect(*clientRegion);
  // Kept apart from the region: a region that happens to cover the whole client area still does
  // not count as the whole window, frame and all children included.
  bool all = !clientRegion;
  if (flags & RDW_INVALIDATE) {
    if (!region.IsEmpty()) {
      w->Update.Union(region);
      if (flags & RDW_ERASE) w->ErasePending = true;
    }
    if ((flags & RDW_FRAME) && (all || !region.IsEmpty() || clientRegion) &&
        w->Client != TRect{0, 0, w->Rect.Width(), w->Rect.Height()})
      w->NcPending = true;
    if (flags & RDW_INTERNALPAINT) w->InternalPaint = true;
  }
  if (flags & RDW_VALIDATE) {
    if (all)
      w->Update.Clear();
    else
      w->Update.Subtract(region);
    // With nothing left to update there is nothing to erase either. A partial validation keeps the
    // erase for the remainder.
    if (w->Update.IsEmpty()) w->ErasePending = false;
    if ((flags & RDW_NOFRAME) == 0 && all) w->NcPending = false;
    if (flags & RDW_NOINTERNALPAINT) w->InternalPaint = false;
  }
  SyncPaintSet(w);
  // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, children follow if the parent lacks
  // WS_CLIPCHILDREN, because its drawing then goes over them.
  bool children = (flags & RDW_ALLCHILDREN) ||
                  (!(flags & RDW_NOCHILDREN) && !(w->Style & WS_CLIPCHILDREN));
  if (!children) return;
  std::vector<HWND> kids;
  for (TWnd* c : w->Children) kids.push_back(c->Handle);
  for (HWND h : kids) {
    TWnd* c = FromHandle(h);
    if (!c || !(c->Style & WS_VISIBLE) || c->Iconic) continue;
    // The part of the region over the child, in the child's client coordinates.
    TRegion sub = region;
    sub.Intersect(c->Rect);
    if (sub.IsEmpty() && !all) continue;
    // The frame needs drawing when the part reaches outside the child's client area. With a child
    // at {10, 10, 110, 60} and Client {2, 2, 98, 48}, the client lies at {12, 12, 108, 58} in the
    // parent, so a part {10, 10, 50, 30} touches the frame.
    bool frame = !sub.IsEmpty() &&
                 !(IntersectRects(sub.Box(), OffsetRectBy(c->Client, c->Rect.Left, c->Rect.Top)) ==
                   sub.Box());
    // In the same example the part moves by -12 both ways to {-2, -2, 38, 18}; the recursive call
    // cuts off what lies outside the client area.
    sub.Offset(-(c->Rect.Left + c->Client.Left), -(c->Rect.Top + c->Client.Top));
    UINT childFlags = flags;
    if (frame || all) childFlags |= RDW_FRAME;
    InvalidateWindow(c, all ? nullptr : &sub, childFlags);
  }
}

void ValidateAll(TWnd* w) {
  w->Update.Clear();
  w->ErasePending = false;
  w->NcPending = false;
  w->InternalPaint = false;
  S().NeedPaint.erase(w);
}

// NeedPaint holds plain pointers, so this has to run before the window is freed. DC records stay,
// without an owner, so that ReleaseDC can still remove them.
void ForgetPaint(TWnd* w) {
  S().NeedPaint.erase(w);
  for (auto it = Dcs().begin(); it != Dcs().end(); ++it)
    if (it->second.Window == w->Handle) it->second.Window = nullptr;
}

TWnd* NextPaintWindow() {
  auto& set = S().NeedPaint;
  for (auto it = set.begin(); it != set.end();) {
    TWnd* w = *it;
    if (w->Destroyed || !ReallyVisible(w)) {
      ValidateAll(w);
      // ValidateAll has just erased this element and made the iterator invalid, so the walk starts
      // over. It ends because the set shrinks each time.
      it = set.begin();
      continue;
    }
    // Parents paint before their children.
    TWnd* pick = w;
    // Climbs all the way and keeps the last match, so the outermost pending ancestor wins: with a
    // button, its panel and the form all waiting, the form is returned.
    for (TWnd* p = w->Parent; p && p != Desktop(); p = p->Parent)
      if (set.count(p)) pick = p;
    return pick;
  }
  return nullptr;
}

// oldScreen is where the window was, in screen coordinates. A child uncovers part of its parent,
// which is repainted there; a top-level window has its own surface and uncovers nothing in
// another.
void ExposeAfterChange(TWnd* w, const TRect& oldScreen, bool wasVisible) {
  bool nowVisible = ReallyVisible(w);
  if (!w->IsTopLevel() && wasVisible) {
    TWnd* p = w->Parent;
    TRect r = oldScreen;
    TPoint o = ClientOrigin(p);
    TRegion old(OffsetRectBy(r, -o.X, -o.Y));
    InvalidateWindow(p, &old, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }
  if (nowVisible)
    InvalidateWindow(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  if (w->IsTopLevel() && nowVisible) MarkDirtyAll(w);
}

}  // namespace orv::win

using namespace orv;
using namespace orv::win;

// ---- Invalidation -----------------------------------------------------------------------------

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  EnsureInit();
  TWnd* w = window ? FromHandle(window) : Desktop();
  if (!w) return FALSE;
  if (w == Desktop()) {
    // The whole screen: every top-level window.
    std::vector<HWND> tops;
    for (TWnd* t : Desktop()->Children) tops.push_back(t->Handle);
    for (HWND h : tops) RedrawWindow(h, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  // Handlers run by Send can destroy the window, and w is read again afterwards, so it is held for
  // the whole call.
  auto hold = Hold(w);
  if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT)) {
    // A region takes precedence, and rect is then ignored; with neither, the whole window is
    // meant.
    if (region) {
      TRegion r;
      r.Assign(region);
      InvalidateWindow(w, &r, flags);
    } else if (rect) {
      TRegion r(*rect);
      InvalidateWindow(w, &r, flags);
    } else {
      InvalidateWindow(w, nullptr, flags);
    }
  }
  // Paints immediately, parent first and then the children. RDW_ERASENOW counts only when this
  // flag is absent.
  if (flags & RDW_UPDATENOW) {
    if (NeedsPaint(w)) Send(w, WM_PAINT, 0, 0);
    if (flags & RDW_ALLCHILDREN) {
      // Handles are collected first because a paint handler may create or destroy children while
      // the loop runs.
      std::vector<HWND> kids;
      for (TWnd* c : w->Children) kids.push_back(c->Handle);
      for (HWND h : kids)
        if (FromHandle(h)) RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
  } else if ((flags & RDW_ERASENOW) && FromHandle(window)) {
    if (w->NcPending) {
      // Cleared before sending, so that a redraw started inside the handler does not draw the
      // frame twice.
      w->NcPending = false;
      SyncPaintSet(w);
      Send(w, WM_NCPAINT, 1, 0);
    }
    if (FromHandle(window) && w->ErasePending) {
      w->ErasePending = false;
      // Erases only the pending area and leaves Update in place. WM_PAINT still follows, and its
      // fErase is FALSE because the erase has been used up.
      HDC dc = MakeDC(w, true, (w->Style & WS_CLIPCHILDREN) != 0, &w->Update);
      Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      ReleaseDC(window, dc);
    }
  }
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  // Without a window every top-level window is redrawn with erasing, whatever rect and erase say.
  if (!window) return RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  if (!region) return InvalidateRect(window, nullptr, erase);
  return RedrawWindow(window, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  // RDW_NOCHILDREN keeps the children's own pending updates alive.
  return RedrawWindow(window, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND window, HRGN region) {
  return RedrawWindow(window, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND window) {
  TWnd* w = FromHandle(window);
  // Needed because RedrawWindow takes a null handle for the whole desktop.
  if (!w) return FALSE;
  return RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  TWnd* w = FromHandle(window);
  if (!w) return FALSE;
  // Taken before the erase below, whose handler may change the update region.
  TRect box = w->Update.Box();
  if (rect) *rect = box;
  if (erase && w->ErasePending && !RectEmpty(box)) RedrawWindow(window, nullptr, nullptr, RDW_ERASENOW | RDW_NOCHILDREN);
  return RectEmpty(box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  TWnd* w = FromHandle(window);
  if (!w || !region) return ERROR;
  int type = CombineRgn(region, w->Update.Handle(), nullptr, RGN_COPY);
  if (erase && w->ErasePending && !w->Update.IsEmpty())
    RedrawWindow(window, nullptr, nullptr, RDW_ERASENOW | RDW_NOCHILDREN);
  return type;
}

// ---- Begin and end paint; DCs -----------------------------------------------------------------

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  TWnd* w = FromHandle(window);
  if (!w || !paint) return nullptr;
  auto hold = Hold(w);
  // The frame is drawn first, before the client DC exists, and its handler may destroy the window.
  if (w->NcPending) {
    w->NcPending = false;
    Send(w, WM_NCPAINT, 1, 0);
    if (w->Destroyed) return nullptr;
  }
  // The caret stays hidden until EndPaint, so each successful BeginPaint needs its EndPaint.
  HideCaretForPaint(window, true);
  ++w->PaintsBegun;
  // The pending state is taken over and cleared before the background is erased. Whatever the
  // handlers invalidate from here on counts towards the next WM_PAINT instead of being lost.
  TRegion region = w->Update;
  bool erase = w->ErasePending;
  w->Update.Clear();
  w->ErasePending = false;
  w->InternalPaint = false;
  SyncPaintSet(w);
  HDC dc = MakeDC(w, true, (w->Style & WS_CLIPCHILDREN) != 0, &region);
  paint->hdc = dc;
  // A bounding box: the DC is clipped to the exact region, so drawing inside rcPaint may still be
  // cut.
  paint->rcPaint = IntersectRects(region.Box(), ClientArea(w));
  paint->fErase = FALSE;
  if (erase) paint->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  // Marks the painted box dirty, so it is what brings the painting to the screen.
  ReleaseDC(window, paint->hdc);
  HideCaretForPaint(window, false);
  return TRUE;
}

HDC GetDCEx(HWND window, HRGN clip, DWORD flags) {
  EnsureInit();
  // Screen DCs get no entry in Dcs, which is how ReleaseDC tells them apart.
  if (!window || window == Desktop()->Handle) {
    // Composed when the DC first draws or reads: most screen DCs only measure.
    UseScreenSurface();
    return CreateScreenDC();
  }
  TWnd* w = FromHandle(window);
  if (!w) return nullptr;
  bool client = !(flags & DCX_WINDOW);
  // DCX_CLIPCHILDREN always cuts the children out. Otherwise the window's style decides, unless
  // DCX_PARENTCLIP switches it off.
  bool clipChildren = (flags & DCX_CLIPCHILDREN) || (!(flags & DCX_PARENTCLIP) && (w->Style & WS_CLIPCHILDREN));
  // WM_NCPAINT's "whole window" (1) is no region.
  if (reinterpret_cast<std::uintptr_t>(clip) <= 1) clip = nullptr;
  TRegion restrict;
  const TRegion* r = nullptr;
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    // The clip region comes in screen coordinates.
    restrict.Assign(clip);
    TPoint o = client ? ClientOrigin(w) : WindowOrigin(w);
    restrict.Offset(-o.X, -o.Y);
    if (flags & DCX_EXCLUDERGN) {
      // MakeDC can only intersect, so an exclusion becomes a huge rectangle with the excluded part
      // removed.
      TRegion all(TRect{-0x4000000, -0x4000000, 0x4000000, 0x4000000});
      all.Subtract(restrict);
      restrict = all;
    }
    r = &restrict;
  }
  HDC dc = MakeDC(w, client, clipChildren, r);
  // With either of these flags the region passes to this function; the caller must neither use nor
  // delete it afterwards.
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) DeleteObject(clip);
  return dc;
}

HDC GetDC(HWND window) { return GetDCEx(window, nullptr, 0); }

HDC GetWindowDC(HWND window) { return GetDCEx(window, nullptr, DCX_WINDOW); }

// The owner comes from the DC's record, not from the window argument.
int ReleaseDC(HWND window, HDC dc) {
  auto it = Dcs().find(dc);
  if (it == Dcs().end()) {
    // A screen DC or a DC of a window that is gone. What was drawn on the screen stays until
    // something on it changes, as on a desktop.
    DeleteDC(dc);
    return 1;
  }
  TDcInfo info = it->second;
  Dcs().erase(it);
  if (TWnd* w = FromHandle(info.Window)) {
    TWnd* top = TopLevelOf(w);
    // The window may have been resized while the DC was out, so the box is cut to the present
    // size. It is already relative to the top-level window, hence the call with top.
    TRect box = IntersectRects(info.DirtyBox, {0, 0, top->Rect.Width(), top->Rect.Height()});
    if (!RectEmpty(box)) MarkDirty(top, box);
  }
  DeleteDC(dc);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto it = Dcs().find(dc);
  return it == Dcs().end() ? nullptr : it->second.Window;
}

BOOL LockWindowUpdate(HWND window) { return TRUE; }

// ---- Scrolling --------------------------------------------------------------------------------

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect,
                   HRGN update, RECT* updateRect, UINT flags) {
  TWnd* w = FromHandle(window);
  if (!w) return ERROR;
  auto hold = Hold(w);
  TRect client = ClientArea(w);
  TRect src = scrollRect ? IntersectRects(*scrollRect, client) : client;
  TRect clip = clipRect ? IntersectRects(*clipRect, client) : client;
  HideCaretForPaint(window, true);
  TRegion exposed;
  if (ReallyVisible(w) && (dx || dy)) {
    // Copy what stays visible, through a bitmap because source and destination overlap.
    TRegion vis = VisibleRegion(w, true, (w->Style & WS_CLIPCHILDREN) != 0, true);
    // Pixels count if they are visible before and after the move. In a 100x80 client scrolled by
    // dy = -20, {0, 0, 100, 80} moves to {0, -20, 100, 60} and is cut to {0, 0, 100, 60}; the
    // strip {0, 60, 100, 80} is exposed.
    TRegion movable = vis;
    movable.Intersect(src);
    movable.Offset(dx, dy);
    movable.Intersect(clip);
    movable.Intersect(vis);
    TRect box = movable.Box();
    if (!RectEmpty(box)) {
      HDC dc = MakeDC(w, true, (w->Style & WS_CLIPCHILDREN) != 0, &movable);
      HDC mem = CreateCompatibleDC(dc);
      HBITMAP bmp = CreateCompatibleBitmap(dc, box.Width(), box.Height());
      HGDIOBJ old = SelectObject(mem, bmp);
      // The DC is clipped to the destination, while the copy reads from the source position, so
      // the clip is lifted for reading and set again before writing.
      SetDCVisibleRegion(dc, nullptr);
      BitBlt(mem, 0, 0, box.Width(), box.Height(), dc, box.Left - dx, box.Top - dy, SRCCOPY);
      SetDCVisibleRegion(dc, movable.Handle());
      BitBlt(dc, box.Left, box.Top, box.Width(), box.Height(), mem, 0, 0, SRCCOPY);
      // A bitmap cannot be deleted while it is selected into a DC.
      SelectObject(mem, old);
      DeleteObject(bmp);
      DeleteDC(mem);
      ReleaseDC(window, dc);
    }
    // The parts of the clip that got nothing from the scrolled content.
    exposed.SetRect(clip);
    exposed.Intersect(vis);
    exposed.Subtract(movable);
  } else {
    exposed.SetRect(clip);
  }
  // Pending updates move with the content.
  if (!w->Update.IsEmpty()) {
    // An update at {0, 30, 100, 40} scrolled by dy = -20 moves to {0, 10, 100, 20}. Left behind,
    // it would repaint the wrong strip and leave stale pixels in the moved one.
    TRegion moving = w->Update;
    moving.Intersect(src);
    w->Update.Subtract(moving);
    moving.Offset(dx, dy);
    moving.Intersect(clip);
    w->Update.Union(moving);
  }
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids;
    // With a scroll rectangle only the children that touch it move; without one, all do. Their
    // positions are collected as handles because moving them can run handlers.
    for (TWnd* c : w->Children)
      if (!scrollRect || !RectEmpty(IntersectRects(c->Rect, src))) kids.push_back(c->Handle);
    for (HWND h : kids) {
      TWnd* c = FromHandle(h);
      if (!c) continue;
      // No redraw, because the scroll has handled the pixels already.
      SetWindowPos(h, nullptr, c->Rect.Left + dx, c->Rect.Top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    if (!FromHandle(window)) return ERROR;
  }
  HideCaretForPaint(window, false);
  // Reports only what this scroll uncovered, without updates that were pending before.
  if (update) CombineRgn(update, exposed.Handle(), nullptr, RGN_COPY);
  if (updateRect) *updateRect = exposed.Box();
  if (flags & SW_INVALIDATE) {
    InvalidateWindow(w, &exposed, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                                      ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
  }
  return exposed.IsEmpty() ? NULLREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  // Without a scroll rectangle the children travel with the content; with one they stay in place.
  UINT flags = SW_INVALIDATE | SW_ERASE | (scrollRect ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(window, dx, dy, scrollRect, clipRect, nullptr, nullptr, flags) != ERROR;
}

BOOL PrintWindow(HWND window, HDC dc, UINT flags) {
  TWnd* w = FromHandle(window);
  if (!w || !dc) return FALSE;
  Send(w, WM_PRINT, reinterpret_cast<WPARAM>(dc),
       PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_OWNED);
  return TRUE;
}

// ---- Surfaces, presentation and the composed screen -------------------------------------------

const TSurface* orv::GetWindowSurface(HWND window) {
  TWnd* w = FromHandle(window);
  // Child windows have no surface of their own; they draw into that of their top-level window.
  if (!w || !w->IsTopLevel()) return nullptr;
  EnsureSurface(w);
  return w->Surface.get();
}

BYTE orv::GetWindowOpacity(HWND window) {
  TWnd* w = FromHandle(window);
  // An unknown window counts as fully opaque.
  return w ? w->Alpha : 255;
}

COLORREF orv::GetWindowColorKey(HWND window) {
  TWnd* w = FromHandle(window);
  return w ? w->ColorKey : CLR_INVALID;
}

void orv::GetTopLevelWindows(std::vector<HWND>& windows) {
  EnsureInit();
  windows.clear();
  // The list is topmost first, so walking it backwards returns the windows from bottom to top, the
  // order in which to draw them.
  for (auto it = Desktop()->Children.rbegin(); it != Desktop()->Children.rend(); ++it)
    windows.push_back((*it)->Handle);
}

void orv::FlushPresent() {
  EnsureInit();
  std::vector<HWND> tops;
  for (TWnd* t : Desktop()->Children)
    if (!RectEmpty(t->Dirty)) tops.push_back(t->Handle);
  for (HWND h : tops) {
    TWnd* t = FromHandle(h);
    if (!t) continue;
    TRect dirty = t->Dirty;
    // Cleared before presenting, so that anything marked meanwhile is kept for the next flush. A
    // hidden window's box is dropped; ExposeAfterChange marks the whole window once it is visible.
    t->Dirty = {};
    if (ReallyVisible(t) && t->Surface) Backend().Present(h, *t->Surface, dirty);
  }
}

void orv::WaitWindowShown(HWND window, int timeoutMs) {
  EnsureInit();
  // Its pending paint first, so that what the desktop shows is the painted window.
  UpdateWindow(window);
  FlushPresent();
  // Looked up only now, because the paint handlers above may have destroyed the window.
  TWnd* t = FromHandle(window);
  if (t && t->Parent == Desktop() && ReallyVisible(t)) Backend().WaitShown(window, timeoutMs);
}

void orv::ComposeScreen(TSurface& screen) {
  EnsureInit();
  TRect bounds = Backend().ScreenBounds();
  if (screen.Width() != bounds.Width() || screen.Height() != bounds.Height())
    screen.Resize(bounds.Width(), bounds.Height());
  screen.Fill(ColorToPixel(GetSysColor(COLOR_BACKGROUND)));
  // From bottom to top, so that each window covers or blends with what is already there.
  for (auto it = Desktop()->Children.rbegin(); it != Desktop()->Children.rend(); ++it) {
    TWnd* t = *it;
    if (!ReallyVisible(t) || t->MessageOnly) continue;
    EnsureSurface(t);
    const TSurface& src = *t->Surface;
    int alpha = t->Alpha;
    TPixel key = t->ColorKey == CLR_INVALID ? 0 : ColorToPixel(t->ColorKey);
    bool keyed = t->ColorKey != CLR_INVALID;
    // The window's columns that lie on the screen.
    const int dx = t->Rect.Left - bounds.Left;
    // With dx = -30, a window 100 wide and a screen 80 wide, the columns 30 to 99 are drawn,
    // landing on screen columns 0 to 69.
    const int firstX = std::max(0, -dx), endX = std::min(src.Width(), screen.Width() - dx);
    // Without a region, colour key or transparency no pixel needs a test, so whole rows are
    // copied.
    const bool plain = !t->Region && !keyed && !t->PerPixelAlpha && alpha == 255;
    for (int y = 0; y < src.Height(); ++y) {
      int sy = t->Rect.Top - bounds.Top + y;
      if (sy < 0 || sy >= screen.Height()) continue;
      const TPixel* row = src.Row(y);
      TPixel* out = screen.Row(sy);
      if (plain) {
        // An opaque rectangular window covers its pixels.
        for (int x = firstX; x < endX; ++x) out[x + dx] = row[x] | 0xFF000000u;
        continue;
      }
      for (int x = firstX; x < endX; ++x) {
        int sx = x + dx;
        if (t->Region && !PtInRegion(t->Region, x, y)) continue;
        TPixel p = row[x];
        // Only the colour bits are compared, so the alpha byte of a pixel cannot spoil the match.
        if (keyed && (p & 0xFFFFFF) == (key & 0xFFFFFF)) continue;
        if (!t->PerPixelAlpha && alpha == 255) {
          out[sx] = p | 0xFF000000u;
          continue;
        }
        // Per-pixel alpha is premultiplied, as layered windows take it.
        int a = t->PerPixelAlpha ? int(p >> 24) * alpha / 255 : alpha;
        TPixel d = out[sx];
        TPixel r = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          int sc = int((p >> shift) & 0xFF), dc = int((d >> shift) & 0xFF);
          // A premultiplied colour already contains its own alpha and is scaled only by the
          // window's; a plain colour is weighted by a. For 200 over 100 at a constant alpha of
          // 128: (200 * 128 + 100 * 127) / 255 = 150.
          int v = t->PerPixelAlpha ? sc * alpha / 255 + dc * (255 - a) / 255
                                   : (sc * a + dc * (255 - a)) / 255;
          // A premultiplied colour larger than its alpha could pass 255 and spill into the next
          // channel, so the sum is capped.
          r |= TPixel(std::min(255, v)) << shift;
        }
        out[sx] = r | 0xFF000000u;
      }
    }
  }
}
