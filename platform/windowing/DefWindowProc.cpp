// The default window procedure and the non-client area it manages: frames, captions and the
// window's own scroll bars (size, hit test, classic painting and mouse handling), the window
// text, activation and cursor defaults, and WM_PRINT.
#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/windowing/WinIcon.h"
#include "platform/windowing/WindowInternal.h"

namespace orv::win {

namespace {

// Works out, hit-tests and paints the frame, caption and scroll bars around a window's client
// area, and supplies the default answer to window messages. The style bits and system metrics give
// the insets; RecalcClient turns them into the stored client rectangle, and the scroll-bar,
// hit-test and paint code measures from that rectangle, so it must be current before they run. A
// press on the frame is hit-tested first and then starts a modal loop that holds the mouse and
// reports back through messages. Handlers reached by those messages can destroy the window, which
// is why handles are looked up again after many sends.
struct TInsets {
  int L = 0, T = 0, R = 0, B = 0;
};

// The order of the tests decides: a sizing frame wins over a dialog frame, and that over a thin
// border. WS_CAPTION contains WS_BORDER and WS_DLGFRAME, so a captioned window without a sizing
// frame gets the dialog frame's width. The one horizontal metric serves for all four sides.
int FrameWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// WS_CAPTION is two bits, so both must be set; testing for a nonzero result would give a caption
// to a window that has just a thin border.
int CaptionHeight(DWORD style, DWORD exStyle) {
  if ((style & WS_CAPTION) != WS_CAPTION) return 0;
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The frame around the client area, without scroll bars.
TInsets FrameInsets(DWORD style, DWORD exStyle) {
  TInsets in;
  int f = FrameWidth(style, exStyle);
  in.L = in.T = in.R = in.B = f;
  in.T += CaptionHeight(style, exStyle);
  // The two edge styles add up when both are set, and they lie inside the frame and below the
  // caption. DefNcPaint draws in the same order, so a change here needs the same change there.
  int edge = 0;
  if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  in.L += edge;
  in.T += edge;
  in.R += edge;
  in.B += edge;
  return in;
}

TRect Shrink(TRect r, const TInsets& in) {
  r.Left += in.L;
  r.Top += in.T;
  r.Right -= in.R;
  r.Bottom -= in.B;
  // A window smaller than its frame gets an empty client area, never a negative one: a width of 4
  // with insets of 3 gives Left 3 and Right 1, and Right is then raised to 3.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

// The window's client rectangle for a window rectangle, scroll bars included.
TRect ClientFor(const TWnd* w, TRect r) {
  r = Shrink(r, FrameInsets(w->Style, w->ExStyle));
  // A bar takes its strip from what the frame left, and just when the whole thickness fits.
  // Otherwise the client keeps the room, and ScrollBarRect finds from the client's edge whether
  // there is space for the bar.
  if (w->Style & WS_VSCROLL) {
    int cx = GetSystemMetrics(SM_CXVSCROLL);
    if (r.Right - r.Left >= cx) r.Right -= cx;
  }
  if (w->Style & WS_HSCROLL) {
    int cy = GetSystemMetrics(SM_CYHSCROLL);
    if (r.Bottom - r.Top >= cy) r.Bottom -= cy;
  }
  return r;
}

// The result is in window coordinates, where (0, 0) is the window's own corner, and is empty
// without a caption. The client and static edges are not counted because they begin below the
// caption.
TRect CaptionRect(const TWnd* w) {
  int h = CaptionHeight(w->Style, w->ExStyle);
  if (!h) return {};
  int f = FrameWidth(w->Style, w->ExStyle);
  return {f, f, w->Rect.Width() - f, f + h};
}

// The button is inset by 2 pixels in the caption: in one 18 high it is 14 high with 2 free above
// and below. It needs both a caption and WS_SYSMENU, and an empty rectangle tells the painting and
// the hit test that there is none.
TRect CloseButtonRect(const TWnd* w) {
  TRect c = CaptionRect(w);
  if (RectEmpty(c) || !(w->Style & WS_SYSMENU)) return {};
  int bh = c.Height() - 4;
  int bw = GetSystemMetrics((w->ExStyle & WS_EX_TOOLWINDOW) ? SM_CXSMSIZE : SM_CXSIZE) - 2;
  return {c.Right - 2 - bw, c.Top + 2, c.Right - 2, c.Top + 2 + bh};
}

// The minimize and maximize buttons of an MDI child's caption, left of its close button. Both show
// when the child has either box, the missing one greyed; a minimized child offers restore in the
// minimize button's place, a maximized one restore in the maximize button's.
struct TMdiButtons {
  TRect Min, Max;
  UINT MinGlyph = DFCS_CAPTIONMIN, MaxGlyph = DFCS_CAPTIONMAX;
};

// Min and Max are either both empty or both set, and callers rely on that when they test Min
// alone. No close button means no such buttons either, since they are placed from its left edge.
TMdiButtons MdiButtons(const TWnd* w) {
  TMdiButtons b;
  if (!IsMdiChild(w) || !(w->Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) return b;
  const TRect close = CloseButtonRect(w);
  if (RectEmpty(close)) return b;
  const int bw = close.Width();
  // Max stands 2 pixels from the close button and Min touches Max. With a close button 16 wide at
  // 180, Max runs from 162 to 178 and Min from 146 to 162.
  b.Max = {close.Left - 2 - bw, close.Top, close.Left - 2, close.Bottom};
  b.Min = {b.Max.Left - bw, close.Top, b.Max.Left, close.Bottom};
  // The glyphs are chosen before the greying, because these assignments would wipe out a
  // DFCS_INACTIVE bit that had been added earlier.
  if (w->Minimized) b.MinGlyph = DFCS_CAPTIONRESTORE;
  if (w->Style & WS_MAXIMIZE) b.MaxGlyph = DFCS_CAPTIONRESTORE;
  if (!(w->Style & WS_MINIMIZEBOX)) b.MinGlyph |= DFCS_INACTIVE;
  if (!(w->Style & WS_MAXIMIZEBOX)) b.MaxGlyph |= DFCS_INACTIVE;
  return b;
}

// Scroll-bar parts along the bar: arrows, thumb.
struct TBarParts {
  int Arrow = 0;       // length of each arrow button
  int ThumbStart = 0;  // offset of the thumb from the bar's start; 0 without a thumb
  int ThumbLength = 0;
};

// Splits a bar of the given length into arrows, track and thumb; painting, clicks and
// GetScrollBarInfo share it, so what is drawn is also what is hit. For length 100, arrows of 16,
// range 0 to 99 and page 25, the track is 68 and the thumb 68 * 25 / 100 = 17. The last position
// is 99 - 24 = 75, which puts the thumb at 16 + 51 = 67, ending at 84 where the second arrow
// begins.
TBarParts BarParts(const TWnd* w, int bar, int length) {
  TBarParts p;
  int thick = GetSystemMetrics(bar == SB_VERT ? SM_CYVSCROLL : SM_CXHSCROLL);
  // On a bar too short for two full arrows each takes half of it, which leaves little or no track
  // and so no thumb.
  p.Arrow = std::min(thick, length / 2);
  int track = length - 2 * p.Arrow;
  const TScrollBarState& s = w->Scroll[bar];
  // The range is computed in 64 bits because Max - Min + 1 can overflow an int, for example with
  // the limits 0 and INT_MAX.
  long long range = (long long)s.Max - s.Min + 1;
  if (track <= 0 || range <= 0 || (s.Disabled == ESB_DISABLE_BOTH)) return p;
  // A page gives a proportional thumb of at least 8 pixels, so a huge range still leaves something
  // to grab; without a page the system's fixed thumb size is used. A thumb longer than the track
  // is dropped, and ThumbLength stays 0 as the sign for it.
  int thumb = s.Page ? int(std::max<long long>(8, track * (long long)s.Page / range))
                     : GetSystemMetrics(bar == SB_VERT ? SM_CYVTHUMB : SM_CXHTHUMB);
  if (thumb > track) return p;
  // The last page must stay filled, so the highest position lies Page - 1 below Max. A page of 0
  // takes nothing off, and Max itself can then be reached.
  long long maxPos = (long long)s.Max - std::max<long long>((long long)s.Page - 1, 0);
  long long span = maxPos - s.Min;
  int pos = std::clamp<int>(s.Pos, s.Min, int(std::max<long long>(s.Min, maxPos)));
  p.ThumbLength = thumb;
  p.ThumbStart = p.Arrow + (span > 0 ? int((long long)(pos - s.Min) * (track - thumb) / span) : 0);
  return p;
}

HBRUSH SysBrush(int index) { return GetSysColorBrush(index); }

// Expects a device context whose origin is the window's corner, not the client's, since
// ScrollBarRect answers in window coordinates. A bar that does not fit has an empty rectangle and
// nothing is drawn.
void DrawScrollBar(TWnd* w, HDC dc, int bar) {
  TRect r = ScrollBarRect(w, bar);
  if (RectEmpty(r)) return;
  bool vert = bar == SB_VERT;
  int length = vert ? r.Height() : r.Width();
  TBarParts p = BarParts(w, bar, length);
  const TScrollBarState& s = w->Scroll[bar];
  bool disabled = (w->Style & WS_DISABLED) || s.Disabled == ESB_DISABLE_BOTH;
  TRect a1 = vert ? TRect{r.Left, r.Top, r.Right, r.Top + p.Arrow}
                  : TRect{r.Left, r.Top, r.Left + p.Arrow, r.Bottom};
  TRect a2 = vert ? TRect{r.Left, r.Bottom - p.Arrow, r.Right, r.Bottom}
                  : TRect{r.Right - p.Arrow, r.Top, r.Right, r.Bottom};
  // Each arrow can be greyed by its own flag, while a disabled window or a fully disabled bar
  // greys both and also loses its thumb below.
  UINT inactive1 = (disabled || (s.Disabled & ESB_DISABLE_LTUP)) ? DFCS_INACTIVE : 0;
  UINT inactive2 = (disabled || (s.Disabled & ESB_DISABLE_RTDN)) ? DFCS_INACTIVE : 0;
  DrawFrameControl(dc, &a1, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive1);
  DrawFrameControl(dc, &a2, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive2);
  TRect track = vert ? TRect{r.Left, a1.Bottom, r.Right, a2.Top} : TRect{a1.Right, r.Top, a2.Left, r.Bottom};
  FillRect(dc, &track, SysBrush(COLOR_SCROLLBAR));
  if (p.ThumbLength && !disabled) {
    TRect thumb = vert ? TRect{r.Left, r.Top + p.ThumbStart, r.Right, r.Top + p.ThumbStart + p.ThumbLength}
                       : TRect{r.Left + p.ThumbStart, r.Top, r.Left + p.ThumbStart + p.ThumbLength, r.Bottom};
    FillRect(dc, &thumb, SysBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  }
}

// The position travels in the upper 16 bits of wParam, so 70000 arrives as 4464. A handler with a
// larger range should read the full value with GetScrollInfo; during a thumb drag ScrollBarClick
// stores it in TrackPos before it sends. The zero lParam marks the window's own bar rather than a
// scroll-bar control.
void Notify(TWnd* w, int bar, int code, int pos) {
  Send(w, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
}

}  // namespace

// Asks the window for its client area through WM_NCCALCSIZE, so a program can replace the default
// frame. The rectangle goes out in the coordinates of w->Rect and comes back in them; w->Client is
// kept relative to the window's corner, hence the two offsets in opposite directions.
void RecalcClient(TWnd* w, WINDOWPOS* pos) {
  NCCALCSIZE_PARAMS params;
  params.rgrc[0] = w->Rect;
  if (pos) {
    params.rgrc[1] = w->Rect;
    params.rgrc[2] = OffsetRectBy(w->Client, w->Rect.Left, w->Rect.Top);
    params.lppos = pos;
    Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  } else {
    Send(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
  }
  // The handler may have destroyed the window, and then its client rectangle is left as it was.
  if (w->Destroyed) return;
  TRect c = OffsetRectBy(params.rgrc[0], -w->Rect.Left, -w->Rect.Top);
  // A handler can answer with a rectangle outside the window or turned inside out. Left and Top
  // are clamped first because Right and Bottom are then limited against them, which keeps the
  // client inside the window and its size from going negative.
  c.Left = std::clamp(c.Left, 0, w->Rect.Width());
  c.Top = std::clamp(c.Top, 0, w->Rect.Height());
  c.Right = std::clamp(c.Right, c.Left, w->Rect.Width());
  c.Bottom = std::clamp(c.Bottom, c.Top, w->Rect.Height());
  w->Client = c;
}

// A bar lies directly outside the client area, so its place follows from w->Client and not from
// the style alone. If the client reaches too far there is no bar: in a window 100 wide with the
// client ending at 98, a bar of 16 would end at 114 and the answer is empty.
TRect ScrollBarRect(TWnd* w, int bar) {
  const TRect& c = w->Client;
  if (bar == SB_VERT && (w->Style & WS_VSCROLL)) {
    int cx = GetSystemMetrics(SM_CXVSCROLL);
    if (c.Right + cx > w->Rect.Width()) return {};
    return {c.Right, c.Top, c.Right + cx, c.Bottom};
  }
  if (bar == SB_HORZ && (w->Style & WS_HSCROLL)) {
    int cy = GetSystemMetrics(SM_CYHSCROLL);
    if (c.Bottom + cy > w->Rect.Height()) return {};
    return {c.Left, c.Bottom, c.Right, c.Bottom + cy};
  }
  return {};
}

// Takes a screen point and tests the parts from the inside out. The order matters where parts
// overlap: the buttons lie within the caption's rectangle and would never be found if the caption
// were tested first.
int DefHitTest(TWnd* w, POINT p) {
  TRect wr = ScreenRect(w);
  if (!PointIn(wr, p)) return HTNOWHERE;
  TPoint o = WindowOrigin(w);
  POINT wp{p.X - o.X, p.Y - o.Y};
  // A window cut to a region does not own the points outside it, although they are inside its
  // rectangle.
  if (!InWindowRegion(w, wp)) return HTNOWHERE;
  if (PointIn(w->Client, wp)) return HTCLIENT;
  if (PointIn(ScrollBarRect(w, SB_VERT), wp)) return HTVSCROLL;
  if (PointIn(ScrollBarRect(w, SB_HORZ), wp)) return HTHSCROLL;
  TRect vb = ScrollBarRect(w, SB_VERT), hb = ScrollBarRect(w, SB_HORZ);
  // The square where the two bars meet belongs to neither of them; in a sizable window it acts as
  // the bottom-right corner of the frame.
  if (!RectEmpty(vb) && !RectEmpty(hb) && PointIn({vb.Left, hb.Top, vb.Right, hb.Bottom}, wp))
    return (w->Style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTNOWHERE;
  if (PointIn(CloseButtonRect(w), wp)) return HTCLOSE;
  if (IsMdiChild(w)) {
    const TMdiButtons b = MdiButtons(w);
    if (PointIn(b.Min, wp)) return HTMINBUTTON;
    if (PointIn(b.Max, wp)) return HTMAXBUTTON;
  }
  if (PointIn(CaptionRect(w), wp)) return HTCAPTION;
  if (w->Style & WS_THICKFRAME) {
    int f = GetSystemMetrics(SM_CXFRAME), corner = GetSystemMetrics(SM_CYSIZE);
    int W = w->Rect.Width(), H = w->Rect.Height();
    // The corner zones reach further along each edge than the frame is thick, which makes diagonal
    // sizing easier to hit. With a frame of 4 and a corner of 18, the point (10, 1) is the
    // top-left corner and (100, 1) in a window 200 wide is the top edge. The corners must
    // therefore be tested before the plain edges.
    bool left = wp.X < f, right = wp.X >= W - f, top = wp.Y < f, bottom = wp.Y >= H - f;
    bool nearLeft = wp.X < corner, nearRight = wp.X >= W - corner;
    bool nearTop = wp.Y < corner, nearBottom = wp.Y >= H - corner;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  // What is left over is a fixed frame, a thin border or a client edge, none of which can be
  // dragged.
  return HTBORDER;
}

// Paints from the outside in and shrinks r past each layer, so every step depends on the one
// before it. It sets no clipping for the client area; WM_NCPAINT and PrintInto do that before they
// call it.
void DefNcPaint(TWnd* w, HDC dc) {
  TRect r{0, 0, w->Rect.Width(), w->Rect.Height()};
  DWORD style = w->Style, ex = w->ExStyle;
  if ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (ex & WS_EX_DLGMODALFRAME)) {
    int f = FrameWidth(style, ex);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // DrawEdge with BF_ADJUST has already taken 2 pixels off each side, so the loop starts at 2
    // and fills the rest of the frame one ring at a time; a frame of 4 needs two rings.
    for (int i = 2; i < f; ++i) {
      FrameRect(dc, &r, SysBrush(COLOR_BTNFACE));
      r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, SysBrush(COLOR_WINDOWFRAME));
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  TRect cap = CaptionRect(w);
  if (!RectEmpty(cap)) {
    // The colour follows the last WM_NCACTIVATE and not the active window itself, so a program can
    // keep a caption looking active by sending that message.
    bool active = w->NcActive;
    TRect bar{cap.Left, cap.Top, cap.Right, cap.Bottom - 1};
    COLORREF c1 = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF c2 = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    if (SystemSettings().GradientCaptions && c1 != c2) {
      // Gradient vertices take 16-bit colour channels, so each 8-bit value moves into the high
      // byte: 0x80 becomes 0x8000. The last argument of GradientFill, 0, runs the colours from
      // left to right.
      TRIVERTEX v[2] = {{bar.Left, bar.Top, COLOR16(GetRValue(c1) << 8), COLOR16(GetGValue(c1) << 8),
                         COLOR16(GetBValue(c1) << 8), 0},
                        {bar.Right, bar.Bottom, COLOR16(GetRValue(c2) << 8),
                         COLOR16(GetGValue(c2) << 8), COLOR16(GetBValue(c2) << 8), 0}};
      GRADIENT_RECT g{0, 1};
      GradientFill(dc, v, 2, &g, 1, 0);
    } else {
      HBRUSH b = CreateSolidBrush(c1);
      FillRect(dc, &bar, b);
      DeleteObject(b);
    }
    TRect line{cap.Left, cap.Bottom - 1, cap.Right, cap.Bottom};
    FillRect(dc, &line, SysBrush(COLOR_BTNFACE));
    const NONCLIENTMETRICS& ncm = SystemSettings().NonClient;
    HFONT font = CreateFontIndirect((ex & WS_EX_TOOLWINDOW) ? &ncm.lfSmCaptionFont : &ncm.lfCaptionFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    TRect close = CloseButtonRect(w);
    const TMdiButtons mdi = MdiButtons(w);
    // The caption text stops 2 pixels before the leftmost button, and a text too long for that
    // ends in an ellipsis instead of running under the buttons.
    TRect text{bar.Left + 2, bar.Top, RectEmpty(close) ? bar.Right - 2 : close.Left - 2, bar.Bottom};
    if (!RectEmpty(mdi.Min)) text.Right = mdi.Min.Left - 2;
    DrawText(dc, w->Text.c_str(), int(w->Text.size()), &text,
             DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The font must be out of the device context before it is deleted, since a selected object
    // must not be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    if (!RectEmpty(close)) DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    if (!RectEmpty(mdi.Min)) {
      TRect min = mdi.Min, max = mdi.Max;
      DrawFrameControl(dc, &min, DFC_CAPTION, mdi.MinGlyph);
      DrawFrameControl(dc, &max, DFC_CAPTION, mdi.MaxGlyph);
    }
    // The sunken edges enclose just the area under the caption, which matches the insets that
    // FrameInsets adds up.
    r.Top = cap.Bottom;
  }
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  DrawScrollBar(w, dc, SB_VERT);
  DrawScrollBar(w, dc, SB_HORZ);
  TRect vb = ScrollBarRect(w, SB_VERT), hb = ScrollBarRect(w, SB_HORZ);
  if (!RectEmpty(vb) && !RectEmpty(hb)) {
    TRect corner{vb.Left, hb.Top, vb.Right, hb.Bottom};
    FillRect(dc, &corner, SysBrush(COLOR_BTNFACE));
  }
}

// What a loop holding the mouse did with a message.
enum class THeld { Taken, Done, Pass };

// Runs the messages while `h` holds the mouse capture the caller gave it: `take` sees each one
// first; what it passes is dispatched, except that the left button coming up ends the loop and a
// WM_QUIT is put back for the outer loop. Ends when `take` is done, the capture goes or the
// window does, and releases the capture.
static void HoldMouse(HWND h, const std::function<THeld(const MSG&)>& take) {
  MSG m;
  // The window and the capture are checked before each message, because the one just dispatched
  // may have destroyed the window or given the mouse to another. GetMessage waits without a window
  // filter, so timers and painting of other windows go on during the loop.
  while (FromHandle(h) && GetCapture() == h && GetMessage(&m, nullptr, 0, 0)) {
    const THeld held = take(m);
    if (held == THeld::Done) break;
    if (held == THeld::Taken) continue;
    // The button's release ends the loop and is not dispatched, so the window sees no WM_LBUTTONUP
    // for a press that such a loop handled.
    if (m.message == WM_LBUTTONUP) break;
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // The capture is released just when it is still this window's; another window that took it
  // meanwhile keeps it.
  if (GetCapture() == h) ReleaseCapture();
}

// A press on one of the window's own scroll bars: arrows and page areas scroll by steps, the
// thumb follows the mouse; the procedure holds the mouse until the button comes up.
void ScrollBarClick(TWnd* w, int hit, POINT screen) {
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  HWND h = w->Handle;
  TRect r = ScrollBarRect(w, bar);
  TPoint o = WindowOrigin(w);
  bool vert = bar == SB_VERT;
  int length = vert ? r.Height() : r.Width();
  // From here the press is a distance along the bar, so one set of comparisons serves both
  // directions. With arrows of 16 and a thumb from 67 to 84 on a bar of 100, a press at 50 pages
  // up and one at 70 takes hold of the thumb.
  int at = vert ? screen.Y - o.Y - r.Top : screen.X - o.X - r.Left;
  TBarParts p = BarParts(w, bar, length);
  const TScrollBarState& s = w->Scroll[bar];
  if (s.Disabled == ESB_DISABLE_BOTH || (w->Style & WS_DISABLED)) return;
  int code;
  bool thumb = false;
  if (at < p.Arrow)
    code = SB_LINEUP;
  else if (at >= length - p.Arrow)
    code = SB_LINEDOWN;
  else if (p.ThumbLength && at < p.ThumbStart)
    code = SB_PAGEUP;
  else if (p.ThumbLength && at >= p.ThumbStart + p.ThumbLength)
    code = SB_PAGEDOWN;
  else if (p.ThumbLength) {
    code = SB_THUMBTRACK;
    thumb = true;
  } else {
    // A press on the track of a bar without a thumb does nothing, and it returns before the mouse
    // is captured.
    return;
  }
  // The capture comes before the first notification, because HoldMouse runs just while the window
  // has it. A handler that takes the mouse itself therefore ends the loop at once.
  SetCapture(h);
  // The distance from the thumb's start to the press is kept, so the thumb does not jump to put
  // its edge under the mouse when the drag begins.
  int grab = at - p.ThumbStart;
  int trackPos = s.Pos;
  if (!thumb) Notify(w, bar, code, 0);
  HoldMouse(h, [&](const MSG& m) {
    if (m.message != WM_MOUSEMOVE || !thumb) return THeld::Pass;
    POINT pt{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    // A mouse message carries client coordinates of the window it was sent to, while o and r were
    // taken from the screen and the window.
    ClientToScreen(m.hwnd, &pt);
    TWnd* cur = FromHandle(h);
    if (!cur) return THeld::Done;
    // The parts are worked out anew at each move because a handler may change the range or the
    // page while it scrolls. The bar's length and place stay those of the press.
    TBarParts q = BarParts(cur, bar, length);
    int track = length - 2 * q.Arrow - q.ThumbLength;
    int offset = (vert ? pt.Y - o.Y - r.Top : pt.X - o.X - r.Left) - grab - q.Arrow;
    const TScrollBarState& st = cur->Scroll[bar];
    long long maxPos = (long long)st.Max - std::max<long long>((long long)st.Page - 1, 0);
    long long span = maxPos - st.Min;
    // This reverses the placing of the thumb in BarParts: with 51 pixels of free travel and a span
    // of 75 positions, an offset of 17 gives 17 * 75 / 51 = 25. Mouse positions beyond either end
    // of the track are held at the first or the last position.
    int pos = track > 0 ? int(st.Min + std::clamp<long long>((long long)offset * span / track, 0, span)) : st.Min;
    // Moves that stay within one position send nothing, so a long bar over a small range does not
    // flood the window with equal notifications.
    if (pos != trackPos) {
      trackPos = pos;
      cur->Scroll[bar].TrackPos = pos;
      Notify(cur, bar, SB_THUMBTRACK, pos);
    }
    return THeld::Taken;
  });
  // A thumb drag first reports its final position, which is the old one if the mouse never moved,
  // and then SB_ENDSCROLL closes the action for arrows and pages too. The window is looked up
  // between the two because the first handler can destroy it.
  if (TWnd* cur = FromHandle(h)) {
    if (thumb) Notify(cur, bar, SB_THUMBPOSITION, trackPos);
    if (FromHandle(h)) Notify(cur, bar, SB_ENDSCROLL, 0);
  }
}

}  // namespace orv::win

using namespace orv;
using namespace orv::win;

// The reverse of the shrinking in ClientFor: it grows a wanted client rectangle by the same
// insets. Scroll bars are not counted, so a caller that uses WS_VSCROLL or WS_HSCROLL has to add
// their thickness itself. The menu is taken as a single row.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  TInsets in = FrameInsets(style, exStyle);
  if (menu) in.T += GetSystemMetrics(SM_CYMENU);
  rect->Left -= in.L;
  rect->Top -= in.T;
  rect->Right += in.R;
  rect->Bottom += in.B;
  return TRUE;
}

// ---- Scroll bars ------------------------------------------------------------------------------

namespace {

// Paints the bar at once instead of invalidating it; a window that is not really visible is
// skipped and gets its bar with the next frame painting.
void ScrollBarChanged(TWnd* w, int bar, bool redraw) {
  if (!redraw || !ReallyVisible(w)) return;
  HDC dc = GetWindowDC(w->Handle);
  DrawScrollBar(w, dc, bar);
  ReleaseDC(w->Handle, dc);
}

void SetBarShown(TWnd* w, int bar, bool show) {
  DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // Without this test each scroll update would recompute the frame, as SetScrollInfo comes here
  // whenever the range or the page is set.
  if (bool(w->Style & flag) == show) return;
  if (show)
    w->Style |= flag;
  else
    w->Style &= ~flag;
  // SWP_FRAMECHANGED has the client area calculated again, so it makes room for the bar or takes
  // the room back. This runs the window's own handlers, and callers must check the handle before
  // they use the window again.
  SetWindowPos(w->Handle, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Stores the fields the mask names, then brings page and position back into range, and finally
// decides whether the bar is needed. The answer is the position after that correction, which can
// differ from the one asked for.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
  TWnd* w = FromHandle(window);
  if (!w || !info || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  TScrollBarState& s = w->Scroll[bar];
  if (info->fMask & SIF_RANGE) {
    s.Min = info->nMin;
    s.Max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) s.Page = info->nPage;
  long long range = (long long)s.Max - s.Min + 1;
  // A page larger than the range is cut down to it, so the highest position cannot fall below Min.
  if (range > 0 && s.Page > range) s.Page = UINT(range);
  if (info->fMask & SIF_POS) s.Pos = info->nPos;
  long long maxPos = (long long)s.Max - std::max<long long>((long long)s.Page - 1, 0);
  // The position is corrected even when the mask does not name it, since a new range can leave the
  // old one outside. At position 75 of 0 to 99 with a page of 25, lowering Max to 49 gives a
  // highest position of 49 - 24 = 25, and that becomes the position.
  s.Pos = int(std::clamp<long long>(s.Pos, s.Min, std::max<long long>(s.Min, maxPos)));
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar is needed when the range is longer than one page: 0 to 9 with a page of 10 fits and
    // hides it. With SIF_DISABLENOSCROLL it stays visible and is greyed instead, so the client
    // area keeps its size. A call that sets the position alone neither shows nor hides the bar.
    bool needed = s.Page ? range > (long long)s.Page : s.Max > s.Min;
    if (info->fMask & SIF_DISABLENOSCROLL) {
      s.Disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      SetBarShown(w, bar, true);
    } else {
      SetBarShown(w, bar, needed);
    }
    if (!FromHandle(window)) return 0;
  }
  ScrollBarChanged(w, bar, redraw);
  return s.Pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  TWnd* w = FromHandle(window);
  if (!w || !info || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  const TScrollBarState& s = w->Scroll[bar];
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.Min;
    info->nMax = s.Max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.Page;
  if (info->fMask & SIF_POS) info->nPos = s.Pos;
  // This is the full position stored by the last move of a thumb drag, not cut to 16 bits as in
  // the notification.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.TrackPos;
  return TRUE;
}

// Answers the position from before the call, unlike SetScrollInfo, which answers the new one; the
// range check is left to SetScrollInfo.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
  TWnd* w = FromHandle(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  int old = w->Scroll[bar].Pos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = position;
  SetScrollInfo(window, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND window, int bar) {
  TWnd* w = FromHandle(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  return w->Scroll[bar].Pos;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minimum;
  si.nMax = maximum;
  return SetScrollInfo(window, bar, &si, redraw) >= 0 && FromHandle(window) ? TRUE : FALSE;
}

// Either output pointer may be null when the caller wants just one of the limits.
BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(window, bar, &si)) return FALSE;
  if (minimum) *minimum = si.nMin;
  if (maximum) *maximum = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  TWnd* w = FromHandle(window);
  if (!w) return FALSE;
  if (bar == SB_HORZ || bar == SB_BOTH) SetBarShown(w, SB_HORZ, show);
  // Changing the first bar recalculates the frame through the window's handlers, so the window may
  // be gone before the second bar's turn.
  if (!FromHandle(window)) return FALSE;
  if (bar == SB_VERT || bar == SB_BOTH) SetBarShown(w, SB_VERT, show);
  return TRUE;
}

// Stores the arrow flags without touching the styles, so a disabled bar stays in place and is
// drawn grey. Both bars are repainted whichever was named; one that is not shown has an empty
// rectangle and draws nothing.
BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  TWnd* w = FromHandle(window);
  if (!w) return FALSE;
  if (bar == UINT(SB_HORZ) || bar == UINT(SB_BOTH)) w->Scroll[SB_HORZ].Disabled = arrows;
  if (bar == UINT(SB_VERT) || bar == UINT(SB_BOTH)) w->Scroll[SB_VERT].Disabled = arrows;
  ScrollBarChanged(w, SB_HORZ, true);
  ScrollBarChanged(w, SB_VERT, true);
  return TRUE;
}

BOOL GetScrollBarInfo(HWND window, LONG objectId, SCROLLBARINFO* info) {
  TWnd* w = FromHandle(window);
  if (!w || !info || (objectId != OBJID_HSCROLL && objectId != OBJID_VSCROLL)) return FALSE;
  int bar = objectId == OBJID_VSCROLL ? SB_VERT : SB_HORZ;
  TRect r = ScrollBarRect(w, bar);
  TPoint o = WindowOrigin(w);
  std::memset(info->rgstate, 0, sizeof info->rgstate);
  // A bar that is not shown still counts as a successful query: the sizes are zero and the state
  // says it is invisible.
  if (RectEmpty(r)) {
    info->rcScrollBar = {};
    info->dxyLineButton = info->xyThumbTop = info->xyThumbBottom = 0;
    info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
    return TRUE;
  }
  info->rcScrollBar = OffsetRectBy(r, o.X, o.Y);
  int length = bar == SB_VERT ? r.Height() : r.Width();
  TBarParts p = BarParts(w, bar, length);
  info->dxyLineButton = p.Arrow;
  // The thumb's ends are offsets from the start of the bar, while rcScrollBar is in screen
  // coordinates.
  info->xyThumbTop = p.ThumbStart;
  info->xyThumbBottom = p.ThumbStart + p.ThumbLength;
  if (w->Scroll[bar].Disabled == ESB_DISABLE_BOTH || (w->Style & WS_DISABLED))
    info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
  if (!ReallyVisible(w)) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
  return TRUE;
}

// ---- The default window procedure -------------------------------------------------------------

namespace {

// Draws a window into a foreign device context: first the frame, then the background and client,
// then the children, each of which prints itself by the same message. The context is saved and
// restored around each part, so a handler's changes to origin or clipping do not reach the next
// one.
void PrintInto(TWnd* w, HDC dc, LPARAM flags) {
  HWND h = w->Handle;
  if ((flags & PRF_CHECKVISIBLE) && !ReallyVisible(w)) return;
  int saved = SaveDC(dc);
  if (flags & PRF_NONCLIENT) {
    HRGN clip = CreateRectRgn(0, 0, w->Rect.Width(), w->Rect.Height());
    HRGN client = CreateRectRgn(w->Client.Left, w->Client.Top, w->Client.Right, w->Client.Bottom);
    // The frame is clipped to the window minus its client area, so painting it cannot cover client
    // pixels already in the target.
    CombineRgn(clip, clip, client, RGN_DIFF);
    POINT org;
    GetViewportOrgEx(dc, &org);
    // Clip regions are in device coordinates and ignore the viewport origin. When a child is
    // printed at (30, 40), the region has to be moved there by hand or it would clip the wrong
    // place.
    OffsetRgn(clip, org.X, org.Y);
    ExtSelectClipRgn(dc, clip, RGN_AND);
    DeleteObject(clip);
    DeleteObject(client);
    DefNcPaint(w, dc);
  }
  // The frame's clipping excludes the client area, so it must be undone before anything in the
  // client can be drawn.
  RestoreDC(dc, saved);
  if (!FromHandle(h)) return;
  saved = SaveDC(dc);
  // The origin moves to the client's corner, so handlers draw at (0, 0) as they do on the screen,
  // and the clip keeps them off the frame.
  OffsetViewportOrgEx(dc, w->Client.Left, w->Client.Top, nullptr);
  IntersectClipRect(dc, 0, 0, w->Client.Width(), w->Client.Height());
  if (flags & PRF_ERASEBKGND) Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if ((flags & PRF_CLIENT) && FromHandle(h)) Send(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
  if ((flags & PRF_CHILDREN) && FromHandle(h)) {
    std::vector<HWND> kids;
    // The children are taken from the back of the list, so its first one is printed last and lies
    // on top. Handles are collected beforehand because a handler may change the list or destroy a
    // child during the loop.
    for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it) kids.push_back((*it)->Handle);
    for (HWND k : kids) {
      TWnd* c = FromHandle(k);
      if (!c || !(c->Style & WS_VISIBLE)) continue;
      int s2 = SaveDC(dc);
      OffsetViewportOrgEx(dc, c->Rect.Left, c->Rect.Top, nullptr);
      IntersectClipRect(dc, 0, 0, c->Rect.Width(), c->Rect.Height());
      // The visibility check was made for the window being printed and is not repeated for each
      // child; the child's own WS_VISIBLE was tested above.
      Send(c, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags & ~PRF_CHECKVISIBLE);
      RestoreDC(dc, s2);
    }
  }
  RestoreDC(dc, saved);
}

LRESULT DefSetCursor(TWnd* w, WPARAM wParam, LPARAM lParam) {
  // The hit code must be read as a signed 16-bit value: HTERROR is negative and would not match
  // its case otherwise.
  int hit = SHORT(LOWORD(std::uintptr_t(lParam)));
  UINT mouse = HIWORD(std::uintptr_t(lParam));
  if (w->IsChild()) {
    if (Send(w->Parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  }
  switch (hit) {
    case HTERROR:
      // The beep answers a button press and not mere movement, which sends the same message with a
      // different upper word.
      if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
        MessageBeep(0);
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    case HTCLIENT:
      if (w->Class->Info.hCursor) {
        SetCursor(w->Class->Info.hCursor);
        return TRUE;
      }
      return FALSE;
    case HTLEFT:
    case HTRIGHT: SetCursor(LoadCursor(nullptr, IDC_SIZEWE)); return TRUE;
    case HTTOP:
    case HTBOTTOM: SetCursor(LoadCursor(nullptr, IDC_SIZENS)); return TRUE;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: SetCursor(LoadCursor(nullptr, IDC_SIZENWSE)); return TRUE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: SetCursor(LoadCursor(nullptr, IDC_SIZENESW)); return TRUE;
    default: SetCursor(LoadCursor(nullptr, IDC_ARROW)); return TRUE;
  }
}

// The sizes WM_GETMINMAXINFO allows a sizable or captioned top-level window.
MINMAXINFO TrackLimits(TWnd* w) {
  MINMAXINFO mmi;
  mmi.ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
  // The default position lies outside the screen by the frame's thickness, so a maximized window
  // hides its frame beyond the edges.
  mmi.ptMaxPosition = {-GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME)};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The defaults are filled in before the message is sent, so a window that ignores it, or changes
  // one field, still leaves usable values in the others.
  Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return mmi;
}

// Whether the mouse may size the window now: it has a sizing frame and is enabled, neither
// maximized nor minimized.
bool IsSizable(const TWnd* w) {
  return (w->Style & WS_THICKFRAME) && !(w->Style & (WS_MAXIMIZE | WS_DISABLED)) && !w->Iconic && !w->Minimized;
}

// The window a press on a sizing part of `w`'s frame sizes: a sizable top-level window itself,
// and the top-level window a child lies in for the bottom-right corner, the part a size grip
// (a status bar's, a scroll-bar corner's) answers for the form it sits in. Null when nothing is
// sized. An MDI child is sized as a top-level window is, and a size grip inside one sizes it.
TWnd* MdiChildAround(TWnd* w) {
  // The search starts with the window itself and goes up, so it finds the innermost MDI child and
  // stops at the top-level window.
  for (; w && w->IsChild(); w = w->Parent)
    if (IsMdiChild(w)) return w;
  return nullptr;
}

TWnd* SizedBy(TWnd* w, int hit) {
  TWnd* target = IsMdiChild(w) ? w
                 : w->IsChild() ? (hit == HTBOTTOMRIGHT ? (MdiChildAround(w) ? MdiChildAround(w) : TopLevelOf(w)) : nullptr)
                                : w;
  return target && IsSizable(target) ? target : nullptr;
}

// The move of the mouse applied to the edges that `edge` (WMSZ_LEFT .. WMSZ_BOTTOMRIGHT) names;
// an edge stops where the window would get smaller or larger than its track sizes, the other
// edges stay.
RECT SizedRect(const RECT& start, int edge, int dx, int dy, const MINMAXINFO& mmi) {
  RECT r = start;
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  // The maximum is raised to the minimum if a window asks for limits the wrong way round, because
  // std::clamp needs them in order.
  const int minW = mmi.ptMinTrackSize.X, maxW = std::max(minW, mmi.ptMaxTrackSize.X);
  const int minH = mmi.ptMinTrackSize.Y, maxH = std::max(minH, mmi.ptMaxTrackSize.Y);
  const int width = start.Right - start.Left, height = start.Bottom - start.Top;
  // A left edge is placed from the fixed right one, so hitting the limit does not push the window
  // along. For a window from 100 to 300 with a minimum of 120, moving 150 to the right leaves 50,
  // which becomes 120, and Left is 180.
  if (left) r.Left = start.Right - std::clamp(width - dx, minW, maxW);
  if (right) r.Right = start.Left + std::clamp(width + dx, minW, maxW);
  if (top) r.Top = start.Bottom - std::clamp(height - dy, minH, maxH);
  if (bottom) r.Bottom = start.Top + std::clamp(height + dy, minH, maxH);
  return r;
}

// Sizing a window with the mouse (WM_SYSCOMMAND SC_SIZE): while the left button is held the
// named edges follow the mouse, each new rectangle offered to the window as WM_SIZING first;
// letting go keeps the size, Escape puts the window back as it was. Sizing from the keyboard
// (no button held) is not offered.
void SizeLoop(TWnd* w, int edge) {
  HWND h = w->Handle;
  // GetKeyState is negative while the key is down, so the loop starts just when the left button is
  // held.
  if (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT || GetKeyState(VK_LBUTTON) >= 0) return;
  RECT start;
  GetWindowRect(h, &start);
  // An MDI child is placed in its client's coordinates.
  const TPoint origin = w->IsChild() ? ClientOrigin(w->Parent) : TPoint{0, 0};
  // SetWindowPos takes a child's position in its parent's client coordinates, so the screen
  // rectangle is converted once and later sizes and the Escape case use it as it is.
  start = OffsetRectBy(start, -origin.X, -origin.Y);
  POINT from;
  GetCursorPos(&from);
  SetCapture(h);
  Send(w, WM_ENTERSIZEMOVE, 0, 0);
  if (!FromHandle(h)) return;
  const MINMAXINFO limits = TrackLimits(w);
  HoldMouse(h, [&](const MSG& m) {
    if (m.message == WM_MOUSEMOVE) {
      POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      ClientToScreen(m.hwnd, &p);
      TWnd* cur = FromHandle(h);
      if (!cur) return THeld::Done;
      // Each rectangle is computed from the start and the whole distance moved, not from the
      // previous one. An edge that stopped at its limit therefore waits until the mouse comes back
      // to it.
      RECT r = SizedRect(start, edge, p.X - from.X, p.Y - from.Y, limits);
      // The handler may change the rectangle, for example to snap it to a grid, and the changed
      // one is applied. It can also destroy the window, hence the check that follows.
      Send(cur, WM_SIZING, WPARAM(edge), reinterpret_cast<LPARAM>(&r));
      if (FromHandle(h))
        SetWindowPos(h, nullptr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, SWP_NOZORDER | SWP_NOACTIVATE);
      return THeld::Taken;
    }
    if (m.message == WM_KEYDOWN && m.wParam == WPARAM(VK_ESCAPE)) {
      SetWindowPos(h, nullptr, start.Left, start.Top, start.Right - start.Left, start.Bottom - start.Top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return THeld::Done;
    }
    return THeld::Pass;
  });
  // The capture has been released by now, so the handler finds the mouse free, and the message
  // closes the WM_ENTERSIZEMOVE however the loop ended.
  if (TWnd* cur = FromHandle(h)) Send(cur, WM_EXITSIZEMOVE, 0, 0);
}

// Moving a window (WM_SYSCOMMAND SC_MOVE), inside its parent for a child window: with the left
// button held the window follows the mouse until the button comes up; chosen from the keyboard
// (no button held) the arrow keys move it by steps until Enter or a click. Escape puts it back.
void MoveLoop(TWnd* w) {
  constexpr int kStep = 8;
  HWND h = w->Handle;
  // The button's state at the start fixes the mode for the whole loop: with it held, mouse moves
  // drag the window; without it, they pass through and the arrow keys do the moving.
  const bool byMouse = GetKeyState(VK_LBUTTON) < 0;
  const TRect start = w->Rect;
  POINT from;
  GetCursorPos(&from);
  SetCapture(h);
  Send(w, WM_ENTERSIZEMOVE, 0, 0);
  if (!FromHandle(h)) return;
  TPoint offset{0, 0};
  // The offset is always counted from the starting place, so place({0, 0}) is enough to undo the
  // move. Three steps right and one up make the offset (24, -8).
  auto place = [&](TPoint to) {
    SetWindowPos(h, nullptr, start.Left + to.X, start.Top + to.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  HoldMouse(h, [&](const MSG& m) {
    if (!FromHandle(h)) return THeld::Done;
    if (m.message == WM_MOUSEMOVE && byMouse) {
      POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      ClientToScreen(m.hwnd, &p);
      // The mouse moving an MDI child counts only inside the client the child lies in.
      if (IsMdiChild(w)) {
        const TRect bounds = ScreenClientRect(w->Parent);
        // The last point inside is one less than the right edge. The inner max keeps the limits in
        // order when the client area is empty. This bounds the mouse and not the window, which can
        // still lie partly outside.
        p.X = std::clamp(p.X, bounds.Left, std::max(bounds.Left, bounds.Right - 1));
        p.Y = std::clamp(p.Y, bounds.Top, std::max(bounds.Top, bounds.Bottom - 1));
      }
      offset = {p.X - from.X, p.Y - from.Y};
      place(offset);
      return THeld::Taken;
    }
    if (m.message == WM_LBUTTONDOWN && !byMouse) return THeld::Done;
    if (m.message == WM_KEYDOWN) {
      switch (m.wParam) {
        case VK_ESCAPE: place({0, 0}); return THeld::Done;
        case VK_RETURN: return THeld::Done;
        case VK_LEFT: offset.X -= kStep; break;
        case VK_RIGHT: offset.X += kStep; break;
        case VK_UP: offset.Y -= kStep; break;
        case VK_DOWN: offset.Y += kStep; break;
        // Other keys are swallowed, as are key releases and characters below, so that typing
        // during a move does not reach the window.
        default: return THeld::Taken;
      }
      place(offset);
      return THeld::Taken;
    }
    if (m.message == WM_KEYUP || m.message == WM_CHAR) return THeld::Taken;
    return THeld::Pass;
  });
  if (TWnd* cur = FromHandle(h)) Send(cur, WM_EXITSIZEMOVE, 0, 0);
}

// A class may give a system colour index plus one in place of a brush, so small values are turned
// back into an index: COLOR_WINDOW is 5, is stored as 6 and becomes 5 again. Without a brush
// nothing is painted.
void FillBackground(TWnd* w, HDC dc) {
  HBRUSH b = w->Class->Info.hbrBackground;
  if (!b) return;
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(b);
  if (v <= 31) b = GetSysColorBrush(int(v) - 1);
  RECT r{0, 0, w->Client.Width(), w->Client.Height()};
  FillRect(dc, &r, b);
}

}  // namespace

// Many cases do their work by sending the next message instead of acting directly: letting go on
// the close button sends WM_SYSCOMMAND, that sends WM_CLOSE, and that destroys the window. A
// program can step in at each stage, so shortening the chain would take those chances away.
// Messages without a case answer 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWnd* w = FromHandle(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // The name can be a resource number disguised as a pointer, which must not be read as text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->Text = cs->lpszName;
      if (w->Style & (WS_HSCROLL | WS_VSCROLL)) {
        for (auto& s : w->Scroll) s = TScrollBarState{};
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // The message has two forms, but in both the first rectangle holds the window on entry and
      // takes the client area on return, so one calculation serves for both.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                       : reinterpret_cast<RECT*>(lParam);
      if (r) *r = ClientFor(w, *r);
      return 0;
    }
    case WM_NCHITTEST: return DefHitTest(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: {
      // A client area that covers the whole window leaves no frame to paint.
      if (w->Client == TRect{0, 0, w->Rect.Width(), w->Rect.Height()}) return 0;
      HDC dc = GetWindowDC(window);
      // The client area is not the frame's to paint.
      ExcludeClipRect(dc, w->Client.Left, w->Client.Top, w->Client.Right, w->Client.Bottom);
      DefNcPaint(w, dc);
      ReleaseDC(window, dc);
      return 0;
    }
    case WM_NCACTIVATE:
      // The state is stored even without a caption, but the frame is redrawn just for a caption,
      // the part whose colours depend on it.
      w->NcActive = wParam != 0;
      if (CaptionHeight(w->Style, w->ExStyle))
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return TRUE;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        ScrollBarClick(w, int(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      } else if (wParam == HTCAPTION || wParam == HTCLOSE) {
        TWnd* top = TopLevelOf(w);
        // Activation runs handlers that may destroy the window, so the handle is checked again
        // before the caption's move command is sent.
        if (top->Handle != S().Active) ActivateInternal(top->Handle, WA_CLICKACTIVE);
        // The caption of an MDI child moves it.
        if (wParam == HTCAPTION && FromHandle(window) && IsMdiChild(w) && !(w->Style & WS_MAXIMIZE))
          Send(w, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      } else if (wParam >= WPARAM(HTLEFT) && wParam <= WPARAM(HTBOTTOMRIGHT)) {
        // The hit codes from HTLEFT to HTBOTTOMRIGHT and the WMSZ edges run in the same order, so
        // a shift converts them: HTBOTTOMRIGHT, 17, becomes 17 - 10 + 1 = 8. The edge rides in the
        // low four bits of the command.
        if (TWnd* sized = SizedBy(w, int(wParam)))
          Send(sized, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + WMSZ_LEFT), lParam);
      }
      return 0;
    case WM_NCLBUTTONUP:
      // The press on the close button just activates the window; closing waits for the release
      // over the button, so the user can still move off it.
      if (wParam == HTCLOSE) Send(w, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_NCLBUTTONDBLCLK: return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command carry a sizing edge or a hit code, so they are masked off
      // before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(w, WM_CLOSE, 0, 0);
      else if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(window, SW_MINIMIZE);
      else if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(window, SW_RESTORE);
      else if ((wParam & 0xFFF0) == SC_MAXIMIZE) ShowWindow(window, SW_MAXIMIZE);
      else if ((wParam & 0xFFF0) == SC_MOVE && !(w->Style & WS_MAXIMIZE)) MoveLoop(w);
      else if ((wParam & 0xFFF0) == SC_SIZE && (!w->IsChild() || IsMdiChild(w)) && IsSizable(w)) SizeLoop(w, int(wParam & 0xF));
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == WPARAM(VK_F4) && (lParam & KF_ALTDOWN_BIT))
        Send(TopLevelOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
      // Shift+F10 asks for the window's context menu from the keyboard (the point (-1, -1)).
      else if (wParam == WPARAM(VK_F10) && GetKeyState(VK_SHIFT) < 0)
        Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), LPARAM(0xFFFFFFFF));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // So does the menu key when it is let go.
      if (wParam == WPARAM(VK_APPS)) Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), LPARAM(0xFFFFFFFF));
      return 0;
    case WM_SETICON: {
      // The value indexes w->Icons, so larger ones are turned away. The previous icon is handed
      // back and not destroyed here.
      if (wParam > ICON_BIG) return 0;
      HICON old = w->Icons[wParam];
      w->Icons[wParam] = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      if (wParam == ICON_SMALL2) return reinterpret_cast<LRESULT>(w->Icons[ICON_SMALL] ? w->Icons[ICON_SMALL] : w->Icons[ICON_BIG]);
      return wParam <= ICON_BIG ? reinterpret_cast<LRESULT>(w->Icons[wParam]) : 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair draws nothing of its own but validates the update region; without it the window
      // would be asked to paint again and again.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      if (!w->Class->Info.hbrBackground) return 0;
      FillBackground(w, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PRINT:
      PrintInto(w, reinterpret_cast<HDC>(wParam), lParam);
      return 0;
    case WM_PRINTCLIENT: return 0;
    case WM_SETTEXT:
      w->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (w->IsTopLevel()) NotifyBackend(w, wcText);
      if (CaptionHeight(w->Style, w->ExStyle))
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return TRUE;
    case WM_GETTEXT: {
      int max = int(wParam);
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || max <= 0) return 0;
      // The size given includes the ending zero: "Hello" into a buffer of 4 copies "Hel", ends it
      // and answers 3.
      int n = std::min<int>(int(w->Text.size()), max - 1);
      std::memcpy(out, w->Text.data(), std::size_t(n));
      out[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->Text.size());
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_WINDOWPOSCHANGING: {
      // A sizable or captioned top-level window keeps to the sizes WM_GETMINMAXINFO allows. A
      // caption takes both of WS_CAPTION's bits: a popup with a thin border alone (a hint) has
      // none and keeps any size.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      const bool captioned = (w->Style & WS_CAPTION) == WS_CAPTION;
      if (!pos || (pos->flags & SWP_NOSIZE) || !w->IsTopLevel() || w->IsChild() ||
          !((w->Style & WS_THICKFRAME) || captioned))
        return 0;
      // The window is asked for its limits at each size change, so they can vary while it is open;
      // a change that keeps the size returned above without asking.
      const MINMAXINFO mmi = TrackLimits(w);
      pos->cx = std::clamp(pos->cx, mmi.ptMinTrackSize.X, std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
      pos->cy = std::clamp(pos->cy, mmi.ptMinTrackSize.Y, std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOCLIENTSIZE) || !(pos->flags & SWP_NOSIZE)) {
        if (!(pos->flags & SWP_NOSIZE) || !(pos->flags & SWP_NOCLIENTSIZE))
          Send(w, WM_SIZE,
               w->Iconic || w->Minimized                     ? SIZE_MINIMIZED
               : IsMdiChild(w) && (w->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                             : SIZE_RESTORED,
               MAKELPARAM(w->Client.Width(), w->Client.Height()));
      }
      // WM_SIZE may have destroyed the window. WM_MOVE reports the client area's corner and not
      // the frame's, and is sent too when just the client moved inside the window.
      if (FromHandle(window) && (!(pos->flags & SWP_NOMOVE) || !(pos->flags & SWP_NOCLIENTMOVE)))
        Send(w, WM_MOVE, 0, MAKELPARAM(w->Rect.Left + w->Client.Left, w->Rect.Top + w->Client.Top));
      return 0;
    }
    case WM_MOUSEACTIVATE:
      if (w->IsChild()) {
        // The parents are asked first, from the top down, and a nonzero answer from one of them
        // settles it for the child.
        LRESULT r = Send(w->Parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // The upper word tells that the window is minimized; such a window becomes active without
      // taking the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocusInternal(window);
      return 0;
    case WM_SETCURSOR: return DefSetCursor(w, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      // The message climbs from parent to parent until one handles it, and a top-level window ends
      // the climb with 0.
      if (w->IsChild()) return Send(w->Parent, message, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries screen coordinates, while the button message has client ones; the
      // non-client message below is in screen coordinates already.
      ClientToScreen(window, &p);
      Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(p.X, p.Y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lParam);
      return 0;
    case WM_CANCELMODE:
      if (S().Capture == window) ReleaseCapture();
      return 0;
    case WM_SETREDRAW:
      // Turning redraw off hides the window from painting without hiding it.
      if (wParam)
        w->Style |= WS_VISIBLE;
      else
        w->Style &= ~WS_VISIBLE;
      return 0;
    case WM_SHOWWINDOW: return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // The text background and the returned brush use the same system colour, so letters do not
      // stand in boxes of another shade. Edits and lists take the window colour, the others the
      // button face. System brushes belong to the system and must not be deleted by the receiver.
      SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    default: return 0;
  }
}
