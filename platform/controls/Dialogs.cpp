/*
 * Runs the open and save dialogs and the message boxes as modal forms built in code.
 * TOpenDialog::DoExecute either asks the shared handler or shows a TFileDialogForm, which reads
 * its settings from the component and checks the typed name; the component takes over the result
 * only after mrOk. MessageDlg, ShowMessage and ShowMessageBoxForm all lead to BuildMessageForm,
 * which measures the text and places the icon and buttons. In each case the form is built first,
 * then gets AfterConstruction, then ShowModal, and an owning pointer frees it when the function
 * ends.
 */
#include "platform/controls/Dialogs.h"
#include "platform/controls/ControlProperties.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// Shared by every file dialog of the program. While it is empty, DoExecute shows the form.
orv::TFileDialogHandler gFileDialogHandler;

// Both slash kinds count, so names written in either style are split and joined the same way.
bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

// Adds a slash only when one is missing, so a file name can be appended directly. An empty folder
// becomes "/".
AnsiString WithDelimiter(const AnsiString& dir) {
  if (!dir.empty() && IsDelimiter(dir.back())) return dir;
  return dir + "/";
}

// The parent folder of a folder name that ends with a delimiter ("" at the root).
AnsiString ParentFolder(const AnsiString& dir) {
  // The trailing delimiters go first, or the search below would find the folder's own one:
  // "/home/user/" is cut to "/home/user", and the last delimiter there gives "/home/". The size
  // test keeps a lone "/" from being emptied.
  AnsiString d = dir;
  while (d.size() > 1 && IsDelimiter(d.back())) d.pop_back();
  const std::size_t at = d.find_last_of("/\\");
  if (at == AnsiString::npos) return AnsiString();
  return d.substr(0, at + 1);
}

// Only a leading delimiter makes a name absolute; OkClick puts the current folder before any other
// name.
bool IsAbsolute(const AnsiString& name) { return !name.empty() && IsDelimiter(name[0]); }

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool FolderExists(const AnsiString& dir) {
  std::error_code ec;
  return std::filesystem::is_directory(orv::ResolveFileName(dir), ec);
}

// One entry of the file type list: the text shown and the masks it stands for. A part without
// masks matches no file.
struct TFilterPart {
  AnsiString Description;
  std::vector<AnsiString> Masks;
};

// Cuts the filter at each bar and then pairs the pieces. "Text|*.txt;*.ini|All|*.*" gives four
// pieces and two parts, the first with two masks. An empty filter gives a single piece, hence no
// parts.
std::vector<TFilterPart> ParseFilter(const AnsiString& filter) {
  std::vector<TFilterPart> parts;
  std::vector<AnsiString> pieces;
  std::size_t start = 0;
  // The test is <= so that a bar at the very end still yields a last, empty piece; the break ends
  // the loop when no bar is left.
  while (start <= filter.size()) {
    const std::size_t bar = filter.find('|', start);
    pieces.push_back(filter.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
    if (bar == AnsiString::npos) break;
    start = bar + 1;
  }
  // A description without a mask piece after it is dropped, because the loop needs i + 1 to exist.
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    TFilterPart part;
    part.Description = pieces[i];
    std::size_t s = 0;
    const AnsiString& masks = pieces[i + 1];
    while (s <= masks.size()) {
      const std::size_t semi = masks.find(';', s);
      // Blanks around a mask are removed, so "*.txt; *.ini" works; masks that end up empty are
      // left out.
      AnsiString mask = Trim(masks.substr(s, semi == AnsiString::npos ? AnsiString::npos : semi - s));
      if (!mask.empty()) part.Masks.push_back(mask);
      if (semi == AnsiString::npos) break;
      s = semi + 1;
    }
    parts.push_back(part);
  }
  return parts;
}

