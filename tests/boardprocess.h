// SPDX-License-Identifier: MIT
#ifndef BOARDPROCESS_H
#define BOARDPROCESS_H

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <csignal>

// sonarboard or avrboard run as a user runs it: start() waits for the device
// it prints, and the process is stopped by SIGTERM, as Ctrl-C would, when the
// object goes.
class BoardProcess
{
public:
    explicit BoardProcess(const QString &program) : program(program) {}
    BoardProcess(const BoardProcess &) = delete;
    BoardProcess &operator=(const BoardProcess &) = delete;
    ~BoardProcess() { stop(); }

    // The device, or empty when the board did not come up; its words are in output().
    QString start(const QStringList &arguments)
    {
        process.start(program, arguments);
        static const QRegularExpression device(QStringLiteral("^\\w+: device (\\S+)$"),
                                               QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        while (!(match = device.match(QString::fromLocal8Bit(stdoutText))).hasMatch() &&
               process.waitForReadyRead(10000))
            stdoutText += process.readAllStandardOutput();
        return match.captured(1);
    }

    // The exit status after SIGTERM, or -1 if it did not end normally.
    int stop()
    {
        if (process.state() == QProcess::NotRunning)
            return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Waits for a board that ends by itself; its exit status, or -1.
    int finish()
    {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(10000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The address a board started with --listen printed after its device;
    // empty when it printed none.
    QString listeningAddress()
    {
        static const QRegularExpression listening(QStringLiteral("listening (tcp://\\S+)"));
        QRegularExpressionMatch match;
        while (!(match = listening.match(output())).hasMatch() && process.waitForReadyRead(10000)) {
        }
        return match.captured(1);
    }

    // All it has written so far, standard output first.
    QString output()
    {
        stdoutText += process.readAllStandardOutput();
        stderrText += process.readAllStandardError();
        return QString::fromLocal8Bit(stdoutText + stderrText);
    }

    QProcess process;

private:
    QString program;
    QByteArray stdoutText;
    QByteArray stderrText;
};

#endif // BOARDPROCESS_H
