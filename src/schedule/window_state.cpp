#include "schedule/window_state.h"

bool WindowVisible;
bool ListRefreshRequested;
int StealthState;
