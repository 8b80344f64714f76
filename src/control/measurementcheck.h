// SPDX-License-Identifier: MIT
#ifndef MEASUREMENTCHECK_H
#define MEASUREMENTCHECK_H

#include <QByteArray>
#include <QString>

// Whether a measurement reply is taken as a measurement, learnt afresh on
// every connection. A board may leave the status and check byte of its
// measurement replies unfilled, so at first every full reply is taken as it
// comes. Once the board has sent RepliesToProve well-formed ones in a row
// (start byte, good checksum, the same status of its own, nothing more
// waiting), it has shown that it fills them, and from then on a reply that
// is not well formed counts as no reply: it is a late answer to another
// request, stray bytes or a damaged frame, not a distance.
class MeasurementCheck
{
public:
    static constexpr int RepliesToProve = 8;

    struct Verdict
    {
        bool answered = false; // taken as a measurement
        QString note;          // what was wrong with it, for the recording
    };

    // A new connection: nothing is known of the board.
    void reset();
    Verdict take(const QByteArray &reply, bool moreBytesWaiting);
    bool isChecking() const { return proven; }

private:
    void learn(const QByteArray &reply, bool moreBytesWaiting);

    int streak = 0;
    unsigned char streakStatus = 0;
    bool proven = false;
};

#endif // MEASUREMENTCHECK_H
