// The customization form at run time: opened and closed with the manager's customizing mode,
// its toolbars list, its options acting on the manager, a command dragged from its list onto a
// toolbar and dragged off again, and the pictures of its three pages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarNameEd.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/GoldenImage.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/User.h"

namespace {

const char* const kCustomizedForm = R"(object FCustom: TForm
  Left = 40
  Top = 40
  Caption = 'Custom'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'File'
      'Help')
    Categories.ItemsVisibles = (
      2
      2)
    Categories.Visibles = (
      True
      True)
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
      Caption = 'Main menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bNew'
        end>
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
        end>
      Row = 1
      Visible = True
    end
    object dxBarManager1Bar3: TdxBar
      Caption = 'Tools'
      DockingStyle = dsTop
      Row = 2
      Visible = False
    end
    object bNew: TdxBarButton
      Caption = '&New'
      Category = 0
      Description = 'Makes a new document'
    end
    object bOpen: TdxBarButton
      Caption = '&Open'
      Category = 0
    end
    object bSave: TdxBarButton
      Caption = '&Save'
      Category = 0
      Description = 'Writes the document'
    end
    object bAbout: TdxBarButton
      Caption = '&About'
      Category = 1
    end
  end
end
)";

class BarCustomizationFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kCustomizedForm);
    ASSERT_NE(Manager, nullptr);
  }
  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    Form.reset();
    orv::headless::Reset();
  }
  TdxBarCustomizationForm* Open() {
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    return dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  }
  static std::string Rows(TListBox* list) { return Rows(list->GetItems()); }
  static std::string Rows(TStrings* items) {
    std::string rows;
    for (Integer i = 0; i < items->GetCount(); ++i) rows += items->Get(i) + "|";
    return rows;
  }
  static TPoint ScreenCenter(TWinControl* control, const TRect& rect) {
    POINT p{(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
    ClientToScreen(control->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  static ::testing::AssertionResult Golden(HWND window, const std::string& name) {
    const orv::TImageCheck check = orv::MatchGoldenImage(
        orv::headless::CaptureWindow(window), std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/" + name);
    if (check) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << check.Message;
  }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TdxBarManager* Manager = nullptr;
};

TEST_F(BarCustomizationFormTest, CustomizingOpensTheOneFormAndClosingItEndsCustomizing) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Manager->IsCustomizing());
  EXPECT_EQ(form->GetCaption(), "Customize");
  EXPECT_EQ(form->GetPageControl()->GetPageCount(), 3);
  EXPECT_EQ(Rows(form->GetBarsListBox()), "Main menu|Standard|Tools|");
  EXPECT_EQ(Rows(form->GetCategoriesListBox()), "File|Help|");
  EXPECT_EQ(Rows(form->GetCommandsListBox()), "&New|&Open|&Save|");
  // The first toolbar starts selected.
  EXPECT_EQ(form->GetBarsListBox()->GetItemIndex(), 0);

  // Another manager cannot customize meanwhile.
  std::unique_ptr<TForm, orv::FreeDeleter> other(new TForm(nullptr));
  other->AfterConstruction();
  auto* otherManager = new TdxBarManager(other.get());
  otherManager->SetCustomizingMode(true);
  EXPECT_FALSE(otherManager->IsCustomizing());
  EXPECT_EQ(GetActiveCustomizationForm(), form);

  // Close ends customizing; the form is gone.
  form->GetCloseButton()->Click();
  orv::headless::ProcessMessages();
  EXPECT_EQ(GetActiveCustomizationForm(), nullptr);
  EXPECT_FALSE(Manager->IsCustomizing());
  // And customizing ended from code frees a form opened again.
  ASSERT_NE(Open(), nullptr);
  Manager->SetCustomizingMode(false);
  EXPECT_EQ(GetActiveCustomizationForm(), nullptr);
}

// Escape (through the Close button as the Cancel button) and Enter (the default button) close
// the form from its lists as the Close button does, leaving the bars as they were.
TEST_F(BarCustomizationFormTest, EscapeAndEnterCloseTheFormLikeTheCloseButton) {
  for (int key : {VK_ESCAPE, VK_RETURN}) {
    SCOPED_TRACE(key);
    TdxBarCustomizationForm* form = Open();
    ASSERT_NE(form, nullptr);
    form->GetBarsListBox()->SetFocus();
    ASSERT_EQ(GetFocus(), form->GetBarsListBox()->GetHandle());
    orv::headless::PressKey(key);
    // The application's loop gives the key to the controls as dialog keys.
    Application->ProcessMessages();
    EXPECT_EQ(GetActiveCustomizationForm(), nullptr);
    EXPECT_FALSE(Manager->IsCustomizing());
    EXPECT_EQ(Manager->GetBarCount(), 3);
    EXPECT_TRUE(Manager->GetBar(1)->GetVisible());
    EXPECT_FALSE(Manager->GetBar(2)->GetVisible());
  }
}

// The form opens in the middle of the screen, wherever its default place would be.
TEST_F(BarCustomizationFormTest, TheFormOpensCentredOnTheScreen) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetLeft(), (Screen->GetWidth() - form->GetWidth()) / 2);
  EXPECT_EQ(form->GetTop(), (Screen->GetHeight() - form->GetHeight()) / 2);
}

// At run time a right-click on a category selects it (the list takes the focus) and lists its
// commands; no menu opens.
TEST_F(BarCustomizationFormTest, ARightClickSelectsTheCategoryUnderTheMouse) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  TListBox* categories = form->GetCategoriesListBox();
  ASSERT_EQ(categories->GetItemIndex(), 0);
  const TPoint p = ScreenCenter(categories, categories->ItemRect(1));
  orv::headless::Click(p.X, p.Y, 1);
  orv::headless::ProcessMessages();
  EXPECT_EQ(categories->GetItemIndex(), 1);
  EXPECT_EQ(GetFocus(), categories->GetHandle());
  EXPECT_EQ(Rows(form->GetCommandsListBox()), "&About|");
  EXPECT_EQ(GetActiveCustomizationForm(), form);
}

