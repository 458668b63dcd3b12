/*
 * Checks the text helpers and the saving and restoring of a form's window rectangle in the
 * program's settings file. SplitText and StrictStrToInt are each checked against a table of
 * inputs. The WindowGeometry fixture points the program path into a temporary folder and fixes the
 * work area at 1000 x 800. SaveFormGeometry then writes "Left:Top:Width:Height" under section
 * Outil and the form's object name, and RestoreFormGeometry reads it back part by part, bounding
 * the parts by the work area.
 */
#include "kv32_ini.h"
#include "qt_printers.h"
#include "util_test_support.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

// The cases trace the cutting rule. "aaa" at "aa" cuts at index 0, which leaves "" and "a". "::"
// yields three empty parts, and the last one is dropped. An empty separator leaves the text whole,
// and empty text gives no part at all.
TEST(SplitText, CutsAtEachLeftmostOccurrenceAndDropsAnEmptyLastPart) {
    struct Case {
        const char* text;
        const char* separator;
        QStringList parts;
    } cases[] = {
        {"", ":", {}},
        {"abc", ":", {"abc"}},
        {"a:b", ":", {"a", "b"}},
        {":a", ":", {"", "a"}},
        {"a::b", ":", {"a", "", "b"}},
        {"a:", ":", {"a"}},
        {"a:b:", ":", {"a", "b"}},
        {":", ":", {""}},
        {"::", ":", {"", ""}},
        {"xAByAB", "AB", {"x", "y"}},
        {"xaby", "AB", {"xaby"}},
        {"aaa", "aa", {"", "a"}},
        {"abc", "", {"abc"}},
        {"", "", {}},
        {"a", "abc", {"a"}},
        {"été:Ü", ":", {"été", "Ü"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitText(QString::fromUtf8(c.text), QString::fromUtf8(c.separator)), c.parts)
            << '"' << c.text << "\" at \"" << c.separator << '"';
    }
}

TEST(StrictStrToInt, TakesAnOptionalMinusAndDecimalDigitsWithinTheSigned32BitRange) {
    struct Good {
        const char* text;
        int value;
    } good[] = {{"0", 0},
                {"-0", 0},
                {"700", 700},
                {"-1200", -1200},
                {"007", 7},
                {"2147483647", INT_MAX},
                {"-2147483648", INT_MIN}};
    for (const Good& c : good)
        EXPECT_EQ(StrictStrToInt(QString::fromUtf8(c.text)), c.value) << c.text;

    // Every text here must raise EConvertError, including the values one past INT_MAX and INT_MIN,
    // a leading plus, surrounding blanks and a non-ASCII digit.
    const char* bad[] = {"",        "-",    "+5",         " 5",          "5 ",
                         "$10",     "0x10", "x10",        "1e3",         "abc",
                         "1.0",     "--1",  "2147483648", "-2147483649", "99999999999999999999",
                         "\xD9\xA3"}; // an Arabic-Indic digit three
    for (const char* text : bad) {
        const QString t = QString::fromUtf8(text);
        try {
            StrictStrToInt(t);
            ADD_FAILURE() << "accepted \"" << text << '"';
        } catch (const EConvertError& e) {
            // The message puts the rejected text between doubled single quotes, so "+5" gives
            // ''+5'' followed by the French phrase.
            EXPECT_EQ(e.Message(), QStringLiteral("''") + t +
                                       QStringLiteral("'' n'est pas une valeur entière valide"));
        }
    }
}

namespace {

// A work area of 1000 x 800 and a program called Outil in a temporary folder.
class WindowGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // With this path the settings file is <dir>/Outil.INI and the section name is Outil.
        SetAppPathForTesting(dir.filePath(QStringLiteral("Outil.exe")));
        // A fixed work area keeps the bounding cases independent of the real screen.
        SetWorkAreaForTesting(QSize(1000, 800));
        // The object name becomes the key that the rectangle is stored under.
        form.setObjectName(QStringLiteral("Form_CIS"));
    }
    void TearDown() override {
        // Empty values clear both overrides, so later tests see the real program path and screen
        // again.
        SetWorkAreaForTesting(QSize());
        SetAppPathForTesting(QString());
    }
    void place(const QRect& r) {
        form.move(r.topLeft());
        form.resize(r.size());
    }
    // The cases compare this rectangle, not geometry(), with the stored numbers.
    QRect outer() const { return form.frameGeometry(); }
    // The fallback "<rien>" makes a missing entry show up as a mismatch instead of an empty
    // string.
    QString stored() const { return ReadIniString("Outil", "Form_CIS", "<rien>"); }

    QTemporaryDir dir;
    QWidget form;
};

} // namespace

TEST_F(WindowGeometry, IsSavedAsFourIntegersUnderTheProgramName) {
    place(QRect(100, 50, 700, 480));
    SaveFormGeometry(&form);
    // Saved without a file name, the value goes to the program's own Outil.INI, as the byte
    // comparison below confirms.
    EXPECT_EQ(stored(), QStringLiteral("100:50:700:480"));
    EXPECT_EQ(readBytes(dir.filePath("Outil.INI")),
              QByteArray("[Outil]\nForm_CIS=100:50:700:480\n"));

    // A negative left is stored as it is; the second save names the same file explicitly.
    place(QRect(-1200, 0, 640, 400));
    SaveFormGeometry(&form, dir.filePath("Outil.INI"));
    EXPECT_EQ(stored(), QStringLiteral("-1200:0:640:400"));
}

