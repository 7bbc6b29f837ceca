#pragma once
// Reading a field of many records without the field's and the dataset's layers: a dataset class
// may offer, per field, a reader that takes the value straight from one of its record buffers.
// A caller that reads the same fields of every record (a data controller filling its storage)
// resolves the reader once and calls it per record.

#include <cstring>
#include <memory>

#include "platform/dataset/DataSet.h"

// A text as a dataset stores it: the text's characters are Table[Bytes[i]] for i < Length, or
// the bytes themselves when Table is nil.
struct TFieldStoredText {
  const Byte* Bytes = nullptr;
  Integer Length = 0;
  const Byte* Table = nullptr;
  // How many bytes from Bytes on may be read (at least Length; 0: only Length).
  Integer Readable = 0;
};

// The first `n` characters of `text` (n <= Length) into `to`, translated where it has a table.
inline void CopyFieldStoredText(Byte* to, const TFieldStoredText& text, Integer n) {
  if (text.Table) {
    for (Integer i = 0; i < n; ++i) to[i] = text.Table[text.Bytes[i]];
  } else if (n > 0) {
    std::memcpy(to, text.Bytes, std::size_t(n));
  }
}

struct TFieldDirectRead {
  // The field's text in `record`, as the dataset's GetFieldText gives it (no trimming that the
  // field itself adds); False for a null value.
  bool (*Text)(const void* source, TRecordBuffer record, AnsiString& value) = nullptr;
  // The same text as it lies in `record`, for a caller that copies it once anyway; offered
  // alongside Text. The bytes stay valid while the record buffer does.
  bool (*StoredText)(const void* source, TRecordBuffer record, TFieldStoredText& text) = nullptr;
  // The field's double in `record`, as the dataset's GetFieldData gives it to a float field;
  // False for a null value.
  bool (*Float)(const void* source, TRecordBuffer record, double& value) = nullptr;
  // The same reads over many records at once, for a caller filling a column of values: entry i
  // of the results for records[i]. A null text has the Length -1, a null number assigned[i]
  // false. Offered alongside StoredText and Float, for records a bulk read hands out.
  void (*StoredTexts)(const void* source, const TRecordBuffer* records, Integer count, TFieldStoredText* texts) = nullptr;
  void (*Floats)(const void* source, const TRecordBuffer* records, Integer count, double* values, bool* assigned) = nullptr;
  // What the dataset reads the field through.
  const void* Source = nullptr;
};

// Fills `read` (one of its readers, or neither) for a field of an open dataset of the class;
// False when the field has no direct reader.
using TFieldDirectReadFinder = bool (*)(TDataSet* dataSet, TField* field, TFieldDirectRead& read);

// Registered for a dataset class itself: a descendant may read its fields otherwise.
void RegisterFieldDirectRead(TClass dataSetClass, TFieldDirectReadFinder finder);
// False (and `read` empty) when the field's dataset offers no direct reader for it.
bool FindFieldDirectRead(TField* field, TFieldDirectRead& read);

// Reading a dataset's records in bulk: the records that Next would make current one after the
// other, from the current record on, handed out in batches straight from where the dataset
// keeps them, without making each current. A dataset class offers it only where nothing can
// tell the difference: no event fires per record (no scroll handlers, no calculated or lookup
// fields), and the dataset's own position stays where it was. The records a batch gives are
// laid out as the dataset's record buffers (the direct reads above read them) and stay valid
// until the next batch.
class TDataSetBulkRead {
 public:
  virtual ~TDataSetBulkRead() = default;
  // Up to `max` records: the first call starts with the current record; 0 at the end.
  virtual Integer NextRecords(TRecordBuffer* records, Integer max) = 0;
  // Whether record i of the last batch is the one `bookmark` marks.
  virtual bool IsBookmarkOf(Integer i, const TBookmarkStr& bookmark) const = 0;
  // How many records the walk may still give at most, for reserving room; 0 when unknown.
  virtual Integer RemainingBound() const = 0;
};

// Nil when the dataset offers no bulk read now.
using TDataSetBulkReadFinder = std::unique_ptr<TDataSetBulkRead> (*)(TDataSet* dataSet);
// Registered for a dataset class itself: a descendant may read its records otherwise.
void RegisterDataSetBulkRead(TClass dataSetClass, TDataSetBulkReadFinder finder);
// Nil when the dataset (open, browsing, with a current record) offers none.
std::unique_ptr<TDataSetBulkRead> FindDataSetBulkRead(TDataSet* dataSet);
