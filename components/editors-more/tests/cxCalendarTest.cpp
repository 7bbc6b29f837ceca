// The calendar: the day grid of a month, keys and mouse moving the selection and the month, the
// arrow timer, the wheel over the captions, the buttons, the month list's years mode, the clock,
// the look of both kinds, and the header drawn by a skin.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "components/data/cxDateUtils.h"
#include "components/editors-more/cxCalendar.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/editors/cxButtons.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/DateTime.h"

using namespace edmore_test;

namespace {

// Wednesday 14 February 2024, 10:30.
TDateTime FixedNow() { return EncodeDate(2024, 2, 14) + 10.5 / 24; }

class TCalendarEvents : public TObject {
 public:
  void Chosen(TObject* sender) { ++Chosen_; }
  void Hide(TObject* sender, Integer reason) { Reasons.push_back(reason); }
  int Chosen_ = 0;
  std::vector<Integer> Reasons;
};

class CalendarTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    FSavedNow = orv::SetNowFunction(&FixedNow);
  }
  void TearDown() override {
    orv::SetNowFunction(FSavedNow);
    FormTest::TearDown();
  }
  template <class T = TcxCustomCalendar>
  T* AddCalendar(Integer x = 4, Integer y = 4) {
    auto* c = new T(Form.get());
    c->SetLeft(x);
    c->SetTop(y);
    c->SetParent(Form.get());
    c->SetOnDateTimeChosen(TNotifyEvent(&Events, &TCalendarEvents::Chosen));
    return c;
  }
  static TPoint ScreenPoint(TcxCustomCalendar* c, const TPoint& p) { return c->ClientToScreen(p); }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  static void ClickAt(TcxCustomCalendar* c, const TPoint& client) {
    const TPoint s = ScreenPoint(c, client);
    orv::headless::Click(s.X, s.Y);
    Run();
  }
  static void Press(int key, bool shift = false, bool ctrl = false, bool alt = false) {
    orv::headless::PressKey(key, shift, ctrl, alt);
    Run();
  }
  static AnsiString Ymd(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }
  TCalendarEvents Events;
  orv::TNowFunction FSavedNow = nullptr;
};

}  // namespace

TEST_F(CalendarTest, GridStartsOnTheWeekOfTheFirstDay) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  // The locale's week starts on Monday. February 2024 begins on a Thursday.
  c->SetDisplayMonth(EncodeDate(2024, 2, 20));
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-02-01");
  EXPECT_EQ(Ymd(c->GetCellDate(0, 0)), "2024-01-29");
  EXPECT_EQ(Ymd(c->GetCellDate(6, 5)), "2024-03-10");
  EXPECT_EQ(Ymd(c->GetLastDayOfMonth()), "2024-02-29");
  // April 2024 begins on a Monday: a whole week of March stands above it.
  c->SetDisplayMonth(EncodeDate(2024, 4, 1));
  EXPECT_EQ(Ymd(c->GetCellDate(0, 0)), "2024-03-25");
  EXPECT_EQ(Ymd(c->GetCellDate(0, 1)), "2024-04-01");
  // Invalid dates change nothing.
  c->SetDisplayMonth(NullDate);
  c->SetSelectedDate(EncodeDate(2024, 4, 3));
  c->SetSelectedDate(MaxEditDateTime + 40);
  EXPECT_EQ(Ymd(c->GetSelectedDate()), "2024-04-03");
  // The day under a point.
  const TRect cell = c->GetCellRect(2, 1);
  EXPECT_EQ(Ymd(c->GetDateAtPoint(Centre(cell))), "2024-04-03");
  EXPECT_EQ(c->GetDateAtPoint(Centre(c->GetMonthTextRect())), NullDate);
}

TEST_F(CalendarTest, KeysMoveTheSelection) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetFocus();
  Run();
  struct Case {
    Word y, m, d;
    int key;
    bool ctrl;
    const char* to;
  };
  const Case cases[] = {
      {2024, 2, 10, VK_END, true, "2024-02-29"},    // Ctrl+End in a leap February
      {2023, 2, 10, VK_END, true, "2023-02-28"},
      {2024, 2, 10, VK_HOME, true, "2024-02-01"},
      {2024, 1, 31, VK_NEXT, false, "2024-02-29"},  // a month on, clamped to its last day
      {2024, 3, 31, VK_PRIOR, false, "2024-02-29"},
      {2024, 2, 14, VK_HOME, false, "2024-02-12"},  // the week's Monday
      {2024, 2, 14, VK_END, false, "2024-02-18"},   // and its Sunday
      {2024, 2, 28, VK_RIGHT, false, "2024-02-29"},
      {2024, 3, 1, VK_LEFT, false, "2024-02-29"},
      {2024, 2, 29, VK_DOWN, false, "2024-03-07"},
      {2024, 3, 7, VK_UP, false, "2024-02-29"},
  };
  for (const Case& k : cases) {
    c->SetSelectedDate(EncodeDate(k.y, k.m, k.d));
    Press(k.key, false, k.ctrl);
    EXPECT_EQ(Ymd(c->GetSelectedDate()), AnsiString(k.to)) << k.y << "-" << k.m << "-" << k.d << " key " << k.key;
    EXPECT_EQ(c->GetDisplayMonth(), GetFirstDayOfMonth(c->GetSelectedDate())) << "the month follows the selection";
  }
}

