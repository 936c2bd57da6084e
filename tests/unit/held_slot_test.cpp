// Held slots against the record engine: whatever compacts, sorts, deletes
// or reuses slots, a HeldSlot names the record it named before, or none.
#include "storage/held_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fake_file_seam.h"
#include "program_state.h"
#include "storage/alarm_record.h"
#include "storage/record_file.h"
#include "test_files.h"

namespace {

// Field 1 numbers the records; field 2 is the sort key.
class HeldSlotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(dir_.ok());
        const std::string path = dir_.program() + "h.dat";
        ASSERT_NE(createFile(kNoFile, path.c_str(), 2), kNoFile);
        setHeaderWord(1);
        setFieldType(1, 2);
        setFieldType(2, 11);
        finishLayout();
    }
    void TearDown() override { resetProgramState(); }

    // A record numbered id in a newly allocated slot.
    int32_t add(uint32_t id, const char* key) {
        const int32_t slot = allocateRecord();
        writeNumber(slot, 1, id);
        writeText(slot, 2, key);
        return slot;
    }

    // The file opened again for writing (so its changes are journaled), a
    // holder on each of slots, and the seam counting from here with its
    // failAt-th mutating call failing.
    std::vector<std::unique_ptr<HeldSlot>> reopenHolding(const std::vector<int32_t>& slots,
                                                         int failAt) {
        closeFile(recordFile.file);
        std::vector<std::unique_ptr<HeldSlot>> held;
        if (openFile(kNoFile, (dir_.program() + "h.dat").c_str(), true) == kNoFile) return held;
        for (int32_t s : slots) held.push_back(std::make_unique<HeldSlot>(s));
        resetFileSeam();
        fileSeam.failAt = failAt;
        return held;
    }

    TempDirectory dir_{"held"};
};

TEST_F(HeldSlotTest, MovesTableFindsBothWays) {
    const SlotMoves moves({{7, 2}, {3, 0}, {9, 7}});
    const std::pair<int32_t, int32_t> cases[] = {{3, 0}, {7, 2}, {9, 7}, {2, 2}, {0, 0}};
    for (auto [from, to] : cases) EXPECT_EQ(moves.destinationOf(from), to) << from;
    const std::pair<int32_t, int32_t> back[] = {{0, 3}, {2, 7}, {7, 9}, {3, 3}, {9, 9}};
    for (auto [to, from] : back) EXPECT_EQ(moves.originOf(to), from) << to;
}

TEST_F(HeldSlotTest, CompactionAtAllocationCarriesHolders) {
    // 60 slots, the first ten deleted: the allocation compacts.
    std::vector<int32_t> slots;
    for (uint32_t id = 0; id < 50; ++id) slots.push_back(add(id, "k"));
    HeldSlot deleted(slots[3]);
    for (int i = 0; i < 10; ++i) deleteRecord(slots[i]);
    EXPECT_TRUE(deleted.gone());
    std::vector<std::unique_ptr<HeldSlot>> held;
    for (int i = 10; i < 50; ++i) held.push_back(std::make_unique<HeldSlot>(slots[i]));

    const int32_t fresh = add(1000, "new");
    ASSERT_GE(fresh, 0);
    for (int i = 10; i < 50; ++i) {
        const HeldSlot& h = *held[i - 10];
        ASSERT_FALSE(h.gone());
        EXPECT_EQ(readNumber(h, 1), static_cast<uint32_t>(i)) << "record " << i;
    }
    EXPECT_LT(held[0]->get(), 10);  // it did move
}

TEST_F(HeldSlotTest, DeletionAndReuseLeaveHoldersWithNothing) {
    const int32_t a = add(1, "a");
    const int32_t b = add(2, "b");
    HeldSlot heldA(a), heldB(b), again(b);
    deleteRecord(a);
    EXPECT_TRUE(heldA.gone());
    EXPECT_EQ(heldB.get(), b);
    // Freed by its status word, as the options sheet frees a template.
    ASSERT_EQ(setStatus(b, StatusDeleted), 1);
    EXPECT_TRUE(heldB.gone());
    EXPECT_TRUE(again.gone());
    // A slot held while free names nothing once it is handed out again.
    heldB = b;
    const int32_t reused = allocateRecord();
    ASSERT_EQ(reused, a);  // the lowest free slot
    const int32_t next = allocateRecord();
    ASSERT_EQ(next, b);
    EXPECT_TRUE(heldB.gone());
}

