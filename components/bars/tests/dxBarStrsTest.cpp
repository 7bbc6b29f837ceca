/*
 * Checks that the bar texts are registered as one product in the resource string repository and
 * that a replacement set with cxSetResourceString reaches whoever reads the text. Readers are
 * tried from the plain lookup up to exception messages raised by menus and a caption in a
 * toolbar's popup. Replacements are shared by the whole process and outlive a test, so each test
 * that sets one also has to put the text back.
 */
#include <gtest/gtest.h>

#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxClasses.h"

namespace {

TEST(dxBarStrs, OneGroupOfAllTheBarTexts) {
  TdxResourceStringsRepository* repository = GetResourceStringsRepository();
  const Integer index = repository->GetProductIndexByName(orv::kBarStringsProductName);
  // Fatal on failure, because the index is passed straight to GetProduct.
  ASSERT_GE(index, 0);
  TdxProductResourceStrings* product = repository->GetProduct(index);
  // An exact count, so adding or dropping a bar text means changing this number too.
  EXPECT_EQ(product->GetResourceStringCount(), 182);
  // Compares addresses, not texts: the repository must hand back the very record that callers pass
  // to LoadResString.
  EXPECT_EQ(product->GetResourceStringRec(product->IndexOfResourceString("dxSBAR_CAPTION")),
            &dxSBAR_CAPTION);
  EXPECT_GE(product->IndexOfResourceString("SBlob"), 0);
  EXPECT_EQ(product->GetResourceStringRec(product->IndexOfResourceString("dxSBAR_COLOR_STR_15")),
            &dxSBAR_COLOR_STR_15);
  // Accelerator marks, trailing blanks and the two spaces before a bevel are kept exactly.
  EXPECT_EQ(LoadResString(&dxSBAR_TOOLBARS), "Toolb&ars:");
  EXPECT_EQ(LoadResString(&dxSBAR_TABSHEET1), " Toolbars ");
  EXPECT_EQ(LoadResString(&dxSBAR_DESCRIPTION), "Description  ");
  EXPECT_EQ(LoadResString(&dxSBAR_COLOR_STR_13), "Fuchsia");
}

TEST(dxBarStrs, AReplacementIsWhatReadersSee) {
  cxSetResourceString(&dxSBAR_CAPTION, "Настройка"_a);
  EXPECT_EQ(GetLocalizedResourceString(&dxSBAR_CAPTION), "Настройка"_a);
  // A neighbouring text stays as it was, so a replacement touches one record only.
  EXPECT_EQ(GetLocalizedResourceString(&dxSBAR_CLOSE), "Close");
  cxSetResourceString(&dxSBAR_CAPTION, "Customize");
}

}  // namespace

#include "components/bars/dxBarQuickControl.h"
#include "components/bars/tests/BarManagerFixture.h"

namespace {

class BarStringsReplacementTest : public BarFormTest {
 protected:
  BarStringsReplacementTest() : BarFormTest({100, 100, 320, 200}) {}
  void TearDown() override {
    // Must list every text the tests of this fixture replace; one left out would leak into later
    // tests.
    for (const TResStringRec* rec : {&dxSBAR_RECURSIVEMENUS, &dxSBAR_NOBARMANAGERS, &dxSBAR_ADDREMOVEBUTTONS})
      cxSetResourceString(rec, rec->DefaultText);
    BarFormTest::TearDown();
  }
};

// Runs the action and returns the message of the EdxException it raises. Other exception types
// pass through, and an action that raises nothing yields "no error", which fails the comparison
// with a readable text.
AnsiString ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EdxException& e) {
    return e.GetMessage();
  }
  return "no error";
}

}  // namespace

// Refusals of recursive menus and of a popup menu without a manager show the application's text.
TEST_F(BarStringsReplacementTest, MenuRefusalsShowTheReplacedTexts) {
  cxSetResourceString(&dxSBAR_RECURSIVEMENUS, "Меню не может содержать само себя"_a);
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  auto* button = NewTestButton(Manager, Form.get(), "Find");
  popup->GetItemLinks()->AddItem(button);
  // The shortest cycle: the popup already holds the button, which would now drop down that same
  // popup.
  EXPECT_EQ(ErrorOf([&] { button->SetDropDownMenu(popup); }), "Меню не может содержать само себя"_a);

  auto* other = new TdxBarPopupMenu(Form.get());
  other->SetBarManager(Manager);
  auto* dropDown = NewTestButton(Manager, Form.get(), "Copy");
  dropDown->SetDropDownMenu(other);
  auto* sub = new TdxBarSubItem(Form.get());
  sub->SetParentComponent(Manager);
  sub->GetItemLinks()->AddItem(dropDown);
  // A longer cycle, closed by adding a link this time: other holds sub, sub holds dropDown, and
  // dropDown opens other.
  EXPECT_EQ(ErrorOf([&] { other->GetItemLinks()->AddItem(sub); }), "Меню не может содержать само себя"_a);

  cxSetResourceString(&dxSBAR_NOBARMANAGERS, "Нет менеджера панелей"_a);
  // Destroys the form with the components it owns, so popup, button and the other pointers above
  // must not be used from here on.
  Form.reset();
  ResetBarServices();
  ASSERT_EQ(dxBarManagerList()->GetCount(), 0);
  orv::test::Owned<TComponent> owner(new TComponent(nullptr));
  EXPECT_EQ(ErrorOf([&] { new TdxBarPopupMenu(owner.get()); }), "Нет менеджера панелей"_a);
}

// The toolbar mark's last entry reads its caption when the popup opens.
TEST_F(BarStringsReplacementTest, TheMarksAddOrRemoveEntryShowsTheReplacedText) {
  Manager->SetStyle(bmsFlat);
  TdxBar* toolbar = Manager->AddToolbar(false);
  toolbar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Find"));
  toolbar->SetVisible(true);
  cxSetResourceString(&dxSBAR_ADDREMOVEBUTTONS, "&Добавить или удалить кнопки"_a);
  Show();
  auto* window = dynamic_cast<TdxBarControl*>(toolbar->GetControl());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsMarkVisible());
  const TRect mark = window->GetMarkScreenRect();
  orv::headless::Click((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2);
  Run();
  TdxBarQuickControl* quick = window->GetQuickControl();
  ASSERT_NE(quick, nullptr);
  // With exactly one entry, index 0 below is also the last entry.
  ASSERT_EQ(quick->GetItemLinks()->GetCount(), 1);
  EXPECT_EQ(quick->GetItemLinks()->GetItem(0)->GetItem()->GetCaption(), "&Добавить или удалить кнопки"_a);
}
