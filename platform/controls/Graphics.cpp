/*
 * Wraps GDI fonts, pens, brushes, device contexts, bitmaps and icons in objects that make their
 * handles on demand, and moves pictures through files, streams and the clipboard. A changed
 * attribute drops a handle it makes stale and raises an event; the canvas then clears that tool's
 * valid flag, and its next drawing call selects the tool again. A bitmap owns its handle, a lazily
 * made canvas, a mask and a buffer of scan lines, which must be flushed before the handle's pixels
 * are used. A picture owns one graphic, its class chosen by file extension, leading bytes or class
 * name.
 */
#include "platform/controls/Graphics.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/controls/PictureSize.h"
#include "platform/controls/Jpeg.h"
#include "platform/controls/PngImage.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"
#include "platform/windowing/WinIcon.h"

namespace {

using TBitmapPtr = std::unique_ptr<TBitmap, orv::FreeDeleter>;

// A memory DC for the duration of a block, with one bitmap selected.
class TMemoryDC {
 public:
  // With a null bitmap nothing is selected, and the DC serves just as the device argument of
  // GetDIBits and SetDIBits.
  explicit TMemoryDC(HBITMAP bitmap) : FDC(CreateCompatibleDC(nullptr)) {
    if (bitmap) FOld = SelectObject(FDC, bitmap);
  }
  // The former bitmap goes back before the DC is deleted, because GDI neither deletes a selected
  // bitmap nor selects it into a second DC.
  ~TMemoryDC() {
    if (FOld) SelectObject(FDC, FOld);
    DeleteDC(FDC);
  }
  // Copying is barred because two owners would delete the same DC twice.
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  operator HDC() const { return FDC; }

 private:
  HDC FDC;
  HGDIOBJ FOld = nullptr;
};

// A BITMAPINFO with room for a full colour table.
struct TBitmapInfoBuffer {
  // Zero-filled, so a header field left alone reads as 0, which for biCompression means BI_RGB.
  // 256 entries cover the largest table, that of 8 bits per pixel.
  std::vector<Byte> Data = std::vector<Byte>(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 16);
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(Data.data()); }
  BITMAPINFOHEADER& Header() { return Info()->bmiHeader; }
};

// Rows are padded to whole 32-bit words. Width 3 at 24 bits gives 72 bits, (72 + 31) / 32 = 3
// words, so 12 bytes; the integer division has to come before the multiplication.
Integer DibStride(Integer width, Integer bpp) { return ((width * bpp + 31) / 32) * 4; }

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Built byte by byte, so the result is little-endian on any host and p needs no alignment.
std::uint16_t ReadU16(const Byte* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
// The bytes are widened to unsigned before they are shifted; a plain int shifted by 24 could reach
// the sign bit.
std::uint32_t ReadU32(const Byte* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
void PutU16(Byte* p, std::uint32_t v) {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
}
void PutU32(Byte* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = Byte(v >> (8 * i));
}

// 16 bits map to pf16bit and not to pf15bit, although PixelFormatBits gives 16 for both. A depth
// outside the list becomes pfCustom, whose bit count is 0.
TPixelFormat FormatOfBits(Integer bpp) {
  switch (bpp) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
  }
}

// The pixels of a bitmap handle as top-down 32-bit rows.
std::vector<orv::TPixel> ReadPixels(HBITMAP bitmap, Integer width, Integer height) {
  std::vector<orv::TPixel> pixels(std::size_t(width) * std::size_t(height));
  // A null handle still yields a vector of the requested size, filled with zeros, so callers can
  // index the result without a test.
  if (!bitmap || pixels.empty()) return pixels;
  TBitmapInfoBuffer b;
  b.Header().biWidth = width;
  // The negative height asks for the top row first, so pixel (x, y) is at y * width + x.
  b.Header().biHeight = -height;
  b.Header().biBitCount = 32;
  TMemoryDC dc(nullptr);
  GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), b.Info(), DIB_RGB_COLORS);
  return pixels;
}

// Expects width * height pixels in the layout of ReadPixels, top row first; GDI converts them to
// the depth of the bitmap.
void WritePixels(HBITMAP bitmap, Integer width, Integer height, const orv::TPixel* pixels) {
  if (!bitmap || width <= 0 || height <= 0) return;
  TBitmapInfoBuffer b;
  b.Header().biWidth = width;
  b.Header().biHeight = -height;
  b.Header().biBitCount = 32;
  TMemoryDC dc(nullptr);
  SetDIBits(dc, bitmap, 0, UINT(height), pixels, b.Info(), DIB_RGB_COLORS);
}


}  // namespace

// ---- TGraphicsObject --------------------------------------------------------------------------

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

// ---- TFont ------------------------------------------------------------------------------------

TFont::TFont() : FColor(clWindowText), FName("MS Sans Serif"), FCharset(DEFAULT_CHARSET) {}

TFont::~TFont() { FreeHandle(); }

// No ownership flag is needed as in TPen and TBrush: SetHandle copies a font's description and
// does not keep the handle, so FHandle was made by GetHandle.
void TFont::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

// The handle goes before the event, so a listener that asks for it gets a font with the new
// attributes.
void TFont::Changed() {
  FreeHandle();
  inherited::Changed();
}

// This font keeps its own FPixelsPerInch and rescales the height. Size 8 at 96 per inch (height
// -11), assigned to a font at 120, becomes -MulDiv(8, 120, 72) = -13. A null source or another
// class goes to the inherited method.
void TFont::Assign(TPersistent* source) {
  // Asked for every cell painted: the class chain, not a dynamic cast.
  if (auto* f = source && source->InheritsFrom(TFont::StaticClass()) ? static_cast<TFont*>(source) : nullptr) {
    if (f == this) return;
    // A font of another resolution keeps its point size.
    const Integer height = f->FPixelsPerInch == FPixelsPerInch ? f->FHeight : -MulDiv(f->GetSize(), FPixelsPerInch, 72);
    // The same face, size and style keep the handle (painters assign a cell's font before every
    // cell); the change is told either way.
    const bool sameHandle = FHeight == height && FName == f->FName && FStyle == f->FStyle && FPitch == f->FPitch &&
                            FCharset == f->FCharset && FOrientation == f->FOrientation;
    // The copies come after the sameHandle comparison, which they would otherwise make true in
    // every case.
    FColor = f->FColor;
    FHeight = height;
    FName = f->FName;
    FStyle = f->FStyle;
    FPitch = f->FPitch;
    FCharset = f->FCharset;
    FOrientation = f->FOrientation;
    if (sameHandle)
      inherited::Changed();
    else
      Changed();
    return;
  }
  inherited::Assign(source);
}

LOGFONT TFont::GetLogFont() const {
  LOGFONT lf;
  lf.lfHeight = FHeight;
  // Escapement and orientation take the same value, so the characters turn together with their
  // base line.
  lf.lfEscapement = FOrientation;
  lf.lfOrientation = FOrientation;
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = FPitch == fpVariable ? VARIABLE_PITCH : FPitch == fpFixed ? FIXED_PITCH : DEFAULT_PITCH;
  // A longer face name is cut to LF_FACESIZE - 1 bytes, which leaves room for the terminating
  // zero.
  const std::size_t n = std::min<std::size_t>(FName.size(), LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, FName.data(), n);
  lf.lfFaceName[n] = 0;
  return lf;
}

HFONT TFont::GetHandle() {
  if (!FHandle) {
    const LOGFONT lf = GetLogFont();
    FHandle = CreateFontIndirect(&lf);
  }
  return FHandle;
}

// Copies the description of the given font and does not keep the handle: the caller remains its
// owner, and GetHandle later builds a separate font. A null or unreadable handle changes nothing.
void TFont::SetHandle(HFONT value) {
  LOGFONT lf;
  if (!value || GetObject(value, sizeof lf, &lf) == 0) return;
  FHeight = lf.lfHeight;
  FOrientation = lf.lfEscapement;
  TFontStyles style;
  // The weight is reduced to bold or not, so a weight of 600 comes back from GetLogFont as
  // FW_NORMAL.
  if (lf.lfWeight >= FW_BOLD) style.Include(fsBold);
  if (lf.lfItalic) style.Include(fsItalic);
  if (lf.lfUnderline) style.Include(fsUnderline);
  if (lf.lfStrikeOut) style.Include(fsStrikeOut);
  FStyle = style;
  FCharset = lf.lfCharSet;
  FName = lf.lfFaceName;
  // The two low bits hold the pitch; the family in the higher bits is not kept.
  const int pitch = lf.lfPitchAndFamily & 3;
  FPitch = pitch == VARIABLE_PITCH ? fpVariable : pitch == FIXED_PITCH ? fpFixed : fpDefault;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  // The colour is not part of the handle.
  inherited::Changed();
}

void TFont::SetHeight(Integer value) {
  if (FHeight == value) return;
  FHeight = value;
  Changed();
}

// Heights are stored negative for character height, and the minus sign makes the size positive:
// -11 at 96 per inch gives MulDiv(11, 72, 96) = 8.
Integer TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Size 8 at 96 per inch is 10.67, rounded to 11 and stored as height -11.
void TFont::SetSize(Integer value) { SetHeight(-MulDiv(value, FPixelsPerInch, 72)); }

// An empty name is ignored and the present face stays.
void TFont::SetName(const TFontName& value) {
  if (FName == value || value.empty()) return;
  FName = value;
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (FStyle == value) return;
  FStyle = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (FPitch == value) return;
  FPitch = value;
  Changed();
}

void TFont::SetCharset(TFontCharset value) {
  if (FCharset == value) return;
  FCharset = value;
  Changed();
}

void TFont::SetOrientation(Integer value) {
  if (FOrientation == value) return;
  FOrientation = value;
  Changed();
}

// ---- TPen -------------------------------------------------------------------------------------

TPen::~TPen() { FreeHandle(); }

// Deletes just the handles that GetHandle made; one given to SetHandle belongs to its giver. The
// flag returns to true, ready for the next pen made here.
void TPen::FreeHandle() {
  if (FHandle && FOwnsHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FOwnsHandle = true;
}

// Attributes are copied but not the handle. This pen builds its own at the next GetHandle, so the
// two can be destroyed in either order.
void TPen::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TPen*>(source)) {
    if (p == this) return;
    FreeHandle();
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Changed();
    return;
  }
  inherited::Assign(source);
}

