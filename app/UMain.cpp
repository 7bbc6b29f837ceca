#include "app/UMain.h"

#include "app/AppImages.h"
#include "app/StatusLine.h"
#include "app/TownExport.h"
#include "app/TownSearch.h"
#include "app/UDM.h"
#include "app/UStart.h"
#include "app/fMsgF1DE.h"
#include "components/bars/dxBar.h"
#include "components/bars/dxStatusBar.h"
#include "components/editors-more/cxCalc.h"
#include "components/editors-more/cxGroupBox.h"
#include "components/editors-more/cxLabel.h"
#include "components/editors-more/cxProgressBar.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors-more/cxSpinEdit.h"
#include "components/editors/cxButtons.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxStyles.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridStrs.h"
#include "components/pagecontrol/cxPC.h"
#include "dbf/DsDbfTable.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/AppEvnts.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ImgList.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variants.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/WinTypes.h"

TFMain* FMain = nullptr;

namespace {

// The main window as the form designer left it: UMain.form beside this unit, embedded by the build.
// Two of its captions read oddly: the search buttons' "П    О    И    С    К" spreads the word with
// four blanks between the letters, and the clear buttons' #1169 is byte 0xB4, the multiplication
// sign of their symbol font (descriptions hold Windows-1251 text, where that byte is "ґ", U+0491).
const char kMainFormText[] = {
#include "UMain.form.inc"
    0};

struct TMainDescription {
  TMainDescription() { orv::RegisterFormDescription("TFMain", kMainFormText); }
};
const TMainDescription kMainDescription;

AnsiString SpinText(TcxSpinEdit* edit) { return edit->GetText(); }

}  // namespace

// The grid reads every town of the table when it is bound, and again when the pick lists move
// the table to its first record; with a large table each read takes long and, made while the
// window is built, keeps the splash from the screen. The table's controls are therefore held
// while the window is built and its pick lists fill: the grid reads the table once, when they
// are let go, after the pick lists' copy of the table is gone and before the count is shown and
// the window comes on the screen.
TFMain::TFMain(TComponent* owner) : TForm(owner) {
  if (DM && DM->tblOrvane) {
    DM->tblOrvane->DisableControls();
    FTownTableHeld = true;
  }
}

void TFMain::BeforeDestruction() {
  ReleaseTownTable();
  inherited::BeforeDestruction();
}

void TFMain::ReleaseTownTable() {
  if (!FTownTableHeld) return;
  FTownTableHeld = false;
  if (DM && DM->tblOrvane) DM->tblOrvane->EnableControls();
}

void TFMain::FormCreate(TObject* sender) {
  cxSetResourceString(&scxGridNoDataInfoText, "Нет данных"_a);
  cxSetResourceString(&scxGridColumnsQuickCustomizationHint, "Управление видимостью столбцов"_a);
  // The menu's and the actions' pictures are drawn by the program.
  orv::AddProgramImages(ImageList1);
}

void TFMain::FormShow(TObject* sender) {
  try {
    ShowStartWindow();
  } catch (...) {
    // The window stays in use after the error is shown: its grid must follow the table again.
    ReleaseTownTable();
    throw;
  }
  try {
    FillPickLists();
  } catch (...) {
    CloseStartWindow();
    throw;
  }
  CloseStartWindow();
}

void TFMain::FillPickLists() {
  try {
    orv::FillTownPickLists(DM, *cxComboBox1->GetProperties()->GetItems(), *cxComboBox2->GetProperties()->GetItems());
  } catch (...) {
    ReleaseTownTable();
    throw;
  }
  ReleaseTownTable();
  grdOrvane->SizeChanged();
  cxLabel5->SetCaption("В"_a);
  cxRadioButton1->SetChecked(true);
  cxLabel6->SetCaption("С"_a);
  cxRadioButton1Click(cxRadioButton1);
  cxProgressBar->SetVisible(false);
  ShowFoundCount();
}

Integer TFMain::FoundCount() { return grdOrvaneDBTableView1->GetDataController()->GetRecordCount(); }

void TFMain::ShowFoundCount() {
  const Integer n = FoundCount();
  dxStatusBar->GetPanels()->GetItem(0)->SetText(orv::FoundCountText(n));
  aWriteToFile->SetEnabled(n != 0);
  aCopyToClipboard->SetEnabled(n != 0);
}

