// SPDX-License-Identifier: MIT
// The recording reader on arbitrary bytes: it must either accept them or name
// a line and a reason, and never read outside them.
#include "recordingreader.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecordingReader reader;
    const bool ok = reader.parse(QByteArrayView(data, qsizetype(size)));
    if (ok != reader.errorString().isEmpty() || (!ok && !reader.rows().isEmpty()))
        std::abort();
    for (const RecordingRow &row : reader.rows()) {
        if (row.angle < 0 || row.angle > 180 || row.left < 0 || row.left > 65535 || row.right < 0 ||
            row.right > 65535)
            std::abort();
    }
    return 0;
}
