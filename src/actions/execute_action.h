#pragma once
// Runs the action of one alarm: sounds, programs, the wallpaper, media, the
// clock synchronisation and the shutdown kinds, with the event-log lines the
// alarm's Log flag asks for.
#include <cstdint>

// Runs the action of the alarm in slot on the calling thread. Takes
// DatabaseBusy (waiting for it) for its whole run and releases it on every
// path; the media actions give it back before they open the media window.
// A failure (a missing file, a folder without a match, a program that did not
// start) is shown once in a tray balloon besides its log line.
void executeAction(int32_t slot);
// The same again for an alarm whose failure was shown already (the open
// notification repeating its sound every 3 s): no second balloon.
void repeatAction(int32_t slot);
