/*
 * Writes a double as text with up to 15 significant digits. It takes the digits and the exponent
 * from scientific notation, drops trailing zeros, then places the point or falls back to an E
 * form.
 */
#include "Scientific.h"
#include "Text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {
constexpr int Precision = 15;
}

String FloatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Catches negative zero too, which would otherwise get a minus sign.
    if (value == 0)
        return "0";

    const std::string formatted = Scientific(std::fabs(value), Precision - 1);
    const std::string_view scientific(formatted);
    const auto e = scientific.find('e');

    std::string digits(1, scientific[0]);
    // Skips the point at index 1, so that digits holds the significant digits alone.
    digits += scientific.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    const int digitCount = static_cast<int>(digits.size());

    std::string text = value < 0 ? "-" : "";
    // 1e15 becomes 1E15 and 0.000001 becomes 1E-6, while 0.00001 is still written out.
    if (exponent >= Precision || exponent < -5) {
        text += digits[0];
        if (digitCount > 1)
            text += '.' + digits.substr(1);
        text += 'E' + std::to_string(exponent);
    } else if (exponent >= 0) {
        // 1500 has digits 15 and exponent 3, so two zeros are added.
        if (digitCount <= exponent + 1) {
            text += digits + std::string(static_cast<size_t>(exponent + 1 - digitCount), '0');
        } else {
            text += digits.substr(0, static_cast<size_t>(exponent + 1)) + '.' +
                    digits.substr(static_cast<size_t>(exponent + 1));
        }
    } else {
        // 0.00012 has exponent -4: three zeros, then 12.
        text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return text;
}
