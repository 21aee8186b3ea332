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

// Closes this client's side of a remote attachment at once, without a word to the server. A server that
// ended an attachment may keep its socket open and never answer again; every later call on the attachment
// or on its transactions, cursors and statements then fails at once instead of waiting for good.
void abortLink(Firebird::IAttachment* att);

// Where an operation was when its connection broke; it decides what the user is told.
enum class LostAt {
    Work,     // before the commit was sent: the transaction rolled back, nothing of it was stored
    Reattach, // the server could not be reached again: nothing was started
    Commit    // while the commit was on its way: it may or may not have been stored
};
// The error a user sees for a broken connection: the message for `where` with the driver's own text in
// brackets, kind ConnectionLost. Other errors, and errors already in this form, come back unchanged.
qv::Error lostConnection(const qv::Error& driver, LostAt where);

} // namespace qv::db::fb
