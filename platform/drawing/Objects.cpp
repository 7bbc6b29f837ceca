// Drawing objects: the handle registry, stock objects, brushes, pens, palettes, selection,
// deletion and object queries, and the system-colour table.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "platform/drawing/GdiInternal.h"

namespace orv::gdi {

namespace {

// Keeps one process-wide table from handle to object record, and builds the creation, selection,
// deletion and querying of drawing objects on it. A handle is the object's own address: each
// creator ends in Register, and a handle from a caller goes through Lookup and a check of its kind
// before it is cast, so an unknown one yields null. Objects held by a DC's state are counted;
// DeleteObject only marks a counted one, and the Release that drops the last count destroys it.
// Stock objects are built together on first use and outlive every delete request. System colours
// sit in a separate table that is filled on first read.
std::unordered_map<const HGDIOBJ__*, TObjectInfo*>& Registry() {
  // Allocated once and never freed, so handles can still be looked up while other static objects
  // are being destroyed at exit.
  static auto* registry = new std::unordered_map<const HGDIOBJ__*, TObjectInfo*>;
  return *registry;
}

// The classic look: the colours of the platform's standard scheme.
constexpr COLORREF kClassicColors[kSysColorCount] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25 (unused)
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// All zero until EnsureSysColors has run, so read it through SysColor and not directly.
COLORREF gSysColors[kSysColorCount] = {};
bool gSysColorsSet = false;

// Fills the table at most once; the flag keeps later calls from overwriting colours that
// SetSysColor or SetSysColorTable put there.
void EnsureSysColors() {
  if (gSysColorsSet) return;
  std::copy(std::begin(kClassicColors), std::end(kClassicColors), gSysColors);
  gSysColorsSet = true;
}

// Creates a registered object whose Stock flag makes DeleteObject report success without doing
// anything, and keeps Release from destroying it at a count of zero.
template <class T>
T* MakeStock() {
  auto* o = new T;
  Register(o, o);
  o->Stock = true;
  return o;
}

TBrush* MakeStockBrush(UINT style, COLORREF color) {
  TBrush* b = MakeStock<TBrush>();
  b->Style = style;
  b->Color = color;
  return b;
}

TPen* MakeStockPen(int style, COLORREF color) {
  TPen* p = MakeStock<TPen>();
  p->Style = style;
  p->Color = color;
  return p;
}

// Height follows the LOGFONT convention: a positive value is the cell height, a negative one the
// character height, so -11 and 13 are not on the same scale.
TFont* MakeStockFont(const char* face, int height, int weight, BYTE pitch) {
  TFont* f = MakeStock<TFont>();
  f->Log.lfHeight = height;
  f->Log.lfWeight = weight;
  f->Log.lfCharSet = DEFAULT_CHARSET;
  f->Log.lfPitchAndFamily = pitch;
  // The last byte of the name is not written here. The face names passed in this file are far
  // shorter than the limit, so the zero padding of strncpy terminates them.
  std::strncpy(f->Log.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

struct TStock {
  TBrush* Brushes[6];
  TPen* Pens[3];
  // Position is the stock index minus 10. Index 15 is DEFAULT_PALETTE, not a font, so element 5
  // stays null.
  TFont* Fonts[8];  // indexes 10..17, unused ones null
  TBrush* DCBrush;
  TPen* DCPen;
  TBitmap* MonoBitmap;
  TPalette* Palette;
  TBrush* SysBrushes[kSysColorCount];
};

// Builds the whole set inside the initializer of a static, which runs once. The initializer must
// use only the MakeStock helpers: calling StockBrush, GetStockObject or anything else that comes
// back here would re-enter an unfinished initialization.
TStock& Stock() {
  static TStock* stock = [] {
    // The braces zero every pointer, and that is what makes the unused font element null.
    auto* s = new TStock{};
    s->Brushes[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    s->Brushes[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    s->Brushes[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    s->Brushes[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    s->Brushes[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    s->Brushes[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    s->Pens[0] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    s->Pens[1] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    s->Pens[2] = MakeStockPen(PS_NULL, 0);
    s->Fonts[OEM_FIXED_FONT - 10] = MakeStockFont("Terminal", 12, FW_NORMAL, FIXED_PITCH);
    s->Fonts[ANSI_FIXED_FONT - 10] = MakeStockFont("Courier", 13, FW_NORMAL, FIXED_PITCH);
    s->Fonts[ANSI_VAR_FONT - 10] = MakeStockFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH);
    s->Fonts[SYSTEM_FONT - 10] = MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH);
    s->Fonts[DEVICE_DEFAULT_FONT - 10] = MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH);
    s->Fonts[SYSTEM_FIXED_FONT - 10] = MakeStockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH);
    s->Fonts[DEFAULT_GUI_FONT - 10] = MakeStockFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH);
    s->DCBrush = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    s->DCBrush->DCBrush = true;
    s->DCPen = MakeStockPen(PS_SOLID, 0);
    // Strokes with this pen take their colour from the DC's DCPenColor, so the one shared pen can
    // draw in a different colour on each DC.
    s->DCPen->DCPen = true;
    s->MonoBitmap = MakeStock<TBitmap>();
    s->MonoBitmap->Bpp = 1;
    s->MonoBitmap->Surface = TSurface(1, 1);
    s->Palette = MakeStock<TPalette>();
    // GetObject reports the number of entries, so the stock palette answers 20; the entries
    // themselves are all black.
    for (int i = 0; i < 20; ++i) s->Palette->Entries.push_back({0, 0, 0, 0});
    for (int i = 0; i < kSysColorCount; ++i) {
      s->SysBrushes[i] = MakeStockBrush(BS_SOLID, 0);
      // The brush remembers the index, not a colour. GetObject resolves it when asked, so a change
      // to the colour table shows through a handle that was obtained earlier. The 0 passed as
      // colour is only a filler.
      s->SysBrushes[i]->SysColor = i;
    }
    return s;
  }();
  return *stock;
}

}  // namespace

namespace {

// The handles looked up last, by a few bits of their address: painting looks up the same DC,
// brush and font again and again.
struct TLookupSlot {
  // A filled slot must agree with the registry. Register overwrites the slot and DestroyObject
  // clears it, because the allocator may hand a freed address to a new object.
  const HGDIOBJ__* Handle = nullptr;
  TObjectInfo* Info = nullptr;
};
TLookupSlot gRecent[16];

// Each handle has exactly one possible slot. The shift drops the low address bits, which alignment
// makes alike. Address 0x1230 gives 0x123 % 16 = 3 and 0x1330 also gives 3, so those two displace
// each other; that costs a map search, not a wrong answer.
TLookupSlot& RecentSlot(const HGDIOBJ__* handle) {
  return gRecent[(reinterpret_cast<std::uintptr_t>(handle) >> 4) % std::size(gRecent)];
}

}  // namespace

// Both arguments point into the same object, but to different bases, so their addresses may
// differ; the table therefore stores the info pointer instead of casting the handle. Call this
// before the handle is given out, since the As functions reject anything unregistered.
void Register(HGDIOBJ__* handle, TObjectInfo* info) {
  info->Handle = handle;
  Registry()[handle] = info;
  RecentSlot(handle) = {handle, info};
}

// Compares the handle as a bare address and never reads through it, so stale handles and small
// integers, such as the colour indexes ResolveBrush receives, simply give null. Misses are not
// cached.
TObjectInfo* Lookup(const HGDIOBJ__* handle) {
  if (!handle) return nullptr;
  TLookupSlot& slot = RecentSlot(handle);
  if (slot.Handle == handle) return slot.Info;
  auto& reg = Registry();
  auto it = reg.find(handle);
  if (it == reg.end()) return nullptr;
  slot = {handle, it->second};
  return it->second;
}

// Generates the checked casts. The static_cast down from the generic handle is valid only because
// Kind has already confirmed the real type, so the test has to stay in front of it. A handle of
// another kind gives null, just like an unknown one.
#define ORV_AS(Func, Type, KindValue, Base)                         \
  Type* Func(HGDIOBJ h) {                                          \
    TObjectInfo* info = Lookup(h);                                 \
    if (!info || info->Kind != TKind::KindValue) return nullptr;   \
    return static_cast<Type*>(static_cast<Base*>(h));              \
  }
ORV_AS(AsBrush, TBrush, Brush, HBRUSH__)
ORV_AS(AsPen, TPen, Pen, HPEN__)
ORV_AS(AsFont, TFont, Font, HFONT__)
ORV_AS(AsBitmap, TBitmap, Bitmap, HBITMAP__)
ORV_AS(AsRegion, TRegion, Region, HRGN__)
ORV_AS(AsPalette, TPalette, Palette, HPALETTE__)
#undef ORV_AS

TDc* AsDc(HDC dc) {
  TObjectInfo* info = Lookup(dc);
  if (!info || info->Kind != TKind::DC) return nullptr;
  return static_cast<TDc*>(dc);
}

// One count stands for one place in a DC state that holds the object. Null is accepted because a
// state may have an empty place.
void AddRef(TObjectInfo* info) {
  if (info) ++info->Refs;
}

// Destruction needs three things at once: no holder left, an earlier DeleteObject, and not a stock
// object. An object that was merely deselected stays registered at count zero and can be selected
// again.
void Release(TObjectInfo* info) {
  if (!info) return;
  if (info->Refs > 0) --info->Refs;
  if (info->Refs == 0 && info->DeletePending && !info->Stock) DestroyObject(info);
}

void DestroyObject(TObjectInfo* info) {
  // The slot may meanwhile belong to another handle that shares it, so it is cleared only on a
  // match. Slot and registry entry go first, since both steps read the handle from the record that
  // is then deleted.
  TLookupSlot& slot = RecentSlot(info->Handle);
  if (slot.Handle == info->Handle) slot = {};
  Registry().erase(info->Handle);
  delete info;
}

TBrush* StockBrush(int index) { return Stock().Brushes[index]; }
// The index is not checked here or in the neighbouring accessors; pass a constant of the right
// kind. BLACK_PEN is 7 and WHITE_PEN 6, so it picks element 1. GetStockObject is the entry that
// checks ranges.
TPen* StockPen(int index) { return Stock().Pens[index - WHITE_PEN]; }
TFont* StockFont(int index) { return Stock().Fonts[index - 10]; }
TBitmap* StockBitmap() { return Stock().MonoBitmap; }
TPalette* StockPalette() { return Stock().Palette; }

// Sets the defaults without counting them; AddRefDcState is the step that takes the counts. All
// four are stock objects, so an unmatched Release cannot destroy them.
void InitDcState(TDcState& s) {
  s = TDcState{};
  s.Brush = StockBrush(WHITE_BRUSH);
  s.Pen = StockPen(BLACK_PEN);
  s.Font = StockFont(SYSTEM_FONT);
  s.Palette = StockPalette();
}

void AddRefDcState(TDcState& s) {
  AddRef(s.Brush);
  AddRef(s.Pen);
  AddRef(s.Font);
  AddRef(s.Bitmap);
  AddRef(s.Palette);
}

void ReleaseDcState(TDcState& s) {
  Release(s.Brush);
  Release(s.Pen);
  Release(s.Font);
  Release(s.Bitmap);
  Release(s.Palette);
  // Release may have destroyed the objects, so the pointers are dropped; a second call then does
  // nothing.
  s.Brush = nullptr;
  s.Pen = nullptr;
  s.Font = nullptr;
  s.Bitmap = nullptr;
  s.Palette = nullptr;
}

// An index out of range gives 0, which looks the same as black. GetSysColorBrush returns null
// instead, so its callers can tell.
COLORREF SysColor(int index) {
  EnsureSysColors();
  return index >= 0 && index < kSysColorCount ? gSysColors[index] : 0;
}

// On a monochrome target the colour goes through MonoPixel, so what is painted can differ from
// what was asked for.
TPixel SolidPixel(const TDc& dc, COLORREF color) {
  return dc.IsMonoTarget() ? MonoPixel(ColorToPixel(color)) : ColorToPixel(color);
}

}  // namespace orv::gdi

using namespace orv;
using namespace orv::gdi;

// ---- System colours ---------------------------------------------------------------------------

DWORD GetSysColor(int index) { return SysColor(index); }

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= orv::kSysColorCount) return nullptr;
  return Stock().SysBrushes[index];
}

COLORREF ColorToRGB(TColor color) {
  // Negative values name a system colour in their low byte. For example -2147483633 has the low
  // byte 15, COLOR_BTNFACE, which is RGB(212, 208, 200) in the classic table.
  if (color < 0) return SysColor(color & 0xFF);
  return COLORREF(color);
}

void orv::SetSysColorTable(const COLORREF* colors) {
  if (!colors) {
    // Clearing the flag makes EnsureSysColors copy the classic table again, over any earlier
    // changes.
    gSysColorsSet = false;
    EnsureSysColors();
    return;
  }
  // The caller's array must hold kSysColorCount entries. Setting the flag afterwards keeps the
  // lazy fill from replacing them.
  std::copy(colors, colors + kSysColorCount, gSysColors);
  gSysColorsSet = true;
}

void orv::SetSysColor(int index, COLORREF color) {
  // The table must be filled first: otherwise the first later read would copy the classic colours
  // over the entry set here.
  EnsureSysColors();
  if (index >= 0 && index < kSysColorCount) gSysColors[index] = color;
}

// ---- Creation ---------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
  TStock& s = Stock();
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return s.Brushes[index];
  if (index >= WHITE_PEN && index <= NULL_PEN) return s.Pens[index - WHITE_PEN];
  // Must come before the font range, which runs from 10 to 17 and contains this index; the font
  // array holds null at that place.
  if (index == DEFAULT_PALETTE) return s.Palette;
  if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT) return s.Fonts[index - 10];
  if (index == DC_BRUSH) return s.DCBrush;
  if (index == DC_PEN) return s.DCPen;
  return nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new TBrush;
  // Only the three colour bytes are kept, so flag bits in the top byte do not reach painting or
  // GetObject.
  b->Color = color & 0xFFFFFF;
  Register(b, b);
  return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new TBrush;
  b->Style = BS_HATCHED;
  b->Hatch = hatch;
  b->Color = color & 0xFFFFFF;
  // The 8 x 8 hatch: 0 pixels are drawn in the brush colour, the others are background.
  b->Pattern = TSurface(8, 8);
  b->MonoPattern = true;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The tile repeats every 8 pixels, so one line per tile gives an even hatch. In row 2,
      // HS_FDIAGONAL sets x = 2, HS_BDIAGONAL sets x = 5 and HS_DIAGCROSS sets both.
      bool on = false;
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 7; break;
        case HS_VERTICAL: on = x == 7; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x + y == 7; break;
        case HS_CROSS: on = x == 7 || y == 7; break;
        case HS_DIAGCROSS: on = x == y || x + y == 7; break;
      }
      b->Pattern.SetPixel(x, y, on ? 0 : 0x00FFFFFF);
    }
  Register(b, b);
  return b;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  TBitmap* bm = AsBitmap(bitmap);
  if (!bm || bm->Surface.IsEmpty()) return nullptr;
  auto* b = new TBrush;
  b->Style = BS_PATTERN;
  // The brush works from a clone and holds no count on the bitmap, so the bitmap can be deleted
  // while the brush is in use.
  b->Pattern = bm->Surface.Clone();
  b->MonoPattern = bm->IsMono();
  Register(b, b);
  return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    // For this style lbHatch carries a bitmap handle instead of a hatch number; CreatePatternBrush
    // checks it and returns null if it is not a bitmap.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_NULL: {
      auto* b = new TBrush;
      b->Style = BS_NULL;
      Register(b, b);
      return b;
    }
    default: return nullptr;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  const int kind = style & PS_STYLE_MASK;
  // The user-defined and alternate styles have higher numbers and are available only through
  // ExtCreatePen.
  if (kind > PS_INSIDEFRAME) return nullptr;
  auto* p = new TPen;
  p->Style = kind;
  // Zero and negative widths become 1, so the drawing code can treat a width above 1 as the only
  // wide case.
  p->Width = std::max(width, 1);
  p->Color = color & 0xFFFFFF;
  Register(p, p);
  return p;
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  return pen ? CreatePen(int(pen->lopnStyle), pen->lopnWidth.X, pen->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles) {
  if (!brush) return nullptr;
  const int kind = int(style) & PS_STYLE_MASK;
  const bool geometric = (int(style) & PS_TYPE_MASK) == PS_GEOMETRIC;
  // A cosmetic pen is exactly one pixel wide; other widths need PS_GEOMETRIC.
  if (!geometric && width != 1) return nullptr;
  if (kind == PS_ALTERNATE && geometric) return nullptr;
  if (kind == PS_USERSTYLE && (!styles || styleCount == 0 || styleCount > 16)) return nullptr;
  auto* p = new TPen;
  // Keeps the type bits along with the line style, unlike CreatePen, so readers must mask with
  // PS_STYLE_MASK before comparing.
  p->Style = int(style);
  p->Width = std::max<int>(int(width), 1);
  p->Color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0xFFFFFF;
  // A pen made from a null brush draws nothing. Its line style is replaced by PS_NULL, which the
  // drawing code tests, while the other style bits stay.
  if (brush->lbStyle == BS_NULL) p->Style = (p->Style & ~PS_STYLE_MASK) | PS_NULL;
  p->Extended = true;
  if (kind == PS_USERSTYLE) p->UserStyle.assign(styles, styles + styleCount);
  Register(p, p);
  return p;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette) return nullptr;
  auto* p = new TPalette;
  // The structure declares a single entry, but the caller's block must continue with palNumEntries
  // of them.
  p->Entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  Register(p, p);
  return p;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  TDc* d = AsDc(dc);
  TPalette* p = AsPalette(palette);
  if (!d || !p) return nullptr;
  TPalette* old = d->S.Palette;
  // The new palette is counted before the old one is released. If a palette marked for deletion is
  // selected again, its count goes 1, 2, 1; the other order would reach 0 and destroy it while
  // still in use.
  AddRef(p);
  d->S.Palette = p;
  Release(old);
  return old;
}

