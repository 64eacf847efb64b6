// The history screen's sync row: where syncing stands in words, and its two buttons.
#include "PanelFixture.h"
#include "model/DeviceFile.h"
#include "popover/SyncStatusText.h"
#include "popover/widgets/PlainButton.h"

#include <QLabel>
#include <QSettings>

#include <cstdlib>

namespace {
// Checks the wording of the sync status at two levels. peersInWords passes hand-made summaries
// straight to SyncStatusText with a fixed present time, while saysWhereItStands fills a real
// folder, starts the panel on it and reads the label on the history screen. Both take their cases
// from rows whose expected text has plain spaces, so non-breaking ones are replaced before
// comparing. buttons() then clicks the row's two buttons and follows the folder setting until it
// is gone.
const QString laptop = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString desktop = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

// The folder's contents before the start.
using Setup = std::function<void(const QString &folder)>;

// Writes a device file with a single answer in its history. The time the row shows follows
// answeredAt and not state.day, which stays at 6 March even where "today" is expected. Any id
// other than laptop gets the name desktop.
void deviceWith(const QString &folder, const QString &device, qint64 answeredAt)
{
    DeviceFile f;
    f.device = device;
    f.name = device == laptop ? QStringLiteral("laptop") : QStringLiteral("desktop");
    f.state.day = QStringLiteral("2025-03-06");
    f.state.history.append(StoredRecord(AnswerRecord{"history:1", "history", "Why?", "Because.",
                                                     ReferenceDate::fromUnixMSecs(answeredAt), Verdict::None}));
    writeFile(folder + QLatin1Char('/') + DeviceFiles::fileName(device), DeviceFiles::encode(f));
}
}
// QTest columns and QFETCH need these types known to the meta-type system, and the macro has to
// stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(SyncPeers::Summary)

class TestSyncStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        useUtcAndUsEnglish();
    }
    void peersInWords_data();
    void peersInWords();
    void saysWhereItStands_data();
    void saysWhereItStands();
    void buttons();
};

