// Forms (creation, showing, modal loops, closing), the application object (CreateForm, Run,
// exceptions), data modules, actions and their shortcuts, timers and the image control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/AppEvnts.h"
#include "platform/runtime/AnsiString.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

// These tests drive forms, actions, timers and images on the headless desktop, then check window
// state, captured pixels or a log of events. The helper classes append to the vector that gLog
// points to; FormsTest aims it at its own Log for the length of one test and the helpers skip
// logging while it is null. A typical test changes a property or injects input, pumps
// Application->ProcessMessages so that queued messages take effect, and then checks. Blocking
// calls such as ShowModal and Run are steered from inside by an idle handler, which must be set
// before the call.
std::vector<std::string>* gLog = nullptr;

// A form that logs its life.
class TLogForm : public TForm {
  ORV_CLASS(TLogForm, TForm)
 public:
  // Connects the events in the constructor, so they are in place when AfterConstruction ends the
  // creation. A test that makes the form with plain new has to call AfterConstruction itself;
  // Application->CreateForm needs no such call.
  explicit TLogForm(TComponent* owner) : TForm(owner) {
    SetOnCreate(TNotifyEvent(this, &TLogForm::Created));
    SetOnShow(TNotifyEvent(this, &TLogForm::Shown));
    SetOnHide(TNotifyEvent(this, &TLogForm::Hidden));
    SetOnDestroy(TNotifyEvent(this, &TLogForm::Destroyed));
    SetOnClose(TCloseEvent(this, &TLogForm::Closing));
    SetOnCloseQuery(TCloseQueryEvent(this, &TLogForm::Query));
    SetBounds(0, 0, 120, 80);
    SetVisible(true);  // deferred until the form is built
  }
  // The answer Closing gives to each close that gets past the query: caHide hides the form, caNone
  // leaves it showing, caFree releases it through a later message.
  TCloseAction Action = caHide;
  // The answer to the close query. While it is false, Close stops before OnClose, so neither
  // "close" nor "hide" is logged.
  bool MayClose = true;
  std::string Last;

 private:
  static void Note(const char* what) {
    // A form destroyed after TearDown finds null here and logs nothing, instead of writing to a
    // vector that may be gone.
    if (gLog) gLog->push_back(what);
  }
  void Created(TObject*) { Note("create"); }
  void Shown(TObject*) { Note("show"); }
  void Hidden(TObject*) { Note("hide"); }
  void Destroyed(TObject*) { Note("destroy"); }
  void Closing(TObject*, TCloseAction& action) {
    if (gLog) gLog->push_back("close");
    // The action is passed by reference; what is written here decides what happens to the form
    // once the handler returns.
    action = Action;
  }
  void Query(TObject*, bool& canClose) { canClose = MayClose; }
};

class TLogModule : public TDataModule {
  ORV_CLASS(TLogModule, TDataModule)
 public:
  explicit TLogModule(TComponent* owner) : TDataModule(owner) {
    SetOnCreate(TNotifyEvent(this, &TLogModule::Created));
    SetOnDestroy(TNotifyEvent(this, &TLogModule::Destroyed));
  }

 private:
  void Created(TObject*) {
    if (gLog) gLog->push_back("module create");
  }
  void Destroyed(TObject*) {
    if (gLog) gLog->push_back("module destroy");
  }
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::test::ResetHeadlessDesktop();
    gLog = &Log;
  }
  void TearDown() override {
    // Cleared before the desktop is reset, so nothing that happens during the reset is added to
    // Log.
    gLog = nullptr;
    // Handlers set by the tests capture locals of the test body by reference. Those are gone by
    // now, so the handler must be dropped before anything can go idle again.
    orv::headless::SetIdleHandler(nullptr);
    orv::headless::Reset();
  }
  std::vector<std::string> Log;
};

