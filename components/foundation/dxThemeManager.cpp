/*
 * Keeps one shared state, reached through State(), that ties a bound table of library functions to
 * a cache of open theme handles. The wrappers forward to that table and give a failure value when
 * the library or the entry is absent. GetThemeHandle fills the cache on demand, while CloseTheme
 * and CloseAllThemes empty it. A theme-change message reaches the receiver's window, which closes
 * the cached handles, rereads the active flag and then tells the notificators, so handlers that
 * ask again get handles of the new theme. A notificator has to be constructed after
 * BindThemeLibrary to be told anything.
 */
#include "components/foundation/dxThemeManager.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "components/foundation/dxCore.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/AnsiString.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"
#include "platform/windowing/ListenerWindow.h"

namespace {

// Indexed by the numeric value of TdxThemedObjectKind, so the order must follow the enum: totEdit
// is 3 and finds "Edit". A kind added to the enum and the count but not here would leave a null
// pointer at the end, which Widen would dereference.
constexpr std::array<const char*, dxThemedObjectKindCount> kClassLists = {
    "Button", "Clock",      "ComboBox", "Edit",     "ExplorerBar", "Header",  "ListBox",
    "ListView", "Menu",     "Page",     "Progress", "Rebar",       "ScrollBar", "Spin",
    "StartPanel", "Status", "Tab",      "TaskBand", "TaskBar",     "ToolBar", "ToolTip",
    "TrackBar", "TrayNotify", "TreeView", "Window"};

// Theme 0 with a non-empty ClassList is a valid state: the theme was closed by CloseAllThemes, and
// the list is kept for reopening it.
struct TdxThemeData {
  TdxTheme Theme = 0;
  WideString ClassList;
};

struct TThemeState {
  const orv::TThemeLibrary* Library = nullptr;
  // A stored answer, read at binding and again on each theme-change message; IsThemeActive asks
  // the library itself.
  Boolean VisualStylesActive = false;
  std::array<TdxThemeData, dxThemedObjectKindCount> Cache;
  // Exist exactly while a library is bound.
  std::unique_ptr<std::vector<TdxThemeChangedNotificator*>> Notificators;
  // Owned by this state: BindThemeLibrary creates it and frees it.
  TdxThemeChangedEventReceiver* Receiver = nullptr;
  // Independent of Library; binding or unbinding the theme library leaves it alone.
  const orv::TCompositionLibrary* Composition = nullptr;
};

// A local static is constructed on first use, so a notificator created during another unit's
// static initialization already finds a valid state.
TThemeState& State() {
  static TThemeState state;
  return state;
}

Boolean StylesUsable() { return State().VisualStylesActive && State().Library; }

// Folds the ASCII letters a to z and leaves other characters as they are, so comparisons do not
// depend on the locale.
WideString Upper(WideString s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return s;
}

WideString Widen(const char* ascii) {
  WideString s;
  // The cast to unsigned char prevents sign extension: where char is signed, byte 0xE9 would
  // otherwise become 0xFFE9 instead of 0x00E9.
  for (; *ascii; ++ascii) s.push_back(char16_t(static_cast<unsigned char>(*ascii)));
  return s;
}

// The file-name part of a path, upper-cased.
WideString FileNamePart(const char16_t* path) {
  // Cuts after the last backslash, slash or colon: "C:\Themes\Luna.msstyles" gives
  // "LUNA.MSSTYLES". A name without a separator is kept whole.
  WideString s(path);
  const auto slash = s.find_last_of(u"\\/:");
  if (slash != WideString::npos) s.erase(0, slash + 1);
  return Upper(s);
}

}  // namespace

const char* GetThemedObjectClassList(TdxThemedObjectKind kind) {
  return kClassLists[std::size_t(kind)];
}

