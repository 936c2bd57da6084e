#pragma once
// Every test's SetUp starts here: the program's process-wide state back to
// how a fresh process has it (the open database closed, settings all zero,
// paths empty, scheduler results, flags, error trace, installed runner) and,
// in native tests, the fake platform back to its defaults.
//
// Each module keeps its state in one struct instance, reset here as a whole
// (renewState), so a member added later needs nothing here; a module that
// adds a state struct adds it here.
#include <memory>

void resetProgramState();

// Windows builds: the window layer's state (the main window's, the options
// sheet's, the editor's, ...), part of resetProgramState. Defined beside the
// Windows tests (tests/win/window_state_reset.cpp), which link that layer.
void resetWindowState();

// A module's state struct as a fresh process has it, every member at once.
// Made anew in place rather than assigned: some hold a lock or atomics, which
// cannot be assigned. No other thread of the test uses the state meanwhile.
template <class State>
void renewState(State& state) {
    std::destroy_at(&state);
    std::construct_at(&state);
}
