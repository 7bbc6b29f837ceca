// The program loads a stored toolbar layout (from an ini file or the settings tree) after the user
// changed the toolbars, and a handler of the program run meanwhile (a toolbar hidden and shown
// again, docked again, a link taken away or read) frees the bar manager, the form holding it, the
// toolbar being read or a toolbar read after it: that goes, what lives reads its own stored place,
// and the program goes on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"

namespace {

enum class TLayoutStore { IniFile, SettingsTree };

class BarLoadLifetimeTest : public BarFormTest {
 protected:
  BarLoadLifetimeTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    char pattern[] = "/tmp/orv-bar-load-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    BarFormTest::TearDown();
    if (!Folder.empty()) std::system(("rm -rf '" + Folder + "'").c_str());
    Folder.clear();
  }

  // The form read from its description and shown.
  void ShowLoadForm() {
    Manager->Free();
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kTwoDesignedToolbarsForm);
    Standard = Manager->GetBarByCaption("Standard");
    Tools = Manager->GetBarByCaption("Tools");
    Run();
  }

  // The program's save and load of the layout, in a child copy of the process (the settings tree
  // lives in the configuration folder the environment names).
  void Save(TLayoutStore store) {
    if (store == TLayoutStore::IniFile) return Manager->SaveToIniFile((Folder + "/layout.ini").c_str());
    setenv("XDG_CONFIG_HOME", (Folder + "/config").c_str(), 1);
    Manager->SaveToRegistry("Software\\Firm\\Load");
  }
  Boolean Load(TdxBarManager* manager, TLayoutStore store) {
    if (store == TLayoutStore::IniFile) return manager->LoadFromIniFile((Folder + "/layout.ini").c_str());
    return manager->LoadFromRegistry("Software\\Firm\\Load");
  }

  // The user's changes to the stored layout: "Standard" floated without its "Open" button,
  // "Tools" hidden.
  void ChangeTheToolbars() {
    Standard->GetLinks()->GetItem(1)->Free();
    Standard->SetDockingStyle(dsNone);
    Tools->SetVisible(false);
    Run();
  }

  std::string Folder;
  TdxBar* Standard = nullptr;
  TdxBar* Tools = nullptr;
};

}  // namespace

// The handlers a load runs for "Standard", the first toolbar read: its links taken away and read,
// the toolbar hidden and shown again as its place is read, and docked again. Each frees the
// manager, the form, "Standard" or "Tools" the first time it runs; a toolbar left reads its own
// stored place, and no toolbar is made for the one freed. Each case runs in a copy of the test
// process with a deadline, so that a crash or a hang fails it by name.
TEST_F(BarLoadLifetimeTest, LoadingALayoutSurvivesAHandlerThatFreesTheManagerTheFormOrAToolbar) {
  enum class THandler { OnItemLinkDelete, OnItemLinkAdd, OnBarVisibleChange, OnBarDockingStyleChange };
  const struct {
    const char* Name;
    THandler Handler;
  } handlers[] = {{"OnItemLinkDelete", THandler::OnItemLinkDelete},
                  {"OnItemLinkAdd", THandler::OnItemLinkAdd},
                  {"OnBarVisibleChange", THandler::OnBarVisibleChange},
                  {"OnBarDockingStyleChange", THandler::OnBarDockingStyleChange}};
  const struct {
    const char* Name;
    TBarFrees Frees;
    Boolean Later;  // "Tools" rather than "Standard"
  } frees[] = {{"the manager", TBarFrees::Manager, false},
               {"the form", TBarFrees::Form, false},
               {"the toolbar read", TBarFrees::Toolbar, false},
               {"a later toolbar", TBarFrees::Toolbar, true}};
  const struct {
    const char* Name;
    TLayoutStore Store;
  } stores[] = {{"an ini file", TLayoutStore::IniFile}, {"the settings tree", TLayoutStore::SettingsTree}};
  for (const auto& s : stores)
    for (const auto& h : handlers)
      for (const auto& f : frees) {
        SCOPED_TRACE(std::string("from ") + s.Name + ", " + h.Name + " frees " + f.Name);
        TearDown();
        SetUp();
        ShowLoadForm();
        const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
          Save(s.Store);
          ChangeTheToolbars();
          TdxBarManager* manager = Manager;
          TForm* form = Form.get();
          TdxBar* freed = f.Later ? Tools : Standard;
          TdxBar* left = f.Later ? Standard : Tools;
          orv::TObjectLinkGuard managerAlive(manager), freedAlive(freed), leftAlive(left);
          TBarFreeOnce freeIt(f.Frees, manager, Form, freed);
          const auto onBar = [&](TdxBarManager*, TdxBar* bar) {
            if (bar == Standard) freeIt();
          };
          const auto onLink = [&](TdxBarManager*, TdxBarItemLink*) { freeIt(); };
          switch (h.Handler) {
            case THandler::OnItemLinkDelete: manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink)); break;
            case THandler::OnItemLinkAdd: manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onLink)); break;
            case THandler::OnBarVisibleChange:
              manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onBar));
              break;
            case THandler::OnBarDockingStyleChange:
              manager->SetOnBarDockingStyleChange(TdxBarEvent::Callable(onBar));
              break;
          }
          Load(manager, s.Store);
          if (!freeIt.Done) ::_exit(3);
          if (freedAlive.Alive()) ::_exit(4);
          if (managerAlive.Alive() != (f.Frees == TBarFrees::Toolbar)) ::_exit(5);
          if (managerAlive.Alive()) {
            // The toolbar left is the only one, back at its stored place.
            if (manager->GetBarCount() != 1 || manager->GetBar(0) != left) ::_exit(6);
            if (!left->GetVisible()) ::_exit(7);
            if (left->GetDockingStyle() != (f.Later ? dsTop : dsBottom)) ::_exit(8);
            if (left->GetLinks()->GetCount() != (f.Later ? 3 : 1)) ::_exit(9);
          }
          Run();
          if (f.Frees == TBarFrees::Manager) {
            form->Free();
            Form.release();
          }
          Run();
        });
        EXPECT_EQ(end, orv::test::TRunEnd::Returned);
      }
}

