// What a form description may say about a bar manager and what is written back: the manager's
// shortcuts to its image options are read (older descriptions set them on the manager itself)
// but only the image options write the values. A link's item is read by name or as a
// reference, and written by name only.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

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

// Large icons read with 48-pixel large images take that size (without them, or without
// UseLargeImagesForLargeIcons, 32); image lists the program frees afterwards are dropped from the
// image options, and the toolbar still paints.
TEST_F(BarManagerDescriptionTest, LargeIconsTakeTheLargeImagesWidthAndFreedImageListsAreDropped) {
  const std::string head = R"(object FLarge: TForm
  Left = 40
  Top = 40
  ClientHeight = 200
  ClientWidth = 400
  object Hot: TImageList
  end
  object Large: TImageList
    Height = 48
    Width = 48
  end
  object dxBarManager1: TdxBarManager
)";
  const std::string tail = R"(    Style = bmsStandard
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
      LargeImageIndex = 0
    end
  end
end
)";
  struct {
    const char* Options;
    Integer GlyphSize;
  } const cases[] = {
      {"    ImageOptions.HotImages = Hot\n    ImageOptions.LargeImages = Large\n    ImageOptions.LargeIcons = True\n"
       "    ImageOptions.UseLargeImagesForLargeIcons = True\n",
       48},
      {"    ImageOptions.HotImages = Hot\n    ImageOptions.LargeImages = Large\n    ImageOptions.LargeIcons = True\n", 32},
      {"    ImageOptions.HotImages = Hot\n    ImageOptions.LargeIcons = True\n"
       "    ImageOptions.UseLargeImagesForLargeIcons = True\n",
       32},
      {"    ImageOptions.HotImages = Hot\n    ImageOptions.LargeImages = Large\n", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Options);
    Owned<TForm> form(new TForm(nullptr));
    TdxBarManager* manager = ShowFormFromText(form.get(), head + c.Options + tail);
    ASSERT_NE(manager, nullptr);
    TdxBarImageOptions* options = manager->GetImageOptions();
    EXPECT_EQ(options->GetGlyphSize(), c.GlyphSize);
    TdxBar* bar = manager->GetBar(0);
    const TRect r = bar->GetLinks()->GetItem(0)->GetItemRect();
    EXPECT_GE(r.Bottom - r.Top, c.GlyphSize);

    ASSERT_EQ(options->GetHotImages(), form->FindComponent("Hot"));
    form->FindComponent("Hot")->Free();
    EXPECT_EQ(options->GetHotImages(), nullptr);
    if (std::string(c.Options).find("LargeImages = ") != std::string::npos) {
      TComponent* large = form->FindComponent("Large");
      ASSERT_EQ(options->GetLargeImages(), large);
      large->Free();
      EXPECT_EQ(options->GetLargeImages(), nullptr);
    }
    RedrawWindow(bar->GetControl()->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    orv::headless::ProcessMessages();
  }
}

}  // namespace

namespace {

// A form whose panel gets its context menu through the manager's popup menu links.
const char* const kPopupLinksForm = R"(object FLinks: TForm
  Left = 40
  Top = 40
  Caption = 'Links'
  ClientHeight = 240
  ClientWidth = 400
  object Panel1: TPanel
    Left = 100
    Top = 60
    Width = 200
    Height = 120
  end
  object dxBarManager1: TdxBarManager
    PopupMenuLinks = <
      item
        Control = Panel1
        PopupMenu = pmPanel
        ProcessChildren = False
      end>
    Style = bmsStandard
    object bCopy: TdxBarButton
      Caption = 'Copy'
      Category = 0
    end
  end
  object pmPanel: TdxBarPopupMenu
    BarManager = dxBarManager1
    ItemLinks = <
      item
        ItemName = 'bCopy'
      end>
  end
end
)";

struct TDescriptionReadDesigner : IDesignerNotify {
  int Modified_ = 0;
  void Modified() override { ++Modified_; }
};

