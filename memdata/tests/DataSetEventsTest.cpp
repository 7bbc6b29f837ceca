// The dataset events and the memory dataset's capacity as form descriptions set them: on the
// table component and on the memory dataset, read from a description, written back, and fired
// by the dataset's own operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbf/DsDatabase.h"
#include "dbf/DsDbfTable.h"
#include "memdata/RxMemDS.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/AnsiString.h"

namespace dataset_events_test {

// A module whose handlers note which event reached them.
class TEventsModule : public TComponent {
  ORV_CLASS(TEventsModule, TComponent)
 public:
  explicit TEventsModule(TComponent* owner) : TComponent(owner) {}
  // Its datasets are written as its children, as a data module's are.
  void GetChildren(TGetChildProc proc, TComponent* root) override {
    for (Integer i = 0; i < GetComponentCount(); ++i) proc(GetComponent(i));
  }

  std::vector<std::string> Heard;
  TDataAction ErrorAction = daFail;
  Integer Errors = 0;

  void DataSetBeforeInsert(TDataSet*) { Heard.push_back("BeforeInsert"); }
  void DataSetAfterInsert(TDataSet*) { Heard.push_back("AfterInsert"); }
  void DataSetBeforeEdit(TDataSet*) { Heard.push_back("BeforeEdit"); }
  void DataSetAfterEdit(TDataSet*) { Heard.push_back("AfterEdit"); }
  void DataSetBeforePost(TDataSet*) { Heard.push_back("BeforePost"); }
  void DataSetAfterPost(TDataSet*) { Heard.push_back("AfterPost"); }
  void DataSetBeforeCancel(TDataSet*) { Heard.push_back("BeforeCancel"); }
  void DataSetAfterCancel(TDataSet*) { Heard.push_back("AfterCancel"); }
  void DataSetBeforeDelete(TDataSet*) { Heard.push_back("BeforeDelete"); }
  void DataSetAfterDelete(TDataSet*) { Heard.push_back("AfterDelete"); }
  void DataSetBeforeRefresh(TDataSet*) { Heard.push_back("BeforeRefresh"); }
  void DataSetAfterRefresh(TDataSet*) { Heard.push_back("AfterRefresh"); }
  // A refused post: the name is filled in and the post tried again, when the action says so.
  void DataSetPostError(TDataSet* dataSet, EDatabaseError&, TDataAction& action) {
    Heard.push_back("OnPostError");
    ++Errors;
    action = ErrorAction;
    if (action == daRetry) dataSet->FieldByName("NAME")->SetAsString("Омск"_a);
  }
  void DataSetDeleteError(TDataSet*, EDatabaseError&, TDataAction& action) {
    Heard.push_back("OnDeleteError");
    action = ErrorAction;
  }
  void DataSetEditError(TDataSet*, EDatabaseError&, TDataAction& action) {
    Heard.push_back("OnEditError");
    action = ErrorAction;
  }
};

ORV_PUBLISH(TEventsModule) {
  using T = TEventsModule;
  p.Method("DataSetBeforeInsert", &T::DataSetBeforeInsert);
  p.Method("DataSetAfterInsert", &T::DataSetAfterInsert);
  p.Method("DataSetBeforeEdit", &T::DataSetBeforeEdit);
  p.Method("DataSetAfterEdit", &T::DataSetAfterEdit);
  p.Method("DataSetBeforePost", &T::DataSetBeforePost);
  p.Method("DataSetAfterPost", &T::DataSetAfterPost);
  p.Method("DataSetBeforeCancel", &T::DataSetBeforeCancel);
  p.Method("DataSetAfterCancel", &T::DataSetAfterCancel);
  p.Method("DataSetBeforeDelete", &T::DataSetBeforeDelete);
  p.Method("DataSetAfterDelete", &T::DataSetAfterDelete);
  p.Method("DataSetBeforeRefresh", &T::DataSetBeforeRefresh);
  p.Method("DataSetAfterRefresh", &T::DataSetAfterRefresh);
  p.Method("DataSetDeleteError", &T::DataSetDeleteError);
  p.Method("DataSetEditError", &T::DataSetEditError);
  p.Method("DataSetPostError", &T::DataSetPostError);
}

// Every event a dataset publishes beyond opening, closing and scrolling, in the order the writer
// puts them.
const char* const kEventLines =
    "    BeforeInsert = DataSetBeforeInsert\n"
    "    AfterInsert = DataSetAfterInsert\n"
    "    BeforeEdit = DataSetBeforeEdit\n"
    "    AfterEdit = DataSetAfterEdit\n"
    "    BeforePost = DataSetBeforePost\n"
    "    AfterPost = DataSetAfterPost\n"
    "    BeforeCancel = DataSetBeforeCancel\n"
    "    AfterCancel = DataSetAfterCancel\n"
    "    BeforeDelete = DataSetBeforeDelete\n"
    "    AfterDelete = DataSetAfterDelete\n"
    "    BeforeRefresh = DataSetBeforeRefresh\n"
    "    AfterRefresh = DataSetAfterRefresh\n"
    "    OnDeleteError = DataSetDeleteError\n"
    "    OnEditError = DataSetEditError\n"
    "    OnPostError = DataSetPostError\n";

std::string ModuleText() {
  return std::string("object Module: TEventsModule\n"
                     "  object Table: TDsDbfTable\n") +
         kEventLines +
         "    TableName = 'TOWNS.DBF'\n"
         "  end\n"
         "  object Memory: TRxMemoryData\n"
         "    Capacity = 64\n" +
         kEventLines +
         "  end\n"
         "end\n";
}

struct TModule {
  std::unique_ptr<TEventsModule, orv::FreeDeleter> Root{new TEventsModule(nullptr)};
  TModule() {
    Root->SetName("Module");
    orv::ReadComponentFromText(Root.get(), ModuleText());
  }
  TDsDbfTable* Table() const { return dynamic_cast<TDsDbfTable*>(Root->FindComponent("Table")); }
  TRxMemoryData* Memory() const { return dynamic_cast<TRxMemoryData*>(Root->FindComponent("Memory")); }
};

// The memory dataset of the description opened with a required NAME.
void OpenWithRequiredName(TRxMemoryData* memory) {
  memory->GetFieldDefs().Add("ID", ftInteger);
  memory->GetFieldDefs().Add("NAME", ftString, 20);
  memory->Open();
  memory->FieldByName("NAME")->SetRequired(true);
}

}  // namespace dataset_events_test

