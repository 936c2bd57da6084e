#pragma once
// The fixed-slot record file ("DATA0007"): one file open at a time, records
// are 0-based slot numbers, values travel through valueSlot and textSlot.
//
// Nothing is cached between calls: every operation reads or writes the file;
// only the layout (fieldCount, capacity, recordAreaOffset, recordSize) is kept
// here. Within one operation the engine reads in bulk (status scans,
// compaction and sorting read the record area in chunks).
//
// Wide field types. valueSlot holds 4 bytes and textSlot 1024, but some type
// codes are wider; no transfer ever goes past either buffer:
//  - numeric codes 3 (8 bytes), 4 (16) and 5-9 (64): a read transfers the low
//    4 bytes (the rest of the field is ignored); a write stores the 4-byte
//    value zero-extended to the full width.
//  - text fields: a read transfers at most min(width, 1023) bytes and always
//    leaves textSlot terminated (code 15, 5000 bytes, thus gives at most 1023
//    characters). A write stores the text up to its terminator, at most
//    width - 1 characters, and zero-fills the rest of the field, so a stored
//    text is always terminated inside its field and nothing past textSlot is
//    read.
//
// Hostile files. openFile accepts any file that starts with "DATA"; the
// layout it finds may be nonsense. Field offsets are used as found (any file
// offset is fine to read or write), negative slot numbers transfer nothing,
// and operations that need a slot-sized buffer (compactFile, copyRecord,
// sortByField) refuse a recordSize of kMaxSlotBytes or more, which no valid
// layout can have (every field offset of slot 0 is a 16-bit word).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/file.h"
#include "storage/held_slot.h"
#include "storage/record_journal.h"

enum RecordStatus : uint16_t {
    StatusUnused = 0,
    StatusDeleted = 5,
    StatusInUse = 10,
    StatusNormalTemplate = 21,
    StatusInstantTemplate = 22,
};

struct RecordFileState {
    FileHandle file = kNoFile;
    uint32_t fieldCount = 0;
    uint32_t capacity = 0;
    uint32_t recordAreaOffset = 0;
    uint32_t recordSize = 0;
    uint8_t valueSlot[4] = {};
    char textSlot[1024] = {};
    char searchText[1024] = {};
    // The open file's path (a writable open; empty otherwise).
    std::string path;
    // The change in progress (see RecordChange).
    RecordJournal journal;
    // While a change writes the whole new file beside the database instead of
    // changing it in place (see rewriteBeside in record_file.cpp), file is that
    // new file, "<path> New", and this is the database, untouched until the
    // commit moves the new file over it.
    FileHandle database = kNoFile;
    int changeDepth = 0;
    bool changeFailed = false;
    // Set when a change could not be stored (a full disk, a read-only file)
    // and left set until the caller checking a whole user operation takes it
    // (endUserChange, storage/data_locations.h).
    bool writeFailed = false;
    uint32_t changeCapacity = 0;  // put back with the bytes when a change is undone
    // The records the change at hand has moved and reported, from their
    // places before it to where they are now: an undone change moves them
    // back, and the held slots are told so.
    std::vector<SlotMove> changeMoves;
};

extern RecordFileState recordFile;
// Open notification dialogs; while above 0 no record may move.
extern std::atomic<int> compactionHold;

// The header. Only the magic, fieldCount, capacity and the type table are
// read; the other words are written at creation for files older readers open.
// A file made beside its place and then moved over it: a new database laid
// out (createAlarmSchema) or a change that rewrites most of the open one.
// A writable open deletes one it finds: it is what a stop left half made.
inline constexpr char kBuildingSuffix[] = " New";

inline constexpr char kRecordFileMagic[] = "DATA0007";  // 8 bytes, no terminator stored
constexpr uint32_t kMagicCheckBytes = 4;                // "DATA": any version opens
constexpr uint32_t kHeaderWordOffset = 608;             // setHeaderWord; 1 at creation
constexpr uint32_t kCreationWord1Offset = 674;          // 1
constexpr uint32_t kCreationWord2Offset = 1276;         // 2
constexpr uint32_t kFieldCountOffset = 1278;
constexpr uint32_t kCapacityOffset = 1280;
constexpr uint32_t kInitialCapacityWordOffset = 1282;  // the capacity at creation, 10
constexpr uint32_t kTypeTableOffset = 1354;
// One type table entry per field: the type code, then the field's absolute
// offset in slot 0.
constexpr uint32_t kTypeEntryBytes = 4;
constexpr uint32_t kTypeEntryOffsetWord = 2;
// Zero bytes written from the type table on at creation.
constexpr uint32_t kCreationPaddingBytes = 5000;
constexpr uint32_t kInitialCapacity = 10;
constexpr uint32_t kStatusWordBytes = 2;  // each slot starts with its status word
// 64-bit: a field number from outside never wraps onto the header.
constexpr uint64_t typeEntryOffset(uint32_t field) {
    return kTypeTableOffset + kTypeEntryBytes * (uint64_t{field} - 1);
}
constexpr uint32_t recordAreaOffsetFor(uint32_t fieldCount) {
    return kTypeTableOffset + kTypeEntryBytes * fieldCount;
}
// No valid layout has a slot this large (slot 0 must end below offset 65536).
constexpr uint32_t kMaxSlotBytes = 65536;

// Width in bytes of a field of the given type code.
uint32_t fieldWidth(uint16_t typeCode);

// valueSlot as a number (little-endian), and setting it.
uint32_t slotValue();
void setSlotValue(uint32_t value);