// Reads a description into a new form in the designer; answers how many changes the designer
// was told of.
int ChangesReportedReading(const char* text) {
  Owned<TForm> form(new TForm(nullptr));
  TDescriptionReadDesigner designer;
  form->SetDesigner(&designer);
  IncludeComponentState(form.get(), TComponentState{csDesigning});
  orv::ReadComponentFromText(form.get(), text);
  auto* popup = dynamic_cast<TdxBarPopupMenu*>(form->FindComponent("pmPanel"));
  if (popup) {
    EXPECT_EQ(popup->GetItemLinks()->GetCount(), 1);
    if (popup->GetItemLinks()->GetCount() == 1) {
      EXPECT_EQ(popup->GetItemLinks()->GetItem(0)->GetItem(), form->FindComponent("bCopy"));
    }
  }
  form->SetDesigner(nullptr);
  return designer.Modified_;
}

// A popup menu's links taking their items while the form is read in the designer is part of the
// reading: the designer hears of no more changes than for the form without the menu.
TEST_F(BarManagerDescriptionTest, APopupMenuReadInTheDesignerReportsNoChange) {
  const std::string withMenu = kPopupLinksForm;
  std::string withoutMenu = withMenu.substr(0, withMenu.find("  object pmPanel")) + "end\n";
  // Without the menu, the popup menu link names no menu.
  const std::string links = withoutMenu.substr(withoutMenu.find("    PopupMenuLinks"));
  withoutMenu.erase(withoutMenu.find("    PopupMenuLinks"), links.find("    Style"));
  EXPECT_EQ(ChangesReportedReading(withMenu.c_str()), ChangesReportedReading(withoutMenu.c_str()));
}

// Opening a form that holds a bar manager in the designer is no edit of it: the category the
// manager makes for itself before the reader fills it in is not reported, and the category the
// description names is the one read.
TEST_F(BarManagerDescriptionTest, AManagerReadInTheDesignerReportsNoChange) {
  const char* const text = R"(object FOpened: TForm
  Left = 40
  Top = 40
  Caption = 'Opened'
  ClientHeight = 240
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'File')
    Categories.ItemsVisibles = (
      2)
    Categories.Visibles = (
      True)
    Style = bmsStandard
    object bOpen: TdxBarButton
      Caption = 'Open'
      Category = 0
    end
  end
end
)";
  EXPECT_EQ(ChangesReportedReading(text), 0);
  Owned<TForm> form(new TForm(nullptr));
  IncludeComponentState(form.get(), TComponentState{csDesigning});
  orv::ReadComponentFromText(form.get(), text);
  auto* manager = dynamic_cast<TdxBarManager*>(form->FindComponent("dxBarManager1"));
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->GetCategories()->GetCount(), 1);
  EXPECT_EQ(manager->GetCategories()->Get(0), "File"_a);
}

