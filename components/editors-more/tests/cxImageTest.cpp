#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "components/editors-more/cxBlobEdit.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/cxImage.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "platform/forms/Filer.h"
#include "components/foundation/dxGDIPlusClasses.h"
#include "memdata/RxMemDS.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Jpeg.h"
#include "platform/dataset/Fields.h"
#include "platform/runtime/Streams.h"

namespace {

using edmore_test::FormTest;
using orv::test::Owned;
namespace fs = std::filesystem;

// A folder of picture files made for one test and removed after it.
class TPictureFiles {
 public:
  TPictureFiles() {
    FDir = fs::temp_directory_path() / ("orv-image-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter()));
    fs::create_directories(FDir);
  }
  ~TPictureFiles() {
    std::error_code ec;
    fs::remove_all(FDir, ec);
  }
  AnsiString Path(const std::string& name) const { return (FDir / name).string(); }
  // A picture with four coloured quarters, so that its size and orientation both show.
  static TBitmap* Quarters(Integer w, Integer h) {
    auto* b = new TBitmap;
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    const TColor colors[4] = {clRed, clLime, clBlue, clYellow};
    for (Integer q = 0; q < 4; ++q) {
      b->GetCanvas()->GetBrush()->SetColor(colors[q]);
      const Integer x = (q % 2) * w / 2;
      const Integer y = (q / 2) * h / 2;
      b->GetCanvas()->FillRect(TRect{x, y, x + w / 2, y + h / 2});
    }
    return b;
  }
  AnsiString WritePng(const std::string& name, Integer w, Integer h) {
    Owned<TBitmap> b(Quarters(w, h));
    Owned<TdxPNGImage> png(new TdxPNGImage);
    png->Assign(b.get());
    png->SaveToFile(Path(name));
    return Path(name);
  }
  AnsiString WriteJpeg(const std::string& name, Integer w, Integer h) {
    Owned<TBitmap> b(Quarters(w, h));
    Owned<TJPEGImage> jpeg(new TJPEGImage);
    jpeg->Assign(b.get());
    jpeg->SaveToFile(Path(name));
    return Path(name);
  }
  AnsiString WriteBmp(const std::string& name, Integer w, Integer h) {
    Owned<TBitmap> b(Quarters(w, h));
    b->SaveToFile(Path(name));
    return Path(name);
  }
  static std::string ReadAll(const AnsiString& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  AnsiString WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(Path(name), std::ios::binary);
    out << bytes;
    return Path(name);
  }

 private:
  static int& Counter() {
    static int n = 0;
    return n;
  }
  fs::path FDir;
};

// Answers the next file dialogs with one file name.
class TDialogAnswer {
 public:
  explicit TDialogAnswer(const AnsiString& fileName) {
    orv::SetFileDialogHandler([fileName](TOpenDialog*, bool, AnsiString& name) {
      name = fileName;
      return true;
    });
  }
  ~TDialogAnswer() { orv::SetFileDialogHandler(nullptr); }
};

AnsiString Bytes(std::initializer_list<int> values) {
  AnsiString s;
  for (int v : values) s += char(v);
  return s;
}

class ImageEditorTest : public FormTest {
 protected:
  TcxImage* NewImage() {
    auto* image = new TcxImage(Form.get());
    image->SetParent(Form.get());
    image->SetBounds(10, 10, 120, 90);
    return image;
  }
  static TColor PictureColorAt(TcxImage* image, Integer x, Integer y) {
    Owned<TBitmap> b(new TBitmap);
    b->Assign(image->GetPicture()->GetGraphic());
    return b->GetCanvas()->GetPixels(x, y);
  }
  static bool Near(TColor a, TColor b) {
    const auto d = [](int x, int y) { return std::abs(x - y); };
    return d(a & 0xFF, b & 0xFF) < 40 && d((a >> 8) & 0xFF, (b >> 8) & 0xFF) < 40 &&
           d((a >> 16) & 0xFF, (b >> 16) & 0xFF) < 40;
  }
  // The layout's custom item "Scan" with a 16x16 glyph: a red square on white, whose bottom-left
  // white the menu makes transparent.
  static void SetRedSquareCustomItem(TcxPopupMenuLayout* layout) {
    Owned<TBitmap> glyph(new TBitmap);
    glyph->SetSize(16, 16);
    glyph->GetCanvas()->GetBrush()->SetColor(clWhite);
    glyph->GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    glyph->GetCanvas()->GetBrush()->SetColor(clRed);
    glyph->GetCanvas()->FillRect(TRect{4, 4, 12, 12});
    layout->SetCustomMenuItemGlyph(glyph.get());
    layout->SetCustomMenuItemCaption("Scan");
  }
  // Opens the editor's context menu with a right click, as a user does, and hands each row of its
  // picture column to `row` (the pixels of x 5..20, the row's own ground taken at x 4); then
  // closes the menu with Esc. `row` is told of the rows in order, top to bottom.
  void WalkContextMenuPictureColumn(TcxImage* image,
                                    const std::function<void(const std::vector<std::uint32_t>& pixels,
                                                             std::uint32_t ground)>& row) {
    int step = 0;
    orv::headless::SetIdleHandler([&] {
      if (step++ > 0) return false;
      HWND menu = FindWindow(kPopupMenuClassName, nullptr);
      EXPECT_NE(menu, nullptr);
      if (!menu) return false;
      const orv::TSurface shot = orv::headless::CaptureWindow(menu);
      for (int y = 0; y < shot.Height(); ++y) {
        std::vector<std::uint32_t> pixels;
        for (int x = 5; x < 21; ++x) pixels.push_back(shot.Pixel(x, y) & 0xFFFFFF);
        row(pixels, shot.Pixel(4, y) & 0xFFFFFF);
      }
      orv::headless::PressKey(VK_ESCAPE);
      return true;
    });
    const TPoint at = image->ClientToScreen(TPoint{30, 30});
    orv::headless::Click(at.X, at.Y, 1);
    Run();
    orv::headless::SetIdleHandler(nullptr);
    EXPECT_EQ(FindWindow(kPopupMenuClassName, nullptr), nullptr) << "Esc closed the menu";
  }
};

}  // namespace

TEST(cxImageValues, FieldHeaderIsSkippedOnlyWhenItMatchesTheLength) {
  TPictureFiles files;
  const std::string bmp = TPictureFiles::ReadAll(files.WriteBmp("q.bmp", 8, 6));
  const auto header = [](std::size_t length, int delta) {
    const std::size_t n = length + std::size_t(delta);
    return Bytes({1, 0, 0, 1, int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF), int((n >> 24) & 0xFF)});
  };
  struct Case {
    const char* name;
    AnsiString value;
    Integer width;
  } cases[] = {
      {"plain bitmap bytes", bmp, 8},
      {"with a matching header", header(bmp.size(), 0) + bmp, 8},
      {"header length off by one", header(bmp.size(), 1) + bmp, 0},
      {"eight bytes or fewer", Bytes({1, 0, 0, 1, 0, 0, 0, 0}), 0},
      {"empty", AnsiString(), 0},
  };
  for (const Case& c : cases) {
    Owned<TPicture> picture(new TPicture);
    LoadPictureFromValue(picture.get(), TBitmap::StaticClass(), Variant(c.value));
    EXPECT_EQ(picture->GetWidth(), c.width) << c.name;
  }
  Owned<TPicture> picture(new TPicture);
  LoadPictureFromValue(picture.get(), TBitmap::StaticClass(), Variant(bmp));
  LoadPictureFromValue(picture.get(), TBitmap::StaticClass(), Null());
  EXPECT_EQ(picture->GetGraphic(), nullptr) << "a value that is no string clears the picture";
  AnsiString saved = "x";
  SavePictureToValue(picture.get(), saved);
  EXPECT_TRUE(saved.empty());
}

