// SPDX-License-Identifier: MIT
#ifndef RFC2217TRANSPORT_H
#define RFC2217TRANSPORT_H

#include "tcptransport.h"
#include "telnetcodec.h"

#include <QMap>

// The line over telnet with RFC 2217's COM-PORT-OPTION, as ser2net's
// telnet(rfc2217) mode serves it: binary mode both ways, and the far port set
// to the board's 57600 baud, 8 data bits, no parity, 1 stop bit and no flow
// control before any request is sent. The protocol's frames carry 0xFF often,
// which telnet sends doubled.
class Rfc2217Transport : public TcpTransport
{
    Q_OBJECT

public:
    // The far end's answers to the line settings are waited for this long.
    static constexpr int NegotiationTimeoutMs = 3000;

    using TcpTransport::TcpTransport;

    // What the far port reported after the settings, for the trace.
    QString lineNote() const override { return reported; }

protected:
    QByteArray decode(const QByteArray &received) override;
    QByteArray encode(const QByteArray &data) override;
    bool negotiate(const std::function<void()> &waitHandler, Refusal *refusal) override;

private:
    void answer(const TelnetCodec::Command &command);
    bool waitFor(const std::function<bool()> &done, const std::function<void()> &waitHandler);
    // What it refused, or else what its silence is taken as.
    Refusal refusedOr(Refusal::Kind silence) const;
    Refusal mismatch() const;
    QString describeReplies() const;

    TelnetCodec codec;
    QMap<unsigned char, bool> willSent; // options offered, or refused when false
    QMap<unsigned char, bool> doSent;   // options asked for, or refused when false
    bool comPortAgreed = false;
    Refusal refused;
    QMap<unsigned char, QByteArray> replies; // the far port's answer to each setting
    QString reported;
};

#endif // RFC2217TRANSPORT_H
