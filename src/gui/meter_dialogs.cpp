/*
 * Builds three small dialogs laid out in dialog units, each marked with its dialog and control ids
 * through prepareDialog, valueLabel and control so the host can find them later. The USB check
 * window is a centred label that refuses to close. The zero adjustment window shows a wrapping
 * message, an endless progress bar, and Try Again and Cancel buttons whose clicks become its own
 * signals. Escape and the close box both go through reject, which can only emit cancelClicked and
 * never hides the window itself. The about window shows the program title and one line of text,
 * and OK accepts it.
 */
#include "gui/meter_dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "gui/kit/dialog_units.h"
#include "gui/kit/widget_ids.h"
#include "gui/qt_ui_host.h"
#include "record/window_title.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::gui {

UsbCheckWindow::UsbCheckWindow(QWidget* parent) : QDialog(parent) {
  prepareDialog(this, kUsbCheckDialog, dialogSize(150, 40));
  auto* text = valueLabel(this, kUsbCheckDialog, kUsbCheckText, dialogRect(10, 12, 130, 16), "USB check");
  text->setAlignment(Qt::AlignCenter);
  setWindowTitle(QStringLiteral("LX5810/LX5811"));
}

// The close box and the window manager's close do nothing; the window goes away only when code
// hides it.
void UsbCheckWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

ZeroAdjustWindow::ZeroAdjustWindow(QWidget* parent) : QDialog(parent) {
  prepareDialog(this, kZeroAdjustDialog, dialogSize(200, 100));
  message_ = valueLabel(this, kZeroAdjustDialog, kZeroAdjustMessage, dialogRect(8, 6, 184, 52), "Zero adjustment");
  message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  message_->setWordWrap(true);
  progress_ = control<QProgressBar>(this, kZeroAdjustDialog, kZeroAdjustProgress, dialogRect(20, 62, 160, 10));
  // A marquee: no range, the bar keeps moving.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(0, 0, 255); }"));
  spokenAs(progress_, "Progress");
  tryAgain_ = control<QPushButton>(this, kZeroAdjustDialog, kZeroAdjustTryAgain, dialogRect(40, 78, 56, 16));
  cancel_ = control<QPushButton>(this, kZeroAdjustDialog, kZeroAdjustCancel, dialogRect(104, 78, 56, 16));
  // Enter presses Try Again.
  tryAgain_->setDefault(true);
  connect(tryAgain_, &QPushButton::clicked, this, &ZeroAdjustWindow::tryAgainClicked);
  connect(cancel_, &QPushButton::clicked, this, &ZeroAdjustWindow::cancelClicked);
}

// Replaces QDialog's hide-and-reject: Escape never closes the window, and it acts as Cancel only
// while that button could be clicked; otherwise it is ignored.
void ZeroAdjustWindow::reject() {
  if (cancel_->isVisible() && cancel_->isEnabled()) emit cancelClicked();
}

// The close box is treated exactly like Escape.
void ZeroAdjustWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  prepareDialog(this, kAboutDialog, dialogSize(200, 80));
  auto* name = control<QLabel>(this, kAboutDialog, 1, dialogRect(10, 8, 180, 12));
  name->setText(QString::fromUtf8(kProgramTitle.data(), static_cast<qsizetype>(kProgramTitle.size())));
  auto* line = control<QLabel>(this, kAboutDialog, 2, dialogRect(10, 24, 180, 24));
  line->setWordWrap(true);
  line->setText(QStringLiteral("The desktop companion of the TAVEK LX5810/LX5811 illuminance meter."));
  auto* ok = control<QPushButton>(this, kAboutDialog, 3, dialogRect(75, 56, 50, 16));
  ok->setText(QStringLiteral("OK"));
  ok->setDefault(true);
  // Screen readers name the two labels by the texts just set on them.
  for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(line)})
    w->setAccessibleName(static_cast<QLabel*>(w)->text());
  spokenAs(ok, "OK");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace lmv::gui