void TFMain::FormResize(TObject* sender) {
  cxGroupBox6->SetLeft(GetWidth() - 324);
  dxStatusBar->GetPanels()->GetItem(0)->SetWidth(GetWidth() - 161);
}

void TFMain::cxLabel5Click(TObject* sender) {
  const orv::TSignToggle toggle = orv::ToggleLongitudeSign(cxLabel5->GetCaption());
  cxLabel5->SetCaption(toggle.Caption);
  cxLabel5->GetStyle()->SetTextColor(toggle.TextColor);
}

void TFMain::cxLabel6Click(TObject* sender) {
  const orv::TSignToggle toggle = orv::ToggleLatitudeSign(cxLabel6->GetCaption());
  cxLabel6->SetCaption(toggle.Caption);
  cxLabel6->GetStyle()->SetTextColor(toggle.TextColor);
}

namespace {

void KeepToleranceAtLeastOne(TcxSpinEdit* edit) {
  if (edit->GetText().empty()) return;
  const Variant value = edit->GetValue();
  if (value.AsDouble() < 1) edit->SetValue(Variant(1));
}

}  // namespace

void TFMain::cxSpinEdit1PropertiesChange(TObject* sender) { KeepToleranceAtLeastOne(cxSpinEdit1); }

void TFMain::cxSpinEdit2PropertiesChange(TObject* sender) { KeepToleranceAtLeastOne(cxSpinEdit2); }

void TFMain::cxButton3Click(TObject* sender) { cxComboBox1->SetText(AnsiString()); }

void TFMain::cxButton4Click(TObject* sender) { cxComboBox2->SetText(AnsiString()); }

void TFMain::cxRadioButton1Click(TObject* sender) {
  const bool geographic = cxRadioButton1->GetChecked();
  cxLabel5->SetVisible(geographic);
  cxLabel6->SetVisible(geographic);
}

void TFMain::RunSearch(const std::function<std::vector<AnsiString>()>& build) {
  grdOrvane->BeginUpdate();
  try {
    orv::ApplyTownFilter(DM->tblOrvane, build);
  } catch (...) {
    // The table now shows every town: the grid repaints and the count says what it shows
    // before the program's error box reports the failure.
    grdOrvane->EndUpdate();
    ShowFoundCount();
    throw;
  }
  grdOrvane->EndUpdate();
  ShowFoundCount();
}

void TFMain::cxButton1Click(TObject* sender) {
  if (cxCalcEdit1->GetText().empty()) cxCalcEdit1->SetValue(0);
  if (cxCalcEdit2->GetText().empty()) cxCalcEdit2->SetValue(0);
  if (SpinText(cxSpinEdit1).empty()) cxSpinEdit1->SetValue(Variant(1));
  if (SpinText(cxSpinEdit2).empty()) cxSpinEdit2->SetValue(Variant(1));
  orv::TCoordinateSearch search;
  search.Geographic = cxRadioButton1->GetChecked();
  if (search.Geographic) {
    // Directions come from the signs, not from signed values.
    if (cxCalcEdit1->GetValue() < 0) cxCalcEdit1->SetValue(0);
    if (cxCalcEdit2->GetValue() < 0) cxCalcEdit2->SetValue(0);
  }
  search.Longitude = cxCalcEdit1->GetText();
  search.Latitude = cxCalcEdit2->GetText();
  search.LongitudeTolerance = SpinText(cxSpinEdit1);
  search.LatitudeTolerance = SpinText(cxSpinEdit2);
  search.LongitudeSign = cxLabel5->GetCaption();
  search.LatitudeSign = cxLabel6->GetCaption();
  // A text that is no whole number raises once the table has let go of the previous filter.
  RunSearch([&search] { return orv::CoordinateFilterPieces(search); });
}

