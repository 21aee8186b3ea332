#pragma once

#include "data/Connection.h"
#include "services/basedata/PickerCondition.h"

namespace qv {

// The rows the partner picker offers: partners in use, narrowed by a class or by a key found in the
// code, name, contact, phone, address or quick code. One page at a time; every value is a parameter.
class PartnerPicker
{
public:
    static inline const QString kStatement = QStringLiteral("SELECT * FROM ZLCUSTOM");

    // The select of `condition` with its parameters appended to `params`.
    static QString statement(const PickerCondition& condition, db::Params& params);

    explicit PartnerPicker(db::Connection& con) : m_con(con) {}

    // Page `pageIndex` (from 0) of at most `pageSize` rows; throws the database's qv::Error.
    db::Rows page(const PickerCondition& condition, int pageIndex, int pageSize);

private:
    db::Connection& m_con;
};

} // namespace qv
