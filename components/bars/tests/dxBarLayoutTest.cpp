// The bar layout written to and read from an ini file, a stream and the settings tree: a layout
// of docked rows, a floating toolbar, a hidden bar, hidden links, user captions and recent use
// comes back exactly; the designed layout kept after loading resets recent use; a store is read
// key by key, so a truncated, damaged, older or hand-edited one gives what it holds and its
// defaults for what it lacks (a bar without its section or its "Visible" is hidden, one without
// its link count has no stored links, a menu without its section keeps its designed links),
// never a broken bar, and the file stays as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "components/bars/dxBar.h"
#include "platform/controls/Forms.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/Headless.h"

namespace {

using LayoutFormPtr = std::unique_ptr<TForm, orv::FreeDeleter>;

// A main menu, a toolbar in the second row, a floating toolbar and a hidden one; a menu of
// three commands, of which the last is hidden.
const char* const kLayoutForm = R"(object FLayout: TForm
  Left = 200
  Top = 150
  Caption = 'Layout'
  ClientHeight = 300
  ClientWidth = 500
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'Default')
    Categories.ItemsVisibles = (
      2)
    Categories.Visibles = (
      True)
    Style = bmsOffice11
    UseSystemFont = True
    object dxBarManager1Bar1: TdxBar
      Caption = 'Main menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'sbFile'
        end
        item
          Visible = True
          ItemName = 'bHelp'
        end>
      MultiLine = True
      OneOnRow = True
      Row = 0
      Visible = True
      WholeRow = True
    end
    object dxBarManager1Bar2: TdxBar
      Caption = 'Standard'
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bNew'
        end
        item
          Visible = True
          ItemName = 'bOpen'
        end
        item
          BeginGroup = True
          Visible = True
          ItemName = 'bSave'
        end>
      Row = 1
      Visible = True
    end
    object dxBarManager1Bar3: TdxBar
      Caption = 'Tools'
      DockingStyle = dsNone
      FloatLeft = 320
      FloatTop = 240
      FloatClientWidth = 90
      FloatClientHeight = 24
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bFind'
        end
        item
          Visible = True
          ItemName = 'bHelp'
        end>
      Visible = True
    end
    object dxBarManager1Bar4: TdxBar
      Caption = 'Hidden'
      DockingStyle = dsBottom
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bFind'
        end>
      Visible = False
    end
    object sbFile: TdxBarSubItem
      Caption = '&File'
      Category = 0
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bNew'
        end
        item
          Visible = True
          ItemName = 'bOpen'
        end
        item
          BeginGroup = True
          Visible = True
          ItemName = 'bSave'
        end>
    end
    object bNew: TdxBarButton
      Caption = '&New'
      Category = 0
    end
    object bOpen: TdxBarButton
      Caption = '&Open'
      Category = 0
    end
    object bSave: TdxBarButton
      Caption = '&Save'
      Category = 0
    end
    object bFind: TdxBarButton
      Caption = '&Find'
      Category = 0
    end
    object bHelp: TdxBarButton
      Caption = '&Help'
      Category = 0
    end
  end
end
)";

// Everything the layout keeps, as one text to compare.
std::string DescribeLinks(TdxBarItemLinks* links) {
  std::ostringstream out;
  for (Integer i = 0; i < links->GetCount(); ++i) {
    TdxBarItemLink* link = links->GetItem(i);
    out << "  " << (link->GetItem() ? link->GetItem()->GetName() : "?") << " group=" << link->GetBeginGroupValue()
        << " visible=" << link->GetVisible() << " define=" << link->GetUserDefine().Bits() << " caption='"
        << link->GetUserCaption() << "' paint=" << link->GetUserPaintStyle() << " position=" << link->GetPosition()
        << " levels=" << link->GetViewLevels().Bits() << " uses=" << link->GetUseCount()
        << " recent=" << link->GetRecentIndex() << "\n";
  }
  return out.str();
}

// A floating toolbar's window sizes itself to its links and writes its client height back to
// the bar; a window made while the manager's update is locked (as when a layout is read) takes
// no height yet, so that height is the window's business and not compared.
bool FloatsWithWindow(TdxBar* bar) { return bar->GetDockingStyle() == dsNone && bar->GetControl(); }

// The saved text with the client heights of floating bars left out (see FloatsWithWindow).
std::string WithoutFloatHeights(std::string text) {
  for (size_t at = text.find("FloatClientHeight="); at != std::string::npos; at = text.find("FloatClientHeight=", at + 1))
    text.erase(at + 18, text.find('\r', at) - (at + 18));
  return text;
}

