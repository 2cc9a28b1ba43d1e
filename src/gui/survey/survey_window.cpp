#include "gui/survey/survey_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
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
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

#include "gui/survey/escape_fields.h"
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>

#include "gui/kit/free_window.h"
#include "gui/kit/held_file_box.h"
#include "base/file_io.h"
#include "base/preferences.h"
#include "files/survey_points_csv.h"
#include "analysis/lux_reading.h"
#include "gui/survey/daylight_panel.h"
#include "gui/survey/plan_view.h"
#include "survey/capture_texts.h"
#include "survey/daylight_pictures.h"
#include "survey/daylight_texts.h"
#include "survey/point_reading.h"
#include "survey/report_name.h"
#include "link/meter_identity.h"
#include "link/meter_session.h"
#include "monitor/format_value.h"
#include "monitor/shown_value.h"
#include "render/survey_report.h"
#include "render/text_coverage.h"
#include "survey/escape_route.h"
#include "survey/survey_texts.h"
#include "ui/window_placement.h"

namespace lmv::gui {
namespace {

// onTick runs every 100 ms, so the meter's hand-over is polled ten times a second while the window
// is shown.
constexpr int kTickMilliseconds = 100;
// The key under which place_ keeps the window's place and size in the preferences, and the object
// name given to the window.
constexpr char kPlaceKey[] = "surveyWindow";

// Every text from the survey, capture and daylight tables comes as a std::string; this turns it
// into a QString.
QString q(const std::string& s) { return QString::fromStdString(s); }

// A quantity's name as a caption shows it: E_min, E_max, U0 and Ud with
// real subscripts (an underscore sits below the line, where a CJK face
// draws it apart or not at all).
QString withSubscripts(const QString& caption) {
  // Escaped first, so a caption's own <, > or & stay text; the pattern below matches only letters,
  // digits and underscores, which escaping leaves alone.
  QString html = caption.toHtmlEscaped();
  // Group 2 holds the suffix after an underscore and group 3 a bare 0 or d; only one of them
  // matches, so the other is empty in the replacement. For example, "E_min" becomes
  // E<sub>min</sub> and "U0" becomes U<sub>0</sub>, while "Ex" is left as it is.
  static const QRegularExpression quantity(QStringLiteral("\\b([EU])(?:_(min|max|on|off|avg)|(0|d))\\b"));
  html.replace(quantity, QStringLiteral("\\1<sub>\\2\\3</sub>"));
  return html;
}

// The order of the grid rule list: applyTexts fills rule_ from this array, and updateGridPreview
// and startSurvey index it with rule_'s current index, so entry i must be the rule shown at row i.
constexpr GridRule kRules[] = {GridRule::En12464_2021, GridRule::En12464_2011, GridRule::Din5035_6,
                               GridRule::Free,         GridRule::RoomIndex,    GridRule::JapaneseSchool};

}  // namespace

// place_ restores the window's place, with 980 × 640 as its size when none was kept. buildSetup
// must run before buildSide and the daylight panel, because the panel is given form_ and
// liveGroup_, which only those two create.
SurveyWindow::SurveyWindow(MeterSession& meter, const AppSettings& settings, Preferences* preferences,
                           QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      meter_(meter),
      settings_(settings),
      preferences_(preferences),
      place_(this, preferences, kPlaceKey, QSize(980, 640)) {
  setObjectName(QStringLiteral("surveyWindow"));
  auto* top = new QVBoxLayout(this);
  auto* bookRow = new QHBoxLayout;
  workbookButton_ = new QPushButton(this);
  workbookLabel_ = new QLabel(this);
  workbookLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bookRow->addWidget(workbookButton_);
  bookRow->addWidget(workbookLabel_, 1);
  top->addLayout(bookRow);
  // The yellow banner over the plan, shown by refresh only while the lamps-off pass is chosen.
  basisLabel_ = new QLabel(this);
  basisLabel_->setObjectName(QStringLiteral("lightBasis"));
  basisLabel_->setWordWrap(true);
  basisLabel_->setStyleSheet(QStringLiteral("background: #fff0c8; color: #5a3c00; font-weight: bold; padding: 3px"));
  basisLabel_->hide();
  top->addWidget(basisLabel_);

  auto* body = new QHBoxLayout;
  tabs_ = new QTabWidget(this);
  // The setup form scrolls rather than widen the window beyond a screen.
  auto* setupScroll = new QScrollArea(tabs_);
  setupScroll->setWidgetResizable(true);
  setupScroll->setFrameShape(QFrame::NoFrame);
  auto* setup = new QWidget(setupScroll);
  buildSetup(setup);
  setupScroll->setWidget(setup);
  // Both views show the same survey: refresh and refreshDaylight hand each of them the same
  // layout, points and options.
  plan_ = new PlanView(PlanView::Kind::Plan, tabs_);
  map_ = new PlanView(PlanView::Kind::Map, tabs_);
  // Tab 0 is the setup form, 1 the plan and 2 the map; applyTexts names the tabs by these indexes,
  // and openWorkbookFile returns to tab 0 when a workbook has no survey yet.
  tabs_->addTab(setupScroll, QString());
  tabs_->addTab(plan_, QString());
  tabs_->addTab(map_, QString());
  body->addWidget(tabs_, 1);
  // The side panel scrolls rather than make the window taller than a
  // screen (at a scale factor of 2 it is taller than 1000 pixels): the
  // window can be made as short as its plan allows, and every control
  // stays within reach. Only up and down: its width is that of its widest
  // control.
  sideScroll_ = new QScrollArea(this);
  sideScroll_->setObjectName(QStringLiteral("sidePanel"));
  sideScroll_->setWidgetResizable(true);
  sideScroll_->setFrameShape(QFrame::NoFrame);
  sideScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  side_ = new QWidget(sideScroll_);
  buildSide(side_);
  sideScroll_->setWidget(side_);
  body->addWidget(sideScroll_);
  top->addLayout(body, 1);

  connect(workbookButton_, &QPushButton::clicked, this, &SurveyWindow::chooseWorkbook);
  // A click on a point in either view selects it only while a survey is open; a refused selection
  // (select returns false) leaves the status and the view as they are.
  for (PlanView* view : {plan_, map_}) {
    connect(view, &PlanView::pointClicked, this, [this](int number) {
      if (taking_ && taking_->select(number)) {
        dropStaleStatus();
        refresh();
      }
    });
    // Keys pressed in a view drive the capture, so the plan works without the side buttons.
    connect(view, &PlanView::keyPressed, this, &SurveyWindow::onKey);
  }
  // Built only here, after buildSide, because it needs the live group's form layout to add its own
  // rows; applyTexts checks for null because the constructor calls it after this point, but
  // signals may reach it earlier.
  daylightPanel_ = std::make_unique<DaylightPanel>(form_, setup, static_cast<QFormLayout*>(liveGroup_->layout()),
                                                   liveGroup_);
  // The defaults change only when the daylight choice itself flips. Moving between two other kinds
  // compares false with the panel's current state, so any border and plane height the user typed
  // are kept.
  connect(escape_->kindBox(), &QComboBox::currentIndexChanged, this, [this] {
    const bool daylight = escape_->daylightChosen();
    if (daylight != daylightPanel_->daylightChosen()) {
      // A daylight-factor survey's plane and border unless the user gives others.
      border_->setText(daylight ? QStringLiteral("1") : QStringLiteral("0.5"));
      planeHeight_->setText(daylight ? QStringLiteral("0.85") : QStringLiteral("0.8"));
    }
    daylightPanel_->setChosen(daylight);
    showRequirement();
  });
  // Created stopped: showWindow starts it and closeEvent stops it, so a hidden window never polls
  // the meter.
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &SurveyWindow::onTick);
  applyTexts();
  refresh();
}

// The place is kept also when the program ends with the window open; a
// report being written is finished first.
SurveyWindow::~SurveyWindow() {
  // Waiting here keeps the report thread from outliving the window whose finished handler it would
  // reach.
  place_.keep();
  if (reportThread_) reportThread_->wait();
}

// Builds the setup form. Its captioned rows are added in the order of the fields array below, and
// applyTexts relies on that order to caption them.
void SurveyWindow::buildSetup(QWidget* page) {
  form_ = new QFormLayout(page);
  area_ = new QComboBox(page);
  area_->setEditable(true);
  length_ = new QLineEdit(page);
  width_ = new QLineEdit(page);
  // The plane height and border of an illuminance survey; the survey-kind handler in the
  // constructor puts these back when a daylight-factor survey is switched off.
  border_ = new QLineEdit(QStringLiteral("0.5"), page);
  planeHeight_ = new QLineEdit(QStringLiteral("0.8"), page);
  rule_ = new QComboBox(page);
  columns_ = new QSpinBox(page);
  rows_ = new QSpinBox(page);
  // Columns and rows are read only under the Free rule (updateGridPreview enables them for it
  // alone); 1 to 100 each, starting with 3.
  for (QSpinBox* s : {columns_, rows_}) {
    s->setRange(1, 100);
    s->setValue(3);
  }
  luminaireHeight_ = new QLineEdit(page);
  requirement_ = new QComboBox(page);
  requiredLux_ = new QLineEdit(page);
  requiredU0_ = new QLineEdit(page);
  judge_ = new QComboBox(page);
  operator_ = new QLineEdit(page);
  warmUp_ = new QLineEdit(page);
  // Records that daylight was excluded during the survey, in the survey's facts; this is not the
  // daylight-factor survey kind chosen in the escape fields.
  daylight_ = new QCheckBox(page);
  note_ = new QLineEdit(page);
  modified_ = new QCheckBox(page);
  client_ = new QLineEdit(page);
  siteAddress_ = new QLineEdit(page);
  calibrationDate_ = new QLineEdit(page);
  // The date is not checked here: a refused date comes back from addSurvey as
  // CalibrationDateInvalid, and startSurvey then puts the focus on this field.
  calibrationDate_->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
  certificate_ = new QLineEdit(page);
  accuracyClass_ = new QComboBox(page);
  gridPreview_ = new QLabel(page);
  gridPreview_->setWordWrap(true);
  start_ = new QPushButton(page);
  // Long preset names do not set the form's width: the list shows them whole.
  for (QComboBox* box : {area_, rule_, requirement_, judge_}) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
  }
  // Each field with its caption, whose text applyTexts sets.
  QWidget* fields[] = {area_,     length_,      width_,           border_,          planeHeight_,
                       rule_,     columns_,     rows_,            luminaireHeight_, requirement_,
                       modified_, requiredLux_, requiredU0_,      judge_,           operator_,
                       warmUp_,   daylight_,    note_,            client_,          siteAddress_,
                       calibrationDate_, certificate_, accuracyClass_};
  // Each caption is the buddy of its field, so the caption's mnemonic moves the focus to the
  // field.
  for (QWidget* field : fields) {
    auto* caption = new QLabel(page);
    caption->setBuddy(field);
    form_->addRow(caption, field);
  }
  escape_ = new EscapeFields(page);
  connect(escape_, &EscapeFields::changed, this, &SurveyWindow::showRequirement);
  // The kind of survey first: it decides the rows that follow.
  form_->insertRow(0, escape_->kindCaption(), escape_->kindBox());
  QWidget::setTabOrder(escape_->kindBox(), area_);
  // These three rows have no caption and follow the 23 captioned ones, so the caption loop in
  // applyTexts ends before reaching them.
  form_->addRow(escape_);
  form_->addRow(gridPreview_);
  form_->addRow(start_);
  // Any grid input recomputes the preview, and with it whether Start can be pressed.
  for (QLineEdit* e : {length_, width_, border_, luminaireHeight_})
    connect(e, &QLineEdit::textChanged, this, &SurveyWindow::updateGridPreview);
  connect(rule_, &QComboBox::currentIndexChanged, this, &SurveyWindow::updateGridPreview);
  connect(columns_, &QSpinBox::valueChanged, this, &SurveyWindow::updateGridPreview);
  connect(rows_, &QSpinBox::valueChanged, this, &SurveyWindow::updateGridPreview);
  connect(requirement_, &QComboBox::currentIndexChanged, this, &SurveyWindow::showRequirement);
  connect(modified_, &QCheckBox::toggled, this, &SurveyWindow::showRequirement);
  connect(start_, &QPushButton::clicked, this, &SurveyWindow::startSurvey);
  // The free-text fields also run updateGridPreview, because it checks them for characters the
  // report cannot draw and may disable Start.
  for (QLineEdit* e : {operator_, note_, client_, siteAddress_, certificate_})
    connect(e, &QLineEdit::textChanged, this, &SurveyWindow::updateGridPreview);
  connect(area_, &QComboBox::editTextChanged, this, &SurveyWindow::updateGridPreview);
  // Choosing a name that is already in the workbook fills in that area's length and width.
  // findArea yields an error or a possibly empty pointer, and a name it does not find leaves both
  // fields as they are.
  connect(area_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (!workbook_) return;
    const auto a = findArea(*workbook_, name.toStdString());
    if (a && *a) {
      length_->setText(QString::number((*a)->length));
      width_->setText(QString::number((*a)->width));
    }
  });
}

