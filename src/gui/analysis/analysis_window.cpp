/*
 * Shows a recording, either the live record store or a file opened into file_, as a graph with
 * statistics for all samples or a selected span. It also shows thresholds, a responsivity class
 * with its limit and verdict, and exports. records() and interval() choose between the file and
 * the live data. followRecords feeds them into series_, extending or rebuilding it, and
 * refreshStatistics recomputes every display from series_ and the graph's selection. Live store
 * changes arrive through a subscription and are batched by a single-shot timer. Thresholds and
 * class are written to the preferences after each change. The PDF report runs on its own thread
 * from a copy of the data and posts its result back through a UiBridge.
 */
#include "gui/analysis/analysis_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "gui/kit/held_file_box.h"
#include "analysis/analysis_texts.h"
#include "analysis/exposure_steps.h"
#include "analysis/report_rows.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "files/record_file.h"
#include "files/record_file_io.h"
#include "gui/analysis/analysis_graph.h"
#include "gui/kit/free_window.h"
#include "gui/kit/spoken_roles.h"
#include "gui/logbook/logbook_window.h"
#include "logbook/logbook_file.h"
#include "link/meter_session.h"
#include "render/recording_report.h"
#include "ui/language_table.h"
#include "ui/ui_bridge.h"

namespace lmv::gui {
namespace {

// Preference keys for the window's place, the chosen class and the thresholds.
constexpr char kPlaceKey[] = "analysisWindow";
constexpr char kClassKey[] = "analysisClass";
constexpr char kThresholdsKey[] = "analysisThresholds";
// Samples arriving while a recording runs are taken in at most this often.
constexpr int kFollowMilliseconds = 200;
// The thresholds' table shows this many rows and scrolls for more.
constexpr int kThresholdRowsShown = 4;
constexpr double kSecondsPerDay = 86400.0;

QString q(const std::string& s) { return QString::fromStdString(s); }

// A number typed with either decimal symbol: finite, not negative; -0 is 0.
std::optional<double> luxTyped(QString text) {
  // Example: " 2,5 " gives 2.5. Adding 0.0 turns -0.0 into +0.0, so "-0" prints and compares like
  // "0". "inf", "-1" and "abc" give none.
  text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < 0) return std::nullopt;
  return v + 0.0;
}

// Up to 10 significant digits with no trailing zeros: 2.5 prints as "2.5", 1e-7 as "1e-07". These
// are the texts shown in the table and stored in the preferences.
QString luxNumber(double lux) { return QString::number(lux, 'g', 10); }

// The irresponsive class uses the analysis window's own wording; every other class uses its common
// text.
int classText(Responsivity r) {
  return r == Responsivity::Irresponsive ? AnalysisTextClassIrresponsive : responsivityText(r);
}

// The displays beside the graph: their captions (the report's) and names.
enum Display {
  DisplayStart,
  DisplayEnd,
  DisplayDuration,
  DisplayMean,
  DisplayMedian,
  DisplayDeviation,
  DisplayMinimum,
  DisplayMaximum,
  DisplayExposure,
  DisplayAnnual,
  DisplayVerdict,
  DisplayCursor,
};
// Both tables are indexed by Display, so their order must follow the enum's; the static_assert
// checks only that their lengths match.
constexpr int kValueCaptions[] = {
    AnalysisTextSelectionStart, AnalysisTextSelectionEnd, AnalysisTextSelectionDuration, AnalysisTextMean,
    AnalysisTextMedian,         AnalysisTextDeviation,    AnalysisTextMinimum,           AnalysisTextMaximum,
    AnalysisTextLuxHours,       AnalysisTextAnnualExposure, AnalysisTextNameVerdict,     AnalysisTextCursor};
constexpr int kValueNames[] = {
    AnalysisTextSelectionStart, AnalysisTextSelectionEnd,    AnalysisTextSelectionDuration, AnalysisTextNameMean,
    AnalysisTextNameMedian,     AnalysisTextNameDeviation,   AnalysisTextNameMinimum,       AnalysisTextNameMaximum,
    AnalysisTextNameExposure,   AnalysisTextAnnualExposure,  AnalysisTextNameVerdict,       AnalysisTextCursor};
constexpr int kValueCount = int(std::size(kValueCaptions));
static_assert(std::size(kValueNames) == kValueCount);

// The widest values the displays show, so that the panel never grows.
const char* const kWidestValues[] = {"2026/12/31 23:59:59.9", "≥ 99999999.99 lx·h", "99999:59:59.9"};

// A sample's time as the window shows it: the CSV's form with a blank.
QString shownTime(const OleDate& time, bool tenths) {
  // Every comma in the CSV form becomes a blank.
  return q(sampleTimeText(time, tenths)).replace(QLatin1Char(','), QLatin1Char(' '));
}

}  // namespace

