// Services around the windows: the backend in use, global memory and the clipboard, message
// boxes, sounds, cursors and the hidden utility windows.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/CodePages.h"
#include "platform/windowing/UtilWindow.h"
#include "platform/windowing/WindowInternal.h"

namespace orv::win {

// Headless.cpp: the built-in backend.
TWindowBackend& HeadlessBackend();

// With no backend set, the built-in one steps in, so callers get a reference without a null check.
// The choice is made on each call, so don't keep the reference across SetWindowBackend.
TWindowBackend& Backend() {
  TWindowBackend* b = S().Backend;
  return b ? *b : HeadlessBackend();
}

// A message-only window stops here: it neither marks the screen changed nor reaches the backend.
void NotifyBackend(TWnd* w, unsigned what) {
  if (w->MessageOnly) return;
  ScreenChanged();
  Backend().WindowChanged(w->Handle, what);
}

}  // namespace orv::win

using namespace orv;
using namespace orv::win;

// Null goes back to the built-in backend. The desktop window takes the size of the new screen:
// Rect keeps the screen's own origin, Client starts at 0,0.
void orv::SetWindowBackend(TWindowBackend* backend) {
  EnsureInit();
  S().Backend = backend;
  TRect screen = Backend().ScreenBounds();
  Desktop()->Rect = screen;
  Desktop()->Client = {0, 0, screen.Width(), screen.Height()};
  // Screen DCs show this desktop's screen from now on; set here, before the first window, the
  // drawing layer never needs a stand-in screen surface of its own.
  ScreenChanged();
  UseScreenSurface();
}

TWindowBackend* orv::GetWindowBackend() { return &Backend(); }

// ---- Global memory ----------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kBlockMagic = 0x6C626F47;  // "Glob"

// Sits directly in front of the data. The handle is the address of this header, while GlobalLock
// gives the address just after it, so the two can't be swapped.
struct TBlockHeader {
  std::uint32_t Magic;
  std::uint32_t Locks;
  std::size_t Size;
};

// Null or a wrong mark gives nullptr, which the callers turn into their own failure result. The
// mark is read through the handle, so the handle must point at readable memory.
TBlockHeader* Header(HGLOBAL memory) {
  if (!memory) return nullptr;
  auto* h = static_cast<TBlockHeader*>(memory);
  return h->Magic == kBlockMagic ? h : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  // One byte more than asked for, which GMEM_ZEROINIT clears too: text stored without its
  // terminator still ends in a zero. Size leaves that byte out, so a request for 5 bytes reports
  // 5.
  auto* h = static_cast<TBlockHeader*>(std::malloc(sizeof(TBlockHeader) + bytes + 1));
  if (!h) return nullptr;
  h->Magic = kBlockMagic;
  h->Locks = 0;
  h->Size = bytes;
  if (flags & GMEM_ZEROINIT) std::memset(h + 1, 0, bytes + 1);
  return h;
}

void* GlobalLock(HGLOBAL memory) {
  TBlockHeader* h = Header(memory);
  if (!h) return nullptr;
  // Only a count: the block never moves, so each lock gives the same pointer until GlobalFree.
  ++h->Locks;
  return h + 1;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  TBlockHeader* h = Header(memory);
  if (!h || !h->Locks) return FALSE;
  // TRUE means still locked. After two locks the first unlock gives TRUE and the second FALSE, the
  // same answer as for a block that wasn't locked.
  return --h->Locks ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL memory) {
  TBlockHeader* h = Header(memory);
  return h ? h->Size : 0;
}

// Success is nullptr; a handle that isn't recognised comes back unchanged. The lock count is not
// consulted, so pointers from GlobalLock end here whatever it says.
HGLOBAL GlobalFree(HGLOBAL memory) {
  TBlockHeader* h = Header(memory);
  if (!h) return memory;
  h->Magic = 0;
  std::free(h);
  return nullptr;
}

// ---- Clipboard --------------------------------------------------------------------------------

