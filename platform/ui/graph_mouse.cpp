/*
 * Translates mouse, wheel and key events on a plot widget into view changes and cursor placement.
 * WatchGraphInput installs one event filter per plot, and eventFilter hands each event to a
 * handler that works out the region under the pointer and calls the view or cursor functions. A
 * press only records where and how it happened; the moves that follow decide between a pan and a
 * rubber band, and the release carries out the band zoom or treats the press as a click. That
 * press state is shared by Press, Move, Release and DoubleClick, which rely on Qt delivering the
 * events in that order.
 */
#include "platform/ui/graph_mouse.h"

#include <cmath>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

#include "platform/ui/graph_cursors.h"
#include "platform/ui/graph_view.h"
#include "platform/ui/testing_state.h"

namespace qarn::ui {
namespace {

// A press that moves less than this is a click.
constexpr double kClickSlack = 4.0;
// One wheel notch zooms in to this part of the range.
constexpr double kNotchZoom = 0.85;
// A key step pans by this part of the range.
constexpr double kKeyPan = 0.1;

// Lives as a child of the plot and is destroyed with it. It holds the Graph weakly, so the filter
// does not prolong the Graph's life, and events that arrive after the Graph is gone pass through
// untouched.
class GraphInput : public QObject {
  public:
    GraphInput(const std::shared_ptr<Graph> &graph, QObject *parent)
        : QObject(parent), graph_(graph) {}

    // Returning true ends the event here, so QCustomPlot's own handling does not see it; false
    // lets the widget have it as well.
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto graph = graph_.lock();
        if (!graph || !graph->plot || watched != graph->plot)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                return Press(*graph, static_cast<QMouseEvent *>(event));
            case QEvent::MouseMove:
                return Move(*graph, static_cast<QMouseEvent *>(event));
            case QEvent::MouseButtonRelease:
                return Release(*graph, static_cast<QMouseEvent *>(event));
            case QEvent::MouseButtonDblClick:
                return DoubleClick(*graph, static_cast<QMouseEvent *>(event));
            case QEvent::Wheel:
                return Wheel(*graph, static_cast<QWheelEvent *>(event));
            case QEvent::Leave:
                ClearHover(*graph);
                return false;
            case QEvent::KeyPress:
                return Key(*graph, static_cast<QKeyEvent *>(event));
            case QEvent::ContextMenu: {
                auto *menu = static_cast<QContextMenuEvent *>(event);
                // A right click opens it on release; this is the keyboard's menu key.
                if (menu->reason() == QContextMenuEvent::Mouse) return true;
                // The menu key has no pointer position, so the middle of the plot area serves as
                // the spot where "cursor here" would place one.
                Menu(*graph, QPointF(graph->plot->axisRect()->rect().center()));
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

  private:
    // Pending lasts from the press until the pointer has moved kClickSlack; a release while still
    // Pending is a click.
    enum class Drag { None, Pending, Pan, Band };

    bool Press(Graph &graph, QMouseEvent *event) {
        const QPointF at = event->position();
        // The region is fixed at the press, so a drag that began on an axis goes on moving that
        // axis even when the pointer wanders off it.
        region_ = RegionAt(graph, at);
        if (region_ == GraphRegion::Outside) return false;
        graph.plot->setFocus(Qt::MouseFocusReason);
        button_ = event->button();
        modifiers_ = event->modifiers();
        from_ = last_ = at;
        drag_ = Drag::Pending;
        band_wanted_ = region_ == GraphRegion::Plot &&
                       (button_ == Qt::RightButton ||
                        (button_ == Qt::LeftButton && (modifiers_ & Qt::ShiftModifier)));
        // A double-click begins with a click: what it placed is taken back.
        before_[0] = graph.cursor[0];
        before_[1] = graph.cursor[1];
        return true;
    }

    bool Move(Graph &graph, QMouseEvent *event) {
        const QPointF at = event->position();
        if (drag_ == Drag::None) {
            if (RegionAt(graph, at) == GraphRegion::Plot)
                SetHover(graph, at);
            else
                ClearHover(graph);
            return false;
        }
        // The distance is the sum of both directions: 3 pixels across and 1 down make 4 and start
        // the drag.
        if (drag_ == Drag::Pending && (at - from_).manhattanLength() >= kClickSlack) {
            if (band_wanted_) {
                drag_ = Drag::Band;
                if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, graph.plot);
                band_->show();
            } else if (button_ == Qt::LeftButton) {
                drag_ = Drag::Pan;
            }
        }
        // Normalized because a drag up or to the left would give a rectangle of negative size.
        if (drag_ == Drag::Band) band_->setGeometry(QRectF(from_, at).normalized().toRect());
        if (drag_ == Drag::Pan) {
            const bool plot = region_ == GraphRegion::Plot;
            PanAxes(graph,
                    plot || region_ == GraphRegion::XAxis || region_ == GraphRegion::TimeAxis,
                    plot || region_ == GraphRegion::YAxis, last_, at);
            // Each pan covers only the stretch since the last move. For positions 10, 15 and 25
            // the steps are 5 and 10; measuring from the press point would count the first 5
            // twice.
            last_ = at;
        }
        if (RegionAt(graph, at) == GraphRegion::Plot) SetHover(graph, at);
        return true;
    }

