// SPDX-License-Identifier: MIT
// scripts/deps.sh as root, as a user with sudo and as one with neither, each
// with a package that is not installed and apt-get (and sudo) replaced by
// stubs that record how they were called.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestDeps : public QObject
{
    Q_OBJECT

private slots:
    void installs_data();
    void installs();
};

namespace {

constexpr auto Missing = "sonarpanel-no-such-package";
// Not a user of the system: the script runs with nothing but its uid.
constexpr auto UnprivilegedId = "54321";

bool writeScript(const QString &fileName, const QByteArray &text)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                               QFileDevice::ExeOther);
}

// A folder of the few programs the script runs, so that no sudo of the
// system's own is found.
bool makeBin(const QString &bin, bool withSudo, const QString &record)
{
    if (!QDir().mkpath(bin))
        return false;
    for (const char *tool : {"env", "bash", "id", "dpkg-query", "grep"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (path.isEmpty() || !QFile::link(path, bin + QLatin1Char('/') + QLatin1String(tool)))
            return false;
    }
    const QByteArray log = QFile::encodeName(record);
    if (!writeScript(bin + QStringLiteral("/apt-get"),
                     "#!/bin/sh\necho \"apt-get $*\" >> '" + log + "'\n"))
        return false;
    return !withSudo || writeScript(bin + QStringLiteral("/sudo"),
                                    "#!/bin/sh\necho \"sudo $*\" >> '" + log + "'\nexec \"$@\"\n");
}

} // namespace

void TestDeps::installs_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<bool>("withSudo");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("calls");

    const QString install = QStringLiteral("apt-get install -y -qq --no-install-recommends %1")
                                .arg(QLatin1String(Missing));
    const QString update = QStringLiteral("apt-get update -qq");
    QTest::newRow("neither root nor sudo") << false << false << 1 << QStringList();
    QTest::newRow("sudo")
        << false << true << 0
        << QStringList{QStringLiteral("sudo ") + update, update,
                       QStringLiteral("sudo env DEBIAN_FRONTEND=noninteractive ") + install,
                       install};
    // The tests run as root on CI.
    if (::geteuid() == 0)
        QTest::newRow("root, with sudo there") << true << true << 0 << QStringList{update, install};
}

void TestDeps::installs()
{
    QFETCH(bool, asRoot);
    QFETCH(bool, withSudo);
    QFETCH(int, exitCode);
    QFETCH(QStringList, calls);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writable by the unprivileged user, for the stubs' record.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString record = dir.filePath(QStringLiteral("calls"));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(makeBin(bin, withSudo, record));

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin);
    QProcess deps;
    deps.setProcessEnvironment(env);
    deps.setWorkingDirectory(dir.path());
    // A copy the unprivileged user can read wherever the tree is.
    const QString script = dir.filePath(QStringLiteral("deps.sh"));
    QVERIFY(QFile::copy(QStringLiteral(DEPS_SCRIPT), script));
    QVERIFY(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther));
    QStringList command{script, QLatin1String(Missing)};
    if (!asRoot && ::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QVERIFY(!setpriv.isEmpty());
        command = QStringList{setpriv, QStringLiteral("--reuid=%1").arg(UnprivilegedId),
                              QStringLiteral("--regid=%1").arg(UnprivilegedId),
                              QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                  command;
    }
    deps.start(command.takeFirst(), command);
    QVERIFY(deps.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(deps.readAllStandardError());
    QCOMPARE(deps.exitStatus(), QProcess::NormalExit);
    QVERIFY2(deps.exitCode() == exitCode, qPrintable(errors));

    QFile recorded(record);
    QStringList made;
    if (recorded.open(QIODevice::ReadOnly))
        made =
            QString::fromLocal8Bit(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(made, calls);
    if (exitCode != 0) {
        // The one line to run as root, with what is missing.
        const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), qPrintable(errors));
        QCOMPARE(lines.last(), QStringLiteral("apt-get install --no-install-recommends %1")
                                   .arg(QLatin1String(Missing)));
    }
}

QTEST_GUILESS_MAIN(TestDeps)
#include "tst_deps.moc"
