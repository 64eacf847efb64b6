#pragma once

#include "engine/grader/Grader.h"

#include <QCoreApplication>
#include <QString>

// The grader's states in the panel's words, shared by the panel's notice and its dialog.
class GradeText
{
    Q_DECLARE_TR_FUNCTIONS(GradeText)

public:
    // "Asking <model>… 12 s".
    static QString asking(const QString &model, qint64 seconds);
    // What failed, in words; server: the base address, model: the model asked.
    static QString failure(Grader::Failure failure, int httpStatus, const QString &server, const QString &model);
};