TEST_F(FormsTest, CreationShowingAndClosingRunTheEventsInOrder) {
  Owned<TLogForm> form(new TLogForm(nullptr));
  EXPECT_FALSE(form->HandleAllocated());  // Visible waits for the end of the creation
  form->AfterConstruction();
  Application->ProcessMessages();
  EXPECT_TRUE(IsWindowVisible(form->GetHandle()));
  form->Close();  // caHide
  EXPECT_FALSE(form->GetVisible());
  // Refused by the query: the second Close below logs nothing and the form stays visible. That is
  // why the expected list has no "close" directly after the second "show" for this attempt.
  form->MayClose = false;
  form->Show();
  form->Close();
  EXPECT_TRUE(form->GetVisible());
  form->MayClose = true;
  // This close passes the query and logs "close", but caNone keeps the form visible, so no "hide"
  // follows until the form is freed.
  form->Action = caNone;
  form->Close();
  EXPECT_TRUE(form->GetVisible());
  form.reset();
  // Freeing a visible form hides it first.
  const std::vector<std::string> expected = {"create", "show", "close", "hide", "show",
                                             "close", "hide", "destroy"};
  EXPECT_EQ(Log, expected);
}

// What the desktop shows of a translucent form over another: the two colours mixed by the
// form's opacity; and of a form with a transparent colour: the form below through that colour.
TEST_F(FormsTest, ATranslucentFormShowsTheFormBelowThroughIt) {
  // Makes a borderless form, so its client area fills its whole bounds and one colour covers every
  // pixel of the rectangle.
  auto plainForm = [](TColor color, TRect bounds) {
    Owned<TForm> f(new TForm(nullptr));
    f->SetBorderStyle(bsNone);
    f->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    f->SetColor(color);
    return f;
  };
  Owned<TForm> below = plainForm(clRed, {100, 100, 300, 300});
  Owned<TForm> above = plainForm(clBlue, {200, 200, 400, 400});
  // The panel covers screen 200..250 in both directions, inside the overlap of the two forms
  // (200..300). So (220,220) tests the keyed colour, and (260,280) tests the overlap outside the
  // panel.
  auto* keyed = new TPanel(above.get());
  keyed->SetParent(above.get());
  keyed->SetBevelOuter(bvNone);
  keyed->SetColor(clLime);
  keyed->SetBounds(0, 0, 50, 50);
  below->Show();
  above->Show();
  Application->ProcessMessages();
  // Captures the screen anew on each call, so it shows the state after the latest ProcessMessages.
  auto screenAt = [](int x, int y) { return orv::PixelToColor(orv::headless::CaptureScreen().Pixel(x, y)); };
  EXPECT_EQ(screenAt(260, 280), RGB(0, 0, 255)) << "opaque at first";
  above->SetAlphaBlend(true);
  // Opacity is out of 255: blue gives 255 * 64 / 255 = 64 and the red below gives 255 * 191 / 255
  // = 191. The checks allow a difference of 1 for rounding.
  above->SetAlphaBlendValue(64);
  Application->ProcessMessages();
  const COLORREF mixed = screenAt(260, 280);
  EXPECT_NEAR(GetRValue(mixed), 191, 1) << "three quarters of the red below";
  EXPECT_EQ(GetGValue(mixed), 0);
  EXPECT_NEAR(GetBValue(mixed), 64, 1) << "a quarter of the blue above";
  // Blending goes off before the colour key goes on, so the pixels outside the key can be expected
  // to be pure blue.
  above->SetAlphaBlend(false);
  above->SetTransparentColor(true);
  above->SetTransparentColorValue(clLime);
  Application->ProcessMessages();
  EXPECT_EQ(screenAt(220, 220), RGB(255, 0, 0)) << "the form below through the keyed colour";
  EXPECT_EQ(screenAt(260, 280), RGB(0, 0, 255)) << "the rest of the form opaque";
  above->SetTransparentColor(false);
  Application->ProcessMessages();
  EXPECT_EQ(screenAt(220, 220), RGB(0, 255, 0)) << "a plain window again";
}

TEST_F(FormsTest, AFreshDesktopLeavesTheProgramActiveAfterADeactivation) {
  Application->GetHandle();
  orv::headless::SetAppActive(false);
  Application->ProcessMessages();
  // Proves the deactivation arrived. Without it the last check could pass on a flag that had never
  // changed.
  ASSERT_FALSE(Application->GetActive());
  orv::headless::Reset();
  // Read with no ProcessMessages after the reset: the activation has to be known as soon as Reset
  // returns.
  EXPECT_TRUE(Application->GetActive()) << "the program heard the fresh desktop's activation";
}

