// SPDX-License-Identifier: MIT
// Any text as a scene file: parsing either adds shapes within bounds or
// changes nothing, and every servo angle then gives defined ranges that fit the
// reply's 16-bit fields.

#include "protocol.h"
#include "scene.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_scene: %s\n", what);
        std::abort();
    }
}

bool within(qreal value, qreal bound)
{
    return std::isfinite(value) && std::abs(value) <= bound;
}

bool isRange(int value)
{
    return value == RAW_OUT_OF_RANGE ||
           (value >= 0 && value < Scene::MaxRange / Scene::MillimetresPerCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Scene scene;
    scene.addPost({9, 9}, 1);
    const Scene before = scene;
    QString error;
    if (!scene.parse(text, QStringLiteral("f"), &error)) {
        require(scene == before, "a rejected text changed the scene");
        // The source, a line number and a reason quoting at most two cut words.
        require(error.startsWith(QStringLiteral("f:")) && error.size() < 200,
                "error message is not short and located");
        return 0;
    }
    require(error.isEmpty(), "an accepted text left an error");
    for (const Scene::Post &post : scene.posts())
        require(within(post.centre.x(), Scene::MaxExtent) &&
                    within(post.centre.y(), Scene::MaxExtent) && post.radius > 0 &&
                    post.radius <= Scene::MaxExtent,
                "a post beyond the bounds");
    // A turned box's corners reach out to half its diagonal past its centre.
    const qreal reach = 2 * Scene::MaxExtent;
    for (const QLineF &wall : scene.walls())
        require(within(wall.x1(), reach) && within(wall.y1(), reach) && within(wall.x2(), reach) &&
                    within(wall.y2(), reach),
                "a wall beyond the bounds");
    // Every angle a CMD_SERVO byte can ask for.
    for (int angle = 0; angle <= 255; ++angle) {
        const auto [left, right] = scene.ranges(angle);
        require(isRange(left) && isRange(right), "a range outside 0..65535 or past the limit");
    }
    return 0;
}
