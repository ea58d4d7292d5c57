#pragma once
#include <QDate>
#include <QString>
#include "core/failure.h"

namespace tcpsrv {

class DbConnection;

// The upload check of the stores' daily data: every store (in listno order) without an
// m_check row for `day` gets an application-log row; with `lockStale` a store whose last
// upload is more than 3 days before `day` also loses the store rights of its user groups,
// except those of groups beginning with "T". A store that never uploaded is only logged.
// False with `failure` when a statement fails; the stores before it stay checked.
bool checkStoreUploads(DbConnection& conn, const QDate& day, bool lockStale, const QString& progId, Failure* failure);

}  // namespace tcpsrv
