/*
 * Provides the platform's FTP client through libcurl's easy interface. curlFtpClient initialises
 * libcurl once per process; connect checks the host, creates a handle and logs in with a transfer
 * that has no body. The session keeps that handle and a current folder as percent-encoded parts;
 * each command rebuilds the URL from base and folder, resets the handle, applies login, timeouts,
 * the FTP-only protocol rule and the transfer mode again, then runs with callbacks that fill a
 * memory buffer, write a save file or read a local file. A listing takes two transfers: one for
 * names, one long listing to leave folders out.
 */
#include <curl/curl.h>

#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <functional>
#include <mutex>

#include "platform/system_services.h"
#include "platform/wildcard.h"

namespace tcpsrv::platform {
namespace {

// A folder listing larger than this is refused rather than held in memory.
constexpr qsizetype kMaxListingBytes = 16 * 1024 * 1024;

// Remote names travel in UTF-8 (RFC 2640).
QByteArray encodedSegment(const QString& name) { return QUrl::toPercentEncoding(name); }

// Host names and IP addresses only: nothing that could change what the URL names.
bool isPlainHost(const QString& host) {
    // An empty host is refused.
    if (host.isEmpty()) return false;
    for (const QChar c : host) {
        // ASCII letters and digits, dot, dash, underscore and colon (for IPv6) pass; characters
        // such as "/", "@" or "?" are refused.
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                        c == QLatin1Char('_') || c == QLatin1Char(':');
        if (!ok) return false;
    }
    return true;
}

// libcurl write callback: returning less than the bytes offered makes libcurl end the transfer
// with an error, here once the listing would pass 16 MiB.
size_t appendToBuffer(char* data, size_t size, size_t count, void* user) {
    auto* buffer = static_cast<QByteArray*>(user);
    const size_t bytes = size * count;
    if (buffer->size() + qsizetype(bytes) > kMaxListingBytes) return 0;
    buffer->append(data, qsizetype(bytes));
    return bytes;
}

// A short write returns 0 and so stops the download.
size_t writeToFile(char* data, size_t size, size_t count, void* user) {
    auto* file = static_cast<QSaveFile*>(user);
    const qint64 bytes = qint64(size * count);
    return file->write(data, bytes) == bytes ? size_t(bytes) : 0;
}

// A read error aborts the upload; 0 at end of file tells libcurl the upload is complete.
size_t readFromFile(char* data, size_t size, size_t count, void* user) {
    auto* file = static_cast<QFile*>(user);
    const qint64 got = file->read(data, qint64(size * count));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

class CurlFtpSession final : public FtpSession {
public:
    CurlFtpSession(CURL* curl, FtpLogin login) : curl_(curl), login_(std::move(login)) {
        QString host = login_.host;
        if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
        base_ = "ftp://" + host.toUtf8() + ':' + QByteArray::number(login_.port);
    }
    // The session owns the handle and frees it here.
    ~CurlFtpSession() override { curl_easy_cleanup(curl_); }

    // Connects and logs in without transferring anything.
    bool logIn(QString* error) {
        // NOBODY means just connecting and logging in, with no listing or file.
        return perform(folderUrl(), error, [](CURL* c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
    }

    // A leading slash starts again from the server root; otherwise parts are added to the current
    // folder, so /pub plus "in/new" gives /pub/in/new. The new folder is checked with a transfer
    // that has no body, and the old one is restored if that fails.
    bool changeFolder(const QString& folder, QString* error) override {
        const Folder before = folder_;
        QString rest = folder;
        if (rest.startsWith(QLatin1Char('/'))) folder_ = Folder{true, {}};
        // Empty segments are skipped, so "a//b" means "a/b".
        for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            folder_.parts << encodedSegment(part);
        if (perform(folderUrl(), error, [](CURL* c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); })) return true;
        folder_ = before;
        return false;
    }

    bool list(const QString& pattern, QStringList* names, QString* error) override {
        QByteArray nameList;
        QByteArray longList;
        if (!perform(folderUrl(), error, [&](CURL* c) {
                // Names only, with no sizes or types.
                curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
                curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendToBuffer);
                curl_easy_setopt(c, CURLOPT_WRITEDATA, &nameList);
            }))
            return false;
        // The long listing tells folders from files (a "d" type or a "<DIR>" column).
        if (!perform(folderUrl(), error, [&](CURL* c) {
                curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendToBuffer);
                curl_easy_setopt(c, CURLOPT_WRITEDATA, &longList);
            }))
            return false;
        const QStringList longLines = QString::fromUtf8(longList).split(QLatin1Char('\n'));
        // A long-listing line ending in a space and the name counts as a folder when it starts
        // with "d" or holds a "<DIR>" column.
        auto isFolder = [&](const QString& name) {
            for (QString line : longLines) {
                line = line.trimmed();
                if (!line.endsWith(QLatin1Char(' ') + name)) continue;
                if (line.startsWith(QLatin1Char('d')) || line.contains(QLatin1String("<DIR>"))) return true;
            }
            return false;
        };
        names->clear();
        // Lines split on newlines and lose a trailing carriage return; the last path segment is
        // matched and checked for "." and "..", but the whole line is returned.
        for (QString name : QString::fromUtf8(nameList).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (name.endsWith(QLatin1Char('\r'))) name.chop(1);
            const QString fileName = name.section(QLatin1Char('/'), -1);
            if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) continue;
            if (!matchesWildcard(fileName, pattern) || isFolder(fileName)) continue;
            *names << name;
        }
        return true;
    }

