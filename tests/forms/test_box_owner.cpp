// Every box that the main window's handlers show belongs to the main window,
// whether it has the keyboard or another program has it (a file dragged
// from a file manager), so that closing the box gives the keyboard back to
// the main window.
#include "main_window_fixture.h"
#include "qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

namespace {

const QString Doliprane = Product("60234100", "DOLIPRANE 500 mg, comprimé");

class BoxOwner : public MainWindowTest {
protected:
    // A click on the button as the application delivers it: an error that
    // leaves the handler goes on to the error box.
    void press(QPushButton* button) {
        RunShowingErrors([button] {
            button->click();
            return true;
        });
    }
    // The owner of every box shown so far, by caption.
    QStringList owners() const {
        QStringList list;
        for (const TDialogRequest& box : dialogs.boxes)
            list << box.caption + QStringLiteral(": ") +
                        (box.owner ? box.owner->objectName() : QStringLiteral("none"));
        return list;
    }
    QString ownedByTheMainWindow(const QString& caption) const {
        return caption + QStringLiteral(": Form_CIS");
    }
    // Gives the keyboard to a window of another program: the program then
    // has no active window.
    void anotherProgramTakesTheKeyboard() {
        otherProgram.show();
        otherProgram.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }
    QString writeElsewhere(const QByteArray& bytes) {
        const QString path = elsewhere.filePath(QStringLiteral("CIS.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QDir::toNativeSeparators(path);
    }

    QWindow otherProgram;
    QTemporaryDir elsewhere;
};

TEST_F(BoxOwner, EveryBoxOfTheActiveMainWindowBelongsToIt) {
    const struct {
        const char* what;
        std::function<void()> run;
        QString caption;
    } paths[] = {
        {"a search on an empty base",
         [this] {
             setBase({});
             dialogs.answers = {mrCancel};
             press(form.btn_SEARCH);
         },
         QStringLiteral("Avertissement")},
        {"a search with an empty field",
         [this] {
             setBase({Doliprane});
             form.Edit1->clear();
             press(form.btn_SEARCH);
         },
         ApplicationTitle()},
        {"an error that no handler caught",
         [this] {
             setBase({Doliprane});
             form.onDetail = [] {
                 throw EListError(QStringLiteral("Index de liste hors limites (-1)"));
             };
             form.Edit1->setText(QStringLiteral("DOLI"));
             press(form.btn_SEARCH);
             form.onDetail = {};
         },
         ApplicationTitle()},
        {"a close that cannot write the settings file",
         [this] {
             // A folder where the settings file should be.
             ASSERT_TRUE(QDir(folder.Path()).mkpath(QStringLiteral("cisbrowser.INI")));
             press(form.btn_close);
         },
         ApplicationTitle()},
    };
    for (const auto& path : paths) {
        dialogs.boxes.clear();
        path.run();
        EXPECT_EQ(owners(), QStringList{ownedByTheMainWindow(path.caption)}) << path.what;
    }
    EXPECT_TRUE(form.isVisible());
}

TEST_F(BoxOwner, AFileDroppedFromAnotherProgramIsAnsweredOverTheMainWindow) {
    const QString dropped = writeElsewhere(Product("60001111", "ASPIRINE 500 mg").toUtf8());
    focus(form.JvCheckListBox1);
    anotherProgramTakesTheKeyboard();

    // Confirmed: the confirmation and the information.
    dropFiles({dropped});
    EXPECT_EQ(owners(), (QStringList{ownedByTheMainWindow(QStringLiteral("Confirmer")),
                                     ownedByTheMainWindow(QStringLiteral("Informations"))}));
    EXPECT_EQ(form.Base.Count(), 1);
    // The keyboard, once back, goes to the search field.
    EXPECT_EQ(form.focusWidget(), form.Edit1);

    // A path that cannot be read: the confirmation, then the error.
    dialogs.boxes.clear();
    dropFiles({QDir::toNativeSeparators(elsewhere.filePath(QStringLiteral("parti.txt")))});
    EXPECT_EQ(owners(), (QStringList{ownedByTheMainWindow(QStringLiteral("Confirmer")),
                                     ownedByTheMainWindow(ApplicationTitle())}));
}

} // namespace