std::string Describe(TdxBarManager* manager) {
  // Bar windows take their places from posted messages.
  orv::headless::ProcessMessages();
  std::ostringstream out;
  out << "large=" << manager->GetLargeIcons() << " hint=" << manager->GetShowHint()
      << " shortcuts=" << manager->GetShowShortCutInHint() << " animations=" << manager->GetMenuAnimations()
      << " recentFirst=" << manager->GetMenusShowRecentItemsFirst()
      << " fullAfterDelay=" << manager->GetShowFullMenusAfterDelay() << "\n";
  for (Integer i = 0; i < manager->GetBarCount(); ++i) {
    TdxBar* bar = manager->GetBar(i);
    out << "bar '" << bar->GetCaption() << "' dock=" << bar->GetDockingStyle() << " row=" << bar->GetRow()
        << " oneOnRow=" << bar->GetOneOnRow() << " docked=" << bar->GetDockedDockingStyle() << ":"
        << bar->GetDockedLeft() << "," << bar->GetDockedTop() << " float=" << bar->GetFloatLeft() << ","
        << bar->GetFloatTop() << " " << bar->GetFloatClientWidth() << "x"
        << (FloatsWithWindow(bar) ? std::string("(window)") : std::to_string(bar->GetFloatClientHeight()))
        << " visible=" << bar->GetVisible() << "\n"
        << DescribeLinks(bar->GetLinks());
  }
  for (Integer i = 0; i < manager->GetItemCount(); ++i)
    if (auto* subItem = dynamic_cast<TCustomdxBarSubItem*>(manager->GetItem(i)))
      out << "menu " << subItem->GetName() << "\n" << DescribeLinks(subItem->GetLinks());
  return out.str();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class BarLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    char pattern[] = "/tmp/orv-bar-layout-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
    Form = Load();
    Manager = GetBarManagerOwnedBy(Form.get());
    ASSERT_NE(Manager, nullptr);
    Designed = Describe(Manager);
  }
  void TearDown() override {
    Form.reset();
    Other.reset();
    std::system(("rm -rf '" + Folder + "'").c_str());
    orv::headless::Reset();
  }

  LayoutFormPtr Load(const std::string& extra = std::string()) {
    LayoutFormPtr form(new TForm(nullptr));
    std::string text = kLayoutForm;
    if (!extra.empty()) text.insert(text.find("    Style = bmsOffice11"), extra);
    orv::ReadComponentFromText(form.get(), text);
    return form;
  }

  TdxBarItem* Item(TdxBarManager* manager, const char* name) { return manager->GetItemByName(name); }

  // Moves, floats, hides and uses things, so that the layout differs from the designed one in
  // every value the layout keeps.
  void Customize(TdxBarManager* manager) {
    manager->SetLargeIcons(true);
    manager->SetShowHint(false);
    manager->SetMenuAnimations(maSlide);
    manager->SetShowFullMenusAfterDelay(false);
    TdxBar* standard = manager->GetBar(1);
    standard->SetRow(2);
    standard->SetOneOnRow(true);
    standard->SetDockedLeft(40);
    TdxBar* tools = manager->GetBar(2);
    tools->SetFloatLeft(410);
    tools->SetFloatTop(95);
    tools->SetFloatClientWidth(120);
    tools->SetDockingStyle(dsLeft);
    tools->SetDockingStyle(dsNone);
    manager->GetBar(3)->SetVisible(true);
    manager->GetBar(0)->SetVisible(true);
    // The toolbar: a user caption, a hidden link, a link dropped and one added.
    TdxBarItemLinks* links = standard->GetLinks();
    links->GetItem(0)->SetUserCaption("Создать"_a);
    links->GetItem(0)->SetUserDefine(TdxBarUserDefines{udCaption, udPaintStyle});
    links->GetItem(0)->SetUserPaintStyle(psCaptionGlyph);
    links->GetItem(1)->SetVisible(false);
    links->GetItem(2)->SetPosition(ipContinuesRow);
    links->AddItem(Item(manager, "bFind"))->SetBeginGroup(true);
    // Recent use in the menu: Save three times, New once.
    TdxBarItemLinks* menu = static_cast<TCustomdxBarSubItem*>(Item(manager, "sbFile"))->GetLinks();
    for (int i = 0; i < 3; ++i) menu->GetItem(2)->MarkUsed();
    menu->GetItem(0)->MarkUsed();
  }

  std::string Path(const char* name) const { return Folder + "/" + name; }

  std::string Folder;
  LayoutFormPtr Form, Other;
  TdxBarManager* Manager = nullptr;
  std::string Designed;
};

TEST_F(BarLayoutTest, ACustomizedLayoutComesBackFromAnIniFileAndAStream) {
  Customize(Manager);
  const std::string customized = Describe(Manager);
  ASSERT_NE(customized, Designed);
  const std::string file = Path("layout.ini");
  Manager->SaveToIniFile(file.c_str());
  TMemoryStream stream;
  Manager->SaveToStream(&stream);
  EXPECT_EQ(std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize())), ReadFile(file));

  // A second window of the same design (the first goes, so that it takes the same name) reads
  // the file ...
  Form.reset();
  Other = Load();
  TdxBarManager* other = GetBarManagerOwnedBy(Other.get());
  ASSERT_EQ(Describe(other), Designed);
  EXPECT_TRUE(other->LoadFromIniFile(file.c_str()));
  EXPECT_EQ(Describe(other), customized);
  // ... and writes it back byte for byte.
  const std::string again = Path("again.ini");
  other->SaveToIniFile(again.c_str());
  EXPECT_EQ(WithoutFloatHeights(ReadFile(again)), WithoutFloatHeights(ReadFile(file)));

  // The stream, read into a fresh design.
  Other.reset();
  Other = Load();
  other = GetBarManagerOwnedBy(Other.get());
  stream.SetPosition(0);
  EXPECT_TRUE(other->LoadFromStream(&stream));
  EXPECT_EQ(Describe(other), customized);
}

// A link its menu hides stays hidden in a saved layout read back and in a full reset of the bar
// that holds the menu: a menu's links keep their visibility as a toolbar's do.
TEST_F(BarLayoutTest, AHiddenLinkOfAMenuStaysHiddenThroughTheLayoutAndAFullReset) {
  const auto loadWithHiddenSave = [] {
    std::string text = kLayoutForm;
    const std::string shown = "Visible = True\n          ItemName = 'bSave'";
    const size_t at = text.rfind(shown);  // the menu's link: the menu follows the bars
    text.replace(at, shown.size(), "Visible = False\n          ItemName = 'bSave'");
    LayoutFormPtr form(new TForm(nullptr));
    orv::ReadComponentFromText(form.get(), text);
    return form;
  };
  Form.reset();
  Form = loadWithHiddenSave();
  Manager = GetBarManagerOwnedBy(Form.get());
  const auto menuLinks = [](TdxBarManager* manager) {
    return static_cast<TCustomdxBarSubItem*>(manager->GetItemByName("sbFile"))->GetLinks();
  };
  ASSERT_FALSE(menuLinks(Manager)->GetItem(2)->GetVisible());
  Manager->SetUseFullReset(true);
  Manager->GetBar(0)->Reset();
  ASSERT_EQ(menuLinks(Manager)->GetCount(), 3);
  EXPECT_FALSE(menuLinks(Manager)->GetItem(2)->GetVisible()) << "after the full reset";
  EXPECT_EQ(menuLinks(Manager)->GetVisibleItemCount(), 2);
  // The program shows the hidden link and hides the first; the layout keeps both.
  menuLinks(Manager)->GetItem(2)->SetVisible(true);
  menuLinks(Manager)->GetItem(0)->SetVisible(false);
  const std::string file = Path("layout.ini");
  Manager->SaveToIniFile(file.c_str());
  Form.reset();
  Other = loadWithHiddenSave();
  TdxBarManager* other = GetBarManagerOwnedBy(Other.get());
  EXPECT_TRUE(other->LoadFromIniFile(file.c_str()));
  ASSERT_EQ(menuLinks(other)->GetCount(), 3);
  EXPECT_FALSE(menuLinks(other)->GetItem(0)->GetVisible()) << "read back";
  EXPECT_TRUE(menuLinks(other)->GetItem(2)->GetVisible()) << "read back";
}