// Builds the side panel: live reading, capture buttons, steady capture, results, status line, file
// buttons and the survey history.
void SurveyWindow::buildSide(QWidget* side) {
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  liveGroup_ = new QGroupBox(side);
  auto* liveBox = new QFormLayout(liveGroup_);
  live_ = new QLabel(QStringLiteral("—"), liveGroup_);
  QFont big = live_->font();
  // The live value is drawn 1.8 times the base point size, in bold.
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  live_->setFont(big);
  // An over-range reading's words wrap rather than widen the panel.
  live_->setWordWrap(true);
  liveBox->addRow(live_);
  pointCaption_ = new QLabel(liveGroup_);
  point_ = new QLabel(liveGroup_);
  point_->setWordWrap(true);
  liveBox->addRow(pointCaption_, point_);
  passCaption_ = new QLabel(liveGroup_);
  pass_ = new QComboBox(liveGroup_);
  pass_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  pass_->setMinimumContentsLength(10);
  passCaption_->setBuddy(pass_);
  liveBox->addRow(passCaption_, pass_);
  column->addWidget(liveGroup_);

  auto* buttons = new QGridLayout;
  captureButton_ = new QPushButton(side);
  skipButton_ = new QPushButton(side);
  obstructButton_ = new QPushButton(side);
  againButton_ = new QPushButton(side);
  // Capture spans both columns on the first row, Skip and Obstruct share the second, and Measure
  // Again spans the third.
  buttons->addWidget(captureButton_, 0, 0, 1, 2);
  buttons->addWidget(skipButton_, 1, 0);
  buttons->addWidget(obstructButton_, 1, 1);
  buttons->addWidget(againButton_, 2, 0, 1, 2);
  column->addLayout(buttons);
  auto* steadyRow = new QHBoxLayout;
  steadyCheck_ = new QCheckBox(side);
  steadySeconds_ = new QSpinBox(side);
  // The hold is bounded by SteadyReading's shortest and longest seconds and starts at 3;
  // openSurvey passes the current value to each new capture.
  steadySeconds_->setRange(SteadyReading::kShortestHoldSeconds, SteadyReading::kLongestHoldSeconds);
  steadySeconds_->setValue(3);
  steadyRow->addWidget(steadyCheck_, 1);
  steadyRow->addWidget(steadySeconds_);
  column->addLayout(steadyRow);

  resultsGroup_ = new QGroupBox(side);
  auto* resultsBox = new QFormLayout(resultsGroup_);
  // Five result rows: average, minimum, maximum, uniformity (or E_max/E_min under the school rule)
  // and verdict. refreshDaylight reuses the same rows with its own captions.
  for (int i = 0; i < 5; ++i) {
    resultCaptions_[i] = new QLabel(resultsGroup_);
    resultCaptions_[i]->setTextFormat(Qt::RichText);
    results_[i] = new QLabel(QStringLiteral("—"), resultsGroup_);
    results_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultsBox->addRow(resultCaptions_[i], results_[i]);
  }
  column->addWidget(resultsGroup_);
  status_ = new QLabel(side);
  status_->setWordWrap(true);
  // A minimum width keeps long status texts wrapping at a readable width instead of squeezing the
  // panel.
  status_->setMinimumWidth(220);
  column->addWidget(status_);
  auto* files = new QHBoxLayout;
  reportButton_ = new QPushButton(side);
  csvButton_ = new QPushButton(side);
  files->addWidget(reportButton_);
  files->addWidget(csvButton_);
  column->addLayout(files);
  historyGroup_ = new QGroupBox(side);
  auto* historyBox = new QGridLayout(historyGroup_);
  history_ = new QComboBox(historyGroup_);
  history_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  history_->setMinimumContentsLength(14);
  openButton_ = new QPushButton(historyGroup_);
  compareButton_ = new QPushButton(historyGroup_);
  comparison_ = new QLabel(historyGroup_);
  comparison_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  historyBox->addWidget(history_, 0, 0);
  historyBox->addWidget(openButton_, 0, 1);
  historyBox->addWidget(compareButton_, 1, 0, 1, 2);
  historyBox->addWidget(comparison_, 2, 0, 1, 2);
  column->addWidget(historyGroup_);
  column->addStretch(1);

  steadyCheck_->setObjectName(QStringLiteral("steadyCapture"));
  steadySeconds_->setObjectName(QStringLiteral("steadySeconds"));
  connect(captureButton_, &QPushButton::clicked, this, &SurveyWindow::requestCapture);
  // Skip, Obstruct and Measure Again go through act, which reports a refusal, cancels any pending
  // capture and redraws.
  connect(skipButton_, &QPushButton::clicked, this, [this] { if (taking_) act(taking_->skip()); });
  connect(obstructButton_, &QPushButton::clicked, this, [this] { if (taking_) act(taking_->markObstructed()); });
  connect(againButton_, &QPushButton::clicked, this, [this] { if (taking_) act(taking_->measureAgain()); });
  // activated fires only on a user's choice, so the setCurrentIndex calls in applyTexts and
  // openSurvey never change the pass. Index 1 is lamps off and any other index lamps on.
  connect(pass_, &QComboBox::activated, this, [this](int index) {
    if (!taking_) return;
    taking_->setPass(index == 1 ? SurveyPass::LampsOff : SurveyPass::LampsOn);
    dropStaleStatus();
    refresh();
  });
  // These forward the setting only while a survey is open; openSurvey then sets the hold anew from
  // the spin box and clears the check box.
  connect(steadyCheck_, &QCheckBox::toggled, this, [this](bool on) {
    if (taking_) taking_->setSteady(on);
  });
  connect(steadySeconds_, &QSpinBox::valueChanged, this, [this](int s) {
    if (taking_) taking_->setHold(std::chrono::seconds(s));
  });
  connect(reportButton_, &QPushButton::clicked, this, &SurveyWindow::saveReport);
  connect(csvButton_, &QPushButton::clicked, this, &SurveyWindow::saveCsv);
  connect(compareButton_, &QPushButton::clicked, this, &SurveyWindow::compare);
  connect(openButton_, &QPushButton::clicked, this, [this] {
    // Each history entry carries its survey id as a qlonglong, which refreshHistory stores.
    if (history_->currentIndex() >= 0) openSurvey(history_->currentData().toLongLong());
  });
}

// The survey text for entry in the language now chosen.
std::string SurveyWindow::text(int entry) const { return std::string(surveyTexts().text(entry)); }

// The status is kept as a function of the language, so applyTexts can draw it again after a
// language change; a null function clears the line. saying_ becomes -1 here, meaning no fixed
// entry, and sayEntry sets it afterwards.
void SurveyWindow::say(StatusText text) {
  said_ = std::move(text);
  saying_ = -1;
  status_->setText(said_ ? said_(surveyTexts().language().get()) : QString());
}

// Called after each move or selection: it clears the status line unless it is showing one of the
// three lasting entries below.
void SurveyWindow::dropStaleStatus() {
  // What stays true whatever point is chosen (a workbook open for viewing,
  // the monitor stopped) is kept; what was said of the last step goes.
  for (int lasting : {SurveyTextViewingInUse, SurveyTextViewingReadOnly, SurveyTextMonitorStopped})
    if (saying_ == lasting) return;
  if (said_) say(nullptr);
}

