// A string list that shows its strings otherwise than it holds them (a multi-line edit's lines as
// its window wraps them): a form description keeps the strings it holds.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

class IStoredStrings {
 public:
  virtual std::vector<AnsiString> GetStoredStrings() const = 0;

 protected:
  ~IStoredStrings() = default;
};
