/*
 * Carries out the logic's UiHost calls on Qt widgets. Widgets are found by the dialog and control
 * ids stored as properties on them, menu actions by a command property; each lookup cache holds
 * guarded pointers and is rebuilt by a full scan when a key is missing or its object was
 * destroyed. Text setters also keep accessible names and descriptions in step with what is shown.
 * Pictures are loaded once per path and transparency choice, timers are created per id and reused,
 * message boxes run modally, and post queues a call onto the event loop.
 */
#include "gui/qt_ui_host.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include "gui/kit/dialog_units.h"
#include "gui/kit/fonts.h"
#include "gui/picture_view.h"

namespace lmv::gui {
namespace {

// Converts UTF-8 with an explicit length, so the view need not be null-terminated.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Returns -1 when the property is absent or not a number, which callers treat as an unmarked
// object.
int intProperty(const QObject* o, const char* name) {
  bool ok = false;
  const int value = o->property(name).toInt(&ok);
  return ok ? value : -1;
}

// Maps a requested default answer to its Qt button; a value outside the enum falls through to Ok.
QMessageBox::StandardButton standard(MessageAnswer a) {
  switch (a) {
    case MessageAnswer::Ok: return QMessageBox::Ok;
    case MessageAnswer::Cancel: return QMessageBox::Cancel;
    case MessageAnswer::Yes: return QMessageBox::Yes;
    case MessageAnswer::No: return QMessageBox::No;
    case MessageAnswer::Retry: return QMessageBox::Retry;
  }
  return QMessageBox::Ok;
}

}  // namespace

// Keeps only the text before the first tab, drops each single '&' and turns '&&' into one '&'; for
// example "Save &As...<tab>Ctrl+S" gives "Save As..." and "A&&B" gives "A&B". Line breaks become
// spaces and both ends are trimmed.
QString plainCaption(const QString& caption) {
  QString text = caption.section(QLatin1Char('\t'), 0, 0);
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  // "(&F)" style mnemonics leave "()" behind only when the letter was
  // marked inside brackets; keep the letter.
  return out.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

QtUiHost::QtUiHost(QString applicationName, QObject* parent)
    : QObject(parent), applicationName_(std::move(applicationName)) {}

// Stops every timer before the timers, as children, are deleted with this object.
QtUiHost::~QtUiHost() {
  for (auto& [id, timer] : timers_) timer->stop();
}

void QtUiHost::setMenuBar(QMenuBar* menuBar) {
  menuBar_ = menuBar;
  // The cached actions belonged to the old bar; the next action lookup scans the new one.
  actions_.clear();
}

// Rebuilds both caches from every live widget in the application: a widget with a dialog id but no
// control id is a window, one with both is a control. If two widgets carry the same ids, the later
// one in allWidgets' order wins.
void QtUiHost::rescan() {
  widgets_.clear();
  windows_.clear();
  for (QWidget* w : QApplication::allWidgets()) {
    const int dialog = intProperty(w, kDialogProperty);
    if (dialog < 0) continue;
    const int control = intProperty(w, kControlProperty);
    if (control < 0) {
      windows_[dialog] = w;
    } else {
      widgets_[{dialog, control}] = w;
    }
  }
}

// Cache first; a miss or a destroyed widget (its QPointer reads null) costs a full rescan, after
// which null is returned if no widget carries these ids.
QWidget* QtUiHost::widget(int dialog, int control) {
  auto it = widgets_.find({dialog, control});
  if (it != widgets_.end() && it->second) return it->second;
  rescan();
  it = widgets_.find({dialog, control});
  return it == widgets_.end() ? nullptr : it->second.data();
}

// The same cache-then-rescan lookup, for the widget marked only with a dialog id.
QWidget* QtUiHost::window(int dialog) {
  auto it = windows_.find(dialog);
  if (it != windows_.end() && it->second) return it->second;
  rescan();
  it = windows_.find(dialog);
  return it == windows_.end() ? nullptr : it->second.data();
}

// Walks the whole menu tree with an explicit stack, from the bar's actions into each submenu,
// recording every action that carries a command id; the cache is rebuilt whole on any miss, and
// without a menu bar nothing is found.
QAction* QtUiHost::action(int command) {
  auto it = actions_.find(command);
  if (it != actions_.end() && it->second) return it->second;
  if (!menuBar_) return nullptr;
  actions_.clear();
  const QList<QAction*> bar = menuBar_->actions();
  std::vector<QAction*> pending(bar.begin(), bar.end());
  while (!pending.empty()) {
    QAction* a = pending.back();
    pending.pop_back();
    const int id = intProperty(a, kCommandProperty);
    if (id >= 0) actions_[id] = a;
    if (QMenu* m = a->menu()) {
      const QList<QAction*> items = m->actions();
      pending.insert(pending.end(), items.begin(), items.end());
    }
  }
  it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second.data();
}

// Sets the text in the way each widget type takes it; missing widgets and other widget types are
// left alone.
void QtUiHost::setText(int dialog, int control, std::string_view text) {
  QWidget* w = widget(dialog, control);
  if (!w) return;
  const QString t = qs(text);
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(t);
    // A caption names the control it labels (combo boxes, value displays),
    // in the current language; its own name gives way for good.
    if (QWidget* buddy = label->buddy()) {
      buddy->setProperty(kSpokenProperty, QVariant());
      // Mnemonic marks go and every full-width colon (U+FF1A) is removed, so a caption ending in
      // one names its buddy without it.
      buddy->setAccessibleName(plainCaption(t).remove(QChar(0xFF1A)).trimmed());
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(t);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(t);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // What the user types is the edit's value, never its name: a label or
    // the logic names it (screen readers heard "0", "1", "10").
    edit->setText(t);
    // A live edit's text is also published as its description, never as its name.
    if (w->property(kLiveProperty).toBool()) w->setAccessibleDescription(t);
    return;
  } else {
    return;
  }
  // Live widgets announce their changing value as the description; the rest take the caption,
  // without mnemonics or accelerator, as their accessible name.
  if (w->property(kLiveProperty).toBool()) {
    w->setAccessibleDescription(t);
  } else {
    w->setAccessibleName(plainCaption(t));
  }
}

// Like the buddy naming in setText, clears the spoken property before setting the name.
void QtUiHost::setAccessibleName(int dialog, int control, std::string_view name) {
  if (QWidget* w = widget(dialog, control)) {
    w->setProperty(kSpokenProperty, QVariant());
    w->setAccessibleName(qs(name));
  }
}

void QtUiHost::setEnabled(int dialog, int control, bool enabled) {
  if (QWidget* w = widget(dialog, control)) w->setEnabled(enabled);
}

void QtUiHost::setVisible(int dialog, int control, bool visible) {
  if (QWidget* w = widget(dialog, control)) w->setVisible(visible);
}

void QtUiHost::setComboItems(int dialog, int control, const std::vector<std::string>& items) {
  auto* combo = qobject_cast<QComboBox*>(widget(dialog, control));
  if (!combo) return;
  // Signals are blocked so refilling the list does not look like a user's choice to whatever
  // listens for index changes.
  QSignalBlocker blocker(combo);
  combo->clear();
  for (const std::string& item : items) combo->addItem(qs(item));
  // The new list starts with nothing selected; setComboSelection picks an entry.
  combo->setCurrentIndex(-1);
}

void QtUiHost::setComboSelection(int dialog, int control, int index) {
  QWidget* w = widget(dialog, control);
  // A tab control's selection is its current page.
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    // An index outside the pages leaves the current page as it is.
    if (index >= 0 && index < tabs->count()) tabs->setCurrentIndex(index);
    return;
  }
  auto* combo = qobject_cast<QComboBox*>(w);
  if (!combo) return;
  QSignalBlocker blocker(combo);
  // An index at or past the end clears the selection.
  combo->setCurrentIndex(index < combo->count() ? index : -1);
}

void QtUiHost::setMenuEnabled(int command, bool enabled) {
  if (QAction* a = action(command)) a->setEnabled(enabled);
}

void QtUiHost::setWindowTitle(int dialog, std::string_view title) {
  if (QWidget* w = window(dialog)) {
    w->setWindowTitle(qs(title));
    w->setAccessibleName(qs(title));
  }
}

void QtUiHost::setFocus(int dialog, int control) {
  QWidget* w = widget(dialog, control);
  if (!w) return;
  w->setFocus(Qt::OtherFocusReason);
  // An edit gets the focus with its whole text selected.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

void QtUiHost::setChecked(int dialog, int control, bool checked) {
  if (auto* b = qobject_cast<QAbstractButton*>(widget(dialog, control))) b->setChecked(checked);
}

void QtUiHost::setMenuChecked(int command, bool checked) {
  if (QAction* a = action(command)) {
    // Made checkable on demand, so any action the logic checks shows a check mark.
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

void QtUiHost::setMenuText(int command, std::string_view text) {
  if (QAction* a = action(command)) a->setText(qs(text));
}

// Addresses top-level entries by their position in the bar; both the bar action and its menu's
// title are set so they agree. Positions outside the bar are ignored.
void QtUiHost::setMenuBarText(int position, std::string_view text) {
  if (!menuBar_) return;
  const QList<QAction*> bar = menuBar_->actions();
  if (position < 0 || position >= bar.size()) return;
  bar[position]->setText(qs(text));
  if (QMenu* m = bar[position]->menu()) m->setTitle(qs(text));
}

void QtUiHost::setTabText(int dialog, int control, int index, std::string_view text) {
  QWidget* w = widget(dialog, control);
  if (auto* bar = qobject_cast<QTabBar*>(w)) {
    while (bar->count() <= index) bar->addTab(QString());
    bar->setTabText(index, qs(text));
  } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    if (index < tabs->count()) tabs->setTabText(index, qs(text));
  }
}

void QtUiHost::setColumnHeading(int dialog, int control, int column, std::string_view text) {
  QWidget* w = widget(dialog, control);
  if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    // Columns beyond the tree's count are ignored.
    if (column < tree->columnCount()) tree->headerItem()->setText(column, qs(text));
  } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
    if (column >= table->columnCount()) return;
    // A table may have no header item yet; a new one is handed to the table.
    if (!table->horizontalHeaderItem(column)) table->setHorizontalHeaderItem(column, new QTableWidgetItem);
    table->horizontalHeaderItem(column)->setText(qs(text));
  } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
    // Any other item view sets the heading through its model, if it has one.
    if (view->model()) view->model()->setHeaderData(column, Qt::Horizontal, qs(text));
  }
}