// saying_ must be set after say, which resets it to -1; refresh, onTick and dropStaleStatus test
// it to recognise which fixed message is showing.
void SurveyWindow::sayEntry(int entry) {
  say([entry](int language) { return q(surveyText(entry, language)); });
  saying_ = entry;
}

// Redraws every caption, choice list and accessible name in the chosen language. Each combo box is
// cleared and refilled, and its index is kept (set to 0 when it was -1). It ends with the preview,
// refresh and fitSidePanel, because the new texts change the panel's widths.
void SurveyWindow::applyTexts() {
  const auto t = [this](int entry) { return q(text(entry)); };
  // What the status line says, in the language now chosen.
  if (said_) status_->setText(said_(surveyTexts().language().get()));
  workbookButton_->setText(t(SurveyTextWorkbookButton));
  tabs_->setTabText(0, t(SurveyTextNewSurvey));
  tabs_->setTabText(1, t(SurveyTextPlanTab));
  tabs_->setTabText(2, t(SurveyTextMapTab));
  plan_->setAccessibleName(t(SurveyTextPlan));
  map_->setAccessibleName(t(SurveyTextMap));
  const int captions[] = {SurveyTextAreaName,          SurveyTextLengthField,       SurveyTextWidthField,
                          SurveyTextBorderField,       SurveyTextPlaneHeightField,  SurveyTextGridRule,
                          SurveyTextColumnsField,      SurveyTextRowsField,         SurveyTextLuminaireHeightField,
                          SurveyTextRequirement,       -1,                          SurveyTextRequiredIlluminanceField,
                          SurveyTextRequiredUniformityField, SurveyTextJudging, SurveyTextOperator,
                          SurveyTextWarmUpField,       SurveyTextDaylight,          SurveyTextNote,
                          SurveyTextClientField,       SurveyTextSiteAddressField,  SurveyTextCalibrationDateField,
                          SurveyTextCertificateField,  SurveyTextAccuracyClassField};
  // The rows after the kind of survey's, which the escape fields caption.
  constexpr int kFirstRow = 1;
  // Row k of the captions array is form row k + 1; for example, captions[10] (-1) lands on form
  // row 11, modified_'s row, whose label is cleared.
  for (int row = 0; row < int(std::size(captions)); ++row) {
    // qobject_cast yields null when the label role holds no QLabel, and such a row is skipped.
    if (auto* label = qobject_cast<QLabel*>(form_->itemAt(kFirstRow + row, QFormLayout::LabelRole)->widget())) {
      // (-1: a check box that says it all.)
      label->setText(captions[row] < 0 ? QString() : t(captions[row]));
      if (captions[row] < 0) continue;
      // A check box is named by its own caption.
      QWidget* field = form_->itemAt(kFirstRow + row, QFormLayout::FieldRole)->widget();
      // Check boxes are left out: their own text is what a screen reader reads.
      if (field && !qobject_cast<QCheckBox*>(field)) field->setAccessibleName(t(captions[row]));
    }
  }
  daylight_->setText(t(SurveyTextDaylightExcludedCheck));
  escape_->applyTexts(surveyTexts().language().get());
  {
    // startSurvey reads index 0 as "no class" and index k > 0 as AccuracyClass(k - 1), so the
    // first choice in the list stands for no class.
    const int at = accuracyClass_->currentIndex();
    accuracyClass_->clear();
    for (const std::string& choice : accuracyClassChoices(surveyTexts().language().get()))
      accuracyClass_->addItem(q(choice));
    accuracyClass_->setCurrentIndex(at < 0 ? 0 : at);
  }
  start_->setText(t(SurveyTextStartSurvey));
  {
    const int at = rule_->currentIndex();
    rule_->clear();
    for (GridRule r : kRules) rule_->addItem(t(gridRuleText(r)));
    rule_->setCurrentIndex(at < 0 ? 0 : at);
  }
  {
    const int at = requirement_->currentIndex();
    requirement_->clear();
    // Preset names are shown in Japanese when that language is chosen and in English otherwise;
    // each item's data is the preset key, and the custom entry, with its own key, comes last.
    const bool japanese = surveyTexts().language().get() == kLanguageJapanese;
    for (const RequirementPreset& p : requirementPresets())
      requirement_->addItem(q(std::string(japanese ? p.nameJapanese : p.nameEnglish)), q(std::string(p.key)));
    requirement_->addItem(t(SurveyTextCustomRequirement), q(std::string(kCustomRequirementKey)));
    requirement_->setCurrentIndex(at < 0 ? 0 : at);
  }
  {
    const int at = judge_->currentIndex();
    judge_->clear();
    judge_->addItem(t(SurveyTextJudgeAverage));
    judge_->addItem(t(SurveyTextJudgeMinimum));
    judge_->addItem(t(SurveyTextJudgeSchool));
    judge_->setCurrentIndex(at < 0 ? 0 : at);
  }
  // Filling requirement_ above emits currentIndexChanged while judge_ may still be empty;
  // showRequirement returns until judge_ holds its three entries, so it runs in full only here.
  showRequirement();
  liveGroup_->setTitle(t(SurveyTextLiveReading));
  live_->setAccessibleName(t(SurveyTextLiveReading));
  pointCaption_->setText(t(SurveyTextSelectedPoint));
  point_->setAccessibleName(t(SurveyTextSelectedPoint));
  passCaption_->setText(t(SurveyTextPassLabel));
  pass_->setAccessibleName(t(SurveyTextPassLabel));
  {
    // Refilled like the others; activated does not fire here, so the capture's pass is unchanged.
    const int at = pass_->currentIndex();
    pass_->clear();
    pass_->addItem(t(SurveyTextPassLampsOn));
    pass_->addItem(t(SurveyTextPassLampsOff));
    pass_->setCurrentIndex(at < 0 ? 0 : at);
  }
  captureButton_->setText(t(SurveyTextCapture));
  skipButton_->setText(t(SurveyTextSkip));
  obstructButton_->setText(t(SurveyTextObstruct));
  againButton_->setText(t(SurveyTextMeasureAgain));
  steadyCheck_->setText(t(SurveyTextSteadyCapture));
  steadySeconds_->setSuffix(QStringLiteral(" ") + t(SurveyTextSteadySeconds));
  steadySeconds_->setAccessibleName(spoken(t(SurveyTextSteadyCapture)));
  steadyCheck_->setAccessibleName(spoken(t(SurveyTextSteadyCapture)));
  resultsGroup_->setTitle(t(SurveyTextResults));
  // The visible captions carry subscripts, while the accessible names are the spelled-out words a
  // screen reader speaks.
  const int resultCaptions[] = {SurveyTextAverage, SurveyTextMinimum, SurveyTextMaximum, SurveyTextUniformity,
                                SurveyTextVerdict};
  const int resultNames[] = {SurveyTextNameAverage, SurveyTextNameMinimum, SurveyTextNameMaximum,
                             SurveyTextNameUniformity, SurveyTextVerdict};
  for (int i = 0; i < 5; ++i) {
    resultCaptions_[i]->setText(withSubscripts(t(resultCaptions[i])));
    results_[i]->setAccessibleName(t(resultNames[i]));
  }
  if (daylightPanel_) daylightPanel_->applyTexts();
  reportButton_->setText(t(SurveyTextReport));
  csvButton_->setText(t(SurveyTextCsvButton));
  historyGroup_->setTitle(t(SurveyTextSurveyList));
  history_->setAccessibleName(spoken(t(SurveyTextSurveyList)));
  openButton_->setText(t(SurveyTextOpenSurvey));
  compareButton_->setText(t(SurveyTextCompare));
  comparison_->setAccessibleName(spoken(t(SurveyTextCompare)));
  // A button is called by its caption as spoken.
  for (QPushButton* b : {workbookButton_, start_, captureButton_, skipButton_, obstructButton_, againButton_,
                         reportButton_, csvButton_, openButton_, compareButton_})
    b->setAccessibleName(spoken(b->text()));
  updateGridPreview();
  refresh();
  fitSidePanel();
}

// Fixes the side panel's width to its widest control plus the vertical scroll bar, because its
// horizontal scroll bar is always off.
void SurveyWindow::fitSidePanel() {
  // As wide as the panel's widest control in this language, with room for
  // the scroll bar.
  side_->adjustSize();
  sideScroll_->setMinimumWidth(side_->minimumSizeHint().width() +
                               sideScroll_->verticalScrollBar()->sizeHint().width());
}

// Shows the window at its kept place, starts polling the meter and reopens the workbook it had
// when it was last closed.
void SurveyWindow::showWindow() {
  place_.show();
  timer_->start(kTickMilliseconds);
  // The workbook it showed when it was closed, if it can still be opened.
  if (!workbook_ && !reopenPath_.isEmpty()) {
    // std::exchange clears the remembered path and survey, so each is tried once. The quiet open
    // reports a failure in the status line rather than a message box, and a remembered survey id
    // of 0 opens nothing more than the workbook's latest survey.
    const QString path = std::exchange(reopenPath_, QString());
    const int64_t survey = std::exchange(reopenSurvey_, 0);
    if (openWorkbookFile(path, false, true) && survey != 0) openSurvey(survey);
  }
}

// Keeps the window's place, stops polling and lets go of the workbook, remembering its path and
// open survey for showWindow.
void SurveyWindow::closeEvent(QCloseEvent* event) {
  place_.keep();
  timer_->stop();
  // The workbook is let go while the window is closed: another program
  // (or a report of the command line) may then write it. A report being
  // written works on its own copy of the survey.
  if (workbook_) {
    reopenPath_ = q(workbook_->path());
    // 0 when no survey was open, which showWindow then skips.
    reopenSurvey_ = walk_ ? walk_->survey().id : 0;
  }
  // The panel and the session are dropped before the workbook, because both were given the
  // workbook open now.
  daylightPanel_->close();
  endWalk();
  workbook_.reset();
  QWidget::closeEvent(event);
}

