#pragma once
// Text in the Simplified Chinese code page (GBK, as code page 936 has it), the
// form in which the workstations of the network exchange chat lines.

#include <QByteArray>
#include <QString>

namespace Gbk {

// A character the code page lacks becomes "?".
QByteArray encode(const QString &text);
// Bytes that are no GBK character, and the user-defined characters (which no
// font shows), are left out.
QString decode(const QByteArray &bytes);

// The longest beginning of the text that takes at most `bytes` bytes in the code
// page, never cutting a character in two (a character the code page lacks counts as
// the one byte of its "?"). Columns measured in the code page's bytes keep this much.
QString leftBytes(const QString &text, int bytes);

// The two converters behind encode/decode: Qt's (backed by ICU, when this Qt
// has it) and the C library's iconv, used when Qt offers no GBK.
enum class Backend { Qt, Iconv };
bool available(Backend backend);
QByteArray encode(const QString &text, Backend backend);
QString decode(const QByteArray &bytes, Backend backend);

} // namespace Gbk
