// SPDX-License-Identifier: MIT
#ifndef BOARDEMULATOR_H
#define BOARDEMULATOR_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class Scene;
class WireTrace;

// A sonar controller board on a pseudo-terminal. The program under test opens
// portName() like any serial device; the emulator answers each 4-byte request
// from its own thread with the frames a real board sends, or with a scripted
// line fault. A request with a bad checksum or an unknown command is recorded
// but not carried out, and is answered with ST_RETRY. A fault disturbs only the
// reply: the command itself still takes effect. While a Split or Late reply is
// pending, later requests wait on the line. Beside the fault, the board may
// reset whenever its device is opened (a boot delay) and its sensors may be
// noisy. All members are safe to call from any thread.
class BoardEmulator
{
public:
    enum class Fault {
        None,        // reply normally
        Silent,      // read the request, send nothing
        Retry,       // status ST_RETRY with a good checksum
        BadChecksum, // a normal reply with its last byte corrupted
        Split,       // the reply in two parts with a pause between
        Late,        // the reply only after a delay
        Garbage,     // junk bytes, then the normal reply
        Fixed,       // exactly the bytes of `frame` instead of the reply
        Drop,        // each reply lost at random, dropPercent in a hundred
        FlipBit,     // every `every`th reply with flipMask flipped in byte flipByte
        NoChecksum,  // measurement replies with status and check byte left 0; others normal
    };

    struct FaultSpec
    {
        Fault kind = Fault::None;
        int count = -1;     // replies it applies to before normal service resumes; -1: all
        int splitAt = 3;    // Split: bytes in the first part
        int pauseMs = 40;   // Split: pause between the parts
        int delayMs = 1000; // Late: delay before the reply, well past a 600 ms give-up
        QByteArray garbage = QByteArray("\x00\xFF\x1A", 3); // Garbage: prefix
        QByteArray frame;                                   // Fixed: what is sent
        int dropPercent = 50;                               // Drop: share of replies lost
        int every = 3;                                      // FlipBit: one reply in this many
        int flipByte = 3;                                   // FlipBit: the byte changed
        unsigned char flipMask = 0x20;                      // FlipBit: the bits flipped in it
        int command = 0; // only replies to this command are disturbed; 0: all
        int after = 0;   // replies answered normally before the fault begins
    };

    // Left and right raw ranges seen at a servo angle in degrees.
    using RangeModel = std::function<std::pair<int, int>(int angle)>;

    BoardEmulator();
    ~BoardEmulator();

    BoardEmulator(const BoardEmulator &) = delete;
    BoardEmulator &operator=(const BoardEmulator &) = delete;

    // Opens the pseudo-terminal and starts answering. False with errorString() set on failure.
    bool start();
    void stop();
    // The device goes away as a USB adapter pulled out: both ends of the
    // pseudo-terminal close, so the program's open port sees a hang-up.
    // portName() still names the device that was there; start() opens a new one.
    void vanish();
    bool isRunning() const;
    QString portName() const;
    QString errorString() const;

    void setFirmwareVersion(unsigned char major, unsigned char minor);
    void setRangeModel(RangeModel model);
    // The ranges the two sensors see in this room; a copy is kept.
    void setScene(const Scene &scene);
    void setFault(const FaultSpec &fault);
    void setFault(Fault kind, int count = -1);
    // For ms after each open of the device the board hears nothing, as a
    // board whose bootloader runs when the port opens; 0: always listening.
    void setBootDelay(int ms);
    // Bytes the board sends 5 ms after each open of its device, as the line
    // glitches while a board resets; none unless set.
    void setResetGlitch(const QByteArray &bytes);
    // Gaussian noise of this standard deviation added to every echo's range.
    void setRangeNoise(double spreadMm);
    // Makes the noise and the random drops repeat from run to run.
    void setSeed(quint32 seed);
    // What the board puts in the status and check byte of its measurement
    // replies: 0x0C and the checksum unless set; a board may leave the check
    // byte 0 or give them another reply's status.
    void setMeasurementStatus(unsigned char status, bool checksum);
    // The time a single-loop firmware takes over a request before it answers,
    // the servo's settling or the sensors' echo time; later requests wait on
    // the line meanwhile. 0 (as unless set): at once.
    void setAnswerTimes(int servoMs, int measureMs);
    // Every reply goes out this long after it is ready, while the board
    // already reads the requests after it: replies stay in order. 0: none.
    void setReplyLatency(int ms);
    // Every byte on the line goes to this trace, which must outlive the board
    // or be taken away first; nullptr: none.
    void setTrace(WireTrace *trace);

    // Writes bytes to the line at once, unasked.
    void inject(const QByteArray &bytes);

    // The complete requests received so far, oldest first: the latest
    // RequestsKept of them.
    static constexpr int RequestsKept = 4096;
    QList<QByteArray> requests() const;
    // All the requests received since the start or clearRequests().
    qint64 requestCount() const;
    void clearRequests();
    // Blocks until at least n requests have arrived, or the time-out passes.
    bool waitForRequests(int n, int timeoutMs) const;
    // Replies fully written to the line so far.
    int repliesSent() const;
    bool waitForReplies(int n, int timeoutMs) const;

    // Angle of the last servo request, 90 until the first.
    int servoAngle() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

#endif // BOARDEMULATOR_H