// A blocking warning whose text is the error's message in the chosen language.
void SurveyWindow::warn(const SurveyError& error) {
  QMessageBox::warning(this, windowTitle(), q(error.message(surveyTexts().language().get())));
}

// False with no workbook and while a workbook is only open for viewing; capture, skip, obstruct,
// again and Start all depend on it.
bool SurveyWindow::writing() const { return workbook_ && workbook_->writable(); }

// A save dialog without the overwrite question: an existing workbook is opened rather than
// replaced. ".lxsv" is added when missing, so "hall" becomes "hall.lxsv".
void SurveyWindow::chooseWorkbook() {
  const QString path = QFileDialog::getSaveFileName(this, q(text(SurveyTextWorkbook)), QString(),
                                                    QStringLiteral("Lumetrevisor survey (*.lxsv)"), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (!path.isEmpty())
    openWorkbook(path.endsWith(QLatin1String(".lxsv")) ? path : path + QStringLiteral(".lxsv"), true);
}

bool SurveyWindow::openWorkbook(const QString& path, bool create) { return openWorkbookFile(path, create, false); }

// Opens or creates the workbook at path and shows it, falling back to read-only viewing; returns
// false, keeping the workbook already open, when the new one cannot be read. quiet puts a refusal
// in the status line instead of a message box.
bool SurveyWindow::openWorkbookFile(const QString& path, bool create, bool quiet) {
  const std::string file = path.toStdString();
  // The workbook the window has open already is opened anew (it may be
  // writable now): the window's own hold would refuse it otherwise.
  std::error_code ignored;
  // equivalent reports false and sets the error code when either file is missing, so a new path
  // never closes the workbook already open.
  if (workbook_ && std::filesystem::equivalent(workbook_->path(), file, ignored)) {
    daylightPanel_->close();
    endWalk();
    workbook_.reset();
    refresh();
  }
  // A workbook is created only when create is asked for and no file is there; an existing file is
  // opened for writing even when create is set.
  auto opened = create && !QFileInfo::exists(path) ? SurveyWorkbook::create(file)
                                                   : SurveyWorkbook::open(file, WorkbookAccess::Write);
  // A workbook that cannot be written here is still shown: its plan, map,
  // results, history, report and table need no writing.
  std::optional<SurveyError> viewing;
  // Only read-only and locked workbooks fall back to reading; any other open error is refused
  // below.
  if (!opened && (opened.error().problem == SurveyProblem::WorkbookReadOnly ||
                  opened.error().problem == SurveyProblem::WorkbookLocked)) {
    viewing = opened.error();
    opened = SurveyWorkbook::open(file, WorkbookAccess::Read);
  }
  // What the window shows is read before it lets go of the workbook it has:
  // a workbook that cannot be read whole is refused whole.
  std::optional<SurveyError> refused;
  std::vector<AreaRecord> areas;
  std::optional<StoredSurvey> latest;
  if (!opened) {
    refused = opened.error();
  } else {
    // Areas, the latest survey and that survey's outcome are read up front; any error refuses the
    // whole workbook before the current one is touched.
    const auto readAreas = opened.value()->areas();
    const auto readLatest = latestSurvey(*opened.value());
    if (!readAreas) refused = readAreas.error();
    else if (!readLatest) refused = readLatest.error();
    else if (*readLatest) {
      if (const auto outcome = surveyOutcome(*opened.value(), **readLatest); !outcome) refused = outcome.error();
    }
    if (!refused) {
      areas = *readAreas;
      latest = *readLatest;
    }
  }
  if (refused) {
    // The quiet path is the one used by showWindow, where a message box on opening would
    // interrupt.
    if (quiet) {
      say([e = *refused](int language) { return q(e.message(language)); });
    } else {
      warn(*refused);
    }
    return false;
  }
  // Only after every read has succeeded is the old workbook's session dropped and the new one put
  // in its place.
  daylightPanel_->close();
  endWalk();
  workbook_ = std::move(opened.value());
  // What was said about no workbook, or another one, holds no more; a
  // workbook for viewing says why it is.
  if (viewing) {
    // Both viewing texts are among the lasting messages dropStaleStatus keeps, so they stay while
    // points are moved over.
    sayEntry(viewing->problem == SurveyProblem::WorkbookLocked ? SurveyTextViewingInUse : SurveyTextViewingReadOnly);
  } else {
    say(nullptr);
  }
  workbookLabel_->setText(QDir::toNativeSeparators(path));
  // Refilling the list makes its first name current, so the area connection in buildSetup fills
  // length and width from that area of the new workbook.
  area_->clear();
  for (const AreaRecord& a : areas) area_->addItem(q(a.name));
  // The latest survey goes on where it stopped.
  if (latest) {
    // openSurvey reads the survey and its outcome again and moves to the plan tab.
    openSurvey(latest->id);
  } else {
    tabs_->setCurrentIndex(0);
  }
  refreshHistory();
  // Texts are applied again so the window title, history and buttons match the new workbook.
  applyTexts();
  updateGridPreview();
  return true;
}

// Opens survey surveyId of the open workbook for capture and shows it on the plan; a read error is
// warned, and an id with no survey changes nothing.
void SurveyWindow::openSurvey(int64_t surveyId) {
  if (!workbook_) return;
  const auto survey = workbook_->survey(surveyId);
  if (!survey) return warn(survey.error());
  if (!*survey) return;
  auto outcome = surveyOutcome(*workbook_, **survey);
  if (!outcome) return warn(outcome.error());
  // The old capture and session go before the new ones are made, because taking_ works on walk_.
  endWalk();
  walk_ = std::make_unique<SurveySession>(*workbook_, std::move(outcome.value()));
  taking_ = std::make_unique<PointCapture>(*walk_);
  // Capture when steady is off in every survey opened: a meter lying on the
  // desk never fills its first points.
  {
    // The blocker keeps this change from reaching the toggled connection in buildSide.
    const QSignalBlocker quiet(steadyCheck_);
    steadyCheck_->setChecked(false);
  }
  taking_->setHold(std::chrono::seconds(steadySeconds_->value()));
  // Installs the completer that pairs each lamps-on reading with its outdoor reading in a
  // daylight-factor survey.
  pairDaylight();
  daylightPanel_->open(workbook_.get(), &walk_->survey());
  comparison_->setStyleSheet(QString());
  showValue(comparison_, QString());
  // Only the shown choice goes back to lamps on: setCurrentIndex does not emit activated.
  pass_->setCurrentIndex(0);
  dropStaleStatus();
  tabs_->setCurrentWidget(plan_);
  plan_->setFocus();
  refresh();
}

// Reads a decimal with a dot or a comma, trimmed: " 2,5 " gives 2.5. Empty, unreadable, infinite
// or NaN text gives nullopt.
std::optional<double> SurveyWindow::number(QLineEdit* edit) const {
  QString t = edit->text().trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Enables, fills and disables the requirement fields for the chosen preset, custom requirement or
// survey kind, then updates the preview.
void SurveyWindow::showRequirement() {
  // Returns until applyTexts has filled judge_ with its three entries, because judge_ indexes up
  // to 2 are set below.
  if (!judge_ || judge_->count() < 3) return;
  const bool custom = requirement_->currentData().toString() == QLatin1String(kCustomRequirementKey);
  const RequirementPreset* preset = findRequirementPreset(requirement_->currentData().toString().toStdString());
  // Illuminance, uniformity and judging can be edited only for a custom requirement; a preset's
  // values are shown read-only.
  for (QWidget* w : {static_cast<QWidget*>(requiredLux_), static_cast<QWidget*>(requiredU0_),
                     static_cast<QWidget*>(judge_)})
    w->setEnabled(custom);
  // The modified value, where the preset has one (as --modified).
  const bool modifiable = preset && preset->modifiedIlluminance;
  modified_->setEnabled(modifiable);
  if (!modifiable) modified_->setChecked(false);
  QString modifiedText = q(text(SurveyTextModifiedCheck));
  // A preset with a modified value offers it in the check box's text, for example "(500 lx)";
  // without one the box is unchecked and disabled.
  if (modifiable) modifiedText += QStringLiteral(" (%1 lx)").arg(q(surveyNumberText(*preset->modifiedIlluminance)));
  modified_->setText(modifiedText);
  modified_->setAccessibleName(spoken(modifiedText));
  if (preset) {
    // What the preset judges, by its own rule: shown, not edited.
    const Requirement r = requirementFromPreset(*preset, modified_->isChecked());
    requiredLux_->setText(q(surveyNumberText(r.illuminance)));
    requiredU0_->setText(r.uniformity ? q(surveyNumberText(*r.uniformity)) : QString());
    // Judging maps to judge_ indexes: average and uniformity 0, every point's minimum 1, the
    // school's minimum and ratio 2.
    judge_->setCurrentIndex(r.judging == Judging::AverageAndUniformity ? 0
                            : r.judging == Judging::EveryPointMinimum ? 1
                                                                      : 2);
  } else if (judge_->currentIndex() > 1) {
    judge_->setCurrentIndex(0);  // a requirement of one's own judges the average or every point
  }
  // An escape survey is judged by the requirement of its own fields, a
  // daylight-factor one by its daylight factor.
  const bool escape = escape_ && (escape_->kind() != SurveyKind::Illuminance || escape_->daylightChosen());
  requirement_->setEnabled(!escape);
  if (escape) {
    for (QWidget* w : {static_cast<QWidget*>(modified_), static_cast<QWidget*>(requiredLux_),
                       static_cast<QWidget*>(requiredU0_), static_cast<QWidget*>(judge_)})
      w->setEnabled(false);
  }
  updateGridPreview();
}

// Marks each free-text field that holds characters the report's fonts cannot draw, and returns
// false when any field does.
bool SurveyWindow::markUndrawableTexts() {
  // Characters the report's fonts lack are refused as they are typed: the
  // field is marked with them named (its tooltip, and what a screen reader
  // adds to its name).
  bool ok = true;
  QLineEdit* area = area_->lineEdit();
  // area_ is editable, so its line edit exists; the null check covers a combo box without one.
  for (QLineEdit* field : {area, operator_, note_, client_, siteAddress_, certificate_}) {
    if (!field) continue;
    const std::vector<char32_t> missing = render::undrawableCharacters(field->text());
    const QString reason =
        missing.empty() ? QString()
                        : q(SurveyError{SurveyProblem::TextUndrawable,
                                        {field->text().toStdString(), render::characterList(missing)}}
                                .message(surveyTexts().language().get()));
    field->setStyleSheet(missing.empty() ? QString() : QStringLiteral("border: 2px solid #c00000"));
    field->setToolTip(reason);
    // The area's line edit gets only the tooltip, without an accessible description.
    if (field != area) field->setAccessibleDescription(reason);
    ok = ok && missing.empty();
  }
  return ok;
}

// Recomputes the grid from the setup fields, marks the field at fault, writes the preview line and
// enables Start only when a survey can begin.
void SurveyWindow::updateGridPreview() {
  // Signals can arrive before the preview label exists, and then nothing is done.
  if (!gridPreview_) return;
  const bool textsOk = markUndrawableTexts();
  // rule_ is empty (index -1) until applyTexts fills it, so index 0 is used then.
  const GridRule rule = kRules[std::max(0, rule_->currentIndex())];
  columns_->setEnabled(rule == GridRule::Free);
  rows_->setEnabled(rule == GridRule::Free);
  luminaireHeight_->setEnabled(rule == GridRule::RoomIndex);
  GridRequest request;
  // Missing or unreadable values become NaN, so the grid checks refuse them as invalid.
  request.length = number(length_).value_or(std::nan(""));
  request.width = number(width_).value_or(std::nan(""));
  request.border = number(border_).value_or(std::nan(""));
  request.rule = rule;
  request.freeColumns = columns_->value();
  request.freeRows = rows_->value();
  request.luminaireHeight = number(luminaireHeight_).value_or(std::nan(""));
  // A route lays its own points.
  const SurveyKind kind = escape_ ? escape_->kind() : SurveyKind::Illuminance;
  for (QWidget* w : {static_cast<QWidget*>(rule_), static_cast<QWidget*>(border_)})
    w->setEnabled(kind != SurveyKind::EscapeRoute);
  if (kind == SurveyKind::EscapeRoute) {
    for (QWidget* w : {static_cast<QWidget*>(columns_), static_cast<QWidget*>(rows_),
                       static_cast<QWidget*>(luminaireHeight_)})
      w->setEnabled(false);
  }
  // While length or width is still empty, the preview is blank with no error and Start is
  // disabled.
  if (length_->text().isEmpty() || width_->text().isEmpty()) {
    gridPreview_->clear();
    start_->setEnabled(false);
    return;
  }
  // An escape route lays its points from the route fields and only length and width; any other
  // kind runs makeGrid and then gridInputFault, which may refuse a grid that makeGrid accepted.
  Checked<MeasuringGrid> grid = kind == SurveyKind::EscapeRoute
                                    ? escape_->routePreview(request.length, request.width)
                                    : makeGrid(request);
  if (grid && kind != SurveyKind::EscapeRoute) {
    if (auto fault = gridInputFault(request)) grid = *fault;
  }
  // A value that makes no grid is marked at its field, the reason its
  // tooltip and what a screen reader adds to the field's name.
  QWidget* faulty = nullptr;
  // Only the problems listed below point to a field; any other problem marks no field and shows
  // its reason in the preview alone.
  if (!grid) {
    switch (grid.error().problem) {
      case SurveyProblem::LengthInvalid: faulty = length_; break;
      case SurveyProblem::WidthInvalid: faulty = width_; break;
      case SurveyProblem::BorderInvalid:
      case SurveyProblem::BorderLeavesNothing:
      case SurveyProblem::BorderLeavesTooLittle: faulty = border_; break;
      case SurveyProblem::ColumnsInvalid: faulty = columns_; break;
      case SurveyProblem::RowsInvalid: faulty = rows_; break;
      case SurveyProblem::LuminaireHeightInvalid: faulty = luminaireHeight_; break;
      default: break;
    }
  }
  const QString reason = grid ? QString() : q(grid.error().message(surveyTexts().language().get()));
  // Every field's mark is cleared first, so at most one field shows the red border and reason.
  for (QWidget* field : {static_cast<QWidget*>(length_), static_cast<QWidget*>(width_),
                         static_cast<QWidget*>(border_), static_cast<QWidget*>(columns_),
                         static_cast<QWidget*>(rows_), static_cast<QWidget*>(luminaireHeight_)}) {
    const bool marked = field == faulty;
    field->setStyleSheet(marked ? QStringLiteral("border: 2px solid #c00000") : QString());
    field->setToolTip(marked ? reason : QString());
    field->setAccessibleDescription(marked ? reason : QString());
  }
  if (!grid) {
    gridPreview_->setText(reason);
    gridPreview_->setStyleSheet(QStringLiteral("color: #c00000"));
    start_->setEnabled(false);
    return;
  }
  gridPreview_->setStyleSheet(QString());
  // p, and the spacings against it, belong to the rules that lay a grid
  // from p (EN 12464-1, DIN 5035-6).
  const bool fromCellSize = kind != SurveyKind::EscapeRoute && (rule == GridRule::En12464_2021 ||
                                                                rule == GridRule::En12464_2011 ||
                                                                rule == GridRule::Din5035_6);
  // For example, a 4 × 3 grid reads "4 × 3 = 12", followed by p and the spacings to three decimals
  // in metres.
  QString preview = QStringLiteral("%1 × %2 = %3").arg(grid->columns).arg(grid->rows).arg(grid->points.size());
  if (fromCellSize) preview += QStringLiteral(" · p = %1 m").arg(grid->maxCellSize, 0, 'f', 3);
  // (A route's points are not cells: their spacing is the route's own.)
  if (kind != SurveyKind::EscapeRoute)
    preview += QStringLiteral(" · %1 × %2 m").arg(grid->spacingX, 0, 'f', 3).arg(grid->spacingY, 0, 'f', 3);
  if (fromCellSize && grid->spacingExceedsMax)
    preview += QStringLiteral(" (") + q(text(SurveyTextSpacingExceeds)) + QStringLiteral(")");
  gridPreview_->setText(preview);
  gridPreview_->setAccessibleDescription(preview);
  // Start also needs a writable workbook, texts the report can draw and an area name that is not
  // blank.
  start_->setEnabled(writing() && textsOk && !area_->currentText().trimmed().isEmpty());
}

QString SurveyWindow::gridPreviewText() const { return gridPreview_->text(); }

// Collects the form into SurveyFacts, adds the survey to the workbook and opens it; any refusal is
// warned and the field it concerns takes the focus.
void SurveyWindow::startSurvey() {
  if (!workbook_) return;
  const QString name = area_->currentText().trimmed();
  SurveyFacts f;
  f.areaName = name.toStdString();
  // An empty or unreadable length, width or luminaire height becomes 0 and the border -1; plane
  // height and warm-up stay optional.
  f.grid.length = number(length_).value_or(0);
  f.grid.width = number(width_).value_or(0);
  f.grid.border = number(border_).value_or(-1);
  f.grid.rule = kRules[std::max(0, rule_->currentIndex())];
  f.grid.freeColumns = columns_->value();
  f.grid.freeRows = rows_->value();
  f.grid.luminaireHeight = number(luminaireHeight_).value_or(0);
  f.planeHeight = number(planeHeight_);
  const std::string key = requirement_->currentData().toString().toStdString();
  // A custom requirement is judged on every point's minimum when judge_ index is 1 and on the
  // average otherwise; a refused one is warned and the illuminance field takes the focus.
  if (key == kCustomRequirementKey) {
    auto custom = customRequirement(number(requiredLux_).value_or(0), number(requiredU0_),
                                    judge_->currentIndex() == 1 ? CustomJudging::Minimum : CustomJudging::Average);
    if (!custom) {
      QMessageBox::warning(this, windowTitle(), q(custom.error().message(surveyTexts().language().get())));
      requiredLux_->setFocus();
      return;
    }
    f.requirement = custom.value();
  } else if (const RequirementPreset* preset = findRequirementPreset(key)) {
    f.requirement = requirementFromPreset(*preset, modified_->isChecked());
  }
  // The escape fields write their own facts into f, or return a refusal text.
  if (const auto refused = escape_->apply(f, workbook_.get(), surveyTexts().language().get())) {
    QMessageBox::warning(this, windowTitle(), *refused);
    escape_->setFocus();
    return;
  }
  // A daylight-factor survey is judged by its daylight facts, so the illuminance requirement is
  // cleared.
  if (daylightPanel_->daylightChosen() && !f.escape) {
    // Judged by its daylight factors, by default over 80 % of the area.
    Checked<DaylightFacts> daylight = daylightPanel_->facts();
    if (!daylight) {
      warn(daylight.error());
      daylightPanel_->focusFault(daylight.error());
      return;
    }
    f.daylight = std::move(daylight.value());
    f.requirement.reset();
  }
  f.operatorName = operator_->text().toStdString();
  f.startedAt = std::chrono::system_clock::now();
  f.utcOffsetMinutes = localUtcOffsetMinutes(f.startedAt);
  // Meter model, serial and firmware are recorded only while a meter is connected.
  if (meter_.meterConnected) {
    const MeterFacts meter = meterFactsOf(meter_.identity());
    f.meterModel = meter.model;
    f.meterSerial = meter.serial;
    f.meterFirmware = meter.firmware;
  }
  f.warmUpMinutes = number(warmUp_);
  f.daylightExcluded = daylight_->isChecked();
  f.note = note_->text().toStdString();
  f.client = client_->text().toStdString();
  f.siteAddress = siteAddress_->text().toStdString();
  f.calibrationDate = calibrationDate_->text().trimmed().toStdString();
  f.certificateNumber = certificate_->text().toStdString();
  // Index 0 leaves the accuracy class unset, and index 1 is AccuracyClass 0.
  if (const int accuracy = accuracyClass_->currentIndex(); accuracy > 0)
    f.accuracyClass = static_cast<AccuracyClass>(accuracy - 1);
  // The area of that name, added with its first survey when there is none.
  f.areaId = 0;
  // The facts are checked for characters the report cannot draw before anything is written; a
  // refusal takes the same path as an error from addSurvey.
  std::optional<SurveyError> refused = render::undrawableFact(f);
  Checked<int64_t> survey = refused ? Checked<int64_t>(*refused) : workbook_->addSurvey(f);
  if (!survey) {
    // Said, and the field it is about takes the focus.
    const SurveyError& e = survey.error();
    warn(e);
    const std::pair<SurveyProblem, QWidget*> fields[] = {
        {SurveyProblem::AreaNameInvalid, area_}, {SurveyProblem::PlaneHeightInvalid, planeHeight_},
        {SurveyProblem::CalibrationDateInvalid, calibrationDate_}};
    // Area name, plane height and calibration date errors focus their own field.
    for (const auto& [problem, field] : fields)
      if (e.problem == problem) field->setFocus();
    // The daylight panel focuses its own field when the error concerns one, and then nothing more
    // is done here.
    if (daylightPanel_->focusFault(e)) return;
    if (e.problem == SurveyProblem::TextUndrawable || e.problem == SurveyProblem::TextTooLong) {
      for (QLineEdit* field : {operator_, note_, client_, siteAddress_, certificate_})
        if (e.values.at(0) == field->text().toStdString().substr(0, e.values.at(0).size())) field->setFocus();
    }
    return;
  }
  // A new area name is added to the list, so the next survey can choose it.
  if (area_->findText(name) < 0) area_->addItem(name);
  refreshHistory();
  openSurvey(survey.value());
}

// Enter, Return and Space capture; the arrows move the selection; S skips, O marks obstructed and
// Backspace opens the point again. Only the arrow moves fall through to the status clear and
// redraw.
void SurveyWindow::onKey(QKeyEvent* event) {
  if (!taking_) return;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: requestCapture(); return;
    case Qt::Key_Left: taking_->move(-1, 0); break;
    case Qt::Key_Right: taking_->move(1, 0); break;
    case Qt::Key_Up: taking_->move(0, -1); break;
    case Qt::Key_Down: taking_->move(0, 1); break;
    case Qt::Key_S: act(taking_->skip()); return;
    case Qt::Key_O: act(taking_->markObstructed()); return;
    case Qt::Key_Backspace: act(taking_->measureAgain()); return;
    default: return;
  }
  dropStaleStatus();
  refresh();
}

// Shows the error from an action or clears the stale status, then cancels any capture waiting on
// the meter and redraws.
void SurveyWindow::act(std::optional<SurveyError> error) {
  if (error) {
    say([e = *error](int language) { return q(e.message(language)); });
  } else {
    dropStaleStatus();
  }
  if (taking_) taking_->cancel();
  refresh();
}

// Asks the capture to take the next reading for the selected point. It is refused when the
// workbook is only for viewing, and reports that the monitor is stopped when no meter is
// connected.
void SurveyWindow::requestCapture() {
  if (!taking_ || !walk_->selectedPoint()) return;
  // Goes through act, so the refusal shows in the status line and any pending capture is
  // cancelled.
  if (!writing()) return act(SurveyError{SurveyProblem::WorkbookViewOnly, {workbook_->path()}});
  if (!meter_.meterConnected) {
    sayEntry(SurveyTextMonitorStopped);
    return;
  }
  // The first reading handed over after the request: never one already
  // kept for another point.
  if (const auto refused = taking_->request(meter_.handOver.take().sequence))
    say([e = *refused](int language) { return q(e.message(language)); });
}

// Runs every 100 ms while the window is shown: tracks whether the meter is connected, feeds the
// daylight panel, finishes a held capture, shows a new reading and offers it to the capture.
void SurveyWindow::onTick() {
  // A count of 0 means no meter is connected.
  const bool running = meter_.meterConnected != 0;
  if (!running) {
    showValue(live_, QStringLiteral("—"));
    live_->setStyleSheet(QString());
    // Any capture waiting on the meter is told it is gone.
    if (taking_) taking_->meterGone();
    captureButton_->setEnabled(false);
    // (A workbook open for viewing keeps saying why: nothing is taken there.)
    if (walk_ && writing() && saying_ != SurveyTextMonitorStopped) sayEntry(SurveyTextMonitorStopped);
    return;
  }
  // The meter is back, so its stopped message is cleared; other messages stay.
  if (saying_ == SurveyTextMonitorStopped) say(nullptr);
  const HandOverValue value = meter_.handOver.take();
  // Sequence 0 means nothing has been handed over yet.
  if (value.sequence == 0) return;
  {
    // The outdoor meter's readings kept, E_out and DF beside the live value.
    const LuxReading reading = luxOfValueCode(value.valueCode, value.rangeIndex, value.unitCode);
    std::optional<SurveyError> error;
    if (!daylightPanel_->tick(reading.kind == ReadingKind::Valid ? std::optional<double>(reading.lux) : std::nullopt,
                              error) &&
        error)
      say([e = *error](int language) { return q(e.message(language)); });
    // When the panel has judged readings again, the session's outcome is read again so the plan
    // shows the new judgement.
    if (daylightPanel_->judgedAgain() && walk_) {
      if (const auto failed = walk_->reread()) say([e = *failed](int language) { return q(e.message(language)); });
      refresh();
    }
  }
  // A capture waiting for the outdoor reading of its moment.
  if (taking_ && heldValue_) {
    // A capture waiting for its outdoor reading is finished once complete returns a result, and
    // the value kept when it was offered is announced; once the capture stops holding, the kept
    // value is dropped.
    if (const auto result = taking_->complete()) {
      const HandOverValue kept = *std::exchange(heldValue_, std::nullopt);
      captured(*result, kept);
    } else if (!taking_->holding()) {
      heldValue_.reset();
    }
  }
  // Capture is enabled anew on every tick, because the selected point may have become takeable.
  captureButton_->setEnabled(writing() && canTakeSelected());
  // The same sequence as the last tick means no new reading: nothing is shown or offered again.
  if (value.sequence == lastSeen_) return;
  lastSeen_ = value.sequence;
  showLive(value);
  if (!taking_ || !writing()) return;
  // The offer carries the raw value code, range and unit, the text the meter showed, and both the
  // moment of taking and the moment of hand-over.
  OfferedReading offered;
  offered.sequence = value.sequence;
  offered.capture.reading = {value.valueCode, value.rangeIndex, value.unitCode};
  offered.capture.shownText = value.recordCopy.valueText;
  offered.capture.takenAt = std::chrono::system_clock::now();
  offered.capture.meter = meterFactsOf(meter_.identity());
  offered.at = value.takenAt;
  // A daylight-factor pair is of the moment the meter handed the reading over.
  if (daylightPanel_->active() && walk_->pass() == SurveyPass::LampsOn)
    offered.capture.takenAt = DaylightTime{std::chrono::milliseconds(value.utcMilliseconds)};
  // A result means the reading was kept. A capture that now holds keeps this value, but only the
  // first one, for the complete step above.
  if (const auto result = taking_->offer(offered)) {
    captured(*result, value);
  } else if (taking_->holding() && !heldValue_) {
    heldValue_ = value;
  }
}

// Shows the value and unit as the meter's record gives them; an over-range value is worded as over
// range and shown in red.
void SurveyWindow::showLive(const HandOverValue& value) {
  // Over the range the meter shows its full scale: said as over range, in
  // red, as the main window's OVER lamp says it, never as a reading.
  const bool over = storedValueKind(value.valueCode) == ValueKind::Over;
  const std::string shown = value.recordCopy.valueText + " " + value.recordCopy.unitText;
  showValue(live_, over ? q(captureText(CaptureTextOverRange, surveyTexts().language().get(), {shown})) : q(shown));
  live_->setStyleSheet(over ? QStringLiteral("color: #c81414") : QString());
}

// The selected point can be taken when the session allows it; with no survey or no selection it
// cannot.
bool SurveyWindow::canTakeSelected() const {
  // A measured point is taken again only once Measure Again opened it (Enter
  // there says so).
  const StoredPoint* p = walk_ ? walk_->selectedPoint() : nullptr;
  return p && walk_->takable(*p);
}

// The capture goes before the session it was built on, and any held value with them.
void SurveyWindow::endWalk() {
  heldValue_.reset();
  taking_.reset();
  walk_.reset();
}

// Installs the capture's completer, which decides for each capture whether it is kept now, later
// or refused.
void SurveyWindow::pairDaylight() {
  // A daylight-factor survey keeps each indoor reading with E_out of its
  // moment: held until the outdoor reading at or after it came.
  taking_->setCompleter([this](Capture& c) {
    Completion done;
    // paired_ is cleared on every call and set only when a pair is made, so captured sees only the
    // pair of the capture it is handling.
    paired_.reset();
    if (!daylightPanel_->active() || !walk_ || walk_->pass() != SurveyPass::LampsOn) return done;
    const Checked<double> lux = readingLux(c.reading);
    if (!lux) return done;  // over range, no sensor: the session refuses it
    // The capture's time as milliseconds since the epoch, the form in which the panel asks for an
    // outdoor reading at or after it.
    const DaylightTime at{std::chrono::duration_cast<std::chrono::milliseconds>(c.takenAt.time_since_epoch())};
    if (!daylightPanel_->readyFor(at)) {
      done.kind = Completion::Kind::Later;
      return done;
    }
    if (auto refused = daylightPanel_->pair(c, *lux)) {
      done.kind = Completion::Kind::Refused;
      done.refusal = std::move(*refused);
      return done;
    }
    paired_ = {*lux, c};
    return done;
  });
}

// Reports a capture's outcome: a refusal or an error goes to the status line; a kept reading is
// passed to the daylight panel when it was paired, then a beep and an alert announce it.
void SurveyWindow::captured(const CaptureResult& result, const HandOverValue& value) {
  const int number = result.number;
  if (!result.refusal.empty()) {
    // The refusal comes as fixed text and is not redrawn in another language.
    say([text = q(result.refusal)](int) { return text; });
    refresh();
    return;
  }
  if (result.error) {
    say([e = *result.error](int language) { return q(e.message(language)); });
    refresh();
    return;
  }
  if (paired_) {
    // Judged again once the sky was read 10 s after it.
    const auto& [indoorLux, c] = *paired_;
    // The stored point with the captured number gives the panel its newest lamps-on reading's id.
    for (const StoredPoint& p : walk_->outcome().points)
      if (p.place.number == number && p.latestLampsOn)
        daylightPanel_->captured(p.latestLampsOn->id, number, c.takenAt, indoorLux, c);
    paired_.reset();
  }
  QApplication::beep();
  // The announcement's values are copied in, so a language change redraws the same capture: for
  // example "captured 7: 512 lx", followed by the all-taken text or, with steady capture, the text
  // asking for the meter to be moved.
  say([number, reading = q(value.recordCopy.valueText + " " + value.recordCopy.unitText),
       finished = walk_->finished(), steady = taking_->steady()](int language) {
    const QString said =
        q(surveyText(SurveyTextCapturedAnnouncement, language, std::to_string(number))) + QStringLiteral(": ") + reading;
    if (finished) return said + QStringLiteral("\n") + q(surveyText(SurveyTextAllTaken, language));
    // The steady capture takes the next point only once the meter moved.
    return steady ? said + QStringLiteral("\n") + q(captureText(CaptureTextWaitingForMove, language)) : said;
  });
  // An Alert event on the status label makes screen readers read the announcement out.
  QAccessibleEvent announce(status_, QAccessible::Alert);
  QAccessible::updateAccessibility(&announce);
  refresh();
}

// Redraws the window from the open survey: buttons, title, plan, map, results and the selected
// point. A daylight-factor survey is handed to refreshDaylight.
void SurveyWindow::refresh() {
  const bool open = walk_ != nullptr;
  for (QWidget* w : {static_cast<QWidget*>(csvButton_), static_cast<QWidget*>(pass_),
                     static_cast<QWidget*>(compareButton_)})
    w->setEnabled(open);
  // Viewing only: nothing that writes.
  for (QWidget* w : {skipButton_, obstructButton_, againButton_}) w->setEnabled(open && writing());
  // Capture needs an open survey, a writable workbook, a point that can be taken and a connected
  // meter.
  captureButton_->setEnabled(open && writing() && canTakeSelected() && meter_.meterConnected);
  // The report button stays off while a report thread runs; its finished handler calls refresh
  // again.
  reportButton_->setEnabled(open && !reportThread_);
  QString title = q(text(SurveyTextWindowTitle));
  if (workbook_) title += QStringLiteral(" — ") + QFileInfo(q(workbook_->path())).fileName();
  setWindowTitle(title);
  if (!open) {
    for (QLabel* r : results_) showValue(r, QStringLiteral("—"));
    showValue(point_, QStringLiteral("—"));
    // Without a workbook: what went wrong with the last one, else what to do.
    if (!workbook_ && (!said_ || saying_ >= 0)) sayEntry(SurveyTextNoWorkbook);
    return;
  }
  const SurveyOutcome& o = walk_->outcome();
  if (o.daylight) return refreshDaylight();
  const bool lampsOff = walk_->pass() == SurveyPass::LampsOff;
  PlanOptions options;
  // The lamps-off pass draws the artificial light and the lamps-on pass the total.
  options.basis = lampsOff ? LightBasis::Artificial : LightBasis::Total;
  options.selected = walk_->selected();
  // Points below the requirement's point minimum, or below each route row's minimum, are marked on
  // the plan.
  options.markBelow = pointMinimum(o.survey.facts.requirement);
  options.markBelowRows = routeRowMinimums(o.survey.facts.requirement, o.survey.rows);
  options.language = surveyTexts().language().get();
  const PlanLayout layout = planLayout(o.survey);
  const std::vector<PlanPoint> points = planPoints(o.points);
  plan_->setSurvey(layout, points, options);
  map_->setSurvey(layout, points, options);

  // The captions of an illuminance survey (a daylight-factor one shown
  // before set its own).
  const std::pair<int, int> captions[] = {{0, SurveyTextAverage}, {1, SurveyTextMinimum}, {2, SurveyTextMaximum},
                                          {4, SurveyTextVerdict}};
  const std::pair<int, int> names[] = {{0, SurveyTextNameAverage}, {1, SurveyTextNameMinimum},
                                       {2, SurveyTextNameMaximum}, {4, SurveyTextVerdict}};
  for (const auto& [i, entry] : captions) resultCaptions_[i]->setText(withSubscripts(q(text(entry))));
  for (const auto& [i, entry] : names) results_[i]->setAccessibleName(q(text(entry)));
  // The lamps-off pass shows the artificial light, and says so above the
  // plan and in the results' title.
  const int language = surveyTexts().language().get();
  basisLabel_->setText(q(captureText(CaptureTextArtificialShown, language)));
  basisLabel_->setVisible(lampsOff);
  resultsGroup_->setTitle(lampsOff ? q(text(SurveyTextResults)) + QStringLiteral(" — ") +
                                         q(text(SurveyTextArtificialLight))
                                   : q(text(SurveyTextResults)));
  // The lamps-off pass shows the artificial results and verdict when the outcome has them, and the
  // total ones otherwise.
  const SurveyResults& r = lampsOff && o.artificial ? *o.artificial : o.results;
  const Verdict& v = lampsOff && o.artificialVerdict ? *o.artificialVerdict : o.verdict;
  // With no measured point, average, minimum and maximum show a dash.
  const bool any = r.measured > 0;
  showValue(results_[0], any ? q(luxText(r.mean)) + QStringLiteral(" lx") : QStringLiteral("—"));
  showValue(results_[1], any ? q(luxText(r.minimum)) + QStringLiteral(" lx") : QStringLiteral("—"));
  showValue(results_[2], any ? q(luxText(r.maximum)) + QStringLiteral(" lx") : QStringLiteral("—"));
  // Each requirement shown by its own rule: the school's sets E_max/E_min
  // beside E_min, where the others have U0.
  const std::optional<Requirement>& requirement = o.survey.facts.requirement;
  // Under the school rule the fourth row shows E_max/E_min instead of U0.
  const bool school = requirement && requirement->judging == Judging::SchoolMinimumAndRatio;
  resultCaptions_[3]->setText(withSubscripts(q(text(school ? SurveyTextMaximumToMinimum : SurveyTextUniformity))));
  results_[3]->setAccessibleName(q(text(school ? SurveyTextMaximumToMinimum : SurveyTextNameUniformity)));
  const std::optional<double>& ratio = school ? r.maximumToMinimum : r.uniformity;
  showValue(results_[3], ratio ? q(ratioText(ratio)) : QStringLiteral("—"));
  showValue(results_[4], q(text(outcomeText(v.outcome))));
  // Green for pass, red for fail, brown for incomplete, and no style for any other outcome.
  results_[4]->setStyleSheet(v.outcome == Outcome::Pass         ? QStringLiteral("color: #007832; font-weight: bold")
                             : v.outcome == Outcome::Fail       ? QStringLiteral("color: #c81414; font-weight: bold")
                             : v.outcome == Outcome::Incomplete ? QStringLiteral("color: #8a5a00; font-weight: bold")
                                                                : QString());
  if (const StoredPoint* p = walk_->selectedPoint()) {
    // For example: point 5 — row 2, column 1 — x 1.250 m, y 0.750 m, followed by its lux, or by
    // both readings and the artificial light once there is a lamps-off reading.
    QString where = q(surveyText(SurveyTextPointPlace, surveyTexts().language().get(), std::to_string(p->place.number))) +
                    QStringLiteral(" — %1 %2, %3 %4 — x %5 m, y %6 m")
                        .arg(q(text(SurveyTextRow)))
                        .arg(p->place.row)
                        .arg(q(text(SurveyTextColumn)))
                        .arg(p->place.column)
                        .arg(p->place.x, 0, 'f', 3)
                        .arg(p->place.y, 0, 'f', 3);
    // Both readings once the lamps-off pass has one, with the artificial
    // light they give.
    if (p->latestLampsOn && p->latestLampsOff) {
      where += QStringLiteral("\n") +
               q(captureText(CaptureTextPointReadings, language,
                             {luxText(p->latestLampsOn->lux), luxText(p->latestLampsOff->lux),
                              luxText(artificialLight(p->latestLampsOn->lux, p->latestLampsOff->lux).lux)}));
    } else if (p->latestLampsOn) {
      where += QStringLiteral(" — ") + q(luxText(p->latestLampsOn->lux)) + QStringLiteral(" lx");
    }
    showValue(point_, where);
  } else {
    showValue(point_, QStringLiteral("—"));
  }
  // When every point is taken and nothing else is being said, the all-taken text is shown.
  if (walk_->finished() && !said_) sayEntry(SurveyTextAllTaken);
}

// A daylight-factor survey: the plan and map in DF percent with doubtful
// points ringed, and its results instead of the illuminances'.
void SurveyWindow::refreshDaylight() {
  const SurveyOutcome& o = walk_->outcome();
  const int language = surveyTexts().language().get();
  // The options come from the daylight facts, points and language; only the selection is added
  // here.
  PlanOptions options = daylightPlanOptions(*o.survey.facts.daylight, o.points, language);
  options.selected = walk_->selected();
  const PlanLayout layout = planLayout(o.survey);
  const std::vector<PlanPoint> points = daylightPlanPoints(o.points);
  plan_->setSurvey(layout, points, options);
  map_->setSurvey(layout, points, options);
  const DaylightResults& r = o.daylight->results;
  const bool any = r.measured > 0;
  const auto d = [&](int entry, std::initializer_list<std::string_view> values = {}) {
    return q(daylightText(entry, language, values));
  };
  const int captions[] = {DaylightTextAverage, DaylightTextMinimum, DaylightTextShareAtTarget, DaylightTextUniformity,
                          DaylightTextVerdict};
  for (int i = 0; i < 5; ++i) {
    // Every caption is given the target factor, which the share-at-target caption uses.
    const QString caption = d(captions[i], {factorText(r.target)});
    resultCaptions_[i]->setText(caption);
    results_[i]->setAccessibleName(caption);
  }
  const QString none = QStringLiteral("—");
  showValue(results_[0], any ? q(factorText(r.average)) + QStringLiteral(" %") : none);
  showValue(results_[1], any ? q(factorText(r.minimum)) + QStringLiteral(" %") : none);
  // The share is a fraction: 0.8 is shown as 80 %.
  showValue(results_[2], any ? q(factorText(100.0 * r.shareAtTarget)) + QStringLiteral(" %") : none);
  showValue(results_[3], r.uniformity ? q(ratioText(r.uniformity)) : none);
  const DaylightOutcome v = o.daylight->verdict;
  // Short as the illuminance survey's verdict; the doubtful points counted.
  QString verdict = v == DaylightOutcome::Incomplete ? q(text(outcomeText(Outcome::Incomplete)))
                                                     : d(daylightOutcomeText(v), {std::to_string(o.daylight->open)});
  // The verdict adds the count of doubtful points, for example "(doubtful 2)".
  if (r.doubtful > 0)
    verdict += QStringLiteral(" (") + d(DaylightTextDoubtful) + QStringLiteral(" ") + QString::number(r.doubtful) +
               QStringLiteral(")");
  showValue(results_[4], verdict);
  // A failing or underlit verdict is shown in bold red, any other in bold.
  results_[4]->setStyleSheet(v == DaylightOutcome::Fail || v == DaylightOutcome::Underlit
                                 ? QStringLiteral("color: #c81414; font-weight: bold")
                                 : QStringLiteral("font-weight: bold"));
  if (const StoredPoint* p = walk_->selectedPoint()) {
    QString where = q(surveyText(SurveyTextPointPlace, language, std::to_string(p->place.number))) +
                    QStringLiteral(" — x %1 m, y %2 m").arg(p->place.x, 0, 'f', 3).arg(p->place.y, 0, 'f', 3);
    if (p->latestLampsOn && p->latestLampsOn->daylight) {
      const StoredDaylight& dl = *p->latestLampsOn->daylight;
      where += QStringLiteral(" — DF ") + q(factorText(dl.factor)) + QStringLiteral(" %");
      if (dl.doubts) where += QStringLiteral(" (") + q(doubtText(dl.doubts, language)) + QStringLiteral(")");
    }
    showValue(point_, where);
  } else {
    showValue(point_, QStringLiteral("—"));
  }
  if (walk_->finished() && !said_) sayEntry(SurveyTextAllTaken);
}

// Lists the workbook's surveys as "area — #id — date"; an error reading areas or surveys is put in
// the status line with the list left empty.
void SurveyWindow::refreshHistory() {
  history_->clear();
  if (!workbook_) return;
  const auto areas = workbook_->areas();
  const auto surveys = workbook_->surveys();
  if (!areas || !surveys) {
    const SurveyError e = !areas ? areas.error() : surveys.error();
    return say([e](int language) { return q(e.message(language)); });
  }
  std::map<int64_t, std::string> names;
  // An area id missing from the map gives an empty name, because operator[] inserts one.
  for (const AreaRecord& a : *areas) names[a.id] = a.name;
  for (const StoredSurvey& s : *surveys) {
    history_->addItem(q(names[s.facts.areaId]) + QStringLiteral(" — #%1 — ").arg(s.id) +
                          q(surveyDateText(s.facts.startedAt, surveyZone(s.facts))),
                      QVariant::fromValue<qlonglong>(s.id));
  }
  // The last survey listed is chosen; with none the index is -1.
  history_->setCurrentIndex(history_->count() - 1);
}

// Compares the open survey with the workbook's earlier one: each quantity earlier → now with its
// change, then the verdicts, and a red note when the grids differ.
void SurveyWindow::compare() {
  if (!walk_ || !workbook_) return;
  const auto found = earlierSurvey(*workbook_, walk_->survey());
  if (!found) return warn(found.error());
  const std::optional<StoredSurvey>& earlier = *found;
  if (!earlier) {
    comparison_->setStyleSheet(QString());
    showValue(comparison_, q(text(SurveyTextNoEarlier)));
    return;
  }
  const auto before = surveyOutcome(*workbook_, *earlier);
  if (!before) return warn(before.error());
  const int language = surveyTexts().language().get();
  QStringList lines{q(surveyText(SurveyTextComparedWith, language, std::to_string(earlier->id)))};
  // names[i] captions the i-th row returned by compareSurveys.
  const int names[] = {SurveyTextNameAverage, SurveyTextNameMinimum, SurveyTextNameUniformity};
  const auto rows = compareSurveys(before->results, walk_->outcome().results);
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool ratio = rows[i].quantity == JudgedQuantity::Uniformity;
    const auto value = [&](const std::optional<double>& v) {
      return !v ? QStringLiteral("—") : ratio ? q(ratioText(v)) : q(luxText(*v));
    };
    QString line = q(text(names[i])) + QStringLiteral(": ") + value(rows[i].earlier) + QStringLiteral(" → ") +
                   value(rows[i].now);
    if (!ratio) line += QStringLiteral(" lx");
    // A change of zero or more gets a plus sign.
    if (rows[i].change)
      line += QStringLiteral(" (") + (*rows[i].change >= 0 ? QStringLiteral("+") : QString()) +
              value(rows[i].change) + QStringLiteral(")");
    lines << line;
  }
  lines << q(text(SurveyTextVerdict)) + QStringLiteral(": ") + q(text(outcomeText(before->verdict.outcome))) +
               QStringLiteral(" → ") + q(text(outcomeText(walk_->outcome().verdict.outcome)));
  // Values of grids laid out otherwise are not of the same points: said,
  // and the comparison shown in red.
  const GridDifference d = gridDifference(*earlier, walk_->survey());
  // Each differing part — rule, size, points — is named, joined with commas, in one line.
  if (d.any()) {
    QStringList what;
    for (const auto& [differs, word] : {std::pair{d.rule, SurveyTextDiffRule}, std::pair{d.size, SurveyTextDiffSize},
                                        std::pair{d.points, SurveyTextDiffPoints}})
      if (differs) what << q(text(word));
    lines << q(surveyText(SurveyTextGridsDiffer, language, what.join(QStringLiteral(", ")).toStdString()));
  }
  comparison_->setStyleSheet(d.any() ? QStringLiteral("color: #c81414") : QString());
  showValue(comparison_, lines.join(QLatin1Char('\n')));
}

