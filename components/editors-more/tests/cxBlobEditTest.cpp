#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "components/editors-more/cxBlobEdit.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/forms/Filer.h"
#include "components/editors/cxButtons.h"

namespace {

using edmore_test::FormTest;
using orv::test::Owned;

class BlobEditTest : public FormTest {
 protected:
  TcxBlobEdit* NewBlob(TcxBlobEditKind kind) {
    auto* blob = new TcxBlobEdit(Form.get());
    blob->SetParent(Form.get());
    blob->SetBounds(10, 10, 120, 21);
    blob->GetProperties()->SetBlobEditKind(kind);
    return blob;
  }
  void OpenPopup(TcxBlobEdit* blob) {
    blob->SetFocus();
    Run();
    orv::headless::PressKey(VK_DOWN, false, false, true);
    Run();
  }
  static TcxBlobEditViewInfo* ViewInfo(TcxBlobEdit* blob) {
    return static_cast<TcxBlobEditViewInfo*>(blob->GetEditViewInfo());
  }
};

}  // namespace

TEST(cxBlobEditProperties, DisplayTextsByPaintStyle) {
  Owned<TcxBlobEditProperties> p(new TcxBlobEditProperties(nullptr));
  p->SetBlobEditKind(bekMemo);
  const Variant memo(AnsiString("abc\r\ndef"));
  struct Case {
    TcxBlobPaintStyle style;
    Variant value;
    const char* text;
  } cases[] = {
      {bpsText, memo, "abc"},
      {bpsDefault, memo, "(MEMO)"},
      {bpsDefault, Null(), "(memo)"},
      {bpsIcon, memo, ""},
  };
  for (const Case& c : cases) {
    p->SetBlobPaintStyle(c.style);
    EXPECT_EQ(p->BlobDisplayText(c.value, false), c.text) << int(c.style);
  }
  EXPECT_EQ(p->BlobDisplayText(memo, true), "abc\r\ndef") << "the full text of a memo";
  p->SetBlobEditKind(bekPict);
  p->SetBlobPaintStyle(bpsDefault);
  EXPECT_EQ(p->BlobDisplayText(Null(), false), "(picture)");
  AnsiString text;
  p->EditValueToDisplayText(Variant(AnsiString("xx")), text);
  EXPECT_EQ(text, "(PICTURE)");
  EXPECT_EQ(p->GetButtons()->GetItem(0)->GetKind(), bkDown);
  p->SetBlobEditKind(bekOle);
  EXPECT_EQ(p->GetButtons()->GetItem(0)->GetKind(), bkEllipsis) << "no popup content for OLE values";
}

TEST(cxBlobEditProperties, AutomaticKindWithoutDataIsRawData) {
  Owned<TcxBlobEditProperties> p(new TcxBlobEditProperties(nullptr));
  p->AutoDetectBlobKind();
  EXPECT_EQ(p->GetBlobEditKind(), bekBlob);
}

TEST_F(BlobEditTest, StandAloneAutomaticKindIsMemoAndGlyphsFollowTheValue) {
  TcxBlobEdit* blob = NewBlob(bekAuto);
  Show();
  Run();
  blob->SetEditValueProperty(Variant(AnsiString("text")));
  Run();
  EXPECT_EQ(blob->GetProperties()->GetBlobEditKind(), bekMemo) << "a stand-alone editor's provider reports a memo";
  EXPECT_EQ(ViewInfo(blob)->KindGlyphIndex, 3);
  blob->GetProperties()->SetBlobEditKind(bekPict);
  blob->SetEditValueProperty(Variant(AnsiString("bytes")));
  Run();
  EXPECT_EQ(ViewInfo(blob)->KindGlyphIndex, 5);
  blob->SetEditValueProperty(Null());
  Run();
  EXPECT_EQ(ViewInfo(blob)->KindGlyphIndex, 4);
}

