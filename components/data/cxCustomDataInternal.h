// What the sources of the cxCustomData unit share beyond its header: the controller's error,
// the place of an item in a list, the guard that releases a lock pair on every way out of a
// scope, and the sort keys the row model builds and the controller's comparison reads. Not for
// use outside the unit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "components/data/cxCustomData.h"
#include "components/foundation/dxCore.h"

namespace orv::cxcustomdata_internal {

[[noreturn]] void RaiseControllerError(const TResStringRec& rec);

template <class T>
Integer IndexIn(const std::vector<T>& items, const T& item) {
  const auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? -1 : Integer(it - items.begin());
}

// Releases a lock pair on every way out of a scope.
// An unlock that fails while another failure is already on its way is dropped, so that the first
// one reaches the caller.
template <class Unlock>
struct ScopeExit {
  Unlock Fn;
  int Pending = std::uncaught_exceptions();
  ~ScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == Pending) {
      Fn();
      return;
    }
    try {
      Fn();
    } catch (...) {
    }
  }
};
template <class Unlock>
ScopeExit(Unlock) -> ScopeExit<Unlock>;

}  // namespace orv::cxcustomdata_internal

// The sort keys of one field for one sort, made once per record so that the comparisons of the
// sort read compact arrays instead of walking record buffers and building variants. Text keys are
// byte strings whose byte-wise order is the field's string rule (the locale's collation, or the
// upper-cased ordinal order); number keys hold the stored value (doubles for floating types, 64-bit
// integers for the others), compared exactly as the value type compares them. A record without a
// key (no text value, a null number) is compared the ordinary way.
struct TcxCustomDataControllerInfo::TSortKeys {
  enum TKind { skText, skDouble, skInt64 };
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // One entry per record, value and presence side by side: a comparison touches one cache line
  // per record.
  struct TNumber {
    union {
      double Double;
      Int64 Integer;
    };
    Boolean Present;
  };
  struct TText {
    std::uint32_t Start;   // offset in Data
    std::uint32_t Length;  // kNone: no key
  };
  TKind Kind = skText;
  std::vector<TNumber> Numbers;
  std::vector<TText> Texts;
  std::string Data;

  void Prefetch(Integer recordIndex) const {
    const std::size_t r = std::size_t(recordIndex);
    if (Kind == skText) {
      if (r < Texts.size()) {
        __builtin_prefetch(&Texts[r]);
        if (Texts[r].Length != kNone) __builtin_prefetch(Data.data() + Texts[r].Start);
      }
    } else if (r < Numbers.size()) {
      __builtin_prefetch(&Numbers[r]);
    }
  }
  Boolean Has(Integer recordIndex) const {
    const std::size_t r = std::size_t(recordIndex);
    if (recordIndex < 0) return false;
    if (Kind == skText) return r < Texts.size() && Texts[r].Length != kNone;
    return r < Numbers.size() && Numbers[r].Present;
  }
  Integer Compare(Integer recordIndex1, Integer recordIndex2) const {
    const std::size_t a = std::size_t(recordIndex1), b = std::size_t(recordIndex2);
    switch (Kind) {
      case skDouble: {
        const double x = Numbers[a].Double, y = Numbers[b].Double;
        return x < y ? -1 : x > y ? 1 : 0;
      }
      case skInt64: {
        const Int64 x = Numbers[a].Integer, y = Numbers[b].Integer;
        return x < y ? -1 : x > y ? 1 : 0;
      }
      default: {
        const TText& ta = Texts[a];
        const TText& tb = Texts[b];
        const int r = std::memcmp(Data.data() + ta.Start, Data.data() + tb.Start, std::min(ta.Length, tb.Length));
        if (r != 0) return r < 0 ? -1 : 1;
        return ta.Length < tb.Length ? -1 : ta.Length > tb.Length ? 1 : 0;
      }
    }
  }
};
