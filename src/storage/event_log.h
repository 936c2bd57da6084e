#pragma once
// Appends one stamped line to dataLocations.dataDirectory + "dLog.txt"; safe from any thread.
void writeLogLine(const char* message);
