/*
 * Edits the program's settings in a three-page dialog (communication, record, save) on the
 * user-interface thread. open fills every page from settings_, mirrors each edit's text in edits_,
 * and keeps a copy of the settings as they stand once the pages are shown. Check boxes and radio
 * buttons write into settings_ as they are clicked, while edit texts and combo choices wait for
 * onOk. onOk reads and checks the numbers and then the texts, refusing with a message on the first
 * bad field and leaving the dialog open; onCancel puts the edited settings and the port choice
 * back from the copy. Both end in close, which clears the settingsDialogOpen flag that open set.
 */
#include "app/settings_dialog.h"

#include <iterator>

#include <limits>

#include "files/csv_encoding_texts.h"
#include "files/record_file.h"
#include "link/port_numbering.h"
#include "record/record_info.h"
#include "record/record_store.h"
#include "ui/field_names.h"
#include "ui/language_table.h"
#include "ui/settings_controls.h"

namespace lmv {
namespace {

// Indices of the pages in the tab control; refuse selects the page that holds the refused field.
constexpr int kTabCommunication = 0;
constexpr int kTabRecord = 1;
constexpr int kTabSave = 2;

// Inclusive ranges: each hour, minute and second field takes 0 to 99, the data count 1 to 1048576.
constexpr int kTimeFieldLow = 0;
constexpr int kTimeFieldHigh = 99;
constexpr int kDataCountLow = 1;
constexpr int kDataCountHigh = 1048576;

// Shown when an edit does not start with an integer.
constexpr char kIntegerMessage[] = "整数を入力してください。";

// Puts both bounds into the message, for example 0 and 99 for the time fields.
std::string rangeMessage(int low, int high) {
  return std::to_string(low) + " から " + std::to_string(high) + " までの整数を入力してください。";
}

// limit is in characters, as characterCount counts them.
std::string lengthMessage(int limit) { return std::to_string(limit) + " 文字以内で入力してください。"; }

// Characters (code points) of a UTF-8 text.
size_t characterCount(std::string_view text) {
  // Every byte except a UTF-8 continuation byte (10xxxxxx) starts a character, so a three-byte
  // character counts once and a text limit is in characters, not bytes.
  size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The value of an edit for the immediate resets: 0 when unreadable.
int64_t readOrZero(std::string_view text) { return readLeadingInteger(text).value_or(0); }

// The settings the dialog edits; Cancel puts back exactly these.
void copyEditedSettings(const AppSettings& from, AppSettings& to) {
  to.autoConnect = from.autoConnect;
  to.baudIndex = from.baudIndex;
  to.intervalMode = from.intervalMode;
  to.intervalHours = from.intervalHours;
  to.intervalMinutes = from.intervalMinutes;
  to.intervalSeconds = from.intervalSeconds;
  to.fastIntervalIndex = from.fastIntervalIndex;
  to.totalMode = from.totalMode;
  to.dataCount = from.dataCount;
  to.recordHours = from.recordHours;
  to.recordMinutes = from.recordMinutes;
  to.recordSeconds = from.recordSeconds;
  to.timeDisplayMode = from.timeDisplayMode;
  to.companyOn = from.companyOn;
  to.companyText = from.companyText;
  to.titleOn = from.titleOn;
  to.titleText = from.titleText;
  to.operatorOn = from.operatorOn;
  to.operatorText = from.operatorText;
  to.dateOn = from.dateOn;
  to.dateMode = from.dateMode;
  to.dateText = from.dateText;
  to.tempHumidOn = from.tempHumidOn;
  to.temperatureText = from.temperatureText;
  to.humidityText = from.humidityText;
  to.memoOn = from.memoOn;
  to.memoText = from.memoText;
  to.decimalSymbol = from.decimalSymbol;
  to.listSeparator = from.listSeparator;
}

}  // namespace

// Skips leading spaces and tabs, takes one optional sign, then needs a digit and reads digits up
// to the first non-digit; anything after is ignored. "  -12x" gives -12; "", "-" and "x12" give
// nothing. The magnitude is capped at the int32 maximum plus one, so a long digit run cannot
// overflow and still falls outside every range, for example "-99999999999" gives -2147483648.
std::optional<int64_t> readLeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  return negative ? -value : value;
}

SettingsDialog::SettingsDialog(UiHost& ui, AppSettings& settings, SharedState& shared, DateSource today)
    : ui_(ui), settings_(settings), shared_(shared), today_(std::move(today)) {}

void SettingsDialog::open(const std::vector<_COM_LIST>& ports, int32_t currentPort, bool recording) {
  // The shared flag is set before anything is shown and cleared only in close.
  shared_.settingsDialogOpen.store(1);
  open_ = true;
  recording_ = recording;
  // Texts from an earlier opening are dropped; the pages below fill the map again through setEdit.
  edits_.clear();
  const LanguageTable& texts = languageTable();
  ui_.setWindowTitle(kSettingsDialog, texts[TextSettingTitle]);
  showCommPage(ports, currentPort);
  showRecordPage();
  showSavePage();
  // The three tab captions are taken as consecutive entries starting at TextTabCommunication.
  for (int i = 0; i < 3; ++i) ui_.setTabText(kSettingsDialog, kSettingsTab, i, texts[TextTabCommunication + i]);
  // tabIndex_ survives closing, so the dialog opens on the page last shown.
  selectTab(tabIndex_);
  // Taken after the pages are shown, because showSavePage may already have set the date text and
  // the list separator; Cancel puts back those shown values.
  openingValues_ = settings_;
  openingPortIndex_ = selectedPortIndex_;
  setCaptions();
  ui_.setComboItems(kRecordPage, kTimeDisplayCombo, {texts[TextRealTimeClock], texts[TextRelativeTime]});
  // Written back into timeDisplayMode only by onOk.
  timeDisplaySelection_ = settings_.timeDisplayMode;
  ui_.setComboSelection(kRecordPage, kTimeDisplayCombo, timeDisplaySelection_);
  const int language = texts.language();
  ui_.setText(kSavePage, kCsvEncodingLabel, csvEncodingCaption(language));
  std::vector<std::string> encodings;
  for (const CsvEncoding e : kCsvEncodings) encodings.push_back(csvEncodingName(e, language));
  ui_.setComboItems(kSavePage, kCsvEncodingCombo, encodings);
  // csvEncoding_ itself changes only on OK.
  encodingSelection_ = csvEncoding_;
  ui_.setComboSelection(kSavePage, kCsvEncodingCombo, static_cast<int>(csvEncoding_));
  ui_.openDialog(kSettingsDialog);
}

void SettingsDialog::setEdit(int page, int control, const std::string& text) {
  // editText reads this map, not the control, so typed text counts only once it has arrived
  // through onTextEdited.
  edits_[control] = text;
  ui_.setText(page, control, text);
}

std::string SettingsDialog::editText(int control) const {
  const auto it = edits_.find(control);
  // An edit never filled reads as empty text, which readLeadingInteger turns down.
  return it == edits_.end() ? std::string() : it->second;
}

void SettingsDialog::showCommPage(const std::vector<_COM_LIST>& ports, int32_t currentPort) {
  ui_.setChecked(kCommPage, kAutoConnectCheck, settings_.autoConnect != 0);
  ui_.setComboItems(kCommPage, kBaudCombo, {});
  refreshPortList(ports, currentPort);
  // The port cannot be changed while a recording runs.
  ui_.setEnabled(kCommPage, kPortCombo, !recording_);
  // The baud rate is not chosen on this page: its combo is emptied, disabled and hidden with its
  // label.
  ui_.setEnabled(kCommPage, kBaudCombo, false);
  ui_.setVisible(kCommPage, kBaudCombo, false);
  ui_.setVisible(kCommPage, kBaudLabel, false);
}

void SettingsDialog::refreshPortList(const std::vector<_COM_LIST>& ports, int32_t currentPort) {
  ports_ = ports;
  std::vector<std::string> items;
  int selection = -1;
  for (size_t i = 0; i < ports.size(); ++i) {
    const std::string name = portDisplayName(ports[i].portNumber);
    // Each item starts with a space; a port without a display name shows its device path's name
    // instead.
    items.push_back(" " + (name.empty() ? deviceDisplayName(ports[i].devicePath) : name));
    // The first port is chosen by default and replaced by the one whose number equals currentPort;
    // with several matches the last one wins.
    if (i == 0 || ports[i].portNumber == currentPort) selection = static_cast<int>(i);
  }
  ui_.setComboItems(kCommPage, kPortCombo, items);
  // An empty list leaves selectedPortIndex_ as it was, but with ports_ now empty
  // selectedPortNumber gives nothing.
  if (selection >= 0) {
    ui_.setComboSelection(kCommPage, kPortCombo, selection);
    selectedPortIndex_ = selection;
  }
}

std::optional<int32_t> SettingsDialog::selectedPortNumber() const {
  // Covers both an unset index and a combo index that the current list no longer has.
  if (selectedPortIndex_ < 0 || static_cast<size_t>(selectedPortIndex_) >= ports_.size()) return std::nullopt;
  return ports_[static_cast<size_t>(selectedPortIndex_)].portNumber;
}

void SettingsDialog::enableIntervalFields(bool enabled) {
  for (int control : {kIntervalHoursEdit, kIntervalMinutesEdit, kIntervalSecondsEdit, kIntervalHoursLabel,
                      kIntervalMinutesLabel, kIntervalSecondsLabel}) {
    ui_.setEnabled(kRecordPage, control, enabled);
  }
}

void SettingsDialog::enableDataCount(bool enabled) {
  ui_.setEnabled(kRecordPage, kDataCountEdit, enabled);
  ui_.setEnabled(kRecordPage, kDataCountLabel, enabled);
}

void SettingsDialog::enableRecordTime(bool enabled) {
  for (int control : {kRecordHoursEdit, kRecordMinutesEdit, kRecordSecondsEdit, kRecordHoursLabel,
                      kRecordMinutesLabel, kRecordSecondsLabel}) {
    ui_.setEnabled(kRecordPage, control, enabled);
  }
}

void SettingsDialog::showRecordPage() {
  const AppSettings& s = settings_;
  setEdit(kRecordPage, kIntervalHoursEdit, std::to_string(s.intervalHours));
  setEdit(kRecordPage, kIntervalMinutesEdit, std::to_string(s.intervalMinutes));
  setEdit(kRecordPage, kIntervalSecondsEdit, std::to_string(s.intervalSeconds));
  setEdit(kRecordPage, kDataCountEdit, std::to_string(s.dataCount));
  setEdit(kRecordPage, kRecordHoursEdit, std::to_string(s.recordHours));
  setEdit(kRecordPage, kRecordMinutesEdit, std::to_string(s.recordMinutes));
  setEdit(kRecordPage, kRecordSecondsEdit, std::to_string(s.recordSeconds));
  ui_.setComboItems(kRecordPage, kFastIntervalCombo, {});

  // Every state is set, enabled ones too: the page keeps what an earlier
  // opening (a radio clicked, then Cancel; a recording) left.
  for (int control : {kNormalIntervalRadio, kByDataCountRadio, kByRecordTimeRadio, kTimeDisplayCombo})
    ui_.setEnabled(kRecordPage, control, true);
  // intervalMode 1 is the fast interval; every other stored value shows as normal.
  ui_.setChecked(kRecordPage, kFastIntervalRadio, s.intervalMode == 1);
  ui_.setChecked(kRecordPage, kNormalIntervalRadio, s.intervalMode != 1);
  enableIntervalFields(s.intervalMode != 1);
  // totalMode 1 ends a recording by time; every other value ends it by data count.
  ui_.setChecked(kRecordPage, kByRecordTimeRadio, s.totalMode == 1);
  ui_.setChecked(kRecordPage, kByDataCountRadio, s.totalMode != 1);
  enableDataCount(s.totalMode != 1);
  enableRecordTime(s.totalMode == 1);
  if (recording_) {
    for (int control : {kNormalIntervalRadio, kIntervalHoursEdit, kIntervalMinutesEdit, kIntervalSecondsEdit,
                        kFastIntervalRadio, kFastIntervalCombo, kByDataCountRadio, kDataCountEdit, kByRecordTimeRadio,
                        kRecordHoursEdit, kRecordMinutesEdit, kRecordSecondsEdit, kTimeDisplayCombo}) {
      ui_.setEnabled(kRecordPage, control, false);
    }
  }
  // The fast interval is offered only when a record file brought it in:
  // then the page shows it as chosen, with the interval it records at, and
  // Normal switches back to the interval fields.
  const bool fast = s.intervalMode == 1;
  if (fast) ui_.setComboItems(kRecordPage, kFastIntervalCombo, {recordIntervalText(recordSettingsOf(s))});
  if (fast) ui_.setComboSelection(kRecordPage, kFastIntervalCombo, 0);
  ui_.setEnabled(kRecordPage, kFastIntervalRadio, fast && !recording_);
  // Always disabled: it only ever holds the one interval the record file brought in.
  ui_.setEnabled(kRecordPage, kFastIntervalCombo, false);
  for (int control : {kFastIntervalRadio, kFastIntervalCombo}) ui_.setVisible(kRecordPage, control, fast);
}

void SettingsDialog::updateDateControls() {
  const bool on = settings_.dateOn != 0;
  ui_.setEnabled(kSavePage, kAutoDateRadio, on);
  ui_.setEnabled(kSavePage, kTypedDateRadio, on);
  // The date edit is editable only with the date on and typed-date mode chosen.
  ui_.setEnabled(kSavePage, kDateEdit, on && settings_.dateMode == 1);
}

void SettingsDialog::showSavePage() {
  AppSettings& s = settings_;
  ui_.setChecked(kSavePage, kCompanyCheck, s.companyOn != 0);
  ui_.setChecked(kSavePage, kTitleCheck, s.titleOn != 0);
  ui_.setChecked(kSavePage, kOperatorCheck, s.operatorOn != 0);
  ui_.setChecked(kSavePage, kDateCheck, s.dateOn != 0);
  ui_.setChecked(kSavePage, kTempHumidCheck, s.tempHumidOn != 0);
  ui_.setChecked(kSavePage, kMemoCheck, s.memoOn != 0);
  setEdit(kSavePage, kCompanyEdit, s.companyText);
  setEdit(kSavePage, kTitleEdit, s.titleText);
  setEdit(kSavePage, kOperatorEdit, s.operatorText);
  setEdit(kSavePage, kTemperatureEdit, s.temperatureText);
  setEdit(kSavePage, kHumidityEdit, s.humidityText);
  setEdit(kSavePage, kMemoEdit, s.memoText);

  ui_.setEnabled(kSavePage, kCompanyEdit, s.companyOn != 0);
  ui_.setEnabled(kSavePage, kTitleEdit, s.titleOn != 0);
  ui_.setEnabled(kSavePage, kOperatorEdit, s.operatorOn != 0);
  if (s.dateMode == 1) {
    ui_.setChecked(kSavePage, kTypedDateRadio, true);
    ui_.setChecked(kSavePage, kAutoDateRadio, false);
  } else {
    ui_.setChecked(kSavePage, kAutoDateRadio, true);
    ui_.setChecked(kSavePage, kTypedDateRadio, false);
    // In automatic mode the date text is replaced by today's date at each opening, in settings_
    // itself.
    s.dateText = today_();
  }
  setEdit(kSavePage, kDateEdit, s.dateText);
  updateDateControls();
  ui_.setEnabled(kSavePage, kTemperatureEdit, s.tempHumidOn != 0);
  ui_.setEnabled(kSavePage, kHumidityEdit, s.tempHumidOn != 0);
  ui_.setChecked(kSavePage, kPeriodDecimalRadio, s.decimalSymbol == 0);
  ui_.setChecked(kSavePage, kCommaDecimalRadio, s.decimalSymbol != 0);
  // A stored comma for both is shown, and kept, with the semicolon.
  if (s.listSeparator == 1 || s.decimalSymbol == 1) s.listSeparator = 1;
  ui_.setChecked(kSavePage, kSemicolonSeparatorRadio, s.listSeparator == 1);
  ui_.setChecked(kSavePage, kCommaSeparatorRadio, s.listSeparator != 1);
  ui_.setEnabled(kSavePage, kMemoEdit, s.memoOn != 0);
}

void SettingsDialog::setCaptions() {
  const LanguageTable& texts = languageTable();
  const std::pair<int, int> captions[] = {
      {kAutoConnectCheck, TextAutomaticConnection}, {kPortChoiceGroup, TextChoiceOfConnection},
      {kPortLabel, TextComPortsLabel}, {kBaudLabel, TextBaudRateLabel}};
  for (const auto& [control, entry] : captions) ui_.setText(kCommPage, control, texts[entry]);
  const std::pair<int, int> recordCaptions[] = {
      {kIntervalGroup, TextTimeInterval},    {kNormalIntervalRadio, TextNormalInterval},
      {kFastIntervalRadio, TextFastInterval}, {kSumGroup, TextSum},
      {kByDataCountRadio, TextBufferSizeLabel}, {kByRecordTimeRadio, TextRecordTimeLabel},
      {kTimeDisplayLabel, TextTimeDisplayMode}};
  for (const auto& [control, entry] : recordCaptions) ui_.setText(kRecordPage, control, texts[entry]);
  const std::pair<int, int> saveCaptions[] = {
      {kCompanyCheck, TextCompanyCheck},     {kTitleCheck, TextTitleCheck},
      {kOperatorCheck, TextOperatorCheck},   {kDateCheck, TextDateCheck},
      {kAutoDateRadio, TextAutoClock},       {kTypedDateRadio, TextDateText},
      {kTempHumidCheck, TextTempHumidCheck}, {kMemoCheck, TextMemoCheck},
      {kCsvGroup, TextCsvSaveSetting},       {kDecimalGroup, TextDecimalSymbol},
      {kSeparatorGroup, TextListSeparator},  {kPeriodDecimalRadio, TextPeriod},
      {kCommaDecimalRadio, TextComma},       {kCommaSeparatorRadio, TextComma},
      {kSemicolonSeparatorRadio, TextSemicolon}};
  for (const auto& [control, entry] : saveCaptions) ui_.setText(kSavePage, control, texts[entry]);
  ui_.setText(kSettingsDialog, kSettingsCancel, texts[TextCancel]);

  // The edits' names: the number fields by what they count, the header
  // texts by their check boxes' captions (without the closing colon).
  const int language = texts.language();
  const std::pair<int, FieldName> recordFields[] = {
      {kIntervalHoursEdit, FieldName::IntervalHours}, {kIntervalMinutesEdit, FieldName::IntervalMinutes},
      {kIntervalSecondsEdit, FieldName::IntervalSeconds}, {kDataCountEdit, FieldName::BufferSize},
      {kRecordHoursEdit, FieldName::RecordHours},       {kRecordMinutesEdit, FieldName::RecordMinutes},
      {kRecordSecondsEdit, FieldName::RecordSeconds}};
  for (const auto& [control, field] : recordFields)
    ui_.setAccessibleName(kRecordPage, control, fieldName(field, language));
  const std::pair<int, FieldName> saveFields[] = {{kTemperatureEdit, FieldName::Temperature},
                                                  {kHumidityEdit, FieldName::Humidity},
                                                  {kDateEdit, FieldName::DateText}};
  for (const auto& [control, field] : saveFields) ui_.setAccessibleName(kSavePage, control, fieldName(field, language));
  const std::pair<int, int> headerEdits[] = {{kCompanyEdit, TextCompanyCheck},
                                             {kTitleEdit, TextTitleCheck},
                                             {kOperatorEdit, TextOperatorCheck},
                                             {kMemoEdit, TextMemoCheck}};
  for (const auto& [control, entry] : headerEdits) {
    // A trailing full-width or ASCII colon is dropped from the caption; the full-width one is
    // tried first.
    std::string name = texts[entry];
    for (const std::string_view colon : {std::string_view("："), std::string_view(":")})
      if (name.size() >= colon.size() && name.compare(name.size() - colon.size(), colon.size(), colon) == 0)
        name.erase(name.size() - colon.size());
    ui_.setAccessibleName(kSavePage, control, name);
  }
}

void SettingsDialog::selectTab(int index) {
  tabIndex_ = index;
  // The tab control's selection is set through the same call as a combo box's.
  ui_.setComboSelection(kSettingsDialog, kSettingsTab, index);
}

void SettingsDialog::onTabChanged(int index) {
  // Indices outside the three pages are ignored.
  if (index >= 0 && index <= kTabSave) tabIndex_ = index;
}

void SettingsDialog::onTextEdited(int control, std::string_view text) { edits_[control] = std::string(text); }

void SettingsDialog::onComboSelected(int control, int index) {
  if (control == kPortCombo) {
    // Stored unchecked: selectedPortNumber checks the index against the list, and onOk maps every
    // time display index other than 1 to 0.
    selectedPortIndex_ = index;
  } else if (control == kTimeDisplayCombo) {
    timeDisplaySelection_ = index;
  } else if (control == kCsvEncodingCombo && index >= 0 && index < static_cast<int>(std::size(kCsvEncodings))) {
    encodingSelection_ = kCsvEncodings[index];
  }
}

// Runs when the record time fields are being disabled. A value outside 0 to 99 goes back to its
// opening value in both settings_ and the edit, so onOk, which reads all seven number fields
// whatever the mode, is not refused on a field the user can no longer edit. For example "150" is
// reset; unreadable text counts as 0 here, which is in range, and stays.
void SettingsDialog::resetRecordTimeOutOfRange() {
  const std::pair<int, int32_t AppSettings::*> fields[] = {{kRecordHoursEdit, &AppSettings::recordHours},
                                                            {kRecordMinutesEdit, &AppSettings::recordMinutes},
                                                            {kRecordSecondsEdit, &AppSettings::recordSeconds}};
  for (const auto& [control, field] : fields) {
    const int64_t value = readOrZero(editText(control));
    if (value < kTimeFieldLow || value > kTimeFieldHigh) {
      settings_.*field = openingValues_.*field;
      setEdit(kRecordPage, control, std::to_string(openingValues_.*field));
    }
  }
}

void SettingsDialog::resetDataCountOutOfRange() {
  // Unreadable text counts as 0, below the low bound of 1, so it is reset too, as is "2000000".
  const int64_t value = readOrZero(editText(kDataCountEdit));
  if (value < kDataCountLow || value > kDataCountHigh) {
    settings_.dataCount = openingValues_.dataCount;
    setEdit(kRecordPage, kDataCountEdit, std::to_string(openingValues_.dataCount));
  }
}

void SettingsDialog::onClicked(int control, bool checked) {
  AppSettings& s = settings_;
  // Choices go into settings_ at once; Cancel takes them back from the opening copy.
  const int32_t on = checked ? 1 : 0;
  switch (control) {
    case kAutoConnectCheck:
      s.autoConnect = on;
      break;
    case kNormalIntervalRadio:
      s.intervalMode = 0;
      enableIntervalFields(true);
      ui_.setEnabled(kRecordPage, kFastIntervalCombo, false);
      break;
    case kFastIntervalRadio:
      s.intervalMode = 1;
      enableIntervalFields(false);
      break;
    case kByDataCountRadio:
      s.totalMode = 0;
      enableDataCount(true);
      enableRecordTime(false);
      resetRecordTimeOutOfRange();
      break;
    case kByRecordTimeRadio:
      s.totalMode = 1;
      enableDataCount(false);
      enableRecordTime(true);
      resetDataCountOutOfRange();
      break;
    case kCompanyCheck:
      s.companyOn = on;
      ui_.setEnabled(kSavePage, kCompanyEdit, checked);
      break;
    case kTitleCheck:
      s.titleOn = on;
      ui_.setEnabled(kSavePage, kTitleEdit, checked);
      break;
    case kOperatorCheck:
      s.operatorOn = on;
      ui_.setEnabled(kSavePage, kOperatorEdit, checked);
      break;
    case kMemoCheck:
      s.memoOn = on;
      ui_.setEnabled(kSavePage, kMemoEdit, checked);
      break;
    case kTempHumidCheck:
      s.tempHumidOn = on;
      ui_.setEnabled(kSavePage, kTemperatureEdit, checked);
      ui_.setEnabled(kSavePage, kHumidityEdit, checked);
      break;
    case kDateCheck:
      s.dateOn = on;
      updateDateControls();
      break;
    case kAutoDateRadio:
      s.dateMode = 0;
      s.dateText = today_();
      setEdit(kSavePage, kDateEdit, s.dateText);
      ui_.setEnabled(kSavePage, kDateEdit, false);
      break;
    case kTypedDateRadio:
      s.dateMode = 1;
      ui_.setEnabled(kSavePage, kDateEdit, true);
      break;
    case kPeriodDecimalRadio:
      s.decimalSymbol = 0;
      break;
    case kCommaDecimalRadio:
      s.decimalSymbol = 1;
      // A decimal comma cannot share the comma as list separator: with separator comma stored,
      // choosing the decimal comma moves the separator to the semicolon.
      if (s.listSeparator == 0) {
        ui_.setChecked(kSavePage, kCommaSeparatorRadio, false);
        ui_.setChecked(kSavePage, kSemicolonSeparatorRadio, true);
        s.listSeparator = 1;
      }
      break;
    case kCommaSeparatorRadio:
      s.listSeparator = 0;
      // The reverse: choosing the comma separator while the decimal comma is set moves the decimal
      // symbol back to the period.
      if (s.decimalSymbol == 1) {
        ui_.setChecked(kSavePage, kCommaDecimalRadio, false);
        ui_.setChecked(kSavePage, kPeriodDecimalRadio, true);
        s.decimalSymbol = 0;
      }
      break;
    case kSemicolonSeparatorRadio:
      s.listSeparator = 1;
      break;
    default:
      break;
  }
}

void SettingsDialog::refuse(int page, int tab, int control, const std::string& message) {
  // The tab comes first, so the field in question is visible behind the message; control 0 means
  // no field gets the focus.
  selectTab(tab);
  MessageRequest request;
  request.text = message;
  request.icon = MessageIcon::Warning;
  request.ownerDialog = kSettingsDialog;
  ui_.showMessage(request);
  if (control != 0) ui_.setFocus(page, control);
}

bool SettingsDialog::readNumber(int control, int low, int high, int32_t& field) {
  // All number fields live on the record page, so every refusal here selects that page.
  const std::optional<int64_t> value = readLeadingInteger(editText(control));
  if (!value) {
    refuse(kRecordPage, kTabRecord, control, kIntegerMessage);
    return false;
  }
  if (*value < low || *value > high) {
    refuse(kRecordPage, kTabRecord, control, rangeMessage(low, high));
    return false;
  }
  // The field is written only after both checks, so a refused field keeps its earlier value.
  field = static_cast<int32_t>(*value);
  return true;
}

bool SettingsDialog::readText(int control, int limit, std::string& field) {
  const std::string text = editText(control);
  // Over the limit the field is left as it was.
  if (characterCount(text) > static_cast<size_t>(limit)) {
    refuse(kSavePage, kTabSave, control, lengthMessage(limit));
    return false;
  }
  field = text;
  return true;
}

bool SettingsDialog::onOk() {
  // A second OK after the dialog has closed does nothing.
  if (!open_) return false;
  AppSettings& s = settings_;
  // Communication page: autoConnect and the port follow their controls as
  // they change; the baud rate is not edited here.

  // Record page.
  s.timeDisplayMode = timeDisplaySelection_ == 1 ? 1 : 0;
  // Fields are read in order and the first bad one stops the rest; fields read before it are
  // already written into settings_, and the dialog stays open for a correction or Cancel.
  if (!readNumber(kIntervalHoursEdit, kTimeFieldLow, kTimeFieldHigh, s.intervalHours) ||
      !readNumber(kIntervalMinutesEdit, kTimeFieldLow, kTimeFieldHigh, s.intervalMinutes) ||
      !readNumber(kIntervalSecondsEdit, kTimeFieldLow, kTimeFieldHigh, s.intervalSeconds) ||
      !readNumber(kDataCountEdit, kDataCountLow, kDataCountHigh, s.dataCount) ||
      !readNumber(kRecordHoursEdit, kTimeFieldLow, kTimeFieldHigh, s.recordHours) ||
      !readNumber(kRecordMinutesEdit, kTimeFieldLow, kTimeFieldHigh, s.recordMinutes) ||
      !readNumber(kRecordSecondsEdit, kTimeFieldLow, kTimeFieldHigh, s.recordSeconds)) {
    return false;
  }
  const LanguageTable& texts = languageTable();
  int32_t interval = intervalTotalSeconds(s.intervalHours, s.intervalMinutes, s.intervalSeconds);
  // A zero interval is refused in normal mode; in fast mode it is accepted as one second, and the
  // check below compares against that second.
  if (interval == 0) {
    if (s.intervalMode == 0) {
      refuse(kRecordPage, kTabRecord, kIntervalSecondsEdit, texts[TextIntervalAtLeastOneSecond]);
      return false;
    }
    s.intervalSeconds = 1;
    interval = 1;
  }
  // A record time shorter than the interval is refused when recording ends by time (with no field
  // focused); when it ends by data count the record time is made equal to the interval fields.
  if (intervalTotalSeconds(s.recordHours, s.recordMinutes, s.recordSeconds) < interval) {
    if (s.totalMode == 1) {
      refuse(kRecordPage, kTabRecord, 0, texts[TextRecordTimeTooShort]);
      return false;
    }
    s.recordHours = s.intervalHours;
    s.recordMinutes = s.intervalMinutes;
    s.recordSeconds = s.intervalSeconds;
  }

  // Save page.
  if (!readText(kCompanyEdit, kHeaderTextLimit, s.companyText) ||
      !readText(kTitleEdit, kHeaderTextLimit, s.titleText) ||
      !readText(kOperatorEdit, kHeaderTextLimit, s.operatorText) ||
      !readText(kDateEdit, kDateTextLimit, s.dateText) ||
      !readText(kTemperatureEdit, kTempHumidTextLimit, s.temperatureText) ||
      !readText(kHumidityEdit, kTempHumidTextLimit, s.humidityText) ||
      !readText(kMemoEdit, kMemoTextLimit, s.memoText)) {
    return false;
  }
  // Only here does the chosen encoding take effect; both Cancel and a refusal leave csvEncoding_
  // as it was.
  csvEncoding_ = encodingSelection_;
  close();
  return true;
}

void SettingsDialog::onCancel() {
  if (!open_) return;
  copyEditedSettings(openingValues_, settings_);
  // The port choice is not in the settings copy, so it is put back on its own.
  selectedPortIndex_ = openingPortIndex_;
  close();
}

void SettingsDialog::close() {
  open_ = false;
  // Cleared on every path that closes the dialog, OK and Cancel alike.
  shared_.settingsDialogOpen.store(0);
  ui_.closeDialog(kSettingsDialog);
}

}  // namespace lmv
