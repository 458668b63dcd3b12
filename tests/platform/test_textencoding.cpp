/*
 * Tests the text-encoding helpers: finding a file's encoding from its leading mark or, without
 * one, from whether its bytes form complete UTF-8, and encoding text into each supported encoding
 * and decoding it back. EncodeTextAs returns an empty optional when the encoding cannot hold a
 * character, so a caller can tell a text that cannot be written from an empty one. Bytes that are
 * plain ASCII, empty, not UTF-8, cut off mid-sequence or only part of a mark all fall back to
 * Windows1252.
 */
#include "qt_printers.h"
#include "textencoding.h"

#include <gtest/gtest.h>

// What a file's first bytes say of its encoding.
TEST(TextEncoding, TheEncodingIsRecognisedFromTheMarkElseFromTheBytes) {
    // markSize is the number of bytes to skip before the text starts; a format found from the
    // bytes alone has no mark, so it is 0.
    const struct {
        const char* what;
        QByteArray bytes;
        TTextFormat format;
    } cases[] = {
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "a",
         {TTextEncoding::Utf8, 3}},
        {"UTF-16 little-endian mark",
         "\xFF\xFE"
         "a",
         {TTextEncoding::Utf16LE, 2}},
        {"UTF-16 big-endian mark",
         "\xFE\xFF"
         "a",
         {TTextEncoding::Utf16BE, 2}},
        {"valid UTF-8 beyond ASCII", "\xC3\xA9t\xC3\xA9", {TTextEncoding::Utf8, 0}},
        {"ASCII alone", "abc", {TTextEncoding::Windows1252, 0}},
        {"nothing", "", {TTextEncoding::Windows1252, 0}},
        {"a byte UTF-8 does not take", "\xE9t\xE9", {TTextEncoding::Windows1252, 0}},
        {"a cut UTF-8 sequence at the end", "a\xC3", {TTextEncoding::Windows1252, 0}},
        {"half a mark", "\xEF\xBB", {TTextEncoding::Windows1252, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TTextFormat format = TextFormatOf(c.bytes);
        // The encodings are compared as ints so that a failure prints a number.
        EXPECT_EQ(int(format.encoding), int(c.format.encoding));
        EXPECT_EQ(format.markSize, c.format.markSize);
    }
}

// Text encoded and decoded again is the same text, in every encoding that
// can hold it; a character that an encoding cannot hold gives nothing.
TEST(TextEncoding, EncodingGivesBackTheTextOrNothing) {
    const QString latin = QString::fromUtf8("C:\\Données\\œuvre €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ÿ");
    const QString beyond = QString::fromUtf8("Łódź \xF0\x9D\x84\x9E");
    // The test expects these five code points to encode into Windows1252 and decode back
    // unchanged.
    const QString undefined1252 =
        QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D);
    // The test expects UTF-8 to refuse `lone`, while both UTF-16 byte orders encode it and give it
    // back.
    const QString lone = QStringLiteral("a") + QChar(0xD834) + QStringLiteral("b");
    const struct {
        TTextEncoding encoding;
        QString text;
        bool held;
    } cases[] = {
        {TTextEncoding::Utf8, latin, true},
        {TTextEncoding::Utf8, beyond, true},
        {TTextEncoding::Utf8, lone, false},
        {TTextEncoding::Utf16LE, beyond, true},
        {TTextEncoding::Utf16BE, beyond, true},
        {TTextEncoding::Utf16LE, lone, true},
        {TTextEncoding::Windows1252, latin, true},
        {TTextEncoding::Windows1252, undefined1252, true},
        {TTextEncoding::Windows1252, beyond, false},
        {TTextEncoding::Windows1252, QString(QChar(0x80)), false}, // 0x80 is "€"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in encoding " + std::to_string(int(c.encoding)));
        const std::optional<QByteArray> bytes = EncodeTextAs(c.encoding, c.text);
        ASSERT_EQ(bytes.has_value(), c.held);
        if (bytes) {
            EXPECT_EQ(DecodeTextAs(c.encoding, *bytes), c.text);
        }
    }
    // These fixed bytes check the encoding itself, not only the round trip: é is 0xE9 and € is
    // 0x80 in Windows1252, and UTF-16 puts the zero byte of "a" first in big-endian order and last
    // in little-endian order.
    EXPECT_EQ(*EncodeTextAs(TTextEncoding::Windows1252, QString::fromUtf8("é€")),
              QByteArray("\xE9\x80"));
    EXPECT_EQ(*EncodeTextAs(TTextEncoding::Utf16BE, QStringLiteral("a")), QByteArray("\0a", 2));
    EXPECT_EQ(*EncodeTextAs(TTextEncoding::Utf16LE, QStringLiteral("a")), QByteArray("a\0", 2));
}