TEST_F(CalendarTest, ClickingADayChoosesIt) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetSelectedDate(EncodeDate(2024, 2, 14));
  ClickAt(c, Centre(c->GetCellRect(4, 3)));
  EXPECT_EQ(Ymd(c->GetSelectedDate()), "2024-02-23");
  EXPECT_EQ(Events.Chosen_, 1);
  // A day of the next month in the grid is chosen without moving the month.
  ClickAt(c, Centre(c->GetCellRect(6, 5)));
  EXPECT_EQ(Ymd(c->GetSelectedDate()), "2024-03-10");
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-02-01");
}

TEST_F(CalendarTest, HeldArrowRepeatsWhileTheCursorStaysOnIt) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetSelectedDate(EncodeDate(2024, 2, 14));
  const TPoint next = ScreenPoint(c, Centre(c->GetArrowRect(1)));
  orv::headless::MouseMove(next.X, next.Y);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-03-01") << "once at once";
  orv::headless::AdvanceTime(200);
  Run();
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-04-01");
  orv::headless::AdvanceTime(200);
  Run();
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-05-01");
  // Away from the arrow the timer runs on but scrolls nothing.
  const TPoint away = ScreenPoint(c, Centre(c->GetCellRect(3, 3)));
  orv::headless::MouseMove(away.X, away.Y);
  orv::headless::AdvanceTime(400);
  Run();
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-05-01");
  orv::headless::MouseMove(next.X, next.Y);
  orv::headless::AdvanceTime(200);
  Run();
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-06-01");
  orv::headless::MouseUp();
  Run();
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-06-01") << "released: no more scrolling";
  EXPECT_FALSE(c->GetArrowTimer()->GetEnabled());
  EXPECT_EQ(Events.Chosen_, 0);
  // The year arrows.
  ClickAt(c, Centre(c->GetArrowRect(3)));
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2025-06-01");
  ClickAt(c, Centre(c->GetArrowRect(2)));
  ClickAt(c, Centre(c->GetArrowRect(2)));
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2023-06-01");
}

TEST_F(CalendarTest, WheelOverTheCaptionsScrollsMonthsOrYears) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 6, 1));
  struct Case {
    TRect over;
    int delta;
    const char* month;
  };
  const Case cases[] = {
      {c->GetMonthTextRect(), WHEEL_DELTA, "2024-05-01"},  // up is back
      {c->GetMonthTextRect(), -WHEEL_DELTA, "2024-06-01"},
      {c->GetYearTextRect(), -WHEEL_DELTA, "2025-06-01"},
      {c->GetYearTextRect(), WHEEL_DELTA, "2024-06-01"},
      {c->GetCellRect(3, 3), WHEEL_DELTA, "2024-06-01"},   // nothing over the days
  };
  for (const Case& k : cases) {
    const TPoint p = ScreenPoint(c, Centre(k.over));
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Wheel(k.delta);
    Run();
    EXPECT_EQ(Ymd(c->GetDisplayMonth()), AnsiString(k.month));
  }
  // Without year arrows there is no year caption to hover or scroll.
  c->SetArrowsForYear(false);
  EXPECT_EQ(c->GetYearTextRect().Width(), 0);
  const TPoint p = ScreenPoint(c, TPoint{c->GetWidth() - c->GetColWidth() - 4, Centre(c->GetMonthTextRect()).Y});
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  EXPECT_NE(c->GetHotPart(), 2);
}

TEST_F(CalendarTest, ButtonsChooseAndAskToClose) {
  auto* c = AddCalendar<TcxPopupCalendar>();
  c->SetOnHidePopup(TcxCalendarHidePopupEvent(&Events, &TCalendarEvents::Hide));
  Show();
  c->SetSelectedDate(EncodeDate(2024, 3, 5));
  // Two date buttons stand at a third and two thirds of the width with equal gaps.
  TcxButton* today = c->GetButton(btnToday);
  TcxButton* clear = c->GetButton(btnClear);
  ASSERT_TRUE(today->GetVisible());
  ASSERT_TRUE(clear->GetVisible());
  const Integer leftGap = today->GetLeft();
  const Integer middleGap = clear->GetLeft() - (today->GetLeft() + c->GetButtonWidth());
  const Integer rightGap = c->GetWidth() - (clear->GetLeft() + c->GetButtonWidth());
  EXPECT_LE(std::abs(leftGap - middleGap), 1);
  EXPECT_LE(std::abs(rightGap - middleGap), 1);

  ClickAt(c, Centre(clear->GetBoundsRect()));
  EXPECT_EQ(c->GetSelectedDate(), NullDate);
  EXPECT_EQ(Events.Chosen_, 1);
  EXPECT_EQ(Events.Reasons, std::vector<Integer>{cxCalendarCloseChosen});
  ClickAt(c, Centre(today->GetBoundsRect()));
  EXPECT_EQ(Ymd(c->GetSelectedDate()), "2024-02-14");

  // One button alone is centred.
  c->SetDateButtons(TDateButtons{btnToday});
  EXPECT_FALSE(clear->GetVisible());
  EXPECT_LE(std::abs(today->GetLeft() - (c->GetWidth() - (today->GetLeft() + c->GetButtonWidth()))), 1);

  // Closing keys of the popup calendar.
  c->SetFocus();
  Run();
  Events.Reasons.clear();
  Press(VK_ESCAPE);
  Press(VK_F4);
  Press(VK_DOWN, false, false, true);
  Press(VK_RETURN);
  EXPECT_EQ(Events.Reasons, (std::vector<Integer>{cxCalendarCloseCancel, cxCalendarCloseByKey, cxCalendarCloseByKey,
                                                  cxCalendarCloseChosen}));
}

