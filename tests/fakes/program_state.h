#pragma once
// Every test's SetUp starts here: the program's process-wide state back to
// how a fresh process has it (the open database closed, settings all zero,
// paths empty, scheduler results, flags, error trace, installed runner) and,
// in native tests, the fake platform back to its defaults.
//
// A module that adds process-wide state adds its reset here.
void resetProgramState();
