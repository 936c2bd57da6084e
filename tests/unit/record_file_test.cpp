// The record file engine against its format, its rules and straightforward
// slot-by-slot versions of compaction and sorting.
#include "storage/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data_files.h"
#include "fake_file_seam.h"
#include "platform/file.h"
#include "platform/locale.h"
#include "program_state.h"
#include "storage/alarm_record.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The alarm database's field types, field 1 first.
const std::vector<uint16_t> kAlarmTypes = [] {
    // Field numbers start at 1 while the vector starts at 0, so types[0] belongs to field 1. The
    // helpers below add the 1 back when they talk to the engine.
    std::vector<uint16_t> types;
    for (uint32_t field = 1; field <= kAlarmFieldCount; ++field)
        types.push_back(alarmFieldType(field));
    return types;
}();

// Words in the file are stored low byte first; at must leave room for two bytes.
uint16_t wordAt(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The engine keeps its open file in the global recordFile, so the tests share one pattern: build a
// file through the engine, close it, change the bytes on disk where needed, and open it again.
// Changes made to the file behind an open engine would not reach the header values it holds in
// memory.
class RecordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(dir_.ok());
    }
    void TearDown() override { resetProgramState(); }

    // The program's form of a path in the temp directory (backslashes).
    std::string path(const char* name) const { return dir_.program() + name; }
    std::string host(const char* name) const { return dir_.host() + name; }

    // A file that cannot be read comes back empty, so a comparison with expected bytes fails
    // instead of the helper stopping the test.
    Bytes contents(const char* name) const {
        const std::string bytes = readFileBytes(host(name)).value_or("");
        return Bytes(bytes.begin(), bytes.end());
    }
    void writeContents(const char* name, const Bytes& bytes) const {
        writeFileBytes(host(name), std::string(bytes.begin(), bytes.end()));
    }

    // A new file with the given field types, made with the engine's operations.
    void makeLayout(const char* name, const std::vector<uint16_t>& types) {
        // The types must all be stored before finishLayout, because each field's offset depends on
        // the widths before it. A failed ASSERT in this helper leaves only the helper; the calling
        // test runs on.
        ASSERT_NE(createFile(kNoFile, path(name).c_str(), static_cast<uint32_t>(types.size())),
                  kNoFile);
        ASSERT_EQ(setHeaderWord(1), 1);
        for (size_t f = 0; f < types.size(); ++f)
            ASSERT_EQ(setFieldType(static_cast<uint32_t>(f + 1), types[f]), 1);
        ASSERT_EQ(finishLayout(), 1);
    }
    // The bytes of a file of the given field types (closed again) grown to
    // records slots, all zero, and where its slots lie: a test fills the
    // slots and writes it back.
    Bytes recordsOf(const char* name, const std::vector<uint16_t>& types, uint32_t records,
                    uint64_t* area, uint64_t* slotBytes) {
        // The area and slot size are taken from the engine before the file is closed, since they
        // describe the open file.
        makeLayout(name, types);
        *area = recordFile.recordAreaOffset;
        *slotBytes = recordFile.recordSize;
        const uint64_t end = *area + uint64_t{records} * *slotBytes;
        closeFile(recordFile.file);
        Bytes b = contents(name);
        // The added bytes are zero, so every new slot has status 0 and counts as unused until the
        // test fills it.
        b.resize(end);
        // The capacity is one 16 bit word, so records must stay below 65536. For 10003, which is
        // 0x2713, the bytes are 0x13 and 0x27.
        b[kCapacityOffset] = static_cast<uint8_t>(records);
        b[kCapacityOffset + 1] = static_cast<uint8_t>(records >> 8);
        return b;
    }
    void createAlarmLayout(const char* name) {
        makeLayout(name, kAlarmTypes);
        // The first allocation leaves a file of ten slots with slot 0 in use, the starting point
        // of the alarm database tests.
        ASSERT_EQ(allocateRecord(), 0);
    }
    // Growth comes in steps of ten, so the result can exceed the request: asking for 13 in a file
    // of ten gives 20.
    void growTo(uint32_t capacity) {
        while (recordFile.capacity < capacity) ASSERT_EQ(growFile(), 1);
    }
    void setStatuses(const std::vector<uint16_t>& statuses) {
        // Slots behind the list keep the status they had; right after creation that is 0.
        growTo(static_cast<uint32_t>(statuses.size()));
        for (size_t i = 0; i < statuses.size(); ++i)
            setStatus(static_cast<int32_t>(i), statuses[i]);
    }
    std::vector<uint16_t> statuses() {
        std::vector<uint16_t> s;
        for (uint32_t i = 0; i < recordFile.capacity; ++i)
            s.push_back(getStatus(static_cast<int32_t>(i)));
        return s;
    }
    TempDirectory dir_{"rf-test"};
};

// ---- Format ----

TEST_F(RecordFileTest, NewAlarmDatabaseIsByteExact) {
    // One slot is two status bytes plus the 25 fields, 754 bytes in all. With ten slots behind the
    // 1454 byte header the file comes to 1454 + 7540 = 8994 bytes.
    createAlarmLayout("sTokAlm.dat");
    EXPECT_EQ(recordFile.recordSize, 754u);
    EXPECT_EQ(recordFile.recordAreaOffset, 1454u);
    closeFile(recordFile.file);

    // The engine's file equals the one the test fixture lays out from the
    // format, and a few places of the format are pinned by number.
    Bytes b = contents("sTokAlm.dat");
    const std::string expected = alarmDatabaseBytes({zeroAlarm()});
    EXPECT_EQ(b, Bytes(expected.begin(), expected.end()));
    ASSERT_EQ(b.size(), 8994u);
    EXPECT_EQ(std::memcmp(b.data(), "DATA0007", 8), 0);
    // Type entries start at 1354 and take four bytes each, a type word and then an offset word.
    // Field 15 therefore stands at 1354 + 14 * 4 = 1410. The last field starts at 2204 and is four
    // bytes wide, so it ends at 2208, which is 1454 + 754, the end of slot 0.
    const std::vector<std::pair<size_t, uint16_t>>
        words =
            {
                {608, 1},   {674, 1},     {1276, 2},    {1278, 25}, {1280, 10},
                {1282, 10}, {1354, 2},    {1356, 1456}, {1410, 13}, {1412, 1512},
                {1450, 2},  {1452, 2204}, {1454, 10},  // slot 0 in use, all fields zero
            };
    for (auto [at, value] : words) EXPECT_EQ(wordAt(b, at), value) << "word at " << at;

    // Field 15 of slot 0 starts at 1512; of slot 1, one slot later.
    ASSERT_NE(openFile(kNoFile, path("sTokAlm.dat").c_str(), true), kNoFile);
    writeText(0, 15, "wake");
    writeText(1, 15, "up");
    closeFile(recordFile.file);
    b = contents("sTokAlm.dat");
    // The compared length includes the terminator, so a text written without its closing zero
    // would be noticed.
    EXPECT_EQ(std::memcmp(&b[1512], "wake", 5), 0);
    EXPECT_EQ(std::memcmp(&b[1512 + 754], "up", 3), 0);
}

