#pragma once

// Encoding of parameters into Firebird input messages and decoding of output messages into rows.
// Internal to the data layer.

#include "data/FbApi.h"
#include "data/Row.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace qv::db::fb {

// The layout of an input message built for one set of parameter types.
class InputMessage
{
public:
    InputMessage() = default;
    ~InputMessage();
    InputMessage(const InputMessage&) = delete;
    InputMessage& operator=(const InputMessage&) = delete;

    // Reads what the statement declares for its parameters; once per prepared statement.
    void declare(Firebird::IMessageMetadata* declared);
    // Makes the layout fit `params` (rebuilding only when the type signature changed) and fills the buffer.
    // Blobs are written into `att`/`tra` as they are met.
    void fill(const Params& params, Firebird::IAttachment* att, Firebird::ITransaction* tra);
    Firebird::IMessageMetadata* metadata() const { return m_meta; }
    unsigned char* buffer() { return reinterpret_cast<unsigned char*>(m_buffer.data()); }

private:
    struct Declared
    {
        unsigned type, length, subType, charSet;
        int scale;
    };
    QByteArray signatureOf(const Params& params) const;
    void rebuild(const Params& params);

    Firebird::IMessageMetadata* m_declared = nullptr;
    std::vector<Declared> m_declaredTypes;
    Firebird::IMessageMetadata* m_meta = nullptr;
    QByteArray m_signature;
    QByteArray m_buffer;
    std::vector<unsigned> m_offsets, m_nullOffsets, m_types, m_lengths;
};

// A prepared statement with the message layouts worked out for it; the connection keeps these between uses.
struct Prepared
{
    Firebird::IStatement* statement = nullptr;
    bool isSelect = false;
    std::unique_ptr<InputMessage> in;
    std::unique_ptr<class OutputMessage> out;
    ~Prepared();
};

// The layout of an output message and the decoding of one fetched buffer.
class OutputMessage
{
public:
    explicit OutputMessage(Firebird::IMessageMetadata* meta); // takes a reference
    ~OutputMessage();
    OutputMessage(const OutputMessage&) = delete;
    OutputMessage& operator=(const OutputMessage&) = delete;

    Firebird::IMessageMetadata* metadata() const { return m_meta; }
    unsigned char* buffer() { return reinterpret_cast<unsigned char*>(m_buffer.data()); }
    unsigned count() const { return m_count; }
    const std::shared_ptr<const QStringList>& names() const { return m_names; }
    Row decode(Firebird::IAttachment* att, Firebird::ITransaction* tra);

private:
    Firebird::IMessageMetadata* m_meta;
    unsigned m_count = 0;
    QByteArray m_buffer;
    std::shared_ptr<const QStringList> m_names;
    struct Column
    {
        unsigned type, subType, length, offset, nullOffset, charSet;
        int scale;
    };
    std::vector<Column> m_columns;
};

} // namespace qv::db::fb
