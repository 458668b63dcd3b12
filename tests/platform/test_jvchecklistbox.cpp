/*
 * Tests TJvCheckListBox: loading lines, ticks, highlights and payloads in one call through
 * SetItems and SetItemsFromPayloads, editing one line at a time, throwing EListError on
 * out-of-range rows, and raising userSelectionChanged only for the user's clicks and keys. The
 * helpers build numbered lines and find the centre of a row or of its tick box, using the list's
 * own style, so the simulated clicks land where the style draws them. The tests that send real
 * input show the widget first and, where keys matter, give it focus.
 */
#include "jvchecklistbox.h"
#include "qt_printers.h"
#include "sysutils.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Line i reads "ligne i", counting from zero, so a row and its text can be matched in the checks.
QStringList lines(int count) {
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(QStringLiteral("ligne %1").arg(i));
    return result;
}
QPoint rowCentre(TJvCheckListBox& list, int row) {
    // The centre of the row's visual rectangle, in viewport coordinates, which is where QTest aims
    // its clicks on the viewport.
    return list.visualRect(list.model()->index(row, 0)).center();
}
// The middle of a line's tick box, as the list's style places it.
QPoint tickBoxCentre(TJvCheckListBox& list, int row) {
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualRect(list.model()->index(row, 0));
    // The option is filled as a delegate would fill it for a checkable line, with the row's tick
    // state and text, so subElementRect returns the indicator where the style actually draws it.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = list.Checked(row) ? Qt::Checked : Qt::Unchecked;
    option.text = list.Item(row);
    return list.style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list)
        .center();
}
} // namespace

TEST(JvCheckListBox, SetItemsPutsLinesTicksAndHighlightsInPlaceAtOnce) {
    TJvCheckListBox list;
    // The spy exists before SetItems, so any signal raised while loading would be counted; none is
    // expected.
    QSignalSpy user(&list, &TJvCheckListBox::userSelectionChanged);
    list.SetItems(lines(6), {true, false, true, false, false, true}, {1, 3, 4});
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Item(2), QStringLiteral("ligne 2"));
    const bool ticked[] = {true, false, true, false, false, true};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.Checked(i), ticked[i]) << i;
        EXPECT_EQ(list.Selected(i), i == 1 || i == 3 || i == 4) << i;
    }
    EXPECT_EQ(list.SelectedRows(), (QList<int>{1, 3, 4}));
    // Consecutive rows make one range: one batch, not one call per row.
    EXPECT_EQ(list.selectionModel()->selection().size(), 2);
    // Highlighting rows makes none of them current, so the index stays at -1.
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(user.count(), 0);
}

TEST(JvCheckListBox, EachLineCanCarryAHiddenPayload) {
    TJvCheckListBox list;
    // A payload is kept as given, even one that the shown line could not
    // give back (here a ";" of its own).
    list.SetItems({QStringLiteral("1;a;b"), QStringLiteral("2;c"), QStringLiteral("3")}, {true},
                  {1}, {QStringLiteral("1\ta;b"), QStringLiteral("2\tc")});
    EXPECT_EQ(list.Item(0), QStringLiteral("1;a;b"));
    EXPECT_EQ(list.Payload(0), QStringLiteral("1\ta;b"));
    EXPECT_EQ(list.Payload(1), QStringLiteral("2\tc"));
    EXPECT_EQ(list.Payload(2), QString()); // missing entry: empty
    // PayloadRole gives the model's readers the same string that Payload returns.
    EXPECT_EQ(list.model()->index(1, 0).data(TCheckListModel::PayloadRole).toString(),
              QStringLiteral("2\tc"));
    EXPECT_EQ(list.SelectedRows(), QList<int>{1});
    EXPECT_TRUE(list.Checked(0));
    list.Add(QStringLiteral("4"));
    EXPECT_EQ(list.Payload(3), QString());
    // There are only four lines after the Add, so row 4 is out of range and throws like any other
    // bad read.
    EXPECT_THROW(list.Payload(4), EListError);
    // Setting lines without payloads drops the old ones.
    list.SetItems({QStringLiteral("x")}, {});
    EXPECT_EQ(list.Payload(0), QString());
    list.SetItems({QStringLiteral("y")}, {}, {}, {});
    EXPECT_EQ(list.Payload(0), QString());
    list.Clear();
    // After Clear no row exists, so even row 0 throws.
    EXPECT_THROW(list.Payload(0), EListError);
}