TEST_F(CalendarTest, MonthListInYearsModeScrollsWhileHeldAndTakesTheMonthOnRelease) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 6, 1));
  TcxMonthListBox* list = c->GetMonthListBox();
  const TPoint caption = ScreenPoint(c, Centre(c->GetMonthTextRect()));
  orv::headless::MouseMove(caption.X, caption.Y);
  orv::headless::MouseDown();
  Run();
  ASSERT_TRUE(list->IsVisible());
  EXPECT_TRUE(list->IsYearsMode());
  EXPECT_EQ(list->GetItemCount(), 7);
  EXPECT_EQ(list->GetTopIndex(), -3) << "March to September with June in the middle";
  // Holding the mouse above the list scrolls it: 500 ms just above, 250 ms one item up, 50 ms
  // three or more items up.
  const TPoint top = list->ClientToScreen(TPoint{10, 0});
  struct Case {
    Integer above;
    Cardinal interval;
  };
  const Case cases[] = {{1, 500}, {list->GetItemHeight(), 250}, {2 * list->GetItemHeight(), 100},
                        {5 * list->GetItemHeight(), 50}};
  for (const Case& k : cases) {
    orv::headless::MouseMove(top.X, top.Y - k.above);
    Run();
    EXPECT_TRUE(list->GetScrollTimer()->GetEnabled());
    EXPECT_EQ(list->GetScrollTimer()->GetInterval(), k.interval) << k.above;
    EXPECT_EQ(list->GetScrollDirection(), -1);
  }
  orv::headless::AdvanceTime(100);
  Run();
  EXPECT_EQ(list->GetTopIndex(), -5);
  // A raised frame around the list's black one; the items lie inside both.
  EXPECT_EQ(list->GetWidth(), c->GetColWidth() * 6 + 2 + 2);
  EXPECT_EQ(list->GetHeight(), 7 * list->GetItemHeight() + 2 + 2);
  EXPECT_EQ(Pixel(list, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(list, list->GetWidth() - 1, list->GetHeight() - 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(list, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(list, list->GetWidth() - 2, list->GetHeight() - 2), RGB(0, 0, 0));
  // Back over the list: scrolling stops and the item under the mouse is highlighted.
  const TPoint second = list->ClientToScreen(TPoint{10, 2 + list->GetItemHeight()});
  orv::headless::MouseMove(second.X, second.Y);
  Run();
  EXPECT_FALSE(list->GetScrollTimer()->GetEnabled());
  EXPECT_EQ(list->GetItemIndex(), 1);
  orv::headless::MouseUp();
  Run();
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-02-01") << "five months up the top item is January, the second February";
}

TEST_F(CalendarTest, MonthListReleasedOverTheCaptionKeepsTheMonth) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 6, 1));
  const TPoint caption = ScreenPoint(c, Centre(c->GetMonthTextRect()));
  orv::headless::MouseMove(caption.X, caption.Y);
  orv::headless::MouseDown();
  Run();
  TcxMonthListBox* list = c->GetMonthListBox();
  // Released beside the list (outside it, not above or below): nothing is highlighted.
  const TPoint beside = list->ClientToScreen(TPoint{list->GetWidth() + 5, 5});
  orv::headless::MouseMove(beside.X, beside.Y);
  orv::headless::MouseUp();
  Run();
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-06-01");
  // At the first supported month the list starts there instead of repeating it.
  c->SetDisplayMonth(EncodeDate(100, 1, 1));
  orv::headless::MouseMove(caption.X, caption.Y);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(list->GetTopIndex(), 0);
  orv::headless::MouseUp();
  Run();
  // Without year arrows the list is in years mode even when YearsInMonthList is off.
  c->SetYearsInMonthList(false);
  EXPECT_FALSE(list->IsYearsMode());
  c->SetArrowsForYear(false);
  EXPECT_TRUE(list->IsYearsMode());
}

// The month list released beside it, over the year caption, leaves that caption hot under the
// resting mouse: the calendar looked for the hot caption only while the list was up (none), and
// nothing looked again once it had gone, so the caption stayed plain until the mouse moved.
TEST_F(CalendarTest, TheCaptionUnderTheMouseIsHotOnceTheMonthListCloses) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 6, 1));
  const TPoint caption = ScreenPoint(c, Centre(c->GetMonthTextRect()));
  orv::headless::MouseMove(caption.X, caption.Y);
  orv::headless::MouseDown();
  Run();
  TcxMonthListBox* list = c->GetMonthListBox();
  ASSERT_TRUE(list->IsVisible());
  EXPECT_EQ(c->GetHotPart(), 0) << "no caption is hot under the list";
  const TPoint year = ScreenPoint(c, Centre(c->GetYearTextRect()));
  ASSERT_GT(year.X, list->ClientToScreen(TPoint{list->GetWidth(), 0}).X) << "the year caption lies beside the list";
  orv::headless::MouseMove(year.X, year.Y);
  orv::headless::MouseUp();
  Run();
  ASSERT_FALSE(list->IsVisible());
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-06-01");
  EXPECT_EQ(c->GetHotPart(), 2);
  const TRect r = c->GetYearTextRect();
  const COLORREF hotText = ColorToRGB(c->GetPainter()->DefaultCalendarHeaderTextColor(true));
  const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
  auto near = [](int a, int b) { return std::abs(a - b) <= 0x20; };
  int hot = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const std::uint32_t p = s.Pixel(x, y);
      if (near((p >> 16) & 0xFF, GetRValue(hotText)) && near((p >> 8) & 0xFF, GetGValue(hotText)) &&
          near(p & 0xFF, GetBValue(hotText)))
        ++hot;
    }
  EXPECT_GT(hot, 0) << "the year caption is drawn hot";
}

