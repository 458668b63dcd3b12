// The main window's layout at its design size, taller, wider, and with the
// gauge shown.
#include "frm_cis.h"
#include "gauge.h"
#include "geometry_printers.h"
#include "jvchecklistbox.h"
#include "jvled.h"
#include "labelededit.h"
#include "statusbar.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A control's rectangle in the window's client area.
QRect inClient(const TForm_CIS& form, const QWidget* w) {
    // Maps the control's top-left corner into the central widget's coordinates, so rectangles
    // compare across controls however deeply they are nested; the size is the control's own.
    return QRect(w->mapTo(form.centralWidget(), QPoint(0, 0)), w->size());
}

// Each test gets a fresh TForm_CIS, shown before any geometry is read, so the layouts have run
// with real sizes.
class FormLayout : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        // Waiting for exposure means the window system has placed the window; a failure here ends
        // the test before any expectation runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Gives the client area that size and lets the layout follow.
    void setClientSize(int width, int height) {
        // The window's height includes the menu bar above the central widget, so the bar's height
        // is added: a 443-pixel client asks for 443 plus the bar.
        form.resize(width, height + form.menuBar()->height());
        // Resizing posts layout requests; handling them here applies the new sizes before the
        // caller reads any geometry.
        QCoreApplication::processEvents();
        // If the window cannot give the client exactly that size, the helper stops here and the
        // calling test is marked failed.
        ASSERT_EQ(form.centralWidget()->size(), QSize(width, height));
    }
    // What must not move or change as the window grows.
    struct Fixed {
        // Rectangles are relative to each control's parent, so a control that only moves along
        // with its panel still compares equal.
        QRect edit1, search, close, copy, ledAut, ledComm, panel2, vidal, image1;
        // Filled in findChildren order, which is the same for one form, so two snapshots compare
        // element by element.
        QList<QRect> fields;
        // Only heights are kept for the stacked areas, since their widths follow the window.
        int panel3, panelEdit, panelBtn, status, statusPanel2Width;
    };
    Fixed fixedParts() const {
        Fixed f;
        f.edit1 = form.Edit1->geometry();
        f.search = form.btn_SEARCH->geometry();
        f.close = form.btn_close->geometry();
        f.copy = form.btn_copy->geometry();
        f.ledAut = form.JvLED_AUT->geometry();
        f.ledComm = form.JvLED_COMM->geometry();
        f.panel2 = form.Panel2->geometry();
        f.vidal = form.btn_VIDAL->geometry();
        f.image1 = form.Image1->geometry();
        for (TLabeledEdit* edit : form.findChildren<TLabeledEdit*>())
            f.fields << edit->geometry();
        f.panel3 = form.Panel3->height();
        f.panelEdit = form.panel_edit->height();
        f.panelBtn = form.panel_btn->height();
        f.status = form.StatusBar1->height();
        f.statusPanel2Width = form.StatusBar1->Panel(2)->width();
        return f;
    }
    TForm_CIS form;
};
} // namespace