void TFMain::cxButton2Click(TObject* sender) {
  if (cxComboBox1->GetText().empty()) cxComboBox1->SetItemIndex(0);
  if (cxComboBox2->GetText().empty()) cxComboBox2->SetItemIndex(0);
  // The lists find an entry for a typed text without regard to case and keep the case it was
  // typed in; the search is for the entry so selected, in the case the table holds it: a whole
  // name as the entry spells it, and a text that the entry begins (a completion cut back) as the
  // entry spells its beginning. A text that is an entry as it stands (names that differ in case
  // only are entries of their own), or that the selected entry does not begin, is searched for
  // as it stands.
  auto entryText = [](TcxComboBox* list) {
    const AnsiString text = list->GetText();
    const Integer index = list->GetItemIndex();
    TStrings* items = list->GetProperties()->GetItems();
    if (index <= 0 || index >= items->GetCount()) return text;
    const AnsiString entry = items->Get(index);
    if (text.size() > entry.size()) return text;
    const AnsiString spelled = entry.substr(0, text.size());
    if (spelled == text || !AnsiSameText(spelled, text)) return text;
    for (Integer i = 1; i < items->GetCount(); ++i)
      if (items->Get(i) == text) return text;
    return spelled;
  };
  const std::vector<AnsiString> pieces = orv::NameFilterPieces(
      cxComboBox1->GetItemIndex(), entryText(cxComboBox1), cxComboBox2->GetItemIndex(), entryText(cxComboBox2));
  RunSearch([&pieces] { return pieces; });
}

void TFMain::SetSearchEnabled(bool enabled) {
  grdOrvane->SetEnabled(enabled);
  aWriteToFile->SetEnabled(enabled);
  aCopyToClipboard->SetEnabled(enabled);
  cxButton1->SetEnabled(enabled);
  cxButton2->SetEnabled(enabled);
}