// A change of the bars or of the commands refills the lists; a list scrolled down stays where it
// was instead of jumping back to its first row.
TEST_F(BarCustomizationFormTest, RefilledListsKeepTheirScrollPosition) {
  for (Integer i = 0; i < 20; ++i) {
    auto* button = new TdxBarButton(Form.get());
    button->SetCaption("Command " + IntToStr(i));
    button->SetCategory(0);
    Manager->AddToolbar(false)->SetCaption("Bar " + IntToStr(i));
  }
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* bars = form->GetBarsListBox();
  TListBox* commands = form->GetCommandsListBox();
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  commands->SetTopIndex(5);
  form->SetActivePageIndex(0);
  orv::headless::ProcessMessages();
  // The selected bar stays in view.
  form->GetSelectionController()->ChangeSelection(Manager->GetBar(6), 2);
  ASSERT_EQ(bars->GetItemIndex(), 6);
  bars->SetTopIndex(4);
  ASSERT_EQ(commands->GetTopIndex(), 5);
  ASSERT_EQ(bars->GetTopIndex(), 4);
  // A command of another category joins; a bar is renamed.
  auto* extra = new TdxBarButton(Form.get());
  extra->SetCategory(1);
  Manager->GetBar(2)->SetCaption("Tools 2");
  EXPECT_EQ(commands->GetTopIndex(), 5);
  EXPECT_EQ(bars->GetTopIndex(), 4);
  EXPECT_EQ(bars->GetItemIndex(), 6);
  // A bar added becomes the selected one, brought into view at the bottom of the list.
  Manager->AddToolbar(false)->SetCaption("Extra");
  orv::headless::ProcessMessages();
  const Integer last = bars->GetItems()->GetCount() - 1;
  EXPECT_EQ(bars->GetItemIndex(), last);
  EXPECT_EQ(bars->GetTopIndex(), last - bars->GetClientHeight() / bars->GetItemHeight() + 1);
  EXPECT_EQ(commands->GetTopIndex(), 5);
}

struct THelpClicks {
  Integer Count = 0;
  void Click(TObject*) { ++Count; }
};

// The help button shows only with the manager's ShowHelpButton, draws the manager's help glyph
// (its bottom-left colour left out), follows both when code changes them while the form is
// open, and its click runs the manager's help-button event.
TEST_F(BarCustomizationFormTest, TheHelpButtonShowsTheManagersGlyphAndRunsItsEvent) {
  THelpClicks clicks;
  Manager->SetOnHelpButtonClick(TNotifyEvent(&clicks, &THelpClicks::Click));
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TButton* help = form->GetHelpButton();
  EXPECT_FALSE(help->GetVisible());
  Manager->SetShowHelpButton(true);
  EXPECT_TRUE(help->GetVisible());
  // Without a glyph of the manager the button still shows a mark (a question mark in the text
  // colour), never a blank face.
  {
    orv::headless::ProcessMessages();
    const orv::TSurface blank = orv::headless::CaptureClient(help->GetHandle());
    int marks = 0;
    for (int y = 3; y < 20; ++y)
      for (int x = 3; x < 21; ++x)
        if (orv::PixelToColor(blank.Pixel(x, y)) == std::uint32_t(ColorToRGB(clBtnText))) ++marks;
    EXPECT_GT(marks, 4);
  }
  // A 10 x 10 glyph: a magenta ground (its bottom-left pixel) around a red 4 x 4 square.
  TBitmap glyph;
  glyph.SetWidth(10);
  glyph.SetHeight(10);
  glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
  glyph.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
  glyph.GetCanvas()->GetBrush()->SetColor(clRed);
  glyph.GetCanvas()->FillRect(Rect(3, 3, 7, 7));
  Manager->GetHelpButtonGlyph()->Assign(&glyph);
  orv::headless::ProcessMessages();
  const orv::TSurface picture = orv::headless::CaptureClient(help->GetHandle());
  // 24 x 23 button: the glyph lies at (7, 6) - (17, 16).
  auto at = [&](int x, int y) { return orv::PixelToColor(picture.Pixel(x, y)); };
  const std::uint32_t red = ColorToRGB(clRed), face = ColorToRGB(clBtnFace);
  EXPECT_EQ(at(7 + 3, 6 + 3), red);
  EXPECT_EQ(at(7 + 6, 6 + 6), red);
  EXPECT_EQ(at(7 + 1, 6 + 1), face);
  EXPECT_EQ(at(7 + 8, 6 + 8), face);
  help->Click();
  EXPECT_EQ(clicks.Count, 1);
  Manager->SetShowHelpButton(false);
  EXPECT_FALSE(help->GetVisible());
}

// A change of style or look made by code while the form is open shows at once: the commands are
// drawn by the new look's painter, the Options page shows the panel of the new style and the
// commands list takes its colour.
TEST_F(BarCustomizationFormTest, AnOpenFormFollowsStyleAndLookChangedByCode) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GetPainter()->ClassType(), TdxBarCustomizationFormStandardPainter::StaticClass());
  ASSERT_TRUE(form->GetStandardOptionsPanel()->GetVisible());
  ASSERT_EQ(form->GetCommandsListBox()->GetColor(), clBtnFace);
  struct TCase {
    TdxBarManagerStyle Style;
    TcxLookAndFeelKind Kind;
    TClass Painter;
    Boolean Standard;
    TColor CommandsColor;
  };
  const TCase cases[] = {
      {bmsFlat, lfStandard, TdxBarCustomizationFormFlatPainter::StaticClass(), false, clWindow},
      {bmsOffice11, lfStandard, TdxBarCustomizationFormOffice11Painter::StaticClass(), false, clBtnFace},
      // Under the look and feel, a change of the look alone is followed too.
      {bmsUseLookAndFeel, lfUltraFlat, TdxBarCustomizationFormFlatPainter::StaticClass(), false, clWindow},
      {bmsUseLookAndFeel, lfStandard, TdxBarCustomizationFormStandardPainter::StaticClass(), true, clBtnFace},
      {bmsUseLookAndFeel, lfFlat, TdxBarCustomizationFormStandardPainter::StaticClass(), false, clBtnFace},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Integer(c.Style) << "/" << Integer(c.Kind));
    Manager->GetLookAndFeel()->SetKind(c.Kind);
    Manager->SetStyle(c.Style);
    EXPECT_EQ(form->GetPainter()->ClassType(), c.Painter);
    EXPECT_EQ(form->GetStandardOptionsPanel()->GetVisible(), c.Standard);
    EXPECT_EQ(form->GetEnhancedOptionsPanel()->GetVisible(), !c.Standard);
    EXPECT_EQ(form->GetCommandsListBox()->GetColor(), c.CommandsColor);
  }
}