AnalysisWindow::AnalysisWindow(const RecordStore& live, const AppSettings& settings, MeterSession& meter, UiHost& ui,
                               Preferences* preferences, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      live_(live),
      settings_(settings),
      meter_(meter),
      ui_(ui),
      preferences_(preferences),
      place_(this, preferences, kPlaceKey, QSize(1000, 720)),
      series_(1.0),
      bridge_(std::make_unique<UiBridge>(ui)) {
  setObjectName(QStringLiteral("analysisWindow"));
  speakAsWindow(this);
  auto* top = new QVBoxLayout(this);
  auto* sourceRow = new QHBoxLayout;
  source_ = new QLabel(this);
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path must not widen the window.
  source_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  openButton_ = new QPushButton(this);
  currentButton_ = new QPushButton(this);
  sourceRow->addWidget(source_, 1);
  sourceRow->addWidget(openButton_);
  sourceRow->addWidget(currentButton_);
  top->addLayout(sourceRow);

  auto* body = new QHBoxLayout;
  auto* graphColumn = new QVBoxLayout;
  graph_ = new AnalysisGraph(this);
  keys_ = new QLabel(this);
  keys_->setWordWrap(true);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  graphColumn->addWidget(graph_, 1);
  graphColumn->addWidget(keys_);
  graphColumn->addWidget(status_);
  body->addLayout(graphColumn, 1);
  // The panel keeps its width whatever it shows, and scrolls where the
  // window is lower than it.
  sideScroll_ = new QScrollArea(this);
  sideScroll_->setWidgetResizable(true);
  sideScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sideScroll_->setFrameShape(QFrame::NoFrame);
  side_ = new QWidget(sideScroll_);
  buildSide(side_);
  sideScroll_->setWidget(side_);
  body->addWidget(sideScroll_);
  top->addLayout(body, 1);

  if (preferences_) {
    // The stored class is parked in a property until applyTexts fills the combo box and selects
    // it.
    class_->setProperty("stored", q(preferences_->value(kClassKey)));
    // Stored thresholds go through the same check as typed ones: words that are not valid numbers,
    // or repeat an earlier value, are dropped.
    for (const QString& word : q(preferences_->value(kThresholdsKey)).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const auto lux = luxTyped(word);
      if (lux && std::find(thresholds_.begin(), thresholds_.end(), *lux) == thresholds_.end())
        thresholds_.push_back(*lux);
    }
  }

  follow_ = new QTimer(this);
  follow_->setSingleShot(true);
  follow_->setInterval(kFollowMilliseconds);
  // A timer tick takes in the changes gathered since the last one, without forcing a rebuild.
  connect(follow_, &QTimer::timeout, this, [this] { followRecords(false); });
  connect(openButton_, &QPushButton::clicked, this, &AnalysisWindow::chooseRecordFile);
  connect(currentButton_, &QPushButton::clicked, this, &AnalysisWindow::showCurrentRecords);
  connect(graph_, &AnalysisGraph::selectionChanged, this, &AnalysisWindow::refreshStatistics);
  connect(graph_, &AnalysisGraph::cursorMoved, this, &AnalysisWindow::showCursor);
  // The subscription is released first thing in the destructor, so no store change reaches a
  // window being destroyed.
  subscription_ = live_.subscribe([this](RecordChange change) { onStoreChanged(change); });
  applyTexts();
  graph_->setSeries(&series_);
  // The first follow always rebuilds, so the window opens on the current records.
  followRecords(true);
}

// The place is kept also when the program ends with the window open; a
// report being written is finished first, its answer no longer shown.
AnalysisWindow::~AnalysisWindow() {
  live_.unsubscribe(subscription_);
  place_.keep();
  // Closing the bridge before joining means a result the thread posts now is not delivered to this
  // window.
  bridge_->close();
  // The join waits for a report still being written, so the thread never outlives the data it
  // captured through this.
  if (reportThread_.joinable()) reportThread_.join();
}

void AnalysisWindow::buildSide(QWidget* side) {
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  statisticsGroup_ = new QGroupBox(side);
  auto* values = new QGridLayout(statisticsGroup_);
  values->setColumnStretch(1, 1);
  for (int i = 0; i < kValueCount; ++i) {
    captions_[i] = new QLabel(statisticsGroup_);
    captions_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Every value starts as a dash until refreshStatistics fills it in.
    values_[i] = new QLabel(QStringLiteral("—"), statisticsGroup_);
    values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_[i]->setFocusPolicy(Qt::TabFocus);
    values_[i]->setWordWrap(true);
    values->addWidget(captions_[i], i, 0);
    values->addWidget(values_[i], i, 1);
  }
  boundNote_ = new QLabel(statisticsGroup_);
  boundNote_->setWordWrap(true);
  boundNote_->setFocusPolicy(Qt::TabFocus);
  // The note spans both columns below the last value and is shown only for lower-bound figures.
  values->addWidget(boundNote_, kValueCount, 0, 1, 2);
  column->addWidget(statisticsGroup_);

  auto* classRow = new QHBoxLayout;
  classCaption_ = new QLabel(side);
  class_ = new QComboBox(side);
  speakChoiceByName(class_);
  classCaption_->setBuddy(class_);
  classRow->addWidget(classCaption_);
  classRow->addWidget(class_, 1);
  column->addLayout(classRow);

  thresholdsGroup_ = new QGroupBox(side);
  auto* thresholds = new QGridLayout(thresholdsGroup_);
  thresholdTable_ = new QTableWidget(0, 3, thresholdsGroup_);
  thresholdTable_->verticalHeader()->hide();
  thresholdTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  thresholdTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
  thresholdTable_->setSelectionMode(QAbstractItemView::SingleSelection);
  thresholdTable_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
  newThresholdCaption_ = new QLabel(thresholdsGroup_);
  newThreshold_ = new QLineEdit(thresholdsGroup_);
  newThresholdCaption_->setBuddy(newThreshold_);
  addButton_ = new QPushButton(thresholdsGroup_);
  removeButton_ = new QPushButton(thresholdsGroup_);
  thresholds->addWidget(thresholdTable_, 0, 0, 1, 2);
  thresholds->addWidget(newThresholdCaption_, 1, 0, 1, 2);
  thresholds->addWidget(newThreshold_, 2, 0);
  thresholds->addWidget(addButton_, 2, 1);
  thresholds->addWidget(removeButton_, 3, 1);
  column->addWidget(thresholdsGroup_);

  auto* buttons = new QGridLayout;
  allButton_ = new QPushButton(side);
  copyButton_ = new QPushButton(side);
  csvButton_ = new QPushButton(side);
  pdfButton_ = new QPushButton(side);
  buttons->addWidget(allButton_, 0, 0);
  buttons->addWidget(copyButton_, 0, 1);
  buttons->addWidget(csvButton_, 1, 0);
  buttons->addWidget(pdfButton_, 1, 1);
  column->addLayout(buttons);
  column->addStretch(1);

  // activated fires only on a choice made in the box, not when applyTexts refills it, so
  // preferences are written only for real choices.
  connect(class_, &QComboBox::activated, this, [this] {
    keepChoices();
    refreshLevels();
    refreshStatistics();
  });
  connect(addButton_, &QPushButton::clicked, this, &AnalysisWindow::addTypedThreshold);
  connect(newThreshold_, &QLineEdit::returnPressed, this, &AnalysisWindow::addTypedThreshold);
  connect(removeButton_, &QPushButton::clicked, this, &AnalysisWindow::removeThreshold);
  // Delete in the table removes the threshold at hand, as the button does.
  auto* remove = new QShortcut(QKeySequence::Delete, thresholdTable_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &AnalysisWindow::removeThreshold);
  connect(thresholdTable_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    const int row = item->row();
    // Only the threshold column is editable. Edits to rows beyond thresholds_ are ignored.
    if (item->column() != 0 || row < 0 || row >= int(thresholds_.size())) return;
    const auto lux = luxTyped(item->text());
    // A value already used by another row counts as twice. Retyping the row's own value does not,
    // and is simply taken.
    const bool twice = lux && *lux != thresholds_[size_t(row)] &&
                       std::find(thresholds_.begin(), thresholds_.end(), *lux) != thresholds_.end();
    if (lux && !twice) {
      thresholds_[size_t(row)] = *lux;
      say({});
      keepChoices();
      refreshLevels();
      refreshStatistics();
      return;
    }
    say(q(lux ? analysisText(AnalysisTextThresholdTwice, analysisTexts().language().get(),
                             luxNumber(*lux).toStdString())
              : text(AnalysisTextThresholdRefused)));
    // The old value is put back with the table's signals blocked, so this handler is not entered
    // again. Example: with rows 100 and 500, typing 500 into the first row restores 100 and says
    // 500 is there already.
    const QSignalBlocker quiet(thresholdTable_);
    item->setText(luxNumber(thresholds_[size_t(row)]));
  });
  connect(allButton_, &QPushButton::clicked, this, [this] {
    // The selection is cleared as well, so the statistics and their title go back to all records.
    graph_->view().clearSelection();
    graph_->view().showEverything();
    graph_->viewChanged();
    refreshStatistics();
  });
  connect(copyButton_, &QPushButton::clicked, this, &AnalysisWindow::copyGraph);
  connect(csvButton_, &QPushButton::clicked, this, &AnalysisWindow::exportCsv);
  connect(pdfButton_, &QPushButton::clicked, this, &AnalysisWindow::exportPdf);
}

