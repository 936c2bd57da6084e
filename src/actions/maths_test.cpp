/*
 * Makes one random sum as text together with its answer, and compares a typed answer with it. The
 * level sets both the operand size and the operation.
 */
#include "actions/maths_test.h"

#include "actions/random_draw.h"
#include "util/text.h"

namespace {

void appendNumber(char* text, size_t size, uint32_t value) {
    char number[16];
    formatDecimal(static_cast<int32_t>(value), number, sizeof number);
    appendText(text, size, number);
}

}  // namespace

MathsQuestion makeMathsQuestion(uint32_t neuronLevel) {
    // Levels 1 and 3 share the limit 99, and 2 and 4 share 999; from 3 up the operands are
    // multiplied.
    uint32_t n = neuronLevel == 0 ? 9 : (neuronLevel == 1 || neuronLevel == 3) ? 99 : 999;
    uint32_t a = randomDraw(n);
    uint32_t b = randomDraw(n);

    MathsQuestion q{};
    uint32_t first;
    const char* sign;
    uint32_t second;
    if (neuronLevel >= 3) {
        first = a, sign = " X ", second = b;
        q.expected = a * b;
    } else if (randomDraw(10) <= 5) {
        // The sum comes first, so the answer is never negative.
        first = a + b, sign = " - ", second = a;
        // With a = 5 and b = 7 the text is "12 - 5" and the answer 7.
        q.expected = b;
    } else {
        first = a, sign = " + ", second = b;
        q.expected = a + b;
    }
    appendNumber(q.text, sizeof q.text, first);
    appendText(q.text, sizeof q.text, sign);
    appendNumber(q.text, sizeof q.text, second);
    return q;
}

int32_t mathsAnswerDifference(const char* typed, uint32_t expected) {
    // Typed 5 against 7 wraps as unsigned, and the cast turns it into -2.
    return static_cast<int32_t>(parseDecimal(typed) - expected);
}