TEST_F(BarCustomizationFormTest, TheToolbarsListShowsAndHidesBars) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TdxBar* tools = Manager->GetBar(2);
  ASSERT_FALSE(tools->GetVisible());
  form->ToggleBar(2);
  EXPECT_TRUE(tools->GetVisible());
  form->ToggleBar(2);
  EXPECT_FALSE(tools->GetVisible());
  // The main menu cannot be closed: toggling it changes nothing.
  form->ToggleBar(0);
  EXPECT_TRUE(Manager->GetBar(0)->GetVisible());
  // A new toolbar, named in the name dialog, joins the list and becomes the selected one.
  AnsiString proposed;
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    proposed = editor->GetNameEdit()->GetText();
    editor->GetNameEdit()->SetText("Drawing");
    editor->GetOKButton()->Click();
    return true;
  });
  form->NewToolBar();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(proposed, "Custom 1");
  ASSERT_EQ(Manager->GetBarCount(), 4);
  EXPECT_EQ(Manager->GetBar(3)->GetCaption(), "Drawing");
  EXPECT_EQ(form->GetBarsListBox()->GetItems()->GetCount(), 4);
  EXPECT_EQ(form->GetBarsListBox()->GetItemIndex(), 3);
  // Cancelled, the dialog makes no toolbar.
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    editor->GetCancelButton()->Click();
    return true;
  });
  form->NewToolBar();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(Manager->GetBarCount(), 4);
}

// What the name dialog shows and allows: the caption and label of each use, OK only with a
// name, and no toolbar caption given twice.
TEST_F(BarCustomizationFormTest, TheNameDialogRefusesEmptyNamesAndTakenToolbarCaptions) {
  struct Case {
    Integer Kind, Mode;
    const char* Caption;
    const char* Label;
  };
  const Case cases[] = {{0, 0, "Add Toolbar", "&Toolbar name:"},
                        {0, 1, "Rename Toolbar", "&Toolbar name:"},
                        {1, 0, "Add Category", "&Category name:"},
                        {1, 1, "Insert Category", "&Category name:"},
                        {1, 2, "Rename Category", "&Category name:"},
                        {1, 7, "", "&Category name:"}};
  for (const Case& c : cases) {
    std::string caption, label;
    orv::headless::SetIdleHandler([&] {
      TdxBarNameEd* editor = GetActiveNameEditor();
      if (!editor) return false;
      caption = editor->GetCaption();
      label = editor->GetNameLabel()->GetCaption();
      editor->GetCancelButton()->Click();
      return true;
    });
    AnsiString name = "x";
    EXPECT_FALSE(ShowNameEditor(name, c.Kind, c.Mode, nullptr, Manager));
    orv::headless::SetIdleHandler(nullptr);
    EXPECT_EQ(caption, c.Caption) << c.Kind << c.Mode;
    EXPECT_EQ(label, c.Label);
    EXPECT_EQ(name, "x");
  }

  // An empty name cannot be confirmed; one character enables OK.
  std::vector<bool> okEnabled;
  std::vector<std::string> messages;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT type) {
    messages.push_back(text + (type & MB_ICONERROR ? " (error)" : ""));
    return IDOK;
  });
  Integer step = 0;
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    switch (step++) {
      case 0:
        okEnabled.push_back(editor->GetOKButton()->GetEnabled());
        editor->GetNameEdit()->SetText("S");
        okEnabled.push_back(editor->GetOKButton()->GetEnabled());
        // Another toolbar's caption: the dialog stays open with a message.
        editor->GetNameEdit()->SetText("Standard");
        editor->GetOKButton()->Click();
        return true;
      case 1:
        editor->GetNameEdit()->SetText("Standard 2");
        editor->GetOKButton()->Click();
        return true;
      default:
        return false;
    }
  });
  AnsiString name;
  EXPECT_TRUE(ShowNameEditor(name, 0, 0, nullptr, Manager));
  orv::headless::SetIdleHandler(nullptr);
  orv::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(messages, (std::vector<std::string>{"A toolbar named 'Standard' already exists. Type another name. (error)"}));
  EXPECT_EQ(name, "Standard 2");

  // Renaming a toolbar to its own caption is no clash; category names are never checked.
  messages.clear();
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  for (Integer kind : {0, 1}) {
    orv::headless::SetIdleHandler([&] {
      TdxBarNameEd* editor = GetActiveNameEditor();
      if (!editor) return false;
      editor->GetOKButton()->Click();
      return true;
    });
    AnsiString own = "Standard";
    EXPECT_TRUE(ShowNameEditor(own, kind, 1, kind == 0 ? Manager->GetBar(1) : nullptr, Manager));
    orv::headless::SetIdleHandler(nullptr);
  }
  orv::SetMessageBoxHandler(nullptr);
  EXPECT_TRUE(messages.empty());
}

// "New..." clicked on the toolbars page: the new toolbar docks in a new last row at the top, under
// the main menu and the toolbars already there, which keep their rows and places.
TEST_F(BarCustomizationFormTest, ANewToolbarFromTheFormDocksInANewLastRowUnderTheMainMenu) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TdxBar* mainMenu = Manager->GetBar(0);
  TdxBar* standard = Manager->GetBar(1);
  auto windowTop = [](TdxBar* bar) {
    RECT r{};
    GetWindowRect(bar->GetControl()->GetHandle(), &r);
    return r.Top;
  };
  ASSERT_NE(mainMenu->GetControl(), nullptr);
  ASSERT_NE(standard->GetControl(), nullptr);
  const Integer menuTop = windowTop(mainMenu);
  const Integer standardTop = windowTop(standard);
  ASSERT_LT(menuTop, standardTop);
  // "New..." twice: each toolbar goes below the one made before it.
  for (const char* name : {"Drawing", "Charts"}) {
    orv::headless::SetIdleHandler([&] {
      TdxBarNameEd* editor = GetActiveNameEditor();
      if (!editor) return false;
      editor->GetNameEdit()->SetText(name);
      editor->GetOKButton()->Click();
      return true;
    });
    TButton* newButton = form->GetToolbarButton(0);
    const TPoint p = ScreenCenter(newButton, newButton->GetClientRect());
    orv::headless::Click(p.X, p.Y);
    orv::headless::ProcessMessages();
    orv::headless::SetIdleHandler(nullptr);
  }
  ASSERT_EQ(Manager->GetBarCount(), 5);
  TdxBar* drawing = Manager->GetBar(3);
  TdxBar* charts = Manager->GetBar(4);
  ASSERT_EQ(drawing->GetCaption(), "Drawing");
  ASSERT_EQ(charts->GetCaption(), "Charts");
  ASSERT_NE(drawing->GetControl(), nullptr);
  ASSERT_NE(charts->GetControl(), nullptr);
  EXPECT_EQ(drawing->GetDockingStyle(), dsTop);
  EXPECT_EQ(mainMenu->GetRow(), 0);
  EXPECT_EQ(standard->GetRow(), 1);
  EXPECT_EQ(drawing->GetRow(), 2);
  EXPECT_EQ(charts->GetRow(), 3);
  EXPECT_EQ(windowTop(mainMenu), menuTop);
  EXPECT_EQ(windowTop(standard), standardTop);
  EXPECT_GT(windowTop(drawing), standardTop);
  EXPECT_GT(windowTop(charts), windowTop(drawing));
}