HPEN TPen::GetHandle() {
  if (!FHandle) {
    // Indexed by TPenStyle, so the order must follow that enumeration: psClear, at index 5, finds
    // PS_NULL.
    static constexpr int kStyles[] = {PS_SOLID, PS_DASH,    PS_DOT,        PS_DASHDOT,
                                      PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    FHandle = CreatePen(kStyles[FStyle], FWidth, ColorToRGB(FColor));
    FOwnsHandle = true;
  }
  return FHandle;
}

// Uses the caller's pen without owning it. Its colour, width and style are read out, so that a
// later setter, which drops this handle, can build an equal pen with one attribute changed. If it
// can't be read as a LOGPEN, the old attributes stay.
void TPen::SetHandle(HPEN value) {
  FreeHandle();
  LOGPEN lp;
  if (value && GetObject(value, sizeof lp, &lp) == sizeof lp) {
    FColor = TColor(lp.lopnColor);
    FWidth = lp.lopnWidth.X;
    // The low four bits hold the style. PS_SOLID to PS_INSIDEFRAME are numbered 0 to 6 like
    // TPenStyle, which makes the cast possible; other styles become psSolid.
    const UINT style = lp.lopnStyle & 0xF;
    FStyle = style <= 6 ? TPenStyle(style) : psSolid;
  }
  FHandle = value;
  FOwnsHandle = false;
  Changed();
}

void TPen::SetColor(TColor value) {
  if (FColor == value) return;
  FreeHandle();
  FColor = value;
  Changed();
}

// A negative width is ignored, while 0 is accepted.
void TPen::SetWidth(Integer value) {
  if (FWidth == value || value < 0) return;
  FreeHandle();
  FWidth = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (FStyle == value) return;
  FreeHandle();
  FStyle = value;
  Changed();
}

// The handle survives, because the mode is not part of it: TCanvas::CreatePen passes it to
// SetROP2. Changed is what makes the canvas do so again.
void TPen::SetMode(TPenMode value) {
  if (FMode == value) return;
  FMode = value;
  Changed();
}

// ---- TBrush -----------------------------------------------------------------------------------

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  if (FHandle && FOwnsHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FOwnsHandle = true;
}

void TBrush::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    if (b == this) return;
    FreeHandle();
    FColor = b->FColor;
    FStyle = b->FStyle;
    // Just the pointer is copied. No brush frees the pattern bitmap, so it must live as long as a
    // brush may still build a handle from it.
    FBitmap = b->FBitmap;
    Changed();
    return;
  }
  inherited::Assign(source);
}

HBRUSH TBrush::GetHandle() {
  if (!FHandle) {
    LOGBRUSH lb;
    lb.lbColor = ColorToRGB(FColor);
    // A pattern bitmap that has pixels wins over colour and style; an empty one falls through to
    // the style.
    if (FBitmap && FBitmap->GetHandle()) {
      FHandle = CreatePatternBrush(FBitmap->GetHandle());
    } else {
      switch (FStyle) {
        case bsSolid: lb.lbStyle = BS_SOLID; break;
        case bsClear: lb.lbStyle = BS_NULL; break;
        default:
          lb.lbStyle = BS_HATCHED;
          // Hatch constants count from 0 in the order of the styles from bsHorizontal on, so
          // bsVertical gives 1 and bsDiagCross gives 5.
          lb.lbHatch = ULONG_PTR(int(FStyle) - int(bsHorizontal));
          break;
      }
      FHandle = CreateBrushIndirect(&lb);
    }
    FOwnsHandle = true;
  }
  return FHandle;
}

// Uses the caller's brush without owning it and reads its colour and style, from which GetHandle
// can build a replacement after a later change.
void TBrush::SetHandle(HBRUSH value) {
  FreeHandle();
  LOGBRUSH lb;
  if (value && GetObject(value, sizeof lb, &lb) == sizeof lb) {
    FColor = TColor(lb.lbColor);
    FStyle = lb.lbStyle == BS_NULL      ? bsClear
             : lb.lbStyle == BS_HATCHED ? TBrushStyle(int(bsHorizontal) + int(lb.lbHatch))
                                        : bsSolid;
  }
  // An earlier pattern is forgotten, or it would win over the adopted attributes once the handle
  // is rebuilt.
  FBitmap = nullptr;
  FHandle = value;
  FOwnsHandle = false;
  Changed();
}

// Giving a clear brush a colour makes it solid. The early return therefore tests the style too:
// setting the same colour on a clear brush is still a change.
void TBrush::SetColor(TColor value) {
  if (FColor == value && FStyle != bsClear) return;
  FreeHandle();
  FColor = value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (FStyle == value) return;
  FreeHandle();
  FStyle = value;
  // GetHandle prefers the bitmap to the style, so with the bitmap kept a clear brush would go on
  // painting its pattern.
  if (value == bsClear) FBitmap = nullptr;
  Changed();
}

// The brush does not own the bitmap. Null brings back the plain colour and style.
void TBrush::SetBitmap(TBitmap* value) {
  if (FBitmap == value) return;
  FreeHandle();
  FBitmap = value;
  Changed();
}

// ---- TCanvas ----------------------------------------------------------------------------------

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
  // These events tie the tools to the DC: an edit to the font, pen or brush clears its valid flag.
  // Without them the DC would keep drawing with the tool selected earlier.
  FFont->SetOnChange(TNotifyEvent(this, &TCanvas::FontChanged));
  FPen->SetOnChange(TNotifyEvent(this, &TCanvas::PenChanged));
  FBrush->SetOnChange(TNotifyEvent(this, &TCanvas::BrushChanged));
}

// The DC is let go while the tools still exist, so their handles are out of it before they are
// deleted.
TCanvas::~TCanvas() {
  SetHandle(nullptr);
  FFont->Free();
  FPen->Free();
  FBrush->Free();
}

void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}

void TCanvas::Changing() {
  if (FOnChanging) FOnChanging(this);
}

// Selects every tool first, because the receiver may draw with plain GDI calls that know nothing
// of the valid flags.
HDC TCanvas::GetHandle() {
  RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
  return FHandle;
}

// Attaches a DC or, with null, detaches the present one. The canvas does not release or delete the
// DC; that is left to whoever made it. The pen position is read from the old DC and set in the new
// one, so it outlives a change of DC.
void TCanvas::SetHandle(HDC value) {
  if (FHandle == value) return;
  if (FHandle) {
    // Has to run while FHandle is still set, since it puts stock objects into that very DC.
    DeselectHandles();
    POINT p;
    if (GetCurrentPositionEx(FHandle, &p)) FPenPos = p;
    FHandle = nullptr;
    FState.Exclude(csHandleValid);
  }
  if (value) {
    FState.Include(csHandleValid);
    FHandle = value;
    MoveToEx(FHandle, FPenPos.X, FPenPos.Y, nullptr);
  }
}

// Stock objects take the place of the canvas's own tools, which can then be deleted. With the
// flags cleared, the next RequiredState selects the tools again.
void TCanvas::DeselectHandles() {
  if (!FHandle || !FState.Intersects({csFontValid, csPenValid, csBrushValid})) return;
  SelectObject(FHandle, GetStockObject(BLACK_PEN));
  SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  FState -= TCanvasState{csFontValid, csPenValid, csBrushValid};
}

// Prepares just the parts that are asked for and not yet valid. Drawing methods call it after
// Changing and before their GDI call.
void TCanvas::RequiredState(TCanvasState state) {
  const TCanvasState needed = state - FState;
  if (needed.Empty()) return;
  // The handle comes first because the tools are selected into it. CreateHandle is expected to
  // attach a DC through SetHandle; if none is there afterwards, drawing ends in an exception.
  if (needed.Contains(csHandleValid)) {
    CreateHandle();
    if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
  }
  if (needed.Contains(csFontValid)) CreateFont();
  if (needed.Contains(csPenValid)) CreatePen();
  if (needed.Contains(csBrushValid)) CreateBrush();
  FState += needed;
}

void TCanvas::CreateFont() {
  SelectObject(FHandle, FFont->GetHandle());
  SetTextColor(FHandle, ColorToRGB(FFont->GetColor()));
}

void TCanvas::CreatePen() {
  SelectObject(FHandle, FPen->GetHandle());
  SetROP2(FHandle, orv::PenModeRop(FPen->GetMode()));
}

void TCanvas::CreateBrush() {
  // Resets the brush origin, which takes effect when the brush is next selected, so it must come
  // before SelectObject.
  UnrealizeObject(FBrush->GetHandle());
  SelectObject(FHandle, FBrush->GetHandle());
  // A solid brush gives text an opaque background in its colour. Other styles take the inverse
  // colour and a transparent mode: brush colour 0x0000FF gives 0xFFFF00, with the mask keeping the
  // top byte at 0.
  if (FBrush->GetStyle() == bsSolid) {
    SetBkColor(FHandle, ColorToRGB(FBrush->GetColor()));
    SetBkMode(FHandle, OPAQUE);
  } else {
    // Hatches and patterns show the background through their gaps.
    SetBkColor(FHandle, ~ColorToRGB(FBrush->GetColor()) & 0xFFFFFF);
    SetBkMode(FHandle, TRANSPARENT);
  }
}

// A font that is not selected needs no action. Otherwise the stock font replaces it at once, and
// the new handle is made and selected when text is next needed. The pen and brush handlers work
// the same way.
void TCanvas::FontChanged(TObject*) {
  if (!FState.Contains(csFontValid)) return;
  FState.Exclude(csFontValid);
  SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
}

void TCanvas::PenChanged(TObject*) {
  if (!FState.Contains(csPenValid)) return;
  FState.Exclude(csPenValid);
  SelectObject(FHandle, GetStockObject(BLACK_PEN));
}

void TCanvas::BrushChanged(TObject*) {
  if (!FState.Contains(csBrushValid)) return;
  FState.Exclude(csBrushValid);
  SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
}

// Makes the next drawing call select the tools again, for instance after plain GDI calls have
// changed the selection in the DC.
void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::SetCopyMode(TCopyMode value) { FCopyMode = value; }

// The brush fills the destination first; then the pixels that differ from the given colour are
// copied over it, so the brush shows wherever that colour was.
void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
  if (!bitmap) return;
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FillRect(FHandle, &dest, FBrush->GetHandle());
  HDC src = bitmap->GetCanvas()->GetHandle();
  TransparentBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left,
                 source.Top, source.Width(), source.Height(), ColorToRGB(color) & 0xFFFFFF);
  Changed();
}

// The source canvas must not be null. It is just read, so it is made ready without raising its
// change events.
void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  canvas->RequiredState({csHandleValid, csBrushValid});
  StretchBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), canvas->FHandle,
             source.Left, source.Top, source.Width(), source.Height(), DWORD(FCopyMode));
  Changed();
}

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  Changing();
  RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
  // Replaces the inverse background that CreateBrush sets for brushes that are not solid, so the
  // graphic is drawn against the brush's own colour.
  SetBkColor(FHandle, ColorToRGB(FBrush->GetColor()));
  graphic->Draw(this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
  Changed();
}

