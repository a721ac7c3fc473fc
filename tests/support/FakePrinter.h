#pragma once

#include "printing/EscPos.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// An address on 127.0.0.1.
inline sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    return address;
}

// A socket listening on a free port of 127.0.0.1; `port` gets the port.
inline int LoopbackListener(int backlog, int &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        ::listen(listener, backlog) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    return listener;
}

// A network receipt printer on 127.0.0.1: accepts connections on a port of
// its own and keeps what each one sent, read to its end, on its own thread
// (the program's sending blocks the test's thread).
class FakePrinter
{
public:
    FakePrinter()
    {
        m_listener = LoopbackListener(8, m_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakePrinter()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    FakePrinter(const FakePrinter &) = delete;
    FakePrinter &operator=(const FakePrinter &) = delete;

    int port() const { return m_port; }

    // What the connections sent, one entry per connection, once the
    // expected number have ended (or after `timeoutMs`).
    QList<QByteArray> jobs(int expected, int timeoutMs = 5000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            {
                const std::lock_guard lock(m_mutex);
                if (m_jobs.size() >= expected)
                    return m_jobs;
            }
            ::usleep(10000);
        }
        const std::lock_guard lock(m_mutex);
        return m_jobs;
    }

    // A port on 127.0.0.1 where nothing listens: connecting is refused.
    static int closedPort()
    {
        int port = 0;
        ::close(LoopbackListener(1, port));
        return port;
    }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            QByteArray job;
            char buffer[4096];
            for (;;) {
                pollfd c{connection, POLLIN, 0};
                if (::poll(&c, 1, 5000) <= 0)
                    break;
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                job.append(buffer, n);
            }
            ::close(connection);
            const std::lock_guard lock(m_mutex);
            m_jobs.append(job);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QList<QByteArray> m_jobs;
    std::thread m_thread;
};

// A port on 127.0.0.1 that never answers, as a printer that hangs or an
// address where nothing is: its listening queue is full, so the next
// connection attempt waits without an answer.
class UnansweredPort
{
public:
    UnansweredPort()
    {
        m_listener = LoopbackListener(0, m_port);
        const sockaddr_in address = LoopbackAddress(m_port);
        for (int i = 0; i < 4; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address);
            m_held.append(s);
        }
        ::usleep(100000);
    }
    ~UnansweredPort()
    {
        for (const int s : m_held)
            ::close(s);
        ::close(m_listener);
    }
    UnansweredPort(const UnansweredPort &) = delete;
    UnansweredPort &operator=(const UnansweredPort &) = delete;

    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    QList<int> m_held;
};

// A print job read back as a receipt printer would print it: the commands
// taken out and counted, the text decoded from GB18030 and split into the
// printed lines (ESC d n gives n empty lines), one list of lines per cut.
struct PrintedJob {
    int initialised = 0; // ESC @
    int chineseMode = 0; // FS &
    int drawerKicks = 0; // ESC p
    QList<int> cuts;     // GS V m: m of each cut
    QList<QStringList> receipts;
    QString unknown; // the first command the reader does not know
    bool kickBeforeText = false;

    static PrintedJob read(const QByteArray &job)
    {
        PrintedJob out;
        QByteArray text;
        auto endReceipt = [&] {
            QStringDecoder decode("GB18030");
            QStringList lines = QString(decode(text)).split(QLatin1Char('\n'));
            if (lines.last().isEmpty())
                lines.removeLast();
            out.receipts.append(lines);
            text.clear();
        };
        bool anyText = false;
        for (qsizetype i = 0; i < job.size(); ++i) {
            const auto at = [&](qsizetype k) { return k < job.size() ? char(job[k]) : char(0); };
            const char c = job[i];
            if (c == 0x1B && at(i + 1) == '@') {
                ++out.initialised;
                i += 1;
            } else if (c == 0x1C && at(i + 1) == '&') {
                ++out.chineseMode;
                i += 1;
            } else if (c == 0x1B && (at(i + 1) == 'E')) {
                i += 2;
            } else if (c == 0x1D && at(i + 1) == '!') {
                i += 2;
            } else if (c == 0x1B && at(i + 1) == 'd') {
                text.append(QByteArray(quint8(at(i + 2)), '\n'));
                anyText = true;
                i += 2;
            } else if (c == 0x1B && at(i + 1) == 'p') {
                ++out.drawerKicks;
                out.kickBeforeText = !anyText;
                i += 4;
            } else if (c == 0x1D && at(i + 1) == 'V') {
                out.cuts.append(quint8(at(i + 2)));
                i += 3;
                endReceipt();
            } else if (c == 0x1B || c == 0x1C || c == 0x1D) {
                if (out.unknown.isEmpty())
                    out.unknown = QString::fromLatin1(job.mid(i, 3).toHex(' '));
            } else {
                text.append(c);
                anyText = true;
            }
        }
        if (!text.isEmpty())
            endReceipt();
        return out;
    }
};

// The printed lines a receipt page should give: each line fitted to the
// paper, with the blank lines of the layout's gaps (a line every 30 units,
// 60 for the double-height title); the tear-off mark only without a cut.
inline QStringList ExpectedPrintedLines(const ReceiptPage &page, bool cut)
{
    const int columns = EscPos::Columns(page.paperWidthMm);
    QStringList out;
    int at = 0;
    for (const ReceiptLine &line : page.lines) {
        if (line.endMark && cut)
            continue;
        for (int gap = (line.y - at + 15) / 30; gap > 0; --gap)
            out << QString();
        const QStringList fitted = EscPos::FitLine(line.text, columns);
        out << fitted;
        at = std::max(at, line.y + int(fitted.size()) * (line.pointSize >= 12 ? 60 : 30));
    }
    return out;
}
