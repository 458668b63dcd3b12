// The CIS file: encodings, line cutting, errors, result lines, fields, and
// the base's search scan.
#include "cis_file.h"
#include "qt_printers.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

// Built with AddressSanitizer: its allocator reserves its own address space
// and answers an exhausted one in its own way.
#if defined(__SANITIZE_ADDRESS__)
#define CIS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC reports the sanitizer through __SANITIZE_ADDRESS__ and Clang through __has_feature, so both
// lead to the one macro that skips the out-of-memory test.
#define CIS_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// Gathers every line through Line(i), so a whole base compares with an expected QStringList in a
// single EXPECT_EQ.
QStringList Lines(const TCisBase& base) {
    QStringList lines;
    for (int i = 0; i < base.Count(); ++i)
        lines.append(base.Line(i));
    return lines;
}

// Builds bytes from ints so that NUL bytes and bytes above 0x7F can be written without
// string-literal escapes, and an embedded NUL cannot cut the data short.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

// UTF-16 bytes of a text, in either byte order.
QByteArray Utf16(const QString& text, bool bigEndian) {
    // Each QChar is one UTF-16 code unit, split into two bytes. For example, é (0x00E9) gives E9
    // 00 in little-endian order and 00 E9 in big-endian order. No mark is added: the cases prepend
    // their own.
    QByteArray bytes;
    for (QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

class CisFileTest : public ::testing::Test {
protected:
    // Every test writes into this temporary directory, so a directory that could not be created
    // stops the test at once.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Checks use EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a
    // function that returns a value. A failed write still returns the path.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // The expected EFOpenError text: the French sentence, the path with native separators, then
    // the system's strerror text for the errno code, read in the local 8-bit encoding.
    static QString OpenMessage(const QString& path, int code) {
        return QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(code)));
    }

    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------- encodings

struct EncodingCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

// Accented characters are written as escapes, so the expected strings do not depend on how the
// source file is encoded.
const QString e = QStringLiteral("\u00E9"); // é
const QString marketed = QStringLiteral("Non commercialis\u00E9e");

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodingTest : public CisFileTest, public ::testing::WithParamInterface<EncodingCase> {};

// Each case goes through both the file route and the in-memory route, and both must give the same
// lines.
TEST_P(EncodingTest, FileLoadsAsText) {
    const EncodingCase& c = GetParam();
    const TCisBase base = TCisBase::FromFile(Write("cis.txt", c.bytes));
    EXPECT_EQ(Lines(base), c.lines);
    EXPECT_EQ(Lines(TCisBase::FromBytes(c.bytes)), c.lines);
}

// The lambda at the end makes each case's name its test name, so the names must be unique
// identifiers. A second UTF-8 mark stays as the character U+FEFF. In an encoded surrogate (ED A0
// 80), the 0x80 falls back to Windows-1252 as the euro sign. A final odd UTF-16 byte is dropped,
// and a NUL ends the text. Two bytes that only begin a mark are not a mark and are not valid
// UTF-8, so each becomes its own Windows-1252 character.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodingTest,
    ::testing::Values(
        EncodingCase{"Utf8Mark",
                     QByteArray("\xEF\xBB\xBF"
                                "caf\xC3\xA9\r\nNon commercialis\xC3\xA9"
                                "e\r\n"),
                     {"caf" + e, marketed}},
        EncodingCase{"Utf16LeMark",
                     Bytes({0xFF, 0xFE}) + Utf16("caf" + e + "\r\nb\r\n", false),
                     {"caf" + e, "b"}},
        EncodingCase{"Utf16BeMark",
                     Bytes({0xFE, 0xFF}) + Utf16("caf" + e + "\r\nb", true),
                     {"caf" + e, "b"}},
        // No mark, not UTF-8: Windows-1252, the undefined bytes as their own
        // code points.
        EncodingCase{"Cp1252",
                     QByteArray("caf\xE9\r\nNon commercialis\xE9"
                                "e\r\n\x80\x92\x9F\xA0\xFF\r\n\x81\x8D\x8F\x90\x9D"),
                     {"caf" + e, marketed, QStringLiteral("\u20AC\u2019\u0178\u00A0\u00FF"),
                      QStringLiteral("\u0081\u008D\u008F\u0090\u009D")}},
        // Mended: valid UTF-8 without a mark is read as UTF-8.
        EncodingCase{"Utf8WithoutMark",
                     QByteArray("caf\xC3\xA9\nNon commercialis\xC3\xA9"
                                "e\n\xE2\x82\xAC \xF0\x9F\x92\x8A\n"),
                     {"caf" + e, marketed, QStringLiteral("\u20AC \U0001F48A")}},
        EncodingCase{"AsciiOnly", QByteArray("CIS\tNOM\r\n"), {"CIS\tNOM"}},
        // One invalid sequence makes the whole file Windows-1252.
        EncodingCase{"InvalidUtf8WithoutMark",
                     QByteArray("caf\xC3\xA9 \xE9"),
                     {QStringLiteral("caf\u00C3\u00A9 \u00E9")}},
        EncodingCase{
            "OverlongUtf8WithoutMark", QByteArray("a\xC0\xAF"), {QStringLiteral("a\u00C0\u00AF")}},
        EncodingCase{"SurrogateInUtf8WithoutMark",
                     QByteArray("a\xED\xA0\x80"),
                     {QStringLiteral("a\u00ED\u00A0\u20AC")}},
        EncodingCase{"CutUtf8WithoutMark",
                     QByteArray("a\xC3\xA9\xC3"),
                     {QStringLiteral("a\u00C3\u00A9\u00C3")}},
        // Mended: invalid UTF-8 after the mark gives U+FFFD, not an empty base.
        EncodingCase{"Utf8MarkInvalidSequence",
                     QByteArray("\xEF\xBB\xBF"
                                "a\xFF"
                                "b\r\nc\xC3\xA9"),
                     {QStringLiteral("a\uFFFDb"), "c" + e}},
        EncodingCase{"Utf8MarkTwice",
                     QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                "a"),
                     {QStringLiteral("\uFEFFa")}},
        EncodingCase{
            "Utf16OddFinalByte", Bytes({0xFF, 0xFE, 'a', 0, '\n', 0, 'b', 0, 'c'}), {"a", "b"}},
        EncodingCase{"Utf16LoneSurrogateKept",
                     Bytes({0xFF, 0xFE, 0x00, 0xD8, 'a', 0}),
                     {QString(QChar(0xD800)) + "a"}},
        EncodingCase{"Utf16Nul", Bytes({0xFE, 0xFF, 0, 'a', 0, 0, 0, 'b'}), {"a"}},
        EncodingCase{"Utf8MarkOnly", Bytes({0xEF, 0xBB, 0xBF}), {}},
        EncodingCase{"Utf16LeMarkOnly", Bytes({0xFF, 0xFE}), {}},
        EncodingCase{"Utf16BeMarkOnly", Bytes({0xFE, 0xFF}), {}},
        EncodingCase{"ShorterThanUtf8Mark", Bytes({0xEF, 0xBB}), {QStringLiteral("\u00EF\u00BB")}},
        EncodingCase{"ShorterThanUtf16Mark", Bytes({0xFF}), {QStringLiteral("\u00FF")}},
        EncodingCase{"Empty", QByteArray(), {}}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// Bytes 0x20 to 0xFF plus one 0x80 make 225 bytes, which must give exactly 225 characters.
TEST(Cp1252Test, EveryByteIsOneCharacter) {
    QByteArray bytes;
    for (int b = 0x20; b < 0x100; ++b)
        bytes.append(static_cast<char>(b));
    bytes.append('\x80'); // keeps the bytes from being valid UTF-8
    const QString text = TCisBase::Decode(bytes);
    // Equal sizes prove that no byte was merged, dropped or expanded, so character b - 0x20 is the
    // decoding of byte b.
    ASSERT_EQ(text.size(), bytes.size());
    for (int b = 0x20; b < 0x100; ++b) {
        // ASCII and 0xA0 to 0xFF keep their code point in Windows-1252. Most of 0x80 to 0x9F map
        // elsewhere, so those bytes are only required not to become U+FFFD.
        if (b < 0x80 || b >= 0xA0)
            EXPECT_EQ(text[b - 0x20].unicode(), b) << "byte " << b;
        else
            EXPECT_NE(text[b - 0x20].unicode(), 0xFFFD) << "byte " << b;
    }
}

// ---------------------------------------------------------------- line cutting

struct BreakCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.name;
}