// The panel as wide as its longest caption beside its widest value, in the
// language shown; the thresholds' table as high as a few rows.
void AnalysisWindow::fitSide() {
  // Example: widest caption 150 px, spacing 6, widest value 140, margins 9 + 9 and an average
  // character of 7 give 150 + 6 + 140 + 18 + 14 = 328 px. That is then raised if the buttons or
  // the class row need more.
  const QFontMetrics metrics(side_->font());
  int captions = 0;
  for (QLabel* caption : captions_) captions = std::max(captions, metrics.horizontalAdvance(caption->text()));
  int widest = 0;
  for (const char* value : kWidestValues) widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(value)));
  const QGridLayout* grid = static_cast<QGridLayout*>(statisticsGroup_->layout());
  const QMargins group = statisticsGroup_->contentsMargins() + grid->contentsMargins();
  // The larger of the grid's spacing and the style's default, since the grid may report -1 when it
  // follows the style.
  const int spacing = std::max(grid->horizontalSpacing(), style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
  int width = captions + spacing + widest + group.left() + group.right() + 2 * metrics.averageCharWidth();
  // The buttons side by side, and the class's choice, fit too.
  for (QPushButton* b : {allButton_, copyButton_, csvButton_, pdfButton_})
    width = std::max(width, 2 * b->sizeHint().width() + spacing + 8);
  width = std::max(width, classCaption_->sizeHint().width() + class_->sizeHint().width() + spacing);
  side_->setFixedWidth(width);
  // The scroll area is widened by a vertical scroll bar and 2 pixels, so the panel keeps its width
  // when the bar appears.
  sideScroll_->setFixedWidth(width + sideScroll_->verticalScrollBar()->sizeHint().width() + 2);
  // Header height, four default rows, and the frame on both edges.
  const int rows = thresholdTable_->horizontalHeader()->sizeHint().height() +
                   kThresholdRowsShown * thresholdTable_->verticalHeader()->defaultSectionSize() +
                   2 * thresholdTable_->frameWidth();
  thresholdTable_->setFixedHeight(rows);
}

