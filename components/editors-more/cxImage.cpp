/*
 * Implements an image editor whose value is the serialized bytes of a picture, held in a Variant
 * as a string or an array. The conversion functions near the top turn such bytes into a picture
 * and back, and the editor, the view data and the size calculation share them. Settings live in
 * the properties object; the view data copies them into a view info, which does the painting.
 * Changes to the editor's picture arrive at HandlePictureChange through the picture's change
 * event, where scrolling is reset and the change is reported. Menu and keyboard commands raise the
 * user-change flag around their work, so that this handler can tell them from assignments made by
 * code.
 */
#include "components/editors-more/cxImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxEditPublished.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Jpeg.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// The registration is the initializer of a constant, so it runs with the program's static
// initialization and needs no explicit call. The returned true only gives the constant a value.
const bool kImageRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxImageProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryImageItem));
  return true;
}();

// The header some data fields put before a picture: 1, 256 (16 bits each), then the length.
Integer PictureDataOffset(const Byte* data, std::size_t size) {
  // The header takes eight bytes, so shorter data cannot have one, and the reads up to data[7]
  // below stay in range.
  if (size <= 7) return 0;
  // The fields are put together low byte first, which works at any alignment: the bytes 01 00 00
  // 01 give a = 1 and b = 256.
  const Word a = Word(data[0] | (data[1] << 8));
  const Word b = Word(data[2] | (data[3] << 8));
  const Cardinal length = Cardinal(data[4]) | (Cardinal(data[5]) << 8) | (Cardinal(data[6]) << 16) |
                          (Cardinal(data[7]) << 24);
  // The length must match what follows the header exactly. With 108 bytes and a length field of
  // 100 the picture starts at 8; with a length field of 99 the whole value counts as picture data
  // and the offset is 0.
  return a == 1 && b == 256 && std::size_t(length) == size - 8 ? 8 : 0;
}

// A string is taken as raw bytes. Anything else is treated as a one-dimensional array, so callers
// must have checked the kind of value before.
AnsiString PictureValueBytes(const Variant& value) {
  if (VarIsStr(value)) return VarToStr(value);
  Variant copy = value;
  // Bounds are inclusive, hence the + 1: bounds 0 to 9 give 10, and bounds 0 to -1 give 0 and an
  // empty result. The element count also serves as the byte count of the copy below, so the
  // elements have to be single bytes.
  const Integer n = VarArrayHighBound(copy, 1) - VarArrayLowBound(copy, 1) + 1;
  if (n <= 0) return AnsiString();
  AnsiString bytes(std::size_t(n), '\0');
  std::memcpy(bytes.data(), VarArrayLock(copy), std::size_t(n));
  VarArrayUnlock(copy);
  return bytes;
}

// The cast is unchecked, so it belongs only where the properties are known to be an image
// editor's, as in the view info and view data below.
TcxCustomImageProperties* AsImageProperties(TcxCustomEditProperties* properties) {
  return static_cast<TcxCustomImageProperties*>(properties);
}

// ---- The context menu's pictures ----------------------------------------------------------------

constexpr Integer kMenuGlyphSize = 16;
// Must agree with the cases of DrawMenuGlyph and with command tags 0 to 5. The strip becomes 6 *
// 16 = 96 pixels wide.
constexpr Integer kMenuGlyphCount = 6;
// The strip's ground, taken as transparent from its top-left pixel; no picture uses it.
constexpr TColor kMenuGlyphGround = clFuchsia;

// Leaves the pen black and the brush navy, so a caller that goes on drawing has to set its own
// colours again.
void MenuSheet(TCanvas* c, const TRect& r) {
  c->GetPen()->SetColor(clBlack);
  c->GetBrush()->SetColor(clWhite);
  c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
  c->GetBrush()->SetColor(clNavy);
  // Rules one-pixel lines on every second row, two pixels in from the sides. For a sheet from 1 to
  // 11 they fall on rows 4, 6 and 8, because y has to stay below 9.
  for (Integer y = r.Top + 3; y < r.Bottom - 2; y += 2) c->FillRect(TRect{r.Left + 2, y, r.Right - 2, y + 1});
}

// Picture `index` (the command's menu tag) in the cell at x: 0 cut (scissors), 1 copy (two
// sheets), 2 paste (a sheet on a clipboard), 3 delete (a red cross), 4 load (an open folder),
// 5 save (a diskette).
void DrawMenuGlyph(TCanvas* c, Integer index) {
  const Integer x = index * kMenuGlyphSize;
  // The canvas is shared by the whole strip and picture 3 widens the pen to 2, so the width is
  // reset before each picture.
  c->GetPen()->SetWidth(1);
  switch (index) {
    case 0:
      c->GetPen()->SetColor(clGray);
      c->Polyline({TPoint{x + 5, 1}, TPoint{x + 9, 9}});
      c->Polyline({TPoint{x + 10, 1}, TPoint{x + 6, 9}});
      c->GetPen()->SetColor(clNavy);
      c->GetBrush()->SetColor(clNavy);
      c->Ellipse(x + 2, 9, x + 8, 15);
      c->Ellipse(x + 8, 9, x + 14, 15);
      // The holes in the handles are painted in the ground colour, so the mask turns them
      // transparent together with the surroundings.
      c->GetBrush()->SetColor(kMenuGlyphGround);
      c->GetPen()->SetColor(kMenuGlyphGround);
      c->Ellipse(x + 4, 11, x + 6, 13);
      c->Ellipse(x + 10, 11, x + 12, 13);
      break;
    case 1:
      MenuSheet(c, TRect{x + 1, 1, x + 10, 11});
      // Drawn second, so that it covers the corner of the first sheet and appears to lie in front
      // of it.
      MenuSheet(c, TRect{x + 5, 5, x + 15, 15});
      break;
    case 2:
      c->GetPen()->SetColor(clBlack);
      c->GetBrush()->SetColor(clOlive);
      c->Rectangle(x + 1, 2, x + 12, 15);
      c->GetBrush()->SetColor(clSilver);
      c->Rectangle(x + 4, 0, x + 9, 4);
      MenuSheet(c, TRect{x + 7, 6, x + 15, 16});
      break;
    case 3:
      c->GetPen()->SetColor(clRed);
      c->GetPen()->SetWidth(2);
      c->Polyline({TPoint{x + 3, 3}, TPoint{x + 12, 12}});
      c->Polyline({TPoint{x + 12, 3}, TPoint{x + 3, 12}});
      break;
    case 4:
      c->GetPen()->SetColor(clBlack);
      c->GetBrush()->SetColor(clOlive);
      c->Polygon({TPoint{x + 1, 3}, TPoint{x + 6, 3}, TPoint{x + 7, 5}, TPoint{x + 12, 5}, TPoint{x + 12, 14},
                  TPoint{x + 1, 14}});
      c->GetBrush()->SetColor(clYellow);
      c->Polygon({TPoint{x + 4, 8}, TPoint{x + 15, 8}, TPoint{x + 12, 14}, TPoint{x + 1, 14}});
      break;
    case 5:
      c->GetPen()->SetColor(clBlack);
      c->GetBrush()->SetColor(clNavy);
      c->Rectangle(x + 1, 1, x + 15, 15);
      c->GetBrush()->SetColor(clWhite);
      c->Rectangle(x + 4, 1, x + 12, 8);
      c->GetBrush()->SetColor(clSilver);
      c->Rectangle(x + 4, 10, x + 12, 15);
      c->GetBrush()->SetColor(clNavy);
      c->FillRect(TRect{x + 9, 11, x + 11, 14});
      break;
    default: break;
  }
}

TCustomImageList* MakeMenuImages() {
  auto* images = new TImageList(nullptr);
  // The cell size is set before the strip is added, since the list cuts a wider bitmap into images
  // by its own width: 96 pixels make six images of 16.
  images->SetWidth(kMenuGlyphSize);
  images->SetHeight(kMenuGlyphSize);
  std::unique_ptr<TBitmap, orv::FreeDeleter> strip(new TBitmap);
  strip->SetSize(kMenuGlyphSize * kMenuGlyphCount, kMenuGlyphSize);
  TCanvas* c = strip->GetCanvas();
  // The whole strip gets the ground colour before anything is drawn. Pixels that no picture
  // touches, the top-left one among them, therefore carry the colour to be masked out.
  c->GetBrush()->SetColor(kMenuGlyphGround);
  c->FillRect(TRect{0, 0, strip->GetWidth(), strip->GetHeight()});
  for (Integer i = 0; i < kMenuGlyphCount; ++i) DrawMenuGlyph(c, i);
  images->AddMasked(strip.get(), clDefault);
  return images;
}