// A program adding a toolbar that asks for its name: the name editor offers the next free
// "Custom n" caption; the name confirmed there is the toolbar's caption when it first shows, and a
// cancel adds no toolbar at all.
TEST_F(BarCustomizationFormTest, AToolbarAddedAskingItsNameGetsTheConfirmedNameOrIsNotAdded) {
  std::vector<std::string> shown;
  auto visibleChange = [&shown](TdxBarManager*, TdxBar* bar) {
    if (bar->GetVisible()) shown.push_back(bar->GetCaption());
  };
  Manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(visibleChange));
  struct Case {
    const char* Typed;  // nullptr: Cancel
    const char* Caption;
  };
  const Case cases[] = {{"Drawing", "Drawing"}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed ? c.Typed : "cancel");
    shown.clear();
    std::string dialogCaption, proposed;
    orv::headless::SetIdleHandler([&] {
      TdxBarNameEd* editor = GetActiveNameEditor();
      if (!editor) return false;
      dialogCaption = editor->GetCaption();
      proposed = editor->GetNameEdit()->GetText();
      if (c.Typed) {
        editor->GetNameEdit()->SetText(c.Typed);
        editor->GetOKButton()->Click();
      } else {
        editor->GetCancelButton()->Click();
      }
      return true;
    });
    const Integer before = Manager->GetBarCount();
    TdxBar* bar = Manager->AddToolbar(false, true);
    orv::headless::SetIdleHandler(nullptr);
    EXPECT_EQ(dialogCaption, "Add Toolbar");
    EXPECT_EQ(proposed, "Custom 1");
    if (!c.Caption) {
      EXPECT_EQ(bar, nullptr);
      EXPECT_EQ(Manager->GetBarCount(), before);
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Manager->GetBarCount(), before + 1);
    EXPECT_EQ(bar->GetCaption(), c.Caption);
    EXPECT_EQ(shown, std::vector<std::string>{c.Caption});
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_EQ(bar->GetDockingStyle(), dsTop);
  }
  Manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent());
}

// "New..." clicked: the program sees the new toolbar under the name the user gave it from the
// moment it shows.
TEST_F(BarCustomizationFormTest, ANewToolbarFromTheFormShowsUnderTheNameTheUserGave) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  std::vector<std::string> shown;
  auto visibleChange = [&shown](TdxBarManager*, TdxBar* bar) {
    if (bar->GetVisible()) shown.push_back(bar->GetCaption());
  };
  Manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(visibleChange));
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    editor->GetNameEdit()->SetText("Drawing");
    editor->GetOKButton()->Click();
    return true;
  });
  TButton* newButton = form->GetToolbarButton(0);
  const TPoint p = ScreenCenter(newButton, newButton->GetClientRect());
  orv::headless::Click(p.X, p.Y);
  orv::headless::ProcessMessages();
  orv::headless::SetIdleHandler(nullptr);
  Manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent());
  ASSERT_EQ(Manager->GetBarCount(), 4);
  EXPECT_EQ(Manager->GetBar(3)->GetCaption(), "Drawing");
  EXPECT_EQ(shown, std::vector<std::string>{"Drawing"});
  EXPECT_EQ(form->GetBarsListBox()->GetItemIndex(), 3);
}

TEST_F(BarCustomizationFormTest, OnlyAToolbarTheUserMadeCanBeRenamedAtRunTime) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  // The first toolbar, read from the form description, is selected.
  EXPECT_FALSE(form->GetToolbarButton(1)->GetEnabled());
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    editor->GetOKButton()->Click();
    return true;
  });
  form->NewToolBar();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_TRUE(form->GetToolbarButton(1)->GetEnabled());
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    EXPECT_EQ(editor->GetNameEdit()->GetText(), "Custom 1");
    editor->GetNameEdit()->SetText("Mine");
    editor->GetOKButton()->Click();
    return true;
  });
  form->GetToolbarButton(1)->Click();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(Manager->GetBar(3)->GetCaption(), "Mine");
  EXPECT_EQ(form->GetBarsListBox()->GetItems()->Get(3), "Mine");
  // A predefined toolbar is not offered, and asking anyway changes nothing.
  form->GetBarsListBox()->SetItemIndex(1);
  form->SyncSelectionToDesigner(form->GetBarsListBox());
  EXPECT_FALSE(form->GetToolbarButton(1)->GetEnabled());
  form->RenameSelectedToolBar();
  EXPECT_EQ(Manager->GetBar(1)->GetCaption(), "Standard");
}

TEST_F(BarCustomizationFormTest, ResetButtonResetsTheSelectedToolbarThroughTheBarsReset) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TdxBar* standard = Manager->GetBar(1);
  standard->GetLinks()->GetItem(1)->SetVisible(false);
  std::vector<std::string> log;
  auto before = [&log](TdxBarManager*, TdxBar* bar) { log.push_back("before " + bar->GetCaption()); };
  auto after = [&log](TdxBarManager*, TdxBar* bar) { log.push_back("after " + bar->GetCaption()); };
  Manager->SetOnBarBeforeReset(TdxBarEvent::Callable(before));
  Manager->SetOnBarAfterReset(TdxBarEvent::Callable(after));
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
    log.push_back(text);
    return IDOK;
  });
  form->GetBarsListBox()->SetItemIndex(1);
  form->ResetSelectedToolBar();
  orv::headless::ProcessMessages();
  orv::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"Are you sure you want to reset the changes made to the 'Standard' toolbar?",
                                           "before Standard", "after Standard"}));
  EXPECT_TRUE(standard->GetLinks()->GetItem(1)->GetVisible());
}

