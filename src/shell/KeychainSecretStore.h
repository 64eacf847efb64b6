#pragma once

#include "engine/grader/HttpTransport.h"

#include <QObject>
#include <QString>

// The desktop's secret store through the Secret Service (QtKeychain): every secret under one
// service name, each answer on the GUI thread once the store replied.
class KeychainSecretStore : public QObject, public SecretStore
{
    Q_OBJECT

public:
    explicit KeychainSecretStore(const QString &service = QStringLiteral("org.pondly.Pondly"), QObject *parent = nullptr);

    void read(const QString &name, std::function<void(bool, const QString &, const QString &)> done) override;
    void write(const QString &name, const QString &secret, std::function<void(const QString &)> done) override;
    void remove(const QString &name, std::function<void(const QString &)> done) override;

private:
    QString m_service;
};
