// File dialogs (answered by the test hook and driven through their own form), message dialogs
// and the clipboard object.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/runtime/AnsiString.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

// The open dialog form, found by its file list.
TForm* DialogForm() {
  // Either component name marks a dialog: "FileList" a file dialog, "Message" a message box. With
  // a box open over a file dialog both match and the first in the screen's order wins; the missing
  // folder test relies on that being the box.
  for (Integer i = 0; i < Screen->GetCustomFormCount(); ++i)
    if (Screen->GetCustomForm(i)->FindComponent("FileList") || Screen->GetCustomForm(i)->FindComponent("Message"))
      return dynamic_cast<TForm*>(Screen->GetCustomForm(i));
  // Null tells the idle handlers that no dialog is up, and tells the message box test that the box
  // was freed.
  return nullptr;
}

// Gives each test a fresh folder holding an empty "sub", a.txt and b.dat, and takes down the hooks
// afterwards. The listings the tests expect depend on exactly these entries.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::test::ResetHeadlessDesktop();
    // The process id in the name keeps runs in parallel out of each other's folder; removing it
    // first clears what an earlier process with the same id may have left.
    Dir = std::filesystem::temp_directory_path() / ("orv-controls-dialog-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir / "sub");
    std::ofstream(Dir / "a.txt") << "a";
    std::ofstream(Dir / "b.dat") << "b";
  }
  // The handlers are global and mostly capture a test's locals by reference, so they have to be
  // unset before the next test runs, when those locals are gone.
  void TearDown() override {
    orv::SetFileDialogHandler(nullptr);
    orv::SetMessageBoxHandler(nullptr);
    orv::headless::SetIdleHandler(nullptr);
    std::filesystem::remove_all(Dir);
    orv::headless::Reset();
  }
  // The folder as the dialogs return it: converted from UTF-8 to the ANSI string type and ending
  // in a slash, so a file name can be appended directly.
  AnsiString DirName() const { return orv::Utf8ToAnsi(Dir.string()) + "/"; }
  std::filesystem::path Dir;
};