TEST_F(CalendarTest, ClockKeepsTheTimeOfDayAndFollowsTheTimeEditor) {
  TcxCustomCalendar* c = AddCalendar();
  c->SetKind(ckDateTime);
  Show();
  c->GetClock()->SetTime(EncodeDate(2020, 1, 1) + 0.25);
  EXPECT_DOUBLE_EQ(c->GetClock()->GetTime(), 0.25);
  c->GetTimeEdit()->SetTime(0.75);
  EXPECT_DOUBLE_EQ(c->GetClock()->GetTime(), 0.75);
  EXPECT_TRUE(c->GetTimeEdit()->GetVisible());
  EXPECT_TRUE(c->GetButton(btnOk)->GetVisible());
}

// The buttons of a date-and-time calendar on a form choose a day and a time: the day is selected
// in the grid and the time stands in the time editor. Choosing again with OK keeps both: the
// time once put into the selected date was added to it again by every OK, moving the choice
// (10:30, then 21:00, then 18:00 of the next day).
TEST_F(CalendarTest, DateTimeButtonsChooseTheDayAndTheTimeOnce) {
  Form->SetBounds(100, 100, 500, 400);
  TcxCustomCalendar* c = AddCalendar();
  c->SetKind(ckDateTime);
  c->SetDateButtons(TDateButtons{btnClear, btnNow, btnToday});
  Show();
  c->SetSelectedDate(EncodeDate(2024, 2, 5));
  c->GetTimeEdit()->SetTime(EncodeTime(8, 15, 0, 0));
  struct Case {
    TCalendarButton button;
    const char* chosen;
  };
  const Case cases[] = {{btnNow, "2024-02-14 10:30"}, {btnOk, "2024-02-14 10:30"}, {btnOk, "2024-02-14 10:30"}};
  const TColor selection = c->GetPainter()->DefaultCalendarSelectionColor();
  int chosen = 0;
  for (const Case& k : cases) {
    orv::headless::AdvanceTime(1000);  // never a double click
    ClickAt(c, Centre(c->GetButton(k.button)->GetBoundsRect()));
    EXPECT_EQ(Events.Chosen_, ++chosen);
    const TDateTime day = c->GetSelectedDate();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", day + c->GetTimeEdit()->GetTime()), AnsiString(k.chosen))
        << "button " << k.button;
    EXPECT_EQ(Ymd(day), "2024-02-14") << "button " << k.button;
    EXPECT_DOUBLE_EQ(c->GetClock()->GetTime(), c->GetTimeEdit()->GetTime());
    // Wednesday the 14th, third row: drawn selected inside today's frame.
    const TRect cell = c->GetCellRect(2, 2);
    EXPECT_EQ(Pixel(c, cell.Left + 2, cell.Top + 2), ColorToRGB(selection)) << "button " << k.button;
  }
}

// A date-and-time calendar a program puts on a form shows its clock at once, sized to the room
// beside the grid, and keeps it sized to that room when its font changes: the clock was sized by
// the height the calendar had before the layout (20 pixels when it was made, the old font's
// height after a new font), so the first layout gave no clock at all and a larger font a clock
// far smaller than its room, until some later layout.
TEST_F(CalendarTest, ADateTimeCalendarsClockFillsItsRoomFromTheFirstLayoutOn) {
  Form->SetBounds(100, 100, 600, 500);
  TcxCustomCalendar* c = AddCalendar();
  c->SetKind(ckDateTime);
  Show();
  auto clockBounds = [&] { return c->GetClock()->GetBoundsRect(); };
  auto expectSettled = [&](const char* when) {
    const TRect shown = clockBounds();
    EXPECT_GT(shown.Width(), 0) << when;
    // The room between the header and the time editor: the time editor stands below the clock.
    EXPECT_LT(shown.Bottom, c->GetTimeEdit()->GetTop()) << when;
    EXPECT_GT(shown.Bottom + shown.Height() / 2, c->GetTimeEdit()->GetTop()) << when << ": the clock fills its room";
    c->LayoutChanged();
    EXPECT_EQ(clockBounds(), shown) << when << ": a second layout moves nothing";
  };
  expectSettled("made");
  c->GetFont()->SetSize(14);
  Run();
  expectSettled("font 14");
  c->GetFont()->SetSize(8);
  Run();
  expectSettled("font 8");
}

TEST_F(CalendarTest, GoldenDateKind) {
  TcxCustomCalendar* c = AddCalendar();
  c->SetWeekNumbers(true);
  Show();
  c->SetSelectedDate(EncodeDate(2024, 2, 21));
  Form->SetBounds(100, 100, c->GetWidth() + 8, c->GetHeight() + 8);
  Run();
  ExpectGolden(Form.get(), "calendar-date");
}

TEST_F(CalendarTest, RepaintsLeaveTheHeaderAsTheFirstPaintDrewIt) {
  TcxCustomCalendar* c = AddCalendar();
  c->SetWeekNumbers(true);
  Show();
  c->SetSelectedDate(EncodeDate(2024, 2, 21));
  Form->SetBounds(100, 100, c->GetWidth() + 8, c->GetHeight() + 8);
  Run();
  auto header = [&] {
    const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
    std::vector<std::uint32_t> px;
    // The band of the captions, across the calendar.
    for (int y = 0; y < c->GetYearTextRect().Bottom + 1; ++y)
      for (int x = 0; x < s.Width(); ++x) px.push_back(s.Pixel(x, y));
    return px;
  };
  const std::vector<std::uint32_t> first = header();
  for (int k = 1; k <= 2; ++k) {
    c->Invalidate();
    Run();
    EXPECT_TRUE(header() == first) << "the header changed at repaint " << k;
  }
}

