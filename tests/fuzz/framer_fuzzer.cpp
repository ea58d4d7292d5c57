// The framer against a reference splitter: the same requests, in order, however the bytes
// arrive; and the envelope's fields always put the request back together.
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdlib>
#include "core/text_codec.h"
#include "net/envelope.h"
#include "net/framer.h"

using namespace tcpsrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses how the rest is cut into reads.
    const size_t chunk = 1 + data[0] % 17;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QList<QByteArray> parts = stream.split('\x03');
    const QList<QByteArray> expected = parts.mid(0, parts.size() - 1);  // the last part has no terminator

    RequestFramer framer;
    QList<QByteArray> got;
    for (qsizetype at = 0; at < stream.size(); at += qsizetype(chunk)) {
        framer.append(stream.mid(at, qsizetype(chunk)));
        while (auto request = framer.next()) got.push_back(*request);
    }
    if (got != expected || framer.pendingBytes() != parts.back().size() || framer.overflowed()) abort();

    for (const QByteArray& raw : got) {
        const QString request = decodeBig5(raw);
        const Envelope env = Envelope::split(request);
        if (env.header != env.systemCode + env.type) abort();
        if (request.size() >= 12 && env.header + env.subCode + request.mid(12) != request) abort();
        if (env.body != trimSpaces(request.mid(12))) abort();
        const QString logged = requestForLog(request);
        if (logged.left(12) != request.left(12)) abort();
    }
    return 0;
}
