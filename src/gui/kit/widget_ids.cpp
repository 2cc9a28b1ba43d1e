#include "gui/kit/widget_ids.h"

#include <QDialog>
#include <QLabel>
#include <QVariant>

#include "gui/kit/fonts.h"

namespace lmv::gui {
namespace {

bool hasIds(const QWidget* w, int dialog, int control) {
  const QVariant d = w->property(kDialogProperty);
  const QVariant c = w->property(kControlProperty);
  return d.isValid() && c.isValid() && d.toInt() == dialog && c.toInt() == control;
}

}  // namespace

void markDialog(QWidget* window, int dialog) { window->setProperty(kDialogProperty, dialog); }

QLabel* valueLabel(QWidget* parent, int dialog, int id, QRect where, const QString& name) {
  auto* label = control<QLabel>(parent, dialog, id, where);
  label->setProperty(kLiveProperty, true);
  label->setAccessibleName(name);
  return label;
}

void prepareDialog(QDialog* window, int dialog, QSize size) {
  markDialog(window, dialog);
  window->setFont(dialogFont());
  window->setFixedSize(size);
  window->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QWidget* findControl(QWidget* root, int dialog, int control) {
  if (!root) return nullptr;
  if (hasIds(root, dialog, control)) return root;
  const auto children = root->findChildren<QWidget*>();
  for (QWidget* w : children) {
    if (hasIds(w, dialog, control)) return w;
  }
  return nullptr;
}

}  // namespace lmv::gui
