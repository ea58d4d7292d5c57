#pragma once
#include <QByteArray>
#include <QString>

namespace tcpsrv {

// Fixed byte columns of the raw tickets, counted in Big5 bytes: keeps at most the first n
// bytes (a double-byte character cut in half is dropped) and fills with spaces to exactly n.
QString padToBytes(const QString& text, int n);
// The same with the spaces on the left, so the text ends at byte n.
QString padLeftToBytes(const QString& text, int n);

// ESC/POS control sequences used by the raw tickets.
namespace escpos {
QByteArray initialize();                 // ESC @
QByteArray justifyLeft();                // ESC a 0
QByteArray printMode(quint8 n);          // ESC ! n
QByteArray kanjiMode(quint8 n);          // FS ! n
QByteArray lineSpacing(quint8 n);        // ESC 3 n
QByteArray feed(quint8 n);               // ESC d n
QByteArray cut();                        // ESC i 01
QByteArray kanjiSpacing();               // FS S 01 01
QByteArray charSpacing(quint8 n);        // ESC SP n
}  // namespace escpos

// Collects the bytes of one raw ticket: control sequences as they are, text lines in Big5
// followed by CR LF.
class RawTicketWriter {
public:
    RawTicketWriter& control(const QByteArray& bytes);
    RawTicketWriter& line(const QString& text = QString());
    RawTicketWriter& lineBytes(const QByteArray& bytes);
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

}  // namespace tcpsrv
