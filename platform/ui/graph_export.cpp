// SaveGraphImage: the graph as it is shown, as a PNG or PDF picture (the plot widget
// writes those) or as SVG drawn through Qt's SVG generator.
#include <QFile>
#include <QFileInfo>
#include <QSvgGenerator>

#include "platform/ui/graph_state.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

bool WriteSvg(QCustomPlot *plot, const QString &path) {
    const QSize size = plot->size();
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(plot->accessibleName());
    svg.setDescription(plot->accessibleDescription());
    QCPPainter painter;
    if (!painter.begin(&svg)) return false;
    plot->toPainter(&painter, size.width(), size.height());
    return painter.end();
}

}  // namespace

}  // namespace qarn::ui

using namespace qarn::ui;

int SaveGraphImage(int panel, int control, const char *path, int format) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    if (c->kind != Kind::Graph || !c->graph || !c->graph->plot) return UIE_BAD_VALUE_KIND;
    if (path == nullptr || path[0] == '\0') return UIE_BAD_VALUE_KIND;
    if (format != VAL_PNG && format != VAL_SVG && format != VAL_PDF) return UIE_BAD_VALUE_KIND;
    QCustomPlot *plot = c->graph->plot;
    const QString file = QFile::decodeName(path);
    // What a replot still owes (autoscaling, the read-out) belongs in the picture.
    plot->replot(QCustomPlot::rpImmediateRefresh);
    bool written = false;
    switch (format) {
        case VAL_PNG:
            written = plot->savePng(file);
            break;
        case VAL_PDF:
            written = plot->savePdf(file);
            break;
        case VAL_SVG:
            written = WriteSvg(plot, file);
            break;
    }
    if (!written || !QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
        return UIE_FILE_NOT_FOUND;
    return UIE_NO_ERROR;
}