TEST_F(BarLayoutTest, SectionsAreNamedByFormAndManagerAndSavingReplacesOnlyThem) {
  const std::string file = Path("layout.ini");
  WriteFile(file, "[Other]\r\nKey=1\r\n\r\n[FLayout.dxBarManager1.Bar7]\r\nCaption=Stale\r\n\r\n");
  Manager->SaveToIniFile(file.c_str());
  TMemIniFile ini(file.c_str());
  TStringList sections;
  ini.ReadSections(&sections);
  ASSERT_GE(sections.GetCount(), 6);
  EXPECT_EQ(sections.Get(0), "Other");
  EXPECT_EQ(sections.Get(1), "FLayout.dxBarManager1.Main");
  EXPECT_EQ(sections.Get(2), "FLayout.dxBarManager1.Items");
  EXPECT_EQ(sections.Get(3), "FLayout.dxBarManager1.Bar0");
  EXPECT_EQ(sections.Get(4), "FLayout.dxBarManager1.Bar0.ItemLink0");
  EXPECT_EQ(sections.IndexOf("FLayout.dxBarManager1.Bar7"), -1);
  EXPECT_GE(sections.IndexOf("FLayout.dxBarManager1.SubItem_sbFile.ItemLink2"), 0);
  EXPECT_EQ(ini.ReadInteger("Other", "Key", 0), 1);
  EXPECT_EQ(ini.ReadInteger("FLayout.dxBarManager1.Main", "Version", 0), 46);
  EXPECT_EQ(ini.ReadInteger("FLayout.dxBarManager1.Main", "BarCount", 0), 4);
  EXPECT_EQ(ini.ReadString("FLayout.dxBarManager1.Bar2", "Caption", ""), "Tools");
  EXPECT_EQ(ini.ReadInteger("FLayout.dxBarManager1.Bar2", "ItemLinkCount", 0), 2);
  EXPECT_EQ(ini.ReadString("FLayout.dxBarManager1.Bar1.ItemLink2", "ItemName", ""), "bSave");
  EXPECT_TRUE(ini.ReadBool("FLayout.dxBarManager1.Items", "bHelp", false));
  // Only the snapshot keeps which links were designed as recently used.
  EXPECT_FALSE(ini.ValueExists("FLayout.dxBarManager1.Bar1.ItemLink0", "MostRecentlyUsed"));
  EXPECT_TRUE(Manager->GetSnapshot()->ValueExists("FLayout.dxBarManager1.Bar1.ItemLink0", "MostRecentlyUsed"));

  // The classic style keeps no recent use.
  Manager->SetStyle(bmsStandard);
  Manager->SaveToIniFile(file.c_str());
  TMemIniFile classic(file.c_str());
  EXPECT_FALSE(classic.ValueExists("FLayout.dxBarManager1.Main", "MenusShowRecentItemsFirst"));
  EXPECT_FALSE(classic.ValueExists("FLayout.dxBarManager1.SubItem_sbFile.ItemLink0", "UseCount"));
  EXPECT_FALSE(classic.ValueExists("FLayout.dxBarManager1.SubItem_sbFile.ItemLink0", "RecentIndex"));
}

