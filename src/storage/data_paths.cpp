// The three path variables, on their own so that every module can link them
// without pulling in the database start-up code.
#include "storage/data_locations.h"

char programDirectory[kPathSize];
char dataDirectory[kPathSize];
char currentDatabasePath[kPathSize];
bool usePerUserFolder = true;
