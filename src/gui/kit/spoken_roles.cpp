/*
 * Gives two kinds of widget their own accessible interfaces through one factory, which is
 * installed by the first marking call. Each marked widget carries a role number in a dynamic
 * property. When Qt asks for a widget's interface, the factory reads that property and builds
 * either a plain window interface or a combo-box interface that answers name and value separately.
 * A widget without the property, or with an unknown role, gets nullptr, so Qt's own interfaces
 * stay in use for it.
 */
#include "gui/kit/spoken_roles.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

namespace lmv::gui {
namespace {

constexpr char kRoleProperty[] = "lmvSpokenRole";
enum SpokenRole { SpokenWindow = 1, SpokenChoice = 2 };

class ChoiceAccessible : public QAccessibleWidget {
 public:
  explicit ChoiceAccessible(QComboBox* choice) : QAccessibleWidget(choice, QAccessible::ComboBox) {
    addControllingSignal(QStringLiteral("activated(int)"));
  }

  QString text(QAccessible::Text t) const override {
    // The name is the accessible name when one is set, else the current text; the value is always
    // the current text.
    if (t == QAccessible::Name && !choice()->accessibleName().isEmpty()) return choice()->accessibleName();
    if (t == QAccessible::Name || t == QAccessible::Value) return choice()->currentText();
    return QAccessibleWidget::text(t);
  }

  // Its list, as Qt's own combo box has it.
  int childCount() const override { return choice()->view() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && choice()->view() ? QAccessible::queryAccessibleInterface(choice()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == choice()->view() ? 0 : -1;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) choice()->showPopup();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* choice() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* spokenRoleFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  switch (object->property(kRoleProperty).toInt()) {
    case SpokenWindow:
      return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    case SpokenChoice:
      // A choice role on a widget that is not a combo box gets no special interface.
      if (auto* choice = qobject_cast<QComboBox*>(object)) return new ChoiceAccessible(choice);
      return nullptr;
    default:
      return nullptr;
  }
}

void mark(QWidget* widget, SpokenRole role) {
  // The function-local static installs the factory once per process, on the first call of either
  // marker, before any property is set.
  static const bool installed = [] {
    QAccessible::installFactory(spokenRoleFactory);
    return true;
  }();
  (void)installed;
  widget->setProperty(kRoleProperty, int(role));
}

}  // namespace

void speakAsWindow(QWidget* window) { mark(window, SpokenWindow); }

void speakChoiceByName(QComboBox* choice) { mark(choice, SpokenChoice); }

}  // namespace lmv::gui