TEST_F(BlobEditTest, MemoPopupSavesOnCtrlEnterAndNotOnEscape) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->SetEditValueProperty(Variant(AnsiString("first")));
  Show();
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetText(), "first");
  ASSERT_NE(blob->GetOKButton(), nullptr);
  EXPECT_EQ(blob->GetOKButton()->GetCaption(), "&OK");
  EXPECT_EQ(blob->GetCancelButton()->GetCaption(), "&Cancel");
  EXPECT_FALSE(blob->GetOKButton()->GetEnabled()) << "nothing changed yet";
  memo->SelectAll();
  orv::headless::TypeText("second");
  Run();
  EXPECT_TRUE(blob->GetOKButton()->GetEnabled());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "first") << "Escape never saves";
  OpenPopup(blob);
  memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  memo->SelectAll();
  orv::headless::TypeText("third");
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "third") << "Ctrl+Enter closes and saves";
}

// Typing cancelled in the memo is not a value, even when the user leaves an editor whose earlier
// text was saved (and is so validated on leaving): the cancelled text was taken as the new value.
TEST_F(BlobEditTest, TypingCancelledAfterASaveIsNotTakenWhenTheEditorIsLeft) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  TcxBlobEdit* next = NewBlob(bekMemo);
  next->SetTop(60);
  blob->SetEditValueProperty(Variant(AnsiString("first")));
  Show();
  OpenPopup(blob);
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  memo->SelectAll();
  orv::headless::TypeText("second");
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  ASSERT_EQ(VarToStr(blob->GetEditValueProperty()), "second");
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  memo->SelectAll();
  orv::headless::TypeText("cancelled");
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "second");
  EXPECT_EQ(blob->GetText(), "second");
  next->SetFocus();
  Run();
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "second") << "leaving the editor keeps the saved text";
}

TEST_F(BlobEditTest, AProgramsTextIsTheMemoAndNothingElse) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->SetEditValueProperty(Variant(AnsiString("abc\r\ndef")));
  Show();
  EXPECT_EQ(blob->GetText(), "abc\r\ndef") << "the whole memo, though the closed editor shows a glyph";
  blob->SetText("typed by a program");
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "typed by a program");
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  memo->SelectAll();
  orv::headless::TypeText("open");
  Run();
  EXPECT_EQ(blob->GetText(), "open") << "while the popup is open, its memo's text";
  blob->SetText("set while open");
  EXPECT_EQ(memo->GetText(), "set while open");
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "set while open");

  // A picture or raw data has no text, and a text never replaces it.
  struct Case {
    TcxBlobEditKind kind;
    const char* value;
  } cases[] = {{bekPict, "BM picture bytes"}, {bekBlob, "raw bytes"}, {bekOle, "object bytes"}};
  for (const Case& c : cases) {
    TcxBlobEdit* other = NewBlob(c.kind);
    other->SetEditValueProperty(Variant(AnsiString(c.value)));
    Run();
    EXPECT_EQ(other->GetText(), "") << int(c.kind);
    other->SetText("text");
    EXPECT_EQ(VarToStr(other->GetEditValueProperty()), c.value) << int(c.kind);
    EXPECT_EQ(other->GetText(), "") << int(c.kind);
  }
}

TEST_F(BlobEditTest, APictureLoadedAfterThePopupClosedBecomesTheValue) {
  TcxBlobEdit* blob = NewBlob(bekPict);
  Integer closedReason = -1;
  auto closed = [&closedReason](TObject*, Integer reason) { closedReason = reason; };
  blob->GetProperties()->SetOnPopupClosed(TcxEditClosePopupEvent::Callable(closed));
  Show();
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* image = dynamic_cast<TcxPopupImage*>(blob->GetPopupContent());
  ASSERT_NE(image, nullptr);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(blob->HasOpenPopup());
  EXPECT_TRUE(VarIsNull(blob->GetEditValueProperty()) || VarIsEmpty(blob->GetEditValueProperty()));
  closedReason = -1;

  // The Load dialog ends after the popup has gone (it took the focus): the picture is the value.
  const AnsiString path = AnsiString(orv::test::ProcessTempPath("blob-load.bmp"));
  Owned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(6, 4);
  bitmap->SaveToFile(path);
  orv::SetFileDialogHandler([path](TOpenDialog*, bool, AnsiString& name) {
    name = path;
    return true;
  });
  image->LoadPictureFromFile();
  orv::SetFileDialogHandler(nullptr);
  EXPECT_EQ(closedReason, Integer(dcrAccept));
  const AnsiString value = VarToStr(blob->GetEditValueProperty());
  EXPECT_GE(value.size(), 2u);
  EXPECT_EQ(value.substr(0, 2), "BM");

  // Cancelled, it reports so and keeps the value.
  orv::SetFileDialogHandler([](TOpenDialog*, bool, AnsiString&) { return false; });
  image->LoadPictureFromFile();
  orv::SetFileDialogHandler(nullptr);
  EXPECT_EQ(closedReason, Integer(dcrCancel));
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), value);
  std::remove(path.c_str());
}