// The path beside the workbook, named from the survey's facts and extension; empty without an open
// survey.
QString SurveyWindow::suggestedPath(const char* extension) const {
  if (!walk_ || !workbook_) return QString();
  // Beside the workbook, named for the area and the survey's date.
  return QFileInfo(q(workbook_->path())).absoluteDir().filePath(q(suggestedFileName(walk_->survey().facts, extension)));
}

// Asks for a PDF path and writes the report there; nothing is done while a report is already being
// written.
void SurveyWindow::saveReport() {
  if (!walk_ || !workbook_ || reportThread_) return;
  const QString path = QFileDialog::getSaveFileName(this, q(text(SurveyTextReportTitle)), suggestedPath("pdf"),
                                                    QStringLiteral("PDF (*.pdf)"));
  if (!path.isEmpty()) saveReportTo(path);
}

void SurveyWindow::saveReportTo(const QString& path) {
  // The same checks as in saveReport, so a second report never starts while a thread runs.
  if (!walk_ || !workbook_ || reportThread_) return;
  // A file the program holds open is refused, with its own message.
  if (refuseHeldFile(this, heldFiles_, path)) return;
  render::SurveyReportRequest request;
  request.workbookName = QFileInfo(q(workbook_->path())).fileName().toStdString();
  request.language = surveyTexts().language().get();
  request.surveys.push_back(walk_->outcome());
  // An area surveyed before: the report gives its history.
  const auto history = areaHistory(*workbook_, walk_->survey().facts.areaId);
  if (!history) return warn(history.error());
  // The area's history is added only when it holds more than this survey.
  if (history->size() > 1) request.surveys.back().history = *history;
  // A long survey's report takes a while: drawn on a thread of its own from
  // a copy of the survey, while the window goes on.
  auto error = std::make_shared<std::optional<std::string>>();
  // The thread owns the moved request and the path; the error is shared with the finished handler
  // through the shared pointer, so the window keeps no state the thread writes.
  reportThread_ = QThread::create([request = std::move(request), file = path.toStdString(), error] {
    *error = render::writeSurveyReport(file, request);
  });
  reportButton_->setEnabled(false);
  // QThread::finished arrives in the window's thread; the thread is deleted later, and refresh
  // enables the report button again before any error is warned.
  connect(reportThread_, &QThread::finished, this, [this, error] {
    reportThread_->deleteLater();
    reportThread_ = nullptr;
    refresh();
    if (*error) QMessageBox::warning(this, windowTitle(), q(**error));
  });
  reportThread_->start();
}

