/*
 * Builds the byte buffers that Firebird's OO API exchanges with a prepared statement. For input,
 * InputMessage::declare first records the statement's declared parameter types. Each fill then
 * checks the parameter count and derives a send type for every value through specFor. It rebuilds
 * the metadata, offsets and buffer only when those send types differ from the previous call, and
 * writes each value at its offset; blob values are written through the attachment and transaction
 * first. For output, OutputMessage reads the result metadata once into column descriptions and a
 * shared name list. decode turns the buffer a fetch filled into a Row, reading blobs with the same
 * attachment and transaction.
 */
#include "data/FbMessage.h"

#include "core/Error.h"

#include <QDataStream>
#include <cstring>
#include <ibase.h>

namespace qv::db::fb {

using namespace Firebird;

namespace {

constexpr unsigned kUtf8 = 4;   // character set id of UTF8
constexpr unsigned kOctets = 1; // character set id of OCTETS (binary)

// Returns the smallest power of two, starting at 64, that holds `bytes`: 10 gives 64, 100 gives
// 128, 300 gives 512. Text of similar length therefore gets the same send type and leaves the
// cached metadata in place.
unsigned stringBucket(unsigned bytes)
{
    unsigned n = 64;
    while (n < bytes)
        n *= 2;
    return n;
}

// Its raw bytes are appended to the signature, and signatures are compared byte for byte.
struct TypeSpec
{
    unsigned type;
    unsigned length;
    int scale;
    unsigned subType;
    unsigned charSet;
};

// The message type used to send a value; `declared*` describe what the statement expects.
TypeSpec specFor(const Value& v, unsigned declType, unsigned declLength, int declScale, unsigned declSub,
                 unsigned declCharSet)
{
    // The storage index order implied by the std::get calls in this file is: 0 null, 1 QString, 2
    // qint64, 3 Scaled, 4 double, 5 bool, 6 QDate, 7 QTime, 8 QDateTime; everything else is sent
    // as a blob from a QByteArray.
    const auto& s = v.storage();
    switch (s.index()) {
    case 0: // null: keep what the statement expects
        return {declType, declLength, declScale, declSub, declCharSet};
    case 1: { // text
        // The account sets keep text as UNICODE_FSS, which holds the characters of the Basic Multilingual
        // Plane only: a character beyond it (an emoji) would be kept as two halves that an equality test no
        // longer finds, and a lone half cannot be written at all. Such text is refused as typed.
        for (const QChar c : std::get<QString>(s))
            if (c.isSurrogate())
                throw qv::Error(QStringLiteral("输入的文字含有数据库不能保存的字符（如表情符号），请删去后再试。"),
                                qv::Error::Kind::Invalid);
        const unsigned bytes = unsigned(std::get<QString>(s).toUtf8().size());
        unsigned len = stringBucket(bytes);
        // The declared length is kept when the text fits it. For example, 100 bytes sent to a
        // 300-byte VARCHAR gives a bucket of 128, raised to 300. The cap keeps the field length
        // plus its 2-byte length prefix within a signed short.
        if ((declType == SQL_VARYING || declType == SQL_TEXT) && declLength >= bytes)
            len = std::max(len, declLength);
        // Text always travels as UTF8 VARYING whatever the column's type, and the engine converts
        // it.
        return {SQL_VARYING, std::min(len, 32765u), 0, 0, kUtf8};
    }
    case 2:
        return {SQL_INT64, 8, 0, 0, 0};
    case 3:
        // The raw integer travels with its own scale: raw 12345 with scale -2 stands for 123.45.
        return {SQL_INT64, 8, std::get<Scaled>(s).scale, 0, 0};
    case 4:
        return {SQL_DOUBLE, 8, 0, 0, 0};
    case 5:
        return {SQL_BOOLEAN, 1, 0, 0, 0};
    case 6:
        return {SQL_TYPE_DATE, 4, 0, 0, 0};
    case 7:
        return {SQL_TYPE_TIME, 4, 0, 0, 0};
    case 8:
        return {SQL_TIMESTAMP, 8, 0, 0, 0};
    default:
        // The declared sub type is used only when the parameter is declared as a blob, otherwise
        // 0.
        return {SQL_BLOB, 8, 0, declType == SQL_BLOB ? declSub : 0u, 0};
    }
}

ISC_DATE encodeDate(const QDate& d)
{
    return util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME encodeTime(const QTime& t)
{
    // Firebird counts time fractions in ten-thousandths of a second, hence the ×10 here and the
    // ÷10 in decodeTime. Anything finer than a millisecond is dropped.
    return util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                              unsigned(t.msec()) * 10);
}

QDate decodeDate(ISC_DATE d)
{
    unsigned y = 0, m = 0, day = 0;
    util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

QTime decodeTime(ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, f = 0;
    util()->decodeTime(t, &h, &m, &s, &f);
    return QTime(int(h), int(m), int(s), int(f / 10));
}

// The data is written in segments of at most 32000 bytes; empty data creates and closes an empty
// blob. On a failed put the error is taken before clear() resets the status, and cancel() discards
// the part already written.
ISC_QUAD writeBlob(const QByteArray& data, IAttachment* att, ITransaction* tra)
{
    Status st;
    ISC_QUAD id{};
    IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
    st.check();
    const int chunk = 32000;
    for (int pos = 0; pos < data.size(); pos += chunk) {
        const int n = std::min(chunk, int(data.size()) - pos);
        blob->putSegment(&st, unsigned(n), data.constData() + pos);
        if (st.failed()) {
            const qv::Error e = st.toError();
            st.clear();
            blob->cancel(&st);
            throw e;
        }
    }
    blob->close(&st);
    st.check();
    return id;
}

// RESULT_SEGMENT means buf held only part of a longer segment, so the bytes are appended and
// reading continues until RESULT_NO_DATA. On any other result the error is saved before the status
// is cleared for close().
QByteArray readBlob(ISC_QUAD id, IAttachment* att, ITransaction* tra)
{
    Status st;
    IBlob* blob = att->openBlob(&st, tra, &id, 0, nullptr);
    st.check();
    QByteArray out;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof buf, buf, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
            out.append(buf, int(got));
            continue;
        }
        if (rc == IStatus::RESULT_NO_DATA)
            break;
        const qv::Error e = st.toError();
        st.clear();
        blob->close(&st);
        throw e;
    }
    blob->close(&st);
    st.check();
    return out;
}

} // namespace