TEST_F(BarCustomizationFormTest, OnlyAToolbarTheUserMadeCanBeDeletedAndOnlyADesignedOneReset) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  std::vector<std::string> messages;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  // The main menu, read from the form description, is selected: no Delete, but Reset.
  TListBox* list = form->GetBarsListBox();
  EXPECT_FALSE(form->GetToolbarButton(2)->GetEnabled());
  EXPECT_TRUE(form->GetToolbarButton(3)->GetEnabled());
  // The Delete key asks nothing and deletes nothing.
  list->SetFocus();
  orv::headless::PressKey(VK_DELETE);
  orv::headless::ProcessMessages();
  form->DeleteSelectedToolBars();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Manager->GetBarCount(), 3);

  // A toolbar of the user's own: Delete, but no Reset.
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    editor->GetOKButton()->Click();
    return true;
  });
  form->NewToolBar();
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_EQ(Manager->GetBarCount(), 4);
  EXPECT_TRUE(form->GetToolbarButton(2)->GetEnabled());
  EXPECT_FALSE(form->GetToolbarButton(3)->GetEnabled());
  list->SetItemIndex(3);
  list->SetFocus();
  orv::headless::PressKey(VK_DELETE);
  orv::headless::ProcessMessages();
  EXPECT_EQ(messages, (std::vector<std::string>{"Are you sure you want to delete the 'Custom 1' toolbar?"}));
  EXPECT_EQ(Manager->GetBarCount(), 3);
  EXPECT_EQ(Rows(list), "Main menu|Standard|Tools|");
  // The last row is selected, a designed bar again.
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_FALSE(form->GetToolbarButton(2)->GetEnabled());
  orv::SetMessageBoxHandler(nullptr);
}

// The program frees the bar manager, or the form holding it, while the user customizes: by itself,
// or from the manager's OnBarDelete or OnItemLinkDelete when the user deletes a toolbar of their
// own with the Delete key in the toolbars list. The customization form closes with the manager,
// and the bars, commands and categories the manager frees after it reach no closed form. Each
// case runs in a copy of the test process, so that a crash fails it by name.
TEST_F(BarCustomizationFormTest, TheManagerFreedWhileCustomizingClosesTheFormFirst) {
  enum class TWhen { ByItself, OnBarDelete, OnItemLinkDelete };
  using TFrees = TBarFrees;
  const struct {
    const char* Name;
    TWhen When;
    TFrees Frees;
  } cases[] = {
      {"the program frees the manager", TWhen::ByItself, TFrees::Manager},
      {"the program frees the form", TWhen::ByItself, TFrees::Form},
      {"a deleted toolbar's OnBarDelete frees the manager", TWhen::OnBarDelete, TFrees::Manager},
      {"a deleted toolbar's OnBarDelete frees the form", TWhen::OnBarDelete, TFrees::Form},
      {"a deleted toolbar's OnItemLinkDelete frees the manager", TWhen::OnItemLinkDelete, TFrees::Manager},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBarManager* manager = Manager;
      orv::TObjectLinkGuard managerAlive(manager);
      TdxBar* own = manager->AddToolbar(false);
      own->SetCaption("Own");
      own->GetLinks()->AddItem(manager->GetItemByName("bSave"));
      TdxBarCustomizationForm* form = Open();
      if (!form) ::_exit(3);
      TBarFreeOnce freeIt(c.Frees, manager, Form);
      const auto onBarDelete = [&](TdxBarManager*, TdxBar*) { freeIt(); };
      const auto onLinkDelete = [&](TdxBarManager*, TdxBarItemLink*) { freeIt(); };
      switch (c.When) {
        case TWhen::ByItself: freeIt(); break;
        case TWhen::OnBarDelete: manager->SetOnBarDelete(TdxBarEvent::Callable(onBarDelete)); break;
        case TWhen::OnItemLinkDelete:
          manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLinkDelete));
          break;
      }
      if (!freeIt.Done) {
        orv::SetMessageBoxHandler([](HWND, const AnsiString&, const AnsiString&, UINT) { return IDOK; });
        TListBox* list = form->GetBarsListBox();
        const TPoint row = ScreenCenter(list, list->ItemRect(list->GetItems()->IndexOf("Own")));
        orv::headless::Click(row.X, row.Y);
        orv::headless::ProcessMessages();
        orv::headless::PressKey(VK_DELETE);
        orv::headless::ProcessMessages();
      }
      if (!freeIt.Done) ::_exit(4);
      if (managerAlive.Alive()) ::_exit(5);
      if (GetActiveCustomizationForm()) ::_exit(6);
      orv::headless::ProcessMessages();
      Form.reset();
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}