// Asks for a CSV path and writes the open survey's point table there.
void SurveyWindow::saveCsv() {
  if (!walk_) return;
  const QString path = QFileDialog::getSaveFileName(this, q(text(SurveyTextPointTable)), suggestedPath("csv"),
                                                    QStringLiteral("CSV (*.csv)"));
  if (!path.isEmpty()) saveCsvTo(path);
}

// The open workbook's path, or an empty string with none.
std::string SurveyWindow::workbookPath() const { return workbook_ ? workbook_->path() : std::string(); }

// Writes the point table in csvEncoding_ with the settings, in its daylight-factor form when the
// survey has daylight facts; the file is written atomically, and a failure is warned.
void SurveyWindow::saveCsvTo(const QString& path) {
  if (!walk_) return;
  if (refuseHeldFile(this, heldFiles_, path)) return;
  const std::string csv = surveyPointsCsv(walk_->outcome().points, settings_, csvEncoding_, nullptr,
                                          walk_->outcome().survey.facts.daylight.has_value());
  const FileWriteResult written =
      writeFileAtomically(path.toStdString(), {reinterpret_cast<const uint8_t*>(csv.data()), csv.size()});
  if (!written.ok) QMessageBox::warning(this, windowTitle(), q(written.error));
}

}  // namespace lmv::gui