// The pictures of the context menu's commands, shared by every image editor; image i belongs to
// the command whose tag is i.
TCustomImageList* GetMenuImages() {
  // Built on the first call and freed at program exit. Callers borrow the list and must not free
  // it.
  static std::unique_ptr<TCustomImageList, orv::FreeDeleter> images(MakeMenuImages());
  return images.get();
}

}  // namespace

// ==== Known graphic classes and value conversion ===============================================

std::vector<TGraphicClass>& KnownGraphicClasses() {
  // Filled on the first call, so a PNG class registered by name after that is not picked up here.
  // The order matters: DefaultGraphicClass takes the first entry. The list is returned by
  // reference, so callers can also extend it.
  static std::vector<TGraphicClass> classes = [] {
    std::vector<TGraphicClass> list{TBitmap::StaticClass(), TIcon::StaticClass()};
    // The PNG picture joins only when its unit registered it by name.
    if (TClass png = GetClass("TdxPNGImage"); png && png->InheritsFrom(TGraphic::StaticClass()))
      list.push_back(TGraphicClass(png));
    list.push_back(TJPEGImage::StaticClass());
    return list;
  }();
  return classes;
}

// Ignores case and returns an empty class for an unknown name; SetGraphicClassName then keeps the
// class it has.
TGraphicClass FindKnownGraphicClass(const AnsiString& name) {
  for (TGraphicClass c : KnownGraphicClasses())
    if (SameText(c->ClassName(), name)) return c;
  return TGraphicClass();
}

// This is the bitmap class as long as the shared list is not altered. The check for an empty list
// is there because callers of KnownGraphicClasses can change it.
TGraphicClass DefaultGraphicClass() {
  const auto& list = KnownGraphicClasses();
  return list.empty() ? TGraphicClass() : list.front();
}

// Only strings and arrays can carry picture bytes. Null, numbers and other kinds of value lead to
// an empty picture instead.
Boolean IsPictureValue(const Variant& value) { return VarIsStr(value) || VarIsArray(value); }

// Never leaves an old picture standing for a value that cannot be read: a wrong kind of value,
// missing bytes and a platform exception from the decoder all end in an empty picture, without an
// error to the caller.
void LoadPictureFromValue(TPicture* picture, TGraphicClass graphicClass, const Variant& value) {
  if (!IsPictureValue(value)) {
    picture->Assign(nullptr);
    return;
  }
  try {
    const AnsiString bytes = PictureValueBytes(value);
    const Integer offset = PictureDataOffset(reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
    // Covers two cases: an empty value, with size 0 and offset 0, and a bare header whose length
    // field is 0, with size 8 and offset 8.
    if (bytes.size() <= std::size_t(offset)) {
      picture->Assign(nullptr);
      return;
    }
    std::unique_ptr<TMemoryStream, orv::FreeDeleter> stream(new TMemoryStream);
    stream->WriteBuffer(bytes.data() + offset, Integer(bytes.size()) - offset);
    // Writing leaves the stream at its end, while the loaders read from the current position, so
    // it has to be rewound.
    stream->SetPosition(0);
    // A given class alone decides how the bytes are decoded. Without one the picture has to find
    // out the format from the stream.
    if (graphicClass) {
      std::unique_ptr<TGraphic, orv::FreeDeleter> graphic(graphicClass.Create());
      graphic->LoadFromStream(stream.get());
      picture->SetGraphic(graphic.get());
    } else {
      picture->LoadFromStream(stream.get());
    }
  } catch (const Exception&) {
    picture->Assign(nullptr);
  }
}

// Writes the graphic in its own format without the eight-byte header, which LoadPictureFromValue
// accepts as well. A missing or empty picture gives no bytes, and GetEditValue turns that into
// Null.
void SavePictureToValue(TPicture* picture, AnsiString& bytes) {
  bytes.clear();
  if (!picture || !picture->GetGraphic() || picture->GetGraphic()->GetEmpty()) return;
  std::unique_ptr<TMemoryStream, orv::FreeDeleter> stream(new TMemoryStream);
  picture->GetGraphic()->SaveToStream(stream.get());
  bytes.assign(static_cast<const char*>(stream->GetMemory()), std::size_t(stream->GetSize()));
}

// Shrinks or enlarges width and height by one factor so that they fit in rect. The result stays at
// the top-left corner of rect; centring is the caller's job.
TRect FitRectProportionally(const TRect& rect, Integer width, Integer height) {
  // An area or picture without extent has no ratio. Returning rect as it is also keeps the
  // divisions below away from zero.
  if (rect.Right - rect.Left <= 0 || rect.Bottom - rect.Top <= 0 || width <= 0 || height <= 0) return rect;
  TRect r = rect;
  const Integer rw = rect.Right - rect.Left;
  const Integer rh = rect.Bottom - rect.Top;
  // When the area is relatively wider than the picture, its height is the limit, otherwise its
  // width. A 50 by 50 picture in a 200 by 100 area becomes 100 by 100; a 100 by 50 picture in a
  // 100 by 200 area becomes 100 by 50. The products are formed in 64 bits so that large sizes do
  // not overflow.
  if (double(rw) / double(rh) >= double(width) / double(height))
    r.Right = r.Left + Integer(Int64(rh) * width / height);
  else
    r.Bottom = r.Top + Integer(Int64(rw) * height / width);
  return r;
}

void LoadPictureFromFileChecked(TPicture* picture, const AnsiString& fileName) {
  // Everything is read into a temporary picture first. The caller's picture is assigned in the
  // last statement only, so a refused file leaves it as it was and raises no change event.
  std::unique_ptr<TPicture, orv::FreeDeleter> loaded(new TPicture);
  const auto refuse = [&fileName] {
    throw EInvalidGraphic(Format("The file %s holds no readable picture", {ExtractFileName(fileName)}));
  };
  try {
    loaded->LoadFromFile(fileName);
  } catch (const EInvalidGraphic&) {
    // These two kinds already tell the caller what went wrong and pass unchanged. Their handlers
    // must stand before the general one, because the first handler that matches is taken.
    throw;
  } catch (const EFOpenError&) {
    throw;
  } catch (const Exception&) {
    // Each picture class reports bad data in its own way (the PNG class through its drawing
    // library's error); the caller gets one kind of error for all of them.
    refuse();
  }
  TGraphic* graphic = loaded->GetGraphic();
  // A JPEG reader keeps going over a stream that is cut short or broken and fills the rest
  // grey; such a file is refused like any other that holds no whole picture.
  auto* jpeg = dynamic_cast<TJPEGImage*>(graphic);
  if (!graphic || graphic->GetEmpty() || (jpeg && !jpeg->IsIntact())) refuse();
  picture->Assign(loaded.get());
}

// Proportional alone only ever reduces. A 50 by 50 picture in a 100 by 100 area keeps its size,
// while a 200 by 50 one is wider than the area and gets fitted. An area with a height of 0 counts
// as too small for a picture that has any height.
Boolean UsesStretchedDrawing(TcxCustomImageProperties* properties, const TSize& pictureSize, const TSize& areaSize) {
  return properties->GetStretch() ||
         (properties->GetProportional() && (areaSize.cy < pictureSize.cy || areaSize.cx < pictureSize.cx));
}

// ==== Popup menu layout ========================================================================

TcxPopupMenuLayout::~TcxPopupMenuLayout() {
  // The layout owns its glyph, which exists only once it has been asked for or assigned.
  if (FCustomMenuItemGlyph) FCustomMenuItemGlyph->Free();
}

// Creates the bitmap on demand and so never returns null. Whether there is a glyph has to be
// tested with GetEmpty on the result.
TBitmap* TcxPopupMenuLayout::GetCustomMenuItemGlyph() {
  if (!FCustomMenuItemGlyph) FCustomMenuItemGlyph = new TBitmap;
  return FCustomMenuItemGlyph;
}

void TcxPopupMenuLayout::SetCustomMenuItemGlyph(TBitmap* value) {
  if (!value) {
    FreeAndNil(FCustomMenuItemGlyph);
    return;
  }
  // Assign takes over the contents, so the caller keeps its own bitmap object.
  GetCustomMenuItemGlyph()->Assign(value);
}

void TcxPopupMenuLayout::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxPopupMenuLayout*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  FMenuItems = s->FMenuItems;
  FCustomMenuItemCaption = s->FCustomMenuItemCaption;
  // Reads the source's field rather than its getter, which would create an empty bitmap in the
  // source. A null field removes the glyph here too.
  SetCustomMenuItemGlyph(s->FCustomMenuItemGlyph);
}

