// Big5 decoding of any bytes: never fails, keeps every terminator (character 3 is never part
// of a double-byte character, which the framer relies on) and every line break.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include "core/text_codec.h"

using namespace tcpsrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = decodeBig5(bytes);
    if (text.count(QChar(3)) != bytes.count('\x03')) abort();
    if (text.count(QChar(u'\n')) != bytes.count('\n') || text.count(QChar(u'\r')) != bytes.count('\r')) abort();
    // One round through Big5 makes every unmappable character "?": a second round changes nothing.
    const QString again = decodeBig5(encodeBig5(text));
    if (decodeBig5(encodeBig5(again)) != again) abort();
    return 0;
}