// Unlike Draw, this does not test for an empty graphic; TBitmap::Draw and TIcon::Draw return on
// their own in that case.
void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (!graphic) return;
  Changing();
  RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
  graphic->Draw(this, rect);
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::DrawFocusRect(FHandle, &rect);
  Changed();
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Ellipse(FHandle, x1, y1, x2, y2);
  Changed();
}

void TCanvas::FillRect(const TRect& rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FillRect(FHandle, &rect, FBrush->GetHandle());
  Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FrameRect(FHandle, &rect, FBrush->GetHandle());
  Changed();
}

void TCanvas::LineTo(Integer x, Integer y) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::LineTo(FHandle, x, y);
  Changed();
}

// Paints nothing, so no change events are raised and no tool has to be selected.
void TCanvas::MoveTo(Integer x, Integer y) {
  RequiredState({csHandleValid});
  MoveToEx(FHandle, x, y, nullptr);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polygon(FHandle, points.data(), int(points.size()));
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polyline(FHandle, points.data(), int(points.size()));
  Changed();
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Rectangle(FHandle, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::RoundRect(FHandle, x1, y1, x2, y2, x3, y3);
  Changed();
}

// Measures with the canvas font, which is why the font must be selected first. Nothing is drawn,
// so there are no change events.
TSize TCanvas::TextExtent(const AnsiString& text) {
  RequiredState({csHandleValid, csFontValid});
  SIZE size;
  GetTextExtentPoint32(FHandle, text.data(), int(text.size()), &size);
  return size;
}

void TCanvas::TextOut(Integer x, Integer y, const AnsiString& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ExtTextOut(FHandle, x, y, UINT(FTextFlags), nullptr, text.data(), UINT(text.size()), nullptr);
  // Leaves the pen position just behind the text, so a caller can continue from GetPenPos.
  MoveTo(x + TextWidth(text), y);
  Changed();
}

void TCanvas::TextRect(const TRect& rect, Integer x, Integer y, const AnsiString& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT options = ETO_CLIPPED | UINT(FTextFlags);
  // With a clear brush the text goes over what is already there; otherwise the whole rectangle is
  // first filled with the background colour that CreateBrush set.
  if (FBrush->GetStyle() != bsClear) options |= ETO_OPAQUE;
  ExtTextOut(FHandle, x, y, options, &rect, text.data(), UINT(text.size()), nullptr);
  Changed();
}

TRect TCanvas::GetClipRect() {
  RequiredState({csHandleValid});
  RECT r;
  GetClipBox(FHandle, &r);
  return r;
}

TPoint TCanvas::GetPenPos() {
  RequiredState({csHandleValid});
  POINT p;
  GetCurrentPositionEx(FHandle, &p);
  return p;
}

TColor TCanvas::GetPixels(Integer x, Integer y) {
  RequiredState({csHandleValid});
  return TColor(::GetPixel(FHandle, x, y));
}

void TCanvas::SetPixels(Integer x, Integer y, TColor value) {
  Changing();
  RequiredState({csHandleValid, csPenValid});
  ::SetPixel(FHandle, x, y, ColorToRGB(value));
  Changed();
}

// ---- TGraphic ---------------------------------------------------------------------------------

void TGraphic::SetTransparent(bool value) {
  if (FTransparent == value) return;
  FTransparent = value;
  Changed(this);
}

// Setting the flag takes the full path through Changed and tells the listener; clearing it is
// silent.
void TGraphic::SetModified(bool value) {
  if (value)
    Changed(this);
  else
    FModified = false;
}

// The listener receives the graphic as sender, whatever started the change, such as the canvas of
// a bitmap.
void TGraphic::Changed(TObject* sender) {
  FModified = true;
  if (FOnChange) FOnChange(this);
}

// The stream is held by a smart pointer, so the file is closed even when LoadFromStream throws.
void TGraphic::LoadFromFile(const AnsiString& fileName) {
  std::unique_ptr<TFileStream, orv::FreeDeleter> stream(
      new TFileStream(fileName, fmOpenRead | fmShareDenyWrite));
  LoadFromStream(stream.get());
}

void TGraphic::SaveToFile(const AnsiString& fileName) {
  std::unique_ptr<TFileStream, orv::FreeDeleter> stream(new TFileStream(fileName, fmCreate));
  SaveToStream(stream.get());
}

// Compares stored forms, which costs a full encoding of both graphics. The classes must be the
// same, and two empty graphics are equal. The sizes are compared first, so memcmp does not run
// past the shorter buffer.
bool TGraphic::Equals(TGraphic* graphic) {
  if (!graphic || graphic->ClassType() != ClassType()) return false;
  if (GetEmpty() || graphic->GetEmpty()) return GetEmpty() && graphic->GetEmpty();
  TMemoryStream a, b;
  WriteData(&a);
  graphic->WriteData(&b);
  return a.GetSize() == b.GetSize() &&
         std::memcmp(a.GetMemory(), b.GetMemory(), std::size_t(a.GetSize())) == 0;
}

// Converts the graphic to a bitmap and returns it as a movable memory block, which then belongs to
// the caller. The palette handed back is null.
void TGraphic::SaveToClipboardFormat(Word& format, HANDLE& data, HPALETTE& palette) {
  // A bitmap's file without its 14-byte file header is the packed DIB.
  std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
  if (auto* self = dynamic_cast<TBitmap*>(this))
    bitmap->Assign(self);
  else
    bitmap->Assign(this);
  TMemoryStream file;
  bitmap->SaveToStream(&file);
  // TBitmap writes its 54 bytes of headers even when it is empty, so the subtraction leaves 40 or
  // more.
  const std::size_t size = std::size_t(file.GetSize()) - 14;
  data = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!data) throw EOutOfMemory("Out of memory");
  std::memcpy(GlobalLock(data), static_cast<const Byte*>(file.GetMemory()) + 14, size);
  GlobalUnlock(data);
  format = Word(CF_DIB);
  palette = nullptr;
}

// The memory block stays the caller's; it is locked just long enough to copy its contents. The
// copy then goes through the ordinary file reader, which does the detailed checks.
void TGraphic::LoadFromClipboardFormat(Word format, HANDLE data, HPALETTE palette) {
  if (format != CF_DIB || !data) throw EInvalidGraphic("Unsupported clipboard format");
  const std::size_t size = GlobalSize(data);
  const auto* dib = static_cast<const Byte*>(GlobalLock(data));
  if (!dib || size < 40) {
    if (dib) GlobalUnlock(data);
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  // Put a file header in front: the bits follow the header and the colour table.
  const std::uint32_t headerSize = ReadU32(dib);
  // Offsets 14, 16 and 32 hold the depth, compression and number of colours used. An 8-bit image
  // with a count of 0 has 1 << 8 = 256 entries, so its bits start at 14 + 40 + 1024 = 1078.
  const Integer bpp = headerSize >= 40 ? ReadU16(dib + 14) : 32;
  std::uint32_t colors = bpp <= 8 ? (ReadU32(dib + 32) ? ReadU32(dib + 32) : 1u << bpp) : 0;
  // A 40-byte header is followed by three 4-byte masks, which puts the bits at 14 + 40 + 12 = 66.
  // Larger headers hold the masks inside, so nothing is added for them.
  if (headerSize == 40 && ReadU32(dib + 16) == BI_BITFIELDS) colors = 3;
  Byte fh[14] = {'B', 'M'};
  PutU32(fh + 2, std::uint32_t(size + 14));
  PutU32(fh + 10, 14 + headerSize + colors * 4);
  TMemoryStream file;
  file.WriteBuffer(fh, 14);
  file.WriteBuffer(dib, Integer(size));
  GlobalUnlock(data);
  file.SetPosition(0);
  std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
  bitmap->LoadFromStream(&file);
  if (auto* self = dynamic_cast<TBitmap*>(this))
    self->Assign(bitmap.get());
  else
    Assign(bitmap.get());
}

// By default the stored form is simply the file form, without a length. TBitmap puts a length in
// front in its own version.
void TGraphic::ReadData(TStream* stream) { LoadFromStream(stream); }

void TGraphic::WriteData(TStream* stream) { SaveToStream(stream); }

// ---- TBitmap ----------------------------------------------------------------------------------

Integer PixelFormatBits(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit:
    case pfDevice: return 32;
    default: return 0;
  }
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas goes first: its DC has FHandle selected, and a selected bitmap cannot be deleted.
  if (FCanvas) FCanvas->Free();
  FreeMask();
  if (FHandle) DeleteObject(FHandle);
}

TCanvas* TBitmap::GetCanvas() {
  if (!FCanvas) {
    FCanvas = new TBitmapCanvas(this);
    // Drawing on the canvas thereby counts as a change of the bitmap, which also drops the cached
    // mask.
    FCanvas->SetOnChange(TNotifyEvent(this, &TBitmap::Changed));
  }
  return FCanvas;
}

