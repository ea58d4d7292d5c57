#include "core/password_hash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <array>
#include <mutex>

namespace tcpsrv {
namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Cost of one slow check: about 25 ms here. Logins run on the request workers, so a
// client sending wrong passwords must not hold a worker for long; checks that succeeded
// are remembered (VerifiedCache), so only a new or wrong password pays it.
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

QByteArray passwordBytes(const QString& clearText) { return clearText.toUpper().toUtf8(); }

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, kKeyBytes);
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parseHash(const QString& stored, ParsedHash* out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    out->iterations = parts[1].toInt(&ok);
    out->salt = QByteArray::fromHex(parts[2].toLatin1());
    out->key = QByteArray::fromHex(parts[3].toLatin1());
    return ok && out->iterations > 0 && !out->salt.isEmpty() && out->key.size() == kKeyBytes;
}

// Every request of a logged-in client is checked against the stored password, so the
// last few successful checks are remembered, by a fast digest, to skip the slow one.
class VerifiedCache {
public:
    static QByteArray tokenFor(const QString& stored, const QByteArray& password) {
        return QCryptographicHash::hash(stored.toUtf8() + '\0' + password, QCryptographicHash::Sha256);
    }
    bool contains(const QByteArray& token) {
        std::lock_guard lock(mutex_);
        bool found = false;
        for (const QByteArray& entry : entries_) found |= constantTimeEquals(entry, token);
        return found;
    }
    void add(const QByteArray& token) {
        std::lock_guard lock(mutex_);
        entries_[next_] = token;
        next_ = (next_ + 1) % entries_.size();
    }

private:
    std::mutex mutex_;
    std::array<QByteArray, 8> entries_;
    size_t next_ = 0;
};

VerifiedCache& verifiedCache() {
    static VerifiedCache cache;
    return cache;
}

}  // namespace

QString hashPassword(const QString& clearText) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(passwordBytes(clearText), salt, kIterations);
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(key.toHex())}
        .join(QLatin1Char('$'));
}

bool isPasswordHash(const QString& stored) {
    ParsedHash parsed;
    return parseHash(stored, &parsed);
}

bool verifyPassword(const QString& stored, const QString& candidate) {
    const QByteArray password = passwordBytes(candidate);
    ParsedHash parsed;
    if (!parseHash(stored, &parsed)) return constantTimeEquals(passwordBytes(stored), password);

    const QByteArray token = VerifiedCache::tokenFor(stored, password);
    if (verifiedCache().contains(token)) return true;
    const bool match = constantTimeEquals(derive(password, parsed.salt, parsed.iterations), parsed.key);
    if (match) verifiedCache().add(token);
    return match;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    // Runs over the longer input whatever the contents, so the time tells only the length.
    const qsizetype n = std::max(a.size(), b.size());
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = i < a.size() ? static_cast<quint8>(a[i]) : quint8(0);
        const auto y = i < b.size() ? static_cast<quint8>(b[i]) : quint8(0);
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

}  // namespace tcpsrv
