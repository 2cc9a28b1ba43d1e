#pragma once
// The dialog a note is written or edited in: its time (or span) shown, the
// meter it is about (every meter, or one) and its text. OK keeps it (Ctrl+
// Enter in the text), Esc cancels; an empty text cannot be kept.
#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logbook/logbook_records.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;

namespace lmv::gui {

class NoteDialog : public QDialog {
  Q_OBJECT
 public:
  // A new note at a time or over a span (meters to choose from), or an
  // existing note's text to edit (meter and times shown, not changed).
  NoteDialog(QWidget* parent, int64_t atMilliseconds, std::optional<int64_t> untilMilliseconds,
             const std::vector<LogMeter>& meters, std::optional<int64_t> meterId, const std::string& text,
             bool editing);

  std::string text() const;
  // The meter chosen; empty for every meter.
  std::optional<int64_t> meterId() const;

  // For tests.
  QPlainTextEdit* textEdit() { return text_; }
  QComboBox* meterChoice() { return meter_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void check();

  std::vector<LogMeter> meters_;
  QPlainTextEdit* text_ = nullptr;
  QComboBox* meter_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace lmv::gui
