/*
 * Drives the theme functions against a fake visual-styles library and checks which handles are
 * opened and closed and who hears of a theme change. The fake keeps its state in statics, which
 * the fixture resets before it binds the library for a test and unbinds after it. Theme changes
 * arrive either as a direct WndProc call or as a broadcast to the receiver's hidden window. Tests
 * without the fixture start with no library bound, so one that binds a library has to unbind it
 * before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

// A stand-in for a visual-styles library: themes are numbered by the order they were opened.
struct FakeThemes {
  static inline std::vector<std::u16string> Opened;
  static inline std::vector<HTHEME> Closed;
  static inline BOOL Active = 1;
  static inline std::u16string File = u"C:\\Windows\\Resources\\Themes\\Luna\\Luna.msstyles";
  static inline bool FailEdit = false;

  static HTHEME Open(HANDLE, const char16_t* classList) {
    // The failure goes by the class list and not by the kind asked for, so a button opened with
    // the list Edit fails as well. A failed open is not entered in Opened.
    if (FailEdit && std::u16string(classList) == u"Edit") return 0;
    Opened.push_back(classList);
    // Handles count from 1, since 0 means failure. Clearing Opened in a test starts the numbers
    // over, so handles from before and after a clear can be equal.
    return HTHEME(Opened.size());
  }
  static HRESULT Close(HTHEME theme) {
    Closed.push_back(theme);
    return S_OK;
  }
  static BOOL IsActive() { return Active; }
  static HRESULT Name(char16_t* file, int fileSize, char16_t* color, int, char16_t*, int) {
    std::u16string(File).copy(file, std::size_t(fileSize - 1));
    std::u16string(u"NormalColor").copy(color, 11);
    return S_OK;
  }
  static orv::TThemeLibrary Library() {
    orv::TThemeLibrary lib;
    lib.OpenThemeData = Open;
    lib.CloseThemeData = Close;
    lib.IsThemeActive = IsActive;
    lib.GetCurrentThemeName = Name;
    return lib;
  }
};

class ThemeManager : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeThemes::Opened.clear();
    FakeThemes::Closed.clear();
    FakeThemes::Active = 1;
    FakeThemes::FailEdit = false;
    FakeThemes::File = u"C:\\Windows\\Resources\\Themes\\Luna\\Luna.msstyles";
    Library = FakeThemes::Library();
    orv::BindThemeLibrary(&Library);
  }
  void TearDown() override { orv::BindThemeLibrary(nullptr); }

  NativeInt ThemeChanged() {
    // Starts as False so that the check below proves WndProc set it.
    Boolean handled = false;
    const NativeInt result = GetThemeChangedEventReceiver()->WndProc(dxWM_THEMECHANGED, handled);
    EXPECT_TRUE(handled);
    return result;
  }

  orv::TThemeLibrary Library;
};

// Records the order of notifications.
struct ThemeListener : TObject {
  std::vector<int>* Log = nullptr;
  int Id = 0;
  bool Throw = false;
  void Changed(TObject*) {
    // Logs before it throws, so a failing listener still shows as reached.
    Log->push_back(Id);
    if (Throw) throw Exception("handler failed");
  }
};

using NotificatorPtr = std::unique_ptr<TdxThemeChangedNotificator, orv::FreeDeleter>;

TEST(ThemeManagerAbsent, EveryQueryAnswersNotUsable) {
  EXPECT_FALSE(IsThemeLibraryLoaded());
  EXPECT_EQ(IsThemeActive(), 0);
  EXPECT_FALSE(IsVisualStyleActive());
  EXPECT_FALSE(IsVisualStyleActive({totButton, totEdit}));
  EXPECT_FALSE(IsVisualStyleActiveFor(totHeader));
  EXPECT_FALSE(IsNativeStyleUsable(true, totHeader));
  EXPECT_EQ(GetThemeHandle(totButton), 0u);
  EXPECT_EQ(GetThemeHandle(totButton, u"Button"), 0u);
  // Without a library CloseTheme answers 1, whereas with one bound, closing a kind that has no
  // open handle answers 0.
  EXPECT_EQ(CloseTheme(totButton), 1);
  EXPECT_FALSE(IsStockTheme());
  EXPECT_FALSE(IsDesktopCompositionEnabled());
  EXPECT_EQ(GetThemeChangedEventReceiver(), nullptr);
  EXPECT_EQ(DrawThemeBackgroundRect(0, nullptr, 1, 1, RECT{0, 0, 4, 4}), E_FAIL);
  SIZE size{};
  EXPECT_EQ(GetThemePartSizeWithoutRect(0, nullptr, 1, 1, 0, size), E_FAIL);
  COLORREF color = 0;
  EXPECT_EQ(GetThemeColor(0, 1, 1, 3803, color), E_FAIL);
  EXPECT_EQ(IsThemeBackgroundPartiallyTransparent(0, 1, 1), 0);
  // A notificator made without a library is never called, not even after one is bound.
  NotificatorPtr early(new TdxThemeChangedNotificator);
  std::vector<int> log;
  ThemeListener l;
  l.Log = &log;
  early->SetOnThemeChanged(TNotifyEvent(&l, &ThemeListener::Changed));
  orv::TThemeLibrary lib = FakeThemes::Library();
  orv::BindThemeLibrary(&lib);
  Boolean handled = false;
  GetThemeChangedEventReceiver()->WndProc(dxWM_THEMECHANGED, handled);
  orv::BindThemeLibrary(nullptr);
  EXPECT_TRUE(log.empty());
}

TEST(ThemeManagerAbsent, DefaultClassListsFollowTheKindOrder) {
  EXPECT_STREQ(GetThemedObjectClassList(totButton), "Button");
  EXPECT_STREQ(GetThemedObjectClassList(totScrollBar), "ScrollBar");
  EXPECT_STREQ(GetThemedObjectClassList(totStatus), "Status");
  EXPECT_STREQ(GetThemedObjectClassList(totWindow), "Window");
}

// Naming no kinds asks merely whether styles are active and opens no handle. Naming kinds opens
// them, and one that fails makes the whole answer False, as Edit does here beside a good Button.
TEST_F(ThemeManager, AnEmptySetOpensNothing) {
  EXPECT_TRUE(IsThemeLibraryLoaded());
  EXPECT_TRUE(IsVisualStyleActive());
  EXPECT_TRUE(FakeThemes::Opened.empty());
  EXPECT_TRUE(IsVisualStyleActive({totButton, totHeader}));
  EXPECT_EQ(FakeThemes::Opened, (std::vector<std::u16string>{u"Button", u"Header"}));
  FakeThemes::FailEdit = true;
  EXPECT_FALSE(IsVisualStyleActive({totButton, totEdit}));
  EXPECT_FALSE(IsVisualStyleActiveFor(totEdit));
}

// The first request opens handle 1, and the same list in other case, or no list at all, gives
// handle 1 again. Asking with Edit closes 1 and opens 2, so a caller's copy of the old handle is
// dead from then on.
TEST_F(ThemeManager, ClassListsCompareWithoutCaseAndAnotherListReopens) {
  const TdxTheme button = GetThemeHandle(totButton, u"Button");
  ASSERT_NE(button, 0u);
  EXPECT_EQ(GetThemeHandle(totButton, u"button"), button);
  EXPECT_EQ(GetThemeHandle(totButton), button);
  EXPECT_EQ(FakeThemes::Opened.size(), 1u);
  const TdxTheme other = GetThemeHandle(totButton, u"Edit");
  EXPECT_NE(other, button);
  EXPECT_EQ(FakeThemes::Closed, std::vector<HTHEME>{button});
  EXPECT_EQ(FakeThemes::Opened.back(), u"Edit");
  EXPECT_EQ(CloseTheme(totButton), S_OK);
  EXPECT_EQ(CloseTheme(totButton), 0);
}

// A failed open has to be tried anew at the next request, or one early failure would leave the
// kind without a theme.
TEST_F(ThemeManager, FailuresAreNotCached) {
  FakeThemes::FailEdit = true;
  EXPECT_EQ(GetThemeHandle(totEdit), 0u);
  FakeThemes::FailEdit = false;
  EXPECT_NE(GetThemeHandle(totEdit), 0u);
  // Nor is a class list that failed to open: the next plain ask opens the kind's own list.
  FakeThemes::FailEdit = true;
  EXPECT_EQ(GetThemeHandle(totButton, u"Edit"), 0u);
  FakeThemes::FailEdit = false;
  EXPECT_NE(GetThemeHandle(totButton), 0u);
  EXPECT_EQ(FakeThemes::Opened.back(), u"Button");
}

// A change closes the handles but keeps the class list a kind was last opened with, so the plain
// request afterwards opens Custom rather than Button.
TEST_F(ThemeManager, AThemeChangeClosesEveryHandleAndReopensWithTheStoredList) {
  GetThemeHandle(totButton, u"Custom");
  GetThemeHandle(totHeader);
  EXPECT_EQ(ThemeChanged(), 0);
  EXPECT_EQ(FakeThemes::Closed.size(), 2u);
  FakeThemes::Opened.clear();
  GetThemeHandle(totButton);
  EXPECT_EQ(FakeThemes::Opened, std::vector<std::u16string>{u"Custom"});
  // The change reads the active flag again.
  FakeThemes::Active = 0;
  ThemeChanged();
  EXPECT_FALSE(IsVisualStyleActive());
  // The fake would still open a theme here; the answer is 0 because the active flag is off.
  EXPECT_EQ(GetThemeHandle(totButton), 0u);
  // Starts as True so that the check proves WndProc cleared it for a message that is not the theme
  // change.
  Boolean handled = true;
  EXPECT_EQ(GetThemeChangedEventReceiver()->WndProc(0x0010, handled), 0);
  EXPECT_FALSE(handled);
}

TEST_F(ThemeManager, TheDesktopsThemeChangeBroadcastReachesTheNotificators) {
  std::vector<int> log;
  ThemeListener listener;
  listener.Log = &log;
  listener.Id = 1;
  NotificatorPtr n(new TdxThemeChangedNotificator);
  n->SetOnThemeChanged(TNotifyEvent(&listener, &ThemeListener::Changed));
  const HWND window = GetThemeChangedEventReceiver()->GetWindow();
  ASSERT_TRUE(IsWindow(window));
  GetThemeHandle(totButton);
  FakeThemes::Active = 0;
  // SendMessage returns after the window has handled the message, so the effects can be checked on
  // the next line.
  SendMessage(HWND_BROADCAST, WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(log, std::vector<int>{1});
  EXPECT_EQ(FakeThemes::Closed.size(), 1u);
  EXPECT_FALSE(IsVisualStyleActive());
  // Other messages get the default handling.
  SendMessage(HWND_BROADCAST, WM_TIMECHANGE, 0, 0);
  EXPECT_EQ(log.size(), 1u);
  // Unbinding the library takes the window away: a later broadcast tells nobody.
  orv::BindThemeLibrary(nullptr);
  EXPECT_FALSE(IsWindow(window));
  SendMessage(HWND_BROADCAST, WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(log.size(), 1u);
  orv::BindThemeLibrary(&Library);
}

// The receiver's hidden window goes with every window of a desktop torn down around it, while
// the receiver lives on as long as the library stays bound; the desktop's next theme broadcast
// must still reach the notificators, and the visual-styles flag must follow it.
TEST_F(ThemeManager, NotificatorsHearTheDesktopsThemeBroadcastAfterTheDesktopWasReset) {
  std::vector<int> log;
  ThemeListener listener;
  listener.Log = &log;
  listener.Id = 1;
  NotificatorPtr n(new TdxThemeChangedNotificator);
  n->SetOnThemeChanged(TNotifyEvent(&listener, &ThemeListener::Changed));
  // Round 0 sets Active to 0 and expects one log entry, round 1 sets it to 1 and expects two. The
  // second round shows that the receiver recovers from more than one reset and that the flag can
  // come back on.
  for (int reset = 0; reset < 2; ++reset) {
    orv::headless::Reset();
    FakeThemes::Active = reset;
    SendMessage(HWND_BROADCAST, WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(log.size(), std::size_t(reset + 1)) << "after reset " << reset + 1;
    EXPECT_EQ(IsVisualStyleActive(), reset == 1) << "after reset " << reset + 1;
  }
  // Unbinding the library still takes the receiver's window away.
  const HWND window = GetThemeChangedEventReceiver()->GetWindow();
  EXPECT_TRUE(IsWindow(window));
  orv::BindThemeLibrary(nullptr);
  EXPECT_FALSE(IsWindow(window));
  orv::BindThemeLibrary(&Library);
  orv::headless::Reset();
}

TEST_F(ThemeManager, NotificatorsRunInOrderAndLeaveWhenFreed) {
  std::vector<int> log;
  ThemeListener l1, l2, l3;
  for (auto [l, id] : {std::pair{&l1, 1}, {&l2, 2}, {&l3, 3}}) {
    l->Log = &log;
    l->Id = id;
  }
  // silent gets no handler, so the rounds below also show that a notificator without one is passed
  // over.
  NotificatorPtr n1(new TdxThemeChangedNotificator), n2(new TdxThemeChangedNotificator),
      n3(new TdxThemeChangedNotificator), silent(new TdxThemeChangedNotificator);
  n1->SetOnThemeChanged(TNotifyEvent(&l1, &ThemeListener::Changed));
  n2->SetOnThemeChanged(TNotifyEvent(&l2, &ThemeListener::Changed));
  n3->SetOnThemeChanged(TNotifyEvent(&l3, &ThemeListener::Changed));
  ThemeChanged();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  n2.reset();
  log.clear();
  ThemeChanged();
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  // A failing handler ends the round; its error reaches the application's exception handler.
  struct TReported : TObject {
    std::vector<AnsiString> Messages;
    void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  } reported;
  // The reporter is a local object, so the handler is taken off again before it goes out of scope.
  Application->SetOnException(TExceptionEvent(&reported, &TReported::Handle));
  l1.Throw = true;
  log.clear();
  ThemeChanged();
  Application->SetOnException(TExceptionEvent());
  EXPECT_EQ(log, std::vector<int>{1});
  EXPECT_EQ(reported.Messages, std::vector<AnsiString>{"handler failed"});
}

// The folder does not matter, but the whole file name must match: Luna.msstyles.bak is no stock
// theme. The name is asked for anew, since a changed File shows without a theme change notice.
TEST_F(ThemeManager, StockThemesAreRecognisedByFileName) {
  EXPECT_TRUE(IsStockTheme());
  FakeThemes::File = u"C:\\Themes\\royale.msstyles";
  EXPECT_TRUE(IsStockTheme());
  FakeThemes::File = u"C:\\Themes\\Luna.msstyles.bak";
  EXPECT_FALSE(IsStockTheme());
}

// The version bound beside the library decides as well: at 5 the answer is False although the
// function reports composition on. The last binding passes no library, which also ends the use of
// the local lib.
TEST(DesktopComposition, NeedsVersionSixAndTheLibrary) {
  orv::TCompositionLibrary lib;
  lib.DwmIsCompositionEnabled = [](BOOL* enabled) -> HRESULT {
    *enabled = 1;
    return S_OK;
  };
  orv::BindCompositionLibrary(&lib, 5);
  EXPECT_FALSE(IsDesktopCompositionEnabled());
  orv::BindCompositionLibrary(&lib, 6);
  EXPECT_TRUE(IsDesktopCompositionEnabled());
  orv::BindCompositionLibrary(nullptr, 6);
  EXPECT_FALSE(IsDesktopCompositionEnabled());
}

}  // namespace