TEST_F(DialogsTest, TheTestHookAnswersWithoutShowing) {
  Owned<TSaveDialog> dialog(new TSaveDialog(nullptr));
  dialog->SetFileName("Орване.txt"_a);
  bool sawSave = false;
  // The hook gets the current name by reference. What it writes there becomes the dialog's file
  // name, and its return value becomes the result of Execute.
  orv::SetFileDialogHandler([&](TOpenDialog* d, bool save, AnsiString& name) {
    sawSave = save;
    EXPECT_EQ(name, "Орване.txt"_a);
    name = "/tmp/out.txt";
    return true;
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_TRUE(sawSave);
  EXPECT_EQ(dialog->GetFileName(), "/tmp/out.txt");
  EXPECT_EQ(dialog->GetFiles()->GetCount(), 1);
  orv::SetFileDialogHandler([](TOpenDialog*, bool, AnsiString&) { return false; });
  EXPECT_FALSE(dialog->Execute());
  // A refused dialog keeps the name from the previous successful call.
  EXPECT_EQ(dialog->GetFileName(), "/tmp/out.txt");
}

TEST_F(DialogsTest, SaveDialogListsTheFolderAndAsksBeforeOverwriting) {
  Owned<TSaveDialog> dialog(new TSaveDialog(nullptr));
  // The first filter is the one in force, so b.dat must be missing from the list although it is in
  // the folder.
  dialog->SetFilter("Текстровый файл (*.txt)|*.txt|Все файлы (*.*)|*.*"_a);
  dialog->SetInitialDir(DirName());
  dialog->SetDefaultExt("txt");
  dialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
  std::vector<AnsiString> prompts;
  // Captured by reference, so the second step of the idle handler can change the reply from No to
  // Yes while the dialog is still open.
  int answer = IDNO;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
    prompts.push_back(text);
    return answer;
  });
  std::vector<AnsiString> listed;
  int step = 0;
  // Execute blocks until the dialog closes, so the dialog is driven from here: each call plays one
  // step and returns true after sending a key, or false when it has nothing left to send.
  orv::headless::SetIdleHandler([&] {
    TForm* form = DialogForm();
    if (!form) return false;
    auto* list = static_cast<TListBox*>(form->FindComponent("FileList"));
    auto* edit = static_cast<TEdit*>(form->FindComponent("FileNameEdit"));
    switch (step++) {
      case 0:
        for (Integer i = 0; i < list->GetCount(); ++i) listed.push_back(list->GetItems()->Get(i));
        // Typed without an extension: the default "txt" makes it a.txt, the existing file, which
        // brings up the prompt.
        edit->SetText("a");
        orv::headless::PressKey(VK_RETURN);  // a.txt exists: the prompt says no
        return true;
      // The No left the dialog open with its name still in the edit, so Enter alone asks a second
      // time. That gives the two prompts counted below.
      case 1:
        answer = IDYES;
        orv::headless::PressKey(VK_RETURN);
        return true;
      default: return false;
    }
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetFileName(), DirName() + "a.txt");
  const std::vector<AnsiString> expected = {"[..]", "[sub]", "a.txt"};
  EXPECT_EQ(listed, expected);
  // Asserted rather than expected, because the next check indexes the first prompt.
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(prompts[0].find("a.txt"), AnsiString::npos);
  // Escape cancels.
  step = 0;
  orv::headless::SetIdleHandler([&] {
    if (step++ > 0 || !DialogForm()) return false;
    orv::headless::PressKey(VK_ESCAPE);
    return true;
  });
  EXPECT_FALSE(dialog->Execute());
}

// The save dialog answers a folder that does not exist with a message box; when Enter has
// closed it, the file name edit has the keyboard again, as it had before. The box's modal loop
// gave the activation back to the dialog while the box's caller still held it disabled, so the
// edit could not take the focus, and nothing had it.
TEST_F(DialogsTest, AfterTheMissingFolderBoxTheFileNameEditHasTheKeyboard) {
  // No message box handler is set in this test, so the box comes up as a real form and the focus
  // really moves to it and back.
  Owned<TSaveDialog> dialog(new TSaveDialog(nullptr));
  dialog->SetInitialDir(DirName());
  HWND edit = nullptr;
  HWND focusAfterBox = nullptr;
  bool boxShown = false;
  int step = 0;
  orv::headless::SetIdleHandler([&] {
    TForm* form = DialogForm();
    if (!form) return false;
    switch (step++) {
      case 0: {
        auto* nameEdit = static_cast<TEdit*>(form->FindComponent("FileNameEdit"));
        // A full path into a folder that SetUp did not create, so Enter brings up the box instead
        // of accepting the name.
        nameEdit->SetText(DirName() + "no-such-folder/x.txt");
        edit = nameEdit->GetHandle();
        orv::headless::PressKey(VK_RETURN);
        return true;
      }
      case 1:
        boxShown = form->FindComponent("Message") != nullptr;
        orv::headless::PressKey(VK_RETURN);
        return true;
      case 2:
        // Read after the Enter of the previous step has closed the box and before Escape closes
        // the dialog, the only moment when the returned focus can be seen.
        focusAfterBox = GetFocus();
        orv::headless::PressKey(VK_ESCAPE);
        return true;
      default: return false;
    }
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(boxShown);
  // Without this check two handles that were never recorded would both be null and compare equal.
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(focusAfterBox, edit);
}

TEST_F(DialogsTest, OpenDialogInsistsOnAnExistingFile) {
  Owned<TOpenDialog> dialog(new TOpenDialog(nullptr));
  dialog->SetInitialDir(DirName());
  dialog->SetOptions({ofFileMustExist});
  int boxes = 0;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString&, const AnsiString&, UINT) {
    ++boxes;
    return IDOK;
  });
  int step = 0;
  orv::headless::SetIdleHandler([&] {
    TForm* form = DialogForm();
    if (!form) return false;
    auto* edit = static_cast<TEdit*>(form->FindComponent("FileNameEdit"));
    auto* list = static_cast<TListBox*>(form->FindComponent("FileList"));
    switch (step++) {
      case 0:
        // The file does not exist, so Enter leads to the one box counted below, and the dialog
        // stays open for the next step.
        edit->SetText("missing.txt");
        orv::headless::PressKey(VK_RETURN);
        return true;
      case 1: {
        // Into the folder and back out by double clicks.
        list->SetItemIndex(list->GetItems()->IndexOf("[sub]"));
        // Calls the list's double click handler directly, with no mouse input; it acts on the item
        // selected just before.
        list->GetOnDblClick()(list);
        EXPECT_EQ(list->GetItems()->Get(0), "[..]");
        // "sub" is empty, so the way back up is its only entry. Selecting it and double clicking
        // again returns to the folder that holds b.dat.
        EXPECT_EQ(list->GetCount(), 1);
        list->SetItemIndex(0);
        list->GetOnDblClick()(list);
        edit->SetText("b.dat");
        orv::headless::PressKey(VK_RETURN);
        return true;
      }
      default: return false;
    }
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(dialog->GetFileName(), DirName() + "b.dat");
}

TEST_F(DialogsTest, MessageDialogButtonsAnswerTheirResults) {
  // One row: the buttons offered, the key pressed and the modal result expected.
  struct Case {
    TMsgDlgButtons Buttons;
    int Key;
    Integer Result;
  };
  const Case cases[] = {
      {{mbYes, mbNo}, VK_RETURN, mrYes},
      {{mbYes, mbNo}, VK_ESCAPE, mrNo},
      {{mbOK, mbCancel}, VK_ESCAPE, mrCancel},
      {{mbAbort, mbRetry, mbIgnore}, VK_TAB, mrRetry},  // Tab to the second button, then Enter
  };
  for (const Case& c : cases) {
    int step = 0;
    AnsiString caption;
    orv::headless::SetIdleHandler([&] {
      if (step++ > 0) return false;
      // The caption is copied while the dialog is open, since the form is out of reach once
      // MessageDlg has returned.
      if (TForm* form = DialogForm()) caption = form->GetCaption();
      orv::headless::PressKey(c.Key);
      // Tab only moves the focus, so this row needs Enter as well: from Abort to Retry, then
      // pressed, giving mrRetry.
      if (c.Key == VK_TAB) orv::headless::PressKey(VK_RETURN);
      return true;
    });
    EXPECT_EQ(MessageDlg("Заменить файл?"_a, mtConfirmation, c.Buttons), c.Result);
    EXPECT_EQ(caption, "Подтверждение"_a);
  }
  // The dialog is created without being shown, so its parts can be looked up by component name:
  // the button is "OK" and the icon "Image".
  Owned<TForm> form(CreateMessageDialog("Ошибка при работе программы"_a, mtError, {mbOK}));
  auto* ok = dynamic_cast<TButton*>(form->FindComponent("OK"));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->GetDefault());
  EXPECT_EQ(form->GetCaption(), "Ошибка"_a);
  EXPECT_NE(form->FindComponent("Image"), nullptr);
}

// The platform's message box is one of our own forms: the caption and text as given (each
// LF CR one line break), the icon, the type's buttons in order with the MB_DEFBUTTON one the
// default, Enter and Escape, and the id of the button pressed as the answer.
TEST_F(DialogsTest, MessageBoxIsAModalFormAnsweringTheButtonPressed) {
  struct Case {
    UINT Type;
    std::vector<int> Keys;  // one key per wait of the box
    const char* Buttons;    // left to right
    int Result;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, {VK_RETURN}, "OK", IDOK},
      {MB_OK, {VK_ESCAPE}, "OK", IDOK},  // a lone OK is the cancel button too
      {MB_OKCANCEL | MB_ICONWARNING, {VK_ESCAPE}, "OK Cancel", IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {VK_ESCAPE, VK_RETURN}, "Yes No", IDYES},  // Escape does nothing
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, "Yes No", IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, "Yes No Cancel", IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONINFORMATION, {VK_RETURN}, "Retry Cancel", IDRETRY},
      {MB_ABORTRETRYIGNORE, {VK_TAB, VK_RETURN}, "Abort Retry Ignore", IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Buttons);
    // Counts the keys sent. It lives outside the handler so that it can be compared with the row's
    // key count after the box has closed.
    std::size_t step = 0;
    AnsiString caption, text, buttons;
    bool icon = false, closeBox = false;
    orv::headless::SetIdleHandler([&] {
      TForm* form = DialogForm();
      if (!form || step >= c.Keys.size()) return false;
      if (step == 0) {
        caption = form->GetCaption();
        text = dynamic_cast<TLabel*>(form->FindComponent("Message"))->GetCaption();
        icon = form->FindComponent("Image") != nullptr;
        closeBox = form->GetBorderIcons().Contains(biSystemMenu);
        std::vector<TButton*> found;
        for (Integer i = 0; i < form->GetControlCount(); ++i)
          if (auto* b = dynamic_cast<TButton*>(form->GetControl(i))) found.push_back(b);
        // Sorted by left edge, so the names are compared in the order seen on screen, whatever
        // order the form lists its controls in.
        std::sort(found.begin(), found.end(), [](TButton* a, TButton* b) { return a->GetLeft() < b->GetLeft(); });
        for (TButton* b : found) buttons += (buttons.empty() ? "" : " ") + b->GetName();
      }
      orv::headless::PressKey(c.Keys[step++]);
      return true;
    });
    EXPECT_EQ(Application->MessageBox("Первая строка\n\rвторая строка"_a, "Заголовок"_a, c.Type), c.Result);
    // Shows that the box closed on the last key and not before. In the Yes/No row with Escape and
    // Enter, a box closed by Escape would leave this at 1 instead of 2.
    EXPECT_EQ(step, c.Keys.size());
    EXPECT_EQ(caption, "Заголовок"_a);
    EXPECT_EQ(text, "Первая строка\nвторая строка"_a);
    EXPECT_EQ(buttons, c.Buttons);
    EXPECT_EQ(icon, (c.Type & MB_ICONMASK) != 0);
    // The close box is expected where closing has an answer: with a Cancel button, or with a lone
    // OK, whose rows are the ones returning IDOK. Yes/No and Abort/Retry/Ignore have none.
    EXPECT_EQ(closeBox, std::string(c.Buttons).find("Cancel") != std::string::npos || c.Result == IDOK);
    EXPECT_EQ(DialogForm(), nullptr);  // freed
  }
  // Where no input can ever come (no desktop, no test feeding it), the default button answers
  // without a window.
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(Application->MessageBox("?"_a, "?"_a, MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(DialogForm(), nullptr);
}

TEST_F(DialogsTest, ClipboardTextReachesTheDesktop) {
  Clipboard()->SetAsText("Всего найдено записей: 5"_a);
  // The desktop's text is compared with a plain literal and the clipboard object's with a
  // converted one, so the conversion is checked on the way out here and on the way in below.
  EXPECT_EQ(orv::headless::DesktopClipboard(), "Всего найдено записей: 5");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->GetAsText(), "Всего найдено записей: 5"_a);
  orv::headless::SetDesktopClipboard("Москва");
  EXPECT_EQ(Clipboard()->GetAsText(), "Москва"_a);
  // Opens nest: after two Opens and one Close the clipboard is still open for Clear, and the
  // second Close balances the first Open.
  Clipboard()->Open();
  Clipboard()->Open();
  Clipboard()->Close();
  Clipboard()->Clear();
  Clipboard()->Close();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
}

TEST_F(DialogsTest, PicturesTravelThroughTheClipboardAsBitmaps) {
  Owned<TPicture> picture(new TPicture);
  TBitmap* bitmap = picture->GetBitmap();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(3, 2);
  // Colours the last pixel of the 3 by 2 bitmap, so a flipped or shifted copy would show; the
  // untouched corner must come back white.
  bitmap->GetCanvas()->SetPixels(2, 1, clRed);
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
  Clipboard()->Assign(picture.get());
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_DIB));
  Owned<TPicture> pasted(new TPicture);
  pasted->Assign(Clipboard());
  ASSERT_NE(dynamic_cast<TBitmap*>(pasted->GetGraphic()), nullptr);
  EXPECT_EQ(pasted->GetWidth(), 3);
  EXPECT_EQ(pasted->GetBitmap()->GetCanvas()->GetPixels(2, 1), clRed);
  EXPECT_EQ(pasted->GetBitmap()->GetCanvas()->GetPixels(0, 0), clWhite);
  // Any graphic goes as a bitmap; text replaces it.
  Owned<TIcon> icon(new TIcon);
  icon->GetImage()->SetSize(4, 4);
  Clipboard()->Assign(icon.get());
  Owned<TBitmap> fromIcon(new TBitmap);
  fromIcon->Assign(Clipboard());
  EXPECT_EQ(fromIcon->GetWidth(), 4);
  Clipboard()->SetAsText("text");
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
  // With only text on the clipboard there is no picture to take, and the assignment throws.
  EXPECT_THROW(pasted->Assign(Clipboard()), EInvalidGraphic);
}

// Matching ignores case and covers the whole name: "?" stands for exactly one character, so
// data12.bin fails, and a.txt.bak fails because text follows ".txt". "*.*" also takes a name
// without a dot.
TEST(FileMaskTest, Wildcards) {
  EXPECT_TRUE(orv::MatchesFileMask("report.TXT", "*.txt"));
  EXPECT_TRUE(orv::MatchesFileMask("data1.bin", "data?.*"));
  EXPECT_FALSE(orv::MatchesFileMask("data12.bin", "data?.*"));
  EXPECT_TRUE(orv::MatchesFileMask("noext", "*.*"));
  EXPECT_FALSE(orv::MatchesFileMask("a.txt.bak", "*.txt"));
}

}  // namespace
