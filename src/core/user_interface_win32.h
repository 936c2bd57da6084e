#pragma once
// Installs the program's own windows as the user interface of the portable code.
#include "util/user_interface.h"

void installWin32UserInterface();
