/*
 * Turns the grader's progress and its failures into translated sentences, keeping no state, so
 * that each caller shows the same words for the same failure.
 */
#include "popover/GradeText.h"

#include <QLocale>
#include <QUrl>

QString GradeText::asking(const QString &model, qint64 seconds)
{
    //: The model grading the answer just given, and how long it has been at it.
    return tr("Asking %1… %2 s").arg(model, QLocale().toString(seconds));
}

// The values a sentence needs depend on the failure: httpStatus is read for ServerError alone, so
// callers with no HTTP reply pass 0. None gives an empty string.
QString GradeText::failure(Grader::Failure failure, int httpStatus, const QString &server, const QString &model)
{
    // QUrl::port() is -1 when the address names no port, and then the host stands alone; with port
    // 8080 the text is the host followed by ":8080".
    const QUrl url(server);
    const QString where = url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    switch (failure) {
    case Grader::Failure::None:
        break;
    case Grader::Failure::NotRunning:
        return tr("No model server is running at %1.").arg(where);
    case Grader::Failure::NoSuchModel:
        return tr("The server has no model named “%1”.").arg(model);
    case Grader::Failure::ServerError:
        return tr("The model server answered with error %1.").arg(httpStatus);
    case Grader::Failure::Unreadable:
        return tr("The model's reply couldn't be read");
    case Grader::Failure::TimedOut:
        return tr("The model took too long to answer.");
    case Grader::Failure::Cut:
        return tr("The connection to the model server was cut.");
    case Grader::Failure::NeedsHttps:
        return tr("A server on another machine needs an https address.");
    case Grader::Failure::NotConfirmed:
        return tr("Answers go to %1 only once you confirm it in “Verdict from a model…”.").arg(where);
    case Grader::Failure::NoModel:
        return tr("Choose a model in “Verdict from a model…”.");
    case Grader::Failure::KeyUnavailable:
        return tr("Pondly couldn't read the server's key from your desktop's secret store.");
    case Grader::Failure::BadAddress:
        // Quotes the text as typed, since an address that doesn't parse may have no host to show.
        return tr("“%1” isn't a server address.").arg(server);
    }
    return {};
}