TEST_F(CalendarTest, GoldenDateTimeKind) {
  Form->SetBounds(100, 100, 400, 300);
  TcxCustomCalendar* c = AddCalendar();
  c->SetKind(ckDateTime);
  c->SetDateButtons(TDateButtons{btnClear, btnNow});
  Show();
  c->LayoutChanged();  // the clock takes the height of the first layout
  c->SetSelectedDate(EncodeDate(2024, 2, 21));
  c->GetTimeEdit()->SetTime(EncodeTime(15, 40, 0, 0));
  Form->SetBounds(100, 100, c->GetWidth() + 8, c->GetHeight() + 8);
  Run();
  ExpectGolden(Form.get(), "calendar-datetime");
}

// The caption under the mouse is drawn hot; leaving the calendar, for the form beside it or for
// no window of the program at all, draws it plain again and gives the cursor back.
TEST_F(CalendarTest, LeavingTheCalendarClearsTheHotCaptionAndItsCursor) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  const TCursor before = Screen->GetCursor();
  const COLORREF hotText = ColorToRGB(c->GetPainter()->DefaultCalendarHeaderTextColor(true));
  // Pixels of the caption in (or, smoothed, near) the hot text colour.
  auto hotPixels = [&](const TRect& r) {
    const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
    auto near = [](int a, int b) { return std::abs(a - b) <= 0x20; };
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const std::uint32_t p = s.Pixel(x, y);
        if (near((p >> 16) & 0xFF, GetRValue(hotText)) && near((p >> 8) & 0xFF, GetGValue(hotText)) &&
            near(p & 0xFF, GetBValue(hotText)))
          ++n;
      }
    return n;
  };
  struct Case {
    const char* name;
    TRect over;
    Byte hot;
    bool toDesktop;
  };
  const Case cases[] = {{"month caption to the form", c->GetMonthTextRect(), 1, false},
                        {"year caption to the form", c->GetYearTextRect(), 2, false},
                        {"month caption to the desktop", c->GetMonthTextRect(), 1, true},
                        {"year caption to the desktop", c->GetYearTextRect(), 2, true}};
  for (const Case& k : cases) {
    const TPoint over = ScreenPoint(c, Centre(k.over));
    orv::headless::MouseMove(over.X, over.Y);
    Run();
    EXPECT_EQ(c->GetHotPart(), k.hot) << k.name;
    EXPECT_GT(hotPixels(k.over), 0) << k.name;
    // Straight from the caption to the form, or past the form's right edge where the program has
    // no window, without crossing the day grid.
    const Integer x = k.toDesktop ? Form->GetLeft() + Form->GetWidth() + 40 : over.X + c->GetWidth();
    ASSERT_LT(ScreenPoint(c, TPoint{c->GetWidth(), 0}).X, x) << k.name;
    orv::headless::MouseMove(x, over.Y);
    Run();
    orv::headless::AdvanceTime(100);
    Run();
    EXPECT_EQ(c->GetHotPart(), 0) << k.name;
    EXPECT_EQ(hotPixels(k.over), 0) << k.name;
    EXPECT_EQ(Screen->GetCursor(), before) << k.name;
  }
}

// A calendar disabled while a caption of it is hot under the resting mouse draws no caption hot:
// the leave it was told of looked only at where the cursor was, found it still over the caption
// and kept the caption hot on the disabled calendar, with no watch left to cool it later.
TEST_F(CalendarTest, ACalendarDisabledUnderTheMouseDrawsNoCaptionHot) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  const TRect year = c->GetYearTextRect();
  const TPoint over = ScreenPoint(c, Centre(year));
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  ASSERT_EQ(c->GetHotPart(), 2);
  c->SetEnabled(false);
  Run();
  orv::headless::AdvanceTime(100);
  Run();
  EXPECT_EQ(c->GetHotPart(), 0);
  const COLORREF hotText = ColorToRGB(c->GetPainter()->DefaultCalendarHeaderTextColor(true));
  const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
  auto near = [](int a, int b) { return std::abs(a - b) <= 0x20; };
  int hot = 0;
  for (int y = year.Top; y < year.Bottom; ++y)
    for (int x = year.Left; x < year.Right; ++x) {
      const std::uint32_t p = s.Pixel(x, y);
      if (near((p >> 16) & 0xFF, GetRValue(hotText)) && near((p >> 8) & 0xFF, GetGValue(hotText)) &&
          near(p & 0xFF, GetBValue(hotText)))
        ++hot;
    }
  EXPECT_EQ(hot, 0);
}

namespace {

// A skin whose header cells are one plain colour, recording the borders asked for.
class TCalendarTestSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TCalendarTestSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  void DrawHeaderCell(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
                      TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
                      TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
                      const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor,
                      TcxDrawBackgroundEvent onDrawBackground, Boolean isLast, Boolean isGroup) const override {
    canvas->FillRect(bounds, kCell);
    Borders.push_back(borders);
  }
  static constexpr TColor kCell = TColor(0x00FF00);
  mutable std::vector<TcxBorders> Borders;
};

const TCalendarTestSkinPainter& CalendarTestSkin() {
  static const TCalendarTestSkinPainter painter;
  return painter;
}

