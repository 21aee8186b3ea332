#pragma once

#include "core/Decimal.h"

#include <QString>

namespace qv {

// Display patterns for numbers, as kept in the settings (section FloatSet) and used by grids and prints.
//
// Pattern characters:
//   0   a digit that is always shown (leading zeros before the point, trailing zeros after it)
//   #   a digit shown only when significant; a pattern without any '0' before the point shows no
//       integer digit for values below one (".5"), and a pattern without any '0' at all shows zero
//       as empty text
//   .   the decimal point; it is written only when at least one decimal follows ("0." shows "13")
//   ,   group the integer digits in threes with ','; where and how often it appears does not matter
//   "…" or '…'  literal text; any other character before or after the digits is literal as well
// The value is rounded half away from zero to the number of digit places after the point, and the
// minus sign is written (in front of everything) only when the rounded value is not zero.
// Sections (';') and exponent notation ("E+", "E-") are not supported and throw qv::Error (kind Parse),
// as does literal text between digit places. The empty pattern writes the exact value with its trailing
// zeros removed ("12.5", "-0.0001", "3").
class NumberFormat
{
public:
    // Digit places after the point ("0.00" → 2, "#,##0.##" → 2, "0." and "0" → 0, "" → 4).
    static int decimals(const QString& pattern);
    // The settings' pattern for a number of decimals: "0." followed by that many zeros (clamped to 0..4).
    static QString patternForDecimals(int decimals);
    static QString format(Decimal value, const QString& pattern);
};

} // namespace qv
