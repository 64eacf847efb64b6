#pragma once

#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

// The update feed: one small JSON document {"version": "1.4.0", "url": "https://…", "notes": "…"}.
// No widgets and no traffic, so the rules are reachable from unit tests.
namespace UpdateFeed {

struct Release
{
    QString version;
    QUrl url; // the release's page, https only; opened in the browser, never downloaded
    QString notes;
};

struct Parsed
{
    std::optional<Release> release;
    QString error; // why there is no release, for the update dialog
};

inline constexpr qint64 maxFeedBytes = 64 * 1024;
inline constexpr qsizetype maxNotesLength = 2000;

Parsed parse(QByteArrayView json);

// Dot-separated decimal numbers ("1.4.0"); missing trailing parts count as 0, so 1.4 == 1.4.0.
// Nothing for anything else ("1.4-beta", "v1", "", "1..2").
std::optional<QList<quint32>> versionNumbers(QStringView version);
// <0, 0, >0 like strcmp; both must be valid versions.
int compareVersions(QStringView a, QStringView b);

bool isLoopbackHost(const QString &host);
// https with a host; plain http only to this machine (127.0.0.0/8, ::1, localhost), for tests.
bool isAllowedFeedUrl(const QUrl &url);
// Following a redirect must never drop from https to http, nor leave the allowed addresses.
bool isAllowedRedirect(const QUrl &from, const QUrl &to);

}

Q_DECLARE_METATYPE(UpdateFeed::Release)
