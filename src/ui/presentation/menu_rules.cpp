#include "ui/presentation/menu_rules.h"

#include "ui/presentation/window_rules.h"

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
    if (!s.optionsOpen && !s.editorOpen) m.submenu("Instant", InstantSubmenu);
    m.separator();
    if (s.showQuickShutdown) m.submenu("Shutdown", ShutdownSubmenu);
}

void addContextEntries(const MenuState& s, MenuEntries& m) {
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
        }
        m.separator();
    }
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
    return m;
}

MenuEntries submenuEntries(MenuSubmenu which) {
    MenuEntries m;
    switch (which) {
        case InstantSubmenu:
            for (int i = 0; i < kInstantCount; ++i) m.add(MenuInstantFirst + i, kInstantNames[i]);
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