TEST_F(FormLayout, AtTheDesignSize) {
    // The five stacked areas fill the 443 pixels exactly: 88 + 147 + 131 + 58 + 19 = 443.
    setClientSize(686, 443);
    // The hidden base list takes no room: the search area starts at the top.
    EXPECT_EQ(inClient(form, form.Panel3), QRect(0, 0, 686, 88));
    EXPECT_EQ(inClient(form, form.JvCheckListBox1), QRect(0, 88, 686, 147));
    EXPECT_EQ(inClient(form, form.panel_edit), QRect(0, 235, 686, 131));
    EXPECT_EQ(inClient(form, form.panel_btn), QRect(0, 366, 686, 58));
    EXPECT_EQ(inClient(form, form.StatusBar1), QRect(0, 424, 686, 19));

    // Image1 and GroupBox1 sit side by side inside a one-pixel border of Panel3: 1 + 233 = 234
    // where the group starts, and 234 + 451 = 685 leaves the last of 686 columns.
    EXPECT_EQ(form.Image1->geometry(), QRect(1, 1, 233, 86));
    EXPECT_EQ(form.GroupBox1->geometry(), QRect(234, 1, 451, 86));
    EXPECT_EQ(form.btn_close->width(), 73);
    // btn_close ends flush against the group's right contents margin, and btn_SEARCH ends exactly
    // where btn_close starts.
    EXPECT_EQ(form.btn_close->geometry().right() + 1 + form.GroupBox1->contentsMargins().right(),
              form.GroupBox1->width());
    EXPECT_EQ(form.btn_SEARCH->width(), 169);
    EXPECT_EQ(form.btn_SEARCH->geometry().right() + 1, form.btn_close->x());

    EXPECT_EQ(form.Panel2->geometry(), QRect(556, 2, 128, 127));
    form.img_YES->show();
    form.img_NO->show();
    QCoreApplication::processEvents();
    // Both images take the same place, filling Panel2's 128 by 127, so whichever is shown covers
    // the panel.
    EXPECT_EQ(form.img_YES->geometry(), form.img_NO->geometry());
    EXPECT_EQ(form.img_YES->geometry(), QRect(0, 0, 128, 127));

    // The two buttons share panel_btn inside the same one-pixel border: 1 + 555 = 556 where
    // btn_VIDAL starts, and 556 + 129 = 685.
    EXPECT_EQ(form.btn_Extrait->geometry(), QRect(1, 1, 555, 56));
    EXPECT_EQ(form.btn_VIDAL->geometry(), QRect(556, 1, 129, 56));

    EXPECT_EQ(form.StatusBar1->Panel(0)->width(), 50);
    EXPECT_EQ(form.StatusBar1->Panel(1)->width(), 50);
    EXPECT_EQ(form.StatusBar1->Panel(2)->width(), 200);
    // After 50 + 50 + 200 = 300 fixed pixels, the last panel reaches the client's last column,
    // 685.
    EXPECT_EQ(form.StatusBar1->Panel(3)->geometry().right(), 685);
}

TEST_F(FormLayout, TallerOrShorterChangesOnlyTheResultList) {
    setClientSize(686, 443);
    const Fixed before = fixedParts();
    setClientSize(686, 543);
    // The 100 extra pixels all go to the result list: 147 + 100 = 247, and the status bar's bottom
    // is 543 - 1 = 542.
    EXPECT_EQ(form.JvCheckListBox1->height(), 247);
    EXPECT_EQ(inClient(form, form.StatusBar1).bottom(), 542);
    setClientSize(686, 400);
    // Shrinking to 400 takes the 43 pixels from the list alone: 147 - 43 = 104.
    EXPECT_EQ(form.JvCheckListBox1->height(), 104);
    const Fixed after = fixedParts();
    EXPECT_EQ(after.fields, before.fields);
    EXPECT_EQ(after.panel3, before.panel3);
    EXPECT_EQ(after.panelEdit, before.panelEdit);
    EXPECT_EQ(after.panelBtn, before.panelBtn);
    EXPECT_EQ(after.status, before.status);
    EXPECT_EQ(after.edit1, before.edit1);
    EXPECT_EQ(after.vidal, before.vidal);
}

TEST_F(FormLayout, WiderWidensTheLinkButtonTheSearchGroupAndTheLastStatusPanel) {
    setClientSize(686, 443);
    const Fixed before = fixedParts();
    const int extraBefore = form.btn_Extrait->width();
    const int groupBefore = form.GroupBox1->width();
    const int lastPanelBefore = form.StatusBar1->Panel(3)->width();
    setClientSize(886, 443);
    const Fixed after = fixedParts();

    // The 200 extra pixels go whole to each stretching control rather than being shared among
    // them.
    EXPECT_EQ(form.btn_Extrait->width(), extraBefore + 200);
    EXPECT_EQ(form.GroupBox1->width(), groupBefore + 200);
    EXPECT_EQ(form.StatusBar1->Panel(3)->width(), lastPanelBefore + 200);
    EXPECT_EQ(form.StatusBar1->Panel(3)->geometry().right(), 885);
    EXPECT_EQ(after.statusPanel2Width, 200);

    // What sits at the right edge of its area moves with it.
    EXPECT_EQ(after.vidal, before.vidal.translated(200, 0));
    EXPECT_EQ(after.search, before.search.translated(200, 0));
    EXPECT_EQ(after.close, before.close.translated(200, 0));
    EXPECT_EQ(after.panel2, before.panel2.translated(200, 0));
    // The rest keeps its place.
    EXPECT_EQ(after.fields, before.fields);
    EXPECT_EQ(after.edit1, before.edit1);
    EXPECT_EQ(after.copy, before.copy);
    EXPECT_EQ(after.ledAut, before.ledAut);
    EXPECT_EQ(after.ledComm, before.ledComm);
    EXPECT_EQ(after.image1, before.image1);
    // A change of width alone leaves the list at its design height.
    EXPECT_EQ(form.JvCheckListBox1->height(), 147);
}

