#include "memdata/PickLists.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "memdata/DBUtils.h"
#include "platform/dataset/FieldDirectRead.h"
#include "platform/runtime/Collation.h"

namespace orv {

namespace {

// Runs `body` between BeginUpdate and EndUpdate of `list`, so that its users hear one change.
template <class Body>
void Updating(TStrings& list, Body body) {
  list.BeginUpdate();
  try {
    body();
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

// One text column of the table, in table order: every record's text in one buffer.
struct TTextColumn {
  std::string Bytes;
  std::vector<std::uint32_t> Starts{0};  // record i: Bytes[Starts[i], Starts[i + 1])
  std::size_t Count() const { return Starts.size() - 1; }
  std::string_view At(std::size_t i) const {
    return std::string_view(Bytes.data() + Starts[i], Starts[i + 1] - Starts[i]);
  }
};

// The field's text as a copy into the memory dataset and back gives it: at most the field's
// size, cut at a zero byte.
void AppendStoredText(TTextColumn& column, const TFieldStoredText& text, Integer limit) {
  const Integer n = std::clamp<Integer>(text.Length, 0, limit);
  const std::size_t at = column.Bytes.size();
  column.Bytes.resize(at + std::size_t(n));
  char* out = column.Bytes.data() + at;
  CopyFieldStoredText(reinterpret_cast<Byte*>(out), text, n);
  column.Bytes.resize(at + strnlen(out, std::size_t(n)));
  if (column.Bytes.size() > UINT32_MAX) throw std::bad_alloc();
  column.Starts.push_back(std::uint32_t(column.Bytes.size()));
}

// Reads COUNTRY and CITY of every record of the open `source` straight from the records it
// hands out in bulk; False (nothing read) when it offers no such reading of both.
bool ReadPickColumns(TDataSet* source, TTextColumn& countries, TTextColumn& cities) {
  // A missing column is left to the copy, which lists what it can before it fails as always.
  TField* fields[2] = {source->FindField("COUNTRY"), source->FindField("CITY")};
  TTextColumn* columns[2] = {&countries, &cities};
  TFieldDirectRead reads[2];
  Integer limits[2];
  for (int f = 0; f < 2; ++f) {
    TField* field = fields[f];
    if (!field || field->GetFieldKind() != fkData || field->GetDataType() != ftString) return false;
    if (!FindFieldDirectRead(field, reads[f]) || !reads[f].StoredText) return false;
    const Integer dataSize = field->GetDataSize();
    if (dataSize <= 0 || dataSize >= kNativeValueLimit) return false;
    limits[f] = dataSize - 1;
  }
  // A bulk read starts at the current record; the lists hold every town, as the copy that
  // starts from the first record does.
  if (!source->GetBOF()) source->First();
  std::unique_ptr<TDataSetBulkRead> bulk = FindDataSetBulkRead(source);
  if (!bulk) return false;
  if (const Integer bound = bulk->RemainingBound(); bound > 0) {
    for (TTextColumn* column : columns) column->Starts.reserve(std::size_t(bound) + 1);
  }
  constexpr Integer kBatch = 256;
  TRecordBuffer batch[kBatch];
  for (Integer got; (got = bulk->NextRecords(batch, kBatch)) > 0;) {
    for (Integer r = 0; r < got; ++r) {
      for (int f = 0; f < 2; ++f) {
        TFieldStoredText text;
        if (!reads[f].StoredText(reads[f].Source, batch[r], text)) text.Length = 0;
        AppendStoredText(*columns[f], text, limits[f]);
      }
    }
  }
  return true;
}

// The entries of one sort: the key's first eight bytes and the text's place in the table.
struct TSortEntry {
  std::uint64_t Prefix;  // the key's first eight bytes, big-endian, zero-padded
  std::uint32_t Place;
  bool Present;   // the text is not empty (a text of ignored characters only has an empty key)
  bool Complete;  // the prefix is the whole key
};

// Sorts entries that stand in table order by their prefixes' bytes from `level` on, most
// significant first, each byte's groups kept in the order they stood (so ties stay in table
// order); a small group, or one whose prefixes are all equal, is finished by `finish`.
template <class Finish>
void SortByPrefixBytes(TSortEntry* begin, TSortEntry* end, TSortEntry* spare, int level, const Finish& finish) {
  const std::size_t n = std::size_t(end - begin);
  if (n < 2) return;
  if (n < 48 || level == 8) {
    finish(begin, end);
    return;
  }
  const int shift = 56 - 8 * level;
  std::size_t counts[257] = {};
  for (TSortEntry* e = begin; e != end; ++e) ++counts[((e->Prefix >> shift) & 0xFF) + 1];
  if (counts[((begin->Prefix >> shift) & 0xFF) + 1] == n) {
    SortByPrefixBytes(begin, end, spare, level + 1, finish);
    return;
  }
  for (int b = 1; b <= 256; ++b) counts[b] += counts[b - 1];
  std::size_t next[256];
  std::copy(counts, counts + 256, next);
  for (TSortEntry* e = begin; e != end; ++e) spare[next[(e->Prefix >> shift) & 0xFF]++] = *e;
  std::copy(spare, spare + n, begin);
  for (int b = 0; b < 256; ++b)
    SortByPrefixBytes(begin + counts[b], begin + counts[b + 1], spare, level + 1, finish);
}

// The places of the column's texts sorted without regard to case by the collation: empty texts
// first, ties in table order (the memory dataset's sort of the same column gives this order).
std::vector<std::uint32_t> SortedPlaces(const TTextColumn& column) {
  const std::size_t count = column.Count();
  std::string keys;
  keys.reserve(column.Bytes.size() + count * 4);
  std::vector<std::uint32_t> keyStarts(count + 1);
  std::vector<TSortEntry> order(count);
  for (std::size_t i = 0; i < count; ++i) {
    keyStarts[i] = std::uint32_t(keys.size());
    const std::string_view text = column.At(i);
    // An empty text has no key at all and sorts before every other.
    if (!text.empty()) AppendAnsiSortKey(keys, text, NORM_IGNORECASE);
    if (keys.size() > UINT32_MAX) throw std::bad_alloc();
    const std::size_t length = keys.size() - keyStarts[i];
    Byte bytes[8] = {};
    std::memcpy(bytes, keys.data() + keyStarts[i], std::min<std::size_t>(length, 8));
    std::uint64_t prefix = 0;
    for (Byte b : bytes) prefix = prefix << 8 | b;
    order[i] = {prefix, std::uint32_t(i), !text.empty(), length <= 8};
  }
  keyStarts[count] = std::uint32_t(keys.size());
  auto key = [&](std::uint32_t i) {
    return std::string_view(keys.data() + keyStarts[i], keyStarts[i + 1] - keyStarts[i]);
  };
  // The entries stand in table order and every step below keeps equal ones so: the empty texts
  // first, then the others by their keys.
  TSortEntry* const present =
      std::stable_partition(order.data(), order.data() + count, [](const TSortEntry& e) { return !e.Present; });
  std::vector<TSortEntry> spare(std::size_t(order.data() + count - present));
  SortByPrefixBytes(present, order.data() + count, spare.data(), 0, [&](TSortEntry* begin, TSortEntry* end) {
    std::stable_sort(begin, end, [&](const TSortEntry& a, const TSortEntry& b) {
      if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
      if (a.Complete && b.Complete) return false;
      return key(a.Place) < key(b.Place);
    });
  });
  spare = {};
  std::vector<std::uint32_t> places(count);
  for (std::size_t i = 0; i < count; ++i) places[i] = order[i].Place;
  return places;
}

// Each country's place in the list, as sorting every record's text and dropping each text equal
// to the one before gives it: ties (texts whose keys are equal) in table order.
void AddCountries(TStrings& countries, const TTextColumn& column) {
  // A country stands in many records: each distinct text is keyed and sorted once, in the order
  // of its first record.
  TTextColumn distinct;
  std::vector<std::uint32_t> textOf(column.Count());
  {
    std::unordered_map<std::string_view, std::uint32_t> seen;
    for (std::size_t i = 0; i < column.Count(); ++i) {
      const auto [it, added] = seen.try_emplace(column.At(i), std::uint32_t(distinct.Count()));
      if (added) {
        distinct.Bytes.append(column.At(i));
        distinct.Starts.push_back(std::uint32_t(distinct.Bytes.size()));
      }
      textOf[i] = it->second;
    }
  }
  const std::vector<std::uint32_t> sorted = SortedPlaces(distinct);
  // Texts with equal keys (such as case-only differences) take turns as their records do: such a
  // run is walked in table order.
  auto keyOf = [&](std::uint32_t text) {
    std::string key;
    const std::string_view t = distinct.At(text);
    if (t.empty()) return std::pair<bool, std::string>(false, key);
    AppendAnsiSortKey(key, t, NORM_IGNORECASE);
    return std::pair<bool, std::string>(true, std::move(key));
  };
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // [first, last) in `sorted`
  std::vector<std::uint32_t> runOf(distinct.Count(), UINT32_MAX);
  {
    std::size_t first = 0;
    auto previous = sorted.empty() ? std::pair<bool, std::string>() : keyOf(sorted[0]);
    for (std::size_t i = 1; i <= sorted.size(); ++i) {
      std::pair<bool, std::string> key;
      if (i < sorted.size()) key = keyOf(sorted[i]);
      if (i == sorted.size() || key != previous) {
        if (i - first > 1) {
          for (std::size_t j = first; j < i; ++j) runOf[sorted[j]] = std::uint32_t(runs.size());
          runs.emplace_back(first, i);
        }
        first = i;
        previous = std::move(key);
      }
    }
  }
  std::vector<std::vector<std::uint32_t>> runTexts(runs.size());
  for (std::size_t i = 0; i < textOf.size(); ++i)
    if (const std::uint32_t run = runOf[textOf[i]]; run != UINT32_MAX) runTexts[run].push_back(textOf[i]);
  Updating(countries, [&] {
    std::string_view previous;
    auto add = [&](std::uint32_t text) {
      // Texts that differ in case only are different countries here.
      const std::string_view t = distinct.At(text);
      if (t != previous) {
        countries.Add(AnsiString(t));
        previous = t;
      }
    };
    for (std::size_t i = 0; i < sorted.size();) {
      const std::uint32_t run = runOf[sorted[i]];
      if (run == UINT32_MAX) {
        add(sorted[i++]);
        continue;
      }
      for (std::uint32_t text : runTexts[run]) add(text);
      i = runs[run].second;
    }
  });
}

void AddCities(TStrings& cities, const TTextColumn& column) {
  const std::vector<std::uint32_t> places = SortedPlaces(column);
  Updating(cities, [&] {
    // One town per record: the list takes its room once rather than growing step by step.
    cities.SetCapacity(cities.GetCount() + Integer(places.size()));
    for (std::uint32_t place : places) cities.Add(AnsiString(column.At(place)));
  });
}

}  // namespace

void FillCountryCityLists(TDataSet* source, TRxMemoryData* memory, TStrings& countries,
                          TStrings& cities) {
  source->SetActive(true);
  memory->SetActive(false);
  // A table that hands its records out in bulk gives the two columns straight away: the lists
  // need no copy of its other fields, nor a cursor walked over a sorted copy.
  {
    TTextColumn countryColumn, cityColumn;
    if (ReadPickColumns(source, countryColumn, cityColumn)) {
      source->SetActive(false);
      AddCountries(countries, countryColumn);
      countryColumn = {};
      AddCities(cities, cityColumn);
      return;
    }
  }
  memory->LoadRecordsFrom(source, 0, lmCopy);
  memory->SetActive(true);
  source->SetActive(false);

  memory->SortByFields("COUNTRY", true, false);
  memory->First();
  TField* country = memory->FieldByName("COUNTRY");
  Updating(countries, [&] {
    AnsiString previous;
    const Integer count = memory->GetRecordCount();
    for (Integer i = 0; i < count; ++i) {
      // Texts that differ in case only are different countries here.
      const AnsiString text = country->GetAsString();
      if (text != previous) {
        countries.Add(text);
        previous = text;
      }
      memory->Next();
    }
  });

  memory->SortByFields("CITY", true, false);
  memory->First();
  TField* city = memory->FieldByName("CITY");
  Updating(cities, [&] {
    // One town per record: the list takes its room once rather than growing step by step.
    cities.SetCapacity(cities.GetCount() + memory->GetRecordCount());
    while (!memory->GetEOF()) {
      cities.Add(city->GetAsString());
      memory->Next();
    }
  });

  memory->SetActive(false);
}

}  // namespace orv