// The surfaces hold true colour: there is nothing to realize.
UINT RealizePalette(HDC dc) { return 0; }

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  TDc* d = AsDc(dc);
  if (!d) return CLR_INVALID;
  return PixelToColor(SolidPixel(*d, color & 0xFFFFFF));
}

COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  TDc* d = AsDc(dc);
  if (!d) return CLR_INVALID;
  const COLORREF old = d->S.DCBrushColor;
  // Stored in the DC's state and not in the shared stock brush, so other DCs keep their colour,
  // and it can be set before DC_BRUSH is selected.
  d->S.DCBrushColor = color & 0xFFFFFF;
  return old;
}

COLORREF GetDCBrushColor(HDC dc) {
  TDc* d = AsDc(dc);
  return d ? d->S.DCBrushColor : CLR_INVALID;
}

COLORREF SetDCPenColor(HDC dc, COLORREF color) {
  TDc* d = AsDc(dc);
  if (!d) return CLR_INVALID;
  const COLORREF old = d->S.DCPenColor;
  d->S.DCPenColor = color & 0xFFFFFF;
  return old;
}

COLORREF GetDCPenColor(HDC dc) {
  TDc* d = AsDc(dc);
  return d ? d->S.DCPenColor : CLR_INVALID;
}

// ---- Selection, deletion, queries ---------------------------------------------------------------

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  TDc* d = AsDc(dc);
  TObjectInfo* info = Lookup(object);
  if (!d || !info) return nullptr;
  // Exchanges a state pointer and moves the count with it, taking the new count first for the same
  // reason as SelectPalette.
  auto swap = [&](auto*& slot, auto* value) -> HGDIOBJ {
    auto* old = slot;
    AddRef(value);
    slot = value;
    Release(old);
    return old;
  };
  switch (info->Kind) {
    case TKind::Brush: return swap(d->S.Brush, AsBrush(object));
    case TKind::Pen: return swap(d->S.Pen, AsPen(object));
    case TKind::Font: return swap(d->S.Font, AsFont(object));
    case TKind::Bitmap: {
      TBitmap* bm = AsBitmap(object);
      if (!d->Memory) return nullptr;
      if (bm == d->S.Bitmap) return bm;
      // An ordinary bitmap can be selected into one DC at a time. The stock bitmap is exempt and
      // never records an owner.
      if (bm->SelectedInto && bm->SelectedInto != d && !bm->Stock) return nullptr;
      TBitmap* old = d->S.Bitmap;
      // Gives up ownership so that the old bitmap can be selected elsewhere. This has to happen
      // before Release below, which may delete it.
      if (old && old->SelectedInto == d) old->SelectedInto = nullptr;
      if (!bm->Stock) bm->SelectedInto = d;
      AddRef(bm);
      d->S.Bitmap = bm;
      // Points into the bitmap object itself; the count taken above keeps it alive while it is
      // selected. The clip is then invalidated because the surface behind it has changed.
      d->Surface = &bm->Surface;
      d->InvalidateClip();
      Release(old);
      return old;
    }
    case TKind::Region: {
      const int type = SelectClipRgn(dc, static_cast<HRGN>(object));
      // For a region the result is the region type code squeezed into a handle, not an object that
      // can be selected back.
      return reinterpret_cast<HGDIOBJ>(std::intptr_t(type));
    }
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  TObjectInfo* info = Lookup(object);
  if (!info || info->Kind == TKind::DC) return 0;
  if (info->Stock) return 1;
  // An object still selected somewhere is only marked, and the call reports success. Its handle
  // keeps working until the last Release destroys it.
  if (info->Refs > 0) {
    info->DeletePending = true;
    return 1;
  }
  DestroyObject(info);
  return 1;
}

