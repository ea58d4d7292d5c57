#pragma once
#include <QString>
#include "core/failure.h"
#include "net/runtime.h"

namespace tcpsrv {

// Sets the connection password the operator typed: its salted hash goes to the settings
// store and then becomes the password every connection is checked against, so each
// connected client is logged out. When the store cannot be written nothing changes and
// the reason comes back.
bool setConnectionPassword(Runtime& runtime, const QString& clearText, Failure* failure);

}  // namespace tcpsrv
