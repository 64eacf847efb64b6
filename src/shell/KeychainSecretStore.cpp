/*
 * Turns each read, write and removal of a secret into a QtKeychain job of its own. A call sets the
 * job up, starts it and returns; the outcome reaches done when the job finishes. The store is the
 * job's parent and the connection's context, so done is not called once the store is destroyed.
 */
#include "KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

KeychainSecretStore::KeychainSecretStore(const QString &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

// A name with no entry gives false with an empty error, which lets the caller tell "nothing
// stored" from a store that failed.
void KeychainSecretStore::read(const QString &name, std::function<void(bool, const QString &, const QString &)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    // Never a plain file beside the settings when the desktop has no secret store.
    job->setInsecureFallback(false);
    job->setKey(name);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job *j) {
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(j);
        if (read->error() == QKeychain::EntryNotFound)
            done(false, {}, {});
        else if (read->error() != QKeychain::NoError)
            done(false, {}, read->errorString().isEmpty() ? QStringLiteral("the secret store failed") : read->errorString());
        else
            done(true, read->textData(), {});
    });
    job->start();
}

// An empty string passed to done means success, so a failure that comes without a text is given
// one.
void KeychainSecretStore::write(const QString &name, const QString &secret, std::function<void(const QString &)> done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setInsecureFallback(false);
    job->setKey(name);
    job->setTextData(secret);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job *j) {
        done(j->error() == QKeychain::NoError ? QString()
                                              : (j->errorString().isEmpty() ? QStringLiteral("the secret store failed") : j->errorString()));
    });
    job->start();
}

void KeychainSecretStore::remove(const QString &name, std::function<void(const QString &)> done)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setInsecureFallback(false);
    job->setKey(name);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job *j) {
        // An entry that was never there counts as removed: the state the caller asked for holds,
        // and removing twice is no error.
        const bool gone = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        done(gone ? QString() : (j->errorString().isEmpty() ? QStringLiteral("the secret store failed") : j->errorString()));
    });
    job->start();
}