BOOL UnrealizeObject(HGDIOBJ object) { return Lookup(object) != nullptr; }

DWORD GetObjectType(HGDIOBJ object) {
  TObjectInfo* info = Lookup(object);
  if (!info) return 0;
  switch (info->Kind) {
    case TKind::Brush: return OBJ_BRUSH;
    case TKind::Pen: return AsPen(object)->Extended ? OBJ_EXTPEN : OBJ_PEN;
    case TKind::Font: return OBJ_FONT;
    case TKind::Bitmap: return OBJ_BITMAP;
    case TKind::Region: return OBJ_REGION;
    case TKind::Palette: return OBJ_PAL;
    case TKind::DC: return static_cast<TDc*>(static_cast<HDC__*>(object))->Memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  TDc* d = AsDc(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_BRUSH: return d->S.Brush;
    case OBJ_PEN:
    case OBJ_EXTPEN: return d->S.Pen;
    case OBJ_FONT: return d->S.Font;
    case OBJ_BITMAP: return d->S.Bitmap;
    case OBJ_PAL: return d->S.Palette;
    default: return nullptr;
  }
}

namespace {

// Follows the platform's convention: a null buffer asks for the size needed, otherwise at most
// size bytes are copied and their number returned. A size of 4 copies just the first 4 bytes. Zero
// or negative sizes stop before the conversion to size_t, which would make a negative one huge.
template <class T>
int CopyOut(const T& value, int size, void* buffer) {
  if (!buffer) return int(sizeof(T));
  const int n = std::min(size, int(sizeof(T)));
  if (n <= 0) return 0;
  std::memcpy(buffer, &value, std::size_t(n));
  return n;
}

}  // namespace

int GetObject(HGDIOBJ object, int size, void* buffer) {
  TObjectInfo* info = Lookup(object);
  if (!info) return 0;
  switch (info->Kind) {
    case TKind::Brush: {
      const TBrush* b = AsBrush(object);
      LOGBRUSH lb;
      lb.lbStyle = b->Style;
      lb.lbColor = b->SysColor >= 0 ? SysColor(b->SysColor) : b->Color;
      lb.lbHatch = b->Style == BS_HATCHED ? ULONG_PTR(b->Hatch) : 0;
      return CopyOut(lb, size, buffer);
    }
    case TKind::Pen: {
      const TPen* p = AsPen(object);
      // The larger structure is used only if it fits or the caller asks for the size. An extended
      // pen read into a LOGPEN-sized buffer falls through to the plain form below.
      if (p->Extended && (!buffer || size >= int(sizeof(EXTLOGPEN)))) {
        EXTLOGPEN e{};
        e.elpPenStyle = DWORD(p->Style);
        e.elpWidth = DWORD(p->Width);
        e.elpBrushStyle = (p->Style & PS_STYLE_MASK) == PS_NULL ? BS_NULL : BS_SOLID;
        e.elpColor = p->Color;
        return CopyOut(e, size, buffer);
      }
      LOGPEN lp;
      lp.lopnStyle = UINT(p->Style & PS_STYLE_MASK);
      lp.lopnWidth = {p->Width, 0};
      lp.lopnColor = p->Color;
      return CopyOut(lp, size, buffer);
    }
    case TKind::Font: return CopyOut(AsFont(object)->Log, size, buffer);
    case TKind::Bitmap: {
      TBitmap* b = AsBitmap(object);
      BITMAP bm{};
      bm.bmWidth = b->Surface.Width();
      bm.bmHeight = b->Surface.Height();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = WORD(b->Bpp);
      if (b->DibSection) {
        // DIB sections count 4 bytes per pixel whatever Bpp says, and are the only bitmaps whose
        // pixel address is given out.
        bm.bmWidthBytes = bm.bmWidth * 4;
        bm.bmBits = b->Surface.Bits();
      } else {
        // Rows are rounded up to 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words,
        // or 4 bytes, while 16 pixels give 2 bytes.
        bm.bmWidthBytes = ((bm.bmWidth * b->Bpp + 15) / 16) * 2;
      }
      return CopyOut(bm, size, buffer);
    }
    case TKind::Palette: {
      // A palette answers with its entry count alone, as a 16-bit value, not with the entries.
      const WORD n = WORD(AsPalette(object)->Entries.size());
      return CopyOut(n, size, buffer);
    }
    default: return 0;
  }
}