TEST_F(BlobEditTest, ReadOnlyDataShowsOnlyClose) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->GetProperties()->SetReadOnly(true);
  blob->SetEditValueProperty(Variant(AnsiString("kept")));
  Show();
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  EXPECT_EQ(blob->GetOKButton(), nullptr);
  ASSERT_NE(blob->GetCancelButton(), nullptr);
  EXPECT_EQ(blob->GetCancelButton()->GetCaption(), "&Close");
  orv::headless::TypeText("x");
  orv::headless::PressKey(VK_F4);
  Run();
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "kept");
}

TEST_F(BlobEditTest, OleValuesOpenNothing) {
  TcxBlobEdit* blob = NewBlob(bekOle);
  Show();
  OpenPopup(blob);
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(blob->GetPopupContent(), nullptr);
}

TEST_F(BlobEditTest, AnEmptyPictureGraphicClassSurvivesAFormDescription) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetName("BlobForm");
  auto* blob = new TcxBlobEdit(form.get());
  blob->SetName("Blob1");
  blob->SetParent(form.get());
  EXPECT_EQ(orv::WriteComponentToText(form.get()).find("PictureGraphicClassName"), std::string::npos);
  blob->GetProperties()->SetPictureGraphicClassName("");
  ASSERT_EQ(blob->GetProperties()->GetPictureGraphicClass(), TGraphicClass());
  const std::string text = orv::WriteComponentToText(form.get());
  EXPECT_NE(text.find("Properties.IsPictureGraphicClassNameEmpty = True"), std::string::npos) << text;
  Owned<TForm> other(new TForm(nullptr));
  orv::ReadComponentFromText(other.get(), text);
  auto* copy = dynamic_cast<TcxBlobEdit*>(other->FindComponent("Blob1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetProperties()->GetPictureGraphicClass(), TGraphicClass());
}

TEST_F(BlobEditTest, PropertiesRoundTripThroughAFormDescription) {
  // Written with a form of its own as the root, as a form description holds it.
  Owned<TForm> form(new TForm(nullptr));
  form->SetName("BlobForm");
  auto* blob = new TcxBlobEdit(form.get());
  blob->SetName("Blob1");
  blob->SetParent(form.get());
  const std::string plain = orv::WriteComponentToText(form.get());
  for (const char* name : {"AlwaysSaveData", "BlobPaintStyle", "ImmediatePopup", "MemoScrollBars", "MemoWantTabs",
                           "MemoWordWrap", "PictureAutoSize", "PopupHeight", "PopupWidth", "ShowPicturePopup"})
    EXPECT_EQ(plain.find(std::string("Properties.") + name), std::string::npos) << name << " is a default:\n" << plain;
  TcxBlobEditProperties* p = blob->GetProperties();
  p->SetBlobEditKind(bekPict);
  p->SetBlobPaintStyle(bpsText);
  p->SetMemoScrollBars(ssBoth);
  p->SetMemoWantTabs(false);
  p->SetPopupWidth(300);
  p->SetAlwaysSaveData(false);
  p->SetPictureTransparency(gtOpaque);
  const std::string text = orv::WriteComponentToText(form.get());
  EXPECT_NE(text.find("Properties.BlobEditKind = bekPict"), std::string::npos) << text;
  Owned<TForm> other(new TForm(nullptr));
  orv::ReadComponentFromText(other.get(), text);
  auto* copy = dynamic_cast<TcxBlobEdit*>(other->FindComponent("Blob1"));
  ASSERT_NE(copy, nullptr);
  TcxBlobEditProperties* q = copy->GetProperties();
  EXPECT_EQ(q->GetBlobEditKind(), bekPict);
  EXPECT_EQ(q->GetBlobPaintStyle(), bpsText);
  EXPECT_EQ(q->GetMemoScrollBars(), ssBoth);
  EXPECT_FALSE(q->GetMemoWantTabs());
  EXPECT_EQ(q->GetPopupWidth(), 300);
  EXPECT_FALSE(q->GetAlwaysSaveData());
  EXPECT_EQ(q->GetPictureTransparency(), gtOpaque);
}

// Closing the memo popup with the editor's own drop-down button is like F4: the text is saved
// only with AlwaysSaveData.
TEST_F(BlobEditTest, TheDropDownButtonClosesTheMemoSavingOnlyWithAlwaysSaveData) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->SetEditValueProperty(Variant(AnsiString("first")));
  Show();
  auto typeAndCloseWithTheButton = [&](const char* text) {
    OpenPopup(blob);
    ASSERT_TRUE(blob->HasOpenPopup());
    auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
    ASSERT_NE(memo, nullptr);
    memo->SelectAll();
    orv::headless::TypeText(text);
    Run();
    const TRect b = blob->GetEditViewInfo()->GetButton(0)->Bounds;
    const TPoint p = blob->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    orv::headless::Click(p.X, p.Y);
    Run();
    EXPECT_FALSE(blob->HasOpenPopup());
  };
  blob->GetProperties()->SetAlwaysSaveData(false);
  typeAndCloseWithTheButton("second");
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "first");
  blob->GetProperties()->SetAlwaysSaveData(true);
  typeAndCloseWithTheButton("third");
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "third");
}