using namespace dataset_events_test;

TEST(DataSetEvents, ADescriptionSettingEveryEventOnBothDatasetsIsReadAndWrittenBack) {
  TModule module;
  ASSERT_NE(module.Table(), nullptr);
  ASSERT_NE(module.Memory(), nullptr);
  for (TDataSet* dataSet : std::vector<TDataSet*>{module.Table(), module.Memory()}) {
    SCOPED_TRACE(dataSet->GetName());
    TEventsModule* root = module.Root.get();
    EXPECT_EQ(dataSet->GetBeforePost(), TDataSetNotifyEvent(root, &TEventsModule::DataSetBeforePost));
    EXPECT_EQ(dataSet->GetAfterRefresh(), TDataSetNotifyEvent(root, &TEventsModule::DataSetAfterRefresh));
    EXPECT_EQ(dataSet->GetOnPostError(), TDataSetErrorEvent(root, &TEventsModule::DataSetPostError));
    EXPECT_EQ(dataSet->GetOnDeleteError(), TDataSetErrorEvent(root, &TEventsModule::DataSetDeleteError));
    EXPECT_EQ(dataSet->GetOnEditError(), TDataSetErrorEvent(root, &TEventsModule::DataSetEditError));
  }
  EXPECT_GE(module.Memory()->GetCapacity(), 64);
  EXPECT_EQ(orv::WriteComponentToText(module.Root.get()), ModuleText());
}

