// The tray balloon of an action that failed: whose alarm, and why, within
// what the notification area holds.
#include "actions/action_failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "storage/alarm_record.h"

namespace {

// The title is the alarm's own text. When that is empty the action's name stands in, as in "Play
// Media", and with a null text and the unknown action 99 it is plain "Alarm".
TEST(FailureBalloon, NamesTheAlarmAndTheReason) {
    struct Case {
        const char* alarmText;
        uint32_t action;
        ActionFailure why;
        const char* target;
        const char* mask;
        intptr_t code;
        const char* title;
        const char* text;
    } cases[] = {
        {"Wake up", ActionPlayWaveFile, ActionFailure::FileMissing, "C:\\Sounds\\bell.wav", nullptr,
         0, "Wake up", "The file \"C:\\Sounds\\bell.wav\" was not found."},
        {"", ActionPlayMedia, ActionFailure::FileMissing, "D:\\a.mp3", nullptr, 0, "Play Media",
         "The file \"D:\\a.mp3\" was not found."},
        {"Chimes", ActionRandomWave, ActionFailure::FolderWithoutMatch, "C:\\Chimes", "/*.wav", 0,
         "Chimes", "The folder \"C:\\Chimes\" holds no .wav file."},
        {"Any", ActionRandomFile, ActionFailure::FolderWithoutMatch, "C:\\Empty", "/*.*", 0, "Any",
         "The folder \"C:\\Empty\" holds no file."},
        {"Backup", ActionRunFile, ActionFailure::NotStarted, "C:\\backup.exe", nullptr, 2, "Backup",
         "\"C:\\backup.exe\" was not found."},
        {"Backup", ActionRunFile, ActionFailure::NotStarted, "C:\\gone\\b.exe", nullptr, 3,
         "Backup", "\"C:\\gone\\b.exe\": the folder was not found."},
        {"Backup", ActionRunFile, ActionFailure::NotStarted, "C:\\b.exe", nullptr, 5, "Backup",
         "\"C:\\b.exe\" could not be started: access denied."},
        {"Notes", ActionRunFile, ActionFailure::NotStarted, "C:\\n.xyz", nullptr, 31, "Notes",
         "\"C:\\n.xyz\": no program is set to open files of this type."},
        {"Odd", ActionRunFile, ActionFailure::NotStarted, "C:\\o.exe", nullptr, 30, "Odd",
         "\"C:\\o.exe\" could not be started."},
        {"Film", ActionMediaWindow, ActionFailure::MediaNotOpened, "C:\\f.avi", nullptr, 0, "Film",
         "\"C:\\f.avi\" could not be opened for playing."},
        {"", ActionSyncTime, ActionFailure::NoTimeServer, nullptr, nullptr, 0, "Sync Time",
         "No time server answered; the clock was not changed."},
        {"Clock", ActionSyncTime, ActionFailure::ClockNotSet, nullptr, nullptr, 0, "Clock",
         "A time server answered, but the clock could not be set (this needs the right to "
         "change the system time)."},
        {nullptr, 99, ActionFailure::FileMissing, "x", nullptr, 0, "Alarm",
         "The file \"x\" was not found."},
    };
    for (const Case& c : cases) {
        const FailureBalloon b =
            failureBalloon(c.alarmText, c.action, c.why, c.target, c.mask, c.code);
        EXPECT_STREQ(b.title, c.title) << c.text;
        EXPECT_STREQ(b.text, c.text);
    }
}

// A long path loses its middle, so the file name and the reason stay; a long
// alarm text is cut with dots at the title's 63 characters.
TEST(FailureBalloon, CutsToWhatTheTrayHolds) {
    // The path has 3 + 300 + 9 = 312 characters and the words around it 26, so the full sentence
    // would need 338, well over the 255 expected below.
    const std::string path = "C:\\" + std::string(300, 'd') + "\\ring.wav";
    const FailureBalloon b = failureBalloon(std::string(80, 'T').c_str(), ActionPlayWaveFile,
                                            ActionFailure::FileMissing, path.c_str(), nullptr, 0);
    EXPECT_EQ(std::strlen(b.title), 63u);
    // 60 letters and three dots make up the 63 characters.
    EXPECT_EQ(std::string(b.title).substr(60), "...");
    const std::string text = b.text;
    EXPECT_EQ(text.size(), 255u);
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(text.rfind("The file \"C:\\ddd", 0), 0u) << text;
    EXPECT_NE(text.find("..."), std::string::npos);
    // The 25 characters are the 9 of the file name with its backslash and the 16 of the closing
    // quote and reason.
    EXPECT_EQ(text.substr(text.size() - 25), "\\ring.wav\" was not found.");
}

}  // namespace
