// The three path variables, on their own so that every module can link them
// without pulling in the database start-up code.
#include "storage/data_locations.h"

char programDirectory[600];
char dataDirectory[600];
char currentDatabasePath[600];
bool usePerUserFolder = true;