namespace {

// OpenBy is the window that has the clipboard open now, Owner the one that last emptied it. Owner
// outlives the opening.
struct TClipboard {
  bool Open = false;
  HWND OpenBy = nullptr;
  HWND Owner = nullptr;
  bool Emptied = false;     // emptied during this opening: the data is ours
  // Set by emptying as well as by new text; tells CloseClipboard to hand the text, or its absence,
  // to the desktop.
  bool TextChanged = false;
  // Owns its blocks: whatever leaves the map has to be freed.
  std::map<UINT, HGLOBAL> Data;
  // FollowDesktop compares the desktop's text with this to tell a foreign change from our own
  // text.
  std::string Pushed;  // the UTF-8 text handed to the desktop last
  std::map<std::string, UINT> Formats;
  UINT NextFormat = 0xC000;
};

TClipboard& Clip() {
  static TClipboard c;
  return c;
}

HGLOBAL BlockOf(const void* data, std::size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  std::memcpy(GlobalLock(h), data, size);
  GlobalUnlock(h);
  return h;
}

// Leaves Owner and Pushed alone; the callers set them as their case needs.
void DropData() {
  for (auto& [f, h] : Clip().Data) GlobalFree(h);
  Clip().Data.clear();
}

bool IsTextFormat(UINT f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }

// The text held in one of the text formats, as Windows-1251.
bool AnsiText(AnsiString& out) {
  auto& d = Clip().Data;
  // CF_TEXT comes first because it needs no conversion; the others are tried only without it.
  if (auto it = d.find(CF_TEXT); it != d.end()) {
    out = static_cast<const char*>(GlobalLock(it->second));
    GlobalUnlock(it->second);
    return true;
  }
  if (auto it = d.find(CF_UNICODETEXT); it != d.end()) {
    const auto* w = static_cast<const char16_t*>(GlobalLock(it->second));
    std::size_t n = 0;
    // GlobalSize counts bytes, the loop counts 16-bit units: 7 bytes give at most 3. The limit
    // ends the scan when the text has no terminator.
    std::size_t max = GlobalSize(it->second) / 2;
    while (n < max && w[n]) ++n;
    out = WideToAnsi(std::u16string_view(w, n));
    GlobalUnlock(it->second);
    return true;
  }
  if (auto it = d.find(CF_OEMTEXT); it != d.end()) {
    out = Cp866ToAnsi(static_cast<const char*>(GlobalLock(it->second)));
    GlobalUnlock(it->second);
    return true;
  }
  return false;
}

// Takes the desktop's text when someone else put it there since we last did.
void FollowDesktop() {
  std::string utf8;
  if (!Backend().GetClipboardText(utf8)) return;
  // Leaving before DropData matters: our own text coming back from the desktop must not wipe the
  // other formats stored with it.
  if (utf8 == Clip().Pushed) return;  // nobody changed it since we last looked
  DropData();
  Clip().Pushed = utf8;
  // The text came from outside, so no window here owns it or should get WM_DESTROYCLIPBOARD for
  // it.
  Clip().Owner = nullptr;
  if (utf8.empty()) return;
  AnsiString text = Utf8ToAnsi(utf8);
  Clip().Data[CF_TEXT] = BlockOf(text.c_str(), text.size() + 1);
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  TClipboard& c = Clip();
  // There is one opening at a time: a second call fails until CloseClipboard, even for the same
  // window.
  if (c.Open) return FALSE;
  c.Open = true;
  c.OpenBy = owner;
  c.Emptied = false;
  c.TextChanged = false;
  return TRUE;
}

BOOL CloseClipboard() {
  TClipboard& c = Clip();
  if (!c.Open) return FALSE;
  c.Open = false;
  if (c.TextChanged) {
    AnsiString text;
    // Pushed is set along with the desktop's text, so the next FollowDesktop takes it for ours.
    // Without any text an empty string goes out, which clears what the desktop held.
    c.Pushed = AnsiText(text) ? AnsiToUtf8(text) : std::string();
    Backend().SetClipboardText(c.Pushed);
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  TClipboard& c = Clip();
  if (!c.Open) return FALSE;
  // Sent while the old data is still there, and not when the owner empties its own clipboard.
  // SendMessage ignores an owner that no longer exists.
  if (c.Owner && c.Owner != c.OpenBy) SendMessage(c.Owner, WM_DESTROYCLIPBOARD, 0, 0);
  DropData();
  c.Owner = c.OpenBy;
  c.Emptied = true;
  c.TextChanged = true;
  return TRUE;
}

// On success the clipboard owns the block and the caller must not free it; on nullptr it stays
// with the caller. Null data is refused, so there is no rendering on demand.
HANDLE SetClipboardData(UINT format, HANDLE data) {
  TClipboard& c = Clip();
  if (!c.Open || !Header(data)) return nullptr;
  if (auto it = c.Data.find(format); it != c.Data.end()) GlobalFree(it->second);
  // One text at a time: the other text formats come from it.
  if (IsTextFormat(format))
    for (UINT f : {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT})
      if (f != format)
        if (auto it = c.Data.find(f); it != c.Data.end()) {
          GlobalFree(it->second);
          // Left in place, an earlier conversion would be handed out by GetClipboardData instead
          // of the new text.
          c.Data.erase(it);
        }
  c.Data[format] = data;
  if (IsTextFormat(format)) c.TextChanged = true;
  return data;
}

// The handle still belongs to the clipboard: callers may lock and read it, not free it. A text
// format that isn't stored is converted from the one that is.
HANDLE GetClipboardData(UINT format) {
  TClipboard& c = Clip();
  if (!c.Open) return nullptr;
  if (IsTextFormat(format)) FollowDesktop();
  if (auto it = c.Data.find(format); it != c.Data.end()) return it->second;
  if (!IsTextFormat(format)) return nullptr;
  AnsiString text;
  if (!AnsiText(text)) return nullptr;
  HGLOBAL h = nullptr;
  if (format == CF_TEXT) {
    h = BlockOf(text.c_str(), text.size() + 1);
  } else if (format == CF_OEMTEXT) {
    std::string oem = AnsiToCp866(text);
    h = BlockOf(oem.c_str(), oem.size() + 1);
  } else {
    WideString w = AnsiToWide(text);
    w.push_back(0);
    // The terminator was added above and counts: "Hi" makes 3 units, 6 bytes.
    h = BlockOf(w.data(), w.size() * 2);
  }
  // Kept, so asking again gives the same handle and DropData frees it. TextChanged stays as it is,
  // since a conversion is no new text.
  c.Data[format] = h;
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (IsTextFormat(format)) {
    FollowDesktop();
    // One stored text format is enough for all three, because GetClipboardData converts between
    // them.
    for (UINT f : {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT})
      if (Clip().Data.count(f)) return TRUE;
    return FALSE;
  }
  return Clip().Data.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
  FollowDesktop();
  int n = 0;
  bool text = false;
  for (auto& [f, h] : Clip().Data) {
    if (IsTextFormat(f))
      text = true;
    else
      ++n;
  }
  // Any text counts as all three text formats: CF_UNICODETEXT plus one registered format gives 4.
  return n + (text ? 3 : 0);
}

// Start with 0 and pass each result back in until 0 returns. With text and format 0xC000 stored
// the order is CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, 0xC000, 0.
UINT EnumClipboardFormats(UINT format) {
  if (!Clip().Open) return 0;
  std::vector<UINT> all;
  bool text = false;
  for (auto& [f, h] : Clip().Data) {
    if (IsTextFormat(f))
      text = true;
    else
      all.push_back(f);
  }
  if (text) all.insert(all.begin(), {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT});
  if (format == 0) return all.empty() ? 0 : all.front();
  // Written as i + 1 because size() - 1 would wrap around for an empty list.
  for (std::size_t i = 0; i + 1 < all.size(); ++i)
    if (all[i] == format) return all[i + 1];
  return 0;
}

UINT RegisterClipboardFormat(const char* name) {
  if (!name || !*name) return 0;
  auto& f = Clip().Formats;
  auto it = f.find(name);
  if (it != f.end()) return it->second;
  // New names get 0xC000, 0xC001 and so on; a known name has already returned its old number.
  return f[name] = Clip().NextFormat++;
}

// The stored owner may have been destroyed since, so it is looked up first.
HWND GetClipboardOwner() { return FromHandle(Clip().Owner) ? Clip().Owner : nullptr; }

HWND GetOpenClipboardWindow() { return Clip().Open ? Clip().OpenBy : nullptr; }

// ---- Message boxes and sounds -----------------------------------------------------------------

namespace {

TMessageBoxHandler& MessageBoxHandler() {
  static TMessageBoxHandler h;
  return h;
}

TMessageBoxProvider& MessageBoxProvider() {
  static TMessageBoxProvider p = nullptr;
  return p;
}

TSoundSink& SoundSink() {
  static TSoundSink s;
  return s;
}

// The answer when no box gives one. The button bits shift down to an index: MB_YESNOCANCEL with
// MB_DEFBUTTON3 gives 2, so IDCANCEL. An index beyond the last button falls back to the first.
int DefaultButton(UINT type) {
  int def = int((type & MB_DEFMASK) >> 8);
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return def == 1 ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return def == 1 ? IDRETRY : def == 2 ? IDIGNORE : IDABORT;
    case MB_YESNOCANCEL: return def == 1 ? IDNO : def == 2 ? IDCANCEL : IDYES;
    case MB_YESNO: return def == 1 ? IDNO : IDYES;
    case MB_RETRYCANCEL: return def == 1 ? IDCANCEL : IDRETRY;
    default: return IDOK;
  }
}

}  // namespace

void orv::SetMessageBoxHandler(TMessageBoxHandler handler) { MessageBoxHandler() = std::move(handler); }

void orv::SetMessageBoxProvider(TMessageBoxProvider provider) { MessageBoxProvider() = provider; }

void orv::SetSoundSink(TSoundSink sink) { SoundSink() = std::move(sink); }

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  EnsureInit();
  AnsiString t = text ? text : "", c = caption ? caption : "Error";
  // A handler replaces the box entirely: it is asked before the provider, and the owner stays
  // enabled.
  if (MessageBoxHandler()) return MessageBoxHandler()(owner, t, c, type);
  // Without a provider, or with a backend that takes no input, nobody could answer a box.
  if (!MessageBoxProvider() || !Backend().TakesInput()) return DefaultButton(type);
  // The owner cannot be used while the box is up.
  HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // Remembered so that a window already disabled before the box stays disabled after it.
  bool disabled = top && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  int r = 0;
  try {
    r = MessageBoxProvider()(owner, t, c, type);
  } catch (...) {
    // An exception must not leave the owner locked. IsWindow is asked because the owner may be
    // destroyed while the box is up.
    if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
    throw;
  }
  if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
  return r ? r : DefaultButton(type);
}

