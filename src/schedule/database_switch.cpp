/*
 * Replaces the open database file with a new, moved or copied one. Each switch first asks
 * switchRefusedForNotifications, then has the storage layer swap the file, then clears the
 * remembered slots. The clearing runs even when the storage call reports failure, since the slot
 * numbers may no longer belong to whatever is open.
 */
#include "schedule/database_switch.h"

#include "schedule/scheduler_state.h"
#include "storage/data_locations.h"
#include "storage/held_slot.h"
#include "storage/record_file.h"
#include "util/user_interface.h"

namespace {

// Nothing held names a record of the other database: the scheduler's
// places, and every held slot (an open dialog's acts on nothing).
void forgetRememberedSlots() {
    forgetHeldSlots();
    scheduler.lastFoundRecord = 0;
    scheduler.lastExecutedRecord = 0;
    scheduler.resumeFromRecord = 0;
    scheduler.replayFrom.record = 0;
    scheduler.resumedRecord = -1;
}

}  // namespace

bool switchRefusedForNotifications() {
    // The user is told here, so callers just return.
    if (compactionHold.load() <= 0) return false;
    uiAsk(BoxMessage, kSwitchRefusedLine, nullptr, kSwitchRefusedAdvice, nullptr);
    return true;
}

bool createDatabaseAt(const char* path) {
    if (switchRefusedForNotifications()) return false;
    bool created = replaceDatabaseWithNew(path);
    forgetRememberedSlots();
    return created;
}

bool moveDatabaseToDataDirectory() {
    if (switchRefusedForNotifications()) return false;
    copyDatabaseToDataDirectory();
    forgetRememberedSlots();
    return true;
}

bool loadDatabaseCopy(const char* source) {
    if (switchRefusedForNotifications()) return false;
    bool loaded = replaceDatabaseWithCopyOf(source);
    forgetRememberedSlots();
    return loaded;
}