TEST_F(FormsTest, CloseWithFreeReleasesTheForm) {
  // A raw pointer rather than Owned, because caFree makes the form destroy itself and an owner
  // would free it a second time.
  auto* form = new TLogForm(nullptr);
  form->AfterConstruction();
  form->Action = caFree;
  form->Close();
  // From here on the form pointer dangles, so the checks look only at the log and at the screen's
  // form count.
  Application->ProcessMessages();  // the release message frees it
  EXPECT_EQ(Log.back(), "destroy");
  EXPECT_EQ(Screen->GetCustomFormCount(), 0);
}

TEST_F(FormsTest, ScreenCentredPositionAndMinimumSize) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetBounds(0, 0, 200, 100);
  form->SetPosition(poScreenCenter);
  form->GetConstraints()->SetMinWidth(150);
  form->AfterConstruction();
  form->Show();
  EXPECT_EQ(form->GetLeft(), (Screen->GetWidth() - 200) / 2);
  EXPECT_EQ(form->GetTop(), (Screen->GetHeight() - 100) / 2);
  // The centring is used up by the show: the form then counts as placed, at the coordinates it was
  // given.
  EXPECT_EQ(form->GetPosition(), poDesigned);
  // The 100 asked for is below the minimum of 150, so the width is raised to the minimum rather
  // than refused.
  form->SetWidth(100);
  EXPECT_EQ(form->GetWidth(), 150);
  // The client size of a captioned form leaves room for the frame.
  form->SetBorderStyle(bsSingle);
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  EXPECT_EQ(form->GetClientRect(), Rect(0, 0, 300, 200));
  EXPECT_GT(form->GetHeight(), 200);
}

TEST_F(FormsTest, ShowModalRunsUntilTheResultIsSetAndDisablesTheOthers) {
  Owned<TForm> owner(new TForm(nullptr));
  owner->SetBounds(0, 0, 100, 100);
  owner->AfterConstruction();
  owner->Show();
  Owned<TLogForm> dialog(new TLogForm(nullptr));
  dialog->AfterConstruction();
  // The constructor asks for visibility, so AfterConstruction has already shown the dialog. It is
  // hidden, and the log cleared, so that ShowModal's own "show" is the first entry.
  dialog->Hide();
  Log.clear();
  int idle = 0;
  bool ownerDisabled = false;
  // Runs from within the modal loop. The first pass sets mrOk while the query refuses, so the loop
  // goes on; the second allows the close and sets mrYes, which ShowModal returns.
  orv::headless::SetIdleHandler([&] {
    ++idle;
    // Sampled while the loop runs, since the owner is enabled again by the time ShowModal returns.
    ownerDisabled = !IsWindowEnabled(owner->GetHandle());
    if (idle == 1) {
      dialog->MayClose = false;  // the first result is refused by CloseQuery
      dialog->SetModalResult(mrOk);
    } else if (idle == 2) {
      dialog->MayClose = true;
      dialog->SetModalResult(mrYes);
    }
    return idle < 5;
  });
  EXPECT_EQ(dialog->ShowModal(), mrYes);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner->GetHandle()));
  EXPECT_FALSE(dialog->GetVisible());
  // Two results were set but "close" appears once: the refused one never reached OnClose.
  const std::vector<std::string> expected = {"show", "close", "hide"};
  EXPECT_EQ(Log, expected);
  // Close inside a modal loop is a cancel.
  orv::headless::SetIdleHandler([&] {
    // MayClose is still true from the second pass above, so this close is not refused and the loop
    // can end.
    dialog->Close();
    return true;
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(FormsTest, ApplicationMakesTheFirstFormMainAndRunsUntilItCloses) {
  TLogModule* module = nullptr;
  TLogForm* main = nullptr;
  TLogForm* second = nullptr;
  Application->CreateForm(module);
  Application->CreateForm(main);
  Application->CreateForm(second);
  ASSERT_NE(module, nullptr);
  // The data module was created first but is not a form, so it does not take the main form's
  // place.
  EXPECT_EQ(Application->GetMainForm(), main);
  orv::headless::SetIdleHandler([&] {
    // Closing the main form ends the run instead of hiding it, so this logs "close" with no
    // "hide", although Action is caHide.
    main->Close();
    return true;
  });
  Application->SetTitle("Орване"_a);
  Application->Run();
  EXPECT_TRUE(Application->GetTerminated());
  EXPECT_EQ(Application->GetTitle(), "Орване"_a);
  // Both forms are still visible after the run, so each logs "hide" and then "destroy" when freed:
  // first second, then main. The module goes last.
  second->Free();
  main->Free();
  module->Free();
  EXPECT_EQ(Application->GetMainForm(), nullptr);
  // Forms visible from their creation show at once; the main form's close ends the run.
  const std::vector<std::string> expected = {"module create", "create", "show", "create", "show", "close",
                                             "hide", "destroy", "hide", "destroy", "module destroy"};
  EXPECT_EQ(Log, expected);
}

TEST_F(FormsTest, ApplicationEventsHearExceptionsBeforeTheMessageBox) {
  std::vector<AnsiString> boxes;
  // Stands in for the real message box, recording its text and answering OK at once so that
  // nothing waits for a user.
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT type) {
    boxes.push_back(text);
    EXPECT_EQ(type & MB_ICONMASK, MB_ICONSTOP);
    return IDOK;
  });
  auto raise = [] {
    try {
      throw EInvalidOperation("Bad thing");
    } catch (...) {
      // HandleException is given a sender but no exception, so it has to be called inside the
      // catch block, while the exception is still the current one.
      Application->HandleException(nullptr);
    }
  };
  raise();
  ASSERT_EQ(boxes.size(), 1u);
  // The box adds a full stop to the message; the OnException handler below gets the bare "Bad
  // thing".
  EXPECT_EQ(boxes[0], "Bad thing.");
  Owned<TApplicationEvents> events(new TApplicationEvents(nullptr));
  AnsiString seen;
  auto onException = [&](TObject*, Exception& e) { seen = e.GetMessage(); };
  events->SetOnException(TExceptionEvent::Callable(onException));
  raise();
  EXPECT_EQ(seen, "Bad thing");
  // The handler took the exception, so the count of boxes stays at 1.
  EXPECT_EQ(boxes.size(), 1u);
  // Freeing the component disconnects its handler, and the next exception goes to the box again.
  events.reset();
  raise();
  EXPECT_EQ(boxes.size(), 2u);
  // The handler refers to the local vector boxes, so it must be removed before the test returns.
  orv::SetMessageBoxHandler(nullptr);
}