// The popup menu links a description gives the manager: a right click on the panel shows the
// linked menu there, and the written description keeps the link for the next reading.
TEST_F(BarManagerDescriptionTest, APopupMenuLinkIsReadFromTheDescriptionAndShowsItsMenuOnARightClick) {
  std::string written;
  {
    Owned<TForm> form(new TForm(nullptr));
    TdxBarManager* manager = ShowFormFromText(form.get(), kPopupLinksForm);
    ASSERT_NE(manager, nullptr);
    auto* panel = dynamic_cast<TPanel*>(form->FindComponent("Panel1"));
    auto* popup = dynamic_cast<TdxBarPopupMenu*>(form->FindComponent("pmPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(manager->GetPopupMenuLinks()->GetCount(), 1);
    TdxBarPopupMenuLink* link = manager->GetPopupMenuLinks()->GetItem(0);
    EXPECT_EQ(link->GetControl(), panel);
    EXPECT_EQ(link->GetPopupMenu(), popup);
    EXPECT_FALSE(link->GetProcessChildren());
    // The menu runs its own loop while shown: it is closed from there once seen.
    const TPoint at = panel->ClientToScreen(TPoint{30, 40});
    TRect shown{};
    bool seen = false;
    orv::headless::SetIdleHandler([&] {
      TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
      if (!menu || seen) return false;
      seen = true;
      RECT r{};
      GetWindowRect(menu->GetHandle(), &r);
      shown = TRect{r.Left, r.Top, r.Right, r.Bottom};
      orv::headless::PressKey(VK_ESCAPE);
      return true;
    });
    orv::headless::Click(at.X, at.Y, 1);
    orv::headless::ProcessMessages();
    orv::headless::SetIdleHandler(nullptr);
    ASSERT_TRUE(seen) << "no menu on the right click";
    EXPECT_EQ(shown.Left, at.X);
    EXPECT_EQ(shown.Top, at.Y);
    EXPECT_FALSE(popup->IsShown());
    written = orv::WriteComponentToText(form.get());
    EXPECT_NE(ManagerSection(written).find("PopupMenuLinks = <"), std::string::npos) << written;
  }
  Owned<TForm> copy(new TForm(nullptr));
  TdxBarManager* manager = ShowFormFromText(copy.get(), written);
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->GetPopupMenuLinks()->GetCount(), 1);
  EXPECT_EQ(manager->GetPopupMenuLinks()->GetItem(0)->GetControl(), copy->FindComponent("Panel1"));
  EXPECT_EQ(manager->GetPopupMenuLinks()->GetItem(0)->GetPopupMenu(), copy->FindComponent("pmPanel"));
  EXPECT_FALSE(manager->GetPopupMenuLinks()->GetItem(0)->GetProcessChildren());
}


// A library control (here a tab control) takes a bar popup menu as its PopupMenu in a form
// description: the form reads, a right click shows the menu, and the description written back
// names the menu again.
TEST_F(BarManagerDescriptionTest, ALibraryControlsBarPopupMenuIsReadShownAndWritten) {
  const char* const text = R"(object FTab: TForm
  Left = 40
  Top = 40
  Caption = 'Tab'
  ClientHeight = 240
  ClientWidth = 400
  object Tab1: TcxTabControl
    Left = 100
    Top = 60
    Width = 200
    Height = 120
    PopupMenu = pmTab
  end
  object dxBarManager1: TdxBarManager
    Style = bmsStandard
    object bCopy: TdxBarButton
      Caption = 'Copy'
      Category = 0
    end
  end
  object pmTab: TdxBarPopupMenu
    BarManager = dxBarManager1
    ItemLinks = <
      item
        ItemName = 'bCopy'
      end>
  end
end
)";
  std::string written;
  {
    Owned<TForm> form(new TForm(nullptr));
    ASSERT_NE(ShowFormFromText(form.get(), text), nullptr);
    auto* tab = dynamic_cast<TcxTabControl*>(form->FindComponent("Tab1"));
    auto* popup = dynamic_cast<TdxBarPopupMenu*>(form->FindComponent("pmTab"));
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(tab->GetPopupMenuValue(), popup);
    const TPoint at = tab->ClientToScreen(TPoint{30, 40});
    bool seen = false;
    orv::headless::SetIdleHandler([&] {
      if (!popup->GetSubMenuControl() || seen) return false;
      seen = true;
      orv::headless::PressKey(VK_ESCAPE);
      return true;
    });
    orv::headless::Click(at.X, at.Y, 1);
    orv::headless::ProcessMessages();
    orv::headless::SetIdleHandler(nullptr);
    EXPECT_TRUE(seen) << "no menu on the right click";
    written = orv::WriteComponentToText(form.get());
  }
  EXPECT_NE(written.find("PopupMenu = pmTab"), std::string::npos) << written;
  Owned<TForm> copy(new TForm(nullptr));
  ASSERT_NE(ShowFormFromText(copy.get(), written), nullptr);
  auto* tab = dynamic_cast<TcxTabControl*>(copy->FindComponent("Tab1"));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetPopupMenuValue(), copy->FindComponent("pmTab"));
}