TEST_F(RecordFileTest, OpenChecksOnlyTheFourMagicBytes) {
    createAlarmLayout("good.dat");
    closeFile(recordFile.file);
    const Bytes good = contents("good.dat");
    struct Case {
        const char* head;
        size_t keep;  // bytes of the file kept (0 = all)
        bool opens;
    } cases[] = {
        {"DATA0007", 0, true},  {"DATA0100", 0, true},  {"DATAxyzw", 0, true},
        {"data0007", 0, false}, {"DATB0007", 0, false}, {"DATA0007", 3, false},
        {"DATA0007", 4, true},  // opens; the missing header reads as zeros
    };
    for (const Case& c : cases) {
        Bytes b = good;
        std::memcpy(b.data(), c.head, 8);
        if (c.keep) b.resize(c.keep);
        writeContents("probe.dat", b);
        // A value no open would set by itself: if openFile reset its global state along with this
        // counter, a dialog holding records in place would lose its hold.
        compactionHold = 3;
        FileHandle h = openFile(kNoFile, path("probe.dat").c_str(), true);
        EXPECT_EQ(h != kNoFile, c.opens) << c.head << " " << c.keep;
        EXPECT_EQ(recordFile.file, h);
        EXPECT_EQ(compactionHold.load(), 3) << "the open dialogs' count is not the file's";
        // A file cut to four bytes opens with a header of zeros, so the layout values are checked
        // only for files kept whole.
        if (c.opens && !c.keep) {
            EXPECT_EQ(recordFile.fieldCount, 25u);
            EXPECT_EQ(recordFile.capacity, 10u);
            EXPECT_EQ(recordFile.recordSize, 754u);
            EXPECT_EQ(recordFile.recordAreaOffset, 1454u);
            EXPECT_TRUE(layoutIsPlausible(25, kAlarmTypes.data()));
        }
        closeFile(h);
    }
    EXPECT_EQ(openFile(kNoFile, path("missing.dat").c_str(), true), kNoFile);
}

TEST_F(RecordFileTest, PlausibleLayoutRejectsOtherSchemas) {
    // Index 16 is field 17. One differing type is enough to reject the file as an alarm database,
    // although its field count is still 25.
    std::vector<uint16_t> other = kAlarmTypes;
    other[16] = 13;
    makeLayout("other.dat", other);
    EXPECT_FALSE(layoutIsPlausible(25, kAlarmTypes.data()));
    EXPECT_TRUE(layoutIsPlausible(25, other.data()));
    // A smaller expected count is refused even though the 24 types compared would agree.
    EXPECT_FALSE(layoutIsPlausible(24, other.data()));
    // A damaged offset word.
    setFieldType(3, 2);
    EXPECT_FALSE(layoutIsPlausible(25, other.data()));
}

TEST_F(RecordFileTest, WithoutAFileEveryOperationFails) {
    // Operations that yield a slot or an ordinal fail with -1, because 0 is a valid slot; the
    // others fail with 0.
    struct Case {
        const char* name;
        std::function<int64_t()> call;
        int64_t failure;
    } cases[] = {
        {"setFieldType", [] { return setFieldType(1, 2); }, 0},
        {"finishLayout", [] { return finishLayout(); }, 0},
        {"setHeaderWord", [] { return setHeaderWord(1); }, 0},
        {"allocateRecord", [] { return allocateRecord(); }, -1},
        {"balanceLoad", [] { return balanceLoad(); }, 0},
        {"growFile", [] { return growFile(); }, 0},
        {"compactFile", [] { return compactFile(); }, 0},
        {"shrinkFile", [] { return shrinkFile(); }, 0},
        {"setStatus", [] { return setStatus(0, 10); }, 0},
        {"getStatus", [] { return getStatus(0); }, 0},
        {"deleteRecord", [] { return deleteRecord(0); }, 0},
        {"copyRecord", [] { return copyRecord(0, 1); }, 0},
        {"readField", [] { return readField(0, 1); }, 0},
        {"writeField", [] { return writeField(0, 1); }, 0},
        {"countRecords", [] { return countRecords(); }, 0},
        {"findStatus", [] { return findStatus(0, 0); }, -1},
        {"firstRecord", [] { return firstRecord(); }, -1},
        {"recordAt", [] { return recordAt(1); }, -1},
        {"ordinalOf", [] { return ordinalOf(0); }, -1},
        {"searchForward", [] { return searchForward(-1); }, -1},
        {"searchBackward", [] { return searchBackward(5); }, -1},
        {"recordMatches", [] { return recordMatches(0); }, -1},
    };
    // A file is opened and closed first, so that the calls meet an engine that has been used and
    // not merely a fresh one.
    createAlarmLayout("db.dat");
    closeFile(recordFile.file);
    EXPECT_EQ(recordFile.file, kNoFile);
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.failure) << c.name;
    // Sorting returns nothing, so only the unchanged bytes below can show that it did nothing.
    sortByField(1);
    EXPECT_EQ(layoutIsPlausible(25, kAlarmTypes.data()), false);
    // Nothing was written to the closed file.
    Bytes b = contents("db.dat");
    EXPECT_EQ(b.size(), 8994u);
    // This is the status word of slot 1, at 2208. The allocation, or the copy from slot 0 to slot
    // 1, would have made it nonzero had it reached the file.
    EXPECT_EQ(wordAt(b, 1454 + 754), 0);
}

// ---- Field access ----

TEST_F(RecordFileTest, FieldWidthsAndWideTypes) {
    // Types below 10 are numbers and the rest are texts. Several numbers are wider than the four
    // bytes that the engine's value carries, and type 15 is wider than its text buffer, so both
    // limits come into play.
    struct Case {
        uint16_t type;
        uint32_t width;
    } cases[] = {{0, 1},   {1, 2},   {2, 4},    {3, 8},     {4, 16},    {7, 64}, {10, 4},
                 {11, 16}, {12, 64}, {13, 300}, {14, 1000}, {15, 5000}, {20, 64}};
    std::vector<uint16_t> types;
    for (const Case& c : cases) types.push_back(c.type);
    makeLayout("types.dat", types);
    closeFile(recordFile.file);
    Bytes b = contents("types.dat");
    // Offsets in the type table are file positions within slot 0, so the running sum starts behind
    // the header and the status word.
    uint32_t offset = recordAreaOffsetFor(static_cast<uint32_t>(types.size())) + kStatusWordBytes;
    for (size_t f = 0; f < types.size(); ++f) {
        EXPECT_EQ(fieldWidth(cases[f].type), cases[f].width);
        EXPECT_EQ(wordAt(b, 1356 + 4 * f), offset) << "type " << cases[f].type;
        offset += cases[f].width;
    }
    // Every field pre-filled with 0xEE to show what a write leaves behind.
    const uint32_t area = recordAreaOffsetFor(static_cast<uint32_t>(types.size()));
    const uint32_t rs = offset - area;
    b.resize(area + 10 * rs, 0);
    // Only slot 0 is filled, and its status word is left at zero. Slot 1 stays zero to show
    // whether the last field is written past its end.
    std::memset(&b[area + 2], 0xEE, rs - 2);
    writeContents("types.dat", b);
    ASSERT_NE(openFile(kNoFile, path("types.dat").c_str(), true), kNoFile);
    ASSERT_EQ(recordFile.recordSize, rs);

    const std::string longText(1023, 'q');
    for (size_t f = 0; f < types.size(); ++f) {
        const Case& c = cases[f];
        const uint32_t field = static_cast<uint32_t>(f + 1);
        // The search text acts as a guard for the transfers: its first and last byte must still be
        // S after the longest write and read.
        std::memset(recordFile.searchText, 'S', sizeof recordFile.searchText);
        if (c.type < 10) {
            // Four different bytes make truncation visible. Two byte fields keep 0xC3D4, one byte
            // fields 0xD4, and wider fields hold all four bytes with zeros after them.
            writeNumber(0, field, 0xA1B2C3D4u);
            EXPECT_EQ(slotValue(), 0u) << "write clears valueSlot";
            uint32_t expect = c.width >= 4 ? 0xA1B2C3D4u : (c.width == 2 ? 0xC3D4u : 0xD4u);
            EXPECT_EQ(readField(0, field), c.type);
            EXPECT_EQ(slotValue(), expect) << "type " << c.type;
        } else {
            writeText(0, field, longText.c_str());
            EXPECT_EQ(recordFile.textSlot[0], 0) << "write clears textSlot";
            // A text keeps one byte of its field for the terminator, so 16 bytes hold 15
            // characters. The 5000 byte field stops at 1023.
            size_t kept = std::min<size_t>(c.width - 1, 1023);
            EXPECT_EQ(textOf(0, field), longText.substr(0, kept)) << "type " << c.type;
        }
        EXPECT_EQ(recordFile.searchText[sizeof recordFile.searchText - 1], 'S');
        EXPECT_EQ(recordFile.searchText[0], 'S');
    }
    closeFile(recordFile.file);
    b = contents("types.dat");
    ASSERT_EQ(b.size(), area + 10 * rs);
    size_t at = area + 2;
    for (const Case& c : cases) {
        // The whole width is compared, not just the value: any 0xEE left over means that a write
        // did not clear the rest of its field, and old data would stay in the file.
        Bytes field(b.begin() + at, b.begin() + at + c.width);
        Bytes expected(c.width, 0);
        if (c.type < 10) {
            const uint8_t le[4] = {0xD4, 0xC3, 0xB2, 0xA1};
            std::memcpy(expected.data(), le, std::min<uint32_t>(c.width, 4));
        } else {
            std::memset(expected.data(), 'q', std::min<size_t>(c.width - 1, 1023));
        }
        EXPECT_EQ(field, expected) << "type " << c.type;
        at += c.width;
    }
    // After the walk, at has passed the last field and points to the first byte of slot 1.
    EXPECT_EQ(b[at], 0);  // slot 1 untouched
}