TEST_F(BlobEditTest, MemoAutoReplaceTakesTheTypedCharacterAndClosingKeysFollowAlwaysSaveData) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->SetEditValueProperty(Variant(AnsiString("old text")));
  blob->GetProperties()->SetMemoAutoReplace(true);
  Show();
  blob->SetFocus();
  Run();
  orv::headless::TypeText("x");
  Run();
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetText(), "x");
  EXPECT_EQ(memo->GetSelectionStart(), 1);
  orv::headless::PressKey(VK_F4);
  Run();
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "x") << "F4 with AlwaysSaveData saves";
  blob->GetProperties()->SetMemoWantReturns(false);
  blob->GetProperties()->SetMemoAutoReplace(false);
  OpenPopup(blob);
  memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  memo->SelectAll();
  orv::headless::TypeText("yz");
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "yz");
  blob->GetProperties()->SetAlwaysSaveData(false);
  OpenPopup(blob);
  memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  memo->SelectAll();
  orv::headless::TypeText("q");
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "yz") << "Alt+Down without AlwaysSaveData cancels";
}

// A character typed into the closed editor that replaces the memo is a change the user may accept
// with the OK button, as any typing in the memo is.
TEST_F(BlobEditTest, ACharacterThatReplacesTheMemoIsAcceptedWithOK) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->SetEditValueProperty(Variant(AnsiString("old text")));
  blob->GetProperties()->SetMemoAutoReplace(true);
  blob->GetProperties()->SetAlwaysSaveData(false);
  Show();
  blob->SetFocus();
  Run();
  orv::headless::TypeText("x");
  Run();
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetText(), "x");
  TcxButton* ok = blob->GetOKButton();
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->GetEnabled()) << "the memo was changed";
  EXPECT_TRUE(ok->GetDefault());
  const TPoint p = ok->ClientToScreen(TPoint{ok->GetWidth() / 2, ok->GetHeight() / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "x");
}