std::string AnalysisWindow::text(int entry) const { return std::string(analysisTexts().text(entry)); }

void AnalysisWindow::showSource() {
  const auto t = [this](int entry) { return q(text(entry)); };
  setWindowTitle(file_ ? t(AnalysisTextWindowTitle) + QStringLiteral(" — ") + q(file_->recordFileName)
                       : t(AnalysisTextWindowTitle));
  showValue(source_, file_ ? QDir::toNativeSeparators(q(file_->recordFilePath)) : t(AnalysisTextCurrentRecords));
}

void AnalysisWindow::applyTexts() {
  const auto t = [this](int entry) { return q(text(entry)); };
  showSource();
  source_->setAccessibleName(spoken(t(AnalysisTextRecordFile)));
  openButton_->setText(t(AnalysisTextOpenFile));
  currentButton_->setText(t(AnalysisTextShowCurrent));
  graph_->setAccessibleName(t(AnalysisTextGraph));
  graph_->setAccessibleDescription(t(AnalysisTextGraphKeys));
  graph_->setTexts(text(AnalysisTextLuxAxis), text(AnalysisTextTimeAxis), text(AnalysisTextNoValues),
                   text(AnalysisTextOverMark));
  keys_->setText(t(AnalysisTextGraphKeys));
  for (int i = 0; i < kValueCount; ++i) {
    captions_[i]->setText(t(kValueCaptions[i]));
    values_[i]->setAccessibleName(t(kValueNames[i]));
  }
  boundNote_->setText(t(AnalysisTextLowerBoundNote));
  boundNote_->setAccessibleName(t(AnalysisTextLowerBoundNote));
  classCaption_->setText(t(AnalysisTextClassField));
  class_->setAccessibleName(spoken(t(AnalysisTextClassField)));
  {
    // The stored class the first time, else the one chosen.
    QString key = class_->currentData().toString();
    if (key.isEmpty()) key = class_->property("stored").toString();
    class_->clear();
    for (Responsivity r : kResponsivities) class_->addItem(t(classText(r)), q(std::string(responsivityKey(r))));
    class_->setCurrentIndex(std::max(0, class_->findData(key)));
  }
  thresholdsGroup_->setTitle(spoken(t(AnalysisTextThresholdsField)));
  thresholdTable_->setAccessibleName(spoken(t(AnalysisTextThresholdsField)));
  thresholdTable_->setHorizontalHeaderLabels(
      {t(AnalysisTextThresholdColumn), t(AnalysisTextAboveColumn), t(AnalysisTextAtOrBelowColumn)});
  newThresholdCaption_->setText(t(AnalysisTextNewThreshold));
  newThreshold_->setAccessibleName(spoken(t(AnalysisTextNewThreshold)));
  addButton_->setText(t(AnalysisTextAddThreshold));
  removeButton_->setText(t(AnalysisTextRemoveThreshold));
  allButton_->setText(t(AnalysisTextShowAll));
  copyButton_->setText(t(AnalysisTextCopyGraph));
  csvButton_->setText(t(AnalysisTextExportCsv));
  pdfButton_->setText(t(AnalysisTextExportPdf));
  // A button is called by its caption as spoken.
  for (QPushButton* b :
       {openButton_, currentButton_, addButton_, removeButton_, allButton_, copyButton_, csvButton_, pdfButton_})
    b->setAccessibleName(spoken(b->text()));
  status_->setAccessibleName(t(AnalysisTextMessage));
  // Widths are measured after the texts are set, because they depend on the language shown.
  fitSide();
  refreshLevels();
  refreshStatistics();
}