// The skin registered under a name for the test's length.
class TCalendarSkinScope {
 public:
  TCalendarSkinScope() {
    RegisterLookAndFeelPainter(&CalendarTestSkin());
    GetExtendedStylePainters()->Register("CalendarTestSkin", &CalendarTestSkin());
  }
  ~TCalendarSkinScope() { GetExtendedStylePainters()->Unregister("CalendarTestSkin"); }
};

}  // namespace

TEST_F(CalendarTest, ASkinDrawsTheHeaderAsAHeaderCell) {
  TCalendarSkinScope scope;
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 6, 1));
  const TRect arrow = c->GetArrowRect(1);
  const COLORREF plain = Pixel(c, arrow.Left + 1, arrow.Bottom - 1);
  EXPECT_NE(plain, RGB(0, 0xFF, 0));
  c->GetLookAndFeel()->SetSkinName("CalendarTestSkin");
  CalendarTestSkin().Borders.clear();
  c->Repaint();
  Run();
  ASSERT_FALSE(CalendarTestSkin().Borders.empty());
  EXPECT_EQ(CalendarTestSkin().Borders.back(), TcxBorders{bBottom}) << "date kind: the bottom border";
  // The arrows and captions lie on the cell unfilled: its colour shows beside the triangles and
  // the text, where the plain header filled with its own colour.
  EXPECT_EQ(Pixel(c, arrow.Left + 1, arrow.Bottom - 1), RGB(0, 0xFF, 0));
  const TRect caption = c->GetMonthTextRect();
  EXPECT_EQ(Pixel(c, caption.Left + 1, (caption.Top + caption.Bottom) / 2), RGB(0, 0xFF, 0));
  c->SetKind(ckDateTime);
  CalendarTestSkin().Borders.clear();
  c->Repaint();
  Run();
  ASSERT_FALSE(CalendarTestSkin().Borders.empty());
  EXPECT_EQ(CalendarTestSkin().Borders.back(), cxBordersAll) << "date-and-time kind: every border";
  c->GetLookAndFeel()->SetSkinName("");
}

// The clock publishes its colours and its time: a description names them and gets them back.
TEST(cxClockDescription, AClocksColoursAndTimeAreReadAndWritten) {
  const char* text =
      "object ClockForm: TForm\n"
      "  object Clock1: TcxClock\n"
      "    Left = 8\n"
      "    Top = 8\n"
      "    Width = 80\n"
      "    Height = 80\n"
      "    MinuteDotColor = clRed\n"
      "    Time = 1.75\n"
      "  end\n"
      "end\n";
  orv::test::Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  auto* clock = dynamic_cast<TcxClock*>(form->FindComponent("Clock1"));
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->GetMinuteDotColor(), clRed);
  EXPECT_DOUBLE_EQ(clock->GetTime(), 0.75) << "only the time of day";
  std::string written = orv::WriteComponentToText(form.get());
  EXPECT_NE(written.find("MinuteDotColor = clRed"), std::string::npos) << written;
  EXPECT_NE(written.find("Time = 0.75"), std::string::npos) << written;
  EXPECT_EQ(written.find("\n    Color ="), std::string::npos) << "the parent's colour is not written: " << written;
  clock->SetColor(clYellow);
  written = orv::WriteComponentToText(form.get());
  EXPECT_NE(written.find("\n    Color = clYellow"), std::string::npos) << written;
}

namespace {

// A skin that gives editors a background of its own, another one when disabled.
class TClockTestSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TClockTestSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  TColor DefaultEditorBackgroundColorByState(Integer colorState) const override {
    return colorState == 1 ? kDisabled : kEnabled;
  }
  static constexpr TColor kEnabled = TColor(0x00FF00);
  static constexpr TColor kDisabled = TColor(0x0000FF);
};

const TClockTestSkinPainter& ClockTestSkin() {
  static const TClockTestSkinPainter painter;
  return painter;
}

}  // namespace

// The clock's face is the painter's editor background, the disabled one for a disabled clock;
// under a painter that gives none it is the clock's colour, which follows the calendar's.
TEST_F(CalendarTest, TheClockFaceIsTheSkinsEditorBackgroundOrTheClocksColour) {
  RegisterLookAndFeelPainter(&ClockTestSkin());
  GetExtendedStylePainters()->Register("ClockTestSkin", &ClockTestSkin());
  struct TUnregister {
    ~TUnregister() { GetExtendedStylePainters()->Unregister("ClockTestSkin"); }
  } unregister;
  Form->SetBounds(100, 100, 600, 500);
  TcxCustomCalendar* c = AddCalendar();
  c->SetKind(ckDateTime);
  Show();
  TcxClock* clock = c->GetClock();
  ASSERT_GT(clock->GetWidth(), 20);
  // Beside the nine o'clock mark, inside the face and clear of the hands at 00:00.
  auto face = [&] {
    Run();
    return Pixel(clock, 6, clock->GetHeight() / 2 + 6);
  };
  struct Case {
    const char* name;
    const char* skin;
    bool enabled;
    TColor calendarColor;
    TColor expected;
  };
  const Case cases[] = {
      {"no editor background: the calendar's colour", "", true, clYellow, clYellow},
      {"no editor background, disabled: still the colour", "", false, clAqua, clAqua},
      {"skin", "ClockTestSkin", true, clYellow, TClockTestSkinPainter::kEnabled},
      {"skin, disabled", "ClockTestSkin", false, clYellow, TClockTestSkinPainter::kDisabled},
  };
  for (const Case& k : cases) {
    c->SetColor(k.calendarColor);
    c->GetLookAndFeel()->SetSkinName(k.skin);
    clock->SetEnabled(k.enabled);
    clock->Invalidate();
    EXPECT_EQ(face(), ColorToRGB(k.expected)) << k.name;
  }
  c->GetLookAndFeel()->SetSkinName("");
}