TEST(DataSetEvents, TheMemoryDatasetsOperationsFireTheDescribedEventsInOrder) {
  TModule module;
  TRxMemoryData* memory = module.Memory();
  OpenWithRequiredName(memory);
  std::vector<std::string>& heard = module.Root->Heard;
  memory->Append();
  memory->FieldByName("NAME")->SetAsString("Тверь"_a);
  memory->Post();
  memory->Edit();
  memory->Cancel();
  memory->Refresh();
  memory->Delete();
  const std::vector<std::string> expected = {"BeforeInsert", "AfterInsert",  "BeforePost",    "AfterPost",
                                             "BeforeEdit",   "AfterEdit",    "BeforeCancel",  "AfterCancel",
                                             "BeforeRefresh", "AfterRefresh", "BeforeDelete", "AfterDelete"};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(memory->GetRecordCount(), 0);
}

// A refresh asked for while a record is edited: BeforeRefresh is told first, then the edit is
// posted, then AfterRefresh.
TEST(DataSetEvents, ARefreshDuringAnEditTellsBeforeRefreshBeforeItPosts) {
  TModule module;
  TRxMemoryData* memory = module.Memory();
  OpenWithRequiredName(memory);
  memory->Append();
  memory->FieldByName("NAME")->SetAsString("Тверь"_a);
  memory->Post();
  std::vector<std::string>& heard = module.Root->Heard;
  heard.clear();
  memory->Edit();
  memory->FieldByName("NAME")->SetAsString("Омск"_a);
  memory->Refresh();
  const std::vector<std::string> expected = {"BeforeEdit", "AfterEdit", "BeforeRefresh", "BeforePost", "AfterPost",
                                             "AfterRefresh"};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(memory->FieldByName("NAME")->GetAsString(), "Омск"_a);
}

// The answer of the post-error handler decides: raise the error, end quietly, or try again.
TEST(DataSetEvents, APostTheDatasetRefusesAsksTheDescribedHandlerWhatToDo) {
  struct TCase {
    TDataAction Action;
    bool RaisesDatabaseError, RaisesAbort, Posted;
  };
  const TCase cases[] = {
      {daFail, true, false, false},
      {daAbort, false, true, false},
      {daRetry, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Action));
    TModule module;
    TRxMemoryData* memory = module.Memory();
    OpenWithRequiredName(memory);
    module.Root->ErrorAction = c.Action;
    memory->Append();
    memory->FieldByName("ID")->SetAsInteger(15);
    bool databaseError = false, abort = false;
    try {
      memory->Post();
    } catch (const EAbort&) {
      abort = true;
    } catch (const EDatabaseError&) {
      databaseError = true;
    }
    EXPECT_EQ(databaseError, c.RaisesDatabaseError);
    EXPECT_EQ(abort, c.RaisesAbort);
    EXPECT_EQ(module.Root->Errors, 1) << "the handler is asked once; a retry that succeeds asks no more";
    EXPECT_EQ(memory->GetState(), c.Posted ? dsBrowse : dsInsert);
    EXPECT_EQ(memory->GetRecordCount(), c.Posted ? 1 : 0);
    if (c.Posted) {
      EXPECT_EQ(memory->FieldByName("NAME")->GetAsString(), "Омск"_a);
    }
  }
}