// Both references are taken by declare() and rebuild(), so each one is released only if it was
// set.
InputMessage::~InputMessage()
{
    if (m_meta)
        m_meta->release();
    if (m_declared)
        m_declared->release();
}

Prepared::~Prepared() = default;

// Masking with ~1 clears the nullable flag so that types compare directly with the SQL_ constants.
// The per-field getters are checked only once, after the loop.
void InputMessage::declare(IMessageMetadata* declared)
{
    Status st;
    m_declared = declared;
    m_declared->addRef();
    const unsigned n = declared->getCount(&st);
    st.check();
    m_declaredTypes.clear();
    for (unsigned i = 0; i < n; ++i) {
        m_declaredTypes.push_back({declared->getType(&st, i) & ~1u, declared->getLength(&st, i),
                                   unsigned(declared->getSubType(&st, i)), declared->getCharSet(&st, i),
                                   declared->getScale(&st, i)});
    }
    st.check();
}

// The signature is the concatenated TypeSpec bytes of every parameter, so two calls whose values
// map to the same send types yield equal signatures.
QByteArray InputMessage::signatureOf(const Params& params) const
{
    QByteArray sig;
    sig.reserve(params.size() * int(sizeof(TypeSpec)));
    for (int i = 0; i < params.size(); ++i) {
        const Declared& d = m_declaredTypes[size_t(i)];
        const TypeSpec t = specFor(params[i], d.type, d.length, d.scale, d.subType, d.charSet);
        sig.append(reinterpret_cast<const char*>(&t), sizeof t);
    }
    return sig;
}