TEST_F(BarLayoutTest, TheSettingsTreeIsAnIniFileInTheUserConfigurationFolder) {
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = previous ? previous : "";
  setenv("XDG_CONFIG_HOME", (Folder + "/config").c_str(), 1);
  Customize(Manager);
  const std::string customized = Describe(Manager);
  Manager->SaveToRegistry("Software\\Firm\\App");
  Form.reset();
  const std::string file = Folder + "/config/Firm/App.ini";
  TMemIniFile tree(file.c_str());
  EXPECT_EQ(tree.ReadInteger("\\Software\\Firm\\App\\", "BarCount", 0), 4);
  EXPECT_EQ(tree.ReadString("\\Software\\Firm\\App\\Bar1\\ItemLink0", "ItemName", ""), "bNew");
  EXPECT_EQ(tree.ReadString("\\Software\\Firm\\App\\Bar1\\ItemLink0", "UserCaption", ""), "Создать"_a);

  Other = Load();
  TdxBarManager* other = GetBarManagerOwnedBy(Other.get());
  EXPECT_TRUE(other->LoadFromRegistry("\\Software\\Firm\\App\\"));
  EXPECT_EQ(Describe(other), customized);
  // A path nothing was saved under is no layout: nothing changes.
  Other.reset();
  Other = Load();
  other = GetBarManagerOwnedBy(Other.get());
  EXPECT_FALSE(other->LoadFromRegistry("Software\\Firm\\Elsewhere"));
  EXPECT_EQ(Describe(other), Designed);
  if (previous)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(BarLayoutTest, ItemsTheLayoutDidNotKnowKeepTheirDesignedPlaceAndLostItemsDrop) {
  // The layout of a version of the program without Open (which its design places after New).
  Manager->GetBar(1)->GetLinks()->GetItem(1)->Free();
  static_cast<TCustomdxBarSubItem*>(Manager->GetItemByName("sbFile"))->GetLinks()->GetItem(1)->Free();
  const std::string file = Path("layout.ini");
  Manager->SaveToIniFile(file.c_str());
  // The program gained Open after the layout was saved, and lost a command the layout names.
  TMemIniFile ini(file.c_str());
  ini.EraseSection("FLayout.dxBarManager1.Items");
  ini.WriteInteger("FLayout.dxBarManager1.Items", "ItemCount", 4);
  for (const char* name : {"sbFile", "bNew", "bSave", "bFind", "bHelp"}) ini.WriteBool("FLayout.dxBarManager1.Items", name, true);
  ini.WriteString("FLayout.dxBarManager1.Bar2.ItemLink1", "ItemName", "bGone");
  ini.UpdateFile();
  Form.reset();

  Other = Load();
  TdxBarManager* other = GetBarManagerOwnedBy(Other.get());
  EXPECT_TRUE(other->LoadFromIniFile(file.c_str()));
  auto names = [](TdxBarItemLinks* links) {
    std::string s;
    for (Integer i = 0; i < links->GetCount(); ++i) s += links->GetItem(i)->GetItem()->GetName() + " ";
    return s;
  };
  // bOpen was not among the stored items: it keeps its place after bNew.
  EXPECT_EQ(names(other->GetBar(1)->GetLinks()), "bNew bOpen bSave ");
  EXPECT_EQ(names(static_cast<TCustomdxBarSubItem*>(other->GetItemByName("sbFile"))->GetLinks()), "bNew bOpen bSave ");
  // The link to a command that is gone disappears.
  EXPECT_EQ(names(other->GetBar(2)->GetLinks()), "bFind ");
}

// The bars and links of a description, without the manager's line and recent use.
std::string WithoutRecentUse(const std::string& description) {
  std::string text = description.substr(description.find("bar '"));
  for (size_t at = text.find(" uses="); at != std::string::npos; at = text.find(" uses=", at))
    text.erase(at, text.find('\n', at) - at);
  return text;
}

TEST_F(BarLayoutTest, ALayoutSavedUnderAnotherStyleIsReadWithItsRecentUseDefaulted) {
  // Saved under the classic style (no recent use stored), read under a style with recent use,
  // and the other way round: the layout is taken, and recent use the store lacks takes its
  // defaults.
  for (const TdxBarManagerStyle saved : {bmsStandard, bmsOffice11}) {
    Form.reset();
    Other.reset();
    Form = Load();
    Manager = GetBarManagerOwnedBy(Form.get());
    orv::headless::ProcessMessages();
    Customize(Manager);
    Manager->SetStyle(saved);
    const std::string customized = WithoutRecentUse(Describe(Manager));
    const std::string file = Path("styled.ini");
    Manager->SaveToIniFile(file.c_str());
    Form.reset();
    Other = Load();
    TdxBarManager* other = GetBarManagerOwnedBy(Other.get());
    other->SetStyle(saved == bmsStandard ? bmsOffice11 : bmsStandard);
    ASSERT_NE(WithoutRecentUse(Describe(other)), customized);
    EXPECT_TRUE(other->LoadFromIniFile(file.c_str())) << "saved under " << saved;
    EXPECT_EQ(WithoutRecentUse(Describe(other)), customized) << "saved under " << saved;
    // Nothing stored of the menu's recent use: it is worked out afresh, as designed.
    if (saved == bmsStandard) {
      const std::string read = Describe(other);
      EXPECT_EQ(read.substr(read.find("menu ")), Designed.substr(Designed.find("menu ")));
    }
  }
}

TEST_F(BarLayoutTest, AMenuSavedWithoutRecentUseIsReadWithItsRecentUseDefaulted) {
  // The menu's UseRecentItems off when the layout is saved and on when it is read, and the other
  // way round: the layout is taken, and the recent use the store lacks (or the menu does not
  // use) takes its defaults.
  for (const Boolean savedWithRecent : {false, true}) {
    SCOPED_TRACE(savedWithRecent ? "saved with recent use" : "saved without recent use");
    Form.reset();
    Other.reset();
    Form = Load();
    Manager = GetBarManagerOwnedBy(Form.get());
    orv::headless::ProcessMessages();
    Customize(Manager);
    static_cast<TCustomdxBarSubItem*>(Item(Manager, "sbFile"))->GetLinks()->SetUseRecentItems(savedWithRecent);
    const std::string customized = WithoutRecentUse(Describe(Manager));
    const std::string file = Path("menu-recent.ini");
    Manager->SaveToIniFile(file.c_str());
    Form.reset();
    Other = Load();
    TdxBarManager* other = GetBarManagerOwnedBy(Other.get());
    auto* menu = static_cast<TCustomdxBarSubItem*>(Item(other, "sbFile"));
    menu->GetLinks()->SetUseRecentItems(!savedWithRecent);
    const std::string fresh = Describe(other);
    ASSERT_NE(WithoutRecentUse(fresh), customized);
    EXPECT_TRUE(other->LoadFromIniFile(file.c_str()));
    EXPECT_EQ(WithoutRecentUse(Describe(other)), customized);
    // Nothing of the menu's recent use came from the store: a menu that uses recent items works
    // it out afresh, as before the read (the Save used three times is not first); one that does
    // not keeps the use counts it had.
    const std::string read = Describe(other);
    if (!savedWithRecent) {
      EXPECT_EQ(read.substr(read.find("menu ")), fresh.substr(fresh.find("menu ")));
    } else {
      for (Integer i = 0; i < menu->GetLinks()->GetCount(); ++i)
        EXPECT_EQ(menu->GetLinks()->GetItem(i)->GetUseCount(), other->GetRecentUseThreshold()) << i;
    }
  }
}

TEST_F(BarLayoutTest, AOneDigitUserDefineOfAnIniFileIsADecimalSet) {
  const std::string file = Path("layout.ini");
  Manager->SaveToIniFile(file.c_str());
  TMemIniFile ini(file.c_str());
  ini.WriteString("FLayout.dxBarManager1.Bar1.ItemLink1", "UserDefine", "5");
  ini.WriteString("FLayout.dxBarManager1.Bar1.ItemLink1", "UserCaption", "Открыть"_a);
  ini.WriteInteger("FLayout.dxBarManager1.Bar1.ItemLink1", "UserPaintStyle", 1);
  ini.UpdateFile();
  ASSERT_TRUE(Manager->LoadFromIniFile(file.c_str()));
  TdxBarItemLink* link = Manager->GetBar(1)->GetLinks()->GetItem(1);
  EXPECT_EQ(link->GetUserDefine(), (TdxBarUserDefines{udCaption, udPaintStyle}));
  EXPECT_EQ(link->GetCaption(), "Открыть"_a);
  EXPECT_EQ(link->GetPaintStyle(), psCaption);
}

TEST_F(BarLayoutTest, ResettingUsageDataBringsBackTheDesignedRecentUse) {
  TdxBarItemLinks* menu = static_cast<TCustomdxBarSubItem*>(Manager->GetItemByName("sbFile"))->GetLinks();
  TdxBarItemLinks* toolbar = Manager->GetBar(1)->GetLinks();
  for (int i = 0; i < 5; ++i) menu->GetItem(2)->MarkUsed();
  toolbar->GetItem(2)->MarkUsed();
  ASSERT_NE(Describe(Manager), Designed);
  Manager->ResetUsageData();
  EXPECT_EQ(Describe(Manager), Designed);
  EXPECT_EQ(menu->GetItem(0)->GetRecentIndex(), 0);
  EXPECT_EQ(menu->GetItem(2)->GetUseCount(), Manager->GetRecentUseThreshold());
}

TEST_F(BarLayoutTest, ALayoutReadWhenLoadingEndsAndWrittenWhenTheWindowGoes) {
  const std::string file = Path("stored.ini");
  const std::string options = "    IniFileName = '" + file + "'\n    StoreInIniFile = True\n";
  // No file yet: the designed layout.
  Form.reset();
  Form = Load(options);
  Manager = GetBarManagerOwnedBy(Form.get());
  EXPECT_EQ(Describe(Manager), Designed);
  Form->HandleNeeded();
  Customize(Manager);
  const std::string customized = Describe(Manager);
  Form.reset();
  ASSERT_TRUE(FileExists(file.c_str()));
  Form = Load(options);
  Manager = GetBarManagerOwnedBy(Form.get());
  EXPECT_EQ(Describe(Manager), customized);
  // The snapshot still holds the design: the usage reset goes back to it.
  Manager->ResetUsageData();
  TdxBarItemLinks* menu = static_cast<TCustomdxBarSubItem*>(Manager->GetItemByName("sbFile"))->GetLinks();
  EXPECT_EQ(menu->GetItem(0)->GetRecentIndex(), 0);
  EXPECT_EQ(menu->GetItem(2)->GetUseCount(), Manager->GetRecentUseThreshold());
}

// Cut points of a saved layout: every line start, inside every name and right after every "=".
std::vector<size_t> CutPoints(const std::string& text) {
  std::vector<size_t> cuts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 0 || text[i - 1] == '\n') {
      cuts.push_back(i);
      if (i + 3 < text.size()) cuts.push_back(i + 3);
    }
    if (text[i] == '=') cuts.push_back(i + 1);
  }
  return cuts;
}