TEST_F(RecordFileTest, ReadsStayInsideTheSlotsWhateverTheFieldHolds) {
    makeLayout("wide.dat", {3, 11, 15});
    closeFile(recordFile.file);
    Bytes b = contents("wide.dat");
    const size_t area = recordAreaOffsetFor(3), rs = kStatusWordBytes + 8 + 16 + 5000;
    b.resize(area + 10 * rs, 0);
    // The low half is 1 and the high half all ones; the read must return just the low four bytes.
    const uint8_t wideValue[8] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(&b[area + 2], wideValue, 8);
    // The texts start at area + 10, after the two status bytes and the eight byte number, and run
    // on without a zero. A reader that looked for a terminator would leave the field.
    std::memset(&b[area + 10], 'x', 16 + 5000);  // texts without terminators
    writeContents("wide.dat", b);
    ASSERT_NE(openFile(kNoFile, path("wide.dat").c_str(), false), kNoFile);
    std::memset(recordFile.textSlot, 'T', sizeof recordFile.textSlot);
    std::memset(recordFile.searchText, 'S', sizeof recordFile.searchText);
    EXPECT_EQ(readNumber(0, 1), 1u);
    // The byte behind this field is also x, so a length of exactly 16 shows that the read stops at
    // the field's width.
    EXPECT_EQ(textOf(0, 2), std::string(16, 'x'));
    // Here the limit is the text buffer: 1023 characters and a terminator, although the field
    // holds 5000.
    EXPECT_EQ(textOf(0, 3), std::string(1023, 'x'));
    EXPECT_EQ(recordFile.searchText[0], 'S');
    // Past the end of the file: cleared.
    EXPECT_EQ(readNumber(100, 1), 0u);
    EXPECT_EQ(textOf(100, 3), "");
    EXPECT_EQ(textOf(-1, 3), "");
}

// The status generation (what a count of the slots in use may be kept
// by): a field written inside its slot leaves it, a field that a hostile
// layout lays over the status words moves it, as a status write does.
TEST_F(RecordFileTest, StatusGenerationMovesWithWritesThatReachAStatusWord) {
    makeLayout("over.dat", {11, 1});
    growTo(20);
    closeFile(recordFile.file);
    Bytes b = contents("over.dat");
    // Setting the offset word of field 2 to the start of the record area puts that field on the
    // status word of whichever slot is addressed, since slot n adds n times the slot size.
    const size_t area = recordAreaOffsetFor(2);
    // Field 2 at slot 0's own status word, field 1 where it was.
    b[kTypeTableOffset + kTypeEntryBytes + kTypeEntryOffsetWord] = static_cast<uint8_t>(area);
    b[kTypeTableOffset + kTypeEntryBytes + kTypeEntryOffsetWord + 1] =
        static_cast<uint8_t>(area >> 8);
    writeContents("over.dat", b);
    ASSERT_NE(openFile(kNoFile, path("over.dat").c_str(), true), kNoFile);

    uint64_t before = recordStatusGeneration();
    EXPECT_NE(writeText(3, 1, "inside"), 0);
    EXPECT_EQ(recordStatusGeneration(), before) << "a field inside its slot";
    // The number written through field 2 becomes slot 3's status, so a count of the slots in use
    // kept from before would now be wrong. The generation has to move although setStatus was never
    // called.
    EXPECT_NE(writeNumber(3, 2, StatusInUse), 0);
    ASSERT_EQ(getStatus(3), StatusInUse);
    EXPECT_NE(recordStatusGeneration(), before) << "a field over the status word";
    before = recordStatusGeneration();
    EXPECT_EQ(setStatus(4, StatusDeleted), 1);
    EXPECT_NE(recordStatusGeneration(), before) << "a status";
}

TEST_F(RecordFileTest, FieldZeroAndNegativeSlotsTransferNothing) {
    createAlarmLayout("db.dat");
    // Values that would be overwritten or cleared by a transfer, so they reveal one that should
    // not have happened.
    setSlotValue(7);
    std::snprintf(recordFile.textSlot, sizeof recordFile.textSlot, "keep");
    EXPECT_EQ(readField(0, 0), 0);
    EXPECT_EQ(writeField(0, 0), 0);
    EXPECT_EQ(slotValue(), 7u);
    EXPECT_STREQ(recordFile.textSlot, "keep");
    EXPECT_EQ(setStatus(-1, 5), 0);
    EXPECT_EQ(deleteRecord(-1), 0);
    EXPECT_EQ(copyRecord(0, -1), 0);
    // The result is field 1's type, 2, although nothing may be written. Slot -1 would put the
    // field at 1456 - 754 = 702, inside the header, so a nonzero result is no proof that a write
    // took place.
    EXPECT_EQ(writeField(-1, 1), 2);
    closeFile(recordFile.file);
    Bytes b = contents("db.dat");
    EXPECT_EQ(b.size(), 8994u);
    EXPECT_EQ(wordAt(b, typeEntryOffset(1)), 2);  // type table intact
    EXPECT_EQ(wordAt(b, 1356), 1456);
}

TEST_F(RecordFileTest, CopyRecordCarriesTheStatusWord) {
    createAlarmLayout("db.dat");
    // A template is copied with its template status, so the copy does not turn into an alarm.
    // Callers that want another status must set it afterwards.
    setStatus(3, StatusNormalTemplate);
    writeNumber(3, 2, 77);
    writeText(3, 16, "template");
    EXPECT_EQ(copyRecord(3, 5), 1);
    EXPECT_EQ(getStatus(5), StatusNormalTemplate);
    EXPECT_EQ(readNumber(5, 2), 77u);
    EXPECT_EQ(textOf(5, 16), "template");
}

// ---- Allocation, growth, shrinking ----