TEST_F(BarCustomizationFormTest, TheListsFollowBarsAndCommandsChangedFromOutside) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* bars = form->GetBarsListBox();
  TListBox* commands = form->GetCommandsListBox();
  ASSERT_EQ(Rows(bars), "Main menu|Standard|Tools|");
  ASSERT_EQ(Rows(commands), "&New|&Open|&Save|");
  // A bar made, renamed and freed by the program: the toolbars list follows at once.
  TdxBar* extra = Manager->AddToolbar(false);
  extra->SetCaption("Extra");
  EXPECT_EQ(Rows(bars), "Main menu|Standard|Tools|Extra|");
  bars->SetItemIndex(3);
  extra->Free();
  EXPECT_EQ(Rows(bars), "Main menu|Standard|Tools|");
  for (Integer row = 0; row < bars->GetItems()->GetCount(); ++row) EXPECT_NE(bars->GetItems()->GetObject(row), extra);
  Manager->GetBar(2)->Free();
  EXPECT_EQ(Rows(bars), "Main menu|Standard|");
  // A command freed by the program leaves the commands list; one added joins it.
  Manager->GetItemByName("bOpen")->Free();
  EXPECT_EQ(Rows(commands), "&New|&Save|");
  auto* print = new TdxBarButton(Form.get());
  print->SetCaption("&Print");
  print->SetCategory(0);
  EXPECT_EQ(Rows(commands), "&New|&Save|&Print|");
  // The lists paint with what is left (a row holding a freed object would be drawn from it).
  RedrawWindow(form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  form->GetPageControl()->SetActivePage(form->GetPageControl()->GetPage(1));
  orv::headless::ProcessMessages();
  RedrawWindow(form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

TEST_F(BarCustomizationFormTest, OptionsActOnTheManager) {
  Manager->SetStyle(bmsEnhanced);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->GetStandardOptionsPanel()->GetVisible());
  EXPECT_TRUE(form->GetEnhancedOptionsPanel()->GetVisible());
  EXPECT_TRUE(form->GetResetUsageDataButton()->GetEnabled());
  form->GetShowHintCheckBox(true)->SetChecked(false);
  EXPECT_FALSE(Manager->GetShowHint());
  EXPECT_FALSE(form->GetShortCutsInHintCheckBox(true)->GetEnabled());
  // Recent items first off: the delay option is disabled but keeps its mark.
  ASSERT_TRUE(form->GetFullMenusAfterDelayCheckBox()->GetChecked());
  form->GetRecentItemsFirstCheckBox()->SetChecked(false);
  EXPECT_FALSE(Manager->GetMenusShowRecentItemsFirst());
  EXPECT_FALSE(form->GetFullMenusAfterDelayCheckBox()->GetEnabled());
  EXPECT_TRUE(form->GetFullMenusAfterDelayCheckBox()->GetChecked());
  // A change made by code shows in the open form.
  Manager->SetShowHint(true);
  EXPECT_TRUE(form->GetShowHintCheckBox(true)->GetChecked());
  EXPECT_TRUE(form->GetShowHintCheckBox(false)->GetChecked());
  // Large icons set and cleared by code: both panels' check boxes follow.
  ASSERT_FALSE(form->GetLargeIconsCheckBox(false)->GetChecked());
  Manager->SetLargeIcons(true);
  EXPECT_TRUE(form->GetLargeIconsCheckBox(false)->GetChecked());
  EXPECT_TRUE(form->GetLargeIconsCheckBox(true)->GetChecked());
  Manager->GetImageOptions()->SetLargeIcons(false);
  EXPECT_FALSE(form->GetLargeIconsCheckBox(false)->GetChecked());
  EXPECT_FALSE(form->GetLargeIconsCheckBox(true)->GetChecked());
}

// Both animation combos list the five animations, show the manager's and set it when the user
// chooses one; a change made by code shows in both.
TEST_F(BarCustomizationFormTest, TheMenuAnimationCombosActOnTheManager) {
  Manager->SetMenuAnimations(maSlide);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  for (const Boolean enhanced : {false, true}) {
    TComboBox* combo = form->GetMenuAnimationsComboBox(enhanced);
    EXPECT_EQ(Rows(combo->GetItems()), "(None)|Random|Unfold|Slide|Fade|");
    EXPECT_EQ(combo->GetItemIndex(), 3);
  }
  // The user picks "Fade" in the standard panel's combo by the keyboard.
  form->SetActivePageIndex(2);
  orv::headless::ProcessMessages();
  TComboBox* standard = form->GetMenuAnimationsComboBox(false);
  ASSERT_TRUE(standard->GetVisible());
  standard->SetFocus();
  orv::headless::PressKey(VK_END);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Manager->GetMenuAnimations(), maFade);
  EXPECT_EQ(form->GetMenuAnimationsComboBox(true)->GetItemIndex(), 4);
  Manager->SetMenuAnimations(maNone);
  EXPECT_EQ(standard->GetItemIndex(), 0);
  EXPECT_EQ(form->GetMenuAnimationsComboBox(true)->GetItemIndex(), 0);
}

TEST_F(BarCustomizationFormTest, ACommandDraggedOntoAToolbarAndOffItAgain) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->ShowCommandsPage();
  // Beside the window of the bars, not over it.
  form->SetBounds(560, 300, form->GetWidth(), form->GetHeight());
  orv::headless::ProcessMessages();
  TdxBarItemLinks* links = Manager->GetBar(1)->GetLinks();
  ASSERT_EQ(links->GetCount(), 2);
  TCustomdxBarControl* toolbar = links->GetBarControl();
  ASSERT_NE(toolbar, nullptr);

  // Save, from the commands list, dropped on the right half of Open.
  TListBox* commands = form->GetCommandsListBox();
  const TPoint from = ScreenCenter(commands, commands->ItemRect(2));
  TRect open = links->GetItem(1)->GetItemRect();
  const TPoint to = ScreenCenter(toolbar, TRect{open.Right - 4, open.Top, open.Right, open.Bottom});
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  orv::headless::MouseMove(from.X, from.Y + 5);
  orv::headless::MouseMove(to.X, to.Y);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  ASSERT_EQ(links->GetCount(), 3);
  EXPECT_EQ(links->GetItem(2)->GetItem(), Manager->GetItemByName("bSave"));
  EXPECT_EQ(GetActiveBarDrag(), nullptr);
  // The new link is the selection, and the commands list shows its command.
  EXPECT_EQ(commands->GetItemIndex(), 2);

  // Dragged off the bars with the mouse, the new button goes.
  const TPoint added = ScreenCenter(toolbar, links->GetItem(2)->GetItemRect());
  orv::headless::MouseMove(added.X, added.Y);
  orv::headless::MouseDown();
  orv::headless::MouseMove(added.X, added.Y + 4);
  orv::headless::MouseMove(5, 5);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  ASSERT_EQ(links->GetCount(), 2);
  EXPECT_EQ(links->GetItem(1)->GetItem(), Manager->GetItemByName("bOpen"));
  EXPECT_EQ(GetCapture(), nullptr);

  // A command released over nothing adds nothing, and so does a press that never moved.
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  orv::headless::MouseMove(from.X, from.Y + 5);
  orv::headless::MouseMove(5, 5);
  orv::headless::MouseUp();
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(links->GetCount(), 2);
}

// Dragging the buttons of a customized toolbar with the mouse.
class BarItemDragTest : public BarCustomizationFormTest {
 protected:
  void SetUp() override {
    BarCustomizationFormTest::SetUp();
    CustomizationForm = Open();
    ASSERT_NE(CustomizationForm, nullptr);
    // Beside the window of the bars, not over it.
    CustomizationForm->SetBounds(560, 300, CustomizationForm->GetWidth(), CustomizationForm->GetHeight());
    orv::headless::ProcessMessages();
    Links = Manager->GetBar(1)->GetLinks();
    Toolbar = Links->GetBarControl();
    ASSERT_NE(Toolbar, nullptr);
  }
  TPoint Center(Integer index) { return ScreenCenter(Toolbar, Links->GetItem(index)->GetItemRect()); }
  // Where a point on the right end of a button lies on the screen.
  TPoint RightEnd(Integer index) {
    const TRect r = Links->GetItem(index)->GetItemRect();
    return ScreenCenter(Toolbar, TRect{r.Right - 4, r.Top, r.Right, r.Bottom});
  }
  std::string Names() {
    std::string names;
    for (Integer i = 0; i < Links->GetCount(); ++i)
      names += Links->GetItem(i)->GetItem()->GetName() + (Links->GetItem(i)->GetBeginGroupValue() ? "*" : "") + "|";
    return names;
  }
  // Presses at `from` and passes each point of `path` in turn (the first one starts the drag).
  static void Press(const TPoint& from, const std::vector<TPoint>& path) {
    orv::headless::MouseMove(from.X, from.Y);
    orv::headless::MouseDown();
    for (const TPoint& p : path) orv::headless::MouseMove(p.X, p.Y);
  }
  TdxBarCustomizationForm* CustomizationForm = nullptr;
  TdxBarItemLinks* Links = nullptr;
  TCustomdxBarControl* Toolbar = nullptr;
};

