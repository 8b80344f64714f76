// SPDX-License-Identifier: MIT
#ifndef SER2NETPROCESS_H
#define SER2NETPROCESS_H

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

// Debian's ser2net serving one device on a loopback port of its own, with a
// configuration in a folder of its own: "raw" passes the bytes as they are,
// "rfc2217" is telnet with the line settings. Stopped when the object goes.
class Ser2netProcess
{
public:
    enum class Mode { Raw, Rfc2217 };

    Ser2netProcess() = default;
    Ser2netProcess(const Ser2netProcess &) = delete;
    Ser2netProcess &operator=(const Ser2netProcess &) = delete;
    ~Ser2netProcess() { stop(); }

    // The address to give the link, or empty when ser2net did not come up.
    // The far port starts at 9600 baud: RFC 2217 must set it.
    QString start(const QString &device, Mode mode)
    {
        port = freePort();
        const QString accepter =
            mode == Mode::Raw ? QStringLiteral("tcp") : QStringLiteral("telnet(rfc2217),tcp");
        QFile config(folder.filePath(QStringLiteral("ser2net.yaml")));
        if (!config.open(QIODevice::WriteOnly))
            return {};
        config.write(
            QStringLiteral("%YAML 1.1\n---\nconnection: &board\n"
                           "    accepter: %1,127.0.0.1,%2\n"
                           "    connector: serialdev,%3,%4n81,local\n"
                           "    options:\n"
                           "      chardelay: false\n")
                .arg(accepter)
                .arg(port)
                .arg(device, mode == Mode::Raw ? QStringLiteral("57600") : QStringLiteral("9600"))
                .toUtf8());
        config.close();
        process.start(QStringLiteral("ser2net"),
                      {QStringLiteral("-n"), QStringLiteral("-c"), config.fileName(),
                       QStringLiteral("-P"), folder.filePath(QStringLiteral("ser2net.pid"))});
        if (!process.waitForStarted(5000) || !listening())
            return {};
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(mode == Mode::Raw ? QStringLiteral("tcp") : QStringLiteral("rfc2217"))
            .arg(port);
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // A loopback port nothing listens on, for a moment at least.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    QProcess process;

private:
    // Polled, without a connection, by binding the port: a connection would
    // be ser2net's one client.
    bool listening()
    {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, port))
                return true;
            probe.close();
            QThread::msleep(20);
        }
        return false;
    }

    QTemporaryDir folder;
    quint16 port = 0;
};

#endif // SER2NETPROCESS_H