// A clock given the window colour on a grey form keeps it through its form's description: the
// colour was left out as the default one, so the clock read back took the form's grey again.
TEST(cxClockDescription, AClockGivenTheWindowColourKeepsItWhenReadBack) {
  const char* text =
      "object ClockForm: TForm\n"
      "  Color = clBtnFace\n"
      "  object Clock1: TcxClock\n"
      "    Left = 8\n"
      "    Top = 8\n"
      "    Width = 80\n"
      "    Height = 80\n"
      "  end\n"
      "end\n";
  orv::test::Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  auto* clock = dynamic_cast<TcxClock*>(form->FindComponent("Clock1"));
  ASSERT_NE(clock, nullptr);
  ASSERT_EQ(clock->GetColor(), clBtnFace) << "the form's colour until one is given";
  clock->SetColor(clWindow);
  const std::string written = orv::WriteComponentToText(form.get());
  orv::test::Owned<TForm> again(new TForm(nullptr));
  orv::ReadComponentFromText(again.get(), written.c_str());
  auto* read = dynamic_cast<TcxClock*>(again->FindComponent("Clock1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetColor(), clWindow) << written;
  // Still the clock's own: a new colour of the form leaves it alone.
  again->SetColor(clYellow);
  EXPECT_EQ(read->GetColor(), clWindow) << written;
}

namespace {

// A theme library that opens every class and draws nothing: visual styles are in use.
struct TOpenThemes {
  static HTHEME Open(HANDLE, const char16_t*) { return HTHEME(1); }
  static HRESULT Close(HTHEME) { return S_OK; }
  static BOOL Active() { return TRUE; }
};

}  // namespace

// The calendar paints every pixel itself and lets the window system erase its background only
// where its buttons are drawn natively (visual styles in use and the Today button's look native),
// their themed parts being drawn over the erased parent.
TEST_F(CalendarTest, TheBackgroundIsErasedOnlyUnderNativelyDrawnButtons) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  orv::TThemeLibrary library;
  library.OpenThemeData = TOpenThemes::Open;
  library.CloseThemeData = TOpenThemes::Close;
  library.IsThemeActive = TOpenThemes::Active;
  struct TUnbind {
    ~TUnbind() { orv::BindThemeLibrary(nullptr); }
  } unbind;
  const struct {
    bool themes, native, erased;
  } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& k : cases) {
    orv::BindThemeLibrary(k.themes ? &library : nullptr);
    c->GetButton(btnToday)->GetLookAndFeel()->SetNativeStyle(k.native);
    HDC dc = GetDC(c->GetHandle());
    const LRESULT result = SendMessage(c->GetHandle(), WM_ERASEBKGND, WPARAM(dc), 0);
    ReleaseDC(c->GetHandle(), dc);
    EXPECT_EQ(result != 0, k.erased) << "themes " << k.themes << ", native " << k.native;
  }
}

// In month mode the list is a click list: a press on an item held above the list does not scroll
// it. It did, so the rows showed months of the year before while a click still counted them from
// January: released on the row that then showed November 2023, the calendar went to February 2024.
TEST_F(CalendarTest, AMonthModeListHeldAboveItDoesNotScroll) {
  TcxCustomCalendar* c = AddCalendar();
  c->SetYearsInMonthList(false);
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 6, 1));
  TcxMonthListBox* list = c->GetMonthListBox();
  const TPoint caption = ScreenPoint(c, Centre(c->GetMonthTextRect()));
  orv::headless::MouseMove(caption.X, caption.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_TRUE(list->IsVisible());
  ASSERT_FALSE(list->IsYearsMode());
  ASSERT_EQ(list->GetTopIndex(), -5) << "January to December of 2024";
  const Integer h = list->GetItemHeight();
  const TPoint first = list->ClientToScreen(TPoint{10, 2 + h / 2});
  orv::headless::MouseMove(first.X, first.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(first.X, first.Y - 3 * h);
  Run();
  EXPECT_FALSE(list->GetScrollTimer()->GetEnabled());
  orv::headless::AdvanceTime(600);
  Run();
  EXPECT_EQ(list->GetTopIndex(), -5) << "the rows still show January to December";
  const TPoint second = list->ClientToScreen(TPoint{10, 2 + h + h / 2});
  orv::headless::MouseMove(second.X, second.Y);
  orv::headless::MouseUp();
  Run();
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-02-01") << "the second row, February";
}

// The month list highlights the month under the mouse only: in month mode, where the list holds
// no capture, a month highlighted on the way stayed drawn highlighted after the mouse had left
// the list, for the form beside it or for no window of the program.
TEST_F(CalendarTest, AMonthModeListHighlightsNoMonthOnceTheMouseLeavesIt) {
  Form->SetBounds(100, 200, 400, 300);
  TcxCustomCalendar* c = AddCalendar(4, 120);
  c->SetYearsInMonthList(false);
  c->SetColor(clYellow);
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 6, 1));
  TcxMonthListBox* list = c->GetMonthListBox();
  const TPoint caption = ScreenPoint(c, Centre(c->GetMonthTextRect()));
  struct Case {
    const char* name;
    TPoint to;
  };
  const Case cases[] = {{"onto the form beside the list", TPoint{}}, {"off the program's windows", TPoint{5, 5}}};
  for (Case k : cases) {
    orv::headless::AdvanceTime(1000);  // never a double click
    orv::headless::MouseMove(caption.X, caption.Y);
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
    ASSERT_TRUE(list->IsVisible()) << k.name;
    const Integer h = list->GetItemHeight();
    const Integer rowY = 2 + 2 * h + h / 2;
    const TPoint row = list->ClientToScreen(TPoint{10, rowY});
    orv::headless::MouseMove(row.X, row.Y);
    Run();
    ASSERT_EQ(Pixel(list, 4, rowY), RGB(0, 0, 0)) << k.name << ": March drawn highlighted under the mouse";
    if (k.to.X == 0) {
      k.to = list->ClientToScreen(TPoint{list->GetWidth() + 20, rowY});
      ASSERT_EQ(FindDragTarget(k.to, true), Form.get()) << k.name;
    }
    orv::headless::MouseMove(k.to.X, k.to.Y);
    Run();
    orv::headless::AdvanceTime(50);
    Run();
    EXPECT_EQ(list->GetItemIndex(), -1) << k.name;
    EXPECT_EQ(Pixel(list, 4, rowY), ColorToRGB(clYellow)) << k.name << ": March drawn plain";
    const TPoint june = list->ClientToScreen(TPoint{10, 2 + 5 * h + h / 2});
    orv::headless::Click(june.X, june.Y);
    Run();
    ASSERT_FALSE(list->IsVisible()) << k.name;
  }
}

