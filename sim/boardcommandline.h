// SPDX-License-Identifier: MIT
#ifndef BOARDCOMMANDLINE_H
#define BOARDCOMMANDLINE_H

class QCommandLineParser;

// The command line of the emulated boards, read as QCommandLineParser::process
// reads it, but with a usage error ending the program with UsageError, as in
// sonarpanel and sonarscan, rather than with 1.
namespace boardcommandline {

constexpr int UsageError = 2;

// Ends the process after --help and --version. False, the error told on
// standard error after the program's name, for a command line it cannot read.
bool parse(QCommandLineParser &parser);

} // namespace boardcommandline

#endif // BOARDCOMMANDLINE_H