// The dialog form: a folder, its folders and matching files, a file name and a file type.
class TFileDialogForm : public TForm {
  ORV_CLASS(TFileDialogForm, TForm)
 public:
  // Builds the controls, then picks the filter and the start folder, and lists that folder last.
  // Navigate needs the label, the list and FFilterIndex to be ready, so it has to stay at the end.
  TFileDialogForm(TComponent* owner, TOpenDialog* dialog, bool save)
      : TForm(owner), FDialog(dialog), FSave(save), FFilters(ParseFilter(dialog->GetFilter())) {
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetCaption(!dialog->GetTitle().empty() ? dialog->GetTitle()
                                           : save ? AnsiString("Сохранить как"_a) : AnsiString("Открыть"_a));
    SetClientWidth(420);
    SetClientHeight(270);
    FFolderLabel = Make<TLabel>("FolderLabel", 8, 8, 404, 16);
    FFolderLabel->SetAutoSize(false);
    FFileList = Make<TListBox>("FileList", 8, 28, 404, 156);
    FFileList->SetOnClick(TNotifyEvent(this, &TFileDialogForm::FileListClick));
    FFileList->SetOnDblClick(TNotifyEvent(this, &TFileDialogForm::FileListDblClick));
    Make<TLabel>("NameLabel", 8, 198, 80, 16)->SetCaption("&Имя файла:"_a);
    FFileNameEdit = Make<TEdit>("FileNameEdit", 90, 195, 236, 21);
    Make<TLabel>("TypeLabel", 8, 226, 80, 16)->SetCaption("&Тип файла:"_a);
    FFilterList = Make<TListBox>("FilterList", 90, 223, 236, 40);
    FFilterList->SetOnClick(TNotifyEvent(this, &TFileDialogForm::FilterListClick));
    FOkButton = Make<TButton>("OkButton", 334, 194, 78, 25);
    FOkButton->SetCaption(save ? AnsiString("&Сохранить"_a) : AnsiString("&Открыть"_a));
    FOkButton->SetDefault(true);
    FOkButton->SetOnClick(TNotifyEvent(this, &TFileDialogForm::OkClick));
    FCancelButton = Make<TButton>("CancelButton", 334, 224, 78, 25);
    FCancelButton->SetCaption("Отмена"_a);
    FCancelButton->SetCancel(true);
    // Cancel has no click handler: its modal result alone ends ShowModal, and DoExecute then
    // leaves the file name as it was.
    FCancelButton->SetModalResult(mrCancel);
    for (const TFilterPart& f : FFilters) FFilterList->GetItems()->Add(f.Description);
    // The component counts filters from 1, the form from 0. The clamp keeps the index inside the
    // list: with three filters, 5 becomes 3 and is stored as 2. Without filters the result is 0.
    FFilterIndex = std::clamp(dialog->GetFilterIndex(), 1, std::max<Integer>(1, Integer(FFilters.size()))) - 1;
    if (!FFilters.empty()) FFilterList->SetItemIndex(FFilterIndex);
    // The start folder: the file name's, the initial folder, or the current one.
    AnsiString name = dialog->GetFileName();
    AnsiString dir = dialog->GetInitialDir();
    // A folder in the file name wins over the initial folder, and the edit then shows only the
    // name part.
    if (!ExtractFilePath(name).empty()) {
      dir = ExtractFilePath(name);
      name = ExtractFileName(name);
    }
    // A start folder that is not set or no longer exists is replaced by the process's current
    // folder.
    if (dir.empty() || !FolderExists(dir)) {
      std::error_code ec;
      dir = orv::Utf8ToAnsi(std::filesystem::current_path(ec).string());
    }
    FFileNameEdit->SetText(name);
    SetActiveControl(FFileNameEdit);
    Navigate(WithDelimiter(dir));
  }

  // Meaningful only after ShowModal answered mrOk; until then FChosen is empty.
  const AnsiString& GetChosen() const { return FChosen; }
  // Converts back to the component's count from 1.
  Integer GetChosenFilterIndex() const { return FFilterIndex + 1; }