TEST(cxImageValues, ProportionalFitKeepsTheCornerAndTheRatio) {
  EXPECT_EQ(FitRectProportionally(TRect{10, 10, 110, 110}, 200, 50), (TRect{10, 10, 110, 35}));
  EXPECT_EQ(FitRectProportionally(TRect{0, 0, 100, 50}, 50, 100), (TRect{0, 0, 25, 50}));
  EXPECT_EQ(FitRectProportionally(TRect{5, 5, 5, 40}, 10, 10), (TRect{5, 5, 5, 40})) << "an empty rectangle stays";
}

TEST(cxImageProperties, GraphicClassNameTakesKnownNamesOnly) {
  Owned<TcxImageProperties> p(new TcxImageProperties(nullptr));
  EXPECT_EQ(p->GetGraphicClassName(), "TBitmap") << "the default class";
  p->SetGraphicClassName("tjpegimage");
  EXPECT_EQ(p->GetGraphicClass(), TGraphicClass(TJPEGImage::StaticClass()));
  p->SetGraphicClassName("TNoSuchPicture");
  EXPECT_EQ(p->GetGraphicClass(), TGraphicClass(TJPEGImage::StaticClass())) << "an unknown name changes nothing";
  p->SetGraphicClassName("");
  EXPECT_FALSE(p->GetGraphicClass());
  EXPECT_EQ(FindKnownGraphicClass("TdxPNGImage"), TGraphicClass(TdxPNGImage::StaticClass()));
}

// A program whose PNG picture class is not registered (its unit not linked or not started yet)
// still makes image and BLOB editors: the known classes are then the others. The classes are
// gathered once per process, so the program is a fresh copy of this test binary.
TEST(cxImageProperties, AProgramWithoutThePngClassStillMakesImageEditors) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        UnRegisterClass(TdxPNGImage::StaticClass());
        int failures = 0;
        try {
          Owned<TcxImageProperties> image(new TcxImageProperties(nullptr));
          Owned<TcxBlobEditProperties> blob(new TcxBlobEditProperties(nullptr));
          if (image->GetGraphicClass() != TGraphicClass(TBitmap::StaticClass())) ++failures;
          if (FindKnownGraphicClass("TdxPNGImage")) ++failures;
          if (FindKnownGraphicClass("TJPEGImage") != TGraphicClass(TJPEGImage::StaticClass())) ++failures;
        } catch (...) {
          failures = 100;
        }
        std::exit(failures);
      },
      testing::ExitedWithCode(0), "");
}