namespace {

// A bitmap of the format whose pixels are not yet set.
HBITMAP NewBlankHandle(Integer width, Integer height, TPixelFormat format) {
  HBITMAP h = nullptr;
  // pf32bit becomes a DIB section and the other formats plain bitmaps; a format without a bit
  // count gets 32. The caller owns the result.
  if (format == pf32bit) {
    TBitmapInfoBuffer b;
    b.Header().biWidth = width;
    b.Header().biHeight = height;
    b.Header().biBitCount = 32;
    h = CreateDIBSection(nullptr, b.Info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  } else {
    const Integer bpp = PixelFormatBits(format);
    h = CreateBitmap(width, height, 1, UINT(bpp ? bpp : 32), nullptr);
  }
  if (!h) throw EOutOfMemory("Out of system resources");
  return h;
}

// A copy of `source` (of `format`), pixel for pixel: what reading its pixels as a 32-bit DIB and
// writing them into a new bitmap of the format gives (a monochrome copy takes each pixel's
// nearer of black and white), without a DIB or device contexts between.
HBITMAP CopyOfHandle(HBITMAP source, Integer width, Integer height, TPixelFormat format) {
  HBITMAP h = NewBlankHandle(width, height, format);
  const orv::TSurface* from = orv::GetBitmapSurface(source);
  orv::TSurface* to = orv::GetBitmapSurface(h);
  // Copying rows directly needs both surfaces in exactly the expected size. In other cases the
  // pixels travel through a 32-bit DIB.
  if (!from || !to || from->Width() != width || from->Height() != height || to->Width() != width ||
      to->Height() != height) {
    const std::vector<orv::TPixel> pixels = ReadPixels(source, width, height);
    WritePixels(h, width, height, pixels.data());
    return h;
  }
  const bool mono = format != pf32bit && PixelFormatBits(format) == 1;
  for (Integer y = 0; y < height; ++y) {
    const orv::TPixel* in = from->Row(y);
    orv::TPixel* out = to->Row(y);
    if (!mono) {
      std::copy_n(in, width, out);
      continue;
    }
    for (Integer x = 0; x < width; ++x) out[x] = orv::MonoPixel(in[x]);
  }
  return h;
}

}  // namespace

// Gives null for a size that is not positive and throws when GDI has no bitmap to give. Callers
// make the new bitmap before they give up the old one, so such a failure leaves the present
// picture in place.
HBITMAP TBitmap::NewHandle(Integer width, Integer height, TPixelFormat format) {
  if (width <= 0 || height <= 0) return nullptr;
  HBITMAP h = NewBlankHandle(width, height, format);
  // A new picture is white, or the canvas brush when the bitmap has a canvas.
  TMemoryDC dc(h);
  RECT r{0, 0, width, height};
  if (FCanvas) {
    ::FillRect(dc, &r, FCanvas->GetBrush()->GetHandle());
  } else {
    PatBlt(dc, 0, 0, width, height, WHITENESS);
  }
  return h;
}

// Takes ownership of the new handle and frees the old one. Edited scan lines are thrown away here,
// so a caller that still needs them must flush first. No change event is raised; callers do that
// once their other fields are set.
void TBitmap::ReplaceHandle(HBITMAP handle, Integer width, Integer height, TPixelFormat format) {
  FScanLines.clear();
  FScanLinesValid = false;
  // The old bitmap is selected into the canvas DC and has to come out of it before it can be
  // deleted.
  if (FCanvas) FCanvas->FreeContext();
  FreeMask();
  if (FHandle && FHandle != handle) DeleteObject(FHandle);
  FHandle = handle;
  // Without a handle the size is recorded as 0 x 0, whatever was passed in.
  FWidth = handle ? width : 0;
  FHeight = handle ? height : 0;
  FPixelFormat = format;
  FHandleType = format == pfDevice ? bmDDB : bmDIB;
}

// Writes the rows handed out by ScanLine back into the bitmap and empties the buffer. A pointer
// obtained from that buffer is invalid afterwards and must be fetched again.
void TBitmap::FlushScanLines() {
  if (!FScanLinesValid) return;
  FScanLinesValid = false;
  const Integer bpp = PixelFormatBits(FPixelFormat);
  TBitmapInfoBuffer b;
  b.Header().biWidth = FWidth;
  b.Header().biHeight = -FHeight;
  b.Header().biBitCount = WORD(bpp);
  TMemoryDC dc(nullptr);
  // The colour table: the one the bitmap had when the rows were read.
  GetDIBits(dc, FHandle, 0, 0, nullptr, b.Info(), DIB_RGB_COLORS);
  // GetDIBits with a null buffer fills in the header as well as the colours, so the negative
  // height, which marks rows as top first, is put back.
  b.Header().biHeight = -FHeight;
  SetDIBits(dc, FHandle, 0, UINT(FHeight), FScanLines.data(), b.Info(), DIB_RGB_COLORS);
  FScanLines.clear();
}

void TBitmap::FreeMask() {
  if (FMaskHandle) DeleteObject(FMaskHandle);
  FMaskHandle = nullptr;
}

// Edits made through ScanLine reach the bitmap before the handle is seen outside. Row pointers
// into the buffer end with this call.
HBITMAP TBitmap::GetHandle() {
  FlushScanLines();
  return FHandle;
}

// Takes ownership of the given bitmap and reads size and format from it. One that cannot be
// described is not kept and is deleted below, so the caller must not use or delete the handle
// afterwards.
void TBitmap::SetHandle(HBITMAP value) {
  if (value == FHandle) return;
  BITMAP bm{};
  Integer w = 0, h = 0;
  TPixelFormat format = FPixelFormat;
  if (value && GetObject(value, sizeof bm, &bm) == sizeof bm) {
    w = bm.bmWidth;
    h = bm.bmHeight;
    // A bitmap that exposes its bits counts as pf32bit, another one of 32 bits as pfDevice; the
    // rest go by their depth.
    format = bm.bmBits ? pf32bit : (bm.bmBitsPixel == 32 ? pfDevice : FormatOfBits(bm.bmBitsPixel));
  }
  ReplaceHandle(value && w > 0 && h > 0 ? value : nullptr, w, h, format);
  if (value && !FHandle) DeleteObject(value);
  Changed(this);
}

// Hands the bitmap to the caller, who must delete it. Pending rows are written and the canvas DC
// is dropped first, so the bitmap arrives complete and not selected anywhere by this class. The
// size falls to 0 x 0, and no change event is raised.
HBITMAP TBitmap::ReleaseHandle() {
  FlushScanLines();
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP h = FHandle;
  FHandle = nullptr;
  FWidth = FHeight = 0;
  FreeMask();
  return h;
}

void TBitmap::SetHandleType(TBitmapHandleType value) {
  if (value == FHandleType) return;
  SetPixelFormat(value == bmDDB ? pfDevice : pf32bit);
}

void TBitmap::SetSize(Integer width, Integer height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  FlushScanLines();
  HBITMAP h = NewHandle(width, height, FPixelFormat);
  if (h && FHandle) {
    // The old picture stays in the top-left corner, every bit of it (alpha too).
    const std::vector<orv::TPixel> old = ReadPixels(FHandle, FWidth, FHeight);
    std::vector<orv::TPixel> pixels = ReadPixels(h, width, height);
    // Just the part common to both sizes is copied. Going from 4 x 4 to 6 x 3 keeps 4 pixels in
    // each of 3 rows; the other pixels keep the background from NewHandle.
    const Integer w = std::min(width, FWidth), hh = std::min(height, FHeight);
    for (Integer y = 0; y < hh; ++y)
      std::copy_n(old.begin() + std::ptrdiff_t(y) * FWidth, w, pixels.begin() + std::ptrdiff_t(y) * width);
    WritePixels(h, width, height, pixels.data());
  }
  ReplaceHandle(h, width, height, FPixelFormat);
  // ReplaceHandle has zeroed both fields if there is no handle. Storing them again lets a size be
  // given one dimension at a time: SetSize(10, 0) leaves width 10, and SetSize(10, 5) then makes
  // the bitmap.
  FWidth = width;
  FHeight = height;
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == FPixelFormat) return;
  FlushScanLines();
  // Without a picture there is nothing to convert; the format is kept for the next bitmap that
  // SetSize makes.
  if (!FHandle) {
    FPixelFormat = value;
    FHandleType = value == pfDevice ? bmDDB : bmDIB;
    Changed(this);
    return;
  }
  HBITMAP h = NewHandle(FWidth, FHeight, value);
  // The conversion goes through 32-bit pixels, which GDI reduces to the new depth when they are
  // written.
  std::vector<orv::TPixel> pixels = ReadPixels(FHandle, FWidth, FHeight);
  WritePixels(h, FWidth, FHeight, pixels.data());
  ReplaceHandle(h, FWidth, FHeight, value);
  Changed(this);
}

void TBitmap::SetMonochrome(bool value) {
  if (value == GetMonochrome()) return;
  // Leaving monochrome leads to pfDevice and not back to the format the bitmap had before.
  SetPixelFormat(value ? pf1bit : pfDevice);
}

// Returns a row, counted from the top, for reading and writing. With 32 bits it points straight
// into the bitmap; at other depths it points into a buffer holding all rows, which FlushScanLines
// writes back.
void* TBitmap::ScanLine(Integer row) {
  if (row < 0 || row >= FHeight || !FHandle)
    throw EInvalidGraphicOperation("Scan line index out of range");
  // The mask is dropped now, because later writes through the pointer raise no event that could do
  // it.
  FreeMask();
  const Integer bpp = PixelFormatBits(FPixelFormat);
  if (bpp == 32) return orv::GetBitmapSurface(FHandle)->Row(row);
  const Integer stride = DibStride(FWidth, bpp);
  // The buffer is filled once and reused until the next flush, so edits to other rows are not
  // overwritten by a fresh read.
  if (!FScanLinesValid) {
    FScanLines.assign(std::size_t(stride) * std::size_t(FHeight), 0);
    TBitmapInfoBuffer b;
    b.Header().biWidth = FWidth;
    b.Header().biHeight = -FHeight;
    b.Header().biBitCount = WORD(bpp);
    TMemoryDC dc(nullptr);
    GetDIBits(dc, FHandle, 0, UINT(FHeight), FScanLines.data(), b.Info(), DIB_RGB_COLORS);
    FScanLinesValid = true;
  }
  return FScanLines.data() + std::size_t(row) * std::size_t(stride);
}

// In automatic mode the pixel in the bottom-left corner decides; monochrome and empty bitmaps use
// white. The result carries the bit 0x02000000, so callers mask it with 0xFFFFFF before using it
// as a plain colour.
TColor TBitmap::GetTransparentColor() {
  TColor result;
  if (FTransparentColor == clDefault) {
    result = GetMonochrome() || GetEmpty() ? clWhite : GetCanvas()->GetPixels(0, FHeight - 1);
  } else {
    result = TColor(ColorToRGB(FTransparentColor));
  }
  return result | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor value) {
  if (value == FTransparentColor) return;
  // The mode follows from the colour: clDefault means automatic, anything else fixed.
  FTransparentMode = value == clDefault ? tmAuto : tmFixed;
  FTransparentColor = value;
  FreeMask();
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == FTransparentMode) return;
  // Changing to fixed freezes the colour that automatic mode gives at this moment, so later
  // changes to the corner pixel no longer matter.
  if (value == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(GetTransparentColor() & 0xFFFFFF);
}

// Makes the mask on first use and caches it until FreeMask. The bitmap remains its owner; an empty
// bitmap has no mask and gives null.
HBITMAP TBitmap::GetMaskHandle() {
  if (!FMaskHandle && FHandle) {
    // The flush cannot be left to the canvas, which asks for the bitmap's handle just when it
    // makes its DC and may have one already.
    FlushScanLines();
    const COLORREF key = ColorToRGB(GetTransparentColor() & 0xFFFFFF);
    FMaskHandle = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
    // The bitmap may be selected into its canvas, so the canvas DC is the source.
    HDC src = GetCanvas()->GetHandle();
    // In a copy from colour to monochrome, GDI turns pixels equal to the source's background
    // colour white and the others black, so the transparent colour serves as background. The old
    // one returns afterwards, since the canvas still regards its brush settings as valid.
    const COLORREF old = SetBkColor(src, key);
    TMemoryDC dst(FMaskHandle);
    BitBlt(dst, 0, 0, FWidth, FHeight, src, 0, 0, SRCCOPY);
    SetBkColor(src, old);
  }
  return FMaskHandle;
}

// The caller becomes the owner of the mask. Clearing the field keeps FreeMask from deleting it,
// and the next request makes a new one.
HBITMAP TBitmap::ReleaseMaskHandle() {
  HBITMAP h = GetMaskHandle();
  FMaskHandle = nullptr;
  return h;
}