// ==== Properties ===============================================================================

TcxCustomImageProperties::TcxCustomImageProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner), FPopupMenuLayout(new TcxPopupMenuLayout(nullptr)) {
  // GraphicClassName is streamed only when the class differs from this default, so the constructor
  // has to set the same value that the published declaration compares with.
  FGraphicClass = GetDefaultGraphicClass();
}

TcxCustomImageProperties::~TcxCustomImageProperties() { FPopupMenuLayout->Free(); }

TcxCustomEditViewDataClass TcxCustomImageProperties::GetViewDataClass() { return TcxImageViewData::StaticClass(); }
TcxCustomEditViewInfoClass TcxCustomImageProperties::GetViewInfoClass() { return TcxImageViewInfo::StaticClass(); }
TcxCustomEditClass TcxCustomImageProperties::GetEditClass() { return TcxImage::StaticClass(); }

// A class fixed in the properties wins and the event is not asked. Otherwise the event may replace
// the proposal, which is the bitmap class for a paste and no class for loading. An empty result
// leaves the format to the data.
TGraphicClass TcxCustomImageProperties::ResolveGraphicClass(TObject* item, Integer recordIndex,
                                                            Boolean pastingFromClipboard) {
  if (FGraphicClass) return FGraphicClass;
  TGraphicClass result = pastingFromClipboard ? TGraphicClass(TBitmap::StaticClass()) : TGraphicClass();
  if (FOnGetGraphicClass) FOnGetGraphicClass(item, recordIndex, pastingFromClipboard, result);
  return result;
}

// A picture has no text of its own, so any value other than null shows the caption.
void TcxCustomImageProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  text = VarIsNull(value) ? AnsiString() : FCaption;
}

// Uses the validation step to let OnAssignPicture handlers fill the picture. The display value,
// the error text and the error flag are left as they came in.
void TcxCustomImageProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                 TcxCustomEdit* editor, Boolean& error) {
  auto* image = dynamic_cast<TcxCustomImage*>(editor);
  if (!image) return;
  // The lock is released on both ways out, in the catch block and after it. C++ has no finally
  // clause, so this shape recurs wherever state has to be restored in these methods.
  image->LockEditValueChanging(true);
  try {
    // The editor's own handler first, then its repository item's: the validation runs on the
    // item's properties when there is one, so the own ones are the editor's, not these.
    auto* own = dynamic_cast<TcxCustomImageProperties*>(editor->GetProperties());
    if (own && own->FOnAssignPicture) own->FOnAssignPicture(editor, image->GetPicture());
    if (TcxEditRepositoryItem* item = editor->GetRepositoryItem()) {
      auto* itemProperties = dynamic_cast<TcxCustomImageProperties*>(item->GetProperties());
      if (itemProperties && itemProperties != own && itemProperties->FOnAssignPicture)
        itemProperties->FOnAssignPicture(editor, image->GetPicture());
    }
    // Saved after the handlers have run, so what they did to the flags is kept. DoEditing is then
    // called with the editor marked unmodified, and the saved flags come back whether or not it
    // throws.
    editor->SaveModifiedFlags();
    try {
      editor->SetModified(false);
      editor->DoEditing();
    } catch (...) {
      editor->RestoreModifiedFlags();
      throw;
    }
    editor->RestoreModifiedFlags();
  } catch (...) {
    image->LockEditValueChanging(false);
    throw;
  }
  image->LockEditValueChanging(false);
}

void TcxCustomImageProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomImageProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // The setters below each report a change; the update bracket holds them together as one update.
  // EndUpdate has to run on the exception path too, or the properties would stay locked.
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetCaption(s->FCaption);
    SetCenter(s->FCenter);
    SetCustomFilter(s->FCustomFilter);
    SetGraphicClass(s->FGraphicClass);
    SetGraphicTransparency(s->FGraphicTransparency);
    SetPopupMenuLayout(s->FPopupMenuLayout);
    SetShowFocusRect(s->FShowFocusRect);
    SetProportional(s->FProportional);
    SetStretch(s->FStretch);
    // The handlers go straight into the fields and do not report a change of their own.
    FOnAssignPicture = s->FOnAssignPicture;
    FOnCustomClick = s->FOnCustomClick;
    FOnGetGraphicClass = s->FOnGetGraphicClass;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The generated setters ignore a value equal to the present one, so Changed is called for real
// changes only.
#define ORV_IMAGE_SETTER(Name, Type)                           \
  void TcxCustomImageProperties::Set##Name(Type value) {     \
    if (F##Name == value) return;                            \
    F##Name = value;                                         \
    Changed();                                               \
  }
ORV_IMAGE_SETTER(Center, Boolean)
ORV_IMAGE_SETTER(GraphicTransparency, TcxImageTransparency)
ORV_IMAGE_SETTER(Proportional, Boolean)
ORV_IMAGE_SETTER(ShowFocusRect, Boolean)
ORV_IMAGE_SETTER(Stretch, Boolean)
#undef ORV_IMAGE_SETTER

void TcxCustomImageProperties::SetCaption(const AnsiString& value) {
  if (FCaption == value) return;
  FCaption = value;
  Changed();
}

void TcxCustomImageProperties::SetGraphicClass(TGraphicClass value) {
  if (FGraphicClass == value) return;
  FGraphicClass = value;
  Changed();
}

AnsiString TcxCustomImageProperties::GetGraphicClassName() const {
  return FGraphicClass ? AnsiString(FGraphicClass->ClassName()) : AnsiString();
}

// An empty name removes the fixed class and leaves the choice to the event or the data. A name
// that is not among the known classes is ignored, and the present class stays.
void TcxCustomImageProperties::SetGraphicClassName(const AnsiString& value) {
  if (value.empty()) {
    SetGraphicClass(TGraphicClass());
    return;
  }
  if (TGraphicClass c = FindKnownGraphicClass(value)) SetGraphicClass(c);
}

void TcxCustomImageProperties::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // An extra flag in the stream records that no class is fixed. It is written only while the class
  // name is empty; reading it clears the class, which otherwise would keep the default from the
  // constructor.
  filer->DefineProperty("IsGraphicClassNameEmpty",
                        TReaderProc(this, &TcxCustomImageProperties::ReadIsGraphicClassNameEmpty),
                        TWriterProc(this, &TcxCustomImageProperties::WriteIsGraphicClassNameEmpty),
                        GetGraphicClassName().empty());
}

// Whatever the value read, the class is left to the data.
void TcxCustomImageProperties::ReadIsGraphicClassNameEmpty(TReader* reader) {
  // The value is not used but has to be consumed, so that the reader stands at the next property.
  reader->ReadBoolean();
  SetGraphicClass(TGraphicClass());
}

void TcxCustomImageProperties::WriteIsGraphicClassNameEmpty(TWriter* writer) { writer->WriteBoolean(true); }

// ==== View info ================================================================================

TcxImageViewInfo::~TcxImageViewInfo() {
  // The buffer is always the view info's own. The picture is freed only when SetViewInfoValue
  // created it; otherwise it is borrowed from the editor, which frees it itself.
  if (BufferBitmap) BufferBitmap->Free();
  if (OwnsPicture && Picture) Picture->Free();
}

// The caption that stands in for a missing picture is drawn in the view's text colour. The picture
// itself does not use that colour, so with a picture, or with no caption, there is nothing to
// repaint.
Boolean TcxImageViewInfo::NeedsRepaintOnStateChange() {
  const Boolean noPicture = !Picture || !Picture->GetGraphic() || Picture->GetGraphic()->GetEmpty();
  return noPicture && !Caption.empty();
}

