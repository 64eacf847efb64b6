#pragma once

#include "engine/Environment.h"

#include <QMap>
#include <QString>
#include <optional>

// Start at login through an XDG autostart entry: enabled exactly when the entry exists,
// parses, and is neither Hidden nor switched off for GNOME.
class XdgAutostartService final : public LoginItemService
{
public:
    static constexpr const char *entryName = "org.pondly.Pondly.desktop";

    XdgAutostartService(QString autostartFolder, QString executable);

    // $XDG_CONFIG_HOME/autostart, ~/.config/autostart by default.
    static QString defaultFolder();

    LoginItemStatus status() const override;
    bool registerItem() override;
    bool unregisterItem() override;

    QString entryPath() const;

    // The [Desktop Entry] group of an entry, or nothing when the text is no valid entry.
    static std::optional<QMap<QString, QString>> parseEntry(const QByteArray &text);
    // One argument of Exec, quoted as desktop entries require (string escapes applied too).
    static QString quoteExecArgument(const QString &argument);
    // The reverse, for a single quoted argument; nothing when it is not one.
    static std::optional<QString> unquoteExecArgument(const QString &value);
    QByteArray entryText() const;

private:
    QString m_folder;
    QString m_executable;
};