// A description written for datasets with object fields may switch their object view on: the
// memory dataset keeps the setting and writes it back (it has no object fields to show). With
// every name the dataset publishes set, the description is written back in the dataset's order:
// Capacity, Active, AutoCalcFields, Filtered, FieldDefs, ObjectView, then the events.
TEST(DataSetEvents, ADescriptionSettingTheMemoryDatasetsObjectViewIsReadAndWrittenBack) {
  const std::string text =
      "object Module: TEventsModule\n"
      "  object Memory: TRxMemoryData\n"
      "    Capacity = 8\n"
      "    Active = True\n"
      "    AutoCalcFields = False\n"
      "    Filtered = True\n"
      "    FieldDefs = <\n"
      "      item\n"
      "        Name = 'ID'\n"
      "        DataType = ftInteger\n"
      "      end>\n"
      "    ObjectView = True\n"
      "    BeforeInsert = DataSetBeforeInsert\n"
      "    AfterInsert = DataSetAfterInsert\n"
      "    BeforePost = DataSetBeforePost\n"
      "    OnPostError = DataSetPostError\n"
      "  end\n"
      "  object Plain: TRxMemoryData\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TEventsModule, orv::FreeDeleter> root{new TEventsModule(nullptr)};
  root->SetName("Module");
  orv::ReadComponentFromText(root.get(), text);
  auto* memory = dynamic_cast<TRxMemoryData*>(root->FindComponent("Memory"));
  auto* plain = dynamic_cast<TRxMemoryData*>(root->FindComponent("Plain"));
  ASSERT_NE(memory, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(orv::WriteComponentToText(root.get()), text);
  // The setting changes nothing of how records are kept.
  ASSERT_TRUE(memory->GetActive());
  memory->Append();
  memory->FieldByName("ID")->SetAsInteger(7);
  memory->Post();
  EXPECT_EQ(memory->FieldByName("ID")->GetAsInteger(), 7);
  EXPECT_EQ(root->Heard, (std::vector<std::string>{"BeforeInsert", "AfterInsert", "BeforePost"}));
}

// The memory dataset filters through its OnFilterRecord handler alone: a description that gives
// it a filter text or filter options is refused by name, as for any name the dataset does not
// have, instead of being read and then never applied.
TEST(DataSetEvents, ADescriptionGivingTheMemoryDatasetAFilterTextOrFilterOptionsIsRefused) {
  for (const std::string property : {"Filter = 'ID > 1'", "FilterOptions = [foCaseInsensitive]"}) {
    const std::string text =
        "object Module: TEventsModule\n"
        "  object Memory: TRxMemoryData\n"
        "    " + property + "\n"
        "    Filtered = True\n"
        "  end\n"
        "end\n";
    std::unique_ptr<TEventsModule, orv::FreeDeleter> root{new TEventsModule(nullptr)};
    root->SetName("Module");
    const std::string name = property.substr(0, property.find(' '));
    try {
      orv::ReadComponentFromText(root.get(), text);
      ADD_FAILURE() << name << " was read";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.GetMessage().c_str()).find("Property " + name + " does not exist"), std::string::npos)
          << e.GetMessage().c_str();
    }
  }
  // Filtered, which the handler serves, is read and written back.
  const std::string text =
      "object Module: TEventsModule\n"
      "  object Memory: TRxMemoryData\n"
      "    Filtered = True\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TEventsModule, orv::FreeDeleter> root{new TEventsModule(nullptr)};
  root->SetName("Module");
  orv::ReadComponentFromText(root.get(), text);
  EXPECT_TRUE(dynamic_cast<TRxMemoryData*>(root->FindComponent("Memory"))->GetFiltered());
  EXPECT_EQ(orv::WriteComponentToText(root.get()), text);
}

// The record list's capacity that a description sets is the dataset's own: opening the dataset
// (as a description with Active = True does once it is read) and closing it again empty the list
// but keep its room, and the description is written back as it was read.
TEST(DataSetEvents, ADescribedCapacityOutlivesOpeningAndClosingAndIsWrittenBack) {
  const std::string text =
      "object Module: TEventsModule\n"
      "  object Memory: TRxMemoryData\n"
      "    Capacity = 64\n"
      "    Active = True\n"
      "    FieldDefs = <\n"
      "      item\n"
      "        Name = 'ID'\n"
      "        DataType = ftInteger\n"
      "      end>\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TEventsModule, orv::FreeDeleter> root{new TEventsModule(nullptr)};
  root->SetName("Module");
  orv::ReadComponentFromText(root.get(), text);
  auto* memory = dynamic_cast<TRxMemoryData*>(root->FindComponent("Memory"));
  ASSERT_NE(memory, nullptr);
  ASSERT_TRUE(memory->GetActive());
  EXPECT_EQ(memory->GetCapacity(), 64);
  EXPECT_EQ(orv::WriteComponentToText(root.get()), text);
  memory->Append();
  memory->FieldByName("ID")->SetAsInteger(1);
  memory->Post();
  memory->Close();
  EXPECT_EQ(memory->GetCapacity(), 64);
  memory->Open();
  EXPECT_EQ(memory->GetCapacity(), 64);
  EXPECT_EQ(memory->GetRecordCount(), 0);
}