    bool Release(Graph &graph, QMouseEvent *event) {
        if (drag_ == Drag::None) return false;
        const QPointF at = event->position();
        const Drag was = drag_;
        // Reset before acting, because Menu runs its own event loop and this filter can be entered
        // again while the menu is open.
        drag_ = Drag::None;
        if (was == Drag::Band) {
            band_->hide();
            // The corners go in as dragged, so the rectangle may have a negative width or height
            // here.
            ZoomToRect(graph, QRectF(from_, at));
        } else if (was == Drag::Pending && region_ == GraphRegion::Plot) {
            // The modifiers are those of the press, so letting go of Ctrl before the button still
            // places cursor 2. A Shift+click that does not move places cursor 1.
            if (button_ == Qt::LeftButton)
                PlaceCursor(graph, (modifiers_ & Qt::ControlModifier) ? 1 : 0, at);
            else if (button_ == Qt::MiddleButton)
                PlaceCursor(graph, 1, at);
            else if (button_ == Qt::RightButton)
                Menu(graph, at);
        }
        return true;
    }

    // Qt sends press, release, double-click, release. The first release has already placed a
    // cursor, so the copies saved by Press are put back; the last release finds no drag and is
    // passed on.
    bool DoubleClick(Graph &graph, QMouseEvent *event) {
        if (event->button() != Qt::LeftButton ||
            RegionAt(graph, event->position()) == GraphRegion::Outside)
            return false;
        graph.cursor[0] = before_[0];
        graph.cursor[1] = before_[1];
        RefreshReadout(graph);
        ResetView(graph);
        drag_ = Drag::None;
        return true;
    }

    bool Wheel(Graph &graph, QWheelEvent *event) {
        const QPointF at = event->position();
        const GraphRegion region = RegionAt(graph, at);
        // Qt reports 120 for one standard notch. A delta of 240 gives 2 notches and a factor of
        // 0.85² = 0.7225; -120 gives 1 / 0.85, about 1.18, which zooms out. Finer wheels give
        // fractions, which work the same way.
        const double notches = event->angleDelta().y() / 120.0;
        if (region == GraphRegion::Outside || notches == 0.0) return false;
        const bool plot = region == GraphRegion::Plot;
        ZoomAxes(graph, plot || region == GraphRegion::XAxis || region == GraphRegion::TimeAxis,
                 plot || region == GraphRegion::YAxis, std::pow(kNotchZoom, notches), at);
        return true;
    }

    bool Key(Graph &graph, QKeyEvent *event) {
        const QRectF area(graph.plot->axisRect()->rect());
        const QPointF centre = area.center();
        switch (event->key()) {
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                ZoomAxes(graph, true, true, kNotchZoom, centre);
                return true;
            case Qt::Key_Minus:
                ZoomAxes(graph, true, true, 1.0 / kNotchZoom, centre);
                return true;
            case Qt::Key_Left:
            case Qt::Key_Right: {
                // The keys imitate a drag from the centre. With an area 600 pixels wide, Left
                // drags the picture 60 pixels to the right, bringing what lay further left into
                // view.
                const double step =
                    area.width() * kKeyPan * (event->key() == Qt::Key_Left ? 1 : -1);
                PanAxes(graph, true, false, centre, centre + QPointF(step, 0));
                return true;
            }
            case Qt::Key_Up:
            case Qt::Key_Down: {
                // Pixel y grows downwards, so Up drags the picture down and shows what lay above.
                const double step = area.height() * kKeyPan * (event->key() == Qt::Key_Up ? 1 : -1);
                PanAxes(graph, false, true, centre, centre + QPointF(0, step));
                return true;
            }
            case Qt::Key_Home:
                ResetView(graph);
                return true;
            case Qt::Key_Delete:
            case Qt::Key_Backspace:
                ClearCursors(graph);
                return true;
            default:
                return false;
        }
    }

    void Menu(Graph &graph, QPointF at) {
        if (Testing()) return;  // no window opens under test
        QMenu menu(graph.plot);
        QAction *reset =
            menu.addAction(QStringLiteral("Вернуть масштаб осей (двойной щелчок, Home)"));
        QAction *first = menu.addAction(QStringLiteral("Курсор 1 сюда (щелчок)"));
        QAction *second = menu.addAction(QStringLiteral("Курсор 2 сюда (Ctrl+щелчок)"));
        QAction *clear = menu.addAction(QStringLiteral("Убрать курсоры (Delete)"));
        clear->setEnabled(graph.cursor[0].shown || graph.cursor[1].shown);
        // A local copy, because this filter belongs to the plot and may be destroyed along with it
        // while the menu is open; graph_ could not be read then.
        const std::weak_ptr<Graph> weak = graph_;
        QAction *chosen = menu.exec(graph.plot->mapToGlobal(at.toPoint()));
        auto alive = weak.lock();  // the graph may be gone once the menu returns
        if (!alive || !alive->plot || chosen == nullptr) return;
        if (chosen == reset) ResetView(*alive);
        // The spot is where the menu was asked for, not where the pointer was when the entry was
        // chosen.
        if (chosen == first) PlaceCursor(*alive, 0, at);
        if (chosen == second) PlaceCursor(*alive, 1, at);
        if (chosen == clear) ClearCursors(*alive);
    }

    std::weak_ptr<Graph> graph_;
    Drag drag_ = Drag::None;
    GraphRegion region_ = GraphRegion::Outside;
    Qt::MouseButton button_ = Qt::NoButton;
    Qt::KeyboardModifiers modifiers_;
    bool band_wanted_ = false;
    QPointF from_, last_;
    // The cursors as they were at the last press, for DoubleClick to restore.
    GraphCursor before_[2];
    QRubberBand *band_ = nullptr;
};

}  // namespace

// Needs graph->plot to be set already. Mouse tracking brings moves with no button held, which the
// hover depends on, and the focus policy lets the plot receive keys.
void WatchGraphInput(const std::shared_ptr<Graph> &graph) {
    QCustomPlot *plot = graph->plot;
    plot->setMouseTracking(true);
    plot->setFocusPolicy(Qt::StrongFocus);
    plot->installEventFilter(new GraphInput(graph, plot));
}

}  // namespace qarn::ui
