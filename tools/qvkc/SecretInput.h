#pragma once

#include <QString>

namespace qv::kc {

// Passwords never come on the command line (where every user of the machine can read them): they are
// read from standard input, one per line. End of input reads as an empty password.
QString readSecretLine();

} // namespace qv::kc
