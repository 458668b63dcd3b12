/*
 * Tests the message box and address-opening helpers without showing anything: a dialog hook
 * captures the request ShowMsg builds, and UrlCatcher registers itself as the desktop's http and
 * https handler, so ShellOpen and ShellOpenFmt hand it their addresses instead of a browser.
 * Caught addresses are compared byte for byte with the expected encoded forms. A catcher must
 * outlive every open call of its test, since its destructor removes both handlers.
 */
#include "dialogs.h"
#include "kv32_ini.h"
#include "qt_printers.h"

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

// Catches the addresses handed to the desktop, instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() {
        // Qt calls the handler's slot by its name, so open must stay a slot, which needs Q_OBJECT
        // and the moc include at the end of the file.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~UrlCatcher() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

TEST(ShowMsg, ShowsAPlainBoxTitledAfterTheProgramWithOneDefaultOk) {
    QList<TDialogRequest> seen;
    SetDialogHook([&](const TDialogRequest& r) {
        seen.append(r);
        return mrOk;
    });
    ShowMsg(QStringLiteral("Entrez tout ou partie d'un nom de médicament sans accent"));
    // The hook is cleared before any ASSERT, so a failing check cannot leave it set for later
    // tests.
    SetDialogHook({});

    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].type, TMsgDlgType::mtCustom);
    EXPECT_EQ(seen[0].caption, ApplicationTitle());
    EXPECT_EQ(seen[0].text,
              QStringLiteral("Entrez tout ou partie d'un nom de médicament sans accent"));
    ASSERT_EQ(seen[0].buttons.size(), 1);
    EXPECT_EQ(seen[0].buttons[0].caption, QStringLiteral("OK"));
    EXPECT_EQ(seen[0].defaultIndex, 0);
}

TEST(ShellOpen, AFixedAddressArrivesUnchanged) {
    UrlCatcher catcher;
    const char* addresses[] = {
        "https://base-donnees-publique.medicaments.gouv.fr/telechargement.php",
        "http://agence-prd.ansm.sante.fr/php/ecodex/telecharger/lirecis.php",
        "https://dgs-urgent.sante.gouv.fr/dgsurgent/inter/listeMessageBuilder.do?cmd=afficherListe",
        "https://exemple.fr/a%20b/c%2Fd?x=%26#frag",
    };
    for (const char* a : addresses)
        ShellOpen(QString::fromLatin1(a));
    ASSERT_EQ(catcher.urls.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(catcher.urls[i].toEncoded(), QByteArray(addresses[i]));
    EXPECT_EQ(catcher.urls[2].query(), QStringLiteral("cmd=afficherListe"));
    EXPECT_EQ(catcher.urls[3].fragment(), QStringLiteral("frag"));
}

TEST(ShellOpenFmt, TheValueArrivesEncodedAsOneComponent) {
    // Each case pairs a pattern with its raw value and the expected address. For example, "A/B
    // ../x?y=1&z#top" must become A%2FB%20..%2Fx%3Fy%3D1%26z%23top, and "100%20mg %" must become
    // 100%2520mg%20%25, so a literal % is never taken as an existing escape.
    struct Case {
        const char* pattern;
        const char* value;
        const char* address;
    } cases[] = {
        {"http://agence-prd.ansm.sante.fr/php/ecodex/extrait.php?specid=%s", "60002283",
         "http://agence-prd.ansm.sante.fr/php/ecodex/extrait.php?specid=60002283"},
        {"http://www.vidal.fr/recherche/index/q:%s/", "DOLIPRANE 500 mg",
         "http://www.vidal.fr/recherche/index/q:DOLIPRANE%20500%20mg/"},
        {"http://www.vidal.fr/recherche/index/q:%s/", "A/B ../x?y=1&z#top",
         "http://www.vidal.fr/recherche/index/q:A%2FB%20..%2Fx%3Fy%3D1%26z%23top/"},
        {"https://exemple.fr/extrait.php?specid=%s", "6 0&admin=1#f",
         "https://exemple.fr/extrait.php?specid=6%200%26admin%3D1%23f"},
        {"https://exemple.fr/q:%s/", "crème été ÉPAISSE",
         "https://exemple.fr/q:cr%C3%A8me%20%C3%A9t%C3%A9%20%C3%89PAISSE/"},
        {"https://exemple.fr/q:%s/", "100%20mg %", "https://exemple.fr/q:100%2520mg%20%25/"},
        {"https://exemple.fr/q:%s/", "", "https://exemple.fr/q:/"},
    };
    UrlCatcher catcher;
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString value = QString::fromUtf8(c.value);
        // FormatAddress is checked on its own first, so a mismatch shows whether formatting or
        // opening changed the address.
        EXPECT_EQ(FormatAddress(pattern, value), QString::fromLatin1(c.address)) << c.value;
        ShellOpenFmt(pattern, value);
    }
    // One URL per case, the empty value included, which gives q:/.
    ASSERT_EQ(catcher.urls.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QUrl& url = catcher.urls[qsizetype(i)];
        EXPECT_EQ(url.toEncoded(), QByteArray(cases[i].address)) << cases[i].value;
        // The value neither ends the path nor starts a query or a fragment.
        EXPECT_FALSE(url.hasFragment()) << cases[i].value;
        if (QByteArray(cases[i].pattern).contains('?'))
            EXPECT_TRUE(url.query(QUrl::FullyDecoded).startsWith(QStringLiteral("specid=")))
                << cases[i].value;
        else
            EXPECT_FALSE(url.hasQuery()) << cases[i].value;
    }
    // The name comes back whole from the one path step that holds it.
    EXPECT_EQ(catcher.urls[2].path(QUrl::FullyDecoded),
              QStringLiteral("/recherche/index/q:A/B ../x?y=1&z#top/"));
    // The pattern's path has four slashes, so four here proves the slash from the value stayed
    // escaped.
    EXPECT_EQ(catcher.urls[2].path(QUrl::FullyEncoded).count('/'), 4);
}

#include "test_kv32_shell.moc"
