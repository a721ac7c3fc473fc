/*
 * Sends a finished print job to the receipt printer, either over TCP or to a local character
 * device, and returns a message on failure or nothing on success. SendToPrinter picks the route
 * from the settings' target and starts one deadline that every later wait draws on. Both routes
 * loop until every byte is written. The system-printer target is refused here with a message.
 */
#include "printing/PrinterPort.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<QString> sendOverNetwork(const ReceiptPrinterSettings &printer, const QByteArray &job,
                                       QDeadlineTimer deadline)
{
    // Used only in the error messages, as host:port.
    const QString where = QStringLiteral("%1:%2").arg(printer.host).arg(printer.port);
    QTcpSocket socket;
    socket.connectToHost(printer.host, quint16(printer.port));
    // The connect uses up part of the shared deadline, so a slow connect leaves less time for the
    // writes below.
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return QStringLiteral("无法连接到 %1（%2）").arg(where, socket.errorString());
    qint64 written = 0;
    // QTcpSocket::write only queues the bytes; a negative count is the only failure reported at
    // this point.
    while (written < job.size()) {
        const qint64 n = socket.write(job.constData() + written, job.size() - written);
        if (n < 0)
            return QStringLiteral("发送到 %1 失败（%2）").arg(where, socket.errorString());
        written += n;
    }
    // Blocks until the queued bytes have actually gone out, or the deadline runs out.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return QStringLiteral("发送到 %1 超时（%2）").arg(where, socket.errorString());
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(int(std::max<qint64>(deadline.remainingTime(), 0)));
    return std::nullopt;
}

// Any speed not listed falls back to 9600; for example, a setting of 14400 opens the port at
// B9600.
speed_t speedOf(int baud)
{
    switch (baud) {
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B9600;
    }
}

// A serial port passes the bytes as they are, 8 data bits, no parity, one
// stop bit, at the printer's speed.
bool setUpSerial(int fd, int baud)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    // Raw mode keeps the terminal layer from translating bytes such as LF, which would corrupt the
    // binary ESC/POS commands.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // No hardware flow control, so the write does not wait on a CTS line that the printer may
    // never raise.
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    cfsetispeed(&tio, speedOf(baud));
    cfsetospeed(&tio, speedOf(baud));
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Closes the device on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::optional<QString> sendToDevice(const ReceiptPrinterSettings &printer, const QByteArray &job,
                                    QDeadlineTimer deadline)
{
    const QString device = printer.device;
    // Never created: a missing device is a printer that is not there.
    const Descriptor fd(
        ::open(device.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return QStringLiteral("无法打开端口 %1（%2）").arg(device, systemError(errno));
    // Only a device: a file or a pipe typed by mistake is never written to.
    struct stat status {
    };
    if (fstat(fd.get(), &status) != 0 || !S_ISCHR(status.st_mode))
        return QStringLiteral("%1 不是打印机端口").arg(device);
    // Only a terminal device gets line settings; any other character device receives the bytes as
    // they are.
    const bool serial = isatty(fd.get());
    if (serial && !setUpSerial(fd.get(), printer.baud))
        return QStringLiteral("无法设置端口 %1（%2）").arg(device, systemError(errno));
    qsizetype written = 0;
    while (written < job.size()) {
        const ssize_t n =
            ::write(fd.get(), job.constData() + written, size_t(job.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        // EINTR, EAGAIN and a zero-byte write all fall through to the poll wait instead of
        // failing.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return QStringLiteral("写入端口 %1 失败（%2）").arg(device, systemError(errno));
        // The printer takes no more for now (paper out, buffer full): wait
        // for it within the time left.
        pollfd p{fd.get(), POLLOUT, 0};
        const int wait = int(deadline.remainingTime());
        if (wait <= 0 || ::poll(&p, 1, wait) <= 0 || (p.revents & (POLLERR | POLLHUP))) {
            // Discards the bytes still queued in the port, so the rest of an abandoned job does
            // not print later.
            if (serial)
                tcflush(fd.get(), TCOFLUSH);
            return QStringLiteral("写入端口 %1 超时").arg(device);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> SendToPrinter(const ReceiptPrinterSettings &printer, const QByteArray &job,
                                     int timeoutMs)
{
    // A single deadline covers connecting, writing and closing together.
    const QDeadlineTimer deadline(timeoutMs);
    switch (printer.target) {
    case ReceiptTarget::Network:
        return sendOverNetwork(printer, job, deadline);
    case ReceiptTarget::LocalPort:
        return sendToDevice(printer, job, deadline);
    case ReceiptTarget::System:
        break;
    }
    return QStringLiteral("小票打印机设置为系统打印机");
}
