#pragma once
// A connection of the loopback server: plain TCP or TLS over it.
#include <sys/types.h>

#include <memory>
#include <string>

namespace testsupport {

class Stream {
public:
    virtual ~Stream() = default;
    // As recv/send: bytes moved, 0 or less when the peer is gone.
    virtual ssize_t receive(char* buffer, std::size_t size) = 0;
    virtual ssize_t send(const char* bytes, std::size_t size) = 0;
    // Bytes already read from the socket and waiting (TLS), so no poll is needed.
    virtual bool hasPending() const { return false; }
    int fd() const { return fd_; }

protected:
    explicit Stream(int fd) : fd_(fd) {}
    int fd_;
};

// A certificate and its key, PEM files, for a TLS server.
struct TlsIdentity {
    std::string certificateFile;
    std::string keyFile;
};

// A self-signed certificate for 127.0.0.1 made by the openssl tool in `directory`.
TlsIdentity makeTestCertificate(const std::string& directory);

class TlsContext {
public:
    explicit TlsContext(const TlsIdentity& identity);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // Completes the server side of the handshake; nullptr when it fails.
    std::unique_ptr<Stream> accept(int fd) const;

private:
    void* context_;
};

std::unique_ptr<Stream> plainStream(int fd);

}  // namespace testsupport