// Changes that land as one. Every engine call that writes is one change by
// itself; a caller whose one operation takes several calls (a record's fields,
// an allocation and the fields of the new record) holds a RecordChange around
// them, so a stop at any point leaves all of them or none. The changes of a
// file opened for writing by openFile are journaled beside it (see
// record_journal.h) and flushed at the commit; a file being built by
// createFile is not (it is not the database until it is renamed into place).
// Changes do not span threads: the caller holds DatabaseBusy throughout.
void beginChange();
// False when a write of the change failed: the file was then put back as it
// was before the change.
bool commitChange();
class RecordChange {
  public:
    RecordChange() { beginChange(); }
    ~RecordChange() {
        if (open_) commitChange();
    }
    RecordChange(const RecordChange&) = delete;
    RecordChange& operator=(const RecordChange&) = delete;
    bool commit() {
        open_ = false;
        return commitChange();
    }

  private:
    bool open_ = true;
};

// A writable open first undoes an interrupted change found in the journal
// beside the file; when that journal cannot be applied the open fails.
FileHandle openFile(FileHandle previous, const char* path, bool writable);
// Refuses (kNoFile) a field count that does not fit the 16-bit header word.
FileHandle createFile(FileHandle previous, const char* path, uint32_t fieldCount);
int setFieldType(uint32_t field, uint16_t typeCode);
// 0 also when the layout does not fit the 16-bit offset words (it is still written).
int finishLayout();
int setHeaderWord(uint16_t value);
// Closing the engine's own file leaves it with no file.
void closeFile(FileHandle file);
// -1 also when the new slot's status could not be written.
int32_t allocateRecord();
int balanceLoad();
// 0 also when capacity cannot grow by 10 within its 16-bit word, or when the
// new slots could not be written: the capacity then stays as it was.
int growFile();
int compactFile();
// 0 also when capacity is below 10.
int shrinkFile();
// setStatus, deleteRecord, copyRecord, writeField: 0 when the change failed.
int setStatus(int32_t slot, uint16_t status);
uint16_t getStatus(int32_t slot);
int deleteRecord(int32_t slot);
int copyRecord(int32_t source, int32_t destination);
// A checksum of the slot's bytes as the file holds them: tells whether a
// record is still exactly what it was (0 when it cannot be read).
uint64_t recordDigest(int32_t slot);
int readField(int32_t slot, uint32_t field);
int writeField(int32_t slot, uint32_t field);

// Typed access over readField / writeField and the shared slots, with the
// same rules. The caller holds DatabaseBusy, as for the slots themselves.
// A number that cannot be read is 0.
uint32_t readNumber(int32_t slot, uint32_t field);
// Copies the text into buffer (size bytes, always terminated when size > 0)
// and returns buffer.
char* readText(int32_t slot, uint32_t field, char* buffer, size_t size);
// Return the type code of the field, as writeField does (0: nothing written).
int writeNumber(int32_t slot, uint32_t field, uint32_t value);
int writeText(int32_t slot, uint32_t field, const char* text);
int32_t countRecords();
int32_t findStatus(uint16_t status, int32_t start);
int32_t firstRecord();
int32_t nextRecord(int32_t slot);
int32_t previousRecord(int32_t slot);
int32_t ordinalOf(int32_t slot);
int32_t recordAt(int32_t n);
int32_t searchForward(int32_t slot);
int32_t searchBackward(int32_t slot);
int32_t recordMatches(int32_t slot);
void sortByField(uint32_t field);

// A number that every write that may change a slot's status (or the
// capacity, the layout, the file open) moves on, committed or undone: while
// it stays the same, the set of slots in use is the same. Writes of fields
// inside their slots leave it, so a saved record or a moved time does not.
uint64_t recordStatusGeneration();

// Bulk reading. The scheduler and the lists read every alarm at once: whole
// slots about 1 MiB at a time, each field decoded at its place in the slot.
// Nothing is kept between calls.
//
// Where a field lies inside a slot. A hostile layout may place a field
// outside its own slot (offsets are used as found); such a field is then
// read with readField, so a bulk read always gives what readField gives.
struct FieldPlace {
    uint32_t field = 0;
    uint16_t type = 0;
    uint32_t width = 0;       // bytes a read transfers, as readField
    uint64_t offset = 0;      // from the start of the slot
    bool insideSlot = false;  // false: read through readField
};
FieldPlace fieldPlace(uint32_t field);
// The field of one slot from its bytes (as visitSlots hands them; nullptr
// reads from the file). Numbers: the low 4 bytes; texts: cut to size.
uint32_t numberAt(int32_t slot, const uint8_t* bytes, const FieldPlace& place);
char* textAt(int32_t slot, const uint8_t* bytes, const FieldPlace& place, char* buffer,
             size_t size);
// Calls visit(context, slot, status, bytes) for the slots [first, end) in
// slot order, end cut to the capacity; bytes is the whole slot, or nullptr
// when the slot is too large to hold (then decode through the file). Slots
// past the end of the file read as zeros. Stops when visit returns true and
// returns that slot; -1 when none did.
using SlotVisitor = bool (*)(void* context, int32_t slot, uint16_t status, const uint8_t* bytes);
int32_t visitSlots(uint32_t first, uint32_t end, SlotVisitor visit, void* context);
template <typename Visit>
int32_t visitSlots(uint32_t first, uint32_t end, Visit&& visit) {
    using F = std::remove_reference_t<Visit>;
    return visitSlots(
        first, end,
        [](void* context, int32_t slot, uint16_t status, const uint8_t* bytes) {
            return static_cast<bool>((*static_cast<F*>(context))(slot, status, bytes));
        },
        &visit);
}

// True when the open file has exactly expectedFieldCount fields with the given
// type codes (expectedTypes[0] is field 1), its type table holds the offsets
// finishLayout writes for them, slot 0 ends below offset 65536 and capacity
// is at least 1. For checking that a file is the database it claims to be.
bool layoutIsPlausible(uint32_t expectedFieldCount, const uint16_t* expectedTypes);