TEST_F(BarItemDragTest, AButtonMovesWhereItIsDroppedAndCtrlCopiesIt) {
  ASSERT_EQ(Names(), "bNew|bOpen|");
  const TPoint newButton = Center(0);
  // A press without a move only selects the button's command.
  orv::headless::MouseMove(Center(1).X, Center(1).Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(Names(), "bNew|bOpen|");
  EXPECT_EQ(CustomizationForm->GetCommandsListBox()->GetItemIndex(), 1);
  EXPECT_EQ(GetCapture(), nullptr);

  // New dropped on the right half of Open moves behind it.
  Press(newButton, {TPoint{newButton.X + 5, newButton.Y}, RightEnd(1)});
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  ASSERT_EQ(Names(), "bOpen|bNew|");
  EXPECT_EQ(GetActiveBarDrag(), nullptr);

  // With Ctrl held while it is dragged, the source stays: Open is copied behind New.
  const TPoint open = Center(0);
  Press(open, {TPoint{open.X + 5, open.Y}});
  orv::headless::KeyDown(VK_CONTROL);
  const TPoint target = RightEnd(1);
  orv::headless::MouseMove(target.X, target.Y);
  orv::headless::MouseUp();
  orv::headless::KeyUp(VK_CONTROL);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Names(), "bOpen|bNew|bOpen|");

  // Ctrl pressed and let go again during the drag moves after all.
  const TPoint last = Center(2);
  Press(last, {TPoint{last.X - 5, last.Y}});
  orv::headless::KeyDown(VK_CONTROL);
  orv::headless::KeyUp(VK_CONTROL);
  const TPoint first = Center(0);
  orv::headless::MouseMove(first.X - 3, first.Y);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(Names(), "bOpen|bOpen|bNew|");
}

TEST_F(BarItemDragTest, EscapeEndsTheDragWithTheBarsUnchanged) {
  const HCURSOR before = LoadCursor(nullptr, IDC_ARROW);
  SetCursor(before);
  const TPoint newButton = Center(0);
  Press(newButton, {TPoint{newButton.X + 5, newButton.Y}, RightEnd(1)});
  orv::headless::KeyDown(VK_ESCAPE);
  orv::headless::KeyUp(VK_ESCAPE);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(Names(), "bNew|bOpen|");
  EXPECT_EQ(GetActiveBarDrag(), nullptr);
  EXPECT_EQ(GetCursor(), before);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BarItemDragTest, ADragWithinTheButtonStartsOrEndsItsGroupBeyondThreePixels) {
  // Each row: the distance dragged along the bar and the group start it leaves on Open.
  struct Case {
    Integer Distance;
    Boolean BeginGroup;
  };
  const Case cases[] = {{3, false}, {-4, false}, {4, true}, {-3, true}, {6, true}, {-4, false}};
  for (const Case& c : cases) {
    const TPoint open = Center(1);
    const Integer step = c.Distance > 0 ? 3 : -3;
    Press(open, {TPoint{open.X + step, open.Y}, TPoint{open.X + c.Distance, open.Y}});
    orv::headless::MouseUp();
    orv::headless::ProcessMessages();
    ASSERT_EQ(Links->GetCount(), 2) << Names() << c.Distance;
    EXPECT_EQ(Links->GetItem(1)->GetBeginGroupValue(), c.BeginGroup) << c.Distance;
  }
}

TEST_F(BarItemDragTest, AButtonDraggedOffTheBarsLeavesTheGroupItStartedInPlace) {
  // Each row: the group starts of New, Open and Save, the button dragged off, and what stays.
  struct Case {
    Boolean Groups[3];
    Integer Dragged;
    const char* Left;
  };
  const Case cases[] = {
      {{false, true, false}, 1, "bNew|bSave*|"},  // Save starts the group Open started
      {{false, true, true}, 1, "bNew|bSave*|"},   // Save started one already
      {{false, false, false}, 1, "bNew|bSave|"},  // nothing to pass on
      {{false, true, false}, 2, "bNew|bOpen*|"},  // the last passes nothing on
      {{false, true, false}, 0, "bOpen|bSave|"},  // Open becomes first: no group before it
      {{true, false, false}, 0, "bOpen|bSave|"},  // a first button shows no group to pass on
  };
  for (const Case& c : cases) {
    while (Links->GetCount() > 0) Links->GetItem(Links->GetCount() - 1)->Free();
    for (const char* name : {"bNew", "bOpen", "bSave"}) Links->AddItem(Manager->GetItemByName(name));
    for (Integer i = 0; i < 3; ++i) Links->GetItem(i)->SetBeginGroup(c.Groups[i]);
    orv::headless::ProcessMessages();
    Toolbar = Links->GetBarControl();
    ASSERT_NE(Toolbar, nullptr);
    const TPoint from = Center(c.Dragged);
    Press(from, {TPoint{from.X, from.Y + 5}, TPoint{5, 5}});
    orv::headless::MouseUp();
    orv::headless::ProcessMessages();
    EXPECT_EQ(Names(), c.Left) << c.Dragged << c.Groups[0] << c.Groups[1] << c.Groups[2];
  }
}

