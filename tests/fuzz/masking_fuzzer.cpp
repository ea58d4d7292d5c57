// Connection-string masking: after masking, no password key of the string, as the parser
// reads it, holds anything but "****" (or nothing).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include "core/logs.h"
#include "db/connection_string.h"

using namespace tcpsrv;

namespace {

bool isPasswordKey(const QString& key) {
    const QString k = key.trimmed();
    return k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0 || k.endsWith(QLatin1String("password"), Qt::CaseInsensitive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString masked = ConnectionString(text).masked();
    if (masked != maskSecrets(text)) abort();
    const ConnectionString parsed(masked);
    for (const ConnectionString::Pair& pair : parsed.pairs()) {
        if (!isPasswordKey(pair.key)) continue;
        const QString value = pair.value.trimmed();
        if (!value.isEmpty() && value != QLatin1String("****")) abort();
    }
    return 0;
}
