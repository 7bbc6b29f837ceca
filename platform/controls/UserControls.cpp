/*
 * Implements the window classes BUTTON, STATIC, EDIT, LISTBOX and SCROLLBAR on top of the window
 * system. Registering them comes before the first window of these classes. Apart from STATIC,
 * which keeps just a font property, a window owns a state object that StateLifetime makes and
 * deletes. Input and control messages change that state, invalidate the window and report to the
 * parent by message; WM_PAINT later goes through PaintMessage to the class's paint function, which
 * draws from the state. Hit testing, scrolling and painting share the same geometry helpers, so
 * they have to be changed together.
 */
#include "platform/controls/UserControls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// One property name serves the four classes that keep a state, since a window belongs to one
// class. The type behind it is not recorded, so StateOf must be asked for the type that the
// window's own procedure stored.
constexpr const char* kStateProp = "StdControlState";

// ---- Shared helpers ---------------------------------------------------------------------------

template <class T>
T* StateOf(HWND window) {
  // Null before WM_NCCREATE and again once WM_NCDESTROY has removed the property. The procedures
  // test for that and hand such early or late messages to DefWindowProc.
  return static_cast<T*>(GetProp(window, kStateProp));
}

// The state of a standard window lives from WM_NCCREATE (made from the creation record) to
// WM_NCDESTROY. True when the message was one of those two (answered in `result`).
template <class T>
bool StateLifetime(HWND w, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_NCCREATE) {
    // The state is in place before DefWindowProc handles WM_NCCREATE below, so a message sent from
    // inside that call already finds it. The creation record is needed during the constructor
    // alone; what must outlast it is taken over there.
    SetProp(w, kStateProp, new T(reinterpret_cast<const CREATESTRUCT*>(lParam)));
  } else if (msg == WM_NCDESTROY) {
    // The object goes first and the property right after it, both before DefWindowProc: a message
    // that arrives during that last call then finds no state instead of a dangling pointer.
    delete StateOf<T>(w);
    RemoveProp(w, kStateProp);
  } else {
    return false;
  }
  result = DefWindowProc(w, msg, wParam, lParam);
  return true;
}

// Read from the window at each use, because styles change during its life: BM_SETSTYLE,
// EM_SETREADONLY and the scroll bars that come and go all rewrite the bits.
DWORD StyleOf(HWND window) { return DWORD(GetWindowLongPtr(window, GWL_STYLE)); }

// Sends WM_COMMAND with the control's id in the low word, the notification code in the high word
// and the window in lParam. SendMessage returns after the parent's handler has run, so state that
// the parent may query has to be stored before this call.
void Notify(HWND window, WORD code) {
  HWND parent = GetParent(window);
  // For a popup window GetParent gives the owner, so WS_CHILD is tested as well before a command
  // is sent.
  if (!parent || !(StyleOf(window) & WS_CHILD)) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(int(GetWindowLongPtr(window, GWLP_ID)), code),
              reinterpret_cast<LPARAM>(window));
}

// The brush (and the DC's colours) the parent gives for the control.
HBRUSH ControlColor(HWND window, HDC dc, UINT msg) {
  HWND parent = GetParent(window);
  LRESULT r = 0;
  if (parent && (StyleOf(window) & WS_CHILD))
    r = SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  // A zero answer, or no parent to ask, falls back to the default brush and colours. Either way
  // the call also sets the text and background colours of the DC, which is why painters that need
  // the text colour read it after this call.
  if (!r) r = DefWindowProc(window, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  return reinterpret_cast<HBRUSH>(r);
}

// A null font means that WM_SETFONT has not come or has reset the font; the system font then
// serves both measuring and drawing.
HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

int TextHeight(HDC dc) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  return tm.tmHeight;
}

// Text in the disabled look: a highlight shadow under grey text.
void DrawDisabledText(HDC dc, const AnsiString& text, RECT r, UINT format) {
  // The highlight copy has to be drawn first: the grey text then covers it except for the one
  // pixel that sticks out to the right and below. The DC gets its earlier text colour back at the
  // end.
  const COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT shadow{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
  DrawText(dc, text.c_str(), int(text.size()), &shadow, format);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), int(text.size()), &r, format);
  SetTextColor(dc, old);
}

// WM_PAINT of a standard window: into the DC the message brings, or between BeginPaint and
// EndPaint.
LRESULT PaintMessage(HWND w, WPARAM wParam, void (*paint)(HWND, HDC)) {
  // A DC in wParam belongs to the sender, so it is painted into without BeginPaint and EndPaint,
  // and the window's update region stays as it is.
  if (wParam) {
    paint(w, reinterpret_cast<HDC>(wParam));
    return 0;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  paint(w, dc);
  EndPaint(w, &ps);
  return 0;
}

// The buffer holds one character more than the text because GetWindowText also writes a
// terminator. For "OK" the length is 2, the buffer 3, and the final resize drops the terminator
// again.
AnsiString WindowText(HWND window) {
  const int n = GetWindowTextLength(window);
  std::string s(std::size_t(n) + 1, '\0');
  GetWindowText(window, s.data(), n + 1);
  s.resize(std::size_t(n));
  return s;
}

bool CopyToClipboard(HWND owner, const AnsiString& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  // Clipboard data has to be a moveable global block, and CF_TEXT ends at a zero, so the
  // terminator is copied along. After SetClipboardData the block belongs to the system, which is
  // why it is not freed here.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (memory) {
    auto* p = static_cast<char*>(GlobalLock(memory));
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
  }
  CloseClipboard();
  return memory != nullptr;
}

// Gives an empty string when the clipboard cannot be opened or holds no text. The data belongs to
// the clipboard, so it is copied into `result` while the block is locked and the clipboard still
// open.
AnsiString ClipboardText(HWND owner) {
  AnsiString result;
  if (!OpenClipboard(owner)) return result;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      result = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return result;
}

// ---- BUTTON -----------------------------------------------------------------------------------

struct TButtonState {
  // StateLifetime hands each state type the creation record. A button needs nothing from it, since
  // its type and style are read from the window when they matter.
  explicit TButtonState(const CREATESTRUCT*) {}
  HFONT Font = nullptr;
  // One of BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE. BM_SETCHECK is the one place that
  // writes it, which keeps the repaint and the tab stop in step with it.
  WPARAM Check = BST_UNCHECKED;
  // The pressed look, whether it comes from the mouse, the space key or BM_SETSTATE. At the
  // release of the mouse it also decides whether the press counts as a click.
  bool Pushed = false;
  bool Focused = false;
  bool Tracking = false;  // the mouse went down on the button and has not come up
  // The keyboard's counterpart of Tracking: set by the first WM_KEYDOWN of the space key and
  // cleared by its release or by the loss of focus.
  bool SpaceDown = false;
};

