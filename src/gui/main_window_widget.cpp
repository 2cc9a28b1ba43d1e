/*
 * Builds the main window: a client area of fixed size whose controls sit at template positions
 * converted by dialogRect, a menu bar whose actions carry a command id, and a program icon drawn
 * in code. User actions leave only as signals: menu actions as commandTriggered with their id,
 * push buttons as buttonClicked with their control id, and the combos and tab bar as their own
 * signals. An application-wide event filter hands each key press meant for this window to the key
 * handler once, before the widgets see it. Moves, frame changes and close requests are reported as
 * signals, and closing succeeds only after allowClose.
 */
#include "gui/main_window_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QWindow>

#include "gui/kit/dialog_units.h"
#include "gui/kit/fonts.h"
#include "gui/picture_view.h"
#include "gui/qt_ui_host.h"
#include "record/record_controls.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::gui {
namespace {

// The client area's size in template units; dialogSize turns it into pixels, so the window grows
// with the dialog font.
constexpr int kTemplateWidth = 463;
constexpr int kTemplateHeight = 371;

// Tags the action with its command id under kCommandProperty; buildMenu reads that id back to wire
// the action to commandTriggered.
QAction* command(QMenu* menu, int id, const char* text) {
  QAction* a = menu->addAction(QString::fromUtf8(text));
  a->setProperty(kCommandProperty, id);
  return a;
}

}  // namespace

// The yellow circle (y 2 to 16) is drawn before the blue body (from y 14), so the body covers the
// circle's lower edge.
QIcon programIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
  p.setBrush(QColor(0xFF, 0xD0, 0x30));
  p.drawEllipse(QRectF(9, 2, 14, 14));
  p.setBrush(QColor(0x20, 0x5C, 0xC0));
  p.drawRoundedRect(QRectF(6, 14, 20, 16), 3, 3);
  p.end();
  return QIcon(pixmap);
}

// The menu is built before the client area so that the fixed size set at the end counts the menu
// bar's height as well as the client's.
MainWindowWidget::MainWindowWidget(QWidget* parent) : QMainWindow(parent) {
  setProperty(kDialogProperty, kMainDialog);
  setWindowIcon(programIcon());
  setFont(dialogFont());
  // No maximize button: with a fixed size constraint the window would have nothing to grow into.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  buildMenu();
  auto* client = new QWidget(this);
  client->setFixedSize(dialogSize(kTemplateWidth, kTemplateHeight));
  buildControls(client);
  setCentralWidget(client);
  // Not resizable: the size follows from the client area and the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // Filtering on the application lets key presses meant for any child be seen; the destructor
  // removes the filter so it never reaches a destroyed window.
  qApp->installEventFilter(this);
}

MainWindowWidget::~MainWindowWidget() { qApp->removeEventFilter(this); }

void MainWindowWidget::buildMenu() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QString());
  command(file, kMenuOpen, "");
  command(file, kMenuSave, "");
  command(file, kMenuSaveAs, "");
  file->addSeparator();
  command(file, kMenuSaveAsCsv, "");
  file->addSeparator();
  command(file, kMenuExit, "");
  // Setting is an action on the bar itself, not a menu, so the loop over the menus below misses it
  // and it is connected on its own.
  QAction* setting = bar->addAction(QString());
  setting->setProperty(kCommandProperty, kMenuSetting);
  QMenu* option = bar->addMenu(QString());
  command(option, kMenuReadMemory, "");
  command(option, kMenuPasteToExcel, "");
  option->addSeparator();
  command(option, kMenuLightingSurvey, "");
  command(option, kMenuAnalyzeRecords, "");
  command(option, kMenuEmergencyTest, "");
  command(option, kMenuAlarms, "");
  QMenu* language = bar->addMenu(QString());
  command(language, kMenuJapanese, "日本語(&J)")->setCheckable(true);
  command(language, kMenuEnglish, "English(&E)")->setCheckable(true);
  QMenu* help = bar->addMenu(QString());
  command(help, kMenuPdfManual, "");
  command(help, kMenuAbout, "");

  // Separators carry no command property, so toInt gives 0 and they are skipped; every other
  // action emits its own id.
  for (QMenu* menu : {file, option, language, help}) {
    for (QAction* a : menu->actions()) {
      const int id = a->property(kCommandProperty).toInt();
      if (id) connect(a, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
    }
  }
  connect(setting, &QAction::triggered, this, [this] { emit commandTriggered(kMenuSetting); });
}