void TestSyncStatus::peersInWords_data()
{
    QTest::addColumn<SyncPeers::Summary>("summary");
    QTest::addColumn<QString>("expected");
    // Expected texts give the time in UTC without seconds: 14:32:10Z becomes 14:32.
    const auto at = [](const char *iso) {
        return ReferenceDate::fromUnixMSecs(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
    };
    const SyncPeers::Peer laptopToday{laptop, "laptop", at("2027-01-04T14:32:10Z")};
    const SyncPeers::Peer desktop3Jan{desktop, "desktop", at("2027-01-03T09:00:00Z")};
    using P = QList<SyncPeers::Peer>;
    // A summary holds the devices to list by name, the number of silent ones, and when those were
    // last seen.
    QTest::newRow("none") << SyncPeers::Summary{} << "Syncing; no other device yet";
    QTest::newRow("one today") << SyncPeers::Summary{P{laptopToday}, 0, 0} << "Synced with laptop · today 14:32";
    QTest::newRow("today and another day") << SyncPeers::Summary{P{laptopToday, desktop3Jan}, 0, 0}
                                           << "Synced with laptop · today 14:32, desktop · 3 Jan";
    // The calendar year decides whether a year is shown, not the distance: seen from 4 Jan 2027, 3
    // Jan goes without one, but 28 Dec, only a week back, gets 2026.
    QTest::newRow("last year") << SyncPeers::Summary{P{{desktop, "desktop", at("2026-12-28T09:00:00Z")}}, 0, 0}
                               << "Synced with desktop · 28 Dec 2026";
    QTest::newRow("and one silent") << SyncPeers::Summary{P{laptopToday}, 1, at("2026-12-02T08:00:00Z")}
                                    << "Synced with laptop · today 14:32 and 1 machine not seen since 2 Dec 2026";
    QTest::newRow("and two silent") << SyncPeers::Summary{P{desktop3Jan}, 2, at("2026-12-02T08:00:00Z")}
                                    << "Synced with desktop · 3 Jan and 2 machines not seen since 2 Dec 2026";
    // With no device to name, the sentence changes form and says "other machine" instead of "and 1
    // machine".
    QTest::newRow("only silent ones") << SyncPeers::Summary{P{}, 1, at("2026-11-20T08:00:00Z")}
                                      << "Syncing; 1 other machine not seen since 20 Nov 2026";
}

void TestSyncStatus::peersInWords()
{
    QFETCH(SyncPeers::Summary, summary);
    QFETCH(QString, expected);
    // Fixed so that "today" means 4 Jan 2027 whenever the test runs.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2027-01-04T15:00:00Z"), Qt::ISODate).toLocalTime();
    // Each machine's name and time keep together where the line wraps.
    QCOMPARE(SyncStatusText::peersText(summary, now).replace(QChar::Nbsp, QLatin1Char(' ')), expected);
}

void TestSyncStatus::saysWhereItStands_data()
{
    QTest::addColumn<bool>("syncing");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("expected");
    const qint64 elevenFive = march7Noon - 3600'000 - 25 * 60'000 - 15'500; // 11:05 UTC
    // The explicit Setup(...) matters: a row value must have exactly the column's type, and a bare
    // lambda has a type of its own.
    QTest::newRow("off") << false << Setup([](const QString &) {}) << QString();
    QTest::newRow("alone") << true << Setup([](const QString &) {}) << "Syncing; no other device yet";
    // Captured by value, because the lambda runs in the test function, after this one has
    // returned.
    QTest::newRow("one other") << true << Setup([=](const QString &d) { deviceWith(d, laptop, elevenFive); })
                               << "Synced with laptop · today 11:05";
    // The older device is written first, yet the newer one is expected first, so the text is
    // ordered by time and not by when the files were made.
    QTest::newRow("two others") << true << Setup([=](const QString &d) {
        deviceWith(d, laptop, elevenFive - oneDay);
        deviceWith(d, desktop, elevenFive);
    }) << "Synced with desktop · today 11:05, laptop · 6 Mar";
    // The setting still names the folder, which is deleted before the panel starts.
    QTest::newRow("missing") << true << Setup([](const QString &d) { QDir(d).removeRecursively(); })
                             << "The sync folder is missing";
    // One good file sits beside one with cut-off JSON; the error is expected in place of the
    // laptop's line, and it names the file.
    QTest::newRow("unreadable") << true << Setup([=](const QString &d) {
        deviceWith(d, laptop, elevenFive);
        writeFile(d + QLatin1Char('/') + DeviceFiles::fileName(desktop), "{\"day\":");
    }) << "A file in the sync folder can't be read: pondly-bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.json";
}

void TestSyncStatus::saysWhereItStands()
{
    QFETCH(bool, syncing);
    QFETCH(Setup, setup);
    QFETCH(QString, expected);
    PanelFixture f;
    f.writeSmallBank();
    const QString folder = f.dir.filePath("Sync");
    QVERIFY(QDir().mkpath(folder));
    // Folder and setting must both be ready before start(), so that the panel meets them as it
    // comes up.
    setup(folder);
    if (syncing)
        QSettings(f.settingsPath(), QSettings::IniFormat).setValue("sync/folder", folder);
    QVERIFY(f.start());
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    auto *status = f.find<QLabel>("syncStatus");
    QVERIFY(status);
    // The status may arrive after the screen opens, so the label is read again until it matches or
    // ten seconds pass.
    QTRY_COMPARE_WITH_TIMEOUT(status->text().replace(QChar::Nbsp, QLatin1Char(' ')), expected, 10000);
    // The stop button shows whenever a folder is set, even a missing or unreadable one, so syncing
    // can still be turned off.
    QCOMPARE(f.find("stopSyncingButton")->isVisible(), syncing);
}

void TestSyncStatus::buttons()
{
    PanelFixture f;
    f.writeSmallBank();
    QSettings(f.settingsPath(), QSettings::IniFormat).setValue("sync/folder", f.dir.filePath("Sync"));
    QVERIFY(f.start());
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    QTest::mouseClick(f.find("syncFolderButton"), Qt::LeftButton);
    // The fixture counts the request for a folder choice; the click is expected to make exactly
    // one.
    QCOMPARE(f.actions.syncFolderChoices, 1);
    // Waits for some text first, so that the later wait for an empty label proves the stop button
    // cleared it.
    QTRY_VERIFY(!f.find<QLabel>("syncStatus")->text().isEmpty());
    QTest::mouseClick(f.find("stopSyncingButton"), Qt::LeftButton);
    // The store has to drop the folder within the click itself, while the label and the button may
    // follow later.
    QVERIFY(f.store->sync().folder().isEmpty());
    QTRY_VERIFY(f.find<QLabel>("syncStatus")->text().isEmpty());
    QTRY_VERIFY(!f.find("stopSyncingButton")->isVisible());
    // The key itself must be gone; an empty value left under it would still fail here.
    QVERIFY(!QSettings(f.settingsPath(), QSettings::IniFormat).contains("sync/folder"));
}

QTEST_MAIN(TestSyncStatus)
#include "tst_syncstatus.moc"
