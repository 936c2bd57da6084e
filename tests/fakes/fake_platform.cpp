/*
 * Backs the platform calls and the user interface hooks with the global `fake`: a test sets the
 * time, answers and paths beforehand, and afterwards reads what was shown, armed or killed.
 * resetFakePlatform has to run first, since it installs the functions the program's interface
 * calls end up in. The time of day is kept as local civil time in fake.now, and the fake system
 * clock works out UTC from that same field. The balloons sit behind a lock; `fake` itself is read
 * and written here without one.
 */
#include "fake_platform.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "fake_file_seam.h"
#include "fake_os_actions.h"
#include "fake_system_clock.h"
#include "fake_wake_timer.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "util/user_interface.h"

FakePlatform fake;

namespace {
// Declared ahead because resetFakePlatform installs them, while their bodies come later, after
// copyOut.
int fakeAsk(int mode, const char* line1, const char* line2, const char* line3, const char* line4);
bool fakeChooseFile(void*, char* path, size_t size, const char*, int);
void fakeSetTimer(unsigned id, uint32_t milliseconds);
void fakeKillTimer(unsigned id);
void fakeSetTrayTip(const char* text) { fake.trayTips.push_back(text ? text : ""); }
void fakeRemoveTrayIcon() { ++fake.trayIconRemovals; }
void fakeRefreshPreview() { ++fake.previewRefreshes; }
void fakeRepaintMainWindow() { ++fake.windowRepaints; }
std::mutex balloonLock;
std::vector<std::string> balloons;
void fakeShowBalloon(const char* title, const char* text) {
    std::lock_guard<std::mutex> hold(balloonLock);
    balloons.push_back(std::string(title ? title : "") + " | " + (text ? text : ""));
}
void fakeShowMissedAlarms(const MissedAlarmLine* lines, size_t count) {
    std::vector<std::string> summary;
    for (size_t i = 0; i < count; ++i)
        summary.push_back(std::string(lines[i].text) + " | " + lines[i].due + " | " +
                          lines[i].late + " | " + lines[i].outcome);
    fake.missedSummaries.push_back(summary);
}
}  // namespace

std::vector<std::string> fakeBalloons() {
    // Returns a copy, so the caller can go through the list while another thread adds a balloon.
    std::lock_guard<std::mutex> hold(balloonLock);
    return balloons;
}

void resetFakePlatform() {
    {
        std::lock_guard<std::mutex> hold(balloonLock);
        balloons.clear();
    }
    // Replaces every field at once, which also drops the armed timers, queued answers and onSleep
    // callback of the previous test.
    fake = FakePlatform{};
    resetFileSeam();
    resetFakeOsActions();
    resetFakeSystemClock();
    resetFakeWakeTimer();
    // The entries are matched by position, so their order must follow the interface's own.
    installUserInterface({fakeAsk, fakeChooseFile, fakeSetTimer, fakeKillTimer, fakeSetTrayTip,
                          fakeRemoveTrayIcon, fakeRefreshPreview, fakeRepaintMainWindow,
                          fakeShowBalloon, fakeShowMissedAlarms});
}

// Leaves the zone bias alone, so the UTC moment shifts along with the local one. When the zone has
// changes, setFakeUtc is the call that also picks the right bias.
void setFakeTime(TimeValue value) { timeToCivil(value, &fake.now); }

namespace {

// Cuts the text to fit and always ends it with a 0 when size is not 0: "hello" into 4 bytes gives
// "hel". With size 0 nothing is written, which is why the callers check size before they measure
// out.
void copyOut(const std::string& s, char* out, size_t size) {
    if (size == 0) return;
    size_t n = s.size() < size - 1 ? s.size() : size - 1;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

}  // namespace

CivilTime platformLocalTime() {
    // Works on a copy, so fake.now keeps what the test put there. A date that does not convert is
    // returned as it stands.
    CivilTime t = fake.now;
    TimeValue v;
    if (civilToTime(t, &v)) timeToCivil(v, &t);  // fills the day of the week
    return t;
}

uint32_t platformTickCount() { return fake.ticks; }

void platformSleep(uint32_t milliseconds) {
    fake.sleptMilliseconds += milliseconds;
    if (fake.sleepAdvancesClock) {
        fake.ticks += milliseconds;
        // Time values count 100-ns units, 10'000 to the millisecond. Going through UTC lets a
        // sleep cross a zone change correctly.
        setFakeUtc(fakeUtcNow() + milliseconds * 10'000ULL);
    }
    // Comes last, so the callback already sees the advanced clock and ticks.
    if (fake.onSleep) fake.onSleep(milliseconds);
}

// A small subset of the time picture language: H, HH, h, hh, m, mm, s, ss,
// t, tt and quoted literals.
size_t platformFormatTime(const CivilTime& time, const char* picture, char* out, size_t size) {
    std::string s;
    for (const char* p = picture; *p;) {
        char c = *p;
        // Counts the repeats of one letter, which select the form. The terminating 0 ends the
        // count, as c is never 0 here.
        size_t run = 1;
        while (p[run] == c) ++run;
        if (c == '\'') {
            const char* end = std::strchr(p + 1, '\'');
            // An unclosed quote takes the rest of the picture as literal text, and p then stops on
            // the final 0 instead of stepping past it.
            if (!end) end = p + std::strlen(p);
            s.append(p + 1, end);
            p = *end ? end + 1 : end;
            continue;
        }
        char buf[8];
        // Stays -1 for a character that is no number field; 0 has to remain a valid hour, minute
        // or second.
        int value = -1;
        if (c == 'H') value = time.hour;
        // Midnight and noon both show as 12, and 13 shows as 1.
        if (c == 'h') value = time.hour % 12 == 0 ? 12 : time.hour % 12;
        if (c == 'm') value = time.minute;
        if (c == 's') value = time.second;
        if (value >= 0) {
            // Runs longer than two print like two: at 9 o'clock "H" gives 9, "HH" and "HHH" give
            // 09.
            std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", value);
            s += buf;
        } else if (c == 't') {
            s += time.hour < 12 ? (run >= 2 ? "AM" : "A") : (run >= 2 ? "PM" : "P");
        } else {
            s.append(run, c);
        }
        p += run;
    }
    copyOut(s, out, size);
    return size ? std::strlen(out) : 0;
}

size_t platformFormatLongDate(const CivilTime& date, char* out, size_t size) {
    std::string s = fake.longDateOverride;
    if (s.empty()) {
        CivilTime d = date;
        TimeValue v;
        // The round trip fills in the day of the week, which the caller may have left unset.
        if (civilToTime(d, &v)) timeToCivil(v, &d);
        char buf[64];
        // Months count from 1, so December is (12 + 11) % 12 = 11, the last name. The remainders
        // keep both indexes inside their tables even for a date that did not convert.
        std::snprintf(buf, sizeof buf, "%s, %d %s %d", kDayNames[d.dayOfWeek % 7], d.day,
                      kMonthNames[(d.month + 11) % 12], d.year);
        s = buf;
    }
    copyOut(s, out, size);
    return size ? std::strlen(out) : 0;
}

// Fixed stand-ins for the user's formats: "09:05:03" and "20/12/2026".
size_t platformFormatUserTime(const CivilTime& time, char* out, size_t size) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    copyOut(buf, out, size);
    return size ? std::strlen(out) : 0;
}

size_t platformFormatShortDate(const CivilTime& date, char* out, size_t size) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%d", date.day, date.month, date.year);
    copyOut(buf, out, size);
    return size ? std::strlen(out) : 0;
}