// The blocks of a description: the manager's line, then one block per bar and per menu.
std::vector<std::string> Blocks(const std::string& description) {
  std::vector<std::string> blocks;
  std::istringstream in(description);
  std::string line;
  while (std::getline(in, line)) {
    if (blocks.empty() || line.rfind("bar '", 0) == 0 || line.rfind("menu ", 0) == 0) blocks.emplace_back();
    blocks.back() += line + "\n";
  }
  return blocks;
}

// The text with every line that starts with one of `keys` inside `section` taken out.
std::string WithoutKeys(const std::string& text, const std::string& section, std::vector<std::string> keys) {
  const size_t begin = text.find("[" + section + "]\r\n");
  EXPECT_NE(begin, std::string::npos) << section;
  const size_t end = std::min(text.find("\r\n[", begin + 1), text.size());
  std::string out = text.substr(0, begin);
  std::istringstream in(text.substr(begin, end - begin));
  std::string line;
  while (std::getline(in, line)) {
    bool drop = false;
    for (const std::string& key : keys) drop = drop || line.rfind(key + "=", 0) == 0;
    if (!drop) out += line + "\n";
  }
  return out + text.substr(end);
}

// The text with one section taken out.
std::string WithoutSection(const std::string& text, const std::string& section) {
  const size_t begin = text.find("[" + section + "]\r\n");
  EXPECT_NE(begin, std::string::npos) << section;
  const size_t end = text.find("\r\n[", begin + 1);
  return text.substr(0, begin) + (end == std::string::npos ? std::string() : text.substr(end + 2));
}

// Whether a bar's block shows it hidden without links.
bool HiddenWithoutLinks(const std::string& block) {
  return block.find(" visible=0\n") == block.find('\n') - 10 && block.find('\n') + 1 == block.size();
}

// Whether a bar's block shows it hidden, keeping only links of items the store's item list does
// not name (items the stored layout did not know).
bool HiddenWithOnlyUnknownItems(const std::string& block, const std::string& store) {
  std::istringstream in(block);
  std::string line;
  std::getline(in, line);
  if (line.size() < 10 || line.compare(line.size() - 10, 10, " visible=0") != 0) return false;
  while (std::getline(in, line)) {
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    if (store.find("\n" + name + "=1") != std::string::npos) return false;
  }
  return true;
}

class BarLayoutReadTest : public BarLayoutTest {
 protected:
  // Back to the designed layout, read from the snapshot; bars a read added go.
  void RestoreDesign() {
    while (Manager->GetBarCount() > 4) Manager->GetBar(Manager->GetBarCount() - 1)->Free();
    Manager->ReadLayout(Manager->GetSnapshot(), Manager->GetIniSectionBase(), lskIniFile);
    ASSERT_EQ(Describe(Manager), Designed);
  }
  // From the designed layout, reads `text` as a file; the file is left as it was.
  Boolean ReadText(const std::string& text) {
    RestoreDesign();
    const std::string file = Path("read.ini");
    WriteFile(file, text);
    const Boolean read = Manager->LoadFromIniFile(file.c_str());
    EXPECT_EQ(ReadFile(file), text) << "the file is kept as it was";
    return read;
  }
};