// The first memo line of a stand-alone editor stands centred in its height and, when it does not
// fit, ends in an ellipsis.
TEST_F(BlobEditTest, AStandAloneTextLineIsCentredAndEndsInAnEllipsis) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->GetProperties()->SetBlobPaintStyle(bpsText);
  blob->SetBounds(10, 10, 120, 44);
  blob->SetEditValueProperty(Variant(AnsiString("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\r\nsecond line")));
  Show();
  Run();
  const orv::TSurface s = orv::headless::CaptureWindow(blob->GetHandle());
  // Dark pixels of the text, inside the focus rectangle of the focused editor (one pixel inside
  // the client area) and away from the button at the right.
  const TRect c = ViewInfo(blob)->ClientRect;
  const int right = s.Width() - 24;
  auto dark = [&](int x, int y) {
    const std::uint32_t p = s.Pixel(x, y);
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300;
  };
  int top = -1, bottom = -1, lastColumn = -1;
  for (int y = c.Top + 2; y < c.Bottom - 2; ++y)
    for (int x = c.Left + 2; x < right; ++x)
      if (dark(x, y)) {
        if (top < 0) top = y;
        bottom = y;
        lastColumn = std::max(lastColumn, x);
      }
  ASSERT_GE(top, 0) << "the first line is drawn";
  EXPECT_NEAR((top + bottom) / 2, s.Height() / 2, 3) << "text rows " << top << ".." << bottom;
  // The last few columns with ink hold the ellipsis dots: only near the baseline.
  int highestInTail = s.Height();
  for (int x = lastColumn - 2; x <= lastColumn; ++x)
    for (int y = top; y <= bottom; ++y)
      if (dark(x, y)) highestInTail = std::min(highestInTail, y);
  EXPECT_GT(highestInTail, top + (bottom - top) / 2) << "the cut line ends in dots, not in a clipped letter";
}

// The focused editor shows the focus rectangle (a dotted frame just inside its client area) by
// every paint style: by a kind glyph as by a text; an editor the focus left shows none.
TEST_F(BlobEditTest, TheFocusedEditorShowsItsFocusRectangleByEveryPaintStyle) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->SetBounds(10, 10, 120, 30);
  blob->SetEditValueProperty(Variant(AnsiString("hello\r\nworld")));
  TcxBlobEdit* other = NewBlob(bekMemo);
  other->SetBounds(10, 60, 120, 21);
  Show();
  // Black pixels along the top line of the focus rectangle, left of the centred kind glyph.
  auto focusDots = [&] {
    const TRect c = ViewInfo(blob)->ClientRect;
    const orv::TSurface s = orv::headless::CaptureWindow(blob->GetHandle());
    int n = 0;
    for (int x = c.Left + 1; x < c.Left + 31; ++x)
      if ((s.Pixel(x, c.Top + 1) & 0xFFFFFF) == 0) ++n;
    return n;
  };
  for (TcxBlobPaintStyle style : {bpsIcon, bpsText, bpsDefault}) {
    blob->GetProperties()->SetBlobPaintStyle(style);
    other->SetFocus();
    Run();
    EXPECT_EQ(focusDots(), 0) << "not focused, style " << int(style);
    blob->SetFocus();
    Run();
    EXPECT_GT(focusDots(), 10) << "focused, style " << int(style);
  }
}

// While the popup is open, the memo and its buttons follow the editor's font, and the memo its colour.
TEST_F(BlobEditTest, AnOpenPopupFollowsTheEditorsFontAndColour) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->SetEditValueProperty(Variant(AnsiString("text")));
  Show();
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  ASSERT_NE(blob->GetOKButton(), nullptr);
  blob->GetStyle()->GetFont()->SetSize(20);
  blob->GetStyle()->SetColor(0x00FF00);
  Run();
  EXPECT_EQ(memo->GetEditStyle()->GetFont()->GetSize(), 20);
  EXPECT_EQ(blob->GetOKButton()->GetFont()->GetSize(), 20);
  EXPECT_EQ(blob->GetCancelButton()->GetFont()->GetSize(), 20);
  EXPECT_EQ(memo->GetEditStyle()->GetColor(), TColor(0x00FF00));
}

namespace {
// An OnValidate handler that corrects whatever was typed.
struct TCorrectingValidate : public TObject {
  void Validate(TObject*, Variant& displayValue, AnsiString&, Boolean&) {
    displayValue = Variant(AnsiString("corrected"));
    ++Calls;
  }
  int Calls = 0;
};
}  // namespace