    bool get(const QString& name, const QString& localPath, QString* error) override {
        // QSaveFile writes aside and replaces `localPath` only on commit, so a failed download
        // leaves an existing file as it was.
        QSaveFile file(localPath);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("%1: %2").arg(localPath, file.errorString());
            return false;
        }
        if (!perform(fileUrl(name), error, [&](CURL* c) {
                curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
                curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);
            })) {
            // The local file's own error, such as a full disk, is added to libcurl's.
            if (file.error() != QFileDevice::NoError) *error += QStringLiteral(" (%1: %2)").arg(localPath, file.errorString());
            return false;  // the unfinished copy is discarded with `file`
        }
        if (!file.commit()) {
            *error = QStringLiteral("%1: %2").arg(localPath, file.errorString());
            return false;
        }
        return true;
    }

    bool put(const QString& localPath, const QString& name, QString* error) override {
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(localPath, file.errorString());
            return false;
        }
        // The file is streamed by readFromFile, and its size is given to libcurl in advance.
        return perform(fileUrl(name), error, [&](CURL* c) {
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, readFromFile);
            curl_easy_setopt(c, CURLOPT_READDATA, &file);
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
        });
    }

private:
    struct Folder {
        bool absolute = false;
        QList<QByteArray> parts;  // percent-encoded
    };

    QByteArray folderUrl() const {
        // "ftp://host/%2Fpub/in/": the first folder "/pub" starts at the server's root.
        QByteArray url = base_ + '/';
        if (folder_.absolute) url += "%2F";
        for (qsizetype i = 0; i < folder_.parts.size(); ++i) url += (i ? "/" : "") + folder_.parts[i];
        if (folder_.absolute || !folder_.parts.isEmpty()) url += '/';
        return url;
    }
    // The name is percent-encoded as one segment, so a "/" in it is encoded too.
    QByteArray fileUrl(const QString& name) const { return folderUrl() + encodedSegment(name); }

    // One command on the session's connection (kept between commands by libcurl).
    bool perform(const QByteArray& url, QString* error, const std::function<void(CURL*)>& setup) {
        // The reset clears options left by the last command, such as UPLOAD or NOBODY, but keeps
        // the connection, which is why every option is set again.
        curl_easy_reset(curl_);
        char message[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, message);
        curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
        // Only FTP may be used; newer libcurl takes the protocol as a string, older ones as a bit
        // mask.
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
#else
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS, long(CURLPROTO_FTP));
#endif
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_PATH_AS_IS, 1L);  // ".." is the server's to resolve
        // No proxy is used for any host.
        curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
        const QByteArray user = login_.user.toUtf8();
        const QByteArray password = login_.password.toUtf8();
        // With no user name no credentials are set, and libcurl logs in anonymously.
        if (!login_.user.isEmpty()) {
            curl_easy_setopt(curl_, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(curl_, CURLOPT_PASSWORD, password.constData());
        }
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, long(login_.connectTimeoutSeconds));
        curl_easy_setopt(curl_, CURLOPT_FTP_RESPONSE_TIMEOUT, long(login_.transferTimeoutSeconds));
        // A transfer slower than 1 byte a second for the transfer timeout is aborted.
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, long(login_.transferTimeoutSeconds));
        // Active mode; "-" lets libcurl pick the local address.
        if (!login_.passive) curl_easy_setopt(curl_, CURLOPT_FTPPORT, "-");
        setup(curl_);
        const CURLcode code = curl_easy_perform(curl_);
        if (code == CURLE_OK) return true;
        *error = login_.describe() + QStringLiteral(": ") + QString::fromUtf8(curl_easy_strerror(code));
        // libcurl's detailed message, when it wrote one, follows its error code text.
        if (message[0]) *error += QStringLiteral(" (") + QString::fromUtf8(message).trimmed() + QLatin1Char(')');
        return false;
    }

    CURL* curl_;
    FtpLogin login_;
    QByteArray base_;
    Folder folder_;
};

class CurlFtpClient final : public FtpClient {
public:
    Connect connect(const FtpLogin& login, std::unique_ptr<FtpSession>* session, QString* error) override {
        CURL* curl = curl_easy_init();
        // Without a handle nothing is attempted.
        if (!curl) {
            *error = QStringLiteral("the FTP client cannot start");
            return Connect::CannotOpen;
        }
        auto opened = std::make_unique<CurlFtpSession>(curl, login);
        // The host is checked after the session exists, so the session's destructor frees the
        // handle when the host is refused.
        if (!isPlainHost(login.host)) {
            *error = login.describe() + QStringLiteral(": not a host name");
            return Connect::CannotLogIn;
        }
        if (!opened->logIn(error)) return Connect::CannotLogIn;
        *session = std::move(opened);
        return Connect::Connected;
    }
};

}  // namespace

// curl_global_init runs once per process, even with several threads calling; each call returns a
// new client.
std::shared_ptr<FtpClient> curlFtpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::make_shared<CurlFtpClient>();
}

}  // namespace tcpsrv::platform