class LineBreakTest : public CisFileTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(LineBreakTest, CutsLines) {
    const BreakCase& c = GetParam();
    EXPECT_EQ(Lines(TCisBase::FromFile(Write("cis.txt", c.bytes))), c.lines);
}

// CR alone, LF alone and CR LF each end a line, but LF then CR counts as two breaks. A final break
// adds no empty line, so "a\r\n\r\n" gives "a" and one empty line. A NUL ends the text even past a
// break. The NUL cases pass an explicit length so the literal keeps its NUL.
INSTANTIATE_TEST_SUITE_P(
    Breaks, LineBreakTest,
    ::testing::Values(BreakCase{"NoBreak", "a", {"a"}}, BreakCase{"CrLf", "a\r\nb", {"a", "b"}},
                      BreakCase{"LfAlone", "a\nb", {"a", "b"}},
                      BreakCase{"CrAlone", "a\rb", {"a", "b"}},
                      BreakCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      BreakCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
                      BreakCase{"TrailingCrLf", "a\r\n", {"a"}},
                      BreakCase{"TrailingCrLfTwice", "a\r\n\r\n", {"a", ""}},
                      BreakCase{"TrailingCr", "a\r", {"a"}}, BreakCase{"OneCrLf", "\r\n", {""}},
                      BreakCase{"OnlyBreaks", "\r\n\r\n\n\r", {"", "", "", ""}},
                      BreakCase{"LfCrOnly", "\n\r", {"", ""}},
                      BreakCase{"EmptyLinesKept", "\na\n\nb", {"", "a", "", "b"}},
                      BreakCase{"BlanksAndTabsKept", " a\tb \t\t\r\n  ", {" a\tb \t\t", "  "}},
                      BreakCase{"NulInLine", QByteArray("ab\0cd\r\nef", 9), {"ab"}},
                      BreakCase{"NulAfterBreak", QByteArray("a\r\n\0b", 5), {"a"}},
                      BreakCase{"NulFirst", QByteArray("\0ab", 3), {}},
                      BreakCase{"DuplicatesKept", "x\r\nx\r\nx", {"x", "x", "x"}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

// Text given directly is cut with the same rules as a file's bytes.
TEST(CisBaseTest, FromTextCutsLikeAFile) {
    EXPECT_EQ(Lines(TCisBase::FromText("a\r\n\nb\rc\n")), QStringList({"a", "", "b", "c"}));
}

// Line checks its index on both sides and throws EListError naming the index.
TEST(CisBaseTest, ClearEmptiesAndLineOutOfRangeRaises) {
    TCisBase base = TCisBase::FromText("a\nb");
    EXPECT_EQ(base.LineView(1), u"b");
    // try/catch rather than EXPECT_THROW, so that the message text can be checked as well.
    try {
        base.Line(2);
        FAIL() << "no error";
    } catch (const EListError& error) {
        EXPECT_EQ(error.Message(), "Index de liste hors limites (2)");
    }
    EXPECT_THROW(base.Line(-1), EListError);
    base.Clear();
    EXPECT_EQ(base.Count(), 0);
    // The search data must be emptied along with the lines.
    EXPECT_TRUE(base.Find("a").isEmpty());
}

// ---------------------------------------------------------------- loading and errors

TEST_F(CisFileTest, LoadReplacesTheWholeBase) {
    // A second load replaces the lines rather than adding to them. Find then shows that the search
    // data was rebuilt too, because "3" is no longer found.
    TCisBase base;
    base.LoadFromFile(Write("a.txt", "1\r\n2\r\n3\r\n"));
    base.LoadFromFile(Write("b.txt", "4\r\n"));
    EXPECT_EQ(Lines(base), QStringList({"4"}));
    EXPECT_EQ(base.Find("3"), QList<int>());
}

TEST_F(CisFileTest, MissingFileNamesTheExpandedPath) {
    // The relative path with ".." is resolved against the current directory, and the message names
    // the cleaned absolute path.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    QString message;
    try {
        TCisBase::FromFile("sub/../missing.txt");
    } catch (const EFOpenError& error) {
        message = error.Message();
    }
    // The current directory is restored before the check, so a failure does not leave later tests
    // running elsewhere.
    QDir::setCurrent(previous);
    EXPECT_EQ(message, OpenMessage(QDir(m_dir.path()).filePath("missing.txt"), ENOENT));
}

TEST_F(CisFileTest, FolderCannotBeOpened) {
    try {
        // Opening a folder fails with EISDIR, and the message names its absolute path.
        TCisBase::FromFile(m_dir.path());
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), OpenMessage(QDir(m_dir.path()).absolutePath(), EISDIR));
    }
}

#ifdef Q_OS_UNIX
TEST_F(CisFileTest, UnreadableFileCannotBeOpened) {
    const QString path = Write("locked.txt", "a\r\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    // Root reads anything: take a plain user's identity for the attempt.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Root ignores file permission bits, so the test switches to another user. The directory
        // keeps search permission for group and others so that this user reaches the file and
        // fails on the file itself with EACCES, not on the directory.
        ASSERT_TRUE(QFile::setPermissions(
            m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ExeGroup | QFileDevice::ExeOther));
        if (::seteuid(65534) != 0)
            GTEST_SKIP() << "running as root without a way to drop privileges";
    }
    QString message;
    try {
        TCisBase::FromFile(path);
    } catch (const EFOpenError& error) {
        message = error.Message();
    }
    if (root) {
        // Root is restored before any check, so a failing expectation does not leave the remaining
        // tests under the other identity.
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(message, OpenMessage(path, EACCES));
}
#endif

TEST_F(CisFileTest, FailedLoadLeavesTheBaseAsItWas) {
    TCisBase base;
    base.LoadFromFile(Write("good.txt", "a\tb\r\nc\r\n"));
    EXPECT_THROW(base.LoadFromFile(m_dir.filePath("missing.txt")), EFOpenError);
    EXPECT_THROW(base.LoadFromFile(m_dir.path()), EFOpenError);
    EXPECT_EQ(Lines(base), QStringList({"a\tb", "c"}));
    EXPECT_EQ(base.Find("C"), QList<int>({1}));
}

#ifdef Q_OS_LINUX
// Out of memory: the address space is capped just above what the process
// uses, so that the file's bytes fit but their text does not.
TEST_F(CisFileTest, OutOfMemoryRaisesAndLeavesTheBase) {
#ifdef CIS_ADDRESS_SANITIZER
    GTEST_SKIP() << "built with AddressSanitizer, whose allocator does not fail within a capped "
                    "address space as the system's does";
#endif
    // A 98-byte line plus CR LF is 100 bytes; repeated 81920 times it makes 8,192,000 bytes.
    const QByteArray line = QByteArray(98, 'x') + "\r\n";
    const QString path = Write("big.txt", line.repeated(80 * 1024)); // 8 MB
    TCisBase base = TCisBase::FromText("kept");

    QFile status("/proc/self/status");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    // /proc/self/status holds a line such as "VmSize:  123456 kB". The text after the seven
    // characters of "VmSize:" is trimmed, and its first token is the size in kilobytes.
    qint64 vmKb = 0;
    for (const QByteArray& l : status.readAll().split('\n'))
        if (l.startsWith("VmSize:"))
            vmKb = l.mid(7).trimmed().split(' ').first().toLongLong();
    ASSERT_GT(vmKb, 0);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    rlimit capped = saved;
    // The soft limit becomes the current size plus 12 MB. The 8 MB of bytes fit, but their UTF-16
    // text needs about 16 MB, which does not.
    capped.rlim_cur = static_cast<rlim_t>(vmKb * 1024 + 12 * 1024 * 1024);
    // A finite hard limit below the new soft limit cannot be exceeded without privileges, so the
    // test is skipped.
    if (saved.rlim_max != RLIM_INFINITY && capped.rlim_cur > saved.rlim_max)
        GTEST_SKIP() << "address space already capped";
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &capped), 0);
    QString message;
    // A raw bad_alloc is caught as well, so that it shows up as a wrong message rather than
    // aborting the test. The limit is restored before any check.
    try {
        base.LoadFromFile(path);
    } catch (const EOutOfResources& error) {
        message = error.Message();
    } catch (const std::bad_alloc&) {
        message = "std::bad_alloc";
    }
    ::setrlimit(RLIMIT_AS, &saved);

    // Loading must raise EOutOfResources with this message and leave the earlier line untouched.
    EXPECT_EQ(message, QStringLiteral("Impossible d'ins\u00E9rer une ligne"));
    EXPECT_EQ(Lines(base), QStringList({"kept"}));
}
#endif