// The cache key is the path, plus "#t" when white becomes transparent, so both versions of one
// file can be cached side by side.
QImage QtUiHost::loadPicture(const QString& path, bool whiteTransparent) {
  const QString key = path + (whiteTransparent ? QStringLiteral("#t") : QString());
  auto it = pictures_.constFind(key);
  if (it != pictures_.constEnd()) return *it;
  QImage image(path);
  if (image.isNull()) return {};  // not cached: the file may appear later
  if (whiteTransparent) {
    // In ARGB32 each pixel is one QRgb; every pixel whose red, green and blue are all 255,
    // whatever its alpha, becomes fully transparent black.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu) line[x] = 0;
    }
  }
  pictures_.insert(key, image);
  return image;
}

// Builds the new layer list in request order; names keeps one slot per requested layer, and each
// loaded layer's slot gets its file name without the last extension, so layers/meter.png gives
// meter.
void QtUiHost::setPictures(int dialog, int control, const std::vector<PictureLayer>& layers) {
  auto* view = qobject_cast<PictureView*>(widget(dialog, control));
  if (!view) return;
  const std::vector<PictureView::Layer>& old = view->layers();
  std::vector<PictureView::Layer> next;
  QStringList names = view->names();
  while (names.size() < static_cast<qsizetype>(layers.size())) names.append(QString());
  for (size_t i = 0; i < layers.size(); ++i) {
    const QString path = QString::fromStdString(layers[i].path);
    QImage image = loadPicture(path, layers[i].whiteTransparent);
    // An unreadable picture keeps the old layer at that position and its old name; when there was
    // none, the list gets shorter and later layers move down one place.
    if (image.isNull()) {
      // A picture that cannot be read is not redrawn.
      if (i < old.size()) next.push_back(old[i]);
      continue;
    }
    next.push_back({layers[i].x, std::move(image)});
    names[static_cast<qsizetype>(i)] = QFileInfo(path).completeBaseName();
  }
  view->setLayers(std::move(next));
  view->setNames(names);
}

