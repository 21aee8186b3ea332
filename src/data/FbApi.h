#pragma once

// Thin helpers over Firebird's OO API shared by the data layer; not for use outside src/data.

#include "core/Error.h"

#include <firebird/Interface.h>

namespace qv::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// A status vector that turns errors into qv::Error with the driver's own text.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    Firebird::CheckStatusWrapper* get() { return &m_wrapper; }
    bool failed() const;
    // Throws qv::Error when the last call failed; `context` is prepended to nothing (kept for debugging).
    void check();
    qv::Error toError() const;
    void clear() { m_wrapper.init(); }

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// True when the error text/kind tells that the physical connection is gone.
bool isConnectionLost(const qv::Error& e);

} // namespace qv::db::fb