TEST_F(BarItemDragTest, TheInsertionMarkShowsWhereTheButtonWouldLand) {
  const TPoint newButton = Center(0);
  const TRect open = Links->GetItem(1)->GetItemRect();
  struct Seen {
    Boolean Shown = false;
    TRect Rect;
    Boolean FirstPart = true;
    TdxBarDragState State = dsNoneDrag;
    orv::TSurface WithMark, WithoutMark;
  } seen;
  orv::headless::SetIdleHandler([&] {
    TdxBarDragInfo* drag = GetActiveBarDrag();
    if (!drag) return false;
    seen.Shown = drag->IsMarkShown();
    seen.Rect = drag->GetMarkRect();
    seen.FirstPart = drag->GetMarkFirstPart();
    seen.State = drag->GetState();
    seen.WithMark = orv::headless::CaptureClient(Toolbar->GetHandle()).Clone();
    // Drawn a second time the inverted mark goes, and a third time it is back.
    HDC dc = GetDC(Toolbar->GetHandle());
    TdxBarDragInfo::DrawMark(dc, seen.Rect, false, seen.FirstPart);
    seen.WithoutMark = orv::headless::CaptureClient(Toolbar->GetHandle()).Clone();
    TdxBarDragInfo::DrawMark(dc, seen.Rect, false, seen.FirstPart);
    ReleaseDC(Toolbar->GetHandle(), dc);
    orv::headless::MouseUp();
    return true;
  });
  Press(newButton, {TPoint{newButton.X + 5, newButton.Y}, RightEnd(1)});
  orv::headless::ProcessMessages();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(seen.State, dsMove);
  ASSERT_TRUE(seen.Shown);
  // Open ends the row: the mark stands at its end.
  EXPECT_EQ(seen.Rect, open);
  EXPECT_FALSE(seen.FirstPart);
  ASSERT_FALSE(seen.WithMark.IsEmpty());
  // The I-beam: its two stems and its serifs are inverted pixels, the rest of the button is not.
  const Integer l = open.Right - 6, middle = (open.Top + open.Bottom) / 2;
  const struct {
    Integer X, Y;
    Boolean Inverted;
  } pixels[] = {{l + 2, middle, true},       {l + 3, middle, true},         {l, open.Top, true},
                {l + 5, open.Top, true},      {l + 1, open.Top + 1, true},   {l, open.Bottom - 1, true},
                {l + 1, middle, false},       {l + 4, middle, false},        {l - 1, middle, false},
                {l + 6, open.Top, false}};
  for (const auto& p : pixels) {
    const orv::TPixel with = seen.WithMark.Pixel(p.X, p.Y) & 0xFFFFFF;
    const orv::TPixel without = seen.WithoutMark.Pixel(p.X, p.Y) & 0xFFFFFF;
    if (p.Inverted)
      EXPECT_EQ(with, ~without & 0xFFFFFF) << p.X << "," << p.Y;
    else
      EXPECT_EQ(with, without) << p.X << "," << p.Y;
  }
  EXPECT_EQ(Names(), "bOpen|bNew|");
}

TEST_F(BarItemDragTest, DoubleClickOnADockSiteStartsCustomizing) {
  Manager->SetCustomizingMode(false);
  ASSERT_EQ(GetActiveCustomizationForm(), nullptr);
  TdxDockControl* dock = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(dock, nullptr);
  RECT site{}, bar{};
  GetWindowRect(dock->GetHandle(), &site);
  GetWindowRect(Toolbar->GetHandle(), &bar);
  // The free room right of the Standard toolbar, in its row.
  orv::headless::DoubleClick(site.Right - 5, (bar.Top + bar.Bottom) / 2);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(Manager->IsCustomizing());
  EXPECT_NE(GetActiveCustomizationForm(), nullptr);
  // Not for a manager that may not be customized.
  Manager->SetCustomizingMode(false);
  Manager->SetCanCustomize(false);
  orv::headless::DoubleClick(site.Right - 5, (bar.Top + bar.Bottom) / 2);
  orv::headless::ProcessMessages();
  EXPECT_FALSE(Manager->IsCustomizing());
}

TEST_F(BarCustomizationFormTest, GoldenImagesOfThePages) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  const char* names[] = {"customize-toolbars.png", "customize-commands.png", "customize-options.png"};
  for (Integer page = 0; page < 3; ++page) {
    form->SetActivePageIndex(page);
    if (page == 1) {
      form->GetCommandsListBox()->SetItemIndex(0);
      form->SetDescription("Makes a new document");
    }
    orv::headless::ProcessMessages();
    EXPECT_TRUE(Golden(form->GetHandle(), names[page])) << names[page];
  }
  // The personalized options of the other styles.
  Manager->SetStyle(bmsEnhanced);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(Golden(form->GetHandle(), "customize-options-personalized.png"));
}

}  // namespace

// A right press on a command at run time takes the focus into the commands list, as a left one
// does, and selects the command under the mouse.
TEST_F(BarCustomizationFormTest, ARightClickOnACommandFocusesTheListAndSelectsIt) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* bars = form->GetBarsListBox();
  ASSERT_TRUE(bars->CanFocus());
  bars->SetFocus();
  form->GetPageControl()->SetActivePage(form->GetPageControl()->GetPage(1));
  orv::headless::ProcessMessages();
  TListBox* commands = form->GetCommandsListBox();
  ASSERT_EQ(Rows(commands), "&New|&Open|&Save|");
  ASSERT_NE(GetFocus(), commands->GetHandle());
  const TPoint save = ScreenCenter(commands, commands->ItemRect(2));
  orv::headless::Click(save.X, save.Y, 1);
  orv::headless::ProcessMessages();
  EXPECT_EQ(GetFocus(), commands->GetHandle());
  EXPECT_EQ(commands->GetItemIndex(), 2);
  EXPECT_TRUE(Manager->IsSelectedObject(Manager->GetItemByName("bSave")));
}

// The name dialog belongs to the window active when it opens (here the customization form, whose
// "&New..." button was clicked), so it stays above that window and goes with it.
TEST_F(BarCustomizationFormTest, TheNameDialogBelongsToTheWindowActiveWhenItOpens) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(GetActiveWindow(), form->GetHandle());
  TButton* newButton = form->GetToolbarButton(0);
  ASSERT_EQ(newButton->GetCaption(), "&New...");
  HWND owner = nullptr;
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor || !editor->HandleAllocated()) return false;
    owner = GetWindow(editor->GetHandle(), GW_OWNER);
    editor->GetCancelButton()->Click();
    return true;
  });
  const TPoint p = ScreenCenter(newButton, newButton->GetClientRect());
  orv::headless::Click(p.X, p.Y);
  orv::headless::ProcessMessages();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(owner, form->GetHandle());
  EXPECT_EQ(Manager->GetBarCount(), 3);
}