 private:
  // Creates a control owned by the form and parented to it, so it is shown in the form and needs
  // no separate release. The name is what outside code can find it by.
  template <class T>
  T* Make(const char* name, Integer x, Integer y, Integer w, Integer h) {
    T* c = new T(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetBounds(x, y, w, h);
    return c;
  }

  bool Matches(const AnsiString& file) const {
    // Without a filter every file is listed. This return also protects the index below, since
    // FFilters would have no element 0.
    if (FFilters.empty()) return true;
    for (const AnsiString& mask : FFilters[std::size_t(FFilterIndex)].Masks)
      if (orv::MatchesFileMask(file, mask)) return true;
    return false;
  }

  // Makes dir the current folder and refills the list: the parent entry, then folders, then
  // matching files, each group sorted by name. dir must end with a delimiter, because other
  // methods append names straight to FFolder.
  void Navigate(const AnsiString& dir) {
    FFolder = dir;
    FFolderLabel->SetCaption("Папка: "_a + dir);
    std::vector<AnsiString> folders, files;
    std::error_code ec;
    // Errors go to ec rather than being thrown, so a folder that can't be read just shows no
    // entries, and a failure halfway keeps what was read so far.
    for (std::filesystem::directory_iterator it(orv::ResolveFileName(dir), ec), end; !ec && it != end;
         it.increment(ec)) {
      const AnsiString name = orv::Utf8ToAnsi(it->path().filename().string());
      // Kept apart from ec, so that one entry whose type can't be read doesn't end the whole loop.
      // Such an entry is treated as a file.
      std::error_code kind;
      if (it->is_directory(kind))
        folders.push_back(name);
      else if (Matches(name))
        files.push_back(name);
    }
    auto byName = [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    TStrings* items = FFileList->GetItems();
    // Groups the changes, so that the list can refresh once instead of after each added line.
    items->BeginUpdate();
    items->Clear();
    if (!ParentFolder(dir).empty()) items->Add("[..]");
    for (const AnsiString& f : folders) items->Add("[" + f + "]");
    for (const AnsiString& f : files) items->Add(f);
    items->EndUpdate();
  }

  // Brackets are how Navigate marks folders in the list. The length test comes first, so front and
  // back are not called on an empty string and the double click's size() - 2 can't wrap.
  static bool IsFolderItem(const AnsiString& item) {
    return item.size() >= 2 && item.front() == '[' && item.back() == ']';
  }

  // A single click on a file copies its name to the edit; on a folder it leaves the typed name
  // alone.
  void FileListClick(TObject*) {
    const Integer i = FFileList->GetItemIndex();
    if (i < 0) return;
    const AnsiString item = FFileList->GetItems()->Get(i);
    if (!IsFolderItem(item)) FFileNameEdit->SetText(item);
  }

  // A double click on a file acts like selecting it and pressing OK, with all of OkClick's checks.
  // On a folder it enters that folder.
  void FileListDblClick(TObject*) {
    const Integer i = FFileList->GetItemIndex();
    if (i < 0) return;
    const AnsiString item = FFileList->GetItems()->Get(i);
    if (!IsFolderItem(item)) {
      FFileNameEdit->SetText(item);
      OkClick(this);
      return;
    }
    // Takes off the two brackets: "[docs]" becomes "docs", and with FFolder "/home/" the next
    // folder is "/home/docs/". "[..]" goes up instead.
    const AnsiString folder = item.substr(1, item.size() - 2);
    Navigate(folder == ".." ? ParentFolder(FFolder) : WithDelimiter(FFolder + folder));
  }

  // Lists the folder again with the new masks. Clicking the filter already in use does nothing,
  // which saves reading the folder again.
  void FilterListClick(TObject*) {
    const Integer i = FFilterList->GetItemIndex();
    if (i < 0 || i == FFilterIndex) return;
    FFilterIndex = i;
    Navigate(FFolder);
  }

  // Turns the typed text into a full name and runs the checks in order: folder, extension, path,
  // existence, overwrite, the component's own handler. Any refusal returns without a modal result,
  // so the dialog stays open for a correction.
  void OkClick(TObject*) {
    AnsiString name = Trim(FFileNameEdit->GetText());
    if (name.empty()) return;
    AnsiString full = IsAbsolute(name) ? name : FFolder + name;
    // Typing a folder opens it instead of choosing it. This comes before the default extension is
    // added, or "docs" would become "docs.txt" and no longer be found as a folder.
    if (FolderExists(full)) {
      Navigate(WithDelimiter(full));
      FFileNameEdit->SetText(AnsiString());
      return;
    }
    // With "txt" or ".txt" as the default extension, "report" becomes "report.txt", while
    // "report.log" is left as typed. The checks below then see the final name.
    if (!FDialog->GetDefaultExt().empty() && ExtractFileExt(full).empty()) {
      AnsiString ext = FDialog->GetDefaultExt();
      if (ext[0] != '.') ext = "." + ext;
      full += ext;
    }
    const TOpenOptions options = FDialog->GetOptions();
    // Saving needs an existing folder whatever the options say; opening needs it only with
    // ofPathMustExist.
    if ((options.Contains(ofPathMustExist) || FSave) && !FolderExists(ExtractFilePath(full))) {
      Application->MessageBox(full + "\nПуть не существует.\nПроверьте правильность пути."_a, GetCaption(),
                              MB_OK | MB_ICONWARNING);
      return;
    }
    const bool exists = FileExists(full);
    if (options.Contains(ofFileMustExist) && !exists) {
      Application->MessageBox(full + "\nФайл не найден.\nПроверьте правильность имени файла."_a, GetCaption(),
                              MB_OK | MB_ICONWARNING);
      return;
    }
    // Asks only when saving over an existing file with the option set. An answer other than Yes
    // goes back to the dialog.
    if (FSave && exists && options.Contains(ofOverwritePrompt) &&
        Application->MessageBox(full + " уже существует.\nВы хотите заменить его?"_a, GetCaption(),
                                MB_YESNO | MB_ICONWARNING) != IDYES)
      return;
    // The handler may set canClose to false to refuse. It runs last, so it is asked only about
    // names that passed the other checks.
    bool canClose = true;
    if (FDialog->GetOnCanClose()) FDialog->GetOnCanClose()(FDialog, canClose);
    if (!canClose) return;
    // Stored before the modal result, as DoExecute reads it once ShowModal has returned.
    FChosen = full;
    SetModalResult(mrOk);
  }

  // Not owned. The component creates this form inside DoExecute and frees it there, so the pointer
  // stays valid for the form's whole life.
  TOpenDialog* FDialog;
  bool FSave;
  std::vector<TFilterPart> FFilters;
  // Counts from 0 and indexes FFilters; stays 0 when there are no filters.
  Integer FFilterIndex = 0;
  // Ends with a delimiter, which OkClick and FileListDblClick rely on when they append a name.
  AnsiString FFolder;
  // The accepted name with its folder, set only when every check has passed.
  AnsiString FChosen;
  TLabel* FFolderLabel;
  TListBox* FFileList;
  TEdit* FFileNameEdit;
  TListBox* FFilterList;
  TButton* FOkButton;
  TButton* FCancelButton;
};

}  // namespace

void orv::SetFileDialogHandler(TFileDialogHandler handler) { gFileDialogHandler = std::move(handler); }

// Walks both strings once and, on a mismatch, goes back to the latest "*" and lets it take one
// more character. Only the latest star has to be retried, so there is no recursion. For "a.tar.gz"
// and "*.gz" the first dot fits but "t" is not "g"; the star then grows until it covers "a.tar"
// and the rest matches.
bool orv::MatchesFileMask(const AnsiString& name, const AnsiString& mask) {
  // Wildcards: "*" any run, "?" any one character; "*.*" matches a name without a dot too.
  if (mask == "*.*" || mask == "*") return true;
  std::size_t n = 0, m = 0, starN = AnsiString::npos, starM = AnsiString::npos;
  auto same = [](char a, char b) { return UpperCase(AnsiString(1, a)) == UpperCase(AnsiString(1, b)); };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || same(mask[m], name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      // The star first stands for nothing: its place and the current name position are saved for a
      // later retry.
      starM = m++;
      starN = n;
    } else if (starM != AnsiString::npos) {
      // Retry with the star one character longer, starting again just after it in the mask.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Stars left at the end may match nothing; any other leftover character means the name was too
  // short.
  return m == mask.size();
}

// ---- TOpenDialog ------------------------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), FFiles(new TStringList) {}

// The component made the list in its constructor and frees it here; callers of GetFiles must not.
TOpenDialog::~TOpenDialog() { FFiles->Free(); }

bool TOpenDialog::Execute() { return DoExecute(); }

// The file list is emptied first, so it stays empty after a cancel, while FFileName and
// FFilterIndex keep their earlier values.
bool TOpenDialog::DoExecute() {
  FFiles->Clear();
  if (gFileDialogHandler) {
    // The handler works on a copy, so a refused dialog leaves FFileName unchanged. On this path no
    // form is built, none of its checks run, and neither OnShow nor OnClose is called.
    AnsiString name = FFileName;
    if (!gFileDialogHandler(this, IsSaveDialog(), name)) return false;
    FFileName = name;
    FFiles->Add(name);
    return true;
  }
  // IsSaveDialog is virtual and is what turns the same form into a save dialog for TSaveDialog.
  std::unique_ptr<TFileDialogForm, orv::FreeDeleter> form(new TFileDialogForm(nullptr, this, IsSaveDialog()));
  form->AfterConstruction();
  DoShow();
  const Integer result = form->ShowModal();
  DoClose();
  if (result != mrOk) return false;
  // Taken over while the form still exists. Both values are kept, so the next Execute starts in
  // the folder of this file with the same file type.
  FFileName = form->GetChosen();
  FFilterIndex = form->GetChosenFilterIndex();
  FFiles->Add(FFileName);
  return true;
}

// ---- Message dialog ---------------------------------------------------------------------------

namespace {

// What a button shows and the modal result it gives.
struct TButtonSpec {
  const char* Caption;
  TModalResult Result;
};

// The table is indexed by the enum value, so its entries must stay in the order of TMsgDlgBtn.
const TButtonSpec& ButtonSpec(TMsgDlgBtn b) {
  static const TButtonSpec kSpecs[] = {
      {"&Да", mrYes},           {"&Нет", mrNo},           {"OK", mrOk},
      {"Отмена", mrCancel},     {"&Прервать", mrAbort},   {"&Повтор", mrRetry},
      {"&Пропустить", mrIgnore}, {"&Все", mrAll},          {"Н&ет для всех", mrNoToAll},
      {"Д&а для всех", mrYesToAll}, {"&Справка", mrNone},
  };
  return kSpecs[b];
}

// The dialog's icon, drawn in the classic colours.
void DrawIcon(TCanvas* c, TMsgDlgType type) {
  // Fills the whole square first, so the corners outside the circle or triangle have the button
  // face colour.
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, 32, 32));
  c->GetPen()->SetColor(clBlack);
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetHeight(-22);
  c->GetFont()->SetStyle({fsBold});
  auto centred = [&](const char* text, TColor color) {
    c->GetFont()->SetColor(color);
    // A clear brush keeps the text from painting a box over the shape. It must therefore come
    // after the shape is drawn.
    c->GetBrush()->SetStyle(bsClear);
    const TSize size = c->TextExtent(text);
    // Centres the sign by its measured size: one 12 pixels wide starts at x = 10.
    c->TextOut((32 - size.cx) / 2, (32 - size.cy) / 2, text);
  };
  switch (type) {
    case mtError:
      c->GetBrush()->SetColor(clRed);
      c->Ellipse(1, 1, 31, 31);
      centred("X", clWhite);
      break;
    case mtWarning:
      c->GetBrush()->SetColor(clYellow);
      c->Polygon({{16, 1}, {31, 30}, {1, 30}});
      centred("!", clBlack);
      break;
    case mtInformation:
      c->GetBrush()->SetColor(clWhite);
      c->Ellipse(1, 1, 31, 31);
      centred("i", clBlue);
      break;
    case mtConfirmation:
      c->GetBrush()->SetColor(clWhite);
      c->Ellipse(1, 1, 31, 31);
      centred("?", clBlue);
      break;
    case mtCustom: break;
  }
}

// A message form: the icon of the type (none for mtCustom), the text sized to fit and the
// buttons in `kinds`' order, `defaultIndex` the default one (Enter), `cancelIndex` the one that
// Escape and the close box press (-1: none, and no close box).
TForm* BuildMessageForm(const AnsiString& msg, const AnsiString& caption, TMsgDlgType dlgType,
                        const std::vector<TMsgDlgBtn>& kinds, std::size_t defaultIndex, int cancelIndex) {
  // On success the caller owns the form. If anything throws while it is being filled, the catch
  // below frees it and passes the exception on.
  auto* form = new TForm(nullptr);
  try {
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(caption);
    if (cancelIndex < 0) form->SetBorderIcons({});
    // The text's size decides the form's.
    RECT textRect{0, 0, std::max(200, Screen->GetWidth() / 2), 0};
    {
      // Measures with the screen's device context, since the form needs no window yet. DT_CALCRECT
      // draws nothing; it only sets textRect to the size of the wrapped text. DT_NOPREFIX counts
      // "&" as a plain character, in line with SetShowAccelChar(false) below.
      HDC dc = GetDC(nullptr);
      HGDIOBJ old = SelectObject(dc, form->GetFont()->GetHandle());
      DrawText(dc, msg.c_str(), int(msg.size()), &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      // The old font goes back before the context is released, as GDI expects.
      SelectObject(dc, old);
      ReleaseDC(nullptr, dc);
    }
    const bool icon = dlgType != mtCustom;
    // Text starts at x = 64 beside an icon, or at the plain 16 pixel margin.
    const Integer textLeft = icon ? 16 + 32 + 16 : 16;
    constexpr Integer kButtonWidth = 75, kButtonHeight = 25, kGap = 8;
    // Three buttons take 3 * 75 + 2 * 8 = 241 pixels. The max keeps the gap count from going
    // negative when there are no buttons.
    const Integer buttonsWidth = Integer(kinds.size()) * kButtonWidth + std::max<Integer>(0, Integer(kinds.size()) - 1) * kGap;
    // The wider of text and button row decides. With an icon, text 120 wide needs 200, but three
    // buttons need 273, so the width is 273 and the first button starts at x = 16.
    const Integer width = std::max<Integer>(textLeft + textRect.Right + 16, buttonsWidth + 32);
    // A short text must not pull the buttons up over the icon, which ends at y = 48.
    const Integer textBottom = std::max<Integer>(16 + textRect.Bottom, icon ? 16 + 32 : 0);
    form->SetClientWidth(width);
    form->SetClientHeight(textBottom + 16 + kButtonHeight + 12);
    if (icon) {
      auto* image = new TImage(form);
      image->SetName("Image");
      image->SetParent(form);
      image->SetBounds(16, 16, 32, 32);
      TBitmap* bitmap = image->GetPicture()->GetBitmap();
      // The bitmap needs its size before DrawIcon can paint on its canvas.
      bitmap->SetSize(32, 32);
      DrawIcon(bitmap->GetCanvas(), dlgType);
    }
    auto* label = new TLabel(form);
    label->SetName("Message");
    label->SetParent(form);
    label->SetWordWrap(true);
    // Without this the label could change its bounds and leave the measured rectangle.
    label->SetAutoSize(false);
    label->SetShowAccelChar(false);
    label->SetBounds(textLeft, 16, textRect.Right, textRect.Bottom);
    label->SetCaption(msg);
    Integer x = (width - buttonsWidth) / 2;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      const TMsgDlgBtn kind = kinds[i];
      const TButtonSpec& spec = ButtonSpec(kind);
      auto* button = new TButton(form);
      // Fixed names in the order of TMsgDlgBtn, independent of the translated captions.
      static const char* const kNames[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"};
      button->SetName(kNames[kind]);
      button->SetParent(form);
      button->SetBounds(x, textBottom + 16, kButtonWidth, kButtonHeight);
      button->SetCaption(orv::Utf8ToAnsi(spec.Caption));
      button->SetModalResult(spec.Result);
      // The default button also gets the focus at the start.
      if (i == defaultIndex) {
        button->SetDefault(true);
        form->SetActiveControl(button);
      }
      if (int(i) == cancelIndex) button->SetCancel(true);
      x += kButtonWidth + kGap;
    }
  } catch (...) {
    form->Free();
    throw;
  }
  return form;
}

}  // namespace

// Goes through the enum rather than the set, so buttons appear in enum order and the first one
// found is the default. The caller owns the returned form and must call AfterConstruction before
// showing it.
TForm* CreateMessageDialog(const AnsiString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons) {
  // In the order of TMsgDlgType. mtCustom has no entry here and takes the application's title
  // instead.
  static const char* const kCaptions[] = {"Предупреждение", "Ошибка", "Информация", "Подтверждение"};
  std::vector<TMsgDlgBtn> kinds;
  int cancel = -1;
  for (int b = mbYes; b <= mbHelp; ++b)
    if (buttons.Contains(TMsgDlgBtn(b))) {
      // Cancel gets the role when present; No takes it only in its absence. {mbYes, mbNo} gives
      // index 1, and adding mbCancel gives 2.
      if (b == mbCancel || (b == mbNo && !buttons.Contains(mbCancel))) cancel = int(kinds.size());
      kinds.push_back(TMsgDlgBtn(b));
    }
  return BuildMessageForm(msg, dlgType == mtCustom ? Application->GetTitle() : orv::Utf8ToAnsi(kCaptions[dlgType]),
                          dlgType, kinds, 0, cancel);
}

int orv::ShowMessageBoxForm(HWND owner, const AnsiString& text, const AnsiString& caption, UINT type) {
  // Line breaks come as CR LF, LF CR, or either alone: each is one break.
  AnsiString msg;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // Skips the second half of a mixed pair. Two equal characters are two breaks, so "\n\n"
      // keeps its empty line, and "\r\n\r\n" also becomes two breaks.
      if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
      msg += '\n';
    } else {
      msg += c;
    }
  }
  TMsgDlgType icon = mtCustom;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: icon = mtError; break;
    case MB_ICONQUESTION: icon = mtConfirmation; break;
    case MB_ICONWARNING: icon = mtWarning; break;
    case MB_ICONINFORMATION: icon = mtInformation; break;
    default: break;
  }
  // The buttons in the platform's order; Escape presses Cancel, or OK when it stands alone.
  std::vector<TMsgDlgBtn> kinds;
  // Every case gives at least one button, which the size() - 1 below depends on.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: kinds = {mbOK, mbCancel}; break;
    case MB_ABORTRETRYIGNORE: kinds = {mbAbort, mbRetry, mbIgnore}; break;
    case MB_YESNOCANCEL: kinds = {mbYes, mbNo, mbCancel}; break;
    case MB_YESNO: kinds = {mbYes, mbNo}; break;
    case MB_RETRYCANCEL: kinds = {mbRetry, mbCancel}; break;
    default: kinds = {mbOK}; break;
  }
  // Yes/No and Abort/Retry/Ignore boxes keep -1. Unlike in CreateMessageDialog, No does not stand
  // in for Cancel.
  int cancel = -1;
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] == mbCancel || (kinds.size() == 1 && kinds[i] == mbOK)) cancel = int(i);
  // The MB_DEFBUTTON constants step by 0x100, so the shift gives an index from 0: MB_DEFBUTTON2
  // becomes 1. An index past the last button is cut to the last one.
  const std::size_t defaultIndex = std::min<std::size_t>((type & MB_DEFMASK) >> 8, kinds.size() - 1);
  std::unique_ptr<TForm, FreeDeleter> form(BuildMessageForm(msg, caption, icon, kinds, defaultIndex, cancel));
  form->AfterConstruction();
  const TModalResult result = form->ShowModal();
  // The modal results of the buttons are the platform's button ids.
  for (TMsgDlgBtn kind : kinds)
    if (ButtonSpec(kind).Result == result) return int(result);
  // A result that belongs to none of the buttons is answered as Cancel, or as the default button
  // when there is no cancel button, so the caller gets an id it offered.
  return int(ButtonSpec(kinds[cancel >= 0 ? std::size_t(cancel) : defaultIndex]).Result);
}