// A collation of the same shape and about the same cost as the system's: a
// letter's case is weighed only after every letter (primary weights, then a
// 0 byte, then one case weight per character), so "apple" < "Banana" <
// "banana" < "cherry", as CompareStringA orders them.
void platformAppendSortKey(const char* text, std::string& keys) {
    // Appends to what keys already holds, so several keys can share one buffer. "aB" adds five
    // bytes: a, b, 0, 1, 2.
    const size_t length = std::strlen(text), at = keys.size();
    // The zero fill supplies the separator at key[length], which the loop skips. It makes "ab"
    // sort before "abc".
    keys.resize(at + 2 * length + 1, '\0');
    char* const key = keys.data() + at;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool upper = c >= 'A' && c <= 'Z';
        key[i] = static_cast<char>(upper ? c - 'A' + 'a' : c);
        // Lower case weighs less, so of two texts that differ in case alone the lower-case one
        // comes first: "banana" before "Banana".
        key[length + 1 + i] = static_cast<char>(upper ? 2 : 1);
    }
}

std::string platformSortKey(const char* text) {
    std::string key;
    platformAppendSortKey(text, key);
    return key;
}

int platformCompareText(const char* a, const char* b) {
    const int order = platformSortKey(a).compare(platformSortKey(b));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool platformProgramPath(char* out, size_t size) {
    copyOut(fake.programPath, out, size);
    return true;
}

bool platformAppDataFolder(char* out, size_t size) {
    // On failure out is left untouched.
    if (!fake.appDataAvailable) return false;
    copyOut(fake.appDataFolder, out, size);
    return true;
}

namespace {

int fakeAsk(int mode, const char* line1, const char* line2, const char* line3, const char* line4) {
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    fake.boxes.push_back({mode, text(line1), text(line2), text(line3), text(line4)});
    // With no answer queued the box returns 1, so a test queues answers just for the boxes where
    // another result matters.
    if (fake.boxAnswers.empty()) return 1;
    int answer = fake.boxAnswers.front();
    fake.boxAnswers.pop_front();
    return answer;
}

bool fakeChooseFile(void*, char* path, size_t size, const char*, int) {
    // Recorded before copyOut overwrites the buffer, which must hold a terminated string on entry.
    // A refused choice leaves it as it was.
    fake.chooseFileCalls.push_back(path);
    if (!fake.chooseFileResult) return false;
    copyOut(fake.chooseFilePath, path, size);
    return true;
}

// Like SetTimer: arming a running timer restarts it with the new period.
void fakeSetTimer(unsigned id, uint32_t milliseconds) {
    fake.timers[id] = milliseconds;
    // Both due times start from the same moment: 2000 ms adds 20'000'000 units to each. The three
    // maps must keep the same ids, as the simulated scheduler picks by timerDueUtc and takes the
    // period from timers.
    fake.timerDue[id] = localNowValue() + TimeValue{milliseconds} * 10'000;
    fake.timerDueUtc[id] = fakeUtcNow() + TimeValue{milliseconds} * 10'000;
}

void fakeKillTimer(unsigned id) {
    fake.timers.erase(id);
    fake.timerDue.erase(id);
    fake.timerDueUtc.erase(id);
    // Logged even when the timer was not armed.
    fake.killedTimers.push_back(id);
}

}  // namespace

bool platformQueryVersion(VersionFacts* facts) {
    if (!fake.versionAvailable) return false;
    *facts = fake.version;
    return true;
}
