// The registry of held slots. It is never destroyed, so a HeldSlot with
// static storage may register and unregister at any point of the process.
#include "storage/held_slot.h"

#include <algorithm>
#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    std::vector<HeldSlot*> holders;
    std::vector<SlotMoveListener> listeners;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

bool byFrom(const SlotMove& a, const SlotMove& b) { return a.from < b.from; }
bool byTo(const SlotMove& a, const SlotMove& b) { return a.to < b.to; }

}  // namespace

SlotMoves::SlotMoves(std::vector<SlotMove> moves) : byOrigin_(std::move(moves)) {
    // Moves mostly come in one order or both (a sort's by where they go, a
    // compaction's both ways): those are only checked. The comparisons are
    // lambdas so that the sort of a whole sort's moves inlines them.
    const auto from = [](const SlotMove& a, const SlotMove& b) { return a.from < b.from; };
    const auto to = [](const SlotMove& a, const SlotMove& b) { return a.to < b.to; };
    byDestination_ = byOrigin_;
    if (!std::is_sorted(byOrigin_.begin(), byOrigin_.end(), from))
        std::sort(byOrigin_.begin(), byOrigin_.end(), from);
    if (!std::is_sorted(byDestination_.begin(), byDestination_.end(), to))
        std::sort(byDestination_.begin(), byDestination_.end(), to);
}

int32_t SlotMoves::destinationOf(int32_t slot) const {
    auto it = std::lower_bound(byOrigin_.begin(), byOrigin_.end(), SlotMove{slot, 0}, byFrom);
    return it != byOrigin_.end() && it->from == slot ? it->to : slot;
}

int32_t SlotMoves::originOf(int32_t slot) const {
    auto it =
        std::lower_bound(byDestination_.begin(), byDestination_.end(), SlotMove{0, slot}, byTo);
    return it != byDestination_.end() && it->to == slot ? it->from : slot;
}

HeldSlot::HeldSlot(int32_t slot) : slot_(slot) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.holders.push_back(this);
}

HeldSlot::~HeldSlot() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.holders.erase(std::find(r.holders.begin(), r.holders.end(), this));
}

void HeldSlot::set(int32_t slot) {
    // Under the lock, so a value set while a report runs is never remapped twice.
    std::lock_guard<std::mutex> hold(registry().lock);
    slot_ = slot < 0 ? kSlotGone : slot;
}

int32_t HeldSlot::take() {
    std::lock_guard<std::mutex> hold(registry().lock);
    return slot_.exchange(kSlotGone);
}

void addSlotMoveListener(SlotMoveListener listener) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (std::find(r.listeners.begin(), r.listeners.end(), listener) == r.listeners.end())
        r.listeners.push_back(listener);
}

void reportSlotMoves(std::vector<SlotMove> list) {
    if (!list.empty()) reportSlotMoves(SlotMoves(std::move(list)));
}

void reportSlotMoves(const SlotMoves& moves) {
    if (moves.moves().empty()) return;
    Registry& r = registry();
    std::vector<SlotMoveListener> listeners;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        for (HeldSlot* h : r.holders) {
            const int32_t slot = h->slot_.load();
            if (slot >= 0) h->slot_ = moves.destinationOf(slot);
        }
        listeners = r.listeners;
    }
    // Outside the lock: a listener may set held slots itself.
    for (SlotMoveListener listener : listeners) listener(moves);
}

void reportSlotFreed(int32_t slot) {
    if (slot < 0) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (HeldSlot* h : r.holders)
        if (h->slot_.load() == slot) h->slot_ = kSlotGone;
}

void forgetHeldSlots() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (HeldSlot* h : r.holders) h->slot_ = kSlotGone;
}
