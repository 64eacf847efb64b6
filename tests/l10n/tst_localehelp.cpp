// Both programs pick their language from the environment as a desktop session sets it, in the
// build tree's layout (the catalogues beside bin/), with no glibc locale generated.

#include <QProcess>
#include <QTest>

// Runs the built pondly and pondlyctl as child processes and checks the language of what they
// print. Each data row gives the environment settings, the program, its arguments, the exit code
// and a piece of text the output must contain. language() first takes the session's own language
// and display variables out of the child's environment and then adds the row's, so the result
// depends on the row and not on the desktop the test runs on.
class TestLocaleHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void language_data();
    void language();
};

void TestLocaleHelp::language_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");

    const QStringList help{QStringLiteral("--help")};
    QTest::newRow("LANGUAGE=de") << QStringList{"LANGUAGE=de", "LANG=de_DE.UTF-8"} << "pondly" << help << 0
                                 << "Mit pondlyctl steuerst du ein laufendes Pondly aus Skripten.";
    // Qt's own texts of the help come from its catalogue, in the same language.
    QTest::newRow("Qt's texts in German") << QStringList{"LANGUAGE=de"} << "pondly" << help << 0
                                          << "Zeigt Hilfe zu den Kommandozeilenoptionen an.";
    QTest::newRow("LANG alone") << QStringList{"LANG=fr_FR.UTF-8"} << "pondlyctl" << help << 0
                                << "Pilote un Pondly lancé via son interface d’automatisation";
    QTest::newRow("LC_ALL over LANG") << QStringList{"LC_ALL=de_DE.UTF-8", "LANG=fr_FR.UTF-8"} << "pondlyctl"
                                      << help << 0 << "Steuert ein laufendes Pondly";
    // There is no Japanese catalogue, so the search has to go on from ja to fr instead of falling
    // back to English after the first entry.
    QTest::newRow("first listed language with a catalogue")
        << QStringList{"LANGUAGE=ja:fr", "LANG=ja_JP.UTF-8"} << "pondly" << help << 0
        << "Pondly vous pose trois petites questions par jour";
    QTest::newRow("no catalogue: English") << QStringList{"LANGUAGE=ja", "LANG=ja_JP.UTF-8"} << "pondly" << help
                                           << 0 << "Drive a running Pondly from scripts with pondlyctl.";
    QTest::newRow("no catalogue: Qt's in English too") << QStringList{"LANGUAGE=ja", "LANG=ja_JP.UTF-8"} << "pondly"
                                                       << help << 0 << "Displays help on commandline options.";
    QTest::newRow("no locale at all") << QStringList{} << "pondlyctl" << help << 0 << "Commands:";
    QTest::newRow("usage error in German") << QStringList{"LANGUAGE=de"} << "pondlyctl"
                                           << QStringList{"state", "now"} << 2 << "pondlyctl: state erwartet kein Argument";
    // Without arguments pondly wants a screen; as the display variables are removed, it has to
    // give up with exit code 1. The --help rows run without a display too, yet return 0.
    QTest::newRow("no display, in French") << QStringList{"LANGUAGE=fr"} << "pondly" << QStringList{} << 1
                                           << "pondly: aucun écran où afficher Pondly";
}

void TestLocaleHelp::language()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    // Split at the first '=' only: "LANGUAGE=ja:fr" gives the name LANGUAGE and the value ja:fr,
    // and a further '=' would stay in the value.
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));

    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PONDLY_BUILD_DIR "/bin/") + program, arguments);
    // Also false when the program could not be started; errorString() then gives the reason.
    QVERIFY2(process.waitForFinished(10000), qPrintable(process.errorString()));
    // Both streams together, so a row need not say which one its text is printed to.
    const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(out.contains(expected), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestLocaleHelp)
#include "tst_localehelp.moc"