// A toolbar keeps the link of a button the stored layout did not know; the program's
// OnItemLinkDelete, run for a stored link the load takes away, frees that button (and so the
// link kept). The load goes on with the links that live.
TEST_F(BarLoadLifetimeTest, LoadingALayoutSurvivesALinkDeleteHandlerThatFreesAKeptLinksButton) {
  ShowLoadForm();
  const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
    Save(TLayoutStore::IniFile);
    TdxBarButton* newer = NewTestButton(Manager, Form.get(), "&Print", TNotifyEvent());
    newer->SetName("bPrint");
    Standard->GetLinks()->AddItem(newer);
    Run();
    orv::TObjectLinkGuard newerAlive(newer);
    Boolean done = false;
    const auto onDelete = [&](TdxBarManager*, TdxBarItemLink* link) {
      if (done || link->GetItem() == newer) return;
      done = true;
      newer->Free();
    };
    Manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onDelete));
    if (!Load(Manager, TLayoutStore::IniFile)) ::_exit(3);
    if (!done || newerAlive.Alive()) ::_exit(4);
    // The stored links, and nothing of the button freed.
    TdxBarItemLinks* links = Standard->GetLinks();
    if (links->GetCount() != 3) ::_exit(5);
    const char* const names[] = {"bNew", "bOpen", "sbFile"};
    for (Integer i = 0; i < 3; ++i)
      if (!links->GetItem(i)->GetItem() || links->GetItem(i)->GetItem()->GetName() != names[i]) ::_exit(6);
    Manager->SetOnItemLinkDelete({});
    Run();
  });
  EXPECT_EQ(end, orv::test::TRunEnd::Returned);
}

// The menus read their links after the toolbars: the program's OnItemLinkDelete, run for a link
// the load takes from the "File" menu, frees the manager, the form or that menu.
TEST_F(BarLoadLifetimeTest, LoadingALayoutSurvivesAMenuLinkHandlerThatFreesTheManagerTheFormOrTheMenu) {
  const struct {
    const char* Name;
    TBarFrees Frees;
    Boolean Menu;
  } cases[] = {{"the manager", TBarFrees::Manager, false},
               {"the form", TBarFrees::Form, false},
               {"the menu", TBarFrees::Toolbar, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    ShowLoadForm();
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      Save(TLayoutStore::IniFile);
      ChangeTheToolbars();
      TdxBarManager* manager = Manager;
      TForm* form = Form.get();
      auto* file = static_cast<TdxBarSubItem*>(manager->GetItemByName("sbFile"));
      TdxBarItemLinks* fileLinks = file->GetItemLinks();
      orv::TObjectLinkGuard managerAlive(manager), fileAlive(file);
      TBarFreeOnce freeIt(c.Frees, manager, Form);
      const auto onLink = [&](TdxBarManager*, TdxBarItemLink* link) {
        if (link->GetCollection() != fileLinks) return;
        if (!c.Menu) return freeIt();
        if (!freeIt.Done) file->Free();
        freeIt.Done = true;
      };
      manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink));
      Load(manager, TLayoutStore::IniFile);
      if (!freeIt.Done) ::_exit(3);
      if (managerAlive.Alive() != c.Menu || fileAlive.Alive()) ::_exit(4);
      // The toolbars read their places before: "Standard" is back without the menu's button.
      if (c.Menu && (Standard->GetLinks()->GetCount() != 2 || Standard->GetDockingStyle() != dsTop)) ::_exit(5);
      Run();
      if (c.Frees == TBarFrees::Manager) {
        form->Free();
        Form.release();
      }
      Run();
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}
