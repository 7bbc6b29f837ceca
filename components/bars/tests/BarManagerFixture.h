// What every headless bar test starts and ends with: bar hooks and hints that know no window of
// an earlier test, and a bar manager in the tests' font.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/foundation/cxClasses.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"

inline void ResetBarServices() {
  BarHookServices() = TdxBarHookServices();
  BarHintServices() = TdxBarHintServices();
}

// Fresh bar services, then a manager owned by the form, in the tests' font at 11 pixels.
inline TdxBarManager* NewTestBarManager(TComponent* form) {
  ResetBarServices();
  auto* manager = new TdxBarManager(form);
  manager->GetFont()->SetName(orv::kTestFontFace);
  manager->GetFont()->SetHeight(-11);
  return manager;
}

// The form read from its text description, shown and its messages processed; returns the form's
// bar manager (null when the description holds none).
inline TdxBarManager* ShowFormFromText(TForm* form, std::string_view text) {
  orv::ReadComponentFromText(form, text);
  TdxBarManager* manager = GetBarManagerOwnedBy(form);
  form->Show();
  orv::headless::ProcessMessages();
  return manager;
}

// A form description with two designed toolbars: "Standard" at the top (its last button opens the
// "File" menu), "Tools" at the bottom.
inline constexpr const char* kTwoDesignedToolbarsForm = R"(object FDesigned: TForm
  Left = 40
  Top = 40
  Caption = 'Designed'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'File')
    Categories.ItemsVisibles = (
      2)
    Categories.Visibles = (
      True)
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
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
          Visible = True
          ItemName = 'sbFile'
        end>
      Row = 0
      Visible = True
    end
    object dxBarManager1Bar2: TdxBar
      Caption = 'Tools'
      DockingStyle = dsBottom
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bSave'
        end>
      Row = 0
      Visible = True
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
  end
end
)";

// A headless form with a fresh bar manager on it; the form goes first on tear down, then the bar
// services it left behind.
class BarFormTest : public orv::test::HeadlessFormTest {
 protected:
  using HeadlessFormTest::HeadlessFormTest;

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
  }
  void TearDown() override {
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }

  TdxBarManager* Manager = nullptr;
};

// Records the captions of the items clicked, in order (an item's OnClick handler).
struct TClickLog {
  std::vector<std::string> Clicks;
  void Click(TObject* sender) { Clicks.push_back(static_cast<TdxBarItem*>(sender)->GetCaption()); }
};

// A form designer's selection for customizing tests: any number of selected objects, and the
// operation of every change noted (0 add, 1 toggle, 2 replace).
class TSelectionTestDesigner : public TcxIUnknownObject, public IdxBarDesigner {
 public:
  Boolean AllowsDeletion(TComponent* component) override {
    for (TComponent* refused : Refused)
      if (refused == component) return false;
    return true;
  }
  void FillSelection(TList* list) override {
    for (TPersistent* object : Selection) list->Add(object);
  }
  Integer GetSelectionState(TPersistent* object) override { return IsSelectedObject(object) ? 1 : 0; }
  Boolean IsSelectedObject(TPersistent* object) override { return IndexOf(object) >= 0; }
  void ChangeSelection(TPersistent* object, Integer operation) override {
    Operations.push_back(operation);
    const Integer index = IndexOf(object);
    if (operation == 2) Selection.clear();
    if (operation == 1) {
      if (index >= 0) Selection.erase(Selection.begin() + index);
    } else if (IndexOf(object) < 0) {
      Selection.push_back(object);
    }
  }
  void ReplaceSelection(TList* list) override {
    Selection.clear();
    for (Integer i = 0; i < list->GetCount(); ++i) Selection.push_back(static_cast<TPersistent*>(list->Get(i)));
  }
  void EditItem(TdxBarItem* item) override { Edited.push_back(item); }
  Boolean MakeUniqueName(const AnsiString&, AnsiString&) override { return false; }
  Integer IndexOf(TPersistent* object) const {
    for (size_t i = 0; i < Selection.size(); ++i)
      if (Selection[i] == object) return Integer(i);
    return -1;
  }
  std::vector<TPersistent*> Selection;
  std::vector<Integer> Operations;
  // The items the designer was asked to edit, in order.
  std::vector<TdxBarItem*> Edited;
  // The components the designer will not let go (as if an ancestor form introduced them).
  std::vector<TComponent*> Refused;
};

// A button of the manager, owned by `owner`, that runs `onClick` when one is given.
inline TdxBarButton* NewTestButton(TdxBarManager* manager, TComponent* owner, const AnsiString& caption,
                                   TNotifyEvent onClick = {}) {
  auto* button = new TdxBarButton(owner);
  button->SetParentComponent(manager);
  button->SetCaption(caption);
  if (onClick) button->SetOnClick(onClick);
  return button;
}