TEST_F(FormLayout, TheGaugeSitsBetweenTheResultsAndTheProductArea) {
    setClientSize(686, 443);
    form.Gauge1->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(inClient(form, form.JvCheckListBox1), QRect(0, 88, 686, 131));
    // The 16-pixel gauge is taken from the list, 147 - 16 = 131, so it fills rows 219 to 235 and
    // panel_edit stays at 235.
    EXPECT_EQ(inClient(form, form.Gauge1), QRect(0, 219, 686, 16));
    EXPECT_EQ(inClient(form, form.panel_edit).top(), 235);
    form.Gauge1->hide();
    QCoreApplication::processEvents();
    // Hidden again, the gauge gives its 16 pixels back to the list.
    EXPECT_EQ(form.JvCheckListBox1->height(), 147);
}

// Smaller than its controls need, the window keeps the size it is given:
// the client area keeps the minimum size of its layout, every control its
// place and size, the result list gives way first, and the window cuts off
// what lies beyond its edges.
TEST_F(FormLayout, SmallerThanTheControlsNeedTheWindowCutsThemOff) {
    setClientSize(686, 443);
    const Fixed before = fixedParts();
    // Resized directly rather than through setClientSize, whose size check would stop the test,
    // since the client here does not take the size it is given.
    form.resize(250, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(250, 200));
    // No minimum size is set on the window, so it takes 250 by 200 as asked.
    EXPECT_EQ(form.minimumSize(), QSize(0, 0));

    const QWidget* client = form.centralWidget();
    EXPECT_EQ(client->pos(), QPoint(0, form.menuBar()->height()));
    EXPECT_GT(client->width(), 250);
    EXPECT_GT(client->height(), 200);
    EXPECT_EQ(inClient(form, form.Panel3), QRect(0, 0, client->width(), 88));
    // With the list at zero the other areas stack at their design heights: 88, 88 + 131 = 219, 219
    // + 58 = 277, 277 + 19 = 296, so the client is at least 296 tall, beyond the window's 200.
    EXPECT_EQ(form.JvCheckListBox1->height(), 0);
    EXPECT_EQ(inClient(form, form.panel_edit), QRect(0, 88, client->width(), 131));
    EXPECT_EQ(inClient(form, form.panel_btn), QRect(0, 219, client->width(), 58));
    EXPECT_EQ(inClient(form, form.StatusBar1), QRect(0, 277, client->width(), 19));
    const Fixed after = fixedParts();
    EXPECT_EQ(after.fields, before.fields);
    EXPECT_EQ(after.edit1, before.edit1);
    EXPECT_EQ(after.copy, before.copy);
    EXPECT_EQ(after.ledAut, before.ledAut);
    EXPECT_EQ(after.ledComm, before.ledComm);
    EXPECT_EQ(after.image1, before.image1);

    // Back at the design size, the layout is the one it was.
    setClientSize(686, 443);
    // Back at the design size, the list gets its 147 pixels again.
    EXPECT_EQ(inClient(form, form.JvCheckListBox1), QRect(0, 88, 686, 147));
    EXPECT_EQ(fixedParts().fields, before.fields);
    EXPECT_EQ(fixedParts().vidal, before.vidal);
}
