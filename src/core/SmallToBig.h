#pragma once

#include "core/Decimal.h"

#include <QString>

namespace qv {

// The amount in Chinese capitals as printed on bills (print templates call it SmallToBig).
// The amount is rounded half away from zero to fen; every digit is written with its unit, zeros
// included and never merged: 100 gives 壹佰零拾零元零角零分. A negative amount gets "负" in front, even
// when it rounds to zero. Up to twelve integer digits are supported; larger amounts throw qv::Error
// (kind Overflow).
QString smallToBig(Decimal amount);

} // namespace qv
