/*
 * Decides which entries the tray and context menus offer, purely from the MenuState passed in, and
 * writes the captions; it creates no menu itself. menuEntries builds the top level through
 * addTrayEntries or addContextEntries, then attaches keys for the context menu. An entry that
 * carries a submenu is expanded by a separate submenuEntries call, and a plain one gets its
 * caption from menuItemText, which relies on keyText. Nothing is kept between calls, and the order
 * of the add calls is the order on screen.
 */
#include "ui/presentation/menu_rules.h"

#include "ui/presentation/window_rules.h"
#include "util/text.h"

namespace {

const char* alarmsToggleText(const MenuState& s) {
    return s.alarmsEnabled ? "Turn Alarms Off" : "Turn Alarms On";
}

void addTrayEntries(const MenuState& s, MenuEntries& m) {
    m.add(MenuStatus, "Status...");
    // While the window, the editor or the options sheet is up, the entries
    // that would open another of them are left out.
    const bool nothingOpen = !s.optionsOpen && !s.windowVisible && !s.editorOpen;
    if (nothingOpen) {
        m.add(MenuOptions, "Options...");
        m.separator();
        m.add(MenuShowAlarms, "Alarms...");
    }
    m.add(MenuToggleAlarms, alarmsToggleText(s));
    m.add(MenuPause, s.paused ? "Resume Alarms" : "Pause Alarms");
    if (nothingOpen) {
        m.add(MenuTestTipAlarm, "Test Alarm");
        m.add(MenuAddAlarm, "Add Alarm");
    }
    // Unlike the entries above, this one stays when the main window is visible; just the options
    // sheet or the editor removes it.
    if (!s.optionsOpen && !s.editorOpen) m.submenu("Instant", InstantSubmenu);
    m.separator();
    if (s.showQuickShutdown) m.submenu("Shutdown", ShutdownSubmenu);
}

void addContextEntries(const MenuState& s, MenuEntries& m) {
    // The options sheet is within reach while the window is shown.
    if (!s.optionsOpen && !s.editorOpen) m.add(MenuOptions, "Options...");
    // A view without a list stops here, so it gets neither the row commands nor the toggles below.
    if (!viewHasList(s.view)) return;
    if (s.view == ViewDeleted) {
        if (s.rowSelected) m.add(MenuUndelete, "UnDelete");
    } else {
        if (s.view == ViewNextAlarms) m.add(MenuDisable, "Disable this Alarm");
        m.add(MenuAddAlarm, "Add Alarm");
        if (s.rowSelected) {
            m.add(MenuEdit, "Edit");
            m.add(MenuDelete, "Delete");
            m.add(MenuTestSelected, "Test Alarm");
            if (s.selectedRepeats) m.add(MenuSkipNext, "Skip Next");
        }
        m.separator();
    }
    // Same caption as the tray's toggle but a different id, 3 instead of 2005, so the two arrive
    // as separate commands.
    m.add(MenuToggleAlarmsContext, alarmsToggleText(s));
    if (s.win2000OrLater) {
        m.add(MenuTransparent, "Transparent", s.transparencyOn);
        m.submenu("Columns", ColumnsSubmenu);
    }
    m.add(MenuOnTop, "On Top", s.alwaysOnTop);
}

}  // namespace

MenuEntries menuEntries(const MenuState& state, bool fromTray) {
    MenuEntries m;
    m.add(MenuAbout, "About");
    m.add(MenuReadMe, "Help");
    if (fromTray) {
        addTrayEntries(state, m);
    } else {
        addContextEntries(state, m);
    }
    if (state.mediaPlaying) m.add(MenuTerminateSound, "Terminate Sound");
    m.add(MenuExit, "Exit");
    if (!fromTray) {
        for (int i = 0; i < m.count; ++i) {
            // Separators have no text, and submenu entries have id 0, so neither has a command to
            // look up. The stored pointer refers to the static key table and stays valid when the
            // entries are returned by value.
            if (m.items[i].text && m.items[i].submenu == NoSubmenu)
                m.items[i].key = keyOf(m.items[i].id);
        }
    }
    return m;
}

const KeyBinding* keyOf(int command) {
    // The first match wins, so table order picks the key shown: MenuAddAlarm is bound to Ins and
    // Ctrl+N, and menus show Ins.
    for (const KeyBinding& binding : kMainWindowKeys) {
        if (binding.command == command) return &binding;
    }
    return nullptr;
}

void keyText(const KeyBinding& binding, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (binding.modifiers & KeyControl) appendText(out, size, "Ctrl+");
    if (binding.modifiers & KeyShift) appendText(out, size, "Shift+");
    char name[8] = {};
    const uint16_t key = binding.key;
    if (key == KeyReturn) {
        copyText("Enter", name);
    } else if (key == KeyInsert) {
        copyText("Ins", name);
    } else if (key == KeyDelete) {
        copyText("Del", name);
    } else if (key >= KeyF1 && key < KeyF1 + 12) {
        name[0] = 'F';
        // KeyF5 is 0x74, and 0x74 - 0x70 + 1 gives the 5 after the F.
        formatDecimal(key - KeyF1 + 1, name + 1, sizeof(name) - 1);
    } else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        name[0] = static_cast<char>(key);
    }
    appendText(out, size, name);
}

void menuItemText(const MenuEntry& entry, char* out, size_t size) {
    if (size == 0) return;
    copyText(entry.text ? entry.text : "", out, size);
    if (!entry.key) return;
    // The longest result, "Ctrl+Shift+Enter", needs 17 bytes with its terminator.
    char key[32];
    keyText(*entry.key, key, sizeof(key));
    appendText(out, size, "\t");
    appendText(out, size, key);
}

MenuEntries submenuEntries(MenuSubmenu which) {
    MenuEntries m;
    switch (which) {
        case InstantSubmenu:
            // Ids are consecutive, so a command's id minus MenuInstantFirst is its index in the
            // duration list.
            for (int i = 0; i < kInstantCount; ++i) m.add(MenuInstantFirst + i, kDurationNames[i]);
            break;
        case ShutdownSubmenu:
            for (int i = 0; i < kShutdownCount; ++i)
                m.add(MenuShutdownFirst + i, kShutdownNames[i]);
            break;
        case ColumnsSubmenu:
            m.add(MenuColumnsReset, "Reset to default");
            m.add(MenuColumnsShowAll, "Show all");
            break;
        case NoSubmenu:
            break;
    }
    return m;
}
