/*
 * Defines the shared app object, its handles null before any dynamic initialisation runs.
 */
#include "ui/app_state.h"

AppState app;