TEST_F(BlobEditTest, AMemoValueTheValidationRewritesIsTheOneKept) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  TCorrectingValidate validate;
  blob->GetProperties()->SetOnValidate(TcxEditValidateEvent(&validate, &TCorrectingValidate::Validate));
  auto* other = new TcxBlobEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 60, 120, 21);
  blob->SetEditValueProperty(Variant(AnsiString("first")));
  Show();
  OpenPopup(blob);
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  memo->SelectAll();
  orv::headless::TypeText("second");
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  ASSERT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "second");
  other->SetFocus();
  Run();
  EXPECT_EQ(validate.Calls, 1) << "leaving the editor validates what was typed";
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "corrected");
}

// The picture's context menu follows ShowPicturePopup and ShowExPopupItems at every opening, set
// back on as well as off.
TEST_F(BlobEditTest, ThePicturesMenuFollowsItsSwitchesEachTimeThePopupOpens) {
  TcxBlobEdit* blob = NewBlob(bekPict);
  Show();
  const TcxPopupMenuItems all{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};
  const TcxPopupMenuItems noLoadSave{pmiCut, pmiCopy, pmiPaste, pmiDelete};
  struct Case {
    bool showPicturePopup;
    bool showExPopupItems;
    TcxPopupMenuItems items;
  } cases[] = {
      {true, true, all},   {true, false, noLoadSave}, {true, true, all},
      {false, true, {}},   {true, true, all},         {false, false, {}},
      {true, false, noLoadSave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.showPicturePopup << c.showExPopupItems);
    blob->GetProperties()->SetShowPicturePopup(c.showPicturePopup);
    blob->GetProperties()->SetShowExPopupItems(c.showExPopupItems);
    OpenPopup(blob);
    ASSERT_TRUE(blob->HasOpenPopup());
    auto* image = dynamic_cast<TcxPopupImage*>(blob->GetPopupContent());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetProperties()->GetPopupMenuLayout()->GetMenuItems() == c.items);
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    ASSERT_FALSE(blob->HasOpenPopup());
  }
}

// The commands a program chose on the popup image's own layout (its custom item added, Cut taken
// out) stay through later openings, while the switches still take out and give back Load and Save
// or the whole menu.
TEST_F(BlobEditTest, APicturesMenuChosenByTheProgramStaysThroughTheSwitches) {
  TcxBlobEdit* blob = NewBlob(bekPict);
  Show();
  OpenPopup(blob);
  auto* image = dynamic_cast<TcxPopupImage*>(blob->GetPopupContent());
  ASSERT_NE(image, nullptr);
  TcxPopupMenuLayout* layout = image->GetProperties()->GetPopupMenuLayout();
  layout->SetMenuItems({pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom});
  layout->SetCustomMenuItemCaption("Scan");
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  const TcxPopupMenuItems chosen{pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom};
  struct Case {
    bool showPicturePopup;
    bool showExPopupItems;
    TcxPopupMenuItems items;
  } cases[] = {
      {true, true, chosen},
      {true, false, {pmiCopy, pmiPaste, pmiDelete, pmiCustom}},
      {true, true, chosen},
      {false, true, {}},
      {true, true, chosen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.showPicturePopup << c.showExPopupItems);
    blob->GetProperties()->SetShowPicturePopup(c.showPicturePopup);
    blob->GetProperties()->SetShowExPopupItems(c.showExPopupItems);
    OpenPopup(blob);
    ASSERT_TRUE(blob->HasOpenPopup());
    ASSERT_EQ(blob->GetPopupContent(), image) << "the content is kept between openings";
    EXPECT_TRUE(layout->GetMenuItems() == c.items);
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    ASSERT_FALSE(blob->HasOpenPopup());
  }
  EXPECT_EQ(layout->GetCustomMenuItemCaption(), "Scan");
}

// What a program switches in OnInitPopup shapes the popup that is opening, not only the next one.
namespace {
struct TakeOutLoadAndSave {
  TcxBlobEdit* Blob;
  void InitPopup(TObject*) { Blob->GetProperties()->SetShowExPopupItems(false); }
};
}  // namespace