// The help context is set on the finished form, before it is shown.
Integer MessageDlg(const AnsiString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, LongInt helpCtx) {
  std::unique_ptr<TForm, orv::FreeDeleter> form(CreateMessageDialog(msg, dlgType, buttons));
  form->SetHelpContext(helpCtx);
  form->AfterConstruction();
  return form->ShowModal();
}

// mtCustom means no icon and the application's title as the caption.
void ShowMessage(const AnsiString& msg) {
  std::unique_ptr<TForm, orv::FreeDeleter> form(CreateMessageDialog(msg, mtCustom, {mbOK}));
  form->AfterConstruction();
  form->ShowModal();
}

// ---- Form descriptions ------------------------------------------------------------------------

namespace {

// Only the position links a name to its value, so the list must follow the order of TOpenOption.
const orv::EnumNames<TOpenOption> kOpenOptionNames(
    "TOpenOption", {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
                    "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
                    "ofFileMustExist", "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn",
                    "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames", "ofOldStyleDialog",
                    "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing", "ofDontAddToRecent",
                    "ofForceShowHidden"});

}  // namespace

ORV_PUBLISH(TCommonDialog) {
  using T = TCommonDialog;
  p.Property("HelpContext", &T::GetHelpContext, &T::SetHelpContext).Default(0);
  p.Property("OnClose", &T::GetOnClose, &T::SetOnClose);
  p.Property("OnShow", &T::GetOnShow, &T::SetOnShow);
}

ORV_PUBLISH(TOpenDialog) {
  using T = TOpenDialog;
  p.Property("DefaultExt", &T::GetDefaultExt, &T::SetDefaultExt);
  p.Property("FileName", &T::GetFileName, &T::SetFileName);
  p.Property("Filter", &T::GetFilter, &T::SetFilter);
  // The defaults here equal the initial values of the fields in the class; change both together.
  p.Property("FilterIndex", &T::GetFilterIndex, &T::SetFilterIndex).Default(1);
  p.Property("InitialDir", &T::GetInitialDir, &T::SetInitialDir);
  p.Property("Options", &T::GetOptions, &T::SetOptions).Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
  p.Property("Title", &T::GetTitle, &T::SetTitle);
  p.Property("OnCanClose", &T::GetOnCanClose, &T::SetOnCanClose);
}

// Nothing of its own to publish: a save dialog differs from an open dialog only in IsSaveDialog.
ORV_PUBLISH(TSaveDialog) {}
