// The customization form's commands list at run time: its rows drawn by the items themselves,
// and the categories list following the manager's categories while the form is open.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// A command that draws its own entry: a lime row, and a note of every call.
class TCustEntriesOwnEntryButton : public TdxBarButton {
  ORV_CLASS(TCustEntriesOwnEntryButton, TdxBarButton)
 public:
  explicit TCustEntriesOwnEntryButton(TComponent* owner) : TdxBarButton(owner) {}
  void DrawCustomizationEntry(TCanvas* canvas, const TRect& rect, Boolean selected) override {
    Calls.push_back({rect, selected});
    canvas->GetBrush()->SetColor(clLime);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
  }
  struct TCall {
    TRect Rect;
    Boolean Selected;
  };
  std::vector<TCall> Calls;
};

class BarCustEntriesTest : public BarFormTest {
 protected:
  BarCustEntriesTest() : BarFormTest({100, 100, 400, 300}) {}

  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    BarFormTest::TearDown();
  }
  template <class T>
  T* NewCommand(const char* caption, Integer category) {
    auto* item = new T(Form.get());
    item->SetParentComponent(Manager);
    item->SetCategory(category);
    item->SetCaption(caption);
    return item;
  }
  TdxBarCustomizationForm* Open() {
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    auto* form = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
    if (form) {
      form->ShowCommandsPage();
      orv::headless::ProcessMessages();
    }
    return form;
  }
  static std::string CustEntriesRows(TStrings* items) {
    std::string rows;
    for (Integer i = 0; i < items->GetCount(); ++i) rows += items->Get(i) + "|";
    return rows;
  }
};

TEST_F(BarCustEntriesTest, TheCommandsListDrawsEachRowThroughItsItem) {
  NewCommand<TdxBarButton>("Plain", 0);
  auto* own = NewCommand<TCustEntriesOwnEntryButton>("Own", 0);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* commands = form->GetCommandsListBox();
  ASSERT_EQ(CustEntriesRows(commands->GetItems()), "Plain|Own|");
  commands->SetItemIndex(1);
  own->Calls.clear();
  RedrawWindow(commands->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ASSERT_FALSE(own->Calls.empty());
  EXPECT_EQ(own->Calls.back().Rect, commands->ItemRect(1));
  EXPECT_TRUE(own->Calls.back().Selected);
  // Its row shows what the item drew; the plain button's row is the painter's.
  const orv::TSurface surface = orv::headless::CaptureWindow(commands->GetHandle());
  const TRect ownRow = commands->ItemRect(1);
  const TRect plainRow = commands->ItemRect(0);
  const COLORREF lime = ColorToRGB(clLime);
  EXPECT_EQ(orv::PixelToColor(surface.Pixel((ownRow.Left + ownRow.Right) / 2, (ownRow.Top + ownRow.Bottom) / 2)), lime);
  EXPECT_NE(orv::PixelToColor(surface.Pixel(plainRow.Right - 4, (plainRow.Top + plainRow.Bottom) / 2)), lime);
  // Unselected, it is told so.
  commands->SetItemIndex(0);
  own->Calls.clear();
  RedrawWindow(commands->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ASSERT_FALSE(own->Calls.empty());
  EXPECT_FALSE(own->Calls.back().Selected);
}

}  // namespace