TEST_F(FormsTest, ActionsDriveTheirClientsAndAnswerShortcuts) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetBounds(0, 0, 200, 100);
  auto* list = new TActionList(form.get());
  auto* copy = new TAction(form.get());
  copy->SetActionList(list);
  copy->SetCaption("Копировать в буфер"_a);
  copy->SetShortCut(TextToShortCut("Ctrl+C"));
  int executed = 0, updated = 0;
  auto execute = [&](TObject*) { ++executed; };
  auto update = [&](TObject*) { ++updated; };
  copy->SetOnExecute(TNotifyEvent::Callable(execute));
  copy->SetOnUpdate(TNotifyEvent::Callable(update));
  auto* client = new TCustomControl(form.get());
  client->SetParent(form.get());
  // Linking copies the action's caption to the control, and later changes to Enabled follow
  // through the same link.
  client->SetAction(copy);
  EXPECT_EQ(client->GetCaption(), "Копировать в буфер"_a);
  copy->SetEnabled(false);
  EXPECT_FALSE(client->GetEnabled());
  copy->SetEnabled(true);
  form->AfterConstruction();
  form->Show();
  Application->ProcessMessages();
  orv::headless::PressKey('C', false, true);
  Application->ProcessMessages();
  EXPECT_EQ(executed, 1);
  // A disabled action eats its shortcut without running.
  copy->SetEnabled(false);
  orv::headless::SetIdleHandler([] { return false; });
  orv::headless::PressKey('C', false, true);
  Application->ProcessMessages();
  EXPECT_EQ(executed, 1);
  // The list's OnExecute may handle the action first.
  copy->SetEnabled(true);
  // Setting handled ends the execution before the action's own OnExecute, so executed stays at 1
  // until the list's handler is removed.
  auto listExecute = [&](TBasicAction*, bool& handled) { handled = true; };
  list->SetOnExecute(TActionEvent::Callable(listExecute));
  copy->Execute();
  EXPECT_EQ(executed, 1);
  list->SetOnExecute(nullptr);
  copy->Execute();
  EXPECT_EQ(executed, 2);
  // Idle time updates the actions of visible clients.
  updated = 0;
  int idles = 0;
  // Returns true on the first idle pass and false on the second, which bounds the wait in
  // HandleMessage.
  orv::headless::SetIdleHandler([&] { return ++idles < 2; });
  // HandleMessage may return or leave with EInvalidOperation; both are accepted, since what counts
  // is that the action was updated on the way.
  try {
    Application->HandleMessage();
  } catch (const EInvalidOperation&) {
  }
  EXPECT_GE(updated, 1);
  // A freed action leaves its client.
  copy->Free();
  EXPECT_EQ(client->GetAction(), nullptr);
}

