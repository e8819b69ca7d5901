/*
 * Scales an integer by a fraction, working on magnitudes so that both signs round alike.
 */
#include "Arithmetic.h"

#include <cstdlib>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    // 75 * 120 / 96: (9000 + 48) / 96 gives 94, for 93.75.
    const long long magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}
