#pragma once

// What the screenshot tests share: the application around them, with the same settings for
// every picture so that pictures of one commit compare byte for byte with the next, the small
// bank they answer from, and answering as a user does.

#include "popover/PanelFixture.h"
#include "popover/SubjectsDialog.h"
#include "popover/widgets/Typography.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

template <class Test>
int screenshotMain(int argc, char **argv)
{
    // Deterministic pictures: offscreen, one device pixel per point, no blinking cursor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setCursorFlashTime(0);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QApplication::setFont(Typography::rounded(13));
    Test test;
    return QTest::qExec(&test, argc, argv);
}

namespace Shots {

inline void writeBank(PanelFixture &f)
{
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("What do mitochondria do in a cell?"),
                                            QStringLiteral("Why do we have two copies of most genes?")});
    f.writeBank(QStringLiteral("history"), {QStringLiteral("Why did the Western Roman Empire fall?"),
                                            QStringLiteral("What was the Hanseatic League?")});
    f.writeBank(QStringLiteral("economics"), {QStringLiteral("What does a central bank do when it raises interest rates?"),
                                              QStringLiteral("What is comparative advantage?")});
}

// "Subjects…" with two subjects off, one own subject, a file passed over and an export refused,
// and the question before an import replaces a subject: subjects-dialog<suffix>.png and
// subjects-replace<suffix>.png.
inline void subjectsDialog(const QString &dir, const QString &suffix)
{
    PanelFixture f;
    writeBank(f);
    writeFile(f.ownFolder() + QLatin1String("/word-roots.json"),
              bankJson({QStringLiteral("What does 'bio' mean?"), QStringLiteral("What does 'geo' mean?")}));
    writeFile(f.ownFolder() + QLatin1String("/broken.json"), "[nope");
    QVERIFY(f.start());
    SubjectsDialog *dialog = f.view->openSubjects();
    f.store->questions().setSubjectOn(QStringLiteral("history"), false);
    f.store->questions().setSubjectOn(QStringLiteral("word-roots"), false);
    writeFile(f.dir.filePath(QStringLiteral("answers.txt")), "#separator:tab\n#html:false\nWhy?\tBecause.\tbiology\n");
    dialog->setFileChooser([&f] { return f.dir.filePath(QStringLiteral("answers.txt")); });
    dialog->addQuestions();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    QVERIFY(dialog->grab().toImage().save(dir + QLatin1String("/subjects-dialog") + suffix + QLatin1String(".png")));

    // The real question box, pictured and closed as soon as it shows.
    writeFile(f.dir.filePath(QStringLiteral("word-roots.txt")), "What does 'astro' mean?\n");
    dialog->setFileChooser([&f] { return f.dir.filePath(QStringLiteral("word-roots.txt")); });
    bool pictured = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        pictured = box->grab().toImage().save(dir + QLatin1String("/subjects-replace") + suffix + QLatin1String(".png"));
        box->reject();
    });
    poll.start(20);
    dialog->addQuestions();
    QVERIFY(pictured);
    QCOMPARE(f.store->questions().questionCount(QStringLiteral("word-roots")), 2);
}

// Types the answer into the editor and presses "Answer".
inline void answer(PanelFixture &f, const QString &text)
{
    QTest::keyClicks(f.find("answerEditor"), text);
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    QTest::mouseClick(f.find("answerButton"), Qt::LeftButton);
    f.settle();
}

}