namespace orv {

// Binding always tears down the previous binding first, even when the same table is passed again.
// Notificators join the list in their constructor alone, so those created under an earlier binding
// are not carried over to the new list.
void BindThemeLibrary(const TThemeLibrary* library) {
  TThemeState& s = State();
  if (s.Library) {
    // Finalization of the previous binding: the receiver goes (which clears the active flag),
    // the cached themes are closed, the list is freed.
    orv::Free(s.Receiver);
    s.Receiver = nullptr;
    s.VisualStylesActive = false;
    // Calls the old library directly because CloseTheme does nothing once the active flag is off.
    // This must come before Library is replaced, since the handles belong to the library that
    // opened them.
    for (TdxThemeData& d : s.Cache)
      if (d.Theme && s.Library->CloseThemeData) s.Library->CloseThemeData(d.Theme);
    for (TdxThemeData& d : s.Cache) d = TdxThemeData{};
    s.Notificators.reset();
  }
  // Must be set before IsThemeActive below, which looks the entry point up through this field.
  s.Library = library;
  if (!library) return;
  s.VisualStylesActive = IsThemeActive() != 0;
  s.Receiver = new TdxThemeChangedEventReceiver;
  s.Notificators = std::make_unique<std::vector<TdxThemeChangedNotificator*>>();
}

void BindCompositionLibrary(const TCompositionLibrary* library, Integer platformMajorVersion) {
  // On version 5 or lower this stores nullptr, so it also drops a library bound earlier.
  State().Composition = platformMajorVersion > 5 ? library : nullptr;
}

}  // namespace orv

// ---- Wrappers -----------------------------------------------------------------------------

namespace {
const orv::TThemeLibrary* Lib() { return State().Library; }
}  // namespace

Boolean IsThemeLibraryLoaded() { return Lib() != nullptr; }

BOOL IsThemeActive() { return Lib() && Lib()->IsThemeActive ? Lib()->IsThemeActive() : 0; }

HTHEME OpenThemeData(HANDLE window, const char16_t* classList) {
  return Lib() && Lib()->OpenThemeData ? Lib()->OpenThemeData(window, classList) : 0;
}

// Does not touch the cache. A handle obtained from GetThemeHandle is closed through CloseTheme
// instead, otherwise the cache would go on handing out the closed handle.
HRESULT CloseThemeData(HTHEME theme) {
  return Lib() && Lib()->CloseThemeData ? Lib()->CloseThemeData(theme) : E_FAIL;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT& rect,
                            const RECT* clip) {
  return Lib() && Lib()->DrawThemeBackground
             ? Lib()->DrawThemeBackground(theme, dc, part, state, &rect, clip)
             : E_FAIL;
}

HRESULT DrawThemeBackgroundRect(HTHEME theme, HDC dc, int part, int state, const RECT& rect) {
  return DrawThemeBackground(theme, dc, part, state, rect, nullptr);
}

HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, const WideString& text,
                      DWORD flags, DWORD flags2, const RECT& rect) {
  // The length is passed explicitly, so the text is not cut at an embedded null character.
  return Lib() && Lib()->DrawThemeText
             ? Lib()->DrawThemeText(theme, dc, part, state, text.c_str(), int(text.size()),
                                    flags, flags2, &rect)
             : E_FAIL;
}

HRESULT DrawThemeTextAnsi(HTHEME theme, HDC dc, int part, int state, const AnsiString& text,
                          DWORD flags, DWORD flags2, const RECT& rect) {
  return DrawThemeText(theme, dc, part, state, AnsiToWide(text, 0), flags, flags2, rect);
}

HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT& rect, UINT edge,
                      UINT flags, RECT* content) {
  return Lib() && Lib()->DrawThemeEdge
             ? Lib()->DrawThemeEdge(theme, dc, part, state, &rect, edge, flags, content)
             : E_FAIL;
}

HRESULT DrawThemeParentBackground(HANDLE window, HDC dc, const RECT* rect) {
  if (!Lib() || !Lib()->DrawThemeParentBackground) return E_FAIL;
  // The parent's painting may select its own font; the caller's comes back afterwards.
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  const HRESULT result = Lib()->DrawThemeParentBackground(window, dc, rect);
  // Just the font is put back; other objects the call selects into the DC stay selected.
  if (font) SelectObject(dc, font);
  return result;
}

HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state,
                                      const RECT& bounds, RECT& content) {
  return Lib() && Lib()->GetThemeBackgroundContentRect
             ? Lib()->GetThemeBackgroundContentRect(theme, dc, part, state, &bounds, &content)
             : E_FAIL;
}

HRESULT GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT& rect,
                                 HRGN& region) {
  return Lib() && Lib()->GetThemeBackgroundRegion
             ? Lib()->GetThemeBackgroundRegion(theme, dc, part, state, &rect, &region)
             : E_FAIL;
}

// The rectangle stays a pointer here, unlike in most wrappers, because GetThemePartSizeWithoutRect
// passes nullptr for it.
HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                         int sizeKind, SIZE& size) {
  return Lib() && Lib()->GetThemePartSize
             ? Lib()->GetThemePartSize(theme, dc, part, state, rect, sizeKind, &size)
             : E_FAIL;
}

