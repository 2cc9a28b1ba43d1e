/*
 * Tags widgets with template ids and English spoken names as dynamic properties, and later finds
 * or renames them by those properties. The spoken property keeps the English name, and applySpoken
 * looks up its translation for the current language on every call. This is why renameSpoken,
 * called after a language switch, can give every tagged widget below a root its name again.
 * findControl checks the root first, then all of its descendants.
 */
#include "gui/kit/widget_ids.h"

#include <QDialog>
#include <QLabel>
#include <QVariant>

#include "gui/kit/fonts.h"
#include "ui/spoken_names.h"
#include "ui/text_table.h"

namespace lmv::gui {
namespace {

bool hasIds(const QWidget* w, int dialog, int control) {
  const QVariant d = w->property(kDialogProperty);
  const QVariant c = w->property(kControlProperty);
  // isValid keeps an unset property, which reads as 0, from matching the id 0; a window marked by
  // markDialog alone never matches.
  return d.isValid() && c.isValid() && d.toInt() == dialog && c.toInt() == control;
}

}  // namespace

void markDialog(QWidget* window, int dialog) { window->setProperty(kDialogProperty, dialog); }

namespace {

void applySpoken(QWidget* w) {
  const QByteArray english = w->property(kSpokenProperty).toByteArray();
  const std::string_view name = spokenName(std::string_view(english.constData(), size_t(english.size())),
                                           programLanguage().get());
  w->setAccessibleName(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

}  // namespace

void spokenAs(QWidget* widget, const char* english) {
  widget->setProperty(kSpokenProperty, QByteArray(english));
  applySpoken(widget);
}

void renameSpoken(QWidget* root) {
  if (!root) return;
  if (root->property(kSpokenProperty).isValid()) applySpoken(root);
  // findChildren is recursive, so controls nested at any depth are renamed too.
  for (QWidget* w : root->findChildren<QWidget*>())
    if (w->property(kSpokenProperty).isValid()) applySpoken(w);
}

QLabel* valueLabel(QWidget* parent, int dialog, int id, QRect where, const char* name) {
  auto* label = control<QLabel>(parent, dialog, id, where);
  // The live flag tells the interface host to give this label's text as its accessible
  // description.
  label->setProperty(kLiveProperty, true);
  spokenAs(label, name);
  return label;
}

void prepareDialog(QDialog* window, int dialog, QSize size) {
  markDialog(window, dialog);
  window->setFont(dialogFont());
  window->setFixedSize(size);
  // A title and a close box only: a window manager otherwise offers a
  // maximise button that cannot change a fixed size.
  window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
}

QWidget* findControl(QWidget* root, int dialog, int control) {
  if (!root) return nullptr;
  if (hasIds(root, dialog, control)) return root;
  const auto children = root->findChildren<QWidget*>();
  for (QWidget* w : children) {
    // When ids repeat, the first match in findChildren's order is returned.
    if (hasIds(w, dialog, control)) return w;
  }
  return nullptr;
}

}  // namespace lmv::gui