// The file's records while a file is shown, otherwise the live store's.
const RecordArray& AnalysisWindow::records() const { return file_ ? file_->records : live_.records; }

double AnalysisWindow::interval() const {
  // A file's own recording settings give its interval; live data uses the program's settings.
  return recordIntervalSeconds(fileSettings_ ? *fileSettings_ : recordSettingsOf(settings_));
}

Responsivity AnalysisWindow::responsivity() const {
  // An unknown or empty key counts as irresponsive, which leaves the verdict unjudged.
  return responsivityFromKey(class_->currentData().toString().toStdString()).value_or(Responsivity::Irresponsive);
}

void AnalysisWindow::onStoreChanged(RecordChange change) {
  // While a file is shown, live changes are ignored; showCurrentRecords rebuilds from the store
  // when switching back.
  if (file_) return;
  // Any change other than an append forces a full rebuild at the next follow.
  if (change != RecordChange::Appended) replaced_ = true;
  // A running timer is not restarted, so a steady stream of appends is taken in every
  // kFollowMilliseconds instead of being postponed indefinitely.
  if (!follow_->isActive()) follow_->start();
}

void AnalysisWindow::followRecords(bool rebuild) {
  follow_->stop();
  // A rebuild happens when asked for, after a replace, or when series_.follow reports it could not
  // extend with the new records.
  if (rebuild || replaced_ || !series_.follow(records())) {
    replaced_ = false;
    series_.rebuild(records(), interval());
    // setSeries clears the view, so after a rebuild the graph shows everything again. A plain
    // extension keeps the view and only widens its bounds.
    graph_->setSeries(&series_);
  } else {
    graph_->seriesChanged();
  }
  refreshStatistics();
}

SampleRange AnalysisWindow::statisticsSpan() const {
  // A selection narrows the statistics to the samples between its two times; otherwise every
  // sample counts.
  if (const auto selection = graph_->view().selection()) return series_.between(selection->first, selection->second);
  return {0, series_.size()};
}