HRESULT GetThemePartSizeWithoutRect(HTHEME theme, HDC dc, int part, int state, int sizeKind,
                                    SIZE& size) {
  return GetThemePartSize(theme, dc, part, state, nullptr, sizeKind, size);
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) {
  return Lib() && Lib()->IsThemeBackgroundPartiallyTransparent
             ? Lib()->IsThemeBackgroundPartiallyTransparent(theme, part, state)
             : 0;
}

HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF& color) {
  return Lib() && Lib()->GetThemeColor
             ? Lib()->GetThemeColor(theme, part, state, property, &color)
             : E_FAIL;
}

HRESULT GetCurrentThemeName(char16_t* fileName, int fileNameSize, char16_t* colorName,
                            int colorNameSize, char16_t* sizeName, int sizeNameSize) {
  return Lib() && Lib()->GetCurrentThemeName
             ? Lib()->GetCurrentThemeName(fileName, fileNameSize, colorName, colorNameSize,
                                          sizeName, sizeNameSize)
             : E_FAIL;
}

HANDLE BeginBufferedPaint(HDC target, const RECT& rect, int format, const void* params,
                          HDC& paintDC) {
  // Cleared first, so the caller sees a null DC even when the entry point is absent.
  paintDC = nullptr;
  return Lib() && Lib()->BeginBufferedPaint
             ? Lib()->BeginBufferedPaint(target, &rect, format, params, &paintDC)
             : nullptr;
}

HRESULT EndBufferedPaint(HANDLE paint, BOOL updateTarget) {
  return Lib() && Lib()->EndBufferedPaint ? Lib()->EndBufferedPaint(paint, updateTarget) : E_FAIL;
}

HRESULT BufferedPaintSetAlpha(HANDLE paint, const RECT* rect, BYTE alpha) {
  return Lib() && Lib()->BufferedPaintSetAlpha ? Lib()->BufferedPaintSetAlpha(paint, rect, alpha)
                                               : E_FAIL;
}

// ---- Theme manager ------------------------------------------------------------------------

TdxTheme GetThemeHandle(TdxThemedObjectKind kind, const char16_t* classList) {
  if (!StylesUsable()) return 0;
  TdxThemeData& entry = State().Cache[std::size_t(kind)];
  if (entry.Theme) {
    // Without a class list, whichever theme is open for the kind is accepted. Case is ignored:
    // after opening u"Button", a request for u"BUTTON" returns the same handle, while u"Toolbar"
    // goes on to close and reopen.
    if (!classList || Upper(classList) == Upper(entry.ClassList)) return entry.Theme;
    // Resets this same cache element, so `entry` below is empty and the new list is opened in its
    // place.
    CloseTheme(kind);
  }
  WideString list;
  if (classList) list = classList;
  else if (!entry.ClassList.empty()) list = entry.ClassList;
  else list = Widen(GetThemedObjectClassList(kind));
  // Opened without a window, as the handle is shared by all users of the kind.
  entry.Theme = OpenThemeData(nullptr, list.c_str());
  // The list is remembered on success only. After a failure the next call without a list starts
  // again from the kind's default.
  if (entry.Theme) entry.ClassList = list;
  else entry.ClassList.clear();
  return entry.Theme;
}

Boolean IsVisualStyleActive(TdxThemedObjectKinds kinds) {
  if (!StylesUsable()) return false;
  // Testing a kind opens its theme and leaves it in the cache. The loop stops at the first kind
  // that fails, so later ones are not opened; an empty set passes straight through to true.
  for (Integer k = 0; k < dxThemedObjectKindCount; ++k) {
    const auto kind = TdxThemedObjectKind(k);
    if (kinds.Contains(kind) && GetThemeHandle(kind) == 0) return false;
  }
  return true;
}

Boolean IsVisualStyleActiveFor(TdxThemedObjectKind kind) {
  return StylesUsable() && GetThemeHandle(kind) != 0;
}

HRESULT CloseTheme(TdxThemedObjectKind kind) {
  if (!StylesUsable()) return 1;
  TdxThemeData& entry = State().Cache[std::size_t(kind)];
  if (!entry.Theme) return 0;
  const HRESULT result = CloseThemeData(entry.Theme);
  // Cleared even when the close reports an error, so the handle is neither used nor closed again.
  entry.Theme = 0;
  // Forgets a custom class list as well, unlike CloseAllThemes; the next GetThemeHandle without a
  // list opens the default.
  entry.ClassList.clear();
  return result;
}

