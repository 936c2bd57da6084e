#include "schedule/database_switch.h"

#include "schedule/scheduler_state.h"
#include "storage/data_locations.h"
#include "storage/held_slot.h"

namespace {

// Nothing held names a record of the other database: the scheduler's
// places, and every held slot (an open dialog's acts on nothing).
void forgetRememberedSlots() {
    forgetHeldSlots();
    LastFoundRecord = 0;
    LastExecutedRecord = 0;
    ResumeFromRecord = 0;
    ResumedRecord = -1;
}

}  // namespace

bool createDatabaseAt(const char* path) {
    bool created = replaceDatabaseWithNew(path);
    forgetRememberedSlots();
    return created;
}

void moveDatabaseToDataDirectory() {
    copyDatabaseToDataDirectory();
    forgetRememberedSlots();
}

bool loadDatabaseCopy(const char* source) {
    bool loaded = replaceDatabaseWithCopyOf(source);
    forgetRememberedSlots();
    return loaded;
}