// Finds the size first and the position second, and needs a picture that is not null. In a 100 by
// 80 client area with proportional fitting and centring, a 200 by 100 picture is reduced to 100 by
// 50 and then moved down by (80 - 50) / 2 = 15.
TRect TcxImageViewInfo::GetPictureRect() {
  const TRect cr = ClientRect;
  const TSize picture{Picture->GetWidth(), Picture->GetHeight()};
  const TSize area{cr.Right - cr.Left, cr.Bottom - cr.Top};
  TRect pr;
  if (UsesStretchedDrawing(AsImageProperties(Properties), picture, area)) {
    pr = Proportional ? FitRectProportionally(cr, picture.cx, picture.cy) : cr;
  } else {
    pr = TRect{cr.Left, cr.Top, cr.Left + picture.cx, cr.Top + picture.cy};
  }
  if (Center) {
    // The shift may be negative. A picture 120 wide in a client area 100 wide moves by -10 and is
    // cut equally on both sides.
    const Integer dx = ((cr.Right - cr.Left) - (pr.Right - pr.Left)) / 2;
    const Integer dy = ((cr.Bottom - cr.Top) - (pr.Bottom - pr.Top)) / 2;
    pr = TRect{pr.Left + dx, pr.Top + dy, pr.Right + dx, pr.Bottom + dy};
  } else {
    // Scrolling moves the picture against the offset: at a horizontal offset of 8 its left edge
    // lies 8 pixels left of the client area.
    pr = TRect{pr.Left - ScrollOffset.X, pr.Top - ScrollOffset.Y, pr.Right - ScrollOffset.X,
               pr.Bottom - ScrollOffset.Y};
  }
  return pr;
}

// Paints from the outside in: the backdrop of a transparent editor, then border and buttons, then
// the picture, and last the margins around it. Without a picture the base class paints and the
// caption is put on top.
void TcxImageViewInfo::DoPaint(TcxCanvas* canvas) {
  const TRect cr = ClientRect;
  const Boolean noPicture = !Picture || !Picture->GetGraphic() || Picture->GetGraphic()->GetEmpty();
  // A transparent editor shows what lies behind it around the picture and through the
  // picture's transparent parts, which nothing below fills.
  if (IsTransparentView && !InplaceView && Edit) {
    canvas->PushClipRegion();
    try {
      canvas->IntersectClip(Bounds);
      DrawTransparentBackground(Edit, canvas, Bounds);
    } catch (...) {
      canvas->PopClipRegion();
      throw;
    }
    canvas->PopClipRegion();
  }
  if (noPicture) {
    inherited::DoPaint(canvas);
    if (!Caption.empty()) {
      canvas->SetBrushClear(true);
      if (TextFont) canvas->SetFont(TextFont);
      canvas->SetFontColor(DefaultTextColor);
      canvas->DrawTextInRect(Caption, cr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      canvas->SetBrushClear(false);
    }
    if (ShowFocusRect) {
      // With a clear brush Rectangle draws its outline only and leaves the caption visible.
      canvas->SetBrushClear(true);
      canvas->GetCanvas()->Rectangle(cr);
      canvas->SetBrushClear(false);
    }
    return;
  }
  const TRect pr = GetPictureRect();
  canvas->PushClipRegion();
  try {
    // The client area is cut out of the clip, so this pass paints only what surrounds it. The
    // picture area is not filled first and then painted over.
    canvas->ExcludeFromClip(cr);
    DrawEditBackgroundAndButtons(canvas, this, false, 0);
  } catch (...) {
    canvas->PopClipRegion();
    throw;
  }
  canvas->PopClipRegion();
  canvas->PushClipRegion();
  try {
    if (ShowFocusRect) {
      canvas->SetBrushClear(true);
      canvas->GetCanvas()->Rectangle(cr);
      canvas->SetBrushClear(false);
      // One pixel is taken off each side so that the picture does not cover the focus frame just
      // drawn.
      canvas->IntersectClip(TRect{cr.Left + 1, cr.Top + 1, cr.Right - 1, cr.Bottom - 1});
    } else {
      canvas->IntersectClip(cr);
    }
    TGraphic* graphic = Picture->GetGraphic();
    if (IsTransparentView || !graphic->GetTransparent()) {
      canvas->GetCanvas()->StretchDraw(pr, graphic);
    } else {
      // An opaque view of a transparent graphic: composed on the background first.
      if (!BufferBitmap) BufferBitmap = new TBitmap;
      // The bitmap is kept between paints and still holds the last picture, so it is resized and
      // filled anew each time. Its coordinates start at 0,0, which is why only the width and
      // height of pr are used in it.
      BufferBitmap->SetSize(pr.Right - pr.Left, pr.Bottom - pr.Top);
      BufferBitmap->GetCanvas()->GetBrush()->SetColor(BackgroundColor);
      BufferBitmap->GetCanvas()->FillRect(TRect{0, 0, pr.Right - pr.Left, pr.Bottom - pr.Top});
      BufferBitmap->GetCanvas()->StretchDraw(TRect{0, 0, pr.Right - pr.Left, pr.Bottom - pr.Top}, graphic);
      canvas->GetCanvas()->Draw(pr.Left, pr.Top, BufferBitmap);
    }
    TRect common{};
    // The client area is covered when its intersection with the picture is the whole of it. A
    // picture from 10 to 90 in a client area from 0 to 100 leaves margins that need the background
    // colour; a transparent view keeps the backdrop painted at the start.
    const Boolean coversClient = IntersectRects(common, pr, cr) && common == cr;
    if (!IsTransparentView && !coversClient) {
      canvas->PushClipRegion();
      canvas->ExcludeFromClip(pr);
      canvas->FillRect(cr, BackgroundColor);
      canvas->PopClipRegion();
    }
  } catch (...) {
    canvas->PopClipRegion();
    throw;
  }
  canvas->PopClipRegion();
}

// ==== View data ================================================================================

void TcxImageViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                         TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                         const TPoint& mousePos) {
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  // With empty bounds the image settings in the view info keep their former values.
  if (bounds.Right <= bounds.Left || bounds.Bottom <= bounds.Top) return;
  auto* vi = static_cast<TcxImageViewInfo*>(viewInfo);
  auto* p = AsImageProperties(Properties);
  vi->Caption = p->GetCaption();
  vi->Center = p->GetCenter();
  vi->Stretch = p->GetStretch();
  vi->Proportional = p->GetProportional();
  // The frame is for a focused stand-alone editor; an in-place one does not get it.
  vi->ShowFocusRect = p->GetShowFocusRect() && vi->IsFocused && !IsInplace;
  // Centred and stretched pictures are not scrolled. InitScrollBarsParameters gives these modes an
  // empty range to match.
  if (vi->Center || vi->Stretch) vi->ScrollOffset = TPoint{0, 0};
}

void TcxImageViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value, TcxCustomEditViewInfo* viewInfo) {
  auto* vi = static_cast<TcxImageViewInfo*>(viewInfo);
  // A picture may come as an array of bytes, which has no string form.
  const Boolean empty = VarIsArray(value) ? PictureValueBytes(value).empty() : VarToStr(value).empty();
  if (empty) {
    // The picture object stays and is only emptied, so that a later value can reuse it.
    if (vi->Picture) vi->Picture->Assign(nullptr);
    return;
  }
  // A view info without a picture gets one of its own, and the flag makes its destructor free it.
  // The editor's own view info already shares the editor's picture, and the flag then stays as it
  // is.
  if (!vi->Picture) {
    vi->Picture = new TPicture;
    vi->OwnsPicture = true;
  }
  auto* p = AsImageProperties(Properties);
  // HostItem2 carries the record index in the pointer value itself. It is converted back to a
  // number and must not be dereferenced.
  LoadPictureFromValue(vi->Picture, p->ResolveGraphicClass(HostItem1, Integer(reinterpret_cast<NativeInt>(HostItem2)), false),
                       value);
  // With gtDefault the graphic keeps the transparency it was loaded with. An empty picture has no
  // graphic to set.
  if (p->GetGraphicTransparency() != gtDefault && vi->Picture->GetGraphic())
    vi->Picture->GetGraphic()->SetTransparent(p->GetGraphicTransparency() == gtTransparent);
}