// ---------------------------------------------------------------- result line and fields

TEST(ResultLineTest, EveryTabBecomesSemicolon) {
    // Every tab becomes a semicolon, while quotes, semicolons already present and blanks pass
    // through unchanged; the QString and QStringView overloads must agree.
    const struct {
        QString base, result;
    } cases[] = {
        {"", ""},           {"a", "a"},       {"\t", ";"},
        {"a\tb\t", "a;b;"}, {"\t\ta", ";;a"}, {"a;b\t\"c\"\t d ", "a;b;\"c\"; d "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResultLine(c.base), c.result) << c.base.toStdString();
        EXPECT_EQ(ResultLine(QStringView(c.base)), c.result) << c.base.toStdString();
    }
}

// n tabs give n + 1 fields, so an empty line is one empty field. Quotes do not protect a tab, and
// nothing is trimmed.
TEST(LineFieldsTest, CutAtEveryTabNothingTrimmed) {
    const struct {
        QString line;
        QStringList fields;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"\t", {"", ""}},
        {"a\t", {"a", ""}},
        {"a\t\tb", {"a", "", "b"}},
        {" a \t b", {" a ", " b"}},
        {"\"a\tb\"\tc", {"\"a", "b\"", "c"}},
        {"a;b\tc", {"a;b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineFields(c.line), c.fields) << c.line.toStdString();
}

// Eleven tabs give twelve fields. The two tabs in a row after the date give the empty fields 8 and
// 9, and the semicolons inside fields 1, 3 and 10 do not cut them.
TEST(LineFieldsTest, TwelveFieldsOfARealShapedLine) {
    const QString line = "60002283\tANASTROZOLE ACCORD 1 mg ; comprim" + e + "\t comprim" + e +
                         " pellicul" + e + "\tcutan" + e +
                         "e;orale;sublinguale\tAutorisation active\tProc" + e + "dure nationale\t" +
                         marketed + "\t12/05/2011\t\t\t ACCORD; X\tNon";
    const QStringList fields = LineFields(line);
    ASSERT_EQ(fields.size(), 12);
    EXPECT_EQ(fields[1], "ANASTROZOLE ACCORD 1 mg ; comprim" + e);
    EXPECT_EQ(fields[2], " comprim" + e + " pellicul" + e);
    EXPECT_EQ(fields[3], "cutan" + e + "e;orale;sublinguale");
    EXPECT_EQ(fields[4], "Autorisation active");
    EXPECT_EQ(fields[6], marketed);
    EXPECT_EQ(fields[8], "");
    EXPECT_EQ(fields[9], "");
    EXPECT_EQ(fields[10], " ACCORD; X");
    EXPECT_EQ(fields[11], "Non");
}

// ---------------------------------------------------------------- search scan

TEST(FindTest, CaseAndAccents) {
    // Find ignores case but not accents. é and É find each other, while "E" finds only the two
    // unaccented lines.
    const TCisBase base = TCisBase::FromText("caf" + e + "\nCAF\u00C9\ncafe\nCAFE");
    const struct {
        QString needle;
        QList<int> lines;
    } cases[] = {
        {"caf", {0, 1, 2, 3}}, {"\u00C9", {0, 1}},  {e, {0, 1}},
        {"E", {2, 3}},         {"Caf" + e, {0, 1}}, {"cafes", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base.Find(c.needle), c.lines) << c.needle.toStdString();
}

// The whole line is searched, tabs included, and blanks must match exactly. An empty needle, or
// one holding a break or a NUL, finds nothing, and an empty line never matches.
TEST(FindTest, WholeLineBlanksAndDuplicates) {
    const QString doliprane = "60001234\tDOLIPRANE 500 mg\tcomprim" + e + "\torale";
    const TCisBase base = TCisBase::FromText(
        QStringList{doliprane, "60009999\tEFFERALGAN\tcomprim" + e + " effervescent", "",
                    "  double  blanks", doliprane}
            .join("\r\n"));
    const struct {
        QString needle;
        QList<int> lines;
    } cases[] = {
        {"doliprane", {0, 4}},   // duplicates each reported
        {"60009999", {1}},       // the CIS code
        {"ORALE", {0, 4}},       // another field than the name
        {"mg\tcomprim", {0, 4}}, // the tab between fields
        {"  double", {3}},       // leading blanks kept
        {"double  b", {3}},      // inner blanks kept
        {"double b", {}},        // one blank is not two
        {" ", {0, 1, 3, 4}},     // never the empty line
        {"a\nb", {}},            // breaks never match
        {"a\rb", {}},
        {QString("a") + QChar(u'\0'), {}},
        {"", {}}, // an empty text finds nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(base.Find(c.needle), c.lines) << c.needle.toStdString();
}

// "bc" would only match across the break after "ab", and "aaaaa" is longer than every line, so
// both find nothing.
TEST(FindTest, NeverSpansTwoLines) {
    const TCisBase base = TCisBase::FromText("ab\ncd\naaaa");
    const struct {
        QString needle;
        QList<int> lines;
    } cases[] = {
        {"bc", {}},  {"b", {0}},  {"a", {0, 2}}, {"c", {1}},    {"d", {1}},
        {"ab", {0}}, {"cd", {1}}, {"aa", {2}},   {"aaaaa", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base.Find(c.needle), c.lines) << c.needle.toStdString();
}

// The scan starts from the needle's rarest unit in the base: matches around
// it must still be found at every place in a line, and never across lines.
TEST(FindTest, RareUnitInsideTheNeedle) {
    // b occurs in five lines and z in three. For "aab" the scan starts at the b of "aaab" (index
    // 3) and must find the match two units earlier, at index 1.
    const TCisBase base = TCisBase::FromText("aaab\nb\nab\nxb\naab\naaaaaz\nzaa\naz");
    const struct {
        QString needle;
        QList<int> lines;
    } cases[] = {
        {"aab", {0, 4}}, // b is rare: the match starts before it
        {"ab", {0, 2, 4}}, {"b", {0, 1, 2, 3, 4}}, {"aaz", {5}},
        {"za", {6}},       {"az", {5, 7}},         {"ba", {}}, // b ends every line that holds it
        {"bb", {}},                                            // never across the break
        {"a\tz", {}},                                          // a tab the base does not hold
    };
    for (const auto& c : cases)
        EXPECT_EQ(base.Find(c.needle), c.lines) << c.needle.toStdString();
}

TEST(FindTest, OneLineAndEmptyBases) {
    const TCisBase one = TCisBase::FromText("x");
    EXPECT_EQ(one.Find("X"), QList<int>({0}));
    EXPECT_EQ(one.Find("y"), QList<int>());
    EXPECT_EQ(TCisBase().Find("x"), QList<int>());
    EXPECT_EQ(TCisBase::FromText("\r\n").Find(" "), QList<int>());
}

// Find with a range scans lines first to last - 1 and appends what it finds. Covering the 7 lines
// in ranges of every width from 1 to 7 must give the same result as a single scan.
TEST(FindTest, RangesInTurnFindWhatOneScanFinds) {
    // Lines that end and start with the needle's letters, an empty line and
    // a last line without a break.
    const TCisBase base = TCisBase::FromText("xab\nab\n\nba\nAB x\naab\nb");
    for (const QString needle : {"a", "ab", "b", "x", "ba", "zz"}) {
        const QList<int> whole = base.Find(needle);
        for (int step = 1; step <= base.Count(); ++step) {
            QList<int> pieces;
            for (int first = 0; first < base.Count(); first += step)
                base.Find(needle, first, first + step, pieces);
            EXPECT_EQ(pieces, whole) << needle.toStdString() << " by " << step;
        }
    }
    QList<int> lines{99}; // appended to, never cleared
    base.Find("ab", -5, 2, lines);
    base.Find("ab", 4, 100, lines);
    base.Find("ab", 3, 3, lines);
    base.Find("ab", 5, 2, lines);
    EXPECT_EQ(lines, QList<int>({99, 0, 1, 4, 5}));
    // An empty base and an empty needle add nothing, so the list keeps its 5 entries.
    TCisBase().Find("a", 0, 1, lines);
    base.Find("", 0, 7, lines);
    EXPECT_EQ(lines.size(), 5);
}

// Upper-casing maps each unit to one unit: ß stays ß rather than growing to SS, é becomes É and ÿ
// becomes Ÿ. So "STRASSE" does not find "straße".
TEST(FindTest, UpperCasingKeepsLengths) {
    EXPECT_EQ(UpperCaseUnits(u"stra\u00DFe \u00E9\u00FF"),
              QStringLiteral("STRA\u00DFE \u00C9\u0178"));
    const TCisBase base = TCisBase::FromText("stra\u00DFe");
    EXPECT_EQ(base.Find("STRASSE"), QList<int>());
    EXPECT_EQ(base.Find("STRA\u00DFE"), QList<int>({0}));
}

// Only the exact phrase counts, though it may sit anywhere within a tab-separated line. Another
// case, an unaccented e, a decomposed é (e followed by U+0301) or a doubled blank all fail.
TEST(IsNotMarketedTest, ExactPhraseOnly) {
    const struct {
        QString line;
        bool notMarketed;
    } cases[] = {
        {marketed, true},
        {"1\tX\t" + marketed + "\t2", true},
        {"Commercialis" + e + "e", false},
        {"NON COMMERCIALIS\u00C9E", false},
        {"non commercialis" + e + "e", false},
        {"Non commercialisee", false},
        {"Non commercialise\u0301e", false},
        {"Non  commercialis" + e + "e", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNotMarketed(c.line), c.notMarketed) << c.line.toStdString();
}

} // namespace