// Turns the bitmap into its own monochrome mask: white where the given colour was, black
// elsewhere. An empty bitmap stays as it is.
void TBitmap::Mask(TColor transparentColor) {
  FreeMask();
  const TColor old = FTransparentColor;
  // GetMaskHandle takes its colour from this property, so it is exchanged for the call and
  // restored below.
  FTransparentColor = transparentColor;
  HBITMAP mask = GetMaskHandle();
  // The mask is about to become the bitmap's main handle; left in this field, it would be deleted
  // by the FreeMask inside ReplaceHandle.
  FMaskHandle = nullptr;
  FTransparentColor = old;
  if (!mask) return;
  ReplaceHandle(mask, FWidth, FHeight, pf1bit);
  Changed(this);
}

// A cached mask may no longer match the pixels or the transparent colour, so it is dropped before
// listeners are told.
void TBitmap::Changed(TObject* sender) {
  FreeMask();
  inherited::Changed(sender);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  if (GetEmpty()) return;
  FlushScanLines();
  HDC dest = canvas->GetHandle();
  TCanvas* own = GetCanvas();
  HDC src = own->GetHandle();
  // The transparent path stretches as well, but it does not use the canvas's copy mode, which
  // counts just for opaque drawing.
  if (GetTransparent()) {
    TransparentBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, FWidth,
                   FHeight, ColorToRGB(GetTransparentColor() & 0xFFFFFF));
  } else {
    StretchBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, FWidth, FHeight,
               DWORD(canvas->GetCopyMode()));
  }
}

void TBitmap::Assign(TPersistent* source) {
  // Null empties the bitmap but keeps its pixel format.
  if (!source) {
    ReplaceHandle(nullptr, 0, 0, FPixelFormat);
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    if (b == this) return;
    // Edits pending in the source's row buffer must reach its handle, because the copy is made
    // from the handle.
    b->FlushScanLines();
    FlushScanLines();
    HBITMAP h = nullptr;
    if (b->FHandle && b->FWidth > 0 && b->FHeight > 0)
      h = CopyOfHandle(b->FHandle, b->FWidth, b->FHeight, b->FPixelFormat);
    ReplaceHandle(h, b->FWidth, b->FHeight, b->FPixelFormat);
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    // Raises an event of its own when the flag differs, so a listener may hear of one assignment
    // twice. The call after it covers the case where the flag is the same.
    SetTransparent(b->GetTransparent());
    Changed(this);
    return;
  }
  inherited::Assign(source);
}

void TBitmap::AssignTo(TPersistent* dest) {
  if (auto* b = dynamic_cast<TBitmap*>(dest)) {
    b->Assign(this);
    return;
  }
  inherited::AssignTo(dest);
}