// Has three sources: a stand-alone editor gives its picture's natural size, an in-place view with
// a live editor gives that editor's size without borders, and a cell without an editor is measured
// from the value.
TSize TcxImageViewData::GetContentSize(TcxCanvas* canvas, const Variant& value,
                                       const TcxEditSizeProperties& sizeLimits) {
  auto* p = AsImageProperties(Properties);
  if (!IsInplace) {
    auto* image = dynamic_cast<TcxCustomImage*>(Edit);
    if (!image) return TSize{0, 0};
    return TSize{image->GetPicture()->GetWidth(), image->GetPicture()->GetHeight()};
  }
  if (Edit) {
    const TRect extent = GetBorderExtent();
    return TSize{Edit->GetWidth() - (extent.Left + extent.Right), Edit->GetHeight() - (extent.Top + extent.Bottom)};
  }
  // An empty cell has no width and the configured height. If there is a caption, its text size
  // replaces both.
  TSize size{0, p->GetEmptyValueHeight()};
  if (!IsPictureValue(value)) {
    if (!p->GetCaption().empty()) {
      canvas->SetFont(Style->GetVisibleFont());
      size = canvas->GetTextSize(p->GetCaption());
    }
    return size;
  }
  // The value is decoded into a temporary picture just to learn its size, so each call costs a
  // full load.
  std::unique_ptr<TPicture, orv::FreeDeleter> picture(new TPicture);
  LoadPictureFromValue(picture.get(), p->ResolveGraphicClass(HostItem1, Integer(reinterpret_cast<NativeInt>(HostItem2)), false),
                       value);
  const Integer pw = picture->GetWidth();
  const Integer ph = picture->GetHeight();
  size = TSize{pw, ph};
  // The limits are the area: a host that fixes only the width (a row fitting its cells) gets the
  // picture's height at that width.
  if (UsesStretchedDrawing(p, size, TSize{sizeLimits.Width, sizeLimits.Height})) {
    // The width limit takes precedence. A 200 by 100 picture with limits of 80 wide and 0 high
    // becomes 80 by 40; with limits of 0 wide and 50 high it becomes 100 by 50.
    if (sizeLimits.Width > 0 && pw > 0)
      size = TSize{sizeLimits.Width, Integer(std::nearbyint(double(sizeLimits.Width) * ph / pw))};
    else if (sizeLimits.Height >= 1 && ph > 0)
      size = TSize{Integer(std::nearbyint(double(sizeLimits.Height) * pw / ph)), sizeLimits.Height};
  }
  return size;
}

// ==== The editor ===============================================================================

TcxCustomEditPropertiesClass TcxCustomImage::GetPropertiesClass() { return TcxCustomImageProperties::StaticClass(); }
TcxCustomEditPropertiesClass TcxImage::GetPropertiesClass() { return TcxImageProperties::StaticClass(); }

void TcxCustomImage::Initialize() {
  inherited::Initialize();
  SetAutoSize(false);
  SetWidth(140);
  SetHeight(100);
  // Windows returns the same number for a name however often it is registered. Registered formats
  // lie between 0xC000 and 0xFFFF, so the cast to 16 bits loses nothing.
  FPictureClipboardFormat = Word(RegisterClipboardFormat("Picture"));
  if (!FPicture) {
    FPicture = new TPicture;
    FPicture->SetOnChange(TNotifyEvent(this, &TcxCustomImage::HandlePictureChange));
  }
  // The view info borrows the picture and OwnsPicture is not set, so painting always sees the
  // editor's current picture and the editor remains its owner.
  if (auto* vi = dynamic_cast<TcxImageViewInfo*>(GetEditViewInfo())) vi->Picture = FPicture;
}

void TcxCustomImage::BeforeDestruction() {
  // The handler is detached first, so that changes to the picture during teardown no longer reach
  // the editor. Then the borrowed pointer is taken out of the view info, because the destructor
  // below frees the picture.
  if (FPicture) FPicture->SetOnChange(TNotifyEvent());
  if (auto* vi = dynamic_cast<TcxImageViewInfo*>(GetEditViewInfo()); vi && !vi->OwnsPicture) vi->Picture = nullptr;
  inherited::BeforeDestruction();
}

TcxCustomImage::~TcxCustomImage() {
  // The menu goes before the image list it may be using. The shared list from GetMenuImages does
  // not belong to the editor and is not freed here.
  if (FContextMenu) FContextMenu->Free();
  if (FMenuImages) FMenuImages->Free();
  if (FPicture) FPicture->Free();
}

TPicture* TcxCustomImage::GetPicture() {
  // Initialize creates the picture, so the getter makes sure of it before handing out the field.
  EnsureInitialized();
  return FPicture;
}

void TcxCustomImage::SetTransparentImage(Boolean value) {
  if (FTransparent == value) return;
  FTransparent = value;
  if (GetEditViewInfo()) GetEditViewInfo()->IsTransparentView = value;
  Invalidate();
}

// The bytes are produced from the picture on each call; nothing is cached. No picture and an empty
// picture both read as Null.
void TcxCustomImage::GetEditValue(Variant& value) {
  AnsiString bytes;
  SavePictureToValue(GetPicture(), bytes);
  value = bytes.empty() ? Null() : Variant(bytes);
}

void TcxCustomImage::AssignEditValue(const Variant& value, Boolean isUserAction) {
  // While the flag is set HandlePictureChange neither marks the editor modified nor reports a
  // change, so a value set by code does not look like an edit. The flag is cleared on the
  // exception path as well, or later edits would go unreported.
  FAssigningValue = true;
  try {
    if (IsPictureValue(value))
      LoadPictureFromValue(GetPicture(), ResolveGraphicClass(false), value);
    else
      GetPicture()->Assign(nullptr);
  } catch (...) {
    SetModified(false);
    FAssigningValue = false;
    throw;
  }
  SetModified(false);
  FAssigningValue = false;
}

Boolean TcxCustomImage::CanAutoSize() {
  // Without a picture there is no size to adapt to, so the control keeps the one it has.
  return inherited::CanAutoSize() && GetPicture()->GetGraphic() && !GetPicture()->GetGraphic()->GetEmpty();
}

// Plain Insert and Delete go to the owner. Insert with Shift or Ctrl and Delete with Shift stay
// here, since KeyDown uses them to paste, copy and cut.
Boolean TcxCustomImage::IsKeyPassedToOwner(Word key, TShiftState shift) {
  if (key == VK_INSERT) return !shift.Contains(ssShift) && !shift.Contains(ssCtrl);
  if (key == VK_DELETE) return !shift.Contains(ssShift);
  return inherited::IsKeyPassedToOwner(key, shift);
}

void TcxCustomImage::HandlePropertiesChange(TObject* sender) {
  if (IsInnerEditPending()) return;
  // Runs the picture handler without a new picture, so that changed transparency settings reach
  // the graphic and scrolling starts again from the corner.
  if (FPicture) HandlePictureChange(nullptr);
  UpdateScrollBars();
  inherited::HandlePropertiesChange(sender);
}

// ---- Scrolling (stand-alone) -------------------------------------------------------------------

namespace {

constexpr Integer kImageScrollStep = 8;

}  // namespace

void TcxCustomImage::InitScrollBarsParameters() {
  if (IsInplace() || !FPicture) return;
  TGraphic* graphic = FPicture->GetGraphic();
  TcxCustomImageProperties* p = ImageProperties();
  const TRect client = GetClientBounds();
  if (GetAutoSize() || client.Right <= client.Left || client.Bottom <= client.Top || !graphic ||
      graphic->GetEmpty() || p->GetCenter() || p->GetStretch()) {
    // A range from 0 to -1 with a page of 0 is empty and leaves nothing to scroll. It applies when
    // there is no picture or no client area, and when the picture is centred, stretched or sets
    // the control's size.
    SetScrollBarParams(sbHorizontal, 0, -1, kImageScrollStep, 0, 0, true, true);
    SetScrollBarParams(sbVertical, 0, -1, kImageScrollStep, 0, 0, true, true);
    return;
  }
  // The range counts pixels and ends at size - 1, and the page is the visible part. A picture 300
  // wide in a client area 140 wide gives 0 to 299 with a page of 140, so the last useful position
  // is 160, the limit that Scroll applies.
  SetScrollBarParams(sbHorizontal, 0, graphic->GetWidth() - 1, kImageScrollStep, client.Right - client.Left,
                     FScrollOffset.X, true, true);
  SetScrollBarParams(sbVertical, 0, graphic->GetHeight() - 1, kImageScrollStep, client.Bottom - client.Top,
                     FScrollOffset.Y, true, true);
}

