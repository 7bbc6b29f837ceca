/*
 * Binds the flat functions of gdiplus.dll by name into one process-wide record and starts and
 * stops the library. IsGdiPlusAvailable is the gate: while the flag is off it calls
 * LoadGdiPlusLibrary, which loads the module, fills the pointer table and runs the start-up call.
 * The wrappers further down call through that table by fixed index, so they must pass the gate
 * first. The units loader at the end keeps the shut-down procedures of dependent units; the
 * binding registers its own pair there first, so that the library is unloaded after the units
 * added later have ended.
 */
#include "components/foundation/dxGDIPlusApi.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "components/foundation/cxClasses.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/User.h"

namespace {

// The position of a name is its index in the pointer table, and the fn constants below rely on it,
// so inserting or moving a name means changing them too. A name too many does not compile, but one
// too few leaves a null entry at the end, which GdipFunction cannot compare.
constexpr const char* kFunctionNames[dxGdipFunctionCount] = {
    "GdipAlloc", "GdipFree", "GdiplusStartup", "GdiplusShutdown", "GdipCloneBrush",
    "GdipDeleteBrush", "GdipGetBrushType", "GdipCreateSolidFill", "GdipSetSolidFillColor",
    "GdipGetSolidFillColor", "GdipCreateLineBrushFromRectI", "GdipGetLineRectI",
    "GdipSetLineColors", "GdipGetLineColors", "GdipSetLineWrapMode", "GdipGetLineWrapMode",
    "GdipCreateHatchBrush", "GdipGetHatchStyle", "GdipGetHatchForegroundColor",
    "GdipGetHatchBackgroundColor", "GdipCreatePen1", "GdipCreatePen2", "GdipClonePen",
    "GdipDeletePen", "GdipGetPenFillType", "GdipSetPenBrushFill", "GdipGetPenBrushFill",
    "GdipSetPenColor", "GdipGetPenColor", "GdipSetPenMode", "GdipGetPenMode", "GdipSetPenWidth",
    "GdipGetPenWidth", "GdipCreateFromHDC", "GdipDeleteGraphics", "GdipGetDC", "GdipReleaseDC",
    "GdipGraphicsClear", "GdipDrawLineI", "GdipFillRectangleI", "GdipDrawArcI", "GdipDrawBezierI",
    "GdipDrawRectangleI", "GdipDrawEllipseI", "GdipDrawPieI", "GdipDrawPolygonI",
    "GdipDrawCurve2I", "GdipDrawClosedCurve2I", "GdipFillPolygonI", "GdipFillEllipseI",
    "GdipFillPieI", "GdipFillClosedCurveI", "GdipLoadImageFromStream", "GdipCreateBitmapFromFile",
    "GdipCreateBitmapFromStream", "GdipCreateBitmapFromStreamICM", "GdipCreateHBITMAPFromBitmap",
    "GdipLoadImageFromFile", "GdipGetImageDimension", "GdipDrawImageRectI", "GdipDisposeImage",
    "GdipGetImageEncodersSize", "GdipGetImageEncoders", "GdipSaveImageToStream",
    "GdipCreateBitmapFromHBITMAP", "GdipIsVisibleRect", "GdipIsVisibleRectI",
    "GdipGetEncoderParameterListSize", "GdipGetEncoderParameterList", "GdipCreateBitmapFromGdiDib",
    "GdipCreateBitmapFromScan0", "GdipBitmapLockBits", "GdipBitmapUnlockBits",
    "GdipDrawImageRectRectI", "GdipDrawImageRectRect", "GdipDrawImagePointRect", "GdipCloneImage",
    "GdipSetInterpolationMode", "GdipGetInterpolationMode", "GdipCreateCachedBitmap",
    "GdipDeleteCachedBitmap", "GdipDrawCachedBitmap", "GdipCreateBitmapFromGraphics",
    "GdipGetImageGraphicsContext", "GdipGetImageWidth", "GdipGetImageHeight",
    "GdipSetCompositingMode", "GdipGetCompositingMode", "GdipSetCompositingQuality",
    "GdipGetCompositingQuality", "GdipSetSmoothingMode", "GdipGetSmoothingMode",
    "GdipCloneBitmapAreaI"};

using TGdiplusStartup = GpStatus (*)(NativeUInt* token, const TdxGdiPlusStartupInput* input,
                                     TdxGdiPlusStartupOutput* output);
using TGdiplusShutdown = void (*)(NativeUInt token);
using TGdipIsVisibleRectI = GpStatus (*)(GpGraphics* graphics, Integer x, Integer y,
                                         Integer width, Integer height, BOOL* result);
using TGdipGetImageEncodersSize = GpStatus (*)(Cardinal* count, Cardinal* size);
using TGdipGetImageEncoders = GpStatus (*)(Cardinal count, Cardinal size,
                                           TdxImageCodecInfo* encoders);

// Module and Available are separate states: a library that loaded but lacked a function, or failed
// to start, leaves Module set with Available false. PngEncoderClsid is not cleared by an unload.
struct TGdiPlusBinding {
  HMODULE Module = nullptr;
  Boolean Available = false;
  FARPROC Functions[dxGdipFunctionCount] = {};
  NativeUInt StartupToken = 0;
  // Filled by the notification hook at start-up and handed back to the unhook function at the end.
  NativeUInt HookToken = 0;
  TdxGdiPlusStartupInput StartupInput;
  TdxGdiPlusStartupOutput StartupOutput;
  TdxClsid PngEncoderClsid{};
  orv::TGdiPlusLibraryAccess Access;
};

// A function-local static, so code running in other files' static initialisation can use it.
// TGdiPlusUnit's constructor reaches it through ResetGdiPlusAvailability, so it is complete before
// that unit is and is destroyed after it; the unload at exit still finds it alive.
TGdiPlusBinding& GdiPlusBinding() {
  static TGdiPlusBinding binding;
  return binding;
}

// The cast is unchecked: F must match the function at that index exactly, and the pointer is null
// until binding has reached it.
template <class F>
F Function(Integer index) {
  return reinterpret_cast<F>(GdiPlusBinding().Functions[index]);
}

// Indexes into kFunctionNames counted from 0, so GdiplusStartup, the third name, is 2.
enum : Integer {
  fnGdiplusStartup = 2, fnGdiplusShutdown = 3, fnGdipGetImageEncodersSize = 61,
  fnGdipGetImageEncoders = 62, fnGdipIsVisibleRectI = 66
};

// Each of the three access functions is replaced on its own. A handle made by a replaced Load
// reaches the system's GetProcAddress and FreeLibrary unless GetProc and Free are replaced as
// well.
HMODULE LoadModule(const char* name) {
  const auto& access = GdiPlusBinding().Access;
  return access.Load ? access.Load(name) : LoadLibrary(name);
}

FARPROC FindProc(HMODULE module, const char* name) {
  const auto& access = GdiPlusBinding().Access;
  return access.GetProc ? access.GetProc(module, name) : GetProcAddress(module, name);
}

void FreeModule(HMODULE module) {
  const auto& access = GdiPlusBinding().Access;
  if (access.Free)
    access.Free(module);
  else
    FreeLibrary(module);
}

// Compares up to the end of the shorter text and then requires both to have ended: "image/pn"
// against "image/png" stops at index 8 with a letter left over and is unequal. Only A to Z are
// folded; a null wide text equals nothing.
Boolean SameTextAscii(const char16_t* wide, const AnsiString& text) {
  if (!wide) return false;
  std::size_t i = 0;
  for (; wide[i] && i < text.size(); ++i) {
    char16_t a = wide[i];
    char16_t b = char16_t(static_cast<unsigned char>(text[i]));
    if (a >= u'A' && a <= u'Z') a = char16_t(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = char16_t(b - u'A' + u'a');
    if (a != b) return false;
  }
  return wide[i] == 0 && i == text.size();
}

}  // namespace

// Set this before the library is loaded: a module already held is not reloaded, yet it would be
// freed through the new access.
void orv::SetGdiPlusLibraryAccess(const TGdiPlusLibraryAccess& access) { GdiPlusBinding().Access = access; }

const char* GdipFunctionName(Integer index) {
  return index >= 0 && index < dxGdipFunctionCount ? kFunctionNames[index] : nullptr;
}

// Only looks into the table and never loads the library. After a failed binding the functions
// found before the missing one still have pointers, so availability must be asked of
// IsGdiPlusAvailable.
FARPROC GdipFunction(const char* name) {
  for (Integer i = 0; i < dxGdipFunctionCount; ++i)
    if (std::string_view(kFunctionNames[i]) == name) return GdiPlusBinding().Functions[i];
  return nullptr;
}

// Leaves Available true only when the module, every function, the start-up call and the hook, if
// there is one, all succeeded. A failure raises nothing; a later call starts over, reusing a
// module that is already loaded.
void LoadGdiPlusLibrary() {
  TGdiPlusBinding& b = GdiPlusBinding();
  if (b.Available) return;
  // The platform's loader shows no error boxes for a missing library.
  if (!b.Module) b.Module = LoadModule("gdiplus.dll");
  b.Available = b.Module != nullptr;
  if (!b.Available) return;
  // All or none: after the first missing function every later pointer stays empty.
  for (Integer i = 0; i < dxGdipFunctionCount; ++i) {
    b.Functions[i] = b.Available ? FindProc(b.Module, kFunctionNames[i]) : nullptr;
    b.Available = b.Functions[i] != nullptr;
  }
  if (!b.Available) return;
  // With the background thread suppressed, GDI+ returns a hook and an unhook function that the
  // program must call itself. The record is emptied first so that no hook of an earlier start is
  // run, and the hook is tried only after start-up returned Ok.
  b.StartupOutput = {};
  if (Function<TGdiplusStartup>(fnGdiplusStartup)(&b.StartupToken, &b.StartupInput,
                                                  &b.StartupOutput) != GpOk ||
      (b.StartupOutput.NotificationHook &&
       b.StartupOutput.NotificationHook(&b.HookToken) != GpOk)) {
    b.Available = false;
    b.StartupOutput = {};
  }
}

Boolean IsGdiPlusAvailable() {
  if (!GdiPlusBinding().Available) LoadGdiPlusLibrary();
  return GdiPlusBinding().Available;
}

// The order matters: the unhook and shut-down functions live inside the module, so they run before
// it is freed and before the table is emptied. The module is freed even when binding failed
// half-way, because it stays loaded in that case.
void UnloadGdiPlus() {
  TGdiPlusBinding& b = GdiPlusBinding();
  if (b.Available) {
    if (b.StartupOutput.NotificationUnhook) b.StartupOutput.NotificationUnhook(b.HookToken);
    Function<TGdiplusShutdown>(fnGdiplusShutdown)(b.StartupToken);
  }
  if (b.Module) FreeModule(b.Module);
  b.Module = nullptr;
  std::fill(std::begin(b.Functions), std::end(b.Functions), nullptr);
  b.StartupOutput = {};
  b.Available = false;
}

void ResetGdiPlusAvailability() { GdiPlusBinding().Available = false; }

// A status other than Ok does not return, and callers rely on that to leave their own work at this
// point.
void CheckGdiPlusStatus(GpStatus status) {
  // Raised as the library's assertions are, with their place.
  if (status != GpOk)
    throw EAssertionFailed(GetLocalizedResourceString(&cxSGdiPlusInvalidOperation) + " (dxGDIPlusApi, line 1133)");
}

// Takes a corner and a size, not two corners, hence Width and Height. An unavailable library
// counts as status 1 and therefore raises instead of answering false.
Boolean IsRectVisibleOnGraphics(GpGraphics* graphics, const TRect& rect) {
  BOOL result = FALSE;
  CheckGdiPlusStatus(IsGdiPlusAvailable()
                         ? Function<TGdipIsVisibleRectI>(fnGdipIsVisibleRectI)(
                               graphics, rect.Left, rect.Top, rect.Width(), rect.Height(), &result)
                         : 1);
  return result != FALSE;
}

Integer GetEncoderClsid(const AnsiString& mimeType, TdxClsid& clsid) {
  if (!IsGdiPlusAvailable()) return 1;
  Cardinal count = 0, size = 0;
  if (Function<TGdipGetImageEncodersSize>(fnGdipGetImageEncodersSize)(&count, &size) != GpOk ||
      size == 0)
    return 1;
  // Sized in units of the strictest alignment, rounded up: with 16-byte units, 100 bytes take (100
  // + 15) / 16 = 7 units, or 112 bytes. The texts the entries point to lie in this buffer too, so
  // it must live until the comparison is done.
  std::vector<std::max_align_t> buffer((size + sizeof(std::max_align_t) - 1) /
                                       sizeof(std::max_align_t));
  auto* encoders = reinterpret_cast<TdxImageCodecInfo*>(buffer.data());
  if (Function<TGdipGetImageEncoders>(fnGdipGetImageEncoders)(count, size, encoders) != GpOk)
    return 1;
  // Limits the walk to the entries that fit in the reported bytes, whatever count says.
  const Cardinal fits = Cardinal(size / sizeof(TdxImageCodecInfo));
  for (Cardinal i = 0; i < count && i < fits; ++i)
    if (SameTextAscii(encoders[i].MimeType, mimeType)) {
      clsid = encoders[i].Clsid;
      return 0;
    }
  return 1;
}

// A failed lookup leaves the id as it was, so the next call tries again.
void EnsurePngEncoderClsid() {
  TdxClsid& clsid = GdiPlusBinding().PngEncoderClsid;
  if (clsid == TdxClsid{}) GetEncoderClsid("image/png", clsid);
}

const TdxClsid& GetPngEncoderClsid() { return GdiPlusBinding().PngEncoderClsid; }

// ---- Units loader -------------------------------------------------------------------------------

TdxUnitsLoader::~TdxUnitsLoader() { Finalize(); }

// The start-up procedure runs before the other is appended: if it throws, its shut-down is never
// registered, and units it adds itself come earlier in the list and so end later.
void TdxUnitsLoader::AddUnit(TdxUnitProcedure initialization, TdxUnitProcedure finalization) {
  if (initialization) {
    initialization();
    FInitialized = true;
  }
  if (finalization) FFinalizations.push_back(finalization);
}

// Erased before it is called, so Finalize cannot run it a second time. Of equal entries only the
// earliest is taken out.
void TdxUnitsLoader::RemoveUnit(TdxUnitProcedure finalization) {
  const auto it = std::find(FFinalizations.begin(), FFinalizations.end(), finalization);
  if (it == FFinalizations.end()) return;
  FFinalizations.erase(it);
  if (finalization) finalization();
}

// With A added before B, B ends first. A RemoveUnit made from inside a procedure finds the member
// list empty and does nothing, so each procedure runs once. When no start-up procedure ever ran,
// the list is dropped uncalled.
void TdxUnitsLoader::Finalize() {
  if (FInitialized)
    // A procedure may remove others while the list is walked: take it over first.
    for (std::vector<TdxUnitProcedure> list = std::move(FFinalizations); !list.empty();) {
      const TdxUnitProcedure procedure = list.back();
      list.pop_back();
      if (procedure) procedure();
    }
  FInitialized = false;
  FFinalizations.clear();
}

namespace {

// The binding unit's own pair: start with the library unbound, end by unloading it.
struct TGdiPlusUnit {
  TdxUnitsLoader* Loader;
  TGdiPlusUnit() : Loader(new TdxUnitsLoader) {
    Loader->AddUnit(ResetGdiPlusAvailability, UnloadGdiPlus);
  }
  // Freeing the loader runs Finalize through its destructor, and with it UnloadGdiPlus. The
  // pointer becomes null, which later callers of GetUnitsLoader have to test.
  ~TGdiPlusUnit() { FreeAndNil(Loader); }
};

}  // namespace

TdxUnitsLoader* GetUnitsLoader() {
  static TGdiPlusUnit unit;
  return unit.Loader;
}