TEST_F(BlobEditTest, ShowExPopupItemsSwitchedOffInOnInitPopupTakesLoadAndSaveFromThatOpening) {
  TcxBlobEdit* blob = NewBlob(bekPict);
  Show();
  TakeOutLoadAndSave handler{blob};
  blob->GetProperties()->SetOnInitPopup(TNotifyEvent(&handler, &TakeOutLoadAndSave::InitPopup));
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* image = dynamic_cast<TcxPopupImage*>(blob->GetPopupContent());
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->GetProperties()->GetPopupMenuLayout()->GetMenuItems() ==
              (TcxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete}));
}

// A memo value held as an array of bytes (as a BLOB field may give it) shows its first line like a
// text value: drawing it raised a conversion error (an array has no string form).
TEST_F(BlobEditTest, AMemoHeldAsAnArrayOfBytesShowsItsFirstLine) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->GetProperties()->SetBlobPaintStyle(bpsText);
  Show();
  const std::string text = "first\r\nsecond";
  Variant bytes = VarArrayCreate(0, Integer(text.size()) - 1, varByte);
  std::memcpy(VarArrayLock(bytes), text.data(), text.size());
  VarArrayUnlock(bytes);
  blob->SetEditValueProperty(bytes);
  Run();
  EXPECT_EQ(ViewInfo(blob)->ShownText, "first");
  EXPECT_EQ(blob->GetProperties()->BlobDisplayText(bytes, false), "first");
}

// The popup of a memo held as an array of bytes shows the whole text, which the user edits and
// saves like any memo's.
TEST_F(BlobEditTest, AMemoHeldAsAnArrayOfBytesOpensWithItsText) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  Show();
  const std::string text = "first\r\nsecond";
  Variant bytes = VarArrayCreate(0, Integer(text.size()) - 1, varByte);
  std::memcpy(VarArrayLock(bytes), text.data(), text.size());
  VarArrayUnlock(bytes);
  blob->SetEditValueProperty(bytes);
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetText(), "first\r\nsecond");
  orv::headless::PressKey(VK_END, false, true);
  orv::headless::TypeText("!");
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  EXPECT_FALSE(blob->HasOpenPopup());
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "first\r\nsecond!");
}

// Names the handler that told of a picture being assigned.
namespace {
struct TAssignPictureLog {
  std::vector<std::string>* Log;
  const char* Name;
  void Assign(TObject*, TPicture*) { Log->push_back(Name); }
};
}  // namespace

// A picture pasted into the popup and accepted is announced once to the editor's own
// OnAssignPicture and then once to its repository item's: the item's handler was told twice and
// the own one never.
TEST_F(BlobEditTest, AnAcceptedPictureIsAnnouncedToTheOwnHandlerThenToTheRepositoryItems) {
  auto* source = new TcxImage(Form.get());
  source->SetParent(Form.get());
  source->SetBounds(10, 40, 100, 80);
  Owned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(9, 6);
  source->GetPicture()->Assign(bitmap.get());
  std::vector<std::string> log;
  TAssignPictureLog own{&log, "own"};
  TAssignPictureLog shared{&log, "item"};
  Owned<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  auto* item = static_cast<TcxEditRepositoryBlobItem*>(repository->CreateItem(TcxEditRepositoryBlobItem::StaticClass()));
  item->GetItemProperties()->SetBlobEditKind(bekPict);
  item->GetItemProperties()->SetOnAssignPicture(TcxImageAssignPictureEvent(&shared, &TAssignPictureLog::Assign));
  TcxBlobEdit* blob = NewBlob(bekPict);
  blob->GetProperties()->SetOnAssignPicture(TcxImageAssignPictureEvent(&own, &TAssignPictureLog::Assign));
  blob->SetRepositoryItem(item);
  Show();
  source->SetFocus();
  Run();
  orv::headless::PressKey(VK_INSERT, false, true);
  Run();
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  orv::headless::PressKey(VK_INSERT, true);
  orv::headless::PressKey(VK_RETURN);
  Run();
  ASSERT_FALSE(blob->HasOpenPopup());
  ASSERT_FALSE(VarIsNull(blob->GetEditValueProperty())) << "the pasted picture is the value";
  EXPECT_EQ(log, (std::vector<std::string>{"own", "item"}));
  blob->SetRepositoryItem(nullptr);
}

