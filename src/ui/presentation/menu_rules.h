#pragma once
// The entries of the tray menu and of the main window's context menu, decided
// from the program's state. tray.cpp turns them into pop-up menus.
#include <cstddef>
#include <cstdint>

#include "schedule/durations.h"

// Menu command ids (the command handler's ids).
enum MenuCommand : int {
    MenuToggleAlarmsContext = 3,
    MenuDelete = 6,
    MenuTestSelected = 7,
    MenuAbout = 2000,
    MenuReadMe = 2001,
    MenuExit = 2002,
    MenuShowAlarms = 2003,
    MenuToggleAlarms = 2005,
    MenuPause = 2007,
    MenuOptions = 2008,
    MenuTestTipAlarm = 2009,
    MenuStatus = 2010,
    MenuAddAlarm = 2012,
    MenuTerminateSound = 2013,
    MenuUndelete = 2014,
    MenuDisable = 2015,
    MenuTransparent = 2017,
    MenuOnTop = 2018,
    MenuEdit = 2019,
    MenuInstantFirst = 2020,   // 2020..2033
    MenuShutdownFirst = 2040,  // 2040..2043
    MenuColumnsReset = 2060,
    MenuColumnsShowAll = 2061,
    MenuRefresh = 2062,   // F5: the list and the preview read again, and a rescan
    MenuSkipNext = 2063,  // the selected repeating alarm to its occurrence after the next
};

// The main window's keys. Key codes are Windows' virtual-key numbers.
enum KeyModifier : uint8_t { KeyPlain = 0, KeyShift = 1, KeyControl = 2 };
enum VirtualKey : uint16_t {
    KeyReturn = 0x0D,
    KeyInsert = 0x2D,
    KeyDelete = 0x2E,
    KeyF1 = 0x70,
    KeyF5 = 0x74,
};
struct KeyBinding {
    uint16_t key;  // a VirtualKey, or an upper-case letter or digit
    uint8_t modifiers;
    int command;
};
// The context menu is opened by Shift+F10 and the Menu key through the
// window's own WM_CONTEXTMENU, so those two keys are not in the table.
inline constexpr KeyBinding kMainWindowKeys[] = {
    {KeyInsert, KeyPlain, MenuAddAlarm}, {'N', KeyControl, MenuAddAlarm},
    {KeyReturn, KeyPlain, MenuEdit},     {KeyDelete, KeyPlain, MenuDelete},
    {KeyF1, KeyPlain, MenuReadMe},       {KeyF5, KeyPlain, MenuRefresh},
    {'O', KeyControl, MenuOptions},
};
// The first key of a command in kMainWindowKeys; null when it has none.
const KeyBinding* keyOf(int command);
// A key as menus write it: "Ctrl+O", "Ins", "Del", "Enter", "F5".
void keyText(const KeyBinding& binding, char* out, size_t size);

// The instant alarms: one entry per duration of the duration list.
constexpr int kInstantCount = static_cast<int>(kDurationCount);
constexpr int kShutdownCount = 4;
inline constexpr const char* kShutdownNames[kShutdownCount] = {
    "Shutdown",
    "Reboot",
    "Log Off",
    "Power Off",
};

enum MenuSubmenu : uint8_t { NoSubmenu, InstantSubmenu, ShutdownSubmenu, ColumnsSubmenu };

struct MenuEntry {
    int id;            // 0 for a separator or a submenu
    const char* text;  // null for a separator
    MenuSubmenu submenu;
    bool checked;
    const KeyBinding* key;  // shown after a tab in the main window's menu; may be null
};

struct MenuEntries {
    static constexpr int kCapacity = 32;
    MenuEntry items[kCapacity];
    int count = 0;
    void add(int id, const char* text, bool checked = false) {
        if (count < kCapacity) items[count++] = {id, text, NoSubmenu, checked, nullptr};
    }
    void separator() {
        if (count < kCapacity) items[count++] = {0, nullptr, NoSubmenu, false, nullptr};
    }
    void submenu(const char* text, MenuSubmenu which) {
        if (count < kCapacity) items[count++] = {0, text, which, false, nullptr};
    }
};

struct MenuState {
    bool optionsOpen = false;
    bool windowVisible = false;
    bool editorOpen = false;
    bool alarmsEnabled = true;  // `alarmsEnabled` is 1
    bool paused = false;
    bool showQuickShutdown = false;
    bool win2000OrLater = true;
    bool transparencyOn = false;
    bool alwaysOnTop = false;
    bool rowSelected = false;      // the list has a selected row
    bool selectedRepeats = false;  // ... and its alarm repeats by itself
    bool mediaPlaying = false;     // after the media-end check
    uint32_t view = 0;
};

// The tray menu (fromTray) or the context menu of the main window. The
// context menu's entries carry the keys that do the same in the window; the
// tray menu's carry none (those keys act only in the window).
MenuEntries menuEntries(const MenuState& state, bool fromTray);
// An entry's text as the menu shows it: "Edit\tEnter" when it has a key.
void menuItemText(const MenuEntry& entry, char* out, size_t size);
// The entries of a submenu.
MenuEntries submenuEntries(MenuSubmenu which);