void AnalysisWindow::refreshStatistics() {
  const int language = analysisTexts().language().get();
  const SampleRange span = statisticsSpan();
  const SpanStatistics s = spanStatistics(series_.summary(), span.first, span.last, thresholds_);
  const ExposureJudgement j = judgeSpanExposure(series_.summary(), span.first, span.last, responsivity());
  statisticsGroup_->setTitle(q(text(graph_->view().selection() ? AnalysisTextSelection : AnalysisTextAllRecords)) +
                             QStringLiteral(" (%1)").arg(span.size()));
  const SpanSummary& m = s.summary;
  const RecordingSummary& summary = series_.summary();
  const bool tenths = showsTenths(series_.recordIntervalSeconds());
  // The span's first and last samples with a time, and the time between.
  std::optional<double> start, end;
  // Samples without a time have NaN days. The first timed sample from the front and the last from
  // the back bound the span. Example: days NaN, 1.0, 1.5, NaN give start 1.0, end 1.5, and a
  // duration of 0.5 day = 43200 s.
  for (size_t i = span.first; i < span.last && !start; ++i)
    if (!std::isnan(summary.days(i))) start = summary.days(i);
  for (size_t i = span.last; i > span.first && !end; --i)
    if (!std::isnan(summary.days(i - 1))) end = summary.days(i - 1);
  const auto time = [tenths](std::optional<double> days) {
    return days ? shownTime({*days, OleDate::Valid}, tenths) : QStringLiteral("—");
  };
  showValue(values_[DisplayStart], time(start));
  showValue(values_[DisplayEnd], time(end));
  showValue(values_[DisplayDuration],
            start && end ? q(durationText((*end - *start) * kSecondsPerDay, tenths)) : QStringLiteral("—"));
  const auto extreme = [](const std::optional<ValueAt>& v) { return v ? std::optional<double>(v->lux) : std::nullopt; };
  // When exposure is only a lower bound, exposure, annual exposure and the threshold shares are
  // shown as bounds, and the note appears.
  const bool bound = m.exposure.lowerBound;
  showValue(values_[DisplayMean], q(reportLux(m.mean)));
  showValue(values_[DisplayMedian], q(reportLux(s.ranks ? std::optional<double>(s.ranks->median) : std::nullopt)));
  showValue(values_[DisplayDeviation], q(reportLux(m.standardDeviation)));
  showValue(values_[DisplayMinimum], q(reportLux(extreme(m.minimum))));
  showValue(values_[DisplayMaximum], q(reportLux(extreme(m.maximum))));
  showValue(values_[DisplayExposure], q(bounded(reportLuxHours(m.exposure.luxHours, 2), bound)));
  showValue(values_[DisplayAnnual], q(bounded(reportLuxHours(s.projectedAnnualLuxHours, 0), bound)));
  // The irresponsive class is not judged, so the verdict shows a dash with no colour.
  const bool judged = responsivity() != Responsivity::Irresponsive;
  const int verdict = judgementVerdict(j);
  showValue(values_[DisplayVerdict], judged ? q(analysisText(verdict, language)) : QStringLiteral("—"));
  // Green and red say within and beyond; a judgement that cannot be made,
  // or is not sure, is not green.
  values_[DisplayVerdict]->setStyleSheet(!judged || verdict == AnalysisTextNotJudged ? QString()
                                         : verdict == AnalysisTextExceedsLimit ? QStringLiteral("color: #c81414; font-weight: bold")
                                         : verdict == AnalysisTextWithinLimitUnsure
                                             ? QStringLiteral("color: #a05000; font-weight: bold")
                                             : QStringLiteral("color: #007832; font-weight: bold"));
  boundNote_->setVisible(bound);
  refreshThresholdRows(s.thresholds, bound);
  const bool any = !span.empty();
  csvButton_->setEnabled(any);
  // PDF stays off while a report is being written; reportDone runs this again to turn it back on.
  pdfButton_->setEnabled(any && !reportBusy());
  // Going back to current records only makes sense while a file is shown.
  currentButton_->setEnabled(file_.has_value());
}

// One row per threshold: its value (editable), the shares above and at or
// below it.
void AnalysisWindow::refreshThresholdRows(const std::vector<ThresholdTime>& times, bool lowerBound) {
  // Signals are blocked so that filling cells does not reach the itemChanged handler as if the
  // user had edited them.
  const QSignalBlocker quiet(thresholdTable_);
  thresholdTable_->setRowCount(int(thresholds_.size()));
  for (size_t row = 0; row < thresholds_.size(); ++row) {
    // A threshold without a computed share shows dashes.
    const ThresholdTime* time = row < times.size() ? &times[row] : nullptr;
    const QString cells[] = {
        luxNumber(thresholds_[row]),
        time ? q(bounded(reportShare(time->shareAbove), lowerBound)) : QStringLiteral("—"),
        time ? q(bounded(reportShare(time->shareAtOrBelow), lowerBound, true)) : QStringLiteral("—")};
    for (int c = 0; c < 3; ++c) {
      QTableWidgetItem* item = thresholdTable_->item(int(row), c);
      // Cells are created once with their alignment and flags, then only their text changes;
      // column 0 alone is editable.
      if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(c == 0 ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                              : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        thresholdTable_->setItem(int(row), c, item);
      }
      item->setText(cells[c]);
    }
  }
}