// A memo text saved from the popup is the user's change: Escape on the editor then gives back the
// text it had when it got the focus.
TEST_F(BlobEditTest, EscapeAfterASavedMemoGivesBackTheTextBeforeIt) {
  TcxBlobEdit* blob = NewBlob(bekMemo);
  blob->SetEditValueProperty(Variant(AnsiString("first")));
  Show();
  OpenPopup(blob);
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  memo->SelectAll();
  orv::headless::TypeText("second");
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  ASSERT_FALSE(blob->HasOpenPopup());
  ASSERT_EQ(VarToStr(blob->GetEditValueProperty()), "second");
  ASSERT_TRUE(blob->Focused());
  ASSERT_TRUE(blob->GetModifiedAfterEnter());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(VarToStr(blob->GetEditValueProperty()), "first");
  EXPECT_FALSE(blob->GetModifiedAfterEnter());
}

// The input method settings a form description gives the BLOB editor's properties reach the memo
// it opens (its properties, the memo and the memo's own edit), and a change made while the memo is
// open reaches it too.
TEST_F(BlobEditTest, TheMemoPopupTakesTheInputMethodSettingsOfADescription) {
  TcxBlobEdit* blob = NewBlob(bekAuto);
  blob->SetName("Blob1");
  orv::ReadComponentFromText(blob,
                             "object Blob1: TcxBlobEdit\n"
                             "  Properties.BlobEditKind = bekMemo\n"
                             "  Properties.ImeMode = imHira\n"
                             "  Properties.ImeName = 'Kana'\n"
                             "end\n");
  ASSERT_EQ(blob->GetProperties()->GetImeMode(), imHira);
  Show();
  OpenPopup(blob);
  ASSERT_TRUE(blob->HasOpenPopup());
  auto* memo = dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent());
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetProperties()->GetImeMode(), imHira);
  EXPECT_EQ(memo->GetProperties()->GetImeName(), "Kana");
  EXPECT_EQ(memo->GetImeMode(), imHira);
  ASSERT_NE(memo->GetInnerControl(), nullptr);
  EXPECT_EQ(memo->GetInnerControl()->GetImeName(), "Kana");
  blob->GetProperties()->SetImeMode(imKata);
  blob->GetProperties()->SetImeName("Katakana");
  Run();
  EXPECT_EQ(memo->GetProperties()->GetImeMode(), imKata);
  EXPECT_EQ(memo->GetProperties()->GetImeName(), "Katakana");
  EXPECT_EQ(memo->GetImeName(), "Katakana");
}

// A BLOB editor placed on a form and written into the form's description is, once the form is
// made from that description and the editor shows a text, a memo editor that opens its memo.
TEST_F(BlobEditTest, AnEditorPlacedOnAFormIsAMemoEditorWhenTheFormIsMadeFromItsDescription) {
  Owned<TForm> designed(new TForm(nullptr));
  designed->SetName("BlobForm");
  auto* placed = new TcxBlobEdit(designed.get());
  placed->SetName("Blob1");
  placed->SetParent(designed.get());
  placed->SetBounds(10, 10, 120, 21);
  const std::string text = orv::WriteComponentToText(designed.get());
  designed.reset();
  orv::ReadComponentFromText(Form.get(), text);
  auto* blob = dynamic_cast<TcxBlobEdit*>(Form->FindComponent("Blob1"));
  ASSERT_NE(blob, nullptr) << text;
  Show();
  blob->SetEditValueProperty(Variant(AnsiString("text")));
  Run();
  EXPECT_EQ(blob->GetProperties()->GetBlobEditKind(), bekMemo) << text;
  OpenPopup(blob);
  EXPECT_NE(dynamic_cast<TcxPopupMemo*>(blob->GetPopupContent()), nullptr) << text;
}
