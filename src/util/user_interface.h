#pragma once
// The program's own windows as the portable code sees them: the questions of
// the message box, the file chooser and the main window's timers. The core
// installs the real table at start-up and tests install their own, so code
// below the window layer never includes a window header.
//
// Until a table is installed every call does nothing: ask declines (2),
// chooseFile chooses nothing. Any entry may be null; it then does nothing.
#include <cstddef>
#include <cstdint>

// Timer ids of the main window; they are fixed, every module arms them by number.
enum MainWindowTimer : unsigned {
    AlarmTimer = 1,     // the next alarm is due
    RescanTimer = 2,    // rescan the database
    AutoExitTimer = 3,  // "/r": end once idle
    PauseTimer = 4,     // the pause ends
    ShutdownWarningTimer = 5,
    ForcedShutdownTimer = 6,
    ClockTickTimer = 7,  // one-second clock tick
    EditFromNotificationTimer = 15,
    BackupTimer = 16,     // backup copies five minutes after start
    DayChangeTimer = 17,  // one minute past midnight
    PreviewRefreshTimer = 18,
    TrayIconTimer = 19,        // adds the tray icon once, after the window's first paint
    ListSortNoticeTimer = 20,  // the list's sort still runs: say so
};

// The periods those timers are set to. The others wait a span worked out
// when set: the next alarm (1, 2), the pause (4), the next midnight (17).
constexpr uint32_t kBusyAlarmRetryMs = 100;     // 1: the database was busy when an alarm fell due
constexpr uint32_t kFirstRescanMs = 2000;       // 2: the first scan after start
constexpr uint32_t kRescanAfterAlarmMs = 100;   // 2: after a due alarm was handled
constexpr uint32_t kSortRescanMs = 100;         // 2: after the list's sort moved the records
constexpr uint32_t kBusyRescanRetryMs = 1000;   // 2: the database was busy for a scan
constexpr uint32_t kFarRescanMs = 50'000'000;   // 2: no alarm near; 13 h 53 min 20 s
constexpr uint32_t kAutoExitCheckMs = 20000;    // 3
constexpr uint32_t kShutdownWarningMs = 15000;  // 5: before the forced request is announced
constexpr uint32_t kForcedShutdownMs = 10000;   // 6: the forced request, repeated
constexpr uint32_t kClockTickMs = 1000;         // 7
constexpr uint32_t kEditFromNotificationMs = 100;  // 15
constexpr uint32_t kBackupDelayMs = 300000;        // 16
constexpr uint32_t kPreviewRefreshMs = 1000;       // 18
constexpr uint32_t kListSortNoticeMs = 250;        // 20: the sort's first notice
constexpr uint32_t kListSortNoticeAgainMs = 1000;  // 20: each one after it

// The message box modes a portable caller may ask for.
enum MessageBoxMode {
    BoxMessage = 0,    // "Continue"; lines 1 to 4
    BoxConfirm = 1,    // "Continue", "Cancel"; lines 1 to 4
    BoxInput = 7,      // "Continue"; lines 1, 2 and the input line
    BoxNavigator = 8,  // "Continue", "Next", "Previous"; line 1 "Search for..."
};
// What a box answers: its first button, its second (or Escape), or it closed itself.
enum MessageBoxAnswer { BoxClosedByTimer = 0, BoxFirstButton = 1, BoxSecondButton = 2 };

// File chooser modes.
enum ChooseFileMode { ChooseOpen = 0, ChooseSave = 1 };

// One alarm of the missed-alarms summary, as its columns show it.
struct MissedAlarmLine {
    const char* text;
    const char* due;
    const char* late;
    const char* outcome;
};

struct UserInterface {
    // The program's message box owned by the main window (or none before it
    // exists). Any line may be null. Returns a MessageBoxAnswer.
    int (*ask)(int mode, const char* line1, const char* line2, const char* line3,
               const char* line4);
    // The system open or save dialog. filter is a list of zero-terminated
    // pairs ending in an empty string; path (size bytes) holds the initial
    // name and receives the chosen one. True when the user chose a file.
    bool (*chooseFile)(void* owner, char* path, size_t size, const char* filter, int mode);
    // Timers of the main window; setting a running timer restarts it.
    void (*setTimer)(unsigned id, uint32_t milliseconds);
    void (*killTimer)(unsigned id);
    // The tray icon's tip. The text may be longer than the icon holds; the
    // tray cuts it to its first 127 characters. Lines are joined by "\r\n".
    void (*setTrayTip)(const char* text);
    // Takes the tray icon away ("/s" stealth).
    void (*removeTrayIcon)();
    // Rebuilds the preview panel of view 4. Called with DatabaseBusy held;
    // the caller gives it back, never the refresh.
    void (*refreshPreview)();
    // Repaints the whole main window (the large view).
    void (*repaintMainWindow)();
    // A balloon at the tray icon that goes away by itself: the title (at most
    // 63 characters) and a text (at most 255). Any thread may call it.
    void (*showBalloon)(const char* title, const char* text);
    // The summary of a replay of missed alarms: one line each, shown in a
    // window of its own that does not wait for the user. The texts are
    // copied before the call returns.
    void (*showMissedAlarms)(const MissedAlarmLine* lines, size_t count);
};

void installUserInterface(const UserInterface& table);

int uiAsk(int mode, const char* line1, const char* line2, const char* line3, const char* line4);
bool uiChooseFile(void* owner, char* path, size_t size, const char* filter, int mode);
void uiSetTimer(unsigned id, uint32_t milliseconds);
void uiKillTimer(unsigned id);
void uiSetTrayTip(const char* text);
void uiRemoveTrayIcon();
void uiRefreshPreview();
void uiRepaintMainWindow();
void uiShowBalloon(const char* title, const char* text);
void uiShowMissedAlarms(const MissedAlarmLine* lines, size_t count);
