#include "ui/options/options_rules.h"

#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "util/error_trace.h"
#include "util/text.h"

bool autoStartCommand(const char* programDirectory, char* out, size_t size) {
    char program[kPathSize];
    if (!joinText(program, sizeof program, programDirectory, kProgramFileName)) return false;
    return joinText(out, size, "\"", program, "\" /q");
}

int32_t templateSlotForEditing(uint16_t status, bool* isNew) {
    *isNew = false;
    int32_t slot = findStatus(status, 0);
    if (slot >= 0) return slot;
    // Grown first in any case, so that a template always finds room even in
    // a file whose free slots are all taken.
    RecordChange change;
    growFile();
    slot = allocateRecord();
    if (slot < 0) {
        recordError(ErrorNoFreeSlot);
        return -1;
    }
    setStatus(slot, status);
    *isNew = true;
    return slot;
}
