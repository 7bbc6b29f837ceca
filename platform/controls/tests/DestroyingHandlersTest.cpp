// A control whose handler of its own window's destruction frees other controls (its parent, the
// component that owns it, a sibling or itself) while a window further up is made again or
// destroyed: what was freed goes, what stays works on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// A windowed control that runs a callback when its window hears WM_DESTROY, and says when it is
// gone.
class TDestroyListener : public TCustomControl {
  ORV_CLASS(TDestroyListener, TCustomControl)
 public:
  explicit TDestroyListener(TComponent* owner) : TCustomControl(owner) {}
  ~TDestroyListener() override {
    if (Gone) *Gone = true;
  }
  std::function<void()> OnDestroyWindow;
  bool* Gone = nullptr;

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_DESTROY && OnDestroyWindow) {
      auto handler = std::move(OnDestroyWindow);
      OnDestroyWindow = nullptr;
      handler();
    }
    inherited::WndProc(message);
  }
};

class DestroyingHandlersTest : public orv::test::HeadlessFormTest {
 protected:
  DestroyingHandlersTest() : HeadlessFormTest({100, 100, 300, 200}) {}
};

// In a child copy: fails the row with a line that says why.
void RequireInChild(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "  not so: %s\n", what);
  ::_exit(3);
}

TEST_F(DestroyingHandlersTest, ControlsFreedByAHandlerOfTheirWindowsDestructionGoAndTheRestWorksOn) {
  enum TWay { wRecreatePanel, wFormBorderStyle, wDestroyPanelWindow };
  enum TFrees { fParent, fOwner, fSiblings, fItself };
  const char* ways[] = {"the panel makes its window again", "the form's border style changes",
                        "the panel's window is destroyed"};
  const char* frees[] = {"its parent", "the component that owns it", "its siblings", "itself"};
  for (TWay way : {wRecreatePanel, wFormBorderStyle, wDestroyPanelWindow})
    for (TFrees what : {fParent, fOwner, fSiblings, fItself}) {
      const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
        // Form -> panel -> holder -> first, listener, last. The class library destroys the
        // windows of a parent's controls in the order of its list; the window system tells a
        // window's children from the top of their z-order, the control made last first.
        auto* panel = new TPanel(Form.get());
        panel->SetParent(Form.get());
        panel->SetBounds(10, 10, 200, 150);
        auto* keeper = new TComponent(nullptr);
        auto add = [&](TWinControl* parent, Integer left, const char* text) {
          auto* c = new TDestroyListener(keeper);
          c->SetParent(parent);
          c->SetBounds(left, 5, 40, 40);
          c->SetText(text);
          return c;
        };
        TDestroyListener* holder = add(panel, 5, "holder");
        holder->SetWidth(150);
        TDestroyListener* first = add(holder, 5, "first");
        TDestroyListener* listener = add(holder, 50, "listener");
        TDestroyListener* last = add(holder, 95, "last");
        bool holderGone = false, firstGone = false, listenerGone = false, lastGone = false;
        holder->Gone = &holderGone;
        first->Gone = &firstGone;
        listener->Gone = &listenerGone;
        last->Gone = &lastGone;
        Show();
        RequireInChild(first->HandleAllocated() && listener->HandleAllocated() && last->HandleAllocated(),
                       "the controls have windows");
        bool acted = false;
        listener->OnDestroyWindow = [&] {
          acted = true;
          switch (what) {
            case fParent: holder->Free(); break;
            case fOwner: keeper->Free(); break;
            case fSiblings:
              first->Free();
              last->Free();
              break;
            case fItself: listener->Free(); break;
          }
        };
        if (way == wRecreatePanel) panel->RecreateWnd();
        else if (way == wFormBorderStyle) Form->SetBorderStyle(bsSingle);
        else DestroyWindow(panel->GetHandle());
        Run();
        const bool parentFreed = what == fParent || what == fOwner;
        RequireInChild(acted, "the listener heard its window's destruction");
        RequireInChild(listenerGone == (what != fSiblings), "the listener is gone exactly when it was freed");
        RequireInChild(firstGone == lastGone && firstGone == (what != fItself), "the siblings are gone exactly when freed");
        RequireInChild(holderGone == parentFreed, "the parent is gone exactly when it was freed");
        RequireInChild(panel->GetControlCount() == (parentFreed ? 0 : 1), "the panel lists what stays");
        if (!parentFreed) {
          RequireInChild(holder->GetControlCount() == (what == fSiblings ? 1 : what == fItself ? 2 : 0),
                         "the parent lists what stays");
          if (way != wDestroyPanelWindow) {
            // A control whose window was made again keeps its text.
            RequireInChild(holder->GetText() == "holder", "the parent keeps its text");
            if (what == fItself)
              RequireInChild(first->GetText() == "first" && last->GetText() == "last", "the siblings keep their texts");
            else
              RequireInChild(listener->GetText() == "listener", "the listener keeps its text");
          }
        }
        if (way != wDestroyPanelWindow)
          RequireInChild(panel->HandleAllocated() && IsWindow(panel->GetHandle()), "the panel has a window again");
        // What stays still paints, and goes with its owner and its form.
        RequireInChild(IsWindow(Form->GetHandle()), "the form keeps its window");
        Form->Invalidate();
        Run();
        if (what != fOwner) keeper->Free();
        Form.reset();
        Run();
      }, std::chrono::seconds(60));
      EXPECT_EQ(end, orv::test::TRunEnd::Returned) << ways[way] << ", the handler frees " << frees[what];
    }
}

TEST_F(DestroyingHandlersTest, AControlLeavingItsParentIsNotTouchedAfterAHandlerOfItsWindowsDestructionFreesIt) {
  const char* moves[] = {"to no parent", "to another panel"};
  const char* frees[] = {"the control", "the parent it leaves"};
  for (int move = 0; move < 2; ++move)
    for (int what = 0; what < 2; ++what) {
      const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
        auto* panel = new TPanel(Form.get());
        panel->SetParent(Form.get());
        panel->SetBounds(0, 0, 150, 150);
        auto* other = new TPanel(Form.get());
        other->SetParent(Form.get());
        other->SetBounds(150, 0, 150, 150);
        auto* leaving = new TDestroyListener(Form.get());
        leaving->SetParent(panel);
        leaving->SetBounds(5, 5, 40, 40);
        Show();
        RequireInChild(leaving->HandleAllocated(), "the control has a window");
        leaving->OnDestroyWindow = [&] {
          if (what == 0) leaving->Free();
          else panel->Free();
        };
        leaving->SetParent(move == 0 ? nullptr : other);
        Run();
        RequireInChild(Form->GetControlCount() == (what == 0 ? 2 : 1), "the form lists what stays");
        Form.reset();
        Run();
      }, std::chrono::seconds(60));
      EXPECT_EQ(end, orv::test::TRunEnd::Returned) << moves[move] << ", the handler frees " << frees[what];
    }
}

}  // namespace
