/*
 * Starts the program at login through a desktop entry in an autostart folder. The entry is the
 * only state: registering writes it whole, unregistering deletes it, and status reads and parses
 * it afresh on each call, so changes made by other programs show up. The executable's path is
 * quoted for the Exec line on writing, and unquoteExecArgument reverses that quoting.
 */
#include "engine/login/XdgAutostartService.h"

#include "model/RegularFile.h"
#include "model/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

XdgAutostartService::XdgAutostartService(QString autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable))
{
}

QString XdgAutostartService::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String("/autostart");
}

QString XdgAutostartService::entryPath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(entryName);
}

// Strict on form: an unclosed group header, a line without a key or a second main group rejects
// the whole text, even when the bad line is in another group. A repeated key keeps its last value.
std::optional<QMap<QString, QString>> XdgAutostartService::parseEntry(const QByteArray &text)
{
    QMap<QString, QString> entry;
    bool sawMainGroup = false;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return std::nullopt;
            inMainGroup = line == "[Desktop Entry]";
            if (inMainGroup) {
                if (sawMainGroup)
                    return std::nullopt;
                sawMainGroup = true;
            }
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return std::nullopt;
        // Lines of other groups are checked for form but not kept, so an Exec in an action group
        // cannot stand in for the main one.
        if (!inMainGroup)
            continue;
        const QString key = QString::fromUtf8(line.left(eq).trimmed());
        entry.insert(key, QString::fromUtf8(line.mid(eq + 1).trimmed()));
    }
    if (!sawMainGroup || entry.value(QStringLiteral("Type")) != QLatin1String("Application")
        || entry.value(QStringLiteral("Exec")).isEmpty())
        return std::nullopt;
    return entry;
}

// Two layers of escaping are applied, because a reader undoes the string escapes before the
// quoting. A dollar sign gets two backslashes before it, a backslash becomes four, and a percent
// sign is doubled so that it does not start a field code.
QString XdgAutostartService::quoteExecArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1String("\\\\"); // the quoting backslash, string-escaped
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\\\"); // quoting, then the string escape
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

std::optional<QString> XdgAutostartService::unquoteExecArgument(const QString &value)
{
    // Undo the string escapes first, then the quoting.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            if (n == QLatin1Char('s')) c = QLatin1Char(' ');
            else if (n == QLatin1Char('n')) c = QLatin1Char('\n');
            else if (n == QLatin1Char('t')) c = QLatin1Char('\t');
            else if (n == QLatin1Char('r')) c = QLatin1Char('\r');
            else if (n == QLatin1Char('\\')) c = QLatin1Char('\\');
            else { unescaped += QLatin1Char('\\'); c = n; }
        }
        unescaped += c;
    }
    // The size check comes first because a lone quote both starts and ends with a quote.
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"')))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < unescaped.size() - 1; ++i) {
        QChar c = unescaped.at(i);
        if (c == QLatin1Char('\\')) {
            // The closing quote cannot serve as the escaped character, so a backslash right before
            // it is refused.
            if (i + 1 >= unescaped.size() - 1)
                return std::nullopt;
            c = unescaped.at(++i);
        } else if (c == QLatin1Char('"')) {
            return std::nullopt;
        } else if (c == QLatin1Char('%')) {
            // Only a doubled percent sign stands for itself; a single one would be a field code
            // such as %u, which is not plain text.
            if (i + 1 >= unescaped.size() - 1 || unescaped.at(i + 1) != QLatin1Char('%'))
                return std::nullopt;
            ++i;
        }
        out += c;
    }
    return out;
}

QByteArray XdgAutostartService::entryText() const
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Pondly\n"
                                  "Comment=Three short questions a day\n"
                                  "Icon=org.pondly.Pondly\n"
                                  "Exec=%1\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(quoteExecArgument(m_executable));
    return text.toUtf8();
}

LoginItemStatus XdgAutostartService::status() const
{
    // Only a regular file is an entry: a named pipe in its place would block the start.
    QFile file;
    if (!RegularFile::openForReading(file, entryPath()))
        return LoginItemStatus::NotRegistered;
    // Reads at most 1 MiB, so a huge file cannot fill memory; anything beyond that is not seen.
    const auto entry = parseEntry(file.read(1 << 20));
    if (!entry)
        return LoginItemStatus::NotRegistered;
    // An entry can be present and still switched off, by either of these keys.
    if (entry->value(QStringLiteral("Hidden")) == QLatin1String("true")
        || entry->value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return LoginItemStatus::NotRegistered;
    return LoginItemStatus::Enabled;
}

// Fails before touching the disk when the path is empty, relative or holds a line break. An
// existing entry is written anew, which also drops keys that had switched it off.
bool XdgAutostartService::registerItem()
{
    // A line break in the path cannot be carried by an Exec line.
    if (m_executable.isEmpty() || !QFileInfo(m_executable).isAbsolute()
        || m_executable.contains(QLatin1Char('\n')) || m_executable.contains(QLatin1Char('\r')))
        return false;
    if (!QDir().mkpath(m_folder))
        return false;
    return AtomicFile::write(entryPath(), entryText());
}

bool XdgAutostartService::unregisterItem()
{
    const QString path = entryPath();
    // The result of the removal is ignored: what counts is that no entry is left, so unregistering
    // twice succeeds both times.
    QFile::remove(path);
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so the link itself is checked too.
    return !info.exists() && !info.isSymLink();
}
