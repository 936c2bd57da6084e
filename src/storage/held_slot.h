#pragma once
// Slot numbers that survive moves. The record engine moves records (the
// compaction inside allocateRecord and sortByField) and hands a freed slot
// to the next new record. Code that keeps a slot number across any engine
// call keeps it in a HeldSlot: the engine tells every live HeldSlot where its
// record went, and sets it to kSlotGone when the record is deleted or its
// slot is given to another record. A holder that needs more than one record
// followed (the scheduler's same-moment positions) installs a listener that
// sees every move instead.
//
// Reports come from the thread that runs the engine call (it holds
// DatabaseBusy); a HeldSlot may live on any thread, and get() may be called
// at any time.
#include <atomic>
#include <cstdint>
#include <vector>

constexpr int32_t kSlotGone = -1;

struct SlotMove {
    int32_t from = 0;
    int32_t to = 0;
};

// One engine call's moves, sorted by `from`; a slot not listed kept its record.
class SlotMoves {
  public:
    explicit SlotMoves(std::vector<SlotMove> moves);
    // Where the record that was in `slot` is now.
    int32_t destinationOf(int32_t slot) const;
    // Where the record now in `slot` was before.
    int32_t originOf(int32_t slot) const;
    const std::vector<SlotMove>& moves() const { return byOrigin_; }

  private:
    std::vector<SlotMove> byOrigin_;
    std::vector<SlotMove> byDestination_;
};

class HeldSlot {
  public:
    explicit HeldSlot(int32_t slot = kSlotGone);
    ~HeldSlot();
    HeldSlot(const HeldSlot&) = delete;
    // Holds what the other holds (each registers on its own).
    HeldSlot& operator=(const HeldSlot& other) {
        set(other.get());
        return *this;
    }

    int32_t get() const { return slot_.load(); }
    void set(int32_t slot);
    HeldSlot& operator=(int32_t slot) {
        set(slot);
        return *this;
    }
    operator int32_t() const { return get(); }
    bool gone() const { return get() < 0; }
    // What it held, leaving it empty (one taker wins).
    int32_t take();

  private:
    friend void reportSlotMoves(const SlotMoves& moves);
    friend void reportSlotFreed(int32_t slot);
    friend void forgetHeldSlots();
    std::atomic<int32_t> slot_;
};

// Called with every engine call's moves, after the file holds them and
// before the call returns (the caller's DatabaseBusy is still held, so a
// listener may read the records at their new places).
using SlotMoveListener = void (*)(const SlotMoves& moves);
void addSlotMoveListener(SlotMoveListener listener);

// The engine's reports. An empty list reports nothing.
void reportSlotMoves(std::vector<SlotMove> moves);
void reportSlotMoves(const SlotMoves& moves);
// The record in slot is deleted, or the slot now holds another record.
void reportSlotFreed(int32_t slot);
// Another database is open: no held slot names anything in it.
void forgetHeldSlots();
