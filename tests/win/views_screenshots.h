#pragma once
// "--show-options N" (tab 0-3) or "--show-about N" (view 0-1): shows it for
// a screenshot and returns 0; -1 for any other command line.
int showViewsForScreenshot(int argc, char** argv);