void MainWindowWidget::buildControls(QWidget* c) {
  // Group boxes first, so that they lie below the controls inside them.
  control<QGroupBox>(c, kMainDialog, kMonitorGroup, dialogRect(5, 12, 222, 109));
  auto* strip = control<QGroupBox>(c, kMainDialog, kIndicatorGroup, dialogRect(5, 116, 222, 55));
  spokenAs(strip, "Indicators");
  control<QGroupBox>(c, kMainDialog, kConnectionGroup, dialogRect(5, 175, 222, 137));
  control<QGroupBox>(c, kMainDialog, kStatusGroup, dialogRect(5, 316, 222, 49));
  spokenAs(control<QGroupBox>(c, kMainDialog, kStartGroup, dialogRect(233, 321, 111, 20)), "Start time");
  spokenAs(control<QGroupBox>(c, kMainDialog, kStopGroup, dialogRect(343, 321, 111, 20)), "Stop time");

  // The tab control: its items, and the pages in the frame below them.
  auto* frame = new QFrame(c);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setGeometry(dialogRect(233, 14, 222, 309));
  // The tab bar sits just above the frame (y 1, height 14, the frame starting at y 14), so the
  // items look joined to the pages.
  tabs_ = control<QTabBar>(c, kMainDialog, kPageTabs, dialogRect(233, 1, 222, 14));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  tabs_->setUsesScrollButtons(false);
  spokenAs(tabs_, "Pages");
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  // The list and graph pages share one rectangle (y 98, height 223); the record information page
  // takes the strip above it (y 17, height 81).
  const struct {
    int id;
    int y;
    int h;
    const char* name;
  } pages[] = {{kRecordInfoPage, 17, 81, "Record information"},
               {kRecordListPage, 98, 223, "Record list"},
               {kGraphPage, 98, 223, "Graph"}};
  for (const auto& p : pages) {
    QWidget* page = control<QWidget>(c, kMainDialog, p.id, dialogRect(235, p.y, 219, p.h));
    spokenAs(page, p.name);
    // page() looks pages up by their control id here and gives null for an id it does not know.
    pages_[p.id] = page;
  }

  valueLabel(c, kMainDialog, kAdLabel, dialogRect(140, 5, 20, 8), "AD");
  valueLabel(c, kMainDialog, kAdValue, dialogRect(155, 0, 70, 16), "AD value")->setFont(unitFont());
  QLabel* luxCaption = control<QLabel>(c, kMainDialog, kLuxCaption, dialogRect(16, 28, 70, 8));
  QLabel* value = valueLabel(c, kMainDialog, kValueText, dialogRect(11, 40, 130, 50), "Measured value");
  luxCaption->setBuddy(value);
  value->setFont(valueFont());
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The unit sits in the value's lower right corner: the value keeps clear of it.
  value->setContentsMargins(0, 0, dialogRect(0, 0, 141 - 117 + 2, 0).width(), 0);
  QLabel* unit = valueLabel(c, kMainDialog, kUnitText, dialogRect(117, 85, 30, 18), "Unit");
  unit->setFont(unitFont());
  unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QLabel* modeCaption = control<QLabel>(c, kMainDialog, kModeCaption, dialogRect(149, 37, 22, 8));
  QLabel* rangeCaption = control<QLabel>(c, kMainDialog, kRangeCaption, dialogRect(149, 55, 22, 8));
  mode_ = control<QComboBox>(c, kMainDialog, kModeCombo, dialogRect(173, 34, 50, 13));
  range_ = control<QComboBox>(c, kMainDialog, kRangeCombo, dialogRect(173, 52, 50, 13));
  modeCaption->setBuddy(mode_);
  rangeCaption->setBuddy(range_);
  valueLabel(c, kMainDialog, kRangeLabelText, dialogRect(170, 70, 50, 8), "Range label");
  // Every push button goes into buttons_ by control id: button() finds it there, and the loop at
  // the end connects all of them.
  buttons_[kMonitorButton] = control<QPushButton>(c, kMainDialog, kMonitorButton, dialogRect(173, 96, 50, 17));
  valueLabel(c, kMainDialog, kStatusLine, dialogRect(9, 109, 70, 8), "Status line");

  auto* indicators = control<PictureView>(c, kMainDialog, kIndicatorStrip, dialogRect(11, 127, 200, 16));
  spokenAs(indicators, "Indicator strip");
  buttons_[kZeroAdjustButton] = control<QPushButton>(c, kMainDialog, kZeroAdjustButton, dialogRect(173, 150, 50, 14));
  buttons_[kZeroAdjustButton]->setText(QStringLiteral("0 ADJ"));
  spokenAs(buttons_[kZeroAdjustButton], "0 ADJ");
  auto* diagram = control<PictureView>(c, kMainDialog, kConnectionPicture, dialogRect(13, 187, 200, 114));
  spokenAs(diagram, "Connection diagram");
  // The hidden button is still created and registered, so button() returns it and its clicks are
  // reported like the rest.
  buttons_[kHiddenButton] = control<QPushButton>(c, kMainDialog, kHiddenButton, dialogRect(156, 186, 66, 14));
  spokenAs(buttons_[kHiddenButton], "Hidden");
  buttons_[kHiddenButton]->hide();

  const struct {
    int caption;
    int x;
    int y;
    int w;
    int value;
    int vx;
    int vw;
    const char* name;
  } status[] = {{kModelCaption, 14, 333, 35, kModelStatus, 49, 36, "Model"},
                {kVersionCaption, 14, 347, 35, kVersionStatus, 49, 36, "Version"},
                {kPortCaption, 96, 333, 27, kPortStatus, 124, 30, "Port"},
                {kSerialNumberCaption, 96, 347, 27, kSerialNumberStatus, 124, 40, "Serial number"},
                {kTimeCaption, 165, 333, 23, kClockText, 188, 35, "Clock"}};
  // Each status row puts its caption and its value on the same line and makes the value the
  // caption's buddy.
  for (const auto& s : status) {
    QLabel* caption = control<QLabel>(c, kMainDialog, s.caption, dialogRect(s.x, s.y, s.w, 8));
    QLabel* shown = valueLabel(c, kMainDialog, s.value, dialogRect(s.vx, s.y, s.vw, 8), s.name);
    caption->setBuddy(shown);
  }
  // The serial-number caption is found again by its control id and given fixed text with a
  // full-width colon.
  for (QLabel* l : c->findChildren<QLabel*>())
    if (l->property(kControlProperty).toInt() == kSerialNumberCaption) {
      l->setText(QStringLiteral("S/N："));
      spokenAs(l, "S/N");
    }

  control<QLabel>(c, kMainDialog, kStartCaption, dialogRect(237, 330, 30, 8));
  valueLabel(c, kMainDialog, kRunStartLabel, dialogRect(264, 330, 75, 8), "Start time");
  control<QLabel>(c, kMainDialog, kStopCaption, dialogRect(347, 330, 30, 8));
  valueLabel(c, kMainDialog, kRunStopLabel, dialogRect(374, 330, 75, 8), "Stop time");
  const struct {
    int id;
    int x;
    int w;
  } recordButtons[] = {{kStartButton, 233, 30}, {kStopButton, 264, 30},  {kManualButton, 295, 30},
                       {kCopyGraphButton, 347, 45}, {kSaveButton, 394, 30}, {kClearButton, 425, 30}};
  // All record buttons share one row (y 344, height 22) and start disabled.
  for (const auto& b : recordButtons) {
    buttons_[b.id] = control<QPushButton>(c, kMainDialog, b.id, dialogRect(b.x, 344, b.w, 22));
    buttons_[b.id]->setEnabled(false);
  }

  // The id is captured by copy through an initializer because structured bindings cannot be
  // captured by a lambda before C++20.
  for (auto& [id, b] : buttons_) {
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, id = id] { emit buttonClicked(id); });
  }
  connect(mode_, &QComboBox::activated, this, &MainWindowWidget::modeActivated);
  connect(range_, &QComboBox::activated, this, &MainWindowWidget::rangeActivated);
  connect(tabs_, &QTabBar::currentChanged, this, &MainWindowWidget::tabSelected);
}

