/*
 * Decides from bytes and addresses alone what the update check may accept. parse() stops at the
 * first broken rule and returns either a release or a translated reason. versionNumbers() defines
 * a valid version for both parse() and compareVersions(). The address rules build on each other: a
 * redirect target must be an allowed feed address, and plain http is allowed there only for a
 * loopback host.
 */
#include "UpdateFeed.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>

namespace UpdateFeed {

Parsed parse(QByteArrayView json)
{
    if (json.size() > maxFeedBytes)
        return {std::nullopt, QCoreApplication::translate("UpdateFeed", "The update information is larger than expected.")};

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {std::nullopt, QCoreApplication::translate("UpdateFeed", "The update information could not be read.")};
    const QJsonObject object = doc.object();

    const QJsonValue version = object.value(QLatin1String("version"));
    // A JSON number such as 1.4 is refused too; the version has to be a string.
    if (!version.isString() || !versionNumbers(version.toString()))
        return {std::nullopt, QCoreApplication::translate("UpdateFeed", "The update information has no valid version number.")};

    const QJsonValue url = object.value(QLatin1String("url"));
    const QUrl page(url.toString(), QUrl::StrictMode);
    // Stricter than isAllowedFeedUrl(): a release page on http is refused even on this machine.
    if (!url.isString() || !page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return {std::nullopt, QCoreApplication::translate("UpdateFeed", "The update information has no secure (https) address.")};

    const QJsonValue notes = object.value(QLatin1String("notes"));
    // Notes are optional: missing or null gives an empty text, but another type, such as a number,
    // rejects the whole document.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        return {std::nullopt, QCoreApplication::translate("UpdateFeed", "The update information could not be read.")};

    Release release{version.toString(), page, notes.toString().left(maxNotesLength)};
    return {release, QString()};
}

std::optional<QList<quint32>> versionNumbers(QStringView version)
{
    if (version.isEmpty() || version.size() > 64)
        return std::nullopt;
    QList<quint32> numbers;
    // split() keeps empty parts, so "1..2" yields an empty middle part and is refused.
    for (QStringView part : version.split(u'.')) {
        // Up to nine digits keeps every part inside quint32.
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        quint32 n = 0;
        for (QChar c : part) {
            // Compared with ASCII digits because QChar::isDigit() also accepts digits of other
            // scripts, which the sum below would turn into wrong numbers.
            if (c < u'0' || c > u'9')
                return std::nullopt;
            n = n * 10 + quint32(c.unicode() - u'0');
        }
        numbers.append(n);
    }
    return numbers;
}

int compareVersions(QStringView a, QStringView b)
{
    // An invalid version becomes an empty list and so compares like 0. For 1.4 and 1.4.1 the
    // missing third part counts as 0, and 0 against 1 gives -1.
    const QList<quint32> x = versionNumbers(a).value_or(QList<quint32>{});
    const QList<quint32> y = versionNumbers(b).value_or(QList<quint32>{});
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        const quint32 p = x.value(i, 0);
        const quint32 q = y.value(i, 0);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedFeedUrl(const QUrl &url)
{
    // Addresses with a user name or password in them are refused, even over https.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    if (!isAllowedFeedUrl(to))
        return false;
    // Moving from loopback http to https is fine; https to http is refused even when the target is
    // this machine.
    return !(from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"));
}

}