BOOL MessageBeep(UINT type) {
  TSoundEvent e;
  e.Beep = true;
  e.BeepType = type;
  if (SoundSink()) SoundSink()(e);
  return TRUE;
}

BOOL PlaySound(const char* sound, HMODULE module, DWORD flags) {
  TSoundEvent e;
  e.Name = sound ? sound : "";
  e.Flags = flags;
  if (SoundSink()) SoundSink()(e);
  return TRUE;
}

// ---- Cursors ----------------------------------------------------------------------------------

namespace {

std::map<int, std::unique_ptr<HICON__>>& SystemCursors() {
  static std::map<int, std::unique_ptr<HICON__>> c;
  return c;
}

// Holds handles without owning them; DestroyCursor takes out the entries of a cursor it deletes.
std::map<std::string, HCURSOR>& ProgramCursors() {
  static std::map<std::string, HCURSOR> c;
  return c;
}

}  // namespace

void orv::RegisterCursorResource(const char* name, HCURSOR cursor) {
  if (name) ProgramCursors()[name] = cursor;
}

int orv::GetSystemCursorId(HCURSOR cursor) { return cursor ? cursor->SystemId : 0; }

bool orv::GetCursorImage(HCURSOR cursor, TSurface& image, POINT& hotSpot) {
  // System cursors carry only an id, no image; the outputs are then left untouched.
  if (!cursor || cursor->SystemId) return false;
  image = cursor->Image.Clone();
  hotSpot = cursor->Hot;
  return true;
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
  if (!name) return nullptr;
  // A small number may stand in place of the pointer, so this test has to come before name is read
  // as a string.
  if (IS_INTRESOURCE(name)) {
    int id = int(reinterpret_cast<std::uintptr_t>(name));
    if (instance || id < 32512 || id > 32651) return nullptr;
    auto& c = SystemCursors()[id];
    // The entry is empty on the first request only; later ones get the same handle, which the map
    // owns.
    if (!c) {
      c = std::make_unique<HICON__>();
      c->SystemId = id;
    }
    return c.get();
  }
  auto it = ProgramCursors().find(name);
  return it == ProgramCursors().end() ? nullptr : it->second;
}

HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height,
                     const void* andMask, const void* xorMask) {
  if (width <= 0 || height <= 0 || !andMask || !xorMask) return nullptr;
  auto* c = new HICON__;
  c->Image = TSurface(width, height);
  c->Hot = {hotX, hotY};
  // Mask rows are padded to whole 16-bit words: width 16 takes 2 bytes, width 17 takes 4.
  int stride = ((width + 15) / 16) * 2;
  auto bit = [&](const void* mask, int x, int y) {
    const auto* b = static_cast<const unsigned char*>(mask);
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 of the row, shifted by 5.
    return (b[y * stride + x / 8] >> (7 - x % 8)) & 1;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int a = bit(andMask, x, y), o = bit(xorMask, x, y);
      TPixel p = 0;  // transparent
      // A clear AND bit makes the pixel opaque, and the XOR bit picks white or black.
      if (!a) p = o ? MakePixel(255, 255, 255, 255) : MakePixel(0, 0, 0, 255);
      else if (o) p = MakePixel(0, 0, 0, 255);  // an inverting pixel shows dark
      c->Image.SetPixel(x, y, p);
    }
  return c;
}

BOOL DestroyCursor(HCURSOR cursor) {
  // System cursors belong to their map and are shared by all who loaded them, so they are refused.
  if (!cursor || cursor->SystemId) return FALSE;
  // One cursor may be registered under several names, so the whole map is searched.
  for (auto it = ProgramCursors().begin(); it != ProgramCursors().end();)
    it = it->second == cursor ? ProgramCursors().erase(it) : std::next(it);
  // Has to come before the delete, or the current cursor would point at freed memory.
  if (S().Cursor == cursor) SetCursor(nullptr);
  delete cursor;
  return TRUE;
}

