#include "common/UnicodeTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

QString decodeUnicodeText(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, size - 3);

    const qsizetype start = (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) ? 2 : 0;
    const qsizetype units = (size - start) / 2;
    QString text(units, Qt::Uninitialized);
    // Copy code units verbatim: no validation, so unpaired surrogates survive a round trip.
    qFromLittleEndian<char16_t>(data + start, units, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QByteArray encodeUnicodeText(const QString& text)
{
    const qsizetype lineFeeds = text.count(QLatin1Char('\n'));
    QByteArray out(2 + 2 * (text.size() + lineFeeds), Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    *dst++ = 0xFF;
    *dst++ = 0xFE;
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* end = src + text.size();
    while (src != end) {
        // Copy the run up to the next LF in one piece, then write CR LF for it.
        const char16_t* lf = src;
        while (lf != end && *lf != u'\n')
            ++lf;
        qToLittleEndian<char16_t>(src, lf - src, dst);
        dst += 2 * (lf - src);
        if (lf == end)
            break;
        *dst++ = '\r';
        *dst++ = 0;
        *dst++ = '\n';
        *dst++ = 0;
        src = lf + 1;
    }
    return out;
}

FileResult readWholeFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::failure(errno);
    FdCloser closer(fd);

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return FileResult::failure(errno);
    if (S_ISDIR(st.st_mode))
        return FileResult::failure(EISDIR);
    if (st.st_size > 0)
        bytes.reserve(static_cast<qsizetype>(st.st_size));

    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return FileResult::failure(errno);
        }
        bytes.append(buffer, n);
    }
    return {};
}

FileResult replaceFileSafely(const QString& path, const QByteArray& bytes)
{
    return replaceFileSafelyPiecewise(
        path, [&bytes](const BytePieceWriter& write) { write(bytes.constData(), bytes.size()); });
}

FileResult replaceFileSafelyPiecewise(const QString& path,
                                      const std::function<void(const BytePieceWriter&)>& produce)
{
    const QByteArray target = nativePath(path);
    const QByteArray temp = target + ".new~";

    // Keep the permissions of the file being replaced; a new file gets the usual default.
    mode_t mode = 0666;
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
        // A file the user made read-only stays unwritten, as an in-place write would.
        if (::access(target.constData(), W_OK) != 0)
            return FileResult::failure(errno);
    }

    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return FileResult::failure(errno);
    FdCloser closer(fd);

    const auto fail = [&](int error) {
        ::close(closer.release());
        ::unlink(temp.constData());
        return FileResult::failure(error);
    };

    int writeError = 0;
    const BytePieceWriter write = [fd, &writeError](const char* data, qsizetype left) {
        while (writeError == 0 && left > 0) {
            const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
            if (n < 0) {
                if (errno != EINTR)
                    writeError = errno;
                continue;
            }
            data += n;
            left -= n;
        }
        return writeError == 0;
    };
    produce(write);
    if (writeError != 0)
        return fail(writeError);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(closer.release()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return FileResult::failure(error);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return FileResult::failure(error);
    }
    return {};
}
