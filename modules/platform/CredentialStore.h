#pragma once
// Secrets of the session (tokens, cached user) live in the operating system's
// credential store, under a service name and a key. Never in a plain file.
#include <QString>
#include <memory>

struct CredentialResult {
    enum Status { Found, Absent, Failure };
    Status status = Absent;
    QString value; // when Found
    QString error; // when Failure
    bool found() const { return status == Found; }
};

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    virtual CredentialResult get(const QString &service, const QString &key) = 0;
    virtual bool set(const QString &service, const QString &key, const QString &value,
                     QString *error = nullptr) = 0;
    // Removing an absent entry succeeds.
    virtual bool remove(const QString &service, const QString &key, QString *error = nullptr) = 0;

    // The process-wide store: the system's one unless another was installed.
    static CredentialStore &instance();
    static void setInstance(std::shared_ptr<CredentialStore> store);
};

// The system store (QtKeychain). Callable from any thread.
class KeychainCredentialStore : public CredentialStore
{
public:
    CredentialResult get(const QString &service, const QString &key) override;
    bool set(const QString &service, const QString &key, const QString &value,
             QString *error = nullptr) override;
    bool remove(const QString &service, const QString &key, QString *error = nullptr) override;
};

// In-memory store for tests; can be told to fail every call.
class MemoryCredentialStore : public CredentialStore
{
public:
    MemoryCredentialStore();
    ~MemoryCredentialStore() override;
    CredentialResult get(const QString &service, const QString &key) override;
    bool set(const QString &service, const QString &key, const QString &value,
             QString *error = nullptr) override;
    bool remove(const QString &service, const QString &key, QString *error = nullptr) override;
    void setFailing(bool failing);
    bool contains(const QString &service, const QString &key) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