// ---- Hidden utility windows -------------------------------------------------------------------

namespace {

// Never destroyed: components freed by static destructors at exit still let their windows go.
std::map<HWND, TWndMethod>& UtilMethods() {
  static auto* m = new std::map<HWND, TWndMethod>;
  return *m;
}

LRESULT UtilWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = UtilMethods().find(window);
  if (it == UtilMethods().end() || !it->second) return DefWindowProc(window, message, wParam, lParam);
  // A copy, because the method may deallocate its own window, which erases the map entry while the
  // call is still running.
  TWndMethod method = it->second;
  TMessage m;
  m.Msg = message;
  m.WParam = wParam;
  m.LParam = lParam;
  method(m);
  return m.Result;
}

}  // namespace

void orv::win::ForgetUtilWindow(HWND window) { UtilMethods().erase(window); }

HWND AllocateHWnd(TWndMethod method) {
  EnsureInit();
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "TPUtilWindow", &wc)) {
    wc = WNDCLASS{};
    wc.lpfnWndProc = UtilWndProc;
    wc.lpszClassName = "TPUtilWindow";
    RegisterClass(&wc);
  }
  HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                          nullptr, nullptr, nullptr);
  // Stored only once the window exists, so messages sent during creation go to DefWindowProc. The
  // same holds for good when method is empty.
  if (h && method) UtilMethods()[h] = method;
  return h;
}

void DeallocateHWnd(HWND window) {
  // Erased first, so the messages of the destruction no longer reach the method.
  UtilMethods().erase(window);
  DestroyWindow(window);
}