// Starts from the declared metadata and overrides each field with the send type. The nullable bit
// (|1) is always set, so every parameter has a null flag in the buffer.
void InputMessage::rebuild(const Params& params)
{
    Status st;
    IMetadataBuilder* b = m_declared->getBuilder(&st);
    st.check();
    const unsigned n = unsigned(params.size());
    for (unsigned i = 0; i < n; ++i) {
        const Declared& d = m_declaredTypes[i];
        const TypeSpec t = specFor(params[int(i)], d.type, d.length, d.scale, d.subType, d.charSet);
        b->setType(&st, i, t.type | 1u);
        b->setSubType(&st, i, int(t.subType));
        b->setLength(&st, i, t.length);
        b->setScale(&st, i, t.scale);
        b->setCharSet(&st, i, t.charSet);
        if (st.failed())
            break;
    }
    if (st.failed()) {
        const qv::Error e = st.toError();
        b->release();
        throw e;
    }
    IMessageMetadata* meta = b->getMetadata(&st);
    b->release();
    st.check();
    // The old metadata is released only after the new one was obtained, so a failure above leaves
    // the previous state intact.
    if (m_meta)
        m_meta->release();
    m_meta = meta;
    m_offsets.assign(n, 0);
    m_nullOffsets.assign(n, 0);
    m_types.assign(n, 0);
    m_lengths.assign(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        m_offsets[i] = meta->getOffset(&st, i);
        m_nullOffsets[i] = meta->getNullOffset(&st, i);
        m_types[i] = meta->getType(&st, i) & ~1u;
        m_lengths[i] = meta->getLength(&st, i);
    }
    const unsigned len = meta->getMessageLength(&st);
    st.check();
    m_buffer = QByteArray(int(len), '\0');
}

// The count is checked before anything else: a statement declaring 2 parameters and given 3 throws
// at once. A statement with no parameters needs no buffer at all.
void InputMessage::fill(const Params& params, IAttachment* att, ITransaction* tra)
{
    const size_t declaredCount = m_declaredTypes.size();
    if (declaredCount != size_t(params.size()))
        throw qv::Error(QStringLiteral("参数个数不符：语句需要 %1 个，提供了 %2 个").arg(declaredCount).arg(params.size()));
    if (params.isEmpty())
        return;
    const QByteArray sig = signatureOf(params);
    // m_signature is updated only after rebuild succeeded, so a failed rebuild is attempted again
    // on the next call.
    if (!m_meta || sig != m_signature) {
        rebuild(params);
        m_signature = sig;
    }
    char* buf = m_buffer.data();
    for (int i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        char* at = buf + m_offsets[size_t(i)];
        // The flag is -1 for null and 0 otherwise; the value area of a null is left as it was.
        short nullFlag = v.isNull() ? -1 : 0;
        std::memcpy(buf + m_nullOffsets[size_t(i)], &nullFlag, sizeof nullFlag);
        if (v.isNull())
            continue;
        const auto& s = v.storage();
        switch (m_types[size_t(i)]) {
        // Writes the 2-byte length and then the UTF-8 bytes; specFor sized this field from the
        // same text's UTF-8 length.
        case SQL_VARYING: {
            const QByteArray u = std::get<QString>(s).toUtf8();
            const short len = short(u.size());
            std::memcpy(at, &len, sizeof len);
            std::memcpy(at + sizeof len, u.constData(), size_t(u.size()));
            break;
        }
        case SQL_INT64: {
            // The INT64 slot carries either a plain integer or a Scaled value's raw integer, whose
            // scale is already in the metadata.
            const qint64 raw = s.index() == 3 ? std::get<Scaled>(s).raw : std::get<qint64>(s);
            std::memcpy(at, &raw, sizeof raw);
            break;
        }
        case SQL_DOUBLE: {
            const double d = std::get<double>(s);
            std::memcpy(at, &d, sizeof d);
            break;
        }
        case SQL_BOOLEAN:
            *reinterpret_cast<unsigned char*>(at) = std::get<bool>(s) ? 1 : 0;
            break;
        case SQL_TYPE_DATE: {
            const ISC_DATE d = encodeDate(std::get<QDate>(s));
            std::memcpy(at, &d, sizeof d);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME t = encodeTime(std::get<QTime>(s));
            std::memcpy(at, &t, sizeof t);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = std::get<QDateTime>(s);
            ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
            std::memcpy(at, &ts, sizeof ts);
            break;
        }
        case SQL_BLOB: {
            // The blob is created in the given transaction before the statement runs, and only its
            // id goes into the message.
            const ISC_QUAD id = writeBlob(std::get<QByteArray>(s), att, tra);
            std::memcpy(at, &id, sizeof id);
            break;
        }
        default:
            throw qv::Error(QStringLiteral("不支持的参数类型"));
        }
    }
}

