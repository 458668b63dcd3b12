// The encodings of the text files the program reads (the CIS file, the
// settings file): how a file's encoding is recognised from its bytes, and
// text decoded from and encoded into it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

enum class TTextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// A file's encoding and the byte-order mark it begins with.
struct TTextFormat {
    TTextEncoding encoding = TTextEncoding::Windows1252;
    qsizetype markSize = 0; // bytes of the mark at the start (0: none)

    bool operator==(const TTextFormat&) const = default;
};

// The encoding of a file's bytes. A byte-order mark chooses it (EF BB BF
// UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian). Without one,
// bytes that are entirely valid UTF-8 and hold at least one non-ASCII byte
// are UTF-8; anything else is Windows-1252.
TTextFormat TextFormatOf(QByteArrayView bytes);

// Whether the bytes hold no byte above 0x7F (they read the same in UTF-8 and
// in Windows-1252).
bool IsAscii(QByteArrayView bytes);

// The text of bytes in that encoding, without a mark. Invalid UTF-8 gives
// U+FFFD for each bad sequence (a mark among the bytes is a character like
// any other); a final odd byte of UTF-16 is ignored and UTF-16 code units
// are taken as they stand; every byte is a character of Windows-1252 (the
// five the code page leaves undefined keep their own code point).
QString DecodeTextAs(TTextEncoding encoding, QByteArrayView bytes);

// The text of a file's bytes: their encoding recognised (TextFormatOf), the
// mark skipped, the rest decoded (DecodeTextAs).
QString DecodeText(QByteArrayView bytes);

// The bytes of text in that encoding, without a mark; nothing when a
// character has no form in it (a character beyond Windows-1252, an
// unpaired surrogate in UTF-8). UTF-16 takes the code units as they stand.
std::optional<QByteArray> EncodeTextAs(TTextEncoding encoding, QStringView text);
