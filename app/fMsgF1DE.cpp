/*
 * Registers the about box's form text during static initialization, before main can create the
 * form, and draws the pictures once its components exist. The publish table at the end ties names
 * to the members that the form text fills and calls.
 */
#include "app/fMsgF1DE.h"

#include "app/AppImages.h"
#include "components/editors/cxButtons.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

TfrmMsgF1DE* frmMsgF1DE = nullptr;

namespace {

// The about box as the form designer left it: fMsgF1DE.form beside this unit, embedded by the build.
const char kAboutFormText[] = {
#include "fMsgF1DE.form.inc"
    0};

struct TAboutDescription {
  TAboutDescription() { orv::RegisterFormDescription("TfrmMsgF1DE", kAboutFormText); }
};
const TAboutDescription kAboutDescription;

}  // namespace

void TfrmMsgF1DE::AfterConstruction() {
  TForm::AfterConstruction();
  // The base call has to come first, since it sets ImageList and Image1; if either is still null,
  // nothing is drawn and the flag stays false. Once true, it keeps a repeated call from adding the
  // pictures twice.
  if (FPicturesDrawn || !ImageList || !Image1) return;
  FPicturesDrawn = true;
  orv::AddProgramImages(ImageList);
  TBitmap picture;
  orv::DrawProgramPicture(&picture);
  Image1->GetPicture()->SetBitmap(&picture);
}

void TfrmMsgF1DE::FormClose(TObject* sender, TCloseAction& action) { action = caHide; }

// Goes through the global rather than this, so frmMsgF1DE must be set by then.
void TfrmMsgF1DE::btnOKClick(TObject* sender) { frmMsgF1DE->Close(); }

ORV_PUBLISH(TfrmMsgF1DE) {
  using T = TfrmMsgF1DE;
  p.Method("FormClose", &T::FormClose);
  p.Method("btnOKClick", &T::btnOKClick);
  p.Field("cxPageControl1", &T::cxPageControl1);
  p.Field("cxTabSheet1", &T::cxTabSheet1);
  p.Field("LbUnit1", &T::LbUnit1);
  p.Field("LbUnit3", &T::LbUnit3);
  p.Field("Image1", &T::Image1);
  p.Field("Label2", &T::Label2);
  p.Field("LbUnit4", &T::LbUnit4);
  p.Field("Label1", &T::Label1);
  p.Field("LbUnit11", &T::LbUnit11);
  p.Field("LbUnit10", &T::LbUnit10);
  p.Field("btnOK", &T::btnOK);
  p.Field("ImageList", &T::ImageList);
}
