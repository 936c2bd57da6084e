/*
 * Provides the shared window flags, initially hidden with nothing requested or running.
 */
#include "schedule/window_state.h"

WindowState windowState;