// Leaves ClassList in place, so a kind opened with a custom list reopens with that list after a
// theme change. It does not test the active flag, so handles are closed even when styles have been
// switched off.
void CloseAllThemes() {
  for (TdxThemeData& entry : State().Cache)
    if (entry.Theme) {
      CloseThemeData(entry.Theme);
      entry.Theme = 0;
    }
}

Boolean IsStockTheme() {
  if (!StylesUsable()) return false;
  // The sizes passed below count characters, not bytes. The colour and size names are fetched but
  // play no part in the answer.
  char16_t file[1024] = {}, color[1024] = {}, size[1024] = {};
  if (GetCurrentThemeName(file, 1024, color, 1024, size, 1024) != S_OK) return false;
  // Guarantees a terminator before FileNamePart reads up to the null.
  file[1023] = 0;
  const WideString name = FileNamePart(file);
  return name == u"LUNA.MSSTYLES" || name == u"ROYALE.MSSTYLES";
}

// ---- Notificators and the change receiver -------------------------------------------------

TdxThemeChangedNotificator::TdxThemeChangedNotificator() {
  if (State().Library && State().Notificators) State().Notificators->push_back(this);
}

TdxThemeChangedNotificator::~TdxThemeChangedNotificator() {
  // The list may be gone if the library was unbound first. A notificator that never joined is
  // simply not found, and nothing is erased.
  if (State().Notificators) {
    auto& list = *State().Notificators;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TdxThemeChangedNotificator::DoThemeChanged() {
  if (FOnThemeChanged) FOnThemeChanged(this);
}

TdxThemeChangedEventReceiver::TdxThemeChangedEventReceiver() {
  // The receiver lives as long as the library stays bound, which may outlast the desktop's
  // windows: a desktop torn down around it takes its window, and a new one takes its place.
  AllocateListenerHWnd(FWindow, TWndMethod(this, &TdxThemeChangedEventReceiver::MainWndProc));
}

TdxThemeChangedEventReceiver::~TdxThemeChangedEventReceiver() {
  DeallocateListenerHWnd(FWindow);
  // Without the receiver no theme change would be heard and the stored flag could go stale, so
  // styles count as inactive from here on.
  State().VisualStylesActive = false;
}

void TdxThemeChangedEventReceiver::MainWndProc(TMessage& message) {
  Boolean handled = false;
  message.Result = WndProc(message.Msg, handled);
  // Replaces the 0 that WndProc returned for a message it did not handle.
  if (!handled) message.Result = DefWindowProc(FWindow, message.Msg, message.WParam, message.LParam);
}

NativeInt TdxThemeChangedEventReceiver::WndProc(UINT message, Boolean& handled) {
  handled = message == dxWM_THEMECHANGED;
  if (!handled) return 0;
  // The order matters: old handles are closed and the flag is reread before any handler runs, so a
  // handler calling GetThemeHandle sees the new theme.
  CloseAllThemes();
  State().VisualStylesActive = IsThemeActive() != 0;
  if (!State().Notificators) return 0;
  // A copy: a handler may subscribe or unsubscribe others.
  const std::vector<TdxThemeChangedNotificator*> list = *State().Notificators;
  try {
    for (TdxThemeChangedNotificator* n : list) {
      const auto& live = *State().Notificators;
      // An earlier handler may have destroyed this notificator, so the pointer is looked up in the
      // current list before it is dereferenced. One added during the round is not in the copy and
      // waits for the next change.
      if (std::find(live.begin(), live.end(), n) != live.end()) n->DoThemeChanged();
    }
  } catch (...) {
    // A failing handler ends the round; the application reports its error.
    if (Application) Application->HandleException(Application);
  }
  return 0;
}

TdxThemeChangedEventReceiver* GetThemeChangedEventReceiver() { return State().Receiver; }

// ---- Desktop composition ------------------------------------------------------------------

Boolean IsDesktopCompositionEnabled() {
  const orv::TCompositionLibrary* lib = State().Composition;
  if (!lib || !lib->DwmIsCompositionEnabled) return false;
  BOOL enabled = 0;
  // Asked afresh on each call. Both the call's success and the returned flag are needed, so a
  // failed query counts as disabled.
  return lib->DwmIsCompositionEnabled(&enabled) == S_OK && enabled != 0;
}