// A file cut anywhere: the bars and the menu whose sections it holds whole come back as saved;
// once the bar count is read, a bar it holds nothing of is hidden without links, and the menu
// it holds nothing of keeps its designed links; what it reads is a layout (saved and read again
// it gives the same); a stream of the same text reads the same.
TEST_F(BarLayoutReadTest, ATruncatedFileOrStreamIsReadForWhatItHolds) {
  Customize(Manager);
  const std::string customized = Describe(Manager);
  const std::vector<std::string> saved = Blocks(customized), designed = Blocks(Designed);
  const std::string full = Path("full.ini");
  Manager->SaveToIniFile(full.c_str());
  const std::string text = ReadFile(full);
  // Where the sections of each block begin (the manager's block: its main section), and the end.
  std::vector<size_t> begins{text.find("[FLayout.dxBarManager1.Main]")};
  for (int i = 0; i < 4; ++i) begins.push_back(text.find("[FLayout.dxBarManager1.Bar" + std::to_string(i) + "]"));
  begins.push_back(text.find("[FLayout.dxBarManager1.SubItem_sbFile]"));
  begins.push_back(text.size());
  ASSERT_EQ(saved.size() + 1, begins.size());
  for (size_t b = 0; b + 1 < begins.size(); ++b) ASSERT_NE(begins[b], std::string::npos) << b;
  const size_t barCountEnd = text.find("BarCount=4\r\n") + 10;
  ASSERT_LT(barCountEnd, begins[1]);
  Integer partial = 0;
  for (size_t length : CutPoints(text)) {
    if (length >= text.size() - 2) continue;
    SCOPED_TRACE(testing::Message() << "cut at " << length);
    const std::string cut = text.substr(0, length);
    const Boolean read = ReadText(cut);
    const std::string now = Describe(Manager);
    const std::vector<std::string> blocks = Blocks(now);
    ASSERT_EQ(blocks.size(), saved.size());
    EXPECT_EQ(Manager->GetBarCount(), 4);
    if (length >= begins[1]) {
      EXPECT_TRUE(read);
    }
    if (!read) {
      EXPECT_EQ(now, Designed);
    }
    for (size_t b = 0; b < blocks.size(); ++b) {
      if (length >= begins[b + 1])
        EXPECT_EQ(blocks[b], saved[b]) << "block " << b << " is whole in the file";
      else if (length <= begins[b] && b >= 1 && b <= 4 && length >= barCountEnd)
        EXPECT_TRUE(HiddenWithOnlyUnknownItems(blocks[b], cut)) << "bar block " << b << " is not in the file\n"
                                                                << blocks[b];
      else if (length <= begins[b])
        EXPECT_EQ(blocks[b], designed[b]) << "block " << b << " is not in the file";
      else if (blocks[b] != saved[b] && blocks[b] != designed[b])
        ++partial;
    }
    EXPECT_EQ(now.find("  ? "), std::string::npos) << "a link without an item";
    // What was read is a layout of its own.
    TMemoryStream stream;
    Manager->SaveToStream(&stream);
    RestoreDesign();
    stream.SetPosition(0);
    EXPECT_TRUE(Manager->LoadFromStream(&stream));
    EXPECT_EQ(Describe(Manager), now);
    // The stream of the cut text reads as the file does.
    RestoreDesign();
    TStringStream cutStream(cut);
    EXPECT_EQ(Manager->LoadFromStream(&cutStream), read);
    EXPECT_EQ(Describe(Manager), now);
  }
  // Cuts inside a block's sections read the part before the cut.
  EXPECT_GT(partial, 20);
}

// A damaged value reads as if its key were missing: it takes its default, and every other key of
// the store is read.
TEST_F(BarLayoutReadTest, ADamagedValueReadsAsAMissingKey) {
  Customize(Manager);
  const std::string customized = Describe(Manager);
  const std::string file = Path("layout.ini");
  Manager->SaveToIniFile(file.c_str());
  const std::string text = ReadFile(file);
  struct {
    const char* what;
    std::string section, key, to;
  } damages[] = {
      {"a count that is no number", "FLayout.dxBarManager1.Main", "BarCount", "4x"},
      {"a flag that is no number", "FLayout.dxBarManager1.Main", "ShowHint", "no"},
      {"a docking style out of range", "FLayout.dxBarManager1.Bar2", "DockingStyle", "9"},
      {"a row that is no number", "FLayout.dxBarManager1.Bar1", "Row", "second"},
      {"a link count that is no number", "FLayout.dxBarManager1.Bar1", "ItemLinkCount", "4 links"},
      {"a set byte that is no hex", "FLayout.dxBarManager1.Bar1.ItemLink0", "UserDefine", "0Z"},
      {"a paint style out of range", "FLayout.dxBarManager1.Bar1.ItemLink0", "UserPaintStyle", "-1"},
      {"a use count that is no number", "FLayout.dxBarManager1.SubItem_sbFile.ItemLink2", "UseCount", "many"},
  };
  for (auto& d : damages) {
    SCOPED_TRACE(d.what);
    const std::string missing = WithoutKeys(text, d.section, {d.key});
    ASSERT_NE(missing, text);
    const size_t header = text.find("[" + d.section + "]");
    const size_t at = text.find("\n" + d.key + "=", header) + 1;
    std::string damaged = text;
    damaged.replace(at, text.find('\r', at) - at, d.key + "=" + d.to);
    ASSERT_TRUE(ReadText(missing));
    const std::string expected = Describe(Manager);
    EXPECT_NE(expected, Designed);
    EXPECT_TRUE(ReadText(damaged));
    EXPECT_EQ(Describe(Manager), expected);
  }
  // Bytes that are no ini text at all hold no layout: nothing is read and nothing changes.
  Manager->LoadFromIniFile(file.c_str());
  ASSERT_EQ(Describe(Manager), customized);
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise += char((i * 7919) % 251);
  TStringStream stream(noise);
  EXPECT_FALSE(Manager->LoadFromStream(&stream));
  EXPECT_EQ(Describe(Manager), customized);
}

// Counts that promise more than the store holds: a bar count is read only as far as the store
// has sections (a bar counted but not stored is made hidden and empty), a link count reads only
// the link sections there are, and a lost section header loses only the link it headed.
TEST_F(BarLayoutReadTest, CountsBeyondTheStoredSectionsAreBounded) {
  Customize(Manager);
  const std::string customized = Describe(Manager);
  const std::string file = Path("layout.ini");
  Manager->SaveToIniFile(file.c_str());
  const std::string text = ReadFile(file);
  Integer sections = 0;
  for (size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1)) ++sections;
  if (text.rfind("[", 0) == 0) ++sections;
  struct {
    const char* what;
    std::string from, to;
    Integer bars;
  } damages[] = {
      {"a bar count beyond the bars stored", "BarCount=4", "BarCount=5", 5},
      {"a bar count near the integer limit", "BarCount=4", "BarCount=2147483647", sections},
      {"a link count near the integer limit", "ItemLinkCount=2", "ItemLinkCount=2147483647", 4},
  };
  for (auto& d : damages) {
    SCOPED_TRACE(d.what);
    std::string damaged = text;
    const size_t at = text.find(d.from);
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at, d.from.size(), d.to);
    EXPECT_TRUE(ReadText(damaged));
    ASSERT_EQ(Manager->GetBarCount(), d.bars);
    const std::vector<std::string> now = Blocks(Describe(Manager)), saved = Blocks(customized);
    for (size_t b = 0; b < now.size(); ++b)
      if (b >= 5 && b < now.size() - 1)
        EXPECT_TRUE(HiddenWithoutLinks(now[b])) << "block " << b << "\n" << now[b];
      else
        EXPECT_EQ(now[b], saved[std::min(b, saved.size() - 1)]) << "block " << b;
  }
  std::string damaged = text;
  const std::string header = "[FLayout.dxBarManager1.Bar1.ItemLink2]";
  damaged.replace(damaged.find(header), header.size(), header.substr(0, header.size() - 1));
  EXPECT_TRUE(ReadText(damaged));
  // The lost header's keys fell into the link before it: Open (hidden) gave way to Save.
  TdxBarItemLinks* links = Manager->GetBar(1)->GetLinks();
  ASSERT_EQ(links->GetCount(), 3);
  EXPECT_EQ(links->GetItem(0)->GetItem()->GetName(), "bNew");
  EXPECT_EQ(links->GetItem(1)->GetItem()->GetName(), "bSave");
  EXPECT_EQ(links->GetItem(2)->GetItem()->GetName(), "bFind");
  const std::vector<std::string> now = Blocks(Describe(Manager)), saved = Blocks(customized);
  for (size_t b : {0, 1, 3, 4, 5}) EXPECT_EQ(now[b], saved[b]) << "block " << b;
}

