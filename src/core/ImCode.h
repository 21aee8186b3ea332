#pragma once

#include <QString>

namespace qv {

// The pinyin quick code (IMCODE, "拼音简码") of a name: the upper-case initials of the pinyin readings
// of its Chinese characters, ASCII letters and digits as typed (upper-cased), full-width letters and
// digits in their own case, numbered symbols as their numbers, Greek letters in Latin, "?" for a GBK
// symbol without a reading. Characters outside GBK and punctuation are skipped. At most 255 characters.
QString imCode(const QString& name);

} // namespace qv