// A control that logs the actions it is offered and acts on those named in `Takes`.
class TActionTarget : public TCustomControl {
  ORV_CLASS(TActionTarget, TCustomControl)
 public:
  explicit TActionTarget(TComponent* owner) : TCustomControl(owner) {}
  // Logs the control's name before answering, so the log shows each control asked, including those
  // that decline. Returning true ends the search.
  bool ExecuteAction(TBasicAction* action) override {
    if (gLog) gLog->push_back(GetName().c_str());
    return Takes;
  }
  bool Takes = false;
};

// An action that its list, the application and its own OnExecute leave alone goes to the active
// form: its active control, the form, then its visible controls depth first, until one acts on
// it; then to the main form. A hidden control, or one in a hidden container, is not asked.
TEST_F(FormsTest, AnUnhandledActionIsOfferedToTheControlsOfTheActiveForm) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetBounds(0, 0, 300, 200);
  auto make = [&](TWinControl* parent, const char* name) {
    auto* control = new TActionTarget(form.get());
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(0, 0, 50, 50);
    return control;
  };
  TActionTarget* outer = make(form.get(), "outer");
  TActionTarget* inner = make(outer, "inner");
  TActionTarget* focused = make(form.get(), "focused");
  focused->SetTabStop(true);
  TActionTarget* hidden = make(form.get(), "hidden");
  hidden->SetVisible(false);
  // Visible in its own right but inside a hidden parent, so its name must not appear in the log
  // either.
  make(hidden, "insideHidden");
  form->AfterConstruction();
  form->Show();
  Application->ProcessMessages();
  form->SetActiveControl(focused);
  Application->ProcessMessages();
  // The offer goes to the active form, so the expected logs depend on this form being it.
  ASSERT_EQ(Screen->GetActiveForm(), form.get());

  Owned<TAction> action(new TAction(nullptr));
  EXPECT_FALSE(action->Execute());
  // "focused" appears twice: first as the active control, then in its turn in the walk over the
  // form's controls. "inner" comes straight after its parent "outer".
  EXPECT_EQ(Log, (std::vector<std::string>{"focused", "outer", "inner", "focused"}));
  Log.clear();
  inner->Takes = true;
  EXPECT_TRUE(action->Execute());
  // inner acts on the action, so the walk stops there and the second "focused" is missing.
  EXPECT_EQ(Log, (std::vector<std::string>{"focused", "outer", "inner"}));
  // An action with a handler of its own never reaches the controls.
  Log.clear();
  int executed = 0;
  auto execute = [&](TObject*) { ++executed; };
  action->SetOnExecute(TNotifyEvent::Callable(execute));
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(executed, 1);
  EXPECT_TRUE(Log.empty());
}

// A control that logs its clicks and its mouse releases.
class TClickTarget : public TCustomControl {
  ORV_CLASS(TClickTarget, TCustomControl)
 public:
  explicit TClickTarget(TComponent* owner) : TCustomControl(owner) {
    // csClickEvents lets the control produce clicks. csCaptureMouse keeps the mouse with it during
    // a press, so a release outside its bounds still reaches MouseUp.
    SetControlStyle(GetControlStyle() + TControlStyle{csClickEvents, csCaptureMouse});
  }
  void Click() override {
    if (gLog) gLog->push_back("click");
    TCustomControl::Click();
  }
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override {
    // The coordinates are relative to the control and can lie outside it when the mouse was
    // dragged away.
    if (gLog) gLog->push_back("up " + std::to_string(x) + "," + std::to_string(y));
    TCustomControl::MouseUp(button, shift, x, y);
  }
};

