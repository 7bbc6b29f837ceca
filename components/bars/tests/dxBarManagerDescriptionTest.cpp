// What a form description may say about a bar manager and what is written back: the manager's
// shortcuts to its image options are read (older descriptions set them on the manager itself)
// but only the image options write the values.

#include <gtest/gtest.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"

using orv::test::Owned;

namespace {

const char* const kShortcutsForm = R"(object FImages: TForm
  Left = 40
  Top = 40
  Caption = 'Images'
  ClientHeight = 200
  ClientWidth = 400
  object Small: TImageList
  end
  object Large: TImageList
    Height = 32
    Width = 32
  end
  object Hot: TImageList
  end
  object Grey: TImageList
  end
  object GreyLarge: TImageList
    Height = 32
    Width = 32
  end
  object dxBarManager1: TdxBarManager
    DisabledImages = Grey
    DisabledLargeImages = GreyLarge
    HotImages = Hot
    ImageListBkColor = clLime
    Images = Small
    LargeImages = Large
    LargeIcons = True
    MakeDisabledImagesFaded = True
    StretchGlyphs = False
    UseLargeImagesForLargeIcons = True
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
      Caption = 'Tools'
      DockingStyle = dsTop
      ItemLinks = <
        item
          ItemName = 'bFind'
        end>
      Row = 0
      Visible = True
    end
    object bFind: TdxBarButton
      Caption = 'Find'
      Category = 0
    end
  end
end
)";

// The manager's side of a written description: from its object line to its first child's.
std::string ManagerSection(const std::string& written) {
  const size_t from = written.find("object dxBarManager1: TdxBarManager");
  const size_t to = written.find("    object ", from);
  return from == std::string::npos ? std::string() : written.substr(from, to - from);
}

class BarManagerDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override { orv::headless::Reset(); }
  void TearDown() override {
    ResetBarServices();
    orv::headless::Reset();
  }
};

// Each of the ten shortcuts sets its option; the toolbar's button then shows at the large size;
// the written description keeps every value under ImageOptions and names none on the manager,
// and reads back the same.
TEST_F(BarManagerDescriptionTest, TheManagersImageShortcutsAreReadIntoItsImageOptionsAndNotWritten) {
  std::string written;
  {
    Owned<TForm> form(new TForm(nullptr));
    TdxBarManager* manager = ShowFormFromText(form.get(), kShortcutsForm);
    ASSERT_NE(manager, nullptr);
    TdxBarImageOptions* options = manager->GetImageOptions();
    auto list = [&](const char* name) { return dynamic_cast<TCustomImageList*>(form->FindComponent(name)); };
    EXPECT_EQ(options->GetDisabledImages(), list("Grey"));
    EXPECT_EQ(options->GetDisabledLargeImages(), list("GreyLarge"));
    EXPECT_EQ(options->GetHotImages(), list("Hot"));
    EXPECT_EQ(options->GetImageListBkColor(), clLime);
    EXPECT_EQ(options->GetImages(), list("Small"));
    EXPECT_EQ(options->GetLargeImages(), list("Large"));
    EXPECT_TRUE(options->GetLargeIcons());
    EXPECT_TRUE(options->GetMakeDisabledImagesFaded());
    EXPECT_FALSE(options->GetStretchGlyphs());
    EXPECT_TRUE(options->GetUseLargeImagesForLargeIcons());
    // Large icons reach the toolbar: its button is at least as high as a large image.
    TdxBarItemLink* link = manager->GetBar(0)->GetLinks()->GetItem(0);
    const TRect r = link->GetItemRect();
    EXPECT_GE(r.Bottom - r.Top, 32);

    written = orv::WriteComponentToText(form.get());
    const std::string section = ManagerSection(written);
    ASSERT_FALSE(section.empty()) << written;
    for (const char* name : {"DisabledImages", "DisabledLargeImages", "HotImages", "ImageListBkColor", "Images",
                             "LargeImages", "LargeIcons", "MakeDisabledImagesFaded", "StretchGlyphs",
                             "UseLargeImagesForLargeIcons"}) {
      EXPECT_EQ(section.find("    " + std::string(name) + " = "), std::string::npos) << name << "\n" << section;
      EXPECT_NE(section.find("ImageOptions." + std::string(name) + " = "), std::string::npos)
          << name << "\n" << section;
    }
  }
  Owned<TForm> copy(new TForm(nullptr));
  TdxBarManager* manager = ShowFormFromText(copy.get(), written);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->GetLargeIcons());
  EXPECT_EQ(manager->GetImages(), copy->FindComponent("Small"));
  EXPECT_EQ(manager->GetImageListBkColor(), clLime);
  EXPECT_FALSE(manager->GetStretchGlyphs());
}

}  // namespace