void QtUiHost::setUnitFont(int dialog, int control, UnitFont font) {
  if (QWidget* w = widget(dialog, control)) w->setFont(font == UnitFont::FootCandle ? footCandleUnitFont() : unitFont());
}

void QtUiHost::setWindowVisible(int dialog, bool visible) {
  QWidget* w = window(dialog);
  if (!w) return;
  if (visible) {
    w->show();
    w->raise();
    // Its own dialogs were hidden and shown with it; what changed in them
    // meanwhile (a language switch) is painted anew.
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isWindow() && child->isVisible()) child->update();
  } else {
    w->hide();
  }
}

std::optional<WindowPosition> QtUiHost::windowPosition(int dialog) {
  QWidget* w = window(dialog);
  if (!w) return std::nullopt;
  const QPoint p = w->pos();
  return WindowPosition{p.x(), p.y()};
}

void QtUiHost::moveWindow(int dialog, WindowPosition to) {
  if (QWidget* w = window(dialog)) w->move(to.x, to.y);
}

void QtUiHost::openDialog(int dialog) {
  QWidget* w = window(dialog);
  if (!w) return;
  // Application modal: other windows take no input while it is shown, and show returns at once,
  // unlike exec.
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  w->raise();
  w->activateWindow();
}

void QtUiHost::closeDialog(int dialog) {
  if (QWidget* w = window(dialog)) w->hide();
}