// A panel whose link does not take its children's clicks: a right click on an edit inside it
// shows no menu, a right click on the panel itself shows it.
TEST_F(BarManagerDescriptionTest, APopupMenuLinkWithoutChildrenIgnoresARightClickOnAChildWindow) {
  std::string text = kPopupLinksForm;
  const std::string panelEnd = "    Height = 120\n  end\n";
  ASSERT_NE(text.find(panelEnd), std::string::npos);
  text.replace(text.find(panelEnd), panelEnd.size(),
               "    Height = 120\n    object Edit1: TEdit\n      Left = 10\n      Top = 10\n      Width = 100\n"
               "      Height = 21\n    end\n  end\n");
  struct TCase {
    TPoint at;
    bool menu;
  } cases[] = {{TPoint{30, 20}, false}, {TPoint{150, 80}, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.menu ? "on the panel" : "on the edit");
    Owned<TForm> form(new TForm(nullptr));
    ASSERT_NE(ShowFormFromText(form.get(), text), nullptr);
    auto* panel = dynamic_cast<TPanel*>(form->FindComponent("Panel1"));
    auto* popup = dynamic_cast<TdxBarPopupMenu*>(form->FindComponent("pmPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(form->FindComponent("Edit1"), nullptr);
    bool seen = false;
    orv::headless::SetIdleHandler([&] {
      if (!popup->GetSubMenuControl() || seen) return false;
      seen = true;
      orv::headless::PressKey(VK_ESCAPE);
      return true;
    });
    const TPoint at = panel->ClientToScreen(c.at);
    orv::headless::Click(at.X, at.Y, 1);
    orv::headless::ProcessMessages();
    orv::headless::SetIdleHandler(nullptr);
    EXPECT_EQ(seen, c.menu);
  }
}
}  // namespace

namespace {

// A toolbar whose three links name their items each in its own way: by "ItemName" (what is
// written), by the published reference "Item", and by "Item = nil" before an "ItemName" (a link
// being read has no item yet, so nil leaves it alone).
const char* const kLinkItemForm = R"(object FLinkItems: TForm
  Left = 40
  Top = 40
  Caption = 'Link items'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
      Caption = 'Tools'
      DockingStyle = dsTop
      ItemLinks = <
        item
          ItemName = 'bFind'
        end
        item
          Item = bCopy
        end
        item
          Item = nil
          UserCaption = 'Again'
          ItemName = 'bFind'
        end>
      Row = 0
      Visible = True
    end
    object bFind: TdxBarButton
      Caption = 'Find'
      Category = 0
    end
    object bCopy: TdxBarButton
      Caption = 'Copy'
      Category = 0
    end
  end
end
)";

std::vector<std::string> LinkItemNames(TdxBarItemLinks* links) {
  std::vector<std::string> names;
  for (Integer i = 0; i < links->GetCount(); ++i) {
    TdxBarItem* item = links->GetItem(i)->GetItem();
    names.push_back(item ? std::string(item->GetName()) : "<nil>");
  }
  return names;
}

// What a link publishes, in its order; the item among them is read but never written, so a
// description read and written twice is the same text.
TEST_F(BarManagerDescriptionTest, ALinksItemIsReadAsAReferenceAndNeverWritten) {
  std::string written;
  {
    Owned<TForm> form(new TForm(nullptr));
    TdxBarManager* manager = ShowFormFromText(form.get(), kLinkItemForm);
    ASSERT_NE(manager, nullptr);
    TdxBarItemLinks* links = manager->GetBar(0)->GetLinks();
    EXPECT_EQ(LinkItemNames(links), (std::vector<std::string>{"bFind", "bCopy", "bFind"}));
    EXPECT_EQ(links->GetItem(2)->GetUserCaption(), "Again");
    ASSERT_NE(links->GetItem(1)->GetControl(), nullptr) << "the linked item shows on the toolbar";
    EXPECT_EQ(links->GetItem(1)->GetControl()->GetCaption(), "Copy");

    std::vector<std::string> published;
    for (const orv::BoundProperty& bound : orv::GetPublishedProperties(orv::Instance::Of(links->GetItem(0))))
      published.push_back(std::string(bound.Info->GetName()));
    EXPECT_EQ(published, (std::vector<std::string>{"BeginGroup", "ButtonGroup", "Distributed", "Item",
                                                   "MostRecentlyUsed", "Position", "UserCaption", "UserDefine",
                                                   "UserGlyph", "UserPaintStyle", "UserWidth", "ViewLevels",
                                                   "Visible"}));

    written = orv::WriteComponentToText(form.get());
    EXPECT_EQ(written.find(" Item = "), std::string::npos) << written;
    EXPECT_NE(written.find("ItemName = 'bCopy'"), std::string::npos) << written;
  }
  Owned<TForm> copy(new TForm(nullptr));
  TdxBarManager* manager = ShowFormFromText(copy.get(), written);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(LinkItemNames(manager->GetBar(0)->GetLinks()), (std::vector<std::string>{"bFind", "bCopy", "bFind"}));
  EXPECT_EQ(orv::WriteComponentToText(copy.get()), written);
}

// Set through the published property, the item relinks the link (the toolbar shows the new item
// in its place) and nil frees the link (the toolbar loses it).
TEST_F(BarManagerDescriptionTest, SettingALinksPublishedItemRelinksItAndNilFreesIt) {
  Owned<TForm> form(new TForm(nullptr));
  TdxBarManager* manager = ShowFormFromText(form.get(), kLinkItemForm);
  ASSERT_NE(manager, nullptr);
  TdxBarItemLinks* links = manager->GetBar(0)->GetLinks();
  auto* find = dynamic_cast<TdxBarItem*>(form->FindComponent("bFind"));
  auto* copyItem = dynamic_cast<TdxBarItem*>(form->FindComponent("bCopy"));
  ASSERT_NE(find, nullptr);
  ASSERT_NE(copyItem, nullptr);
  const auto itemProperty = [](TdxBarItemLink* link) {
    orv::BoundProperty bound;
    EXPECT_TRUE(orv::FindProperty(orv::Instance::Of(link), "Item", bound));
    return bound;
  };

  orv::BoundProperty item = itemProperty(links->GetItem(0));
  ASSERT_NE(item.Info, nullptr);
  EXPECT_EQ(item.Info->GetComponent(item.Self), find);
  item.Info->SetComponent(item.Self, copyItem);
  orv::headless::ProcessMessages();
  EXPECT_EQ(LinkItemNames(links), (std::vector<std::string>{"bCopy", "bCopy", "bFind"}));
  ASSERT_NE(links->GetItem(0)->GetControl(), nullptr);
  EXPECT_EQ(links->GetItem(0)->GetControl()->GetCaption(), "Copy");
  EXPECT_EQ(find->GetLinkCount(), 1);
  EXPECT_EQ(copyItem->GetLinkCount(), 2);

  item = itemProperty(links->GetItem(1));
  ASSERT_NE(item.Info, nullptr);
  item.Info->SetComponent(item.Self, nullptr);
  orv::headless::ProcessMessages();
  EXPECT_EQ(LinkItemNames(links), (std::vector<std::string>{"bCopy", "bFind"}));
  EXPECT_EQ(copyItem->GetLinkCount(), 1);
  ASSERT_NE(links->GetItem(1)->GetControl(), nullptr);
  EXPECT_EQ(links->GetItem(1)->GetControl()->GetCaption(), "Again");
}

}  // namespace

