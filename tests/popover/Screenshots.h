#pragma once

// What the screenshot tests share: the application around them, with the same settings for
// every picture so that pictures of one commit compare byte for byte with the next, the small
// bank they answer from, and answering as a user does.

#include "popover/PanelFixture.h"
#include "popover/widgets/Typography.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTest>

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

// Types the answer into the editor and presses "Answer".
inline void answer(PanelFixture &f, const QString &text)
{
    QTest::keyClicks(f.find("answerEditor"), text);
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    QTest::mouseClick(f.find("answerButton"), Qt::LeftButton);
    f.settle();
}

}