// A bitmap file:
//   offset 0   2  "BM"
//          2   4  file size
//          6   4  reserved (0)
//         10   4  offset of the pixel bits from the start of the file
//         14   n  header: 12 bytes (core: width, height, planes, bits as 16-bit values) or
//                 40 and more (BITMAPINFOHEADER; 108 and 124 add masks and colour space)
//                 then the colour table (bits <= 8: biClrUsed or 2^bits entries of 4 bytes,
//                 3 bytes for a core header) or, for BI_BITFIELDS with a 40-byte header, three
//                 32-bit masks
//        bits     rows of 4-byte aligned pixels, bottom row first unless the height is negative
void TBitmap::LoadFromStream(TStream* stream) {
  // Offsets in the file count from here, so a bitmap can stand in the middle of a larger stream.
  const Int64 start = stream->GetPosition();
  const Int64 available = stream->GetSize() - start;
  Byte fh[14];
  // The shortest possible file has 14 + 12 = 26 bytes, and 0x4D42 is "BM" read as a little-endian
  // number.
  if (available < 14 + 12 || stream->Read(fh, 14) != 14 || ReadU16(fh) != 0x4D42) InvalidBitmap();
  // Reads exactly what the file promises, or refuses the file: nothing is allocated for more
  // than the stream holds.
  auto readExactly = [&](void* buffer, Int64 count) {
    if (count > stream->GetSize() - stream->GetPosition()) InvalidBitmap();
    if (count > 0) stream->ReadBuffer(buffer, Integer(count));
  };
  Byte hs[4];
  readExactly(hs, 4);
  const std::uint32_t headerSize = ReadU32(hs);
  // The upper limit bounds the header buffer, while the headers of 40, 108 and 124 bytes all fit.
  if (headerSize != 12 && (headerSize < 40 || headerSize > 256)) InvalidBitmap();
  std::vector<Byte> header(headerSize);
  std::memcpy(header.data(), hs, 4);
  readExactly(header.data() + 4, Int64(headerSize) - 4);

  Int64 width, height;
  Integer bpp;
  std::uint32_t compression = BI_RGB, colorsUsed = 0;
  bool core = headerSize == 12;
  if (core) {
    width = ReadU16(&header[4]);
    // Read as signed even in a core header, so a negative height marks rows stored top first here
    // too.
    height = std::int16_t(ReadU16(&header[6]));
    bpp = ReadU16(&header[10]);
  } else {
    width = std::int32_t(ReadU32(&header[4]));
    height = std::int32_t(ReadU32(&header[8]));
    bpp = ReadU16(&header[14]);
    compression = ReadU32(&header[16]);
    colorsUsed = ReadU32(&header[32]);
  }
  // These limits also keep the later arithmetic in range: 32767 * 32 bits for a row fits the
  // Integer used by DibStride.
  if (width <= 0 || height == 0 || width > 32767 || std::abs(height) > 32767) InvalidBitmap();
  orv::CheckPictureSize("Bitmap", width, std::abs(height));
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) InvalidBitmap();
  // Run-length and other compressed forms are refused; masks are accepted just for 16 and 32 bits.
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
    InvalidBitmap();
  std::uint32_t masks[3] = {0, 0, 0};
  if (compression == BI_BITFIELDS) {
    // Headers of 52 bytes and more contain the masks at offset 40; after a shorter one they follow
    // as separate data and must be read from the stream.
    if (headerSize >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = ReadU32(&header[40 + 4 * i]);
    } else {
      Byte m[12];
      readExactly(m, 12);
      for (int i = 0; i < 3; ++i) masks[i] = ReadU32(m + 4 * i);
    }
  }
  TBitmapInfoBuffer info;
  BITMAPINFOHEADER& h = info.Header();
  h.biWidth = Integer(width);
  h.biHeight = Integer(height);
  h.biBitCount = WORD(bpp);
  if (bpp <= 8) {
    std::uint32_t n = colorsUsed ? colorsUsed : (1u << bpp);
    // Also keeps the loop below within the 256 entries of the info buffer.
    if (n > (1u << bpp)) InvalidBitmap();
    const int entry = core ? 3 : 4;
    std::vector<Byte> table(std::size_t(n) * std::size_t(entry));
    readExactly(table.data(), Int64(table.size()));
    for (std::uint32_t i = 0; i < n; ++i) {
      RGBQUAD& q = info.Info()->bmiColors[i];
      q.rgbBlue = table[i * entry];
      q.rgbGreen = table[i * entry + 1];
      q.rgbRed = table[i * entry + 2];
      q.rgbReserved = 0;
    }
    h.biClrUsed = n;
  }
  const std::uint32_t bitsOffset = ReadU32(fh + 10);
  // An offset of 0 is taken to mean that the bits follow at once. Otherwise the stream jumps
  // there, which skips any gap after the colour table.
  if (bitsOffset) {
    if (Int64(bitsOffset) > available) InvalidBitmap();
    stream->SetPosition(start + bitsOffset);
  }
  const Int64 rows = std::abs(height);
  const Int64 stride = DibStride(Integer(width), bpp);
  if (stride * rows > stream->GetSize() - stream->GetPosition()) InvalidBitmap();
  std::vector<Byte> bits(std::size_t(stride * rows));
  readExactly(bits.data(), Int64(bits.size()));

  const TPixelFormat format = FormatOfBits(bpp);
  HBITMAP handle = nullptr;
  // The usual 32-bit masks describe the same layout as BI_RGB, so such files take the direct path
  // below.
  if (compression == BI_BITFIELDS && !(bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) {
    // Masked channels: widen every pixel to 8 bits per channel.
    auto channel = [](std::uint32_t v, std::uint32_t mask) -> Byte {
      // A channel without a mask reads as 0, which also keeps the search for the lowest set bit
      // from running on without end.
      if (!mask) return 0;
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      const std::uint32_t max = mask >> shift;
      // Scales the channel to 0..255. Mask 0xF800 gives shift 11 and max 31, so a channel value of
      // 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255.
      return Byte(((v & mask) >> shift) * 255 / max);
    };
    std::vector<orv::TPixel> pixels(std::size_t(width * rows));
    for (Int64 scan = 0; scan < rows; ++scan) {
      // With a positive height the first stored row is the bottom one: of 10 rows, row 0 of the
      // file goes to y = 9.
      const Int64 y = height > 0 ? rows - 1 - scan : scan;
      const Byte* row = bits.data() + scan * stride;
      for (Int64 x = 0; x < width; ++x) {
        const std::uint32_t v = bpp == 16 ? ReadU16(row + 2 * x) : ReadU32(row + 4 * x);
        pixels[std::size_t(y * width + x)] =
            orv::MakePixel(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
      }
    }
    handle = NewHandle(Integer(width), Integer(rows), format);
    WritePixels(handle, Integer(width), Integer(rows), pixels.data());
  } else {
    // Nothing is flipped by hand here: the header keeps the sign of the height, from which
    // SetDIBits knows the row order.
    h.biCompression = BI_RGB;
    handle = NewHandle(Integer(width), Integer(rows), format);
    TMemoryDC dc(nullptr);
    SetDIBits(dc, handle, 0, UINT(rows), bits.data(), info.Info(), DIB_RGB_COLORS);
  }
  // The present picture is given up just now, so a file refused by the checks above leaves it as
  // it was.
  ReplaceHandle(handle, Integer(width), Integer(rows), format);
  Changed(this);
}

void TBitmap::SaveToStream(TStream* stream) {
  FlushScanLines();
  Integer bpp = PixelFormatBits(FPixelFormat);
  // A format without a bit count is saved with 32 bits.
  if (bpp == 0) bpp = 32;
  const Integer stride = DibStride(FWidth, bpp);
  const Integer colors = bpp <= 8 ? (1 << bpp) : 0;
  TBitmapInfoBuffer info;
  BITMAPINFOHEADER& h = info.Header();
  h.biWidth = FWidth;
  h.biHeight = FHeight;
  h.biBitCount = WORD(bpp);
  std::vector<Byte> bits(std::size_t(stride) * std::size_t(FHeight));
  if (FHandle) {
    TMemoryDC dc(nullptr);
    // Fills the colour table in info along with the bits, which is why the table can be written
    // below. The positive height gives rows bottom first, as the file needs them.
    GetDIBits(dc, FHandle, 0, UINT(FHeight), bits.data(), info.Info(), DIB_RGB_COLORS);
  }
  h.biSizeImage = DWORD(bits.size());
  h.biClrUsed = 0;
  // 8 bits give 14 + 40 + 256 * 4 = 1078; 24 bits have no table and start at 54.
  const std::uint32_t offset = 14 + 40 + std::uint32_t(colors) * 4;
  Byte fh[14] = {'B', 'M'};
  PutU32(fh + 2, offset + std::uint32_t(bits.size()));
  PutU32(fh + 10, offset);
  stream->WriteBuffer(fh, 14);
  Byte ih[40] = {};
  PutU32(ih, 40);
  PutU32(ih + 4, std::uint32_t(FWidth));
  PutU32(ih + 8, std::uint32_t(FHeight));
  PutU16(ih + 12, 1);
  PutU16(ih + 14, std::uint32_t(bpp));
  PutU32(ih + 20, std::uint32_t(bits.size()));
  stream->WriteBuffer(ih, 40);
  for (Integer i = 0; i < colors; ++i) {
    const RGBQUAD& q = info.Info()->bmiColors[i];
    const Byte e[4] = {q.rgbBlue, q.rgbGreen, q.rgbRed, 0};
    stream->WriteBuffer(e, 4);
  }
  if (!bits.empty()) stream->WriteBuffer(bits.data(), Integer(bits.size()));
}

// The stored form is a 32-bit length followed by a bitmap file; length 0 stands for an empty
// bitmap.
void TBitmap::ReadData(TStream* stream) {
  Byte n[4];
  stream->ReadBuffer(n, 4);
  const std::uint32_t size = ReadU32(n);
  if (size == 0) {
    Assign(nullptr);
    return;
  }
  // The length is checked before it is used, so a false one does not lead to a large allocation.
  if (Int64(size) > stream->GetSize() - stream->GetPosition()) InvalidBitmap();
  // A stream of its own makes the size checks in LoadFromStream end at this bitmap and not at the
  // end of the enclosing stream.
  TMemoryStream data;
  data.CopyFrom(stream, size);
  data.SetPosition(0);
  LoadFromStream(&data);
}

void TBitmap::WriteData(TStream* stream) {
  // Written to memory first, because the length has to stand in front of the data.
  TMemoryStream data;
  if (!GetEmpty()) SaveToStream(&data);
  Byte n[4];
  PutU32(n, std::uint32_t(data.GetSize()));
  stream->WriteBuffer(n, 4);
  if (data.GetSize()) stream->WriteBuffer(data.GetMemory(), Integer(data.GetSize()));
}

// ---- TBitmapCanvas ----------------------------------------------------------------------------

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// Gives up the DC in a fixed order: SetHandle takes the tools out and saves the pen position, then
// the bitmap is deselected, then the DC is deleted. The bitmap can then be deleted or replaced,
// and the next drawing call makes a new DC.
void TBitmapCanvas::FreeContext() {
  if (!FDC) return;
  SetHandle(nullptr);
  if (FOldBitmap) SelectObject(FDC, FOldBitmap);
  DeleteDC(FDC);
  FDC = nullptr;
  FOldBitmap = nullptr;
}

void TBitmapCanvas::CreateHandle() {
  if (FDC) return;
  // This call also flushes edited scan lines, so drawing starts from the current pixels.
  HBITMAP bitmap = FBitmap->GetHandle();
  if (!bitmap) {
    // Drawing on an empty bitmap goes nowhere, as on the platform's 1 x 1 stand-in.
    bitmap = nullptr;
  }
  FDC = CreateCompatibleDC(nullptr);
  if (bitmap) FOldBitmap = SelectObject(FDC, bitmap);
  SetHandle(FDC);
}

void TBitmapCanvas::Changing() {
  FBitmap->Changing(this);
  inherited::Changing();
}

// ---- TIcon ------------------------------------------------------------------------------------

TIcon::TIcon() : FImage(new TBitmap) {
  // 32 bits leave room for alpha and make ScanLine return rows of TPixel, which the loops in this
  // class rely on.
  FImage->SetPixelFormat(pf32bit);
  // A picture changed through GetImage gets a new handle too.
  FImage->SetOnChange(TNotifyEvent(this, &TIcon::ImageChanged));
}

// Just the handle is dropped; the icon raises no event of its own here, unlike in Changed.
void TIcon::ImageChanged(TObject* sender) { ReleaseHandle(); }

TIcon::~TIcon() {
  ReleaseHandle();
  FImage->Free();
}

void TIcon::ReleaseHandle() {
  if (FHandle) DestroyIcon(FHandle);
  FHandle = nullptr;
}

void TIcon::Changed(TObject* sender) {
  ReleaseHandle();
  inherited::Changed(sender);
}

// Builds the icon from the image on first use and gives null for an empty one. The icon owns the
// handle and destroys it at the next change, so callers should neither keep nor destroy it.
HICON__* TIcon::GetHandle() {
  if (FHandle || GetEmpty()) return FHandle;
  const Integer w = FImage->GetWidth(), h = FImage->GetHeight();
  orv::TSurface image(w, h);
  for (Integer y = 0; y < h; ++y) {
    const auto* row = static_cast<const orv::TPixel*>(FImage->ScanLine(y));
    for (Integer x = 0; x < w; ++x) image.SetPixel(x, y, row[x]);
  }
  FHandle = orv::CreateIconFromSurface(image);
  return FHandle;
}

bool TIcon::GetEmpty() const { return FImage->GetEmpty(); }
Integer TIcon::GetHeight() const { return FImage->GetHeight(); }
Integer TIcon::GetWidth() const { return FImage->GetWidth(); }

// The size comes from the image that was loaded or assigned and cannot be set by itself.
void TIcon::SetHeight(Integer value) {
  throw EInvalidGraphicOperation("Cannot change the size of an icon");
}
void TIcon::SetWidth(Integer value) {
  throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::Assign(TPersistent* source) {
  if (!source) {
    FImage->Assign(nullptr);
    Changed(this);
    return;
  }
  if (auto* icon = dynamic_cast<TIcon*>(source)) {
    if (icon == this) return;
    FImage->Assign(icon->FImage);
    Changed(this);
    return;
  }
  inherited::Assign(source);
}

void TIcon::AssignTo(TPersistent* dest) {
  if (auto* b = dynamic_cast<TBitmap*>(dest)) {
    // The icon over the bitmap's own background, as the platform draws it.
    b->SetSize(0, 0);
    // The size was set to 0 just before so that the old picture is gone; a plain resize would have
    // kept it in the corner, showing through the transparent parts.
    b->SetSize(GetWidth(), GetHeight());
    b->GetCanvas()->Draw(0, 0, this);
    return;
  }
  inherited::AssignTo(dest);
}

// An icon file:
//   offset 0  2  0;  2  2  type 1 (icon);  4  2  image count n
//          6  16 * n directory entries: width, height (0 = 256), colours, reserved (bytes),
//                planes, bits (16-bit), byte count, offset of the image (32-bit)
//   each image: a BITMAPINFOHEADER of twice the height, colour table, the colour bits and a
//   1-bit AND mask (1 = transparent), rows bottom first and 4-byte aligned
void TIcon::LoadFromStream(TStream* stream) {
  // Offsets in the directory count from here. Just the first image is read, however many the
  // directory announces.
  const Int64 start = stream->GetPosition();
  Byte dir[6];
  if (stream->Read(dir, 6) != 6 || ReadU16(dir) != 0 || ReadU16(dir + 2) != 1 || ReadU16(dir + 4) == 0)
    throw EInvalidGraphic("Icon image is not valid");
  Byte entry[16];
  stream->ReadBuffer(entry, 16);
  const std::uint32_t size = ReadU32(entry + 8), offset = ReadU32(entry + 12);
  // The sum is formed in 64 bits and cannot wrap. At least 40 bytes are required because the
  // header fields below are read without further checks.
  if (size < 40 || Int64(offset) + size > stream->GetSize() - start)
    throw EInvalidGraphic("Icon image is not valid");
  std::vector<Byte> data(size);
  stream->SetPosition(start + offset);
  stream->ReadBuffer(data.data(), Integer(size));
  // The stream is left behind this first image, whether or not more images follow.
  stream->SetPosition(start + offset + size);
  if (ReadU32(data.data()) < 40) throw EInvalidGraphic("Icon image is not valid");
  const Int64 width = std::int32_t(ReadU32(&data[4]));
  // The stored height counts the colour rows and the mask rows together, so the picture has half
  // of it.
  const Int64 height = std::int32_t(ReadU32(&data[8])) / 2;
  const Integer bpp = ReadU16(&data[14]);
  const std::uint32_t headerSize = ReadU32(data.data());
  if (width > 1024 || height > 1024)
    throw EInvalidGraphic("Icon image is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels (at most 1024 x 1024 pixels are read)");
  if (width <= 0 || height <= 0 ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
    throw EInvalidGraphic("Icon image is not valid");
  std::uint32_t colors = bpp <= 8 ? (ReadU32(&data[32]) ? ReadU32(&data[32]) : 1u << bpp) : 0;
  // For 16 x 16 at 32 bits the colour bits start at 40 with 64 bytes a row, and the mask starts at
  // 40 + 1024 = 1064 with 4 bytes a row, ending at 1128.
  const std::size_t tableAt = headerSize, bitsAt = tableAt + std::size_t(colors) * 4;
  const std::size_t stride = std::size_t(DibStride(Integer(width), bpp));
  const std::size_t maskStride = std::size_t(DibStride(Integer(width), 1));
  const std::size_t maskAt = bitsAt + stride * std::size_t(height);
  // Guards the copy of the colour table and the read of the colour bits. The mask is not required
  // here; hasMask looks after it.
  if (colors > 256 || maskAt > data.size()) throw EInvalidGraphic("Icon image is not valid");
  TBitmapInfoBuffer info;
  info.Header().biWidth = Integer(width);
  info.Header().biHeight = Integer(height);
  info.Header().biBitCount = WORD(bpp);
  info.Header().biClrUsed = colors;
  if (colors) std::memcpy(info.Info()->bmiColors, &data[tableAt], colors * 4);
  TBitmapPtr image(new TBitmap);
  image->SetPixelFormat(pf32bit);
  image->SetSize(Integer(width), Integer(height));
  {
    TMemoryDC dc(nullptr);
    SetDIBits(dc, image->GetHandle(), 0, UINT(height), &data[bitsAt], info.Info(), DIB_RGB_COLORS);
  }
  // Without alpha in the colour bits, the AND mask says which pixels show.
  bool anyAlpha = false;
  // A single pixel with alpha is enough for the alpha channel to be used as it stands and the AND
  // mask to be ignored.
  if (bpp == 32)
    for (Int64 y = 0; y < height && !anyAlpha; ++y) {
      auto* row = static_cast<orv::TPixel*>(image->ScanLine(Integer(y)));
      for (Int64 x = 0; x < width; ++x)
        if (orv::PixelAlpha(row[x])) anyAlpha = true;
    }
  // Data that ends before the mask is complete is accepted, and its pixels then count as opaque.
  const bool hasMask = maskAt + maskStride * std::size_t(height) <= data.size();
  for (Int64 y = 0; y < height; ++y) {
    auto* row = static_cast<orv::TPixel*>(image->ScanLine(Integer(y)));
    // The mask is stored bottom row first, while ScanLine counts from the top, hence the reversed
    // row number.
    const Byte* mask = hasMask ? &data[maskAt + maskStride * std::size_t(height - 1 - y)] : nullptr;
    for (Int64 x = 0; x < width; ++x) {
      if (anyAlpha) continue;
      // The leftmost pixel is the highest bit: x = 10 is in byte 1 at bit 7 - 2 = 5. A set bit
      // gives alpha 0, while the colour of the pixel is kept.
      const bool clear = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
      row[x] = (row[x] & 0xFFFFFF) | (clear ? 0 : 0xFF000000u);
    }
  }
  FImage->Assign(image.get());
  Changed(this);
}

// Writes a single 32-bit image. For 16 x 16 its size is 40 + 1024 + 64 = 1128 bytes, starting at
// 22, just behind the 6-byte header and one 16-byte entry.
void TIcon::SaveToStream(TStream* stream) {
  const Integer w = GetWidth(), h = GetHeight();
  const std::size_t stride = std::size_t(w) * 4, maskStride = std::size_t(DibStride(w, 1));
  const std::uint32_t size = std::uint32_t(40 + stride * std::size_t(h) + maskStride * std::size_t(h));
  Byte dir[6 + 16] = {};
  PutU16(dir + 2, 1);
  PutU16(dir + 4, 1);
  // One byte cannot hold 256, so the format uses 0 for it.
  dir[6] = Byte(w >= 256 ? 0 : w);
  dir[7] = Byte(h >= 256 ? 0 : h);
  PutU16(dir + 10, 1);
  PutU16(dir + 12, 32);
  PutU32(dir + 14, size);
  PutU32(dir + 18, 22);
  stream->WriteBuffer(dir, sizeof dir);
  Byte ih[40] = {};
  PutU32(ih, 40);
  PutU32(ih + 4, std::uint32_t(w));
  // Doubled because the format counts the mask rows as well, matching the halving in
  // LoadFromStream.
  PutU32(ih + 8, std::uint32_t(h * 2));
  PutU16(ih + 12, 1);
  PutU16(ih + 14, 32);
  stream->WriteBuffer(ih, 40);
  std::vector<Byte> mask(maskStride * std::size_t(h), 0);
  for (Integer scan = 0; scan < h; ++scan) {
    const Integer y = h - 1 - scan;
    const auto* row = static_cast<const orv::TPixel*>(FImage->ScanLine(y));
    stream->WriteBuffer(row, Integer(stride));
    // Marks just the fully transparent pixels; partly transparent ones are described by their
    // alpha alone. Rows of the mask follow the file order, bottom first.
    for (Integer x = 0; x < w; ++x)
      if (orv::PixelAlpha(row[x]) == 0) mask[std::size_t(scan) * maskStride + std::size_t(x / 8)] |= Byte(0x80 >> (x % 8));
  }
  if (!mask.empty()) stream->WriteBuffer(mask.data(), Integer(mask.size()));
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
  if (!GetEmpty()) orv::DrawStraightAlpha(canvas, rect, FImage);
}

// Draws from a premultiplied copy and leaves the bitmap's pixels unchanged. The bitmap must have
// 32-bit rows, since they are read as TPixel; one without size draws nothing.
void orv::DrawStraightAlpha(TCanvas* canvas, const TRect& rect, TBitmap* bitmap) {
  const Integer w = bitmap->GetWidth(), h = bitmap->GetHeight();
  if (w <= 0 || h <= 0) return;
  // AlphaBlend wants premultiplied pixels.
  TBitmapPtr pre(new TBitmap);
  pre->SetPixelFormat(pf32bit);
  pre->SetSize(w, h);
  for (Integer y = 0; y < h; ++y) {
    const auto* src = static_cast<const TPixel*>(bitmap->ScanLine(y));
    auto* dst = static_cast<TPixel*>(pre->ScanLine(y));
    for (Integer x = 0; x < w; ++x) {
      const TPixel p = src[x];
      const unsigned a = p >> 24;
      // Adding 127 rounds to the nearest value: channel 201 at alpha 128 is 25728 / 255 = 100.9,
      // and (25728 + 127) / 255 gives 101.
      auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
      dst[x] = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
  }
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(canvas->GetHandle(), rect.Left, rect.Top, rect.Width(), rect.Height(),
             pre->GetCanvas()->GetHandle(), 0, 0, w, h, blend);
}

// ---- TPicture ---------------------------------------------------------------------------------

namespace {

struct TFileFormat {
  AnsiString Extension;  // lower case, without the dot
  AnsiString Description;
  TGraphicClass GraphicClass;
};

// Pairs a class with a test of a stream's first bytes. The test gets the number of bytes really
// read and must check it before looking at them.
struct TSignature {
  TGraphicClass GraphicClass;
  TPicture::TSignatureTest Test;
};

bool IsBitmapData(const Byte* d, Integer n) { return n >= 2 && d[0] == 'B' && d[1] == 'M'; }
bool IsIconData(const Byte* d, Integer n) {
  return n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0;
}
bool IsJpegData(const Byte* d, Integer n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }
bool IsPngData(const Byte* d, Integer n) {
  return n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1A\n", 8) == 0;
}

struct TFormats {
  std::vector<TFileFormat> Files;
  std::vector<TSignature> Signatures;
  TFormats() {
    // Order counts: GraphicExtension returns the first entry that fits, so "jpg" stands before
    // "jpeg".
    Files.push_back({"bmp", "Bitmaps", TBitmap::StaticClass()});
    Files.push_back({"ico", "Icons", TIcon::StaticClass()});
    Files.push_back({"jpg", "JPEG Image File", TJPEGImage::StaticClass()});
    Files.push_back({"jpeg", "JPEG Image File", TJPEGImage::StaticClass()});
    Files.push_back({"png", "Portable Network Graphics", TPngImage::StaticClass()});
    Signatures.push_back({TBitmap::StaticClass(), IsBitmapData});
    Signatures.push_back({TIcon::StaticClass(), IsIconData});
    Signatures.push_back({TJPEGImage::StaticClass(), IsJpegData});
    Signatures.push_back({TPngImage::StaticClass(), IsPngData});
  }
};

// Built at the first call, so a registration made while other static objects are being set up
// already finds the built-in formats in place.
TFormats& Formats() {
  static TFormats formats;
  return formats;
}

// Makes ".JPG" and "jpg" the same key, which lookup and registration both depend on.
AnsiString NormalExtension(const AnsiString& ext) {
  AnsiString e = LowerCase(ext);
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  return e;
}

}  // namespace

TPicture::~TPicture() { orv::Free(FGraphic); }

void TPicture::Changed(TObject* sender) {
  if (FOnChange) FOnChange(this);
}

// Takes ownership of the graphic, frees the former one and listens for changes of the new one. It
// raises no event, so callers follow it with Changed.
void TPicture::Adopt(TGraphic* graphic) {
  if (graphic == FGraphic) return;
  orv::Free(FGraphic);
  FGraphic = graphic;
  if (FGraphic) FGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
}

// Stores a copy of the same class, and the caller keeps the original. The copy is complete before
// the old graphic is freed, so a failed Assign leaves the picture as it was and passing the
// current graphic works.
void TPicture::SetGraphic(TGraphic* value) {
  TGraphic* copy = nullptr;
  if (value) {
    copy = TGraphicClass(value->ClassType()).Create();
    try {
      copy->Assign(value);
    } catch (...) {
      copy->Free();
      throw;
    }
  }
  Adopt(copy);
  Changed(this);
}

// A graphic of another class is discarded, not converted, and an empty one of the wanted class
// takes its place.
void TPicture::ForceType(TGraphicClass graphicClass) {
  if (FGraphic && FGraphic->ClassType() == graphicClass.Get()) return;
  Adopt(graphicClass.Create());
  Changed(this);
}

// Not a plain getter: on a picture that holds an icon it drops the icon and returns an empty
// bitmap. GetIcon does the same the other way round.
TBitmap* TPicture::GetBitmap() {
  ForceType(TBitmap::StaticClass());
  return static_cast<TBitmap*>(FGraphic);
}

TIcon* TPicture::GetIcon() {
  ForceType(TIcon::StaticClass());
  return static_cast<TIcon*>(FGraphic);
}

Integer TPicture::GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
Integer TPicture::GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

void TPicture::Assign(TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(source)) {
    if (p != this) SetGraphic(p->FGraphic);
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(g);
  } else {
    inherited::Assign(source);
  }
}

void TPicture::AssignTo(TPersistent* dest) {
  if (FGraphic && dynamic_cast<TGraphic*>(dest)) {
    dest->Assign(FGraphic);
    return;
  }
  inherited::AssignTo(dest);
}

// The extension alone decides the class; the contents are not examined first. Loading goes into a
// separate graphic, so a failure leaves the present one in place.
void TPicture::LoadFromFile(const AnsiString& fileName) {
  const TGraphicClass cls = GraphicClassForExtension(ExtractFileExt(fileName));
  if (!cls)
    throw EInvalidGraphic(Format("Unknown picture file extension (%s)", {ExtractFileExt(fileName)}));
  std::unique_ptr<TGraphic, orv::FreeDeleter> graphic(cls.Create());
  graphic->LoadFromFile(fileName);
  Adopt(graphic.release());
  Changed(this);
}

void TPicture::SaveToFile(const AnsiString& fileName) {
  if (FGraphic) FGraphic->SaveToFile(fileName);
}

// Looks at up to 16 bytes, returns to the start and lets the first matching class read from there.
// If no test matches, the picture is unchanged and an exception is thrown.
void TPicture::LoadFromStream(TStream* stream) {
  const Int64 start = stream->GetPosition();
  Byte head[16] = {};
  const Integer n = stream->Read(head, sizeof head);
  stream->SetPosition(start);
  for (const TSignature& s : Formats().Signatures) {
    if (!s.Test(head, n)) continue;
    std::unique_ptr<TGraphic, orv::FreeDeleter> graphic(TGraphicClass(s.GraphicClass).Create());
    graphic->LoadFromStream(stream);
    Adopt(graphic.release());
    Changed(this);
    return;
  }
  throw EInvalidGraphic("Unknown picture format");
}

void TPicture::SaveToStream(TStream* stream) {
  if (FGraphic) FGraphic->SaveToStream(stream);
}

// Reads a length byte, a class name and then the data in the form of that class.
void TPicture::ReadData(TStream* stream) {
  Byte len = 0;
  stream->ReadBuffer(&len, 1);
  AnsiString name(len, '\0');
  if (len) stream->ReadBuffer(name.data(), len);
  TGraphicClass cls;
  for (const TFileFormat& f : Formats().Files)
    if (f.GraphicClass->ClassNameIs(name)) cls = f.GraphicClass;
  // A class outside the file table can still be found through GetClass, but it is accepted just
  // when it descends from TGraphic.
  if (!cls) {
    TClass c = GetClass(name);
    if (c && c->InheritsFrom(TGraphic::StaticClass())) cls = c;
  }
  if (!cls) throw EInvalidGraphic(Format("Unknown picture format (%s)", {name}));
  std::unique_ptr<TGraphic, orv::FreeDeleter> graphic(cls.Create());
  graphic->ReadData(stream);
  Adopt(graphic.release());
  Changed(this);
}

void TPicture::WriteData(TStream* stream) {
  const AnsiString name = FGraphic ? FGraphic->ClassName() : AnsiString();
  // The length has to fit in one byte, so a longer name would be cut at 255.
  const Byte len = Byte(std::min<std::size_t>(name.size(), 255));
  stream->WriteBuffer(&len, 1);
  if (len) stream->WriteBuffer(name.data(), len);
  if (FGraphic) FGraphic->WriteData(stream);
}

bool TPicture::SupportsClipboardFormat(Word format) { return format == CF_DIB || format == CF_BITMAP; }

void TPicture::LoadFromClipboardFormat(Word format, HANDLE data, HPALETTE palette) {
  if (!SupportsClipboardFormat(format)) throw EInvalidGraphic("Unsupported clipboard format");
  std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
  bitmap->LoadFromClipboardFormat(Word(CF_DIB), data, palette);
  Adopt(bitmap.release());
  Changed(this);
}

void TPicture::RegisterFileFormat(const AnsiString& extension, const AnsiString& description,
                                  TGraphicClass graphicClass) {
  const AnsiString ext = NormalExtension(extension);
  // A known extension gets the new description and class in its old position; a second entry would
  // not be found, because the search stops at the first.
  for (TFileFormat& f : Formats().Files)
    if (f.Extension == ext) {
      f.Description = description;
      f.GraphicClass = graphicClass;
      return;
    }
  Formats().Files.push_back({ext, description, graphicClass});
}

// Removes the descendants of the class too, from both tables, so neither an extension nor leading
// bytes lead to them any more.
void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
  auto& files = Formats().Files;
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const TFileFormat& f) { return f.GraphicClass->InheritsFrom(graphicClass); }),
              files.end());
  auto& sigs = Formats().Signatures;
  sigs.erase(std::remove_if(sigs.begin(), sigs.end(),
                            [&](const TSignature& s) { return s.GraphicClass->InheritsFrom(graphicClass); }),
             sigs.end());
}