// A store of an older program, or one edited by hand: the keys it lacks take their defaults and
// everything else is read, "Version" is not looked at; a bar section without its link count has
// no links, one without "Visible" is hidden, a bar counted without a section is hidden and empty,
// and a menu without a section keeps its designed links. With the layout kept in a file, what
// was read is what is saved when the window goes.
TEST_F(BarLayoutReadTest, AnOlderOrHandEditedFileIsReadKeyByKey) {
  Customize(Manager);
  TdxBarItemLink* help = Manager->GetBar(2)->GetLinks()->GetItem(1);
  help->SetBeginGroup(true);
  help->SetVisible(false);
  const std::vector<std::string> saved = Blocks(Describe(Manager)), designed = Blocks(Designed);
  const Integer savedToolsWidth = Manager->GetBar(2)->GetFloatClientWidth();
  const TdxBarMenuAnimations designedAnimations = maNone;
  const std::string file = Path("stored.ini");
  Manager->SaveToIniFile(file.c_str());
  std::string text = ReadFile(file);
  const std::string base = "FLayout.dxBarManager1.";
  text.replace(text.find("Version=46"), 10, "Version=3");
  text = WithoutKeys(text, base + "Main", {"MenuAnimations"});
  text = WithoutKeys(text, base + "Bar1", {"ItemLinkCount"});
  text = WithoutKeys(text, base + "Bar2", {"FloatLeft", "Caption"});
  text = WithoutKeys(text, base + "Bar3", {"Visible"});
  text = WithoutKeys(text, base + "Bar2.ItemLink1", {"BeginGroup", "Visible"});
  for (const char* section : {"SubItem_sbFile", "SubItem_sbFile.ItemLink0", "SubItem_sbFile.ItemLink1",
                              "SubItem_sbFile.ItemLink2"})
    text = WithoutSection(text, base + section);
  text.replace(text.find("BarCount=4"), 10, "BarCount=9");
  WriteFile(file, text);

  const std::string options = "    IniFileName = '" + file + "'\n    StoreInIniFile = True\n";
  Form.reset();
  Form = Load(options);
  Manager = GetBarManagerOwnedBy(Form.get());
  Form->HandleNeeded();
  const std::string read = Describe(Manager);
  const std::vector<std::string> blocks = Blocks(read);
  ASSERT_EQ(blocks.size(), saved.size() + 5);
  ASSERT_EQ(Manager->GetBarCount(), 9);
  for (size_t b = 5; b < 10; ++b) EXPECT_TRUE(HiddenWithoutLinks(blocks[b])) << "bar counted without a section";
  EXPECT_EQ(Manager->GetMenuAnimations(), designedAnimations);
  EXPECT_TRUE(Manager->GetLargeIcons());
  EXPECT_FALSE(Manager->GetShowHint());
  EXPECT_EQ(blocks[1], saved[1]) << "the main menu, as saved";
  // The toolbar without a link count: placed as saved, without links.
  EXPECT_EQ(blocks[2].substr(0, blocks[2].find('\n')), saved[2].substr(0, saved[2].find('\n')));
  EXPECT_EQ(Manager->GetBar(1)->GetLinks()->GetCount(), 0);
  // The floating toolbar keeps its caption and its designed left edge; the rest as saved.
  TdxBar* tools = Manager->GetBar(2);
  EXPECT_EQ(tools->GetCaption(), "Tools");
  EXPECT_EQ(tools->GetFloatLeft(), 320);
  EXPECT_EQ(tools->GetFloatTop(), 95);
  EXPECT_EQ(tools->GetFloatClientWidth(), savedToolsWidth);
  // The bar without "Visible" is hidden, though it was saved shown.
  ASSERT_NE(saved[4].find(" visible=1\n"), std::string::npos);
  EXPECT_FALSE(Manager->GetBar(3)->GetVisible());
  // The link without its group and visibility keys: no group, visible.
  ASSERT_EQ(tools->GetLinks()->GetCount(), 2);
  EXPECT_FALSE(tools->GetLinks()->GetItem(1)->GetBeginGroupValue());
  EXPECT_TRUE(tools->GetLinks()->GetItem(1)->GetVisible());
  EXPECT_EQ(blocks.back(), designed.back()) << "the menu without a section keeps its designed links";

  // The window goes and saves what it shows; the next start reads it back whole.
  Form.reset();
  Form = Load(options);
  Manager = GetBarManagerOwnedBy(Form.get());
  EXPECT_EQ(Describe(Manager), read);
}