void AnalysisWindow::refreshLevels() {
  const int language = analysisTexts().language().get();
  std::vector<GraphLevel> levels;
  for (double lux : thresholds_) levels.push_back({lux, kThresholdColour, shortLux(lux)});
  // A limit line is added only when the class has a limiting illuminance.
  if (const auto limit = cie157Limits(responsivity()).limitingLux)
    levels.push_back({*limit, kLimitColour, analysisText(AnalysisTextLimitLine, language, shortLux(*limit))});
  graph_->setLevels(std::move(levels));
}

void AnalysisWindow::showCursor(std::optional<double> days) {
  // No nearest sample, because the cursor left the plot or there are no samples, shows a dash.
  const auto index = days ? series_.nearest(*days) : std::nullopt;
  if (!index) {
    showValue(values_[DisplayCursor], QStringLiteral("—"));
    return;
  }
  // The time shown is the cursor's own, not the time of the nearest sample whose value follows it.
  const QString time = shownTime({*days, OleDate::Valid}, showsTenths(series_.recordIntervalSeconds()));
  const RecordingSummary& s = series_.summary();
  QString value;
  switch (s.kind(*index)) {
    case ReadingKind::Valid:
      value = q(reportLux(s.lux(*index)));
      break;
    case ReadingKind::Over:
      value = q(text(AnalysisTextOver));
      break;
    case ReadingKind::NoValue:
      value = q(text(AnalysisTextNoValue));
      break;
    case ReadingKind::NoSensor:
      value = q(text(AnalysisTextNoSensor));
      break;
  }
  showValue(values_[DisplayCursor], time + QStringLiteral(" — ") + value);
}

void AnalysisWindow::say(const QString& message) { showValue(status_, message); }

bool AnalysisWindow::addThreshold(const QString& typed) {
  const auto lux = luxTyped(typed);
  // A refused value beeps and explains why. addTypedThreshold clears the field only on success, so
  // the typed text stays there for correcting.
  if (!lux || std::find(thresholds_.begin(), thresholds_.end(), *lux) != thresholds_.end()) {
    QApplication::beep();
    say(q(lux ? analysisText(AnalysisTextThresholdTwice, analysisTexts().language().get(),
                             luxNumber(*lux).toStdString())
              : text(AnalysisTextThresholdRefused)));
    return false;
  }
  thresholds_.push_back(*lux);
  say({});
  keepChoices();
  refreshLevels();
  refreshStatistics();
  return true;
}

void AnalysisWindow::addTypedThreshold() {
  if (addThreshold(newThreshold_->text())) newThreshold_->clear();
}

void AnalysisWindow::removeThreshold() {
  const int row = thresholdTable_->currentRow();
  // The table's rows are written in thresholds_'s order, so its current row indexes thresholds_
  // directly.
  if (row < 0 || row >= int(thresholds_.size())) return;
  thresholds_.erase(thresholds_.begin() + row);
  keepChoices();
  refreshLevels();
  refreshStatistics();
}

void AnalysisWindow::keepChoices() {
  if (!preferences_) return;
  QStringList words;
  for (double lux : thresholds_) words << luxNumber(lux);
  // A space-separated list of luxNumber texts, which the constructor reads back through luxTyped.
  preferences_->setValue(kThresholdsKey, words.join(QLatin1Char(' ')).toStdString());
  preferences_->setValue(kClassKey, class_->currentData().toString().toStdString());
}

void AnalysisWindow::chooseRecordFile() {
  const QString path = QFileDialog::getOpenFileName(
      this, spoken(q(text(AnalysisTextOpenFile))), QString(),
      QStringLiteral("Lumetrevisor record (*.lxrd);;Lumetrevisor logbook (*.lxlg)"));
  if (path.isEmpty()) return;
  // A logbook of several meters opens in a window of its own.
  if (isLogbookFile(path.toStdString())) {
    if (logbookOpener_) {
      logbookOpener_(path);
    } else {
      openLogbookWindow(path, {preferences_, &ui_, heldFiles_, {}, {}}, parentWidget());
    }
    return;
  }
  openRecordFile(path);
}

bool AnalysisWindow::openRecordFile(const QString& path) {
  // Refused as File > Open refuses it, with the same words.
  RecordFileLoad load = loadRecordFile(path.toStdString());
  // A problem found while loading is shown and leaves the window on whatever it showed before.
  if (const auto problem = recordFileLoadProblem(path.toStdString(), load, languageTable())) {
    QMessageBox::warning(this, windowTitle(), q(*problem));
    return false;
  }
  RecordFileContents& c = load.decoded.contents;
  // The file's settings and header are taken from the contents first; takeRecordFile then fills
  // file_ from them, replacing any earlier file.
  fileSettings_ = c.settings;
  fileHeader_ = c.header;
  takeRecordFile(file_.emplace(), c, path.toStdString());
  followRecords(true);
  showSource();
  return true;
}

