// The search: "Rechercher" over the base, the result list, its ticks and
// highlights, the first product shown, the gauge and the status bar.
#include "gauge.h"
#include "jvchecklistbox.h"
#include "jvled.h"
#include "labelededit.h"
#include "main_window_fixture.h"
#include "qt_printers.h"
#include "statusbar.h"

#include <optional>
#include <vector>

namespace {

// Expected text of the warning shown when the base has no line; its lines are joined by CR LF, and
// the comparison further down is exact, line endings included.
const QString MissingBase =
    QStringLiteral("BASE MEDICAMENTEUSE MANQUANTE !\r\n"
                   "\r\n"
                   "Cliquer sur \"Réessayer\" pour télécharger le fichier CIS\r\n"
                   "\r\n"
                   "Une fois téléchargé\r\n"
                   "Déposer le fichier \"CIS.TXT\" sur le  programme pour l'intégrer\r\n"
                   "Et relancer la recherche");
const QString AskForAName =
    QStringLiteral("Entrez tout ou partie d'un nom de médicament sans accent");

// Base lines built by Product from a CIS code, a name and, for Efferalgan, a market status;
// Efferalgan alone carries "Non commercialisée", so it is the off-market case in the tests below.
const QString Doliprane = Product("60234100", "DOLIPRANE 500 mg, comprimé");
const QString Efferalgan =
    Product("60009573", "EFFERALGAN 1 g, comprimé effervescent", "Non commercialisée");
const QString Dafalgan = Product("64793681", "DAFALGAN 500 mg, gélule");

// Counts the paintings of a control.
class PaintCounter : public QObject {
public:
    // The counter watches the control for as long as it lives; Qt drops the filter when the
    // counter is destroyed at the end of its scope.
    explicit PaintCounter(QWidget* control) { control->installEventFilter(this); }
    int paints = 0;

protected:
    // Returning false lets every event, paints included, still reach the control, so counting
    // never changes what is drawn.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class Search : public MainWindowTest {
protected:
    QStringList items() const { return form.JvCheckListBox1->Items(); }
    // Payload(i) is the base line behind row i; it keeps the tabs that the shown item turns into
    // ';'.
    QStringList payloads() const {
        QStringList list;
        for (int i = 0; i < form.JvCheckListBox1->Count(); ++i)
            list << form.JvCheckListBox1->Payload(i);
        return list;
    }
    std::vector<bool> ticks() const {
        std::vector<bool> list;
        for (int i = 0; i < form.JvCheckListBox1->Count(); ++i)
            list.push_back(form.JvCheckListBox1->Checked(i));
        return list;
    }
    // The product shown: fields, caption, lamps, pictures, link buttons.
    QStringList product() const {
        // The order is fixed: every labelled field in findChildren order, then the caption, then
        // six flags written as "0" or "1", so two snapshots compare entry by entry.
        QStringList state;
        for (const TLabeledEdit* field : form.findChildren<TLabeledEdit*>())
            state << field->text();
        state << form.windowTitle();
        for (bool on :
             {form.JvLED_AUT->Status(), form.JvLED_COMM->Status(), form.img_YES->isVisible(),
              form.img_NO->isVisible(), form.btn_Extrait->isEnabled(), form.btn_VIDAL->isEnabled()})
            state << QString::number(on);
        return state;
    }
    // Everything a search may change, to see that nothing did.
    QStringList screen() const {
        // The list items, the three status bar panels, the product and the gauge's visibility, in
        // that order.
        QStringList state = items();
        for (int i = 0; i < 3; ++i)
            state << panel(i);
        state << product() << QString::number(form.Gauge1->isVisible());
        return state;
    }
};

// Runs each answer once with an empty field and once with "DOLI", so the missing-base warning is
// shown to come before the empty-field check.
TEST_F(Search, AnEmptyBaseIsReportedBeforeAnEmptyFieldAndOffersTheDownload) {
    // Retry (its button or Enter) clicks the download entry; Cancel, Esc and
    // the close box do nothing.
    const struct {
        const char* how;
        // With no queued answer the box takes its default button, index 1, which is Retry; mrNone
        // stands for closing without any button.
        std::optional<TModalResult> answer; // none: the box's default button
        bool downloads;
    } cases[] = {
        {"Retry", mrRetry, true},
        {"Enter", std::nullopt, true},
        {"Cancel", mrCancel, false},
        {"Esc or the close box", mrNone, false},
    };
    for (const QString& typed : {QString(), QStringLiteral("DOLI")}) {
        for (const auto& c : cases) {
            // Each case clears the recorded boxes, handler calls and opened addresses, so the
            // counts below are for this case alone.
            dialogs.boxes.clear();
            form.calls.clear();
            urls.urls.clear();
            if (c.answer)
                dialogs.answers.push_back(*c.answer);
            const QStringList before = screen();
            search(typed);
            ASSERT_EQ(dialogs.boxes.size(), 1) << c.how;
            const TDialogRequest* warning = &dialogs.boxes.front();
            EXPECT_EQ(warning->type, TMsgDlgType::mtWarning);
            EXPECT_EQ(warning->caption, QStringLiteral("Avertissement"));
            EXPECT_EQ(warning->text, MissingBase);
            ASSERT_EQ(warning->buttons.size(), 2);
            EXPECT_EQ(warning->buttons[0].caption, QStringLiteral("Annuler"));
            EXPECT_EQ(warning->buttons[0].result, mrCancel);
            EXPECT_EQ(warning->buttons[1].caption, QStringLiteral("&Réessayer"));
            EXPECT_EQ(warning->buttons[1].result, mrRetry);
            EXPECT_EQ(warning->defaultIndex, 1);
            EXPECT_EQ(warning->escapeResult, mrCancel);
            // Only the Retry paths reach the download handler, and that handler opens exactly one
            // address.
            EXPECT_EQ(form.calls.contains("mnu_DOWNLOADClick"), c.downloads) << c.how;
            ASSERT_EQ(urls.urls.size(), c.downloads ? 1 : 0) << c.how;
            if (c.downloads) {
                EXPECT_TRUE(urls.Addresses().front().endsWith(
                    QStringLiteral("/php/ecodex/telecharger/lirecis.php")));
            }
            // Neither the list's click handler nor anything on the screen may have moved, whatever
            // the answer.
            EXPECT_EQ(form.calls.filter("JvCheckListBox1Click").size(), 0);
            EXPECT_EQ(screen(), before) << c.how;
        }
    }
}

TEST_F(Search, AnEmptyFieldAsksForANameAndGoesBackToTheField) {
    // A first search fills the list and the product, so the unchanged check has something to lose.
    setBase({Doliprane, Dafalgan});
    search(QStringLiteral("DOLI"));
    // Focus is moved to the list first, so hasFocus below proves the search gave it back to the
    // field.
    focus(form.JvCheckListBox1);
    const QStringList before = screen();
    search(QString());
    EXPECT_EQ(boxTexts(), QStringList{AskForAName});
    EXPECT_EQ(dialogs.boxes.front().caption, ApplicationTitle());
    EXPECT_TRUE(form.Edit1->hasFocus());
    EXPECT_EQ(screen(), before);
}

// Matching is a plain substring search after capitals: typed letters and line letters compare in
// upper case, accents are kept, so "E" finds "CAFE" but not "CAFÉ", and blanks and tabs count as
// typed.
TEST_F(Search, WhichLinesMatch) {
    const QString cafe = QStringLiteral("caf\u00E9");
    const QString CAFE = QStringLiteral("CAF\u00C9");
    const struct {
        const char* what;
        QStringList base;
        QString text;
        QList<int> found;
    } cases[] = {
        {"small letters found by capitals", {Doliprane, Efferalgan}, "1 G,", {1}},
        {"small letters typed become capitals", {Doliprane, Dafalgan}, "doliprane", {0}},
        {"É finds é and É", {cafe, CAFE, "cafe", "CAFE"}, "\u00C9", {0, 1}},
        {"é finds é and É", {cafe, CAFE, "cafe", "CAFE"}, "\u00E9", {0, 1}},
        {"E finds neither", {cafe, CAFE, "cafe", "CAFE"}, "E", {2, 3}},
        {"the CIS code", {Doliprane, Dafalgan, Efferalgan}, "64793681", {1}},
        {"another field than the name", {Doliprane, Dafalgan, Efferalgan}, "G\u00C9LULE", {1}},
        {"the tab between two fields", {Doliprane, Dafalgan}, "ORALE\tAUTORISATION", {0, 1}},
        {"blanks only", {"A  B", "A B", "AB", "", "  "}, "  ", {0, 4}},
        {"leading and trailing blanks kept", {"x DOLI y", "DOLI", "xDOLI y"}, " DOLI ", {0}},
        {"duplicate lines each", {Dafalgan, Doliprane, Dafalgan, Dafalgan}, "DAFALGAN", {0, 2, 3}},
        {"a line shorter than the text", {"DOL", "DOLIPRANE"}, "DOLI", {1}},
        {"a base of one line", {Doliprane}, "500", {0}},
        {"no match", {Doliprane, Dafalgan}, "ASPIRINE", {}},
    };
    for (const auto& c : cases) {
        setBase(c.base);
        search(c.text);
        QStringList expected, expectedBase;
        // Builds the expected rows from the indexes; for example a Product line whose fields are
        // separated by tabs is listed with ';' in their place, while its payload stays the raw
        // line.
        for (int i : c.found) {
            QString line = c.base[i];
            expectedBase << line;
            expected << line.replace(QLatin1Char('\t'), QLatin1Char(';'));
        }
        EXPECT_EQ(items(), expected) << c.what;
        EXPECT_EQ(payloads(), expectedBase) << c.what;
        // Panel 0 holds the base's line count and panel 1 stays "0"; panel 2 is "0" on no match,
        // otherwise e.g. 3 matches of "DAFALGAN" give "3 occurence(s) pour "DAFALGAN"", read from
        // the field as the search left it.
        EXPECT_EQ(panel(0), QString::number(c.base.size())) << c.what;
        EXPECT_EQ(panel(1), QStringLiteral("0")) << c.what;
        EXPECT_EQ(panel(2), c.found.isEmpty() ? QStringLiteral("0")
                                              : QStringLiteral("%1 occurence(s) pour \"%2\"")
                                                    .arg(c.found.size())
                                                    .arg(form.Edit1->text()))
            << c.what;
        EXPECT_FALSE(form.Gauge1->isVisible()) << c.what;
    }
    // No case, not even the no-match one, opens a box.
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

// Only the exact "Non commercialisée" marks a product off the market, in any field: other case, a
// missing accent or a combining accent each count as marketed.
TEST_F(Search, ProductsOffTheMarketAreUntickedAndHighlighted) {
    const struct {
        QString line;
        bool marketed;
    } cases[] = {
        {Product("1", "A", "Non commercialisée"), false},
        {Product("2", "B", "Commercialisée"), true},
        {Product("3", "Non commercialisée", "Commercialisée"), false}, // in any field
        {Product("4", "D", "NON COMMERCIALISÉE"), true},
        {Product("5", "E", "non commercialisée"), true},
        {Product("6", "F", "Non commercialisee"), true},
        {Product("7", "G", "Non commercialise\u0301e"), true}, // a combining accent
        {CisLine({"8", "H", "Non commercialisée"}), false},
    };
    QStringList base;
    for (const auto& c : cases)
        base << c.line;
    setBase(base);
    // A lone tab matches every line here, since each one has at least two fields, so all cases are
    // listed in base order.
    search(QStringLiteral("\t"));
    ASSERT_EQ(form.JvCheckListBox1->Count(), std::size(cases));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Each row is ticked exactly when marketed and highlighted exactly when not.
        EXPECT_EQ(form.JvCheckListBox1->Checked(i), cases[i].marketed) << i;
        EXPECT_EQ(form.JvCheckListBox1->Selected(i), !cases[i].marketed) << i;
    }
}

TEST_F(Search, TheFirstResultIsCurrentAndShown) {
    const struct {
        const char* what;
        QStringList base;
        bool highlighted;
        QString name;
        bool marketLamp;
    } cases[] = {
        {"on the market", {Doliprane, Efferalgan}, false, "DOLIPRANE 500 mg, comprimé", true},
        {"off the market",
         {Efferalgan, Doliprane},
         true,
         "EFFERALGAN 1 g, comprimé effervescent",
         false},
    };
    for (const auto& c : cases) {
        setBase(c.base);
        form.detailRows.clear();
        // "COMPRIMÉ" matches both Doliprane and Efferalgan, so the base order decides which one
        // comes first and is shown.
        search(QStringLiteral("COMPRIMÉ"));
        // The detail step runs once, on row 0, whether or not that row is off the market.
        EXPECT_EQ(form.detailRows, QList<int>{0}) << c.what; // run once, on the first
        EXPECT_EQ(form.JvCheckListBox1->ItemIndex(), 0) << c.what;
        EXPECT_EQ(form.JvCheckListBox1->Selected(0), c.highlighted) << c.what;
        EXPECT_EQ(form.Edit_NOM->text(), c.name) << c.what;
        EXPECT_EQ(form.windowTitle(), c.name) << c.what;
        EXPECT_EQ(form.JvLED_COMM->Status(), c.marketLamp) << c.what;
        EXPECT_EQ(form.img_NO->isVisible(), !c.marketLamp) << c.what;
    }
}

TEST_F(Search, NoMatchKeepsTheProductShown) {
    setBase({Doliprane, Dafalgan});
    search(QStringLiteral("DAFALGAN"));
    const QStringList shown = product();
    form.detailRows.clear();
    // With no match the list empties, the detail step is not run, and the earlier product stays on
    // screen with its link buttons enabled.
    search(QStringLiteral("ASPIRINE"));
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(form.detailRows.isEmpty());
    EXPECT_EQ(product(), shown);
    EXPECT_EQ(form.Edit_CIP->text(), QStringLiteral("64793681"));
    EXPECT_TRUE(form.btn_Extrait->isEnabled());
    EXPECT_EQ(panel(0), QStringLiteral("2"));
    EXPECT_EQ(panel(1), QStringLiteral("0"));
    EXPECT_EQ(panel(2), QStringLiteral("0"));
}

TEST_F(Search, AFirstLineTooShortToShowKeepsTheFieldsAndStillWritesTheSummary) {
    // A line of only eight fields is listed, but it is too short to fill the product area.
    const QString eight = CisLine({"1", "COURT", "3", "4", "5", "6", "7", "8"});
    setBase({Doliprane, eight});
    search(QStringLiteral("DOLIPRANE"));
    const QStringList shown = product();
    search(QStringLiteral("COURT"));
    EXPECT_EQ(items(), QStringList{QStringLiteral("1;COURT;3;4;5;6;7;8")});
    // The detail step ran once per search, each time on row 0; on the short line it leaves the
    // earlier product untouched while the summary is still written.
    EXPECT_EQ(form.detailRows, QList<int>({0, 0}));
    EXPECT_EQ(product(), shown);
    EXPECT_EQ(panel(2), QStringLiteral("1 occurence(s) pour \"COURT\""));
}

TEST_F(Search, ASecondSearchReplacesTheFirst) {
    setBase({Efferalgan, Doliprane, Dafalgan});
    search(QStringLiteral("ALGAN"));
    ASSERT_EQ(items().size(), 2);
    // A highlight set by the user on the second row must not survive the next search.
    form.JvCheckListBox1->setSelected(1, true); // the user's own highlight
    search(QStringLiteral("GÉLULE"));
    EXPECT_EQ(items(), QStringList{ResultLine(Dafalgan)});
    EXPECT_EQ(ticks(), std::vector<bool>{true});
    // The new list keeps no highlight, and its single marketed row is ticked.
    EXPECT_TRUE(form.JvCheckListBox1->SelectedRows().isEmpty());
    EXPECT_EQ(panel(2), QStringLiteral("1 occurence(s) pour \"GÉLULE\""));
    EXPECT_EQ(form.Edit_NOM->text(), QStringLiteral("DAFALGAN 500 mg, gélule"));
}

TEST_F(Search, TheGaugeShowsWhileTheSearchRunsAndHidesAfterwards) {
    // One line, a few lines, and a base large enough for the gauge to step several times.
    const struct { int lines; } cases[] = {{1}, {3}, {20000}};
    for (const auto& c : cases) {
        QStringList base;
        for (int i = 0; i < c.lines; ++i)
            base << Product(QString::number(60000000 + i), QStringLiteral("PRODUIT %1").arg(i));
        setBase(base);
        bool visible = false, placed = false;
        int minimum = -1, maximum = -1, progress = -1, paints = -1;
        PaintCounter counter(form.Gauge1);
        // The detail step runs inside the search, so this hook catches the gauge while it is still
        // up.
        form.onDetail = [&] {
            visible = form.Gauge1->isVisible();
            // Between the result list and the product area.
            placed = form.Gauge1->height() == 16 &&
                     form.Gauge1->y() == form.JvCheckListBox1->geometry().bottom() + 1 &&
                     form.panel_edit->y() == form.Gauge1->geometry().bottom() + 1;
            minimum = form.Gauge1->MinValue();
            maximum = form.Gauge1->MaxValue();
            progress = form.Gauge1->Progress();
            paints = counter.paints;
        };
        search(QStringLiteral("PRODUIT"));
        EXPECT_TRUE(visible) << c.lines;
        EXPECT_TRUE(placed) << c.lines;
        // Painted as it moved, while the search held the event loop: at
        // the start and at each step of a large base.
        EXPECT_GE(paints, c.lines > 10000 ? 4 : 1) << c.lines;
        EXPECT_EQ(minimum, 0) << c.lines;
        // The range is 0 to lines - 1 and progress has reached its end when the first result is
        // shown: for 3 lines, 0 to 2 with progress 2.
        EXPECT_EQ(maximum, c.lines - 1) << c.lines;
        EXPECT_EQ(progress, c.lines - 1) << c.lines;
        EXPECT_FALSE(form.Gauge1->isVisible()) << c.lines;
        EXPECT_EQ(items().size(), c.lines);
        EXPECT_EQ(panel(2), QStringLiteral("%1 occurence(s) pour \"PRODUIT\"").arg(c.lines));
    }
}

TEST_F(Search, AnErrorHidesTheGaugeAndLeavesTheSummaryUnwritten) {
    setBase({Doliprane, Dafalgan});
    // Every call to the detail step throws, as a list index error would.
    form.onDetail = [] { throw EListError(QStringLiteral("Index de liste hors limites (-1)")); };
    form.Edit1->setText(QStringLiteral("500"));
    // The handler is called directly so the exception reaches the test rather than the event loop.
    EXPECT_THROW(form.btn_SEARCHClick(), EListError);
    EXPECT_FALSE(form.Gauge1->isVisible());
    // "500" matches both lines, and the list is already filled when the error comes; panel 2 keeps
    // "2" and gets no "occurence(s)" summary.
    EXPECT_EQ(items().size(), 2);
    EXPECT_EQ(panel(2), QStringLiteral("2"));
}

TEST_F(Search, TypedAndEnteredInTheSearchField) {
    setBase({Doliprane, Dafalgan, Efferalgan});
    focus(form.Edit1);
    // Each character is sent as a key press to the window holding the focus, then Return runs the
    // search.
    for (const QChar c : QStringLiteral("algan 5"))
        QTest::keyClick(window(), c.toLatin1());
    key(Qt::Key_Return);
    EXPECT_EQ(items(), QStringList{ResultLine(Dafalgan)});
    // The summary shows the typed text in capitals; "ALGAN 5" matches DAFALGAN 500 but not
    // EFFERALGAN 1 g.
    EXPECT_EQ(panel(2), QStringLiteral("1 occurence(s) pour \"ALGAN 5\""));
    EXPECT_EQ(form.Edit_CIP->text(), QStringLiteral("64793681"));
}

} // namespace