// Tests run in the order of registration, so the built-in ones are tried before this one.
void TPicture::RegisterSignature(TGraphicClass graphicClass, TSignatureTest test) {
  Formats().Signatures.push_back({graphicClass, test});
}

TGraphicClass GraphicClassForExtension(const AnsiString& extension) {
  const AnsiString ext = NormalExtension(extension);
  for (const TFileFormat& f : Formats().Files)
    if (f.Extension == ext) return f.GraphicClass;
  return nullptr;
}

// A base class gets the extension of its first registered descendant; a class without an entry
// gets an empty string.
AnsiString GraphicExtension(TGraphicClass graphicClass) {
  for (const TFileFormat& f : Formats().Files)
    if (f.GraphicClass->InheritsFrom(graphicClass)) return f.Extension;
  return AnsiString();
}

// Builds the filter for a file dialog, with an entry for all masks in front. With the built-in
// formats, TIcon gives "All (*.ico)|*.ico|Icons (*.ico)|*.ico".
AnsiString GraphicFilter(TGraphicClass graphicClass) {
  AnsiString all, each, masks;
  for (const TFileFormat& f : Formats().Files) {
    if (!f.GraphicClass->InheritsFrom(graphicClass)) continue;
    const AnsiString mask = "*." + f.Extension;
    if (!masks.empty()) masks += ';';
    masks += mask;
    each += '|' + f.Description + " (" + mask + ")|" + mask;
  }
  if (masks.empty()) return AnsiString();
  all = "All (" + masks + ")|" + masks;
  return all + each;
}

