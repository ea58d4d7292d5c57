#pragma once
#include <QString>

namespace tcpsrv {

// The connection password is kept as a salted PBKDF2 hash of its upper-cased text:
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
QString hashPassword(const QString& clearText);
bool isPasswordHash(const QString& stored);
// Case-insensitive, constant-time. A stored value that is not a hash is a legacy clear
// password and is compared as such.
bool verifyPassword(const QString& stored, const QString& candidate);
// Constant-time equality of two byte strings.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace tcpsrv