TEST(JvCheckListBox, LinesMadeFromTheirPayloadsWhenAskedFor) {
    TJvCheckListBox list;
    list.resize(300, 200);
    const QStringList payloads = {QStringLiteral("1\ta;b\tc"), QString(), QStringLiteral("3\t\tx")};
    // The tab-separated fields of each payload are joined with ';' for display, and empty fields
    // are kept, so "3", "", "x" shows as "3;;x". An empty payload shows as an empty line. Only two
    // ticks are given for three lines.
    list.SetItemsFromPayloads(payloads, QChar(u'\t'), QChar(u';'), {true, false}, {1});
    EXPECT_EQ(list.Count(), 3);
    const QStringList shown = {QStringLiteral("1;a;b;c"), QString(), QStringLiteral("3;;x")};
    EXPECT_EQ(list.Items(), shown);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Item(i), shown[i]) << i;
        EXPECT_EQ(list.model()->index(i, 0).data(Qt::DisplayRole).toString(), shown[i]) << i;
        EXPECT_EQ(list.Payload(i), payloads[i]) << i;
    }
    EXPECT_EQ(list.Checked(0), true);
    EXPECT_EQ(list.Checked(2), false); // missing tick: unticked
    EXPECT_EQ(list.SelectedRows(), QList<int>{1});
    list.setItemIndex(2);
    EXPECT_EQ(list.CurrentItem(), QStringLiteral("3;;x"));
    // Row 3 is one past the last line.
    EXPECT_THROW(list.Item(3), EListError);

    // Typing the start of a shown line finds it.
    list.show();
    list.setFocus();
    QTest::keyClicks(&list, QStringLiteral("1;"));
    EXPECT_EQ(list.ItemIndex(), 0);

    // A line added by code keeps the others as they were shown.
    list.Add(QStringLiteral("4;d"));
    EXPECT_EQ(list.Items(), shown + QStringList{QStringLiteral("4;d")});
    EXPECT_EQ(list.Payload(0), payloads[0]);
    EXPECT_EQ(list.Payload(3), QString());

    // Lines set as given no longer come from payloads.
    list.SetItems({QStringLiteral("a\tb")}, {}, {}, {QStringLiteral("x\ty")});
    EXPECT_EQ(list.Item(0), QStringLiteral("a\tb"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Items().isEmpty());
}

TEST(JvCheckListBox, ByCodeOneLineAtATime) {
    TJvCheckListBox list;
    // Lines added one by one start unticked and without a highlight.
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    EXPECT_FALSE(list.Checked(1));
    EXPECT_FALSE(list.Selected(1));
    list.setChecked(1, true);
    list.setSelected(0, true);
    list.setSelected(1, true);
    // Removing row 0 from the highlight leaves row 1 highlighted, because each row is highlighted
    // on its own.
    list.setSelected(0, false);
    EXPECT_TRUE(list.Checked(1));
    EXPECT_EQ(list.SelectedRows(), QList<int>{1});
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear also resets the current line to -1.
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(JvCheckListBox, SettingTheCurrentLineMovesOnlyTheFocusAndRaisesNothing) {
    TJvCheckListBox list;
    // Row 2 is highlighted before the current line moves, so the test can show that the highlight
    // is left alone. The spy is made only after loading.
    list.SetItems(lines(3), {}, {2});
    QSignalSpy user(&list, &TJvCheckListBox::userSelectionChanged);
    list.setItemIndex(0);
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(list.CurrentItem(), QStringLiteral("ligne 0"));
    EXPECT_EQ(list.SelectedRows(), QList<int>{2}); // no highlight changed
    EXPECT_EQ(user.count(), 0);
}

TEST(JvCheckListBox, ReadingTheCurrentLineOfAnEmptyListRaisesAListError) {
    TJvCheckListBox list;
    try {
        list.CurrentItem();
        FAIL() << "no error";
    } catch (const EListError& e) {
        // The message is compared word for word, with the bad index, here -1 for an empty list, in
        // parentheses.
        EXPECT_EQ(e.Message(), QStringLiteral("Index de liste hors limites (-1)"));
    }
    list.Add(QStringLiteral("x"));
    // With a single line, both row 1 and row -1 are out of range.
    EXPECT_THROW(list.Item(1), EListError);
    EXPECT_THROW(list.Checked(-1), EListError);
}

TEST(JvCheckListBox, TheUsersClicksAndKeysAreReported) {
    TJvCheckListBox list;
    list.resize(300, 200);
    list.SetItems(lines(5), {});
    list.show();
    QSignalSpy user(&list, &TJvCheckListBox::userSelectionChanged);

    // Each click, arrow key and modifier click below adds one signal, which gives five by the
    // check after the Ctrl click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    EXPECT_EQ(user.count(), 1);
    EXPECT_EQ(list.ItemIndex(), 1);
    // A second click on the same line is reported too.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    EXPECT_EQ(user.count(), 2);

    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(user.count(), 3);
    EXPECT_EQ(list.ItemIndex(), 2);

    // Shift extends the highlight, Ctrl adds a line to it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(list, 4));
    EXPECT_EQ(list.SelectedRows(), (QList<int>{2, 3, 4}));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(list, 0));
    EXPECT_EQ(list.SelectedRows(), (QList<int>{0, 2, 3, 4}));
    EXPECT_EQ(user.count(), 5);

    // Typing the start of a line makes it current.
    list.SetItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}, {});
    // The count is read after the new lines are set, so only the typed search is measured; "ga"
    // matches only "gamma".
    const int before = int(user.count());
    QTest::keyClicks(&list, QStringLiteral("ga"));
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_GT(user.count(), before);
}

