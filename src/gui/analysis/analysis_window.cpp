#include "gui/analysis/analysis_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "gui/kit/free_window.h"
#include "gui/kit/held_file_box.h"
#include "analysis/analysis_texts.h"
#include "analysis/exposure_steps.h"
#include "analysis/report_rows.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "files/record_file.h"
#include "files/record_file_io.h"
#include "gui/analysis/analysis_graph.h"
#include "link/meter_session.h"
#include "record/time_text.h"
#include "render/recording_report.h"
#include "ui/language_table.h"
#include "ui/window_placement.h"

namespace lmv::gui {
namespace {

constexpr char kPlaceKey[] = "analysisWindow";
constexpr char kClassKey[] = "analysisClass";
constexpr char kThresholdsKey[] = "analysisThresholds";
// Samples arriving while a recording runs are taken in at most this often.
constexpr int kFollowMilliseconds = 200;

QString q(const std::string& s) { return QString::fromStdString(s); }

// A number typed with either decimal symbol.
std::optional<double> luxTyped(QString text) {
  text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

QString luxNumber(double lux) { return QString::number(lux, 'g', 10); }

int classText(Responsivity r) {
  return r == Responsivity::Irresponsive ? AnalysisTextClassIrresponsive : responsivityText(r);
}

// The displays beside the graph: their captions (the report's) and names.
constexpr int kValueCaptions[] = {AnalysisTextMean,     AnalysisTextMedian,         AnalysisTextDeviation,
                                  AnalysisTextMinimum,  AnalysisTextMaximum,        AnalysisTextLuxHours,
                                  AnalysisTextAnnualExposure, AnalysisTextNameVerdict};
constexpr int kValueNames[] = {AnalysisTextNameMean,    AnalysisTextNameMedian,     AnalysisTextNameDeviation,
                               AnalysisTextNameMinimum, AnalysisTextNameMaximum,    AnalysisTextNameExposure,
                               AnalysisTextAnnualExposure, AnalysisTextNameVerdict};
constexpr int kValueCount = int(std::size(kValueCaptions));
static_assert(std::size(kValueNames) == kValueCount);

}  // namespace

AnalysisWindow::AnalysisWindow(const RecordStore& live, const AppSettings& settings, MeterSession& meter, UiHost& ui,
                               Preferences* preferences, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      live_(live),
      settings_(settings),
      meter_(meter),
      ui_(ui),
      preferences_(preferences),
      place_(this, preferences, kPlaceKey, QSize(1000, 620)),
      series_(1.0) {
  setObjectName(QStringLiteral("analysisWindow"));
  auto* top = new QVBoxLayout(this);
  auto* sourceRow = new QHBoxLayout;
  source_ = new QLabel(this);
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
  graphColumn->addWidget(graph_, 1);
  graphColumn->addWidget(keys_);
  body->addLayout(graphColumn, 1);
  auto* side = new QWidget(this);
  buildSide(side);
  body->addWidget(side);
  top->addLayout(body, 1);

  if (preferences_) {
    class_->setProperty("stored", q(preferences_->value(kClassKey)));
    for (const QString& word : q(preferences_->value(kThresholdsKey)).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (const auto lux = luxTyped(word)) thresholds_.push_back(*lux);
  }
  for (double lux : thresholds_) thresholdList_->addItem(luxNumber(lux));
  for (int i = 0; i < thresholdList_->count(); ++i)
    thresholdList_->item(i)->setFlags(thresholdList_->item(i)->flags() | Qt::ItemIsEditable);

  follow_ = new QTimer(this);
  follow_->setSingleShot(true);
  follow_->setInterval(kFollowMilliseconds);
  connect(follow_, &QTimer::timeout, this, [this] { followRecords(false); });
  connect(openButton_, &QPushButton::clicked, this, &AnalysisWindow::chooseRecordFile);
  connect(currentButton_, &QPushButton::clicked, this, &AnalysisWindow::showCurrentRecords);
  connect(graph_, &AnalysisGraph::selectionChanged, this, &AnalysisWindow::refreshStatistics);
  connect(graph_, &AnalysisGraph::cursorMoved, this, &AnalysisWindow::showCursor);
  subscription_ = live_.subscribe([this](RecordChange change) { onStoreChanged(change); });
  applyTexts();
  graph_->setSeries(&series_);
  followRecords(true);
}

// The place is kept also when the program ends with the window open.
AnalysisWindow::~AnalysisWindow() {
  live_.unsubscribe(subscription_);
  place_.keep();
}

void AnalysisWindow::buildSide(QWidget* side) {
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  statisticsGroup_ = new QGroupBox(side);
  auto* values = new QFormLayout(statisticsGroup_);
  static_assert(kValueCount == kDisplays);
  for (int i = 0; i < kValueCount; ++i) {
    captions_[i] = new QLabel(statisticsGroup_);
    values_[i] = new QLabel(QStringLiteral("—"), statisticsGroup_);
    values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_[i]->setFocusPolicy(Qt::TabFocus);
    values->addRow(captions_[i], values_[i]);
  }
  shares_ = new QLabel(statisticsGroup_);
  shares_->setWordWrap(true);
  shares_->setFocusPolicy(Qt::TabFocus);
  values->addRow(shares_);
  cursorCaption_ = new QLabel(statisticsGroup_);
  cursor_ = new QLabel(QStringLiteral("—"), statisticsGroup_);
  values->addRow(cursorCaption_, cursor_);
  column->addWidget(statisticsGroup_);

  auto* classRow = new QFormLayout;
  classCaption_ = new QLabel(side);
  class_ = new QComboBox(side);
  classCaption_->setBuddy(class_);
  classRow->addRow(classCaption_, class_);
  column->addLayout(classRow);

  thresholdsGroup_ = new QGroupBox(side);
  auto* thresholds = new QGridLayout(thresholdsGroup_);
  thresholdList_ = new QListWidget(thresholdsGroup_);
  thresholdList_->setMaximumHeight(110);
  newThresholdCaption_ = new QLabel(thresholdsGroup_);
  newThreshold_ = new QLineEdit(thresholdsGroup_);
  newThresholdCaption_->setBuddy(newThreshold_);
  addButton_ = new QPushButton(thresholdsGroup_);
  removeButton_ = new QPushButton(thresholdsGroup_);
  thresholds->addWidget(thresholdList_, 0, 0, 1, 2);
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

  connect(class_, &QComboBox::activated, this, [this] {
    keepChoices();
    refreshLevels();
    refreshStatistics();
  });
  connect(addButton_, &QPushButton::clicked, this, &AnalysisWindow::addThreshold);
  connect(newThreshold_, &QLineEdit::returnPressed, this, &AnalysisWindow::addThreshold);
  connect(removeButton_, &QPushButton::clicked, this, &AnalysisWindow::removeThreshold);
  // Delete in the list removes the threshold at hand, as the button does.
  auto* remove = new QShortcut(QKeySequence::Delete, thresholdList_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &AnalysisWindow::removeThreshold);
  connect(thresholdList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = thresholdList_->row(item);
    if (row < 0 || row >= int(thresholds_.size())) return;
    if (const auto lux = luxTyped(item->text())) {
      thresholds_[size_t(row)] = *lux;
      keepChoices();
      refreshLevels();
      refreshStatistics();
    } else {
      const QSignalBlocker quiet(thresholdList_);
      item->setText(luxNumber(thresholds_[size_t(row)]));
    }
  });
  connect(allButton_, &QPushButton::clicked, this, [this] {
    graph_->view().clearSelection();
    graph_->view().showEverything();
    graph_->viewChanged();
    refreshStatistics();
  });
  connect(copyButton_, &QPushButton::clicked, this, &AnalysisWindow::copyGraph);
  connect(csvButton_, &QPushButton::clicked, this, &AnalysisWindow::exportCsv);
  connect(pdfButton_, &QPushButton::clicked, this, &AnalysisWindow::exportPdf);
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
  graph_->setTexts(text(AnalysisTextLuxAxis), text(AnalysisTextTimeAxis), text(AnalysisTextNoValues));
  keys_->setText(t(AnalysisTextGraphKeys));
  for (int i = 0; i < kValueCount; ++i) {
    captions_[i]->setText(t(kValueCaptions[i]));
    values_[i]->setAccessibleName(t(kValueNames[i]));
  }
  cursorCaption_->setText(t(AnalysisTextCursor));
  cursor_->setAccessibleName(t(AnalysisTextCursor));
  shares_->setAccessibleName(spoken(t(AnalysisTextThresholdsField)));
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
  thresholdList_->setAccessibleName(spoken(t(AnalysisTextThresholdsField)));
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
  refreshLevels();
  refreshStatistics();
}

const RecordArray& AnalysisWindow::records() const { return file_ ? file_->records : live_.records; }

double AnalysisWindow::interval() const {
  return recordIntervalSeconds(fileSettings_ ? *fileSettings_ : recordSettingsOf(settings_));
}

Responsivity AnalysisWindow::responsivity() const {
  return responsivityFromKey(class_->currentData().toString().toStdString()).value_or(Responsivity::Irresponsive);
}

void AnalysisWindow::onStoreChanged(RecordChange change) {
  if (file_) return;
  if (change != RecordChange::Appended) replaced_ = true;
  if (!follow_->isActive()) follow_->start();
}

void AnalysisWindow::followRecords(bool rebuild) {
  follow_->stop();
  if (rebuild || replaced_ || !series_.follow(records())) {
    replaced_ = false;
    series_.rebuild(records(), interval());
    graph_->setSeries(&series_);
  } else {
    graph_->seriesChanged();
  }
  refreshStatistics();
}

SampleRange AnalysisWindow::statisticsSpan() const {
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
  const auto extreme = [](const std::optional<ValueAt>& v) { return v ? std::optional<double>(v->lux) : std::nullopt; };
  showValue(values_[0], q(reportLux(m.mean)));
  showValue(values_[1], q(reportLux(s.ranks ? std::optional<double>(s.ranks->median) : std::nullopt)));
  showValue(values_[2], q(reportLux(m.standardDeviation)));
  showValue(values_[3], q(reportLux(extreme(m.minimum))));
  showValue(values_[4], q(reportLux(extreme(m.maximum))));
  showValue(values_[5], q(reportLuxHours(m.exposure.luxHours, 2)));
  showValue(values_[6], q(reportLuxHours(s.projectedAnnualLuxHours, 0)));
  const bool judged = responsivity() != Responsivity::Irresponsive;
  showValue(values_[7], judged ? q(analysisText(judgementVerdict(j), language)) : QStringLiteral("—"));
  values_[7]->setStyleSheet(!judged ? QString()
                            : judgementVerdict(j) == AnalysisTextExceedsLimit
                                ? QStringLiteral("color: #c81414; font-weight: bold")
                                : QStringLiteral("color: #007832; font-weight: bold"));
  QStringList shares;
  for (const ThresholdTime& t : s.thresholds) {
    shares << q(analysisText(AnalysisTextShareAbove, language, luxNumber(t.lux).toStdString())) + QStringLiteral(": ") +
                  q(reportShare(t.shareAbove));
  }
  showValue(shares_, shares.join(QLatin1Char('\n')));
  shares_->setVisible(!shares.isEmpty());
  const bool any = !span.empty();
  csvButton_->setEnabled(any);
  pdfButton_->setEnabled(any);
  currentButton_->setEnabled(file_.has_value());
}

void AnalysisWindow::refreshLevels() {
  const int language = analysisTexts().language().get();
  std::vector<GraphLevel> levels;
  for (double lux : thresholds_) levels.push_back({lux, kThresholdColour, luxNumber(lux).toStdString() + " lx"});
  if (const auto limit = cie157Limits(responsivity()).limitingLux)
    levels.push_back({*limit, kLimitColour, analysisText(AnalysisTextLimitLine, language, reportLux(*limit))});
  graph_->setLevels(std::move(levels));
}

void AnalysisWindow::showCursor(std::optional<double> days) {
  const auto index = days ? series_.nearest(*days) : std::nullopt;
  if (!index) {
    showValue(cursor_, QStringLiteral("—"));
    return;
  }
  QString time = q(absoluteTimeText({*days, OleDate::Valid}));
  time.replace(QLatin1Char(','), QLatin1Char(' '));
  const RecordingSummary& s = series_.summary();
  const double lux = s.lux(*index);
  showValue(cursor_, time + QStringLiteral(" — ") + q(reportLux(std::isnan(lux) ? std::nullopt : std::optional(lux))));
}

void AnalysisWindow::addThreshold() {
  const auto lux = luxTyped(newThreshold_->text());
  if (!lux) {
    QApplication::beep();
    return;
  }
  thresholds_.push_back(*lux);
  auto* item = new QListWidgetItem(luxNumber(*lux));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  {
    const QSignalBlocker quiet(thresholdList_);
    thresholdList_->addItem(item);
  }
  newThreshold_->clear();
  keepChoices();
  refreshLevels();
  refreshStatistics();
}

void AnalysisWindow::removeThreshold() {
  const int row = thresholdList_->currentRow();
  if (row < 0 || row >= int(thresholds_.size())) return;
  thresholds_.erase(thresholds_.begin() + row);
  delete thresholdList_->takeItem(row);
  keepChoices();
  refreshLevels();
  refreshStatistics();
}

void AnalysisWindow::keepChoices() {
  if (!preferences_) return;
  QStringList words;
  for (double lux : thresholds_) words << luxNumber(lux);
  preferences_->setValue(kThresholdsKey, words.join(QLatin1Char(' ')).toStdString());
  preferences_->setValue(kClassKey, class_->currentData().toString().toStdString());
}

void AnalysisWindow::chooseRecordFile() {
  const QString path = QFileDialog::getOpenFileName(this, spoken(q(text(AnalysisTextOpenFile))), QString(),
                                                    QStringLiteral("Lumetrevisor record (*.lxrd)"));
  if (!path.isEmpty()) openRecordFile(path);
}

bool AnalysisWindow::openRecordFile(const QString& path) {
  // Refused as File > Open refuses it, with the same words.
  RecordFileLoad load = loadRecordFile(path.toStdString());
  if (const auto problem = recordFileLoadProblem(path.toStdString(), load, languageTable())) {
    QMessageBox::warning(this, windowTitle(), q(*problem));
    return false;
  }
  RecordFileContents& c = load.decoded.contents;
  fileSettings_ = c.settings;
  fileHeader_ = c.header;
  takeRecordFile(file_.emplace(), c, path.toStdString());
  followRecords(true);
  showSource();
  return true;
}

void AnalysisWindow::showCurrentRecords() {
  file_.reset();
  fileSettings_.reset();
  followRecords(true);
  showSource();
}

void AnalysisWindow::exportCsv() {
  const SampleRange span = statisticsSpan();
  const QString path = QFileDialog::getSaveFileName(this, spoken(q(text(AnalysisTextExportCsv))), QString(),
                                                    QStringLiteral("CSV (*.csv)"));
  if (path.isEmpty() || refuseHeldFile(this, heldFiles_, path)) return;
  // The program's CSV symbols; a file's own header and interval.
  AppSettings settings = settings_;
  if (file_) {
    storeRecordSettings(settings, *fileSettings_);
    storeRecordHeader(settings, fileHeader_);
  }
  exportRecordCsv(path.toStdString(), file_ ? *file_ : live_, settings, meter_.identity(), ui_, languageTable(),
                  csvEncoding_, {span.first, span.last});
}

void AnalysisWindow::exportPdf() {
  const SampleRange span = statisticsSpan();
  const QString path = QFileDialog::getSaveFileName(this, spoken(q(text(AnalysisTextExportPdf))), QString(),
                                                    QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty() || refuseHeldFile(this, heldFiles_, path)) return;
  const RecordStore& store = file_ ? *file_ : live_;
  const Responsivity r = responsivity();
  render::RecordingReportRequest request{
      {store.recordFileName, file_ ? fileHeader_ : recordHeaderOf(settings_),
       store.state.fileBound == 1 ? store.fileIdentity : meter_.identity(),
       fileSettings_ ? *fileSettings_ : recordSettingsOf(settings_)},
      store.records,
      span.first,
      span.last,
      thresholds_,
      r == Responsivity::Irresponsive ? std::nullopt : std::optional<Responsivity>(r),
      analysisTexts().language().get()};
  if (const auto error = render::writeRecordingReport(path.toStdString(), request))
    QMessageBox::warning(this, windowTitle(), q(*error));
}

void AnalysisWindow::copyGraph() { QApplication::clipboard()->setImage(graph_->picture()); }

void AnalysisWindow::showWindow() {
  place_.show();
  graph_->setFocus();
}


void AnalysisWindow::closeEvent(QCloseEvent* event) {
  place_.keep();
  QWidget::closeEvent(event);
}

}  // namespace lmv::gui