DWORD ButtonType(HWND w) { return StyleOf(w) & BS_TYPEMASK; }
// BS_OWNERDRAW is left out on purpose of the test: such a button behaves like a push button but is
// drawn by the parent, so the callers that want it name it themselves.
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON; }
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Draws one of four kinds: owner-drawn, group box, push button, or check box and radio button. The
// first three return early, and the branches that select a font put the old one back before they
// leave.
void PaintButton(HWND w, HDC dc) {
  auto* s = StateOf<TButtonState>(w);
  const DWORD style = StyleOf(w), type = style & BS_TYPEMASK;
  const bool enabled = IsWindowEnabled(w);
  RECT client;
  GetClientRect(w, &client);
  // The parent draws the whole button, background included, so this branch comes before the fill
  // and the font selection below. The item state tells it about the press, the focus and the
  // disabled look.
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT di;
    di.CtlType = ODT_BUTTON;
    di.CtlID = UINT(GetWindowLongPtr(w, GWLP_ID));
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (s->Pushed ? ODS_SELECTED : 0) | (s->Focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    di.hwndItem = w;
    di.hDC = dc;
    di.rcItem = client;
    if (HWND parent = GetParent(w)) SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    return;
  }
  // The brush is kept after the fill because a group box needs it again to blank the frame behind
  // its caption.
  HBRUSH brush = ControlColor(w, dc, IsPush(type) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  FillRect(dc, &client, brush);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(s->Font));
  SetBkMode(dc, TRANSPARENT);
  const AnsiString text = WindowText(w);
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  if (type == BS_GROUPBOX) {
    // The frame starts half a text height down, so its top edge runs through the middle of the
    // caption. With a height of 16 the frame begins at y = 8 while the caption fills 0 to 16.
    const int th = TextHeight(dc);
    RECT frame{client.Left, client.Top + th / 2, client.Right, client.Bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      RECT t{client.Left + 8, client.Top, client.Right - 8, client.Top + th};
      // DT_CALCRECT shrinks this copy to the caption's real width. The patch filled from it, two
      // pixels wider on each side but ending at least 6 pixels before the right edge, cuts a gap
      // into the frame line before the text is drawn.
      RECT calc = t;
      DrawText(dc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
      RECT back{calc.Left - 2, calc.Top, std::min<int>(calc.Right + 2, client.Right - 6), calc.Bottom};
      FillRect(dc, &back, brush);
      if (enabled)
        DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE);
      else
        DrawDisabledText(dc, text, t, DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    return;
  }
  RECT textRect = client;
  if (IsPush(type)) {
    RECT r = client;
    const bool isDefault = type == BS_DEFPUSHBUTTON;
    // The black frame takes the outermost pixel, so the button proper, its text and its focus
    // rectangle all move in by one. They are derived from `r`, which is why it is shrunk here.
    if (isDefault) {
      FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    if (s->Pushed && isDefault) {
      // A pressed default button is a flat shadow frame.
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (s->Pushed ? DFCS_PUSHED : 0));
    }
    textRect = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    // A pressed button shifts its text one pixel right and down to follow the sunken edge.
    if (s->Pushed) textRect = {textRect.Left + 1, textRect.Top + 1, textRect.Right + 1, textRect.Bottom + 1};
    format |= DT_CENTER | DT_VCENTER;
    // The two alignment bits are compared as a pair. With neither set, or both, the text stays
    // centred; testing single bits would take the centred style for left.
    if ((style & 0x0300) == BS_LEFT) format = (format & ~DT_CENTER);
    if ((style & 0x0300) == BS_RIGHT) format = (format & ~DT_CENTER) | DT_RIGHT;
    if (enabled)
      DrawText(dc, text.c_str(), -1, &textRect, format);
    else
      DrawDisabledText(dc, text, textRect, format);
    if (s->Focused) {
      RECT f{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
      DrawFocusRect(dc, &f);
    }
    SelectObject(dc, oldFont);
    return;
  }
  // Check boxes and radio buttons: the mark on one side, the text beside it.
  constexpr int kMark = 13;
  const bool markRight = (style & BS_LEFTTEXT) != 0;
  // Centres the 13-pixel mark: in a window 21 pixels high it starts at (21 - 13) / 2 = 4 and ends
  // at 17. The text rectangle below keeps 4 pixels away from it.
  const int markTop = client.Top + (client.Height() - kMark) / 2;
  RECT mark = markRight ? RECT{client.Right - kMark, markTop, client.Right, markTop + kMark}
                        : RECT{client.Left, markTop, client.Left + kMark, markTop + kMark};
  UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (s->Check == BST_CHECKED) state |= DFCS_CHECKED;
  // The third state is drawn as a checked mark with the three-state flag added, so both flags are
  // needed.
  if (s->Check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (s->Pushed) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &mark, DFC_BUTTON, state);
  textRect = markRight ? RECT{client.Left, client.Top, client.Right - kMark - 4, client.Bottom}
                       : RECT{client.Left + kMark + 4, client.Top, client.Right, client.Bottom};
  format |= DT_VCENTER;
  if (enabled)
    DrawText(dc, text.c_str(), -1, &textRect, format);
  else
    DrawDisabledText(dc, text, textRect, format);
  // The focus rectangle hugs the text, not the window, so the text is measured again. DT_VCENTER
  // centres the text in `textRect`, and the same centring is repeated here: in a height of 20 a
  // text 13 high starts at 3, and the frame runs from 2 to 17. Without text there is nothing to
  // frame.
  if (s->Focused && !text.empty()) {
    RECT calc = textRect;
    DrawText(dc, text.c_str(), -1, &calc, format | DT_CALCRECT);
    const int h = calc.Height();
    RECT f{calc.Left - 1, textRect.Top + (textRect.Height() - h) / 2 - 1, calc.Right + 1,
           textRect.Top + (textRect.Height() - h) / 2 + h + 1};
    f.Right = std::min(f.Right, client.Right);
    DrawFocusRect(dc, &f);
  }
  SelectObject(dc, oldFont);
}

// The auto radio buttons of a group (between WS_GROUP marks) lose their check.
void UncheckGroupSiblings(HWND w) {
  HWND parent = GetParent(w);
  if (!parent) return;
  std::vector<HWND> siblings;
  // The sibling order of the parent's children defines the groups. The list is taken before a
  // message is sent, so the walk does not depend on what the handlers do to that order.
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
  const auto it = std::find(siblings.begin(), siblings.end(), w);
  if (it == siblings.end()) return;
  // The search back starts at the button itself, so a button that carries WS_GROUP opens its own
  // group. With no mark before it the group starts at the first child.
  std::size_t first = std::size_t(it - siblings.begin());
  while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
  for (std::size_t i = first; i < siblings.size(); ++i) {
    // The next WS_GROUP ends the group. For A (group), B, C and D (group) with C clicked, the walk
    // starts at A, clears A and B, skips C and stops at D.
    if (i > first && (StyleOf(siblings[i]) & WS_GROUP)) break;
    HWND c = siblings[i];
    // The check goes through BM_SETCHECK and not straight into the state, so that the sibling
    // repaints itself. That message sends no notification, so the parent hears just of the clicked
    // button.
    if (c != w && ButtonType(c) == BS_AUTORADIOBUTTON && StateOf<TButtonState>(c)) SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// What a finished click does, whether from the mouse, the space key, keyboard focus on a radio
// button or BM_CLICK. The auto types change their own check first; the plain check box and radio
// types leave the check to the parent, which gets BN_CLICKED.
void ButtonClicked(HWND w) {
  const DWORD type = ButtonType(w);
  switch (type) {
    case BS_AUTOCHECKBOX:
      SendMessage(w, BM_SETCHECK, StateOf<TButtonState>(w)->Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE: {
      const WPARAM c = StateOf<TButtonState>(w)->Check;
      // The three states go round: unchecked, checked, indeterminate, unchecked.
      SendMessage(w, BM_SETCHECK, c == BST_UNCHECKED ? BST_CHECKED : c == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED, 0);
      break;
    }
    case BS_AUTORADIOBUTTON:
      SendMessage(w, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroupSiblings(w);
      break;
    default: break;
  }
  // Sent last, after the checks of this button and its group are settled, so a parent that asks
  // with BM_GETCHECK in its handler gets the new values.
  Notify(w, BN_CLICKED);
}

void SetPushed(HWND w, bool pushed) {
  auto* s = StateOf<TButtonState>(w);
  // Mouse moves call this over and over during a press; leaving early keeps them from repainting a
  // button whose look has not changed.
  if (s->Pushed == pushed) return;
  s->Pushed = pushed;
  InvalidateRect(w, nullptr, FALSE);
}

// A mouse press is a small state machine: WM_LBUTTONDOWN captures the mouse and sets Tracking,
// moves turn Pushed off and on, and WM_LBUTTONUP clicks when Pushed still holds. The space key
// runs its own version with SpaceDown.
LRESULT ButtonProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (StateLifetime<TButtonState>(w, msg, wParam, lParam, result)) return result;
  auto* s = StateOf<TButtonState>(w);
  if (!s) return DefWindowProc(w, msg, wParam, lParam);
  const DWORD type = ButtonType(w);
  switch (msg) {
    case WM_SETFONT:
      s->Font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    // Claims the background as erased, because PaintButton fills the client area itself; erasing
    // first would make the button flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(w, wParam, PaintButton);
    case WM_SETTEXT:
    case WM_ENABLE: {
      // DefWindowProc stores the new text first; the repaint that follows reads it back through
      // WindowText.
      const LRESULT r = DefWindowProc(w, msg, wParam, lParam);
      InvalidateRect(w, nullptr, TRUE);
      return r;
    }
    // The dialog manager uses these codes to find the default push button, to move among the radio
    // buttons of a group and to leave group boxes out, so they must follow the current type.
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPush(type) || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    // The click on focus is held back while the left mouse button is down: that press ends in
    // WM_LBUTTONUP, which clicks by itself, and the parent would otherwise be notified twice.
    case WM_SETFOCUS:
      s->Focused = true;
      InvalidateRect(w, nullptr, FALSE);
      // Reaching a radio button with the keyboard checks it.
      if (IsRadio(type) && s->Check != BST_CHECKED && GetKeyState(VK_LBUTTON) >= 0) ButtonClicked(w);
      return 0;
    case WM_KILLFOCUS:
      s->Focused = false;
      // Losing the focus cancels a space press without a click. A mouse press keeps its look,
      // since it is governed by the capture and not by the focus.
      s->SpaceDown = false;
      if (s->Pushed && !s->Tracking) SetPushed(w, false);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDBLCLK:
      // For these types the second press of a double click is a notification of its own and starts
      // no tracking, so the release after it does nothing. The other types fall through and treat
      // it as a new press, so fast clicking counts each click.
      if (IsRadio(type) || type == BS_OWNERDRAW) {
        Notify(w, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      if (GetFocus() != w) SetFocus(w);
      // The capture brings moves and the release here even when the mouse has left the button;
      // without it the button could stay pressed.
      SetCapture(w);
      s->Tracking = true;
      SetPushed(w, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->Tracking) {
        RECT r;
        GetClientRect(w, &r);
        const POINT p = MAKEPOINT(lParam);
        // Dragging off the button lifts it and dragging back presses it again, so the user can let
        // go outside to cancel.
        SetPushed(w, p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!s->Tracking) return 0;
      // Order matters: ReleaseCapture sends WM_CAPTURECHANGED, which would treat the press as
      // cancelled were Tracking still set, and Pushed is saved before SetPushed clears it. The
      // click comes last, when the button is back at rest.
      s->Tracking = false;
      const bool click = s->Pushed;
      SetPushed(w, false);
      ReleaseCapture();
      if (click) ButtonClicked(w);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture in the middle of a press, so the press ends without a
      // click.
      if (s->Tracking && reinterpret_cast<HWND>(lParam) != w) {
        s->Tracking = false;
        SetPushed(w, false);
      }
      return 0;
    case WM_KEYDOWN:
      // A held key repeats WM_KEYDOWN; SpaceDown lets the first one through. The click follows in
      // WM_KEYUP.
      if (wParam == WPARAM(VK_SPACE) && type != BS_GROUPBOX && !s->SpaceDown) {
        s->SpaceDown = true;
        SetPushed(w, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == WPARAM(VK_SPACE) && s->SpaceDown) {
        s->SpaceDown = false;
        SetPushed(w, false);
        ButtonClicked(w);
      }
      return 0;
    case WM_CHAR: return 0;
    case BM_GETCHECK: return LRESULT(s->Check);
    case BM_SETCHECK: {
      WPARAM value = wParam;
      // A button with two states has no indeterminate look, so a request for it counts as checked.
      if (value == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) value = BST_CHECKED;
      if (value != s->Check) {
        s->Check = value;
        InvalidateRect(w, nullptr, FALSE);
        // A checked auto radio button makes itself the group's tab stop.
        if (type == BS_AUTORADIOBUTTON) {
          LONG_PTR st = GetWindowLongPtr(w, GWL_STYLE);
          SetWindowLongPtr(w, GWL_STYLE, value == BST_CHECKED ? (st | WS_TABSTOP) : st);
        }
      }
      return 0;
    }
    case BM_GETSTATE:
      // Packs the check state and the flags into one value: a checked button with the focus gives
      // 1 | 8 = 9.
      return LRESULT(s->Check | (s->Pushed ? BST_PUSHED : 0) | (s->Focused ? BST_FOCUS : 0));
    case BM_SETSTATE: SetPushed(w, wParam != 0); return 0;
    case BM_SETSTYLE: {
      const LONG_PTR st = GetWindowLongPtr(w, GWL_STYLE);
      // The button styles sit in the low word; the high word holds the general window styles, such
      // as visible or disabled, and is carried over unchanged.
      SetWindowLongPtr(w, GWL_STYLE, (st & ~LONG_PTR(0xFFFF)) | LONG_PTR(wParam & 0xFFFF));
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    }
    // Acts at once, without the pressed look and without moving the focus. A disabled button
    // ignores it.
    case BM_CLICK:
      if (IsWindowEnabled(w)) ButtonClicked(w);
      return 0;
    default: return DefWindowProc(w, msg, wParam, lParam);
  }
}

// ---- STATIC -----------------------------------------------------------------------------------

void PaintStatic(HWND w, HDC dc) {
  RECT client;
  GetClientRect(w, &client);
  FillRect(dc, &client, ControlColor(w, dc, WM_CTLCOLORSTATIC));
  // A static control has no state object; its font is a window property of its own, and a missing
  // one gives null, which FontOr turns into the system font.
  HGDIOBJ old = SelectObject(dc, FontOr(static_cast<HFONT>(GetProp(w, "StaticFont"))));
  SetBkMode(dc, TRANSPARENT);
  const DWORD style = StyleOf(w);
  // The low two style bits hold the alignment. The text wraps at words, so a static control can
  // show several lines.
  UINT format = DT_WORDBREAK | ((style & 3) == SS_CENTER ? DT_CENTER : (style & 3) == SS_RIGHT ? DT_RIGHT : DT_LEFT);
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  const AnsiString text = WindowText(w);
  if (IsWindowEnabled(w))
    DrawText(dc, text.c_str(), -1, &client, format);
  else
    DrawDisabledText(dc, text, client, format);
  SelectObject(dc, old);
}

LRESULT StaticProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFONT:
      SetProp(w, "StaticFont", reinterpret_cast<HANDLE>(wParam));
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(GetProp(w, "StaticFont"));
    // Only the property entry is removed. The font belongs to whoever set it and is not deleted.
    case WM_NCDESTROY: RemoveProp(w, "StaticFont"); return DefWindowProc(w, msg, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT:
    case WM_ENABLE: {
      const LRESULT r = DefWindowProc(w, msg, wParam, lParam);
      InvalidateRect(w, nullptr, TRUE);
      return r;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Mouse input passes through to the window underneath, so a label over another control or over
    // the parent does not swallow clicks.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_PAINT: return PaintMessage(w, wParam, PaintStatic);
    default: return DefWindowProc(w, msg, wParam, lParam);
  }
}

// ---- EDIT -------------------------------------------------------------------------------------

struct TLine {
  int Start = 0;   // first character
  int Length = 0;  // characters shown (without the line break)
};

// The text is one flat string, and Anchor, Caret and the undo copies are indexes into it. Visual
// lines are not stored: Layout works them out anew when they are needed, so a change of text, font
// or width leaves no stale line table behind.
struct TEditState {
  explicit TEditState(const CREATESTRUCT* cs) {
    // The name in a creation record can be a small resource number instead of a pointer; reading
    // that as a string would fail, so it is tested first.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) Text = cs->lpszName;
    if (cs && (cs->style & ES_UPPERCASE)) Text = AnsiUpperCase(Text);
    if (cs && (cs->style & ES_LOWERCASE)) Text = AnsiLowerCase(Text);
    if (cs && (cs->style & ES_PASSWORD)) Password = '*';
  }
  AnsiString Text;
  // The end of the selection that stays put, while Caret is the end that moves. Equal values mean
  // no selection; SelMin and SelMax give the ordered pair. Both lie between 0 and the text's size.
  int Anchor = 0;
  int Caret = 0;
  int LeftMargin = 1;
  int RightMargin = 1;
  // The longest text that typing, pasting and EM_REPLACESEL may produce. WM_SETTEXT does not look
  // at it.
  int Limit = 0x7FFFFFFE;
  // Zero shows the text itself; another value is drawn and measured in place of each character.
  char Password = 0;
  bool Modified = false;
  bool CanUndo = false;
  // One step of undo: a full copy of the text with its selection, taken before a change. CanUndo
  // tells whether it is valid.
  AnsiString UndoText;
  int UndoAnchor = 0;
  int UndoCaret = 0;
  // Pixels the text is shifted to the left. A multi-line edit that wraps keeps it at 0.
  int ScrollX = 0;
  // Index of the topmost shown visual line, so a soft-wrapped paragraph counts as several.
  int FirstLine = 0;
  HFONT Font = nullptr;
  bool Focused = false;
  bool Selecting = false;
  // Set once EM_SETRECT or EM_SETRECTNP has given a rectangle; it then replaces the one computed
  // from the client area and the margins, which no longer follows the window's size.
  bool HasRect = false;
  RECT FormatRect;
};

bool Multi(HWND w) { return (StyleOf(w) & ES_MULTILINE) != 0; }
int SelMin(const TEditState* s) { return std::min(s->Anchor, s->Caret); }
int SelMax(const TEditState* s) { return std::max(s->Anchor, s->Caret); }

// A DC with the edit's font selected, for measuring.
class TMeasureDC {
 public:
  // The members are initialised in the order they are declared, and each needs the one before it,
  // so that order must stay: the DC comes from the window, and the old font comes from selecting
  // into the DC.
  TMeasureDC(HWND w, HFONT font) : FWindow(w), FDC(GetDC(w)), FOld(SelectObject(FDC, FontOr(font))) {}
  ~TMeasureDC() {
    SelectObject(FDC, FOld);
    ReleaseDC(FWindow, FDC);
  }
  // A copy would select the font back and release the DC a second time.
  TMeasureDC(const TMeasureDC&) = delete;
  TMeasureDC& operator=(const TMeasureDC&) = delete;
  operator HDC() const { return FDC; }

 private:
  HWND FWindow;
  HDC FDC;
  HGDIOBJ FOld;
};

AnsiString Shown(const TEditState* s, int start, int length) {
  // In a password edit measuring and drawing see just the substitute characters, one for each real
  // one. Positions therefore stay the same as in the text, while widths do not depend on it.
  if (s->Password) return AnsiString(std::size_t(std::max(0, length)), s->Password);
  return s->Text.substr(std::size_t(start), std::size_t(std::max(0, length)));
}

RECT FormatRect(HWND w, const TEditState* s) {
  // A rectangle set by message wins over the margins. Otherwise a client width of 100 with margins
  // of 1 gives the columns 1 to 99, and a one-line edit also starts one pixel lower.
  if (s->HasRect) return s->FormatRect;
  RECT r;
  GetClientRect(w, &r);
  r.Left += s->LeftMargin;
  r.Right -= s->RightMargin;
  if (!Multi(w)) r.Top += 1;
  return r;
}

int TextWidth(HDC dc, const AnsiString& text) {
  if (text.empty()) return 0;
  SIZE size;
  GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
  return size.cx;
}

// The width of a piece of a line from the line's start. A multi-line edit expands its tabs to
// the next stop, every eight average characters (its default of 32 dialog units).
int PieceWidth(HWND w, HDC dc, const AnsiString& text) {
  if (!Multi(w) || text.find('\t') == AnsiString::npos) return TextWidth(dc, text);
  // Measured here, not by the tabbed extent, whose 16-bit width a long line would overflow.
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const int step = std::max(1, 8 * int(tm.tmAveCharWidth));
  int x = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t tab = text.find('\t', from);
    x += TextWidth(dc, text.substr(from, (tab == AnsiString::npos ? text.size() : tab) - from));
    if (tab == AnsiString::npos) return x;
    // Moves on to the next multiple of `step` that lies past x. With a step of 48, x = 50 goes to
    // 96, and so does x = 48: a tab standing exactly on a stop still takes a full step.
    x = (x / step + 1) * step;
    from = tab + 1;
  }
}

// Draws a piece of a line at x, its tabs expanded from the line's start at `origin`.
void DrawPiece(HWND w, HDC dc, int x, int y, const AnsiString& text, int origin) {
  // The tab condition is the same as in PieceWidth, and zero stops with a null array mean stops of
  // eight average characters, the step used there. If the two differed, the selection and the
  // caret would drift away from the drawn text.
  if (!Multi(w) || text.find('\t') == AnsiString::npos)
    TextOut(dc, x, y, text.c_str(), int(text.size()));
  else
    TabbedTextOut(dc, x, y, text.c_str(), int(text.size()), 0, nullptr, origin);
}

// A blank separates words where the multi-line edit wraps: a space or a tab.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a shown line ends where its hard line goes on (a soft wrap), not at a line break or at
// the text's end: its end is then the next line's start.
bool WrapsOn(const TEditState* s, const TLine& line) {
  // For "ab cd" shown as {0, 3} and {3, 2}, the first line is followed by 'c' and wraps on, while
  // the second reaches the text's end and does not.
  const std::size_t next = std::size_t(line.Start + line.Length);
  return next < s->Text.size() && s->Text[next] != '\r' && s->Text[next] != '\n';
}

// The visual lines: hard breaks at CR LF (or a lone CR or LF), soft breaks between words when
// the multi-line edit wraps (no ES_AUTOHSCROLL). Spaces and tabs separate words.
std::vector<TLine> Layout(HWND w, const TEditState* s, HDC dc) {
  std::vector<TLine> lines;
  const AnsiString& t = s->Text;
  // A one-line edit is a single line over the whole text, however long; ScrollX brings the hidden
  // part into view.
  if (!Multi(w)) {
    lines.push_back({0, int(t.size())});
    return lines;
  }
  const bool wrap = !(StyleOf(w) & ES_AUTOHSCROLL);
  const RECT fr = FormatRect(w, s);
  // At least one pixel, so that a window narrower than its margins still gives a width to wrap
  // against.
  const int width = std::max<int>(1, fr.Width());
  int start = 0;
  const int n = int(t.size());
  while (true) {
    int end = start;
    while (end < n && t[std::size_t(end)] != '\r' && t[std::size_t(end)] != '\n') ++end;
    // One hard line [start, end), wrapped.
    int pos = start;
    // Runs at least once, so that an empty hard line still gets an entry of length 0 and the caret
    // can stand on it.
    do {
      int len = end - pos;
      // Only the start of the rest of the line can share this shown line: it is measured in
      // pieces that double until one is too wide (measuring the whole rest for every shown line
      // would make a long line's layout take the square of its length).
      int piece = std::min(len, 64);
      while (wrap && piece < len && PieceWidth(w, dc, Shown(s, pos, piece)) <= width) piece = std::min(len, 2 * piece);
      if (wrap && len > 0 && PieceWidth(w, dc, Shown(s, pos, piece)) > width) {
        int fit = 0;
        SIZE size;
        const AnsiString shown = Shown(s, pos, piece);
        if (shown.find('\t') == AnsiString::npos) {
          GetTextExtentExPoint(dc, shown.c_str(), int(shown.size()), width, &fit, nullptr, &size);
        } else {
          // A tab's width depends on where it stands: the longest start of the line that fits.
          while (fit < piece && PieceWidth(w, dc, shown.substr(0, std::size_t(fit) + 1)) <= width) ++fit;
        }
        // A shown line takes at least one character, even when none fits. With a length of 0 `pos`
        // would not advance and the loop would not end.
        fit = std::max(fit, 1);
        // Blanks are looked up in the real text and not in `shown`, so a password edit breaks at
        // the same places.
        const auto blank = [&](int i) { return IsBlank(t[std::size_t(i)]); };
        // Take "one two". If five characters fit ("one t"), the search back finds the blank at 3
        // and the line becomes "one ". If three fit, the blank right after them is added, with the
        // same result. If just two fit there is no blank to go back to, and the word is split
        // after "on".
        int brk = fit;
        if (fit < len && blank(pos + fit)) {
          // What fits ends a word: the line keeps it and ends with the blank after it, which
          // stands past the edge and is not seen (the value drawn in a cell breaks there too).
          brk = fit + 1;
        } else {
          // Break after the last blank (a space or a tab) that fits, else inside the word.
          while (brk > 0 && !blank(pos + brk - 1)) --brk;
          if (brk == 0) brk = fit;
        }
        len = brk;
      }
      lines.push_back({pos, len});
      pos += len;
    } while (pos < end);
    if (end >= n) break;
    // A CR LF pair counts as one break of two characters; a lone CR or LF counts as a break of
    // one.
    start = end + ((t[std::size_t(end)] == '\r' && end + 1 < n && t[std::size_t(end) + 1] == '\n') ? 2 : 1);
    if (start > n) break;
    // Text that ends with a break has one more, empty line after it. "a" with CR LF gives {0, 1}
    // and {3, 0}, so the caret has a line to stand on after Enter.
    if (start == n) {
      lines.push_back({n, 0});
      break;
    }
  }
  // The result holds at least one line. Callers index it with what LineOf returns and do not test
  // for an empty list.
  if (lines.empty()) lines.push_back({0, 0});
  return lines;
}

// Looks from the end for the last line that starts at or before `index`. In "a", CR, LF, "b" the
// lines are {0, 1} and {3, 1}: index 1 is the end of the first line, and index 2, between CR and
// LF, goes to the second.
int LineOf(const std::vector<TLine>& lines, int index) {
  for (std::size_t i = lines.size(); i-- > 0;)
    if (index >= lines[i].Start) {
      // A position at the end of a soft-wrapped line belongs to the next line.
      if (index > lines[i].Start + lines[i].Length && i + 1 < lines.size()) return int(i + 1);
      return int(i);
    }
  return 0;
}

// Kept at one or more because callers divide by it.
int LineHeight(HDC dc) { return std::max(1, TextHeight(dc)); }

// x of a character position within its line, in formatting-rectangle coordinates (before
// scrolling and alignment).
int XOf(HWND w, const TEditState* s, HDC dc, const TLine& line, int index) {
  // Measured from the line's start and not from some nearer point, since the width of a tab
  // depends on where it stands. An index outside the line is clamped to its ends.
  return PieceWidth(w, dc, Shown(s, line.Start, std::clamp(index - line.Start, 0, line.Length)));
}

int AlignOffset(HWND w, const TEditState* s, HDC dc, const TLine& line) {
  // The low two style bits hold the alignment. Painting and hit testing both add this offset, so a
  // change here moves the text and the mouse positions together.
  const DWORD align = StyleOf(w) & 3;
  if (align == ES_LEFT) return 0;
  const int width = FormatRect(w, s).Width();
  // A line that wraps is placed without the blank it ends with. When that blank stands past the
  // edge (the line broke at it, also where it ends the text or stands before a line break), the
  // line is placed as what fits without one blank at its end, as the value drawn in a cell
  // places it.
  const auto blank = [&](int i) { return IsBlank(s->Text[std::size_t(i)]); };
  int length = line.Length;
  const bool wrapped = WrapsOn(s, line);
  if (length > 0 && blank(line.Start + length - 1)) {
    // The width is tested with the trailing blank still counted, before `length` is reduced; it is
    // this test that shows the blank standing past the edge.
    const bool pastEdge = PieceWidth(w, dc, Shown(s, line.Start, length)) > width;
    if (wrapped || pastEdge) --length;
    if (pastEdge && length > 0 && blank(line.Start + length - 1)) --length;
  }
  const int tw = PieceWidth(w, dc, Shown(s, line.Start, length));
  // A line as wide as the rectangle or wider starts at the left edge. Otherwise, with a width of
  // 100 and a text of 40, the offset is 30 when centred and 60 when right-aligned.
  if (tw >= width) return 0;
  return align == ES_CENTER ? (width - tw) / 2 : width - tw;
}

// The character position of a line nearest to x (formatting-rectangle coordinates, before
// scrolling and alignment); the first of equally near ones. Positions further along a line never
// stand further left, so a search finds it without measuring every start of a long line. The end
// of a line that wraps is the next line's start and is shown there, so it is not a position of
// this line.
int NearestInLine(HWND w, const TEditState* s, HDC dc, const TLine& line, int x) {
  const auto at = [&](int i) { return XOf(w, s, dc, line, line.Start + i); };
  const int last = WrapsOn(s, line) && line.Length > 0 ? line.Length - 1 : line.Length;
  // First search: the lowest position whose x is at or past the target, or last + 1 when the
  // target lies beyond the line.
  int a = 0, b = last + 1;
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (at(m) >= x) b = m;
    else a = m + 1;
  }
  const int right = a;
  if (right == 0) return line.Start;
  const int leftX = at(right - 1);
  // With positions at 0, 10 and 20, a target of 16 is nearer to 20 and gives position 2. A target
  // of 15 is equally far from both, and the strict comparison leaves it with position 1.
  if (right <= last && at(right) - x < x - leftX) return line.Start + right;
  // Second search: several positions can share one x, for example around characters without width.
  // This finds the first of those that stand at `leftX`.
  a = 0;
  b = right - 1;
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (at(m) >= leftX) b = m;
    else a = m + 1;
  }
  return line.Start + a;
}

// The character position nearest to a client point.
int CharFromPoint(HWND w, TEditState* s, POINT p) {
  TMeasureDC dc(w, s->Font);
  const std::vector<TLine> lines = Layout(w, s, dc);
  const RECT fr = FormatRect(w, s);
  int li = 0;
  // Turns y into a line counted from the first shown one. The clamp sends points above the first
  // or below the last line to that line, which is what dragging past the text needs.
  if (Multi(w)) li = std::clamp(s->FirstLine + (p.Y - fr.Top) / LineHeight(dc), 0, int(lines.size()) - 1);
  const TLine& line = lines[std::size_t(li)];
  // Undoes the shift that PaintEdit applies when it places a line, so the two expressions have to
  // stay each other's inverse.
  const int x = p.X - fr.Left + s->ScrollX - AlignOffset(w, s, dc, line);
  return NearestInLine(w, s, dc, line, x);
}

// The width of the widest visual line: the horizontal extent of a multi-line edit's text.
int WidestLine(HWND w, const TEditState* s, HDC dc, const std::vector<TLine>& lines) {
  // Measures each line of the text, so the cost grows with the text and not with what is visible.
  int widest = 0;
  for (const TLine& line : lines) widest = std::max(widest, PieceWidth(w, dc, Shown(s, line.Start, line.Length)));
  return widest;
}

// The furthest a multi-line edit scrolls to the right: its widest line ends at the right edge
// (one pixel left for the caret after it).
int MaxScrollX(HWND w, const TEditState* s, HDC dc, const std::vector<TLine>& lines) {
  // With a widest line of 300 and a rectangle of 100 the limit is 201.
  return std::max(0, WidestLine(w, s, dc, lines) - std::max<int>(1, FormatRect(w, s).Width()) + 1);
}

void UpdateScrollBars(HWND w, TEditState* s, HDC dc, const std::vector<TLine>& lines, int visible) {
  const DWORD style = StyleOf(w);
  SCROLLINFO si;
  // As the system's multi-line edit: a bar the edit was made with stays, disabled while the
  // text fits, instead of vanishing for good.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  if (style & WS_VSCROLL) {
    // With this maximum and the visible lines as the page, the furthest thumb position is the
    // number of lines less the visible ones, the same limit that EM_LINESCROLL applies.
    si.nMax = int(lines.size()) - 1;
    si.nPage = UINT(std::max(1, visible));
    si.nPos = s->FirstLine;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
  }
  if (style & WS_HSCROLL) {
    // In pixels: the range is the widest line, a page the formatting rectangle's width.
    si.nMax = WidestLine(w, s, dc, lines);
    // The system lets the thumb go as far as maximum - page + 1. With the widest line as the
    // maximum this equals MaxScrollX, so the bar and the code agree on the last position.
    si.nPage = UINT(std::max<int>(1, FormatRect(w, s).Width()));
    si.nPos = s->ScrollX;
    SetScrollInfo(w, SB_HORZ, &si, TRUE);
  }
}

// Scrolls a multi-line edit that does not wrap to a horizontal offset, within its text.
void ScrollHorizontally(HWND w, TEditState* s, int x) {
  TMeasureDC dc(w, s->Font);
  const std::vector<TLine> lines = Layout(w, s, dc);
  const int to = std::clamp(x, 0, MaxScrollX(w, s, dc, lines));
  // An offset that is already at its limit neither repaints nor notifies.
  if (to == s->ScrollX) return;
  s->ScrollX = to;
  UpdateScrollBars(w, s, dc, lines, std::max(1, FormatRect(w, s).Height() / LineHeight(dc)));
  InvalidateRect(w, nullptr, FALSE);
  Notify(w, EN_HSCROLL);
}

// Adjusts ScrollX and FirstLine until the caret is in view. It does not repaint; the callers
// invalidate the window themselves. It has to run after a change of text, caret, font or size, as
// the old offsets may then lie outside the text.
void ScrollToCaret(HWND w, TEditState* s) {
  TMeasureDC dc(w, s->Font);
  const std::vector<TLine> lines = Layout(w, s, dc);
  const RECT fr = FormatRect(w, s);
  const int li = LineOf(lines, s->Caret);
  const TLine& line = lines[std::size_t(li)];
  const int x = XOf(w, s, dc, line, s->Caret);
  const int width = std::max<int>(1, fr.Width());
  if (!Multi(w)) {
    const int textWidth = TextWidth(dc, Shown(s, line.Start, line.Length));
    // Puts a caret that left on the right into the last pixel column: with x = 150 and a width of
    // 100 the offset becomes 51, and the caret stands at 99.
    if (x - s->ScrollX > width - 1) s->ScrollX = x - width + 1;
    // A caret that left on the left comes back a third of the width inside the edge, so some text
    // before it is visible: x = 50 with a width of 90 gives an offset of 20.
    if (x < s->ScrollX) s->ScrollX = std::max(0, x - width / 3);
    // Text that fits shows from its start.
    if (textWidth < width) s->ScrollX = 0;
    // Deleting text can leave the offset beyond the new end; this pulls it back so that the text's
    // end meets the right edge.
    s->ScrollX = std::max(0, std::min(s->ScrollX, std::max(0, textWidth - width + 1)));
  } else if (StyleOf(w) & ES_AUTOHSCROLL) {
    // Lines that do not wrap: the caret comes into view, and the offset stays within the widest
    // line, so a short caret line does not take away a position scrolled to over longer ones.
    if (x - s->ScrollX > width - 1) s->ScrollX = x - width + 1;
    if (x < s->ScrollX) s->ScrollX = std::max(0, x - width / 3);
    s->ScrollX = std::clamp(s->ScrollX, 0, MaxScrollX(w, s, dc, lines));
  } else {
    s->ScrollX = 0;
  }
  if (Multi(w)) {
    const int visible = std::max(1, fr.Height() / LineHeight(dc));
    if (li < s->FirstLine) s->FirstLine = li;
    if (li >= s->FirstLine + visible) s->FirstLine = li - visible + 1;
    s->FirstLine = std::clamp(s->FirstLine, 0, std::max(0, int(lines.size()) - 1));
    UpdateScrollBars(w, s, dc, lines, visible);
  }
}

void PaintEdit(HWND w, HDC dc) {
  auto* s = StateOf<TEditState>(w);
  const DWORD style = StyleOf(w);
  const bool enabled = IsWindowEnabled(w);
  RECT client;
  GetClientRect(w, &client);
  // A read-only or disabled edit asks for the colours of a static control, so it looks like a
  // label unless the parent decides otherwise.
  HBRUSH brush = ControlColor(w, dc, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &client, brush);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(s->Font));
  // Read after ControlColor, because the parent sets the text colour on this DC while it answers
  // that message.
  const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(dc, TRANSPARENT);
  const RECT fr = FormatRect(w, s);
  // Saved after the font is selected and before the clipping is narrowed, so that RestoreDC below
  // takes away the clipping. The old font is put back separately at the end.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, fr.Left, fr.Top, fr.Right, fr.Bottom);
  const std::vector<TLine> lines = Layout(w, s, dc);
  const int lh = LineHeight(dc);
  // Without the focus the selection is kept but not shown, unless ES_NOHIDESEL asks for it.
  const bool showSel = s->Focused || (style & ES_NOHIDESEL);
  const int selMin = SelMin(s), selMax = SelMax(s);
  // A negative value means that the caret's line is not among those drawn.
  int caretX = -1, caretY = 0;
  for (int li = Multi(w) ? s->FirstLine : 0; li < int(lines.size()); ++li) {
    const int y = fr.Top + (li - (Multi(w) ? s->FirstLine : 0)) * lh;
    if (y >= fr.Bottom) break;
    const TLine& line = lines[std::size_t(li)];
    const int x0 = fr.Left - s->ScrollX + AlignOffset(w, s, dc, line);
    const AnsiString shown = Shown(s, line.Start, line.Length);
    SetTextColor(dc, textColor);
    DrawPiece(w, dc, x0, y, shown, x0);
    // The part of the selection on this line. For a line from 4 to 10 and a selection from 2 to 7
    // it is 4 to 7; a line without selected text gives a >= b.
    const int a = std::max(selMin, line.Start), b = std::min(selMax, line.Start + line.Length);
    if (showSel && a < b) {
      const int xa = x0 + XOf(w, s, dc, line, a), xb = x0 + XOf(w, s, dc, line, b);
      RECT sel{xa, y, xb, y + lh};
      FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      // The whole line is already drawn, and its selected part is drawn again over the highlight.
      // It gets the line's start as tab origin, so its tabs end where they do in the full line.
      const AnsiString part = Shown(s, a, b - a);
      DrawPiece(w, dc, xa, y, part, x0);
    }
    if (s->Focused && LineOf(lines, s->Caret) == li) {
      caretX = x0 + XOf(w, s, dc, line, s->Caret);
      caretY = y;
    }
  }
  RestoreDC(dc, saved);
  // The window system's caret follows the insertion point; off the shown lines it leaves the
  // client area.
  if (s->Focused) {
    // Clamped to the rectangle so that the caret stays visible when it stands right after the last
    // character at the edge.
    if (caretX >= 0)
      SetCaretPos(std::min<int>(std::max<int>(caretX, fr.Left), fr.Right - 1), caretY);
    else
      SetCaretPos(-lh, -lh);
  }
  SelectObject(dc, oldFont);
}

// The focused edit owns the window system's caret, a bar as tall as a line; painting places it.
void MakeCaret(HWND w, TEditState* s) {
  // Stays at 1 if the system does not supply a width.
  UINT width = 1;
  SystemParametersInfo(SPI_GETCARETWIDTH, 0, &width, 0);
  // The temporary DC lives until the end of this statement, long enough for the height.
  // CreateCaret replaces an earlier caret, which is why WM_SETFONT can simply call this again, and
  // the new one is hidden until ShowCaret.
  CreateCaret(w, nullptr, int(width), LineHeight(TMeasureDC(w, s->Font)));
  ShowCaret(w);
}

// The common end of each edit of the text, called once the text and the caret are already new.
// EN_UPDATE goes out before the view is adjusted and the repaint is requested, EN_CHANGE after
// both.
void EditChanged(HWND w, TEditState* s) {
  s->Modified = true;
  Notify(w, EN_UPDATE);
  ScrollToCaret(w, s);
  InvalidateRect(w, nullptr, FALSE);
  Notify(w, EN_CHANGE);
}

// Replaces the selection with `text` (typed, pasted or sent). False when nothing changed.
bool ReplaceSelection(HWND w, TEditState* s, AnsiString text, bool keepUndo) {
  const DWORD style = StyleOf(w);
  if (!Multi(w)) {
    // A one-line edit takes a text up to its first line break: pasting "ab", CR LF, "cd" puts in
    // "ab".
    const std::size_t brk = text.find_first_of("\r\n");
    if (brk != AnsiString::npos) text.resize(brk);
  }
  if (style & ES_UPPERCASE) text = AnsiUpperCase(text);
  if (style & ES_LOWERCASE) text = AnsiLowerCase(text);
  const int selMin = SelMin(s), selLen = SelMax(s) - selMin;
  // The selected characters go away, so their space counts as free: a limit of 10 with 8
  // characters, 3 of them selected, leaves room for 5. The sum is done in 64 bits and may be
  // negative when the limit was lowered below the present length; `keep` then becomes 0.
  const long long room = (long long)s->Limit - ((long long)s->Text.size() - selLen);
  if ((long long)text.size() > room) {
    std::size_t keep = std::size_t(std::max<long long>(0, room));
    // A line break is CR LF: a cut between the two would leave a bare CR behind. When that
    // leaves nothing to put in (an Enter with room for one character), nothing changes.
    const bool halfBreak = keep > 0 && text[keep - 1] == '\r' && text[keep] == '\n';
    if (halfBreak) --keep;
    text.resize(keep);
    // Sent also when a part of the text still fits and goes in.
    Notify(w, EN_MAXTEXT);
    // With a selection an over-long text that shrinks to nothing still deletes the selection;
    // without one there is nothing left to do.
    if (text.empty() && (selLen == 0 || halfBreak)) return false;
  }
  if (text.empty() && selLen == 0) return false;
  if (keepUndo) {
    // Taken before the text changes. A caller that passes false for `keepUndo` leaves the earlier
    // undo copy as it was.
    s->UndoText = s->Text;
    s->UndoAnchor = s->Anchor;
    s->UndoCaret = s->Caret;
    s->CanUndo = true;
  }
  s->Text.replace(std::size_t(selMin), std::size_t(selLen), text);
  // The caret lands after the inserted text with nothing selected.
  s->Anchor = s->Caret = selMin + int(text.size());
  EditChanged(w, s);
  return true;
}

// Punctuation counts as part of a word; just blanks and line breaks separate words.
bool IsWordChar(char c) { return !IsBlank(c) && c != '\r' && c != '\n'; }

// Passes over the separators before `pos` and then over the word itself. In "one two " it goes
// from 8 to 4, the start of "two".
int WordLeft(const AnsiString& t, int pos) {
  while (pos > 0 && !IsWordChar(t[std::size_t(pos - 1)])) --pos;
  while (pos > 0 && IsWordChar(t[std::size_t(pos - 1)])) --pos;
  return pos;
}

// Goes to the start of the next word, not to the end of this one: in "one two" it moves from 1
// past the blank to 4.
int WordRight(const AnsiString& t, int pos) {
  const int n = int(t.size());
  while (pos < n && IsWordChar(t[std::size_t(pos)])) ++pos;
  while (pos < n && !IsWordChar(t[std::size_t(pos)])) ++pos;
  return pos;
}

// One step left or right, a CR LF pair being one step.
int StepLeft(const AnsiString& t, int pos) {
  if (pos <= 0) return 0;
  // In "a", CR, LF, "b" a step left from 3 goes to 1, so the caret does not stop inside the pair;
  // StepRight makes the same jump from 1 to 3.
  if (pos >= 2 && t[std::size_t(pos - 1)] == '\n' && t[std::size_t(pos - 2)] == '\r') return pos - 2;
  return pos - 1;
}

int StepRight(const AnsiString& t, int pos) {
  const int n = int(t.size());
  if (pos >= n) return n;
  if (t[std::size_t(pos)] == '\r' && pos + 1 < n && t[std::size_t(pos + 1)] == '\n') return pos + 2;
  return pos + 1;
}

void MoveCaret(HWND w, TEditState* s, int pos, bool extend) {
  s->Caret = std::clamp(pos, 0, int(s->Text.size()));
  // Leaving Anchor where it is makes the move extend the selection; otherwise the two meet and the
  // selection is gone.
  if (!extend) s->Anchor = s->Caret;
  ScrollToCaret(w, s);
  InvalidateRect(w, nullptr, FALSE);
}

void EditKeyDown(HWND w, TEditState* s, WPARAM key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const AnsiString& t = s->Text;
  TMeasureDC dc(w, s->Font);
  // A snapshot for the state before the key acts. The branches that change the text use it no more
  // afterwards.
  const std::vector<TLine> lines = Layout(w, s, dc);
  const int li = LineOf(lines, s->Caret);
  const TLine& line = lines[std::size_t(li)];
  // Shared by the arrow and page keys. The target line is clamped, so Up on the first line moves
  // the caret within that line instead of failing.
  auto vertical = [&](int delta) {
    if (!Multi(w)) return;
    // The caret keeps its place on the screen: aligned lines start at different x.
    const TLine& to = lines[std::size_t(std::clamp(li + delta, 0, int(lines.size()) - 1))];
    const int x = AlignOffset(w, s, dc, line) + XOf(w, s, dc, line, s->Caret);
    MoveCaret(w, s, NearestInLine(w, s, dc, to, x - AlignOffset(w, s, dc, to)), shift);
  };
  const RECT fr = FormatRect(w, s);
  const int page = std::max(1, fr.Height() / LineHeight(dc));
  switch (key) {
    case VK_LEFT:
      // A plain arrow with a selection drops the selection and goes to its near end without a
      // further step. With Ctrl the word move starts from the caret instead.
      if (!shift && SelMin(s) != SelMax(s) && !ctrl)
        MoveCaret(w, s, SelMin(s), false);
      else
        MoveCaret(w, s, ctrl ? WordLeft(t, s->Caret) : StepLeft(t, s->Caret), shift);
      break;
    case VK_RIGHT:
      if (!shift && SelMin(s) != SelMax(s) && !ctrl)
        MoveCaret(w, s, SelMax(s), false);
      else
        MoveCaret(w, s, ctrl ? WordRight(t, s->Caret) : StepRight(t, s->Caret), shift);
      break;
    case VK_HOME: MoveCaret(w, s, ctrl ? 0 : line.Start, shift); break;
    case VK_END: MoveCaret(w, s, ctrl ? int(t.size()) : line.Start + line.Length, shift); break;
    case VK_UP: vertical(-1); break;
    case VK_DOWN: vertical(1); break;
    case VK_PRIOR: vertical(-page); break;
    case VK_NEXT: vertical(page); break;
    case VK_DELETE:
      if (StyleOf(w) & ES_READONLY) {
        MessageBeep(0);
      } else if (shift) {
        SendMessage(w, WM_CUT, 0, 0);
      } else {
        // Moving Caret alone makes a selection of the character or word ahead, which
        // ReplaceSelection then deletes. At the text's end the selection stays empty, and nothing
        // happens.
        if (SelMin(s) == SelMax(s)) s->Caret = ctrl ? WordRight(t, s->Caret) : StepRight(t, s->Caret);
        ReplaceSelection(w, s, AnsiString(), true);
      }
      break;
    case VK_INSERT:
      if (ctrl)
        SendMessage(w, WM_COPY, 0, 0);
      else if (shift)
        SendMessage(w, WM_PASTE, 0, 0);
      break;
    default: break;
  }
}

void EditChar(HWND w, TEditState* s, char ch) {
  const DWORD style = StyleOf(w);
  // Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z arrive as these control characters. They are handled before
  // the read-only test, so copying still works in a read-only edit, and they are passed on as
  // messages whose handlers apply their own conditions.
  switch (Byte(ch)) {
    case 0x03: SendMessage(w, WM_COPY, 0, 0); return;
    case 0x16: SendMessage(w, WM_PASTE, 0, 0); return;
    case 0x18: SendMessage(w, WM_CUT, 0, 0); return;
    case 0x1A: SendMessage(w, WM_UNDO, 0, 0); return;
    default: break;
  }
  if (style & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  if (ch == '\b') {
    if (SelMin(s) == SelMax(s)) {
      if (s->Caret == 0) return;
      // The mirror image of Delete: the caret steps back, Anchor stays, and the selection made
      // that way is removed.
      s->Caret = GetKeyState(VK_CONTROL) < 0 ? WordLeft(s->Text, s->Caret) : StepLeft(s->Text, s->Caret);
    }
    ReplaceSelection(w, s, AnsiString(), true);
    return;
  }
  if (ch == '\r') {
    // A one-line edit window has no line to break: it beeps at Enter.
    if (Multi(w))
      ReplaceSelection(w, s, "\r\n", true);
    else
      MessageBeep(0);
    return;
  }
  if (ch == '\t') {
    if (Multi(w)) ReplaceSelection(w, s, "\t", true);
    return;
  }
  // The cast to an unsigned byte matters: characters above 0x7F are negative where char is signed
  // and would be dropped here as control characters.
  if (Byte(ch) < 0x20) return;
  if ((style & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(w, s, AnsiString(1, ch), true);
}

// Works in two stages. The first switch answers what needs no line table; messages that reach its
// default go on to the second one, which has the layout at hand.
LRESULT EditProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (StateLifetime<TEditState>(w, msg, wParam, lParam, result)) return result;
  auto* s = StateOf<TEditState>(w);
  if (!s) return DefWindowProc(w, msg, wParam, lParam);
  switch (msg) {
    case WM_SETFONT:
      s->Font = reinterpret_cast<HFONT>(wParam);
      if (s->Focused) MakeCaret(w, s);  // as tall as a line of the new font
      ScrollToCaret(w, s);
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    case WM_SETTEXT: {
      s->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (!Multi(w)) {
        const std::size_t brk = s->Text.find_first_of("\r\n");
        if (brk != AnsiString::npos) s->Text.resize(brk);
      }
      // A case style holds for every text the edit takes, set as well as typed.
      if (StyleOf(w) & ES_UPPERCASE) s->Text = AnsiUpperCase(s->Text);
      if (StyleOf(w) & ES_LOWERCASE) s->Text = AnsiLowerCase(s->Text);
      // A new text starts afresh: caret at the start, no scrolling, unmodified and nothing to
      // undo. Old positions could lie past the end of a shorter text.
      s->Anchor = s->Caret = 0;
      s->ScrollX = 0;
      s->FirstLine = 0;
      s->Modified = false;
      s->CanUndo = false;
      ScrollToCaret(w, s);
      InvalidateRect(w, nullptr, TRUE);
      if (!Multi(w)) Notify(w, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(lParam);
      // The buffer size includes the terminator: with a size of 4, "hello" is returned as "hel"
      // and the result is 3.
      const int max = int(wParam);
      if (!out || max <= 0) return 0;
      const int n = std::min<int>(int(s->Text.size()), max - 1);
      std::memcpy(out, s->Text.data(), std::size_t(n));
      out[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return LRESULT(s->Text.size());
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(w, wParam, PaintEdit);
    case WM_SIZE:
      // A new width changes where lines wrap, so the scroll offsets and bars are worked out again
      // before the repaint.
      ScrollToCaret(w, s);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Keeps Enter and Tab from the dialog manager, so that a multi-line edit can insert them.
      if (Multi(w)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      s->Focused = true;
      MakeCaret(w, s);
      InvalidateRect(w, nullptr, FALSE);
      Notify(w, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->Focused = false;
      s->Selecting = false;
      // The system has one caret for the thread's input, so it is given up together with the
      // focus.
      DestroyCaret();
      InvalidateRect(w, nullptr, FALSE);
      Notify(w, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: EditKeyDown(w, s, wParam); return 0;
    case WM_CHAR: EditChar(w, s, char(wParam)); return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != w) SetFocus(w);
      const int pos = CharFromPoint(w, s, MAKEPOINT(lParam));
      // A click sets the caret; with Shift it extends the selection from the old anchor. The moves
      // that follow extend it while Selecting holds.
      MoveCaret(w, s, pos, (wParam & MK_SHIFT) != 0);
      s->Selecting = true;
      SetCapture(w);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const int pos = CharFromPoint(w, s, MAKEPOINT(lParam));
      // Starting one position further makes WordLeft return the start of the word that was hit,
      // even at its first letter. In "one two" a hit at 5 gives the start 4, and the loop below
      // runs to the end at 7.
      s->Anchor = WordLeft(s->Text, std::min<int>(int(s->Text.size()), pos + 1));
      if (s->Anchor > pos) s->Anchor = pos;
      int end = pos;
      while (end < int(s->Text.size()) && IsWordChar(s->Text[std::size_t(end)])) ++end;
      MoveCaret(w, s, end, true);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->Selecting) MoveCaret(w, s, CharFromPoint(w, s, MAKEPOINT(lParam)), true);
      return 0;
    case WM_LBUTTONUP:
      if (s->Selecting) {
        s->Selecting = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != w) s->Selecting = false;
      return 0;
    case WM_MOUSEWHEEL:
      if (Multi(w)) {
        UINT lines = 3;
        SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // Turning the wheel away from the user gives positive notches and moves to earlier lines,
        // hence the minus sign below: two notches towards the user at 3 lines each scroll by 6.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if (lines == WHEEL_PAGESCROLL) {
          // The desktop scrolls a screen at a time: a page of lines a notch, as the page keys do.
          for (int i = 0; i < std::abs(notches); ++i) SendMessage(w, WM_VSCROLL, notches > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
          return 0;
        }
        SendMessage(w, EM_LINESCROLL, 0, -notches * int(lines));
        return 0;
      }
      // A one-line edit has nothing to scroll, and the default handling passes the wheel on to the
      // parent.
      return DefWindowProc(w, msg, wParam, lParam);
    case WM_VSCROLL: {
      if (!Multi(w)) return 0;
      TMeasureDC dc(w, s->Font);
      const int page = std::max(1, FormatRect(w, s).Height() / LineHeight(dc));
      int delta = 0;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = -page; break;
        case SB_PAGEDOWN: delta = page; break;
        case SB_THUMBTRACK:
        // EM_LINESCROLL takes a distance, so the thumb's position is turned into the difference
        // from the current first line.
        case SB_THUMBPOSITION: delta = SHORT(HIWORD(wParam)) - s->FirstLine; break;
        case SB_TOP: delta = -s->FirstLine; break;
        // A distance larger than a usual text has lines; EM_LINESCROLL clamps it to the last page.
        case SB_BOTTOM: delta = 1 << 20; break;
        default: break;
      }
      SendMessage(w, EM_LINESCROLL, 0, delta);
      return 0;
    }
    case WM_HSCROLL: {
      if (!Multi(w) || !(StyleOf(w) & ES_AUTOHSCROLL)) return 0;
      TMeasureDC dc(w, s->Font);
      TEXTMETRIC tm;
      GetTextMetrics(dc, &tm);
      const int column = std::max<int>(1, tm.tmAveCharWidth);
      // A page is the visible width, but not less than a column, so that a very narrow window
      // still moves.
      const int page = std::max<int>(column, FormatRect(w, s).Width());
      int x = s->ScrollX;
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: x -= column; break;
        case SB_LINERIGHT: x += column; break;
        case SB_PAGELEFT: x -= page; break;
        case SB_PAGERIGHT: x += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: x = SHORT(HIWORD(wParam)); break;
        case SB_LEFT: x = 0; break;
        case SB_RIGHT: x = 1 << 20; break;
        default: break;
      }
      ScrollHorizontally(w, s, x);
      return 0;
    }
    // Cutting is copying followed by clearing. WM_CLEAR refuses in a read-only edit, so there the
    // message just copies. A password edit does neither.
    case WM_CUT:
      if (SelMin(s) == SelMax(s) || s->Password) return 0;
      SendMessage(w, WM_COPY, 0, 0);
      SendMessage(w, WM_CLEAR, 0, 0);
      return 0;
    case WM_COPY:
      if (SelMin(s) == SelMax(s) || s->Password) return 0;
      CopyToClipboard(w, s->Text.substr(std::size_t(SelMin(s)), std::size_t(SelMax(s) - SelMin(s))));
      return 0;
    case WM_PASTE:
      if (StyleOf(w) & ES_READONLY) return 0;
      ReplaceSelection(w, s, ClipboardText(w), true);
      return 0;
    case WM_CLEAR:
      if ((StyleOf(w) & ES_READONLY) || SelMin(s) == SelMax(s)) return 0;
      ReplaceSelection(w, s, AnsiString(), true);
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      if (!s->CanUndo) return FALSE;
      // Undoing twice redoes: the text before the undo becomes the undo text.
      std::swap(s->Text, s->UndoText);
      std::swap(s->Anchor, s->UndoAnchor);
      std::swap(s->Caret, s->UndoCaret);
      EditChanged(w, s);
      return TRUE;
    }
    case EM_CANUNDO: return s->CanUndo;
    case EM_EMPTYUNDOBUFFER: s->CanUndo = false; return 0;
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(SelMin(s));
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(SelMax(s));
      // The return value has 16 bits for each end, so larger positions are capped at 0xFFFF; the
      // pointers in wParam and lParam receive the full values.
      return LRESULT(MAKELONG(WORD(std::min(SelMin(s), 0xFFFF)), WORD(std::min(SelMax(s), 0xFFFF))));
    }
    case EM_GETCARETINDEX: return s->Caret;
    case EM_SETSEL: {
      const int n = int(s->Text.size());
      int start = int(std::intptr_t(wParam)), end = int(lParam);
      // A start of -1 drops the selection where the caret stands. An end of -1 means the end of
      // the text, so (0, -1) selects everything. Reversed ends are put in order, and the caret
      // goes to the higher one.
      if (start == -1) {
        s->Anchor = s->Caret;
      } else {
        if (end < 0 || end > n) end = n;
        if (start < 0 || start > n) start = n;
        s->Anchor = std::min(start, end);
        s->Caret = std::max(start, end);
      }
      ScrollToCaret(w, s);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL:
      ReplaceSelection(w, s, lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0);
      return 0;
    // Zero lifts the limit to the largest value; it does not forbid text. A lower limit leaves the
    // present text alone and counts at the next insertion.
    case EM_LIMITTEXT: s->Limit = wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return s->Limit;
    case EM_GETMODIFY: return s->Modified;
    case EM_SETMODIFY: s->Modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
      const LONG_PTR st = GetWindowLongPtr(w, GWL_STYLE);
      SetWindowLongPtr(w, GWL_STYLE, wParam ? (st | ES_READONLY) : (st & ~LONG_PTR(ES_READONLY)));
      InvalidateRect(w, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      if (Multi(w)) return 0;
      s->Password = char(wParam);
      ScrollToCaret(w, s);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return Byte(s->Password);
    case EM_SETMARGINS:
      // Each margin is changed when its flag is set. The special value that asks for a margin
      // taken from the font gives one pixel here.
      if (wParam & EC_LEFTMARGIN) s->LeftMargin = LOWORD(std::uintptr_t(lParam)) == EC_USEFONTINFO ? 1 : LOWORD(std::uintptr_t(lParam));
      if (wParam & EC_RIGHTMARGIN) s->RightMargin = HIWORD(std::uintptr_t(lParam)) == EC_USEFONTINFO ? 1 : HIWORD(std::uintptr_t(lParam));
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case EM_GETMARGINS: return MAKELONG(WORD(s->LeftMargin), WORD(s->RightMargin));
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(w, s);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lParam) {
        s->FormatRect = *reinterpret_cast<const RECT*>(lParam);
        s->HasRect = true;
      } else {
        s->HasRect = false;
      }
      // The two messages store the rectangle alike; EM_SETRECTNP leaves the repaint to the sender.
      if (msg == EM_SETRECT) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case EM_SETTABSTOPS:
    case EM_FMTLINES: return TRUE;
    default: break;
  }
  // Line and position queries.
  TMeasureDC dc(w, s->Font);
  // Built once for the queries below. Messages that the second switch does not know also get here
  // before they reach DefWindowProc.
  const std::vector<TLine> lines = Layout(w, s, dc);
  switch (msg) {
    case EM_GETLINECOUNT: return LRESULT(lines.size());
    case EM_LINEINDEX: {
      // A negative line number stands for the line with the caret, and a number past the last line
      // gives -1.
      const int li = int(std::intptr_t(wParam)) < 0 ? LineOf(lines, s->Caret) : int(wParam);
      return li < int(lines.size()) ? lines[std::size_t(li)].Start : -1;
    }
    case EM_LINELENGTH: {
      const int index = int(std::intptr_t(wParam));
      if (index < 0) {
        // The characters of the selected lines that are not selected.
        const TLine& a = lines[std::size_t(LineOf(lines, SelMin(s)))];
        const TLine& b = lines[std::size_t(LineOf(lines, SelMax(s)))];
        // For one line of 10 characters with 3 to 5 selected this is 3 + 5 = 8.
        return (SelMin(s) - a.Start) + (b.Start + b.Length - SelMax(s));
      }
      // The argument is a character position, not a line number; positions past the end count as
      // the end.
      return lines[std::size_t(LineOf(lines, std::min<int>(index, int(s->Text.size()))))].Length;
    }
    case EM_LINEFROMCHAR: {
      const int index = int(std::intptr_t(wParam));
      return LineOf(lines, index < 0 ? s->Caret : std::min<int>(index, int(s->Text.size())));
    }
    case EM_GETLINE: {
      const int li = int(wParam);
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || li < 0 || li >= int(lines.size())) return 0;
      // The caller puts the buffer's size into its first two bytes. It has to be read before the
      // text overwrites it, and memcpy does that without assuming alignment.
      WORD size;
      std::memcpy(&size, out, sizeof size);
      const TLine& line = lines[std::size_t(li)];
      const int n = std::min<int>(line.Length, size);
      std::memcpy(out, s->Text.data() + line.Start, std::size_t(n));
      return n;  // not zero-terminated, as on the platform
    }
    case EM_GETFIRSTVISIBLELINE: return Multi(w) ? s->FirstLine : 0;
    case EM_LINESCROLL: {
      if (!Multi(w)) return FALSE;
      const int visible = std::max(1, FormatRect(w, s).Height() / LineHeight(dc));
      const int first = s->FirstLine;
      // Scrolling stops with a full last page: 30 lines with 10 visible allow a first line of at
      // most 20. The caret does not move, so it may leave the view.
      s->FirstLine = std::clamp(s->FirstLine + int(lParam), 0, std::max(0, int(lines.size()) - visible));
      UpdateScrollBars(w, s, dc, lines, visible);
      InvalidateRect(w, nullptr, FALSE);
      if (s->FirstLine != first) Notify(w, EN_VSCROLL);
      // Columns scroll a text that does not wrap by the font's average character width.
      if (wParam && (StyleOf(w) & ES_AUTOHSCROLL)) {
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        ScrollHorizontally(w, s, s->ScrollX + int(std::intptr_t(wParam)) * std::max<int>(1, tm.tmAveCharWidth));
      }
      return TRUE;
    }
    case EM_SCROLLCARET:
      ScrollToCaret(w, s);
      InvalidateRect(w, nullptr, FALSE);
      return TRUE;
    case EM_SCROLL: {
      int delta = 0;
      switch (wParam) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = -std::max(1, FormatRect(w, s).Height() / LineHeight(dc)); break;
        case SB_PAGEDOWN: delta = std::max(1, FormatRect(w, s).Height() / LineHeight(dc)); break;
        default: break;
      }
      SendMessage(w, EM_LINESCROLL, 0, delta);
      return MAKELRESULT(delta, TRUE);
    }
    case EM_CHARFROMPOS: {
      const int pos = CharFromPoint(w, s, MAKEPOINT(lParam));
      return MAKELRESULT(pos, LineOf(lines, pos));
    }
    case EM_POSFROMCHAR: {
      const int index = int(wParam);
      // The position right after the last character is accepted, as the caret can stand there.
      if (index < 0 || index > int(s->Text.size())) return -1;
      const RECT fr = FormatRect(w, s);
      const int li = LineOf(lines, index);
      const TLine& line = lines[std::size_t(li)];
      // The same placement as in PaintEdit, so the answer is where the character is drawn,
      // including scrolling and alignment.
      const int x = fr.Left - s->ScrollX + AlignOffset(w, s, dc, line) + XOf(w, s, dc, line, index);
      const int y = fr.Top + (li - (Multi(w) ? s->FirstLine : 0)) * LineHeight(dc);
      return MAKELRESULT(x, y);
    }
    default: return DefWindowProc(w, msg, wParam, lParam);
  }
}

// ---- LISTBOX ----------------------------------------------------------------------------------

struct TItem {
  AnsiString Text;
  // The value that belongs to the application. In an owner-drawn list without strings it holds
  // what LB_ADDSTRING passed in place of a text.
  ULONG_PTR Data = 0;
  // Used in lists with LBS_OWNERDRAWVARIABLE; the others share ItemHeight of the list.
  int Height = 0;
  // Counts in multiple and extended selection; a single-selection list goes by Cur.
  bool Selected = false;
};

// Holds the items and the view onto them. The scroll bar wishes are taken from the creation style
// because the system clears the style bit while it hides a bar, and the list could not tell later
// that it should come back.
struct TListState {
  explicit TListState(const CREATESTRUCT* cs)
      : WantsVScroll(cs && (DWORD(cs->style) & WS_VSCROLL)),
        WantsHScroll(cs && (DWORD(cs->style) & WS_HSCROLL) && !(DWORD(cs->style) & LBS_MULTICOLUMN)),
        WantsColumnScroll(cs && (DWORD(cs->style) & WS_HSCROLL) && (DWORD(cs->style) & LBS_MULTICOLUMN)) {}
  // Created with a vertical scroll bar: the bar comes and goes with the items, while the style
  // bit only tells whether it shows now.
  bool WantsVScroll;
  // Created with a horizontal scroll bar (a single-column list): the bar comes and goes with the
  // horizontal extent.
  bool WantsHScroll;
  // Created with a horizontal scroll bar and several columns: the bar scrolls by columns, and
  // comes and goes with the columns that do not fit.
  bool WantsColumnScroll;
  std::vector<TItem> Items;
  int Cur = -1;     // the selected item of a single-selection list
  int Caret = 0;    // the focused item
  int Anchor = 0;   // where a shift range starts
  // The index of the first shown item. In a multi-column list it is a multiple of the rows in a
  // column, so the view starts with a whole column.
  int Top = 0;
  // A starting value; WM_SETFONT replaces it with the font's height, or MeasureItem with the
  // parent's answer.
  int ItemHeight = 13;
  int HorizontalExtent = 0;
  int Left = 0;         // pixels scrolled sideways (a single-column list wider than its window)
  int ColumnWidth = 0;  // multi-column lists
  int TabStop = 32;     // dialog units (a quarter of an average character)
  HFONT Font = nullptr;
  bool Focused = false;
  bool Tracking = false;
};

DWORD ListStyle(HWND w) { return StyleOf(w); }
bool OwnerDrawn(HWND w) { return (ListStyle(w) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list keeps texts only with LBS_HASSTRINGS. This decides whether the lParam of an
// added item is read as a string pointer or stored as a plain value.
bool HasStrings(HWND w) { return !OwnerDrawn(w) || (ListStyle(w) & LBS_HASSTRINGS); }
bool MultiSel(HWND w) { return (ListStyle(w) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool Variable(HWND w) { return (ListStyle(w) & LBS_OWNERDRAWVARIABLE) != 0; }

int ItemHeightOf(HWND w, const TListState* s, int index) {
  // Heights are kept at one or more, as they are used as divisors and as steps through the window.
  // An index of -1 asks for the common height.
  if (Variable(w) && index >= 0 && index < int(s->Items.size())) return std::max(1, s->Items[std::size_t(index)].Height);
  return std::max(1, s->ItemHeight);
}

// Columns assume rows of equal height, so a list with variable heights is treated as a single
// column.
bool MultiColumn(HWND w) { return (ListStyle(w) & LBS_MULTICOLUMN) && !Variable(w); }

// Items per column of a multi-column list, and the column width.
int RowsPerColumn(HWND w, const TListState* s) {
  RECT client;
  GetClientRect(w, &client);
  // Just whole rows count: a height of 100 with items of 13 gives 7.
  return std::max(1, client.Bottom / std::max(1, s->ItemHeight));
}

int ColumnWidthOf(HWND w, const TListState* s) {
  RECT client;
  GetClientRect(w, &client);
  return s->ColumnWidth > 0 ? s->ColumnWidth : std::max(1, client.Right);
}

// Columns a multi-column list's items fill, and those its window shows whole (at least one).
int ColumnCount(HWND w, const TListState* s) {
  const int rows = RowsPerColumn(w, s);
  // Rounds up, so a partly filled column counts: 10 items with 4 rows give (10 + 3) / 4 = 3.
  return (int(s->Items.size()) + rows - 1) / rows;
}

int VisibleColumns(HWND w, const TListState* s) {
  RECT client;
  GetClientRect(w, &client);
  return std::max(1, client.Right / ColumnWidthOf(w, s));
}

RECT ItemRect(HWND w, const TListState* s, int index) {
  RECT client;
  GetClientRect(w, &client);
  if (MultiColumn(w)) {
    const int rows = RowsPerColumn(w, s), cw = ColumnWidthOf(w, s), h = std::max(1, s->ItemHeight);
    const int rel = index - s->Top;
    // Items before Top need a division that rounds down, while C++ rounds towards zero. With 4
    // rows, rel = -1 gives column -1 and row 3, the bottom of the column to the left of the view.
    const int col = rel >= 0 ? rel / rows : -((-rel + rows - 1) / rows);
    const int row = rel - col * rows;
    return {col * cw, row * h, (col + 1) * cw, (row + 1) * h};
  }
  int y = 0;
  // Heights may differ, so the distance from Top is added up item by item, downwards for later
  // items and upwards for earlier ones.
  if (index >= s->Top) {
    for (int i = s->Top; i < index; ++i) y += ItemHeightOf(w, s, i);
  } else {
    for (int i = index; i < s->Top; ++i) y -= ItemHeightOf(w, s, i);
  }
  // Sideways scrolling moves the left edge out of the window while the right edge stays at the
  // client edge, so a selected row is filled across the whole width.
  return {client.Left - s->Left, y, client.Right, y + ItemHeightOf(w, s, index)};
}

int VisibleCount(HWND w, const TListState* s) {
  RECT client;
  GetClientRect(w, &client);
  if (MultiColumn(w)) return RowsPerColumn(w, s) * std::max(1, client.Right / ColumnWidthOf(w, s));
  int y = 0, n = 0;
  for (int i = s->Top; i < int(s->Items.size()); ++i) {
    y += ItemHeightOf(w, s, i);
    if (y > client.Bottom) break;
    ++n;
  }
  // With equal heights the count comes from the window and not from the items: a height of 130
  // with items of 13 gives 10 even for three items. The loop's result is used when heights vary.
  if (!Variable(w)) return std::max(1, client.Bottom / std::max(1, s->ItemHeight));
  return std::max(1, n);
}

// How far a single-column list may scroll sideways: its horizontal extent beyond its width.
int MaxLeft(HWND w, const TListState* s) {
  if (!s->WantsHScroll) return 0;
  RECT client;
  GetClientRect(w, &client);
  return std::max(0, s->HorizontalExtent - int(client.Right));
}

// Gives the system the range, page and position for the present items and window. Showing or
// hiding a bar changes the client area, which leads to WM_SIZE and back into this function, so it
// must settle on the same answer the second time.
void ListScrollBar(HWND w, TListState* s) {
  if (MultiColumn(w)) {
    // Columns scroll sideways; a vertical bar has nothing to scroll.
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // One position with a page of one leaves nothing to scroll, so the system hides the vertical
    // bar.
    si.nMin = si.nMax = si.nPos = 0;
    si.nPage = 1;
    if (s->WantsVScroll) SetScrollInfo(w, SB_VERT, &si, TRUE);
    if (s->WantsColumnScroll) {
      const bool keepsBar = (ListStyle(w) & LBS_DISABLENOSCROLL) != 0;
      si.fMask |= keepsBar ? SIF_DISABLENOSCROLL : 0;
      si.nMax = std::max(0, ColumnCount(w, s) - 1);
      si.nPage = UINT(VisibleColumns(w, s));
      // The bar takes its height from the rows: the columns are counted for the height the
      // window has without it, or a bar shown once would stay for the rows it hides itself.
      if (!keepsBar && (GetWindowLong(w, GWL_STYLE) & WS_HSCROLL)) {
        RECT client;
        GetClientRect(w, &client);
        // Client height 90, a bar of 17 and items of 13 give 6 rows with the bar and 107 / 13 = 8
        // without it. Eight items in a window one column wide therefore fit once the bar is gone,
        // and the range is set to 0 to let it go.
        const int rows = std::max(1, (client.Bottom + GetSystemMetrics(SM_CYHSCROLL)) / std::max(1, s->ItemHeight));
        if ((int(s->Items.size()) + rows - 1) / rows <= VisibleColumns(w, s)) si.nMax = 0;
      }
      // The bar counts in columns, so Top is divided by the rows; WM_HSCROLL multiplies the
      // thumb's position by them again.
      si.nPos = s->Top / RowsPerColumn(w, s);
      SetScrollInfo(w, SB_HORZ, &si, TRUE);
    }
    return;
  }
  if (s->WantsVScroll) {
    // LBS_DISABLENOSCROLL keeps the vertical bar, disabled, when nothing is to scroll; the
    // horizontal bar always goes.
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((ListStyle(w) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    si.nMax = std::max(0, int(s->Items.size()) - 1);
    si.nPage = UINT(VisibleCount(w, s));
    si.nPos = s->Top;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
  }
  if (s->WantsHScroll) {
    // A change of the client width (the vertical bar coming or going) arrives here through
    // WM_SIZE, so the scrolled distance is kept within reach first.
    RECT client;
    GetClientRect(w, &client);
    s->Left = std::clamp(s->Left, 0, MaxLeft(w, s));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // One less than the extent, so the furthest position the system allows equals MaxLeft: maximum
    // - page + 1 is the extent less the width.
    si.nMax = std::max(0, s->HorizontalExtent - 1);
    si.nPage = UINT(std::max<LONG>(0, client.Right));
    si.nPos = s->Left;
    SetScrollInfo(w, SB_HORZ, &si, TRUE);
  }
}

void SetLeft(HWND w, TListState* s, int left) {
  left = std::clamp(left, 0, MaxLeft(w, s));
  if (left == s->Left) return;
  s->Left = left;
  SetScrollPos(w, SB_HORZ, left, TRUE);
  InvalidateRect(w, nullptr, TRUE);
}

// The gate for scrolling by items: it clamps the wish, so callers may pass negative values or the
// item count. WM_SIZE and LB_DELETESTRING call it with the present Top to bring it back into
// range.
void SetTop(HWND w, TListState* s, int top) {
  int maxTop = std::max(0, int(s->Items.size()) - VisibleCount(w, s));
  if (MultiColumn(w)) {
    // A multi-column list starts its window at a column's first item.
    const int rows = RowsPerColumn(w, s);
    maxTop = std::max(0, ColumnCount(w, s) - VisibleColumns(w, s)) * rows;
    // Rounds down to a column's start: with 4 rows a wish of 6 becomes 4.
    top = std::clamp(top, 0, maxTop) / rows * rows;
  }
  top = std::clamp(top, 0, maxTop);
  if (top == s->Top) return;
  s->Top = top;
  ListScrollBar(w, s);
  InvalidateRect(w, nullptr, TRUE);
}

void EnsureVisible(HWND w, TListState* s, int index) {
  if (index < 0) return;
  if (MultiColumn(w)) {
    const int rows = RowsPerColumn(w, s), column = index / rows, first = s->Top / rows;
    const int shown = VisibleColumns(w, s);
    if (column < first) SetTop(w, s, column * rows);
    else if (column >= first + shown) SetTop(w, s, (column - shown + 1) * rows);
    return;
  }
  if (index < s->Top) {
    SetTop(w, s, index);
    return;
  }
  const int visible = VisibleCount(w, s);
  // Scrolls no further than needed: item 12 with 10 visible ones gives a Top of 3.
  if (index >= s->Top + visible) SetTop(w, s, index - visible + 1);
}

// Asks the parent for a height. An index of -1 sets the common height; another one must already be
// in Items, because the answer is stored in that item. The present height is sent along and stays
// if the parent does not change it.
void MeasureItem(HWND w, TListState* s, int index) {
  MEASUREITEMSTRUCT mi;
  mi.CtlType = ODT_LISTBOX;
  mi.CtlID = UINT(GetWindowLongPtr(w, GWLP_ID));
  mi.itemID = UINT(index);
  mi.itemHeight = UINT(s->ItemHeight);
  mi.itemData = index >= 0 && index < int(s->Items.size()) ? s->Items[std::size_t(index)].Data : 0;
  if (HWND parent = GetParent(w)) SendMessage(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
  if (index < 0)
    s->ItemHeight = int(mi.itemHeight);
  else
    s->Items[std::size_t(index)].Height = int(mi.itemHeight);
}

void PaintList(HWND w, HDC dc) {
  auto* s = StateOf<TListState>(w);
  RECT client;
  GetClientRect(w, &client);
  HBRUSH brush = ControlColor(w, dc, WM_CTLCOLORLISTBOX);
  // Taken after the parent has answered the colour message, for the items that are neither
  // selected nor disabled.
  const COLORREF textColor = GetTextColor(dc);
  FillRect(dc, &client, brush);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(s->Font));
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = IsWindowEnabled(w);
  for (int i = s->Top; i < int(s->Items.size()); ++i) {
    const RECT r = ItemRect(w, s, i);
    // Items follow each other downwards, or column by column to the right, so the first one past
    // the edge ends the drawing.
    if (r.Top >= client.Bottom || r.Left >= client.Right) break;
    const TItem& item = s->Items[std::size_t(i)];
    const bool selected = MultiSel(w) ? item.Selected : i == s->Cur;
    const bool focus = s->Focused && i == s->Caret;
    if (OwnerDrawn(w)) {
      DRAWITEMSTRUCT di;
      di.CtlType = ODT_LISTBOX;
      di.CtlID = UINT(GetWindowLongPtr(w, GWLP_ID));
      di.itemID = UINT(i);
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      di.hwndItem = w;
      di.hDC = dc;
      di.rcItem = r;
      di.itemData = item.Data;
      if (HWND parent = GetParent(w)) SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      // The parent has drawn the item with its selection and focus, so the default drawing below
      // is skipped.
      continue;
    }
    if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    RECT t{r.Left + 2, r.Top, r.Right, r.Bottom};
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
    // DT_TABSTOP takes the tab width in characters from the second byte of the format. The stop is
    // kept in quarters of a character: 32 / 4 = 8, shifted into place, and the clamp keeps it
    // within that byte.
    if (ListStyle(w) & LBS_USETABSTOPS) format |= DT_EXPANDTABS | DT_TABSTOP | (UINT(std::clamp(s->TabStop / 4, 1, 255)) << 8);
    DrawText(dc, item.Text.c_str(), int(item.Text.size()), &t, format);
    if (focus) DrawFocusRect(dc, &r);
  }
  // A list without items shows its focus as a frame where the first item would be.
  if (s->Items.empty() && s->Focused) {
    RECT r{client.Left, client.Top, client.Right, client.Top + s->ItemHeight};
    DrawFocusRect(dc, &r);
  }
  SelectObject(dc, oldFont);
}

void ListNotify(HWND w, WORD code) {
  if (ListStyle(w) & LBS_NOTIFY) Notify(w, code);
}

// Returns the nearest item even when the point misses, and reports the miss through `outside`;
// dragging uses the first and clicking the second. For an empty list the result is 0, which is not
// a valid item.
int ItemFromPoint(HWND w, TListState* s, POINT p, bool& outside) {
  RECT client;
  GetClientRect(w, &client);
  outside = p.X < client.Left || p.X >= client.Right || p.Y < client.Top || p.Y >= client.Bottom;
  if (s->Items.empty()) return 0;
  if (MultiColumn(w)) {
    const int rows = RowsPerColumn(w, s);
    const int row = std::clamp(p.Y / std::max(1, s->ItemHeight), 0, rows - 1);
    // Counts whole columns from the left edge, then adds the row. Points left of the window count
    // as the first column, and a place past the last item gives the last one.
    const int index = s->Top + std::max(0, p.X / ColumnWidthOf(w, s)) * rows + row;
    if (index >= int(s->Items.size())) {
      outside = true;
      return int(s->Items.size()) - 1;
    }
    return index;
  }
  int y = 0;
  for (int i = s->Top; i < int(s->Items.size()); ++i) {
    const int h = ItemHeightOf(w, s, i);
    if (p.Y >= y && p.Y < y + h) return i;
    y += h;
  }
  outside = true;
  return p.Y < 0 ? s->Top : int(s->Items.size()) - 1;
}

// Moves the focus (and the selection of a single or extended list) to `index`.
void SelectFrom(HWND w, TListState* s, int index, bool shift, bool ctrl, bool toggle) {
  if (s->Items.empty()) return;
  // Callers may pass a target one step or one page outside the list; it ends at the first or last
  // item.
  index = std::clamp(index, 0, int(s->Items.size()) - 1);
  const DWORD style = ListStyle(w);
  bool changed = false;
  if (style & LBS_NOSEL) {
    // Nothing is selected in a list that does not select.
  } else if (style & LBS_MULTIPLESEL) {
    // In this mode a click or the space key flips one item and leaves the others; moves without
    // `toggle` change just the focus.
    if (toggle) {
      s->Items[std::size_t(index)].Selected = !s->Items[std::size_t(index)].Selected;
      changed = true;
    }
  } else if (style & LBS_EXTENDEDSEL) {
    if (shift) {
      // The range runs from the anchor in either direction, so an anchor of 5 and a target of 2
      // select 2 to 5. The anchor stays, so the next Shift move redraws the range from the same
      // item. With Ctrl the range is added to what was selected.
      const int a = std::min(s->Anchor, index), b = std::max(s->Anchor, index);
      if (!ctrl)
        for (auto& item : s->Items) item.Selected = false;
      for (int i = a; i <= b; ++i) s->Items[std::size_t(i)].Selected = true;
    } else if (ctrl) {
      if (toggle) s->Items[std::size_t(index)].Selected = !s->Items[std::size_t(index)].Selected;
      s->Anchor = index;
    } else {
      for (auto& item : s->Items) item.Selected = false;
      s->Items[std::size_t(index)].Selected = true;
      s->Anchor = index;
    }
    // Extended selection reports each call, even when the same items end up selected; a
    // single-selection list reports when Cur really changes.
    changed = true;
  } else {
    changed = s->Cur != index;
    s->Cur = index;
  }
  s->Caret = index;
  EnsureVisible(w, s, index);
  InvalidateRect(w, nullptr, TRUE);
  // Sent after the state is stored and the item scrolled into view, so the parent's handler can
  // query the list and gets the new selection.
  if (changed) ListNotify(w, LBN_SELCHANGE);
}

int InsertItem(HWND w, TListState* s, int index, const char* text, ULONG_PTR data) {
  TItem item;
  if (HasStrings(w))
    item.Text = text ? text : "";
  else
    item.Data = data;
  // A negative index, such as -1, appends.
  if (index < 0 || index > int(s->Items.size())) index = int(s->Items.size());
  s->Items.insert(s->Items.begin() + index, item);
  // Items from `index` on have moved up by one, and the selection follows its item. With no
  // selection Cur is -1, which is below each valid index, and stays.
  if (s->Cur >= index) ++s->Cur;
  if (s->Caret > index) ++s->Caret;
  // After the insertion, because the measured height is stored in the item itself.
  if (Variable(w)) MeasureItem(w, s, index);
  ListScrollBar(w, s);
  InvalidateRect(w, nullptr, TRUE);
  return index;
}

bool PrefixMatch(const AnsiString& item, const AnsiString& text) {
  // The length is tested first so that an item shorter than the search text cannot match. An empty
  // search text matches each item.
  return item.size() >= text.size() && AnsiSameText(item.substr(0, text.size()), text);
}

LRESULT FindString(HWND w, TListState* s, WPARAM start, const char* text, bool exact) {
  const int n = int(s->Items.size());
  if (n == 0 || !text) return LB_ERR;
  const AnsiString want = text;
  int first = int(std::intptr_t(start));
  if (first < -1 || first >= n) first = -1;
  // The search begins after the start item, wraps round and looks at the start item last: for 5
  // items and a start of 3 the order is 4, 0, 1, 2, 3. A start of -1 begins with item 0.
  for (int k = 1; k <= n; ++k) {
    const int i = (first + k) % n;
    const AnsiString& t = s->Items[std::size_t(i)].Text;
    if (exact ? AnsiSameText(t, want) : PrefixMatch(t, want)) return i;
  }
  return LB_ERR;
}

LRESULT ListProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (StateLifetime<TListState>(w, msg, wParam, lParam, result)) return result;
  auto* s = StateOf<TListState>(w);
  if (!s) return DefWindowProc(w, msg, wParam, lParam);
  if (msg == WM_CREATE) {
    // Equal heights are asked for once, here; lists with variable heights ask at each insertion.
    if (ListStyle(w) & LBS_OWNERDRAWFIXED) MeasureItem(w, s, -1);
    ListScrollBar(w, s);
    return 0;
  }
  // Taken before the message acts. Cases that add or remove items read the size from Items again
  // afterwards.
  const int count = int(s->Items.size());
  switch (msg) {
    case WM_SETFONT:
      s->Font = reinterpret_cast<HFONT>(wParam);
      // An owner-drawn list keeps the height its parent gave; the others follow the font.
      if (!OwnerDrawn(w)) {
        HDC dc = GetDC(w);
        HGDIOBJ old = SelectObject(dc, FontOr(s->Font));
        s->ItemHeight = TextHeight(dc);
        SelectObject(dc, old);
        ReleaseDC(w, dc);
      }
      ListScrollBar(w, s);
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(w, wParam, PaintList);
    case WM_SIZE:
      // A higher window shows more items, so Top may now be too large. SetTop does nothing when
      // Top stays, and the bar is therefore updated separately for the new page size.
      SetTop(w, s, s->Top);
      ListScrollBar(w, s);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s->Focused = true;
      InvalidateRect(w, nullptr, TRUE);
      ListNotify(w, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->Focused = false;
      InvalidateRect(w, nullptr, TRUE);
      ListNotify(w, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != w) SetFocus(w);
      bool outside = false;
      const int index = ItemFromPoint(w, s, MAKEPOINT(lParam), outside);
      // A click below the last item selects nothing, although ItemFromPoint names the nearest one.
      if (outside || count == 0) return 0;
      SelectFrom(w, s, index, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0, true);
      if (msg == WM_LBUTTONDBLCLK) {
        ListNotify(w, LBN_DBLCLK);
        return 0;
      }
      s->Tracking = true;
      SetCapture(w);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->Tracking && !(ListStyle(w) & LBS_MULTIPLESEL)) {
        bool outside = false;
        const int index = ItemFromPoint(w, s, MAKEPOINT(lParam), outside);
        // Dragging acts when the mouse reaches another item. In an extended list it works like
        // Shift and draws a range from the anchor; in a single-selection list it moves the
        // selection.
        if (index != s->Caret) SelectFrom(w, s, index, (ListStyle(w) & LBS_EXTENDEDSEL) != 0, false, false);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->Tracking) {
        s->Tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != w) s->Tracking = false;
      return 0;
    case WM_MOUSEWHEEL: {
      // A notch moves a multi-column list by a column.
      UINT lines = 3;
      SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      // A desktop set to scroll a screen at a time moves the list by the rows it shows.
      const int step = MultiColumn(w) ? RowsPerColumn(w, s) : lines == WHEEL_PAGESCROLL ? VisibleCount(w, s) : int(lines);
      // The division by the wheel unit comes first, so whole notches are multiplied by the step:
      // one notch up at 3 lines moves Top back by 3. SetTop stops at the ends.
      SetTop(w, s, s->Top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * step);
      return 0;
    }
    case WM_VSCROLL: {
      const int page = VisibleCount(w, s);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: SetTop(w, s, s->Top - 1); break;
        case SB_LINEDOWN: SetTop(w, s, s->Top + 1); break;
        case SB_PAGEUP: SetTop(w, s, s->Top - page); break;
        case SB_PAGEDOWN: SetTop(w, s, s->Top + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(w, s, SHORT(HIWORD(wParam))); break;
        case SB_TOP: SetTop(w, s, 0); break;
        case SB_BOTTOM: SetTop(w, s, count); break;
        default: break;
      }
      return 0;
    }
    case WM_HSCROLL: {
      if (MultiColumn(w)) {
        // A line is a column, a page the columns the window shows.
        if (!s->WantsColumnScroll) return 0;
        const int rows = RowsPerColumn(w, s), page = VisibleColumns(w, s) * rows;
        switch (LOWORD(wParam)) {
          case SB_LINELEFT: SetTop(w, s, s->Top - rows); break;
          case SB_LINERIGHT: SetTop(w, s, s->Top + rows); break;
          case SB_PAGELEFT: SetTop(w, s, s->Top - page); break;
          case SB_PAGERIGHT: SetTop(w, s, s->Top + page); break;
          case SB_THUMBTRACK:
          // The thumb's position is a column number and is turned back into the index of that
          // column's first item.
          case SB_THUMBPOSITION: SetTop(w, s, SHORT(HIWORD(wParam)) * rows); break;
          case SB_LEFT: SetTop(w, s, 0); break;
          case SB_RIGHT: SetTop(w, s, count); break;
          default: break;
        }
        return 0;
      }
      if (!s->WantsHScroll) return 0;
      RECT client;
      GetClientRect(w, &client);
      // A line is a character's width, a page the window's.
      HDC dc = GetDC(w);
      HGDIOBJ old = SelectObject(dc, FontOr(s->Font));
      TEXTMETRIC tm{};
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(w, dc);
      const int line = std::max<int>(1, tm.tmAveCharWidth);
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: SetLeft(w, s, s->Left - line); break;
        case SB_LINERIGHT: SetLeft(w, s, s->Left + line); break;
        case SB_PAGELEFT: SetLeft(w, s, s->Left - int(client.Right)); break;
        case SB_PAGERIGHT: SetLeft(w, s, s->Left + int(client.Right)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetLeft(w, s, SHORT(HIWORD(wParam))); break;
        case SB_LEFT: SetLeft(w, s, 0); break;
        case SB_RIGHT: SetLeft(w, s, MaxLeft(w, s)); break;
        default: break;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (count == 0) return 0;
      const bool shift = GetKeyState(VK_SHIFT) < 0 && (ListStyle(w) & LBS_EXTENDEDSEL);
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      const int page = VisibleCount(w, s);
      int target = s->Caret;
      switch (wParam) {
        case VK_UP: target = s->Caret - 1; break;
        case VK_DOWN: target = s->Caret + 1; break;
        // In several columns left and right move by a whole column to the same row; in a single
        // column they act like up and down.
        case VK_LEFT: target = MultiColumn(w) ? s->Caret - RowsPerColumn(w, s) : s->Caret - 1; break;
        case VK_RIGHT: target = MultiColumn(w) ? s->Caret + RowsPerColumn(w, s) : s->Caret + 1; break;
        // A page moves by one item less than the window shows, so one item stays in sight from the
        // page before.
        case VK_PRIOR: target = s->Caret - page + 1; break;
        case VK_NEXT: target = s->Caret + page - 1; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = count - 1; break;
        case VK_SPACE:
          // Ctrl and toggle together make an extended list flip the focused item instead of
          // selecting it alone.
          if (MultiSel(w)) SelectFrom(w, s, s->Caret, false, true, true);
          return 0;
        default: return 0;
      }
      // Multiple selection moves only the focus; the others move the selection too.
      if (ListStyle(w) & LBS_MULTIPLESEL) {
        s->Caret = std::clamp(target, 0, count - 1);
        EnsureVisible(w, s, s->Caret);
        InvalidateRect(w, nullptr, TRUE);
      } else {
        SelectFrom(w, s, target, shift, ctrl && (ListStyle(w) & LBS_EXTENDEDSEL), false);
      }
      return 0;
    }
    case WM_CHAR: {
      if (!HasStrings(w) || Byte(wParam) < 0x20) return 0;
      // Starting after the focused item makes repeated typing of one letter go through the items
      // that begin with it.
      const LRESULT found = FindString(w, s, WPARAM(s->Caret), AnsiString(1, char(wParam)).c_str(), false);
      if (found != LB_ERR) SelectFrom(w, s, int(found), false, false, false);
      return 0;
    }
    case LB_ADDSTRING: {
      int index = count;
      if ((ListStyle(w) & LBS_SORT) && HasStrings(w) && lParam) {
        const AnsiString text = reinterpret_cast<const char*>(lParam);
        // The upper bound puts a new item after those that compare equal, so equal texts keep the
        // order they were added in. The binary search relies on the items already being sorted;
        // LB_INSERTSTRING places items without regard to that order.
        index = int(std::upper_bound(s->Items.begin(), s->Items.end(), text,
                                     [](const AnsiString& t, const TItem& item) { return AnsiCompareText(t, item.Text) < 0; }) -
                    s->Items.begin());
      }
      // The same lParam goes in as text and as value; InsertItem uses the one that fits the list's
      // style.
      return InsertItem(w, s, index, reinterpret_cast<const char*>(lParam), ULONG_PTR(lParam));
    }
    case LB_INSERTSTRING: {
      const int index = int(std::intptr_t(wParam));
      // An index equal to the count appends, and so does a negative one; a larger one is an error.
      if (index > count) return LB_ERR;
      return InsertItem(w, s, index, reinterpret_cast<const char*>(lParam), ULONG_PTR(lParam));
    }
    case LB_DELETESTRING: {
      const int index = int(wParam);
      if (index < 0 || index >= count) return LB_ERR;
      // The parent is told before the item is erased, while its value is still there, so that it
      // can free what the value refers to.
      if (OwnerDrawn(w)) {
        DELETEITEMSTRUCT di;
        di.CtlType = ODT_LISTBOX;
        di.CtlID = UINT(GetWindowLongPtr(w, GWLP_ID));
        di.itemID = UINT(index);
        di.hwndItem = w;
        di.itemData = s->Items[std::size_t(index)].Data;
        if (HWND parent = GetParent(w)) SendMessage(parent, WM_DELETEITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      }
      s->Items.erase(s->Items.begin() + index);
      // Deleting the selected item leaves no selection; a selection further down moves up with its
      // item.
      if (s->Cur == index)
        s->Cur = -1;
      else if (s->Cur > index)
        --s->Cur;
      if (s->Caret >= int(s->Items.size())) s->Caret = std::max(0, int(s->Items.size()) - 1);
      SetTop(w, s, s->Top);
      ListScrollBar(w, s);
      InvalidateRect(w, nullptr, TRUE);
      return LRESULT(s->Items.size());
    }
    case LB_RESETCONTENT:
      s->Items.clear();
      s->Cur = -1;
      s->Caret = s->Anchor = s->Top = 0;
      ListScrollBar(w, s);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT: return count;
    case LB_GETTEXT: {
      const int index = int(wParam);
      if (index < 0 || index >= count) return LB_ERR;
      const TItem& item = s->Items[std::size_t(index)];
      if (!HasStrings(w)) {
        // Without strings the caller receives the stored value itself, and the returned length is
        // the size of that value.
        if (lParam) std::memcpy(reinterpret_cast<void*>(lParam), &item.Data, sizeof item.Data);
        return sizeof item.Data;
      }
      // The terminator is copied too, so the buffer needs one byte more than LB_GETTEXTLEN
      // reports.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), item.Text.c_str(), item.Text.size() + 1);
      return LRESULT(item.Text.size());
    }
    case LB_GETTEXTLEN: {
      const int index = int(wParam);
      if (index < 0 || index >= count) return LB_ERR;
      return HasStrings(w) ? LRESULT(s->Items[std::size_t(index)].Text.size()) : LRESULT(sizeof(ULONG_PTR));
    }
    case LB_SETCURSEL: {
      if (MultiSel(w)) return LB_ERR;
      const int index = int(std::intptr_t(wParam));
      // An index of -1 clears the selection on the normal path below; other invalid ones clear it
      // as well and return an error. This message sends no notification to the parent.
      if (index < -1 || index >= count) {
        s->Cur = -1;
        InvalidateRect(w, nullptr, TRUE);
        return LB_ERR;
      }
      s->Cur = index;
      if (index >= 0) {
        s->Caret = index;
        EnsureVisible(w, s, index);
      }
      InvalidateRect(w, nullptr, TRUE);
      return index;
    }
    // With multiple selection there is no single selected item, so the focused one is returned.
    case LB_GETCURSEL: return MultiSel(w) ? (count ? s->Caret : LB_ERR) : s->Cur;
    case LB_SETSEL: {
      if (!MultiSel(w)) return LB_ERR;
      const int index = int(lParam);
      // An index of -1 sets or clears all items at once.
      if (index == -1) {
        for (auto& item : s->Items) item.Selected = wParam != 0;
      } else {
        if (index < 0 || index >= count) return LB_ERR;
        s->Items[std::size_t(index)].Selected = wParam != 0;
      }
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL: {
      const int index = int(wParam);
      if (index < 0 || index >= count) return LB_ERR;
      return MultiSel(w) ? LRESULT(s->Items[std::size_t(index)].Selected) : LRESULT(index == s->Cur);
    }
    case LB_GETSELCOUNT:
      if (!MultiSel(w)) return LB_ERR;
      return LRESULT(std::count_if(s->Items.begin(), s->Items.end(), [](const TItem& i) { return i.Selected; }));
    case LB_GETSELITEMS: {
      if (!MultiSel(w)) return LB_ERR;
      auto* out = reinterpret_cast<INT*>(lParam);
      int n = 0;
      for (int i = 0; i < count && n < int(wParam); ++i)
        if (s->Items[std::size_t(i)].Selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!MultiSel(w)) return LB_ERR;
      int a, b;
      bool select;
      if (msg == LB_SELITEMRANGE) {
        a = LOWORD(std::uintptr_t(lParam));
        b = HIWORD(std::uintptr_t(lParam));
        select = wParam != 0;
      } else {
        a = int(wParam);
        b = int(lParam);
        // The extended message has no flag for the direction: first up to last selects, and
        // reversed ends deselect. The older one packs both ends into lParam and takes the choice
        // from wParam.
        select = a <= b;
      }
      if (a > b) std::swap(a, b);
      // Clamped to the items that exist, so a range may reach past either end.
      for (int i = std::max(0, a); i <= std::min(b, count - 1); ++i) s->Items[std::size_t(i)].Selected = select;
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    }
    case LB_GETTOPINDEX: return s->Top;
    case LB_SETTOPINDEX:
      if (int(wParam) >= count && count > 0) return LB_ERR;
      SetTop(w, s, int(wParam));
      return 0;
    case LB_GETITEMDATA: {
      const int index = int(wParam);
      if (index < 0 || index >= count) return LB_ERR;
      return LRESULT(s->Items[std::size_t(index)].Data);
    }
    case LB_SETITEMDATA: {
      const int index = int(std::intptr_t(wParam));
      if (index < -1 || index >= count) return LB_ERR;
      if (index == -1)
        for (auto& item : s->Items) item.Data = ULONG_PTR(lParam);
      else
        s->Items[std::size_t(index)].Data = ULONG_PTR(lParam);
      return 0;
    }
    case LB_GETITEMHEIGHT: return ItemHeightOf(w, s, Variable(w) ? int(wParam) : -1);
    case LB_SETITEMHEIGHT: {
      const int h = LOWORD(std::uintptr_t(lParam));
      if (h <= 0 || h > 255) return LB_ERR;
      if (Variable(w)) {
        const int index = int(wParam);
        if (index < 0 || index >= count) return LB_ERR;
        s->Items[std::size_t(index)].Height = h;
      } else {
        s->ItemHeight = h;
      }
      ListScrollBar(w, s);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    }
    case LB_GETITEMRECT: {
      const int index = int(wParam);
      // Index 0 is accepted in an empty list and gives the place where a first item would stand.
      if (index < 0 || index >= std::max(count, 1) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(w, s, index);
      return 0;
    }
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      const int index = ItemFromPoint(w, s, MAKEPOINT(lParam), outside);
      return MAKELRESULT(index, outside ? 1 : 0);
    }
    case LB_FINDSTRING: return FindString(w, s, wParam, reinterpret_cast<const char*>(lParam), false);
    case LB_FINDSTRINGEXACT: return FindString(w, s, wParam, reinterpret_cast<const char*>(lParam), true);
    case LB_SELECTSTRING: {
      const LRESULT found = FindString(w, s, wParam, reinterpret_cast<const char*>(lParam), false);
      // With multiple selection the message just finds the item; the single selection goes through
      // LB_SETCURSEL, which also scrolls it into view.
      if (found != LB_ERR && !MultiSel(w)) SendMessage(w, LB_SETCURSEL, WPARAM(found), 0);
      return found;
    }
    case LB_SETCARETINDEX:
      if (int(wParam) < 0 || int(wParam) >= count) return LB_ERR;
      s->Caret = int(wParam);
      EnsureVisible(w, s, s->Caret);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case LB_GETCARETINDEX: return s->Caret;
    case LB_SETANCHORINDEX:
      if (int(wParam) < 0 || int(wParam) >= count) return LB_ERR;
      s->Anchor = int(wParam);
      return 0;
    case LB_GETANCHORINDEX: return s->Anchor;
    case LB_SETHORIZONTALEXTENT:
      s->HorizontalExtent = std::max(0, int(wParam));
      ListScrollBar(w, s);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case LB_GETHORIZONTALEXTENT: return s->HorizontalExtent;
    case LB_SETCOUNT:
      // Only a list that stores no data can be given a plain count; the added items are empty, and
      // the parent supplies what is drawn.
      if (!(ListStyle(w) & LBS_NODATA)) return LB_ERR;
      s->Items.resize(std::size_t(wParam));
      ListScrollBar(w, s);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case LB_SETTABSTOPS:
      if (wParam == 0)
        s->TabStop = 32;
      else if (lParam)
        s->TabStop = std::max(1, *reinterpret_cast<const INT*>(lParam));
      InvalidateRect(w, nullptr, TRUE);
      return TRUE;
    case LB_SETCOLUMNWIDTH:
      s->ColumnWidth = int(wParam);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    default: return DefWindowProc(w, msg, wParam, lParam);
  }
}

// ---- SCROLLBAR --------------------------------------------------------------------------------

struct TBarState {
  explicit TBarState(const CREATESTRUCT*) { Info.nMax = 100; }
  SCROLLINFO Info;
  int Hit = 0;  // 1 line up, 2 page up, 3 thumb, 4 page down, 5 line down
  // The distance from the thumb's start to the point where it was grabbed. It is subtracted during
  // a drag, so the thumb does not jump to the mouse.
  int TrackOffset = 0;
  bool Focused = false;
};

bool Vertical(HWND w) { return (StyleOf(w) & SBS_VERT) != 0; }

// Pixel measures along the bar's long side, the same for vertical and horizontal bars. A ThumbSize
// of 0 means that there is no thumb.
struct TBarParts {
  int Length = 0;
  int Arrow = 0;
  int ThumbStart = 0;
  int ThumbSize = 0;
};

// The one source of the bar's geometry for painting, hit testing and dragging. A bar 200 long and
// 16 thick with range 0 to 100, page 10 and position 50 has a track of 168, a thumb of 168 * 10 /
// 101 = 16 pixels and a thumb start of 16 + 152 * 50 / 91 = 99.
TBarParts BarParts(HWND w, const TBarState* s) {
  RECT r;
  GetClientRect(w, &r);
  TBarParts p;
  p.Length = Vertical(w) ? r.Height() : r.Width();
  const int thickness = Vertical(w) ? r.Width() : r.Height();
  // The arrows are square, but on a very short bar they shrink to half its length each.
  p.Arrow = std::min(thickness, p.Length / 2);
  const int track = p.Length - 2 * p.Arrow;
  const int range = s->Info.nMax - s->Info.nMin + 1;
  if (track <= 8 || range <= 0) return p;
  p.ThumbSize = s->Info.nPage ? std::max(8, int((long long)track * s->Info.nPage / range)) : std::min(thickness, track);
  // The number of steps the position can take. It is the range less the page, as the position
  // stops when the page reaches the end; the products are formed in 64 bits because ranges may be
  // large.
  const int span = range - std::max<int>(1, int(s->Info.nPage));
  p.ThumbStart = p.Arrow + (span > 0 ? int((long long)(track - p.ThumbSize) * (s->Info.nPos - s->Info.nMin) / span) : 0);
  return p;
}

void PaintBar(HWND w, HDC dc) {
  auto* s = StateOf<TBarState>(w);
  RECT r;
  GetClientRect(w, &r);
  const bool v = Vertical(w);
  const TBarParts p = BarParts(w, s);
  // Turns a stretch along the bar into a rectangle across its full thickness, so the drawing below
  // needs no separate code for the two directions.
  auto part = [&](int from, int to) {
    return v ? RECT{r.Left, r.Top + from, r.Right, r.Top + to} : RECT{r.Left + from, r.Top, r.Left + to, r.Bottom};
  };
  // The track: the classic checkerboard of face and highlight.
  HBRUSH brush = ControlColor(w, dc, WM_CTLCOLORSCROLLBAR);
  RECT track = part(p.Arrow, p.Length - p.Arrow);
  FillRect(dc, &track, brush);
  const bool enabled = IsWindowEnabled(w) && s->Info.nMax > s->Info.nMin;
  RECT a1 = part(0, p.Arrow), a2 = part(p.Length - p.Arrow, p.Length);
  DrawFrameControl(dc, &a1, DFC_SCROLL, (v ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | (s->Hit == 1 ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
  DrawFrameControl(dc, &a2, DFC_SCROLL, (v ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | (s->Hit == 5 ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
  if (enabled && p.ThumbSize > 0) {
    // The stretch between arrow and thumb turns dark while it is held down.
    if (s->Hit == 2 || s->Hit == 4) {
      RECT page = s->Hit == 2 ? part(p.Arrow, p.ThumbStart) : part(p.ThumbStart + p.ThumbSize, p.Length - p.Arrow);
      FillRect(dc, &page, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    RECT thumb = part(p.ThumbStart, p.ThumbStart + p.ThumbSize);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  }
}

void BarNotify(HWND w, int code, int pos) {
  HWND parent = GetParent(w);
  if (!parent) return;
  // The bar's own handle in lParam lets the parent tell this control from the scroll bars of its
  // window frame. The position travels in 16 bits.
  SendMessage(parent, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(w));
}

int HitPart(HWND w, const TBarState* s, POINT pt) {
  const TBarParts p = BarParts(w, s);
  const int at = Vertical(w) ? pt.Y : pt.X;
  // The tests run from one end to the other, so each may rely on the earlier ones having failed.
  if (at < p.Arrow) return 1;
  if (at >= p.Length - p.Arrow) return 5;
  if (p.ThumbSize == 0) return 0;
  if (at < p.ThumbStart) return 2;
  if (at < p.ThumbStart + p.ThumbSize) return 3;
  return 4;
}

// Asks the parent for one step and does not move the bar itself: the thumb moves when the parent
// answers with a new position. The thumb has no step, so holding it does nothing here.
void BarStep(HWND w, TBarState* s) {
  static constexpr int kCodes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
  if (s->Hit > 0 && s->Hit != 3) BarNotify(w, kCodes[s->Hit], 0);
}

LRESULT BarProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (StateLifetime<TBarState>(w, msg, wParam, lParam, result)) return result;
  auto* s = StateOf<TBarState>(w);
  if (!s) return DefWindowProc(w, msg, wParam, lParam);
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(w, wParam, PaintBar);
    case WM_ENABLE: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS: s->Focused = true; return 0;
    case WM_KILLFOCUS: s->Focused = false; return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(w) || s->Info.nMax <= s->Info.nMin) return 0;
      const POINT pt = MAKEPOINT(lParam);
      s->Hit = HitPart(w, s, pt);
      if (s->Hit == 0) return 0;
      // The offset is taken for each part but read just while the thumb is dragged.
      const TBarParts p = BarParts(w, s);
      s->TrackOffset = (Vertical(w) ? pt.Y : pt.X) - p.ThumbStart;
      SetCapture(w);
      BarStep(w, s);
      // Held down, a part repeats: first after 400 ms, then every 60 ms.
      SetTimer(w, 1, 400, nullptr);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    }
    case WM_TIMER:
      if (wParam == 1 && s->Hit) {
        // Setting the timer again under the same number replaces the long first delay with the
        // short one. It goes on until the button is released.
        SetTimer(w, 1, 60, nullptr);
        BarStep(w, s);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s->Hit == 3) {
        const TBarParts p = BarParts(w, s);
        const int track = p.Length - 2 * p.Arrow - p.ThumbSize;
        // Where the thumb's start should be, counted from the start of the track.
        const int at = (Vertical(w) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam)) - s->TrackOffset - p.Arrow;
        const int span = s->Info.nMax - s->Info.nMin + 1 - std::max<int>(1, int(s->Info.nPage));
        // The reverse of BarParts: with 152 free pixels and a span of 91, a thumb moved to pixel
        // 76 gives position 45. Without free pixels the position stays at the minimum.
        const int pos = s->Info.nMin + (track > 0 ? int((long long)std::clamp(at, 0, track) * span / track) : 0);
        // Kept apart from nPos, so the thumb is drawn at its old place until the parent sets the
        // new position.
        s->Info.nTrackPos = pos;
        BarNotify(w, SB_THUMBTRACK, pos);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->Hit) {
        KillTimer(w, 1);
        // The final position is sent while the part is still known, and SB_ENDSCROLL follows once
        // the state is cleared and the capture released.
        if (s->Hit == 3) BarNotify(w, SB_THUMBPOSITION, s->Info.nTrackPos);
        s->Hit = 0;
        ReleaseCapture();
        BarNotify(w, SB_ENDSCROLL, 0);
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: BarNotify(w, SB_LINEUP, 0); break;
        case VK_DOWN:
        case VK_RIGHT: BarNotify(w, SB_LINEDOWN, 0); break;
        case VK_PRIOR: BarNotify(w, SB_PAGEUP, 0); break;
        case VK_NEXT: BarNotify(w, SB_PAGEDOWN, 0); break;
        case VK_HOME: BarNotify(w, SB_TOP, 0); break;
        case VK_END: BarNotify(w, SB_BOTTOM, 0); break;
        default: return 0;
      }
      // A key press is a complete scroll action, so its end is reported right after the step. Keys
      // that do not scroll return before this.
      BarNotify(w, SB_ENDSCROLL, 0);
      return 0;
    case SBM_SETSCROLLINFO: {
      const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!info) return s->Info.nPos;
      if (info->fMask & SIF_RANGE) {
        s->Info.nMin = info->nMin;
        s->Info.nMax = info->nMax;
      }
      if (info->fMask & SIF_PAGE) s->Info.nPage = info->nPage;
      if (info->fMask & SIF_POS) s->Info.nPos = info->nPos;
      // The last position at which a full page still fits: a maximum of 100 with a page of 10
      // gives 91. The position is clamped even when just the range or the page was sent.
      const int maxPos = s->Info.nMax - std::max<int>(0, int(s->Info.nPage) - 1);
      // A page larger than the range would put the upper bound below the lower one, which
      // std::clamp does not allow; the inner maximum prevents that.
      s->Info.nPos = std::clamp(s->Info.nPos, s->Info.nMin, std::max(s->Info.nMin, maxPos));
      if (wParam) InvalidateRect(w, nullptr, FALSE);
      return s->Info.nPos;
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!info) return FALSE;
      if (info->fMask & SIF_RANGE) {
        info->nMin = s->Info.nMin;
        info->nMax = s->Info.nMax;
      }
      if (info->fMask & SIF_PAGE) info->nPage = s->Info.nPage;
      if (info->fMask & SIF_POS) info->nPos = s->Info.nPos;
      if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->Info.nTrackPos;
      return TRUE;
    }
    case SBM_SETPOS: {
      SCROLLINFO si;
      si.fMask = SIF_POS;
      si.nPos = int(wParam);
      const int old = s->Info.nPos;
      // Goes through SBM_SETSCROLLINFO so that the same clamping applies; lParam is the redraw
      // flag. The result is the position before the change.
      SendMessage(w, SBM_SETSCROLLINFO, lParam, reinterpret_cast<LPARAM>(&si));
      return old;
    }
    case SBM_GETPOS: return s->Info.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      SCROLLINFO si;
      si.fMask = SIF_RANGE;
      si.nMin = int(wParam);
      si.nMax = int(lParam);
      SendMessage(w, SBM_SETSCROLLINFO, msg == SBM_SETRANGEREDRAW, reinterpret_cast<LPARAM>(&si));
      return s->Info.nPos;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<INT*>(wParam) = s->Info.nMin;
      if (lParam) *reinterpret_cast<INT*>(lParam) = s->Info.nMax;
      return 0;
    case SBM_ENABLE_ARROWS: return TRUE;
    default: return DefWindowProc(w, msg, wParam, lParam);
  }
}

void Register(const char* name, WNDPROC proc, UINT style, const char* cursor, int background) {
  WNDCLASS probe;
  // A class that is already registered under this name is left alone, so registering again does no
  // harm.
  if (GetClassInfo(nullptr, name, &probe)) return;
  WNDCLASS wc;
  // A global class can be used by each module of the process, not just by the one that registers
  // it.
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursor(nullptr, cursor);
  // A number stands for a brush handle here, and zero means no class brush. The controls pass
  // zero, as they fill their own background while painting.
  wc.hbrBackground = background ? reinterpret_cast<HBRUSH>(std::intptr_t(background)) : nullptr;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

// CS_DBLCLKS is needed for the double-click messages that the procedures handle. The button and
// the scroll bar also redraw fully on a change of size, because their parts are centred or spread
// over the window and their procedures do not handle WM_SIZE; the edit and the list box invalidate
// themselves there.
void orv::RegisterStandardControls() {
  Register("BUTTON", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0);
  Register("STATIC", StaticProc, CS_DBLCLKS, IDC_ARROW, 0);
  Register("EDIT", EditProc, CS_DBLCLKS, IDC_IBEAM, 0);
  Register("LISTBOX", ListProc, CS_DBLCLKS, IDC_ARROW, 0);
  Register("SCROLLBAR", BarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0);
}
