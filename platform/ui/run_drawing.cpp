#include "platform/ui/run_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/line_runs.h"

namespace qarn::ui {
namespace {

bool gRuns = true;
long gFilled = 0;

// Beyond this the widget's rounding to whole pixels is not defined; such a line is left
// to the widget.
constexpr double kLargestCoordinate = 1.0e8;

bool Placeable(const QPointF &p) {
    return std::abs(p.x()) < kLargestCoordinate && std::abs(p.y()) < kLargestCoordinate;
}

// Where the runs give the widget's own pixels; `offset` is the painter's whole-pixel
// translation to the device.
bool RunsApply(const QCPPainter *painter, bool fastPolylines, QPoint *offset) {
    if (!gRuns || !fastPolylines || painter->antialiasing() ||
        painter->modes().testFlag(QCPPainter::pmVectorized) ||
        painter->modes().testFlag(QCPPainter::pmNoCaching))
        return false;
    const QPen pen = painter->pen();
    // The widget draws a one-pixel pen as a cosmetic one.
    const bool onePixel = pen.widthF() == 0.0 || qFuzzyCompare(pen.widthF(), 1.0);
    if (pen.style() != Qt::SolidLine || !onePixel || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255)
        return false;
    if (painter->paintEngine() == nullptr ||
        painter->paintEngine()->type() != QPaintEngine::Raster || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter->device() == nullptr || painter->device()->devicePixelRatioF() != 1.0)
        return false;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()) || !Placeable(QPointF(t.dx(), t.dy())))
        return false;
    *offset = QPoint(int(t.dx()), int(t.dy()));
    return true;
}

// The runs are set in an image of their own and laid over the device in one step: the
// engine fills a one-pixel-wide rectangle row by row, slower than it walks a line. The
// image is transparent around the runs and the pen opaque, so the device gets exactly
// the pen's colour at the runs' pixels and keeps every other pixel.
void PaintRuns(QCPPainter *painter, const std::vector<PixelRun> &runs, const QColor &color,
               const QPoint &offset, const QRect &device) {
    int left = runs.front().x, right = left, top = runs.front().top, bottom = runs.front().bottom;
    for (const PixelRun &r : runs) {
        left = std::min(left, r.x);
        right = std::max(right, r.x);
        top = std::min(top, r.top);
        bottom = std::max(bottom, r.bottom);
    }
    const QRect box = QRect(QPoint(left, top), QPoint(right, bottom)) & device;
    if (box.isEmpty()) return;
    static QImage image;
    if (image.width() < box.width() || image.height() < box.height())
        image = QImage(std::max(image.width(), box.width()), std::max(image.height(), box.height()),
                       QImage::Format_ARGB32_Premultiplied);
    const auto stride = std::size_t(image.bytesPerLine()) / sizeof(QRgb);
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    for (int y = 0; y < box.height(); ++y)
        std::memset(pixels + std::size_t(y) * stride, 0, sizeof(QRgb) * std::size_t(box.width()));
    const QRgb value = color.rgba();  // opaque: the same premultiplied
    auto set = [&](int column, int from, int to) {
        QRgb *at = pixels + std::size_t(from) * stride + std::size_t(column);
        for (int y = from; y <= to; ++y, at += stride) *at = value;
    };
    // A column's runs overlap (its own line and the joins to its neighbours): each column
    // gathers what touches, and is set once.
    static std::vector<int> first, last;
    first.assign(std::size_t(box.width()), 0);
    last.assign(std::size_t(box.width()), -1);
    for (const PixelRun &r : runs) {
        if (r.x < box.left() || r.x > box.right()) continue;
        const int from = std::max(r.top, box.top()) - box.top();
        const int to = std::min(r.bottom, box.bottom()) - box.top();
        if (from > to) continue;
        const auto c = std::size_t(r.x - box.left());
        if (last[c] < first[c]) {
            first[c] = from;
            last[c] = to;
        } else if (from <= last[c] + 1 && to >= first[c] - 1) {
            first[c] = std::min(first[c], from);
            last[c] = std::max(last[c], to);
        } else {
            set(int(c), first[c], last[c]);
            first[c] = from;
            last[c] = to;
        }
    }
    for (std::size_t c = 0; c < first.size(); ++c)
        if (first[c] <= last[c]) set(int(c), first[c], last[c]);
    painter->drawImage(box.topLeft() - offset, image, QRect(QPoint(0, 0), box.size()));
}

}  // namespace

void SetRunDrawing(bool on) {
    gRuns = on;
}

long TakeFilledLineCount() {
    const long n = gFilled;
    gFilled = 0;
    return n;
}

bool DrawLineAsRuns(QCPPainter *painter, const QVector<QPointF> &lines, bool fastPolylines) {
    QPoint offset;
    if (!RunsApply(painter, fastPolylines, &offset)) return false;
    QPen pen = painter->pen();
    pen.setWidth(0);
    painter->setPen(pen);
    const bool caps = pen.capStyle() != Qt::FlatCap;
    const int width = painter->device()->width();
    const int height = painter->device()->height();

    // The widget's walk: a point with a NaN ends the line, and the point after it only
    // starts the next one.
    static std::vector<PixelRun> runs;
    runs.clear();
    const int n = int(lines.size());
    int i = 0;
    while (i < n && (std::isnan(lines[i].y()) || std::isnan(lines[i].x()))) ++i;
    bool lastIsNan = false;
    for (++i; i < n; ++i) {
        const QPointF &b = lines[i];
        if (std::isnan(b.y()) || std::isnan(b.x())) {
            lastIsNan = true;
            continue;
        }
        if (lastIsNan) {
            lastIsNan = false;
            continue;
        }
        const QPointF &a = lines[i - 1];
        // Aliased, the widget draws its lines between whole pixels.
        const QLine whole = QLineF(a, b).toLine();
        if (!Placeable(a) || !Placeable(b) || whole.p1() == whole.p2()) {
            painter->drawLine(a, b);
            continue;
        }
        const QPoint p1 = whole.p1() + offset;
        const QPoint p2 = whole.p2() + offset;
        const LineShape shape =
            SteepLineRuns(p1.x(), p1.y(), p2.x(), p2.y(), caps, width, height, &runs);
        if (shape == LineShape::Flat)
            painter->drawLine(a, b);
        else if (shape == LineShape::Steep)
            ++gFilled;
    }
    if (runs.empty()) return true;
    PaintRuns(painter, runs, pen.color(), offset, QRect(0, 0, width, height));
    return true;
}

}  // namespace qarn::ui
