#pragma once
// The wake-up maths test: one small sum that must be answered right before a
// "Neuron" alarm can be dismissed.
#include <cstdint>

struct MathsQuestion {
    char text[48];      // e.g. "12 - 5", "3 + 4", "7 X 8"
    uint32_t expected;  // the right answer
};

// A new question for the settings field neuronLevel (0 "Easy" .. 4 "Hard";
// any other value is as hard as 4). Operands come from randomDraw.
MathsQuestion makeMathsQuestion(uint32_t neuronLevel);
// typed answer - expected, the answer read with parseDecimal; 0 means right.
int32_t mathsAnswerDifference(const char* typed, uint32_t expected);
