/*
 * Checks how a desktop entry that starts the app at login is written, read back and removed. Each
 * test gives the service a temporary folder, so the user's own autostart folder is not touched.
 * Status is judged from the content of the entry file, which some tests let the service write and
 * others write by hand. Quoting of the executable's path is checked in both directions, then
 * through a whole written entry. The last two tests cover registrations that must fail.
 */
#include "engine/login/XdgAutostartService.h"
#include "support/Files.h"

#include <QTemporaryDir>
#include <QTest>

class TestAutostart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registerThenUnregister();
    void status_data();
    void status();
    void execQuoting_data();
    void execQuoting();
    void unwritableFolderFails();
    void relativeExecutableRefused();
};

void TestAutostart::registerThenUnregister()
{
    QTemporaryDir dir;
    // Neither config nor autostart exists yet, so registerItem() has to create both levels.
    XdgAutostartService service(dir.filePath("config/autostart"), "/opt/pondly/bin/pondly");
    QCOMPARE(service.status(), LoginItemStatus::NotRegistered);
    QVERIFY(service.registerItem());
    QCOMPARE(service.status(), LoginItemStatus::Enabled);
    const QByteArray text = readFile(dir.filePath("config/autostart/org.pondly.Pondly.desktop"));
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    // The newlines on both sides pin the match to one whole line, so a longer key or trailing text
    // would not pass.
    QVERIFY(text.contains("\nExec=\"/opt/pondly/bin/pondly\"\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    QVERIFY(service.unregisterItem());
    QCOMPARE(service.status(), LoginItemStatus::NotRegistered);
    QVERIFY(service.unregisterItem()); // already gone is fine
}

void TestAutostart::status_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("enabled");
    const QByteArray base = "[Desktop Entry]\nType=Application\nName=Pondly\nExec=\"/usr/bin/pondly\"\n";
    QTest::newRow("plain") << base << true;
    // Hidden=true stands in another group here and must not count: only keys under [Desktop Entry]
    // decide the status.
    QTest::newRow("comments and other groups") << "# mine\n" + base + "\n[Desktop Action x]\nHidden=true\n" << true;
    QTest::newRow("hidden") << base + "Hidden=true\n" << false;
    QTest::newRow("gnome disabled") << base + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("gnome enabled") << base + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::newRow("hidden false") << base + "Hidden=false\n" << true;
    QTest::newRow("no main group") << QByteArray("Type=Application\nExec=x\n") << false;
    QTest::newRow("garbage line") << base + "this is not a key\n" << false;
    QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nType=Application\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // The length is given because the data starts with a zero byte. Without it the array would be
    // empty and repeat the row above.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02", 3) << false;
}

void TestAutostart::status()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, enabled);
    QTemporaryDir dir;
    // The name has to be the one the service looks for; under another name each row would read as
    // NotRegistered.
    writeFile(dir.filePath("org.pondly.Pondly.desktop"), entry);
    XdgAutostartService service(dir.path(), "/usr/bin/pondly");
    QCOMPARE(service.status(), enabled ? LoginItemStatus::Enabled : LoginItemStatus::NotRegistered);
}

void TestAutostart::execQuoting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "/usr/bin/pondly" << "\"/usr/bin/pondly\"";
    QTest::newRow("space") << "/home/a b/pondly" << "\"/home/a b/pondly\"";
    // Two layers of escaping: quoting turns " into \", and the entry's string rules then double
    // the backslash. In the file, /x"y becomes "/x\\"y".
    QTest::newRow("double quote") << "/x\"y" << "\"/x\\\\\"y\"";
    QTest::newRow("dollar and backtick") << "/$HOME/`id`" << "\"/\\\\$HOME/\\\\`id\\\\`\"";
    // One backslash becomes two by quoting and four by the string rules.
    QTest::newRow("backslash") << "/a\\b" << "\"/a\\\\\\\\b\"";
    // A single % starts a field code in an Exec line, so a literal one is written as %%.
    QTest::newRow("percent") << "/100%/p" << "\"/100%%/p\"";
    QTest::newRow("non-ascii") << "/home/zo\u00eb/pondly" << "\"/home/zo\u00eb/pondly\"";
}

void TestAutostart::execQuoting()
{
    QFETCH(QString, path);
    QFETCH(QString, value);
    QCOMPARE(XdgAutostartService::quoteExecArgument(path), value);
    QCOMPARE(XdgAutostartService::unquoteExecArgument(value), std::optional<QString>(path));

    // Through a written entry too.
    QTemporaryDir dir;
    XdgAutostartService service(dir.path(), path);
    QVERIFY(service.registerItem());
    const auto entry = XdgAutostartService::parseEntry(readFile(service.entryPath()));
    QVERIFY(entry);
    // parseEntry() gives the value still quoted, in the form quoteExecArgument() returns, so the
    // same unquoting applies.
    QCOMPARE(XdgAutostartService::unquoteExecArgument(entry->value("Exec")), std::optional<QString>(path));
}

void TestAutostart::unwritableFolderFails()
{
    QTemporaryDir dir;
    // "autostart" is a file: the folder can never be made, even by root.
    writeFile(dir.filePath("autostart"), "in the way");
    XdgAutostartService service(dir.filePath("autostart"), "/usr/bin/pondly");
    QVERIFY(!service.registerItem());
    QCOMPARE(service.status(), LoginItemStatus::NotRegistered);
}

void TestAutostart::relativeExecutableRefused()
{
    QTemporaryDir dir;
    XdgAutostartService service(dir.path(), "pondly");
    QVERIFY(!service.registerItem());
    // This path is absolute, but its line break would put a second Exec line into the entry. It is
    // refused, and no file is left behind.
    XdgAutostartService broken(dir.path(), "/bin/pond\nExec=evil");
    QVERIFY(!broken.registerItem());
    QVERIFY(!QFileInfo::exists(broken.entryPath()));
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
