#pragma once
// "--show-window VIEW" (0-5), "--show-menu tray|context" or "--show-editor
// ACTION" (0-17): the real main window over a small sample of alarms, shown
// for a screenshot; returns 0. -1 for any other command line.
int showWindowForScreenshot(int argc, char** argv);
