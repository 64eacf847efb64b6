// The automation hook's command: from the arguments of a Post signal as plain Qt values,
// and (every other input) as the same signal really sent over a D-Bus connection, so the
// marshalled a{sv} and nested variants arrive as the hook sees them. Both ways must give
// the same command, and the command table must read it as written.

#include "AutomationInput.h"
#include "shell/automation/AutomationCommand.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Stands at the server end of the connection and keeps only the latest message. The slot is named
// by string in SLOT(), so the class needs moc and the .moc include at the end.
class Receiver : public QObject
{
    Q_OBJECT
public:
    std::optional<QDBusMessage> received;
public Q_SLOTS:
    void take(const QDBusMessage &message) { received = message; }
};

// Both ends of the connection live in this one process and thread, so nothing arrives unless the
// waiting code pumps events itself.
struct Peer
{
    QDBusServer *server = nullptr;
    Receiver receiver;
    bool serverSideReady = false;
    int generation = 0;
    QString clientName;

    // Each call takes a fresh name, since Qt keeps connections by name and would hand back the old
    // one. The flag is cleared before connecting, then events run until newConnection has set it
    // or five seconds have passed.
    void connect()
    {
        if (!clientName.isEmpty())
            QDBusConnection::disconnectFromPeer(clientName);
        serverSideReady = false;
        clientName = QStringLiteral("fuzz-client-%1").arg(++generation);
        QDBusConnection::connectToPeer(server->address(), clientName);
        const QDeadlineTimer deadline(5000);
        while (!serverSideReady && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    QDBusConnection client() const { return QDBusConnection(clientName); }
};

// Created once at start-up and kept for the whole process, so inputs share one connection until it
// drops.
Peer *peer = nullptr;

// Checks each outcome against the raw text. "answer:" is 7 characters, so "answer:  " must give
// two spaces untrimmed, while "state\n" must come out as None.
void check(const QString &command)
{
    const AutomationCommand parsed = AutomationCommand::parse(command);
    switch (parsed.kind) {
    case AutomationCommand::Kind::State:
        FUZZ_CHECK(command == QLatin1String("state"));
        break;
    case AutomationCommand::Kind::Skip:
        FUZZ_CHECK(command == QLatin1String("skip"));
        break;
    case AutomationCommand::Kind::Answer:
        FUZZ_CHECK(command.startsWith(QLatin1String("answer:")));
        FUZZ_CHECK(parsed.answer == command.mid(7));
        FUZZ_CHECK(command.size() <= AutomationCommand::maxLength);
        break;
    case AutomationCommand::Kind::None:
        FUZZ_CHECK(command.size() > AutomationCommand::maxLength
                   || (command != QLatin1String("state") && command != QLatin1String("skip")
                       && !command.startsWith(QLatin1String("answer:"))));
        break;
    }
}

// Empty when sending fails, the connection closes or two seconds pass; the caller then skips the
// comparison.
std::optional<QDBusMessage> roundTrip(const QVariantList &arguments)
{
    if (!peer->client().isConnected())
        peer->connect();
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/pondly/Pondly"), QString::fromLatin1(AutomationProtocol::interfaceName),
        QString::fromLatin1(AutomationProtocol::memberName));
    signal.setArguments(arguments);
    // A message left from an earlier input would end the wait at once and be compared with the
    // wrong arguments.
    peer->receiver.received.reset();
    if (!peer->client().send(signal))
        return std::nullopt;
    const QDeadlineTimer deadline(2000);
    while (!peer->receiver.received && !deadline.hasExpired() && peer->client().isConnected())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return peer->receiver.received;
}

// FUZZ_CHECK prints with fprintf, so failed properties still show.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    // QCoreApplication keeps references to argc and argv, so both must outlive this function.
    static int argc = 1;
    static char *args[] = {(*argv)[0], nullptr};
    new QCoreApplication(argc, args);
    // Refused shapes make Qt complain on every input.
    qInstallMessageHandler(quiet);

    peer = new Peer;
    peer->server = new QDBusServer(QStringLiteral("unix:tmpdir=/tmp"));
    peer->server->setAnonymousAuthenticationAllowed(true);
    QObject::connect(peer->server, &QDBusServer::newConnection, [](const QDBusConnection &connection) {
        // The copy is needed because connect() is not const; it refers to the same connection.
        // Empty service and path match any sender and object. Subscribing comes before the flag,
        // so a finished wait means signals can be received.
        QDBusConnection(connection).connect(QString(), QString(),
                                            QString::fromLatin1(AutomationProtocol::interfaceName),
                                            QString::fromLatin1(AutomationProtocol::memberName),
                                            &peer->receiver, SLOT(take(QDBusMessage)));
        peer->serverSideReady = true;
    });
    peer->connect();
    if (!peer->serverSideReady) {
        std::fprintf(stderr, "fuzz_automation: no peer-to-peer D-Bus connection\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzReader in(fuzzBytes(data, size));
    // Bytes 01 01 02 00 00 mean: over the bus, one argument, a Command tag, word 0 and an empty
    // chunk, which gives "state".
    const bool overTheBus = in.byte() & 1;
    AutomationInput::Reader reader{in, overTheBus};
    QVariantList arguments;
    for (int n = in.byte() % 5; n > 0; --n)
        arguments.append(reader.value(0));

    const std::optional<QString> direct = AutomationProtocol::commandFromArguments(arguments);
    if (direct)
        check(*direct);

    if (!overTheBus)
        return 0;
    const std::optional<QDBusMessage> message = roundTrip(arguments);
    if (!message)
        return 0;
    // Optionals are compared below, so a refusal on one path must be a refusal on the other too.
    const std::optional<QString> received = AutomationProtocol::commandFromMessage(*message);
    if (received)
        check(*received);
    // A value marshalled by hand has no plain form to compare with.
    if (!reader.hasMarshalled)
        FUZZ_CHECK(received == direct);
    return 0;
}

#include "fuzz_automation.moc"
