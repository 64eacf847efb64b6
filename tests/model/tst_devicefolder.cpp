/*
 * Checks, on real temporary directories, which entries of a shared folder a reading accepts as
 * device files and how one such file gets written. The helpers build a device file with a single
 * answer, whose text tells the files apart, and reduce results to sorted file names so that
 * directory order plays no part. Each test fills a folder of its own and makes its own ledger
 * where it needs one, so the tests can run in any order. Links, a FIFO and mode bits come from
 * POSIX calls.
 */
#include "model/DeviceFolder.h"
#include "model/FolderLedger.h"
#include "support/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString own = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString other = QStringLiteral("fedcba9876543210fedcba9876543210");

// The record's id and date are the same whatever the device, so the answer text is what shows
// which file a record was read from. For own the name becomes "host-0123".
DeviceFile deviceFile(const QString &device, const char *answer)
{
    DeviceFile f;
    f.device = device;
    f.name = QStringLiteral("host-") + device.left(4);
    f.state.day = QStringLiteral("2026-12-21");
    f.state.history.append(StoredRecord(AnswerRecord{"history:1", "history", "Why?", answer, 788000000, Verdict::None}));
    return f;
}

// Takes any list whose elements have a path. Sorted, so callers must write their expected names in
// sorted order too.
template <class T>
QStringList names(const QList<T> &found)
{
    QStringList out;
    for (const T &f : found)
        out.append(QFileInfo(f.path).fileName());
    out.sort();
    return out;
}
}

class TestDeviceFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOnlyWhatIsADeviceFile();
    void missingFolder();
    void writeIsAtomicPrivateAndFollowsNoLink();
};

// A folder shared with a sync tool and the user's other files: each kind of entry read or left.
void TestDeviceFolder::readsOnlyWhatIsADeviceFile()
{
    QTemporaryDir dir;
    const auto put = [&](const QString &name, const QByteArray &bytes) { writeFile(dir.filePath(name), bytes); };
    put("pondly-" + own + ".json", DeviceFiles::encode(deviceFile(own, "mine")));
    // Two styles of conflict copy are tried, this one and the bracketed one below. Both keep the
    // device's id right after the prefix and have contents that name the same device.
    put("pondly-" + own + ".sync-conflict-20261221-101500-ABCDEFG.json", DeviceFiles::encode(deviceFile(own, "my copy")));
    put("pondly-" + other + ".json", DeviceFiles::encode(deviceFile(other, "theirs")));
    put("pondly-" + other + " (laptop's conflicted copy 2026-12-21).json", DeviceFiles::encode(deviceFile(other, "their copy")));
    // This file and the temp file below turn up in none of the lists checked later: a foreign name
    // is passed over, not reported as unreadable.
    put("notes.json", "not ours");
    put(".pondly-" + other + ".json.tmp", "a sync tool's half file");
    // Differs from other in its last two digits only, so the name is well formed and it is the
    // contents that fail.
    const QString bad = QStringLiteral("fedcba9876543210fedcba98765432ff");
    put("pondly-" + bad + ".json", "{ broken");
    // A file that claims another device's name inside.
    const QString liar = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    put("pondly-" + liar + ".json", DeviceFiles::encode(deviceFile(other, "theirs again")));
    // A link and a FIFO under device files' names, and one too large.
    const QString linked = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    QVERIFY(::symlink(QFile::encodeName(dir.filePath("pondly-" + other + ".json")).constData(),
                      QFile::encodeName(dir.filePath("pondly-" + linked + ".json")).constData()) == 0);
    const QString fifo = QStringLiteral("cccccccccccccccccccccccccccccccc");
    // Opening a FIFO for reading blocks until a writer comes, so a reader that opened it before
    // looking at its kind would hang here.
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pondly-" + fifo + ".json")).constData(), 0600) == 0);
    const QString huge = QStringLiteral("dddddddddddddddddddddddddddddddd");
    {
        QFile f(dir.filePath("pondly-" + huge + ".json"));
        // One byte over the limit, the smallest size that has to be refused. resize makes the
        // length without the test writing any content.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(DeviceFiles::largestFile + 1));
    }
    const QByteArray before = readFile(dir.filePath("pondly-" + bad + ".json"));

    FolderLedger ledger;
    const FolderLedger::Scan scan = ledger.read(dir.path(), own);
    QVERIFY(!scan.missing);
    QVERIFY(scan.own);
    // Copies are given as full paths, while unreadable below holds bare file names.
    QCOMPARE(scan.ownCopies, QStringList{dir.filePath("pondly-" + own + ".sync-conflict-20261221-101500-ABCDEFG.json")});
    // The heads of other devices, not their copies; the records of all of them.
    QCOMPARE(names(scan.others), QStringList{"pondly-" + other + ".json"});
    QCOMPARE(names(scan.taken), (QStringList{"pondly-" + own + ".json", "pondly-" + own + ".sync-conflict-20261221-101500-ABCDEFG.json",
                                             "pondly-" + other + " (laptop's conflicted copy 2026-12-21).json",
                                             "pondly-" + other + ".json"}));
    // The conflict copy of this device's file says "my copy", so this also fails if a copy is
    // flagged as ownFile.
    for (const FolderLedger::Taken &t : scan.taken) {
        if (t.ownFile)
            QCOMPARE(t.records.at(0).answer(), QStringLiteral("mine"));
    }
    QStringList unreadable = scan.unreadable;
    unreadable.sort();
    QStringList expected{"pondly-" + bad + ".json", "pondly-" + liar + ".json", "pondly-" + linked + ".json",
                         "pondly-" + fifo + ".json", "pondly-" + huge + ".json"};
    expected.sort();
    QCOMPARE(unreadable, expected);
    // What could not be read is left exactly as it was.
    QCOMPARE(readFile(dir.filePath("pondly-" + bad + ".json")), before);
}