// A host lays a picture out within its size limits, which are the area the picture is fitted to;
// a limit of -1 is an area of that size, so a host that fixes only the width gets the picture's
// height at that width. Halves round to the even neighbour.
TEST(cxImageProperties, InPlaceContentSizeFollowsTheSizeLimits) {
  TPictureFiles files;
  const std::string wide = TPictureFiles::ReadAll(files.WriteBmp("wide.bmp", 200, 50));
  const std::string small = TPictureFiles::ReadAll(files.WriteBmp("small.bmp", 4, 2));
  Owned<TcxImageProperties> p(new TcxImageProperties(nullptr));
  Owned<TcxEditStyle> style(new TcxEditStyle(nullptr, true));
  Owned<TcxCustomEditViewData> data(p->CreateViewData(style.get(), true));
  Owned<TcxScreenCanvas> canvas(new TcxScreenCanvas);
  struct Case {
    const std::string* picture;
    bool proportional;
    bool stretch;
    Integer width, height;
    TSize size;
  } cases[] = {
      {&wide, true, false, 100, -1, {100, 25}},
      {&wide, true, false, 400, -1, {400, 100}},
      {&wide, true, false, -1, -1, {200, 50}},
      {&wide, true, false, -1, 20, {80, 20}},
      {&wide, true, false, 400, 300, {200, 50}},
      {&wide, false, false, 100, -1, {200, 50}},
      {&wide, false, true, 400, 300, {400, 100}},
      {&small, true, false, 5, -1, {5, 2}},
      {&small, true, false, 7, -1, {7, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " proportional " << c.proportional
                                      << " stretch " << c.stretch);
    p->SetProportional(c.proportional);
    p->SetStretch(c.stretch);
    TcxEditSizeProperties limits;
    limits.Width = c.width;
    limits.Height = c.height;
    const TSize size = data->GetContentSize(canvas.get(), Variant(AnsiString(*c.picture)), limits);
    EXPECT_EQ(size.cx, c.size.cx);
    EXPECT_EQ(size.cy, c.size.cy);
  }
}

TEST_F(ImageEditorTest, PngAndJpegFilesRoundTripThroughABlobField) {
  TPictureFiles files;
  Owned<TRxMemoryData> table(new TRxMemoryData(nullptr));
  table->GetFieldDefs().Add("NAME", ftString, 20);
  table->GetFieldDefs().Add("PICTURE", ftGraphic);
  table->Open();
  TcxImage* image = NewImage();
  struct Case {
    const char* name;
    AnsiString file;
    TClass graphicClass;
  } cases[] = {
      {"png", files.WritePng("flag.png", 40, 20), TdxPNGImage::StaticClass()},
      {"jpeg", files.WriteJpeg("flag.jpg", 48, 32), TJPEGImage::StaticClass()},
  };
  for (const Case& c : cases) {
    {
      TDialogAnswer answer(c.file);
      image->LoadPictureFromFile();
    }
    ASSERT_NE(image->GetPicture()->GetGraphic(), nullptr) << c.name;
    EXPECT_EQ(image->GetPicture()->GetGraphic()->ClassType(), c.graphicClass) << c.name;
    const Variant value = image->GetEditValueProperty();
    ASSERT_TRUE(VarIsStr(value)) << c.name;
    table->Append();
    table->FieldByName("NAME")->SetAsString(c.name);
    table->FieldByName("PICTURE")->SetValue(value);
    table->Post();
  }
  table->First();
  for (const Case& c : cases) {
    ASSERT_EQ(table->FieldByName("NAME")->GetAsString(), c.name);
    TcxImage* reader = NewImage();
    reader->GetProperties()->SetGraphicClass(TGraphicClass());  // recognised by the stored bytes
    reader->SetEditValueProperty(table->FieldByName("PICTURE")->GetValue());
    Owned<TPicture> original(new TPicture);
    original->LoadFromFile(c.file);
    EXPECT_EQ(reader->GetPicture()->GetWidth(), original->GetWidth()) << c.name;
    EXPECT_EQ(reader->GetPicture()->GetHeight(), original->GetHeight()) << c.name;
    EXPECT_EQ(reader->GetPicture()->GetGraphic()->GetTransparent(), c.graphicClass != TJPEGImage::StaticClass())
        << c.name << ": read back as the same kind of picture";
    const Integer w = original->GetWidth();
    const Integer h = original->GetHeight();
    EXPECT_TRUE(Near(PictureColorAt(reader, w / 4, h / 4), clRed)) << c.name;
    EXPECT_TRUE(Near(PictureColorAt(reader, 3 * w / 4, 3 * h / 4), clYellow)) << c.name;
    EXPECT_FALSE(reader->GetModified()) << c.name;
    table->Next();
  }
}

TEST_F(ImageEditorTest, DamagedAndTruncatedFilesAreRefusedAndThePictureKept) {
  TPictureFiles files;
  const std::string png = TPictureFiles::ReadAll(files.WritePng("whole.png", 32, 32));
  const std::string jpeg = TPictureFiles::ReadAll(files.WriteJpeg("whole.jpg", 64, 64));
  const std::string bmp = TPictureFiles::ReadAll(files.WriteBmp("whole.bmp", 16, 16));
  std::string brokenJpeg = jpeg;
  for (std::size_t i = brokenJpeg.size() / 2; i < brokenJpeg.size() / 2 + 40; ++i) brokenJpeg[i] = char(0xFF);
  struct Case {
    const char* name;
    AnsiString file;
  } cases[] = {
      {"png cut in half", files.WriteBytes("half.png", png.substr(0, png.size() / 2))},
      {"png signature only", files.WriteBytes("sig.png", png.substr(0, 8))},
      {"jpeg cut in half", files.WriteBytes("half.jpg", jpeg.substr(0, jpeg.size() / 2))},
      {"jpeg with overwritten scan data", files.WriteBytes("broken.jpg", brokenJpeg)},
      {"jpeg header only", files.WriteBytes("head.jpg", jpeg.substr(0, 20))},
      {"bmp cut short", files.WriteBytes("short.bmp", bmp.substr(0, bmp.size() - 100))},
      {"text named png", files.WriteBytes("text.png", "not a picture at all")},
      {"empty jpeg", files.WriteBytes("empty.jpg", "")},
  };
  TcxImage* image = NewImage();
  {
    TDialogAnswer answer(files.Path("whole.bmp"));
    image->LoadPictureFromFile();
  }
  const Variant before = image->GetEditValueProperty();
  ASSERT_TRUE(VarIsStr(before));
  for (const Case& c : cases) {
    TDialogAnswer answer(c.file);
    EXPECT_THROW(image->LoadPictureFromFile(), EInvalidGraphic) << c.name;
    EXPECT_EQ(VarToStr(image->GetEditValueProperty()), VarToStr(before)) << c.name << ": the picture stays";
    EXPECT_FALSE(image->IsDialogOpen()) << c.name;
  }
  // A damaged value is no error for the value's reader: the picture is simply empty.
  image->SetEditValueProperty(Variant(AnsiString(png.substr(0, png.size() / 2))));
  EXPECT_TRUE(VarIsNull(image->GetEditValueProperty()));
}

TEST_F(ImageEditorTest, ContextMenuFollowsTheLayoutAndTheGraphicClass) {
  TcxImage* image = NewImage();
  TPictureFiles files;
  {
    TDialogAnswer answer(files.WriteBmp("q.bmp", 8, 8));
    image->LoadPictureFromFile();
  }
  image->PrepareContextMenu();
  TMenuItem* items = image->GetContextMenu()->GetItems();
  ASSERT_EQ(items->GetCount(), 9);
  EXPECT_EQ(items->GetItem(0)->GetCaption(), "Cu&t");
  EXPECT_TRUE(items->GetItem(0)->GetEnabled());
  EXPECT_TRUE(items->GetItem(1)->GetEnabled());
  EXPECT_FALSE(items->GetItem(8)->GetVisible()) << "no custom item by default";
  image->GetProperties()->SetGraphicClass(TIcon::StaticClass());
  image->PrepareContextMenu();
  EXPECT_FALSE(items->GetItem(0)->GetEnabled()) << "icons are not cut";
  EXPECT_FALSE(items->GetItem(1)->GetEnabled()) << "nor copied";
  EXPECT_FALSE(items->GetItem(2)->GetEnabled()) << "nor pasted";
  image->GetProperties()->GetPopupMenuLayout()->SetMenuItems({pmiCut, pmiCopy, pmiPaste, pmiDelete});
  image->PrepareContextMenu();
  EXPECT_FALSE(items->GetItem(4)->GetVisible()) << "no separator without Load and Save";
  EXPECT_FALSE(items->GetItem(5)->GetVisible());
}

// The custom item of the context menu shows the layout's glyph, its bottom-left colour made
// transparent, beside the layout's caption.
TEST_F(ImageEditorTest, TheCustomMenuItemShowsItsGlyphMadeTransparent) {
  TcxImage* image = NewImage();
  TcxPopupMenuLayout* layout = image->GetProperties()->GetPopupMenuLayout();
  SetRedSquareCustomItem(layout);
  layout->SetMenuItems({pmiCopy, pmiCustom});
  Show();
  image->PrepareContextMenu();
  TPopupMenu* menu = image->GetContextMenu();
  TMenuItem* custom = menu->GetItems()->GetItem(8);
  EXPECT_TRUE(custom->GetVisible());
  EXPECT_EQ(custom->GetCaption(), "Scan");
  TCustomImageList* images = menu->GetImages();
  ASSERT_NE(images, nullptr);
  // What the menu draws for an item, over a yellow background.
  const auto drawn = [&](Integer index, Integer x, Integer y) {
    Owned<TBitmap> b(new TBitmap);
    b->SetSize(16, 16);
    b->GetCanvas()->GetBrush()->SetColor(clYellow);
    b->GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    images->Draw(b->GetCanvas(), 0, 0, index);
    return b->GetCanvas()->GetPixels(x, y);
  };
  EXPECT_EQ(drawn(custom->GetImageIndex(), 8, 8), clRed);
  EXPECT_EQ(drawn(custom->GetImageIndex(), 1, 1), clYellow) << "the glyph's white is transparent";
  EXPECT_NE(drawn(menu->GetItems()->GetItem(1)->GetImageIndex(), 8, 8), clRed) << "Copy shows its own picture";
  // Without a glyph the custom item shows none.
  layout->SetCustomMenuItemGlyph(nullptr);
  image->PrepareContextMenu();
  EXPECT_EQ(custom->GetImageIndex(), -1);
}

// A right click opens the image editor's context menu, whose six commands each show a picture of
// their own beside their captions.
TEST_F(ImageEditorTest, TheContextMenuShowsAPictureBesideEachCommand) {
  TcxImage* image = NewImage();
  Show();
  std::vector<std::vector<std::uint32_t>> glyphs;
  // The pixels that differ from the row's own ground are a picture; a separator is the same all
  // across.
  std::vector<std::uint32_t> band;
  WalkContextMenuPictureColumn(image, [&](const std::vector<std::uint32_t>& pixels, std::uint32_t ground) {
    bool marked = false;
    for (const std::uint32_t p : pixels) marked = marked || p != ground;
    if (marked) {
      for (const std::uint32_t p : pixels) band.push_back(p == ground ? 0xFFFFFFFFu : p);
    } else if (!band.empty()) {
      glyphs.push_back(band);
      band.clear();
    }
  });
  ASSERT_EQ(glyphs.size(), 6u) << "Cut, Copy, Paste, Delete, Load and Save each show a picture";
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    for (std::size_t j = i + 1; j < glyphs.size(); ++j)
      EXPECT_NE(glyphs[i], glyphs[j]) << "commands " << i << " and " << j << " show the same picture";
}

// The context menu of an editor without a picture, opened by a right click: the commands that
// cannot run show their pictures in the disabled look (embossed in the highlight and shadow
// colours alone), Load and the custom item theirs in colour, the custom item's glyph among them.
TEST_F(ImageEditorTest, TheContextMenuShowsDisabledCommandsPicturesEmbossed) {
  TcxImage* image = NewImage();
  TcxPopupMenuLayout* layout = image->GetProperties()->GetPopupMenuLayout();
  SetRedSquareCustomItem(layout);
  layout->SetMenuItems({pmiCut, pmiLoad, pmiCustom});
  Show();
  // Each picture row band of the menu window: the colours in the picture column that differ
  // from the menu's ground.
  std::vector<std::set<std::uint32_t>> pictures;
  std::set<std::uint32_t> band;
  WalkContextMenuPictureColumn(image, [&](const std::vector<std::uint32_t>& pixels, std::uint32_t ground) {
    std::set<std::uint32_t> row;
    for (const std::uint32_t p : pixels)
      if (p != ground) row.insert(p);
    if (!row.empty()) {
      band.insert(row.begin(), row.end());
    } else if (!band.empty()) {
      pictures.push_back(band);
      band.clear();
    }
  });
  ASSERT_EQ(pictures.size(), 3u) << "Cut, Load and the custom item each show a picture";
  auto onlyEmbossed = [&](const std::set<std::uint32_t>& colours) {
    return std::all_of(colours.begin(), colours.end(), [&](std::uint32_t c) {
      // The surface's pixels hold red in their third byte; these two colours are grey either way.
      return c == (std::uint32_t(ColorToRGB(clBtnHighlight)) & 0xFFFFFF) ||
             c == (std::uint32_t(ColorToRGB(clBtnShadow)) & 0xFFFFFF);
    });
  };
  EXPECT_TRUE(onlyEmbossed(pictures[0])) << "Cut cannot run without a picture: its picture is disabled";
  EXPECT_FALSE(onlyEmbossed(pictures[1])) << "Load can: its picture in colour";
  EXPECT_TRUE(pictures[2].count(0xFF0000)) << "the custom item's red glyph";
}

TEST_F(ImageEditorTest, CopyAndPasteGoThroughTheClipboard) {
  TcxImage* source = NewImage();
  TcxImage* target = NewImage();
  TPictureFiles files;
  {
    TDialogAnswer answer(files.WriteBmp("q.bmp", 12, 10));
    source->LoadPictureFromFile();
  }
  source->CopyToClipboard();
  target->GetProperties()->SetGraphicClass(TJPEGImage::StaticClass());
  target->PasteFromClipboard();
  ASSERT_NE(target->GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(target->GetPicture()->GetGraphic()->ClassType(), TJPEGImage::StaticClass())
      << "a bitmap pasted into a JPEG editor is stored as JPEG";
  const AnsiString bytes = VarToStr(target->GetEditValueProperty());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(Byte(bytes[0]), 0xFF);
  EXPECT_EQ(Byte(bytes[1]), 0xD8);
  EXPECT_EQ(target->GetPicture()->GetWidth(), 12);
}

TEST_F(ImageEditorTest, PropertiesRoundTripThroughAFormDescription) {
  TcxImage* image = NewImage();
  image->SetName("Image1");
  const std::string plain = orv::WriteComponentToText(image);
  EXPECT_EQ(plain.find("Properties."), std::string::npos) << "defaults are not written:\n" << plain;
  TcxImageProperties* p = image->GetProperties();
  p->SetCenter(false);
  p->SetStretch(true);
  p->SetCaption("Нет снимка"_a);
  p->SetGraphicTransparency(gtTransparent);
  p->GetPopupMenuLayout()->SetMenuItems(TcxPopupMenuItems{pmiCopy, pmiSave});
  image->SetTransparentImage(true);
  const std::string text = orv::WriteComponentToText(image);
  auto* copy = static_cast<TcxImage*>(orv::CreateComponentFromText(text, nullptr));
  ASSERT_NE(copy, nullptr) << text;
  TcxImageProperties* q = copy->GetProperties();
  EXPECT_FALSE(q->GetCenter());
  EXPECT_TRUE(q->GetStretch());
  EXPECT_EQ(q->GetCaption(), "Нет снимка"_a);
  EXPECT_EQ(q->GetGraphicTransparency(), gtTransparent);
  EXPECT_EQ(q->GetPopupMenuLayout()->GetMenuItems(), (TcxPopupMenuItems{pmiCopy, pmiSave}));
  EXPECT_TRUE(copy->GetTransparentImage());
  orv::Free(copy);
}

// Names the handler that told of a picture being assigned.
struct TAssignPictureLog {
  std::vector<std::string>* Log;
  const char* Name;
  void Assign(TObject*, TPicture*) { Log->push_back(Name); }
};

// A picture the user pasted is announced to the editor's own OnAssignPicture when the editor is
// left, and then to its repository item's: the item's handler alone was told.
TEST_F(ImageEditorTest, APastedPictureIsAnnouncedToTheOwnHandlerThenToTheRepositoryItems) {
  TcxImage* source = NewImage();
  TcxImage* target = NewImage();
  target->SetTop(110);
  TPictureFiles files;
  source->SetEditValueProperty(Variant(AnsiString(TPictureFiles::ReadAll(files.WriteBmp("q.bmp", 8, 6)))));
  std::vector<std::string> log;
  TAssignPictureLog own{&log, "own"};
  TAssignPictureLog shared{&log, "item"};
  Owned<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  auto* item = static_cast<TcxEditRepositoryImageItem*>(repository->CreateItem(TcxEditRepositoryImageItem::StaticClass()));
  item->GetItemProperties()->SetOnAssignPicture(TcxImageAssignPictureEvent(&shared, &TAssignPictureLog::Assign));
  target->GetProperties()->SetOnAssignPicture(TcxImageAssignPictureEvent(&own, &TAssignPictureLog::Assign));
  target->SetRepositoryItem(item);
  Show();
  source->SetFocus();
  Run();
  orv::headless::PressKey(VK_INSERT, false, true);
  Run();
  target->SetFocus();
  Run();
  orv::headless::PressKey(VK_INSERT, true);
  Run();
  ASSERT_EQ(target->GetPicture()->GetWidth(), 8);
  source->SetFocus();
  Run();
  EXPECT_EQ(log, (std::vector<std::string>{"own", "item"}));
  target->SetRepositoryItem(nullptr);
}

// The context menu's layout is written in the order it publishes: the commands, then the custom
// item's caption and glyph.
TEST_F(ImageEditorTest, AMenuLayoutIsWrittenCommandsFirstThenTheCustomItem) {
  TcxImage* image = NewImage();
  image->SetName("Image1");
  TcxPopupMenuLayout* layout = image->GetProperties()->GetPopupMenuLayout();
  layout->SetMenuItems(TcxPopupMenuItems{pmiCopy, pmiCustom});
  layout->SetCustomMenuItemCaption("Scan");
  Owned<TBitmap> glyph(new TBitmap);
  glyph->SetSize(4, 4);
  layout->SetCustomMenuItemGlyph(glyph.get());
  const std::string text = orv::WriteComponentToText(image);
  const std::size_t items = text.find("Properties.PopupMenuLayout.MenuItems = [pmiCopy, pmiCustom]");
  const std::size_t caption = text.find("Properties.PopupMenuLayout.CustomMenuItemCaption = 'Scan'");
  const std::size_t picture = text.find("Properties.PopupMenuLayout.CustomMenuItemGlyph");
  ASSERT_NE(items, std::string::npos) << text;
  ASSERT_NE(caption, std::string::npos) << text;
  ASSERT_NE(picture, std::string::npos) << text;
  EXPECT_LT(items, caption) << text;
  EXPECT_LT(caption, picture) << text;
  auto* copy = static_cast<TcxImage*>(orv::CreateComponentFromText(text, nullptr));
  ASSERT_NE(copy, nullptr) << text;
  TcxPopupMenuLayout* read = copy->GetProperties()->GetPopupMenuLayout();
  EXPECT_EQ(read->GetMenuItems(), (TcxPopupMenuItems{pmiCopy, pmiCustom}));
  EXPECT_EQ(read->GetCustomMenuItemCaption(), "Scan");
  EXPECT_EQ(read->GetCustomMenuItemGlyph()->GetWidth(), 4);
  orv::Free(copy);
}

// A class left to the data (an empty GraphicClassName) survives writing and reading; the
// default class is still left out.
TEST_F(ImageEditorTest, AnEmptyGraphicClassSurvivesAFormDescription) {
  TcxImage* image = NewImage();
  image->SetName("Image1");
  EXPECT_EQ(orv::WriteComponentToText(image).find("GraphicClassName"), std::string::npos);
  image->GetProperties()->SetGraphicClassName("");
  ASSERT_EQ(image->GetProperties()->GetGraphicClass(), TGraphicClass());
  const std::string text = orv::WriteComponentToText(image);
  EXPECT_NE(text.find("Properties.IsGraphicClassNameEmpty = True"), std::string::npos) << text;
  auto* copy = static_cast<TcxImage*>(orv::CreateComponentFromText(text, nullptr));
  ASSERT_NE(copy, nullptr) << text;
  EXPECT_EQ(copy->GetProperties()->GetGraphicClass(), TGraphicClass());
  EXPECT_NE(orv::WriteComponentToText(copy).find("Properties.IsGraphicClassNameEmpty = True"), std::string::npos);
  orv::Free(copy);
}

TEST_F(ImageEditorTest, APictureLargerThanTheEditorScrollsUnlessCentredOrStretched) {
  TcxImage* image = NewImage();
  image->GetProperties()->SetCenter(false);
  image->GetProperties()->SetProportional(false);
  Show();
  Owned<TBitmap> big(new TBitmap);
  big->SetSize(300, 200);
  image->GetPicture()->Assign(big.get());
  Run();
  TcxControlScrollBar* h = image->GetHScrollBar();
  TcxControlScrollBar* v = image->GetVScrollBar();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(h->GetVisible());
  EXPECT_TRUE(v->GetVisible());
  EXPECT_EQ(h->GetData().Max, 299);
  EXPECT_EQ(v->GetData().Max, 199);
  const Integer page = h->GetData().PageSize;
  EXPECT_GT(page, 0);
  EXPECT_LT(page, 300);
  // A line is 8 pixels; the position stops where the picture's edge meets the editor's.
  Integer position = 0;
  h->GetOnScroll()(h, scLineDown, position);
  EXPECT_EQ(image->GetScrollOffset().X, 8);
  position = 1000;
  h->GetOnScroll()(h, scTrack, position);
  EXPECT_EQ(image->GetScrollOffset().X, 300 - page);
  position = 24;
  v->GetOnScroll()(v, scTrack, position);
  EXPECT_EQ(image->GetScrollOffset(), (TPoint{300 - page, 24}));
  // A new picture shows from its corner; centring or stretching takes the bars away.
  image->GetPicture()->Assign(big.get());
  Run();
  EXPECT_EQ(image->GetScrollOffset(), (TPoint{0, 0}));
  image->GetProperties()->SetCenter(true);
  Run();
  EXPECT_FALSE(h->GetVisible());
  EXPECT_FALSE(v->GetVisible());
  EXPECT_EQ(image->GetScrollOffset(), (TPoint{0, 0}));
  image->GetProperties()->SetCenter(false);
  Run();
  EXPECT_TRUE(h->GetVisible());
  image->GetProperties()->SetStretch(true);
  Run();
  EXPECT_FALSE(h->GetVisible());
  // A picture that fits needs no bars.
  image->GetProperties()->SetStretch(false);
  Owned<TBitmap> small(new TBitmap);
  small->SetSize(20, 20);
  image->GetPicture()->Assign(small.get());
  Run();
  EXPECT_FALSE(h->GetVisible());
  EXPECT_FALSE(v->GetVisible());
}

TEST_F(ImageEditorTest, APropertyChangeShowsThePictureFromItsCornerAndReportsAChange) {
  TcxImage* image = NewImage();
  image->GetProperties()->SetCenter(false);
  image->GetProperties()->SetProportional(false);
  Show();
  Owned<TBitmap> big(new TBitmap);
  big->SetSize(300, 200);
  image->GetPicture()->Assign(big.get());
  Run();
  struct Counter {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
  } changes;
  image->GetProperties()->SetOnChange(TNotifyEvent(&changes, &Counter::Changed));
  TcxControlScrollBar* v = image->GetVScrollBar();
  ASSERT_NE(v, nullptr);
  Integer position = 24;
  v->GetOnScroll()(v, scTrack, position);
  ASSERT_EQ(image->GetScrollOffset().Y, 24);
  image->GetProperties()->SetShowFocusRect(false);
  Run();
  EXPECT_EQ(image->GetScrollOffset(), (TPoint{0, 0}));
  EXPECT_EQ(v->GetData().Position, 0);
  EXPECT_EQ(changes.Count, 1);
}


TEST_F(ImageEditorTest, TheScrollBarsOfALargePictureLieInsideTheEditorAndScrollIt) {
  TcxImage* image = NewImage();
  image->GetProperties()->SetCenter(false);
  image->GetProperties()->SetProportional(false);
  Show();
  Owned<TBitmap> big(new TBitmap);
  big->SetSize(300, 200);
  image->GetPicture()->Assign(big.get());
  Run();
  TcxControlScrollBar* h = image->GetHScrollBar();
  TcxControlScrollBar* v = image->GetVScrollBar();
  ASSERT_TRUE(h->GetVisible());
  ASSERT_TRUE(v->GetVisible());
  // Both bars, and the client area beside them, lie within the editor's frame.
  const TRect client = image->GetViewInfo()->ClientRect;
  const TRect border = image->GetViewInfo()->BorderRect;
  EXPECT_EQ(v->GetBoundsRect(), (TRect{client.Right, client.Top, border.Right, client.Bottom}));
  EXPECT_EQ(h->GetBoundsRect(), (TRect{client.Left, client.Bottom, client.Right, border.Bottom}));
  EXPECT_EQ(h->GetData().PageSize, client.Width());
  EXPECT_EQ(v->GetData().PageSize, client.Height());
  // A click on the vertical bar's lower arrow scrolls the picture by a line.
  const TPoint arrow = v->ClientToScreen(TPoint{v->GetWidth() / 2, v->GetHeight() - 3});
  orv::headless::Click(arrow.X, arrow.Y);
  Run();
  EXPECT_EQ(image->GetScrollOffset(), (TPoint{0, 8}));
}

// A transparent image editor shows the form behind it around the picture and through the
// picture's transparent parts; an opaque one fills both with its own colour.
TEST_F(ImageEditorTest, ATransparentEditorShowsItsParentAroundAndThroughThePicture) {
  Form->SetColor(clYellow);
  TcxImage* image = NewImage();
  image->SetTransparentImage(true);
  Owned<TBitmap> mark(new TBitmap);
  mark->SetSize(20, 20);
  mark->GetCanvas()->GetBrush()->SetColor(clWhite);
  mark->GetCanvas()->FillRect(TRect{0, 0, 20, 20});
  mark->GetCanvas()->GetBrush()->SetColor(clRed);
  mark->GetCanvas()->FillRect(TRect{5, 5, 15, 15});
  mark->SetTransparent(true);
  image->GetPicture()->Assign(mark.get());
  Show();
  Run();
  // The picture is centred in the 120 x 90 editor: its white ring lies 8 pixels off the centre.
  const TPoint centre{60, 45};
  struct Case {
    const char* where;
    TPoint at;
    COLORREF transparent, opaque;
  };
  const Case cases[] = {
      {"the picture's mark", centre, RGB(255, 0, 0), RGB(255, 0, 0)},
      {"around the picture", TPoint{5, 5}, RGB(255, 255, 0), RGB(255, 255, 255)},
      {"through the picture's white", TPoint{centre.X - 8, centre.Y - 8}, RGB(255, 255, 0), RGB(255, 255, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(image, c.at.X, c.at.Y), c.transparent) << "transparent: " << c.where;
  image->SetTransparentImage(false);
  Run();
  for (const Case& c : cases) EXPECT_EQ(Pixel(image, c.at.X, c.at.Y), c.opaque) << "opaque: " << c.where;
}

// A host may hold a picture as an array of bytes: a cell shows it as it shows the same bytes in a
// string, and an empty array as no picture.
TEST(cxImageProperties, ACellShowsAPictureHeldAsAnArrayOfBytes) {
  TPictureFiles files;
  const std::string bmp = TPictureFiles::ReadAll(files.WriteBmp("cell.bmp", 20, 10));
  Variant bytes = VarArrayCreate(0, Integer(bmp.size()) - 1, varByte);
  std::memcpy(VarArrayLock(bytes), bmp.data(), bmp.size());
  VarArrayUnlock(bytes);
  Owned<TcxImageProperties> p(new TcxImageProperties(nullptr));
  Owned<TcxEditStyle> style(new TcxEditStyle(nullptr, true));
  Owned<TcxCustomEditViewData> data(p->CreateViewData(style.get(), true));
  Owned<TcxImageViewInfo> info(static_cast<TcxImageViewInfo*>(p->GetViewInfoClass().Create()));
  Owned<TcxScreenCanvas> canvas(new TcxScreenCanvas);
  data->SetViewInfoValue(canvas.get(), bytes, info.get());
  ASSERT_NE(info->Picture, nullptr);
  EXPECT_EQ(info->Picture->GetWidth(), 20);
  EXPECT_EQ(info->Picture->GetHeight(), 10);
  data->SetViewInfoValue(canvas.get(), VarArrayCreate(0, -1, varByte), info.get());
  EXPECT_EQ(info->Picture->GetGraphic(), nullptr);
}
