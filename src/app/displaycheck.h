// SPDX-License-Identifier: MIT
#ifndef DISPLAYCHECK_H
#define DISPLAYCHECK_H

#include <QString>

// Held around the construction of the application object, which connects to
// the display. Without one the toolkit would abort with advice to reinstall:
// the program ends instead with one line that says what is missing and what
// works without a display, and status NoDisplayStatus. The toolkit's messages
// meanwhile are held back, and handed on once the display is there.
class DisplayCheck
{
public:
    static constexpr int NoDisplayStatus = 1;

    // The line told without a display, in the user's language: made while
    // the translations are installed, which they cannot be before the
    // application object is.
    static QString noDisplayMessage();

    explicit DisplayCheck(const QString &noDisplayMessage);
    ~DisplayCheck();

    DisplayCheck(const DisplayCheck &) = delete;
    DisplayCheck &operator=(const DisplayCheck &) = delete;
};

#endif // DISPLAYCHECK_H