void TFMain::aWriteToFileExecute(TObject* sender) {
  TDsDbfTable* table = DM->tblOrvane;
  Integer saved = -1;
  saved = table->FieldByName("ID")->GetAsInteger();
  // While the towns are written the grid follows the table's record once per frame of the
  // screen, not for every town: it is held between frames.
  bool gridHeld = false;
  auto releaseGrid = [&] {
    if (gridHeld) {
      gridHeld = false;
      grdOrvane->EndUpdate();
    }
  };
  auto cleanUp = [&] {
    releaseGrid();
    orv::ReopenTownTable(table, saved);
    cxProgressBar->SetVisible(false);
    SetSearchEnabled(true);
    ShowFoundCount();
  };
  try {
    if (SaveDialog->Execute()) {
      const AnsiString fileName = SaveDialog->GetFileName();
      dxStatusBar->GetPanels()->GetItem(0)->SetText(orv::ExportingText(fileName));
      cxProgressBar->SetPosition(0);
      cxProgressBar->SetVisible(true);
      SetSearchEnabled(false);
      // The bar stands at the share of the towns written, unrounded, so it moves by every pixel
      // and ends full; the screen shows it once per frame. The count is the controller's as it
      // stands at each step.
      auto progress = [&](Integer index) {
        if (orv::FrameDue()) releaseGrid();
        Application->ProcessMessages();
        if (!gridHeld) {
          gridHeld = true;
          grdOrvane->BeginUpdate();
        }
        const Integer n = FoundCount();
        cxProgressBar->SetPosition(Double(index) * 100 / (n > 0 ? n : 1));
      };
      orv::WriteTownExport(table, fileName, orv::TExportProgressEvent::Callable(progress));
    }
  } catch (const EFileStreamError&) {
    cleanUp();
    orv::ShowExportFileError();
    return;
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
}

void TFMain::aCopyToClipboardExecute(TObject* sender) { grdOrvaneDBTableView1->CopyToClipboard(true); }

void TFMain::ApplicationEventsException(TObject* sender, Exception& e) {
  Application->MessageBox("Ошибка при работе программы"_a, "Ошибка"_a, MB_ICONERROR);
}

void TFMain::dxBarButton4Click(TObject* sender) { Close(); }

void TFMain::dxBarButton1Click(TObject* sender) { frmMsgF1DE->ShowModal(); }

ORV_PUBLISH(TFMain) {
  using T = TFMain;
  p.Method("FormCreate", &T::FormCreate);
  p.Method("FormShow", &T::FormShow);
  p.Method("FormResize", &T::FormResize);
  p.Method("cxLabel5Click", &T::cxLabel5Click);
  p.Method("cxLabel6Click", &T::cxLabel6Click);
  p.Method("cxSpinEdit1PropertiesChange", &T::cxSpinEdit1PropertiesChange);
  p.Method("cxSpinEdit2PropertiesChange", &T::cxSpinEdit2PropertiesChange);
  p.Method("cxButton3Click", &T::cxButton3Click);
  p.Method("cxButton4Click", &T::cxButton4Click);
  p.Method("cxRadioButton1Click", &T::cxRadioButton1Click);
  p.Method("cxButton1Click", &T::cxButton1Click);
  p.Method("cxButton2Click", &T::cxButton2Click);
  p.Method("aWriteToFileExecute", &T::aWriteToFileExecute);
  p.Method("aCopyToClipboardExecute", &T::aCopyToClipboardExecute);
  p.Method("ApplicationEventsException", &T::ApplicationEventsException);
  p.Method("dxBarButton4Click", &T::dxBarButton4Click);
  p.Method("dxBarButton1Click", &T::dxBarButton1Click);
#define ORV_FIELD(name) p.Field(#name, &T::name)
  ORV_FIELD(cxTabControl1);
  ORV_FIELD(cxGroupBox1);
  ORV_FIELD(cxGroupBox3);
  ORV_FIELD(cxRadioButton1);
  ORV_FIELD(cxRadioButton2);
  ORV_FIELD(cxLabel3);
  ORV_FIELD(cxLabel4);
  ORV_FIELD(cxCalcEdit1);
  ORV_FIELD(cxCalcEdit2);
  ORV_FIELD(cxLabel5);
  ORV_FIELD(cxLabel6);
  ORV_FIELD(cxLabel7);
  ORV_FIELD(cxLabel8);
  ORV_FIELD(cxSpinEdit1);
  ORV_FIELD(cxSpinEdit2);
  ORV_FIELD(cxLabel1);
  ORV_FIELD(cxLabel2);
  ORV_FIELD(cxButton1);
  ORV_FIELD(cxGroupBox4);
  ORV_FIELD(cxLabel9);
  ORV_FIELD(cxLabel10);
  ORV_FIELD(cxComboBox1);
  ORV_FIELD(cxComboBox2);
  ORV_FIELD(cxGroupBox5);
  ORV_FIELD(cxButton3);
  ORV_FIELD(cxButton4);
  ORV_FIELD(cxButton2);
  ORV_FIELD(grdOrvane);
  ORV_FIELD(grdOrvaneDBTableView1);
  ORV_FIELD(grdOrvaneDBTableView1COUNTRY);
  ORV_FIELD(grdOrvaneDBTableView1CITY);
  ORV_FIELD(grdOrvaneDBTableView1G_DOLG);
  ORV_FIELD(grdOrvaneDBTableView1G_SHIR);
  ORV_FIELD(grdOrvaneDBTableView1E_DOLG);
  ORV_FIELD(grdOrvaneDBTableView1E_SHIR);
  ORV_FIELD(grdOrvaneDBTableView1LON);
  ORV_FIELD(grdOrvaneDBTableView1LAT);
  ORV_FIELD(grdOrvaneDBTableView1ECLLON);
  ORV_FIELD(grdOrvaneDBTableView1ECLLAT);
  ORV_FIELD(grdOrvaneLevel1);
  ORV_FIELD(cxGroupBox2);
  ORV_FIELD(cxGroupBox6);
  ORV_FIELD(cxButton5);
  ORV_FIELD(cxButton6);
  ORV_FIELD(dxStatusBar);
  ORV_FIELD(dxStatusBarContainer1);
  ORV_FIELD(cxProgressBar);
  ORV_FIELD(dsOrvane);
  ORV_FIELD(ActionList);
  ORV_FIELD(aWriteToFile);
  ORV_FIELD(aCopyToClipboard);
  ORV_FIELD(SaveDialog);
  ORV_FIELD(ApplicationEvents);
  ORV_FIELD(cxStyleRepository1);
  ORV_FIELD(cxStyle1);
  ORV_FIELD(cxStyle2);
  ORV_FIELD(cxStyle3);
  ORV_FIELD(cxStyle4);
  ORV_FIELD(ImageList1);
  ORV_FIELD(dxBarManager1);
  ORV_FIELD(dxBarSubItem1);
  ORV_FIELD(dxBarSubItem2);
  ORV_FIELD(dxBarSubItem3);
  ORV_FIELD(dxBarButton1);
  ORV_FIELD(dxBarButton2);
  ORV_FIELD(dxBarButton3);
  ORV_FIELD(dxBarButton4);
#undef ORV_FIELD
}
