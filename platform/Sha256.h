#pragma once

#include <QByteArray>
#include <QString>

struct evp_md_ctx_st;

// SHA-256 of a stream of bytes, fed in pieces, with OpenSSL's implementation (which uses the
// processor's SHA instructions where there are any): an installer of any size is hashed in
// bounded memory at disk speed.
class Sha256
{
public:
    Sha256();
    ~Sha256();

    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(const char* data, qint64 size);
    // The lowercase hex digest of everything added; the hash is then used up.
    QByteArray hexResult();

    // The lowercase hex digest of the file's bytes, read in pieces; empty when the file cannot
    // be read to its end.
    static QByteArray hexOfFile(const QString& path);

private:
    evp_md_ctx_st* context;
};