TEST_F(HeldSlotTest, SortCarriesEveryHolderToItsRecord) {
    std::mt19937 random(5);
    const char* keys[] = {"d", "a", "c", "b", "a", "", "zz", "B"};
    for (uint32_t round = 0; round < 20; ++round) {
        SetUp();
        std::vector<int32_t> slots;
        for (uint32_t id = 0; id < 40u + round; ++id)
            slots.push_back(add(id, keys[random() % std::size(keys)]));
        std::vector<std::unique_ptr<HeldSlot>> held;
        for (int32_t s : slots) held.push_back(std::make_unique<HeldSlot>(s));
        std::vector<bool> alive(slots.size(), true);
        for (size_t i = 0; i < slots.size(); ++i)
            if (random() % 4 == 0) {
                deleteRecord(slots[i]);
                alive[i] = false;
            }
        sortByField(2);
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!alive[i]) {
                EXPECT_TRUE(held[i]->gone()) << "round " << round << " record " << i;
                continue;
            }
            ASSERT_FALSE(held[i]->gone()) << "round " << round << " record " << i;
            EXPECT_EQ(readNumber(*held[i], 1), i) << "round " << round;
        }
        closeFile(recordFile.file);
    }
}

// A sort whose change is undone (one of its writes failed, a full disk)
// leaves every record where it was, its compaction's moves included: the
// holders must still name their own records then. In place under the
// journal, and beside the database (the larger file).
TEST_F(HeldSlotTest, UndoneSortLeavesHoldersOnTheirRecords) {
    const uint32_t deleted[] = {1, 4, 5};  // the compaction moves the rest down
    for (const uint32_t count : {30u, 300u}) {
        for (int failAt = 1;; ++failAt) {
            SetUp();
            std::vector<int32_t> slots;
            for (uint32_t id = 0; id < count; ++id)
                slots.push_back(add(id, std::string(1, static_cast<char>('z' - id % 26)).c_str()));
            for (uint32_t id : deleted) deleteRecord(slots[id]);
            const auto held = reopenHolding(slots, failAt);
            ASSERT_EQ(held.size(), slots.size());
            sortByField(2);
            const int calls = fileSeam.calls;
            resetFileSeam();
            for (uint32_t id = 0; id < count; ++id) {
                if (std::find(std::begin(deleted), std::end(deleted), id) != std::end(deleted))
                    continue;
                ASSERT_FALSE(held[id]->gone()) << count << " records, call " << failAt;
                ASSERT_EQ(readNumber(*held[id], 1), id) << count << " records, call " << failAt;
            }
            closeFile(recordFile.file);
            if (failAt > calls) break;
        }
    }
}

// The same for an add whose compaction was undone with it (its own status
// write failed): no slot is given, and the holders stay on their records.
TEST_F(HeldSlotTest, UndoneAddLeavesHoldersOnTheirRecords) {
    for (int failAt = 1;; ++failAt) {
        SetUp();
        std::vector<int32_t> slots;
        for (uint32_t id = 0; id < 50; ++id) slots.push_back(add(id, "k"));
        for (int i = 0; i < 10; ++i) deleteRecord(slots[i]);  // the add compacts
        const auto held = reopenHolding(slots, failAt);
        ASSERT_EQ(held.size(), slots.size());
        const int32_t fresh = allocateRecord();
        const int calls = fileSeam.calls;
        resetFileSeam();
        for (uint32_t id = 10; id < 50; ++id) {
            ASSERT_FALSE(held[id]->gone()) << "call " << failAt << " record " << id;
            ASSERT_EQ(readNumber(*held[id], 1), id) << "call " << failAt;
            ASSERT_NE(held[id]->get(), fresh) << "call " << failAt;
        }
        closeFile(recordFile.file);
        if (failAt > calls) break;
    }
}

std::vector<SlotMove> lastMoves;
void recordMoves(const SlotMoves& moves) { lastMoves = moves.moves(); }

TEST_F(HeldSlotTest, ListenersSeeEachMoveAfterItIsInTheFile) {
    addSlotMoveListener(recordMoves);
    add(0, "b");
    add(1, "a");
    lastMoves.clear();
    sortByField(2);
    ASSERT_EQ(lastMoves.size(), 2u);
    EXPECT_EQ(lastMoves[0].from, 0);
    EXPECT_EQ(lastMoves[0].to, 1);
    EXPECT_EQ(readNumber(lastMoves[0].to, 1), 0u);
    lastMoves.clear();
    sortByField(2);  // already in order: nothing moves, nothing is reported
    EXPECT_TRUE(lastMoves.empty());
}

TEST_F(HeldSlotTest, ForgettingEmptiesEveryHolder) {
    HeldSlot a(add(0, "a")), b(add(1, "b"));
    forgetHeldSlots();
    EXPECT_TRUE(a.gone());
    EXPECT_TRUE(b.gone());
}

}  // namespace
