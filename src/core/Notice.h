#pragma once

#include <QString>

namespace qv {

// A message for the user and the kind of box that shows it, as a service decides it.
struct Notice
{
    enum class Box { Information, Warning, Error };
    Box box = Box::Information;
    QString text;

    friend bool operator==(const Notice&, const Notice&) = default;
};

} // namespace qv