// A toolbar alone on a new first row at a side, holding `count` buttons owned by `owner` and captioned
// `caption` followed by 1, 2, ...; each button runs `onClick` when one is given. Made under the
// update lock, so no window is made before the bar has its place.
inline TdxBar* AddTestToolbar(TdxBarManager* manager, TComponent* owner, const AnsiString& caption,
                              TdxBarDockingStyle style, Integer count, TNotifyEvent onClick = {}) {
  manager->BeginUpdate();
  TdxBar* bar = manager->AddToolbar(false);
  bar->SetCaption(caption);
  for (Integer i = 0; i < count; ++i) {
    bar->GetLinks()->AddItem(NewTestButton(manager, owner, caption + AnsiString(std::to_string(i + 1)), onClick));
  }
  // A new first row of its side (the manager's own new toolbar takes a new last row at the top).
  bar->SetRow(0);
  bar->SetOneOnRow(true);
  bar->SetDockingStyle(style);
  manager->EndUpdate();
  return bar;
}

// The manager's main menu holding one sub item captioned `caption`, whose links the caller adds;
// it shows with its form.
inline TdxBarSubItem* AddTestMainMenuSubItem(TdxBarManager* manager, TComponent* owner, const AnsiString& caption) {
  manager->BeginUpdate();
  TdxBar* main = manager->AddToolbar(true);
  auto* item = new TdxBarSubItem(owner);
  item->SetParentComponent(manager);
  item->SetCaption(caption);
  main->GetLinks()->AddItem(item);
  main->SetVisible(true);
  manager->EndUpdate();
  return item;
}

// A click on the first item of the manager's shown main menu; the menu it opened, if any.
inline TdxBarSubMenuControl* ClickFirstMainMenuItem(TdxBarManager* manager) {
  TdxBar* main = manager->GetMainMenuBar();
  if (!main || !main->GetControl() || main->GetLinks()->GetCount() == 0) return nullptr;
  const TRect item = main->GetLinks()->GetItem(0)->GetItemRect();
  POINT p{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
  ClientToScreen(main->GetControl()->GetHandle(), &p);
  orv::headless::Click(p.X, p.Y);
  orv::headless::ProcessMessages();
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(main->GetLinks()->GetItem(0)->GetControl());
  return opener ? opener->GetSubMenuControl() : nullptr;
}

// An idle handler that runs the first of `steps` each time a loop waits for input, until none is
// left; the steps it did not take are left in `steps`.
inline std::function<bool()> RunLoopStepsOnIdle(std::deque<std::function<void()>>& steps) {
  return [&steps] {
    if (steps.empty()) return false;
    auto step = steps.front();
    steps.pop_front();
    step();
    return true;
  };
}

// Presses the left button at `from` and feeds `steps` to the modal loop the press starts (a
// move, a size, a drag), one step each time the loop waits for input, until the loop ends. The
// steps the loop did not take are left in `steps`.
inline void PressAndRunLoopSteps(const TPoint& from, std::deque<std::function<void()>>& steps) {
  orv::headless::SetIdleHandler(RunLoopStepsOnIdle(steps));
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  orv::headless::ProcessMessages();
  orv::headless::SetIdleHandler(nullptr);
}

// What a program's handler frees from under the user while the bars are in use: the bar manager,
// the form holding it, or a toolbar.
enum class TBarFrees { Manager, Form, Toolbar };

// Each of those, named for a test's trace.
struct TBarFreesCase {
  const char* Name;
  TBarFrees Frees;
};
inline constexpr TBarFreesCase kBarFreesCases[] = {
    {"the manager", TBarFrees::Manager}, {"the form", TBarFrees::Form}, {"the toolbar", TBarFrees::Toolbar}};

// A handler's work that frees the manager, the form (taken from `form`, which is left empty) or
// `toolbar` the first time it runs, however often the handler is called; `Done` tells whether it ran.
class TBarFreeOnce {
 public:
  TBarFreeOnce(TBarFrees frees, TdxBarManager* manager, std::unique_ptr<TForm, orv::FreeDeleter>& form,
               TdxBar* toolbar = nullptr)
      : Frees(frees), Manager(manager), Form(form), Toolbar(toolbar) {}
  void operator()() {
    if (Done) return;
    Done = true;
    switch (Frees) {
      case TBarFrees::Manager: Manager->Free(); break;
      case TBarFrees::Form: Form.release()->Free(); break;
      case TBarFrees::Toolbar: Toolbar->Free(); break;
    }
  }
  Boolean Done = false;

 private:
  TBarFrees Frees;
  TdxBarManager* Manager;
  std::unique_ptr<TForm, orv::FreeDeleter>& Form;
  TdxBar* Toolbar;
};

// A bar window's picture against its golden image in the bars' golden folder.
inline ::testing::AssertionResult MatchBarGolden(const orv::TSurface& surface, const std::string& name) {
  const orv::TImageCheck check =
      orv::MatchGoldenImage(surface, std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/" + name);
  if (check) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << check.Message;
}
