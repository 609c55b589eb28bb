/*
 * Provides the two kinds of Stream the loopback server reads and writes through: plain sockets,
 * and TLS sessions made from one shared server context. Neither kind closes its file descriptor;
 * the connection thread does that after the stream is gone. TlsContext loads a certificate and
 * key, such as those from makeTestCertificate, and its accept completes the handshake before any
 * request is read.
 */
#include "support/http/Stream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

class PlainStream final : public Stream {
public:
    explicit PlainStream(int fd) : Stream(fd) {}
    ssize_t receive(char* buffer, std::size_t size) override { return ::recv(fd_, buffer, size, 0); }
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
    ssize_t send(const char* bytes, std::size_t size) override { return ::send(fd_, bytes, size, MSG_NOSIGNAL); }
};

class TlsStream final : public Stream {
public:
    TlsStream(int fd, SSL* ssl) : Stream(fd), ssl_(ssl) {}
    ~TlsStream() override {
        // Sends the TLS close notice while the socket is still open, then frees the session.
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
    ssize_t receive(char* buffer, std::size_t size) override { return SSL_read(ssl_, buffer, static_cast<int>(size)); }
    ssize_t send(const char* bytes, std::size_t size) override { return SSL_write(ssl_, bytes, static_cast<int>(size)); }
    bool hasPending() const override { return SSL_pending(ssl_) > 0; }

private:
    SSL* ssl_;
};

}  // namespace

TlsIdentity makeTestCertificate(const std::string& directory) {
    TlsIdentity identity{directory + "/cert.pem", directory + "/key.pem"};
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout '" + identity.keyFile + "' -out '" + identity.certificateFile +
        "' 2>/dev/null";
    // Single quotes around the paths keep a directory with blanks as one argument; any nonzero
    // exit from the tool throws.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a test certificate");
    return identity;
}

TlsContext::TlsContext(const TlsIdentity& identity) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate_file(context, identity.certificateFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, identity.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("loopback server: unusable certificate");
    }
    context_ = context;
}

TlsContext::~TlsContext() { SSL_CTX_free(static_cast<SSL_CTX*>(context_)); }

std::unique_ptr<Stream> TlsContext::accept(int fd) const {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    if (!ssl) return nullptr;
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        // Clearing the error queue keeps this failure from showing up in a later OpenSSL call on
        // the same thread.
        ERR_clear_error();
        return nullptr;
    }
    return std::make_unique<TlsStream>(fd, ssl);
}

std::unique_ptr<Stream> plainStream(int fd) { return std::make_unique<PlainStream>(fd); }

}  // namespace testsupport