// Holds its own reference to the metadata, released in the destructor. The names sit behind one
// shared pointer, so every Row decoded from this message shares a single list.
OutputMessage::OutputMessage(IMessageMetadata* meta) : m_meta(meta)
{
    Status st;
    m_meta->addRef();
    m_count = meta->getCount(&st);
    st.check();
    QStringList names;
    m_columns.reserve(m_count);
    for (unsigned i = 0; i < m_count; ++i) {
        Column c{};
        c.type = meta->getType(&st, i) & ~1u;
        c.subType = unsigned(meta->getSubType(&st, i));
        c.length = meta->getLength(&st, i);
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.charSet = meta->getCharSet(&st, i);
        c.scale = meta->getScale(&st, i);
        const char* alias = meta->getAlias(&st, i);
        st.check();
        m_columns.push_back(c);
        names << QString::fromUtf8(alias ? alias : "");
    }
    const unsigned len = meta->getMessageLength(&st);
    st.check();
    m_buffer = QByteArray(int(len), '\0');
    m_names = std::make_shared<const QStringList>(names);
}

OutputMessage::~OutputMessage()
{
    m_meta->release();
}

Row OutputMessage::decode(IAttachment* att, ITransaction* tra)
{
    const char* buf = m_buffer.constData();
    QList<Value> values;
    values.reserve(int(m_count));
    for (const Column& c : m_columns) {
        short nullFlag = 0;
        std::memcpy(&nullFlag, buf + c.nullOffset, sizeof nullFlag);
        if (nullFlag) {
            values.append(Value());
            continue;
        }
        const char* at = buf + c.offset;
        switch (c.type) {
        // CHAR values come padded with spaces. Text has its trailing spaces cut, so 'ab' in a
        // CHAR(5) reads as "ab", while OCTETS keep every byte including the padding.
        case SQL_TEXT: {
            if (c.charSet == kOctets) {
                values.append(Value(QByteArray(at, int(c.length))));
            } else {
                QByteArray bytes(at, int(c.length));
                int end = bytes.size();
                while (end > 0 && bytes[end - 1] == ' ')
                    --end;
                values.append(Value(QString::fromUtf8(bytes.constData(), end)));
            }
            break;
        }
        // The value is a 2-byte length followed by that many bytes.
        case SQL_VARYING: {
            short len = 0;
            std::memcpy(&len, at, sizeof len);
            if (c.charSet == kOctets)
                values.append(Value(QByteArray(at + 2, len)));
            else
                values.append(Value(QString::fromUtf8(at + 2, len)));
            break;
        }
        case SQL_SHORT: {
            short v = 0;
            std::memcpy(&v, at, sizeof v);
            // Scaled integers keep the column's scale: a NUMERIC(9,2) stored as 12345 becomes
            // Scaled{12345, -2}.
            values.append(c.scale ? Value(Scaled{v, c.scale}) : Value(qint64(v)));
            break;
        }
        case SQL_LONG: {
            qint32 v = 0;
            std::memcpy(&v, at, sizeof v);
            values.append(c.scale ? Value(Scaled{v, c.scale}) : Value(qint64(v)));
            break;
        }
        case SQL_INT64: {
            qint64 v = 0;
            std::memcpy(&v, at, sizeof v);
            values.append(c.scale ? Value(Scaled{v, c.scale}) : Value(v));
            break;
        }
        case SQL_FLOAT: {
            float v = 0;
            std::memcpy(&v, at, sizeof v);
            values.append(Value(double(v)));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v = 0;
            std::memcpy(&v, at, sizeof v);
            values.append(Value(v));
            break;
        }
        case SQL_BOOLEAN:
            values.append(Value(*reinterpret_cast<const unsigned char*>(at) != 0));
            break;
        case SQL_TYPE_DATE: {
            ISC_DATE d = 0;
            std::memcpy(&d, at, sizeof d);
            values.append(Value(decodeDate(d)));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t = 0;
            std::memcpy(&t, at, sizeof t);
            values.append(Value(decodeTime(t)));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts{};
            std::memcpy(&ts, at, sizeof ts);
            values.append(Value(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time))));
            break;
        }
        // Each blob is read while decoding the row, through the same attachment and transaction.
        // Sub type 1 (text) is decoded as UTF-8, and any other sub type stays as bytes.
        case SQL_BLOB: {
            ISC_QUAD id{};
            std::memcpy(&id, at, sizeof id);
            const QByteArray data = readBlob(id, att, tra);
            if (c.subType == 1)
                values.append(Value(QString::fromUtf8(data)));
            else
                values.append(Value(data));
            break;
        }
        case SQL_NULL:
            values.append(Value());
            break;
        default:
            throw qv::Error(QStringLiteral("不支持的结果列类型 %1").arg(c.type));
        }
    }
    return Row(m_names, std::move(values));
}

} // namespace qv::db::fb