void TcxCustomImage::Scroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  TcxControlScrollBar* bar = kind == sbHorizontal ? GetHScrollBar() : GetVScrollBar();
  TGraphic* graphic = FPicture ? FPicture->GetGraphic() : nullptr;
  if (!bar || !graphic) return;
  // Line steps start from the bar's current position. For other codes the position passed in is
  // used.
  if (code == scLineUp) position = bar->GetData().Position - kImageScrollStep;
  if (code == scLineDown) position = bar->GetData().Position + kImageScrollStep;
  const Integer size = kind == sbHorizontal ? graphic->GetWidth() : graphic->GetHeight();
  // The upper limit is applied first and zero last, because size - PageSize is negative for a
  // picture smaller than the page. With size 300 and page 140, a step from 156 to 164 stops at
  // 160. The caller gets the corrected position back through the reference.
  position = std::max(0, std::min(position, size - bar->GetData().PageSize));
  bar->GetData().Position = position;
  bar->ApplyParameters();
  UpdateScrollPositions();
}

void TcxCustomImage::UpdateScrollBars() {
  if (IsInplace()) return;
  if (!GetHScrollBar()) UpdateScrollBarsPresence();
  // Names TcxControl to call its version directly. The positions are read afterwards, because they
  // depend on which bars are now visible.
  TcxControl::UpdateScrollBars();
  UpdateScrollPositions();
}

void TcxCustomImage::UpdateScrollPositions() {
  if (!HandleAllocated()) return;
  TcxControlScrollBar* h = GetHScrollBar();
  TcxControlScrollBar* v = GetVScrollBar();
  // A missing or hidden bar counts as position 0, so a picture that fits again returns to the
  // corner. The view info gets its own copy, which GetPictureRect uses.
  FScrollOffset = TPoint{h && h->GetVisible() ? h->GetData().Position : 0, v && v->GetVisible() ? v->GetData().Position : 0};
  if (auto* vi = dynamic_cast<TcxImageViewInfo*>(GetEditViewInfo())) vi->ScrollOffset = FScrollOffset;
  Invalidate();
}

void TcxCustomImage::ResetScrollPositions() {
  for (TcxControlScrollBar* bar : {GetHScrollBar(), GetVScrollBar()})
    if (bar) {
      bar->GetData().Position = 0;
      bar->ApplyParameters();
    }
  // Cleared here as well, because UpdateScrollPositions returns early while there is no window
  // handle.
  FScrollOffset = TPoint{0, 0};
  UpdateScrollPositions();
}

// An open file dialog takes the keyboard focus away from the editor. Until it closes the editor
// still reports itself as focused.
bool TcxCustomImage::Focused() { return FDialogOpen || inherited::Focused(); }

// Called by the picture's change event, and directly with a null sender when properties change. It
// applies the transparency setting, resets scrolling, reports the change, posts at once if
// configured to, and finally updates the scroll bars.
void TcxCustomImage::HandlePictureChange(TObject* sender) {
  orv::TEditChangeEventsLock changeLock(this);
  TGraphic* graphic = FPicture->GetGraphic();
  auto* p = ImageProperties();
  if (p->GetGraphicTransparency() != gtDefault && graphic && !graphic->GetEmpty()) {
    // Setting the transparency may itself raise the change event and lead back here. The handler
    // is therefore taken off and put back on both ways out.
    const TNotifyEvent saved = FPicture->GetOnChange();
    FPicture->SetOnChange(TNotifyEvent());
    try {
      graphic->SetTransparent(p->GetGraphicTransparency() == gtTransparent);
    } catch (...) {
      FPicture->SetOnChange(saved);
      throw;
    }
    FPicture->SetOnChange(saved);
  }
  if (!GetComponentState().Contains(csLoading)) {
    // A new picture, or new properties, show the picture from its top-left corner.
    ResetScrollPositions();
    AlignInnerControl();
  }
  if (!FAssigningValue) {
    // Only changes made inside a menu or keyboard command count as the user's and mark the editor
    // modified. DoChange below runs for changes by code too, except while a value is being
    // assigned.
    if (GetUserChangeInProgress()) SetModifiedAfterEnter(true);
    DoChange();
    Invalidate();
  }
  // The order matters: validation runs only when immediate posting is on and a post is possible,
  // and only a valid value is posted.
  if (p->GetImmediatePost() && CanPostEditValue() && ValidateEditValue(true)) PostEditValue(false);
  UpdateScrollBars();
  changeLock.Unlock();
}

// In place, the properties decide and their event receives the item and the record. Stand-alone, a
// class fixed in the properties comes first, and then the editor's own event is asked.
TGraphicClass TcxCustomImage::ResolveGraphicClass(Boolean pastingFromClipboard) {
  if (IsInplace()) return ImageProperties()->ResolveGraphicClass(GetInplaceItem(), GetInplaceRecordIndex(), pastingFromClipboard);
  if (TGraphicClass c = ImageProperties()->GetGraphicClass()) return c;
  TGraphicClass result = pastingFromClipboard ? TGraphicClass(TBitmap::StaticClass()) : TGraphicClass();
  if (FOnGetGraphicClass) FOnGetGraphicClass(this, pastingFromClipboard, result);
  return result;
}

// Follows what PasteFromClipboard can make of the contents. Bitmap and JPEG both start from a
// bitmap, icons cannot be pasted, and with no fixed class a device-independent bitmap is enough.
// Other classes also accept the registered picture format.
Boolean TcxCustomImage::ClipboardHasPicture() {
  const TGraphicClass c = ImageProperties()->GetGraphicClass();
  if (c == TGraphicClass(TBitmap::StaticClass()) || c == TGraphicClass(TJPEGImage::StaticClass()))
    return Clipboard()->HasFormat(CF_BITMAP);
  if (c == TGraphicClass(TIcon::StaticClass())) return false;
  if (!c) return Clipboard()->HasFormat(CF_BITMAP) || Clipboard()->HasFormat(CF_DIB);
  return Clipboard()->HasFormat(FPictureClipboardFormat) || Clipboard()->HasFormat(CF_BITMAP);
}

void TcxCustomImage::FireCustomClick() {
  // The reference may bind to a temporary event, whose life then lasts for the whole if statement.
  // A repository item's handler is called as well, after this one.
  if (const TNotifyEvent& e = GetProperties() ? static_cast<TcxCustomImageProperties*>(GetProperties())->GetOnCustomClick()
                                               : TNotifyEvent();
      e)
    e(this);
  if (TcxEditRepositoryItem* item = GetRepositoryItem())
    if (auto* p = dynamic_cast<TcxCustomImageProperties*>(item->GetProperties()); p && p->GetOnCustomClick())
      p->GetOnCustomClick()(this);
}

void TcxCustomImage::CopyToClipboard() {
  // Without a graphic the clipboard keeps its present contents.
  if (GetPicture()->GetGraphic()) Clipboard()->Assign(GetPicture());
}

void TcxCustomImage::CutToClipboard() {
  // Copying comes first because deleting drops the graphic. If DoEditing refuses the change, the
  // picture stays and the cut amounts to a copy.
  CopyToClipboard();
  DeletePicture();
}

void TcxCustomImage::DeletePicture() {
  // DoEditing asks whether the value may change. Removing the graphic then reaches
  // HandlePictureChange through the picture's change event.
  if (DoEditing()) GetPicture()->SetGraphic(nullptr);
}

void TcxCustomImage::PasteFromClipboard() {
  if (!ClipboardHasPicture() || !DoEditing()) return;
  // Without a plain bitmap on the clipboard, the picture itself picks a format it can read.
  if (!Clipboard()->HasFormat(CF_BITMAP)) {
    GetPicture()->Assign(Clipboard());
    return;
  }
  // The clipboard offers a bitmap, so a JPEG is made by way of one, and Compress produces its data
  // before the picture takes it. For any other class the picture ends up as a bitmap.
  if (ResolveGraphicClass(true) == TGraphicClass(TJPEGImage::StaticClass())) {
    std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
    bitmap->Assign(Clipboard());
    std::unique_ptr<TJPEGImage, orv::FreeDeleter> jpeg(new TJPEGImage);
    jpeg->Assign(bitmap.get());
    jpeg->Compress();
    GetPicture()->SetGraphic(jpeg.get());
  } else {
    GetPicture()->GetBitmap()->Assign(Clipboard());
  }
}