// Toolbars that a hand-edited file puts into one row at places that overlap: each takes its place
// in the row by the places of those already in it, which the ones it pushes along keep; the row's
// order, the windows and the places saved again are those of the bars taken in one by one.
TEST_F(BarLayoutReadTest, ToolbarsReadIntoOneRowAtOverlappingPlacesKeepTheirOrderAndPlaces) {
  const std::string file = Path("row.ini");
  Manager->SaveToIniFile(file.c_str());
  std::string text = ReadFile(file);
  const std::string base = "FLayout.dxBarManager1.";
  // Sets a key of a section, which holds it.
  auto set = [&](const std::string& section, const std::string& key, const std::string& value) {
    const size_t header = text.find("[" + base + section + "]");
    ASSERT_NE(header, std::string::npos) << section;
    const size_t at = text.find("\n" + key + "=", header) + 1;
    ASSERT_LT(at, text.find("\n[", header + 1)) << section << " " << key;
    const size_t from = at + key.size() + 1;
    text.replace(from, text.find('\r', from) - from, value);
  };
  const struct {
    const char* section;
    const char* left;
  } bars[] = {{"Bar1", "30"}, {"Bar2", "0"}, {"Bar3", "0"}};
  for (const auto& bar : bars) {
    set(bar.section, "DockingStyle", "2");
    set(bar.section, "Row", "0");
    set(bar.section, "OneOnRow", "0");
    set(bar.section, "DockedLeft", bar.left);
    set(bar.section, "Visible", "1");
  }
  WriteFile(file, text);
  ASSERT_TRUE(Manager->LoadFromIniFile(file.c_str()));
  orv::headless::ProcessMessages();
  std::ostringstream placed;
  for (Integer i = 1; i < 4; ++i) {
    TdxBar* bar = Manager->GetBar(i);
    TControl* window = bar->GetControl();
    ASSERT_NE(window, nullptr) << i;
    placed << bar->GetCaption() << " row=" << bar->GetRow() << " docked=" << bar->GetDockedLeft()
           << " window=" << window->GetLeft() << "," << window->GetTop() << " " << window->GetWidth() << "x"
           << window->GetHeight() << "\n";
  }
  // Each goes before the first toolbar in the row whose place is not before its own, so the one
  // read last goes first; the toolbars pushed along keep the places they are pushed to.
  EXPECT_EQ(placed.str(),
            "Standard row=0 docked=134 window=134,0 126x22\n"
            "Tools row=0 docked=52 window=52,0 82x22\n"
            "Hidden row=0 docked=0 window=0,0 52x22\n");
  const std::string again = Path("again.ini");
  Manager->SaveToIniFile(again.c_str());
  std::ostringstream saved;
  const std::string savedText = ReadFile(again);
  for (const auto& bar : bars) {
    const size_t header = savedText.find("[" + base + bar.section + "]");
    const size_t at = savedText.find("\nDockedLeft=", header) + 12;
    saved << bar.section << "=" << savedText.substr(at, savedText.find('\r', at) - at) << " ";
  }
  EXPECT_EQ(saved.str(), "Bar1=134 Bar2=52 Bar3=0 ");
}

TEST_F(BarLayoutTest, ASaveThatCannotBeFinishedLeavesTheOldFileWhole) {
  const std::string file = Path("layout.ini");
  Manager->SaveToIniFile(file.c_str());
  const std::string before = ReadFile(file);
  // The new text cannot be written beside the file: the old file stays as it was.
  ASSERT_EQ(mkdir((file + ".new").c_str(), 0700), 0);
  Customize(Manager);
  EXPECT_THROW(Manager->SaveToIniFile(file.c_str()), EFCreateError);
  EXPECT_EQ(ReadFile(file), before);
  rmdir((file + ".new").c_str());
  Manager->SaveToIniFile(file.c_str());
  EXPECT_NE(ReadFile(file), before);
  EXPECT_FALSE(FileExists((file + ".new").c_str()));
}

struct TReportedErrors {
  Integer Count = 0, FileCreation = 0;
  void Handle(TObject*, Exception& e) {
    ++Count;
    if (dynamic_cast<EFCreateError*>(&e)) ++FileCreation;
  }
};

// A layout that cannot be saved when the window goes is reported (not lost without a word), the
// window still goes, and the old file stays whole.
TEST_F(BarLayoutTest, ALayoutThatCannotBeSavedWhenTheWindowGoesIsReported) {
  const std::string file = Path("stored.ini");
  const std::string options = "    IniFileName = '" + file + "'\n    StoreInIniFile = True\n";
  Form.reset();
  Form = Load(options);
  Form->HandleNeeded();
  ASSERT_EQ(mkdir((file + ".new").c_str(), 0700), 0);
  TReportedErrors errors;
  Application->SetOnException(TExceptionEvent(&errors, &TReportedErrors::Handle));
  Form.reset();
  Application->SetOnException(TExceptionEvent());
  EXPECT_EQ(errors.Count, 1);
  EXPECT_EQ(errors.FileCreation, 1);
  EXPECT_FALSE(FileExists(file.c_str()));
  rmdir((file + ".new").c_str());
}

// With both stores, a settings tree that cannot be written is reported and the ini file is
// written all the same.
TEST_F(BarLayoutTest, OneStoreThatCannotBeSavedWhenTheWindowGoesDoesNotCostTheOther) {
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  const std::string kept = previous ? previous : "";
  setenv("XDG_CONFIG_HOME", (Folder + "/config").c_str(), 1);
  const std::string tree = Folder + "/config/Firm/App.ini";
  ASSERT_EQ(tree, orv::RegistryKeyFileName("Software\\Firm\\App"));
  for (const std::string& folder : {Folder + "/config", Folder + "/config/Firm", tree + ".new"})
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
  const std::string file = Path("stored.ini");
  Form.reset();
  Form = Load("    IniFileName = '" + file + "'\n    RegistryPath = 'Software\\Firm\\App'\n" +
              "    StoreInIniFile = True\n    StoreInRegistry = True\n");
  Form->HandleNeeded();
  Customize(GetBarManagerOwnedBy(Form.get()));
  const std::string customized = Describe(GetBarManagerOwnedBy(Form.get()));
  TReportedErrors errors;
  Application->SetOnException(TExceptionEvent(&errors, &TReportedErrors::Handle));
  Form.reset();
  Application->SetOnException(TExceptionEvent());
  EXPECT_EQ(errors.Count, 1);
  EXPECT_EQ(errors.FileCreation, 1);
  EXPECT_FALSE(FileExists(tree.c_str()));
  Other = Load();
  TdxBarManager* other = GetBarManagerOwnedBy(Other.get());
  EXPECT_TRUE(other->LoadFromIniFile(file.c_str()));
  EXPECT_EQ(Describe(other), customized);
  rmdir((tree + ".new").c_str());
  if (previous)
    setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