void AnalysisWindow::showCurrentRecords() {
  // Back to the live store; the forced rebuild drops the file's samples.
  file_.reset();
  fileSettings_.reset();
  followRecords(true);
  showSource();
}

void AnalysisWindow::exportCsv() {
  const SampleRange span = statisticsSpan();
  const QString path = QFileDialog::getSaveFileName(this, spoken(q(text(AnalysisTextExportCsv))), QString(),
                                                    QStringLiteral("CSV (*.csv)"));
  // A file the program holds open elsewhere is refused before anything is written.
  if (path.isEmpty() || refuseHeldFile(this, heldFiles_, path)) return;
  // The program's CSV symbols; a file's own header and interval.
  AppSettings settings = settings_;
  if (file_) {
    // Only the copy is changed, so settings_ keeps the program's own values.
    storeRecordSettings(settings, *fileSettings_);
    storeRecordHeader(settings, fileHeader_);
  }
  // Only the statistics span is exported, the selection if there is one.
  exportRecordCsv(path.toStdString(), file_ ? *file_ : live_, settings, meter_.identity(), ui_, languageTable(),
                  csvEncoding_, {span.first, span.last});
}

void AnalysisWindow::exportPdf() {
  // A second report waits for the first to finish; the button is also disabled meanwhile.
  if (reportBusy()) return;
  const QString path = QFileDialog::getSaveFileName(this, spoken(q(text(AnalysisTextExportPdf))), QString(),
                                                    QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty() || refuseHeldFile(this, heldFiles_, path)) return;
  writeReport(path);
}

void AnalysisWindow::writeReport(const QString& path) {
  // Checked here too, as well as in exportPdf, so no second thread is ever assigned over a running
  // one.
  if (reportBusy()) return;
  const SampleRange span = statisticsSpan();
  // An empty span writes no report.
  if (span.empty()) return;
  const RecordStore& store = file_ ? *file_ : live_;
  const Responsivity r = responsivity();
  // What the thread draws from, its own: the store goes on growing while a
  // recording runs, and another file may be opened meanwhile.
  struct Job {
    RecordingDescription description;
    RecordArray records;
    SampleRange span;
    std::vector<double> thresholds;
    std::optional<Responsivity> responsivity;
    int language;
    std::string path;
  };
  // A fileBound of 1 takes the identity stored with the records; otherwise the connected meter's
  // identity is used.
  auto job = std::make_shared<Job>(Job{{store.recordFileName, file_ ? fileHeader_ : recordHeaderOf(settings_),
                                        store.state.fileBound == 1 ? store.fileIdentity : meter_.identity(),
                                        fileSettings_ ? *fileSettings_ : recordSettingsOf(settings_)},
                                       store.records,
                                       span,
                                       thresholds_,
                                       r == Responsivity::Irresponsive ? std::nullopt : std::optional<Responsivity>(r),
                                       analysisTexts().language().get(),
                                       path.toStdString()});
  // The bridge is reopened before the thread starts, so the post at its end can be delivered.
  bridge_->reopen();
  reportThread_ = std::thread([this, job] {
    const render::RecordingReportRequest request{job->description, job->records,    job->span.first,
                                                 job->span.last,   job->thresholds, job->responsivity,
                                                 job->language};
    std::optional<std::string> error = render::writeRecordingReport(job->path, request);
    // reportDone runs on the GUI thread through the bridge and joins the thread there.
    bridge_->post([this, error = std::move(error)] { reportDone(error); });
  });
  // refreshStatistics in reportDone enables the button again once the report is done.
  pdfButton_->setEnabled(false);
  say(q(text(AnalysisTextReportBusy)));
}

void AnalysisWindow::reportDone(const std::optional<std::string>& error) {
  // The thread has already posted its result, so this join only waits for it to return.
  if (reportThread_.joinable()) reportThread_.join();
  say({});
  // Turns PDF back on through reportBusy and refreshes the displays.
  refreshStatistics();
  if (error) QMessageBox::warning(this, windowTitle(), q(*error));
}

void AnalysisWindow::copyGraph() { QApplication::clipboard()->setImage(graph_->picture()); }

void AnalysisWindow::showWindow() {
  // place_ shows the window at its kept place and size.
  place_.show();
  graph_->setFocus();
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
  // The place is kept on every close, so it also survives a window closed before the program ends.
  place_.keep();
  QWidget::closeEvent(event);
}

}  // namespace lmv::gui