namespace {

// List and container items take the sub item's own properties (the glyph, the band, the tearing
// off, the caption shown) from their description as a sub item does.
const char* const kSubItemKindsForm = R"(object FSubItems: TForm
  Left = 40
  Top = 40
  Caption = 'Sub items'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
      Caption = 'Tools'
      DockingStyle = dsTop
      ItemLinks = <
        item
          ItemName = 'liRecent'
        end
        item
          ItemName = 'ciTools'
        end>
      Row = 0
      Visible = True
    end
    object liRecent: TdxBarListItem
      Caption = 'Recent'
      Category = 0
      BarSize = 7
      Detachable = True
      DetachingBar = 0
      ImageIndex = 3
      LargeImageIndex = 4
      ShowCaption = False
      ItemIndex = 1
      Items.Strings = (
        'Omsk'
        'Tara')
      ShowCheck = True
    end
    object ciTools: TdxBarContainerItem
      Caption = 'Tools'
      Category = 0
      BarSize = 5
      Detachable = True
      ImageIndex = 2
      ShowCaption = False
    end
  end
end
)";

std::vector<std::string> PublishedNames(TObject* object) {
  std::vector<std::string> names;
  for (const orv::BoundProperty& bound : orv::GetPublishedProperties(orv::Instance::Of(object)))
    names.push_back(std::string(bound.Info->GetName()));
  return names;
}

// The names an item kind publishes beyond those of every item (a label publishes none of its own).
std::vector<std::string> OwnPublishedNames(TObject* object) {
  Owned<TdxBarLabel> label(new TdxBarLabel(nullptr));
  const std::vector<std::string> common = PublishedNames(label.get());
  std::vector<std::string> names = PublishedNames(object);
  std::erase_if(names, [&common](const std::string& name) { return std::find(common.begin(), common.end(), name) != common.end(); });
  return names;
}