TEST_F(RecordFileTest, LoadBalancingAtAllocation) {
    // Allocation first looks at the load. At 9 of 10 slots the file grows to 20; at 8 of 10 it
    // does not. With 19 of 60 deleted, 41 are in use, 68 percent, and the file is compacted and
    // cut to 50 slots, so the new record gets slot 41. With 18 deleted the load is exactly 70
    // percent and the first deleted slot, 1, is reused. A held file is not compacted at 68
    // percent, and one of 50 slots is left alone even with just 10 in use.
    struct Case {
        const char* name;
        uint32_t capacity;
        std::function<bool(uint32_t)>
            deleted;             // which of the first `used + deleted` slots are deleted
        uint32_t occupiedSlots;  // slots 0..n-1 are written
        int hold;
        uint32_t capacityAfter;
        int32_t slot;
    } cases[] = {
        {"8 of 10 does not grow", 10, [](uint32_t) { return false; }, 8, 0, 10, 8},
        {"9 of 10 grows first", 10, [](uint32_t) { return false; }, 9, 0, 20, 9},
        {"68% compacts and shrinks", 60, [](uint32_t i) { return i % 3 == 1 && i < 57; }, 60, 0, 50,
         41},
        {"exactly 70% keeps its size", 60, [](uint32_t i) { return i % 3 == 1 && i < 54; }, 60, 0,
         60, 1},
        {"held records stay put", 60, [](uint32_t i) { return i % 3 == 1 && i < 57; }, 60, 1, 60,
         1},
        {"50 slots never shrink", 50, [](uint32_t i) { return i % 5 != 0; }, 50, 0, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeLayout("db.dat", {2, 13});
        growTo(c.capacity);
        for (uint32_t i = 0; i < c.occupiedSlots; ++i) {
            setStatus(static_cast<int32_t>(i), c.deleted(i) ? StatusDeleted : StatusInUse);
            // The values rise with the slot, so after a compaction any swapped or repeated record
            // breaks the strictly rising order checked below.
            writeNumber(static_cast<int32_t>(i), 1, 1000 + i);
        }
        const int32_t before = countRecords();
        compactionHold = c.hold;
        EXPECT_EQ(allocateRecord(), c.slot);
        EXPECT_EQ(recordFile.capacity, c.capacityAfter);
        EXPECT_EQ(countRecords(), before + 1);
        const uint32_t area = recordAreaOffsetFor(2), rs = kStatusWordBytes + 4 + 300;
        int64_t size = fileSize(recordFile.file);
        if (c.capacityAfter < c.capacity) {
            // A shrunk file is cut to exactly its remaining slots, each 306 bytes here; in the
            // other cases the file may not be shorter than its capacity needs.
            EXPECT_EQ(size, area + c.capacityAfter * rs);
            // The records kept their order.
            uint32_t previous = 0;
            for (int32_t s = 0; s < c.slot; ++s) {
                uint32_t v = readNumber(s, 1);
                EXPECT_GT(v, previous);
                previous = v;
            }
        } else {
            EXPECT_GE(size, area + c.capacityAfter * rs);
        }
        // The allocated slot keeps what it held (a reused slot its old record).
        EXPECT_EQ(getStatus(c.slot), StatusInUse);
        closeFile(recordFile.file);
        // The capacity is also read from the disk, because a value changed in memory alone would
        // be lost at the next open.
        Bytes b = contents("db.dat");
        EXPECT_EQ(wordAt(b, kCapacityOffset), c.capacityAfter);
    }
}

TEST_F(RecordFileTest, AllocationReusesTheLowestFreeSlotAsItIs) {
    createAlarmLayout("db.dat");
    // Slot 3 has status 3, which compaction treats as free, but allocation takes only unused slots
    // (0) and deleted ones (5). It therefore passes over slot 3 and takes slot 4, then slot 5.
    setStatuses({10, 10, 10, 3, 5, 0});
    writeText(4, 15, "old alarm");
    writeNumber(4, 1, 42);
    EXPECT_EQ(allocateRecord(), 4);  // 3 is neither unused nor deleted
    // The slot's old contents are left in place, so whoever allocates a record must write every
    // field it relies on.
    EXPECT_EQ(textOf(4, 15), "old alarm");
    EXPECT_EQ(readNumber(4, 1), 42u);
    EXPECT_EQ(allocateRecord(), 5);
    setStatuses({10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    EXPECT_EQ(allocateRecord(), 10);  // 100% grows, then the first new slot
    EXPECT_EQ(recordFile.capacity, 20u);
    // Ten more slots of 754 bytes, 7540 in all, were added to the file.
    EXPECT_EQ(fileSize(recordFile.file), 8994 + 7540);
}

TEST_F(RecordFileTest, GrowthAndShrinkingRespectTheCapacityWord) {
    makeLayout("db.dat", {2});
    closeFile(recordFile.file);
    // The capacity is stored in 16 bits: 65525 can still grow, to 65535, while 65526 would need
    // 65536 and is refused. Shrinking takes away ten slots, so it is refused at 9 and at 0, where
    // the count would fall below zero.
    struct Case {
        uint16_t capacity;
        int grow, shrink;
    } cases[] = {{65525, 1, 1}, {65526, 0, 1}, {9, 1, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        Bytes b = contents("db.dat");
        b[kCapacityOffset] = static_cast<uint8_t>(c.capacity);
        b[1281] = static_cast<uint8_t>(c.capacity >> 8);
        writeContents("cap.dat", b);
        ASSERT_NE(openFile(kNoFile, path("cap.dat").c_str(), true), kNoFile);
        EXPECT_EQ(growFile(), c.grow) << c.capacity;
        EXPECT_EQ(recordFile.capacity, c.capacity + 10u * c.grow);
        closeFile(recordFile.file);
        // The growth just tested may have changed the capacity word, so it is put back before
        // shrinking is tried from the same starting value.
        b = contents("cap.dat");
        b[kCapacityOffset] = static_cast<uint8_t>(c.capacity);
        b[1281] = static_cast<uint8_t>(c.capacity >> 8);
        writeContents("cap.dat", b);
        ASSERT_NE(openFile(kNoFile, path("cap.dat").c_str(), true), kNoFile);
        EXPECT_EQ(shrinkFile(), c.shrink) << c.capacity;
        EXPECT_EQ(recordFile.capacity, c.capacity - 10u * c.shrink);
        closeFile(recordFile.file);
    }
    // A file without slots grows at the first allocation.
    ASSERT_NE(openFile(kNoFile, path("cap.dat").c_str(), true), kNoFile);
    // The last row left cap.dat with capacity 0, as shrinking was refused there.
    EXPECT_EQ(recordFile.capacity, 0u);
    EXPECT_EQ(allocateRecord(), 0);
    EXPECT_EQ(recordFile.capacity, 10u);
}

// ---- Compaction ----

// The compaction as first described: move the first occupied slot that
// follows a free one down by one, mark the vacated slot deleted, start over.
void referenceCompact(FileHandle f, uint64_t area, uint64_t rs, uint32_t capacity) {
    // The buffer starts at zero, so a status that lies past the end of the file reads as 0 and the
    // slot counts as free.
    auto status = [&](uint32_t s) {
        uint8_t b[2] = {};
        fileRead(f, area + s * rs, b, 2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    };
    Bytes slot(rs);
    bool moved = true;
    while (moved) {
        moved = false;
        int64_t free = -1;
        for (uint32_t s = 0; s < capacity; ++s) {
            // Statuses up to 9 are free and those from 10 on are occupied, templates included. As
            // free follows the scan, it is the slot directly before the first occupied one to be
            // moved.
            if (status(s) <= 9) {
                free = s;
            } else if (free >= 0) {
                // Cleared before each read, so a last slot cut short in the file travels with
                // zeros for its missing bytes and not with those of the record moved before it.
                std::fill(slot.begin(), slot.end(), 0);
                fileRead(f, area + s * rs, slot.data(), rs);
                fileWrite(f, area + free * rs, slot.data(), rs);
                // Only the status word of the vacated slot changes; the rest of the record stays
                // behind as a deleted copy, which the engine has to reproduce byte for byte.
                const uint8_t deleted[2] = {5, 0};
                fileWrite(f, area + s * rs, deleted, 2);
                moved = true;
                break;
            }
        }
    }
}

TEST_F(RecordFileTest, CompactionKeepsOrderAndLeavesDeletedCopies) {
    createAlarmLayout("db.dat");
    // The record with 103 goes from slot 3 to 2 and then to 1; the one with 104 goes from 4 to 3
    // and then to 2. Slots 3 and 4 are left deleted, and both hold 104, since that record passed
    // through slot 3 last. The template with status 21 moves like an alarm.
    setStatuses({10, 5, 0, 21, 10});
    for (int32_t s = 0; s < 5; ++s) writeNumber(s, 1, 100 + s);
    EXPECT_EQ(compactFile(), 1);
    EXPECT_EQ(statuses(), (std::vector<uint16_t>{10, 21, 10, 5, 5, 0, 0, 0, 0, 0}));
    std::vector<uint32_t> values;
    for (int32_t s = 0; s < 5; ++s) values.push_back(readNumber(s, 1));
    EXPECT_EQ(values, (std::vector<uint32_t>{100, 103, 104, 104, 104}));
}

TEST_F(RecordFileTest, CompactionMatchesTheSlotBySlotVersion) {
    // The seed is fixed, so a failing round number points to the same file on every run.
    std::mt19937 random(7);
    const std::vector<std::vector<uint16_t>> layouts = {{2}, {0}, {2, 11, 0}, kAlarmTypes};
    // The values crowd around the border between free (9) and occupied (10), and 0xFFFF shows that
    // a status is compared as an unsigned word.
    const uint16_t statusChoices[] = {0, 1, 5, 9, 10, 11, 21, 22, 0xFFFF};
    for (int round = 0; round < 120; ++round) {
        const auto& types = layouts[round % layouts.size()];
        makeLayout("a.dat", types);
        growTo(10 + 10 * (random() % 4));
        const uint32_t capacity = recordFile.capacity;
        const uint64_t area = recordFile.recordAreaOffset, rs = recordFile.recordSize;
        closeFile(recordFile.file);
        // Random slots: statuses from the interesting values, random bytes behind them.
        Bytes b = contents("a.dat");
        b.resize(area + capacity * rs);
        for (uint32_t s = 0; s < capacity; ++s) {
            uint16_t st = statusChoices[random() % std::size(statusChoices)];
            b[area + s * rs] = static_cast<uint8_t>(st);
            b[area + s * rs + 1] = static_cast<uint8_t>(st >> 8);
            for (uint64_t i = 2; i < rs; ++i) b[area + s * rs + i] = static_cast<uint8_t>(random());
        }
        // One byte short, the last slot has to be read as if the missing byte were zero, and
        // moving it must give the same file as the slow version.
        if (round % 5 == 0) b.resize(b.size() - 1);  // a last slot cut short
        writeContents("a.dat", b);
        writeContents("b.dat", b);

        ASSERT_NE(openFile(kNoFile, path("a.dat").c_str(), true), kNoFile);
        ASSERT_EQ(compactFile(), 1);
        closeFile(recordFile.file);
        // The reference works on the file through the platform calls alone, so an error in the
        // engine's own reading or writing cannot appear on both sides.
        FileHandle ref = fileOpenExisting(path("b.dat").c_str(), true, FileShare::None);
        referenceCompact(ref, area, rs, capacity);
        fileClose(ref);
        ASSERT_EQ(contents("a.dat"), contents("b.dat")) << "round " << round;
    }
}

TEST_F(RecordFileTest, CompactionRefusesSlotsNoLayoutCanHave) {
    // 65535 fields of 5000 bytes: a 327 MB slot.
    Bytes b(recordAreaOffsetFor(65535), 0);
    std::memcpy(b.data(), "DATA0007", 8);
    b[kFieldCountOffset] = 0xFF;
    b[kFieldCountOffset + 1] = 0xFF;
    b[kCapacityOffset] = 4;
    // The types are set but the offset words stay 0, which is why reading field 1 further down
    // meets the start of the header.
    for (uint32_t f = 1; f <= 65535; ++f) b[typeEntryOffset(f)] = 15;
    // The file ends after this one byte; the missing high byte reads as zero, so slot 0 has status
    // 10 and is in use.
    b.push_back(10);  // slot 0 status low byte
    writeContents("huge.dat", b);
    ASSERT_NE(openFile(kNoFile, path("huge.dat").c_str(), true), kNoFile);
    EXPECT_EQ(recordFile.recordSize, 2u + 65535u * 5000u);
    // Moving a record needs a buffer for a whole slot. At 327,675,002 bytes the engine gives up
    // before it changes anything, and copying fails likewise. Counting and allocating still work
    // below, as they need just the status words.
    EXPECT_EQ(compactFile(), 0);
    EXPECT_EQ(copyRecord(0, 1), 0);
    sortByField(1);
    EXPECT_EQ(countRecords(), 1);
    EXPECT_EQ(allocateRecord(), 1);
    EXPECT_EQ(readField(0, 1), 15);  // offset word 0: the field lies over the header
    EXPECT_STREQ(recordFile.textSlot, "DATA0007");
    closeFile(recordFile.file);
    // Only the one allocated status word changed, far out in the (sparse) file.
    Bytes after(b.size());
    std::ifstream in(host("huge.dat"), std::ios::binary);
    in.read(reinterpret_cast<char*>(after.data()), static_cast<std::streamsize>(after.size()));
    EXPECT_EQ(after, b);
}

// A new file a stop left half written beside the database is never read:
// a writable open deletes it, a read-only one leaves it alone.
TEST_F(RecordFileTest, WritableOpenDeletesAHalfMadeNewFileBesideIt) {
    createAlarmLayout("db.dat");
    closeFile(recordFile.file);
    const Bytes before = contents("db.dat");
    writeContents("db.dat New", Bytes(before.begin(), before.begin() + 100));
    // The first open is read-only and must leave the half-made file where it is; the writable open
    // after it removes it.
    ASSERT_NE(openFile(kNoFile, path("db.dat").c_str(), false), kNoFile);
    closeFile(recordFile.file);
    EXPECT_TRUE(fileExists(path("db.dat New").c_str()));
    ASSERT_NE(openFile(kNoFile, path("db.dat").c_str(), true), kNoFile);
    closeFile(recordFile.file);
    EXPECT_FALSE(fileExists(path("db.dat New").c_str()));
    EXPECT_EQ(contents("db.dat"), before);
}

// Another program holding the database for a moment after a compaction's new
// file took its name: the engine waits for it and goes on with the file.
TEST_F(RecordFileTest, TheOpenAfterTheMoveWaitsForAProgramHoldingTheFile) {
    createAlarmLayout("db.dat");
    growTo(60);
    // The even slots from 2 to 58 are 29 records, and slot 0 from the creation makes 30. Every
    // second slot is free, so there is a lot to move.
    for (int32_t s = 2; s < 60; s += 2) setStatus(s, StatusInUse);  // rewritten beside
    closeFile(recordFile.file);
    ASSERT_NE(openFile(kNoFile, path("db.dat").c_str(), true), kNoFile);
    fileSeam.logging = true;
    // Has the next writable opens meet a busy file, so compactFile returns 1 only if it keeps
    // trying after its new file has been moved into place.
    fileSeam.busyWritableOpens = 5;
    EXPECT_EQ(compactFile(), 1);
    // Without a replace in the log, the file would have been compacted in place and the waiting
    // would not have been tested. This is worked out before resetFileSeam, which may empty the
    // log, and asserted after it, so that a failure does not leave the seam altered.
    const bool moved =
        std::any_of(fileSeam.log.begin(), fileSeam.log.end(), [](const SeamEvent& e) {
            return e.call == SeamCall::Replace && e.path.ends_with("db.dat");
        });
    resetFileSeam();
    ASSERT_TRUE(moved) << "the compaction was written beside the file";
    ASSERT_NE(recordFile.file, kNoFile);
    EXPECT_EQ(countRecords(), 30);
    // Slot 29 is the last of the 30 records packed together, and writing to it shows that the
    // reopened file is writable.
    EXPECT_NE(writeNumber(29, 1, 7), 0);
    EXPECT_EQ(readNumber(29, 1), 7u);
}

TEST_F(RecordFileTest, FailedCompactionDoesNotShrinkOverRecords) {
    // Slots of 70002 bytes: compaction cannot get its buffer and moves nothing,
    // so the last ten slots still hold records when the load says "shrink".
    ASSERT_NE(createFile(kNoFile, path("wide.dat").c_str(), 14), kNoFile);
    // Fourteen fields of 5000 bytes and the status word give 70002 bytes a slot. The last field
    // would start at 66412, more than an offset word can hold.
    for (uint32_t f = 1; f <= 14; ++f) ASSERT_EQ(setFieldType(f, 15), 1);
    finishLayout();  // 0: the layout does not fit the offset words, but it is written
    ASSERT_EQ(recordFile.recordSize, 2u + 14u * 5000u);
    growTo(60);
    // With 41 of 60 in use the load is below 70 percent, so an allocation would try to compact and
    // then cut off the last ten slots.
    for (int32_t slot = 19; slot < 60; ++slot) setStatus(slot, StatusInUse);  // 41 of 60: 68 %
    ASSERT_EQ(compactFile(), 0);

    // Slot 0 is the first free slot and is used as it is. The file must keep its 60 slots, since
    // without a compaction slots 50 to 59 still hold records and cutting them off would lose ten.
    EXPECT_EQ(allocateRecord(), 0);
    EXPECT_EQ(recordFile.capacity, 60u);
    EXPECT_EQ(countRecords(), 42);
    for (int32_t slot = 50; slot < 60; ++slot) EXPECT_EQ(getStatus(slot), StatusInUse) << slot;
}

// ---- Counting and navigation ----

TEST_F(RecordFileTest, NavigationEdges) {
    createAlarmLayout("db.dat");
    // The alarms are in slots 1, 3 and 5. The template in slot 4 has status 21, so counting and
    // stepping pass over it.
    setStatuses({5, 10, 0, 10, 21, 10, 5, 0, 0, 0});
    EXPECT_EQ(countRecords(), 3);
    EXPECT_EQ(firstRecord(), 1);
    // Next and previous return their argument when there is no further alarm, so a caller
    // recognises the end by an unchanged slot and not by -1. Ordinals count from 1, and anything
    // that is not an alarm has the ordinal -1. The search for a status includes its starting slot,
    // takes a negative start as 0 and gives -1 beyond the end.
    struct Case {
        const char* op;
        std::function<int32_t(int32_t)> call;
        int32_t argument, result;
    } cases[] = {
        {"next", nextRecord, -1, 1},
        {"next", nextRecord, 1, 3},
        {"next", nextRecord, 4, 5},
        {"next", nextRecord, 5, 5},
        {"next", nextRecord, 7, 7},
        {"next", nextRecord, 12, 12},
        {"previous", previousRecord, 0, 0},
        {"previous", previousRecord, 1, 1},
        {"previous", previousRecord, 3, 1},
        {"previous", previousRecord, 5, 3},
        {"previous", previousRecord, 9, 5},
        {"previous", previousRecord, 50, 5},
        {"ordinal", ordinalOf, 1, 1},
        {"ordinal", ordinalOf, 3, 2},
        {"ordinal", ordinalOf, 5, 3},
        {"ordinal", ordinalOf, 4, -1},
        {"ordinal", ordinalOf, 0, -1},
        {"ordinal", ordinalOf, 10, -1},
        {"ordinal", ordinalOf, -1, -1},
        {"recordAt", recordAt, 0, -1},
        {"recordAt", recordAt, 1, 1},
        {"recordAt", recordAt, 3, 5},
        {"recordAt", recordAt, 4, -1},
        {"recordAt", recordAt, -2, -1},
        {"find 21", [](int32_t s) { return findStatus(21, s); }, 0, 4},
        {"find 5", [](int32_t s) { return findStatus(5, s); }, 0, 0},
        {"find 5", [](int32_t s) { return findStatus(5, s); }, 1, 6},
        {"find 10", [](int32_t s) { return findStatus(10, s); }, 6, -1},
        {"find 0", [](int32_t s) { return findStatus(0, s); }, -5, 2},
        {"find 0", [](int32_t s) { return findStatus(0, s); }, 100, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(c.argument), c.result) << c.op << "(" << c.argument << ")";
}

// ---- Search ----

TEST_F(RecordFileTest, RecordMatchesTextAnywhereIgnoringLetterCase) {
    makeLayout("db.dat", {2, 13});
    // Only letters are folded: [ and { differ by the same bit as a capital and its small letter,
    // yet must not match. In "aaab" the search for "aab" fails at the first character and has to
    // start again from the second. An empty search matches any text.
    struct Case {
        const char* field;
        const char* search;
        bool matches;
    } cases[] = {
        {"xAAB", "ab", true}, {"xaab", "AB", true}, {"abc", "abd", false},
        {"a-b", "A-B", true}, {"[", "{", false},    {"", "", true},
        {"abc", "", true},    {"ab", "abc", false}, {"aaab", "aab", true},
    };
    for (const Case& c : cases) {
        // The number is zero, and zero is never a match for a number, so the result depends on the
        // text alone.
        writeNumber(0, 1, 0);
        writeText(0, 2, c.field);
        std::snprintf(recordFile.searchText, sizeof recordFile.searchText, "%s", c.search);
        EXPECT_EQ(recordMatches(0), c.matches ? 0 : -1) << c.field << " / " << c.search;
    }
}

TEST_F(RecordFileTest, RecordMatchesNumbersExceptZero) {
    makeLayout("db.dat", {2, 0, 11});
    // A number matches as a whole, so 70 is not found by 7, and a zero field is not found by 0, as
    // nearly every record would be. A number with all bits set is not found by its unsigned
    // digits. The second field is a single byte, where 300 would be cut to 44, so the rows with
    // 300 and 44 show that each field is read at its own width.
    struct Case {
        uint32_t first, second;
        const char* search;
        bool matches;
    } cases[] = {
        {7, 0, "7", true},
        {0, 7, "7", true},
        {0, 0, "0", false},
        {70, 0, "7", false},
        {0xFFFFFFFF, 0, "4294967295", false},
        {300, 44, "44", true},
        {300, 44, "300", true},
        {0, 0, "", true},
    };
    for (const Case& c : cases) {
        writeNumber(0, 1, c.first);
        writeNumber(0, 2, c.second);
        // The text holds no digits, so it cannot cause a match in the number rows. It is empty for
        // the empty search, which must match even then.
        writeText(0, 3, c.search[0] ? "text" : "");
        std::snprintf(recordFile.searchText, sizeof recordFile.searchText, "%s", c.search);
        EXPECT_EQ(recordMatches(0), c.matches ? 0 : -1)
            << c.first << "," << c.second << " / " << c.search;
    }
}

TEST_F(RecordFileTest, SearchVisitsOnlyAlarms) {
    createAlarmLayout("db.dat");
    // Slot 1 is deleted and slot 4 is a template. Both hold a text with "ab" and must be passed
    // over, which is why the search from slot 0 goes on to slot 5.
    setStatuses({10, 5, 10, 10, 21, 10});
    writeText(0, 15, "xAAB");
    writeText(1, 15, "ab deleted");
    writeText(2, 16, "hello");
    writeNumber(3, 3, 7);
    writeText(4, 17, "ab template");
    writeText(5, 17, "AB");
    // The starting slot itself is left out in both directions, so a repeated search moves on:
    // forward from 0 finds 5, and backward from 5 finds 0. Forward starts at -1 to include slot 0,
    // and a backward start past the end covers the whole file.
    struct Case {
        const char* search;
        bool forward;
        int32_t from, result;
    } cases[] = {
        {"ab", true, -1, 0},  {"ab", true, 0, 5},   {"ab", true, 5, -1}, {"ab", false, 5, 0},
        {"ab", false, 0, -1}, {"ab", false, 99, 5}, {"7", true, 0, 3},   {"7", false, 3, -1},
        {"0", true, -1, -1},  {"LL", false, 5, 2},  {"", true, 2, 3},
    };
    for (const Case& c : cases) {
        std::snprintf(recordFile.searchText, sizeof recordFile.searchText, "%s", c.search);
        EXPECT_EQ(c.forward ? searchForward(c.from) : searchBackward(c.from), c.result)
            << c.search << (c.forward ? " forward from " : " backward from ") << c.from;
    }
}

// ---- Sorting ----

// The sort as first described: compact, then exchange adjacent occupied slots
// whose lower key collates greater, pass after pass, reading keys from the file.
void referenceSort(FileHandle f, uint64_t area, uint64_t rs, uint32_t capacity, uint32_t field) {
    // Compacting first puts the occupied slots side by side, so exchanges between neighbours can
    // reach all of them.
    referenceCompact(f, area, rs, capacity);
    uint8_t entry[4] = {};
    fileRead(f, typeEntryOffset(field), entry, kTypeEntryBytes);
    const uint16_t type = static_cast<uint16_t>(entry[0] | entry[1] << 8);
    const uint64_t offset = static_cast<uint64_t>(entry[2] | entry[3] << 8);
    auto status = [&](uint32_t s) {
        uint8_t b[2] = {};
        fileRead(f, area + s * rs, b, 2);
        return b[0] | b[1] << 8;
    };
    auto key = [&](uint32_t s) {
        if (type >= 10) {
            char text[1024] = {};
            // The offset word already contains the position of the record area, so the slot adds
            // only its own distance. The buffer is zeroed and one byte longer than the longest
            // read, which ends the text in any case.
            fileRead(f, s * rs + offset, text, std::min<uint32_t>(fieldWidth(type), 1023));
            return std::string(text);
        }
        uint8_t v[4] = {};
        fileRead(f, s * rs + offset, v, std::min<uint32_t>(fieldWidth(type), 4));
        // Numbers are compared as signed decimal text. In fields of one or two bytes the upper
        // bytes stay zero, so their values come out positive.
        return std::to_string(
            static_cast<int32_t>(v[0] | v[1] << 8 | v[2] << 16 | uint32_t{v[3]} << 24));
    };
    Bytes a(rs), b(rs);
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (uint32_t s = 0; s + 1 < capacity; ++s) {
            if (status(s) < 10 || status(s + 1) < 10) continue;
            // Equal keys are left as they are, which makes the order stable. It also ends the
            // loop: exchanging equal neighbours would go on forever.
            if (platformCompareText(key(s).c_str(), key(s + 1).c_str()) <= 0) continue;
            fileRead(f, area + s * rs, a.data(), rs);
            fileRead(f, area + (s + 1) * rs, b.data(), rs);
            fileWrite(f, area + s * rs, b.data(), rs);
            fileWrite(f, area + (s + 1) * rs, a.data(), rs);
            exchanged = true;
        }
    }
}

TEST_F(RecordFileTest, NumbersSortByTheirText) {
    makeLayout("db.dat", {2, 11});
    setStatuses({10, 21, 5, 10, 10});
    // The value 55 sits in the deleted slot 2 and must not come back. The others sort as the texts
    // -3, 10, 100 and 9, so 100 stands before 9. The template keeps its status 21 as it moves
    // among the alarms.
    const uint32_t values[] = {9, 100, 55, 10, static_cast<uint32_t>(-3)};
    for (int32_t s = 0; s < 5; ++s) writeNumber(s, 1, values[s]);
    sortByField(1);
    std::vector<std::pair<uint16_t, int32_t>> got;
    for (int32_t s = 0; s < 4; ++s)
        got.emplace_back(getStatus(s), static_cast<int32_t>(readNumber(s, 1)));
    const std::vector<std::pair<uint16_t, int32_t>> expected = {
        {10, -3}, {10, 10}, {21, 100}, {10, 9}};
    EXPECT_EQ(got, expected);
    // After the compaction four records are left in slots 0 to 3, and the vacated slot 4 is marked
    // deleted.
    EXPECT_EQ(getStatus(4), StatusDeleted);
}

TEST_F(RecordFileTest, SortMatchesTheExchangeSort) {
    std::mt19937 random(11);
    const char* texts[] = {"", "a", "b", "ab", "ba", "B", "abc", "a b", "zz", "Zz", "10", "9"};
    const uint16_t statusChoices[] = {0, 5, 9, 10, 10, 10, 21, 22};
    // Rounds from 60 on: the occupied slots first and only free ones after
    // them (the sort reads the statuses with the run), in every other round
    // with one free slot among them too (the compaction comes first).
    std::mt19937 shape(7);
    const uint16_t freeChoices[] = {0, 5, 9}, occupiedChoices[] = {10, 10, 21, 22};
    for (int round = 0; round < 120; ++round) {
        makeLayout("a.dat", {2, 11, 0, 15});
        growTo(10 + 10 * (random() % 3));
        const uint32_t capacity = recordFile.capacity;
        // Occupied may be 0 or the whole capacity, so empty and completely full files occur as
        // well. The hole matters only when it falls inside the occupied slots.
        const uint32_t occupied = shape() % (capacity + 1), hole = shape() % capacity;
        for (uint32_t s = 0; s < capacity; ++s) {
            uint16_t status = statusChoices[random() % std::size(statusChoices)];
            if (round >= 60)
                status = s >= occupied || (round % 2 && s == hole)
                             ? freeChoices[shape() % std::size(freeChoices)]
                             : occupiedChoices[shape() % std::size(occupiedChoices)];
            setStatus(static_cast<int32_t>(s), status);
            writeNumber(static_cast<int32_t>(s), 1,
                        static_cast<uint32_t>(static_cast<int>(random() % 40) - 10));
            writeText(static_cast<int32_t>(s), 2, texts[random() % std::size(texts)]);
            writeNumber(static_cast<int32_t>(s), 3, s);  // tells equal keys apart
            writeText(static_cast<int32_t>(s), 4, texts[random() % std::size(texts)]);
        }
        const uint64_t area = recordFile.recordAreaOffset, rs = recordFile.recordSize;
        closeFile(recordFile.file);
        Bytes original = contents("a.dat");
        writeContents("b.dat", original);
        // The rounds take the four fields in turn: a number, a short text, a single byte and a
        // long text.
        const uint32_t field = 1 + round % 4;
        ASSERT_NE(openFile(kNoFile, path("a.dat").c_str(), true), kNoFile);
        sortByField(field);
        closeFile(recordFile.file);
        FileHandle ref = fileOpenExisting(path("b.dat").c_str(), true, FileShare::None);
        referenceSort(ref, area, rs, capacity, field);
        fileClose(ref);
        // Whole files are compared, so the free slots behind the records must match too, not just
        // the sorted order.
        ASSERT_EQ(contents("a.dat"), contents("b.dat")) << "round " << round << " field " << field;
    }
}

// A long run with keys longer than the eight bytes compared at a time:
// every record whole, in the collation's order, equal texts in their old
// order.
TEST_F(RecordFileTest, LongRunSortsStablyInTheCollationsOrder) {
    constexpr uint32_t kRecords = 10003;
    uint64_t area, rs;
    // A slot has 306 bytes: the status at 0, the number at 2 and the text from 6 to the end.
    Bytes b = recordsOf("big.dat", {2, 13}, kRecords, &area, &rs);
    const char* texts[] = {"pear", "Pear", "apple", "apple pie", "Apple", "fig", "", "10", "9"};
    std::mt19937 random(5);
    for (uint32_t s = 0; s < kRecords; ++s) {
        uint8_t* slot = &b[area + s * rs];
        slot[0] = StatusInUse;
        // The number keeps each record's old slot, which the checks below use to find its original
        // bytes and to judge the order of equal texts.
        std::memcpy(slot + 2, &s, 4);  // where it was
        const char* text = texts[random() % std::size(texts)];
        std::memcpy(slot + 6, text, std::strlen(text));
        slot[rs - 1] = static_cast<uint8_t>(random());  // bytes past the text travel too
    }
    writeContents("big.dat", b);
    ASSERT_NE(openFile(kNoFile, path("big.dat").c_str(), true), kNoFile);
    sortByField(2);
    closeFile(recordFile.file);
    const Bytes sorted = contents("big.dat");
    ASSERT_EQ(sorted.size(), b.size());
    // Each old slot number may turn up once. With as many records as slots, this shows that none
    // was lost or doubled.
    std::vector<bool> seen(kRecords, false);
    uint32_t previous = 0;
    for (uint32_t s = 0; s < kRecords; ++s) {
        const uint8_t* slot = &sorted[area + s * rs];
        uint32_t was;
        std::memcpy(&was, slot + 2, 4);
        ASSERT_LT(was, kRecords);
        ASSERT_FALSE(seen[was]) << "slot " << s;
        seen[was] = true;
        ASSERT_EQ(std::memcmp(slot, &b[area + was * rs], rs), 0) << "slot " << s;
        if (s > 0) {
            // slot - rs is the slot before this one, and 6 is where its text begins.
            const int order = platformCompareText(reinterpret_cast<const char*>(slot - rs + 6),
                                                  reinterpret_cast<const char*>(slot + 6));
            ASSERT_LE(order, 0) << "slot " << s;
            if (order == 0) {
                // The records started in the order of their numbers, so among equal texts the
                // number must rise.
                ASSERT_LT(previous, was) << "slot " << s;
            }
        }
        previous = was;
    }
}

// The key helpers are kept between sorts: runs sorted one after another in
// one process, by one field and then the other, each come out whole, in the
// collation's order and stable against the order before it.
TEST_F(RecordFileTest, RunsSortedOneAfterAnotherByTheKeptHelpers) {
    constexpr uint32_t kRecords = 3001;  // blocks enough for every helper
    uint64_t area, rs;
    // The number is at 2, the first text at 6 and the second at 6 + 300 = 306.
    Bytes b = recordsOf("again.dat", {2, 13, 13}, kRecords, &area, &rs);
    const char* texts[] = {"pear", "Pear", "apple", "apple pie", "Apple", "fig", "", "10", "9"};
    std::mt19937 random(11);
    std::vector<std::string> first(kRecords), second(kRecords);
    for (uint32_t s = 0; s < kRecords; ++s) {
        uint8_t* slot = &b[area + s * rs];
        slot[0] = StatusInUse;
        std::memcpy(slot + 2, &s, 4);  // where it was
        first[s] = texts[random() % std::size(texts)];
        // Nine texts with three possible digits give at most 27 different keys for 3001 records,
        // so nearly every neighbour comparison tests the order of equal keys.
        second[s] = texts[random() % std::size(texts)] + std::to_string(random() % 3);
        std::memcpy(slot + 6, first[s].data(), first[s].size());
        std::memcpy(slot + 306, second[s].data(), second[s].size());
    }
    writeContents("again.dat", b);
    ASSERT_NE(openFile(kNoFile, path("again.dat").c_str(), true), kNoFile);
    std::vector<uint32_t> placeBefore(kRecords);  // each record's slot before the sort
    for (uint32_t s = 0; s < kRecords; ++s) placeBefore[s] = s;
    // Going back to a field after sorting by the other one shows whether keys from an earlier sort
    // are used again by mistake.
    for (const uint32_t field : {2u, 3u, 2u, 3u}) {
        SCOPED_TRACE(field);
        sortByField(field);
        // kRecords is no valid slot, so it marks a record that has not been met yet.
        std::vector<uint32_t> place(kRecords, kRecords);
        std::string previous;
        uint32_t previousWas = 0;
        char text[301];
        for (uint32_t s = 0; s < kRecords; ++s) {
            const uint32_t was = readNumber(static_cast<int32_t>(s), 1);
            ASSERT_LT(was, kRecords);
            ASSERT_EQ(place[was], kRecords) << "slot " << s << " repeats a record";
            place[was] = s;
            // Both texts are checked against the record's number, so a sort that moved a key
            // without the rest of its record would fail here.
            ASSERT_EQ(readText(static_cast<int32_t>(s), 2, text, sizeof text), first[was]);
            ASSERT_EQ(readText(static_cast<int32_t>(s), 3, text, sizeof text), second[was]);
            const std::string key = field == 2 ? first[was] : second[was];
            if (s > 0) {
                const int order = platformCompareText(previous.c_str(), key.c_str());
                ASSERT_LE(order, 0) << "slot " << s;
                if (order == 0) {
                    // Equal keys must keep the order they had just before this sort, which from
                    // the second sort on is no longer the order in which the file was made.
                    ASSERT_LT(placeBefore[previousWas], placeBefore[was]) << "slot " << s;
                }
            }
            previous = key;
            previousWas = was;
        }
        placeBefore = place;
    }
}

TEST_F(RecordFileTest, SortDoesNothingForFieldZeroOrTinyFiles) {
    makeLayout("db.dat", {2});
    // The free slot in front and the falling keys 2 and 1 mean that either a compaction or a sort
    // would change the bytes, so an equal file rules out both.
    setStatuses({5, 10, 10});
    writeNumber(1, 1, 2);
    writeNumber(2, 1, 1);
    closeFile(recordFile.file);
    const Bytes before = contents("db.dat");
    ASSERT_NE(openFile(kNoFile, path("db.dat").c_str(), true), kNoFile);
    sortByField(0);
    closeFile(recordFile.file);
    EXPECT_EQ(contents("db.dat"), before);

    Bytes tiny = before;
    // Two slots are left, the first deleted and the second in use. Even the compaction is skipped,
    // or the record would have moved down to slot 0.
    tiny[kCapacityOffset] = 2;
    writeContents("tiny.dat", tiny);
    ASSERT_NE(openFile(kNoFile, path("tiny.dat").c_str(), true), kNoFile);
    sortByField(1);
    closeFile(recordFile.file);
    EXPECT_EQ(contents("tiny.dat"), tiny);
}

}  // namespace