// Runs a modal box and turns the pressed button back into an answer; the caption is always the
// application name.
MessageAnswer QtUiHost::showMessage(const MessageRequest& request) {
  QMessageBox::StandardButtons buttons;
  switch (request.buttons) {
    case MessageButtons::Ok: buttons = QMessageBox::Ok; break;
    case MessageButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MessageButtons::RetryCancel: buttons = QMessageBox::Retry | QMessageBox::Cancel; break;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (request.icon) {
    case MessageIcon::Error: icon = QMessageBox::Critical; break;
    case MessageIcon::Warning: icon = QMessageBox::Warning; break;
    case MessageIcon::Information: icon = QMessageBox::Information; break;
    case MessageIcon::Question: icon = QMessageBox::Question; break;
    case MessageIcon::None:
      // No icon asked for: an OK box warns, a Yes/No box asks.
      icon = request.buttons == MessageButtons::YesNo ? QMessageBox::Question : QMessageBox::Warning;
      break;
  }
  // The box sits over its own dialog, else over the main window, else over no window when neither
  // is shown.
  QWidget* owner = window(request.ownerDialog);
  if (owner && !owner->isVisible()) owner = window(kMainDialog);
  if (owner && !owner->isVisible()) owner = nullptr;
  QMessageBox box(icon, applicationName_, qs(request.text), buttons, owner);
  box.setFont(dialogFont());
  box.setDefaultButton(standard(request.defaultAnswer));
  box.setAccessibleName(applicationName_);
  // exec blocks in a nested event loop until the box closes.
  switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Retry: return MessageAnswer::Retry;
    default: break;
  }
  // Closed without a button: the box's escape answer.
  if (request.buttons == MessageButtons::YesNo) return MessageAnswer::No;
  if (request.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  return MessageAnswer::Cancel;
}

// The handler runs later from the event loop, never inside this call; Qt drops it if this object
// is destroyed first.
void QtUiHost::post(std::function<void()> handler) {
  QMetaObject::invokeMethod(this, [handler = std::move(handler)] { handler(); }, Qt::QueuedConnection);
}

// One QTimer per id is made on first use and kept; a later call replaces the handler and restarts
// the timer with the new period. The timeout slot looks the handler up by id at each tick, so it
// always calls the newest one.
void QtUiHost::setTimer(int id, std::chrono::milliseconds period, std::function<void()> onTick) {
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] {
      // A copy: the tick may set or kill this very timer.
      std::shared_ptr<std::function<void()>> handler = timerHandlers_[id];
      if (handler && *handler) (*handler)();
    });
  }
  timerHandlers_[id] = std::make_shared<std::function<void()>>(std::move(onTick));
  // Starting a timer that is already active restarts its period from now.
  timer->start(static_cast<int>(period.count()));
}

// The timer object stays for reuse; only its handler is dropped, so the id's slot calls nothing
// until setTimer gives it a new one.
void QtUiHost::killTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  timerHandlers_[id].reset();
}

// False for an id that was never set.
bool QtUiHost::timerRunning(int id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second->isActive();
}

}  // namespace lmv::gui