TEST_F(WindowGeometry, ASavedWindowIsRestoredToTheSameRectangle) {
    place(QRect(100, 50, 700, 480));
    SaveFormGeometry(&form);
    place(QRect(0, 0, 300, 200));
    RestoreFormGeometry(&form);
    EXPECT_EQ(outer(), QRect(100, 50, 700, 480));
}

// Take "1001:50:500:480". Left is past the 1000-wide area, so it becomes 1000 minus the width
// before the restore, 300, giving 700. The stored width of 500 is then applied unchanged.
TEST_F(WindowGeometry, RestoreAppliesEachPartWithinTheWorkArea) {
    struct Case {
        const char* value; // nullptr: no entry
        QRect before;
        QRect after;
    } cases[] = {
        {"100:50:700:480", {0, 0, 300, 200}, {100, 50, 700, 480}},
        // Left has no lower bound.
        {"-1200:50:700:480", {0, 0, 300, 200}, {-1200, 50, 700, 480}},
        // Left equal to the work area's width stays; one more is brought back
        // by the width the window had before the restore.
        {"1000:50:500:480", {0, 0, 300, 200}, {1000, 50, 500, 480}},
        {"1001:50:500:480", {0, 0, 300, 200}, {700, 50, 500, 480}},
        {"2600:50:500:480", {0, 0, 300, 200}, {700, 50, 500, 480}},
        // Top below 0 becomes 0; 0 and a Top below the work area stay.
        {"10:-1:500:480", {0, 0, 300, 200}, {10, 0, 500, 480}},
        {"10:0:500:480", {0, 0, 300, 200}, {10, 0, 500, 480}},
        {"10:5000:500:480", {0, 0, 300, 200}, {10, 5000, 500, 480}},
        // Width and Height are cut to the work area, an equal size stays.
        {"10:20:1001:801", {0, 0, 300, 200}, {10, 20, 1000, 800}},
        {"10:20:1000:800", {0, 0, 300, 200}, {10, 20, 1000, 800}},
        // A trailing ":" and a fifth part change nothing.
        {"100:50:700:480:", {0, 0, 300, 200}, {100, 50, 700, 480}},
        {"100:50:700:480:99", {0, 0, 300, 200}, {100, 50, 700, 480}},
        // No entry: the window's own geometry, bounds included.
        {nullptr, {10, 20, 300, 200}, {10, 20, 300, 200}},
        {nullptr, {10, 20, 1200, 900}, {10, 20, 1000, 800}},
    };
    for (const Case& c : cases) {
        // Each case starts without a file, so a nullptr case really has no entry.
        QFile::remove(dir.filePath("Outil.INI"));
        if (c.value)
            WriteIniString("Outil", "Form_CIS", QString::fromLatin1(c.value));
        place(c.before);
        RestoreFormGeometry(&form);
        EXPECT_EQ(outer(), c.after) << (c.value ? c.value : "(no entry)");
    }
}

// Parts are applied left to right, and the first bad one throws. "100::700:480" therefore sets
// only the left. "100:50:700" fails on a fourth part that is missing and reads as empty text, with
// the height still 200.
TEST_F(WindowGeometry, APartThatIsNoIntegerStopsTheRestoreThere) {
    struct Case {
        const char* value;
        const char* badPart;
        QRect after; // from 5:6:300:200
    } cases[] = {
        {"100:50:abc:480", "abc", {100, 50, 300, 200}},
        {"100::700:480", "", {100, 6, 300, 200}},
        {"100:50:700", "", {100, 50, 700, 200}},
        {"100:50", "", {100, 50, 300, 200}},
        {"", "", {5, 6, 300, 200}},
        {"100:50:2147483648:480", "2147483648", {100, 50, 300, 200}},
        {"+5:50:700:480", "+5", {5, 6, 300, 200}},
        {"100: 5:700:480", " 5", {100, 6, 300, 200}},
        {"$10:50:700:480", "$10", {5, 6, 300, 200}},
    };
    for (const Case& c : cases) {
        WriteIniString("Outil", "Form_CIS", QString::fromLatin1(c.value));
        place(QRect(5, 6, 300, 200));
        // This stays empty unless the restore throws, so the test can tell a missing exception
        // from a wrong message.
        std::optional<QString> message;
        try {
            RestoreFormGeometry(&form);
        } catch (const EConvertError& e) {
            message = e.Message();
        }
        ASSERT_TRUE(message.has_value()) << c.value;
        EXPECT_EQ(*message, QStringLiteral("''") + QString::fromLatin1(c.badPart) +
                                QStringLiteral("'' n'est pas une valeur entière valide"))
            << c.value;
        EXPECT_EQ(outer(), c.after) << c.value;
    }
}

TEST_F(WindowGeometry, TheWorkAreaIsAskedAfreshAndComesFromThePrimaryScreen) {
    // An empty size clears the override, so WorkAreaSize asks the screen again. A stored size one
    // larger on each side must then be cut back to that real size.
    SetWorkAreaForTesting(QSize());
    const QSize real = WorkAreaSize();
    EXPECT_GT(real.width(), 0);
    EXPECT_GT(real.height(), 0);
    WriteIniString("Outil", "Form_CIS",
                   QStringLiteral("0:0:%1:%2").arg(real.width() + 1).arg(real.height() + 1));
    RestoreFormGeometry(&form);
    EXPECT_EQ(outer().size(), real);
}
