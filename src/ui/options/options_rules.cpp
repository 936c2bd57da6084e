/*
 * Reads and stores the values that option rows describe, builds the auto-start command and finds
 * or makes a template's slot. A row leads either to a flag of extraSettings, tested first, or to
 * bytes at an offset in settings, where the width picks the copy size.
 */
#include "ui/options/options_rules.h"

#include <cstring>

#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "util/error_trace.h"
#include "util/text.h"

namespace {
unsigned char* settingsBytes(const OptionRow& row) {
    return reinterpret_cast<unsigned char*>(&settings) + row.field.offset;
}
}  // namespace

uint64_t optionValue(const OptionRow& row) {
    if (row.field.flag) return extraSettings.*row.field.flag ? 1 : 0;
    if (row.field.width == sizeof(uint32_t)) {
        uint32_t value = 0;
        std::memcpy(&value, settingsBytes(row), sizeof value);
        return value;
    }
    // Any other width, such as 0 on a Command row, reads as 0 and is ignored when storing.
    uint64_t value = 0;
    if (row.field.width == sizeof(uint64_t)) std::memcpy(&value, settingsBytes(row), sizeof value);
    return value;
}

void setOptionValue(const OptionRow& row, uint64_t value) {
    if (row.field.flag) {
        extraSettings.*row.field.flag = value != 0;
    } else if (row.field.width == sizeof(uint32_t)) {
        // Only the low 32 bits are kept: 0x100000002 would be stored as 2.
        const auto narrow = static_cast<uint32_t>(value);
        std::memcpy(settingsBytes(row), &narrow, sizeof narrow);
    } else if (row.field.width == sizeof(uint64_t)) {
        std::memcpy(settingsBytes(row), &value, sizeof value);
    }
}

char* optionText(const OptionRow& row) { return reinterpret_cast<char*>(settingsBytes(row)); }

bool autoStartCommand(const char* programDirectory, char* out, size_t size) {
    char program[kPathSize];
    // Joined on its own first, so a path too long for the local buffer fails before out is
    // touched.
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
    // The status marks the slot as this template's, so the next call finds it above and leaves
    // *isNew false.
    setStatus(slot, status);
    *isNew = true;
    return slot;
}
