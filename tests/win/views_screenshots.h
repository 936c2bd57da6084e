#pragma once
// "--show-options N" (tab 0-3), "--show-about N" (view 0-1) or
// "--show-view V [side panel mode]" (the main window in view V): shows it for
// a screenshot and returns 0; -1 for any other command line.
int showViewsForScreenshot(int argc, char** argv);
