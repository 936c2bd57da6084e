#pragma once
// The fixed-slot record file ("DATA0007"): one file open at a time, records
// are 0-based slot numbers, values travel through valueSlot and textSlot.
#include <atomic>
#include <cstdint>

#include "platform/file.h"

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
};

extern RecordFileState recordFile;
// Open notification dialogs; while above 0 no record may move.
extern std::atomic<int> compactionHold;

// valueSlot as a number (little-endian), and setting it.
uint32_t slotValue();
void setSlotValue(uint32_t value);

FileHandle openFile(FileHandle previous, const char* path, bool writable);
FileHandle createFile(FileHandle previous, const char* path, uint32_t fieldCount);
int setFieldType(uint32_t field, uint16_t typeCode);
int finishLayout();
int setHeaderWord(uint16_t value);
void closeFile(FileHandle file);
int32_t allocateRecord();
int balanceLoad();
int growFile();
int compactFile();
int shrinkFile();
int setStatus(int32_t slot, uint16_t status);
uint16_t getStatus(int32_t slot);
int deleteRecord(int32_t slot);
int copyRecord(int32_t source, int32_t destination);
int readField(int32_t slot, uint32_t field);
int writeField(int32_t slot, uint32_t field);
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