TEST_F(BarManagerDescriptionTest, ListAndContainerItemsReadAndWriteTheSubItemsProperties) {
  std::string written;
  {
    Owned<TForm> form(new TForm(nullptr));
    TdxBarManager* manager = ShowFormFromText(form.get(), kSubItemKindsForm);
    ASSERT_NE(manager, nullptr);
    auto* list = dynamic_cast<TdxBarListItem*>(form->FindComponent("liRecent"));
    auto* container = dynamic_cast<TdxBarContainerItem*>(form->FindComponent("ciTools"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(list->GetBarSize(), 7);
    EXPECT_TRUE(list->GetDetachable());
    EXPECT_EQ(list->GetDetachingBarObject(), manager->GetBar(0));
    EXPECT_EQ(list->GetImageIndex(), 3);
    EXPECT_EQ(list->GetLargeImageIndex(), 4);
    EXPECT_FALSE(list->GetShowCaption());
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_TRUE(list->GetShowCheck());
    EXPECT_EQ(container->GetBarSize(), 5);
    EXPECT_TRUE(container->GetDetachable());
    EXPECT_EQ(container->GetImageIndex(), 2);
    EXPECT_FALSE(container->GetShowCaption());

    // Each kind's names beyond the item's, in their order.
    const std::vector<std::string> subItem{"BarSize",   "Detachable",      "DetachingBar", "Glyph",
                                           "ImageIndex", "LargeGlyph",     "LargeImageIndex", "ShowCaption",
                                           "OnClick",   "OnDetaching",     "OnPaintBar"};
    auto with = [&subItem](std::vector<std::string> more) {
      std::vector<std::string> names = subItem;
      names.insert(names.end(), more.begin(), more.end());
      return names;
    };
    Owned<TdxBarSubItem> plain(new TdxBarSubItem(nullptr));
    EXPECT_EQ(OwnPublishedNames(plain.get()),
              with({"AllowCustomizing", "ItemLinks", "ItemOptions", "OnCloseUp", "OnPopup"}));
    EXPECT_EQ(OwnPublishedNames(list),
              with({"OnGetData", "DataIndex", "ItemIndex", "Items", "ShowCheck", "ShowNumbers"}));
    EXPECT_EQ(OwnPublishedNames(container), with({"OnGetData", "ItemLinks"}));

    written = orv::WriteComponentToText(form.get());
    EXPECT_EQ(written.find("DataIndex"), std::string::npos) << "the position among the entries is not stored";
  }
  Owned<TForm> copy(new TForm(nullptr));
  ASSERT_NE(ShowFormFromText(copy.get(), written), nullptr);
  EXPECT_EQ(orv::WriteComponentToText(copy.get()), written);
  auto* list = dynamic_cast<TdxBarListItem*>(copy->FindComponent("liRecent"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetImageIndex(), 3);
  EXPECT_EQ(list->GetDetachingBar(), 0);
}

}  // namespace

// A menu command a description marks as not recently used (MostRecentlyUsed = False) is hidden
// as rarely used when its menu first opens, wherever it stands among the menu's links, just as
// when the menu is built at run time.
TEST_F(BarManagerDescriptionTest, AMenuLinkReadAsNotRecentlyUsedIsHiddenWhenTheMenuFirstOpens) {
  const char* const text = R"(object FRecent: TForm
  Left = 40
  Top = 40
  Caption = 'Recent'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    MenusShowRecentItemsFirst = True
    ShowFullMenusAfterDelay = False
    Style = bmsEnhanced
    object MainBar: TdxBar
      Caption = 'Main Menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          ItemName = 'sFile'
        end>
      Row = 0
      Visible = True
    end
  end
  object sFile: TdxBarSubItem
    Caption = '&File'
    ItemLinks = <
      item
        MostRecentlyUsed = False
        ItemName = 'bPrint'
      end
      item
        ItemName = 'bOpen'
      end
      item
        ItemName = 'bSave'
      end>
  end
  object bPrint: TdxBarButton
    Caption = 'Print'
  end
  object bOpen: TdxBarButton
    Caption = 'Open'
  end
  object bSave: TdxBarButton
    Caption = 'Save'
  end
end
)";
  Owned<TForm> form(new TForm(nullptr));
  TdxBarManager* manager = ShowFormFromText(form.get(), text);
  ASSERT_NE(manager, nullptr);
  TdxBarSubMenuControl* menu = ClickFirstMainMenuItem(manager);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> shown;
  TdxBarItemLinks* links = menu->GetItemLinks();
  for (Integer i = 0; i < links->GetVisibleItemCount(); ++i)
    shown.push_back(links->GetVisibleItem(i)->GetItem()->GetCaption());
  EXPECT_EQ(shown, (std::vector<std::string>{"Open", "Save"}));
  orv::headless::PressKey(VK_ESCAPE);
  orv::headless::ProcessMessages();
}
