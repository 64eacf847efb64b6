#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

class QDBusMessage;

// What the automation hook and pondlyctl agree on: a session-bus signal
// org.pondly.DistributedNotification.Post(s name, v object, a{sv} userInfo), and the
// snapshot file the hook answers through.
namespace AutomationProtocol {

inline constexpr char debugNotificationName[] = "org.pondly.Pondly.debug";
inline constexpr char interfaceName[] = "org.pondly.DistributedNotification";
inline constexpr char memberName[] = "Post";
inline constexpr char commandKey[] = "cmd";
// Senders may use any path; this is the one pondlyctl uses.
inline constexpr char senderPath[] = "/org/pondly/Pondly";
inline constexpr char defaultSnapshotPath[] = "/tmp/pondly-debug-state.json";

// The longest command the hook runs, in UTF-16 code units: an answer the length of a book, far
// beyond any the panel sees. Its signal (at most three UTF-8 bytes a unit) stays well below the
// 32 MiB a bus client takes in one message; a longer one would cost the app its connection.
inline constexpr qsizetype maxCommandLength = 4 * 1024 * 1024;

// "status": whether every change is on disk. Its snapshot holds these two members alone.
inline constexpr char statusCommand[] = "status";
inline constexpr char saveStatusKey[] = "saveStatus";
inline constexpr char saveErrorKey[] = "saveError"; // the path and the reason while saves fail, else ""
inline constexpr char savedStatus[] = "saved";     // nothing waits to be written
inline constexpr char savingStatus[] = "saving";   // a write is under way, or about to start
inline constexpr char failingStatus[] = "failing"; // the last write failed; kept in memory, retried

// "grade": the model's verdict on the latest answer. Its snapshot holds gradeStatus, and the
// grade as the record keeps it when there is one, or gradeError when the last try failed.
inline constexpr char gradeCommand[] = "grade";
inline constexpr char gradeStatusKey[] = "gradeStatus";
inline constexpr char gradeKey[] = "grade";
inline constexpr char gradeErrorKey[] = "gradeError";
inline constexpr char gradedStatus[] = "graded";   // grade holds it
inline constexpr char gradingStatus[] = "grading"; // asked, or waiting its turn
inline constexpr char failedStatus[] = "failed";   // gradeError says why
inline constexpr char noGradeStatus[] = "none";    // no answer, grading off, or never asked

// The command a Post signal carries: userInfo["cmd"] when it holds a string, else object
// when it holds a string, else the empty text. Nothing when the arguments are not
// (s, v, a{sv}) or the name is not debugNotificationName.
std::optional<QString> commandFromArguments(const QVariantList &arguments);
// The same for a received message; also checks that it is the Post signal.
std::optional<QString> commandFromMessage(const QDBusMessage &message);

// The Post signal that carries command under userInfo["cmd"], as pondlyctl sends it.
QDBusMessage commandSignal(const QString &command);

}
