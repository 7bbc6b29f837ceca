#include "dbf/DsDatabase.h"

#include "platform/dataset/DataSet.h"
#include "platform/forms/Published.h"

TDsDatabase::TDsDatabase(TComponent* owner) : TCustomConnection(owner) {}

// TCustomConnection::BeforeDestruction disconnected while the component was whole.
TDsDatabase::~TDsDatabase() = default;

void TDsDatabase::SetDatabaseName(const AnsiString& value) {
  if (value == FDatabaseName) return;
  FDatabaseName = value;
  if (FHandle) FHandle->SetDatabaseName(value);
}

// Only a connection that is made has anything to close: asking for none while a description
// is read would drop the Connected it set before (the connection is made once it is loaded).
void TDsDatabase::SetExclusive(bool value) {
  if (value == FExclusive) return;
  if (GetConnected()) SetConnected(false);
  FExclusive = value;
}

void TDsDatabase::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  if (GetConnected()) SetConnected(false);
  FReadOnly = value;
}

void TDsDatabase::DoConnect() {
  if (FHandle) return;
  if (FDatabaseName.empty()) DatabaseError(SDatabaseNameMissing, this);
  FHandle = std::make_unique<TDsDbHandle>(FDatabaseName);
}

void TDsDatabase::DoDisconnect() {
  if (!FHandle) return;
  // A dataset may leave the list while it closes (a handler of its close takes it off the
  // connection): the one after it then stands at its place and is closed next.
  for (Integer i = 0; i < GetDataSetCount();) {
    TDataSet* dataSet = GetDataSet(i);
    dataSet->Close();
    if (i < GetDataSetCount() && GetDataSet(i) == dataSet) ++i;
  }
  FHandle.reset();
}

// Published properties, read and written by form descriptions.
// The connection itself publishes nothing: the database publishes the connection's Connected and
// events beside its own names, and no login prompt (connecting to a folder asks for no login).
ORV_PUBLISH(TDsDatabase) {
  using T = TDsDatabase;
  p.Property("Connected", &T::GetConnected, &T::SetConnected).Default(false);
  p.Property("DatabaseName", &T::GetDatabaseName, &T::SetDatabaseName);
  p.Property("Exclusive", &T::GetExclusive, &T::SetExclusive).Default(false);
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
  p.Property("AfterConnect", &T::GetAfterConnect, &T::SetAfterConnect);
  p.Property("AfterDisconnect", &T::GetAfterDisconnect, &T::SetAfterDisconnect);
  p.Property("BeforeConnect", &T::GetBeforeConnect, &T::SetBeforeConnect);
  p.Property("BeforeDisconnect", &T::GetBeforeDisconnect, &T::SetBeforeDisconnect);
  // Kept for descriptions that name a handler.
  p.Property("OnLogin", &T::GetOnLogin, &T::SetOnLogin);
}