// A folder that is not there is reported as missing by a reading and as an error by both ways of
// writing.
void TestDeviceFolder::missingFolder()
{
    QTemporaryDir dir;
    FolderLedger ledger;
    QVERIFY(ledger.read(dir.filePath("gone"), own).missing);
    QString error;
    QVERIFY(!DeviceFolder::writeFile(dir.filePath("gone"), DeviceFiles::fileName(own), DeviceFiles::encode(deviceFile(own, "mine")),
                                     &error));
    QVERIFY(!error.isEmpty());
    // No folder is made where a mount would be.
    QVERIFY(!ledger.publish(dir.filePath("gone"), deviceFile(own, "mine"), 0, {}, &error));
    // Checked last, so it covers the direct write and the publish alike.
    QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
}

// Plants a link where the temp file goes, writes once, then checks the result, the link's target
// and what is left in the folder.
void TestDeviceFolder::writeIsAtomicPrivateAndFollowsNoLink()
{
    QTemporaryDir dir;
    // Something another program put under the temp name: a link to a file of the user's.
    writeFile(dir.filePath("precious.txt"), "keep me");
    const QString temp = dir.filePath(".pondly-" + own + ".json.tmp");
    QVERIFY(::symlink(QFile::encodeName(dir.filePath("precious.txt")).constData(), QFile::encodeName(temp).constData()) == 0);

    const QByteArray bytes = DeviceFiles::encode(deviceFile(own, "mine"));
    QString error;
    std::optional<FileIdentity> identity;
    QVERIFY2(DeviceFolder::writeFile(dir.path(), DeviceFiles::fileName(own), bytes, &error, &identity), qPrintable(error));
    const QString path = dir.filePath("pondly-" + own + ".json");
    QCOMPARE(readFile(path), bytes);
    // The identity handed back must be that of the file under its final name.
    QCOMPARE(identity, FileIdentity::at(path));
    struct stat info {};
    // lstat does not follow links, so the check for a regular file below would fail if the path
    // itself were one.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    // The mask drops the file type bits; what remains must be exactly read and write for the
    // owner.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // exists follows links and is false for a dangling one, so isSymLink is asked as well.
    QVERIFY(!QFileInfo::exists(temp) && !QFileInfo(temp).isSymLink());
    QCOMPARE(readFile(dir.filePath("precious.txt")), QByteArray("keep me"));
    // Hidden brings in names with a leading dot, so a forgotten temp file would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), (QStringList{"pondly-" + own + ".json", "precious.txt"}));
}

// No display is needed. The class is declared in this .cpp file, so the moc output has to be
// included below it.
QTEST_GUILESS_MAIN(TestDeviceFolder)
#include "tst_devicefolder.moc"