// A click on a control that takes clicks is its Click, then its mouse release like any other;
// a press let go outside it is a release only.
TEST_F(FormsTest, AClickIsFollowedByTheMouseRelease) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetBounds(0, 0, 300, 200);
  auto* target = new TClickTarget(form.get());
  target->SetParent(form.get());
  target->SetBounds(10, 10, 50, 30);
  form->AfterConstruction();
  form->Show();
  Application->ProcessMessages();
  const TPoint p = target->ClientToScreen(TPoint{5, 6});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"click", "up 5,6"}));
  Log.clear();
  // Puts a second between this press and the click above at the same point, so the two are not
  // taken for a double click.
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  // Moves the release to x = 5 + 100 = 105, beyond the control's width of 50, so "up 105,6" is
  // logged without a "click".
  orv::headless::MouseMove(p.X + 100, p.Y);
  orv::headless::MouseUp();
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"up 105,6"}));
}

TEST_F(FormsTest, ReadingADescriptionDefersTheClientSizeToItsEnd) {
  // A stand-in for the form-description reader: it sets the client size and adds a child.
  static TControlState seenState;
  // Static, like seenState, so that the lambda below can write to it without capturing anything.
  static TPoint sizeWhileReading;
  // Replaces the streaming routines for the whole process, not just this form, so they have to be
  // put back before the test ends.
  orv::SetComponentStreaming(
      [](TReader*, TComponent* component) {
        auto* form = static_cast<TForm*>(component);
        seenState = form->GetControlState();
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        // Records the size straight after the client size was set. It is still 100 by 100, because
        // the new size is held back until the reading ends.
        sizeWhileReading = {form->GetWidth(), form->GetHeight()};
        auto* child = new TCustomControl(form);
        child->SetParentComponent(form);
        child->SetAlign(alBottom);
        child->SetHeight(30);
      },
      nullptr);
  Owned<TForm> form(new TForm(nullptr));
  form->SetBorderStyle(bsSingle);
  form->SetBounds(0, 0, 100, 100);
  // The null reader is enough here because the routine installed above ignores it.
  form->ReadState(nullptr);
  // The description reader's own routines come back for the tests that follow.
  orv::SetComponentStreaming([](TReader* reader, TComponent* component) { reader->ReadData(component); },
                             [](TWriter* writer, TComponent* component) { writer->WriteData(component); });
  EXPECT_TRUE(seenState.Contains(csReadingState));
  EXPECT_EQ(sizeWhileReading, Point(100, 100));
  EXPECT_EQ(form->GetDesignSize(), Point(300, 200));
  EXPECT_EQ(form->GetClientRect(), Rect(0, 0, 300, 200));
  EXPECT_FALSE(form->GetControlState().Contains(csReadingState));
  // The child is aligned against the final client area: 200 - 30 = 170 for its top, and the full
  // width of 300.
  EXPECT_EQ(form->GetControl(0)->GetBoundsRect(), Rect(0, 170, 300, 200));
}

TEST(ShortCutTest, TextsAndKeys) {
  struct Case {
    TShortCut Key;
    const char* Text;
  };
  const Case cases[] = {
      {VK_F1, "F1"},
      {VK_F2, "F2"},
      {VK_F10, "F10"},
      {TShortCut('C' | scCtrl), "Ctrl+C"},
      {TShortCut(VK_DELETE | scShift | scCtrl), "Shift+Ctrl+Del"},
      {TShortCut(VK_RETURN | scAlt), "Alt+Enter"},
  };
  // Each pair is checked both ways, so the text written for a key must read back as the same key.
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.Key), c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), c.Key) << c.Text;
  }
  // Reading ignores letter case, whereas writing gives the fixed spelling in the table.
  EXPECT_EQ(TextToShortCut("ctrl+c"), TShortCut('C' | scCtrl));
  // A modifier with no key after it gives no shortcut at all, not one made of the modifier alone.
  EXPECT_EQ(TextToShortCut("Ctrl+"), scNone);
  EXPECT_EQ(TextToShortCut("Nothing"), scNone);
  EXPECT_EQ(ShortCutToText(scNone), "");
  EXPECT_EQ(ShortCut('X', true, false, true), TShortCut('X' | scShift | scAlt));
  // A single & marks the hotkey and is dropped; a doubled && stands for one literal &.
  EXPECT_EQ(StripHotkey("&File && more"), "File & more");
  // The hotkey comes back in upper case: the marked letter is small in the caption and the
  // expected one is the capital.
  EXPECT_EQ(GetHotkey(AnsiString("П&оиск"_a)), AnsiString("О"_a)[0]);
  EXPECT_TRUE(IsAccel('T', "&Two"));
}