// The years list held above or below scrolls no further than the supported months: at the first
// one it stopped bringing in new months but went on scrolling, so its rows all read January 100
// (and after the last one all stood empty), and the mouse brought back stayed on them for as
// many steps again.
TEST_F(CalendarTest, TheYearsListScrollsNoFurtherThanTheSupportedMonths) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  TcxMonthListBox* list = c->GetMonthListBox();
  const TPoint caption = ScreenPoint(c, Centre(c->GetMonthTextRect()));
  struct Case {
    const char* name;
    TDateTime shown;
    Integer held;  // rows above (negative) or below the list
    const char* chosen;  // the month of the second row once the scrolling has had its time
  };
  const Case cases[] = {{"held above at February 100", EncodeDate(100, 2, 1), -5, "0100-02-01"},
                        {"held below at November 9999", EncodeDate(9999, 11, 1), 5, "9999-09-01"}};
  for (const Case& k : cases) {
    c->SetDisplayMonth(k.shown);
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(caption.X, caption.Y);
    orv::headless::MouseDown();
    Run();
    ASSERT_TRUE(list->IsVisible()) << k.name;
    const Integer h = list->GetItemHeight();
    const Integer y = k.held < 0 ? k.held * h : list->GetHeight() + k.held * h;
    const TPoint held = list->ClientToScreen(TPoint{10, y});
    orv::headless::MouseMove(held.X, held.Y);
    Run();
    for (int i = 0; i < 20; ++i) {
      orv::headless::AdvanceTime(50);
      Run();
    }
    const TPoint second = list->ClientToScreen(TPoint{10, 2 + h + h / 2});
    orv::headless::MouseMove(second.X, second.Y);
    orv::headless::MouseUp();
    Run();
    EXPECT_FALSE(list->IsVisible()) << k.name;
    EXPECT_EQ(Ymd(c->GetDisplayMonth()), AnsiString(k.chosen)) << k.name;
  }
}

// A click on a month of the list of the year's months takes that month also when the mouse has
// not moved since the list opened under it: only a move highlighted a month, so the click found
// none highlighted and closed the list with the month unchanged.
TEST_F(CalendarTest, AMonthModeListClickedWhereItOpenedTakesTheMonthUnderTheMouse) {
  TcxCustomCalendar* c = AddCalendar();
  c->SetYearsInMonthList(false);
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 3, 1));
  TcxMonthListBox* list = c->GetMonthListBox();
  const TPoint caption = ScreenPoint(c, Centre(c->GetMonthTextRect()));
  orv::headless::MouseMove(caption.X, caption.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_TRUE(list->IsVisible());
  ASSERT_EQ(list->GetTopIndex(), -2) << "January to December of 2024";
  // The row under the resting mouse, counted inside the list's frames.
  const Integer row = (list->ScreenToClient(caption).Y - 2) / list->GetItemHeight();
  ASSERT_NE(row, 2) << "a month other than the one shown";
  orv::headless::AdvanceTime(1000);  // never a double click
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), Ymd(EncodeDate(2024, row + 1, 1)));
}

// The black frame's bottom rows lie below the last item: a release there takes the last month
// the list shows, not the month after it, which no row showed.
TEST_F(CalendarTest, TheYearsListReleasedOnItsBottomEdgeTakesTheLastMonthShown) {
  TcxCustomCalendar* c = AddCalendar();
  Show();
  c->SetDisplayMonth(EncodeDate(2024, 6, 1));
  TcxMonthListBox* list = c->GetMonthListBox();
  const TPoint caption = ScreenPoint(c, Centre(c->GetMonthTextRect()));
  orv::headless::MouseMove(caption.X, caption.Y);
  orv::headless::MouseDown();
  Run();
  ASSERT_TRUE(list->IsVisible());
  // Inside the raised frame, on the black frame's bottom row.
  const TPoint edge = list->ClientToScreen(TPoint{10, list->GetHeight() - 2});
  orv::headless::MouseMove(edge.X, edge.Y);
  Run();
  EXPECT_FALSE(list->GetScrollTimer()->GetEnabled()) << "on the list, not below it";
  orv::headless::MouseUp();
  Run();
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(Ymd(c->GetDisplayMonth()), "2024-09-01") << "March to September: the last row";
}
