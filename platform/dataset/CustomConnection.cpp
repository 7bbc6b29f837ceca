/*
 * Opens and closes a connection and tells its registered clients of each change. SetConnected is
 * the centre: loading and destruction both go through it, and it does nothing when the state
 * already matches. Clients share one list in registration order, from which the dataset accessors
 * pick by type.
 */
#include "platform/dataset/CustomConnection.h"

#include <algorithm>

#include "platform/dataset/DataSet.h"

TCustomConnection::TCustomConnection(TComponent* owner) : TComponent(owner) {}

void TCustomConnection::BeforeDestruction() {
  // Comes first so that SetConnected sees the destroying state and skips the program's disconnect
  // handlers; clients are still told.
  Destroying();
  try {
    SetConnected(false);
  } catch (...) {
    // Teardown never throws: a connection that fails to close is abandoned.
  }
  FClients.clear();
  inherited::BeforeDestruction();
}

void TCustomConnection::SetConnected(bool value) {
  const TComponentState state = GetComponentState();
  if (state.Contains(csReading) || state.Contains(csLoading)) {
    FStreamedConnected = value;
    return;
  }
  if (value == GetConnected()) return;
  if (value) {
    if (FBeforeConnect) FBeforeConnect(this);
    DoConnect();
    SendConnectEvent(true);
    if (FAfterConnect) FAfterConnect(this);
  } else {
    const bool destroying = state.Contains(csDestroying);
    if (!destroying && FBeforeDisconnect) FBeforeDisconnect(this);
    // Clients hear of a disconnect before DoDisconnect runs, but of a connect only once DoConnect
    // has returned.
    SendConnectEvent(false);
    DoDisconnect();
    if (!destroying && FAfterDisconnect) FAfterDisconnect(this);
  }
}

void TCustomConnection::Loaded() {
  // The base call ends the loading state, in which SetConnected would only store the value again.
  inherited::Loaded();
  if (FStreamedConnected) SetConnected(true);
}

Integer TCustomConnection::GetDataSetCount() const {
  return static_cast<Integer>(std::count_if(FClients.begin(), FClients.end(), [](const auto& c) {
    return dynamic_cast<TDataSet*>(c.first) != nullptr;
  }));
}

// The index counts datasets only: with clients other, A, B, index 1 drops to 0 at A and returns B.
TDataSet* TCustomConnection::GetDataSet(Integer index) const {
  for (const auto& client : FClients) {
    if (auto* dataSet = dynamic_cast<TDataSet*>(client.first)) {
      if (index == 0) return dataSet;
      --index;
    }
  }
  return nullptr;
}

void TCustomConnection::RegisterClient(TObject* client, TConnectChangeEvent event) {
  for (auto& c : FClients) {
    if (c.first == client) {
      c.second = event;
      return;
    }
  }
  FClients.emplace_back(client, event);
}

void TCustomConnection::UnRegisterClient(TObject* client) {
  auto it = std::find_if(FClients.begin(), FClients.end(),
                         [client](const auto& c) { return c.first == client; });
  if (it != FClients.end()) FClients.erase(it);
}

void TCustomConnection::SendConnectEvent(bool connecting) {
  // A client may unregister while it is told (a dataset that closes and leaves).
  for (std::size_t i = 0; i < FClients.size(); ++i) {
    // A copy, because the callback may erase this entry.
    const auto client = FClients[i];
    if (client.second) client.second(this, connecting);
    if (auto* dataSet = dynamic_cast<TDataSet*>(client.first))
      dataSet->DataEvent(deConnectChange, connecting ? 1 : 0);
  }
}

