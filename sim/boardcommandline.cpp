// SPDX-License-Identifier: MIT
#include "boardcommandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Uses parse(), which returns on a bad option where process() would exit, so help and version must
// be acted on here.
bool boardcommandline::parse(QCommandLineParser &parser)
{
    if (!parser.parse(QCoreApplication::arguments())) {
        QString error = parser.errorText();
        // Otherwise the message would read ".; see --help".
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        std::fprintf(stderr, "%s: %s; see --help\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(error));
        return false;
    }
    // showHelp() never returns, so help wins over version when both are given.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    return true;
}