void TcxCustomImage::LoadPictureFromFile() {
  if (!CanModify()) return;
  std::unique_ptr<TOpenDialog, orv::FreeDeleter> dialog(new TOpenDialog(nullptr));
  const TGraphicClass c = ImageProperties()->GetGraphicClass();
  // A custom filter takes precedence. Otherwise the filter covers the fixed class or, if there is
  // none, graphics in general.
  dialog->SetFilter(!ImageProperties()->GetCustomFilter().empty()
                        ? ImageProperties()->GetCustomFilter()
                        : GraphicFilter(c ? c : TGraphicClass(TGraphic::StaticClass())));
  FDialogOpen = true;
  bool confirmed = false;
  try {
    confirmed = dialog->Execute();
  } catch (...) {
    FDialogOpen = false;
    throw;
  }
  FDialogOpen = false;
  // DoEditing is asked only after a file was chosen, so cancelling the dialog does not start an
  // edit. The close-up event receives 4 after a load and 3 after a cancel or a refused edit; if
  // loading throws, it is not raised.
  if (confirmed && DoEditing()) {
    LoadPictureFromFileChecked(GetPicture(), dialog->GetFileName());
    FireOnCloseUp(4);
  } else {
    FireOnCloseUp(3);
  }
  if (Application) Application->ProcessMessages();
}

void TcxCustomImage::SavePictureToFile() {
  TGraphic* graphic = GetPicture()->GetGraphic();
  if (!graphic) return;
  std::unique_ptr<TSaveDialog, orv::FreeDeleter> dialog(new TSaveDialog(nullptr));
  // Filter and extension follow the class of the graphic actually held, not the class set in the
  // properties. Saving changes nothing, so neither CanModify nor DoEditing is asked.
  const TGraphicClass c(graphic->ClassType());
  dialog->SetFilter(!ImageProperties()->GetCustomFilter().empty() ? ImageProperties()->GetCustomFilter()
                                                                   : GraphicFilter(c));
  dialog->SetDefaultExt(GraphicExtension(c));
  FDialogOpen = true;
  bool confirmed = false;
  try {
    confirmed = dialog->Execute();
  } catch (...) {
    FDialogOpen = false;
    throw;
  }
  FDialogOpen = false;
  if (confirmed) GetPicture()->SaveToFile(dialog->GetFileName());
  if (Application) Application->ProcessMessages();
}

void TcxCustomImage::ExecuteMenuItem(Integer tag) {
  // HandlePictureChange reads this flag to mark the editor modified, so it has to cover the whole
  // command and be cleared even when the command throws.
  SetUserChangeInProgress(true);
  try {
    switch (tag) {
      case 0: CutToClipboard(); break;
      case 1: CopyToClipboard(); break;
      case 2: PasteFromClipboard(); break;
      case 3: DeletePicture(); break;
      case 4: LoadPictureFromFile(); break;
      case 5: SavePictureToFile(); break;
      case 6: FireCustomClick(); break;
      default: break;
    }
  } catch (...) {
    SetUserChangeInProgress(false);
    throw;
  }
  SetUserChangeInProgress(false);
}

void TcxCustomImage::MenuItemClick(TObject* sender) {
  ExecuteMenuItem(Integer(static_cast<TComponent*>(sender)->GetTag()));
}

TPopupMenu* TcxCustomImage::GetContextMenu() {
  if (FContextMenu) return FContextMenu;
  FContextMenu = new TPopupMenu(nullptr);
  FContextMenu->SetImages(GetMenuImages());
  // Tags and positions part after the first separator: load has tag 4 but position 5, save 5 and
  // 6, custom 6 and 8. PrepareContextMenu addresses the items by position, so both have to be
  // changed together.
  const Integer tags[] = {0, 1, 2, 3, -1, 4, 5, -1, 6};
  for (Integer tag : tags) {
    auto* item = new TMenuItem(FContextMenu);
    item->SetTag(tag);
    if (tag == -1) {
      item->SetCaption("-");
    } else {
      // The shared list has pictures for tags 0 to 5 only. The custom command gets its picture, if
      // any, in PrepareContextMenu.
      if (tag < 6) item->SetImageIndex(tag);
      item->SetOnClick(TNotifyEvent(this, &TcxCustomImage::MenuItemClick));
    }
    FContextMenu->GetItems()->Add(item);
  }
  return FContextMenu;
}

// Brings the menu, which is built once, up to date before it is shown: captions, visibility,
// enabled state and pictures all depend on current settings and on the clipboard.
void TcxCustomImage::PrepareContextMenu() {
  TMenuItem* items = GetContextMenu()->GetItems();
  auto* p = ImageProperties();
  const TcxPopupMenuItems menuItems = p->GetPopupMenuLayout()->GetMenuItems();
  const TResStringRec* captions[] = {&cxSMenuItemCaptionCut,    &cxSMenuItemCaptionCopy, &cxSMenuItemCaptionPaste,
                                     &cxSMenuItemCaptionDelete, &cxSMenuItemCaptionLoad, &cxSMenuItemCaptionSave};
  const Boolean m = CanModify();
  const Boolean e = !GetPicture()->GetGraphic() || GetPicture()->GetGraphic()->GetEmpty();
  const Boolean i = p->GetGraphicClass() == TGraphicClass(TIcon::StaticClass());
  // Same order as the captions. Cut and copy are off for the icon class; cut, paste, delete and
  // load need an editor that can be modified, while copy and save only need a picture.
  const Boolean enabled[] = {m && !e && !i, !e && !i, m && ClipboardHasPicture(), m && !e, m, !e};
  // Menu positions of the six commands; 4 is skipped because it holds a separator.
  const Integer index[] = {0, 1, 2, 3, 5, 6};
  for (Integer k = 0; k < 6; ++k) {
    TMenuItem* item = items->GetItem(index[k]);
    item->SetCaption(GetLocalizedResourceString(captions[k]));
    // The loop counter is used as the enumerator, so the enumeration has to keep the order cut,
    // copy, paste, delete, load, save.
    item->SetVisible(menuItems.Contains(TcxPopupMenuItem(k)));
    item->SetEnabled(enabled[k]);
  }
  // Each separator is shown only when something from the group below it is.
  items->GetItem(4)->SetVisible(menuItems.Contains(pmiLoad) || menuItems.Contains(pmiSave));
  items->GetItem(7)->SetVisible(menuItems.Contains(pmiCustom));
  TMenuItem* custom = items->GetItem(8);
  custom->SetVisible(menuItems.Contains(pmiCustom));
  custom->SetCaption(p->GetPopupMenuLayout()->GetCustomMenuItemCaption());
  custom->SetEnabled(true);
  // The custom item shows its glyph, made transparent (its bottom-left pixel's colour), after
  // the commands' pictures in a list of the editor's own: the cells take the larger of the two
  // sizes, each picture centred in its cell.
  TBitmap* glyph = p->GetPopupMenuLayout()->GetCustomMenuItemGlyph();
  if (glyph->GetEmpty()) {
    // An earlier popup may have switched the menu to the editor's own list, so the shared one is
    // set again.
    GetContextMenu()->SetImages(GetMenuImages());
    custom->SetImageIndex(-1);
    return;
  }
  TCustomImageList* shared = GetMenuImages();
  // A 24 by 20 glyph makes all cells 24 by 20, and the shared 16 by 16 pictures are then drawn at
  // 4, 2.
  const Integer w = std::max(glyph->GetWidth(), shared->GetWidth());
  const Integer h = std::max(glyph->GetHeight(), shared->GetHeight());
  if (!FMenuImages) FMenuImages = new TImageList(nullptr);
  FMenuImages->BeginUpdate();
  try {
    // The list is rebuilt for each popup, since the glyph may have changed in size or content. The
    // shared pictures go in first, so their indexes still equal the command tags.
    FMenuImages->Clear();
    FMenuImages->SetSize(w, h);
    std::unique_ptr<TBitmap, orv::FreeDeleter> cell(new TBitmap);
    cell->SetSize(w, h);
    for (Integer tag = 0; tag < shared->GetCount(); ++tag) {
      cell->GetCanvas()->GetBrush()->SetColor(kMenuGlyphGround);
      cell->GetCanvas()->FillRect(TRect{0, 0, w, h});
      shared->Draw(cell->GetCanvas(), (w - shared->GetWidth()) / 2, (h - shared->GetHeight()) / 2, tag);
      FMenuImages->AddMasked(cell.get(), kMenuGlyphGround);
    }
    // Keeps the red, green and blue bytes and drops whatever the top byte carries. The cell is
    // filled with this colour, so the margin around a small glyph becomes transparent too.
    const TColor transparent = TColor(glyph->GetTransparentColor() & 0xFFFFFF);
    cell->GetCanvas()->GetBrush()->SetColor(transparent);
    cell->GetCanvas()->FillRect(TRect{0, 0, w, h});
    cell->GetCanvas()->Draw((w - glyph->GetWidth()) / 2, (h - glyph->GetHeight()) / 2, glyph);
    FMenuImages->AddMasked(cell.get(), transparent);
  } catch (...) {
    FMenuImages->EndUpdate();
    throw;
  }
  FMenuImages->EndUpdate();
  GetContextMenu()->SetImages(FMenuImages);
  // The glyph was added last, so its index equals the number of shared pictures, which is 6.
  custom->SetImageIndex(shared->GetCount());
}

