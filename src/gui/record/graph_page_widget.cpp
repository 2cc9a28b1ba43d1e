/*
 * Hosts the graph page: a one-tab strip above a plot widget that the core GraphPage feeds with
 * drawings through the GraphView interface. The plot stores each drawing, marks its picture stale
 * and repaints at most once per kGraphMinRepaintMs, with a single-shot timer holding back repaints
 * that come too soon. Painting renders the picture only when needed, for the pixel ratio of the
 * device painted on. The page registers the plot with GraphPage when built and unregisters it when
 * destroyed.
 */
#include "gui/record/graph_page_widget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QTabBar>

#include "gui/kit/widget_ids.h"
#include "gui/kit/dialog_units.h"
#include "gui/kit/fonts.h"
#include "render/graph_painter.h"
#include "record/record_controls.h"
#include "ui/language_table.h"

namespace lmv::gui {

GraphPlotWidget::GraphPlotWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  pending_.setSingleShot(true);
  connect(&pending_, &QTimer::timeout, this, &GraphPlotWidget::showNow);
}

void GraphPlotWidget::graphChanged(const Drawing& drawing) {
  drawing_ = drawing;
  imageStale_ = true;
  if (pending_.isActive()) return;  // the waiting repaint takes this drawing too
  // With no repaint yet, the wait counts as over. For example, a drawing 15 ms after the last
  // repaint schedules one in 25 ms; drawings during those 25 ms only replace drawing_.
  const qint64 since = sinceShown_.isValid() ? sinceShown_.elapsed() : kGraphMinRepaintMs;
  if (since >= kGraphMinRepaintMs) {
    showNow();
  } else {
    pending_.start(static_cast<int>(kGraphMinRepaintMs - since));
  }
}

void GraphPlotWidget::showNow() {
  sinceShown_.start();
  update();
}

QImage GraphPlotWidget::image(qreal devicePixelRatio) {
  // Rendered again when the drawing changed or the ratio differs; ratios below 1 compare as 1, the
  // ratio renderDrawing gives such images.
  if (imageStale_ || image_.devicePixelRatio() != qMax<qreal>(devicePixelRatio, 1.0)) {
    image_ = render::renderDrawing(drawing_, devicePixelRatio);
    imageStale_ = false;
    ++renders_;
  }
  return image_;
}

void GraphPlotWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawn for the pixels it lands on (the screen's backing store, or the
  // picture a grab makes), not enlarged from a picture of fewer pixels.
  QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  const qreal ratio = device ? device->devicePixelRatio() : devicePixelRatio();
  painter.fillRect(rect(), Qt::white);
  painter.drawImage(0, 0, image(ratio));
}

GraphPageWidget::GraphPageWidget(GraphPage& page, QWidget* parent) : QWidget(parent), page_(page) {
  markDialog(this, kGraphPage);
  setFixedSize(dialogSize(219, 223));
  setFont(pageFont());
  tabs_ = markControl(new QTabBar(this), kGraphPage, kGraphTabStrip);
  tabs_->addTab(QStringLiteral("LUX"));
  tabs_->setGeometry(dialogRect(0, 0, 219, 14));
  plot_ = markControl(new GraphPlotWidget(this), kGraphPage, kGraphPlotFrame);
  plot_->setGeometry(dialogRect(0, 14, 219, 209));
  plot_->setFixedSize(plot_->size());
  // From here the page sends its drawings to the plot; the current one is shown at once.
  page_.setView(plot_);
  plot_->graphChanged(page_.drawing());
}

GraphPageWidget::~GraphPageWidget() { page_.setView(nullptr); }

PixelRect GraphPageWidget::plotRect() const { return {0, 0, plot_->width(), plot_->height()}; }

void GraphPageWidget::applyTexts(const LanguageTable& texts) {
  tabs_->setTabText(0, QString::fromStdString(texts.text(TextLux)));
}

void GraphPageWidget::copyGraph() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;  // no clipboard: nothing happens, nothing is said
  // Rendered at one pixel per unit, whatever the screen's pixel ratio.
  clipboard->setImage(render::renderDrawing(page_.copyGraph()));
}

}  // namespace lmv::gui
