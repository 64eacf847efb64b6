#pragma once

// The application around a screenshot test: the same settings for every picture, so that
// pictures of one commit compare byte for byte with the next.

#include "popover/Typography.h"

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