void TcxCustomImage::DoContextPopup(TPoint mousePos, bool& handled) {
  // A popup menu assigned to the editor, or a layout without any items, leaves the request to the
  // base class.
  if (GetPopupMenuComponent() || ImageProperties()->GetPopupMenuLayout()->GetMenuItems().Empty()) {
    inherited::DoContextPopup(mousePos, handled);
    return;
  }
  handled = true;
  // Windows reports -1, -1 when the menu is called from the keyboard. The menu then opens near the
  // editor's top-left corner.
  if (mousePos.X == -1 && mousePos.Y == -1) mousePos = TPoint{10, 10};
  PrepareContextMenu();
  const TPoint screen = ClientToScreen(mousePos);
  GetContextMenu()->Popup(screen.X, screen.Y);
}

void TcxCustomImage::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  SetUserChangeInProgress(true);
  try {
    // The key is read after the inherited call, which gets it by reference and may change it.
    // Shift is tested first, so Insert with both Shift and Ctrl pastes.
    if (key == VK_INSERT && shift.Contains(ssShift)) PasteFromClipboard();
    else if (key == VK_INSERT && shift.Contains(ssCtrl) && !shift.Contains(ssShift)) CopyToClipboard();
    else if (key == VK_DELETE && shift.Contains(ssShift)) CutToClipboard();
  } catch (...) {
    SetUserChangeInProgress(false);
    throw;
  }
  SetUserChangeInProgress(false);
}

void TcxCustomImage::KeyPress(char& key) {
  inherited::KeyPress(key);
  SetUserChangeInProgress(true);
  try {
    // Control characters carry the letter's place in the alphabet: Ctrl+C is 3, Ctrl+V is 22 and
    // Ctrl+X is 24.
    if (key == 3) CopyToClipboard();
    else if (key == 22) PasteFromClipboard();
    else if (key == 24) CutToClipboard();
  } catch (...) {
    SetUserChangeInProgress(false);
    throw;
  }
  SetUserChangeInProgress(false);
}

// ==== Published ================================================================================

const orv::EnumNames<TcxImageTransparency> kImageTransparencyNames("TcxImageTransparency",
                                                                   {"gtDefault", "gtOpaque", "gtTransparent"});
// The names are matched by position and have to follow the order of the enumerators.
const orv::EnumNames<TcxPopupMenuItem> kPopupMenuItemNames(
    "TcxPopupMenuItem", {"pmiCut", "pmiCopy", "pmiPaste", "pmiDelete", "pmiLoad", "pmiSave", "pmiCustom"});

ORV_PUBLISH(TcxPopupMenuLayout) {
  using T = TcxPopupMenuLayout;
  // The default leaves out pmiCustom, so the custom command appears only when it is asked for.
  p.Property("MenuItems", &T::GetMenuItems, &T::SetMenuItems)
      .Default(TcxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave});
  p.Property("CustomMenuItemCaption", &T::GetCustomMenuItemCaption, &T::SetCustomMenuItemCaption)
      .Stored([](T* x) { return !x->GetCustomMenuItemCaption().empty(); });
  p.Property("CustomMenuItemGlyph", [](T* x) { return x->GetCustomMenuItemGlyph(); },
             [](T* x, TBitmap* v) { x->SetCustomMenuItemGlyph(v); })
      .Stored([](T* x) { return !x->GetCustomMenuItemGlyph()->GetEmpty(); });
}

ORV_PUBLISH(TcxImageProperties) {
  using T = TcxImageProperties;
  p.Property("AssignedValues", [](T* x) { return x->GetAssignedValues(); });
  p.Property("Caption", &T::GetCaption, &T::SetCaption).Stored([](T* x) { return !x->GetCaption().empty(); });
  // A default here only tells the streaming which value to leave out and sets nothing. It has to
  // equal the value a new object starts with, or an omitted property would load differently.
  p.Property("Center", &T::GetCenter, &T::SetCenter).Default(true);
  p.Property("ClearKey", &T::GetClearKey, &T::SetClearKey).Default(TShortCut(0));
  p.Property("CustomFilter", &T::GetCustomFilter, &T::SetCustomFilter)
      .Stored([](T* x) { return !x->GetCustomFilter().empty(); });
  // Compares classes rather than names. A cleared class also differs from the default, and
  // DefineProperties adds its flag for that case.
  p.Property("GraphicClassName", &T::GetGraphicClassName, &T::SetGraphicClassName)
      .Stored([](T* x) { return x->GetGraphicClass() != x->GetDefaultGraphicClass(); });
  p.Property("GraphicTransparency", &T::GetGraphicTransparency, &T::SetGraphicTransparency).Default(gtDefault);
  p.Property("ImmediatePost", &T::GetImmediatePost, &T::SetImmediatePost).Default(false);
  p.Property("PopupMenuLayout", &T::GetPopupMenuLayout, &T::SetPopupMenuLayout);
  p.Property("Proportional", &T::GetProportional, &T::SetProportional).Default(true);
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored([](T* x) { return x->IsReadOnlyStored(); });
  p.Property("ShowFocusRect", &T::GetShowFocusRect, &T::SetShowFocusRect).Default(true);
  p.Property("Stretch", &T::GetStretch, &T::SetStretch).Default(false);
  p.Property("OnAssignPicture", &T::GetOnAssignPicture, &T::SetOnAssignPicture);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnCustomClick", &T::GetOnCustomClick, &T::SetOnCustomClick);
  p.Property("OnEditValueChanged", &T::GetOnEditValueChanged, &T::SetOnEditValueChanged);
  p.Property("OnGetGraphicClass", &T::GetOnGetGraphicClass, &T::SetOnGetGraphicClass);
}

ORV_PUBLISH(TcxImage) {
  using T = TcxImage;
  orv::PublishLayout(p);
  // Agrees with Initialize, which switches automatic sizing off.
  p.Property("AutoSize", [](T* x) { return x->GetAutoSize(); }, [](T* x, bool v) { x->SetAutoSize(v); }).Default(false);
  orv::PublishDrag(p);
  orv::PublishState(p);
  orv::PublishColor(p, clWindow, false);
  orv::PublishEditStyles(p);
  orv::PublishTabs(p, true);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishDockEvents(p);
  orv::PublishKeyEvents(p);
  p.Property("OnEditing", &T::GetOnEditing, &T::SetOnEditing);
  // Written only when there is a graphic; an editor without one adds no picture data to the form.
  p.Property("Picture", [](T* x) { return x->GetPicture(); }, [](T* x, TPicture* v) { x->SetPicture(v); })
      .Stored([](T* x) { return x->GetPicture()->GetGraphic() != nullptr; });
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxImageProperties* v) { x->SetProperties(v); });
  p.Property("Transparent", &T::GetTransparentImage, &T::SetTransparentImage).Default(false);
  p.Property("OnGetGraphicClass", &T::GetOnGetGraphicClass, &T::SetOnGetGraphicClass);
}