QWidget* MainWindowWidget::page(int pageId) const {
  auto it = pages_.find(pageId);
  return it == pages_.end() ? nullptr : it->second;
}

QPushButton* MainWindowWidget::button(int control) const {
  auto it = buttons_.find(control);
  return it == buttons_.end() ? nullptr : it->second;
}

// Any key release clears the remembered press, so a new press at the same address is never taken
// for a copy of the old one.
bool MainWindowWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) lastKey_ = {};
  if (event->type() != QEvent::KeyPress || !keyHandler_) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Only events for widgets of this window count; presses in other windows pass through.
  if (!w || w->window() != this) return false;
  // A key press reaches the filter once for the widget it is meant for and
  // again for each parent it is passed on to. Only the first counts: the
  // focus may have moved meanwhile (a dialog the command opened), so the
  // focus widget cannot tell the copies apart.
  QWidget* target = QApplication::focusWidget();
  // With no focus widget in this window, the window itself is the target and reports focus id 0.
  if (!target || target->window() != this) target = this;
  if (w != target) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // The same press passed on to a parent: already handled.
  if (key == lastKey_.event && key->timestamp() == lastKey_.timestamp && key->key() == lastKey_.key) return false;
  lastKey_ = {key, key->timestamp(), key->key()};
  // Return and the keypad Enter both map to Enter; a key outside this set is left to the widgets
  // untouched.
  Key k = Key::Other;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: k = Key::Enter; break;
    case Qt::Key_Escape: k = Key::Escape; break;
    case Qt::Key_O: k = Key::O; break;
    case Qt::Key_S: k = Key::S; break;
    case Qt::Key_F1: k = Key::F1; break;
    default: return false;
  }
  const Qt::KeyboardModifiers mods = key->modifiers();
  const bool ctrl = mods.testFlag(Qt::ControlModifier);
  const int focused = target == this ? 0 : target->property(kControlProperty).toInt();
  const bool consumed = keyHandler_(k, ctrl, mods.testFlag(Qt::ShiftModifier), focused);
  // A command key has run its command: nothing else may run it again.
  const bool command = k == Key::F1 || (ctrl && (k == Key::O || k == Key::S));
  // Example: Ctrl+S in an edit is swallowed even if the handler returns false; a plain S goes on
  // unless the handler consumed it.
  return consumed || command;
}

// Emits framed only when the margins differ from the last ones seen; without a native window the
// margins count as zero.
void MainWindowWidget::noteFrame() {
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  if (frame == frame_) return;
  frame_ = frame;
  emit framed();
}

bool MainWindowWidget::event(QEvent* event) {
  // The base handler runs first so the frame is read after Qt has handled the activation or show.
  const bool done = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) noteFrame();
  return done;
}

void MainWindowWidget::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  noteFrame();
  if (!centralWidget()) return;
  // The client area is the controls' area, below the menu bar. Counted from
  // the new position itself: the platform may not know it yet.
  const QPoint client = geometry().topLeft() + centralWidget()->mapTo(this, QPoint(0, 0));
  // Example: a menu bar 20 pixels high and a window moved to (100, 50) report the client at (100,
  // 70).
  emit moved(client.x(), client.y());
}

void MainWindowWidget::closeEvent(QCloseEvent* event) {
  if (closeAllowed_) {
    event->accept();
    return;
  }
  // The close box only asks: the receiver of closeRequested decides, and the window closes once
  // allowClose has been called.
  event->ignore();
  emit closeRequested();
}

}  // namespace lmv::gui
