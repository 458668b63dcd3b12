/*
 * Tests the style manager against a temporary folder of style files: one valid description that
 * names a base style, palette colours (with a disabled group) and a style-sheet file, and one file
 * that is not JSON. SetUp points the manager at that folder, and TearDown puts back the former
 * folder, palette, style sheet and dialog hook, so later tests find the application as it was.
 */
#include "dialogs.h"
#include "qt_printers.h"
#include "stylemanager.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed, and its content written out, when `file` goes out of scope.
    file.write(content);
}

class StyleManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        write(folder.filePath("violet.json"),
              R"({"name": "Violet Test", "base": "Fusion",
                  "palette": {"Window": "#f0e8f8", "Highlight": "#9966cc",
                              "disabled": {"WindowText": "#a0a0a0"}},
                  "styleSheet": "violet.qss"})");
        write(folder.filePath("violet.qss"), "QPushButton { color: #5b2c83; }");
        // The expected name list below holds only the violet style, so a file that does not parse
        // is left out of the listing instead of failing it.
        write(folder.filePath("broken.json"), "{ not json");
        savedFolder = TStyleManager::StyleFolder();
        TStyleManager::SetStyleFolder(folder.path());
        savedPalette = QApplication::palette();
    }
    void TearDown() override {
        SetDialogHook({});
        TStyleManager::SetStyleFolder(savedFolder);
        qApp->setStyleSheet(QString());
        QApplication::setPalette(savedPalette);
    }
    QTemporaryDir folder;
    QString savedFolder;
    QPalette savedPalette;
};
} // namespace

TEST_F(StyleManager, FindsAStyleByNameWithoutRegardToCase) {
    EXPECT_EQ(TStyleManager::StyleNames(), QStringList{QStringLiteral("Violet Test")});
    int boxes = 0;
    // The hook counts dialog requests and answers each with mrClose; a style that exists must
    // raise none.
    SetDialogHook([&](const TDialogRequest&) {
        ++boxes;
        return mrClose;
    });
    // The name is given with every letter's case swapped, yet it matches, and ActiveStyleName
    // reports the stored spelling.
    EXPECT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("vIOLET tEST"), true));
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Violet Test"));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QPushButton { color: #5b2c83; }"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xf0, 0xe8, 0xf8));
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText),
              QColor(0xa0, 0xa0, 0xa0));
}

TEST_F(StyleManager, AMissingStyleShowsTheErrorBoxAndChangesNothing) {
    qApp->setStyleSheet(QString());
    TDialogRequest seen;
    int boxes = 0;
    SetDialogHook([&](const TDialogRequest& r) {
        seen = r;
        ++boxes;
        return mrClose;
    });
    EXPECT_FALSE(TStyleManager::TrySetStyle(QStringLiteral("Amethyst Kamri"), true));
    ASSERT_EQ(boxes, 1);
    EXPECT_EQ(seen.type, TMsgDlgType::mtError);
    EXPECT_EQ(seen.caption, QStringLiteral("Erreur"));
    EXPECT_EQ(seen.text, QStringLiteral("Style 'Amethyst Kamri' non trouvé"));
    ASSERT_EQ(seen.buttons.size(), 1);
    EXPECT_EQ(seen.buttons[0].caption, QStringLiteral("&Fermer"));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    // With false as the second argument, a failed lookup asks for no box, so the count stays at
    // one.
    EXPECT_FALSE(TStyleManager::TrySetStyle(QStringLiteral("Autre"), false)); // no box asked
    EXPECT_EQ(boxes, 1);
}