TEST_F(FormsTest, TimersFireOnTheWindowSystemsClock) {
  Owned<TTimer> timer(new TTimer(nullptr));
  int ticks = 0;
  auto tick = [&](TObject*) { ++ticks; };
  timer->SetInterval(100);
  timer->SetOnTimer(TNotifyEvent::Callable(tick));
  // Ticks fall at 100, 200 and 300, and the last 50 do not complete an interval. They are
  // delivered while the clock advances, with no ProcessMessages needed.
  orv::headless::AdvanceTime(350);
  EXPECT_EQ(ticks, 3);
  timer->SetEnabled(false);
  orv::headless::AdvanceTime(300);
  EXPECT_EQ(ticks, 3);
}

TEST_F(FormsTest, ImagesDrawTheirPictureWhereAsked) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 60, 40);
  form->SetColor(clWhite);
  auto* image = new TImage(form.get());
  image->SetParent(form.get());
  image->SetBounds(10, 10, 20, 20);
  TBitmap* bitmap = image->GetPicture()->GetBitmap();
  bitmap->SetSize(10, 10);
  bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
  bitmap->GetCanvas()->FillRect(Rect(0, 0, 10, 10));
  form->AfterConstruction();
  form->Show();
  Application->ProcessMessages();
  orv::TSurface s = orv::headless::CaptureClient(form->GetHandle());
  // The image starts at (10,10) and its bitmap is 10 by 10, so (12,12) is on the picture, while
  // (25,25) is inside the control but past the picture and shows the white form. Red is the low
  // byte of the colour value.
  EXPECT_EQ(orv::PixelToColor(s.Pixel(12, 12)), 0x0000FFu);
  EXPECT_EQ(orv::PixelToColor(s.Pixel(25, 25)), 0xFFFFFFu);
  image->SetStretch(true);
  Application->ProcessMessages();
  s = orv::headless::CaptureClient(form->GetHandle());
  // Stretched to the control's 20 by 20, the picture now reaches (25,25) as well.
  EXPECT_EQ(orv::PixelToColor(s.Pixel(25, 25)), 0x0000FFu);
  image->SetStretch(false);
  image->SetCenter(true);
  // In the image's own coordinates: (20 - 10) / 2 = 5 on each side. This is computed directly, so
  // no repaint is needed first.
  EXPECT_EQ(image->DestRect(), Rect(5, 5, 15, 15));
  image->SetAutoSize(true);
  EXPECT_EQ(image->GetWidth(), 10);
}

}  // namespace

// A form minimized and restored from its title bar reads that state, as one minimized through
// WindowState does, and restored through WindowState it shows again.
TEST_F(FormsTest, WindowStateFollowsAMinimizeAndRestoreFromTheTitleBar) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetBounds(10, 10, 200, 150);
  form->Show();
  Application->ProcessMessages();
  ASSERT_EQ(form->GetWindowState(), wsNormal);
  // Sends the command that the title bar's minimize button sends, so the form learns of the change
  // from the window and not through SetWindowState.
  SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Application->ProcessMessages();
  ASSERT_TRUE(IsIconic(form->GetHandle()));
  EXPECT_EQ(form->GetWindowState(), wsMinimized);
  SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  Application->ProcessMessages();
  ASSERT_FALSE(IsIconic(form->GetHandle()));
  EXPECT_EQ(form->GetWindowState(), wsNormal);
  SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Application->ProcessMessages();
  // Relies on the form having recorded the minimize. If it still took itself for wsNormal, asking
  // for wsNormal could pass for no change and leave the window iconic.
  form->SetWindowState(wsNormal);
  Application->ProcessMessages();
  EXPECT_FALSE(IsIconic(form->GetHandle())) << "the program restores what the user minimized";
}