// ---- Colour names -----------------------------------------------------------------------------

namespace {

// Values are stored with blue in the high byte: clSkyBlue, 0xF0CAA6, has red 0xA6, green 0xCA and
// blue 0xF0. Both lookups take the first entry that fits.
struct TColorName {
  TColor Value;
  const char* Name;
};

constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

}  // namespace

// Upper and lower case do not matter. The output is left untouched when the name is unknown, and
// so is that of ColorToIdent for an unnamed value.
bool IdentToColor(const AnsiString& ident, Integer& color) {
  for (const TColorName& c : kColorNames)
    if (SameText(ident, c.Name)) {
      color = c.Value;
      return true;
    }
  return false;
}

bool ColorToIdent(Integer color, AnsiString& ident) {
  for (const TColorName& c : kColorNames)
    if (c.Value == color) {
      ident = c.Name;
      return true;
    }
  return false;
}

// Text that is not a known name must be a number, or StrToInt throws.
TColor StringToColor(const AnsiString& text) {
  Integer color = 0;
  if (IdentToColor(text, color)) return color;
  return StrToInt(text);
}

// A colour without a name is written in hexadecimal: 0x123456 becomes "$00123456", which
// StringToColor reads back.
AnsiString ColorToString(TColor color) {
  AnsiString ident;
  if (ColorToIdent(color, ident)) return ident;
  return "$" + IntToHex(std::uint32_t(color), 8);
}

// The product is formed in 64 bits, so large dimensions do not wrap below the limit. Sizes that
// are not positive pass; callers have to refuse those themselves.
void orv::CheckPictureSize(const char* kind, Int64 width, Int64 height) {
  if (width <= 0 || height <= 0 || width * height <= kMaxPicturePixels) return;
  throw EInvalidGraphic(AnsiString(kind) + " image is too large: " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels (at most " + std::to_string(kMaxPicturePixels) +
                        " pixels are read)");
}

int orv::PenModeRop(TPenMode mode) {
  // Indexed by TPenMode, so the order must follow the enumeration: pmCopy, at index 4, finds
  // R2_COPYPEN.
  static constexpr int kRops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,        R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,   R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,     R2_NOTXORPEN};
  return kRops[mode];
}

void TGraphic::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // The last argument tells whether there is anything to store, so an empty graphic adds no data
  // to the form.
  filer->DefineBinaryProperty("Data", TStreamProc(this, &TGraphic::ReadData),
                              TStreamProc(this, &TGraphic::WriteData), !GetEmpty());
}

void TPicture::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // Data is stored as soon as there is a graphic, even an empty one, so its class is kept.
  filer->DefineBinaryProperty("Data", TStreamProc(this, &TPicture::ReadData),
                              TStreamProc(this, &TPicture::WriteData), FGraphic != nullptr);
}

// ---- Form descriptions ------------------------------------------------------------------------

namespace {

// These lists are matched to the enumerations by position, so a name added or moved here must
// agree with the enumeration's order.
const orv::EnumNames<TFontStyle> kFontStyleNames("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
const orv::EnumNames<TFontPitch> kFontPitchNames("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
const orv::EnumNames<TPenStyle> kPenStyleNames(
    "TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
const orv::EnumNames<TPenMode> kPenModeNames(
    "TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
                 "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor",
                 "pmNotXor"});
const orv::EnumNames<TBrushStyle> kBrushStyleNames("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal",
                                                                   "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                                                   "bsCross", "bsDiagCross"});

// Colours are written by name where the platform names them (ColorToIdent), else as numbers;
// charsets likewise.
const bool kColorIdents = [] {
  std::vector<orv::IdentMapEntry> table;
  for (const TColorName& c : kColorNames) table.push_back({c.Value, c.Name});
  orv::RegisterIntegerIdents("TColor", std::move(table));
  return true;
}();

const bool kCharsetIdents = (orv::RegisterIntegerIdents("TFontCharset", {{ANSI_CHARSET, "ANSI_CHARSET"},
                                                                         {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
                                                                         {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
                                                                         {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
                                                                         {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
                                                                         {GB2312_CHARSET, "GB2312_CHARSET"},
                                                                         {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
                                                                         {GREEK_CHARSET, "GREEK_CHARSET"},
                                                                         {TURKISH_CHARSET, "TURKISH_CHARSET"},
                                                                         {HEBREW_CHARSET, "HEBREW_CHARSET"},
                                                                         {ARABIC_CHARSET, "ARABIC_CHARSET"},
                                                                         {BALTIC_CHARSET, "BALTIC_CHARSET"},
                                                                         {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
                                                                         {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
                                                                         {OEM_CHARSET, "OEM_CHARSET"}}),
                             true);

}  // namespace

// A font stores its whole description (as the platform writes it: Style even when empty); Size
// follows from Height and is not stored.
ORV_PUBLISH(TFont) {
  using T = TFont;
  // The kind given here is the name under which the table of identifiers was registered above.
  p.Property("Charset", &T::GetCharset, &T::SetCharset).Kind("TFontCharset");
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor");
  p.Property("Height", &T::GetHeight, &T::SetHeight);
  p.Property("Name", &T::GetName, &T::SetName);
  p.Property("Orientation", &T::GetOrientation, &T::SetOrientation).Default(0);
  p.Property("Pitch", &T::GetPitch, &T::SetPitch).Default(fpDefault);
  // Published for editing, though SetSize merely sets Height through FPixelsPerInch; storing both
  // would keep the same fact twice.
  p.Property("Size", &T::GetSize, &T::SetSize).Stored(false);
  p.Property("Style", &T::GetStyle, &T::SetStyle);
}

ORV_PUBLISH(TPen) {
  using T = TPen;
  // A default tells which value may be left out of a form, so it has to agree with the value a new
  // pen starts with.
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Default(clBlack);
  p.Property("Mode", &T::GetMode, &T::SetMode).Default(pmCopy);
  p.Property("Style", &T::GetStyle, &T::SetStyle).Default(psSolid);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Default(1);
}

ORV_PUBLISH(TBrush) {
  using T = TBrush;
  // The pattern bitmap is not published, so a form keeps just the colour and style of a brush.
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Default(clWhite);
  p.Property("Style", &T::GetStyle, &T::SetStyle).Default(bsSolid);
}