TEST(JvCheckListBox, RowsHaveOneHeightAndALongLineAnywhereCanBeScrolledTo) {
    TJvCheckListBox list;
    list.resize(200, 150);
    QStringList items = lines(2000);
    // A 400-character line at row 700, far below the visible rows, must still get the common row
    // height and widen the horizontal scroll range.
    items[700] = QString(400, QLatin1Char('W'));
    list.SetItems(items, {});
    list.show();
    QCoreApplication::processEvents(); // the delayed layout
    const QRect first = list.visualRect(list.model()->index(0, 0));
    const QRect long_ = list.visualRect(list.model()->index(700, 0));
    EXPECT_EQ(first.height(), list.RowHeight());
    EXPECT_EQ(long_.height(), list.RowHeight());
    // The scroll range plus the visible width must cover the whole pixel width of the long line.
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(),
              list.fontMetrics().horizontalAdvance(items[700]));

    // A fixed item height replaces the computed row height once the layout runs again.
    list.setItemHeight(13);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.visualRect(list.model()->index(5, 0)).height(), 13);
}

TEST(JvCheckListBox, TheUserTicksALine) {
    TJvCheckListBox list;
    list.resize(300, 200);
    list.SetItems(lines(3), {false, false, false});
    list.show();
    list.setItemIndex(1);
    list.setFocus();
    // Space flips the tick of the current line; the list must be shown and have focus for the key
    // to reach it.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.Checked(1));
}

TEST(JvCheckListBox, AClickOnATickBoxIsAClickOnItsLineThatFlipsTheTick) {
    TJvCheckListBox list;
    list.resize(300, 200);
    list.SetItems(lines(5), {true, false, true, false, true});
    list.show();
    QSignalSpy user(&list, &TJvCheckListBox::userSelectionChanged);
    // A plain click on row 3 first gives the list a current line before the tick-box clicks.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 3));

    const struct {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        int row;
        QList<int> highlighted;
    } clicks[] = {
        {"a click", Qt::NoModifier, 1, {1}},
        {"Shift and a click", Qt::ShiftModifier, 3, {1, 2, 3}},
        {"Ctrl and a click", Qt::ControlModifier, 0, {0, 1, 2, 3}},
    };
    for (const auto& c : clicks) {
        // The tick is read before each click, so every case checks that it flips, whichever way it
        // started.
        const bool ticked = list.Checked(c.row);
        user.clear();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, c.modifiers, tickBoxCentre(list, c.row));
        EXPECT_EQ(list.Checked(c.row), !ticked) << c.what;
        EXPECT_EQ(list.ItemIndex(), c.row) << c.what;
        // The highlight follows the modifiers as a click on the text would: a plain click replaces
        // it, Shift extends it from row 1, and Ctrl adds row 0.
        EXPECT_EQ(list.SelectedRows(), c.highlighted) << c.what;
        EXPECT_GE(user.count(), 1) << c.what;
    }
    // Row 4 was ticked when loaded and is never clicked, so its tick must remain.
    EXPECT_TRUE(list.Checked(4)); // never clicked
}
