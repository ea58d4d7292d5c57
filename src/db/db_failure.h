#pragma once
#include <QString>
#include "core/failure.h"

namespace tcpsrv {

// The number the error log shows for a database provider's failure: the generic provider
// error code (E_FAIL, 0x80004005) that the clients' tools know.
inline constexpr long kDbErrorNumber = -2147467259;
// The failure of a statement that yields no result set where rows were asked for.
inline constexpr long kNoResultSetNumber = 3704;

inline Failure dbFailure(const QString& description) { return Failure{kDbErrorNumber, description}; }
inline Failure noResultSetFailure() {
    return Failure{kNoResultSetNumber, QStringLiteral("Operation is not allowed when the object is closed.")};
}
inline void setFailure(Failure* out, const Failure& failure) {
    if (out) *out = failure;
}

}  // namespace tcpsrv
