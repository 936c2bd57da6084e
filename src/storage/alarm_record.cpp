// The alarm database schema and the creation of new alarm slots.
#include "storage/alarm_record.h"

#include "platform/clock.h"
#include "platform/file.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/held_slot.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/error_trace.h"
#include "util/text.h"

EditorTarget editorTarget;

TimeValue newAlarmTime(TimeValue time) {
    // Whole minutes since 1601 are whole minutes of the wall clock.
    return settings.zeroSeconds ? time - time % kTimeMinute : time;
}

void writeAlarmTime(int32_t slot, TimeValue time) {
    // Both halves or neither: a time with one half new is another time.
    RecordChange change;
    writeNumber(slot, FieldTimeLow, timeLowPart(time));
    writeNumber(slot, FieldTimeHigh, timeHighPart(time));
}

TimeValue readAlarmTime(int32_t slot) {
    uint32_t low = readNumber(slot, FieldTimeLow);
    return makeTime(low, readNumber(slot, FieldTimeHigh));
}

void writeNewAlarmDefaults(int32_t slot, TimeValue time) {
    for (uint32_t field = 1; field <= kAlarmFieldCount; ++field) {
        if (alarmFieldType(field) == kTypeNumber)
            writeNumber(slot, field, 0);
        else
            writeText(slot, field, "");
    }
    writeNumber(slot, FieldRepeatType, NewAlarmDefaults::repeatType);
    writeNumber(slot, FieldEnabled, NewAlarmDefaults::enabled);
    writeAlarmTime(slot, time);
    writeNumber(slot, FieldRepeatInterval, NewAlarmDefaults::repeatInterval);
    writeNumber(slot, FieldRepeatUnit, NewAlarmDefaults::repeatUnit);
    writeNumber(slot, FieldAction, NewAlarmDefaults::action);
    writeNumber(slot, FieldFlags, NewAlarmDefaults::flags);
    writeNumber(slot, FieldRepeatSound, NewAlarmDefaults::repeatSound);
    writeNumber(slot, FieldWarnOrCutoff, NewAlarmDefaults::warnOrCutoff);
}

bool createAlarmSchema() {
    // Laid out beside its place and moved over it in one step, so a stop half
    // way never leaves a cut database under the name (nor takes the one that
    // "New" replaces away early).
    char building[kPathSize];
    recordFile.writeFailed = false;
    if (!joinText(building, sizeof building, dataLocations.databasePath, kBuildingSuffix) ||
        createFile(kNoFile, building, kAlarmFieldCount) == kNoFile)
        return false;
    setHeaderWord(1);
    for (uint32_t field = 1; field <= kAlarmFieldCount; ++field)
        setFieldType(field, alarmFieldType(field));
    finishLayout();
    // Slot 0: an ordinary, disabled, all-zero alarm.
    allocateRecord();
    // A write that did not go through (a full disk) leaves a cut file that
    // would not open at the next start: it never takes the database's name.
    const bool written = fileFlush(recordFile.file) && !recordFile.writeFailed;
    recordFile.writeFailed = false;
    // createFile holds a new file without sharing. The open database is held
    // as openFile holds it, with read sharing, so that the backup copies and
    // the copy at exit can read it.
    closeFile(recordFile.file);
    // A journal beside the path belongs to the file that was there.
    discardJournalOf(dataLocations.databasePath);
    if (!written || !fileReplace(building, dataLocations.databasePath)) {
        fileDelete(building);
        return false;
    }
    return openFile(kNoFile, dataLocations.databasePath, true) != kNoFile;
}

namespace {

// A newly allocated slot holding a copy of source's alarm (in use), or the
// new-alarm defaults when there is no source, so no field of a reused
// slot's old alarm stays live while the editor is open. The caller holds
// DatabaseBusy; source is held, so a compacting allocation carries it.
int32_t newAlarmFrom(const HeldSlot& source, TimeValue time) {
    RecordChange change;  // the allocation and the new alarm's fields land together
    const int32_t slot = allocateRecord();
    if (slot < 0) {
        recordError(ErrorNoFreeSlot);
        return -1;
    }
    if (source.gone()) {
        writeNewAlarmDefaults(slot, time);
    } else {
        copyRecord(source, slot);
        setStatus(slot, StatusInUse);
        writeAlarmTime(slot, time);
    }
    return slot;
}

// A new alarm is a change of the user's (beginUserChange): refused on a
// read-only database, and none when a write of it failed (the user is told;
// its RecordChange was undone, so the slot was never taken).
int32_t refusedNewAlarm() {
    recordError(ErrorNoFreeSlot);
    return -1;
}

int32_t finishedNewAlarm(int32_t slot) { return endUserChange() ? slot : -1; }

}  // namespace

int32_t addAlarm() {
    if (!beginUserChange()) return refusedNewAlarm();
    acquireDatabase();
    const HeldSlot normalTemplate(findStatus(StatusNormalTemplate, 0));
    const int32_t slot = newAlarmFrom(normalTemplate, newAlarmTime(localNowValue()));
    // The editor shows the defaults of a blank one and writes them when it saves.
    if (slot >= 0) editorTarget.mode = normalTemplate.gone() ? NewBlank : NewFromTemplate;
    // The flag is released on failure too, or every later user would wait forever.
    releaseDatabase();
    return finishedNewAlarm(slot);
}

int32_t addInstantAlarm(TimeValue due) {
    if (!beginUserChange()) return refusedNewAlarm();
    acquireDatabase();
    const HeldSlot instantTemplate(findStatus(StatusInstantTemplate, 0));
    const int32_t slot = newAlarmFrom(instantTemplate, due);
    if (slot >= 0) editorTarget.mode = instantTemplate.gone() ? InstantBlank : InstantFromTemplate;
    releaseDatabase();
    return finishedNewAlarm(slot);
}

int32_t copyAlarm(int32_t source) {
    if (!beginUserChange()) return refusedNewAlarm();
    acquireDatabase();
    RecordChange change;  // never an allocated slot without the copy's fields
    const HeldSlot original(source);
    const int32_t slot = allocateRecord();
    if (slot < 0) {
        recordError(ErrorNoFreeSlot);
    } else {
        copyRecord(original, slot);
        editorTarget.mode = NewFromTemplate;
    }
    change.commit();
    releaseDatabase();
    return finishedNewAlarm(slot);
}
