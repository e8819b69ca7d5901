#pragma once

// number * numerator / denominator, rounded half away from zero, without intermediate overflow;
// -1 when denominator is 0.
int MulDiv(int number, int numerator, int denominator);
